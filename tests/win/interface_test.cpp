// CreateData and IAutoZalto through Zalto.dll, called the way a host calls them.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <thread>

#include "generator/win/OleCell.h"
#include "tests/TestSupport.h"
#include "tests/win/WinHost.h"

using namespace zalto;
using namespace zalto::wintest;

namespace {

// An interface variable's previous occupant that records what CreateData does with it.
struct TFakeOccupant {
  // This must stay the first member, because the record is passed around as an IAutoZalto* and
  // callers read the vtable pointer from its first word.
  const IAutoZaltoVtbl* Vtbl;
  int AddRefs = 0;
  int Releases = 0;
  // This is the variable's value at the moment Release ran, and it tells whether the new pointer
  // was stored before the old one was released.
  IAutoZalto* VariableAtRelease = nullptr;
  // This points back at the interface variable under test, so that FakeRelease can look at its
  // contents.
  IAutoZalto** Variable = nullptr;
  TFpuMode ModeAtRelease{};
  // When set, Release faults before it bumps Releases, so a faulting Release leaves the count at
  // 0.
  bool CrashesOnRelease = false;
};
// The fake methods receive only the interface pointer, so they reach their record through this
// global. A second live TOccupiedVariable would take it over.
TFakeOccupant* gOccupant = nullptr;

int32_t ZALTO_STDCALL FakeQueryInterface(IAutoZalto*, const TGUID*, void**) { return kE_NOINTERFACE; }
int32_t ZALTO_STDCALL FakeAddRef(IAutoZalto*) { return ++gOccupant->AddRefs; }
// Release takes its snapshot before the optional fault, so the test sees the variable and the mode
// even when Release crashes.
int32_t ZALTO_STDCALL FakeRelease(IAutoZalto*) {
  gOccupant->VariableAtRelease = *gOccupant->Variable;
  gOccupant->ModeAtRelease = CurrentMode();
  if (gOccupant->CrashesOnRelease) WriteToUnmappedMemory();
  return ++gOccupant->Releases;
}
// All slots other than the three set here stay null, so the fake supports only QueryInterface,
// AddRef and Release.
IAutoZaltoVtbl MakeFakeVtbl() {
  IAutoZaltoVtbl vtbl{};
  vtbl.QueryInterface = FakeQueryInterface;
  vtbl.AddRef = FakeAddRef;
  vtbl.Release = FakeRelease;
  return vtbl;
}
const IAutoZaltoVtbl kFakeVtbl = MakeFakeVtbl();

// This is an interface variable preloaded with the fake occupant. Copying is deleted because the
// record points back at this object's Variable and the global points at its record.
class TOccupiedVariable {
public:
  TOccupiedVariable() {
    FOccupant.Vtbl = &kFakeVtbl;
    FOccupant.Variable = &Variable;
    // The variable holds the record itself, which has the layout of an interface because Vtbl
    // comes first.
    Variable = reinterpret_cast<IAutoZalto*>(&FOccupant);
    gOccupant = &FOccupant;
  }
  // Clearing the global here means that a stray call after the scope ends dereferences null rather
  // than a dead record.
  ~TOccupiedVariable() { gOccupant = nullptr; }
  TOccupiedVariable(const TOccupiedVariable&) = delete;
  TOccupiedVariable& operator=(const TOccupiedVariable&) = delete;
  // This returns the same pointer the constructor stored, so after CreateData the test can check
  // that it was replaced.
  IAutoZalto* Occupant() { return reinterpret_cast<IAutoZalto*>(&FOccupant); }
  TFakeOccupant& Record() { return FOccupant; }
  IAutoZalto* Variable = nullptr;

private:
  TFakeOccupant FOccupant{};
};

}  // namespace

// CreateData must write a fresh generator into the variable on every call, even one that already
// holds a generator, and must release whatever the variable held only after the new pointer is
// stored there.
TEST_F(ZaltoHostTest, CreateDataStoresTheNewGeneratorThenReleasesTheOldOne) {
  IAutoZalto* variable = nullptr;
  ASSERT_FALSE(CreateData(&variable).Raised);
  ASSERT_NE(variable, nullptr);
  EXPECT_EQ(Factory().Served().size(), 1u);  // the constructor made its own control

  // A second call into the same variable: a new generator; the first one stays alive.
  IAutoZalto* first = variable;
  ASSERT_FALSE(CreateData(&variable).Raised);
  ASSERT_NE(variable, nullptr);
  EXPECT_NE(variable, first);
  EXPECT_EQ(Factory().Served().size(), 2u);
  // Giving only the first generator a district ID of 5 shows that the two calls built separate
  // objects, and that the first one still answers through its own vtable.
  first->lpVtbl->SetdistrictID(first, 5);
  EXPECT_EQ(GeneratorOf(first)->districtID(), 5);
  EXPECT_EQ(GeneratorOf(variable)->districtID(), 0);

  // The old pointer is released only after the new one is in the variable.
  TOccupiedVariable occupied;
  ASSERT_FALSE(CreateData(&occupied.Variable).Raised);
  EXPECT_NE(occupied.Variable, occupied.Occupant());
  // An AddRef count of zero shows that CreateData took no extra reference on the old occupant
  // before releasing it.
  EXPECT_EQ(occupied.Record().AddRefs, 0);
  EXPECT_EQ(occupied.Record().Releases, 1);
  // The fake recorded the variable's contents inside Release, so this equality proves the new
  // generator was already stored when the old one was released.
  EXPECT_EQ(occupied.Record().VariableAtRelease, occupied.Variable);
}

// The old pointer's Release is the host's code: it runs in the caller's floating-point mode, and
// a fault in it reaches the host as the access violation, with the new generator already in
// the variable.
TEST_F(ZaltoHostTest, CreateDataReleasesTheOldPointerAsHostCode) {
  // The loop runs once with a Release that returns and once with a Release that faults.
  const TFpuMode caller{0x027F, 0x1F80};
  for (const bool crashes : {false, true}) {
    SCOPED_TRACE(crashes ? "Release faults" : "Release returns");
    TOccupiedVariable occupied;
    occupied.Record().CrashesOnRelease = crashes;
    TFpuMode after{};
    // CallInMode installs the caller's mode around the call, catches a host error if one is
    // raised, and stores the mode found afterwards in after.
    const THostError error = CallInMode(caller, after, [&] { FCreateData(0, &occupied.Variable); });
    EXPECT_EQ(occupied.Record().ModeAtRelease.ControlWord, caller.ControlWord);
    // The low six MXCSR bits are the sticky SSE exception flags, which any floating-point work may
    // set, so only the remaining bits must match the caller's.
    EXPECT_EQ(occupied.Record().ModeAtRelease.Mxcsr & ~0x3Fu, caller.Mxcsr);
    // The mode after the call must equal the caller's in both runs, including when Release
    // faulted.
    EXPECT_EQ(after, caller);
    EXPECT_EQ(error.ClassName, crashes ? "EAccessViolation" : "");
    if (crashes) {
      EXPECT_NE(error.Message.find(". Write of address 00000010"), std::string::npos) << error.Message;
    }
    // Even when Release faults, the variable already holds the new generator and not the old
    // occupant or null.
    ASSERT_NE(occupied.Variable, occupied.Occupant());
    ASSERT_NE(occupied.Variable, nullptr);
    // The fake faults before it counts, so a faulting Release leaves the count at 0.
    EXPECT_EQ(occupied.Record().Releases, crashes ? 0 : 1);
    // The new generator works.
    occupied.Variable->lpVtbl->SetdistrictID(occupied.Variable, 7);
    EXPECT_EQ(GeneratorOf(occupied.Variable)->districtID(), 7);
  }
}

TEST_F(ZaltoHostTest, CreateDataWithoutTheControlClassChangesNothing) {
  // With the control class unregistered, creating the control fails before anything is stored or
  // released.
  Unregister();
  TOccupiedVariable occupied;
  const THostError error = CreateData(&occupied.Variable);
  EXPECT_TRUE(error.Raised);
  EXPECT_EQ(error.Code, win::kHostErrorCode);
  EXPECT_EQ(error.ClassName, "EOleError");
  EXPECT_EQ(error.Message, OleErrorMessage(REGDB_E_CLASSNOTREG));
  // On failure the variable keeps its old occupant, and that occupant is neither AddRef'd nor
  // released.
  EXPECT_EQ(occupied.Variable, occupied.Occupant());
  EXPECT_EQ(occupied.Record().Releases, 0);
  EXPECT_EQ(occupied.Record().AddRefs, 0);
}

TEST_F(ZaltoHostTest, CreateDataOnAThreadWithoutComFails) {
  THostError error;
  IAutoZalto* variable = nullptr;
  // The worker is a fresh thread that never initialized COM, so creating the control fails there
  // with CO_E_NOTINITIALIZED.
  std::thread worker([&] { error = CreateData(&variable); });
  worker.join();
  EXPECT_TRUE(error.Raised);
  EXPECT_EQ(error.ClassName, "EOleError");
  EXPECT_EQ(error.Message, OleErrorMessage(CO_E_NOTINITIALIZED));
  // The variable stays null, and the factory serves no control.
  EXPECT_EQ(variable, nullptr);
  EXPECT_TRUE(Factory().Served().empty());
}

TEST_F(ZaltoHostTest, CreateDataWithoutAVariableFails) {
  // A null variable address raises a plain Exception, and this happens before any control is
  // requested.
  const THostError error = CreateData(nullptr);
  EXPECT_EQ(error.Code, win::kHostErrorCode);
  EXPECT_EQ(error.ClassName, "Exception");
  EXPECT_TRUE(Factory().Served().empty());
}

TEST_F(ZaltoHostTest, QueryInterfaceAnswersThreeIdentifiers) {
  IAutoZalto* z = NewGenerator();
  ASSERT_NE(z, nullptr);
  const TGUID dispatch = {0x00020400, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
  const TGUID other = {0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};
  void* base = nullptr;
  void* reference = nullptr;
  void* self = nullptr;
  // Asking for IAutoZalto returns z itself.
  EXPECT_EQ(z->lpVtbl->QueryInterface(z, &IID_IAutoZalto, &self), kS_OK);
  EXPECT_EQ(self, z);
  EXPECT_EQ(z->lpVtbl->QueryInterface(z, &IID_IUnknownBase, &base), kS_OK);
  EXPECT_EQ(z->lpVtbl->QueryInterface(z, &IID_IInterfaceComponentReference, &reference), kS_OK);
  ASSERT_NE(base, nullptr);
  ASSERT_NE(reference, nullptr);
  // The other two identifiers answer with distinct sub-objects, neither of which is z.
  EXPECT_NE(base, static_cast<void*>(z));
  EXPECT_NE(reference, static_cast<void*>(z));
  EXPECT_NE(base, reference);
  // The component base's parts answer the same way and count nothing either.
  const auto* baseVtbl = *static_cast<const IUnknownBaseVtbl* const*>(base);
  void* again = nullptr;
  EXPECT_EQ(baseVtbl->QueryInterface(base, &IID_IAutoZalto, &again), kS_OK);
  EXPECT_EQ(again, z);
  // The base's AddRef and Release also return -1 and count nothing.
  EXPECT_EQ(baseVtbl->AddRef(base), -1);
  EXPECT_EQ(baseVtbl->Release(base), -1);
  const auto* referenceVtbl = *static_cast<const IInterfaceComponentReferenceVtbl* const*>(reference);
  // The reference interface's GetComponent yields the same generator that sits behind z.
  EXPECT_EQ(referenceVtbl->GetComponent(reference), GeneratorOf(z));

  for (const TGUID* refused : {&dispatch, &other}) {
    // The answer is preset to a non-null value so the check can see that a refused QueryInterface
    // writes null.
    void* answer = reinterpret_cast<void*>(1);
    EXPECT_EQ(z->lpVtbl->QueryInterface(z, refused, &answer), kE_NOINTERFACE);
    EXPECT_EQ(answer, nullptr);
  }
}

TEST_F(ZaltoHostTest, AddRefAndReleaseCountNothing) {
  IAutoZalto* z = NewGenerator();
  ASSERT_NE(z, nullptr);
  // Here Release is called twice per AddRef, three times over, and the generator stays alive
  // because nothing is counted.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(z->lpVtbl->AddRef(z), -1);
    EXPECT_EQ(z->lpVtbl->Release(z), -1);
    EXPECT_EQ(z->lpVtbl->Release(z), -1);
  }
  // Still usable: a build right after CreateData works on the generator's own control.
  ASSERT_FALSE(CatchHostError([&] { z->lpVtbl->Build(z); }).Raised);
  // The build ran against the single control that NewGenerator's construction obtained from the
  // factory, and its first dispatch call asked for the sheet count.
  ASSERT_EQ(Factory().Served().size(), 1u);
  const auto& calls = Factory().Served()[0]->Calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.front().Id, win::kDispGetSheetCount);
}

TEST_F(ZaltoHostTest, EverySetterThroughItsSlot) {
  IAutoZalto* z = NewGenerator();
  ASSERT_NE(z, nullptr);
  TAutoZalto& g = *GeneratorOf(z);
  // Six distinct lists let each table setter be checked against its own address.
  TList lists[6] = {};
  TParamBlock block = test::Params({{1, "1.5"}, {9, "abc"}}, 0x5A);
  // The rows run in order, and some row checks depend on earlier rows. For example, SetSelStartR
  // expects SelStartC to still be the 11 written by the row before it, which shows that each
  // setter touches only its own field.
  const struct {
    const char* Name;
    std::function<void()> Call;
    std::function<bool()> Holds;
  } cases[] = {
      {"SetMylist_Mtable", [&] { z->lpVtbl->SetMylist_Mtable(z, &lists[0]); }, [&] { return g.Mylist_Mtable() == &lists[0]; }},
      {"SetMylist_Ctable1", [&] { z->lpVtbl->SetMylist_Ctable1(z, &lists[1]); }, [&] { return g.Mylist_Ctable1() == &lists[1]; }},
      {"SetMylist_Ctable2", [&] { z->lpVtbl->SetMylist_Ctable2(z, &lists[2]); }, [&] { return g.Mylist_Ctable2() == &lists[2]; }},
      {"SetMylist_Ctable3", [&] { z->lpVtbl->SetMylist_Ctable3(z, &lists[3]); }, [&] { return g.Mylist_Ctable3() == &lists[3]; }},
      {"SetMylist_Ctable4", [&] { z->lpVtbl->SetMylist_Ctable4(z, &lists[4]); }, [&] { return g.Mylist_Ctable4() == &lists[4]; }},
      {"SetMylist_Ctable5", [&] { z->lpVtbl->SetMylist_Ctable5(z, &lists[5]); }, [&] { return g.Mylist_Ctable5() == &lists[5]; }},
      {"SetMajorId", [&] { z->lpVtbl->SetMajorId(z, 203); }, [&] { return g.MajorId() == 203; }},
      {"SetParamBlock", [&] { z->lpVtbl->SetParamBlock(z, &block); },
       [&] { return std::memcmp(&g.ParamBlock(), &block, sizeof block) == 0; }},
      {"SetdistrictID", [&] { z->lpVtbl->SetdistrictID(z, -22); }, [&] { return g.districtID() == -22; }},
      {"SettoBuildDataStyleID", [&] { z->lpVtbl->SettoBuildDataStyleID(z, 3); }, [&] { return g.toBuildDataStyleID() == 3; }},
      {"SetDecimalNums", [&] { z->lpVtbl->SetDecimalNums(z, 4); }, [&] { return g.DecimalNums() == 4; }},
      {"SetPickCount", [&] { z->lpVtbl->SetPickCount(z, 9); }, [&] { return g.PickCount() == 9; }},
      {"SetPickMark", [&] { z->lpVtbl->SetPickMark(z, 5, 7); }, [&] { return g.PickMarkA() == 5 && g.PickMarkB() == 7; }},
      {"SetBuildStyle", [&] { z->lpVtbl->SetBuildStyle(z, 1); }, [&] { return g.BuildStyle() == 1; }},
      {"SetSelStartC", [&] { z->lpVtbl->SetSelStartC(z, 11); }, [&] { return g.SelStartC() == 11 && g.SelStartR() == 0; }},
      {"SetSelStartR", [&] { z->lpVtbl->SetSelStartR(z, 12); }, [&] { return g.SelStartR() == 12 && g.SelStartC() == 11; }},
      {"SetSelEndC", [&] { z->lpVtbl->SetSelEndC(z, 13); }, [&] { return g.SelEndC() == 13 && g.SelEndR() == 0; }},
      {"SetSelEndR", [&] { z->lpVtbl->SetSelEndR(z, 14); }, [&] { return g.SelEndR() == 14 && g.SelEndC() == 13; }},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(CatchHostError(c.Call).Raised) << c.Name;
    EXPECT_TRUE(c.Holds()) << c.Name;
  }
  // The parameter record was copied: later changes by the host are not seen.
  const TParamBlock copy = g.ParamBlock();
  std::memset(&block, 0, sizeof block);
  EXPECT_EQ(std::memcmp(&g.ParamBlock(), &copy, sizeof copy), 0);
}

TEST_F(ZaltoHostTest, Setcell1WrapsTheHostControlWithoutTakingAReference) {
  IAutoZalto* z = NewGenerator();
  ASSERT_NE(z, nullptr);
  auto* host = new DispatchCell();
  auto* other = new DispatchCell();
  // Setting other and then host shows that the second call replaces the first, so only host
  // receives dispatch calls.
  z->lpVtbl->Setcell1(z, static_cast<IDispatch*>(other));
  z->lpVtbl->Setcell1(z, static_cast<IDispatch*>(host));
  ASSERT_FALSE(CatchHostError([&] { z->lpVtbl->Build(z); }).Raised);
  ASSERT_FALSE(CatchHostError([&] { z->lpVtbl->BuildNoClear(z); }).Raised);
  ASSERT_FALSE(host->Calls().empty());
  EXPECT_EQ(host->Calls().front().Id, win::kDispGetSheetCount);
  EXPECT_TRUE(other->Calls().empty());
  // The generator's own control is dropped, not released.
  EXPECT_TRUE(Factory().Served()[0]->Calls().empty());
  EXPECT_EQ(Factory().Served()[0]->References(), 2u);  // the factory's and the generator's
  EXPECT_EQ(host->References(), 1u);
  EXPECT_EQ(other->References(), 1u);
  // After BuildNoClear returns, the generator's NoClear flag is not left set.
  EXPECT_FALSE(GeneratorOf(z)->NoClear());

  // No control at all: the build ends with an error in the host.
  z->lpVtbl->Setcell1(z, nullptr);
  const THostError error = CatchHostError([&] { z->lpVtbl->Build(z); });
  EXPECT_EQ(error.Code, win::kHostErrorCode);
  EXPECT_EQ(error.ClassName, "Exception");
  EXPECT_EQ(error.Message, "No spreadsheet control is assigned");
  // These calls drop the test's own references from new, since the generator took none.
  host->Release();
  other->Release();
}
