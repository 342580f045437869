// Placeholder until the selection fill lands: a selection is left as it is.
#include "generator/CreateNum.h"

namespace zalto {

void TAutoZalto::FillSelection(TList*, int32_t, int32_t) {}

}  // namespace zalto
