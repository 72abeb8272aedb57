// Bounds-checked tables indexed from 1, for the model state and the front end's tables.
//
// An index outside the declared bounds ends the program with a run-time report naming the
// table and the index; nothing is ever written beside the storage. The checks are one
// compare-and-branch per index and stay on in release builds.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace records {

// Ends the program with "index I of table NAME outside 1 to N" (a RunError).
[[noreturn]] void FailIndex(const char* table, int64_t index, int64_t bound);
[[noreturn]] void FailIndex2(const char* table, int64_t i, int64_t j, int64_t bound1, int64_t bound2);

// One dimension, N elements, indices 1 .. N.
template <class T, int N>
class Table1 {
 public:
  explicit constexpr Table1(const char* name = "table") : name_(name) {}
  T& operator()(int i) {
    if ((static_cast<unsigned>(i) - 1u) >= static_cast<unsigned>(N)) FailIndex(name_, i, N);
    return v_[static_cast<size_t>(i - 1)];
  }
  const T& operator()(int i) const {
    if ((static_cast<unsigned>(i) - 1u) >= static_cast<unsigned>(N)) FailIndex(name_, i, N);
    return v_[static_cast<size_t>(i - 1)];
  }
  void Fill(const T& value) { v_.fill(value); }
  static constexpr int Size() { return N; }
  const char* Name() const { return name_; }

 private:
  const char* name_;
  std::array<T, N> v_{};
};

// Two dimensions, indices (1 .. N1, 1 .. N2); the second index runs fastest in memory.
template <class T, int N1, int N2>
class Table2 {
 public:
  explicit constexpr Table2(const char* name = "table") : name_(name) {}
  T& operator()(int i, int j) {
    if ((static_cast<unsigned>(i) - 1u) >= static_cast<unsigned>(N1) ||
        (static_cast<unsigned>(j) - 1u) >= static_cast<unsigned>(N2))
      FailIndex2(name_, i, j, N1, N2);
    return v_[static_cast<size_t>(i - 1) * N2 + static_cast<size_t>(j - 1)];
  }
  const T& operator()(int i, int j) const {
    if ((static_cast<unsigned>(i) - 1u) >= static_cast<unsigned>(N1) ||
        (static_cast<unsigned>(j) - 1u) >= static_cast<unsigned>(N2))
      FailIndex2(name_, i, j, N1, N2);
    return v_[static_cast<size_t>(i - 1) * N2 + static_cast<size_t>(j - 1)];
  }
  void Fill(const T& value) { v_.fill(value); }
  static constexpr int Size1() { return N1; }
  static constexpr int Size2() { return N2; }
  const char* Name() const { return name_; }

 private:
  const char* name_;
  std::array<T, static_cast<size_t>(N1) * N2> v_{};
};

// A growable table with the same checked access, indices 1 .. Size(). Filled by Append,
// one element at a time, never sized in advance from a count read from a file.
template <class T>
class GrowTable {
 public:
  explicit GrowTable(const char* name = "table") : name_(name) {}
  T& operator()(int64_t i) {
    if (i < 1 || i > static_cast<int64_t>(v_.size())) FailIndex(name_, i, static_cast<int64_t>(v_.size()));
    return v_[static_cast<size_t>(i - 1)];
  }
  const T& operator()(int64_t i) const {
    if (i < 1 || i > static_cast<int64_t>(v_.size())) FailIndex(name_, i, static_cast<int64_t>(v_.size()));
    return v_[static_cast<size_t>(i - 1)];
  }
  void Append(const T& value) { v_.push_back(value); }
  int64_t Size() const { return static_cast<int64_t>(v_.size()); }
  void Clear() { v_.clear(); }
  const std::vector<T>& Values() const { return v_; }

 private:
  const char* name_;
  std::vector<T> v_;
};

}  // namespace records
