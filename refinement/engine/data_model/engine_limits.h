// The fixed limits of the refinement engine's records, the slot tables that
// hold one entry per pattern, phase, atom or parameter slot, and the
// fixed-width texts of the data model.
//
// Slots are counted from 1 as the control file and the listings count them
// (the tables of engine/run/slot_tables.h).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include "engine/run/slot_tables.h"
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
// The coefficients of the basis functions an atom of the control file
// carries (C1..C9): the functions of a phase that the reader accepts.
inline constexpr int Atom_Basis_Coefficients = 9;
inline constexpr int NIREPS = 9;    // irreducible representations of the run
inline constexpr int N_LINC = 30;   // linear restraints
inline constexpr int N_SPE =
    16;                          // chemical species (and additional scattering factors) per pattern
inline constexpr int NSOL = 10;  // stored solutions of the global searches

// ---- slot tables ------------------------------------------------------------

// The engine's tables counted from 1 (engine/run/slot_tables.h): Slots<T, 80>
// holds slots 1 to 80, Table<T, N1, N2> is indexed (i, j), and an index
// outside them raises an internal fault through Slot_Index_Fault.
using Run_Services::Slot_Index_Fault;
using Run_Services::Growing_Slots;
using Run_Services::Lazy_Slots;
using Run_Services::Slots;
using Run_Services::Table;

// A 3-vector and a 3 x 3 matrix (row, column) of reals.
using Real3 = Slots<float, 3>;
using Real33 = Table<float, 3, 3>;

// ---- texts ------------------------------------------------------------------

// Texts of the records are std::string holding the text without its
// trailing blanks (an empty text is a blank field); the width of the field
// in the control file and the listings stands beside it as <field>_Width.

// What a field of `width` characters keeps of a text written into it,
// without its trailing blanks; a text padded to its field's width before a
// layout writes it (a text under an A descriptor wider than itself would be
// right-justified instead).  Trimming is the kit's (ORBX_Kit::Trim_Right).
using ORBX_Kit::Cut_Field;
using ORBX_Kit::Padded_To_Width;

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
  std::string_view View() const { return ORBX_Kit::Trim_Right({chars.data(), N}); }
  bool operator==(const Fixed_Text&) const = default;
};

}  // namespace Data_Model
