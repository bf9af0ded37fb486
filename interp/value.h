// The values of the report language. Every value carries its kind: an
// integer, a text, a person, a family, a GEDCOM node, a list, a table, a
// set, or nothing. Copies are cheap: integers are stored in the value,
// everything else is shared through a counted handle, and a value keeps
// what it holds alive for as long as it exists.
//
// - Texts are immutable and shared (TextObj).
// - Persons and families are cache elements held through CacheRef
//   (gedlib/cache.h): the element stays the one element of its record
//   however many records the program touches, and its tree is brought
//   back by key when the cache has dropped it (CacheRef::node()).
// - Nodes point into a tree. A node of a record tree that the cache holds
//   keeps a NodeHold on that tree: when the cache drops the tree while
//   values still point into it, the hold takes the tree over and frees it
//   with its last value. Nodes of trees the program made (a copy, a new
//   node, a record read outside the cache) have no hold: those trees are
//   adopted by the run (adopt_tree) and freed when it ends.
// - Lists, tables and sets are shared containers: a list put into another
//   list or a table is the same list, as assignment of a list variable is.
//   A container can so come to hold itself (enqueue(l, l)), which counting
//   alone never frees: collect_cycles, at the end of each run, frees the
//   containers that only containers no one else holds still hold.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "gedlib/cache.h"
#include "gedlib/indiseq.h"
#include "gedlib/node.h"
#include "support/list.h"
#include "support/small_blocks.h"

enum class Kind : std::uint8_t {
  none,     // nothing: no value, false, an empty answer (and integer 0 where one is needed)
  integer,  // a 32-bit integer
  // Internal: a local variable slot that holds no variable yet (so that the
  // global of the same name is seen). Never the value of an expression.
  unset,
  // The kinds that share an object.
  text,
  person,
  family,
  node,  // a line of a GEDCOM tree
  list,
  table,
  set,
};

// "nothing", "an integer", "a text", "a person", "a family", "a node",
// "a list", "a table", "a set": for messages that say what was expected
// and what was given.
const char* kind_name(Kind kind);

// A counted object shared by values. The count is not atomic: the
// interpreter is single-threaded.
class RcObject {
 public:
  RcObject() = default;
  // leaf: deleting the object releases no other object (a text).
  explicit RcObject(bool leaf) : leaf_(leaf) {}
  RcObject(const RcObject&) = delete;
  RcObject& operator=(const RcObject&) = delete;
  virtual ~RcObject() = default;
  // Shared objects are made and freed by the million: in small blocks.
  static void* operator new(std::size_t size) { return small_blocks::take(size); }
  static void operator delete(void* p, std::size_t size) { small_blocks::give(p, size); }

  void hold() { ++refs_; }
  // Drops one hold; the last one deletes the object. Objects released while
  // another is being deleted are deleted after it, not inside it, so a
  // chain of lists a million long is freed without deep recursion.
  void release() {
    if (--refs_ == 0) destroy();
  }
  int holds() const { return refs_; }

 private:
  void destroy();
  int refs_ = 0;
  const bool leaf_ = false;
};

class Value;

// A text's characters follow the object in one allocation, so that a text
// is one block of memory (texts are compared and copied by the million).
class TextObj : public RcObject {
 public:
  static TextObj* make(std::string_view s);
  // A text of size characters, which the caller writes at *chars before
  // the text is used.
  static TextObj* make_blank(std::size_t size, char** chars);
  std::string_view view() const { return {chars(), size_}; }
  // Frees what make allocated (the object with its characters).
  static void operator delete(TextObj* t, std::destroying_delete_t);

 private:
  explicit TextObj(std::size_t size) : RcObject(true), size_(size) {}
  char* chars() const { return const_cast<char*>(reinterpret_cast<const char*>(this + 1)); }
  const std::size_t size_;
};

struct ListObj;
class TableObj;

// A list, a table or a set: an object that holds values. Every container
// that exists is on one list, for collect_cycles.
class ContainerObj : public RcObject {
 public:
  ContainerObj();
  ~ContainerObj() override;

  // Calls f with each value the container holds (for a set, see SetObj).
  virtual void each_value(const std::function<void(const Value&)>& f) const = 0;
  // Lets go of every value the container holds.
  virtual void drop_values() = 0;

 private:
  friend void collect_cycles();
  friend long containers_alive();
  ContainerObj* prev_ = nullptr;
  ContainerObj* next_ = nullptr;
};

struct SetObj : ContainerObj {
  explicit SetObj(IndiseqPtr s) : seq(std::move(s)) {}
  // Sets hold values through the shared slots of their elements
  // (to_seq_value); collect_cycles walks those slots itself.
  void each_value(const std::function<void(const Value&)>&) const override {}
  void drop_values() override;
  IndiseqPtr seq;  // never null
};

// Frees the containers that are held only by containers nothing else
// holds (cycles, and what only they hold), and nothing that any value,
// variable or sequence outside them still reaches. Programs cannot tell:
// those containers can no longer be reached. Called at the end of a run,
// after its variables have gone.
void collect_cycles();
// How many containers exist now (for tests).
long containers_alive();

// A hold on a record tree of the cache, shared by the node values that
// point into it (see above). Made through Value::tree_node.
class NodeHold : public RcObject {
 public:
  NodeHold(CacheRef rec, NODE root) : rec_(std::move(rec)), root_(root) {}
  ~NodeHold() override;
  NODE root() const { return root_; }
  const CacheRef& record() const { return rec_; }
  // True once the cache has let the tree go and the hold owns it.
  bool owns_tree() const { return owned_; }

  // The hold of the element's current tree (made when there is none yet).
  static NodeHold* of(const CacheRef& rec);
  // Called by the cache before it frees cel's tree: true when a hold
  // takes the tree over.
  static bool keep_tree(CACHEEL cel, NODE tree);

 private:
  CacheRef rec_;
  NODE root_;
  bool owned_ = false;
};

// Trees made by the program (copies, new nodes, records read outside the
// cache) belong to the run: adopt_tree registers a root, and free_run_trees
// (at the end of each run) frees every registered node that is then the
// root of a tree, that is has no parent. A node taken out of its tree
// (deletenode) is adopted again so that it is freed too.
void adopt_tree(NODE root);
void free_run_trees();

// The shared part of a person or family value.
struct RecordObj : RcObject {
  explicit RecordObj(CacheRef r) : rec(std::move(r)) {}
  const CacheRef rec;
};

class Value {
 public:
  Value() noexcept = default;
  ~Value() {
    if (shared(kind_)) obj_->release();
  }
  Value(const Value& o) noexcept : kind_(o.kind_), int_(o.int_), obj_(o.obj_), node_(o.node_) {
    if (shared(kind_)) obj_->hold();
  }
  Value(Value&& o) noexcept : kind_(o.kind_), int_(o.int_), obj_(o.obj_), node_(o.node_) {
    o.kind_ = Kind::none;
  }
  Value& operator=(const Value& o) noexcept {
    if (shared(o.kind_)) o.obj_->hold();
    if (shared(kind_)) obj_->release();
    kind_ = o.kind_;
    int_ = o.int_;
    obj_ = o.obj_;
    node_ = o.node_;
    return *this;
  }
  Value& operator=(Value&& o) noexcept {
    if (this != &o) {
      if (shared(kind_)) obj_->release();
      kind_ = o.kind_;
      int_ = o.int_;
      obj_ = o.obj_;
      node_ = o.node_;
      o.kind_ = Kind::none;
    }
    return *this;
  }

  // Makers. person and family give nothing for a null handle; text keeps
  // its own copy; the container makers give new empty containers.
  static Value integer(std::int32_t i) {
    Value v;
    v.kind_ = Kind::integer;
    v.int_ = i;
    return v;
  }
  static Value boolean(bool b) { return integer(b ? 1 : 0); }
  static Value text(std::string_view s);
  static Value text(TextObj* t);  // shares t (nothing for null)
  static Value person(CacheRef rec) { return record(Kind::person, std::move(rec)); }
  static Value family(CacheRef rec) { return record(Kind::family, std::move(rec)); }
  // A node of the cached tree of rec (rec's tree must be loaded and hold
  // node); the tree stays valid while the value lives.
  static Value tree_node(NODE node, const CacheRef& rec);
  // A node that shares the hold of from (a node value, or nothing for a
  // tree of the run): for the lines reached from a node (child, parent,
  // sibling, the loops over nodes).
  static Value node_near(NODE node, const Value& from);
  // A node of a tree of the run (adopt_tree).
  static Value run_node(NODE node);
  static Value new_list();
  static Value new_table();
  static Value set(IndiseqPtr seq);  // nothing for null
  static Value unset() {
    Value v;
    v.kind_ = Kind::unset;
    return v;
  }

  // Makes the value nothing (unset) in place.
  void clear() {
    if (shared(kind_)) obj_->release();
    kind_ = Kind::none;
  }
  void make_unset() {
    if (shared(kind_)) obj_->release();
    kind_ = Kind::unset;
  }

  Kind kind() const { return kind_; }
  bool is(Kind k) const { return kind_ == k; }
  bool is_none() const { return kind_ == Kind::none; }
  bool is_unset() const { return kind_ == Kind::unset; }
  // Truth: nothing and the integer 0 are false; every other value (an
  // empty text too) is true.
  bool truthy() const {
    return kind_ == Kind::integer ? int_ != 0 : kind_ != Kind::none && kind_ != Kind::unset;
  }

  // The contents; each may be called only for its kind (checked), except
  // that as_int gives 0 and as_text "" for nothing.
  std::int32_t as_int() const {
    if (kind_ == Kind::integer) return int_;
    return int_or_fatal();
  }
  std::string_view as_text() const {
    if (kind_ == Kind::text) return static_cast<TextObj*>(obj_)->view();
    return text_or_fatal();
  }
  TextObj* text_obj() const;
  inline const CacheRef& as_record() const;  // person or family
  NODE as_node() const {
    if (kind_ != Kind::node) not_of_kind();
    return node_;
  }
  NodeHold* node_hold() const;  // null for a node of a tree of the run
  inline ListObj& as_list() const;
  inline TableObj& as_table() const;
  INDISEQ as_set() const;
  // The container of a list, a table or a set; null for other kinds.
  ContainerObj* container() const {
    return kind_ == Kind::list || kind_ == Kind::table || kind_ == Kind::set
               ? static_cast<ContainerObj*>(obj_)
               : nullptr;
  }

  // Identity, as the comparison builtins compare words: integers (and
  // nothing, as 0) by number; texts, lists, tables and sets when they are
  // the same object; persons and families when they are the same record;
  // nodes when they are the same line.
  bool same(const Value& o) const;

 private:
  static bool shared(Kind k) { return k >= Kind::text; }
  static Value record(Kind k, CacheRef rec);
  static Value holding(Kind k, RcObject* obj);
  std::int32_t int_or_fatal() const;
  // The fatal stop of a content asked of a value of another kind.
  [[noreturn]] __attribute__((cold)) void not_of_kind() const;
  std::string_view text_or_fatal() const;

  Kind kind_ = Kind::none;
  std::int32_t int_ = 0;
  RcObject* obj_ = nullptr;  // of the kinds that share one (for a node, its hold)
  NODE node_ = nullptr;      // of a node
};

struct ListObj : ContainerObj {
  void each_value(const std::function<void(const Value&)>& f) const override {
    for (const Value& v : items) f(v);
  }
  void drop_values() override { items.clear(); }
  List<Value> items;  // element 1 first (the walking order of forlist)
};

// A table: values by text key. Keys are the table's own copies.
class TableObj : public ContainerObj {
 public:
  void each_value(const std::function<void(const Value&)>& f) const override {
    for (const Entry& e : entries_) f(e.value);
  }
  void drop_values() override {
    entries_.clear();
    index_.clear();
  }
  // The value of key, or null when there is none.
  Value* find(std::string_view key);
  // Enters v under key, replacing the value of an equal key.
  void insert(std::string_view key, Value v);
  int size() const;

 private:
  struct Entry {
    std::size_t hash;
    std::string key;
    Value value;
  };
  // The slot of key in index_ (empty when the key is not there).
  std::size_t slot_of(std::string_view key, std::size_t hash) const;
  void grow();

  // Open addressing: index_ (a power of two long, at most half full) holds
  // 1 + the place of each entry in entries_, 0 for an empty slot.
  std::vector<Entry> entries_;
  std::vector<std::uint32_t> index_;
};

inline const CacheRef& Value::as_record() const {
  if (kind_ != Kind::person && kind_ != Kind::family) not_of_kind();
  return static_cast<RecordObj*>(obj_)->rec;
}

inline ListObj& Value::as_list() const {
  if (kind_ != Kind::list) not_of_kind();
  return *static_cast<ListObj*>(obj_);
}

inline TableObj& Value::as_table() const {
  if (kind_ != Kind::table) not_of_kind();
  return *static_cast<TableObj*>(obj_);
}

// Values in the value slots of set elements (gedlib/indiseq.h): integers
// are kept as numbers, nothing as the empty slot, anything else in a
// shared object. seq_value gives the value back (an empty slot as the
// integer 0).
SeqValue to_seq_value(const Value& v);
Value from_seq_value(const SeqValue& s);
