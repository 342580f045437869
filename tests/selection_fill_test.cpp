// The selection fill: which items and cells it fills, the item tests, the guard, its control
// calls and the errors that end it. Values here come from a band 0.002 wide (10 to 10.002), which
// every draw leaves as 10.001 at three decimals.
#include <gtest/gtest.h>

#include <algorithm>

#include "SelectionSupport.h"

using namespace zalto;
using test::Item;
using test::ItemList;
using test::SelectionFixture;

namespace {

enum : int32_t { A = 1, B, C, D, E, F };

// An item on rows from Row, columns From..To, whose every cell reads 10.001 at three decimals.
Item BandItem(const std::string& row, const std::string& from, const std::string& to,
              const std::string& rowCount = "") {
  return Item().Row(row).Cols(from, to).RowCount(rowCount).Limits("9", "11").Bounds("10", "10.002");
}

}  // namespace

TEST(SelectionFill, RowsAndColumnsOfTheSelection) {
  const struct {
    const char* name;
    int32_t r1, c1, r2, c2;
    Item item;
    std::vector<std::string> cells;
  } cases[] = {
      // Only the first row is tested against the selection; the item's later rows follow it.
      {"rows 5..5, item of 3 rows from 5", 5, D, 5, E, BandItem("5", "C", "F", "3"),
       {"D5", "E5", "D6", "E6", "D7", "E7"}},
      {"item from row 4 reaching into the selection", 5, D, 7, E, BandItem("4", "C", "F", "3"), {}},
      {"item below the selection", 5, D, 5, E, BandItem("6", "C", "F"), {}},
      {"columns B..D over an item C..F", 5, B, 5, D, BandItem("5", "C", "F"), {}},
      {"columns D..G over an item C..F", 5, D, 5, 7, BandItem("5", "C", "F"), {}},
      {"columns exactly the item's", 5, C, 5, F, BandItem("5", "C", "F"), {"C5", "D5", "E5", "F5"}},
      {"last column before the first", 5, E, 5, D, BandItem("5", "C", "F"), {}},
      {"selection never set", 0, 0, 0, 0, BandItem("1", "A", "A"), {}},
      {"empty row text", 5, C, 5, C, BandItem("", "C", "F"), {}},
      {"empty first column", 5, C, 5, C, BandItem("5", "", "F"), {}},
      {"empty last column", 5, C, 5, C, BandItem("5", "C", ""), {}},
  };
  for (const auto& c : cases) {
    SelectionFixture f(c.r1, c.c1, c.r2, c.c2, 3);
    ItemList items;
    items.Add(c.item);
    f.Fill(items);
    EXPECT_EQ(f.Written(), c.cells) << c.name;
    for (const std::string& text : f.Texts()) EXPECT_EQ(text, "10.001") << c.name;
  }
}

// Items that pass the row, check-mark and column tests are evaluated even when they then fill
// nothing; the others are not. An evaluation shows in the host's record: the upper bound takes
// the upper limit's head.
TEST(SelectionFill, EvaluatesItemsThatPassTheFirstTests) {
  const struct {
    const char* name;
    int32_t c1, c2;
    const char* row;
    const char* rowCount;
    bool evaluated;
  } cases[] = {
      {"last column before the first", E, D, "5", "", true},
      {"row count 0", D, E, "5", "0", true},
      {"row count -2", D, E, "5", "-2", true},
      {"first row outside the selection", D, E, "4", "", false},
      {"columns not covered", B, D, "5", "", false},
  };
  for (const auto& c : cases) {
    SelectionFixture f(5, c.c1, 5, c.c2, 3);
    ItemList items;
    items.Add(Item().Row(c.row).Cols("C", "F").RowCount(c.rowCount).Limits("9", "10.002").LowerBound({"10"}));
    f.Fill(items);
    EXPECT_EQ(f.Written(), std::vector<std::string>{}) << c.name;
    EXPECT_EQ(items[0].UpperBound.Head.Str(), c.evaluated ? "10.002" : "") << c.name;
  }
}

TEST(SelectionFill, CheckMarkMustReadExactly) {
  const struct {
    uint8_t required;
    const char* mark;  // text of the check-mark cell B9
    bool filled;
  } cases[] = {
      {1, "√", true}, {1, " √", false}, {1, "√ ", false}, {1, "v", false}, {1, "", false},
      {2, "", true},  // only 1 asks for a check mark
      {0, "x", true},
  };
  for (const auto& c : cases) {
    SelectionFixture f(5, C, 5, C, 3);
    f.Cell->PutText(B, 9, 0, c.mark);
    ItemList items;
    items.Add(BandItem("5", "C", "F").Mark(c.required, "9", "B"));
    f.Fill(items);
    EXPECT_EQ(f.Written().size(), c.filled ? 1u : 0u) << int(c.required) << " '" << c.mark << "'";
    EXPECT_EQ(f.Cell->CountCalls("GetCellText"), c.required == 1 ? 2 : 1);  // the fhcell test reads A1
  }
}

TEST(SelectionFill, RowCounts) {
  const struct {
    const char* rowCount;
    size_t rows;
  } cases[] = {{"", 1}, {"abc", 1}, {"3", 3}, {"$2", 2}, {"2 ", 1}, {"0", 0}, {"-2", 0}};
  for (const auto& c : cases) {
    SelectionFixture f(5, C, 5, C, 3);
    ItemList items;
    items.Add(BandItem("5", "C", "F", c.rowCount));
    f.Fill(items);
    EXPECT_EQ(f.Written().size(), c.rows) << "'" << c.rowCount << "'";
  }
}

// The guard: an absent lower limit group of a continuation table, and a failed evaluation in any
// table, keep an item from being filled.
TEST(SelectionFill, GuardPerTable) {
  const std::vector<std::string> labels = {"主表", "续表1", "续表2", "续表3", "续表4", "续表5"};
  for (int32_t k = 1; k <= 6; ++k) {
    SelectionFixture f(5, C, 8, C, 3, labels);
    f.Cell->SetCurrentSheet(k - 1);
    ItemList items;
    items.Add(BandItem("5", "C", "F").LowerLimit({""}));                          // no lower limit
    items.Add(BandItem("6", "C", "F").UpperBound({"-"}));                         // +9999999999
    items.Add(BandItem("7", "C", "F").LowerBound({"-"}));                         // -9999999999
    items.Add(BandItem("8", "C", "F"));
    TAutoZalto& g = *f.Generator;
    switch (k) {
      case 1: g.SetMylist_Mtable(items); break;
      case 2: g.SetMylist_Ctable1(items); break;
      case 3: g.SetMylist_Ctable2(items); break;
      case 4: g.SetMylist_Ctable3(items); break;
      case 5: g.SetMylist_Ctable4(items); break;
      default: g.SetMylist_Ctable5(items); break;
    }
    f.Cell->ClearLog();
    g.Build();
    const std::vector<std::string> expected =
        k == 1 ? std::vector<std::string>{"C5", "C8"} : std::vector<std::string>{"C8"};
    EXPECT_EQ(f.Written(), expected) << "table " << k;
    for (const std::string& line : f.Cell->Log()) {
      if (line.rfind("SetCellText(", 0) == 0) {
        EXPECT_NE(line.find("," + std::to_string(k - 1) + ",\""), std::string::npos) << line;
      }
    }
  }
}

// Each cell: its extra text is read, then its text written, then the normal cell style set. A
// cell is overwritten whatever it holds.
TEST(SelectionFill, EachCellIsReadWrittenAndStyled) {
  SelectionFixture f(5, C, 5, D, 3);
  f.Cell->PutText(C, 5, 0, "old");
  ItemList items;
  items.Add(BandItem("5", "C", "F"));
  f.Fill(items);
  std::vector<std::string> cellCalls;
  for (const std::string& line : f.Cell->Log())
    if (line.find("Cell") != std::string::npos && line.rfind("GetCellText(1,1,0)", 0) != 0)
      cellCalls.push_back(line);
  const std::vector<std::string> expected = {
      "GetCellExtraText(3,5,0)", "SetCellText(3,5,0,\"10.001\")", "SetCellStyle(3,5,0,-1,2,2,2)",
      "GetCellExtraText(4,5,0)", "SetCellText(4,5,0,\"10.001\")", "SetCellStyle(4,5,0,-1,2,2,2)"};
  EXPECT_EQ(cellCalls, expected);
  EXPECT_EQ(f.Cell->Text(C, 5, 0), "10.001");
}

// A cell with an extra text ends its row: the cells before it are filled, it and the rest of the
// row are not even read, and the next row starts again at the first selected column.
TEST(SelectionFill, ExtraTextEndsTheRow) {
  SelectionFixture f(5, B, 5, F, 3);
  f.Cell->SetCellExtraText(D, 5, 0, "Hint2:1:1:1:1");
  ItemList items;
  items.Add(BandItem("5", "B", "F", "2"));
  f.Fill(items);
  EXPECT_EQ(f.Written(), (std::vector<std::string>{"B5", "C5", "B6", "C6", "D6", "E6", "F6"}));
  const std::vector<std::string>& log = f.Cell->Log();
  EXPECT_EQ(std::count(log.begin(), log.end(), "GetCellExtraText(5,5,0)"), 0);
  EXPECT_EQ(std::count(log.begin(), log.end(), "GetCellExtraText(4,5,0)"), 1);
  EXPECT_EQ(f.Cell->CountCalls("GetCellExtraText"), 8);
}

// An item that stands twice in the list is filled twice, with fresh draws.
TEST(SelectionFill, ItemTwiceIsFilledTwice) {
  test::SeedScope seed(12345);
  SelectionFixture f(5, C, 5, D, 3);
  ItemList items;
  const Item item = Item().Row("5").Cols("C", "F").Limits("9", "13").Bounds("10", "12");
  items.Add(item);
  items.Add(item);
  f.Fill(items);
  EXPECT_EQ(f.Written(), (std::vector<std::string>{"C5", "D5", "C5", "D5"}));
  EXPECT_EQ(rtl::RandSeed(), test::StateAfter(12345, 4 * 3));  // three draws per cell
}

TEST(SelectionFill, ConversionErrorsEndTheFill) {
  const struct {
    const char* name;
    Item item;
    const char* message;
  } cases[] = {
      {"row", BandItem("x", "C", "F"), "'x' is not a valid integer value"},
      {"check-mark row", BandItem("5", "C", "F").Mark(1, "r", "B"), "'r' is not a valid integer value"},
      {"clamp of a bound", BandItem("5", "C", "F").UpperBound({",1"}), "'' is not a valid floating point value"},
  };
  for (const auto& c : cases) {
    SelectionFixture f(5, C, 5, C, 3);
    ItemList items;
    items.Add(BandItem("5", "C", "F"));  // filled before the error; stays written
    items.Add(c.item);
    try {
      f.Fill(items);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const rtl::EConvertError& e) {
      EXPECT_EQ(e.Message(), c.message) << c.name;
    }
    EXPECT_EQ(f.Written(), std::vector<std::string>{"C5"}) << c.name;
    EXPECT_EQ(f.Cell->Text(C, 5, 0), "10.001") << c.name;
  }
}

// A check mark that is not required is not read, so its row may be anything.
TEST(SelectionFill, MarkRowIsReadOnlyWhenRequired) {
  SelectionFixture f(5, C, 5, C, 3);
  ItemList items;
  items.Add(BandItem("5", "C", "F").Mark(0, "r", "B"));
  f.Fill(items);
  EXPECT_EQ(f.Written(), std::vector<std::string>{"C5"});
}
