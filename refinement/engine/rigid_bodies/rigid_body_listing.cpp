// The listings of the rigid-body groups: the TLS block of a listed TLS
// group (its tensors, T in A^2, L in degrees^2, S in A degrees) and the
// principal axes of T and L.
#include <cmath>
#include <string>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/phase_record.h"
#include "engine/run/run_fault.h"
#include "engine/run/run_messages.h"
#include "engine/run_services/run_files.h"
#include "engine/run_services/run_observer.h"
#include "rigid_bodies_internal.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_numerics.h"
#include "text_math/orbx_vector_algebra.h"

namespace Rigid_Bodies {

namespace {

// Stored L tensors stay in radians squared and are multiplied by this when printed, so an element
// of 0.001 appears as about 3.28 degrees squared.
constexpr float Degrees_Squared = 3282.8064f;  // (180/pi)^2
// Scales S for printing: its angular part enters to the first power, so S takes this factor where
// L takes the square.
constexpr float Degrees = 57.29578f;

void Put(int unit, const std::string& line) { File_Units::Write_Line(unit, line); }

// Cuts as well as pads: a text longer than the width loses its tail, which keeps the columns after
// it in place.
std::string Pad_To(std::string s, std::size_t width) {
  s.resize(width, ' ');
  return s;
}

// The eigenvalues and eigenvectors of the symmetric tensor t (11, 22, 33,
// 12, 13, 23) times `factor`, under `title`.
void Principal_Axes(const std::string& title, const std::string& label, int group,
                    const std::array<float, 6>& t, float factor, int u1, int u2, bool both) {
  namespace va = ORBX_Vector_Algebra;
  // Elements 3, 4 and 5 of t are the off-diagonal 12, 13 and 23 and go into both halves, since the
  // diagonalisation needs the full symmetric matrix. Scaling the tensor first scales the
  // eigenvalues by the same factor and leaves the axes unchanged.
  const va::Real_Matrix3 m{{{factor * t[0], factor * t[3], factor * t[4]},
                            {factor * t[3], factor * t[1], factor * t[5]},
                            {factor * t[4], factor * t[5], factor * t[2]}}};
  va::Real_Vector3 e{};
  va::Real_Matrix3 v{};
  va::Jacobi_Diagonalize3(m, e, v);
  // Exactly two characters of the label go between the brackets of the title; an empty label gives
  // two blanks.
  std::string label2 = label.substr(0, std::min<std::size_t>(2, label.size()));
  label2.resize(2, ' ');
  std::vector<std::string> lines = {
      Format_IO::Write("(a,i2,3a)", title, group, "(", label2, ")"),
      "    Eigen Value ---->    Eigen vector(Orth. syst.)"};
  // Eigenvector i is column i of v, hence the row index running along the printed line. The axes
  // appear in the order the diagonalisation returns them, with no sorting here.
  for (int i = 0; i < 3; ++i)
    lines.push_back(Format_IO::Write("(3x,f10.4,'   ----',3(1x,f10.5))", e[i], v[0][i], v[1][i],
                                     v[2][i]));
  for (const std::string& l : lines) {
    Put(u1, l);
    if (both) Put(u2, l);
  }
}

}  // namespace

// Builds the text without writing it, so the caller chooses where it goes. The upper-cased
// coordinate type selects the description, the column headings and whether a geometrical centre is
// given; an unrecognised letter still gets a full listing, with neutral headings.
std::vector<std::string> Engine_Molecule_Lines(const Engine_Molecule& m) {
  const std::string name(ORBX_Kit::Trim_Right(m.Molecule_Name));
  // The cast to unsigned char is needed because toupper is undefined for negative char values
  // other than EOF.
  const char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(m.Coordinates_Type)));
  std::vector<std::string> l = {"", "", " =>  MOLECULE of name :  " + name};
  const char* description = kind == 'C'   ? "CARTESIAN COORDINATES"
                            : kind == 'F' ? "FRACTIONAL COORDINATES"
                            : kind == 'S' ? "SPHERICAL COORDINATES"
                            : kind == 'Z' ? "Z-MATRIX"
                                          : "UNKNOWN ";
  l.push_back(std::string("            Type of Molecular description: ") + description);
  l.push_back(Format_IO::Write("(a,i3)", "                          Number of atoms: ", m.N_Atoms));
  l.push_back(Format_IO::Write("(a,3f11.5)", "         Fractional coordinates of centre: ",
                               m.Centre[0], m.Centre[1], m.Centre[2]));
  // The orientation angles are held in degrees, and the line repeats them in radians: 90 prints
  // again as 1.57080.
  constexpr double To_Radians = 0.017453292519943295;
  l.push_back(Format_IO::Write(
      "(a,3f11.5,a,3f9.5,a)", "   Orientation POLAR angles (PHI,THE,CHI): ", m.Orientation[0],
      m.Orientation[1], m.Orientation[2], " (radians:", m.Orientation[0] * To_Radians,
      m.Orientation[1] * To_Radians, m.Orientation[2] * To_Radians, ")"));
  // The three added blanks make positions 0 to 2 readable even for an empty kind. Each letter
  // counts only in its own place: "TL" lists T and L, whereas "LS" lists nothing, as its L stands
  // at position 0 and its S at position 1.
  const std::string tls = m.TLS_Kind + "   ";
  if (tls[0] == 'T')
    l.push_back(Format_IO::Write("(a,6f11.5)", "       T-tensor (T11,T22,T33,T12,T13,T23): ",
                                 m.T_Tensor));
  if (tls[1] == 'L')
    l.push_back(Format_IO::Write("(a,6f11.5)", "       L-tensor (L11,L22,L33,L12,L13,L23): ",
                                 m.L_Tensor));
  if (tls[2] == 'S') {
    const char* rows[3] = {"       S-tensor             (S11,S12,S13): ",
                           "     + Refinement codes     (S21,S22,S23): ",
                           "                            (S31,S32,S33): "};
    for (int r = 0; r < 3; ++r)
      l.push_back(Format_IO::Write("(a,3f11.5)", rows[r], m.S_Tensor[r][0], m.S_Tensor[r][1],
                                   m.S_Tensor[r][2]));
  }
  const char* header =
      kind == 'C'   ? "Atom    Type        XC          YC          ZC    N1  N2  N3      Biso        Occ "
      : kind == 'F' ? "Atom    Type        X           Y           Z     N1  N2  N3      Biso        Occ "
      : kind == 'S' ? "Atom    Type    distance      Theta       Phi     N1  N2  N3      Biso        Occ "
      : kind == 'Z' ? "Atom    Type    distance  Bond-Angle Torsion-Ang  N1  N2  N3      Biso        Occ "
                    : "Atom    Type      Coor1       Coor2       Coor3   N1  N2  N3      Biso        Occ ";
  l.push_back(std::string(28, ' ') + header);
  std::array<double, 3> sum{};
  for (int j = 0; j < m.N_Atoms; ++j) {
    const std::size_t k = static_cast<std::size_t>(j);
    const Real3& x = m.Atom_Coor[k];
    const auto& n = m.Atom_Conn[k];
    l.push_back(std::string(28, ' ') +
                Format_IO::Write("(a,2x,a,3f12.5,3i4,2f12.5)", Pad_To(m.Atom_Name[k], 6),
                                 Pad_To(m.Atom_Type[k], 4), x[0], x[1], x[2], n[0], n[1], n[2],
                                 m.Biso[k], m.Occ[k]));
    if (ORBX_Kit::Trim(m.Atom_Type[k]) != "ZE")
      for (std::size_t q = 0; q < 3; ++q) sum[q] += x[q];
  }
  // A mean is meaningful for Cartesian and fractional coordinates alone; in the spherical and
  // Z-matrix forms the three numbers are a distance and angles. The test on the atom count also
  // keeps the division from having a zero divisor.
  if ((kind == 'C' || kind == 'F') && m.N_Atoms > 0) {
    l.emplace_back("");
    l.emplace_back("");
    l.push_back(Format_IO::Write("(a,3f10.5)", "  => Geometrical centre of molecule ( " + name + " ):",
                                static_cast<float>(sum[0] / m.N_Atoms),
                                static_cast<float>(sum[1] / m.N_Atoms),
                                static_cast<float>(sum[2] / m.N_Atoms)));
  }
  l.emplace_back("");
  l.push_back("  => Euler Matrix of molecule ( " + name + " ):");
  for (const auto& row : m.Euler_Matrix)
    l.push_back(std::string(28, ' ') + Format_IO::Write("(3f10.5)", row[0], row[1], row[2]));
  return l;
}

void Write_Engine_Molecule(const Engine_Molecule& m, int unit) {
  for (const std::string& line : Engine_Molecule_Lines(m)) Put(unit, line);
}

// Writes the principal axes of both tensors to unit1 on each call, and to unit2 as well when the
// two keys are equal. Write_Tls_Block passes 1 as the second key and 1 or 0 as the first, which
// makes the summary receive the axes on the last cycle alone.
void Write_TL_Diagonalisation(const std::string& label, const std::array<float, 6>& t_tensor,
                              const std::array<float, 6>& l_tensor, int group, int unit1,
                              int unit2, int key1, int key2) {
  const bool both = key1 == key2;
  // The introduction and the closing blank line belong to unit2 only; unit1 already has the TLS
  // block in front of the axes.
  if (both) {
    Put(unit2, "");
    Put(unit2, " => TL-tensors of RBG defined for the refined phase(s) below:");
    Put(unit2, "");
  }
  // The factor 100 matches the unit in the title: a T eigenvalue of 0.0123 square angstroms prints
  // as 1.2300.
  Principal_Axes(" => Diagonalization of T-tensor(100xAngstroms**2) of RBG no.", label, group,
                 t_tensor, 100.0f, unit1, unit2, both);
  Principal_Axes(" => Diagonalization of L-tensor(degrees**2) of RBG no.", label, group, l_tensor,
                 Degrees_Squared, unit1, unit2, both);
  if (both) Put(unit2, " ");
}

// Lists the centre of mass, then T, L and S side by side as three rows, then the principal axes. T
// and L show their upper triangles with the lower places left blank, while S, which is not
// symmetric, shows all nine elements.
void Write_Tls_Block(const Group_Record& G, int group, const Mat3& W, int listing, int summary,
                     bool last_cycle) {
  // Mass_Centre is an offset from the group's Centre in orthogonal axes. W turns it into
  // fractional coordinates, so it can be added to Centre only after this product.
  const Real3 m = Times(W, G.Mass_Centre);
  Put(listing, Format_IO::Write("(a,a,3f6.3)", " ==> TLS option: coord. ", "of centre of mass:",
                                G.Centre[0] + m[0], G.Centre[1] + m[1], G.Centre[2] + m[2]));
  const auto& T = G.T;
  const auto& L = G.L;
  const auto& S = G.S;  // S11 S22 S33 S12 S13 S23 S21 S31 S32
  const float d = Degrees_Squared, s = Degrees;
  // The slashes split the format into three records, one per matrix row, and the values are
  // consumed strictly in order: 9, then 7, then 5. With the storage order of S, its second row is
  // S[6], S[1], S[5], that is S21, S22, S23. Moving one argument shifts every number after it.
  for (const std::string& l : Format_IO::Write_Records(
           "('    |',3(f6.4,' '),'|    |', 3(f6.2,' '),'|    |',3(f6.4,' '),'|',/, ' T= |       ',"
           "2(f6.4,' '),'| L= |       ',2(f6.2,' '),'| S= |', 3(f6.4,' '),'|'/"
           " '    |              ',(f6.4,' '),'|    |              ',(f6.2,' '),'|    |', "
           "3(f6.4,' '),'|')",
           T[0], T[3], T[4], d * L[0], d * L[3], d * L[4], s * S[0], s * S[3], s * S[4], T[1],
           T[5], d * L[1], d * L[5], s * S[6], s * S[1], s * S[5], T[2], d * L[2], s * S[7],
           s * S[8], s * S[2]))
    Put(listing, l);
  Write_TL_Diagonalisation(G.Label, T, L, group, listing, summary, last_cycle ? 1 : 0, 1);
}

namespace {

// A screen line: the text in a line of 150 characters.
std::string Screen_Line(std::string text) {
  // Taking the larger of the two lengths pads short texts without cutting longer ones.
  text.resize(std::max<std::size_t>(text.size(), 150), ' ');
  return text;
}

// A line on the screen and, as on the screen (150 characters), on the
// listing.
void Both(int listing, const std::string& text) {
  const std::string line = Screen_Line(text);
  Run_Services::Observer().Screen(line);
  Put(listing, line);
}

// Gives a label of exactly six characters, so the brackets and columns around it line up whatever
// the name's length.
std::string Label6(const Data_Model::Atom_Param_Record& at) {
  std::string l(Data_Model::Cut_Field(at.Atom_Label, 6));
  l.resize(6, ' ');
  return l;
}

// The TLS block's screen lines (the listing's are Write_Tls_Block's).
void Screen_Tls_Block(const Group_Record& G, const Mat3& W) {
  const Real3 m = Times(W, G.Mass_Centre);
  const auto screen = [](const std::string& l) { Run_Services::Observer().Screen(Screen_Line(l)); };
  screen(Format_IO::Write("(a,a,3f7.3)", " ==> TLS option: coord.", " of centre of mass:",
                          G.Centre[0] + m[0], G.Centre[1] + m[1], G.Centre[2] + m[2]));
  const auto& T = G.T;
  const auto& L = G.L;
  const auto& S = G.S;
  const float d = Degrees_Squared, s = Degrees;
  // Each matrix row is formatted by its own call, because Screen_Line pads one line at a time. The
  // element order and the scaling match Write_Tls_Block, so a change to either belongs in both.
  screen(Format_IO::Write(
      "(1X,2X,'|',3(f6.4,1X),'|',1X,2X,'|', 3(f6.2,1X),'|',1X,2X,'|',3(f6.4,1X),'|')", T[0], T[3],
      T[4], d * L[0], d * L[3], d * L[4], s * S[0], s * S[3], s * S[4]));
  screen(Format_IO::Write(
      "(1X,'T=|',7X,2(f6.4,1X),'|',1X,'L=|',7X,2(f6.2,1X),'|',1X,'S=|',3(f6.4,1X),'|')", T[1],
      T[5], d * L[1], d * L[5], s * S[6], s * S[1], s * S[5]));
  screen(Format_IO::Write(
      "(1X,2X,'|',14X,(f6.4,1X),'|',1X,2X,'|',14X,(f6.2,1X),'|',1X,2X,'|', 3(f6.4,1X),'|')", T[2],
      d * L[2], s * S[7], s * S[8], s * S[2]));
}

// The lines of a satellite group's atom: its distance to the first
// reference atom and, with a second reference, the angle at the first.
void Satellite_Lines(const Data_Model::Pattern_Calculation& c, const Group_Record& G, int a,
                     const Mat3& Cr, int listing) {
  namespace va = ORBX_Vector_Algebra;
  const Rigid_Body_Tables& tb = Tables();
  const Data_Model::Atom_Param_Record& at = c.atoms[a];
  const auto& v = at.Atom_Values;
  // Atom numbers start at 1 here, which leaves 0 free to mean that there is no second reference
  // atom. The first reference is used without such a test and must exist.
  const int ra1 = G.Ref_Atoms[0], ra2 = G.Ref_Atoms[1];
  const va::Real_Matrix3 M{{{Cr[0][0], Cr[0][1], Cr[0][2]},
                            {Cr[1][0], Cr[1][1], Cr[1][2]},
                            {Cr[2][0], Cr[2][1], Cr[2][2]}}};
  // The difference is taken in fractional coordinates and Cr carries it to orthogonal axes before
  // the length is measured; a length of the raw difference would ignore the cell's edges and
  // angles.
  const auto distance = [&](const Real3& p, const Real3& q) {
    return va::Transformed_Vector_Length(M, {p[0] - q[0], p[1] - q[1], p[2] - q[2]});
  };
  const Real3 x{v[1], v[2], v[3]};
  const auto zero = [&](int p, int q) {
    return " **** The distance (" + Label6(c.atoms[p]) + ")-(" + Label6(c.atoms[q]) +
           ") is zero ****";
  };
  const int na = tb.Group_Atom_Number[a], n1 = tb.Group_Atom_Number[ra1];
  // Measured from the reference position stored in the group, not from the current coordinates of
  // the reference atom, which serves here only for its label and number.
  const float d1 = distance(G.Ref1_Position, x);
  // A vanishing distance is reported but does not stop the listing; the atom's line still follows.
  if (d1 < 1e-6f) Both(listing, zero(a, ra1));
  // Made before the second reference is examined because two paths end in it: no second reference,
  // and an angle of zero.
  const std::string short_line =
      Format_IO::Write("(1x,i2,3f6.3,f8.3,a,i2,a,i2,a,f6.3,a,f6.3)", na, v[1], v[2], v[3], v[4],
                       " D(", na, "-", n1, ") :", d1, "                      RZ:",
                       tb.Atom_Spherical[a][2]);
  if (ra2 == 0) {
    Both(listing, short_line);
    return;
  }
  // With d1 from the first reference to the atom, this is the side between the two references and
  // d3 the side from the second reference to the atom. The three sides give the angle without
  // needing vectors.
  const float d2 = distance(G.Ref2_Position, G.Ref1_Position);
  if (d2 < 1e-6f) {
    Run_Services::Observer().Screen(Screen_Line(" *** PB of distance in the main chain ***"));
    Both(listing, zero(ra2, ra1));
  }
  const float d3 = distance(G.Ref2_Position, x);
  if (d3 < 1e-6f) Both(listing, zero(a, ra2));
  float angle = 0.0f;
  // Cosine rule for the angle at the first reference. Sides of 1, 1 and d3 = 2 give (1 + 1 - 4) /
  // 2 = -1, hence 180 degrees. The test avoids dividing by a zero side, and the clamp keeps
  // rounding from pushing the cosine outside the range of the arc cosine.
  if (d1 >= 1e-6f && d2 >= 1e-6f)
    angle = ORBX_Numerics::Arccos_Degrees_sp(
        std::clamp((d1 * d1 + d2 * d2 - d3 * d3) / (2.0f * d2 * d1), -1.0f, 1.0f));
  // Covers both a true zero angle and the case where a vanishing side left the initial 0 in place;
  // neither has an angle worth printing.
  if (std::abs(angle) <= 1e-7f) {
    Both(listing, short_line);
    return;
  }
  Both(listing, Format_IO::Write("(' ',i2,3f6.3,f8.3,' D(',i2,'-',i2,') :',f6.3,' (',i2,'-',i2,"
                                 "'-',i2,') :',f8.3,' RZ:',f6.3)",
                                 na, v[1], v[2], v[3], v[4], na, n1, d1, na, n1,
                                 tb.Group_Atom_Number[ra2], angle, tb.Atom_Spherical[a][2]));
}

}  // namespace

// Lists the groups and atoms of one phase, which are atoms offset + 1 to offset + natoms. The
// vector converted is indexed by that same overall atom number, not by position within the phase,
// so it must reach offset + natoms.
void Write_Group_Listing(const Data_Model::Pattern_Calculation& c, int phase, int natoms,
                         int offset, const std::vector<bool>& converted, int listing,
                         int summary) {
  Rigid_Body_Tables& tb = Tables();
  const Data_Model::Phase_Record& ph = c.phases[phase];
  const Mat3& W = ph.Phase_Cell.Orth_Cr_cel;
  const Mat3& Cr = ph.Phase_Cell.Cr_Orth_cel;
  const auto screen = [](const std::string& l) { Run_Services::Observer().Screen(Screen_Line(l)); };
  const std::string title = "Rigid-body-constraints / TLS option  Version 2.0 (January 2005)";
  const std::string credit =
      "Rigid bodies, TLS groups and Z-matrix molecules of the refined phases   ";
  // The flag is program-wide state, so later phases and later cycles do not repeat the banner.
  if (!Program_State().Banner_Printed) {
    Program_State().Banner_Printed = true;
    screen(" ");
    screen("        " + title);
    screen(" ");
    screen("    " + credit);
    screen("    " + std::string(72, '='));
    Put(listing, "");
    Put(listing, "        " + title);
    Put(listing, "");
    Put(listing, "    " + credit);
    Put(listing, "    " + std::string(72, '='));
    Put(listing, "");
  }
  // Groups_Before_Phase holds running totals: entries of 2 for this phase and 5 for the next mean
  // groups 3 to 5. Equal entries give an empty range, and the group loops then do nothing.
  const int first_group = tb.Groups_Before_Phase[phase] + 1;
  const int last_group = tb.Groups_Before_Phase[phase + 1];
  bool negative = false;
  // A negative Kind marks a group for the detailed listing; the atom loop passes over groups whose
  // Kind is zero or positive. The phase heading appears once if at least one group is marked.
  for (int g = first_group; g <= last_group; ++g) negative = negative || tb.Groups[g].Kind < 0;
  if (negative) {
    screen(" ");
    screen(Format_IO::Write("(a,i2)", "==========> Phase ", phase));
    Put(listing, "");
    Put(listing, Format_IO::Write("(a,i2)", " ==========> Phase ", phase));
  }
  for (int g = first_group; g <= last_group; ++g) {
    const Group_Record& G = tb.Groups[g];
    // The absolute value lets the mass be listed whether or not the group is marked for the
    // detailed listing.
    if (std::abs(G.Kind) != Group_Kind::From_Positions || G.Sub_Option != 1) continue;
    const Real3 m = Times(W, G.Mass_Centre);
    Put(listing, "");
    Put(listing, Format_IO::Write("(a,i2,a,f8.1,a)", " => Mass of RBG no.: ", g, " is ", G.Mass,
                                  " atomic units"));
    Put(listing, Format_IO::Write("(a,3f9.4)", " => Fractional coordinates of the Center of Mass:",
                                  G.Centre[0] + m[0], G.Centre[1] + m[1], G.Centre[2] + m[2]));
    Put(listing, "");
  }
  const char* const heading = " Nr   X     Y     Z     Biso      D     Alpha     Rz";
  for (int a = offset + 1; a <= offset + natoms; ++a) {
    const Data_Model::Atom_Param_Record& at = c.atoms[a];
    const auto& v = at.Atom_Values;
    if (tb.Group_Atom_Number[a] == 0) {
      // For an atom outside all groups the sign of this value decides: zero or positive leaves it
      // out of the listing.
      if (v[6] >= 0.0f) continue;
      Both(listing, Format_IO::Write("(1x,a,3f6.3,a,f6.3)", Label6(at), v[1], v[2], v[3],
                                     "  Biso:", v[4]));
      // Absolute values are summed so that terms of opposite sign cannot cancel. A total below
      // 1e-7 means the atom has no anisotropic terms, and its Biso line is enough.
      float sum = 0.0f;
      for (int k = 9; k <= 14; ++k) sum += std::abs(v[k]);
      if (sum < 1e-7f) continue;
      if (converted[static_cast<std::size_t>(a)])
        Both(listing, "==> Converting Uij factors into Betaij factors");
      Both(listing, Format_IO::Write("(a,6f10.5)", " Betaij: ", v[9], v[10], v[11], v[12], v[13],
                                     v[14]));
      continue;
    }
    const int g = tb.Atom_Group[a];
    const Group_Record& G = tb.Groups[g];
    const int kind = G.Kind;
    if (kind >= 0 || kind == -Group_Kind::Zmatrix) continue;
    // The group's heading is tied to its first atom, so it comes out once, just before the atom
    // rows. The atoms must therefore be visited in ascending order.
    if (G.First_Atom == a) {
      if (kind != -Group_Kind::Satellite) {
        screen(" ");
        screen(Format_IO::Write("(1x,a,a,a,i2)", "==> Standard option : rigid-body group ",
                                Label_Field(G), " Nr ", g));
        Put(listing, "");
        Put(listing, Format_IO::Write("(a,a,a,i2)", " ==> Standard option : rigid-body group ",
                                      Label_Field(G), " Nr ", g));
        if (kind == -Group_Kind::From_Positions)
          Both(listing, " ==> Generating spherical coordinates");
      } else {
        const int ra1 = G.Ref_Atoms[0], ra2 = G.Ref_Atoms[1];
        // With a single reference atom its label is printed twice, which keeps the line's layout
        // the same and avoids reading a label through index 0.
        Both(listing, Format_IO::Write("(a,a,a,i2,5a,i2)", " ==> Satellite group ",
                                       Label_Field(G), " Nr ", g,
                                       "  -> reference atoms : (", Label6(c.atoms[ra1]), ",",
                                       Label6(c.atoms[ra2 == 0 ? ra1 : ra2]), ") of group Nr ",
                                       G.Main));
      }
      Both(listing, Format_IO::Write("(a,a,a,3f6.3,a,f6.3,a,f6.3,a,f6.3)", " ", Label_Field(G),
                                     " :", G.Centre[0], G.Centre[1], G.Centre[2], "    Theta :",
                                     G.Theta, "  Phi :", G.Phi, "  Chi :", G.Chi));
      if (kind == -Group_Kind::Tls) {
        // The last argument is true when the current cycle equals the requested number of cycles,
        // which sends the principal axes to the summary too.
        Write_Tls_Block(G, g, W, listing, summary, c.global.Current_Cycle == c.global.NCY);
        Screen_Tls_Block(G, W);
      }
      // Satellite rows name their distance and angle within the line itself, so the column
      // headings would not fit them.
      if (kind != -Group_Kind::Satellite) {
        Put(listing, heading);
        screen(heading);
      }
    }
    if (kind == -Group_Kind::Satellite) {
      Satellite_Lines(c, G, a, Cr, listing);
      continue;
    }
    // The three values stand under the D, Alpha and Rz columns of the heading.
    const Real3& sp = tb.Atom_Spherical[a];
    const std::string line = Format_IO::Write("(1x,i2,3f6.3,4f8.3)", tb.Group_Atom_Number[a], v[1],
                                              v[2], v[3], v[4], sp[0], sp[1], sp[2]);
    screen(line);
    Put(listing, Screen_Line(line));
  }
}

// Writes an ATOM line with the coordinates and a BETA line with the six anisotropic terms for each
// atom that has a displacement source: its own values outside a group, or the TLS tensors of its
// group.
void Write_Ort_File(const Data_Model::Pattern_Calculation& c, int phase, int natoms, int offset,
                    const std::string& code) {
  const Rigid_Body_Tables& tb = Tables();
  const Mat3& W = c.phases[phase].Phase_Cell.Orth_Cr_cel;
  std::vector<std::string> lines;
  for (int i = 1; i <= natoms; ++i) {
    const int a = offset + i;
    const Data_Model::Atom_Param_Record& at = c.atoms[a];
    const auto& v = at.Atom_Values;
    std::array<float, 6> beta{};
    if (tb.Group_Atom_Number[a] == 0) {
      beta = {v[9], v[10], v[11], v[12], v[13], v[14]};
    } else {
      Real3 r{};
      // Tls_Group_Of also supplies r, the position at which the tensors are evaluated below. A
      // result of 0 leaves the atom out of the file entirely, and i still advances: if atom 3 is
      // left out, the numbers go from 2 to 4.
      const int cg = Tls_Group_Of(a, r);
      if (cg == 0) continue;
      const Group_Record& T = tb.Groups[cg];
      // T, L and S are first combined into the displacement tensor at r, which is then carried to
      // the crystal axes through W. The diagonal and upper elements are picked in the order 11,
      // 22, 33, 12, 13, 23, the same as for an atom outside a group.
      const Mat3 B = Crystal_Tensor(W, Tls_Displacement(T.T, T.L, T.S, r));
      // This is 2 times pi squared, the usual factor from mean-square displacements to beta terms.
      const float t = 19.739208802178716f;
      beta = {t * B[0][0], t * B[1][1], t * B[2][2], t * B[0][1], t * B[0][2], t * B[1][2]};
    }
    std::string species(Data_Model::Cut_Field(at.Typ, 2));
    species.resize(2, ' ');
    lines.push_back(Format_IO::Write("(a,a,i2,3f8.5)", "ATOM      ", species, i, v[1], v[2], v[3]));
    lines.push_back(Format_IO::Write("(a,a,i2,1x,6f8.5)", "BETA      ", species, i, beta[0],
                                     beta[1], beta[2], beta[3], beta[4], beta[5]));
  }
  // A code of "run" and phase 2 give run2.ort, so each phase has its own file. All lines are ready
  // before the write starts, and a failed write ends the run with the file name and the reason.
  const std::string name = code + std::to_string(phase) + ".ort";
  if (!File_Units::Write_Replacing(name, lines))
    Run_Services::Fatal_Stop(" => Error writing file: " + name + " " + File_Units::Last_Error());
}

}  // namespace Rigid_Bodies
