// Placeholder until the evaluator lands: construction only.
#include "expression/FatExpression.h"

#include "rtl/Exceptions.h"

namespace zalto {

TFatExpression::TFatExpression(void*) : FInfo("TFatExpression") {}
TFatExpression::~TFatExpression() = default;
double TFatExpression::Value() { throw rtl::Exception("not implemented"); }
void TFatExpression::Evaluate() {}
void TFatExpression::DoEvaluate(const std::string&, const std::vector<double>&, double&) {}
void TFatExpression::DoVariable(const std::string&, double&) {}

}  // namespace zalto
