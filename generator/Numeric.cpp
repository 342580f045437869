// Placeholder until the numeric helpers land.
#include "generator/CreateNum.h"

namespace zalto {

double TAutoZalto::RandomBetween(int32_t, double, double) { throw rtl::Exception("not implemented"); }
double TAutoZalto::PickInBand(int32_t, double, double, double) { throw rtl::Exception("not implemented"); }
double TAutoZalto::TruncDecimals(int32_t, double) { throw rtl::Exception("not implemented"); }
int32_t TAutoZalto::DecimalCount(double) { throw rtl::Exception("not implemented"); }

}  // namespace zalto
