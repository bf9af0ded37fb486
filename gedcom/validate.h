// The validation pass of the GEDCOM import: the whole file is read line by
// line, its structure and cross-references checked and its records
// counted; every problem goes to the log file "err.log" in the current
// directory, which is written only when there is something to log (as a
// new file, put in place of any old one at the end of the pass).
// Warnings let the import go on, errors refuse the file.
//
// The elements made here (one per label of the file) live until the next
// validation pass; the loading pass reads them.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "gedcom/decode.h"
#include "gedcom/elements.h"
#include "gedlib/node.h"

// Checks the file fp from its start, read through the GEDCOM-to-internal
// translation table, writing the counter rows 1 to 7 of the
// standard-output window. The notes about the file's characters are
// logged as warnings among the problems of their lines. True when it has
// no errors (warnings allowed).
bool validate_gedcom(std::FILE* fp, const std::vector<FileNote>& notes = {});

// Whether the import mends the problems it can mend without guessing (the
// default), each logged as a warning that says what was done, or refuses
// the file with them as errors:
// - a person without a NAME line is kept, with an empty one;
// - a level-0 record without a key is kept under a new key;
// - a NAME value that is empty or has more than two slashes is kept as
//   written (and filed as the name routines take it);
// - a line too long for a GEDCOM line goes on in CONC lines;
// - a pointer line whose value is @VOID@ (GEDCOM 7: no record) is taken
//   out with the lines below it.
void set_import_mending(bool on);
bool import_mending();

// While it lives, the file reader splits long lines when on is set.
struct LongLineSplit {
  explicit LongLineSplit(bool on) { set_long_line_split(on); }
  ~LongLineSplit() { set_long_line_split(false); }
  LongLineSplit(const LongLineSplit&) = delete;
  LongLineSplit& operator=(const LongLineSplit&) = delete;
};

// The label the validation gives the n-th record without a key (from 1),
// one that no label of a file can be.
std::string keyless_label(int n);
// True for a pointer line that points to no record: GEDCOM 7's @VOID@.
bool void_pointer(std::string_view tag, std::string_view val);

// The elements of the last validation pass.
ElementTable& import_elements();
// The element index of a label (without '@' signs), or -1.
int xref_to_index(std::string_view xref);
// True when val begins with '@', is longer than 2 characters and ends with
// '@'.
bool pointer_value(std::string_view val);
// True when lines with tag hold text, whatever their values look like: a
// name, a sex, a date, a place, the continuation of a note, ... (the lines
// whose values GEDCOM gives as text). Their values are never taken as
// pointers: not registered as references, not rewritten to new keys.
// Every other line (FAMC, FAMS, HUSB, WIFE, CHIL, SOUR, NOTE, OBJE, ASSO,
// REPO, SUBM, ALIA, and tags of other programs) has a pointer when its
// value is one.
bool text_tag(std::string_view tag);
// The element a line's value points at, or -1: for a value that is no
// pointer, a line that holds text, and a label without an element.
int pointed_element(std::string_view tag, std::string_view val);

// Logs one error or warning of the current pass: "Error: " or "Warning: ",
// the message formatted with its arguments and a newline; the counter row
// of errors (6) or warnings (7) is written again.
void handle_err(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void handle_warn(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// The errors and warnings logged by the last pass.
int import_errors();
int import_warnings();

// The name of the log file.
inline constexpr const char* ERRLOG = "err.log";
