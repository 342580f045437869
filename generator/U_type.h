// Records shared with the host byte for byte: the inspection item, its expression groups and the
// parameter record; the host's pointer list; column letters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace zalto {

#pragma pack(push, 1)

// A length-prefixed text of capacity N: one length byte, then N character bytes of which the
// first Len are the text (ANSI code page). A length byte above N is clamped to N on every read,
// so nothing outside the field is ever read.
template <int N>
struct TText {
  uint8_t Len;
  char Chars[N];

  int Length() const { return Len <= N ? Len : N; }
  bool Empty() const { return Len == 0; }
  std::string_view View() const { return std::string_view(Chars, static_cast<size_t>(Length())); }
  std::string Str() const { return std::string(View()); }
  // Stores a text: the length byte becomes min(length, N) and that many leading bytes are
  // written; the remaining bytes keep their old contents.
  void Assign(std::string_view text) {
    const size_t n = text.size() < static_cast<size_t>(N) ? text.size() : static_cast<size_t>(N);
    Len = static_cast<uint8_t>(n);
    if (n != 0) std::memcpy(Chars, text.data(), n);
  }
  // Equal when the length bytes and the first L character bytes are equal.
  template <int M>
  bool SameAs(const TText<M>& other) const {
    return Len == other.Len && View() == other.View();
  }
  bool Equals(std::string_view literal) const { return Len == literal.size() && View() == literal; }
};

struct TExprGroup {
  TText<10> Head;        // 0: clamp "," first expression piece; empty = absent group
  TText<1> Op1;          // 11
  TText<1> Op2;          // 13
  TText<1> Op3;          // 15
  TText<3> ParamIndex1;  // 17
  TText<3> ParamIndex2;  // 21
  TText<10> Constant;    // 25
};

struct TCheckItem {
  TText<3> Row;              // 0
  TText<3> ColFrom;          // 4
  TText<3> ColTo;            // 8
  uint8_t Reserved1[11];     // 12
  TText<10> PassRate;        // 23
  TText<10> ValueA;          // 34
  TText<10> Factor;          // 45
  TExprGroup LowerLimit;     // 56
  TExprGroup LowerBound;     // 92
  TExprGroup UpperLimit;     // 128
  TExprGroup UpperBound;     // 164
  uint8_t Reserved2;         // 200
  uint8_t MarkRequired;      // 201: exactly 1 = the item needs its check mark
  TText<3> MarkRow;          // 202
  TText<19> MarkCol;         // 206
  TText<20> Kind;            // 226
  TText<20> RowCount;        // 247
  uint8_t Excluded;          // 268: not 0 = never an out-of-tolerance cell
  uint8_t Reserved3[25];     // 269
};

struct TParamSlot {
  TText<23> Value;
  uint8_t Reserved[38];
};

struct TParamBlock {
  uint8_t Reserved0[51];   // 0
  TParamSlot Slots[8];     // 51 + 62 * k: ParamValue 1..8
  TText<23> ParamValue9;   // 547

  // ParamValue k (1..9).
  const TText<23>& ParamValue(int k) const { return k == 9 ? ParamValue9 : Slots[k - 1].Value; }
};

#pragma pack(pop)

static_assert(sizeof(TText<3>) == 4 && sizeof(TText<10>) == 11 && sizeof(TText<1>) == 2 &&
              sizeof(TText<19>) == 20 && sizeof(TText<20>) == 21 && sizeof(TText<23>) == 24);
static_assert(sizeof(TExprGroup) == 36);
static_assert(offsetof(TExprGroup, Head) == 0 && offsetof(TExprGroup, Op1) == 11 &&
              offsetof(TExprGroup, Op2) == 13 && offsetof(TExprGroup, Op3) == 15 &&
              offsetof(TExprGroup, ParamIndex1) == 17 && offsetof(TExprGroup, ParamIndex2) == 21 &&
              offsetof(TExprGroup, Constant) == 25);
static_assert(sizeof(TCheckItem) == 294);
static_assert(offsetof(TCheckItem, Row) == 0 && offsetof(TCheckItem, ColFrom) == 4 &&
              offsetof(TCheckItem, ColTo) == 8 && offsetof(TCheckItem, Reserved1) == 12 &&
              offsetof(TCheckItem, PassRate) == 23 && offsetof(TCheckItem, ValueA) == 34 &&
              offsetof(TCheckItem, Factor) == 45 && offsetof(TCheckItem, LowerLimit) == 56 &&
              offsetof(TCheckItem, LowerBound) == 92 && offsetof(TCheckItem, UpperLimit) == 128 &&
              offsetof(TCheckItem, UpperBound) == 164 && offsetof(TCheckItem, Reserved2) == 200 &&
              offsetof(TCheckItem, MarkRequired) == 201 && offsetof(TCheckItem, MarkRow) == 202 &&
              offsetof(TCheckItem, MarkCol) == 206 && offsetof(TCheckItem, Kind) == 226 &&
              offsetof(TCheckItem, RowCount) == 247 && offsetof(TCheckItem, Excluded) == 268 &&
              offsetof(TCheckItem, Reserved3) == 269);
static_assert(sizeof(TParamSlot) == 62);
static_assert(sizeof(TParamBlock) == 571);
static_assert(offsetof(TParamBlock, Slots) == 51 && offsetof(TParamBlock, ParamValue9) == 547);

// The basic-item kind "基本项目" in GBK.
inline constexpr std::string_view kBasicItemKind = "\xBB\xF9\xB1\xBE\xCF\xEE\xC4\xBF";

// Memory that the host handed over (its lists, item records and parameter record, and the
// interface variable of CreateData) is read and written only through HostCopy, a copy of Size
// bytes. Natively it is a plain copy; the Windows library installs one that turns a fault on an
// address the host got wrong into the EAccessViolation error, so that the operation ends like
// any other failed one: its frames unwind and its scratch data is freed.
using THostCopy = void (*)(void* to, const void* from, size_t size);
void SetHostCopy(THostCopy copy);
void HostCopy(void* to, const void* from, size_t size);

// The host's pointer list, read in place: word 0 belongs to the host, word 1 is the address of
// the array of item pointers, then the 32-bit count and the 32-bit capacity.
struct TList {
  void* HostWord;
  void** List;
  int32_t Count;
  int32_t Capacity;
};

// The number of entries of a list; a null list counts as empty, a negative count as 0.
int32_t ListCount(const TList* list);
// The host's record behind entry Index, null for a null entry. An index outside 0..count-1
// raises EListError "List index out of bounds (%d)".
TCheckItem* ListEntry(const TList* list, int32_t index);
// A copy of the record behind entry Index, read from the host's record as it stands now; a null
// entry reads as a record of zero bytes (all texts empty). Raises as ListEntry.
TCheckItem ListItem(const TList* list, int32_t index);

// Column letters to a 1-based column number: "A" = 1, "AA" = 27; any other length gives 1; a
// result above 676 gives 0.
int32_t ColIndex(std::string_view letters);
// A column number to letters (character codes modulo 256).
std::string ColName(int32_t n);

}  // namespace zalto
