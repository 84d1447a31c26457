// The peaks selected on the plot and their files for the indexing
// programs: a free list, the propagation-vector search program's ".sat",
// and the inputs of DICVOL06 (".dic"), ITO15 (".ito") and TREOR90
// (".inp").  The peaks belong to profile 1 of the list.
#pragma once

#include <array>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace Dravelin {

inline constexpr int Max_Peaks = 200;
struct Peak_Table {
  int N_Peaks = 0;
  std::array<float, Max_Peaks> Peak_Pos{}, Peak_Int{}, Peak_Bgr{};
};
Peak_Table& Peaks();

// "dd/mm/yyyy at hh:mm:ss " with blanks, not zeros, before single digits.
std::string Peak_File_Date(const std::tm& when);

// The wavelengths by peak type (1 single, 2 Cu, 3 Mo, 4 Co doublets):
// that of the DICVOL06 and TREOR90 dialogs (ito false) or of the ITO15
// dialog, and DICVOL06's "! WAVE:" line (lambda1, lambda2, ratio).
float Preset_Wavelength(int peak_type, float lambda1, bool ito);
std::array<float, 3> Dicvol_Wave_Line(int peak_type, float lambda1);

// The dialogs' answers.
struct Lumbrest_Input {
  std::string title, space_group, cell, tolerance, k_range, divisions, wavelength;
  int output = 1;  // 1 short, 2 long, 3 none
  bool special_k = false;
};
// The dialog's presets from profile 1's title, scattering variable and wavelength.
Lumbrest_Input Lumbrest_Preset(std::string_view title, std::string_view scat_var, float lambda1);

struct Dicvol_Input {
  std::string title;
  int lines = 0, itype = 2;
  std::array<int, 6> systems{1, 1, 1, 1, 0, 0};  // cubic ... triclinic
  float amax = 25, bmax = 25, cmax = 25, volmin = 0, volmax = 2500, bemin = 90, bemax = 125;
  float wave = 0, weight = 0, density = 0, density_error = 0, eps = 0.03f, fom = 10;
  int impurities = 0, zero_search = 0, zero_refinement = 1, dicvol06 = 0;
};
struct Ito_Input {
  std::string title;
  float wave = 0, zero = 0;
};
struct Treor_Input {
  std::string title;
  int spacing = 2;  // 1 theta, 2 two-theta, 3 d-spacing
  float edge = 20, volume = 1500, beta = 125, wave = 0, zero = 0, fom = 10;
};

// The lines of each layout.  `data_file` is profile 1's directory,
// separator and name; `file`, `instrument` its name and instrument.
std::vector<std::string> Free_Peak_Lines(const Peak_Table& t, std::string_view data_file,
                                         std::string_view instrument);
std::vector<std::string> Lumbrest_Lines(const Peak_Table& t, const Lumbrest_Input& in,
                                        std::string_view scat_var, std::string_view x_space,
                                        std::string_view data_file, std::string_view date);
std::vector<std::string> Dicvol_Lines(const Peak_Table& t, const Dicvol_Input& in,
                                      const std::array<float, 3>& wave_line, std::string_view file,
                                      std::string_view instrument, std::string_view date);
std::vector<std::string> Ito_Lines(const Peak_Table& t, const Ito_Input& in);
std::vector<std::string> Treor_Lines(const Peak_Table& t, const Treor_Input& in);

}  // namespace Dravelin
