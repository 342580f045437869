// The selection fill's walks back to the band: a walk of 10^12 steps costs about what a walk of
// one step costs, since the step count is computed from the distance. For contrast, the same
// sequence tested step by step, and a selection fill whose every cell walks about 4 * 10^12 steps.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "generator/CreateNum.h"
#include "generator/MemoryCell.h"
#include "generator/SelectionFill.h"
#include "rtl/SysUtils.h"

namespace {

using rtl::Extended;

constexpr double kUpper = 12;

// The start values are read from, and the results written to, volatile doubles, so every iteration
// walks anew and no walk is left out.
volatile double gSink;

// A value that the walk down to 12 - 0.001 moves by about 10^exponent steps.
double StartFor(int exponent) { return kUpper - 0.001 + std::pow(10.0, exponent) * 1e-6 + 0.5e-6; }

void BM_WalkDown(benchmark::State& state) {
  const double v = StartFor(static_cast<int>(state.range(0)));
  volatile double start = v;
  for (auto _ : state) gSink = zalto::WalkDown(start, kUpper);
  state.SetLabel("about 10^" + std::to_string(state.range(0)) + " steps");
}
BENCHMARK(BM_WalkDown)->Arg(0)->Arg(3)->Arg(6)->Arg(9)->Arg(12)->Arg(15);

void BM_WalkUp(benchmark::State& state) {
  // From below 3.25 + 0.001 by about 10^exponent steps.
  const double v = 3.25 + 0.001 - std::pow(10.0, static_cast<double>(state.range(0))) * 1e-6;
  volatile double start = v;
  for (auto _ : state) gSink = zalto::WalkUp(start, 3.25);
  state.SetLabel("about 10^" + std::to_string(state.range(0)) + " steps");
}
BENCHMARK(BM_WalkUp)->Arg(0)->Arg(12);

// More than 2^64 steps: from 10^20 down to 5.
void BM_WalkBeyond64BitSteps(benchmark::State& state) {
  volatile double start = 1e20;
  for (auto _ : state) gSink = zalto::WalkDown(start, 5);
}
BENCHMARK(BM_WalkBeyond64BitSteps);

// The same sequence tested candidate by candidate, as a walk taken step by step would.
void BM_SteppedWalkDown(benchmark::State& state) {
  const double v = StartFor(static_cast<int>(state.range(0)));
  const Extended limit = rtl::XSub(kUpper, zalto::kBandMargin);
  volatile double start = v;
  for (auto _ : state) {
    const double from = start;
    double w = from;
    for (uint64_t k = 0;; ++k) {
      w = rtl::ToDouble(rtl::XSub(from, rtl::XMul(static_cast<Extended>(k), zalto::kWalkStep)));
      if (!(rtl::XSub(w, limit) > zalto::kWalkStep)) break;
    }
    gSink = w;
  }
  state.SetLabel("about 10^" + std::to_string(state.range(0)) + " steps");
}
BENCHMARK(BM_SteppedWalkDown)->Arg(0)->Arg(3)->Arg(6);

// A selection fill of ten cells from the small band U = -0.2, L = -0.5: the negative draw range
// puts each value about 4 * 10^6 away, some 4 * 10^12 steps from the band.
void BM_FillNegativeSmallBand(benchmark::State& state) {
  zalto::MemoryCell* cell = new zalto::MemoryCell();
  cell->AddSheet("主表");
  zalto::TAutoZalto* generator = new zalto::TAutoZalto(nullptr);
  generator->Setcell1(cell);
  zalto::TCheckItem item;
  std::memset(&item, 0, sizeof item);
  item.Row.Assign("5");
  item.ColFrom.Assign("A");
  item.ColTo.Assign("J");
  item.LowerLimit.Head.Assign("-0.6");
  item.UpperLimit.Head.Assign("-0.1");
  item.LowerBound.Head.Assign("-0.5");
  item.UpperBound.Head.Assign("-0.2");
  std::vector<void*> pointers = {&item};
  zalto::TList list{nullptr, pointers.data(), 1, 1};
  generator->SetMylist_Mtable(&list);
  generator->SetBuildStyle(1);
  generator->SetSelStartR(5);
  generator->SetSelEndR(5);
  generator->SetSelStartC(1);
  generator->SetSelEndC(10);
  generator->SetDecimalNums(3);
  for (auto _ : state) generator->Build();
  state.SetItemsProcessed(state.iterations() * 10);
  state.SetLabel(cell->Text(1, 5, 0) + " .. " + cell->Text(10, 5, 0));
  // Like every generator, this one is never freed; the workbook goes with the run.
  generator->Setcell1(nullptr);
  delete cell;
}
BENCHMARK(BM_FillNegativeSmallBand);

}  // namespace

BENCHMARK_MAIN();
