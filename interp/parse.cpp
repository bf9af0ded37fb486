/*
 * Reads a program file whole and runs the parser over its text with a fresh ParseState, whose
 * error count is added to the caller's running total.
 */
#include "interp/parse.h"

#include <cstdio>

#include "interp/grammar.h"
#include "support/messages.h"
#include "support/session.h"
#include "support/strings.h"
#include "support/user_port.h"

void parse_text(Program& prog, const std::string& name, std::string_view text,
                std::deque<std::string>& plist, int& perrors) {
  // ps only views text, so the caller's buffer must last until yyparse returns.
  ParseState ps(prog, text);
  ps.Pfname = name;
  ps.file = prog.add_file(name);
  ps.Plist = &plist;
  yyparse(ps);
  perrors += ps.Perrors;
}

void parse_file(Program& prog, const std::string& ifile, std::deque<std::string>& plist,
                int& perrors) {
  if (ifile.empty()) return;
  FilePtr fp = fopenpath(ifile, "r", klprograms);
  // A file that cannot be opened adds one error and gets no entry in prog.
  if (!fp) {
    stdout_printf(prgnfd, ifile.c_str());
    ++perrors;
    return;
  }
  std::string text;
  char buf[1 << 16];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, fp.get())) > 0;) text.append(buf, n);
  parse_text(prog, ifile, text, plist, perrors);
}
