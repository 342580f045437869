// The syntax tree of one token list: compiled by splitting the list, evaluated to one double.
//
// A tree's nodes live in one array and refer to the parser's tokens by index ranges, so no token
// list is ever copied. Compiling and evaluating walk the tree with explicit stacks instead of
// recursion: neither depends on the stack depth, however deep the nesting of the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "expression/ExpParser.h"
#include "rtl/Extended.h"

namespace zalto {

class TFatExpression;
class TFunction;

// One node. Tokens [First, Last) are the node's own token list (before compiling); Token is the
// node's token (number, operator, function name or variable), or -1 for a node worth 0.
// Children are linked first to last through NextSibling: the operands of an operator (left,
// then right) or the arguments of a call in order.
struct TExpNode {
  int32_t First = 0;
  int32_t Last = 0;
  int32_t Token = -1;
  int32_t Parent = -1;
  int32_t FirstChild = -1;
  int32_t LastChild = -1;
  int32_t NextSibling = -1;
  int32_t ChildCount = 0;
  // The depth of the node's list never falls below 0 (known for every node but the root).
  bool Balanced = false;
};

class TExpTree {
public:
  // The tree of Tokens (the parser's list, which must outlive the tree, tokenized with
  // TExpParser::Tokenize). Identifiers and variables get their values from Expression, or, for
  // the body of a user function, from Function (then Expression is its component).
  TExpTree(TFatExpression* expression, TFunction* function, const std::vector<TExpToken>& tokens);
  TExpTree(const TExpTree&) = delete;
  TExpTree& operator=(const TExpTree&) = delete;

  // Makes the tree that of another token list, as a new tree would be; only the room of its
  // lists is kept.
  void Reset(TFatExpression* expression, TFunction* function, const std::vector<TExpToken>& tokens);
  // Drops the nodes and what compiling and evaluating left behind. The room of each list stays
  // for the next tree while it is at most KeptBytes, and is given back beyond that.
  void Release(size_t keptBytes);

  // Splits the token list into the tree; raises the compile errors. Every right operand is
  // compiled before its left operand and every argument before the next one is cut off, so of
  // several faults the first one met in that order is raised.
  void Compile();
  // The value of the compiled tree; raises the evaluation errors and whatever the resolution of
  // identifiers and variables raises.
  double Evaluate();

  int32_t NodeCount() const { return static_cast<int32_t>(FNodes.size()); }
  const TExpNode& Node(int32_t index) const { return FNodes[index]; }

private:
  struct TTask {
    int32_t Node;
    int32_t ArgPos;  // -1: compile the node; else cut off the argument starting there
  };

  int32_t NewNode(int32_t first, int32_t last, int32_t parent);
  void AppendChild(int32_t parent, int32_t child);
  void CompileNode(int32_t index);
  void NextArgument(int32_t index, int32_t pos);
  int32_t FindOperator(const TExpNode& node);
  int32_t FindOperatorIndexed(const TExpNode& node);
  double CallFunction(const TExpToken& name, const double* args, int32_t count);
  double GetVariable(const TExpToken& variable);
  double Combine(const TExpToken& op, double* values);

  TFatExpression* FExpression;
  TFunction* FFunction;
  const std::vector<TExpToken>* FTokenList;
  std::vector<TExpNode> FNodes;
  std::vector<TTask> FTasks;   // the compile work still to do
  std::vector<double> FStack;  // the values of the evaluation
  // The operators' positions grouped by (Level, Priority), each group in increasing order; made
  // when a long list is first searched. Group g = (Level - FMinLevel) * 6 + Priority - 1 holds
  // FOperatorPos[FGroupStart[g] .. FGroupStart[g + 1]).
  std::vector<int32_t> FGroupStart;
  std::vector<int32_t> FOperatorPos;
  int32_t FMinLevel = 0;
  int32_t FMaxLevel = -1;
  bool FOperatorsMade = false;
};

// 1 x 2 x ... x N, each partial product rounded to a double; N itself for N <= 1; the overflow
// error from 171 on, without computing.
double Factorial(int32_t n);

// The value of a number token: digits, at most one ".", then optionally "E", a sign and digits;
// the accumulated digits scaled by the power of ten in extended, rounded to a double. A character
// that does not fit where it stands ends the scan, and the digits read so far are the value.
double ScanNumber(std::string_view text);

// Base to the power of Exponent in extended: 1 for exponent 0, 0 for base 0 and a positive
// exponent, repeated squaring for integral exponents up to 2147483647 in magnitude, else
// e^(exponent x ln base).
rtl::Extended Power(rtl::Extended base, rtl::Extended exponent);

// The message of a division by zero, with left and right written with two decimals.
std::string DivisionMessage(double left, double right);

// The compile and evaluation messages.
inline constexpr const char* kSyntaxFaultMessage = "Compile error: syntax fault.";
inline constexpr const char* kParenthesisMismatchMessage = "Compile error: parenthesis mismatch.";
inline constexpr const char* kFunctionParseMessage = "Function parse error.";
inline constexpr const char* kSyntaxTreeFaultMessage = "Calculate error: syntax tree fault.";

}  // namespace zalto
