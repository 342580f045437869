// A structured-exception frame of our own around one call. Errors cross the host boundary as
// structured exceptions, which neither C++ try/catch nor this compiler's language support can
// catch; this frame catches them, unwinds the frames above it and resumes after the call.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>
#include "generator/CallThrough.h"
#include "rtl/Exceptions.h"

namespace zalto::win {

// What a caught structured exception carried. The parameters are copied as raised; what they
// point to belongs to whoever raised the exception.
struct TSehCaught {
  DWORD Code = 0;
  DWORD Flags = 0;
  void* Address = nullptr;
  DWORD ParamCount = 0;
  ULONG_PTR Params[EXCEPTION_MAXIMUM_PARAMETERS] = {};
};

// Calls Fn(Arg) inside a structured-exception frame. Returns false when Fn returned; true when a
// structured exception was raised inside it and nothing nearer handled it: Caught then holds
// the exception, the frames above were unwound (their frame handlers saw the unwinding, C++
// destructors on them did not run) and control is back here.
bool CallGuarded(void (*fn)(void*), void* arg, TSehCaught& caught);

// The same for any callable.
template <class F>
bool CallGuarded(F&& body, TSehCaught& caught) {
  return CallThrough([&](void (*fn)(void*), void* arg) { return CallGuarded(fn, arg, caught); },
                     body);
}

// The class name and message under which the library reports a structured exception: the
// library's own error (raised by a nested call into the library) keeps its texts; an access
// violation is "EAccessViolation" ("Access violation at address 0040A1B2. Read of address
// 00000010"), any other code "EExternalException" ("External exception C00000FD"), the message
// written into Buffer (Size bytes at most).
struct TSehTexts {
  const char* ClassName;
  const char* Message;
};
TSehTexts DescribeStructuredException(const TSehCaught& caught, char* buffer, size_t size) noexcept;

// A structured exception carried on as a C++ exception, so that it unwinds the library's frames
// like any other error.
class EStructuredException : public rtl::Exception {
public:
  EStructuredException(std::string className, std::string message)
      : rtl::Exception(std::move(message)), FClassName(std::move(className)) {}
  const char* ClassName() const noexcept override { return FClassName.c_str(); }

private:
  std::string FClassName;
};

// Throws the C++ exception that carries a caught structured exception, with the class name and
// message described above.
[[noreturn]] void RethrowStructured(const TSehCaught& caught);

// Runs Body (which must not throw); a structured exception inside it continues as a C++
// exception (RethrowStructured).
template <class F>
void CallRethrowingStructured(F&& body) {
  TSehCaught caught;
  if (CallGuarded(body, caught)) RethrowStructured(caught);
}

}  // namespace zalto::win
