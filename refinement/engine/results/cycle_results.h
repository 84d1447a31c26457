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
#pragma once

namespace Results {

// `final` is 0 in an ordinary cycle and 123 in the pass after convergence.
void Cycle_Results(int cycle, int final);

}  // namespace Results
