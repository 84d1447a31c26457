// The pattern blocks between the ranges and the phases: background points
// and excluded regions, additional scattering factors, the number of refined
// parameters, and the global parameters of every powder pattern (zero point
// and instrument constants, microabsorption, background profiles, Fourier
// window, background coefficients).
#include <algorithm>
#include <cmath>

#include "control_file_writer_internal.h"

#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/reflection_records.h"

namespace Control_File::Writer {

namespace {

// The background type doubles as a point count here: its sign picks the layout and its size gives
// the number of points. With 12, twelve lines of position, value and code go out; with -12, twelve
// lines without the code column. The excluded regions follow whatever the background type is.
void Write_Background_Points(Context& c, int p) {
  const Pattern_Record& r = c.pat(p);
  const int nba = c.nbckgd[p];
  const int points = std::min(std::abs(nba), IBACP);
  // Types from -5 to 1 are not point lists. Write_Background_Coefficients handles them, except -2,
  // whose window line comes from Write_Global_Parameters.
  if (nba < -5 || nba >= 2) {
    c.Put("(A,I3)", "!2Theta/TOF/E(Kev)   Background  for Pattern#", p);
    for (int k = 1; k <= points; ++k)
      if (nba < 0)
        c.Put("(2(1X,F14.4))", r.Bkg_Position[k],
              r.GLB_Value[Data_Model::Global_Slot::Bkg_Point(k)]);
      else
        c.Put("(2(1X,F14.4),F14.2)", r.Bkg_Position[k],
              r.GLB_Value[Data_Model::Global_Slot::Bkg_Point(k)],
              r.GLB_Code[Data_Model::Global_Slot::Bkg_Point(k)]);
    c.Line("! ");
  }
  if (r.NEXCRG >= 1) {
    c.Put("(A,I3)", "! Excluded regions (LowT  HighT) for Pattern#", p);
    for (int k = 1; k <= std::min(r.NEXCRG, IEXCL); ++k)
      c.Put("(2F12.2)", r.Excl_Low[k], r.Excl_High[k]);
    c.Line("! ");
  }
}

// The sign of NSCAT holds for the whole list: negative writes entries as tables of points,
// positive as coefficients. The caller leaves out patterns with NSCAT of zero, because the heading
// goes out before the entries are looked at.
void Write_Scattering_Factors(Context& c, int p) {
  const Pattern_Record& r = c.pat(p);
  c.Put("(A,I3)", "! Additional scattering factors for Pattern#", p);
  const bool neutron = std::abs(r.JOBTYP) == Data_Model::Job_Type::Neutron ||
                       std::abs(r.JOBTYP) == Data_Model::Job_Type::Neutron_Calculation;
  for (int j = 1; j <= std::min(std::abs(r.NSCAT), N_SPE); ++j) {
    const Scat_Entry_Record& e = r.Scat_Entry[j];
    c.Put("(A,1X,F10.5,1X,F10.5,I4)", Padded_To_Width(e.Name, Scat_Entry_Record::Name_Width),
          e.Values[1], e.Values[2], e.Kind);
    // The reader takes nothing more for an entry of kind 2, nor for the
    // scattering lengths of kind 0 in a neutron job.
    if (e.Kind == 2 || (neutron && e.Kind == 0)) continue;
    if (r.NSCAT < 0) {
      for (int k = 1; k <= std::clamp(e.Point_Count, 0, Max_Scat_Table_Points); ++k)
        c.Put("(F8.3,1X,F12.5)", e.Table_X[k], e.Table_Y[k]);
      // No point count is written, so this value marks the end of the table. It fills the eight
      // columns of the x field and goes out even when the table has no points.
      c.Line("  -100.0");
    } else {
      c.Put("(8(F12.5,1X),F12.5)", e.Coefficients);
    }
  }
}

// The unit of the X axis picks the layout. In the three layouts the main line ends with MORE,
// which Write_Global_Parameters tests for the optional blocks that follow. A unit outside the
// three writes nothing.
void Write_Zero_Lines(Context& c, int p) {
  const Pattern_Record& r = c.pat(p);
  const auto& v = r.GLB_Value;
  const auto& code = r.GLB_Code;
  const Resolution_Record& irf = r.Resolution;
  // The comments show what the run works with: the resolution file's value
  // plus the shift that the file refines.
  switch (r.IXUNIT) {
    case X_Unit::Two_Theta:
      c.Put("(A,A,I2)", "!  Zero    Code    SyCos    Code   SySin",
            "    Code  Lambda     Code MORE ->Patt#", p);
      c.Put("(3(F9.5,f7.1),f9.6,f8.2,i4)", v[Global_Slot::Zero], code[Global_Slot::Zero],
            v[Global_Slot::SyCos], code[Global_Slot::SyCos], v[Global_Slot::SySin], code[Global_Slot::SySin],
            v[Global_Slot::Lambda], code[Global_Slot::Lambda], r.MORE);
      break;
    case X_Unit::Time_Of_Flight:
      if (r.IRESO == Resolution_Kind::Tof_Shifts) {
        c.Line(
            "!    Zero_i+SHF    Dtt1_i+SHF    Dtt2_i+SHF    TwoThetaBank (Only shifts are "
            "refined)");
        // With an instrument zero of -3.2 and a refined shift of 0.05, this comment line shows
        // -3.15, while the data line below holds the 0.05 alone.
        c.Put("(A,4F14.5)", "!", irf.Zero_i + v[Global_Slot::Zero], irf.Dtt1_i + v[Global_Slot::Dtt1], irf.Dtt2_i + v[Global_Slot::Dtt2],
              irf.TwoThetaBank);
      } else if (r.IRESO == Resolution_Kind::Tof_Shifts_Linear) {
        c.Line("! Zero_i+SHF      Dtt1_i+SHF     TwoThetaBank (Only shifts are refined)");
        c.Put("(A,3F14.5)", "!", irf.Zero_i + v[Global_Slot::Zero], irf.Dtt1_i + v[Global_Slot::Dtt1], irf.TwoThetaBank);
      }
      c.Put("(A,A,I2)", "!    Zero    Code      Dtt1    Code",
            "      Dtt2    Code   2ThetaBank  -> Patt#", p);
      // The bank angle, the code of its place (never refined) and MORE, so
      // that the reader finds MORE where it reads it.
      c.Put("(3(F10.3,f8.2),f10.3,f8.2,i4)", v[Global_Slot::Zero], code[Global_Slot::Zero], v[Global_Slot::Dtt1], code[Global_Slot::Dtt1], v[Global_Slot::Dtt2], code[Global_Slot::Dtt2],
            r.Bank_Angle, 0.0f, r.MORE);
      // This profile has five more global values, written as one record of values and one of
      // codes. The comment with the sums depends on the resolution kind; the data records do not.
      if (r.NPROF == Profile::Tof_Btb_Gauss_Crossover) {
        if (r.IRESO == Resolution_Kind::Tof_Shifts_Linear) {
          c.Line("! Zerot_i+SHF    Dtt1t_i+SHF    Dtt2t_i+SHF   xcross_i+SHF   wcross_i+SHF");
          c.Put("(A,5F14.5)", "!", irf.Zerot_i + v[Global_Slot::Zero_Thermal], irf.Dtt1t_i + v[Global_Slot::Dtt1t], irf.Dtt2t_i + v[Global_Slot::Dtt2t], irf.xcross_i + v[Global_Slot::Cross_Over], irf.wcross_i + v[Global_Slot::Cross_Width]);
        }
        c.Line("!   Zerot/Code    Dtt1t/Code    Dtt2t/Code    x-cross/Code   Width/Code");
        c.Put("(5F14.4,/,5F14.2)", v[Global_Slot::Zero_Thermal], v[Global_Slot::Dtt1t], v[Global_Slot::Dtt2t], v[Global_Slot::Cross_Over], v[Global_Slot::Cross_Width], code[Global_Slot::Zero_Thermal], code[Global_Slot::Dtt1t], code[Global_Slot::Dtt2t], code[Global_Slot::Cross_Over],
              code[Global_Slot::Cross_Width]);
      }
      break;
    case X_Unit::Energy:
      if (r.IRESO != Resolution_Kind::None) {
        c.Line(
            "!    Zero_i+SHF    StE1_i+SHF    StE2_i+SHF    TwoThetaBank (Only shifts are "
            "refined)");
        c.Put("(A,4F14.5)", "!", irf.Zero_i + v[Global_Slot::Zero], irf.Dtt1_i + v[Global_Slot::Dtt1], irf.Dtt2_i + v[Global_Slot::Dtt2], irf.TwoThetaBank);
      }
      c.Put("(A,A,I2)", "!    Zero    Code      StE1    Code",
            "      StE2    Code    2ThetaBank  -> Patt#", p);
      // Energy patterns keep StE1 and StE2 in the Dtt1 and Dtt2 slots, so a change to the use of
      // those slots touches both units.
      c.Put("(3(F10.5,f8.2),f10.3,f8.2,i4)", v[Global_Slot::Zero], code[Global_Slot::Zero], v[Global_Slot::Dtt1], code[Global_Slot::Dtt1], v[Global_Slot::Dtt2], code[Global_Slot::Dtt2],
            r.Bank_Angle, 0.0f, r.MORE);
      break;
    default:
      break;
  }
}

// Six slots from `first`: their values, then their codes.
void Six_Slots(Context& c, int p, int first) {
  const auto& v = c.pat(p).GLB_Value;
  const auto& code = c.pat(p).GLB_Code;
  c.Put("(6F12.3,/,6F12.2)", v[first], v[first + 1], v[first + 2], v[first + 3], v[first + 4],
        v[first + 5], code[first], code[first + 1], code[first + 2], code[first + 3],
        code[first + 4], code[first + 5]);
}

// Maps the background type to a number of six-slot groups that start at slot 14. Type -5 has four
// groups, hence slots 14 to 37; type -3 has two, hence 14 to 25. Types without coefficients, such
// as -2 and the point lists, leave through the default case and write nothing.
void Write_Background_Coefficients(Context& c, int p) {
  const int nba = c.nbckgd[p];
  std::string_view what;
  int groups = 0;
  switch (nba) {
    case 0:
      what = "  (Polynomial of 6th degree)";
      groups = 1;
      break;
    case -1:
      what = "  (Debye-like + Polynomial of 6th degree)";
      groups = 1;
      break;
    case -3:
      what = "  (Polynomial of 9th degree + terms 1/T, 1/T^2, and 1/T^3)";
      groups = 2;
      break;
    case -4:
      what = "  (Fourier cosine series, up to 18 coefficients)";
      groups = 3;
      break;
    case -5:
      what = "  (Chebychev polynomials, up to 24 coefficients)";
      groups = 4;
      break;
    // Type 1 has four coefficients, not a multiple of six, so it writes its own two records and
    // returns before the group loop.
    case 1: {
      const auto& v = c.pat(p).GLB_Value;
      const auto& code = c.pat(p).GLB_Code;
      c.Put("(A,I3)", "!   Background Tranf_coefficients/codes for Pattern#", p);
      c.Put("(4F14.5,/,4F14.5)", v[Global_Slot::Background(1)], v[Global_Slot::Background(2)], v[Global_Slot::Background(3)], v[Global_Slot::Background(4)], code[Global_Slot::Background(1)], code[Global_Slot::Background(2)], code[Global_Slot::Background(3)],
            code[Global_Slot::Background(4)]);
      return;
    }
    default:
      return;
  }
  if (nba <= -4) c.Line("!");
  c.Put("(A,I3,A)", "!   Background coefficients/codes  for Pattern#", p, Trim_Right(what));
  for (int k = 0; k < groups; ++k) Six_Slots(c, p, 14 + 6 * k);
  // Type -1 keeps its polynomial in slots 14 to 19 and the added terms in 26 to 37; slots 20 to 25
  // are not written for it.
  if (nba == -1) {
    c.Put("(A,I3)", "!  Additional background coefficients/codes for Pattern#", p);
    Six_Slots(c, p, 26);
    Six_Slots(c, p, 32);
  }
}

// The zero lines come first because they carry MORE, and the same MORE decides here whether the
// microabsorption and background-profile blocks follow. A block written without its setting in
// MORE, or the reverse, would put the following lines out of step.
void Write_Global_Parameters(Context& c, int p) {
  const Pattern_Record& r = c.pat(p);
  const auto& v = r.GLB_Value;
  const auto& code = r.GLB_Code;
  c.Line("!");
  Write_Zero_Lines(c, p);
  if (More_Microabsorption(r.MORE)) {
    c.Line("!");
    c.Put("(A,I3)", "! Microabsorption coefficients for Pattern#", p);
    c.Line("!   P0    Cod_P0    Cp   Cod_Cp     Tau  Cod_Tau");
    c.Put("(3(F8.4,F8.2))", v[Global_Slot::P0], code[Global_Slot::P0], v[Global_Slot::Cp], code[Global_Slot::Cp], v[Global_Slot::Tau], code[Global_Slot::Tau]);
  }
  if (More_Background_Profiles(r.MORE)) {
    // The clamped count is the one written below, so it agrees with the number of values and codes
    // that go with it.
    const int n = std::clamp(r.N_Bkg_Profiles, 0, Max_Bkg_Profiles);
    std::vector<float> values, codes;
    for (int k = 1; k <= n; ++k) {
      values.push_back(v[Data_Model::Global_Slot::Bkg_Profile(k)]);
      codes.push_back(code[Data_Model::Global_Slot::Bkg_Profile(k)]);
    }
    c.Line("!");
    c.Put("(A,I3)", "! Number and coefficients of profiles contributing to background of Pattern#",
          p);
    c.Put("(I4,10F12.4)", n, values);
    // The four blanks take the place of the count, which puts the codes under their values.
    c.Put("(4X,10F12.4)", codes);
    // The first name decides for the whole list: if it is blank, no name line is written, even
    // when later entries have names.
    if (n >= 1 && !Trim_Right(r.Bkg_Profile_Codes[1]).empty()) {
      c.Line("! Codes of files containing additional background profiles");
      std::vector<std::string> names;
      for (int k = 1; k <= n; ++k)
        names.push_back(std::string(Trim_Right(r.Bkg_Profile_Codes[k])) + "  ");
      c.Put("(4X,10A)", names);
    }
  }
  // For type -2 this window is the whole background entry, since Write_Background_Coefficients
  // writes nothing for it.
  if (c.nbckgd[p] == -2) {
    c.Line("!");
    c.Put("(F10.2,A,I3)", r.Fourier_Window, "    Window for Fourier filtering for Pattern#", p);
  }
  Write_Background_Coefficients(c, p);
}

}  // namespace

// Goes through the patterns once per kind of block, not once per pattern: with two patterns, the
// points of both come before the scattering factors of either. When ICRYG is not zero, just the
// scattering factors and the number of refined parameters remain.
void Write_Pattern_Blocks(Context& c) {
  const int cry = c.g().ICRYG;
  if (cry == 0)
    for (int p = 1; p <= c.npatt; ++p) Write_Background_Points(c, p);
  for (int p = 1; p <= c.npatt; ++p)
    if (c.pat(p).NSCAT != 0) Write_Scattering_Factors(c, p);
  c.Line("!");
  // This count stands between the pattern loops and is written for every run kind, even when no
  // global parameters follow.
  c.Put("(I8,A)", c.nref, "    !Number of refined parameters");
  if (cry == 0)
    for (int p = 1; p <= c.npatt; ++p)
      if (!c.pat(p).Int_Flag) Write_Global_Parameters(c, p);
}

}  // namespace Control_File::Writer
