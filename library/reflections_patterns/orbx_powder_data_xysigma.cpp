// The XYSigma format: an optional XYDATA header (title, conditions,
// temperature, the INTER line of internal multipliers) and one point a line
// (x, y, sigma and an optional calculated value), read through the
// format-guided line reader.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "orbx_powder_data_internal.h"
#include "text_math/orbx_numerics.h"
#include "text_math/orbx_text.h"

namespace ORBX_Powder_Data {

namespace {

constexpr std::size_t Line_Width = 180;
constexpr int Header_Lines = 5;
constexpr int Free_Points = 10;  // a line of zeros ends the data only after these
constexpr std::string_view Header_Message = " Error reading a profile DATA file of XYSigma format";

struct Multipliers {
  float x = 1.0f;
  float y_sigma = 1.0f;
  int interpol = 0;
  float step_in = 0.0f;
};

std::string left_adjusted(std::string_view s) { return std::string(ORBX_Kit::Trim_Left(s)); }

// The keyword texts of a header line; true when one was found.
bool header_keywords(std::string_view line, Diffraction_Pattern& p, bool first_hit_only) {
  struct Key {
    std::string_view word;
    std::string* field;
    std::size_t width;
  };
  const Key keys[] = {{"TITLE", &p.Title, Title_Width},
                      {"Scattering variable:", &p.Scat_Var, Scat_Var_Width},
                      {"Legend_X", &p.Legend_X, Legend_Width},
                      {"Legend_Y", &p.Legend_Y, Legend_Width}};
  bool any = false;
  for (const Key& k : keys) {
    const std::size_t at = line.find(k.word);
    if (at == std::string_view::npos) continue;
    Detail::Set_Field(*k.field, left_adjusted(line.substr(at + k.word.size())), k.width);
    any = true;
    if (first_hit_only) break;
  }
  return any;
}

// The INTER line by the format-guided reader: a five-letter word, two reals,
// an integer and a real.  False when the line does not fit.
bool read_inter(std::string line, int line_number, Multipliers& m) {
  std::string format;
  ORBX_Text::Reset_Format_Reader(line_number - 1);
  ORBX_Text::FindFMT(0, line, "5ffif", format);
  if (ORBX_Text::Format_Error_Code != 0) return false;
  std::string word;
  if (Format_IO::Read(line, format, word, m.x, m.y_sigma, m.interpol, m.step_in) != 0) return false;
  if (m.x <= 0.0f) m.x = 1.0f;
  if (m.y_sigma <= 0.0f) m.y_sigma = 1.0f;
  return true;
}

// The data fields of a line: x, y, sigma and the calculated value.
constexpr std::size_t Fields = 4;

// The line decoded as the format-guided reader decodes it when its fields
// read: each of the first four blank-separated fields (tabs count as
// blanks) is a real field running from the end of the one before, missing
// ones read 0.  False when a field does not read; the caller then hands the
// line to that reader for its message.  The lines of one file share their
// format, which Format_IO keeps parsed.  (A line of plain numbers gives
// these values by ORBX_Data_Lines::Plain_Numbers, which the caller tries
// first.)
bool read_fields(std::string_view line, std::span<float, Fields> v) {
  char format[64] = "(";
  std::size_t length = 1, count = 0, i = 0, field_start = 0;
  const std::size_t end = line.size();
  auto blank = [&](std::size_t k) { return line[k] == ' ' || line[k] == '\t'; };
  while (count < Fields) {
    while (i < end && blank(i)) ++i;
    if (i >= end) break;
    while (i < end && !blank(i)) ++i;
    format[length++] = 'f';
    length = static_cast<std::size_t>(
        std::to_chars(format + length, format + sizeof format, i - field_start).ptr - format);
    std::memcpy(format + length, ".0,", 3);
    length += 3;
    field_start = i;
    ++count;
  }
  if (count == 0) return false;
  format[length - 1] = ')';
  Format_IO::In_Item items[Fields];
  for (std::size_t k = 0; k < count; ++k) items[k] = {Format_IO::In_Item::Kind::Real4, &v[k]};
  const std::string_view record[1] = {line};
  return Format_IO::Read_Records(record, std::string_view(format, length),
                                 std::span<const Format_IO::In_Item>(items, count)) == 0;
}

}  // namespace

void Read_Pattern_XYSigma(int unit, Diffraction_Pattern& p) {
  Detail::Start_Reading(p);
  p.Scat_Var.clear();
  Detail::Line_Source lines(unit, Line_Width);
  std::string line;
  // One reading of the file: its lines are counted, then served from memory.
  const int line_count = lines.Load();
  if (line_count < 1) {
    lines.Next(line);  // at the end of an empty file
    return lines.Fail(Detail::Points_Message);
  }
  if (line_count > Max_Pattern_Points) return lines.Fail(Detail::Too_Many_Points_Message);
  lines.Rewind();

  Multipliers m;
  if (lines.Next(line) != 0) return lines.Fail(Header_Message);
  Detail::Set_Field(p.Title, line, Title_Width);
  if (ORBX_Text::Upper_Case_Copy(std::string_view(line).substr(0, 6)) == "XYDATA") {
    for (int k = 0; k < Header_Lines; ++k) {
      if (lines.Next(line) != 0) return lines.Fail(Header_Message);
      header_keywords(line, p, false);
      if (line.compare(0, 5, "INTER") == 0 && !read_inter(line, lines.Line(), m))
        return lines.Fail(" Error reading");
      if (line.compare(0, 4, "TEMP") == 0) {
        float t = 0.0f;
        const bool ok =
            line.size() > 4 && Detail::Read_Number(std::string_view(line).substr(4, 76), t);
        p.TSample = p.TSetting = ok ? t : 0.0f;
      }
    }
  } else {
    for (;;) {
      if (lines.Next(line) != 0) return lines.Fail(Header_Message);
      line = left_adjusted(line);
      if (header_keywords(line, p, true)) continue;
      if (!line.empty() && (line[0] == '!' || line[0] == '#')) continue;
      float a = 0.0f, b = 0.0f;
      if (Format_IO::Read_List(line, a, b) == 0) {
        lines.Back();  // the first data line
        break;
      }
    }
  }
  if (m.interpol == 0) p.Constant_Step = false;
  if (m.interpol == 1 || m.interpol == 2) p.Constant_Step = true;
  Allocate_Pattern_Arrays(p, line_count);

  // The data lines, decoded by the fields they hold; a line whose fields do
  // not read goes through the format-guided reader, whose line counter then
  // names the file's line.
  std::string format;
  float sum_variance = 0.0f, sum_step = 0.0f;
  int n = 0;
  std::string_view view;
  for (int pass = 0; pass < line_count && n < line_count; ++pass) {
    const int status = lines.Next(view);
    if (status == -1) break;
    if (status != 0) return lines.Fail(" Error reading X,Y, Sigma Ycalc in profile DATA file");
    // Most lines are plain numbers (no blank or comment line is).
    std::array<float, Fields> fields{};
    const auto plain = ORBX_Data_Lines::Plain_Numbers(view, fields);
    auto& [x, y, s, yc] = fields;
    if (!plain || *plain == 0) {
      if (view.find_first_not_of(' ') == std::string_view::npos || view[0] == '!' || view[0] == '#')
        continue;
      fields = {};
      if (!read_fields(view, fields)) {
        line.assign(view);
        fields = {};
        ORBX_Text::Reset_Format_Reader(lines.Line() - 1);
        ORBX_Text::FindFMT(0, line, "ffff", format);
        if (ORBX_Text::Format_Error_Code != 0)
          return lines.Fail(" Error reading X,Y, Sigma Ycalc in profile DATA file");
        if (Format_IO::Read(line, format, x, y, s, yc) != 0)
          return lines.Fail(Detail::Instr_Message);
      }
    }
    if (n >= Free_Points && std::abs(x) < 1.0e-6f && y < 1.0e-6f && s < 1.0e-6f) break;
    p.X[n] = m.x * x;
    p.Y[n] = m.y_sigma * y;
    p.Ycalc[n] = m.y_sigma * yc;
    const float v = (m.y_sigma * s) * (m.y_sigma * s);
    sum_variance += v;
    p.Sigma[n] = v < 1.0e-6f ? 1.0f : v;
    if (n > 0) sum_step += p.X[n] - p.X[n - 1];
    ++n;
  }
  if (n > 0) {
    p.Xmin = p.X[0];
    p.Xmax = p.X[n - 1];
  }
  // No sigma anywhere in the file: counting statistics.
  if (sum_variance < 1.0e-6f)
    for (int j = 0; j < n; ++j) p.Sigma[j] = std::abs(p.Y[j]);

  const bool resample = m.interpol != 0 && m.interpol != 2;
  if (resample && !(m.step_in > 0.0f))
    return lines.Fail(" Error in Intensity file, the INTER line asks for a step of zero or less");
  // A single point has no step; a spline needs two points.
  if (!resample || n < 2) {
    p.Step = n > 1 ? sum_step / static_cast<float>(n - 1) : 0.0f;
    p.Npts = n;
  } else {
    const float span = p.X[n - 1] - p.X[0];
    const float m_points = std::trunc(span / m.step_in + 1.05f);
    if (!(m_points <= static_cast<float>(line_count))) {
      p.Npts = n;
      p.Step = span / static_cast<float>(n - 1);
    } else {
      // Below the line count but no int: X runs down over a span that is
      // more steps of the INTER line than an int counts.
      const std::optional<int> points = ORBX_Numerics::Truncated_Int(m_points);
      if (!points)
        return lines.Fail(" Error in Intensity file, the INTER step is too small for the X range");
      p.Npts = std::max(*points, 1);
      p.Step = m.step_in;
    }
    constexpr float Natural = 9.9e32f;
    std::vector<float> y2, fresh(static_cast<std::size_t>(p.Npts));
    const std::span<const float> xs(p.X.data(), static_cast<std::size_t>(n));
    auto resample_column = [&](std::vector<float>& column, bool magnitude) {
      ORBX_Numerics::Spline_Setup(xs, std::span<const float>(column.data(), n), n, Natural, Natural,
                                  y2);
      for (int i = 0; i < p.Npts; ++i) {
        float v = 0.0f;
        ORBX_Numerics::Spline_Interpolate(xs, std::span<const float>(column.data(), n), y2, n,
                                          p.Xmin + static_cast<float>(i) * p.Step, v);
        fresh[i] = magnitude ? std::abs(v) : v;
      }
      std::copy(fresh.begin(), fresh.end(), column.begin());
    };
    resample_column(p.Y, false);
    resample_column(p.Sigma, true);
    Detail::Fill_Constant_Step(p, p.Npts);
    p.Xmax = p.Xmin + static_cast<float>(p.Npts - 1) * p.Step;
  }
  Detail::Finish_Counts(unit, p);
}

}  // namespace ORBX_Powder_Data
