// Demo host: creates a generator with CreateData, hands it an in-memory workbook with a main
// table and a continuation table, builds it and prints every sheet as a grid under its number
// and label.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "generator/CreateNum.h"
#include "generator/MemoryCell.h"
#include "rtl/SysUtils.h"

extern "C" void CreateData(int32_t ignored, zalto::IAutoZalto** variable);

using namespace zalto;

namespace {

// An item record filled field by field, as a host would.
TCheckItem MakeItem(const char* row, const char* colFrom, const char* colTo, const char* lower,
                    const char* upper, const char* rowCount) {
  TCheckItem item;
  std::memset(&item, 0, sizeof item);
  item.Row.Assign(row);
  item.ColFrom.Assign(colFrom);
  item.ColTo.Assign(colTo);
  item.PassRate.Assign("80");
  item.ValueA.Assign("0");
  item.Factor.Assign("1.5");
  item.LowerLimit.Head.Assign(lower);
  item.UpperLimit.Head.Assign(upper);
  item.RowCount.Assign(rowCount);
  return item;
}

void PrintSheet(const MemoryCell& cell, int32_t sheet, int32_t pickMark) {
  const int32_t cols = cell.MaxCol(sheet), rows = cell.MaxRow(sheet);
  const std::string label = cell.SheetLabel(sheet);
  if (label.empty()) std::printf("\n[sheet %d]\n     ", sheet);
  else std::printf("\n[sheet %d: %s]\n     ", sheet, label.c_str());
  for (int32_t c = 1; c <= cols; ++c) std::printf("%-9s", ColName(c).c_str());
  std::printf("\n");
  for (int32_t r = 1; r <= rows; ++r) {
    bool empty = true;
    for (int32_t c = 1; c <= cols && empty; ++c) empty = cell.Text(c, r, sheet).empty();
    if (empty) continue;  // rows without any text are left out
    std::printf("%4d ", r);
    for (int32_t c = 1; c <= cols; ++c) {
      std::string text = cell.Text(c, r, sheet);
      const std::vector<int32_t> style = cell.CellStyle(c, r, sheet);
      if (cell.IsStyled(c, r, sheet) && style[0] == pickMark && pickMark != -1) text += "*";
      // Pad by display columns: CJK characters take two.
      int width = 0;
      for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        if ((b & 0xC0) != 0x80) width += b >= 0xE0 ? 2 : 1;
      }
      std::printf("%s%*s", text.c_str(), width < 9 ? 9 - width : 1, "");
    }
    std::printf("\n");
  }
}

}  // namespace

int main() {
  MemoryCell* workbook = new MemoryCell();
  const int32_t mainSheet = workbook->AddSheet("主表");
  const int32_t contSheet = workbook->AddSheet("续表1");
  workbook->PutText(1, 1, mainSheet, "Inspection record");
  workbook->PutText(1, 5, mainSheet, "Length");
  workbook->PutText(1, 7, mainSheet, "Width");
  workbook->PutText(1, 5, contSheet, "Depth");

  // Items: main table rows 5 (two rows) and 7, continuation table row 5.
  std::vector<TCheckItem> mainItems = {MakeItem("5", "B", "K", "9.95", "10.05", "2"),
                                       MakeItem("7", "B", "K", "4.8", "5.2", "1")};
  std::vector<TCheckItem> contItems = {MakeItem("5", "B", "G", "-0.02", "0.02", "1")};
  std::vector<void*> mainPtrs, contPtrs;
  for (auto& it : mainItems) mainPtrs.push_back(&it);
  for (auto& it : contItems) contPtrs.push_back(&it);
  TList mainList{nullptr, mainPtrs.data(), static_cast<int32_t>(mainPtrs.size()),
                 static_cast<int32_t>(mainPtrs.size())};
  TList contList{nullptr, contPtrs.data(), static_cast<int32_t>(contPtrs.size()),
                 static_cast<int32_t>(contPtrs.size())};
  TParamBlock params;
  std::memset(&params, 0, sizeof params);

  IAutoZalto* generator = nullptr;
  CreateData(0, &generator);
  const IAutoZaltoVtbl& z = *generator->lpVtbl;
  z.Setcell1(generator, workbook);
  z.SetMylist_Mtable(generator, &mainList);
  z.SetMylist_Ctable1(generator, &contList);
  z.SetParamBlock(generator, &params);
  z.SetMajorId(generator, 3);
  z.SetDecimalNums(generator, 3);
  z.SetPickCount(generator, 3);
  z.SetPickMark(generator, 0, 5);
  z.SetBuildStyle(generator, 0);

  std::printf("Full build of a sample workbook (decimals 3, up to 3 marked cells per table; "
              "* marks a cell styled as out of tolerance)\n");
  try {
    z.Build(generator);
  } catch (const rtl::Exception& e) {
    std::printf("build ended with %s: %s\n", e.ClassName(), e.Message().c_str());
  }
  for (int32_t s = 0; s < workbook->SheetCount(); ++s) PrintSheet(*workbook, s, 5);

  // A selection fill: columns C..E of the continuation table's item, on its sheet.
  std::printf("\nSelection fill of columns C..E, row 5 of the continuation table\n");
  workbook->SetCurrentSheet(contSheet);
  z.SetBuildStyle(generator, 1);
  z.SetSelStartR(generator, 5);
  z.SetSelEndR(generator, 5);
  z.SetSelStartC(generator, 3);
  z.SetSelEndC(generator, 5);
  try {
    z.Build(generator);
  } catch (const rtl::Exception& e) {
    std::printf("selection fill ended with %s: %s\n", e.ClassName(), e.Message().c_str());
  }
  PrintSheet(*workbook, contSheet, 5);

  // A rated form: design values in columns B..D, some measured values already entered.
  MemoryCell* form = new MemoryCell();
  const int32_t formSheet = form->AddSheet("form");
  form->PutText(1, 1, formSheet, "fhcell");
  const char* design[4][3] = {{"100", "20", "30"}, {"250", "", "45"}, {"80", "12", ""}, {"", "", ""}};
  for (int r = 0; r < 4; ++r)
    for (int g = 0; g < 3; ++g) form->PutText(2 + g, 8 + r, formSheet, design[r][g]);
  form->PutText(5, 8, formSheet, "104");
  form->PutText(6, 8, formSheet, "230");  // beyond the upper limit: counted as a failure
  form->PutText(10, 9, formSheet, "33");
  z.Setcell1(generator, form);
  std::printf("\nRated form (cell A1 reads \"fhcell\"; C36 holds the verdict, C37 the pass rate)\n");
  try {
    z.Build(generator);
  } catch (const rtl::Exception& e) {
    std::printf("rated form ended with %s: %s\n", e.ClassName(), e.Message().c_str());
  }
  PrintSheet(*form, formSheet, 0);
  return 0;
}
