// The atom block of a phase: the dispatch on the phase's Jbt, the nuclear
// layout, the checks of the values with their warnings, and the tail of
// the block (the symmetry modes and the multiple-cell transformation).
#include <cmath>

#include "control_file_internal.h"
#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/phase_record.h"
#include "engine/run/reading_errors.h"
#include "engine/run/run_messages.h"
#include "engine/run_services/run_observer.h"

namespace Control_File {

using namespace Data_Model;

namespace {

// Fills a phase's range of the shared atom slots from its atom lines. Read_Atoms_Block works out
// the range, chooses a reader by the absolute value of JBT, and goes on to the symmetry modes and
// then the cell transformation only while the step before it succeeded. The readers store an
// atom's values before they check them, and the checks only send warnings to the observer, so an
// odd value does not stop the reading. A false return travels straight up, the fault being left in
// the reading error state.
constexpr std::size_t Warning_Width = 80;

// The multiple-cell transformation (a', b', c') from M and the origin t:
// the identity unless |Jdi| is 2, when three lines "M(i,1) M(i,2) M(i,3)
// t(i)" follow the atoms.
bool Read_Cell_Transformation(Data_Model::Engine_Records& R, Pcr_Lines& lines, int phase) {
  Phase_Record& ph = Phase(R, phase);
  // The identity and a zero origin go in before the Jdi test, so a phase without the three lines
  // keeps no transformation from an earlier reading.
  ph.Cell_Transformation = Real33{};
  ph.Cell_Transformation_Origin = Real3{};
  for (int i = 1; i <= 3; ++i) ph.Cell_Transformation(i, i) = 1.0f;
  if (std::abs(ph.Jdi) != Coordinate_Output::Multiple_Cell) return true;
  // Each line gives one matrix row and the origin component of that row; if the second line fails,
  // row 1 is already replaced while row 3 is still that of the identity.
  for (int i = 1; i <= 3; ++i)
    if (!lines.Numbers("ffff", ph.Cell_Transformation(i, 1), ph.Cell_Transformation(i, 2),
                       ph.Cell_Transformation(i, 3), ph.Cell_Transformation_Origin[i]))
      return false;
  return true;
}

}  // namespace

void Atom_Warning(Data_Model::Engine_Records& R, std::string_view first, int atom,
                  std::string_view second) {
  // The label is padded to its full width, so the second text starts in the same column whatever
  // the label's length; the joined text is then cut to Warning_Width, which drops the end of a
  // long wording.
  const std::string text =
      std::string(first) +
      ORBX_Kit::Padded_To_Width(Atom(R, atom).Atom_Label, Atom_Param_Record::Label_Width) +
      std::string(second);
  Run_Services::Observer().Screen(ORBX_Kit::Cut_To_Width(text, Warning_Width));
}

void Keep_Atom_Comment(Data_Model::Engine_Records& R, const Pcr_Lines& lines, int atom) {
  // The text is that of the last line of numbers, so this must run before the next Numbers call
  // replaces it.
  const std::string& line = lines.Last_Numbers_Line();
  const std::size_t at = line.find('#');
  // Without a '#' the comment already in the record stays as it is; with one, the '#' itself is
  // kept as its first character.
  if (at == std::string::npos) return;
  Atom(R, atom).Atom_Comment =
      Cut_Field(std::string_view(line).substr(at), Atom_Param_Record::Comment_Width);
}

// Works on values 1 to 5 already stored for the atom. Each coordinate is tested by itself, so one
// atom can give up to three coordinate warnings: -1.25 warns, 1.2 does not. A value 4 between -1
// and 0 passes without a warning.
void Check_First_Line(Data_Model::Engine_Records& R, int atom, const First_Line_Checks& checks) {
  const Slots<float, NAT_P>& v = Atom(R, atom).Atom_Values;
  if (checks.coordinates)
    for (int k = 1; k <= 3; ++k)
      if (std::fabs(v[k]) > 1.2f) Atom_Warning(R, checks.coordinate_text, atom, " exceeds 1.2!");
  if (v[4] < -1.0f)
    Atom_Warning(R, " Warning!!, Isotropic temperature factor of atom ", atom,
                 " is strongly negative !");
  if (v[5] < checks.occ_limit)
    Atom_Warning(R, " Warning!!, Occupation factor of atom ", atom, " is negative !");
}

// Expects values 13 to 18 to be read already, and warns once for each that is too large, so one
// atom can repeat the warning up to six times.
void Check_Betas(Data_Model::Engine_Records& R, int atom) {
  for (int k = 13; k <= 18; ++k)
    if (std::fabs(Atom(R, atom).Atom_Values[k]) > 0.5f)
      Atom_Warning(R, " Warning!!, Some anisotropic Beta of atom ", atom, " exceeds 0.5!");
}

// Takes values 6 to 11 by magnitude, so -15 warns just as 15 does.
void Check_Moments(Data_Model::Engine_Records& R, int atom) {
  for (int k = 6; k <= 11; ++k)
    if (std::fabs(Atom(R, atom).Atom_Values[k]) > 14.0f)
      Atom_Warning(R, " Warning!!, Some magnetic moment component of atom ", atom,
                   " exceeds 14 muB!");
}

// Reads six values into slots 13 to 18, then their codes into the same slots of Atom_Codes. In the
// plain layout the check comes between the two lines, so its warnings appear even when the code
// line fails; in the nuclear-magnetic layout a bad code line returns before the check.
bool Read_Beta_Lines(Data_Model::Engine_Records& R, Pcr_Lines& lines, int atom,
                     bool nuclear_magnetic) {
  Atom_Param_Record& a = Atom(R, atom);
  Slots<float, NAT_P>& v = a.Atom_Values;
  Slots<float, NAT_P>& c = a.Atom_Codes;
  if (!lines.Numbers("ffffff", v[13], v[14], v[15], v[16], v[17], v[18])) return false;
  if (!nuclear_magnetic) {
    Check_Betas(R, atom);
    return lines.Numbers("ffffff", c[13], c[14], c[15], c[16], c[17], c[18]);
  }
  // The code line of this layout has a seventh field; it needs an item to be read into, and its
  // value is dropped.
  float unused = 0.0f;
  if (!lines.Numbers("fffffff", c[13], c[14], c[15], c[16], c[17], c[18], unused)) return false;
  Check_Betas(R, atom);
  return true;
}

bool Read_Nuclear_Atoms(Data_Model::Engine_Records& R, Pcr_Lines& lines, int phase, int first,
                        int last) {
  const Phase_Record& ph = Phase(R, phase);
  for (int k = first; k <= last; ++k) {
    Atom_Param_Record& a = Atom(R, k);
    Slots<float, NAT_P>& v = a.Atom_Values;
    Slots<float, NAT_P>& c = a.Atom_Codes;
    // The field types stand for words of 6 and 4 characters, five reals and four integers; the
    // items passed here start at the first real.
    if (!Read_Atom_Line(R, lines, k, "64fffffiiii", v[1], v[2], v[3], v[4], v[5], a.In, a.Fin,
                        a.N_t, a.Spc))
      return false;
    Check_First_Line(R, k, {.coordinates = ph.Layer_Axis == 0});
    if (!lines.Numbers("fffff", c[1], c[2], c[3], c[4], c[5])) return false;
    // Only kind 2 itself reads betas here: -2 asks the set-up to turn B into
    // betas, which it then writes.
    if (a.N_t == Atom_Kind::Anisotropic) {
      if (!Read_Beta_Lines(R, lines, k)) return false;
    } else if (std::abs(a.N_t) == Atom_Kind::Form_Factor ||
               std::abs(a.N_t) == Atom_Kind::Form_Factor_Anisotropic) {
      // Both signs of these kinds have form-factor lines, but Read_Form_Factor_Lines reads betas
      // after them only for the positive anisotropic kind.
      if (!Read_Form_Factor_Lines(R, lines, k, Atom_Layout::Nuclear)) return false;
    }
    // Profile matching with atoms refines no atom parameter.
    if (std::abs(ph.JBT) == Phase_Job::Profile_Matching_Scale) c.fill(0.0f);
  }
  return true;
}

void Read_Atoms_Block(Data_Model::Engine_Records& R, Pcr_Lines& lines, int phase, int count) {
  const Phase_Record& ph = Phase(R, phase);
  // Slots count from 1 and phases lie one after another: with 5 atoms before this phase and a
  // count of 3, its atoms take slots 6 to 8.
  const int first = Phase_Atom_Offset(R, phase) + 1;
  // The count is compared with the slots left from `first` on, before any index is formed from it.
  // A count of 0 passes and gives last = first - 1, so the nuclear loop makes no pass, yet the
  // lines after the atoms are still read.
  if (count < 0 || count > NATS - first + 1) {
    Fault_At_Line(With_Number(" Atoms of phase", phase, "i3") +
                  Format_IO::Write("(a,i7,a,i0)", ":", count, " beyond the atom slots ", NATS));
    return;
  }
  const int last = first + count - 1;
  const int jbt = std::abs(ph.JBT);
  bool read = false;
  // The sign of JBT plays no part in the choice, and a job type named in none of these branches
  // falls to the magnetic reader at the end.
  if (jbt == Phase_Job::Crystal_Structure || jbt == Phase_Job::Profile_Matching_Scale ||
      jbt == Phase_Job::Symmetry_Modes)
    read = Read_Nuclear_Atoms(R, lines, phase, first, last);
  else if (jbt == Phase_Job::Rigid_Body)
    read = Read_Rigid_Groups(R, lines, phase, first, last);
  else if (jbt == Phase_Job::Nuclear_Magnetic)
    read = Read_Nuclear_Magnetic_Atoms(R, lines, phase, first, last);
  else if (jbt == Phase_Job::Displacement_Modes)
    read = Read_Per_Vector_Atoms(R, lines, phase, first, last);
  else
    read = Read_Magnetic_Atoms(R, lines, phase, first, last);
  if (!read) return;
  if (jbt == Phase_Job::Symmetry_Modes && !Read_Symmetry_Modes(R, lines, phase)) return;
  // The result can be ignored because nothing is read after it here; a failure is still found in
  // the reading error state.
  Read_Cell_Transformation(R, lines, phase);
}

}  // namespace Control_File
