// GEDCOM import and export of synthetic files of many persons, each
// measured against references run in turns with it in the same run
// (reference, measured, reference, measured, ...), every run in a fresh
// child process; each ratio is given as the min and the median over the
// turns:
// - the import (both passes, storing everything) against a plain loader
//   that puts every GEDCOM record into SQLite (one table keyed by the
//   record's label, WAL, synchronous off, one transaction), and against a
//   pass that reads the file with fgets and splits every line;
// - the import's time per person at each size, against the first size;
// - the peak memory of kinloom-batch importing the file;
// - the export of the database against reading every file of the
//   database directory once;
// - when gramps is installed, its import of a 10,000-person file against
//   Kinloom's.
//
//   bench_import [PERSONS...]      (default: 100000 1000000)
//
// The files come from the repository's generator (tests/shared/tools/
// gedgen.py) and are kept in $TMPDIR between runs, unless $KL_BENCH_DATA
// holds them already (g10k.ged, g100k.ged, g1m.ged, g2m.ged).
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/child.h"
#include "bench/turns.h"
#include "btree/btree.h"
#include "gedcom/export.h"
#include "gedcom/import.h"
#include "gedlib/xref.h"
#include "support/session.h"
#include "support/strings.h"
#include "support/user_port.h"

namespace fs = std::filesystem;

namespace {

struct QuietPort : StdioPort {
  std::vector<std::string> messages;
  void show_message(std::string_view text) override { messages.emplace_back(text); }
  void stdout_text(std::string_view) override {}
  void wfield(int, int, std::string_view) override {}
};

std::string tmpdir() {
  const char* t = std::getenv("TMPDIR");
  return t && *t ? t : "/tmp";
}

// The generated file of n persons: $KL_BENCH_DATA/g100k.ged (g1m.ged for a
// million) when there is one, else made once and kept in $TMPDIR.
std::string gedcom_file(int n) {
  if (const char* data = std::getenv("KL_BENCH_DATA")) {
    std::string name = n % 1000000 == 0 ? strprintf("g%dm.ged", n / 1000000)
                                        : strprintf("g%dk.ged", n / 1000);
    std::string given = std::string(data) + "/" + name;
    if (n % 1000 == 0 && fs::exists(given)) return given;
  }
  std::string path = strprintf("%s/kl_bench_gedgen_%d.ged", tmpdir().c_str(), n);
  if (fs::exists(path) && fs::file_size(path) > 0) return path;
  std::string tmp = path + ".part";
  std::string cmd = strprintf("python3 '%s/tests/shared/tools/gedgen.py' %d > '%s'", KL_SOURCE_DIR,
                              n, tmp.c_str());
  std::fprintf(stderr, "generating %d persons...\n", n);
  if (std::system(cmd.c_str()) != 0) {
    std::fprintf(stderr, "could not run %s\n", cmd.c_str());
    std::exit(1);
  }
  fs::rename(tmp, path);
  return path;
}

// One run: its seconds and the peak memory of its process.
struct Run {
  double seconds = 0;
  long maxrss_kb = 0;
};

// Times work in a child process of its own.
Run timed(const std::function<void()>& work) {
  return in_child<Run>([&] {
    auto t0 = std::chrono::steady_clock::now();
    work();
    Run r;
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return r;
  });
}

// The reference: every line read with fgets and split into its level,
// label, tag and value.
void fgets_pass(const std::string& path) {
  std::FILE* fp = std::fopen(path.c_str(), "r");
  if (!fp) std::exit(3);
  static char line[65536];
  unsigned long sum = 0;
  while (std::fgets(line, sizeof line, fp)) {
    char* p = line;
    while (*p == ' ') ++p;
    long level = std::strtol(p, &p, 10);
    while (*p == ' ') ++p;
    char* xref = nullptr;
    if (*p == '@') {
      xref = p;
      while (*p && *p != ' ' && *p != '\n') ++p;
      if (*p) *p++ = 0;
    }
    char* tag = p;
    while (*p && *p != ' ' && *p != '\n' && *p != '\r') ++p;
    char* val = p;
    if (*p == ' ') *p++ = 0, val = p;
    char* end = val + std::strcspn(val, "\r\n");
    *end = 0;
    sum += static_cast<unsigned long>(level) + (xref ? 1 : 0) + std::strlen(tag) +
           static_cast<unsigned long>(end - val);
  }
  std::fclose(fp);
  if (sum == 1) std::printf("\n");  // keeps the work from being dropped
}

// The reference: a plain loader putting every record (the text of its
// lines) into one SQLite table under its label.
void sqlite_load(const std::string& path, const std::string& dbfile) {
  std::FILE* fp = std::fopen(path.c_str(), "r");
  sqlite3* db = nullptr;
  if (!fp || sqlite3_open(dbfile.c_str(), &db) != SQLITE_OK) std::exit(4);
  sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=OFF;", nullptr, nullptr, nullptr);
  sqlite3_exec(db, "CREATE TABLE records (key TEXT PRIMARY KEY, value BLOB)", nullptr, nullptr,
               nullptr);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* put = nullptr;
  sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO records VALUES (?1, ?2)", -1, &put, nullptr);
  std::string key, text;
  auto store = [&] {
    if (text.empty()) return;
    sqlite3_bind_text(put, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_blob(put, 2, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    if (sqlite3_step(put) != SQLITE_DONE) std::exit(5);
    sqlite3_reset(put);
    text.clear();
  };
  static char line[65536];
  while (std::fgets(line, sizeof line, fp)) {
    if (line[0] == '0') {
      store();
      const char* at = std::strchr(line, '@');
      const char* to = at ? std::strchr(at + 1, '@') : nullptr;
      if (at && to)
        key.assign(at + 1, to);
      else
        key.assign(line + 2, std::strcspn(line + 2, " \r\n"));
    }
    text += line;
  }
  store();
  sqlite3_finalize(put);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  std::fclose(fp);
}

void open_db(const std::string& dir, bool create) {
  BTR = openbtree(dir, create, true);
  if (!BTR) {
    std::fprintf(stderr, "cannot open %s\n", dir.c_str());
    std::exit(1);
  }
  if (create) initxref();
  openxref();
}

void close_db() {
  closexref();
  closebtree(BTR);
  BTR = nullptr;
}

// Imports path into a new database at dir (which must not exist).
void import_into(const std::string& dir, const std::string& path) {
  open_db(dir, true);
  QuietPort port;
  set_user_port(&port);
  FilePtr fp(std::fopen(path.c_str(), "r"));
  if (!import_gedcom(fp.get(), path)) {
    std::fprintf(stderr, "the file was refused\n");
    std::exit(1);
  }
  set_user_port(nullptr);
  close_db();
}

// The peak memory, in MB, of kinloom-batch importing path into a new
// database at dir (a process of its own, the program users run).
double import_peak_mb(const std::string& dir, const std::string& path) {
  fs::remove_all(dir);
  std::string batch = (fs::read_symlink("/proc/self/exe").parent_path().parent_path() /
                       "app" / "kinloom-batch").string();
  pid_t pid = fork();
  if (pid == 0) {
    int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 1);
    dup2(devnull, 2);
    execl(batch.c_str(), "kinloom-batch", dir.c_str(), "import", path.c_str(), nullptr);
    _exit(127);
  }
  // The figures of that one process, not of every child so far.
  int status;
  struct rusage ru;
  wait4(pid, &status, 0, &ru);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed\n", batch.c_str());
    std::exit(1);
  }
  fs::remove_all(dir);
  return ru.ru_maxrss / 1024.0;
}

void export_to(const std::string& dir, const std::string& out) {
  open_db(dir, false);
  btreepath = dir;
  // The prompt for the file is answered with out.
  struct Answer : QuietPort {
    std::string file;
    std::string ask_for_string(std::string_view, std::string_view) override { return file; }
  } answer;
  answer.file = out;
  set_user_port(&answer);
  if (!archive_in_file()) {
    std::fprintf(stderr, "the export failed\n");
    std::exit(1);
  }
  set_user_port(nullptr);
  close_db();
}

// Reads every file of the database directory once.
void read_directory(const std::string& dir) {
  static std::vector<char> buf(1 << 20);
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (!e.is_regular_file()) continue;
    int fd = open(e.path().c_str(), O_RDONLY);
    while (read(fd, buf.data(), buf.size()) > 0) {
    }
    close(fd);
  }
}

long long directory_bytes(const std::string& dir) {
  long long total = 0;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) total += static_cast<long long>(e.file_size());
  return total;
}

// What one size gave, for the comparison of sizes.
struct SizeResult {
  int persons;
  double per_person_us;  // the import's median time per person
  Spread to_fgets;       // import over the fgets pass
  Spread to_sqlite;      // import over the SQLite loader
};

SizeResult measure(int persons) {
  std::string path = gedcom_file(persons);
  const double file_mb = fs::file_size(path) / 1e6;
  std::string base = strprintf("%s/kl_bench_import_%d", tmpdir().c_str(), static_cast<int>(getpid()));
  std::string dir = base + ".db", sqlite = base + ".sqlite", out = base + ".ged";
  const int turns = persons > 200000 ? 3 : 5;

  std::vector<double> to_sqlite, to_fgets, imports, sqlites, fgetss;
  auto remove_sqlite = [&] {
    for (const char* end : {"", "-wal", "-shm"}) fs::remove(sqlite + end);
  };
  // Every turn imports into a new directory, and they are all removed when
  // the size is done: thousands of files removed just before an import
  // make the file system pass over their inodes (freed less than half a
  // minute before) while it looks for free ones, which an import into a
  // new database does not meet otherwise.
  std::vector<std::string> dirs;
  for (int i = 0; i < turns; ++i) {
    // What the runs before left is removed outside the times.
    remove_sqlite();
    Run s = timed([&] { sqlite_load(path, sqlite); });
    Run f = timed([&] { fgets_pass(path); });
    dir = strprintf("%s.db%d", base.c_str(), i);
    dirs.push_back(dir);
    fs::remove_all(dir);
    Run m = timed([&] { import_into(dir, path); });
    sqlites.push_back(s.seconds);
    fgetss.push_back(f.seconds);
    imports.push_back(m.seconds);
    to_sqlite.push_back(m.seconds / s.seconds);
    to_fgets.push_back(m.seconds / f.seconds);
  }
  remove_sqlite();
  double peak = import_peak_mb(dir + "-peak", path);
  double allowed = 128 + file_mb / 10;

  std::printf("GEDCOM import of %d persons, %.1f MB file, %d turns\n", persons, file_mb, turns);
  std::printf("  SQLite loader (reference): median %.2f s\n", spread(sqlites).median);
  std::printf("  fgets pass (reference):    median %.2f s\n", spread(fgetss).median);
  std::printf("  import, both passes:       median %.2f s, %.2f us a person\n",
              spread(imports).median, spread(imports).median / persons * 1e6);
  std::printf("  import / SQLite loader: %s (target: at most 1.5)\n", show(spread(to_sqlite)).c_str());
  std::printf("  import / fgets pass:    %s (target: at most 8)\n", show(spread(to_fgets)).c_str());
  std::printf("  peak memory of the import: %.0f MB (target: at most 128 + %.0f = %.0f)\n", peak,
              file_mb / 10, allowed);

  std::vector<double> exports;
  for (int i = 0; i < turns; ++i) {
    Run r = timed([&] { read_directory(dir); });
    Run e = timed([&] { export_to(dir, out); });
    exports.push_back(e.seconds / r.seconds);
  }
  std::printf("GEDCOM export of that database: %.1f MB in the database directory\n",
              directory_bytes(dir) / 1e6);
  std::printf("  export / reading every file once: %s (target: at most 10)\n",
              show(spread(exports)).c_str());
  std::fflush(stdout);
  for (const std::string& d : dirs) fs::remove_all(d);
  fs::remove(out);
  return {persons, spread(imports).median / persons * 1e6, spread(to_fgets), spread(to_sqlite)};
}

// The path of a program on PATH, or "".
std::string on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "";
  for (std::size_t at = 0; at <= dirs.size();) {
    std::size_t end = dirs.find(':', at);
    if (end == std::string::npos) end = dirs.size();
    std::string cand = dirs.substr(at, end - at) + "/" + name;
    if (end > at && access(cand.c_str(), X_OK) == 0) return cand;
    at = end + 1;
  }
  return "";
}

// Gramps, when installed, importing a 10,000-person file into a new
// family tree, in turns with Kinloom's import of the same file.
void compare_with_gramps() {
  const int persons = 10000;
  std::string gramps = on_path("gramps");
  if (gramps.empty()) {
    std::printf("gramps import of %d persons: not measured (gramps is not installed)\n", persons);
    return;
  }
  std::string path = gedcom_file(persons);
  std::string base = strprintf("%s/kl_bench_gramps_%d", tmpdir().c_str(), static_cast<int>(getpid()));
  std::string dir = base + ".db", home = base + ".home";
  std::vector<double> ratios;
  for (int i = 0; i < 3; ++i) {
    fs::remove_all(dir);
    Run k = timed([&] { import_into(dir, path); });
    fs::remove_all(home);
    fs::create_directories(home);
    Run g = timed([&] {
      std::string cmd = strprintf(
          "HOME='%s' GRAMPSHOME='%s' '%s' -y -C bench -i '%s' >/dev/null 2>&1", home.c_str(),
          home.c_str(), gramps.c_str(), path.c_str());
      if (std::system(cmd.c_str()) != 0) std::exit(6);
    });
    ratios.push_back(g.seconds / k.seconds);
  }
  fs::remove_all(home);
  fs::remove_all(dir);
  std::printf("gramps import of %d persons / Kinloom's: %s (target: at least 30)\n", persons,
              show(spread(ratios)).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {100000, 1000000};
  std::vector<SizeResult> results;
  for (int n : sizes) results.push_back(measure(n));
  if (results.size() > 1) {
    // Both references take the same time a line or a record at every
    // size, so the import's ratio to them shows whether its cost a person
    // stays flat, whatever the machine did meanwhile.
    const SizeResult& first = results.front();
    std::printf("time a person, against that at %d persons (target: within 1.15):\n", first.persons);
    for (const SizeResult& r : results)
      std::printf("  %8d persons: %.2f us, %.2f times; against the fgets pass %.2f times, against "
                  "the SQLite loader %.2f times\n",
                  r.persons, r.per_person_us, r.per_person_us / first.per_person_us,
                  r.to_fgets.median / first.to_fgets.median,
                  r.to_sqlite.median / first.to_sqlite.median);
  }
  compare_with_gramps();
  return 0;
}
