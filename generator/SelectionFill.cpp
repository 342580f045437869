// The selection fill (build style 1): the cells of the host's selection, in the rows of every item
// whose first row lies in the selection and whose columns cover the selection's columns, receive
// values drawn between the item's generation bounds, finished to DecimalNums decimals.
#include "generator/SelectionFill.h"

#include <cmath>
#include <cstring>
#include <string>

#include "generator/CreateNum.h"
#include "rtl/Random.h"
#include "rtl/SysUtils.h"

namespace zalto {

namespace {

using rtl::Extended;

// Items whose bounds reach these values (the failed and absent evaluations) are not filled.
constexpr double kGuardLimit = 999999999.0;
// Above this upper bound a value beyond 1.5 times the lower bound is capped.
constexpr double kCapThreshold = 500000.0;
// The longest run of "5"s that the digit completion writes out in full. Far fewer already make a
// text that no conversion reads (its digits overflow the extended accumulator), so a longer run
// would only make the error's text longer.
constexpr int32_t kLongestCompletion = 1 << 16;

// A range for an integer draw: the value rounded half to even, its low 32 bits read as unsigned.
uint32_t DrawRange(Extended x) { return static_cast<uint32_t>(rtl::Round(x)); }

// f * 0.00001 + t, in extended.
Extended Fraction(uint32_t f, uint32_t t) {
  return rtl::XAdd(rtl::XMul(static_cast<Extended>(f), kFifthDecimal), static_cast<Extended>(t));
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// ---- The walks -------------------------------------------------------------------------------
//
// A walk moves V in steps of 0.000001 until its test fails. Its candidates are V -/+ P with
// P = k * step formed in extended, each stored as a double; they move monotonically with k, and
// so does the test, so the walk ends at the least k whose candidate fails the test. That k is
// estimated from the distance and then pinned down by testing candidates around it (galloping,
// then bisection), so a walk of 10^12 steps costs a few dozen tests at most.
//
// Beyond k = 2^64 - 1 the offsets exceed 2^44, where the extended grid is coarser than a step:
// every grid value above the last integer offset is then some k * step, so the least failing
// offset is found by bisecting over the extended values themselves.
class TWalk {
public:
  // Down: continue while V - (bound - 0.001) > step; up: while V - (bound + 0.001) < step.
  TWalk(double v, double bound, bool up)
      : FStart(v), FUp(up),
        FLimit(up ? rtl::XAdd(bound, kBandMargin) : rtl::XSub(bound, kBandMargin)) {}

  double Run() const {
    if (!ContinuesAt(0)) return FStart;
    constexpr uint64_t kMaxSteps = ~uint64_t{0};
    // Estimate: the candidate reaches the limit after about distance / step steps; the test
    // compares with one step beyond (down) or short of (up) it.
    const Extended distance = FUp ? rtl::XSub(FLimit, FStart) : rtl::XSub(FStart, FLimit);
    const Extended steps = rtl::XAdd(rtl::XDiv(distance, kWalkStep), FUp ? 1 : -1);
    uint64_t guess = 1;
    if (steps > 1) {
      const Extended whole = std::ceil(steps);
      guess = whole < 0x1p64L ? static_cast<uint64_t>(whole) : kMaxSteps;
    }

    // lo continues, hi fails.
    uint64_t lo = 0, hi = guess;
    if (ContinuesAt(guess)) {
      lo = guess;
      for (uint64_t stride = 1;; stride = stride > kMaxSteps / 2 ? kMaxSteps : stride * 2) {
        if (lo == kMaxSteps) return RunBeyond();
        hi = kMaxSteps - lo < stride ? kMaxSteps : lo + stride;
        if (!ContinuesAt(hi)) break;
        lo = hi;
      }
    } else {
      for (uint64_t stride = 1;; stride = stride > kMaxSteps / 2 ? kMaxSteps : stride * 2) {
        lo = hi > stride ? hi - stride : 0;
        if (ContinuesAt(lo)) break;  // k = 0 continues, so this ends
        hi = lo;
      }
    }
    while (hi - lo > 1) {
      const uint64_t mid = lo + (hi - lo) / 2;
      if (ContinuesAt(mid)) lo = mid;
      else hi = mid;
    }
    return rtl::ToDouble(At(Offset(hi)));
  }

private:
  static Extended Offset(uint64_t k) { return rtl::XMul(static_cast<Extended>(k), kWalkStep); }

  Extended At(Extended offset) const {
    return FUp ? rtl::XAdd(FStart, offset) : rtl::XSub(FStart, offset);
  }

  // The test on the candidate stored as a double. A candidate beyond the double range (stored
  // as an infinity here) lies past every limit, so the test fails for it; it can only be the
  // walk's end, whose store then raises the overflow error.
  bool Continues(Extended offset) const {
    const double w = static_cast<double>(At(offset));
    const Extended diff = rtl::XSub(w, FLimit);
    return FUp ? diff < kWalkStep : diff > kWalkStep;
  }
  bool ContinuesAt(uint64_t k) const { return Continues(Offset(k)); }

  double RunBeyond() const {
    Extended lo = Offset(~uint64_t{0});
    Extended hi = rtl::XMul(lo, 2);
    while (Continues(hi)) {
      lo = hi;
      hi = rtl::XMul(hi, 2);
    }
    for (;;) {
      const Extended mid = rtl::XAdd(lo, rtl::XDiv(rtl::XSub(hi, lo), 2));
      if (!(mid > lo && mid < hi)) break;
      if (Continues(mid)) lo = mid;
      else hi = mid;
    }
    return rtl::ToDouble(At(hi));
  }

  double FStart;     // the value the walk starts from
  bool FUp;
  Extended FLimit;  // the bound moved out by the band margin
};

}  // namespace

double WalkDown(double v, double upper) { return TWalk(v, upper, false).Run(); }
double WalkUp(double v, double lower) { return TWalk(v, lower, true).Run(); }

double CompleteDigits(TAutoZalto& generator, double v, int32_t n) {
  const std::string p = rtl::FloatToStr(v);
  if (p.find('.') != std::string::npos) {
    const int32_t c = generator.DecimalCount(v);
    if (c < n) {
      const int64_t times = static_cast<int64_t>(n) - c;
      for (int64_t i = 0; i < times; ++i) {
        const double next = rtl::ToDouble(rtl::StrToFloat(rtl::FloatToStr(v) + "3"));
        // A value that reads back as itself repeats on every further pass.
        const bool settled = SameBits(next, v);
        v = next;
        if (settled) break;
      }
    }
  } else if (n > 0) {
    if (n > kLongestCompletion)
      rtl::RaiseInvalidFloat(p + "." + std::string(kLongestCompletion, '5') + "...");
    v = rtl::ToDouble(rtl::StrToFloat(p + "." + std::string(static_cast<size_t>(n), '5')));
  }
  return v;
}

// One call of the selection fill: the value carried from cell to cell and the current item's
// bounds.
class TSelectionFillRun {
public:
  TSelectionFillRun(TAutoZalto& generator, TList* list, int32_t tableNo, int32_t sheet)
      : FGen(generator), FCell(generator.Control()), FList(list), FTableNo(tableNo),
        FSheet(sheet), FDecimals(generator.FDecimalNums) {}

  void Run() {
    const int32_t count = ListCount(FList);
    for (int32_t i = 0; i < count; ++i) FillItem(i);
  }

private:
  void FillItem(int32_t index) {
    const TCheckItem item = ListItem(FList, index);
    if (item.Row.Empty() || item.ColFrom.Empty() || item.ColTo.Empty()) return;
    const int32_t r0 = rtl::StrToInt(item.Row.Str());
    if (r0 > FGen.FSelEndR) return;
    if (r0 < FGen.FSelStartR) return;
    if (item.MarkRequired == 1) {
      const int32_t markCol = ColIndex(item.MarkCol.View());
      const int32_t markRow = rtl::StrToInt(item.MarkRow.Str());
      if (FCell.GetCellText(markCol, markRow, FSheet) != u"\u221A") return;
    }
    if (ColIndex(item.ColFrom.View()) > FGen.FSelStartC) return;
    if (ColIndex(item.ColTo.View()) < FGen.FSelEndC) return;

    const double a = FGen.EvalLowerLimit(index, FTableNo);
    const double c = FGen.EvalUpperLimit(index, FTableNo);
    FLowerBound = FGen.EvalLowerBound(index, FTableNo);
    FUpperBound = FGen.EvalUpperBound(index, FTableNo);
    int32_t rowCount = 1;
    if (!item.RowCount.Empty() && !rtl::TryStrToInt(item.RowCount.Str(), rowCount)) rowCount = 1;
    if (!(FUpperBound < kGuardLimit && c < kGuardLimit && FLowerBound > -kGuardLimit &&
          a > -kGuardLimit))
      return;
    if (rowCount < 1) return;
    if (FGen.FSelEndC < FGen.FSelStartC) return;  // no column to fill in any row

    for (int32_t r = 0; r < rowCount; ++r) {
      // Rows wrap like the platform's 32-bit integers.
      const int32_t row = static_cast<int32_t>(static_cast<uint32_t>(r0) + static_cast<uint32_t>(r));
      for (int64_t col64 = FGen.FSelStartC; col64 <= FGen.FSelEndC; ++col64) {
        const int32_t col = static_cast<int32_t>(col64);
        // A cell with an extra text is not free: it and the rest of the row stay as they are.
        if (!FCell.GetCellExtraText(col, row, FSheet).empty()) break;
        if (std::fabs(FUpperBound) >= 1 || std::fabs(FLowerBound) >= 1) DrawWide();
        else DrawSmall();
        Finish();
        FCell.SetCellText(col, row, FSheet, rtl::AnsiToUtf16(rtl::FloatToStr(FValue)));
        FCell.SetCellStyle(col, row, FSheet, kStyleNormal[0], kStyleNormal[1], kStyleNormal[2],
                           kStyleNormal[3]);
      }
    }
  }

  // Values of 1 or more: an integer part below the bound's magnitude (or below 9 when both bounds
  // are set) and five decimals, taken from the upper bound or added to the lower bound, rounded
  // to DecimalNums decimals. With the upper bound below 0 and no lower bound, or the upper bound 0
  // and the lower bound above 0, nothing is drawn and the carried value stays.
  void DrawWide() {
    // Decimals for the rounding: the low 8 bits of -DecimalNums read as a signed number give
    // -decimals.
    const int32_t shift =
        static_cast<int8_t>(static_cast<uint8_t>(0u - static_cast<uint32_t>(FDecimals)));
    const int32_t decimals = -shift;
    if (FUpperBound > 0 && FLowerBound == 0) {
      const uint32_t t = rtl::RandomInt(DrawRange(std::fabs(FUpperBound)));
      const uint32_t f = rtl::RandomInt(99999);
      FValue =
          rtl::RoundToDecimals(rtl::ToDouble(rtl::XSub(FUpperBound, Fraction(f, t))), decimals);
    } else if (FUpperBound == 0 && FLowerBound < 0) {
      const uint32_t t = rtl::RandomInt(DrawRange(std::fabs(FLowerBound)));
      const uint32_t f = rtl::RandomInt(99999);
      FValue =
          rtl::RoundToDecimals(rtl::ToDouble(rtl::XAdd(Fraction(f, t), FLowerBound)), decimals);
    } else if (FUpperBound != 0 && FLowerBound != 0) {
      const uint32_t s = rtl::RandomInt(2);
      const uint32_t t = rtl::RandomInt(9);
      const uint32_t f = rtl::RandomInt(99999);
      const Extended x = s == 0 ? rtl::XSub(FUpperBound, Fraction(f, t))
                                : rtl::XAdd(Fraction(f, t), FLowerBound);
      FValue = rtl::RoundToDecimals(rtl::ToDouble(x), decimals);
    }
  }

  // Values below 1: the bounds scaled by 10^(decimals + 2) (a bound with 4 or more decimals is
  // first cut to 3), an integer drawn from the scaled bounds, and the result scaled back by the
  // upper bound's power. The cut bounds hold for the rest of the item.
  void DrawSmall() {
    int32_t l = FGen.DecimalCount(FUpperBound) + 2;
    if (l >= 6) {
      FUpperBound = FGen.TruncDecimals(3, FUpperBound);
      l = 5;
    }
    int32_t m = FGen.DecimalCount(FLowerBound) + 2;
    if (m >= 6) {
      FLowerBound = FGen.TruncDecimals(3, FLowerBound);
      m = 5;
    }
    const double su = rtl::ToDouble(rtl::XMul(rtl::IntPower(10, l), FUpperBound));
    const double sl = rtl::ToDouble(rtl::XMul(rtl::IntPower(10, m), FLowerBound));
    if (FUpperBound > 0 && FLowerBound == 0) {
      const uint32_t t = rtl::RandomInt(DrawRange(rtl::XDiv(su, 2)));
      FValue = rtl::ToDouble(rtl::XSub(su, static_cast<Extended>(t)));
    } else if (FUpperBound == 0 && FLowerBound < 0) {
      const uint32_t t = rtl::RandomInt(DrawRange(std::fabs(sl)));
      FValue = rtl::ToDouble(rtl::XAdd(static_cast<Extended>(t), sl));
    } else if (FUpperBound != 0 && FLowerBound != 0) {
      // The range comes from the upper bound on both sides; a negative one reads as unsigned.
      const uint32_t s = rtl::RandomInt(2);
      const uint32_t t = rtl::RandomInt(DrawRange(rtl::XDiv(su, 3)));
      FValue = rtl::ToDouble(s == 0 ? rtl::XSub(su, static_cast<Extended>(t))
                                : rtl::XAdd(static_cast<Extended>(t), sl));
    }
    // Scaled back by 10^l also when nothing was drawn; an arithmetic fault leaves it unscaled.
    try {
      FValue = rtl::ToDouble(rtl::XDiv(FValue, rtl::IntPower(10, l)));
    } catch (const rtl::EInvalidOp&) {
    } catch (const rtl::EZeroDivide&) {
    } catch (const rtl::EOverflow&) {
    }
  }

  // Cap, digit completion, the walks back to the band, and truncation to DecimalNums decimals.
  void Finish() {
    const Extended capped = rtl::XMul(1.5, FLowerBound);
    if (FUpperBound > kCapThreshold && capped < FValue)
      FValue = static_cast<double>(rtl::Round(capped));
    FValue = CompleteDigits(FGen, FValue, FDecimals);
    FValue = WalkDown(FValue, FUpperBound);
    FValue = WalkUp(FValue, FLowerBound);
    FValue = FGen.TruncDecimals(FDecimals, FValue);
  }

  TAutoZalto& FGen;
  TCell& FCell;
  TList* FList;
  int32_t FTableNo;
  int32_t FSheet;
  int32_t FDecimals;
  double FValue = 0;       // carried from cell to cell and from item to item
  double FLowerBound = 0;  // the current item's lower and upper generation bounds
  double FUpperBound = 0;
};

void TAutoZalto::FillSelection(TList* list, int32_t tableNo, int32_t sheet) {
  TSelectionFillRun(*this, list, tableNo, sheet).Run();
}

}  // namespace zalto
