// The record store against SQLite: 100,000 records of 100 to 1,000 bytes
// under person keys (I1..I100000) stored in random order, then every one
// fetched in another random order. The store time runs from the open to
// the close, so that it takes in what each side does at its close (the
// store's merge of its log, SQLite's last checkpoint); the fetch runs on
// the database opened again. Each side runs in a child process of its
// own, so that its peak memory (maxrss) is its own.
//
//   bench_store [COUNT]
//
// Prints the times, Kinloom's time over SQLite's for storing and fetching,
// and each side's peak memory; also the bulk load of the same records.
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench/child.h"
#include "btree/btree.h"

namespace {

struct Result {
  double store = 0, fetch = 0;  // seconds
  long maxrss_kb = 0;
  long bad = 0;                 // records that came back wrong
};

std::string record_for(int i) {
  std::uint32_t h = 2166136261u ^ static_cast<std::uint32_t>(i);
  h *= 16777619u;
  int len = 100 + static_cast<int>(h % 901);
  std::string s(static_cast<std::size_t>(len), '\0');
  for (char& c : s) {
    h = h * 1103515245u + 12345u;
    c = static_cast<char>(' ' + (h >> 24) % 95);
  }
  return s;
}

std::vector<int> shuffled(int n, unsigned seed) {
  std::vector<int> v(static_cast<std::size_t>(n));
  for (int i = 0; i < n; i++) v[static_cast<std::size_t>(i)] = i + 1;
  std::shuffle(v.begin(), v.end(), std::mt19937(seed));
  return v;
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

Result kinloom_side(const std::string& dir, int n, bool bulk) {
  Result r;
  std::vector<int> order = shuffled(n, 1);
  auto t0 = std::chrono::steady_clock::now();
  BTREE bt = openbtree(dir, true, true);
  if (!bt) std::exit(3);
  if (bulk) beginbulk(bt);
  for (int i : order) addrecord(bt, str2rkey("I" + std::to_string(i)), record_for(i));
  if (bulk) endbulk(bt);
  closebtree(bt);
  r.store = seconds_since(t0);
  bt = openbtree(dir, false, false);
  if (!bt) std::exit(3);
  order = shuffled(n, 2);
  t0 = std::chrono::steady_clock::now();
  for (int i : order)
    if (getrecord(bt, str2rkey("I" + std::to_string(i))) != record_for(i)) r.bad++;
  r.fetch = seconds_since(t0);
  std::string why;
  if (!checkbtree(bt, &why)) {
    std::fprintf(stderr, "store check failed: %s\n", why.c_str());
    r.bad++;
  }
  closebtree(bt);
  return r;
}

Result sqlite_side(const std::string& dir, int n) {
  Result r;
  sqlite3* db = nullptr;
  std::filesystem::create_directories(dir);
  std::string file = dir + "/records.db";
  auto open = [&] {
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) std::exit(4);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=OFF;", nullptr, nullptr, nullptr);
  };
  std::vector<int> order = shuffled(n, 1);
  auto t0 = std::chrono::steady_clock::now();
  open();
  sqlite3_exec(db, "CREATE TABLE records (key TEXT PRIMARY KEY, value BLOB)", nullptr, nullptr,
               nullptr);
  sqlite3_stmt* put = nullptr;
  sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO records VALUES (?1, ?2)", -1, &put, nullptr);
  for (int i : order) {
    std::string key = "I" + std::to_string(i), rec = record_for(i);
    sqlite3_bind_text(put, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_blob(put, 2, rec.data(), static_cast<int>(rec.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(put) != SQLITE_DONE) std::exit(5);
    sqlite3_reset(put);
  }
  sqlite3_finalize(put);
  sqlite3_close(db);
  r.store = seconds_since(t0);
  open();
  sqlite3_stmt* get = nullptr;
  sqlite3_prepare_v2(db, "SELECT value FROM records WHERE key = ?1", -1, &get, nullptr);
  order = shuffled(n, 2);
  t0 = std::chrono::steady_clock::now();
  for (int i : order) {
    std::string key = "I" + std::to_string(i);
    sqlite3_bind_text(get, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(get) != SQLITE_ROW) {
      r.bad++;
    } else {
      std::string got(static_cast<const char*>(sqlite3_column_blob(get, 0)),
                      static_cast<std::size_t>(sqlite3_column_bytes(get, 0)));
      if (got != record_for(i)) r.bad++;
    }
    sqlite3_reset(get);
  }
  r.fetch = seconds_since(t0);
  sqlite3_finalize(get);
  sqlite3_close(db);
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  int n = argc > 1 ? std::atoi(argv[1]) : 100000;
  const char* tmpdir = getenv("TMPDIR");
  std::string base = std::string(tmpdir && *tmpdir ? tmpdir : "/tmp") + "/klbench.XXXXXX";
  if (!mkdtemp(base.data())) return 1;

  Result sq = in_child<Result>([&] { return sqlite_side(base + "/sqlite", n); });
  Result kl = in_child<Result>([&] { return kinloom_side(base + "/kinloom", n, false); });
  Result bk = in_child<Result>([&] { return kinloom_side(base + "/bulk", n, true); });
  std::filesystem::remove_all(base);

  std::printf("%d records of 100 to 1000 bytes, random order\n", n);
  std::printf("%-22s %10s %10s %12s\n", "", "store s", "fetch s", "peak MB");
  auto row = [](const char* name, const Result& r) {
    std::printf("%-22s %10.3f %10.3f %12.1f%s\n", name, r.store, r.fetch, r.maxrss_kb / 1024.0,
                r.bad ? "  (WRONG RECORDS)" : "");
  };
  row("SQLite (WAL, sync off)", sq);
  row("Kinloom one by one", kl);
  row("Kinloom bulk", bk);
  std::printf("store ratio Kinloom/SQLite: %.2f (target at most 2.0)\n", kl.store / sq.store);
  std::printf("fetch ratio Kinloom/SQLite: %.2f (target at most 2.0)\n", kl.fetch / sq.fetch);
  std::printf("bulk store over one by one: %.3f\n", bk.store / kl.store);
  return kl.bad || bk.bad || sq.bad ? 1 : 0;
}
