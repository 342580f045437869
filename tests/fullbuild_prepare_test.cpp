// Item preparation of the full build: redirect directives, duplicates, empty items, check marks
// and the column range, seen through the cells that the build writes.
#include <gtest/gtest.h>

#include <map>

#include "FullBuildSupport.h"

using namespace zalto;
using namespace zalto::test::fullbuild;
using zalto::test::Item;
using zalto::test::SeedScope;

namespace {

// ---- redirect directives ----------------------------------------------------------------------

struct RedirectCase {
  const char* Extra;
  std::vector<CellAt> FirstItemCells;
};

// The first item lies in A20:B21 of the main table (sheet 0) and its first cell carries the
// directive; the second item, A30, follows on the table's sheet whatever the first one did.
// Without a redirect the first item's row 20 stops at once: its first cell has an extra text.
const std::vector<CellAt> kOwnCells = Block(1, 2, 21, 21, 0);

const RedirectCase kRedirectCases[] = {
    {"Hint2:5:3:10:8", Block(3, 8, 5, 10, 2)},
    {"hINt2:5:3:10:8-note", Block(3, 8, 5, 10, 2)},
    {"Hint1:7:2:7:2", Block(2, 2, 7, 7, 1)},
    {"Hint2:1000:3:1002:8", Block(3, 8, 100, 102, 2)},  // the first row is cut to "100"
    {"Hint2:5:3:x:8", {}},                              // row count -1 - 5 + 1: no rows
    {"Hint2:5:3", kOwnCells},                           // incomplete
    {"Hint0:5:3:10:8", kOwnCells},                      // sheet 0
    {"Hint:5:3:10:8", kOwnCells},
    {"Hintx:5:3:10:8", kOwnCells},
    {"Hint-2:5:3:10:8", kOwnCells},
    {"note", kOwnCells},
};

TEST(FullBuildPrepare, RedirectDirectiveMovesOnlyItsOwnItem) {
  for (const RedirectCase& c : kRedirectCases) {
    SCOPED_TRACE(c.Extra);
    Scenario s;
    s.Cell->AddSheet("甲");
    s.Cell->AddSheet("乙");
    s.Items.Add(Plain("20", "A", "B").RowCount("2"));
    s.Items.Add(Plain("30", "A", "A"));
    s.Cell->SetCellKind(1, 20, 0, 5);
    s.Cell->SetCellExtraText(1, 20, 0, c.Extra);
    SeedScope seed(1);
    s.Generator->Build();
    EXPECT_EQ(CellsOf(*s.Cell, "SetCellNumber"), Join(c.FirstItemCells, {CellAt{1, 30, 0}}));
    // Both passes read the first cells on the table's sheet.
    const std::vector<CellAt> kinds = {{1, 20, 0}, {1, 30, 0}, {1, 20, 0}, {1, 30, 0}};
    EXPECT_EQ(CellsOf(*s.Cell, "GetCellKind"), kinds);
    // The host's record keeps its own cells.
    EXPECT_EQ(s.Items[0].Row.Str(), "20");
    EXPECT_EQ(s.Items[0].RowCount.Str(), "2");
  }
}

TEST(FullBuildPrepare, NoDirectivePartCarriesOverToTheNextItem) {
  Scenario s;
  s.Cell->AddSheet("甲");
  s.Items.Add(Plain("20", "A", "A"));
  s.Items.Add(Plain("30", "A", "B").RowCount("2"));
  s.Items.Add(Plain("40", "A", "B").RowCount("2"));
  s.Cell->SetCellKind(1, 20, 0, 5);
  s.Cell->SetCellExtraText(1, 20, 0, "Hint1:5:3:6:4");
  s.Cell->SetCellKind(1, 30, 0, 5);
  s.Cell->SetCellExtraText(1, 30, 0, "Hint1:8");  // sheet read, parts missing
  s.Cell->SetCellKind(1, 40, 0, 5);
  s.Cell->SetCellExtraText(1, 40, 0, "remark");
  SeedScope seed(2);
  s.Generator->Build();
  EXPECT_EQ(CellsOf(*s.Cell, "SetCellNumber"),
            Join(Join(Block(3, 4, 5, 6, 1), Block(1, 2, 31, 31, 0)), Block(1, 2, 41, 41, 0)));
}

// A control whose sheet -1 holds a directive in its cell (1, 20): MemoryCell keeps no cells on
// a sheet that does not exist.
class SheetMinusOneCell : public MemoryCell {
public:
  int32_t GetCellKind(int32_t col, int32_t row, int32_t sheet) override {
    const int32_t kind = MemoryCell::GetCellKind(col, row, sheet);
    return sheet == -1 && col == 1 && row == 20 ? 5 : kind;
  }
  std::u16string GetCellExtraText(int32_t col, int32_t row, int32_t sheet) override {
    const std::u16string text = MemoryCell::GetCellExtraText(col, row, sheet);
    return sheet == -1 && col == 1 && row == 20 ? u"Hint1:5:1:5:2" : text;
  }
};

TEST(FullBuildPrepare, TableWithoutSheetFollowsDirectiveThenReturnsToSheetMinusOne) {
  test::Fixture f;
  SheetMinusOneCell cell;
  cell.SetLogging(true);
  f.Generator->Setcell1(&cell);
  cell.AddSheet("续表");  // only continuation table 1 is found: the main table runs on sheet -1
  cell.AddSheet("数据");
  test::ItemList items{Plain("20", "A", "A"), Plain("30", "A", "A")};
  f.Generator->SetMylist_Mtable(items.List());
  f.Generator->SetMajorId(3);
  f.Generator->SetdistrictID(22);
  SeedScope seed(3);
  f.Generator->Build();
  const std::vector<CellAt> written = {{1, 5, 1}, {2, 5, 1}, {1, 30, -1}};
  EXPECT_EQ(CellsOf(cell, "SetCellNumber"), written);
  EXPECT_TRUE(cell.IsNumber(2, 5, 1));
}

// ---- duplicates -----------------------------------------------------------------------------

struct DuplicateCase {
  const char* Name;
  Item Second;
  std::vector<CellAt> Written;  // cells written, in order
};

TEST(FullBuildPrepare, DuplicateItemsAreBuiltOnce) {
  // The first item: row 5, columns A..B, no check mark; limits 1..2.
  const Item first = Plain("5", "A", "B");
  const Item other = Plain("5", "A", "B").Limits("100", "200");  // same cells, other limits
  const DuplicateCase cases[] = {
      {"same cells", other, Block(1, 2, 5, 5, 0)},
      {"row 05", Plain("05", "A", "B").Limits("100", "200"), Join(Block(1, 2, 5, 5, 0), Block(1, 2, 5, 5, 0))},
      {"lower-case columns", Plain("5", "a", "b"), Join(Block(1, 2, 5, 5, 0), Block(1, 2, 5, 5, 0))},
      {"other mark flag", Plain("5", "A", "B").Mark(2, "", ""), Join(Block(1, 2, 5, 5, 0), Block(1, 2, 5, 5, 0))},
      {"other row count", Plain("5", "A", "B").RowCount("2"), Block(1, 2, 5, 5, 0)},
  };
  for (const DuplicateCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Scenario s;
    s.Items.Add(first);
    s.Items.Add(c.Second);
    SeedScope seed(4);
    s.Generator->Build();
    EXPECT_EQ(CellsOf(*s.Cell, "SetCellNumber"), c.Written);
    // A duplicate is not prepared in either pass: its first cell is not read again.
    EXPECT_EQ(s.Cell->CountCalls("GetCellKind"), c.Written.size() == 2 ? 2 : 4);
    // The first item's values (1..2) stay unless the second item wrote its own.
    if (c.Written.size() == 2) {
      EXPECT_LT(s.Cell->CellNumber(1, 5, 0), 3);
    }
  }
}

TEST(FullBuildPrepare, EarlierRecordsCountAsTheHostHoldsThemEvenWhenSkipped) {
  Scenario s;
  s.Cell->AddSheet("甲");
  // Record 0 is passed over (all four values 0); record 1 names the same cells: not built.
  s.Items.Add(Item().Row("5").Cols("A", "B").PassRate("100").ValueA("0").Factor("2"));
  s.Items.Add(Plain("5", "A", "B"));
  // Record 2 is redirected; record 3 has its fields as held by the host: a duplicate all the same.
  s.Items.Add(Plain("8", "A", "A"));
  s.Items.Add(Plain("8", "A", "A").Limits("3", "4"));
  s.Cell->SetCellKind(1, 8, 0, 5);
  s.Cell->SetCellExtraText(1, 8, 0, "Hint1:2:2:2:2");
  SeedScope seed(5);
  s.Generator->Build();
  const std::vector<CellAt> written = {{2, 2, 1}};
  EXPECT_EQ(CellsOf(*s.Cell, "SetCellNumber"), written);
}

// ---- empty items and lists --------------------------------------------------------------------

TEST(FullBuildPrepare, ItemWithoutRowOrColumnsIsSkipped) {
  Scenario s;
  s.Items.Add(Plain("", "A", "B"));
  s.Items.Add(Plain("5", "", "B"));
  s.Items.Add(Plain("6", "A", ""));
  s.Items.AddNull();  // a null entry reads as an empty record
  s.Items.Add(Plain("7", "A", "A"));
  SeedScope seed(6);
  s.Generator->Build();
  const std::vector<CellAt> written = {{1, 7, 0}};
  EXPECT_EQ(CellsOf(*s.Cell, "SetCellNumber"), written);
  EXPECT_EQ(s.Cell->CountCalls("GetCellKind"), 2);
}

TEST(FullBuildPrepare, EmptyAndAbsentListsMakeNoControlCall) {
  test::Fixture f;
  for (const char* label : {"主表", "续表1", "续表2", "续表3", "续表4"}) f.Cell->AddSheet(label);
  test::ItemList empty;
  f.Generator->SetMylist_Ctable3(empty.List());  // tables 1..3 keep the generator's own empty lists
  f.Generator->Build();
  for (const std::string& line : f.Cell->Log())
    EXPECT_TRUE(line.rfind("GetSheet", 0) == 0 || line == "GetCellText(1,1,0)") << line;
}

// ---- check marks ------------------------------------------------------------------------------

struct MarkCase {
  uint8_t Required;
  const char* MarkText;  // text of the check-mark cell E9
  bool Built;
  int MarkReads;  // reads of the check-mark cell
};

TEST(FullBuildPrepare, CheckMarkDecidesWhetherTheItemIsBuilt) {
  const MarkCase cases[] = {
      {1, "√", true, 2},  {1, "√ ", false, 2}, {1, "v", false, 2},
      {1, "", false, 2},  {2, "", true, 0},    {0, "", true, 0},
  };
  for (const MarkCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Required) + " '" + c.MarkText + "'");
    Scenario s;
    s.Items.Add(Plain("5", "A", "B").Mark(c.Required, "9", "E"));
    s.Cell->PutText(5, 9, 0, c.MarkText);
    SeedScope seed(7);
    s.Generator->Build();
    EXPECT_EQ(s.Cell->CountCalls("SetCellNumber"), c.Built ? 2 : 0);
    // Besides the check-mark cell only the rated-form marker A1 of sheet 0 is read.
    int markReads = 0;
    for (const CellAt& at : CellsOf(*s.Cell, "GetCellText")) {
      if (at == CellAt{1, 1, 0}) continue;
      EXPECT_EQ(at, (CellAt{5, 9, 0}));
      ++markReads;
    }
    EXPECT_EQ(markReads, c.MarkReads);
  }
}

// ---- column range -----------------------------------------------------------------------------

struct RangeCase {
  uint8_t MajorId;
  int32_t DataStyle;
  int32_t District;
  const char* From;
  const char* To;
  int32_t U, V;  // expected range; V < U: no column
};

TEST(FullBuildPrepare, ColumnRangeFollowsMajorDataStyleAndDistrict) {
  const RangeCase cases[] = {
      {0, 0, 22, "C", "G", 3, 4},  {0, 1, 22, "C", "G", 5, 7},  {0, 2, 0, "C", "G", 3, 4},
      {0, 2, 46, "C", "G", 3, 4},  {0, 2, 99, "C", "G", 3, 4},  {0, 2, 22, "C", "G", 3, 7},
      {0, 5, 5, "C", "G", 3, 7},   {3, 0, 0, "C", "G", 3, 7},   {3, 1, 46, "C", "G", 3, 7},
      {0, 0, 22, "C", "F", 3, 4},  {0, 1, 22, "C", "F", 5, 6},  {0, 0, 22, "C", "C", 3, 2},
      {0, 1, 22, "C", "C", 3, 3},  {0, 0, 22, "Y", "AB", 25, 26},
  };
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.MajorId) + "/" + std::to_string(c.DataStyle) + "/" +
                 std::to_string(c.District) + " " + c.From + ".." + c.To);
    Scenario s;
    s.Generator->SetMajorId(c.MajorId);
    s.Generator->SettoBuildDataStyleID(c.DataStyle);
    s.Generator->SetdistrictID(c.District);
    s.Items.Add(Plain("5", c.From, c.To));
    SeedScope seed(8);
    s.Generator->Build();
    EXPECT_EQ(CellsOf(*s.Cell, "SetCellNumber"), Block(c.U, c.V, 5, 5, 0));
  }
}

}  // namespace
