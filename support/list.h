// One list type serving as list, stack, queue and growable array. Kept in
// walking order: element 1 is the first one walked. push_list and
// enqueue_list add at the end of the walk, back_list at its beginning;
// pop_list takes from the end, dequeue_list from the beginning. So
// push/pop form a stack, enqueue/dequeue a first-in first-out queue, and a
// list built by enqueue_list is walked in insertion order.
#pragma once

#include <deque>

template <class T>
class List {
 public:
  bool empty() const { return items_.empty(); }
  int length() const { return static_cast<int>(items_.size()); }

  void push(T el) { items_.push_back(std::move(el)); }
  void enqueue(T el) { items_.push_back(std::move(el)); }
  void back(T el) { items_.push_front(std::move(el)); }

  // The removed element, or a default value when the list is empty.
  T pop() {
    if (items_.empty()) return T{};
    T el = std::move(items_.back());
    items_.pop_back();
    return el;
  }
  T dequeue() {
    if (items_.empty()) return T{};
    T el = std::move(items_.front());
    items_.pop_front();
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

  void clear() { items_.clear(); }

  auto begin() { return items_.begin(); }
  auto end() { return items_.end(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }
  T& operator[](int i) { return items_[static_cast<std::size_t>(i)]; }
  const T& operator[](int i) const { return items_[static_cast<std::size_t>(i)]; }

 private:
  T* nth(int ind) {
    if (ind < 1) return items_.empty() ? nullptr : &items_.back();
    while (static_cast<int>(items_.size()) < ind) items_.push_back(T{});
    return &items_[static_cast<std::size_t>(ind - 1)];
  }

  std::deque<T> items_;
};
