// Loading a GEDCOM file into the session's database: the validation pass
// (gedcom/validate.h), then, when the file has no errors, the loading pass,
// which gives every record a new key in the order records and references
// are first met, rewrites every cross-reference, files names and
// references, and stores the records. Nothing is stored when the file is
// refused.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

#include "gedlib/node.h"
#include "gedlib/record_change.h"

// The utilities menu's import: asks for the file and loads it. False (with
// a message) in a read-only session, when no file is named or it cannot be
// read, and when the file is refused.
bool import_from_file();

// Loads the open file fp, named fname in the texts shown: shows the
// checking line, validates, and loads. True when the file was loaded.
bool import_gedcom(std::FILE* fp, const std::string& fname);

// The new database key ("@I12@") of a label of the file, given on first
// use. An unknown label is a fatal error.
std::string translate_key(std::string_view label);

// Stores a person tree that already has its key and links, in the bulk
// change of a loading pass: its lines are put in canonical order, its
// names and first reference filed and its text stored. A person without a
// NAME line is fatal. Gives the length of the text.
std::size_t add_linked_indi(RecordChange& loading, NODE indi);

// For tests of imports committed in parts: the loading pass commits what
// it has loaded so far whenever the records loaded since its last commit
// pass bytes. By default (SIZE_MAX) it commits once, at its end.
void set_import_budget(std::size_t bytes);
// For tests of imports whose records are written aside while loading: the
// memory of records the record store holds for the loading pass before it
// writes them into new files (0 for the default, 16 MB).
void set_import_memory(std::size_t bytes);
