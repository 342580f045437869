// Text to integer and integer to text.
#include "rtl/SysUtils.h"

namespace rtl {

bool TryStrToInt(const std::string& text, int32_t& value) {
  size_t i = 0;
  const size_t n = text.size();
  while (i < n && text[i] == ' ') ++i;
  // Only spaces, or an empty text, fail here; the checks below read text[i], so it must exist.
  if (i == n) return false;
  const auto hexDigit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  // Hexadecimal: "$", "x", "X", "0x", "0X", then hex digits forming a 32-bit pattern.
  size_t hexStart = std::string::npos;
  // A hex prefix takes no sign: "-$1" goes to the decimal path and fails at "$".
  if (text[i] == '$' || text[i] == 'x' || text[i] == 'X') hexStart = i + 1;
  else if (text[i] == '0' && i + 1 < n && (text[i + 1] == 'x' || text[i + 1] == 'X')) hexStart = i + 2;
  if (hexStart != std::string::npos) {
    if (hexStart == n) return false;
    uint32_t v = 0;
    for (size_t k = hexStart; k < n; ++k) {
      const int d = hexDigit(text[k]);
      if (d < 0) return false;
      // Checked before the shift, since one more digit would overflow 32 bits. Leading zeros keep
      // v at 0, so "$000000001" still reads, and "$FFFFFFFF" gives -1.
      if (v > 0x0FFFFFFFu) return false;  // a ninth significant digit
      v = (v << 4) | static_cast<uint32_t>(d);
    }
    value = static_cast<int32_t>(v);
    return true;
  }
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') {
    negative = text[i] == '-';
    ++i;
  }
  if (i == n) return false;
  uint64_t v = 0;
  for (; i < n; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint64_t>(c - '0');
    // 2147483648 is allowed through for "-2147483648"; stopping at the first larger value keeps v
    // far from overflow.
    if (v > 2147483648ull) return false;
  }
  if (!negative && v > 2147483647ull) return false;
  // The negation is done in 64 bits because the magnitude 2147483648 does not fit an int32.
  value = negative ? static_cast<int32_t>(-static_cast<int64_t>(v)) : static_cast<int32_t>(v);
  return true;
}

int32_t StrToInt(const std::string& text) {
  int32_t value = 0;
  if (!TryStrToInt(text, value)) RaiseInvalidInteger(text);
  return value;
}

int32_t StrToIntDef(const std::string& text, int32_t defaultValue) {
  int32_t value = 0;
  return TryStrToInt(text, value) ? value : defaultValue;
}

std::string IntToStr(int32_t value) { return std::to_string(value); }

}  // namespace rtl
