// The facts of a GEDCOM file that the report library's tests check the
// reports against, read here on their own: persons with their names, sexes,
// birth, death and marriage dates and places, families with their spouses
// and children. Nothing of Kinloom is used, so a fault of Kinloom's import
// or of its builtins cannot hide a fault of a report.
#pragma once

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace facts {

struct Event {
  std::string date, place;
  bool present = false;
};

struct Person {
  std::string xref;      // as in the file, without @ signs
  std::string name;      // the first NAME value, slashes kept
  std::string sex;       // the first SEX value
  Event birth, death;
  std::vector<std::string> famc, fams;
};

struct Family {
  std::string xref;
  std::string husband, wife;  // xrefs, "" when none
  std::vector<std::string> children;
  Event marriage;
};

// The year of a date text: its last run of three or four digits, 0 when
// it has none.
inline int year_of(const std::string& date) {
  int year = 0;
  for (std::size_t i = 0; i < date.size();) {
    if (!std::isdigit(static_cast<unsigned char>(date[i]))) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < date.size() && std::isdigit(static_cast<unsigned char>(date[j]))) ++j;
    if (j - i >= 3 && j - i <= 4) year = std::stoi(date.substr(i, j - i));
    i = j;
  }
  return year;
}

// A name as the reports write it: the given names, the surname (in
// capitals when caps is set) and what follows it, without slashes, joined
// by single blanks.
inline std::string display_name(const std::string& gedcom_name, bool caps = true) {
  auto squeeze = [](const std::string& t) {
    std::string out;
    for (char c : t) {
      if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
      out += c;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
  };
  std::size_t a = gedcom_name.find('/');
  std::size_t b = a == std::string::npos ? a : gedcom_name.find('/', a + 1);
  std::string parts[3] = {gedcom_name.substr(0, a), "", ""};
  if (a != std::string::npos) {
    parts[1] = gedcom_name.substr(a + 1, b == std::string::npos ? b : b - a - 1);
    if (b != std::string::npos) parts[2] = gedcom_name.substr(b + 1);
    if (caps)
      for (char& c : parts[1]) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  std::string out;
  for (const std::string& part : parts) {
    std::string t = squeeze(part);
    if (!t.empty() && t.front() == ' ') t.erase(0, 1);
    if (t.empty()) continue;
    if (!out.empty()) out += ' ';
    out += t;
  }
  return out;
}

// The surname of a GEDCOM name: the text between the slashes, when it
// begins with a letter; "" when there is none.
inline std::string surname_of(const std::string& gedcom_name) {
  std::size_t a = gedcom_name.find('/');
  if (a == std::string::npos) return "";
  std::size_t b = gedcom_name.find('/', a + 1);
  std::string s = gedcom_name.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1);
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.erase(0, 1);
  if (s.empty() || !std::isalpha(static_cast<unsigned char>(s.front()))) return "";
  return s;
}

class File {
 public:
  explicit File(const std::string& path) { read(path); }

  std::map<std::string, Person> persons;
  std::map<std::string, Family> families;
  // The persons' xrefs in the order of their records.
  std::vector<std::string> person_order;

  const Person* person(const std::string& xref) const {
    auto it = persons.find(xref);
    return it == persons.end() ? nullptr : &it->second;
  }
  const Family* family(const std::string& xref) const {
    auto it = families.find(xref);
    return it == families.end() ? nullptr : &it->second;
  }
  // The first person whose display name is name.
  const Person* named(const std::string& name) const {
    for (const std::string& x : person_order)
      if (display_name(persons.at(x).name, false) == name) return &persons.at(x);
    return nullptr;
  }
  const Person* father(const Person& p) const { return parent(p, true); }
  const Person* mother(const Person& p) const { return parent(p, false); }

  // Ancestors by ahnentafel number (1 the person, 2n the father of n,
  // 2n+1 the mother) to the given number of generations; each ancestor
  // under the first (smallest) number it is reached by.
  std::map<long, const Person*> ahnentafel(const Person& p, int generations) const {
    std::map<long, const Person*> out;
    std::set<std::string> seen;
    std::vector<std::pair<long, const Person*>> level{{1, &p}};
    for (int g = 1; g <= generations && !level.empty(); ++g) {
      std::vector<std::pair<long, const Person*>> next;
      for (auto [n, q] : level) {
        if (!seen.insert(q->xref).second) continue;
        out[n] = q;
        if (const Person* f = father(*q)) next.push_back({2 * n, f});
        if (const Person* m = mother(*q)) next.push_back({2 * n + 1, m});
      }
      std::sort(next.begin(), next.end());
      level = std::move(next);
    }
    return out;
  }

  // Every descendant of p (not p), to the given number of generations
  // below p, with the generation each is first reached in (1 children).
  std::map<std::string, int> descendants(const Person& p, int generations) const {
    std::map<std::string, int> out;
    std::vector<const Person*> level{&p};
    for (int g = 1; g <= generations && !level.empty(); ++g) {
      std::vector<const Person*> next;
      for (const Person* q : level)
        for (const std::string& f : q->fams)
          if (const Family* fam = family(f))
            for (const std::string& c : fam->children)
              if (const Person* child = person(c); child && !out.count(c) && c != p.xref) {
                out[c] = g;
                next.push_back(child);
              }
      level = std::move(next);
    }
    return out;
  }

 private:
  const Person* parent(const Person& p, bool husband) const {
    if (p.famc.empty()) return nullptr;
    const Family* f = family(p.famc.front());
    return f ? person(husband ? f->husband : f->wife) : nullptr;
  }

  static std::string strip_at(std::string s) {
    if (s.size() > 2 && s.front() == '@' && s.back() == '@') return s.substr(1, s.size() - 2);
    return s;
  }

  void read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    Person* p = nullptr;
    Family* f = nullptr;
    Event* ev = nullptr;  // the level-1 event whose level-2 lines are read
    bool first = true;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (first && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
      first = false;
      std::istringstream words(line);
      int level = -1;
      std::string a;
      if (!(words >> level)) continue;
      words >> a;
      std::string xref, tag;
      if (!a.empty() && a.front() == '@') {
        xref = strip_at(a);
        words >> tag;
      } else {
        tag = a;
      }
      std::string value;
      std::getline(words, value);
      if (!value.empty() && value.front() == ' ') value.erase(0, 1);
      if (level == 0) {
        p = nullptr;
        f = nullptr;
        ev = nullptr;
        if (tag == "INDI") {
          p = &persons[xref];
          p->xref = xref;
          person_order.push_back(xref);
        } else if (tag == "FAM") {
          f = &families[xref];
          f->xref = xref;
        }
        continue;
      }
      if (level == 1) {
        ev = nullptr;
        if (p) {
          if (tag == "NAME" && p->name.empty()) p->name = value;
          else if (tag == "SEX" && p->sex.empty()) p->sex = value;
          else if (tag == "FAMC") p->famc.push_back(strip_at(value));
          else if (tag == "FAMS") p->fams.push_back(strip_at(value));
          else if (tag == "BIRT" && !p->birth.present) ev = &p->birth;
          else if (tag == "DEAT" && !p->death.present) ev = &p->death;
        } else if (f) {
          if (tag == "HUSB" && f->husband.empty()) f->husband = strip_at(value);
          else if (tag == "WIFE" && f->wife.empty()) f->wife = strip_at(value);
          else if (tag == "CHIL") f->children.push_back(strip_at(value));
          else if (tag == "MARR" && !f->marriage.present) ev = &f->marriage;
        }
        if (ev) ev->present = true;
        continue;
      }
      if (level == 2 && ev) {
        if (tag == "DATE" && ev->date.empty()) ev->date = value;
        else if (tag == "PLAC" && ev->place.empty()) ev->place = value;
      }
    }
  }
};

}  // namespace facts
