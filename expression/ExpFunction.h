// A user function: one line of the component's Functions, name=body or name(p1;p2;...)=body.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zalto {

class TFatExpression;

// Nested user function calls end with an error at this depth: a function that calls itself
// (directly or through others) would otherwise recurse until the stack runs out, since the
// language has no conditional. Every level holds a few hundred bytes of stack at most, so the
// limit stays far inside the smallest thread stack a host may have.
inline constexpr int32_t kMaxCallDepth = 256;
inline constexpr const char* kCallDepthMessage =
    "Calculate error: user function calls nested deeper than 256 levels.";

class TFunction {
public:
  explicit TFunction(TFatExpression* owner) : FOwner(owner) {}
  TFunction(const TFunction&) = delete;
  TFunction& operator=(const TFunction&) = delete;

  // Parses one line; raises the errors of a malformed header. A line without "=" has no name.
  void SetDefinition(const std::string& s);
  // Binds the arguments and returns the value of the body (tokenized and compiled anew).
  double Call(const std::vector<double>& args);
  // The value of an identifier in the body: a parameter, else whatever the component gives.
  void DoEvaluate(const std::string& eval, const std::vector<double>& args, double& value);

  const std::string& Definition() const { return FDefinition; }
  const std::string& Name() const { return FName; }
  const std::string& Body() const { return FBody; }
  const std::vector<std::string>& Params() const { return FParams; }

private:
  std::string FDefinition;
  std::string FName;
  std::string FBody;
  TFatExpression* FOwner;
  std::vector<std::string> FParams;
  std::vector<double> FArgs;
};

// Equality of names ignoring the case of the ASCII letters.
bool SameName(const std::string& a, const std::string& b);

}  // namespace zalto
