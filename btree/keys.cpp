// Record keys and file keys.
#include <cstring>

#include "btree/btree_impl.h"
#include "support/fatal.h"
#include "support/messages.h"
#include "support/user_port.h"

RKEY str2rkey(std::string_view str) {
  if (str.empty()) FATAL();
  RKEY rkey;
  std::memset(rkey.r_rkey, ' ', 8);
  if (str.size() >= 8)
    std::memcpy(rkey.r_rkey, str.data(), 8);
  else
    std::memcpy(rkey.r_rkey + 8 - str.size(), str.data(), str.size());
  return rkey;
}

std::string rkey2str(const RKEY& rkey) {
  std::string_view s(rkey.r_rkey, 8);
  s = s.substr(0, s.find('\0'));
  std::size_t first = s.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string() : std::string(s.substr(first));
}

bool valid_fkey(FKEY fkey) {
  int d = (fkey >> 16) & 0xffff, f = fkey & 0xffff;
  return fkey >= 0 && d < MAXFILENUM && f < MAXFILENUM;
}

std::string fkey2path(FKEY fkey) {
  if (!valid_fkey(fkey)) FATAL();
  int d = fkey >> 16, f = fkey & 0xffff;
  return {static_cast<char>('a' + d / 26), static_cast<char>('a' + d % 26), '/',
          static_cast<char>('a' + f / 26), static_cast<char>('a' + f % 26)};
}

FKEY path2fkey(std::string_view path) {
  if (path.size() < 5) FATAL();
  auto num = [](char a, char b) { return (a - 'a') * 26 + (b - 'a'); };
  return num(path[0], path[1]) * 65536 + num(path[3], path[4]);
}

std::int64_t fkey_ordinal(FKEY fkey) {
  std::int64_t d = fkey >> 16, f = fkey & 0xffff;
  std::int64_t s = d > f ? d : f;
  // Shell s first fills (s, 0..s), then (0..s-1, s).
  return s * s + (d == s ? f : s + 1 + d);
}

std::string bpath(BTREE bt, std::string_view rel) {
  std::string p = bt->b_basedir;
  p += '/';
  p += rel;
  return p;
}

std::string fkeypath(BTREE bt, FKEY fkey) { return bpath(bt, fkey2path(fkey)); }

void nextfkey(BTREE bt) {
  int d = bt->b_kfile.k_fkey >> 16, f = bt->b_kfile.k_fkey & 0xffff;
  if (f == d) {
    d = 0;
  } else if (d > f) {
    f++;
  } else if (d < f - 1) {
    d++;
  } else {
    d = f + 1;
    f = 0;
    if (d >= MAXFILENUM) FATAL();  // the store is full
    bt->b_kfile.k_fkey = (d << 16) | f;
    if (!mkalldirs(fkeypath(bt, bt->b_kfile.k_fkey))) FATAL();
    bt->b_dirty_dirs.insert("");
    return;
  }
  bt->b_kfile.k_fkey = (d << 16) | f;
}

FKEY crtblock(BTREE bt) {
  if (!bt->b_write) FATAL();
  // A new file never takes the place of one that exists: a key file whose
  // next file key names one is out of step with the tree (damaged), and
  // the keys of files in use are passed over.
  FKEY fkey = bt->b_kfile.k_fkey;
  if (path_exists(fkeypath(bt, fkey))) {
    mprintf(keystp, fkeypath(bt, fkey).c_str());
    // (The order of new files goes on from the first a new database gives
    // out, "ab/ab"; the two before it are a new database's own.)
    constexpr FKEY first = (1 << 16) | 1;
    if (fkey_ordinal(fkey) < fkey_ordinal(first)) bt->b_kfile.k_fkey = fkey = first;
    while (path_exists(fkeypath(bt, fkey))) {
      nextfkey(bt);
      fkey = bt->b_kfile.k_fkey;
    }
  }
  nextfkey(bt);
  if (!write_keyfile(bt->b_kfp.get(), bt->b_kfile)) FATAL();
  bt->b_dirty_files.insert("key");
  return fkey;
}

NodePtr crtindex(BTREE bt) {
  auto index = std::make_shared<index_s>();
  index->i_type = BTINDEXTYPE;
  index->i_self = crtblock(bt);
  return index;
}
