// Numeric helpers: drawing between two ends, drawing from the out-of-tolerance bands, cutting
// to decimals and counting decimals. Every expected value is an exact double.
#include <gtest/gtest.h>

#include <cmath>

#include "TestSupport.h"

using namespace zalto;

namespace {

constexpr double k2p32 = 4294967296.0;

// The state after N draws from Seed.
uint32_t StateAfter(uint32_t seed, int n) {
  for (int i = 0; i < n; ++i) seed = seed * 134775813u + 1u;
  return seed;
}

// A state whose next two real draws are a choice below 0.5 (or at/above it) and then Second,
// or the first multiple of 2^-32 above Second that follows such a choice: the second draw
// fixes the first, so both cannot be chosen freely.
struct TwoDraws {
  uint32_t Seed;
  double Choice;
  double Second;
};
TwoDraws SeedForChoiceThen(bool choiceBelowHalf, double second) {
  for (uint32_t k = 0;; ++k) {
    const double value = second + k / k2p32;
    const uint32_t afterChoice = test::SeedForReal(value);
    const double choice = afterChoice / k2p32;
    if ((choice < 0.5) == choiceBelowHalf) return {test::SeedForReal(choice), choice, value};
  }
}

class NumericTest : public ::testing::Test {
protected:
  test::Fixture F;
  TAutoZalto& Z = *F.Generator;
};

// ---- RandomBetween -------------------------------------------------------------------------

struct BetweenCase {
  int32_t Digits;
  double Upper, Lower, R, Result;
};

TEST_F(NumericTest, RandomBetweenWorkedCases) {
  const BetweenCase cases[] = {
      {2, 2, 1, 0.25, 1.25},
      {2, 2, 1, 0.5, 1.53},        // last digit 0, raised by three units
      {2, 2, 1, 0, 1.03},          // r = 0 gives Lower, raised
      {2, 1.51, 1.5, 0, 1.53},     // the raise goes beyond Upper
      {2, -1, -2, 0.5, -1.47},     // -150 is a multiple of 10 too
      {1, 9999999999, 10, 0.5, 15},  // cap at 1.5 x Lower
      {0, 600000, 3, 0.5, 4},      // cap: 4.5 rounds half to even
      {0, 600000, 5, 0.5, 8},      // cap: 7.5 rounds to 8
  };
  for (const auto& c : cases) {
    test::SeedScope seed(test::SeedForReal(c.R));
    EXPECT_EQ(Z.RandomBetween(c.Digits, c.Upper, c.Lower), c.Result)
        << c.Digits << " " << c.Upper << " " << c.Lower << " r=" << c.R;
  }
}

TEST_F(NumericTest, RandomBetweenEdges) {
  const double justAbove45 = std::ceil(1.5 / 599997 * k2p32) / k2p32;  // x in [4.5, 4.6)
  const double justAbove46 = std::ceil(1.6 / 599997 * k2p32) / k2p32;  // x in [4.6, 4.7)
  const BetweenCase cases[] = {
      {2, 1.5, 1.5, 0.75, 1.53},      // Upper = Lower: Lower cut and raised
      {2, 1, 2, 0.25, 1.75},          // Upper below Lower draws downward
      {2, 2, 1.514, 0, 1.51},         // the cut can fall below Lower
      {0, 20, 10, 0, 10},             // no raise without decimals
      {0, 500000, 3, 0.5, 250001},    // Upper of exactly 500000 applies no cap
      {1, 600000, 3, justAbove45, 4.5},  // equal to 1.5 x Lower: not capped
      {1, 600000, 3, justAbove46, 4},    // above it: 4.5 rounded
      {2, 600000, 0, 0, 0},           // Lower 0 caps to 0, also after the raise
      {0, 600000, -2, 0.5, -3},       // negative Lower: always 1.5 x Lower
      {2, 600000, -2, 0, -3},         // ... also when the cut value lies below it
      {-1, 200, 100, 0.25, 120},      // negative digits: 10^-1 in extended, no raise
  };
  for (const auto& c : cases) {
    test::SeedScope seed(test::SeedForReal(c.R));
    EXPECT_EQ(Z.RandomBetween(c.Digits, c.Upper, c.Lower), c.Result)
        << c.Digits << " " << c.Upper << " " << c.Lower << " r=" << c.R;
  }
}

TEST_F(NumericTest, RandomBetweenTakesOneDraw) {
  test::SeedScope seed(12345);
  Z.RandomBetween(2, 10, 1);
  EXPECT_EQ(rtl::RandSeed(), StateAfter(12345, 1));
}

TEST_F(NumericTest, RandomBetweenErrors) {
  test::SeedScope seed(test::SeedForReal(0.5));
  // A scaled value beyond the signed 64-bit range.
  EXPECT_THROW(Z.RandomBetween(9, 9999999999, 9999999999), rtl::EInvalidOp);
  EXPECT_THROW(Z.RandomBetween(9, -9999999999, -9999999999), rtl::EInvalidOp);
  // A power of ten beyond the extended range, in either direction.
  EXPECT_THROW(Z.RandomBetween(4933, 2, 1), rtl::EOverflow);
  EXPECT_THROW(Z.RandomBetween(-4933, 2, 1), rtl::EOverflow);
  try {
    Z.RandomBetween(9, 9999999999, 9999999999);
    ADD_FAILURE();
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.Message(), "Invalid floating point operation");
  }
  try {
    Z.RandomBetween(5000, 2, 1);
    ADD_FAILURE();
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.Message(), "Floating point overflow");
  }
}

// ---- PickInBand ----------------------------------------------------------------------------

TEST_F(NumericTest, PickInBandBothOpenChoiceThenValue) {
  // P1 10, P2 20, R 1.5: band 1 from 10.001 toward 14.999, band 2 from 20.001 toward 29.999.
  // A second draw of 0.5 (or a few 2^-32 above it) gives x = 12.5 / 25.0, last digit 0.
  const TwoDraws low = SeedForChoiceThen(true, 0.5);
  const TwoDraws high = SeedForChoiceThen(false, 0.5);
  ASSERT_LT(high.Second, 0.5009);  // x stays inside [25.00, 25.01)
  {
    test::SeedScope seed(low.Seed);
    EXPECT_EQ(Z.PickInBand(2, 10, 20, 1.5), 12.53);
    EXPECT_EQ(rtl::RandSeed(), StateAfter(low.Seed, 2));
  }
  {
    test::SeedScope seed(high.Seed);
    EXPECT_EQ(Z.PickInBand(2, 10, 20, 1.5), 25.03);
    EXPECT_EQ(rtl::RandSeed(), StateAfter(high.Seed, 2));
  }
}

TEST_F(NumericTest, PickInBandCases) {
  const struct {
    int32_t Digits;
    double P1, P2, R, Draw, Result;
    int Draws;
  } cases[] = {
      // Both bands empty: from 20.001 toward 10.001, x = 17.501.
      {2, 10, 20, 1.0001, 0.25, 17.53, 1},
      // Only band 1 open (band 2 runs from 0.001 to -0.001, both cut to 0).
      {2, 10, 0, 1.5, 0.5, 12.53, 1},
      // Only band 2 open.
      {2, 0, 20, 1.5, 0.5, 25.03, 1},
  };
  for (const auto& c : cases) {
    test::SeedScope seed(test::SeedForReal(c.Draw));
    const uint32_t start = rtl::RandSeed();
    EXPECT_EQ(Z.PickInBand(c.Digits, c.P1, c.P2, c.R), c.Result) << c.P1 << " " << c.P2 << " " << c.R;
    EXPECT_EQ(rtl::RandSeed(), StateAfter(start, c.Draws));
  }
}

TEST_F(NumericTest, PickInBandFactorOneKeepsBothBandsOpen) {
  // R 1: band 1 runs from 10.001 to 9.999 (1000 and 999 at two decimals): open, and so is
  // band 2, so a choice draw comes first.
  test::SeedScope seed(777);
  Z.PickInBand(2, 10, 20, 1);
  EXPECT_EQ(rtl::RandSeed(), StateAfter(777, 2));
}

TEST_F(NumericTest, PickInBandOffsetIsExtended) {
  // With P1 = P2 = -0.001 and R = -1 each band runs between -0.001 + 0.001L and
  // 0.001 - 0.001L: about -2e-20 and +2e-20, apart at 20 decimals only because the offset is
  // the extended 0.001 (the double 0.001 would make both ends 0 and both bands empty).
  test::SeedScope seed(4242);
  const double v = Z.PickInBand(20, -0.001, -0.001, -1);
  EXPECT_EQ(rtl::RandSeed(), StateAfter(4242, 2));
  EXPECT_LT(std::fabs(v), 1e-19);
  EXPECT_NE(v, 0);
}

TEST_F(NumericTest, PickInBandErrors) {
  test::SeedScope seed(1);
  // A band end of 9999999999 scaled by 10^9 leaves the signed 64-bit range.
  EXPECT_THROW(Z.PickInBand(9, 9999999999, 20, 1.5), rtl::EInvalidOp);
  EXPECT_THROW(Z.PickInBand(4933, 10, 20, 1.5), rtl::EOverflow);
}

// ---- TruncDecimals -------------------------------------------------------------------------

TEST_F(NumericTest, TruncDecimalsCases) {
  const struct {
    int32_t N;
    double X, Result;
  } cases[] = {
      {2, 0.29, 0.28},  {2, 3.55, 3.54},   {2, 0.03, 0.02}, {2, 0.25, 0.25},
      {2, -0.29, -0.28}, {2, 1.239, 1.23}, {3, 1.5, 1.5},   {0, -12.5, -12},
      {0, 12.9, 12},    {0, -0.5, 0},      {-1, 1.23456, 1.23456}, {-5, -7.77, -7.77},
  };
  for (const auto& c : cases) EXPECT_EQ(Z.TruncDecimals(c.N, c.X), c.Result) << c.N << " " << c.X;
}

TEST_F(NumericTest, TruncDecimalsKeepsTheProductExtended) {
  // Of 0.01 .. 9.99, the doubles just below their decimal lose one unit at two decimals.
  int lost = 0, doubleProductDiffers = 0;
  for (int i = 1; i <= 999; ++i) {
    const double x = i / 100.0;
    const double t = Z.TruncDecimals(2, x);
    if (t != x) {
      EXPECT_EQ(t, (i - 1) / 100.0) << x;
      ++lost;
    }
    // The same cut with the product first stored as a double.
    const double viaDouble = std::trunc(x * 100.0) / 100.0;
    if (viaDouble != t) ++doubleProductDiffers;
  }
  EXPECT_EQ(lost, 476);
  EXPECT_EQ(doubleProductDiffers, 407);
}

TEST_F(NumericTest, TruncDecimalsErrors) {
  EXPECT_THROW(Z.TruncDecimals(9, 9999999999), rtl::EInvalidOp);
  EXPECT_THROW(Z.TruncDecimals(0, 1e19), rtl::EInvalidOp);
  EXPECT_THROW(Z.TruncDecimals(0, -1e19), rtl::EInvalidOp);
  EXPECT_THROW(Z.TruncDecimals(4933, 1), rtl::EOverflow);
  EXPECT_THROW(Z.TruncDecimals(4932, 1e308), rtl::EOverflow);  // the product overflows
  EXPECT_EQ(Z.TruncDecimals(8, 9999999999), 9999999999);
}

// ---- DecimalCount --------------------------------------------------------------------------

TEST_F(NumericTest, DecimalCountCases) {
  test::SeparatorScope dot('.');
  const struct {
    double X;
    int32_t Count;
  } cases[] = {
      {0.25, 2}, {3, 1},        {0, 1},     {-12, 3}, {-0.125, 3},
      {1.5E-5, 4}, {0.00001, 4}, {1E20, 4}, {0.1 + 0.2, 1},
      {2.675, 3},  // the 15-digit text, not the stored double
  };
  for (const auto& c : cases) EXPECT_EQ(Z.DecimalCount(c.X), c.Count) << c.X;
}

TEST_F(NumericTest, DecimalCountLooksForADotWhateverTheLocale) {
  test::SeparatorScope comma(',');
  EXPECT_EQ(Z.DecimalCount(1.25), 4);   // "1,25"
  EXPECT_EQ(Z.DecimalCount(-0.125), 6);  // "-0,125"
  EXPECT_EQ(Z.DecimalCount(1E20), 4);   // "1E20"
}

}  // namespace
