// Report programs of any bytes, run for a bounded number of steps against
// a small database: parsing, linking and running must end (with success or
// the error trace), never crash, leak or read freed memory. Output goes to
// /dev/null; shell commands and questions are answered by a port that runs
// nothing.
//
// Programs naming the builtins that can grow a value without bound, or by
// hundreds of megabytes, in one step (concat doubling a text, getel and
// setel lengthening a list to ten million elements) are passed over:
// running out of memory is the fatal stop, not a fault. So are programs that read other files (include, copyfile), which
// could name a device that never ends.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "btree/btree.h"
#include "gedlib/cache.h"
#include "interp/interp.h"
#include "interp/output.h"
#include "support/session.h"
#include "support/strings.h"
#include "support/user_port.h"

namespace {

struct FuzzPort : StdioPort {
  void show_message(std::string_view) override {}
  void stdout_text(std::string_view) override {}
  void wfield(int, int, std::string_view) override {}
  std::string ask_for_string(std::string_view, std::string_view) override { return "1"; }
  int ask_for_char(std::string_view, std::string_view, std::string_view ptrn) override {
    return ptrn.empty() ? 'q' : static_cast<unsigned char>(ptrn[0]);
  }
  int choose_from_list(std::string_view, const std::vector<std::string>&) override { return 0; }
  int choose_one_from_list(std::string_view, const std::vector<std::string>&) override { return 0; }
  bool choose_list_with_delete(std::string_view, std::vector<std::string>& items,
                               const std::function<void(int)>&) override {
    return !items.empty();
  }
  bool run_editor(const std::string&) override { return false; }
  void run_command(const std::string&) override {}
  bool input_ended() const override { return false; }
};

const char* const records[] = {
    ("0 @I1@ INDI\n1 NAME John /Smith/\n1 SEX M\n1 NOTE a note\n2 CONT more\n1 BIRT\n"
     "2 DATE 1900\n1 FAMS @F1@\n"),
    "0 @I2@ INDI\n1 NAME Mary /Jones/\n1 SEX F\n1 FAMS @F1@\n",
    "0 @I3@ INDI\n1 NAME Ann /Smith/\n1 SEX F\n1 FAMC @F1@\n",
    "DELE\n",
    "0 @I5@ INDI\n1 NAME Bob /Smith/\n1 SEX M\n1 FAMC @F1@\n",
    "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I3@\n1 CHIL @I5@\n",
};
const char* const keys[] = {"I1", "I2", "I3", "I4", "I5", "F1"};

std::string* made_dir = nullptr;

// The scratch directory goes when the fuzzer ends.
void remove_workdir() {
  if (BTR) closebtree(BTR);
  BTR = nullptr;
  std::error_code ec;
  if (made_dir) std::filesystem::remove_all(*made_dir, ec);
}

// The database and the program file's directory, made once.
const std::string& workdir() {
  static std::string dir = [] {
    char tmpl[] = "/tmp/kl_fuzz_report_XXXXXX";
    std::string d = mkdtemp(tmpl) ? tmpl : "/tmp";
    BTR = openbtree(d + "/db", true, true);
    for (std::size_t i = 0; i < std::size(records); ++i) store_record(keys[i], records[i]);
    init_caches();
    klprograms = d;
    set_output_default({OutputDefault::Kind::file, "/dev/null", true});
    return d;
  }();
  if (!made_dir) {
    made_dir = &dir;
    std::atexit(remove_workdir);
  }
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static FuzzPort port;
  set_user_port(&port);
  const std::string& dir = workdir();
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (const char* word : {"concat", "getel", "setel", "include", "copyfile"})
    if (text.find(word) != std::string::npos) return 0;
  if (FilePtr fp{std::fopen((dir + "/prog").c_str(), "w")}) std::fwrite(text.data(), 1, text.size(), fp.get());
  RunOptions opts;
  opts.max_steps = 2000;
  interp_program("main", {}, {"prog"}, opts);
  set_user_port(nullptr);
  return 0;
}
