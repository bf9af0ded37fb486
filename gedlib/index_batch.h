// Filing the names and references of many records at once. Filing one
// name reads its index record and writes it back whole; an import of a
// million persons would read and write the large records of common
// surnames millions of times. A batch reads each index record it touches
// once, keeps it in memory, and writes it when the batch is stored. The
// records it writes are byte for byte those that filing and removing the
// same names one at a time would leave. The change service
// (gedlib/record_change.h) files through a batch: one per change, or, in
// bulk mode, one for a whole import.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "btree/layout.h"
#include "support/flat_index.h"
#include "gedlib/name_record.h"

class IndexBatch {
 public:
  IndexBatch() = default;
  IndexBatch(const IndexBatch&) = delete;
  IndexBatch& operator=(const IndexBatch&) = delete;

  // As add_name and add_refn: files text for the record key ("I12"),
  // unless the pair is filed already; empty texts are not filed.
  void add_name(std::string_view name, std::string_view key);
  void add_refn(std::string_view refn, std::string_view key);
  // As remove_name and remove_refn: removes the entry (key, text); false
  // when there is none.
  bool remove_name(std::string_view name, std::string_view key);
  bool remove_refn(std::string_view refn, std::string_view key);
  // Stores every index record the batch has changed (in key order). The
  // batch keeps them, so filing may go on and the batch be stored again.
  void store() const;
  // Puts the index records the batch has changed into out instead.
  void add_to(WriteBatch& out) const;
  // Roughly the memory the batch holds.
  std::size_t bytes() const { return bytes_; }

 private:
  // The number of the record of index key ikey, loaded when first touched.
  std::size_t record_of(const RKEY& ikey);
  void file(const RKEY& ikey, std::string_view key, std::string_view text);
  bool unfile(const RKEY& ikey, std::string_view key, std::string_view text);

  // The index records touched, in the order first touched, their keys and
  // whether they changed.
  std::vector<std::unique_ptr<NameRecord>> records_;
  std::vector<RKEY> record_keys_;
  std::vector<bool> changed_;
  FlatIndex record_index_;
  // The hashes of every entry of those records: a hash met again is
  // almost always the same entry, which the record is then searched for.
  // (A removed entry's hash stays: it only costs that search.)
  FlatIndex entry_hashes_;
  std::size_t bytes_ = 0;
};
