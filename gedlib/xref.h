// Record keys: issuing new keys of each kind, taking back the keys of
// deleted records for reuse, and counting the records in use, with the
// state kept in the file "xrefs" of the database directory.
//
// Keys are a kind letter and a number: I persons, F families, E events,
// S sources, X other records. The file holds, as native 32-bit words, the
// five counts (I, F, E, S, X) and then the five arrays: each array's first
// number is the next never-issued number, the rest are numbers taken back,
// in the order they came back (the last one is issued first). The file is
// written again whole after every change, and replaces the old one only
// once it is complete (a file of an earlier build may hold bytes beyond
// the arrays, from a longer earlier state; they are ignored).
#pragma once

#include <cstddef>
#include <string>

// A record key has at most 8 characters (the record store's keys); the
// largest number a key may have is the one that fits after its kind letter.
inline constexpr std::size_t MAXKEYLEN = 8;
inline constexpr int MAXKEYNUM = 9999999;
// A stored record shorter than this holds no record: the deletion marker
// "DELE\n", or nothing.
inline constexpr std::size_t SHORTEST_RECORD = 7;

// Writes "xrefs" in the directory of BTR (in place of any file of that
// name) with the content of a new database: every count 1, every next
// number 1. The allocator must not be open.
void initxref();
// Opens and loads "xrefs" of BTR's directory; false, leaving the allocator
// closed, when the file is there but cannot be opened for writing, or the
// store cannot be read. The allocator must not be open. A missing or
// damaged file, or one out of step with the records the store holds (the
// largest number issued has no record, the next number has one, or a
// number taken back holds one), is
// made again from the store's keys (with rebuild always: the forced reset
// after a kill), written in a session that may write and said on the
// message line (`xrfstp'). Before a key is issued, the store is asked
// whether it holds a record; one that does is passed over (`xrfskp').
bool openxref(bool rebuild = false);
// Closes the file (after flushing it to disk); the allocator is closed.
void closexref();
// Flushes the file to disk, so that keys issued stay issued after a crash
// of the machine; true when it succeeded or the allocator is closed. Run
// it with the record store's own sync.
[[nodiscard]] bool syncxref();
// While deferred (a long import), issued and returned keys change only the
// allocator in memory; syncxref writes them (and the rest of the program
// must call it before the records under those keys are committed).
// Ending the deferral writes what is pending. drop_deferred_xrefs forgets
// the changes since the last write, reading the file again, and ends the
// deferral (for an import stopped before it committed anything).
void defer_xrefs();
void end_defer_xrefs();
void drop_deferred_xrefs();

// Issue a key of that kind, in '@' signs ("@I12@").
std::string getixref();
std::string getfxref();
std::string getexref();
std::string getsxref();
std::string getxxref();

// Take back the number (at least 1) of a deleted record of that kind.
void addixref(int key);
void addfxref(int key);
void addexref(int key);
void addsxref(int key);
void addxxref(int key);

// Records of that kind in use; 0 while the allocator is closed.
int num_indis();
int num_fams();
int num_evens();
int num_sours();
int num_othrs();
