// The instrumental terms of an entry from the pattern's resolution file.
#include <cmath>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/reflection_records.h"
#include "engine/profiles/profiles.h"
#include "engine/reflections/reflection_lists.h"
#include "engine_reflection_lists_internal.h"

namespace Reflection_Lists {

namespace {

using Data_Model::Resolution_Record;

// Linear interpolation in a table against Lut_X: the first point's value
// below it, the last point's at or above its end.  False when x lies in no
// interval (abscissae that do not increase), nothing is written then.
bool Table_Value(const Resolution_Record& r,
                 const Data_Model::Slots<float, Data_Model::Max_Lut_Points>& y, float x,
                 float& value) {
  const int n = std::min(r.Lut_Count, Data_Model::Max_Lut_Points);
  if (n < 1) return false;
  if (x < r.Lut_X[1]) {
    value = y[1];
    return true;
  }
  if (x >= r.Lut_X[n]) {
    value = y[n];
    return true;
  }
  for (int i = 1; i < n; ++i) {
    if (r.Lut_X[i] <= x && x < r.Lut_X[i + 1]) {
      value = y[i] + (y[i + 1] - y[i]) * (x - r.Lut_X[i]) / (r.Lut_X[i + 1] - r.Lut_X[i]);
      return true;
    }
  }
  return false;
}

}  // namespace

void Instrumental_Widths_CW(Data_Model::Engine_Records& R, int pattern, int w, int r, float s,
                            float t2, float t, float c) {
  const Data_Model::Pattern_Record& pat = Data_Model::Pattern(R, pattern);
  const Resolution_Record& res = pat.Resolution;
  auto& A = Data_Model::Arrays();
  const float U = res.U_inst[w], V = res.V_inst[w], W = res.W_inst[w];
  const float X = res.X_inst[w], Y = res.Y_inst[w], Z = res.Z_inst[w];
  switch (pat.IRESO) {
    case Data_Model::Resolution_Kind::Tan_Theta:
      A.GGI(r, pattern) = U * t2 + V * t + W;
      A.CCI(r, pattern) = X * t + Y / c + Z;
      break;
    case Data_Model::Resolution_Kind::Tan_Theta_Quadratic:
      A.GGI(r, pattern) = U * t2 + V * t + W;
      A.CCI(r, pattern) = (X * s + Y) * s + Z;
      break;
    case Data_Model::Resolution_Kind::Quadratic:
      A.GGI(r, pattern) = (U * s + V) * s + W;
      A.CCI(r, pattern) = (X * s + Y) * s + Z;
      break;
    case Data_Model::Resolution_Kind::Pseudo_Voigt: {
      // X_inst and Y_inst hold Eta-inst and X-inst for this kind.
      const float h = std::sqrt(std::max(0.0f, U * t2 + V * t + W));
      float hg = 0.0f, hl = 0.0f;
      Profiles::Pv_To_Voigt_Widths(h, X + Y * s, hg, hl);
      A.GGI(r, pattern) = hg * hg;
      A.CCI(r, pattern) = hl;
      break;
    }
    case Data_Model::Resolution_Kind::Width_Table:
    case Data_Model::Resolution_Kind::Width_Asymmetry_Table: {
      float g = 0.0f, l = 0.0f;
      if (Table_Value(res, res.Lut_Gauss, s, g) && Table_Value(res, res.Lut_Lorentz, s, l)) {
        A.GGI(r, pattern) = g * g;
        A.CCI(r, pattern) = l;
      }
      if (pat.IRESO == Data_Model::Resolution_Kind::Width_Asymmetry_Table) {
        float sl = 0.0f, dl = 0.0f;
        if (Table_Value(res, res.Lut_SL, s, sl) && Table_Value(res, res.Lut_DL, s, dl)) {
          A.SL_I(r, pattern) = sl;
          A.DL_I(r, pattern) = dl;
        }
      }
      return;
    }
    default:
      return;
  }
  if (res.Asym_From_Irf) {
    A.SL_I(r, pattern) = res.Lut_SL[1];
    A.DL_I(r, pattern) = res.Lut_DL[1];
  }
}

void Instrumental_Widths_TOF(Data_Model::Engine_Records& R, int pattern, int r, float d) {
  const Resolution_Record& res = Data_Model::Pattern(R, pattern).Resolution;
  auto& A = Data_Model::Arrays();
  float a = 0.0f, b = 0.0f;
  if (res.SigGam_Table && Table_Value(res, res.Lut_Gauss, d, a) &&
      Table_Value(res, res.Lut_Lorentz, d, b)) {
    A.GGI(r, pattern) = a;
    A.CCI(r, pattern) = b;
  }
  if (res.AlfBet_Table && Table_Value(res, res.Lut_Alpha, d, a) &&
      Table_Value(res, res.Lut_Beta, d, b)) {
    A.ALFI(r, pattern) = a;
    A.BETI(r, pattern) = b;
  }
  if (res.Shift_Table && Table_Value(res, res.Lut_Shift, d, a)) A.SL_I(r, pattern) = a;
}

void Instrumental_Widths_CW(int pattern, int w, int r, float s, float t2, float t, float c) {
  Instrumental_Widths_CW(Data_Model::Records(), pattern, w, r, s, t2, t, c);
}

void Instrumental_Widths_TOF(int pattern, int r, float d) {
  Instrumental_Widths_TOF(Data_Model::Records(), pattern, r, d);
}

}  // namespace Reflection_Lists
