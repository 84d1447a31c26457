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
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"

namespace Control_File::Writer {

namespace {

constexpr int Max_Domain_Fractions = 24;

struct Slot_View {
  const Phase_Pattern_Record& pp;
  float v(int k) const { return pp.Phase_Values[k]; }
  float c(int k) const { return pp.Phase_Codes[k]; }
};

// Values of the slots, then their codes, in one write of `format`.
void Put_Slots(Context& c, const Slot_View& s, std::string_view format,
               const std::vector<int>& slots) {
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

void Write_Scale_Factors(Context& c, const Slot_View& s) {
  const Phase_Pattern_Record& pp = s.pp;
  c.Line("!  Scale Factors ");
  const std::vector<int> first{1, 2, 3, 4, 5, 12};
  if (pp.Num_ScaleFact == 0) {
    c.Line("!   Sc1        Sc2         Sc3         Sc4         Sc5         Sc6");
    Put_Slots(c, s, "(6G12.4,/,6F12.2)", first);
    return;
  }
  c.Line("!   Sc1        Sc2         Sc3         Sc4         Sc5         Sc6   Num_ScaleFact");
  c.Put("(6G12.4,I6,/,6F12.2)", s.v(1), s.v(2), s.v(3), s.v(4), s.v(5), s.v(12), pp.Num_ScaleFact,
        s.c(1), s.c(2), s.c(3), s.c(4), s.c(5), s.c(12));
  if (pp.Num_ScaleFact > 6) {
    c.Line("!   Sc7        Sc8         Sc9         Sc10        Sc11        Sc12  ");
    Put_Slots(c, s, "(6G12.4,/,6F12.2)", Run(20, 6));
  }
  if (pp.Num_ScaleFact > 12) {
    c.Line("!   Sc13       Sc14        Sc15        Sc16        Sc17        Sc18  ");
    Put_Slots(c, s, "(6G12.4,/,6F12.2)", Run(26, 6));
  }
  if (pp.Num_ScaleFact > 18) {
    c.Line("!   Sc19       Sc20        Sc21        Sc22        Sc23        Sc24  ");
    Put_Slots(c, s, "(6G12.4,/,6F12.2)", {32, 33, 34, 36, 37, 38});
  }
}

// The slot of domain fraction i (1..23): 2-5, 12, 20-34, 36-38.
int Fraction_Slot(int i) {
  if (i <= 4) return i + 1;
  if (i == 5) return 12;
  if (i <= 20) return i + 14;
  return i + 15;
}

void Write_Domain_Fractions(Context& c, const Slot_View& s, int n, bool further) {
  c.Line("!  Scale Factor + Domain Fractions ");
  if (n < 1 || n > Max_Domain_Fractions) return;
  // The last fraction is the complement of the others and is not refined.
  float fraction[Max_Domain_Fractions + 1] = {};
  float code[Max_Domain_Fractions + 1] = {};
  float sum = 0.0f;
  for (int i = 1; i <= Max_Domain_Fractions - 1; ++i) {
    fraction[i] = s.v(Fraction_Slot(i));
    code[i] = s.c(Fraction_Slot(i));
  }
  for (int i = 1; i <= n - 1; ++i) sum += fraction[i];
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
  const auto codes = [&](int from, int to) {
    return std::vector<float>(code + from, code + std::max(to, from - 1) + 1);
  };
  if (n <= 6) {
    label("!    Scale   ", 1, n, "        Dom", "I1");
    c.Put("(1X,G12.4,6F12.6)", s.v(1), values(1, n));
    c.Put("(1X,6F12.2)", s.c(1), codes(1, n - 1));
    return;
  }
  label("!    Scale   ", 1, 5, "        Dom", "I1");
  c.Put("(1X,G12.4,5F12.6,/,1X,6F12.2)", s.v(1), values(1, 5), s.c(1), codes(1, 5));
  // The reader takes the further groups of an integrated-intensity phase
  // (|Irf| 4) alone.
  if (!further) return;
  for (int group = 6; group <= n; group += 6) {
    const int last_of_group = group + 5;
    if (n <= last_of_group + 1 || group == 18) {
      // The group of the last fraction: up to seven values, the last one's
      // code left out.
      label("!", group, n, "       Dom", "I2");
      c.Put("(1X,7F12.6)", values(group, n));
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
  c.Put("(7G11.4,I4,/,7F11.2)", s.v(13), s.v(14), s.v(15), s.v(16), s.v(17), s.v(18), s.v(19),
        ph.Ext_Model, s.c(13), s.c(14), s.c(15), s.c(16), s.c(17), s.c(18), s.c(19));
}

void Write_Profile_Lines(Context& c, const Slot_View& s, const Phase_Record& ph, int pattern) {
  const Pattern_Record& r = c.pat(pattern);
  const Phase_Pattern_Record& pp = s.pp;
  const bool own_strain = ph.Str == 0 || ph.Str == 3 || (ph.Str == 1 && ph.Strain_Model == 0);
  const float str[3] = {own_strain ? s.v(18) : 0.0f, own_strain ? s.v(19) : 0.0f,
                        own_strain ? s.v(20) : 0.0f};
  const float str_code[3] = {own_strain ? s.c(18) : 0.0f, own_strain ? s.c(19) : 0.0f,
                             own_strain ? s.c(20) : 0.0f};
  const int size = ph.Size_Model;
  const bool own_size = !(size >= 15 || (size >= -9 && size <= -2));
  const float lorsiz = own_size ? s.v(51) : 0.0f;
  const float lorsiz_code = own_size ? s.c(51) : 0.0f;
  if (r.IXUNIT != X_Unit::Time_Of_Flight) {
    c.Put("(A,A)", "!  Scale        Shape1      Bov      Str1",
          "      Str2      Str3   Strain-Model");
    c.Put("(G12.5,5F10.5,I8,/,F12.5,5F10.3)", s.v(1), s.v(17), s.v(2), str[0], str[1], str[2],
          ph.Strain_Model, s.c(1), s.c(17), s.c(2), str_code[0], str_code[1], str_code[2]);
    if (pp.Npr == Profile::Split_Pseudo_Voigt)
      c.Put("(A,A)", "!       Ul        Vl         Wl          Xl  ",
            "       Y        GauSiz    LorSiz Size-Model");
    else
      c.Put("(A,A)", "!       U         V          W           X   ",
            "       Y        GauSiz   LorSiz Size-Model");
    c.Put("(7F11.6,I5,/,7F11.3)", s.v(3), s.v(4), s.v(5), s.v(15), s.v(16), s.v(34), lorsiz, size,
          s.c(3), s.c(4), s.c(5), s.c(15), s.c(16), s.c(34), lorsiz_code);
    if (pp.Npr == Profile::Split_Pseudo_Voigt) {
      c.Line("!       Ur        Vr         Wr        Etar0       Xr   ");
      Put_Slots(c, s, "(5F11.6,/,5F11.2)", Run(46, 5));
    }
    return;
  }
  c.Put("(A,A)", "!  Scale       Extinc      Bov     Str1", "     Str2     Str3    Strain-Model");
  c.Put("(G12.5,5F9.4,I8,/,F12.5,5F9.2)", s.v(1), s.v(17), s.v(2), str[0], str[1], str[2],
        ph.Strain_Model, s.c(1), s.c(17), s.c(2), str_code[0], str_code[1], str_code[2]);
  c.Put("(A,A)", "!     Sig-2      Sig-1      Sig-0        Xt  ",
        "       Yt         Z1      Z0      Size-Model");
  if (r.IRESO != 0) {
    if (r.Resolution.SigGam_Table)
      c.Line(
          "!  Instrumental Sigma interpolated from list in IRF file (Only sample contribution is "
          "refined)");
    else
      c.Put("(A,F10.3,2F11.3,A)", "!", r.Resolution.Sig2_i + s.v(3), r.Resolution.Sig1_i + s.v(4),
            r.Resolution.Sig0_i + s.v(5), " <- Instr. par. + shifts. Only shifts are refined");
  }
  c.Put("(7F11.3,I4,/,7F11.2)", s.v(3), s.v(4), s.v(5), s.v(15), s.v(16), s.v(34), lorsiz, size,
        s.c(3), s.c(4), s.c(5), s.c(15), s.c(16), s.c(34), lorsiz_code);
  c.Put("(A,A)", "!    Gam-2     Gam-1     Gam-0     LStr", "       LSiz  ");
  if (r.IRESO != 0) {
    if (r.Resolution.SigGam_Table)
      c.Line(
          "!  Instrumental Gamma interpolated from list in IRF file (Only sample contribution is "
          "refined)");
    else
      c.Put("(A,F9.3,2F10.3,A)", "!", r.Resolution.Gamma2_i + s.v(46),
            r.Resolution.Gamma1_i + s.v(47), r.Resolution.Gamma0_i + s.v(48),
            " <- Instr. par. + shifts. Only shifts are refined");
  }
  Put_Slots(c, s, "(5F10.3,/,5F10.2)", Run(46, 5));
}

void Write_Cell(Context& c, const Slot_View& s, const Phase_Record& ph) {
  const auto& cell = s.pp.Cell_Constants;
  c.Put("(A,A)", "!     a          b         c        alpha",
        "      beta       gamma      #Cell Info");
  c.Put("(6F11.6,3X,A,/,6F11.5)", cell[1], cell[2], cell[3], cell[4], cell[5], cell[6],
        Trim_Right(ph.Cell_Info), s.c(6), s.c(7), s.c(8), s.c(9), s.c(10), s.c(11));
}

void Write_Orientation_Lines(Context& c, const Slot_View& s, int pattern) {
  const Pattern_Record& r = c.pat(pattern);
  const Phase_Pattern_Record& pp = s.pp;
  if (r.IXUNIT == X_Unit::Time_Of_Flight) {
    c.Line(pp.Npr == Profile::Tof_Btb_Pseudo_Voigt
               ? "!      Pref1      Pref2        alph0       beta0       alph1       Kappa"
               : "!      Pref1      Pref2        alph0       beta0       alph1       beta1");
    if (r.IRESO != 0) {
      if (r.Resolution.AlfBet_Table)
        c.Line(
            "!  Instrumental alpha & beta interpolated from list in IRF file (Only shifts can be "
            "refined)");
      else
        c.Put("(A,4F12.6,A)", "!  Instr. par. + shifts:", r.Resolution.Alpha0_i + s.v(14),
              r.Resolution.Beta0_i + s.v(35), r.Resolution.Alpha1_i + s.v(36),
              r.Resolution.Beta1_i + s.v(37), " <- Only shifts are refined");
    }
    Put_Slots(c, s, "(6F12.6,/,6F12.2)", {12, 13, 14, 35, 36, 37});
    if (pp.Npr == Profile::Tof_Btb_Gauss_Crossover) {
      c.Line("!     alph0t      beta0t      alph1t      beta1t");
      if (r.IRESO != 0)
        c.Put("(A,4F12.6,A)", "!  Instr. par. + shifts:", r.Resolution.Alpha0t_i + s.v(60),
              r.Resolution.Beta0t_i + s.v(61), r.Resolution.Alpha1t_i + s.v(62),
              r.Resolution.Beta1t_i + s.v(63), " <- Only shifts are refined");
      Put_Slots(c, s, "(4F12.6,/,4F12.2)", Run(60, 4));
    }
  } else if (pp.Npr == Profile::Tch_Pseudo_Voigt) {
    c.Line("!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L");
    Put_Slots(c, s, "(8F9.5,/,8F9.2)", {12, 13, 14, 35, 36, 37, 41, 42});
  } else {
    c.Line("!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4  ");
    Put_Slots(c, s, "(6F9.5,/,6F9.2)", {12, 13, 14, 35, 36, 37});
  }
  if (pp.Ph_Shift != 0) {
    c.Line("!      Zero_ph      SyCos_ph      SySin_ph ");
    c.Put("(3F14.6)", s.v(95), s.v(96), s.v(97));
    c.Put("(3F14.6)", s.c(95), s.c(96), s.c(97));
  }
  // The reader takes axes for the models 2 and 3 alone.
  if (r.NORI == 2 || r.NORI == 3) {
    if (r.NORI == 2) {
      c.Line("!  March-Dollase multi-axial model for preferred orientation (naxes)");
      c.Put("(I6)", pp.naxes);
    } else {
      c.Line(
          "!  March-Dollase-Wright multi-axial model for preferred orientation (naxes, "
          "N_Int_steps)");
      c.Put("(2I6)", pp.naxes, pp.N_Int_steps);
    }
    c.Line("!    Pref-hkl           MD-r   Code(MD-r)    Fraction  Code(Fract.)");
    for (int j = 1; j <= std::clamp(pp.naxes, 0, Max_PO_Axes); ++j)
      c.Put("(3F6.2,2(F12.4,F9.3))", pp.PO_Axis_Hkl(1, j), pp.PO_Axis_Hkl(2, j),
            pp.PO_Axis_Hkl(3, j), s.v(83 + 2 * j), s.c(83 + 2 * j), s.v(84 + 2 * j),
            s.c(84 + 2 * j));
  }
}

void Write_Second_Wavelength_And_Pair(Context& c, const Slot_View& s, int pattern) {
  const Pattern_Record& r = c.pat(pattern);
  const int npr = s.pp.Npr;
  if (r.Lambda2_UVW == 1) {
    c.Line("!Additional U,V,W parameters for Lambda2");
    c.Put("(3F11.6,A,/,3F11.6)", s.v(43), s.v(44), s.v(45), "   <--  U2,V2,W2 for lambda(2) ",
          s.c(43), s.c(44), s.c(45));
  }
  if (npr != Profile::Triple_Pseudo_Voigt && npr < Data_Model::Profile::Numerical) return;
  if (r.JOBTYP == Job_Type::Neutron_Tof) {
    c.Line("!Absorption correction parameters");
    c.Put("(2(F10.5,F8.2),'            ABS: ABSCOR1  ABSCOR2')", s.v(41), s.c(41), s.v(42),
          s.c(42));
    return;
  }
  c.Line(npr == Profile::Asymmetric_Pseudo_Voigt ? "!Additional asymmetry parameters (S_L, D_L)"
                                            : "!Additional shape parameters");
  c.Put("(2(F10.5,F8.2),'            Shape: Shp1 CShp1 & Shp2 CShp2')", s.v(41), s.c(41), s.v(42),
        s.c(42));
}

}  // namespace

bool Integrated_Block(const Context& c, int phase, int pattern) {
  return std::abs(c.irf[pattern][phase]) == 4 ||
         c.g().ICRYG == Data_Model::Run_Kind::Integrated_Intensities;
}

void Write_Pattern_Block(Context& c, int phase, int pattern) {
  const Phase_Record& ph = c.ph(phase);
  const Slot_View s{c.pp(phase, pattern)};
  if (Integrated_Block(c, phase, pattern)) {
    c.Put("(A,I3)", "!-------> Scale, Extinction and  Cell Parameters for Pattern #", pattern);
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
      Put_Slots(c, s, "(5F11.6,/,5F11.2)", Run(46, 5));
    }
    Write_Cell(c, s, ph);
    c.Line("! x-Lambda/2  +          Not yet used parameters");
    Put_Slots(c, s, "(5F12.5,/,5F12.2)", Run(35, 5));
  } else {
    c.Put("(A,I3)", "!-------> Profile Parameters for Pattern #", pattern);
    Write_Profile_Lines(c, s, ph, pattern);
    Write_Cell(c, s, ph);
    Write_Orientation_Lines(c, s, pattern);
  }
  Write_Second_Wavelength_And_Pair(c, s, pattern);
}

}  // namespace Control_File::Writer
