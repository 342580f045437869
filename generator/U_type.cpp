#include "generator/U_type.h"

#include "rtl/Exceptions.h"

namespace zalto {

namespace {
// Stands in for a null entry of a host list: every text empty, every flag 0.
TCheckItem gEmptyItem{};
}  // namespace

int32_t ListCount(const TList* list) {
  if (list == nullptr || list->Count < 0) return 0;
  return list->Count;
}

TCheckItem* ListItem(const TList* list, int32_t index) {
  if (index < 0 || index >= ListCount(list) || list->List == nullptr)
    throw rtl::EListError("List index out of bounds (" + std::to_string(index) + ")");
  TCheckItem* item = static_cast<TCheckItem*>(list->List[index]);
  return item != nullptr ? item : &gEmptyItem;
}

int32_t ColIndex(std::string_view letters) {
  const auto upper = [](char c) -> int32_t {
    const int32_t code = static_cast<unsigned char>(c);
    return code >= 'a' && code <= 'z' ? code - 32 : code;
  };
  int32_t result;
  if (letters.size() == 1) result = upper(letters[0]) - 64;
  else if (letters.size() == 2) result = (upper(letters[0]) - 64) * 26 + (upper(letters[1]) - 64);
  else result = 1;
  return result > 676 ? 0 : result;
}

std::string ColName(int32_t n) {
  const int64_t m = static_cast<int64_t>(n) - 1;
  const int64_t q = m / 26;
  const int64_t r = m % 26 + 1;
  const auto ch = [](int64_t code) { return static_cast<char>(static_cast<uint8_t>(code + 64)); };
  if (q == 0) return std::string(1, ch(r));
  return std::string{ch(q), ch(r)};
}

}  // namespace zalto
