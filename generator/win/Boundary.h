// The host boundary of Zalto.dll: every exported function and every interface operation that
// can fail runs its body here. The body runs in the library's arithmetic mode; every error it
// ends with (a C++ exception or a structured exception such as an access violation) is caught,
// the caller's floating-point mode is restored, and the error is raised into the host as the
// one structured exception described in HostError.h.
#pragma once

#include <type_traits>

namespace zalto::win {

// The boundary hook installed into the generator's interface.
void RunAtBoundary(void (*body)(void* context), void* context);

template <class F>
void AtHostBoundary(F&& body) {
  using TBody = std::remove_reference_t<F>;
  RunAtBoundary([](void* context) { (*static_cast<TBody*>(context))(); },
                const_cast<void*>(static_cast<const void*>(&body)));
}

// The per-thread store of the texts of the last error, kept up by DllMain. Attaching fails only
// when no thread-local slot is left.
bool BoundaryProcessAttach();
void BoundaryThreadDetach();
void BoundaryProcessDetach(bool processExiting);

}  // namespace zalto::win
