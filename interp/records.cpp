#include "interp/records.h"

#include "btree/btree.h"
#include "gedlib/nav.h"
#include "support/fatal.h"

Fetched fetch_record(CACHE cache, std::string_view key, std::string_view tag, CacheRef* out) {
  auto it = cache->c_data.find(key);
  if (it != cache->c_data.end() && it->second->c_place != c_elem::Place::held) {
    // Known to the cache: a record of the kind is stored under the key.
    *out = CacheRef(key_to_cacheel(cache, key, tag));
    return Fetched::found;
  }
  std::string text = retrieve_record(key);
  if (text.empty()) return Fetched::absent;
  NodePtr root(string_to_node(std::move(text)));
  if (!root || root->n_tag != tag || rmvat(root->n_xref) != key) return Fetched::unusable;
  node_to_cache(cache, root.release());
  // A tree given to the cache goes to the front of its direct list.
  CACHEEL cel = cache->c_firstdir;
  ASSERT(cel && cel->c_key == key);
  *out = CacheRef(cel);
  return Fetched::found;
}

CacheRef fetch_indi(std::string_view key) {
  CacheRef ref;
  fetch_record(indicache, key, "INDI", &ref);
  return ref;
}

CacheRef fetch_fam(std::string_view key) {
  CacheRef ref;
  fetch_record(famcache, key, "FAM", &ref);
  return ref;
}

std::vector<std::string> link_run(NODE rec, std::string_view tag) {
  std::vector<std::string> keys;
  NODE line = rec ? rec->n_child : nullptr;
  while (line && line->n_tag != tag) line = line->n_sibling;
  for (; line && line->n_tag == tag; line = line->n_sibling) keys.push_back(link_key(line));
  return keys;
}
