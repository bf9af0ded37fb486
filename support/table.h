// A string-keyed hash table of 512 chained buckets. The bucket of a key is
// the sum of its bytes modulo 512; a new entry goes to the head of its
// bucket, and traversal visits buckets 0 to 511 in order, each from its
// head, so the order in which entries are visited is fixed by their keys
// and insertion order. The table owns copies of its keys; values are
// stored as given.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

inline constexpr int TABLE_BUCKETS = 512;

template <class V>
class Table {
 public:
  struct Entry {
    std::string ekey;
    V evalue;
    std::unique_ptr<Entry> enext;
  };

  Table() = default;
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;
  ~Table() { clear(); }

  static int hash(std::string_view key) {
    unsigned sum = 0;
    for (unsigned char c : key) sum += c;
    return static_cast<int>(sum % TABLE_BUCKETS);
  }

  // When key is present its value becomes val; otherwise a new entry is
  // put at the head of its bucket.
  void insert(std::string_view key, V val) {
    if (Entry* e = find_entry(key)) {
      e->evalue = std::move(val);
      return;
    }
    auto& head = buckets_[hash(key)];
    auto e = std::make_unique<Entry>(Entry{std::string(key), std::move(val), std::move(head)});
    head = std::move(e);
    ++size_;
  }

  // Unlinks the entry of key, if any; true when one was removed.
  bool erase(std::string_view key) {
    std::unique_ptr<Entry>* link = &buckets_[hash(key)];
    while (*link) {
      if ((*link)->ekey == key) {
        *link = std::move((*link)->enext);
        --size_;
        return true;
      }
      link = &(*link)->enext;
    }
    return false;
  }

  bool contains(std::string_view key) const { return find_entry(key) != nullptr; }

  // The value stored under key, or null when there is none.
  V* find(std::string_view key) {
    Entry* e = find_entry(key);
    return e ? &e->evalue : nullptr;
  }
  const V* find(std::string_view key) const {
    const Entry* e = find_entry(key);
    return e ? &e->evalue : nullptr;
  }

  // The value under key, or a default-constructed value.
  V valueof(std::string_view key) const {
    const V* v = find(key);
    return v ? *v : V{};
  }

  // Calls f(const std::string& key, V& value) for every entry, buckets in
  // order, each bucket from its head. The next entry is taken before the
  // call, so f may erase the entry it is given.
  template <class F>
  void traverse(F&& f) {
    for (auto& head : buckets_) {
      Entry* e = head.get();
      while (e) {
        Entry* next = e->enext.get();
        f(e->ekey, e->evalue);
        e = next;
      }
    }
  }
  template <class F>
  void traverse(F&& f) const {
    for (const auto& head : buckets_)
      for (const Entry* e = head.get(); e; e = e->enext.get()) f(e->ekey, e->evalue);
  }

  void clear() {
    for (auto& head : buckets_) {
      // Unlink iteratively so long chains do not recurse deeply.
      std::unique_ptr<Entry> e = std::move(head);
      while (e) e = std::move(e->enext);
    }
    size_ = 0;
  }

  int size() const { return size_; }
  bool empty() const { return size_ == 0; }

 private:
  Entry* find_entry(std::string_view key) const {
    for (Entry* e = buckets_[hash(key)].get(); e; e = e->enext.get())
      if (e->ekey == key) return e;
    return nullptr;
  }

  std::array<std::unique_ptr<Entry>, TABLE_BUCKETS> buckets_{};
  int size_ = 0;
};

// The string table used for place abbreviations, user options and the tag
// table.
using StringTable = Table<std::string>;
