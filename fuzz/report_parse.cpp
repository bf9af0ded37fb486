// Report programs of any bytes: the lexer and the parser must accept or
// refuse them (with the syntax-error message), never crash or overrun; an
// accepted program links; and a program's tokens can always be read to
// the end.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "interp/parse.h"
#include "interp/tree.h"
#include "support/user_port.h"

namespace {
// What the parser shows is dropped.
struct Quiet : StdioPort {
  void show_message(std::string_view) override {}
  void stdout_text(std::string_view) override {}
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Quiet quiet;
  set_user_port(&quiet);
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  Program prog;
  std::deque<std::string> queue;
  int errors = 0;
  parse_text(prog, "prog", text, queue, errors);
  if (errors == 0) prog.link();

  ParseState ps(prog, text);
  int lines = 1;
  for (char c : text) lines += c == '\n';
  for (;;) {
    Token t = lex_token(ps);
    if (ps.Plineno < 1 || ps.Plineno > lines) __builtin_trap();
    if (t.code == 0) break;
  }
  set_user_port(nullptr);
  return 0;
}
