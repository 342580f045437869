// The expression evaluator component: a text goes into Text, a double comes out of Value.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zalto {

class TFatExpression;
class TFunction;
class TExpParser;
class TExpTree;

enum TEvaluateOrder : uint8_t { eoInternalFirst = 0, eoEventFirst = 1 };

// OnEvaluate(Sender, Eval, Args, ArgCount, Value, Done)
using TOnEvaluate = std::function<void(TFatExpression* sender, const std::string& eval,
                                       const std::vector<double>& args, int32_t argCount,
                                       double& value, bool& done)>;
// OnVariable(Sender, Variable, Value, Done)
using TOnVariable = std::function<void(TFatExpression* sender, const std::string& variable,
                                       double& value, bool& done)>;

class TFatExpression {
public:
  // Owner is kept for the component's contract; the system always passes none.
  explicit TFatExpression(void* owner = nullptr);
  virtual ~TFatExpression();
  TFatExpression(const TFatExpression&) = delete;
  TFatExpression& operator=(const TFatExpression&) = delete;

  const std::string& Text() const { return FText; }
  void SetText(const std::string& text);
  const std::string& Info() const { return FInfo; }
  void SetInfo(const std::string&) {}
  // The user function lines, editable in place; SetFunctions takes a copy.
  std::vector<std::string>& Functions() { return FFunctions; }
  void SetFunctions(const std::vector<std::string>& lines) { FFunctions = lines; }
  TEvaluateOrder EvaluateOrder() const { return FEvaluateOrder; }
  void SetEvaluateOrder(TEvaluateOrder order) { FEvaluateOrder = order; }
  const TOnEvaluate& OnEvaluate() const { return FOnEvaluate; }
  void SetOnEvaluate(TOnEvaluate handler) { FOnEvaluate = std::move(handler); }
  const TOnVariable& OnVariable() const { return FOnVariable; }
  void SetOnVariable(TOnVariable handler) { FOnVariable = std::move(handler); }

  // Tokenizes, compiles and evaluates Text afresh; every error reaches the caller.
  double Value();

  // Resolution of identifiers and variables (used by the syntax tree and user functions).
  void DoEvaluate(const std::string& eval, const std::vector<double>& args, double& value);
  void DoVariable(const std::string& variable, double& value);

private:
  void Evaluate();
  // A new function for the first line of Functions whose name matches, or none.
  std::unique_ptr<TFunction> FindFunction(const std::string& name);

  std::string FText;
  std::string FInfo;
  TEvaluateOrder FEvaluateOrder = eoInternalFirst;
  TOnEvaluate FOnEvaluate;
  TOnVariable FOnVariable;
  double FValue = 0;
  std::vector<std::string> FFunctions;
  int32_t FCallDepth = 0;  // user function calls in progress
  // The tokenizer and syntax tree of Value, kept only for the room of their lists: each Value
  // starts them afresh and empties them when it ends, keeping a modest room for the next text and
  // giving back the rest. A Value asked for while one is in progress (from a handler) uses its
  // own.
  std::unique_ptr<TExpParser> FParser;
  std::unique_ptr<TExpTree> FTree;
  bool FEvaluating = false;
  friend class TFunction;
};

}  // namespace zalto
