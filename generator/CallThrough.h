// How a callable crosses a hook or a frame that takes a plain function and a context pointer:
// Run(Trampoline, &Body), where the trampoline calls Body.
#pragma once

#include <type_traits>
#include <utility>

namespace zalto {

template <class TRun, class F>
decltype(auto) CallThrough(TRun&& run, F&& body) {
  using TBody = std::remove_reference_t<F>;
  return std::forward<TRun>(run)([](void* context) { (*static_cast<TBody*>(context))(); },
                                 const_cast<void*>(static_cast<const void*>(&body)));
}

}  // namespace zalto
