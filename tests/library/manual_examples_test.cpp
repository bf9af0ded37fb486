// The examples of the report language's manual (docs/report-language.md)
// run as the manual says, on the sample family, and write what the manual
// shows. Two kinds: blocks (a report, perhaps input and files, then its
// output) and table rows "`expression` → `text`".
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "library_fixture.h"

namespace {

using library::Database;
using library::Result;

struct Example {
  int line = 0;  // in the manual
  std::string program, input, output;
  std::vector<std::pair<std::string, std::string>> files;  // name, text
};

std::string manual() { return read_file(std::string(KL_SOURCE_DIR) + "/docs/report-language.md"); }

std::vector<Example> block_examples(const std::string& text) {
  std::vector<Example> out;
  Example next;
  std::vector<std::string> lines = library::lines_of(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("```", 0) != 0 || lines[i].size() == 3) continue;
    std::string kind = lines[i].substr(3);
    std::string body;
    std::size_t j = i + 1;
    for (; j < lines.size() && lines[j] != "```"; ++j) body += lines[j] + "\n";
    if (kind == "report") {
      next.program = body;
      next.line = static_cast<int>(i + 1);
    } else if (kind == "input") {
      next.input = body;
    } else if (kind == "file") {
      std::size_t nl = body.find('\n');
      next.files.push_back({body.substr(0, nl), body.substr(nl + 1)});
    } else if (kind == "output") {
      next.output = body;
      out.push_back(next);
      next = Example();
    }
    i = j;
  }
  return out;
}

std::vector<Example> row_examples(const std::string& text) {
  std::vector<Example> out;
  static const std::regex example("`([^`]+)` → `([^`]*)`");
  std::vector<std::string> lines = library::lines_of(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("| ", 0) != 0) continue;
    for (auto it = std::sregex_iterator(lines[i].begin(), lines[i].end(), example); it != std::sregex_iterator(); ++it)
      out.push_back({static_cast<int>(i + 1), "proc main() { " + std::string((*it)[1]) + " }\n", "", (*it)[2], {}});
  }
  return out;
}

class ManualExamples : public ::testing::Test {
 protected:
  ManualExamples() : db(std::string(KL_SOURCE_DIR) + "/samples/harrow-family.ged", library::built("kinloom-batch"), "harrow-db") {}
  Result run(const Example& e) {
    write_file(db.dir / "example", e.program);
    for (auto& [name, text] : e.files) write_file(db.dir / name, text);
    return db.report("example", e.input);
  }
  // Each example runs successfully and writes what the manual shows.
  void expect_as_shown(const std::vector<Example>& examples) {
    ASSERT_TRUE(db.loaded) << db.why;
    for (const Example& e : examples) {
      Result r = run(e);
      EXPECT_EQ(r.code, 0) << "manual line " << e.line << ": " << e.program << r.err;
      EXPECT_EQ(r.out, e.output) << "manual line " << e.line << ": " << e.program;
    }
  }
  Database db;
};

TEST_F(ManualExamples, BlocksWriteWhatTheManualShows) {
  std::vector<Example> examples = block_examples(manual());
  EXPECT_GE(examples.size(), 10u);
  expect_as_shown(examples);
}

TEST_F(ManualExamples, TableRowsWriteWhatTheManualShows) {
  std::vector<Example> examples = row_examples(manual());
  EXPECT_GE(examples.size(), 100u);
  expect_as_shown(examples);
}

// Every builtin of the interpreter's table has a row of the manual's
// tables, its name written in the first column.
TEST(Manual, DescribesEveryBuiltin) {
  std::string first_cells;
  for (const std::string& line : library::lines_of(manual()))
    if (line.rfind("| `", 0) == 0) first_cells += line.substr(0, line.find(" | ", 2)) + "\n";
  std::string table = read_file(std::string(KL_SOURCE_DIR) + "/interp/builtin_table.cpp");
  static const std::regex row("\\{\"([a-z]+)\", [0-9]+, [0-9]+, __");
  int rows = 0;
  for (auto it = std::sregex_iterator(table.begin(), table.end(), row); it != std::sregex_iterator(); ++it, ++rows) {
    std::string name = (*it)[1];
    EXPECT_TRUE(std::regex_search(first_cells, std::regex("[`, ]" + name + "[(`]"))) << name;
  }
  EXPECT_GT(rows, 150);
}

}  // namespace
