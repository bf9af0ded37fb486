// Choosing from sequences of persons and families: the user picks one
// element, or prunes a list, in the choosers of the user port, which show
// each element's display string. Also the choice of one child, spouse,
// family, father or mother of a person or family, on which the browsing
// and editing screens rely.
#pragma once

#include <string_view>

#include "gedlib/indiseq.h"
#include "gedlib/node.h"

// The index of the element the user picks (select), or -1 when the user
// quits; -1 at once, with no chooser, for a sequence without elements. A
// null sequence is a fatal stop.
int choose_one_from_indiseq(std::string_view ttl, INDISEQ seq);
// Lets the user delete elements from seq (each deletion takes its element
// out of seq) and accept the rest: seq when the user accepted, null when
// the user quit (seq unchanged by the quit) or deleted every element (seq
// is then empty; its owner frees it). Null at once, with no chooser, for
// a sequence without elements. A null sequence is a fatal stop.
INDISEQ choose_list_from_indiseq(std::string_view ttl, INDISEQ seq);

// Formats seq for display (format_indiseq with fams and marr) and lets the
// user pick one record: with several elements in a chooser titled titln;
// a single element is taken at once unless ask1 is set and titl1 given,
// when the user confirms it in a chooser titled titl1. The chosen record's
// tree (a family when fams is set, else a person), or null when the
// sequence is empty or the user quit.
NODE format_and_choose_indi(INDISEQ seq, bool fams, bool marr, bool ask1,
                            std::string_view titl1, std::string_view titln);

// The choice of one relative: each builds the sequence of candidates, lets
// the user pick through format_and_choose_indi, and gives the chosen
// record's tree, or null when the user gives up. When there is no one to
// choose from, msg0 is shown on the message line and the result is null.
//
// A child of indi (in all its families), or else of fam; confirmed when
// ask1 is set, both for one child and for several titled msgn.
NODE choose_child(NODE indi, NODE fam, std::string_view msg0, std::string_view msgn, bool ask1);
// A spouse of indi, described with the marriage of their family.
NODE choose_spouse(NODE indi, std::string_view msg0, std::string_view msgn);
// A family of indi: one in which indi is a spouse (fams set) or a child,
// described by the spouse and the marriage.
NODE choose_family(NODE indi, std::string_view msg0, std::string_view msgn, bool fams);
// A father / mother of indi (in all its families of birth), or else of
// fam (every husband / wife of it).
NODE choose_father(NODE indi, NODE fam, std::string_view msg0, std::string_view msgn, bool ask1);
NODE choose_mother(NODE indi, NODE fam, std::string_view msg0, std::string_view msgn, bool ask1);
