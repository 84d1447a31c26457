// Global_Control: the run-wide values of the refinement control file (its
// global flag lines, cycles line and search settings) and the run's
// bookkeeping of refinement codes and chi-squared.
//
// Fields carry the internal names of the run-condition listing; the
// control file's header word is given beside each where it differs.  The
// default member values are the defaults of every reading of a control
// file (Run_Setup::Init_Globals).
#pragma once

#include <string>

#include "engine/data_model/engine_limits.h"

namespace Data_Model {

struct Global_Control {
  static constexpr std::size_t Title_Width = 150;
  std::string Title;  // title line of the control file

  int NPHASE = 1;  // Nph: number of phases
  int IDUM = 0;    // Dum
  int IASG = 0;    // Ias
  int NRELL = 0;   // Nre: number of parameters with limits
  // Cry, the run kind: |ICRYG| 3 simulated annealing, 2 Monte Carlo / grid
  // search, otherwise least squares; 4 also calculates integrated
  // intensities.
  int ICRYG = 0;
  bool Opt = false;  // Opt: optimisations for routine tasks
  bool Aut = false;  // Aut: automatic numbering of refinement codes
  int NPATT = 0;     // number of patterns in use (the NPATT line)
  int MAT = 0;       // Mat
  int NXT = 1;       // Pcr: 0 no control file written, 1 rewrite in place, else a new copy
  int NLIN = 0;      // NLI: number of linear restraints
  int JCIL = 0;      // Rpa
  int JSY = 0;       // Sym
  int ISHOR = 0;     // Sho
  int NCY = 1;       // number of cycles
  float Eps = 0.1f;  // convergence criterion
  float R_at = 1.0f, R_an = 1.0f, R_pr = 1.0f, R_gl = 1.0f;  // relaxation factors
  int NREF_Count = 0;                                        // number of refined parameters
  int Maximum_Lcode = 0;                                     // highest parameter number in use
  bool Codes_Decoded = false;                                // the code tables hold multipliers
  int Plot_Pattern = 1;  // pattern whose plot range Th1_TOF1..Th2_TOF2 gives
  int Nconfg = 0;        // NCyclM of the simulated-annealing / Monte Carlo line
  int Nsolu = 0;
  int Num_Ref = 0;
  int Nscalef = 0;
  int ISwap = 0;
  bool Single_Pattern_Layout = false;  // the file has no NPATT line
  float Chi2_Final = 0.0f;             // current global chi-squared
  float Chi2_Initial = 0.0f;           // chi-squared of the first cycle

  // ---- reflections ----
  int Debug_Pcr_Listing = 0;  // unit of "debug_PCR.lst" ("print_pcr"), 0 when off
  // Of the last integrated-intensity file read.
  float Polarp = 0.0f, Polarm = 0.0f;
  int Nuclear_Flag = 0;
  // The cylinder-absorption coefficients c1..c10 of the time-of-flight
  // absorption, for a = g/2 of the last pattern that asked for them.
  Slots<float, 10> Cyl_Abs_Coeffs{};

  bool operator==(const Global_Control&) const = default;
};

}  // namespace Data_Model
