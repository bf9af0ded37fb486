// The lexer of the report language: white space and comments skipped,
// words (reserved or identifiers), decimal integers, string constants with
// their escapes, and every other character as a token of its own.
#include <array>
#include <cstdint>

#include "interp/grammar.h"
#include "interp/parse.h"
#include "support/strings.h"

namespace {

struct Rword {
  std::string_view word;
  int code;
};

// nrwords = 20
constexpr std::array<Rword, 20> rwordtable = {{
    {"break", TOK_BREAK},        {"call", TOK_CALL},         {"children", TOK_CHILDREN},
    {"continue", TOK_CONTINUE},  {"else", TOK_ELSE},         {"elsif", TOK_ELSIF},
    {"families", TOK_FAMILIES},  {"forfam", TOK_FORFAM},     {"forindi", TOK_FORINDI},
    {"forindiset", TOK_FORINDISET}, {"forlist", TOK_FORLIST}, {"fornodes", TOK_FORNODES},
    {"fornotes", TOK_FORNOTES},  {"func", TOK_FUNC},         {"if", TOK_IF},
    {"proc", TOK_PROC},          {"return", TOK_RETURN},     {"spouses", TOK_SPOUSES},
    {"traverse", TOK_TRAVERSE},  {"while", TOK_WHILE},
}};

bool is_white(int c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }
bool is_letter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(int c) { return c >= '0' && c <= '9'; }

// The next character (0..255), or -1 at the end; a newline counts a line.
int inchar(ParseState& ps) {
  if (ps.pos >= ps.src.size()) return -1;
  int c = static_cast<unsigned char>(ps.src[ps.pos++]);
  if (c == '\n') ++ps.Plineno;
  return c;
}

// Gives back the character just read.
void unchar(ParseState& ps, int c) {
  if (c < 0) return;
  --ps.pos;
  if (c == '\n') --ps.Plineno;
}

// The tokens of the lexer; text receives the characters of a word or a
// string constant (of any length).
int lowyylex(ParseState& ps, std::string& text, std::int32_t& ival) {
  for (;;) {
    int c;
    do c = inchar(ps);
    while (is_white(c));
    if (c == '/') {
      int d = inchar(ps);
      if (d != '*') {
        unchar(ps, d);
        return '/';
      }
      // A comment, up to the first "*/" after it; the end of the text
      // inside one ends the input.
      int prev = 0;
      for (;;) {
        int e = inchar(ps);
        if (e < 0) return 0;
        if (prev == '*' && e == '/') break;
        prev = e;
      }
      continue;
    }
    if (c < 0) return 0;
    if (is_letter(c)) {
      std::size_t start = ps.pos - 1;
      int d;
      do d = inchar(ps);
      while (is_letter(d) || is_digit(d) || d == '_');
      unchar(ps, d);
      text.assign(ps.src.substr(start, ps.pos - start));
      int code;
      if (reserved(text, &code)) return code;
      return TOK_IDEN;
    }
    if (is_digit(c)) {
      // Decimal digits only, wrapping around in 32 bits.
      std::uint32_t v = 0;
      int d = c;
      while (is_digit(d)) {
        v = v * 10u + static_cast<std::uint32_t>(d - '0');
        d = inchar(ps);
      }
      unchar(ps, d);
      ival = static_cast<std::int32_t>(v);
      return TOK_ICONS;
    }
    if (c == '"') {
      text.clear();
      for (;;) {
        int d = inchar(ps);
        if (d < 0 || d == '"') break;
        if (d == '\\') {
          d = inchar(ps);
          if (d < 0) break;
          switch (d) {
            case 'n': d = '\n'; break;
            case 't': d = '\t'; break;
            case 'v': d = '\v'; break;
            case 'b': d = '\b'; break;
            case 'r': d = '\r'; break;
            case 'f': d = '\f'; break;
            default: break;  // the character itself
          }
        }
        text += static_cast<char>(d);
      }
      return TOK_LITERAL;
    }
    return c;
  }
}

}  // namespace

bool reserved(std::string_view word, int* code) {
  for (const Rword& r : rwordtable)
    if (r.word == word) {
      *code = r.code;
      return true;
    }
  return false;
}

int yylex(YYSTYPE* lval, ParseState& ps) {
  std::string text;
  std::int32_t ival = 0;
  int code = lowyylex(ps, text, ival);
  switch (code) {
    case TOK_IDEN: lval->iden = ps.prog.intern(text); break;
    case TOK_ICONS: lval->ival = ival; break;
    case TOK_LITERAL: lval->node = literal_node(ps, std::move(text), ps.Plineno); break;
    default: break;
  }
  return code;
}

Token lex_token(ParseState& ps) {
  Token t;
  t.code = lowyylex(ps, t.text, t.ival);
  if (t.code == TOK_LITERAL) t.line = ps.Plineno;
  return t;
}
