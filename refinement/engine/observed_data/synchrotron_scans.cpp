// INSTR 4 and -4, the synchrotron scan files: one scan of counts and
// deviations (4); several scans of counts and monitor counts, corrected for
// dead time, a background rate and the monitor (-4).
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "observed_data_internal.h"

#include "engine/data_model/engine_codes.h"
#include "engine/data_model/pattern_record.h"

namespace Observed_Data::Detail {

namespace {

constexpr float Dead_Time = 2.4621e-6f;  // tau of the dead-time correction, seconds
constexpr std::size_t Scans_Title_Width = 56;

// INSTR 4: comment lines, the range, then pairs of lines of ten counts and
// their ten deviations.
bool Read_One_Scan(Reading& r) {
  auto& pat = r.pattern;
  std::string line;
  // An end of the file before the range line is refused like every other
  // failed read.
  do {
    if (r.Next(line) != 0) return r.Fail_Instr();
    line = std::string(ORBX_Kit::Trim_Left(line));
  } while (!line.empty() && line[0] == '!');
  if (Format_IO::Read_List(line, pat.Thmin, pat.Step, pat.Thmax) != 0) return r.Fail_Instr();
  if (!Set_Range_Points(r, 1.5f)) return false;
  const int n = pat.NPTS;
  // The last pair of lines is always read; its values beyond NPTS land in
  // the rows above NPTS (within MaxPOINT).
  const long long pairs = n / 10 + 1;
  for (long long l = 1; l <= pairs; ++l) {
    const std::span<float> counts[] = {r.Y}, deviations[] = {r.VAR};
    if (Read_Fixed_Rows(r, "(10f8.0)", 10, counts, 10 * l - 9, 10) != 0) return r.Fail_Instr();
    // Point 1 takes no floor, and an empty count after it repeats the one
    // before: a first count of 0 leaves the ratio of variance to count of
    // point 1 (and of the empty counts after it) without a value.
    if (l == 1 && r.Y[0] == 0.0f)
      return r.Fail(Program_Interrupted_Text,
                    " => The count of point 1 is 0: its ratio of variance to count has no value");
    if (Read_Fixed_Rows(r, "(10f8.1)", 10, deviations, 10 * l - 9, 10) != 0)
      return r.Fail_Instr();
  }
  const auto read = static_cast<std::size_t>(n);
  if (!r.Check_Column(r.Y, read, "count") || !r.Check_Column(r.VAR, read, "deviation"))
    return false;
  // Point 1 has no floor, and its ratio counts in the mean as read (a
  // negative count too).
  r.VAR[0] = r.VAR[0] * r.VAR[0];
  float sum = r.VAR[0] / r.Y[0];
  for (int i = 1; i < n; ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    if (r.VAR[k] < Empty) r.VAR[k] = 1.0f;
    // A run of empty counts repeats the last usable one.
    if (r.Y[k] < Empty) r.Y[k] = r.Y[k - 1];
  }
  for (int i = 1; i < n; ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    r.VAR[k] = r.VAR[k] * r.VAR[k];
    sum += r.VAR[k] / r.Y[k];
  }
  r.Fill_Constant_Step(n);
  pat.Cnorm = sum / static_cast<float>(n);
  r.Write_Datt();
  return true;
}

// The columns of the count and the monitor count by the date code; nullopt
// for a code the format does not know.
std::optional<std::string_view> Scan_Layout(std::string_view code) {
  if (code == "OCT85" || code == "FEB86") return "(24x,f7.0,1x,f7.0)";
  if (code == "AUG86") return "(51x,f10.0,1x,f10.0)";
  return std::nullopt;
}

// INSTR -4: the date code and title, the number of scans, then per scan a
// heading and one line per point.
bool Read_Several_Scans(Reading& r) {
  auto& pat = r.pattern;
  std::string line, code, title;
  if (r.Next(line) != 0 || Format_IO::Read(line, "(a5,a56)", code, title) != 0)
    return r.Fail_Instr();
  r.List(ORBX_Kit::Padded_To_Width(title, Scans_Title_Width));
  int scans = 0;
  float reference = 0.0f, unused = 0.0f;
  if (r.Next(line) != 0 || Format_IO::Read(line, "(i8,f8.0,f10.0)", scans, reference, unused) != 0)
    return r.Fail_Instr();
  const auto layout = Scan_Layout(code);
  if (!layout) {
    r.List("     When was this data taken. OCT85,FEB86 or AUG86 ?");
    return r.Fail_Instr(" => The date code of line 1 is not OCT85, FEB86 or AUG86");
  }
  if (!r.Check_Some_Points(scans)) return false;

  int npts = 0;
  float sum = 0.0f;
  for (int k = 1; k <= scans; ++k) {
    std::array<float, 6> h{};  // first x, step, last x, divisor, monitor offset, background
    if (r.Next(line) != 0 || Format_IO::Read(line, "(6f8.0)", h) != 0) return r.Fail_Instr();
    const float a = h[0], b = h[2], c = h[3], m0 = h[4], e = h[5];
    pat.Step = h[1];
    const auto n = Range_Points(a, pat.Step, b, 1.5f);
    if (!n) return r.Fail_Instr(" => The range of the scan gives no point (a step of zero)");
    if (k == 1) pat.Thmin = a;
    if (k == scans) pat.Thmax = b;
    // A later scan continues the first on one grid: its first point is the
    // last point of the scan before, read and dropped.
    const long long lines = *n, kept = k == 1 ? *n : *n - 1;
    if (!r.Check_Some_Points(kept) || !r.Check_Point_Limit(npts + kept)) return false;
    if (c == 0.0f) return r.Fail_Instr(" => The counting divisor of the scan is zero");
    for (long long j = 1; j <= lines; ++j) {
      float count = 0.0f, monitor = 0.0f;
      if (r.Next(line) != 0 || Format_IO::Read(line, *layout, count, monitor) != 0)
        return r.Fail_Instr();
      if (k > 1 && j == 1) continue;
      const std::size_t i = static_cast<std::size_t>(npts++);
      if (!r.Check_Value(count, i, "count") || !r.Check_Value(monitor, i, "monitor count"))
        return false;
      const float rate = count / c, d = 1.0f - Dead_Time * rate;
      float intensity = reference * (rate / d - e) / (monitor - m0);
      const float root = c * d * (monitor - m0) / reference;
      const float variance = count / (root * root);
      if (!std::isfinite(intensity) || !std::isfinite(variance))
        return r.Fail_Instr(
            " => The point cannot be normalised (a monitor count equal to its offset)");
      r.TXV[i] = pat.Thmin + static_cast<float>(i) * pat.Step;
      r.VAR[i] = variance;
      if (std::abs(intensity) < 0.01f) intensity = 1.0f;
      r.Y[i] = intensity;
      sum += variance / intensity;
    }
  }
  pat.NPTS = npts;
  pat.Cnorm = sum / static_cast<float>(npts);
  r.Write_Datt();
  return true;
}

}  // namespace

bool Read_Synchrotron_Scans(Reading& r) {
  return r.pattern.INSTR == Data_Model::Data_Format::Synchrotron_Scan ? Read_One_Scan(r) : Read_Several_Scans(r);
}

}  // namespace Observed_Data::Detail
