// The values of the selection fill: the wide and small-band draws with chosen random integers,
// the cap, the digit completion, the walks, the truncation, the value carried from cell to cell,
// and the errors of the finishing steps.
#include <gtest/gtest.h>

#include "SelectionSupport.h"

using namespace zalto;
using test::Draw;
using test::Item;
using test::ItemList;
using test::SelectionFixture;

namespace {

enum : int32_t { C = 3, D, E };

// An item on row 5, columns C..E, with the given generation bounds and wide limits.
Item BoundsItem(const std::string& lower, const std::string& upper, const std::string& rows = "") {
  return Item().Row("5").Cols("C", "E").RowCount(rows).Limits("-900000", "900000").Bounds(lower, upper);
}
// An item whose four groups are absent: in the main table all four evaluate to 0.
Item ZeroItem(const std::string& row = "5") { return Item().Row(row).Cols("C", "E"); }

struct TOneCell {
  const char* name;
  const char* lower;
  const char* upper;
  int32_t decimals;
  std::vector<Draw> draws;  // the integer draws of the cell, in order
  const char* text;
};

// Fills cell C5 from one item after the draws were chosen; checks the text and that the cell took
// exactly those draws.
void CheckOneCell(const TOneCell& c) {
  const uint32_t seed = c.draws.empty() ? 777u : test::SeedForDraws(c.draws);
  test::SeedScope scope(seed);
  SelectionFixture f(5, C, 5, C, c.decimals);
  ItemList items;
  items.Add(BoundsItem(c.lower, c.upper));
  f.Fill(items);
  EXPECT_EQ(f.Texts(), std::vector<std::string>{c.text}) << c.name;
  EXPECT_EQ(rtl::RandSeed(), test::StateAfter(seed, static_cast<int>(c.draws.size()))) << c.name;
}

}  // namespace

// Bounds of 1 or more in magnitude: the integer part t, five decimals f and, with both bounds set,
// the side s are drawn; the value is rounded to N decimals (N taken as its low 8 bits) and
// finished.
TEST(SelectionValues, WideDraws) {
  const TOneCell cases[] = {
      // The band 10..12 at three decimals.
      {"12 - 0.0004 rounds to 12, completed, walked down", "10", "12", 3, {{2, 0}, {9, 0}, {99999, 40}}, "11.999"},
      {"12 - 6.877 = 5.123, walked up", "10", "12", 3, {{2, 0}, {9, 6}, {99999, 87700}}, "10.001"},
      {"exactly 10: completed to 10.555", "10", "12", 3, {{2, 1}, {9, 0}, {99999, 0}}, "10.554"},
      // Completion and truncation inside the band 10..13.
      {"12 completed to 12.555", "10", "13", 3, {{2, 1}, {9, 2}, {99999, 0}}, "12.554"},
      {"12.5 completed to 12.533", "10", "13", 3, {{2, 1}, {9, 2}, {99999, 50000}}, "12.532"},
      // One bound: the integer part below its magnitude, no side drawn.
      {"upper bound only: 12 - 3.45678", "0", "12", 3, {{12, 3}, {99999, 45678}}, "8.543"},
      {"lower bound only: 3.45678 - 12", "-12", "0", 2, {{12, 3}, {99999, 45678}}, "-8.54"},
      // Above an upper bound of 500000 a value beyond 1.5 x L is capped, rounded half to even.
      {"cap 4.5 rounds to 4", "3", "600000", 0, {{2, 0}, {9, 0}, {99999, 0}}, "4"},
      {"cap 7.5 rounds to 8", "5", "600000", 0, {{2, 0}, {9, 0}, {99999, 0}}, "8"},
      // The rounding takes N's low 8 bits as a signed number of decimals.
      {"12.5 at N = -1: tens", "5", "30", -1, {{2, 1}, {9, 7}, {99999, 50000}}, "10"},
      {"12.5 at N = 0: half to even", "5", "30", 0, {{2, 1}, {9, 7}, {99999, 50000}}, "12"},
      {"12.34567 at N = -255: one decimal", "5", "30", -255, {{2, 1}, {9, 7}, {99999, 34567}}, "12.3"},
      // No draw case: the value carried into the call's first cell is 0.
      {"upper below 0, no lower: no draw", "0", "-5", 3, {}, "0.001"},
      {"upper 0, lower above 0: no draw", "5", "0", 3, {}, "5.001"},
  };
  for (const auto& c : cases) CheckOneCell(c);
}

// Bounds below 1: scaled by 10^(decimals + 2), an integer drawn from the scaled bounds, the result
// scaled back by the upper bound's power.
TEST(SelectionValues, SmallBandDraws) {
  const TOneCell cases[] = {
      // U = 0, L = -0.25: l = 3, m = 4, draws between -2.5 and -0.001.
      {"-2.5 walked up", "-0.25", "0", 3, {{2500, 0}}, "-0.248"},
      {"-0.001 stays", "-0.25", "0", 3, {{2500, 2499}}, "-0.001"},
      // L = -0.1234 is cut to -0.123 (m = 5): range 12300; -0.05 is completed to -0.053.
      {"cut lower bound", "-0.1234", "0", 3, {{12300, 12250}}, "-0.052"},
      // U = -0.2, L = -0.5: the range Round(-200 / 3) reads as 4294967229; the far values end in
      // one computed walk at either edge.
      {"negative band, -200 - 4294967228", "-0.5", "-0.2", 3, {{2, 0}, {4294967229u, 4294967228}}, "-0.498"},
      {"negative band, -200 - 4000000000", "-0.5", "-0.2", 3, {{2, 0}, {4294967229u, 4000000000}}, "-0.498"},
      {"negative band, 4294967226 - 500", "-0.5", "-0.2", 3, {{2, 1}, {4294967229u, 4294967226}}, "-0.2"},
      {"negative band, 4000000002 - 500", "-0.5", "-0.2", 3, {{2, 1}, {4294967229u, 4000000002}}, "-0.2"},
      // U = 0.5: range Round(500 / 2); with L = -0.5 the range Round(500 / 3) on both sides.
      {"upper only: 500 - 100", "0", "0.5", 3, {{250, 100}}, "0.432"},
      {"both: 100 - 500", "-0.5", "0.5", 3, {{2, 1}, {167, 100}}, "-0.432"},
      {"both: 500 - 166", "-0.5", "0.5", 3, {{2, 0}, {167, 166}}, "0.334"},
      // No draw: the carried 0 is divided by 1000 and walked up.
      {"upper 0, lower above 0", "0.5", "0", 3, {}, "0.501"},
  };
  for (const auto& c : cases) CheckOneCell(c);
}

// A bound cut to three decimals stays cut for the item's later cells, which then count fewer
// decimals: U = 0.0005 becomes 0 with l = 5 in the first cell, and gives l = 3 in the second.
TEST(SelectionValues, CutBoundHoldsForTheRestOfTheItem) {
  test::SeedScope scope(test::SeedForDraws({{2500, 0}, {2500, 0}}));
  SelectionFixture f(5, C, 5, D, 3);
  ItemList items;
  items.Add(BoundsItem("-0.25", "0.0005"));
  f.Fill(items);
  EXPECT_EQ(f.Texts(), (std::vector<std::string>{"-0.025", "-0.248"}));
}

// All four bounds 0: no draw; the carried value is divided by 1000 and walked to just above 0.001.
TEST(SelectionValues, AllZeroBoundsAsTheFirstItem) {
  {
    SelectionFixture f(5, C, 5, E, 2);
    ItemList items;
    items.Add(ZeroItem());
    f.Fill(items);
    EXPECT_EQ(f.Texts(), (std::vector<std::string>{"0", "0", "0"}));
  }
  // At three decimals the first cell reads 0.001; the next starts from 0.001 / 1000, whose text
  // 1E-6 the completion cannot extend. The same holds when the next cell is the next item's.
  for (int items = 1; items <= 2; ++items) {
    SelectionFixture f(5, C, 6, items == 1 ? E : C, 3);
    ItemList list;
    list.Add(ZeroItem("5"));
    if (items == 2) list.Add(ZeroItem("6"));
    try {
      f.Fill(list);
      ADD_FAILURE() << "no error";
    } catch (const rtl::EConvertError& e) {
      EXPECT_EQ(e.Message(), "'1E-6.555' is not a valid floating point value");
    }
    EXPECT_EQ(f.Texts(), std::vector<std::string>{"0.001"});
    EXPECT_EQ(f.Cell->Text(C, 5, 0), "0.001");
  }
}

// Every call starts from 0: the same fill twice gives the same cell.
TEST(SelectionValues, EveryCallStartsFromZero) {
  SelectionFixture f(5, C, 5, C, 3);
  ItemList items;
  items.Add(ZeroItem());
  f.Fill(items);
  EXPECT_EQ(f.Texts(), std::vector<std::string>{"0.001"});
  f.Fill(items);
  EXPECT_EQ(f.Texts(), std::vector<std::string>{"0.001"});
}

TEST(SelectionValues, FinishingErrorsEndTheFill) {
  const struct {
    const char* name;
    const char* lower;
    const char* upper;
    int32_t decimals;
    char separator;
    std::vector<Draw> draws;
    std::string message;
  } cases[] = {
      // 1 - 0.99995 = 0.00005, text 5E-5.
      {"exponent form", "0", "1", 5, '.', {{1, 0}, {99999, 99995}},
       "'5E-5.55555' is not a valid floating point value"},
      // The completion appends "." to a value written with the locale's ",".
      {"comma separator", "10", "13", 2, ',', {{2, 1}, {9, 2}, {99999, 0}},
       "'12.55' is not a valid floating point value"},
      // 12 x 10^20 lies beyond the 64-bit integers: the rounding fails, and the truncation.
      {"rounding beyond 64 bits", "10", "13", 20, '.', {{2, 1}, {9, 2}, {99999, 0}},
       "Invalid floating point operation"},
      {"truncation beyond 64 bits", "0", "0.5", 20, '.', {{250, 100}}, "Invalid floating point operation"},
  };
  for (const auto& c : cases) {
    test::SeparatorScope separator(c.separator);
    test::SeedScope scope(test::SeedForDraws(c.draws));
    SelectionFixture f(5, C, 5, E, c.decimals);
    ItemList items;
    items.Add(BoundsItem(c.lower, c.upper));
    try {
      f.Fill(items);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const rtl::Exception& e) {
      EXPECT_EQ(e.Message(), c.message) << c.name;
    }
    EXPECT_EQ(f.Written(), std::vector<std::string>{}) << c.name;
  }
}

// With the separator "," and N = 0 nothing is completed, and the fill ends normally.
TEST(SelectionValues, CommaSeparatorWithoutDecimalsCompletes) {
  test::SeparatorScope separator(',');
  test::SeedScope scope(test::SeedForDraws({{2, 1}, {9, 2}, {99999, 50000}}));
  SelectionFixture f(5, C, 6, E, 0);
  ItemList items;
  items.Add(BoundsItem("10", "13", "2"));
  f.Fill(items);
  const std::vector<std::string> texts = f.Texts();
  ASSERT_EQ(texts.size(), 6u);
  EXPECT_EQ(texts[0], "12");  // 12.5 rounds half to even
  for (const std::string& text : texts) EXPECT_TRUE(text == "10" || text == "11" || text == "12") << text;
}
