#include "expression/FatExpression.h"

#include <algorithm>

#include "expression/ExpFunction.h"
#include "expression/ExpNode.h"
#include "expression/ExpParser.h"
#include "rtl/Exceptions.h"

namespace zalto {

namespace {

constexpr const char* kInfoBanner = "TFatExpression 1.0, arithmetic expression evaluator";

// The room per list (and for Text) that the component holds on to between reads of Value:
// enough for texts of several hundred tokens, where tolerance expressions have a few dozen.
constexpr size_t kKeptRoom = 64 * 1024;

inline char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

bool IsBlankLine(const std::string& line) {
  for (char c : line)
    if (static_cast<unsigned char>(c) > 32) return false;
  return true;
}

// Tokenizes, compiles and evaluates one text for the given owner.
double EvaluateText(const std::string& text, TFatExpression* expression, TFunction* function) {
  TExpParser parser;
  parser.SetText(text);
  parser.Tokenize();  // a parse error anywhere comes before any compile error
  TExpTree tree(expression, function, parser.Tokens());
  tree.Compile();  // every compile error comes before any evaluation
  return tree.Evaluate();
}

}  // namespace

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  return true;
}

// ---- TFatExpression ---------------------------------------------------------------------------

TFatExpression::TFatExpression(void*) : FInfo(kInfoBanner) {}
TFatExpression::~TFatExpression() = default;

void TFatExpression::SetText(const std::string& text) {
  // The room of an earlier, much longer text is given back rather than kept for this one.
  if (FText.capacity() > std::max(kKeptRoom, text.size()))
    std::string(text).swap(FText);
  else
    FText = text;
}

double TFatExpression::Value() {
  Evaluate();
  return FValue;
}

void TFatExpression::Evaluate() {
  if (FEvaluating) {
    FValue = EvaluateText(FText, this, nullptr);
    return;
  }
  if (!FParser) {
    FParser = std::make_unique<TExpParser>();
    FTree = std::make_unique<TExpTree>(this, nullptr, FParser->Tokens());
  }
  // However the evaluation ends, the tokens and nodes are dropped, and the room of a long text
  // is given back.
  struct TInProgress {
    TFatExpression& Owner;
    explicit TInProgress(TFatExpression& owner) : Owner(owner) { Owner.FEvaluating = true; }
    ~TInProgress() {
      Owner.FEvaluating = false;
      Owner.FTree->Release(kKeptRoom);
      Owner.FParser->Release(kKeptRoom);
    }
  } inProgress(*this);
  FParser->SetText(FText);
  FParser->Tokenize();  // a parse error anywhere comes before any compile error
  FTree->Reset(this, nullptr, FParser->Tokens());
  FTree->Compile();  // every compile error comes before any evaluation
  FValue = FTree->Evaluate();
}

std::unique_ptr<TFunction> TFatExpression::FindFunction(const std::string& name) {
  // The lines are parsed anew at every lookup, up to the first one that matches.
  for (size_t i = 0; i < FFunctions.size(); ++i) {
    if (IsBlankLine(FFunctions[i])) continue;
    auto function = std::make_unique<TFunction>(this);
    function->SetDefinition(FFunctions[i]);
    if (SameName(function->Name(), name)) return function;
  }
  return nullptr;
}

void TFatExpression::DoEvaluate(const std::string& eval, const std::vector<double>& args,
                                double& value) {
  const int32_t argCount = static_cast<int32_t>(args.size());
  if (FEvaluateOrder == eoEventFirst && FOnEvaluate) {
    double v = 0;
    bool done = false;
    FOnEvaluate(this, eval, args, argCount, v, done);
    if (done) {
      value = v;
      return;
    }
  }
  if (std::unique_ptr<TFunction> function = FindFunction(eval)) {
    if (FCallDepth >= kMaxCallDepth) throw rtl::Exception(kCallDepthMessage);
    struct TDepth {
      int32_t& Depth;
      explicit TDepth(int32_t& d) : Depth(d) { ++Depth; }
      ~TDepth() { --Depth; }
    } depth(FCallDepth);
    value = function->Call(args);
    return;
  }
  if (FEvaluateOrder == eoInternalFirst && FOnEvaluate) {
    // Asked only for names that no line defines; its value counts whatever it says of Done.
    double v = 0;
    bool done = false;
    FOnEvaluate(this, eval, args, argCount, v, done);
    value = v;
    return;
  }
  value = 0;
}

void TFatExpression::DoVariable(const std::string& variable, double& value) {
  double v = 0;
  if (FOnVariable) {
    bool done = false;
    FOnVariable(this, variable, v, done);
  }
  value = v;
}

// ---- TFunction --------------------------------------------------------------------------------

void TFunction::SetDefinition(const std::string& s) {
  FParams.clear();
  FDefinition = s;
  FName.clear();
  FBody.clear();
  const size_t equals = s.find('=');
  if (equals == std::string::npos) return;  // no name: the line never matches
  const std::string header = s.substr(0, equals);
  FBody = s.substr(equals + 1);

  TExpParser parser;
  parser.SetText(header);
  parser.Tokenize();
  const std::vector<TExpToken>& tokens = parser.Tokens();
  if (tokens.empty() || tokens[0].TokenType != ttIdentifier)
    throw rtl::Exception("Function \"" + s + "\" is not valid.");
  FName = std::string(tokens[0].Text);
  if (tokens.size() == 1) return;

  const auto headerError = [&header]() {
    return rtl::Exception("Function header \"" + header + "\" is not valid.");
  };
  // After the name: "(" opens a parameter list; any other token but a parenthesis starts
  // parameters without parentheses and is itself dropped.
  const bool parenthesized = tokens[1].TokenType == ttParenthesis;
  if (parenthesized && tokens[1].Text[0] != '(') throw headerError();
  bool afterParam = false;
  for (size_t k = 2; k < tokens.size(); ++k) {
    const TExpToken& t = tokens[k];
    if (t.TokenType == ttParenthesis) {
      if (parenthesized && t.Text[0] == ')') return;  // the rest of the header is ignored
      throw headerError();
    }
    if (afterParam) {
      if (t.TokenType != ttDelimiter)
        throw rtl::Exception("Function parse error: delimitor \";\" expected between arguments.");
      afterParam = false;
    } else if (t.TokenType == ttIdentifier) {
      FParams.emplace_back(t.Text);
      afterParam = true;
    }
  }
  if (parenthesized) throw headerError();  // no closing ")"
}

double TFunction::Call(const std::vector<double>& args) {
  FArgs = args;
  return EvaluateText(FBody, FOwner, this);
}

void TFunction::DoEvaluate(const std::string& eval, const std::vector<double>& args, double& value) {
  for (size_t k = 0; k < FParams.size(); ++k) {
    if (SameName(FParams[k], eval)) {
      // A parameter without an argument is worth 0.
      value = k < FArgs.size() ? FArgs[k] : 0;
      return;
    }
  }
  FOwner->DoEvaluate(eval, args, value);
}

}  // namespace zalto
