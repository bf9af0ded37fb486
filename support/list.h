// One list type serving as list, stack, queue and growable array. Kept in
// walking order: element 1 is the first one walked. push_list and
// enqueue_list add at the end of the walk, back_list at its beginning;
// pop_list takes from the end, dequeue_list from the beginning. So
// push/pop form a stack, enqueue/dequeue a first-in first-out queue, and a
// list built by enqueue_list is walked in insertion order.
//
// The elements are in one ring of slots (a power of two long) that grows
// by doubling: an empty list allocates nothing, and a list of a few
// elements is one small block (support/small_blocks.h: report programs
// make lists by the hundred thousand). Slots outside the elements hold
// default values, so a removed element lets go of what it held at once.
#pragma once

#include <cstddef>
#include <iterator>
#include <memory>
#include <type_traits>
#include <new>
#include <utility>

#include "support/small_blocks.h"

template <class T>
class List {
  template <bool Const>
  class Iter {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = std::conditional_t<Const, const T*, T*>;
    using reference = std::conditional_t<Const, const T&, T&>;
    using Owner = std::conditional_t<Const, const List, List>;

    Iter() = default;
    Iter(Owner* l, std::size_t i) : l_(l), i_(i) {}
    reference operator*() const { return l_->at(i_); }
    pointer operator->() const { return &l_->at(i_); }
    Iter& operator++() {
      ++i_;
      return *this;
    }
    Iter operator++(int) {
      Iter t = *this;
      ++i_;
      return t;
    }
    bool operator==(const Iter& o) const { return i_ == o.i_; }
    bool operator!=(const Iter& o) const { return i_ != o.i_; }

   private:
    Owner* l_ = nullptr;
    std::size_t i_ = 0;
  };

 public:
  List() = default;
  List(const List& o) { copy_from(o); }
  List(List&& o) noexcept { swap(o); }
  List& operator=(const List& o) {
    if (this != &o) {
      List t(o);
      swap(t);
    }
    return *this;
  }
  List& operator=(List&& o) noexcept {
    if (this != &o) {
      List t(std::move(o));
      swap(t);
    }
    return *this;
  }
  ~List() { free_slots(slots_, cap_); }

  bool empty() const { return size_ == 0; }
  int length() const { return static_cast<int>(size_); }

  void push(T el) { add_last(std::move(el)); }
  void enqueue(T el) { add_last(std::move(el)); }
  void back(T el) {
    if (size_ == cap_) grow(size_ + 1);
    head_ = (head_ + cap_ - 1) & (cap_ - 1);
    slots_[head_] = std::move(el);
    ++size_;
  }

  // The removed element, or a default value when the list is empty.
  T pop() {
    if (size_ == 0) return T{};
    T& slot = at(size_ - 1);
    T el = std::move(slot);
    slot = T{};
    --size_;
    return el;
  }
  T dequeue() {
    if (size_ == 0) return T{};
    T& slot = slots_[head_];
    T el = std::move(slot);
    slot = T{};
    head_ = (head_ + 1) & (cap_ - 1);
    --size_;
    return el;
  }

  // Element ind (1-based, walking order). An index past the end first
  // lengthens the list with default elements; an index below 1 names the
  // last element walked (none when the list is empty).
  T get(int ind) {
    T* p = nth(ind);
    return p ? *p : T{};
  }
  void set(int ind, T val) {
    T* p = nth(ind);
    if (p) *p = std::move(val);
  }

  // The elements are let go of after the list is empty (what they hold
  // may be freed while they go, and finds an empty list).
  void clear() {
    List gone;
    swap(gone);
  }

  Iter<false> begin() { return {this, 0}; }
  Iter<false> end() { return {this, size_}; }
  Iter<true> begin() const { return {this, 0}; }
  Iter<true> end() const { return {this, size_}; }
  T& operator[](int i) { return at(static_cast<std::size_t>(i)); }
  const T& operator[](int i) const { return at(static_cast<std::size_t>(i)); }

  void swap(List& o) noexcept {
    std::swap(slots_, o.slots_);
    std::swap(cap_, o.cap_);
    std::swap(head_, o.head_);
    std::swap(size_, o.size_);
  }

 private:
  static constexpr std::size_t MIN_CAP = 4;

  T& at(std::size_t i) { return slots_[(head_ + i) & (cap_ - 1)]; }
  const T& at(std::size_t i) const { return slots_[(head_ + i) & (cap_ - 1)]; }

  void add_last(T el) {
    if (size_ == cap_) grow(size_ + 1);
    at(size_) = std::move(el);
    ++size_;
  }

  // Room for at least n elements, the elements moved to the front.
  void grow(std::size_t n) {
    std::size_t cap = cap_ ? cap_ : MIN_CAP;
    while (cap < n) cap *= 2;
    T* slots = make_slots(cap);
    for (std::size_t i = 0; i < size_; ++i) slots[i] = std::move(at(i));
    free_slots(slots_, cap_);
    slots_ = slots;
    cap_ = cap;
    head_ = 0;
  }

  T* nth(int ind) {
    if (ind < 1) return size_ == 0 ? nullptr : &at(size_ - 1);
    const auto n = static_cast<std::size_t>(ind);
    if (n > size_) {
      if (n > cap_) grow(n);
      size_ = n;  // the slots past the old end hold default values already
    }
    return &at(n - 1);
  }

  void copy_from(const List& o) {
    if (o.size_ == 0) return;
    grow(o.size_);
    for (std::size_t i = 0; i < o.size_; ++i) slots_[i] = o.at(i);
    size_ = o.size_;
  }

  // The ring's slots, each holding a default value, in one small block.
  static T* make_slots(std::size_t cap) {
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
    T* slots = static_cast<T*>(small_blocks::take(cap * sizeof(T)));
    for (std::size_t i = 0; i < cap; ++i) ::new (static_cast<void*>(slots + i)) T();
    return slots;
  }
  static void free_slots(T* slots, std::size_t cap) {
    if (!slots) return;
    for (std::size_t i = 0; i < cap; ++i) slots[i].~T();
    small_blocks::give(slots, cap * sizeof(T));
  }

  T* slots_ = nullptr;
  std::size_t cap_ = 0;   // a power of two, or 0 before the first element
  std::size_t head_ = 0;  // the slot of element 1
  std::size_t size_ = 0;
};
