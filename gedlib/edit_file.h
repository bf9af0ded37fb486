// The session's edit file (editfile, made at start-up: unique, mode 0600,
// its path quoted in the editor command), through which records and
// tables are edited in the user's editor. It is always emptied where it
// is, never removed and made again under its name in a shared directory;
// it is made anew, exclusively and mode 0600, only when it is gone.
#pragma once

#include "support/strings.h"

// Empties the edit file for a new editing run. False when the session has
// no edit file or it cannot be emptied.
bool empty_edit_file();
// The edit file open for writing from its start; null when the session
// has no edit file or it cannot be opened. Close it with close_edit_file,
// which cuts off what is left of the text before.
FilePtr open_edit_file();
// Closes the edit file written through fp at the end of what was written;
// false when the writing or the close failed.
bool close_edit_file(FilePtr fp);
