// The prompts and relative choosers that browsing uses: identifying
// persons, a person or a family from one answer, and choosing one child,
// spouse, family, father or mother. Kept in a namespace of their own for
// browsing until the interface's shared prompts take their place.
#pragma once

#include <string_view>

#include "gedlib/indiseq.h"
#include "gedlib/node.h"

namespace pick {

// Result codes of the person prompts.
inline constexpr int ASK_NONE = 0;      // nothing was entered
inline constexpr int ASK_NOTFOUND = 1;  // nobody matched, or nobody was chosen
inline constexpr int ASK_FOUND = 2;

// One answer to "enter name, key, refn or list:", tried as a named browse
// list, then as a key or name, then as a user reference; null when the
// answer is empty (ASK_NONE) or matches nothing (ASK_NOTFOUND, after
// "There is no one in the database with that name or key.").
IndiseqPtr ask_for_indiseq(std::string_view ttl, int* prc);
// One record of seq (families when fams is set), chosen by the user when
// there are several; a single one is taken at once unless ask1 is set and
// titl1 given, when the user confirms it. Null when the user quits or seq
// is empty.
NODE format_and_choose_indi(INDISEQ seq, bool fams, bool marr, bool ask1,
                            std::string_view titl1, std::string_view titln);
// One person from one answer; with reask, a failed answer offers another
// try ("Do you want to enter another name?").
NODE ask_for_indi(std::string_view ttl, bool reask, bool ask1);
// A family, identified through a spouse or parent (pttl) or, failing
// that, through a child (sttl).
NODE ask_for_fam(std::string_view pttl, std::string_view sttl);

// One relative, chosen among several (title msgn); msg0 is shown when
// there is nobody to choose. Children, fathers and mothers are those of
// indi when it is given, else those of fam.
NODE choose_child(NODE indi, NODE fam, std::string_view msg0, std::string_view msgn, bool ask1);
NODE choose_father(NODE indi, NODE fam, std::string_view msg0, std::string_view msgn, bool ask1);
NODE choose_mother(NODE indi, NODE fam, std::string_view msg0, std::string_view msgn, bool ask1);
NODE choose_spouse(NODE indi, std::string_view msg0, std::string_view msgn);
// A family in which indi is a spouse (fams) or a child.
NODE choose_family(NODE indi, std::string_view msg0, std::string_view msgn, bool fams);

}  // namespace pick
