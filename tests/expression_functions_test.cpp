// User functions, the callbacks, the evaluation order and the component's properties.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "expression/ExpFunction.h"
#include "expression/FatExpression.h"
#include "rtl/Exceptions.h"
#include "tests/expression_reference.h"

namespace zalto {
namespace {

using reference::Describe;
using reference::ValueOf;

struct TCase {
  const char* Text;
  std::string Expected;  // "= value" or "class: message"
};

std::string V(double v) { return Describe(v); }

void Expect(TFatExpression& e, const std::vector<TCase>& cases) {
  for (const TCase& c : cases) EXPECT_EQ(c.Expected, ValueOf(e, c.Text)) << "text: " << c.Text;
}

// Each case: the Functions lines, then texts with their outcomes.
struct TFunctionCase {
  std::vector<std::string> Lines;
  std::vector<TCase> Cases;
};

TEST(ExpressionFunctions, LinesAndCalls) {
  const std::string kSyntaxFault = "Exception: Compile error: syntax fault.";
  const TFunctionCase cases[] = {
      {{}, {{"f(2)+[x]", V(0)}, {"f", V(0)}}},
      {{"f=2*3"}, {{"f", V(6)}, {"F", V(6)}, {"f+1", V(7)}, {"f(5)", V(6)}}},
      {{"sq(x)=x*x"}, {{"sq(3)", V(9)}, {"SQ(3)", V(9)}, {"sq(sq(2))", V(16)}}},
      {{"sq(x)=X*X"}, {{"sq(3)", V(9)}}},
      // Extra arguments are ignored; a parameter without an argument is worth 0.
      {{"add(a;b)=a+b"}, {{"add(1;2)", V(3)}, {"add(1;2;3)", V(3)}, {"add(1)", V(1)}, {"add", V(0)}, {"add()", kSyntaxFault}}},
      {{"  f = 1  "}, {{"f", V(1)}}},
      {{"", " \t ", "no equals sign", "f=4"}, {{"f", V(4)}}},
      // Lines after the matching one are never parsed.
      {{"g=1", "1x=2"}, {{"g", V(1)}, {"h", "Exception: Function \"1x=2\" is not valid."}}},
      {{"=5"}, {{"x", "Exception: Function \"=5\" is not valid."}}},
      {{"f(a b)=a"}, {{"f(1)", "Exception: Function parse error: delimitor \";\" expected between arguments."}}},
      {{"f x y z=1"}, {{"f", "Exception: Function parse error: delimitor \";\" expected between arguments."}}},
      {{"f(a=1"}, {{"f", "Exception: Function header \"f(a\" is not valid."}}},
      {{"f)=1"}, {{"f", "Exception: Function header \"f)\" is not valid."}}},
      {{" f x(y)=1"}, {{"f", "Exception: Function header \" f x(y)\" is not valid."}}},
      {{"f((a)=1"}, {{"f", "Exception: Function header \"f((a)\" is not valid."}}},
      {{"  f &=1"}, {{"f", "Exception: Parse error: illegal character \"&\" at position 3."}}},
      {{"f()=5"}, {{"f", V(5)}, {"f()", kSyntaxFault}}},
      {{"f x y=x+y"}, {{"f(1;2)", V(1)}}},
      {{"f x y;z=y*10+z"}, {{"f(1;2)", V(12)}}},
      {{"f(1;a)=a"}, {{"f(7)", V(7)}}},
      {{"f(a)junk=a"}, {{"f(3)", V(3)}}},
      {{"f(a;;b)=a-b"}, {{"f(5;2)", V(3)}}},
      // A parameter hides a function of the same name.
      {{"p(f)=f", "f=100"}, {{"p(3)", V(3)}, {"f", V(100)}}},
      {{"h(x)=x+k", "k=10"}, {{"h(1)", V(11)}}},
      // Errors of a body surface only when the function is called.
      {{"bad=1/0"}, {{"1", V(1)}, {"bad", "Exception: Calculate error: \"1.00 / 0.00\" divison by zero."}}},
      {{"f=3 4", "g=2"}, {{"g", V(2)}, {"f", kSyntaxFault}}},
      {{"f=x=1"}, {{"f", "Exception: Parse error: illegal character \"=\" at position 2."}}},
      {{}, {{"f(1/0)", "Exception: Calculate error: \"1.00 / 0.00\" divison by zero."}}},
  };
  for (const TFunctionCase& c : cases) {
    TFatExpression e(nullptr);
    e.SetFunctions(c.Lines);
    SCOPED_TRACE(c.Lines.empty() ? std::string("(no lines)") : c.Lines[0]);
    Expect(e, c.Cases);
  }
}

TEST(ExpressionFunctions, Variables) {
  TFatExpression e(nullptr);
  e.SetFunctions({"g(x)=x+[v]"});
  std::vector<std::string> asked;
  e.SetOnVariable([&](TFatExpression* sender, const std::string& name, double& value, bool& done) {
    EXPECT_EQ(&e, sender);
    EXPECT_EQ(0, value);
    EXPECT_FALSE(done);
    asked.push_back(name);
    if (name == "v") value = 5;
  });
  // A variable in a function body is always 0, and the callback is not asked.
  Expect(e, {{"[v]", V(5)}, {"g(1)", V(1)}, {"[v]+g(1)", V(6)}, {"[ a b ]", V(0)}});
  EXPECT_EQ((std::vector<std::string>{"v", "v", " a b "}), asked);
}

TEST(ExpressionFunctions, EvaluateOrder) {
  TFatExpression e(nullptr);
  e.SetFunctions({"f=1", "g(x)=x*2"});
  bool setDone = true;
  std::vector<std::string> asked;
  e.SetOnEvaluate([&](TFatExpression* sender, const std::string& name, const std::vector<double>& args,
                      int32_t count, double& value, bool& done) {
    EXPECT_EQ(&e, sender);
    EXPECT_EQ(static_cast<int32_t>(args.size()), count);
    EXPECT_EQ(0, value);
    EXPECT_FALSE(done);
    asked.push_back(name);
    value = 40 + count;
    done = setDone;
  });

  EXPECT_EQ(eoInternalFirst, e.EvaluateOrder());
  // Internal first: asked only for names no line defines; its value counts without Done.
  setDone = false;
  Expect(e, {{"f", V(1)}, {"g(3)", V(6)}, {"u(1;2)", V(42)}, {"g(u)", V(80)}});
  EXPECT_EQ((std::vector<std::string>{"u", "u"}), asked);

  // Event first: asked first; a line is used only when it does not set Done, and a name no
  // line defines is then 0 whatever it wrote.
  e.SetEvaluateOrder(eoEventFirst);
  asked.clear();
  setDone = true;
  Expect(e, {{"f", V(40)}, {"g(3)", V(41)}});
  setDone = false;
  Expect(e, {{"f", V(1)}, {"g(3)", V(6)}, {"u", V(0)}, {"g(u)", V(0)}});
  EXPECT_EQ((std::vector<std::string>{"f", "g", "f", "g", "u", "u", "g"}), asked);
}

TEST(ExpressionFunctions, CallbackErrorsPassUnchanged) {
  TFatExpression e(nullptr);
  e.SetOnVariable([](TFatExpression*, const std::string&, double&, bool&) { throw std::runtime_error("host"); });
  e.SetOnEvaluate([](TFatExpression*, const std::string&, const std::vector<double>&, int32_t, double&, bool&) {
    throw rtl::EConvertError("from the host");
  });
  e.SetText("1+[x]");
  EXPECT_THROW(e.Value(), std::runtime_error);
  e.SetText("1+x");
  EXPECT_THROW(e.Value(), rtl::EConvertError);
}

// A handler may evaluate another text on the same component while a Value is in progress: both
// values come out right, and so does the next Value, also after a failed one.
TEST(ExpressionFunctions, ValueInsideAHandler) {
  TFatExpression e(nullptr);
  e.SetOnVariable([](TFatExpression* sender, const std::string& name, double& value, bool&) {
    const std::string outer = sender->Text();
    sender->SetText(name);
    value = sender->Value();
    sender->SetText(outer);
  });
  const std::string kDivision = "Exception: Calculate error: \"1.00 / 0.00\" divison by zero.";
  Expect(e, {{"2*[3+4]-1", V(13)},
             {"[1]+([2*5]/4)", V(3.5)},
             {"1+[1/0]", kDivision},
             {"7-[2^3]", V(-1)},
             {"(1", "Exception: Compile error: syntax fault."},
             {"1+1", V(2)}});
}

TEST(ExpressionFunctions, RecursionEndsWithAnError) {
  const std::string kDepth = std::string("Exception: ") + kCallDepthMessage;
  const TFunctionCase cases[] = {
      {{"f=f"}, {{"f", kDepth}}},
      {{"f(x)=1+f(x+1)"}, {{"f(1)", kDepth}, {"2", V(2)}}},
      {{"a=b+1", "b=a+1"}, {{"a", kDepth}}},
      {{"f(x)=f(x)", "g=1"}, {{"g", V(1)}}},
  };
  for (const TFunctionCase& c : cases) {
    TFatExpression e(nullptr);
    e.SetFunctions(c.Lines);
    Expect(e, c.Cases);
  }
  // A callback that stops the recursion by setting Done: 1 + 2 + ... + n, n nested calls.
  TFatExpression e(nullptr);
  e.SetFunctions({"sum(n)=n+sum(n-1)"});
  e.SetEvaluateOrder(eoEventFirst);
  e.SetOnEvaluate([](TFatExpression*, const std::string&, const std::vector<double>& args, int32_t,
                     double& value, bool& done) {
    done = args[0] <= 0;
    value = 0;
  });
  Expect(e, {{"sum(100)", V(5050)}, {"sum(101)", kDepth}, {"sum(100)+sum(3)", V(5056)}});
}

TEST(ExpressionFunctions, ComponentProperties) {
  TFatExpression e(nullptr);
  EXPECT_EQ("", e.Text());
  EXPECT_NE(std::string::npos, e.Info().find("TFatExpression"));
  const std::string info = e.Info();
  e.SetInfo("something else");
  EXPECT_EQ(info, e.Info());
  EXPECT_TRUE(e.Functions().empty());
  EXPECT_FALSE(e.OnEvaluate());
  EXPECT_FALSE(e.OnVariable());
  EXPECT_EQ(0, e.Value());

  // Functions takes a copy; its lines can be edited in place.
  std::vector<std::string> lines{"f=1"};
  e.SetFunctions(lines);
  lines[0] = "f=2";
  e.SetText("f");
  EXPECT_EQ(1, e.Value());
  e.Functions()[0] = "f=3";
  EXPECT_EQ(3, e.Value());
  // Every read evaluates the current text anew.
  e.SetText("f+1");
  EXPECT_EQ(4, e.Value());
  EXPECT_EQ("f+1", e.Text());
}

TEST(ExpressionFunctions, DefinitionParts) {
  TFunction f(nullptr);
  f.SetDefinition(" add (a; b) = a+b=c");
  EXPECT_EQ("add", f.Name());
  EXPECT_EQ(" a+b=c", f.Body());
  EXPECT_EQ(" add (a; b) = a+b=c", f.Definition());
  EXPECT_EQ((std::vector<std::string>{"a", "b"}), f.Params());
  f.SetDefinition("nothing");
  EXPECT_EQ("", f.Name());
  EXPECT_TRUE(f.Params().empty());
}

}  // namespace
}  // namespace zalto
