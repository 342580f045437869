// The native library's one export, as declared in CreateNum.h.
#include "generator/CreateNum.h"

extern "C" __attribute__((visibility("default"))) void CreateData(int32_t /*ignored*/,
                                                                  zalto::IAutoZalto** variable) {
  zalto::CreateDataImpl(variable);
}
