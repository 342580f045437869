// The full build of one table (build style 0): item preparation, out-of-tolerance candidates
// and picks, then the values.
//
// A call makes two passes over the table's items in list order. Pass 1 draws candidate cells
// from each item's pass rate; then at most FPickCount of them are picked at random. Pass 2
// writes a value into every cell of every item: a picked cell gets a value from the bands
// beyond its bounds (PickInBand) and the mark cell style when that value lies outside them,
// every other cell gets a value between the item's bounds (RandomBetween) and the normal cell
// style. Every value depends on the order of the draws from the library-wide random state, so
// the order below is fixed: pass 1 (column before row for every drawn pair), the picks, pass 2
// (items in list order, rows top down, columns left to right).
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "generator/CreateNum.h"
#include "rtl/Random.h"
#include "rtl/SysUtils.h"

namespace zalto {

namespace {

// One out-of-tolerance candidate or pick.
struct TACell {
  int32_t Col;  // -1 once the candidate has been taken as a pick
  int32_t Row;
  int32_t Sheet;  // the item sheet when the candidate was drawn
  double UpperLimit;
  double LowerLimit;
  double ValueA;
  double UpperBound;
  double LowerBound;
  double Factor;
};
using TACells = std::vector<TACell>;

// The check mark that an item with MarkRequired 1 needs in its check-mark cell.
const std::u16string kCheckMark = u"\u221A";

// A cell address as one key; the sheet is not part of it.
uint64_t PairKey(int32_t col, int32_t row) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(col)) << 32) | static_cast<uint32_t>(row);
}

// Wrap-around 32-bit addition, as the draws and the row addressing add.
int32_t WrapAdd(int32_t a, uint32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + b);
}

// The cell tests of pass 2 and of the check mark work on the UTF-16 text.
bool BlankText(const std::u16string& text) {
  for (char16_t c : text)
    if (c > 0x20) return false;
  return true;
}

// Real-to-text form of a value as UTF-16. The text is ASCII unless the locale's decimal
// separator is not, so the code-page conversion is needed only then.
std::u16string ValueText(double x) {
  const std::string ansi = rtl::FloatToStr(x);
  std::u16string wide;
  wide.reserve(ansi.size());
  for (char c : ansi) {
    if (static_cast<unsigned char>(c) >= 0x80) return rtl::AnsiToUtf16(ansi);
    wide.push_back(static_cast<char16_t>(c));
  }
  return wide;
}

// The duplicate test's key of a record: Row, ColFrom, ColTo, MarkRow and MarkCol with their
// length bytes, and the MarkRequired byte. Two records are equal on those six fields exactly
// when their keys are equal. The key lives in a fixed buffer: at most 37 bytes.
struct TDuplicateKey {
  uint8_t Size = 0;
  char Bytes[40];

  std::string_view View() const { return std::string_view(Bytes, Size); }
  bool operator==(const TDuplicateKey& other) const { return View() == other.View(); }

  template <int N>
  void Append(const TText<N>& text) {
    const std::string_view view = text.View();
    Bytes[Size++] = static_cast<char>(text.Len);
    std::memcpy(Bytes + Size, view.data(), view.size());
    Size = static_cast<uint8_t>(Size + view.size());
  }
};
static_assert(5 + 3 + 3 + 3 + 3 + 19 + 1 <= sizeof(TDuplicateKey::Bytes), "duplicate key room");

struct TDuplicateKeyHash {
  size_t operator()(const TDuplicateKey& key) const { return std::hash<std::string_view>()(key.View()); }
};

TDuplicateKey DuplicateKey(const TCheckItem& item) {
  TDuplicateKey key;
  key.Append(item.Row);
  key.Append(item.ColFrom);
  key.Append(item.ColTo);
  key.Append(item.MarkRow);
  key.Append(item.MarkCol);
  key.Bytes[key.Size++] = static_cast<char>(item.MarkRequired);
  return key;
}

// Where an item's values go, as the item preparation leaves it.
struct TItemPlace {
  int32_t Index;  // position in the list
  int32_t Sheet;  // the table's sheet, or the sheet of the item's own directive
  int32_t U;      // first and last column of the range that the item fills
  int32_t V;
};

// Attempts of one trial before the pairs repeat: every attempt takes two draws, so after 2^31
// attempts the random state is back where the trial started.
constexpr uint64_t kAttemptsPerCycle = uint64_t{1} << 31;

// Up to this many picks a cell's pick is found by going through their keys.
constexpr size_t kPickListLimit = 32;

// Room for the duplicate keys reserved ahead, at most this many.
constexpr size_t kSeenReserveLimit = 1 << 16;

}  // namespace

// The state of one full-build call: the scratch record, the candidates, the picks and the used
// cells, shared by all items of the table whatever their sheet.
class TFullBuildRun {
public:
  TFullBuildRun(TAutoZalto& owner, const TTableRun& table)
      : FOwner(owner), FCell(owner.Control()), FTable(table) {
    std::memset(&FScratch, 0, sizeof FScratch);
  }

  void Run() {
    Pass(&TFullBuildRun::DrawCandidates);  // pass 1: candidates
    ChoosePicks();
    Pass(&TFullBuildRun::WriteItem);  // pass 2: values
  }

private:
  // One pass: the item count read once, every item prepared afresh, Work for those it keeps.
  void Pass(void (TFullBuildRun::*work)(const TItemPlace&)) {
    const int32_t count = ListCount(FTable.List);
    FSeen.clear();
    FSeen.reserve(std::min(static_cast<size_t>(count), kSeenReserveLimit));
    for (int32_t i = 0; i < count; ++i) {
      TItemPlace place{};
      if (PrepareItem(i, place)) (this->*work)(place);
    }
  }

  // ---- item preparation -------------------------------------------------------------------

  // Copies record I into the scratch record and runs the duplicate, empty and check-mark tests,
  // the redirect directive and the column range. False when the item is skipped.
  bool PrepareItem(int32_t i, TItemPlace& place) {
    FScratch = ListItem(FTable.List, i);
    place.Index = i;
    place.Sheet = FTable.Sheet;
    std::string row1, col1, row2, col2;
    int32_t sheetNo = -1;

    // Duplicate test against the host's earlier records as they stand, skipped ones included:
    // FSeen holds the keys of records 0..i-1.
    if (!FSeen.insert(DuplicateKey(FScratch)).second) return false;

    // Empty test.
    if (FScratch.Row.Empty() || FScratch.ColFrom.Empty() || FScratch.ColTo.Empty()) return false;

    // Check-mark test.
    if (FScratch.MarkRequired == 1) {
      const int32_t markRow = rtl::StrToInt(FScratch.MarkRow.Str());
      if (FCell.GetCellText(ColIndex(FScratch.MarkCol.View()), markRow, place.Sheet) != kCheckMark)
        return false;
    }

    // Redirect directive in the extra text of a kind-5 first cell.
    const int32_t firstCol = ColIndex(FScratch.ColFrom.View());
    if (FCell.GetCellKind(firstCol, rtl::StrToInt(FScratch.Row.Str()), place.Sheet) == 5) {
      const std::u16string extra =
          FCell.GetCellExtraText(firstCol, rtl::StrToInt(FScratch.Row.Str()), place.Sheet);
      TAutoZalto::ParseHint(rtl::Utf16ToAnsi(extra), row1, col1, row2, col2, sheetNo);
      if (!row1.empty() && !col1.empty() && !row2.empty() && !col2.empty() && sheetNo != 0) {
        FScratch.Row.Assign(row1);
        FScratch.ColFrom.Assign(ColName(rtl::StrToInt(col1)));
        FScratch.ColTo.Assign(ColName(rtl::StrToInt(col2)));
        const uint32_t last = static_cast<uint32_t>(rtl::StrToIntDef(row2, -1));
        const uint32_t first = static_cast<uint32_t>(rtl::StrToIntDef(row1, -1));
        FScratch.RowCount.Assign(rtl::IntToStr(static_cast<int32_t>(last - first + 1u)));
        place.Sheet = sheetNo;
      }
    }

    // Column range: the whole range, or its first or second half (the middle column of an odd
    // count belongs to the second half).
    const int32_t c1 = ColIndex(FScratch.ColFrom.View());
    const int32_t c2 = ColIndex(FScratch.ColTo.View());
    const int32_t h = (c2 - c1 + 1) / 2;
    enum { kWhole, kFirstHalf, kSecondHalf } range = kWhole;
    if (FOwner.FMajorId != 3) {
      if (FOwner.FtoBuildDataStyleID == 0) range = kFirstHalf;
      else if (FOwner.FtoBuildDataStyleID == 1) range = kSecondHalf;
      else if (FOwner.FdistrictID == 0 || FOwner.FdistrictID == 46 || FOwner.FdistrictID == 99)
        range = kFirstHalf;
    }
    place.U = range == kSecondHalf ? c1 + h : c1;
    place.V = range == kFirstHalf ? c1 + h - 1 : c2;
    return true;
  }

  // ---- pass 1: candidates -------------------------------------------------------------------

  // The number of trials: ((1 - P / 100) * W) * 10000 rounded to an integer, divided by 10000
  // and truncated, all in extended precision; taken as a 32-bit count.
  static int32_t TrialCount(rtl::Extended passRate, int32_t columns) {
    const rtl::Ext scaled = (rtl::Ext(1) - rtl::Ext(passRate) / rtl::Ext(100)) * rtl::Ext(columns) *
                            rtl::Ext(10000);
    const int64_t rounded = rtl::Round(scaled);
    const int64_t trials = rtl::Trunc(rtl::Ext(rounded) / rtl::Ext(10000));
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(trials)));
  }

  void DrawCandidates(const TItemPlace& place) {
    const int32_t i = place.Index;
    const int32_t tableNo = FTable.TableNo;
    const rtl::Extended passRate = rtl::StrToFloat(FScratch.PassRate.Str());
    const int32_t columns = static_cast<int32_t>(static_cast<uint32_t>(place.V) -
                                                 static_cast<uint32_t>(place.U) + 1u);
    const int32_t trials = TrialCount(passRate, columns);
    if (trials <= 0) return;

    int32_t rowCount = 1;
    if (!rtl::TryStrToInt(FScratch.RowCount.Str(), rowCount)) rowCount = 1;
    const uint32_t colRange = static_cast<uint32_t>(columns);
    const uint32_t rowRange = static_cast<uint32_t>(rowCount) - 1u;

    // A trial ends only with a pair that no candidate of the table holds yet. Each drawn offset
    // lies below its range (0 for a range of 0), so the item can reach Choices pairs. Once none
    // of them is free, the item's remaining trials end without a candidate. Counting is needed
    // only when the trials could use up the item's pairs.
    const uint64_t choices = uint64_t{colRange == 0 ? 1u : colRange} * (rowRange == 0 ? 1u : rowRange);
    bool countFree = false;
    uint64_t usedInRange = 0;
    int32_t firstRow = 0;
    bool firstRowKnown = false;
    const std::string rowText = FScratch.Row.Str();
    if (choices <= FUsedCols.size() + static_cast<uint64_t>(trials) &&
        rtl::TryStrToInt(rowText, firstRow)) {
      // A bad first row ends the build at the first row draw; nothing to count then.
      countFree = true;
      usedInRange = CountUsedPairs(place.U, colRange, firstRow, rowRange, choices);
    }

    for (int32_t t = 0; t < trials; ++t) {
      if (countFree && usedInRange >= choices) return;
      int32_t col = 0, row = 0;
      bool found = false;
      for (uint64_t attempt = 0; attempt < kAttemptsPerCycle; ++attempt) {
        col = WrapAdd(place.U, rtl::RandomInt(colRange));
        if (!firstRowKnown) {
          firstRow = rtl::StrToInt(rowText);
          firstRowKnown = true;
        }
        row = WrapAdd(firstRow, rtl::RandomInt(rowRange));
        if (FUsedPairs.count(PairKey(col, row)) == 0) {
          found = true;
          break;
        }
      }
      // The pairs repeat from here on: the free pairs left are out of the draws' reach.
      if (!found) return;

      if (!FOwner.IsNotBasicItem(i, tableNo)) continue;
      if (!(FOwner.EvalUpperLimit(i, tableNo) <= 500000)) continue;
      if (!(FOwner.EvalUpperBound(i, tableNo) <= 500000)) continue;
      if (FOwner.ItemExcludeFlag(i, tableNo) != 0) continue;

      TACell candidate;
      candidate.Col = col;
      candidate.Row = row;
      candidate.Sheet = place.Sheet;
      candidate.UpperLimit = FOwner.EvalUpperLimit(i, tableNo);
      candidate.LowerLimit = FOwner.EvalLowerLimit(i, tableNo);
      candidate.ValueA = rtl::ToDouble(rtl::StrToFloat(FScratch.ValueA.Str()));
      candidate.UpperBound = FOwner.EvalUpperBound(i, tableNo);
      candidate.LowerBound = FOwner.EvalLowerBound(i, tableNo);
      candidate.Factor = rtl::ToDouble(rtl::StrToFloat(FScratch.Factor.Str()));
      FCandidates.push_back(candidate);
      FUsedCols.push_back(col);
      FUsedRows.push_back(row);
      FUsedPairs.insert(PairKey(col, row));
      ++usedInRange;
    }
  }

  // The used pairs among the Choices pairs that draws with ColRange and RowRange can give from
  // (U, FirstRow): by looking up each such pair, or by going through the used pairs, whichever
  // is shorter.
  uint64_t CountUsedPairs(int32_t u, uint32_t colRange, int32_t firstRow, uint32_t rowRange,
                          uint64_t choices) const {
    uint64_t used = 0;
    if (choices <= FUsedCols.size()) {
      const uint32_t cols = colRange == 0 ? 1u : colRange;
      const uint32_t rows = rowRange == 0 ? 1u : rowRange;
      for (uint32_t a = 0; a < cols; ++a)
        for (uint32_t b = 0; b < rows; ++b)
          used += FUsedPairs.count(PairKey(WrapAdd(u, a), WrapAdd(firstRow, b)));
    } else {
      for (size_t k = 0; k < FUsedCols.size(); ++k)
        if (InRange(FUsedCols[k], u, colRange) && InRange(FUsedRows[k], firstRow, rowRange)) ++used;
    }
    return used;
  }

  // Whether Value is First plus an offset that a draw with Range can give.
  static bool InRange(int32_t value, int32_t first, uint32_t range) {
    const uint32_t offset = static_cast<uint32_t>(value) - static_cast<uint32_t>(first);
    return range == 0 ? offset == 0 : offset < range;
  }

  // ---- picks ----------------------------------------------------------------------------------

  // Draws candidates at random until FPickCount picks are made, every candidate is taken, or no
  // untaken candidate is left (a candidate with column -1 looks taken from the start).
  void ChoosePicks() {
    const int64_t wanted = FOwner.FPickCount;
    size_t untaken = 0;
    for (const TACell& c : FCandidates)
      if (c.Col != -1) ++untaken;
    while (static_cast<int64_t>(FPicks.size()) < wanted && FPicks.size() < FCandidates.size() &&
           untaken > 0) {
      TACell& candidate =
          FCandidates[rtl::RandomInt(static_cast<uint32_t>(FCandidates.size()))];
      if (candidate.Col == -1) continue;
      FPicks.push_back(candidate);
      candidate.Col = -1;
      --untaken;
    }
    // No two candidates share a (column, row) pair, so neither do two picks: the first pick of
    // a cell is its only one.
    // A few picks are looked up in a list of their keys, more of them through a table.
    FPickKeys.reserve(FPicks.size());
    for (const TACell& pick : FPicks) {
      FPickKeys.push_back(PairKey(pick.Col, pick.Row));
      const uint32_t bit = FilterBit(pick.Col, pick.Row);
      FPickFilter[bit / 64] |= uint64_t{1} << (bit % 64);
    }
    if (FPicks.size() > kPickListLimit) {
      FPickIndex.reserve(FPicks.size());
      for (size_t k = 0; k < FPicks.size(); ++k) FPickIndex.emplace(FPickKeys[k], k);
    }
  }

  // A cell's bit in the pick filter: a cell whose bit no pick has set is no pick.
  static uint32_t FilterBit(int32_t col, int32_t row) {
    return (static_cast<uint32_t>(col) * 31u + static_cast<uint32_t>(row)) % 256u;
  }

  const TACell* FindPick(int32_t col, int32_t row, int32_t sheet) const {
    if (FPicks.empty()) return nullptr;
    const uint32_t bit = FilterBit(col, row);
    if ((FPickFilter[bit / 64] >> (bit % 64) & 1u) == 0) return nullptr;
    const uint64_t key = PairKey(col, row);
    size_t k = 0;
    if (FPicks.size() <= kPickListLimit) {
      while (k < FPickKeys.size() && FPickKeys[k] != key) ++k;
      if (k == FPickKeys.size()) return nullptr;
    } else {
      const auto it = FPickIndex.find(key);
      if (it == FPickIndex.end()) return nullptr;
      k = it->second;
    }
    const TACell& pick = FPicks[k];
    return pick.Sheet == sheet ? &pick : nullptr;
  }

  // ---- pass 2: values -------------------------------------------------------------------------

  void WriteItem(const TItemPlace& place) {
    const int32_t i = place.Index;
    const int32_t tableNo = FTable.TableNo;
    FOwner.GetItemValueA(i, tableNo);
    FOwner.GetItemFactor(i, tableNo);
    const double lowerLimit = FOwner.EvalLowerLimit(i, tableNo);
    const double upperLimit = FOwner.EvalUpperLimit(i, tableNo);
    const double lowerBound = FOwner.EvalLowerBound(i, tableNo);
    const double upperBound = FOwner.EvalUpperBound(i, tableNo);
    if (lowerLimit == 0 && upperLimit == 0 && lowerBound == 0 && upperBound == 0) return;

    int32_t rows = 1;
    if (!FScratch.RowCount.Empty() && !rtl::TryStrToInt(FScratch.RowCount.Str(), rows)) rows = 1;
    if (place.V < place.U) return;

    bool firstRowKnown = false;
    int32_t firstRow = 0;
    for (int32_t r = 0; r < rows; ++r) {
      if (!firstRowKnown) {
        firstRow = rtl::StrToInt(FScratch.Row.Str());
        firstRowKnown = true;
      }
      const int32_t row = WrapAdd(firstRow, static_cast<uint32_t>(r));
      for (int32_t col = place.U; col <= place.V; ++col) {
        // A cell with an extra text is not free: it ends the row.
        if (!FCell.GetCellExtraText(col, row, place.Sheet).empty()) break;
        FillCell(col, row, place.Sheet, upperBound, lowerBound);
      }
    }
  }

  void FillCell(int32_t col, int32_t row, int32_t sheet, double upperBound, double lowerBound) {
    const int32_t digits = FOwner.FDecimalNums;
    const bool noClear = FOwner.FNoClear;
    double x;
    if (const TACell* pick = FindPick(col, row, sheet)) {
      x = FOwner.PickInBand(digits, pick->UpperBound, pick->LowerBound, pick->Factor);
      if ((x > pick->UpperBound && x < 999999) || (x < pick->LowerBound && x > -999999))
        FCell.SetCellStyle(col, row, sheet, FOwner.FPickMarkB, 2, 2, 2);
      if (noClear && BlankText(FCell.GetCellText(col, row, sheet))) SetNormalStyle(col, row, sheet);
    } else {
      x = FOwner.RandomBetween(digits, upperBound, lowerBound);
      SetNormalStyle(col, row, sheet);
    }

    // Values beyond the write range leave the cell's content as it is.
    if (x < -999999 || x > 999999) return;
    if (noClear && FCell.GetCellText(col, row, sheet).empty()) {
      SetNormalStyle(col, row, sheet);
      return;
    }
    if (FTable.WriteNumbers) FCell.SetCellNumber(col, row, sheet, x);
    else FCell.SetCellText(col, row, sheet, ValueText(x));
  }

  void SetNormalStyle(int32_t col, int32_t row, int32_t sheet) {
    FCell.SetCellStyle(col, row, sheet, kStyleNormal[0], kStyleNormal[1], kStyleNormal[2],
                       kStyleNormal[3]);
  }

  TAutoZalto& FOwner;
  TCell& FCell;
  const TTableRun& FTable;
  TCheckItem FScratch;
  std::unordered_set<TDuplicateKey, TDuplicateKeyHash> FSeen;  // keys of the records before the item
  TACells FCandidates;
  TACells FPicks;
  // The used (column, row) pairs: two lists kept in step, and a set for the lookup.
  std::vector<int32_t> FUsedCols;
  std::vector<int32_t> FUsedRows;
  std::unordered_set<uint64_t> FUsedPairs;
  std::vector<uint64_t> FPickKeys;                   // the picks' (column, row) keys, in step
  uint64_t FPickFilter[4] = {0, 0, 0, 0};           // the picks' FilterBit bits
  std::unordered_map<uint64_t, size_t> FPickIndex;  // (column, row) -> pick, for many picks
};

void TAutoZalto::FullBuild(const TTableRun& table) {
  if (ListCount(table.List) == 0) return;
  TFullBuildRun run(*this, table);
  run.Run();
}

bool TAutoZalto::ParseHint(const std::string& s, std::string& row1, std::string& col1,
                           std::string& row2, std::string& col2, int32_t& sheetNo) {
  static const char kPrefix[] = "HINT";
  if (s.size() < 4) return false;
  for (size_t k = 0; k < 4; ++k) {
    char c = s[k];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (c != kPrefix[k]) return false;
  }
  std::string rest = s.substr(4);
  const size_t minus = rest.find('-');
  if (minus != std::string::npos) rest.erase(minus);

  sheetNo = -1;
  const size_t colon = rest.find(':');
  const std::string sheetText = colon == std::string::npos ? std::string() : rest.substr(0, colon);
  int32_t sheet = -1;
  if (!rtl::TryStrToInt(sheetText, sheet)) return false;
  sheetNo = sheet;
  rest.erase(0, colon + 1);

  // Row1, Col1, Row2 end at the next ":"; a part without one is empty. Col2 is the rest.
  for (std::string* part : {&row1, &col1, &row2}) {
    const size_t next = rest.find(':');
    if (next == std::string::npos) {
      part->clear();
    } else {
      *part = rest.substr(0, next);
      rest.erase(0, next + 1);
    }
  }
  col2 = rest;
  return true;
}

}  // namespace zalto
