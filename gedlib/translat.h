// Character translation tables. Text crosses six borders in Kinloom (editor,
// GEDCOM files, screen and reports, each way where it applies); at each one
// it may pass through a user-defined table that maps byte strings to byte
// strings by longest match. A table is kept as a trie: one root per first
// byte, children in the order they were first created. Each table's map
// text is stored in the database under its own record key and loaded at
// start-up.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The six borders; the code is the index into tran_tables, map_names and
// map_keys.
inline constexpr int MEDIN = 0;  // editor to internal
inline constexpr int MINED = 1;  // internal to editor
inline constexpr int MGDIN = 2;  // GEDCOM to internal
inline constexpr int MINGD = 3;  // internal to GEDCOM
inline constexpr int MINDS = 4;  // internal to display
inline constexpr int MINRP = 5;  // internal to report
inline constexpr int NUM_MAPS = 6;

extern const std::array<const char*, NUM_MAPS> map_names;
extern const std::array<const char*, NUM_MAPS> map_keys;

// Longest left or right side of a mapping, in bytes.
inline constexpr std::size_t MAX_MAP_SIDE = 49;

// One trie node. The bytes from a root down to this node spell a left
// side; replace holds its right side when that left side was mapped.
struct xnode {
  xnode* parent = nullptr;   // the node of the previous byte; null for a root
  xnode* sibling = nullptr;  // next node with the same parent
  xnode* child = nullptr;    // first node of the following byte
  std::int16_t achar = 0;    // the byte this node matches
  std::int16_t count = 0;    // length of replace
  std::optional<std::string> replace;
};
using XNODE = xnode*;

// A translation table. It owns its nodes and their replacement strings.
struct trantable {
  std::array<XNODE, 256> start{};  // root per first byte; null when none
  std::deque<xnode> nodes;         // every node of the trie (stable addresses)
};
using TRANTABLE = trantable*;

// The loaded tables, indexed by map code; a null entry means no
// translation at that border.
extern std::array<std::unique_ptr<trantable>, NUM_MAPS> tran_tables;

// A new node for achar under parent (null for a root), holding string as
// its replacement. It is not yet linked into the trie.
XNODE create_xnode(trantable& tt, XNODE parent, int achar, std::optional<std::string> string);
// The child of node for achar, created and appended after the last child
// when missing.
XNODE step_xnode(trantable& tt, XNODE node, int achar);

// A table of the mappings lefts[i] -> rights[i]; the right strings are
// taken over. Empty left sides are passed over; when a left side occurs
// more than once the last mapping wins.
std::unique_ptr<trantable> create_trantable(const std::vector<std::string>& lefts,
                                            std::vector<std::string> rights);
// Frees a table with all its nodes and strings (nothing for null).
void remove_trantable(std::unique_ptr<trantable>& tt);

// Translates in through tt into out, as if into a buffer of max bytes
// including a terminating zero: out never holds more than max - 1 bytes.
// A null table copies. Bytes are copied while fewer than max - 1 are in the
// output; a replacement is added only when the output stays below max - 1
// bytes with it, otherwise it is left out while later, shorter pieces may
// still be added. Always true.
bool translate_string(const trantable* tt, std::string_view in, std::string& out,
                      std::size_t max);
// The same, returning the translation.
std::string translate_string(const trantable* tt, std::string_view in, std::size_t max);
// The same on a zero-terminated input (null counts as empty) into a buffer
// out of max bytes, which is always terminated when max is not 0.
bool translate_string(const trantable* tt, const char* in, char* out, std::size_t max);

// Append one byte / a whole string to buf under the rules above.
void add_char(std::string& buf, std::size_t max, int achar);
void add_string(std::string& buf, std::size_t max, std::string_view str);

// The table of map text str for the map with code indx. On the first error
// the map message is shown in the standard-output window as
// "NAME: line N: TEXT", *perr is set and null is returned. Text without
// any mapping gives null with *perr clear. perr may be null.
std::unique_ptr<trantable> init_map_from_str(std::string_view str, int indx, bool* perr);
// The table of the map text in file; null with *perr clear when the file
// cannot be opened or is empty. A failing status or read call on the
// opened file is a fatal error.
std::unique_ptr<trantable> init_map_from_file(const std::string& file, int indx, bool* perr);
// The table of the map record of code indx in the session's database;
// null with *perr clear when there is no record.
std::unique_ptr<trantable> init_map_from_rec(int indx, bool* perr);
// Loads all six tables from their records; each table whose record has an
// error is reported as "Error initializing NAME map." and left null.
void init_mapping();
