// The evaluator against the plain recursive model of the syntax tree on generated texts: the same
// value or the same error, and the same calls of the callback in the same order.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "expression/FatExpression.h"
#include "tests/expression_reference.h"

namespace zalto {
namespace {

// A small deterministic generator (the same sequence on every platform).
class TDraw {
public:
  explicit TDraw(uint32_t seed) : FState(seed) {}
  uint32_t Below(uint32_t n) {
    FState = FState * 1664525u + 1013904223u;
    return static_cast<uint32_t>((static_cast<uint64_t>(FState) * n) >> 32);
  }

private:
  uint32_t FState;
};

const char* const kAtoms[] = {"0", "1", "2", "3", "0.5", "7.25", "1E3", "1.5.2", ".", "f", "g", "sq", "x", "[v]",
                              "[]", "k", "2", "1", "4", "0.25", "(2E-2)"};
const char* const kOperators[] = {"+", "-", "*", "/", "^", "-", "+", "*"};
const char* const kNoise[] = {"(", ")", ";", "+", "-", "!", "*", " ", "f(", "[w]", "((", "))", ";;", "E", "1"};

// An expression of about Budget tokens; with Noise, a few faults are sprinkled in.
std::string Expression(TDraw& d, int budget, int depth, bool noise) {
  std::string out;
  do {
    if (!out.empty() || d.Below(8) == 0) {
      out += kOperators[d.Below(8)];
      if (d.Below(2) == 0) out += ' ';
    }
    const uint32_t kind = depth > 12 ? 0 : d.Below(10);
    if (kind < 5) {
      out += kAtoms[d.Below(sizeof kAtoms / sizeof *kAtoms)];
    } else if (kind < 8) {
      out += "(" + Expression(d, budget / 3, depth + 1, noise) + ")";
    } else {
      out += d.Below(2) ? "f(" : "add(";
      const uint32_t args = 1 + d.Below(3);  // "f()" is no call
      for (uint32_t a = 0; a < args; ++a) out += (a ? ";" : "") + Expression(d, budget / 4, depth + 1, noise);
      out += ")";
    }
    if (d.Below(10) == 0) out += "!";
    if (noise && d.Below(40) == 0) out += kNoise[d.Below(sizeof kNoise / sizeof *kNoise)];
    budget -= 2;
  } while (budget > 0);
  return out;
}

TEST(ExpressionModel, SameOutcomeAndCallsAsTheRecursiveModel) {
  TFatExpression e(nullptr);
  e.SetFunctions({"sq(x)=x*x", "add(a;b)=a+b", "k=10", "h(x)=x+g(x)"});
  std::string calls;
  e.SetOnEvaluate([&](TFatExpression*, const std::string& name, const std::vector<double>& args, int32_t,
                      double& value, bool&) {
    calls += name + "(";
    for (double a : args) calls += reference::Describe(a) + ";";
    calls += ")";
    value = static_cast<double>(args.size()) + 0.5;
  });
  e.SetOnVariable([](TFatExpression*, const std::string& name, double& value, bool&) {
    value = name.empty() ? -1 : 3;
  });
  TDraw d(12345);
  int failures = 0;
  for (int i = 0; i < 1200 && failures < 5; ++i) {
    const std::string text = Expression(d, 4 + static_cast<int>(d.Below(i % 3 == 0 ? 150 : 40)), 0, i % 2 == 0);
    calls.clear();
    const std::string got = reference::ValueOf(e, text);
    const std::string gotCalls = calls;
    calls.clear();
    const std::string want = reference::Outcome([&] { return reference::Evaluate(e, text); });
    EXPECT_EQ(want, got) << "text: " << text;
    EXPECT_EQ(calls, gotCalls) << "text: " << text;
    if (want != got || calls != gotCalls) ++failures;
  }
}

}  // namespace
}  // namespace zalto
