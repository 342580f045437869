// A structured-exception frame of our own around one call. Errors cross the host boundary as
// structured exceptions, which neither C++ try/catch nor this compiler's language support can
// catch; this frame catches them, unwinds the frames above it and resumes after the call.
#pragma once

#include <windows.h>

#include <type_traits>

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
  using TBody = std::remove_reference_t<F>;
  return CallGuarded([](void* context) { (*static_cast<TBody*>(context))(); },
                     const_cast<void*>(static_cast<const void*>(&body)), caught);
}

}  // namespace zalto::win
