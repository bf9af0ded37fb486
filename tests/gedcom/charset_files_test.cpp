// Files in every character set GEDCOM files are written in load to the
// same UTF-8 records as the file written in UTF-8. The fixtures hold the
// same persons (tests/gedcom/data/make_charsets.py wrote them), each file
// those its set can write.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "gedcom/export.h"
#include "gedcom_fixture.h"
#include "gedlib/node.h"

namespace {

const std::string data = KL_SOURCE_DIR "/tests/gedcom/data/";

struct SetFile {
  const char* file;
  int persons;
  const char* log;  // err.log, "" for none; null: one warning for each line with bytes above ASCII
};

const SetFile set_files[] = {
    {"charsets-utf8-bom.ged", 10, ""},
    {"charsets-undeclared-utf8.ged", 10, ""},
    {"charsets-utf16le.ged", 10, ""},
    {"charsets-utf16be.ged", 10, ""},
    {"charsets-ansel.ged", 8, ""},
    {"charsets-undeclared-ansel.ged", 8,
     "Warning: The file does not name its character set and is not UTF-8; it was read as ANSEL, "
     "the GEDCOM default.\n"},
    {"charsets-ansi.ged", 7, ""},
    {"charsets-ibmpc.ged", 3, ""},
    {"charsets-cp850.ged", 7, ""},
    {"charsets-mac.ged", 6, ""},
    {"charsets-ascii.ged", 1, ""},
    {"charsets-ascii-ansi.ged", 7, nullptr},
};

class CharsetFiles : public GedcomTest {
 protected:
  // The persons of the database by name: each record without its first
  // line (the key differs from file to file).
  std::map<std::string, std::string> persons() {
    std::map<std::string, std::string> out;
    for (const auto& [key, text] : all_records(BTR)) {
      if (key[0] != 'I') continue;
      NODE root = string_to_node(text);
      EXPECT_TRUE(root) << text;
      if (!root) continue;
      out[find_tag(root->n_child, "NAME")->n_val] = text.substr(text.find('\n') + 1);
      free_nodes(root);
    }
    return out;
  }
  bool load(const std::string& file) {
    std::remove(path("err.log").c_str());
    FilePtr fp(std::fopen((data + file).c_str(), "r"));
    EXPECT_TRUE(fp) << file;
    return fp && import_gedcom(fp.get(), file);
  }
};

// The warnings of a file in ASCII whose bytes above ASCII are Windows-1252.
std::string ansi_in_ascii_warnings(const std::string& text) {
  std::string log;
  int line = 1;
  for (std::size_t p = 0; p < text.size(); ++line) {
    std::size_t nl = text.find('\n', p);
    std::string l = text.substr(p, nl - p);
    std::string bytes;
    for (unsigned char c : l)
      if (c >= 0x80) bytes += (bytes.empty() ? "" : " ") + strprintf("0x%02X", c);
    if (!bytes.empty())
      log += strprintf("Warning: Line %d: Bytes that are not ASCII were read as Windows-1252: %s.\n", line,
                       bytes.c_str());
    p = nl + 1;
  }
  return log;
}

TEST_F(CharsetFiles, EachLoadsToTheRecordsOfTheUtf8File) {
  switch_db("utf8");
  ASSERT_TRUE(load("charsets-utf8.ged"));
  EXPECT_FALSE(has_errlog());
  const std::map<std::string, std::string> all = persons();
  ASSERT_EQ(all.size(), 10u);
  EXPECT_EQ(all.at("Łukasz /Wałęsa/"),
            "1 NAME Łukasz /Wałęsa/\n1 BIRT\n2 PLAC Gdańsk\n1 NOTE Łukasz Wałęsa of Gdańsk\n");

  for (const SetFile& f : set_files) {
    SCOPED_TRACE(f.file);
    switch_db(std::string("db-") + f.file);
    ASSERT_TRUE(load(f.file)) << errlog();
    std::map<std::string, std::string> got = persons();
    EXPECT_EQ(static_cast<int>(got.size()), f.persons);
    for (const auto& [name, text] : got) {
      auto it = all.find(name);
      ASSERT_NE(it, all.end()) << name;
      EXPECT_EQ(text, it->second);
    }
    EXPECT_EQ(errlog(), f.log ? f.log : ansi_in_ascii_warnings(read_file(data + f.file)));
  }
}

TEST_F(CharsetFiles, ExportedInUtf8TheyLoadAgainUnchanged) {
  ASSERT_TRUE(load("charsets-ansel.ged"));
  std::map<std::string, std::string> first = persons();
  port.answers = {path("out.ged")};
  ASSERT_TRUE(archive_in_file());
  switch_db("again");
  FilePtr fp(std::fopen(path("out.ged").c_str(), "r"));
  ASSERT_TRUE(import_gedcom(fp.get(), "out.ged"));
  EXPECT_FALSE(has_errlog());
  EXPECT_EQ(persons(), first);
}

}  // namespace
