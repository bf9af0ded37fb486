// GEDCOM node trees: one node per GEDCOM line, with its first child and
// next sibling. A record is the tree whose root is its level-0 line.
#pragma once

#include <string>
#include <string_view>

struct ntag {
  std::string n_xref;       // cross-reference with both '@' signs; "" when none
  std::string_view n_tag;   // the tag, shared through the tag table
  std::string n_val;        // the value; "" when none (empty text is never stored)
  ntag* n_parent = nullptr;
  ntag* n_child = nullptr;
  ntag* n_sibling = nullptr;
};
using NODE = ntag*;

// The rest of the node interface (creation, the line readers, the tree
// builders and writers, storing, the tree utilities) is declared with its
// implementation below this line.
