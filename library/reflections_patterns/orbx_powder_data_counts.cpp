// Counts formats of the powder diffractometers: the QA7 family with its end
// marker, the older variant without a title, and the NLS format of
// alternating intensity and deviation lines.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "orbx_powder_data_internal.h"

namespace ORBX_Powder_Data {

using Detail::Instr_Message;
using Detail::Line_Source;
using Detail::Points_Message;

namespace {

// Ten (detectors summed, intensity) pairs to an 80-column line.
const Format_IO::Format_Handle& pair_format() {
  static const Format_IO::Format_Handle f = Format_IO::Parse("(10(i2,f6.0))");
  return f;
}

}  // namespace

void Read_Pattern_QA7_Format(int unit, Diffraction_Pattern& p) {
  Detail::Start_Reading(p);
  Line_Source lines(unit, Title_Width);
  std::string head[4];
  for (auto& h : head)
    if (lines.Next(h) != 0) return lines.Fail(Instr_Message);
  float m1 = 0.0f, m2 = 0.0f;
  Detail::Set_Field(p.Title, head[0], Title_Width);
  if (Format_IO::Read(head[1], "(16x,f8.3)", p.Step) != 0 ||
      Format_IO::Read(head[2], "(f8.3)", p.Xmin) != 0 ||
      Format_IO::Read(head[3], "(2f8.0)", m1, m2) != 0)
    return lines.Fail(Instr_Message);
  p.Monitor = m1;
  const float f = m2 >= 1.0f ? m1 / m2 : 1.0f;
  // The lines that 180 degrees need at this step, ten points a line.
  const double data_lines = std::round(18.0f / p.Step);
  if (!Detail::Allocate_Points(lines, p, 10.0 * data_lines)) return;
  const int l_max = p.Npts / 10;
  std::vector<int> detectors(static_cast<std::size_t>(p.Npts));
  int b = 0;
  for (int l = 1; l <= l_max; ++l) {
    const auto at = static_cast<std::size_t>(b);
    const int s =
        Detail::Read_Count_Pairs(lines, pair_format(), std::span<int>(detectors).subspan(at, 10),
                                 std::span<float>(p.Y).subspan(at, 10), 10);
    if (s != 0) return lines.Fail(Instr_Message);
    if (std::abs(p.Y[at] + 1000.0f) < 0.001f) break;  // the end marker line
    b += 10;
  }
  // The line just before the marker is not part of the pattern.
  if (b - 10 <= 0) return lines.Fail(Points_Message);
  p.Npts = b - 10;
  p.Xmax = p.Xmin + static_cast<float>(b - 11) * p.Step;
  Detail::Fill_Constant_Step(p, p.Npts);
  Detail::Count_Variances(p, detectors, f);
  Detail::Finish_Counts(unit, p);
}

void Read_Pattern_Old_QA7_Format(int unit, Diffraction_Pattern& p) {
  Detail::Start_Reading(p);
  Line_Source lines(unit, 0);
  if (lines.Read_Free_Values(p.Xmin, p.Step, p.Xmax) != 0) return lines.Fail(Instr_Message);
  p.Title = " No title: data format -> old QA7";
  if (!Detail::Allocate_Points(lines, p, std::trunc((p.Xmax - p.Xmin) / p.Step + 1.5f))) return;
  std::vector<int> detectors(static_cast<std::size_t>(p.Npts));
  if (Detail::Read_Count_Pairs(lines, pair_format(), detectors, p.Y, 10) != 0)
    return lines.Fail(Instr_Message);
  Detail::Fill_Constant_Step(p, p.Npts);
  Detail::Count_Variances(p, detectors, 1.0f);
  Detail::Finish_Counts(unit, p);
}

void Read_Pattern_Nls(int unit, Diffraction_Pattern& p) {
  Detail::Start_Reading(p);
  constexpr std::size_t Line_Width = 132;
  constexpr std::string_view Range_Message =
      " Error in  Intensity file, check your instr parameter!";
  Line_Source lines(unit, Line_Width);
  std::string line;
  if (lines.Next(line) != 0) return lines.Fail(Range_Message);
  auto left = [](std::string& s) { s.erase(0, std::min(s.find_first_not_of(' '), s.size())); };
  left(line);
  Detail::Set_Field(p.Title, line, Title_Width);
  while (!line.empty() && line[0] == '!') {
    if (lines.Next(line) != 0) return lines.Fail(Range_Message);
    left(line);
  }
  if (Format_IO::Read_List(line, p.Xmin, p.Step, p.Xmax) != 0) return lines.Fail(Range_Message);
  if (!Detail::Allocate_Points(lines, p, std::trunc((p.Xmax - p.Xmin) / p.Step + 1.5f))) return;
  static const Format_IO::Format_Handle ten = Format_IO::Parse("(10f8.0)");
  std::vector<float> sd(static_cast<std::size_t>(p.Npts));
  for (int b = 0; b < p.Npts; b += 10) {
    const auto at = static_cast<std::size_t>(b);
    const std::size_t k = std::min<std::size_t>(10, sd.size() - at);
    if (lines.Read_Fixed(ten, Detail::Items_Of(std::span<float>(p.Y).subspan(at, k)), 10) != 0)
      return lines.Fail(" Error in (NLS) Intensity file, check your instr parameter!1");
    if (lines.Read_Fixed(ten, Detail::Items_Of(std::span<float>(sd).subspan(at, k)), 10) != 0)
      return lines.Fail(" Error in (NLS) Intensity file, check your instr parameter!2");
  }
  for (std::size_t i = 0; i < sd.size(); ++i) {
    const float s = sd[i] < 1.0e-5f ? 1.0f : sd[i];
    p.Sigma[i] = s * s;
  }
  Detail::Fill_Constant_Step(p, p.Npts);
  Detail::Finish_Counts(unit, p);
}

}  // namespace ORBX_Powder_Data
