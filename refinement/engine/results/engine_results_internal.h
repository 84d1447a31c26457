// What the blocks of one cycle's results share: the switches and units of
// the call, the published flags, the count of parameters set to a limit,
// and the common step that applies one slot's shift.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/data_model/engine_limits.h"
#include "engine/data_model/record_declarations.h"

namespace Results {

// (new value, shift, sigma) of a slot, as the listings show them.
struct Triple {
  float value = 0.0f, shift = 0.0f, sigma = 0.0f;
};

struct Cycle_Context {
  bool out_listing = false, out_summary = false;
  int listing = 0, summary = 0;
  int rpa = 0;  // the parameter file's unit, 0 when its lines are not written
  int n_refined = 0;
  bool limits = false;
  int clipped = 0;
  std::vector<char> published;

  // Applies the shift of the slot (value, parameter number k, multiplier
  // m) with the relaxation factor R and publishes it; a slot without a
  // parameter keeps its value with zero shift and sigma.  `check` (when
  // given) sees the shifted value and its triple before the publication
  // and may fix both (not after a shift under limits).
  Triple Apply(float& value, int k, float m, float R,
               const std::function<void(float& value, Triple& t)>& check = {});

  void L(const std::string& line) const;  // listing, under out_listing
  void S(const std::string& line) const;  // summary, under out_summary
  void P(const std::string& line) const;  // parameter file, under out_summary
  void L(const std::vector<std::string>& lines) const;
  void S(const std::vector<std::string>& lines) const;
  void P(const std::vector<std::string>& lines) const;
};

// The triples of every slot of one atom, by slot (1..NAT_P).
using Atom_Triples = std::array<Triple, Data_Model::NAT_P + 1>;

// The checks of the profile parameters of phase `phase` in a pattern,
// with their screen lines and their listing lines on unit `listing`.
// Check_Profile_Slot: slot `slot` just shifted by `shift`; true when it was
// fixed (value, sigma and the halved multiplier).  Check_Profile_Phase: the
// scale factors, extinction, absorption and preferred-orientation values.
bool Check_Profile_Slot(int slot, const Data_Model::Pattern_Record& pr,
                        const Data_Model::Phase_Pattern_Record& pp, float& value, float shift,
                        float& sigma, float& multiplier, int listing);
void Check_Profile_Phase(int phase, const Data_Model::Pattern_Record& pr,
                         Data_Model::Phase_Pattern_Record& pp, int listing);
// A further parameter's value under the phase's amplitude bound (when its
// switch is set), else unchanged.
float Bound_Further(const Data_Model::Phase_Record& phase, float value);
// The multi-axial March-Dollase model (NORI 2 or 3) after the shifts whose
// triples are `t` (by slot): diverging ratios and fractions put back, the
// last fraction completing the others to 1 (all 1/n when inconsistent),
// and its table on the listing and the summary.
void Multiaxial_MD(const Cycle_Context& c, const Data_Model::Pattern_Record& pr,
                   Data_Model::Phase_Pattern_Record& pp, const std::vector<Triple>& t);
// The micro-structural blocks and the special reflections of a phase in a
// pattern, from the triples `t` (by slot) of its slot update.
void Micro_Structure_Results(Data_Model::Engine_Records& R, const Cycle_Context& c, int pattern,
                             int phase, const std::vector<Triple>& t);

// The blocks of Cycle_Results, in its order, each on the cycle's records R.
void Phase_Results(Data_Model::Engine_Records& R, Cycle_Context& c, int phase);
void Profile_Results(Data_Model::Engine_Records& R, Cycle_Context& c, int pattern, int phase);
void Global_Results(Data_Model::Engine_Records& R, Cycle_Context& c, int pattern);
// The form-factor parameters of the atoms of N_t 4 and 5 of a phase, from
// the triples of its atoms' slots (in the phase's atom order).
void Form_Factor_Results(Data_Model::Engine_Records& R, const Cycle_Context& c, int phase,
                         const std::vector<Atom_Triples>& triples);
// A form-factor slot whose shift would exceed this magnitude keeps its value.
inline constexpr float Form_Factor_Shift_Limit = 10.0f;
// The magnetic block of a magnetic phase (job types 1, 5, and 10 or 15
// with magnetic matrices): domain populations, the relations among the
// moment slots shifted in `triples` restored, their lines with the moduli
// and components derived from them, and the moment restraints.
bool Magnetic_Phase(const Data_Model::Phase_Record& phase);
// The moment slots of an atom of a magnetic phase run from 6 to this slot:
// 15 for user-defined parameters and basis-function coefficients, else 12.
int Last_Moment_Slot(const Data_Model::Phase_Record& phase);
// Whether the magnetic block shifts the moment slots of an atom of a
// magnetic phase (atoms of N_t 0 and 2 carry no moment and are left to the
// phase block).
bool Moment_Atom(const Data_Model::Atom_Param_Record& atom);
void Magnetic_Results(Data_Model::Engine_Records& R, Cycle_Context& c, int phase,
                      std::vector<Atom_Triples>& triples);
// The distance and angle restraints of a phase (listing and summary).
void Restraint_Results(Data_Model::Engine_Records& R, Cycle_Context& c, int phase);
// The general linear restraints of the run (listing; their sums also on
// the summary).
void Linear_Restraint_Results(Data_Model::Engine_Records& R, Cycle_Context& c);

}  // namespace Results
