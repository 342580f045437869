// Full build of a large workbook (6 tables x 1,000 items x 10 columns x 3 rows, in memory,
// no call log) next to a loop that makes the same control calls alone. The closing line gives
// the ratio of the two.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "generator/CreateNum.h"
#include "generator/MemoryCell.h"
#include "rtl/Random.h"

using namespace zalto;

namespace {

constexpr int kTables = 6;
constexpr int kItems = 1000;
constexpr int kColumns = 10;
constexpr int kRows = 3;
constexpr int kItemsPerBlock = 300;  // items stacked in a column block (first rows up to 898)

// One control call with its arguments, as a build made it.
struct TRecordedCall {
  // One tag per overridden TCell method; Replay switches on it to make the matching call.
  enum TOp { kGetSheetCount, kGetSheetLabel, kGetCurrentSheet, kGetCellText, kSetCellText,
             kSetCellNumber, kGetCellKind, kGetCellExtraText, kSetCellStyle, kGetCellFlag };
  TOp Op = kGetSheetCount;
  // Fields an operation does not use stay 0; A..D are set only for SetCellStyle.
  int32_t Col = 0, Row = 0, Sheet = 0, A = 0, B = 0, C = 0, D = 0;
  std::u16string Text;
  double Value = 0;
};

// Passes every call on to a workbook and records it.
class TRecordingCell : public TCell {
public:
  // Only a reference is held, so the target workbook must outlive the recorder.
  explicit TRecordingCell(TCell& target) : FTarget(target) {}
  // Grows by one entry per call, in call order; RecordBuild moves it out when the build ends.
  std::vector<TRecordedCall> Calls;

  // Every override records first and forwards second, so a call is in Calls even if the target
  // then throws.
  int32_t GetSheetCount() override {
    Add(At(TRecordedCall::kGetSheetCount));
    return FTarget.GetSheetCount();
  }
  std::u16string GetSheetLabel(int32_t sheet) override {
    Add(At(TRecordedCall::kGetSheetLabel, 0, 0, sheet));
    return FTarget.GetSheetLabel(sheet);
  }
  int32_t GetCurrentSheet() override {
    Add(At(TRecordedCall::kGetCurrentSheet));
    return FTarget.GetCurrentSheet();
  }
  std::u16string GetCellText(int32_t col, int32_t row, int32_t sheet) override {
    Add(At(TRecordedCall::kGetCellText, col, row, sheet));
    return FTarget.GetCellText(col, row, sheet);
  }
  // The text is copied into the record so a replay can write it again later.
  void SetCellText(int32_t col, int32_t row, int32_t sheet, const std::u16string& text) override {
    TRecordedCall call = At(TRecordedCall::kSetCellText, col, row, sheet);
    call.Text = text;
    Add(call);
    FTarget.SetCellText(col, row, sheet, text);
  }
  void SetCellNumber(int32_t col, int32_t row, int32_t sheet, double value) override {
    TRecordedCall call = At(TRecordedCall::kSetCellNumber, col, row, sheet);
    call.Value = value;
    Add(call);
    FTarget.SetCellNumber(col, row, sheet, value);
  }
  int32_t GetCellKind(int32_t col, int32_t row, int32_t sheet) override {
    Add(At(TRecordedCall::kGetCellKind, col, row, sheet));
    return FTarget.GetCellKind(col, row, sheet);
  }
  std::u16string GetCellExtraText(int32_t col, int32_t row, int32_t sheet) override {
    Add(At(TRecordedCall::kGetCellExtraText, col, row, sheet));
    return FTarget.GetCellExtraText(col, row, sheet);
  }
  void SetCellStyle(int32_t col, int32_t row, int32_t sheet, int32_t a, int32_t b, int32_t c,
                    int32_t d) override {
    TRecordedCall call = At(TRecordedCall::kSetCellStyle, col, row, sheet);
    call.A = a;
    call.B = b;
    call.C = c;
    call.D = d;
    Add(call);
    FTarget.SetCellStyle(col, row, sheet, a, b, c, d);
  }
  int32_t GetCellFlag(int32_t col, int32_t row, int32_t sheet) override {
    Add(At(TRecordedCall::kGetCellFlag, col, row, sheet));
    return FTarget.GetCellFlag(col, row, sheet);
  }

private:
  void Add(const TRecordedCall& call) { Calls.push_back(call); }
  // Fills only the operation and position; callers add the payload fields their call carries.
  static TRecordedCall At(TRecordedCall::TOp op, int32_t col = 0, int32_t row = 0, int32_t sheet = 0) {
    TRecordedCall call;
    call.Op = op;
    call.Col = col;
    call.Row = row;
    call.Sheet = sheet;
    return call;
  }
  TCell& FTarget;
};

// Makes the recorded calls again, with nothing around them.
void Replay(TCell& cell, const std::vector<TRecordedCall>& calls) {
  // Getter results go through DoNotOptimize so they cannot be dropped. Setters write the recorded
  // values into a workbook that already holds them.
  for (const TRecordedCall& c : calls) {
    switch (c.Op) {
      case TRecordedCall::kGetSheetCount: benchmark::DoNotOptimize(cell.GetSheetCount()); break;
      case TRecordedCall::kGetSheetLabel: benchmark::DoNotOptimize(cell.GetSheetLabel(c.Sheet)); break;
      case TRecordedCall::kGetCurrentSheet: benchmark::DoNotOptimize(cell.GetCurrentSheet()); break;
      case TRecordedCall::kGetCellText:
        benchmark::DoNotOptimize(cell.GetCellText(c.Col, c.Row, c.Sheet));
        break;
      case TRecordedCall::kSetCellText: cell.SetCellText(c.Col, c.Row, c.Sheet, c.Text); break;
      case TRecordedCall::kSetCellNumber: cell.SetCellNumber(c.Col, c.Row, c.Sheet, c.Value); break;
      case TRecordedCall::kGetCellKind:
        benchmark::DoNotOptimize(cell.GetCellKind(c.Col, c.Row, c.Sheet));
        break;
      case TRecordedCall::kGetCellExtraText:
        benchmark::DoNotOptimize(cell.GetCellExtraText(c.Col, c.Row, c.Sheet));
        break;
      case TRecordedCall::kSetCellStyle: cell.SetCellStyle(c.Col, c.Row, c.Sheet, c.A, c.B, c.C, c.D); break;
      case TRecordedCall::kGetCellFlag:
        benchmark::DoNotOptimize(cell.GetCellFlag(c.Col, c.Row, c.Sheet));
        break;
    }
  }
}

// The workbook, its six item lists and a generator set up for a full build.
struct TLargeWorkbook {
  MemoryCell Cell;
  // Records owns each table's item array. Pointers holds raw addresses into those arrays, and
  // Lists points at Pointers' storage. None of these may be resized once Lists is set.
  std::vector<std::unique_ptr<TCheckItem[]>> Records;
  std::vector<std::vector<void*>> Pointers;
  std::vector<TList> Lists;
  // This object is reached only through Workbook(), which never deletes it.
  TAutoZalto* Generator = new TAutoZalto(nullptr);  // generators are never freed

  // Order matters: sheets first, then items and lists, then generator wiring, then one build.
  TLargeWorkbook() : Pointers(kTables), Lists(kTables) {
    const char* labels[kTables] = {"主表", "续表1", "续表2", "续表3", "续表4", "续表5"};
    for (const char* label : labels) Cell.AddSheet(label);
    for (int t = 0; t < kTables; ++t) {
      Records.emplace_back(new TCheckItem[kItems]);
      for (int k = 0; k < kItems; ++k) {
        TCheckItem& item = Records.back()[k];
        // Zeroes every field, so the fields not assigned below start at 0.
        std::memset(&item, 0, sizeof item);
        // Worked example for k = 999: block 999 / 300 = 3, so firstCol = 31 and the item spans
        // columns 31..40.
        const int firstCol = 1 + kColumns * (k / kItemsPerBlock);
        // Worked example for k = 999: 999 % 300 = 99, so the row is 1 + 3 * 99 = 298. The largest
        // row is 1 + 3 * 299 = 898.
        item.Row.Assign(std::to_string(1 + kRows * (k % kItemsPerBlock)));
        item.ColFrom.Assign(ColName(firstCol));
        item.ColTo.Assign(ColName(firstCol + kColumns - 1));
        item.RowCount.Assign(std::to_string(kRows));
        item.PassRate.Assign("80");  // two candidate draws per item
        item.ValueA.Assign("0");
        item.Factor.Assign("1.5");
        item.LowerLimit.Head.Assign("9.95");
        item.UpperLimit.Head.Assign("10.05");
        Pointers[t].push_back(&item);
      }
      // Made only after the item loop, so Pointers[t].data() no longer moves.
      Lists[t] = TList{nullptr, Pointers[t].data(), kItems, kItems};
    }
    // Table 0 becomes the main table, and tables 1..5 become continuation tables 1..5.
    Generator->Setcell1(&Cell);
    Generator->SetMylist_Mtable(&Lists[0]);
    Generator->SetMylist_Ctable1(&Lists[1]);
    Generator->SetMylist_Ctable2(&Lists[2]);
    Generator->SetMylist_Ctable3(&Lists[3]);
    Generator->SetMylist_Ctable4(&Lists[4]);
    Generator->SetMylist_Ctable5(&Lists[5]);
    Generator->SetMajorId(3);
    Generator->SetDecimalNums(3);
    Generator->SetPickCount(20);
    Generator->SetPickMark(0, 255);
    // Because this first build is part of construction, neither benchmark times the build of an
    // empty workbook.
    Generator->Build();  // every cell exists from here on
  }

  // The control calls of one build.
  std::vector<TRecordedCall> RecordBuild() {
    // The generator is pointed at the recorder for one build, then back at Cell. Later builds
    // therefore reach the workbook directly.
    TRecordingCell recorder(Cell);
    Generator->Setcell1(&recorder);
    Generator->Build();
    Generator->Setcell1(&Cell);
    // Moved out, since the recorder is destroyed when this returns.
    return std::move(recorder.Calls);
  }
};

TLargeWorkbook& Workbook() {
  // Made on the first call and shared by both benchmarks. Its constructor cost falls into
  // whichever benchmark runs first.
  static TLargeWorkbook* workbook = new TLargeWorkbook();
  return *workbook;
}

void BM_Build(benchmark::State& state) {
  TLargeWorkbook& w = Workbook();
  // Both benchmarks set seed 1 before their work. Here it governs only the first timed build.
  rtl::SetRandSeed(1);
  for (auto _ : state) w.Generator->Build();
}
BENCHMARK(BM_Build)->Unit(benchmark::kMillisecond);

void BM_BareControlCalls(benchmark::State& state) {
  TLargeWorkbook& w = Workbook();
  rtl::SetRandSeed(1);
  // The recording build runs outside the timed loop. It also rewrites the workbook, as any build
  // does.
  const std::vector<TRecordedCall> calls = w.RecordBuild();
  // Reports how many control calls one build makes.
  state.counters["calls"] = static_cast<double>(calls.size());
  // Replays against Cell itself, so no recording cost is timed.
  for (auto _ : state) Replay(w.Cell, calls);
}
BENCHMARK(BM_BareControlCalls)->Unit(benchmark::kMillisecond);

// Keeps the times per iteration of each benchmark for the closing ratio.
class TRatioReporter : public benchmark::ConsoleReporter {
public:
  // Times are keyed by benchmark name; a later run under the same name overwrites the earlier one.
  std::map<std::string, std::pair<double, double>> Times;  // real, CPU
  // Only per-iteration runs are kept; aggregate rows such as means are skipped. All runs still
  // reach the console reporter.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration)
        Times[run.benchmark_name()] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Any argument the library did not consume ends the program with status 1.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The names are looked up as registered. If a filter excludes either benchmark, no ratio is
  // printed.
  const auto build = reporter.Times.find("BM_Build");
  const auto bare = reporter.Times.find("BM_BareControlCalls");
  // Both times are in milliseconds per iteration, so the ratio has no unit. Positive divisors
  // avoid division by zero.
  if (build != reporter.Times.end() && bare != reporter.Times.end() && bare->second.first > 0 &&
      bare->second.second > 0)
    std::printf("full build / bare control calls: %.2f (real time), %.2f (CPU time)\n",
                build->second.first / bare->second.first, build->second.second / bare->second.second);
  // Shutdown comes after the ratio line, so that line is the last output.
  benchmark::Shutdown();
  return 0;
}
