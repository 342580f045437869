#include <gtest/gtest.h>

#include "generator/U_type.h"

using namespace zalto;

TEST(ColumnLetters, ColIndex) {
  const struct { const char* letters; int32_t index; } cases[] = {
      {"A", 1}, {"a", 1}, {"Z", 26}, {"AA", 27}, {"ab", 28}, {"YZ", 676}, {"ZA", 0},
      {"ZZ", 0}, {"AAA", 1}, {"", 1}, {"@", 0}};
  for (const auto& c : cases) EXPECT_EQ(ColIndex(c.letters), c.index) << c.letters;
}
