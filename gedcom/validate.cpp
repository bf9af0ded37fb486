// The validation pass: lines, record states, label elements and the
// checks of references once the whole file has been read.
#include "gedcom/validate.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "gedcom/counters.h"
#include "gedcom/file_view.h"
#include "gedcom/line_ends.h"
#include "gedcom/out_file.h"
#include "gedcom/progress.h"
#include "gedlib/node.h"
#include "gedlib/record_valid.h"
#include "gedlib/translat.h"
#include "support/fatal.h"
#include "support/messages.h"
#include "support/strings.h"
#include "support/user_port.h"

namespace {

// Messages by kind code, for the definitions of records and references.
struct KindTexts {
  const char* nokey;     // the record has no key
  const char* mismatch;  // the label belongs to a record of another kind
  const char* multiple;  // the label is defined twice
};
constexpr KindTexts kind_texts[5] = {
    {misixr, matper, mulper},  // persons
    {misfxr, matfam, mulfam},  // families
    {missxr, matsrc, mulsrc},  // sources
    {misexr, matevn, mulevn},  // events
    {misrxr, matoth, muloth},  // other records
};

constexpr int ERROR_ROW = 6;
constexpr int WARNING_ROW = 7;
constexpr const char* errors_row = "%6d Errors (see log file `err.log')";
constexpr const char* warnings_row = "%6d Warnings (see log file `err.log')";
// Progress is reported every this many lines.
constexpr int PROGRESS_LINES = 8192;

struct Validation {
  ElementTable elements;
  int rec_type = KIND_OTHR;  // the record being read (0 to 4, or 6)
  int person = -1;           // its element when it is a person
  int family = -1;           // its element when it is a family
  bool named = false;        // the current person has had a NAME line
  int defline = 0;           // line of the current record's level-0 line
  int num_errors = 0;
  int num_warns = 0;
  int keyless = 0;           // records without a key met so far
  // "err.log", written as a new file and put in place at the end of the
  // pass (so that no write goes where a link of that name points).
  ReplacingFile log;
  bool log_failed = false;  // err.log could not be made (and that was said)
  // The HUSB, WIFE and CHIL links of families not yet known to be kept
  // (family elements as ~index, each followed by its person elements).
  std::vector<std::int32_t> family_links;
  int links_of = -1;  // the family whose links were put there last
};

// At namespace scope, not in the function: it is reached for every line,
// and a function's static is checked at every call.
Validation validation;

Validation& state() { return validation; }

bool mending = true;

// Logs one problem and rewrites its counter row.
void log_problem(const char* kind, int* count, int row, const char* row_text, const char* fmt,
                 std::va_list ap) {
  Validation& v = state();
  if (!v.log.fp() && !v.log_failed && !v.log.open(ERRLOG, false)) {
    // The problems are still counted (an error still refuses the file);
    // the window says once why they cannot be read in the log.
    v.log_failed = true;
    stdout_printf("%s\n", with_reason(strprintf(nowrit, ERRLOG), errno).c_str());
  }
  std::string text = vstrprintf(fmt, ap);
  if (v.log.fp()) std::fprintf(v.log.fp(), "%s%s\n", kind, text.c_str());
  wfield(row, 1, strprintf(row_text, ++*count));
}

// A label that becomes a person or family starts without links; persons
// with both sex bits set.
void start_links(ELMNT& e) {
  e.male = e.fmle = 0;
  if (e.type == KIND_INDI) e.sex = 3;
}

ELMNT* current(int index) { return index >= 0 ? &state().elements[index] : nullptr; }

// Defines a label as a record or reference of kind (line 0 for a
// reference); the element index, or -1 after logging why not.
int add_defn(int kind, std::string_view label, int line) {
  Validation& v = state();
  const KindTexts& texts = kind_texts[kind];
  if (label.empty()) {
    handle_err(texts.nokey, line);
    return -1;
  }
  bool added;
  int index = v.elements.find_or_add(label, kind, 0, &added);
  if (added) start_links(v.elements[index]);
  ELMNT& e = v.elements[index];
  if (e.type == KIND_REFD) {
    e.type = static_cast<std::int8_t>(kind);
    e.line = line;
    start_links(e);
  } else if (e.type != kind) {
    std::string lab(label);
    handle_err(texts.mismatch, line, lab.c_str());
    return -1;
  } else if (e.line && line) {
    std::string lab(label);
    handle_err(texts.multiple, e.line, line, lab.c_str());
    return -1;
  } else if (line) {
    e.line = line;
  }
  return index;
}

// A pointer value registers its label, kind not yet known, unless the
// label has an element already. Nothing inside HEAD and TRLR.
void handle_value(std::string_view tag, std::string_view val, int line) {
  Validation& v = state();
  if (v.rec_type == KIND_HEAD || !pointer_value(val) || text_tag(tag)) return;
  std::string_view label = val.substr(1, val.size() - 2);
  v.elements.find_or_add(label, KIND_REFD, line);
}

// A FATH or MOTH line in a person, a HUSB or WIFE line in a family: one
// more link of that side on the current record (when there is one), and a
// sex bit on the person named.
int parent_link(std::string_view val, ELMNT* record, bool male) {
  if (record && male) record->count_male();
  if (record && !male) record->count_fmle();
  int p = add_defn(KIND_INDI, val.substr(1, val.size() - 2), 0);
  const int sexbit = male ? 4 : 8;
  if (p >= 0) state().elements[p].sex |= static_cast<std::uint8_t>(sexbit);
  return p;
}

void person_line(std::string_view tag, std::string_view val) {
  Validation& v = state();
  ELMNT* indi = current(v.person);
  if (tag == "FAMC" || tag == "FAMS") {
    if (pointer_value(val))
      add_defn(KIND_FAM, val.substr(1, val.size() - 2), 0);
    else
      handle_err(misval, lineno, std::string(tag).c_str());
  } else if (tag == "FATH" || tag == "MOTH") {
    bool fath = tag == "FATH";
    if (pointer_value(val))
      parent_link(val, indi, fath);
    else
      handle_warn(misval, lineno, std::string(tag).c_str());
  } else if (tag == "SEX") {
    if (indi && !val.empty() && val[0] == 'M') indi->sex |= 1;
    if (indi && !val.empty() && val[0] == 'F') indi->sex |= 2;
  } else if (tag == "NAME") {
    v.named = true;
    if (indi) indi->named = true;
    // A name of any other form is filed as the name routines take it.
    if (val.empty() || !valid_name(val)) {
      if (mending)
        handle_warn(mndnam, lineno);
      else
        handle_err(badnam, lineno);
    }
  } else {
    handle_value(tag, val, lineno);
  }
}

// Persons are never dropped once they are known to have a NAME line.
bool kept_person(const ELMNT& e) { return e.type == KIND_INDI && e.named; }

// A link of family f to person p: the family is kept when p is, which is
// known now when p's record came before, else once every record is read.
void family_link(int f, int p) {
  Validation& v = state();
  if (kept_person(v.elements[p])) {
    v.elements[f].kept = true;
    return;
  }
  if (v.links_of != f) {
    v.family_links.push_back(~f);
    v.links_of = f;
  }
  v.family_links.push_back(p);
}

void family_line(std::string_view tag, std::string_view val) {
  Validation& v = state();
  ELMNT* fam = current(v.family);
  bool husb = tag == "HUSB", wife = tag == "WIFE";
  if (husb || wife || tag == "CHIL") {
    if (fam) fam->linked = true;
    int p = -1;
    if (!pointer_value(val))
      handle_err(misval, lineno, std::string(tag).c_str());
    else if (husb || wife)
      p = parent_link(val, fam, husb);
    else
      p = add_defn(KIND_INDI, val.substr(1, val.size() - 2), 0);
    if (fam && p >= 0 && !fam->kept) family_link(v.family, p);
  } else {
    handle_value(tag, val, lineno);
  }
}

// The end of a record: a person must have had a NAME line. Mending, it
// is given an empty one in the loading pass.
void finish_record() {
  Validation& v = state();
  if (v.rec_type != KIND_INDI || v.named) return;
  if (!mending) {
    handle_err(noname, v.defline);
    return;
  }
  handle_warn(mndnon, v.defline);
  if (ELMNT* indi = current(v.person)) indi->named = true;
}

// A level-0 line: the record before it is finished, a new one begins.
void record_line(std::string_view xref, std::string_view tag, KindCounters& counts) {
  Validation& v = state();
  finish_record();
  v.defline = lineno;
  std::string_view label = xref.empty() ? xref : std::string_view(xref).substr(1, xref.size() - 2);
  if (tag == "HEAD" || tag == "TRLR") {
    v.rec_type = KIND_HEAD;
    return;
  }
  // Mending, a record without a key gets a label no file can hold; the
  // loading pass gives it the same.
  std::string keyless;
  if (label.empty() && mending) {
    keyless = keyless_label(++v.keyless);
    label = keyless;
    handle_warn(mndkey, lineno);
  }
  int kind = tag == "INDI"   ? KIND_INDI
             : tag == "FAM"  ? KIND_FAM
             : tag == "EVEN" ? KIND_EVEN
             : tag == "SOUR" ? KIND_SOUR
                             : KIND_OTHR;
  counts.of_kind(kind).bump();
  v.rec_type = kind;
  int index = add_defn(kind, label, lineno);
  if (kind == KIND_INDI) {
    v.named = false;
    v.person = index;
  } else if (kind == KIND_FAM) {
    v.family = index;
  }
}

// A family whose HUSB, WIFE and CHIL lines all name persons the loading
// pass drops (they have no NAME line) would be stored with no links, and
// dropped when its database is saved and loaded again: it is dropped now,
// as a family without links is.
void drop_families_of_dropped_persons() {
  Validation& v = state();
  int f = -1;
  for (std::int32_t x : v.family_links) {
    if (x < 0)
      f = ~x;
    else if (kept_person(v.elements[x]))
      v.elements[f].kept = true;
  }
  for (int i = 0; i < v.elements.size(); ++i)
    if (v.elements[i].type == KIND_FAM && !v.elements[i].kept) v.elements[i].linked = false;
  v.family_links.clear();
  v.family_links.shrink_to_fit();
  v.links_of = -1;
}

// Errors and warnings found once every label is known, in creation order.
void check_references() {
  Validation& v = state();
  for (int i = 0; i < v.elements.size(); ++i) {
    const ELMNT& e = v.elements[i];
    // The label is made only for a message.
    std::string label;
    auto lab = [&] {
      if (label.empty()) label = v.elements.label(i);
      return label.c_str();
    };
    switch (e.type) {
      case KIND_INDI:
        if (!e.line) handle_err(undper, lab());
        if (e.male > 1) handle_warn(mulfth, e.line, lab());
        if (e.fmle > 1) handle_warn(mulmth, e.line, lab());
        break;
      case KIND_FAM:
        if (!e.line) handle_err(undfam, lab());
        if (e.male > 1) handle_warn(mulhsb, e.line, lab());
        if (e.fmle > 1) handle_warn(mulwif, e.line, lab());
        break;
      case KIND_EVEN:
        if (!e.line) handle_err(undevn, lab());
        break;
      case KIND_SOUR:
        if (!e.line) handle_err(undsrc, lab());
        break;
      case KIND_OTHR:
        if (!e.line) handle_err(undrec, lab());
        break;
      default:
        handle_err(undrec, lab());
        break;
    }
  }
  v.elements.forget_labels();
}

// The numbers of the lines (counted as the reader counts them: CR, LF,
// CR LF and LF CR each end one) that hold a NUL character, ascending, of
// text fed to it piece by piece.
struct NulLines {
  std::vector<int> found;
  int line = 1;
  char pending = 0;  // the line end just passed, which may pair with the next byte
  void feed(std::string_view text) {
    for (char c : text) {
      bool end = c == '\n' || c == '\r';
      if (pending && end && c != pending) {
        pending = 0;
        continue;
      }
      pending = 0;
      if (end) {
        ++line;
        pending = c;
      } else if (c == '\0' && (found.empty() || found.back() != line)) {
        found.push_back(line);
      }
    }
  }
};

// Reads fp from its start in pieces, giving each to each; false when it
// cannot be read.
template <class Each>
bool read_pieces(std::FILE* fp, Each&& each) {
  if (std::fseek(fp, 0, SEEK_SET) != 0) return false;
  std::vector<char> buf(1 << 20);
  for (std::size_t n; (n = std::fread(buf.data(), 1, buf.size(), fp)) > 0;)
    each(std::string_view(buf.data(), n));
  return !std::ferror(fp);
}

// The reader takes a line only up to a NUL character in it. The lines of
// fp that hold one; the file is back at its start after. The file is read
// in pieces, never held whole in memory (nor mapped into it, which would
// count its pages), and its lines are counted only when it holds a NUL.
std::vector<int> lines_with_nul(std::FILE* fp) {
  bool any = false;
  read_pieces(fp, [&](std::string_view piece) {
    any = any || std::memchr(piece.data(), '\0', piece.size());
  });
  NulLines scan;
  if (any) read_pieces(fp, [&](std::string_view piece) { scan.feed(piece); });
  std::clearerr(fp);
  std::fseek(fp, 0, SEEK_SET);
  return scan.found;
}

}  // namespace

bool pointer_value(std::string_view val) {
  return val.size() > 2 && val.front() == '@' && val.back() == '@';
}

bool text_tag(std::string_view tag) {
  static constexpr std::string_view text_tags[] = {
      "ABBR", "ADDR", "ADR1", "ADR2", "AFN",  "AGE",  "AUTH", "CAUS", "CITY", "CONC",
      "CONT", "CTRY", "DATE", "DSCR", "EDUC", "GIVN", "NAME", "NATI", "NICK", "NPFX",
      "NSFX", "OCCU", "PAGE", "PHON", "PLAC", "POST", "PUBL", "REFN", "RELA", "RELI",
      "RFN",  "RIN",  "SEX",  "SPFX", "STAE", "SURN", "TEXT", "TIME", "TITL", "TYPE"};
  static_assert(std::is_sorted(std::begin(text_tags), std::end(text_tags)));
  return std::binary_search(std::begin(text_tags), std::end(text_tags), tag);
}

int pointed_element(std::string_view tag, std::string_view val) {
  if (!pointer_value(val) || text_tag(tag)) return -1;
  return xref_to_index(val.substr(1, val.size() - 2));
}

void set_import_mending(bool on) { mending = on; }
bool import_mending() { return mending; }

std::string keyless_label(int n) { return "@" + std::to_string(n); }

bool void_pointer(std::string_view tag, std::string_view val) {
  return val == "@VOID@" && !text_tag(tag);
}

ElementTable& import_elements() { return state().elements; }

int xref_to_index(std::string_view xref) { return state().elements.find(xref); }

int import_errors() { return state().num_errors; }
int import_warnings() { return state().num_warns; }

void handle_err(const char* fmt, ...) {
  std::va_list ap;
  va_start(ap, fmt);
  log_problem("Error: ", &state().num_errors, ERROR_ROW, errors_row, fmt, ap);
  va_end(ap);
}

void handle_warn(const char* fmt, ...) {
  std::va_list ap;
  va_start(ap, fmt);
  log_problem("Warning: ", &state().num_warns, WARNING_ROW, warnings_row, fmt, ap);
  va_end(ap);
}

bool validate_gedcom(std::FILE* fp, const std::vector<FileNote>& notes) {
  Validation& v = state();
  v.num_errors = v.num_warns = 0;
  v.defline = 0;
  v.log.abandon();
  v.log_failed = false;
  v.elements.clear();
  v.family_links.clear();
  v.links_of = -1;
  v.rec_type = KIND_OTHR;
  v.person = v.family = -1;
  v.named = false;
  v.keyless = 0;
  KindCounters counts(1);
  counts.start();
  wfield(ERROR_ROW, 1, "     0 Errors");
  wfield(WARNING_ROW, 1, "     0 Warnings");

  struct stat st;
  long long size = fstat(fileno(fp), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
  // The reader takes a line only up to a NUL character in it: such lines
  // are found first. They and the notes about the file's characters are
  // logged in the order of their lines, as the lines are read.
  std::vector<int> nul_lines = lines_with_nul(fp);
  std::size_t next_nul = 0, next_note = 0;
  auto report_notes = [&](int upto) {
    for (;;) {
      const bool nul = next_nul < nul_lines.size() && nul_lines[next_nul] <= upto;
      const bool note = next_note < notes.size() && notes[next_note].line <= upto;
      if (nul && (!note || nul_lines[next_nul] < notes[next_note].line))
        handle_err(nulchr, nul_lines[next_nul++]);
      else if (note)
        handle_warn("%s", notes[next_note++].text.c_str());
      else
        break;
    }
  };
  report_notes(0);

  reset_file_reader();
  LongLineSplit split(mending);
  lineno = 0;
  TRANTABLE tt = tran_tables[MGDIN].get();
  // Before the first record no line may be below level 0.
  int curlev = -1;
  // The level of a @VOID@ line being taken out, -1 when none: the lines
  // below it go with it.
  int void_level = -1;
  long records = 0;
  for (;;) {
    int lev = curlev;
    char *xref_text, *tag_text, *val_text;
    const char* msg;
    LinePieces lens;
    int r = file_to_line(fp, tt, &lev, &xref_text, &tag_text, &val_text, &msg, &lens);
    if (r < 0) break;
    // A bad line has no value and no tag to go by.
    std::string_view xref, tag, val;
    if (r == 1) {
      xref = std::string_view(xref_text, lens.xref);
      tag = std::string_view(tag_text, lens.tag);
      val = std::string_view(val_text, lens.val);
    }
    if (r == 1 && last_line_split()) handle_warn(mndlng, lineno);
    const bool good = r == 1 && lev <= curlev + 1;
    if (good && void_level >= 0 && lev > void_level) {
      curlev = lev;
      report_notes(lineno);
      continue;
    }
    void_level = -1;
    if (good && mending && lev >= 1 && v.rec_type != KIND_HEAD && void_pointer(tag, val)) {
      handle_warn(mndvoi, lineno, tag_text);
      void_level = lev;
    } else if (!good) {
      if (r == 0)
        handle_err("%s", msg);
      else
        handle_err(badlev, lineno);
      handle_value(tag, val, lineno);
    } else if (lev >= 2) {
      handle_value(tag, val, lineno);
    } else if (lev == 1) {
      if (v.rec_type == KIND_INDI)
        person_line(tag, val);
      else if (v.rec_type == KIND_FAM)
        family_line(tag, val);
      else
        handle_value(tag, val, lineno);
    } else {
      check_signals();  // a safe point at every record
      record_line(xref, tag, counts);
      ++records;
    }
    curlev = lev;
    report_notes(lineno);
    if (lineno % PROGRESS_LINES == 0) report_progress("Checking", records, file_fraction(fp, size));
  }
  report_notes(INT_MAX);
  // The last person of a file without a trailer, too, when mending.
  if (mending) finish_record();
  if (std::ferror(fp)) handle_err("%s", rderrs);
  counts.show();
  check_references();
  if (v.log.fp() && !v.log.commit())
    stdout_printf("%s\n", with_reason(strprintf(nowrit, ERRLOG), errno).c_str());
  drop_families_of_dropped_persons();
  return v.num_errors == 0;
}
