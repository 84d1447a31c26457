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
#include <memory>
#include <string>
#include <vector>

namespace Run_Services {

// Raises the internal fault of an index outside a table (run_fault.cpp).
[[noreturn]] void Slot_Index_Fault(long long index, long long lower, long long upper);

// The place of slot i in a table of slots first..last.
inline std::size_t Slot_Offset(int i, int first, int last) {
  if (i < first || i > last) [[unlikely]]
    Slot_Index_Fault(i, first, last);
  return static_cast<std::size_t>(i - first);
}

// The defaults of a slot that a table does not store.
template <class T>
const T& Default_Slot_Value() {
  static const T value{};
  return value;
}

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
  static std::size_t Offset(int i) { return Slot_Offset(i, First, Last); }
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
  static std::size_t Offset(int i) { return Slot_Offset(i, First, Last); }
  static const T& Default_Value() { return Default_Slot_Value<T>(); }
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

// Slots of a large table of which a run reaches a few (the phase-and-pattern
// records of the pattern slots): a slot is made, at its defaults, when the
// non-const index first reaches it, so that the slots no run reaches take
// neither memory nor the time of writing their defaults.  The const index
// reads a slot not made as the defaults.  Made slots keep their place.  Two
// tables are equal when every slot reads the same.
template <class T, int N, int Lower = 1>
class Lazy_Slots {
 public:
  static constexpr int First = Lower;
  static constexpr int Last = Lower + N - 1;
  // The bytes of the table with every slot made.
  static constexpr std::size_t Full_Bytes = sizeof(T) * static_cast<std::size_t>(N);

  Lazy_Slots() = default;
  Lazy_Slots(const Lazy_Slots& other) { Assign(other); }
  Lazy_Slots(Lazy_Slots&&) noexcept = default;
  Lazy_Slots& operator=(const Lazy_Slots& other) {
    if (this != &other) Assign(other);
    return *this;
  }
  Lazy_Slots& operator=(Lazy_Slots&&) noexcept = default;

  T& operator[](int i) {
    std::unique_ptr<T>& slot = slots_[Offset(i)];
    if (!slot) [[unlikely]]
      slot = std::make_unique<T>();
    return *slot;
  }
  const T& operator[](int i) const {
    const std::unique_ptr<T>& slot = slots_[Offset(i)];
    return slot ? *slot : Default_Value();
  }
  bool Made(int i) const { return slots_[Offset(i)] != nullptr; }
  static constexpr int size() { return N; }

  // f(slot) for each slot made, in order: for the changes that leave a
  // slot at its defaults as it was.
  template <class F>
  void For_Each_Made(F&& f) {
    for (std::unique_ptr<T>& slot : slots_)
      if (slot) f(*slot);
  }

  friend bool operator==(const Lazy_Slots& a, const Lazy_Slots& b) {
    for (int i = First; i <= Last; ++i)
      if ((a.Made(i) || b.Made(i)) && !(a[i] == b[i])) return false;
    return true;
  }

 private:
  static std::size_t Offset(int i) { return Slot_Offset(i, First, Last); }
  static const T& Default_Value() { return Default_Slot_Value<T>(); }
  void Assign(const Lazy_Slots& other) {
    for (std::size_t k = 0; k < slots_.size(); ++k) {
      if (!other.slots_[k])
        slots_[k].reset();
      else if (slots_[k])
        *slots_[k] = *other.slots_[k];
      else
        slots_[k] = std::make_unique<T>(*other.slots_[k]);
    }
  }
  std::array<std::unique_ptr<T>, N> slots_{};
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
