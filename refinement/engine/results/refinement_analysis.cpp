// The analysis of a finished refinement for one pattern: expected
// R-factors by simulated counting statistics, the effective number of
// reflections against the intensity parameters, the reliability of the
// standard deviations, parameters shared by places of different kinds and
// the advice, into the summary (and keyword lines into the parameter file).
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/calculation_records.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/profiles/profiles.h"
#include "engine/results/pattern_files.h"
#include "engine/run_services/run_files.h"
#include "engine_pattern_files_internal.h"
#include "random_numbers/orbx_random_numbers.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/kit_math.h"
#include "text_math/orbx_numerics.h"

namespace Pattern_Files {

namespace {

using Data_Model::NPHT;
// Turns sin(theta)/lambda into Q, since Q = 4 pi sin(theta)/lambda.
constexpr double Four_Pi = 4.0 * ORBX_Kit::Pi;

// A quotient that is 0 when its divisor is 0 (the analysis of a pattern
// without counts or reflections writes zeros, not undefined values).
double Ratio(double a, double b) { return b != 0.0 ? a / b : 0.0; }

// The values classify a parameter number by where it is used. Intensity_Kind + 10 also occurs
// below as a private marker for the preferred orientation places, so a new enumerator must not
// take the value 14.
enum Kind { None = 0, Global_Kind = 1, Profile_Kind = 2, Vector_Kind = 3, Intensity_Kind = 4 };

}  // namespace

// Builds the text of both files without writing it, so Refinement_Analysis decides where the lines
// go. The sections depend on their order: x from section 1 weights the reflections in section 5,
// the parameter classes of section 4 divide those sums, and section 8 reuses ratio_p from section
// 7. The phase vectors in the input are read at 1 to nphase, so they need nphase + 1 elements.
Analysis_Result Refinement_Analysis_Lines(Data_Model::Engine_Records& R, const Analysis_Input& in) {
  const int p = in.pattern;
  const Data_Model::Pattern_Record& pr = Data_Model::Pattern(R, p);
  const Data_Model::Dynamic_Arrays& A = Data_Model::Arrays();
  const int maxreflt = Data_Model::Limits().MaxREFLT;
  const int n = pr.NPTS;
  // The per-phase vectors have NPHT + 1 slots and are indexed from 1, so a larger phase count
  // would run past their end.
  const int nphase = std::clamp(in.phase_count, 0, NPHT);
  Analysis_Result out;
  out.fractions.assign(static_cast<std::size_t>(nphase + 1), 0.0f);
  const auto S = [&](std::string s) { out.summary.push_back(std::move(s)); };
  const auto RP = [&](std::string s) { out.rpa.push_back(std::move(s)); };
  const auto SR = [&](const std::vector<std::string>& r) {
    for (const std::string& s : r) S(s);
  };
  // Stricter than not_irf4 below: the phase must also contribute to this pattern. The fractions
  // use the weaker test, the phase tables this one.
  const auto in_tables = [&](int k) {
    const Data_Model::Phase_Pattern_Record& pp = Data_Model::Phase_Pattern(R, k, p);
    return pp.Phase_Contributes != 0 &&
           std::abs(pp.Irf) != Data_Model::Reflection_Source::Integrated_Intensities;
  };
  const auto not_irf4 = [&](int k) {
    return std::abs(Data_Model::Phase_Pattern(R, k, p).Irf) !=
           Data_Model::Reflection_Source::Integrated_Intensities;
  };

  // 1. Phase fractions and the weighted average R-factors.
  double sum_w = 0.0;
  for (int k = 1; k <= nphase; ++k)
    if (not_irf4(k)) sum_w += in.phase_weight[static_cast<std::size_t>(k)];
  double rb_av = 0.0, rf_av = 0.0;
  std::vector<double> x(static_cast<std::size_t>(nphase + 1), 0.0);
  for (int k = 1; k <= nphase; ++k) {
    if (!not_irf4(k)) continue;
    // Weights of 30 and 10 give fractions 0.75 and 0.25; with Bragg factors 4 and 8 the average is
    // 0.75 * 4 + 0.25 * 8 = 5. Phases skipped above keep the fraction 0 and have no part in the
    // averages.
    x[k] = Ratio(in.phase_weight[static_cast<std::size_t>(k)], sum_w);
    out.fractions[static_cast<std::size_t>(k)] = static_cast<float>(x[k]);
    rb_av += x[k] * in.phase_rbragg[static_cast<std::size_t>(k)];
    rf_av += x[k] * in.phase_rf[static_cast<std::size_t>(k)];
  }

  // 2-3. Expected R-factors and the residual sums of four regions.
  ORBX_Random_Numbers::Set_Random_Seeds(in.seeds);
  const std::span<const float> txv = A.TXV.Column(p);
  const auto point_index = [&](float v) {
    // Points count from 1, and the extra 0.5 rounds to the nearest one. With Thmin 10 and Step
    // 0.02, the position 10.1 gives 5 + 1.5 = 6.5, hence point 6.
    if (pr.ConstantStep != 0) return Internal::Truncated((v - pr.Thmin) / pr.Step + 1.5f);
    // With a variable step there is no formula for the index, so it is searched for in the
    // tabulated positions.
    return ORBX_Numerics::Bisect_Interval_Index(txv, n, v);
  };
  const int nex = std::clamp(pr.NEXCRG, 0, Data_Model::IEXCL);
  std::vector<std::pair<int, int>> regions;
  // The excluded limits are turned into point indices once, so the loop over the points compares
  // integers only. Both ends belong to the region.
  for (int k = 1; k <= nex; ++k)
    regions.emplace_back(point_index(pr.Excl_Low[k]), point_index(pr.Excl_High[k]));
  double dev = 0.0;
  double region_sum[4] = {0, 0, 0, 0};
  const int quarter = n / 4;
  for (int i = 1; i <= n; ++i) {
    const Data_Model::KR_Code kr = A.KR(i, p);
    // A point is used if its KR code is not zero, or if the background is tabulated even where the
    // code is zero; a code that marks an excluded point rules it out in both cases.
    if (!((pr.Background_Tabulated || kr != 0) && !Data_Model::Excluded_KR(kr, maxreflt))) continue;
    bool excluded = false;
    for (const auto& [a, b] : regions) excluded = excluded || (a <= i && i <= b);
    if (excluded) continue;
    const float y = A.Y(i, p), var = A.VAR(i, p);
    // The variance tells how many counts stand behind an intensity: r is the factor from intensity
    // to counts. For y = 200 and var = 50, r is 4 and the point stands for 800 counts. A zero
    // variance gives r = 0 and the point is not simulated.
    const float r = var != 0.0f ? y / var : 0.0f;
    // This test also keeps zero and negative r away from the Poisson draw and from the division by
    // r.
    if (r >= 1e-4f) {
      // One simulated measurement with mean y * r, scaled back to intensity before it is compared.
      // In the example of 800 counts, a draw of 820 comes back as 820 / 4 = 205 and adds 5 to dev.
      const int counts = ORBX_Random_Numbers::Random_Poisson(y * r);
      dev += std::abs(static_cast<double>(y) - counts / static_cast<double>(r));
    }
    // The integer quarter leaves the remainder to the last region: with n = 10 the regions are
    // points 1-2, 3-4, 5-6 and 7-10. The sum keeps its sign, so residuals of opposite sign cancel
    // within a region.
    const int region = i <= quarter ? 0 : i <= 2 * quarter ? 1 : i <= 3 * quarter ? 2 : 3;
    region_sum[region] += A.Y(i, p) - A.YC(i, p);
  }
  const Data_Model::Agreement_Sums& st = pr.Agreement.All;
  // The same simulated deviation serves both expected factors; only the divisor changes, from the
  // total to the net observed sum.
  const double exp_rp = 100.0 * Ratio(dev, st.Sum_Yobs);
  const double exp_crp = 100.0 * Ratio(dev, st.Sum_Ynet);
  const double ratio = Ratio(st.Rp, exp_rp);
  out.expected_rp = exp_rp;

  // 4. Classes of the refined parameters.
  const int np = std::max(in.parameter_count, 0);
  // Parameter numbers start at 1, so slot 0 is spare. The other two vectors are copies of kind,
  // which works as zero counters because None is 0.
  std::vector<int> kind(static_cast<std::size_t>(np + 1), None), total(kind), distinct(kind);
  std::vector<int> nintdp(static_cast<std::size_t>(NPHT + 1), 0), nprofp(nintdp);
  bool po_refined = false;
  // Every place: its parameter number and its own kind (preferred
  // orientation counted as an intensity place).
  struct Place {
    // A number outside 1 to np is passed over by the loops below. The phase is 0 for global
    // places, which belong to no phase.
    int number, kind, phase;
  };
  std::vector<Place> places;
  // The order in which places are added matters, because the first place of a number decides its
  // class: global places come first, then for each phase the profile, vector and atom places.
  for (int s = 1; s <= Data_Model::NGL; ++s) places.push_back({pr.GLB_Number[s], Global_Kind, 0});
  for (int k = 1; k <= nphase; ++k) {
    const Data_Model::Phase_Record& ph = Data_Model::Phase(R, k);
    const auto& numbers = Data_Model::Phase_Pattern(R, k, p).Phase_Numbers;
    // Slots 12 and 13 get the marker Intensity_Kind + 10 (14), so they count as intensity
    // parameters and can still be recognised when po_refined is set.
    for (int s = 1; s <= Data_Model::MPAR; ++s)
      places.push_back({numbers[s], s == 12 || s == 13 ? Intensity_Kind + 10 : Profile_Kind, k});
    for (int v = 1; v <= std::min(ph.Nvk, Data_Model::N_EQ); ++v)
      for (int c = 1; c <= 3; ++c) places.push_back({ph.Kvec_Numbers(v, c), Vector_Kind, k});
    // Atoms are addressed by one running index, so those of phase k are found at offset + 1 to
    // offset + Nat.
    const int offset = Data_Model::Phase_Atom_Offset(R, k);
    for (int a = 1; a <= ph.Nat; ++a)
      for (int s = 1; s <= Data_Model::NAT_P; ++s)
        places.push_back({Data_Model::Atom(R, offset + a).Atom_Numbers[s], Intensity_Kind, k});
  }
  std::vector<int> owner(static_cast<std::size_t>(np + 1), 0);
  for (const Place& pl : places) {
    // Only the first place of a number passes, which fixes both the kind and the owning phase of a
    // shared parameter.
    if (pl.number < 1 || pl.number > np || kind[pl.number] != None) continue;
    kind[pl.number] = pl.kind == Intensity_Kind + 10 ? Intensity_Kind : pl.kind;
    owner[pl.number] = pl.phase;
    if (pl.kind == Intensity_Kind + 10) po_refined = true;
  }
  int ng = 0, npr = 0, ni = 0;
  // Counts parameters, not places: one that is shared by ten atoms adds 1 to ni, and only its
  // owner phase has it in nintdp. Propagation vector parameters are counted with the profile ones.
  for (int m = 1; m <= np; ++m) {
    if (kind[m] == Global_Kind) ++ng;
    if (kind[m] == Profile_Kind || kind[m] == Vector_Kind) {
      ++npr;
      if (owner[m] >= 1) ++nprofp[owner[m]];
    }
    if (kind[m] == Intensity_Kind) {
      ++ni;
      if (owner[m] >= 1) ++nintdp[owner[m]];
    }
  }
  for (const Place& pl : places) {
    if (pl.number < 1 || pl.number > np) continue;
    ++total[pl.number];
    // The kinds of places: global, profile, preferred orientation, vector, atom.
    const int class_of_place = pl.kind == Intensity_Kind + 10 ? Intensity_Kind : pl.kind;
    // Counts the places whose class differs from that of the first one. A number used at one
    // global and two atom places has kind Global_Kind, total 3 and distinct 2. Here a vector place
    // does differ from a profile place, although both were added to npr above.
    if (class_of_place != kind[pl.number]) ++distinct[pl.number];
  }

  // 5. The independent reflections and their effective numbers.
  constexpr double Levels[3] = {1.0, 0.5, 0.25};
  // The start value 1000 lets a narrower reflection replace it. A phase that finds none keeps 1000
  // and position 0, and these then appear in its row of the table of sharpest reflections.
  std::vector<double> fwhm_min(static_cast<std::size_t>(NPHT + 1), 1000.0), sharp(fwhm_min.size(), 0.0);
  std::vector<int> nref(fwhm_min.size(), 0);
  std::vector<std::array<double, 3>> enref(fwhm_min.size(), {0, 0, 0});
  double eff[3] = {0, 0, 0}, sum_h = 0.0;
  int n_ind = 0;
  float first_pos = 0.0f, last_pos = 0.0f;
  // Reflections of a further wavelength are left out, because they repeat the same reflection at
  // another position and bring no new information.
  const auto independent = [&](int j) {
    return Profiles::Decode_Reflection(A.IREFS(j, p)).wavelength == 1;
  };
  const auto phase_of = [&](int j) { return Profiles::Decode_Reflection(A.IREFS(j, p)).phase; };
  // Gives 0 for a phase number outside the table, so the sums below never read past x.
  const auto x_of = [&](int k) { return k >= 1 && k <= nphase ? x[k] : 0.0; };
  for (int j = 1; j <= in.reflection_count; ++j) {
    if (!independent(j)) continue;
    const float H = A.REFS(j, 1, p);
    const float P = Internal::Shown_Position(R, p, j, true);
    // The excluded region is widened by Wdt widths on each side, which drops reflections whose
    // profile reaches into it. With Wdt = 5 and H = 0.2, a region from 40 to 42 removes the
    // positions from 39 to 43.
    const float h = pr.Wdt * H;
    bool passed = false;
    for (int k = 1; k <= nex; ++k)
      passed = passed || (pr.Excl_Low[k] - h <= P && P <= pr.Excl_High[k] + h);
    if (passed) continue;
    // First and last follow the order of the reflection list; positions are not compared here.
    if (n_ind == 0) first_pos = A.REFS(j, 2, p);
    last_pos = A.REFS(j, 2, p);
    ++n_ind;
    sum_h += H;
    const int phi = phase_of(j);
    if (phi >= 1 && phi <= nphase && H < fwhm_min[phi]) {
      fwhm_min[phi] = H;
      sharp[phi] = A.REFS(j, 2, p);
    }
    // The position can lie outside the measured range, so the index is held within the pattern.
    // The inner limit of 1 keeps the bounds of the clamp in order for an empty pattern, whose KR
    // code is then not read at all.
    const int ip = std::clamp(point_index(P), 1, std::max(n, 1));
    // The reflections that reach this point are the only candidates for neighbours, which saves a
    // search through the whole list for every reflection.
    const Data_Model::KR_Range K = Data_Model::Unpack_KR(n >= 1 ? A.KR(ip, p) : 0, maxreflt);
    double a_sum[3] = {0, 0, 0}, b_sum[3] = {0, 0, 0};
    for (int m = std::max(1, K.first); m <= K.last; ++m) {
      if (!independent(m)) continue;
      const float pm = Internal::Shown_Position(R, p, m, true);
      const int phm = phase_of(m);
      for (int l = 0; l < 3; ++l)
        if (P - Levels[l] * H <= pm && pm <= P + Levels[l] * H) {
          // Sums over neighbours of all phases, while b_sum keeps to the reflection's own phase.
          // When the reflection itself lies in the range, it is counted too, as its own position
          // always fulfils the condition.
          a_sum[l] += x_of(phm);
          if (phm == phi) b_sum[l] += x_of(phi);
        }
    }
    for (int l = 0; l < 3; ++l) {
      // The floor of 1 stops a reflection from counting for more than its phase fraction. In a
      // single-phase pattern, a reflection with two neighbours in the window has a = 3 and adds
      // 1/3; an isolated one in a phase with x = 0.75 has a sum of 0.75, raised to 1, and adds
      // 0.75.
      const double a = a_sum[l] > 1.0 ? a_sum[l] : 1.0, b = b_sum[l] > 1.0 ? b_sum[l] : 1.0;
      eff[l] += x_of(phi) / a;
      if (phi >= 1 && phi <= nphase) enref[phi][l] += x_of(phi) / b;
    }
    if (phi >= 1 && phi <= nphase) ++nref[phi];
  }
  out.effective = {eff[0], eff[1], eff[2]};
  const double fwhm_av = Ratio(sum_h, n_ind);
  // Average width in units of the step. Without a constant step, the mean step (last - first) / (n
  // - 1) takes its place, which needs at least two points.
  const double fwhm_step =
      pr.ConstantStep != 0
          ? Ratio(fwhm_av, pr.Step)
          : (n >= 2 ? Ratio(fwhm_av * (n - 1), static_cast<double>(A.TXV(n, p)) - A.TXV(1, p)) : 0.0);

  // 6. Header and global indicators.
  const std::string dashes = "       ----------------------------------------------------";
  S("");
  S("");
  S(dashes);
  S(Format_IO::Write("(a,i2,a)", "       -    ANALYSIS OF THE REFINEMENT FOR PATTERN # ", p, "   -"));
  S(dashes);
  S("");
  S("");
  S(" => GLOBAL INDICATORS:");
  S("");
  S("    The first and last reflections appears at:");
  S(Format_IO::Write("(a,2f14.3)", "    2theta(degrees)/T.O.F(microsecs)/Energy(KeV) => ", first_pos, last_pos));
  // Gives s = 1/d for the three kinds of axis: from the flight time, from the energy, or by
  // Bragg's law from 2theta in degrees. A zero divisor gives 0, which the Ratio calls below pass
  // on as zeros.
  const auto s_of = [&](double X) {
    if (pr.IXUNIT == Data_Model::X_Unit::Time_Of_Flight) return Ratio(pr.Dtt1_Eff, X);
    if (pr.IXUNIT == Data_Model::X_Unit::Energy) return Ratio(X, pr.Dtt1_Eff);
    return Ratio(2.0 * std::sin(0.5 * X * ORBX_Kit::Degrees_To_Radians), pr.Lambda1);
  };
  const double s1 = s_of(first_pos), s2 = s_of(last_pos);
  const double d1 = Ratio(1.0, s1), d2 = Ratio(1.0, s2);
  // This is sin(theta)/lambda = 1/(2d). For Lambda1 = 1.5 and 2theta = 60, s is 0.6667, d is 1.5,
  // this value 0.3333 and Q 4.1888.
  const double t1 = Ratio(0.5, d1), t2 = Ratio(0.5, d2);
  S(Format_IO::Write("(a,2f10.4)", "    s (angstroms-1) => ", s1, s2));
  S(Format_IO::Write("(a,2f10.4)", "    D (angstroms  ) => ", d1, d2));
  S(Format_IO::Write("(a,2f10.4)", "    sin(theta/lamb) => ", t1, t2));
  S(Format_IO::Write("(a,2f10.4)", "    Q (angstroms-1) => ", Four_Pi * t1, Four_Pi * t2));
  S("");
  S(Format_IO::Write("(2(a,f8.4))", "    The average FWHM is: ", fwhm_av, "  Fwhm(av)/step = ", fwhm_step));
  S("");
  S(Format_IO::Write("(a,4f11.2,a)", " => Sum(Yiobs-Yical): ", region_sum[0], region_sum[1],
                     region_sum[2], region_sum[3], " <- Four regions"));
  S(Format_IO::Write("(a,f11.2)", "            Total ->  ",
                     region_sum[0] + region_sum[1] + region_sum[2] + region_sum[3]));
  S("");
  S(Format_IO::Write("(a,f8.2,a,f8.2)", "  Expected Rp (background uncorrected): ", exp_rp, " Observed-> ", st.Rp));
  S(Format_IO::Write("(a,f8.2,a,f8.2)", "  Expected cRp(background   corrected): ", exp_crp, " Observed-> ", st.Rp_c));
  S(Format_IO::Write("(a,f8.2)", "  -> Ratio Rp/Exp=cRp/cExp: ", ratio));
  S(Format_IO::Write("(a,f8.2)", "  Weighted Average Bragg R-factor: ", rb_av));
  S(Format_IO::Write("(a,f8.2)", "  Weighted Average      RF-factor: ", rf_av));
  const double chi2 = st.Chi2;
  S(Format_IO::Write("(a,f8.2)", "  Reduced Chi-square : ", chi2));
  S("");
  S(Format_IO::Write("(a,i6)", " => Total number of \"independent\" reflections: ", n_ind));
  SR(Format_IO::Write_Records("(a,/,3(a,f6.1,/))",
                              "    Effective number (account for resolution) of reflections: ",
                              "                      at level p=1.00  :", eff[0],
                              "                      at level p=0.50  :", eff[1],
                              "                      at level p=0.25  :", eff[2]));
  SR(Format_IO::Write_Records("(a,/,a,/,a,/,/,a,/,/,a,/)",
                              "    A reflection contributes as x/(x+nearest), where \"x\"  ",
                              "    is the fraction of the total area of the current phase and ",
                              "   \"nearest\" is the number of adjacent reflections verifying the formula:",
                              "    Postn-p*FWHM <= Postn(adjacent) <= Postn+p*FWHM ",
                              "   \"nearest\" is weighted by the corresponding \"x(s)\" "));
  SR(Format_IO::Write_Records("(3(a,i6,/),a)", " =>             Number of global  refined parameters: ", ng,
                              "                Number of profile refined parameters: ", npr,
                              "    Number of intensity-affecting refined parameters: ", ni,
                              "      (Preferred orientation belongs to this class)   "));
  // With no intensity parameter refined the divisor is 1, and the ratios equal the effective
  // numbers.
  const double n_i = std::max(ni, 1);
  const double rr[3] = {eff[0] / n_i, eff[1] / n_i, eff[2] / n_i};
  out.ratios = {rr[0], rr[1], rr[2]};
  S("");
  S(" => (Effective Number of reflections)/(Number of intensity parameters)= refni");
  // The printed order is not the order of rr. The widest window, p = 1, finds the most neighbours
  // and so gives the smallest effective number, hence the pessimistic view.
  S(Format_IO::Write("(a,f6.1)", "      Ratio ( Optimistic view,p=0.25): ", rr[2]));
  S(Format_IO::Write("(a,f6.1)", "      Ratio (Pessimistic view,p=1.00): ", rr[0]));
  S(Format_IO::Write("(a,f6.1)", "      Ratio (   Eclectic view,p=0.50): ", rr[1]));
  RP(Format_IO::Write("(a,2f8.3)", "EXRP ", exp_rp, ratio));
  RP(Format_IO::Write("(a,i5,3f8.2)", "REFL ", n_ind, eff[0], eff[1], eff[2]));
  RP(Format_IO::Write("(a,3i5)", "REFP ", ng, npr, ni));
  // Here the ratios keep the order of the levels, 1, 1/2 and 1/4, unlike the three summary lines
  // above.
  RP(Format_IO::Write("(a,3f8.2)", "SOLV ", rr[0], rr[1], rr[2]));

  // 7. Phase-dependent indicators.
  S("");
  S(" => PHASE DEPENDENT INDICATORS:");
  S("");
  S(" => Positions and FWHM of the sharpest reflection");
  S("");
  S("     Phase  2Theta/TOF  FWHM     Q       DQ      Delta   Dd/d(%)");
  S("");
  for (int k = 1; k <= nphase; ++k) {
    if (!in_tables(k)) continue;
    const double X = sharp[k], H = fwhm_min[k];
    double q, dq, dd;
    if (pr.IXUNIT == Data_Model::X_Unit::Time_Of_Flight) {
      q = Four_Pi * Ratio(pr.Dtt1_Eff, X);
      dq = Ratio(H * q, X);
      dd = 100.0 * Ratio(H, X);
    } else if (pr.IXUNIT == Data_Model::X_Unit::Energy) {
      q = Four_Pi * Ratio(X, pr.Dtt1_Eff);
      dq = Ratio(H * q, X);
      dd = 100.0 * Ratio(H, X);
    } else {
      q = Four_Pi * Ratio(std::sin(0.5 * X * ORBX_Kit::Degrees_To_Radians), pr.Lambda1);
      // Carries the width H from 2theta over to Q; the cosine is there because Q goes with the
      // sine of theta.
      dq = Ratio(H * 0.1096622 * std::cos(0.5 * X * ORBX_Kit::Degrees_To_Radians), pr.Lambda1);
      dd = 100.0 * Ratio(dq, q);
    }
    // Falls with the square of Q: at twice the Q the expected spacing is a quarter. A zero Q gives
    // 0.
    const double delta = Ratio(19.739208 * Data_Model::Phase(R, k).Nsym,
                               Data_Model::Phase_Pattern(R, k, p).Cell_Volume * q * q);
    S(Format_IO::Write("(i8,2x,f9.2,f9.4,f9.4,2f9.5,f7.3)", k, X, H, q, dq, delta, dd));
  }
  S("");
  S("   Q ,DQ(FWHM in Q-space) and Delta are given in 1/angstroms");
  S(" Delta is the expected step between consecutive reflections at Q");
  S("");
  S(" Phase    %Cont  Nintdp  Nprofp   Nref      Enref(Effective)");
  S("                                         R:p=1  R:p=1/2  R:p=1/4");
  std::vector<std::array<double, 3>> ratio_p(static_cast<std::size_t>(NPHT + 1), {0, 0, 0});
  for (int k = 1; k <= nphase; ++k) {
    if (!in_tables(k)) continue;
    S(Format_IO::Write("(1x,i5,f8.2,3i8,3f8.2)", k, 100.0 * x[k], nintdp[k], nprofp[k], nref[k],
                       enref[k][0], enref[k][1], enref[k][2]));
    // Stored as well as printed, because section 8 recovers the degrees of freedom from it.
    for (int l = 0; l < 3; ++l) ratio_p[k][l] = enref[k][l] / std::max(nintdp[k], 1);
    S(Format_IO::Write("(38x,3f8.2)", ratio_p[k][0], ratio_p[k][1], ratio_p[k][2]));
  }
  for (const char* s : {"  Where:", "  %Cont: percentage of the total integrated intensity (100x)",
                        " Nintdp: Number of intensity-affecting refined parameters",
                        " Nprofp: Number of profile refined parameters",
                        "   Nref: Number \"independent\" contributing reflections",
                        "  Enref: Effective Number of reflections for each p-value",
                        "R:p=1/n: Ratio Enref(Effective)/Nintdp"})
    S(s);
  S("");

  // 8. Standard deviations.
  S("");
  S(" => ANALYSIS OF STANDARD DEVIATIONS");
  S("");
  std::vector<std::array<double, 3>> chi_int(static_cast<std::size_t>(NPHT + 1), {0, 0, 0});
  // Global and profile parameters are taken off the number of points here; the intensity
  // parameters enter in the divisor of the next step.
  const int M = Internal::Truncated(static_cast<double>(st.Residual) - (pr.Npts_Used - ng - npr));
  double sc[3];
  // With Residual 5200, 5000 points, ng = 3 and npr = 17, M is 5200 - 4980 = 220; for eff = 130
  // and ni = 20 the result is 220 / 110 + 1 = 3. If eff equals ni, the quotient is 0 and the
  // result 1.
  for (int l = 0; l < 3; ++l) sc[l] = std::abs(Ratio(M, eff[l] - ni) + 1.0);
  for (int k = 1; k <= nphase; ++k) {
    if (!in_tables(k)) continue;
    const int m = std::max(nintdp[k], 1);
    double dof[3];
    for (int l = 0; l < 3; ++l) {
      // Multiplying by m undoes the division in section 7, so this is the effective number less
      // the intensity parameters, at least 1. An effective number of 45.5 with 12 parameters
      // leaves 33.5; one of 8 would be negative and becomes 1, which keeps the division below
      // valid.
      dof[l] = std::max(1.0, ratio_p[k][l] * m - nintdp[k]);
      chi_int[k][l] = in.phase_chi2[static_cast<std::size_t>(k)] / dof[l];
    }
    S(Format_IO::Write("(a,i2,a,3f8.2)", "    Phase: ", k, " Degrees of freedom for p=1, 1/2, 1/4: ",
                       dof[0], dof[1], dof[2]));
    S(Format_IO::Write("(a,a,3f8.2)", "             ", " Chi2 based on integrated intensities: ",
                       chi_int[k][0], chi_int[k][1], chi_int[k][2]));
  }
  S(Format_IO::Write("(a,a,3f8.2)", "             ", " Calculated with Scott'S FORMULA     : ", sc[0],
                     sc[1], sc[2]));
  S("");
  S(" => Standard deviations concern the PRECISION of parameters and");
  S("    represent ACCURACY only if there is no systematic errors");
  S("    A better estimate of the accuracy of structural parameters");
  S("    is obtained multiplying sigmas by the parameter SCOR");
  S(Format_IO::Write("(a,f8.4,a)", " -> SCOR = ", pr.Agreement.Scor, " { Berar'S FORMULA}"));
  // The square root of the average width in steps: a width of 0.16 with a step of 0.02 gives
  // sqrt(8) = 2.8284.
  S(Format_IO::Write("(a,f8.4,a)", " -> SCOR = ", std::sqrt(std::max(fwhm_step, 0.0)), " {Pawley'S FORMULA}"));
  RP(Format_IO::Write("(a,f10.4)", "SCOR ", pr.Agreement.Scor));
  S(" -> Application of modified Scott'S FORMULA");
  for (int k = 1; k <= nphase; ++k) {
    if (!not_irf4(k)) continue;
    double v[3];
    // The factor for the sigmas is the root of the quotient of the two chi-squares, so 9 against a
    // reduced chi-square of 4 gives 1.5. A phase without a row in the tables above has chi_int 0
    // and prints zeros.
    for (int l = 0; l < 3; ++l) v[l] = std::sqrt(std::max(Ratio(chi_int[k][l], chi2), 0.0));
    S(Format_IO::Write("(a,3f8.4)", "    SCOR(p=1,1/2,1/4) = ", v[0], v[1], v[2]));
    RP(Format_IO::Write("(a,i1,2x,3f8.2)", "SCOR", k, v[0], v[1], v[2]));
  }
  S(Format_IO::Write("(a,3f8.4)", "    SCOR(expected Si) = ", std::sqrt(std::max(Ratio(sc[0], chi2), 0.0)),
                     std::sqrt(std::max(Ratio(sc[1], chi2), 0.0)), std::sqrt(std::max(Ratio(sc[2], chi2), 0.0))));
  S("   Warning! Do not take into account Scott'S SCOR");
  S("            These indicators are under test....");

  // 9. Correlated parameters.
  S("");
  S(" => ANALYSIS OF CORRELATED PARAMETERS ");
  S("");
  int shared = 0, warned = 0;
  for (int m = 1; m <= np; ++m)
    if (total[m] > 1) {
      // Counts parameters with more than one place, whatever the kinds. Sharing within one kind is
      // only reported here and does not affect the advice.
      ++shared;
      S(Format_IO::Write("(a,i4,a,i4,a)", "  -> The parameter: ", m, " appears", total[m], " times"));
    }
  S(Format_IO::Write("(a,i4)", "  -> The number of correlated parameters is :", shared));
  S("");
  for (int m = 1; m <= np; ++m)
    if (distinct[m] > 0) {
      // Each of these parameters enters the advice with weight 4, so a single one is enough for
      // its sternest closing line.
      ++warned;
      S(Format_IO::Write("(a,i4,a)", " => WARNING!!!  Parameter: ", m, " -> correlation of distinct kind"));
    }

  // 10. Advice.
  for (const std::string& s :
       Analysis_Advice(4 * warned, chi2, rb_av,
                       po_refined && std::abs(pr.JOBTYP) == Data_Model::Job_Type::Neutron, rr[1]))
    S(s);
  return out;
}

// Adds up warnings in w, which starts with the weight of the mixed-kind parameters, and picks the
// closing lines from the total. From 4 on only the call to check is given, at 2 or 3 no closing
// line at all, and at 0 or 1 a verdict on the quality.
std::vector<std::string> Analysis_Advice(int w, double chi2, double rb, bool po_warning, double eclectic) {
  std::vector<std::string> out;
  const auto S = [&](std::initializer_list<const char*> lines) {
    for (const char* s : lines) out.emplace_back(s);
  };
  if (chi2 < 0.9) {
    S({" => WARNING!:", "  Reduced Chi-square  TOO LOW, probably the standard deviations",
       "  of the data are not correct and/or you are using an excessive", "  number of parameters"});
    ++w;
  }
  if (po_warning) {
    S({" => WARNING!:", "  Are you really dealing with a preferred orientation problem?"});
    ++w;
  }
  // Codes for the closing verdict: v grades a good fit, c marks an acceptable chi-square with a
  // high R-Bragg. For example, chi2 = 2 with rb = 4 gives v = 10, chi2 = 5 with rb = 4 gives v =
  // 5, and chi2 = 2 with rb = 9 gives c = 5. Both stay 0 when chi2 is above 10, so no verdict
  // follows.
  int v = 0, c = 0;
  if (chi2 <= 10.0) {
    if (rb >= 15.0) c = 1;
    else if (rb >= 8.0) c = chi2 < 3.0 ? 5 : 1;
    else if (rb >= 5.0) v = 1;
    else v = chi2 < 3.0 ? 10 : chi2 == 3.0 ? 1 : 5;
  } else if (rb >= 8.0) {
    S({" => WARNING!:", "  Reduced Chi-square and average R-Bragg are TOO HIGH",
       "  the model should be improved  "});
    ++w;
  } else {
    // Unlike the other warnings, this one does not raise w, since the model itself is judged to be
    // good.
    S({" => WARNING!:", "  Reduced Chi-square  TOO HIGH, the model is probably good but",
       "  the residuals are dominated by systematic errors in profile."});
    if (rb > 5.0) S({"  Try to improve the peak shape model!"});
  }
  if (eclectic < 4.0) {
    S({" => WARNING!:", "  Eclectic-view-ratio is TOO LOW (<4), if there is no constraint",
       "  your intensity-affecting parameters could be rather inaccurate !"});
    ++w;
  }
  if (w >= 4) {
    S({" => Please, check carefully what are you doing!"});
  } else if (w <= 1) {
    if (v == 1) S({" => Your refinement could still be improved!"});
    if (v == 5) S({" => Your refinement seems to be rather good!"});
    // The best verdict needs a run without any warning; with w = 1 and v = 10 no verdict is
    // printed.
    if (w == 0 && v == 10) S({" => Your refinement seems to be very good!"});
    if (c == 1)
      S({" => Your Chi-square is NOT HIGH but the model could be improved", "    if the statistic is good enough!"});
    if (c == 5)
      S({" => Chi-square is LOW but the HIGH R-Bragg factor can be due to",
         "    a bad structural model and/or a rather poor statistic"});
  }
  return out;
}

// Runs the analysis, writes its lines to the units that are connected and hands the fractions
// back. The input is taken by value, so seeds filled in here do not reach the caller.
void Refinement_Analysis(Data_Model::Engine_Records& R, Analysis_Input in,
                         std::vector<float>& phase_weight) {
  if (in.seeds.size() < 2) {
    // A new sequence for every analysis, from the clock.
    const auto t = std::chrono::system_clock::now().time_since_epoch().count();
    // The remainder plus 1 keeps both seeds positive and within a 32-bit int; dividing the clock
    // value first makes the second seed differ in its course from the first.
    in.seeds = {static_cast<int>(t % 2147483563) + 1, static_cast<int>((t / 1000003) % 2147483399) + 1};
  }
  const Analysis_Result r = Refinement_Analysis_Lines(R, in);
  const int sum = Run_Services::Summary_Unit();
  if (File_Units::Is_Connected(sum))
    for (const std::string& s : r.summary) File_Units::Write_Line(sum, s);
  const int rpa = Run_Services::Run_File_Unit(4);
  // The keyword lines need both the JCIL setting and a connected unit, whereas the summary needs
  // only its unit.
  if (Data_Model::Rpa_File(Data_Model::Global(R).JCIL) && File_Units::Is_Connected(rpa))
    for (const std::string& s : r.rpa) File_Units::Write_Line(rpa, s);
  // Replaces the caller's weights by fractions that add up to 1 unless the total weight was 0.
  // Slot 0 is left alone, and the shorter vector sets the end.
  for (std::size_t k = 1; k < r.fractions.size() && k < phase_weight.size(); ++k) phase_weight[k] = r.fractions[k];
}

}  // namespace Pattern_Files
