/*
 * Keeps the library's single 32-bit random state; each draw steps it first and then maps the new
 * state, so even a zero-range integer draw advances the sequence.
 */
#include "rtl/Random.h"

namespace rtl {

namespace {
uint32_t gRandSeed = 0;

uint32_t Step() {
  gRandSeed = gRandSeed * 134775813u + 1u;
  return gRandSeed;
}
}  // namespace

uint32_t RandSeed() { return gRandSeed; }
void SetRandSeed(uint32_t seed) { gRandSeed = seed; }

uint32_t RandomInt(uint32_t range) {
  return static_cast<uint32_t>((static_cast<uint64_t>(Step()) * range) >> 32);
}

double RandomReal() { return static_cast<double>(Step()) * 0x1p-32; }

}  // namespace rtl
