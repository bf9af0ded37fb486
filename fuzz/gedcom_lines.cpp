// Arbitrary bytes through the GEDCOM line readers and tree builders: as a
// file image (record by record, and whole), and as record text. Every tree
// is measured, written back, copied, read again from its own text and
// freed; a tree whose text does not read back the same is a fault, and so
// is record text that reads otherwise as a view than in place.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gedlib/node.h"
#include "gedlib/translat.h"
#include "support/user_port.h"

namespace {

// Discards what the readers show.
struct QuietPort : StdioPort {
  void show_message(std::string_view) override {}
  void stdout_text(std::string_view) override {}
};

std::FILE* sink() {
  static std::FILE* fp = std::fopen("/dev/null", "w");
  return fp;
}

// A table that lengthens, shortens and removes text (never making a line
// end, which no record value may hold).
TRANTABLE table() {
  static auto tt = create_trantable({"a", "bc", "@", "0"}, {"AAAA", "", "@@", " 1"});
  return tt.get();
}

void check_tree(NODE tree) {
  std::string text = node_to_string(tree);
  if (text.size() != tree_strlen(0, tree)) std::abort();
  write_nodes(0, sink(), nullptr, tree, true, true, true);
  write_nodes(0, sink(), table(), tree, false, true, true);
  NODE copy = copy_nodes(tree, true, true);
  if (node_to_string(copy) != text) std::abort();
  free_nodes(copy);
  NODE back = string_to_node(text);
  if (!back || node_to_string(back) != text) std::abort();
  free_nodes(back);
  tlineno = 0;
  traverse_nodes(tree, [](NODE n) { return !n->n_tag.empty(); });
}

void read_file_image(const std::uint8_t* data, std::size_t size, bool list, TRANTABLE tt) {
  if (size == 0) return;
  std::FILE* fp = fmemopen(const_cast<std::uint8_t*>(data), size, "r");
  if (!fp) return;
  const char* msg;
  bool eof = false;
  NODE tree = first_fp_to_node(fp, list, tt, &msg, &eof);
  for (int guard = 0; tree && guard < 100000; ++guard) {
    check_tree(tree);
    free_nodes(tree);
    tree = next_fp_to_node(fp, list, tt, &msg, &eof);
  }
  free_nodes(tree);
  std::fclose(fp);
  reset_file_reader();
}

void read_lines(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return;
  std::FILE* fp = fmemopen(const_cast<std::uint8_t*>(data), size, "r");
  if (!fp) return;
  reset_file_reader();
  int lev;
  char *xref, *tag, *val;
  const char* msg;
  while (file_to_line(fp, nullptr, &lev, &xref, &tag, &val, &msg) >= 0) {
    if (!msg && std::strlen(tag) + std::strlen(val) + std::strlen(xref) > 512) std::abort();
  }
  std::fclose(fp);
  reset_file_reader();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static QuietPort port;
  set_user_port(&port);
  read_lines(data, size);
  read_file_image(data, size, false, nullptr);
  read_file_image(data, size, true, nullptr);
  read_file_image(data, size, false, table());
  const std::string text(reinterpret_cast<const char*>(data), size);
  NODE tree = record_text_to_node(text);
  const int viewed_lines = lineno;
  if (tree) check_tree(tree);
  // Record text read as a view reads as it does in place.
  std::string copy = text;
  NODE in_place = string_to_node(copy.data());
  if (!tree != !in_place || lineno != viewed_lines) std::abort();
  if (tree && node_to_string(tree) != node_to_string(in_place)) std::abort();
  free_nodes(in_place);
  free_nodes(tree);
  return 0;
}
