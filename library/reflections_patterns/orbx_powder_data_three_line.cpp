// Three-line-header files: title, a text line, the range, then ten
// intensities of eight columns to a line and an optional block of
// deviations in the same layout.
#include <algorithm>
#include <cmath>
#include <string>

#include "orbx_powder_data_internal.h"

namespace ORBX_Powder_Data {

void Read_Pattern_Three_Line_Header(int unit, Diffraction_Pattern& p) {
  Reset_Error_Pattern();
  Detail::Line_Source lines(unit, Title_Width);
  std::string line;
  if (lines.Next(line) != 0)
    return lines.Fail(" Error in Intensity file (first line), check your instr parameter!");
  Detail::Set_Field(p.Title, line, Title_Width);
  p.Monitor = p.TSample = p.TSetting = 0.0f;
  if (lines.Next(line) != 0)
    return lines.Fail(" Error in Intensity file (second line), check your instr parameter!");
  if (lines.Read_Free_Values(p.Xmin, p.Step, p.Xmax) != 0)
    return lines.Fail(
        " Error reading 2theta_min,step,2theta_max (third line), check your instr parameter!");
  // +1.005 absorbs the representation error of the step; then truncation.
  constexpr std::string_view Too_Few = " Number of points too low! check your instr parameter!";
  const float count = std::trunc((p.Xmax - p.Xmin) / p.Step + 1.005f);
  if (count < 20.0f) {  // refused before anything is allocated
    p.Npts = static_cast<int>(std::max(count, -1.0f));
    return lines.Fail(Too_Few);
  }
  if (!Detail::Allocate_Points(lines, p, count, Too_Few)) return;
  static const Format_IO::Format_Handle ten = Format_IO::Parse("(10f8.0)");
  // The end of the file before all intensities is no error: the rest stay 0.
  const int s = lines.Read_Fixed(ten, Detail::Items_Of(std::span<float>(p.Y)), 10);
  if (s > 0)
    return lines.Fail(" Error in Intensity file (intensities), check your instr parameter!");
  // One line of ten values after the intensities says the deviations follow.
  std::string probe;
  float first[10] = {};
  bool deviations = false;
  if (s == 0 && lines.Next(probe) == 0) {
    std::string_view rec[1] = {probe};
    deviations = Format_IO::Read_Records(rec, ten, Detail::Items_Of(std::span<float>(first))) == 0;
    lines.Back();
  }
  if (deviations) {
    if (lines.Read_Fixed(ten, Detail::Items_Of(std::span<float>(p.Sigma)), 10) != 0)
      return lines.Fail(" Error in Intensity file (sigmas), check your instr parameter!");
    for (float& v : p.Sigma) v = v * v;
  } else {
    // Counting statistics; the text's sqrt(Y) squared, kept finite for a
    // negative intensity.
    Detail::Count_Variances(p);
  }
  Detail::Fill_Constant_Step(p, p.Npts);
  Detail::Finish_Counts(unit, p);
}

}  // namespace ORBX_Powder_Data
