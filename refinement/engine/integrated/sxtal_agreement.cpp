// The agreement factors of the integrated intensities of one phase in one
// pattern (single crystals, flipping ratios, grouped powder intensities).
#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/data_model/reflection_records.h"
#include "engine/integrated/sxtal_intensities.h"
#include "engine/reflection_terms/reflection_terms.h"
#include "engine/run/front_end_state.h"
#include "engine/run/run_fault.h"
#include "engine/run/run_messages.h"
#include "engine/run_services/listing_records.h"
#include "engine/run_services/run_files.h"
#include "engine/run_services/run_observer.h"
#include "engine/structure_factors/magnetic_structure_factors.h"
#include "sxtal_intensities_internal.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"

namespace Sxtal_Intensities {

namespace {

using Data_Model::Pattern_Calculation;

// The mark of a reflection's listing line: blank once its value is
// calculated (a member of a group, an accepted observation), " Excl" for
// code 0 without the lambda/2 harmonic and for an observation that enters
// no sum.
constexpr const char* Calculated_Mark = "     ";
constexpr const char* Excluded_Mark = " Excl";

// The values are consumed in order, so callers must pass phase, RF2, RF2w, RF and chi2 in this
// sequence. Write_Mode0 and Write_Mode1 share these formats, so a change alters both outputs.
constexpr const char* Single_Format =
    "(' => Phase:',i3/' =>    RF2 -factor : ',g10.3/' =>    RF2w-factor : ',g10.3/ "
    "' =>    RF  -factor : ',g10.3/' =>    Chi2(Intens): ',g10.3)";
// Grouped intensities have no RF here, so this format takes one value fewer than the
// single-crystal one.
constexpr const char* Grouped_Format =
    "(' => Phase:',i3/' =>    RF2 -factor : ',g10.3/' =>    RF2w-factor : ',g10.3/ "
    "' =>    Chi2(Intens): ',g10.3)";
constexpr const char* Flipping_Format =
    "(' => Phase:',i3/' =>    RFlip-factor      = 100 x      Sum{ |Flipobs-Flipcalc|}   "
    "/Sum{ |Flipobs|}        = ',g11.4/' =>    RFlipW-factor     = 100 x "
    "SQRT(Sum{w|Flipobs-Flipcalc|^2} /Sum{w|Flipobs|^2})     = ',g11.4/"
    "' =>    R(1-Flip)-factor  = 100 x      Sum{ |Flipobs-Flipcalc|}   /Sum{ |1.0-Flipobs|}"
    "    = ',g11.4/"
    "' =>    R(1-Flip)W-factor = 100 x SQRT(Sum{w|Flipobs-Flipcalc|^2} "
    "/Sum{w|1.0-Flipobs|^2}) = ',g11.4/"
    "' =>    Chi2(I+/I-)       =           (Sum{w|Flipobs-Flipcalc|^2})/(N-P)             "
    "     = ',g11.4)";

}  // namespace

// Prints the factors of one phase on the screen and the listing. The kind is chosen by |ipow| of 2
// or more first, then by flipping ratios, then as single-crystal data; Write_Mode1 tests in the
// same order, so both report the same set.
void Internal::Write_Mode0(const Sxtal_Agreement& r, const Data_Model::Phase_Pattern_Record& pp,
                           bool vectors) {
  const Run_Services::Listing out;
  const auto screen = [](std::string_view text, float v) {
    Run_Services::Observer().Screen_Values(text, 0, v, 2);
  };
  Run_Services::Observer().Screen_Values(" => Phase:", r.phase, 0.0f, 1);
  if (std::abs(pp.ipow) >= 2) {
    screen(" =>    RF2 -factor : ", r.RF2);
    screen(" =>    RF2w-factor : ", r.RF2w);
    screen(" =>    Chi2(Intens): ", r.chi2);
    out.Out(Grouped_Format, r.phase, r.RF2, r.RF2w, r.chi2);
  } else if (pp.itypd == Data_Model::Intensity_Data::Flipping_Ratios) {
    screen(" =>    R(Flip)   -factor : ", r.RFlip);
    screen(" =>    R(Flip)W  -factor : ", r.RFlipW);
    screen(" =>    R(1-Flip) -factor : ", r.R1_Flip);
    screen(" =>    R(1-Flip)W-factor : ", r.R1_FlipW);
    screen(" =>    Chi2(I+/I-)       : ", r.chi2);
    out.Out(Flipping_Format, r.phase, r.RFlip, r.RFlipW, r.R1_Flip, r.R1_FlipW, r.chi2);
  } else {
    screen(" =>    RF2 -factor : ", r.RF2);
    screen(" =>    RF2w-factor : ", r.RF2w);
    screen(" =>    RF  -factor : ", r.RF);
    screen(" =>    Chi2(Intens): ", r.chi2);
    // The satellite factors go to the screen alone in this mode; the listing gets them from
    // Write_Mode1.
    if (vectors) {
      screen(" => RF2-satellites : ", r.RF2_Sat);
      screen(" => RF -satellites : ", r.RF_Sat);
    }
    out.Out(Single_Format, r.phase, r.RF2, r.RF2w, r.RF, r.chi2);
  }
}

namespace {

// The outputs of the final call (mode 1): the reflection table on the
// listing, the flipping-ratio hkl file, the sorted profile list and the
// bad-reflection file.
class Final_Outputs {
 public:
  // Opens the files this phase needs and writes their headings, which must match the row formats
  // used by Member and Observed. max_dif is the largest weighted difference of an earlier mode 0
  // call and sets the threshold of the bad-reflection file.
  Final_Outputs(Data_Model::Engine_Records& R, int pattern, int phase,
                const Data_Model::Phase_Pattern_Record& pp, float max_dif)
      : p_(pattern), phase_(phase), pp_(pp), max_dif_(max_dif) {
    const Data_Model::Pattern_Record& pr = Data_Model::Pattern(R, pattern);
    const Data_Model::Global_Control& g = Data_Model::Global(R);
    flipping_ = pp.itypd == Data_Model::Intensity_Data::Flipping_Ratios;
    // Failure to open this list stops the run inside Open_Profile_List, unlike the two files
    // below, which are merely left out.
    if (pr.PL_PRF != Data_Model::Profile_File::None)
      prf_ = Internal::Open_Profile_List(R, pattern, phase);
    if (std::abs(pp.ipow) == 2) {
      Listing(pp.ipow == 2 ? " => Ical= scale*j*LP*Corr*F2  (C.W.)" : " => Ical=  j*F2  (T.O.F.)");
      Listing(std::string("   h   k   l ivk   Mult       Iobs         Ical       Ical(mag)") +
              (pp.ipow == 2 ? "      Dif/sig        F2cal(Nuc+Mag)        jLP     Sinthet/lamb"
                            : "      Dif/sig        F2cal(Nuc+Mag)        j      Sinthet/lamb") +
              Magnetic_Pieces);
    } else if (flipping_) {
      Listing(" => Flipping Ratios (I+/I-):");
      Listing(std::string(Flipping_Columns_1) + Flipping_Columns_2);
      if (pr.JLKH == 2) {
        Run_Services::Open_Run_File(R, 8, pattern, 1);
        // If the file does not open, hkl_ stays 0 and the later writes and the close are skipped.
        if (Run_Services::Run_Files().open_error == 0) {
          hkl_ = Run_Services::Run_File_Unit(8);
          File_Units::Write_Line(hkl_, " => Flipping Ratios (I+/I-):");
          File_Units::Write_Line(hkl_, std::string("   h   k   l   cod  (I+/I-)obs  (I+/I-)cal    "
                                                   "Dif/sig      Nucl(A)     Nucl(B)") +
                                           Flipping_Columns_2);
        }
      }
    } else {
      Listing(" => F2cal= scale*Corr*F2");
      Listing(std::string("   h   k   l ivk   cod      F2obs         F2cal      F2cal(mag)") +
              "     Dif/sig   Extinction(y)      Sinthet/lamb  Lambda/2-Contr" + Magnetic_Pieces);
    }
    // In a simulation the observations are set equal to the calculated values, so no list of large
    // differences is started.
    if (g.ICRYG != Data_Model::Run_Kind::Integrated_Intensities) {
      const std::string name = Run_Services::Front_End().pcr_code + "_bad_refl.hkl";
      bad_ = Bad_Reflection_Unit;
      Run_Services::Open_Run_Output(bad_, name);
      // The unit is tested again after the opening: a 0 turns this list off everywhere below.
      if (bad_ != 0) {
        File_Units::Write_Line(bad_, "  LIST OF REFLECTIONS WITH DELTA/SIGMA > 0.60*max(DELTA/SIGMA)");
        File_Units::Write_Line(bad_, "  ------------------------------------------------------------");
        File_Units::Write_Line(bad_, "  => PCR-file:" + Run_Services::Front_End().pcr_code + ".pcr");
        File_Units::Write_Line(bad_, "  => F2cal= scale*Corr*F2");
        File_Units::Write_Line(bad_, "   h   k   l ivk   cod      F2obs         F2cal       Dif/sig   ");
      }
    }
  }
  // The profile list can be written only here, since its order is known once all reflections have
  // been seen. Ending the object's life is therefore what produces that file and closes the
  // others.
  ~Final_Outputs() {
    if (prf_ != 0) {
      std::vector<std::size_t> order(entries_.size());
      for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
      // Indices are sorted rather than the entries, and the stable sort keeps reflections of equal
      // sin(theta)/lambda in the order they were met.
      std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return entries_[a].stl < entries_[b].stl;
      });
      for (std::size_t i : order) {
        const Entry& e = entries_[i];
        // Flipping ratios get six decimals and intensities two, in columns of the same width, so
        // the heading fits both.
        File_Units::Write_Line(
            prf_, Format_IO::Write(flipping_ ? "(f12.5,4f12.6,3i4,i5,a)" : "(f12.5,4f12.2,3i4,i5,a)",
                                   e.stl, e.fo, e.fc, e.sigma, e.d, e.h, e.k, e.l, e.v, e.info));
      }
      File_Units::Close(prf_);
    }
    if (hkl_ != 0) File_Units::Close(hkl_);
    if (bad_ != 0) File_Units::Close(bad_);
  }
  // The destructor writes and closes units, so a copy would write the list twice and close the
  // same units again.
  Final_Outputs(const Final_Outputs&) = delete;
  Final_Outputs& operator=(const Final_Outputs&) = delete;

  struct Row {
    int h, k, l, v, code, mult;
    // fc is the scaled value of this reflection with its harmonic, G the sum over its group so
    // far, ff the bare FF. fm is the magnetic part on the scale of fc, d the weighted difference,
    // y the extinction factor and L the harmonic's contribution.
    float fo, fc, fm, G, d, y, stl, L, sigma, ff;
    const char* mark;
    std::string info;
    // The magnetic structure factor and the magnetic interaction vector,
    // real and imaginary part of each component in turn.
    std::array<float, 6> ms{}, miv{};
  };
  // A group member has no observation to compare with, so it reaches the listing but neither the
  // profile list nor the bad-reflection file.
  void Member(const Row& r) const {
    Listing((std::abs(pp_.ipow) == 2 ? P2(r) : P1(r)) + "  " + r.info);
  }
  // Writes the reflection that closes a group or stands alone. The row is taken by value because d
  // may be replaced below without changing the caller's copy.
  void Observed(int i, Row r) {
    const Data_Model::Dynamic_Arrays& A = Data_Model::Arrays();
    // A flipping ratio is compared through its own sigma and not the weight: 1.50 observed, 1.40
    // calculated and a sigma of 0.05 give 2. A sigma of 0 gives 0 instead of a division by zero.
    if (flipping_) r.d = r.sigma > 0.0f ? (r.fo - r.ff) / r.sigma : 0.0f;
    // The marks are compared as text, not as pointers. Rejected observations are left out of the
    // profile list, and the stored calculated value is the group sum G except for flipping ratios.
    if (prf_ != 0 && std::string_view(r.mark) == Calculated_Mark)
      entries_.push_back({r.stl, r.fo, flipping_ ? r.ff : r.G, r.sigma, r.d, r.h, r.k, r.l, r.v, r.info});
    // Grouped data take two lines: the reflection's own values, then the observation beside the
    // group sum. The return keeps them out of the bad-reflection file.
    if (pp_.ipow == 1) {
      Listing(P1(r));
      Listing(Format_IO::Write("(22x,2f13.4,14x,f14.4)", r.fo, r.G, r.d));
      return;
    }
    // As above, but with the multiplicity columns of P2 and the mark on the second line, since P2
    // itself prints none.
    if (std::abs(pp_.ipow) == 2) {
      Listing(P2(r));
      Listing(Format_IO::Write("(22x,2f13.4,14x,f14.4,a)", r.fo, r.G, r.d, r.mark));
      return;
    }
    if (flipping_) {
      Listing(Format_IO::Write("(4i4,i6,8f12.4,a,2f14.5)", r.h, r.k, r.l, r.v, r.code, r.fo, r.ff,
                               r.d, A.GGI(i, p_), A.CCI(i, p_), A.ASFA(i, p_), A.BSFA(i, p_), r.y,
                               r.mark, r.stl, A.GAM(i, p_)));
      // The file repeats the listing's columns without ivk, hence 3i4 where the listing has 4i4.
      if (hkl_ != 0)
        File_Units::Write_Line(
            hkl_, Format_IO::Write("(3i4,i6,8f12.4,a,2f14.5)", r.h, r.k, r.l, r.code, r.fo, r.ff,
                                   r.d, A.GGI(i, p_), A.CCI(i, p_), A.ASFA(i, p_), A.BSFA(i, p_),
                                   r.y, r.mark, r.stl, A.GAM(i, p_)));
    } else {
      Listing(Format_IO::Write("(4i4,i6,2f13.4,2f14.4,f12.5,a,2f14.5,2x,6f12.5,2x,6f12.5)", r.h,
                               r.k, r.l, r.v, r.code, r.fo, r.fc, r.fm, r.d, r.y, r.mark, r.stl,
                               r.L, r.ms, r.miv));
    }
    // With an earlier maximum of 10 a reflection is written when |d| exceeds 6. If no mode 0 call
    // has set the maximum it is 0, and every reflection with a nonzero difference is written.
    if (bad_ != 0 && std::abs(r.d) > 0.60f * max_dif_)
      File_Units::Write_Line(bad_, Format_IO::Write("(4i4,i6,2f13.4,f14.4)", r.h, r.k, r.l, r.v,
                                                    r.code, r.fo, flipping_ ? r.ff : r.fc, r.d));
  }

 private:
  static constexpr int Bad_Reflection_Unit = 77;
  // Heading for the twelve values of ms and miv, in the order Magnetic_Columns stores them.
  static constexpr const char* Magnetic_Pieces =
      "    RMsFx       IMsFx       RMsFy       IMsFy       RMsFz       IMsFz"
      "         RMiVx       IMiVx       RMiVy       IMiVy       RMiVz       IMiVz";
  static constexpr const char* Flipping_Columns_1 =
      "   h   k   l ivk   cod  (I+/I-)obs  (I+/I-)cal    Dif/sig      Nucl(A)     Nucl(B)";
  static constexpr const char* Flipping_Columns_2 =
      "      Mag(A)      Mag(B)   Extinction(y)     Sinthet/lamb    q2=sin^2(alpha)";
  // Keeps its own copy of what a profile line needs, since the rows are gone by the time the list
  // is sorted.
  struct Entry {
    float stl, fo, fc, sigma, d;
    int h, k, l, v;
    std::string info;
  };
  static void Listing(const std::string& line) { Run_Services::Listing().Line(line); }
  // Line with code, extinction factor and harmonic, without an observation; the gap of 13 blanks
  // leaves the observed column empty.
  static std::string P1(const Row& r) {
    return Format_IO::Write("(4i4,i6,13x,f13.4,f14.4,14x,f12.5,a,2f14.5,2x,6f12.5,2x,6f12.5)", r.h,
                            r.k, r.l, r.v, r.code, r.fc, r.fm, r.y, r.mark, r.stl, r.L, r.ms,
                            r.miv);
  }
  // Variant for |ipow| 2: the multiplicity takes the place of the code, and the bare FF and the
  // extinction factor are printed in place of the mark and the harmonic.
  static std::string P2(const Row& r) {
    return Format_IO::Write("(4i4,i6,13x,f13.4,f14.4,20x,2f14.4,f14.5,2x,6f12.5,2x,6f12.5)", r.h,
                            r.k, r.l, r.v, r.mult, r.fc, r.fm, r.ff, r.y, r.stl, r.ms, r.miv);
  }

  int p_, phase_;
  // Held by reference, so the phase and pattern record must outlive this object.
  const Data_Model::Phase_Pattern_Record& pp_;
  float max_dif_;
  bool flipping_ = false;
  // A unit of 0 means the file is not open, and each write and close tests for it.
  int prf_ = 0, hkl_ = 0, bad_ = 0;
  std::vector<Entry> entries_;
};

// The magnetic columns of reflection slot i of pattern p: F_M as the
// structure factors left it (the last term of a sum over domains), and its
// part perpendicular to the scattering vector H + k.
void Magnetic_Columns(const Data_Model::Phase_Record& ph, const Data_Model::Dynamic_Arrays& A,
                      int i, int p, const Reflection_Terms::Reflection_Code& code, int v,
                      std::array<float, 6>& ms, std::array<float, 6>& miv) {
  // Mhv may be unallocated or cover other slots and patterns. In that case the function returns
  // early and ms and miv keep the zeros of a fresh row.
  const auto& mhv = A.Mhv;
  if (mhv.Rank() != 3 || i < mhv.Lower(2) || i >= mhv.Lower(2) + mhv.Extent(2) ||
      p < mhv.Lower(3) || p >= mhv.Lower(3) + mhv.Extent(3))
    return;
  std::array<double, 3> h{static_cast<double>(code.h), static_cast<double>(code.k),
                          static_cast<double>(code.l)};
  // v numbers the propagation vector of a satellite, counted from 1. With v 0 the reflection is a
  // fundamental one and H is used unchanged.
  if (v >= 1 && v <= Data_Model::N_EQ)
    for (int q = 0; q < 3; ++q) h[static_cast<std::size_t>(q)] += ph.Kvec_Values(v, q + 1);
  Structure_Factors::Complex3 M{};
  for (int q = 0; q < 3; ++q) M[static_cast<std::size_t>(q)] = mhv(q + 1, i, p);
  const Structure_Factors::Complex3 perp =
      Structure_Factors::Magnetic_Interaction_Vector(ph.Phase_Cell, h, M);
  // Real and imaginary parts alternate, so component y (q = 1) fills places 2 and 3; the headings
  // rely on this order.
  for (std::size_t q = 0; q < 3; ++q) {
    ms[2 * q] = static_cast<float>(M[q].real());
    ms[2 * q + 1] = static_cast<float>(M[q].imag());
    miv[2 * q] = static_cast<float>(perp[q].real());
    miv[2 * q + 1] = static_cast<float>(perp[q].imag());
  }
}

}  // namespace

// Writes the final factors to the listing and the summary file. Single-crystal data of a phase
// with propagation vectors also get the factors of fundamental and satellite reflections apart.
void Internal::Write_Mode1(int pattern, const Sxtal_Agreement& r,
                           const Data_Model::Phase_Pattern_Record& pp, bool vectors) {
  const int listing = Run_Services::Listing().Unit(), summary = Run_Services::Summary_Unit();
  const auto both = [&](const std::string& text) {
    for (int u : {listing, summary}) File_Units::Write_Line(u, text);
  };
  both("");
  both("     -----------------------------------------------------");
  both(Format_IO::Write("(a,i3)", "     R-Factors and Chi2 for Integrated Intensity Pattern #", pattern));
  both("     -----------------------------------------------------");
  for (int u : {summary, listing}) {
    if (std::abs(pp.ipow) >= 2) {
      File_Units::Write(u, Grouped_Format, r.phase, r.RF2, r.RF2w, r.chi2);
    } else if (pp.itypd == Data_Model::Intensity_Data::Flipping_Ratios) {
      File_Units::Write(u, Flipping_Format, r.phase, r.RFlip, r.RFlipW, r.R1_Flip, r.R1_FlipW, r.chi2);
    } else {
      File_Units::Write(u, Single_Format, r.phase, r.RF2, r.RF2w, r.RF, r.chi2);
    }
  }
  // The split by kind of reflection is printed neither for grouped intensities and flipping ratios
  // nor for phases without propagation vectors.
  if (std::abs(pp.ipow) >= 2 || pp.itypd == Data_Model::Intensity_Data::Flipping_Ratios || !vectors)
    return;
  for (int u : {summary, listing}) {
    File_Units::Write(u, "(a,g10.3)", " =>    RF2 - fundamental reflections: ", r.RF2_Fund);
    File_Units::Write(u, "(a,g10.3)", " =>    RF  - fundamental reflections: ", r.RF_Fund);
    File_Units::Write(u, "(a,g10.3)", " =>    RF2w- fundamental reflections: ", r.RF2w_Fund);
  }
  for (int u : {summary, listing}) {
    File_Units::Write(u, "(a,g10.3)", " =>    RF2 - satellite   reflections: ", r.RF2_Sat);
    File_Units::Write(u, "(a,g10.3)", " =>    RF  - satellite   reflections: ", r.RF_Sat);
    File_Units::Write(u, "(a,g10.3)", " =>    RF2w- satellite   reflections: ", r.RF2w_Sat);
  }
}

// Opens the list of observed and calculated values, writes its title and heading, and returns the
// unit, which the caller must close. An opening error ends the run here, so the caller needs no
// test.
int Internal::Open_Profile_List(Data_Model::Engine_Records& R, int pattern, int phase) {
  Run_Services::Open_Run_File(R, 11, pattern, -phase);
  if (Run_Services::Run_Files().open_error != 0)
    Run_Services::Fatal_Stop(Run_Services::Run_Files().open_message);
  const int unit = Run_Services::Run_File_Unit(11);
  const std::string& t = Data_Model::Global(R).Title;
  // rfind from position 0 matches a COMM at the very start and nowhere else; those four letters
  // are dropped and the rest of the title is kept.
  const std::string title = t.rfind("COMM", 0) == 0 ? t.substr(4) : t;
  File_Units::Write_Line(unit, ORBX_Kit::Trim_Right(ORBX_Kit::Cut_Text(title, 150)));
  File_Units::Write_Line(unit,
                         " Sinthet/lamb       Gobs        Gcal      Sigma     DIF/Sigma  h   k   l   iv"
                         "        Additional information            ");
  return unit;
}

// Counts the different parameter numbers of the phase and its atoms, the P of N - P in chi2. The
// set makes a number shared by several values count once: 3, 3, 7 and 0 give 2, since 0 or less is
// not a refined parameter.
int Phase_Parameter_Count(const Pattern_Calculation& c, int phase) {
  std::set<int> numbers;
  const Data_Model::Phase_Pattern_Record& pp = c.phase_patterns[phase];
  for (int k = 1; k <= Data_Model::MPAR; ++k)
    if (pp.Phase_Numbers[k] > 0) numbers.insert(pp.Phase_Numbers[k]);
  // The atoms of all phases share one list, so the phase's own begin after the Nat of each earlier
  // phase.
  int offset = 0;
  for (int k = 1; k < phase; ++k) offset += c.phases[k].Nat;
  for (int a = offset + 1; a <= offset + c.phases[phase].Nat; ++a)
    for (int k = 1; k <= Data_Model::NAT_P; ++k)
      if (c.atoms[a].Atom_Numbers[k] > 0) numbers.insert(c.atoms[a].Atom_Numbers[k]);
  return static_cast<int>(numbers.size());
}

// One value for the whole process, reached by reference. A mode 0 call of Sxtal_R_Factors stores
// its maximum and a later mode 1 call reads it as the basis of the bad-reflection threshold, so
// the order of these calls matters.
float& Max_Dif_Sig() {
  static float largest = 0.0f;
  return largest;
}

Sxtal_Agreement Sxtal_R_Factors(int pattern, int phase, int mode, int plot_number) {
  return Sxtal_R_Factors(Data_Model::Records(), pattern, phase, mode, plot_number);
}

// Runs once through the phase's reflections from the highest slot down, builds each calculated
// value from the stored FF and CORR, sums groups in G and compares each closed group with its
// observation. FF, CORR and the unweighted sums in Int_Stats must therefore be filled beforehand.
// Mode 0 prints the factors and keeps the maximum; mode 1 writes the final files as well.
Sxtal_Agreement Sxtal_R_Factors(Data_Model::Engine_Records& R, int pattern, int phase, int mode,
                                int plot_number) {
  const Pattern_Calculation c = Data_Model::Run_Pattern_Calculation(R, pattern);
  Data_Model::Dynamic_Arrays& A = c.arrays;
  const int p = pattern;
  const Data_Model::Phase_Record& ph = c.phases[phase];
  Data_Model::Phase_Pattern_Record& pp = Data_Model::Phase_Pattern(R, phase, pattern);
  Data_Model::Intensity_Statistics& st = pp.Int_Stats;
  Sxtal_Agreement r{.phase = phase};

  const int domains = ph.N_Domains;
  const std::array<float, 25> fraction =
      domains > 0 ? Internal::Domain_Fractions(pp, domains) : std::array<float, 25>{};
  const float S = pp.Phase_Values[Data_Model::Phase_Slot::Scale];
  const Intensity_Range range = Phase_Intensity_Range(c, phase);
  // The weighted sums are rebuilt here because the weights may depend on the calculated value;
  // SumF, SumF2 and Nobserv are read as they stand.
  st.SumF2w = st.SumF2w_Fund = st.SumF2w_Sat = 0.0f;
  const bool harmonic = Harmonic_Switch(pp);
  const float x_half = pp.Phase_Values[Slot::Lambda_Half];
  const Internal::Observation_Weights weights = Internal::Weights_Of(c, phase, 0.04f);
  const bool flipping = pp.itypd == Data_Model::Intensity_Data::Flipping_Ratios;
  // The flipping ratio of a nuclear-and-magnetic phase carries its scale
  // inside (on the magnetic structure factor): it is not scaled again, as
  // the least-squares sums take it.
  const bool unscaled = flipping && std::abs(ph.JBT) == Data_Model::Phase_Job::Nuclear_Magnetic;
  const bool simulation = c.global.ICRYG == Data_Model::Run_Kind::Integrated_Intensities;
  // The phases whose structure factors keep F_M (Mhv) beside |M_perp|^2.
  const int ajbt = std::abs(ph.JBT);
  const bool magnetic = ajbt == Data_Model::Phase_Job::Magnetic ||
                        ajbt == Data_Model::Phase_Job::Nuclear_Magnetic ||
                        ajbt == Data_Model::Phase_Job::Displacement_Modes;
  // Every accepted observation enters all and one of the other two, so the fundamental and
  // satellite parts add up to the whole.
  Internal::Sums all, fund, sat;
  double G = 0.0;
  int harmonics = 0;
  float max_dif = 0.0f;
  // Constructing these objects opens files, so they stay empty outside mode 1 and every later use
  // tests them.
  std::optional<Final_Outputs> outputs;
  std::optional<Internal::Fourier_File> fourier;
  if (mode == 1) {
    outputs.emplace(R, pattern, phase, pp, Max_Dif_Sig());
    fourier.emplace(R, pattern, phase);
  }
  // The live plot's points (LST2 4): Fobs and the calculated value of each
  // accepted observation against its sin(theta)/lambda, in the point arrays
  // of an integrated-intensity pattern (never over a powder pattern's
  // points).
  Data_Model::Pattern_Record& pr = Data_Model::Pattern(R, pattern);
  const bool plot = pr.LST2 == Data_Model::Cycle_Output::Plot &&
                    pr.IOT >= Data_Model::Point_Output::None &&
                    (c.global.ICRYG > Data_Model::Run_Kind::Pattern_Refinement || pr.Int_Flag ||
                     pr.IXUNIT == Data_Model::X_Unit::Integrated_Intensities) &&
                    A.Y.Allocated() && A.YC.Allocated() && A.TXV.Allocated() &&
                    p <= std::min({A.Y.Columns(), A.YC.Columns(), A.TXV.Columns()});
  // The shortest of the three arrays sets the limit; without a plot it is 0 and no point is
  // stored.
  const long long plot_room =
      plot ? std::min({A.Y.Column_Size(), A.YC.Column_Size(), A.TXV.Column_Size()}) : 0;
  int plotted = 0;

  // The order must be that in which the harmonics were evaluated and the groups laid out, from the
  // top slot down.
  for (int i = range.last; i >= range.first; --i) {
    const int v = A.IHKL(i, p);
    float L = 0.0f, sc_used = 0.0f;
    const int icod = A.ICOD(i, p), iww = A.IWW(i, p);
    // The sign of the code is dropped and large numbers are held at the last entry, which keeps
    // the table index in range.
    const int g = std::min(std::abs(icod), Slot::Max_Scale_Number);
    // With domains the common scale is multiplied by the fraction of domain g; without them the
    // code picks a scale slot of its own.
    float sc = domains > 0 ? S * fraction[static_cast<std::size_t>(g)]
                           : pp.Phase_Values[Slot::Scale_Slot_Table[static_cast<std::size_t>(g)]];
    // Kept for the Fourier file before sc is exchanged below for the harmonic's scale or for 1.
    const float own_scale = sc;
    float fc = 0.0f;
    if (icod != 0 || harmonic) {
      // A reflection of code 0 can still show the lambda/2 harmonic, whose scale number is then in
      // IWW.
      if (icod == 0)
        sc = pp.Phase_Values[Slot::Scale_Slot_Table[static_cast<std::size_t>(
            std::min(std::abs(iww), Slot::Max_Scale_Number))]];
      if (harmonic && iww != 0) {
        // Counts each reflection with an IWW, so that the n-th harmonic here finds the slot where
        // the n-th was evaluated. Skipping one would shift all that follow.
        ++harmonics;
        const int j = Harmonic_Slot(c, range.total, harmonics);
        // A slot below 1 does not exist; L then stays 0.
        if (j >= 1) L = sc * x_half * A.CORR(j, p) * A.FF(j, p);
      }
      // Must follow the harmonic: L keeps the phase's scale, while the reflection's own ratio is
      // not scaled a second time.
      if (unscaled) sc = 1.0f;
      // With sc 2, CORR 0.9, FF 50 and L 1.5 this gives 91.5.
      fc = sc * A.CORR(i, p) * A.FF(i, p) + L;
      sc_used = sc;
    }
    // Done before FOBS is read, so in a simulation the comparison below uses the value just
    // calculated.
    if (simulation) A.FOBS(i, p) = fc;
    // Double precision, since a group may add many terms; it is cleared when an observation closes
    // the group.
    G += fc;
    const float fo = A.FOBS(i, p), sigma = A.SIGM(i, p);
    Final_Outputs::Row row{};
    if (outputs) {
      const Reflection_Terms::Reflection_Code code = Reflection_Terms::Decode_Reflection(A.IREFS(i, p));
      row = {.h = code.h,
             .k = code.k,
             .l = code.l,
             .v = v,
             .code = icod,
             .mult = A.MLT(i, p),
             .fo = fo,
             .fc = fc,
             .fm = sc_used * A.FF_Mag(i, p) * A.CORR(i, p),
             .G = static_cast<float>(G),
             .d = 0.0f,
             .y = A.CORR(i, p),
             .stl = A.REFS(i, 4, p),
             .L = L,
             .sigma = sigma,
             .ff = A.FF(i, p),
             .mark = icod != 0 || harmonic ? Calculated_Mark : Excluded_Mark,
             .info = "  " + std::string(ORBX_Kit::Trim_Right(A.extraSXinfo(i, p).View()))};
      if (magnetic) Magnetic_Columns(ph, A, i, p, code, v, row.ms, row.miv);
    }
    // A member of a group of grouped intensities (iPow not 0): its value is
    // summed with the reflections below it until one with an observation
    // closes the group.  A negative observation of single-crystal data is
    // an observation below the threshold here, although the least-squares
    // sums group it whatever iPow is.
    if (fo < 0.0f && pp.ipow != 0) {
      if (outputs) outputs->Member(row);
      if (fourier) fourier->Member(i, own_scale);
      continue;
    }
    row.mark = Excluded_Mark;
    // Code 0 is refused even when a harmonic gave the reflection a calculated value.
    const bool accepted = icod != 0 && Internal::Accepted(flipping, fo, sigma, pp.RMub);
    if (accepted) {
      ++r.accepted;
      // Points beyond the room are left out of the plot but still count in the sums.
      if (plotted < plot_room) {
        ++plotted;
        A.Y(plotted, p) = fo;
        A.YC(plotted, p) = static_cast<float>(G);
        A.TXV(plotted, p) = A.REFS(i, 4, p);
      }
      const double delta = fo - G;
      const Internal::Weight wv = weights.Of(sigma, fo, static_cast<float>(G), A.REFS(i, 4, p));
      // The floor on the variance avoids a division by zero.
      const double w = wv.q / std::max(1e-10f, wv.V);
      // The difference of amplitudes, for RF: 100 observed and 81 calculated give |10 - 9| = 1,
      // while delta is 19. The absolute value guards the root against a negative G.
      const double a = std::abs(std::sqrt(fo) - std::sqrt(std::abs(G)));
      // For flipping ratios the deviation from 1 carries the magnetic signal, so a ratio of 1.2
      // contributes 0.04 before weighting, not 1.44. This feeds the denominator of R(1-Flip)W.
      const double obs = flipping ? (fo - 1.0) * (fo - 1.0) : static_cast<double>(fo) * fo;
      Internal::Sums& part = v == 0 ? fund : sat;
      for (Internal::Sums* s : {&all, &part}) {
        s->A += a;
        s->B += std::abs(delta);
        s->C += w * delta * delta;
      }
      st.SumF2w += static_cast<float>(w * obs);
      (v == 0 ? st.SumF2w_Fund : st.SumF2w_Sat) += static_cast<float>(w * obs);
      // The largest |delta| * sqrt(w), the same quantity as row.d, so the later threshold of 0.60
      // of it can be held against the rows.
      max_dif = std::max(max_dif, static_cast<float>(std::abs(delta) * std::sqrt(w)));
      row.d = static_cast<float>(delta * std::sqrt(w));
      row.mark = Calculated_Mark;
    }
    if (outputs) outputs->Observed(i, row);
    if (fourier) fourier->Observed(i, own_scale, fo, sigma, static_cast<float>(G), flipping);
    // Cleared whether or not the observation was accepted, so a rejected group adds nothing to the
    // next one.
    G = 0.0;
  }
  // Destroying the outputs here sorts and writes the profile list and closes the files before the
  // factors are reported.
  outputs.reset();
  // NPTS is changed for the plotted pattern alone; points stored for another pattern are not
  // shown.
  if (plot && pattern == c.global.Plot_Pattern) {
    pr.NPTS = plotted;
    Run_Services::Observer().Plot(plot_number);
  }

  // With no more observations than parameters chi2 is undefined and reported as 0.
  const int n_minus_p = st.Nobserv - Phase_Parameter_Count(c, phase);
  r.chi2 = n_minus_p > 0 ? static_cast<float>(all.C / n_minus_p) : 0.0f;
  if (flipping) {
    // Flipping ratios use all.B and all.C over two pairs of denominators: the ratios themselves,
    // held at 1 or more, and their deviations from 1.
    r.RFlip = Internal::Percent(all.B, std::max(1.0f, st.SumFlip));
    r.RFlipW = Internal::Percent_Root(all.C, std::max(1.0f, st.SumFlipW));
    r.R1_Flip = Internal::Percent(all.B, st.SumF2);
    r.R1_FlipW = Internal::Percent_Root(all.C, st.SumF2w);
    // R_Bragg takes the factor that fits the data: R(1-Flip) here, RF2 for intensities.
    pp.R_Bragg = r.R1_Flip;
  } else {
    r.RF2 = Internal::Percent(all.B, st.SumF2);
    r.RF2w = Internal::Percent_Root(all.C, st.SumF2w);
    r.RF = Internal::Percent(all.A, st.SumF);
    pp.R_Bragg = r.RF2;
  }
  const bool vectors = ph.Nvk != 0;
  if (vectors) {
    // Without a sum of more than 1 for that kind of reflection, its factors keep their initial
    // values rather than being divided by almost nothing.
    if (st.SumF_Fund > 1.0f) {
      r.RF_Fund = Internal::Percent(fund.A, st.SumF_Fund);
      r.RF2_Fund = Internal::Percent(fund.B, st.SumF2_Fund);
      r.RF2w_Fund = Internal::Percent_Root(fund.C, st.SumF2w_Fund);
    }
    if (st.SumF_Sat > 1.0f) {
      r.RF_Sat = Internal::Percent(sat.A, st.SumF_Sat);
      r.RF2_Sat = Internal::Percent(sat.B, st.SumF2_Sat);
      r.RF2w_Sat = Internal::Percent_Root(sat.C, st.SumF2w_Sat);
    }
  }
  pp.Chi2_Integrated = r.chi2;
  r.max_dif_sig = max_dif;
  if (mode == 0) {
    Internal::Write_Mode0(r, pp, vectors);
    // Stored after the loop has finished, for the bad-reflection file of a later mode 1 call.
    Max_Dif_Sig() = max_dif;
  }
  if (mode == 1) Internal::Write_Mode1(pattern, r, pp, vectors);
  // Comes after the loop, because only then does FOBS hold the simulated values of all reflections
  // of the phase.
  if (simulation) Write_Int_File(R, phase, pattern);
  return r;
}

}  // namespace Sxtal_Intensities
