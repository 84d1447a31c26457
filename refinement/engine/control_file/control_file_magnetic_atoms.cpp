// The three layouts of atoms that carry magnetic moments: the magnetic
// layout (Jbt 1, -1, 5, -5 and the other values), the nuclear-and-magnetic
// layout (|Jbt| 10) and the layout with lines per propagation vector
// (|Jbt| 15), with the flags of the vectors that carry moments.
#include <cmath>

#include "control_file_internal.h"
#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/phase_record.h"

namespace Control_File {

using namespace Data_Model;

namespace {

constexpr std::string_view Coordinate_Text = " Warning!!, Fractional coordinate of atom ";

// An atom with a magnetic species marks its propagation vector (0 counts as
// vector 1).  A vector beyond the phase's table has no flag to mark.
// Mag and Vek are kept as written, whatever sets and vectors the phase
// gives: files keep atoms switched off by a Mag of 0 (or a set or vector
// not given), and the structure factors give such an atom no moment.
void Mark_Vector(Data_Model::Engine_Records& R, int phase, int atom) {
  const Atom_Param_Record& a = Atom(R, atom);
  if (a.Mag == 0) return;
  const int v = std::max(a.Vek, 1);
  if (v <= N_EQ) Phase(R, phase).K_Used[v] = 1;
}

// The moment line (slots 6-12 in order) and its codes.
bool Read_Moment_Lines(Data_Model::Engine_Records& R, Pcr_Lines& lines, int atom) {
  Slots<float, NAT_P>& v = Atom(R, atom).Atom_Values;
  Slots<float, NAT_P>& c = Atom(R, atom).Atom_Codes;
  return lines.Numbers("fffffff", v[6], v[7], v[8], v[9], v[10], v[11], v[12]) &&
         lines.Numbers("fffffff", c[6], c[7], c[8], c[9], c[10], c[11], c[12]);
}

}  // namespace

// The label is read as a word of six characters, as in the nuclear layout:
// the writer puts the whole label in front of these lines too (their
// header columns are laid out for six) and the atoms dialogs take six, so
// a word of four would refuse the files written here.
bool Read_Magnetic_Atoms(Data_Model::Engine_Records& R, Pcr_Lines& lines, int phase, int first,
                         int last) {
  const Phase_Record& ph = Phase(R, phase);
  for (int k = first; k <= last; ++k) {
    Atom_Param_Record& a = Atom(R, k);
    Slots<float, NAT_P>& v = a.Atom_Values;
    Slots<float, NAT_P>& c = a.Atom_Codes;
    a.N_t = Atom_Kind::Moment;
    if (!Read_Atom_Line(R, lines, k, "64iiffffffff", a.Mag, a.Vek, v[1], v[2], v[3], v[4], v[5],
                        v[6], v[7], v[8]))
      return false;
    if (ph.Nvk == 0) a.Vek = 0;
    if (!lines.Numbers("ffffffff", c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8]) ||
        !lines.Numbers("fffffff", v[9], v[10], v[11], v[13], v[14], v[15], v[12]) ||
        !lines.Numbers("fffffff", c[9], c[10], c[11], c[13], c[14], c[15], c[12]))
      return false;
    Mark_Vector(R, phase, k);
    Check_First_Line(R, k, {.coordinates = ph.Layer_Axis == 0});
    // Components along the axes are moments only in the Jbt 1 phases; the
    // other layouts hold spherical or cone parameters in the same slots.
    if (ph.JBT == Phase_Job::Magnetic) Check_Moments(R, k);
    Check_Betas(R, k);
  }
  return true;
}

bool Read_Nuclear_Magnetic_Atoms(Data_Model::Engine_Records& R, Pcr_Lines& lines, int phase,
                                 int first, int last) {
  const Phase_Record& ph = Phase(R, phase);
  for (int k = first; k <= last; ++k) {
    Atom_Param_Record& a = Atom(R, k);
    Slots<float, NAT_P>& v = a.Atom_Values;
    Slots<float, NAT_P>& c = a.Atom_Codes;
    if (!Read_Atom_Line(R, lines, k, "64iifffffii", a.Mag, a.Vek, v[1], v[2], v[3], v[4], v[5],
                        a.N_t, a.Spc))
      return false;
    if (ph.Nvk == 0) a.Vek = 0;
    Check_First_Line(R, k, {.coordinates = true, .coordinate_text = Coordinate_Text});
    if (!lines.Numbers("fffff", c[1], c[2], c[3], c[4], c[5])) return false;
    bool read = true;
    switch (a.N_t) {
      case Atom_Kind::Moment:
      case Atom_Kind::Moment_Anisotropic:
        read = Read_Moment_Lines(R, lines, k) &&
               (a.N_t != Atom_Kind::Moment_Anisotropic || Read_Beta_Lines(R, lines, k, true));
        break;
      case Atom_Kind::Anisotropic:
        read = Read_Beta_Lines(R, lines, k, true);
        break;
      case Atom_Kind::Form_Factor:
      case Atom_Kind::Form_Factor_Anisotropic:
        read = Read_Form_Factor_Lines(R, lines, k, Atom_Layout::Nuclear_Magnetic);
        break;
      default:
        break;
    }
    if (!read) return false;
    Mark_Vector(R, phase, k);
  }
  return true;
}

bool Read_Per_Vector_Atoms(Data_Model::Engine_Records& R, Pcr_Lines& lines, int phase, int first,
                           int last) {
  Phase_Record& ph = Phase(R, phase);
  ph.K_Used_15[0] = 1;
  for (int k = first; k <= last; ++k) {
    Atom_Param_Record& a = Atom(R, k);
    Slots<float, NAT_P>& v = a.Atom_Values;
    Slots<float, NAT_P>& c = a.Atom_Codes;
    if (!Read_Atom_Line(R, lines, k, "64iifffffii", a.Mag, a.Vek, v[1], v[2], v[3], v[4], v[5],
                        a.N_t, a.Nki))
      return false;
    // Line j of an atom fills slots 7j+12 .. 7j+18: six lines fill the 64.
    if (a.Nki > Max_K_Lines)
      return Fault_At_Line(" More than " + std::to_string(Max_K_Lines) +
                           " lines per propagation vector (Nki) for atom " + a.Atom_Label);
    Check_First_Line(R, k, {.coordinates = ph.Layer_Axis == 0, .occ_limit = 0.0f});
    if (!lines.Numbers("fffff", c[1], c[2], c[3], c[4], c[5])) return false;
    Mark_Vector(R, phase, k);
    bool read = true;
    switch (a.N_t) {
      case Atom_Kind::Form_Factor:
      case Atom_Kind::Form_Factor_Anisotropic:
        read = Read_Form_Factor_Lines(R, lines, k, Atom_Layout::Per_Vector);
        break;
      case Atom_Kind::Isotropic:
        break;
      case Atom_Kind::Anisotropic:
        read = Read_Beta_Lines(R, lines, k);
        break;
      default:
        read = lines.Numbers("fffffff", v[6], v[7], v[8], v[9], v[10], v[11], v[12]);
        if (read) Check_Moments(R, k);
        read = read && lines.Numbers("fffffff", c[6], c[7], c[8], c[9], c[10], c[11], c[12]);
        break;
    }
    if (!read) return false;
    for (int j = 1; j <= a.Nki; ++j) {
      const int s = 7 * j + 12;
      if (!lines.Numbers("fffffffii", v[s], v[s + 1], v[s + 2], v[s + 3], v[s + 4], v[s + 5],
                         v[s + 6], a.K_Line_Mag[j], a.K_Line_Vek[j]) ||
          !lines.Numbers("fffffff", c[s], c[s + 1], c[s + 2], c[s + 3], c[s + 4], c[s + 5],
                         c[s + 6]))
        return false;
      const int vek = a.K_Line_Vek[j];
      if (a.K_Line_Mag[j] != 0 && vek >= 0 && vek <= N_EQ) ph.K_Used_15[vek] = 1;
    }
  }
  return true;
}

}  // namespace Control_File
