#include <gtest/gtest.h>

#include "TestSupport.h"

using namespace zalto;

TEST(TestSupport, SeedForRealGivesThatDraw) {
  for (double r : {0.0, 0.25, 0.5, 0.75, 0.9375}) {
    test::SeedScope seed(test::SeedForReal(r));
    EXPECT_EQ(rtl::RandomReal(), r);
  }
}
