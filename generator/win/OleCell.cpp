// Dispatch calls to the spreadsheet control.
#include "generator/win/OleCell.h"

#include <oleauto.h>

#include <cstdio>
#include <map>
#include <utility>

#include "generator/win/Boundary.h"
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

// A result variant, cleared when it goes.
class TResult {
public:
  TResult() { VariantInit(&FValue); }
  TResult(const TResult&) = delete;
  TResult& operator=(const TResult&) = delete;
  ~TResult() { VariantClear(&FValue); }
  VARIANT* Get() { return &FValue; }
  int32_t AsInt() {
    const HRESULT hr = VariantChangeType(&FValue, &FValue, 0, VT_I4);
    if (FAILED(hr)) RaiseOleError(hr);
    return FValue.lVal;
  }
  std::u16string AsText() {
    const HRESULT hr = VariantChangeType(&FValue, &FValue, 0, VT_BSTR);
    if (FAILED(hr)) RaiseOleError(hr);
    if (FValue.bstrVal == nullptr) return std::u16string();
    return std::u16string(reinterpret_cast<const char16_t*>(FValue.bstrVal),
                          SysStringLen(FValue.bstrVal));
  }

private:
  VARIANT FValue;
};

void Call(IDispatch* control, DISPID id, TArgs&& args, VARIANT* result) {
  if (control == nullptr) RaiseOleError(E_POINTER);
  DISPPARAMS params = args.Params();
  EXCEPINFO info{};
  UINT argError = 0;
  HRESULT hr = S_OK;
  // The control's code runs in the caller's floating-point mode; a fault in it continues as an
  // error of the library.
  CallHostCode([&] {
    hr = control->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, result,
                         &info, &argError);
  });
  if (FAILED(hr)) RaiseOleError(hr, hr == DISP_E_EXCEPTION ? &info : nullptr);
}

int32_t IntResult(IDispatch* control, DISPID id, TArgs&& args) {
  TResult result;
  Call(control, id, std::move(args), result.Get());
  return result.AsInt();
}

std::u16string TextResult(IDispatch* control, DISPID id, TArgs&& args) {
  TResult result;
  Call(control, id, std::move(args), result.Get());
  return result.AsText();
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

void RaiseOleError(HRESULT result, EXCEPINFO* info) {
  std::string message;
  if (info != nullptr) {
    if (info->pfnDeferredFillIn != nullptr)
      CallHostCode([&] { info->pfnDeferredFillIn(info); });
    if (info->bstrDescription != nullptr)
      message = rtl::Utf16ToAnsi(std::u16string(
          reinterpret_cast<const char16_t*>(info->bstrDescription), SysStringLen(info->bstrDescription)));
    if (message.empty() && info->scode != 0) result = info->scode;
    SysFreeString(info->bstrSource);
    SysFreeString(info->bstrDescription);
    SysFreeString(info->bstrHelpFile);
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
  Call(FControl, kDispSetCellText, TArgs().Cell(col, row, sheet).Text(text), nullptr);
}

void OleCell::SetCellNumber(int32_t col, int32_t row, int32_t sheet, double value) {
  Call(FControl, kDispSetCellNumber, TArgs().Cell(col, row, sheet).Real(value), nullptr);
}

int32_t OleCell::GetCellKind(int32_t col, int32_t row, int32_t sheet) {
  return IntResult(FControl, kDispGetCellKind, TArgs().Cell(col, row, sheet));
}

std::u16string OleCell::GetCellExtraText(int32_t col, int32_t row, int32_t sheet) {
  return TextResult(FControl, kDispGetCellExtraText, TArgs().Cell(col, row, sheet));
}

void OleCell::SetCellStyle(int32_t col, int32_t row, int32_t sheet, int32_t a, int32_t b,
                           int32_t c, int32_t d) {
  Call(FControl, kDispSetCellStyle, TArgs().Cell(col, row, sheet).Int(a).Int(b).Int(c).Int(d),
       nullptr);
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
