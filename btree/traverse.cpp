// Walking the tree, and reading a block's records whole.
#include <fcntl.h>

#include <cerrno>
#include <unordered_set>

#include "btree/btree_impl.h"
#include "support/fatal.h"
#include "support/strings.h"

namespace {

// One walk. Damage it meets ends in the fatal stop naming the file: a
// child that leads back up the tree or is reached twice (which would make
// the walk endless, or give records twice), a tree deeper than the store
// can build, leaves at different depths, keys outside the separators above
// them, a child that is missing, and (after a whole walk from the master)
// files of the tree that no index leads to.
class Walk {
 public:
  Walk(BTREE bt, const IndexFunc& ifunc, const IndexFunc& dfunc)
      : bt_(bt), ifunc_(ifunc), dfunc_(dfunc) {}

  bool from(INDEX index) {
    seen_.insert(index->i_self);
    return node(index, nullptr, nullptr, 0);
  }
  // After a whole walk from the master: every file of the tree was met.
  void all_met();

 private:
  bool node(INDEX index, const RKEY* lo, const RKEY* hi, int depth);
  void in_range(const index_s& node, const RKEY& first, const RKEY& last, const RKEY* lo,
                const RKEY* hi) {
    if ((lo && first < *lo) || (hi && !(last < *hi)))
      BTDAMAGED(bt_, fkey2path(node.i_self), "its keys lie outside the separators above it");
  }

  BTREE bt_;
  const IndexFunc& ifunc_;
  const IndexFunc& dfunc_;
  std::unordered_set<FKEY> seen_;
  int leaf_depth_ = -1;
};

bool Walk::node(INDEX index, const RKEY* lo, const RKEY* hi, int depth) {
  const int n = index->i_nkeys;
  if (!index->is_index()) {
    if (leaf_depth_ < 0) leaf_depth_ = depth;
    if (depth != leaf_depth_)
      BTDAMAGED(bt_, fkey2path(index->i_self), "it is a leaf at another depth than the others");
    if (n > 0) in_range(*index, index->i_rkeys[0], index->i_rkeys[n - 1], lo, hi);
    return dfunc_ ? dfunc_(bt_, index) : true;
  }
  const std::string path = fkey2path(index->i_self);
  if (depth >= MAXDEPTH) BTDAMAGED(bt_, path, "the tree below the master is deeper than it can be");
  if (n > 0) in_range(*index, index->i_rkeys[1], index->i_rkeys[n], lo, hi);
  if (ifunc_ && !ifunc_(bt_, index)) return false;
  for (int i = 0; i <= n; i++) {
    FKEY child = index->i_fkeys[i];
    if (!valid_fkey(child)) BTDAMAGED(bt_, path, strprintf("its child %d is not a file key", child));
    if (!seen_.insert(child).second)
      BTDAMAGED(bt_, path, "its child " + fkey2path(child) + " is reached twice in the tree");
    // Past the cache: the walk must not push out what the session uses.
    int saved = bterrno;
    NodePtr node = readindex(bt_, child);
    int err = errno;
    forget_fd(bt_, child);
    if (!node) {
      if (err == ENOENT) BTDAMAGED(bt_, path, "its child " + fkey2path(child) + " is missing");
      return false;
    }
    bterrno = saved;
    if (!this->node(node.get(), i > 0 ? &index->i_rkeys[i] : lo, i < n ? &index->i_rkeys[i + 1] : hi,
                    depth + 1))
      return false;
  }
  return true;
}

void Walk::all_met() {
  // The store never removes a file of the tree, and every file it adds is
  // reached from the master as soon as its name exists: a file that is not
  // has lost the index entry that led to it.
  std::vector<std::string> dirs, files;
  if (!file_layer().list(bt_->b_basedir, &dirs)) return;
  for (const std::string& d : dirs) {
    if (d.size() != 2 || d[0] < 'a' || d[0] > 'z' || d[1] < 'a' || d[1] > 'z') continue;
    if (!file_layer().list(bpath(bt_, d), &files)) continue;
    for (const std::string& f : files) {
      std::string path = d + "/" + f;
      if (f.size() != 2 || f[0] < 'a' || f[0] > 'z' || f[1] < 'a' || f[1] > 'z') continue;
      FKEY fkey = path2fkey(path);
      if (valid_fkey(fkey) && !seen_.count(fkey))
        BTDAMAGED(bt_, path, "no index of the tree leads to it");
    }
  }
}

}  // namespace

bool traverse(BTREE bt, INDEX index, const IndexFunc& ifunc, const IndexFunc& dfunc) {
  if (!index) return false;
  bool master = index == bt->b_master.get();
  if (has_pending(bt)) {
    // The walk reads the files, so what is pending goes into them first;
    // the node asked for is then taken as the merge left it.
    FKEY fkey = index->i_self;
    merge_pending(bt);
    NodePtr node = master ? bt->b_master : getindex(bt, fkey);
    if (!node) return false;
    index = node.get();
  }
  Walk walk(bt, ifunc, dfunc);
  if (!walk.from(index)) return false;
  if (master) walk.all_met();
  return true;
}

bool readblock(BTREE bt, FKEY fkey, BlockRecords* out) {
  merge_pending(bt);
  return read_block_file(bt, fkey, out);
}

bool read_block_file(BTREE bt, FKEY fkey, BlockRecords* out, const std::string& rel) {
  if (!valid_fkey(fkey)) FATAL();
  const std::string path = rel.empty() ? fkey2path(fkey) : rel;
  FileHandle fd(file_layer().open(bpath(bt, path), O_RDONLY, 0));
  if (!fd.ok()) { bterrno = 4; return false; }
  read_header(bt, fkey, fd.get(), &out->header);
  if (!out->header.is_block()) BTDAMAGED(bt, path, "it is not a block");
  out->data.assign(static_cast<std::size_t>(out->header.data_size()), '\0');
  if (!read_all(fd.get(), out->data.data(), out->data.size(), BTNODESIZE)) FATAL();
  return true;
}
