// What the two peak fits share: the work of a run (the fit's vector, its
// conditions, the background abscissae), the parameter names, the values
// of one pass of a model and its background line.
#pragma once

#include <initializer_list>
#include <span>
#include <vector>

#include "text_math/orbx_fitting.h"

namespace Dravelin {

struct Peak_Fit_Work {
  float Chi2 = 0;
  int NB = 2;
  std::vector<float> Bgr_X = std::vector<float>(2, 0.0f);
  int NPK = 0;
  std::vector<float> P;  // the whole vector of the pass, from index 1
  ORBX_Fitting::Fit_State State;
  ORBX_Fitting::Fit_Conditions Conditions;
};

// Blank names, then the globals, "background_j" and each peak's names
// followed by its number.
void Set_Fit_Names(ORBX_Fitting::Fit_State& state, std::initializer_list<const char*> globals, int nb,
                   std::initializer_list<const char*> per_peak, int npk);
// P(1..np): the engine's next free value for a refined parameter, the
// state's value for the others (also when the free values run out).
void Take_Pass_Values(const ORBX_Fitting::Fit_State& state, std::span<const float> free, std::vector<float>& P);
// The background between the abscissae around x, its heights from index
// `first`; d(first - 1 + j) and d(first + j) get 1 - t and t.
float Background_Line(const Peak_Fit_Work& w, int first, float x, std::vector<float>& d);
// The derivatives of the refined parameters, in order.
void Hand_Derivatives(const ORBX_Fitting::Fit_State& state, const std::vector<float>& d, std::span<float> out);

}  // namespace Dravelin
