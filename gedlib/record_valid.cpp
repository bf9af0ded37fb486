#include "gedlib/record_valid.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "gedlib/record_split.h"
#include "gedlib/refn_index.h"
#include "support/messages.h"

namespace {

// The number of lines of a chain; with a tag, of its leading lines that
// have that tag.
int chain_length(NODE chain, std::string_view tag = {}) {
  int n = 0;
  for (; chain && (tag.empty() || chain->n_tag == tag); chain = chain->n_sibling) ++n;
  return n;
}

// iso_list on the first na lines of a and the first nb lines of b.
bool alike(NODE a, int na, NODE b, int nb) {
  if (na != nb) return false;
  if (na == 0) return true;
  using Line = std::pair<std::string_view, std::string_view>;
  std::vector<Line> lines;
  lines.reserve(static_cast<std::size_t>(nb));
  for (int i = 0; i < nb; ++i, b = b->n_sibling) lines.emplace_back(b->n_tag, b->n_val);
  std::sort(lines.begin(), lines.end());
  for (int i = 0; i < na; ++i, a = a->n_sibling)
    if (!std::binary_search(lines.begin(), lines.end(), Line(a->n_tag, a->n_val))) return false;
  return true;
}

// A person split into its groups for as long as this lives; joined back in
// canonical order (even without a name group) when it ends.
struct SplitPerson {
  explicit SplitPerson(NODE indi) : root(indi) {
    split_indi(root, &name, &refn, &sex, &body, &famc, &fams);
  }
  ~SplitPerson() { join_groups(root, {name, refn, sex, body, famc, fams}); }
  SplitPerson(const SplitPerson&) = delete;
  SplitPerson& operator=(const SplitPerson&) = delete;
  NODE root;
  NODE name, refn, sex, body, famc, fams;
};

struct SplitFamily {
  explicit SplitFamily(NODE fam) : root(fam) { split_fam(root, &refn, &husb, &wife, &chil, &rest); }
  ~SplitFamily() { join_fam(root, refn, husb, wife, chil, rest); }
  SplitFamily(const SplitFamily&) = delete;
  SplitFamily& operator=(const SplitFamily&) = delete;
  NODE root;
  NODE refn, husb, wife, chil, rest;
};

bool fail(const char** pmsg, const char* msg) {
  *pmsg = msg;
  return false;
}

// The record key of a root line ("I12" for "@I12@"); "" without one.
std::string_view key_of(NODE root) {
  std::string_view x = root->n_xref;
  return x.size() > 2 ? x.substr(1, x.size() - 2) : std::string_view{};
}

// True when another person than indi already has the reference value.
// Persons deleted since keep their references filed; they hold none.
bool refn_taken(NODE indi, std::string_view refn) {
  std::vector<std::string> keys = get_refns(refn, 'I');
  std::erase_if(keys, [](const std::string& key) { return deleted_record(key); });
  if (keys.size() > 1) return true;
  if (keys.empty()) return false;
  std::string_view own = key_of(indi);
  return own.empty() || keys[0] != own;
}

bool check_root(NODE node, const char** pmsg, std::string_view tag, const char* badtag) {
  *pmsg = nullptr;
  if (!node) return fail(pmsg, bademp);
  if (!tag.empty() && node->n_tag != tag) return fail(pmsg, badtag);
  return true;
}

}  // namespace

bool iso_list(NODE a, NODE b) { return alike(a, chain_length(a), b, chain_length(b)); }

bool valid_name(std::string_view name) {
  return !name.empty() && std::count(name.begin(), name.end(), '/') <= 2;
}

bool valid_indi_tree(NODE indi1, const char** pmsg, NODE indi0) {
  if (!check_root(indi1, pmsg, "INDI", badin0)) return false;
  if (indi1->n_sibling) return fail(pmsg, badmul);
  SplitPerson p1(indi1);
  if (!p1.name) return fail(pmsg, badnnm);
  for (NODE n = p1.name; n; n = n->n_sibling)
    if (!valid_name(n->n_val)) return fail(pmsg, badenm);

  std::optional<SplitPerson> p0;
  if (indi0) {
    p0.emplace(indi0);
    if (!iso_list(indi1, indi0)) return fail(pmsg, badind);
  }
  if (!iso_list(p1.famc, p0 ? p0->famc : nullptr)) return fail(pmsg, badfmc);
  if (!iso_list(p1.fams, p0 ? p0->fams : nullptr)) return fail(pmsg, badfms);

  // Only a parent's sex is fixed.
  int oldsex = p0 && p0->fams ? val_to_sex(p0->sex) : 3;
  if (oldsex != 3 && val_to_sex(p1.sex) != oldsex) return fail(pmsg, badpsx);

  if (p1.refn && !p1.refn->n_val.empty() && refn_taken(indi1, p1.refn->n_val))
    return fail(pmsg, badirf);
  return true;
}

bool valid_fam_tree(NODE fam, const char** pmsg, NODE fam0, NODE husb0, NODE wife0, NODE chil0) {
  if (!check_root(fam, pmsg, "FAM", badfm0)) return false;
  if (fam->n_sibling) return fail(pmsg, badmul);
  SplitFamily f(fam);
  if (fam0 && !iso_list(fam, fam0)) return fail(pmsg, badfam);
  auto kept = [](NODE now, NODE before, std::string_view tag) {
    return alike(now, chain_length(now), before, chain_length(before, tag));
  };
  if (!kept(f.husb, husb0, "HUSB")) return fail(pmsg, badhsb);
  if (!kept(f.wife, wife0, "WIFE")) return fail(pmsg, badwif);
  if (!kept(f.chil, chil0, "CHIL")) return fail(pmsg, badchl);
  return true;
}

bool valid_sour_tree(NODE node, const char** pmsg, NODE) {
  return check_root(node, pmsg, "SOUR", badsr0);
}

bool valid_even_tree(NODE node, const char** pmsg, NODE) {
  return check_root(node, pmsg, "EVEN", badev0);
}

bool valid_othr_tree(NODE node, const char** pmsg, NODE) { return check_root(node, pmsg, {}, nullptr); }
