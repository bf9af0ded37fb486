// The editing cycle shared by the operations that edit records in the
// user's editor: the record is written to the session's edit file
// (gedlib/edit_file.h), the editor runs on it, and the text is read back
// through the editor-to-internal table and checked; when the editor does
// not end well, the text cannot be read, is empty or not UTF-8, or the
// check refuses it, the reason is shown above the question whether to edit
// again, and the text stays in the edit file for that.
#pragma once

#include <cstdio>
#include <functional>

#include "gedlib/node.h"

// Writes the edit file with write; false, with the message shown, when
// the edit file cannot be opened or written.
bool write_edit_file(const std::function<void(std::FILE*)>& write);
// Writes the chain from node (each record with its lines, indented)
// through the internal-to-editor table.
void write_record(std::FILE* fp, NODE node);

// The edit file read back: its chain of records, or null with *pmsg set
// to the reason.
NodePtr read_edit_file(const char** pmsg);

// Runs the editor and reads the text back until check accepts it (check
// may put the lines in order); the tree, or null when the user gave up at
// the question again.
using RecordCheck = std::function<bool(NODE tree, const char** pmsg)>;
NodePtr edit_until_valid(const char* again, const RecordCheck& check);

// A record shown in a read-only session: the editor runs on the file
// written before; when the text read back differs from root (after
// arrange, which may put it in order), ronlye is shown. Nothing changes.
void view_in_editor(NODE root, const std::function<void(NODE)>& arrange = {});
