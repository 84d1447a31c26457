// The space-group test: reading the reflections, their goodness, the
// absences of every setting of the crystal system and the ranking.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>

#include "calculators/veskor/veskor.h"
#include "reflections_patterns/orbx_hkl.h"
#include "symmetry/orbx_cell.h"
#include "symmetry/orbx_group_tables.h"
#include "symmetry/orbx_space_groups.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_numerics.h"
#include "veskor_internal.h"

namespace Veskor {

namespace {

using Internal::Trim;

bool Build_From_Hall(const std::string& hall, ORBX_Space_Groups::SpaceGroup_Record& g) {
  ORBX_Space_Groups::Reset_Symmetry_Error();
  ORBX_Space_Groups::Set_SpaceGroup(hall, g, "HAL");
  return !ORBX_Space_Groups::Symmetry_Error;
}

// Distinct peak positions of a group's reflections up to s_max.
int Peak_Count(const ORBX_Cell::Cell_Type& cell, const ORBX_Space_Groups::SpaceGroup_Record& g,
               float s_max) {
  const int n = ORBX_Hkl::Estimate_Reflection_Count(s_max + 0.1f, cell.volume, std::nullopt,
                                                    std::max(g.Multiplicity, 1));
  std::vector<ORBX_Hkl::Reflection_Record> list(static_cast<std::size_t>(std::max(n, 1)));
  int count = 0;
  ORBX_Hkl::Generate_Hkl_Sorted(cell, g, true, 0.01f, s_max, "s", count, list);
  count = std::min<int>(count, static_cast<int>(list.size()));
  int peaks = 1;
  for (int i = 1; i < count; ++i)
    if (list[i].S - list[i - 1].S >= 1.0e-4f) ++peaks;
  return peaks;
}

// The key of the ranking: the score, higher first; fewer outliers; with
// peaks (powder data) fewer peaks; equal keys keep the table order.  Among
// the settings of one number the peaks do not count: the first of the
// best score stands for the number.
bool Ranks_Before(const Candidate& a, const Candidate& b, bool peaks) {
  if (a.Score() != b.Score()) return a.Score() > b.Score();
  if (a.outliers != b.outliers) return a.outliers < b.outliers;
  if (peaks && a.peaks != b.peaks) return a.peaks < b.peaks;
  return false;
}

}  // namespace

int Candidate::Score() const { return absences - Outlier_Cost * outliers; }

bool Keeps_Metric(const ORBX_Space_Groups::SpaceGroup_Record& g, const ORBX_Cell::Cell_Type& cell) {
  const auto& G = cell.GD;
  const int n = std::min<int>(g.Multiplicity, static_cast<int>(g.Operators.size()));
  for (int k = 0; k < n; ++k) {
    const auto& R = g.Operators[static_cast<std::size_t>(k)].Rotation;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        double m = 0.0;  // (R' G R)_ij
        for (int a = 0; a < 3; ++a)
          for (int b = 0; b < 3; ++b) m += double(R[a][i]) * G[a][b] * R[b][j];
        const double scale = std::sqrt(double(G[i][i]) * G[j][j]);
        if (std::fabs(m - G[i][j]) > Metric_Tolerance * scale) return false;
      }
  }
  return true;
}

System_Range Crystal_System_Range(char letter) {
  switch (letter) {
    case 'M':
      return {"Monoclinic", 15, 162};
    case 'O':
      return {"Orthorhombic", 163, 409};
    case 'T':
      return {"Tetragonal", 410, 494};
    case 'R':
      return {"Trigonal", 495, 526};
    case 'H':
      return {"Hexagonal", 527, 553};
    case 'C':
      return {"Cubic", 554, 612};
    default:
      return {"", 0, -1};
  }
}

Outcome Test_Space_Groups(Veskor_Settings& s, Test_Result& result) {
  result = Test_Result{};
  std::string name = Trim(s.reflections_file);
  if (!s.cif && name.find('.') == std::string::npos) name += ".hkl";
  s.reflections_file = name;
  // Powder data are ranked by sin(theta)/lambda: refuse before any output.
  if (s.powder && !(s.wavelength > 0.0f))
    return {false, Box_Kind::Error,
            "The wavelength must be above zero to rank the settings of powder data"};
  // The cell, needed by powder data, tells the settings that fit it when a
  // single-crystal run has one.
  ORBX_Cell::Cell_Type cell;
  bool with_cell = false;
  if (s.powder || (s.cell[0] > 0.0f && s.cell[1] > 0.0f && s.cell[2] > 0.0f)) {
    ORBX_Cell::Reset_Cell_Error();
    ORBX_Cell::Build_Cell_Metrics({s.cell[0], s.cell[1], s.cell[2]},
                                  {s.cell[3], s.cell[4], s.cell[5]}, cell);
    with_cell = !ORBX_Cell::Cell_Error && cell.volume > 0.0f && std::isfinite(cell.volume);
    if (s.powder && !with_cell) return {false, Box_Kind::Error, "Bad Cell Parameters!"};
  }
  std::vector<std::string> lines;
  if (!File_Units::File_Exists(name) || !Internal::Read_Lines(name, lines))
    return {false, Box_Kind::Error, "Sorry, not found the reflection file " + name};
  // Named here rather than found to hold too few good reflections.
  if (std::string fault = Reflection_File_Fault(lines, name); !fault.empty())
    return {false, Box_Kind::Error, std::move(fault)};
  // The free-format files (free reflections, CIF) read tabs as blanks; the
  // SHELX file is of fixed columns.
  if (!s.powder && s.format_code != 0)
    for (std::string& line : lines) ORBX_Kit::Tabs_To_Blanks(line);
  const std::string report = Trim(s.code) + ".spg";

  Observed_Reflection_Set& set = result.reflections;
  if (s.powder) {
    const Outcome o =
        Read_Powder_Reflections(lines, name, s.maximum_angle, s.fwhm_factor, s.title, set);
    if (!o.ok) {
      File_Units::Write_Replacing(report, std::vector<std::string>{});
      return o;
    }
  } else if (s.format_code == 0) {
    Read_Shelx_Reflections(lines, set);
  } else if (s.format_code == 1) {
    Read_Free_Reflections(lines, set);
  } else {
    Read_Cif_Reflection_Data(lines, set);
  }
  const System_Range sys = Crystal_System_Range(s.crystal_system);
  Report::Header(s, sys, result);

  // Goodness.
  auto& r = set.refl;
  const int count = static_cast<int>(r.size());
  if (s.powder) {
    if (count > 0) {
      r[0].goodness = 1;
      set.good_count = 1;
      Report::Reflection(r[0], true, result);
    }
    for (int i = 1; i < count - 1; ++i) {
      const float w = s.fwhm_factor * (r[i - 1].fwhm + r[i].fwhm + r[i + 1].fwhm) / 3.0f;
      if (r[i].two_theta - w > r[i - 1].two_theta && r[i + 1].two_theta - w > r[i].two_theta) {
        r[i].goodness = 1;
        ++set.good_count;
      }
      Report::Reflection(r[i], true, result);
    }
  } else {
    for (auto& x : r) {
      if (x.intensity > s.sigma_factor * x.sigma) {
        x.goodness = 1;
        ++set.good_count;
      }
      Report::Reflection(x, false, result);
    }
  }
  if (set.good_count < 5) {
    File_Units::Write_Replacing(report, result.file_lines);
    result.report_written = true;
    const std::string advice = s.powder ? "... diminish de value of DFW, now DFW= " +
                                              Format_IO::Write("(f8.4)", s.fwhm_factor)
                                        : std::string("Humm..., re-measure your crystal! ");
    return {false, Box_Kind::Stop, "Too few GOOD reflections! \r\n" + Internal::Right_Trim(advice)};
  }
  result.minimum = 0.01f * s.threshold * set.maximum_intensity;
  const float minimum = result.minimum;

  // The settings of the system.
  ORBX_Group_Tables::Fill_SpaceGroup_Settings_Table();
  const auto& table = ORBX_Group_Tables::SpaceGroup_Settings_Table();
  result.tested = sys.last - sys.first + 1;
  std::vector<Candidate> accepted;
  ORBX_Space_Groups::SpaceGroup_Record g;
  const float s_max =
      s.powder ? ORBX_Numerics::Sine_Degrees_sp(0.5f * s.maximum_angle) / s.wavelength : 0.0f;
  for (int p = sys.first; p <= sys.last; ++p) {
    const auto& row = table[p - 1];
    const std::string hm = Trim(row.HM_Symbol);
    if (!s.check_centred && (hm.empty() || hm[0] != 'P')) continue;
    if (!Build_From_Hall(row.Hall_Symbol, g)) continue;
    if (with_cell && !Keeps_Metric(g, cell)) {
      ++result.not_kept;
      continue;
    }
    // Single-crystal data may hold one noisy reflection against the true
    // group's absences; powder data, whose good reflections are few and
    // whose weak superstructure peaks mimic absences, hold none.
    const int tolerated = s.powder ? 0 : 1;
    Candidate c{p};
    for (std::size_t i = 0; i < r.size() && c.outliers <= tolerated; ++i) {
      const auto& x = r[i];
      if (s.powder && x.goodness != 1) continue;
      if (!ORBX_Hkl::Hkl_Absent(x.hkl, g)) continue;
      if (!s.powder && x.goodness == 0) {
        ++c.absences;
      } else if (x.intensity < minimum) {
        ++c.absences;
      } else if (x.intensity > minimum) {
        ++c.outliers;
        c.outlier = static_cast<int>(i);
      }
    }
    if (c.outliers > tolerated) continue;
    if (s.powder) c.peaks = Peak_Count(cell, g, s_max);
    // One setting of each number: the best of them.
    const auto same = std::find_if(accepted.begin(), accepted.end(), [&](const Candidate& a) {
      return table[a.table_position - 1].SG_Number == row.SG_Number;
    });
    if (same == accepted.end())
      accepted.push_back(c);
    else if (Ranks_Before(c, *same, false))
      *same = c;
  }

  // Ranking; equal keys keep the order of the table.
  if (s.powder) {
    int largest = 1;
    for (const auto& c : accepted) largest = std::max(largest, c.peaks);
    for (auto& c : accepted)
      c.merit = static_cast<float>(largest) / static_cast<float>(std::max(c.peaks, 1));
  }
  std::stable_sort(accepted.begin(), accepted.end(), [&](const Candidate& a, const Candidate& b) {
    return Ranks_Before(a, b, s.powder);
  });
  result.accepted = accepted;
  Report::Summary(s.powder, result);
  if (!File_Units::Write_Replacing(report, result.file_lines))
    return {false, Box_Kind::Error, "The report " + report + " could not be written"};
  result.report_written = true;
  return {};
}

}  // namespace Veskor
