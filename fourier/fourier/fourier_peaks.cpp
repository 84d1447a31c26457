// The peak search of a run and the peaks file.
#include <string>

#include "fourier_job.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"

namespace Fourier_Run {

void Find_Map_Peaks(Fourier_Job& job) {
  job.Run_Error = false;
  job.Peaks.clear();
  if (job.Peaks_Wanted == 0) {
    Error_Message("Number of peaks to found is zero", Out_Unit);
    job.Run_Error = true;
    return;
  }
  if (job.Peaks_Wanted < 0) {
    Error_Message("The number of peaks to find is negative: " + std::to_string(job.Peaks_Wanted),
                  Out_Unit);
    job.Run_Error = true;
    return;
  }
  std::vector<ORBX_Density_Grids::Map_Peak> found;
  int count = job.Peaks_Wanted;
  ORBX_Density_Grids::Search_Density_Peaks(job.Rho, job.SpG, job.Cell, count, found, true);
  job.Peaks_Wanted = count;
  job.Peaks_Found = count;
  for (int i = 0; i < count; ++i) {
    const auto& p = found[static_cast<std::size_t>(i)];
    job.Peaks.push_back({p[0], p[1], p[2],
                         ORBX_Space_Groups::Site_Occupancy_Factor({p[0], p[1], p[2]}, job.SpG),
                         p[3]});
  }
  const auto status = File_Units::Write_Replacing(Pks_Unit, job.Pks_Name, [&](int unit) {
    Write_Peaks_List(job, unit);
    return true;
  });
  if (status != File_Units::Replace_Status::Replaced) {
    Error_Message("Opening the Peaks Information File: " + job.Pks_Name, Console_Unit);
    job.Run_Error = true;
  }
}

void Write_Peaks_List(const Fourier_Job& job, std::optional<int> unit) {
  const int u = unit.value_or(Console_Unit);
  File_Units::Write(u, "(7x,'Number of Peaks = ',i5)", job.Peaks_Found);
  File_Units::Write_Line(u, " ");
  File_Units::Write(u, "(t8,'Peak',t16,'x/a',t26,'y/b',t36,'z/c',t45,'Occ',t54,'Density')");
  File_Units::Write_Line(u, " ");
  for (int i = 0; i < job.Peaks_Found && i < static_cast<int>(job.Peaks.size()); ++i) {
    const auto& p = job.Peaks[static_cast<std::size_t>(i)];
    const std::string label = "Pk_" + std::to_string(i + 1);
    File_Units::Write(u, "(a11,5f10.4)", std::string(11 - std::min<std::size_t>(11, label.size()), ' ') + label,
                      p[0], p[1], p[2], p[3], p[4]);
  }
}

std::vector<ORBX_Atoms::Map_Peak> Found_Peaks(const Fourier_Job& job) {
  std::vector<ORBX_Atoms::Map_Peak> out;
  for (int i = 0; i < job.Peaks_Found && i < static_cast<int>(job.Peaks.size()); ++i) {
    const auto& p = job.Peaks[static_cast<std::size_t>(i)];
    out.push_back({p[0], p[1], p[2], p[4]});
  }
  return out;
}

}  // namespace Fourier_Run
