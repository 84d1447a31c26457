// The reflection table of every phase closing the listing, in the layout
// of the phase's profile function: the time-of-flight family (profiles 7,
// 9, 10, 13), the split pseudo-Voigt and the others, each with a form for
// propagation vectors and one for nuclear + magnetic phases.
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/final_output/final_output.h"
#include "engine/profiles/profiles.h"
#include "final_output_internal.h"

namespace Final_Output {

namespace {

using Detail::Put;

// Prints the reflection listing of one phase in one pattern as fixed-width text.
// Reflection_Table_Layout picks an entry of a static table from the profile number and three
// flags; Write_Reflection_Table joins that entry's row format to a common prefix and prints one
// record per reflection. Intensities come from the phase's Phase_Agreement, while multiplicities,
// Miller indices and corrections are looked up in the shared dynamic arrays with the reflection's
// index X. The row format and the argument list of a layout have to agree in order, type and
// count, so a change of column touches both.
struct Table_Layout {
  const char* header;  // one record
  const char* row;     // after (1x,i6,i4,3x,3i4)
};

// The header texts of each layout make one record; the rows their own.
const Table_Layout Layouts[] = {
    // T1
    {"   No.  Code     H   K   L  IVK  Mult    Hw    2theta/TOF"
     "      Icalc       Iobs      Sigma     HwG       HwL       ETA  "
     "     H1        H2        H3        d-hkl     CORR",
     "i5,i6,f8.3,f12.3,2f11.1,f11.3,3f8.3,3f8.4,f10.6,f14.6"},
    // T2
    {"   No.  Code     H   K   L  IVK  Mult    Hw    2theta/TOF"
     "      Icalc       Iobs      Sigma     HwG       HwL       ETA  "
     "     H1        H2        H3        d-hkl     CORR",
     "i5,i6,f10.6,f12.3,2f11.1,f11.3,3f10.6,3f10.4,f10.6,f14.6"},
    // T3
    {"   No.  Code     H   K   L  Mult     Hw     2theta/TOF"
     "      Icalc       Imag       Iobs      Sigma     HwG       HwL     "
     " ETA        d-hkl    CORR",
     "i6,f10.3,f12.3,3f11.1,f11.3,3f8.3,f10.6,f14.6"},
    // T4
    {"   No.  Code     H   K   L  Mult     Hw     2theta/TOF"
     "      Icalc       Imag       Iobs      Sigma     HwG       HwL     "
     " ETA        d-hkl    CORR",
     "i6,f10.6,f12.3,3f11.1,f11.3,4f10.6,f14.6"},
    // T5
    {"   No.  Code     H   K   L  Mult     Hw     2theta/TOF"
     "      Icalc       Iobs      Sigma    HwG     HwL     ETA     d-hkl  TOF_alpha  TOF_beta     CORR",
     "i6,f10.3,f12.3,2f11.1,f11.3,3f8.3,3f10.6"},
    // T6
    {"   No.  Code     H   K   L  Mult     Hw         2theta"
     "      Icalc       Iobs      Sigma      HwG     HwL       ETA       d-hkl        CORR",
     "i6,f10.6,f12.3,2f11.1,f11.3,3f10.6,f10.6,f14.6"},
    // S1
    {"   No.  Code     H   K   L  IVK  Mult    Hw    2theta/TOF"
     "      Icalc       Iobs      Sigma    HwL     HwR     ETAL"
     "     ETAR     H1      H2      H3      d-hkl     CORR",
     "i5,i6,f8.4,f12.3,2f11.1,f11.3,4f8.4,3f8.4,f10.6,f14.6"},
    // S2
    {"   No.  Code     H   K   L  Mult    Hw    2theta/TOF"
     "      Icalc       Imag       Iobs      Sigma    HwL     HwR     "
     "ETAL     ETAR      d-hkl     CORR",
     "i6,f8.3,f12.3,3f11.1,f11.3,4f8.3,f10.6,f14.6"},
    // S3
    {"   No.  Code     H   K   L  Mult    Hw    2theta/TOF"
     "      Icalc       Iobs      Sigma    HwL     HwR     ETAL"
     "    ETAR       d-hkl     CORR",
     "i6,f8.3,f12.3,2f11.1,f11.3,4f8.3,f10.6,f14.6"},
    // O1
    {"   No.  Code     H   K   L  IVK  Mult      Hw      ETA/M    "
     "2theta/TOF     Icalc       Iobs      Sigma      H1     H2    H3      d-hkl     CORR",
     "i5,i6,2f10.6,f12.3,2f11.1,f11.3,3f8.4,f10.6,f14.6"},
    // O2
    {"   No.  Code     H   K   L  Mult      Hw      ETA/M    "
     "2theta/TOF     Icalc       Imag       Iobs      Sigma      d-hkl     CORR",
     "i6,2f10.6,f12.3,3f11.1,f11.3,f10.6,f14.6"},
    // O3
    {"   No.  Code     H   K   L  Mult      Hw      ETA/M    "
     "2theta/TOF     Icalc       Iobs      Sigma     StrFactor^2    d-hkl       CORR",
     "i6,2f10.6,f12.3,2f11.1,f11.3,f16.4,f10.6,f14.6"},
};
// The values are positions in Layouts, so both lists must keep the same order: S1 is 6 and picks
// the seventh entry. A new layout goes in at the same place in both and needs its own case in the
// switch below, or it falls into the default branch.
enum Layout_Index { T1, T2, T3, T4, T5, T6, S1, S2, S3, O1, O2, O3 };

}  // namespace

// The vector form is tested first, so a phase that has propagation vectors and is also nuclear +
// magnetic gets the vector table, which has no Imag column.
int Reflection_Table_Layout(int npr, bool vectors, bool magnetic_nuclear, bool tof) {
  using namespace Data_Model::Profile;
  // Only this family has separate tables for the two axis units: without vectors or a magnetic
  // part, tof gives T5 and an angle gives T6. For the other profiles the tof argument has no
  // effect.
  if (npr == Tch_Pseudo_Voigt || npr == Tof_Btb_Gauss || npr == Tof_Btb_Gauss_Crossover ||
      npr == Tof_Btb_Pseudo_Voigt) {
    if (vectors) return tof ? T1 : T2;
    if (magnetic_nuclear) return tof ? T3 : T4;
    return tof ? T5 : T6;
  }
  if (npr == Split_Pseudo_Voigt) return vectors ? S1 : magnetic_nuclear ? S2 : S3;
  return vectors ? O1 : magnetic_nuclear ? O2 : O3;
}

void Write_Reflection_Table(Data_Model::Engine_Records& R, int p, int k, const Phase_Agreement& a) {
  const int unit = Run_Services::Run_File_Unit(2);
  const Data_Model::Dynamic_Arrays& A = Data_Model::Arrays();
  const Data_Model::Pattern_Record& pr = Data_Model::Pattern(R, p);
  const Data_Model::Phase_Record& ph = Data_Model::Phase(R, k);
  const Data_Model::Phase_Pattern_Record& pp = Data_Model::Phase_Pattern(R, k, p);
  const std::string rule(110, '-');
  Put(unit, "(/,1x,a)", rule);
  // The title is padded before printing because Fortran A editing right-justifies a text shorter
  // than its field; padded to 30, it stays at the left of a30.
  Put(unit, "(2(a,i3),a,a30)", " Pattern#", p, " Phase No: ", k, " Phase name: ",
      Data_Model::Padded_To_Width(ph.Phase_Title, 30));
  Put(unit, "(1x,a)", rule);
  const int ioc = pr.IPC;
  const bool vectors = ph.Nvk != 0;
  const bool tof = pr.IXUNIT == Data_Model::X_Unit::Time_Of_Flight;
  // The sign of JBT is dropped, so a job code and its negative get the same table.
  const int layout = Reflection_Table_Layout(
      pp.Npr, vectors, std::abs(ph.JBT) == Data_Model::Phase_Job::Nuclear_Magnetic, tof);
  const Table_Layout& t = Layouts[layout];
  // The prefix takes the running number, the wavelength number and h, k, l in 26 columns
  // (1+6+4+3+12); the layout's own part starts with ivk or the multiplicity. It is built once, as
  // all rows of a phase share it.
  const std::string row = std::string("(1x,i6,i4,3x,3i4,") + t.row + ")";
  int number = 0;
  for (const Reflection_Result& r : a.reflections) {
    const int X = r.X;
    const Profiles::Reflection_Code c = Profiles::Decode_Reflection(A.IREFS(X, p));
    // Reflections of the second wavelength are listed only from IPC 2 on. The test comes before
    // the count, so the printed numbers run on without gaps when they are left out.
    if (c.wavelength == 2 && ioc < 2) continue;
    ++number;
    // With IPC 0 no header or row is printed, and the table is just the title block written above.
    if (ioc == 0) continue;
    // The header comes back every 60 listed reflections, before numbers 1, 61, 121 and so on. The
    // count must already be raised here, or the first header would be missed.
    if ((number - 1) % 60 == 0) Put(unit, "(/,a,/)", t.header);
    const int ivk = A.IHKL(X, p);
    // Floating copies for the H1 to H3 columns, since adding a vector makes the indices
    // fractional; the integer columns still print c.h, c.k and c.l.
    float h1 = static_cast<float>(c.h), h2 = static_cast<float>(c.k), h3 = static_cast<float>(c.l);
    // IHKL holds a 1-based vector number. With h = 1 and a first component of 0.5, H1 becomes 1.5;
    // a number outside 1..Nvk leaves the three values equal to the integer indices and keeps
    // Kvec_Values from being read out of range.
    if (vectors && ivk >= 1 && ivk <= ph.Nvk) {
      h1 += ph.Kvec_Values(ivk, 1);
      h2 += ph.Kvec_Values(ivk, 2);
      h3 += ph.Kvec_Values(ivk, 3);
    }
    const int mult = A.MLT(X, p);
    // A time of flight is the whole position of the peak (zero, Dtt1 d and
    // Dtt2 d^2 with the instrument's terms), an angle the one of the list.
    const float H = A.REFS(X, 1, p), pos = tof ? r.x_peak : A.REFS(X, 2, p), L = A.REFS(X, 3, p),
                d = A.REFS(X, 4, p), corr = A.CORR(X, p);
    // Used by the split layouts only, where H is printed under HwL and this value under HwR.
    const float hr = A.HALFL(X, p);
    std::string line;
    // Layouts that share a case differ in field widths and not in the order of values. T4's
    // 4f10.6, for example, takes hwg, hwl, eta and d, which T3 splits into 3f8.3 and f10.6.
    switch (layout) {
      case T1:
      case T2:
        line = Format_IO::Write(row, number, c.wavelength, c.h, c.k, c.l, ivk, mult, H, pos,
                                r.icalc, r.iobs, r.sigma_i, r.hwg, r.hwl, r.eta, h1, h2, h3, d,
                                corr);
        break;
      case T3:
      case T4:
        line = Format_IO::Write(row, number, c.wavelength, c.h, c.k, c.l, mult, H, pos, r.icalc,
                                r.imag, r.iobs, r.sigma_i, r.hwg, r.hwl, r.eta, d, corr);
        break;
      case T5:
        line = Format_IO::Write(row, number, c.wavelength, c.h, c.k, c.l, mult, H, pos, r.icalc,
                                r.iobs, r.sigma_i, r.hwg, r.hwl, r.eta, d, A.REFS(X, 5, p),
                                A.REFS(X, 6, p));
        break;
      case T6:
        // The last column is the correction multiplied by the third REFS value; the other layouts
        // that print corr give it without this factor.
        line = Format_IO::Write(row, number, c.wavelength, c.h, c.k, c.l, mult, H, pos, r.icalc,
                                r.iobs, r.sigma_i, r.hwg, r.hwl, r.eta, d, corr * L);
        break;
      case S1:
        // A split peak has two half-widths, so the Hw column gets their mean: 0.10 on the left and
        // 0.14 on the right print as 0.12. The same holds for S2 and S3.
        line = Format_IO::Write(row, number, c.wavelength, c.h, c.k, c.l, ivk, mult,
                                0.5f * (H + hr), pos, r.icalc, r.iobs, r.sigma_i, H, hr, r.eta,
                                r.eta_right, h1, h2, h3, d, corr);
        break;
      case S2:
        line = Format_IO::Write(row, number, c.wavelength, c.h, c.k, c.l, mult, 0.5f * (H + hr),
                                pos, r.icalc, r.imag, r.iobs, r.sigma_i, H, hr, r.eta,
                                r.eta_right, d, corr);
        break;
      case S3:
        line = Format_IO::Write(row, number, c.wavelength, c.h, c.k, c.l, mult, 0.5f * (H + hr),
                                pos, r.icalc, r.iobs, r.sigma_i, H, hr, r.eta, r.eta_right, d,
                                corr);
        break;
      case O1:
        // From here on eta follows directly after the width, ahead of the position, because the O
        // rows open their real fields with 2f10.6 for the pair.
        line = Format_IO::Write(row, number, c.wavelength, c.h, c.k, c.l, ivk, mult, H, r.eta,
                                pos, r.icalc, r.iobs, r.sigma_i, h1, h2, h3, d, corr);
        break;
      case O2:
        line = Format_IO::Write(row, number, c.wavelength, c.h, c.k, c.l, mult, H, r.eta, pos,
                                r.icalc, r.imag, r.iobs, r.sigma_i, d, corr);
        break;
      // Reached by O3 alone. The FF value fills the f16.4 field under StrFactor^2, which no other
      // layout has.
      default:
        line = Format_IO::Write(row, number, c.wavelength, c.h, c.k, c.l, mult, H, r.eta, pos,
                                r.icalc, r.iobs, r.sigma_i, A.FF(X, p), d, corr);
        break;
    }
    Put(unit, std::string_view(line));
  }
}

}  // namespace Final_Output
