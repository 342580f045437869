// The library-wide pseudo-random state: one 32-bit value, 0 at load, never reseeded.
// Each draw steps state := state * 134775813 + 1 (mod 2^32).
#pragma once

#include <cstdint>

namespace rtl {

uint32_t RandSeed();
void SetRandSeed(uint32_t seed);

// Integer draw with range n (read as unsigned): the upper 32 bits of the 64-bit product of the
// new state and n. A range of 0 gives 0 (the state still steps).
uint32_t RandomInt(uint32_t range);

// Real draw: the new state, read as unsigned, times 2^-32 (exact, in [0, 1)).
double RandomReal();

}  // namespace rtl
