// The stamp and the two exports.
#include "Zaltostamp.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {
constexpr int32_t kStamp = 35;
}  // namespace

CStampHolder::CStampHolder() : FStamp(kStamp) {}

// Does nothing; the runtime registers it at start-up and runs it at unload.
CStampHolder::~CStampHolder() {}

int32_t CStampHolder::GetStamp() const { return FStamp; }

// 0 in the loaded image until the runtime's static initialisation constructs it.
CStampHolder g_stampHolder;

CStampHolder* GetStampHolder() { return &g_stampHolder; }

extern "C" int32_t ZALTOSTAMP_STDCALL GetZaltober(int32_t, int32_t, int32_t) {
  return GetStampHolder()->GetStamp();
}

extern "C" int32_t GetZalto() { return GetStampHolder()->GetStamp(); }

#if defined(_WIN32)
// Reached through the runtime's entry after the static initialisation; reads nothing.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
#endif
