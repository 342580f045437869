// Numeric helpers of the generator: drawing a value between two ends, drawing from the bands
// beyond the generation bounds, cutting to a number of decimals and counting decimals.
//
// Every step that the arithmetic mode carries in extended precision is one checked long double
// operation (rtl::Ext); a value becomes a double only where the generator stores one
// (rtl::ToDouble, which raises the overflow error). Truncation and rounding go into a signed
// 64-bit integer and raise the invalid-operation error out of range.
#include "generator/CreateNum.h"

#include <cmath>

#include "rtl/Extended.h"
#include "rtl/Random.h"
#include "rtl/SysUtils.h"

namespace zalto {

namespace {

using rtl::Ext;

// The offset of the out-of-tolerance bands: the extended value nearest to 0.001, not the double.
constexpr rtl::Extended kBandOffset = 0.001L;
// An upper end above this caps a drawn value at 1.5 times the lower end.
constexpr double kCapThreshold = 500000;
constexpr rtl::Extended kCapFactor = 1.5L;
// Three units of the last kept decimal replace a last digit of 0.
constexpr int64_t kRaise = 3;

// V scaled by S in extended and truncated; the ends of a band are compared this way.
int64_t ScaledTrunc(double v, Ext s) { return rtl::Trunc(Ext(v) * s); }

}  // namespace

double TAutoZalto::RandomBetween(int32_t digits, double upper, double lower) {
  const double r = rtl::RandomReal();
  const double x = rtl::ToDouble(Ext(lower) + (Ext(upper) - Ext(lower)) * Ext(r));
  const Ext s = rtl::IntPower10(digits);
  // The truncated integer is held as a double.
  const int64_t t = rtl::Trunc(Ext(x) * s);
  double h = static_cast<double>(t);
  // A last kept digit of 0 would look like a shorter value: raise it by three units. (The
  // integer answers for the double while the double holds it exactly.)
  const bool lastDigitZero = (t > -(int64_t{1} << 53) && t < (int64_t{1} << 53)) ? t % 10 == 0
                                                                                  : std::fmod(h, 10.0) == 0;
  if (digits > 0 && lastDigitZero) h = rtl::ToDouble(Ext(h) + Ext(kRaise));
  double result = rtl::ToDouble(Ext(h) / s);
  // Very wide bands (an open upper end) keep the value near the lower end.
  const Ext cap = Ext(kCapFactor) * Ext(lower);
  if (upper > kCapThreshold && Ext(result) > cap) result = static_cast<double>(rtl::Round(cap));
  return result;
}

double TAutoZalto::PickInBand(int32_t digits, double p1, double p2, double r) {
  const Ext c = kBandOffset;
  const double a = rtl::ToDouble(Ext(p1) * Ext(r) - c);
  const double b = rtl::ToDouble(Ext(p2) * Ext(r) - c);
  const double p1Start = rtl::ToDouble(Ext(p1) + c);
  const double p2Start = rtl::ToDouble(Ext(p2) + c);
  // A band is empty when its ends give the same integer at the requested decimals.
  const Ext s = rtl::IntPower10(digits);
  const bool band2Open = ScaledTrunc(p2Start, s) != ScaledTrunc(b, s);
  const bool band1Open = ScaledTrunc(p1Start, s) != ScaledTrunc(a, s);
  if (!band1Open && !band2Open) return RandomBetween(digits, p1Start, p2Start);
  if (band1Open && !band2Open) return RandomBetween(digits, a, p1Start);
  if (!band1Open && band2Open) return RandomBetween(digits, b, p2Start);
  // Both open: one draw chooses the band, the value is drawn after it.
  const double choice = rtl::RandomReal();
  if (choice < 0.5) return RandomBetween(digits, a, p1Start);
  return RandomBetween(digits, b, p2Start);
}

double TAutoZalto::TruncDecimals(int32_t n, double x) {
  if (n < 0) return x;
  if (n == 0) return static_cast<double>(rtl::Trunc(Ext(x)));
  // The product stays extended: a double just below a short decimal loses one unit.
  const Ext s = rtl::IntPower10(n);
  const int64_t t = rtl::Trunc(Ext(x) * s);
  return rtl::ToDouble(Ext(t) / s);
}

int32_t TAutoZalto::DecimalCount(double x) {
  // The decimals as the value's text shows them; "." is looked for whatever the locale.
  const std::string text = rtl::FloatToStr(x);
  const size_t dot = text.find('.');
  if (dot == std::string::npos) return static_cast<int32_t>(text.size());
  return static_cast<int32_t>(text.size() - dot - 1);
}

}  // namespace zalto
