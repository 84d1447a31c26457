// The atom part of a phase: covalent radii, the initial atom lines by
// phase kind (site multiplicities and occupation numbers are set while
// listing), the site information in the symmetry file, the multiple-cell
// matrix, the layer coordinates and the cell content.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/data_model/atom_block_records.h"
#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/phase_record.h"
#include "engine/run_setup/phase_setup.h"
#include "phase_setup_internal.h"
#include "scattering_tables/orbx_element_data.h"
#include "symmetry/orbx_space_groups.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_numerics.h"

namespace Run_Setup {

using namespace Data_Model;
using namespace Internal;
namespace sg = ORBX_Space_Groups;

namespace {

// Comparison tolerance for the listing stage. Phase_Atom_Setup installs it just before the atoms
// are written and resets it after the last step that follows them.
constexpr float Listing_Tolerance = 0.001f;

// Atom_Values is indexed from 1: slots 1 to 3 hold x, y and z, while the returned vector is
// indexed from 0.
sg::Real_Vector3 Position(const Atom_Param_Record& a) {
  return {a.Atom_Values[1], a.Atom_Values[2], a.Atom_Values[3]};
}

// Copies the slots in the order in which they are named, so a listing row can depart from the
// numerical order; Slot_Range serves where the slots are consecutive.
std::vector<float> Slots_Of(const Slots<float, NAT_P>& s, std::initializer_list<int> which) {
  std::vector<float> v;
  for (int i : which) v.push_back(s[i]);
  return v;
}

void Write_Ordinary_Heading() {
  Put(Listing_Unit, "(/,A,/,A,/,A)", " => Initial parameters ==>",
      " Atom    Ntyp                  X         Y         Z         B         occ.         in  "
      "fin  Spc  Mult",
      "                             B11       B22       B33       B12       B13       B23");
}

}  // namespace

// Derives the site multiplicity from the current position and, from it, the occupation number.
// Slot 5 holds the occupation already weighted by site multiplicity over general multiplicity, so
// dividing by that ratio gives the occupation of the site itself. With a general multiplicity of
// 8, a site of multiplicity 4 and a slot value of 0.5, the result is 0.5 / (4 / 8) = 1.0. If
// either multiplicity is not positive the result is 0, which avoids a division by zero. Both
// fields go stale when the position or slot 5 changes afterwards.
void Internal::Set_Site(Data_Model::Engine_Records& R, int phase, Atom_Param_Record& a) {
  const sg::SpaceGroup_Record& g = Phase(R, phase).Phase_SpaceGroup;
  a.Site_Multiplicity = sg::Site_Multiplicity(Position(a), g);
  const float general = static_cast<float>(g.Multiplicity);
  a.Occupation_Number = a.Site_Multiplicity > 0 && general > 0.0f
                            ? a.Atom_Values[5] / (static_cast<float>(a.Site_Multiplicity) / general)
                            : 0.0f;
}

// The site information of an atom in the symmetry file: its site
// symmetry (with the codewords the automatic constraints gave it) and its
// complete orbit.
void Internal::Write_Site_Information(Data_Model::Engine_Records& R, int phase,
                                      const Atom_Param_Record& a) {
  const sg::SpaceGroup_Record& g = Phase(R, phase).Phase_SpaceGroup;
  const sg::Real_Vector3 x = Position(a);
  int mult = 0;
  std::vector<sg::Real_Vector3> orbit;
  std::vector<int> generator;
  // The orbit and the generator list run in parallel: generator[m - 1] is the number, counted from
  // 1, of the space-group operator whose symbol is printed beside the m-th point below.
  sg::Point_Orbit(x, g, mult, orbit, &generator);
  int n = 0;
  std::vector<int> ops;
  std::vector<sg::Real_Vector3> lattice;
  // These are the operators that leave the atom where it is. Each comes as an operator number
  // counted from 1 and a lattice translation, the two lists sharing one index.
  sg::Point_Stabilizer_Ops(x, g, n, ops, lattice);
  Put(Symmetry_Unit, "(/,A,A,A,3F10.5,A,I3)", "  -> Information on Atom: ", a.Atom_Label,
      " at position: ", x[0], x[1], x[2], "  Multiplicity: ", mult);
  // The identity always belongs to the stabilizer, so a count of 1 means a general position and
  // only a count of 2 or more gives operators worth listing. The loop therefore starts at the
  // second entry.
  if (n >= 2) {
    Put(Symmetry_Unit, "(A)",
        "     List of symmetry operators and symmetry elements of the site point group:");
    for (int j = 2; j <= n; ++j) {
      const sg::Symmetry_Operator& op = g.Operators[static_cast<std::size_t>(ops[j - 1] - 1)];
      sg::Symmetry_Operator site = op;
      // The lattice translation goes into a copy of the operator, so that the printed form brings
      // the atom back onto itself and not onto an equivalent in a neighbouring cell. For an atom
      // at x = 0.5 the operator -x gives -0.5; with a translation of 1 it becomes 1-x, which gives
      // 0.5 again.
      for (std::size_t i = 0; i < 3; ++i) site.Translation[i] += lattice[j - 1][i];
      std::string symbol;
      sg::Operator_Element_Symbol(site, symbol);
      Put(Symmetry_Unit, "(A,I2,A,T20,A,T50,A)", "     Operator ", j, ": ",
          sg::Operator_To_Text(site), std::string(ORBX_Kit::Trim_Right(symbol)));
    }
    // The codewords are shown only under automatic constraints: slots 1 to 3 belong to the
    // coordinates and slots 13 to 18 to the betas.
    if (Global(R).Aut) {
      Put(Symmetry_Unit, "(A,3F10.4)", "     Codes for atom coordinates  (Automatic Constraints):",
          Slot_Range(a.Atom_Codes, 1, 3));
      Put(Symmetry_Unit, "(A,6F10.4)", "     Codes for anisotropic betas (Automatic Constraints):",
          Slot_Range(a.Atom_Codes, 13, 18));
    }
  } else {
    Put(Symmetry_Unit, "(A)",
        "     The above atom is in a general position (no constraints in atom positions)");
  }
  Put(Symmetry_Unit, "(/,A,A,/)", "     --> Complete orbit of the atom: ", a.Atom_Label);
  for (int m = 1; m <= mult; ++m) {
    const sg::Real_Vector3& p = orbit[static_cast<std::size_t>(m - 1)];
    std::string symbol;
    sg::Operator_Element_Symbol(
        g.Operators[static_cast<std::size_t>(generator[static_cast<std::size_t>(m - 1)] - 1)],
        symbol);
    Put(Symmetry_Unit, "(9X,A,A,I3,A,T20,3F9.5,4X,A)", a.Atom_Label, "(", m, ")", p[0], p[1], p[2],
        std::string(ORBX_Kit::Trim_Right(symbol)));
  }
}

// The extra lines of an atom of an ordinary phase: betas for kinds 2 and
// 5, form-factor parameters for kind 4 (with the harmonics of a "SASH"
// atom).
void Internal::Write_Atom_Extra_Lines(Data_Model::Engine_Records& R, const Atom_Param_Record& a) {
  // The sign of N_t plays no part in choosing the extra lines. Kinds other than 2, 4 and 5 get
  // none.
  const int kind = std::abs(a.N_t);
  if (kind == 2 || kind == 5) {
    Put(Listing_Unit, "(17X,A,6F10.5)", "Betas: ", Slot_Range(a.Atom_Values, 13, 18));
    Put(Listing_Unit, "(17X,A,6F10.5)", "Codes: ", Slot_Range(a.Atom_Codes, 13, 18));
    return;
  }
  if (kind != 4) return;
  Put(Listing_Unit, "(17X,A,7F10.5)", "Formf: ", Slot_Range(a.Atom_Values, 19, 25));
  Put(Listing_Unit, "(17X,A,7F10.5)", "Codes: ", Slot_Range(a.Atom_Codes, 19, 25));
  Put(Listing_Unit, "(17X,A,7F10.5)", "Formf: ", Slot_Range(a.Atom_Values, 26, 32));
  Put(Listing_Unit, "(17X,A,7F10.5)", "Codes: ", Slot_Range(a.Atom_Codes, 26, 32));
  if (ORBX_Kit::Trim(a.Typ) != "SASH") return;
  const Atom_Block_Records& blocks = Atom_Blocks(R);
  // Spc serves here as a number, counted from 1, into the stored harmonics sets. An atom whose
  // number is out of range keeps its form-factor lines but gets no harmonics.
  if (a.Spc < 1 || a.Spc > blocks.SASH_Count) return;
  Write_Harmonics_Set(blocks.SASH[a.Spc], "(2X,A,A,A,I3)", "(2X,A)", "(15X,3F10.4)");
}

// The harmonics set of a "SASH" atom: kind, count, local frame, indices.
void Internal::Write_Harmonics_Set(const SASH_Record& s, std::string_view head,
                                   std::string_view line, std::string_view row) {
  // The three formats come from the caller, so the same text can be laid out differently in
  // another listing.
  Put(Listing_Unit, head, "Symmetry Adapted Spherical Harmonics: ",
      ORBX_Kit::Padded_To_Width(s.Kind, SASH_Record::Kind_Width),
      "   Number of coefficients: ", s.N);
  Put(Listing_Unit, line, "Transformation matrix to local cartesian axes: ");
  for (int i = 1; i <= 3; ++i) Put(Listing_Unit, row, s.Frame(i, 1), s.Frame(i, 2), s.Frame(i, 3));
  const std::string kind(ORBX_Kit::Trim(s.Kind));
  // Only these two kinds carry indices that are listed; for any other kind the output ends with
  // the local frame.
  if (kind != "ylmp" && kind != "klj") return;
  Items items;
  const bool triplets = kind == "ylmp";
  items.Text(triplets ? "Indices of ylmp (l,m,p): " : "Indices of Klj (l,j): ");
  // The count is bounded by the table size as well as by N, so a larger N cannot read past the
  // stored indices.
  for (int c = 1; c <= s.N && c <= Max_SASH_Terms; ++c) {
    // A "klj" term has two indices and a "ylmp" term three; the format chosen at the end must
    // group the integers in the same way.
    items.Integer(s.Index(1, c)).Integer(s.Index(2, c));
    if (triplets) items.Integer(s.Index(3, c));
  }
  items.Put(Listing_Unit, triplets ? "(2X,A,12(3I3,2X))" : "(2X,A,12(2I3,2X))");
}

void Internal::Write_Ordinary_Atoms(Data_Model::Engine_Records& R, int phase) {
  const Phase_Record& ph = Phase(R, phase);
  Write_Ordinary_Heading();
  for (int i = 1; i <= ph.Nat; ++i) {
    Atom_Param_Record& a = Atom(R, Atom_Number(R, phase, i));
    // Must come before the atom line, which prints the multiplicity set here.
    Set_Site(R, phase, a);
    // The symmetry file gets the site details only when JSY is 1; the listing is written in either
    // case.
    if (Global(R).JSY == 1) Write_Site_Information(R, phase, a);
    Put(Listing_Unit, "(1X,A,1X,A,12X,5F10.5,7X,4I5)",
        ORBX_Kit::Padded_To_Width(a.Atom_Label, Atom_Param_Record::Label_Width),
        ORBX_Kit::Padded_To_Width(a.Typ, Atom_Param_Record::Typ_Width),
        Slot_Range(a.Atom_Values, 1, 5), a.In, a.Fin, a.Spc, a.Site_Multiplicity);
    Put(Listing_Unit, "(17X,A,5F10.5)", "Codes: ", Slot_Range(a.Atom_Codes, 1, 5));
    Write_Atom_Extra_Lines(R, a);
  }
}

// Lists each atom as two pairs of lines, values above codes, and as a side effect records in the
// phase which propagation vectors its magnetic atoms use.
void Internal::Write_Magnetic_Atoms(Data_Model::Engine_Records& R, int phase) {
  Phase_Record& ph = Phase(R, phase);
  std::string label = " Imm-> ";
  if (ph.Isy == Symmetry_Input::Basis_Functions || ph.Hel == Helix_Kind::Real_Space)
    label = "       ";
  // Tested last so that it overrides both labels above, whatever Isy and Hel say.
  if (std::abs(ph.JBT) == Phase_Job::Magnetic_Spherical) label = "P9-15->";
  for (int i = 1; i <= ph.Nat; ++i) {
    Atom_Param_Record& a = Atom(R, Atom_Number(R, phase, i));
    Set_Site(R, phase, a);
    Put(Listing_Unit, "(1X,A,1X,A,3X,I4,2X,I2,1X,8F10.5)",
        ORBX_Kit::Padded_To_Width(a.Atom_Label, Atom_Param_Record::Label_Width),
        ORBX_Kit::Padded_To_Width(a.Typ, Atom_Param_Record::Typ_Width), a.Mag, a.Vek,
        Slot_Range(a.Atom_Values, 1, 8));
    Put(Listing_Unit, "(17X,A,8F10.2)", "Codes: ", Slot_Range(a.Atom_Codes, 1, 8));
    // Slot 12 is printed after slot 15, because the headings put its column at the end of the row.
    // The code line below uses the same order, so each code stands under its value.
    Put(Listing_Unit, "(17X,A,7F10.5)", label,
        Slots_Of(a.Atom_Values, {9, 10, 11, 13, 14, 15, 12}));
    Put(Listing_Unit, "(17X,A,7F10.5)",
        "Codes: ", Slots_Of(a.Atom_Codes, {9, 10, 11, 13, 14, 15, 12}));
    // Only atoms with a nonzero Mag count, and a Vek outside 1 to N_EQ is ignored, which keeps the
    // index inside K_Used. Flags are only set here, never cleared.
    if (a.Mag != 0 && a.Vek >= 1 && a.Vek <= N_EQ) ph.K_Used[a.Vek] = 1;
  }
}

// The heading of the magnetic kinds (one write).
void Internal::Write_Magnetic_Heading(Data_Model::Engine_Records& R, int phase) {
  const Phase_Record& ph = Phase(R, phase);
  const int a = std::abs(ph.JBT);
  if (a == 10)
    return Put(Listing_Unit, "(/,A,/,A)", " => Initial parameters ==>",
               " Atom    Ntyp  Imag  Ikv      x         y         z         B         occ.     "
               "Icod  Spc  Mult");
  if (a == 15)
    return Put(Listing_Unit, "(/,A,/,A)", " => Initial parameters ==>",
               " Atom    Ntyp  Imag  Ikv      x         y         z         B         occ.     "
               "Icod   Mult ");
  // The narrower case stands before the plain magnetic one, which would otherwise catch
  // basis-function phases too. The same holds below for the real-space helix and the other phases
  // with negative JBT.
  if (ph.JBT == Phase_Job::Magnetic && ph.Isy == Symmetry_Input::Basis_Functions)
    return Put(Listing_Unit, "(/,A,/,A,/,A)",
               " => Initial parameters (Ci-> Coefficients of basis vectors) ==>",
               " Atom    Ntyp   R-Mag          x         y         z         B      occ.       C1 "
               "       C2        C3 ",
               "                              C4        C5        C6        C7        C8       C9"
               "     MagPhase");
  if (ph.JBT == Phase_Job::Magnetic)
    return Put(Listing_Unit, "(/,A,/,A,/,A)", " => Initial parameters ==>",
               " Atom    Ntyp   R-Mag          x         y         z         B      occ.      Mxr "
               "      Myr       Mzr",
               "                             Mxi       Myi       Mzi       b11       b22      b33"
               "    Magnetic Phase");
  if (ph.JBT == -Phase_Job::Magnetic && ph.Hel == Helix_Kind::Real_Space)
    return Put(Listing_Unit, "(/,A,/,A,/,A)", " => Initial parameters ==>",
               " Atom    Ntyp   R-Mag          x         y         z         B      occ.       Mr "
               "       Mi        Chi",
               "                            Phi       Theta    unused       b11       b22      b33"
               "    Mag-Phase");
  if (ph.JBT == -Phase_Job::Magnetic)
    return Put(Listing_Unit, "(/,A,/,A,/,A)", " => Initial parameters ==>",
               " Atom    Ntyp   R-Mag          x         y         z         B      occ.      Momr"
               "     Phir     Thetr",
               "                             Moi       Phi       Thi       b11       b22      b33"
               "    Magnetic Phase");
  // The last case; a kind that matches none of the tests gets no heading.
  if (a == 5)
    Put(Listing_Unit, "(/,A,/,A,/,A)", " => Initial parameters ==>",
        " Atom   Ntyp   R-Mag          x         y         z         B      occ.       Mom     "
        "Theta     Phase  ",
        "                            THETA       PHI       P11       P13       P14       P15     "
        "  P12");
}

// Chooses the listing by phase kind. The order of the tests matters: a phase with Shubnikov
// symmetry is listed as an ordinary one even if its JBT is magnetic, because the first branch
// takes it before the magnetic branches are reached.
void Internal::Write_Initial_Atoms(Data_Model::Engine_Records& R, int phase) {
  const Phase_Record& ph = Phase(R, phase);
  const int a = std::abs(ph.JBT);
  if (ph.JBT == Phase_Job::Crystal_Structure || a == 2 || a == 6 ||
      ph.Isy == Symmetry_Input::Shubnikov) {
    Write_Ordinary_Atoms(R, phase);
    if (a == 6) Write_Symmetry_Modes(R, phase);
  } else if (a == 4) {
    Write_Rigid_Body_Atoms(R, phase);
  } else if (a == 10 || a == 15) {
    Write_Magnetic_Heading(R, phase);
    Write_Combined_Atoms(R, phase);
  } else if (ph.JBT == Phase_Job::Magnetic || ph.JBT == -Phase_Job::Magnetic || a == 5) {
    Write_Magnetic_Heading(R, phase);
    Write_Magnetic_Atoms(R, phase);
  } else {
    // The remaining kinds use the magnetic line layout without a heading.
    Write_Magnetic_Atoms(R, phase);
  }
}

void Phase_Atom_Setup(Data_Model::Engine_Records& R, int phase) {
  Phase_Record& ph = Phase(R, phase);
  const int a = std::abs(ph.JBT);
  // Leaves before the tolerance is changed, so nothing has to be restored. Intensity-based profile
  // matching is skipped even when it has atoms, the scale-based kind only when it has none.
  if (a == Phase_Job::Profile_Matching_Intensities ||
      (a == Phase_Job::Profile_Matching_Scale && ph.Nat == 0))
    return;
  // JBT is compared with its sign for a crystal structure but by absolute value for the other
  // kinds. Symmetry-mode phases need the radii only when a bond-valence output is asked for.
  if (ph.JBT == Phase_Job::Crystal_Structure || a == Phase_Job::Rigid_Body ||
      a == Phase_Job::Nuclear_Magnetic ||
      (a == Phase_Job::Symmetry_Modes && (ph.Jdi == Coordinate_Output::Bond_Valence_Restraints ||
                                          ph.Jdi == Coordinate_Output::Bond_Valence)))
    for (int i = 1; i <= ph.Nat; ++i) {
      Atom_Param_Record& at = Atom(R, Atom_Number(R, phase, i));
      at.Covalent_Radius =
          ORBX_Element_Data::Covalent_Radius_Of(Element_And_Mass_Factor(at).symbol);
    }
  // Set_Site, called while listing, runs under this tolerance. An early return added between here
  // and the reset would leave it in force for later code.
  ORBX_Numerics::Set_Comparison_Tolerance(Listing_Tolerance);
  // The listing comes before the layer scaling, so coordinates still in angstrom are printed as
  // they were given.
  Write_Initial_Atoms(R, phase);
  if (std::abs(ph.Jdi) == Coordinate_Output::Multiple_Cell) Write_Multiple_Cell(R, phase);
  if (ph.JBT == Phase_Job::Crystal_Structure || a == 4 || a == 6 || a == 10) {
    Scale_Layer_Coordinates(R, phase);
    Write_Cell_Content(R, phase);
  }
  ORBX_Numerics::Reset_Comparison_Tolerance();
}

// Convenience form that works on the shared engine records.
void Phase_Atom_Setup(int phase) { Phase_Atom_Setup(Data_Model::Records(), phase); }

// The transformation of the multiple cell (|Jdi| 2).
void Internal::Write_Multiple_Cell(Data_Model::Engine_Records& R, int phase) {
  const Phase_Record& ph = Phase(R, phase);
  Put(Listing_Unit, "(A)", " => Transformation Matrix for Multiple Cell coordinate calculations: ");
  // The sign of Jdi selects the convention. The caller has already checked its absolute value, so
  // the other branch stands for the negative code.
  Put(Listing_Unit, "(A)",
      ph.Jdi == Coordinate_Output::Multiple_Cell
          ? "    International Tables convention :   (a',b',c') = (a, b, c) . M "
          : "    Transpose of International Tables convention :   (a',b',c')t = M . (a, b, c)t  ");
  // Each row holds one matrix row followed by the matching component of the origin shift.
  for (int i = 1; i <= 3; ++i)
    Put(Listing_Unit, "(3F6.1,F8.5)", ph.Cell_Transformation(i, 1), ph.Cell_Transformation(i, 2),
        ph.Cell_Transformation(i, 3), ph.Cell_Transformation_Origin[i]);
}

// Layer coordinates given in angstrom along the layer axis become
// fractions of the cell length, once; the control-file writer turns them
// back.
void Internal::Scale_Layer_Coordinates(Data_Model::Engine_Records& R, int phase) {
  Phase_Record& ph = Phase(R, phase);
  const int axis = ph.Layer_Axis;
  // An axis outside 1 to 3 means there is nothing to convert, and the flag stops a second
  // conversion.
  if (axis < 1 || axis > 3 || ph.Layer_In_Fractions) return;
  const float length = ph.Phase_Cell.lengths[static_cast<std::size_t>(axis - 1)];
  // Returns with the flag still unset, so a later call can convert once the cell has a length.
  if (length == 0.0f) return;
  // Without this mark a repeated call would divide again: with a length of 20, a coordinate of 5.0
  // becomes 0.25, and a second pass would make it 0.0125.
  ph.Layer_In_Fractions = true;
  for (int i = 1; i <= ph.Nat; ++i) {
    Atom_Param_Record& at = Atom(R, Atom_Number(R, phase, i));
    // Outside rigid-body phases the coordinate sits in slots 1 to 3. In rigid-body phases only
    // atoms whose label passes Rigid_Body_Flag are scaled, and in slots 12 to 14: axis 3 changes
    // slot 14. The other atoms of such a phase keep their values.
    if (std::abs(ph.JBT) != Phase_Job::Rigid_Body)
      at.Atom_Values[axis] /= length;
    else if (Rigid_Body_Flag(at.Atom_Label))
      at.Atom_Values[11 + axis] /= length;
  }
}

}  // namespace Run_Setup
