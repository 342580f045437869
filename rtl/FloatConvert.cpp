// Real <-> text conversions of the run-time library: real to text, text to real, the "%f" of the
// evaluator's division message, the "0.00" percentage format and rounding to n decimals.
//
// Everything is done here in extended precision (long double, x87) with the library's own power
// of ten (ScalePow10); no printf/strtod is used, so the i686 Windows build (whose C runtime treats
// long double as double) gives the same bits as the native one.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "rtl/SysUtils.h"

namespace rtl {

namespace {

constexpr Extended k1E17 = 1e17L;
constexpr Extended k1E18 = 1e18L;
constexpr int kAllDecimals = 9999;

// floor(a / 65536) for a signed a (an arithmetic shift).
int FloorDiv65536(int64_t a) { return static_cast<int>(a >= 0 ? a / 65536 : -((-a + 65535) / 65536)); }

// The magnitude A (finite, not zero) scaled by 10^(18 - E) and rounded to an integer, ties to
// even. Every intermediate stays far inside the extended range, so nothing can raise.
Extended Scaled(Extended a, int e) { return RoundToIntegral(ScalePow10(a, 18 - e)); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A decimal as FloatToDecimal forms it, with its digits in a fixed buffer: the conversions
// to text lay it out without a heap string.
struct TDecimalDigits {
  TFloatDecimal::TKind Kind = TFloatDecimal::TKind::Finite;
  bool Negative = false;
  int Exponent = 0;
  int Length = 0;  // digits used; no trailing zeros, 0 for zero
  char Digits[18];
};

// The digit at position I of the digits, or '0' past their end.
char DigitAt(const TDecimalDigits& d, int i) { return i < d.Length ? d.Digits[i] : '0'; }

// The binary exponent of a finite nonzero A, as ilogb gives it. The double nearest to A has the
// same exponent, or one more when it rounded up to a power of two; a value outside the range of
// normal doubles asks the library.
int BinaryExponent(Extended a) {
  const double n = static_cast<double>(a);
  uint64_t bits;
  std::memcpy(&bits, &n, sizeof bits);
  const int field = static_cast<int>((bits >> 52) & 0x7FF);
  if (field == 0 || field == 0x7FF) return std::ilogb(a);
  const int e = field - 1023;
  if ((bits & 0xFFFFFFFFFFFFFull) == 0 && static_cast<Extended>(n) > a) return e - 1;
  return e;
}

// Writes the digits of N (below 10^18) as 18 characters, leading zeros included.
void Write18Digits(uint64_t n, char* out) {
  // Two halves of nine digits: 32-bit divisions only, also on a 32-bit target.
  uint32_t hi = static_cast<uint32_t>(n / 1000000000u);
  uint32_t lo = static_cast<uint32_t>(n % 1000000000u);
  for (int i = 8; i >= 0; --i) {
    out[9 + i] = static_cast<char>('0' + lo % 10);
    lo /= 10;
    out[i] = static_cast<char>('0' + hi % 10);
    hi /= 10;
  }
}

void DecimalDigits(Extended value, int precision, int decimals, TDecimalDigits& d) {
  if (std::isnan(value)) {
    d.Kind = TFloatDecimal::TKind::Nan;
    return;
  }
  if (std::isinf(value)) {
    d.Kind = value < 0 ? TFloatDecimal::TKind::MinusInf : TFloatDecimal::TKind::PlusInf;
    d.Negative = value < 0;
    return;
  }
  if (value == 0) return;  // also -0: "0", no sign
  if (precision < 1) precision = 1;
  if (precision > 18) precision = 18;

  const Extended a = std::fabs(value);
  // The decimal exponent estimated from the binary one (floor(b * 19728 / 65536) + 1,
  // 19728 / 65536 just below log10(2)); the estimate decides which values reach 19 digits and
  // take the path that divides by ten and rounds again.
  int e = FloorDiv65536(static_cast<int64_t>(BinaryExponent(a)) * 19728) + 1;
  Extended s = Scaled(a, e);
  if (s < k1E17) {
    // The estimate can be one too high for a few binary exponents below -680 (about 1E-205
    // and smaller): scale once more so the integer has 18 digits.
    --e;
    s = Scaled(a, e);
  }
  if (s >= k1E18) {
    s = RoundToIntegral(s / 10);  // a 19-digit result: divided by ten and rounded again
    ++e;
  }
  char* digits = d.Digits;
  Write18Digits(static_cast<uint64_t>(detail::IntegralToInt64(s)), digits);  // below 10^18

  d.Negative = value < 0;
  // Cut position: Exponent + Decimals digits, at most Precision.
  const int64_t cut64 = static_cast<int64_t>(e) + decimals;
  if (cut64 < 0) {
    // Nothing survives the cut: zero, without sign.
    d.Negative = false;
    d.Exponent = 0;
    return;
  }
  const int cut = static_cast<int>(cut64 < precision ? cut64 : precision);
  int length = cut < 18 ? cut : 18;
  if (cut < 18 && digits[cut] >= '5') {
    // Round up: a carry runs through the 9s; out of the first digit it gives "1", E + 1.
    while (length > 0 && digits[length - 1] == '9') --length;
    if (length == 0) {
      digits[0] = '1';
      length = 1;
      ++e;
    } else {
      ++digits[length - 1];
    }
  } else {
    // Trailing zeros go eight at a time while they can.
    static constexpr char kEightZeros[8] = {'0', '0', '0', '0', '0', '0', '0', '0'};
    while (length >= 8 && std::memcmp(digits + length - 8, kEightZeros, 8) == 0) length -= 8;
    while (length > 0 && digits[length - 1] == '0') --length;
    if (length == 0) d.Negative = false;  // every kept digit was 0: no sign
  }
  d.Exponent = e;
  d.Length = length;
}

// The special values' texts; empty for a finite value.
std::string SpecialText(const TDecimalDigits& d) {
  switch (d.Kind) {
    case TFloatDecimal::TKind::Nan: return "NAN";
    case TFloatDecimal::TKind::PlusInf: return "INF";
    case TFloatDecimal::TKind::MinusInf: return "-INF";
    case TFloatDecimal::TKind::Finite: break;
  }
  return std::string();
}

// Room for every layout below: a sign, up to 18 digits, the separator, at most three leading
// zeros or an exponent part "E-" and five digits.
constexpr size_t kTextRoom = 48;

// The real-to-text layout of a finite decimal (the general format) with Precision significant
// digits as the limit of fixed notation.
std::string GeneralText(const TDecimalDigits& d, int precision) {
  const char sep = DecimalSeparator();
  char buf[kTextRoom];
  char* p = buf;
  if (d.Negative) *p++ = '-';
  const int e = d.Exponent;
  if (e > precision || e < -3) {
    // Exponent form: the first digit, the separator and the remaining digits if any, "E",
    // "-" for a negative exponent, the exponent E - 1 without leading zeros.
    *p++ = DigitAt(d, 0);
    if (d.Length > 1) {
      *p++ = sep;
      for (int i = 1; i < d.Length; ++i) *p++ = d.Digits[i];
    }
    *p++ = 'E';
    int x = d.Length == 0 ? 0 : e - 1;
    if (x < 0) {
      *p++ = '-';
      x = -x;
    }
    char exponent[12];
    int k = 0;
    do {
      exponent[k++] = static_cast<char>('0' + x % 10);
      x /= 10;
    } while (x != 0);
    while (k > 0) *p++ = exponent[--k];
  } else if (e <= 0) {
    *p++ = '0';
    if (d.Length > 0) {
      *p++ = sep;
      for (int z = e; z < 0; ++z) *p++ = '0';
      for (int i = 0; i < d.Length; ++i) *p++ = d.Digits[i];
    }
  } else {
    for (int i = 0; i < e; ++i) *p++ = DigitAt(d, i);
    if (d.Length > e) {
      *p++ = sep;
      for (int i = e; i < d.Length; ++i) *p++ = d.Digits[i];
    }
  }
  return std::string(buf, static_cast<size_t>(p - buf));
}

// Fixed notation with exactly two decimals of a finite decimal formed with Decimals = 2 (the
// fixed format, also what the "0.00" pattern writes): the integer digits (at
// least "0"), the separator, two decimals; "-" when the decimal is negative (never when every
// written digit is 0: such a decimal has lost its sign). Only for Exponent <= 18.
std::string Fixed2Text(const TDecimalDigits& d) {
  char buf[kTextRoom];
  char* p = buf;
  if (d.Negative) *p++ = '-';
  const int e = d.Exponent;
  int next = 0;
  if (e <= 0) {
    *p++ = '0';
  } else {
    for (int i = 0; i < e; ++i) *p++ = DigitAt(d, next++);
  }
  *p++ = DecimalSeparator();
  int remaining = 2;
  for (int z = e; z < 0 && remaining > 0; ++z, --remaining) *p++ = '0';
  for (; remaining > 0; --remaining) *p++ = DigitAt(d, next++);
  return std::string(buf, static_cast<size_t>(p - buf));
}

}  // namespace

TFloatDecimal FloatToDecimal(Extended value, int precision, int decimals) {
  TDecimalDigits digits;
  DecimalDigits(value, precision, decimals, digits);
  TFloatDecimal d;
  d.Kind = digits.Kind;
  d.Negative = digits.Negative;
  d.Exponent = digits.Exponent;
  d.Digits.assign(digits.Digits, static_cast<size_t>(digits.Length));
  return d;
}

TFloatDecimal FloatToDecimal(Extended value, int precision) {
  return FloatToDecimal(value, precision, kAllDecimals);
}

std::string FloatToStrPrec(Extended value, int precision) {
  if (precision < 2) precision = 2;
  if (precision > 18) precision = 18;
  TDecimalDigits d;
  DecimalDigits(value, precision, kAllDecimals, d);
  if (d.Kind != TFloatDecimal::TKind::Finite) return SpecialText(d);
  return GeneralText(d, precision);
}

std::string FloatToStr(Extended value) { return FloatToStrPrec(value, 15); }

std::string FormatFixed2(Extended value) {
  TDecimalDigits d;
  DecimalDigits(value, 18, 2, d);
  if (d.Kind != TFloatDecimal::TKind::Finite) return SpecialText(d);
  // 10^18 and more: the real-to-text notation of the same digits, 18 as the fixed limit.
  if (d.Exponent > 18) return GeneralText(d, 18);
  return Fixed2Text(d);
}

std::string FormatFloat00(Extended value) {
  TDecimalDigits d;
  DecimalDigits(value, 18, 2, d);
  // Special values and 10^18 and more: the pattern gives way to the plain real-to-text form.
  if (d.Kind != TFloatDecimal::TKind::Finite || d.Exponent > 18) return FloatToStr(value);
  return Fixed2Text(d);
}

bool TryStrToFloat(const std::string& text, Extended& value) {
  const char sep = DecimalSeparator();
  const size_t n = text.size();
  size_t i = 0;
  while (i < n && text[i] == ' ') ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  const size_t start = i;
  Extended a = 0;
  while (i < n && IsDigit(text[i])) {
    a = a * 10 + static_cast<Extended>(text[i] - '0');
    ++i;
  }
  int64_t fractionDigits = 0;
  if (i < n && text[i] == sep) {
    ++i;
    while (i < n && IsDigit(text[i])) {
      a = a * 10 + static_cast<Extended>(text[i] - '0');
      ++i;
      ++fractionDigits;
    }
  }
  if (i == start) return false;  // neither a digit nor the separator
  int64_t exponent = 0;
  if (i < n && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    bool expNegative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
      expNegative = text[i] == '-';
      ++i;
    }
    // Digits are read while the exponent stays below 500; a further digit is left unread and
    // so makes the text invalid.
    while (i < n && IsDigit(text[i])) {
      exponent = exponent * 10 + (text[i] - '0');
      ++i;
      if (exponent >= 500) break;
    }
    if (expNegative) exponent = -exponent;
  }
  while (i < n && text[i] == ' ') ++i;
  if (i != n) return false;

  // An overflow while accumulating leaves infinity, which the conversion reports as invalid.
  if (!std::isfinite(a)) return false;
  int64_t d = exponent - fractionDigits;
  if (d < -6000) d = -6000;  // 10^-n for n >= 5120 is 0 anyway
  Extended r;
  try {
    r = ScalePow10(a, static_cast<int32_t>(d));
  } catch (const Exception&) {
    return false;
  }
  if (!std::isfinite(r)) return false;
  value = negative ? -r : r;
  return true;
}

Extended StrToFloat(const std::string& text) {
  Extended value = 0;
  if (!TryStrToFloat(text, value)) RaiseInvalidFloat(text);
  return value;
}

double StrToFloatDef(const std::string& text, double defaultValue) {
  Extended value = 0;
  if (!TryStrToFloat(text, value)) return defaultValue;
  return ToDouble(value);
}

double RoundToDecimals(double value, int32_t n) {
  // F: 10^-n formed in extended, stored as a double.
  const double f = ToDouble(IntPower(10, static_cast<int32_t>(0u - static_cast<uint32_t>(n))));
  const int64_t q = Round(XDiv(value, f));
  return ToDouble(XMul(static_cast<Extended>(q), f));
}

}  // namespace rtl
