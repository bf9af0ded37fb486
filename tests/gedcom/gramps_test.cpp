// Kinloom's exports as a peer reads them: Gramps, when it is installed,
// loads the export of files Kinloom loaded (a shared file in ANSEL and a
// fixture of accented names) with every person, family and name.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "gedcom/export.h"
#include "gedcom_fixture.h"
#include "gedlib/node.h"

namespace {

bool on_path(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
  return false;
}

// The fields of one line of CSV.
std::vector<std::string> csv_fields(const std::string& line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
      fields.back() += '"';
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  s.erase(0, s.find_first_not_of(' ') == std::string::npos ? s.size() : s.find_first_not_of(' '));
  return s;
}

// "surname|given" of a person's first name, as GEDCOM gives it: its SURN
// and GIVN lines where it has them, else the parts of its value.
std::string name_of(NODE indi) {
  NODE name = find_tag(indi->n_child, "NAME");
  if (!name) return "|";
  std::string v = name->n_val;
  std::size_t a = v.find('/'), b = a == std::string::npos ? a : v.find('/', a + 1);
  std::string given = trimmed(v.substr(0, a));
  std::string surname = a == std::string::npos ? "" : trimmed(v.substr(a + 1, b - a - 1));
  if (NODE s = find_tag(name->n_child, "SURN")) surname = s->n_val;
  if (NODE g = find_tag(name->n_child, "GIVN")) given = g->n_val;
  return surname + "|" + given;
}

// The summary report's number after label.
int summary_number(const std::string& report, const std::string& label) {
  std::size_t p = report.find(label);
  return p == std::string::npos ? -1 : std::atoi(report.c_str() + p + label.size());
}

class GrampsPeer : public GedcomTest {};

TEST_F(GrampsPeer, ReadsTheExportWithEveryPersonFamilyAndName) {
  if (!on_path("gramps")) GTEST_SKIP() << "gramps is not installed: Kinloom's export is not tried in it";
  for (const std::string& file : {std::string(KL_SHARED_DIR) + "/gedcom/TGC551.ged",
                                 std::string(KL_SOURCE_DIR) + "/tests/gedcom/data/charsets-ansel.ged"}) {
    FilePtr fp(std::fopen(file.c_str(), "r"));
    ASSERT_TRUE(fp);
    ASSERT_TRUE(import_gedcom(fp.get(), file)) << errlog();
  }
  port.answers = {path("out.ged")};
  ASSERT_TRUE(archive_in_file());

  std::vector<std::string> names;
  {
    FilePtr fp(std::fopen(path("out.ged").c_str(), "r"));
    const char* msg;
    bool eof;
    for (NODE r = first_fp_to_node(fp.get(), false, nullptr, &msg, &eof); r;
         r = next_fp_to_node(fp.get(), false, nullptr, &msg, &eof)) {
      if (r->n_tag == "INDI") names.push_back(name_of(r));
      free_nodes(r);
    }
    reset_file_reader();
  }
  ASSERT_EQ(static_cast<int>(names.size()), num_indis());

  const std::string home = path("gramps");
  const std::string cmd = "GRAMPSHOME='" + home + "' HOME='" + home + "' gramps -C peer -i '" +
                          path("out.ged") + "' -e '" + path("names.csv") +
                          "' -a report -p name=summary,off=txt,of='" + path("summary.txt") + "' > '" +
                          path("gramps.log") + "' 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << read_file(path("gramps.log"));

  const std::string summary = read_file(path("summary.txt"));
  EXPECT_EQ(summary_number(summary, "Number of individuals:"), num_indis()) << summary;
  EXPECT_EQ(summary_number(summary, "Number of families:"), num_fams()) << summary;

  // The persons' table of the CSV export: from its heading to a blank line.
  std::vector<std::string> read;
  std::stringstream csv(read_file(path("names.csv")));
  bool persons = false;
  for (std::string line; std::getline(csv, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("Person,Surname,Given", 0) == 0) {
      persons = true;
    } else if (line.empty()) {
      persons = false;
    } else if (persons) {
      std::vector<std::string> f = csv_fields(line);
      ASSERT_GE(f.size(), 3u) << line;
      read.push_back(f[1] + "|" + f[2]);
    }
  }
  std::sort(names.begin(), names.end());
  std::sort(read.begin(), read.end());
  EXPECT_EQ(read, names);
}

}  // namespace
