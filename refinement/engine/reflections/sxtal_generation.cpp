// Generate_Sxtal_Reflections: the primary reflections of a phase for a
// simulation of single-crystal intensities.
#include <cmath>
#include <vector>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/data_model/reflection_records.h"
#include "engine/reflection_terms/reflection_terms.h"
#include "engine/reflections/reflection_lists.h"
#include "engine/run/run_messages.h"
#include "engine/run_services/listing_records.h"
#include "engine/run_services/run_observer.h"
#include "engine_reflection_lists_internal.h"
#include "reflections_patterns/orbx_hkl.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_numerics.h"

namespace Reflection_Lists {

using namespace Data_Model;

// Lists the unique reflections between the angular limits, adds the satellites h + k, stores both
// from the row after the earlier phases, orders them and copies them to the top of the arrays as
// observations. Phases must be handled in ascending order, because both row ranges start from the
// counts of the earlier ones.
void Generate_Sxtal_Reflections(Data_Model::Engine_Records& R, int max_reflections, int phase,
                                const std::optional<Real33>& ub) {
  constexpr int p = 1;
  Dynamic_Arrays& A = Arrays();
  Phase_Record& ph = Phase(R, phase);
  Phase_Pattern_Record& pp = Phase_Pattern(R, phase, p);
  const Pattern_Record& pat = Pattern(R, p);
  const Run_Services::Listing out;
  const float lambda = pp.Lambda;
  // The factor turns 2theta in degrees into theta in radians: Thmax = 40 and lambda = 1 give
  // sin(20 degrees) = 0.342. The floor of 0.001 keeps dmax finite when Thmin is 0.
  float smin = std::max(std::sin(pat.Thmin * 0.008726646f) / lambda, 0.001f);
  float smax = std::sin(pat.Thmax * 0.008726646f) / lambda;
  const float dmax = 0.5f / smin;
  float dmin = 0.5f / smax;
  const float u = pp.dlim;
  // The user's limit can only narrow the range: u = 2 caps smax at 0.25. dmin is then recomputed
  // from the smax that won.
  if (u > 0.001f) {
    out.List({" => Generation of reflections limited by user to d > dmin: ", u, " Angstroms"});
    smax = std::min(smax, 0.5f / u);
    dmin = 0.5f / smax;
  }
  ORBX_Space_Groups::SpaceGroup_Record group;
  if (ph.Isy != Symmetry_Input::Symbol)
    ORBX_Space_Groups::Set_SpaceGroup(ph.SG_Symbol, group);
  else
    group = ph.Phase_SpaceGroup;
  const std::string laue = ORBX_Kit::Padded_To_Width(group.Laue_Class, 5);
  out.List({" => Laue symmetry ", laue, " will be used to generate HKL for pattern# ", 1});

  // A negative capacity gives an empty list; converted to std::size_t unchecked it would become a
  // huge size.
  std::vector<ORBX_Hkl::Reflection_Record> list(
      static_cast<std::size_t>(std::max(max_reflections, 0)));
  int count = 0;
  ORBX_Hkl::Generate_Hkl_List(ph.Phase_Cell, group, true, smin, smax, count, list);
  out.List({" => Reflections generated between S(1/d)min:", 1.0f / dmax,
            " A-1 and S(1/d)max:", 1.0f / dmin, " A-1"});
  out.List(
      {" =>                                    dmax:", dmax, " A   and      dmin:", dmin, " A"});
  out.List({" => The number of primary reflections generated is: ", count});
  out.List({" => The maximum sinTheta/Lambda (gen.ref.) is: ", smax});
  out.List({" => The wavelength used for getting limits is: ", lambda});

  // The entries of the phases before this one come first, and their
  // mirrored copies stand above this phase's at the top of the arrays, so
  // that a simulation of several phases keeps every phase's entries.
  const int n_start = Internal::Earlier_Reflections(R, p, phase);
  // Row of this phase's first mirrored copy: capacity 40 with 6 earlier observations gives 34.
  const int top = max_reflections - Internal::Earlier_Intensities(R, p, phase);
  int n = n_start;
  const int nvk = ph.Nvk;
  // The stored vectors by kind, reflections (v = 0) and satellites: a
  // satellite of a vector at the zone centre (k = 0 or a vector of the
  // reciprocal lattice) falls on a reflection as its magnetic or modulated
  // part, no repeat of its nuclear part.
  struct Stored {
    std::array<float, 3> H;
    bool satellite;
  };
  std::vector<Stored> stored;
  bool opened = false;
  // Appends one entry at n + 1. `code` carries the signed integer indices and the vector number, H
  // the real vector that fixes s, the position and GAM.
  const auto store = [&](const std::array<float, 3>& H, const std::array<int, 4>& code, int mult,
                         bool origin) {
    if (nvk >= 1) {
      if (static_cast<int>(stored.size()) >= max_reflections) {
        Run_Services::Observer().Screen_Values(" Too many reflections", max_reflections, 0.0f, 1);
        Run_Services::Fatal_Stop(" Too many reflections ");
      }
      stored.push_back({H, code[3] >= 1});
    }
    ++n;
    A.IREFS(n, p) =
        origin ? Reflection_Terms::Encode_Origin_Satellite(phase, 1)
               : Reflection_Terms::Encode_Reflection({phase, 1, code[0], code[1], code[2]});
    A.MLT(n, p) = mult;
    A.IHKL(n, p) = code[3];
    const float s = ORBX_Hkl::Hkl_Length_Real(H, ph.Phase_Cell);
    A.REFS(n, 4, p) = s;
    // s is sin(theta)/lambda, so s = 0.125 at lambda = 1 gives 2theta = 14.36 degrees.
    A.REFS(n, 2, p) = 2.0f * ORBX_Numerics::Arcsin_Degrees_sp(s * lambda);
    float gam = 1.0f;
    if (ub) {
      float z[3] = {};
      for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) z[a] += (*ub)(a + 1, b + 1) * H[static_cast<std::size_t>(b)];
      const float norm = z[0] * z[0] + z[1] * z[1] + z[2] * z[2];
      // One minus the squared cosine of the angle between UB H and the third axis: 0 along the
      // axis, 1 perpendicular to it. A null vector gets 1, which avoids a division by zero.
      gam = norm > 0.0f ? 1.0f - z[2] * z[2] / norm : 1.0f;
    }
    A.GAM(n, p) = gam;
  };
  // Each entry also needs a mirrored row. Capacity 40 gives 18, and storing goes on while n <= 18,
  // so n ends at 19 at most; n includes the earlier phases.
  const int half = max_reflections / 2 - 2;
  const bool equivalence = nvk >= 1;
  // Compares with stored vectors of the same kind only, newest first, so a satellite that falls on
  // a reflection is still kept.
  const auto known = [&](const std::array<float, 3>& H, bool satellite) {
    for (auto it = stored.rbegin(); it != stored.rend(); ++it)
      if (it->satellite == satellite && ORBX_Hkl::Hkl_Equivalent_Real(H, it->H, group, false))
        return true;
    return false;
  };
  for (int g = 0; g < count; ++g) {
    const ORBX_Hkl::Reflection_Record& ref = list[static_cast<std::size_t>(g)];
    const auto& h = ref.H;
    if (!opened && nvk >= 1) {
      opened = true;
      // The satellites of 0 0 0 are stored once, ahead of the first listed reflection and without
      // a range test. A null vector is skipped, as it would give 0 0 0 itself.
      for (int v = 1; v <= nvk && n <= half; ++v) {
        const auto k = Internal::Kvec(R, phase, v);
        if (std::abs(k[0]) + std::abs(k[1]) + std::abs(k[2]) < 1e-5f) continue;
        store(k, {0, 0, 0, v}, ph.Nvk_Pair_Flag == "Y" ? 1 : 2, true);
      }
    }
    const bool zero_index = h[0] == 0 || h[1] == 0 || h[2] == 0;
    for (int sign : {1, -1}) {
      // The pass with -h runs only for phases with vectors and for reflections with a zero index.
      // It starts at v = 1, so -h alone is never stored.
      if (sign == -1 && !(nvk >= 1 && zero_index)) break;
      for (int v = sign == 1 ? 0 : 1; v <= nvk; ++v) {
        if (n > half) break;
        if (v == 0 && pp.Irf == Reflection_Source::Generated_Satellites) continue;
        const auto H = Internal::Scattering_Vector(R, phase, sign, h, v);
        if (equivalence && !stored.empty() && known(H, v >= 1)) continue;
        const float s = ORBX_Hkl::Hkl_Length_Real(H, ph.Phase_Cell);
        // The list's limits apply to h; adding k can move a satellite out of them, hence this
        // second test.
        if (s > smax || s < smin) continue;
        store(H, {sign * h[0], sign * h[1], sign * h[2], v}, ref.Mult, false);
      }
    }
  }
  // Set before the ordering; a later phase also finds its first row from this count.
  pp.Reflection_Counts = n - n_start;
  Reflection_Terms::Order_Reflections(R, p, max_reflections, phase);
  // Copied after the ordering, so the copies run downward in increasing position: the first entry
  // goes to `top`, the second to top - 1.
  for (int i = n_start + 1; i <= n; ++i) {
    const int j = top - (i - n_start) + 1;
    A.IREFS(j, p) = A.IREFS(i, p);
    for (int row = 1; row <= 4; ++row) A.REFS(j, row, p) = A.REFS(i, row, p);
    A.IHKL(j, p) = A.IHKL(i, p);
    A.GAM(j, p) = A.GAM(i, p);
    A.ICOD(j, p) = 1;
    A.SIGM(j, p) = 0.1f;
  }
  const int own = n - n_start;
  out.List({" => The final number of reflections is: ", own});
  Intensity_Statistics& st = pp.Int_Stats;
  st.NREF_INT = own;
  st.Nobserv = own;
  // No measured intensities are summed here; the sums are set to 1 instead of staying at zero.
  st.SumF = st.SumF2 = st.SumF2w = 1.0f;
}

void Generate_Sxtal_Reflections(int max_reflections, int phase, const std::optional<Real33>& ub) {
  Generate_Sxtal_Reflections(Data_Model::Records(), max_reflections, phase, ub);
}

}  // namespace Reflection_Lists
