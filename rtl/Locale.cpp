// The user's decimal separator, read once when the library is loaded.
#include "rtl/SysUtils.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <langinfo.h>
#include <locale.h>
#endif

namespace rtl {

char ReadUserDecimalSeparator() {
#if defined(_WIN32)
  // A one-character setting read into a buffer of two characters, so a longer setting fails and
  // the default "." stands.
  char buffer[2] = {0, 0};
  if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buffer, 2) > 0) return buffer[0];
  return '.';
#else
  // The user's LC_NUMERIC from the environment (LC_ALL, LC_NUMERIC, LANG), without touching
  // the process's global locale.
  const locale_t loc = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
  if (loc == static_cast<locale_t>(0)) return '.';
  char result = '.';
  const char* radix = nl_langinfo_l(RADIXCHAR, loc);
  if (radix != nullptr && radix[0] != '\0' && radix[1] == '\0') result = radix[0];
  freelocale(loc);
  return result;
#endif
}

namespace {

// Held behind a function so that a static initialiser of another translation unit that
// converts a number before this one has run still sees the user's separator.
char& Separator() {
  static char separator = ReadUserDecimalSeparator();
  return separator;
}

// Read at load: the static initialisation of the library.
[[maybe_unused]] const char gReadAtLoad = Separator();

}  // namespace

char DecimalSeparator() { return Separator(); }
void SetDecimalSeparator(char separator) { Separator() = separator; }

}  // namespace rtl
