// The selection fill's constants, its digit completion and its computed walks back to the band.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>

#include "TestSupport.h"
#include "generator/SelectionFill.h"

using namespace zalto;
using rtl::Extended;

namespace {

// ---- exact arithmetic for the constants: numbers below 2^96 as three 32-bit limbs --------------
struct TWide {
  uint32_t Limb[3] = {0, 0, 0};  // least significant first
};
TWide FromU64(uint64_t x) {
  TWide w;
  w.Limb[0] = static_cast<uint32_t>(x);
  w.Limb[1] = static_cast<uint32_t>(x >> 32);
  return w;
}
TWide PowerOfTwo(int e) {
  TWide w;
  w.Limb[e / 32] = 1u << (e % 32);
  return w;
}
TWide Mul(TWide a, uint32_t m) {
  uint64_t carry = 0;
  for (uint32_t& limb : a.Limb) {
    const uint64_t p = static_cast<uint64_t>(limb) * m + carry;
    limb = static_cast<uint32_t>(p);
    carry = p >> 32;
  }
  return a;
}
TWide Add(TWide a, TWide b) {
  uint64_t carry = 0;
  for (int i = 0; i < 3; ++i) {
    const uint64_t s = static_cast<uint64_t>(a.Limb[i]) + b.Limb[i] + carry;
    a.Limb[i] = static_cast<uint32_t>(s);
    carry = s >> 32;
  }
  return a;
}
int Compare(const TWide& a, const TWide& b) {
  for (int i = 2; i >= 0; --i)
    if (a.Limb[i] != b.Limb[i]) return a.Limb[i] < b.Limb[i] ? -1 : 1;
  return 0;
}

// The walk as the sequence defines it: v, v -/+ step, v -/+ 2 step, ..., each candidate formed
// once in extended and stored as a double, tested one after another.
double SteppedWalk(double v, double bound, bool up) {
  const Extended limit = up ? rtl::XAdd(bound, kBandMargin) : rtl::XSub(bound, kBandMargin);
  for (uint64_t k = 0;; ++k) {
    const Extended offset = rtl::XMul(static_cast<Extended>(k), kWalkStep);
    const double w = rtl::ToDouble(up ? rtl::XAdd(v, offset) : rtl::XSub(v, offset));
    const Extended diff = rtl::XSub(w, limit);
    if (!(up ? diff < kWalkStep : diff > kWalkStep)) return w;
  }
}

// The same sequence tested only for k in [from, to): the first candidate that fails after one
// that continues, or NaN when the window holds no such change.
double SteppedWindow(double v, double bound, bool up, uint64_t from, uint64_t to) {
  const Extended limit = up ? rtl::XAdd(bound, kBandMargin) : rtl::XSub(bound, kBandMargin);
  bool continued = false;
  for (uint64_t k = from; k < to; ++k) {
    const Extended offset = rtl::XMul(static_cast<Extended>(k), kWalkStep);
    const double w = rtl::ToDouble(up ? rtl::XAdd(v, offset) : rtl::XSub(v, offset));
    const Extended diff = rtl::XSub(w, limit);
    const bool continues = up ? diff < kWalkStep : diff > kWalkStep;
    if (!continues && continued) return w;
    continued = continues;
  }
  return NAN;
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

// Each constant is its decimal cut toward zero to a 64-bit significand: M * 2^-s <= 10^-q <
// (M + 1) * 2^-s, i.e. M * 10^q <= 2^s < (M + 1) * 10^q. For 0.000001 the next value up is the
// nearer one; for the other two the cut value is also the nearest.
TEST(SelectionConstants, CutTowardZeroToSixtyFourBits) {
  const struct {
    Extended value;
    int decimals;
    bool nextIsNearer;
  } cases[] = {{kFifthDecimal, 5, false}, {kWalkStep, 6, true}, {kBandMargin, 3, false}};
  for (const auto& c : cases) {
    int e = 0;
    const Extended fraction = std::frexp(c.value, &e);
    const uint64_t m = static_cast<uint64_t>(std::ldexp(fraction, 64));
    const int shift = 64 - e;  // value = m * 2^-shift exactly
    ASSERT_EQ(std::ldexp(static_cast<Extended>(m), -shift), c.value);
    EXPECT_GE(m, uint64_t{1} << 63) << c.decimals;
    uint32_t p = 1;
    for (int i = 0; i < c.decimals; ++i) p *= 10;
    const TWide low = Mul(FromU64(m), p);       // m * 10^q
    const TWide high = Add(low, FromU64(p));    // (m + 1) * 10^q
    const TWide two = PowerOfTwo(shift);        // 2^s
    EXPECT_LE(Compare(low, two), 0) << c.decimals;
    EXPECT_LT(Compare(two, high), 0) << c.decimals;
    // Nearer to m + 1 exactly when 2^(s+1) > (2m + 1) * 10^q.
    const TWide twice = PowerOfTwo(shift + 1);
    const TWide mid = Add(Mul(FromU64(m), 2 * p), FromU64(p));
    EXPECT_EQ(Compare(twice, mid) > 0, c.nextIsNearer) << c.decimals;
  }
  // The same facts through the compiler's correctly rounded literals.
  EXPECT_EQ(kFifthDecimal, 1e-5L);
  EXPECT_EQ(kBandMargin, 1e-3L);
  EXPECT_EQ(kWalkStep, std::nextafter(1e-6L, 0.0L));
}

// Distances small enough to step: the computed walk ends exactly where the step-by-step walk
// over the same sequence ends, bit for bit, at every magnitude (also where a double is coarser
// than a step and several candidates store the same value).
TEST(SelectionWalk, ComputedEqualsSteppedForSmallDistances) {
  std::mt19937_64 random(20240611);
  const double scales[] = {0.5, 20, 1000, 1e6, 1e8, 3e10};
  std::uniform_real_distribution<double> unit(-1, 1);
  std::uniform_int_distribution<int> decimals(0, 6), pick(0, 5);
  int walked = 0;
  for (int i = 0; i < 3000; ++i) {
    const double scale = scales[pick(random)];
    const double p = std::pow(10.0, decimals(random));
    const double bound = std::round(unit(random) * scale * p) / p;
    const bool up = (i & 1) != 0;
    // Around the point where the test changes: up to 2000 steps either side, at any phase.
    const double edge = up ? bound + 0.001 : bound - 0.001;
    const double v = edge + unit(random) * 0.002;
    const double expected = SteppedWalk(v, bound, up);
    const double got = up ? WalkUp(v, bound) : WalkDown(v, bound);
    ASSERT_TRUE(SameBits(got, expected))
        << (up ? "up" : "down") << " v=" << v << " bound=" << bound << " got " << got
        << " expected " << expected;
    if (!SameBits(got, v)) ++walked;
  }
  EXPECT_GT(walked, 1000);  // both sides of the edge were covered
}

// Where a walk takes a step it ends just inside the band: the walk down in
// (U - 0.001, U - 0.000999], the walk up in [L + 0.001001, L + 0.001002).
TEST(SelectionWalk, EndsJustInsideTheBand) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> unit(-1, 1);
  for (int i = 0; i < 2000; ++i) {
    const double bound = std::round(unit(random) * 1e6) / 1000;  // up to 1000, 3 decimals
    const double far = unit(random) * 50;
    const double down = WalkDown(bound + std::fabs(far) + 0.001, bound);
    const Extended dd = rtl::XSub(down, bound);
    EXPECT_TRUE(dd > -0.001L && dd <= -0.000999L) << bound << " " << down;
    const double up = WalkUp(bound - std::fabs(far), bound);
    const Extended du = rtl::XSub(up, bound);
    EXPECT_TRUE(du >= 0.001001L && du < 0.001002L) << bound << " " << up;
  }
}

TEST(SelectionWalk, NoStepLeavesTheValue) {
  EXPECT_EQ(WalkDown(11.5, 12), 11.5);
  EXPECT_EQ(WalkUp(10.5, 10), 10.5);
  EXPECT_EQ(WalkDown(-3, 12), -3);
  EXPECT_EQ(WalkUp(1e300, 10), 1e300);
}

// Long walks: from the far ends of a negative small band's draws, over 10^12 steps, and beyond
// 2^64 steps, where the candidates lie on the coarse extended grid.
TEST(SelectionWalk, LongWalksEndWhereTheSequenceDoes) {
  // A small band U = -0.2, L = -0.5: draws of about +/-4.29 * 10^6.
  const double down = WalkDown(4294966.728, -0.2);
  EXPECT_GT(down, -0.201);
  EXPECT_LE(down, -0.200999);
  const double up = WalkUp(-4294967.429, -0.5);
  EXPECT_GE(up, -0.498999);
  EXPECT_LT(up, -0.498998);

  // 10^12 steps and more: the sequence, tested around the step count the distance gives, changes
  // exactly at the computed end.
  const struct {
    double v, bound;
    bool up;
  } cases[] = {{1e6 + 12, 12, false}, {-1e6, 3.25, true}, {4294966.728, -0.2, false},
               {-4294967.429, -0.5, true}, {9.87654321e8, -9.87654321e8, false}};
  for (const auto& c : cases) {
    const Extended limit = c.up ? rtl::XAdd(c.bound, kBandMargin) : rtl::XSub(c.bound, kBandMargin);
    const Extended distance = c.up ? rtl::XSub(limit, c.v) : rtl::XSub(c.v, limit);
    const uint64_t k = static_cast<uint64_t>(rtl::XDiv(distance, kWalkStep));
    ASSERT_GT(k, uint64_t{1000000000000} / 2);
    const double expected = SteppedWindow(c.v, c.bound, c.up, k - 64, k + 64);
    ASSERT_FALSE(std::isnan(expected)) << c.v;
    EXPECT_TRUE(SameBits(c.up ? WalkUp(c.v, c.bound) : WalkDown(c.v, c.bound), expected)) << c.v;
  }

  // Random far starts, 10^3 to 10^15 steps away, either way.
  std::mt19937_64 random(99);
  std::uniform_real_distribution<double> unit(-1, 1), exponent(3, 15);
  for (int i = 0; i < 300; ++i) {
    const double bound = std::round(unit(random) * 1e5) / 100;
    const bool up = (i & 1) != 0;
    const double far = std::pow(10.0, exponent(random)) * 1e-6;
    const double v = up ? bound - far : bound + far;
    const Extended limit = up ? rtl::XAdd(bound, kBandMargin) : rtl::XSub(bound, kBandMargin);
    const Extended distance = up ? rtl::XSub(limit, v) : rtl::XSub(v, limit);
    const uint64_t k = static_cast<uint64_t>(rtl::XDiv(distance, kWalkStep));
    const double expected = SteppedWindow(v, bound, up, k - 64, k + 64);
    ASSERT_FALSE(std::isnan(expected)) << v << " " << bound;
    EXPECT_TRUE(SameBits(up ? WalkUp(v, bound) : WalkDown(v, bound), expected)) << v << " " << bound;
  }

  // Beyond 2^64 steps: near 10^20 the extended grid is 8 wide, so from 10^20 the walk down to
  // 5 - 0.001 reaches 0, and the walk up from 4.999 to 10^20 + 0.001 the next double above 10^20.
  EXPECT_EQ(WalkDown(1e20, 5), 0.0);
  EXPECT_EQ(WalkUp(4.999, 1e20), std::nextafter(1e20, INFINITY));
}

// A limit that no double passes: the walk's end lies beyond the double range, and storing it
// raises the overflow error.
TEST(SelectionWalk, EndBeyondTheDoubleRangeOverflows) {
  try {
    WalkUp(0, DBL_MAX);
    FAIL() << "no error";
  } catch (const rtl::EOverflow& e) {
    EXPECT_EQ(e.Message(), "Floating point overflow");
  }
}

// ---- digit completion ---------------------------------------------------------------------------

TEST(SelectionDigitCompletion, Values) {
  test::Fixture f;
  const struct {
    double v;
    int32_t n;
    const char* expected;  // the value's text afterwards, read as a real
  } cases[] = {
      {12, 3, "12.555"},     {12.5, 3, "12.533"},      {12.5, 1, "12.5"},  {12, 0, "12"},
      {12, -2, "12"},        {0, 2, "0.55"},           {-12, 3, "-12.555"}, {0.25, 4, "0.2533"},
      {1.5e-5, 5, "1.5E-53"},  // four decimals counted ("5E-5"), one "3" after the exponent
      // The appended 3s settle after fifteen digits; the rest of a huge count changes nothing.
      {12.5, 2147483647, "12.53333333333333"},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(SameBits(CompleteDigits(*f.Generator, c.v, c.n),
                         rtl::ToDouble(rtl::StrToFloat(c.expected))))
        << c.v << " " << c.n;
  }
}

TEST(SelectionDigitCompletion, TextsThatDoNotRead) {
  test::Fixture f;
  const struct {
    double v;
    int32_t n;
    char separator;
    std::string text;
  } cases[] = {
      {0.00005, 5, '.', "5E-5.55555"},  // exponent form without "."
      {1e-6, 3, '.', "1E-6.555"},
      {12, 2, ',', "12.55"},            // "." appended whatever the separator
      {12.5, 3, ',', "12,5.555"},
      {12, 5000, '.', "12." + std::string(5000, '5')},  // too many digits to accumulate
  };
  for (const auto& c : cases) {
    test::SeparatorScope separator(c.separator);
    try {
      CompleteDigits(*f.Generator, c.v, c.n);
      ADD_FAILURE() << c.text << ": no error";
    } catch (const rtl::EConvertError& e) {
      EXPECT_EQ(e.Message(), "'" + c.text + "' is not a valid floating point value");
    }
  }
}

// A count of "5"s beyond 65536 is not written out: the error's text shows the first 65536 and
// "...".
TEST(SelectionDigitCompletion, HugeCountKeepsTheErrorTextBounded) {
  test::Fixture f;
  try {
    CompleteDigits(*f.Generator, 12, 2147483647);
    FAIL() << "no error";
  } catch (const rtl::EConvertError& e) {
    EXPECT_EQ(e.Message(), "'12." + std::string(65536, '5') + "...' is not a valid floating point value");
  }
}
