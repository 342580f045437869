// An in-memory workbook behind the control's ten operations, for the demo host, the tests and
// the benchmarks, and natively the generator's own control. Sheet -1, or any sheet that does not
// exist, reads as empty (texts "", numbers and kinds 0) and ignores writes. The log of calls is
// off by default, so a workbook that is built on again and again keeps only its cells; with
// SetLogging(true) every operation is logged as one line, e.g. SetCellText(3,5,0,"1.25"), texts
// in UTF-8.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "generator/Cell.h"

namespace zalto {

class MemoryCell : public TCell {
public:
  struct TCellData {
    std::u16string Text;    // what the cell shows
    bool IsNumber = false;  // last written with SetCellNumber
    double Number = 0;
    int32_t Kind = 0;
    std::u16string ExtraText;
    int32_t Flag = 0;
    bool Styled = false;
    int32_t Style[4] = {0, 0, 0, 0};
  };

  // ---- the control's operations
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

  // ---- building a workbook (UTF-8 texts for convenience)
  int32_t AddSheet(const std::string& label);  // returns the new sheet's number
  void SetCurrentSheet(int32_t sheet);
  void PutText(int32_t col, int32_t row, int32_t sheet, const std::string& utf8);
  void SetCellKind(int32_t col, int32_t row, int32_t sheet, int32_t kind);
  void SetCellExtraText(int32_t col, int32_t row, int32_t sheet, const std::string& utf8);
  void SetCellFlag(int32_t col, int32_t row, int32_t sheet, int32_t flag);

  // ---- reading what was written
  std::string Text(int32_t col, int32_t row, int32_t sheet) const;  // UTF-8
  bool IsNumber(int32_t col, int32_t row, int32_t sheet) const;
  double CellNumber(int32_t col, int32_t row, int32_t sheet) const;
  bool IsStyled(int32_t col, int32_t row, int32_t sheet) const;
  // The four style arguments of the last SetCellStyle, or {0,0,0,0} when never styled.
  std::vector<int32_t> CellStyle(int32_t col, int32_t row, int32_t sheet) const;
  const TCellData* Find(int32_t col, int32_t row, int32_t sheet) const;
  int32_t SheetCount() const { return static_cast<int32_t>(FSheets.size()); }
  std::string SheetLabel(int32_t sheet) const;  // UTF-8; "" for a sheet that does not exist
  // Highest column and row holding anything on a sheet (0 when empty).
  int32_t MaxCol(int32_t sheet) const;
  int32_t MaxRow(int32_t sheet) const;

  // ---- the log of calls (off until switched on)
  void SetLogging(bool on) { FLogging = on; }
  const std::vector<std::string>& Log() const { return FLog; }
  void ClearLog() { FLog.clear(); }
  // How many logged calls begin with the operation name Op.
  int CountCalls(const std::string& op) const;

private:
  struct TSheet {
    std::u16string Label;
    std::map<uint64_t, TCellData> Cells;  // key: col << 32 | row
  };
  static uint64_t Key(int32_t col, int32_t row) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(col)) << 32) | static_cast<uint32_t>(row);
  }
  TSheet* SheetAt(int32_t sheet);
  const TSheet* SheetAt(int32_t sheet) const;
  TCellData* Write(int32_t col, int32_t row, int32_t sheet);
  void Record(std::string line);

  std::vector<TSheet> FSheets;
  int32_t FCurrentSheet = 0;
  bool FLogging = false;
  std::vector<std::string> FLog;
};

}  // namespace zalto
