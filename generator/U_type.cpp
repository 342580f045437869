/*
 * Reads the host's pointer list and item records through a replaceable copy hook, and converts
 * between column letters and 1-based column numbers. ReadListWords takes the array address and
 * count in one copy; ListEntry and ListItem both go through it on every call.
 */
#include "generator/U_type.h"

#include <cstring>

#include "rtl/Exceptions.h"

namespace zalto {

namespace {

void PlainCopy(void* to, const void* from, size_t size) { std::memcpy(to, from, size); }

THostCopy gHostCopy = &PlainCopy;

// The list's array address and count (words 1 and 2), read together; a null list has neither.
struct TListWords {
  void** List;
  int32_t Count;
};
// ReadListWords relies on Count directly following List, so a single copy fetches both words.
static_assert(offsetof(TList, Count) == offsetof(TList, List) + sizeof(void*));

TListWords ReadListWords(const TList* list) {
  TListWords words{nullptr, 0};
  if (list != nullptr)
    HostCopy(&words, reinterpret_cast<const char*>(list) + offsetof(TList, List), sizeof words);
  if (words.Count < 0) words.Count = 0;
  return words;
}

}  // namespace

// A null hook restores the plain memcpy.
void SetHostCopy(THostCopy copy) { gHostCopy = copy != nullptr ? copy : &PlainCopy; }
void HostCopy(void* to, const void* from, size_t size) { gHostCopy(to, from, size); }

int32_t ListCount(const TList* list) { return ReadListWords(list).Count; }

TCheckItem* ListEntry(const TList* list, int32_t index) {
  const TListWords words = ReadListWords(list);
  // A positive count with a null array also raises, instead of reading through null.
  if (index < 0 || index >= words.Count || words.List == nullptr)
    throw rtl::EListError("List index out of bounds (" + std::to_string(index) + ")");
  void* entry = nullptr;
  HostCopy(&entry, words.List + index, sizeof entry);
  return static_cast<TCheckItem*>(entry);
}

TCheckItem ListItem(const TList* list, int32_t index) {
  TCheckItem item;
  const TCheckItem* entry = ListEntry(list, index);
  if (entry != nullptr)
    HostCopy(&item, entry, sizeof item);
  else
    std::memset(&item, 0, sizeof item);
  return item;
}

int32_t ColIndex(std::string_view letters) {
  const auto upper = [](char c) -> int32_t {
    const int32_t code = static_cast<unsigned char>(c);
    return code >= 'a' && code <= 'z' ? code - 32 : code;
  };
  int32_t result;
  // Lowercase letters are upcased first; for example, "ab" gives (65-64)*26 + (66-64) = 28.
  if (letters.size() == 1) result = upper(letters[0]) - 64;
  else if (letters.size() == 2) result = (upper(letters[0]) - 64) * 26 + (upper(letters[1]) - 64);
  else result = 1;
  // For example, "ZZ" gives 26*26 + 26 = 702, which is above 676 and so returns 0.
  return result > 676 ? 0 : result;
}

std::string ColName(int32_t n) {
  // For example, n = 28 gives m = 27, q = 1 and r = 2, which is "AB"; n = 26 gives q = 0 and r =
  // 26, which is "Z".
  const int64_t m = static_cast<int64_t>(n) - 1;
  const int64_t q = m / 26;
  const int64_t r = m % 26 + 1;
  const auto ch = [](int64_t code) { return static_cast<char>(static_cast<uint8_t>(code + 64)); };
  if (q == 0) return std::string(1, ch(r));
  return std::string{ch(q), ch(r)};
}

}  // namespace zalto
