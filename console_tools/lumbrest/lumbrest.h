// Lumbrest: the search for the propagation vectors k that index a list of
// satellite peaks.  One run fills one Lumbrest_State from the keyword input
// file and then searches the special vectors and a grid of k.
#pragma once

#include <array>
#include <ostream>
#include <string>
#include <vector>

namespace Lumbrest {

inline constexpr int Max_Obs = 80;
inline constexpr int Max_Matches = 24;
inline constexpr int Max_Solutions = 6000;
inline constexpr int Max_Parents = 50000;
// The most points of the k-vector grid a search visits (some 460
// divisions of each of three ranges; the default grid has 201^3).
inline constexpr long long Max_Grid_Points = 100'000'000;
inline constexpr float Unused_R = 30.0f;

using Vec3 = std::array<float, 3>;

struct Match_Table {
  std::array<int, Max_Obs> N_Match{};
  std::array<std::array<int, Max_Matches>, Max_Obs> Match_Index{};  // 0-based indices
};

struct Lumbrest_State {
  // Input values.
  std::string Title_Text;
  int Lattice_Code = 1;
  int Harmonic_Order = 0;
  int Solutions_Kept = 10;
  bool Commensurate_Only = false;
  bool Long_Output = false;
  bool Short_Output = true;
  float Wavelength = 1.0f;
  float Dtt1 = 0.0f;
  float Peak_Tolerance = 0.3f;
  bool Cw_Data = true;
  bool Tof_Data = false;
  std::array<float, 6> Cell_Params{};
  Vec3 K_Min{0, 0, 0};
  Vec3 K_Max{1, 1, 1};
  std::array<int, 3> K_Div{200, 200, 200};
  // Observed peaks.
  int N_Obs = 0;
  std::array<float, Max_Obs> X_Obs{}, Dstar_Obs{}, Dstar_Err{};
  float R_Expected = 0, R_Accept = 0;
  // Search arrays.
  std::vector<std::array<int, 3>> Parent_Hkl;
  int N_Parents = 0;
  std::vector<float> Dstar_Calc = std::vector<float>(Max_Parents);
  int N_Calc = 0;
  Match_Table Match;
  std::vector<Vec3> Best_K;
  std::vector<float> Best_R;
  Match_Table Best_Match;
  std::vector<float> Best_Dstar_Calc;
  int Accepted_Count = 0;
  // Files.
  std::string Input_Name, Output_Name;
};

// The input file named by State.Input_Name into State; the echo goes to
// Listing, messages to Terminal.  False (with the message written) on any
// failure.
bool Read_Lumbrest_Input(Lumbrest_State& State, std::ostream& Listing, std::ostream& Terminal);
// The same on the text of a file.
bool Read_Lumbrest_Text(const std::vector<std::string>& Lines, Lumbrest_State& State,
                        std::ostream& Listing, std::ostream& Terminal);

// R_Expected = 100 sum of the windows over the positions of the peaks, and
// R_Accept twice that.
void Set_Expected_R(Lumbrest_State& State);
// True when every peak has a calculated position in its window.
bool Match_Satellites(Lumbrest_State& State, int N_Calc, int N_Obs);
// The R-factor in percent of the recorded match.
float Satellite_R_Factor(const Lumbrest_State& State, int N_Obs);
// Puts (K, R) into the ranked list; Inclusive: a tie with the first entry
// goes first.
void Insert_Solution(Lumbrest_State& State, float R, const Vec3& K, bool Inclusive, float& R_Best);

// The whole search after a successful read.  Peaks at the positions of
// parent reflections (k = 0) are set aside as the structure's own first,
// unless all are.
void Search_K_Vectors(Lumbrest_State& State, std::ostream& Listing, std::ostream& Terminal);

// The satellite positions of K (and its harmonic when Harmonic) for the
// parents of State, with the reciprocal metric G* (a*², b*², c*², 2a*b*cosγ*,
// 2a*c*cosβ*, 2b*c*cosα*).
void Satellite_Positions(Lumbrest_State& State, const std::array<float, 6>& Metric, const Vec3& K,
                         bool Harmonic);

// The program: names from the argument (or asked on In), the run, the final
// Enter.  Returns the exit status.
int Lumbrest_Main(int Argc, char** Argv, std::istream& In, std::ostream& Terminal);

}  // namespace Lumbrest
