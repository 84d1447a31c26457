// Atom_Param_Record: one slot of the atom list that all phases share
// (n = 1..NATS).  The atoms of phase 1 come first, then those of phase 2,
// and so on: the atoms of phase i are the slots after Nat(1) + ... +
// Nat(i - 1) (Data_Model::Phase_Atom_Offset).
#pragma once

#include <string>

#include "engine/data_model/engine_limits.h"
#include "engine/data_model/record_declarations.h"

namespace Data_Model {

// The per-propagation-vector lines of an atom of a |JBT| 15 phase: line j
// fills slots 7j+12 .. 7j+18, so that 64 slots hold six of them.
inline constexpr int Max_K_Lines = 6;

struct Atom_Param_Record {
  static constexpr std::size_t Label_Width = 6;
  static constexpr std::size_t Typ_Width = 4;
  static constexpr std::size_t Comment_Width = 80;

  std::string Atom_Label;
  std::string Typ;  // scattering type or record kind ("SASH", "MULT", ...)
  int N_t = 0;      // kind of the atom: 2 to 5 select betas and further atom kinds
  // First and last operator of the atom in the structure factor of its
  // phase; 0 in either means all of them, Fin below In none.
  int In = 0;
  int Fin = 0;
  int Spc = 0;  // Spc field, or the number of the atom's SASH or multipole record
  int Mag = 0;
  int Vek = 0;
  int Nki = 0;
  std::string Atom_Comment;  // text from the first "#" of the atom line

  // The atom's parameters: value, codeword and parameter number by slot
  // (1-5 X Y Z Biso Occ, 6-11 the two moment triples, 12 the magnetic
  // phase, 13-18 beta11..beta23, 19 on form-factor and further parameters).
  Slots<float, NAT_P> Atom_Values{};
  Slots<float, NAT_P> Atom_Codes{};
  Slots<int, NAT_P> Atom_Numbers{};

  // Species of the atom in the scattering table of each pattern (column 1;
  // negative for a shaped object) and its second column.
  Table<int, 2, Pattern_Slots> Atom_Species_Index{};

  // ---- set by the run set-up (phase side) --------------------------------------
  float Covalent_Radius = 0.0f;    // of the atom's element (1.4 when not tabulated)
  int Site_Multiplicity = 0;       // positions of the atom's orbit in the cell
  float Occupation_Number = 0.0f;  // Occ / (m / M), divided by the phase's occupation scale
  // An atom of a rigid group whose angles the set-up turned into radians
  // (Rigid_Angles_To_Radians); the control-file reader clears it.
  bool Rigid_Angles_In_Radians = false;
  // ---- filled by the phase-block readers ---------------------------------------
  // Mag and Vek of each per-propagation-vector line.
  Slots<int, Max_K_Lines> K_Line_Mag{};
  Slots<int, Max_K_Lines> K_Line_Vek{};

  bool operator==(const Atom_Param_Record&) const = default;
};

// The record of atom slot n of the run (engine_records.h holds them).
Atom_Param_Record& Atom(int n);
Atom_Param_Record& Atom(Engine_Records& R, int n);

// S(i) = Nat(1) + ... + Nat(i - 1): the atoms of phase i are the slots
// S(i) + 1 .. S(i) + Nat(i).  Phase_Atom_Offset(NPHASE + 1) is the number of
// atoms in use.
int Phase_Atom_Offset(int i);
int Phase_Atom_Offset(const Engine_Records& R, int i);

}  // namespace Data_Model
