// UTF-16 <-> the host's ANSI code page, and UTF-8 helpers.
#include <string>

#include "rtl/Exceptions.h"
#include "rtl/SysUtils.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <iconv.h>

#include <cerrno>
#endif

namespace rtl {

namespace {

[[noreturn]] void RaiseUnavailable(const std::string& name) {
  throw Exception("The ANSI code page \"" + name + "\" is not available");
}

#if defined(_WIN32)
// The code page in force and the name that selected it. A name that is neither one of the known
// names nor a number selects nothing: it is only remembered, for the error of a conversion.
struct TCodePage {
  unsigned Id = CP_ACP;
  std::string Name = "ACP";
  bool Usable = true;
};
// Constructed on first use, so a static initialiser elsewhere may already set it.
TCodePage& CodePage() {
  static TCodePage page;
  return page;
}

bool IsNumber(const std::string& s) {
  if (s.empty() || s.size() > 5) return false;  // code pages are below 65536
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}
#else
// Constructed on first use, so a static initialiser elsewhere may already set it.
std::string& CodePageName() {
  static std::string name = "GBK";
  return name;
}

// Converts with iconv; a character without a mapping becomes '?' (one per input unit it spans).
std::string IconvConvert(const char* to, const char* from, const char* data, size_t size,
                         size_t unit, const std::string& replacement) {
  std::string out;
  if (size == 0) return out;
  // The converter is closed on every way out, also when an allocation fails midway.
  struct TConverter {
    iconv_t Handle;
    ~TConverter() {
      if (Handle != reinterpret_cast<iconv_t>(-1)) iconv_close(Handle);
    }
  } converter{iconv_open(to, from)};
  const iconv_t cd = converter.Handle;
  // UTF-16LE is always there, so it is the code page that iconv does not know.
  if (cd == reinterpret_cast<iconv_t>(-1)) RaiseUnavailable(CodePageName());
  char* in = const_cast<char*>(data);
  size_t inLeft = size;
  std::string buffer(size * 4 + 16, '\0');
  while (inLeft > 0) {
    char* outPtr = &buffer[0];
    size_t outLeft = buffer.size();
    const size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    const int err = errno;  // before anything else can change it
    out.append(buffer.data(), buffer.size() - outLeft);
    if (rc == static_cast<size_t>(-1)) {
      if (err == E2BIG) continue;
      // Invalid or incomplete input: replace one unit and go on.
      const size_t skip = inLeft < unit ? inLeft : unit;
      in += skip;
      inLeft -= skip;
      out += replacement;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  return out;
}
#endif

}  // namespace

void SetAnsiCodePage(const std::string& name) {
#if defined(_WIN32)
  TCodePage& page = CodePage();
  page.Name = name;
  page.Usable = true;
  if (name == "GBK" || name == "CP936" || name == "936") page.Id = 936;
  else if (name.empty() || name == "ACP") page.Id = CP_ACP;
  else if (IsNumber(name)) page.Id = static_cast<unsigned>(std::stoul(name));
  else page.Usable = false;
#else
  CodePageName() = name;
#endif
}

std::string Utf16ToAnsi(const std::u16string& text) {
  if (text.empty()) return std::string();
#if defined(_WIN32)
  const TCodePage& page = CodePage();
  if (!page.Usable) RaiseUnavailable(page.Name);
  const wchar_t* w = reinterpret_cast<const wchar_t*>(text.data());
  const int n = WideCharToMultiByte(page.Id, 0, w, static_cast<int>(text.size()), nullptr, 0,
                                    nullptr, nullptr);
  // A text that is not empty gives at least one byte: nothing means the system has no such
  // code page.
  if (n <= 0) RaiseUnavailable(page.Name);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(page.Id, 0, w, static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
  return out;
#else
  return IconvConvert(CodePageName().c_str(), "UTF-16LE", reinterpret_cast<const char*>(text.data()),
                      text.size() * 2, 2, "?");
#endif
}

std::u16string AnsiToUtf16(const std::string& text) {
  if (text.empty()) return std::u16string();
#if defined(_WIN32)
  const TCodePage& page = CodePage();
  if (!page.Usable) RaiseUnavailable(page.Name);
  const int n = MultiByteToWideChar(page.Id, 0, text.data(), static_cast<int>(text.size()),
                                    nullptr, 0);
  // A text that is not empty gives at least one character: nothing means the system has no such
  // code page.
  if (n <= 0) RaiseUnavailable(page.Name);
  std::u16string out(static_cast<size_t>(n), u'\0');
  MultiByteToWideChar(page.Id, 0, text.data(), static_cast<int>(text.size()),
                      reinterpret_cast<wchar_t*>(&out[0]), n);
  return out;
#else
  const std::string bytes = IconvConvert("UTF-16LE", CodePageName().c_str(), text.data(), text.size(),
                                         1, std::string("?\0", 2));
  std::u16string out(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                   (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  return out;
#endif
}

std::string Utf16ToUtf8(const std::u16string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::u16string Utf8ToUtf16(const std::string& text) {
  std::u16string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    uint32_t c;
    size_t len;
    if (b < 0x80) { c = b; len = 1; }
    else if ((b >> 5) == 6) { c = b & 0x1F; len = 2; }
    else if ((b >> 4) == 14) { c = b & 0x0F; len = 3; }
    else if ((b >> 3) == 30) { c = b & 0x07; len = 4; }
    else { out += u'\uFFFD'; ++i; continue; }
    if (i + len > text.size()) { out += u'\uFFFD'; break; }
    for (size_t k = 1; k < len; ++k) c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    i += len;
    if (c >= 0x10000) {
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

}  // namespace rtl
