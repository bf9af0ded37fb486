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
// The three sides run in turns, three times; prints the median times and
// each side's peak memory, and Kinloom's time over SQLite's for storing
// and fetching (each taken within one turn) as min and median; also the
// bulk load of the same records over storing them one by one.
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
#include "bench/turns.h"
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

  // The three sides in turns, each ratio taken within one turn.
  constexpr int turns = 3;
  std::vector<Result> sqs, kls, bks;
  std::vector<double> store_ratio, fetch_ratio, bulk_ratio;
  for (int t = 0; t < turns; t++) {
    std::filesystem::remove_all(base + "/sqlite");
    std::filesystem::remove_all(base + "/kinloom");
    std::filesystem::remove_all(base + "/bulk");
    sqs.push_back(in_child<Result>([&] { return sqlite_side(base + "/sqlite", n); }));
    kls.push_back(in_child<Result>([&] { return kinloom_side(base + "/kinloom", n, false); }));
    bks.push_back(in_child<Result>([&] { return kinloom_side(base + "/bulk", n, true); }));
    store_ratio.push_back(kls.back().store / sqs.back().store);
    fetch_ratio.push_back(kls.back().fetch / sqs.back().fetch);
    bulk_ratio.push_back(bks.back().store / kls.back().store);
  }
  std::filesystem::remove_all(base);

  std::printf("%d records of 100 to 1000 bytes, random order, %d turns\n", n, turns);
  std::printf("%-22s %10s %10s %12s\n", "(median of the turns)", "store s", "fetch s", "peak MB");
  bool bad = false;
  auto row = [&](const char* name, const std::vector<Result>& rs) {
    std::vector<double> store, fetch, peak;
    bool wrong = false;
    for (const Result& r : rs) {
      store.push_back(r.store);
      fetch.push_back(r.fetch);
      peak.push_back(r.maxrss_kb / 1024.0);
      wrong = wrong || r.bad;
    }
    bad = bad || wrong;
    std::printf("%-22s %10.3f %10.3f %12.1f%s\n", name, spread(store).median, spread(fetch).median,
                spread(peak).median, wrong ? "  (WRONG RECORDS)" : "");
  };
  row("SQLite (WAL, sync off)", sqs);
  row("Kinloom one by one", kls);
  row("Kinloom bulk", bks);
  std::printf("store ratio Kinloom/SQLite: %s (target at most 2.0)\n", show(spread(store_ratio)).c_str());
  std::printf("fetch ratio Kinloom/SQLite: %s (target at most 2.0)\n", show(spread(fetch_ratio)).c_str());
  std::printf("bulk store over one by one: %s\n", show(spread(bulk_ratio)).c_str());
  return bad ? 1 : 0;
}
