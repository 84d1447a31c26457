// Global_Search: the searches for a starting structure on integrated
// intensities, simulated annealing (Cry 3) and Monte Carlo sampling (Cry 2),
// with what they share.
//
//   (search_terms.h: the scattering-factor cache and the nuclear sum)
//   Sa_Cost               the annealing cost of a configuration: R(F^2) in
//                         per cent, a reduced chi^2, or R of powder clusters
//   Sa_Parameter_Map, Sa_Trial_Step, Sa_Gather_Values, Sa_Set_Parameter
//                         where a search parameter lives and how a step moves it
//   Store_Solution, Restore_Best_Solution, Random_Configuration
//                         the solution store (Solution_RF2, SOLUC)
//   Write_Solution_Files  "<code><n>.so": the best configurations in the
//                         layout of the control file's phase blocks
//   Simulated_Annealing, Monte_Carlo_Search   the two searches of a run
//
// Conventions
// - Single precision.  Patterns, phases, reflections and parameter numbers
//   count from 1.  The integrated intensities of a pattern lie at the top of
//   its reflection arrays, phase 1 highest; a search walks a phase's
//   reflections from its highest index (`first`) down to `last`.
// - The places of a phase, in their visiting order: the 64 atom columns of
//   each atom, the phase's 1800 phase parameters of the pattern, the first
//   then second population of each magnetic domain.  The first place of a
//   search parameter takes its value; every later place moves by its own
//   multiplier times the shift of the first.
// - Every routine works on the records R it is given (the run's): the
//   places it moves, the costs it stores and the files it writes are those
//   of R; the calculation c handed with R is one of R's patterns
//   (Run_Pattern_Calculation(R, p)).  The dynamic arrays are the run's.
// - The searches stop through Run_Services::Fatal_Stop when a cache does not
//   fit; nothing else stops them.
#pragma once

#include <array>
#include <vector>

#include "engine/data_model/engine_limits.h"
#include "engine/data_model/pattern_calculation.h"
#include "engine/data_model/record_declarations.h"
#include "engine/integrated/search_terms.h"
#include "engine/run/slot_tables.h"

namespace Global_Search {

// The cost of a store position that no configuration filled.
inline constexpr float Sentinel_Cost = 9.9999e34f;
// The cost given to a configuration whose cost is undefined (a zero
// denominator, a NaN): larger than any real cost, below the sentinel.
inline constexpr float Undefined_Cost = 1.0e30f;

// ---- the annealing cost ----------------------------------------------------------

// The cost of the phase's current configuration over reflections first down
// to last (FF of each stored; scales rescaled when Nscalef is not 0; with
// `plot` the observed and calculated pairs go to Y, YC, TXV of the pattern
// and their count to Plot_Point_Count).  A configuration whose cost is undefined gets
// Undefined_Cost.  The rescaled scales and the clusters' calculated values
// are written into R, whose pattern c is.
float Sa_Cost(Data_Model::Engine_Records& R, const Data_Model::Pattern_Calculation& c, int phase,
              int atom_offset, int first, int last, float sum_obs, bool plot = false);
// The number of pairs the last cost with `plot` put into Y, YC and TXV.
int& Plot_Point_Count();

// ---- parameter places ---------------------------------------------------------------

// Where each search parameter lives: entry i of one of the three lists holds
// its first place (atom place 65 g + column, phase place the slot number,
// domain place d or M + d); count(i) > 0 the number of atom places, < 0 minus
// the number of phase or domain places, 0 none.  Further places follow from
// entry N + 1 on, one running position shared by the three lists.
struct Sa_Place_Lists {
  std::vector<int> atom, phase, domain;  // index 1..
  std::vector<int> count;                // index 1..N
};
Sa_Place_Lists Sa_Parameter_Map(Data_Model::Engine_Records& R, int pattern, int phase, int nat,
                                int atom_offset, int n);
// Applies `step` to every place of search parameter i (the further places
// read from `position` on, which advances past them).  A domain population
// is moved against its balancing population; the step is halved while the
// balancing one would leave 0..1, at most until it is zero (no move then);
// `halved` tells whether it was.
void Sa_Trial_Step(Data_Model::Engine_Records& R, int pattern, int phase, int i, int& position,
                   const Sa_Place_Lists& lists, float& step, bool& halved);
// DVX(p) = the value of the first place of every parameter number p of the
// phase.
void Sa_Gather_Values(Data_Model::Engine_Records& R, int pattern, int phase, int atom_offset,
                      int nat);
// Parameter b takes the value v at its first place (old value in DERIV(b),
// SHF(b) the shift), its other places follow.
void Sa_Set_Parameter(Data_Model::Engine_Records& R, int pattern, int phase, int atom_offset,
                      int nat, int b, float v);

// ---- the solution store ---------------------------------------------------------------

// The costs of the stored solutions 1..NSOL, ascending (the run's; the
// configurations are SOLUC's columns).
Data_Model::Slots<float, Data_Model::NSOL>& Solution_RF2();

void Random_Configuration(Data_Model::Engine_Records& R, int pattern, int phase, int atom_offset,
                          int nat);
// The phase's current configuration becomes solution `slot` (1..Nsolu), the
// ones from there on moving down; a non-zero print flag lists it on the screen.
void Store_Solution(Data_Model::Engine_Records& R, int pattern, int slot, int configuration,
                    int phase, int atom_offset, int nat, float cost, int print);
void Restore_Best_Solution(Data_Model::Engine_Records& R, int pattern, int phase, int atom_offset,
                           int nat);
// The value of the first place of parameter p in the phase (0 and false when
// it has none).
bool First_Place_Value(Data_Model::Engine_Records& R, int pattern, int phase, int atom_offset,
                       int nat, int p, float& value);

// ---- scenes -------------------------------------------------------------------------------

// The current structure of `phase` as a scene on `unit`: title, group, cell,
// box, one line per atom (its position, displaced by the cycle's symmetry
// modes, and the scene part of its comment with a colour name turned into
// its r g b 1.0), then the BOND, CONN and POLY lines of the comments.
// Nothing for a phase without atoms.
void Sa_Scene_Current(const Data_Model::Pattern_Calculation& c, int phase, int atom_offset, int unit);

// Every atom of `phase` at every position of its orbit, after a line of
// three blanks; only the first such list of the program (the first frame of
// an annealing movie) carries the atoms' types and labels.
void Write_Orbit_List(Data_Model::Engine_Records& R, int phase, int atom_offset, int unit);

// The current magnetic configuration of `phase` as a frame of the
// annealing movie on `unit`: the first time for the phase its operator count
// and symbols ("MULT", "SYMM"), then every time the count of the operator
// list and, for each magnetic atom (N_type 1), each distinct image in the
// cell ("ATOM" line, for the atoms of the first propagation vector) with
// the Fourier component of its moment and its phase ("Sk_j" line).
void Sa_Magnetic_Frame(Data_Model::Engine_Records& R, int phase, int atom_offset, int unit);

// ---- solution files ------------------------------------------------------------------

void Write_Solution_Files(Data_Model::Engine_Records& R, int pattern);

// ---- the searches -----------------------------------------------------------------------

// Stops the run, naming the phase, when a phase of integrated intensities
// in the pattern has a job type whose intensities the searches cannot make
// (they have 0, 1, 4, 5, 6 and 10).
void Check_Search_Phases(Data_Model::Engine_Records& R, int pattern);
// The searches of a run on its records R (the run driver's), pattern
// `pattern`; the annealing over the first n search parameters.
void Simulated_Annealing(Data_Model::Engine_Records& R, int pattern, int n);
void Monte_Carlo_Search(Data_Model::Engine_Records& R, int pattern);

}  // namespace Global_Search
