// Arbitrary bytes as the evaluator's text, with a few user functions and a variable callback:
// only the library's exceptions may come out. Short texts are also evaluated by the plain
// recursive model of the syntax tree, and both must give the same value or the same error.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "expression/FatExpression.h"
#include "rtl/Exceptions.h"
#include "tests/expression_reference.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static zalto::TFatExpression* e = [] {
    auto* x = new zalto::TFatExpression(nullptr);
    x->SetFunctions({"sq(x)=x*x", "add(a;b)=a+b", "f=2*3", "rec(n)=rec(n-1)+1", "g(x)=x+[v]+k",
                     "bad=1/0", "k=10", "h x y=x*y", "twice(x)=twice(x)+twice(x)", "1x=2"});
    x->SetOnVariable([](zalto::TFatExpression*, const std::string& name, double& value, bool&) {
      value = static_cast<double>(name.size()) - 1.5;
    });
    return x;
  }();
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string outcome = zalto::reference::ValueOf(*e, text);
  if (size <= 300) {
    const std::string expected =
        zalto::reference::Outcome([&] { return zalto::reference::Evaluate(*e, text); });
    if (outcome != expected) {
      std::fprintf(stderr, "text:      %s\nevaluator: %s\nmodel:     %s\n", text.c_str(), outcome.c_str(),
                   expected.c_str());
      std::abort();
    }
  }
  return 0;
}
