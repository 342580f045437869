// The spreadsheet control as the generator sees it: exactly the ten operations it calls.
// Sheets count from 0, rows and columns from 1. Texts are UTF-16.
#pragma once

#include <cstdint>
#include <string>

namespace zalto {

class TCell {
public:
  virtual ~TCell() = default;
  virtual int32_t GetSheetCount() = 0;
  virtual std::u16string GetSheetLabel(int32_t sheet) = 0;
  virtual int32_t GetCurrentSheet() = 0;
  virtual std::u16string GetCellText(int32_t col, int32_t row, int32_t sheet) = 0;
  virtual void SetCellText(int32_t col, int32_t row, int32_t sheet, const std::u16string& text) = 0;
  virtual void SetCellNumber(int32_t col, int32_t row, int32_t sheet, double value) = 0;
  virtual int32_t GetCellKind(int32_t col, int32_t row, int32_t sheet) = 0;
  virtual std::u16string GetCellExtraText(int32_t col, int32_t row, int32_t sheet) = 0;
  virtual void SetCellStyle(int32_t col, int32_t row, int32_t sheet, int32_t a, int32_t b,
                            int32_t c, int32_t d) = 0;
  virtual int32_t GetCellFlag(int32_t col, int32_t row, int32_t sheet) = 0;
};

// Style arguments (A, B, C, D) that the generator passes.
inline constexpr int32_t kStyleNormal[4] = {-1, 2, 2, 2};
inline constexpr int32_t kStyleCleared[4] = {-1, 1, 1, 1};

// Creates the generator's own control instance through the installed factory. By default it is
// an in-memory workbook (MemoryCell); the Windows library installs a factory that creates the
// spreadsheet control by its class identifier and raises EOleError when it cannot.
using TControlFactory = TCell* (*)();
void SetControlFactory(TControlFactory factory);
TCell* CreateControl();

}  // namespace zalto
