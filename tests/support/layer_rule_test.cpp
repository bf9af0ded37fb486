// The layer rule, checked on the source tree: a layer includes only its
// own headers and those of the layers below it, and only ui/ includes
// curses. (An upward include may well build and link; it still ties a
// lower layer to a higher one.)
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// The layers, lowest first.
const std::vector<std::string> kLayers = {"support", "btree",  "gedlib", "gedcom",
                                          "interp",  "edit",   "ui",     "app"};
// Compared with the whole name between the angle brackets, so the forms with a directory need
// entries of their own.
const std::vector<std::string> kCurses = {"curses.h", "ncurses.h", "ncursesw/curses.h",
                                          "ncursesw/ncurses.h", "panel.h", "term.h"};

// A name that is no layer gets -1, which is below every layer's rank, so including it is never
// reported as upward.
int rank_of(const std::string& layer) {
  auto it = std::find(kLayers.begin(), kLayers.end(), layer);
  return it == kLayers.end() ? -1 : static_cast<int>(it - kLayers.begin());
}

// The includes that break the rule in the layers' sources below root, as
// "file:line: include".
std::vector<std::string> violations(const fs::path& root) {
  std::vector<std::string> out;
  for (const std::string& layer : kLayers) {
    // A layer without a directory is passed over, which lets the test below build a tree of just
    // three layers.
    if (!fs::is_directory(root / layer)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / layer)) {
      const std::string ext = entry.path().extension();
      if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
      std::ifstream in(entry.path());
      std::string line;
      for (int n = 1; std::getline(in, line); ++n) {
        std::size_t at = line.find_first_not_of(" \t");
        if (at == std::string::npos || line.compare(at, 1, "#") != 0) continue;
        // Blanks may stand before and after the '#'. In '  #  include "ui/screens.h"' the '#' is
        // at 2 and the word at 5, so the search for the opening mark starts at 12 and finds the
        // quote at 13.
        at = line.find_first_not_of(" \t", at + 1);
        if (at == std::string::npos || line.compare(at, 7, "include") != 0) continue;
        const std::size_t open = line.find_first_of("\"<", at + 7);
        const std::size_t close = open == std::string::npos
                                      ? std::string::npos
                                      : line.find(line[open] == '"' ? '"' : '>', open + 1);
        if (close == std::string::npos) continue;
        const std::string name = line.substr(open + 1, close - open - 1);
        const std::string where =
            fs::relative(entry.path(), root).string() + ":" + std::to_string(n) + ": " + name;
        // Names in angle brackets are checked only against the curses list, quoted ones only by
        // the rank of their first directory.
        if (line[open] == '<') {
          if (layer != "ui" &&
              std::find(kCurses.begin(), kCurses.end(), name) != kCurses.end())
            out.push_back(where + " (curses outside ui/)");
          continue;
        }
        const std::size_t slash = name.find('/');
        const int to = slash == std::string::npos ? -1 : rank_of(name.substr(0, slash));
        if (to > rank_of(layer)) out.push_back(where + " (a higher layer)");
      }
    }
  }
  // Directory iteration has no fixed order; sorting makes the result comparable with a fixed text.
  std::sort(out.begin(), out.end());
  return out;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

TEST(LayerRule, NoLayerIncludesAHigherOneAndOnlyTheScreensUseCurses) {
  // Comparing joined text with "" makes a failure print each offending include on a line of its
  // own.
  EXPECT_EQ(joined(violations(KL_SOURCE_DIR)), "");
}

// Shows that the test above does not pass merely because nothing is ever found: the small tree
// mixes allowed includes with three forbidden ones, and exactly those three must come back, with
// their line numbers.
TEST(LayerRule, TheCheckFindsWhatBreaksTheRule) {
  ScratchDir dir;
  fs::create_directories(dir / "gedlib");
  fs::create_directories(dir / "ui");
  fs::create_directories(dir / "edit");
  write_file(dir / "gedlib/a.cpp",
             "#include \"gedlib/b.h\"\n#include \"btree/btree.h\"\n"
             "  #  include \"ui/screens.h\"\n#include <ncurses.h>\n#include <string>\n");
  write_file(dir / "edit/c.h", "#include \"gedcom/import.h\"\n#include \"app/session.h\"\n");
  write_file(dir / "ui/d.cpp", "#include <curses.h>\n#include \"edit/operations.h\"\n");
  EXPECT_EQ(joined(violations(dir.path())),
            "edit/c.h:2: app/session.h (a higher layer)\n"
            "gedlib/a.cpp:3: ui/screens.h (a higher layer)\n"
            "gedlib/a.cpp:4: ncurses.h (curses outside ui/)\n");
}

}  // namespace
