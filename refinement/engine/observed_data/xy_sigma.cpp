// INSTR 10, X-Y-sigma files: a heading ("XYDATA" and five lines with the
// INTER and TEMP keywords, or six comment lines), then one point a line
// (x, y and optionally sigma), decoded by the format-guided line reader;
// optionally resampled onto a constant step by cubic splines.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/data_model/pattern_record.h"
#include "observed_data_internal.h"
#include "text_math/orbx_numerics.h"
#include "text_math/orbx_text.h"

namespace Observed_Data::Detail {

namespace {

constexpr int Heading_Lines = 5;
constexpr float Natural_End = 9.9e32f;  // any slope above 1e30 asks for a natural spline
constexpr float Resample_Addend = 1.05f;
constexpr float Ratio_Floor = 0.001f;

struct Interpolation {
  int code = 0;  // INTER: 0 the points as read, otherwise resampled onto StepIn
  float step_in = 0.0f;
};

// Decodes the line in hand with the format-guided reader (the reader's
// line number set to the line's own), into the format it builds.
bool Decode(std::string& line, int line_number, std::string_view fields, std::string& format) {
  ORBX_Text::Reset_Format_Reader(line_number - 1);
  ORBX_Text::FindFMT(0, line, fields, format);
  return ORBX_Text::Format_Error_Code == 0;
}

bool Read_Inter_Line(Reading& r, std::string line, Interpolation& inter) {
  std::string format, word;
  if (!Decode(line, r.lines.Line(), "5ffif", format)) return r.Fail_Format_Reader();
  float fac_x = 0.0f, fac_y = 0.0f;
  if (Format_IO::Read(line, format, word, fac_x, fac_y, inter.code, inter.step_in) != 0)
    return r.Fail_Format_Reader();
  r.state.fac_x = fac_x <= 0.0f ? 1.0f : fac_x;
  r.state.fac_y = fac_y <= 0.0f ? 1.0f : fac_y;
  r.List_Format("(a,f12.4)", " -> Input X-values multiplied internally by ", r.state.fac_x);
  r.List_Format("(a,f12.4)", " -> Input Y & Sigma-values multiplied internally by ", r.state.fac_y);
  return true;
}

bool Read_Heading(Reading& r, Interpolation& inter) {
  auto& pat = r.pattern;
  std::string line;
  if (r.Next(line) != 0) return r.Fail_Instr();
  if (!line.starts_with("XYDATA")) {
    r.List(" -> No recognizable heading in input data file X,Y,sigma");
    r.List("    First 6 lines are considered as COMMENTS (except for TSAMP keyword)");
    r.List(" -> COMMENT: " + line);
    for (int k = 0; k < Heading_Lines; ++k) {
      if (r.Next(line) != 0) return r.Fail_Instr();
      Read_Tsamp(line, pat.TSAMP);
      r.List(" -> COMMENT: " + line);
    }
    return true;
  }
  r.List(" => Heading of input data file X,Y,sigma");
  r.List("");
  for (int k = 0; k < Heading_Lines; ++k) {
    if (r.Next(line) != 0) return r.Fail_Instr();
    r.List(" -> " + line);
    if (line.starts_with("INTER") && !Read_Inter_Line(r, line, inter)) return false;
    if (line.starts_with("TEMP")) {
      if (Format_IO::Read_List(std::string_view(line).substr(4, 76), pat.TSAMP) != 0)
        return r.Fail_Instr();
      r.state.DataSetNumber = 1;
      pat.NUMOR = 1;
      r.Write_Datt();
    }
  }
  // Lines up to the first that gives two numbers, which is read again as
  // the first data line.
  for (;;) {
    if (r.Next(line) != 0) return r.Fail_Instr();
    const std::string_view adjusted = ORBX_Kit::Trim_Left(line);
    if (!adjusted.empty() && (adjusted[0] == '!' || adjusted[0] == '#')) continue;
    float x = 0.0f, y = 0.0f;
    if (Format_IO::Read_List(adjusted, x, y) == 0) break;
  }
  r.lines.Back();
  return true;
}

// Whether a data line holds at least two numbers (x and y).
bool Gives_Two_Numbers(std::string_view line) {
  float xy[2];
  if (const auto n = ORBX_Data_Lines::Plain_Numbers(line, xy)) return *n == 2;
  return Format_IO::Read_List(line, xy[0], xy[1]) == 0;
}

// Resamples a column (`values`, points as read) onto the constant step.
void Resample(Reading& r, std::span<float> values, int read, int points) {
  const std::span<const float> x(r.TXV.data(), static_cast<std::size_t>(read));
  const std::span<const float> y(values.data(), static_cast<std::size_t>(read));
  std::vector<float> y2;
  ORBX_Numerics::Spline_Setup(x, y, read, Natural_End, Natural_End, y2);
  for (int i = 0; i < points; ++i) {
    float v = 0.0f;
    ORBX_Numerics::Spline_Interpolate(x, y, y2, read,
                                      r.TXV[0] + static_cast<float>(i) * r.pattern.Step, v);
    r.YC[static_cast<std::size_t>(i)] = std::max(1.0f, v);
  }
  for (int i = 0; i < points; ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    values[k] = r.YC[k];
    r.BK[k] = 0.0f;
    r.YC[k] = 0.0f;
  }
}

}  // namespace

bool Read_XY_Sigma(Reading& r) {
  auto& pat = r.pattern;
  auto& st = r.state;
  st.fac_x = st.fac_y = 1.0f;
  pat.ConstantStep = 0;
  Interpolation inter;
  if (!Read_Heading(r, inter)) return false;
  if (inter.code == 0) {
    pat.ConstantStep = 0;
  } else if (inter.code == 2) {
    r.List_Format("(a,f9.5)", " -> XY-DATA are supplied with constant STEP =", inter.step_in);
    pat.ConstantStep = 1;
  } else {
    // Every other code resamples, as 1 does: resampled points are on a
    // constant step, which ConstantStep must say.
    r.List_Format("(a,f9.5)", " -> Internal interpolation for constant STEP =", inter.step_in);
    pat.ConstantStep = 1;
  }
  // Resampling needs a step.  Data said to be on a constant step (code 2)
  // without one, as the library's X-Y-sigma writer writes them, take the
  // step of their points.
  const bool step_from_points = inter.code == 2 && !(inter.step_in > 0.0f);
  if (inter.code != 0 && !step_from_points && !(inter.step_in > 0.0f))
    return r.Fail_Instr(" => The INTER line asks for a step of zero or less");

  const float tof_min = pat.Resolution.Tof_min, tof_max = pat.Resolution.Tof_max;
  float cnorm = 0.0f, sum = 0.0f, spacing = 0.0f;
  int n = 0;
  std::string line, format;
  // At most MaxPOINT data lines are read; a data line after them is the
  // point limit's stop (the pattern would end there without a word).
  for (int decoded = 0;;) {
    const int status = r.Next(line);
    if (status < 0) break;
    if (status > 0) return r.Fail_Instr();
    // The lines that the format-guided reader passes over when it reads the
    // unit itself: empty ones and comments.
    if (ORBX_Kit::Is_Blank(line) || line[0] == '!' || line[0] == '#') continue;
    if (decoded == r.max_point) {
      r.Check_Point_Limit(static_cast<long long>(decoded) + 1);
      return false;
    }
    ++decoded;
    if (!Decode(line, r.lines.Line(), "fff", format)) return r.Fail_Format_Reader();
    // A line of two numbers gives sigma 0: the fields beyond the end of the
    // line read as zero.
    float x = 0.0f, y = 0.0f, s = 0.0f;
    if (Format_IO::Read(line, format, x, y, s) != 0) return r.Fail_Format_Reader();
    // A line of one number (the last line of a file cut short) has no
    // intensity: it is refused rather than read as a point of none.
    if (!Gives_Two_Numbers(line))
      return r.Fail(Program_Interrupted_Text, " => The data line gives no intensity after its x");
    if ((tof_min > 1.0f && x < tof_min) || (tof_max > 1.0f && x > tof_max)) continue;
    if (std::abs(x) < Empty && y < Empty && s < Empty) continue;
    const std::size_t i = static_cast<std::size_t>(n++);
    if (!r.Check_Value(y, i, "count") || !r.Check_Value(s, i, "deviation")) return false;
    r.TXV[i] = st.fac_x * x;
    float v = (st.fac_y * s) * (st.fac_y * s);
    sum += v;
    if (v < Empty) v = 1.0f;
    if (st.fac_y * y < Empty) {
      r.Y[i] = Empty;
      r.VAR[i] = v = 1.0f;
    } else {
      r.Y[i] = st.fac_y * y;
      r.VAR[i] = v;
    }
    cnorm += v / std::max(r.Y[i], Ratio_Floor);
    if (n >= 2) spacing += r.TXV[i] - r.TXV[i - 1];
  }
  if (!r.Check_Some_Points(n)) return false;
  pat.NPTS = n;
  pat.Thmin = r.TXV[0];
  pat.Thmax = r.TXV[static_cast<std::size_t>(n - 1)];
  if (sum < Empty) {
    for (int i = 0; i < n; ++i)
      r.VAR[static_cast<std::size_t>(i)] = r.Y[static_cast<std::size_t>(i)];
    pat.Cnorm = 1.0f;
  } else {
    pat.Cnorm = cnorm / static_cast<float>(n);
  }
  // A single point has no spacing: its step is 0.
  const float mean_spacing = n > 1 ? spacing / static_cast<float>(n - 1) : 0.0f;
  if (inter.code == 0) {
    pat.Step = mean_spacing;
    return true;
  }
  if (step_from_points) {
    if (n < 2) {
      pat.Step = 0.0f;
      return true;
    }
    // Points that do not increase give no step to resample onto.
    if (!(mean_spacing > 0.0f))
      return r.Fail_Instr(" => The points do not increase: they give no constant step");
    inter.step_in = mean_spacing;
  }
  pat.Step = inter.step_in;
  const auto points = Range_Points(r.TXV[0], inter.step_in, r.TXV[static_cast<std::size_t>(n - 1)],
                                   Resample_Addend);
  if (!points) return r.Fail_Instr(" => The points give no constant step");
  if (!r.Check_Some_Points(*points) || !r.Check_Point_Limit(*points)) return false;
  pat.NPTS = static_cast<int>(*points);
  // A spline needs two points; a single one is kept as read.
  if (n >= 2) {
    Resample(r, r.Y, n, pat.NPTS);
    Resample(r, r.VAR, n, pat.NPTS);
  }
  pat.Thmax = pat.Thmin + static_cast<float>(pat.NPTS - 1) * pat.Step;
  return true;
}

}  // namespace Observed_Data::Detail
