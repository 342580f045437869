// Conversions to and from the ANSI code page when memory runs out midway: the error reaches the
// caller and the code page's converter is released all the same.
#include <gtest/gtest.h>

#include <new>
#include <string>

#include "rtl/SysUtils.h"
#include "tests/HeapUsage.h"
#include "tests/alloc/FailingNew.h"

using namespace zalto;

TEST(AnsiConversion, ReleasesTheConverterWhenAnAllocationFails) {
  rtl::SetAnsiCodePage("GBK");
  const std::u16string wide = u"长度 12.5 mm, 宽度 4.8 mm";
  const std::string ansi = rtl::Utf16ToAnsi(wide);  // loads the converter's module once
  ASSERT_EQ(rtl::AnsiToUtf16(ansi), wide);

  const struct {
    const char* Name;
    void (*Convert)(const std::u16string&, const std::string&);
  } directions[] = {
      {"to ANSI", [](const std::u16string& w, const std::string&) { rtl::Utf16ToAnsi(w); }},
      {"from ANSI", [](const std::u16string&, const std::string& a) { rtl::AnsiToUtf16(a); }},
  };
  for (const auto& d : directions) {
    // The first allocation of a conversion, and the second: both come after the converter
    // was opened.
    for (int skipped = 0; skipped < 2; ++skipped) {
      SCOPED_TRACE(std::string(d.Name) + ", allocation " + std::to_string(skipped + 1) + " fails");
      const size_t before = test::HeapBytesInUse();
      int failures = 0;
      for (int i = 0; i < 2000; ++i) {
        test::FailAllocationAfter(skipped);
        try {
          d.Convert(wide, ansi);
        } catch (const std::bad_alloc&) {
          ++failures;
        }
        test::CancelAllocationFailure();
      }
      EXPECT_EQ(failures, 2000);
      // An open converter holds hundreds of bytes; 2000 of them left behind would show.
      EXPECT_LT(test::HeapBytesInUse(), before + 16 * 1024);
    }
  }
  // Conversions work as before.
  EXPECT_EQ(rtl::Utf16ToAnsi(wide), ansi);
}
