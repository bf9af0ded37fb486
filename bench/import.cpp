// GEDCOM import and export of synthetic files of many persons, each
// measured against a reference taken in the same run:
// - the import (both passes, storing everything) against a parse-only
//   pass over the same file (the same line reader and tree builder,
//   records built and freed, nothing stored);
// - the export of the database against reading every file of the
//   database directory once.
// The peak memory of each import is that of kinloom-batch doing it.
//
//   bench_import [PERSONS...]      (default: 100000 1000000)
//
// The files come from the repository's generator (tests/shared/tools/
// gedgen.py) and are kept in $TMPDIR between runs, unless $KL_BENCH_DATA
// holds them already (g100k.ged, g1m.ged).
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/best_time.h"
#include "btree/btree.h"
#include "gedcom/export.h"
#include "gedcom/import.h"
#include "gedlib/node.h"
#include "gedlib/xref.h"
#include "support/session.h"
#include "support/strings.h"
#include "support/user_port.h"

namespace fs = std::filesystem;

namespace {

// The time the import of the 100,000-person file takes in another
// genealogy program on this machine, which the import is to beat 30 times.
constexpr double OTHER_PROGRAM_100K = 325.0;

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

long parse_only(const std::string& path) {
  FilePtr fp(std::fopen(path.c_str(), "r"));
  const char* msg;
  bool eof;
  long n = 0;
  for (NODE r = first_fp_to_node(fp.get(), false, nullptr, &msg, &eof); r;
       r = next_fp_to_node(fp.get(), false, nullptr, &msg, &eof)) {
    ++n;
    free_nodes(r);
  }
  reset_file_reader();
  return n;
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

// Imports path into a new database at dir (which must not exist); the
// closing message.
std::string import_into(const std::string& dir, const std::string& path) {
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
  return port.messages.empty() ? "" : port.messages.back();
}

// The peak memory, in MB, of kinloom-batch importing path into a new
// database at dir (a process of its own, so that nothing of this one
// counts).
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
  // The figures of that one process, not of every child so far (the
  // generator of the file among them).
  int status;
  struct rusage ru;
  wait4(pid, &status, 0, &ru);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed\n", batch.c_str());
    std::exit(1);
  }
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

// Reads every file of the database directory once; the bytes read.
long long read_directory(const std::string& dir) {
  static std::vector<char> buf(1 << 20);
  long long total = 0;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (!e.is_regular_file()) continue;
    int fd = open(e.path().c_str(), O_RDONLY);
    for (ssize_t r; (r = read(fd, buf.data(), buf.size())) > 0;) total += r;
    close(fd);
  }
  return total;
}

void measure(int persons) {
  std::string path = gedcom_file(persons);
  std::string dir = strprintf("%s/kl_bench_import_%d", tmpdir().c_str(), static_cast<int>(getpid()));
  std::string out = dir + ".ged";
  const bool large = persons > 200000;
  const int passes = large ? 2 : 5;

  // The two are taken in turns, so that what else the machine does falls
  // on both alike; the best time of each counts.
  long records = 0;
  std::string added;
  double parse = 1e30, import = 1e30;
  for (int i = 0; i < passes; ++i) {
    parse = std::min(parse, best_seconds(1, [&] { records = parse_only(path); }));
    fs::remove_all(dir);
    import = std::min(import, best_seconds(1, [&] { added = import_into(dir, path); }));
  }
  double peak = import_peak_mb(dir + "-peak", path);
  fs::remove_all(dir + "-peak");

  long long bytes = 0;
  double readall = best_seconds(3, [&] { bytes = read_directory(dir); });
  double exp = best_seconds(passes, [&] { export_to(dir, out); });

  std::printf("GEDCOM import of %d persons: %ld records, %.1f MB file\n", persons, records,
              fs::file_size(path) / 1e6);
  std::printf("  %s\n", added.c_str());
  std::printf("  parse-only pass (reference): %.2f s\n", parse);
  std::printf("  import, both passes:         %.2f s = %.2fx the parse-only pass (target: at most %d)\n",
              import, import / parse, large ? 12 : 8);
  if (persons == 100000)
    std::printf("  the other program's %.0f s are %.1fx this import (target: at least 30)\n",
                OTHER_PROGRAM_100K, OTHER_PROGRAM_100K / import);
  std::printf("  peak memory of the import: %.0f MB (target: under 1024)\n", peak);
  std::printf("GEDCOM export of that database: %.1f MB in the database directory\n", bytes / 1e6);
  std::printf("  reading every file once (reference): %.3f s\n", readall);
  std::printf("  export:                              %.3f s = %.2fx the reading (target: at most 10)\n",
              exp, exp / readall);
  std::fflush(stdout);
  fs::remove_all(dir);
  fs::remove(out);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {100000, 1000000};
  for (int n : sizes) measure(n);
  return 0;
}
