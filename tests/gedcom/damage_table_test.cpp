// Damaged database files against kinloom-batch: for each kind of file
// (key file, master and inner index, block, xrefs, log, journal) and each
// kind of damage, the statistics, an export and an import of two persons
// each end in a clear fatal stop (naming the damaged file) or refusal, or
// in the correct answer; never in a crash, a hang, a growing file, or a
// store that loses records it had.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "btree/layout.h"
#include "gedcom_fixture.h"
#include "support/messages.h"

namespace fs = std::filesystem;

namespace {

// Names and sizes of the store's own files.
constexpr const char* LOGFILE = "log";
constexpr const char* JOURNAL = "journal";
constexpr std::size_t LOGHEADERSIZE = 16;

constexpr int kPersons = 1000, kFamilies = kPersons / 4;
constexpr int kSeconds = 30;                          // only a hang takes this long
constexpr rlim_t kFileLimit = rlim_t{64} << 20;       // only a runaway file grows this big

struct Ran {
  int code = 0;    // exit status, or minus the signal
  bool timed_out = false;
  std::string out, err;
};

// Runs kinloom-batch with args in cwd, killed after kSeconds and unable to
// write a file larger than kFileLimit.
Ran run_bounded(const std::vector<std::string>& args, const std::string& cwd) {
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) return {-1000, false, "", "no pipe"};
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    dup2(err[1], 2);
    for (int fd : {out[0], out[1], err[0], err[1]}) close(fd);
    rlimit fsize{kFileLimit, kFileLimit};
    setrlimit(RLIMIT_FSIZE, &fsize);
    if (chdir(cwd.c_str()) != 0) _exit(127);
    std::vector<char*> argv{const_cast<char*>("kinloom-batch")};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const std::string bin = std::string(KL_BINARY_DIR) + "/app/kinloom-batch";
    execv(bin.c_str(), argv.data());
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  Ran r;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kSeconds);
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* into[2] = {&r.out, &r.err};
  for (int open = 2; open > 0;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      r.timed_out = true;
      kill(pid, SIGKILL);
      break;
    }
    if (poll(fds, 2, static_cast<int>(left.count())) < 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      char buf[4096];
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        into[i]->append(buf, static_cast<std::size_t>(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  for (pollfd& p : fds)
    if (p.fd >= 0) close(p.fd);
  int status = 0;
  waitpid(pid, &status, 0);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  return r;
}

// The records that can be read out of the block files of the database at
// db, whatever state its tree is in: every file of a two-letter directory
// that holds a whole block.
std::map<std::string, std::string> salvage(const std::string& db) {
  std::map<std::string, std::string> recs;
  for (const auto& d : fs::directory_iterator(db)) {
    if (!d.is_directory() || d.path().filename().string().size() != 2) continue;
    for (const auto& f : fs::directory_iterator(d.path())) {
      if (fs::is_symlink(f.path()) || !f.is_regular_file()) continue;
      std::string bytes = read_file(f.path());
      index_s node;
      std::string why;
      if (bytes.size() < BTNODESIZE ||
          !decode_node(reinterpret_cast<const unsigned char*>(bytes.data()), &node, &why) ||
          !node.is_block() || static_cast<std::int64_t>(bytes.size()) < node.file_size())
        continue;
      for (int i = 0; i < node.i_nkeys; ++i)
        recs[rkey2str(node.i_rkeys[i])] = bytes.substr(
            BTNODESIZE + static_cast<std::size_t>(node.i_offs[i]), static_cast<std::size_t>(node.i_lens[i]));
    }
  }
  return recs;
}

// A node file's header.
index_s node_at(const std::string& path) {
  std::string bytes = read_file(path);
  index_s node;
  std::string why;
  EXPECT_GE(bytes.size(), static_cast<std::size_t>(BTNODESIZE)) << path;
  bytes.resize(BTNODESIZE);
  EXPECT_TRUE(decode_node(reinterpret_cast<const unsigned char*>(bytes.data()), &node, &why)) << why;
  return node;
}

void put_node(const std::string& path, const index_s& node) {
  unsigned char buf[BTNODESIZE];
  encode_node(node, buf);
  write_file(path, std::string(reinterpret_cast<const char*>(buf), BTNODESIZE));
}

// The file key that follows fkey in the order of new files.
FKEY next_fkey(FKEY fkey) {
  for (int d = 0; d < 40; ++d)
    for (int f = 0; f < 40; ++f)
      if (fkey_ordinal((d << 16) | f) == fkey_ordinal(fkey) + 1) return (d << 16) | f;
  ADD_FAILURE() << "no file key after " << fkey;
  return 0;
}

// The template database: kPersons persons and kFamilies families imported,
// then a level put between the master and the blocks (the master's only
// child is an inner index), so that every kind of node is there; with a
// variant that has a log left by a killed writer.
struct Template {
  ScratchDir dir;
  std::string db() const { return dir / "db"; }
  std::string logged() const { return dir / "logged"; }
  std::string at(const std::string& rel) const { return db() + "/" + rel; }
  FKEY master = 0, inner = 0;
  std::vector<FKEY> blocks;  // under the inner index, in key order
  FKEY block_of_e1 = 0;      // the block every open's check of the keys reads
  static constexpr int kLogged = 3;  // records "Z9001", ... in the log (no record keys)

  Template() {
    {
      ScriptedPort quiet;
      write_file(dir / "people.ged", people_file(kPersons));
      BTR = openbtree(db(), true, true);
      initxref();
      EXPECT_TRUE(openxref());
      FilePtr fp(std::fopen((dir / "people.ged").c_str(), "r"));
      EXPECT_TRUE(import_gedcom(fp.get(), "people.ged"));
      closexref();
      closebtree(BTR);
      BTR = nullptr;
    }
    deepen();
    // The tree as it is now.
    BTREE bt = openbtree(db(), false, false);
    std::string why;
    EXPECT_TRUE(checkbtree(bt, &why)) << why;
    closebtree(bt);
    const index_s in = node_at(at(fkey2path(inner)));
    for (int i = 0; i <= in.i_nkeys; ++i) blocks.push_back(in.i_fkeys[i]);
    EXPECT_GE(blocks.size(), 4u);
    const RKEY e1 = str2rkey("E1");
    int pos = 0;
    while (pos < in.i_nkeys && !(e1 < in.i_rkeys[pos + 1])) ++pos;
    block_of_e1 = blocks[static_cast<std::size_t>(pos)];
    // The log variant: records stored one at a time by a writer killed
    // before it merged them.
    fs::copy(db(), logged(), fs::copy_options::recursive);
    pid_t pid = fork();
    if (pid == 0) {
      BTREE w = openbtree(logged(), false, true);
      if (!w) _exit(3);
      for (int i = 1; i <= kLogged; ++i)
        addrecord(w, str2rkey("Z900" + std::to_string(i)), "logged " + std::to_string(i));
      if (!syncbtree(w)) _exit(4);
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(fs::exists(logged() + "/" + LOGFILE));
    EXPECT_EQ(resetbtree(logged()), ResetResult::ok);
  }

  // Puts a new index between the master and its children, file by file.
  void deepen() {
    std::string key = read_file(at("key"));
    KEYFILE kf = decode_keyfile(reinterpret_cast<const unsigned char*>(key.data()));
    master = kf.k_mkey;
    inner = kf.k_fkey;
    index_s in = node_at(at(fkey2path(master)));
    in.i_self = inner;
    fs::create_directories(at(fkey2path(inner).substr(0, 2)));
    put_node(at(fkey2path(inner)), in);
    index_s m;
    m.i_self = master;
    m.i_type = BTINDEXTYPE;
    m.i_fkeys[0] = inner;
    put_node(at(fkey2path(master)), m);
    kf.k_fkey = next_fkey(inner);
    unsigned char kb[KEYFILESIZE];
    encode_keyfile(kf, kb);
    write_file(at("key"), std::string(reinterpret_cast<const char*>(kb), KEYFILESIZE));
  }
};

Template& tmpl() {
  static Template* t = new Template;
  return *t;
}

// Damage is done to a copy of the template in db through these.
struct Db {
  std::string dir;
  std::string at(const std::string& rel) const { return dir + "/" + rel; }
  std::string node(FKEY f) const { return at(fkey2path(f)); }
  template <class T>
  void poke(const std::string& path, std::size_t off, T v) const {
    std::string b = read_file(path);
    ASSERT_LE(off + sizeof v, b.size()) << path;
    std::memcpy(b.data() + off, &v, sizeof v);
    write_file(path, b);
  }
  void truncate(const std::string& path, std::size_t n) const {
    write_file(path, read_file(path).substr(0, n));
  }
  void xrefs(const std::vector<std::int32_t>& w) const {
    write_file(at("xrefs"), std::string(reinterpret_cast<const char*>(w.data()), w.size() * 4));
  }
  // A journal left by a commit cut short: the first block put in place
  // again (its bytes unchanged).
  void journal(const std::string& text) const {
    write_file(at("tmp1"), read_file(node(tmpl().block_of_e1)));
    write_file(at("journal"), text);
  }
};

// What an operation must end in: the correct answer, a refusal with a
// message (exit 1, no fatal stop), or the fatal stop naming the damaged
// file; or either the answer or the stop, for damage that an operation
// meets only when the layout of the tree leads it there.
enum Outcome { ok, refused, stop, either };

struct Case {
  const char* name;
  std::function<void(const Db&)> damage;
  Outcome stats, exp, import;
  // The file the fatal stop names (relative to the database), when it
  // stops: "" for the one the case damaged is not known here.
  std::function<std::string()> named = nullptr;
  bool logged = false;  // starts from the template with a log
  int logged_kept = 0;  // of its records, those the tree holds at the end
};

std::string path_of(FKEY f) { return fkey2path(f); }
// Where the inner index keeps its last child's file key.
std::size_t last_child() { return layout::index_fkeys + 4 * (tmpl().blocks.size() - 1); }

// The name of a node of the template, for the stop to give.
std::function<std::string()> name_of(FKEY Template::*node) {
  return [node] { return path_of(tmpl().*node); };
}
// Damage: the child of index (its first, or its last) set to to().
std::function<void(const Db&)> set_child(FKEY Template::*index, bool last, FKEY to) {
  return [=](const Db& d) {
    d.poke<FKEY>(d.node(tmpl().*index), last ? last_child() : layout::index_fkeys, to);
  };
}
std::function<void(const Db&)> set_child(FKEY Template::*index, bool last, FKEY Template::*to) {
  return [=](const Db& d) {
    d.poke<FKEY>(d.node(tmpl().*index), last ? last_child() : layout::index_fkeys, tmpl().*to);
  };
}
constexpr FKEY kMissing = (300 << 16) | 300;  // a file key no file of the template has
std::string first_block() { return path_of(tmpl().block_of_e1); }

std::string journal_text(const std::string& middle, bool end = true) {
  return "kinloom journal 1\n" + middle + (end ? "end 1\n" : "");
}

const Case cases[] = {
    // The key file.
    {"key file cut short", [](const Db& d) { d.truncate(d.at("key"), 6); }, refused, refused, refused},
    {"open status beyond any count", [](const Db& d) { d.poke<std::int32_t>(d.at("key"), 8, INT32_MAX); },
     refused, refused, refused},
    {"open status below a writer's", [](const Db& d) { d.poke<std::int32_t>(d.at("key"), 8, -7); },
     refused, refused, refused},
    {"master key out of range", [](const Db& d) { d.poke<std::int32_t>(d.at("key"), 0, INT32_MAX); },
     refused, refused, refused},
    {"master key naming a missing file",
     [](const Db& d) { d.poke<std::int32_t>(d.at("key"), 0, kMissing); }, refused, refused,
     refused},
    {"master key naming a block",
     [](const Db& d) { d.poke<std::int32_t>(d.at("key"), 0, tmpl().blocks[0]); }, stop, stop, stop,
     [] { return path_of(tmpl().blocks[0]); }},
    {"next file key out of range", [](const Db& d) { d.poke<std::int32_t>(d.at("key"), 4, -5); },
     refused, refused, refused},
    {"next file key naming a block in use",
     [](const Db& d) { d.poke<std::int32_t>(d.at("key"), 4, tmpl().blocks[0]); }, ok, ok, ok},
    {"next file key naming the master",
     [](const Db& d) { d.poke<std::int32_t>(d.at("key"), 4, 0); }, ok, ok, ok},

    // The master.
    {"master cut short", [](const Db& d) { d.truncate(d.node(tmpl().master), 100); }, stop, stop, stop,
     name_of(&Template::master)},
    {"master count flipped",
     [](const Db& d) { d.poke<std::int16_t>(d.node(tmpl().master), layout::nkeys, 0x4001); }, stop,
     stop, stop, name_of(&Template::master)},
    {"master type flipped",
     [](const Db& d) { d.poke<std::int16_t>(d.node(tmpl().master), layout::type, 0x0101); }, stop,
     stop, stop, name_of(&Template::master)},
    {"master child pointing at itself", set_child(&Template::master, false, &Template::master),
     stop, stop, stop, name_of(&Template::master)},
    {"master child pointing at a missing file", set_child(&Template::master, false, kMissing), stop,
     stop, stop, name_of(&Template::master)},
    {"master child out of range", set_child(&Template::master, false, INT32_MAX), stop, stop, stop,
     name_of(&Template::master)},

    // The inner index.
    {"inner index cut short", [](const Db& d) { d.truncate(d.node(tmpl().inner), 2000); }, stop, stop,
     stop, name_of(&Template::inner)},
    {"inner index count zeroed",
     [](const Db& d) { d.poke<std::int16_t>(d.node(tmpl().inner), layout::nkeys, 0); }, stop, stop,
     stop},  // names whichever block it finds no index leads to
    {"inner index count flipped",
     [](const Db& d) { d.poke<std::int16_t>(d.node(tmpl().inner), layout::nkeys, -3); }, stop, stop,
     stop, name_of(&Template::inner)},
    {"inner index child pointing at its parent", set_child(&Template::inner, false, &Template::master),
     stop, stop, stop, name_of(&Template::inner)},
    {"inner index child pointing at itself", set_child(&Template::inner, false, &Template::inner),
     stop, stop, stop, name_of(&Template::inner)},
    {"inner index child pointing at a missing file", set_child(&Template::inner, false, kMissing),
     stop, stop, stop, name_of(&Template::inner)},
    // Its last child, which the statistics and the import may not reach;
    // the export's walk does.
    {"inner index last child pointing at its parent",
     set_child(&Template::inner, true, &Template::master), either, stop, either,
     name_of(&Template::inner)},
    {"inner index last child pointing at itself", set_child(&Template::inner, true, &Template::inner),
     either, stop, either, name_of(&Template::inner)},
    {"last block cut short", [](const Db& d) { d.truncate(d.node(tmpl().blocks.back()), 6000); },
     either, stop, either, [] { return path_of(tmpl().blocks.back()); }},
    {"inner index separators out of order",
     [](const Db& d) {
       std::string p = d.node(tmpl().inner);
       d.poke<RKEY>(p, layout::rkeys + 2 * 8, str2rkey("A"));
     },
     stop, stop, stop, name_of(&Template::inner)},

    // A block: the one every open reads (it holds E1).
    {"block cut short", [](const Db& d) { d.truncate(d.node(tmpl().block_of_e1), 5000); }, stop, stop,
     stop, first_block},
    {"block header cut short", [](const Db& d) { d.truncate(d.node(tmpl().block_of_e1), 100); }, stop,
     stop, stop, first_block},
    {"block count zeroed",
     [](const Db& d) { d.poke<std::int16_t>(d.node(tmpl().block_of_e1), layout::nkeys, 0); }, stop,
     stop, stop, first_block},
    {"block count flipped",
     [](const Db& d) { d.poke<std::int16_t>(d.node(tmpl().block_of_e1), layout::nkeys, 0x2005); },
     stop, stop, stop, first_block},
    {"block length out of range",
     [](const Db& d) { d.poke<std::int32_t>(d.node(tmpl().block_of_e1), layout::block_lens + 4, INT32_MIN); },
     stop, stop, stop, first_block},
    {"block offset flipped",
     [](const Db& d) { d.poke<std::int32_t>(d.node(tmpl().block_of_e1), layout::block_offs + 8, 1 << 20); },
     stop, stop, stop, first_block},
    {"block naming another file",
     [](const Db& d) { d.poke<FKEY>(d.node(tmpl().block_of_e1), layout::self, tmpl().master); }, stop,
     stop, stop, first_block},
    {"block turned into an index of itself",
     [](const Db& d) {
       std::string p = d.node(tmpl().block_of_e1);
       d.truncate(p, BTNODESIZE);
       d.poke<std::int16_t>(p, layout::type, BTINDEXTYPE);
       d.poke<std::int16_t>(p, layout::nkeys, 0);
       d.poke<FKEY>(p, layout::index_fkeys, tmpl().block_of_e1);
     },
     stop, stop, stop, first_block},

    // The key allocator's file: made again from the store's keys.
    {"xrefs missing", [](const Db& d) { fs::remove(d.at("xrefs")); }, ok, ok, ok},
    {"xrefs cut short", [](const Db& d) { d.truncate(d.at("xrefs"), 6); }, ok, ok, ok},
    {"xrefs count beyond the file", [](const Db& d) { d.xrefs({INT32_MAX, 1, 1, 1, 1, kPersons + 1, kFamilies + 1, 1, 1, 1}); },
     ok, ok, ok},
    {"xrefs next person beyond any key",
     [](const Db& d) { d.xrefs({1, 1, 1, 1, 1, INT32_MAX, kFamilies + 1, 1, 1, 1}); }, ok, ok, ok},
    {"xrefs next person zeroed", [](const Db& d) { d.xrefs({1, 1, 1, 1, 1, 0, kFamilies + 1, 1, 1, 1}); }, ok,
     ok, ok},
    {"xrefs next person in use", [](const Db& d) { d.xrefs({1, 1, 1, 1, 1, 1, kFamilies + 1, 1, 1, 1}); }, ok,
     ok, ok},
    {"xrefs next person far ahead", [](const Db& d) { d.xrefs({1, 1, 1, 1, 1, kPersons + 100001, kFamilies + 1, 1, 1, 1}); },
     ok, ok, ok},
    {"xrefs taking back a person in use",
     [](const Db& d) { d.xrefs({3, 1, 1, 1, 1, kPersons + 1, 7, 2, kFamilies + 1, 1, 1, 1}); }, ok, ok, ok},
    {"xrefs taking back a number twice",
     [](const Db& d) { d.xrefs({3, 1, 1, 1, 1, kPersons + 1, 7, 7, kFamilies + 1, 1, 1, 1}); }, ok, ok, ok},

    // A log left by a killed writer.
    {"log whole", [](const Db&) {}, ok, ok, ok, nullptr, true, Template::kLogged},
    {"log cut inside its last entry",
     [](const Db& d) { d.truncate(d.at(LOGFILE), fs::file_size(d.at(LOGFILE)) - 3); }, ok, ok, ok,
     nullptr, true, Template::kLogged - 1},
    {"log header damaged", [](const Db& d) { d.poke<char>(d.at(LOGFILE), 2, 'X'); }, stop, stop, stop,
     [] { return std::string(LOGFILE); }, true},
    {"log entry length flipped",
     [](const Db& d) { d.poke<std::uint32_t>(d.at(LOGFILE), LOGHEADERSIZE, 0x7fff0000u); }, ok, ok, ok,
     nullptr, true},
    {"log entry bytes flipped", [](const Db& d) { d.poke<char>(d.at(LOGFILE), LOGHEADERSIZE + 22, '~'); },
     ok, ok, ok, nullptr, true},

    // A journal left by a killed writer.
    {"journal whole",
     [](const Db& d) { d.journal(journal_text("rename tmp1 " + first_block() + "\n")); }, ok, ok, ok},
    {"journal without its end",
     [](const Db& d) { d.journal(journal_text("rename tmp1 " + first_block() + "\n", false)); }, stop,
     stop, stop, [] { return std::string(JOURNAL); }},
    {"journal of garbage", [](const Db& d) { d.journal(std::string(300, '\x7f')); }, stop, stop, stop,
     [] { return std::string(JOURNAL); }},
    {"journal renaming to a file out of range",
     [](const Db& d) { d.journal(journal_text("rename tmp1 z{/aa\n")); }, stop, stop, stop,
     [] { return std::string(JOURNAL); }},
    {"journal with a master out of range",
     [](const Db& d) {
       d.journal(journal_text("rename tmp1 " + first_block() + "\nmaster 2147483647\n"));
     },
     stop, stop, stop, [] { return std::string(JOURNAL); }},
};

const char* const kTwoPersons =
    "0 HEAD\n0 @A@ INDI\n1 NAME Newly /Come/\n0 @B@ INDI\n1 NAME Also /Come/\n0 TRLR\n";

const char* outcome_name(Outcome o) { return o == ok ? "ok" : o == refused ? "refused" : "stop"; }

// The outcome a run is held to: the one it had, when that is allowed.
Outcome expected(Outcome want, const std::string& got) {
  return want == either ? (got == "ok" ? ok : stop) : want;
}

// What a run ended in, or why it is none of the three.
std::string judge(const Ran& r, const Case& c) {
  const std::string db = "./db";  // as kinloom-batch finds it
  if (r.timed_out) return "hang";
  for (const char* sign : {"Sanitizer", "runtime error", "LeakSanitizer"})
    if (r.err.find(sign) != std::string::npos) return "sanitizer report";
  if (r.code == 0 && r.err.find("FATAL") == std::string::npos) return "ok";
  if (r.code == 1 && !r.err.empty() && r.err.find("FATAL") == std::string::npos) return "refused";
  // The stop goes to standard error, not among the counts.
  if (r.code == -SIGABRT && r.err.find("FATAL: ") != std::string::npos &&
      r.out.find("FATAL") == std::string::npos) {
    std::string want = "Database file " + db + "/" + (c.named ? c.named() : std::string()) + " is damaged: ";
    std::size_t at = r.err.find("Database file " + db + "/");
    if (at == std::string::npos || (c.named && r.err.find(want) == std::string::npos))
      return "stop without the damaged file";
    if (r.err.find("kinloom-batch " + db + " check") == std::string::npos) return "stop without advice";
    return "stop";
  }
  return "ended with " + std::to_string(r.code);
}

TEST(DamageTable, EveryDamageEndsInAClearStopOrTheRightAnswer) {
  Template& t = tmpl();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir work;
    const std::string db = work / "db";
    fs::copy(c.logged ? t.logged() : t.db(), db, fs::copy_options::recursive);
    Db d{db};
    c.damage(d);
    // What the store holds, damaged: none of it may be lost.
    const std::map<std::string, std::string> had = salvage(db);
    write_file(work / "two.ged", kTwoPersons);

    Ran stats = run_bounded({"db", "stats"}, work.path());
    const Outcome stats_want = expected(c.stats, judge(stats, c));
    EXPECT_EQ(judge(stats, c), outcome_name(stats_want)) << stats.err;
    if (stats_want == ok) {
      EXPECT_NE(stats.out.find(strprintf(dbstat, "db", kPersons, kFamilies, 0, 0, 0)),
                std::string::npos)
          << stats.out;
    }

    Ran exp = run_bounded({"db", "export", "out.ged"}, work.path());
    EXPECT_EQ(judge(exp, c), outcome_name(c.exp)) << exp.err;
    if (c.exp == ok) {
      std::string out = read_file(work / "out.ged");
      int persons = 0, families = 0;
      for (std::size_t at = 0; (at = out.find("\n0 @", at)) != std::string::npos; ++at) {
        persons += out[at + 4] == 'I';
        families += out[at + 4] == 'F';
      }
      EXPECT_EQ(persons, kPersons);
      EXPECT_EQ(families, kFamilies);
    } else {
      EXPECT_FALSE(fs::exists(work / "out.ged"));
    }

    Ran imp = run_bounded({"db", "import", "two.ged"}, work.path());
    const Outcome import_want = expected(c.import, judge(imp, c));
    EXPECT_EQ(judge(imp, c), outcome_name(import_want)) << imp.err;
    if (import_want == ok) {
      EXPECT_NE(imp.out.find("Added (2P, 0F"), std::string::npos) << imp.out;
    }

    // Nothing the damaged store held is lost; an import that was done
    // added its two persons to it.
    std::map<std::string, std::string> now = salvage(db);
    for (const auto& [key, text] : had) {
      auto it = now.find(key);
      if (it == now.end() || it->second != text) {
        ADD_FAILURE() << "record " << key << " lost";
        break;
      }
    }
    if (c.logged) {
      int kept = 0;
      for (int i = 1; i <= Template::kLogged; ++i) kept += now.count("Z900" + std::to_string(i));
      EXPECT_EQ(kept, c.logged_kept);
    }
    if (import_want == ok) {
      int added = 0;
      for (const auto& [key, text] : now)
        added += text.find("/Come/") != std::string::npos && key[0] == 'I';
      EXPECT_EQ(added, 2);
    }
  }
}

}  // namespace
