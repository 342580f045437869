// Splitting redirect directives.
#include <gtest/gtest.h>

#include "TestSupport.h"

using namespace zalto;

namespace {

struct HintCase {
  const char* Text;
  bool Result;
  int32_t SheetNo;  // after the call; the parameter starts at 77
  const char* Row1;  // after the call; the text parameters start as "old"
  const char* Col1;
  const char* Row2;
  const char* Col2;
};

const HintCase kHintCases[] = {
    {"Hint2:5:3:10:8", true, 2, "5", "3", "10", "8"},
    {"hINt2:5:3:10:8-note", true, 2, "5", "3", "10", "8"},
    {"HINT12:1:2:3:4", true, 12, "1", "2", "3", "4"},
    {"Hint 2:5:3:10:8", true, 2, "5", "3", "10", "8"},  // leading spaces of a number are allowed
    {"Hint$A:5:3:10:8", true, 10, "5", "3", "10", "8"},  // hexadecimal sheet number
    {"Hint2:5:3", true, 2, "5", "", "", "3"},            // missing parts stay empty
    {"Hint2:5", true, 2, "", "", "", "5"},
    {"Hint2:", true, 2, "", "", "", ""},
    {"Hint0:5:3:10:8", true, 0, "5", "3", "10", "8"},
    {"Hint2:5:3:10:8:9", true, 2, "5", "3", "10", "8:9"},  // the last part keeps its colons
    {"Hint2:5:3:x:8", true, 2, "5", "3", "x", "8"},        // parts are not converted
    {"Hint2:5:3:10-2:8", true, 2, "5", "3", "", "10"},     // everything from "-" on is cut
    // A sheet number that does not read: False, the sheet number is -1, the parts untouched.
    {"Hint:5:3:10:8", false, -1, "old", "old", "old", "old"},
    {"Hintx:5:3:10:8", false, -1, "old", "old", "old", "old"},
    {"Hint-2:5:3:10:8", false, -1, "old", "old", "old", "old"},
    {"Hint2", false, -1, "old", "old", "old", "old"},
    {"Hint", false, -1, "old", "old", "old", "old"},
    // No "Hint" prefix: False and nothing written.
    {"Hin", false, 77, "old", "old", "old", "old"},
    {"", false, 77, "old", "old", "old", "old"},
    {"Hunt2:5:3:10:8", false, 77, "old", "old", "old", "old"},
    {" Hint2:5:3:10:8", false, 77, "old", "old", "old", "old"},
};

TEST(FullBuildParseHint, SplitsDirectives) {
  for (const HintCase& c : kHintCases) {
    SCOPED_TRACE(c.Text);
    std::string row1 = "old", col1 = "old", row2 = "old", col2 = "old";
    int32_t sheetNo = 77;
    EXPECT_EQ(TAutoZalto::ParseHint(c.Text, row1, col1, row2, col2, sheetNo), c.Result);
    EXPECT_EQ(sheetNo, c.SheetNo);
    EXPECT_EQ(row1, c.Row1);
    EXPECT_EQ(col1, c.Col1);
    EXPECT_EQ(row2, c.Row2);
    EXPECT_EQ(col2, c.Col2);
  }
}

}  // namespace
