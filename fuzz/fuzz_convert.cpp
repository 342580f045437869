// libFuzzer target for the platform layer's conversions: arbitrary bytes as texts for text to
// real and text to integer, and finite doubles (and arbitrary extended bit patterns) through real
// to text and back. Only rtl::Exception may come out of the conversions; a broken property traps.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "rtl/SysUtils.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

bool SameBits(rtl::Extended a, rtl::Extended b) { return std::memcmp(&a, &b, 10) == 0; }

void Texts(const std::string& text) {
  rtl::Extended x = 0;
  const bool valid = rtl::TryStrToFloat(text, x);
  if (valid) {
    Check(SameBits(rtl::StrToFloat(text), x));
    Check(!std::isnan(x) && std::isfinite(x));
    rtl::FloatToStr(x);
    rtl::FormatFixed2(x);
  } else {
    bool raised = false;
    try {
      rtl::StrToFloat(text);
    } catch (const rtl::EConvertError& e) {
      raised = e.Message() == "'" + text + "' is not a valid floating point value";
    }
    Check(raised);
    Check(rtl::StrToFloatDef(text, 7.5) == 7.5);
  }
  try {
    const double d = rtl::StrToFloatDef(text, 7.5);
    if (valid) Check(std::isfinite(d));
  } catch (const rtl::EOverflow&) {
    Check(valid);  // only a valid text beyond the double range
  }

  int32_t i = 0;
  if (rtl::TryStrToInt(text, i)) {
    Check(rtl::StrToInt(text) == i);
    Check(rtl::StrToIntDef(text, 0) == i);
  } else {
    bool raised = false;
    try {
      rtl::StrToInt(text);
    } catch (const rtl::EConvertError& e) {
      raised = e.Message() == "'" + text + "' is not a valid integer value";
    }
    Check(raised);
  }
}

// A finite double written with 15 digits reads back as a double that writes the same text.
void RoundTrip(double d) {
  if (!std::isfinite(d)) {
    Check(rtl::FloatToStr(d) == (std::isnan(d) ? "NAN" : d < 0 ? "-INF" : "INF"));
    return;
  }
  const std::string s = rtl::FloatToStr(d);
  const rtl::Extended x = rtl::StrToFloat(s);
  const double back = rtl::ToDouble(x);
  Check(rtl::FloatToStr(back) == s);
  if (d != 0 && std::fabs(d) >= 2.2250738585072014e-308) {
    Check(std::fabs(back - d) <= std::fabs(d) * 1e-14);
  }
  // 18 digits read back within a few units of the double's last place.
  const std::string s18 = rtl::FloatToStrPrec(d, 18);
  const double back18 = rtl::ToDouble(rtl::StrToFloat(s18));
  if (std::fabs(d) >= 2.2250738585072014e-308) Check(std::fabs(back18 - d) <= std::fabs(d) * 1e-16);
  rtl::FormatFixed2(d);
  rtl::FormatFloat00(d);
  try {
    rtl::RoundToDecimals(d, static_cast<int32_t>(std::fmod(std::fabs(d), 40)) - 20);
  } catch (const rtl::Exception&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks the separator; the rest is the text.
  rtl::SetDecimalSeparator((data[0] & 1) != 0 ? ',' : '.');
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  try {
    Texts(text);
    if (text.size() >= 8) {
      double d;
      std::memcpy(&d, text.data(), 8);
      RoundTrip(d);
    }
    if (text.size() >= 10) {
      // Any 80-bit pattern: real to text must not fail.
      rtl::Extended x = 0;
      std::memcpy(&x, text.data(), 10);
      rtl::FloatToStr(x);
      rtl::FloatToStrPrec(x, 18);
      rtl::FormatFixed2(x);
      rtl::FormatFloat00(x);
    }
  } catch (const rtl::Exception&) {
    // The library's own errors are allowed.
  }
  return 0;
}
