#include "expression/ExpNode.h"

#include <algorithm>
#include <cmath>

#include "expression/ExpFunction.h"
#include "expression/FatExpression.h"
#include "rtl/Exceptions.h"
#include "rtl/SysUtils.h"

namespace zalto {

using rtl::Extended;

namespace {

// Lists up to this length are searched for their operator token by token; longer ones through
// the operator table, so that a long chain of operators is not scanned once per operator.
constexpr int32_t kLinearSearchLimit = 64;

// An operator's priority is its position in "+-*/^!": the lowest priority splits first, and of
// equal priorities the rightmost.
inline int32_t Priority(const TExpToken& t) {
  switch (t.Text[0]) {
    case '+': return 1;
    case '-': return 2;
    case '*': return 3;
    case '/': return 4;
    case '^': return 5;
    default: return 6;  // "!"
  }
}

inline bool IsOpen(const TExpToken& t) { return t.TokenType == ttParenthesis && t.Text[0] == '('; }
inline bool IsClose(const TExpToken& t) { return t.TokenType == ttParenthesis && t.Text[0] == ')'; }

// The x87 unit's own instructions (rtl/Extended.h requires x86 and the x87 extended type).
// ln x = ln 2 x log2 x, by the processor's logarithm instruction.
Extended LnX87(Extended x) {
  Extended r;
  __asm__("fldln2\n\tfxch\n\tfyl2x" : "=t"(r) : "0"(x));
  return r;
}
// 2^f - 1 for |f| <= 1.
Extended Exp2M1X87(Extended f) {
  Extended r;
  __asm__("f2xm1" : "=t"(r) : "0"(f));
  return r;
}
// x x 2^n (n integral).
Extended ScaleX87(Extended x, Extended n) {
  Extended r;
  __asm__("fscale" : "=t"(r) : "0"(x), "u"(n));
  return r;
}

// The natural logarithm in the arithmetic mode: a negative argument is an invalid operation,
// zero a division by zero.
Extended Ln(Extended x) {
  if (std::isnan(x)) return x;
  if (x == 0) rtl::RaiseZeroDivide();
  if (x < 0) rtl::RaiseInvalidOp();
  if (std::isinf(x)) return x;
  return LnX87(x);
}

// e^t in the arithmetic mode: 2^(t log2 e), split into an integral and a fractional power of two.
// A finite argument whose power leaves the extended range raises the overflow error.
Extended Exp(Extended t) {
  if (std::isnan(t)) return t;
  if (std::isinf(t)) return t > 0 ? t : 0.0L;
  if (t > 20000) rtl::RaiseOverflow();
  if (t < -20000) return 0.0L;
  constexpr Extended kLog2E = 1.44269504088896340735992468100189214L;
  const Extended y = t * kLog2E;
  const Extended whole = rtl::RoundToIntegral(y);
  const Extended r = ScaleX87(Exp2M1X87(y - whole) + 1.0L, whole);
  if (std::isinf(r)) rtl::RaiseOverflow();
  return r;
}

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// ---- Arithmetic -------------------------------------------------------------------------------

double Factorial(int32_t n) {
  if (n <= 1) return n;
  // 171! and beyond leave the double range.
  if (n >= 171) rtl::RaiseOverflow();
  double r = 1;
  for (int32_t i = 2; i <= n; ++i) r = rtl::ToDouble(rtl::XMul(r, i));
  return r;
}

double ScanNumber(std::string_view text) {
  Extended a = 0;
  int64_t d = 0;  // the decimal exponent
  const size_t n = text.size();
  size_t i = 0;
  bool point = false;
  // The first 19 digits build an integer below 10^19 < 2^64, which extended holds exactly, as it
  // holds every step of the digit-by-digit accumulation up to it: they are summed as an integer.
  uint64_t whole = 0;
  int digits = 0;
  for (; i < n; ++i) {
    const char c = text[i];
    if (IsDigit(c)) {
      if (digits < 19) {
        whole = whole * 10 + static_cast<uint64_t>(c - '0');
        if (++digits == 19) a = static_cast<Extended>(whole);
      } else {
        a = rtl::XAdd(rtl::XMul(a, 10), c - '0');
      }
      if (point) --d;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits < 19) a = static_cast<Extended>(whole);
  if (i < n) {
    if (text[i] != 'E' && text[i] != 'e') return rtl::ToDouble(a);
    ++i;
    bool negative = false;
    if (i < n && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    if (i == n || !IsDigit(text[i])) return rtl::ToDouble(a);
    // The exponent is read exactly; beyond 10^12 it stays there, far past every power of ten
    // that still gives a finite nonzero value.
    int64_t x = 0;
    for (; i < n && IsDigit(text[i]); ++i) x = std::min<int64_t>(x * 10 + (text[i] - '0'), 1000000000000);
    if (i < n) return rtl::ToDouble(a);
    d += negative ? -x : x;
  }
  // Powers of ten from 10^5120 on give infinity or 0 in any case.
  const int32_t scale = static_cast<int32_t>(std::clamp<int64_t>(d, -1000000, 1000000));
  return rtl::ToDouble(rtl::ScalePow10(a, scale));
}

Extended Power(Extended base, Extended exponent) {
  if (exponent == 0) return 1;
  if (base == 0 && exponent > 0) return 0;
  if (std::isfinite(exponent) && exponent == std::trunc(exponent) &&
      std::fabs(exponent) <= 2147483647.0L)
    return rtl::IntPower(base, static_cast<int32_t>(exponent));
  return Exp(rtl::XMul(exponent, Ln(base)));
}

std::string DivisionMessage(double left, double right) {
  return "Calculate error: \"" + rtl::FormatFixed2(left) + " / " + rtl::FormatFixed2(right) +
         "\" divison by zero.";
}

// ---- Tree -------------------------------------------------------------------------------------

TExpTree::TExpTree(TFatExpression* expression, TFunction* function,
                   const std::vector<TExpToken>& tokens)
    : FExpression(expression), FFunction(function), FTokenList(&tokens) {}

void TExpTree::Reset(TFatExpression* expression, TFunction* function,
                     const std::vector<TExpToken>& tokens) {
  FExpression = expression;
  FFunction = function;
  FTokenList = &tokens;
  FNodes.clear();
  FTasks.clear();
  FStack.clear();
  FGroupStart.clear();
  FOperatorPos.clear();
  FMinLevel = 0;
  FMaxLevel = -1;
  FOperatorsMade = false;
}

void TExpTree::Release(size_t keptBytes) {
  EmptyList(FNodes, keptBytes);
  EmptyList(FTasks, keptBytes);
  EmptyList(FStack, keptBytes);
  EmptyList(FGroupStart, keptBytes);
  EmptyList(FOperatorPos, keptBytes);
  FMinLevel = 0;
  FMaxLevel = -1;
  FOperatorsMade = false;
}

int32_t TExpTree::NewNode(int32_t first, int32_t last, int32_t parent) {
  // Filled in place in the list, for speed only (see TExpParser::NextToken).
  TExpNode& node = FNodes.emplace_back();
  node.First = first;
  node.Last = last;
  node.Token = last - first == 1 ? first : -1;
  node.Parent = parent;
  node.Balanced = parent >= 0;
  return static_cast<int32_t>(FNodes.size()) - 1;
}

void TExpTree::AppendChild(int32_t parent, int32_t child) {
  TExpNode& p = FNodes[parent];
  if (p.LastChild >= 0)
    FNodes[p.LastChild].NextSibling = child;
  else
    p.FirstChild = child;
  p.LastChild = child;
  ++p.ChildCount;
}

void TExpTree::Compile() {
  const std::vector<TExpToken>& tokens = *FTokenList;
  // A node either owns a token or is an empty operand or argument, made for an operator or a
  // delimiter: at most two nodes per token, and the root.
  FNodes.reserve(2 * tokens.size() + 1);
  NewNode(0, static_cast<int32_t>(tokens.size()), -1);
  FTasks.clear();
  FTasks.reserve(16);
  FTasks.push_back({0, -1});
  while (!FTasks.empty()) {
    const TTask task = FTasks.back();
    FTasks.pop_back();
    if (task.ArgPos < 0)
      CompileNode(task.Node);
    else
      NextArgument(task.Node, task.ArgPos);
  }
}

void TExpTree::CompileNode(int32_t index) {
  const std::vector<TExpToken>& tokens = *FTokenList;
  int32_t first = FNodes[index].First;
  int32_t last = FNodes[index].Last;
  if (last - first < 2) return;  // a leaf (its token, if any, was set when it was made)

  // Outer parentheses that enclose the whole list are dropped: the "(" encloses it when its depth
  // does not come back to 0 before the last token.
  bool stripped = false;
  while (last - first >= 2 && IsOpen(tokens[first]) && IsClose(tokens[last - 1])) {
    const int32_t match = tokens[first].Match;
    if (match >= 0 && match < last - 1) break;
    ++first;
    --last;
    stripped = true;
  }
  {
    TExpNode& node = FNodes[index];
    node.First = first;
    node.Last = last;
    if (stripped) node.Balanced = true;  // the depth inside enclosing parentheses stays >= 0
    if (last - first < 2) {
      node.Token = last - first == 1 ? first : -1;
      return;
    }
  }

  const int32_t op = FindOperator(FNodes[index]);
  if (op >= 0) {
    // The right operand (if any) is compiled first, then the left one, which is made also when
    // nothing stands before the operator (an empty operand, worth 0).
    FNodes[index].Token = op;
    const int32_t right = op + 1 < last ? NewNode(op + 1, last, index) : -1;
    const int32_t left = NewNode(first, op, index);
    AppendChild(index, left);
    if (right >= 0) AppendChild(index, right);
    FTasks.push_back({left, -1});
    if (right >= 0) FTasks.push_back({right, -1});
    return;
  }

  // A call: a name, a parenthesis, the arguments and a closing parenthesis (the texts of both
  // parentheses are not compared).
  if (last - first >= 4 && tokens[first].TokenType == ttIdentifier &&
      tokens[first + 1].TokenType == ttParenthesis && tokens[last - 1].TokenType == ttParenthesis) {
    FNodes[index].Token = first;
    NextArgument(index, first + 2);
    return;
  }

  // A list that begins with a variable is accepted and worth 0.
  if (tokens[first].TokenType == ttVariable) {
    FNodes[index].Token = -1;
    return;
  }
  throw rtl::Exception(kSyntaxFaultMessage);
}

// Cuts off the argument that starts at Pos (the arguments end before the node's last token) at
// the first delimiter at depth 0, queues its compilation, and after it the next argument.
void TExpTree::NextArgument(int32_t index, int32_t pos) {
  const std::vector<TExpToken>& tokens = *FTokenList;
  const int32_t end = FNodes[index].Last - 1;
  int32_t j = pos;
  bool delimiter = false;
  while (j < end) {
    const TExpToken& t = tokens[j];
    if (t.TokenType == ttDelimiter) {
      delimiter = true;
      break;
    }
    if (t.TokenType == ttParenthesis) {
      if (t.Text[0] == ')') throw rtl::Exception(kFunctionParseMessage);  // depth below 0
      // A "(" closed inside the arguments is skipped with everything it encloses; one that is not
      // leaves the rest of the list at depth 1 or more: no delimiter, no ")" at depth 0.
      if (t.Match < 0 || t.Match >= end) {
        j = end;
        break;
      }
      j = t.Match + 1;
      continue;
    }
    ++j;
  }
  const int32_t child = NewNode(pos, j, index);
  AppendChild(index, child);
  if (delimiter && j + 1 < end) FTasks.push_back({index, j + 1});
  FTasks.push_back({child, -1});
}

int32_t TExpTree::FindOperator(const TExpNode& node) {
  const std::vector<TExpToken>& tokens = *FTokenList;
  if (node.Balanced && node.Last - node.First > kLinearSearchLimit) return FindOperatorIndexed(node);
  int32_t depth = 0;
  int32_t best = -1;
  int32_t bestPriority = 7;
  for (int32_t j = node.First; j < node.Last; ++j) {
    const TExpToken& t = tokens[j];
    if (t.TokenType == ttParenthesis) {
      if (t.Text[0] == '(') {
        ++depth;
      } else if (--depth < 0) {
        throw rtl::Exception(kParenthesisMismatchMessage);
      }
    } else if (t.TokenType == ttOperator && depth == 0) {
      const int32_t p = Priority(t);
      if (p <= bestPriority) {
        best = j;
        bestPriority = p;
      }
    }
  }
  return best;
}

// In a list whose depth never falls below 0, the operators at depth 0 are exactly those at the
// level of its first token.
int32_t TExpTree::FindOperatorIndexed(const TExpNode& node) {
  const std::vector<TExpToken>& tokens = *FTokenList;
  if (!FOperatorsMade) {
    FOperatorsMade = true;
    const int32_t count = static_cast<int32_t>(tokens.size());
    for (int32_t j = 0; j < count; ++j) {
      if (tokens[j].TokenType != ttOperator) continue;
      if (FMaxLevel < FMinLevel) FMinLevel = FMaxLevel = tokens[j].Level;
      FMinLevel = std::min(FMinLevel, tokens[j].Level);
      FMaxLevel = std::max(FMaxLevel, tokens[j].Level);
    }
    if (FMaxLevel >= FMinLevel) {
      // Counting sort by group; positions come in increasing order within each group.
      const auto group = [this](const TExpToken& t) { return (t.Level - FMinLevel) * 6 + Priority(t) - 1; };
      FGroupStart.assign(static_cast<size_t>(FMaxLevel - FMinLevel + 1) * 6 + 1, 0);
      for (const TExpToken& t : tokens)
        if (t.TokenType == ttOperator) ++FGroupStart[group(t) + 1];
      for (size_t g = 1; g < FGroupStart.size(); ++g) FGroupStart[g] += FGroupStart[g - 1];
      FOperatorPos.resize(FGroupStart.back());
      std::vector<int32_t> next(FGroupStart.begin(), FGroupStart.end() - 1);
      for (int32_t j = 0; j < count; ++j)
        if (tokens[j].TokenType == ttOperator) FOperatorPos[next[group(tokens[j])]++] = j;
    }
  }
  const int32_t level = tokens[node.First].Level;
  if (level < FMinLevel || level > FMaxLevel) return -1;
  const int32_t* pos = FOperatorPos.data();
  for (int32_t p = 1; p <= 6; ++p) {
    const int32_t g = (level - FMinLevel) * 6 + p - 1;
    const int32_t* begin = pos + FGroupStart[g];
    const int32_t* end = pos + FGroupStart[g + 1];
    if (begin == end) continue;
    // The last operator of the group before the node's end, if it is inside the node.
    const int32_t* it = std::lower_bound(begin, end, node.Last);
    if (it != begin && *--it >= node.First) return *it;
  }
  return -1;
}

double TExpTree::CallFunction(const TExpToken& name, const double* args, int32_t count) {
  const std::vector<double> values(args, args + count);
  double value = 0;
  if (FFunction != nullptr)
    FFunction->DoEvaluate(std::string(name.Text), values, value);
  else
    FExpression->DoEvaluate(std::string(name.Text), values, value);
  return value;
}

double TExpTree::GetVariable(const TExpToken& variable) {
  // A variable in the body of a user function is always worth 0.
  if (FFunction != nullptr) return 0;
  double value = 0;
  FExpression->DoVariable(std::string(variable.Text), value);
  return value;
}

// The value of an operator node whose operands are Values[0] (and Values[1]).
double TExpTree::Combine(const TExpToken& op, double* values) {
  const double left = values[0];
  switch (op.Text[0]) {
    case '!': return Factorial(static_cast<int32_t>(static_cast<uint32_t>(rtl::Round(left))));
    case '+': return rtl::ToDouble(rtl::XAdd(left, values[1]));
    case '-': return rtl::ToDouble(rtl::XSub(left, values[1]));
    case '*': return rtl::ToDouble(rtl::XMul(left, values[1]));
    case '/': {
      const double right = values[1];
      if (right == 0 || std::isnan(right)) throw rtl::Exception(DivisionMessage(left, right));
      return rtl::ToDouble(rtl::XDiv(left, right));
    }
    default: return rtl::ToDouble(Power(left, values[1]));  // "^"
  }
}

double TExpTree::Evaluate() {
  // Depth first, children left to right, through the parent links; each finished node leaves its
  // value on the stack, where its parent takes the values of its children.
  const std::vector<TExpToken>& tokens = *FTokenList;
  std::vector<double>& stack = FStack;
  stack.clear();
  stack.reserve(16);
  int32_t index = 0;
  for (;;) {
    const TExpNode& node = FNodes[index];
    bool descend = false;
    if (node.Token < 0) {
      stack.push_back(0);
    } else {
      const TExpToken& t = tokens[node.Token];
      switch (t.TokenType) {
        case ttNumber: stack.push_back(ScanNumber(t.Text)); break;
        case ttIdentifier:
          if (node.ChildCount > 0)
            descend = true;
          else
            stack.push_back(CallFunction(t, nullptr, 0));
          break;
        case ttVariable: stack.push_back(GetVariable(t)); break;
        case ttOperator:
          if (node.ChildCount != TExpParser::OperandCount(t.Text))
            throw rtl::Exception(kSyntaxTreeFaultMessage);
          descend = true;
          break;
        default: stack.push_back(0); break;  // a lone "(" or ";" as an operand
      }
    }
    if (descend) {
      index = node.FirstChild;
      continue;
    }
    // Climb while the node just finished is its parent's last child.
    for (;;) {
      if (index == 0) return stack.back();
      const TExpNode& done = FNodes[index];
      if (done.NextSibling >= 0) {
        index = done.NextSibling;
        break;
      }
      index = done.Parent;
      const TExpNode& parent = FNodes[index];
      const TExpToken& t = tokens[parent.Token];
      double* values = stack.data() + stack.size() - parent.ChildCount;
      const double value = t.TokenType == ttOperator ? Combine(t, values)
                                                     : CallFunction(t, values, parent.ChildCount);
      stack.resize(stack.size() - parent.ChildCount);
      stack.push_back(value);
    }
  }
}

}  // namespace zalto
