// The record store: variable-length records under 8-character keys in a
// B-tree of 4096-byte index files and block files in a database directory.
//
// Declared here so the layers above can be written against it; the file
// formats and behaviour are documented with the implementation.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A record key: exactly 8 characters, right-justified with blanks on the
// left, compared as 8 bytes.
struct RKEY {
  char r_rkey[8];
};
using FKEY = std::int32_t;

struct btree_s;  // the open database (defined with the implementation)
using BTREE = btree_s*;

// The last record-store error: 0 none; 1 no such database directory; 2 key
// file; 3 index file; 4 block file; 5 name too long; 6 already open for
// writing.
extern int bterrno;
// The session's database.
extern BTREE BTR;

BTREE openbtree(const std::string& dir, bool cflag, bool writ);
bool closebtree(BTREE btree);
// Flushes to disk what this session wrote (the changed files and their
// directories). Run when a database is closed and at the end of every
// operation that changes the database; not run for every record.
bool syncbtree(BTREE btree);

// Accessors of the open database.
const std::string& bbasedir(BTREE btree);
bool bwrite(BTREE btree);   // this session has write access
int bostat(BTREE btree);    // the key file's open status as this session holds it

RKEY str2rkey(std::string_view str);
std::string rkey2str(const RKEY& rkey);

// Stores len bytes under rkey, replacing any record with that key.
bool addrecord(BTREE btree, const RKEY& rkey, std::string_view record);
// The record under rkey; empty when it is absent or empty.
std::string getrecord(BTREE btree, const RKEY& rkey);
// True when the key is present, even with an empty record.
bool isrecord(BTREE btree, const RKEY& rkey);
bool addfile(BTREE btree, const RKEY& rkey, const std::string& file);
bool getfile(BTREE btree, const RKEY& rkey, const std::string& file);

// The same on the session's database, keys given as strings.
std::string retrieve_record(std::string_view key);
bool store_record(std::string_view key, std::string_view rec);
bool retrieve_file(std::string_view key, const std::string& file);
bool store_file(std::string_view key, const std::string& file);
