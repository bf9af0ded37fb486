// Whole report programs on databases imported from GEDCOM files (a shared
// test file and Kinloom's sample): an ahnentafel, a list of descendants,
// and GEDCOM extracts of a person's ancestors (with the sources they cite)
// that the import loads again into databases where the same ancestors
// come out.
#include <string>

#include "btree/btree.h"
#include "common/import_db.h"
#include "gedlib/cache.h"
#include "tests/interp/report_fixture.h"

namespace {

// Numbers each ancestor of the person the user names as an ahnentafel
// does: the father of n is 2n, the mother 2n + 1.
constexpr const char* ahnentafel = R"(
proc main() {
  getindi(p)
  list(people) list(numbers)
  enqueue(people, p) enqueue(numbers, 1)
  while (p, dequeue(people)) {
    set(n, dequeue(numbers))
    d(n) ". " name(p)
    if (e, birth(p)) { if (t, long(e)) { ", b. " t } }
    nl()
    if (f, father(p)) { enqueue(people, f) enqueue(numbers, mul(2, n)) }
    if (m, mother(p)) { enqueue(people, m) enqueue(numbers, add(1, mul(2, n))) }
  }
}
)";

constexpr const char* albus_ancestors =
    "1. Albus Severus POTTER, b. 2006, England\n"
    "2. Harry James POTTER, b. 31 JUL 1980, Godric's Hollow, England\n"
    "3. Ginerva Molly WEASLEY, b. 11 AUG 1981, England\n"
    "4. James POTTER, b. 27 MAR 1960, Godric's Hollow, England\n"
    "5. Lily EVANS, b. 30 JAN 1960, Godric's Hollow, England\n"
    "6. Arthur WEASLEY, b. 06 FEB 1950\n"
    "7. Molly PREWETT, b. 30 OCT 1950\n"
    "8. POTTER\n"
    "9. UNKNOWN\n"
    "10. EVANS\n"
    "11. UNKNOWN\n";

class Programs : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    open(dir / "db", std::string(KL_SHARED_DIR) + "/gedcom/Harry_Potter.ged");
  }
  void TearDown() override {
    close();
    ReportTest::TearDown();
  }
  // Imports the file into a new database at path and opens it to read.
  void open(const std::string& path, const std::string& gedcom) {
    std::string why;
    ASSERT_TRUE(fixture::make_db(path, gedcom, &why)) << why;
    BTR = openbtree(path, false, false);
    ASSERT_TRUE(BTR);
    init_caches();
  }
  void close() {
    if (!BTR) return;
    close_caches();
    closebtree(BTR);
    BTR = nullptr;
  }
};

TEST_F(Programs, Ahnentafel) {
  port.answers = {"Albus /Potter/", "0"};
  EXPECT_TRUE(run(ahnentafel)) << shown();
  EXPECT_EQ(output(), albus_ancestors);
}

TEST_F(Programs, DescendantsByGeneration) {
  port.answers = {"Arthur /Weasley/", "0"};
  EXPECT_TRUE(run("proc main() { getindi(p) indiset(s) addtoset(s, p, 0) set(d, descendantset(s))"
                  " valuesort(d) forindiset(d, c, g, n) { d(g) \" \" name(c, 0) if (e, birth(c)) { \" \" year(e) } nl() } }"))
      << shown();
  EXPECT_EQ(output(),
            "1 Ginerva Molly Weasley 1981\n1 William Arthur Weasley 1970\n1 Charles Weasley 1972\n"
            "1 Percy Ignatius Weasley 1976\n1 Fred Weasley 1978\n1 George Weasley 1978\n"
            "1 Ronald Bilius Weasley 1980\n2 Albus Severus Potter 2006\n2 James Sirius Potter 2005\n"
            "2 Lily Luna Potter 2008\n");
}

TEST_F(Programs, GedcomExtractOfAncestorsLoadsAgain) {
  port.answers = {"Albus /Potter/", "0"};
  EXPECT_TRUE(run("proc main() { getindi(p) indiset(s) addtoset(s, p, 0) set(a, union(s, ancestorset(s)))"
                  " \"0 HEAD\n1 CHAR UTF-8\n\" gengedcom(a) \"0 TRLR\n\" }"))
      << shown();
  const std::string extract = dir / "extract.ged";
  write("extract.ged", output());
  close();
  open(dir / "db2", extract);
  // Eleven persons and the five families that link them.
  EXPECT_TRUE(run("proc main() { forindi(i, n) { incr(k) } forfam(f, n) { incr(j) } d(k) \" \" d(j) }")) << shown();
  EXPECT_EQ(output(), "11 5");
  port.answers = {"Albus /Potter/", "0"};
  EXPECT_TRUE(run(ahnentafel)) << shown();
  EXPECT_EQ(output(), albus_ancestors);
}

// gengedcom writes persons and families only; a report whose persons cite
// sources writes those records too, so that the extract loads again.
constexpr const char* extract_with_sources = R"(
proc main() {
  getindi(p)
  indiset(s) addtoset(s, p, 0)
  set(a, union(s, ancestorset(s)))
  "0 HEAD\n1 CHAR UTF-8\n"
  gengedcom(a)
  table(seen) list(cited)
  forindiset(a, x, v, n) {
    traverse(inode(x), line, level) {
      set(r, value(line))
      if (and(reference(r), eqstr(substring(r, 2, 2), "S"), not(lookup(seen, r)))) {
        insert(seen, r, 1) enqueue(cited, r)
      }
    }
  }
  forlist(cited, r, n) { call write_record(getrecord(r)) }
  "0 TRLR\n"
}
proc write_record(rec) {
  traverse(rec, line, level) {
    d(level) if (xref(line)) { " " xref(line) } " " tag(line) if (value(line)) { " " value(line) } nl()
  }
}
)";

class SampleProgram : public Programs {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    open(dir / "db", std::string(KL_SOURCE_DIR) + "/samples/harrow-family.ged");
  }
};

TEST_F(SampleProgram, GedcomExtractWithTheSourcesItCites) {
  port.answers = {"Ingrid /Harrow/", "0"};
  EXPECT_TRUE(run(extract_with_sources)) << shown();
  const std::string out = output();
  EXPECT_NE(out.find("0 @S1@ SOUR\n1 TITL Parish registers of St Mary, Whitby\n0 TRLR\n"), std::string::npos) << out;
  write("extract.ged", out);
  close();
  open(dir / "db2", dir / "extract.ged");
  port.answers = {"Ingrid /Harrow/", "0"};
  EXPECT_TRUE(run("proc main() { getindi(p) indiset(s) addtoset(s, p, 0)"
                  " forindiset(ancestorset(s), x, g, n) { d(g) \" \" name(x) \";\" } }"))
      << shown();
  EXPECT_EQ(output(), "1 William Thomas HARROW;1 \303\205sa Kristina LINDQVIST;2 Thomas Edward HARROW;"
                      "2 Margaret Ann COLE;");
}

}  // namespace
