// The library's arithmetic mode around each operation on i686: 64-bit precision (x87 extended),
// round to nearest, every floating-point exception masked, for both the x87 unit and SSE.
// The caller's x87 environment (control word and status flags) and MXCSR are saved on entry and
// put back on every way out, whatever the operation did in between.
#pragma once

#include <cstdint>

namespace zalto::win {

// x87: all six exceptions masked, reserved bit 6, precision control 11 (64-bit significand),
// rounding 00 (to nearest).
inline constexpr uint16_t kLibraryControlWord = 0x037F;
// SSE: all six exceptions masked, rounding to nearest, no flush-to-zero, no denormals-are-zero.
inline constexpr uint32_t kLibraryMxcsr = 0x1F80;

struct TFpuState {
  uint8_t X87Env[28];  // FNSTENV image (32-bit protected mode)
  uint32_t Mxcsr;
};

// Loads the library's mode. Pending x87 flags are dropped first, so that none of them can
// fire under the new masks.
inline void LoadLibraryMode() {
  const uint16_t cw = kLibraryControlWord;
  const uint32_t mxcsr = kLibraryMxcsr;
  asm volatile("fnclex\n\tfldcw %0" : : "m"(cw) : "memory");
  asm volatile("ldmxcsr %0" : : "m"(mxcsr) : "memory");
}

// Saves the caller's state and imposes the library's mode. At a call boundary the x87 register
// stack is empty, so the saved environment describes the caller completely.
inline void ImposeLibraryMode(TFpuState& saved) {
  asm volatile("fnstenv %0" : "=m"(saved.X87Env));
  asm volatile("stmxcsr %0" : "=m"(saved.Mxcsr));
  LoadLibraryMode();
}

// Loads the caller's control word and MXCSR (as saved on entry) for code of the host that the
// library calls; the library's pending x87 flags are dropped first. At such a call the x87
// register stack is empty.
inline void LoadCallerMode(const TFpuState& caller) {
  uint16_t cw;
  __builtin_memcpy(&cw, caller.X87Env, sizeof cw);  // the environment's first word
  asm volatile("fnclex\n\tfldcw %0" : : "m"(cw) : "memory");
  asm volatile("ldmxcsr %0" : : "m"(caller.Mxcsr) : "memory");
}

// Puts back what ImposeLibraryMode saved: the caller's control word and status flags (the
// library's own flags are dropped), an empty register stack, and the caller's MXCSR.
inline void RestoreCallerMode(const TFpuState& saved) {
  asm volatile("fldenv %0" : : "m"(saved.X87Env) : "memory");
  asm volatile("ldmxcsr %0" : : "m"(saved.Mxcsr) : "memory");
}

}  // namespace zalto::win
