// Filing the names and references of a whole import at once (the bulk
// mode of the change service, gedlib/record_change.h). Filing one name
// reads its index record and writes it back whole; an import of a million
// persons would read and write the large records of common surnames
// millions of times, and a batch that keeps every record it touched
// (gedlib/index_batch.h) would hold them all. A bulk batch only adds, and notes each entry filed (in memory,
// and past a few megabytes in a temporary file, so that its memory stays
// small however many are filed) and, when it is stored, reads each index
// record it touched once and writes it once. The records it writes are
// byte for byte those that filing the same names one at a time would
// leave.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "btree/layout.h"
#include "support/flat_index.h"
#include "support/strings.h"

class BulkIndexBatch {
 public:
  // The entries filed are held in memory up to spill_bytes, then moved to
  // a temporary file; when stored, they are read back for index records
  // whose new entries take up to group_bytes at once.
  static constexpr std::size_t SPILLBYTES = std::size_t{4} << 20;
  static constexpr std::size_t GROUPBYTES = std::size_t{8} << 20;
  explicit BulkIndexBatch(std::size_t spill_bytes = SPILLBYTES, std::size_t group_bytes = GROUPBYTES)
      : spill_bytes_(spill_bytes), group_bytes_(group_bytes) {}
  BulkIndexBatch(const BulkIndexBatch&) = delete;
  BulkIndexBatch& operator=(const BulkIndexBatch&) = delete;

  // As add_name and add_refn: files text for the record key ("I12"),
  // unless the pair is filed already; empty texts are not filed.
  void add_name(std::string_view name, std::string_view key);
  void add_refn(std::string_view refn, std::string_view key);
  // Stores every index record that the entries filed since the last store
  // change (in key order). Filing may go on and the batch be stored again.
  void store();
  // Roughly the memory the batch holds.
  std::size_t bytes() const { return entries_.size() + records_.size() * RECORDOVERHEAD; }

 private:
  static constexpr std::size_t RECORDOVERHEAD = 48;
  struct Touched {
    RKEY ikey;
    std::size_t bytes = 0;  // of its entries filed since the last store
  };
  void file(const RKEY& ikey, std::string_view key, std::string_view text);
  // Moves the entries held in memory to the temporary file.
  void spill();
  // Calls each(record, key, text) on every entry filed since the last
  // store, in the order filed.
  template <class Each>
  void each_entry(Each&& each);
  // Files the entries of one index record (as entries_ holds them, without
  // the record number) into it, and stores it when that changes it.
  static void store_record(const RKEY& ikey, std::string_view entries);

  // The index records touched, in the order first touched, and an index
  // of them by key.
  std::size_t spill_bytes_, group_bytes_;
  std::vector<Touched> records_;
  FlatIndex record_index_;
  // The entries filed and not yet in the file: record number (32 bits),
  // record key, text length (32 bits), text.
  std::string entries_;
  FilePtr spill_;  // the entries filed before those, or null
};
