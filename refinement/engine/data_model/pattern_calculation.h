// Pattern_Calculation: what the numerical core (the profiles, the peak
// parameters, the broadening, the per-reflection terms and the structure
// factors) is given for one pattern of a run.
//
// The core reads the run's records through the const references here and
// writes only what it returns and what this record passes it: the
// pattern's columns of the dynamic arrays ((., p) of REFS, FF, CORR, YC,
// VAR, ...), the derivative vector and normal equations of the caller, and
// the shaped objects' table.  Two patterns of one run may therefore be
// computed at once, each from its own Pattern_Calculation with its own
// derivative vector and normal equations (and its own Cycle_State).
//
// The readers, the set-up and the front ends reach the records through
// their one accessor; Run_Pattern_Calculation makes this record from it
// for the cycle loop and the callers outside the core.
#pragma once

#include <span>

#include "engine/data_model/calculation_records.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/record_declarations.h"

namespace Data_Model {

// The records are named here only (record_declarations.h); a source
// includes the headers of those it reads.

struct Pattern_Calculation {
  int p = 0;  // the pattern, 1..NPAT
  const Engine_Records& records;
  const Global_Control& global;
  const Pattern_Record& pattern;
  const Slots<Phase_Record, NPHT>& phases;
  const Slots<Phase_Pattern_Record, NPHT>& phase_patterns;  // of pattern p, by phase
  const Slots<Atom_Param_Record, NATS>& atoms;
  const Dynamic_Limits& limits;
  // The per-reflection and per-point arrays: the core writes their column p.
  Dynamic_Arrays& arrays;
  // DERIV(q) = deriv[q - 1], q = 1..MaxPARAM; VX(q) = vx[q - 1]; RJAC(i, l)
  // = rjac[(l - 1) MaxPARAM + i - 1] (the upper triangle is added to).
  std::span<float> deriv;
  std::span<float> vx;
  std::span<float> rjac;
  // The shaped objects of the cycle and the positions of the mode phases,
  // made at their first use in a cycle.
  Object_Table_Record& objects;
};

// Pattern p of the records R (the process's without R), the run's arrays,
// and DERIV, VX and RJAC of the run's arrays.
Pattern_Calculation Run_Pattern_Calculation(Engine_Records& R, int p);
Pattern_Calculation Run_Pattern_Calculation(int p);

// The same records and arrays with the caller's own derivative vector,
// normal equations and objects table (another thread's).
Pattern_Calculation With_Own_Outputs(const Pattern_Calculation& c, std::span<float> deriv,
                                     std::span<float> vx, std::span<float> rjac,
                                     Object_Table_Record& objects);

// Whether every atom of `phase` is a species of pattern c.p with
// coefficient form factors: a positive species number (not a unit
// scatterer, a shaped object or a harmonic shell) whose form factor the
// pattern does not tabulate.
bool Coefficient_Scatterers(const Pattern_Calculation& c, int phase);

}  // namespace Data_Model
