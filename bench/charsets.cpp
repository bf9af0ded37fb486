// The cost of reading GEDCOM files in other character sets: the import of
// a file written in Windows-1252 and in ANSEL against the import of the
// same file in UTF-8 (the reference), taken in turns in this run. The
// files are the generator's (tests/shared/tools/gedgen.py), with accents
// put into the names and places; each set writes the same letters.
// Also shown: what looking at a UTF-8 file (finding its set and checking
// that its bytes are UTF-8) costs beside its import.
//
//   bench_charsets [PERSONS]      (default: 100000)
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/best_time.h"
#include "bench/gedcom_db.h"
#include "btree/btree.h"
#include "gedcom/decode.h"
#include "gedcom/import.h"
#include "gedlib/xref.h"
#include "support/strings.h"
#include "support/user_port.h"

namespace fs = std::filesystem;

namespace {

struct QuietPort : StdioPort {
  void show_message(std::string_view) override {}
  void stdout_text(std::string_view) override {}
  void wfield(int, int, std::string_view) override {}
};

// One accented letter: its plain letter and how each set writes it.
struct Accent {
  char plain;
  const char* utf8;
  const char* ansi;
  const char* ansel;  // the combining mark before the letter
};
constexpr Accent accents[] = {
    {'e', "\u00E9", "\xE9", "\xE2" "e"},
    {'o', "\u00F6", "\xF6", "\xE8" "o"},
    {'u', "\u00FC", "\xFC", "\xE8" "u"},
    {'a', "\u00E5", "\xE5", "\xEA" "a"},
};

// text with the letters of its NAME and PLAC values accented, in the set
// that pick chooses, and its CHAR line naming that set.
std::string accented(const std::string& text, const char* Accent::*pick, const char* charset) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  std::size_t p = 0;
  while (p < text.size()) {
    std::size_t nl = text.find('\n', p);
    if (nl == std::string::npos) nl = text.size();
    std::string_view line(text.data() + p, nl - p);
    if (line.rfind("1 CHAR ", 0) == 0) {
      out += "1 CHAR ";
      out += charset;
    } else if (line.rfind("1 NAME ", 0) == 0 || line.rfind("2 PLAC ", 0) == 0) {
      out.append(line.substr(0, 7));
      for (char c : line.substr(7)) {
        const Accent* a = std::find_if(std::begin(accents), std::end(accents),
                                       [c](const Accent& x) { return x.plain == c; });
        if (a != std::end(accents))
          out += a->*pick;
        else
          out += c;
      }
    } else {
      out.append(line);
    }
    out += '\n';
    p = nl + 1;
  }
  return out;
}

std::string read_whole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_whole(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Imports path into a new database at dir.
void import_into(const std::string& dir, const std::string& path) {
  fs::remove_all(dir);
  BTR = openbtree(dir, true, true);
  if (!BTR) {
    std::fprintf(stderr, "cannot create %s\n", dir.c_str());
    std::exit(1);
  }
  initxref();
  openxref();
  QuietPort port;
  set_user_port(&port);
  FilePtr fp(std::fopen(path.c_str(), "r"));
  if (!fp || !import_gedcom(fp.get(), path)) {
    std::fprintf(stderr, "%s was refused\n", path.c_str());
    std::exit(1);
  }
  set_user_port(nullptr);
  closexref();
  closebtree(BTR);
  BTR = nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  const int persons = argc > 1 ? std::atoi(argv[1]) : 100000;
  char tmpl[] = "/tmp/kl_bench_charsets_XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  const std::string dir = tmpl;
  const std::string base = synthetic_gedcom(dir, persons);
  if (base.empty()) return 1;
  const std::string text = read_whole(base);
  struct Set {
    const char* name;
    std::string file;
    double best = 1e30;
    double look = 1e30;  // finding the set, checking or decoding the bytes
  } sets[] = {
      {"UTF-8", dir + "/utf8.ged"},
      {"Windows-1252", dir + "/ansi.ged"},
      {"ANSEL", dir + "/ansel.ged"},
  };
  write_whole(sets[0].file, accented(text, &Accent::utf8, "UTF-8"));
  write_whole(sets[1].file, accented(text, &Accent::ansi, "ANSI"));
  write_whole(sets[2].file, accented(text, &Accent::ansel, "ANSEL"));
  // The logs go to the scratch directory.
  const fs::path cwd = fs::current_path();
  fs::current_path(dir);

  for (int round = 0; round < 7; ++round) {
    for (Set& s : sets) {
      s.best = std::min(s.best, best_seconds(1, [&] { import_into(dir + "/db", s.file); }));
      s.look = std::min(s.look, best_seconds(1, [&] {
                          FilePtr fp(std::fopen(s.file.c_str(), "r"));
                          GedcomInput input;
                          std::string why;
                          if (!input.open(fp.get(), s.file, &why)) std::exit(1);
                        }));
    }
  }
  fs::current_path(cwd);

  std::printf("GEDCOM import of %d persons with accented names, by character set (best of 7, in turns)\n",
              persons);
  std::printf("  %-13s %.2f s (reference)\n", sets[0].name, sets[0].best);
  for (int i = 1; i < 3; ++i)
    std::printf("  %-13s %.2f s = %.2fx the UTF-8 import (target: at most 1.2)\n", sets[i].name, sets[i].best,
                sets[i].best / sets[0].best);
  for (const Set& s : sets)
    std::printf("  %-13s finding the set and checking or decoding the bytes: %.3f s = %.3fx the UTF-8 import\n",
                s.name, s.look, s.look / sets[0].best);
  std::error_code ec;
  fs::remove_all(dir, ec);
  return 0;
}
