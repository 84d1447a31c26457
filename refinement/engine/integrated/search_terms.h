// Search_Terms: what the global searches and the simulation of
// single-crystal intensities share to evaluate the same reflections many
// times with changing positions but fixed scattering factors.
//
//   Reciprocal_Metric, Stl2, Scattering_Vector   the metric of a phase and
//                         the scattering vector and s^2 of a reflection
//   Natm_Nref_Check       fills the scattering-factor cache of a phase and a
//                         reflection range (VAR columns 1 and 2) and CORR
//   Sa_Nuclear_Sf         |F|^2 of one reflection from the cache, no derivatives
//   Sim_Sf_Terms          the same for a phase whose atoms are displaced by
//                         symmetry modes
//   Nuclear_Phase, Nuclear_Intensity   the same sum with the atoms gathered
//                         once for many reflections
//
// Conventions
// - Single precision.  The cache row of reflection m of the range
//   first..last and atom j of the phase is (first - m) Nat + j: column 1 the
//   scattering factor, column 2 the magnetic form factor (written only for
//   atoms with a magnetic species).
#pragma once

#include <array>

#include "engine/data_model/engine_limits.h"
#include "engine/data_model/pattern_calculation.h"

namespace Global_Search {

using Real3 = std::array<float, 3>;
using Metric = std::array<std::array<float, 3>, 3>;  // m[i][j]: row i, column j

// The reciprocal-metric matrix of a phase in pattern c.p from its phase
// parameters 6..11: diagonal A B C, (2,3) D, (1,3) E, (1,2) F, lower 0.
Metric Reciprocal_Metric(const Data_Model::Pattern_Calculation& c, int phase);
// s^2 = (sin theta/lambda)^2 = (sum_{i<=j} M_ij h_i h_j)/4.
float Stl2(const Metric& m, const Real3& h);
// The scattering vector of reflection m of pattern c.p for `phase`: its
// indices plus the propagation vector IHKL(m) of the phase.
Real3 Scattering_Vector(const Data_Model::Pattern_Calculation& c, int phase, int m);

// Fills the cache and CORR for reflections first down to last of `phase`
// (atoms atom_offset + 1 ..).  Nat (first - last + 1) above MaxPOINT shows
// the two messages and stops the run.
void Natm_Nref_Check(const Data_Model::Pattern_Calculation& c, int phase, int atom_offset,
                     int first, int last, const Metric& m);
// |F(h)|^2 of reflection m (times the phase's intensity multiplier) from the
// cache filled from `first`; ASFA, BSFA of m stored (added to for Irf 3, -4).
float Sa_Nuclear_Sf(const Data_Model::Pattern_Calculation& c, int first, int m, int phase,
                    int nsym, int nat, int atom_offset, int icent, const Real3& h, float s2);

// The same with the atoms at the positions displaced by the phase's
// symmetry modes: the cycle's table (Build_Mode_Positions), built when its
// flag is clear and kept until the caller clears it.
float Sim_Sf_Terms(const Data_Model::Pattern_Calculation& c, int first, int m, int phase,
                   int nsym, int nat, int atom_offset, int icent, const Real3& h, float s2);

// The atoms and operators of a phase gathered once for the nuclear
// intensities of many reflections (Sa_Nuclear_Sf's sum).
struct Nuclear_Atom {
  float x, y, z, biso, occ, f_im;
  float beta[6];
  bool aniso;
};
struct Nuclear_Phase {
  Nuclear_Phase(const Data_Model::Pattern_Calculation& c, int phase, int nsym, int nat,
                int atom_offset, int icent);
  int nsym = 0, nat = 0;
  bool acentric = false, add_stored = false, pairs_apart = false;
  float multiplier = 1.0f;
  float R[Data_Model::N_EQ][3][3];
  float tr[Data_Model::N_EQ][3];
  Nuclear_Atom atoms[Data_Model::NATS];
};
// The atoms of `n` moved to the displaced positions of the phase's symmetry
// modes (the table built when it is not).
void Displace_By_Modes(Nuclear_Phase& n, const Data_Model::Pattern_Calculation& c, int phase,
                       int atom_offset);
// The intensity of one reflection with the scattering factors f[0..nat-1]
// of its cache row; asfa, bsfa are stored (or, for Irf 3 and -4, added).
float Nuclear_Intensity(const Nuclear_Phase& n, const float* f, const Real3& h, float s2,
                        float& asfa, float& bsfa);


}  // namespace Global_Search
