// The plain pattern files ".pl1" (the points) and ".pl2" (the ticks) in
// their three forms.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/pattern_record.h"
#include "engine/profiles/profiles.h"
#include "engine/results/pattern_files.h"
#include "engine/run/run_fault.h"
#include "engine_pattern_files_internal.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/orbx_numerics.h"

namespace Pattern_Files {

namespace {

using Internal::Truncated;

// Four parallel columns with one entry per point. Index 0 is point 1, so code that counts points
// from 1 reads entry j - 1.
struct Plain_Data {
  std::vector<float> x, y, yc, bk;
};

// Copies observed, calculated and background values out of the shared arrays, so the writers can
// alter or scale them without touching the engine's data. A pattern without points gives empty
// columns.
Plain_Data Points(Data_Model::Engine_Records& R, int p) {
  const Data_Model::Dynamic_Arrays& A = Data_Model::Arrays();
  const Data_Model::Pattern_Calculation calc = Data_Model::Run_Pattern_Calculation(R, p);
  Plain_Data d;
  for (int j = 1; j <= calc.pattern.NPTS; ++j) {
    d.x.push_back(A.TXV(j, p));
    d.y.push_back(A.Y(j, p));
    d.yc.push_back(A.YC(j, p));
    d.bk.push_back(Profiles::Background_At_Point(calc, j));
  }
  return d;
}

// The two files of pattern p, written whole or not at all.
void Write_Pair(Data_Model::Engine_Records& R, int p, const std::vector<std::string>& pl1,
                const std::vector<std::string>& pl2) {
  for (const auto& [ext, lines] : {std::pair{".pl1", &pl1}, std::pair{".pl2", &pl2}}) {
    // The name depends on the run and the pattern, and the two files differ only in extension. A
    // write that fails ends the run with the file's name and the system's message.
    const std::string name = Internal::Run_File_Name(R, p, ext);
    if (!File_Units::Write_Replacing(name, *lines))
      Run_Services::Fatal_Stop(" => Error writing file: " + name + " " + File_Units::Last_Error());
  }
}

// A real in list-directed form: nine significant digits read it back.
std::string Free(std::initializer_list<float> v) {
  // Each value takes 16 columns, a blank and 15 for the number, so neighbouring values never run
  // together.
  std::string s;
  for (float f : v) s += Format_IO::Write("(1x,es15.8)", f);
  return s;
}

// The indices and the vector number of a reflection line of forms 5 and 6.
std::string Tick_Line(Data_Model::Engine_Records& R, int p, int j, int level) {
  const Data_Model::Dynamic_Arrays& A = Data_Model::Arrays();
  // One integer code per reflection holds its indices and its phase; the number of its vector
  // comes from a separate array, IHKL.
  const Profiles::Reflection_Code c = Profiles::Decode_Reflection(A.IREFS(j, p));
  return Format_IO::Write("(f14.4,i8,a,3i3,a,i3)", Internal::Shown_Position(R, p, j, true), level,
                          " (", c.h, c.k, c.l, ") ", A.IHKL(j, p));
}

int Phase_Of(int p, int j) {
  return Profiles::Decode_Reflection(Data_Model::Arrays().IREFS(j, p)).phase;
}

}  // namespace

// Writes the free form: x, observed, calculated and their difference, with excluded regions set to
// zero, then one tick per reflection outside those regions.
void Write_Pl_Files_Free(Data_Model::Engine_Records& R, int p, int n_reflections, float bgmin,
                         float ymax) {
  const Data_Model::Pattern_Record& pr = Data_Model::Pattern(R, p);
  // Written as a negated comparison so that a range that is not a number is refused too. In that
  // case, or without points, neither file is written.
  if (!(ymax - bgmin > 0.0f) || pr.NPTS <= 0) return;
  // The clamp keeps the loops inside the region arrays, which are read from index 1 up to at most
  // IEXCL.
  const int n = pr.NPTS, nex = std::clamp(pr.NEXCRG, 0, Data_Model::IEXCL);
  // The excluded regions are zeroed in a copy: the engine's Y and YC stay
  // as they are for the listings and files written after this one.
  Plain_Data d = Points(R, p);
  for (int k = 1; k <= nex; ++k) {
    int first, last;
    if (pr.ConstantStep != 0) {
      // With a constant step the index follows by arithmetic: 1 for counting from one plus 0.5 to
      // reach the nearest point. For Thmin 10, Step 0.5 and a limit of 12 this is 4 + 1.5 = 5.5,
      // hence point 5, which lies at 12.
      first = Truncated((pr.Excl_Low[k] - pr.Thmin) / pr.Step + 1.5f);
      last = Truncated((pr.Excl_High[k] - pr.Thmin) / pr.Step + 1.5f);
    } else {
      // Without a constant step the position is searched for by bisection, which needs the x
      // values in order.
      first = ORBX_Numerics::Bisect_Interval_Index(d.x, n, pr.Excl_Low[k]);
      last = ORBX_Numerics::Bisect_Interval_Index(d.x, n, pr.Excl_High[k]);
    }
    // A region reaching beyond either end of the pattern is cut to points 1 to n, so the zeroing
    // stays within the columns.
    first = std::clamp(first, 1, n);
    last = std::clamp(last, 1, n);
    for (int j = first; j <= last; ++j) d.y[j - 1] = d.yc[j - 1] = 0.0f;
  }
  std::vector<std::string> pl1, pl2;
  for (int j = 1; j <= n; ++j) {
    const float x = d.x[j - 1];
    pl1.push_back(Free({x, d.y[j - 1], d.yc[j - 1], d.y[j - 1] - d.yc[j - 1]}));
    // Points and region edges are compared in whole tenths of the x unit. With a lower edge of 12
    // and a step of 0.05 the edge cell is 119, so a point at 11.93 matches and an all-zero row
    // follows it.
    const int t = Truncated(10.0f * x);
    for (int k = 1; k <= nex; ++k) {
      if (t == Truncated(10.0f * (pr.Excl_Low[k] - pr.Step)))
        pl1.push_back(Free({pr.Excl_Low[k] - pr.Step, 0.0f, 0.0f, 0.0f}));
      else if (t == Truncated(10.0f * pr.Excl_High[k]))
        pl1.push_back(Free({pr.Excl_High[k] + pr.Step, 0.0f, 0.0f, 0.0f}));
    }
  }
  const Data_Model::Dynamic_Arrays& A = Data_Model::Arrays();
  for (int j = 1; j <= n_reflections; ++j) {
    const int e = Truncated(10.0f * A.REFS(j, 2, p));
    bool excluded = false;
    // Both ends are strict and in whole tenths: for a region from 12 to 14, reflections in cells
    // 121 to 139 are dropped, while one at 12.05 falls in cell 120 and keeps its tick.
    for (int k = 1; k <= nex && !excluded; ++k)
      excluded = Truncated(10.0f * pr.Excl_Low[k]) < e && e < Truncated(10.0f * pr.Excl_High[k]);
    if (excluded) continue;
    // The tick height falls by one per phase, 9 for phase 1 and 8 for phase 2, so the phases form
    // separate rows.
    pl2.push_back(Free(
        {Internal::Shown_Position(R, p, j, true), static_cast<float>(10 - Phase_Of(p, j)), 0.8f}));
  }
  Write_Pair(R, p, pl1, pl2);
}

void Write_Pl_Files(Data_Model::Engine_Records& R, int p, int n_reflections, float bgmin,
                    float ymax) {
  const Data_Model::Pattern_Record& pr = Data_Model::Pattern(R, p);
  if (pr.NPTS <= 0) return;
  const Plain_Data d = Points(R, p);
  // The offsets scale with the plot: for ymax 1600 and bgmin 400, the tick spacing q is 100, the
  // difference curve is lowered by 400 and the background by 100.
  const int q = Truncated(ymax * 0.0625f), a = Truncated(ymax * 0.25f), b = Truncated(bgmin * 0.25f);
  std::vector<std::string> pl1, pl2;
  for (std::size_t j = 0; j < d.x.size(); ++j) {
    // In an excluded region the difference is 0 before lowering, so the curve runs flat at -a
    // there, while the observed and calculated values are still written.
    const int diff =
        Data_Model::In_Excluded_Region(pr, d.x[j]) ? 0 : Truncated(d.y[j] - d.yc[j]);
    pl1.push_back(Format_IO::Write("(f14.4,4(1x,i8))", d.x[j], Truncated(d.y[j]),
                                   Truncated(d.yc[j]), Truncated(static_cast<double>(diff) - a),
                                   Truncated(static_cast<double>(Truncated(d.bk[j])) - b)));
  }
  // Phase 1 has its ticks at level 0 and each further phase sits q lower; with q = 100, phase 3 is
  // at -200.
  for (int j = 1; j <= n_reflections; ++j)
    pl2.push_back(Tick_Line(R, p, j, Truncated(q - static_cast<double>(Phase_Of(p, j)) * q)));
  Write_Pair(R, p, pl1, pl2);
}

// Uses the same columns and offsets as Write_Pl_Files, but keeps them as reals with four decimals.
void Write_Pl_Files_Alt(Data_Model::Engine_Records& R, int p, int n_reflections, float bgmin,
                        float ymax) {
  const Data_Model::Pattern_Record& pr = Data_Model::Pattern(R, p);
  if (pr.NPTS <= 0) return;
  const Plain_Data d = Points(R, p);
  std::vector<std::string> pl1, pl2;
  for (std::size_t j = 0; j < d.x.size(); ++j) {
    const float diff = Data_Model::In_Excluded_Region(pr, d.x[j]) ? 0.0f : d.y[j] - d.yc[j];
    pl1.push_back(Format_IO::Write("(5f14.4)", d.x[j], d.y[j], d.yc[j], diff - ymax / 4.0f,
                                   d.bk[j] - bgmin / 4.0f));
  }
  // The spacing is multiplied before it becomes an integer, so levels can differ slightly from
  // Write_Pl_Files: for ymax 1000, phase 3 lies at -125 here, and at -124 there, where the spacing
  // is first cut to 62.
  for (int j = 1; j <= n_reflections; ++j)
    pl2.push_back(
        Tick_Line(R, p, j, Truncated(-(ymax * 0.0625f) * static_cast<float>(Phase_Of(p, j) - 1))));
  Write_Pair(R, p, pl1, pl2);
}

}  // namespace Pattern_Files
