// Conversions of the platform layer: real to text, text to real, the two-decimal formats,
// rounding to n decimals, text to integer, the locale separator.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <cstdlib>
#include <string>

#include "TestSupport.h"
#include "rtl/SysUtils.h"

#if defined(__SANITIZE_ADDRESS__)
#define ZALTO_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZALTO_TEST_ASAN 1
#endif
#endif
#if defined(ZALTO_TEST_ASAN)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

using rtl::Extended;
using zalto::test::SeparatorScope;
using zalto::test::BitsOf;

const double kNan = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

uint64_t BitsOfDouble(double d) {
  uint64_t u;
  std::memcpy(&u, &d, 8);
  return u;
}

// ---- Real to text ------------------------------------------------------------------------------

struct TextCase {
  double Value;
  const char* Text;
};

TEST(RtlFloatToStr, WorkedCases) {
  SeparatorScope dot('.');
  const TextCase cases[] = {
      // The decimal counts of values as their texts show them.
      {0.25, "0.25"}, {3, "3"}, {0, "0"}, {-12, "-12"}, {-0.125, "-0.125"},
      {1.5E-5, "1.5E-5"}, {0.00001, "1E-5"}, {1E20, "1E20"}, {0.1 + 0.2, "0.3"},
      {2.675, "2.675"},
      // Zero, also negative zero.
      {-0.0, "0"},
      // The fixed/exponent boundaries: fixed for -3 <= E <= 15 (value 0.d x 10^E).
      {0.001, "0.001"}, {0.0001, "0.0001"}, {0.00012345, "0.00012345"}, {0.00009, "9E-5"},
      {999999999999999, "999999999999999"}, {123456789012345, "123456789012345"},
      {1E15, "1E15"}, {1E16, "1E16"}, {1234567890123456, "1.23456789012346E15"},
      {100000000000000, "100000000000000"}, {999999999999999.9, "1E15"},
      // Exponent form details.
      {1.25E-10, "1.25E-10"}, {-3E100, "-3E100"}, {1.7976931348623157E308, "1.79769313486232E308"},
      {4.9406564584124654E-324, "4.94065645841247E-324"}, {2.2250738585072014E-308, "2.2250738585072E-308"},
      // 15 significant digits, a 16th digit of 5 or more rounding up, trailing zeros dropped.
      {0.1, "0.1"}, {1.0 / 3, "0.333333333333333"}, {2.0 / 3, "0.666666666666667"},
      {123.456, "123.456"}, {-1.5, "-1.5"}, {100, "100"}, {1E14 + 0.5, "100000000000001"},
      {0.30000000000000004, "0.3"}, {9.999999999999999E22, "1E23"}, {12345.678901234567, "12345.6789012346"},
      // Binary exponents for which the exponent estimate is one too high (2^-681 and 2^-877
      // lie below 10^-205 and 10^-264): still 15 significant digits of an 18-digit integer.
      {9.98E-206, "9.98E-206"}, {9.967E-206, "9.967E-206"}, {9.9671823817638E-206, "9.9671823817638E-206"},
      {9.99999999999999E-265, "9.99999999999999E-265"}, {1E-205, "1E-205"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(rtl::FloatToStr(c.Value), c.Text) << c.Text;
}

TEST(RtlFloatToStr, SpecialValues) {
  EXPECT_EQ(rtl::FloatToStr(kNan), "NAN");
  EXPECT_EQ(rtl::FloatToStr(-kNan), "NAN");
  EXPECT_EQ(rtl::FloatToStr(kInf), "INF");
  EXPECT_EQ(rtl::FloatToStr(-kInf), "-INF");
}

TEST(RtlFloatToStr, LocaleSeparator) {
  SeparatorScope comma(',');
  EXPECT_EQ(rtl::FloatToStr(1.25), "1,25");
  EXPECT_EQ(rtl::FloatToStr(-0.001), "-0,001");
  EXPECT_EQ(rtl::FloatToStr(1.5E-5), "1,5E-5");
  EXPECT_EQ(rtl::FloatToStr(7), "7");
}

TEST(RtlFloatToStr, ExtendedValues) {
  SeparatorScope dot('.');
  EXPECT_EQ(rtl::FloatToStr(1e4000L), "1E4000");
  EXPECT_EQ(rtl::FloatToStr(-2.5e-4000L), "-2.5E-4000");
  EXPECT_EQ(rtl::FloatToStr(LDBL_MAX), "1.18973149535723E4932");
  EXPECT_EQ(rtl::FloatToStr(LDBL_MIN), "3.36210314311209E-4932");
  // 0.1 in extended is not 0.1 as a double; both write 0.1.
  EXPECT_EQ(rtl::FloatToStr(0.1L), "0.1");
}

TEST(RtlFloatToStr, Precision18) {
  SeparatorScope dot('.');
  EXPECT_EQ(rtl::FloatToStrPrec(0.1, 18), "0.100000000000000006");
  EXPECT_EQ(rtl::FloatToStrPrec(2.675, 18), "2.67499999999999982");
  EXPECT_EQ(rtl::FloatToStrPrec(1E18, 18), "1E18");
  EXPECT_EQ(rtl::FloatToStrPrec(123456789012345678.0, 18), "123456789012345680");
  EXPECT_EQ(rtl::FloatToStrPrec(1.0 / 3, 18), "0.333333333333333315");
  // Precision is limited to 2..18.
  EXPECT_EQ(rtl::FloatToStrPrec(1.0 / 3, 1), "0.33");
  EXPECT_EQ(rtl::FloatToStrPrec(1.0 / 3, 40), "0.333333333333333315");
}

TEST(RtlFloatToDecimal, CutAfterDecimals) {
  // Decimals limits the digits to Exponent + Decimals, Precision still applies.
  rtl::TFloatDecimal d = rtl::FloatToDecimal(-7.125, 18, 2);
  EXPECT_TRUE(d.Negative);
  EXPECT_EQ(d.Digits, "713");
  EXPECT_EQ(d.Exponent, 1);
  // Cut before the first digit: zero, no sign.
  d = rtl::FloatToDecimal(-0.0004, 18, 2);
  EXPECT_FALSE(d.Negative);
  EXPECT_EQ(d.Digits, "");
  EXPECT_EQ(d.Exponent, 0);
  // Cut at the first digit, below 5: no digits, no sign.
  d = rtl::FloatToDecimal(-0.004, 18, 2);
  EXPECT_FALSE(d.Negative);
  EXPECT_EQ(d.Digits, "");
  // At the first digit, 5 or more: one unit of the last kept place.
  d = rtl::FloatToDecimal(-0.005, 18, 2);
  EXPECT_TRUE(d.Negative);
  EXPECT_EQ(d.Digits, "1");
  EXPECT_EQ(d.Exponent, -1);
  d = rtl::FloatToDecimal(123456.789, 4, 2);
  EXPECT_EQ(d.Digits, "1235");
  EXPECT_EQ(d.Exponent, 6);
}

TEST(RtlFloatToDecimal, Fields) {
  rtl::TFloatDecimal d = rtl::FloatToDecimal(-0.125, 15);
  EXPECT_EQ(d.Kind, rtl::TFloatDecimal::TKind::Finite);
  EXPECT_TRUE(d.Negative);
  EXPECT_EQ(d.Exponent, 0);
  EXPECT_EQ(d.Digits, "125");
  d = rtl::FloatToDecimal(-0.0, 15);
  EXPECT_FALSE(d.Negative);
  EXPECT_EQ(d.Exponent, 0);
  EXPECT_EQ(d.Digits, "");
  // A carry out of the first digit gives the single digit 1 and raises the exponent.
  d = rtl::FloatToDecimal(9.9999999999999995, 15);
  EXPECT_EQ(d.Digits, "1");
  EXPECT_EQ(d.Exponent, 2);
  // 18 digits: the scaled integer itself, ties to even.
  d = rtl::FloatToDecimal(2.675, 18);
  EXPECT_EQ(d.Digits, "267499999999999982");
  EXPECT_EQ(d.Exponent, 1);
  d = rtl::FloatToDecimal(kInf, 15);
  EXPECT_EQ(d.Kind, rtl::TFloatDecimal::TKind::PlusInf);
  d = rtl::FloatToDecimal(-kInf, 15);
  EXPECT_EQ(d.Kind, rtl::TFloatDecimal::TKind::MinusInf);
  d = rtl::FloatToDecimal(kNan, 15);
  EXPECT_EQ(d.Kind, rtl::TFloatDecimal::TKind::Nan);
}

// The decimal text of the real-to-text layout for digits D (no trailing zeros) and exponent E.
std::string Layout(bool negative, const std::string& d, int e) {
  std::string s = negative ? "-" : "";
  if (e > 15 || e < -3) {
    s += d[0];
    if (d.size() > 1) s += "." + d.substr(1);
    s += "E" + std::to_string(e - 1);
  } else if (e <= 0) {
    s += "0." + std::string(static_cast<size_t>(-e), '0') + d;
  } else {
    for (int i = 0; i < e; ++i) s += i < static_cast<int>(d.size()) ? d[static_cast<size_t>(i)] : '0';
    if (static_cast<int>(d.size()) > e) s += "." + d.substr(static_cast<size_t>(e));
  }
  return s;
}

// Every double with at most 15 significant digits writes back as those digits.
TEST(RtlFloatToStr, RoundTripsFifteenDigitDecimals) {
  SeparatorScope dot('.');
  std::mt19937_64 rng(12345);
  std::uniform_int_distribution<uint64_t> mant(100000000000000ull, 999999999999999ull);
  std::uniform_int_distribution<int> expo(-307, 308);
  std::uniform_int_distribution<int> len(1, 15);
  for (int i = 0; i < 200000; ++i) {
    uint64_t m = mant(rng);
    const int keep = len(rng);
    for (int k = keep; k < 15; ++k) m /= 10;
    std::string d = std::to_string(m);
    while (d.size() > 1 && d.back() == '0') d.pop_back();
    const int e = expo(rng);  // value 0.d x 10^e
    const bool negative = (i & 1) != 0;
    // The double nearest to the decimal (read back through the library's own reader).
    const std::string input = std::string(negative ? "-" : "") + "0." + d + "E" + std::to_string(e);
    const double v = rtl::StrToFloatDef(input, kNan);
    ASSERT_FALSE(std::isnan(v)) << input;
    if (std::fabs(v) < DBL_MIN) continue;  // denormals keep fewer digits
    ASSERT_EQ(rtl::FloatToStr(v), Layout(negative, d, e)) << input;
  }
}

#if !defined(_WIN32)
// Natively, the 18 digits agree with the exact decimal expansion (glibc) within one unit of the
// last digit: the only difference is the rounding of the scaling by the power of ten.
TEST(RtlFloatToDecimal, EighteenDigitsWithinOneUnitOfExact) {
  std::mt19937_64 rng(777);
  for (int i = 0; i < 200000; ++i) {
    double v;
    do {
      const uint64_t bits = rng();
      std::memcpy(&v, &bits, 8);
    } while (!std::isfinite(v) || v == 0);
    const rtl::TFloatDecimal d = rtl::FloatToDecimal(v, 18);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17Le", static_cast<long double>(std::fabs(v)));
    // buf: d.ddddddddddddddddde[+-]x
    std::string exact(1, buf[0]);
    exact.append(buf + 2, 17);
    const int exactExp = std::atoi(std::strchr(buf, 'e') + 1) + 1;
    std::string mine = d.Digits;
    int myExp = d.Exponent;
    mine.resize(18, '0');
    const long long a = std::stoll(mine), b = std::stoll(exact);
    long long diff;
    if (myExp == exactExp) diff = a - b;
    else if (myExp == exactExp + 1) diff = a * 10 - b;  // 999..9 rounded up to 100..0
    else diff = 1000;
    ASSERT_LE(std::llabs(diff), 10) << buf << " " << d.Digits << "E" << d.Exponent;
    if (myExp == exactExp) {
      ASSERT_LE(std::llabs(diff), 1) << buf << " " << d.Digits;
    }
  }
}
#endif

// ---- "%f" of the division message and the "0.00" pattern ------------------------------------

TEST(RtlFormatFixed2, WorkedCases) {
  SeparatorScope dot('.');
  const TextCase cases[] = {
      {1, "1.00"}, {0, "0.00"}, {-7.125, "-7.13"}, {7.125, "7.13"}, {-0.004, "0.00"},
      {-0.0, "0.00"}, {0.005, "0.01"}, {-0.005, "-0.01"}, {0.125, "0.13"}, {2.675, "2.67"},
      {1.005, "1.00"}, {0.015, "0.01"}, {99.995, "100.00"}, {-99.999, "-100.00"},
      {123456789.123, "123456789.12"}, {0.0004, "0.00"}, {-0.0004, "0.00"},
      {999999999999999872.0, "999999999999999872.00"},
      // 10^18 and more: the real-to-text notation with 18 significant digits.
      {1E18, "1E18"}, {1.5E20, "1.5E20"}, {-1.2345678901234567E25, "-1.23456789012345661E25"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(rtl::FormatFixed2(c.Value), c.Text) << c.Text;
  EXPECT_EQ(rtl::FormatFixed2(kNan), "NAN");
  EXPECT_EQ(rtl::FormatFixed2(kInf), "INF");
  EXPECT_EQ(rtl::FormatFixed2(-kInf), "-INF");
}

TEST(RtlFormatFixed2, CommaSeparator) {
  SeparatorScope comma(',');
  EXPECT_EQ(rtl::FormatFixed2(1), "1,00");
  EXPECT_EQ(rtl::FormatFixed2(0), "0,00");
  EXPECT_EQ(rtl::FormatFixed2(-7.125), "-7,13");
}

TEST(RtlFormatFloat00, WorkedCases) {
  SeparatorScope dot('.');
  EXPECT_EQ(rtl::FormatFloat00(100), "100.00");
  EXPECT_EQ(rtl::FormatFloat00(0), "0.00");
  EXPECT_EQ(rtl::FormatFloat00(93.75), "93.75");
  EXPECT_EQ(rtl::FormatFloat00(3.125), "3.13");
  EXPECT_EQ(rtl::FormatFloat00(200.0 / 3), "66.67");
  EXPECT_EQ(rtl::FormatFloat00(0.05), "0.05");
  EXPECT_EQ(rtl::FormatFloat00(0.004), "0.00");
  EXPECT_EQ(rtl::FormatFloat00(99.995), "100.00");
  EXPECT_EQ(rtl::FormatFloat00(87.5), "87.50");
  EXPECT_EQ(rtl::FormatFloat00(1234567.891), "1234567.89");
  // "-" only when a written digit is not zero.
  EXPECT_EQ(rtl::FormatFloat00(-1.5), "-1.50");
  EXPECT_EQ(rtl::FormatFloat00(-0.005), "-0.01");
  EXPECT_EQ(rtl::FormatFloat00(-0.001), "0.00");
  // Beyond 18 integer digits and the special values: the plain real-to-text form.
  EXPECT_EQ(rtl::FormatFloat00(1E20), "1E20");
  EXPECT_EQ(rtl::FormatFloat00(kNan), "NAN");
  EXPECT_EQ(rtl::FormatFloat00(kInf), "INF");
  SeparatorScope comma(',');
  EXPECT_EQ(rtl::FormatFloat00(93.75), "93,75");
}

// ---- Text to real ------------------------------------------------------------------------------

struct ReadCase {
  const char* Text;
  Extended Value;
};

TEST(RtlStrToFloat, ValidTexts) {
  SeparatorScope dot('.');
  const ReadCase cases[] = {
      {"0", 0}, {"1", 1}, {"1.5", 1.5L}, {"  1.5  ", 1.5L}, {"+2", 2}, {"-2", -2},
      {".5", 0.5L}, {"5.", 5}, {".", 0}, {"-.", -0.0L}, {"-.5", -0.5L}, {"1E3", 1000},
      {"1e3", 1000}, {"1E+3", 1000}, {"1E-3", 0.001L}, {"2.5E2", 250}, {"1E", 1},
      {"1E+", 1}, {"1E-", 1}, {"1.5E", 1.5L}, {".E5", 0}, {"1E0000000000003", 1000},
      {"0.1", 0.1L}, {"2.675", 2.675L}, {"1E499", 1e19L * 1e480L}, {"1E500", 1e20L * 1e480L},
      {"1E4932", 1e4L * 1e320L * 1e4608L}, {" 7 ", 7},
      // Scaled by up to three rounded powers of ten, not correctly rounded: 1E-499 is
      // 1 / 10^19 / 10^480 and 10^-30 is 1 / 10^30 (10^30 itself rounded).
      {"1E-499", 1.0L / 1e19L / 1e480L}, {"0.000000000000000000000000000001", 1.0L / 1e30L},
      {"1E-4000", 1.0L / 1e0L / 1e416L / 1e3584L}, {"25E-4000", 25.0L / 1e0L / 1e416L / 1e3584L},
  };
  for (const ReadCase& c : cases) {
    Extended v = -12345;
    ASSERT_TRUE(rtl::TryStrToFloat(c.Text, v)) << c.Text;
    EXPECT_TRUE(BitsOf(v) == BitsOf(c.Value)) << c.Text;
    EXPECT_TRUE(BitsOf(rtl::StrToFloat(c.Text)) == BitsOf(c.Value)) << c.Text;
  }
  // The sign of zero is kept.
  Extended v = 0;
  ASSERT_TRUE(rtl::TryStrToFloat("-0", v));
  EXPECT_TRUE(std::signbit(v));
}

TEST(RtlStrToFloat, InvalidTexts) {
  SeparatorScope dot('.');
  const char* texts[] = {
      "", " ", "+", "-", "E5", "+E5", "abc", "1.5.2", "1,5", "1 2", "\t1", "1\t", "1x",
      "0x10", "INF", "NAN", "1E5000", "1E-5000", "1E4933", "1E+-3", "--1", "+-1", "1E3.5",
      "1..2", "- 1", "1e3e3", "1E499 9",
  };
  for (const char* t : texts) {
    Extended v = 42;
    EXPECT_FALSE(rtl::TryStrToFloat(t, v)) << t;
    EXPECT_EQ(v, 42) << t;
  }
  Extended v = 0;
  // A zero byte is a character like any other: nothing may follow the number.
  EXPECT_FALSE(rtl::TryStrToFloat(std::string("1\0", 2), v));
  // An overflow while accumulating the digits makes the text invalid even when the exponent
  // would bring the value back.
  EXPECT_FALSE(rtl::TryStrToFloat(std::string(5000, '9'), v));
  EXPECT_FALSE(rtl::TryStrToFloat(std::string(5000, '9') + "E-499", v));
  // Many fraction digits: the power of ten goes below 10^-5120 and gives 0... times the digits.
  EXPECT_TRUE(rtl::TryStrToFloat("0." + std::string(6000, '0') + "1", v));
  EXPECT_EQ(v, 0);
}

TEST(RtlStrToFloat, RaisesWithTheWholeText) {
  SeparatorScope dot('.');
  try {
    rtl::StrToFloat(" 1.5x ");
    FAIL();
  } catch (const rtl::EConvertError& e) {
    EXPECT_EQ(e.Message(), "' 1.5x ' is not a valid floating point value");
    EXPECT_STREQ(e.ClassName(), "EConvertError");
  }
}

TEST(RtlStrToFloat, LocaleSeparator) {
  SeparatorScope comma(',');
  EXPECT_EQ(rtl::StrToFloat("1,5"), 1.5L);
  EXPECT_EQ(rtl::StrToFloat(","), 0);
  Extended v = 0;
  EXPECT_FALSE(rtl::TryStrToFloat("1.5", v));
}

TEST(RtlStrToFloatDef, DefaultAndStore) {
  SeparatorScope dot('.');
  EXPECT_EQ(rtl::StrToFloatDef("1.25", 7), 1.25);
  EXPECT_EQ(rtl::StrToFloatDef("x", 7), 7);
  EXPECT_EQ(rtl::StrToFloatDef("", -1), -1);
  // 0.1 read in extended and stored: the double nearest to the extended value.
  EXPECT_EQ(rtl::StrToFloatDef("0.1", 0), 0.1);
  // Beyond the double range: the store raises the overflow error; below it: 0 or a denormal.
  EXPECT_THROW(rtl::StrToFloatDef("1E309", 0), rtl::EOverflow);
  EXPECT_THROW(rtl::StrToFloatDef("-1E499", 0), rtl::EOverflow);
  EXPECT_EQ(rtl::StrToFloatDef("1E-400", 7), 0);
  EXPECT_EQ(rtl::StrToFloatDef("4.9406564584124654E-324", 7), 4.9406564584124654E-324);
  EXPECT_EQ(rtl::StrToFloatDef("1.7976931348623157E308", 0), DBL_MAX);
}

// ---- Rounding to n decimals ---------------------------------------------------------------------

TEST(RtlRoundToDecimals, HalfToEvenOnTheScaledValue) {
  struct Case {
    double Value;
    int N;
    double Result;
  };
  const Case cases[] = {
      {2.5, 0, 2}, {3.5, 0, 4}, {-2.5, 0, -2}, {0.125, 2, 0.12},
      // 0.375 / F (F = 0.01 as a double, a little above 0.01) lies below 37.5.
      {0.375, 2, 0.37},
      {1.005, 2, 1}, {2.675, 2, 2.67}, {1.23456, 3, 1.235}, {-1.23456, 3, -1.235},
      {1234.5, -1, 1230}, {1250, -2, 1200}, {1350, -2, 1400}, {0, 3, 0},
      // The product q x F is exact in extended and then rounded to a double: 3 x F(0.1) lies
      // exactly between two doubles (ties to even: 0.30000000000000004), and 700000 x F(1E-5)
      // is nearer to 7.000000000000001 than to 7.
      {0.1 + 0.2, 1, 0.30000000000000004}, {0.3, 1, 0.30000000000000004},
      {7, 5, 7.000000000000001},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BitsOfDouble(rtl::RoundToDecimals(c.Value, c.N)), BitsOfDouble(c.Result))
        << c.Value << " " << c.N;
  // Out of the signed 64-bit range: the invalid-operation error.
  EXPECT_THROW(rtl::RoundToDecimals(1E300, 2), rtl::EInvalidOp);
  EXPECT_THROW(rtl::RoundToDecimals(kNan, 2), rtl::EInvalidOp);
}

// ---- Text to integer ---------------------------------------------------------------------------

TEST(RtlStrToInt, ValidTexts) {
  struct Case {
    const char* Text;
    int32_t Value;
  };
  const Case cases[] = {
      {"0", 0}, {"12", 12}, {"  12", 12}, {"+5", 5}, {"-5", -5}, {" -5", -5}, {"-0", 0},
      {"00012", 12}, {"2147483647", 2147483647}, {"-2147483648", INT32_MIN},
      {"$FF", 255}, {"$ff", 255}, {"x1A", 26}, {"X1a", 26}, {"0x10", 16}, {"0X10", 16},
      {"$7FFFFFFF", 2147483647}, {"$80000000", INT32_MIN}, {"$FFFFFFFF", -1},
      {"$000000001", 1}, {"0x00000000FFFFFFFF", -1}, {"  $10", 16},
  };
  for (const Case& c : cases) {
    int32_t v = 42;
    ASSERT_TRUE(rtl::TryStrToInt(c.Text, v)) << c.Text;
    EXPECT_EQ(v, c.Value) << c.Text;
    EXPECT_EQ(rtl::StrToInt(c.Text), c.Value) << c.Text;
    EXPECT_EQ(rtl::StrToIntDef(c.Text, 42), c.Value) << c.Text;
  }
}

TEST(RtlStrToInt, InvalidTexts) {
  const char* texts[] = {
      "", " ", "+", "-", "$", "x", "0x", "12 ", "1 2", "2147483648", "-2147483649",
      "99999999999999999999", "$100000000", "$FFFFFFFFF", "-$5", "+$5", "$G", "0x-1", "1.0",
      "1E3", "\t1", "12a", "- 5", "$ 5",
  };
  for (const char* t : texts) {
    int32_t v = 42;
    EXPECT_FALSE(rtl::TryStrToInt(t, v)) << t;
    EXPECT_EQ(rtl::StrToIntDef(t, -7), -7) << t;
  }
  try {
    rtl::StrToInt("12 ");
    FAIL();
  } catch (const rtl::EConvertError& e) {
    EXPECT_EQ(e.Message(), "'12 ' is not a valid integer value");
  }
}

TEST(RtlIntToStr, Decimal) {
  EXPECT_EQ(rtl::IntToStr(0), "0");
  EXPECT_EQ(rtl::IntToStr(-12), "-12");
  EXPECT_EQ(rtl::IntToStr(INT32_MIN), "-2147483648");
  EXPECT_EQ(rtl::IntToStr(INT32_MAX), "2147483647");
}

// ---- The locale separator ----------------------------------------------------------------------

TEST(RtlDecimalSeparator, OverridableForTests) {
  const char before = rtl::DecimalSeparator();
  {
    SeparatorScope comma(',');
    EXPECT_EQ(rtl::DecimalSeparator(), ',');
    EXPECT_EQ(rtl::FloatToStr(0.5), "0,5");
  }
  EXPECT_EQ(rtl::DecimalSeparator(), before);
}

#if !defined(_WIN32)
// Sets one environment variable for a scope (unset when Value is null).
class EnvScope {
public:
  EnvScope(const char* name, const char* value) : FName(name) {
    const char* old = std::getenv(name);
    FHad = old != nullptr;
    if (FHad) FOld = old;
    if (value != nullptr) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~EnvScope() {
    if (FHad) setenv(FName.c_str(), FOld.c_str(), 1);
    else unsetenv(FName.c_str());
  }

private:
  std::string FName, FOld;
  bool FHad = false;
};

// Builds a locale with only an LC_NUMERIC category whose radix is the given <Uxxxx> symbol.
bool MakeNumericLocale(const std::string& dir, const std::string& name, const char* radix) {
  const std::string src = dir + "/" + name + ".src";
  FILE* f = std::fopen(src.c_str(), "w");
  if (f == nullptr) return false;
  std::fprintf(f, "LC_NUMERIC\ndecimal_point \"%s\"\nthousands_sep \"\"\ngrouping -1\nEND LC_NUMERIC\n", radix);
  std::fclose(f);
  const std::string cmd = "localedef -c -i '" + src + "' -f UTF-8 '" + dir + "/" + name + ".UTF-8' >/dev/null 2>&1";
  (void)std::system(cmd.c_str());
  const std::string probe = dir + "/" + name + ".UTF-8/LC_NUMERIC";
  FILE* p = std::fopen(probe.c_str(), "r");
  if (p == nullptr) return false;
  std::fclose(p);
  return true;
}

TEST(RtlDecimalSeparator, ReadFromTheEnvironment) {
  {
    EnvScope all("LC_ALL", "C");
    EXPECT_EQ(rtl::ReadUserDecimalSeparator(), '.');
  }
  {
    // A locale that cannot be loaded: ".".
    EnvScope all("LC_ALL", "zz_ZZ.NOPE");
    EXPECT_EQ(rtl::ReadUserDecimalSeparator(), '.');
  }
  if (std::system("command -v localedef >/dev/null 2>&1") != 0) GTEST_SKIP() << "no localedef";
  char tmpl[] = "/tmp/zalto-locale.XXXXXX";
  const char* dir = mkdtemp(tmpl);
  ASSERT_NE(dir, nullptr);
  const bool comma = MakeNumericLocale(dir, "xc_XC", "<U002C>");
  const bool wide = MakeNumericLocale(dir, "xw_XW", "<U066B>");  // two bytes in UTF-8
  if (comma && wide) {
#if defined(ZALTO_TEST_ASAN)
    // glibc's newlocale keeps the search list it builds from LOCPATH (a few bytes per call).
    __lsan::ScopedDisabler glibcKeepsTheLocalePath;
#endif
    EnvScope path("LOCPATH", dir);
    {
      EnvScope all("LC_ALL", "xc_XC.UTF-8");
      EXPECT_EQ(rtl::ReadUserDecimalSeparator(), ',');
    }
    {
      EnvScope all("LC_ALL", nullptr);
      EnvScope numeric("LC_NUMERIC", "xc_XC.UTF-8");
      EXPECT_EQ(rtl::ReadUserDecimalSeparator(), ',');
    }
    {
      EnvScope all("LC_ALL", "xw_XW.UTF-8");
      EXPECT_EQ(rtl::ReadUserDecimalSeparator(), '.');
    }
  }
  (void)std::system(("rm -rf '" + std::string(dir) + "'").c_str());
  if (!comma || !wide) GTEST_SKIP() << "localedef could not build the test locales";
}
#endif

// ---- UTF-16 <-> ANSI code page (GBK) ------------------------------------------------------------

// Selects GBK (code page 936) for a scope; the test program runs with GBK throughout, so that is
// also what stays in force afterwards.
class GbkScope {
public:
  GbkScope() { rtl::SetAnsiCodePage("GBK"); }
  ~GbkScope() { rtl::SetAnsiCodePage("GBK"); }
};

TEST(RtlAnsi, GbkTable) {
  GbkScope gbk;
  struct Case {
    const char16_t* Wide;
    const char* Ansi;
  };
  // Behaviour shared by iconv's GBK and Windows code page 936.
  const Case cases[] = {
      {u"", ""},
      {u"abc 1.5E-3", "abc 1.5E-3"},
      {u"\u57FA\u672C\u9879\u76EE", "\xBB\xF9\xB1\xBE\xCF\xEE\xC4\xBF"},  // the basic-item kind
      {u"\u5408\u683C", "\xBA\xCF\xB8\xF1"},                          // pass
      {u"\u4E0D\u5408\u683C", "\xB2\xBB\xBA\xCF\xB8\xF1"},          // fail
      {u"\u221A", "\xA1\xCC"},                                          // check mark
      {u"\u20AC", "\x80"},                                               // euro
      {u"\u3000\u00B7\uFF11", "\xA1\xA1\xA1\xA4\xA3\xB1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rtl::Utf16ToAnsi(c.Wide), c.Ansi) << c.Ansi;
    EXPECT_EQ(rtl::AnsiToUtf16(c.Ansi), c.Wide) << c.Ansi;
  }
  // Characters without a mapping become "?" (one for each UTF-16 unit).
  EXPECT_EQ(rtl::Utf16ToAnsi(u"a\u0E01b"), "a?b");
  EXPECT_EQ(rtl::Utf16ToAnsi(u"\U0001F600"), "??");
  EXPECT_EQ(rtl::Utf16ToAnsi(std::u16string(1, char16_t(0xD800))), "?");
  // A lone lead byte at the end reads as "?".
  EXPECT_EQ(rtl::AnsiToUtf16("1\x81"), u"1?");
}

// Under a code page that is not available every conversion of a text that is not empty raises
// an error naming it, where it would otherwise give an empty text.
TEST(RtlAnsi, UnavailableCodePage) {
  GbkScope gbk;
  for (const std::string name : {"NO-SUCH-CODE-PAGE", "99999"}) {
    rtl::SetAnsiCodePage(name);
    const std::string expected = "Exception: The ANSI code page \"" + name + "\" is not available";
    const auto outcome = [](const auto& convert) {
      try {
        convert();
        return std::string("no error");
      } catch (const rtl::Exception& e) {
        return std::string(e.ClassName()) + ": " + e.Message();
      }
    };
    EXPECT_EQ(outcome([] { rtl::Utf16ToAnsi(u"a"); }), expected);
    EXPECT_EQ(outcome([] { rtl::AnsiToUtf16("a"); }), expected);
    EXPECT_EQ(rtl::Utf16ToAnsi(u""), "");
    EXPECT_EQ(rtl::AnsiToUtf16(""), u"");
  }
}

TEST(RtlAnsi, Utf8Helpers) {
  const std::u16string wide = u"x\u00E9\u57FA\U0001F600";
  const std::string utf8 = "x\xC3\xA9\xE5\x9F\xBA\xF0\x9F\x98\x80";
  EXPECT_EQ(rtl::Utf16ToUtf8(wide), utf8);
  EXPECT_EQ(rtl::Utf8ToUtf16(utf8), wide);
  EXPECT_EQ(rtl::Utf8ToUtf16(""), u"");
  EXPECT_EQ(rtl::Utf8ToUtf16("\xFF"), u"\uFFFD");
  EXPECT_EQ(rtl::Utf8ToUtf16("\xE5\x9F"), u"\uFFFD");
}

}  // namespace
