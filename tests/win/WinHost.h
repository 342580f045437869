// What the Windows host programs share: loading the DLLs, catching the structured exception
// that Zalto.dll raises, a spreadsheet control served over IDispatch from an in-memory workbook
// (recording every call it receives), a class factory for the control's class identifier,
// reading a module's export directory, and the caller's floating-point mode. The control can
// answer with objects, as Automation allows.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "generator/CreateNum.h"
#include "generator/MemoryCell.h"
#include "generator/win/HostError.h"
#include "generator/win/SehGuard.h"

namespace zalto::wintest {

// ---- the caller's floating-point mode ------------------------------------------------------
uint16_t X87ControlWord();
void SetX87ControlWord(uint16_t cw);
uint32_t Mxcsr();
void SetMxcsr(uint32_t mxcsr);

struct TFpuMode {
  uint16_t ControlWord;
  uint32_t Mxcsr;
};
inline bool operator==(const TFpuMode& a, const TFpuMode& b) {
  return a.ControlWord == b.ControlWord && a.Mxcsr == b.Mxcsr;
}
TFpuMode CurrentMode();
void SetMode(const TFpuMode& mode);
// The library's mode: 64-bit precision, round to nearest, all exceptions masked.
inline constexpr TFpuMode kLibraryMode{0x037F, 0x1F80};

// ---- errors raised into the host -----------------------------------------------------------
struct THostError {
  bool Raised = false;
  DWORD Code = 0;
  DWORD Flags = 0;
  DWORD ParamCount = 0;
  std::string ClassName;  // when the code is the library's
  std::string Message;
  const char* RawClassName = nullptr;  // the parameters as raised
  const char* RawMessage = nullptr;
  TFpuMode ModeAtCatch{};  // the floating-point mode when the exception arrived
};

THostError FromCaught(const win::TSehCaught& caught);

// The message of the EOleError that a failed call with Result raises.
std::string OleErrorMessage(HRESULT result);

// Runs Call (which must not throw) and reports the structured exception that ended it, if any.
template <class F>
THostError CatchHostError(F&& call) {
  win::TSehCaught caught;
  if (!win::CallGuarded(call, caught)) return THostError{};
  return FromCaught(caught);
}

// Runs Call like CatchHostError in the caller's mode Mode, and reports in After the mode it
// left; the test program's own mode (the library's) is back before anything else runs.
template <class F>
THostError CallInMode(const TFpuMode& mode, TFpuMode& after, F&& call) {
  SetMode(mode);
  const THostError error = CatchHostError(call);
  after = CurrentMode();
  SetMode(kLibraryMode);
  return error;
}

// ---- the DLLs ------------------------------------------------------------------------------
class TModule {
public:
  explicit TModule(const char* name) : FModule(LoadLibraryA(name)) {}
  ~TModule() {
    if (FModule != nullptr) FreeLibrary(FModule);
  }
  TModule(const TModule&) = delete;
  TModule& operator=(const TModule&) = delete;
  HMODULE Handle() const { return FModule; }
  template <class T>
  T Proc(const char* name) const {
    return reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(FModule, name)));
  }

private:
  HMODULE FModule;
};

using TCreateData = void(ZALTO_REGISTER*)(int32_t ignored, IAutoZalto** variable);

// The generator behind an interface pointer of the library, through the component-reference
// interface; the test program shares the generator's layout, so its fields can be read.
TAutoZalto* GeneratorOf(IAutoZalto* intf);

// ---- the export directory of a loaded module -----------------------------------------------
struct TExportTable {
  std::string ModuleName;
  DWORD OrdinalBase = 0;
  DWORD FunctionCount = 0;                // entries of the address table that are not empty
  std::map<std::string, DWORD> Ordinals;  // exported name -> ordinal
};
TExportTable ReadExports(HMODULE module);

// ---- the spreadsheet control over IDispatch ------------------------------------------------
// One call as the control received it: the arguments' types in positional order (the reverse
// of DISPPARAMS), their values as text, and the floating-point mode the call ran in.
struct TDispatchCall {
  DISPID Id;
  WORD Flags;
  UINT NamedArgs;
  std::vector<VARTYPE> Types;
  std::vector<std::string> Values;
  bool WantsResult;
  TFpuMode Mode;
};

// What the test's dispatch objects share: IUnknown and IDispatch answered by QueryInterface, no
// type information and no names.
class DispatchObject : public IDispatch {
public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
};

// What a result object does when its value is fetched.
struct TObjectBehaviour {
  const TFpuMode* LeavesMode = nullptr;  // leaves this mode behind instead of the one it found
  bool Crashes = false;                  // writes to an address that is not mapped
};

// A result handed back as an object: an IDispatch whose default property (DISPID_VALUE) holds
// the value. It counts the references taken and dropped and never frees itself (the control
// that made it does), so that tests can look at it after the library let it go.
class ValueObject : public DispatchObject {
public:
  ValueObject(const VARIANT& value, const TObjectBehaviour& behaviour);
  virtual ~ValueObject();
  ValueObject(const ValueObject&) = delete;
  ValueObject& operator=(const ValueObject&) = delete;

  // References held outside the control: the one handed out with the result, plus those
  // taken, minus those dropped.
  long Held() const { return FHeld; }
  // The floating-point mode of each call of Invoke.
  const std::vector<TFpuMode>& InvokeModes() const { return FInvokeModes; }

  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* info, UINT* argError) override;

private:
  VARIANT FValue;
  TObjectBehaviour FBehaviour;
  long FHeld = 1;
  std::vector<TFpuMode> FInvokeModes;
};

// Writes to an address that is not mapped (0x10).
void WriteToUnmappedMemory();

class DispatchCell : public DispatchObject {
public:
  DispatchCell() { FCell.SetLogging(true); }
  virtual ~DispatchCell() = default;
  DispatchCell(const DispatchCell&) = delete;
  DispatchCell& operator=(const DispatchCell&) = delete;

  MemoryCell& Cell() { return FCell; }
  const std::vector<TDispatchCall>& Calls() const { return FCalls; }
  ULONG References() const { return FReferences; }
  // Makes every call of Id fail: with DISP_E_EXCEPTION and Description (and ErrorCode as its
  // scode) when a description is given, else with ErrorCode itself.
  void FailOn(DISPID id, HRESULT errorCode, const std::u16string& description = u"");
  // Makes every call of Id answer Value (copied) instead of the workbook's result.
  void AnswerOn(DISPID id, const VARIANT& value);
  // Makes every call of Id answer what Answer gives: it fills the result (or the error's
  // description) and returns the call's result.
  using TAnswer = std::function<HRESULT(VARIANT* result, EXCEPINFO* info)>;
  void AnswerOn(DISPID id, TAnswer answer) { FAnswerCalls[id] = std::move(answer); }
  // Makes every result, or every result of Id, an object whose default property holds it.
  void AnswerWithObjects(const TObjectBehaviour& behaviour) { FAllObjects = behaviour; }
  void AnswerWithObjects(DISPID id, const TObjectBehaviour& behaviour) {
    FObjectsOn[id] = behaviour;
  }
  // The result objects made so far, in order.
  const std::vector<std::unique_ptr<ValueObject>>& Objects() const { return FObjects; }
  // Makes every call of Id write to an address that is not mapped.
  void CrashOn(DISPID id) { FCrashes.push_back(id); }
  // Makes every call leave this floating-point mode behind instead of the one it was called in.
  void LeaveModeBehind(const TFpuMode& mode) {
    FLeavesMode = true;
    FModeLeft = mode;
  }
  // Whether calls are recorded (Calls) and logged by the workbook; on at first.
  void SetRecording(bool on) {
    FRecording = on;
    FCell.SetLogging(on);
  }

  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* info, UINT* argError) override;

private:
  struct TFailure {
    HRESULT Code;
    std::u16string Description;
  };
  MemoryCell FCell;
  std::vector<TDispatchCall> FCalls;
  std::map<DISPID, TFailure> FFailures;
  std::map<DISPID, VARIANT> FAnswers;
  std::map<DISPID, TAnswer> FAnswerCalls;
  std::optional<TObjectBehaviour> FAllObjects;
  std::map<DISPID, TObjectBehaviour> FObjectsOn;
  std::vector<std::unique_ptr<ValueObject>> FObjects;
  std::vector<DISPID> FCrashes;
  bool FLeavesMode = false;
  TFpuMode FModeLeft{};
  bool FRecording = true;
  ULONG FReferences = 1;
};

// Serves a new DispatchCell (over an empty workbook) for each instance asked for; keeps a
// reference to each so that tests can look at them.
class CellClassFactory : public IClassFactory {
public:
  const std::vector<DispatchCell*>& Served() const { return FServed; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override;
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

private:
  virtual ~CellClassFactory();
  std::vector<DispatchCell*> FServed;
  ULONG FReferences = 1;
};

// COM on this thread (single-threaded apartment) for one scope.
class TComScope {
public:
  TComScope() : FOk(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
  ~TComScope() {
    if (FOk) CoUninitialize();
  }
  TComScope(const TComScope&) = delete;
  TComScope& operator=(const TComScope&) = delete;
  bool Ok() const { return FOk; }

private:
  bool FOk;
};

// The test class factory registered for the control's class identifier for one scope.
class TCellClassRegistration {
public:
  TCellClassRegistration();
  ~TCellClassRegistration();
  TCellClassRegistration(const TCellClassRegistration&) = delete;
  TCellClassRegistration& operator=(const TCellClassRegistration&) = delete;
  bool Ok() const { return FCookie != 0; }
  CellClassFactory& Factory() { return *FFactory; }

private:
  CellClassFactory* FFactory;
  DWORD FCookie = 0;
};

// A host with COM initialised on its thread, the test control registered for the control's
// class identifier, and a fresh load of Zalto.dll (so its random state starts at 0).
class ZaltoHostTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // CreateData into Variable; the error raised into the host, if any.
  THostError CreateData(IAutoZalto** variable);
  // A new generator (none when CreateData failed).
  IAutoZalto* NewGenerator();
  // Removes the test control's class registration.
  void Unregister() { FRegistration.reset(); }
  CellClassFactory& Factory() { return FRegistration->Factory(); }

  TComScope FCom;
  std::unique_ptr<TCellClassRegistration> FRegistration;
  std::unique_ptr<TModule> FLibrary;
  TCreateData FCreateData = nullptr;
};

}  // namespace zalto::wintest
