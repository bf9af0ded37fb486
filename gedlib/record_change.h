// Changing records: every change to the persons, families, sources,
// events and other records of the session's database goes through a
// RecordChange. An operation reads the trees it needs (locking them in the
// cache, gedlib/cache.h), changes them in place or builds new ones, hands
// each to the change, and commits once. The commit
//
// 1. resolves the symbolic links of the trees (resolve_links),
// 2. compares each record's NAME values (persons) and first REFN value
//    (every kind) with those of the version stored now, and files the
//    differences in the name and reference indexes (names that went are
//    removed, names that came are added, in record order; a name or
//    reference that stays is left alone),
// 3. stores the records and the index records they touched in one grouped
//    write of the record store (commitbatch: all or nothing, whenever the
//    process is killed),
// 4. brings the cache and the browse lists in step (new trees go to their
//    kind's cache, deleted records leave it and their keys go back to the
//    key allocator), and
// 5. syncs the record store and the key allocator.
//
// Keys of new records are issued by the operation (gedlib/xref.h) before
// the commit, so a process killed in between leaves only an issued key
// without a record, never a record whose key is issued again.
//
// Bulk mode is the import's: records read from a file under keys never
// used are stored as they come (load), their names and references filed
// in one bulk index batch kept for the whole import
// (gedlib/bulk_index_batch.h);
// commit stores the index records, writes the key allocator and flushes
// the record store's bulk mode, which the caller has begun.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "gedlib/cache.h"
#include "gedlib/bulk_index_batch.h"
#include "gedlib/index_batch.h"
#include "gedlib/node.h"

class RecordChange {
 public:
  enum class Mode { single, bulk };
  explicit RecordChange(Mode mode = Mode::single);
  // A change dropped without its commit changes nothing in the database;
  // the new trees it was given are freed (trees changed in place stay
  // changed in the cache: an operation commits what it has changed).
  ~RecordChange();
  RecordChange(const RecordChange&) = delete;
  RecordChange& operator=(const RecordChange&) = delete;

  // A record changed in place: root is the tree its kind's cache holds for
  // its key (anything else is a broken invariant, the fatal stop). It is
  // locked in the cache until the change ends. Giving a record twice is
  // the same as giving it once.
  void store(NODE root);
  // A new record, its key in root's cross-reference: the change owns the
  // tree and gives it to its kind's cache at the commit.
  void add(NODE root);
  // A deleted record (the cache's tree, as for store): its text becomes
  // "DELE\n" and its index entries go; at the commit it leaves the cache
  // (the tree is freed), its key goes back to the key allocator, and a
  // person leaves the browse lists.
  void remove(NODE root);

  // Bulk mode: stores the record at once, filing its names and first
  // reference as new; the tree stays the caller's. The length of its text.
  std::size_t load(NODE root);
  // Bulk mode: the memory the index batch holds.
  std::size_t index_bytes() const { return index_.bytes(); }

  // Commits everything given so far (see above); the change may then be
  // given more and committed again. Cannot fail: a failed write or sync is
  // the fatal stop.
  void commit();

 private:
  enum class Kind { store, add, remove };
  struct Item {
    Kind kind;
    NODE root;
    std::string key;  // without '@' signs
    CacheLock lock;
  };
  void take(Kind kind, NODE root);

  Mode mode_;
  std::vector<Item> items_;
  BulkIndexBatch index_;  // bulk mode: the import's, kept to its end
};

// The NAME values (of persons: INDI records under I keys) and the first
// REFN value of a record, as the indexes file them.
struct IndexedValues {
  std::vector<std::string> names;
  std::string refn;  // "" when there is none
};
IndexedValues indexed_values(NODE root);

// The names that changed between two versions of a person: each list first
// loses the repeats of an earlier value, then old keeps only the names not
// in new (those removed) and new only those not in old (those added), each
// in its own order. Values are compared as exact texts.
void remove_duplicate_names(std::vector<std::string>* pone, std::vector<std::string>* ptwo);
