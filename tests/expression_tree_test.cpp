// The syntax tree: priorities and shape, empty operands, parentheses, calls, numbers, the power
// and the factorial, the messages and the order in which errors are found.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "expression/ExpNode.h"
#include "expression/FatExpression.h"
#include "rtl/Exceptions.h"
#include "tests/TestSupport.h"
#include "tests/expression_reference.h"

namespace zalto {
namespace {

using reference::Describe;
using reference::ValueOf;

struct TValueCase {
  const char* Text;
  double Expected;
};
struct TErrorCase {
  const char* Text;
  std::string Expected;  // "class: message"
};

void ExpectValues(const std::vector<TValueCase>& cases) {
  TFatExpression e(nullptr);
  for (const TValueCase& c : cases) EXPECT_EQ(Describe(c.Expected), ValueOf(e, c.Text)) << "text: " << c.Text;
}
void ExpectErrors(const std::vector<TErrorCase>& cases) {
  TFatExpression e(nullptr);
  for (const TErrorCase& c : cases) EXPECT_EQ(c.Expected, ValueOf(e, c.Text)) << "text: " << c.Text;
}

const std::string kSyntaxFault = "Exception: Compile error: syntax fault.";
const std::string kMismatch = "Exception: Compile error: parenthesis mismatch.";
const std::string kFunctionParse = "Exception: Function parse error.";
const std::string kTreeFault = "Exception: Calculate error: syntax tree fault.";
const std::string kOverflow = "EOverflow: Floating point overflow";
const std::string kInvalid = "EInvalidOp: Invalid floating point operation";
const std::string kZeroDivide = "EZeroDivide: Floating point division by zero";

TEST(ExpressionTree, PrioritiesAndLeftAssociation) {
  ExpectValues({
      {"2+3*4", 14}, {"2*3+4", 10}, {"(2+3)*4", 20}, {"10-4-3", 3}, {"2-3+4", 3},
      {"8/4/2", 1}, {"2^3^2", 64},
      // "+" binds more loosely than "-", "*" more loosely than "/".
      {"5-2+1", 4}, {"5+2-1", 6}, {"12/2*3", 18}, {"12*2/3", 8}, {"2*3/4*5", 7.5},
      {"1-2-3+4-5", -5},  // (1-2-3)+(4-5)
  });
}

TEST(ExpressionTree, EmptyOperandsParenthesesAndPostfix) {
  ExpectValues({
      {"-3", -3}, {"+3", 3}, {"*3", 0}, {"/3", 0}, {"^3", 0}, {"-2^2", -4}, {"2*(-3)", -6},
      {"2^(-1)", 0.5}, {"(5)", 5}, {"((5))", 5}, {"2*(3)", 6}, {"-(5)", -5}, {"()", 0},
      {"2*()", 0}, {"2+(", 2}, {"2+;", 2}, {"(((2)))*(((3)))", 6}, {"(1)+(2)", 3},
      {"3!", 6}, {"3!!", 720}, {"2^3!", 64}, {"3!^2", 36}, {"1!", 1}, {"0!", 0},
      {"(-2)!", -2}, {"2.5!", 2}, {"3.5!", 24},
      {"(4294967298)!", 2},  // the low 32 bits of the rounded value
      {"[x] 5", 0}, {"[a](2)", 0}, {"f(2)+[x]", 0}, {"", 0}, {" \t ", 0},
  });
}

TEST(ExpressionTree, Numbers) {
  ExpectValues({
      {"12", 12}, {"0.5", 0.5}, {".5", 0.5}, {"5.", 5}, {".", 0}, {"1E3", 1000}, {"1E-3", 0.001},
      {"1.5E2", 150}, {"1.5.2", 15}, {"2E", 2}, {"1.5E", 15}, {"1..2", 1}, {"2E+5", 7},
      {"1E5-3", 1}, {"1E-5-2", 1}, {"1E2.5", 1}, {"1E-", 1},
      {"0.1", 0.1}, {"0.3", 0.3}, {"1E22", 1e22}, {"4.35", 4.35},
      {"1E308", 1e308}, {"1E-320", 1e-320}, {"1E-5000", 0}, {"0E5000", 0},
      {"1E5120", std::numeric_limits<double>::infinity()},
      {"0.000000000000000000000000000000000001E36", 1},
      {"1E99999999999999999999", std::numeric_limits<double>::infinity()},
      {"1E-99999999999999999999", 0},
  });
  ExpectErrors({{"1E309", kOverflow}, {"1E4000", kOverflow}, {"1E5000", kOverflow},
                {"(1E5120)-1E5120", kInvalid}});
}

// Long digit strings: the value is the digit-by-digit extended accumulation, scaled by the
// power of ten, on both sides of 19 digits.
TEST(ExpressionTree, LongNumbersAccumulateInExtended) {
  const char* texts[] = {"999999999999999999",   "9999999999999999999",   "99999999999999999999",
                         "18446744073709551615", "18446744073709551617",  "1234567890123456789.5",
                         "0.12345678901234567890123", "12345678901234567890123456789E-7",
                         "98765432109876543219876.54321"};
  for (const char* text : texts) {
    rtl::Extended a = 0;
    int32_t scale = 0;
    bool point = false;
    const std::string t(text);
    size_t i = 0;
    for (; i < t.size() && t[i] != 'E'; ++i) {
      if (t[i] == '.') {
        point = true;
        continue;
      }
      a = rtl::XAdd(rtl::XMul(a, 10), t[i] - '0');
      if (point) --scale;
    }
    if (i < t.size()) scale += std::stoi(t.substr(i + 1));
    EXPECT_TRUE(test::SameBits(ScanNumber(t), rtl::ToDouble(rtl::ScalePow10(a, scale)))) << text;
  }
}

TEST(ExpressionTree, PowerAndFactorial) {
  ExpectValues({
      {"0^0", 1}, {"0^2", 0}, {"4^0.5", 2}, {"2^10", 1024}, {"2^0.5", std::sqrt(2.0)},
      {"(-2)^3", -8}, {"(-2)^(-2)", 0.25}, {"10^(-3)", 0.001}, {"2^(-1074)", 4.9406564584124654e-324},
      {"(-1)^2147483647", -1}, {"1^2147483648", 1}, {"1E5120^0", 1}, {"9^0.5", 3},
  });
  ExpectErrors({
      {"0^(-1)", kZeroDivide}, {"0^(-0.5)", kZeroDivide}, {"(-8)^(1/3)", kInvalid},
      {"10^309", kOverflow}, {"2^100000", kOverflow}, {"10^400.5", kOverflow},
      {"171!", kOverflow}, {"100000!", kOverflow}, {"2147483647!", kOverflow},
      {"1E20!", kInvalid},  // beyond the 64-bit range
  });
  double product = 1;
  for (int i = 2; i <= 170; ++i) product *= i;  // each partial product rounded to a double
  ExpectValues({{"170!", product}});
  EXPECT_EQ(0, Factorial(0));
  EXPECT_EQ(-5, Factorial(-5));
  EXPECT_EQ(120, Factorial(5));
  EXPECT_THROW(Factorial(171), rtl::EOverflow);
  EXPECT_THROW(Factorial(2147483647), rtl::EOverflow);
}

TEST(ExpressionTree, NonIntegralPowersGiveTheSameBitsOnEveryTarget) {
  // e^(exponent x ln base) in extended, by the processor's logarithm and power-of-two steps.
  const struct {
    const char* Text;
    uint64_t Bits;
  } cases[] = {
      {"10^0.3", 0x3fffec982d5bb8af},         {"2.5^1.5", 0x400f9f6e4990f227},
      {"7^(1/3)", 0x3ffe9b5dba58189d},        {"1.0001^10000.5", 0x4005bf0a8b622801},
      {"0.5^(-0.75)", 0x3ffae89f995ad3ad},    {"3^(-2.5)", 0x3fb06c22e8802d6e},
      {"1E300^1.02", 0x7f76c8e5ca239078},     {"123.456^0.5", 0x402638dee52c80ed},
      {"10^(-307.5)", 0x0016bd3d7ae36ea2},    {"0.99^100000.5", 0},
  };
  TFatExpression e(nullptr);
  for (const auto& c : cases) {
    double expected;
    std::memcpy(&expected, &c.Bits, sizeof expected);
    EXPECT_EQ(Describe(expected), ValueOf(e, c.Text)) << c.Text;
  }
  ExpectErrors({{"2^1024.5", kOverflow}});
}

TEST(ExpressionTree, ArithmeticIsExtendedBetweenDoubles) {
  // Each operator rounds its exact extended result once; the operands are doubles.
  ExpectValues({
      {"0.1+0.2", 0.30000000000000004}, {"1E308*10/10", 1e308}, {"1E308+(1E308)-1E308", 1e308},
  });
  // A node's value beyond the double range overflows, though its extended value is finite.
  ExpectErrors({{"1E308*10", kOverflow}, {"(1E308*10)/10", kOverflow}, {"(1E308)-(-1E308)", kOverflow}});
}

TEST(ExpressionTree, DivisionByZeroMessage) {
  ExpectErrors({
      {"1/0", "Exception: Calculate error: \"1.00 / 0.00\" divison by zero."},
      {"0/0", "Exception: Calculate error: \"0.00 / 0.00\" divison by zero."},
      {"(-7.125)/0", "Exception: Calculate error: \"-7.13 / 0.00\" divison by zero."},
      {"-7.125/0", "Exception: Calculate error: \"7.13 / 0.00\" divison by zero."},
      {"1/(0*(-1))", "Exception: Calculate error: \"1.00 / 0.00\" divison by zero."},
      {"(-0.004)/0", "Exception: Calculate error: \"0.00 / 0.00\" divison by zero."},
      {"12345.678/(1-1)", "Exception: Calculate error: \"12345.68 / 0.00\" divison by zero."},
  });
  test::SeparatorScope comma(',');
  ExpectErrors({
      {"1/0", "Exception: Calculate error: \"1,00 / 0,00\" divison by zero."},
      {"(-7.125)/0", "Exception: Calculate error: \"-7,13 / 0,00\" divison by zero."},
  });
}

TEST(ExpressionTree, MessagesOfCompileAndEvaluation) {
  ExpectErrors({
      {"3 4", kSyntaxFault}, {"(3", kSyntaxFault}, {"f()", kSyntaxFault}, {"((1)", kSyntaxFault},
      {"(1))", kMismatch}, {")(", kMismatch}, {")", "= 0"}, {"f(1)(2)", kFunctionParse},
      {"3+", kTreeFault}, {"(1/0)+", kTreeFault}, {"2*-3", kTreeFault}, {"2^-1", kTreeFault},
      {"3!2", kTreeFault}, {"!3", kTreeFault}, {"+", kTreeFault}, {"!", kTreeFault},
  });
}

TEST(ExpressionTree, Calls) {
  // The owner sees every call with its evaluated arguments, in the order of evaluation.
  TFatExpression e(nullptr);
  std::vector<std::string> calls;
  e.SetOnEvaluate([&](TFatExpression*, const std::string& name, const std::vector<double>& args,
                      int32_t count, double& value, bool&) {
    std::string call = name + "(";
    for (double a : args) call += Describe(a).substr(2) + ";";
    calls.push_back(call + ")" + std::to_string(count));
    value = static_cast<double>(args.size());
  });
  const struct {
    const char* Text;
    double Value;
    std::vector<std::string> Calls;
  } cases[] = {
      {"f(1;2)", 2, {"f(1;2;)2"}},
      {"f(;2)", 2, {"f(0;2;)2"}},
      {"f(1;)", 1, {"f(1;)1"}},
      {"f(;)", 1, {"f(0;)1"}},
      {"f(1( ", 1, {"f(1;)1"}},
      {"f(1;;2)", 2, {"f(1;2;)2"}},      // ";;" is one delimiter token
      {"f(1; ;2)", 3, {"f(1;0;2;)3"}},   // two delimiters: an empty argument between them
      {"g(f(1);h)+k", 2, {"f(1;)1", "h()0", "g(1;0;)2", "k()0"}},
      {"x", 0, {"x()0"}},
  };
  for (const auto& c : cases) {
    calls.clear();
    EXPECT_EQ(Describe(c.Value), ValueOf(e, c.Text)) << c.Text;
    EXPECT_EQ(c.Calls, calls) << c.Text;
  }
}

TEST(ExpressionTree, ErrorsComeInTheirOrder) {
  TFatExpression e(nullptr);
  std::vector<std::string> calls;
  e.SetOnEvaluate([&](TFatExpression*, const std::string& name, const std::vector<double>&,
                      int32_t, double& value, bool&) {
    calls.push_back(name);
    value = 0;
  });
  const struct {
    const char* Text;
    std::string Expected;
    std::vector<std::string> Calls;
  } cases[] = {
      // A parse error anywhere comes before every compile error.
      {"(3 4)+1 &", "Exception: Parse error: illegal character \"&\" at position 9.", {}},
      // The right operand is compiled first.
      {"(3 4)+f(1)(2)", kFunctionParse, {}},
      {"f(1)(2)+(3 4)", kSyntaxFault, {}},
      // An argument is compiled before the next one is cut off.
      {"f(3 4;1)(2)", kSyntaxFault, {}},
      {"f(1;3 4)(2)", kFunctionParse, {}},
      {"f((1;2))", kSyntaxFault, {}},  // the argument (1;2) has no operator and is no call
      // Every compile error comes before any evaluation.
      {"a/0+(3 4)", kSyntaxFault, {}},
      // Evaluation: left to right, arguments before the call; an operator node with the wrong
      // number of operands fails before its operands are evaluated.
      {"a(b)+c/0+d", "Exception: Calculate error: \"0.00 / 0.00\" divison by zero.", {"b", "a", "c"}},
      {"a+(b+)", kTreeFault, {"a"}},
      {"a(b)+3+", kTreeFault, {}},
      {"a(b+;c)", kTreeFault, {}},
      {"a(b;c+)", kTreeFault, {"b"}},
  };
  for (const auto& c : cases) {
    calls.clear();
    EXPECT_EQ(c.Expected, ValueOf(e, c.Text)) << c.Text;
    EXPECT_EQ(c.Calls, calls) << c.Text;
  }
}

TEST(ExpressionTree, TreeShape) {
  TExpParser parser;
  parser.SetText("a-b+c*d/e");
  parser.Tokenize();
  TExpTree tree(nullptr, nullptr, parser.Tokens());
  tree.Compile();
  // (a-b) + (c * (d/e)): the root is the "+", its right operand the "*".
  const TExpNode& root = tree.Node(0);
  EXPECT_EQ("+", parser.Tokens()[root.Token].Text);
  ASSERT_EQ(2, root.ChildCount);
  const TExpNode& left = tree.Node(root.FirstChild);
  const TExpNode& right = tree.Node(left.NextSibling);
  EXPECT_EQ("-", parser.Tokens()[left.Token].Text);
  EXPECT_EQ("*", parser.Tokens()[right.Token].Text);
  EXPECT_EQ("/", parser.Tokens()[tree.Node(tree.Node(right.FirstChild).NextSibling).Token].Text);
}

}  // namespace
}  // namespace zalto
