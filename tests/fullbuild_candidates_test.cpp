// Out-of-tolerance candidates and picks of the full build. Expected draws are replayed from the
// same random state with the plain integer and real draws (tests/FullBuildSupport.h).
#include <gtest/gtest.h>

#include <map>

#include "FullBuildSupport.h"

using namespace zalto;
using namespace zalto::test::fullbuild;
using zalto::test::Item;
using zalto::test::SeedScope;

namespace {

std::set<CellAt> AsSet(const std::vector<CellAt>& cells) { return {cells.begin(), cells.end()}; }

// Checks the cells of a build against the expected fill: every value inside the write range is
// written, a marked pick has the mark style, an unmarked pick no style of the build, every
// other cell the normal style; and the random state ends where the expected draws end.
void ExpectCells(const MemoryCell& cell, const ExpectedFill& fill, const Replay& replay) {
  const std::set<CellAt> picks = AsSet(replay.Picks);
  std::map<CellAt, double> last;  // a cell filled by several items keeps the last value
  for (const auto& [at, x] : fill.Values) last[at] = x;
  for (const auto& [at, x] : last) {
    SCOPED_TRACE(std::to_string(at.Col) + "," + std::to_string(at.Row) + "," + std::to_string(at.Sheet));
    if (x >= -999999 && x <= 999999) {
      EXPECT_EQ(cell.CellNumber(at.Col, at.Row, at.Sheet), x);
    }
    if (fill.Marked.count(at) != 0)
      EXPECT_EQ(cell.CellStyle(at.Col, at.Row, at.Sheet), (std::vector<int32_t>{kMarkStyle, 2, 2, 2}));
    else if (picks.count(at) != 0)
      EXPECT_FALSE(cell.IsStyled(at.Col, at.Row, at.Sheet));
    else
      EXPECT_EQ(cell.CellStyle(at.Col, at.Row, at.Sheet), (std::vector<int32_t>{-1, 2, 2, 2}));
  }
  EXPECT_EQ(rtl::RandSeed(), fill.State);
}

// ---- the number of trials ---------------------------------------------------------------------

struct TrialCase {
  const char* PassRate;
  int32_t Columns;
  int32_t Trials;
};

TEST(FullBuildCandidates, TrialCountFollowsPassRateAndColumns) {
  const TrialCase cases[] = {
      {"90", 10, 1}, {"95", 10, 0}, {"95", 20, 1}, {"99", 10, 0}, {"85", 10, 1},
      {"70", 10, 3}, {"50", 3, 1},  {"80", 5, 1},  {"60", 10, 4}, {"0", 4, 4},
      {"100", 7, 0}, {"150", 4, 0}, {"-50", 2, 3}, {"33.33", 3, 2}, {" 75 ", 8, 2},
  };
  for (const TrialCase& c : cases) {
    SCOPED_TRACE(std::string(c.PassRate) + " x " + std::to_string(c.Columns));
    Scenario s;
    s.Generator->SetPickCount(5);
    // A basic item draws its pairs but never becomes a candidate: no redraw, no pick draw; with
    // no expression it is passed over when the values are written, which draws nothing.
    s.Items.Add(Item().Row("5").Cols("A", ColName(c.Columns)).PassRate(c.PassRate).ValueA("0").Factor("2").Basic());
    SeedScope seed(12345);
    s.Generator->Build();
    EXPECT_EQ(StepsBetween(12345, rtl::RandSeed()), 2 * c.Trials);
    EXPECT_EQ(s.Cell->CountCalls("SetCellNumber"), 0);
  }
}

// ---- candidate cells --------------------------------------------------------------------------

struct RowCountCase {
  const char* RowCount;
  uint32_t RowRange;  // range of the row draw
  int32_t Rows;       // rows that the writing pass fills
};

TEST(FullBuildCandidates, CandidateRowsFollowRowCount) {
  const RowCountCase cases[] = {
      {"1", 0, 1}, {"2", 1, 2}, {"", 0, 1}, {"x", 0, 1}, {"3", 2, 3}, {"5", 4, 5},
      {"0", 0xFFFFFFFFu, 0}, {"-1", 0xFFFFFFFEu, 0},
  };
  for (const RowCountCase& c : cases) {
    SCOPED_TRACE(c.RowCount);
    Scenario s;
    s.Generator->SetPickCount(100);
    // Pass rate 0 over ten columns: ten trials; every candidate becomes a pick.
    s.Items.Add(Plain("10", "A", "J").PassRate("0").RowCount(c.RowCount).Factor("1.5"));
    const uint32_t start = 777;
    const Replay replay = ReplayCandidates(start, {{1, 10, 10, c.RowRange, 10, true}}, 100);
    ASSERT_EQ(replay.Candidates.size(), 10u);
    SeedScope seed(start);
    s.Generator->Build();
    const ExpectedFill fill = ExpectFill(*s.Generator, replay.State,
                                         {{c.Rows > 0 ? Block(1, 10, 10, 9 + c.Rows) : std::vector<CellAt>{}, {2, 1, 1.5}}},
                                         replay, {{2, 1, 1.5}});
    ExpectCells(*s.Cell, fill, replay);
    if (c.Rows > 0) {
      EXPECT_EQ(PickedCells(*s.Cell), AsSet(replay.Candidates));
      // The last row of an item of three or more rows never gets a candidate.
      for (const CellAt& at : replay.Candidates)
        EXPECT_LE(at.Row, c.Rows <= 2 ? 10 : 10 + c.Rows - 2);
    } else {
      EXPECT_EQ(s.Cell->CountCalls("GetCellExtraText"), 0);
    }
  }
}

TEST(FullBuildCandidates, DrawOrderIsPassOneThenPicksThenValues) {
  const std::vector<Band> bands = {{20, 10, 1.5}, {5, -5, 3}, {200, 100, 0.5}};
  for (uint32_t start : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(start);
    Scenario s;
    s.Generator->SetPickCount(2);
    s.Items.Add(Plain("5", "A", "D").RowCount("3").PassRate("50").Limits("10", "20").Factor("1.5"));
    s.Items.Add(Plain("10", "A", "C").PassRate("40").Limits("-5", "5").Factor("3"));
    s.Items.Add(Plain("12", "B", "B").PassRate("0").Limits("100", "200").Factor("0.5"));
    const Replay replay = ReplayCandidates(
        start, {{1, 4, 5, 2, 2, true}, {1, 3, 10, 0, 1, true}, {2, 1, 12, 0, 1, true}}, 2);
    ASSERT_EQ(replay.Candidates.size(), 4u);
    ASSERT_EQ(replay.Picks.size(), 2u);
    SeedScope seed(start);
    s.Generator->Build();
    const ExpectedFill fill = ExpectFill(
        *s.Generator, replay.State,
        {{Block(1, 4, 5, 7), bands[0]}, {Block(1, 3, 10, 10), bands[1]}, {Block(2, 2, 12, 12), bands[2]}},
        replay, bands);
    ExpectCells(*s.Cell, fill, replay);
    EXPECT_EQ(PickedCells(*s.Cell), AsSet(replay.Picks));
  }
}

TEST(FullBuildCandidates, PairHeldByAnEarlierItemIsDrawnAgain) {
  for (uint32_t start = 1; start <= 8; ++start) {
    SCOPED_TRACE(start);
    Scenario s;
    s.Generator->SetPickCount(10);
    s.Items.Add(Plain("5", "A", "B").PassRate("50"));
    s.Items.Add(Plain("5", "A", "B").PassRate("50").Mark(2, "", ""));  // same cells, no duplicate
    const Replay replay = ReplayCandidates(start, {{1, 2, 5, 0, 1, true}, {1, 2, 5, 0, 1, true}}, 10);
    ASSERT_EQ(AsSet(replay.Candidates), AsSet(Block(1, 2, 5, 5)));
    SeedScope seed(start);
    s.Generator->Build();
    const ExpectedFill fill = ExpectFill(*s.Generator, replay.State,
                                         {{Block(1, 2, 5, 5), {2, 1, 2}}, {Block(1, 2, 5, 5), {2, 1, 2}}},
                                         replay, {{2, 1, 2}, {2, 1, 2}});
    EXPECT_EQ(rtl::RandSeed(), fill.State);
    EXPECT_EQ(PickedCells(*s.Cell), AsSet(replay.Candidates));
  }
}

TEST(FullBuildCandidates, TrialsEndWhenTheItemHasNoFreePairLeft) {
  Scenario s;
  s.Items.Add(Plain("5", "A", "B").PassRate("0"));                                  // takes A5, B5
  s.Items.Add(Plain("5", "A", "B").PassRate("0").Mark(2, "", ""));                  // nothing left
  s.Items.Add(Plain("5", "A", "C").PassRate("0").Mark(2, "", ""));                  // C5, then none
  s.Items.Add(Plain("5", "A", "A").PassRate("-100").RowCount("3").Mark(2, "", ""));  // A6, then none
  const uint32_t start = 99;
  const Replay replay = ReplayCandidates(
      start, {{1, 2, 5, 0, 2, true}, {1, 2, 5, 0, 2, true}, {1, 3, 5, 0, 3, true}, {1, 1, 5, 2, 2, true}}, 0);
  ASSERT_EQ(AsSet(replay.Candidates), AsSet({{1, 5, 0}, {2, 5, 0}, {3, 5, 0}, {1, 6, 0}}));
  SeedScope seed(start);
  s.Generator->Build();
  const Band band{2, 1, 2};
  const ExpectedFill fill = ExpectFill(
      *s.Generator, replay.State,
      {{Block(1, 2, 5, 5), band}, {Block(1, 2, 5, 5), band}, {Block(1, 3, 5, 5), band}, {Block(1, 1, 5, 7), band}},
      replay, {});
  ExpectCells(*s.Cell, fill, replay);
}

// ---- which pairs become candidates -----------------------------------------------------------

struct AcceptCase {
  const char* Name;
  Item Single;  // one cell, A5, pass rate 0
  bool Accepted;
};

TEST(FullBuildCandidates, PairBecomesCandidateOnlyForAnOrdinaryItemWithinTheCap) {
  const auto single = [] { return Plain("5", "A", "A").PassRate("0"); };
  const AcceptCase cases[] = {
      {"ordinary", single(), true},
      {"basic", single().Basic(), false},
      {"upper limit 600000", single().Limits("1", "600000"), false},
      {"limit and bound 500000", single().Limits("1", "500000"), true},
      {"upper bound 600000", single().UpperBound({"600000"}), false},
      {"excluded", single().Excluded(1), false},
      {"excluded 2", single().Excluded(2), false},
      {"failed upper limit", single().Limits("1", "1/0"), false},
      {"failed upper limit with clamp", single().Limits("1", "400000,1/0"), true},
  };
  for (const AcceptCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Scenario s;
    s.Generator->SetPickCount(10);
    s.Items.Add(c.Single);
    const uint32_t start = 4242;
    const Replay replay = ReplayCandidates(start, {{1, 1, 5, 0, 1, c.Accepted}}, 10);
    SeedScope seed(start);
    s.Generator->Build();
    EXPECT_EQ(PickedCells(*s.Cell), AsSet(replay.Candidates));
    EXPECT_EQ(replay.Candidates.size(), c.Accepted ? 1u : 0u);
    // The pick draw (if any) comes before the cell's own draws.
    const double upper = s.Generator->EvalUpperBound(0, 1), lower = s.Generator->EvalLowerBound(0, 1);
    const ExpectedFill fill =
        ExpectFill(*s.Generator, replay.State, {{{{1, 5, 0}}, {upper, lower, 2}}}, replay, {{upper, lower, 2}});
    EXPECT_EQ(rtl::RandSeed(), fill.State);
  }
}

// ---- picks ------------------------------------------------------------------------------------

struct PickCase {
  int Items;
  int32_t PickCount;
  size_t Picks;
};

TEST(FullBuildCandidates, PicksAreDistinctAndAtMostPickCount) {
  // Up to 32 picks and more than 32 are found in different ways: both are here.
  const PickCase cases[] = {{5, 2, 2}, {3, 10, 3}, {4, 0, 0}, {4, -1, 0}, {1, 1, 1}, {6, 6, 6},
                            {40, 32, 32}, {40, 33, 33}, {45, 60, 45}};
  for (const PickCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Items) + " items, " + std::to_string(c.PickCount) + " picks");
    for (uint32_t start : {5u, 6u, 7u}) {
      Scenario s;
      s.Generator->SetPickCount(c.PickCount);
      std::vector<DrawnItem> drawn;
      std::vector<FillItem> cells;
      for (int k = 0; k < c.Items; ++k) {
        s.Items.Add(Plain(std::to_string(5 + k), "A", "A").PassRate("0"));
        drawn.push_back({1, 1, 5 + k, 0, 1, true});
        cells.push_back({{{1, 5 + k, 0}}, {2, 1, 2}});
      }
      const Replay replay = ReplayCandidates(start, drawn, c.PickCount);
      ASSERT_EQ(replay.Picks.size(), c.Picks);
      SeedScope seed(start);
      s.Generator->Build();
      EXPECT_EQ(PickedCells(*s.Cell), AsSet(replay.Picks));
      ExpectCells(*s.Cell, ExpectFill(*s.Generator, replay.State, cells, replay,
                                      std::vector<Band>(c.Items, Band{2, 1, 2})),
                  replay);
    }
  }
}

TEST(FullBuildCandidates, PickSelectionEndsWhenNoUntakenCandidateIsLeft) {
  // Columns "?" read as column -1: the candidate looks taken from the start.
  for (int32_t pickCount : {1, 5}) {
    SCOPED_TRACE(pickCount);
    Scenario s;
    s.Generator->SetPickCount(pickCount);
    s.Items.Add(Plain("5", "?", "?").PassRate("0"));
    s.Items.Add(Plain("6", "A", "A").PassRate("0"));
    const Replay replay = ReplayCandidates(31, {{-1, 1, 5, 0, 1, true}, {1, 1, 6, 0, 1, true}}, pickCount);
    ASSERT_EQ(replay.Picks.size(), 1u);
    SeedScope seed(31);
    s.Generator->Build();
    const ExpectedFill fill = ExpectFill(*s.Generator, replay.State,
                                         {{{{-1, 5, 0}}, {2, 1, 2}}, {{{1, 6, 0}}, {2, 1, 2}}}, replay,
                                         {{2, 1, 2}, {2, 1, 2}});
    ExpectCells(*s.Cell, fill, replay);
  }
  // Only the taken-looking candidate: no pick draw at all.
  Scenario s;
  s.Generator->SetPickCount(3);
  s.Items.Add(Plain("5", "?", "?").PassRate("0"));
  SeedScope seed(32);
  s.Generator->Build();
  EXPECT_EQ(StepsBetween(32, rtl::RandSeed()), 3);  // column, row, the cell's value
}

TEST(FullBuildCandidates, PicksBelongToTheirSheetAndUsedPairsIgnoreSheets) {
  Scenario s;
  s.Cell->AddSheet("甲");
  s.Generator->SetPickCount(10);
  s.Items.Add(Plain("5", "A", "A").PassRate("0"));
  // Redirected to A5 of sheet 1: its only pair is held by the first item's candidate on sheet 0.
  s.Items.Add(Plain("20", "A", "A").PassRate("0"));
  s.Cell->SetCellKind(1, 20, 0, 5);
  s.Cell->SetCellExtraText(1, 20, 0, "Hint1:5:1:5:1");
  const Replay replay = ReplayCandidates(8, {{1, 1, 5, 0, 1, true}, {1, 1, 5, 0, 1, true, 1}}, 10);
  ASSERT_EQ(replay.Candidates.size(), 1u);
  SeedScope seed(8);
  s.Generator->Build();
  const ExpectedFill fill = ExpectFill(*s.Generator, replay.State,
                                       {{{{1, 5, 0}}, {2, 1, 2}}, {{{1, 5, 1}}, {2, 1, 2}}}, replay,
                                       {{2, 1, 2}, {2, 1, 2}});
  ExpectCells(*s.Cell, fill, replay);
  EXPECT_EQ(s.Cell->CellStyle(1, 5, 1), (std::vector<int32_t>{-1, 2, 2, 2}));
}

}  // namespace
