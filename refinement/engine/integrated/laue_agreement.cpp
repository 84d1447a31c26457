// The agreement factors of a Laue pattern's phase, and in the final call its
// reflection table, profile list, bad-reflection file and correction file.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/data_model/reflection_records.h"
#include "engine/integrated/laue_intensities.h"
#include "engine/reflection_terms/reflection_terms.h"
#include "engine/run/front_end_state.h"
#include "engine/run/run_messages.h"
#include "engine/run_services/listing_records.h"
#include "engine/run_services/run_files.h"
#include "sxtal_intensities_internal.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"

namespace Laue_Intensities {

namespace {

using Data_Model::Pattern_Calculation;
namespace Slot = Sxtal_Intensities::Slot;

constexpr const char* Ical_Line = " => Ical= scale*Corr*F2=scale*Lp*Flux*Abs*Eff*Ext*F2";

// One listing line. fc is the calculated intensity of a single slot, while G, d and sigma belong
// to the group that ends at that slot. A slot with a zero code keeps fc and fm at 0 and the
// default mark; both marks are five characters wide, so the columns after them stay aligned.
struct Row {
  int h = 0, k = 0, l = 0, v = 0, code = 0;
  float fo = 0, fc = 0, fm = 0, G = 0, d = 0, y = 0, stl = 0, lambda = 0, sigma = 0;
  const char* mark = " Excl";
  std::string info;
};

// The files of the final call: the profile list, the bad reflections and
// the table on the listing.
class Final_Files {
 public:
  // The column titles go to the listing here, so the object has to exist before the first Member
  // or Observed call. It keeps a reference to pp but a copy of max_dif, so the threshold for bad
  // reflections is fixed for its whole life.
  Final_Files(Data_Model::Engine_Records& R, int pattern, int phase,
              const Data_Model::Phase_Pattern_Record& pp, float max_dif)
      : pp_(pp), max_dif_(max_dif) {
    const Data_Model::Pattern_Record& pr = Data_Model::Pattern(R, pattern);
    const Data_Model::Global_Control& g = Data_Model::Global(R);
    if (pr.PL_PRF != Data_Model::Profile_File::None)
      prf_ = Sxtal_Intensities::Internal::Open_Profile_List(R, pattern, phase);
    Listing(Ical_Line);
    Listing("   h   k   l ivk   cod      Iobs         Ical       Ical(mag)"
            "     Dif/sig  Flux.Ext.Abs.Eff    Sinthet/lamb     Lambda ");
    // In a run of this kind no file of bad reflections is opened: bad_ stays 0, which Observed and
    // the destructor take as no file.
    if (g.ICRYG != Data_Model::Run_Kind::Integrated_Intensities) {
      const std::string name = Run_Services::Front_End().pcr_code + "_bad_refl.hkl";
      bad_ = File_Units::Free_Unit();
      Run_Services::Open_Run_Output(bad_, name);
      if (bad_ != 0) {
        for (const std::string& l :
             {std::string("  LIST OF REFLECTIONS WITH DELTA/SIGMA > 0.60*max(DELTA/SIGMA)"),
              std::string("  ------------------------------------------------------------"),
              "  => PCR-file:" + Run_Services::Front_End().pcr_code + ".pcr",
              std::string("  => Ical= scale*Corr*F2=scale*Lp*Flux*Abs*Eff*Ext*F2"),
              std::string("   h   k   l ivk   cod       Iobs          Ical       Dif/sig   ")})
          File_Units::Write_Line(bad_, l);
      }
    }
  }
  // The profile list is written only now because its lines go in rising sin(theta)/lambda, while
  // Observed receives them in slot order. Sorting indices leaves the rows in place, and the stable
  // sort keeps equal abscissae in the order they arrived.
  ~Final_Files() {
    if (prf_ != 0) {
      std::vector<std::size_t> order(entries_.size());
      for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
      std::stable_sort(order.begin(), order.end(),
                       [&](std::size_t a, std::size_t b) { return entries_[a].stl < entries_[b].stl; });
      for (std::size_t i : order) {
        const Row& e = entries_[i];
        File_Units::Write_Line(prf_, Format_IO::Write("(f12.5,4f12.2,3i4,i5,a)", e.stl, e.fo, e.G,
                                                      e.sigma, e.d, e.h, e.k, e.l, e.v, e.info));
      }
      File_Units::Close(prf_);
    }
    if (bad_ != 0) File_Units::Close(bad_);
  }
  // A copy would write the profile list and close both units a second time from its own
  // destructor.
  Final_Files(const Final_Files&) = delete;
  Final_Files& operator=(const Final_Files&) = delete;

  // Lists a reflection whose group is still open. The 13x and 14x gaps fall under Iobs and
  // Dif/sig, since the observation and its deviation appear with the slot that closes the group.
  void Member(const Row& r) const {
    Listing(Format_IO::Write("(4i4,i6,13x,f13.4,f14.4,14x,f12.5,a,2f14.5)", r.h, r.k, r.l, r.v,
                             r.code, r.fc, r.fm, r.y, r.mark, r.stl, r.lambda) +
            r.info);
  }
  // Lists the slot that closes a group and hands its row on to the profile list and the bad
  // reflections.
  void Observed(const Row& r) {
    // The blank mark doubles as the test for an accepted observation, so it must stay identical to
    // the five blanks that Laue_R_Factors assigns.
    if (prf_ != 0 && std::string_view(r.mark) == "     ") entries_.push_back(r);
    // With ipow 1 the closing reflection is listed like a member, and the group's totals follow on
    // a line of their own. The 22x skips the four indices and the code (4*4 + 6), which puts fo
    // under Iobs, G under Ical and d under Dif/sig. The return comes before the test for bad
    // reflections.
    if (pp_.ipow == 1) {
      Listing(Format_IO::Write("(4i4,i6,13x,f13.4,f14.4,14x,f12.5,a,2f14.5)", r.h, r.k, r.l, r.v,
                               r.code, r.fc, r.fm, r.y, r.mark, r.stl, r.lambda));
      Listing(Format_IO::Write("(22x,2f13.4,14x,f14.4)", r.fo, r.G, r.d));
      return;
    }
    Listing(Format_IO::Write("(4i4,i6,2f13.4,2f14.4,f12.5,a,2f14.5)", r.h, r.k, r.l, r.v, r.code,
                             r.fo, r.fc, r.fm, r.d, r.y, r.mark, r.stl, r.lambda));
    // With a largest deviation of 5.0, rows beyond 3.0 in absolute value are written. Excluded
    // rows have d = 0 and cannot pass the strict comparison, even when the maximum itself is 0.
    if (bad_ != 0 && std::abs(r.d) > 0.60f * max_dif_)
      File_Units::Write_Line(bad_, Format_IO::Write("(4i4,i6,2f13.4,f14.4)", r.h, r.k, r.l, r.v,
                                                    r.code, r.fo, r.fc, r.d));
  }

 private:
  static void Listing(const std::string& line) { Run_Services::Listing().Line(line); }
  const Data_Model::Phase_Pattern_Record& pp_;
  float max_dif_;
  int prf_ = 0, bad_ = 0;
  std::vector<Row> entries_;
};

// "correction_file.inf": the factors of every reflection of the pattern in
// order of wavelength.
void Write_Correction_File() {
  const Laue_State& L = Laue();
  // N_Corr is held to the stored entries: a count of 12 with 10 entries gives 10, and a negative
  // count leaves a file with its title line alone.
  const int n = std::clamp(L.N_Corr, 0, static_cast<int>(L.corrections.size()));
  std::vector<std::size_t> order(static_cast<std::size_t>(n));
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Indices are sorted instead of the entries, so the shared Laue state keeps its order.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return L.corrections[a].lambda < L.corrections[b].lambda;
  });
  const int unit = File_Units::Free_Unit();
  Run_Services::Open_Run_Output(unit, "correction_file.inf");
  File_Units::Write_Line(
      unit, "   h   k   l      Lambda        Flux   Absorption   Efficiency   Extinction");
  for (std::size_t i : order) {
    const Correction_Entry& e = L.corrections[i];
    File_Units::Write(unit, "(3i4,5f12.5)", e.hkl[0], e.hkl[1], e.hkl[2], e.lambda, e.flux,
                      e.absorption, e.efficiency, e.extinction);
  }
  File_Units::Close(unit);
}

// The observations of a simulation with their calculated intensities, as
// a reflection file of the pattern's layout that a Laue run reads back:
// "<code>.int" (the observations the run excluded are left out).
void Write_Simulated_Laue_File(const Pattern_Calculation& c, int phase,
                               const Sxtal_Intensities::Intensity_Range& range) {
  const Data_Model::Dynamic_Arrays& A = c.arrays;
  const int p = c.p;
  const bool vectors = c.phases[phase].Nvk != 0, multiphase = c.pattern.Multiphase_Flag;
  const int unit = File_Units::Free_Unit();
  Run_Services::Open_Run_Output(unit, Run_Services::Front_End().pcr_code + ".int");
  File_Units::Write_Line(unit, ORBX_Kit::Trim_Right(ORBX_Kit::Cut_Text(c.global.Title, c.global.Title_Width)));
  File_Units::Write_Line(unit, std::string("!   h   k   l") + (vectors ? "   m" : "") +
                                   "          F2       sigma       c7         d       c9"
                                   "     beta    lambda      c12      c13" +
                                   (multiphase ? "  phase" : ""));
  // Slots run from last to first, the same direction as the loop of Laue_R_Factors. FOBS already
  // holds the calculated intensities, because that loop stored them; this function must therefore
  // be called after it.
  for (int i = range.last; i >= range.first; --i) {
    if (A.ICOD(i, p) == 0) continue;
    const Reflection_Terms::Reflection_Code code = Reflection_Terms::Decode_Reflection(A.IREFS(i, p));
    std::string line = Format_IO::Write("(3i4)", code.h, code.k, code.l);
    if (vectors) line += Format_IO::Write("(i4)", A.IHKL(i, p));
    line += Format_IO::Write("(f16.4,f12.4,f9.3,f10.5,2f9.3,f10.5,2f9.3)", A.FOBS(i, p), A.SIGM(i, p),
                             A.HALFG(i, p), A.HALFL(i, p), A.ALFI(i, p), A.BETI(i, p), A.REFS(i, 5, p),
                             A.SL_I(i, p), A.DL_I(i, p));
    if (multiphase) line += Format_IO::Write("(i7)", static_cast<int>(A.Code_ph(i, p)));
    File_Units::Write_Line(unit, line);
  }
  File_Units::Close(unit);
}

}  // namespace

Sxtal_Intensities::Sxtal_Agreement Laue_R_Factors(int pattern, int phase, int mode, int cycle) {
  return Laue_R_Factors(Data_Model::Records(), pattern, phase, mode, cycle);
}

// Walks the phase's slots once, forms groups of overlapping reflections, and sums the differences
// between observed and calculated intensities. Mode 0 finds the largest deviation and reports the
// factors; mode 1 also writes the files and needs the maximum left by an earlier mode 0 call.
// Besides the returned factors it updates the weighted sums, chi2 and R_Bragg of the phase, and in
// some runs FOBS and the plot arrays.
Sxtal_Intensities::Sxtal_Agreement Laue_R_Factors(Data_Model::Engine_Records& R, int pattern,
                                                  int phase, int mode, int cycle) {
  const Pattern_Calculation c = Data_Model::Run_Pattern_Calculation(R, pattern);
  Data_Model::Dynamic_Arrays& A = c.arrays;
  const int p = pattern;
  const Data_Model::Phase_Record& ph = c.phases[phase];
  Data_Model::Phase_Pattern_Record& pp = Data_Model::Phase_Pattern(R, phase, pattern);
  Data_Model::Pattern_Record& pr = Data_Model::Pattern(R, pattern);
  Data_Model::Intensity_Statistics& st = pp.Int_Stats;
  Laue_State& L = Laue();
  Sxtal_Intensities::Sxtal_Agreement r{.phase = phase};

  const int domains = ph.N_Domains;
  const std::array<float, 25> fraction = domains > 0
                                             ? Sxtal_Intensities::Internal::Domain_Fractions(pp, domains)
                                             : std::array<float, 25>{};
  const float S = pp.Phase_Values[Data_Model::Phase_Slot::Scale];
  const Sxtal_Intensities::Intensity_Range range = Sxtal_Intensities::Phase_Intensity_Range(c, phase);
  // The weighted sums are rebuilt on each call because the weights take the calculated intensity
  // as an argument. Nobserv, SumF, SumF2 and their fundamental and satellite parts are only read
  // below, so they must be filled beforehand.
  st.SumF2w = st.SumF2w_Fund = st.SumF2w_Sat = 0.0f;
  // The maximum lives in the shared Laue state, not in a local, so that mode 1 can use it as the
  // threshold for bad reflections.
  if (mode == 0) L.Max_Dif_Sig_Laue = 0.0f;
  const Sxtal_Intensities::Internal::Observation_Weights weights =
      Sxtal_Intensities::Internal::Weights_Of(c, phase, 0.04f);
  const bool simulation = c.global.ICRYG == Data_Model::Run_Kind::Integrated_Intensities;
  const bool plot =
      pr.LST2 == Data_Model::Cycle_Output::Plot && pr.IOT >= Data_Model::Point_Output::None;
  Sxtal_Intensities::Internal::Sums all, fund, sat;
  double G = 0.0;
  int points = 0;
  // Left empty outside mode 1; the loop tests both before each use.
  std::optional<Final_Files> files;
  std::optional<Sxtal_Intensities::Internal::Fourier_File> fourier;
  if (mode == 1) {
    fourier.emplace(R, pattern, phase);
    files.emplace(R, pattern, phase, pp, L.Max_Dif_Sig_Laue);
  }

  // A negative FOBS marks a reflection whose intensity is part of an observation stored further
  // down the loop. For slots met with FOBS -1, -1, 250 and fc 40, 60, 130, G grows to 230 and is
  // compared with 250 at the third slot, giving delta = 20.
  for (int i = range.last; i >= range.first; --i) {
    const int v = A.IHKL(i, p), icod = A.ICOD(i, p);
    // The code selects the scale: with domains it picks the fraction that multiplies S, otherwise
    // the slot of a scale parameter. The sign is dropped and the number capped to keep the table
    // index in range.
    const int g = std::min(std::abs(icod), Slot::Max_Scale_Number);
    const float sc = domains > 0 ? S * fraction[static_cast<std::size_t>(g)]
                                 : pp.Phase_Values[Slot::Scale_Slot_Table[static_cast<std::size_t>(g)]];
    Row row;
    if (icod != 0) {
      row.fc = sc * A.CORR(i, p) * A.FF(i, p);
      row.fm = sc * A.FF_Mag(i, p) * A.CORR(i, p);
      // This must precede the reading of fo below. Negative markers are replaced by the slot's own
      // fc, so each coded reflection with fc of at least 0 closes a group by itself: calculated
      // 40, 60 and 130 become three observations instead of one. Slots with code 0 keep their
      // FOBS.
      if (simulation) A.FOBS(i, p) = row.fc;
      row.mark = "     ";
    }
    G += row.fc;
    const float fo = A.FOBS(i, p), sigma = A.SIGM(i, p);
    if (files) {
      const Reflection_Terms::Reflection_Code code = Reflection_Terms::Decode_Reflection(A.IREFS(i, p));
      row.h = code.h, row.k = code.k, row.l = code.l, row.v = v, row.code = icod;
      row.fo = fo, row.sigma = sigma, row.y = A.CORR(i, p), row.stl = A.REFS(i, 4, p);
      row.lambda = A.REFS(i, 5, p);
      row.info = "  " + std::string(ORBX_Kit::Trim_Right(A.extraSXinfo(i, p).View()));
    }
    // The group stays open: G is kept for the next slot, and the Fourier file stores the slot
    // until Observed writes the whole group.
    if (fo < 0.0f) {
      if (files) files->Member(row);
      if (fourier) fourier->Member(i, sc);
      continue;
    }
    row.G = static_cast<float>(G);
    // For a closing slot the mark tells whether the observation was accepted, so the blank set
    // from the code alone is withdrawn first.
    row.mark = " Excl";
    // With RMub = 3 and sigma = 10, an observation of 25 is left out of the sums but is still
    // listed with its G. The code tested is that of the closing slot.
    const bool accepted = fo >= pp.RMub * sigma && icod != 0;
    if (accepted) {
      ++r.accepted;
      // Points beyond MaxPOINT are dropped from the plot only; their observations still enter the
      // sums below. The plot reuses the pattern's profile arrays, counted from 1, with
      // sin(theta)/lambda as abscissa.
      if (plot && points < c.limits.MaxPOINT) {
        ++points;
        A.Y(points, p) = fo;
        A.YC(points, p) = static_cast<float>(G);
        A.TXV(points, p) = A.REFS(i, 4, p);
      }
      const double delta = fo - G;
      // fo cannot be negative here, since such slots have already left the loop; the calculated
      // sum has no such guarantee, hence the absolute value.
      const double a = std::abs(std::sqrt(fo) - std::sqrt(std::abs(G)));
      const Sxtal_Intensities::Internal::Weight wv =
          weights.Of(sigma, fo, static_cast<float>(G), A.REFS(i, 4, p));
      // The floor on the variance keeps the weight finite when V is 0.
      const double w = wv.q / std::max(1e-10f, wv.V);
      // A group counts as fundamental or satellite by the vector number of its closing slot; 0
      // means fundamental.
      Sxtal_Intensities::Internal::Sums& part = v == 0 ? fund : sat;
      for (Sxtal_Intensities::Internal::Sums* s : {&all, &part}) {
        s->A += a;
        s->B += std::abs(delta);
        s->C += w * delta * delta;
      }
      const float f2w = static_cast<float>(w * fo * fo);
      st.SumF2w += f2w;
      (v == 0 ? st.SumF2w_Fund : st.SumF2w_Sat) += f2w;
      // The signed deviation in units of sigma, so that its square is the term added to C.
      row.d = static_cast<float>(delta * std::sqrt(w));
      row.mark = "     ";
      if (mode == 0 && std::abs(row.d) > L.Max_Dif_Sig_Laue) L.Max_Dif_Sig_Laue = std::abs(row.d);
    }
    if (files) files->Observed(row);
    if (fourier) fourier->Observed(i, sc, fo, sigma, static_cast<float>(G), false);
    // Reset for excluded observations too, otherwise their calculated intensity would leak into
    // the next group.
    G = 0.0;
  }
  if (plot && p == c.global.Plot_Pattern) {
    pr.NPTS = points;
    Run_Services::Plot_Progress(cycle);
  }
  // Runs the destructor now, so the sorted profile list is written and its units are closed before
  // the functions below ask for free units.
  files.reset();

  // Factors of sums that hold nothing are 0, not NaN.
  const int n_minus_p = st.Nobserv - Sxtal_Intensities::Phase_Parameter_Count(c, phase);
  // For example, C = 180 with 100 observations and 10 parameters gives 2.0; with no more
  // observations than parameters the result is 0 instead of a division by zero or a negative
  // value.
  r.chi2 = n_minus_p > 0 ? static_cast<float>(all.C / n_minus_p) : 0.0f;
  r.RF2 = Sxtal_Intensities::Internal::Percent(all.B, st.SumF2);
  r.RF2w = Sxtal_Intensities::Internal::Percent_Root(all.C, st.SumF2w);
  r.RF = Sxtal_Intensities::Internal::Percent(all.A, st.SumF);
  const bool vectors = ph.Nvk != 0;
  if (vectors) {
    // Where the sum of this part is not above 1, its factors keep the initial values of r.
    if (st.SumF_Fund > 1.0f) {
      r.RF_Fund = Sxtal_Intensities::Internal::Percent(fund.A, st.SumF_Fund);
      r.RF2_Fund = Sxtal_Intensities::Internal::Percent(fund.B, st.SumF2_Fund);
      r.RF2w_Fund = Sxtal_Intensities::Internal::Percent_Root(fund.C, st.SumF2w_Fund);
    }
    if (st.SumF_Sat > 1.0f) {
      r.RF_Sat = Sxtal_Intensities::Internal::Percent(sat.A, st.SumF_Sat);
      r.RF2_Sat = Sxtal_Intensities::Internal::Percent(sat.B, st.SumF2_Sat);
      r.RF2w_Sat = Sxtal_Intensities::Internal::Percent_Root(sat.C, st.SumF2w_Sat);
    }
  }
  // Stored before the reports, which receive pp as well as r.
  pp.Chi2_Integrated = r.chi2;
  pp.R_Bragg = r.RF2;
  r.max_dif_sig = L.Max_Dif_Sig_Laue;
  if (mode == 0) Sxtal_Intensities::Internal::Write_Mode0(r, pp, vectors);
  if (mode == 1) Sxtal_Intensities::Internal::Write_Mode1(pattern, r, pp, vectors);
  if (mode == 1) Write_Correction_File();
  // Placed after the loop because it writes the FOBS values that the loop replaced.
  if (mode == 1 && simulation) Write_Simulated_Laue_File(c, phase, range);
  return r;
}

}  // namespace Laue_Intensities
