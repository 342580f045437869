// libFuzzer target for a record-driven build: the bytes choose the settings, the workbook (sheet
// labels, cell texts, kinds, redirect directives, flags), the parameter record and the item
// records of the six tables, then Build runs. Only rtl::Exception may come out. Row counts, pass
// rates and directive rows are kept small so one input stays a small workbook.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>
#include <string>
#include <vector>

#include "generator/CreateNum.h"
#include "generator/MemoryCell.h"
#include "rtl/Random.h"
#include "rtl/SysUtils.h"

using namespace zalto;

namespace {

const char* const kLabels[] = {"主表", "续表", "续表1", "续表2", "续表3", "续表4", "续表5",
                               "第1页", "第2页", "第3页", "other"};
const char* const kPassRates[] = {"", "0", "50", "80", "90", "95", "100", "150", "abc", "-20", "60"};
const char* const kCols[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "AA", "", "zz"};
const char* const kCellTexts[] = {"", " ", "√", "12.5", "abc", "1E308", "-1E308", "fhcell",
                                  "100", "3,5", "0"};
// Pieces of tolerance expressions and texts that the records hold.
const char* const kPieces[] = {"", "5,", "3,2", "-", "10", "a+1", "7,a/0", "+", "*", "1E5",
                               "0.02", "(", ")", "2^3", "3!", ",", "1/0", "0.5", "-0.25", "9999"};

std::string SmallNumber(FuzzedDataProvider& p, int lo, int hi) {
  return std::to_string(p.ConsumeIntegralInRange(lo, hi));
}

template <size_t N>
const char* Pick(FuzzedDataProvider& p, const char* const (&table)[N]) {
  return table[p.ConsumeIntegralInRange<size_t>(0, N - 1)];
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
  item.RowCount.Assign(p.ConsumeBool() ? SmallNumber(p, -2, 4) : Pick(p, kCellTexts));
  item.Excluded = p.ConsumeIntegral<uint8_t>();
  return item;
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
  cell.SetLogging(false);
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

  generator->Setcell1(&cell);
  generator->SetdistrictID(p.PickValueInArray({0, 2, 22, 46, 99, 5}));
  generator->SettoBuildDataStyleID(p.ConsumeIntegralInRange(0, 2));
  generator->SetMajorId(p.ConsumeBool() ? 3 : 0);
  generator->SetDecimalNums(p.ConsumeIntegralInRange(-3, 12));
  generator->SetPickCount(p.ConsumeIntegralInRange(-1, 12));
  generator->SetPickMark(0, p.ConsumeIntegralInRange(-1, 9));
  generator->SetBuildStyle(p.ConsumeIntegralInRange(0, 2));
  generator->SetSelStartR(p.ConsumeIntegralInRange(0, 30));
  generator->SetSelEndR(p.ConsumeIntegralInRange(0, 30));
  generator->SetSelStartC(p.ConsumeIntegralInRange(0, 12));
  generator->SetSelEndC(p.ConsumeIntegralInRange(0, 12));

  TParamBlock params;
  std::memset(&params, 0, sizeof params);
  for (int k = 1; k <= 9; ++k)
    const_cast<TText<23>&>(params.ParamValue(k)).Assign(Pick(p, kPieces));
  generator->SetParamBlock(&params);

  std::vector<TCheckItem> items[6];
  std::vector<void*> pointers[6];
  TList lists[6];
  for (int t = 0; t < 6; ++t) {
    const int n = p.ConsumeIntegralInRange(0, 5);
    items[t].reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) items[t].push_back(MakeItem(p));
    for (auto& item : items[t]) pointers[t].push_back(p.ConsumeIntegralInRange(0, 15) == 0 ? nullptr : &item);
    lists[t] = TList{nullptr, pointers[t].data(), static_cast<int32_t>(pointers[t].size()), 0};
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
