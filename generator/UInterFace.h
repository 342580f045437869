// IAutoZalto: the generator's only interface, as a C-style vtable of 24 slots.
// Slots 0-2 use the platform's standard convention; CreateData and slots 3-23 use the host's
// register convention (on i686: EAX, EDX, ECX; no operation has stack arguments).
#pragma once

#include <cstdint>

#if defined(__i386__)
#define ZALTO_STDCALL __attribute__((stdcall))
#define ZALTO_REGISTER __attribute__((regparm(3)))
#elif defined(_M_IX86)
#error "the interface's register convention (EAX, EDX, ECX) needs GCC or Clang (regparm(3))"
#else
// 64-bit native builds: the platform has one calling convention.
#define ZALTO_STDCALL
#define ZALTO_REGISTER
#endif

namespace zalto {

struct TGUID {
  uint32_t D1;
  uint16_t D2;
  uint16_t D3;
  uint8_t D4[8];
};
inline bool operator==(const TGUID& a, const TGUID& b) {
  if (a.D1 != b.D1 || a.D2 != b.D2 || a.D3 != b.D3) return false;
  for (int i = 0; i < 8; ++i)
    if (a.D4[i] != b.D4[i]) return false;
  return true;
}

// {B51F5F23-EA60-4561-AC54-3FCAE6F7F8BF}
inline constexpr TGUID IID_IAutoZalto = {0xB51F5F23, 0xEA60, 0x4561,
                                         {0xAC, 0x54, 0x3F, 0xCA, 0xE6, 0xF7, 0xF8, 0xBF}};
// {00000000-0000-0000-C000-000000000046}
inline constexpr TGUID IID_IUnknownBase = {0x00000000, 0x0000, 0x0000,
                                           {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// {E28B1858-EC86-4559-8FCD-6B4F824151ED}
inline constexpr TGUID IID_IInterfaceComponentReference = {
    0xE28B1858, 0xEC86, 0x4559, {0x8F, 0xCD, 0x6B, 0x4F, 0x82, 0x41, 0x51, 0xED}};

inline constexpr int32_t kS_OK = 0;
inline constexpr int32_t kE_NOINTERFACE = static_cast<int32_t>(0x80004002u);
inline constexpr int32_t kE_POINTER = static_cast<int32_t>(0x80004003u);

struct TParamBlock;
struct IAutoZalto;

// Setcell1 receives the host's control: natively a TCell*, on Windows the control's IDispatch*.
struct IAutoZaltoVtbl {
  int32_t(ZALTO_STDCALL* QueryInterface)(IAutoZalto* self, const TGUID* iid, void** obj);  // 0
  int32_t(ZALTO_STDCALL* AddRef)(IAutoZalto* self);                                       // 1
  int32_t(ZALTO_STDCALL* Release)(IAutoZalto* self);                                      // 2
  void(ZALTO_REGISTER* Setcell1)(IAutoZalto* self, void* control);                        // 3
  void(ZALTO_REGISTER* SetMylist_Mtable)(IAutoZalto* self, void* list);                   // 4
  void(ZALTO_REGISTER* SetMylist_Ctable1)(IAutoZalto* self, void* list);                  // 5
  void(ZALTO_REGISTER* SetMylist_Ctable2)(IAutoZalto* self, void* list);                  // 6
  void(ZALTO_REGISTER* SetMylist_Ctable3)(IAutoZalto* self, void* list);                  // 7
  void(ZALTO_REGISTER* SetMylist_Ctable4)(IAutoZalto* self, void* list);                  // 8
  void(ZALTO_REGISTER* SetMylist_Ctable5)(IAutoZalto* self, void* list);                  // 9
  void(ZALTO_REGISTER* SetMajorId)(IAutoZalto* self, uint8_t value);                      // 10
  void(ZALTO_REGISTER* Build)(IAutoZalto* self);                                          // 11
  void(ZALTO_REGISTER* SetParamBlock)(IAutoZalto* self, const TParamBlock* block);        // 12
  void(ZALTO_REGISTER* SetdistrictID)(IAutoZalto* self, int32_t value);                   // 13
  void(ZALTO_REGISTER* SettoBuildDataStyleID)(IAutoZalto* self, int32_t value);           // 14
  void(ZALTO_REGISTER* SetDecimalNums)(IAutoZalto* self, int32_t value);                  // 15
  void(ZALTO_REGISTER* SetPickCount)(IAutoZalto* self, int32_t value);                    // 16
  void(ZALTO_REGISTER* SetPickMark)(IAutoZalto* self, int32_t a, int32_t b);              // 17
  void(ZALTO_REGISTER* SetBuildStyle)(IAutoZalto* self, int32_t value);                   // 18
  void(ZALTO_REGISTER* SetSelStartC)(IAutoZalto* self, int32_t value);                    // 19
  void(ZALTO_REGISTER* SetSelStartR)(IAutoZalto* self, int32_t value);                    // 20
  void(ZALTO_REGISTER* SetSelEndC)(IAutoZalto* self, int32_t value);                      // 21
  void(ZALTO_REGISTER* SetSelEndR)(IAutoZalto* self, int32_t value);                      // 22
  void(ZALTO_REGISTER* BuildNoClear)(IAutoZalto* self);                                   // 23
};

struct IAutoZalto {
  const IAutoZaltoVtbl* lpVtbl;
};

// The component base's interface parts: IUnknown (3 slots) and the component-reference
// interface, whose one operation after Release returns the generator as a component.
struct IUnknownBaseVtbl {
  int32_t(ZALTO_STDCALL* QueryInterface)(void* self, const TGUID* iid, void** obj);
  int32_t(ZALTO_STDCALL* AddRef)(void* self);
  int32_t(ZALTO_STDCALL* Release)(void* self);
};
struct IInterfaceComponentReferenceVtbl {
  int32_t(ZALTO_STDCALL* QueryInterface)(void* self, const TGUID* iid, void** obj);
  int32_t(ZALTO_STDCALL* AddRef)(void* self);
  int32_t(ZALTO_STDCALL* Release)(void* self);
  void*(ZALTO_REGISTER* GetComponent)(void* self);
};

// Every operation of slots 3-23 runs its body through the boundary hook. Natively there is none
// and errors propagate to the C++ host as they are; the Windows library installs one that
// imposes the arithmetic mode and raises errors into the host as structured exceptions.
using TBoundaryHook = void (*)(void (*body)(void* context), void* context);
void SetBoundaryHook(TBoundaryHook hook);

// Code of the host that the generator calls itself (the Release through the pointer that
// CreateData's variable held before) runs through the host-code hook. Natively there is none;
// the Windows library installs one that runs it in the caller's floating-point mode and turns a
// fault in it into an error of the operation.
void SetHostCodeHook(TBoundaryHook hook);

// Turns the control argument of Setcell1 into the generator's control wrapper. Natively the
// argument already is a TCell*; the Windows library installs one that wraps an IDispatch*.
class TCell;
using TControlAdapter = TCell* (*)(void* control);
void SetControlAdapter(TControlAdapter adapter);

}  // namespace zalto
