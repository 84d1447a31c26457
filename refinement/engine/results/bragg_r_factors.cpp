// Bragg and RF factors of every phase: the observed counts of each point
// shared among the reflections that reach it in proportion to their
// calculated contributions.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/data_model/phase_slot.h"
#include "engine/integrated/laue_intensities.h"
#include "engine/integrated/sxtal_intensities.h"
#include "engine/profiles/profiles.h"
#include "engine/results/agreement.h"
#include "engine/run/run_messages.h"
#include "engine/run_services/run_observer.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"

namespace Agreement {

namespace {
namespace Job = Data_Model::Phase_Job;
namespace Scale_Slot = Data_Model::Phase_Slot;
}  // namespace

// Besides reporting, this changes the records: it stores R_Bragg for each phase it treats and, for
// profile matching with constant scale, replaces the FF values by the observed ones. Those updates
// take place even when write_listing is false.
void Bragg_R_Factors(Data_Model::Engine_Records& R, bool write_listing, int cycle,
                     const Profiles::Cycle_State* state) {
  Data_Model::Dynamic_Arrays& A = Data_Model::Arrays();
  const Data_Model::Global_Control& g = Data_Model::Global(R);
  const int listing = Profiles::Listing_Unit();
  // Silences the listing only; the observer's screen messages are sent in either case.
  const auto L = [&](const std::string& line) {
    if (write_listing) File_Units::Write_Line(listing, line);
  };
  for (int p = 1; p <= Data_Model::Limits().NPAT; ++p) {
    const Data_Model::Pattern_Record& pr = Data_Model::Pattern(R, p);
    if (!Profiles::Pattern_In_Use(R, p)) continue;
    // A pattern flagged Int_Flag has no profile to share out, so its integrated-intensity phases
    // go to the Laue or single-crystal routine according to IXUNIT, and the point-by-point work
    // below is skipped.
    if (pr.Int_Flag) {
      for (int ph = 1; ph <= g.NPHASE; ++ph)
        if (std::abs(Data_Model::Phase_Pattern(R, ph, p).Irf) ==
            Data_Model::Reflection_Source::Integrated_Intensities) {
          if (pr.IXUNIT == Data_Model::X_Unit::Integrated_Intensities)
            Laue_Intensities::Laue_R_Factors(R, p, ph, 0, cycle);
          else
            Sxtal_Intensities::Sxtal_R_Factors(R, p, ph, 0);
        }
      continue;
    }
    L("");
    L(Format_IO::Write("(a,i3)", " => ---------> Pattern#", p));
    Run_Services::Observer().Screen_Values(" => ---------> Pattern#", p, 0.0f, 1);
    const int nref = Profiles::Pattern_Reflection_Count(R, p);
    // Relative to the pattern's maximum, so the cut follows the scale of the data: a YMAX of
    // 100000 gives 0.1.
    const float threshold = 1e-6f * pr.YMAX;
    // Stays null when no cycle state is given.
    const Profiles::Point_Profiles* profiles = state ? state->Profiles_Of(p) : nullptr;
    // Whether the observed shares of phase ph's reflections give its factors.
    const auto shared = [&](int ph) {
      const Data_Model::Phase_Pattern_Record& pp = Data_Model::Phase_Pattern(R, ph, p);
      // Tested here and again in the phase loop below: here to keep such phases out of the
      // threaded work, there to send them to their own routine. The two tests must agree.
      if (std::abs(pp.Irf) == Data_Model::Reflection_Source::Integrated_Intensities &&
          pr.IXUNIT != Data_Model::X_Unit::Integrated_Intensities)
        return false;
      if ((Data_Model::Electron_Job(pp.Jtyp) && pp.Phase_Contributes != 0) ||
          g.ICRYG == Data_Model::Run_Kind::Integrated_Intensities)
        return false;
      return pp.Phase_Contributes != 0;
    };
    // The observed share of each reflection of those phases, each apart
    // from the others on the point stage's threads (the widest, at the
    // highest angles, first); the sums in reflection order by phase.
    struct Share_Of {
      int phase = 0;
      // True until a window has been found, so a reflection whose share was not computed is left
      // out of the sums.
      bool excluded = true;
      Observed_Share share;
    };
    // Indexed by the 1-based reflection number, with element 0 unused. The vector gets its full
    // size before the threads start and does not grow afterwards, so references to its elements
    // stay valid.
    std::vector<Share_Of> shares(static_cast<std::size_t>(std::max(nref, 0)) + 1);
    std::vector<int> computed;
    for (int t = 1; t <= nref; ++t) {
      const int ph = Profiles::Decode_Reflection(A.IREFS(t, p)).phase;
      shares[static_cast<std::size_t>(t)].phase = ph;
      // The range of ph is tested first because shared() uses it to index the phase records.
      if (ph >= 1 && ph <= g.NPHASE && shared(ph)) computed.push_back(t);
    }
    // A thread for every 64 reflections, or for every Points_Per_Thread
    // points of the pattern when that gives more (the windows' points grow
    // with the pattern's: the few tens of reflections of a long pattern are
    // long sums each); the helpers are not woken for the few tens of
    // reflections of a short pattern.
    constexpr std::size_t Points_Per_Thread = 16384;
    // A pattern of 40000 points gives 40000 / 16384 = 2, so 50 reflections are divided in chunks
    // of 25. At 10000 points the divisor is 1 and the 50 stay together. The clamp also keeps the
    // chunk size at 1 when there are no reflections.
    const std::size_t by_points =
        std::max<std::size_t>(1, static_cast<std::size_t>(std::max(pr.NPTS, 0)) / Points_Per_Thread);
    const std::size_t reflections_per_thread =
        std::clamp<std::size_t>(computed.size() / by_points, 1, 64);
    Profiles::For_Each_Chunk(
        computed.size(),
        [&](std::size_t from, std::size_t to) {
          for (std::size_t e = from; e < to; ++e) {
            // Counts back from the end of the list, so that the first chunks get the last
            // reflections. Each t occurs once in the list, hence no two threads write the same
            // element.
            const int t = computed[computed.size() - 1 - e];
            Share_Of& s = shares[static_cast<std::size_t>(t)];
            const Reflection_Window win =
                Reflection_Window_Of(R, p, t, Data_Model::Phase_Pattern(R, s.phase, p).Npr, false);
            s.excluded = win.excluded;
            if (!win.excluded)
              s.share = Observed_Share_Of(R, p, t, win.first, win.last, win.tan_t, win.tan_2t,
                                          threshold, false, profiles);
          }
        },
        1, reflections_per_thread);
    // Runs after the shares have been gathered for the whole pattern. The FF updates made for one
    // phase therefore cannot alter the shares used for the next.
    for (int ph = 1; ph <= g.NPHASE; ++ph) {
      Data_Model::Phase_Pattern_Record& pp = Data_Model::Phase_Pattern(R, ph, p);
      // Phases of integrated intensities have R-factors of their own.
      if (std::abs(pp.Irf) == Data_Model::Reflection_Source::Integrated_Intensities &&
          pr.IXUNIT != Data_Model::X_Unit::Integrated_Intensities) {
        Sxtal_Intensities::Sxtal_R_Factors(R, p, ph, 0);
        continue;
      }
      if (!shared(ph)) continue;
      const int jbt = std::abs(Data_Model::Phase(R, ph).JBT);
      // Kept in ascending reflection order, which the twin search below relies on.
      std::vector<int> own;
      for (int t = 1; t <= nref; ++t)
        if (shares[static_cast<std::size_t>(t)].phase == ph) own.push_back(t);
      double sum_iobs = 0, sum_di = 0, sum_fobs = 0, sum_df = 0;
      for (std::size_t e = 0; e < own.size(); ++e) {
        const int t = own[e];
        const Profiles::Reflection_Code code = Profiles::Decode_Reflection(A.IREFS(t, p));
        const Share_Of& of = shares[static_cast<std::size_t>(t)];
        if (of.excluded) continue;
        // Read before FF(t, p) is replaced further down, so the factors describe the values used
        // in this cycle and not the updated ones.
        const float ct =
            A.FF(t, p) * A.CORR(t, p) * pp.Phase_Values[Scale_Slot::Scale] * A.REFS(t, 3, p);
        const Observed_Share& share = of.share;
        const double s_calc = share.w, s_obs = share.a;
        // With ct = 2, a calculated share of 5 and an observed one of 6, icalc is 10, iobs is 12,
        // the ratio is 1.2 and the sum of differences grows by 2. The floor of 1e-8 also lifts
        // negative observed intensities. When icalc is at the floor the ratio stays 1, which
        // leaves FF as it was.
        const double iobs = std::max(1e-8, ct * s_obs);
        double icalc = ct * s_calc, ratio = 1.0;
        if (icalc <= 1e-8)
          icalc = 1e-8;
        else
          ratio = iobs / icalc;
        sum_iobs += iobs;
        sum_di += std::abs(iobs - icalc);
        // Takes REFS(t, 3, p) and the scale back out, so the square roots are amplitudes: fs = 3
        // with iobs = 12 and icalc = 27 gives 2 and 3. A zero fs leaves the reflection out of the
        // RF sums but not out of the Bragg sums.
        const double fs = static_cast<double>(A.REFS(t, 3, p)) * pp.Phase_Values[Scale_Slot::Scale];
        if (fs != 0.0) {
          const double fobs = std::sqrt(std::abs(iobs / fs)),
                       fcalc = std::sqrt(std::abs(icalc / fs));
          sum_fobs += fobs;
          sum_df += std::abs(fobs - fcalc);
        }
        if (jbt == Job::Profile_Matching_Scale) {
          // A second-wavelength reflection takes the intensity of its
          // first-wavelength twin.
          int twin = 0;
          // Searches back for the nearest earlier reflection with the same phase, indices and
          // IHKL. Because t ascends, that twin already holds its new FF, unless it was excluded
          // and kept its old one. Without a twin the reflection is scaled by its own ratio.
          if (pr.IXUNIT == Data_Model::X_Unit::Two_Theta && code.wavelength > 1)
            for (int u = t - 1; u >= 1 && twin == 0; --u) {
              const Profiles::Reflection_Code c = Profiles::Decode_Reflection(A.IREFS(u, p));
              if (c.phase == ph && c.h == code.h && c.k == code.k && c.l == code.l &&
                  A.IHKL(u, p) == A.IHKL(t, p))
                twin = u;
            }
          A.FF(t, p) = twin != 0 ? A.FF(twin, p) : static_cast<float>(ratio * A.FF(t, p));
        }
      }
      // Differences of 12 on observed intensities of 240 give 5 percent. Denominators below 1
      // count as 1, so a phase without usable reflections reports 0 instead of dividing by zero.
      const float bragg_r = static_cast<float>(100.0 * sum_di / std::max(1.0, sum_iobs));
      const float rf = static_cast<float>(100.0 * sum_df / std::max(1.0, sum_fobs));
      pp.R_Bragg = bragg_r;
      L(Format_IO::Write("(a,i3)", " => Phase:", ph));
      Run_Services::Observer().Screen_Values(" => Phase:", ph, 0.0f, 1);
      // Magnetic phases report the same intensity-based value under another label, and no
      // RF-factor.
      if (jbt == Job::Magnetic || jbt == Job::Magnetic_Spherical) {
        L(Format_IO::Write("(a,g10.3)", " => Magnetic R-factor:", bragg_r));
        Run_Services::Observer().Screen_Values(" => Magnetic R-factor:", 0, bragg_r, 2);
      } else {
        L(Format_IO::Write("(a,g10.3)", " =>    Bragg R-factor:", bragg_r));
        L(Format_IO::Write("(a,g10.3)", " =>    RF-factor     :", rf));
        Run_Services::Observer().Screen_Values(" =>    Bragg R-factor:", 0, bragg_r, 2);
        Run_Services::Observer().Screen_Values(" =>    RF-factor     :", 0, rf, 2);
      }
    }
  }
}

}  // namespace Agreement
