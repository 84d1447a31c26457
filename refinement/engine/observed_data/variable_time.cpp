// INSTR 11 and -11: a constant-step scan in which every point was counted
// for its own time; the counts are normalised to the mean counting time.
#include <string>
#include <vector>

#include "engine/data_model/pattern_record.h"
#include "observed_data_internal.h"

namespace Observed_Data::Detail {

namespace {

constexpr float Shortest_Time = 1.0e-6f;

}  // namespace

bool Read_Variable_Time(Reading& r) {
  auto& pat = r.pattern;
  r.List(" -> Heading of input data:");
  r.List("");
  std::string line;
  if (r.Next(line) != 0 || !Read_Tsamp(line, pat.TSAMP)) return r.Fail_Instr();
  r.List("   -> " + line);
  for (int k = 2; k <= 4; ++k) {
    if (r.Next(line) != 0) return r.Fail_Instr();
    r.List("   -> " + line);
  }
  if (r.lines.Read_Free_Values(pat.Thmin, pat.Step, pat.Thmax) != 0) return r.Fail_Instr();
  if (!Set_Range_Points(r, 1.5f)) return false;
  r.List_Format("(a,3f10.4,i8)", "   -> THMIN,STEP,THMAX, NPTS: ", pat.Thmin, pat.Step, pat.Thmax,
                pat.NPTS);
  // Five (time, count) pairs a record: the times in BK while reading.
  const std::span<float> pairs[] = {r.BK, r.Y};
  if (Read_Fixed_Rows(r, "(5(f6.0,f10.0))", 10, pairs, 1, pat.NPTS) != 0) return r.Fail_Instr();
  const std::size_t n = static_cast<std::size_t>(pat.NPTS);
  float total = 0.0f;
  for (std::size_t i = 0; i < n; ++i) {
    if (r.BK[i] < Shortest_Time)
      return r.Fail_Lines({" => Data file: " + File_Units::Unit_File_Name(r.lines.Unit()) +
                           ", point " + std::to_string(i + 1) + ": a counting time below 1.0e-6"},
                          Zero_Time_Text);
    total += r.BK[i];
  }
  if (!r.Check_Column(r.Y, n, "count")) return false;
  r.Fill_Constant_Step(pat.NPTS);
  const float mean_time = total / static_cast<float>(pat.NPTS);
  for (std::size_t i = 0; i < n; ++i) {
    r.Y[i] = mean_time * r.Y[i] / r.BK[i];
    r.VAR[i] = r.Y[i];
    r.BK[i] = 0.0f;
  }
  r.List_Format("(a,a,f10.4)", " => Variable time data collection,",
                " Normalizing Time: ", mean_time);
  return true;
}

}  // namespace Observed_Data::Detail
