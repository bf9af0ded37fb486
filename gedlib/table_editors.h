// Editing the translation tables and the value tables in the user's text
// editor: the stored text is put in the edit file, the editor is run on
// it, and the text is parsed and, when the user has written a good table,
// installed and stored in the database. A bad text is refused with its
// message and the user may edit it again or give up, which leaves the old
// table and record as they were. A read-only session changes nothing.
#pragma once

#include <memory>
#include <string_view>

#include "gedlib/edit_file.h"
#include "support/table.h"

// Lets the user edit translation table code (MEDIN ... MINRP) starting
// from its stored map text; true when a new table was installed and its
// text stored. A code outside 0 to 5 shows "System error: illegal map
// code"; a read-only database shows ronlye.
bool edit_mapping(int code);

// Lets the user edit the value table stored under key (with separator
// sep), starting from its stored text; true when a new table was
// installed in *ptab and stored. ermsg is shown above the question to
// edit again when the text has an error. A read-only database shows
// ronlye.
bool edit_valtab(std::string_view key, std::unique_ptr<StringTable>* ptab, char sep,
                 const char* ermsg);
