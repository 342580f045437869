// Very long and deeply nested texts, and deep user function recursion, on a thread with a small
// stack: each gives its value or an orderly error, never a stack overflow. A very long text
// leaves no more allocated behind it than an ordinary one.
#include <gtest/gtest.h>
#include <pthread.h>

#include <exception>
#include <functional>
#include <string>

#include "expression/ExpFunction.h"
#include "expression/FatExpression.h"
#include "tests/HeapUsage.h"
#include "tests/expression_reference.h"

namespace zalto {
namespace {

using reference::Describe;
using reference::ValueOf;

// Runs Work on a new thread with a stack of Bytes and rethrows what it raised.
void OnSmallStack(size_t bytes, const std::function<void()>& work) {
  struct TJob {
    const std::function<void()>* Work;
    std::exception_ptr Error;
  } job{&work, nullptr};
  pthread_attr_t attr;
  ASSERT_EQ(0, pthread_attr_init(&attr));
  ASSERT_EQ(0, pthread_attr_setstacksize(&attr, bytes));
  pthread_t thread;
  const auto run = [](void* p) -> void* {
    auto* j = static_cast<TJob*>(p);
    try {
      (*j->Work)();
    } catch (...) {
      j->Error = std::current_exception();
    }
    return nullptr;
  };
  ASSERT_EQ(0, pthread_create(&thread, &attr, run, &job));
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  if (job.Error) std::rethrow_exception(job.Error);
}

constexpr size_t kOneMegabyte = 1 << 20;
constexpr int kN = 100000;

std::string Repeat(const std::string& s, int n) {
  std::string out;
  out.reserve(s.size() * n);
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(ExpressionLimits, LongAndDeepTexts) {
  const std::string kSyntaxFault = "Exception: Compile error: syntax fault.";
  const std::string kMismatch = "Exception: Compile error: parenthesis mismatch.";
  const struct {
    std::string Text;
    std::string Expected;
  } cases[] = {
      {Repeat("(", kN) + "1" + Repeat(")", kN), Describe(1)},
      {"1" + Repeat("+1", kN), Describe(kN + 1)},
      {"1" + Repeat("-1", kN), Describe(1 - kN)},
      {"1" + Repeat("*1", kN), Describe(1)},
      {"1" + Repeat("/1", kN), Describe(1)},
      {"1" + Repeat("^1", kN), Describe(1)},
      {"1" + Repeat("!", kN), Describe(1)},
      {Repeat("-", kN) + "1", "Exception: Calculate error: syntax tree fault."},  // (-)-1 ...
      {Repeat("1-(", kN) + "1" + Repeat(")", kN), Describe(1)},
      {Repeat("-(", kN) + "2" + Repeat(")", kN), Describe(2)},
      {Repeat("2*(1+", kN) + "0" + Repeat(")", kN), "EOverflow: Floating point overflow"},
      {Repeat("(1+", kN) + "1" + Repeat(")*1", kN), Describe(kN + 1)},
      {Repeat("1+2*", kN) + "1", Describe(2 * kN + 1)},
      {Repeat("1*2+", kN) + "1", Describe(2 * kN + 1)},
      {Repeat("1^1-", kN) + "1", Describe(1 - kN)},
      {Repeat("f(", kN) + "1" + Repeat(")", kN), Describe(0)},
      {"f(" + Repeat("1;", kN) + "1)", Describe(0)},
      {Repeat("[a]", kN), Describe(0)},
      {"[a]" + Repeat("(", kN), Describe(0)},
      {Repeat("(", kN), kSyntaxFault},
      {"1+(", Describe(1)},
      {"1+" + Repeat("(", kN), kSyntaxFault},
      {"1+" + Repeat("(1", kN), kSyntaxFault},
      {"f" + Repeat("(", kN), kSyntaxFault},
      {Repeat(")", kN), kMismatch},
      {Repeat("(", kN) + "1" + Repeat(")", kN + 1), kMismatch},
      {Repeat("(1)+", kN) + ")", kMismatch},
      {"f(1)" + Repeat("(1)", kN), "Exception: Function parse error."},
      {"1" + Repeat("+", kN), "Exception: Calculate error: syntax tree fault."},
      {Repeat("1 ", kN), kSyntaxFault},
  };
  OnSmallStack(kOneMegabyte, [&] {
    TFatExpression e(nullptr);
    for (const auto& c : cases) EXPECT_EQ(c.Expected, ValueOf(e, c.Text)) << c.Text.substr(0, 40);
  });
}

// Once Value has ended, with a value or an error, the component holds what an ordinary text
// leaves, however long the text before was.
TEST(ExpressionLimits, LongTextLeavesNoRoomBehind) {
  constexpr int kTerms = 500000;  // a million tokens
  const std::string sum = "1" + Repeat("+1", kTerms);
  const struct {
    std::string Text;
    std::string Expected;
  } cases[] = {
      {sum, Describe(kTerms + 1)},
      {sum + "+", "Exception: Calculate error: syntax tree fault."},  // raised while evaluating
      {sum + "?", "Exception: Parse error: illegal character \"?\" at position " +
                      std::to_string(sum.size() + 1) + "."},  // raised once every token is read
  };
  TFatExpression e(nullptr);
  ASSERT_EQ(Describe(2), ValueOf(e, "1+1"));
  const size_t ordinary = test::HeapBytesInUse();
  for (const auto& c : cases) {
    EXPECT_EQ(c.Expected, ValueOf(e, c.Text));
    EXPECT_EQ(Describe(2), ValueOf(e, "1+1"));
    EXPECT_LT(test::HeapBytesInUse(), ordinary + kOneMegabyte) << c.Expected;
  }
}

TEST(ExpressionLimits, DeepRecursionOfUserFunctions) {
  OnSmallStack(kOneMegabyte, [] {
    TFatExpression e(nullptr);
    e.SetFunctions({"f(x)=g(x+1)*1", "g(x)=(f(x))"});
    EXPECT_EQ(std::string("Exception: ") + kCallDepthMessage, ValueOf(e, "f(1)"));
    // The body of each level may itself be long.
    e.SetFunctions({"f(x)=" + Repeat("(", 1000) + "f(x)" + Repeat(")", 1000)});
    EXPECT_EQ(std::string("Exception: ") + kCallDepthMessage, ValueOf(e, "f(1)"));
  });
}

}  // namespace
}  // namespace zalto
