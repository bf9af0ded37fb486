// Writing trees: GEDCOM lines to files (indented or not, the value through
// a translation table), the database text of records, its length, and
// storing a record under its key.
#include <charconv>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "btree/btree.h"
#include "gedlib/node.h"
#include "gedlib/node_walk.h"
#include "gedlib/xref.h"
#include "support/fatal.h"

namespace {

std::size_t digits(int levl) {
  char buf[16];
  auto res = std::to_chars(buf, buf + sizeof buf, levl);
  return static_cast<std::size_t>(res.ptr - buf);
}

void append_level(std::string& out, int levl) {
  char buf[16];
  auto res = std::to_chars(buf, buf + sizeof buf, levl);
  out.append(buf, res.ptr);
}

// The value of a written line passes through the table within this bound
// (the terminating zero included).
constexpr int WRITE_VALUE_MAX = 513;

}  // namespace

void write_node(int levl, std::FILE* fp, TRANTABLE tt, NODE node, bool indent) {
  static std::string line;  // reused, so writing a file allocates once
  line.clear();
  if (indent)
    for (int i = 1; i < levl; ++i) line += "  ";
  append_level(line, levl);
  if (!node->n_xref.empty()) {
    line += ' ';
    line += node->n_xref;
  }
  line += ' ';
  line += node->n_tag;
  if (!node->n_val.empty()) {
    line += ' ';
    if (tt) {
      char scratch[WRITE_VALUE_MAX];
      translate_line(tt, node->n_val.c_str(), scratch, WRITE_VALUE_MAX);
      line += scratch;
    } else {
      line += node->n_val;
    }
  }
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), fp);
}

void write_nodes(int levl, std::FILE* fp, TRANTABLE tt, NODE node, bool indent, bool kids,
                 bool sibs) {
  walk_nodes(node, levl, kids, sibs, [&](NODE n, int l) {
    write_node(l, fp, tt, n, indent);
    return true;
  });
}

void swrite_node(int levl, NODE node, std::string& out) {
  append_level(out, levl);
  out += ' ';
  if (!node->n_xref.empty()) {
    out += node->n_xref;
    out += ' ';
  }
  out += node->n_tag;
  if (!node->n_val.empty()) {
    out += ' ';
    out += node->n_val;
  }
  out += '\n';
}

void swrite_nodes(int levl, NODE node, std::string& out) {
  walk_nodes(node, levl, true, true, [&](NODE n, int l) {
    swrite_node(l, n, out);
    return true;
  });
}

std::size_t node_strlen(int levl, NODE node) {
  std::size_t len = digits(levl) + 1 + node->n_tag.size() + 1;
  if (!node->n_xref.empty()) len += node->n_xref.size() + 1;
  if (!node->n_val.empty()) len += 1 + node->n_val.size();
  return len;
}

std::size_t tree_strlen(int levl, NODE node) {
  std::size_t len = 0;
  walk_nodes(node, levl, true, true, [&](NODE n, int l) {
    len += node_strlen(l, n);
    return true;
  });
  return len;
}

namespace {

// The lines still to visit, one a level at most (each with its level).
using LineStack = std::vector<std::pair<NODE, int>>;

// Visits node, the lines below it and the lines after it, in the order
// they are written, as walk_nodes does, on the stack it is given (the
// caller's own, so that walks may nest and one stack serves several walks
// of a record).
template <class Each>
void each_line(NODE node, LineStack& stack, Each&& each) {
  stack.clear();
  if (node) stack.emplace_back(node, 0);
  while (!stack.empty()) {
    auto [n, l] = stack.back();
    stack.pop_back();
    each(n, l);
    if (n->n_sibling) stack.emplace_back(n->n_sibling, l);
    if (n->n_child) stack.emplace_back(n->n_child, l + 1);
  }
}

char* put(char* p, std::string_view s) {
  std::memcpy(p, s.data(), s.size());
  return p + s.size();
}

}  // namespace

// Measured first and then written in place: the import makes the text of
// every record it loads.
std::string node_to_string(NODE node) {
  LineStack stack;
  std::size_t len = 0;
  each_line(node, stack, [&](NODE n, int l) { len += node_strlen(l, n); });
  std::string out(len, '\0');
  char* p = out.data();
  char* const end = out.data() + out.size();
  each_line(node, stack, [&](NODE n, int l) {
    p = std::to_chars(p, end, l).ptr;
    *p++ = ' ';
    if (!n->n_xref.empty()) {
      p = put(p, n->n_xref);
      *p++ = ' ';
    }
    p = put(p, n->n_tag);
    if (!n->n_val.empty()) {
      *p++ = ' ';
      p = put(p, n->n_val);
    }
    *p++ = '\n';
  });
  if (p != end) FATAL();
  return out;
}

// Storing records ------------------------------------------------------

void node_to_dbase(NODE node, std::string_view tag) {
  ASSERT(node);
  if (!tag.empty() && node->n_tag != tag) FATAL();
  std::string key = rmvat(node->n_xref);
  // A record without a key could be stored where nothing would find it,
  // and one with a longer key than the store keeps over another record.
  ASSERT(!key.empty() && key.size() <= MAXKEYLEN);
  std::string text = node_to_string(node);
  if (!store_record(key, text)) FATAL();
}

void indi_to_dbase(NODE node) { node_to_dbase(node, "INDI"); }
void fam_to_dbase(NODE node) { node_to_dbase(node, "FAM"); }
void even_to_dbase(NODE node) { node_to_dbase(node, "EVEN"); }
void sour_to_dbase(NODE node) { node_to_dbase(node, "SOUR"); }
void othr_to_dbase(NODE node) { node_to_dbase(node, ""); }
