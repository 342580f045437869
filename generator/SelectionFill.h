// The selection fill's constants and the steps that finish a drawn value: the digit completion
// and the two walks that bring a value back to the band.
#pragma once

#include <cstdint>

#include "rtl/Extended.h"

namespace zalto {

class TAutoZalto;

// 0.00001, 0.000001 and 0.001 as extended values: each decimal cut toward zero to a 64-bit
// significand. For 0.00001 and 0.001 that is also the nearest value; 0.000001 lies one unit of
// the last place below its nearest value.
inline constexpr rtl::Extended kFifthDecimal = 0xa7c5ac471b478423p-80L;  // 0.00001
inline constexpr rtl::Extended kWalkStep = 0x8637bd05af6c69b5p-83L;      // 0.000001
inline constexpr rtl::Extended kBandMargin = 0x83126e978d4fdf3bp-73L;    // 0.001

// Digit completion of V to N decimals. When the real-to-text form of V holds ".", a value with
// fewer than N decimals (DecimalCount) gets a "3" appended to its text and read back, once per
// missing decimal; otherwise, for N > 0, the text gets "." and N times "5" and is read back. The
// "." is that character whatever the locale's separator. A text that does not read raises
// EConvertError "'%s' is not a valid floating point value".
double CompleteDigits(TAutoZalto& generator, double v, int32_t n);

// Walk down: the first of V, V - step, V - 2 step, ... (each formed once in extended and stored
// as a double) for which V - (Upper - 0.001) > 0.000001 no longer holds, in extended.
double WalkDown(double v, double upper);
// Walk up: the first of V, V + step, V + 2 step, ... for which V - (Lower + 0.001) < 0.000001 no
// longer holds.
double WalkUp(double v, double lower);

}  // namespace zalto
