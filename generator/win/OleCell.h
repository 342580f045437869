// The spreadsheet control over its dispatch interface: each of the ten operations is one
// IDispatch::Invoke method call by dispatch identifier with positional arguments. What the
// control hands back (a result, the texts of an error) is copied into the library's own memory
// and released inside the guarded region of the call, so that the library never holds anything
// of the control's afterwards.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <cstdint>
#include <string>

#include "generator/Cell.h"

namespace zalto::win {

// The control's class identifier {01E85C96-0576-423C-AA35-4DE078412088}.
inline constexpr CLSID kCellClassId = {0x01E85C96, 0x0576, 0x423C,
                                       {0xAA, 0x35, 0x4D, 0xE0, 0x78, 0x41, 0x20, 0x88}};

// Dispatch identifiers of the ten operations.
enum TCellDispId : DISPID {
  kDispGetCellText = 49,
  kDispSetCellText = 47,
  kDispSetCellNumber = 48,
  kDispGetCellKind = 89,
  kDispGetCurrentSheet = 111,
  kDispSetCellStyle = 223,
  kDispGetCellExtraText = 227,
  kDispGetSheetCount = 228,
  kDispGetSheetLabel = 247,
  kDispGetCellFlag = 489,
};

class OleCell : public TCell {
public:
  // Keeps the pointer; it neither adds nor releases a reference.
  explicit OleCell(IDispatch* control) : FControl(control) {}
  IDispatch* Control() const { return FControl; }

  int32_t GetSheetCount() override;
  std::u16string GetSheetLabel(int32_t sheet) override;
  int32_t GetCurrentSheet() override;
  std::u16string GetCellText(int32_t col, int32_t row, int32_t sheet) override;
  void SetCellText(int32_t col, int32_t row, int32_t sheet, const std::u16string& text) override;
  void SetCellNumber(int32_t col, int32_t row, int32_t sheet, double value) override;
  int32_t GetCellKind(int32_t col, int32_t row, int32_t sheet) override;
  std::u16string GetCellExtraText(int32_t col, int32_t row, int32_t sheet) override;
  void SetCellStyle(int32_t col, int32_t row, int32_t sheet, int32_t a, int32_t b, int32_t c,
                    int32_t d) override;
  int32_t GetCellFlag(int32_t col, int32_t row, int32_t sheet) override;

private:
  IDispatch* FControl;
};

// What the control reported of a failed call (DISP_E_EXCEPTION), copied out of its EXCEPINFO.
struct TOleErrorInfo {
  std::u16string Description;
  SCODE Scode = 0;
};

// Raises EOleError for a failed call: the control's error text when it gave one, else the
// system's text for the result code (the control's scode, when it gave one), else
// "OLE error XXXXXXXX".
[[noreturn]] void RaiseOleError(HRESULT result, const TOleErrorInfo* info = nullptr);

// The generator's own control: a new instance of the control's class on the calling thread,
// kept for good. Raises EOleError when it cannot be created (class unknown, COM not
// initialised on this thread, no dispatch interface).
TCell* CreateOleControl();

// Setcell1's argument, the host control's IDispatch pointer, as the generator's control
// wrapper; null gives none. One wrapper per control pointer, reused and never freed.
TCell* AdaptControl(void* control);

}  // namespace zalto::win
