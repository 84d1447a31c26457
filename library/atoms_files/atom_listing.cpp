// Listing of an atom list for people.
#include <cmath>

#include "orbx_atoms_internal.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/kit_math.h"
#include "text_math/orbx_vector_algebra.h"

namespace ORBX_Atoms {

namespace {

// Returns exactly width characters: longer text is cut, shorter text is filled with blanks on the
// right. With width 4, "Fe" becomes "Fe" and two blanks, so the listing's columns don't depend on
// text length.
std::string Padded(std::string_view text, std::size_t width) {
  std::string s(text.substr(0, width));
  s.resize(width, ' ');
  return s;
}

// The info text after two blanks, or nothing when it is blank.
std::string Info_Tail(std::string_view info) {
  // Only a blank info is dropped. The record's default text "None" is not blank, so it does appear
  // at the end of an atom's line.
  const std::string_view t = Internal::Trim_Right(info);
  return t.empty() ? std::string() : "  " + std::string(t);
}

// Expects the tensor in its beta form, whatever form the atom is stored in; Write_Atom_List_Info
// converts it first. The eigenvalues found here are mean-square displacements along the
// ellipsoid's axes, so their square roots are the r.m.s. amplitudes in angstrom.
void Principal_Axes(int unit, const Aniso6& beta, const ORBX_Cell::Cell_Type& cell) {
  constexpr double Two_Pi2 = 2.0 * ORBX_Kit::Pi * ORBX_Kit::Pi;
  // The six values come in the order 11, 22, 33, 12, 13, 23. Each off-diagonal one fills two
  // mirrored places, so index 3 (the 12 term) goes to [0][1] and [1][0], which gives the symmetric
  // matrix the diagonalisation needs.
  const float b[3][3] = {
      {beta[0], beta[3], beta[4]}, {beta[3], beta[1], beta[5]}, {beta[4], beta[5], beta[2]}};
  // Uc = C (beta / 2 pi^2) C^T: the displacement tensor in the Cartesian frame.
  ORBX_Vector_Algebra::Real_Matrix3 uc{};
  const auto& c = cell.Cr_Orth_cel;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      // The nine products are summed in double and rounded to float only when the element is
      // stored.
      double s = 0.0;
      for (int k = 0; k < 3; ++k) {
        for (int l = 0; l < 3; ++l) s += c[i][k] * (b[k][l] / Two_Pi2) * c[j][l];
      }
      uc[i][j] = static_cast<float>(s);
    }
  }
  ORBX_Vector_Algebra::Real_Vector3 lambda{};
  ORBX_Vector_Algebra::Real_Matrix3 vectors{};
  ORBX_Vector_Algebra::Jacobi_Diagonalize3(uc, lambda, vectors);
  File_Units::Write_Line(
      unit,
      "               U-Eigen Value(A**2) ----       Eigen vector(Orth. syst.)     R.M.S "
      "(Angstroms)");
  for (int i = 0; i < 3; ++i) {
    // Eigenvector i is column i of the matrix, not row i, so its components are gathered across
    // the three rows.
    const Vec3 v{vectors[0][i], vectors[1][i], vectors[2][i]};
    // A negative eigenvalue has no real root, so that axis gets a warning in place of an r.m.s.
    // value. Zero takes the other branch and prints an amplitude of 0.
    if (lambda[i] < 0.0f) {
      File_Units::Write(unit, "(t16,f10.5,a,3(1x,f10.5),a)", lambda[i], "          --- ", v,
                        "   -> Matrix U non-positive definite!");
    } else {
      File_Units::Write(unit, "(t16,f10.5,a,3(1x,f10.5),a,f14.5)", lambda[i], "          ---(", v,
                        ")", std::sqrt(lambda[i]));
    }
  }
  // The mean of the eigenvalues is a third of the trace, which the rotation to principal axes
  // leaves unchanged. Eigenvalues 0.01, 0.02 and 0.03 give Uequiv 0.0200, and B = 8 pi^2 U then
  // gives 1.5791.
  const float u_equiv = (lambda[0] + lambda[1] + lambda[2]) / 3.0f;
  File_Units::Write(unit, "(a,f8.4)",
                    "               Isotropic temperature factor Uequiv(A**2): ", u_equiv);
  File_Units::Write(unit, "(a,f8.4)", "               Isotropic temperature factor Bequiv(A**2): ",
                    static_cast<float>(8.0 * 9.869604401089358 * u_equiv));
  File_Units::Write_Line(unit, "");
}

}  // namespace

void Write_Atom_List_Info(const Atom_Array& atoms, std::optional<int> level_in,
                          std::optional<int> unit_in, const ORBX_Cell::Cell_Type* cell) {
  const int level = level_in.value_or(0);
  const int unit = unit_in.value_or(File_Units::Stdout_Unit);
  auto line = [unit](std::string_view text) { File_Units::Write_Line(unit, text); };
  // Bounded by both the count and the stored records, so a natoms raised above the vector's size
  // cannot index past its end; a negative count becomes 0.
  const int n = std::max(0, std::min<int>(atoms.natoms, static_cast<int>(atoms.atom.size())));
  if (n == 0) {
    line("");
    line("  => No atoms provided!");
    line("");
    return;
  }
  line("");
  line("        Atoms information:");
  line("        ------------------");
  line("");
  // Any level other than 0 or 1 skips this table, while the anisotropic table below is still
  // written.
  if (level == 0 || level == 1) {
    if (level == 0) {
      line("    Atom      Chem        x/a       y/b       z/c       Biso     Occ       Mult");
      line("    " + std::string(75, '='));
    } else {
      line(
          "    Atom      Chem        x/a       y/b       z/c       Biso      Occ     Moment    "
          "Charge   Active   Mult");
      line("    " + std::string(102, '='));
    }
    for (int i = 0; i < n; ++i) {
      const Atom_Record& a = atoms.atom[i];
      const std::string label = Padded(a.label, Label_Width);
      const std::string chem = Padded(a.chem_symbol, Chem_Symbol_Width);
      if (level == 0) {
        line(Format_IO::Write("(t5,a,t16,a,t21,5f10.4,i9)", label, chem, a.x, a.biso, a.occ,
                              a.mult) +
             Info_Tail(a.info));
      } else {
        // The seven reals are the three coordinates, then biso, occ, moment and charge. In the
        // Active column an inactive atom shows "-" and an active one a blank.
        line(Format_IO::Write("(t5,a,t16,a,t21,7f10.4,t96,a1,i9)", label, chem, a.x, a.biso, a.occ,
                              a.moment, a.charge, a.active ? " " : "-", a.mult) +
             Info_Tail(a.info));
      }
    }
  }
  bool any_aniso = false;
  for (int i = 0; i < n; ++i) any_aniso = any_aniso || atoms.atom[i].thermal_type == "aniso";
  if (!any_aniso) return;
  line("");
  line("");
  line("    Atom       Type      T_11        T_22        T_33        T_12        T_13        T_23");
  line("    " + std::string(85, '='));
  for (int i = 0; i < n; ++i) {
    const Atom_Record& a = atoms.atom[i];
    if (a.thermal_type != "aniso") continue;
    const std::string label = Padded(a.label, Label_Width);
    auto first = [&](std::string_view kind, const Aniso6& v) {
      File_Units::Write(unit, "(t5,a,t16,a,6f12.6)", label, kind, v);
    };
    auto next = [&](std::string_view kind, const Aniso6& v) {
      File_Units::Write(unit, "(t16,a,6f12.6)", kind, v);
    };
    // Principal_Axes reads this only when a cell is given, and with a cell each branch that gets
    // that far has filled it.
    Aniso6 beta{};
    if (a.u_type == "beta") {
      first(a.u_type, a.u);
      beta = a.u;
      if (cell) {
        next("U_ij", ORBX_Cell::Aniso_Beta_to_U(a.u, *cell));
        next("B_ij", ORBX_Cell::Aniso_Beta_to_B(a.u, *cell));
      }
    } else if (a.u_type == "u_ij") {
      first("u_ij", a.u);
      // U and B differ only by a constant factor, so this conversion needs no cell; those to and
      // from beta depend on the cell and wait for one.
      next("B_ij", ORBX_Cell::Aniso_U_to_B(a.u));
      if (cell) {
        beta = ORBX_Cell::Aniso_U_to_Beta(a.u, *cell);
        next("Beta", beta);
      }
    } else if (a.u_type == "b_ij") {
      first("b_ij", a.u);
      next("U_ij", ORBX_Cell::Aniso_B_to_U(a.u));
      if (cell) {
        beta = ORBX_Cell::Aniso_B_to_Beta(a.u, *cell);
        next("Beta", beta);
      }
    } else {
      // An "aniso" atom whose u_type is none of the three, such as the default "none", gets no
      // lines, and no axes are computed from the zero beta.
      continue;
    }
    if (cell) Principal_Axes(unit, beta, *cell);
  }
}

}  // namespace ORBX_Atoms
