/*
 * Multiplies or divides an extended value by a power of ten taken from three constant tables, so
 * any exponent below 5120 costs at most three checked steps instead of one per digit.
 */
#include "rtl/Extended.h"

namespace rtl {

namespace {
// 10^0 .. 10^31, 10^(32k) for k = 1..15 and 10^(512m) for m = 1..9, each the nearest extended
// value (the compiler rounds the literals correctly).
constexpr Extended kPow10Low[32] = {
    1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,  1e10L,
    1e11L, 1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L, 1e20L, 1e21L,
    1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L, 1e28L, 1e29L, 1e30L, 1e31L};
constexpr Extended kPow10Mid[16] = {1e0L,   1e32L,  1e64L,  1e96L,  1e128L, 1e160L,
                                    1e192L, 1e224L, 1e256L, 1e288L, 1e320L, 1e352L,
                                    1e384L, 1e416L, 1e448L, 1e480L};
constexpr Extended kPow10High[10] = {1e0L,    1e512L,  1e1024L, 1e1536L, 1e2048L,
                                     1e2560L, 1e3072L, 1e3584L, 1e4096L, 1e4608L};
}  // namespace

Extended ScalePow10(Extended a, int32_t d) {
  if (d == 0) return a;
  const bool up = d > 0;
  // Negating in unsigned arithmetic keeps INT32_MIN from overflowing.
  const uint32_t n = up ? static_cast<uint32_t>(d) : 0u - static_cast<uint32_t>(d);
  if (n >= 5120) return up ? __builtin_infl() : 0.0L;
  const auto apply = [&](Extended factor) { a = up ? XMul(a, factor) : XDiv(a, factor); };
  apply(kPow10Low[n % 32]);
  if ((n / 32) % 16 != 0) apply(kPow10Mid[(n / 32) % 16]);
  // For d = 1000 the factors are 1e8 (1000 mod 32 = 8), then 1e480 (1000 div 32 = 31, 31 mod 16 =
  // 15), then 1e512 (1000 div 512 = 1); 8 + 480 + 512 = 1000.
  if (n / 512 != 0) apply(kPow10High[n / 512]);
  return a;
}

}  // namespace rtl
