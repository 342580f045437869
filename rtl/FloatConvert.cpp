// Placeholder: real <-> text conversions arrive with the platform layer's conversions.
#include "rtl/SysUtils.h"

namespace rtl {

namespace {
[[noreturn]] void Missing() { throw Exception("not implemented"); }
}  // namespace

TFloatDecimal FloatToDecimal(Extended, int) { Missing(); }
std::string FloatToStr(Extended) { Missing(); }
std::string FloatToStrPrec(Extended, int) { Missing(); }
std::string FormatFixed2(Extended) { Missing(); }
std::string FormatFloat00(Extended) { Missing(); }
bool TryStrToFloat(const std::string&, Extended&) { Missing(); }
Extended StrToFloat(const std::string&) { Missing(); }
double StrToFloatDef(const std::string&, double) { Missing(); }
double RoundToDecimals(double, int32_t) { Missing(); }

}  // namespace rtl
