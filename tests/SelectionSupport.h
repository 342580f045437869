// Helpers of the selection-fill tests: a workbook set up for a selection fill, the cells a fill
// wrote, and random states that give chosen integer draws.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "rtl/Random.h"

namespace zalto::test {

// A generator on an in-memory workbook set for a selection fill of rows R1..R2 and columns
// C1..C2 with N decimals. Its sheets carry the given labels (by default the main table alone),
// and the first is the current sheet.
struct SelectionFixture : Fixture {
  SelectionFixture(int32_t r1, int32_t c1, int32_t r2, int32_t c2, int32_t decimals,
                   const std::vector<std::string>& labels = {"主表"}) {
    for (const std::string& label : labels) Cell->AddSheet(label);
    TAutoZalto& g = *Generator;
    g.SetBuildStyle(1);
    g.SetSelStartR(r1);
    g.SetSelStartC(c1);
    g.SetSelEndR(r2);
    g.SetSelEndC(c2);
    g.SetDecimalNums(decimals);
  }

  // Fills the selection from Items as the main table.
  void Fill(ItemList& items) {
    Generator->SetMylist_Mtable(items);
    Cell->ClearLog();
    Generator->Build();
  }

  // Every SetCellText since the last fill started, in order: "D5" or, with texts, "D5=10.001".
  std::vector<std::string> Written(bool withTexts = false) const {
    static const std::string kOp = "SetCellText(";
    std::vector<std::string> out;
    for (const std::string& line : Cell->Log()) {
      if (line.compare(0, kOp.size(), kOp) != 0) continue;
      const size_t c1 = line.find(',', kOp.size());
      const size_t c2 = line.find(',', c1 + 1);
      const size_t quote = line.find('"', c2 + 1);
      const int32_t col = std::stoi(line.substr(kOp.size(), c1 - kOp.size()));
      std::string cell = ColName(col) + line.substr(c1 + 1, c2 - c1 - 1);
      if (withTexts) cell += "=" + line.substr(quote + 1, line.size() - quote - 3);
      out.push_back(cell);
    }
    return out;
  }
  // The texts of the cells written, in order.
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const std::string& cell : Written(true)) out.push_back(cell.substr(cell.find('=') + 1));
    return out;
  }
};

// One integer draw: its range and the value wanted (-1: any value).
struct Draw {
  uint32_t Range;
  int64_t Value;
};

namespace detail {
inline uint32_t StepState(uint32_t s) { return s * 134775813u + 1u; }
inline uint32_t UnstepState(uint32_t s) {
  uint32_t inv = 1;
  for (int i = 0; i < 5; ++i) inv *= 2u - 134775813u * inv;  // Newton iteration for the inverse
  return (s - 1u) * inv;
}
inline uint32_t DrawFrom(uint32_t state, uint32_t range) {
  return static_cast<uint32_t>((static_cast<uint64_t>(state) * range) >> 32);
}
}  // namespace detail

// A random state after which the next integer draws give the wanted values. The states that give
// the draw with the largest range its value are tried in turn; the others follow from it.
inline uint32_t SeedForDraws(const std::vector<Draw>& draws) {
  size_t pivot = draws.size();
  for (size_t i = 0; i < draws.size(); ++i)
    if (draws[i].Value >= 0 && (pivot == draws.size() || draws[i].Range > draws[pivot].Range)) pivot = i;
  if (pivot == draws.size()) return 0;
  const uint64_t range = draws[pivot].Range, value = static_cast<uint64_t>(draws[pivot].Value);
  const uint64_t first = ((value << 32) + range - 1) / range;
  const uint64_t last = (((value + 1) << 32) + range - 1) / range;  // one past
  for (uint64_t x = first; x < last; ++x) {
    uint32_t state = static_cast<uint32_t>(x);
    for (size_t i = 0; i < pivot; ++i) state = detail::UnstepState(state);
    const uint32_t firstState = state;
    bool ok = true;
    for (const Draw& d : draws) {
      if (d.Value >= 0 && detail::DrawFrom(state, d.Range) != static_cast<uint64_t>(d.Value)) {
        ok = false;
        break;
      }
      state = detail::StepState(state);
    }
    if (ok) return detail::UnstepState(firstState);
  }
  ADD_FAILURE() << "no random state gives these draws";
  return 0;
}

// The random state after N more draws from State.
inline uint32_t StateAfter(uint32_t state, int draws) {
  for (int i = 0; i < draws; ++i) state = detail::StepState(state);
  return state;
}

}  // namespace zalto::test
