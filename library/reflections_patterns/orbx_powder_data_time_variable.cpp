// Scans with a counting time per point: every point is normalised to the
// mean counting time.
#include <cmath>
#include <string>
#include <vector>

#include "orbx_powder_data_internal.h"

namespace ORBX_Powder_Data {

// Y is read as raw counts beside their times and is rescaled only after every time has been
// checked, because the mean needs the complete sum.
void Read_Pattern_Time_Variable(int unit, Diffraction_Pattern& p) {
  Detail::Start_Reading(p);
  Detail::Line_Source lines(unit, Title_Width);
  std::string line;
  for (int k = 0; k < 4; ++k) {
    if (lines.Next(line) != 0) return lines.Fail(Detail::Instr_Message_Wide);
    if (k == 0) Detail::Set_Field(p.Title, line, Title_Width);
  }
  if (lines.Read_Free_Values(p.Xmin, p.Step, p.Xmax) != 0)
    return lines.Fail(Detail::Instr_Message_Wide);
  // Adding 1.5 before truncating rounds the number of steps and counts both ends: 10 to 20 by 0.02
  // gives 501.5, hence 501 points.
  if (!Detail::Allocate_Points(lines, p, std::trunc((p.Xmax - p.Xmin) / p.Step + 1.5f),
                               Detail::Instr_Message_Wide))
    return;
  std::vector<float> time(static_cast<std::size_t>(p.Npts));
  std::vector<Format_IO::In_Item> items;
  items.reserve(2 * time.size());
  // Time and intensity alternate in the item list because the format delivers them in pairs, five
  // pairs or ten items to a line.
  for (std::size_t i = 0; i < time.size(); ++i) {
    Format_IO::detail::add_in(items, time[i]);
    Format_IO::detail::add_in(items, p.Y[i]);
  }
  static const Format_IO::Format_Handle pairs = Format_IO::Parse("(5(f6.0,f10.0))");
  if (lines.Read_Fixed(pairs, items, 10) != 0) return lines.Fail(Detail::Instr_Message_Wide);
  float total = 0.0f;
  for (int i = 0; i < p.Npts; ++i) {
    if (time[i] < 1.0e-6f) return lines.Fail(" Zero time in *.DAT ");
    p.X[i] = p.Xmin + static_cast<float>(i) * p.Step;
    total += time[i];
  }
  const float mean = total / static_cast<float>(p.Npts);
  for (int i = 0; i < p.Npts; ++i) {
    // With times 1 and 3 the mean is 2, so 30 counts taken in time 3 become 20.
    p.Y[i] = p.Y[i] * mean / time[i];
    p.Sigma[i] = p.Y[i];
  }
  Detail::Finish_Counts(unit, p);
}

}  // namespace ORBX_Powder_Data
