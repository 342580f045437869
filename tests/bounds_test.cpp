// Tolerance bounds: assembling and evaluating an item's expression groups, clamps, sentinels,
// absent groups per table, the limit's Head taken over by an empty bound, and the item
// accessors.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "TestSupport.h"

using namespace zalto;

namespace {

constexpr double kLowerSentinel = -9999999999.0;
constexpr double kUpperSentinel = 9999999999.0;
constexpr double kAbsentLower = -999999999.0;

using TEval = double (TAutoZalto::*)(int32_t, int32_t);

struct NamedEval {
  const char* Name;
  TEval Eval;
  bool Lower;
};
const NamedEval kEvals[] = {
    {"EvalLowerLimit", &TAutoZalto::EvalLowerLimit, true},
    {"EvalUpperLimit", &TAutoZalto::EvalUpperLimit, false},
    {"EvalUpperBound", &TAutoZalto::EvalUpperBound, false},
    {"EvalLowerBound", &TAutoZalto::EvalLowerBound, true},
};

// The lists of the six tables, handed to the generator.
class BoundsTest : public ::testing::Test {
protected:
  BoundsTest() {
    Z.SetMylist_Mtable(Tables[0]);
    Z.SetMylist_Ctable1(Tables[1]);
    Z.SetMylist_Ctable2(Tables[2]);
    Z.SetMylist_Ctable3(Tables[3]);
    Z.SetMylist_Ctable4(Tables[4]);
    Z.SetMylist_Ctable5(Tables[5]);
  }
  void SetParams(std::initializer_list<std::pair<int, std::string>> values, uint8_t fill = 0) {
    const TParamBlock block = test::Params(values, fill);
    Z.SetParamBlock(&block);
  }
  double Eval(TEval eval, int32_t index, int32_t tableNo) { return (Z.*eval)(index, tableNo); }
  const std::string& LastText() const { return Z.Expression()->Text(); }

  test::Fixture F;
  TAutoZalto& Z = *F.Generator;
  test::ItemList Tables[6];
};

// The same group in all four places of an item.
test::Item AllFour(const test::Group& g) {
  return test::Item().LowerLimit(g).LowerBound(g).UpperLimit(g).UpperBound(g);
}

std::string MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const rtl::Exception& e) {
    return std::string(e.ClassName()) + ": " + e.Message();
  }
  return "no error";
}

TEST_F(BoundsTest, WholeGroups) {
  const test::Group full{"10", "+", "*", "-", "2", "3", "2"};
  const struct {
    test::Group G;
    const char* Text;
    double Lower, Upper;
  } cases[] = {
      {{"5,"}, "+0", 5, 0},
      {{"3,2"}, "2+0", 3, 2},
      {{"3,5"}, "5+0", 5, 3},
      {{"-", "", "", "", "1"}, "-0.02+0", -0.02, -0.02},
      {{"-"}, "-+0", kLowerSentinel, kUpperSentinel},  // rejected by the evaluator
      {full, "10+0.5*2-0.25+0", 10.75, 10.75},
      {{"a+1"}, "a+1+0", 1, 1},       // names are worth 0
      {{"7,a/0"}, "a/0+0", 7, 7},     // division by zero gives the sentinel, the clamp wins
      {{"-2E10,a/0"}, "a/0+0", kLowerSentinel, -2E10},
      {{"2E10,a/0"}, "a/0+0", 2E10, kUpperSentinel},
      {{"-100000", "*", "", "", "", "", "1000000"}, "-100000*1000000+0", kLowerSentinel, -1E11},
      {{"100000", "*", "", "", "", "", "1000000"}, "100000*1000000+0", 1E11, kUpperSentinel},
      {{"2", "", "", "", "4"}, "2+0", 2, 2},  // an empty parameter text adds nothing
  };
  SetParams({{1, "0.02"}, {2, "0.5"}, {3, "0.25"}});
  for (const auto& c : cases) {
    Tables[0].Add(AllFour(c.G));
    const int32_t index = static_cast<int32_t>(&c - cases);
    for (const auto& e : kEvals) {
      EXPECT_EQ(Eval(e.Eval, index, 1), e.Lower ? c.Lower : c.Upper) << e.Name << " " << c.G.Head;
      EXPECT_EQ(LastText(), c.Text) << e.Name << " " << c.G.Head;
    }
  }
}

TEST_F(BoundsTest, AbsentGroupPerTable) {
  // Every piece but Head filled, even a malformed index: nothing is read or evaluated.
  const test::Group headless{"", "+", "*", "-", "x", "y", "5"};
  for (int t = 0; t < 6; ++t) Tables[t].Add(AllFour(headless));
  Tables[1].AddNull();  // a null entry reads as an all-empty record
  Z.Expression()->SetText("before");
  for (int32_t tableNo = 1; tableNo <= 6; ++tableNo) {
    for (const auto& e : kEvals) {
      const double absent = e.Lower && tableNo != 1 ? kAbsentLower : 0;
      EXPECT_EQ(Eval(e.Eval, 0, tableNo), absent) << e.Name << " table " << tableNo;
    }
  }
  for (const auto& e : kEvals) EXPECT_EQ(Eval(e.Eval, 1, 2), e.Lower ? kAbsentLower : 0) << e.Name;
  EXPECT_EQ(LastText(), "before");
  EXPECT_TRUE(Tables[0][0].LowerBound.Head.Empty());
  EXPECT_TRUE(Tables[0][0].UpperBound.Head.Empty());
}

TEST_F(BoundsTest, TableNumberOutsideOneToSixReadsNothing) {
  Tables[0].Add(test::Item().Limits("5,", "3,2").Bounds("5,", "3,2").ValueA("x").Factor("y"));
  Z.Expression()->SetText("before");
  for (int32_t tableNo : {0, 7, -1}) {
    for (int32_t index : {0, -1, 99}) {
      for (const auto& e : kEvals) EXPECT_EQ(Eval(e.Eval, index, tableNo), 0) << e.Name;
      EXPECT_EQ(Z.GetItemValueA(index, tableNo), 0);
      EXPECT_EQ(Z.GetItemFactor(index, tableNo), 0);
      EXPECT_TRUE(Z.IsNotBasicItem(index, tableNo));
      EXPECT_EQ(Z.ItemExcludeFlag(index, tableNo), 0);
    }
  }
  EXPECT_EQ(LastText(), "before");
}

TEST_F(BoundsTest, IndexOutsideTheList) {
  Tables[0].Add(test::Item().Limits("1", "2"));
  const std::function<void()> actions[] = {
      [&] { Z.EvalLowerLimit(1, 1); }, [&] { Z.EvalUpperLimit(1, 1); },
      [&] { Z.EvalUpperBound(1, 1); }, [&] { Z.EvalLowerBound(1, 1); },
      [&] { Z.IsNotBasicItem(1, 1); }, [&] { Z.ItemExcludeFlag(1, 1); },
      [&] { Z.GetItemValueA(1, 1); },  [&] { Z.GetItemFactor(1, 1); },
  };
  for (const auto& action : actions)
    EXPECT_EQ(MessageOf(action), "EListError: List index out of bounds (1)");
  EXPECT_EQ(MessageOf([&] { Z.EvalLowerLimit(-1, 1); }), "EListError: List index out of bounds (-1)");
  // A continuation table whose list the host never set counts as empty.
  Z.SetMylist_Ctable3(nullptr);
  EXPECT_EQ(MessageOf([&] { Z.EvalUpperLimit(0, 4); }), "EListError: List index out of bounds (0)");
}

TEST_F(BoundsTest, ConversionErrorsLeaveTheOperation) {
  Tables[0].Add(AllFour({",5"}));                       // empty clamp text
  Tables[0].Add(AllFour({"2", "", "", "", "x"}));       // malformed first index
  Tables[0].Add(AllFour({"2", "", "", "", "1", "1 "})); // malformed second index
  Tables[0].Add(AllFour({"1E400,2"}));                  // a clamp beyond the double range
  SetParams({{1, "3"}});
  for (const auto& e : kEvals) {
    EXPECT_EQ(MessageOf([&] { Eval(e.Eval, 0, 1); }),
              "EConvertError: '' is not a valid floating point value") << e.Name;
    EXPECT_EQ(MessageOf([&] { Eval(e.Eval, 1, 1); }),
              "EConvertError: 'x' is not a valid integer value") << e.Name;
    EXPECT_EQ(MessageOf([&] { Eval(e.Eval, 2, 1); }),
              "EConvertError: '1 ' is not a valid integer value") << e.Name;
    EXPECT_EQ(MessageOf([&] { Eval(e.Eval, 3, 1); }), "EOverflow: Floating point overflow") << e.Name;
  }
}

TEST_F(BoundsTest, ClampReadWithTheLocaleSeparator) {
  Tables[0].Add(AllFour({"1.5,2"}));
  Tables[0].Add(AllFour({"3,2"}));
  Tables[0].Add(AllFour({"1,5,2"}));  // the first "," ends the clamp: "5,2" reaches the evaluator
  {
    test::SeparatorScope comma(',');
    EXPECT_EQ(MessageOf([&] { Z.EvalLowerLimit(0, 1); }),
              "EConvertError: '1.5' is not a valid floating point value");
    EXPECT_EQ(Z.EvalLowerLimit(1, 1), 3);
    EXPECT_EQ(Z.EvalUpperLimit(1, 1), 2);
    Z.EvalUpperLimit(2, 1);
    EXPECT_EQ(LastText(), "5,2+0");
  }
  test::SeparatorScope dot('.');
  EXPECT_EQ(Z.EvalLowerLimit(0, 1), 2);
  EXPECT_EQ(Z.EvalUpperLimit(0, 1), 1.5);
}

TEST_F(BoundsTest, ParameterIndices) {
  // Indices that name none of the nine texts add nothing, like an empty text; the reserved
  // bytes of the record are never read.
  Tables[0].Add(AllFour({"2", "", "", "", "0"}));
  Tables[0].Add(AllFour({"2", "", "", "", "10"}));
  Tables[0].Add(AllFour({"2", "", "", "", "-1", "999"}));
  Tables[0].Add(AllFour({"2", "+", "", "", "9", "$1", "*"}));  // "$1" reads as 1
  SetParams({{1, "5"}, {9, "0.5"}}, 0x33);
  for (int32_t index = 0; index < 3; ++index) {
    EXPECT_EQ(Z.EvalUpperLimit(index, 1), 2) << index;
    EXPECT_EQ(LastText(), "2+0") << index;
  }
  EXPECT_EQ(Z.EvalUpperLimit(3, 1), 4.5);
  EXPECT_EQ(LastText(), "2+0.5*5+0");
}

TEST_F(BoundsTest, EverythingIsReadAfresh) {
  Tables[2].Add(AllFour({"1", "", "", "", "3"}));
  EXPECT_EQ(Z.EvalUpperLimit(0, 3), 1);  // no parameter record yet: every text empty
  EXPECT_EQ(LastText(), "1+0");
  SetParams({{3, "+4"}});
  EXPECT_EQ(Z.EvalUpperLimit(0, 3), 5);
  EXPECT_EQ(LastText(), "1+4+0");
  SetParams({{3, "+6"}});
  EXPECT_EQ(Z.EvalLowerLimit(0, 3), 7);
  Tables[2][0].LowerLimit.Head.Assign("8,1");
  EXPECT_EQ(Z.EvalLowerLimit(0, 3), 8);
}

TEST_F(BoundsTest, EmptyBoundTakesTheLimitsHead) {
  const struct {
    TEval Eval;
    TExprGroup TCheckItem::*Limit;
    TExprGroup TCheckItem::*Bound;
    double Result;
  } sides[] = {
      {&TAutoZalto::EvalUpperBound, &TCheckItem::UpperLimit, &TCheckItem::UpperBound, 3},
      {&TAutoZalto::EvalLowerBound, &TCheckItem::LowerLimit, &TCheckItem::LowerBound, 9},
  };
  for (const auto& s : sides) {
    test::ItemList list;
    Z.SetMylist_Ctable1(list);
    TCheckItem item{};
    (item.*s.Limit).Head.Assign("9,2");
    (item.*s.Limit).Op1.Assign("-");  // not taken over
    (item.*s.Bound).Op1.Assign("+");
    (item.*s.Bound).Constant.Assign("1");
    std::memset((item.*s.Bound).Head.Chars, 'X', 10);  // bytes behind the text stay
    list.Add(item);
    // The bound's own pieces with the limit's Head: "2+1+0" = 3, combined with the clamp 9.
    EXPECT_EQ(Eval(s.Eval, 0, 2), s.Result);
    EXPECT_EQ(LastText(), "2+1+0");
    const TExprGroup& bound = list[0].*s.Bound;
    EXPECT_TRUE(bound.Head.Equals("9,2"));
    EXPECT_EQ(std::string(bound.Head.Chars, 10), "9,2XXXXXXX");
    EXPECT_TRUE(bound.Op1.Equals("+"));
    EXPECT_TRUE(bound.Constant.Equals("1"));
    // The bound now has a Head of its own: a changed limit no longer reaches it.
    (list[0].*s.Limit).Head.Assign("5");
    EXPECT_EQ(Eval(s.Eval, 0, 2), s.Result);
    EXPECT_TRUE(bound.Head.Equals("9,2"));
  }
}

TEST_F(BoundsTest, HeadTakenOverAlsoWhenTheEvaluationFails) {
  Tables[0].Add(test::Item().UpperLimit({"-"}).LowerLimit({"5", "", "", "", "1"}).LowerBound(
      {"", "", "", "", "zz"}));
  // "-+0" is rejected: the sentinel, but the Head stays taken over.
  EXPECT_EQ(Z.EvalUpperBound(0, 1), kUpperSentinel);
  EXPECT_TRUE(Tables[0][0].UpperBound.Head.Equals("-"));
  // The bound's own malformed index raises after the take-over.
  EXPECT_EQ(MessageOf([&] { Z.EvalLowerBound(0, 1); }),
            "EConvertError: 'zz' is not a valid integer value");
  EXPECT_TRUE(Tables[0][0].LowerBound.Head.Equals("5"));
}

TEST_F(BoundsTest, BothHeadsEmptyWritesNothing) {
  Tables[3].Add(test::Item().UpperBound({"", "+"}).LowerBound({"", "+"}));
  const TCheckItem before = Tables[3][0];
  EXPECT_EQ(Z.EvalUpperBound(0, 4), 0);
  EXPECT_EQ(Z.EvalLowerBound(0, 4), kAbsentLower);
  EXPECT_EQ(std::memcmp(&before, &Tables[3][0], sizeof(TCheckItem)), 0);
}

TEST_F(BoundsTest, ItemAccessors) {
  Tables[5].Add(test::Item().Basic().ValueA("1.5").Factor(" 1.25 ").Excluded(0));
  Tables[5].Add(test::Item().Kind(std::string(kBasicItemKind) + " ").ValueA("-2").Factor("1E2").Excluded(2));
  Tables[5].Add(test::Item().ValueA("abc").Factor("").Excluded(1));
  Tables[5].AddNull();
  EXPECT_FALSE(Z.IsNotBasicItem(0, 6));
  EXPECT_TRUE(Z.IsNotBasicItem(1, 6));  // a trailing blank makes it another kind
  EXPECT_TRUE(Z.IsNotBasicItem(2, 6));
  EXPECT_TRUE(Z.IsNotBasicItem(3, 6));
  EXPECT_EQ(Z.ItemExcludeFlag(0, 6), 0);
  EXPECT_EQ(Z.ItemExcludeFlag(1, 6), 2);
  EXPECT_EQ(Z.ItemExcludeFlag(2, 6), 1);
  EXPECT_EQ(Z.ItemExcludeFlag(3, 6), 0);
  {
    test::SeparatorScope dot('.');
    EXPECT_EQ(Z.GetItemValueA(0, 6), 1.5);
    EXPECT_EQ(Z.GetItemFactor(0, 6), 1.25);
    EXPECT_EQ(Z.GetItemValueA(1, 6), -2);
    EXPECT_EQ(Z.GetItemFactor(1, 6), 100);
    EXPECT_EQ(MessageOf([&] { Z.GetItemValueA(2, 6); }),
              "EConvertError: 'abc' is not a valid floating point value");
    EXPECT_EQ(MessageOf([&] { Z.GetItemFactor(2, 6); }),
              "EConvertError: '' is not a valid floating point value");
  }
  test::SeparatorScope comma(',');
  Tables[5][0].Factor.Assign("1,5");
  EXPECT_EQ(Z.GetItemFactor(0, 6), 1.5);
  EXPECT_EQ(MessageOf([&] { Z.GetItemValueA(0, 6); }),
            "EConvertError: '1.5' is not a valid floating point value");
}

}  // namespace
