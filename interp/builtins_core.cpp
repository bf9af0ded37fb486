// Builtins of the report language: values, arithmetic, comparison, logic, texts and the shell.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "gedlib/valtab.h"
#include "interp/builtins.h"
#include "interp/builtins_util.h"
#include "interp/fast_ops.h"
#include "interp/output.h"
#include "support/messages.h"
#include "support/session.h"
#include "support/strings.h"
#include "support/user_port.h"

namespace {

constexpr std::int32_t INT_MIN32 = std::numeric_limits<std::int32_t>::min();

std::int32_t mul32(std::int32_t a, std::int32_t b) {
  return wrap32(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

// The two integer arguments of div and mod; the second is evaluated only
// when the first succeeded, and must not be zero.
bool divisor_args(Call& c, std::int32_t* a, std::int32_t* b) {
  if (!c.integer(0, *a) || !c.integer(1, *b)) return false;
  if (*b != 0) return true;
  c.fail(divzro, c.name());
  return false;
}

// A text made from the text argument 0 by f; nothing for nothing.
template <class F>
Value map_text(Call& c, F f) {
  Value s;
  if (!c.text(0, s)) return c.fail();
  if (s.is_none()) return Value();
  return Value::text(f(s.as_text()));
}

std::string change_case(std::string_view s, int (*to)(int)) {
  std::string r(s);
  for (char& ch : r) ch = static_cast<char>(to(static_cast<unsigned char>(ch)));
  return r;
}

// The text argument 0 with each byte changed by to, made straight into
// the new text; nothing for nothing.
template <class To>
Value text_in_case(Call& c, To to) {
  Value s;
  if (!c.text(0, s)) return c.fail();
  if (s.is_none()) return Value();
  std::string_view from = s.as_text();
  char* at;
  TextObj* t = TextObj::make_blank(from.size(), &at);
  for (char ch : from) *at++ = static_cast<char>(to(static_cast<unsigned char>(ch)));
  return Value::text(t);
}

// The decimal number at the start of s as atoi reads it: leading white
// space, a sign, digits; larger numbers wrap around as the arithmetic does.
std::int32_t leading_number(std::string_view s) {
  std::size_t i = 0;
  auto space = [](char ch) { return ch == ' ' || (ch >= '\t' && ch <= '\r'); };
  while (i < s.size() && space(s[i])) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  std::uint32_t n = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) n = n * 10 + static_cast<std::uint32_t>(s[i] - '0');
  return wrap32(negative ? 0u - n : n);
}

// The failure table of Knuth, Morris and Pratt: pi[q] is the length of the
// longest proper prefix of pat[0..q] that is also its suffix.
std::vector<std::size_t> compute_pi(std::string_view pat) {
  std::vector<std::size_t> pi(pat.size(), 0);
  std::size_t k = 0;
  for (std::size_t q = 1; q < pat.size(); ++q) {
    while (k > 0 && pat[k] != pat[q]) k = pi[k - 1];
    if (pat[k] == pat[q]) ++k;
    pi[q] = k;
  }
  return pi;
}

// The 1-based position of the n-th occurrence of pat in s, occurrences
// allowed to overlap; 0 when there is none.
std::int32_t kmp_index(std::string_view s, std::string_view pat, std::int32_t n) {
  if (pat.size() == 1) {
    // One character: its occurrences cannot overlap, and need no table.
    for (std::size_t at = s.find(pat[0]); at != std::string_view::npos; at = s.find(pat[0], at + 1))
      if (--n == 0) return static_cast<std::int32_t>(at + 1);
    return 0;
  }
  std::vector<std::size_t> pi = compute_pi(pat);
  std::size_t q = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    while (q > 0 && pat[q] != s[i]) q = pi[q - 1];
    if (pat[q] == s[i]) ++q;
    if (q == pat.size()) {
      if (--n == 0) return static_cast<std::int32_t>(i + 2 - pat.size());
      q = pi[q - 1];
    }
  }
  return 0;
}

constexpr const char* ordinals[] = {"first", "second", "third", "fourth", "fifth", "sixth",
                                    "seventh", "eighth", "ninth", "tenth", "eleventh", "twelfth"};
constexpr const char* cardinals[] = {"zero", "one", "two", "three", "four", "five", "six",
                                     "seven", "eight", "nine", "ten", "eleven", "twelve"};
constexpr const char* rodigits[] = {"", "i", "ii", "iii", "iv", "v", "vi", "vii", "viii", "ix"};
constexpr const char* rotens[] = {"", "x", "xx", "xxx", "xl", "l", "lx", "lxx", "lxxx", "xc"};

// A number builtin: the text f gives for the integer argument.
template <class F>
Value number_text(Call& c, F f) {
  std::int32_t n;
  if (!c.integer(0, n)) return c.fail();
  return f(n);
}

}  // namespace

namespace bi {

// Values and output -----------------------------------------------------------

Value __set(Call& c) { return through(c, fast_set); }

// Texts never change, so the text itself is its own copy.
Value __save(Call& c) {
  Value s;
  if (!c.text(0, s)) return c.fail();
  return s;
}

Value __version(Call&) { return Value::text(version); }

Value __d(Call& c) {
  return number_text(c, [](std::int32_t n) { return Value::text(std::to_string(n)); });
}

Value __card(Call& c) {
  return number_text(c, [](std::int32_t n) {
    return Value::text(n >= 0 && n <= 12 ? std::string(cardinals[n]) : std::to_string(n));
  });
}

Value __ord(Call& c) {
  return number_text(c, [](std::int32_t n) {
    if (n < 1) return Value();
    return Value::text(n <= 12 ? std::string(ordinals[n - 1]) : std::to_string(n) + "th");
  });
}

Value __alpha(Call& c) {
  return number_text(c, [](std::int32_t n) {
    return Value::text(n >= 1 && n <= 26 ? std::string(1, static_cast<char>('a' + n - 1)) : "XX");
  });
}

Value __roman(Call& c) {
  return number_text(c, [](std::int32_t n) {
    if (n < 1 || n > 98) return Value::text(std::to_string(n));
    return Value::text(std::string(rotens[n / 10]) + rodigits[n % 10]);
  });
}

Value __print(Call& c) {
  for (int i = 0; i < c.nargs(); ++i) {
    Value v;
    if (!c.text(i, v)) return c.fail();
    if (!v.is_none()) stdout_printf("%.*s", static_cast<int>(v.as_text().size()), v.as_text().data());
  }
  return Value();
}

// nl, sp and qt give one shared text each, as the same text every time.
Value __nl(Call&) {
  static const Value text = Value::text("\n");
  return text;
}

Value __space(Call&) {
  static const Value text = Value::text(" ");
  return text;
}

Value __qt(Call&) {
  static const Value text = Value::text("\"");
  return text;
}

Value __system(Call& c) {
  Value cmd;
  if (!c.text(0, cmd)) return c.fail();
  if (!cmd.as_text().empty()) run_command(std::string(cmd.as_text()));
  return Value();
}

// copyfile(name): the file, found through KLPROGRAMS, copied to the report
// output a line (of at most 1023 bytes) at a time.
Value __copyfile(Call& c) {
  Value name;
  if (!c.text(0, name)) return c.fail();
  if (name.is_none()) return Value();
  FilePtr fp = fopenpath(name.as_text(), "r", klprograms);
  if (!fp) return c.fail(nocopy, std::string(name.as_text()).c_str());
  std::string line;
  int ch;
  while ((ch = std::getc(fp.get())) != EOF) {
    line += static_cast<char>(ch);
    if (ch == '\n' || line.size() == 1023) {
      poutput(line);
      line.clear();
    }
  }
  poutput(line);
  return Value();
}

// Arithmetic ----------------------------------------------------------------

Value __add(Call& c) { return through(c, fast_add); }

Value __sub(Call& c) { return through(c, fast_sub); }

Value __mul(Call& c) {
  std::int32_t product = 1;
  for (int i = 0; i < c.nargs(); ++i) {
    std::int32_t v;
    if (!c.integer(i, v)) return c.fail();
    product = mul32(product, v);
  }
  return Value::integer(product);
}

// The smallest integer divided by -1 wraps around to itself, as the sum
// of two large numbers does (the processor would trap).
Value __div(Call& c) {
  std::int32_t a, b;
  if (!divisor_args(c, &a, &b)) return c.fail();
  if (a == INT_MIN32 && b == -1) return Value::integer(INT_MIN32);
  return Value::integer(a / b);
}

Value __mod(Call& c) {
  std::int32_t a, b;
  if (!divisor_args(c, &a, &b)) return c.fail();
  if (b == -1) return Value::integer(0);
  return Value::integer(a % b);
}

// exp(a, b): a multiplied by itself b times, by squaring (the same 32-bit
// result as b multiplications).
Value __exp(Call& c) {
  std::int32_t a, b;
  if (!c.integer(0, a) || !c.integer(1, b)) return c.fail();
  if (b < 1) return c.fail(expsml, b);
  std::uint32_t base = static_cast<std::uint32_t>(a), r = 1;
  for (std::uint32_t e = static_cast<std::uint32_t>(b); e; e >>= 1) {
    if (e & 1) r *= base;
    base *= base;
  }
  return Value::integer(wrap32(r));
}

Value __neg(Call& c) {
  std::int32_t a;
  if (!c.integer(0, a)) return c.fail();
  return Value::integer(wrap32(0u - static_cast<std::uint32_t>(a)));
}

Value __incr(Call& c) { return through(c, fast_incr); }
Value __decr(Call& c) { return through(c, fast_decr); }

// Comparison and logic ---------------------------------------------------------

Value __eq(Call& c) { return through(c, fast_eq); }
Value __ne(Call& c) { return through(c, fast_ne); }
Value __lt(Call& c) { return through(c, fast_lt); }
Value __le(Call& c) { return through(c, fast_le); }
Value __gt(Call& c) { return through(c, fast_gt); }
Value __ge(Call& c) { return through(c, fast_ge); }

Value __and(Call& c) { return through(c, fast_and); }
Value __or(Call& c) { return through(c, fast_or); }
Value __not(Call& c) { return through(c, fast_not); }

// Texts ---------------------------------------------------------------------

// strcmp and nestr: negative, 0 or positive as the bytes of the texts compare.
Value __strcmp(Call& c) { return through(c, fast_strcmp); }
Value __eqstr(Call& c) { return through(c, fast_eqstr); }
Value __strlen(Call& c) { return through(c, fast_strlen); }

Value __strtoint(Call& c) {
  Value s;
  if (!c.text(0, s)) return c.fail();
  return Value::integer(leading_number(s.as_text()));
}

// The parts are held until the text is made, so that it is made in one
// allocation of its length.
Value __concat(Call& c) {
  constexpr int ON_STACK = 16;
  Value few[ON_STACK];
  std::vector<Value> many;
  const int n = c.nargs();
  Value* parts = few;
  if (n > ON_STACK) {
    many.resize(static_cast<std::size_t>(n));
    parts = many.data();
  }
  std::size_t size = 0;
  for (int i = 0; i < n; ++i) {
    if (!c.text(i, parts[i])) return c.fail();
    size += parts[i].as_text().size();
  }
  char* at;
  TextObj* t = TextObj::make_blank(size, &at);
  for (int i = 0; i < n; ++i) {
    std::string_view p = parts[i].as_text();
    if (!p.empty()) std::memcpy(at, p.data(), p.size());
    at += p.size();
  }
  return Value::text(t);
}

// The case builtins change ASCII letters only, in texts of any length.
Value __lower(Call& c) { return text_in_case(c, [](int ch) { return kl_tolower(ch); }); }

Value __upper(Call& c) { return text_in_case(c, [](int ch) { return kl_toupper(ch); }); }

Value __capitalize(Call& c) {
  return map_text(c, [](std::string_view s) {
    std::string r = change_case(s, kl_tolower);
    if (!r.empty()) r[0] = static_cast<char>(kl_toupper(static_cast<unsigned char>(r[0])));
    return r;
  });
}

// trim(s, n): s cut after n bytes (not inside a character).
Value __trim(Call& c) {
  Value s;
  std::int32_t n;
  if (!c.text(0, s) || !c.integer(1, n)) return c.fail();
  if (s.is_none()) return Value();
  return Value::text(cut_text(s.as_text(), n < 0 ? 0 : static_cast<std::size_t>(n)));
}

// rjustify(s, n): exactly n bytes for 1 <= n <= 512, s padded on the left
// with spaces or cut to its first n (a cut character is padded too).
Value __rjustify(Call& c) {
  Value s;
  std::int32_t n;
  if (!c.text(0, s) || !c.integer(1, n)) return c.fail();
  if (s.is_none() || n < 1 || n > 512) return Value();
  std::string_view t = cut_text(s.as_text(), static_cast<std::size_t>(n));
  std::string r(static_cast<std::size_t>(n) - t.size(), ' ');
  r += t;
  return Value::text(std::move(r));
}

// substring(s, lo, hi): bytes lo to hi (from 1, both included). A character
// cut by either end is left out.
Value __substring(Call& c) {
  Value s;
  std::int32_t lo, hi;
  if (!c.text(0, s) || !c.integer(1, lo) || !c.integer(2, hi)) return c.fail();
  std::string_view t = s.as_text();
  if (t.empty() || lo < 1 || hi < lo || static_cast<std::size_t>(hi) > t.size()) return Value();
  std::size_t b = static_cast<std::size_t>(lo - 1);
  std::string_view piece = cut_text(t.substr(b), static_cast<std::size_t>(hi - lo + 1));
  while (!piece.empty() && (static_cast<unsigned char>(piece.front()) & 0xC0) == 0x80)
    piece.remove_prefix(1);
  return Value::text(piece);
}

Value __index(Call& c) {
  Value s, sub;
  std::int32_t n;
  if (!c.text(0, s) || !c.text(1, sub) || !c.integer(2, n)) return c.fail();
  if (s.as_text().empty() || sub.as_text().empty() || n < 1) return Value::integer(0);
  return Value::integer(kmp_index(s.as_text(), sub.as_text(), n));
}

// extracttokens(s, list, count, delims): the pieces of s between any of the
// characters of delims, each without surrounding white space.
Value __extracttokens(Call& c) {
  Value s, list, delims;
  if (!c.text(0, s) || !c.list(1, list) || !c.variable(2) || !c.text(3, delims)) return c.fail();
  c.assign(2, Value());
  if (s.as_text().empty() || list.is_none() || delims.is_none()) return Value();
  // The parts go straight into the list (s and delims are held, so they
  // stay while the list lets its old values go).
  List<Value>& items = list.as_list().items;
  items.clear();
  int n = each_value_part(s.as_text(), delims.as_text(),
                          [&items](std::string_view part) { items.enqueue(Value::text(part)); });
  c.assign(2, Value::integer(n));
  return Value();
}

}  // namespace bi
