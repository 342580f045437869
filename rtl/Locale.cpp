// The user's decimal separator, read once at load.
#include "rtl/SysUtils.h"

namespace rtl {

namespace {
char gDecimalSeparator = '.';
}  // namespace

char DecimalSeparator() { return gDecimalSeparator; }
void SetDecimalSeparator(char separator) { gDecimalSeparator = separator; }

}  // namespace rtl
