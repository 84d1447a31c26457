// The peak search of a run and the peaks file.
#include <cmath>
#include <string>
#include <vector>

#include "fourier_job.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"

namespace Fourier_Run {

namespace {

// Images of a refined peak closer than this (A) count as one position.
constexpr double Site_Tolerance = 0.2;

// The fraction of the general position that the site of a peak stands
// for: its images under every operator, those within Site_Tolerance of one
// another (modulo lattice translations) counted once, over the general
// multiplicity.  A refined peak lies a little off the special position it
// marks; an exact comparison would count it as a general one.
float Peak_Site_Fraction(const std::array<float, 3>& p, const ORBX_Space_Groups::SpaceGroup_Record& g,
                         const ORBX_Cell::Cell_Type& cell) {
  if (g.Multiplicity <= 0) return 0.0f;
  std::vector<std::array<double, 3>> kept;
  for (const auto& op : g.Operators) {
    std::array<double, 3> q{};
    for (int r = 0; r < 3; ++r) {
      q[r] = op.Translation[r];
      for (int c = 0; c < 3; ++c) q[r] += op.Rotation[r][c] * static_cast<double>(p[c]);
    }
    bool seen = false;
    for (const auto& k : kept) {
      std::array<double, 3> d{};
      for (int r = 0; r < 3; ++r) d[r] = q[r] - k[r] - std::round(q[r] - k[r]);
      double s = 0.0;
      for (int r = 0; r < 3; ++r) {
        double x = 0.0;
        for (int c = 0; c < 3; ++c) x += cell.Cr_Orth_cel[r][c] * d[c];
        s += x * x;
      }
      if (std::sqrt(s) < Site_Tolerance) {
        seen = true;
        break;
      }
    }
    if (!seen) kept.push_back(q);
  }
  return static_cast<float>(kept.size()) / static_cast<float>(g.Multiplicity);
}

}  // namespace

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
                         Peak_Site_Fraction({p[0], p[1], p[2]}, job.SpG, job.Cell),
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
    out.push_back({p[0], p[1], p[2], p[3]});
  }
  return out;
}

}  // namespace Fourier_Run
