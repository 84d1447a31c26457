// The calculation record of one pattern of the run (see pattern_calculation.h).
#include "engine/data_model/calculation_records.h"
#include "engine/data_model/pattern_calculation.h"

#include "engine/data_model/engine_records.h"
#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_record.h"

namespace Data_Model {

// Copies no record: the result holds references into r and spans over the run's DERIV, VX and
// RJAC, so it must not outlive them or be kept across a reallocation of those arrays. Arrays() and
// Limits() are not reached through r.
Pattern_Calculation Run_Pattern_Calculation(Engine_Records& r, int p) {
  Dynamic_Arrays& a = Arrays();
  return {.p = p,
          .records = r,
          .global = r.Global,
          .pattern = r.Patterns[p],
          .phases = r.Phases,
          .phase_patterns = r.Phase_Patterns[p],
          .atoms = r.Atoms,
          .limits = Limits(),
          .arrays = a,
          .deriv = a.DERIV.All(),
          .vx = a.VX.All(),
          .rjac = a.RJAC.All(),
          .objects = r.Objects};
}

Pattern_Calculation Run_Pattern_Calculation(int p) { return Run_Pattern_Calculation(Records(), p); }

// Only the three spans and the objects table are replaced; `arrays` is still shared, so concurrent
// callers must work on different patterns.
Pattern_Calculation With_Own_Outputs(const Pattern_Calculation& c, std::span<float> deriv,
                                     std::span<float> vx, std::span<float> rjac,
                                     Object_Table_Record& objects) {
  return {.p = c.p,
          .records = c.records,
          .global = c.global,
          .pattern = c.pattern,
          .phases = c.phases,
          .phase_patterns = c.phase_patterns,
          .atoms = c.atoms,
          .limits = c.limits,
          .arrays = c.arrays,
          .deriv = deriv,
          .vx = vx,
          .rjac = rjac,
          .objects = objects};
}

bool Coefficient_Scatterers(const Pattern_Calculation& c, int phase) {
  int offset = 0;
  // Atoms of all phases sit in one list, phase after phase: with Nat 3 and 5, phase 2 has offset 3
  // and atoms 4 to 8.
  for (int k = 1; k < phase; ++k) offset += c.phases[k].Nat;
  const Pattern_Record& pr = c.pattern;
  for (int a = offset + 1; a <= offset + c.phases[phase].Nat; ++a) {
    const int s = c.atoms[a].Atom_Species_Index(1, c.p);
    // The sign test comes first, so Tabulated is asked only about positive species numbers.
    if (s <= 0 || pr.Species.Tabulated(pr.NSCAT, s)) return false;
  }
  // Also reached when the phase has no atoms.
  return true;
}

}  // namespace Data_Model
