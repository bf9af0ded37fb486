// Records for the tests of the indexes and record checks, written as
// database text.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "btree/btree.h"
#include "gedlib/node.h"

// The tree of record text (lines separated by newlines), owned.
inline NodePtr tree(std::string_view text) {
  NodePtr root(string_to_node(std::string(text)));
  EXPECT_NE(root, nullptr) << text;
  return root;
}

// The tags of the lines under root, separated by blanks.
inline std::string child_tags(NODE root) {
  std::string out;
  for (NODE n = root ? root->n_child : nullptr; n; n = n->n_sibling) {
    if (!out.empty()) out += ' ';
    out += n->n_tag;
  }
  return out;
}

// Stores a record of the session's database under its key.
inline void put_record(std::string_view key, std::string_view text) {
  ASSERT_TRUE(store_record(key, text)) << key;
}

// The bytes of a 32-bit integer in the host's byte order, as index records
// hold their counts and offsets.
inline std::string int_bytes(std::int32_t v) {
  char b[4];
  std::memcpy(b, &v, 4);
  return std::string(b, 4);
}
