// The host's header (generator/Zalto.h, for hosts in C and C++) and the library's own
// declarations describe the same memory and the same calls: checked here, where both are seen.
#include "generator/Zalto.h"

#include <cstddef>
#include <type_traits>

#include "generator/CreateNum.h"
#include "generator/U_type.h"
#include "generator/UInterFace.h"
#include "generator/win/HostError.h"
#include "generator/win/OleCell.h"

namespace {

// Compares one field's offset and size between the host's type (global namespace) and the
// library's (namespace zalto), so the build fails naming the type and field. A field that keeps
// its offset but changes width fails here too.
#define ZALTO_SAME_FIELD(Host, Library, Field)                                               \
  static_assert(offsetof(::Host, Field) == offsetof(zalto::Library, Field) &&                \
                    sizeof(::Host::Field) == sizeof(zalto::Library::Field),                   \
                #Host "::" #Field " differs between the host's header and the library")

// The whole size is checked separately because the field checks only cover the listed fields.
// Added trailing fields or different tail padding would change the size without moving any listed
// field.
static_assert(sizeof(::TExprGroup) == sizeof(zalto::TExprGroup));
ZALTO_SAME_FIELD(TExprGroup, TExprGroup, Head);
ZALTO_SAME_FIELD(TExprGroup, TExprGroup, Op1);
ZALTO_SAME_FIELD(TExprGroup, TExprGroup, Op2);
ZALTO_SAME_FIELD(TExprGroup, TExprGroup, Op3);
ZALTO_SAME_FIELD(TExprGroup, TExprGroup, ParamIndex1);
ZALTO_SAME_FIELD(TExprGroup, TExprGroup, ParamIndex2);
ZALTO_SAME_FIELD(TExprGroup, TExprGroup, Constant);

// The reserved fields are compared like the others, so their place in the record is fixed on both
// sides as well.
static_assert(sizeof(::TCheckItem) == sizeof(zalto::TCheckItem));
ZALTO_SAME_FIELD(TCheckItem, TCheckItem, Row);
ZALTO_SAME_FIELD(TCheckItem, TCheckItem, ColFrom);
ZALTO_SAME_FIELD(TCheckItem, TCheckItem, ColTo);
ZALTO_SAME_FIELD(TCheckItem, TCheckItem, Reserved1);
ZALTO_SAME_FIELD(TCheckItem, TCheckItem, PassRate);
ZALTO_SAME_FIELD(TCheckItem, TCheckItem, ValueA);
ZALTO_SAME_FIELD(TCheckItem, TCheckItem, Factor);
ZALTO_SAME_FIELD(TCheckItem, TCheckItem, LowerLimit);
ZALTO_SAME_FIELD(TCheckItem, TCheckItem, LowerBound);
ZALTO_SAME_FIELD(TCheckItem, TCheckItem, UpperLimit);
ZALTO_SAME_FIELD(TCheckItem, TCheckItem, UpperBound);
ZALTO_SAME_FIELD(TCheckItem, TCheckItem, Reserved2);
ZALTO_SAME_FIELD(TCheckItem, TCheckItem, MarkRequired);
ZALTO_SAME_FIELD(TCheckItem, TCheckItem, MarkRow);
ZALTO_SAME_FIELD(TCheckItem, TCheckItem, MarkCol);
ZALTO_SAME_FIELD(TCheckItem, TCheckItem, Kind);
ZALTO_SAME_FIELD(TCheckItem, TCheckItem, RowCount);
ZALTO_SAME_FIELD(TCheckItem, TCheckItem, Excluded);
ZALTO_SAME_FIELD(TCheckItem, TCheckItem, Reserved3);

static_assert(sizeof(::TParamBlock) == sizeof(zalto::TParamBlock));
// The host calls the slot record TZaltoParamSlot and the library calls it TParamSlot. Its size is
// checked separately, and its Value field is checked through the same macro below.
static_assert(sizeof(::TZaltoParamSlot) == sizeof(zalto::TParamSlot));
ZALTO_SAME_FIELD(TParamBlock, TParamBlock, Reserved0);
ZALTO_SAME_FIELD(TParamBlock, TParamBlock, Slots);
ZALTO_SAME_FIELD(TParamBlock, TParamBlock, ParamValue9);
ZALTO_SAME_FIELD(TZaltoParamSlot, TParamSlot, Value);

// HostWord is compared like every other field of the list record, so the offsets of List, Count
// and Capacity behind it stay the same on both sides.
static_assert(sizeof(::TList) == sizeof(zalto::TList));
ZALTO_SAME_FIELD(TList, TList, HostWord);
ZALTO_SAME_FIELD(TList, TList, List);
ZALTO_SAME_FIELD(TList, TList, Count);
ZALTO_SAME_FIELD(TList, TList, Capacity);

// The slots: same place.
static_assert(sizeof(::IAutoZaltoVtbl) == sizeof(zalto::IAutoZaltoVtbl));
// Checks each function-pointer slot of the table by offset. The host reaches an operation only by
// its position in the table, so a reordered or missing slot fails here before it can call the
// wrong function.
#define ZALTO_SAME_SLOT(Slot) ZALTO_SAME_FIELD(IAutoZaltoVtbl, IAutoZaltoVtbl, Slot)
ZALTO_SAME_SLOT(QueryInterface);
ZALTO_SAME_SLOT(AddRef);
ZALTO_SAME_SLOT(Release);
ZALTO_SAME_SLOT(Setcell1);
ZALTO_SAME_SLOT(SetMylist_Mtable);
ZALTO_SAME_SLOT(SetMylist_Ctable1);
ZALTO_SAME_SLOT(SetMylist_Ctable2);
ZALTO_SAME_SLOT(SetMylist_Ctable3);
ZALTO_SAME_SLOT(SetMylist_Ctable4);
ZALTO_SAME_SLOT(SetMylist_Ctable5);
ZALTO_SAME_SLOT(SetMajorId);
ZALTO_SAME_SLOT(Build);
ZALTO_SAME_SLOT(SetParamBlock);
ZALTO_SAME_SLOT(SetdistrictID);
ZALTO_SAME_SLOT(SettoBuildDataStyleID);
ZALTO_SAME_SLOT(SetDecimalNums);
ZALTO_SAME_SLOT(SetPickCount);
ZALTO_SAME_SLOT(SetPickMark);
ZALTO_SAME_SLOT(SetBuildStyle);
ZALTO_SAME_SLOT(SetSelStartC);
ZALTO_SAME_SLOT(SetSelStartR);
ZALTO_SAME_SLOT(SetSelEndC);
ZALTO_SAME_SLOT(SetSelEndR);
ZALTO_SAME_SLOT(BuildNoClear);

// The conventions and arguments: each slot of the host's header, with its record, list and
// identifier types read as the library's, has the type of the library's slot.
template <class T>
struct TLibraryType {
  using Type = T;
};
// Maps each host argument type to the library's type it must equal; any type not specialized maps
// to itself. A host list pointer is compared against void*, the type the library's slots take for
// lists.
template <>
struct TLibraryType<::IAutoZalto*> {
  using Type = zalto::IAutoZalto*;
};
template <>
struct TLibraryType<::IAutoZalto**> {
  using Type = zalto::IAutoZalto**;
};
template <>
struct TLibraryType<::TList*> {
  using Type = void*;
};
template <>
struct TLibraryType<const ::TParamBlock*> {
  using Type = const zalto::TParamBlock*;
};
template <>
struct TLibraryType<const ::TZaltoGuid*> {
  using Type = const zalto::TGUID*;
};
// Left undefined, so a slot whose type matches neither calling-convention specialization below has
// no Type and fails to compile.
template <class F>
struct TLibraryCall;
// Rebuilds a host stdcall slot type with the library's argument types and stdcall convention.
// is_same then also rejects a slot whose convention or return type differs between the two sides.
template <class R, class... A>
struct TLibraryCall<R(ZALTO_CALL_STD*)(A...)> {
  using Type = R(ZALTO_STDCALL*)(typename TLibraryType<A>::Type...);
};
template <class R, class... A>
struct TLibraryCall<R(ZALTO_CALL_REG*)(A...)> {
  using Type = R(ZALTO_REGISTER*)(typename TLibraryType<A>::Type...);
};
// Compares the host slot's type, after translation, with the library's slot type, covering the
// return type, every argument and the convention.
#define ZALTO_SAME_CALL(Slot)                                                                   \
  static_assert(std::is_same_v<TLibraryCall<decltype(::IAutoZaltoVtbl::Slot)>::Type,           \
                               decltype(zalto::IAutoZaltoVtbl::Slot)>,                          \
                "slot " #Slot " differs between the host's header and the library")
ZALTO_SAME_CALL(QueryInterface);
ZALTO_SAME_CALL(AddRef);
ZALTO_SAME_CALL(Release);
ZALTO_SAME_CALL(Setcell1);
ZALTO_SAME_CALL(SetMylist_Mtable);
ZALTO_SAME_CALL(SetMylist_Ctable1);
ZALTO_SAME_CALL(SetMylist_Ctable2);
ZALTO_SAME_CALL(SetMylist_Ctable3);
ZALTO_SAME_CALL(SetMylist_Ctable4);
ZALTO_SAME_CALL(SetMylist_Ctable5);
ZALTO_SAME_CALL(SetMajorId);
ZALTO_SAME_CALL(Build);
ZALTO_SAME_CALL(SetParamBlock);
ZALTO_SAME_CALL(SetdistrictID);
ZALTO_SAME_CALL(SettoBuildDataStyleID);
ZALTO_SAME_CALL(SetDecimalNums);
ZALTO_SAME_CALL(SetPickCount);
ZALTO_SAME_CALL(SetPickMark);
ZALTO_SAME_CALL(SetBuildStyle);
ZALTO_SAME_CALL(SetSelStartC);
ZALTO_SAME_CALL(SetSelStartR);
ZALTO_SAME_CALL(SetSelEndC);
ZALTO_SAME_CALL(SetSelEndR);
ZALTO_SAME_CALL(BuildNoClear);
// CreateData: the host's function type against the declaration that the export is defined by.
static_assert(std::is_same_v<TLibraryCall<::TCreateData>::Type, decltype(&::CreateData)>,
              "CreateData differs between the host's header and the library's export");

// The error record.
static_assert(ZALTO_ERROR_CODE == zalto::win::kHostErrorCode);
// Besides the code, the parameter count and both parameter positions must agree, because the host
// reads the class name and message from ExceptionInformation by these indexes.
static_assert(ZALTO_ERROR_PARAM_COUNT == zalto::win::kHostErrorParamCount);
static_assert(ZALTO_ERROR_CLASS_NAME == zalto::win::kHostErrorClassName);
static_assert(ZALTO_ERROR_MESSAGE == zalto::win::kHostErrorMessage);

// The identifiers.
constexpr bool SameGuid(const TZaltoGuid& a, uint32_t d1, uint16_t d2, uint16_t d3,
                        const uint8_t (&d4)[8]) {
  // Compares field by field at compile time, so a single differing byte in Data4 fails the
  // assertion.
  if (a.Data1 != d1 || a.Data2 != d2 || a.Data3 != d3) return false;
  for (int i = 0; i < 8; ++i)
    if (a.Data4[i] != d4[i]) return false;
  return true;
}
// Matches the library's identifier type, which names its parts D1 to D4.
constexpr bool SameGuid(const TZaltoGuid& a, const zalto::TGUID& b) {
  return SameGuid(a, b.D1, b.D2, b.D3, b.D4);
}
// Matches the system's CLSID, with parts Data1 to Data4, against which the control's class
// identifier is declared.
constexpr bool SameGuid(const TZaltoGuid& a, const CLSID& b) {
  return SameGuid(a, b.Data1, b.Data2, b.Data3, b.Data4);
}
// The host's identifier macros are turned into constexpr objects so that the assertions below can
// compare them at compile time.
constexpr TZaltoGuid kHostAutoZalto = ZALTO_IID_IAUTOZALTO;
constexpr TZaltoGuid kHostComponentReference = ZALTO_IID_COMPONENT_REFERENCE;
constexpr TZaltoGuid kHostCellClass = ZALTO_CLSID_CELL;
// Checks the interface identifier the host asks for against the one the library answers to.
static_assert(SameGuid(kHostAutoZalto, zalto::IID_IAutoZalto));
static_assert(SameGuid(kHostComponentReference, zalto::IID_IInterfaceComponentReference));
// Checks the host's control class identifier against the one the library passes to
// CoCreateInstance.
static_assert(SameGuid(kHostCellClass, zalto::win::kCellClassId));

#undef ZALTO_SAME_CALL
#undef ZALTO_SAME_SLOT
#undef ZALTO_SAME_FIELD

}  // namespace
