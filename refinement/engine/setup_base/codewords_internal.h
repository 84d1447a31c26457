// What the sources of the codeword module share: one refinable quantity as
// its three cells, the walk over all of them in the order of automatic
// numbering, and the decoding of one quantity.
#pragma once

#include <algorithm>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/magdom_record.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/data_model/record_declarations.h"

namespace Run_Setup::Codeword_Detail {

using namespace Data_Model;

// The cells of one refinable quantity; the number is an integer cell, or
// a real one for the magnetic-domain populations.
struct Quantity {
  float& value;
  float& code;
  int* number_int = nullptr;
  float* number_real = nullptr;

  int Number() const { return number_int ? *number_int : static_cast<int>(*number_real); }
  bool Has_Number() const { return number_int ? *number_int != 0 : *number_real != 0.0f; }
  void Set_Number(int n) {
    if (number_int)
      *number_int = n;
    else
      *number_real = static_cast<float>(n);
  }
};

inline Quantity Atom_Quantity(Data_Model::Engine_Records& R, int atom, int k) {
  Atom_Param_Record& a = Atom(R, atom);
  return {a.Atom_Values[k], a.Atom_Codes[k], &a.Atom_Numbers[k]};
}
inline Quantity Kvec_Quantity(Data_Model::Engine_Records& R, int phase, int v, int c) {
  Phase_Record& ph = Phase(R, phase);
  return {ph.Kvec_Values(v, c), ph.Kvec_Codes(v, c), &ph.Kvec_Numbers(v, c)};
}
inline Quantity Domain_Quantity(MagDom_Record& m, int d, int c) {
  return {m.Population(d, c), m.Population_Code(d, c), nullptr, &m.Population_Number(d, c)};
}
inline Quantity Phase_Quantity(Data_Model::Engine_Records& R, int phase, int k, int pattern) {
  Phase_Pattern_Record& pp = Phase_Pattern(R, phase, pattern);
  return {pp.Phase_Values[k], pp.Phase_Codes[k], &pp.Phase_Numbers[k]};
}
inline Quantity Global_Quantity(Data_Model::Engine_Records& R, int k, int pattern) {
  Pattern_Record& p = Pattern(R, pattern);
  return {p.GLB_Value[k], p.GLB_Code[k], &p.GLB_Number[k]};
}

// The extents the walks use, bounded by the slots of the records whatever
// the counts say.
inline int Patterns_In_Use() { return std::clamp(Limits().NPAT, 0, Pattern_Slots); }
inline int Phases_In_Use(Data_Model::Engine_Records& R) {
  return std::clamp(Global(R).NPHASE, 0, NPHT);
}
inline int Vectors_Of(Data_Model::Engine_Records& R, int phase) {
  return std::clamp(Phase(R, phase).Nvk, 0, N_EQ);
}
// The phase's domain set, or null.
inline MagDom_Record* Domains_Of(Data_Model::Engine_Records& R, int phase) {
  const int m = Phase(R, phase).MagDom_Index;
  return m >= 1 && m <= Max_MagDom_Records ? &MagDom_Records(R)[m] : nullptr;
}
inline int Domain_Count(const MagDom_Record& m) {
  return std::clamp(m.Domain_Count, 0, Max_Domains);
}
// First and last atom slot of a phase (an empty range when the atom list
// would pass NATS).
inline void Atom_Range(Data_Model::Engine_Records& R, int phase, int& first, int& last) {
  first = Phase_Atom_Offset(R, phase) + 1;
  last = std::min(first - 1 + std::max(Phase(R, phase).Nat, 0), NATS);
}

// Calls f(quantity) for every refinable quantity in the order of automatic
// numbering: the global parameters of the patterns in use, then for each
// phase its phase parameters (pattern by pattern), vector components,
// domain populations and atoms.  f returns false to stop the walk.
template <class F>
bool For_Each_Quantity(Data_Model::Engine_Records& R, F&& f) {
  const int npat = Patterns_In_Use();
  for (int p = 1; p <= npat; ++p)
    for (int k = 1; k <= NGL; ++k)
      if (!f(Global_Quantity(R, k, p))) return false;
  for (int i = 1; i <= Phases_In_Use(R); ++i) {
    for (int p = 1; p <= npat; ++p)
      for (int k = 1; k <= MPAR; ++k)
        if (!f(Phase_Quantity(R, i, k, p))) return false;
    for (int v = 1; v <= Vectors_Of(R, i); ++v)
      for (int c = 1; c <= 3; ++c)
        if (!f(Kvec_Quantity(R, i, v, c))) return false;
    if (MagDom_Record* m = Domains_Of(R, i))
      for (int d = 1; d <= Domain_Count(*m); ++d)
        for (int c = 1; c <= 2; ++c)
          if (!f(Domain_Quantity(*m, d, c))) return false;
    int first = 0, last = 0;
    Atom_Range(R, i, first, last);
    for (int a = first; a <= last; ++a)
      for (int k = 1; k <= NAT_P; ++k)
        if (!f(Atom_Quantity(R, a, k))) return false;
  }
  return true;
}

// Decodes one quantity: number and multiplier into its cells, VALX(n) set
// from the first quantity of n with a positive multiplier and a value
// above 1e-6.  False, with the error list set, when the number passes
// MaxPARAM.
bool Decode_Quantity(Quantity q, int& highest);

}  // namespace Run_Setup::Codeword_Detail
