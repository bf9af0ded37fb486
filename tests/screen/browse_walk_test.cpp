// A walk through a real family file: from the first person of willis.ged
// to each parent, sibling, spouse and child, from each of them on to
// theirs, and to the families of them all, with every person screen and
// family screen checked against the names, spouses and children the file
// holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "btree/btree.h"
#include "gedlib/cache.h"
#include "gedlib/nav.h"
#include "gedlib/node.h"
#include "screen/browse_session.h"

namespace {

// What a person's screen must show, read from the database before Kinloom
// runs: the person line and the beginnings of the spouse and child lines.
struct Expected {
  std::string key;
  std::string person;              // "person: John SMITH (I12)"
  std::vector<std::string> others;  // "  spouse: Mary JONES", "    child: Ann SMITH", ...
};

std::string name40(NODE indi) { return indi_to_name(indi, nullptr, 40); }

Expected expected(NODE indi) {
  Expected e;
  e.key = rmvat(indi->n_xref);
  e.person = "person: " + indi_to_name(indi, nullptr, 60) + " (" + key_of_record(indi) + ")";
  const bool male = val_to_sex(find_tag(indi->n_child, "SEX")) == 1;
  for (const std::string& fk : link_keys(indi, "FAMS")) {
    NODE fam = key_to_fam(fk);
    const std::string sk = first_link_key(fam, male ? "WIFE" : "HUSB");
    if (!sk.empty()) e.others.push_back("  spouse: " + name40(key_to_indi(sk)));
    for (const std::string& ck : link_keys(fam, "CHIL"))
      e.others.push_back("    child: " + name40(key_to_indi(ck)));
  }
  return e;
}

// One move from the first person: the keys that make it and the person
// reached.
struct Move {
  std::string keys;
  Expected to;
};

class BrowseWalk : public BrowseSession {
 protected:
  void SetUp() override {
    const std::string file = std::string(KL_SHARED_DIR) + "/gedcom/willis.ged";
    const std::string db = dir / "db";
    std::string why;
    ASSERT_TRUE(fixture::make_db(db, file, &why)) << why;
    // The expectations, from the database as the import left it.
    BTR = openbtree(db, false, false);
    ASSERT_TRUE(BTR);
    init_caches();
    NODE first = key_to_indi("I1");
    start_ = expected(first);
    // Each relative once, by the first way found to it.
    std::set<std::string> seen = {start_.key};
    std::set<std::string> fams_seen;
    auto relatives = [&](const std::string& from, NODE p) {
      auto add = [&](std::string keys, NODE to) {
        if (seen.insert(rmvat(to->n_xref)).second) moves_.push_back({std::move(keys), expected(to)});
      };
      if (NODE f = indi_to_fath(p)) add(from + "f", f);
      if (NODE m = indi_to_moth(p)) add(from + "m", m);
      if (NODE o = indi_to_prev_sib(p)) add(from + "o", o);
      if (NODE y = indi_to_next_sib(p)) add(from + "y", y);
      // Spouses and children, chosen when there are several.
      const bool male = val_to_sex(find_tag(p->n_child, "SEX")) == 1;
      std::vector<std::string> spouses, children;
      const std::vector<std::string> fams = link_keys(p, "FAMS");
      for (const std::string& fk : fams) {
        NODE fam = key_to_fam(fk);
        std::string sk = first_link_key(fam, male ? "WIFE" : "HUSB");
        if (!sk.empty()) spouses.push_back(sk);
        for (std::string& ck : link_keys(fam, "CHIL")) children.push_back(ck);
      }
      auto pick = [](const char* k, std::size_t i, std::size_t n) {
        return n == 1 ? std::string(k) : k + std::string(i, 'j') + "i";
      };
      for (std::size_t i = 0; i < spouses.size(); ++i)
        add(from + pick("s", i, spouses.size()), key_to_indi(spouses[i]));
      for (std::size_t i = 0; i < children.size(); ++i)
        add(from + pick("c", i, children.size()), key_to_indi(children[i]));
      for (std::size_t i = 0; i < fams.size(); ++i)
        if (fams_seen.insert(fams[i]).second)
          families_.push_back({from + pick("g", i, fams.size()), family_lines(fams[i])});
      const std::string famc = first_link_key(p, "FAMC");
      if (!famc.empty() && fams_seen.insert(famc).second)
        families_.push_back({from + (link_keys(p, "FAMC").size() == 1 ? "u" : "ui"),
                             family_lines(famc)});
    };
    relatives("", first);
    // ... and on from each of them, three moves away at most.
    for (std::size_t done = 0, level = 1; level < 3; ++level)
      for (std::size_t n = moves_.size(); done < n; ++done) {
        const Move from = moves_[done];  // moves_ grows beneath
        relatives(from.keys, key_to_indi(from.to.key));
      }
    close_caches();
    closebtree(BTR);
    BTR = nullptr;

    term = std::make_unique<Terminal>(std::vector<std::string>{"kinloom", db}, 24, 80,
                                      Terminal::Env{{"KLEDITOR", "true"}});
    ASSERT_TRUE(term->wait_for(main_title)) << term->screen();
  }

  // The father and mother lines of a family screen.
  static std::vector<std::string> family_lines(const std::string& fk) {
    NODE fam = key_to_fam(fk);
    const std::string fid = key_of_record(fam);
    std::string father = "father: (" + fid + ")";
    if (NODE h = fam_to_husb(fam)) {
      const std::string hid = key_of_record(h);
      const int width = std::max(64 - static_cast<int>(hid.size() + fid.size()), 8);
      father = "father: " + indi_to_name(h, nullptr, width) + " (" + hid + ") (" + fid + ")";
    }
    std::string mother = "mother:";
    if (NODE w = fam_to_wife(fam)) {
      const std::string wid = key_of_record(w);
      const int width = std::max(67 - static_cast<int>(wid.size()), 8);
      mother = "mother: " + indi_to_name(w, nullptr, width) + " (" + wid + ")";
    }
    return {father.substr(0, 78), mother.substr(0, 78)};
  }

  // The person screen shows e: the person line, and each spouse and
  // child line it has room for begins with the relative's name.
  void check_person(const Expected& e, const std::string& how) {
    SCOPED_TRACE(how);
    ASSERT_TRUE(term->wait_for_row(1, e.person)) << e.person << "\n" << term->screen();
    ASSERT_TRUE(term->wait_quiet());
    EXPECT_EQ(content(1), e.person);
    for (std::size_t i = 0; i < 6; ++i) {
      const std::string row = content(6 + static_cast<int>(i));
      if (i < e.others.size()) EXPECT_EQ(row.substr(0, e.others[i].size()), e.others[i]) << i;
      else EXPECT_EQ(row, "") << i;
    }
  }

  void back_to_first() {
    ASSERT_TRUE(keys_then("z", "Please identify next person to browse to."));
    ASSERT_TRUE(answer(start_.key, person_title));
    check_person(start_, "back");
  }

  Expected start_;
  std::vector<Move> moves_;
  // The keys that show a family screen, and its father and mother lines.
  struct FamilyMove {
    std::string keys;
    std::vector<std::string> lines;
  };
  std::vector<FamilyMove> families_;
};

TEST_F(BrowseWalk, EveryCloseRelativeOfTheFirstPerson) {
  ASSERT_GE(moves_.size(), 4u) << "the walk should reach several relatives";
  ASSERT_TRUE(browse_to(start_.key, person_title));
  check_person(start_, "start");
  for (const Move& mv : moves_) {
    term->type(mv.keys);
    check_person(mv.to, mv.keys);
    if (HasFatalFailure()) return;
    back_to_first();
  }
  // The families, from the person screens.
  for (const FamilyMove& fm : families_) {
    SCOPED_TRACE(fm.keys);
    ASSERT_TRUE(keys(fm.keys, family_title));
    EXPECT_EQ(content(1), fm.lines[0]);
    EXPECT_EQ(content(4), fm.lines[1]);
    ASSERT_TRUE(keys("q", main_title));
    ASSERT_TRUE(browse_to(start_.key, person_title));
  }
  ASSERT_TRUE(keys("q", main_title));
}

}  // namespace

namespace {

// A newcomer's way in: a file loaded from the utilities menu, b, a name,
// and the family on the screens.
TEST(BrowseNewcomer, LoadsAFileAndBrowsesTheFamily) {
  ScratchDir dir;
  Terminal term({"kinloom", dir / "potter"});
  ASSERT_TRUE(term.wait_for("Do you want to create a database there?")) << term.screen();
  term.type("y");
  ASSERT_TRUE(term.wait_for(main_title)) << term.screen();
  term.type("ur");
  ASSERT_TRUE(term.wait_for("enter file name:")) << term.screen();
  term.type(std::string(KL_SHARED_DIR) + "/gedcom/Harry_Potter.ged\r");
  ASSERT_TRUE(term.wait_for("Strike any key to continue.", 30000)) << term.screen();
  term.type(" ");
  ASSERT_TRUE(term.wait_for_row(22, "Added (23P, 7F, 0S, 0E, 1X) records")) << term.screen();

  term.type("b");
  ASSERT_TRUE(term.wait_for("Please identify person or persons to browse to.")) << term.screen();
  term.type("harry/potter\r");
  ASSERT_TRUE(term.wait_for_row(22, person_title)) << term.screen();
  ASSERT_TRUE(term.wait_for_row(1, "|person: Harry James POTTER (I")) << term.screen();
  ASSERT_TRUE(term.wait_for_row(4, "|  father: James POTTER")) << term.screen();
  ASSERT_TRUE(term.wait_for_row(6, "|  spouse: Ginerva Molly WEASLEY")) << term.screen();
  // Father, back by his son, the spouse, the children chooser.
  term.type("f");
  ASSERT_TRUE(term.wait_for_row(1, "|person: James POTTER (I")) << term.screen();
  term.type("c");
  ASSERT_TRUE(term.wait_for_row(1, "|person: Harry James POTTER (I")) << term.screen();
  term.type("s");
  ASSERT_TRUE(term.wait_for_row(1, "|person: Ginerva Molly WEASLEY (I")) << term.screen();
  ASSERT_TRUE(term.wait_for_row(4, "|  father: Arthur WEASLEY")) << term.screen();
  term.type("c");
  ASSERT_TRUE(term.wait_for("Please choose the child to browse to.")) << term.screen();
  ASSERT_TRUE(term.wait_for("Lily Luna POTTER")) << term.screen();
  term.type("i");
  ASSERT_TRUE(term.wait_for_row(1, "|person: Albus Severus POTTER (I")) << term.screen();
  term.type("p");
  ASSERT_TRUE(term.wait_for_row(22, pedigree_title)) << term.screen();
  ASSERT_TRUE(term.wait_for_row(4, "James POTTER")) << term.screen();  // the grandfather
  EXPECT_NE(term.row(4).find("Harry James POTTER"), std::string::npos) << term.screen();
  EXPECT_NE(term.row(12).find("Ginerva Molly WEASLEY"), std::string::npos) << term.screen();
  term.type("q");
  ASSERT_TRUE(term.wait_for_row(22, main_title)) << term.screen();
  term.type("q");
  EXPECT_EQ(term.wait_exit(), 0);
}

}  // namespace
