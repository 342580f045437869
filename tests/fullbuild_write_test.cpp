// The writing pass of the full build: which cells are filled, styled and written, and the
// errors that end a build.
#include <gtest/gtest.h>

#include "FullBuildSupport.h"

using namespace zalto;
using namespace zalto::test::fullbuild;
using zalto::test::Item;
using zalto::test::SeedScope;

namespace {

// Style the tests expect on a cell that the build styled without a mark; written cells of plain
// items, and picked cells that end up unmarked after a keep-empty build, are compared against it.
const std::vector<int32_t> kNormal = {-1, 2, 2, 2};
// Style expected on a picked cell that the build marks; it differs from kNormal only in its first
// entry.
const std::vector<int32_t> kMark = {kMarkStyle, 2, 2, 2};
// Set with SetCellStyle before a build, so finding it afterwards shows that the build left the
// cell's style untouched.
const std::vector<int32_t> kOwnStyle = {7, 7, 7, 7};  // a style the build never sets

// A single cell item at A5 that becomes a pick (pass rate 0, with picks allowed).
Item PickedAt5(const std::string& factor) {
  // Pass rate "0" with limits 0..20 makes A5 a pick candidate; the factor chooses the band, and
  // below factor "2" gives a marked pick while "0.75" gives an unmarked one.
  return Plain("5", "A", "A").PassRate("0").Limits("0", "20").Factor(factor);
}

// ---- items that are passed over, row counts, free cells -------------------------------------

TEST(FullBuildWrite, MainTableItemWithoutExpressionsIsPassedOver) {
  Scenario s;
  s.Items.Add(Item().Row("5").Cols("A", "B").PassRate("100").ValueA("0").Factor("2"));
  s.Cell->PutText(1, 5, 0, "keep");
  s.Cell->SetCellStyle(1, 5, 0, 7, 7, 7, 7);
  // Drops the calls made by PutText and SetCellStyle, so the counts below hold only the build's
  // own calls.
  s.Cell->ClearLog();
  SeedScope seed(10);
  s.Generator->Build();
  // The seed is still 10, so the build drew no random value for this item.
  EXPECT_EQ(rtl::RandSeed(), 10u);
  // No extra text was read, so the item's cells were never examined.
  EXPECT_EQ(s.Cell->CountCalls("GetCellExtraText"), 0);
  EXPECT_EQ(s.Cell->CountCalls("SetCellStyle"), 0);
  EXPECT_EQ(s.Cell->Text(1, 5, 0), "keep");
  EXPECT_EQ(s.Cell->CellStyle(1, 5, 0), kOwnStyle);
}

TEST(FullBuildWrite, ContinuationItemWithoutExpressionsIsFilledWithinTheWriteRange) {
  Scenario s;
  // AddSheet returns the new sheet's index; the item list set below is built on that sheet.
  const int32_t sheet = s.Cell->AddSheet("续表1");
  test::ItemList items{Item().Row("5").Cols("A", "H").PassRate("100").ValueA("0").Factor("2")};
  s.Generator->SetMylist_Ctable1(items.List());
  // Marks A5..H5 so that a cell the build skips still shows "keep" afterwards.
  for (int32_t c = 1; c <= 8; ++c) s.Cell->PutText(c, 5, sheet, "keep");
  // Lower limit and bound -999999999, upper ones 0.
  const uint32_t start = 11;
  // Replays the draws from seed 11 over A5:H5 with band {0, -999999999, 2}; an empty Replay means
  // no pick candidates. It returns each cell's value and the final seed.
  const ExpectedFill fill =
      ExpectFill(*s.Generator, start, {{Block(1, 8, 5, 5, sheet), {0, -999999999, 2}}}, Replay{}, {});
  SeedScope seed(start);
  s.Generator->Build();
  // The seed after the build must equal the replay's final seed, so exactly one draw was made per
  // cell in A5:H5.
  EXPECT_EQ(rtl::RandSeed(), fill.State);
  for (const auto& [at, x] : fill.Values) {
    EXPECT_EQ(s.Cell->CellStyle(at.Col, at.Row, at.Sheet), kNormal);
    // Values below -999999 fall outside the write range and leave "keep"; the rest are written as
    // FloatToStr text, as continuation tables do.
    EXPECT_EQ(s.Cell->Text(at.Col, at.Row, at.Sheet), x >= -999999 ? rtl::FloatToStr(x) : "keep");
  }
}

// An empty or non-numeric count, and "1", give one row; " 2" still reads as 2; "0" and "-2" give
// no rows.
TEST(FullBuildWrite, RowCountGivesTheRowsFilled) {
  const std::pair<const char*, int32_t> cases[] = {{"", 1}, {"x", 1}, {"1", 1}, {"3", 3},
                                                   {" 2", 2}, {"0", 0}, {"-2", 0}};
  for (const auto& [rowCount, rows] : cases) {
    SCOPED_TRACE(rowCount);
    Scenario s;
    s.Items.Add(Plain("5", "A", "B").RowCount(rowCount));
    SeedScope seed(12);
    s.Generator->Build();
    // For "3" the rows are 5..7; for 0 rows the block runs from row 5 to row 4 and holds no cell.
    EXPECT_EQ(CellsOf(*s.Cell, "SetCellNumber"), Block(1, 2, 5, 4 + rows));
    // One draw for each of columns A and B per row, so "3" takes 6 steps.
    EXPECT_EQ(StepsBetween(12, rtl::RandSeed()), 2 * rows);
  }
}

TEST(FullBuildWrite, CellWithExtraTextEndsItsRow) {
  Scenario s;
  s.Items.Add(Plain("5", "A", "E").RowCount("2"));
  s.Cell->SetCellExtraText(3, 5, 0, "taken");
  SeedScope seed(13);
  s.Generator->Build();
  // Row 5 stops at C5, whose extra text is read; row 6 has none, so all five of its cells are
  // examined.
  const std::vector<CellAt> examined = {{1, 5, 0}, {2, 5, 0}, {3, 5, 0}, {1, 6, 0}, {2, 6, 0},
                                        {3, 6, 0}, {4, 6, 0}, {5, 6, 0}};
  EXPECT_EQ(CellsOf(*s.Cell, "GetCellExtraText"), examined);
  // A5 and B5 are written, then all of A6..E6.
  EXPECT_EQ(CellsOf(*s.Cell, "SetCellNumber"), Join({{1, 5, 0}, {2, 5, 0}}, Block(1, 5, 6, 6)));
  // One draw per written cell: 2 in row 5 plus 5 in row 6.
  EXPECT_EQ(StepsBetween(13, rtl::RandSeed()), 7);
  // C5 itself is not styled either, because the row ends before that cell is styled.
  for (int32_t c = 3; c <= 5; ++c) EXPECT_FALSE(s.Cell->IsStyled(c, 5, 0));
}

// ---- the write range ----------------------------------------------------------------------------

struct RangeCase {
  const char* Value;  // both limits; no decimals, so the value is the limit itself
  double Written;     // the value written, or 0 for none
};

// With no decimals 999999.5 is cut to 999999 and -999999.5 to -999999; only the values ±1000000
// fall outside the write range.
TEST(FullBuildWrite, ValuesBeyondTheWriteRangeLeaveTheCellAsItIs) {
  const RangeCase cases[] = {{"999999", 999999}, {"-999999", -999999}, {"999999.5", 999999},
                             {"1000000", 0},     {"-1000000", 0},      {"-999999.5", -999999}};
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(c.Value);
    Scenario s;
    // No decimals, so every value written is an integer.
    s.Generator->SetDecimalNums(0);
    s.Items.Add(Plain("5", "A", "A").Limits(c.Value, c.Value));
    s.Cell->PutText(1, 5, 0, "old");
    SeedScope seed(14);
    s.Generator->Build();
    // The cell gets the normal style even when its value is not written.
    EXPECT_EQ(s.Cell->CellStyle(1, 5, 0), kNormal);
    if (c.Written != 0) {
      EXPECT_TRUE(s.Cell->IsNumber(1, 5, 0));
      EXPECT_EQ(s.Cell->CellNumber(1, 5, 0), c.Written);
    } else {
      EXPECT_EQ(s.Cell->CountCalls("SetCellNumber"), 0);
      EXPECT_EQ(s.Cell->Text(1, 5, 0), "old");
    }
  }
}

// ---- picked cells -------------------------------------------------------------------------------

// The value that a picked cell A5 gets from Start.
double ReplayedPick(TAutoZalto& generator, uint32_t start, Band band) {
  // First replays the pick over the single candidate A5 with a pick count of 1, then fills A5 from
  // the state the pick leaves behind.
  const Replay replay = ReplayCandidates(start, {{1, 1, 5, 0, 1, true}}, 1);
  return ExpectFill(generator, replay.State, {{{{1, 5, 0}}, band}}, replay, {band}).Values.at(0).second;
}

// The state that is Draws steps before State.
uint32_t StepsBack(uint32_t state, int draws) {
  // Newton's step x = x(2 - a x) doubles the number of correct low bits of the inverse of the odd
  // 134775813. From 1 bit, five steps give all 32.
  uint32_t inverse = 1;
  for (int i = 0; i < 5; ++i) inverse *= 2u - 134775813u * inverse;
  // Each step undoes state' = state * 134775813 + 1 modulo 2^32.
  for (int i = 0; i < draws; ++i) state = (state - 1u) * inverse;
  return state;
}

// Builds the single picked cell A5 from Start and checks the draws.
void BuildPickedCell(Scenario& s, const Item& item, Band band, uint32_t start) {
  // A pick count of 1 matches the count given to ReplayCandidates below.
  s.Generator->SetPickCount(1);
  s.Items.Add(item);
  const Replay replay = ReplayCandidates(start, {{1, 1, 5, 0, 1, true}}, 1);
  const ExpectedFill fill = ExpectFill(*s.Generator, replay.State, {{{{1, 5, 0}}, band}}, replay, {band});
  SeedScope seed(start);
  s.Generator->Build();
  // The build must end on the replayed seed, so the pick and the fill drew the same numbers as the
  // replay.
  EXPECT_EQ(rtl::RandSeed(), fill.State);
}

TEST(FullBuildWrite, PickedValueEqualToItsBoundIsNotMarked) {
  // Factor 1.0001 without decimals: both bands are empty and the value 10.001 is cut to 10.
  Scenario s;
  s.Generator->SetDecimalNums(0);
  const Band band{10, 10, 1.0001};
  // Guards the chosen start: if the draws change, the test stops here and checks nothing on a
  // different value.
  ASSERT_EQ(ReplayedPick(*s.Generator, 15, band), 10);
  BuildPickedCell(s, Plain("5", "A", "A").PassRate("0").Limits("10", "10").Factor("1.0001"), band, 15);
  // 10 equals both bounds, so the pick is not marked, though it is still written.
  EXPECT_FALSE(s.Cell->IsStyled(1, 5, 0));
  EXPECT_EQ(s.Cell->CellNumber(1, 5, 0), 10);
}

TEST(FullBuildWrite, PickedValueOfTheWriteRangeEdgeOrBeyondIsNotMarked) {
  // Upper bound 10, lower bound 700000, factor 2, no decimals: the lower band runs from
  // 700000.001 towards 1399999.999, capped at 1050000; a choice draw of 0.5 or more takes it.
  const Band band{10, 700000, 2};
  const Item item = Plain("5", "A", "A").PassRate("0").Limits("700000", "10").Factor("2");
  test::Fixture probe;
  // Start states for 999999 exactly: a value draw just above 299999 / 699999.998, after a
  // choice draw of 0.5 or more; the four draws before it are column, row, pick and choice.
  uint32_t edge = 0;
  // Each k gives a candidate state from SeedForReal. States below 0x80000000 are skipped, and the
  // start four steps earlier is kept once its replayed pick is exactly 999999.
  for (uint32_t k = 0; k < 6000 && edge == 0; ++k) {
    const uint32_t choice = test::SeedForReal((1840694140.0 + k) * 0x1p-32);
    if (choice < 0x80000000u) continue;
    if (ReplayedPick(*probe.Generator, StepsBack(choice, 4), band) == 999999) edge = StepsBack(choice, 4);
  }
  // The test stops if no start within the 6000 candidates gives 999999.
  ASSERT_NE(edge, 0u);
  // Linear searches from state 1: the first start whose pick exceeds 999999, and the first whose
  // pick lies strictly between 700000 and 999999.
  uint32_t beyond = 1, inside = 1;
  while (!(ReplayedPick(*probe.Generator, beyond, band) > 999999)) ++beyond;
  while (!(ReplayedPick(*probe.Generator, inside, band) > 700000 &&
           ReplayedPick(*probe.Generator, inside, band) < 999999)) ++inside;

  const std::tuple<const char*, uint32_t, bool, std::vector<int32_t>> cases[] = {
      {"999999: written, not marked", edge, true, {0, 0, 0, 0}},
      {"beyond: not written, not marked", beyond, false, {0, 0, 0, 0}},
      {"inside the write range: marked", inside, true, kMark},
  };
  for (const auto& [name, start, written, style] : cases) {
    SCOPED_TRACE(name);
    Scenario s;
    s.Generator->SetDecimalNums(0);
    BuildPickedCell(s, item, band, start);
    EXPECT_EQ(s.Cell->CellStyle(1, 5, 0), style);
    EXPECT_EQ(s.Cell->CountCalls("SetCellNumber"), written ? 1 : 0);
  }
}

// Other is a plain item that draws no pick. The two picked kinds differ only in the factor that
// decides the mark.
enum class CellKind { Other, PickedMarked, PickedUnmarked };
// Own means the cell keeps the kOwnStyle it was given before the build.
enum class StyleAfter { Normal, Mark, Own };

struct OutcomeCase {
  CellKind Kind;
  // True runs BuildNoClear instead of Build.
  bool NoClear;
  const char* Text;  // the cell's text before the build
  bool Written;
  StyleAfter Style;
};

// In keep-empty mode an empty cell gets the normal style and no value. A cell holding only
// whitespace is written but gets the normal style even when picked. Without keep-empty, an
// unmarked pick keeps its own style.
TEST(FullBuildWrite, OutcomeFollowsPickMarkAndKeepEmptyCells) {
  using K = CellKind;
  using S = StyleAfter;
  const OutcomeCase cases[] = {
      {K::Other, false, "abc", true, S::Normal},
      {K::Other, true, "", false, S::Normal},
      {K::Other, true, " \t", true, S::Normal},
      {K::Other, true, "abc", true, S::Normal},
      {K::PickedMarked, false, "abc", true, S::Mark},
      {K::PickedMarked, true, "", false, S::Normal},
      {K::PickedMarked, true, " \t", true, S::Normal},
      {K::PickedMarked, true, "abc", true, S::Mark},
      {K::PickedUnmarked, false, "abc", true, S::Own},
      {K::PickedUnmarked, true, "", false, S::Normal},
      {K::PickedUnmarked, true, " \t", true, S::Normal},
      {K::PickedUnmarked, true, "abc", true, S::Own},
  };
  for (const OutcomeCase& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.Kind)) + (c.NoClear ? " keep-empty '" : " '") +
                 c.Text + "'");
    Scenario s;
    s.Generator->SetPickCount(10);
    // Picks above 20 (factor 2) are marked; picks from 20.001 down towards 15 (factor 0.75) are
    // not, unless cut to exactly 20 and raised.
    const double factor = c.Kind == K::PickedMarked ? 2 : 0.75;
    if (c.Kind == K::Other) s.Items.Add(Plain("5", "A", "A"));
    else s.Items.Add(PickedAt5(c.Kind == K::PickedMarked ? "2" : "0.75"));
    s.Cell->PutText(1, 5, 0, c.Text);
    s.Cell->SetCellStyle(1, 5, 0, 7, 7, 7, 7);
    const uint32_t start = 18;
    // The candidate entry differs only by its flag: 0 for a plain item, 1 for a pick, with a pick
    // count of 10 as set above.
    const Replay replay = ReplayCandidates(start, {{1, 1, 5, 0, c.Kind == K::Other ? 0 : 1, true}}, 10);
    // Plain items use band {2, 1, 2}; picks use upper 20, lower 0 and the case's factor.
    const Band band = c.Kind == K::Other ? Band{2, 1, 2} : Band{20, 0, factor};
    const ExpectedFill fill = ExpectFill(*s.Generator, replay.State, {{{{1, 5, 0}}, band}}, replay, {band});
    // Guards the seed choice: from seed 18 only the factor-2 pick lands in the marked band.
    ASSERT_EQ(fill.Marked.size(), c.Kind == K::PickedMarked ? 1u : 0u);
    const double x = fill.Values.at(0).second;

    SeedScope seed(start);
    if (c.NoClear) s.Generator->BuildNoClear();
    else s.Generator->Build();
    // The keep-empty flag is cleared again once BuildNoClear returns.
    EXPECT_FALSE(s.Generator->NoClear());
    EXPECT_EQ(rtl::RandSeed(), fill.State);
    if (c.Written) {
      EXPECT_TRUE(s.Cell->IsNumber(1, 5, 0));
      EXPECT_EQ(s.Cell->CellNumber(1, 5, 0), x);
    } else {
      EXPECT_EQ(s.Cell->CountCalls("SetCellNumber"), 0);
      EXPECT_EQ(s.Cell->Text(1, 5, 0), c.Text);
    }
    EXPECT_EQ(s.Cell->CellStyle(1, 5, 0),
              c.Style == S::Normal ? kNormal : c.Style == S::Mark ? kMark : kOwnStyle);
  }
}

TEST(FullBuildWrite, KeepEmptyCellsReadsTheTextBeforeStylingAndBeforeWriting) {
  Scenario s;
  s.Generator->SetPickCount(1);
  s.Items.Add(PickedAt5("2"));
  s.Cell->PutText(1, 5, 0, " ");
  SeedScope seed(19);
  s.Generator->BuildNoClear();
  std::vector<std::string> pass2;
  bool started = false;
  for (const std::string& line : s.Cell->Log()) {
    // Pass two starts at the first extra-text read of A5; the earlier pass reads cell kinds.
    if (line == "GetCellExtraText(1,5,0)") started = true;
    // Keeps the name and the first three arguments, e.g. "SetCellStyle(1,5,0,...)" becomes
    // "SetCellStyle(1,5,0".
    if (started) pass2.push_back(line.substr(0, line.find('(') + 6));
  }
  // The text is read after the first styling and again after the second, before the number is
  // written.
  const std::vector<std::string> expected = {"GetCellExtraText(1,5,0", "SetCellStyle(1,5,0",
                                             "GetCellText(1,5,0", "SetCellStyle(1,5,0",
                                             "GetCellText(1,5,0", "SetCellNumber(1,5,0"};
  EXPECT_EQ(pass2, expected);
  // A pick marked by factor 2 still ends with the normal style, because the cell held only a
  // space.
  EXPECT_EQ(s.Cell->CellStyle(1, 5, 0), kNormal);
}

// ---- how values are written ---------------------------------------------------------------------

TEST(FullBuildWrite, MainTableWritesNumbersAndContinuationTablesWriteLocaleText) {
  // FloatToStr uses ',' as its decimal separator while this scope is alive.
  test::SeparatorScope comma(',');
  Scenario s;
  const int32_t sheet = s.Cell->AddSheet("续表1");
  s.Items.Add(Plain("5", "A", "A"));
  test::ItemList items{Plain("5", "A", "A")};
  s.Generator->SetMylist_Ctable1(items.List());
  const ExpectedFill fill =
      ExpectFill(*s.Generator, 20, {{{{1, 5, 0}}, {2, 1, 2}}, {{{1, 5, sheet}}, {2, 1, 2}}}, Replay{}, {});
  SeedScope seed(20);
  s.Generator->Build();
  const double mainValue = fill.Values.at(0).second, contValue = fill.Values.at(1).second;
  EXPECT_TRUE(s.Cell->IsNumber(1, 5, 0));
  EXPECT_EQ(s.Cell->CellNumber(1, 5, 0), mainValue);
  EXPECT_FALSE(s.Cell->IsNumber(1, 5, sheet));
  const std::string text = rtl::FloatToStr(contValue);
  EXPECT_NE(text.find(','), std::string::npos);  // two decimals, the last never 0
  EXPECT_EQ(s.Cell->Text(1, 5, sheet), text);
  // Only the continuation cell is written as text; the main-table cell received a number.
  EXPECT_EQ(CellsOf(*s.Cell, "SetCellText"), (std::vector<CellAt>{{1, 5, sheet}}));
}

// ---- errors that end the build --------------------------------------------------------------------

struct ErrorCase {
  const char* Name;
  Item Faulty;  // the second of three main-table items, its first cell A6
  const char* Directive;  // extra text of a kind-5 first cell, or null
  const char* Message;
  bool FirstWritten;  // whether the first item's cell A5 was written before the error
  int Draws;          // draws before the error, or -1 when not checked
};

TEST(FullBuildWrite, ConversionErrorEndsTheBuildAndKeepsEarlierCells) {
  // Each case starts from a fresh single-cell item at A6 and changes one field.
  const auto faulty = [] { return Plain("6", "A", "A"); };
  const ErrorCase cases[] = {
      // While writing: the first item's cell stays written.
      {"value A", faulty().ValueA("abc"), nullptr, "'abc' is not a valid floating point value", true, -1},
      {"factor", faulty().Factor("1,5"), nullptr, "'1,5' is not a valid floating point value", true, -1},
      {"directive row", faulty(), "Hint1:x:1:5:1", "'x' is not a valid integer value", true, -1},
      // While drawing candidates: nothing is written.
      {"pass rate", faulty().PassRate(""), nullptr, "'' is not a valid floating point value", false, 0},
      {"pass rate of a basic item", faulty().PassRate("").Basic(), nullptr,
       "'' is not a valid floating point value", false, 0},
      {"check-mark row", faulty().Mark(1, "r", "B"), nullptr, "'r' is not a valid integer value", false, 0},
      {"first row", faulty().Row("ab").Basic(), nullptr, "'ab' is not a valid integer value", false, 0},
      {"directive column", faulty(), "Hint1:5:1:5:8:9", "'8:9' is not a valid integer value", false, 0},
      {"value A of a candidate", faulty().PassRate("0").ValueA("abc"), nullptr,
       "'abc' is not a valid floating point value", false, 2},
      {"directive row of a drawing item", faulty().PassRate("0"), "Hint1:x:1:5:1",
       "'x' is not a valid integer value", false, 1},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Scenario s;
    s.Cell->AddSheet("数据");
    // The continuation sheet's index is kept so the test can check that its table is never
    // reached.
    const int32_t contSheet = s.Cell->AddSheet("续表1");
    s.Items.Add(Plain("5", "A", "A"));
    s.Items.Add(c.Faulty);
    s.Items.Add(Plain("7", "A", "A"));
    test::ItemList cont{Plain("5", "A", "A")};
    s.Generator->SetMylist_Ctable1(cont.List());
    if (c.Directive != nullptr) {
      // Kind 5 makes A6's extra text count as a directive, as in the preparation tests.
      s.Cell->SetCellKind(1, 6, 0, 5);
      s.Cell->SetCellExtraText(1, 6, 0, c.Directive);
    }
    SeedScope seed(21);
    try {
      s.Generator->Build();
      // Build must throw; reaching this line fails the case.
      ADD_FAILURE() << "no error";
    } catch (const rtl::EConvertError& e) {
      EXPECT_EQ(e.Message(), c.Message);
    }
    // Only A5 when the first item was written before the error.
    const std::vector<CellAt> written = c.FirstWritten ? Block(1, 1, 5, 5) : std::vector<CellAt>();
    EXPECT_EQ(CellsOf(*s.Cell, "SetCellNumber"), written);
    EXPECT_FALSE(s.Cell->IsStyled(1, 5, contSheet));  // the next table is not built
    // A value of -1 skips the draw count.
    if (c.Draws >= 0) {
      EXPECT_EQ(StepsBetween(21, rtl::RandSeed()), c.Draws);
    }
  }
}

}  // namespace
