// The record caches: every person, family, event, source and other record
// is fetched by key through one of five caches, which keep a bounded
// number of parsed trees (the direct list, most recently used first) and a
// larger bounded number of remembered keys whose trees were dropped (the
// indirect list). A record missing from both is read from the record store
// and parsed.
//
// Trees on the direct list belong to the cache: callers must not free
// them, and a tree may be dropped by any later lookup in the same cache
// unless its element is locked (lock_cache). A tree given to the cache with
// node_to_cache becomes the cache's.
//
// Elements held by values that outlive a lookup (the report language's
// person and family values) are held through CacheRef: an element pushed
// out of the indirect list while a CacheRef holds it is kept (not freed)
// and taken up again by the next lookup of its key, so a CacheRef always
// names the one element of its record, and its tree is brought back by
// key on demand.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gedlib/node.h"
#include "support/small_blocks.h"

struct c_elem;
using CACHEEL = c_elem*;
struct cache_s;
using CACHE = cache_s*;

struct c_elem {
  NODE c_node = nullptr;     // the tree while on the direct list; else null
  c_elem* c_prev = nullptr;  // toward the first (most recent) end of its list
  c_elem* c_next = nullptr;  // toward the last (oldest) end
  std::string c_key;         // the record key without '@' signs
  int c_lock = 0;            // a locked direct element keeps its tree

  // Where the element is. held: pushed out of the indirect list while a
  // CacheRef holds it (still found by key); gone: removed from its cache
  // while held (freed with its last CacheRef).
  enum class Place : unsigned char { direct, indirect, held, gone };
  Place c_place = Place::direct;
  int c_refs = 0;            // CacheRef handles on the element
  CACHE c_cache = nullptr;   // its cache; null once gone
  // The tree keeper's word for the element (see set_tree_keeper): the
  // report language's hold on the element's current tree, or null. The
  // cache never looks at it.
  void* c_keeper = nullptr;

  // A walk over every record makes and frees one element for each record:
  // elements are in small blocks.
  static void* operator new(std::size_t size) { return small_blocks::take(size); }
  static void operator delete(void* p, std::size_t size) { small_blocks::give(p, size); }
};

// Elements by key, for a cache: an open-addressing table (linear probing,
// at most half full; a removal moves the entries after it back, so no
// slot is ever left dead) that keeps each key's hash beside it and views
// the element's own c_key. The part of std::unordered_map's interface the
// caches and their tests use.
class CacheTable {
 public:
  struct Slot {
    std::string_view first;  // the key
    CACHEEL second = nullptr;
    std::size_t hash = 0;
  };
  using iterator = const Slot*;

  iterator find(std::string_view key) const;
  iterator end() const { return nullptr; }
  // Some element's slot (end() when there is none).
  iterator begin() const;
  // Enters cel under key (which views cel->c_key); false, and nothing
  // changed, when key is there already.
  bool emplace(std::string_view key, CACHEEL cel);
  std::size_t erase(std::string_view key);
  std::size_t count(std::string_view key) const { return find(key) ? 1 : 0; }
  // The element of key, which must be there.
  CACHEEL at(std::string_view key) const;
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

 private:
  void grow();
  std::vector<Slot> slots_;  // a power of two of them, or none
  std::size_t size_ = 0;
};

struct cache_s {
  // Key -> element, for every element on either list (and every held one).
  // The keys view the elements' own c_key.
  CacheTable c_data;
  CACHEEL c_firstdir = nullptr;
  CACHEEL c_lastdir = nullptr;
  CACHEEL c_firstind = nullptr;
  CACHEEL c_lastind = nullptr;
  int c_maxdir = 1;
  int c_sizedir = 0;
  int c_maxind = 1;
  int c_sizeind = 0;
  std::string_view c_tag;  // the root tag of its records; "" for any
};

// The five caches, made by init_caches.
extern CACHE indicache;  // persons: 300 trees, 3000 keys
extern CACHE famcache;   // families: 200, 2000
extern CACHE evencache;  // events: 200, 2000
extern CACHE sourcache;  // sources: 200, 2000
extern CACHE othrcache;  // other records (any root tag): 200, 2000

// Creates the five caches (emptying any made before).
void init_caches();
// Frees the five caches and every tree they hold; elements still held by a
// CacheRef become gone.
void close_caches();
CACHE create_cache(int maxdir, int maxind, std::string_view tag);
void remove_cache(CACHE cache);

// The record's tree from the kind's cache (key without '@' signs). A key
// without a record, record text that does not parse and a record of
// another kind are fatal stops; key_to_othr takes any root tag.
NODE key_to_indi(std::string_view key);
NODE key_to_fam(std::string_view key);
NODE key_to_even(std::string_view key);
NODE key_to_sour(std::string_view key);
NODE key_to_othr(std::string_view key);
// A record of kind let ('I', 'F', 'S', 'E' or 'X') by key, the key
// written with its letter or as digits only ("S12", "12"); null for an
// empty text, one that is not such a key (a lower-case letter, a non-digit,
// more digits than a key holds), a key without a record and a deleted
// record. Any other letter is a fatal stop.
NODE key_to_record(std::string_view str, int let);
// The same lookups, giving the element (its tree is in c_node).
CACHEEL key_to_indi_cacheel(std::string_view key);
CACHEEL key_to_fam_cacheel(std::string_view key);
CACHEEL key_to_even_cacheel(std::string_view key);
CACHEEL key_to_sour_cacheel(std::string_view key);
CACHEEL key_to_othr_cacheel(std::string_view key);
// The lookup itself; tag "" accepts any root tag.
CACHEEL key_to_cacheel(CACHE cache, std::string_view key, std::string_view tag);

// The element of key when text is the record stored under it (read by the
// caller, as a walk over the store's blocks reads it): the lookup of
// key_to_cacheel, except that a tree it must make is parsed from text
// instead of being read again. Null when the cache does not know key and
// text is not a record of the cache's root tag under that key (a deleted
// record, "DELE").
// *made, when given, tells whether the element is new (the cache did not
// know key before).
CACHEEL text_to_cacheel(CACHE cache, std::string_view key, std::string_view text,
                        bool* made = nullptr);

// The element of a person or family tree, by the key of its root; null
// for a null tree.
CACHEEL indi_to_cacheel(NODE indi);
CACHEEL fam_to_cacheel(NODE fam);

// Enter a newly created record's tree (the cache takes it over); a key
// already cached is a fatal stop.
void indi_to_cache(NODE node);
void fam_to_cache(NODE node);
void even_to_cache(NODE node);
void sour_to_cache(NODE node);
void othr_to_cache(NODE node);
void node_to_cache(CACHE cache, NODE node);

// Forget a deleted record's element; its tree is not freed (the caller,
// which deletes the record, owns it). Nothing for "" or an unknown key.
void remove_indi_cache(std::string_view key);
void remove_fam_cache(std::string_view key);
void remove_from_cache(CACHE cache, std::string_view key);

// Add one to / take one from the element's lock count. The element must be
// on the direct list, and an element must be locked to be unlocked.
void lock_cache(CACHEEL cel);
void unlock_cache(CACHEEL cel);

// The key inside a value that is a record reference ("I12" for "@I12@"),
// or "" when the value is not one.
std::string value_to_xref(std::string_view val);

// A keeper of trees that are still in use outside the cache (the report
// language's node values): called before the cache frees the tree of an
// element (when it moves to the indirect list, or the cache is removed);
// true when the keeper takes the tree over and will free it itself. Null,
// the default, lets the cache free every tree.
using TreeKeeper = bool (*)(CACHEEL cel, NODE tree);
void set_tree_keeper(TreeKeeper keeper);

// Shows the person and family cache sizes on the message line.
void cache_stats();

// A counted hold on a cache element, for values that must stay valid
// across lookups (the report language's person and family values). The
// element is never freed while a CacheRef holds it, and stays the one
// element of its key.
class CacheRef {
 public:
  CacheRef() = default;
  explicit CacheRef(CACHEEL cel);
  CacheRef(const CacheRef& other) : CacheRef(other.cel_) {}
  CacheRef(CacheRef&& other) noexcept : cel_(std::exchange(other.cel_, nullptr)) {}
  CacheRef& operator=(CacheRef other) noexcept {
    std::swap(cel_, other.cel_);
    return *this;
  }
  ~CacheRef();

  CACHEEL get() const { return cel_; }
  explicit operator bool() const { return cel_ != nullptr; }
  bool operator==(const CacheRef& other) const { return cel_ == other.cel_; }
  // The record key ("" for a null handle).
  const std::string& key() const;
  // The record's tree, read again by key when the element has lost it
  // (which may drop the trees of other unlocked elements of the cache);
  // null for a null handle and for an element whose record was removed
  // from the cache.
  NODE node() const;

 private:
  CACHEEL cel_ = nullptr;
};

// Lets go of ref; when it was the element's only hold, and the element is
// on the direct list and not locked, the element goes out of the cache at
// once with its tree. A walk over every record does so with each record it
// brought in, once it is past it: the walk then neither pushes older trees
// out of the cache nor fills its table with keys it will not look up
// again, and the next record is built from the nodes just freed.
void release_walked(CacheRef& ref);

// ---------------------------------------------------------------------
// Holding on to records across lookups.
//
// A tree from a cache is safe to use only until the next lookup in the same
// cache, which may drop it. Code that must go on past further lookups does
// one of two things:
//
// - Copy the keys, and look the trees up again when they are needed. This
//   is the way for anything that waits on the user or may make any number
//   of lookups in between: the browse screens hold persons and families by
//   key, and link_keys (gedlib/nav.h) gives a record's links as keys.
// - Lock the element (CacheLock) for as long as that same tree object must
//   stay: the editing operations lock the records they read, change in
//   place and hand to the change service (gedlib/record_change.h), and the
//   displays lock the person or family they are drawing. A lock is for a
//   short, bounded stretch of code; a locked tree is never dropped, so
//   locks held for long would let the cache grow past its size.

// The element of key in cache when it is there (on either list, or held),
// without reading anything; null otherwise.
CACHEEL cached_element(CACHE cache, std::string_view key);
// The cache of a record's kind, by the letter of its key: persons,
// families, events, sources, or other records.
CACHE cache_of_record(NODE root);

// Keeps a cached tree (and its lines) while other records are read: the
// element is locked while the CacheLock lives and kept alive (a CacheRef)
// until it ends. An element that is not on the direct list with its tree
// is not locked (and locked() is false).
class CacheLock {
 public:
  CacheLock() = default;
  explicit CacheLock(CACHEEL cel);
  // The element of root in its kind's cache, when root is the tree the
  // cache holds for its key; otherwise nothing is locked.
  static CacheLock of_tree(NODE root);
  CacheLock(CacheLock&& other) noexcept = default;
  CacheLock& operator=(CacheLock&& other) noexcept;
  CacheLock(const CacheLock&) = delete;
  CacheLock& operator=(const CacheLock&) = delete;
  ~CacheLock() { release(); }

  bool locked() const { return static_cast<bool>(ref_); }
  // Unlocks now.
  void release();

 private:
  CacheRef ref_;
};
