// Tolerance bounds: the four expression groups of an item turned into numbers, and the small
// item accessors of the full build. All of them find the item afresh in the host's list by
// table number and index and read the host's record as it stands; an empty bound's head is
// written back into the host's record itself.
#include <cstring>
#include <string>
#include <string_view>

#include "generator/CreateNum.h"
#include "rtl/SysUtils.h"

namespace zalto {

namespace {

// Clamp of a group without one, and the value of an evaluation that failed.
constexpr double kLowerSentinel = -9999999999.0;
constexpr double kUpperSentinel = 9999999999.0;
// An absent lower limit or lower bound of a continuation table.
constexpr double kAbsentLowerContinuation = -999999999.0;

constexpr int kParamCount = 9;

bool KnownTable(int32_t tableNo) { return tableNo >= 1 && tableNo <= 6; }

// A copy of the host's record Index of table TableNo (1..6); an index outside the list raises
// the list's index error. False for any other table number: nothing is read.
bool SelectItem(const TAutoZalto& z, int32_t index, int32_t tableNo, TCheckItem& item) {
  if (!KnownTable(tableNo)) return false;
  item = ListItem(z.TableList(tableNo), index);
  return true;
}

// How one of the four evaluations treats its group.
struct TGroupRule {
  TExprGroup TCheckItem::*Group;
  TExprGroup TCheckItem::*HeadSource;  // the limit whose Head an empty bound takes; or null
  bool Lower;
};

// The text of one evaluation, assembled on the stack: at most 71 characters (a Head of 10,
// three operators, two parameters of 23 and a constant of 10, then "+0").
class TGroupText {
public:
  template <int N>
  void Append(const TText<N>& part) {
    const size_t n = static_cast<size_t>(part.Length());
    std::memcpy(FChars + FSize, part.Chars, n);
    FSize += n;
  }
  void Append(std::string_view part) {
    std::memcpy(FChars + FSize, part.data(), part.size());
    FSize += part.size();
  }
  std::string Str() const { return std::string(FChars, FSize); }

private:
  char FChars[80];
  size_t FSize = 0;
};

// Appends the parameter text that an index text names. An empty index adds nothing; a
// malformed one raises the conversion error. An index that names none of the nine parameter
// texts (0, 10, -1, ...) adds nothing either, as a parameter with an empty text does: only the
// nine texts are ever read.
void AppendParam(TGroupText& text, const TText<3>& indexText, const TParamBlock& params) {
  if (indexText.Empty()) return;
  const int32_t k = rtl::StrToInt(indexText.Str());
  if (k >= 1 && k <= kParamCount) text.Append(params.ParamValue(k));
}

double EvaluateGroup(TAutoZalto& z, int32_t index, int32_t tableNo, const TGroupRule& rule) {
  // The parameter texts are read from the generator's parameter record at every evaluation.
  const TParamBlock& params = z.ParamBlock();

  TCheckItem item;
  if (!SelectItem(z, index, tableNo, item)) return 0;
  TExprGroup& group = item.*rule.Group;

  // An empty bound takes the Head of its limit, in the host's record, for good (a null entry
  // has no record to take it).
  if (rule.HeadSource != nullptr && group.Head.Empty()) {
    const TText<10>& sourceHead = (item.*rule.HeadSource).Head;
    if (!sourceHead.Empty()) {
      group.Head.Assign(sourceHead.View());
      if (TCheckItem* host = ListEntry(z.TableList(tableNo), index)) {
        const auto offset = reinterpret_cast<const char*>(&group.Head) - reinterpret_cast<const char*>(&item);
        HostCopy(reinterpret_cast<char*>(host) + offset, &group.Head, sizeof group.Head);
      }
    }
  }

  if (group.Head.Empty()) return rule.Lower && tableNo != 1 ? kAbsentLowerContinuation : 0;

  // "clamp,expression" or just the expression. The clamp conversion is not protected.
  const double sentinel = rule.Lower ? kLowerSentinel : kUpperSentinel;
  const std::string_view head = group.Head.View();
  double clamp = sentinel;
  TGroupText text;
  const size_t comma = head.find(',');
  if (comma != std::string_view::npos) {
    clamp = rtl::ToDouble(rtl::StrToFloat(std::string(head.substr(0, comma))));
    text.Append(head.substr(comma + 1));
  } else {
    text.Append(head);
  }

  text.Append(group.Op1);
  AppendParam(text, group.ParamIndex1, params);
  text.Append(group.Op2);
  text.Append(group.Constant);
  text.Append(group.Op3);
  AppendParam(text, group.ParamIndex2, params);
  text.Append("+0");

  // Only setting the text and reading the value are guarded: whatever they raise gives the
  // sentinel.
  double value;
  try {
    TFatExpression* expression = z.Expression();
    expression->SetText(text.Str());
    value = expression->Value();
  } catch (...) {
    value = sentinel;
  }

  if (rule.Lower) return clamp > value ? clamp : value;
  return clamp < value ? clamp : value;
}

const TGroupRule kLowerLimitRule{&TCheckItem::LowerLimit, nullptr, true};
const TGroupRule kUpperLimitRule{&TCheckItem::UpperLimit, nullptr, false};
const TGroupRule kUpperBoundRule{&TCheckItem::UpperBound, &TCheckItem::UpperLimit, false};
const TGroupRule kLowerBoundRule{&TCheckItem::LowerBound, &TCheckItem::LowerLimit, true};

}  // namespace

double TAutoZalto::EvalLowerLimit(int32_t index, int32_t tableNo) {
  return EvaluateGroup(*this, index, tableNo, kLowerLimitRule);
}

double TAutoZalto::EvalUpperLimit(int32_t index, int32_t tableNo) {
  return EvaluateGroup(*this, index, tableNo, kUpperLimitRule);
}

double TAutoZalto::EvalUpperBound(int32_t index, int32_t tableNo) {
  return EvaluateGroup(*this, index, tableNo, kUpperBoundRule);
}

double TAutoZalto::EvalLowerBound(int32_t index, int32_t tableNo) {
  return EvaluateGroup(*this, index, tableNo, kLowerBoundRule);
}

// No caller passes a table number outside 1..6; such a number reads nothing and answers
// "not a basic item".
bool TAutoZalto::IsNotBasicItem(int32_t index, int32_t tableNo) {
  TCheckItem item;
  if (!SelectItem(*this, index, tableNo, item)) return true;
  return !item.Kind.Equals(kBasicItemKind);
}

// A table number outside 1..6 reads nothing and answers 0 (not excluded).
uint8_t TAutoZalto::ItemExcludeFlag(int32_t index, int32_t tableNo) {
  TCheckItem item;
  if (!SelectItem(*this, index, tableNo, item)) return 0;
  return item.Excluded;
}

double TAutoZalto::GetItemValueA(int32_t index, int32_t tableNo) {
  TCheckItem item;
  if (!SelectItem(*this, index, tableNo, item)) return 0;
  return rtl::ToDouble(rtl::StrToFloat(item.ValueA.Str()));
}

double TAutoZalto::GetItemFactor(int32_t index, int32_t tableNo) {
  TCheckItem item;
  if (!SelectItem(*this, index, tableNo, item)) return 0;
  return rtl::ToDouble(rtl::StrToFloat(item.Factor.Str()));
}

}  // namespace zalto
