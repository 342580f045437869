// Sheet discovery, the rated-form test, dispatch by build style and table position, clearing.
#include <gtest/gtest.h>

#include <algorithm>

#include "HeapUsage.h"
#include "TestSupport.h"

using namespace zalto;

namespace {

// A generator whose six tables each hold one item that the clearing empties and the full build
// then skips (its check mark is missing): table k's item sits on row 10 + k, columns A..B.
struct DispatchFixture : test::Fixture {
  // Table k (1..6) lives in Lists[k-1]. Its item's Row is 10 + k, so table 1 uses row 11 and table
  // 6 uses row 16, and both columns sit in the same row. The mark fields are set so that a full
  // build clears the row and then skips the item.
  test::ItemList Lists[6];
  explicit DispatchFixture(const std::vector<std::string>& labels) {
    for (const std::string& label : labels) Cell->AddSheet(label);
    for (int k = 0; k < 6; ++k) {
      Lists[k].Add(test::Item().Row(std::to_string(11 + k)).Cols("A", "B").Mark(1, "1", "Z"));
    }
    test::SetTableLists(*Generator, Lists);
  }
  // The sheet on which table k (1..6) was cleared, or "none".
  std::string ClearedSheet(int k) const {
    // Log lines read SetCellText(col,row,sheet,"text"). Column 1 is A, the item's first column.
    // For example, k = 1 gives the prefix "SetCellText(1,11,", and the line SetCellText(1,11,0,"")
    // yields "0". Only the first matching write counts.
    const std::string prefix = "SetCellText(1," + std::to_string(10 + k) + ",";
    for (const std::string& line : Cell->Log())
      if (line.compare(0, prefix.size(), prefix) == 0)
        return line.substr(prefix.size(), line.find(',', prefix.size()) - prefix.size());
    return "none";
  }
  // Sheets for tables 1..6 in order, so each case can compare all six at once.
  std::vector<std::string> Cleared() const {
    std::vector<std::string> out;
    for (int k = 1; k <= 6; ++k) out.push_back(ClearedSheet(k));
    return out;
  }
};

}  // namespace

// Each expected entry is the sheet argument exactly as logged. It can be "-1", and "none" means
// the table wrote nothing to its row.
TEST(BuildDiscovery, TablesRunByPositionWithTheLastMatchingSheet) {
  const struct {
    std::vector<std::string> labels;
    int32_t district;
    std::vector<std::string> cleared;  // sheet of tables 1..6
  } cases[] = {
      // Table 4 found its label on sheet 2 but runs only when 4 <= N = 3.
      {{"主表", "续表1", "续表3"}, 0, {"0", "1", "-1", "none", "none", "none"}},
      {{"主表", "续表", "主表"}, 0, {"2", "1", "-1", "none", "none", "none"}},
      {{"主表 ", "第1页"}, 0, {"none", "none", "none", "none", "none", "none"}},
      {{"第1页", "第2页", "第3页"}, 2, {"0", "1", "2", "none", "none", "none"}},
      {{"第1页", "续表", "第3页"}, 2, {"0", "1", "2", "none", "none", "none"}},
      {{"x", "续表5", "续表4", "续表3", "续表2", "续表1", "主表", "主表"}, 0,
       {"7", "5", "4", "3", "2", "1"}},
      {{}, 0, {"none", "none", "none", "none", "none", "none"}},
  };
  // A fresh fixture per case keeps the logs and sheets of the cases apart.
  for (const auto& c : cases) {
    DispatchFixture f(c.labels);
    f.Generator->SetdistrictID(c.district);
    f.Generator->Build();
    EXPECT_EQ(f.Cleared(), c.cleared) << c.labels.size() << " sheets, district " << c.district;
  }
}

// Every case has one sheet, so every counted read is of sheet 0. The count depends on both the
// label and the district under build style 2.
TEST(BuildDiscovery, EveryAttemptReadsTheLabelAgain) {
  const struct { std::string label; int32_t district; int reads; } cases[] = {
      {"other", 0, 7}, {"other", 2, 13}, {"主表", 0, 7}, {"主表", 2, 12}, {"续表", 0, 6},
      {"续表", 2, 11}};
  for (const auto& c : cases) {
    DispatchFixture f({c.label});
    f.Generator->SetdistrictID(c.district);
    f.Generator->SetBuildStyle(2);
    f.Generator->Build();
    EXPECT_EQ(f.Cell->CountCalls("GetSheetLabel"), c.reads) << c.label << " " << c.district;
  }
}

// Style 2 logs only the sheet count, seven label reads and the read of cell A1 on sheet 0. It
// never writes a cell.
TEST(BuildDiscovery, OtherBuildStylesOnlyDiscoverAndReadTheMarker) {
  DispatchFixture f({"主表"});
  f.Generator->SetBuildStyle(2);
  f.Generator->Build();
  EXPECT_EQ(f.Cell->Log(), (std::vector<std::string>{
                               "GetSheetCount()", "GetSheetLabel(0)", "GetSheetLabel(0)",
                               "GetSheetLabel(0)", "GetSheetLabel(0)", "GetSheetLabel(0)",
                               "GetSheetLabel(0)", "GetSheetLabel(0)", "GetCellText(1,1,0)"}));
}

// The marker goes into A1 of sheet 0. The cases only match when the whole text equals the marker
// ignoring ASCII letter case. A leading or trailing blank, an extra letter or a full-width first
// letter does not match.
TEST(BuildDiscovery, RatedFormMarkerInAnyLetterCaseReplacesTheTables) {
  const struct { std::string marker; bool rated; } cases[] = {
      {"fhcell", true}, {"FhCeLL", true}, {"FHCELL", true}, {" fhcell", false},
      {"fhcell ", false}, {"fhcells", false}, {"ｆhcell", false}};
  for (const auto& c : cases) {
    for (int style : {0, 1, 2}) {
      DispatchFixture f({"主表"});
      f.Cell->PutText(1, 1, 0, c.marker);
      f.Generator->SetBuildStyle(style);
      f.Generator->Build();
      // Adding the bool gives 0 or 1. The current sheet is read once, and only when the form is
      // not rated and the style is 1.
      EXPECT_EQ(f.Cell->CountCalls("GetCurrentSheet"), 0 + (!c.rated && style == 1));
      if (style == 0) {
        // Under style 0, a rated form leaves table 1's row untouched, while any other form clears
        // it on sheet 0.
        EXPECT_EQ(f.ClearedSheet(1), c.rated ? "none" : "0") << c.marker;
      }
    }
  }
}

TEST(BuildDispatch, SelectionFillRunsOnlyForTheCurrentSheet) {
  DispatchFixture f({"主表", "续表", "续表2"});
  f.Generator->SetBuildStyle(1);
  // Sheet 1 holds the continuation label, not the main table's.
  f.Cell->SetCurrentSheet(1);
  f.Generator->Build();
  // One current-sheet read per running table; nothing is cleared.
  EXPECT_EQ(f.Cell->CountCalls("GetCurrentSheet"), 3);
  EXPECT_EQ(f.Cell->CountCalls("SetCellText"), 0);
}

TEST(BuildDispatch, KeepEmptyCellsAndDistrict22ClearNothing) {
  {
    DispatchFixture f({"主表", "续表"});
    // After BuildNoClear returns, the keep-empty flag reads false again, so it holds for that one
    // build only.
    f.Generator->BuildNoClear();
    EXPECT_EQ(f.Cell->CountCalls("SetCellText"), 0);
    EXPECT_FALSE(f.Generator->NoClear());
  }
  {
    DispatchFixture f({"主表", "续表"});
    // District 22 clears nothing, even under the default build.
    f.Generator->SetdistrictID(22);
    f.Generator->Build();
    EXPECT_EQ(f.Cell->CountCalls("SetCellText"), 0);
  }
}

TEST(BuildDispatch, KeepEmptyFlagIsClearedWhenTheBuildFails) {
  test::Fixture f;
  // Without a control the build throws. The flag must still be reset, or the next Build would keep
  // cells too.
  f.Generator->Setcell1(nullptr);
  EXPECT_THROW(f.Generator->BuildNoClear(), rtl::Exception);
  EXPECT_FALSE(f.Generator->NoClear());
}

TEST(BuildDispatch, MalformedRowEndsTheBuildAfterEarlierTables) {
  DispatchFixture f({"主表", "续表"});
  // Only table 2's row is malformed. Table 1, handled earlier, has already been cleared on sheet 0
  // when the error leaves Build.
  f.Lists[1][0].Row.Assign("x");
  try {
    f.Generator->Build();
    // This line is reached only if Build returned without raising.
    FAIL();
  } catch (const rtl::EConvertError& e) {
    EXPECT_EQ(e.Message(), "'x' is not a valid integer value");
  }
  EXPECT_EQ(f.ClearedSheet(1), "0");
}

TEST(BuildDispatch, AFreshGeneratorBuildsOnItsOwnControl) {
  // No control or lists are assigned here. The generator's own defaults must let Build run without
  // throwing.
  TAutoZalto* g = test::NewGenerator();
  ASSERT_NE(g->cell1(), nullptr);
  EXPECT_EQ(ListCount(g->Mylist_Mtable()), 0);
  EXPECT_NE(g->Mylist_Ctable2(), nullptr);
  EXPECT_EQ(g->Mylist_Ctable3(), nullptr);
  g->Build();
}

TEST(BuildDispatch, BuildsOnTheOwnControlKeepNothingBehind) {
  // A host that never assigns a control builds on the generator's own workbook as often as it
  // likes: that workbook logs nothing, and the heap stays where the first build left it.
  TAutoZalto* g = test::NewGenerator();
  const MemoryCell* own = dynamic_cast<const MemoryCell*>(g->cell1());
  ASSERT_NE(own, nullptr);
  g->Build();
  // The first build's one-time allocations are already counted in this baseline.
  const size_t before = test::HeapBytesInUse();
  for (int i = 0; i < 5000; ++i) g->Build();
  const size_t after = test::HeapBytesInUse();
  EXPECT_TRUE(own->Log().empty());
  // 16384 bytes over 5000 builds is about 3.3 bytes a build. Any loss of 4 bytes or more per build
  // would fail.
  EXPECT_LT(after, before + 16384) << "the heap grew from " << before << " to " << after << " bytes";
}

TEST(ClearItemRows, ClearsTheFirstRowOfNonBasicItems) {
  test::Fixture f;
  const int32_t s = f.Cell->AddSheet("主表");
  // B7 gets extra text, the first cell of the third item. The log shows that s is 0.
  f.Cell->SetCellExtraText(2, 7, s, "Hint2:1:1:1:1");
  test::ItemList list{
      test::Item().Row("5").Cols("B", "C").RowCount("3"),  // cleared, first row only
      test::Item().Row("6").Cols("B", "C").Basic(),        // basic: kept
      test::Item().Row("7").Cols("B", "C"),                // extra text in its first cell: kept
      test::Item().Row("8").Cols("C", "B"),                // last column before the first
      test::Item().Row("9"),                               // no columns: A..A
  };
  f.Generator->ClearItemRows(list, s);
  // The basic item logs no read at all, so its kind is tested before the extra text. For C..B,
  // only C8 is read and nothing is written. The item with no columns is cleared at A9 alone.
  EXPECT_EQ(f.Cell->Log(), (std::vector<std::string>{
                               "GetCellExtraText(2,5,0)", "SetCellText(2,5,0,\"\")",
                               "SetCellStyle(2,5,0,-1,1,1,1)", "SetCellText(3,5,0,\"\")",
                               "SetCellStyle(3,5,0,-1,1,1,1)", "GetCellExtraText(2,7,0)",
                               "GetCellExtraText(3,8,0)", "GetCellExtraText(1,9,0)",
                               "SetCellText(1,9,0,\"\")", "SetCellStyle(1,9,0,-1,1,1,1)"}));
}

TEST(ClearItemRows, RowErrorsAndTheBasicKindFirst) {
  test::Fixture f;
  f.Cell->AddSheet("主表");
  {
    // The Row is empty and the kind is not basic, so the row text is parsed and raises.
    test::ItemList list{test::Item().Cols("A", "A")};
    try {
      f.Generator->ClearItemRows(list, 0);
      FAIL();
    } catch (const rtl::EConvertError& e) {
      EXPECT_EQ(e.Message(), "'' is not a valid integer value");
    }
  }
  test::ItemList basic{test::Item().Cols("A", "A").Basic()};
  // The basic item's empty Row is never parsed, because the kind test comes first.
  EXPECT_NO_THROW(f.Generator->ClearItemRows(basic, 0));
  // A null list, a null entry (an empty record: its empty Row raises) and district 22.
  EXPECT_NO_THROW(f.Generator->ClearItemRows(nullptr, 0));
  test::ItemList withNull;
  withNull.AddNull();
  // A null entry acts as an all-zero record, whose empty Row raises like the first case.
  EXPECT_THROW(f.Generator->ClearItemRows(withNull, 0), rtl::EConvertError);
  f.Generator->SetdistrictID(22);
  // Under district 22 the same list raises nothing.
  EXPECT_NO_THROW(f.Generator->ClearItemRows(withNull, 0));
}
