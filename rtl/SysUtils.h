// Number and text conversions of the run-time library, in the user's locale.
// All texts here are ANSI byte strings (the host's code page); numbers are read with the locale
// decimal separator unless a function says otherwise.
#pragma once

#include <cstdint>
#include <string>

#include "rtl/Extended.h"

namespace rtl {

// ---- Locale -------------------------------------------------------------------------------
// The user's decimal separator, read once when the library is loaded. Tests may override it.
char DecimalSeparator();
void SetDecimalSeparator(char separator);
// Reads the user's setting now, as the library does once at load: natively the radix
// character of the LC_NUMERIC category the environment selects (LC_ALL, LC_NUMERIC, LANG),
// "." when that locale cannot be loaded or its separator is not a single byte; on Windows the
// user default locale's LOCALE_SDECIMAL when it is one character, else ".".
char ReadUserDecimalSeparator();

// ---- Decimal digits of a real -------------------------------------------------------------
// The magnitude of V scaled, in extended, to an integer of 18 digits (rounded to nearest, ties
// to even; a 19-digit result is divided by ten and rounded again), then rounded to Precision
// significant digits (a following digit of 5 or more rounds up; a carry out of the first digit
// gives the single digit 1 and raises the exponent), trailing zeros dropped.
// The value is 0.Digits x 10^Exponent. Zero (also negative zero) has no digits.
struct TFloatDecimal {
  enum class TKind { Finite, Nan, PlusInf, MinusInf };
  TKind Kind = TKind::Finite;
  bool Negative = false;
  int Exponent = 0;
  std::string Digits;  // '0'..'9', no trailing zeros; empty for zero
};
TFloatDecimal FloatToDecimal(Extended value, int precision);
// The same with a cut after Decimals decimals as well (the fixed formats): the
// digits are rounded at position min(Exponent + Decimals, Precision); when that position lies
// before the first digit the result is zero. A result whose kept digits are all 0 has no digits
// and is not negative. FloatToDecimal(v, p) is FloatToDecimal(v, p, 9999).
TFloatDecimal FloatToDecimal(Extended value, int precision, int decimals);

// ---- Real to text ---------------------------------------------------------------------------
// 15 significant digits, fixed notation for -3 <= E <= 15, otherwise exponent form ("1.5E-5",
// "1E20"); "0" for zero, "INF", "-INF", "NAN"; the locale decimal separator.
std::string FloatToStr(Extended value);
// The same notation with Precision significant digits (the division message uses 18).
std::string FloatToStrPrec(Extended value, int precision);

// "%f" of the evaluator's division message: fixed notation with exactly two decimals. The
// magnitude is rounded to 18 significant digits, then half up at the second decimal; "-" only
// when a written digit is not zero; "NAN", "INF", "-INF"; a magnitude of 10^18 or more is
// written in the real-to-text notation with 18 significant digits.
std::string FormatFixed2(Extended value);

// The "0.00" pattern: at least one integer digit, exactly two decimals (18 significant digits,
// then half up at the second decimal), locale separator, no grouping; "-" only when a written
// digit is not zero.
std::string FormatFloat00(Extended value);

// ---- Text to real ---------------------------------------------------------------------------
// Optional spaces (code 32), optional sign, digits with at most one locale separator (a lone
// separator reads as 0), optional exponent ("E"/"e", sign, digits while below 500; an "E"
// without digits is exponent 0), optional spaces, nothing else. Accumulated and scaled in
// extended; an overflow or invalid operation during the conversion makes the text invalid.
// The result is extended: storing it into a double (ToDouble) may raise the overflow error.
bool TryStrToFloat(const std::string& text, Extended& value);
// Raises EConvertError "'%s' is not a valid floating point value".
Extended StrToFloat(const std::string& text);
// The defaulting variant: Default when the text does not read. Beyond the double range the
// store raises the overflow error.
double StrToFloatDef(const std::string& text, double defaultValue);

// ---- Text to integer ------------------------------------------------------------------------
// Optional leading spaces, then an optional sign and decimal digits within the signed 32-bit
// range, or (no sign) "$", "x", "X", "0x", "0X" and 1..8 significant hexadecimal digits taken as
// a 32-bit pattern; nothing may follow.
bool TryStrToInt(const std::string& text, int32_t& value);
// Raises EConvertError "'%s' is not a valid integer value".
int32_t StrToInt(const std::string& text);
int32_t StrToIntDef(const std::string& text, int32_t defaultValue);

// Decimal text of a signed 32-bit integer.
std::string IntToStr(int32_t value);

// ---- Rounding to n decimals ---------------------------------------------------------------
// F := the double of 10^-n formed in extended (IntPower); the value divided by F is rounded
// half to even into a signed 64-bit integer and multiplied by F in extended; stored as double.
double RoundToDecimals(double value, int32_t n);

// ---- ANSI code page -------------------------------------------------------------------------
// UTF-16 to the host's ANSI code page and back (natively GBK through iconv, on Windows the
// system's ANSI code page; characters without a mapping become "?"). An empty text converts to
// an empty text. Converting any other text under a code page that is not available raises
// Exception "The ANSI code page "NAME" is not available", NAME as it was set.
std::string Utf16ToAnsi(const std::u16string& text);
std::u16string AnsiToUtf16(const std::string& text);
// Replaces the code page (for tests), by name: natively an iconv name; on Windows "GBK", "CP936"
// or "936" for code page 936, "ACP" or empty for the system's ANSI code page, or the decimal
// number of a code page. Setting raises nothing: a name that selects no available code page
// (one iconv does not know; on Windows any other name, or a number the system has no code page
// for) makes the conversions raise.
void SetAnsiCodePage(const std::string& name);

// UTF-8 <-> UTF-16 helpers for tests, logs and the demo.
std::string Utf16ToUtf8(const std::u16string& text);
std::u16string Utf8ToUtf16(const std::string& text);

}  // namespace rtl
