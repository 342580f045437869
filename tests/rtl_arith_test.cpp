// Extended arithmetic of the platform layer: the arithmetic mode, checked operations, rounding
// and truncation into int64, powers, the power-of-ten constants, the pseudo-random state.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "TestSupport.h"
#include "rtl/Extended.h"
#include "rtl/Random.h"

namespace {

using rtl::Extended;
using zalto::test::SeedForReal;
using zalto::test::SeedScope;
using zalto::test::BitsOf;
using zalto::test::SameBits;
using zalto::test::XBits;

const Extended kInf = std::numeric_limits<Extended>::infinity();
const Extended kNan = std::numeric_limits<Extended>::quiet_NaN();

// What an operation did: a value, or one of the three errors.
enum class TOutcome { Value, InvalidOp, ZeroDivide, Overflow };

template <typename F>
TOutcome Outcome(F f, Extended* value = nullptr) {
  try {
    const Extended v = f();
    if (value != nullptr) *value = v;
    return TOutcome::Value;
  } catch (const rtl::EInvalidOp& e) {
    EXPECT_EQ(e.Message(), "Invalid floating point operation");
    EXPECT_STREQ(e.ClassName(), "EInvalidOp");
    return TOutcome::InvalidOp;
  } catch (const rtl::EZeroDivide& e) {
    EXPECT_EQ(e.Message(), "Floating point division by zero");
    EXPECT_STREQ(e.ClassName(), "EZeroDivide");
    return TOutcome::ZeroDivide;
  } catch (const rtl::EOverflow& e) {
    EXPECT_EQ(e.Message(), "Floating point overflow");
    EXPECT_STREQ(e.ClassName(), "EOverflow");
    return TOutcome::Overflow;
  }
}

// ---- The arithmetic mode -------------------------------------------------------------------------

// The x87 unit must carry a 64-bit significand (precision control "extended"): on Windows
// the C runtime's start-up code sets it; a 53-bit setting would round every step below.
TEST(RtlArithmeticMode, SixtyFourBitSignificand) {
  volatile Extended one = 1;
  volatile Extended tiny = 0x1p-63L;
  const Extended sum = one + tiny;
  EXPECT_NE(sum, 1.0L);
  volatile Extended third = 1;
  third = third / 3;
  EXPECT_EQ(third, 1.0L / 3);  // folded by the compiler in extended
  EXPECT_NE(static_cast<Extended>(static_cast<double>(third)), third);
  EXPECT_EQ(std::numeric_limits<Extended>::digits, 64);
}

// ---- Checked operations ----------------------------------------------------------------------------

TEST(RtlExtended, CheckedOperations) {
  struct Case {
    char Op;
    Extended A, B;
    TOutcome Outcome;
    Extended Result;  // when Outcome is Value (NaN: a NaN result)
  };
  const Extended big = 1e4000L;
  const Case cases[] = {
      {'+', 1, 2, TOutcome::Value, 3},
      {'+', LDBL_MAX, LDBL_MAX, TOutcome::Overflow, 0},
      {'+', kInf, -kInf, TOutcome::InvalidOp, 0},
      {'+', kInf, 1, TOutcome::Value, kInf},
      {'+', kNan, 1, TOutcome::Value, kNan},
      {'-', 1, 3, TOutcome::Value, -2},
      {'-', kInf, kInf, TOutcome::InvalidOp, 0},
      {'-', -LDBL_MAX, LDBL_MAX, TOutcome::Overflow, 0},
      {'*', 1.5L, 4, TOutcome::Value, 6},
      {'*', big, big, TOutcome::Overflow, 0},
      {'*', 0, kInf, TOutcome::InvalidOp, 0},
      {'*', kInf, -2, TOutcome::Value, -kInf},
      {'*', 1e-4000L, 1e-4000L, TOutcome::Value, 0},  // underflow raises nothing
      {'*', kNan, 0, TOutcome::Value, kNan},
      {'/', 1, 4, TOutcome::Value, 0.25L},
      {'/', 1, 0, TOutcome::ZeroDivide, 0},
      {'/', -1, -0.0L, TOutcome::ZeroDivide, 0},
      {'/', 0, 0, TOutcome::InvalidOp, 0},
      {'/', kInf, 0, TOutcome::Value, kInf},
      {'/', kInf, kInf, TOutcome::InvalidOp, 0},
      {'/', big, 1e-4000L, TOutcome::Overflow, 0},
      {'/', 1, kInf, TOutcome::Value, 0},
      {'/', kNan, 0, TOutcome::Value, kNan},
      {'/', 0, kNan, TOutcome::Value, kNan},
      {'/', 1e-4940L, 1e10L, TOutcome::Value, 1e-4940L / 1e10L},  // denormal result, silent
  };
  for (const Case& c : cases) {
    Extended r = 0;
    const TOutcome o = Outcome(
        [&] {
          switch (c.Op) {
            case '+': return rtl::XAdd(c.A, c.B);
            case '-': return rtl::XSub(c.A, c.B);
            case '*': return rtl::XMul(c.A, c.B);
            default: return rtl::XDiv(c.A, c.B);
          }
        },
        &r);
    const std::string what = std::to_string(static_cast<double>(c.A)) + c.Op + std::to_string(static_cast<double>(c.B));
    ASSERT_EQ(o, c.Outcome) << what;
    if (o != TOutcome::Value) continue;
    if (c.Result != c.Result) EXPECT_NE(r, r) << what;
    else EXPECT_TRUE(SameBits(r, c.Result)) << what;
  }
}

TEST(RtlExtended, ExtOperatorsRaise) {
  const rtl::Ext one = 1, zero = 0;
  EXPECT_EQ((one + one).Value(), 2);
  EXPECT_THROW(one / zero, rtl::EZeroDivide);
  EXPECT_THROW(zero / zero, rtl::EInvalidOp);
  rtl::Ext x = 1e4000L;
  EXPECT_THROW(x *= x, rtl::EOverflow);
  EXPECT_TRUE(rtl::Ext(1) < rtl::Ext(2));
  EXPECT_EQ((-rtl::Ext(2.5)).Value(), -2.5L);
}

// ---- Storing into a double ----------------------------------------------------------------------

TEST(RtlExtended, ToDouble) {
  struct Case {
    Extended V;
    TOutcome Outcome;
    double Result;
  };
  const Case cases[] = {
      {0.1L, TOutcome::Value, 0.1},
      {1.0L / 3, TOutcome::Value, 1.0 / 3},
      {static_cast<Extended>(DBL_MAX), TOutcome::Value, DBL_MAX},
      // Just below the midpoint between DBL_MAX and 2^1024: DBL_MAX; the midpoint itself rounds
      // to even, beyond the double range: overflow.
      {0x1.fffffffffffff7fep1023L, TOutcome::Value, DBL_MAX},
      {0x1.fffffffffffff8p1023L, TOutcome::Overflow, 0},
      {1e309L, TOutcome::Overflow, 0},
      {-1e4000L, TOutcome::Overflow, 0},
      {1e-320L, TOutcome::Value, 1e-320},  // denormal, silently
      {1e-400L, TOutcome::Value, 0},
      {-1e-400L, TOutcome::Value, -0.0},
      {kInf, TOutcome::Value, std::numeric_limits<double>::infinity()},
  };
  for (const Case& c : cases) {
    Extended r = 0;
    ASSERT_EQ(Outcome([&] { return static_cast<Extended>(rtl::ToDouble(c.V)); }, &r), c.Outcome)
        << static_cast<double>(c.V);
    if (c.Outcome == TOutcome::Value) {
      const double d = static_cast<double>(r);
      EXPECT_EQ(std::memcmp(&d, &c.Result, 8), 0) << static_cast<double>(c.V);
    }
  }
  EXPECT_NE(rtl::ToDouble(kNan), rtl::ToDouble(kNan));
}

// ---- Rounding and truncation into int64 -----------------------------------------------------------

TEST(RtlExtended, RoundHalfToEvenAndTrunc) {
  struct Case {
    Extended V;
    int64_t Round;  // INT64_MAX with RoundFails: invalid
    bool RoundFails;
    int64_t Trunc;
    bool TruncFails;
  };
  const Extended two63 = 0x1p63L;
  const Case cases[] = {
      {0.5L, 0, false, 0, false},       {1.5L, 2, false, 1, false},
      {2.5L, 2, false, 2, false},       {3.5L, 4, false, 3, false},
      {-0.5L, 0, false, 0, false},      {-1.5L, -2, false, -1, false},
      {-2.5L, -2, false, -2, false},    {2.4999999999999999999L, 2, false, 2, false},
      {-12.5L, -12, false, -12, false}, {1e18L, 1000000000000000000, false, 1000000000000000000, false},
      {two63 - 1, INT64_MAX, false, INT64_MAX, false},
      // 2^63 - 0.5 is exact in extended: the tie rounds to the even 2^63, out of range; the
      // truncation is 2^63 - 1.
      {two63 - 0.5L, 0, true, INT64_MAX, false},
      {two63, 0, true, 0, true},
      {-two63, INT64_MIN, false, INT64_MIN, false},
      {-two63 - 1, 0, true, 0, true},
      {1e300L, 0, true, 0, true},
      {kInf, 0, true, 0, true},
      {-kInf, 0, true, 0, true},
      {kNan, 0, true, 0, true},
  };
  for (const Case& c : cases) {
    const std::string what = std::to_string(static_cast<double>(c.V));
    if (c.RoundFails) {
      EXPECT_THROW(rtl::Round(c.V), rtl::EInvalidOp) << what;
    } else {
      EXPECT_EQ(rtl::Round(c.V), c.Round) << what;
    }
    if (c.TruncFails) {
      EXPECT_THROW(rtl::Trunc(c.V), rtl::EInvalidOp) << what;
    } else {
      EXPECT_EQ(rtl::Trunc(c.V), c.Trunc) << what;
    }
  }
  EXPECT_EQ(rtl::Round(rtl::Ext(2.5)), 2);
  EXPECT_EQ(rtl::Trunc(rtl::Ext(-2.5)), -2);
}

// ---- Powers ------------------------------------------------------------------------------------------

TEST(RtlExtended, IntPower) {
  struct Case {
    Extended Base;
    int32_t Exponent;
    TOutcome Outcome;
    Extended Result;
  };
  const Case cases[] = {
      {10, 0, TOutcome::Value, 1},
      {0, 0, TOutcome::Value, 1},
      {10, 1, TOutcome::Value, 10},
      {10, 27, TOutcome::Value, 1e27L},  // exact up to 10^27
      {10, -1, TOutcome::Value, 1.0L / 10},
      {10, -2, TOutcome::Value, 1.0L / 100},
      {10, -27, TOutcome::Value, 1.0L / 1e27L},
      {2, -3, TOutcome::Value, 0.125L},
      {-2, 3, TOutcome::Value, -8},
      {0, 3, TOutcome::Value, 0},
      {0, -1, TOutcome::ZeroDivide, 0},
      {10, 4933, TOutcome::Overflow, 0},
      {10, -4933, TOutcome::Overflow, 0},  // 10^4933 overflows before the reciprocal
      {10, 4932, TOutcome::Value, 0},      // result checked below
      {1, INT32_MIN, TOutcome::Value, 1},
  };
  for (const Case& c : cases) {
    Extended r = 0;
    ASSERT_EQ(Outcome([&] { return rtl::IntPower(c.Base, c.Exponent); }, &r), c.Outcome)
        << static_cast<double>(c.Base) << "^" << c.Exponent;
    if (c.Outcome == TOutcome::Value && c.Result != 0) {
      EXPECT_TRUE(SameBits(r, c.Result)) << static_cast<double>(c.Base) << "^" << c.Exponent;
    }
  }
  // Repeated squaring, lowest bit first: 10^28 = 10^4 * 10^8 * 10^16, each factor exact, the
  // last product rounded once.
  EXPECT_TRUE(SameBits(rtl::IntPower(10, 28), (1e4L * 1e8L) * 1e16L));
  // 10^-28 is the reciprocal of that, rounded again.
  EXPECT_TRUE(SameBits(rtl::IntPower(10, -28), 1.0L / ((1e4L * 1e8L) * 1e16L)));
}

// The power-of-ten shortcut gives IntPower(10, n) bit for bit, on both sides of its table.
TEST(RtlExtended, IntPower10MatchesIntPower) {
  for (int32_t n = -40; n <= 40; ++n)
    EXPECT_TRUE(SameBits(rtl::IntPower10(n), rtl::IntPower(10, n))) << "10^" << n;
  for (int32_t n : {1000, -1000, 4931, -4931})
    EXPECT_TRUE(SameBits(rtl::IntPower10(n), rtl::IntPower(10, n))) << "10^" << n;
}

// The constants of the scaling by a power of ten: bit patterns (significand, sign and exponent)
// of the extended values nearest to the powers.
TEST(RtlExtended, ScalePow10Constants) {
  struct Case {
    int Power;
    uint64_t Mantissa;
    uint16_t Exp;
  };
  const Case cases[] = {
      {0, 0x8000000000000000ull, 0x3FFF},   {1, 0xA000000000000000ull, 0x4002},
      {18, 0xDE0B6B3A76400000ull, 0x403A},  {27, 0xCECB8F27F4200F3Aull, 0x4058},
      {28, 0x813F3978F8940984ull, 0x405C},  {29, 0xA18F07D736B90BE5ull, 0x405F},
      {30, 0xC9F2C9CD04674EDFull, 0x4062},  {31, 0xFC6F7C4045812296ull, 0x4065},
      {32, 0x9DC5ADA82B70B59Eull, 0x4069},  {64, 0xC2781F49FFCFA6D5ull, 0x40D3},
      {96, 0xEFB3AB16C59B14A3ull, 0x413D},  {128, 0x93BA47C980E98CE0ull, 0x41A8},
      {160, 0xB616A12B7FE617AAull, 0x4212}, {192, 0xE070F78D3927556Bull, 0x427C},
      {224, 0x8A5296FFE33CC930ull, 0x42E7}, {256, 0xAA7EEBFB9DF9DE8Eull, 0x4351},
      {288, 0xD226FC195C6A2F8Cull, 0x43BB}, {320, 0x81842F29F2CCE376ull, 0x4426},
      {352, 0x9FA42700DB900AD2ull, 0x4490}, {384, 0xC4C5E310AEF8AA17ull, 0x44FA},
      {416, 0xF28A9C07E9B09C59ull, 0x4564}, {448, 0x957A4AE1EBF7F3D4ull, 0x45CF},
      {480, 0xB83ED8DC0795A262ull, 0x4639}, {512, 0xE319A0AEA60E91C7ull, 0x46A3},
      {1024, 0xC976758681750C17ull, 0x4D48}, {1536, 0xB2B8353B3993A7E4ull, 0x53ED},
      {2048, 0x9E8B3B5DC53D5DE5ull, 0x5A92}, {2560, 0x8CA554C020A1F0A6ull, 0x6137},
      {3072, 0xF9895D25D88B5A8Bull, 0x67DB}, {3584, 0xDD5DC8A2BF27F3F8ull, 0x6E80},
      {4096, 0xC46052028A20979Bull, 0x7525}, {4608, 0xAE3511626ED559F0ull, 0x7BCA},
  };
  for (const Case& c : cases) {
    const XBits b = BitsOf(rtl::ScalePow10(1, c.Power));
    EXPECT_EQ(b.Mantissa, c.Mantissa) << c.Power;
    EXPECT_EQ(b.SignExp, c.Exp) << c.Power;
  }
}

TEST(RtlExtended, ScalePow10Factors) {
  // Up to three factors, 10^(n mod 32), 10^(32 ((n div 32) mod 16)), 10^(512 (n div 512)), in
  // that order, each product (quotient) rounded.
  EXPECT_TRUE(SameBits(rtl::ScalePow10(3, 0), 3));
  EXPECT_TRUE(SameBits(rtl::ScalePow10(3, 45), (3 * 1e13L) * 1e32L));
  EXPECT_TRUE(SameBits(rtl::ScalePow10(3, -45), (3 / 1e13L) / 1e32L));
  EXPECT_TRUE(SameBits(rtl::ScalePow10(7, 1000), ((7 * 1e8L) * 1e480L) * 1e512L));
  EXPECT_TRUE(SameBits(rtl::ScalePow10(7, -1000), ((7 / 1e8L) / 1e480L) / 1e512L));
  EXPECT_TRUE(SameBits(rtl::ScalePow10(1, 4608), 1e4608L));
  EXPECT_TRUE(SameBits(rtl::ScalePow10(1, -5119), ((1 / 1e31L) / 1e480L) / 1e4608L));
  // From n = 5120 on: infinity (D > 0) or 0 (D < 0), whatever the value.
  EXPECT_EQ(rtl::ScalePow10(1, 5120), kInf);
  EXPECT_EQ(rtl::ScalePow10(1e-4000L, 5120), kInf);
  EXPECT_EQ(rtl::ScalePow10(1, -5120), 0);
  EXPECT_EQ(rtl::ScalePow10(1e4000L, -2000000000), 0);
  EXPECT_EQ(rtl::ScalePow10(1, INT32_MIN), 0);
  // Every step is checked.
  EXPECT_THROW(rtl::ScalePow10(1e4000L, 1000), rtl::EOverflow);
  EXPECT_THROW(rtl::ScalePow10(1, 4933), rtl::EOverflow);
  EXPECT_EQ(rtl::ScalePow10(kInf, -5), kInf);  // an infinite operand raises nothing
}

// ---- The pseudo-random state -----------------------------------------------------------------------

TEST(RtlRandom, StepAndDraws) {
  SeedScope seed(0);
  // 0 at load is the state every load starts from; here it is set explicitly.
  EXPECT_EQ(rtl::RandSeed(), 0u);
  EXPECT_EQ(rtl::RandomReal(), 0x1p-32);  // state 1
  EXPECT_EQ(rtl::RandSeed(), 1u);
  EXPECT_EQ(rtl::RandomReal(), 134775814 * 0x1p-32);  // 1 * 134775813 + 1
  EXPECT_EQ(rtl::RandSeed(), 134775814u);
  const uint32_t next = 134775814u * 134775813u + 1u;
  EXPECT_EQ(rtl::RandomInt(1000), static_cast<uint32_t>((static_cast<uint64_t>(next) * 1000) >> 32));
  EXPECT_EQ(rtl::RandSeed(), next);
}

TEST(RtlRandom, IntegerDrawTable) {
  struct Case {
    uint32_t State, Range, Result;
  };
  // Result = upper 32 bits of (State * 134775813 + 1) * Range.
  const Case cases[] = {
      {0, 10, 0},                          // new state 1
      {0xFFFFFFFFu, 10, 9},                // new state 0xF7F77BFC
      {0xFFFFFFFFu, 0, 0},                 // range 0: 0, the state still steps
      {0xFFFFFFFFu, 0xFFFFFFFFu, 0xF7F77BFBu},  // a negative range read as unsigned
      {12345, 2, 0},                       // new state 1655067934, below 2^31
  };
  for (const Case& c : cases) {
    SeedScope seed(c.State);
    const uint32_t state = c.State * 134775813u + 1u;
    EXPECT_EQ(rtl::RandomInt(c.Range), static_cast<uint32_t>((static_cast<uint64_t>(state) * c.Range) >> 32));
    EXPECT_EQ(rtl::RandSeed(), state);
    SeedScope again(c.State);
    EXPECT_EQ(rtl::RandomInt(c.Range), c.Result) << c.State << " " << c.Range;
  }
}

TEST(RtlRandom, RealDrawIsExact) {
  for (const double r : {0.0, 0.25, 0.5, 0.75, 1 - 0x1p-32, 0x1p-32}) {
    SeedScope seed(SeedForReal(r));
    EXPECT_EQ(rtl::RandomReal(), r);
  }
  SeedScope seed(SeedForReal(0.999));
  const double r = rtl::RandomReal();
  EXPECT_EQ(r, static_cast<double>(rtl::RandSeed()) / 4294967296.0);
  EXPECT_LT(r, 1.0);
}

}  // namespace
