// The agreement factors of the integrated intensities of one phase in one
// pattern (single crystals, flipping ratios, grouped powder intensities).
#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_records.h"
#include "engine/observed_data/integrated/sxtal_intensities.h"
#include "engine/reflection_terms/reflection_terms.h"
#include "engine/run/run_messages.h"
#include "engine/run_services/listing_records.h"
#include "sxtal_intensities_internal.h"
#include "text_math/format_io.h"

namespace Sxtal_Intensities {

namespace {

using Data_Model::Pattern_Calculation;

// The refined parameters of a phase: the distinct numbers of its parameter
// slots in the pattern and of its atoms.
int Phase_Parameter_Count(const Pattern_Calculation& c, int phase) {
  // A set, because parameters tied together carry the same number and must count once: slots
  // numbered 5, 5 and 8 add two parameters, not three. A number of zero or less marks a slot that
  // is not refined.
  std::set<int> numbers;
  const Data_Model::Phase_Pattern_Record& pp = c.phase_patterns[phase];
  for (int k = 1; k <= Data_Model::MPAR; ++k)
    if (pp.Phase_Numbers[k] > 0) numbers.insert(pp.Phase_Numbers[k]);
  // The atoms of all phases lie in one 1-based list in phase order, so the phase's atoms start
  // after those of the phases before it. With Nat of 3 and 5, phase 2 owns atoms 4 to 8.
  int offset = 0;
  for (int k = 1; k < phase; ++k) offset += c.phases[k].Nat;
  for (int a = offset + 1; a <= offset + c.phases[phase].Nat; ++a)
    for (int k = 1; k <= Data_Model::NAT_P; ++k)
      if (c.atoms[a].Atom_Numbers[k] > 0) numbers.insert(c.atoms[a].Atom_Numbers[k]);
  return static_cast<int>(numbers.size());
}

// 100 n / d, or 0 when the denominator is not positive.
float Percent(double n, double d) { return d > 0.0 ? static_cast<float>(100.0 * n / d) : 0.0f; }
// For sums of squares: the root brings the ratio back to the scale of Percent. With n = 4 and d =
// 100 it gives 20.
float Percent_Root(double n, double d) {
  return d > 0.0 ? static_cast<float>(100.0 * std::sqrt(n / d)) : 0.0f;
}

// Running sums over the closed groups: A of the differences of square roots (for RF), B of the
// absolute differences (RF2), C of the weighted squared differences (RF2w and chi2).
struct Sums {
  double A = 0, B = 0, C = 0;
};

// The ipow test comes first, so a flipping-ratio pattern with |ipow| of 2 or more gets the short
// layout without its flipping factors. The satellite factors go to the screen only, not to the
// listing.
void Write_Mode0(const Sxtal_Agreement& r, const Data_Model::Phase_Pattern_Record& pp,
                 bool vectors) {
  const Run_Services::Listing out;
  const auto screen = [](std::string_view text, float v) {
    Run_Services::Screen_Message_Values(text, 0, v, 2);
  };
  Run_Services::Screen_Message_Values(" => Phase:", r.phase, 0.0f, 1);
  if (std::abs(pp.ipow) >= 2) {
    screen(" =>    RF2 -factor : ", r.RF2);
    screen(" =>    RF2w-factor : ", r.RF2w);
    screen(" =>    Chi2(Intens): ", r.chi2);
    out.Out("(' => Phase:',i3/' =>    RF2 -factor : ',g10.3/' =>    RF2w-factor : ',g10.3/ "
            "' =>    Chi2(Intens): ',g10.3)",
            r.phase, r.RF2, r.RF2w, r.chi2);
  } else if (pp.itypd == 2) {
    screen(" =>    R(Flip)   -factor : ", r.RFlip);
    screen(" =>    R(Flip)W  -factor : ", r.RFlipW);
    screen(" =>    R(1-Flip) -factor : ", r.R1_Flip);
    screen(" =>    R(1-Flip)W-factor : ", r.R1_FlipW);
    screen(" =>    Chi2(I+/I-)       : ", r.chi2);
    out.Out("(' => Phase:',i3/' =>    RFlip-factor      = 100 x      Sum{ |Flipobs-Flipcalc|}   "
            "/Sum{ |Flipobs|}        = ',g11.4/' =>    RFlipW-factor     = 100 x "
            "SQRT(Sum{w|Flipobs-Flipcalc|^2} /Sum{w|Flipobs|^2})     = ',g11.4/"
            "' =>    R(1-Flip)-factor  = 100 x      Sum{ |Flipobs-Flipcalc|}   /Sum{ |1.0-Flipobs|}"
            "    = ',g11.4/"
            "' =>    R(1-Flip)W-factor = 100 x SQRT(Sum{w|Flipobs-Flipcalc|^2} "
            "/Sum{w|1.0-Flipobs|^2}) = ',g11.4/"
            "' =>    Chi2(I+/I-)       =           (Sum{w|Flipobs-Flipcalc|^2})/(N-P)             "
            "     = ',g11.4)",
            r.phase, r.RFlip, r.RFlipW, r.R1_Flip, r.R1_FlipW, r.chi2);
  } else {
    screen(" =>    RF2 -factor : ", r.RF2);
    screen(" =>    RF2w-factor : ", r.RF2w);
    screen(" =>    RF  -factor : ", r.RF);
    screen(" =>    Chi2(Intens): ", r.chi2);
    if (vectors) {
      screen(" => RF2-satellites : ", r.RF2_Sat);
      screen(" => RF -satellites : ", r.RF_Sat);
    }
    out.Out("(' => Phase:',i3/' =>    RF2 -factor : ',g10.3/' =>    RF2w-factor : ',g10.3/ "
            "' =>    RF  -factor : ',g10.3/' =>    Chi2(Intens): ',g10.3)",
            r.phase, r.RF2, r.RF2w, r.RF, r.chi2);
  }
}

}  // namespace

// Compares each observed intensity with the calculated sum of its group, then divides by the
// observed sums in Int_Stats. SumF, SumF2, SumFlip, their parts and Nobserv must already be
// filled; only the SumF2w sums are built here. Besides the returned record it sets R_Bragg and
// Chi2_Integrated, and FOBS in a simulation.
Sxtal_Agreement Sxtal_R_Factors(int pattern, int phase, int mode) {
  const Pattern_Calculation c = Data_Model::Run_Pattern_Calculation(pattern);
  Data_Model::Dynamic_Arrays& A = c.arrays;
  const int p = pattern;
  const Data_Model::Phase_Record& ph = c.phases[phase];
  Data_Model::Phase_Pattern_Record& pp = Data_Model::Phase_Pattern(phase, pattern);
  Data_Model::Intensity_Statistics& st = pp.Int_Stats;
  Sxtal_Agreement r{.phase = phase};

  const int domains = ph.N_Domains;
  const std::array<float, 25> fraction =
      domains > 0 ? Internal::Domain_Fractions(pp, domains) : std::array<float, 25>{};
  const float S = pp.Phase_Values[1];
  const Intensity_Range range = Phase_Intensity_Range(c, phase);
  // These live in the pattern's record and are added to in the loop, so without the reset a second
  // call would add to the first one's sums.
  st.SumF2w = st.SumF2w_Fund = st.SumF2w_Sat = 0.0f;
  const bool harmonic = pp.Phase_Numbers[Slot::Lambda_Half] != 0 ||
                        pp.Phase_Values[Slot::Lambda_Half] > 0.0001f;
  const float x_half = pp.Phase_Values[Slot::Lambda_Half];
  const Internal::Observation_Weights weights = Internal::Weights_Of(c, phase, 0.04f);
  const bool flipping = pp.itypd == 2;
  // The flipping ratio of a nuclear-and-magnetic phase carries its scale
  // inside (on the magnetic structure factor): it is not scaled again, as
  // the least-squares sums take it.
  const bool unscaled = flipping && std::abs(ph.JBT) == Data_Model::Phase_Job::Nuclear_Magnetic;
  const bool simulation = c.global.ICRYG == Data_Model::Run_Kind::Integrated_Intensities;
  const int max_reflt = c.limits.MaxREFLT;
  Sums all, fund, sat;
  double G = 0.0;
  int harmonics = 0;
  float max_dif = 0.0f;

  // Downwards, because a group's members have higher indices than the reflection that closes it.
  // With FOBS of 40, -1, -1 at 5, 6, 7, the calculated values of 7, 6 and 5 are summed and
  // compared with 40.
  for (int i = range.last; i >= range.first; --i) {
    const int v = A.IHKL(i, p);
    const int icod = A.ICOD(i, p), iww = A.IWW(i, p);
    // The sign of the code is dropped and large codes share the last scale number, which keeps the
    // index inside the slot table.
    const int g = std::min(std::abs(icod), Slot::Max_Scale_Number);
    float sc = domains > 0 ? S * fraction[static_cast<std::size_t>(g)]
                           : pp.Phase_Values[Slot::Scale_Slot_Table[static_cast<std::size_t>(g)]];
    float fc = 0.0f;
    // With a code of zero the reflection counts only when the harmonic term is on, and then takes
    // its scale number from IWW instead.
    if (icod != 0 || harmonic) {
      if (icod == 0)
        sc = pp.Phase_Values[Slot::Scale_Slot_Table[static_cast<std::size_t>(
            std::min(std::abs(iww), Slot::Max_Scale_Number))]];
      float L = 0.0f;
      if (harmonic && iww != 0) {
        ++harmonics;
        // The harmonic's entry is found by counting, downwards from the end of the free space:
        // with MaxREFLT 1000 and a total of 200 the first one met is entry 799. Changing the
        // loop's direction or skipping a count would pair reflections with the wrong entries.
        const int j = max_reflt - range.total - harmonics;
        if (j >= 1) L = sc * x_half * A.CORR(j, p) * A.FF(j, p);
      }
      // Placed after L is formed, so the harmonic term keeps its scale while the main term loses
      // it.
      if (unscaled) sc = 1.0f;
      fc = sc * A.CORR(i, p) * A.FF(i, p) + L;
    }
    // Must precede the reading of FOBS below: a simulated value of zero or more then closes its
    // group at once.
    if (simulation) A.FOBS(i, p) = fc;
    G += fc;
    const float fo = A.FOBS(i, p), sigma = A.SIGM(i, p);
    // A member of a group: its value is summed with the reflections below
    // it until one with an observation closes the group (as the
    // least-squares sums do).
    if (fo < 0.0f) continue;
    // A rejected observation adds nothing to the sums but still ends its group, since G is cleared
    // below either way.
    const bool accepted = icod != 0 && Internal::Accepted(flipping, fo, sigma, pp.RMub);
    if (accepted) {
      ++r.accepted;
      const double delta = fo - G;
      const Internal::Weight wv = weights.Of(sigma, fo, static_cast<float>(G), A.REFS(i, 4, p));
      // The floor on V prevents a division by zero.
      const double w = wv.q / std::max(1e-10f, wv.V);
      // G can be negative, hence its magnitude under the root; fo is not negative here.
      const double a = std::abs(std::sqrt(fo) - std::sqrt(std::abs(G)));
      // A flipping ratio of 1 carries no magnetic signal, so its distance from 1 is the reference:
      // a ratio of 1.2 gives 0.04, not 1.44.
      const double obs = flipping ? (fo - 1.0) * (fo - 1.0) : static_cast<double>(fo) * fo;
      // The closing reflection alone decides whether the whole group counts as fundamental or
      // satellite.
      Sums& part = v == 0 ? fund : sat;
      for (Sums* s : {&all, &part}) {
        s->A += a;
        s->B += std::abs(delta);
        s->C += w * delta * delta;
      }
      st.SumF2w += static_cast<float>(w * obs);
      (v == 0 ? st.SumF2w_Fund : st.SumF2w_Sat) += static_cast<float>(w * obs);
      // The largest misfit in units of the weight's standard deviation: a difference of 6 with w =
      // 0.25 gives 3.
      max_dif = std::max(max_dif, static_cast<float>(std::abs(delta) * std::sqrt(w)));
    }
    G = 0.0;
  }

  // Uses Nobserv, not the count accepted in this loop. Chi2 is 0 when parameters equal or
  // outnumber observations.
  const int n_minus_p = st.Nobserv - Phase_Parameter_Count(c, phase);
  r.chi2 = n_minus_p > 0 ? static_cast<float>(all.C / n_minus_p) : 0.0f;
  if (flipping) {
    // The floor of 1 keeps a tiny or empty sum from inflating the factor; the R(1-Flip) factors
    // have none and become 0 on an empty sum.
    r.RFlip = Percent(all.B, std::max(1.0f, st.SumFlip));
    r.RFlipW = Percent_Root(all.C, std::max(1.0f, st.SumFlipW));
    r.R1_Flip = Percent(all.B, st.SumF2);
    r.R1_FlipW = Percent_Root(all.C, st.SumF2w);
    pp.R_Bragg = r.R1_Flip;
  } else {
    r.RF2 = Percent(all.B, st.SumF2);
    r.RF2w = Percent_Root(all.C, st.SumF2w);
    r.RF = Percent(all.A, st.SumF);
    pp.R_Bragg = r.RF2;
  }
  const bool vectors = ph.Nvk != 0;
  if (vectors) {
    // When the observed sum is 1 or less, the factors of that part keep their initial values.
    if (st.SumF_Fund > 1.0f) {
      r.RF_Fund = Percent(fund.A, st.SumF_Fund);
      r.RF2_Fund = Percent(fund.B, st.SumF2_Fund);
      r.RF2w_Fund = Percent_Root(fund.C, st.SumF2w_Fund);
    }
    if (st.SumF_Sat > 1.0f) {
      r.RF_Sat = Percent(sat.A, st.SumF_Sat);
      r.RF2_Sat = Percent(sat.B, st.SumF2_Sat);
      r.RF2w_Sat = Percent_Root(sat.C, st.SumF2w_Sat);
    }
  }
  pp.Chi2_Integrated = r.chi2;
  r.max_dif_sig = max_dif;
  if (mode == 0) Write_Mode0(r, pp, vectors);
  return r;
}

}  // namespace Sxtal_Intensities
