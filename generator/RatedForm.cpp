// The rated form: a workbook whose cell (1,1) of sheet 0 reads "fhcell". Rows 8 to 15 of sheet 0
// hold up to three measurement groups each (a design value and its value cells). Empty value
// cells receive whole numbers drawn from a narrow window near the design value; values already
// there are tested against the group's limits, and failures are counted and styled. Each row
// gets its deviation and range results; the form gets a pass percentage (C37) and a verdict (C36).
#include <cmath>
#include <string>

#include "generator/CreateNum.h"
#include "rtl/Exceptions.h"
#include "rtl/Extended.h"
#include "rtl/SysUtils.h"

namespace zalto {

// The state of one BuildRatedSheet call; the deviation and range helpers read it and the
// deviation helpers set the exceeded flag.
struct TRatedState {
  int32_t ValueCount = 0;    // value cells of every present group in every row
  int32_t FailureCount = 0;  // existing values outside their group's limits
  bool Exceeded = false;     // a deviation beyond its threshold, in any row; never reset
  // The row's values: group 1 (columns 5..9), group 2 (10, 11), group 3 (12, 13).
  double Group1[5] = {0, 0, 0, 0, 0};
  double Group2[2] = {0, 0};
  double Group3[2] = {0, 0};
  // The row's design texts of columns 2, 3 and 4, in ANSI as first read in the row, untrimmed.
  std::string Design[3];
  double Rate = -1;  // the pass rate; -1 when the form has no value cell
};

namespace {

constexpr int32_t kSheet = 0;
constexpr int32_t kFirstRow = 8;
constexpr int32_t kLastRow = 15;
constexpr int32_t kRateCol = 3, kRateRow = 37;
constexpr int32_t kVerdictCol = 3, kVerdictRow = 36;
constexpr int32_t kGroupDeviationCol = 14, kGroupRangeCol = 15;
constexpr int32_t kPairDeviationCol = 16, kPairRangeACol = 17, kPairRangeBCol = 18;

// Relative tolerance of the deviation comparisons: the extended value nearest to 10^-16.
constexpr rtl::Extended kTolerance = 1e-16L;
// A group-1 deviation counts as exceeded above the extended number just above 120, a pair
// deviation above 18 (both under the tolerant comparison).
constexpr rtl::Extended kGroupThreshold = 120.0L + 0x1p-57L;
constexpr rtl::Extended kPairThreshold = 18.0L;

// Style argument A of a failing value: -1 when the cell's flag is above 0, otherwise 0.
constexpr int32_t kFailFlagged = -1;
constexpr int32_t kFailPlain = 0;

const char16_t kPass[] = u"合格";
const char16_t kFail[] = u"不合格";

// One measurement group of a row: its design column, its value columns, the offsets of its
// limits from the design value, whether the top of its generation band is replaced by 0 unless
// greater than 0, the half-width of its window, and whether its design text is trimmed before
// the presence test.
struct TGroupLayout {
  int32_t DesignCol;
  int32_t FirstValueCol;
  int32_t ValueCount;
  int UpperOffset;
  int LowerOffset;
  bool ClampHi;
  double Half;
  bool TrimDesign;
};
constexpr TGroupLayout kGroups[3] = {
    {2, 5, 5, 100, 15, false, 9, false},
    {3, 10, 2, 15, 15, true, 10, true},
    {4, 12, 2, 15, 15, true, 10, true},
};

// Empty once every character up to and including the space is removed from both ends.
bool IsBlank(const std::string& text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) > 0x20) return false;
  return true;
}
bool IsBlank(const std::u16string& text) {
  for (const char16_t c : text)
    if (c > 0x20) return false;
  return true;
}

// Tolerant order of two magnitudes: equal when |a - b| <= min(|a|, |b|) * 10^-16 in extended,
// otherwise the plain order. Returns -1, 0 or 1.
int CompareTolerant(rtl::Extended a, rtl::Extended b) {
  const rtl::Extended diff = std::fabs(rtl::XSub(a, b));
  const rtl::Extended smaller = std::fmin(std::fabs(a), std::fabs(b));
  if (diff <= rtl::XMul(smaller, kTolerance)) return 0;
  return a < b ? -1 : 1;
}

// The signed deviation of one group from its design value: the first value of largest distance
// from d, minus d. d is the design text read with default 0 and kept in extended; each
// difference is formed in extended and stored (a difference beyond the double range raises the
// overflow error).
double Deviation(const double* values, int count, const std::string& designText) {
  rtl::Extended d = 0;
  if (!rtl::TryStrToFloat(designText, d)) d = 0;
  double largest = rtl::ToDouble(rtl::XSub(values[0], d));
  for (int i = 0; i < count; ++i) {
    const double diff = rtl::ToDouble(rtl::XSub(values[i], d));
    if (CompareTolerant(std::fabs(diff), std::fabs(largest)) > 0) largest = diff;
  }
  return largest;
}

// Largest minus smallest value; -1 when the difference leaves the double range.
double Range(const double* values, int count) {
  double high = values[0];
  double low = values[0];
  for (int i = 1; i < count; ++i) {
    if (values[i] > high) high = values[i];
    if (values[i] < low) low = values[i];
  }
  try {
    return rtl::ToDouble(rtl::XSub(high, low));
  } catch (const rtl::EOverflow&) {
    return -1;
  }
}

std::u16string NumberText(double value) { return rtl::AnsiToUtf16(rtl::FloatToStr(value)); }

}  // namespace

// One pass over the form.
class TRatedFormRun {
public:
  TRatedFormRun(TAutoZalto& owner, TCell& cell, TRatedState& state)
      : FOwner(owner), FCell(cell), FState(state) {}

  void Run() {
    for (int32_t row = kFirstRow; row <= kLastRow; ++row) Row(row);
    Finish();
  }

private:
  std::string ReadAnsi(int32_t col, int32_t row) {
    return rtl::Utf16ToAnsi(FCell.GetCellText(col, row, kSheet));
  }
  void Write(int32_t col, int32_t row, const std::u16string& text) {
    FCell.SetCellText(col, row, kSheet, text);
  }

  void Row(int32_t row) {
    for (double& v : FState.Group1) v = 0.0;
    for (double& v : FState.Group2) v = 0.0;
    for (double& v : FState.Group3) v = 0.0;

    if (Group(kGroups[0], row, FState.Design[0], FState.Group1)) {
      Write(kGroupDeviationCol, row, NumberText(FOwner.GroupMaxDeviation(FState)));
      Write(kGroupRangeCol, row, NumberText(FOwner.GroupRange(FState)));
    }
    Group(kGroups[1], row, FState.Design[1], FState.Group2);
    Group(kGroups[2], row, FState.Design[2], FState.Group3);
    if (!IsBlank(FState.Design[1])) {
      Write(kPairDeviationCol, row, NumberText(FOwner.PairMaxDeviation(FState)));
      Write(kPairRangeACol, row, NumberText(FOwner.PairRangeA(FState)));
    }
    if (!IsBlank(FState.Design[2])) {
      Write(kPairDeviationCol, row, NumberText(FOwner.PairMaxDeviation(FState)));
      Write(kPairRangeBCol, row, NumberText(FOwner.PairRangeB(FState)));
    }
  }

  // Reads the group's design text and holds it for the row; when the group is present, works
  // out its limits and window and runs its value cells. True when the group is present.
  bool Group(const TGroupLayout& g, int32_t row, std::string& design, double* values) {
    design = ReadAnsi(g.DesignCol, row);
    if (g.TrimDesign ? IsBlank(design) : design.empty()) return false;

    // The design value is read afresh for each limit, used in extended and never stored.
    const double upper = rtl::ToDouble(rtl::XAdd(rtl::StrToFloat(ReadAnsi(g.DesignCol, row)), g.UpperOffset));
    const double lower = rtl::ToDouble(rtl::XSub(rtl::StrToFloat(ReadAnsi(g.DesignCol, row)), g.LowerOffset));
    double hi = g.ClampHi ? (upper > 0 ? upper : 0.0) : upper;
    double lo = lower > 0 ? lower : 0.0;
    FOwner.NarrowRange(hi, lo, g.Half);

    for (int32_t i = 0; i < g.ValueCount; ++i)
      ValueCell(g.FirstValueCol + i, row, lower, upper, lo, hi, values[i]);
    return true;
  }

  // One value cell: a draw for every cell; an empty cell receives the drawn value, any other
  // keeps its text and has its value tested against the limits (both inclusive).
  void ValueCell(int32_t col, int32_t row, double lower, double upper, double lo, double hi,
                 double& value) {
    ++FState.ValueCount;
    FCell.SetCellStyle(col, row, kSheet, kStyleNormal[0], kStyleNormal[1], kStyleNormal[2],
                       kStyleNormal[3]);
    value = FOwner.RandomBetween(0, hi, lo);
    if (IsBlank(FCell.GetCellText(col, row, kSheet))) {
      Write(col, row, NumberText(value));
      return;
    }
    value = rtl::StrToFloatDef(ReadAnsi(col, row), 0);
    if (value > upper || value < lower) {
      ++FState.FailureCount;
      const int32_t a = FCell.GetCellFlag(col, row, kSheet) > 0 ? kFailFlagged : kFailPlain;
      FCell.SetCellStyle(col, row, kSheet, a, kStyleNormal[1], kStyleNormal[2], kStyleNormal[3]);
    }
  }

  // The pass percentage and the verdict; both texts are emptied when the form has no value cell.
  void Finish() {
    const int32_t n = FState.ValueCount;
    if (n != 0) {
      const rtl::Extended passed = n - FState.FailureCount;
      FState.Rate = rtl::ToDouble(rtl::XMul(rtl::XDiv(passed, n), 100));
      Write(kRateCol, kRateRow, rtl::AnsiToUtf16(rtl::FormatFloat00(FState.Rate) + "%"));
    } else {
      FState.Rate = -1;
      Write(kRateCol, kRateRow, std::u16string());
    }
    if (FState.Rate != -1) {
      const bool pass = rtl::Trunc(FState.Rate) >= 90 && !FState.Exceeded;
      Write(kVerdictCol, kVerdictRow, pass ? kPass : kFail);
    } else {
      Write(kVerdictCol, kVerdictRow, std::u16string());
    }
  }

  TAutoZalto& FOwner;
  TCell& FCell;
  TRatedState& FState;
};

bool TAutoZalto::BuildRatedSheet() {
  TRatedState state;
  TRatedFormRun(*this, Control(), state).Run();
  return true;
}

// Narrows the band [Lo, Hi] to a window of whole numbers around a point drawn from Lo + Half
// towards Hi - Half: [c - Half + 1, c + Half - 1].
bool TAutoZalto::NarrowRange(double& hi, double& lo, double half) {
  const double c = RandomBetween(0, rtl::ToDouble(rtl::XSub(hi, half)), rtl::ToDouble(rtl::XAdd(lo, half)));
  hi = rtl::ToDouble(rtl::XSub(rtl::XAdd(c, half), 1));
  lo = rtl::ToDouble(rtl::XAdd(rtl::XSub(c, half), 1));
  return true;
}

double TAutoZalto::GroupMaxDeviation(TRatedState& state) {
  const double deviation = Deviation(state.Group1, 5, state.Design[0]);
  if (CompareTolerant(std::fabs(deviation), kGroupThreshold) > 0) state.Exceeded = true;
  return deviation;
}

double TAutoZalto::GroupRange(TRatedState& state) { return Range(state.Group1, 5); }

// The deviation of groups 2 and 3 together: group 2's when its magnitude is the larger,
// otherwise group 3's. An absent group has values 0 and a design text reading as 0.
double TAutoZalto::PairMaxDeviation(TRatedState& state) {
  const double d2 = Deviation(state.Group2, 2, state.Design[1]);
  const double d3 = Deviation(state.Group3, 2, state.Design[2]);
  const double deviation = std::fabs(d2) > std::fabs(d3) ? d2 : d3;
  if (CompareTolerant(std::fabs(deviation), kPairThreshold) > 0) state.Exceeded = true;
  return deviation;
}

double TAutoZalto::PairRangeA(TRatedState& state) { return Range(state.Group2, 2); }
double TAutoZalto::PairRangeB(TRatedState& state) { return Range(state.Group3, 2); }

}  // namespace zalto
