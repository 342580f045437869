// Catching every error at the host boundary and raising it into the host.
#include "generator/win/Boundary.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "generator/win/FpuMode.h"
#include "generator/win/HostError.h"
#include "generator/win/SehGuard.h"
#include "rtl/Exceptions.h"

namespace zalto::win {

namespace {

DWORD gErrorSlot = TLS_OUT_OF_INDEXES;

// The caller's floating-point state of the operation running on this thread, while one runs.
thread_local const TFpuState* tCallerState = nullptr;

constexpr char kOutOfMemoryClass[] = "EOutOfMemory";
constexpr char kOutOfMemoryMessage[] = "Out of memory";

struct TErrorTexts {
  const char* ClassName;
  const char* Message;
};

void ForgetThreadError() noexcept {
  if (gErrorSlot == TLS_OUT_OF_INDEXES) return;
  std::free(TlsGetValue(gErrorSlot));
  TlsSetValue(gErrorSlot, nullptr);
}

// Keeps the texts of the thread's last error in one block ("class\0message\0"), replacing the
// previous error's (which may be where the texts come from); the host reads them until its next
// call into the library.
TErrorTexts RememberThreadError(const char* className, const char* message) noexcept {
  const size_t classSize = std::strlen(className) + 1;
  const size_t messageSize = std::strlen(message) + 1;
  char* block = static_cast<char*>(std::malloc(classSize + messageSize));
  if (block != nullptr) {
    std::memcpy(block, className, classSize);
    std::memcpy(block + classSize, message, messageSize);
  }
  ForgetThreadError();
  if (block == nullptr || gErrorSlot == TLS_OUT_OF_INDEXES) {
    std::free(block);
    return {kOutOfMemoryClass, kOutOfMemoryMessage};
  }
  TlsSetValue(gErrorSlot, block);
  return {block, block + classSize};
}

// A structured exception that ended an operation (a hardware fault in the library's own code,
// or the library's own error raised by a nested call), kept for the host.
TErrorTexts DescribeForHost(const TSehCaught& caught) noexcept {
  char buffer[128];
  const TSehTexts texts = DescribeStructuredException(caught, buffer, sizeof buffer);
  return RememberThreadError(texts.ClassName, texts.Message);
}

struct TRun {
  void (*Body)(void*);
  void* Context;
  bool Failed;
  TErrorTexts Error;
};

// Runs the body and turns whatever C++ exception ends it into remembered texts. Nothing may
// leave this function as a C++ exception: the structured-exception frame around it has no
// unwind information.
void RunBody(void* context) noexcept {
  TRun& run = *static_cast<TRun*>(context);
  try {
    run.Body(run.Context);
    return;
  } catch (const rtl::Exception& e) {
    run.Error = RememberThreadError(e.ClassName(), e.Message().c_str());
  } catch (const std::bad_alloc&) {
    run.Error = RememberThreadError(kOutOfMemoryClass, kOutOfMemoryMessage);
  } catch (const std::exception& e) {
    run.Error = RememberThreadError("Exception", e.what());
  } catch (...) {
    run.Error = RememberThreadError("Exception", "Unknown error");
  }
  run.Failed = true;
}

}  // namespace

void RunAtBoundary(void (*body)(void*), void* context) {
  TFpuState saved;
  ImposeLibraryMode(saved);
  const TFpuState* outer = tCallerState;
  tCallerState = &saved;
  TRun run{body, context, false, {nullptr, nullptr}};
  TSehCaught caught;
  const bool faulted = CallGuarded(&RunBody, &run, caught);
  tCallerState = outer;
  RestoreCallerMode(saved);
  if (faulted) {
    run.Failed = true;
    run.Error = DescribeForHost(caught);
  }
  if (!run.Failed) return;
  const ULONG_PTR params[kHostErrorParamCount] = {reinterpret_cast<ULONG_PTR>(run.Error.ClassName),
                                                  reinterpret_cast<ULONG_PTR>(run.Error.Message)};
  RaiseException(kHostErrorCode, EXCEPTION_NONCONTINUABLE, kHostErrorParamCount, params);
}

void RunHostCode(void (*body)(void*), void* context) {
  const TFpuState* caller = tCallerState;
  if (caller != nullptr) LoadCallerMode(*caller);
  TSehCaught caught;
  const bool faulted = CallGuarded(body, context, caught);
  if (caller != nullptr) LoadLibraryMode();
  if (faulted) RethrowStructured(caught);
}

void GuardedHostCopy(void* to, const void* from, size_t size) {
  CallRethrowingStructured([&] { std::memcpy(to, from, size); });
}

bool BoundaryProcessAttach() {
  gErrorSlot = TlsAlloc();
  return gErrorSlot != TLS_OUT_OF_INDEXES;
}

void BoundaryThreadDetach() { ForgetThreadError(); }

void BoundaryProcessDetach(bool processExiting) {
  // At process exit the memory goes with the process; on FreeLibrary the blocks of threads
  // other than this one cannot be reached any more and stay allocated.
  if (processExiting || gErrorSlot == TLS_OUT_OF_INDEXES) return;
  ForgetThreadError();
  TlsFree(gErrorSlot);
  gErrorSlot = TLS_OUT_OF_INDEXES;
}

}  // namespace zalto::win
