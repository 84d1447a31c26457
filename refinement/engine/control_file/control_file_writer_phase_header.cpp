// The header lines of a phase (flags and counts, the More line, the
// contributions and per-pattern settings, the bond-valence lines), its
// space-group line and symmetry input, and the multiple-cell
// transformation after its atoms.
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "control_file_writer_internal.h"
#include "engine/control_file/control_file.h"
#include "engine/control_file/control_file_writer.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "symmetry/orbx_space_groups.h"

namespace Control_File::Writer {

namespace {

namespace sg = ORBX_Space_Groups;

// The sign of JBT does not matter here. The other phase kinds, Nuclear_Magnetic among them, keep
// the Ang column in the header.
bool Moment_Variant(const Phase_Record& ph) {
  return std::abs(ph.JBT) == Data_Model::Phase_Job::Magnetic ||
         std::abs(ph.JBT) == Data_Model::Phase_Job::Magnetic_Spherical;
}

// Takes the More value as an argument instead of reading ph.More, because Write_Phase_Header may
// have raised it for the line it wrote. The test then works on the value that stands in the file.
void Write_Bond_Valence(Context& c, const Phase_Record& ph, int more) {
  if (!Bond_Valence_Lines_Follow(more, ph.Jvi, ph.Jdi)) return;
  c.Line("! Max_dst(dist) (angles)  Bond-Valence Calc.");
  c.Put("(2F12.4,8X,A3)", ph.Max_dst, ph.Max_Angle, ph.BVS_Flag);
  // The counts and ion names belong to the flag "BVS" alone; with another flag the block ends
  // after the distance line.
  if (ph.BVS_Flag != "BVS") return;
  c.Line("!  N_cations   N_anions     Tolerance(%) / Name or cations/ and Anions");
  c.Put("(2(I8,4X),8X,F8.2)", ph.N_cations, ph.N_anions, ph.Tolerance);
  // Pads names to a fixed width and puts sixteen on a record. The list counts from 1, and the
  // clamp keeps the loop from running for a negative count or past the limit.
  const auto names = [&](const auto& list, int n) {
    std::vector<std::string> words;
    for (int k = 1; k <= std::clamp(n, 0, Max_Bond_Valence_Ions); ++k)
      words.push_back(Padded_To_Width(list[k], Phase_Record::Ion_Name_Width));
    c.Put("(16(A,1X))", words);
  };
  // Cations go before anions, the same order as their counts on the line above.
  names(ph.Cation_Names, ph.N_cations);
  names(ph.Anion_Names, ph.N_anions);
  c.Line("!");
}

// A signed entry of the rotation catalogue, row by row.
std::vector<int> Catalogue_Rows(int index) {
  // The size of the index picks the catalogue entry and its sign multiplies the elements, so -5
  // gives entry 5 with its nine elements negated. Index 0 gives nine zeros. Callers rely on the
  // row order: elements 0 to 2 are the first row.
  const sg::Int_Matrix3 m = sg::Rotation_Catalogue_Entry(std::abs(index));
  const int sign = index < 0 ? -1 : 1;
  std::vector<int> rows;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) rows.push_back(index == 0 ? 0 : sign * m[i][j]);
  return rows;
}

// The count of operators that the kept lines of a phase give when read
// with its counts: the reading drops the equivalents by the lattice
// centring from the operators it keeps but keeps every line, so that the
// count read, not the phase's Nsym, reads the lines back.  Nsym when the
// lines give no whole number of operators.
int Operators_In_Lines(const Phase_Record& ph) {
  namespace Phase_Job = Data_Model::Phase_Job;
  const int jbt = std::abs(ph.JBT);
  const bool magnetic = jbt == Phase_Job::Magnetic || jbt == Phase_Job::Magnetic_Spherical ||
                        jbt == Phase_Job::Nuclear_Magnetic || jbt == Phase_Job::Displacement_Modes;
  // Starts at 1 for the line of the symmetry operator itself; the branches add the lines of the
  // matrices that go with it. A Shubnikov operator takes that one line, hence the empty branch.
  int per_operator = 1;
  if (ph.Isy == Data_Model::Symmetry_Input::Shubnikov) {
  } else if (ph.Isy == Data_Model::Symmetry_Input::Basis_Functions && magnetic &&
             jbt != Phase_Job::Displacement_Modes) {
    // A negative MagMat counts two lines per unit. With MagMat -2 an operator takes 1 + 2 * 2 = 5
    // lines, so 20 lines make 4 operators.
    per_operator += std::abs(ph.MagMat) * (ph.MagMat < 0 ? 2 : 1);
  } else {
    // Displacement modes count as magnetic too, so both additions apply to them: MagMat 1 and
    // DepMat 2 give 1 + 1 + 2 = 4 lines per operator.
    if (magnetic) per_operator += std::max(ph.MagMat, 0);
    if (jbt == Phase_Job::Displacement_Modes) per_operator += std::max(ph.DepMat, 0);
  }
  int lines = 0;
  // Blank lines and comments are not counted, though Write_Phase_Symmetry writes them back with
  // the others. Counting them would spoil the division below.
  for (int k = 0; k < std::min(ph.Sym_Line_Count, static_cast<int>(ph.Sym_Lines.size())); ++k) {
    const std::string_view line = ORBX_Kit::Trim_Left(ph.Sym_Lines[static_cast<std::size_t>(k)]);
    lines += !line.empty() && line[0] != '!';
  }
  // With 4 lines per operator, 12 lines give 3 operators; 10 lines leave a remainder, so Nsym is
  // used, as it is when there are no lines.
  return lines > 0 && lines % per_operator == 0 ? lines / per_operator : ph.Nsym;
}

}  // namespace

}  // namespace Control_File::Writer

namespace Control_File {

// With the pair flag set the count goes out halved and negated, so that Nvk 6 is written as -3;
// otherwise it goes out as it is.
int Written_Nvk(const Data_Model::Phase_Record& ph) {
  return ph.Nvk_Pair_Flag == "Y" ? -(ph.Nvk / 2) : ph.Nvk;
}

std::string Magnetic_Symmetry_Symbol_Line(const Data_Model::Phase_Record& ph) {
  return ORBX_Kit::Padded_To_Width(ph.SG_Symbol, Data_Model::Phase_Record::SG_Symbol_Width) +
         " Magnetic symmetry below";
}

// Gives a heading and then the values, per_line to a record. A phase that is not acentric has one
// value more than it has operators: Nsym 4 gives 5 values. Write_Phase_Symmetry passes N_EQ + 1,
// the largest possible number of values, and so gets them on a single line.
std::vector<std::string> Time_Reversal_Lines(const Data_Model::Phase_Record& ph, int per_line) {
  std::vector<std::string> lines = {"! Time Reversal Operations on Crystal Space Group"};
  const int nsym = std::clamp(ph.Nsym, 0, Data_Model::N_EQ);
  const int n = std::min(ph.Cen == Data_Model::Centrosymmetry::Acentric ? nsym : nsym + 1,
                         Data_Model::N_EQ + 1);
  std::vector<int> t;
  for (int k = 1; k <= n; ++k) t.push_back(ph.Time_Reversal[k]);
  const std::vector<std::string> values =
      Format_IO::Write_Records("(" + std::to_string(std::max(per_line, 1)) + "I3)", t);
  // Without values an empty line takes their place, so the heading is followed by at least one
  // line.
  if (values.empty()) lines.emplace_back();
  lines.insert(lines.end(), values.begin(), values.end());
  return lines;
}

}  // namespace Control_File

namespace Control_File::Writer {

bool Reads_Atom_Block(const Phase_Record& ph) { return Atom_Block_Follows(ph.JBT, ph.Nat); }

// In the single layout, the settings for pattern 1 share the lines of the phase. In the other
// layout the phase line holds what is common to the patterns, and the settings follow in lines per
// contributing pattern. The bond-valence lines close both.
void Write_Phase_Header(Context& c, int phase) {
  const Phase_Record& ph = c.ph(phase);
  const bool moment = Moment_Variant(ph);
  // Mom and Ang share one column; the heading changes with the same test, so the two must be kept
  // together.
  const int ang = moment ? ph.Mom : ph.Ang;
  const int nvk = Written_Nvk(ph);
  int more = ph.More;
  if (c.single) {
    const Phase_Pattern_Record& pp = c.pp(phase, 1);
    // In this layout the count of special reflections stands on the More
    // line alone: a phase that has some (an editor may give them to a
    // phase without that line) writes the line, so that its reflections
    // read back as reflections.
    if (more == 0 && pp.Nsp_Ref > 0) more = 1;
    c.Put("(A,A)", moment ? "!Nat Dis Mom Pr1 Pr2 Pr3 Jbt" : "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt",
          " Irf Isy Str Furth       ATZ    Nvk Npr More");
    c.Put("(3I4,3F4.1,5I4,F15.3,3I4)", ph.Nat, ph.Dis, ang, pp.PO_Axis_Hkl(1, 1),
          pp.PO_Axis_Hkl(2, 1), pp.PO_Axis_Hkl(3, 1), ph.JBT, c.irf[1][phase], ph.Isy, ph.Str,
          ph.Furth, ph.ATZ, nvk, pp.Npr, more);
    c.Line("!");
    if (more != 0) {
      c.Put("(A,A)", "!Jvi Jdi Hel Sol Mom Ter  Brind",
            "   RMua    RMub    RMuc   Jtyp  Nsp_Ref Ph_Shift N_Domains");
      c.Put("(6I4,4F8.4,I5,3I7)", ph.Jvi, ph.Jdi, ph.Hel, ph.Sol, ph.Mom_More, ph.Ter, pp.Brind,
            pp.RMua, pp.RMub, pp.RMuc, pp.Jtyp, pp.Nsp_Ref, pp.Ph_Shift, ph.N_Domains);
      c.Line("!");
    }
  } else {
    c.Line(moment ? "!Nat Dis Mom Jbt Isy Str Furth        ATZ     Nvk More"
                  : "!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More");
    c.Put("(7I4,F16.4,2I4)", ph.Nat, ph.Dis, ang, ph.JBT, ph.Isy, ph.Str, ph.Furth, ph.ATZ, nvk,
          ph.More);
    // No raising of More is needed here, because Nsp_Ref goes on the lines of its pattern below.
    if (ph.More != 0) {
      c.Line("!Jvi Jdi Hel Sol Mom Ter  N_Domains");
      c.Put("(6I4,I7)", ph.Jvi, ph.Jdi, ph.Hel, ph.Sol, ph.Mom_More, ph.Ter, ph.N_Domains);
    }
    c.Put("(A,I3,A)", "!Contributions (0/1) of this phase to the", c.npatt, " patterns");
    std::vector<int> flags;
    for (int p = 1; p <= c.npatt; ++p) flags.push_back(c.pp(phase, p).Phase_Contributes);
    c.Put("(90I2)", flags);
    for (int p = 1; p <= c.npatt; ++p) {
      const Phase_Pattern_Record& pp = c.pp(phase, p);
      // Patterns without a contribution get no lines, which the flags above tell: flags 1 0 1 are
      // followed by settings for patterns 1 and 3.
      if (pp.Phase_Contributes == 0) continue;
      c.Put("(A,I3)", "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#", p);
      c.Put("(2I4,I5,2I7)", c.irf[p][phase], pp.Npr, pp.Jtyp, pp.Nsp_Ref, pp.Ph_Shift);
      c.Put("(A,I3)", "! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#", p);
      c.Put("(7F7.3)", pp.PO_Axis_Hkl(1, 1), pp.PO_Axis_Hkl(2, 1), pp.PO_Axis_Hkl(3, 1), pp.Brind,
            pp.RMua, pp.RMub, pp.RMuc);
    }
    c.Line("!");
  }
  Write_Bond_Valence(c, ph, more);
}

// Writes the symbol line, then what Isy calls for: nothing or the time reversals for a symbol,
// else a count line followed by kept text lines or by matrices. The count must match what follows,
// which is why it is worked out before the branch that writes it.
void Write_Phase_Symmetry(Context& c, int phase) {
  const Phase_Record& ph = c.ph(phase);
  const int jbt = std::abs(ph.JBT);
  const std::string symbol = Padded_To_Width(ph.SG_Symbol, Phase_Record::SG_Symbol_Width);
  // The order of these tests matters: a magnetic mark wins over the Hall mode, and both win over
  // the texts that depend on the phase kind.
  if (ph.Mag_Mark != 0)
    c.Line(Magnetic_Symmetry_Symbol_Line(ph));
  else if (ph.SpaceGroup_Mode == 1)
    c.Put("(A,A20)", "HALL ", symbol);
  else if (jbt == Data_Model::Phase_Job::Magnetic ||
           jbt == Data_Model::Phase_Job::Magnetic_Spherical)
    c.Put("(A20,'     <--Space group symbol for hkl generation')", symbol);
  else
    c.Put("(A20,'     <--Space group symbol')", symbol);

  if (ph.Isy == Data_Model::Symmetry_Input::Symbol) {
    // Time reversals go with mark 1 and these two phase kinds; in the other cases the symbol line
    // is the whole symmetry input.
    if (ph.Mag_Mark == 1 && (jbt == Data_Model::Phase_Job::Nuclear_Magnetic ||
                             jbt == Data_Model::Phase_Job::Displacement_Modes))
      for (const std::string& line : Time_Reversal_Lines(ph, N_EQ + 1)) c.Line(line);
    return;
  }
  // Operators given as text are written back as their lines, those given
  // as matrices as they were read: the table of the phase leaves out the
  // equivalents by the lattice centring of operators with magnetic
  // matrices, which the group read back would lack.
  const int count = ph.Isy == Data_Model::Symmetry_Input::Operators
                        ? std::clamp(ph.Nsym_Read, 0, N_EQ)
                        : Operators_In_Lines(ph);
  if (jbt == Data_Model::Phase_Job::Displacement_Modes) {
    c.Line("!Nsym Cen Laue DepMat MagMat");
    c.Put("(5I4)", count, ph.Cen, ph.Laue, ph.DepMat, ph.MagMat);
  } else if (ph.Isy == Data_Model::Symmetry_Input::Basis_Functions) {
    c.Line("! Nsym   Cen  Laue Ireps N_Bas");
    // With basis functions MagMat stands in the Ireps column, and the flags that follow number
    // N_Bas, up to NBASIS, twelve to a record.
    c.Put("(5I6)", count, ph.Cen, ph.Laue, ph.MagMat, ph.N_Bas);
    c.Line("! Real(0)-Imaginary(1) indicator for Ci");
    std::vector<int> flags;
    for (int k = 1; k <= std::min(ph.N_Bas, NBASIS); ++k) flags.push_back(ph.Coef_Imag_Flags[k]);
    c.Put("(12I3)", flags);
  } else {
    c.Line("!Nsym Cen Laue MagMat");
    c.Put("(4I4)", count, ph.Cen, ph.Laue, ph.MagMat);
  }
  // Kept lines go out in their order, without trailing blanks. The return keeps the matrix output
  // below for Isy Operators.
  if (ph.Isy != Data_Model::Symmetry_Input::Operators) {
    c.Line("!");
    for (int k = 0; k < std::min(ph.Sym_Line_Count, static_cast<int>(ph.Sym_Lines.size())); ++k)
      c.Line(Trim_Right(ph.Sym_Lines[static_cast<std::size_t>(k)]));
    c.Line("!");
    return;
  }
  const int magmat = std::clamp(ph.MagMat, 0, NMAGM);
  const int depmat = std::clamp(ph.DepMat, 0, NMAGM);
  if (count != 0) {
    c.Put("(A,A)", "!S11 S12 S13     T1        S21 S22 S23     T2", "    S31 S32 S33       T3");
    if (magmat != 0) c.Line("!M11 M12 M13  M21 M22 M23  M31 M32 M33     Ph");
    if (depmat != 0) c.Line("!D11 D12 D13  D21 D22 D23  D31 D32 D33     Ph");
  }
  // An operator is followed at once by its displacement matrices and then its magnetic ones, the
  // order of the headings above. The matrix number is the first index and the operator the second,
  // both from 1.
  for (int i = 1; i <= count; ++i) {
    const std::vector<int> s = Catalogue_Rows(ph.Read_Op_Index[i]);
    const Real3& t = ph.Read_Op_Trans[i];
    // A translation component follows its matrix row, so elements 3 to 5 go with t[2]. The rows
    // count from 0 and the translation from 1.
    c.Put("(3(3I4,F12.6))", s[0], s[1], s[2], t[1], s[3], s[4], s[5], t[2], s[6], s[7], s[8], t[3]);
    if (jbt == Data_Model::Phase_Job::Displacement_Modes)
      for (int d = 1; d <= depmat; ++d)
        c.Put("(9I4,F12.6)", Catalogue_Rows(ph.DispOp_Index(d, i)), ph.DPhas(d, i));
    if (jbt == Data_Model::Phase_Job::Magnetic ||
        jbt == Data_Model::Phase_Job::Magnetic_Spherical ||
        jbt == Data_Model::Phase_Job::Nuclear_Magnetic ||
        jbt == Data_Model::Phase_Job::Displacement_Modes)
      for (int m = 1; m <= magmat; ++m)
        c.Put("(9I4,F12.6)", Catalogue_Rows(ph.MagOp_Index(m, i)), ph.MPhas(m, i));
  }
}

// The sign of Jdi changes just the comment that names the convention. The matrix goes out as
// stored, one row per line with the origin component of that row at the end.
void Write_Cell_Transformation(Context& c, int phase) {
  const Phase_Record& ph = c.ph(phase);
  // The reader reads the transformation after every atom block it reads,
  // with or without atoms.
  if (std::abs(ph.Jdi) != Data_Model::Coordinate_Output::Multiple_Cell || !Reads_Atom_Block(ph))
    return;
  c.Line("! Multiple Cell Transformation (origin in old cell)");
  c.Line(ph.Jdi == Data_Model::Coordinate_Output::Multiple_Cell
             ? "! IT convention : (a',b',c') = (a, b, c) . M "
             : "! Transpose of IT convention : (a',b',c')t = M . (a, b, c)t  ");
  const Real33& m = ph.Cell_Transformation;
  for (int i = 1; i <= 3; ++i)
    c.Put("(3F6.1,F9.4)", m(i, 1), m(i, 2), m(i, 3), ph.Cell_Transformation_Origin[i]);
}

}  // namespace Control_File::Writer
