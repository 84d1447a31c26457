// What the sources of Reflection_Lists share.
#include <algorithm>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/run/run_messages.h"
#include "engine_reflection_lists_internal.h"
#include "text_math/file_units.h"
#include "text_math/orbx_numerics.h"

namespace Reflection_Lists::Internal {

using namespace Data_Model;

void Stop_If(const Stop_Request& stop) {
  if (!stop) return;
  Run_Services::Stop_Warning_Box(*stop, 1);
  File_Units::Stop_Program(Run_Services::Fatal_Stop_Status);
}

int Earlier_Reflections(int pattern, int phase) {
  int n = 0;
  for (int i = 1; i < phase && i <= NPHT; ++i) n += Phase_Pattern(i, pattern).Reflection_Counts;
  return n;
}

int Earlier_Intensities(int pattern, int phase) {
  int n = 0;
  for (int i = 1; i < phase && i <= NPHT; ++i) n += Phase_Pattern(i, pattern).Int_Stats.NREF_INT;
  return n;
}

std::array<float, 3> Kvec(int phase, int v) {
  const Phase_Record& ph = Phase(phase);
  if (v < 1 || v > N_EQ) return {};
  return {ph.Kvec_Values(v, 1), ph.Kvec_Values(v, 2), ph.Kvec_Values(v, 3)};
}

std::array<float, 3> Scattering_Vector(int phase, int sign, const std::array<int, 3>& h, int v) {
  const auto k = v == 0 ? std::array<float, 3>{} : Kvec(phase, v);
  std::array<float, 3> H{};
  for (std::size_t c = 0; c < 3; ++c) H[c] = static_cast<float>(sign * h[c]) + k[c];
  return H;
}

int Point_Index(int pattern, float x) {
  const Pattern_Record& pat = Pattern(pattern);
  const int n = pat.NPTS;
  if (n <= 0) return 0;
  int i = 0;
  if (pat.ConstantStep == 1 && pat.Step != 0.0f) {
    i = static_cast<int>((x - pat.Thmin) / pat.Step + 1.5f);
  } else {
    const auto column = Arrays().TXV.Column(pattern);
    i = ORBX_Numerics::Bisect_Interval_Index(column.subspan(0, static_cast<std::size_t>(n)), n, x);
  }
  return std::clamp(i, 1, n);
}

}  // namespace Reflection_Lists::Internal
