// Memory that the host hands over is read and written only through HostCopy: a copy that
// refuses an address (as the Windows library's guarded copy refuses one that cannot be read)
// ends the operation with its error, unwinding it like any other.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "TestSupport.h"
#include "rtl/Exceptions.h"

using namespace zalto;

namespace {

// Addresses below 64 KB are never mapped, on either target.
constexpr uintptr_t kUnmapped = 0x10;

void RefusingCopy(void* to, const void* from, size_t size) {
  if (reinterpret_cast<uintptr_t>(from) < 0x10000 || reinterpret_cast<uintptr_t>(to) < 0x10000)
    throw rtl::Exception("Access violation");
  std::memcpy(to, from, size);
}

// Installs the refusing copy for one scope.
struct RefusingCopyScope {
  RefusingCopyScope() { SetHostCopy(&RefusingCopy); }
  ~RefusingCopyScope() { SetHostCopy(nullptr); }
};

void* Unmapped() { return reinterpret_cast<void*>(kUnmapped); }

}  // namespace

TEST(HostMemory, AnEntryThatCannotBeReadEndsTheBuildAndTheKeepEmptyFlag) {
  RefusingCopyScope refusing;
  test::Fixture f;
  const int32_t sheet = f.Cell->AddSheet("主表");
  f.Cell->PutText(2, 5, sheet, "old");
  test::ItemList items{
      test::Item().Row("5").Cols("B", "C").PassRate("50").ValueA("0").Factor("1.5").Limits("1", "2")};
  items.AddEntry(Unmapped());
  f.Generator->SetMylist_Mtable(items);

  EXPECT_THROW(f.Generator->BuildNoClear(), rtl::Exception);
  EXPECT_FALSE(f.Generator->NoClear());
  EXPECT_EQ(f.Cell->Text(2, 5, sheet), "old");
  // A plain build clears the first item's row again before it meets the same entry.
  EXPECT_THROW(f.Generator->Build(), rtl::Exception);
  EXPECT_EQ(f.Cell->Text(2, 5, sheet), "");
}

TEST(HostMemory, EveryReadOfTheHostsMemoryGoesThroughTheCopy) {
  RefusingCopyScope refusing;
  test::Fixture f;
  f.Cell->AddSheet("主表");
  // A list object, an array of entries and a record that cannot be read; a parameter record and
  // a variable that cannot be read or written.
  f.Generator->SetMylist_Mtable(static_cast<TList*>(Unmapped()));
  EXPECT_THROW(f.Generator->Build(), rtl::Exception);
  TList badArray{nullptr, static_cast<void**>(Unmapped()), 1, 1};
  f.Generator->SetMylist_Mtable(&badArray);
  EXPECT_THROW(f.Generator->Build(), rtl::Exception);
  EXPECT_THROW(f.Generator->EvalUpperLimit(0, 1), rtl::Exception);

  const TParamBlock before = f.Generator->ParamBlock();
  EXPECT_THROW(f.Generator->SetParamBlock(static_cast<const TParamBlock*>(Unmapped())),
               rtl::Exception);
  EXPECT_EQ(std::memcmp(&before, &f.Generator->ParamBlock(), sizeof before), 0);
  EXPECT_THROW(CreateDataImpl(static_cast<IAutoZalto**>(Unmapped())), rtl::Exception);
}

// An empty bound takes its limit's head in the host's record itself, through the copy.
TEST(HostMemory, AnEmptyBoundsHeadIsWrittenIntoTheHostsRecord) {
  test::Fixture f;
  test::ItemList items{test::Item().Limits("1", "2")};
  items.AddNull();
  f.Generator->SetMylist_Mtable(items);
  EXPECT_EQ(f.Generator->EvalUpperBound(0, 1), 2);
  EXPECT_EQ(items[0].UpperBound.Head.Str(), "2");
  // A null entry has no record: it reads as empty and nothing is written anywhere.
  EXPECT_EQ(f.Generator->EvalUpperBound(1, 1), 0);
  EXPECT_TRUE(ListItem(items, 1).UpperBound.Head.Empty());
}
