// libFuzzer target for a record-driven build: the bytes choose the settings, the workbook (sheet
// labels, cell texts, kinds, redirect directives, flags), the parameter record and the item
// records of the six tables, then Build runs. Only rtl::Exception may come out.
//
// An item record starts from raw bytes, gets its fields assigned, and then takes a number of
// arbitrary byte overwrites anywhere in its 294 bytes, length bytes included. DecimalNums, the
// pick count and the selection rectangle range over small values, any 32-bit value and the
// 32-bit extremes.
//
// Bounded work per input. Such records and settings may ask for legitimately huge work: a row
// count "99999999" read from the bytes, a selection from column -2^31 to 2^31 - 1, thousands of
// columns in a thousand rows. Capping the numbers where they are set up cannot work, since the
// overwrites, the redirect directives and the parsing rules (signs, hexadecimal, spaces) all
// make the numbers that the build reads. What bounds the work instead:
// - every cell that a build visits costs at least one control call, so the control the build
//   sees is a wrapper around the in-memory workbook that ends the build with an rtl::Exception
//   once a budget of calls is spent (a build may end with an rtl::Exception anyway);
// - the one loop that calls no control is the candidate draw of the full build, whose trials per
//   item are about |1 - P / 100| times the item's column count (P the pass rate; column numbers
//   lie in 0..676, so the count lies in -676..677): inputs with a record whose pass rate reads as
//   a number outside -100..300 are left out, which keeps it to at most 1,354 trials per item.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "generator/CreateNum.h"
#include "generator/MemoryCell.h"
#include "rtl/Random.h"
#include "rtl/SysUtils.h"

using namespace zalto;

namespace {

// Control calls that one build may make: far more than a build of the small workbooks below
// needs, few enough that a build cut off by it takes well under a second.
constexpr int kControlCallBudget = 20000;
// Pass rates that keep the candidate draws small (see above).
constexpr rtl::Extended kLowestPassRate = -100, kHighestPassRate = 300;

const char* const kLabels[] = {"主表", "续表", "续表1", "续表2", "续表3", "续表4", "续表5",
                               "第1页", "第2页", "第3页", "other"};
const char* const kPassRates[] = {"", "0", "50", "80", "90", "95", "100", "150", "abc", "-20", "60"};
const char* const kCols[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "AA", "", "zz"};
const char* const kCellTexts[] = {"", " ", "√", "12.5", "abc", "1E308", "-1E308", "fhcell",
                                  "100", "3,5", "0"};
const char* const kRowCounts[] = {"99999999", "2147483647", "-2147483648", "$7FFFFFFF", "4294967296"};
// Pieces of tolerance expressions and texts that the records hold.
const char* const kPieces[] = {"", "5,", "3,2", "-", "10", "a+1", "7,a/0", "+", "*", "1E5",
                               "0.02", "(", ")", "2^3", "3!", ",", "1/0", "0.5", "-0.25", "9999"};
const int32_t kExtremes[] = {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min() + 1,
                             -65537, -1, 0, 1, 65536, 65537, std::numeric_limits<int32_t>::max() - 1,
                             std::numeric_limits<int32_t>::max()};

// The in-memory workbook behind a budget of control calls.
class TBudgetCell : public TCell {
public:
  explicit TBudgetCell(MemoryCell& cell) : FCell(cell) {}

  int32_t GetSheetCount() override { return Spend().GetSheetCount(); }
  std::u16string GetSheetLabel(int32_t sheet) override { return Spend().GetSheetLabel(sheet); }
  int32_t GetCurrentSheet() override { return Spend().GetCurrentSheet(); }
  std::u16string GetCellText(int32_t col, int32_t row, int32_t sheet) override {
    return Spend().GetCellText(col, row, sheet);
  }
  void SetCellText(int32_t col, int32_t row, int32_t sheet, const std::u16string& text) override {
    Spend().SetCellText(col, row, sheet, text);
  }
  void SetCellNumber(int32_t col, int32_t row, int32_t sheet, double value) override {
    Spend().SetCellNumber(col, row, sheet, value);
  }
  int32_t GetCellKind(int32_t col, int32_t row, int32_t sheet) override {
    return Spend().GetCellKind(col, row, sheet);
  }
  std::u16string GetCellExtraText(int32_t col, int32_t row, int32_t sheet) override {
    return Spend().GetCellExtraText(col, row, sheet);
  }
  void SetCellStyle(int32_t col, int32_t row, int32_t sheet, int32_t a, int32_t b, int32_t c,
                    int32_t d) override {
    Spend().SetCellStyle(col, row, sheet, a, b, c, d);
  }
  int32_t GetCellFlag(int32_t col, int32_t row, int32_t sheet) override {
    return Spend().GetCellFlag(col, row, sheet);
  }

private:
  MemoryCell& Spend() {
    if (FLeft == 0) throw rtl::Exception("control call budget spent");
    --FLeft;
    return FCell;
  }

  MemoryCell& FCell;
  int FLeft = kControlCallBudget;
};

std::string SmallNumber(FuzzedDataProvider& p, int lo, int hi) {
  return std::to_string(p.ConsumeIntegralInRange(lo, hi));
}

template <size_t N>
const char* Pick(FuzzedDataProvider& p, const char* const (&table)[N]) {
  return table[p.ConsumeIntegralInRange<size_t>(0, N - 1)];
}

// Mostly a value in Lo..Hi, sometimes any 32-bit value or one of the extremes.
int32_t WideNumber(FuzzedDataProvider& p, int32_t lo, int32_t hi) {
  switch (p.ConsumeIntegralInRange(0, 5)) {
    case 0: return p.ConsumeIntegral<int32_t>();
    case 1: return p.PickValueInArray(kExtremes);
    default: return p.ConsumeIntegralInRange(lo, hi);
  }
}

void FillGroup(FuzzedDataProvider& p, TExprGroup& g) {
  g.Head.Assign(Pick(p, kPieces));
  g.Op1.Assign(p.ConsumeBool() ? "+" : "");
  g.Op2.Assign(p.ConsumeBool() ? "*" : "");
  g.Op3.Assign(p.ConsumeBool() ? "-" : "");
  g.ParamIndex1.Assign(p.ConsumeBool() ? SmallNumber(p, -1, 11) : "");
  g.ParamIndex2.Assign(p.ConsumeBool() ? SmallNumber(p, 0, 10) : "");
  g.Constant.Assign(Pick(p, kPieces));
}

TCheckItem MakeItem(FuzzedDataProvider& p) {
  TCheckItem item;
  const std::string raw = p.ConsumeBytesAsString(sizeof item);
  std::memset(&item, 0, sizeof item);
  std::memcpy(&item, raw.data(), raw.size());  // raw bytes first: odd length bytes included
  item.Row.Assign(p.ConsumeBool() ? SmallNumber(p, 0, 30) : Pick(p, kCellTexts));
  item.ColFrom.Assign(Pick(p, kCols));
  item.ColTo.Assign(Pick(p, kCols));
  item.PassRate.Assign(Pick(p, kPassRates));
  item.ValueA.Assign(p.ConsumeBool() ? "0" : Pick(p, kPieces));
  item.Factor.Assign(p.ConsumeBool() ? "1.5" : Pick(p, kPieces));
  FillGroup(p, item.LowerLimit);
  FillGroup(p, item.LowerBound);
  FillGroup(p, item.UpperLimit);
  FillGroup(p, item.UpperBound);
  item.MarkRequired = p.ConsumeIntegralInRange<uint8_t>(0, 2);
  item.MarkRow.Assign(SmallNumber(p, 0, 30));
  item.MarkCol.Assign(Pick(p, kCols));
  if (p.ConsumeBool()) item.Kind.Assign(std::string("\xBB\xF9\xB1\xBE\xCF\xEE\xC4\xBF"));
  switch (p.ConsumeIntegralInRange(0, 7)) {
    case 0: item.RowCount.Assign(Pick(p, kCellTexts)); break;
    case 1: item.RowCount.Assign(Pick(p, kRowCounts)); break;
    default: item.RowCount.Assign(SmallNumber(p, -2, 4)); break;
  }
  item.Excluded = p.ConsumeIntegral<uint8_t>();
  // Arbitrary bytes anywhere in the record, length bytes included.
  auto* bytes = reinterpret_cast<uint8_t*>(&item);
  const int overwrites = p.ConsumeIntegralInRange(0, 12);
  for (int k = 0; k < overwrites; ++k) {
    const size_t offset = p.ConsumeIntegralInRange<size_t>(0, sizeof item - 1);
    bytes[offset] = p.ConsumeIntegral<uint8_t>();
  }
  return item;
}

// Whether a record's pass rate keeps its candidate draws small: a text that reads as no number
// ends the build before any draw.
bool SmallDraws(const TCheckItem& item) {
  rtl::Extended passRate = 0;
  if (!rtl::TryStrToFloat(item.PassRate.Str(), passRate)) return true;
  return passRate >= kLowestPassRate && passRate <= kHighestPassRate;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider p(data, size);
  rtl::SetRandSeed(p.ConsumeIntegral<uint32_t>());
  rtl::SetDecimalSeparator(p.ConsumeBool() ? ',' : '.');

  // Generators and what they make are never freed; the setters below drop the generator's own
  // control and lists, so they are kept here to stay reachable.
  static TAutoZalto* generator = new TAutoZalto(nullptr);
  static const void* ownParts[] = {generator->cell1(), generator->Mylist_Mtable(),
                                   generator->Mylist_Ctable1(), generator->Mylist_Ctable2()};
  (void)ownParts;
  MemoryCell cell;
  const int sheets = p.ConsumeIntegralInRange(0, 4);
  for (int s = 0; s < sheets; ++s) cell.AddSheet(Pick(p, kLabels));
  cell.SetCurrentSheet(p.ConsumeIntegralInRange(-1, 3));
  const int cells = p.ConsumeIntegralInRange(0, 30);
  for (int i = 0; i < cells; ++i) {
    const int32_t sheet = p.ConsumeIntegralInRange(0, 3);
    const int32_t col = p.ConsumeIntegralInRange(1, 20), row = p.ConsumeIntegralInRange(1, 40);
    cell.PutText(col, row, sheet, Pick(p, kCellTexts));
    if (p.ConsumeBool()) {
      cell.SetCellKind(col, row, sheet, 5);
      cell.SetCellExtraText(col, row, sheet,
                            (p.ConsumeBool() ? "Hint" : "hINt") + SmallNumber(p, -1, 3) + ":" +
                                SmallNumber(p, 0, 30) + ":" + SmallNumber(p, 0, 12) + ":" +
                                SmallNumber(p, 0, 32) + ":" + SmallNumber(p, 0, 12));
    }
    if (p.ConsumeBool()) cell.SetCellFlag(col, row, sheet, p.ConsumeIntegralInRange(-1, 1));
  }
  TBudgetCell control(cell);

  generator->Setcell1(&control);
  generator->SetdistrictID(p.PickValueInArray({0, 2, 22, 46, 99, 5}));
  generator->SettoBuildDataStyleID(p.ConsumeIntegralInRange(0, 2));
  generator->SetMajorId(p.ConsumeBool() ? 3 : 0);
  generator->SetDecimalNums(WideNumber(p, -3, 12));
  generator->SetPickCount(WideNumber(p, -1, 12));
  generator->SetPickMark(0, p.ConsumeIntegralInRange(-1, 9));
  generator->SetBuildStyle(p.ConsumeIntegralInRange(0, 2));
  generator->SetSelStartR(WideNumber(p, 0, 30));
  generator->SetSelEndR(WideNumber(p, 0, 30));
  generator->SetSelStartC(WideNumber(p, 0, 12));
  generator->SetSelEndC(WideNumber(p, 0, 12));

  TParamBlock params;
  std::memset(&params, 0, sizeof params);
  for (int k = 1; k <= 9; ++k)
    const_cast<TText<23>&>(params.ParamValue(k)).Assign(Pick(p, kPieces));
  generator->SetParamBlock(&params);

  std::vector<TCheckItem> items[6];
  std::vector<void*> pointers[6];
  TList lists[6];
  bool bounded = true;
  for (int t = 0; t < 6; ++t) {
    const int n = p.ConsumeIntegralInRange(0, 5);
    items[t].reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      items[t].push_back(MakeItem(p));
      bounded = bounded && SmallDraws(items[t].back());
    }
    for (auto& item : items[t]) pointers[t].push_back(p.ConsumeIntegralInRange(0, 15) == 0 ? nullptr : &item);
    lists[t] = TList{nullptr, pointers[t].data(), static_cast<int32_t>(pointers[t].size()), 0};
  }
  if (!bounded) {
    generator->Setcell1(nullptr);
    return -1;  // not kept in the corpus
  }
  generator->SetMylist_Mtable(&lists[0]);
  generator->SetMylist_Ctable1(&lists[1]);
  generator->SetMylist_Ctable2(&lists[2]);
  generator->SetMylist_Ctable3(p.ConsumeBool() ? &lists[3] : nullptr);
  generator->SetMylist_Ctable4(&lists[4]);
  generator->SetMylist_Ctable5(&lists[5]);

  try {
    if (p.ConsumeBool()) generator->BuildNoClear();
    else generator->Build();
  } catch (const rtl::Exception&) {
  }
  generator->Setcell1(nullptr);
  return 0;
}
