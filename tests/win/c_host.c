/* A host written in C99 against Zalto.h alone: it serves a one-sheet workbook as the spreadsheet
 * control (a class registered for the control's class identifier, so that CreateData can create
 * the generator's own instance, and an instance handed over with Setcell1), creates a generator,
 * builds one item and checks what reached the control. Prints "c host: N passed, N failed". */
#include <windows.h>
#include <oleauto.h>

#include <stdio.h>
#include <string.h>

#include "generator/Zalto.h"

static int gPassed, gFailed;

/* Records one expectation. A failure is counted and printed, and the run goes on, so every failed
   check is reported rather than only the first. */
static void Check(int ok, const char* what) {
  if (ok) {
    ++gPassed;
  } else {
    ++gFailed;
    printf("FAILED: %s\n", what);
  }
}

/* ---- the control: one sheet labelled "主表", every cell empty; numbers written are kept ---- */

enum { kDispGetSheetCount = 228, kDispGetSheetLabel = 247, kDispGetCurrentSheet = 111,
       kDispGetCellText = 49, kDispSetCellText = 47, kDispSetCellNumber = 48,
       kDispGetCellKind = 89, kDispGetCellExtraText = 227, kDispSetCellStyle = 223,
       kDispGetCellFlag = 489 };

/* One SetCellNumber call as the control received it: the column, row and sheet arguments and the
   number. */
typedef struct TWritten {
  int32_t Col, Row, Sheet;
  double Value;
} TWritten;

/* A dispatch object that keeps what main needs: every Invoke call is counted in Calls, and up to
   16 numbers written are kept in Written. */
typedef struct TControl {
  IDispatch Dispatch; /* first: the object's address is its IDispatch pointer */
  /* Both static instances start at 1. AddRef and Release only change this count and never free the
     object. */
  LONG References;
  int Calls;
  int WrittenCount;
  TWritten Written[16];
} TControl;

/* Answers IUnknown and IDispatch with the same pointer and adds a reference. Any other interface
   gets E_NOINTERFACE and a cleared out pointer. */
static HRESULT STDMETHODCALLTYPE ControlQueryInterface(IDispatch* self, REFIID iid, void** object) {
  if (object == NULL) return E_POINTER;
  if (IsEqualIID(iid, &IID_IUnknown) || IsEqualIID(iid, &IID_IDispatch)) {
    *object = self;
    self->lpVtbl->AddRef(self);
    return S_OK;
  }
  *object = NULL;
  return E_NOINTERFACE;
}
static ULONG STDMETHODCALLTYPE ControlAddRef(IDispatch* self) {
  return (ULONG)InterlockedIncrement(&((TControl*)self)->References);
}
/* The controls live in static storage: nothing to free. */
static ULONG STDMETHODCALLTYPE ControlRelease(IDispatch* self) {
  return (ULONG)InterlockedDecrement(&((TControl*)self)->References);
}
/* The control offers no type information and resolves no names, so callers must use the dispatch
   identifiers directly. */
static HRESULT STDMETHODCALLTYPE ControlGetTypeInfoCount(IDispatch* self, UINT* count) {
  (void)self;
  if (count != NULL) *count = 0;
  return S_OK;
}
static HRESULT STDMETHODCALLTYPE ControlGetTypeInfo(IDispatch* self, UINT index, LCID locale,
                                                    ITypeInfo** info) {
  (void)self, (void)index, (void)locale;
  if (info != NULL) *info = NULL;
  return DISP_E_BADINDEX;
}
static HRESULT STDMETHODCALLTYPE ControlGetIDsOfNames(IDispatch* self, REFIID iid, LPOLESTR* names,
                                                      UINT count, LCID locale, DISPID* ids) {
  (void)self, (void)iid, (void)names, (void)count, (void)locale, (void)ids;
  return DISP_E_UNKNOWNNAME;
}

/* Calls is counted before any check, so gOwnControl.Calls == 0 shows the generator never invoked
   that instance at all. Only method calls are served; property gets and puts are refused. */
static HRESULT STDMETHODCALLTYPE ControlInvoke(IDispatch* self, DISPID id, REFIID iid, LCID locale,
                                               WORD flags, DISPPARAMS* params, VARIANT* result,
                                               EXCEPINFO* info, UINT* argError) {
  TControl* control = (TControl*)self;
  /* A null params counts as zero arguments, so SetCellNumber rejects it before rgvarg is read. */
  const UINT count = params != NULL ? params->cArgs : 0;
  (void)iid, (void)locale, (void)info, (void)argError;
  ++control->Calls;
  if ((flags & DISPATCH_METHOD) == 0) return DISP_E_MEMBERNOTFOUND;
  if (result != NULL) VariantInit(result);
  switch (id) {
    case kDispGetSheetCount:
    case kDispGetCurrentSheet:
      if (result != NULL) {
        result->vt = VT_I4;
        /* One sheet, and current sheet index 0: sheets are numbered from 0, as main's Sheet == 0
           check expects. */
        result->lVal = id == kDispGetSheetCount ? 1 : 0;
      }
      return S_OK;
    case kDispGetSheetLabel:
      if (result != NULL) {
        static const OLECHAR kMainTable[] = {0x4E3B, 0x8868, 0}; /* 主表 */
        result->vt = VT_BSTR;
        /* A new string is allocated on each call; as with any VARIANT result, the caller owns and
           frees it. */
        result->bstrVal = SysAllocString(kMainTable);
      }
      return S_OK;
    case kDispGetCellText:
    case kDispGetCellExtraText:
      if (result != NULL) {
        result->vt = VT_BSTR;
        result->bstrVal = SysAllocString(L"");
      }
      return S_OK;
    case kDispGetCellKind:
    case kDispGetCellFlag:
      if (result != NULL) {
        result->vt = VT_I4;
        result->lVal = 0;
      }
      return S_OK;
    case kDispSetCellNumber:
      /* DISPPARAMS holds the arguments last first: value, sheet, row, column. */
      if (count != 4 || params->rgvarg[0].vt != VT_R8) return DISP_E_TYPEMISMATCH;
      /* Only the first 16 writes are kept, so main's loop over WrittenCount never reads past the
         array. */
      if (control->WrittenCount < 16) {
        TWritten* w = &control->Written[control->WrittenCount++];
        w->Col = params->rgvarg[3].lVal;
        w->Row = params->rgvarg[2].lVal;
        w->Sheet = params->rgvarg[1].lVal;
        w->Value = params->rgvarg[0].dblVal;
      }
      return S_OK;
    case kDispSetCellText:
    case kDispSetCellStyle:
      /* Both succeed without storing anything, so texts and styles written by the build cannot be
         checked here. */
      return S_OK;
    default:
      return DISP_E_MEMBERNOTFOUND;
  }
}

/* The order must follow the IDispatch layout: the three IUnknown methods, then the four IDispatch
   ones. */
static IDispatchVtbl gControlVtbl = {ControlQueryInterface, ControlAddRef, ControlRelease,
                                     ControlGetTypeInfoCount, ControlGetTypeInfo,
                                     ControlGetIDsOfNames, ControlInvoke};

/* Two instances share one vtable. gOwnControl is what the factory hands out, so it serves
   CreateData's own instance; gShownControl is passed with Setcell1. Keeping them apart lets main
   tell which one the build used. */
static TControl gOwnControl = {{&gControlVtbl}, 1, 0, 0, {{0, 0, 0, 0}}};
static TControl gShownControl = {{&gControlVtbl}, 1, 0, 0, {{0, 0, 0, 0}}};

/* ---- the class factory for the control's class identifier ---------------------------------- */

static HRESULT STDMETHODCALLTYPE FactoryQueryInterface(IClassFactory* self, REFIID iid, void** object) {
  if (object == NULL) return E_POINTER;
  if (IsEqualIID(iid, &IID_IUnknown) || IsEqualIID(iid, &IID_IClassFactory)) {
    *object = self;
    return S_OK;
  }
  *object = NULL;
  return E_NOINTERFACE;
}
/* Fixed counts: the factory is a static object and is never freed. */
static ULONG STDMETHODCALLTYPE FactoryAddRef(IClassFactory* self) {
  (void)self;
  return 2;
}
static ULONG STDMETHODCALLTYPE FactoryRelease(IClassFactory* self) {
  (void)self;
  return 1;
}
static HRESULT STDMETHODCALLTYPE FactoryCreateInstance(IClassFactory* self, IUnknown* outer,
                                                       REFIID iid, void** object) {
  (void)self;
  if (outer != NULL) return CLASS_E_NOAGGREGATION;
  /* Aggregation is refused. Every creation returns the same gOwnControl, with a reference added. */
  return ControlQueryInterface(&gOwnControl.Dispatch, iid, object);
}
static HRESULT STDMETHODCALLTYPE FactoryLockServer(IClassFactory* self, BOOL lock) {
  (void)self, (void)lock;
  return S_OK;
}

static IClassFactoryVtbl gFactoryVtbl = {FactoryQueryInterface, FactoryAddRef, FactoryRelease,
                                         FactoryCreateInstance, FactoryLockServer};
/* The single factory, which main registers for the control's class identifier. */
static IClassFactory gFactory = {&gFactoryVtbl};

/* ---- records ------------------------------------------------------------------------------- */

/* Stores a text that fits the field: its length byte, then its characters. */
#define SET_TEXT(field, text) \
  ((field).Len = (uint8_t)strlen(text), memcpy((field).Chars, (text), (field).Len))

int main(void) {
  static const TZaltoGuid kCellClass = ZALTO_CLSID_CELL;
  static const TZaltoGuid kAutoZalto = ZALTO_IID_IAUTOZALTO;
  static TCheckItem item;
  static TParamBlock params;
  void* entries[1];
  TList list;
  /* Filled in by the registration and used at the end to revoke it. */
  DWORD cookie = 0;
  HMODULE library;
  TCreateData createData;
  IAutoZalto* z = NULL;
  void* same = NULL;
  int i, inBand = 1, atRow = 1;

  /* COM must be initialised for this thread before the class object can be registered. */
  Check(SUCCEEDED(CoInitializeEx(NULL, COINIT_APARTMENTTHREADED)), "COM initialised");
  Check(SUCCEEDED(CoRegisterClassObject((REFCLSID)&kCellClass, (IUnknown*)&gFactory,
                                        CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie)),
        "control class registered");

  /* Without the library nothing else can run, so main returns 1 at once. */
  library = LoadLibraryA("Zalto.dll");
  Check(library != NULL, "Zalto.dll loaded");
  if (library == NULL) return 1;
  /* Through void (*)(void), the type that stands for any function. */
  createData = (TCreateData)(void (*)(void))GetProcAddress(library, "CreateData");
  Check(createData != NULL, "CreateData found");
  if (createData == NULL) return 1;

  /* The generator comes back through the second argument; a null result ends the run. */
  createData(0, &z);
  Check(z != NULL, "CreateData stored a generator");
  if (z == NULL) return 1;
  /* IAutoZalto must be answered with success and the very pointer that was asked. */
  Check(z->lpVtbl->QueryInterface(z, &kAutoZalto, &same) == 0 && same == z,
        "QueryInterface answers IAutoZalto with the same pointer");
  /* Both calls must answer -1 rather than a count. The generator is still used after this Release. */
  Check(z->lpVtbl->AddRef(z) == -1 && z->lpVtbl->Release(z) == -1, "no reference counting");

  /* One item on row 5, columns B to E, every value between 9.95 and 10.05. */
  SET_TEXT(item.Row, "5");
  SET_TEXT(item.ColFrom, "B");
  SET_TEXT(item.ColTo, "E");
  SET_TEXT(item.PassRate, "100");
  SET_TEXT(item.ValueA, "0");
  SET_TEXT(item.Factor, "1.5");
  /* The limits go in the Head of each limit field; the checks below expect every written value
     inside this band. */
  SET_TEXT(item.LowerLimit.Head, "9.95");
  SET_TEXT(item.UpperLimit.Head, "10.05");
  /* The list has one entry, the static item, with Count and Capacity both 1 and HostWord null. */
  entries[0] = &item;
  list.HostWord = NULL;
  list.List = entries;
  list.Count = 1;
  list.Capacity = 1;

  /* The build is expected to write to gShownControl, not to gOwnControl, which CreateData's own
     instance uses. */
  z->lpVtbl->Setcell1(z, &gShownControl.Dispatch);
  z->lpVtbl->SetMylist_Mtable(z, &list);
  z->lpVtbl->SetParamBlock(z, &params);
  z->lpVtbl->SetMajorId(z, 3); /* the item's whole column range */
  /* Two decimals: the check below requires each value to be a whole number of hundredths. */
  z->lpVtbl->SetDecimalNums(z, 2);
  z->lpVtbl->SetPickCount(z, 0);
  z->lpVtbl->SetBuildStyle(z, 0);
  z->lpVtbl->Build(z);

  Check(gOwnControl.Calls == 0, "the generator's own control is not built on");
  /* Row 5 from B to E is four cells, columns 2 to 5. */
  Check(gShownControl.WrittenCount == 4, "four values written");
  for (i = 0; i < gShownControl.WrittenCount; ++i) {
    const TWritten* w = &gShownControl.Written[i];
    /* hundredths is compared with its nearest whole number, found by truncating hundredths + 0.5,
       which works because every value here is positive. For example, 10.02 gives about
       1002.0000000000001, within 1e-6 of 1002, and passes. 10.025 gives 1002.5, which rounds to
       1003, and fails. */
    double hundredths = w->Value * 100;
    /* The expected column 2 + i means the writes must arrive in order B, C, D, E. */
    atRow = atRow && w->Row == 5 && w->Col == 2 + i && w->Sheet == 0;
    inBand = inBand && w->Value >= 9.95 && w->Value <= 10.05 &&
             hundredths - (double)(long)(hundredths + 0.5) < 1e-6 &&
             (double)(long)(hundredths + 0.5) - hundredths < 1e-6;
    /* Column 1 prints as A, so column 2 prints as B. %.17g shows every digit of the double. */
    printf("  %c%d = %.17g\n", 'A' + w->Col - 1, w->Row, w->Value);
  }
  Check(atRow, "values in B5 to E5 of sheet 0");
  Check(inBand, "values between the limits, with two decimals");

  printf("c host: %d passed, %d failed\n", gPassed, gFailed);
  /* The class object is revoked with the cookie before COM is shut down. */
  CoRevokeClassObject(cookie);
  CoUninitialize();
  /* The exit code is 0 only when no check failed. */
  return gFailed == 0 ? 0 : 1;
}
