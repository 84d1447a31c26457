// The run-wide records that the atom block of a control file fills: the
// SASH records (a scattering density given by spherical-harmonic or orbital
// index terms in a local frame) and the multipole records (Slater exponents
// and the local frame of an atom), each numbered across the whole reading;
// an atom's Spc holds the number of its record.
#pragma once

#include <string>

#include "engine/data_model/engine_limits.h"
#include "engine/data_model/record_declarations.h"

namespace Data_Model {

inline constexpr int Max_SASH_Records = 50;
inline constexpr int Max_SASH_Terms = 12;
inline constexpr int Max_Multipole_Records = 50;

struct SASH_Record {
  static constexpr std::size_t Kind_Width = 4;
  std::string Kind;  // "ylmp" or "klj", lower case
  int N = 0;         // number of terms
  Table<int, 3, Max_SASH_Terms> Index{};
  Real33 Frame{};
  bool operator==(const SASH_Record&) const = default;
};

struct Multipole_Record {
  static constexpr std::size_t Frame_Text_Width = 80;
  int Frame_Mode = 0;      // -1 when the local frame is given by atom labels
  std::string Frame_Text;  // the frame line given by labels
  Slots<int, 6> Exponents{};
  float Angle = 0.0f;  // rotation to the local orthogonal frame
  Real3 Axis{};
  Real33 Frame_Matrix{};
  bool operator==(const Multipole_Record&) const = default;
};

struct Atom_Block_Records {
  int SASH_Count = 0;
  Slots<SASH_Record, Max_SASH_Records> SASH{};
  int Multipole_Count = 0;
  Slots<Multipole_Record, Max_Multipole_Records> Multipole{};
  bool operator==(const Atom_Block_Records&) const = default;
};

// The run's form-factor blocks (engine_records.h holds them).
Atom_Block_Records& Atom_Blocks();
Atom_Block_Records& Atom_Blocks(Engine_Records& R);

}  // namespace Data_Model
