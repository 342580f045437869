// A plain model of the syntax tree for differential checks of the evaluator: every node copies
// its own token list, searches it token by token and recurses, exactly as the rules are
// written. Recursion depth and time grow with the text, so feed it short texts only.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "expression/ExpNode.h"
#include "expression/ExpParser.h"
#include "expression/FatExpression.h"
#include "rtl/Exceptions.h"

namespace zalto::reference {

// A node of the model's tree: it holds pointers to tokens the parser owns, and after Compile
// either one token with operand or argument children, or a token list worth 0.
class TRefNode {
public:
  TRefNode(TFatExpression* owner, std::vector<const TExpToken*> tokens)
      : FOwner(owner), FTokens(std::move(tokens)) {
    if (FTokens.size() == 1) FToken = FTokens[0];
  }

  void Compile() {
    if (FTokens.size() < 2) return;
    // Outer parentheses go first, so "((1+2))" compiles like "1+2"; if one token or none is left,
    // that token (or nothing, worth 0) is the node.
    StripParentheses();
    if (FTokens.size() < 2) {
      FToken = FTokens.empty() ? nullptr : FTokens[0];
      return;
    }
    const int i = FindOperator();
    if (i >= 0) {
      SplitAt(i);
      return;
    }
    if (ParseFunction()) return;
    // A list led by a variable with no top-level operator, such as "[a]((", raises nothing; it
    // evaluates to 0 since several tokens remain.
    if (FTokens[0]->TokenType == ttVariable) return;
    throw rtl::Exception(kSyntaxFaultMessage);
  }

  double Evaluate() {
    if (FToken == nullptr || FTokens.size() != 1) return 0;
    switch (FToken->TokenType) {
      case ttNumber: return ScanNumber(FToken->Text);
      case ttIdentifier: {
        std::vector<double> args;
        // Arguments are evaluated left to right before the callback is asked, which fixes the
        // order of calls the model test compares.
        for (auto& c : FChildren) args.push_back(c->Evaluate());
        double v = 0;
        FOwner->DoEvaluate(std::string(FToken->Text), args, v);
        return v;
      }
      case ttVariable: {
        double v = 0;
        FOwner->DoVariable(std::string(FToken->Text), v);
        return v;
      }
      case ttOperator: {
        // A binary operator with an empty right side, as in "1+", has one child and fails here, at
        // evaluation rather than compilation.
        if (static_cast<int>(FChildren.size()) != TExpParser::OperandCount(FToken->Text))
          throw rtl::Exception(kSyntaxTreeFaultMessage);
        const double l = FChildren[0]->Evaluate();
        if (FToken->Text == "!") return Factorial(static_cast<int32_t>(rtl::Round(l)));
        const double r = FChildren[1]->Evaluate();
        switch (FToken->Text[0]) {
          case '+': return rtl::ToDouble(rtl::XAdd(l, r));
          case '-': return rtl::ToDouble(rtl::XSub(l, r));
          case '*': return rtl::ToDouble(rtl::XMul(l, r));
          case '/':
            // Zero of either sign, and NaN, fails this test and raises the division error.
            if (!(r < 0 || r > 0)) throw rtl::Exception(DivisionMessage(l, r));
            return rtl::ToDouble(rtl::XDiv(l, r));
          default: return rtl::ToDouble(Power(l, r));
        }
      }
      default: return 0;
    }
  }

private:
  static bool Is(const TExpToken* t, const char* text) {
    return t->TokenType == ttParenthesis && t->Text == text;
  }

  void StripParentheses() {
    while (FTokens.size() >= 2 && Is(FTokens.front(), "(") && Is(FTokens.back(), ")")) {
      // The pair is dropped only if the depth stays above 0 before the last token; in "(1)+(2)" it
      // reaches 0 at the first ")", so the pair is kept.
      int depth = 0;
      bool encloses = true;
      for (size_t j = 0; j + 1 < FTokens.size(); ++j) {
        if (Is(FTokens[j], "(")) ++depth;
        if (Is(FTokens[j], ")")) --depth;
        if (depth == 0) encloses = false;
      }
      if (!encloses) break;
      FTokens.erase(FTokens.begin());
      FTokens.pop_back();
    }
  }

  int FindOperator() {
    int depth = 0, best = -1, bestPriority = 99;
    for (size_t j = 0; j < FTokens.size(); ++j) {
      const TExpToken* t = FTokens[j];
      if (Is(t, "(")) ++depth;
      if (Is(t, ")") && --depth < 0) throw rtl::Exception(kParenthesisMismatchMessage);
      if (t->TokenType == ttOperator && depth == 0) {
        const int p = static_cast<int>(std::strchr("+-*/^!", t->Text[0]) - "+-*/^!") + 1;
        if (p <= bestPriority) best = static_cast<int>(j), bestPriority = p;
      }
    }
    return best;
  }

  void SplitAt(int i) {
    // The right operand is compiled before the left, so when both are faulty the right one's error
    // is raised; an empty left side becomes a child worth 0.
    std::vector<const TExpToken*> right(FTokens.begin() + i + 1, FTokens.end());
    std::vector<const TExpToken*> left(FTokens.begin(), FTokens.begin() + i);
    if (!right.empty()) {
      FChildren.insert(FChildren.begin(), std::make_unique<TRefNode>(FOwner, right));
      FChildren.front()->Compile();
    }
    FChildren.insert(FChildren.begin(), std::make_unique<TRefNode>(FOwner, left));
    FChildren.front()->Compile();
    FToken = FTokens[i];
    // The node shrinks to its operator so that Evaluate's one-token test passes.
    FTokens = {FToken};
  }

  bool ParseFunction() {
    // Four tokens at least, so "f()" is no call and ends in a syntax fault; the token after the
    // name is checked only for its type.
    if (FTokens.size() < 4 || FTokens[0]->TokenType != ttIdentifier ||
        FTokens[1]->TokenType != ttParenthesis || FTokens.back()->TokenType != ttParenthesis)
      return false;
    FToken = FTokens[0];
    FTokens.erase(FTokens.begin() + 1);
    FTokens.pop_back();
    while (FTokens.size() > 1) {
      int depth = 0;
      size_t j = 1;
      bool delimiter = false;
      for (; j < FTokens.size(); ++j) {
        if (Is(FTokens[j], "(")) ++depth;
        if (Is(FTokens[j], ")")) --depth;
        if (depth < 0) throw rtl::Exception(kFunctionParseMessage);
        if (FTokens[j]->TokenType == ttDelimiter && depth == 0) {
          delimiter = true;
          break;
        }
      }
      std::vector<const TExpToken*> arg(FTokens.begin() + 1, FTokens.begin() + j);
      // The delimiter goes with its argument, so the model splits "f(5;;2)" into 5, 0 and 2, and a
      // trailing ";" adds no argument.
      FTokens.erase(FTokens.begin() + 1, FTokens.begin() + j + (delimiter ? 1 : 0));
      FChildren.push_back(std::make_unique<TRefNode>(FOwner, arg));
      FChildren.back()->Compile();
    }
    return true;
  }

  TFatExpression* FOwner;
  std::vector<const TExpToken*> FTokens;
  const TExpToken* FToken = nullptr;
  std::vector<std::unique_ptr<TRefNode>> FChildren;
};

// The component's text evaluated by the model (identifiers and variables resolved by the
// component); raises what the component would raise.
inline double Evaluate(TFatExpression& owner, const std::string& text) {
  TExpParser parser;
  parser.SetText(text);
  parser.Tokenize();
  std::vector<const TExpToken*> tokens;
  // Pointers are taken once tokenizing is done, and the parser outlives the tree because root is
  // declared after it.
  for (const TExpToken& t : parser.Tokens()) tokens.push_back(&t);
  TRefNode root(&owner, tokens);
  root.Compile();
  return root.Evaluate();
}

// The outcome of one evaluation as text: "= value" (17 significant digits, so two different
// values never read alike), or "class: message" for an error.
inline std::string Describe(double v) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "= %.17g", v);
  return buffer;
}
template <typename F>
std::string Outcome(F&& evaluate) {
  // Only rtl exceptions become text; any other, such as one a callback throws, passes to the
  // caller.
  try {
    return Describe(evaluate());
  } catch (const rtl::Exception& e) {
    return std::string(e.ClassName()) + ": " + e.Message();
  }
}
// The outcome of reading the component's Value for Text.
inline std::string ValueOf(TFatExpression& e, const std::string& text) {
  e.SetText(text);
  return Outcome([&] { return e.Value(); });
}

}  // namespace zalto::reference
