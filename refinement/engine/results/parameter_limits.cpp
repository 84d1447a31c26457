// The limits of refined parameters: the single place where a cycle's shift
// meets them, and the warning that lists the parameters set to a limit.
#include <cstdlib>
#include <string_view>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/results/cycle_results.h"
#include "engine/run_services/run_files.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"

namespace Results {

void Apply_Parameter_Shift(float& value, float shift, float multiplier, int k, int& n) {
  Data_Model::Dynamic_Arrays& A = Data_Model::Arrays();
  if (A.NUMPAR(k) == 0) {
    value += shift;
    return;
  }
  // A constrained copy of a parameter moves by what its first quantity
  // actually moved, so that a clipped parameter keeps its constraints.
  if (A.IANA(k) == 1) {
    value += A.SHF(k) * multiplier;
    return;
  }
  const float t = value + shift;
  A.IANA(k) = 1;
  if (A.VLIM1(k) > t) {
    A.SHF(k) = A.VLIM1(k) - value;
    value = A.VLIM1(k);
    A.JPOUT(++n) = -k;
  } else if (t > A.VLIM2(k)) {
    A.SHF(k) = A.VLIM2(k) - value;
    value = A.VLIM2(k);
    A.JPOUT(++n) = k;
  } else {
    value = t;
    A.SHF(k) = shift;
  }
}

void Report_Parameters_Out_Of_Limits(bool out_summary, int n) {
  const Data_Model::Dynamic_Arrays& A = Data_Model::Arrays();
  const int listing = Run_Services::Run_File_Unit(2);
  const int summary = Run_Services::Summary_Unit();
  const auto both = [&](std::string_view line) {
    if (out_summary) File_Units::Write_Line(summary, line);
    File_Units::Write_Line(listing, line);
  };
  for (const char* line :
       {"", " => WARNING!! the following parameters have gone out of limits!", ""})
    both(line);
  for (int i = 1; i <= n; ++i) {
    const int code = A.JPOUT(i);
    const int k = std::abs(code);
    const float limit = code > 0 ? A.VLIM2(k) : A.VLIM1(k);
    both(Format_IO::Write("(a,i3,a,f10.4)", "  -> Parameter no.: ", k, " Fixed to: ", limit));
  }
  both(" ");
}

}  // namespace Results
