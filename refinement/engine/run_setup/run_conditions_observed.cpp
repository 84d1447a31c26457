// The observed data of a pattern in the run set-up: the reading, the
// intensity correction and the weighting that the control file asks for,
// the range listing; and the sample temperature of a sequential series.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>
#include <string>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/pattern_record.h"
#include "engine/observed_data/observed_data.h"
#include "engine/run/front_end_state.h"
#include "engine/run/run_fault.h"
#include "engine/run_services/run_observer.h"
#include "engine/run_setup/run_conditions.h"
#include "reflections_patterns/orbx_data_lines.h"
#include "run_conditions_internal.h"
#include "text_math/format_io.h"

namespace Run_Setup {

using namespace Internal;
using Data_Model::Pattern;
using Data_Model::Pattern_Record;

namespace {

constexpr std::size_t Temperature_Line_Width = 132;
constexpr int Temperature_Unit = 53;

std::string Data_File_Text(int p) {
  const Run_Services::Front_End_State& fe = Run_Services::Front_End();
  return std::string(ORBX_Kit::Trim_Right(fe.data_name[p])) +
         std::string(ORBX_Kit::Trim(fe.data_ext[p]));
}

// F and Q of the incident-intensity function at x: F the function, Q the
// variance that its coefficients' deviations give.
struct Incident_Value {
  float F = 1.0f;
  float Q = 0.0f;
};

Incident_Value Polynomial_Form(const Data_Model::Intensity_Correction& c, int n, float x) {
  Incident_Value v{0.0f, 0.0f};
  float power = 1.0f;  // x^(k-1)
  for (int k = 1; k <= n; ++k) {
    v.F += c.Second_Column[k] * power;
    v.Q += c.First_Column[k] * c.First_Column[k] * power * power;
    power *= x;
  }
  return v;
}

// The exponential form: a constant and a decaying term in C(1..3), then
// (N - 2)/2 Gaussian terms in C(4+2j), C(5+2j).  An even N takes a term
// whose second entry was not read, and fewer than three entries leave
// C(3) unread: an entry beyond the N read counts as 0, whatever an earlier
// table left in its place.
Incident_Value Exponential_Form(const Data_Model::Intensity_Correction& c, int n, float x) {
  const auto C = [&](int k) { return k <= n ? c.Second_Column[k] : 0.0f; };
  const auto S = [&](int k) { return k <= n ? c.First_Column[k] : 0.0f; };
  const float x2 = x * x;
  const float e = std::exp(-C(3) / x2) / (x2 * x2 * x);
  Incident_Value v;
  v.F = C(1) + C(2) * e;
  v.Q = S(1) * S(1) + e * e * (S(2) * S(2) - S(3) * S(3) * C(2) * C(2) / x2);
  const int pairs = n >= 4 ? (n - 2) / 2 : 0;
  for (int j = 0; j < pairs; ++j) {
    const float t = std::exp(-C(5 + 2 * j) * x2);
    v.F += C(4 + 2 * j) * t;
    v.Q += t * t * (S(4 + 2 * j) * S(4 + 2 * j) - C(4 + 2 * j) * C(4 + 2 * j) * x2);
  }
  return v;
}

void Write_Range(const Pattern_Record& r) {
  const auto both = [](std::string_view format, const auto&... a) {
    Sum(format, a...);
    Out(format, a...);
  };
  if (r.IXUNIT == Data_Model::X_Unit::Time_Of_Flight || r.IXUNIT == Data_Model::X_Unit::Energy) {
    const bool tof = r.IXUNIT == Data_Model::X_Unit::Time_Of_Flight;
    both("(a)", tof ? " ==> T.O.F. range, and number of points:"
                    : " ==> Energy range, and number of points:");
    both("(a,f14.6,a,f14.6,/,a,i6)", tof ? "    TOFmin: " : "   Emin: ", r.Thmin,
         tof ? "  TOFmax: " : "  Emax: ", r.Thmax, "    No. of points: ", r.NPTS);
    return;
  }
  both("(a)", " ==> Angular range, step and number of points:");
  both("(a,f14.6,a,f14.6,a,f14.6,a,i6)", "     2Thmin: ", r.Thmin, "  2Thmax: ", r.Thmax,
       "  Step: ", r.Step, "  No. of points: ", r.NPTS);
}

}  // namespace

void Correct_Intensities_Incident(Data_Model::Engine_Records& R, int p) {
  Pattern_Record& r = Pattern(R, p);
  const Data_Model::Intensity_Correction& c = r.Correction;
  const int form = c.Further;
  if (form != 1 && form != 2) return;
  const int n = std::clamp(c.Entries, 0, Data_Model::Max_Correction_Entries);
  auto& a = Data_Model::Arrays();
  std::span<float> txv = a.TXV.Column(p), y = a.Y.Column(p), var = a.VAR.Column(p);
  int skipped = 0;
  for (int i = 0; i < std::min<int>(r.NPTS, static_cast<int>(txv.size())); ++i) {
    const float x = txv[static_cast<std::size_t>(i)];
    const Incident_Value v = form == 1 ? Polynomial_Form(c, n, x) : Exponential_Form(c, n, x);
    // A function of zero (or a value that is no number) cannot divide the
    // point: the point stays as read, and the listing counts it.
    if (!std::isfinite(v.F) || !std::isfinite(v.Q) || v.F == 0.0f) {
      ++skipped;
      continue;
    }
    float& yi = y[static_cast<std::size_t>(i)];
    float& vi = var[static_cast<std::size_t>(i)];
    // Q / Y is the function's share of the relative variance of the count;
    // a count of zero has no relative variance to add to.
    vi = vi / (v.F * v.F) + (yi != 0.0f ? v.Q / yi : 0.0f);
    yi = yi / v.F;
  }
  if (skipped > 0)
    Out("(a,i8,a)", " => WARNING: intensity correction not applied to", skipped,
        " points (correction function zero or not finite)");
}

void Correct_Intensities_Incident(int p) { Correct_Intensities_Incident(Data_Model::Records(), p); }

// A pattern to be fitted whose counts are none of them above zero (a
// wrong or empty file) has nothing to refine against: the run went to a
// "normal end" with meaningless agreement factors.
void Refuse_Pattern_Without_Counts(Data_Model::Engine_Records& R, int p) {
  const Pattern_Record& r = Pattern(R, p);
  if (!Data_Model::Job_Refines(r) || r.NPTS < 1) return;
  const std::span<const float> y = Data_Model::Arrays().Y.Column(p);
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(r.NPTS), y.size());
  if (std::any_of(y.begin(), y.begin() + static_cast<std::ptrdiff_t>(n),
                  [](float v) { return v > 0.0f; }))
    return;
  const std::string why = Format_IO::Write("(a,i3,a,i8,a)", " => Pattern", p, ": none of its",
                                           r.NPTS, " counts is above zero in the data file ") +
                          Data_File_Text(p);
  Run_Services::Raise_Fault(
      {{why, " => Check the data file and its format (Ins)"}, " No counts to refine against"});
}

void Read_Observed_Points(Data_Model::Engine_Records& R, int p) {
  Pattern_Record& r = Pattern(R, p);
  const std::string head = std::string(ORBX_Kit::Trim_Right(
      Format_IO::Write("(a,i2)", " => Reading intensity file of pattern ", p)));
  Run_Services::Observer().Screen(head + "  " + Data_File_Text(p));
  Observed_Data::Read_Pattern_Data(R, p);
  if (r.ICORR == 2 && r.Correction.Layout_Kind == 2) Correct_Intensities_Incident(R, p);
  if (r.ConstantStep == 0 && r.PL_PRF == Data_Model::Profile_File::Column_Blocks)
    r.PL_PRF = Data_Model::Profile_File::Tabbed_Reflections;
  if (r.IWGT == Data_Model::Weight_Scheme::Unit) {
    auto var = Data_Model::Arrays().VAR.Column(p);
    for (int i = 0; i < std::min<int>(r.NPTS, static_cast<int>(var.size())); ++i)
      var[static_cast<std::size_t>(i)] = 1.0f;
  } else if (r.IWGT == Data_Model::Weight_Scheme::User_Coefficients) {
    Correct_Variances_From_File(R, p, r.NPTS);
  }
  if (r.ISTEP > 1)
    Out("(a,i2)", " => The number of data points has been reduced by a factor of ", r.ISTEP);
  Write_Range(r);
  Refuse_Pattern_Without_Counts(R, p);
}

void Read_Observed_Points(int p) { Read_Observed_Points(Data_Model::Records(), p); }

void Read_Sample_Temperature(Data_Model::Engine_Records& R, int p) {
  const Run_Services::Front_End_State& fe = Run_Services::Front_End();
  const std::string name(ORBX_Kit::Trim(fe.temp_file));
  Out_Line(" => Trying to read temperature in the external file: " + name);
  const int unit = Own_Unit(Temperature_Unit);
  bool found = false;
  if (File_Units::Open(unit, name,
                       {.status = File_Units::Status::Old, .action = File_Units::Action::Read}) ==
      0) {
    const std::string key = Data_File_Text(p);
    ORBX_Data_Lines::Line_Source lines(unit, Temperature_Line_Width);
    std::string line;
    while (lines.Next(line) == 0) {
      if (line.find(key) == std::string::npos) continue;
      const std::size_t at = line.find("TSAMP");
      if (at == std::string::npos) continue;
      // The first line that names the file decides, readable or not.
      float t = 0.0f;
      if (ORBX_Data_Lines::Read_Number(std::string_view(line).substr(at + 5), t)) {
        Pattern(R, p).TSAMP = t;
        found = true;
      }
      break;
    }
    File_Units::Close(unit);
  }
  if (found)
    Out("(a,i3,a,f8.2)", " => The temperature of pattern ", p, " is ", Pattern(R, p).TSAMP);
  else
    Out("(a,i3,a,a)", " => Unable to read the temperature of pattern ", p, ":  ", name);
}

void Read_Sample_Temperature(int p) { Read_Sample_Temperature(Data_Model::Records(), p); }

}  // namespace Run_Setup
