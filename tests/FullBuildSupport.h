// Helpers of the full-build scenario tests: a small main-table workbook, reading the control
// log back as cells, and an independent replay of the candidate and pick draws.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "TestSupport.h"

namespace zalto::test::fullbuild {

// A generator on an in-memory workbook whose sheet 0 is the main table. Whole column ranges,
// no clearing (districtID 22), two decimals, mark style argument 9.
struct Scenario : Fixture {
  ItemList Items;
  Scenario() {
    Cell->AddSheet("主表");
    Generator->SetMylist_Mtable(Items.List());
    Generator->SetMajorId(3);
    Generator->SetdistrictID(22);
    Generator->SetDecimalNums(2);
    Generator->SetPickMark(0, 9);
  }
};

// An item that draws no candidate (pass rate 100) with bounds taken from its limits 1 and 2.
inline Item Plain(const std::string& row, const std::string& from, const std::string& to) {
  return Item().Row(row).Cols(from, to).PassRate("100").ValueA("0").Factor("2").Limits("1", "2");
}

inline constexpr int32_t kMarkStyle = 9;

// The number of steps of the random state from From to To, or -1 beyond Limit steps.
inline int StepsBetween(uint32_t from, uint32_t to, int limit = 1000000) {
  for (int n = 0; n <= limit; ++n) {
    if (from == to) return n;
    from = from * 134775813u + 1u;
  }
  return -1;
}

struct CellAt {
  int32_t Col, Row, Sheet;
  friend bool operator<(const CellAt& a, const CellAt& b) {
    return std::tie(a.Col, a.Row, a.Sheet) < std::tie(b.Col, b.Row, b.Sheet);
  }
  friend bool operator==(const CellAt& a, const CellAt& b) {
    return a.Col == b.Col && a.Row == b.Row && a.Sheet == b.Sheet;
  }
};

// The cells of columns C1..C2 and rows R1..R2 of a sheet, row by row.
inline std::vector<CellAt> Block(int32_t c1, int32_t c2, int32_t r1, int32_t r2, int32_t sheet = 0) {
  std::vector<CellAt> cells;
  for (int32_t r = r1; r <= r2; ++r)
    for (int32_t c = c1; c <= c2; ++c) cells.push_back(CellAt{c, r, sheet});
  return cells;
}

inline std::vector<CellAt> Join(std::vector<CellAt> a, const std::vector<CellAt>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// One logged control call: its operation, its leading integer arguments and its text argument.
struct Call {
  std::string Op;
  std::vector<long long> Ints;
  std::string Text;
  CellAt At() const {
    return CellAt{static_cast<int32_t>(Ints.at(0)), static_cast<int32_t>(Ints.at(1)),
                  static_cast<int32_t>(Ints.at(2))};
  }
  bool IsStyle(const std::vector<long long>& abcd) const {
    return Op == "SetCellStyle" && Ints.size() == 7 &&
           std::vector<long long>(Ints.begin() + 3, Ints.end()) == abcd;
  }
};

inline std::vector<Call> Calls(const MemoryCell& cell) {
  std::vector<Call> calls;
  for (const std::string& line : cell.Log()) {
    Call call;
    const size_t open = line.find('(');
    call.Op = line.substr(0, open);
    std::string args = line.substr(open + 1, line.size() - open - 2);
    const size_t quote = args.find('"');
    if (quote != std::string::npos) {
      call.Text = args.substr(quote + 1, args.size() - quote - 2);
      args.erase(quote);
    }
    size_t pos = 0;
    while (pos < args.size()) {
      const size_t comma = args.find(',', pos);
      const std::string piece = args.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
      if (!piece.empty()) call.Ints.push_back(std::strtoll(piece.c_str(), nullptr, 10));
      if (comma == std::string::npos) break;
      pos = comma + 1;
    }
    calls.push_back(call);
  }
  return calls;
}

// The cells of the calls of operation Op, in call order.
inline std::vector<CellAt> CellsOf(const MemoryCell& cell, const std::string& op) {
  std::vector<CellAt> cells;
  for (const Call& c : Calls(cell))
    if (c.Op == op) cells.push_back(c.At());
  return cells;
}

// Cells that the writing pass examined (extra text read) but did not give the normal style:
// without BuildNoClear these are exactly the picked cells. Needs no clearing and no directive.
inline std::set<CellAt> PickedCells(const MemoryCell& cell) {
  std::set<CellAt> examined, normal;
  for (const Call& c : Calls(cell)) {
    if (c.Op == "GetCellExtraText") examined.insert(c.At());
    if (c.IsStyle({-1, 2, 2, 2})) normal.insert(c.At());
  }
  std::set<CellAt> picked;
  for (const CellAt& at : examined)
    if (normal.count(at) == 0) picked.insert(at);
  return picked;
}

// ---- an independent replay of the candidate draws and the picks ----------------------------

struct DrawnItem {
  int32_t U;          // first column
  uint32_t ColRange;  // range of the column draw (the number of columns)
  int32_t FirstRow;
  uint32_t RowRange;  // range of the row draw (row count - 1)
  int32_t Trials;
  bool Accepted;  // whether a free pair becomes a candidate
  int32_t Sheet = 0;
};

struct Replay {
  std::vector<CellAt> Candidates;
  std::vector<size_t> CandidateItems;  // the item (index into the replayed items) of each
  std::vector<CellAt> Picks;           // in the order drawn
  std::vector<size_t> PickItems;
  uint32_t State = 0;  // the random state after the picks
};

// Draws column then row for every trial, redrawing pairs that a candidate already holds (on any
// sheet); an item whose pairs are all held ends its trials. Then picks at random among the
// untaken candidates (column -1 counts as taken).
inline Replay ReplayCandidates(uint32_t seed, const std::vector<DrawnItem>& items,
                               int32_t pickCount) {
  const uint32_t saved = rtl::RandSeed();
  rtl::SetRandSeed(seed);
  Replay out;
  std::set<std::pair<int32_t, int32_t>> used;
  for (const DrawnItem& item : items) {
    const uint64_t cols = item.ColRange == 0 ? 1 : item.ColRange;
    const uint64_t rows = item.RowRange == 0 ? 1 : item.RowRange;
    for (int32_t t = 0; t < item.Trials; ++t) {
      if (cols * rows <= 100000) {
        uint64_t freePairs = 0;
        for (uint64_t a = 0; a < cols; ++a)
          for (uint64_t b = 0; b < rows; ++b)
            if (used.count({static_cast<int32_t>(static_cast<uint32_t>(item.U) + a),
                            static_cast<int32_t>(static_cast<uint32_t>(item.FirstRow) + b)}) == 0)
              ++freePairs;
        if (freePairs == 0) break;
      }
      int32_t col, row;
      do {
        col = static_cast<int32_t>(static_cast<uint32_t>(item.U) + rtl::RandomInt(item.ColRange));
        row = static_cast<int32_t>(static_cast<uint32_t>(item.FirstRow) + rtl::RandomInt(item.RowRange));
      } while (used.count({col, row}) != 0);
      if (!item.Accepted) continue;
      out.Candidates.push_back(CellAt{col, row, item.Sheet});
      out.CandidateItems.push_back(static_cast<size_t>(&item - items.data()));
      used.insert({col, row});
    }
  }
  std::vector<bool> taken;
  size_t untaken = 0;
  for (const CellAt& c : out.Candidates) {
    taken.push_back(c.Col == -1);
    if (c.Col != -1) ++untaken;
  }
  while (static_cast<int64_t>(out.Picks.size()) < pickCount &&
         out.Picks.size() < out.Candidates.size() && untaken > 0) {
    const uint32_t k = rtl::RandomInt(static_cast<uint32_t>(out.Candidates.size()));
    if (taken[k]) continue;
    taken[k] = true;
    --untaken;
    out.Picks.push_back(out.Candidates[k]);
    out.PickItems.push_back(out.CandidateItems[k]);
  }
  out.State = rtl::RandSeed();
  rtl::SetRandSeed(saved);
  return out;
}

// ---- the values that the writing pass should give ---------------------------------------------

struct Band {
  double Upper, Lower, Factor;
};

// One item of the writing pass: its cells in fill order and the bounds of its ordinary values.
struct FillItem {
  std::vector<CellAt> Cells;
  Band Bounds;
};

struct ExpectedFill {
  std::vector<std::pair<CellAt, double>> Values;  // every filled cell with its value, in order
  std::set<CellAt> Marked;                        // picked cells whose value lies outside
  uint32_t State = 0;                             // the random state afterwards
};

// Draws the values of the writing pass from State: a cell that one of the picks names (sheet
// included) takes PickInBand with the pick's band (PickBands, by the pick's item), every other
// cell RandomBetween with its item's bounds.
inline ExpectedFill ExpectFill(TAutoZalto& generator, uint32_t state, const std::vector<FillItem>& items,
                               const Replay& replay, const std::vector<Band>& pickBands) {
  const uint32_t saved = rtl::RandSeed();
  rtl::SetRandSeed(state);
  ExpectedFill out;
  for (const FillItem& item : items) {
    for (const CellAt& at : item.Cells) {
      size_t k = 0;
      while (k < replay.Picks.size() && !(replay.Picks[k] == at)) ++k;
      double x;
      if (k < replay.Picks.size()) {
        const Band& band = pickBands.at(replay.PickItems[k]);
        x = generator.PickInBand(generator.DecimalNums(), band.Upper, band.Lower, band.Factor);
        if ((x > band.Upper && x < 999999) || (x < band.Lower && x > -999999)) out.Marked.insert(at);
      } else {
        x = generator.RandomBetween(generator.DecimalNums(), item.Bounds.Upper, item.Bounds.Lower);
      }
      out.Values.emplace_back(at, x);
    }
  }
  out.State = rtl::RandSeed();
  rtl::SetRandSeed(saved);
  return out;
}

}  // namespace zalto::test::fullbuild
