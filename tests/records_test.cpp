/*
 * Tests the record helpers: column letters to and from indices, fixed-capacity length-prefixed
 * text, the byte layout of a parameter block and the host list accessors. Most tests write raw
 * bytes or lengths straight into fields and then check what the accessors report.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"

using namespace zalto;

TEST(ColumnLetters, ColIndex) {
  const struct { const char* letters; int32_t index; } cases[] = {
      {"A", 1}, {"a", 1}, {"Z", 26}, {"AA", 27}, {"ab", 28}, {"YZ", 676}, {"ZA", 0},
      {"ZZ", 0}, {"AAA", 1}, {"", 1}, {"@", 0}};
  for (const auto& c : cases) EXPECT_EQ(ColIndex(c.letters), c.index) << c.letters;
}

TEST(ColumnLetters, ColName) {
  const struct { int32_t n; std::string name; } cases[] = {
      {1, "A"}, {26, "Z"}, {27, "AA"}, {676, "YZ"}, {677, "ZA"}, {702, "ZZ"}, {0, "@"}};
  for (const auto& c : cases) EXPECT_EQ(ColName(c.n), c.name) << c.n;
  // The round trip is checked only up to 676 ("YZ"), because from 677 on the names do not read
  // back: ColName(677) is "ZA", and ColIndex("ZA") is 0.
  for (int32_t n = 1; n <= 676; ++n) ASSERT_EQ(ColIndex(ColName(n)), n);
}

TEST(LengthPrefixedText, LengthAboveCapacityIsClamped) {
  TText<3> t;
  std::memcpy(t.Chars, "123", 3);
  // Len is set past the capacity of 3 on purpose, so Length and Str must clamp it to 3.
  t.Len = 200;
  EXPECT_EQ(t.Length(), 3);
  EXPECT_EQ(t.Str(), "123");
}

TEST(LengthPrefixedText, StoringCutsAndKeepsTheRest) {
  TText<10> t;
  std::memcpy(t.Chars, "abcdefghij", 10);
  t.Len = 10;
  t.Assign("xy");
  EXPECT_EQ(t.Len, 2);
  // Assign copies only the new bytes, so the old bytes after them stay in Chars: "xy" plus the old
  // "cdefghij".
  EXPECT_EQ(std::string(t.Chars, 10), "xycdefghij");
  t.Assign("0123456789ABC");
  EXPECT_EQ(t.Str(), "0123456789");
}

TEST(LengthPrefixedText, EqualityCountsLengthCaseAndBytes) {
  TText<3> a{}, b{};
  a.Assign("05");
  b.Assign("5");
  EXPECT_FALSE(a.SameAs(b));
  b.Assign("05");
  EXPECT_TRUE(a.SameAs(b));
  a.Assign("c");
  b.Assign("C");
  EXPECT_FALSE(a.SameAs(b));
}

TEST(LengthPrefixedText, BasicItemKindIsExactGbkBytes) {
  test::Item basic, trailingBlank, utf8;
  basic.Basic();
  trailingBlank.Kind(std::string(kBasicItemKind) + " ");
  utf8.Kind("基本项目");  // the same characters in UTF-8 are another kind
  EXPECT_TRUE(basic.Record().Kind.Equals(kBasicItemKind));
  EXPECT_FALSE(trailingBlank.Record().Kind.Equals(kBasicItemKind));
  EXPECT_FALSE(utf8.Record().Kind.Equals(kBasicItemKind));
}

TEST(ParamBlock, ValuesSitAtTheirOffsets) {
  TParamBlock block = test::Params({{1, "0.02"}, {9, "nine"}}, 0xAB);
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&block);
  // Value k's length byte sits at 51 + 62*(k-1), with its characters right after it. For k = 9
  // that is 51 + 496 = 547.
  EXPECT_EQ(bytes[51], 4);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes + 52), 4), "0.02");
  for (int k = 2; k <= 8; ++k) EXPECT_EQ(bytes[51 + 62 * (k - 1)], 0);
  EXPECT_EQ(bytes[547], 4);
  EXPECT_EQ(block.ParamValue(9).Str(), "nine");
  EXPECT_EQ(bytes[0], 0xAB);
}

TEST(HostList, CountsAndEntries) {
  EXPECT_EQ(ListCount(nullptr), 0);
  test::ItemList list{test::Item().Row("5")};
  list.AddNull();
  EXPECT_EQ(ListCount(list), 2);
  EXPECT_EQ(ListItem(list, 0).Row.Str(), "5");
  // A null entry reads as an empty record.
  EXPECT_TRUE(ListItem(list, 1).Row.Empty());
  EXPECT_TRUE(ListItem(list, 1).LowerLimit.Head.Empty());
  try {
    ListItem(list, 2);
    FAIL();
  } catch (const rtl::EListError& e) {
    EXPECT_EQ(e.Message(), "List index out of bounds (2)");
  }
  // A negative index and a null list both raise EListError, just as an index past the end does.
  EXPECT_THROW(ListItem(list, -1), rtl::EListError);
  EXPECT_THROW(ListItem(nullptr, 0), rtl::EListError);
}
