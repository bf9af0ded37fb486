// Committing a change of several files at once, and finishing a commit
// that a killed writer left half done.
//
// Every file of a change is first written in full under a temporary name
// in the database directory ("tmp1", "tmp2", ..., or a spare) and synced.
// A change of one file is then one atomic exchange of the two names (or a
// rename). A change of more files writes the journal
//
//   kinloom journal 1
//   rename tmp1 ab/aa
//   rename tmp2 ac/ab
//   master 131074          (only when the master changes)
//   end 2                  (the number of renames)
//
// as "journal.tmp", syncs it, renames it to "journal" and syncs the
// directory: from then on the change is committed. The renames are applied
// in order, the new master (if any) is written into the key file, and once
// the directories and the key file are synced the journal is removed. An open that
// finds a journal does the same again, skipping renames whose source is
// gone, before anything else touches the database.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <set>

#include "btree/btree_impl.h"
#include "support/fatal.h"
#include "support/strings.h"

namespace {

struct Journal {
  std::vector<std::pair<std::string, std::string>> renames;  // temp, target
  std::optional<FKEY> master;
};

std::string format_journal(const Journal& j) {
  std::string s = "kinloom journal 1\n";
  for (auto& [from, to] : j.renames) s += "rename " + from + " " + to + "\n";
  if (j.master) s += strprintf("master %d\n", *j.master);
  s += strprintf("end %zu\n", j.renames.size());
  return s;
}

bool numbered(std::string_view s, std::string_view prefix) {
  if (s.size() <= prefix.size() || s.substr(0, prefix.size()) != prefix) return false;
  for (char c : s.substr(prefix.size()))
    if (c < '0' || c > '9') return false;
  return true;
}
bool is_temp_name(std::string_view s) { return numbered(s, "tmp"); }

bool is_node_path(std::string_view s) {
  if (s.size() != 5 || s[2] != '/') return false;
  for (int i : {0, 1, 3, 4})
    if (s[i] < 'a' || s[i] > 'z') return false;
  return valid_fkey(path2fkey(s));
}

bool parse_journal(std::string_view text, Journal* j) {
  std::size_t nrenames = 0;
  bool ended = false, first = true;
  while (!text.empty()) {
    std::size_t nl = text.find('\n');
    if (nl == std::string_view::npos) return false;
    std::string_view line = text.substr(0, nl);
    text.remove_prefix(nl + 1);
    if (ended) return false;
    if (first) {
      if (line != "kinloom journal 1") return false;
      first = false;
    } else if (line.substr(0, 7) == "rename ") {
      std::string_view rest = line.substr(7);
      std::size_t sp = rest.find(' ');
      if (sp == std::string_view::npos) return false;
      std::string_view from = rest.substr(0, sp), to = rest.substr(sp + 1);
      if (!is_temp_name(from) || !is_node_path(to)) return false;
      j->renames.emplace_back(from, to);
    } else if (line.substr(0, 7) == "master ") {
      std::string num(line.substr(7));
      char* end = nullptr;
      long v = std::strtol(num.c_str(), &end, 10);
      if (num.empty() || *end || !valid_fkey(static_cast<FKEY>(v))) return false;
      j->master = static_cast<FKEY>(v);
    } else if (line.substr(0, 4) == "end ") {
      nrenames = std::strtoul(std::string(line.substr(4)).c_str(), nullptr, 10);
      ended = true;
    } else {
      return false;
    }
  }
  return ended && nrenames == j->renames.size();
}

// Applies a committed journal: renames whose source still exists, then the
// master. False on the first failure.
bool apply_journal(const std::string& basedir, const Journal& j, int keyfd, KEYFILE* kf) {
  std::set<std::string> dirs;
  for (auto& [from, to] : j.renames) {
    dirs.insert(to.substr(0, 2));
    std::string src = basedir + "/" + from;
    if (!path_exists(src)) continue;
    if (file_layer().rename(src, basedir + "/" + to) != 0) return false;
  }
  if (j.master && kf->k_mkey != *j.master) {
    kf->k_mkey = *j.master;
    if (!write_keyfile(keyfd, *kf) || file_layer().fsync(keyfd) != 0) return false;
  }
  // The journal goes only when what it did is on disk.
  for (const std::string& d : dirs)
    if (!sync_path(basedir + "/" + d)) return false;
  if (!j.renames.empty() && !sync_path(basedir)) return false;
  return file_layer().unlink(basedir + "/" + JOURNAL) == 0;
}

}  // namespace

bool replay_journal(const std::string& basedir, int keyfd, KEYFILE* kf) {
  std::string path = basedir + "/" + JOURNAL;
  FileHandle fd(file_layer().open(path, O_RDONLY, 0));
  if (!fd.ok()) return false;
  std::string text;
  char buf[4096];
  for (off_t off = 0;;) {
    ssize_t n = file_layer().pread(fd.get(), buf, sizeof buf, off);
    if (n < 0) return false;
    if (n == 0) break;
    text.append(buf, static_cast<std::size_t>(n));
    off += n;
    if (text.size() > (std::size_t{64} << 20)) DAMAGED(basedir, path, "it is far too long");
  }
  // A journal is put in place whole, by a rename: one that cannot be read
  // as one has been damaged since.
  Journal j;
  if (!parse_journal(text, &j)) DAMAGED(basedir, path, "it is not a whole journal");
  if (!apply_journal(basedir, j, keyfd, kf)) return false;
  remove_stale_temps(basedir);
  return true;
}

void remove_stale_temps(const std::string& basedir) {
  // The files of a committed change are not stale until it is applied.
  if (path_exists(basedir + "/" + JOURNAL)) return;
  std::vector<std::string> names;
  if (!file_layer().list(basedir, &names)) return;
  for (const std::string& n : names)
    if (is_temp_name(n) || numbered(n, "spare") || n == JOURNALTMP)
      file_layer().unlink(basedir + "/" + n);
}

Txn::Txn(BTREE bt) : bt_(bt), master_(bt->b_master->i_self) {
  if (!bt->b_write) FATAL();
  // While a bulk load's change is open every change goes into it.
  if (bt->b_bulktxn) FATAL();
  ++bt->b_txnchanges;
}

namespace {

// The header of block fkey written under the temporary name rel.
NodePtr read_temp_header(BTREE bt, const std::string& rel, FKEY fkey) {
  FileHandle fd(file_layer().open(bpath(bt, rel), O_RDONLY, 0));
  unsigned char buf[BTNODESIZE];
  auto node = std::make_shared<index_s>();
  std::string why;
  if (!fd.ok() || !read_all(fd.get(), buf, BTNODESIZE, 0) || !decode_node(buf, node.get(), &why) ||
      node->i_self != fkey)
    FATAL();
  return node;
}

}  // namespace

NodePtr Txn::node(FKEY fkey) {
  auto it = nodes_.find(fkey);
  if (it != nodes_.end()) return it->second;
  it = block_headers_.find(fkey);
  if (it != block_headers_.end()) return it->second;
  auto t = block_temps_.find(fkey);
  if (t != block_temps_.end()) {
    // Kept among the last headers: lookups tend to come back to a block
    // (that of the next key to be issued, say).
    NodePtr header = read_temp_header(bt_, t->second, fkey);
    remember_header(header);
    return header;
  }
  NodePtr n = getindex(bt_, fkey);
  if (!n) {
    if (errno == ENOENT) BTDAMAGED(bt_, fkey2path(fkey), "it is missing");
    FATAL();
  }
  return n;
}

index_s* Txn::change(FKEY fkey) {
  ++bt_->b_txnchanges;
  auto it = nodes_.find(fkey);
  if (it != nodes_.end()) return it->second.get();
  auto copy = std::make_shared<index_s>(*node(fkey));
  nodes_[fkey] = copy;
  return copy.get();
}

void Txn::add_new(const NodePtr& index) {
  ++bt_->b_txnchanges;
  nodes_[index->i_self] = index;
}

void Txn::add_block(const std::string& temp, const NodePtr& header) {
  const FKEY fkey = header->i_self;
  auto [t, added] = block_temps_.try_emplace(fkey, temp);
  if (!added && t->second != temp) {
    // Its earlier new content is no one's: no name leads to it yet.
    if (file_layer().unlink(bpath(bt_, t->second)) != 0) FATAL();
    t->second = temp;
  }
  remember_header(header);
}

void Txn::remember_header(const NodePtr& header) {
  const FKEY fkey = header->i_self;
  if (!block_headers_.count(fkey)) {
    recent_.push_back(fkey);
    if (recent_.size() > static_cast<std::size_t>(BTCACHESIZE)) {
      block_headers_.erase(recent_.front());
      recent_.pop_front();
    }
  }
  block_headers_[fkey] = header;
}

bool Txn::read_block(FKEY fkey, BlockRecords* out) {
  auto t = block_temps_.find(fkey);
  return read_block_file(bt_, fkey, out, t == block_temps_.end() ? std::string() : t->second);
}

void Txn::read_bytes(FKEY fkey, std::int64_t off, std::int64_t len, std::string* out) {
  out->assign(static_cast<std::size_t>(len), '\0');
  if (len == 0) return;
  auto t = block_temps_.find(fkey);
  if (t == block_temps_.end()) {
    int fd = node_fd(bt_, fkey);
    if (fd < 0 || !read_all(fd, out->data(), out->size(), BTNODESIZE + off)) FATAL();
    return;
  }
  FileHandle fd(file_layer().open(bpath(bt_, t->second), O_RDONLY, 0));
  if (!fd.ok() || !read_all(fd.get(), out->data(), out->size(), BTNODESIZE + off)) FATAL();
}

void Txn::abandon() {
  ++bt_->b_txnchanges;
  for (auto& [fkey, temp] : block_temps_) file_layer().unlink(bpath(bt_, temp));
  block_temps_.clear();
  block_headers_.clear();
  recent_.clear();
  nodes_.clear();
  master_ = bt_->b_master->i_self;
  master_changed_ = false;
}

void Txn::set_master(FKEY fkey) {
  ++bt_->b_txnchanges;
  master_ = fkey;
  master_changed_ = true;
}

std::string Txn::temp_name() { return strprintf("tmp%d", ++bt_->b_ntemps); }

void Txn::commit() {
  ++bt_->b_txnchanges;
  Journal j;
  std::vector<std::string> written;  // the new files
  for (auto& [fkey, temp] : block_temps_) {
    j.renames.emplace_back(temp, fkey2path(fkey));
    written.push_back(bpath(bt_, temp));
  }
  unsigned char buf[BTNODESIZE];
  for (auto& [fkey, node] : nodes_) {
    std::string temp = temp_name();
    encode_node(*node, buf);
    FileHandle fd(create_file(bpath(bt_, temp)));
    if (!fd.ok() || !write_all(fd.get(), buf, BTNODESIZE, 0) ||
        file_layer().close(fd.release()) != 0)
      FATAL();
    j.renames.emplace_back(temp, fkey2path(fkey));
    written.push_back(bpath(bt_, temp));
  }
  if (master_changed_) j.master = master_;
  // The new files are on disk before any name leads to them: after a power
  // cut a name gives the old bytes or the new, never pages of neither.
  if (!sync_paths(written)) FATAL();
  // So is a file key taken for them: the key file that names the next one
  // must not come back older than the files that use it.
  if (bt_->b_dirty_files.count("key")) {
    if (file_layer().fsync(bt_->b_kfp.get()) != 0) FATAL();
    bt_->b_dirty_files.erase("key");
  }

  // One file: swapped with the old one in one step. The old bytes become
  // a spare, reused by a later change once the swap is on disk
  // (overwriting pages in place is much cheaper than a new file, and a
  // rename over an existing file makes some file systems write it out).
  const bool single = j.renames.size() == 1 && !j.master;
  if (single) {
    std::string from = bpath(bt_, j.renames[0].first), to = bpath(bt_, j.renames[0].second);
    exchanged_ = file_layer().exchange(from, to) == 0;
    if (!exchanged_) {
      bool unsupported = errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP;
      if (!unsupported || file_layer().rename(from, to) != 0) FATAL();
    }
    // Its names are on disk once the directories are synced.
    bt_->b_dirty_dirs.insert(j.renames[0].second.substr(0, 2));
    bt_->b_dirty_dirs.insert("");
    if (exchanged_ && !numbered(j.renames[0].first, "spare")) {
      // The old bytes are under a temporary name that the next change
      // writes again, perhaps before the swap is on disk: they become a
      // spare, kept until it is.
      std::string name = "spare" + std::to_string(++bt_->b_nspares);
      struct stat st;
      if (file_layer().rename(from, bpath(bt_, name)) != 0 ||
          file_layer().stat(bpath(bt_, name), &st) != 0)
        FATAL();
      keep_spare(bt_, name, st.st_size, -1);
    }
  } else if (!j.renames.empty() || j.master) {
    std::string text = format_journal(j);
    std::string tmp = bpath(bt_, JOURNALTMP);
    FileHandle fd(create_file(tmp));
    if (!fd.ok() || !write_all(fd.get(), text.data(), text.size(), 0) ||
        file_layer().fsync(fd.get()) != 0 || file_layer().close(fd.release()) != 0 ||
        file_layer().rename(tmp, bpath(bt_, JOURNAL)) != 0 || !sync_path(bt_->b_basedir))
      FATAL();
    if (!apply_journal(bt_->b_basedir, j, bt_->b_kfp.get(), &bt_->b_kfile)) FATAL();
  }

  // The new files are in place: forget the old ones, and put the new
  // nodes where the next operation looks for them.
  for (auto& [temp, to] : j.renames) forget_fd(bt_, path2fkey(to));
  for (FKEY fkey : recent_) putheader(bt_, block_headers_[fkey]);
  for (auto& [fkey, node] : nodes_) {
    if (fkey == master_)
      bt_->b_master = node;
    else
      cacheindex(bt_, node);
  }
  block_temps_.clear();
  block_headers_.clear();
  recent_.clear();
  nodes_.clear();
  master_changed_ = false;
}
