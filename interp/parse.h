// Reading report programs: the lexer, the state of one file's parse, and
// parse_file, which reads one program file through KLPROGRAMS and parses
// it with the Bison parser of interp/grammar.y into the Program's tree and
// name tables, queueing the files its "include" declarations name.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "interp/tree.h"

struct ParseState {
  ParseState(Program& p, std::string_view text) : prog(p), src(text) {}

  Program& prog;
  std::string Pfname;  // the file as the user or the include declaration wrote it
  int file = 0;        // its place in prog's files
  int Plineno = 1;     // the line being read
  int Perrors = 0;     // errors found in this file
  std::deque<std::string>* Plist = nullptr;  // files still to parse
  std::string_view src;  // the file's text
  std::size_t pos = 0;   // the next character to read
};

// The semantic value of a token (the parser's YYSTYPE has these members).
union LexValue;

// Token codes and values: the lexer returns the parser's codes (from the
// generated interp/grammar.h); tokens are described by lex_token for the
// tests.
struct Token {
  int code = 0;               // 0 at the end of the text
  std::string text;           // an identifier's or literal's text
  std::int32_t ival = 0;      // an integer constant
  int line = 0;               // a literal's line (where it ended)
};
Token lex_token(ParseState& ps);

// The reserved words: true and their code when word is one.
bool reserved(std::string_view word, int* code);

// Reads and parses one program file; an empty name does nothing. A file
// that cannot be found is reported ("Error: file ... not found.") and
// counted in perrors, as are the file's syntax errors.
void parse_file(Program& prog, const std::string& ifile, std::deque<std::string>& plist,
                int& perrors);
// Parses text as the program file named name (parse_file without the file).
void parse_text(Program& prog, const std::string& name, std::string_view text,
                std::deque<std::string>& plist, int& perrors);
