// What the sources of the phase side of the run set-up share: the units of
// the listing, the writer of one formatted write, and the atoms and
// patterns of a phase.
#pragma once

#include <array>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data_model/atom_block_records.h"
#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/magdom_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_slot.h"
#include "text_math/file_units.h"

namespace Run_Setup::Internal {

inline constexpr int Listing_Unit = 7;
inline constexpr int Summary_Unit = 8;
inline constexpr int Symmetry_Unit = 3;
inline constexpr int Domain_Unit = 30;

// One formatted write on a unit (its records, a slash ending each).
template <class... A>
void Put(int unit, std::string_view format, const A&... a) {
  File_Units::Write(unit, format, a...);
}

// The items of a formatted write built one by one, for writes whose
// number of items depends on the data (the format's groups repeat).
class Items {
 public:
  Items& Text(std::string_view t) {
    texts_.emplace_back(t);
    list_.push_back({Format_IO::Out_Item::Kind::Text, 0, 0.0, texts_.back()});
    return *this;
  }
  Items& Real(float x) {
    list_.push_back({Format_IO::Out_Item::Kind::Real4, 0, static_cast<double>(x), {}});
    return *this;
  }
  Items& Integer(int n) {
    list_.push_back({Format_IO::Out_Item::Kind::Integer, n, 0.0, {}, sizeof(int)});
    return *this;
  }
  void Put(int unit, std::string_view format) const {
    for (const std::string& r : Format_IO::Write_Records(format, std::span(list_)))
      File_Units::Write_Line(unit, r);
  }

 private:
  std::deque<std::string> texts_;
  std::vector<Format_IO::Out_Item> list_;
};

// Slots first..last of a slot table (values or codewords).
template <class T, int N>
std::vector<T> Slot_Range(const Data_Model::Slots<T, N>& s, int first, int last) {
  std::vector<T> v;
  for (int i = first; i <= last; ++i) v.push_back(s[i]);
  return v;
}

// The slots of scale factors 1..24 of an integrated-intensity phase.
using Data_Model::Phase_Slot::Scale_Factor_Slots;
// Scale factors first..last of a phase-parameter table.
std::vector<float> Scale_Factors(const Data_Model::Slots<float, Data_Model::MPAR>& s, int first,
                                 int last);
// The domain-fraction lines of n domains (fraction k is scale factor
// k + 1), of values or of codewords.
void Write_Domain_Fractions(const Data_Model::Slots<float, Data_Model::MPAR>& s, int n);

// The site multiplicity m of an atom in its phase's group and its
// occupation number Occ / (m / M).
void Set_Site(Data_Model::Engine_Records& R, int phase, Data_Model::Atom_Param_Record& a);

// The global number of atom i of a phase.
inline int Atom_Number(Data_Model::Engine_Records& R, int phase, int i) {
  return Data_Model::Phase_Atom_Offset(R, phase) + i;
}

// The patterns in use.
inline int Pattern_Count(Data_Model::Engine_Records& R) { return Data_Model::Global(R).NPATT; }
inline bool Contributes(Data_Model::Engine_Records& R, int phase, int pattern) {
  return Data_Model::Phase_Pattern(R, phase, pattern).Phase_Contributes != 0;
}

// Magnetic phase kinds: |JBT| 1, 5, 10 and 15.
inline bool Is_Magnetic_Phase(int jbt) {
  const int a = jbt < 0 ? -jbt : jbt;
  return a == 1 || a == 5 || a == 10 || a == 15;
}

// The element symbol of an atom for its mass (two characters, the second
// blank unless a letter) and the factor of its mass: from the scattering
// type, for kind 1 without its first character, for kind 4 from the label
// (the factor then parameter 20 unless the type is "MULT").
struct Element_Mass {
  std::string symbol;
  float factor = 1.0f;
};
Element_Mass Element_And_Mass_Factor(const Data_Model::Atom_Param_Record& a);

// Steps of the atom part of a phase.
void Write_Initial_Atoms(Data_Model::Engine_Records& R, int phase);
void Write_Ordinary_Atoms(Data_Model::Engine_Records& R, int phase);
void Write_Magnetic_Heading(Data_Model::Engine_Records& R, int phase);
void Write_Magnetic_Atoms(Data_Model::Engine_Records& R, int phase);
void Write_Combined_Atoms(Data_Model::Engine_Records& R, int phase);
void Write_Rigid_Body_Atoms(Data_Model::Engine_Records& R, int phase);
void Write_Symmetry_Modes(Data_Model::Engine_Records& R, int phase);
void Write_Atom_Extra_Lines(Data_Model::Engine_Records& R, const Data_Model::Atom_Param_Record& a);
void Write_Harmonics_Set(const Data_Model::SASH_Record& s, std::string_view head,
                         std::string_view line, std::string_view row);
void Write_Site_Information(Data_Model::Engine_Records& R, int phase,
                            const Data_Model::Atom_Param_Record& a);
void Write_Multiple_Cell(Data_Model::Engine_Records& R, int phase);
void Scale_Layer_Coordinates(Data_Model::Engine_Records& R, int phase);
bool Rigid_Body_Flag(std::string_view label);
void Write_Cell_Content(Data_Model::Engine_Records& R, int phase);
void Write_Propagation_Vectors(Data_Model::Engine_Records& R, int phase);
void Write_Soft_Constraints(Data_Model::Engine_Records& R, int phase);
std::string Name_Without_Phase_Suffix(std::string_view name);
void Select_Calculation_Modes(Data_Model::Engine_Records& R);
void List_Calculation_Modes(Data_Model::Engine_Records& R);
void Write_Domain_Blocks(int unit, const Data_Model::MagDom_Record& d, bool translations);
void Open_Domain_File(Data_Model::Engine_Records& R, int phase);
// The numbers of the first and last reflection of a phase in a pattern's
// list (last < first when it has none).
void Reflection_Range(Data_Model::Engine_Records& R, int phase, int pattern, int& first, int& last);
// The cylinder-absorption coefficients of a time-of-flight pattern whose
// absorption correction needs them (profile 4 or above 7).
void Cylinder_Absorption(Data_Model::Engine_Records& R, int phase, int pattern);
// The plot window of pattern k inside its range less the excluded regions
// at its ends.
void Clip_Plot_Window(Data_Model::Engine_Records& R, int k);
// The anomalous-table column 1..5 of a phase in pattern k: from the
// wavelength of its integrated intensities, else `pattern_column`.
int Anomalous_Column(Data_Model::Engine_Records& R, int phase, int k, int pattern_column);
// The magnetic form factor of every orbital or multipole atom of the phase
// at sin(theta)/lambda = 0.01 .. 1.00, as the cycles start with it.
void Write_Initial_Multipole_Form_Factors(Data_Model::Engine_Records& R, int phase, int pattern);
void Apply_Scale_Estimate(Data_Model::Engine_Records& R, int pattern,
                          const std::array<float, Data_Model::NPHT>& g);

}  // namespace Run_Setup::Internal
