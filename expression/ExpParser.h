// The tokenizer of the expression language: one text in, an ordered list of classified tokens out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zalto {

enum TExpTokenType : uint8_t {
  ttIllegal = 0,      // outside every class: raises the parse error, never stored in a token
  ttNumber = 1,       // "0".."9" and "."
  ttParenthesis = 2,  // "(" and ")"
  ttOperator = 3,     // "+", "-", "*", "/", "^", "!"
  ttIdentifier = 4,   // a letter or "_", then also "$", "#", "@", digits and "."
  ttDelimiter = 5,    // ";"
  ttVariable = 6      // "[" and "]" (the brackets are not part of the token text)
};

struct TExpToken {
  // The token's characters (for a variable those between the brackets): a view into the text of
  // the parser that made the token, valid while that parser lives and keeps its text.
  std::string_view Text;
  TExpTokenType TokenType = ttIllegal;
  // Parenthesis structure, filled by TExpParser::Tokenize for the syntax tree:
  // Level is the depth before this token (each "(" before it counts +1, each ")" -1);
  // Match is, for a "(", the index of the ")" that brings the depth back to Level, for a ")" the
  // index of the "(" it closes, -1 when there is none; -1 for every other token.
  int32_t Level = 0;
  int32_t Match = -1;
};

class TExpParser {
public:
  TExpParser() = default;
  TExpParser(const TExpParser&) = delete;
  TExpParser& operator=(const TExpParser&) = delete;

  // Stores the text with the characters of code 0 to 32 removed from both ends. The tokens read
  // so far refer to the old text, so they are dropped as well.
  void SetText(std::string_view text);
  const std::string& Text() const { return FText; }

  // Drops every token.
  void Clear() { FTokens.clear(); }
  // Drops the text and every token. The room of each of the two stays for the next text while it
  // is at most KeptBytes, and is given back beyond that.
  void Release(size_t keptBytes);
  // Clear, rewind, and read the first token; null when the text is empty.
  const TExpToken* FirstToken();
  // Reads the next token and appends it to Tokens; null when nothing is left. The pointer is
  // valid until the next token is read. Raises the parse error for an illegal character.
  const TExpToken* NextToken();
  // FirstToken, then NextToken until no token is left, then the parenthesis structure.
  void Tokenize();

  const std::vector<TExpToken>& Tokens() const { return FTokens; }
  int32_t TokenCount() const { return static_cast<int32_t>(FTokens.size()); }

  // The class of character C at the start of a token (First) or inside one.
  static TExpTokenType CharType(char c, bool first);
  // 2 for "+", "-", "*", "/", "^"; 1 for "!"; 0 for any other text.
  static int32_t OperandCount(std::string_view op);

private:
  void MarkParentheses();

  std::string FText;
  std::vector<TExpToken> FTokens;
  size_t FPos = 0;  // 0-based index of the next character to read
};

// Empties List. Its room stays for reuse while it is at most KeptBytes, and is given back
// beyond that, so that one long text does not hold on to its room for good.
template <class TList>
void EmptyList(TList& list, size_t keptBytes) {
  list.clear();
  if (list.capacity() * sizeof(typename TList::value_type) > keptBytes) TList().swap(list);
}

}  // namespace zalto
