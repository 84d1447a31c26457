// Weighting scheme 3: point variances corrected by a table of correction
// values against the scattering variable ("<code>.wgt" or "corr_var.wgt"),
// with the two diagnostic files test_var.xy and test_var2.xy.
#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/pattern_record.h"
#include "engine/run/front_end_state.h"
#include "engine/run_setup/run_conditions.h"
#include "reflections_patterns/orbx_data_lines.h"
#include "run_conditions_internal.h"
#include "text_math/file_units.h"
#include "text_math/kit_math.h"
#include "text_math/orbx_numerics.h"

namespace Run_Setup {

using namespace Internal;

namespace {

constexpr std::size_t Table_Line_Width = 120;
constexpr int Table_Unit = 43;
constexpr int Corrected_Unit = 93;
constexpr int Ratio_Unit = 94;
constexpr std::string_view Default_Table = "corr_var.wgt";
constexpr std::string_view Corrected_File = "test_var.xy";
constexpr std::string_view Ratio_File = "test_var2.xy";
constexpr int Min_Nodes = 5;
constexpr float Degrees_Per_Half_Radian =
    114.59156f;  // 360/pi: sin((t - zero)/114.59) = sin(theta)

void Not_Used(std::string_view first_line) {
  Out("(/,a)", first_line);
  Out("(a,/)", " => WARNING: corrected variances are not used!");
}

struct Table {
  std::vector<float> x, c2;  // nodes and squared corrections, x ascending
};

// The squared correction at h: linear between the two nodes around h,
// found by bisection (h in any order along the pattern); 0 outside.
float Correction_At(const Table& t, float h) {
  const int n = static_cast<int>(t.x.size());
  if (h < t.x.front() || h > t.x.back()) return 0.0f;
  const int j = std::min(ORBX_Numerics::Bisect_Interval_Index(t.x, n, h), n - 1);
  const float x0 = t.x[static_cast<std::size_t>(j - 1)], x1 = t.x[static_cast<std::size_t>(j)];
  const float c0 = t.c2[static_cast<std::size_t>(j - 1)], c1 = t.c2[static_cast<std::size_t>(j)];
  if (x1 == x0) return c0;
  return c0 + (h - x0) * (c1 - c0) / (x1 - x0);
}

}  // namespace

// Var' = Var - f corr to first order, never at or below zero: a reduction
// d = f corr > 0 gives Var^2 / (Var + d), an increase gives Var - d.
// Variances that are not positive, and points without a correction, stay
// as read (the least-squares weighting takes care of the former).
float Corrected_Variance(float variance, float f, float corr) {
  const float d = f * corr;
  if (!(variance > 0.0f) || corr == 0.0f || !std::isfinite(d)) return variance;
  return d > 0.0f ? variance * variance / (variance + d) : variance - d;
}

void Correct_Variances_From_File(Data_Model::Engine_Records& R, int p, int npts) {
  const Run_Services::Front_End_State& fe = Run_Services::Front_End();
  std::string name = std::string(ORBX_Kit::Trim_Right(fe.data_name[p])) + ".wgt";
  if (!File_Units::File_Exists(name)) {
    if (!File_Units::File_Exists(Default_Table)) {
      Not_Used(" => WARNING: File corr_var.wgt, for correcting variances, not found!");
      return;
    }
    name = std::string(Default_Table);
  }
  const int unit = Own_Unit(Table_Unit);
  if (File_Units::Open(unit, name,
                       {.status = File_Units::Status::Old, .action = File_Units::Action::Read}) !=
      0) {
    Not_Used(" => WARNING: error reading file => " + name);
    return;
  }
  ORBX_Data_Lines::Line_Source lines(unit, Table_Line_Width);
  std::string header;
  lines.Next(header);
  int kind = 0;
  float f = 0.0f;
  if (lines.Read_Free_Values(kind, f) != 0) {
    File_Units::Close(unit);
    Not_Used(" => WARNING: error reading file => " + name);
    return;
  }
  Out("(/,a)", " => File for modifying variances => " + name);
  Out_Line(" => Variances are modified according to Var= Var(statistics) - fact * corr ");
  Out_Line("    Where corr is interpolated between the SQUARES of the given values ");
  Out_Line(" => Header: " + std::string(ORBX_Kit::Trim_Right(header)));
  Out("(a,f10.4)", "    Multiplier factor: ", f);
  float m = 0.0f, q = 0.0f;  // h = t (1 - m) + q s, s = 1/d
  switch (kind) {
    case 0:
      Out_Line("    Scattering variable: 2Theta ");
      break;
    case 1:
      Out_Line("    Scattering variable: T.O.F. ");
      break;
    case 2:
      Out_Line("    Scattering variable: s=1/d ");
      m = q = 1.0f;
      break;
    case 3:
      Out_Line("    Scattering variable: Q= 2pi/d ");
      m = 1.0f;
      q = ORBX_Kit::Two_Pi_sp;
      break;
    default:
      break;
  }
  // Every pair read is a node.  (The text's count includes the line that
  // ended the table and drops the last node: a table that ends at the end
  // of its file lost its last pair.)
  Table t;
  std::string line;
  for (int k = 0; k < npts && lines.Next(line) == 0; ++k) {
    float x = 0.0f, c = 0.0f;
    if (Format_IO::Read_List(line, x, c) != 0) break;
    t.x.push_back(x);
    t.c2.push_back(c * c);
  }
  File_Units::Close(unit);
  if (static_cast<int>(t.x.size()) < Min_Nodes) {
    Not_Used(" => WARNING: too small number of points in file => " + name);
    return;
  }
  if (t.x.front() > t.x.back()) {
    std::reverse(t.x.begin(), t.x.end());
    std::reverse(t.c2.begin(), t.c2.end());
  }

  const Data_Model::Pattern_Record& r = Data_Model::Pattern(R, p);
  auto& arrays = Data_Model::Arrays();
  std::span<const float> txv = arrays.TXV.Column(p);
  std::span<float> var = arrays.VAR.Column(p);
  const int n = std::clamp(npts, 0, static_cast<int>(txv.size()));
  std::vector<float> corr(static_cast<std::size_t>(n), 0.0f);
  const float zero = r.GLB_Value[Data_Model::Global_Slot::Zero];
  for (int i = 0; i < n; ++i) {
    const float tv = txv[static_cast<std::size_t>(i)];
    float h = 0.0f;
    if (r.IXUNIT == Data_Model::X_Unit::Two_Theta)
      h = tv * (1.0f - m) + q * 2.0f * std::sin((tv - zero) / Degrees_Per_Half_Radian) / r.Lambda1;
    else if (r.IXUNIT == Data_Model::X_Unit::Time_Of_Flight)
      h = tv * (1.0f - m) + q * r.Dtt1_Eff / tv;
    else
      continue;
    corr[static_cast<std::size_t>(i)] = Correction_At(t, h);
  }

  const int corrected = Own_Unit(Corrected_Unit);
  File_Units::Open_Replacing(corrected, Corrected_File, {.action = File_Units::Action::Write});
  const int ratio = Own_Unit(Ratio_Unit);
  File_Units::Open_Replacing(ratio, Ratio_File, {.action = File_Units::Action::Write});
  for (int i = 0; i < n; ++i) {
    const float c = corr[static_cast<std::size_t>(i)];
    const float v = var[static_cast<std::size_t>(i)];
    if (c > 0.0f)
      File_Units::Write(ratio, "(3f20.5)", v - f * c, txv[static_cast<std::size_t>(i)],
                        v / (f * c));
  }
  File_Units::Close(ratio);
  for (int i = 0; i < n; ++i) {
    const float c = corr[static_cast<std::size_t>(i)];
    float& v = var[static_cast<std::size_t>(i)];
    const float corrected_v = Corrected_Variance(v, f, c);
    File_Units::Write(corrected, "(4f20.5)", txv[static_cast<std::size_t>(i)], v, c, corrected_v);
    v = corrected_v;
  }
  File_Units::Close(corrected);
}

void Correct_Variances_From_File(int p, int npts) {
  Correct_Variances_From_File(Data_Model::Records(), p, npts);
}

}  // namespace Run_Setup
