// Placeholder until the full build lands: a table is left as it is.
#include "generator/CreateNum.h"

namespace zalto {

void TAutoZalto::FullBuild(const TTableRun&) {}

bool TAutoZalto::ParseHint(const std::string&, std::string&, std::string&, std::string&,
                           std::string&, int32_t&) {
  return false;
}

}  // namespace zalto
