// The generator component behind CreateData.
#pragma once

#include <cstdint>
#include <string>

#include "expression/FatExpression.h"
#include "generator/Cell.h"
#include "generator/U_type.h"
#include "generator/UInterFace.h"
#include "rtl/Exceptions.h"

namespace zalto {

// One table of a full build: its list, its number (1 main table, 2..6 continuation tables 1..5),
// its sheet (-1 when no label was found) and how values are written (numbers for the main table,
// real-to-text for the continuation tables).
struct TTableRun {
  TList* List;
  int32_t TableNo;
  int32_t Sheet;
  bool WriteNumbers;
};

struct TRatedState;  // the state of one rated-form call, shared by its helpers

class TAutoZalto {
public:
  // Creates the evaluator, then the control (raises EOleError when it cannot), then the three
  // empty lists of the main table and continuation tables 1 and 2.
  explicit TAutoZalto(void* owner = nullptr);
  TAutoZalto(const TAutoZalto&) = delete;
  TAutoZalto& operator=(const TAutoZalto&) = delete;

  // The interface part handed to the host.
  IAutoZalto* Interface() { return reinterpret_cast<IAutoZalto*>(&FAutoZaltoPart); }
  static TAutoZalto* FromInterface(void* intf);  // any of the three interface parts

  // ---- properties and setters (plain stores)
  TCell* cell1() const { return Fcell1; }
  // The control that a build addresses; raises Exception when none is assigned.
  TCell& Control() const;
  void Setcell1(TCell* value) { Fcell1 = value; }
  TList* Mylist_Mtable() const { return FMylist_Mtable; }
  TList* Mylist_Ctable1() const { return FMylist_Ctable1; }
  TList* Mylist_Ctable2() const { return FMylist_Ctable2; }
  TList* Mylist_Ctable3() const { return FMylist_Ctable3; }
  TList* Mylist_Ctable4() const { return FMylist_Ctable4; }
  TList* Mylist_Ctable5() const { return FMylist_Ctable5; }
  void SetMylist_Mtable(TList* value) { FMylist_Mtable = value; }
  void SetMylist_Ctable1(TList* value) { FMylist_Ctable1 = value; }
  void SetMylist_Ctable2(TList* value) { FMylist_Ctable2 = value; }
  void SetMylist_Ctable3(TList* value) { FMylist_Ctable3 = value; }
  void SetMylist_Ctable4(TList* value) { FMylist_Ctable4 = value; }
  void SetMylist_Ctable5(TList* value) { FMylist_Ctable5 = value; }
  int32_t districtID() const { return FdistrictID; }
  void SetdistrictID(int32_t value) { FdistrictID = value; }
  uint8_t MajorId() const { return FMajorId; }
  void SetMajorId(uint8_t value) { FMajorId = value; }
  int32_t toBuildDataStyleID() const { return FtoBuildDataStyleID; }
  void SettoBuildDataStyleID(int32_t value) { FtoBuildDataStyleID = value; }
  int32_t DecimalNums() const { return FDecimalNums; }
  void SetDecimalNums(int32_t value) {
    if (value != FDecimalNums) FDecimalNums = value;
  }
  int32_t BuildStyle() const { return FBuildStyle; }
  void SetBuildStyle(int32_t value) { FBuildStyle = value; }
  int32_t SelStartR() const { return FSelStartR; }
  int32_t SelStartC() const { return FSelStartC; }
  int32_t SelEndR() const { return FSelEndR; }
  int32_t SelEndC() const { return FSelEndC; }
  void SetSelStartR(int32_t value) { FSelStartR = value; }
  void SetSelStartC(int32_t value) { FSelStartC = value; }
  void SetSelEndR(int32_t value) { FSelEndR = value; }
  void SetSelEndC(int32_t value) { FSelEndC = value; }
  // Not properties; readers for tests.
  int32_t PickCount() const { return FPickCount; }
  void SetPickCount(int32_t value) { FPickCount = value; }
  int32_t PickMarkA() const { return FPickMarkA; }
  int32_t PickMarkB() const { return FPickMarkB; }
  void SetPickMark(int32_t a, int32_t b) {
    FPickMarkA = a;
    FPickMarkB = b;
  }
  const TParamBlock& ParamBlock() const { return FParamBlock; }
  void SetParamBlock(const TParamBlock* block);  // copies the 571 bytes
  TFatExpression* Expression() const { return FExpression; }
  bool NoClear() const { return FNoClear; }

  // ---- builds
  void Build();
  void BuildNoClear();  // Build with the keep-empty flag set; the flag is cleared on every path
  void ClearItemRows(TList* list, int32_t sheet);

  // ---- tolerance bounds and item accessors (the host's record Index of table TableNo)
  double EvalLowerLimit(int32_t index, int32_t tableNo);
  double EvalUpperLimit(int32_t index, int32_t tableNo);
  double EvalUpperBound(int32_t index, int32_t tableNo);
  double EvalLowerBound(int32_t index, int32_t tableNo);
  bool IsNotBasicItem(int32_t index, int32_t tableNo);
  uint8_t ItemExcludeFlag(int32_t index, int32_t tableNo);
  double GetItemValueA(int32_t index, int32_t tableNo);
  double GetItemFactor(int32_t index, int32_t tableNo);
  // The list of table TableNo (1..6), or null for any other number.
  TList* TableList(int32_t tableNo) const;

  // ---- numeric helpers
  double RandomBetween(int32_t digits, double upper, double lower);
  double PickInBand(int32_t digits, double p1, double p2, double r);
  double TruncDecimals(int32_t n, double x);
  int32_t DecimalCount(double x);

  // ---- full build (build style 0): one routine for the six tables
  void FullBuild(const TTableRun& table);
  void BuildMtable(TList* list, int32_t tableNo, int32_t sheet);
  void BuildCtable1(TList* list, int32_t tableNo, int32_t sheet);
  void BuildCtable2(TList* list, int32_t tableNo, int32_t sheet);
  void BuildCtable3(TList* list, int32_t tableNo, int32_t sheet);
  void BuildCtable4(TList* list, int32_t tableNo, int32_t sheet);
  void BuildCtable5(TList* list, int32_t tableNo, int32_t sheet);
  // Splits a redirect directive "Hint<sheet>:<row1>:<col1>:<row2>:<col2>"; true when the sheet
  // number was read.
  static bool ParseHint(const std::string& s, std::string& row1, std::string& col1,
                        std::string& row2, std::string& col2, int32_t& sheetNo);

  // ---- selection fill (build style 1): one routine for the six tables
  void FillSelection(TList* list, int32_t tableNo, int32_t sheet);
  void FillSelMtable(TList* list, int32_t tableNo, int32_t sheet);
  void FillSelCtable1(TList* list, int32_t tableNo, int32_t sheet);
  void FillSelCtable2(TList* list, int32_t tableNo, int32_t sheet);
  void FillSelCtable3(TList* list, int32_t tableNo, int32_t sheet);
  void FillSelCtable4(TList* list, int32_t tableNo, int32_t sheet);
  void FillSelCtable5(TList* list, int32_t tableNo, int32_t sheet);

  // ---- rated form ("fhcell")
  bool BuildRatedSheet();
  bool NarrowRange(double& hi, double& lo, double half);
  double GroupMaxDeviation(TRatedState& state);
  double GroupRange(TRatedState& state);
  double PairMaxDeviation(TRatedState& state);
  double PairRangeA(TRatedState& state);
  double PairRangeB(TRatedState& state);

private:
  // The interface parts: IAutoZalto, and the component base's two (IUnknown and the
  // component-reference interface), each a vtable pointer followed by its generator, so a
  // part's pointer leads back to the generator.
  struct TInterfacePart {
    const void* Vtbl;
    TAutoZalto* Owner;
  };
  friend struct TInterfaceAccess;
  // Routines of the table builds, defined beside their code.
  friend class TFullBuildRun;
  friend class TSelectionFillRun;
  friend class TRatedFormRun;

  TInterfacePart FAutoZaltoPart;
  TInterfacePart FUnknownPart;
  TInterfacePart FComponentRefPart;

  // Fields, in declaration order.
  TCell* Fcell1 = nullptr;
  TList* FMylist_Mtable = nullptr;
  TList* FMylist_Ctable1 = nullptr;
  TList* FMylist_Ctable2 = nullptr;
  TList* FMylist_Ctable3 = nullptr;
  TList* FMylist_Ctable4 = nullptr;
  TList* FMylist_Ctable5 = nullptr;
  int32_t FPickCount = 0;
  TParamBlock FParamBlock{};
  TFatExpression* FExpression = nullptr;
  int32_t FdistrictID = 0;
  int32_t FtoBuildDataStyleID = 0;
  int32_t FDecimalNums = 0;
  int32_t FBuildStyle = 0;
  int32_t FSelStartR = 0;
  int32_t FSelStartC = 0;
  int32_t FSelEndR = 0;
  int32_t FSelEndC = 0;
  int32_t FPickMarkA = 0;
  int32_t FPickMarkB = 0;
  uint8_t FMajorId = 0;
  bool FNoClear = false;
};

// The generator that the last CreateData made (none at load). Nothing frees generators.
extern TAutoZalto* AutoZalto;

// CreateData's steps: a new generator, kept in AutoZalto, its interface stored in *variable
// (AddRef on the new pointer, then Release through the old one). When the control cannot be
// created the error propagates and neither AutoZalto nor *variable changes.
void CreateDataImpl(IAutoZalto** variable);

}  // namespace zalto

// The library's one export, CreateData, in the host's register convention: the first value is
// ignored, the second is the address of the host's interface variable. Declared once here, for
// the definition of each target and for the check against the host's header.
extern "C" void ZALTO_REGISTER CreateData(int32_t ignored, zalto::IAutoZalto** variable);
