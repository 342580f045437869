// Extended-precision arithmetic (x87, 64-bit significand) in the library's arithmetic mode:
// round to nearest, ties to even; invalid operations, divisions by zero and overflows raise
// errors; underflows, denormal operands and inexact results raise nothing.
//
// Faults are detected in software from the operands and the result, so the code behaves the
// same whatever exception masks the hardware has.
//
// The library builds only for x86 (i386 or x86-64) with long double as the x87 extended type:
// its extended steps are those of the x87 unit, bit for bit, and several of them (here and in
// the evaluator) are the unit's own instructions. This header states that requirement for all.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "rtl/Exceptions.h"

#if !defined(__i386__) && !defined(__x86_64__)
#error "Zalto builds only for x86 (i386 or x86-64): its extended arithmetic is the x87 unit's"
#endif

namespace rtl {

using Extended = long double;

static_assert(std::numeric_limits<long double>::digits == 64,
              "long double must be the x87 extended type (64-bit significand)");

namespace detail {
inline bool IsNan(Extended x) { return x != x; }
inline bool IsFinite(Extended x) { return !IsNan(x) && x - x == 0; }
// A result is checked only when every operand is a number: NaN operands propagate quietly.
inline Extended CheckResult(Extended r, Extended a, Extended b) {
  if (IsNan(a) || IsNan(b)) return r;
  if (IsNan(r)) RaiseInvalidOp();
  if (!IsFinite(r) && IsFinite(a) && IsFinite(b)) RaiseOverflow();
  return r;
}
}  // namespace detail

// Checked extended operations.
inline Extended XAdd(Extended a, Extended b) { return detail::CheckResult(a + b, a, b); }
inline Extended XSub(Extended a, Extended b) { return detail::CheckResult(a - b, a, b); }
inline Extended XMul(Extended a, Extended b) { return detail::CheckResult(a * b, a, b); }
inline Extended XDiv(Extended a, Extended b) {
  if (!detail::IsNan(a) && !detail::IsNan(b) && b == 0) {
    if (a == 0) RaiseInvalidOp();
    if (detail::IsFinite(a)) RaiseZeroDivide();
  }
  return detail::CheckResult(a / b, a, b);
}

// A checked extended value: its operators raise the arithmetic-mode errors.
class Ext {
public:
  constexpr Ext() : FValue(0) {}
  constexpr Ext(Extended v) : FValue(v) {}  // NOLINT: implicit by design
  constexpr Ext(double v) : FValue(v) {}    // NOLINT
  constexpr Ext(int v) : FValue(v) {}       // NOLINT
  constexpr Ext(int64_t v) : FValue(static_cast<Extended>(v)) {}  // NOLINT
  constexpr Extended Value() const { return FValue; }

  friend Ext operator+(Ext a, Ext b) { return XAdd(a.FValue, b.FValue); }
  friend Ext operator-(Ext a, Ext b) { return XSub(a.FValue, b.FValue); }
  friend Ext operator*(Ext a, Ext b) { return XMul(a.FValue, b.FValue); }
  friend Ext operator/(Ext a, Ext b) { return XDiv(a.FValue, b.FValue); }
  friend Ext operator-(Ext a) { return -a.FValue; }
  Ext& operator+=(Ext b) { return *this = *this + b; }
  Ext& operator-=(Ext b) { return *this = *this - b; }
  Ext& operator*=(Ext b) { return *this = *this * b; }
  Ext& operator/=(Ext b) { return *this = *this / b; }

  friend bool operator<(Ext a, Ext b) { return a.FValue < b.FValue; }
  friend bool operator>(Ext a, Ext b) { return a.FValue > b.FValue; }
  friend bool operator<=(Ext a, Ext b) { return a.FValue <= b.FValue; }
  friend bool operator>=(Ext a, Ext b) { return a.FValue >= b.FValue; }
  friend bool operator==(Ext a, Ext b) { return a.FValue == b.FValue; }
  friend bool operator!=(Ext a, Ext b) { return a.FValue != b.FValue; }

private:
  Extended FValue;
};

// Stores an extended value into a double (round to nearest); a finite value beyond the double
// range raises the overflow error, a value below it becomes a denormal or 0 silently.
inline double ToDouble(Extended v) {
  const double d = static_cast<double>(v);
  if (!detail::IsNan(v) && detail::IsFinite(v) && !std::isfinite(d)) RaiseOverflow();
  return d;
}
inline double ToDouble(Ext v) { return ToDouble(v.Value()); }

// The integral value nearest to V, ties to even (the arithmetic mode rounds to nearest), by the
// processor's own instruction; it raises nothing, since the library's mode masks the inexact
// result.
inline Extended RoundToIntegral(Extended v) {
  Extended r;
  __asm__("frndint" : "=t"(r) : "0"(v));
  return r;
}

namespace detail {
// An integral value inside the signed 64-bit range as that integer. Any rounding mode stores it
// unchanged, so the store needs no switch of the rounding mode.
inline int64_t IntegralToInt64(Extended r) {
  int64_t n;
  __asm__("fistpll %0" : "=m"(n) : "t"(r) : "st");
  return n;
}
}  // namespace detail

// Rounding half to even into a signed 64-bit integer; out of range (or NaN) is invalid.
inline int64_t Round(Extended v) {
  if (detail::IsNan(v)) RaiseInvalidOp();
  const Extended r = RoundToIntegral(v);
  if (!(r >= -0x1p63L && r < 0x1p63L)) RaiseInvalidOp();
  return detail::IntegralToInt64(r);
}
// Truncation toward zero into a signed 64-bit integer; out of range (or NaN) is invalid.
inline int64_t Trunc(Extended v) {
  if (detail::IsNan(v)) RaiseInvalidOp();
  // The nearest integral value, moved one toward zero when it lies beyond V: the integral part
  // of V (exact, as every integral value of that size is), without a change of rounding mode.
  Extended r = RoundToIntegral(v);
  if (v >= 0 ? r > v : r < v) r = v >= 0 ? r - 1 : r + 1;
  if (!(r >= -0x1p63L && r < 0x1p63L)) RaiseInvalidOp();
  return detail::IntegralToInt64(r);
}
inline int64_t Round(Ext v) { return Round(v.Value()); }
inline int64_t Trunc(Ext v) { return Trunc(v.Value()); }

// Base raised to an integral exponent by repeated squaring, in extended: a multiplication for
// each set bit of the exponent's magnitude (lowest first, squaring while higher bits remain),
// the reciprocal taken last for a negative exponent. Overflow and 1/0 raise their errors.
inline Extended IntPower(Extended base, int32_t exponent) {
  uint32_t n = exponent < 0 ? 0u - static_cast<uint32_t>(exponent) : static_cast<uint32_t>(exponent);
  Extended r = 1, x = base;
  while (n != 0) {
    if (n & 1u) r = XMul(r, x);
    n >>= 1;
    if (n != 0) x = XMul(x, x);
  }
  return exponent < 0 ? XDiv(1, r) : r;
}

// 10^N in extended, bit for bit IntPower(10, N). The powers 10^0 .. 10^27 are exact in
// extended (5^27 < 2^64), and so is every product that IntPower forms on the way to them: those
// come from a table. Any other exponent (a negative one is a rounded reciprocal) is computed.
inline Extended IntPower10(int32_t n) {
  static constexpr Extended kExact[28] = {
      1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,
      1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L,
      1e20L, 1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L};
  if (n >= 0 && n < 28) return kExact[n];
  return IntPower(10, n);
}

// A scaled by 10^D in extended, the power taken as up to three extended constants
// 10^(n mod 32), 10^(32 * ((n div 32) mod 16)), 10^(512 * (n div 512)) for n = |D|, applied in
// that order (multiplied for D > 0, divided for D < 0). From n = 5120 on the result is infinity
// (D > 0) or 0 (D < 0). Every step is checked.
Extended ScalePow10(Extended a, int32_t d);

}  // namespace rtl
