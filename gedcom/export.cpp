#include "gedcom/export.h"

#include <cerrno>

#include "btree/layout.h"
#include "gedcom/counters.h"
#include "gedcom/out_file.h"
#include "gedcom/progress.h"
#include "gedlib/translat.h"
#include "gedlib/xref.h"
#include "support/fatal.h"
#include "support/messages.h"
#include "support/session.h"
#include "support/strings.h"
#include "support/user_port.h"

namespace {

constexpr const char* mabbv[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                   "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
constexpr const char* trailer = "0 TRLR\n";
constexpr const char* archive_charset = "1 GEDC\n2 VERS 5.5.1\n2 FORM LINEAGE-LINKED\n1 CHAR UTF-8\n";
constexpr int PROGRESS_RECORDS = 4096;

// The export under way.
struct Archive {
  std::FILE* fn = nullptr;
  TRANTABLE tran_gedout = nullptr;
  KindCounters counts{2};
  long done = 0;
  long total = 0;  // records in use, for the progress
};
Archive* current = nullptr;

bool is_record_letter(char c) {
  return c == 'I' || c == 'F' || c == 'E' || c == 'S' || c == 'X';
}

// The text through tt, line by line (as the import reads it); a line is
// never cut, however much the table makes of it.
void write_translated(std::string_view text, std::FILE* fn, TRANTABLE tt) {
  std::string out;
  while (!text.empty()) {
    std::size_t nl = text.find('\n');
    std::size_t len = nl == std::string_view::npos ? text.size() : nl;
    translate_string(tt, text.substr(0, len), out, len * MAX_MAP_SIDE + 2);
    std::fwrite(out.data(), 1, out.size(), fn);
    if (nl == std::string_view::npos) break;
    std::fputc('\n', fn);
    text.remove_prefix(nl + 1);
  }
}

}  // namespace

std::string archive_header(const std::tm& when) {
  std::string date = strprintf("%d %s %d", when.tm_mday, mabbv[when.tm_mon % 12], when.tm_year + 1900);
  std::string time = strprintf("%d:%.2d", when.tm_hour, when.tm_min);
  // Records are kept in UTF-8: a file that does not say so would be read
  // as ANSEL, the GEDCOM default, by readers that follow the standard.
  return strprintf("0 HEAD\n1 SOUR KINLOOM %s\n1 DEST ANY\n1 DATE %s\n1 TIME %s\n%s", version,
                   date.c_str(), time.c_str(), archive_charset);
}

void copy_and_translate(std::string_view record, std::FILE* fn, char c, TRANTABLE tt) {
  if (tt)
    write_translated(record, fn, tt);
  else
    std::fwrite(record.data(), 1, record.size(), fn);
  if (!current) return;
  check_signals();  // a safe point at every record; the output's temporary file is removed
  if (RowCounter* counter = current->counts.of_letter(c)) counter->bump();
  if (++current->done % PROGRESS_RECORDS == 0)
    report_progress("Saving", current->done,
                    current->total > 0 ? static_cast<double>(current->done) / current->total : -1);
}

bool archive(BTREE btree, BLOCK block) {
  ASSERT(current);
  BlockRecords recs;
  if (!readblock(btree, block->i_self, &recs)) FATAL();
  for (int i = 0; i < recs.size(); ++i) {
    std::string key = rkey2str(recs.key(i));
    if (key.empty() || !is_record_letter(key[0])) continue;
    if (recs.header.i_lens[i] < static_cast<std::int32_t>(SHORTEST_RECORD)) continue;
    copy_and_translate(recs.record(i), current->fn, key[0], current->tran_gedout);
  }
  return true;
}

bool archive_in_file() {
  std::string fname = expand_home(ask_for_string(idarch, "enter file name: "));
  std::optional<std::string> path = fname.empty() ? std::nullopt : filepath(fname, "w", klarchives);
  // A file of the database (or one beside its files) is never written
  // over by the export.
  std::string dbdir;
  if (path && in_database_dir(BTR, *path, &dbdir)) {
    mprintf(indbdr, fname.c_str(), dbdir.c_str());
    message(dbnsav);
    return false;
  }
  ReplacingFile out;
  if (!path || !out.open(*path)) {
    // The reason first, then that nothing was saved, in one message.
    const int err = path ? errno : ENAMETOOLONG;
    std::string why = fname.empty() ? "" : with_reason(strprintf(nofopn, fname.c_str()), err) + " ";
    message(why + dbnsav);
    return false;
  }
  std::time_t now = std::time(nullptr);
  std::tm when{};
  localtime_r(&now, &when);
  std::fputs(archive_header(when).c_str(), out.fp());

  Archive state;
  state.fn = out.fp();
  state.tran_gedout = tran_tables[MINGD].get();
  state.total = num_indis() + num_fams() + num_evens() + num_sours() + num_othrs();
  stdout_printf(dbsavi, btreepath.c_str(), fname.c_str());
  state.counts.start();
  current = &state;
  bool walked = traverse(BTR, bmaster(BTR), nullptr, archive);
  current = nullptr;
  state.counts.show();
  std::fputs(trailer, out.fp());
  // An index that cannot be read would leave records out of the file.
  if (!walked) {
    out.abandon();
    message(dbnsav);
    return false;
  }
  if (!out.commit()) {
    message(with_reason(strprintf(nowrit, fname.c_str()), errno) + " " + dbnsav);
    return false;
  }
  wpos(7, 0);
  mprintf(dbsavd, btreepath.c_str(), fname.c_str());
  return true;
}
