// Placeholder until the rated form lands: the form is left as it is.
#include "generator/CreateNum.h"

namespace zalto {

bool TAutoZalto::BuildRatedSheet() { return true; }
bool TAutoZalto::NarrowRange(double&, double&, double) { return true; }
double TAutoZalto::GroupMaxDeviation(TRatedState&) { return 0; }
double TAutoZalto::GroupRange(TRatedState&) { return 0; }
double TAutoZalto::PairMaxDeviation(TRatedState&) { return 0; }
double TAutoZalto::PairRangeA(TRatedState&) { return 0; }
double TAutoZalto::PairRangeB(TRatedState&) { return 0; }

}  // namespace zalto
