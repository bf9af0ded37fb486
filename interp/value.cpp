#include "interp/value.h"

#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "support/fatal.h"

namespace {

// The state below is never destroyed, so that values kept in static
// variables anywhere may still be freed while the process exits.

// Objects whose last hold went while another object was being deleted.
std::vector<RcObject*>& doomed() {
  static auto* list = new std::vector<RcObject*>;
  return *list;
}
bool deleting = false;

// The owner of the node values of the trees the program made: never
// deleted (its trees are freed by free_run_trees).
RcObject* run_trees_owner() {
  static RcObject* owner = [] {
    auto* o = new RcObject;
    o->hold();
    return o;
  }();
  return owner;
}

// The trees the program made, freed at the end of the run.
std::vector<NODE>& run_trees() {
  static auto* trees = new std::vector<NODE>;
  return *trees;
}

// A value that is not a number, in a set element's value slot.
struct SlotObject : SeqObject {
  explicit SlotObject(Value v) : value(std::move(v)) {}
  long as_integer() const override { return value.is(Kind::integer) ? value.as_int() : 0; }
  Value value;
};

}  // namespace

const char* kind_name(Kind kind) {
  switch (kind) {
    case Kind::none: return "nothing";
    case Kind::integer: return "an integer";
    case Kind::text: return "a text";
    case Kind::person: return "a person";
    case Kind::family: return "a family";
    case Kind::node: return "a node";
    case Kind::list: return "a list";
    case Kind::table: return "a table";
    case Kind::set: return "a set";
    case Kind::unset: break;
  }
  return "nothing";
}

void RcObject::destroy() {
  // A leaf (a text) is deleted at once: it cannot lead to deeper deletions.
  if (leaf_) {
    delete this;
    return;
  }
  if (deleting) {
    doomed().push_back(this);
    return;
  }
  deleting = true;
  delete this;
  while (!doomed().empty()) {
    RcObject* next = doomed().back();
    doomed().pop_back();
    delete next;
  }
  deleting = false;
}

// Node holds ---------------------------------------------------------------

// An element's hold, while any value points into the tree the element has
// now, is in its c_keeper.

NodeHold::~NodeHold() {
  if (owned_) {
    free_nodes(root_);
    return;
  }
  CACHEEL cel = rec_.get();
  if (cel->c_keeper == this) cel->c_keeper = nullptr;
}

NodeHold* NodeHold::of(const CacheRef& rec) {
  CACHEEL cel = rec.get();
  ASSERT(cel && cel->c_node);
  static bool keeper_set = false;
  if (!keeper_set) {
    set_tree_keeper(&NodeHold::keep_tree);
    keeper_set = true;
  }
  auto* held = static_cast<NodeHold*>(cel->c_keeper);
  if (held && held->root_ == cel->c_node) return held;
  auto* hold = new NodeHold(rec, cel->c_node);
  cel->c_keeper = hold;
  return hold;
}

bool NodeHold::keep_tree(CACHEEL cel, NODE tree) {
  auto* held = static_cast<NodeHold*>(cel->c_keeper);
  if (!held || held->root_ != tree) return false;
  held->owned_ = true;
  cel->c_keeper = nullptr;
  return true;
}

void adopt_tree(NODE root) {
  if (root) run_trees().push_back(root);
}

void free_run_trees() {
  std::vector<NODE> trees = std::move(run_trees());
  run_trees().clear();
  // A node adopted twice is freed once; a node that was put into another
  // tree, or that follows another root as its sibling, goes with that tree.
  std::unordered_set<NODE> roots;
  for (NODE n : trees)
    if (!n->n_parent) roots.insert(n);
  std::unordered_set<NODE> followers;
  for (NODE n : roots)
    for (NODE s = n->n_sibling; s; s = s->n_sibling) followers.insert(s);
  for (NODE n : trees)
    if (roots.erase(n) && !followers.count(n)) free_nodes(n);
}

// Containers and their cycles ----------------------------------------------

namespace {
ContainerObj* containers = nullptr;  // the list of every container
}  // namespace

ContainerObj::ContainerObj() {
  next_ = containers;
  if (next_) next_->prev_ = this;
  containers = this;
}

ContainerObj::~ContainerObj() {
  if (prev_)
    prev_->next_ = next_;
  else
    containers = next_;
  if (next_) next_->prev_ = prev_;
}

void SetObj::drop_values() {
  for (auto& el : seq->is_data) el->s_val = SeqValue();
}

// Trial deletion. The graph: containers, and the shared slots of set
// elements that hold values (a slot may be shared by several sets, and by
// sequences that are no container's). Each node's count, less the holds
// that come from the graph itself, is what holds it from outside; nodes
// so held, and everything they reach, stay. The rest is held only from
// inside a part of the graph that nothing outside reaches: emptying those
// containers frees them.
void collect_cycles() {
  if (!containers) return;
  std::unordered_map<const RcObject*, long> outside;  // containers
  std::unordered_map<const SlotObject*, long> slot_outside;
  for (ContainerObj* c = containers; c; c = c->next_) outside.emplace(c, c->holds());
  auto container_of = [](const Value& v) { return v.container(); };
  auto slot_of = [](const SeqValue& s) { return dynamic_cast<const SlotObject*>(s.obj.get()); };
  for (ContainerObj* c = containers; c; c = c->next_) {
    c->each_value([&](const Value& v) {
      if (ContainerObj* d = container_of(v)) --outside[d];
    });
    if (auto* set = dynamic_cast<SetObj*>(c))
      for (const auto& el : set->seq->is_data)
        if (const SlotObject* slot = slot_of(el->s_val)) {
          auto [it, fresh] = slot_outside.emplace(slot, el->s_val.obj.use_count());
          --it->second;
          if (fresh)
            if (ContainerObj* d = container_of(slot->value)) --outside[d];
        }
  }
  // What is held from outside, and all that it reaches, stays.
  std::unordered_set<const RcObject*> kept;
  std::vector<const ContainerObj*> todo;
  auto keep = [&](const ContainerObj* c) {
    if (c && kept.insert(c).second) todo.push_back(c);
  };
  for (auto& [c, n] : outside)
    if (n > 0) keep(static_cast<const ContainerObj*>(c));
  for (auto& [slot, n] : slot_outside)
    if (n > 0) keep(container_of(slot->value));
  while (!todo.empty()) {
    const ContainerObj* c = todo.back();
    todo.pop_back();
    c->each_value([&](const Value& v) { keep(container_of(v)); });
    if (auto* set = dynamic_cast<const SetObj*>(c))
      for (const auto& el : set->seq->is_data)
        if (const SlotObject* slot = slot_of(el->s_val)) keep(container_of(slot->value));
  }
  std::vector<ContainerObj*> garbage;
  for (ContainerObj* c = containers; c; c = c->next_)
    if (!kept.count(c)) garbage.push_back(c);
  // Held while they are emptied, so that none goes before all are empty.
  for (ContainerObj* c : garbage) c->hold();
  for (ContainerObj* c : garbage) c->drop_values();
  for (ContainerObj* c : garbage) c->release();
}

long containers_alive() {
  long n = 0;
  for (const ContainerObj* c = containers; c; c = c->next_) ++n;
  return n;
}

// Tables -------------------------------------------------------------------

namespace {
// FNV-1a, its bits mixed at the end so that the low ones (the slot) depend
// on every byte: keys are mostly short, where this is cheaper than the
// library's hash.
std::size_t text_hash(std::string_view s) {
  std::uint64_t h = 14695981039346656037ull;
  for (char ch : s) {
    h ^= static_cast<unsigned char>(ch);
    h *= 1099511628211ull;
  }
  h ^= h >> 32;
  h *= 0xd6e8feb86659fd93ull;
  h ^= h >> 32;
  return static_cast<std::size_t>(h);
}
}  // namespace

int TableObj::size() const { return static_cast<int>(entries_.size()); }

std::size_t TableObj::slot_of(std::string_view key, std::size_t hash) const {
  const std::size_t mask = index_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    std::uint32_t at = index_[i];
    if (at == 0) return i;
    const Entry& e = entries_[at - 1];
    if (e.hash == hash && e.key == key) return i;
  }
}

Value* TableObj::find(std::string_view key) {
  if (entries_.empty()) return nullptr;
  std::uint32_t at = index_[slot_of(key, text_hash(key))];
  return at ? &entries_[at - 1].value : nullptr;
}

void TableObj::insert(std::string_view key, Value v) {
  if (2 * (entries_.size() + 1) > index_.size()) grow();
  const std::size_t hash = text_hash(key);
  std::size_t slot = slot_of(key, hash);
  if (std::uint32_t at = index_[slot]) {
    entries_[at - 1].value = std::move(v);
    return;
  }
  // A table of more than four thousand million entries is beyond memory
  // long before the 32-bit places run out.
  entries_.push_back(Entry{hash, std::string(key), std::move(v)});
  index_[slot] = static_cast<std::uint32_t>(entries_.size());
}

void TableObj::grow() {
  std::size_t n = index_.empty() ? 16 : index_.size() * 2;
  index_.assign(n, 0);
  const std::size_t mask = n - 1;
  for (std::size_t e = 0; e < entries_.size(); ++e) {
    std::size_t i = entries_[e].hash & mask;
    while (index_[i]) i = (i + 1) & mask;
    index_[i] = static_cast<std::uint32_t>(e + 1);
  }
}

// Values -------------------------------------------------------------------

TextObj* TextObj::make_blank(std::size_t size, char** chars) {
  void* at = small_blocks::take(sizeof(TextObj) + size);
  auto* t = ::new (at) TextObj(size);
  *chars = t->chars();
  return t;
}

void TextObj::operator delete(TextObj* t, std::destroying_delete_t) {
  const std::size_t bytes = sizeof(TextObj) + t->size_;
  t->~TextObj();
  small_blocks::give(t, bytes);
}

TextObj* TextObj::make(std::string_view s) {
  char* chars;
  TextObj* t = make_blank(s.size(), &chars);
  if (!s.empty()) std::memcpy(chars, s.data(), s.size());
  return t;
}

Value Value::text(std::string_view s) { return text(TextObj::make(s)); }

Value Value::text(TextObj* t) { return t ? holding(Kind::text, t) : Value(); }

Value Value::record(Kind k, CacheRef rec) {
  return rec ? holding(k, new RecordObj(std::move(rec))) : Value();
}

Value Value::tree_node(NODE node, const CacheRef& rec) {
  if (!node) return Value();
  Value v = holding(Kind::node, NodeHold::of(rec));
  v.node_ = node;
  return v;
}

Value Value::node_near(NODE node, const Value& from) {
  if (!node) return Value();
  Value v = holding(Kind::node, from.is(Kind::node) ? from.obj_ : run_trees_owner());
  v.node_ = node;
  return v;
}

Value Value::run_node(NODE node) {
  if (!node) return Value();
  Value v = holding(Kind::node, run_trees_owner());
  v.node_ = node;
  return v;
}

Value Value::holding(Kind k, RcObject* obj) {
  Value v;
  v.kind_ = k;
  v.obj_ = obj;
  obj->hold();
  return v;
}

Value Value::new_list() { return holding(Kind::list, new ListObj); }
Value Value::new_table() { return holding(Kind::table, new TableObj); }

Value Value::set(IndiseqPtr seq) {
  return seq ? holding(Kind::set, new SetObj(std::move(seq))) : Value();
}

std::string_view Value::text_or_fatal() const {
  ASSERT(kind_ == Kind::none);
  return {};
}

TextObj* Value::text_obj() const {
  ASSERT(kind_ == Kind::text);
  return static_cast<TextObj*>(obj_);
}

void Value::not_of_kind() const { FATAL(); }

NodeHold* Value::node_hold() const {
  ASSERT(kind_ == Kind::node);
  return obj_ == run_trees_owner() ? nullptr : static_cast<NodeHold*>(obj_);
}

INDISEQ Value::as_set() const {
  ASSERT(kind_ == Kind::set);
  return static_cast<SetObj*>(obj_)->seq.get();
}

bool Value::same(const Value& o) const {
  auto numeric = [](Kind k) { return k == Kind::integer || k == Kind::none; };
  if (numeric(kind_) && numeric(o.kind_)) return as_int() == o.as_int();
  if (kind_ != o.kind_) return false;
  switch (kind_) {
    case Kind::person:
    case Kind::family: return as_record() == o.as_record();
    case Kind::node: return node_ == o.node_;
    default: return obj_ == o.obj_;
  }
}

std::int32_t Value::int_or_fatal() const {
  ASSERT(kind_ == Kind::none);
  return 0;
}

SeqValue to_seq_value(const Value& v) {
  if (v.is(Kind::integer)) return SeqValue(static_cast<long>(v.as_int()));
  if (v.is_none() || v.is_unset()) return SeqValue();
  return SeqValue(std::make_shared<SlotObject>(v));
}

Value from_seq_value(const SeqValue& s) {
  if (auto* slot = dynamic_cast<SlotObject*>(s.obj.get())) return slot->value;
  return Value::integer(static_cast<std::int32_t>(s.as_integer()));
}
