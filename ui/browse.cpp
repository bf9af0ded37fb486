/*
 * Runs the interactive browsing screens as a state machine. browse() holds one BrowseState and
 * calls the function for the current screen code; that function loops over typed commands, stores
 * the persons, families or list to show next in the state, and returns the code of the next screen
 * or BR_QUIT. The state names records by key, and the loops look the trees up again for each
 * command, because an edit or a later lookup may replace or drop a tree. The list screen also
 * publishes its list through the global current_seq, which has to be cleared before that list is
 * freed. The helpers around the editing operations check that an operation is available before
 * they ask anything.
 */
#include "ui/browse.h"

#include <utility>
#include <vector>

#include "edit/operations.h"
#include "gedlib/ask.h"
#include "gedlib/browse_lists.h"
#include "gedlib/cache.h"
#include "gedlib/choose.h"
#include "gedlib/nav.h"
#include "gedlib/translat.h"
#include "support/fatal.h"
#include "support/messages.h"
#include "support/session.h"
#include "support/user_port.h"
#include "ui/display.h"
#include "ui/input.h"
#include "ui/screens.h"

namespace {

// Returned by a command that keeps its screen.
constexpr int STAY = 0;

// An empty key means no person and gives null, so an optional person can be kept as a plain
// string.
NODE indi_of(const std::string& key) { return key.empty() ? nullptr : key_to_indi(key); }
std::string key_of(NODE node) { return node ? rmvat(node->n_xref) : std::string(); }

// Replaces key with the record's key when there is a record.
void take(std::string& key, NODE node) {
  // A null node, as from a choice that identified nothing, leaves the key alone, so callers can
  // pass a result straight in and stay on the same record.
  if (node) key = key_of(node);
}

// Browse to persons (b on the person, family, pedigree and tandem screens):
// STAY when nothing was identified; one person becomes the current person
// (BR_PERSON); several, or a list without persons, go to the list screen.
int browse_to_persons(BrowseState& st) {
  int rc = ASK_NONE;
  IndiseqPtr seq = ask_for_indiseq(idplst, &rc);
  if (!seq) return STAY;
  // An empty list also takes the list path below; browse_list then returns BR_QUIT at once.
  if (seq->is_size() == 1) {
    st.indi1 = (*seq)[0].s_key;
    return BR_PERSON;
  }
  // This replaces and frees any list the state still held, so current_seq must not be pointing at
  // it here. The list screen clears current_seq before it leaves.
  st.seq = std::move(seq);
  return BR_LIST;
}

// f, m, s and c of the person and pedigree screens: the father, mother,
// spouse or child chosen.
NODE choose_relative(int c, NODE indi) {
  switch (c) {
    case 'f': return choose_father(indi, nullptr, nofath, idhbrs, false);
    case 'm': return choose_mother(indi, nullptr, nomoth, idwbrs, false);
    case 's': return choose_spouse(indi, nospse, idsbrs);
    default: return choose_child(indi, nullptr, nocofp, idcbrs, false);
  }
}

// The person created with n, remembered for exactly one following command.
class NewPerson {
 public:
  // Called before each command: the person created by the command before.
  std::string take() { return std::exchange(key_, std::string()); }
  // A null node stores the empty key, so a creation that gave no person offers nobody to the next
  // command.
  void set(NODE indi) { key_ = key_of(indi); }

 private:
  // Empty when nobody is on offer. A key rather than a tree, because the next screen is drawn
  // before the person is used.
  std::string key_;
};

}  // namespace

// ---------------------------------------------------------------------
// Commands around the editing operations

std::string new_person_question(std::string_view msg, NODE newp, int namelen) {
  std::string q(msg);
  q += indi_to_name(newp, tran_tables[MINDS].get(), namelen);
  if (keyflag) {
    // The leading letter of the key is dropped: a person I12 is asked about as "(12)". The test
    // for an empty key is needed because substr(1) throws on an empty string.
    const std::string key = key_of(newp);
    q += " (" + (key.empty() ? key : key.substr(1)) + ")";
  }
  return q;
}

NODE create_family_from_person(NODE person, NODE newp) {
  if (!edit_available(EditOp::add_family) || edit_refused(EditOp::add_family)) return nullptr;
  // The answer is the index of the entry: 0 makes the person a child of the new family, 1 a spouse
  // in it. Other answers create nothing.
  switch (choose_from_list(idfcop, {crtcfm, crtsfm})) {
    case 0: return run_edit(EditOp::add_family, {.child = person});
    case 1: {
      // The key of the person stays valid across the question; its tree
      // is fetched again after it.
      const std::string key = key_of(person);
      NODE other = newp && ask_yes_or_no(new_person_question(issnew, newp, 55)) ? newp : nullptr;
      return run_edit(EditOp::add_family, {.indi = key_to_indi(key), .indi2 = other});
    }
    default: return nullptr;
  }
}

NODE add_child_to_family(NODE fam, NODE newp) {
  if (!edit_available(EditOp::add_child) || edit_refused(EditOp::add_child)) return nullptr;
  // Key taken before the question, since looking up other records may drop the family's tree; the
  // call below fetches it afresh.
  const std::string key = key_of(fam);
  const std::string child =
      newp && ask_yes_or_no(new_person_question(iscnew, newp, 56)) ? key_of(newp) : "";
  return run_edit(EditOp::add_child, {.indi = indi_of(child), .fam = key_to_fam(key)});
}

NODE add_spouse_to_family(NODE fam, NODE newp) {
  if (!edit_available(EditOp::add_spouse) || edit_refused(EditOp::add_spouse)) return nullptr;
  const std::string key = key_of(fam);
  // Empty when there is no new person or the offer was declined. The flag passed below is set in
  // just that case, along with a null person.
  const std::string spouse =
      newp && ask_yes_or_no(new_person_question(issnew, newp, 55)) ? key_of(newp) : "";
  NODE done = run_edit(EditOp::add_spouse,
                       {.indi = indi_of(spouse), .fam = key_to_fam(key), .flag = spouse.empty()});
  // The result of the edit serves only as a sign of success; the caller gets the family, read
  // again by its key.
  return done ? key_to_fam(key) : nullptr;
}

NODE remove_spouse_from_family(NODE fam) {
  if (!edit_available(EditOp::remove_spouse) || edit_refused(EditOp::remove_spouse))
    return nullptr;
  // Every HUSB line, then every WIFE line: a family read from a damaged
  // file may hold more than one of either.
  std::vector<std::string> keys;
  for (std::string_view tag : {"HUSB", "WIFE"})
    for (std::string& k : link_keys(fam, tag)) keys.push_back(std::move(k));
  if (keys.empty()) {
    message(hasnei);
    return nullptr;
  }
  const std::string fkey = key_of(fam);
  std::vector<std::string> entries;
  // One entry per key in the same order, so the index chosen below also picks the key. With two
  // HUSB lines and one WIFE line, answer 2 is the wife.
  for (const std::string& k : keys) entries.push_back(indi_to_list_string(key_to_indi(k), nullptr, 66));
  const int i = choose_from_list(idsrmv, entries);
  if (i < 0) return nullptr;
  NODE spouse = key_to_indi(keys[static_cast<std::size_t>(i)]);
  NODE done =
      run_edit(EditOp::remove_spouse, {.indi = spouse, .fam = key_to_fam(fkey), .flag = true});
  return done ? key_to_fam(fkey) : nullptr;
}

NODE remove_child_from_family(NODE fam) {
  if (!edit_available(EditOp::remove_child) || edit_refused(EditOp::remove_child))
    return nullptr;
  const std::string fkey = key_of(fam);
  NODE child = choose_child(nullptr, fam, nocinf, idcrmv, true);
  if (!child) return nullptr;
  // Saved before the edit, because the child's tree may be gone after it. Unlike
  // remove_spouse_from_family, this function returns the person removed, not the family.
  const std::string ckey = key_of(child);
  // From this family: a child may belong to more than one.
  if (!run_edit(EditOp::remove_child, {.indi = child, .fam = key_to_fam(fkey), .flag = true}))
    return nullptr;
  return key_to_indi(ckey);
}

// ---------------------------------------------------------------------
// The list screen's position

bool ListView::down(int len) {
  // The cursor stops on the last entry, and an empty list never moves. The window scrolls by one
  // row only when the cursor passes its lower edge: with LIST_ROWS 13, top 0 and cur 12, the step
  // gives cur 13 and top 1.
  if (cur >= len - 1) return false;
  ++cur;
  if (cur >= top + LIST_ROWS) ++top;
  return true;
}

bool ListView::up() {
  if (cur <= 0) return false;
  --cur;
  // True only when the cursor stood on the top row before the step, so the window follows it by
  // one.
  if (cur + 1 == top) --top;
  return true;
}

// A mark of -1 means none. Marking the marked row clears it; marking another row moves the single
// mark there.
void ListView::toggle_mark() { mark = mark == cur ? -1 : cur; }

void ListView::deleted(int len) {
  // len is the length after the deletion at cur. Rows behind it moved up by one, so with cur 2 a
  // mark on 4 becomes 3, and a mark on the deleted row is lost.
  if (mark == cur) mark = -1;
  else if (mark > cur) --mark;
  // After the last row is deleted the cursor steps back onto the new last one. The list must not
  // be empty here, or cur would become -1; browse_list leaves before deleting a sole entry.
  if (cur >= len) cur = len - 1;
  if (cur < top) top = cur;
}

bool ListView::swap_mark() {
  if (mark < 0) return false;
  std::swap(cur, mark);
  // A cursor that lands outside the window becomes its top row. With LIST_ROWS 13, top 0, cur 2
  // and mark 20, the swap gives cur 20, mark 2 and top 20.
  if (cur < top) top = cur;
  if (cur > top + LIST_ROWS - 1) top = cur;
  return true;
}

void ListView::fit(int len) {
  // The order of the two clamps matters for an empty list: the first gives -1 and the second
  // brings it back to 0.
  if (cur >= len) cur = len - 1;
  if (cur < 0) cur = 0;
  if (mark >= len) mark = -1;
  if (top > cur) top = cur;
  // Scrolls just far enough to put the cursor on the bottom row: with LIST_ROWS 13, cur 20 and top
  // 0 give top 8. It must follow the clamps, which may move cur.
  if (cur >= top + LIST_ROWS) top = cur - LIST_ROWS + 1;
}

// ---------------------------------------------------------------------
// The screens

int browse_indi(BrowseState& st) {
  NewPerson created;
  for (;;) {
    if (st.indi1.empty()) return BR_QUIT;
    const int c = indi_browse(key_to_indi(st.indi1));
    // Taken on every pass, whatever the command, so the offer lapses after one: n then a offers
    // the person, n then e then a does not.
    NODE newp = indi_of(created.take());
    NODE indi = key_to_indi(st.indi1);
    switch (c) {
      case 'e': take(st.indi1, run_edit(EditOp::edit_indi, {.indi = indi})); break;
      case 'f':
      case 'm':
      case 's':
      case 'c': take(st.indi1, choose_relative(c, indi)); break;
      case 'o':
        if (NODE sib = indi_to_prev_sib(indi)) take(st.indi1, sib);
        else message(noosib);
        break;
      case 'y':
        if (NODE sib = indi_to_next_sib(indi)) take(st.indi1, sib);
        else message(noysib);
        break;
      case 'g':
      case 'u':
        if (NODE fam = choose_family(indi, c == 'g' ? ntprnt : noprnt, idfbrs, c == 'g')) {
          take(st.fam1, fam);
          return BR_FAMILY;
        }
        break;
      case 'b': {
        const int next = browse_to_persons(st);
        // A single person is already in st.indi1, so going round the loop shows that person; only
        // a list needs another screen.
        if (next == BR_LIST) return next;
        break;
      }
      // The results of these four edits are not needed: the person stays current and is read again
      // by key on the next pass.
      case 'h': run_edit(EditOp::add_spouse, {.indi = indi, .flag = true}); break;
      case 'i': run_edit(EditOp::add_child, {.indi = indi}); break;
      case 'r': run_edit(EditOp::remove_spouse, {.indi = indi}); break;
      case 'd': run_edit(EditOp::remove_child, {.indi = indi}); break;
      case 'p': return BR_PEDIGREE;
      case 'n':
        if (NODE added = run_edit(EditOp::add_indi)) {
          // The person shown until now is offered as the new person's
          // spouse by a following a.
          const std::string key = key_of(added);
          // Must come before st.indi1 is overwritten. If I1 is shown and n creates I9, then I9
          // becomes current and I1 is what a following a offers.
          created.set(key_to_indi(st.indi1));
          st.indi1 = key;
        }
        break;
      case 'a':
        if (NODE fam = create_family_from_person(indi, newp)) {
          take(st.fam1, fam);
          return BR_FAMILY;
        }
        break;
      case 'x': run_edit(EditOp::swap_families, {.indi = indi}); break;
      case 't':
        if (NODE other = ask_for_indi(idp2br, false, false)) {
          // The other person goes to the bottom; the current one stays in st.indi1 as the top of
          // the tandem screen.
          take(st.indi2, other);
          return BR_TANDEM;
        }
        break;
      case 'z': take(st.indi1, ask_for_indi(idpnxt, false, false)); break;
      case 'A': run_edit(EditOp::advanced_person_edit, {.indi = indi}); break;
      case 'q': return BR_QUIT;
      default: break;
    }
  }
}

int browse_fam(BrowseState& st) {
  NewPerson created;
  for (;;) {
    if (st.fam1.empty()) return BR_QUIT;
    const int c = fam_browse(key_to_fam(st.fam1));
    NODE newp = indi_of(created.take());
    NODE fam = key_to_fam(st.fam1);
    // Set by the commands that lead to a person; they share the exit to the person screen below
    // the switch. A choice that gives null stays on the family.
    NODE indi = nullptr;
    switch (c) {
      case 'e': take(st.fam1, run_edit(EditOp::edit_family, {.fam = fam})); break;
      case 'f': indi = choose_father(nullptr, fam, nohusb, idhbrs, false); break;
      case 'm': indi = choose_mother(nullptr, fam, nowife, idwbrs, false); break;
      case 'c': indi = choose_child(nullptr, fam, nocinf, idcbrs, false); break;
      // Here the new person is the one remembered, and the family stays on screen, so that a
      // following s or a can offer to add that person.
      case 'n': created.set(run_edit(EditOp::add_indi)); break;
      case 's': add_spouse_to_family(fam, newp); break;
      case 'a': add_child_to_family(fam, newp); break;
      case 'r': remove_spouse_from_family(fam); break;
      case 'd': take(st.indi1, remove_child_from_family(fam)); break;
      case 'x': run_edit(EditOp::swap_children, {.fam = fam}); break;
      case 't':
        if (NODE other = ask_for_fam(ids2fm, idc2fm)) {
          take(st.fam2, other);
          return BR_TWOFAM;
        }
        break;
      case 'b': {
        const int next = browse_to_persons(st);
        // Unlike on the person and pedigree screens, a single person also leaves this one, for the
        // person screen.
        if (next != STAY) return next;
        break;
      }
      case 'z': indi = ask_for_indi(idpnxt, false, false); break;
      case 'q': return BR_QUIT;
      default: break;
    }
    if (indi) {
      take(st.indi1, indi);
      return BR_PERSON;
    }
  }
}

int browse_pedigree(BrowseState& st) {
  for (;;) {
    if (st.indi1.empty()) return BR_QUIT;
    const int c = ped_browse(key_to_indi(st.indi1));
    NODE indi = key_to_indi(st.indi1);
    switch (c) {
      case 'e': take(st.indi1, run_edit(EditOp::edit_indi, {.indi = indi})); break;
      case 'i': return BR_PERSON;
      case 'f':
      case 'm':
      case 's':
      case 'c': take(st.indi1, choose_relative(c, indi)); break;
      case 'g':
        if (NODE fam = choose_family(indi, ntprnt, idfbrs, true)) {
          take(st.fam1, fam);
          return BR_FAMILY;
        }
        break;
      case 'b':
        // One person stays on this screen.
        if (browse_to_persons(st) == BR_LIST) return BR_LIST;
        break;
      case 'q': return BR_QUIT;
      default: break;
    }
  }
}

int browse_tandem(BrowseState& st) {
  for (;;) {
    if (st.indi1.empty() || st.indi2.empty()) return BR_QUIT;
    const int c = tandem_browse(key_to_indi(st.indi1), key_to_indi(st.indi2));
    // The commands act on the top person, st.indi1. Moving to a relative changes only the top,
    // while the bottom person stays for comparison.
    NODE top = key_to_indi(st.indi1);
    switch (c) {
      case 'e': take(st.indi1, run_edit(EditOp::edit_indi, {.indi = top})); break;
      case 't': return BR_PERSON;
      case 'f':
        if (NODE f = indi_to_fath(top)) take(st.indi1, f);
        else message(nofath);
        break;
      case 'm':
        if (NODE m = indi_to_moth(top)) take(st.indi1, m);
        else message(nomoth);
        break;
      case 's':
      case 'c': take(st.indi1, choose_relative(c, top)); break;
      case 'b': {
        const int next = browse_to_persons(st);
        if (next != STAY) return next;
        break;
      }
      case 'd': st.indi2 = st.indi1; break;
      case 'a': {
        // Both persons are fetched again: the second lookup may drop the
        // first tree.
        const std::string bottom = st.indi2;
        NODE two = key_to_indi(bottom);
        if (NODE fam = run_edit(EditOp::add_family,
                                {.indi = key_to_indi(st.indi1), .indi2 = two})) {
          take(st.fam1, fam);
          return BR_FAMILY;
        }
        break;
      }
      case 'j': {
        NODE bottom = key_to_indi(st.indi2);
        // The bottom person is passed first and the top one second; the record returned becomes
        // current. st.indi2 is not cleared, but each way back into the tandem screen sets it anew.
        if (NODE merged = run_edit(EditOp::merge_indis,
                                   {.indi = bottom, .indi2 = key_to_indi(st.indi1)})) {
          take(st.indi1, merged);
          return BR_PERSON;
        }
        break;
      }
      case 'x': std::swap(st.indi1, st.indi2); break;
      case 'q': return BR_QUIT;
      default: break;
    }
  }
}

int browse_2fam(BrowseState& st) {
  for (;;) {
    // No command reaches this screen without two families.
    ASSERT(!st.fam1.empty() && !st.fam2.empty());
    const int c = twofam_browse(key_to_fam(st.fam1), key_to_fam(st.fam2));
    switch (c) {
      case 'e': take(st.fam1, run_edit(EditOp::edit_family, {.fam = key_to_fam(st.fam1)})); break;
      case 't': return BR_FAMILY;
      case 'b': st.fam1 = st.fam2; return BR_FAMILY;
      case 'f':
      case 'm': {
        NODE (*spouse)(NODE) = c == 'f' ? fam_to_husb : fam_to_wife;
        // Each spouse is reduced to a key at once, because the lookups for the second family may
        // drop the first one's tree. A missing spouse gives an empty key, and then the message is
        // shown and the screen stays.
        const std::string one = key_of(spouse(key_to_fam(st.fam1)));
        const std::string two = key_of(spouse(key_to_fam(st.fam2)));
        if (!one.empty() && !two.empty()) {
          st.indi1 = one;
          st.indi2 = two;
          return BR_TANDEM;
        }
        message(c == 'f' ? twohsb : twowif);
        break;
      }
      case 'x': std::swap(st.fam1, st.fam2); break;
      case 'j': {
        NODE bottom = key_to_fam(st.fam2);
        if (NODE merged = run_edit(EditOp::merge_fams, {.fam = bottom, .fam2 = key_to_fam(st.fam1)})) {
          take(st.fam1, merged);
          return BR_FAMILY;
        }
        break;
      }
      case 'q': return BR_QUIT;
      default: break;
    }
  }
}

namespace {

// Leaves the list screen: the list is no longer shown (and, when free is
// set, no longer kept).
int leave_list(BrowseState& st, int code, bool free) {
  // Cleared before the reset below, since it points into the list that st.seq owns and would
  // otherwise dangle.
  current_seq = nullptr;
  if (free) st.seq.reset();
  return code;
}

}  // namespace

int browse_list(BrowseState& st) {
  if (!st.seq || st.seq->is_size() == 0) return leave_list(st, BR_QUIT, false);
  ListView v;
  current_seq = st.seq.get();
  for (;;) {
    // Deleting or merging persons elsewhere keeps this list in step, so
    // it may have become shorter or empty.
    INDISEQ seq = st.seq.get();
    if (seq->is_size() == 0) return leave_list(st, BR_QUIT, true);
    v.fit(seq->is_size());
    const int c = list_browse(seq, v.top, v.cur, v.mark);
    // Position and length are worked out again after the command is read, so that the row used
    // below exists in the list as it is now.
    seq = st.seq.get();
    const int len = seq->is_size();
    if (len == 0) return leave_list(st, BR_QUIT, true);
    v.fit(len);
    // A copy, because several commands below free or replace the list that holds the entry.
    const std::string current = (*seq)[v.cur].s_key;
    switch (c) {
      case 'j':
        if (!v.down(len)) message(lstbot);
        break;
      case 'k':
        if (!v.up()) message(lsttop);
        break;
      case LIST_PAGE_DOWN:
      case LIST_END:
        // A page (or the whole list) of j.
        if (!v.down(len)) message(lstbot);
        // The step above already counts as one, so a page is LIST_ROWS steps in all. The loop's
        // work is done in its condition, which ends it at the last row; for LIST_END, len steps
        // are enough from any row.
        for (int i = c == LIST_END ? len : LIST_ROWS - 1; i > 0 && v.down(len); --i) continue;
        break;
      case LIST_PAGE_UP:
      case LIST_HOME:
        if (!v.up()) message(lsttop);
        for (int i = c == LIST_HOME ? len : LIST_ROWS - 1; i > 0 && v.up(); --i) continue;
        break;
      case 'e': run_edit(EditOp::edit_indi, {.indi = key_to_indi(current)}); break;
      case 'i':
        st.indi1 = current;
        return leave_list(st, BR_PERSON, true);
      case 'm': v.toggle_mark(); break;
      case 'd':
        if (len == 1) return leave_list(st, BR_QUIT, true);
        // Deletes by row position, as the same person may be listed more than once. The length is
        // read after this call, as v.deleted expects.
        delete_indiseq(seq, "", "", v.cur);
        v.deleted(seq->is_size());
        break;
      case 't':
        // Two different rows are needed: the marked person goes on top and the current one at the
        // bottom.
        if (v.mark < 0 || v.mark == v.cur) {
          message(mrkper);
          break;
        }
        st.indi1 = (*seq)[v.mark].s_key;
        st.indi2 = current;
        return leave_list(st, BR_TANDEM, false);
      case 'b': {
        int rc = ASK_NONE;
        IndiseqPtr found = ask_for_indiseq(idplst, &rc);
        // Tested before st.seq is touched, so an empty answer keeps the present list;
        // browse_to_persons would put the empty list in its place.
        if (!found || found->is_size() == 0) break;
        if (found->is_size() == 1) {
          st.indi1 = (*found)[0].s_key;
          return leave_list(st, BR_PERSON, true);
        }
        st.seq = std::move(found);
        // The assignment above freed the list current_seq pointed to, so it has to be set again
        // before anything uses it.
        current_seq = st.seq.get();
        v = ListView();
        break;
      }
      case 'a': {
        int rc = ASK_NONE;
        IndiseqPtr more = ask_for_indiseq(lstpad, &rc);
        if (!more || more->is_size() == 0) {
          message(lstnad);
          break;
        }
        // A person already in the list gets a second entry. The sort below moves rows, so the old
        // cursor and mark would name other persons and the view starts afresh.
        for (const auto& el : more->is_data) append_indiseq(seq, el->s_key, el->s_nam, SeqValue(), true);
        namesort_indiseq(seq);
        v = ListView();
        message(lstnew);
        break;
      }
      case 'n': {
        const std::string name = ask_for_string(lstwht, "enter name: ");
        if (name.empty()) {
          message(lstnon);
          break;
        }
        // The named list is a copy, so later additions and deletions on this screen do not change
        // it.
        add_browse_list(name, copy_indiseq(seq));
        mprintf(lstnam, name.c_str());
        break;
      }
      // Without a mark nothing happens; the false result is ignored.
      case 'x': v.swap_mark(); break;
      case 'q': return leave_list(st, BR_QUIT, false);
      default: break;
    }
  }
}

void browse(NODE indi1) {
  BrowseState st;
  if (indi1) {
    st.indi1 = key_of(indi1);
  } else {
    int rc = ASK_NONE;
    IndiseqPtr seq = ask_for_indiseq(idplst, &rc);
    if (!seq || seq->is_size() == 0) return;
    if (seq->is_size() == 1) st.indi1 = (*seq)[0].s_key;
    else st.seq = std::move(seq);
  }
  // st.indi1 is empty only when the question above gave several persons, so st.seq is set whenever
  // browsing starts on the list screen.
  int code = st.indi1.empty() ? BR_LIST : BR_PERSON;
  while (code != BR_QUIT) {
    switch (code) {
      case BR_PERSON: code = browse_indi(st); break;
      case BR_FAMILY: code = browse_fam(st); break;
      case BR_PEDIGREE: code = browse_pedigree(st); break;
      case BR_TANDEM: code = browse_tandem(st); break;
      case BR_TWOFAM: code = browse_2fam(st); break;
      case BR_LIST: code = browse_list(st); break;
      default: code = BR_QUIT; break;
    }
  }
  // st owns the list and ends with this function, so the global pointer must not outlive it.
  current_seq = nullptr;
}
