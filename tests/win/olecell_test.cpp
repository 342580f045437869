// The control wrapper over IDispatch: each operation is one method call by dispatch
// identifier with positional VT_I4 / VT_BSTR / VT_R8 arguments.
#include <gtest/gtest.h>
#include <windows.h>
#include <oleauto.h>

#include <functional>

#include "generator/win/OleCell.h"
#include "rtl/SysUtils.h"
#include "tests/win/WinHost.h"

using namespace zalto;
using namespace zalto::wintest;

namespace {

// A control over a small workbook; the test's reference is dropped at the end of the scope.
class TControl {
public:
  // FControl is declared before Cell, so it is already set when Cell's initializer uses it. The
  // single reference from new belongs to this TControl.
  TControl() : FControl(new DispatchCell()), Cell(FControl) {
    MemoryCell& book = FControl->Cell();
    book.AddSheet("主表");
    book.AddSheet("续表1");
    // Sheet 1 is made current, so GetCurrentSheet is expected to answer 1.
    book.SetCurrentSheet(1);
    // Cell (3, 5, 0) on sheet 0 carries text, a kind, extra text and a flag, so that the getters
    // have values to read.
    book.PutText(3, 5, 0, "12.5");
    book.SetCellKind(3, 5, 0, 5);
    book.SetCellExtraText(3, 5, 0, "Hint1:2:3:4:5");
    book.SetCellFlag(3, 5, 0, 2);
  }
  // Releasing the test's reference here is the only release; the OleCell wrapper holds none.
  ~TControl() { FControl->Release(); }
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;
  DispatchCell& Control() { return *FControl; }

private:
  DispatchCell* FControl;

public:
  win::OleCell Cell;
};

std::string Utf8(const std::u16string& s) { return rtl::Utf16ToUtf8(s); }

// A control's deferred fill-in of its error description.
HRESULT WINAPI FillInLate(EXCEPINFO* info) {
  info->bstrDescription = SysAllocString(L"Described when asked");
  info->scode = E_FAIL;
  return S_OK;
}

}  // namespace

TEST(OleCell, EachOperationIsOneMethodCallByItsIdentifier) {
  TControl t;
  win::OleCell& cell = t.Cell;
  const std::vector<VARTYPE> cellArgs = {VT_I4, VT_I4, VT_I4};
  const struct {
    const char* Name;
    std::function<std::string()> Call;
    DISPID Id;
    std::vector<VARTYPE> Types;
    std::vector<std::string> Values;
    bool WantsResult;
    std::string Result;
  } cases[] = {
      {"GetSheetCount", [&] { return std::to_string(cell.GetSheetCount()); }, 228, {}, {}, true, "2"},
      {"GetSheetLabel", [&] { return Utf8(cell.GetSheetLabel(0)); }, 247, {VT_I4}, {"0"}, true, "主表"},
      {"GetCurrentSheet", [&] { return std::to_string(cell.GetCurrentSheet()); }, 111, {}, {}, true, "1"},
      {"GetCellText", [&] { return Utf8(cell.GetCellText(3, 5, 0)); }, 49, cellArgs, {"3", "5", "0"}, true, "12.5"},
      {"GetCellText of an empty cell", [&] { return Utf8(cell.GetCellText(9, 9, 1)); }, 49, cellArgs, {"9", "9", "1"}, true, ""},
      {"SetCellText", [&] { cell.SetCellText(2, 3, 1, u"√ 1.5"); return std::string(); }, 47,
       {VT_I4, VT_I4, VT_I4, VT_BSTR}, {"2", "3", "1", "\"√ 1.5\""}, false, ""},
      {"SetCellText empty", [&] { cell.SetCellText(3, 5, 0, u""); return std::string(); }, 47,
       {VT_I4, VT_I4, VT_I4, VT_BSTR}, {"3", "5", "0", "\"\""}, false, ""},
      {"SetCellNumber", [&] { cell.SetCellNumber(4, 6, 0, -0.1); return std::string(); }, 48,
       {VT_I4, VT_I4, VT_I4, VT_R8}, {"4", "6", "0", "-0.10000000000000001"}, false, ""},
      {"GetCellKind", [&] { return std::to_string(cell.GetCellKind(3, 5, 0)); }, 89, cellArgs, {"3", "5", "0"}, true, "5"},
      {"GetCellExtraText", [&] { return Utf8(cell.GetCellExtraText(3, 5, 0)); }, 227, cellArgs, {"3", "5", "0"}, true, "Hint1:2:3:4:5"},
      {"SetCellStyle", [&] { cell.SetCellStyle(1, 2, 0, -1, 2, 3, 4); return std::string(); }, 223,
       {VT_I4, VT_I4, VT_I4, VT_I4, VT_I4, VT_I4, VT_I4}, {"1", "2", "0", "-1", "2", "3", "4"}, false, ""},
      {"GetCellFlag", [&] { return std::to_string(cell.GetCellFlag(3, 5, 0)); }, 489, cellArgs, {"3", "5", "0"}, true, "2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Comparing the count before and after shows that each operation makes exactly one dispatch
    // call.
    const size_t before = t.Control().Calls().size();
    EXPECT_EQ(c.Call(), c.Result);
    ASSERT_EQ(t.Control().Calls().size(), before + 1);
    const TDispatchCall& call = t.Control().Calls().back();
    EXPECT_EQ(call.Id, c.Id);
    // Every call is a method invocation with only positional arguments.
    EXPECT_EQ(call.Flags, DISPATCH_METHOD);
    EXPECT_EQ(call.NamedArgs, 0u);
    EXPECT_EQ(call.Types, c.Types);
    EXPECT_EQ(call.Values, c.Values);
    EXPECT_EQ(call.WantsResult, c.WantsResult);
  }
  // The writes reached the workbook; the wrapper took no reference of its own.
  const MemoryCell& book = t.Control().Cell();
  EXPECT_EQ(book.Text(2, 3, 1), "√ 1.5");
  // The empty SetCellText row replaced the prefilled "12.5", so the cell now reads empty.
  EXPECT_EQ(book.Text(3, 5, 0), "");
  EXPECT_TRUE(book.IsNumber(4, 6, 0));
  EXPECT_EQ(book.CellNumber(4, 6, 0), -0.1);
  EXPECT_EQ(book.CellStyle(1, 2, 0), (std::vector<int32_t>{-1, 2, 3, 4}));
  // After twelve calls the control still has only the test's reference.
  EXPECT_EQ(t.Control().References(), 1u);
}

// The control's description wins even when its code is S_OK. An empty description falls back to
// the system's text for the code, and a code with no system text becomes "OLE error " followed by
// eight hex digits.
TEST(OleCell, FailedCallRaisesEOleErrorWithTheControlsText) {
  const struct {
    const char* Name;
    HRESULT Code;
    std::u16string Description;
    std::string Message;
  } cases[] = {
      {"the control's text", E_FAIL, u"Cell is locked", "Cell is locked"},
      {"the control's text without a code", S_OK, u"Busy", "Busy"},
      {"no text: the system's text for the code", E_OUTOFMEMORY, u"", OleErrorMessage(E_OUTOFMEMORY)},
      {"a code nobody describes", static_cast<HRESULT>(0xA0041234), u"", "OLE error A0041234"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TControl t;
    t.Control().FailOn(win::kDispGetCellText, c.Code, c.Description);
    try {
      t.Cell.GetCellText(1, 1, 0);
      ADD_FAILURE() << "no error";
    } catch (const rtl::EOleError& e) {
      EXPECT_EQ(e.Message(), c.Message);
    }
    // A failed call is not retried, so exactly one call reaches the control.
    EXPECT_EQ(t.Control().Calls().size(), 1u);  // not repeated
  }
}

TEST(OleCell, ErrorDescribedOnlyWhenAskedGivesItsText) {
  TControl t;
  t.Control().AnswerOn(win::kDispGetCellText, [](VARIANT*, EXCEPINFO* info) {
    *info = EXCEPINFO{};
    info->pfnDeferredFillIn = &FillInLate;
    return DISP_E_EXCEPTION;
  });
  try {
    t.Cell.GetCellText(1, 1, 0);
    ADD_FAILURE() << "no error";
  } catch (const rtl::EOleError& e) {
    EXPECT_EQ(e.Message(), "Described when asked");
  }
}

// Results of another type are converted; so are results that are objects, through their
// default property, and the reference that comes with each object is released exactly once,
// also when its value does not convert.
TEST(OleCell, ResultsOfAnotherTypeAreConverted) {
  for (const bool asObjects : {false, true}) {
    SCOPED_TRACE(asObjects ? "results as objects" : "plain results");
    TControl t;
    // In the object run, each answer arrives as an object whose default property holds the value.
    if (asObjects) t.Control().AnswerWithObjects(TObjectBehaviour{});
    VARIANT shortCount;
    VariantInit(&shortCount);
    shortCount.vt = VT_I2;
    shortCount.iVal = 7;
    // A VT_I2 of 7 is widened to the integer 7.
    t.Control().AnswerOn(win::kDispGetSheetCount, shortCount);
    EXPECT_EQ(t.Cell.GetSheetCount(), 7);

    VARIANT nothing;
    VariantInit(&nothing);
    // An empty VARIANT converts to an empty string.
    t.Control().AnswerOn(win::kDispGetSheetLabel, nothing);
    EXPECT_EQ(t.Cell.GetSheetLabel(0), u"");

    VARIANT word;
    VariantInit(&word);
    word.vt = VT_BSTR;
    word.bstrVal = SysAllocString(L"seven");
    t.Control().AnswerOn(win::kDispGetCellKind, word);
    VariantClear(&word);
    // The text "seven" cannot become an integer, so GetCellKind raises EOleError.
    EXPECT_THROW(t.Cell.GetCellKind(1, 1, 0), rtl::EOleError);

    EXPECT_EQ(Utf8(t.Cell.GetCellText(3, 5, 0)), "12.5");
    EXPECT_EQ(t.Cell.GetCellFlag(3, 5, 0), 2);
    // This iteration makes five calls, from GetSheetCount through GetCellFlag, so the object run
    // creates five objects.
    EXPECT_EQ(t.Control().Objects().size(), asObjects ? 5u : 0u);
    // Every object's reference was released, including the one whose value failed to convert.
    for (const auto& object : t.Control().Objects()) EXPECT_EQ(object->Held(), 0);
  }
}

TEST(OleCell, AdapterWrapsEachControlOnceAndNullAsNone) {
  TControl a, b;
  IDispatch* pa = &a.Control();
  IDispatch* pb = &b.Control();
  // AdaptControl returns the same wrapper when given the same control again, a different wrapper
  // for another control, and null for null.
  TCell* wa = win::AdaptControl(pa);
  ASSERT_NE(wa, nullptr);
  EXPECT_EQ(win::AdaptControl(pa), wa);
  EXPECT_NE(win::AdaptControl(pb), wa);
  EXPECT_EQ(static_cast<win::OleCell*>(wa)->Control(), pa);
  EXPECT_EQ(win::AdaptControl(nullptr), nullptr);
  // Adapting the control took no reference on it, so only the test's reference remains.
  EXPECT_EQ(a.Control().References(), 1u);
}
