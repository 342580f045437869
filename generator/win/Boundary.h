// The host boundary of Zalto.dll: every exported function and every interface operation that
// can fail runs its body here. The body runs in the library's arithmetic mode; every error it
// ends with (a C++ exception or a structured exception such as an access violation) is caught,
// the caller's floating-point mode is restored, and the error is raised into the host as the
// one structured exception described in HostError.h.
#pragma once

#include <cstddef>

#include "generator/CallThrough.h"

namespace zalto::win {

// The boundary hook installed into the generator's interface.
void RunAtBoundary(void (*body)(void* context), void* context);

// Runs code of the host (the control's, and COM's on its behalf) from inside an operation: in
// the caller's floating-point mode, with the library's mode imposed again when it returns,
// whatever that code did to the mode. A structured exception inside it continues as a C++
// exception (RethrowStructured). Body must not throw. Outside an operation (no caller's mode
// is known) Body simply runs guarded.
void RunHostCode(void (*body)(void* context), void* context);
template <class F>
void CallHostCode(F&& body) {
  CallThrough(&RunHostCode, body);
}

// The generator's HostCopy on Windows: a copy that turns a fault into the C++ exception of
// RethrowStructured (EAccessViolation), so that the operation unwinds like any failed one.
void GuardedHostCopy(void* to, const void* from, size_t size);

// The per-thread store of the texts of the last error, kept up by DllMain. Attaching fails only
// when no thread-local slot is left.
bool BoundaryProcessAttach();
void BoundaryThreadDetach();
void BoundaryProcessDetach(bool processExiting);

}  // namespace zalto::win
