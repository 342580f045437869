// Builds through Zalto.dll on a workbook served over IDispatch: the same results as the build
// on the in-memory workbook itself, errors raised into the host, and the arithmetic mode.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>

#include "generator/win/OleCell.h"
#include "tests/HeapUsage.h"
#include "tests/TestSupport.h"
#include "tests/win/WinHost.h"

using namespace zalto;
using namespace zalto::wintest;

namespace {

// A main table and a continuation table, as a host fills them.
void FillWorkbook(MemoryCell& cell) {
  const int32_t main = cell.AddSheet("主表");
  const int32_t cont = cell.AddSheet("续表1");
  cell.PutText(1, 1, main, "Inspection record");
  cell.PutText(1, 5, main, "Length");
  cell.PutText(1, 7, main, "Width");
  cell.PutText(1, 9, main, "Basic");
  cell.PutText(1, 5, cont, "Depth");
  cell.SetCellExtraText(2, 11, main, "Hint0:11:2:11:4");
  cell.SetCellKind(2, 11, main, 5);
  cell.SetCellFlag(3, 7, main, 1);
}

struct TSampleItems {
  test::ItemList Main{
      test::Item().Row("5").Cols("B", "K").PassRate("80").ValueA("0").Factor("1.5")
          .Limits("9.95", "10.05").RowCount("2"),
      test::Item().Row("7").Cols("B", "K").PassRate("90").ValueA("0").Factor("1.5")
          .Limits("4.8", "5.2").Bounds("4.7", "5.3").RowCount("1"),
      test::Item().Row("9").Cols("B", "D").Basic().PassRate("100").ValueA("0").Factor("1.5")
          .Limits("1", "2").RowCount("1"),
      test::Item().Row("11").Cols("B", "D").PassRate("100").ValueA("0").Factor("1.5")
          .Limits("0", "1").RowCount("1"),
  };
  test::ItemList Cont{
      test::Item().Row("5").Cols("B", "G").PassRate("75").ValueA("0").Factor("1")
          .Limits("-0.02", "0.02").RowCount("1"),
  };
};

// The settings of a build, through the interface's slots.
void ApplySettings(IAutoZalto* z, TSampleItems& items, const TParamBlock& params) {
  z->lpVtbl->SetMylist_Mtable(z, items.Main.List());
  z->lpVtbl->SetMylist_Ctable1(z, items.Cont.List());
  z->lpVtbl->SetParamBlock(z, &params);
  z->lpVtbl->SetDecimalNums(z, 2);
  z->lpVtbl->SetPickCount(z, 2);
  z->lpVtbl->SetPickMark(z, 5, 3);
  z->lpVtbl->SetBuildStyle(z, 0);
}

// Every cell of every sheet, as text.
std::vector<std::string> Snapshot(const MemoryCell& cell) {
  std::vector<std::string> lines;
  for (int32_t s = 0; s < cell.SheetCount(); ++s) {
    for (int32_t r = 1; r <= cell.MaxRow(s); ++r) {
      for (int32_t c = 1; c <= cell.MaxCol(s); ++c) {
        const MemoryCell::TCellData* d = cell.Find(c, r, s);
        if (d == nullptr) continue;
        char number[40];
        std::snprintf(number, sizeof number, "%.17g", d->Number);
        const std::vector<int32_t> style = cell.CellStyle(c, r, s);
        lines.push_back(std::to_string(s) + ":" + ColName(c) + std::to_string(r) + " \"" +
                        cell.Text(c, r, s) + "\" " + (d->IsNumber ? number : "-") + " style " +
                        (d->Styled ? std::to_string(style[0]) + "," + std::to_string(style[1]) +
                                         "," + std::to_string(style[2]) + "," +
                                         std::to_string(style[3])
                                   : "none"));
      }
    }
  }
  return lines;
}

bool SameRecords(test::ItemList& a, test::ItemList& b, size_t count) {
  for (size_t i = 0; i < count; ++i)
    if (std::memcmp(&a[i], &b[i], sizeof(TCheckItem)) != 0) return false;
  return true;
}

struct TCallerMode {
  const char* Name;
  TFpuMode Mode;
  // The mode that the control leaves behind after every call, if it is not well-behaved.
  const TFpuMode* ControlLeaves = nullptr;
  // Whether the control answers with objects that hold the results, and what they do.
  const TObjectBehaviour* Objects = nullptr;
};

// What a badly behaved control leaves behind: x87 53-bit precision and rounding toward zero;
// SSE rounding down, flush to zero and denormals read as zero.
constexpr TFpuMode kControlMess{0x0E7F, 0xBFC0};
constexpr TObjectBehaviour kPlainObjects{};
constexpr TObjectBehaviour kObjectsLeavingAMess{&kControlMess, false};

}  // namespace

class FullBuildThroughTheDll : public ZaltoHostTest,
                               public ::testing::WithParamInterface<TCallerMode> {};

// The expected values come from the same build on the in-memory workbook in this program,
// in the library's mode (64-bit precision); the library's random state starts at 0, as it
// does after every load. Whatever the caller's mode, and whatever mode the control leaves
// behind, the values are the same; the control is called in the caller's mode.
TEST_P(FullBuildThroughTheDll, MatchesTheBuildOnTheWorkbookItself) {
  const TParamBlock params = test::Params({{1, "0.5"}, {2, "2"}});

  test::Fixture direct;
  FillWorkbook(*direct.Cell);
  TSampleItems directItems;
  ApplySettings(direct.Generator->Interface(), directItems, params);
  {
    test::SeedScope seed(0);
    SetMode(kLibraryMode);
    direct.Generator->Build();
  }

  auto* control = new DispatchCell();
  FillWorkbook(control->Cell());
  if (GetParam().ControlLeaves != nullptr) control->LeaveModeBehind(*GetParam().ControlLeaves);
  if (GetParam().Objects != nullptr) control->AnswerWithObjects(*GetParam().Objects);
  IAutoZalto* z = NewGenerator();
  ASSERT_NE(z, nullptr);
  z->lpVtbl->Setcell1(z, static_cast<IDispatch*>(control));
  TSampleItems hostItems;
  ApplySettings(z, hostItems, params);
  TFpuMode after{};
  const THostError error = CallInMode(GetParam().Mode, after, [&] { z->lpVtbl->Build(z); });
  EXPECT_FALSE(error.Raised) << error.ClassName << ": " << error.Message;
  EXPECT_EQ(after, GetParam().Mode);

  EXPECT_FALSE(control->Cell().Log().empty());
  EXPECT_EQ(control->Cell().Log(), direct.Cell->Log());
  EXPECT_EQ(Snapshot(control->Cell()), Snapshot(*direct.Cell));
  EXPECT_TRUE(SameRecords(hostItems.Main, directItems.Main, 4));
  EXPECT_TRUE(SameRecords(hostItems.Cont, directItems.Cont, 1));
  // Every call reached the control as a method call with positional arguments only, in the
  // caller's mode.
  for (const TDispatchCall& call : control->Calls()) {
    EXPECT_EQ(call.Flags, DISPATCH_METHOD);
    EXPECT_EQ(call.NamedArgs, 0u);
    EXPECT_EQ(call.Mode.ControlWord, GetParam().Mode.ControlWord) << call.Id;
    EXPECT_EQ(call.Mode.Mxcsr & ~0x3Fu, GetParam().Mode.Mxcsr) << call.Id;  // flags aside
  }
  // Each result object was asked for its value in the caller's mode, and the reference that
  // came with it was released exactly once (whatever references the conversion took and
  // dropped on the way).
  if (GetParam().Objects != nullptr) {
    size_t results = 0;
    for (const TDispatchCall& call : control->Calls()) results += call.WantsResult ? 1 : 0;
    EXPECT_EQ(control->Objects().size(), results);
  }
  for (const auto& object : control->Objects()) {
    EXPECT_EQ(object->Held(), 0);
    ASSERT_FALSE(object->InvokeModes().empty());
    for (const TFpuMode& mode : object->InvokeModes()) {
      EXPECT_EQ(mode.ControlWord, GetParam().Mode.ControlWord);
      EXPECT_EQ(mode.Mxcsr & ~0x3Fu, GetParam().Mode.Mxcsr);
    }
  }
  control->Release();
}

INSTANTIATE_TEST_SUITE_P(
    CallerModes, FullBuildThroughTheDll,
    ::testing::Values(TCallerMode{"Extended64", {0x037F, 0x1F80}},
                      TCallerMode{"Double53", {0x027F, 0x1F80}},
                      TCallerMode{"Extended64ControlChangesTheMode", {0x037F, 0x1F80}, &kControlMess},
                      TCallerMode{"Double53ControlChangesTheMode", {0x027F, 0x1F80}, &kControlMess},
                      TCallerMode{"Extended64ObjectResults", {0x037F, 0x1F80}, nullptr, &kPlainObjects},
                      TCallerMode{"Double53ObjectResultsChangeTheMode", {0x027F, 0x1F80}, nullptr,
                                  &kObjectsLeavingAMess}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(ZaltoHostTest, ErrorInsideBuildArrivesAsTheStructuredException) {
  auto* control = new DispatchCell();
  control->Cell().AddSheet("主表");
  test::ItemList items{
      test::Item().Row("5").Cols("B", "C").PassRate("100").ValueA("0").Factor("1.5").Limits("1", "2"),
      test::Item().Row("x").Cols("B", "C").PassRate("100").ValueA("0").Factor("1.5").Limits("1", "2")};
  IAutoZalto* z = NewGenerator();
  ASSERT_NE(z, nullptr);
  z->lpVtbl->Setcell1(z, static_cast<IDispatch*>(control));
  z->lpVtbl->SetMylist_Mtable(z, items.List());

  const TFpuMode caller{0x067F, 0x3F80};  // 53-bit precision, rounding down
  TFpuMode after{};
  const THostError error = CallInMode(caller, after, [&] { z->lpVtbl->Build(z); });
  EXPECT_TRUE(error.Raised);
  EXPECT_EQ(error.Code, win::kHostErrorCode);
  EXPECT_EQ(error.Flags & EXCEPTION_NONCONTINUABLE, static_cast<DWORD>(EXCEPTION_NONCONTINUABLE));
  EXPECT_EQ(error.ParamCount, 2u);
  EXPECT_EQ(error.ClassName, "EConvertError");
  EXPECT_EQ(error.Message, "'x' is not a valid integer value");
  EXPECT_EQ(error.ModeAtCatch, caller);  // restored before the exception was raised
  EXPECT_EQ(after, caller);
  // The first item's row was cleared before the error and stays cleared.
  EXPECT_EQ(control->Cell().CountCalls("SetCellText"), 2);
  EXPECT_EQ(control->Cell().CellStyle(3, 5, 0), (std::vector<int32_t>{-1, 1, 1, 1}));

  // The generator stays usable: with the row mended the build goes through.
  items[size_t{1}].Row.Assign("6");
  EXPECT_FALSE(CatchHostError([&] { z->lpVtbl->Build(z); }).Raised);
  control->Release();
}

TEST_F(ZaltoHostTest, FailedControlCallArrivesAsEOleError) {
  IAutoZalto* z = NewGenerator();
  ASSERT_NE(z, nullptr);
  auto* control = new DispatchCell();
  control->Cell().AddSheet("主表");
  control->FailOn(win::kDispGetSheetLabel, E_FAIL, u"Sheet store unavailable");
  z->lpVtbl->Setcell1(z, static_cast<IDispatch*>(control));
  const THostError error = CatchHostError([&] { z->lpVtbl->BuildNoClear(z); });
  EXPECT_EQ(error.Code, win::kHostErrorCode);
  EXPECT_EQ(error.ClassName, "EOleError");
  EXPECT_EQ(error.Message, "Sheet store unavailable");
  EXPECT_FALSE(GeneratorOf(z)->NoClear());
  EXPECT_EQ(control->Calls().size(), 2u);  // GetSheetCount, then the failed label; no retry
  control->Release();
}

TEST_F(ZaltoHostTest, FaultInsideAnOperationArrivesAsTheStructuredException) {
  IAutoZalto* z = NewGenerator();
  ASSERT_NE(z, nullptr);
  auto* control = new DispatchCell();
  control->Cell().AddSheet("主表");
  control->CrashOn(win::kDispGetSheetLabel);
  z->lpVtbl->Setcell1(z, static_cast<IDispatch*>(control));
  const TFpuMode caller{0x027F, 0x1F80};
  TFpuMode after{};
  const THostError error = CallInMode(caller, after, [&] { z->lpVtbl->BuildNoClear(z); });
  EXPECT_EQ(error.Code, win::kHostErrorCode);
  EXPECT_EQ(error.ClassName, "EAccessViolation");
  EXPECT_EQ(error.Message.rfind("Access violation at address ", 0), 0u) << error.Message;
  EXPECT_NE(error.Message.find(". Write of address 00000010"), std::string::npos) << error.Message;
  EXPECT_EQ(after, caller);
  EXPECT_FALSE(GeneratorOf(z)->NoClear());
  // The generator goes on working.
  auto* sound = new DispatchCell();
  z->lpVtbl->Setcell1(z, static_cast<IDispatch*>(sound));
  EXPECT_FALSE(CatchHostError([&] { z->lpVtbl->Build(z); }).Raised);
  sound->Release();
  control->Release();
}

// A host list whose entry points to memory that cannot be read: the build ends with the access
// violation like any other error, unwinding as it goes, so the keep-empty flag is cleared and
// the build's scratch data is freed.
TEST_F(ZaltoHostTest, FaultOnAHostRecordEndsTheBuildLikeAnyError) {
  IAutoZalto* z = NewGenerator();
  ASSERT_NE(z, nullptr);
  auto* control = new DispatchCell();
  const int32_t sheet = control->Cell().AddSheet("主表");
  control->Cell().PutText(2, 5, sheet, "old");
  test::ItemList items{
      test::Item().Row("5").Cols("B", "C").PassRate("50").ValueA("0").Factor("1.5").Limits("1", "2")};
  items.AddEntry(reinterpret_cast<void*>(0x10));
  z->lpVtbl->Setcell1(z, static_cast<IDispatch*>(control));
  z->lpVtbl->SetMylist_Mtable(z, items.List());

  const THostError error = CatchHostError([&] { z->lpVtbl->BuildNoClear(z); });
  EXPECT_EQ(error.Code, win::kHostErrorCode);
  EXPECT_EQ(error.ClassName, "EAccessViolation");
  EXPECT_NE(error.Message.find(". Read of address 00000010"), std::string::npos) << error.Message;
  EXPECT_FALSE(GeneratorOf(z)->NoClear());
  EXPECT_EQ(control->Cell().Text(2, 5, sheet), "old");  // nothing cleared, nothing written

  // A plain build clears the first rows again (the first item's, before the same fault).
  EXPECT_EQ(CatchHostError([&] { z->lpVtbl->Build(z); }).ClassName, "EAccessViolation");
  EXPECT_EQ(control->Cell().Text(2, 5, sheet), "");
  EXPECT_EQ(control->Cell().CellStyle(2, 5, sheet), (std::vector<int32_t>{-1, 1, 1, 1}));
  control->Release();
}

// What the control hands back can fault when the library reads or releases it: a result object
// whose Invoke faults, a result text or an error text at an address that cannot be read. Each
// ends the build with the access violation, unwinding as it goes: the keep-empty flag is
// cleared, and a plain build clears the first row again.
TEST_F(ZaltoHostTest, FaultOnWhatTheControlHandsBackEndsTheBuildLikeAnyError) {
  const auto unreadableText = reinterpret_cast<BSTR>(0x14);  // its length would be at 0x10
  const struct {
    const char* Name;
    std::function<void(DispatchCell&)> Arrange;
  } cases[] = {
      {"result object faults",
       [](DispatchCell& c) { c.AnswerWithObjects(win::kDispGetCellKind, TObjectBehaviour{nullptr, true}); }},
      {"result text unreadable",
       [&](DispatchCell& c) {
         c.AnswerOn(win::kDispGetCellKind, [&](VARIANT* result, EXCEPINFO*) {
           result->vt = VT_BSTR;
           result->bstrVal = unreadableText;
           return S_OK;
         });
       }},
      {"error text unreadable",
       [&](DispatchCell& c) {
         c.AnswerOn(win::kDispGetCellKind, [&](VARIANT*, EXCEPINFO* info) {
           *info = EXCEPINFO{};
           info->scode = E_FAIL;
           info->bstrDescription = unreadableText;
           return DISP_E_EXCEPTION;
         });
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    IAutoZalto* z = NewGenerator();
    ASSERT_NE(z, nullptr);
    auto* control = new DispatchCell();
    const int32_t sheet = control->Cell().AddSheet("主表");
    for (int32_t col = 2; col <= 9; ++col) control->Cell().PutText(col, 5, sheet, "old");
    c.Arrange(*control);
    test::ItemList items{
        test::Item().Row("5").Cols("B", "I").PassRate("50").ValueA("0").Factor("1.5").Limits("1", "2")};
    z->lpVtbl->Setcell1(z, static_cast<IDispatch*>(control));
    z->lpVtbl->SetMylist_Mtable(z, items.List());

    const THostError error = CatchHostError([&] { z->lpVtbl->BuildNoClear(z); });
    EXPECT_EQ(error.Code, win::kHostErrorCode);
    EXPECT_EQ(error.ClassName, "EAccessViolation") << error.Message;
    EXPECT_FALSE(GeneratorOf(z)->NoClear());
    EXPECT_EQ(control->Cell().Text(2, 5, sheet), "old");

    EXPECT_EQ(CatchHostError([&] { z->lpVtbl->Build(z); }).ClassName, "EAccessViolation");
    for (int32_t col = 2; col <= 9; ++col) {
      EXPECT_EQ(control->Cell().Text(col, 5, sheet), "") << col;
      EXPECT_EQ(control->Cell().CellStyle(col, 5, sheet), (std::vector<int32_t>{-1, 1, 1, 1})) << col;
    }
    control->Release();
  }
}

TEST_F(ZaltoHostTest, FaultingBuildsKeepMemoryFlat) {
  IAutoZalto* z = NewGenerator();
  ASSERT_NE(z, nullptr);
  auto* control = new DispatchCell();
  control->SetRecording(false);
  control->Cell().AddSheet("主表");
  test::ItemList items;
  for (int i = 0; i < 300; ++i)
    items.Add(test::Item().Row(std::to_string(5 + i)).Cols("B", "K").PassRate("60").ValueA("0")
                  .Factor("1.5").Limits("1", "2"));
  items.AddEntry(reinterpret_cast<void*>(0x10));
  z->lpVtbl->Setcell1(z, static_cast<IDispatch*>(control));
  z->lpVtbl->SetMylist_Mtable(z, items.List());
  z->lpVtbl->SetPickCount(z, 5);

  const auto faultingBuild = [&] {
    EXPECT_EQ(CatchHostError([&] { z->lpVtbl->BuildNoClear(z); }).ClassName, "EAccessViolation");
  };
  for (int i = 0; i < 5; ++i) faultingBuild();
  const size_t before = test::HeapBytesInUse();
  for (int i = 0; i < 300; ++i) faultingBuild();
  const size_t after = test::HeapBytesInUse();
  // Each build that left its scratch data behind would keep tens of kilobytes.
  EXPECT_LT(after, before + 256 * 1024) << before << " -> " << after;
  control->Release();
}

TEST_F(ZaltoHostTest, ErrorTextsStayUntilTheThreadsNextCall) {
  IAutoZalto* z = NewGenerator();
  ASSERT_NE(z, nullptr);
  z->lpVtbl->Setcell1(z, nullptr);
  const THostError mine = CatchHostError([&] { z->lpVtbl->Build(z); });
  ASSERT_NE(mine.RawMessage, nullptr);
  // Another thread's error leaves this thread's texts alone.
  THostError theirs;
  std::thread other([&] { theirs = CreateData(nullptr); });
  other.join();
  EXPECT_EQ(theirs.ClassName, "Exception");
  EXPECT_NE(theirs.Message, mine.Message);
  EXPECT_STREQ(mine.RawClassName, "Exception");
  EXPECT_STREQ(mine.RawMessage, "No spreadsheet control is assigned");
}

// The operations run in the library's mode and give the caller's mode back; the control is
// called in the caller's mode.
TEST_F(ZaltoHostTest, OperationsGiveTheCallersModeBackAndCallTheControlInIt) {
  const TCallerMode modes[] = {
      {"53-bit precision", {0x027F, 0x1F80}},
      {"24-bit, toward zero, faults unmasked", {0x0C72, 0x7F00}},
      {"rounding up, flush to zero", {0x0B7F, 0xDFC0}},
  };
  for (const TCallerMode& m : modes) {
    SCOPED_TRACE(m.Name);
    TFpuMode after{};
    IAutoZalto* z = nullptr;
    EXPECT_FALSE(CallInMode(m.Mode, after, [&] { FCreateData(0, &z); }).Raised);
    EXPECT_EQ(after, m.Mode);
    ASSERT_NE(z, nullptr);

    auto* control = new DispatchCell();
    control->Cell().AddSheet("主表");
    test::ItemList items{
        test::Item().Row("5").Cols("B", "C").PassRate("100").ValueA("0").Factor("1.5").Limits("1", "2")};
    EXPECT_FALSE(CallInMode(m.Mode, after, [&] {
                   z->lpVtbl->Setcell1(z, static_cast<IDispatch*>(control));
                   z->lpVtbl->SetMylist_Mtable(z, items.List());
                 }).Raised);
    EXPECT_EQ(after, m.Mode);

    EXPECT_FALSE(CallInMode(m.Mode, after, [&] { z->lpVtbl->Build(z); }).Raised);
    EXPECT_EQ(after, m.Mode);

    control->FailOn(win::kDispGetCellText, E_FAIL, u"Unreadable");
    const THostError error = CallInMode(m.Mode, after, [&] { z->lpVtbl->Build(z); });
    EXPECT_EQ(error.ClassName, "EOleError");
    EXPECT_EQ(error.ModeAtCatch, m.Mode);
    EXPECT_EQ(after, m.Mode);

    ASSERT_GT(control->Calls().size(), 4u);
    for (const TDispatchCall& call : control->Calls()) {
      EXPECT_EQ(call.Mode.ControlWord, m.Mode.ControlWord) << call.Id;
      EXPECT_EQ(call.Mode.Mxcsr & ~0x3Fu, m.Mode.Mxcsr & ~0x3Fu) << call.Id;  // flags aside
    }
    control->Release();
  }
}

TEST(LoadingZalto, KeepsTheLoadingThreadsMode) {
  ASSERT_EQ(GetModuleHandleA("Zalto.dll"), nullptr);
  const TFpuMode caller{0x067F, 0x3F80};
  SetMode(caller);
  TFpuMode after{};
  {
    TModule library("Zalto.dll");
    after = CurrentMode();
    SetMode(kLibraryMode);
    EXPECT_NE(library.Handle(), nullptr);
  }
  EXPECT_EQ(after, caller);
}
