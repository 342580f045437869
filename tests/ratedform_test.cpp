// The rated form ("fhcell"): scenarios on a small in-memory workbook with a fixed random state.
// Generated values are checked against draws worked out here from the random state: one draw
// per present group for its window, then one per value cell, each with no decimals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"

using namespace zalto;

namespace {

constexpr uint32_t kSeed = 20240611u;

// Design column, first value column and number of value cells of groups 1, 2 and 3.
struct TLayout {
  int DesignCol, FirstCol, Count;
  int UpperOffset, LowerOffset;
  bool ClampHi;
  double Half;
};
const TLayout kLayout[4] = {
    {0, 0, 0, 0, 0, false, 0},
    {2, 5, 5, 100, 15, false, 9},
    {3, 10, 2, 15, 15, true, 10},
    {4, 12, 2, 15, 15, true, 10},
};

bool Blank(const std::string& s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) > 0x20) return false;
  return true;
}

// A draw with no decimals: r from the random state, x = Lower + (Upper - Lower) * r in extended
// and stored, cut toward zero; above an Upper of 500000 capped at 1.5 * Lower rounded.
double DrawWhole(double upper, double lower) {
  const long double r = rtl::RandomReal();
  const double x = static_cast<double>(lower + (static_cast<long double>(upper) - lower) * r);
  double h = std::trunc(x);
  if (upper > 500000 && h > 1.5L * lower) h = static_cast<double>(std::nearbyint(1.5L * lower));
  return h;
}

std::string WholeText(double v) { return std::to_string(static_cast<long long>(v)); }

using TCellKey = std::pair<int, int>;  // column, row

// A generator on a one-sheet workbook marked as a rated form.
class Form {
public:
  Form() {
    F.Cell->AddSheet("Sheet1");
    F.Cell->PutText(1, 1, 0, "fhcell");
  }

  MemoryCell& Cell() { return *F.Cell; }
  std::string At(int col, int row) const { return F.Cell->Text(col, row, 0); }
  void Put(int col, int row, const std::string& text) { F.Cell->PutText(col, row, 0, text); }

  // Writes a group's design text and value cells (missing or empty texts stay empty).
  void Group(int row, int group, const std::string& design, std::vector<std::string> cells = {}) {
    const TLayout& g = kLayout[group];
    Put(g.DesignCol, row, design);
    cells.resize(static_cast<size_t>(g.Count));
    for (int i = 0; i < g.Count; ++i)
      if (!cells[static_cast<size_t>(i)].empty()) Put(g.FirstCol + i, row, cells[static_cast<size_t>(i)]);
  }

  // Works out every draw of the form from the random state Seed, in the form's order.
  void Model(uint32_t seed) {
    test::SeedScope scope(seed);
    FDraws.clear();
    FBlank.clear();
    for (int row = 8; row <= 15; ++row) {
      for (int group = 1; group <= 3; ++group) {
        const TLayout& g = kLayout[group];
        const std::string design = At(g.DesignCol, row);
        if (group == 1 ? design.empty() : Blank(design)) continue;
        const long double d = std::strtold(design.c_str(), nullptr);
        const double upper = static_cast<double>(d + g.UpperOffset);
        const double lower = static_cast<double>(d - g.LowerOffset);
        const double hi = g.ClampHi && !(upper > 0) ? 0.0 : upper;
        const double lo = lower > 0 ? lower : 0.0;
        const double c = DrawWhole(hi - g.Half, lo + g.Half);
        const double wHi = c + g.Half - 1, wLo = c - g.Half + 1;
        for (int i = 0; i < g.Count; ++i) {
          const TCellKey key{g.FirstCol + i, row};
          FDraws[key] = DrawWhole(wHi, wLo);
          FBlank[key] = Blank(At(key.first, key.second));
        }
      }
    }
    FModelEnd = rtl::RandSeed();
  }

  // Builds the form from Seed and checks every empty value cell against the worked-out draws
  // and the random state against the number of draws.
  void Run(uint32_t seed = kSeed, bool noClear = false) {
    Model(seed);
    {
      test::SeedScope scope(seed);
      if (noClear) F.Generator->BuildNoClear();
      else F.Generator->Build();
      EXPECT_EQ(rtl::RandSeed(), FModelEnd) << "number of draws";
    }
    for (const auto& [key, value] : FDraws) {
      if (!FBlank[key]) continue;
      EXPECT_EQ(At(key.first, key.second), WholeText(value)) << key.first << "," << key.second;
    }
  }

  // How many logged calls begin with Prefix.
  int Calls(const std::string& prefix) const {
    int n = 0;
    for (const std::string& line : F.Cell->Log())
      if (line.compare(0, prefix.size(), prefix) == 0) ++n;
    return n;
  }

  TAutoZalto& Generator() { return *F.Generator; }
  const std::map<TCellKey, double>& Draws() const { return FDraws; }
  double Draw(int col, int row) const { return FDraws.at({col, row}); }
  std::vector<int32_t> Style(int col, int row) const { return F.Cell->CellStyle(col, row, 0); }

private:
  test::SeparatorScope FSeparator{'.'};
  test::Fixture F;
  std::map<TCellKey, double> FDraws;
  std::map<TCellKey, bool> FBlank;
  uint32_t FModelEnd = 0;
};


// The logged calls that end a form: the design cells of rows From to 15, each read once, then
// the rate and the verdict written.
void AppendFormEnd(std::vector<std::string>& log, int from, const std::string& rate,
                   const std::string& verdict) {
  for (int row = from; row <= 15; ++row)
    for (int col = 2; col <= 4; ++col)
      log.push_back("GetCellText(" + std::to_string(col) + "," + std::to_string(row) + ",0)");
  log.push_back("SetCellText(3,37,0,\"" + rate + "\")");
  log.push_back("SetCellText(3,36,0,\"" + verdict + "\")");
}

const std::vector<int32_t> kNormal{-1, 2, 2, 2};
const std::vector<int32_t> kFailing{0, 2, 2, 2};

TEST(RatedForm, EmptyFormReadsOnlyTheDesignCellsAndEmptiesTheResults) {
  Form f;
  f.Put(3, 37, "50.00%");
  f.Put(3, 36, "合格");
  f.Put(5, 8, "12");
  f.Cell().ClearLog();
  {
    test::SeedScope scope(kSeed);
    EXPECT_TRUE(f.Generator().BuildRatedSheet());
    EXPECT_EQ(rtl::RandSeed(), kSeed);
  }
  std::vector<std::string> expected;
  AppendFormEnd(expected, 8, "", "");
  EXPECT_EQ(f.Cell().Log(), expected);
  EXPECT_EQ(f.At(3, 37), "");
  EXPECT_EQ(f.At(3, 36), "");
  EXPECT_EQ(f.At(5, 8), "12");
}

// The marker in any letter case, with build style 2 and under BuildNoClear: both fill alike.
TEST(RatedForm, RecognisedInAnyLetterCaseUnderBuildAndBuildNoClear) {
  Form a, b;
  a.Put(1, 1, "FhCeLl");
  b.Put(1, 1, "FHCELL");
  a.Generator().SetBuildStyle(2);
  for (Form* f : {&a, &b}) {
    f->Group(8, 1, "50");
    f->Group(8, 2, "10", {"", "12"});
  }
  a.Run(kSeed, /*noClear=*/true);
  b.Run(kSeed);
  EXPECT_EQ(a.At(3, 37), "100.00%");
  for (int col = 5; col <= 18; ++col) EXPECT_EQ(a.At(col, 8), b.At(col, 8)) << col;
}

TEST(RatedForm, AllWithinLimitsGivesFullRateAndPass) {
  Form f;
  f.Group(8, 1, "100", {"105", "95", "100", "100", "100"});
  f.Group(8, 2, "10", {"3", "10"});
  f.Group(8, 3, "20", {"27", "20"});
  f.Group(9, 1, "50");
  f.Group(10, 2, "10", {"  "});  // a value cell of spaces counts as empty
  f.Run();
  EXPECT_EQ(f.At(10, 10), WholeText(f.Draw(10, 10)));
  EXPECT_EQ(f.At(14, 8), "5");  // the first of the two largest distances
  EXPECT_EQ(f.At(15, 8), "10");
  EXPECT_EQ(f.At(16, 8), "7");  // -7 and 7: group 3 wins on equal magnitudes
  EXPECT_EQ(f.At(17, 8), "7");
  EXPECT_EQ(f.At(18, 8), "7");
  // Rows 9 and 10: deviation and ranges of the generated values.
  double dev = f.Draw(5, 9) - 50, high = f.Draw(5, 9), low = f.Draw(5, 9);
  for (int col = 6; col <= 9; ++col) {
    if (std::fabs(f.Draw(col, 9) - 50) > std::fabs(dev)) dev = f.Draw(col, 9) - 50;
    high = std::max(high, f.Draw(col, 9));
    low = std::min(low, f.Draw(col, 9));
  }
  EXPECT_EQ(f.At(14, 9), WholeText(dev));
  EXPECT_EQ(f.At(15, 9), WholeText(high - low));
  EXPECT_EQ(f.At(17, 10), WholeText(std::fabs(f.Draw(10, 10) - f.Draw(11, 10))));
  EXPECT_EQ(f.At(3, 37), "100.00%");
  EXPECT_EQ(f.At(3, 36), "合格");
  EXPECT_EQ(f.Calls("GetCellFlag"), 0);
  for (const auto& entry : f.Draws()) EXPECT_EQ(f.Style(entry.first.first, entry.first.second), kNormal);
}

// Forms with one failure and no deviation beyond its threshold.
TEST(RatedForm, PassRateAndVerdict) {
  const struct {
    const char* name;
    std::vector<std::pair<int, int>> groups;  // row, group; all around 10
    const char* rate;
    const char* verdict;
  } cases[] = {
      {"10 cells", {{8, 1}, {9, 1}}, "90.00%", "合格"},
      {"9 cells", {{8, 1}, {8, 2}, {8, 3}}, "88.89%", "不合格"},
      {"32 cells",
       {{8, 1}, {9, 1}, {10, 1}, {11, 1}, {8, 2}, {8, 3}, {9, 2}, {9, 3}, {10, 2}, {10, 3}},
       "96.88%", "合格"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Form f;
    for (const auto& [row, group] : c.groups) f.Group(row, group, "10");
    f.Put(5, 8, "-5.5");  // the failure
    f.Run();
    EXPECT_EQ(f.At(3, 37), c.rate);
    EXPECT_EQ(f.At(3, 36), c.verdict);
    EXPECT_EQ(f.Calls("GetCellFlag"), 1);
  }
}

// Limits are inclusive. The design value enters them unrounded: 8.3 - 15 is the number that
// -6.7 reads as, and 2.01 + 15 the one that 17.01 reads as.
TEST(RatedForm, LimitsAreInclusive) {
  const struct {
    int group;
    const char* design;
    const char* value;
    bool fails;
  } cases[] = {
      {1, "10", "-5", false},    {1, "10", "110", false},       {1, "10", "-5.5", true},
      {1, "10", "110.5", true},  {2, "10", "-5", false},        {2, "10", "25", false},
      {2, "10", "-5.5", true},   {3, "10", "25.5", true},       {3, "10", "-5", false},
      {2, "8.3", "-6.7", false}, {3, "2.01", "17.01", false},   {3, "2.01", "17.02", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.design) + " / " + c.value);
    Form f;
    const int col = kLayout[c.group].FirstCol;
    f.Group(8, c.group, c.design, {c.value});
    f.Run();
    EXPECT_EQ(f.At(col, 8), c.value);
    EXPECT_EQ(f.Calls("GetCellFlag"), c.fails ? 1 : 0);
    EXPECT_EQ(f.Style(col, 8), c.fails ? kFailing : kNormal);
    EXPECT_EQ(f.At(3, 37), !c.fails ? "100.00%" : c.group == 1 ? "80.00%" : "50.00%");
  }
}

TEST(RatedForm, FailingCellWithItsFlagSetTakesTheOtherStyle) {
  Form f;
  f.Group(8, 2, "10", {"30", "40"});
  f.Cell().SetCellFlag(10, 8, 0, 1);
  f.Cell().SetCellFlag(11, 8, 0, -1);
  f.Run();
  EXPECT_EQ(f.Style(10, 8), kNormal);
  EXPECT_EQ(f.Style(11, 8), kFailing);
  EXPECT_EQ(f.At(3, 37), "0.00%");
  EXPECT_EQ(f.At(3, 36), "不合格");
}

// Deviations of exactly 120 (group 1) and 18 (pair) are not beyond their thresholds. Such a
// deviation needs a failure; the other groups bring the form to eleven or twelve value cells.
TEST(RatedForm, DeviationThresholds) {
  const struct {
    int group;
    const char* design;
    const char* value;
    const char* deviation;
    const char* verdict;
  } cases[] = {
      {1, "10", "130", "120", "合格"},      {1, "10", "130.5", "120.5", "不合格"},
      {1, "130", "10", "-120", "合格"},     {1, "130", "9.5", "-120.5", "不合格"},
      {2, "30", "12", "-18", "合格"},       {2, "30", "11.5", "-18.5", "不合格"},
      {3, "30", "48", "18", "合格"},        {3, "30", "48.5", "18.5", "不合格"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.design) + " / " + c.value);
    Form f;
    f.Group(10, c.group, c.design, {c.value});
    if (c.group == 1) {
      f.Group(11, 2, "30");
      f.Group(11, 3, "30");
      f.Group(12, 2, "30");
    } else {
      f.Group(11, 1, "50");
      f.Group(12, 1, "50");
    }
    f.Run();
    EXPECT_EQ(f.At(c.group == 1 ? 14 : 16, 10), c.deviation);
    EXPECT_EQ(f.At(3, 37), c.group == 1 ? "90.91%" : "91.67%");
    EXPECT_EQ(f.At(3, 36), c.verdict);
  }
}

// Generated values are never tested, even when the window lies outside the limits: with the
// design value -20 and a first draw of 0 the window is drawn around 10, above the upper limit
// -5, so the pair deviation exceeds 18 and fails the form at 100.00%. Group 1 keeps a negative
// top of its band (-50 for the design value -150) and draws its window downwards from 9.
TEST(RatedForm, GeneratedValuesNeverFailButCanExceedTheThreshold) {
  Form f;
  f.Group(8, 2, "-20");
  f.Group(9, 1, "-150");
  f.Run(test::SeedForReal(0.0));
  EXPECT_GE(f.Draw(10, 8), 1);
  EXPECT_GE(f.Draw(11, 8), 1);
  for (int col = 5; col <= 9; ++col) EXPECT_LE(f.Draw(col, 9), 17) << col;
  EXPECT_EQ(f.Calls("GetCellFlag"), 0);
  for (const auto& entry : f.Draws()) EXPECT_EQ(f.Style(entry.first.first, entry.first.second), kNormal);
  EXPECT_EQ(f.At(3, 37), "100.00%");
  EXPECT_EQ(f.At(3, 36), "不合格");
}

TEST(RatedForm, FirstLargestDeviationAndRange) {
  const struct {
    std::vector<std::string> cells;
    const char* deviation;
    const char* range;
  } cases[] = {
      {{"105", "95", "100", "100", "100"}, "5", "10"},
      {{"95", "105", "100", "100", "100"}, "-5", "10"},
      {{"100", "100", "100", "100", "100"}, "0", "0"},
      {{"100", "101.5", "98.5", "102", "99"}, "2", "3.5"},
  };
  Form f;
  int row = 8;
  for (const auto& c : cases) f.Group(row++, 1, "100", c.cells);
  f.Run();
  row = 8;
  for (const auto& c : cases) {
    EXPECT_EQ(f.At(14, row), c.deviation) << row;
    EXPECT_EQ(f.At(15, row), c.range) << row;
    ++row;
  }
  EXPECT_EQ(f.At(3, 36), "合格");
}

TEST(RatedForm, PairDeviationTakesTheLargerMagnitudeAndGroupThreeOnATie) {
  const struct {
    std::vector<std::string> pairA, pairB;  // group 2 around 10, group 3 around 20
    const char* deviation;
  } cases[] = {
      {{"3", "10"}, {"27", "20"}, "7"},
      {{"2", "10"}, {"27", "20"}, "-8"},
      {{"17", "10"}, {"13", "20"}, "-7"},
      {{"10", "21"}, {"20", "20"}, "11"},
  };
  Form f;
  int row = 8;
  for (const auto& c : cases) {
    f.Group(row, 2, "10", c.pairA);
    f.Group(row, 3, "20", c.pairB);
    ++row;
  }
  f.Run();
  row = 8;
  for (const auto& c : cases) EXPECT_EQ(f.At(16, row++), c.deviation);
}

TEST(RatedForm, AbsentGroupsAreNeitherReadNorWritten) {
  Form f;
  // Row 8: group 2 only, column 4 holds spaces. Row 9: group 3 only, column 3 holds a tab.
  f.Group(8, 2, "10", {"12", "8"});
  f.Put(4, 8, "   ");
  f.Group(9, 3, "20", {"20", "26"});
  f.Put(3, 9, "\t");
  for (int row : {8, 9})
    for (int col : {5, 6, 7, 8, 9, 14, 15}) f.Put(col, row, "old");
  for (int col : {12, 13, 18}) f.Put(col, 8, "old");
  for (int col : {10, 11, 17}) f.Put(col, 9, "old");
  f.Cell().ClearLog();
  f.Run();
  EXPECT_EQ(f.At(16, 8), "2");
  EXPECT_EQ(f.At(17, 8), "4");
  EXPECT_EQ(f.At(16, 9), "6");
  EXPECT_EQ(f.At(18, 9), "6");
  const std::vector<int> untouched8{5, 6, 7, 8, 9, 12, 13, 14, 15, 18};
  const std::vector<int> untouched9{5, 6, 7, 8, 9, 10, 11, 14, 15, 17};
  for (int col : untouched8) EXPECT_EQ(f.At(col, 8), "old") << col;
  for (int col : untouched9) EXPECT_EQ(f.At(col, 9), "old") << col;
  for (const std::string& line : f.Cell().Log()) {
    for (int col : untouched8)
      EXPECT_EQ(line.find("(" + std::to_string(col) + ",8,"), std::string::npos) << line;
    for (int col : untouched9)
      EXPECT_EQ(line.find("(" + std::to_string(col) + ",9,"), std::string::npos) << line;
  }
  EXPECT_EQ(f.Calls("GetCellText(2,8,0)"), 1);
  EXPECT_EQ(f.Calls("GetCellText(3,8,0)"), 3);
  EXPECT_EQ(f.Calls("GetCellText(4,8,0)"), 1);
  EXPECT_EQ(f.Calls("GetCellText(3,9,0)"), 1);
  EXPECT_EQ(f.Calls("GetCellText(4,9,0)"), 3);
}

TEST(RatedForm, LettersCountAsZero) {
  Form f;
  f.Group(8, 2, "10", {"abc", "10"});  // limits -5 to 25: 0 passes
  f.Group(9, 2, "20", {"abc", "20"});  // limits 5 to 35: 0 fails
  f.Run();
  EXPECT_EQ(f.At(10, 8), "abc");
  EXPECT_EQ(f.At(10, 9), "abc");
  EXPECT_EQ(f.At(16, 8), "-10");
  EXPECT_EQ(f.At(17, 8), "10");
  EXPECT_EQ(f.Style(10, 8), kNormal);
  EXPECT_EQ(f.Style(10, 9), kFailing);
  EXPECT_EQ(f.At(3, 37), "75.00%");
}

TEST(RatedForm, RangeBeyondTheDoubleRangeIsMinusOne) {
  Form f;
  f.Group(8, 1, "10", {"1E308", "-1E308", "10", "10", "10"});
  f.Group(8, 3, "10", {"-1E308", "1E308"});
  f.Group(9, 2, "10", {"1E308", "1E308"});
  f.Run();
  EXPECT_EQ(f.At(15, 8), "-1");
  EXPECT_EQ(f.At(18, 8), "-1");
  EXPECT_EQ(f.At(14, 8), "1E308");
  EXPECT_EQ(f.At(16, 8), "-1E308");
  EXPECT_EQ(f.At(17, 9), "0");
  EXPECT_EQ(f.At(3, 37), "33.33%");  // the operation went on: 3 of 9 values pass
  EXPECT_EQ(f.At(3, 36), "不合格");
}

TEST(RatedForm, SpacesOnlyInColumnsThreeAndFourMakeTheGroupAbsent) {
  Form f;
  f.Put(3, 8, "  ");
  f.Put(4, 9, " ");
  f.Run();
  EXPECT_EQ(f.At(3, 37), "");
  EXPECT_EQ(f.At(3, 36), "");
  EXPECT_EQ(f.Calls("GetCellText(3,8,0)"), 1);
  EXPECT_EQ(f.Calls("GetCellText(4,9,0)"), 1);
}

// Errors that end the operation: cells written before stay, the rate and verdict keep their
// earlier texts.
TEST(RatedForm, ErrorsEndTheOperation) {
  const struct {
    const char* name;
    int group;
    const char* design;
    const char* value;
    const char* message;
  } cases[] = {
      {"column 2 of spaces", 1, "   ", "", "'   ' is not a valid floating point value"},
      {"design not a number", 2, "1O", "", "'1O' is not a valid floating point value"},
      {"design beyond the double range", 2, "1E400", "", "Floating point overflow"},
      {"value beyond the double range", 2, "10", "1E309", "Floating point overflow"},
      {"difference beyond the double range", 3, "-1E308", "1.7E308", "Floating point overflow"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Form f;
    f.Put(3, 37, "50.00%");
    f.Put(3, 36, "合格");
    f.Group(8, 1, "50");  // filled before the error
    f.Group(9, c.group, c.design, {c.value});
    test::SeedScope scope(kSeed);
    try {
      f.Generator().Build();
      ADD_FAILURE() << "no error";
    } catch (const rtl::Exception& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
    EXPECT_FALSE(f.At(5, 8).empty());
    EXPECT_FALSE(f.At(15, 8).empty());
    EXPECT_EQ(f.At(3, 37), "50.00%");
    EXPECT_EQ(f.At(3, 36), "合格");
  }
}

// The control calls of a form with one row of all three groups, in order.
TEST(RatedForm, ControlCallsInOrder) {
  Form f;
  f.Group(8, 1, "10", {"", "", "", "", "200"});
  f.Cell().SetCellFlag(9, 8, 0, 1);
  f.Group(8, 2, "10", {"", "abc"});
  f.Group(8, 3, "10", {"30", ""});
  f.Model(kSeed);
  f.Cell().ClearLog();
  {
    test::SeedScope scope(kSeed);
    f.Generator().BuildRatedSheet();
  }
  const auto at = [](int col) { return "(" + std::to_string(col) + ",8,0"; };
  std::vector<std::string> expected;
  const auto design = [&](int col) {
    for (int i = 0; i < 3; ++i) expected.push_back("GetCellText" + at(col) + ")");
  };
  const auto generated = [&](int col) {
    expected.push_back("SetCellStyle" + at(col) + ",-1,2,2,2)");
    expected.push_back("GetCellText" + at(col) + ")");
    expected.push_back("SetCellText" + at(col) + ",\"" + WholeText(f.Draw(col, 8)) + "\")");
  };
  const auto existing = [&](int col, const char* failStyle) {
    expected.push_back("SetCellStyle" + at(col) + ",-1,2,2,2)");
    expected.push_back("GetCellText" + at(col) + ")");
    expected.push_back("GetCellText" + at(col) + ")");
    if (failStyle == nullptr) return;
    expected.push_back("GetCellFlag" + at(col) + ")");
    expected.push_back("SetCellStyle" + at(col) + "," + failStyle + ",2,2,2)");
  };
  design(2);
  for (int col = 5; col <= 8; ++col) generated(col);
  existing(9, "-1");  // 200 fails; its flag is set
  double low = 200;
  for (int col = 5; col <= 8; ++col) low = std::min(low, f.Draw(col, 8));
  expected.push_back("SetCellText(14,8,0,\"190\")");
  expected.push_back("SetCellText(15,8,0,\"" + WholeText(200 - low) + "\")");
  design(3);
  generated(10);
  existing(11, nullptr);  // letters: 0 lies within -5 to 25
  design(4);
  existing(12, "0");  // 30 fails
  generated(13);
  // Group 2 holds a draw and 0, group 3 holds 30 and a draw, all around 10: the windows keep
  // the draws closer than 20, so group 3's 20 is the pair deviation.
  const double g10 = f.Draw(10, 8), g13 = f.Draw(13, 8);
  ASSERT_LT(std::fabs(g10 - 10), 20);
  ASSERT_LT(std::fabs(g13 - 10), 20);
  expected.push_back("SetCellText(16,8,0,\"20\")");
  expected.push_back("SetCellText(17,8,0,\"" + WholeText(std::fabs(g10)) + "\")");
  expected.push_back("SetCellText(16,8,0,\"20\")");
  expected.push_back("SetCellText(18,8,0,\"" + WholeText(std::fabs(30 - g13)) + "\")");
  AppendFormEnd(expected, 9, "77.78%", "不合格");
  EXPECT_EQ(f.Cell().Log(), expected);
}

}  // namespace
