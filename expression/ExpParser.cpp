#include "expression/ExpParser.h"

#include <array>

#include "rtl/Exceptions.h"

namespace zalto {

namespace {

constexpr std::array<TExpTokenType, 256> MakeClassTable(bool first) {
  std::array<TExpTokenType, 256> t{};
  for (auto& k : t) k = ttIllegal;
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = ttIdentifier;
  for (int c = 'a'; c <= 'z'; ++c) t[c] = ttIdentifier;
  t['_'] = ttIdentifier;
  if (!first) t['$'] = t['#'] = t['@'] = ttIdentifier;
  for (int c = '0'; c <= '9'; ++c) t[c] = ttNumber;
  t['.'] = ttNumber;
  for (char c : {'+', '-', '*', '/', '^', '!'}) t[static_cast<unsigned char>(c)] = ttOperator;
  t['['] = t[']'] = ttVariable;
  t[';'] = ttDelimiter;
  t['('] = t[')'] = ttParenthesis;
  return t;
}

constexpr std::array<TExpTokenType, 256> kFirstClass = MakeClassTable(true);
constexpr std::array<TExpTokenType, 256> kNextClass = MakeClassTable(false);

inline TExpTokenType ClassOf(char c, bool first) {
  const auto u = static_cast<unsigned char>(c);
  return first ? kFirstClass[u] : kNextClass[u];
}

inline bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= 32; }

}  // namespace

TExpTokenType TExpParser::CharType(char c, bool first) { return ClassOf(c, first); }

int32_t TExpParser::OperandCount(std::string_view op) {
  if (op.size() != 1) return 0;
  switch (op[0]) {
    case '+': case '-': case '*': case '/': case '^': return 2;
    case '!': return 1;
    default: return 0;
  }
}

void TExpParser::SetText(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && IsTrimmed(text[b])) ++b;
  while (e > b && IsTrimmed(text[e - 1])) --e;
  FTokens.clear();
  FText.assign(text.data() + b, e - b);
}

void TExpParser::Release(size_t keptBytes) {
  EmptyList(FTokens, keptBytes);
  EmptyList(FText, keptBytes);
  FPos = 0;
}

const TExpToken* TExpParser::FirstToken() {
  Clear();
  FPos = 0;
  return NextToken();
}

const TExpToken* TExpParser::NextToken() {
  const size_t size = FText.size();
  if (FPos >= size) return nullptr;
  // Blanks (code 32 only) between tokens are skipped.
  size_t at;
  char c;
  do {
    at = FPos;
    c = FText[FPos++];
  } while (c == ' ' && FPos < size);

  const TExpTokenType kind = ClassOf(c, true);
  if (kind == ttIllegal) {
    std::string message = "Parse error: illegal character \"";
    message += c;
    message += "\" at position " + std::to_string(at + 1) + ".";
    throw rtl::Exception(std::move(message));
  }

  size_t start = at;
  size_t end = FPos;
  if (kind != ttParenthesis && kind != ttOperator) {
    if (kind == ttVariable) start = FPos;  // the opening bracket is not part of the text
    bool hasE = false;
    while (FPos < size) {
      const char n = FText[FPos];
      const TExpTokenType nk = ClassOf(n, false);
      bool take;
      switch (kind) {
        case ttNumber:
          take = nk == ttNumber || (n == 'E' && !hasE) || (n == '-' && hasE);
          if (n == 'E') hasE = true;
          break;
        case ttIdentifier: take = nk == ttIdentifier || nk == ttNumber; break;
        case ttDelimiter: take = nk == ttDelimiter; break;
        default: take = nk != ttVariable; break;  // ttVariable: up to the next bracket
      }
      if (!take) break;
      ++FPos;
    }
    end = FPos;
    if (kind == ttVariable && FPos < size) ++FPos;  // the closing "[" or "]" is consumed
  }
  // Filled in place in the list, for speed only; both ways give the same token. A token
  // assembled aside and then copied in is read back by the copy right after its parts were
  // stored, with loads wider than those stores: the processor cannot forward the stores to the
  // loads and waits for them to complete (a store-to-load forwarding stall), once per token.
  TExpToken& token = FTokens.emplace_back();
  token.Text = std::string_view(FText.data() + start, end - start);
  token.TokenType = kind;
  return &token;
}

void TExpParser::Tokenize() {
  // At most one token per character; beyond a million the list grows as it needs.
  FTokens.reserve(FText.size() < (1u << 20) ? FText.size() : (1u << 20));
  for (const TExpToken* t = FirstToken(); t != nullptr; t = NextToken()) {
  }
  MarkParentheses();
}

void TExpParser::MarkParentheses() {
  // The "(" not yet closed form a stack threaded through their Match fields.
  int32_t level = 0;
  int32_t open = -1;
  const int32_t count = TokenCount();
  for (int32_t j = 0; j < count; ++j) {
    TExpToken& t = FTokens[j];
    t.Level = level;
    t.Match = -1;
    if (t.TokenType != ttParenthesis) continue;
    if (t.Text[0] == '(') {
      t.Match = open;
      open = j;
      ++level;
    } else {
      --level;
      if (open >= 0) {
        const int32_t o = open;
        open = FTokens[o].Match;
        FTokens[o].Match = j;
        t.Match = o;
      }
    }
  }
  while (open >= 0) {
    const int32_t next = FTokens[open].Match;
    FTokens[open].Match = -1;
    open = next;
  }
}

}  // namespace zalto
