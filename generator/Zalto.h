/* Zalto.h: what a host of Zalto.dll needs, for C (C99 and later) and C++.
 *
 *   - CreateData, the library's one export, and IAutoZalto, the generator's interface: 24 slots
 *     in their order, each with its calling convention;
 *   - the records that the host owns and hands over (TCheckItem with its TExprGroup, and
 *     TParamBlock), byte-packed, with their sizes and field offsets checked at compile time;
 *   - the host's item list (TList) as the library reads it;
 *   - the structured exception through which every error reaches the host.
 *
 * Calling conventions: QueryInterface, AddRef and Release (slots 0 to 2) use __stdcall.
 * CreateData and slots 3 to 23 use a register convention: the first three 32-bit arguments in
 * EAX, EDX and ECX, nothing on the stack. GCC and Clang express it as regparm(3); a compiler
 * that cannot express both conventions is refused below, since a call with the wrong one would
 * compile silently and fail at run time. */
#ifndef ZALTO_H
#define ZALTO_H

#include <stddef.h>
#include <stdint.h>

#if !defined(__i386__) && !defined(_M_IX86)
#error "Zalto.h: Zalto.dll is a 32-bit x86 library; compile the host for 32-bit x86 (i386)."
#endif
#if !defined(__GNUC__) && !defined(__clang__)
#error "Zalto.h: the register convention of CreateData and slots 3-23 (EAX, EDX, ECX) needs GCC or Clang (regparm(3)); with another compiler call them through a few lines of assembly."
#endif

#define ZALTO_CALL_STD __attribute__((stdcall))
#define ZALTO_CALL_REG __attribute__((regparm(3)))

#ifdef __cplusplus
extern "C" {
#endif

/* ---- identifiers ---------------------------------------------------------------------- */

typedef struct TZaltoGuid {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
} TZaltoGuid;

/* {B51F5F23-EA60-4561-AC54-3FCAE6F7F8BF}: IAutoZalto */
#define ZALTO_IID_IAUTOZALTO \
  { 0xB51F5F23u, 0xEA60u, 0x4561u, { 0xAC, 0x54, 0x3F, 0xCA, 0xE6, 0xF7, 0xF8, 0xBF } }
/* {E28B1858-EC86-4559-8FCD-6B4F824151ED}: the component-reference interface */
#define ZALTO_IID_COMPONENT_REFERENCE \
  { 0xE28B1858u, 0xEC86u, 0x4559u, { 0x8F, 0xCD, 0x6B, 0x4F, 0x82, 0x41, 0x51, 0xED } }
/* {01E85C96-0576-423C-AA35-4DE078412088}: the spreadsheet control's class, which CreateData
   creates with CoCreateInstance (in-process, IDispatch) */
#define ZALTO_CLSID_CELL \
  { 0x01E85C96u, 0x0576u, 0x423Cu, { 0xAA, 0x35, 0x4D, 0xE0, 0x78, 0x41, 0x20, 0x88 } }

/* ---- records (byte-packed) ------------------------------------------------------------ */
/* A text field: one length byte, then the characters (ANSI code page) of which the first Len
   are the text. */

#pragma pack(push, 1)

typedef struct TZaltoText1 { uint8_t Len; char Chars[1]; } TZaltoText1;
typedef struct TZaltoText3 { uint8_t Len; char Chars[3]; } TZaltoText3;
typedef struct TZaltoText10 { uint8_t Len; char Chars[10]; } TZaltoText10;
typedef struct TZaltoText19 { uint8_t Len; char Chars[19]; } TZaltoText19;
typedef struct TZaltoText20 { uint8_t Len; char Chars[20]; } TZaltoText20;
typedef struct TZaltoText23 { uint8_t Len; char Chars[23]; } TZaltoText23;

/* One of an item's four tolerance expressions, 36 bytes. */
typedef struct TExprGroup {
  TZaltoText10 Head;       /*  0: "clamp,first piece" or "first piece"; empty: no expression */
  TZaltoText1 Op1;         /* 11 */
  TZaltoText1 Op2;         /* 13 */
  TZaltoText1 Op3;         /* 15 */
  TZaltoText3 ParamIndex1; /* 17: which parameter text (1-9) follows Op1 */
  TZaltoText3 ParamIndex2; /* 21: which parameter text follows Op3 */
  TZaltoText10 Constant;   /* 25 */
} TExprGroup;

/* An inspection item, 294 bytes. */
typedef struct TCheckItem {
  TZaltoText3 Row;          /*   0: first row */
  TZaltoText3 ColFrom;      /*   4: first column, letters */
  TZaltoText3 ColTo;        /*   8: last column, letters */
  uint8_t Reserved1[11];    /*  12 */
  TZaltoText10 PassRate;    /*  23 */
  TZaltoText10 ValueA;      /*  34 */
  TZaltoText10 Factor;      /*  45 */
  TExprGroup LowerLimit;    /*  56 */
  TExprGroup LowerBound;    /*  92 */
  TExprGroup UpperLimit;    /* 128 */
  TExprGroup UpperBound;    /* 164 */
  uint8_t Reserved2;        /* 200 */
  uint8_t MarkRequired;     /* 201: 1 = the item needs its check mark */
  TZaltoText3 MarkRow;      /* 202 */
  TZaltoText19 MarkCol;     /* 206 */
  TZaltoText20 Kind;        /* 226 */
  TZaltoText20 RowCount;    /* 247 */
  uint8_t Excluded;         /* 268: not 0 = never an out-of-tolerance cell */
  uint8_t Reserved3[25];    /* 269 */
} TCheckItem;

/* One of parameter texts 1 to 8, 62 bytes. */
typedef struct TZaltoParamSlot {
  TZaltoText23 Value;
  uint8_t Reserved[38];
} TZaltoParamSlot;

/* The parameter record, 571 bytes; SetParamBlock copies it. */
typedef struct TParamBlock {
  uint8_t Reserved0[51];        /*   0 */
  TZaltoParamSlot Slots[8];     /*  51 + 62 * (k - 1): parameter text k = 1..8 */
  TZaltoText23 ParamValue9;     /* 547: parameter text 9 */
} TParamBlock;

#pragma pack(pop)

/* ---- the host's item list --------------------------------------------------------------- */
/* Read in place at every build. Each entry points to a TCheckItem of the host (null reads as an
   empty record); a null list counts as empty. */
typedef struct TList {
  void* HostWord;   /*  0: the host's own (never read) */
  void** List;      /*  4: the array of entries */
  int32_t Count;    /*  8: number of entries */
  int32_t Capacity; /* 12: never read */
} TList;

/* ---- CreateData and IAutoZalto ---------------------------------------------------------- */

typedef struct IAutoZalto IAutoZalto;

typedef struct IAutoZaltoVtbl {
  int32_t(ZALTO_CALL_STD* QueryInterface)(IAutoZalto* self, const TZaltoGuid* iid, void** object); /* 0 */
  int32_t(ZALTO_CALL_STD* AddRef)(IAutoZalto* self);                                            /* 1 */
  int32_t(ZALTO_CALL_STD* Release)(IAutoZalto* self);                                           /* 2 */
  void(ZALTO_CALL_REG* Setcell1)(IAutoZalto* self, void* controlDispatch);                      /* 3 */
  void(ZALTO_CALL_REG* SetMylist_Mtable)(IAutoZalto* self, TList* list);                        /* 4 */
  void(ZALTO_CALL_REG* SetMylist_Ctable1)(IAutoZalto* self, TList* list);                       /* 5 */
  void(ZALTO_CALL_REG* SetMylist_Ctable2)(IAutoZalto* self, TList* list);                       /* 6 */
  void(ZALTO_CALL_REG* SetMylist_Ctable3)(IAutoZalto* self, TList* list);                       /* 7 */
  void(ZALTO_CALL_REG* SetMylist_Ctable4)(IAutoZalto* self, TList* list);                       /* 8 */
  void(ZALTO_CALL_REG* SetMylist_Ctable5)(IAutoZalto* self, TList* list);                       /* 9 */
  void(ZALTO_CALL_REG* SetMajorId)(IAutoZalto* self, uint8_t value);                            /* 10 */
  void(ZALTO_CALL_REG* Build)(IAutoZalto* self);                                                /* 11 */
  void(ZALTO_CALL_REG* SetParamBlock)(IAutoZalto* self, const TParamBlock* block);              /* 12 */
  void(ZALTO_CALL_REG* SetdistrictID)(IAutoZalto* self, int32_t value);                         /* 13 */
  void(ZALTO_CALL_REG* SettoBuildDataStyleID)(IAutoZalto* self, int32_t value);                 /* 14 */
  void(ZALTO_CALL_REG* SetDecimalNums)(IAutoZalto* self, int32_t value);                        /* 15 */
  void(ZALTO_CALL_REG* SetPickCount)(IAutoZalto* self, int32_t value);                          /* 16 */
  void(ZALTO_CALL_REG* SetPickMark)(IAutoZalto* self, int32_t a, int32_t b);                    /* 17 */
  void(ZALTO_CALL_REG* SetBuildStyle)(IAutoZalto* self, int32_t value);                         /* 18 */
  void(ZALTO_CALL_REG* SetSelStartC)(IAutoZalto* self, int32_t value);                          /* 19 */
  void(ZALTO_CALL_REG* SetSelStartR)(IAutoZalto* self, int32_t value);                          /* 20 */
  void(ZALTO_CALL_REG* SetSelEndC)(IAutoZalto* self, int32_t value);                            /* 21 */
  void(ZALTO_CALL_REG* SetSelEndR)(IAutoZalto* self, int32_t value);                            /* 22 */
  void(ZALTO_CALL_REG* BuildNoClear)(IAutoZalto* self);                                         /* 23 */
} IAutoZaltoVtbl;

struct IAutoZalto {
  const IAutoZaltoVtbl* lpVtbl;
};

/* CreateData (export by name, ordinal 1): the first value is ignored; the second is the address
   of the host's interface variable. Take it with GetProcAddress(library, "CreateData"). */
typedef void(ZALTO_CALL_REG* TCreateData)(int32_t ignored, IAutoZalto** variable);

/* ---- errors ----------------------------------------------------------------------------- */
/* Every call of CreateData and of slots 3 to 23 returns normally or raises one structured
   exception, not continuable: code ZALTO_ERROR_CODE, flags EXCEPTION_NONCONTINUABLE and two
   parameters, the error's class name and its message (NUL-terminated ANSI texts owned by the
   library, valid until the thread's next call into the library). */
#define ZALTO_ERROR_CODE 0xE05A4C54u
#define ZALTO_ERROR_PARAM_COUNT 2
#define ZALTO_ERROR_CLASS_NAME 0 /* index in ExceptionInformation */
#define ZALTO_ERROR_MESSAGE 1

/* ---- layout checks ---------------------------------------------------------------------- */

#define ZALTO_CHECK(name, condition) typedef char zalto_check_##name[(condition) ? 1 : -1]
ZALTO_CHECK(pointer_size, sizeof(void*) == 4);
ZALTO_CHECK(text_sizes, sizeof(TZaltoText1) == 2 && sizeof(TZaltoText3) == 4 &&
                            sizeof(TZaltoText10) == 11 && sizeof(TZaltoText19) == 20 &&
                            sizeof(TZaltoText20) == 21 && sizeof(TZaltoText23) == 24);
ZALTO_CHECK(group_size, sizeof(TExprGroup) == 36);
ZALTO_CHECK(group_offsets, offsetof(TExprGroup, Op1) == 11 && offsetof(TExprGroup, Op2) == 13 &&
                               offsetof(TExprGroup, Op3) == 15 &&
                               offsetof(TExprGroup, ParamIndex1) == 17 &&
                               offsetof(TExprGroup, ParamIndex2) == 21 &&
                               offsetof(TExprGroup, Constant) == 25);
ZALTO_CHECK(item_size, sizeof(TCheckItem) == 294);
ZALTO_CHECK(item_offsets,
            offsetof(TCheckItem, ColFrom) == 4 && offsetof(TCheckItem, ColTo) == 8 &&
                offsetof(TCheckItem, PassRate) == 23 && offsetof(TCheckItem, ValueA) == 34 &&
                offsetof(TCheckItem, Factor) == 45 && offsetof(TCheckItem, LowerLimit) == 56 &&
                offsetof(TCheckItem, LowerBound) == 92 && offsetof(TCheckItem, UpperLimit) == 128 &&
                offsetof(TCheckItem, UpperBound) == 164 && offsetof(TCheckItem, MarkRequired) == 201 &&
                offsetof(TCheckItem, MarkRow) == 202 && offsetof(TCheckItem, MarkCol) == 206 &&
                offsetof(TCheckItem, Kind) == 226 && offsetof(TCheckItem, RowCount) == 247 &&
                offsetof(TCheckItem, Excluded) == 268 && offsetof(TCheckItem, Reserved3) == 269);
ZALTO_CHECK(param_size, sizeof(TZaltoParamSlot) == 62 && sizeof(TParamBlock) == 571);
ZALTO_CHECK(param_offsets, offsetof(TParamBlock, Slots) == 51 &&
                               offsetof(TParamBlock, ParamValue9) == 547);
ZALTO_CHECK(list_offsets, offsetof(TList, List) == 4 && offsetof(TList, Count) == 8 &&
                              offsetof(TList, Capacity) == 12 && sizeof(TList) == 16);
ZALTO_CHECK(vtable_size, sizeof(IAutoZaltoVtbl) == 24 * sizeof(void*));
ZALTO_CHECK(vtable_offsets, offsetof(IAutoZaltoVtbl, Setcell1) == 3 * 4 &&
                                offsetof(IAutoZaltoVtbl, Build) == 11 * 4 &&
                                offsetof(IAutoZaltoVtbl, SetPickMark) == 17 * 4 &&
                                offsetof(IAutoZaltoVtbl, BuildNoClear) == 23 * 4);
#undef ZALTO_CHECK

#ifdef __cplusplus
}
#endif

#endif /* ZALTO_H */
