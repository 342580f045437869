// Shared test fixtures: item records built field by field, host lists, parameter records,
// locale and random-state scopes, a generator on an in-memory workbook.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "generator/CreateNum.h"
#include "generator/MemoryCell.h"
#include "rtl/Random.h"
#include "rtl/SysUtils.h"

namespace zalto::test {

// One expression group, pieces in storage order.
struct Group {
  Group(std::string head = "", std::string op1 = "", std::string op2 = "", std::string op3 = "",
        std::string paramIndex1 = "", std::string paramIndex2 = "", std::string constant = "")
      : Head(std::move(head)), Op1(std::move(op1)), Op2(std::move(op2)), Op3(std::move(op3)),
        ParamIndex1(std::move(paramIndex1)), ParamIndex2(std::move(paramIndex2)),
        Constant(std::move(constant)) {}
  std::string Head, Op1, Op2, Op3, ParamIndex1, ParamIndex2, Constant;
  void StoreInto(TExprGroup& g) const {
    g.Head.Assign(Head);
    g.Op1.Assign(Op1);
    g.Op2.Assign(Op2);
    g.Op3.Assign(Op3);
    g.ParamIndex1.Assign(ParamIndex1);
    g.ParamIndex2.Assign(ParamIndex2);
    g.Constant.Assign(Constant);
  }
};

// An item record filled field by field; every field not set is zero bytes.
class Item {
public:
  Item() { std::memset(&FItem, 0, sizeof FItem); }
  Item& Row(const std::string& s) { FItem.Row.Assign(s); return *this; }
  Item& Cols(const std::string& from, const std::string& to) {
    FItem.ColFrom.Assign(from);
    FItem.ColTo.Assign(to);
    return *this;
  }
  Item& PassRate(const std::string& s) { FItem.PassRate.Assign(s); return *this; }
  Item& ValueA(const std::string& s) { FItem.ValueA.Assign(s); return *this; }
  Item& Factor(const std::string& s) { FItem.Factor.Assign(s); return *this; }
  Item& Mark(uint8_t required, const std::string& row, const std::string& col) {
    FItem.MarkRequired = required;
    FItem.MarkRow.Assign(row);
    FItem.MarkCol.Assign(col);
    return *this;
  }
  Item& Kind(const std::string& bytes) { FItem.Kind.Assign(bytes); return *this; }
  Item& Basic() { return Kind(std::string(kBasicItemKind)); }
  Item& RowCount(const std::string& s) { FItem.RowCount.Assign(s); return *this; }
  Item& Excluded(uint8_t flag) { FItem.Excluded = flag; return *this; }
  Item& LowerLimit(const Group& g) { g.StoreInto(FItem.LowerLimit); return *this; }
  Item& LowerBound(const Group& g) { g.StoreInto(FItem.LowerBound); return *this; }
  Item& UpperLimit(const Group& g) { g.StoreInto(FItem.UpperLimit); return *this; }
  Item& UpperBound(const Group& g) { g.StoreInto(FItem.UpperBound); return *this; }
  // Shorthand: limits and bounds given by their heads only.
  Item& Limits(const std::string& lower, const std::string& upper) {
    return LowerLimit({lower}).UpperLimit({upper});
  }
  Item& Bounds(const std::string& lower, const std::string& upper) {
    return LowerBound({lower}).UpperBound({upper});
  }
  const TCheckItem& Record() const { return FItem; }
  operator const TCheckItem&() const { return FItem; }  // NOLINT

private:
  TCheckItem FItem;
};

// A host list of item records that it owns; entries may be null.
class ItemList {
public:
  ItemList() = default;
  ItemList(std::initializer_list<Item> items) {
    for (const Item& it : items) Add(it);
  }
  ItemList(const ItemList&) = delete;
  ItemList& operator=(const ItemList&) = delete;
  TCheckItem* Add(const TCheckItem& item) {
    FItems.push_back(std::make_unique<TCheckItem>(item));
    FPointers.push_back(FItems.back().get());
    Sync();
    return FItems.back().get();
  }
  void AddNull() { AddEntry(nullptr); }
  // An entry as the host stores it, whatever it points to.
  void AddEntry(void* entry) {
    FPointers.push_back(entry);
    Sync();
  }
  TCheckItem& operator[](int i) { return *static_cast<TCheckItem*>(FPointers[static_cast<size_t>(i)]); }
  TList* List() { return &FList; }
  operator TList*() { return &FList; }  // NOLINT

private:
  void Sync() {
    FList.List = FPointers.data();
    FList.Count = static_cast<int32_t>(FPointers.size());
    FList.Capacity = static_cast<int32_t>(FPointers.capacity());
  }
  std::vector<std::unique_ptr<TCheckItem>> FItems;
  std::vector<void*> FPointers;
  TList FList{nullptr, nullptr, 0, 0};
};

// Hands the six lists to the generator as the lists of tables 1 to 6.
inline void SetTableLists(TAutoZalto& g, ItemList (&lists)[6]) {
  g.SetMylist_Mtable(lists[0]);
  g.SetMylist_Ctable1(lists[1]);
  g.SetMylist_Ctable2(lists[2]);
  g.SetMylist_Ctable3(lists[3]);
  g.SetMylist_Ctable4(lists[4]);
  g.SetMylist_Ctable5(lists[5]);
}

// A parameter record with the given values (1..9); reserved bytes may be filled with Fill.
inline TParamBlock Params(std::initializer_list<std::pair<int, std::string>> values,
                          uint8_t fill = 0) {
  TParamBlock block;
  std::memset(&block, fill, sizeof block);
  for (int k = 1; k <= 9; ++k) const_cast<TText<23>&>(block.ParamValue(k)).Assign("");
  for (const auto& [k, text] : values) const_cast<TText<23>&>(block.ParamValue(k)).Assign(text);
  return block;
}

// Overrides the locale decimal separator for one scope.
class SeparatorScope {
public:
  explicit SeparatorScope(char separator) : FOld(rtl::DecimalSeparator()) {
    rtl::SetDecimalSeparator(separator);
  }
  ~SeparatorScope() { rtl::SetDecimalSeparator(FOld); }

private:
  char FOld;
};

// Sets the library-wide random state for one scope and restores it afterwards.
class SeedScope {
public:
  explicit SeedScope(uint32_t seed) : FOld(rtl::RandSeed()) { rtl::SetRandSeed(seed); }
  ~SeedScope() { rtl::SetRandSeed(FOld); }

private:
  uint32_t FOld;
};

// The state that makes the next real draw return R (a multiple of 2^-32 in [0, 1)).
inline uint32_t SeedForReal(double r) {
  const uint32_t next = static_cast<uint32_t>(r * 4294967296.0);
  // state' = state * 134775813 + 1  =>  state = (next - 1) * inverse(134775813) mod 2^32
  uint32_t inv = 1;
  for (int i = 0; i < 5; ++i) inv *= 2u - 134775813u * inv;  // Newton iteration for the inverse
  return (next - 1u) * inv;
}

// The bits of an extended value: the 64-bit significand and the 16-bit sign and exponent.
struct XBits {
  uint64_t Mantissa;
  uint16_t SignExp;
  bool operator==(const XBits& o) const { return Mantissa == o.Mantissa && SignExp == o.SignExp; }
};
inline XBits BitsOf(rtl::Extended x) {
  XBits b{};
  std::memcpy(&b.Mantissa, &x, 8);
  std::memcpy(&b.SignExp, reinterpret_cast<const char*>(&x) + 8, 2);
  return b;
}
inline bool SameBits(rtl::Extended a, rtl::Extended b) { return BitsOf(a) == BitsOf(b); }
inline bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A new generator. Like every generator it is never freed (the leak checker is told so).
__attribute__((noinline)) inline TAutoZalto* NewGenerator() { return new TAutoZalto(nullptr); }

// A generator working on its own in-memory workbook, which logs the calls it receives.
struct Fixture {
  MemoryCell* Cell = new MemoryCell();
  TAutoZalto* Generator = NewGenerator();
  Fixture() {
    Cell->SetLogging(true);
    Generator->Setcell1(Cell);
  }
  ~Fixture() { delete Cell; }
  Fixture(const Fixture&) = delete;
  Fixture& operator=(const Fixture&) = delete;
};

}  // namespace zalto::test
