#include "gedlib/record_change.h"

#include <algorithm>

#include "btree/btree.h"
#include "gedlib/browse_lists.h"
#include "gedlib/nav.h"
#include "gedlib/refn_index.h"
#include "gedlib/xref.h"
#include "support/fatal.h"

namespace {

constexpr std::string_view DELETED = "DELE\n";

// The values the indexes hold for the version of key stored now.
IndexedValues stored_values(const std::string& key) {
  std::string text = retrieve_record(key);
  if (text.empty()) return {};
  NODE root = string_to_node(std::move(text));
  IndexedValues values = root ? indexed_values(root) : IndexedValues{};
  free_nodes(root);
  return values;
}

// Drops every value that equals an earlier one.
void remove_duplicates(std::vector<std::string>* list) {
  std::vector<std::string> kept;
  for (std::string& v : *list)
    if (std::find(kept.begin(), kept.end(), v) == kept.end()) kept.push_back(std::move(v));
  *list = std::move(kept);
}

// Drops from *to every value found in from.
void remove_one_way(const std::vector<std::string>& from, std::vector<std::string>* to) {
  std::erase_if(*to, [&](const std::string& v) {
    return std::find(from.begin(), from.end(), v) != from.end();
  });
}

// Files in batch the differences between the values of key before and
// after.
void file_differences(IndexBatch& batch, const std::string& key, IndexedValues before,
                      IndexedValues after) {
  remove_duplicate_names(&before.names, &after.names);
  for (const std::string& n : before.names) batch.remove_name(n, key);
  for (const std::string& n : after.names) batch.add_name(n, key);
  if (before.refn == after.refn) return;
  if (!before.refn.empty()) batch.remove_refn(before.refn, key);
  if (!after.refn.empty()) batch.add_refn(after.refn, key);
}

// Gives the number of a deleted record's key back to the key allocator.
void free_key(const std::string& key) {
  const int number = key_number(key);
  if (number < 1) return;
  switch (key[0]) {
    case 'I': addixref(number); break;
    case 'F': addfxref(number); break;
    case 'E': addexref(number); break;
    case 'S': addsxref(number); break;
    case 'X': addxxref(number); break;
    default: break;
  }
}

}  // namespace

IndexedValues indexed_values(NODE root) {
  IndexedValues values;
  if (!root) return values;
  // Names are filed for persons: records under a person's key (an other
  // record may have any tag).
  if (root->n_tag == "INDI" && root->n_xref.starts_with("@I"))
    for (NODE n = root->n_child; n; n = n->n_sibling)
      if (n->n_tag == "NAME") values.names.push_back(n->n_val);
  // Only the first REFN line counts, even when it has no value.
  if (NODE refn = find_tag(root->n_child, "REFN")) values.refn = refn->n_val;
  return values;
}

void remove_duplicate_names(std::vector<std::string>* pone, std::vector<std::string>* ptwo) {
  remove_duplicates(pone);
  remove_duplicates(ptwo);
  const std::vector<std::string> two = *ptwo;
  remove_one_way(*pone, ptwo);
  remove_one_way(two, pone);
}

RecordChange::RecordChange(Mode mode) : mode_(mode) {}

RecordChange::~RecordChange() {
  for (Item& item : items_)
    if (item.kind == Kind::add) free_nodes(item.root);
}

void RecordChange::take(Kind kind, NODE root) {
  if (mode_ != Mode::single || !root || root->n_xref.size() < 3) FATAL();
  std::string key = rmvat(root->n_xref);
  for (Item& item : items_) {
    if (item.key != key) continue;
    // The same record again: the same tree, and a deletion stays one.
    if (item.root != root) FATAL();
    if (kind == Kind::remove) item.kind = kind;
    return;
  }
  CacheLock lock;
  if (kind != Kind::add) {
    lock = CacheLock::of_tree(root);
    if (!lock.locked()) FATAL();  // not the cache's tree of the record
  }
  items_.push_back({kind, root, std::move(key), std::move(lock)});
}

void RecordChange::store(NODE root) { take(Kind::store, root); }
void RecordChange::add(NODE root) { take(Kind::add, root); }
void RecordChange::remove(NODE root) { take(Kind::remove, root); }

std::size_t RecordChange::load(NODE root) {
  if (mode_ != Mode::bulk || !root || root->n_xref.size() < 3) FATAL();
  const std::string key = rmvat(root->n_xref);
  IndexedValues values = indexed_values(root);
  for (const std::string& n : values.names) index_.add_name(n, key);
  index_.add_refn(values.refn, key);
  std::string text = node_to_string(root);
  if (!store_record(key, text)) FATAL();
  return text.size();
}

void RecordChange::commit() {
  if (mode_ == Mode::bulk) {
    // The records loaded go to their new files first, which are written
    // out while the index records are made; then the index records, the
    // keys issued (before any record under them is put in place), and
    // everything at once.
    spillbulk(BTR);
    index_.store();
    if (!syncxref()) FATAL();
    if (!flushbulk(BTR)) FATAL();
    return;
  }
  if (items_.empty()) return;
  if (!BTR || !bwrite(BTR)) FATAL();
  for (Item& item : items_)
    if (item.kind != Kind::remove) resolve_links(item.root);

  IndexBatch index;
  WriteBatch batch;
  std::vector<std::string> renamed;
  for (Item& item : items_) {
    IndexedValues before = stored_values(item.key);
    IndexedValues after = item.kind == Kind::remove ? IndexedValues{} : indexed_values(item.root);
    if (item.key[0] == 'I' && item.kind == Kind::store && before.names != after.names)
      renamed.push_back(item.key);
    file_differences(index, item.key, std::move(before), std::move(after));
    batch.put(str2rkey(item.key),
              item.kind == Kind::remove ? std::string(DELETED) : node_to_string(item.root));
  }
  index.add_to(batch);
  commitbatch(BTR, batch);

  std::vector<Item> items = std::move(items_);
  items_.clear();
  for (Item& item : items) {
    switch (item.kind) {
      case Kind::store: break;
      case Kind::add: node_to_cache(cache_of_record(item.root), item.root); break;
      case Kind::remove: {
        const bool person = item.key[0] == 'I';
        item.lock.release();
        remove_from_cache(cache_of_record(item.root), item.key);
        free_nodes(item.root);
        free_key(item.key);
        if (person) remove_from_browse_lists(item.key);
        break;
      }
    }
  }
  for (const std::string& key : renamed) rename_from_browse_lists(key);
  if (!syncbtree(BTR)) FATAL();
  if (!syncxref()) FATAL();
}
