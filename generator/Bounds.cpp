// Placeholder until the tolerance bounds land.
#include "generator/CreateNum.h"

namespace zalto {

double TAutoZalto::EvalLowerLimit(int32_t, int32_t) { throw rtl::Exception("not implemented"); }
double TAutoZalto::EvalUpperLimit(int32_t, int32_t) { throw rtl::Exception("not implemented"); }
double TAutoZalto::EvalUpperBound(int32_t, int32_t) { throw rtl::Exception("not implemented"); }
double TAutoZalto::EvalLowerBound(int32_t, int32_t) { throw rtl::Exception("not implemented"); }
bool TAutoZalto::IsNotBasicItem(int32_t, int32_t) { throw rtl::Exception("not implemented"); }
uint8_t TAutoZalto::ItemExcludeFlag(int32_t, int32_t) { throw rtl::Exception("not implemented"); }
double TAutoZalto::GetItemValueA(int32_t, int32_t) { throw rtl::Exception("not implemented"); }
double TAutoZalto::GetItemFactor(int32_t, int32_t) { throw rtl::Exception("not implemented"); }

}  // namespace zalto
