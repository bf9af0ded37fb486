// GEDCOM node trees: one node per GEDCOM line, with its first child and
// next sibling. A record is the tree whose root is its level-0 line.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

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

// A character translation table (gedlib/translat.h). A null table means
// no translation.
struct trantable;
using TRANTABLE = trantable*;

// ---------------------------------------------------------------------
// Tags

// Whether a and b are the same tag. Tags are a few letters, most of them
// four: compared inline, without a call, four letters as one word.
inline bool same_tag(std::string_view a, std::string_view b) {
  const std::size_t n = a.size();
  if (b.size() != n) return false;
  if (n == 4) {
    std::uint32_t x, y;
    std::memcpy(&x, a.data(), 4);
    std::memcpy(&y, b.data(), 4);
    return x == y;
  }
  for (std::size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// The tag table: one interned copy of every tag met, shared by all nodes
// and kept for the whole run (so a node's n_tag never dangles). It exists
// from the first use; nothing needs to create it.
class TagTable {
 public:
  // The table's copy of tag, inserted first when it is new. Every line
  // read goes through here: the common case is inline.
  std::string_view fixtag(std::string_view tag) {
    const std::size_t n = tag.size();
    if (n == 0) return intern(tag, recent_[0]);
    std::string_view& recent =
        recent_[(n * 31 + static_cast<unsigned char>(tag[0]) * 7 + static_cast<unsigned char>(tag[n - 1])) & 255];
    return same_tag(recent, tag) ? recent : intern(tag, recent);
  }
  std::size_t size() const { return tags_.size(); }

 private:
  // fixtag for a tag not among the recent ones; recent is its place there.
  std::string_view intern(std::string_view tag, std::string_view& recent);
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  // Node-based: an element never moves, so views of it stay valid.
  std::unordered_set<std::string, Hash, std::equal_to<>> tags_;
  // The tags last met, by a quick hash of their length and end letters: a
  // file's few tags are found here without hashing them whole.
  std::array<std::string_view, 256> recent_{};
};
inline TagTable& tagtable() {
  // Never destroyed: nodes in long-lived trees keep views of its strings
  // until the very end of the run.
  static TagTable* table = new TagTable;
  return *table;
}
inline std::string_view fixtag(std::string_view tag) { return tagtable().fixtag(tag); }

// A copy of str; "" stands for none (empty text is never stored).
inline std::string fixup(std::string_view str) { return std::string(str); }

// ---------------------------------------------------------------------
// Allocation and creation

// Nodes come from a free list refilled 100 at a time; node memory is kept
// for the whole run. A node from alloc_node has empty texts and no links.
NODE alloc_node();
void free_node(NODE node);
// A new node with copies of xref and val ("" for none), the interned tag
// and parent prnt, with no child or sibling. It is not linked into the
// parent's child list; the caller does that.
NODE create_node(std::string_view xref, std::string_view tag, std::string_view val, NODE prnt);
// Frees node, its descendants and all its following siblings with theirs.
// Safe for null and for trees of any depth.
void free_nodes(NODE node);

// Owns a tree together with its following siblings, freed with free_nodes.
struct NodeDeleter {
  void operator()(NODE node) const { free_nodes(node); }
};
using NodePtr = std::unique_ptr<ntag, NodeDeleter>;

// ---------------------------------------------------------------------
// Reading GEDCOM lines

// A line may hold at most this many characters once trailing white space
// is removed; a file is read through a line buffer of LINEBUFLEN
// characters, so a physical line longer than LINEBUFLEN - 1 characters is
// too long whatever it ends with.
inline constexpr int MAXGEDLINE = 512;
inline constexpr int LINEBUFLEN = 514;

// The number of the line last read by file_to_line or string_to_line,
// blank lines included; reset to 0 by first_fp_to_node and string_to_node.
extern int lineno;
// The number of nodes visited by traverse_nodes since its user last reset it.
extern int tlineno;

// The line readers give the level, and the cross-reference, tag and value
// as texts that point into a buffer of the reader, valid until the next
// read ("" for a missing cross-reference or value). *pmsg is null, or on
// a bad line points to the message (formatted with lineno) in a buffer of
// the reader, valid until the next message.

// The next line of fp, read through tt when it is not null: 1 for a line,
// 0 for a bad line, -1 at end of file. Blank lines are counted and
// skipped. CR, LF, CR LF and LF CR all end a line; a UTF-8 byte-order mark
// at the very start of the file is skipped.
//
// The reader reads fp ahead through a large buffer of its own. It forgets
// that buffer when it is given another file (also one opened at the
// address of a closed one) and in first_fp_to_node; a caller that moves
// the position of the same file by other means (fseek, rewind) while
// read-ahead input remains must call reset_file_reader first. Rewinding a
// file that was read to its end needs nothing more.
int file_to_line(std::FILE* fp, TRANTABLE tt, int* plev, char** pxref, char** ptag,
                 char** pval, const char** pmsg);
// The lengths of the label, tag and value of a line read.
struct LinePieces {
  std::size_t xref = 0, tag = 0, val = 0;
};
// file_to_line, with the lengths of the label, tag and value of a good
// line in *pieces, so that they need not be measured again.
int file_to_line(std::FILE* fp, TRANTABLE tt, int* plev, char** pxref, char** ptag,
                 char** pval, const char** pmsg, LinePieces* pieces);
void reset_file_reader();
// With on, the file reader splits a line longer than MAXGEDLINE instead of
// refusing it: file_to_line gives the line with as much of its value as
// fits, then the rest of the value as CONC lines (one level below it, or
// beside it for a CONC or CONT line), all with the line's number. A line
// whose value cannot be cut so (it has no place to cut, or what comes
// before its value is itself too long) is still too long.
void set_long_line_split(bool on);
// True when the line file_to_line gave last is the first part of a split
// line.
bool last_line_split();
// A place at most max bytes into the value v (which is longer) where it
// may be cut to go on in a CONC line: not inside a UTF-8 character, and
// with no white space on either side, which reading the lines back would
// drop; 0 when there is none.
std::size_t conc_cut_point(std::string_view v, std::size_t max);
// The next line of the text at *ps, which is advanced past it; the text is
// modified in place. 1 for a line; 0 at the end of the text (*pmsg null) or
// for a bad line (*pmsg set). Lines end at newlines; a blank line is bad.
// Record text is read at any length of line: what Kinloom writes, it reads.
int string_to_line(char** ps, int* plev, char** pxref, char** ptag, char** pval,
                   const char** pmsg);
// Parses the one line held in p, in place.
int buffer_to_line(char* p, int* plev, char** pxref, char** ptag, char** pval,
                   const char** pmsg);

// ---------------------------------------------------------------------
// Building trees

// All of the file fname as one chain of sibling records, or null with
// *pmsg set. *pemp is set when the end of the file was reached (an empty
// file gives null, *pemp set and fileof).
[[nodiscard]] NODE file_to_node(const std::string& fname, TRANTABLE tt, const char** pmsg, bool* pemp);
// Starts reading the open file fp and gives its first record; the next
// call gives the following one. With list false each call gives one
// record whose root is at the file's first level; with list true the whole
// rest of the file comes back as one chain of sibling records. Null with
// *pmsg set on a bad line, a bad level, or at the end (*peof set, fileof).
NODE first_fp_to_node(std::FILE* fp, bool list, TRANTABLE tt, const char** pmsg, bool* peof);
NODE next_fp_to_node(std::FILE* fp, bool list, TRANTABLE tt, const char** pmsg, bool* peof);
// The tree of a record from its database text (every line; lines at the
// first line's level become siblings of the root). Null when the text is
// empty or a line is bad; an illegal level is also shown in the
// standard-output window. The first form parses str in place; the others
// read text without changing it (the text ends at a NUL byte, as str
// does), which is quicker, and give the same tree, messages and lineno.
[[nodiscard]] NODE string_to_node(char* str);
[[nodiscard]] NODE string_to_node(std::string text);
[[nodiscard]] NODE record_text_to_node(std::string_view text);

// ---------------------------------------------------------------------
// Writing trees

// One line to fp at level levl, indented by two spaces per level beyond 1
// when indent is set; the value (only the value) goes through tt when it
// is not null.
void write_node(int levl, std::FILE* fp, TRANTABLE tt, NODE node, bool indent);
// node, its subtree when kids is set, and its following siblings (each
// with its subtree when kids) when sibs is set.
void write_nodes(int levl, std::FILE* fp, TRANTABLE tt, NODE node, bool indent, bool kids,
                 bool sibs);
// Appends the database text of one line / of node with its subtree and its
// following siblings with theirs.
void swrite_node(int levl, NODE node, std::string& out);
void swrite_nodes(int levl, NODE node, std::string& out);
// The database text of the tree (and of its following siblings).
std::string node_to_string(NODE node);
// The number of characters swrite_nodes / swrite_node produce.
std::size_t tree_strlen(int levl, NODE node);
std::size_t node_strlen(int levl, NODE node);

// ---------------------------------------------------------------------
// Storing records

// Stores the record tree under the key of its root's cross-reference. A
// null tree, a root tag other than tag (when tag is not empty) or a
// failing store is a fatal stop. The record cache is not touched.
void node_to_dbase(NODE node, std::string_view tag);
void indi_to_dbase(NODE node);  // "INDI"
void fam_to_dbase(NODE node);   // "FAM"
void even_to_dbase(NODE node);  // "EVEN"
void sour_to_dbase(NODE node);  // "SOUR"
void othr_to_dbase(NODE node);  // any tag

// ---------------------------------------------------------------------
// Tree utilities

// A new node with copies of the three texts and no links.
[[nodiscard]] NODE copy_node(NODE node);
// A copy of node; with kids its subtree too; with sibs its following
// siblings too (each with its subtree when kids). Null for null.
[[nodiscard]] NODE copy_nodes(NODE node, bool kids, bool sibs);
// Visits node, its subtree (pre-order) and its following siblings with
// theirs, adding one to tlineno before each call; stops at the first call
// that returns false. True when every call returned true.
bool traverse_nodes(NODE node, const std::function<bool(NODE)>& func);
// The first node of the sibling chain from node whose tag is str.
NODE find_tag(NODE node, std::string_view str);
// The first child of prnt whose tag is tag (when tag is not null) and
// whose value is val (when val is not null); null when prnt is null, both
// are null or nothing matches. *plast (when given) gets the match's
// previous sibling, null when it is the first child or nothing matches.
NODE find_node(NODE prnt, const char* tag, const char* val, NODE* plast);
int node_list_length(NODE node);
// 1 for a value of exactly "M", 2 for exactly "F", else 3.
int val_to_sex(NODE node);
// The value followed by the values of the leading CONT children, each
// after a newline; nullopt when there is nothing.
std::optional<std::string> full_value(NODE node);
// str wrapped in '@' signs / str without its first and last characters
// ("" when it is shorter than 2).
std::string addat(std::string_view str);
std::string rmvat(std::string_view str);
// True when rmvat(xref) is key, without making it.
inline bool xref_is(std::string_view xref, std::string_view key) {
  return xref.size() < 2 ? key.empty() : xref.substr(1, xref.size() - 2) == key;
}
