// The engine's fixed tables counted from 1, as the control file and the
// listings count their slots: Slots<T, 80> holds slots 1 to 80 and
// Slots<T, 385, 0> slots 0 to 384; Table<T, N1, N2, ...> is indexed
// (i, j, ...) with the first index varying fastest in storage, as the texts
// lay their tables out.  An index outside a table is a fault of the calling
// code: it stops the run with an internal fault (the run's files abandoned,
// as for a crash) rather than reading or writing past the table.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

namespace Run_Services {

// Raises the internal fault of an index outside a table (run_fault.cpp).
[[noreturn]] void Slot_Index_Fault(long long index, long long lower, long long upper);

template <class T, int N, int Lower = 1>
class Slots {
 public:
  static constexpr int First = Lower;
  static constexpr int Last = Lower + N - 1;

  constexpr Slots() = default;
  // The first values in order; the rest value-initialised.
  constexpr Slots(std::initializer_list<T> values) {
    std::copy_n(values.begin(), std::min<std::size_t>(values.size(), N), data_.begin());
  }

  T& operator[](int i) { return data_[Offset(i)]; }
  const T& operator[](int i) const { return data_[Offset(i)]; }

  static constexpr int size() { return N; }
  T* begin() { return data_.data(); }
  T* end() { return data_.data() + N; }
  const T* begin() const { return data_.data(); }
  const T* end() const { return data_.data() + N; }
  void fill(const T& value) { data_.fill(value); }

  bool operator==(const Slots&) const = default;

 private:
  static std::size_t Offset(int i) {
    if (i < First || i > Last) [[unlikely]]
      Slot_Index_Fault(i, First, Last);
    return static_cast<std::size_t>(i - First);
  }
  std::array<T, N> data_{};
};

// Slots of a large table that a record mostly leaves at their defaults
// (the names of a phase's further parameters, its soft constraints): only
// the slots up to the highest one written are stored, so that a record
// whose table is unused is small to copy, reset and compare.  A slot not
// yet stored reads as the default value; writing through the non-const
// index stores every slot up to it.  Slots once stored keep their place
// (the store is reserved whole at its first use), so a reference to a slot
// stays valid while later slots are written.  Two tables are equal when
// every slot reads the same.
template <class T, int N, int Lower = 1>
class Growing_Slots {
 public:
  static constexpr int First = Lower;
  static constexpr int Last = Lower + N - 1;

  Growing_Slots() = default;
  Growing_Slots(const Growing_Slots& other) { Assign(other); }
  Growing_Slots(Growing_Slots&&) noexcept = default;
  Growing_Slots& operator=(const Growing_Slots& other) {
    if (this != &other) Assign(other);
    return *this;
  }
  Growing_Slots& operator=(Growing_Slots&&) noexcept = default;

  T& operator[](int i) {
    const std::size_t k = Offset(i);
    if (k >= data_.size()) {
      if (data_.capacity() < static_cast<std::size_t>(N)) data_.reserve(N);
      data_.resize(k + 1);
    }
    return data_[k];
  }
  const T& operator[](int i) const {
    const std::size_t k = Offset(i);
    return k < data_.size() ? data_[k] : Default_Value();
  }

  static constexpr int size() { return N; }
  // The slots stored: those from First to First + Stored() - 1.
  int Stored() const { return static_cast<int>(data_.size()); }

  friend bool operator==(const Growing_Slots& a, const Growing_Slots& b) {
    const std::size_t common = std::min(a.data_.size(), b.data_.size());
    for (std::size_t k = 0; k < common; ++k)
      if (!(a.data_[k] == b.data_[k])) return false;
    const std::vector<T>& longer = a.data_.size() > b.data_.size() ? a.data_ : b.data_;
    for (std::size_t k = common; k < longer.size(); ++k)
      if (!(longer[k] == Default_Value())) return false;
    return true;
  }

 private:
  static std::size_t Offset(int i) {
    if (i < First || i > Last) [[unlikely]]
      Slot_Index_Fault(i, First, Last);
    return static_cast<std::size_t>(i - First);
  }
  static const T& Default_Value() {
    static const T value{};
    return value;
  }
  void Assign(const Growing_Slots& other) {
    if (other.data_.empty()) {
      data_.clear();
      return;
    }
    if (data_.capacity() < static_cast<std::size_t>(N)) data_.reserve(N);
    data_ = other.data_;  // within the capacity: no reallocation
  }
  std::vector<T> data_;
};

// A table of several indices, each counted from 1, called in the order the
// texts give them (MagOp_Index(m, s)); the first index varies fastest in
// storage, as the texts lay their tables out.
template <class T, int... N>
class Table {
  static_assert(sizeof...(N) >= 2, "a table of one index is Slots");

 public:
  template <class... I>
  T& operator()(I... i) {
    return data_[Offset(static_cast<int>(i)...)];
  }
  template <class... I>
  const T& operator()(I... i) const {
    return data_[Offset(static_cast<int>(i)...)];
  }
  static constexpr std::size_t size() { return (static_cast<std::size_t>(N) * ...); }
  T* begin() { return data_.data(); }
  T* end() { return data_.data() + size(); }
  const T* begin() const { return data_.data(); }
  const T* end() const { return data_.data() + size(); }
  void fill(const T& value) { data_.fill(value); }

  bool operator==(const Table&) const = default;

 private:
  template <class... I>
  static std::size_t Offset(I... i) {
    static_assert(sizeof...(I) == sizeof...(N), "one index per dimension");
    constexpr std::array<int, sizeof...(N)> extent{N...};
    const std::array<int, sizeof...(N)> index{i...};
    std::size_t offset = 0, stride = 1;
    for (std::size_t d = 0; d < extent.size(); ++d) {
      if (index[d] < 1 || index[d] > extent[d]) [[unlikely]]
        Slot_Index_Fault(index[d], 1, extent[d]);
      offset += static_cast<std::size_t>(index[d] - 1) * stride;
      stride *= static_cast<std::size_t>(extent[d]);
    }
    return offset;
  }
  std::array<T, (static_cast<std::size_t>(N) * ...)> data_{};
};

}  // namespace Run_Services
