// The profile-decomposition file (".spr") of a pattern with a
// profile-matching phase: at every point where a peak of the phase lies,
// the net observed count, its variance, the background and x, and the
// weight with which each reflection of the phase enters the profile there.
// A later run reads the file back as the observations of its search.
#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_calculation.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/data_model/phase_slot.h"
#include "engine/final_output/final_output.h"
#include "engine/profiles/profiles.h"
#include "final_output_internal.h"

namespace Final_Output {

namespace {

constexpr int Weights_Per_Line = 8;

Data_Model::KR_Range Range_At(const Data_Model::Dynamic_Arrays& A, int point, int pattern,
                              int maxreflt) {
  return Data_Model::Unpack_KR(A.KR(point, pattern), maxreflt);
}

// The profile constants of reflection k with an unbounded window: the file
// weighs every reflection of a point's range, however far its peak lies.
Profiles::Reflection_Constants Unbounded_Constants(const Data_Model::Pattern_Calculation& c,
                                                   int k) {
  const float tt = c.arrays.REFS(k, 2, c.p);
  const float rad = std::acos(-1.0f) / 180.0f;
  const float tan_t = std::tan(0.5f * tt * rad);
  const float tan_2t = std::abs(tt - 90.0f) < 1e-5f ? 1e37f : std::tan(tt * rad);
  Profiles::Reflection_Constants rc = Profiles::Reflection_Constants_Of(c, k, tan_t, tan_2t);
  rc.window2 = std::numeric_limits<float>::infinity();
  return rc;
}

}  // namespace

void Write_Spr_File(Data_Model::Engine_Records& R, int pattern, int points) {
  using namespace Data_Model;
  const Pattern_Calculation c = Run_Pattern_Calculation(R, pattern);
  const Dynamic_Arrays& A = c.arrays;
  const Pattern_Record& pr = c.pattern;
  const int maxreflt = Limits().MaxREFLT;
  const int nphase = Global(R).NPHASE;
  const bool tof = pr.IXUNIT == X_Unit::Time_Of_Flight;
  const bool two_theta = pr.IXUNIT == X_Unit::Two_Theta;
  int total = 0;
  for (int p = 1; p <= nphase; ++p) total += c.phase_patterns[p].Reflection_Counts;
  total = std::min(total, maxreflt);

  // Pass 1: the points at the peaks of the profile-matching phases, in
  // ascending order, and the running number of each reflection of the
  // last such phase.
  std::vector<int> list;
  std::vector<int> running(static_cast<std::size_t>(total) + 1, 0);
  int P = 0;
  for (int p = 1; p <= nphase && total > 0; ++p) {
    if (Phase(R, p).JBT != Phase_Job::Profile_Matching_Scale) continue;
    P = p;
    int r = 0;
    for (int k = 1; k <= total; ++k) {
      const Profiles::Reflection_Code code = Profiles::Decode_Reflection(A.IREFS(k, pattern));
      if (code.phase != p || code.wavelength != 1) continue;
      running[static_cast<std::size_t>(k)] = ++r;
      const float pos = Unbounded_Constants(c, k).point.x_peak;
      if (pos > pr.Thmax || In_Excluded_Region(pr, pos)) continue;
      const int i = Profiles::Point_Index(c, pos);
      if (i < 1 || i > points) continue;
      // Peaks come in ascending order: the search backwards stops at the
      // first smaller point.
      bool listed = false;
      for (std::size_t at = list.size(); at > 0 && list[at - 1] >= i && !listed; --at)
        listed = list[at - 1] == i;
      if (!listed) list.push_back(i);
    }
  }

  std::vector<std::string> o;
  const int npoi = static_cast<int>(list.size()) - 1;
  const int neff = npoi >= 1 ? Range_At(A, list[static_cast<std::size_t>(npoi - 1)], pattern,
                                        maxreflt).last
                             : 0;
  o.push_back("! Npoi  Neff x-unit");
  o.push_back(Format_IO::Write("(3i6)", npoi, neff, pr.IXUNIT));
  if (two_theta || tof) {
    o.push_back(std::string("!    N   (i)  NRef1  NRef2   yobs(i)   sigma2(i)     ycal(i)    "
                            "backg(i)      ") +
                (tof ? "   TOF        TOF1        TOF2" : "2theta     2theta1     2theta2"));
    o.push_back("!            jLPC_x_Omega(i)(Nref1:Nref2)   ->       Blocks of eight "
                "contributions");
    const float scale = P > 0 ? c.phase_patterns[P].Phase_Values[Phase_Slot::Scale] : 0.0f;
    const int nprof = P > 0 ? c.phase_patterns[P].Npr : 0;
    // The positions of the first and last reflection weighed at a point:
    // those of the reflections the running numbers count (a running number
    // read as an index of the whole list would name another reflection when
    // a second wavelength or another phase comes between).
    const auto refs2 = [&](int k) { return k >= 1 && k <= total ? A.REFS(k, 2, pattern) : 0.0f; };
    int k_first = 0, k_last = 0;
    std::vector<float> weights;
    int F = 0;
    for (int m = 1; m <= npoi; ++m) {
      const int i = list[static_cast<std::size_t>(m - 1)];
      const float bg = Profiles::Background_At_Point(c, i);
      const float ynet = std::max(0.0f, A.Y(i, pattern) - bg);
      const float s2 = A.VAR(i, pattern);
      const float x = A.TXV(i, pattern);
      weights.clear();
      float sum = 0.0f;
      const Data_Model::KR_Range range = Range_At(A, i, pattern, maxreflt);
      for (int k = std::max(range.first, 1); k <= std::min(range.last, total); ++k) {
        const Profiles::Reflection_Code code = Profiles::Decode_Reflection(A.IREFS(k, pattern));
        if (code.phase != P || (two_theta && code.wavelength != 1)) continue;
        if (weights.empty()) {
          F = running[static_cast<std::size_t>(k)];
          k_first = k;
        }
        k_last = k;
        Profiles::Profile_Work work;
        Profiles::Reflection_Point rp;
        Profiles::Profile_At_Point(Unbounded_Constants(c, k), x, work, rp);
        const float omega = Profiles::Profile_Value(c, nprof, rp.x, work, x);
        const float w = omega * rp.A * A.REFS(k, 3, pattern) * A.CORR(k, pattern);
        weights.push_back(w);
        sum += scale * w * A.FF(k, pattern);
      }
      const int count = static_cast<int>(weights.size());
      if (count == 0) k_last = k_first - 1;
      const int last = F + count - 1;
      const bool observed_first = tof && nphase <= 1;
      o.push_back(Format_IO::Write("(4i6,7f12.3)", m, i, F, last, observed_first ? ynet : sum, s2,
                                   observed_first ? A.YC(i, pattern) : ynet, bg, x, refs2(k_first),
                                   refs2(k_last)));
      for (std::size_t at = 0; at < weights.size(); at += Weights_Per_Line) {
        const std::size_t n = std::min<std::size_t>(Weights_Per_Line, weights.size() - at);
        o.push_back(Format_IO::Write("(24x,8f12.4)",
                                     std::span<const float>(weights).subspan(at, n)));
      }
    }
  }
  std::string name = Internal::Trim(pr.Spr_File);
  if (name.find('.') == std::string::npos) name += ".spr";
  Internal::Write_Whole_File(name, o);
}

}  // namespace Final_Output
