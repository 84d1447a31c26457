// The per-pattern block of a phase up to its shift lines: the header, the
// scale factors or domain fractions and the extinction of integrated
// intensities, or the profile and width lines of a powder pattern; then the
// cell, the x-Lambda/2 or preferred-orientation and asymmetry lines, the
// phase's zero shifts, the multi-axial preferred orientation, the widths of
// the second wavelength and the additional shape, asymmetry or absorption
// pair.
#include <algorithm>
#include <cmath>
#include <vector>

#include "control_file_writer_internal.h"

#include "engine/data_model/engine_codes.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/data_model/phase_slot.h"

namespace Control_File::Writer {

namespace {

namespace S = Data_Model::Phase_Slot;

// The slots hold 23 fractions at most, as the last one is worked out from the others; the limit of
// 24 also sets the group bounds in Write_Domain_Fractions.
constexpr int Max_Domain_Fractions = 24;

// Reads values and codes of one phase in one pattern by the same slot number. It holds a
// reference, so the record must outlive it.
struct Slot_View {
  const Phase_Pattern_Record& pp;
  float v(int k) const { return pp.Phase_Values[k]; }
  float c(int k) const { return pp.Phase_Codes[k]; }
};

// Values of the slots, then their codes, in one write of `format`.
void Put_Slots(Context& c, const Slot_View& s, std::string_view format,
               const std::vector<int>& slots) {
  // The format has to take the slots twice, first as values and then as codes. For six slots,
  // "(6F9.5,/,6F9.2)" gives two records of six.
  std::vector<float> values, codes;
  for (int k : slots) {
    values.push_back(s.v(k));
    codes.push_back(s.c(k));
  }
  c.Put(format, values, codes);
}

std::vector<int> Run(int first, int count) {
  std::vector<int> slots;
  for (int k = first; k < first + count; ++k) slots.push_back(k);
  return slots;
}

// The slots of scale factors first..last of an integrated-intensity phase.
std::vector<int> Scale_Factors(int first, int last) {
  // The arguments are numbers of factors, not of slots; S::Scale_Factor turns them into slots.
  std::vector<int> slots;
  for (int j = first; j <= last; ++j) slots.push_back(S::Scale_Factor(j));
  return slots;
}

// The right-side widths of the split pseudo-Voigt (Ur, Vr, Wr, Etar0, Xr),
// the Lorentzian widths of time of flight (Gam-2, Gam-1, Gam-0, LStr, LSiz).
const std::vector<int> Right_Widths{S::Ur, S::Vr, S::Wr, S::Eta0_Right, S::X_Right};
// Ur, Vr and Wr serve both lists, as right-side widths or as Gam-2, Gam-1 and Gam-0, so their
// meaning depends on the kind of pattern.
const std::vector<int> Tof_Lorentzian{S::Ur, S::Vr, S::Wr, S::LStr, S::LSiz};
// Pref1, Pref2 and the four asymmetry slots (time of flight: alph0, beta0,
// alph1, beta1).
const std::vector<int> Orientation_Asymmetry{S::Pref1, S::Pref2, S::Asy1,
                                             S::Asy2,  S::Asy3,  S::Asy4};

// The factors go out in groups of six, whatever the exact count. A count of 8 writes factors 1 to
// 12 in two groups, and a count of 2 still writes six. A count of 0 uses the short form, whose
// first line has no count.
void Write_Scale_Factors(Context& c, const Slot_View& s) {
  const Phase_Pattern_Record& pp = s.pp;
  c.Line("!  Scale Factors ");
  const std::vector<int> first = Scale_Factors(1, 6);
  if (pp.Num_ScaleFact == 0) {
    c.Line("!   Sc1        Sc2         Sc3         Sc4         Sc5         Sc6");
    Put_Slots(c, s, "(6G12.4,/,6F12.2)", first);
    return;
  }
  c.Line("!   Sc1        Sc2         Sc3         Sc4         Sc5         Sc6   Num_ScaleFact");
  // The count stands between the values and the codes, so Put_Slots, which writes them one after
  // the other, does not fit here.
  std::vector<float> values, codes;
  for (int k : first) {
    values.push_back(s.v(k));
    codes.push_back(s.c(k));
  }
  c.Put("(6G12.4,I6,/,6F12.2)", values, pp.Num_ScaleFact, codes);
  if (pp.Num_ScaleFact > 6) {
    c.Line("!   Sc7        Sc8         Sc9         Sc10        Sc11        Sc12  ");
    Put_Slots(c, s, "(6G12.4,/,6F12.2)", Scale_Factors(7, 12));
  }
  if (pp.Num_ScaleFact > 12) {
    c.Line("!   Sc13       Sc14        Sc15        Sc16        Sc17        Sc18  ");
    Put_Slots(c, s, "(6G12.4,/,6F12.2)", Scale_Factors(13, 18));
  }
  if (pp.Num_ScaleFact > 18) {
    c.Line("!   Sc19       Sc20        Sc21        Sc22        Sc23        Sc24  ");
    Put_Slots(c, s, "(6G12.4,/,6F12.2)", Scale_Factors(19, 24));
  }
}

// Writes the scale factor and n fractions. With n out of range the block consists of its heading.
// The argument `further` says whether groups beyond the fifth fraction may follow when n is above
// 6.
void Write_Domain_Fractions(Context& c, const Slot_View& s, int n, bool further) {
  c.Line("!  Scale Factor + Domain Fractions ");
  if (n < 1 || n > Max_Domain_Fractions) return;
  // The last fraction is the complement of the others and is not refined.
  float fraction[Max_Domain_Fractions + 1] = {};
  // Both arrays count from 1, hence the extra element, and start at zero because no slot is loaded
  // for fraction 24.
  float code[Max_Domain_Fractions + 1] = {};
  float sum = 0.0f;
  for (int i = 1; i <= Max_Domain_Fractions - 1; ++i) {
    fraction[i] = s.v(S::Domain_Fraction(i));
    code[i] = s.c(S::Domain_Fraction(i));
  }
  for (int i = 1; i <= n - 1; ++i) sum += fraction[i];
  // Replaces what was loaded for place n. With n = 3 and fractions 0.5 and 0.3, the third is
  // written as 0.2, so the fractions written add up to 1 within rounding.
  fraction[n] = 1.0f - sum;
  const auto label = [&](std::string_view head, int from, int to, std::string_view word,
                         std::string_view width) {
    std::string text(head);
    for (int d = from; d <= to; ++d)
      text += Format_IO::Write("(A," + std::string(width) + ")", word, d);
    c.Line(Trim_Right(text));
  };
  const auto values = [&](int from, int to) {
    return std::vector<float>(fraction + from, fraction + to + 1);
  };
  // The range may be empty: for n = 1 the call codes(1, 0) gives an empty vector, and the code of
  // the scale factor stands alone on its line.
  const auto codes = [&](int from, int to) {
    return std::vector<float>(code + from, code + std::max(to, from - 1) + 1);
  };
  // Up to six domains fit on one line of values. For n = 6 that line has the scale and six
  // fractions, and the next has the code of the scale and five codes, none for the computed
  // fraction.
  if (n <= 6) {
    label("!    Scale   ", 1, n, "        Dom", "I1");
    c.Put("(1X,G12.4,6F12.6)", s.v(S::Scale), values(1, n));
    c.Put("(1X,6F12.2)", s.c(S::Scale), codes(1, n - 1));
    return;
  }
  label("!    Scale   ", 1, 5, "        Dom", "I1");
  c.Put("(1X,G12.4,5F12.6,/,1X,6F12.2)", s.v(S::Scale), values(1, 5), s.c(S::Scale),
        codes(1, 5));
  // The reader takes the further groups of an integrated-intensity phase
  // (|Irf| 4) alone.
  if (!further) return;
  // The closing group may hold seven fractions, so that the computed one need not start a group of
  // its own. With n = 12 there is one group, 6 to 12. With n = 13 there are two, 6 to 11 and 12 to
  // 13. With n = 24 there are three, 6 to 11, 12 to 17 and 18 to 24.
  for (int group = 6; group <= n; group += 6) {
    const int last_of_group = group + 5;
    if (n <= last_of_group + 1 || group == 18) {
      // The group of the last fraction: up to seven values, the last one's
      // code left out.
      label("!", group, n, "       Dom", "I2");
      c.Put("(1X,7F12.6)", values(group, n));
      // The group that starts at 18 writes its six codes, 18 to 23, whatever n is, while its
      // values stop at n.
      if (group == 18)
        c.Put("(1X,6F12.2)", codes(18, 23));
      else
        c.Put("(1X,6F12.2)", codes(group, n - 1));
      return;
    }
    label("!", group, last_of_group, "       Dom", "I2");
    c.Put("(1X,6F12.6,/,1X,6F12.2)", values(group, last_of_group), codes(group, last_of_group));
  }
}

void Write_Extinction(Context& c, const Slot_View& s, const Phase_Record& ph) {
  c.Line("!  Extinction Parameters ");
  c.Put("(A,A)", "! Ext1       Ext2       Ext3       Ext4",
        "       Ext5       Ext6       Ext7   Ext-Model");
  // As with the scale factors, an integer stands at the end of the value record, here the
  // extinction model, so values and codes are collected apart.
  std::vector<float> values, codes;
  for (int k = 1; k <= 7; ++k) {
    values.push_back(s.v(S::Extinction(k)));
    codes.push_back(s.c(S::Extinction(k)));
  }
  c.Put("(7G11.4,I4,/,7F11.2)", values, ph.Ext_Model, codes);
}

// Writes the scale, strain and width lines in one of two layouts. The first serves the units other
// than time of flight and returns; the rest is for time of flight, with the same slots under other
// headings, such as Shape1 under Extinc.
void Write_Profile_Lines(Context& c, const Slot_View& s, const Phase_Record& ph, int pattern) {
  const Pattern_Record& r = c.pat(pattern);
  const Phase_Pattern_Record& pp = s.pp;
  // Decides whether the Str1 to Str3 slots are written on this line. With other strain settings
  // zeros go out for both values and codes, so that a number held in these slots does not show up
  // as a strain of this line.
  const bool own_strain =
      ph.Str == Microstructure::Models || ph.Str == Microstructure::Quadratic_Size_Strain ||
      (ph.Str == Microstructure::Laue_Strain && ph.Strain_Model == Strain_Model::None);
  const float str[3] = {own_strain ? s.v(S::Str1) : 0.0f, own_strain ? s.v(S::Str2) : 0.0f,
                        own_strain ? s.v(S::Str3) : 0.0f};
  const float str_code[3] = {own_strain ? s.c(S::Str1) : 0.0f, own_strain ? s.c(S::Str2) : 0.0f,
                             own_strain ? s.c(S::Str3) : 0.0f};
  const int size = ph.Size_Model;
  // LorSiz follows the same scheme: value and code become zero for size models from
  // Harmonics_Monoclinic on and for those Size_Conditions accepts. GauSiz goes out as stored.
  const bool own_size = !(size >= Size_Model::Harmonics_Monoclinic || Size_Conditions(size));
  const float lorsiz = own_size ? s.v(S::LorSiz) : 0.0f;
  const float lorsiz_code = own_size ? s.c(S::LorSiz) : 0.0f;
  if (r.IXUNIT != X_Unit::Time_Of_Flight) {
    c.Put("(A,A)", "!  Scale        Shape1      Bov      Str1",
          "      Str2      Str3   Strain-Model");
    c.Put("(G12.5,5F10.5,I8,/,F12.5,5F10.3)", s.v(S::Scale), s.v(S::Shape1), s.v(S::Bov),
          str[0], str[1], str[2],
          ph.Strain_Model, s.c(S::Scale), s.c(S::Shape1), s.c(S::Bov), str_code[0], str_code[1],
          str_code[2]);
    // The two headings differ in names alone; the data line below is common to both. For the split
    // profile it holds the left-side widths, and the right-side ones follow in a further pair of
    // records.
    if (pp.Npr == Profile::Split_Pseudo_Voigt)
      c.Put("(A,A)", "!       Ul        Vl         Wl          Xl  ",
            "       Y        GauSiz    LorSiz Size-Model");
    else
      c.Put("(A,A)", "!       U         V          W           X   ",
            "       Y        GauSiz   LorSiz Size-Model");
    c.Put("(7F11.6,I5,/,7F11.3)", s.v(S::U), s.v(S::V), s.v(S::W), s.v(S::X),
          s.v(S::Y), s.v(S::GauSiz), lorsiz, size,
          s.c(S::U), s.c(S::V), s.c(S::W), s.c(S::X), s.c(S::Y), s.c(S::GauSiz),
          lorsiz_code);
    if (pp.Npr == Profile::Split_Pseudo_Voigt) {
      c.Line("!       Ur        Vr         Wr        Etar0       Xr   ");
      Put_Slots(c, s, "(5F11.6,/,5F11.2)", Right_Widths);
    }
    return;
  }
  c.Put("(A,A)", "!  Scale       Extinc      Bov     Str1", "     Str2     Str3    Strain-Model");
  c.Put("(G12.5,5F9.4,I8,/,F12.5,5F9.2)", s.v(S::Scale), s.v(S::Shape1), s.v(S::Bov),
          str[0], str[1], str[2],
        ph.Strain_Model, s.c(S::Scale), s.c(S::Shape1), s.c(S::Bov), str_code[0], str_code[1],
          str_code[2]);
  c.Put("(A,A)", "!     Sig-2      Sig-1      Sig-0        Xt  ",
        "       Yt         Z1      Z0      Size-Model");
  // For time of flight, U, V and W hold shifts to Sig-2, Sig-1 and Sig-0 when there is a
  // resolution file. The comment shows the sums; with an instrument Sig-1 of 20 and a shift of 1.5
  // it shows 21.5, while the data record keeps 1.5. Widths taken from a table have no such
  // constants to add to, so a text is written instead.
  if (r.IRESO != Resolution_Kind::None) {
    if (r.Resolution.SigGam_Table)
      c.Line(
          "!  Instrumental Sigma interpolated from list in IRF file (Only sample contribution is "
          "refined)");
    else
      c.Put("(A,F10.3,2F11.3,A)", "!", r.Resolution.Sig2_i + s.v(S::U),
            r.Resolution.Sig1_i + s.v(S::V), r.Resolution.Sig0_i + s.v(S::W), " <- Instr. par. + shifts. Only shifts are refined");
  }
  c.Put("(7F11.3,I4,/,7F11.2)", s.v(S::U), s.v(S::V), s.v(S::W), s.v(S::X),
          s.v(S::Y), s.v(S::GauSiz), lorsiz, size,
        s.c(S::U), s.c(S::V), s.c(S::W), s.c(S::X), s.c(S::Y), s.c(S::GauSiz),
          lorsiz_code);
  c.Put("(A,A)", "!    Gam-2     Gam-1     Gam-0     LStr", "       LSiz  ");
  // Same scheme for the Lorentzian widths, with Ur, Vr and Wr as shifts to the three Gamma
  // constants; LStr and LSiz have no instrument part here.
  if (r.IRESO != Resolution_Kind::None) {
    if (r.Resolution.SigGam_Table)
      c.Line(
          "!  Instrumental Gamma interpolated from list in IRF file (Only sample contribution is "
          "refined)");
    else
      c.Put("(A,F9.3,2F10.3,A)", "!", r.Resolution.Gamma2_i + s.v(S::Ur),
            r.Resolution.Gamma1_i + s.v(S::Vr), r.Resolution.Gamma0_i + s.v(S::Wr),
            " <- Instr. par. + shifts. Only shifts are refined");
  }
  Put_Slots(c, s, "(5F10.3,/,5F10.2)", Tof_Lorentzian);
}

// The cell constants come from their own array in the record, while their codes come from the
// slots. Changing one source does not change the other, so both need care when the cell is edited.
void Write_Cell(Context& c, const Slot_View& s, const Phase_Record& ph) {
  const auto& cell = s.pp.Cell_Constants;
  c.Put("(A,A)", "!     a          b         c        alpha",
        "      beta       gamma      #Cell Info");
  std::vector<float> codes;
  for (int k = 1; k <= 6; ++k) codes.push_back(s.c(S::Cell(k)));
  c.Put("(6F11.6,3X,A,/,6F11.5)", cell[1], cell[2], cell[3], cell[4], cell[5], cell[6],
        Trim_Right(ph.Cell_Info), codes);
}

// There are three layouts: time of flight, the Tch_Pseudo_Voigt profile with S_L and D_L added to
// the line, and the plain six slots. The zero shifts of the phase and the multi-axial part then
// follow for each of them.
void Write_Orientation_Lines(Context& c, const Slot_View& s, int pattern) {
  const Pattern_Record& r = c.pat(pattern);
  const Phase_Pattern_Record& pp = s.pp;
  if (r.IXUNIT == X_Unit::Time_Of_Flight) {
    // Kappa and beta1 are two names for the same slot, Asy4; the data line does not change.
    c.Line(pp.Npr == Profile::Tof_Btb_Pseudo_Voigt
               ? "!      Pref1      Pref2        alph0       beta0       alph1       Kappa"
               : "!      Pref1      Pref2        alph0       beta0       alph1       beta1");
    if (r.IRESO != Resolution_Kind::None) {
      if (r.Resolution.AlfBet_Table)
        c.Line(
            "!  Instrumental alpha & beta interpolated from list in IRF file (Only shifts can be "
            "refined)");
      else
        c.Put("(A,4F12.6,A)", "!  Instr. par. + shifts:", r.Resolution.Alpha0_i + s.v(S::Asy1),
              r.Resolution.Beta0_i + s.v(S::Asy2), r.Resolution.Alpha1_i + s.v(S::Asy3),
              r.Resolution.Beta1_i + s.v(S::Asy4), " <- Only shifts are refined");
    }
    Put_Slots(c, s, "(6F12.6,/,6F12.2)", Orientation_Asymmetry);
    // The crossover profile needs a second set of four shape values, kept in slots of their own,
    // after the first set.
    if (pp.Npr == Profile::Tof_Btb_Gauss_Crossover) {
      c.Line("!     alph0t      beta0t      alph1t      beta1t");
      if (r.IRESO != Resolution_Kind::None)
        c.Put("(A,4F12.6,A)", "!  Instr. par. + shifts:", r.Resolution.Alpha0t_i + s.v(S::Alph0t),
              r.Resolution.Beta0t_i + s.v(S::Beta0t), r.Resolution.Alpha1t_i + s.v(S::Alph1t),
              r.Resolution.Beta1t_i + s.v(S::Beta1t), " <- Only shifts are refined");
      Put_Slots(c, s, "(4F12.6,/,4F12.2)", {S::Alph0t, S::Beta0t, S::Alph1t, S::Beta1t});
    }
  } else if (pp.Npr == Profile::Tch_Pseudo_Voigt) {
    c.Line("!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L");
    // S_L and D_L live in Extra1 and Extra2, the slots that Write_Second_Wavelength_And_Pair uses
    // for other profiles.
    Put_Slots(c, s, "(8F9.5,/,8F9.2)",
              {S::Pref1, S::Pref2, S::Asy1, S::Asy2, S::Asy3, S::Asy4, S::Extra1, S::Extra2});
  } else {
    c.Line("!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4  ");
    Put_Slots(c, s, "(6F9.5,/,6F9.2)", Orientation_Asymmetry);
  }
  // The header of the phase has already written Ph_Shift, which announces these two lines; they
  // must be present exactly when it is not zero.
  if (pp.Ph_Shift != 0) {
    c.Line("!      Zero_ph      SyCos_ph      SySin_ph ");
    c.Put("(3F14.6)", s.v(S::Ph_Zero), s.v(S::Ph_SyCos), s.v(S::Ph_SySin));
    c.Put("(3F14.6)", s.c(S::Ph_Zero), s.c(S::Ph_SyCos), s.c(S::Ph_SySin));
  }
  // The reader takes axes for the models 2 and 3 alone.
  if (r.NORI == Orientation_Model::Multi_Axial_March_Dollase ||
      r.NORI == Orientation_Model::Multi_Axial_Wright) {
    if (r.NORI == Orientation_Model::Multi_Axial_March_Dollase) {
      c.Line("!  March-Dollase multi-axial model for preferred orientation (naxes)");
      c.Put("(I6)", pp.naxes);
    } else {
      c.Line(
          "!  March-Dollase-Wright multi-axial model for preferred orientation (naxes, "
          "N_Int_steps)");
      c.Put("(2I6)", pp.naxes, pp.N_Int_steps);
    }
    c.Line("!    Pref-hkl           MD-r   Code(MD-r)    Fraction  Code(Fract.)");
    // A line holds one axis with its parameter and its fraction, both with their codes. Axis 1 is
    // also the one that Write_Phase_Header writes as Pr1 to Pr3, so a change to it shows in both
    // places.
    for (int j = 1; j <= std::clamp(pp.naxes, 0, Max_PO_Axes); ++j)
      c.Put("(3F6.2,2(F12.4,F9.3))", pp.PO_Axis_Hkl(1, j), pp.PO_Axis_Hkl(2, j),
            pp.PO_Axis_Hkl(3, j), s.v(S::MD_r(j)), s.c(S::MD_r(j)), s.v(S::PO_Fraction(j)),
            s.c(S::PO_Fraction(j)));
  }
}

// Closes the block for integrated intensities and profiles alike. The two parts are independent: a
// pattern may have the widths of the second wavelength, the pair, both or neither.
void Write_Second_Wavelength_And_Pair(Context& c, const Slot_View& s, int pattern) {
  const Pattern_Record& r = c.pat(pattern);
  const int npr = s.pp.Npr;
  if (r.Lambda2_UVW == 1) {
    c.Line("!Additional U,V,W parameters for Lambda2");
    c.Put("(3F11.6,A,/,3F11.6)", s.v(S::U2), s.v(S::V2), s.v(S::W2),
          "   <--  U2,V2,W2 for lambda(2) ", s.c(S::U2), s.c(S::V2), s.c(S::W2));
  }
  // The pair goes with Triple_Pseudo_Voigt and with profile numbers from Numerical upward; for the
  // others the block ends here.
  if (npr != Profile::Triple_Pseudo_Voigt && npr < Data_Model::Profile::Numerical) return;
  // The same two slots serve as absorption parameters for this job type and as shape or asymmetry
  // parameters otherwise. Job type is tested before the profile heading, so it wins.
  if (r.JOBTYP == Job_Type::Neutron_Tof) {
    c.Line("!Absorption correction parameters");
    c.Put("(2(F10.5,F8.2),'            ABS: ABSCOR1  ABSCOR2')", s.v(S::Extra1),
          s.c(S::Extra1), s.v(S::Extra2), s.c(S::Extra2));
    return;
  }
  c.Line(npr == Profile::Asymmetric_Pseudo_Voigt ? "!Additional asymmetry parameters (S_L, D_L)"
                                            : "!Additional shape parameters");
  c.Put("(2(F10.5,F8.2),'            Shape: Shp1 CShp1 & Shp2 CShp2')", s.v(S::Extra1),
        s.c(S::Extra1), s.v(S::Extra2), s.c(S::Extra2));
}

}  // namespace

// Either condition is enough: the reflection setting of this phase in this pattern, with either
// sign, or the run kind for the whole file. Write_Pattern_Block chooses between its two layouts
// with this test.
bool Integrated_Block(const Context& c, int phase, int pattern) {
  return std::abs(c.irf[pattern][phase]) == 4 ||
         c.g().ICRYG == Data_Model::Run_Kind::Integrated_Intensities;
}

// Writes one of two layouts and then the common ending. For integrated intensities the order is
// scales or domain fractions, extinction, cell and the x-Lambda/2 line; for profiles it is
// profile, cell and orientation lines.
void Write_Pattern_Block(Context& c, int phase, int pattern) {
  const Phase_Record& ph = c.ph(phase);
  const Slot_View s{c.pp(phase, pattern)};
  if (Integrated_Block(c, phase, pattern)) {
    c.Put("(A,I3)", "!-------> Scale, Extinction and  Cell Parameters for Pattern #", pattern);
    // N_Domains of 0 means plain scale factors. With domains, a block that is here because of the
    // run kind, with |Irf| other than 4, stops after the fifth fraction when there are more than
    // six.
    if (ph.N_Domains == 0)
      Write_Scale_Factors(c, s);
    else
      Write_Domain_Fractions(c, s, ph.N_Domains, std::abs(c.irf[pattern][phase]) == 4);
    Write_Extinction(c, s, ph);
    // The reader takes the right-side widths after the extinction of a
    // block it reads by Cry 4 alone.
    if (std::abs(c.irf[pattern][phase]) != 4 && (s.pp.Npr == Profile::Split_Pseudo_Voigt ||
                                                 c.pat(pattern).IXUNIT == X_Unit::Time_Of_Flight)) {
      c.Line("!       Ur        Vr         Wr        Etar0       Xr   ");
      Put_Slots(c, s, "(5F11.6,/,5F11.2)", Right_Widths);
    }
    Write_Cell(c, s, ph);
    c.Line("! x-Lambda/2  +          Not yet used parameters");
    // Takes five slots in a row from Lambda_Half on; the first is x-Lambda/2 and the other four
    // fill the columns the heading calls not yet used.
    Put_Slots(c, s, "(5F12.5,/,5F12.2)", Run(S::Lambda_Half, 5));
  } else {
    c.Put("(A,I3)", "!-------> Profile Parameters for Pattern #", pattern);
    Write_Profile_Lines(c, s, ph, pattern);
    Write_Cell(c, s, ph);
    Write_Orientation_Lines(c, s, pattern);
  }
  Write_Second_Wavelength_And_Pair(c, s, pattern);
}

}  // namespace Control_File::Writer
