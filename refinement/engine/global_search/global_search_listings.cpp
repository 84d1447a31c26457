// The lines the searches show and list: the three destinations, the
// parameter groups of eight, and the files they open.
#include <algorithm>
#include <string>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/run/run_fault.h"
#include "engine/run_services/run_files.h"
#include "engine/run_services/run_observer.h"
#include "global_search_internal.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"

namespace Global_Search {

// Holds the costs of the kept solutions and formats what the searches print. The cost table is one
// static object shared by its callers, filled by the Monte Carlo search and read back when the
// solutions are listed. Group_Count and Group_Lines belong together: a caller runs group from 1 to
// the count and sends the returned lines to Screen, Listed or both.
Data_Model::Slots<float, Data_Model::NSOL>& Solution_RF2() {
  static Data_Model::Slots<float, Data_Model::NSOL> costs{};
  return costs;
}

namespace Internal {

void Screen(const std::string& line) { Run_Services::Observer().Screen(line); }
void Listed(const std::string& line) {
  Run_Services::Observer().Listing(line);
  Run_Services::Observer().Summary(line);
}
void Everywhere(const std::string& line) {
  Screen(line);
  Listed(line);
}

int Open_Search_File(const std::string& name) {
  const int unit = File_Units::Free_Unit(100, 499);
  if (unit < 0) Run_Services::Fatal_Stop(" => Error opening file: " + name + " No free unit");
  Run_Services::Open_Run_Output(unit, name);
  return unit;
}

int Group_Count(Data_Model::Engine_Records& R) {
  return std::max(Data_Model::Global(R).NRELL, 0) / 8 + 1;
}

// Group 2 of 10 parameters covers 9 to 10; an empty group still returns its lines, holding just
// the lead blanks. Rows are indexed by search order i, not by the parameter number ILI(i).
std::vector<std::string> Group_Lines(Data_Model::Engine_Records& R, int group,
                                     const std::vector<std::vector<float>>& rows, bool names,
                                     int lead) {
  const Data_Model::Dynamic_Arrays& A = Data_Model::Arrays();
  const int n = Data_Model::Global(R).NRELL;
  const int from = 8 * (group - 1) + 1, to = std::min(8 * group, n);
  const std::string head(static_cast<std::size_t>(lead), ' ');
  std::vector<std::string> out;
  if (names) {
    std::string line = head;
    // A blank and eight characters make nine columns, the width of the I9 numbers and F9.4 values
    // below.
    for (int i = from; i <= to; ++i)
      line += " " + ORBX_Kit::Padded_To_Width(ORBX_Kit::Cut_Text(A.NAMPAR(A.ILI(i)).View(), 8), 8);
    out.push_back(line);
  }
  std::string numbers = head;
  for (int i = from; i <= to; ++i) numbers += Format_IO::Write("(I9)", A.ILI(i));
  out.push_back(numbers);
  for (const std::vector<float>& row : rows) {
    std::string line = head;
    // A row shorter than the group simply ends early.
    for (int i = from; i <= to; ++i)
      if (static_cast<std::size_t>(i) <= row.size())
        line += Format_IO::Write("(F9.4)", row[static_cast<std::size_t>(i - 1)]);
    out.push_back(line);
  }
  return out;
}

}  // namespace Internal
}  // namespace Global_Search
