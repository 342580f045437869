// Extended arithmetic of the platform layer: the arithmetic mode, checked operations, rounding
// and truncation into int64, powers, the power-of-ten constants, the pseudo-random state.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "TestSupport.h"
#include "rtl/Extended.h"
#include "rtl/Random.h"

namespace {

using rtl::Extended;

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
}

}  // namespace
