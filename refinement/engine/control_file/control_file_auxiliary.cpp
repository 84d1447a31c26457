// Two small operations of the control-file module: the format that appends
// a positive integer to a text, and the limits of the refined cell
// parameters restored from their phases.
#include "control_file_internal.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"

namespace Control_File {

using namespace Data_Model;

// Chooses the narrowest integer format for a number, and separately copies the cell limits of the
// phases to the refined parameters. The width search raises its limit tenfold per step, so 7 gives
// i1 and 10 gives i2, while zero and negative numbers match no step and keep i9. Apply_Cell_Limits
// takes its records from R but writes to the process's dynamic arrays, and changes nothing until
// these are allocated.
void Select_Int_Format(int n, std::string& format, int* digits) {
  int width = 9;
  long long limit = 10;
  for (int w = 1; w <= 8; ++w, limit *= 10)
    if (n > 0 && n < limit) {
      width = w;
      break;
    }
  format = "(a,i" + std::to_string(width) + ")";
  if (digits) *digits = width;
}

void Apply_Cell_Limits(Data_Model::Engine_Records& R) {
  Dynamic_Arrays& a = Arrays();
  if (!a.ILI.Allocated() || !a.VLIM1.Allocated() || !a.VLIM2.Allocated()) return;
  const Global_Control& g = Global(R);
  const int max_param = static_cast<int>(a.VLIM1.Size());
  const int limits = std::min<long long>(g.NRELL, a.ILI.Size());
  for (int q = 1; q <= Limits().NPAT; ++q) {
    if (Pattern(R, q).Pattern_Used == 0) continue;
    for (int p = 1; p <= std::min(g.NPHASE, NPHT); ++p) {
      const Phase_Pattern_Record& pp = Phase_Pattern(R, p, q);
      for (int r = 1; r <= limits; ++r) {
        const int number = a.ILI(r);
        // The number is used as an index into the limit arrays, so one outside 1 to their size is
        // skipped.
        if (number < 1 || number > max_param) continue;
        for (int j = 6; j <= 11; ++j)
          if (number == pp.Phase_Numbers[j]) {
            // Entries 6 to 11 map to columns 1 to 6, so j = 8 takes column 3. When phases share a
            // parameter, the last one visited sets its limits.
            a.VLIM1(number) = Phase(R, p).Cell_Limits(1, j - 5);
            a.VLIM2(number) = Phase(R, p).Cell_Limits(2, j - 5);
          }
      }
    }
  }
}

}  // namespace Control_File
