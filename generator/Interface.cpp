// IAutoZalto's vtable, the component base's interface parts, and CreateData's steps.
#include "generator/CallThrough.h"
#include "generator/CreateNum.h"

namespace zalto {

TAutoZalto* AutoZalto = nullptr;

namespace {

// When null, every setter and build below runs directly; otherwise AtBoundary hands its body to
// CallThrough with this hook.
TBoundaryHook gBoundaryHook = nullptr;
// Used only in CreateDataImpl, to run the Release of the interface pointer that the host's
// variable held before.
TBoundaryHook gHostCodeHook = nullptr;
// When set, Setcell1 converts the host's control pointer through it instead of casting the pointer
// straight to TCell.
TControlAdapter gControlAdapter = nullptr;

// A null hook runs the body in place; any other hook routes the same body through CallThrough.
template <class F>
void ThroughHook(TBoundaryHook hook, F&& body) {
  if (hook == nullptr) body();
  else CallThrough(hook, body);
}
template <class F>
void AtBoundary(F&& body) {
  ThroughHook(gBoundaryHook, body);
}

}  // namespace

void SetBoundaryHook(TBoundaryHook hook) { gBoundaryHook = hook; }
void SetHostCodeHook(TBoundaryHook hook) { gHostCodeHook = hook; }
void SetControlAdapter(TControlAdapter adapter) { gControlAdapter = adapter; }

struct TInterfaceAccess {
  using TPart = TAutoZalto::TInterfacePart;

  // Works for any of the three parts, since each part stores its generator right after its vtable
  // pointer.
  static TAutoZalto& Self(void* part) { return *static_cast<TPart*>(part)->Owner; }

  // A null obj returns E_POINTER without writing anything; after that *obj is cleared first, so a
  // null iid or an unknown interface leaves the caller holding null.
  static int32_t ZALTO_STDCALL QueryInterface(void* self, const TGUID* iid, void** obj) {
    if (obj == nullptr) return kE_POINTER;
    *obj = nullptr;
    if (iid == nullptr) return kE_POINTER;
    TAutoZalto& z = Self(self);
    void* found = nullptr;
    if (*iid == IID_IAutoZalto) found = &z.FAutoZaltoPart;
    else if (*iid == IID_IUnknownBase) found = &z.FUnknownPart;
    else if (*iid == IID_IInterfaceComponentReference) found = &z.FComponentRefPart;
    if (found == nullptr) return kE_NOINTERFACE;
    *obj = found;
    // AddRef here always returns -1 and changes nothing, so this call keeps only the usual
    // QueryInterface order.
    AddRef(found);
    return kS_OK;
  }
  // The generator counts no references and is never freed.
  static int32_t ZALTO_STDCALL AddRef(void*) { return -1; }
  static int32_t ZALTO_STDCALL Release(void*) { return -1; }
  // Any part leads back to the same generator, so the component reference is the generator itself.
  static void* ZALTO_REGISTER GetComponent(void* self) { return &Self(self); }

  // Typed adapters for IAutoZalto's first three slots, forwarding to the shared untyped routines
  // above.
  static int32_t ZALTO_STDCALL QI(IAutoZalto* s, const TGUID* iid, void** obj) { return QueryInterface(s, iid, obj); }
  static int32_t ZALTO_STDCALL AR(IAutoZalto* s) { return AddRef(s); }
  static int32_t ZALTO_STDCALL RL(IAutoZalto* s) { return Release(s); }

// Each generated slot captures its argument by reference and runs the setter inside AtBoundary, so
// every host call goes through the boundary hook.
#define ZALTO_SLOT(Name, Type, Call)                                                      \
  static void ZALTO_REGISTER Name(IAutoZalto* s, Type value) {                          \
    AtBoundary([&] { Self(s).Call; });                                                  \
  }
  ZALTO_SLOT(Setcell1, void*, Setcell1(gControlAdapter ? gControlAdapter(value) : static_cast<TCell*>(value)))
  ZALTO_SLOT(SetMylist_Mtable, void*, SetMylist_Mtable(static_cast<TList*>(value)))
  ZALTO_SLOT(SetMylist_Ctable1, void*, SetMylist_Ctable1(static_cast<TList*>(value)))
  ZALTO_SLOT(SetMylist_Ctable2, void*, SetMylist_Ctable2(static_cast<TList*>(value)))
  ZALTO_SLOT(SetMylist_Ctable3, void*, SetMylist_Ctable3(static_cast<TList*>(value)))
  ZALTO_SLOT(SetMylist_Ctable4, void*, SetMylist_Ctable4(static_cast<TList*>(value)))
  ZALTO_SLOT(SetMylist_Ctable5, void*, SetMylist_Ctable5(static_cast<TList*>(value)))
  ZALTO_SLOT(SetMajorId, uint8_t, SetMajorId(value))
  ZALTO_SLOT(SetParamBlock, const TParamBlock*, SetParamBlock(value))
  ZALTO_SLOT(SetdistrictID, int32_t, SetdistrictID(value))
  ZALTO_SLOT(SettoBuildDataStyleID, int32_t, SettoBuildDataStyleID(value))
  ZALTO_SLOT(SetDecimalNums, int32_t, SetDecimalNums(value))
  ZALTO_SLOT(SetPickCount, int32_t, SetPickCount(value))
  ZALTO_SLOT(SetBuildStyle, int32_t, SetBuildStyle(value))
  ZALTO_SLOT(SetSelStartC, int32_t, SetSelStartC(value))
  ZALTO_SLOT(SetSelStartR, int32_t, SetSelStartR(value))
  ZALTO_SLOT(SetSelEndC, int32_t, SetSelEndC(value))
  ZALTO_SLOT(SetSelEndR, int32_t, SetSelEndR(value))
#undef ZALTO_SLOT
  static void ZALTO_REGISTER SetPickMark(IAutoZalto* s, int32_t a, int32_t b) {
    AtBoundary([&] { Self(s).SetPickMark(a, b); });
  }
  static void ZALTO_REGISTER Build(IAutoZalto* s) {
    AtBoundary([&] { Self(s).Build(); });
  }
  static void ZALTO_REGISTER BuildNoClear(IAutoZalto* s) {
    AtBoundary([&] { Self(s).BuildNoClear(); });
  }

  static const IAutoZaltoVtbl kAutoZaltoVtbl;
  static const IUnknownBaseVtbl kUnknownVtbl;
  static const IInterfaceComponentReferenceVtbl kComponentRefVtbl;

  // Each part gets its own vtable and the generator's address; Interface, FromInterface and
  // QueryInterface depend on these stores.
  static void InitParts(TAutoZalto& z) {
    z.FAutoZaltoPart = TPart{&kAutoZaltoVtbl, &z};
    z.FUnknownPart = TPart{&kUnknownVtbl, &z};
    z.FComponentRefPart = TPart{&kComponentRefVtbl, &z};
  }
};

// Aggregate initialisation fills IAutoZaltoVtbl in its field order, so this list must follow that
// layout exactly; Build sits between SetMajorId and SetParamBlock, and BuildNoClear comes last.
const IAutoZaltoVtbl TInterfaceAccess::kAutoZaltoVtbl = {
    QI, AR, RL, Setcell1, SetMylist_Mtable, SetMylist_Ctable1, SetMylist_Ctable2,
    SetMylist_Ctable3, SetMylist_Ctable4, SetMylist_Ctable5, SetMajorId, Build, SetParamBlock,
    SetdistrictID, SettoBuildDataStyleID, SetDecimalNums, SetPickCount, SetPickMark,
    SetBuildStyle, SetSelStartC, SetSelStartR, SetSelEndC, SetSelEndR, BuildNoClear};
const IUnknownBaseVtbl TInterfaceAccess::kUnknownVtbl = {QueryInterface, AddRef, Release};
const IInterfaceComponentReferenceVtbl TInterfaceAccess::kComponentRefVtbl = {
    QueryInterface, AddRef, Release, GetComponent};

TAutoZalto* TAutoZalto::FromInterface(void* intf) {
  // A null pointer gives null; otherwise the part's Owner, whichever of the three parts was
  // passed.
  return intf == nullptr ? nullptr : &TInterfaceAccess::Self(intf);
}

void InitInterfaceParts(TAutoZalto& z) { TInterfaceAccess::InitParts(z); }

void CreateDataImpl(IAutoZalto** variable) {
  // A null address raises before any generator is made, so nothing changes.
  if (variable == nullptr) throw rtl::Exception("CreateData needs the address of an interface variable");
  // A failing constructor (the control cannot be created) leaves AutoZalto and the variable
  // as they were.
  TAutoZalto* generator = new TAutoZalto(nullptr);
  // The global is set before the host's variable is written.
  AutoZalto = generator;
  IAutoZalto* fresh = generator->Interface();
  fresh->lpVtbl->AddRef(fresh);
  IAutoZalto* old = nullptr;
  // The old pointer is read out of the variable before the fresh one replaces it, so the previous
  // interface can still be released after the swap.
  HostCopy(&old, variable, sizeof old);
  HostCopy(variable, &fresh, sizeof fresh);
  // The old pointer is the host's: its table and its Release are read and run as host code.
  if (old != nullptr) ThroughHook(gHostCodeHook, [old] { old->lpVtbl->Release(old); });
}

}  // namespace zalto
