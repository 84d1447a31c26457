// Patterns derived from the fit, written as ordinary data: the refined
// background, the difference pattern, an XYDATA file of the difference
// plus background with its deviations, and a simulated pattern with
// counting noise.
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/final_output/final_output.h"
#include "engine/profiles/profiles.h"
#include "engine/run/front_end_state.h"
#include "final_output_internal.h"
#include "random_numbers/orbx_random_numbers.h"

namespace Final_Output {

namespace {

using Detail::Put;
constexpr std::size_t Name_Width = Run_Services::Front_End_State::Path_Width;

// The name elements of the run are written at their full width.
std::string Control_Code() { return Data_Model::Padded_To_Width(Run_Services::Front_End().pcr_code, Name_Width); }
std::string Data_Code(int p) {
  return Data_Model::Padded_To_Width(Run_Services::Front_End().data_name[p], Name_Width);
}

// Integer counts ten per line (10I8), or eight per line (8I10).
void Put_Counts(int unit, std::string_view layout, const std::vector<float>& v) {
  // Values are rounded to the nearest integer, halves away from zero, so 2.5 becomes 3 and -2.5
  // becomes -3; truncation would shift every count towards zero.
  std::vector<int> n(v.size());
  for (std::size_t i = 0; i < v.size(); ++i)
    n[i] = static_cast<int>(std::lround(static_cast<double>(v[i])));
  Put(unit, layout, n);
}

}  // namespace

// IPL chooses the content: 2 the background, 3 the difference, 4 the XYDATA form. Other values
// return before a file is opened, so every open below is matched by the close at the end.
void Write_Derived_Pattern(Data_Model::Engine_Records& R, int p) {
  const Data_Model::Pattern_Record& pr = Data_Model::Pattern(R, p);
  const int ppl = pr.IPL;
  if (ppl < 2 || ppl > 4) return;
  Data_Model::Dynamic_Arrays& A = Data_Model::Arrays();
  Detail::Open_Checked(R, -12, p, 0);
  // The unit is picked up straight after the open call, since open_unit is shared state of the
  // run's files.
  const int u = Run_Services::Run_Files().open_unit;
  const float z = pr.GLB_Value[Data_Model::Global_Slot::Zero];
  const int n = pr.NPTS;
  // With a constant step the header's start, step and end fix all positions and only rounded
  // counts follow; otherwise each point is written with its own position.
  const bool constant = pr.ConstantStep == 1;
  std::vector<float> v(static_cast<std::size_t>(std::max(n, 0)));
  if (ppl == 2 || ppl == 3) {
    const Data_Model::Pattern_Calculation calc = Data_Model::Run_Pattern_Calculation(R, p);
    for (int j = 1; j <= n; ++j) {
      const float b = Profiles::Background_At_Point(calc, j);
      // YC holds the calculated pattern without background, so the background is subtracted
      // separately: observed 150, background 20 and calculated 100 leave 30.
      v[static_cast<std::size_t>(j - 1)] = ppl == 2 ? b : A.Y(j, p) - b - A.YC(j, p);
    }
    if (constant) {
      Put(u, "(3f16.6,a,a)", pr.Thmin - z, pr.Step, pr.Thmax - z,
          ppl == 2 ? "  Background of: " : "  Difference of: ", ppl == 2 ? Data_Code(p) : Control_Code());
      Put_Counts(u, "(10i8)", v);
    } else {
      Put(u, "(a,a)", ppl == 2 ? "!  Background of: " : "!  Difference pattern for : ",
          ppl == 2 ? Data_Code(p) : Control_Code());
      for (int j = 1; j <= n; ++j) Put(u, "(2f14.4)", A.TXV(j, p) - z, v[static_cast<std::size_t>(j - 1)]);
    }
  } else {
    Put(u, "(a)", "XYDATA");
    Put(u, "(a,a)", "Zero-corrected difference pattern + background of:", Control_Code());
    Put(u, "(a,f14.6)", "INTER   1.0  1.0  0", pr.Step);
    Put(u, "(a,f12.4)", "TEMP  ", pr.TSAMP);
    Put(u, "(a)", "2Theta/TOF/E(KeV)     Intensity         Sigma");
    Put(u, "(a)", std::string(45, '-'));
    // Subtracting only YC keeps the background in the intensity: 150 - 100 = 50, the difference 30
    // plus the background 20. The sigma is the root of the variance, clamped at zero.
    for (int j = 1; j <= n; ++j)
      Put(u, "(f17.4,2f14.2)", A.TXV(j, p) - z, A.Y(j, p) - A.YC(j, p),
          std::sqrt(std::max(0.0f, A.VAR(j, p))));
  }
  Detail::Close_Checked(u);
}

// Replaces the pattern in Y by its noisy version, so whatever reads Y afterwards sees the
// simulated counts rather than the smooth curve.
void Write_Simulated_Pattern(Data_Model::Engine_Records& R, int p) {
  const Data_Model::Global_Control& g = Data_Model::Global(R);
  const Data_Model::Pattern_Record& pr = Data_Model::Pattern(R, p);
  Data_Model::Dynamic_Arrays& A = Data_Model::Arrays();
  Detail::Open_Checked(R, 14, p, 0);
  const int u = Run_Services::Run_Files().open_unit;
  // The run's seed: the same control file gives the same noise.
  const int seed[] = {g.Seed_Words[1], g.Seed_Words[2]};
  ORBX_Random_Numbers::Set_Random_Seeds(std::span<const int>(seed));
  std::vector<float> v(static_cast<std::size_t>(std::max(pr.NPTS, 0)));
  for (int j = 1; j <= pr.NPTS; ++j) {
    // Each point is drawn with its current value as the mean, so a mean of 100 scatters by about
    // 10. The draws follow the point order, on which the repeatability for a given seed depends.
    A.Y(j, p) = static_cast<float>(ORBX_Random_Numbers::Random_Poisson(A.Y(j, p)));
    v[static_cast<std::size_t>(j - 1)] = A.Y(j, p);
  }
  std::string_view title = g.Title;
  // A title that still starts with the keyword COMM is written without it.
  if (title.substr(0, 4) == "COMM") title.remove_prefix(4);
  Put(u, "(3f16.6,2x,a)", pr.Thmin, pr.Step, pr.Thmax, std::string(Data_Model::Cut_Field(title, title.size())));
  Put_Counts(u, "(8i10)", v);
  Detail::Close_Checked(u);
}

}  // namespace Final_Output
