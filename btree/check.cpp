// The invariant checker: reads the whole tree from disk and says what is
// wrong with it, if anything.
#include <fcntl.h>
#include <sys/stat.h>

#include <set>

#include "btree/btree_impl.h"
#include "support/strings.h"

namespace {

// Walks the tree depth first from the master named in the key file, decoding each header straight
// from its file and bypassing the index cache, so that what is judged is what is on disk. The
// first failure stores its message and returns false through every caller, so later ones never
// overwrite it. One instance serves one run, since the file keys seen and the leaf depth build up
// during the walk.
class Checker {
 public:
  Checker(BTREE bt, std::string* why) : bt_(bt), why_(why) {}

  bool run() {
    KEYFILE kf;
    if (!read_keyfile(bt_->b_kfp.get(), &kf)) return fail("key file cannot be read");
    struct stat st;
    if (file_layer().fstat(bt_->b_kfp.get(), &st) != 0 || st.st_size != KEYFILESIZE)
      return fail("key file is not 12 bytes");
    if (!valid_fkey(kf.k_mkey) || !valid_fkey(kf.k_fkey)) return fail("key file holds a bad file key");
    // Set before the first read, which rejects file keys at or above it as not yet given out.
    next_ = fkey_ordinal(kf.k_fkey);
    if (path_exists(bpath(bt_, JOURNAL))) return fail("a journal is left");
    index_s master;
    if (!read(kf.k_mkey, &master)) return false;
    if (!master.is_index()) return fail("the master is not an index");
    // Only the master's i_parent is tested: lower ones may be stale, and descend rewrites them
    // when asked to repair.
    if (master.i_parent != 0) return fail("the master's parent is not 0");
    return walk(master, nullptr, nullptr, 0);
  }

 private:
  bool fail(const std::string& what) {
    if (why_) *why_ = what;
    return false;
  }

  bool read(FKEY fkey, index_s* node) {
    if (!valid_fkey(fkey)) return fail(strprintf("bad file key %d", fkey));
    std::string path = fkey2path(fkey);
    if (fkey_ordinal(fkey) >= next_) return fail(path + " is not below the key file's next file key");
    // Besides finding a node with two parents, this ends the walk when a child leads back up the
    // tree.
    if (!seen_.insert(fkey).second) return fail(path + " is used twice");
    FileHandle fd(file_layer().open(bpath(bt_, path), O_RDONLY, 0));
    unsigned char buf[BTNODESIZE];
    struct stat st;
    if (!fd.ok() || file_layer().fstat(fd.get(), &st) != 0) return fail(path + " cannot be opened");
    if (!read_all(fd.get(), buf, BTNODESIZE, 0)) return fail(path + " is shorter than a header");
    std::string why;
    if (!decode_node(buf, node, &why)) return fail(path + ": " + why);
    if (node->i_self != fkey) return fail(path + " names another file key");
    std::int64_t want = node->file_size();
    if (st.st_size != want)
      return fail(strprintf("%s is %lld bytes, its header says %lld", path.c_str(),
                            static_cast<long long>(st.st_size), static_cast<long long>(want)));
    return true;
  }

  // The range is half open: lo belongs to it, hi does not, and null leaves that side unbounded.
  static bool in_range(const RKEY& k, const RKEY* lo, const RKEY* hi) {
    return (!lo || !(k < *lo)) && (!hi || k < *hi);
  }

  bool walk(const index_s& node, const RKEY* lo, const RKEY* hi, int depth) {
    std::string path = fkey2path(node.i_self);
    if (node.is_block()) {
      // The first leaf reached sets the depth that the others must share.
      if (leaf_depth_ < 0) leaf_depth_ = depth;
      if (depth != leaf_depth_) return fail(path + " is a leaf at another depth");
      for (int i = 0; i < node.i_nkeys; i++)
        if (!in_range(node.i_rkeys[i], lo, hi))
          return fail(path + ": key " + rkey2str(node.i_rkeys[i]) + " outside its separators");
      return true;
    }
    if (depth > MAXDEPTH) return fail("the tree is too deep");
    int n = node.i_nkeys;
    // Separators count from 1, children from 0.
    for (int i = 1; i <= n; i++) {
      if (i > 1 && !(node.i_rkeys[i - 1] < node.i_rkeys[i]))
        return fail(path + ": separators not strictly increasing");
      if (!in_range(node.i_rkeys[i], lo, hi)) return fail(path + ": separator outside its range");
    }
    for (int i = 0; i <= n; i++) {
      index_s child;
      if (!read(node.i_fkeys[i], &child)) return false;
      // With n = 2, child 0 covers lo up to key 1, child 1 key 1 up to key 2, and child 2 key 2 up
      // to hi. The pointers reach into node, which outlives the recursive call.
      const RKEY* clo = i > 0 ? &node.i_rkeys[i] : lo;
      const RKEY* chi = i < n ? &node.i_rkeys[i + 1] : hi;
      if (!walk(child, clo, chi, depth + 1)) return false;
    }
    return true;
  }

  BTREE bt_;
  std::string* why_;
  std::int64_t next_ = 0;
  int leaf_depth_ = -1;
  std::set<FKEY> seen_;
};

}  // namespace

bool checkbtree(BTREE btree, std::string* why) {
  if (!btree) {
    if (why) *why = "no database";
    return false;
  }
  // Records still pending are not in the block files, so they are merged first; a check can
  // therefore write to the database, and a failed merge is fatal rather than reported in why.
  merge_pending(btree);
  return Checker(btree, why).run();
}
