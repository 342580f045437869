/*
 * Implements the Windows host support: the x87 control word and MXCSR, turning a caught structured
 * exception into a THostError, reading a module's export directory, and a scripted spreadsheet
 * control served over IDispatch. DispatchCell::Invoke records each call and checks it against a
 * fixed signature table. It then applies an injected crash, failure or answer before it asks the
 * in-memory workbook, and may wrap the result in a ValueObject. CellClassFactory makes the cells
 * and keeps a reference to each until it is destroyed, and TCellClassRegistration registers it
 * with COM for one scope. ZaltoHostTest sets up COM, the registration and a fresh load of
 * Zalto.dll in that order, and undoes them in reverse.
 */
#include "tests/win/WinHost.h"

#include <oleauto.h>

#include <algorithm>
#include <cstdio>

#include "generator/win/OleCell.h"
#include "rtl/SysUtils.h"

namespace zalto::wintest {

uint16_t X87ControlWord() {
  uint16_t cw;
  asm volatile("fnstcw %0" : "=m"(cw));
  return cw;
}
// fnclex clears any pending x87 exception flags first, so that a control word which unmasks an
// exception whose flag is already set does not fault at the next x87 instruction.
void SetX87ControlWord(uint16_t cw) { asm volatile("fnclex\n\tfldcw %0" : : "m"(cw) : "memory"); }
uint32_t Mxcsr() {
  uint32_t mxcsr;
  asm volatile("stmxcsr %0" : "=m"(mxcsr));
  return mxcsr;
}
// The memory clobber keeps the compiler from moving memory accesses across the change of rounding
// and masks.
void SetMxcsr(uint32_t mxcsr) { asm volatile("ldmxcsr %0" : : "m"(mxcsr) : "memory"); }
TFpuMode CurrentMode() { return TFpuMode{X87ControlWord(), Mxcsr()}; }
void SetMode(const TFpuMode& mode) {
  SetX87ControlWord(mode.ControlWord);
  SetMxcsr(mode.Mxcsr);
}

// The mode is read before any other work here, so it is the mode the exception left behind.
THostError FromCaught(const win::TSehCaught& caught) {
  THostError error;
  error.ModeAtCatch = CurrentMode();
  error.Raised = true;
  error.Code = caught.Code;
  error.Flags = caught.Flags;
  error.ParamCount = caught.ParamCount;
  // Only the library's own code with enough parameters carries the class-name and message
  // pointers; for any other code ClassName and Message stay empty and the raw pointers stay null.
  if (caught.Code == win::kHostErrorCode && caught.ParamCount >= win::kHostErrorParamCount) {
    error.RawClassName = reinterpret_cast<const char*>(caught.Params[win::kHostErrorClassName]);
    error.RawMessage = reinterpret_cast<const char*>(caught.Params[win::kHostErrorMessage]);
    error.ClassName = error.RawClassName;
    error.Message = error.RawMessage;
  }
  return error;
}

// The message is obtained by letting RaiseOleError throw for Result and catching its EOleError.
std::string OleErrorMessage(HRESULT result) {
  try {
    win::RaiseOleError(result);
  } catch (const rtl::EOleError& e) {
    return e.Message();
  }
}

// Returns null when the interface does not answer the component-reference interface; otherwise
// GetComponent is called through the C-style vtable of the returned part.
TAutoZalto* GeneratorOf(IAutoZalto* intf) {
  void* part = nullptr;
  if (intf->lpVtbl->QueryInterface(intf, &IID_IInterfaceComponentReference, &part) != kS_OK)
    return nullptr;
  const auto* vtbl = *static_cast<const IInterfaceComponentReferenceVtbl* const*>(part);
  return static_cast<TAutoZalto*>(vtbl->GetComponent(part));
}

// Reads the PE headers as a 32-bit image, with every relative address added to the module base; a
// module without an export directory gives an empty table.
TExportTable ReadExports(HMODULE module) {
  TExportTable table;
  const auto* base = reinterpret_cast<const uint8_t*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  if (dir.VirtualAddress == 0) return table;
  const auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + dir.VirtualAddress);
  table.ModuleName = reinterpret_cast<const char*>(base + exports->Name);
  table.OrdinalBase = exports->Base;
  const auto* functions = reinterpret_cast<const DWORD*>(base + exports->AddressOfFunctions);
  for (DWORD i = 0; i < exports->NumberOfFunctions; ++i)
    if (functions[i] != 0) ++table.FunctionCount;
  const auto* names = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
  const auto* ordinals = reinterpret_cast<const WORD*>(base + exports->AddressOfNameOrdinals);
  for (DWORD i = 0; i < exports->NumberOfNames; ++i)
    table.Ordinals[reinterpret_cast<const char*>(base + names[i])] = exports->Base + ordinals[i];
  return table;
}

void WriteToUnmappedMemory() {
  // The volatile address keeps the compiler from folding or dropping the store, so the write
  // really faults and arrives as a structured exception.
  volatile uintptr_t address = 0x10;
  *reinterpret_cast<volatile int32_t*>(address) = 1;
}

// ---- DispatchObject ------------------------------------------------------------------------

HRESULT DispatchObject::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  // IUnknown and IDispatch both get the same pointer, with a reference added as COM requires.
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch)) {
    *object = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

HRESULT DispatchObject::GetTypeInfoCount(UINT* count) {
  if (count != nullptr) *count = 0;
  return S_OK;
}
HRESULT DispatchObject::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info != nullptr) *info = nullptr;
  return DISP_E_BADINDEX;
}
HRESULT DispatchObject::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) {
  return DISP_E_UNKNOWNNAME;
}

// ---- ValueObject ---------------------------------------------------------------------------

ValueObject::ValueObject(const VARIANT& value, const TObjectBehaviour& behaviour)
    : FBehaviour(behaviour) {
  // VariantCopy clears its destination first, so the destination must be initialised before; the
  // const_cast is only because VariantCopy takes a non-const source.
  VariantInit(&FValue);
  VariantCopy(&FValue, const_cast<VARIANT*>(&value));
}

ValueObject::~ValueObject() { VariantClear(&FValue); }

ULONG ValueObject::AddRef() { return static_cast<ULONG>(++FHeld); }

// Release never deletes, so Held can reach zero or below and tests can still read the object.
ULONG ValueObject::Release() { return static_cast<ULONG>(--FHeld); }

HRESULT ValueObject::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                            VARIANT* result, EXCEPINFO*, UINT*) {
  // The mode is recorded before a possible crash, so a crashing call still leaves its mode.
  FInvokeModes.push_back(CurrentMode());
  if (FBehaviour.Crashes) WriteToUnmappedMemory();
  HRESULT hr = S_OK;
  // Only a fetch of the default property or method with no arguments copies the value; every other
  // call gets an error, and the mode below is still left behind on those paths.
  if (id != DISPID_VALUE || (flags & (DISPATCH_PROPERTYGET | DISPATCH_METHOD)) == 0)
    hr = DISP_E_MEMBERNOTFOUND;
  else if (params != nullptr && params->cArgs != 0)
    hr = DISP_E_BADPARAMCOUNT;
  else if (result != nullptr)
    hr = VariantCopy(result, &FValue);
  if (FBehaviour.LeavesMode != nullptr) SetMode(*FBehaviour.LeavesMode);
  return hr;
}

// ---- DispatchCell --------------------------------------------------------------------------

namespace {

struct TSignature {
  std::vector<VARTYPE> Args;
  VARTYPE Result;  // VT_EMPTY: none
};

const std::map<DISPID, TSignature>& Signatures() {
  // Built once, on first use; Invoke accepts only these identifiers, with exactly these argument
  // types in positional order.
  static const std::map<DISPID, TSignature> signatures = {
      {win::kDispGetSheetCount, {{}, VT_I4}},
      {win::kDispGetSheetLabel, {{VT_I4}, VT_BSTR}},
      {win::kDispGetCurrentSheet, {{}, VT_I4}},
      {win::kDispGetCellText, {{VT_I4, VT_I4, VT_I4}, VT_BSTR}},
      {win::kDispSetCellText, {{VT_I4, VT_I4, VT_I4, VT_BSTR}, VT_EMPTY}},
      {win::kDispSetCellNumber, {{VT_I4, VT_I4, VT_I4, VT_R8}, VT_EMPTY}},
      {win::kDispGetCellKind, {{VT_I4, VT_I4, VT_I4}, VT_I4}},
      {win::kDispGetCellExtraText, {{VT_I4, VT_I4, VT_I4}, VT_BSTR}},
      {win::kDispSetCellStyle, {{VT_I4, VT_I4, VT_I4, VT_I4, VT_I4, VT_I4, VT_I4}, VT_EMPTY}},
      {win::kDispGetCellFlag, {{VT_I4, VT_I4, VT_I4}, VT_I4}},
  };
  return signatures;
}

std::u16string TextOf(BSTR s) {
  return std::u16string(reinterpret_cast<const char16_t*>(s), SysStringLen(s));
}

BSTR NewText(const std::u16string& text) {
  return SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()),
                           static_cast<UINT>(text.size()));
}

std::string ValueText(const VARIANT& v) {
  char buffer[40];
  switch (v.vt) {
    case VT_I4: return std::to_string(v.lVal);
    // %.17g gives enough digits to read back the same double; 40 characters hold any such text.
    case VT_R8: std::snprintf(buffer, sizeof buffer, "%.17g", v.dblVal); return buffer;
    case VT_BSTR:
      return v.bstrVal == nullptr ? "null" : "\"" + rtl::Utf16ToUtf8(TextOf(v.bstrVal)) + "\"";
    default: return "?";
  }
}

}  // namespace

void DispatchCell::FailOn(DISPID id, HRESULT errorCode, const std::u16string& description) {
  // A second FailOn for the same Id replaces the first.
  FFailures[id] = TFailure{errorCode, description};
}

void DispatchCell::AnswerOn(DISPID id, const VARIANT& value) {
  // operator[] creates the entry, which is initialised before the copy for the same reason as in
  // ValueObject.
  VARIANT& answer = FAnswers[id];
  VariantInit(&answer);
  VariantCopy(&answer, const_cast<VARIANT*>(&value));
}

ULONG DispatchCell::AddRef() { return ++FReferences; }

ULONG DispatchCell::Release() {
  const ULONG left = --FReferences;
  // The count starts at 1; the last Release deletes the cell.
  if (left == 0) delete this;
  return left;
}

HRESULT DispatchCell::Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* params,
                             VARIANT* result, EXCEPINFO* info, UINT* argError) {
  // The control does its own work in a mode of its own (the library's, so that the workbook's
  // texts of numbers are those of the in-memory workbook in this program), and gives back the
  // mode it was called in, unless it is told to leave another one behind.
  struct TOwnMode {
    // Entry is taken by its initialiser before the constructor body switches to the library's
    // mode, and the destructor restores it (or the mode to leave) on every return path below.
    TFpuMode Entry = CurrentMode();
    const TFpuMode* Left;
    explicit TOwnMode(const TFpuMode* left) : Left(left) { SetMode(kLibraryMode); }
    ~TOwnMode() { SetMode(Left != nullptr ? *Left : Entry); }
  } ownMode(FLeavesMode ? &FModeLeft : nullptr);

  const UINT count = params != nullptr ? params->cArgs : 0;
  // Positional argument k is the k-th from the end of DISPPARAMS.
  auto arg = [&](UINT k) -> const VARIANT& { return params->rgvarg[count - 1 - k]; };
  TDispatchCall call{id, flags, params != nullptr ? params->cNamedArgs : 0u, {}, {},
                     result != nullptr, ownMode.Entry};
  for (UINT k = 0; k < count; ++k) {
    call.Types.push_back(arg(k).vt);
    call.Values.push_back(ValueText(arg(k)));
  }
  // Recording happens before any check, so rejected calls appear in Calls too, each with the
  // caller's mode.
  if (FRecording) FCalls.push_back(call);

  // Checks run in this order: interface, identifier and method flag, named arguments, count, then
  // each type.
  if (!IsEqualIID(iid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
  const auto signature = Signatures().find(id);
  if (signature == Signatures().end() || (flags & DISPATCH_METHOD) == 0) return DISP_E_MEMBERNOTFOUND;
  if (call.NamedArgs != 0) return DISP_E_NONAMEDARGS;
  if (count != signature->second.Args.size()) return DISP_E_BADPARAMCOUNT;
  for (UINT k = 0; k < count; ++k) {
    if (call.Types[k] != signature->second.Args[k]) {
      // argError takes the DISPPARAMS index, the reverse of positional order: with count 3, a
      // mismatch at k = 0 reports 2.
      if (argError != nullptr) *argError = count - 1 - k;
      return DISP_E_TYPEMISMATCH;
    }
  }
  // Injected behaviour comes only after validation: crash first, then failure, then answer
  // callback, then fixed answer, then the workbook.
  if (std::find(FCrashes.begin(), FCrashes.end(), id) != FCrashes.end()) WriteToUnmappedMemory();
  const auto failure = FFailures.find(id);
  if (failure != FFailures.end()) {
    // With no description the code is returned as the call's result, without EXCEPINFO.
    if (failure->second.Description.empty()) return failure->second.Code;
    if (info != nullptr) {
      *info = EXCEPINFO{};
      info->scode = failure->second.Code;
      info->bstrSource = NewText(u"DispatchCell");
      info->bstrDescription = NewText(failure->second.Description);
    }
    return DISP_E_EXCEPTION;
  }

  const auto answerCall = FAnswerCalls.find(id);
  // The callback's result and filling are returned as they are; they are never wrapped in an
  // object.
  if (answerCall != FAnswerCalls.end()) return answerCall->second(result, info);

  VARIANT answer;
  VariantInit(&answer);
  const auto fixed = FAnswers.find(id);
  if (fixed != FAnswers.end()) {
    VariantCopy(&answer, &fixed->second);
  } else try {
    // The argument types were already checked against the signature, so lVal and the other fields
    // are read without a further check.
    auto i = [&](UINT k) { return static_cast<int32_t>(arg(k).lVal); };
    auto integer = [&](int32_t value) {
      answer.vt = VT_I4;
      answer.lVal = value;
    };
    auto text = [&](const std::u16string& value) {
      answer.vt = VT_BSTR;
      answer.bstrVal = NewText(value);
    };
    switch (id) {
      case win::kDispGetSheetCount: integer(FCell.GetSheetCount()); break;
      case win::kDispGetSheetLabel: text(FCell.GetSheetLabel(i(0))); break;
      case win::kDispGetCurrentSheet: integer(FCell.GetCurrentSheet()); break;
      case win::kDispGetCellText: text(FCell.GetCellText(i(0), i(1), i(2))); break;
      case win::kDispSetCellText: FCell.SetCellText(i(0), i(1), i(2), TextOf(arg(3).bstrVal)); break;
      case win::kDispSetCellNumber: FCell.SetCellNumber(i(0), i(1), i(2), arg(3).dblVal); break;
      case win::kDispGetCellKind: integer(FCell.GetCellKind(i(0), i(1), i(2))); break;
      case win::kDispGetCellExtraText: text(FCell.GetCellExtraText(i(0), i(1), i(2))); break;
      case win::kDispSetCellStyle:
        FCell.SetCellStyle(i(0), i(1), i(2), i(3), i(4), i(5), i(6));
        break;
      case win::kDispGetCellFlag: integer(FCell.GetCellFlag(i(0), i(1), i(2))); break;
      default: break;
    }
  } catch (const std::exception& e) {
    // Nothing may leave a COM method as a C++ exception: the workbook's error becomes the
    // control's error text.
    VariantClear(&answer);
    if (info != nullptr) {
      *info = EXCEPINFO{};
      info->scode = E_FAIL;
      info->bstrDescription = NewText(rtl::Utf8ToUtf16(e.what()));
    }
    return DISP_E_EXCEPTION;
  }
  const auto objectsOn = FObjectsOn.find(id);
  const TObjectBehaviour* asObject =
      objectsOn != FObjectsOn.end() ? &objectsOn->second : FAllObjects ? &*FAllObjects : nullptr;
  if (result != nullptr && asObject != nullptr) {
    // The object keeps its own copy of the answer, which is then cleared; the object's initial
    // reference is the one handed out in Result.
    FObjects.push_back(std::make_unique<ValueObject>(answer, *asObject));
    VariantClear(&answer);
    VariantClear(result);
    result->vt = VT_DISPATCH;
    result->pdispVal = FObjects.back().get();
  } else if (result != nullptr) {
    VariantClear(result);
    *result = answer;
  } else {
    VariantClear(&answer);
  }
  return S_OK;
}

// ---- CellClassFactory ----------------------------------------------------------------------

CellClassFactory::~CellClassFactory() {
  // Drops the factory's reference on each served cell; a cell still referenced elsewhere lives on.
  for (DispatchCell* served : FServed) served->Release();
}

HRESULT CellClassFactory::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
    *object = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG CellClassFactory::AddRef() { return ++FReferences; }

ULONG CellClassFactory::Release() {
  const ULONG left = --FReferences;
  if (left == 0) delete this;
  return left;
}

HRESULT CellClassFactory::CreateInstance(IUnknown* outer, REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (outer != nullptr) return CLASS_E_NOAGGREGATION;
  // The cell's initial reference stays with the factory, and QueryInterface adds the caller's; the
  // cell is kept even when QueryInterface fails.
  auto* cell = new DispatchCell();  // our reference
  const HRESULT hr = cell->QueryInterface(iid, object);
  FServed.push_back(cell);
  return hr;
}

TCellClassRegistration::TCellClassRegistration() : FFactory(new CellClassFactory()) {
  if (FAILED(CoRegisterClassObject(win::kCellClassId, FFactory, CLSCTX_INPROC_SERVER,
                                   REGCLS_MULTIPLEUSE, &FCookie)))
    FCookie = 0;
}

TCellClassRegistration::~TCellClassRegistration() {
  if (FCookie != 0) CoRevokeClassObject(FCookie);
  // Drops the reference the factory was created with; COM kept its own while registered.
  FFactory->Release();
}

// ---- ZaltoHostTest -------------------------------------------------------------------------

void ZaltoHostTest::SetUp() {
  ASSERT_TRUE(FCom.Ok());
  // Zalto.dll must not be loaded already, so that the load below starts from a fresh random state.
  ASSERT_EQ(GetModuleHandleA("Zalto.dll"), nullptr) << "every test loads the library afresh";
  // The control's class is registered before the library is loaded.
  FRegistration = std::make_unique<TCellClassRegistration>();
  ASSERT_TRUE(FRegistration->Ok());
  FLibrary = std::make_unique<TModule>("Zalto.dll");
  ASSERT_NE(FLibrary->Handle(), nullptr);
  FCreateData = FLibrary->Proc<TCreateData>("CreateData");
  ASSERT_NE(FCreateData, nullptr);
}

void ZaltoHostTest::TearDown() {
  // The library's mode is restored before the library is unloaded, then the registration is
  // removed, in the reverse of SetUp.
  SetMode(kLibraryMode);
  FLibrary.reset();
  FRegistration.reset();
}

THostError ZaltoHostTest::CreateData(IAutoZalto** variable) {
  return CatchHostError([&] { FCreateData(0, variable); });
}

IAutoZalto* ZaltoHostTest::NewGenerator() {
  IAutoZalto* generator = nullptr;
  const THostError error = CreateData(&generator);
  // EXPECT rather than ASSERT, since this returns a value; the result is null when CreateData
  // raised.
  EXPECT_FALSE(error.Raised) << error.ClassName << ": " << error.Message;
  return generator;
}

}  // namespace zalto::wintest
