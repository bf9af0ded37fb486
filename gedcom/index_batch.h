// Filing the names and references of many records at once. Filing one
// name reads its index record and writes it back whole; an import of a
// million persons would read and write the large records of common
// surnames millions of times. A batch reads each index record it touches
// once, keeps it in memory, and writes it when the batch is stored. The
// records it writes are byte for byte those that filing the same names
// one at a time would leave.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "btree/layout.h"
#include "gedcom/flat_index.h"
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
  // Stores every index record the batch has touched (in key order). The
  // batch keeps them, so filing may go on and the batch be stored again.
  void store() const;
  // Roughly the memory the batch holds.
  std::size_t bytes() const { return bytes_; }

 private:
  void file(const RKEY& ikey, std::string_view key, std::string_view text);

  // The index records touched, in the order first touched, and their keys.
  std::vector<std::unique_ptr<NameRecord>> records_;
  std::vector<RKEY> record_keys_;
  FlatIndex record_index_;
  // The hashes of every entry of those records: a hash met again is
  // almost always the same entry, which the record is then searched for.
  FlatIndex entry_hashes_;
  std::size_t bytes_ = 0;
};

// The batch that filing during an import goes to; null for none, when
// names and references are filed one at a time.
IndexBatch* active_index_batch();
void set_active_index_batch(IndexBatch* batch);
// Files through the active batch, or directly.
void file_name(std::string_view name, std::string_view key);
void file_refn(std::string_view refn, std::string_view key);
