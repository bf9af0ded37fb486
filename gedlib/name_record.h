// One record of the name index or of the reference index. Both indexes
// keep, under one index key, a list of entries that each pair a record key
// with a text (a name, or a reference). The record's bytes, in the host's
// byte order:
//
//   0        4       n, the number of entries (signed 32-bit)
//   4        8 n     the record keys, one RKEY each ("     I12")
//   4 + 8n   4 n     offsets (signed 32-bit) of each text in the text area
//   4 + 12n  ...     the texts in entry order, each followed by a zero byte
//
// The first offset is 0 and each next one is the previous plus the previous
// text's length plus one. Entries stay in the order they were added; a
// (key, text) pair occurs at most once. A record whose last entry is
// removed stays stored with n = 0.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "btree/btree.h"

class NameRecord {
 public:
  NameRecord() = default;
  NameRecord(const NameRecord&) = delete;
  NameRecord& operator=(const NameRecord&) = delete;

  // Fetches the record under rkey from the session's database, replacing
  // what was loaded. False when there is no such record (then it is empty).
  // A damaged record is read as far as it is sound; nothing outside it is
  // ever read.
  bool load(const RKEY& rkey);
  // Decodes raw record bytes (as load does after fetching them).
  void decode(std::string raw);
  // The record image of the current entries, offsets computed afresh.
  std::string encode() const;
  // Stores the image under the loaded key, replacing the old record.
  void store() const;

  int count() const { return static_cast<int>(keys_.size()); }
  const RKEY& key(int i) const { return keys_[static_cast<std::size_t>(i)]; }
  std::string_view text(int i) const { return texts_[static_cast<std::size_t>(i)]; }

  // The index of the first entry with this key and exactly this text, or -1.
  int find(const RKEY& key, std::string_view text) const;
  // Appends the entry unless it is there already; true when it was added.
  bool add(const RKEY& key, std::string_view text);
  // Appends the entry without looking for it first: for callers that know
  // it is not there (the import, which files many names at once).
  void append(const RKEY& key, std::string_view text);
  // Removes the first such entry, moving the later ones up; false when
  // there is none.
  bool remove(const RKEY& key, std::string_view text);

  // Loads the record under rkey and files (key, text) in it, storing it
  // when the entry is new; key is a record key as text ("I12").
  void file(const RKEY& rkey, std::string_view key, std::string_view text);
  // Loads the record under rkey and removes (key, text) from it, storing
  // what remains; false, storing nothing, when there is no such entry.
  bool unfile(const RKEY& rkey, std::string_view key, std::string_view text);

 private:
  RKEY rkey_{};
  std::string raw_;                      // the record as fetched
  std::vector<RKEY> keys_;
  std::vector<std::string_view> texts_;  // into raw_ or into added_
  std::deque<std::string> added_;        // texts appended since the load
};

// Keys compare as 8 bytes.
bool same_rkey(const RKEY& a, const RKEY& b);
