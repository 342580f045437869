#include <gtest/gtest.h>

#include "TestSupport.h"

using namespace zalto;

namespace {
// The item kinds and texts of the tests are GBK, natively and under Windows alike.
const bool gGbk = (rtl::SetAnsiCodePage("GBK"), true);
}  // namespace

TEST(TestSupport, SeedForRealGivesThatDraw) {
  for (double r : {0.0, 0.25, 0.5, 0.75, 0.9375}) {
    test::SeedScope seed(test::SeedForReal(r));
    EXPECT_EQ(rtl::RandomReal(), r);
  }
}
