// The tokenizer: token classes, continuation rules, blanks and illegal characters.
#include <gtest/gtest.h>

#include <string>

#include "expression/ExpParser.h"
#include "rtl/Exceptions.h"

namespace zalto {
namespace {

// The tokens of a text as "class:text" items separated by blanks (N number, P parenthesis,
// O operator, I identifier, D delimiter, V variable); an error as "error: message".
std::string Tokens(const std::string& text) {
  TExpParser parser;
  parser.SetText(text);
  std::string out;
  try {
    // An illegal character makes Tokenize raise, and the message replaces any tokens already
    // produced, so each case expects either a token list or an error, never both.
    parser.Tokenize();
  } catch (const rtl::Exception& e) {
    return "error: " + e.Message();
  }
  for (const TExpToken& t : parser.Tokens()) {
    if (!out.empty()) out += ' ';
    // The token type indexes this string directly, so type values 1 to 6 must keep the order
    // number, parenthesis, operator, identifier, delimiter, variable; a type of 0 prints as '?'.
    out += "?NPOIDV"[t.TokenType];
    out += ':';
    out += t.Text;
  }
  return out;
}

// Pairs an input text with the exact string Tokens should return, whether a token list or an error
// message.
struct TTokenCase {
  const char* Text;
  const char* Expected;
};

TEST(ExpressionTokenizer, SplitsTextsIntoClassifiedTokens) {
  const TTokenCase cases[] = {
      {"", ""},
      {" \t\r\n ", ""},
      {"  12.5+x ", "N:12.5 O:+ I:x"},
      {"a.b1$#@", "I:a.b1$#@"},
      {"_x", "I:_x"},
      {"f(1;;2)", "I:f P:( N:1 D:;; N:2 P:)"},
      {"f(1; ;2)", "I:f P:( N:1 D:; D:; N:2 P:)"},
      {"[a b+c]", "V:a b+c"},
      {"[a\tb&c]", "V:a\tb&c"},
      {"]x[", "V:x"},
      {"[]", "V:"},
      {"[abc", "V:abc"},
      {"x[", "I:x V:"},
      {"[a]]", "V:a V:"},
      {"2[x]", "N:2 V:x"},
      {"[x]2", "V:x N:2"},
      {"1E5-3", "N:1E5-3"},
      {"1E-5-2", "N:1E-5-2"},
      {"1.5E2", "N:1.5E2"},
      {"1E5+3", "N:1E5 O:+ N:3"},
      {"2E+5", "N:2E O:+ N:5"},
      {"2e5", "N:2 I:e5"},
      {"2-E", "N:2 O:- I:E"},
      {"E5", "I:E5"},
      {"5E", "N:5E"},
      {"5EE", "N:5E I:E"},
      {"1.2.3", "N:1.2.3"},
      {".", "N:."},
      {"3!!", "N:3 O:! O:!"},
      {"x1.5y", "I:x1.5y"},
      {"f (a)", "I:f P:( I:a P:)"},
      {"-+*/^!", "O:- O:+ O:* O:/ O:^ O:!"},
  };
  // EXPECT_EQ lets every case run after a failure, and the streamed text names the failing input.
  for (const TTokenCase& c : cases) EXPECT_EQ(c.Expected, Tokens(c.Text)) << "text: " << c.Text;
}

TEST(ExpressionTokenizer, IllegalCharacterRaisesWithPositionInTrimmedText) {
  // Positions count from 1 in the text after leading and trailing blanks are trimmed: "  2&3"
  // trims to "2&3", where "&" is character 2. A blank or tab inside the text is still illegal, as
  // "2\t3" shows.
  const TTokenCase cases[] = {
      {"@x", "Parse error: illegal character \"@\" at position 1."},
      {"2 & 3", "Parse error: illegal character \"&\" at position 3."},
      {"  2&3", "Parse error: illegal character \"&\" at position 2."},
      {"2\t3", "Parse error: illegal character \"\t\" at position 2."},
      {"\t\t1,5", "Parse error: illegal character \",\" at position 2."},
      {"x=1", "Parse error: illegal character \"=\" at position 2."},
      {"1+2 $", "Parse error: illegal character \"$\" at position 5."},
      {"2\xC3\xA9", "Parse error: illegal character \"\xC3\" at position 2."},
  };
  for (const TTokenCase& c : cases) EXPECT_EQ(std::string("error: ") + c.Expected, Tokens(c.Text)) << "text: " << c.Text;
}

TEST(ExpressionTokenizer, TokensBeforeAnErrorStayInTheList) {
  TExpParser parser;
  // The three tokens before "%" are "1", "+" and "x", so index 2 holds "x"; the blank before "%"
  // makes no token.
  parser.SetText("1+x %");
  EXPECT_THROW(parser.Tokenize(), rtl::Exception);
  ASSERT_EQ(3, parser.TokenCount());
  EXPECT_EQ("x", parser.Tokens()[2].Text);
}

TEST(ExpressionTokenizer, TokenByTokenReading) {
  TExpParser parser;
  // Text() returns the trimmed text, not the text as it was set.
  parser.SetText(" 1 +a ");
  EXPECT_EQ("1 +a", parser.Text());
  const TExpToken* t = parser.FirstToken();
  ASSERT_NE(nullptr, t);
  EXPECT_EQ("1", t->Text);
  ASSERT_NE(nullptr, t = parser.NextToken());
  EXPECT_EQ("+", t->Text);
  ASSERT_NE(nullptr, t = parser.NextToken());
  EXPECT_EQ(ttIdentifier, t->TokenType);
  EXPECT_EQ(nullptr, parser.NextToken());
  EXPECT_EQ(3, parser.TokenCount());
  // FirstToken starts over.
  EXPECT_EQ("1", parser.FirstToken()->Text);
  // TokenCount counts the tokens read so far, so FirstToken resets it to 1 instead of keeping the
  // earlier 3.
  EXPECT_EQ(1, parser.TokenCount());
}

TEST(ExpressionTokenizer, CharacterClassesAndOperandCounts) {
  // The flag changes the class: with true, '$' is illegal, and with false it belongs to an
  // identifier.
  EXPECT_EQ(ttIdentifier, TExpParser::CharType('$', false));
  EXPECT_EQ(ttIllegal, TExpParser::CharType('$', true));
  EXPECT_EQ(ttNumber, TExpParser::CharType('7', true));
  EXPECT_EQ(ttNumber, TExpParser::CharType('.', false));
  EXPECT_EQ(ttIllegal, TExpParser::CharType(' ', true));
  EXPECT_EQ(ttIllegal, TExpParser::CharType('\x80', false));
  EXPECT_EQ(ttVariable, TExpParser::CharType(']', true));
  // Two operands for "^", one for postfix "!", and zero for an identifier or any longer text such
  // as "++".
  EXPECT_EQ(2, TExpParser::OperandCount("^"));
  EXPECT_EQ(1, TExpParser::OperandCount("!"));
  EXPECT_EQ(0, TExpParser::OperandCount("x"));
  EXPECT_EQ(0, TExpParser::OperandCount("++"));
}

TEST(ExpressionTokenizer, ParenthesisStructure) {
  TExpParser parser;
  parser.SetText("(a(b)))(");
  parser.Tokenize();
  const auto& t = parser.Tokens();
  ASSERT_EQ(8u, t.size());
  // Level is the nesting depth at each token, which drops to -1 after the unmatched ")". Match
  // holds the index of the partner parenthesis, so token 0 matches token 5. It is -1 for tokens
  // that are not parentheses and for the unmatched ")" at 6 and "(" at 7.
  const int32_t level[] = {0, 1, 1, 2, 2, 1, 0, -1};
  const int32_t match[] = {5, -1, 4, -1, 2, 0, -1, -1};
  for (size_t i = 0; i < t.size(); ++i) {
    EXPECT_EQ(level[i], t[i].Level) << i;
    EXPECT_EQ(match[i], t[i].Match) << i;
  }
}

}  // namespace
}  // namespace zalto
