// The GEDCOM files other programs wrote: each is loaded or refused as
// expected; a loaded one, exported and imported into an empty database,
// gives the same records with keys renumbered in the order the import
// meets them, and the export of that database is the first export with
// those keys.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "gedcom/export.h"
#include "gedcom_fixture.h"
#include "gedlib/db_check.h"

namespace {

struct Expected {
  const char* file;
  const char* added;  // the closing counts when loaded, null when refused
  const char* log;    // err.log: the errors of a refused file, the warnings of a loaded one
};

const Expected files[] = {
    {"ansel.ged", "(35P, 1F, 0S, 0E, 1X)", nullptr},
    {"Harry_Potter.ged", "(23P, 7F, 0S, 0E, 1X)", nullptr},
    {"RelationshipTest.ged", "(43P, 18F, 0S, 0E, 1X)", nullptr},
    {"Sopranos.ged", nullptr,
     "Error: Line 26: This line has no level number.\n"
     "Error: Line 27: This line has no level number.\n"},
    {"TGC551.ged", "(15P, 7F, 2S, 0E, 39X)", nullptr},
    {"TGC551LF.ged", "(15P, 7F, 2S, 0E, 39X)", nullptr},
    {"TGC55CLF.ged", "(15P, 7F, 2S, 0E, 41X)", nullptr},
    {"a31486.ged", "(64P, 17F, 2S, 0E, 2X)", nullptr},
    {"allged.ged", "(8P, 4F, 1S, 0E, 3X)",
     "Warning: Line 1158: The record defined here has no key; it was kept under a new key.\n"},
    {"issue102_100levels.ged", "(0P, 0F, 0S, 0E, 1X)", nullptr},
    {"john_of_sea_20101009.ged", "(61P, 27F, 19S, 0E, 9X)", nullptr},
    {"minimal55.ged", "(0P, 0F, 0S, 0E, 1X)", nullptr},
    {"paf-descendants.ged", "(845P, 271F, 31S, 0E, 2X)", nullptr},
    {"superlongline-ansel.ged", "(0P, 0F, 0S, 0E, 2X)", nullptr},
    {"utf8_crlf_bom.ged", "(10P, 4F, 0S, 0E, 0X)", nullptr},
    {"willis.ged", "(761P, 293F, 66S, 0E, 145X)", nullptr},
};

using Lines = std::vector<std::string>;
using Records = std::vector<Lines>;

// The records of an exported file (header and trailer left out).
Records records_of(const std::string& text) {
  Records recs;
  std::size_t p = 0;
  while (p < text.size()) {
    std::size_t nl = text.find('\n', p);
    std::string line = text.substr(p, nl - p);
    p = nl == std::string::npos ? text.size() : nl + 1;
    if (line.rfind("0 ", 0) == 0) recs.emplace_back();
    recs.back().push_back(line);
  }
  EXPECT_EQ(recs.front().front(), "0 HEAD");
  EXPECT_EQ(recs.back(), Lines{"0 TRLR"});
  recs.erase(recs.begin());
  recs.pop_back();
  return recs;
}

// The label of a level-0 line ("0 @I3@ INDI" gives "I3") and its tag.
std::pair<std::string, std::string> label_and_tag(const std::string& line) {
  std::size_t a = line.find('@'), b = line.find('@', a + 1);
  std::size_t e = line.find(' ', b + 2);
  return {line.substr(a + 1, b - a - 1), line.substr(b + 2, e == std::string::npos ? e : e - b - 2)};
}

// The records of an export as an import into an empty database must
// store them: each label gets the next key of its kind when first met,
// the record's own label first, then the pointers of its lines in order.
std::map<std::string, Lines> renumbered(const Records& recs) {
  std::map<std::string, char> letter;
  for (const Lines& r : recs) {
    auto [label, tag] = label_and_tag(r[0]);
    letter[label] = tag == "INDI" ? 'I' : tag == "FAM" ? 'F' : tag == "SOUR" ? 'S' : tag == "EVEN" ? 'E' : 'X';
  }
  std::map<std::string, std::string> key;
  std::map<char, int> next;
  auto tr = [&](const std::string& label) {
    auto it = key.find(label);
    if (it != key.end()) return it->second;
    char c = letter.at(label);
    return key[label] = c + std::to_string(++next[c]);
  };
  std::map<std::string, Lines> out;
  for (const Lines& r : recs) {
    auto [label, tag] = label_and_tag(r[0]);
    std::string k = tr(label);
    Lines lines{r[0].substr(0, 2) + "@" + k + "@" + r[0].substr(r[0].find('@', 3) + 1)};
    for (std::size_t i = 1; i < r.size(); ++i) {
      std::string line = r[i];
      // "N TAG @label@" with a label of the file: the pointer is rewritten.
      std::size_t sp = line.find(' ', line.find(' ') + 1);
      if (sp != std::string::npos && line.size() > sp + 3 && line[sp + 1] == '@' &&
          line.back() == '@') {
        std::string lab = line.substr(sp + 2, line.size() - sp - 3);
        if (letter.count(lab)) line = line.substr(0, sp + 1) + "@" + tr(lab) + "@";
      }
      lines.push_back(line);
    }
    out[k] = lines;
  }
  return out;
}

class RealFiles : public GedcomTest {
 protected:
  std::string export_to(const std::string& name) {
    port.answers = {path(name)};
    EXPECT_TRUE(archive_in_file());
    return read_file(path(name));
  }
};

TEST_F(RealFiles, EachIsLoadedOrRefusedAndTheRoundTripHolds) {
  for (const Expected& x : files) {
    SCOPED_TRACE(x.file);
    switch_db(std::string("db-") + x.file);
    std::remove(path("err.log").c_str());
    std::string src = std::string(KL_SHARED_DIR) + "/gedcom/" + x.file;
    FilePtr fp(std::fopen(src.c_str(), "r"));
    ASSERT_TRUE(fp);
    port.messages.clear();
    bool loaded = import_gedcom(fp.get(), x.file);
    ASSERT_EQ(loaded, x.added != nullptr) << errlog();
    EXPECT_EQ(errlog(), x.log ? x.log : "");
    if (!loaded) {
      EXPECT_TRUE(all_records(BTR).empty());
      continue;
    }
    EXPECT_EQ(port.messages.back(),
              std::string("Added ") + x.added + " records from file `" + x.file + "'.");
    // Loaded, the database is sound.
    for (const DbProblem& p : check_database()) ADD_FAILURE() << p.text;

    std::string first = export_to("first.ged");
    switch_db(std::string("again-") + x.file);
    FilePtr again(std::fopen(path("first.ged").c_str(), "r"));
    ASSERT_TRUE(import_gedcom(again.get(), "first.ged")) << errlog();
    std::string second = export_to("second.ged");

    Records r1 = records_of(first), r2 = records_of(second);
    std::map<std::string, Lines> got;
    for (const Lines& r : r2) got[label_and_tag(r[0]).first] = r;
    EXPECT_EQ(got, renumbered(r1));
    // Only the date and time of the header differ.
    EXPECT_EQ(first.substr(0, first.find("1 DATE")), second.substr(0, second.find("1 DATE")));
  }
}

}  // namespace
