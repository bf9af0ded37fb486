// Records by key for the report language: the loops over every person or
// family and the builtins that step through keys need to know whether a
// record is stored under a key, and to get its element without reading
// and parsing the record twice.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gedlib/cache.h"
#include "gedlib/node.h"

enum class Fetched {
  absent,    // no record is stored under the key
  unusable,  // a record is stored, but it is not one of the kind (a deleted one)
  found,
};

// Looks key up in cache (whose records have the root tag tag): the element
// in *out when found. A record the cache does not hold yet is read and
// parsed once and handed to the cache.
Fetched fetch_record(CACHE cache, std::string_view key, std::string_view tag, CacheRef* out);
// The person or family of key, or a null handle when fetch_record does not
// find one.
CacheRef fetch_indi(std::string_view key);
CacheRef fetch_fam(std::string_view key);

// The records of one kind in key order, as forindi and forfam visit them:
// key numbers 1, 2, 3, ... up to the first number under which nothing is
// stored, passing over numbers that hold a record of another kind (a
// deleted one). The first few are looked up one by one (a loop that stops
// early reads no more); a walk that goes on reads the store's blocks in
// key order, one block at a time, as the export does, instead of looking
// each key up. The records are read as they are when the walk reaches
// them.
class KindWalk {
 public:
  KindWalk(CACHE cache, char letter);
  KindWalk(const KindWalk&) = delete;
  KindWalk& operator=(const KindWalk&) = delete;
  ~KindWalk();
  // The element of the next record, with its key number; false at the end.
  bool next(CacheRef* out, int* num);
  // Lets go of the record given before the last one; when the walk brought
  // it into the cache and nothing else holds it now, it leaves the cache
  // (release_walked). The loop calls this once its variable holds the
  // record given last.
  void release_passed() { release_walked(passed_); }

 private:
  struct Blocks;
  // The next key: found (in *out), absent or unusable, from the blocks.
  Fetched from_blocks(std::string_view key, CacheRef* out);

  CACHE cache_;
  char letter_;
  int num_ = 0;  // of the record given last
  std::unique_ptr<Blocks> blocks_;
  CacheRef made_;    // the record given last, when the walk brought it in
  CacheRef passed_;  // the one before, likewise
};

// The keys of the run of lines with tag among rec's top-level lines that
// starts at the first such line (the children of a family, the families of
// a spouse: stored records keep them together).
std::vector<std::string> link_run(NODE rec, std::string_view tag);
