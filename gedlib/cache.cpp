// The record caches and record access by key.
#include "gedlib/cache.h"

#include <cstring>

#include "btree/btree.h"
#include "gedlib/xref.h"
#include "support/fatal.h"
#include "support/flat_index.h"
#include "support/messages.h"
#include "support/user_port.h"

// These are null until init_caches runs and again after close_caches. The lookups and
// node_to_cache assert on a null cache, while remove_from_cache, cached_element and cache_stats
// accept one.
CACHE indicache = nullptr;
CACHE famcache = nullptr;
CACHE evencache = nullptr;
CACHE sourcache = nullptr;
CACHE othrcache = nullptr;

namespace {

using Place = c_elem::Place;

// List handling: the direct and indirect lists share the links.
void unlink(CACHEEL cel, CACHEEL& first, CACHEEL& last) {
  // An element without a neighbour on one side is at that end of the list, so the caller's end
  // pointer moves instead. In a list of one, both ends become null.
  if (cel->c_prev) cel->c_prev->c_next = cel->c_next;
  else first = cel->c_next;
  if (cel->c_next) cel->c_next->c_prev = cel->c_prev;
  else last = cel->c_prev;
  // A held or gone element lives on outside both lists, so it must not keep pointers to neighbours
  // that may be freed.
  cel->c_prev = cel->c_next = nullptr;
}

// Neither this nor unlink touches the size counts, which lets key_to_cacheel pair them to move an
// element within the direct list.
void push_front(CACHEEL cel, CACHEEL& first, CACHEEL& last) {
  cel->c_prev = nullptr;
  cel->c_next = first;
  if (first) first->c_prev = cel;
  else last = cel;
  first = cel;
}

void unlink_direct(CACHE cache, CACHEEL cel) {
  unlink(cel, cache->c_firstdir, cache->c_lastdir);
  --cache->c_sizedir;
}

void unlink_indirect(CACHE cache, CACHEEL cel) {
  unlink(cel, cache->c_firstind, cache->c_lastind);
  --cache->c_sizeind;
}

// Expects cel to be on neither list and to have no tree, since its links and c_node are
// overwritten without freeing anything. The bound c_maxdir is not tested here: callers make room
// first.
void put_direct(CACHE cache, CACHEEL cel, NODE node) {
  cel->c_node = node;
  cel->c_place = Place::direct;
  push_front(cel, cache->c_firstdir, cache->c_lastdir);
  ++cache->c_sizedir;
}

// The record under key as a tree; a missing record or one that does not
// parse is fatal.
NODE read_record(std::string_view key) {
  // A longer key names no record (the store would find the record of its
  // first 8 characters).
  if (key.size() > MAXKEYLEN) FATAL();
  std::string text = retrieve_record(key);
  if (text.empty()) FATAL();
  NODE node = string_to_node(std::move(text));
  if (!node) FATAL();
  return node;
}

TreeKeeper tree_keeper = nullptr;

// Frees the tree an element had, unless the keeper takes it.
void free_tree(CACHEEL cel, NODE tree) {
  // Once the keeper says true the tree is no longer the cache's, and freeing it here would free it
  // twice. Callers come here before they clear c_node or call detach, which may delete cel.
  if (tree && tree_keeper && tree_keeper(cel, tree)) return;
  free_nodes(tree);
}

// Moves the least recently used unlocked direct element to the front of
// the indirect list, freeing its tree.
void direct_to_indirect(CACHE cache) {
  // The search goes from the oldest element toward the front, so if the oldest is locked and the
  // next is not, the second oldest loses its tree.
  CACHEEL cel = cache->c_lastdir;
  while (cel && cel->c_lock) cel = cel->c_prev;
  if (!cel) FATAL();  // every tree is locked
  unlink_direct(cache, cel);
  free_tree(cel, cel->c_node);
  // CacheRef::node takes a non-null c_node as a usable tree, so the pointer to the freed one must
  // not stay.
  cel->c_node = nullptr;
  cel->c_place = Place::indirect;
  push_front(cel, cache->c_firstind, cache->c_lastind);
  ++cache->c_sizeind;
}

void free_element(CACHEEL cel) { delete cel; }

// Drops the oldest indirect element; one held by a CacheRef stays known by
// its key until its last hold goes.
void remove_last(CACHE cache) {
  CACHEEL cel = cache->c_lastind;
  if (!cel) FATAL();
  unlink_indirect(cache, cel);
  if (cel->c_refs > 0) {
    cel->c_place = Place::held;
    return;
  }
  // The table's key is a view of cel->c_key, so the slot has to go before the element is deleted.
  cache->c_data.erase(cel->c_key);
  free_element(cel);
}

// Makes room on the direct list for one more element.
void make_room(CACHE cache) {
  if (cache->c_sizedir < cache->c_maxdir) return;
  // The indirect list gives up its oldest key before it receives another. With both lists full at
  // 300 and 3000, c_sizeind goes to 2999 and back to 3000, and c_sizedir ends at 299.
  if (cache->c_sizeind >= cache->c_maxind) remove_last(cache);
  direct_to_indirect(cache);
}

CACHEEL new_element(CACHE cache, std::string_view key) {
  CACHEEL cel = new c_elem;
  cel->c_key.assign(key);
  cel->c_cache = cache;
  // The slot keeps a view, not a copy, so it is given the element's own string; the caller's key
  // may end sooner. The element is on no list until put_direct.
  cache->c_data.emplace(cel->c_key, cel);
  return cel;
}

// Takes the element out of its cache for good. Its tree is left to the
// caller; an element still held becomes gone.
void detach(CACHE cache, CACHEEL cel) {
  // The place tells which list's links and count to mend; held and gone elements are on neither.
  switch (cel->c_place) {
    case Place::direct: unlink_direct(cache, cel); break;
    case Place::indirect: unlink_indirect(cache, cel); break;
    case Place::held:
    case Place::gone: break;
  }
  cache->c_data.erase(cel->c_key);
  cel->c_node = nullptr;
  if (cel->c_refs > 0) {
    cel->c_place = Place::gone;
    // A gone element may outlive its cache, so it keeps no pointer to it. The last CacheRef then
    // frees the element without looking at a table.
    cel->c_cache = nullptr;
  } else {
    free_element(cel);
  }
}

std::string key_of_root(NODE node) {
  std::string key = rmvat(node->n_xref);
  ASSERT(!key.empty());
  return key;
}

}  // namespace

// Element tables ----------------------------------------------------------

namespace {

// Keys are short ("I12"): those of up to eight bytes are hashed as one word.
std::size_t key_hash(std::string_view key) {
  if (key.size() > 8) return std::hash<std::string_view>{}(key);
  std::uint64_t x = 0;
  std::memcpy(&x, key.data(), key.size());
  // The length goes into the high bits, so that keys differing only in trailing zero bytes still
  // give different words. Equal hashes prove nothing by themselves: the table compares the keys as
  // well.
  return static_cast<std::size_t>(hash_word(x ^ (static_cast<std::uint64_t>(key.size()) << 59)));
}

}  // namespace

CacheTable::iterator CacheTable::find(std::string_view key) const {
  // Besides saving work, this covers a table without slots, where size() - 1 would wrap around.
  // Otherwise the probe must end, as at least half the slots are free. The slot returned is good
  // only until the table next changes.
  if (size_ == 0) return end();
  const std::size_t h = key_hash(key), mask = slots_.size() - 1;
  for (std::size_t i = h & mask;; i = (i + 1) & mask) {
    const Slot& s = slots_[i];
    if (!s.second) return end();
    if (s.hash == h && s.first == key) return &s;
  }
}

CacheTable::iterator CacheTable::begin() const {
  for (const Slot& s : slots_)
    if (s.second) return &s;
  return end();
}

bool CacheTable::emplace(std::string_view key, CACHEEL cel) {
  ASSERT(cel);
  const std::size_t h = key_hash(key);
  // One probe finds key or the free slot it goes to.
  std::size_t i = 0;
  if (!slots_.empty()) {
    const std::size_t mask = slots_.size() - 1;
    for (i = h & mask; slots_[i].second; i = (i + 1) & mask)
      if (slots_[i].hash == h && slots_[i].first == key) return false;
  }
  // Tested after the search, so a duplicate never makes the table grow. With 64 slots the 32nd
  // entry fits (2 * 32 = 64) and the 33rd doubles them to 128; the free slot found before is then
  // void and is looked for again.
  if (2 * (size_ + 1) > slots_.size()) {
    grow();
    const std::size_t mask = slots_.size() - 1;
    i = h & mask;
    while (slots_[i].second) i = (i + 1) & mask;
  }
  slots_[i] = Slot{key, cel, h};
  ++size_;
  return true;
}

std::size_t CacheTable::erase(std::string_view key) {
  const Slot* found = find(key);
  if (!found) return 0;
  const std::size_t mask = slots_.size() - 1;
  std::size_t hole = static_cast<std::size_t>(found - slots_.data());
  // Entries after the hole whose place is at or before it move back into
  // it, so that every entry stays reachable from its place.
  for (std::size_t i = (hole + 1) & mask; slots_[i].second; i = (i + 1) & mask) {
    const std::size_t home = slots_[i].hash & mask;
    // Compares distances from home to i and from the hole to i, both wrapping. With the hole at 5,
    // an entry at 6 whose home is 5 gives 1 >= 1 and moves back; one whose home is 6 gives 0 >= 1
    // and stays, since in slot 5 a probe from 6 would miss it.
    if (((i - home) & mask) >= ((i - hole) & mask)) {
      slots_[hole] = slots_[i];
      hole = i;
    }
  }
  slots_[hole] = Slot{};
  --size_;
  return 1;
}

CACHEEL CacheTable::at(std::string_view key) const {
  iterator it = find(key);
  ASSERT(it);
  return it->second;
}

void CacheTable::grow() {
  std::vector<Slot> old = std::move(slots_);
  // Starting at 64 and doubling keeps the slot count a power of two, without which hash & mask
  // would not reach every slot.
  slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& s : old) {
    if (!s.second) continue;
    std::size_t i = s.hash & mask;
    while (slots_[i].second) i = (i + 1) & mask;
    // The old keys are all different, so the first free slot will do without comparing keys, and
    // the stored hash spares computing it again.
    slots_[i] = s;
  }
}

// Caches ----------------------------------------------------------------

void set_tree_keeper(TreeKeeper keeper) { tree_keeper = keeper; }

CACHE create_cache(int maxdir, int maxind, std::string_view tag) {
  // With no direct place, make_room would look for a tree to drop in an empty list and stop; with
  // no indirect place, remove_last would do the same.
  ASSERT(maxdir >= 1 && maxind >= 1);
  CACHE cache = new cache_s;
  cache->c_maxdir = maxdir;
  cache->c_maxind = maxind;
  cache->c_tag = tag;
  return cache;
}

void remove_cache(CACHE cache) {
  if (!cache) return;
  // detach leaves the tree alone, so it is freed first; indirect elements have none. What the
  // table still has once both lists are empty are held elements, which detach turns into gone ones
  // before the cache is deleted.
  while (CACHEEL cel = cache->c_firstdir) {
    free_tree(cel, cel->c_node);
    detach(cache, cel);
  }
  while (cache->c_firstind) detach(cache, cache->c_firstind);
  while (!cache->c_data.empty()) detach(cache, cache->c_data.begin()->second);
  delete cache;
}

void close_caches() {
  for (CACHE* c : {&indicache, &famcache, &evencache, &sourcache, &othrcache}) {
    remove_cache(*c);
    *c = nullptr;
  }
}

void init_caches() {
  // A CacheRef from before stays on its gone element; the new caches make a fresh element for the
  // same key.
  close_caches();
  indicache = create_cache(300, 3000, "INDI");
  famcache = create_cache(200, 2000, "FAM");
  evencache = create_cache(200, 2000, "EVEN");
  sourcache = create_cache(200, 2000, "SOUR");
  othrcache = create_cache(200, 2000, "");
}

// Lookup ----------------------------------------------------------------

CACHEEL key_to_cacheel(CACHE cache, std::string_view key, std::string_view tag) {
  ASSERT(cache);
  ASSERT(!key.empty());
  CACHEEL cel;
  auto it = cache->c_data.find(key);
  if (it == cache->c_data.end()) {
    make_room(cache);
    cel = new_element(cache, key);
    put_direct(cache, cel, read_record(key));
  } else {
    cel = it->second;
    switch (cel->c_place) {
      case Place::direct:
        // The element stays on the same list, so the plain list functions are used and c_sizedir
        // does not change.
        if (cel != cache->c_firstdir) {
          unlink(cel, cache->c_firstdir, cache->c_lastdir);
          push_front(cel, cache->c_firstdir, cache->c_lastdir);
        }
        break;
      case Place::indirect:
        // make_room is avoided because it might drop the oldest indirect element, which can be cel
        // itself. Instead c_sizeind may pass its limit by one, say 3001 of 3000, until cel leaves
        // the list on the next line.
        if (cache->c_sizedir >= cache->c_maxdir) direct_to_indirect(cache);
        unlink_indirect(cache, cel);
        put_direct(cache, cel, read_record(key));
        break;
      case Place::held:
        // A held element is on no list, so make_room cannot touch it. Using it again lets the
        // existing CacheRefs see the new tree.
        make_room(cache);
        put_direct(cache, cel, read_record(key));
        break;
      case Place::gone: FATAL();  // never in a table
    }
  }
  // Tested on every lookup, so a tree that was already cached stops the program too when the
  // caller asks for another kind.
  if (!tag.empty() && cel->c_node->n_tag != tag) FATAL();
  return cel;
}

CACHEEL text_to_cacheel(CACHE cache, std::string_view key, std::string_view text, bool* made) {
  ASSERT(cache);
  ASSERT(!key.empty());
  auto it = cache->c_data.find(key);
  CACHEEL cel = it == cache->c_data.end() ? nullptr : it->second;
  // Depends on the table alone, so it is true even when an unknown key's text is then refused and
  // null returned.
  if (made) *made = !cel;
  // The cached tree wins and text is not even parsed; the lookup just makes the element the most
  // recent and checks its tag.
  if (cel && cel->c_place == Place::direct) return key_to_cacheel(cache, key, cache->c_tag);
  // Parsing comes before any change to the cache, so a refused text leaves the lists and table as
  // they were. root frees the tree on the early return and gives it up only to put_direct.
  NodePtr root(record_text_to_node(text));
  if (!root || (!cache->c_tag.empty() && root->n_tag != cache->c_tag) || !xref_is(root->n_xref, key)) {
    // An element the cache knows is one of its kind: the text must be its record.
    if (cel) FATAL();
    return nullptr;
  }
  if (cel && cel->c_place == Place::indirect) {
    if (cache->c_sizedir >= cache->c_maxdir) direct_to_indirect(cache);
    unlink_indirect(cache, cel);
  } else {
    make_room(cache);
    if (!cel) cel = new_element(cache, key);
  }
  put_direct(cache, cel, root.release());
  return cel;
}

CACHEEL key_to_indi_cacheel(std::string_view key) { return key_to_cacheel(indicache, key, "INDI"); }
CACHEEL key_to_fam_cacheel(std::string_view key) { return key_to_cacheel(famcache, key, "FAM"); }
CACHEEL key_to_even_cacheel(std::string_view key) { return key_to_cacheel(evencache, key, "EVEN"); }
CACHEEL key_to_sour_cacheel(std::string_view key) { return key_to_cacheel(sourcache, key, "SOUR"); }
CACHEEL key_to_othr_cacheel(std::string_view key) { return key_to_cacheel(othrcache, key, ""); }

NODE key_to_indi(std::string_view key) { return key_to_indi_cacheel(key)->c_node; }
NODE key_to_fam(std::string_view key) { return key_to_fam_cacheel(key)->c_node; }
NODE key_to_even(std::string_view key) { return key_to_even_cacheel(key)->c_node; }
NODE key_to_sour(std::string_view key) { return key_to_sour_cacheel(key)->c_node; }
NODE key_to_othr(std::string_view key) { return key_to_othr_cacheel(key)->c_node; }

// The element is found by key alone, so its c_node need not be indi when indi is a separate tree
// with the same key.
CACHEEL indi_to_cacheel(NODE indi) {
  return indi ? key_to_indi_cacheel(key_of_root(indi)) : nullptr;
}
CACHEEL fam_to_cacheel(NODE fam) { return fam ? key_to_fam_cacheel(key_of_root(fam)) : nullptr; }

// Entering and removing -------------------------------------------------

void node_to_cache(CACHE cache, NODE node) {
  ASSERT(cache);
  ASSERT(node);
  std::string key = key_of_root(node);
  auto it = cache->c_data.find(key);
  CACHEEL cel;
  if (it != cache->c_data.end()) {
    cel = it->second;
    // An indirect element counts as cached although it has no tree. Only a held one is taken up
    // again, and its CacheRefs then lead to the new tree.
    if (cel->c_place != Place::held) FATAL();  // already cached
  } else {
    cel = nullptr;
  }
  make_room(cache);
  if (!cel) cel = new_element(cache, key);
  put_direct(cache, cel, node);
}

void indi_to_cache(NODE node) { node_to_cache(indicache, node); }
void fam_to_cache(NODE node) { node_to_cache(famcache, node); }
void even_to_cache(NODE node) { node_to_cache(evencache, node); }
void sour_to_cache(NODE node) { node_to_cache(sourcache, node); }
void othr_to_cache(NODE node) { node_to_cache(othrcache, node); }

void remove_from_cache(CACHE cache, std::string_view key) {
  if (!cache || key.empty()) return;
  auto it = cache->c_data.find(key);
  if (it == cache->c_data.end()) return;
  detach(cache, it->second);
}

void remove_indi_cache(std::string_view key) { remove_from_cache(indicache, key); }
void remove_fam_cache(std::string_view key) { remove_from_cache(famcache, key); }

void release_walked(CacheRef& ref) {
  CACHEEL cel = ref.get();
  // A count of 1 is ref's own hold. The lock is tested separately because lock_cache can be called
  // without any CacheRef.
  if (cel && cel->c_refs == 1 && cel->c_place == Place::direct && cel->c_lock == 0) {
    free_tree(cel, cel->c_node);
    // Still held by ref, the element is gone now and freed with ref.
    detach(cel->c_cache, cel);
  }
  ref = CacheRef();
}

// Locks -------------------------------------------------------------------

void lock_cache(CACHEEL cel) {
  ASSERT(cel && cel->c_place == Place::direct && cel->c_node);
  // A count rather than a flag, so that locks nest: after two locks, one unlock still keeps the
  // tree.
  ++cel->c_lock;
}

void unlock_cache(CACHEEL cel) {
  ASSERT(cel && cel->c_place == Place::direct && cel->c_node);
  // A count below zero would keep the tree locked for the rest of the run.
  ASSERT(cel->c_lock > 0);
  --cel->c_lock;
}

// References and statistics ----------------------------------------------

std::string value_to_xref(std::string_view val) {
  // "@I@" has three characters and is refused, while "@I1@" gives "I1", so a key that passes has
  // at least one digit. The length test also keeps front() and back() off an empty value.
  if (val.size() <= 3 || val.front() != '@' || val.back() != '@') return std::string();
  std::string_view key = val.substr(1, val.size() - 2);
  switch (key[0]) {
    case 'E': case 'F': case 'I': case 'S': case 'X': break;
    default: return std::string();
  }
  for (char c : key.substr(1))
    if (c < '0' || c > '9') return std::string();
  return std::string(key);
}

void cache_stats() {
  int locked = 0;
  int isize = 0, iind = 0, fsize = 0, find = 0;
  if (indicache) {
    // Only the direct list is walked, since lock_cache accepts no other element. Locked families
    // are not counted.
    for (CACHEEL cel = indicache->c_firstdir; cel; cel = cel->c_next)
      if (cel->c_lock) ++locked;
    isize = indicache->c_sizedir;
    iind = indicache->c_sizeind;
  }
  if (famcache) {
    fsize = famcache->c_sizedir;
    find = famcache->c_sizeind;
  }
  mprintf(cacsts, isize, iind, locked, fsize, find);
}

// CacheRef --------------------------------------------------------------

CacheRef::CacheRef(CACHEEL cel) : cel_(cel) {
  if (cel_) ++cel_->c_refs;
}

CacheRef::~CacheRef() {
  if (!cel_) return;
  ASSERT(cel_->c_refs > 0);
  if (--cel_->c_refs > 0) return;
  // An element on a list stays for later lookups and is freed when the cache drops it. A held or
  // gone one is on no list, so its last handle must free it.
  switch (cel_->c_place) {
    case Place::held:
      cel_->c_cache->c_data.erase(cel_->c_key);
      free_element(cel_);
      break;
    case Place::gone: free_element(cel_); break;
    case Place::direct:
    case Place::indirect: break;
  }
}

const std::string& CacheRef::key() const {
  static const std::string none;
  return cel_ ? cel_->c_key : none;
}

NODE CacheRef::node() const {
  if (!cel_ || cel_->c_place == Place::gone) return nullptr;
  // Returned without a lookup, so using a tree through a CacheRef does not make its element more
  // recent.
  if (cel_->c_node) return cel_->c_node;
  CACHE cache = cel_->c_cache;
  CACHEEL back = key_to_cacheel(cache, cel_->c_key, cache->c_tag);
  // The table keeps indirect and held elements under their key, so the lookup refills this very
  // element and makes no second one.
  ASSERT(back == cel_);
  return back->c_node;
}

NODE key_to_record(std::string_view str, int let) {
  // Zero is tested first because strchr would find the string's own terminator.
  if (let == 0 || !std::strchr("IFSEX", let)) FATAL();
  if (str.empty()) return nullptr;
  if (str[0] == let) str.remove_prefix(1);
  // The letter is put back in front, so the digits must leave one place: together they may fill
  // MAXKEYLEN but not pass it.
  if (str.empty() || str.size() >= MAXKEYLEN) return nullptr;
  for (char c : str)
    if (c < '0' || c > '9') return nullptr;
  const std::string key = static_cast<char>(let) + std::string(str);
  // Both tests come before the lookup, where a missing or unusable record would be a fatal stop
  // instead of null.
  if (!isrecord(BTR, str2rkey(key))) return nullptr;
  if (retrieve_record(key) == "DELE\n") return nullptr;
  switch (let) {
    case 'E': return key_to_even(key);
    case 'F': return key_to_fam(key);
    case 'I': return key_to_indi(key);
    case 'S': return key_to_sour(key);
    default: return key_to_othr(key);
  }
}

// Holding on to records ------------------------------------------------

CACHEEL cached_element(CACHE cache, std::string_view key) {
  // Leaves the order of the lists alone, and the element returned may have no tree.
  if (!cache) return nullptr;
  auto it = cache->c_data.find(key);
  return it == cache->c_data.end() ? nullptr : it->second;
}

CACHE cache_of_record(NODE root) {
  ASSERT(root && root->n_xref.size() > 2);
  // Position 0 is the '@', so the kind letter is at 1: "@F7@" gives famcache.
  switch (root->n_xref[1]) {
    case 'I': return indicache;
    case 'F': return famcache;
    case 'E': return evencache;
    case 'S': return sourcache;
    default: return othrcache;
  }
}

CacheLock::CacheLock(CACHEEL cel) {
  if (!cel || cel->c_place != Place::direct || !cel->c_node) return;
  lock_cache(cel);
  ref_ = CacheRef(cel);
}

CacheLock CacheLock::of_tree(NODE root) {
  if (!root) return CacheLock();
  CACHEEL cel = cached_element(cache_of_record(root), key_of_root(root));
  // Another tree with the same key, such as an edited copy, is not the one the cache could drop,
  // so it gets no lock.
  return CacheLock(cel && cel->c_node == root ? cel : nullptr);
}

CacheLock& CacheLock::operator=(CacheLock&& other) noexcept {
  if (this != &other) {
    // Overwriting ref_ alone would drop the hold but leave the old element's lock count raised,
    // and its tree could not be dropped any more.
    release();
    ref_ = std::move(other.ref_);
  }
  return *this;
}

void CacheLock::release() {
  CACHEEL cel = ref_.get();
  // An element taken out of its cache while locked (a deleted record) is
  // no longer counted.
  if (cel && cel->c_place == Place::direct && cel->c_lock > 0) unlock_cache(cel);
  // Comes last because it may free a gone element, which the test above still reads. With ref_
  // null, a second release does nothing.
  ref_ = CacheRef();
}
