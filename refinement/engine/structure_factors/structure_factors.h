// Structure_Factors: the scattering data of the chemical species of a run,
// the tabulated form factors, and the structure factors of crystal phases
// whose sites may be shaped objects (spheres, shells, cylinders, boxes,
// spheroids, harmonic shells, refinable anomalous scatterers).
//
//   Scattering_Factors, Xray_Scattering_Lookup   the species table of each
//                         pattern (Pattern_Record::Species) and the species
//                         numbers of the atoms, with their listing
//   Form_Factor_Table_Value   linear interpolation in a tabulated form factor
//   Object_Phase_Sf, Object_Phase_Sf_Alt   |F|^2 of one reflection, with
//                         the derivatives of the atom parameters in DERIV
//   Object_Form_Factor, Object_Shape_Amplitude, Box_Form_Factor,
//   Harmonic_Shape_Form_Factor   the amplitudes of the special sites
//
// Conventions
// - Patterns, phases, atoms, species and parameter slots count from 1, as
//   the control file and the listings count them.  Atoms are numbered over
//   all phases (Data_Model::Phase_Atom_Offset).
// - The listing lines go to the run's listing (the unit of run-file kind
//   2), progress and stop lines through the message services.  Every
//   failure found here is fatal: a message and the end of the program.
// - Derivatives of an atom parameter are written times the multiplier of
//   its code (Atom_Codes after decoding), as its shift is applied.
// - The squared structure factor is the average of |F(h)|^2 and |F(-h)|^2,
//   anomalous terms included; single-crystal intensities (|Irf| 4 and
//   |iPow| <= 1) take A^2 + B^2.
#pragma once

#include <array>
#include <span>
#include <string_view>
#include <vector>

#include "engine/data_model/calculation_records.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/pattern_calculation.h"
#include "engine/data_model/pattern_record.h"

namespace Structure_Factors {

using Real3 = std::array<float, 3>;
// Derivatives of a site amplitude by the site's parameter slot (element
// k - 1 for slot k).
using Site_Derivatives = std::array<float, Data_Model::NAT_P>;

// ---- scattering data per chemical species ------------------------------------

// The 15 codes of shaped objects, special sites (1-8) and refinable magnetic
// form-factor models (9-15), in the order the species routines number them.
inline constexpr std::array<std::string_view, 15> Object_Kind_Codes = {
    "SPHS", "PARA", "ELLI", "CYLI", "SASH", "TORE", "SPHE", "ANOM",
    "MPOL", "DIPO", "QUAD", "HXAP", "OCTU", "DISP", "MULT"};
// Position 1..15 of a 4-character type in Object_Kind_Codes, 0 when none.
int Object_Kind_Position(std::string_view type);

// The species number of atom a in pattern p (negative for a special site, 0
// a unit scatterer), and that of its magnetic form factor.  These and the
// species builders below work on records R (the run set-up's); their forms
// without R on the process's records.
int& Atom_Species_Number(Data_Model::Engine_Records& R, int p, int a);
int& Atom_Magnetic_Species_Number(Data_Model::Engine_Records& R, int p, int a);
int& Atom_Species_Number(int p, int a);
int& Atom_Magnetic_Species_Number(int p, int a);

// Builds the species of one phase in one pattern: job 1 or 3 neutron data
// (scattering lengths, then magnetic form factors for magnetic phases),
// otherwise X-rays (4 electrons); `anomalous_column` 1..5 (0: no anomalous
// terms).  Phases must come in increasing order within a pattern.  The
// library's element, anomalous, X-ray and magnetic tables must be filled.
void Scattering_Factors(Data_Model::Engine_Records& R, int pattern, int phase, int atom_count,
                        int additional_count, int anomalous_column, int job);
void Scattering_Factors(int pattern, int phase, int atom_count, int additional_count,
                        int anomalous_column, int job);
// Fills coefficients 1..11 of an additional scattering factor from the
// X-ray table by its label (f' and f'' stay as given).
void Xray_Scattering_Lookup(Data_Model::Engine_Records& R, int slot, int pattern);
void Xray_Scattering_Lookup(int slot, int pattern);

// ---- tabulated form factors ----------------------------------------------------

// The table of additional species `species` of `pattern` at x = 2000
// sin(theta)/lambda; `value` keeps the caller's preset when no interval
// holds x (a NaN).
void Form_Factor_Table_Value(const Data_Model::Species_Table_Record& table, float x, int species,
                             float& value);
void Form_Factor_Table_Value(int pattern, float x, int species, float& value);

// The real scattering factor (f' included) of species `species` of the
// pattern of c at s2 = (sin theta/lambda)^2, as the structure factors of
// this module take it: the table when the pattern has tabulated species,
// else the coefficients, turned into electron scattering for |Jtyp| 4 of
// `phase`.
float Species_Scattering_Factor(const Data_Model::Pattern_Calculation& c, int phase, int species,
                                float s2);

// cos and sin of 2 pi t(i) for i < n, n a multiple of 4, four at once:
// within 1e-7 of the library's for |t| up to 50 cycles, no call per term.
void Cos_Sin_Cycles(const float* t, float* c, float* s, std::size_t n);
// cos and sin of the angles x(i) (radians), i < n, n a multiple of 4, in
// double precision (within 1e-13 of the library's for |x| up to 1000) four
// at once.
void Cos_Sin_Radians(const float* x, double* c, double* s, std::size_t n);

// ---- structure factors ---------------------------------------------------------

// Scratch of the structure-factor routines, kept by a caller that computes
// many reflections so that nothing is allocated per reflection.
struct Sf_Workspace {
  struct Atom_Sums {
    float P = 0, Q = 0, U = 0, V = 0, g = 0, e = 0;
    int first_term = 0, term_count = 0;  // derivative terms of the atom
  };
  struct Derivative_Term {
    int slot = 0;  // parameter slot of the atom (1..64)
    float dP = 0, dQ = 0, dU = 0, dV = 0;
  };
  std::vector<Atom_Sums> atoms;
  std::vector<Derivative_Term> terms;
  std::vector<float> species_f, species_f2;
  std::vector<char> species_done;
  // The phase 2 pi (h' x + h t) of every atom and operator, and its cosine
  // and sine, in the order of the atoms and their operators.
  std::vector<float> phase_arg, cos_phase, sin_phase;
  // The searches' magnetic form factors: element (form_factor_top - r) nat
  // + j - 1 for reflection r and atom j; empty elsewhere, where the
  // magnetic routines compute their own.
  std::span<const float> magnetic_form_factors;
  int form_factor_top = 0;
};

// |F|^2 (times the phase's intensity multiplier) of reflection `reflection`
// of pattern c.p, phase `phase` with the first `nsym` operators and its `n`
// atoms after `offset`; `centro_code` 1 accumulates the sine sums.  Reads
// the records of c; writes ASFA, BSFA (and FHASEN when asked for) of the
// pattern's column, adds the atom derivatives to c.deriv, and sets up the
// shaped objects and mode positions of the cycle in c.objects.  Without a
// workspace the call makes its own.
void Object_Phase_Sf(const Data_Model::Pattern_Calculation& c, int reflection, int phase, int nsym,
                     int n, int offset, int centro_code, const Real3& h, float s2, float& f2,
                     Sf_Workspace* work = nullptr);
// Object_Phase_Sf of a phase whose every atom is a species of the pattern
// with coefficient form factors (none tabulated, no special sites; see
// Coefficient_Scatterers): the same values and derivatives without the
// branches of the others.
void Sf_Fast(const Data_Model::Pattern_Calculation& c, int reflection, int phase, int nsym, int n,
             int offset, int centro_code, const Real3& h, float s2, float& f2, Sf_Workspace& work);
// The positions of the atoms of a symmetry-mode phase (job type 6) for the
// cycle, once (c.objects.Mode_Phases[phase], Done): each atom displaced by
// the modes that name it, amplitude times coefficient times vector.
void Build_Mode_Positions(const Data_Model::Pattern_Calculation& c, int phase, int n, int offset);
// The same for a phase whose positions are built from symmetry-mode
// amplitudes (job type 6).
void Object_Phase_Sf_Alt(const Data_Model::Pattern_Calculation& c, int reflection, int phase,
                         int nsym, int n, int offset, int centro_code, const Real3& h, float s2,
                         float& f2, Sf_Workspace* work = nullptr);

// ---- amplitudes of special sites -------------------------------------------------

// The amplitude of the special site `atom` (species number `species` < 0)
// at h' (the indices times the operator's rotation); the derivative
// vectors (null when not wanted) are zeroed first.
void Object_Form_Factor(const Data_Model::Pattern_Calculation& c, int phase, int species, int atom,
                        float s2, const Real3& h, float& f_re, float& f_im, Site_Derivatives* d_re,
                        Site_Derivatives* d_im);

// Derivatives of Object_Shape_Amplitude: alpha, beta, gamma, dim1..dim6,
// w1..w3 (for "ELLI" dim4 carries d/de).
using Shape_Derivatives = std::array<float, 12>;
struct Shape_Parameters {
  float alpha = 0, beta = 0, gamma = 0;
  std::array<float, 6> dim{};
  float e = 0;
  std::array<float, 3> w{};
};
// The amplitude of a "CYLI", "PARA" or "ELLI" body for the scattering
// vector q (Cartesian, length Q) at polar angles theta_q, phi_q in the body
// frame; F is left as it was for any other kind.
void Object_Shape_Amplitude(std::string_view kind, const Shape_Parameters& s, float Q,
                            float theta_q, float phi_q, bool derivatives, const Real3& q, float& F,
                            Shape_Derivatives& dF);
// The amplitude of a box of half-edges a, b, c and its derivatives.
void Box_Form_Factor(float& F, float Q, float a, float b, float c, float theta, float phi,
                     float& da, float& db, float& dc, float& dtheta, float& dphi, bool derivatives);

// The amplitude of a "SASH" site: a thin shell whose density is expanded in
// real spherical or cubic harmonics.
void Harmonic_Shape_Form_Factor(const Data_Model::Pattern_Calculation& c, int phase, int species,
                                int atom, float s2, const Real3& h, float& f_re, float& f_im,
                                Site_Derivatives* d_re, Site_Derivatives* d_im);

}  // namespace Structure_Factors
