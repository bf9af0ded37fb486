// The import: asking for the file, and the loading pass that follows a
// clean validation.
#include "gedcom/import.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

#include "btree/btree.h"
#include "gedcom/counters.h"
#include "gedcom/decode.h"
#include "gedcom/progress.h"
#include "gedcom/validate.h"
#include "gedlib/nav.h"
#include "gedlib/node_walk.h"
#include "gedlib/translat.h"
#include "gedlib/xref.h"
#include "support/fatal.h"
#include "support/messages.h"
#include "support/session.h"
#include "support/strings.h"
#include "support/user_port.h"

namespace {

// The loading pass commits what it has loaded once, at its end, whatever
// the file's size: the record store writes the records waiting in bulk
// mode into new files whenever they pass bulk_memory, all put in place by
// that one commit. A budget set for tests makes it commit as soon as the
// records loaded since the last commit pass it.
constexpr std::size_t BULK_MEMORY = std::size_t{16} << 20;
std::size_t bulk_memory = BULK_MEMORY;
std::size_t load_budget = SIZE_MAX;
// What a record waiting in bulk mode costs beyond its text.
constexpr std::size_t PENDING_OVERHEAD = 96;
constexpr int PROGRESS_RECORDS = 4096;

// A record the loading pass drops (node_to_node refuses a person without a
// NAME line and a family without HUSB, WIFE and CHIL lines; the validation
// pass marks as unlinked a family whose links all lead to such persons).
// Every line
// that points at it, at any level, is taken out of the records stored with
// the lines below it (text lines keep their values as they are), so that
// no pointer leads to a key without a record: the database's statistics
// count only records it holds.
bool dropped(const ELMNT& e) {
  return (e.type == KIND_INDI && !e.named) || (e.type == KIND_FAM && !e.linked);
}

// The element of a record's own label ("@I1@"), or -1.
int label_element(std::string_view xref) {
  if (!pointer_value(xref)) return -1;
  return xref_to_index(xref.substr(1, xref.size() - 2));
}

// The new key of element index ("@I12@"), given on first use.
std::string translate_element(int index) {
  ELMNT& e = import_elements()[index];
  static constexpr char letters[] = {'I', 'F', 'S', 'E', 'X'};
  if (e.type < KIND_INDI || e.type > KIND_OTHR) FATAL();
  if (!e.newnum) {
    std::string key;
    switch (e.type) {
      case KIND_INDI: key = getixref(); break;
      case KIND_FAM: key = getfxref(); break;
      case KIND_SOUR: key = getsxref(); break;
      case KIND_EVEN: key = getexref(); break;
      default: key = getxxref(); break;
    }
    // "@I12@": the number follows the letter.
    std::from_chars(key.data() + 2, key.data() + key.size() - 1, e.newnum);
    ASSERT(e.newnum > 0);
  }
  char buf[16];
  buf[0] = '@';
  buf[1] = letters[e.type];
  char* end = std::to_chars(buf + 2, buf + sizeof buf - 1, e.newnum).ptr;
  *end++ = '@';
  return std::string(buf, end);
}

// Gives node its new key and rewrites every pointer in it, taking out
// the lines that point at dropped records (and, mending, those that point
// to no record: @VOID@). Text keeps its value as the file has it, however
// much it looks like a pointer: the values of text lines (text_tag) and of
// the record's own line.
void rewrite_record(NODE node, const std::string& key) {
  const ElementTable& elements = import_elements();
  if (key != node->n_xref) node->n_xref = key;
  // Lines are rewritten in the order of the file, each before the lines
  // below it (keys are given in the order pointers are first met); the
  // lines still to come at each level are kept here, not on the call
  // stack, so no tree is too deep.
  struct Level {
    NODE parent, prev, line;
  };
  static std::vector<Level> levels;  // kept from record to record
  levels.assign(1, {node, nullptr, node->n_child});
  while (!levels.empty()) {
    Level& at = levels.back();
    NODE line = at.line;
    if (!line) {
      levels.pop_back();
      continue;
    }
    at.line = line->n_sibling;
    int e = pointed_element(line->n_tag, line->n_val);
    const bool void_line = import_mending() && void_pointer(line->n_tag, line->n_val);
    if (void_line || (e >= 0 && dropped(elements[e]))) {
      (at.prev ? at.prev->n_sibling : at.parent->n_child) = at.line;
      line->n_sibling = nullptr;
      free_nodes(line);
      continue;
    }
    if (e >= 0 && !dropped(elements[e])) line->n_val = translate_element(e);
    at.prev = line;
    if (line->n_child) levels.push_back({line, nullptr, line->n_child});
  }
}

// The clean-up that was installed before the loading pass began.
CleanupFn outer_cleanup = nullptr;

// A fatal stop or a caught signal while loading: what was not committed
// is forgotten (keys and records alike) before the session is closed.
void abandon_loading() {
  if (BTR && inbulk(BTR)) dropbulk(BTR);
  drop_deferred_xrefs();
  if (outer_cleanup) outer_cleanup();
}

// The number of digits of lev.
std::size_t digits(int lev) {
  std::size_t d = 1;
  for (; lev >= 10; lev /= 10) ++d;
  return d;
}

// The length of line n at level lev as record text writes it.
std::size_t written_length(NODE n, int lev) {
  std::size_t len = digits(lev) + 1 + n->n_tag.size();
  if (!n->n_xref.empty()) len += n->n_xref.size() + 1;
  if (!n->n_val.empty()) len += 1 + n->n_val.size();
  return len;
}

// A line that writing makes longer than a GEDCOM line may be (the blank
// after the level that "1NOTE" leaves out, a longer new key) has the rest
// of its value moved to CONC lines, so that a file the database saves
// loads again with the same values.
void split_long_lines(NODE root) {
  // Kept from record to record, so that no record allocates it again.
  static std::vector<std::pair<NODE, int>> todo;
  todo.assign(1, {root, 0});
  while (!todo.empty()) {
    auto [n, lev] = todo.back();
    todo.pop_back();
    const std::size_t len = written_length(n, lev);
    const std::size_t head = len - n->n_val.size();
    if (len > static_cast<std::size_t>(MAXGEDLINE) && head < static_cast<std::size_t>(MAXGEDLINE)) {
      if (std::size_t p = conc_cut_point(n->n_val, MAXGEDLINE - head)) {
        // A continuation goes on as its next sibling, any other line as
        // its first child.
        const bool cont = n->n_parent && (n->n_tag == "CONC" || n->n_tag == "CONT");
        NODE conc = create_node("", "CONC", std::string_view(n->n_val).substr(p),
                                cont ? n->n_parent : n);
        n->n_val.resize(p);
        if (cont) {
          conc->n_sibling = n->n_sibling;
          n->n_sibling = conc;
          todo.emplace_back(conc, lev);
        } else {
          conc->n_sibling = n->n_child;
          n->n_child = conc;
        }
      }
    }
    for (NODE c = n->n_child; c; c = c->n_sibling) todo.emplace_back(c, lev + 1);
  }
}

// What the validation pass mended in a record read from the file: a
// record without a key gets the label the validation gave it (*keyless
// counts them), a person without a NAME line an empty one.
void mend_record(NODE node, int* keyless) {
  if (node->n_tag == "HEAD" || node->n_tag == "TRLR") return;
  if (node->n_xref.empty()) node->n_xref = "@" + keyless_label(++*keyless) + "@";
  if (node->n_tag == "INDI" && !find_tag(node->n_child, "NAME")) {
    NODE name = create_node("", "NAME", "", node);
    name->n_sibling = node->n_child;
    node->n_child = name;
  }
}

// Stores one record read from the file with its new key and its pointers
// rewritten, in the loading pass's change; counter is its kind's row.
void restore_record(RecordChange& loading, NODE node, int type, RowCounter& counter,
                    std::size_t* pending) {
  int self = label_element(node->n_xref);
  if (self < 0) FATAL();
  std::string key = translate_element(self);
  counter.bump();
  rewrite_record(node, key);
  split_long_lines(node);
  *pending += PENDING_OVERHEAD +
              (type == KIND_INDI ? add_linked_indi(loading, node) : loading.load(node));
}

// The loading pass over fp, already validated, counting the records
// stored by kind in counts. The notes of dropped records take the rows
// from *note_row on, which is left at the row below the last.
void load_records(std::FILE* fp, KindCounters& counts, int* note_row) {
  long long size = -1;
  struct stat st;
  if (fstat(fileno(fp), &st) == 0) size = static_cast<long long>(st.st_size);
  TRANTABLE tt = tran_tables[MGDIN].get();

  // Everything held goes to the database as one change at each commit:
  // the keys issued first (so that no key of a stored record is ever
  // issued again), then the index records and the records.
  RecordChange loading(RecordChange::Mode::bulk);
  outer_cleanup = set_final_cleanup(abandon_loading);
  beginbulk(BTR, std::min(bulk_memory, load_budget));
  defer_xrefs();

  std::size_t pending = 0;
  long records = 0;
  int keyless = 0;
  const char* msg;
  bool eof;
  LongLineSplit split(import_mending());
  for (NODE node = first_fp_to_node(fp, false, tt, &msg, &eof); node;
       node = next_fp_to_node(fp, false, tt, &msg, &eof)) {
    if (import_mending()) mend_record(node, &keyless);
    // node_to_node says in the window why it drops a record; the note
    // goes on a row of its own below the counters, not after whichever
    // counter row was written last.
    int self = label_element(node->n_xref);
    const bool drop = self >= 0 && dropped(import_elements()[self]);
    if (drop) wpos((*note_row)++, 0);
    int type;
    if (NODE rec = node_to_node(node, &type)) {
      if (!drop) {
        restore_record(loading, rec, type, counts.of_kind(type), &pending);
      } else {
        // A family whose links all lead to dropped persons: noted as
        // node_to_node notes one without links.
        stdout_printf("%s", noiref);
      }
      if (rec != node) free_nodes(rec);
    }
    free_nodes(node);
    // Between two records: a signal that ends the run drops what was not
    // committed (abandon_loading) before the session closes.
    check_signals();
    if (++records % PROGRESS_RECORDS == 0)
      report_progress("Loading", records, file_fraction(fp, size));
    // With a budget (tests), what was loaded is committed once the records
    // loaded since the last commit pass what the index entries noted leave
    // of it, and never less than a quarter of it.
    const std::size_t held = loading.index_bytes();
    std::size_t room = held < load_budget ? load_budget - held : 0;
    if (load_budget != SIZE_MAX && pending > std::max(room, load_budget / 4)) {
      loading.commit();
      pending = 0;
    }
  }

  loading.commit();
  endbulk(BTR);
  end_defer_xrefs();
  if (!syncbtree(BTR)) FATAL();
  set_final_cleanup(outer_cleanup);
  outer_cleanup = nullptr;
}

}  // namespace

std::string translate_key(std::string_view label) {
  int index = xref_to_index(label);
  if (index < 0) FATAL();
  return translate_element(index);
}

void set_import_budget(std::size_t bytes) { load_budget = bytes; }
void set_import_memory(std::size_t bytes) { bulk_memory = bytes ? bytes : BULK_MEMORY; }

bool import_gedcom(std::FILE* in, const std::string& fname) {
  stdout_printf(gdcker, fname.c_str());
  // Both passes read the file in UTF-8.
  GedcomInput input;
  std::string why;
  if (!input.open(in, fname, &why)) {
    message(why);
    return false;
  }
  std::FILE* fp = input.fp();
  if (!validate_gedcom(fp, input.notes())) {
    wfield(9, 0, gdnadd);
    wpos(10, 0);
    return false;
  }
  std::rewind(fp);
  wfield(9, 0, gdnerr);
  KindCounters counts(10);
  counts.start();
  int end_row = 15;
  load_records(fp, counts, &end_row);
  counts.show();
  wpos(end_row, 0);
  mprintf(gdadds, counts.persons.count(), counts.families.count(), counts.sources.count(),
          counts.events.count(), counts.others.count(), fname.c_str());
  return true;
}

bool import_from_file() {
  if (readonly || !BTR || !bwrite(BTR)) {
    message(ronlya);
    return false;
  }
  std::string fname;
  FilePtr fp = ask_for_file("r", idgedf, &fname, "");
  if (!fp) return false;
  // Both passes read the file from its start: a directory, a pipe or a
  // device cannot be read twice.
  struct stat st;
  if (fstat(fileno(fp.get()), &st) != 0 || !S_ISREG(st.st_mode)) {
    mprintf(notreg, fname.c_str());
    return false;
  }
  // The log of the check is never written among the database's files.
  std::string dbdir;
  if (in_database_dir(BTR, ERRLOG, &dbdir)) {
    mprintf(indbdr, ERRLOG, dbdir.c_str());
    return false;
  }
  return import_gedcom(fp.get(), fname);
}
