// The generator component: construction, settings, build discovery and dispatch, clearing.
#include "generator/CreateNum.h"

#include "generator/MemoryCell.h"
#include "rtl/SysUtils.h"

namespace zalto {

namespace {

TControlFactory gControlFactory = nullptr;

// Sheet labels of the six tables, tried in order; the page label only when districtID is 2.
struct TTableLabels {
  const char16_t* Labels[2];
  const char16_t* PageLabel;
};
const TTableLabels kTableLabels[6] = {
    {{u"主表", nullptr}, u"第1页"},
    {{u"续表", u"续表1"}, u"第2页"},
    {{u"续表2", nullptr}, u"第3页"},
    {{u"续表3", nullptr}, u"第4页"},
    {{u"续表4", nullptr}, u"第5页"},
    {{u"续表5", nullptr}, u"第6页"},
};

}  // namespace

void InitInterfaceParts(TAutoZalto& z);  // Interface.cpp

namespace {

TList* NewEmptyList() { return new TList{nullptr, nullptr, 0, 0}; }

}  // namespace

void SetControlFactory(TControlFactory factory) { gControlFactory = factory; }

TCell* CreateControl() {
  if (gControlFactory != nullptr) return gControlFactory();
  return new MemoryCell();
}

TAutoZalto::TAutoZalto(void* /*owner*/) {
  InitInterfaceParts(*this);
  FExpression = new TFatExpression(nullptr);
  Setcell1(CreateControl());
  SetMylist_Mtable(NewEmptyList());
  SetMylist_Ctable1(NewEmptyList());
  SetMylist_Ctable2(NewEmptyList());
}

void TAutoZalto::SetParamBlock(const TParamBlock* block) {
  // Read whole before it is kept: a record that cannot be read leaves the copy as it was.
  TParamBlock copy;
  HostCopy(&copy, block, sizeof copy);
  FParamBlock = copy;
}

TList* TAutoZalto::TableList(int32_t tableNo) const {
  switch (tableNo) {
    case 1: return FMylist_Mtable;
    case 2: return FMylist_Ctable1;
    case 3: return FMylist_Ctable2;
    case 4: return FMylist_Ctable3;
    case 5: return FMylist_Ctable4;
    case 6: return FMylist_Ctable5;
    default: return nullptr;
  }
}

void TAutoZalto::BuildNoClear() {
  FNoClear = true;
  try {
    Build();
  } catch (...) {
    FNoClear = false;
    throw;
  }
  FNoClear = false;
}

TCell& TAutoZalto::Control() const {
  if (Fcell1 == nullptr) throw rtl::Exception("No spreadsheet control is assigned");
  return *Fcell1;
}

void TAutoZalto::Build() {
  TCell& cell = Control();

  // Sheet discovery: every attempt reads the label again; the last matching sheet wins and
  // every match counts.
  int32_t sheets[7] = {-1, -1, -1, -1, -1, -1, -1};
  int32_t matches = 0;
  const int32_t sheetCount = cell.GetSheetCount();
  for (int32_t i = 0; i < sheetCount; ++i) {
    for (int k = 1; k <= 6; ++k) {
      const TTableLabels& t = kTableLabels[k - 1];
      const char16_t* tries[3] = {t.Labels[0], t.Labels[1], FdistrictID == 2 ? t.PageLabel : nullptr};
      for (const char16_t* label : tries) {
        if (label == nullptr) continue;
        if (cell.GetSheetLabel(i) == label) {
          sheets[k] = i;
          ++matches;
          break;
        }
      }
    }
  }

  // The rated form: cell (1,1) of sheet 0 reads "fhcell" once its ASCII letters are lowered.
  std::string marker = rtl::Utf16ToAnsi(cell.GetCellText(1, 1, 0));
  for (char& c : marker)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  if (marker == "fhcell") {
    BuildRatedSheet();
    return;
  }

  // Dispatch by position: table k runs when k <= matches, with sheet -1 when its label was
  // not found.
  const int32_t turns = matches < 6 ? matches : 6;
  for (int32_t k = 1; k <= turns; ++k) {
    TList* list = TableList(k);
    const int32_t sheet = sheets[k];
    if (FBuildStyle == 0) {
      if (!FNoClear) ClearItemRows(list, sheet);
      switch (k) {
        case 1: BuildMtable(list, k, sheet); break;
        case 2: BuildCtable1(list, k, sheet); break;
        case 3: BuildCtable2(list, k, sheet); break;
        case 4: BuildCtable3(list, k, sheet); break;
        case 5: BuildCtable4(list, k, sheet); break;
        default: BuildCtable5(list, k, sheet); break;
      }
    } else if (FBuildStyle == 1) {
      if (cell.GetCurrentSheet() != sheet) continue;
      switch (k) {
        case 1: FillSelMtable(list, k, sheet); break;
        case 2: FillSelCtable1(list, k, sheet); break;
        case 3: FillSelCtable2(list, k, sheet); break;
        case 4: FillSelCtable3(list, k, sheet); break;
        case 5: FillSelCtable4(list, k, sheet); break;
        default: FillSelCtable5(list, k, sheet); break;
      }
    }
  }
}

void TAutoZalto::ClearItemRows(TList* list, int32_t sheet) {
  if (FdistrictID == 22 || list == nullptr) return;
  TCell& cell = Control();
  const int32_t count = ListCount(list);
  for (int32_t i = 0; i < count; ++i) {
    const TCheckItem item = ListItem(list, i);
    if (item.Kind.Equals(kBasicItemKind)) continue;
    const int32_t row = rtl::StrToInt(item.Row.Str());
    const int32_t c1 = ColIndex(item.ColFrom.View());
    const int32_t c2 = ColIndex(item.ColTo.View());
    if (!cell.GetCellExtraText(c1, row, sheet).empty()) continue;
    for (int32_t col = c1; col <= c2; ++col) {
      cell.SetCellText(col, row, sheet, std::u16string());
      cell.SetCellStyle(col, row, sheet, kStyleCleared[0], kStyleCleared[1], kStyleCleared[2],
                        kStyleCleared[3]);
    }
  }
}

// The six tables share one full-build routine and one selection-fill routine; they differ in
// their list, their table number and, for the full build, how values are written.
void TAutoZalto::BuildMtable(TList* list, int32_t tableNo, int32_t sheet) {
  FullBuild(TTableRun{list, tableNo, sheet, true});
}
void TAutoZalto::BuildCtable1(TList* list, int32_t tableNo, int32_t sheet) {
  FullBuild(TTableRun{list, tableNo, sheet, false});
}
void TAutoZalto::BuildCtable2(TList* list, int32_t tableNo, int32_t sheet) {
  FullBuild(TTableRun{list, tableNo, sheet, false});
}
void TAutoZalto::BuildCtable3(TList* list, int32_t tableNo, int32_t sheet) {
  FullBuild(TTableRun{list, tableNo, sheet, false});
}
void TAutoZalto::BuildCtable4(TList* list, int32_t tableNo, int32_t sheet) {
  FullBuild(TTableRun{list, tableNo, sheet, false});
}
void TAutoZalto::BuildCtable5(TList* list, int32_t tableNo, int32_t sheet) {
  FullBuild(TTableRun{list, tableNo, sheet, false});
}

void TAutoZalto::FillSelMtable(TList* list, int32_t tableNo, int32_t sheet) { FillSelection(list, tableNo, sheet); }
void TAutoZalto::FillSelCtable1(TList* list, int32_t tableNo, int32_t sheet) { FillSelection(list, tableNo, sheet); }
void TAutoZalto::FillSelCtable2(TList* list, int32_t tableNo, int32_t sheet) { FillSelection(list, tableNo, sheet); }
void TAutoZalto::FillSelCtable3(TList* list, int32_t tableNo, int32_t sheet) { FillSelection(list, tableNo, sheet); }
void TAutoZalto::FillSelCtable4(TList* list, int32_t tableNo, int32_t sheet) { FillSelection(list, tableNo, sheet); }
void TAutoZalto::FillSelCtable5(TList* list, int32_t tableNo, int32_t sheet) { FillSelection(list, tableNo, sheet); }

}  // namespace zalto
