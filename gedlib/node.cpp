// Nodes: the tag table, node storage, creation and freeing, and the small
// tree utilities.
#include "gedlib/node.h"

#include <new>
#include <vector>

#include "gedlib/node_walk.h"
#include "gedlib/translat.h"
#include "support/fatal.h"
#include "support/pooling.h"
#include "support/strings.h"

int tlineno = 0;

// Tags ------------------------------------------------------------------

std::string_view TagTable::intern(std::string_view tag, std::string_view& recent) {
  auto it = tags_.find(tag);
  if (it == tags_.end()) it = tags_.emplace(tag).first;
  if (!tag.empty()) recent = *it;
  return *it;
}

// Node storage ----------------------------------------------------------

namespace {
#if KL_POOLED
constexpr int NODEBLOCK = 100;
NODE free_list = nullptr;  // chained through n_sibling

// A freed node keeps the room of a text of up to this many bytes, so that
// a tree built again from the pool (a walk over every record parses one
// record after another and frees each once past it) copies its texts
// without allocating; a longer text gives its memory back.
constexpr std::size_t KEPT_TEXT = 64;

void forget_text(std::string& text) {
  if (text.capacity() <= KEPT_TEXT) {
    text.clear();
  } else {
    std::string().swap(text);
  }
}

void refill_free_list() {
  // One block of nodes through the allocation wrapper; it is never given
  // back, so it stays reachable only through the free list and the trees.
  void* mem = stdalloc(sizeof(ntag) * NODEBLOCK);
  ntag* block = static_cast<ntag*>(mem);
  for (int i = NODEBLOCK - 1; i >= 0; --i) {
    NODE n = new (block + i) ntag;
    n->n_sibling = free_list;
    free_list = n;
  }
}
#endif
}  // namespace

NODE alloc_node() {
#if KL_POOLED
  if (!free_list) refill_free_list();
  NODE n = free_list;
  free_list = n->n_sibling;
  n->n_sibling = nullptr;
  return n;
#else
  return new ntag;
#endif
}

void free_node(NODE node) {
  if (!node) return;
#if KL_POOLED
  forget_text(node->n_xref);
  forget_text(node->n_val);
  node->n_tag = {};
  node->n_parent = node->n_child = nullptr;
  node->n_sibling = free_list;
  free_list = node;
#else
  delete node;
#endif
}

NODE create_node(std::string_view xref, std::string_view tag, std::string_view val, NODE prnt) {
  NODE node = alloc_node();
  // A node from the pool has empty texts already.
  if (!xref.empty()) node->n_xref.append(xref);
  node->n_tag = fixtag(tag);
  if (!val.empty()) node->n_val.append(val);
  node->n_parent = prnt;
  return node;
}

void free_nodes(NODE node) {
  // Each node's child chain is spliced in front of the rest of the chain
  // before the node is freed, so the whole tree is freed in one loop.
  while (node) {
    NODE next = node->n_sibling;
    if (NODE child = node->n_child) {
      NODE last = child;
      while (last->n_sibling) last = last->n_sibling;
      last->n_sibling = next;
      next = child;
    }
    free_node(node);
    node = next;
  }
}

// Tree utilities --------------------------------------------------------

NODE copy_node(NODE node) {
  if (!node) return nullptr;
  NODE copy = alloc_node();
  copy->n_xref = node->n_xref;
  copy->n_tag = node->n_tag;
  copy->n_val = node->n_val;
  return copy;
}

NODE copy_nodes(NODE node, bool kids, bool sibs) {
  if (!node) return nullptr;
  NODE top = copy_node(node);
  // Each step names an original and its copy, whose children (when kids)
  // and following siblings (when sibs) are still to be copied.
  struct Step {
    NODE orig;
    NODE copy;
    bool sibs;
  };
  std::vector<Step> stack;
  stack.push_back({node, top, sibs});
  while (!stack.empty()) {
    Step s = stack.back();
    stack.pop_back();
    if (s.sibs && s.orig->n_sibling) {
      NODE sib = copy_node(s.orig->n_sibling);
      sib->n_parent = s.copy->n_parent;
      s.copy->n_sibling = sib;
      stack.push_back({s.orig->n_sibling, sib, true});
    }
    if (kids && s.orig->n_child) {
      NODE child = copy_node(s.orig->n_child);
      child->n_parent = s.copy;
      s.copy->n_child = child;
      stack.push_back({s.orig->n_child, child, true});
    }
  }
  return top;
}

bool traverse_nodes(NODE node, const std::function<bool(NODE)>& func) {
  return walk_nodes(node, 0, true, true, [&](NODE n, int) {
    ++tlineno;
    return func(n);
  });
}

NODE find_tag(NODE node, std::string_view str) {
  for (; node; node = node->n_sibling)
    if (same_tag(node->n_tag, str)) return node;
  return nullptr;
}

NODE find_node(NODE prnt, const char* tag, const char* val, NODE* plast) {
  if (plast) *plast = nullptr;
  if (!prnt || (!tag && !val)) return nullptr;
  NODE last = nullptr;
  for (NODE node = prnt->n_child; node; last = node, node = node->n_sibling) {
    if (tag && node->n_tag != tag) continue;
    if (val && (node->n_val.empty() || node->n_val != val)) continue;
    if (plast) *plast = last;
    return node;
  }
  return nullptr;
}

int node_list_length(NODE node) {
  int len = 0;
  for (; node; node = node->n_sibling) ++len;
  return len;
}

int val_to_sex(NODE node) {
  if (!node) return 3;
  if (node->n_val == "M") return 1;
  if (node->n_val == "F") return 2;
  return 3;
}

std::optional<std::string> full_value(NODE node) {
  if (!node) return std::nullopt;
  std::size_t len = node->n_val.empty() ? 0 : node->n_val.size() + 1;
  NODE child = node->n_child;
  for (NODE c = child; c && c->n_tag == "CONT"; c = c->n_sibling) len += 1 + c->n_val.size();
  if (len == 0) return std::nullopt;
  std::string out;
  out.reserve(len);
  if (!node->n_val.empty()) {
    out += node->n_val;
    out += '\n';
  }
  for (NODE c = child; c && c->n_tag == "CONT"; c = c->n_sibling) {
    out += c->n_val;
    out += '\n';
  }
  out.pop_back();
  return out;
}

std::string addat(std::string_view str) {
  std::string out;
  out.reserve(str.size() + 2);
  out += '@';
  out += str;
  out += '@';
  return out;
}

std::string rmvat(std::string_view str) {
  if (str.size() < 2) return std::string();
  return std::string(str.substr(1, str.size() - 2));
}

// Translation -----------------------------------------------------------

void translate_line(TRANTABLE tt, const char* in, char* out, int max) {
  if (max <= 0) return;
  translate_string(tt, in, out, static_cast<std::size_t>(max));
}

std::size_t conc_cut_point(std::string_view v, std::size_t max) {
  for (std::size_t p = utf8_prefix_len(v, max); p > 0; p = utf8_prefix_len(v, p - 1))
    if (!iswhite(static_cast<unsigned char>(v[p - 1])) && !iswhite(static_cast<unsigned char>(v[p])))
      return p;
  return 0;
}
