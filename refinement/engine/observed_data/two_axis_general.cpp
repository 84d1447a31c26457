// INSTR 5, the general format of two-axis instruments: three heading
// lines, comments, the parameter line (points, temperatures, deviation
// switch, monitors), the range, the counts and optionally their deviations.
// The library's instrument-counts writer writes this layout.
#include <algorithm>
#include <string>

#include "engine/data_model/pattern_record.h"
#include "observed_data_internal.h"

namespace Observed_Data::Detail {

bool Read_Two_Axis_General(Reading& r) {
  auto& pat = r.pattern;
  r.List(" -> Heading of input data:");
  r.List("");
  std::string line;
  for (int k = 0; k < 3; ++k) {
    if (r.Next(line) != 0) return r.Fail_Instr();
    r.List("   -> " + ORBX_Kit::Padded_To_Width(line, Data_Line_Width));
  }
  for (;;) {
    if (r.Next(line) != 0) return r.Fail_Instr();
    line = std::string(ORBX_Kit::Trim_Left(line));
    if (line.empty() || line[0] != '!') break;
    r.List("   -> " + line);
  }
  int npts = 0, deviations_given = 0;
  float setting = 0.0f, norm_monitor = 0.0f, monitor = 0.0f;
  if (Format_IO::Read_List(line, npts, pat.TSAMP, setting, deviations_given, norm_monitor,
                           monitor) != 0)
    return r.Fail_Instr();
  r.List_Format("(a,i5,a,2f8.2)", "   -> NPTS: ", npts,
                " Temperature (Sample & Regul): ", pat.TSAMP, setting);
  if (r.lines.Read_Free_Values(pat.Thmin, pat.Step, pat.Thmax) != 0) return r.Fail_Instr();
  r.List_Format("(a,3f12.5,2f12.1)", "   -> THMIN,STEP,THMAX,MONITs: ", pat.Thmin, pat.Step,
                pat.Thmax, norm_monitor, monitor);
  // The count of the parameter line decides the points; a count the
  // columns cannot hold is refused before anything is read into them.
  if (!r.Check_Some_Points(npts) || !r.Check_Point_Limit(npts)) return false;
  pat.NPTS = npts;
  const std::size_t n = static_cast<std::size_t>(npts);
  if (r.lines.Read_Free(ORBX_Data_Lines::Items_Of(r.Y.first(n))) != 0) return r.Fail_Instr();

  if (deviations_given != 0) {
    r.List("   -> Standard deviations of Yi read from file ");
    r.List("");
    if (r.lines.Read_Free(ORBX_Data_Lines::Items_Of(r.VAR.first(n))) != 0) return r.Fail_Instr();
    if (!r.Check_Column(r.Y, n, "count") || !r.Check_Column(r.VAR, n, "deviation")) return false;
    float sum = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
      r.Y[i] = std::max(r.Y[i], 1.0e-4f);
      float s = r.VAR[i] * r.VAR[i];
      if (s < 1.0e-6f) s = 1.0f;
      r.VAR[i] = s;
      sum += s / r.Y[i];
    }
    pat.Cnorm = sum / static_cast<float>(npts);
  } else {
    if (norm_monitor > 1.0f && monitor > 1.0f) {
      pat.Cnorm = norm_monitor / monitor;
      r.state.Constant_One = pat.Cnorm;
      r.List("   -> Standard deviations of Yi assumed SQRT(Yi*Cnorm/Monitor) ");
    } else {
      pat.Cnorm = 1.0f;
      r.List("   -> Standard deviations of Yi assumed SQRT(Yi) ");
    }
    r.List("");
    // No floor: a count of zero or less keeps a variance of zero or less
    // (the least-squares weights floor it).
    for (std::size_t i = 0; i < n; ++i) r.VAR[i] = pat.Cnorm * r.Y[i];
  }
  r.Fill_Constant_Step(npts);
  r.Write_Datt();
  return true;
}

}  // namespace Observed_Data::Detail
