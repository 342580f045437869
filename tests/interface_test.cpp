// CreateData, the interface's slots and the component base's interface parts.
#include <gtest/gtest.h>

#include "TestSupport.h"

using namespace zalto;

namespace {
// Reaches the slot table behind an interface pointer, so the tests call each slot with the pointer
// as its first argument.
const IAutoZaltoVtbl& V(IAutoZalto* intf) { return *intf->lpVtbl; }
}  // namespace

TEST(CreateData, StoresANewGeneratorAndReleasesTheOldPointer) {
  IAutoZalto* variable = nullptr;
  CreateDataImpl(&variable);
  ASSERT_NE(variable, nullptr);
  IAutoZalto* first = variable;
  // AutoZalto tracks the generator that CreateDataImpl stored last.
  EXPECT_EQ(AutoZalto, TAutoZalto::FromInterface(first));

  // A second call writes a new generator into the same variable and releases the old pointer.
  CreateDataImpl(&variable);
  EXPECT_NE(variable, first);
  EXPECT_EQ(AutoZalto, TAutoZalto::FromInterface(variable));
  // The first generator still works through its pointer after the Release.
  V(first).SetDecimalNums(first, 4);
  EXPECT_EQ(TAutoZalto::FromInterface(first)->DecimalNums(), 4);
  // A null address for the variable raises rtl::Exception.
  EXPECT_THROW(CreateDataImpl(nullptr), rtl::Exception);
}

TEST(CreateData, AFailingControlLeavesEverythingAsItWas) {
  IAutoZalto* variable = nullptr;
  CreateDataImpl(&variable);
  TAutoZalto* before = AutoZalto;
  // Every control creation now throws, so CreateDataImpl fails partway through.
  SetControlFactory([]() -> TCell* { throw rtl::EOleError("Class not registered"); });
  EXPECT_THROW(CreateDataImpl(&variable), rtl::EOleError);
  // Restores the default factory before the checks, so a failed check cannot leave the throwing
  // factory in place for later tests.
  SetControlFactory(nullptr);
  EXPECT_EQ(AutoZalto, before);
  EXPECT_EQ(TAutoZalto::FromInterface(variable), before);
}

TEST(Interface, QueryInterfaceAddRefRelease) {
  IAutoZalto* intf = nullptr;
  CreateDataImpl(&intf);
  // Preset to a non-null value, so each call must overwrite it.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(V(intf).QueryInterface(intf, &IID_IAutoZalto, &out), kS_OK);
  EXPECT_EQ(out, intf);
  // The base interface is a separate pointer from intf, yet it queries back to intf.
  EXPECT_EQ(V(intf).QueryInterface(intf, &IID_IUnknownBase, &out), kS_OK);
  ASSERT_NE(out, nullptr);
  EXPECT_NE(out, intf);
  // The base part answers the same questions and leads back to the same generator.
  auto* unknown = static_cast<const IUnknownBaseVtbl* const*>(out);
  void* again = nullptr;
  EXPECT_EQ((*unknown)->QueryInterface(out, &IID_IAutoZalto, &again), kS_OK);
  EXPECT_EQ(again, intf);
  // AddRef returns -1 on every call: no reference count is kept.
  EXPECT_EQ((*unknown)->AddRef(out), -1);

  EXPECT_EQ(V(intf).QueryInterface(intf, &IID_IInterfaceComponentReference, &out), kS_OK);
  auto* ref = static_cast<const IInterfaceComponentReferenceVtbl* const*>(out);
  EXPECT_EQ((*ref)->GetComponent(out), TAutoZalto::FromInterface(intf));

  const TGUID other = {0x12345678, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
  out = reinterpret_cast<void*>(1);
  // An unknown GUID sets out to null and returns kE_NOINTERFACE.
  EXPECT_EQ(V(intf).QueryInterface(intf, &other, &out), kE_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  // A null out pointer gives kE_POINTER.
  EXPECT_EQ(V(intf).QueryInterface(intf, &other, nullptr), kE_POINTER);

  // Five AddRef and Release pairs each return -1, and the generator is still usable afterwards.
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(V(intf).AddRef(intf), -1);
    EXPECT_EQ(V(intf).Release(intf), -1);
  }
  V(intf).SetBuildStyle(intf, 2);
  V(intf).Build(intf);  // still usable
}

TEST(Interface, SettersStoreWhatTheyAreGiven) {
  IAutoZalto* intf = nullptr;
  CreateDataImpl(&intf);
  const IAutoZaltoVtbl& v = V(intf);
  TAutoZalto& g = *TAutoZalto::FromInterface(intf);
  MemoryCell cell;
  test::ItemList lists[6];
  v.Setcell1(intf, &cell);
  v.SetMylist_Mtable(intf, lists[0].List());
  v.SetMylist_Ctable1(intf, lists[1].List());
  v.SetMylist_Ctable2(intf, lists[2].List());
  v.SetMylist_Ctable3(intf, lists[3].List());
  v.SetMylist_Ctable4(intf, lists[4].List());
  v.SetMylist_Ctable5(intf, lists[5].List());
  v.SetMajorId(intf, 3);
  v.SetdistrictID(intf, 46);
  v.SettoBuildDataStyleID(intf, 1);
  v.SetDecimalNums(intf, 3);
  v.SetPickCount(intf, 7);
  // Takes two values, read back as PickMarkA and PickMarkB.
  v.SetPickMark(intf, 5, 7);
  v.SetBuildStyle(intf, 1);
  v.SetSelStartC(intf, 11);
  v.SetSelStartR(intf, 12);
  v.SetSelEndC(intf, 13);
  v.SetSelEndR(intf, 14);
  EXPECT_EQ(g.cell1(), &cell);
  EXPECT_EQ(g.Mylist_Mtable(), lists[0].List());
  EXPECT_EQ(g.Mylist_Ctable1(), lists[1].List());
  EXPECT_EQ(g.Mylist_Ctable2(), lists[2].List());
  EXPECT_EQ(g.Mylist_Ctable3(), lists[3].List());
  EXPECT_EQ(g.Mylist_Ctable4(), lists[4].List());
  EXPECT_EQ(g.Mylist_Ctable5(), lists[5].List());
  EXPECT_EQ(g.MajorId(), 3);
  EXPECT_EQ(g.districtID(), 46);
  EXPECT_EQ(g.toBuildDataStyleID(), 1);
  EXPECT_EQ(g.DecimalNums(), 3);
  EXPECT_EQ(g.PickCount(), 7);
  EXPECT_EQ(g.PickMarkA(), 5);
  EXPECT_EQ(g.PickMarkB(), 7);
  EXPECT_EQ(g.BuildStyle(), 1);
  // Column setters come before row setters in the slots; the fields are row before column.
  EXPECT_EQ(g.SelStartC(), 11);
  EXPECT_EQ(g.SelStartR(), 12);
  EXPECT_EQ(g.SelEndC(), 13);
  EXPECT_EQ(g.SelEndR(), 14);
  // A null list is stored as given.
  v.SetMylist_Mtable(intf, nullptr);
  EXPECT_EQ(g.Mylist_Mtable(), nullptr);
}

TEST(Interface, ParamBlockIsCopied) {
  IAutoZalto* intf = nullptr;
  CreateDataImpl(&intf);
  TAutoZalto& g = *TAutoZalto::FromInterface(intf);
  EXPECT_TRUE(g.ParamBlock().ParamValue(3).Empty());
  // Parameter 3 holds "0.5", and the other bytes are filled with 0x5A.
  TParamBlock block = test::Params({{3, "0.5"}}, 0x5A);
  V(intf).SetParamBlock(intf, &block);
  // Changes the caller's block after the call; the generator keeps "0.5", so it holds its own
  // copy.
  const_cast<TText<23>&>(block.ParamValue(3)).Assign("9");
  EXPECT_EQ(g.ParamBlock().ParamValue(3).Str(), "0.5");
  // The filler bytes of Reserved0 are copied as well.
  EXPECT_EQ(std::memcmp(&g.ParamBlock().Reserved0, "\x5A\x5A", 2), 0);
}

TEST(Interface, BoundaryHookWrapsEveryOperation) {
  // Static, so the capture-less lambda can count calls.
  static int calls = 0;
  // The hook must run the body itself, or the setting would never reach the generator.
  SetBoundaryHook([](void (*body)(void*), void* context) {
    ++calls;
    body(context);
  });
  IAutoZalto* intf = nullptr;
  CreateDataImpl(&intf);
  V(intf).SetDecimalNums(intf, 2);
  V(intf).SetPickMark(intf, 1, 2);
  SetBoundaryHook(nullptr);
  // Only the two setter calls went through the hook; CreateDataImpl did not.
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(TAutoZalto::FromInterface(intf)->DecimalNums(), 2);
}
