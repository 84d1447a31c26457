// INSTR 14 and -14: normalised time-of-flight data of a multi-bank file,
// one bank per pattern; consecutive patterns read consecutive banks of one
// open file.  Intensities and deviations are scaled by fac_y (1000 unless
// the heading says otherwise); RALF binned data are turned from counts per
// bin into counts per microsecond.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/data_model/pattern_record.h"
#include "observed_data_internal.h"
#include "text_math/orbx_text.h"

namespace Observed_Data::Detail {

namespace {

constexpr float Default_Fac_Y = 1000.0f;
constexpr std::size_t Temperature_Text_Width = 18;

// The counter number of a point: NINT(count / variance), at least 1.
int Counters_Of(float ratio) {
  return static_cast<int>(
      std::clamp<long long>(Nearest_Integer(ratio), 1, std::numeric_limits<int>::max()));
}

bool Is_Bank_Line(std::string_view line) { return line.starts_with("BANK"); }

// "T=" and the value up to the last "K" of the title: the temperature, or
// nullopt.
std::optional<float> Title_Temperature(std::string_view title) {
  const std::size_t i = title.find("T=");
  const std::size_t k = title.rfind('K');
  if (i == std::string_view::npos || k == std::string_view::npos || k < i + 2) return std::nullopt;
  // Read from an 18-character text: four blanks, the value, three blanks
  // (a longer value is cut).
  std::string text = "    " + std::string(title.substr(i + 2, k - i - 2)) + "   ";
  text.resize(std::min(text.size(), Temperature_Text_Width));
  float t = 0.0f;
  if (!ORBX_Data_Lines::Read_Number(text, t)) return std::nullopt;
  return t;
}

// The keyword lines of the heading, up to the bank line of the file's
// first bank, which is left in bank_line.
bool Read_Heading(Reading& r, std::string& bank_line) {
  auto& pat = r.pattern;
  std::string line;
  if (r.Next(line) != 0) return r.Fail_Instr(" => The file has no title line");
  const auto t = Title_Temperature(line);
  if (t) pat.TSAMP = *t;
  r.List(" -> Format ISIS multi-bank ");
  r.List(" -> Title: " + line);
  if (t && *t > 0.0f) r.List_Format("(a,f8.2)", " -> Temperature read in Kelvin:", pat.TSAMP);
  std::string instrument;
  for (;;) {
    if (r.Next(line) != 0) return r.Fail_Instr(" => The heading ends before a BANK line");
    if (Is_Bank_Line(line)) break;
    if (const auto v = Text_After(line, "fac_y"))
      if (!ORBX_Data_Lines::Read_Number(*v, r.state.fac_y))
        return r.Fail_Instr(" => No number follows fac_y");
    if (const auto v = Text_After(line, "Instrument:"))
      instrument = std::string(ORBX_Kit::Trim(*v));
    if (const auto v = Text_After(line, "Run number :")) {
      // The run number follows the instrument name in this line; before any
      // instrument name is known, it follows the keyword.
      std::string_view from = *v;
      if (!instrument.empty())
        if (const auto w = Text_After(line, instrument)) from = *w;
      if (!ORBX_Data_Lines::Read_Number(from, pat.NUMOR))
        return r.Fail_Instr(" => No run number follows \"Run number :\"");
    }
    if (const auto v = Text_After(line, "TEMP2")) {
      if (!ORBX_Data_Lines::Read_Number(*v, pat.TSAMP))
        return r.Fail_Instr(" => No temperature follows TEMP2");
    } else {
      Read_Tsamp(line, pat.TSAMP);
    }
    r.List(" -> COMMENT: " + line);
  }
  bank_line = line;
  return true;
}

}  // namespace

bool Read_Multi_Bank(Reading& r) {
  auto& pat = r.pattern;
  auto& st = r.state;
  // The binning of the file is that of its first bank line; the bank
  // lines of the later banks do not change it.
  if (st.DataFileOpen == 0) {
    st.fac_y = Default_Fac_Y;
    std::string bank_line;
    if (!Read_Heading(r, bank_line)) return false;
    st.RalfMode = bank_line.find("RALF") != std::string::npos;
  }
  pat.ConstantStep = 0;
  pat.Cnorm = 1.0f;
  if (st.RalfMode) {
    r.List(" => Input Data for RALF binning type are internally modified");
    r.List("    Intensities and Standard deviations are trasformed as:");
    r.List("          Ycorr(i)=fac_y*Yread(i)/(TOF(i+1)-TOF(i))");
    r.List("          Scorr(i)=fac_y*Sread(i)/(TOF(i+1)-TOF(i))  (with fac_y=1000 by default)");
  }
  const float fac_y = st.fac_y, tof_min = pat.Resolution.Tof_min, tof_max = pat.Resolution.Tof_max;
  float sum = 0.0f, spacing = 0.0f;
  int n = 0;
  std::string line, format;
  for (;;) {
    if (r.Next(line) != 0) break;
    if (!line.empty() && (line[0] == '!' || line[0] == '#')) continue;
    // The next bank's line ends this bank; the next pattern reads on after
    // it.
    if (Is_Bank_Line(line)) break;
    ORBX_Text::Reset_Format_Reader(r.lines.Line() - 1);
    ORBX_Text::FindFMT(0, line, "fff", format);
    if (ORBX_Text::Format_Error_Code != 0) return r.Fail_Format_Reader();
    float x = 0.0f, y = 0.0f, s = 0.0f;
    if (Format_IO::Read_List(line, x, y, s) != 0) continue;
    if ((tof_min > 1.0f && x < tof_min) || (tof_max > 1.0f && x > tof_max)) continue;
    if (std::abs(x) < Empty && y < Empty && s < Empty) break;
    // The limit is on the points kept, MaxPOINT rows: a point beyond it is
    // the point limit's stop (the bank would be cut there without a word).
    if (!r.Check_Point_Limit(static_cast<long long>(n) + 1)) return false;
    const std::size_t i = static_cast<std::size_t>(n++);
    if (!r.Check_Value(y, i, "count") || !r.Check_Value(s, i, "deviation")) return false;
    r.TXV[i] = x;
    const float v = (fac_y * s) * (fac_y * s);
    sum += v;
    if (fac_y * y < Empty) {
      r.Y[i] = Empty;
      r.VAR[i] = fac_y;
    } else {
      r.Y[i] = fac_y * y;
      r.VAR[i] = v < Empty ? fac_y : v;
    }
    if (n >= 2) spacing += r.TXV[i] - r.TXV[i - 1];
    if (!st.RalfMode) r.IWW[i] = Counters_Of(r.Y[i] / r.VAR[i]);
  }

  // With RALF binning the last point has no width and is dropped; the
  // spacing sum over the points read is divided by the points kept less 1.
  const int m = st.RalfMode ? n - 1 : n;
  if (m < 2) return r.Fail_Instr(" => The bank gives fewer than two points");
  if (st.RalfMode) {
    for (int i = 0; i < m; ++i) {
      const std::size_t k = static_cast<std::size_t>(i);
      const float width = r.TXV[k + 1] - r.TXV[k];
      if (width == 0.0f) return r.Fail_Instr(" => Two points of the bank have the same time");
      r.Y[k] /= width;
      r.VAR[k] = r.VAR[k] / width / width;
      r.IWW[k] = Counters_Of(r.Y[k] / r.VAR[k]);
    }
  }
  pat.NPTS = m;
  pat.Thmin = r.TXV[0];
  pat.Thmax = r.TXV[static_cast<std::size_t>(m - 1)];
  pat.Step = spacing / static_cast<float>(m - 1);
  r.List_Format("(a,e14.6)", "    Sum of variances: ", sum);
  if (sum < Empty) {
    for (int i = 0; i < m; ++i)
      r.VAR[static_cast<std::size_t>(i)] = r.Y[static_cast<std::size_t>(i)];
    pat.Cnorm = 1.0f;
    r.List("    Warning! Problem reading variances! => Variance assumed to be equal to Intensity ");
    return true;
  }
  float weighted = 0.0f;
  for (int i = 0; i < m; ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    weighted += r.Y[k] * r.Y[k] / r.VAR[k];
  }
  if (weighted > 0.0f)
    r.List_Format("(a,f12.4)",
                  "    Maximum R-expected: ", 100.0f * std::sqrt(static_cast<float>(m) / weighted));
  return true;
}

}  // namespace Observed_Data::Detail
