/*
 * Passes the program's messages, questions and commands to the installed UserPort, and implements
 * the plain stdio port that serves until another is installed. The free functions format or check
 * their arguments and then call through current_port, the state they share. Answers come back as
 * text or keys, which ask_for_int, ask_yes_or_no and ask_for_file turn into values. A question
 * that repeats until it gets a valid answer must also handle the end of input, or it would loop
 * for good.
 */
#include "support/user_port.h"

#include <cstdarg>
#include <cstdlib>
#include <iostream>

#include "support/fatal.h"
#include "support/messages.h"
#include "support/session.h"

namespace {
StdioPort stdio_port;
// Never null, since set_user_port puts stdio_port in place of null; the calls below rely on this.
// An installed port is not owned and must outlive its use here.
UserPort* current_port = &stdio_port;

std::string read_line_stdin() {
  std::string line;
  // A failed read looks like an empty answer; input_ended tells the two apart.
  if (!std::getline(std::cin, line)) return std::string();
  return line;
}

}  // namespace

std::string trim_answer(std::string s) {
  // For an answer of white space only, b reaches the size and the erase leaves an empty string.
  std::size_t b = 0;
  while (b < s.size() && chartype(static_cast<unsigned char>(s[b])) == ' ') ++b;
  s.erase(0, b);
  striptrail(s);
  return s;
}

UserPort& user_port() { return *current_port; }
void set_user_port(UserPort* port) { current_port = port ? port : &stdio_port; }

// StdioPort ------------------------------------------------------------

void StdioPort::show_message(std::string_view text) {
  std::cerr << text << '\n' << std::flush;
}
void StdioPort::stdout_text(std::string_view text) { std::cout << text << std::flush; }
// The position is ignored: the text simply follows what was written before.
void StdioPort::wfield(int, int, std::string_view str) { std::cout << str << std::flush; }

std::string StdioPort::ask_for_string(std::string_view ttl, std::string_view prmpt) {
  std::cerr << ttl << '\n' << prmpt << ' ' << std::flush;
  return trim_answer(read_line_stdin());
}

int StdioPort::ask_for_char(std::string_view ttl, std::string_view prmpt,
                            std::string_view ptrn) {
  for (;;) {
    std::cerr << ttl << '\n' << prmpt << std::flush;
    std::string line;
    // At the end of input the answer is 'q' even if ptrn lacks it, so callers must be ready for
    // that key.
    if (!std::getline(std::cin, line)) return 'q';
    // The first character of the line that occurs in ptrn wins: "xn" answers 'n' for "yYnN". A
    // line with none repeats the question.
    for (char c : line)
      if (ptrn.find(c) != std::string_view::npos) return static_cast<unsigned char>(c);
  }
}

int StdioPort::ask_for_char_msg(std::string_view msg, std::string_view ttl,
                                std::string_view prmpt, std::string_view ptrn) {
  std::cerr << msg << '\n';
  return ask_for_char(ttl, prmpt, ptrn);
}

int StdioPort::choose_from_list(std::string_view ttl, const std::vector<std::string>& items) {
  std::cerr << ttl << '\n';
  for (std::size_t i = 0; i < items.size(); ++i) std::cerr << "  " << i + 1 << ". " << items[i] << '\n';
  std::string line = trim_answer(read_line_stdin());
  int n = 0;
  // The list is numbered from 1 but the result counts from 0, so "2" returns 1. An empty,
  // non-numeric or out-of-range answer is not asked again but counts as quitting.
  if (!parse_int_answer(line, &n) || n < 1 || n > static_cast<int>(items.size())) return -1;
  return n - 1;
}

int StdioPort::choose_one_from_list(std::string_view ttl, const std::vector<std::string>& items) {
  return choose_from_list(ttl, items);
}

// Offers no deletion: the list is shown and accepted as it stands, so the callback is never called
// and items stays unchanged. An empty list gives false.
bool StdioPort::choose_list_with_delete(std::string_view ttl, std::vector<std::string>& items,
                                        const std::function<void(int)>&) {
  std::cerr << ttl << '\n';
  for (const auto& s : items) std::cerr << "  " << s << '\n';
  return !items.empty();
}

bool StdioPort::input_ended() const { return std::cin.eof(); }

void quit_at_end_of_input() {
  // Must run first, because std::exit does not unwind the stack and the callers' local objects are
  // not destroyed.
  run_final_cleanup();
  std::fflush(nullptr);
  std::exit(1);
}

void UserPort::run_command(const std::string& command) {
  // Writes out buffered C output first, so that it appears ahead of the command's own.
  std::fflush(nullptr);
  int rc = std::system(command.c_str());
  (void)rc;  // the command's exit status is not examined
}

bool StdioPort::run_editor(const std::string& command) {
  // A shell that could not be started gives a nonzero result too, and so counts as failure.
  return std::system(command.c_str()) == 0;
}

// Free functions -------------------------------------------------------

void message(std::string_view s) { mprintf("%.*s", static_cast<int>(s.size()), s.data()); }

void mprintf(const char* fmt, ...) {
  std::va_list ap;
  va_start(ap, fmt);
  std::string s = vstrprintf(fmt, ap);
  va_end(ap);
  // The limit is in bytes: if a two-byte character straddles it, 148 are kept.
  s.resize(utf8_prefix_len(s, 149));  // never splits a UTF-8 character
  current_port->show_message(s);
}

// Unlike mprintf, passes on the whole text, however long.
void stdout_printf(const char* fmt, ...) {
  std::va_list ap;
  va_start(ap, fmt);
  std::string s = vstrprintf(fmt, ap);
  va_end(ap);
  current_port->stdout_text(s);
}

void clearw() { current_port->clearw(); }
void wfield(int row, int col, std::string_view str) { current_port->wfield(row, col, str); }
void wpos(int row, int col) { current_port->wpos(row, col); }

std::string ask_for_string(std::string_view ttl, std::string_view prmpt) {
  return current_port->ask_for_string(ttl, prmpt);
}
std::string ask_for_string_hint(std::string_view ttl, std::string_view prmpt,
                                std::string_view hint) {
  return current_port->ask_for_string_hint(ttl, prmpt, hint);
}
void show_help_text(std::string_view title, std::string_view text) {
  current_port->show_help_text(title, text);
}
int ask_for_char(std::string_view ttl, std::string_view prmpt, std::string_view ptrn) {
  return current_port->ask_for_char(ttl, prmpt, ptrn);
}
int ask_for_char_msg(std::string_view msg, std::string_view ttl, std::string_view prmpt,
                     std::string_view ptrn) {
  return current_port->ask_for_char_msg(msg, ttl, prmpt, ptrn);
}
int choose_from_list(std::string_view ttl, const std::vector<std::string>& items) {
  // Keeps the promise made to ports that items is never empty; the caller sees the same -1 as for
  // quitting.
  if (items.empty()) return -1;
  return current_port->choose_from_list(ttl, items);
}

bool ask_yes_or_no(std::string_view ttl) {
  int c = ask_for_char(ttl, "enter y (yes) or n (no): ", "yYnN");
  // Any other key counts as no, including the 'q' that StdioPort returns at the end of input.
  return c == 'y' || c == 'Y';
}

bool ask_yes_or_no_msg(std::string_view msg, std::string_view ttl) {
  int c = ask_for_char_msg(msg, ttl, "enter y (yes) or n (no): ", "yYnN");
  return c == 'y' || c == 'Y';
}

// Accepts " - 12 " as -12, but refuses "", "-", "+5" and "12a". *result is written only on
// success.
bool parse_int_answer(std::string_view a, int* result) {
  std::size_t i = 0;
  auto white = [&](std::size_t k) { return k < a.size() && iswhite(static_cast<unsigned char>(a[k])); };
  while (white(i)) ++i;
  bool neg = false;
  if (i < a.size() && a[i] == '-') {
    neg = true;
    ++i;
    while (white(i)) ++i;
  }
  if (i >= a.size() || chartype(static_cast<unsigned char>(a[i])) != '0') return false;
  unsigned int val = 0;  // accumulated without a bound, wrapping like the int it ends in
  while (i < a.size() && chartype(static_cast<unsigned char>(a[i])) == '0') {
    // Unsigned arithmetic keeps overflow defined: with a 32-bit int, 4294967297 wraps to 1 and is
    // accepted.
    val = val * 10u + static_cast<unsigned>(a[i] - '0');
    ++i;
  }
  while (white(i)) ++i;
  if (i != a.size()) return false;
  int v = static_cast<int>(val);
  *result = neg ? static_cast<int>(0u - val) : v;
  return true;
}

int ask_for_int(std::string_view ttl) {
  for (;;) {
    std::string a = ask_for_string(ttl, "enter integer:");
    int v;
    if (parse_int_answer(a, &v)) return v;
    // Checked only after parsing fails, so a last line without a newline still counts as an
    // answer. Without this check the loop would never end once input runs out.
    if (current_port->input_ended()) quit_at_end_of_input();
  }
}

FilePtr ask_for_file(const char* mode, std::string_view ttl, std::string* pfname,
                     std::string_view path, std::string* popened) {
  std::string name = expand_home(ask_for_string(ttl, "enter file name: "));
  // Stored with "~/" already expanded and before anything can fail, so the caller has the name
  // even when null is returned.
  if (pfname) *pfname = name;
  if (name.empty()) return nullptr;
  FilePtr fp;
  // Covers the direct open below; with a search path, fopenpath replaces it by the candidate it
  // chose.
  std::string opened = name;
  if (!path.empty())
    fp = fopenpath(name, mode, path, &opened);
  else
    fp = FilePtr(std::fopen(name.c_str(), mode));
  if (!fp) {
    message(with_reason(strprintf(nofopn, name.c_str()), errno));
    return nullptr;
  }
  // Reached only after a successful open; on failure the caller's string keeps its old value.
  if (popened) *popened = opened;
  return fp;
}

// editstr is read at each call, so it must hold the complete command by then.
bool do_edit() { return current_port->run_editor(editstr); }
void run_command(const std::string& command) { current_port->run_command(command); }
