// The records of the calculation of a run: what the structure-factor,
// profile and least-squares code of the engine reads and keeps beside the
// control-file records.
//
//   Species_Table_Record      per pattern: the chemical species of the run's
//                             atoms and their scattering data (with the
//                             tabulated form factors)
//   Pattern_Agreement         per pattern: the residual sums and agreement
//                             factors of one cycle, over all points and over
//                             the points with Bragg contributions
//   Profile_Shape_State       per phase and pattern: the shape of the current
//                             reflection's profile and the Pearson VII
//                             constants
//   Mode_Amplitude_Record,
//   Restraint_Statistics      per phase
//   Object_Table_Record       run-wide: the shaped objects set up in a cycle
//   Tabulated_Profile_Record  run-wide: the numerical profile (profile 8)
//
// Defaults are the member values (Run_Setup::Init_Globals brings every
// record back to them at each reading of a control file).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/data_model/engine_limits.h"
#include "engine/data_model/record_declarations.h"

namespace Data_Model {

inline constexpr int N_FORM = 60;  // slots of a species' coefficient block (or table)

// Slots of the coefficient block of an X-ray or electron species: a1, b1, a2,
// b2, a3, b3, a4, b4, c, then f(0) and Z.
inline constexpr int Coef_F0_Slot = 10;
inline constexpr int Coef_Z_Slot = 11;

// The species of one pattern.  Labels are 4-character fields compared byte
// for byte (blank-padded); the first |NSCAT| slots are the control file's
// additional scattering factors.
struct Species_Table_Record {
  static constexpr std::size_t Label_Width = 4;
  int Count = 0;
  Slots<Fixed_Text<Label_Width>, N_SPE> Label{};
  Slots<float, N_SPE> Real_Part{};             // Fermi length, or f'
  Slots<float, N_SPE> Imag_Part{};             // f''
  Table<float, N_FORM, N_SPE> Coefficients{};  // (k, species)
  Slots<int, N_SPE> Type_Code{};               // of an additional scattering factor
  // Form_Factor_Table: point count and abscissas (2000 sin(theta)/lambda);
  // the values are coefficient slots 1..count of the species.
  Slots<int, N_SPE> Table_Points{};
  Table<float, N_FORM, N_SPE> Table_Abscissa{};
  bool operator==(const Species_Table_Record&) const = default;
  // Species s of a pattern whose form factors are tabulated (nscat < 0:
  // the first -nscat species) takes its values from the table.
  bool Tabulated(int nscat, int s) const { return nscat < 0 && s <= -nscat && Table_Points[s] >= 1; }
};

// Sums and factors of one set of points of a pattern (Pattern_Residual_Sums,
// Pattern_Statistics); R-factors in per cent.
struct Agreement_Sums {
  float Sum_Ydif = 0.0f;      // sum |yo - yt|
  float Sum_Yobs = 0.0f;      // sum yo
  float Sum_Ycal = 0.0f;      // sum yt
  float Sum_wYobs2 = 0.0f;    // sum yo^2/sigma^2
  float Residual = 0.0f;      // S = sum (yo - yt)^2/sigma^2
  float Sum_Ynet = 0.0f;      // sum (yo - bk)
  float Sum_wYnet2 = 0.0f;    // sum (yo - bk)^2/sigma^2
  float Deviance = 0.0f;      // 2 sum [yo ln|yo/yt| - (yo - yt)]
  float Sum_Inv_Ycal = 0.0f;  // (sum 1/yt)/6
  float DW_Numerator = 0.0f;  // sum (d_i - d_prev)^2
  // Derived values.
  float Rp = 0.0f, Rwp = 0.0f;      // not corrected for background
  float Rp_c = 0.0f, Rwp_c = 0.0f;  // conventional (background subtracted)
  float Durbin_Watson = 0.0f;
  int N_P = 0;  // |N - P|
  float Rexp = 0.0f;
  float Rexp_c = 0.0f;  // stored by the listing
  float Chi2 = 0.0f;
  float N_Sigma = 0.0f;
  float DW_Expected = 0.0f;
  float Deviance_Chi2 = 0.0f;
  bool operator==(const Agreement_Sums&) const = default;
};

struct Pattern_Agreement {
  Agreement_Sums All{};    // every point outside the excluded regions
  Agreement_Sums Bragg{};  // the points with at least one reflection
  float Scor = 0.0f;
  bool operator==(const Pattern_Agreement&) const = default;
};

// The shape values of a phase in a pattern, set for each reflection before
// its profile is evaluated, and the Pearson VII constants of the phase.
struct Profile_Shape_State {
  float ETA_SHAPE = 0.0f;    // eta (profiles 4, 5, 7, 11 left, 12) or the exponent m (6)
  float ETA_SHAPE_R = 0.0f;  // eta of the right side (profile 11)
  float PVII_ROOT = 0.0f;
  float PVII_DNORM = 0.0f;
  float PVII_DEXP = 0.0f;
  float PVII_FACTOR = 0.0f;
  float PVII_DLOGNORM = 0.0f;
  float PVII_4W2 = 0.0f;
  float PVII_NORM = 0.0f;
  bool operator==(const Profile_Shape_State&) const = default;
};

// The amplitude of one mode, its refined-parameter number and the
// multiplier of its code.
struct Mode_Amplitude_Record {
  float Amplitude = 0.0f;
  int Number = 0;
  float Multiplier = 0.0f;
  bool operator==(const Mode_Amplitude_Record&) const = default;
};

// The statistics of one kind of soft restraints of a phase in a cycle.
struct Restraint_Statistics {
  int Applied = 0;
  float Mean_wr2 = 0.0f;  // sum w r^2 / n
  float Rms_r = 0.0f;     // sqrt(sum r^2 / n)
  bool operator==(const Restraint_Statistics&) const = default;
};
inline constexpr int Restraint_Distance = 1, Restraint_Angle = 2, Restraint_Moment = 3;

// The shaped objects of a cycle, by global atom number.
inline constexpr int Max_Objects = 100;
struct Object_Entry {
  int Set_Up = 0;
  float Alpha = 0.0f, Beta = 0.0f, Gamma = 0.0f;
  Slots<float, 6> Dim{};
  float E = 0.0f;  // axial ratio
  Slots<float, 3> W{};
  Real33 M{};  // orientation matrix
  bool operator==(const Object_Entry&) const = default;
};
// The working positions of a phase built from symmetry modes (job type 6),
// rebuilt once per phase and cycle: per atom of the phase its position and,
// per refined mode, the derivative of the position by the mode amplitude.
struct Mode_Phase_State {
  bool Done = false;  // cleared by the cycle loop at the start of every cycle
  int Modes = 0;
  std::vector<std::array<float, 3>> Position;  // [atom of the phase - 1]
  std::vector<float> dPosition;                // [((atom - 1) * Modes + mode - 1) * 3 + k - 1]
  bool operator==(const Mode_Phase_State&) const = default;
};

struct Object_Table_Record {
  Slots<Object_Entry, Max_Objects> Entry{};
  int Set_Up_Cycle = 0;  // cycle of the last set-up
  bool Banner_Written = false;
  Slots<Mode_Phase_State, NPHT> Mode_Phases{};
  bool operator==(const Object_Table_Record&) const = default;
};

// The numerical profile of profile 8: columns for a list of 2theta values,
// each tabulated at common abscissas u = delta/H.
inline constexpr int Max_Profile_Columns = 25;
inline constexpr int Max_Profile_Abscissas = 150;
struct Tabulated_Profile_Record {
  int Columns = 0;
  Slots<float, Max_Profile_Columns> Two_Theta{};
  int Abscissas = 0;
  Slots<float, Max_Profile_Abscissas> U{};
  Table<float, Max_Profile_Abscissas, Max_Profile_Columns> Value{};  // (abscissa, column)
  bool operator==(const Tabulated_Profile_Record&) const = default;
};

// The shaped objects of the run's cycle and its numerical profile
// (engine_records.h holds them).
Object_Table_Record& Cycle_Objects();
Object_Table_Record& Cycle_Objects(Engine_Records& R);
Tabulated_Profile_Record& Profile_Table();
Tabulated_Profile_Record& Profile_Table(Engine_Records& R);

}  // namespace Data_Model
