// Walking the tree, and reading a block's records whole.
#include <fcntl.h>
#include <sys/stat.h>

#include "btree/btree_impl.h"
#include "support/fatal.h"

namespace {

bool walk(BTREE bt, INDEX index, const IndexFunc& ifunc, const IndexFunc& dfunc) {
  if (!index->is_index()) return dfunc ? dfunc(bt, index) : true;
  if (ifunc && !ifunc(bt, index)) return false;
  for (int i = 0; i <= index->i_nkeys; i++) {
    // Past the cache: the walk must not push out what the session uses.
    int saved = bterrno;
    NodePtr child = readindex(bt, index->i_fkeys[i]);
    forget_fd(bt, index->i_fkeys[i]);
    if (!child) return false;
    bterrno = saved;
    if (!walk(bt, child.get(), ifunc, dfunc)) return false;
  }
  return true;
}

}  // namespace

bool traverse(BTREE bt, INDEX index, const IndexFunc& ifunc, const IndexFunc& dfunc) {
  if (!index) return false;
  if (!has_pending(bt)) return walk(bt, index, ifunc, dfunc);
  // The walk reads the files, so what is pending goes into them first; the
  // node asked for is then taken as the merge left it.
  bool master = index == bt->b_master.get();
  FKEY fkey = index->i_self;
  merge_pending(bt);
  NodePtr node = master ? bt->b_master : getindex(bt, fkey);
  if (!node) return false;
  return walk(bt, node.get(), ifunc, dfunc);
}

bool readblock(BTREE bt, FKEY fkey, BlockRecords* out) {
  merge_pending(bt);
  return read_block_file(bt, fkey, out);
}

bool read_block_file(BTREE bt, FKEY fkey, BlockRecords* out, const std::string& rel) {
  if (!valid_fkey(fkey)) FATAL();
  FileHandle fd(file_layer().open(rel.empty() ? fkeypath(bt, fkey) : bpath(bt, rel), O_RDONLY, 0));
  struct stat st;
  if (!fd.ok() || file_layer().fstat(fd.get(), &st) != 0) { bterrno = 4; return false; }
  if (st.st_size < BTNODESIZE) FATAL();
  std::string all(static_cast<std::size_t>(st.st_size), '\0');
  if (!read_all(fd.get(), all.data(), all.size(), 0)) FATAL();
  std::string why;
  if (!decode_node(reinterpret_cast<const unsigned char*>(all.data()), &out->header, &why) ||
      !out->header.is_block() || out->header.i_self != fkey ||
      st.st_size < BTNODESIZE + out->header.data_size())
    FATAL();
  all.erase(0, BTNODESIZE);
  out->data = std::move(all);
  return true;
}
