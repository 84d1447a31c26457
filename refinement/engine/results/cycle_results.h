// Results: what the cycle loop hands each cycle's solution to.
//
// Cycle_Results here is the first share of the cycle-results routine: it
// applies the shifts (with the relaxation factors of each family of
// parameters), publishes value, shift and standard deviation per refined
// parameter (VALX, SVALX, DVX), rebuilds the cell of every phase whose
// metric is refined, and writes the agreement factors, the global
// chi-squared and the Bragg R-factors; the parameter listings, the limits
// and the summary blocks of the phases come with the results listing of
// the run.
//
// The limits of refined parameters (Apply_Parameter_Shift, the report of
// the parameters set to a limit) and the eigen-analysis of an atom's
// displacement tensor are the pieces of the cycle results that the phase,
// atom and profile blocks share.
#pragma once

#include <array>

#include "engine/data_model/record_declarations.h"

namespace Profiles {
struct Cycle_State;
}

namespace Results {

// `final_pass` is false in an ordinary cycle and true in the pass after
// convergence, which writes the final tables.  `state` (when given) is the
// cycle loop's: the Bragg R-factors take its point stage's profiles.
// On the records R (the cycles'); without R on the process's.
void Cycle_Results(Data_Model::Engine_Records& R, int cycle, bool final_pass,
                   const Profiles::Cycle_State* state = nullptr);
void Cycle_Results(int cycle, bool final_pass, const Profiles::Cycle_State* state = nullptr);

// value += shift (shift = relaxation x solution(k) x multiplier), kept
// within the limits of parameter k when NUMPAR(k) is set: the first
// quantity of k in a cycle is clipped to a limit it would pass (counted in
// n, recorded in JPOUT(n) as -k below, +k above) and every later quantity
// of k moves by SHF(k) times its own multiplier.  IANA must be cleared at
// the start of the cycle.
void Apply_Parameter_Shift(float& value, float shift, float multiplier, int k, int& n);
// The warning that lists the n parameters set to a limit in this cycle, on
// the listing and, with out_summary, the summary.
void Report_Parameters_Out_Of_Limits(bool out_summary, int n);

// The principal axes of the displacement ellipsoid of an atom of `phase`
// of the records R, from its six beta (11, 22, 33, 12, 13, 23) times 1e4,
// on the listing.
void Displacement_Eigen_Analysis(Data_Model::Engine_Records& R, int phase,
                                 const std::array<float, 6>& beta);

}  // namespace Results
