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
#include <vector>

#include "engine/data_model/calculation_records.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/record_declarations.h"

namespace Data_Model {

// ---- records of the control file's closing blocks -----------------------------

inline constexpr int Max_Restraint_Terms = 10;  // coefficients of one linear restraint
inline constexpr int Max_Switch_Coefficients = 12;
inline constexpr int Max_Content_Species = 16;

// One set of linear restraints: the linear combination of refined
// parameters sum(Coefficient(j) * parameter Parameter(j)) held near Value
// within Sigma.
struct Linear_Restraint {
  static constexpr std::size_t Identifier_Width = 8;
  std::string Identifier;
  int N_Terms = 0;
  float Value = 0.0f;
  float Sigma = 0.0f;
  float Calculated = 0.0f;  // current value of the combination
  Slots<float, Max_Restraint_Terms> Coefficient{};
  Slots<int, Max_Restraint_Terms> Parameter{};
  bool operator==(const Linear_Restraint&) const = default;
};

// One entry of the profile-intensity file (".spr") of simulated annealing:
// an observed intensity over a run of overlapping reflections, with one
// factor per reflection.
struct Profile_Intensity_Record {
  float yobs = 0.0f;
  float ycal = 0.0f;
  float backg = 0.0f;
  float sigma2 = 0.0f;
  float Cluster_Position = 0.0f;
  int NRef = 0;                     // reflections of the cluster, last - first + 1
  int Last_Position = 0;            // max(MaxREFLT - last, 0) + 1
  int First_Position = 0;           // max(MaxREFLT - first, 0) + 1
  std::vector<float> jLPC_x_Omega;  // one factor per reflection
  bool operator==(const Profile_Intensity_Record&) const = default;
};

struct Profile_Intensity_Data {
  int N_Clusters = 0;
  int Reflections_Given = 0;  // the second number of the file's line 2
  float Sum_Yobs = 0.0f;
  float Mean_Sigma2 = 0.0f;
  std::vector<Profile_Intensity_Record> Clusters;
  bool operator==(const Profile_Intensity_Data&) const = default;
};

// One chemical species of the CONTENT command of a phase.
struct Content_Species {
  static constexpr std::size_t Symbol_Width = 2;
  std::string Symbol;  // element symbol as the element table writes it
  int Count = 0;
  int Element_Index = 0;  // atomic number in the element table
  bool operator==(const Content_Species&) const = default;
};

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

  // ---- the cycles ----
  bool Conv_By_Shifts = true;  // convergence judged on the shifts (else on chi-squared)
  int Current_Cycle = 0;
  // The least-squares cycle the run is at, or ended at: Current_Cycle
  // becomes NCY when the cycles converge, this one stays (0 before the
  // cycles and in the searches).
  int Last_Cycle = 0;
  float Weighted_Residual_Total = 0.0f;  // sum over patterns of W_PAT sum w (yo - yc)^2
  float Condition_Number = 0.0f;
  float Chi2_Linear_Restraints = 0.0f;

  // ---- filled by the control-file reader ---------------------------------------
  // The chi-squared of the head comment "! Current global Chi2 (Bragg
  // contrib.) = " of the file read; Chi2_Not_Read when the file has none.
  static constexpr float Chi2_Not_Read = 1.0e8f;
  float Previous_Chi2 = Chi2_Not_Read;
  // Run-wide results of the phase blocks.
  bool Domains_Present = false;           // some phase has magnetic domains (N_Domains)
  bool Soft_Constraints_Present = false;  // some phase has Dis, Ang or Mom
  int Integrated_Intensities = 0;         // 1 when some phase works on integrated intensities
  int N_Content = 0;                      // species of the last CONTENT command
  Slots<Content_Species, Max_Content_Species> Content{};
  // Simulated annealing (Nconfg above holds NCyclM).
  float T_ini = 0.0f;
  float Anneal = 0.0f;
  float Accept = 0.0f;           // kept without its sign
  bool Accept_Negative = false;  // the file gave Accept negative
  int NumTemps = 0;
  int NumThCyc = 0;
  int InitConf = 0;
  int Seed_Random = 0;
  Slots<int, 8> Seed_Words{};  // the seed words of the random generator
  int NAlgor = 0;
  int Var_Real_Imag = 0;  // "Var-Real/Imag"
  Slots<int, Max_Switch_Coefficients> RealImag_Switch_List{};
  Profile_Intensity_Data Profile_Intensities{};
  // Single-crystal calculation (Lambda, itypd and ipow are those of phase 1
  // in pattern 1).
  float Polarp = 0.0f;
  float Polarm = 0.0f;
  bool UB_mat = false;  // a UB matrix is given
  Real33 UB_matrix{};   // (row, column)
  Slots<Linear_Restraint, N_LINC> Linear_Restraints{};

  // ---- set by the run set-up (phase side) --------------------------------------
  // Use of the propagation vectors of the phase last set up (a vector
  // equivalent to an earlier one is not used).
  Slots<bool, N_EQ> K_Vector_Used{};
  // Read by the cycles after each cycle; a profile-matching phase of fixed
  // scale clears it.
  int Cycle_Scale_Flag = 1;
  // ---- reflections ----
  int Debug_Pcr_Listing = 0;  // unit of "debug_PCR.lst" ("print_pcr"), 0 when off
  // The nuclear-structure-factor flag of the last integrated-intensity file
  // read (with Polarp and Polarm above, which that file sets too).
  int Nuclear_Flag = 0;
  // The cylinder-absorption coefficients c1..c10 of the time-of-flight
  // absorption, for a = g/2 of the last pattern that asked for them.
  Slots<float, 10> Cyl_Abs_Coeffs{};

  // ---- filled by the phase-block readers ---------------------------------------
  bool Modes_Present = false;  // some phase is described by symmetry modes

  bool operator==(const Global_Control&) const = default;
};

// The run's control record (engine_records.h holds it).
Global_Control& Global();
Global_Control& Global(Engine_Records& R);

}  // namespace Data_Model
