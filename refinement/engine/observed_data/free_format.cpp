// INSTR 0, the free format: comment and heading lines, a range line (or a
// BANK line), then the counts in free format.
#include <algorithm>
#include <span>
#include <string>

#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/pattern_record.h"
#include "observed_data_internal.h"

namespace Observed_Data::Detail {

namespace {

constexpr int Max_Heading_Lines = 7;

// Columns 5-41 and 47-90 of a BANK line.
constexpr std::size_t Bank_Counts_Start = 4, Bank_Counts_Width = 37;
constexpr std::size_t Bank_Range_Start = 46, Bank_Range_Width = 44;

std::string_view Columns(std::string_view line, std::size_t start, std::size_t width) {
  return start < line.size() ? line.substr(start, width) : std::string_view();
}

}  // namespace

bool Read_Free_Format(Reading& r) {
  auto& pat = r.pattern;
  std::string line;
  int headings = 0;
  for (;;) {
    const int status = r.Next(line);
    if (status < 0) return r.Fail(End_Of_File_Text);
    if (status > 0) return r.Fail_Instr();
    if (!line.empty() && (line[0] == '!' || line[0] == '#')) continue;
    if (line.starts_with("BANK")) {
      // The two reads of a BANK line are checked: a line that does not give
      // its numbers is refused rather than leaving the pattern's values of
      // an earlier reading.
      int set = 0, npts = 0;
      float first = 0.0f, step = 0.0f;
      if (Format_IO::Read_List(Columns(line, Bank_Counts_Start, Bank_Counts_Width), set, npts) !=
              0 ||
          Format_IO::Read_List(Columns(line, Bank_Range_Start, Bank_Range_Width), first, step) != 0)
        return r.Fail_Instr(" => The BANK line does not give its numbers");
      r.state.DataSetNumber = set;
      pat.Thmin = first;
      pat.Step = step;
      if (!r.Check_Some_Points(npts) || !r.Check_Point_Limit(npts)) return false;
      pat.NPTS = npts;
      pat.Thmax = pat.Thmin + static_cast<float>(pat.NPTS - 1) * pat.Step;
      break;
    }
    float first = 0.0f, step = 0.0f, last = 0.0f;
    if (Format_IO::Read_List(line, first, step, last) == 0) {
      pat.Thmin = first;
      pat.Step = step;
      pat.Thmax = last;
      Read_Tsamp(line, pat.TSAMP);
      if (!Set_Range_Points(r, 1.5f)) return false;
      break;
    }
    if (++headings > Max_Heading_Lines) return r.Fail_Instr();
  }

  // The counts of a long pattern are read on the run's threads, into
  // columns whose pages the threads have already taken.
  r.Touch_Point_Columns(pat.NPTS);
  r.lines.Set_Threads(Data_Model::Requested_Threads());
  if (r.lines.Read_Free_Reals(r.Y.first(static_cast<std::size_t>(pat.NPTS))) != 0)
    return r.Fail_Instr();
  const std::span<const float> y = r.Y;
  const std::span<float> var = r.VAR;
  For_Row_Pieces(static_cast<std::size_t>(pat.NPTS),
                 [&](std::size_t, std::size_t from, std::size_t to) {
                   std::copy(y.begin() + static_cast<std::ptrdiff_t>(from),
                             y.begin() + static_cast<std::ptrdiff_t>(to),
                             var.begin() + static_cast<std::ptrdiff_t>(from));
                 });
  r.Fill_Constant_Step(pat.NPTS);
  r.Write_Datt();
  return true;
}

}  // namespace Observed_Data::Detail
