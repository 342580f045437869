// Dispatch calls to the spreadsheet control.
#include "generator/win/OleCell.h"

#include <oleauto.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <new>
#include <utility>

#include "generator/win/Boundary.h"
#include "generator/win/SehGuard.h"
#include "rtl/Exceptions.h"
#include "rtl/SysUtils.h"

namespace zalto::win {

namespace {

// A positional argument list, built on a temporary: arguments are added in the order the
// operation names them and handed to Invoke reversed, as DISPPARAMS wants them. Owns the texts
// it holds.
class TArgs {
public:
  TArgs() = default;
  TArgs(const TArgs&) = delete;
  TArgs& operator=(const TArgs&) = delete;
  ~TArgs() {
    for (UINT i = 0; i < FCount; ++i) VariantClear(&FArgs[i]);
  }
  TArgs&& Int(int32_t value) && {
    VARIANT& v = Next();
    v.vt = VT_I4;
    v.lVal = value;
    return std::move(*this);
  }
  TArgs&& Real(double value) && {
    VARIANT& v = Next();
    v.vt = VT_R8;
    v.dblVal = value;
    return std::move(*this);
  }
  // An empty text passes as the empty string, never as a null string.
  TArgs&& Text(const std::u16string& text) && {
    BSTR s = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()),
                               static_cast<UINT>(text.size()));
    if (s == nullptr) RaiseOleError(E_OUTOFMEMORY);
    VARIANT& v = Next();
    v.vt = VT_BSTR;
    v.bstrVal = s;
    return std::move(*this);
  }
  TArgs&& Cell(int32_t col, int32_t row, int32_t sheet) && {
    return std::move(*this).Int(col).Int(row).Int(sheet);
  }
  // The arguments for Invoke: the last one first.
  DISPPARAMS Params() {
    for (UINT i = 0, j = FCount; i + 1 < j; ++i, --j) std::swap(FArgs[i], FArgs[j - 1]);
    return DISPPARAMS{FCount == 0 ? nullptr : FArgs, nullptr, FCount, 0};
  }

private:
  VARIANT& Next() {
    VARIANT& v = FArgs[FCount++];
    VariantInit(&v);
    return v;
  }
  VARIANTARG FArgs[7];
  UINT FCount = 0;
};

// Copies a text that the control handed over into Text. Runs inside a guarded region, so it
// throws nothing (false when memory runs out), and Text is sized before the control's memory is
// read: a fault while reading leaves Text whole.
bool CopyText(BSTR s, std::u16string& text) noexcept {
  if (s == nullptr) {
    text.clear();
    return true;
  }
  const UINT length = SysStringLen(s);
  try {
    text.resize(length);
  } catch (...) {
    return false;
  }
  std::memcpy(text.data(), s, length * sizeof(char16_t));
  return true;
}

// Whether converting or clearing V can run code of the host: an object, or what can hold one (a
// variant by reference, an array, a record). Anything else is a plain value, or a reference to
// one, which the system converts and clears without calling out.
bool MayRunHostCode(const VARIANT& v) {
  if ((v.vt & VT_ARRAY) != 0) return true;
  switch (v.vt & VT_TYPEMASK) {
    case VT_DISPATCH:
    case VT_UNKNOWN:
    case VT_VARIANT:
    case VT_RECORD: return true;
    default: return false;
  }
}

enum class TWant { Nothing, Int, Text };

// What one call gave back, copied into the library's memory.
struct TReply {
  HRESULT Result = S_OK;      // the call's
  TOleErrorInfo Info;         // the control's description of a failure (DISP_E_EXCEPTION)
  HRESULT Conversion = S_OK;  // converting the result to the type wanted
  int32_t Int = 0;
  std::u16string Text;
  bool OutOfMemory = false;
};

// The control's description of a failed call: the deferred fill-in runs, the texts are copied
// and released. Runs inside the call's guarded region.
void TakeErrorInfo(EXCEPINFO& info, TReply& reply) noexcept {
  if (info.pfnDeferredFillIn != nullptr) info.pfnDeferredFillIn(&info);
  reply.Info.Scode = info.scode;
  if (!CopyText(info.bstrDescription, reply.Info.Description)) reply.OutOfMemory = true;
  SysFreeString(info.bstrSource);
  SysFreeString(info.bstrDescription);
  SysFreeString(info.bstrHelpFile);
}

// One call of the control. The control's code, and the system's code acting for it (the
// error's deferred fill-in, converting and releasing a result that holds an object), runs in
// the caller's floating-point mode. A plain result is converted in the library's mode, as the
// library's own work, so that its value does not depend on the caller's mode. Each step runs
// guarded: a fault continues as an error of the operation. Errors are raised only once the
// library holds nothing of the control's.
TReply Call(IDispatch* control, DISPID id, TArgs&& args, TWant want) {
  if (control == nullptr) RaiseOleError(E_POINTER);
  TReply reply;
  DISPPARAMS params = args.Params();
  VARIANT result;
  VariantInit(&result);
  CallHostCode([&] {
    EXCEPINFO info{};
    UINT argError = 0;
    reply.Result = control->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params,
                                   want == TWant::Nothing ? nullptr : &result, &info, &argError);
    if (FAILED(reply.Result)) {
      if (reply.Result == DISP_E_EXCEPTION) TakeErrorInfo(info, reply);
      VariantClear(&result);
    }
  });
  if (reply.OutOfMemory) throw std::bad_alloc();
  if (FAILED(reply.Result))
    RaiseOleError(reply.Result, reply.Result == DISP_E_EXCEPTION ? &reply.Info : nullptr);
  if (want == TWant::Nothing) return reply;

  const auto take = [&] {
    const VARTYPE type = want == TWant::Int ? VT_I4 : VT_BSTR;
    reply.Conversion = result.vt == type ? S_OK : VariantChangeType(&result, &result, 0, type);
    if (SUCCEEDED(reply.Conversion)) {
      if (type == VT_I4) reply.Int = result.lVal;
      else if (!CopyText(result.bstrVal, reply.Text)) reply.OutOfMemory = true;
    }
    VariantClear(&result);
  };
  if (MayRunHostCode(result)) CallHostCode(take);
  else CallRethrowingStructured(take);
  if (reply.OutOfMemory) throw std::bad_alloc();
  if (FAILED(reply.Conversion)) RaiseOleError(reply.Conversion);
  return reply;
}

void Call(IDispatch* control, DISPID id, TArgs&& args) {
  Call(control, id, std::move(args), TWant::Nothing);
}

int32_t IntResult(IDispatch* control, DISPID id, TArgs&& args) {
  return Call(control, id, std::move(args), TWant::Int).Int;
}

std::u16string TextResult(IDispatch* control, DISPID id, TArgs&& args) {
  return Call(control, id, std::move(args), TWant::Text).Text;
}

std::string SystemMessage(HRESULT result) {
  char* buffer = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(result), 0, reinterpret_cast<char*>(&buffer), 0, nullptr);
  std::string text(buffer != nullptr ? buffer : "", buffer != nullptr ? length : 0);
  LocalFree(buffer);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.pop_back();
  return text;
}

}  // namespace

void RaiseOleError(HRESULT result, const TOleErrorInfo* info) {
  std::string message;
  if (info != nullptr) {
    message = rtl::Utf16ToAnsi(info->Description);
    if (message.empty() && info->Scode != 0) result = info->Scode;
  }
  if (message.empty()) message = SystemMessage(result);
  if (message.empty()) {
    char text[32];
    std::snprintf(text, sizeof text, "OLE error %08lX", static_cast<unsigned long>(result));
    message = text;
  }
  throw rtl::EOleError(message);
}

int32_t OleCell::GetSheetCount() { return IntResult(FControl, kDispGetSheetCount, TArgs()); }

std::u16string OleCell::GetSheetLabel(int32_t sheet) {
  return TextResult(FControl, kDispGetSheetLabel, TArgs().Int(sheet));
}

int32_t OleCell::GetCurrentSheet() { return IntResult(FControl, kDispGetCurrentSheet, TArgs()); }

std::u16string OleCell::GetCellText(int32_t col, int32_t row, int32_t sheet) {
  return TextResult(FControl, kDispGetCellText, TArgs().Cell(col, row, sheet));
}

void OleCell::SetCellText(int32_t col, int32_t row, int32_t sheet, const std::u16string& text) {
  Call(FControl, kDispSetCellText, TArgs().Cell(col, row, sheet).Text(text));
}

void OleCell::SetCellNumber(int32_t col, int32_t row, int32_t sheet, double value) {
  Call(FControl, kDispSetCellNumber, TArgs().Cell(col, row, sheet).Real(value));
}

int32_t OleCell::GetCellKind(int32_t col, int32_t row, int32_t sheet) {
  return IntResult(FControl, kDispGetCellKind, TArgs().Cell(col, row, sheet));
}

std::u16string OleCell::GetCellExtraText(int32_t col, int32_t row, int32_t sheet) {
  return TextResult(FControl, kDispGetCellExtraText, TArgs().Cell(col, row, sheet));
}

void OleCell::SetCellStyle(int32_t col, int32_t row, int32_t sheet, int32_t a, int32_t b,
                           int32_t c, int32_t d) {
  Call(FControl, kDispSetCellStyle, TArgs().Cell(col, row, sheet).Int(a).Int(b).Int(c).Int(d));
}

int32_t OleCell::GetCellFlag(int32_t col, int32_t row, int32_t sheet) {
  return IntResult(FControl, kDispGetCellFlag, TArgs().Cell(col, row, sheet));
}

TCell* CreateOleControl() {
  IDispatch* control = nullptr;
  HRESULT hr = S_OK;
  CallHostCode([&] {
    hr = CoCreateInstance(kCellClassId, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                          reinterpret_cast<void**>(&control));
  });
  if (FAILED(hr)) RaiseOleError(hr);
  if (control == nullptr) RaiseOleError(E_NOINTERFACE);
  return new OleCell(control);
}

TCell* AdaptControl(void* control) {
  if (control == nullptr) return nullptr;
  // Like every control wrapper, these are never freed.
  static std::map<void*, OleCell*> wrappers;
  OleCell*& wrapper = wrappers[control];
  if (wrapper == nullptr) wrapper = new OleCell(static_cast<IDispatch*>(control));
  return wrapper;
}

}  // namespace zalto::win
