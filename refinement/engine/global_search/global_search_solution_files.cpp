// The solution files "<code><n>.so": every phase of the run in the layout
// of the control file's phase blocks, with the atoms of solution n.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/control_file/control_file_writer.h"
#include "engine/data_model/atom_label_digits.h"
#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/magdom_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/run/front_end_state.h"
#include "engine/setup_base/codewords.h"
#include "global_search_internal.h"
#include "symmetry/orbx_space_groups.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_text.h"

namespace Global_Search {

using namespace Internal;

namespace {

// Holds only the unit number and does not own the file: Write_Solution_Files opens and closes it.
struct Writer {
  int unit;
  void Line(const std::string& s) const { File_Units::Write_Line(unit, s); }
  template <class... V>
  void Put(const char* format, const V&... v) const {
    File_Units::Write(unit, format, v...);
  }
};

// Joins parameter number and multiplier, which the records keep apart, into the single codeword of
// the control file.
float Code(const Data_Model::Atom_Param_Record& a, int j) {
  return Run_Setup::Make_Codeword(a.Atom_Numbers[j], a.Atom_Codes[j]);
}
// Takes a braced list of columns, for lines whose values are not in running order; the overload
// below takes the result of Range.
std::vector<float> Values(const Data_Model::Atom_Param_Record& a, std::initializer_list<int> js,
                          float factor = 1.0f) {
  std::vector<float> v;
  for (int j : js) v.push_back(a.Atom_Values[j] * factor);
  return v;
}
std::vector<float> Codes(const Data_Model::Atom_Param_Record& a, std::initializer_list<int> js) {
  std::vector<float> v;
  for (int j : js) v.push_back(Code(a, j));
  return v;
}
// Both ends are included: Range(13, 18) gives six columns. The number must agree with the repeat
// count in the format it is written with, here 6F9.5. An end below the start gives an empty list.
std::vector<int> Range(int from, int to) {
  std::vector<int> r;
  for (int j = from; j <= to; ++j) r.push_back(j);
  return r;
}
std::vector<float> Values(const Data_Model::Atom_Param_Record& a, const std::vector<int>& js) {
  std::vector<float> v;
  for (int j : js) v.push_back(a.Atom_Values[j]);
  return v;
}
std::vector<float> Codes(const Data_Model::Atom_Param_Record& a, const std::vector<int>& js) {
  std::vector<float> v;
  for (int j : js) v.push_back(Code(a, j));
  return v;
}

// Tells Crystal_Atoms whether to write the second heading line; it has no influence on the atom
// lines themselves.
bool Anisotropic(Data_Model::Engine_Records& R, int atom_offset, int nat) {
  for (int n = atom_offset + 1; n <= atom_offset + nat; ++n)
    if (const int t = std::abs(Data_Model::Atom(R, n).N_t); t >= 2 && t <= 5) return true;
  return false;
}

// Every line of values is followed by the line of its codewords, in the same order of columns. The
// size of N_t, whatever its sign, decides which further pairs of lines an atom gets.
void Crystal_Atoms(Data_Model::Engine_Records& R, const Writer& w, int atom_offset, int nat) {
  w.Line("!Atom   Typ       X        Y        Z     Biso      Occ     In Fin N_t  /Codes");
  if (Anisotropic(R, atom_offset, nat))
    w.Line("!      beta11   beta22   beta33   beta12   beta13   beta23  /Codes");
  for (int n = atom_offset + 1; n <= atom_offset + nat; ++n) {
    const Data_Model::Atom_Param_Record& a = Data_Model::Atom(R, n);
    w.Put("(A,1X,A,2X,5F9.5,3I4)", ORBX_Kit::Padded_To_Width(a.Atom_Label, 6),
          ORBX_Kit::Padded_To_Width(a.Typ, 4), Values(a, Range(1, 5)), a.In, a.Fin, a.N_t);
    // The 13 blanks equal the width of label, type and spacing in the line above, 6 + 1 + 4 + 2,
    // so each code stands under its value.
    w.Put("(13X,5F9.2)", Codes(a, Range(1, 5)));
    const int t = std::abs(a.N_t);
    if (t == 2) {
      w.Put("(4X,6F9.5)", Values(a, Range(13, 18)));
      w.Put("(4X,6F9.2)", Codes(a, Range(13, 18)));
    }
    // Fourteen form-factor values are split over two lines of seven, each with its codes. Kind 5
    // writes its six anisotropic values after them, whereas kind 2 writes the same columns
    // directly behind the coordinates.
    if (t == 4 || t == 5) {
      w.Line("! Form-factor refinable parameters");
      w.Put("(4X,7F9.5)", Values(a, Range(19, 25)));
      w.Put("(4X,7F9.2)", Codes(a, Range(19, 25)));
      w.Put("(4X,7F9.5)", Values(a, Range(26, 32)));
      w.Put("(4X,7F9.2)", Codes(a, Range(26, 32)));
      if (t == 5) {
        w.Put("(4X,6F9.5)", Values(a, Range(13, 18)));
        w.Put("(4X,6F9.2)", Codes(a, Range(13, 18)));
      }
    }
  }
}

// The digits in an atom's label choose between three layouts: the flagged atom that heads a body,
// with two full lines of parameters; an atom without a nonzero digit, with six values from column
// 9; and an ordinary member, with three.
void Rigid_Body_Atoms(Data_Model::Engine_Records& R, const Writer& w, int atom_offset, int nat) {
  w.Line("!Atom   Typ       x        y        z         B      Occ       P6     THETA     PHI  Spc");
  w.Line("!        d      theta     phi       X0       Y0       Z0      CHI    P16:SAT   DEG  KIND");
  bool zmatrix = false;  // the members of a Z-matrix molecule name their connectivity
  for (int n = atom_offset + 1; n <= atom_offset + nat; ++n) {
    const Data_Model::Atom_Param_Record& a = Data_Model::Atom(R, n);
    const int deg = a.Vek, kind = a.Mag;
    // Set by each flagged atom and valid for the members up to the next one, so the order of the
    // atoms matters. The rounded size of the sixth value decides: 4 or -4 means a Z-matrix.
    if (Data_Model::Read_Flag_Digit(a.Atom_Label)) zmatrix = std::lround(std::fabs(a.Atom_Values[6])) == 4;
    // Angles in the degrees of the control file.
    const auto v = Data_Model::Rigid_Values_In_File_Units(a);
    const std::string label = ORBX_Kit::Padded_To_Width(a.Atom_Label, 6);
    const std::string typ = ORBX_Kit::Padded_To_Width(a.Typ, 4);
    const std::string info = ORBX_Kit::Padded_To_Width(a.Atom_Comment, Data_Model::Atom_Param_Record::Comment_Width);
    if (Data_Model::Read_Flag_Digit(a.Atom_Label)) {
      // Without DEG the stored values go out unchanged with five decimals. With it the angles are
      // taken from the converted copy v and written with three, while lengths still come from the
      // record.
      if (deg < 1) {
        w.Put("(A,1X,A,2X,8F9.5,I3,2X,A)", label, typ, Values(a, Range(1, 8)), a.Spc, info);
        w.Put("(11X,8F9.2)", Codes(a, Range(1, 8)));
        w.Put("(2X,8F9.5,2I6)", Values(a, Range(9, 16)), deg, kind);
        // One code fewer than there are values above: the sixteenth value is written without a
        // codeword.
        w.Put("(2X,7F9.2)", Codes(a, Range(9, 15)));
      } else {
        w.Put("(A,1X,A,2X,6F9.5,2F9.3,I3,2X,A)", label, typ, Values(a, Range(1, 6)),
              v[7], v[8], a.Spc, info);
        w.Put("(13X,8F9.2)", Codes(a, Range(1, 8)));
        w.Put("(4X,F9.5,2F9.3,3F9.5,2F9.3,2I6)", v[9], v[10], v[11], Values(a, Range(12, 14)), v[15],
              v[16], deg, kind);
        w.Put("(4X,7F9.2)", Codes(a, Range(9, 15)));
      }
      continue;
    }
    // The three connectivity numbers are stored as floats, hence the rounding. Both formats use 27
    // characters between the fifth value and Spc, 8 + 12 + 7 here and 20 + 7 in the other, so that
    // Spc keeps its column.
    if (zmatrix && !Data_Model::No_Nonzero_Digit(a.Atom_Label))
      w.Put("(A,1X,A,2X,5F9.5,8X,3I4,7X,I3,2X,A)", label, typ, Values(a, Range(1, 5)),
            static_cast<int>(std::lround(v[6])), static_cast<int>(std::lround(v[7])),
            static_cast<int>(std::lround(v[8])), a.Spc, info);
    else
      w.Put("(A,1X,A,2X,5F9.5,20X,A,I3,2X,A)", label, typ, Values(a, Range(1, 5)), " 0 0 0 ", a.Spc,
            info);
    w.Put("(13X,5F9.2)", Codes(a, Range(1, 5)));
    // Such an atom takes the six values from column 9 and skips the choice by DEG and KIND below.
    if (Data_Model::No_Nonzero_Digit(a.Atom_Label)) {
      w.Put("(4X,6F9.5)", Values(a, Range(9, 14)));
      w.Put("(4X,6F9.2)", Codes(a, Range(9, 14)));
      continue;
    }
    // DEG and KIND decide which of the three values are angles in degrees: none here, the last two
    // for kinds 0 and 3, the middle one for kind 2. Another kind writes neither values nor codes.
    if (deg < 1 || kind == 1)
      w.Put("(4X,3F9.5)", Values(a, Range(9, 11)));
    else if (kind == 0 || kind == 3)
      w.Put("(4X,F9.5,2F9.3)", v[9], v[10], v[11]);
    else if (kind == 2)
      w.Put("(4X,F9.5,F9.3,F9.5)", v[9], v[10], v[11]);
    else
      continue;
    // Shared by the three forms above; the codes need no conversion, since they carry no unit of
    // angle.
    w.Put("(4X,3F9.2)", Codes(a, Range(9, 11)));
  }
}

// The atoms of a nuclear and magnetic phase (|Jbt| 10).
void Nuclear_Magnetic_Atoms(Data_Model::Engine_Records& R, const Writer& w,
                            const Data_Model::Phase_Record& ph, int atom_offset, int nat) {
  w.Line("!Atom   Typ    Mag Vek      X         Y         Z       Biso      Occ    N_type");
  w.Line("!Line below:Codes");
  // Only the heading depends on the sign of the job; the values below go out as they are stored,
  // as components or as magnitude and angles.
  w.Line(ph.JBT > 0 ? "!       Rx       Ry        Rz        Ix        Iy        Iz      MagPh"
                    : "!       Rm      Rphi   Rtheta        Im       Rphi     Rtheta      MagPh");
  w.Line("!Line below:Codes or...");
  w.Line("!    beta11   beta22   beta33   beta12   beta13   beta23  /Line below:Codes");
  for (int n = atom_offset + 1; n <= atom_offset + nat; ++n) {
    const Data_Model::Atom_Param_Record& a = Data_Model::Atom(R, n);
    w.Put("(A,1X,A,3X,I4,1X,I2,1X,5F10.5,I5)", ORBX_Kit::Padded_To_Width(a.Atom_Label, 6),
          ORBX_Kit::Padded_To_Width(a.Typ, 4), a.Mag, a.Vek, Values(a, Range(1, 5)), a.N_t);
    w.Put("(22X,5F10.2)", Codes(a, Range(1, 5)));
    // The moment lines come before the anisotropic ones. An atom that passes both tests takes six
    // lines, one that passes neither just two.
    if (Data_Model::Moment_Kind(a.N_t)) {
      w.Put("(7F10.5,A)", Values(a, Range(6, 12)), " <-MagPar");
      w.Put("(7F10.2)", Codes(a, Range(6, 12)));
    }
    if (a.N_t == Data_Model::Atom_Kind::Anisotropic ||
        a.N_t == Data_Model::Atom_Kind::Moment_Anisotropic) {
      w.Put("(6F10.5,A)", Values(a, Range(13, 18)), " <-Betas");
      w.Put("(6F10.2)", Codes(a, Range(13, 18)));
    }
  }
}

// The atoms of a magnetic phase: four lines each.
void Magnetic_Atoms(Data_Model::Engine_Records& R, const Writer& w,
                    const Data_Model::Phase_Record& ph, int atom_offset, int nat) {
  const std::string head = "!Atom   Typ  Mag Vek    X      Y      Z       Biso   Occ  ";
  // The headings name the columns as the job reads them: basis coefficients, components, spherical
  // values or cone angles. The formats below are the same for all four.
  if (ph.JBT == Data_Model::Phase_Job::Magnetic &&
      ph.Isy == Data_Model::Symmetry_Input::Basis_Functions) {
    w.Line(head + "    C1      C2      C3");
    w.Line("!       C4     C5     C6      C7      C8      C9     MagPh");
  } else if (ph.JBT == Data_Model::Phase_Job::Magnetic) {
    w.Line(head + "    Rx      Ry      Rz");
    w.Line("!       Ix     Iy     Iz    beta11  beta22  beta33   MagPh");
  } else if (ph.JBT == -Data_Model::Phase_Job::Magnetic) {
    w.Line(head + "    Rm      Rphi  Rtheta");
    w.Line("!       Im   Iphi   Itheta  beta11  beta22  beta33   MagPh");
  } else {
    w.Line(head + "    Mom     Phic   Phase");
    w.Line("!     Phi & Theta  of Cone-axis + unused params");
  }
  // Keeps a line in the place of the atoms when the phase has none.
  if (nat == 0) w.Line("");
  for (int n = atom_offset + 1; n <= atom_offset + nat; ++n) {
    const Data_Model::Atom_Param_Record& a = Data_Model::Atom(R, n);
    w.Put("(A,1X,A,I3,1X,I2,1X,5F8.5,3F8.3)", ORBX_Kit::Padded_To_Width(a.Atom_Label, 6),
          ORBX_Kit::Padded_To_Width(a.Typ, 4), a.Mag, a.Vek, Values(a, Range(1, 5)),
          Values(a, Range(6, 8)));
    w.Put("(18X,8F8.2)", Codes(a, Range(1, 8)));
    // Column 12, the magnetic phase, is written last and with five decimals, behind 13 to 15. The
    // codes in the next line follow the same order, or they would belong to the wrong values.
    w.Put("(2X,6F8.3,F8.5)", Values(a, {9, 10, 11, 13, 14, 15}), a.Atom_Values[12]);
    w.Put("(2X,7F8.2)", Codes(a, {9, 10, 11, 13, 14, 15, 12}));
  }
}

// A command line of a phase with magnetic domains: a MAGDOM line with a
// colon (the `domain`-th such line, which it counts) takes the populations
// of its domain, both with chirality domains, and their codes, after the
// colon.  Other lines stay as they are.
std::string With_Domain_Populations(const std::string& line, const Data_Model::MagDom_Record& set,
                                    int& domain) {
  // For one population of 0.25, the text behind the colon becomes "   0.25000" followed by the
  // codeword in eight characters. The text up to and including the colon is kept as it was.
  const std::size_t colon = line.find(':');
  if (colon == std::string::npos ||
      ORBX_Text::Upper_Case_Copy(line).find("MAGDOM") == std::string::npos)
    return line;
  // The caller keeps the counter from one line to the next, since the position of a line among the
  // MAGDOM lines is its only link to a domain.
  ++domain;
  std::string out = line.substr(0, colon + 1);
  if (domain > Domain_Count(&set)) return out;
  const auto code = [&](int c) {
    return Run_Setup::Make_Codeword(static_cast<int>(set.Population_Number(domain, c)),
                                    set.Population_Code(domain, c));
  };
  return out + (set.Chirality
                    ? Format_IO::Write("(2F10.5,2F8.2)", set.Population(domain, 1),
                                       set.Population(domain, 2), code(1), code(2))
                    : Format_IO::Write("(F10.5,F8.2)", set.Population(domain, 1), code(1)));
}

// Writes one phase from its title to its last atom line. The symmetry lines come from the records;
// the atoms are set to solution n only for the time their lines are written. atom_offset must be
// that of this phase, as the atoms are numbered through all phases.
void Phase_Block(Data_Model::Engine_Records& R, const Writer& w, int pattern, int phase,
                 int atom_offset, int n) {
  Data_Model::Phase_Record& ph = Data_Model::Phase(R, phase);
  Data_Model::Phase_Pattern_Record& pp = Data_Model::Phase_Pattern(R, phase, pattern);
  Data_Model::Dynamic_Arrays& A = Data_Model::Arrays();
  w.Line("!");
  // The agreement figure belongs to the solution, so the same number appears at every phase of a
  // file.
  w.Put("(A,I3,A,F8.2)", "!  Data for PHASE number: ", phase, "  ==> Current R_Bragg: ",
        Solution_RF2()[n]);
  // A profile-matching phase of constant scale goes on with Irf 2.
  if (std::abs(ph.JBT) == Data_Model::Phase_Job::Profile_Matching_Scale) pp.Irf = 2;
  w.Line(ORBX_Kit::Padded_To_Width(ph.Phase_Title, Data_Model::Phase_Record::Title_Width));
  w.Line("!");
  if (ph.Phase_Command_Count > 0) {
    const Data_Model::MagDom_Record* domains = Domains_Of(R, phase);
    // Starts again at 0 for each phase, so that the first MAGDOM line takes the first domain.
    int domain = 0;
    w.Line("COMMANDS");
    // The count is held to the size of the stored list, so that a larger one does not index past
    // its end.
    for (int k = 1; k <= std::min(ph.Phase_Command_Count, Data_Model::Max_Phase_Commands); ++k) {
      const std::string& line = ph.Phase_Commands[k];
      w.Line(ORBX_Kit::Padded_To_Width(
          domains ? With_Domain_Populations(line, *domains, domain) : line,
          Data_Model::Phase_Record::Command_Width));
    }
    w.Line("END COMMANDS");
  }
  w.Line("!Nat Dis Mom Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth     ATZ   Nvk Npr More");
  // Must come after the setting of Irf above, as this line prints it.
  w.Put("(3I4,3F4.1,5I4,F12.2,3I4)", ph.Nat, ph.Dis, ph.Mom, pp.PO_Axis_Hkl(1, 1),
        pp.PO_Axis_Hkl(2, 1), pp.PO_Axis_Hkl(3, 1), ph.JBT, pp.Irf, ph.Isy, ph.Str, ph.Furth,
        ph.ATZ, Control_File::Written_Nvk(ph), pp.Npr, ph.More);
  w.Line("!");
  // The extra line is written only when the More flag printed just before announces it.
  if (ph.More != 0) {
    w.Line("!Jvi Jdi Hel Sol Mom Ter  Brind   RMua    RMub    RMuc   Jtyp");
    w.Put("(6I4,4F8.4,I4)", ph.Jvi, ph.Jdi, ph.Hel, ph.Sol, ph.Mom_More, ph.Ter, pp.Brind, pp.RMua,
          pp.RMub, pp.RMuc, pp.Jtyp);
    w.Line("!");
  }
  w.Line(ph.Mag_Mark != 0
             ? Control_File::Magnetic_Symmetry_Symbol_Line(ph)
             : ORBX_Kit::Padded_To_Width(ph.SG_Symbol, Data_Model::Phase_Record::SG_Symbol_Width) +
                   "     <--Space group symbol");
  // The operators given by the symbol: their time reversal, 24 to a line.
  if (ph.Isy == Data_Model::Symmetry_Input::Symbol &&
      std::abs(ph.JBT) == Data_Model::Phase_Job::Nuclear_Magnetic && ph.Mag_Mark == 1)
    for (const std::string& line : Control_File::Time_Reversal_Lines(ph, Data_Model::N_EQ))
      w.Line(line);
  // A symbol already defines the operators, so nothing more is needed. Otherwise they are written
  // out from the catalogue, or the stored symmetry lines are repeated as they were read.
  if (ph.Isy != Data_Model::Symmetry_Input::Symbol) {
    w.Line("!Nsym Cen Laue MagMat");
    w.Put("(4I4)", ph.Nsym, ph.Cen, ph.Laue, ph.MagMat);
    if (ph.Isy != Data_Model::Symmetry_Input::Operators) {
      for (const std::string& l : ph.Sym_Lines) w.Line(std::string(ORBX_Kit::Trim_Right(l)));
      w.Line("!");
    } else if (ph.Nsym != 0) {
      // The operators by their numbers in the rotation catalogue, each
      // followed by its magnetic operators in a magnetic phase.
      const auto rows = [](int index) {
        const ORBX_Space_Groups::Int_Matrix3 m = ORBX_Space_Groups::Rotation_Catalogue_Entry(std::abs(index));
        std::vector<int> r;
        // The nine elements come row by row. A negative number reverses the sign of all of them,
        // and 0 gives nine zeros.
        for (int i = 0; i < 3; ++i)
          for (int j = 0; j < 3; ++j) r.push_back(index == 0 ? 0 : (index < 0 ? -1 : 1) * m[i][j]);
        return r;
      };
      // Held to the number of magnetic operators the records can store; the heading and the loop
      // below both rely on it.
      const int magmat = std::clamp(ph.MagMat, 0, Data_Model::NMAGM);
      const int jbt = std::abs(ph.JBT);
      const bool magnetic = jbt == Data_Model::Phase_Job::Magnetic ||
                            jbt == Data_Model::Phase_Job::Magnetic_Spherical ||
                            jbt == Data_Model::Phase_Job::Nuclear_Magnetic;
      w.Line("!S11 S12 S13     T1        S21 S22 S23     T2    S31 S32 S33       T3");
      if (magnetic && magmat != 0) w.Line("!M11 M12 M13  M21 M22 M23  M31 M32 M33     Ph");
      for (int i = 1; i <= std::min(ph.Nsym, Data_Model::N_EQ); ++i) {
        const std::vector<int> r = rows(ph.SymOp_Index[i]);
        const Data_Model::Real3& t = ph.SymOp_Trans[i];
        // Each row of the rotation is followed by its translation component; the translations
        // count from 1, the matrix elements from 0.
        w.Put("(3(3I4,F12.6))", r[0], r[1], r[2], t[1], r[3], r[4], r[5], t[2], r[6], r[7], r[8], t[3]);
        if (magnetic)
          for (int m = 1; m <= magmat; ++m) w.Put("(9I4,F12.6)", rows(ph.MagOp_Index(m, i)), ph.MPhas(m, i));
      }
    }
  }
  // Solution n into the phase's atoms for the lines (phase parameters and
  // domains keep what the search left); the atoms are given back their
  // values afterwards, so that writing the files changes no record (a
  // search that stored nothing leaves its phase as it was).
  const int nat = ph.Nat;
  // Copies, not references: they must be taken before Propagate overwrites the values.
  std::vector<Data_Model::Slots<float, Data_Model::NAT_P>> kept;
  for (int a = atom_offset + 1; a <= atom_offset + nat; ++a) kept.push_back(Data_Model::Atom(R, a).Atom_Values);
  // SOLUC holds one column for each solution and is read by parameter number, so places that share
  // a parameter draw on the same stored value.
  Propagate(R, pattern, phase, atom_offset, nat, Atom_Places, [&](int p) { return A.SOLUC(p, n); });
  const int jbt = std::abs(ph.JBT);
  // The crystal layout needs the job with its sign, the next two accept either sign, and every
  // remaining job takes the magnetic layout.
  if (ph.JBT == Data_Model::Phase_Job::Crystal_Structure)
    Crystal_Atoms(R, w, atom_offset, nat);
  else if (jbt == Data_Model::Phase_Job::Rigid_Body)
    Rigid_Body_Atoms(R, w, atom_offset, nat);
  else if (jbt == Data_Model::Phase_Job::Nuclear_Magnetic)
    Nuclear_Magnetic_Atoms(R, w, ph, atom_offset, nat);
  else
    Magnetic_Atoms(R, w, ph, atom_offset, nat);
  // Runs after the last atom line, whichever layout was chosen. kept counts from 0 in the order of
  // the first loop, so the atom after the offset takes element 0.
  for (int a = atom_offset + 1; a <= atom_offset + nat; ++a)
    Data_Model::Atom(R, a).Atom_Values = kept[static_cast<std::size_t>(a - atom_offset - 1)];
}

}  // namespace

void Write_Solution_Files(Data_Model::Engine_Records& R, int pattern) {
  const Data_Model::Global_Control& g = Data_Model::Global(R);
  // Without a stored solution no file is opened.
  if (g.Nsolu < 1) return;
  const std::string code(ORBX_Kit::Trim_Right(Run_Services::Front_End().pcr_code));
  // At most nine files, so that the number in the name is a single digit: with 12 solutions, 9
  // down to 1 are written, and the code "run" gives "run9.so" first.
  for (int n = std::min(g.Nsolu, 9); n >= 1; --n) {
    const std::string name = code + std::to_string(n) + ".so";
    const int unit = Open_Search_File(name);
    const Writer w{unit};
    // All phases go into each file in ascending order, every one with the offset of its own atoms.
    for (int phase = 1; phase <= g.NPHASE; ++phase)
      Phase_Block(R, w, pattern, phase, Data_Model::Phase_Atom_Offset(R, phase), n);
    // Closed before the next file is opened, so that only one solution file is open at a time.
    File_Units::Close(unit);
  }
}

}  // namespace Global_Search
