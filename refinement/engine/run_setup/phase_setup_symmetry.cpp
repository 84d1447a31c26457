// The symmetry block of a phase: the group of its symbol or the operators
// of the control file, with the magnetic and displacement matrices or the
// basis functions of each operator.  The operation texts and the lattice
// descriptions are the library's (its rotation catalogue and centring
// texts).
#include <cstdlib>
#include <string>

#include "engine/data_model/basis_functions.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/phase_record.h"
#include "engine/run/run_messages.h"
#include "engine/run_setup/phase_setup.h"
#include "phase_setup_internal.h"
#include "symmetry/orbx_space_groups.h"
#include "text_math/kit_text.h"

namespace Run_Setup {

using namespace Data_Model;
using namespace Internal;
namespace sg = ORBX_Space_Groups;

namespace {

// Texts are padded to these widths before printing, so that what follows them lines up.
constexpr std::size_t Kept_Centrosymmetry_Width = 25;
constexpr std::size_t Hexagonal_Form_Width = 19;
constexpr std::size_t Cubic_Form_Width = 13;
constexpr int Cubic_Proper_Rotations = 24;

constexpr std::string_view Operator_Heading = "  No.  IT   Symmetry symbol    Rotation part";
constexpr std::string_view Translation_Heading = "     Associated Translation";

// The moment form of a matrix code: cubic entries for |code| up to 24,
// hexagonal ones above.  (The text chooses the hexagonal table for
// |code| = 24 as well, which would read row 0 of it: code 24 is the cubic
// rotation (-z,-y,-x).)
std::string Moment_Form(int code) {
  // A negative code is the inverted operation, stored 24 entries further on in the cubic table and
  // 12 further on in the hexagonal one. Code 5 reads cubic entry 5 and -5 entry 29; code 30 reads
  // hexagonal entry 6 and -30 entry 18.
  const int a = std::abs(code);
  if (a <= Cubic_Proper_Rotations)
    return std::string(sg::Catalogue_Operation_Texts(code < 0 ? a + 24 : a, false).Moment);
  return std::string(sg::Catalogue_Operation_Texts(code < 0 ? a - 12 : a - 24, true).Moment);
}

// The same operation acting on a displacement: "( Dx, Dy, Dz)".
std::string Displacement_Form(int code) {
  // Only the capital M of each component is exchanged, so signs and lower-case axis letters stay
  // as the catalogue has them.
  std::string form = Moment_Form(code);
  for (char& c : form)
    if (c == 'M') c = 'D';
  return form;
}

// Unlike Moment_Form, the table is chosen by the axes of the phase and not by the size of the
// index. Index -5 on cubic axes gives entry 29, and index 30 on hexagonal axes gives entry 6. On
// hexagonal axes a positive index must therefore be at least 25 to reach entry 1.
void Write_Operator(int unit, const Phase_Record& ph, int f, bool hexagonal) {
  const int g = ph.SymOp_Index[f];
  const int it = hexagonal ? (g >= 0 ? g - 24 : std::abs(g) - 12) : (g >= 0 ? g : std::abs(g) + 24);
  const sg::Catalogue_Operation op = sg::Catalogue_Operation_Texts(it, hexagonal);
  const Real3& t = ph.SymOp_Trans[f];
  Put(unit, "(I4,A,I2,A,A14,A,A14,A,3F8.4,A)", f, ": (", it, ") ", std::string(op.Element), " --> ",
      std::string(op.Coordinates), " + {", t[1], t[2], t[3], "}");
}

void Write_Basis_Vectors(Data_Model::Engine_Records& R, int unit, int phase, int f) {
  const Phase_Record& ph = Phase(R, phase);
  // The matrices of all phases follow one another in the third index of the basis tables, so those
  // of the earlier phases are skipped first. MagMat can be negative, hence the absolute value:
  // after phases with MagMat 2 and -1, this phase starts at position 4.
  int before = 0;
  for (int j = 1; j < phase; ++j) before += std::abs(Phase(R, j).MagMat);
  const Basis_Functions& b = Basis(R);
  // Prints one row of vectors, taking three components for each basis function; the parameter is
  // generic so that the real and the imaginary table share it. The format puts six vectors on the
  // first line and the next six, indented, on the line below.
  const auto line = [&](std::string_view label, const auto& table, int rep) {
    Items items;
    items.Text(label);
    for (int i = 1; i <= ph.N_Bas; ++i)
      items.Text("(")
          .Real(table(1, i, rep, f))
          .Real(table(2, i, rep, f))
          .Real(table(3, i, rep, f))
          .Text(") ");
    items.Put(unit, "(1X,A,6(A,3F8.4,A),/,26X,6(A,3F8.4,A))");
  };
  for (int o = 1; o <= std::abs(ph.MagMat); ++o) {
    line("  Basis Vectors (Real) : ", b.BASR, before + o);
    // The sign of MagMat tells whether there are imaginary parts; its size is the number of
    // matrices.
    if (ph.MagMat < 0) line("  Basis Vectors (Imag) : ", b.BASI, before + o);
  }
}

}  // namespace

// Besides printing, this changes state: in the space-group branch it sets Laue and Cen of the
// phase, and in both branches it sets the library's hexagonal flag. Code that reads these values
// depends on the call having been made.
void Write_Phase_Symmetry(Data_Model::Engine_Records& R, int phase, int unit) {
  Phase_Record& ph = Phase(R, phase);
  const bool magnetic = Is_Magnetic_Phase(ph.JBT);
  const bool basis = magnetic && ph.Isy == Symmetry_Input::Basis_Functions;
  const std::string symbol = ORBX_Kit::Padded_To_Width(ph.SG_Symbol, Phase_Record::SG_Symbol_Width);
  bool hexagonal = false;
  // With operators from the file, Laue and Cen are taken as they stand in the record; otherwise
  // they are derived from the space group found for the symbol.
  if (ph.Isy != Symmetry_Input::Symbol) {
    Put(unit, "(/,A,/)", " => Symmetry operators read from file");
    Put(unit, "(A,I3,A,I3,/)", "  => NUMSPG:", ph.Laue, " NMAGR:", ph.MagMat);
    Put(unit, "(A,I4)", " -> The multiplicity of the general position is:", ph.Nsym);
    Put(unit, "(A,A20)", " -> The structure is treated as",
        ph.Cen == Centrosymmetry::Acentric ? " non-centrosymmetric" : " centrosymmetric");
    Put(unit, "(/,A,A)", Operator_Heading, Translation_Heading);
    hexagonal = Data_Model::Hexagonal_Axes(ph.Laue);
  } else {
    const sg::SpaceGroup_Record& g = ph.Phase_SpaceGroup;
    ph.Laue = sg::Laue_Class_Number(g.Laue_Class);
    // A centrosymmetry code of 0 is raised to 1, so Cen is at least 1 after this branch.
    ph.Cen = std::max(g.Centrosymmetry_Code, 1);
    const std::string kept =
        ORBX_Kit::Padded_To_Width(g.Centrosymmetry_Text, Kept_Centrosymmetry_Width);
    Put(unit, "(/,A,A)", " => Symmetry information on space group: ", symbol);
    // Group number 0 stands for a symbol without a space group. Laue and Cen have already been
    // overwritten when this is tested.
    if (g.Group_Number == 0)
      Run_Services::Fatal_Stop(" Space Group Symbol " + std::string(ORBX_Kit::Trim(symbol)) +
                               " is illegal: reflections cannot be generated!");
    // The call leaves its result in the library's shared Current_Lattice_Centring, so it must come
    // before the code is read. Codes count from 1 and the text table from 0; a code outside 1 to 8
    // prints a blank lattice type.
    sg::Lattice_Centring_Vectors(symbol);
    const int code = sg::Current_Lattice_Centring.Code;
    const std::string lattice =
        code >= 1 && code <= 8 ? std::string(sg::Centring_Texts[static_cast<std::size_t>(code - 1)])
                               : std::string();
    Put(unit, "(A,I4)", " -> The multiplicity of the general position is:", g.Multiplicity);
    Put(unit, "(A,A)", " -> The space group is ", kept);
    Put(unit, "(A,A51)", " -> Lattice type", ORBX_Kit::Padded_To_Width(lattice, 51));
    Put(unit, "(A,/)", " -> Reduced set of symmetry operators:");
    Put(unit, "(A,A)", Operator_Heading, Translation_Heading);
    hexagonal = g.Hexagonal_Axes;
  }
  // The flag belongs to the library and not to the phase: it keeps the axes of the phase written
  // last.
  sg::Hexagonal_Axes_Flag = hexagonal;

  const std::size_t form_width = hexagonal ? Hexagonal_Form_Width : Cubic_Form_Width;
  for (int f = 1; f <= ph.Nsym; ++f) {
    Write_Operator(unit, ph, f, hexagonal);
    // Basis functions take the place of the matrices, so the displacement and moment lines are
    // skipped for this operator.
    if (basis) {
      Write_Basis_Vectors(R, unit, phase, f);
      continue;
    }
    if (std::abs(ph.JBT) == Phase_Job::Displacement_Modes)
      for (int i = 1; i <= ph.DepMat; ++i)
        Put(unit, "(4X,A,I2,A,A,A,F12.4)", "  (", i,
            "): ", ORBX_Kit::Padded_To_Width(Displacement_Form(ph.DispOp_Index(i, f)), form_width),
            " DPhas: ", ph.DPhas(i, f));
    // MagMat is used here with its sign, so zero or a negative value prints no moment lines.
    if (magnetic)
      for (int i = 1; i <= ph.MagMat; ++i)
        Put(unit, "(4X,A,I2,A,A,A,F12.4)", "  (", i,
            "): ", ORBX_Kit::Padded_To_Width(Moment_Form(ph.MagOp_Index(i, f)), form_width),
            " MPhas: ", ph.MPhas(i, f));
  }

  if (basis) {
    Put(unit, "(/,A)", " => Real(0)-Imaginary(1) indicators of basis functions coefficients");
    Items items;
    // Each function supplies five items, matching the five fields of the repeated format group;
    // function 2 with flag 1 prints as C2:1.
    for (int i = 1; i <= ph.N_Bas; ++i)
      items.Text("  C")
          .Integer(i)
          .Text(":")
          .Integer(ph.Coef_Imag_Flags[i])
          .Text(hexagonal ? "  " : ",");
    items.Put(unit, "(4X,9(A,I1,A,I1,A))");
  }

  // The entry of the last operator speaks for the whole phase. The guard avoids reading entry 0
  // when there are no operators, and a value other than 1 or -1 prints nothing.
  const int reversal = ph.Nsym >= 1 ? ph.Time_Reversal[ph.Nsym] : 0;
  if (reversal == -1) Put(unit, "(/,A,/)", " => The magnetic structure is non-centrosymmetric");
  if (reversal == 1) Put(unit, "(/,A,/)", " => The magnetic structure is centrosymmetric");
}

void Write_Phase_Symmetry(int phase, int unit) {
  Write_Phase_Symmetry(Data_Model::Records(), phase, unit);
}

}  // namespace Run_Setup
