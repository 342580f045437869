// The evaluator's parse + evaluate (SetText + Value) side by side with muParser's SetExpr + Eval
// on tolerance-sized texts that both accept, and the evaluator alone on very long texts.
#include <benchmark/benchmark.h>
#include <muParser.h>

#include <string>

#include "expression/FatExpression.h"
#include "rtl/Exceptions.h"

namespace {

// Texts as the generator assembles them (a head, operators, parameters, a constant, "+0").
const char* const kTexts[] = {
    "10+0.5*2-0.25+0",
    "-0.02+0",
    "3.5^2/(1+2)*4-1E-3+0",
    "0.15+0",
    "(12.5-0.3)/2+0.05*4+0",
};

void Zalto(benchmark::State& state) {
  zalto::TFatExpression e(nullptr);
  const std::string text = kTexts[state.range(0)];
  for (auto _ : state) {
    e.SetText(text);
    benchmark::DoNotOptimize(e.Value());
  }
  state.SetLabel(text);
}

void MuParser(benchmark::State& state) {
  mu::Parser parser;
  const std::string text = kTexts[state.range(0)];
  for (auto _ : state) {
    parser.SetExpr(text);
    benchmark::DoNotOptimize(parser.Eval());
  }
  state.SetLabel(text);
}

BENCHMARK(Zalto)->DenseRange(0, 4);
BENCHMARK(MuParser)->DenseRange(0, 4);

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Very long texts: 100,000 chained operators or nested parentheses.
void ZaltoLong(benchmark::State& state) {
  const int n = 100000;
  const std::string texts[] = {"1" + Repeat("+1", n), Repeat("(", n) + "1" + Repeat(")", n),
                               Repeat("1-(", n) + "1" + Repeat(")", n), Repeat("f(", n) + "1" + Repeat(")", n)};
  const std::string& text = texts[state.range(0)];
  zalto::TFatExpression e(nullptr);
  for (auto _ : state) {
    e.SetText(text);
    benchmark::DoNotOptimize(e.Value());
  }
  state.SetLabel(text.substr(0, 12) + "...");
}
BENCHMARK(ZaltoLong)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
