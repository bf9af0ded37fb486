/*
 * Edits and adds source, event and other records through two shared routines, edit_record and
 * add_record. What differs between the kinds, such as messages, check, template and key maker,
 * sits in one constant table entry per kind, and the public functions only choose the entry. Both
 * routines write the edit file, loop until the text passes, ask for consent and then commit a
 * single change.
 */
#include "edit/edit_record.h"

#include <string>

#include "edit/edit_cycle.h"
#include "edit/links.h"
#include "edit/record_lines.h"
#include "gedlib/ask.h"
#include "gedlib/record_change.h"
#include "gedlib/record_valid.h"
#include "gedlib/tree_compare.h"
#include "gedlib/valtab.h"
#include "gedlib/xref.h"
#include "support/messages.h"
#include "support/user_port.h"

namespace {

// What tells the kinds apart.
struct RecordKind {
  int letter;
  const char* ask;      // which record to edit
  const char* again;    // edit again?
  bool (*valid)(NODE, const char**, NODE);
  const char* update;   // update it?
  const char* updated;  // it was updated
  const char* option;   // the user option holding the template
  const char* tmpl;     // the built-in template
  const char* add;      // add it?
  // Called only for a record that the user has confirmed, so an abandoned one takes no key.
  std::string (*newkey)();
};

const RecordKind source{'S',    idredt,  rredit, valid_sour_tree, cfrupt,
                        gdrmod, "SOURREC", rstr, cfradd,          getsxref};
const RecordKind event{'E',    ideedt,  eredit, valid_even_tree, cfeupt,
                       gdemod, "EVENREC", estr, cfeadd,          getexref};
const RecordKind other{'X',    idxedt,  xredit, valid_othr_tree, cfxupt,
                       gdxmod, "OTHRREC", xstr, cfxadd,          getxxref};

// The kind's check, and one record only: a second level-0 line would be
// stored inside the first record.
RecordCheck check_of(const RecordKind& kind, NODE old) {
  // The kind is captured by reference, which holds because the entries are constants that live as
  // long as the program. A null old stands for a new record.
  return [&kind, old](NODE tree, const char** pmsg) {
    if (!kind.valid(tree, pmsg, old)) return false;
    // Two level-0 lines in the text come back as two roots joined by n_sibling, so a sibling of
    // the root means more than one record.
    if (tree->n_sibling) {
      *pmsg = badmul;
      return false;
    }
    return true;
  };
}

NODE edit_record(const RecordKind& kind, NODE node, bool may_change) {
  if (!node) node = ask_for_record(kind.ask, kind.letter);
  if (!node) return nullptr;
  Held held = hold(node);
  // The record itself is written and compared, without the ordered copy that persons get. It is
  // also what is returned when the file cannot be written, so the result does not tell whether
  // anything changed.
  if (!write_edit_file([&](std::FILE* fp) { write_record(fp, node); })) return node;
  if (!may_change) {
    view_in_editor(node);
    return node;
  }
  NodePtr edited = edit_until_valid(kind.again, check_of(kind, node));
  if (!edited || equal_tree(edited.get(), node) || !ask_yes_or_no(kind.update)) return node;
  RecordChange change;
  change.store(node);
  take_lines(node, edited.get());
  change.commit();
  message(kind.updated);
  return node;
}

NODE add_record(const RecordKind& kind) {
  std::string tmpl = useropts ? useropts->valueof(kind.option) : std::string();
  // An option that is unset or empty falls back to the built-in template.
  if (tmpl.empty()) tmpl = kind.tmpl;
  // The template is passed as an argument, not as the format, so a percent sign in it stays plain
  // text.
  if (!write_edit_file([&](std::FILE* fp) { std::fprintf(fp, "%s\n", tmpl.c_str()); }))
    return nullptr;
  NodePtr edited = edit_until_valid(kind.again, check_of(kind, nullptr));
  if (!edited || !ask_yes_or_no(kind.add)) return nullptr;
  NODE rec = edited.release();
  rec->n_xref = kind.newkey();
  RecordChange change;
  change.add(rec);
  change.commit();
  return rec;
}

}  // namespace

NODE edit_source(NODE node, bool may_change) { return edit_record(source, node, may_change); }
NODE edit_event(NODE node, bool may_change) { return edit_record(event, node, may_change); }
NODE edit_other(NODE node, bool may_change) { return edit_record(other, node, may_change); }

NODE add_source() { return add_record(source); }
NODE add_event() { return add_record(event); }
NODE add_other() { return add_record(other); }
