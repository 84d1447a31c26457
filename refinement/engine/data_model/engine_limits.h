// The fixed limits of the refinement engine's records, the slot tables that
// hold one entry per pattern, phase, atom or parameter slot, and the
// fixed-width texts of the data model.
//
// Slots are counted from 1 as the control file, the listings and every
// Part of the engine count them: Slots<T, 80> holds slots 1 to 80 and
// Slots<T, 385, 0> slots 0 to 384.  An index outside the table is a fault
// of the calling code: it stops the run with an internal fault (the run's
// files abandoned, as for a crash) rather than reading or writing past the
// table.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/run/run_fault.h"
#include "text_math/kit_text.h"

namespace Data_Model {

// ---- fixed limits -----------------------------------------------------------

// The pattern slots of every per-pattern table (the limit that the run's
// dimension report calls NPATT; the count of patterns in use is
// Global_Control::NPATT).
inline constexpr int Pattern_Slots = 80;
inline constexpr int NPHT = 16;     // phase slots
inline constexpr int NATS = 830;    // atom slots shared by all phases
inline constexpr int NAT_P = 64;    // parameter slots per atom
inline constexpr int MPAR = 1800;   // non-atomic parameter slots per phase and pattern
inline constexpr int NGL = 300;     // global parameter slots per pattern
inline constexpr int N_EQ = 384;    // symmetry operators or propagation vectors per phase
inline constexpr int IBACP = 277;   // background points per pattern
inline constexpr int IEXCL = 30;    // excluded regions per pattern
inline constexpr int NCONST = 500;  // soft constraints per phase and kind
inline constexpr int NMAGM = 8;     // magnetic (or displacement) matrices per operator
inline constexpr int NBASIS = 12;   // basis functions per irreducible representation
inline constexpr int NIREPS = 9;    // irreducible representations of the run
inline constexpr int N_LINC = 30;   // linear restraints
inline constexpr int N_SPE =
    16;                          // chemical species (and additional scattering factors) per pattern
inline constexpr int NSOL = 10;  // stored solutions of the global searches

// ---- slot tables ------------------------------------------------------------

[[noreturn]] inline void Slot_Index_Fault(long long index, long long lower, long long upper) {
  Run_Services::Raise_Fault({.Box_Text = "Slot " + std::to_string(index) + " outside the table " +
                                         std::to_string(lower) + ".." + std::to_string(upper),
                             .Kind = Run_Services::Fault_Kind::Internal});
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
  static std::size_t Offset(int i) {
    if (i < First || i > Last) [[unlikely]]
      Slot_Index_Fault(i, First, Last);
    return static_cast<std::size_t>(i - First);
  }
  std::array<T, N> data_{};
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

// A 3-vector and a 3 x 3 matrix (row, column) of reals.
using Real3 = Slots<float, 3>;
using Real33 = Table<float, 3, 3>;

// ---- texts ------------------------------------------------------------------

// Texts of the records are std::string holding the text without its
// trailing blanks (an empty text is a blank field); the width of the field
// in the control file and the listings stands beside it as <field>_Width.

// The kit's trimming, and what a field of `width` characters keeps of a
// text written into it, without its trailing blanks; a text padded to its
// field's width before a layout writes it (a text under an A descriptor
// wider than itself would be right-justified instead).
using ORBX_Kit::Cut_Field;
using ORBX_Kit::Padded_To_Width;
using ORBX_Kit::Trim_Left;
using ORBX_Kit::Trim_Right;

// A text of exactly N characters held in place (the element of a dynamic
// array: the names of the refinable parameters, the rest of an
// integrated-intensity record).  Blank when new.
template <std::size_t N>
struct Fixed_Text {
  std::array<char, N> chars = Blank();

  static constexpr std::array<char, N> Blank() {
    std::array<char, N> a{};
    a.fill(' ');
    return a;
  }
  void Set(std::string_view s) {
    chars = Blank();
    std::copy_n(s.begin(), std::min(s.size(), N), chars.begin());
  }
  // The text without its trailing blanks.
  std::string_view View() const { return Trim_Right({chars.data(), N}); }
  bool operator==(const Fixed_Text&) const = default;
};

}  // namespace Data_Model
