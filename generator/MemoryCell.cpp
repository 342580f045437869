/*
 * Keeps the workbook as a vector of sheets, each a map from a packed column/row key to cell data,
 * and serves both the control's operations and the building and reading helpers from it. SheetAt
 * returns null for any sheet number out of range, so reads then fall back to empty values and
 * writes are dropped. Find never creates a cell, while Write creates a missing one. Only the
 * control's operations record a log line, and only while logging is on; CountCalls then counts
 * those lines by operation name.
 */
#include "generator/MemoryCell.h"

#include <algorithm>
#include <cstdio>

#include "rtl/SysUtils.h"

namespace zalto {

namespace {
// The text is wrapped in quotes as it stands, with no escaping, so a quote inside it shows
// unchanged in the log line.
std::string Quote(const std::u16string& text) { return "\"" + rtl::Utf16ToUtf8(text) + "\""; }
std::string Args(int32_t col, int32_t row, int32_t sheet) {
  return std::to_string(col) + "," + std::to_string(row) + "," + std::to_string(sheet);
}
std::string NumberText(double value) {
  char buffer[40];
  // Seventeen significant digits are enough to tell any two doubles apart, e.g. 0.1 logs as
  // 0.10000000000000001.
  std::snprintf(buffer, sizeof buffer, "%.17g", value);
  return buffer;
}
// Zeroed defaults that CellStyle reads when no cell exists, so that case returns {0,0,0,0}.
const MemoryCell::TCellData kEmptyCell{};
}  // namespace

MemoryCell::TSheet* MemoryCell::SheetAt(int32_t sheet) {
  // A negative number such as -1 fails the first test, so every such sheet reads as absent.
  if (sheet < 0 || sheet >= static_cast<int32_t>(FSheets.size())) return nullptr;
  return &FSheets[static_cast<size_t>(sheet)];
}
const MemoryCell::TSheet* MemoryCell::SheetAt(int32_t sheet) const {
  if (sheet < 0 || sheet >= static_cast<int32_t>(FSheets.size())) return nullptr;
  return &FSheets[static_cast<size_t>(sheet)];
}

const MemoryCell::TCellData* MemoryCell::Find(int32_t col, int32_t row, int32_t sheet) const {
  const TSheet* s = SheetAt(sheet);
  if (s == nullptr) return nullptr;
  const auto it = s->Cells.find(Key(col, row));
  return it == s->Cells.end() ? nullptr : &it->second;
}

MemoryCell::TCellData* MemoryCell::Write(int32_t col, int32_t row, int32_t sheet) {
  TSheet* s = SheetAt(sheet);
  // The map's operator[] inserts a default cell when none exists, so any successful write creates
  // the cell and counts towards MaxCol and MaxRow, even if it writes only default values.
  return s == nullptr ? nullptr : &s->Cells[Key(col, row)];
}

void MemoryCell::Record(std::string line) {
  if (FLogging) FLog.push_back(std::move(line));
}

int32_t MemoryCell::GetSheetCount() {
  Record("GetSheetCount()");
  return static_cast<int32_t>(FSheets.size());
}

std::u16string MemoryCell::GetSheetLabel(int32_t sheet) {
  Record("GetSheetLabel(" + std::to_string(sheet) + ")");
  const TSheet* s = SheetAt(sheet);
  return s == nullptr ? std::u16string() : s->Label;
}

int32_t MemoryCell::GetCurrentSheet() {
  Record("GetCurrentSheet()");
  return FCurrentSheet;
}

std::u16string MemoryCell::GetCellText(int32_t col, int32_t row, int32_t sheet) {
  // Checking the flag first skips building the argument string when logging is off; Record checks
  // the flag again.
  if (FLogging) Record("GetCellText(" + Args(col, row, sheet) + ")");
  const TCellData* c = Find(col, row, sheet);
  return c == nullptr ? std::u16string() : c->Text;
}

void MemoryCell::SetCellText(int32_t col, int32_t row, int32_t sheet, const std::u16string& text) {
  if (FLogging) Record("SetCellText(" + Args(col, row, sheet) + "," + Quote(text) + ")");
  if (TCellData* c = Write(col, row, sheet)) {
    c->Text = text;
    c->IsNumber = false;
    // Clearing Number keeps CellNumber at 0 for a cell last written as text.
    c->Number = 0;
  }
}

void MemoryCell::SetCellNumber(int32_t col, int32_t row, int32_t sheet, double value) {
  // The log shows the value with %.17g, while the cell text uses FloatToStr, so the two texts can
  // differ.
  if (FLogging) Record("SetCellNumber(" + Args(col, row, sheet) + "," + NumberText(value) + ")");
  if (TCellData* c = Write(col, row, sheet)) {
    // The cell shows the number as real-to-text writes it.
    c->Text = rtl::Utf8ToUtf16(rtl::FloatToStr(value));
    c->IsNumber = true;
    c->Number = value;
  }
}

int32_t MemoryCell::GetCellKind(int32_t col, int32_t row, int32_t sheet) {
  if (FLogging) Record("GetCellKind(" + Args(col, row, sheet) + ")");
  const TCellData* c = Find(col, row, sheet);
  return c == nullptr ? 0 : c->Kind;
}

std::u16string MemoryCell::GetCellExtraText(int32_t col, int32_t row, int32_t sheet) {
  if (FLogging) Record("GetCellExtraText(" + Args(col, row, sheet) + ")");
  const TCellData* c = Find(col, row, sheet);
  return c == nullptr ? std::u16string() : c->ExtraText;
}

void MemoryCell::SetCellStyle(int32_t col, int32_t row, int32_t sheet, int32_t a, int32_t b,
                              int32_t c, int32_t d) {
  if (FLogging)
    Record("SetCellStyle(" + Args(col, row, sheet) + "," + std::to_string(a) + "," +
           std::to_string(b) + "," + std::to_string(c) + "," + std::to_string(d) + ")");
  // Styled is set even when all four arguments are 0, which tells a cell styled with zeros from
  // one never styled.
  if (TCellData* cell = Write(col, row, sheet)) {
    cell->Styled = true;
    cell->Style[0] = a;
    cell->Style[1] = b;
    cell->Style[2] = c;
    cell->Style[3] = d;
  }
}

int32_t MemoryCell::GetCellFlag(int32_t col, int32_t row, int32_t sheet) {
  if (FLogging) Record("GetCellFlag(" + Args(col, row, sheet) + ")");
  const TCellData* c = Find(col, row, sheet);
  return c == nullptr ? 0 : c->Flag;
}

int32_t MemoryCell::AddSheet(const std::string& label) {
  // The new sheet's number is its index, so the first sheet added is 0.
  FSheets.push_back(TSheet{rtl::Utf8ToUtf16(label), {}});
  return static_cast<int32_t>(FSheets.size()) - 1;
}

// Any number is stored as given, with no range check; GetCurrentSheet returns it unchanged.
void MemoryCell::SetCurrentSheet(int32_t sheet) { FCurrentSheet = sheet; }

void MemoryCell::PutText(int32_t col, int32_t row, int32_t sheet, const std::string& utf8) {
  // Unlike SetCellText, this leaves Number as it was and logs nothing.
  if (TCellData* c = Write(col, row, sheet)) {
    c->Text = rtl::Utf8ToUtf16(utf8);
    c->IsNumber = false;
  }
}

void MemoryCell::SetCellKind(int32_t col, int32_t row, int32_t sheet, int32_t kind) {
  if (TCellData* c = Write(col, row, sheet)) c->Kind = kind;
}

void MemoryCell::SetCellExtraText(int32_t col, int32_t row, int32_t sheet, const std::string& utf8) {
  if (TCellData* c = Write(col, row, sheet)) c->ExtraText = rtl::Utf8ToUtf16(utf8);
}

void MemoryCell::SetCellFlag(int32_t col, int32_t row, int32_t sheet, int32_t flag) {
  if (TCellData* c = Write(col, row, sheet)) c->Flag = flag;
}

std::string MemoryCell::Text(int32_t col, int32_t row, int32_t sheet) const {
  const TCellData* c = Find(col, row, sheet);
  return c == nullptr ? std::string() : rtl::Utf16ToUtf8(c->Text);
}

std::string MemoryCell::SheetLabel(int32_t sheet) const {
  const TSheet* s = SheetAt(sheet);
  return s == nullptr ? std::string() : rtl::Utf16ToUtf8(s->Label);
}

bool MemoryCell::IsNumber(int32_t col, int32_t row, int32_t sheet) const {
  const TCellData* c = Find(col, row, sheet);
  return c != nullptr && c->IsNumber;
}

double MemoryCell::CellNumber(int32_t col, int32_t row, int32_t sheet) const {
  const TCellData* c = Find(col, row, sheet);
  return c == nullptr ? 0 : c->Number;
}

bool MemoryCell::IsStyled(int32_t col, int32_t row, int32_t sheet) const {
  const TCellData* c = Find(col, row, sheet);
  return c != nullptr && c->Styled;
}

std::vector<int32_t> MemoryCell::CellStyle(int32_t col, int32_t row, int32_t sheet) const {
  const TCellData* c = Find(col, row, sheet);
  // An existing cell that was never styled also yields zeros, because Style defaults to 0.
  if (c == nullptr) c = &kEmptyCell;
  return {c->Style[0], c->Style[1], c->Style[2], c->Style[3]};
}

int32_t MemoryCell::MaxCol(int32_t sheet) const {
  const TSheet* s = SheetAt(sheet);
  int32_t m = 0;
  if (s != nullptr)
    for (const auto& [key, cell] : s->Cells) m = std::max(m, static_cast<int32_t>(key >> 32));
  return m;
}

int32_t MemoryCell::MaxRow(int32_t sheet) const {
  const TSheet* s = SheetAt(sheet);
  int32_t m = 0;
  if (s != nullptr)
    for (const auto& [key, cell] : s->Cells)
      m = std::max(m, static_cast<int32_t>(static_cast<uint32_t>(key)));
  return m;
}

int MemoryCell::CountCalls(const std::string& op) const {
  return static_cast<int>(std::count_if(FLog.begin(), FLog.end(), [&](const std::string& line) {
    // The name must be followed directly by '(', so op "SetCell" does not count "SetCellText(...)"
    // lines.
    return line.compare(0, op.size(), op) == 0 && line.size() > op.size() && line[op.size()] == '(';
  }));
}

}  // namespace zalto
