// The instrumental resolution files (".irf") as the fitting dialogs read
// them: a keyword reader of its own, one "given" flag per keyword.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace Dravelin {

struct Irf_Resolution {
  bool Jobt_Given = false, Prof_Given = false, Geom_Given = false, Thrg_Given = false,
       Six_Values_Given = false, Wave_Given = false, Cthm_Given = false, Rkk_Given = false,
       Asym_Given = false, Tofrg_Given = false, Sigma_Given = false, D2tot_Given = false,
       Alfbe_Given = false, Alfbt_Given = false, Twoth_Given = false, D2tof_Given = false,
       Gamma_Given = false;
  std::string Irf_Title;  // 150
  int Ireso = 0, Job_Code = 0, Prof_Function = 0, Geom_Code = 0, Irf_Integer = 0,
      N_Six_Lines = 0;
  float Geom_Param = 0, Cthm = 0, Rkk = 0, Twoth = 0;
  std::array<float, 2> Asym{}, D2tof{};
  std::array<float, 3> Prof_Params{}, X_Range{}, Wave{}, Sigma_Coeffs{}, Gamma_Coeffs{};
  std::array<float, 4> D2tot{}, Alfbe{}, Alfbt{};
  std::array<std::array<float, 6>, 2> Six_Values{};
  std::array<std::array<float, 3>, 60> Irf_Table{};
  int Irf_Table_Rows = 0;  // rows filled (further three-number lines are dropped)
  bool operator==(const Irf_Resolution&) const = default;
};
Irf_Resolution& Resolution();

// Reads name + ".irf" into Resolution() (reset first).  status 0 when read
// to its end; 1 when it cannot be opened or its first line read, with the
// message to show.
void Read_Irf_File(std::string_view name, int& status, std::string& message);

}  // namespace Dravelin
