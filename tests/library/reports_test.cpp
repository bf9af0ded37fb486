// The programs of Kinloom's report library, run as a user runs them
// (kinloom-batch DATABASE report PROGRAM, answers on standard input, the
// library found by name without KLPROGRAMS) on files of the shared GEDCOM
// collection. Each report is checked against facts of the file read by the
// test's own reader (ged_facts.h): numbers of known ancestors, names,
// dates, counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "ged_facts.h"
#include "library_fixture.h"

namespace {

using facts::display_name;
using library::Database;
using library::lines_of;
using library::Result;
using library::shared_file;

const std::string harry = "Harry_Potter.ged";

std::string fixture(const std::string& name) { return std::string(KL_SOURCE_DIR) + "/tests/library/data/" + name; }
const std::string paf = "paf-descendants.ged";

// The given names of a GEDCOM name as Kinloom takes them: every word
// outside the slashes, before the surname or after it.
std::string givens_of(const std::string& gedcom_name) {
  std::size_t a = gedcom_name.find('/');
  if (a == std::string::npos) return display_name(gedcom_name, false);
  std::size_t b = gedcom_name.find('/', a + 1);
  std::string rest = b == std::string::npos ? "" : gedcom_name.substr(b + 1);
  return display_name(gedcom_name.substr(0, a) + " " + rest, false);
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The year the reports show for a date: the first run of three or four
// digits (the year of "ABT 1850", of "BET 1850 AND 1860" and of "2 JAN
// 1850"); 0 for none.
int shown_year(const std::string& date) {
  std::smatch m;
  static const std::regex re(R"((^|[^0-9])([0-9]{3,4})([^0-9]|$))");
  return std::regex_search(date, m, re) ? std::stoi(m[2]) : 0;
}

std::string shown_years(const facts::Person& p) {
  int b = shown_year(p.birth.date), d = shown_year(p.death.date);
  if (!b && !d) return "";
  return (b ? std::to_string(b) : "") + "-" + (d ? std::to_string(d) : "");
}

class Reports : public ::testing::Test {
 protected:
  // A database loaded from a GEDCOM file, and the file's facts.
  struct Loaded {
    explicit Loaded(const std::string& path) : db(path), facts(path) {}
    Database db;
    facts::File facts;
  };
  static Result run_ok(const Loaded& l, const std::string& program, const std::string& answers) {
    EXPECT_TRUE(l.db.loaded) << l.db.why;
    Result r = l.db.report(program, answers);
    EXPECT_EQ(r.code, 0) << program << ": " << r.err;
    EXPECT_EQ(r.err, "The program was run successfully.\n") << program;
    return r;
  }
  // The statistics of the file against facts counted here.
  void statistics_match_the_file(const std::string& file);
};

// An entry line "12. John SMITH (I40)" or "12. John SMITH (I40), see 6".
struct Entry {
  long number = 0;
  std::string name, key;
  long see = 0;
};

std::vector<Entry> entries(const std::string& report) {
  std::vector<Entry> out;
  static const std::regex re(R"(^([0-9]+)\. (.*) \((I[0-9]+)\)(, see ([0-9]+))?$)");
  std::smatch m;
  for (const std::string& line : lines_of(report))
    if (std::regex_match(line, m, re))
      out.push_back({std::stol(m[1]), m[2], m[3], m[5].matched ? std::stol(m[5]) : 0});
  return out;
}

// The lines that follow an entry up to the next entry or heading.
std::map<long, std::vector<std::string>> entry_details(const std::string& report) {
  std::map<long, std::vector<std::string>> out;
  static const std::regex re(R"(^([0-9]+)\. )");
  long current = 0;
  std::smatch m;
  for (const std::string& line : lines_of(report)) {
    if (std::regex_search(line, m, re)) current = std::stol(m[1]);
    else if (line.rfind("   ", 0) == 0 && current) out[current].push_back(line);
    else current = 0;
  }
  return out;
}

TEST_F(Reports, AhnentafelNumbersEveryKnownAncestorWithBirthAndDeath) {
  struct Case {
    std::string file, answer;
    int generations;
  };
  for (const Case& c : {Case{paf, "Samuel Winward /Rostron/", 7}, Case{harry, "Albus Severus /Potter/", 4}}) {
    SCOPED_TRACE(c.file);
    Loaded l(shared_file(c.file));
    const facts::Person* root = l.facts.named(display_name(c.answer, false));
    ASSERT_TRUE(root);
    Result r = run_ok(l, "ahnentafel", c.answer + "\n1\n" + std::to_string(c.generations) + "\n");
    EXPECT_EQ(lines_of(r.out).at(0), "Ancestors of " + display_name(root->name) + " (" +
                                          entries(r.out).at(0).key + "), " +
                                          std::to_string(c.generations) + " generations");
    std::map<long, const facts::Person*> expected = l.facts.ahnentafel(*root, c.generations);
    ASSERT_GT(expected.size(), 8u);  // the case has ancestors to number
    std::map<long, std::string> shown;
    for (const Entry& e : entries(r.out)) {
      EXPECT_EQ(e.see, 0) << e.number;  // no ancestor is reached twice in these files
      EXPECT_TRUE(shown.emplace(e.number, e.name).second) << "number " << e.number << " twice";
    }
    std::map<long, std::string> want;
    for (auto [n, p] : expected) want[n] = display_name(p->name);
    EXPECT_EQ(shown, want);

    // Generation headings before the numbers 1, 2, 4, 8...
    for (int g = 1; g <= c.generations; ++g)
      if (expected.lower_bound(1L << (g - 1)) != expected.lower_bound(1L << g)) {
        EXPECT_NE(r.out.find("\nGeneration " + std::to_string(g) + "\n"), std::string::npos) << g;
      }

    auto details = entry_details(r.out);
    for (const auto& [number, person] : expected) {
      const long n = number;
      const facts::Person* p = person;
      const std::vector<std::string>& lines = details[n];
      auto has = [&](const std::string& label, const facts::Event& e) {
        if (e.date.empty() && e.place.empty()) return;
        std::string want_line = "   " + label + " " + e.date + (e.date.empty() || e.place.empty() ? "" : ", ") + e.place;
        EXPECT_NE(std::find(lines.begin(), lines.end(), want_line), lines.end()) << n << ": " << want_line;
      };
      has("born", p->birth);
      has("died", p->death);
      // A father's entry shows the marriage of the parents.
      if (n % 2 == 0) {
        const facts::Person& child = *expected.at(n / 2);
        has("married", l.facts.family(child.famc.front())->marriage);
      }
    }
  }
}

TEST_F(Reports, RegisterListsEveryDescendantOnceAndNumbersThoseWithFamilies) {
  Loaded l(shared_file(paf));
  const int gens = 3;
  const facts::Person* root = l.facts.named("Mary Noden");
  ASSERT_TRUE(root);
  Result r = run_ok(l, "register", "Mary /Noden/\n1\n" + std::to_string(gens) + "\n");
  std::map<std::string, int> expected = l.facts.descendants(*root, gens);
  ASSERT_GT(expected.size(), 30u);

  // Child lines: "   12    iii. Name (I40), 1850-1921".
  static const std::regex child_re(R"(^   ([0-9]*) +([ivxlc]+)\. (.*) \((I[0-9]+)\)(, .*)?$)");
  std::multiset<std::string> children_shown;
  std::map<long, std::string> carried;  // entry number -> key, from the child lines
  std::string last_roman;
  std::smatch m;
  for (const std::string& line : lines_of(r.out)) {
    if (!std::regex_match(line, m, child_re)) continue;
    children_shown.insert(m[3]);
    if (m[1].length()) carried[std::stol(m[1])] = m[4];
  }
  std::multiset<std::string> want_children;
  for (auto& [x, g] : expected) want_children.insert(display_name(l.facts.person(x)->name));
  EXPECT_EQ(children_shown, want_children);

  // Entries: the person, then every descendant above the last generation
  // with a family of his or her own, numbered 1, 2, 3... in turn, each the
  // number its child line carries.
  std::vector<Entry> shown = entries(r.out);
  std::multiset<std::string> entry_names, want_entries{display_name(root->name)};
  for (auto& [x, g] : expected)
    if (g < gens && !l.facts.person(x)->fams.empty()) want_entries.insert(display_name(l.facts.person(x)->name));
  for (std::size_t i = 0; i < shown.size(); ++i) {
    EXPECT_EQ(shown[i].number, static_cast<long>(i + 1));
    entry_names.insert(shown[i].name);
    if (i > 0) {
      EXPECT_EQ(carried[shown[i].number], shown[i].key) << shown[i].number;
    }
  }
  EXPECT_EQ(entry_names, want_entries);
  EXPECT_EQ(carried.size() + 1, shown.size());
}

// First cousins who married: their common grandparents are numbered once
// and then referred to; their daughter is listed once among the
// descendants; each parent link is drawn once.
TEST_F(Reports, CousinsMarriageShowsEachRelativeOnce) {
  Loaded l(fixture("cousins.ged"));
  Result a = run_ok(l, "ahnentafel", "Eve /Root/\n1\n5\n");
  std::vector<Entry> shown = entries(a.out);
  std::map<long, std::string> full, see;
  for (const Entry& e : shown) (e.see ? see : full)[e.number] = e.name + (e.see ? " " + std::to_string(e.see) : "");
  std::map<long, std::string> want_full, want_see;
  for (auto [n, p] : l.facts.ahnentafel(*l.facts.named("Eve Root"), 5)) want_full[n] = display_name(p->name);
  EXPECT_EQ(full, want_full);
  // 14 and 15, the parents of 7 (Bea), are 8 and 9, the parents of 4 (Abel).
  EXPECT_EQ(see, (std::map<long, std::string>{{14, "Old ROOT 8"}, {15, "Ada STEM 9"}}));

  Result r = run_ok(l, "register", "Old /Root/\n1\n5\n");
  EXPECT_EQ(r.out.find("Eve ROOT"), r.out.rfind("Eve ROOT")) << r.out;
  std::vector<Entry> entries_shown = entries(r.out);
  long carl = 0;
  for (const Entry& e : entries_shown)
    if (e.name == "Carl ROOT") carl = e.number;
  EXPECT_NE(r.out.find("   married Carl ROOT (I7); their children are listed under " + std::to_string(carl) + "\n"),
            std::string::npos)
      << r.out;

  for (auto [program, answer, edges] : {std::tuple{"ancestor-chart", "Eve /Root/", 10},
                                        std::tuple{"descendant-chart", "Old /Root/", 13}}) {
    Result c = run_ok(l, program, std::string(answer) + "\n1\n5\n");
    std::set<std::string> distinct;
    int count = 0;
    for (const std::string& line : lines_of(c.out))
      if (line.find(" -> ") != std::string::npos) {
        ++count;
        distinct.insert(line);
      }
    EXPECT_EQ(count, edges) << program;
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(edges)) << program;
  }
}

TEST_F(Reports, FamilySheetShowsSpousesParentsAndChildrenInOrder) {
  Loaded l(shared_file(harry));
  const facts::Person* harry_p = l.facts.named("Harry James Potter");
  ASSERT_TRUE(harry_p);
  Result r = run_ok(l, "family-sheet", "Harry James /Potter/\n1\n");
  const facts::Family& fam = *l.facts.family(harry_p->fams.front());
  const facts::Person& wife = *l.facts.person(fam.wife);
  std::vector<std::string> lines = lines_of(r.out);
  auto line_after = [&](const std::string& start, const std::string& prefix) {
    auto it = std::find_if(lines.begin(), lines.end(), [&](const std::string& s) { return s.rfind(start, 0) == 0; });
    for (; it != lines.end(); ++it)
      if (it->rfind(prefix, 0) == 0) return *it;
    return std::string("(none)");
  };
  EXPECT_EQ(line_after("Husband: ", "Husband: ").rfind("Husband: " + display_name(harry_p->name) + " (I", 0), 0u);
  EXPECT_EQ(line_after("Wife: ", "Wife: ").rfind("Wife: " + display_name(wife.name) + " (I", 0), 0u);
  EXPECT_EQ(line_after("Husband: ", "      Born:"), "      Born:       " + harry_p->birth.date + ", " + harry_p->birth.place);
  EXPECT_NE(line_after("Husband: ", "      Father:").find(display_name(l.facts.father(*harry_p)->name)), std::string::npos);
  EXPECT_NE(line_after("Wife: ", "      Mother:").find(display_name(l.facts.mother(wife)->name)), std::string::npos);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Children: " + std::to_string(fam.children.size())), lines.end());
  // "1. M Albus Severus POTTER (I1)", in the order of the family.
  static const std::regex child_re(R"(^([0-9]+)\. ([MFU]) (.*) \(I[0-9]+\)$)");
  std::vector<std::string> shown, want;
  std::smatch m;
  for (const std::string& line : lines)
    if (std::regex_match(line, m, child_re)) shown.push_back(std::string(m[1]) + " " + std::string(m[2]) + " " + std::string(m[3]));
  for (std::size_t i = 0; i < fam.children.size(); ++i) {
    const facts::Person& c = *l.facts.person(fam.children[i]);
    want.push_back(std::to_string(i + 1) + " " + (c.sex.empty() ? "U" : c.sex) + " " + display_name(c.name));
  }
  EXPECT_EQ(shown, want);
}

// The pedigree in reading order: the father's branch, the person, the
// mother's branch; each line's name begins 12 columns further right for
// each generation.
void pedigree_order(const facts::File& f, const facts::Person& p, int depth, int gens,
                    std::vector<std::pair<int, std::string>>* out) {
  if (depth + 1 < gens)
    if (const facts::Person* q = f.father(p)) pedigree_order(f, *q, depth + 1, gens, out);
  out->push_back({depth, display_name(p.name)});
  if (depth + 1 < gens)
    if (const facts::Person* q = f.mother(p)) pedigree_order(f, *q, depth + 1, gens, out);
}

TEST_F(Reports, PedigreeShowsFathersAboveAndMothersBelow) {
  for (auto [file, answer, gens] : {std::tuple{harry, std::string("Albus Severus /Potter/"), 4},
                                    std::tuple{paf, std::string("Samuel Winward /Rostron/"), 5}}) {
    SCOPED_TRACE(file);
    Loaded l(shared_file(file));
    const facts::Person* root = l.facts.named(display_name(answer, false));
    ASSERT_TRUE(root);
    Result r = run_ok(l, "pedigree", answer + "\n1\n" + std::to_string(gens) + "\n");
    std::vector<std::pair<int, std::string>> want, shown;
    pedigree_order(l.facts, *root, 0, gens, &want);
    ASSERT_GT(want.size(), 8u);
    // "        |           +-- Lily EVANS (1960-1981) I20"
    static const std::regex re(R"(^([ |]*)(\+-- )?(.*?)( \([0-9]*-[0-9]*\))? I[0-9]+$)");
    std::smatch m;
    for (const std::string& line : lines_of(r.out)) {
      if (!std::regex_match(line, m, re)) continue;
      std::size_t column = m[1].length() + m[2].length();
      EXPECT_EQ(column % 12, 0u) << line;
      shown.push_back({static_cast<int>(column / 12), m[3]});
    }
    EXPECT_EQ(shown, want);
  }
}

TEST_F(Reports, SurnameIndexListsEveryPersonOnceUnderTheSurname) {
  Loaded l(shared_file(paf));
  Result r = run_ok(l, "surname-index", "");
  std::vector<std::string> lines = lines_of(r.out);
  // Headings are the lines that do not start with blanks, after the title.
  std::vector<std::string> headings;
  std::map<std::string, std::multiset<std::string>> listed;  // heading -> "Givens|years"
  std::map<std::string, std::vector<std::string>> in_order;  // heading -> givens as listed
  std::set<std::string> keys;
  static const std::regex entry_re(R"(^  (.*?)( \(([0-9]*-[0-9]*)\))?, (I[0-9]+)$)");
  std::smatch m;
  int entries_seen = 0;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.empty() || line.find(" persons") != std::string::npos) continue;
    if (line[0] != ' ') {
      headings.push_back(line);
      continue;
    }
    ASSERT_TRUE(std::regex_match(line, m, entry_re)) << line;
    ASSERT_FALSE(headings.empty());
    ++entries_seen;
    EXPECT_TRUE(keys.insert(m[4]).second) << "key listed twice: " << m[4];
    listed[headings.back()].insert(std::string(m[1]) + "|" + std::string(m[3]));
    in_order[headings.back()].push_back(m[1]);
  }
  // Within a surname, the persons are in order of their given names.
  for (const auto& [heading, givens] : in_order) EXPECT_TRUE(std::is_sorted(givens.begin(), givens.end())) << heading;
  EXPECT_EQ(entries_seen, static_cast<int>(l.facts.persons.size()));
  EXPECT_EQ(lines.back(), std::to_string(l.facts.persons.size()) + " persons");
  // Each surname heads one group, in alphabetical order.
  std::set<std::string> distinct(headings.begin(), headings.end());
  EXPECT_EQ(distinct.size(), headings.size());
  ASSERT_EQ(headings.front(), "(no surname)");
  EXPECT_TRUE(std::is_sorted(headings.begin() + 1, headings.end()));

  std::map<std::string, std::multiset<std::string>> want;
  for (const auto& [x, p] : l.facts.persons) {
    std::string s = upper(facts::surname_of(p.name));
    std::string g = givens_of(p.name);
    want[s.empty() ? "(no surname)" : s].insert((g.empty() ? "(no given name)" : g) + "|" + shown_years(p));
  }
  for (const auto& [heading, persons] : want) EXPECT_EQ(listed[heading], persons) << heading;
  EXPECT_EQ(listed.size(), want.size());
}

// The rows "   NUMBER  TEXT" of a section of the statistics.
std::vector<std::pair<int, std::string>> section(const std::string& report, const std::string& title) {
  std::vector<std::pair<int, std::string>> out;
  std::vector<std::string> lines = lines_of(report);
  auto it = std::find(lines.begin(), lines.end(), title);
  EXPECT_NE(it, lines.end()) << title;
  static const std::regex row(R"(^ *([0-9]+)  (.*)$)");
  std::smatch m;
  for (++it; it < lines.end() && std::regex_match(*it, m, row); ++it) out.push_back({std::stoi(m[1]), m[2]});
  return out;
}

// The largest ten counts of a tally, largest first.
std::vector<int> top_counts(const std::map<std::string, int>& tally) {
  std::vector<int> v;
  for (auto& [k, n] : tally) v.push_back(n);
  std::sort(v.rbegin(), v.rend());
  if (v.size() > 10) v.resize(10);
  return v;
}

TEST_F(Reports, StatisticsCountPersonsCenturiesNamesFamiliesAndLives) {
  // willis.ged has persons without a surname, who count among no surname.
  for (const std::string& file : {paf, std::string("willis.ged")}) {
    SCOPED_TRACE(file);
    statistics_match_the_file(file);
  }
}

void Reports::statistics_match_the_file(const std::string& file) {
  Loaded l(shared_file(file));
  Result r = run_ok(l, "statistics", "");
  const facts::File& f = l.facts;
  int males = 0, females = 0, undated = 0;
  std::map<int, int> centuries;
  std::map<std::string, int> surnames, givens, sizes_by_family;
  std::map<std::string, int> lives;
  for (const auto& [x, p] : f.persons) {
    males += p.sex == "M";
    females += p.sex == "F";
    int by = shown_year(p.birth.date), dy = shown_year(p.death.date);
    if (by) ++centuries[by / 100];
    else ++undated;
    if (by && dy >= by) lives[display_name(p.name) + " (" + shown_years(p) + ")"] = dy - by;
    if (std::string s = upper(facts::surname_of(p.name)); !s.empty()) ++surnames[s];
    std::string g = givens_of(p.name);
    if (!g.empty()) ++givens[g.substr(0, g.find(' '))];
  }
  std::map<std::string, int> children;
  for (const auto& [x, fam] : f.families)
    if (!fam.children.empty()) children[x] = static_cast<int>(fam.children.size());

  auto has_line = [&](const std::string& s) { return r.out.find("\n" + s + "\n") != std::string::npos; };
  EXPECT_TRUE(has_line("Persons: " + std::to_string(f.persons.size()) + " (" + std::to_string(males) + " male, " +
                       std::to_string(females) + " female, " +
                       std::to_string(f.persons.size() - males - females) + " of unknown sex)"));
  EXPECT_TRUE(has_line("Families: " + std::to_string(f.families.size())));
  for (auto [c, n] : centuries)
    EXPECT_TRUE(has_line("  " + std::to_string(c * 100) + "-" + std::to_string(c * 100 + 99) + ": " + std::to_string(n)))
        << c;
  EXPECT_TRUE(has_line("  year of birth not known: " + std::to_string(undated)));

  // Each list: the right counts, largest first, each row's text one that
  // has that count.
  struct List {
    std::string title;
    const std::map<std::string, int>* tally;
    bool by_prefix;  // families are listed as "F12  HUSBAND and WIFE"
  };
  for (const List& list : {List{"The most frequent surnames", &surnames, false},
                           List{"The most frequent given names", &givens, false},
                           List{"The oldest persons (years from birth to death)", &lives, false},
                           List{"The largest families (children)", &children, true}}) {
    SCOPED_TRACE(list.title);
    std::vector<std::pair<int, std::string>> rows = section(r.out, list.title);
    std::vector<int> counts;
    for (auto& [n, text] : rows) {
      counts.push_back(n);
      if (!list.by_prefix) {
        auto it = list.tally->find(text);
        ASSERT_NE(it, list.tally->end()) << text;
        EXPECT_EQ(it->second, n) << text;
      }
    }
    EXPECT_EQ(counts, top_counts(*list.tally));
  }
}

TEST_F(Reports, GedcomExtractLoadsBackWithExactlyTheRelatives) {
  Loaded l(shared_file(paf));
  struct Case {
    std::string answer, which;
  };
  for (const Case& c : {Case{"Mary /Noden/", "d"}, Case{"Samuel Winward /Rostron/", "a"}}) {
    SCOPED_TRACE(c.which);
    const facts::Person* root = l.facts.named(display_name(c.answer, false));
    ASSERT_TRUE(root);
    std::multiset<std::string> want{display_name(root->name)};
    if (c.which == "d") {
      for (auto& [x, g] : l.facts.descendants(*root, 1000)) want.insert(display_name(l.facts.person(x)->name));
    } else {
      for (auto& [n, p] : l.facts.ahnentafel(*root, 60))
        if (n > 1) want.insert(display_name(p->name));
    }
    ASSERT_GT(want.size(), 10u);
    Result r = run_ok(l, "gedcom-extract", c.answer + "\n1\n" + c.which + "\n");
    std::string path = l.db.dir / ("extract-" + c.which + ".ged");
    write_file(path, r.out);
    // The extract is a GEDCOM file that Kinloom loads without an error...
    Database again(path);
    EXPECT_TRUE(again.loaded) << again.why;
    // ... holding the person and the relatives, each once.
    facts::File extract(path);
    std::multiset<std::string> names;
    for (auto& [x, p] : extract.persons) names.insert(display_name(p.name));
    EXPECT_EQ(names, want);
    // Every family link inside the extract points to a record of it.
    for (auto& [x, fam] : extract.families) {
      for (const std::string& m : {fam.husband, fam.wife})
        if (!m.empty()) {
          EXPECT_TRUE(extract.person(m)) << x;
        }
      for (const std::string& ch : fam.children) EXPECT_TRUE(extract.person(ch)) << x;
    }
  }
}

// The DOT chart's nodes (key -> first line of the label) and edges.
struct Chart {
  std::map<std::string, std::string> persons;
  std::set<std::string> families;
  std::multiset<std::pair<std::string, std::string>> edges;
};

// The text of a DOT string that starts at from (after its opening quote),
// with its escapes undone; a line break ends it.
std::string dot_text(const std::string& line, std::size_t from) {
  std::string out;
  for (std::size_t i = from; i < line.size() && line[i] != '"'; ++i) {
    if (line[i] != '\\' || i + 1 == line.size()) {
      out += line[i];
      continue;
    }
    if (line[++i] == 'n') break;
    out += line[i];
  }
  return out;
}

Chart read_chart(const std::string& dot) {
  Chart c;
  static const std::regex person(R"(^  (I[0-9]+) \[label=".*\];$)");
  static const std::regex family(R"(^  (F[0-9]+) \[shape=point.*\];$)");
  static const std::regex edge(R"(^  ([IF][0-9]+) -> ([IF][0-9]+);$)");
  std::smatch m;
  for (const std::string& line : lines_of(dot)) {
    if (std::regex_match(line, m, person)) {
      EXPECT_TRUE(c.persons.emplace(m[1], dot_text(line, line.find("label=\"") + 7)).second) << line;
    } else if (std::regex_match(line, m, family)) {
      c.families.insert(m[1]);
    } else if (std::regex_match(line, m, edge)) {
      c.edges.insert({m[1], m[2]});
    }
  }
  return c;
}

class Charts : public Reports {
 protected:
  // Runs the chart program for the person answer; dot must turn the chart
  // into an SVG picture without a complaint.
  Chart chart(const Loaded& l, const std::string& program, const std::string& answer, int gens) {
    Result r = run_ok(l, program, answer + "\n1\n" + std::to_string(gens) + "\n");
    write_file(l.db.dir / "chart.dot", r.out);
    Result svg = library::run("/usr/bin/dot", {"-Tsvg", "chart.dot", "-o", "chart.svg"}, l.db.dir.path());
    EXPECT_EQ(svg.code, 0) << svg.err;
    EXPECT_EQ(svg.err, "");
    EXPECT_NE(read_file(l.db.dir / "chart.svg").find("<svg"), std::string::npos);
    return read_chart(r.out);
  }
};

TEST_F(Charts, AncestorChartHasTheAncestorsAsNodesAndParentLinksAsEdges) {
  Loaded l(shared_file(paf));
  const int gens = 6;
  const facts::Person* root = l.facts.named("Samuel Winward Rostron");
  ASSERT_TRUE(root);
  Chart c = chart(l, "ancestor-chart", "Samuel Winward /Rostron/", gens);
  std::map<long, const facts::Person*> anc = l.facts.ahnentafel(*root, gens);
  std::multiset<std::string> want_nodes, nodes;
  std::multiset<std::pair<std::string, std::string>> want_edges, edges;
  for (auto [n, p] : anc) {
    want_nodes.insert(display_name(p->name));
    if (n > 1) want_edges.insert({display_name(p->name), display_name(anc.at(n / 2)->name)});
  }
  for (auto& [k, name] : c.persons) nodes.insert(name);
  for (auto& [from, to] : c.edges) edges.insert({c.persons.at(from), c.persons.at(to)});
  EXPECT_EQ(nodes, want_nodes);
  EXPECT_EQ(edges, want_edges);
}

TEST_F(Charts, DescendantChartLinksSpousesAndChildrenThroughFamilies) {
  Loaded l(shared_file(paf));
  const int gens = 3;
  const facts::Person* root = l.facts.named("Mary Noden");
  ASSERT_TRUE(root);
  Chart c = chart(l, "descendant-chart", "Mary /Noden/", gens);
  // Expected: for every person above the last generation, each family with
  // its spouses and children.
  std::map<std::string, int> desc = l.facts.descendants(*root, gens);
  desc[root->xref] = 0;
  std::multiset<std::pair<std::string, std::string>> want, shown;  // (spouse, child) through a family
  std::multiset<std::string> want_families;
  std::set<std::string> families_done;
  for (auto& [x, g] : desc) {
    if (g >= gens) continue;
    for (const std::string& fx : l.facts.person(x)->fams) {
      if (!families_done.insert(fx).second) continue;
      const facts::Family& fam = *l.facts.family(fx);
      for (const std::string& s : {fam.husband, fam.wife})
        if (!s.empty())
          for (const std::string& ch : fam.children)
            want.insert({display_name(l.facts.person(s)->name), display_name(l.facts.person(ch)->name)});
    }
  }
  for (const std::string& f : c.families)
    for (auto& [s, to] : c.edges)
      if (to == f)
        for (auto& [from, ch] : c.edges)
          if (from == f) shown.insert({c.persons.at(s), c.persons.at(ch)});
  ASSERT_GT(want.size(), 40u);
  EXPECT_EQ(shown, want);
  EXPECT_EQ(c.families.size(), families_done.size());
}

TEST(DataCheck, FindsEachPlantedFaultAndNothingElse) {
  Database faults(fixture("check-faults.ged"));
  ASSERT_TRUE(faults.loaded) << faults.why;
  Result r = faults.report("data-check", "");
  ASSERT_EQ(r.code, 0) << r.err;
  // One line each, naming who (or which family) and what.
  std::vector<std::string> want = {
      "I5 Seth LATE (1850-1800): died before being born",
      "F1 Eve EARLY (I2): married in 1912, at about 7",
      "I3 Cain EARLY (1890-): born before his father Adam EARLY (I1)",
      "I3 Cain EARLY (1890-): born before his mother Eve EARLY (I2)",
      "I4 Abel EARLY (1941-): born after the death of his mother Eve EARLY (I2)",
      "I7 Young GRAND (1895-): her father Old GRAND (I6) was born 75 years before",
  };
  std::vector<std::string> lines = lines_of(r.out);
  for (const std::string& w : want) EXPECT_NE(std::find(lines.begin(), lines.end(), w), lines.end()) << w;
  // The loop of three fathers is found once, at one of its persons.
  static const std::regex loop(R"(^I(8|9|10) (Loop|Hoop|Coop) ROUND: is his own ancestor$)");
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return std::regex_match(l, loop); }), 1);
  EXPECT_EQ(lines.back(), std::to_string(want.size() + 1) + " problems found.");

  Database clean(fixture("check-clean.ged"));
  ASSERT_TRUE(clean.loaded) << clean.why;
  r = clean.report("data-check", "");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "Data check of the database db\n\n0 problems found.\n");
}

TEST_F(Charts, NamesWithQuotesBackslashesAndLettersBeyondAsciiStayWhole) {
  Loaded l(fixture("chart-names.ged"));
  for (const char* program : {"ancestor-chart", "descendant-chart"}) {
    SCOPED_TRACE(program);
    Chart c = chart(l, program, program == std::string("ancestor-chart") ? "I1" : "I3", 3);
    std::set<std::string> names, want;
    for (auto& [k, name] : c.persons) names.insert(name);
    for (auto& [x, p] : l.facts.persons) want.insert(display_name(p.name));
    EXPECT_EQ(names, want);
  }
}

// Each program of the library opens with a comment saying what it does,
// what it asks for and how it is run.
TEST(Library, EveryProgramSaysWhatItDoesAsksAndHowToRunIt) {
  int programs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(KL_SOURCE_DIR) + "/reports")) {
    std::string name = entry.path().filename();
    std::string text = read_file(entry.path());
    SCOPED_TRACE(name);
    ASSERT_EQ(text.rfind("/*\n * " + name + ": ", 0), 0u);
    std::string head = text.substr(0, text.find("*/"));
    if (name.ends_with("-tools")) continue;  // included by the programs
    ++programs;
    EXPECT_NE(head.find(" * Asks for: "), std::string::npos);
    EXPECT_NE(head.find(" * Example"), std::string::npos);
    EXPECT_NE(head.find("kinloom-batch family-db report " + name), std::string::npos);
    EXPECT_NE(head.find("main-menu r, \"" + name + "\""), std::string::npos);
  }
  EXPECT_GE(programs, 10);
}

}  // namespace
