/*
 * Tests an in-memory cell store that keeps sheets, cell texts, numbers and styles, and can log
 * calls. A sheet index outside the added sheets reads as empty or zero and ignores writes. Calls
 * are logged only while logging is on, as text that shows each argument.
 */
#include <gtest/gtest.h>

#include "generator/MemoryCell.h"

using namespace zalto;

TEST(MemoryCell, MissingSheetsReadEmptyAndIgnoreWrites) {
  MemoryCell cell;
  cell.AddSheet("主表");
  // Indexes -1, 1 and 99 fall outside the single sheet at index 0, covering negative and past-end
  // cases.
  for (int32_t sheet : {-1, 1, 99}) {
    cell.SetCellText(1, 1, sheet, u"x");
    cell.SetCellStyle(1, 1, sheet, 1, 2, 3, 4);
    EXPECT_EQ(cell.GetCellText(1, 1, sheet), u"");
    EXPECT_EQ(cell.GetCellExtraText(1, 1, sheet), u"");
    EXPECT_EQ(cell.GetCellKind(1, 1, sheet), 0);
    EXPECT_EQ(cell.GetCellFlag(1, 1, sheet), 0);
    EXPECT_EQ(cell.GetSheetLabel(sheet), u"");
    EXPECT_EQ(cell.SheetLabel(sheet), "");
  }
  EXPECT_EQ(cell.GetSheetLabel(0), u"主表");
  EXPECT_EQ(cell.SheetLabel(0), "主表");
  // The writes to missing sheets left sheet 0 with no rows, so MaxRow stays 0.
  EXPECT_EQ(cell.MaxRow(0), 0);
}

TEST(MemoryCell, LogsNothingUntilLoggingIsSwitchedOn) {
  MemoryCell cell;
  const int32_t s = cell.AddSheet("a");
  cell.GetSheetCount();
  cell.GetSheetLabel(s);
  cell.GetCurrentSheet();
  cell.SetCellText(1, 1, s, u"x");
  cell.SetCellNumber(2, 1, s, 2);
  cell.SetCellStyle(1, 1, s, -1, 2, 2, 2);
  cell.GetCellText(1, 1, s);
  cell.GetCellKind(1, 1, s);
  cell.GetCellExtraText(1, 1, s);
  cell.GetCellFlag(1, 1, s);
  // Every call above, reads and writes alike, ran with logging off.
  EXPECT_TRUE(cell.Log().empty());
  EXPECT_EQ(cell.Text(1, 1, s), "x");  // the operations themselves took effect
  EXPECT_EQ(cell.CellNumber(2, 1, s), 2);
  cell.SetLogging(true);
  cell.GetCellFlag(1, 1, s);
  cell.SetLogging(false);
  cell.GetCellFlag(1, 1, s);
  // Only the call made between switching logging on and off is logged, with the sheet index 0 that
  // AddSheet returned.
  EXPECT_EQ(cell.Log(), (std::vector<std::string>{"GetCellFlag(1,1,0)"}));
}

TEST(MemoryCell, KeepsWhatIsWrittenAndLogsCalls) {
  MemoryCell cell;
  cell.SetLogging(true);
  const int32_t s = cell.AddSheet("a");
  cell.SetCellNumber(2, 3, s, 1.25);
  cell.SetCellStyle(2, 3, s, 5, 2, 2, 2);
  cell.SetCellText(3, 3, s, u"√");
  EXPECT_TRUE(cell.IsNumber(2, 3, s));
  EXPECT_EQ(cell.CellNumber(2, 3, s), 1.25);
  EXPECT_EQ(cell.CellStyle(2, 3, s), (std::vector<int32_t>{5, 2, 2, 2}));
  EXPECT_EQ(cell.Text(3, 3, s), "√");
  // Each entry lists the arguments in call order, with text quoted and the number written as 1.25.
  EXPECT_EQ(cell.Log(), (std::vector<std::string>{"SetCellNumber(2,3,0,1.25)",
                                                  "SetCellStyle(2,3,0,5,2,2,2)",
                                                  "SetCellText(3,3,0,\"√\")"}));
  EXPECT_EQ(cell.CountCalls("SetCellStyle"), 1);
}
