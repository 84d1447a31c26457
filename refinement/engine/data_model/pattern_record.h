// Pattern_Record: everything the engine keeps for one pattern slot, in the
// pattern's job, instrument, range, background and output lines, its global
// parameters, the values taken from its resolution file, its intensity
// corrections and its agreement figures.  The engine holds one per pattern
// slot (Data_Model::Pattern(p), p = 1..80); the data-file name and
// extension of a pattern are in Run_Services::Front_End_State.
//
// Defaults are the member values, with three that only pattern 1 has (set by
// Run_Setup::Init_Globals): Lambda1 1.54056, Lambda2 1.54439 and Ratio
// (1.0, 0.5).
#pragma once

#include <string>

#include <vector>

#include "engine/data_model/calculation_records.h"
#include "engine/data_model/engine_limits.h"

namespace Data_Model {

// The refinable global parameters of the pattern: value, codeword and
// parameter number per slot 1..NGL (1 zero shift, 2-3 SyCos/SySin or
// Dtt1/Dtt2, 4-8 time-of-flight constants, 9 Lambda or 2 sin(theta) of the
// bank, 10-12 microabsorption, 13 + k background coefficient k, 291-300 the
// additional background profiles).
using Global_Parameter_Values = Slots<float, NGL>;
using Global_Parameter_Numbers = Slots<int, NGL>;

// The intensity-correction table of a pattern (its ".cor" file, used when
// ICORR is 1 or 2): two columns of up to 150 entries.
inline constexpr int Max_Correction_Entries = 150;
struct Intensity_Correction {
  int Entries = 1;      // number of entries read
  int Layout_Kind = 1;  // layout kind of an ICORR = 2 file
  int Further = 0;      // the further integer of an ICORR = 2 file
  Slots<float, Max_Correction_Entries> First_Column = Ones();
  Slots<float, Max_Correction_Entries> Second_Column = Ones();

  static Slots<float, Max_Correction_Entries> Ones() {
    Slots<float, Max_Correction_Entries> s;
    s.fill(1.0f);
    return s;
  }
  bool operator==(const Intensity_Correction&) const = default;
};

// Agreement figures of the pattern (profile R-factors, chi-squared and the
// correlated-residual factor).
struct Pattern_Statistics {
  float Rp = 0.0f;
  float Rwp = 0.0f;
  float Rexp = 0.0f;  // expected Rwp
  float Chi2 = 0.0f;
  float Scor = 0.0f;
  bool operator==(const Pattern_Statistics&) const = default;
};

struct Pattern_Record {
  static constexpr std::size_t File_Name_Width = 512;
  static constexpr std::size_t Line_Width = 512;

  int Pattern_Used = 0;  // flag of the NPATT line: 1 refined, 0 excluded
  float W_PAT = 0.0f;    // weight of the pattern (W_PAT line)

  // Job line.
  int JOBTYP = 2;         // Job
  int NPROF = 7;          // Npr: default profile function
  int NBCKGD = 0;         // Nba, without its sign
  int NBCKGD_Sign = 0;    // the sign of Nba
  int NEXCRG = 0;         // Nex: excluded regions, at most IEXCL
  int NSCAT = 0;          // Nsc: additional scattering-factor sets
  int NORI = 0;           // Nor: preferred-orientation model
  int IWGT = 0;           // Iwg: weighting scheme
  int ILOR = 0;           // Ilo
  int IRESO = 0;          // Res: kind of resolution file
  int ISTEP = 0;          // Ste
  int IXUNIT = 0;         // Uni: 0 2theta, 1 time of flight, 2 energy, 10 integrated intensities
  int ICORR = 0;          // Cor
  int Anm = 0;            // Anm
  bool Int_Flag = false;  // Int: a pattern of integrated intensities

  // Output line ("!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana").
  int IOT = 0;  // Ipr, also the per-cycle option
  int IPL = 0;  // Ppl
  int IPC = 1;  // Ioc
  int LST1 = 0, LST2 = 0, LST3 = 0;
  int PL_PRF = 1;  // Prf
  int INSTR = 0;   // Ins: data-file format
  int JLKH = 0;    // Hkl
  int JFOU = 0;    // Fou
  int IANALY = 0;  // Ana

  // Instrument lines.
  float Lambda1 = 0.0f;
  float Lambda2 = 0.0f;
  Slots<float, 2> Ratio{};  // [2] is the intensity ratio of the second wavelength
  int Lambda2_UVW = 0;      // 1 when the ratio read was negative
  float Bkpos = 40.0f;
  float Wdt = 8.0f;
  float Cthm = 0.91f;
  float muR = 0.0f;
  float muR_2nd = 0.0f;  // "2nd-muR"
  int Iabscor = 2;
  float AsyLim = 0.0f;
  float Rpolarz = 0.0f;
  float PSD = 0.0f;
  float Sent0 = 0.0f;

  // Range and plot range.
  float Thmin = 1.0f;
  float Step = 0.02f;
  float Thmax = 150.0f;
  float Th1_TOF1 = 0.0f;  // "2Th1/TOF1"
  float Th2_TOF2 = 0.0f;  // "2Th2/TOF2"

  // Background points and excluded regions.
  Slots<float, IBACP + 1> Bkg_Position{};
  Slots<float, IEXCL> Excl_Low{};
  Slots<float, IEXCL> Excl_High{};

  Global_Parameter_Values GLB_Value{};
  Global_Parameter_Values GLB_Code{};
  Global_Parameter_Numbers GLB_Number{};

  // Files of the pattern as the control file gives them.
  std::string irf_name;  // instrumental resolution file
  std::string Spr_File;  // profile-intensity file of simulated annealing

  // The VARY and FIX lines found after the instrument block, kept verbatim.
  std::string Vary_Line;
  std::string Fix_Line;
  bool Vary_Flag = false;
  bool Fix_Flag = false;

  // Instrumental terms of the resolution file, to which a phase's refined
  // shifts are added.
  bool Irf_SigGam_List = false;  // sigma and gamma interpolated from a list
  bool Irf_AlpBet_List = false;  // alpha and beta interpolated from a list
  float Instr_Sig2 = 0.0f, Instr_Sig1 = 0.0f, Instr_Sig0 = 0.0f;
  float Instr_Gam2 = 0.0f, Instr_Gam1 = 0.0f, Instr_Gam0 = 0.0f;
  float Instr_Alph0 = 0.0f, Instr_Beta0 = 0.0f, Instr_Alph1 = 0.0f, Instr_Beta1 = 0.0f;
  float Instr_Alph0t = 0.0f, Instr_Beta0t = 0.0f, Instr_Alph1t = 0.0f, Instr_Beta1t = 0.0f;

  // ---- the pattern in the calculation: points, background model, species,
  // agreement (structure factors, profiles and cycles) ----
  int NPTS = 0;                   // points of the pattern
  bool Constant_Step = true;      // point i lies at Thmin + (i - 1) Step
  bool Displacement_Law = false;  // SyCos multiplies cos 2theta (else cos theta)
  bool Background_Interpolated = false;
  bool Background_Tabulated = false;     // BK holds the background (set by the cycle loop)
  bool Background_File_Refined = false;  // background file with refined scale and shift
  int More = 0;  // the pattern's More option: 2 or 3 adds the user-given background profiles
  std::vector<std::vector<float>> Background_Profiles;  // [profile - 1][point - 1]
  float Fourier_Window = 0.0f;                          // of the Fourier-filtered background
  float Exclusion_Margin = 0.0f;  // widens the excluded regions for the Bragg R-factors
  float Pattern_Ymax = 0.0f;      // largest observed count
  float Counting_Factor = 1.0f;   // of weighting scheme 1
  int Calc_Mode = 0;              // calculation mode of the cycles
  int Npts_Used = 0;              // points not excluded, in the last cycle
  int Npts_Bragg = 0;             // of them, the points with reflections
  Species_Table_Record Species{};
  Pattern_Agreement Agreement{};

  Intensity_Correction Correction{};
  Pattern_Statistics Statistics{};

  bool operator==(const Pattern_Record&) const = default;
};

}  // namespace Data_Model
