// Counts files of the position-sensitive-detector instruments (fixed
// columns) and the instrument counts format (free format, the layout that
// Write_Pattern_Instrument writes).
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "orbx_powder_data_internal.h"

namespace ORBX_Powder_Data {

using Detail::Instr_Message;
using Detail::Instr_Message_Wide;
using Detail::Line_Source;

void Read_Pattern_Psd_Format(int unit, Diffraction_Pattern& p) {
  Reset_Error_Pattern();
  Line_Source lines(unit, Title_Width);
  // The title grows line by line, so that a head cut short keeps what it had.
  std::string line;
  for (int k = 1; k <= 3; ++k) {
    if (lines.Next(line) != 0) return lines.Fail(Instr_Message_Wide);
    if (k == 2) Detail::Set_Field(p.Title, line, Title_Width);
    if (k == 3)
      Detail::Set_Field(p.Title, p.Title + " " + Detail::Field(line, Title_Width), Title_Width);
  }
  float unused = 0.0f;
  if (lines.Next(line) != 0 || Format_IO::Read(line, "(f13.0,10x,f8.3,45x,4f9.3)", p.Monitor,
                                               p.Xmin, p.Step, p.TSetting, unused, p.TSample) != 0)
    return lines.Fail(Instr_Message);
  int n = 0;
  if (lines.Next(line) != 0 || Format_IO::Read(line, "(i4)", n) != 0)
    return lines.Fail(Instr_Message);
  if (!Detail::Allocate_Points(lines, p, n)) return;
  std::vector<int> detectors(static_cast<std::size_t>(p.Npts));
  static const Format_IO::Format_Handle pairs = Format_IO::Parse("(10(i2,f8.0))");
  if (Detail::Read_Count_Pairs(lines, pairs, detectors, p.Y, 10) != 0)
    return lines.Fail(Instr_Message_Wide);
  p.Xmax = p.Xmin + static_cast<float>(p.Npts - 1) * p.Step;
  // The data end with at least one more item (an end marker).
  std::string word;
  if (lines.Read_Free_Values(word) != 0) return lines.Fail(Instr_Message);
  Detail::Fill_Constant_Step(p, p.Npts);
  Detail::Count_Variances(p, detectors, 1.0f);
  Detail::Finish_Counts(unit, p);
}

void Read_Pattern_Instrument(int unit, Diffraction_Pattern& p) {
  Reset_Error_Pattern();
  constexpr std::string_view Head_Message =
      " Error in Intensity file, check your instr parameter! ";
  Line_Source lines(unit, Title_Width);
  std::string line;
  if (lines.Next(line) != 0) return lines.Fail(Head_Message);
  Detail::Set_Field(p.Title, line, Title_Width);
  for (int k = 0; k < 2; ++k)
    if (lines.Next(line) != 0) return lines.Fail(Head_Message);
  // Comment lines; the file ending among them is a head that cannot be read.
  do {
    if (lines.Next(line) != 0) return lines.Fail(Head_Message);
    line.erase(0, std::min(line.find_first_not_of(' '), line.size()));
  } while (!line.empty() && line[0] == '!');
  int n = 0, sigma_flag = 0;
  float m1 = 0.0f, m2 = 0.0f;
  if (Format_IO::Read_List(line, n, p.TSample, p.TSetting, sigma_flag, m1, m2) != 0)
    return lines.Fail(Head_Message);
  p.Monitor = m1;
  if (!Detail::Allocate_Points(lines, p, n)) return;
  if (lines.Read_Free_Values(p.Xmin, p.Step, p.Xmax) != 0 ||
      lines.Read_Free(Detail::Items_Of(std::span<float>(p.Y))) != 0)
    return lines.Fail(Head_Message);
  if (sigma_flag != 0) {
    if (lines.Read_Free(Detail::Items_Of(std::span<float>(p.Sigma))) != 0)
      return lines.Fail(Head_Message);
    for (float& s : p.Sigma) s = s * s >= 1.0e-6f ? s * s : 1.0f;
  } else {
    const float f = m1 > 1.0f && m2 > 1.0f ? m1 / m2 : 1.0f;
    for (int i = 0; i < p.Npts; ++i) p.Sigma[i] = f * p.Y[i];
  }
  Detail::Fill_Constant_Step(p, p.Npts);
  Detail::Finish_Counts(unit, p);
}

}  // namespace ORBX_Powder_Data
