// The plotter's list of loaded profiles: each profile is a pattern record
// (the library's Diffraction_Pattern) and its companion record (the file it
// came from, its kind, phases, reflections and excluded regions), kept at
// the same index of two parallel lists; and the record operations that the
// openers, the plot and the list commands share.
//
// Indices are 1-based as the user counts profiles: Profiles[k] for k from 1
// to nperfiles; entry 0 is a work entry.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "reflections_patterns/orbx_powder_data.h"

namespace Dravelin {

using ORBX_Powder_Data::Diffraction_Pattern;

inline constexpr int Profile_Capacity = 2000;
inline constexpr int Max_Excluded_Regions = 100;
inline constexpr int Max_Prf_Phases = 16;
inline constexpr const char* Capacity_Message = "The maximum number of profiles has been attained!";

struct Profile_Companion {
  std::string File_Name;    // 250: source file without its directory
  std::string File_Dir;     // 250: its directory (empty when none)
  std::string File_Kind;    // 10: "DATA", "RIETV", "PRF", "MONO", "RAW", "COPY"
  std::string Format_Name;  // 30
  int N_Phases = 0;
  int N_Refl = 0;
  std::vector<int> Phase_Nvk;  // per phase
  // Phase_K_Vectors[phase - 1][vector - 1] = the three components.
  std::vector<std::vector<std::array<float, 3>>> Phase_K_Vectors;
  bool K_Vectors_Allocated = false;  // allocated also when every phase has none
  std::vector<int> Refl_Code;
  std::vector<int> Refl_Kvec;
  std::vector<int> Refl_Phase;
  std::vector<float> Refl_Pos;
  std::vector<std::string> Refl_Label;  // 60 each
  bool Refl_Allocated = false;          // the five reflection arrays exist (maybe empty)
  int N_Excl = 0;
  std::array<float, Max_Excluded_Regions> Excl_Low{};
  std::array<float, Max_Excluded_Regions> Excl_High{};
};

// Title and Scat_Var blank, the header numbers 0, the point arrays released.
void Profile_Reset(Diffraction_Pattern& profile);
// Texts blank, counts 0, the regions 0, every array released.
void Companion_Reset(Profile_Companion& companion);
// Deep copies (the target becomes independent of the source).
void Profile_Copy(const Diffraction_Pattern& source, Diffraction_Pattern& target);
void Profile_Companion_Copy(const Profile_Companion& source, Profile_Companion& target);
// X, Y and Ycalc (those allocated) cut or grown to exactly Npts elements.
void Resize_Profile_Arrays(Diffraction_Pattern& profile);
// Allocates the four reflection arrays empty (pattern openers).
void Empty_Reflections(Profile_Companion& companion);

// The list.
struct Profile_List {
  std::vector<Diffraction_Pattern> Profiles = std::vector<Diffraction_Pattern>(Profile_Capacity + 1);
  std::vector<Profile_Companion> Companions = std::vector<Profile_Companion>(Profile_Capacity + 1);
  std::vector<bool> Rietveld_Flags = std::vector<bool>(Profile_Capacity + 1, false);
  std::vector<bool> Profile_Shown = std::vector<bool>(Profile_Capacity + 1, true);
  int nperfiles = 0;
  bool Uniform_Profiles = false;
  bool Prf_In_Memory = false;
  int ProfilePRFactive = 0;
  // The x-space of the loaded profiles: "----" before the first.
  std::string X_Space_Name = "----";
  // Raw two-axis files: divide the counts by the detectors' efficiencies.
  bool Correct_Efficiency = false;
  // The steps of the last shift of all profiles.
  float Last_Shift_X = 0, Last_Shift_Y = 0;
};
Profile_List& List();

// Sorts entries 1..nperfiles by keys[0..nperfiles-1]: order 1 increasing,
// 2 decreasing, anything else nothing; stable; the keys move with them.
void Sort_Profiles_By_Key(int order, std::vector<float>& keys);
// Every entry back to its initial state, nperfiles 0, x-space "----".
void Reset_All_Profiles();

// Which entry holds the profile read from a profile file: the first of kind
// "PRF" or "MONO" (0 when none); sets Prf_In_Memory and ProfilePRFactive.
void Recompute_Prf_Active();

}  // namespace Dravelin
