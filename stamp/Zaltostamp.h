// Zaltostamp: a fixed stamp, set when the library is loaded and reported by two exports.
#pragma once

#include <cstdint>

#if defined(_WIN32)
#define ZALTOSTAMP_EXPORT
#define ZALTOSTAMP_STDCALL __attribute__((stdcall))
#else
#define ZALTOSTAMP_EXPORT __attribute__((visibility("default")))
#define ZALTOSTAMP_STDCALL
#endif

// Holds the stamp. The library's one instance is built by the runtime's static initialisation
// when the library is loaded.
class CStampHolder {
public:
  CStampHolder();
  ~CStampHolder();
  int32_t GetStamp() const;

private:
  int32_t FStamp;
};

// The library's holder (not exported).
CStampHolder* GetStampHolder();

extern "C" {
// Ordinal 1, the platform's standard convention: three 32-bit arguments that are never read,
// removed by the callee (12 bytes on i686).
ZALTOSTAMP_EXPORT int32_t ZALTOSTAMP_STDCALL GetZaltober(int32_t, int32_t, int32_t);
// Ordinal 2, the C convention, no arguments.
ZALTOSTAMP_EXPORT int32_t GetZalto();
}
