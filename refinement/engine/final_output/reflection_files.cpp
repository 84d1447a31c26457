// The per-reflection files of a run: the Fourier file (.fou, by Fou), the
// reflection file (.hkl, by Hkl), the reflection file of a profile-matching
// phase (Jbt 2 or -2) and the extracted intensities (.sav, Rpa 2).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/data_model/phase_slot.h"
#include "engine/final_output/final_output.h"
#include "engine/profiles/profiles.h"
#include "engine/reflections/reflection_lists.h"
#include "engine/run/front_end_state.h"
#include "final_output_internal.h"

namespace Final_Output {

namespace {

using Detail::Put;
namespace Fourier_Output = Data_Model::Fourier_Output;
// A kind names the same file both to Open_Checked and to Run_File_Unit, so opening, writing and
// closing must all use the same constant.
constexpr int Fou_Kind = 7, Hkl_Kind = 8, Sav_Kind = 9, Phase_Hkl_Kind = 10;
constexpr float Radians_To_Degrees = 57.29578f;

// Returns an owning string, so the result can be joined to literals in the header lines.
std::string Trimmed(std::string_view s) { return std::string(ORBX_Kit::Trim_Right(s)); }

// Codes 0 and 10 write no .hkl file; negative codes do. Opening, writing and closing all ask this
// one test, so that no line goes to a unit that was not opened.
bool Hkl_File(int hkl) { return hkl != 0 && hkl != 10; }

float Cell(const Data_Model::Phase_Pattern_Record& pp, int i) { return pp.Cell_Constants[i]; }

// Writes the count, then one numbered line per vector, counted from 1. Shared by the .hkl file of
// code 5 and the file of a profile-matching phase, so a change of format here changes both.
void Vector_Lines(int u, const Data_Model::Phase_Record& ph) {
  Put(u, "(a,i3)", " Number of propagation vectors:", ph.Nvk);
  for (int i = 1; i <= ph.Nvk; ++i)
    Put(u, "(i3,2x,3f10.5)", i, ph.Kvec_Values(i, 1), ph.Kvec_Values(i, 2), ph.Kvec_Values(i, 3));
}

}  // namespace

// Called for pattern p before Write_Reflection_Files, which writes under the same conditions
// without opening these units itself. The file of a profile-matching phase is not opened here,
// since it belongs to one phase and is opened and closed while that phase is written.
void Open_Reflection_Files(Data_Model::Engine_Records& R, int p) {
  const Data_Model::Pattern_Record& pr = Data_Model::Pattern(R, p);
  if (pr.JFOU != Fourier_Output::None) Detail::Open_Checked(R, Fou_Kind, p, 0);
  if (Hkl_File(pr.JLKH)) Detail::Open_Checked(R, Hkl_Kind, p, 0);
  if (Data_Model::Global(R).JCIL == Data_Model::Parameter_Output::Rpa_Extracted) {
    Detail::Open_Checked(R, Sav_Kind, p, 0);
    const int u = Run_Services::Run_File_Unit(Sav_Kind);
    const std::string& title = Data_Model::Global(R).Title;
    // A leading "COMM" is dropped and the rest padded to 146, that is 150 less the four characters
    // removed. The comparison holds only if the title has at least four characters, so substr(4)
    // cannot throw on a short title.
    Put(u, "(a)", title.substr(0, 4) == "COMM" ? Data_Model::Padded_To_Width(title.substr(4), 146)
                                              : Data_Model::Padded_To_Width(title, 150));
    Put(u, "(2i8,f8.2)", Data_Model::Global(R).NPHASE, pr.NUMOR, pr.TSAMP);
  }
}

// Ends the .sav file of one pattern, so it must come after the last phase of that pattern has been
// written. The .fou and .hkl units stay open here and are left to Close_Reflection_Files.
void Close_Pattern_Reflection_Files(Data_Model::Engine_Records& R, int p) {
  if (Data_Model::Global(R).JCIL == Data_Model::Parameter_Output::Rpa_Extracted) {
    const int u = Run_Services::Run_File_Unit(Sav_Kind);
    // The end mark fills the four columns in which the reflection lines hold h, so it has to be
    // the last line before the close.
    Put(u, "(i4)", -100);
    Detail::Close_Checked(u);
  }
}

// Looks through all patterns in use first and then closes each unit at most once, however many
// patterns asked for that kind. It belongs after the last pattern, as later phases still write to
// these units.
void Close_Reflection_Files(Data_Model::Engine_Records& R) {
  bool fou = false, hkl = false;
  for (int p = 1; p <= Data_Model::Limits().NPAT; ++p) {
    if (!Profiles::Pattern_In_Use(R, p)) continue;
    fou = fou || Data_Model::Pattern(R, p).JFOU != Fourier_Output::None;
    hkl = hkl || Hkl_File(Data_Model::Pattern(R, p).JLKH);
  }
  if (fou) Detail::Close_Checked(Run_Services::Run_File_Unit(Fou_Kind));
  if (hkl) Detail::Close_Checked(Run_Services::Run_File_Unit(Hkl_Kind));
}

// Appends the lines of phase k in pattern p to every file asked for. The agreement must be the one
// Reflection_Agreement returned for the same phase and pattern: its entries index the shared
// arrays through X, and reflections beyond Thmax or in excluded regions are already left out of
// it.
void Write_Reflection_Files(Data_Model::Engine_Records& R, int p, int k, const Phase_Agreement& a) {
  const Data_Model::Global_Control& g = Data_Model::Global(R);
  const Data_Model::Dynamic_Arrays& A = Data_Model::Arrays();
  const Data_Model::Pattern_Record& pr = Data_Model::Pattern(R, p);
  const Data_Model::Phase_Record& ph = Data_Model::Phase(R, k);
  const Data_Model::Phase_Pattern_Record& pp = Data_Model::Phase_Pattern(R, k, p);
  const int fou = pr.JFOU, hkl = pr.JLKH;
  const bool observed = Data_Model::Job_Refines(pr);
  const bool tof = pr.IXUNIT == Data_Model::X_Unit::Time_Of_Flight;
  const bool vectors = ph.Nvk != 0;
  const int jbt = ph.JBT;
  const float S = pp.Phase_Values[Data_Model::Phase_Slot::Scale];
  const std::string name = Data_Model::Padded_To_Width(ph.Phase_Title, 30);
  const int fu = Run_Services::Run_File_Unit(Fou_Kind), hu = Run_Services::Run_File_Unit(Hkl_Kind);
  const int su = Run_Services::Run_File_Unit(Sav_Kind);

  // The charge-flipping file gets no phase line and so holds reflection lines alone.
  if (fou != Fourier_Output::None && fou != Fourier_Output::Charge_Flipping)
    Put(fu, "(a,i3,1x,a30)", " Phase no.: ", k, name);
  if (Hkl_File(hkl)) {
    // Code -2 has a single column line, without the phase, cell and space group lines of the other
    // codes.
    if (hkl == -2) {
      Put(hu, "(a)", ">  h   k   l          Fwhm         F2 ");
    } else {
      Put(hu, "(a,i3,1x,a15,1x,i6,a,i8,f8.2,a)", ">Phase no.: ", k, name.substr(0, 15),
          pp.Reflection_Counts, " reflections, N&T: ", pr.NUMOR, pr.TSAMP,
          "    (The # of eff. reflections may be lower)");
      Put(hu, "(a,6f12.5)", "!  SPGR: " + Trimmed(ph.SG_Symbol) + ";  CELL: ", Cell(pp, 1),
          Cell(pp, 2), Cell(pp, 3), Cell(pp, 4), Cell(pp, 5), Cell(pp, 6));
      switch (hkl) {
        case 1:
          Put(hu, "(a)", observed
                             ? " Code h   k   l  Mult     D(A)      2T         HW       Iobs    Icalc   io-ic"
                             : "   h   k   l Mult    Intensity    S.Factor      2T         D(A)    Q(A-1 )");
          break;
        case 2:
          Put(hu, "(a)", "   h   k   l    Mult  sinT/lamb    2T       Fwhm         F2      sf2");
          break;
        case 3:
        case -3:
          Put(hu, "(a)", "   h   k   l    Mult    Freal       Fimag        2T            Intensity  Code");
          break;
        case 4:
          // The read format of the lines that follow (their two values in
          // fourteen columns and the code "   1").
          if (vectors) {
            // This text describes the lines written under code 4 in the loop below, with the
            // vector number as fourth index. Change the two together; the literal "   1" there
            // fills the final i4.
            Put(hu, "(a)", "(4i4,2f14.4,i4)");
            Put(hu, "(f8.4,a)", pr.Lambda1, "   0   0");
            Put(hu, "(i4)", ph.Nvk);
            for (int i = 1; i <= ph.Nvk; ++i)
              Put(hu, "(i3,3f10.5)", i, ph.Kvec_Values(i, 1), ph.Kvec_Values(i, 2),
                  ph.Kvec_Values(i, 3));
          } else {
            Put(hu, "(a)", "(3i4,2f14.4,i4)");
            Put(hu, "(f8.4,a)", pr.Lambda1, "   0   0");
          }
          break;
        case 5:
          if (vectors) {
            Put(hu, "(a)",
                "   h   k   l ivk Mult     S.Factor        2T             D(A)        Q(A-1)         F^2");
            Vector_Lines(hu, ph);
          } else {
            Put(hu, "(a,f15.4)",
                "   h   k   l  Mult     S.Factor        2T             D(A)        Q(A-1)         F^2    ATZ:",
                ph.ATZ);
          }
          break;
        default:
          break;
      }
    }
  }
  // Zero means that no phase file is open; the loop and the close at the end test for it. It
  // becomes nonzero only for Jbt 2 or -2.
  int pu = 0;
  // True only for phases that also open the phase file, which is why the entries can be gathered
  // inside the pu block of the loop.
  const bool compact_wanted = std::abs(jbt) == Data_Model::Phase_Job::Profile_Matching_Scale &&
                              (std::abs(ph.Jvi) == 11 || std::abs(ph.Jvi) == 12);
  std::vector<Reflection_Lists::Compact_Reflection> compact;
  if (std::abs(jbt) == Data_Model::Phase_Job::Profile_Matching_Scale) {
    Detail::Open_Checked(R, Phase_Hkl_Kind, p, k);
    // The unit is taken straight after the open, before another open can change open_unit.
    pu = Run_Services::Run_Files().open_unit;
    Put(pu, "(2(a,i3),1x,a20,a,f9.6,a,6f10.4)", " Pattern#", p, " Phase No: ", k, name.substr(0, 20),
        " Lambda: ", pr.Lambda1, " CELL: ", Cell(pp, 1), Cell(pp, 2), Cell(pp, 3), Cell(pp, 4),
        Cell(pp, 5), Cell(pp, 6));
    Put(pu, "(2i8,f8.2,3a)", pp.Reflection_Counts, pr.NUMOR, pr.TSAMP, "  SPGr: ",
        Trimmed(ph.SG_Symbol), "  <-- The number of effective reflections may be lower");
    if (vectors) Vector_Lines(pu, ph);
  }

  for (const Reflection_Result& r : a.reflections) {
    const int X = r.X;
    const Profiles::Reflection_Code c = Profiles::Decode_Reflection(A.IREFS(X, p));
    // Only first-wavelength entries are written, so the entries of a second wavelength do not
    // repeat the same indices.
    if (c.wavelength != 1) continue;
    const int ivk = A.IHKL(X, p), mult = A.MLT(X, p);
    float h1 = static_cast<float>(c.h), h2 = static_cast<float>(c.k), h3 = static_cast<float>(c.l);
    // A satellite gets fractional indices: 1 0 0 with the vector 0.5 0 0 becomes 1.5 0 0. A vector
    // number outside 1 to Nvk leaves the indices whole. Only code 1 of an observed pattern prints
    // these sums; the other layouts give whole indices, some with ivk beside them.
    if (vectors && ivk >= 1 && ivk <= ph.Nvk) {
      h1 += ph.Kvec_Values(ivk, 1);
      h2 += ph.Kvec_Values(ivk, 2);
      h3 += ph.Kvec_Values(ivk, 3);
    }
    // A time of flight as the listing gives it: the whole peak position.
    const float H = A.REFS(X, 1, p), pos = tof ? r.x_peak : A.REFS(X, 2, p), L = A.REFS(X, 3, p),
                d = A.REFS(X, 4, p);
    const float FF = A.FF(X, p), corr = A.CORR(X, p), phi = A.FHASEN(X, p);
    // Taken from the result and not from the arrays, because Reflection_Agreement may have
    // overwritten BSFA with the observed intensity after saving both parts.
    const float fa = r.asfa, fb = r.bsfa;
    // These are 1/(2d) and 2 pi/d: d = 2 gives 0.25 and 3.1416. A zero spacing gives zero instead
    // of a division by zero.
    const float stl = d != 0.0f ? 0.5f / d : 0.0f, q = d != 0.0f ? 6.2831853f / d : 0.0f;
    const float lsc = L * S * corr;
    // Dividing by the Lorentz, scale and correction factors brings the deviation of Iobs to the
    // scale of FF, beside which it is printed.
    const float sigma_f2 = lsc != 0.0f ? r.sigma_i / lsc : 0.0f;
    if (fou != Fourier_Output::None) {
      // The moduli of the Fourier maps: observed from the calculated modulus
      // through D, with the deviation of the observed share.
      float fc, fo, so;
      if (std::abs(jbt) == Data_Model::Phase_Job::Profile_Matching_Scale ||
          std::abs(jbt) == Data_Model::Phase_Job::Profile_Matching_Intensities) {
        // Both moduli are the same here, and the deviation starts at zero; the test after this
        // block raises it to 1 for a vanishing modulus.
        fc = fo = std::sqrt(std::abs(FF / r.D));
        so = 0.0f;
      } else {
        fc = std::sqrt(fa * fa + fb * fb);
        // D is sqrt(w/a), the calculated over the observed modulus. With w = 1 and a = 0.25, D is
        // 2, so fc = 10 gives fo = 5, matching an Iobs of a quarter of Icalc.
        fo = fc / r.D;
        // The deviation as a fraction of fc, not of fo, since the last branch already divides by
        // D. With s = 0.01, a = 0.5 and D = 2 it is 0.05, so fc = 10 gives so = 0.5. A share at or
        // below 1e-8 was raised to that floor by Reflection_Agreement and must not be divided by.
        const float ap = !observed ? 0.5f * std::sqrt(std::abs(r.I0))
                         : r.a <= 1.0e-8f ? std::sqrt(std::abs(r.s))
                                          : 0.5f * std::sqrt(std::abs(r.s)) / (r.a * r.D);
        so = ap * fc;
      }
      if (so < 0.01f && fo < 0.01f) so = 1.0f;
      // For Cambridge and Shelx a positive code writes the moduli derived from the integrated
      // intensities, a negative one those derived from the structure factor parts. For
      // Observed_Parts the sign chooses between fo split by the phase angle and the calculated
      // parts. Fourier and Density_Maps ignore the sign.
      switch (fou) {
        case Fourier_Output::Cambridge:
          Put(fu, "(3i5,4f10.4)", c.h, c.k, c.l, r.fcalc, phi, r.fobs, r.sigma_f);
          break;
        case -Fourier_Output::Cambridge:
          Put(fu, "(3i5,4f10.4)", c.h, c.k, c.l, fc, phi, fo, so);
          break;
        case Fourier_Output::Shelx:
        case Fourier_Output::Charge_Flipping:
          Put(fu, "(3i4,2f8.2)", c.h, c.k, c.l, r.fobs, r.sigma_f);
          break;
        case -Fourier_Output::Shelx:
          Put(fu, "(3i4,2f8.2)", c.h, c.k, c.l, fo, so);
          break;
        case Fourier_Output::Fourier:
        case -Fourier_Output::Fourier:
          Put(fu, "(3i4,3f12.4,f8.5)", c.h, c.k, c.l, fa, fb, fo, stl);
          break;
        case Fourier_Output::Density_Maps:
        case -Fourier_Output::Density_Maps:
          // The phase angle is held in radians, as its use in cos and sin below shows; this layout
          // alone converts it to degrees.
          Put(fu, "(3i4,3f12.4)", c.h, c.k, c.l, fo, fc, phi * Radians_To_Degrees);
          break;
        case Fourier_Output::Observed_Parts:
          Put(fu, "(3i4,3f12.4)", c.h, c.k, c.l, fo * std::cos(phi), fo * std::sin(phi), so);
          break;
        case -Fourier_Output::Observed_Parts:
          Put(fu, "(3i4,3f12.4)", c.h, c.k, c.l, fa, fb, so);
          break;
        default:
          break;
      }
    }
    if (Hkl_File(hkl)) {
      switch (hkl) {
        case 1:
          // With vectors the line starts with the vector number and fractional indices, otherwise
          // with the wavelength number and whole ones. Without observations there is no Iobs, so a
          // different set of columns is written, matching the second header above.
          if (observed && vectors)
            Put(hu, tof ? "(i3,3f8.4,i8,f9.5,2f10.3,2f9.2)" : "(i3,3f8.4,i8,f9.5,f10.3,f10.6,2f9.2)",
                ivk, h1, h2, h3, mult, d, pos, H, r.iobs, r.icalc);
          else if (observed)
            Put(hu, tof ? "(i3,3i4,i6,f10.6,2f10.3,3f9.1)" : "(i3,3i4,i6,f10.6,f10.3,f10.6,3f9.1)",
                c.wavelength, c.h, c.k, c.l, mult, d, pos, H, r.iobs, r.icalc, r.iobs - r.icalc);
          else
            Put(hu, "(3i4,i5,f13.2,f12.4,f12.4,2f10.6)", c.h, c.k, c.l, mult, r.icalc,
                std::sqrt(std::abs(FF)), pos, d, q);
          break;
        case 2:
          Put(hu, "(3i4,i8,f10.5,f10.4,f10.5,f10.3,f10.4)", c.h, c.k, c.l, mult, stl, pos, H, FF,
              sigma_f2);
          break;
        case -2:
          Put(hu, "(3i4,f15.6,f15.4)", c.h, c.k, c.l, H, FF);
          break;
        case 3:
        case -3:
          Put(hu, "(3i4,i8,3f12.4,f16.4,i5)", c.h, c.k, c.l, mult, fa, fb, pos, r.icalc,
              A.ICOD(X, p));
          break;
        case 4:
          if (vectors)
            Put(hu, "(4i4,2f14.4,a)", c.h, c.k, c.l, ivk, FF, sigma_f2, "   1");
          else
            Put(hu, "(3i4,2f14.4,a)", c.h, c.k, c.l, FF, sigma_f2, "   1");
          break;
        case 5:
          if (vectors)
            Put(hu, "(4i4,i5,f14.5,f14.4,2f14.5,f14.5)", c.h, c.k, c.l, ivk, mult,
                std::sqrt(std::abs(FF)), pos, d, q, FF);
          else
            Put(hu, "(3i4,i5,f14.5,f14.4,2f14.6,f14.5)", c.h, c.k, c.l, mult,
                std::sqrt(std::abs(FF)), pos, d, q, FF);
          break;
        default:
          break;
      }
    }
    if (pu != 0) {
      // Intensities for Jbt 2, moduli for Jbt -2.
      const float e = static_cast<float>(jbt) / 4.0f;
      // The factors switch one term off. Jbt 2 gives e = 0.5, hence weights 1 and 0 and the
      // intensity; Jbt -2 gives e = -0.5, hence 0 and 1 and the modulus. The floors of 0.001 here
      // and 0.002 for the deviation keep both from printing as zero with three decimals.
      const float v = std::max(0.001f, (0.5f + e) * std::max(r.I0 / r.D, 1.0e-6f) +
                                           (0.5f - e) * std::sqrt(std::abs(FF / r.D)));
      const float s = std::max(0.002f, (0.5f + e) * r.sigma_i + (0.5f - e) * r.sigma_f);
      if (vectors)
        Put(pu, "(4i4,i5,2f15.3,2(1x,f12.4))", c.h, c.k, c.l, ivk, mult, v, s, pos, H);
      else
        Put(pu, "(3i4,i5,2f15.3,2(1x,f12.4))", c.h, c.k, c.l, mult, v, s, pos, H);
      // Being inside this block, the .sav lines come from profile-matching phases only, and only
      // for peaks within the pattern's limits, both ends included.
      if (g.JCIL == Data_Model::Parameter_Output::Rpa_Extracted && pos >= pr.Th1_TOF1 &&
          pos <= pr.Th2_TOF2)
        Put(su, "(4i4,f14.3,f12.4,f12.6)", c.h, c.k, c.l, mult, std::max(r.iobs, 0.001f), pos, d);
      if (compact_wanted) {
        // The compact list of the overlapped-reflection groups.
        Reflection_Lists::Compact_Reflection entry{.reflection = X};
        const float f2 = std::max(FF / r.D, 1.0e-4f), sf2 = std::max(sigma_f2, 2.0e-4f);
        // The order of the tests matters: time of flight takes F squared whatever Jvi says.
        if (pp.Jtyp == Data_Model::Job_Type::Neutron_Tof) {
          entry.intensity = f2, entry.sigma = sf2;
        } else if (ph.Jvi == -11) {
          entry.intensity = std::sqrt(f2);
          // From sigma(F) = sigma(F^2) / (2F): f2 = 4 and sf2 = 0.4 give 2 and 0.1. The floor on
          // f2 keeps the divisor at about 0.01 or more.
          entry.sigma = sf2 * 0.5f / entry.intensity;
        } else if (std::abs(ph.Jvi) == 12) {
          entry.intensity = f2 * static_cast<float>(mult);
          entry.sigma = sf2 * static_cast<float>(mult);
        } else {
          // What remains is Jvi 11, which takes the integrated intensity rather than a value
          // reduced to F squared.
          entry.intensity = std::max(r.I0 / r.D, 1.0e-4f);
          entry.sigma = std::max(r.sigma_i, 2.0e-4f);
        }
        compact.push_back(entry);
      }
    }
  }
  // Code 1 ends each phase with a line of eight blanks.
  if (Hkl_File(hkl) && hkl == 1) Put(hu, "(a)", std::string(8, ' '));
  if (pu != 0) Detail::Close_Checked(pu);
  // Called even when no reflection was gathered, so the callee must accept an empty list.
  if (compact_wanted) Reflection_Lists::Write_Pow_Cdr_Files(R, compact, k, p);
}

}  // namespace Final_Output
