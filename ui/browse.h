// Browsing: the six browse screens (person, family, pedigree, tandem,
// two-family and list) and the dispatcher that moves between them. Each
// screen loop shows its screen, reads one command key, acts on it, and
// either goes on or returns the code of the screen to show next.
#pragma once

#include <string>
#include <string_view>

#include "gedlib/indiseq.h"
#include "gedlib/node.h"

// The codes of the screens a browse loop hands over to.
enum BrowseCode {
  BR_PERSON = 1,
  BR_FAMILY = 2,
  BR_PEDIGREE = 3,
  BR_TANDEM = 4,
  BR_QUIT = 5,
  BR_TWOFAM = 6,
  BR_LIST = 7,
};

// What the screens share while browsing: the current person (top person
// on the tandem screen), the second person (bottom), the current family
// (top on the two-family screen), the second family (bottom) and the list
// the list screen shows. Persons and families are held by record key ("I12",
// "" for none) and their trees are fetched from the record cache when a
// screen needs them, so no screen ever holds a tree that the cache has let
// go.
struct BrowseState {
  std::string indi1, indi2, fam1, fam2;
  IndiseqPtr seq;
};

// Runs browsing from the person indi1, or, when it is null, from the
// persons the user names first (one person: the person screen; several:
// the list screen; none: back at once). Returns when a screen returns
// BR_QUIT.
void browse(NODE indi1);

// The screen loops: each returns the code of the next screen.
int browse_indi(BrowseState& st);
int browse_fam(BrowseState& st);
int browse_pedigree(BrowseState& st);
int browse_tandem(BrowseState& st);
int browse_2fam(BrowseState& st);
int browse_list(BrowseState& st);

// The question that offers the person just created with n: msg, the
// person's name (at most namelen characters) and, unless identifiers are
// turned off, the number of its key in parentheses.
std::string new_person_question(std::string_view msg, NODE newp, int namelen);

// The family commands of the person and family screens around their
// operations (edit/operations.h: the read-only refusal before the
// questions, then the questions and choosers); each
// returns the family created or changed, or null. newp is the person
// created with n just before, or null.
NODE create_family_from_person(NODE person, NODE newp);   // person screen a
NODE add_child_to_family(NODE fam, NODE newp);            // family screen a
NODE add_spouse_to_family(NODE fam, NODE newp);           // family screen s
NODE remove_spouse_from_family(NODE fam);                 // family screen r
// Family screen d: the child chosen and removed, or null.
NODE remove_child_from_family(NODE fam);

// The position on the list screen: the current element, the first one
// shown (13 are shown) and the marked one (-1 for none).
struct ListView {
  int cur = 0, top = 0, mark = -1;

  // j and k: false (nothing moves) at the bottom / top of a list of len.
  bool down(int len);
  bool up();
  // m
  void toggle_mark();
  // After element cur was deleted, leaving len elements.
  void deleted(int len);
  // x: false without a mark.
  bool swap_mark();
  // Brings the position back inside a list of len elements after it
  // changed beneath the screen.
  void fit(int len);
};
