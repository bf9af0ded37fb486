// Named browse lists: sequences of persons that the user names on the list
// screen and may later ask for by name. They last for the whole session
// and are kept in step when a person is deleted or edited, together with
// the list the list screen is showing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "gedlib/indiseq.h"

// One named list; a free slot has an empty name and no sequence.
struct blel {
  std::string bl_name;
  IndiseqPtr bl_seq;
};
using BLEL = blel*;

// The named lists in the order they were made (free slots are reused).
extern std::vector<blel> browse_lists;
// The sequence the list screen is showing, or null; owned by that screen.
extern INDISEQ current_seq;

// Empties the named lists (library start-up).
void init_browse_lists();
// Gives the name to seq (the list takes seq over): an entry that already
// has the name gets seq in place of its old sequence; otherwise the first
// free slot is reused, or a new entry is added at the end. Names are
// compared byte for byte; an empty name does nothing (seq is freed).
void add_browse_list(std::string name, IndiseqPtr seq);
// Frees seq and turns every entry with the name into a free slot.
void remove_browse_list(std::string_view name, IndiseqPtr seq);
// A copy of the sequence of the first entry with the name, or null.
IndiseqPtr find_named_seq(std::string_view name);
// Removes every element with the person key from current_seq and from
// every named list (after the person was deleted).
void remove_from_browse_lists(std::string_view key);
// Refreshes the name of every element with the person key in current_seq
// and every named list (after the person was edited or merged).
void rename_from_browse_lists(std::string_view key);
