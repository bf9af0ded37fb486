#include "gedlib/translat.h"

#include <cstring>

#include "btree/btree.h"
#include "gedlib/textfile.h"
#include "support/fatal.h"
#include "support/messages.h"
#include "support/user_port.h"

const std::array<const char*, NUM_MAPS> map_names = {
    "Editor to Internal",  "Internal to Editor",  "GEDCOM to Internal",
    "Internal to GEDCOM", "Internal to Display", "Internal to Report",
};
const std::array<const char*, NUM_MAPS> map_keys = {
    "MEDIN", "MINED", "MGDIN", "MINGD", "MINDS", "MINRP",
};

std::array<std::unique_ptr<trantable>, NUM_MAPS> tran_tables;

// Building -------------------------------------------------------------

XNODE create_xnode(trantable& tt, XNODE parent, int achar, std::optional<std::string> string) {
  xnode& node = tt.nodes.emplace_back();
  node.parent = parent;
  node.achar = static_cast<std::int16_t>(achar & 0xff);
  node.count = static_cast<std::int16_t>(string ? string->size() : 0);
  node.replace = std::move(string);
  return &node;
}

XNODE step_xnode(trantable& tt, XNODE node, int achar) {
  achar &= 0xff;
  XNODE last = nullptr;
  for (XNODE c = node->child; c; c = c->sibling) {
    if (c->achar == achar) return c;
    last = c;
  }
  XNODE made = create_xnode(tt, node, achar, std::nullopt);
  (last ? last->sibling : node->child) = made;
  return made;
}

std::unique_ptr<trantable> create_trantable(const std::vector<std::string>& lefts,
                                            std::vector<std::string> rights) {
  ASSERT(lefts.size() == rights.size());
  auto tt = std::make_unique<trantable>();
  for (std::size_t i = 0; i < lefts.size(); ++i) {
    const std::string& left = lefts[i];
    if (left.empty()) continue;
    auto first = static_cast<unsigned char>(left[0]);
    XNODE node = tt->start[first];
    if (!node) node = tt->start[first] = create_xnode(*tt, nullptr, first, std::nullopt);
    for (std::size_t j = 1; j < left.size(); ++j)
      node = step_xnode(*tt, node, static_cast<unsigned char>(left[j]));
    node->count = static_cast<std::int16_t>(rights[i].size());
    node->replace = std::move(rights[i]);
  }
  return tt;
}

void remove_trantable(std::unique_ptr<trantable>& tt) { tt.reset(); }

// Translating ----------------------------------------------------------

namespace {

// The output of a translation: at most limit bytes (max - 1 of a buffer
// of max bytes including its terminating zero).
template <class Buf>
class Output {
 public:
  Output(Buf& buf, std::size_t max) : buf_(buf), limit_(max > 0 ? max - 1 : 0) {}
  bool full() const { return buf_.size() >= limit_; }
  void add_char(char c) {
    if (buf_.size() < limit_) buf_.push_back(c);
  }
  void add_string(std::string_view s) {
    if (buf_.size() + s.size() < limit_) buf_.append(s);
  }
  // As many bytes of s as still fit, as add_char would add them one by one.
  void add_bytes(std::string_view s) {
    if (!full()) buf_.append(s.substr(0, limit_ - buf_.size()));
  }

 private:
  Buf& buf_;
  std::size_t limit_;
};

// A caller's character buffer seen as the output string.
class CharBuf {
 public:
  explicit CharBuf(char* p) : p_(p) {}
  std::size_t size() const { return n_; }
  void push_back(char c) { p_[n_++] = c; }
  void append(std::string_view s) {
    std::memcpy(p_ + n_, s.data(), s.size());
    n_ += s.size();
  }

 private:
  char* p_;
  std::size_t n_ = 0;
};

template <class Buf>
void translate_into(const trantable* tt, std::string_view in, Output<Buf>& out) {
  if (!tt) {
    out.add_bytes(in);
    return;
  }
  std::size_t i = 0;
  // Once the output is full nothing more can be added, not even an empty
  // replacement, so the rest of the input need not be read.
  while (i < in.size() && !out.full()) {
    // A run of bytes that begin no left side is copied as it stands.
    std::size_t run = i;
    while (run < in.size() && !tt->start[static_cast<unsigned char>(in[run])]) ++run;
    if (run > i) {
      out.add_bytes(in.substr(i, run - i));
      i = run;
      continue;
    }
    const char c = in[i];
    XNODE node = tt->start[static_cast<unsigned char>(c)];
    // Down the trie as far as the input follows it, then back towards the
    // root to the longest left side that has a replacement.
    std::size_t depth = 1;
    while (i + depth < in.size()) {
      const auto next = static_cast<unsigned char>(in[i + depth]);
      XNODE ch = node->child;
      while (ch && ch->achar != next) ch = ch->sibling;
      if (!ch) break;
      node = ch;
      ++depth;
    }
    while (node && !node->replace) {
      node = node->parent;
      --depth;
    }
    if (node) {
      out.add_string(*node->replace);
      i += depth;
    } else {
      out.add_char(c);
      ++i;
    }
  }
}

}  // namespace

void add_char(std::string& buf, std::size_t max, int achar) {
  Output<std::string>(buf, max).add_char(static_cast<char>(achar));
}

void add_string(std::string& buf, std::size_t max, std::string_view str) {
  Output<std::string>(buf, max).add_string(str);
}

bool translate_string(const trantable* tt, std::string_view in, std::string& out,
                      std::size_t max) {
  out.clear();
  Output<std::string> o(out, max);
  translate_into(tt, in, o);
  return true;
}

std::string translate_string(const trantable* tt, std::string_view in, std::size_t max) {
  std::string out;
  translate_string(tt, in, out, max);
  return out;
}

bool translate_string(const trantable* tt, const char* in, char* out, std::size_t max) {
  if (max == 0) return true;
  CharBuf buf(out);
  Output<CharBuf> o(buf, max);
  if (in) translate_into(tt, std::string_view(in), o);
  out[buf.size()] = '\0';
  return true;
}

// Parsing map text -----------------------------------------------------

namespace {

int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads map text one side at a time. Each read stops at the first error
// and leaves its message in err.
class MapReader {
 public:
  explicit MapReader(std::string_view text) : text_(text) {}

  bool more() const { return pos_ < text_.size(); }
  int line() const { return line_; }
  const char* err() const { return err_; }

  // The left side, up to and past its tab.
  bool read_left(std::string& side) {
    if (!read_side(side, true)) return false;
    if (side.empty()) return fail(emplft);
    return true;
  }
  // The right side, up to and past its newline or to the end of the text.
  bool read_right(std::string& side) {
    if (!read_side(side, false)) return false;
    if (more()) {  // at the newline
      ++pos_;
      ++line_;
    }
    return true;
  }

 private:
  bool fail(const char* msg) {
    err_ = msg;
    return false;
  }

  // One side: on the left it must end at a tab, on the right at a newline
  // or the end of the text, where it may be empty.
  bool read_side(std::string& side, bool left) {
    side.clear();
    for (;;) {
      if (pos_ == text_.size()) return left ? fail(norplc) : true;
      const char c = text_[pos_];
      if (c == '\t') {
        if (!left) return fail(notabs);
        ++pos_;
        return true;
      }
      if (c == '\n') return left ? fail(norplc) : true;
      int byte;
      if (!read_byte(&byte)) return false;
      if (side.size() == MAX_MAP_SIDE) return fail(maplng);
      side.push_back(static_cast<char>(byte));
    }
  }

  // One character of a side with its escapes: #ddd decimal, $hh hex, \c.
  bool read_byte(int* byte) {
    const char c = text_[pos_];
    const std::size_t rest = text_.size() - pos_ - 1;
    if (c == '\0') return fail(mapnul);
    if (c == '#') {
      int v = 0;
      for (std::size_t k = 1; k <= 3; ++k) {
        const char d = k <= rest ? text_[pos_ + k] : '\0';
        if (d < '0' || d > '9') return fail(baddec);
        v = v * 10 + (d - '0');
      }
      if (v > 255) return fail(baddec);
      *byte = v;
      pos_ += 4;
      return true;
    }
    if (c == '$') {
      int hi = rest >= 1 ? digit_value(text_[pos_ + 1]) : -1;
      int lo = rest >= 2 ? digit_value(text_[pos_ + 2]) : -1;
      if (hi < 0 || lo < 0) return fail(badhex);
      *byte = hi * 16 + lo;
      pos_ += 3;
      return true;
    }
    if (c == '\\') {
      const char e = rest >= 1 ? text_[pos_ + 1] : '\t';
      if (e == '\t' || e == '\n') return fail(badesc);
      if (e == '\0') return fail(mapnul);
      *byte = static_cast<unsigned char>(e);
      pos_ += 2;
      return true;
    }
    *byte = static_cast<unsigned char>(c);
    ++pos_;
    return true;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  int line_ = 1;
  const char* err_ = nullptr;
};

void set_err(bool* perr, bool value) {
  if (perr) *perr = value;
}

}  // namespace

std::unique_ptr<trantable> init_map_from_str(std::string_view str, int indx, bool* perr) {
  ASSERT(indx >= 0 && indx < NUM_MAPS);
  set_err(perr, true);
  std::vector<std::string> lefts, rights;
  MapReader reader(str);
  while (reader.more()) {
    std::string left, right;
    if (!reader.read_left(left) || !reader.read_right(right)) {
      stdout_printf(maperr, map_names[indx], reader.line(), reader.err());
      return nullptr;
    }
    lefts.push_back(std::move(left));
    rights.push_back(std::move(right));
  }
  set_err(perr, false);
  if (lefts.empty()) return nullptr;
  return create_trantable(lefts, std::move(rights));
}

std::unique_ptr<trantable> init_map_from_file(const std::string& file, int indx, bool* perr) {
  set_err(perr, false);
  std::string text;
  if (!read_text_file(file, &text) || text.empty()) return nullptr;
  return init_map_from_str(text, indx, perr);
}

std::unique_ptr<trantable> init_map_from_rec(int indx, bool* perr) {
  ASSERT(indx >= 0 && indx < NUM_MAPS);
  set_err(perr, false);
  std::string rec = retrieve_record(map_keys[indx]);
  if (rec.empty()) return nullptr;
  return init_map_from_str(rec, indx, perr);
}

void init_mapping() {
  for (int i = 0; i < NUM_MAPS; ++i) {
    bool err = false;
    tran_tables[i] = init_map_from_rec(i, &err);
    if (err) stdout_printf(inimap, map_names[i]);
  }
}
