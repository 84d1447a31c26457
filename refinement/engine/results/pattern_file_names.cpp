// Names, bounds and dates shared by the pattern-file writers.
#include <cmath>
#include <limits>
#include <string>

#include "engine/data_model/global_control.h"
#include "engine/run/front_end_state.h"
#include "engine_pattern_files_internal.h"
#include "text_math/kit_text.h"

namespace Pattern_Files::Internal {

std::string Run_File_Name(Data_Model::Engine_Records& R, int p, std::string_view extension) {
  // Trailing blanks go first so that the suffix joins the code directly: "abc  " with p = 2 of
  // several patterns and ".prf" gives "abc_2.prf".
  std::string name(ORBX_Kit::Trim_Right(Run_Services::Front_End().pcr_code));
  if (Data_Model::Global(R).NPATT > 1) name += "_" + std::to_string(p);
  return name + std::string(extension);
}

int Truncated(double v) {
  // Tested first because fmax drops a NaN and would turn it into the lowest int.
  if (std::isnan(v)) return 0;
  // Clamping before the cast keeps it defined: 3e9 gives 2147483647, -2.7 gives -2.
  constexpr double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
  return static_cast<int>(std::trunc(std::fmin(std::fmax(v, lo), hi)));
}

void Plot_Date_Time(std::string_view d, std::string_view t, std::string& date, std::string& time) {
  const auto part = [](std::string_view s, std::size_t at, std::size_t n) {
    // substr throws when it starts past the end, so short input yields empty pieces between the
    // separators.
    return at < s.size() ? std::string(s.substr(at, n)) : std::string();
  };
  date = part(d, 6, 2) + "/" + part(d, 4, 2) + "/" + part(d, 0, 4);
  // Four characters from the seconds keep one decimal: "142530.123" becomes "14:25:30.1".
  time = part(t, 0, 2) + ":" + part(t, 2, 2) + ":" + part(t, 4, 4);
}

}  // namespace Pattern_Files::Internal
