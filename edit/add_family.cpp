/*
 * Builds a family around one or two spouses, or around a child, has the user complete it in the
 * editor, and stores it with the persons' link lines in one change. The template tree has two
 * uses: its lines are written out as the text to edit, and the edited text is then checked against
 * it. Each person is held as soon as it is known, and no record is touched until the final
 * confirmation, so every early return leaves the records as they were.
 */
#include "edit/add_family.h"

#include <string>
#include <vector>

#include "edit/edit_cycle.h"
#include "edit/links.h"
#include "gedlib/ask.h"
#include "gedlib/record_change.h"
#include "gedlib/record_valid.h"
#include "gedlib/translat.h"
#include "gedlib/xref.h"
#include "support/messages.h"
#include "support/user_port.h"

namespace {

int sex_of(NODE indi) { return val_to_sex(find_tag(indi->n_child, "SEX")); }

// The family's template: its root line and its link lines, written
// through the internal-to-editor table, with the marriage between them.
void write_template(std::FILE* fp, NODE fam) {
  TRANTABLE tt = tran_tables[MINED].get();
  write_node(0, fp, tt, fam, true);
  for (NODE n = fam->n_child; n; n = n->n_sibling)
    if (n->n_tag != "CHIL") write_nodes(1, fp, tt, n, true, true, false);
  std::fputs("1 MARR\n  2 DATE\n  2 PLAC\n  2 SOUR\n", fp);
  // The children come in a second pass, which puts the marriage lines between the spouses and the
  // child.
  for (NODE n = fam->n_child; n; n = n->n_sibling)
    if (n->n_tag == "CHIL") write_nodes(1, fp, tt, n, true, true, false);
}

}  // namespace

NODE add_family(NODE spouse1, NODE spouse2, NODE child) {
  std::vector<Held> persons;
  NODE husb = nullptr, wife = nullptr;
  if (child) {
    persons.push_back(hold(child));
  } else {
    if (!spouse1) spouse1 = ask_for_indi(idsps1, false, false);
    if (!spouse1) return nullptr;
    persons.push_back(hold(spouse1));
    const int sex1 = sex_of(spouse1);
    if (sex1 == 3) {
      message(unksex);
      return nullptr;
    }
    if (!spouse2) spouse2 = ask_for_indi(idsps2, false, true);
    if (spouse2) {
      persons.push_back(hold(spouse2));
      const int sex2 = sex_of(spouse2);
      if (sex2 == 3 || sex2 == sex1) {
        message(notopp);
        return nullptr;
      }
    }
    // The first spouse settles both places: with sex 1 it is the husband, otherwise the wife.
    // Without a second spouse the other place stays null.
    husb = sex1 == 1 ? spouse1 : spouse2;
    wife = sex1 == 1 ? spouse2 : spouse1;
  }

  // The family as the program makes it; the user may not change its links.
  NodePtr tmpl(create_node("", "FAM", "", nullptr));
  NODE last = nullptr;
  for (auto [tag, indi] : {std::pair<const char*, NODE>{"HUSB", husb}, {"WIFE", wife},
                           {"CHIL", child}}) {
    // A null person gets no line, so the family of a child alone starts with a single CHIL line.
    if (!indi) continue;
    NODE line = create_node("", tag, indi->n_xref, tmpl.get());
    (last ? last->n_sibling : tmpl->n_child) = line;
    last = line;
  }
  if (!write_edit_file([&](std::FILE* fp) { write_template(fp, tmpl.get()); })) return nullptr;
  NODE f = tmpl->n_child;
  NodePtr fam = edit_until_valid(fredit, [&](NODE tree, const char** pmsg) {
    return valid_fam_tree(tree, pmsg, tmpl.get(), find_tag(f, "HUSB"), find_tag(f, "WIFE"),
                          find_tag(f, "CHIL"));
  });
  tmpl.reset();
  if (!fam || !ask_yes_or_no(cffadd)) return nullptr;

  NODE root = fam.release();
  // The key is taken only after the confirmation, so an abandoned edit uses none up.
  root->n_xref = getfxref();
  RecordChange change;
  change.add(root);
  for (Held& h : persons) {
    append_link(h.node, h.node == child ? "FAMC" : "FAMS", root->n_xref);
    change.store(h.node);
  }
  change.commit();
  message(gdfadd);
  return root;
}
