// The displacement ellipsoid of an atom: principal mean-square
// displacements and axes in the phase's Cartesian frame, the equivalent
// isotropic U and B, and the r.m.s. amplitudes with the angles of the axes
// to the cell edges.
#include <algorithm>
#include <cmath>

#include "engine/data_model/phase_record.h"
#include "engine/results/cycle_results.h"
#include "engine/run_services/run_files.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/kit_math.h"
#include "text_math/orbx_numerics.h"
#include "text_math/orbx_vector_algebra.h"

namespace Results {

void Displacement_Eigen_Analysis(Data_Model::Engine_Records& R, int phase,
                                 const std::array<float, 6>& beta) {
  namespace va = ORBX_Vector_Algebra;
  const ORBX_Cell::Cell_Type& cell = Data_Model::Phase(R, phase).Phase_Cell;
  const auto& M = cell.Cr_Orth_cel;
  // beta = 2 pi^2 (a*_i a*_j U_ij): the crystal tensor, still times 1e4.
  va::Real_Matrix3 b{};
  const int row[6] = {0, 1, 2, 0, 0, 1}, col[6] = {0, 1, 2, 1, 2, 2};
  for (int n = 0; n < 6; ++n)
    b[row[n]][col[n]] = b[col[n]][row[n]] =
        beta[static_cast<std::size_t>(n)] * 0.5f / ORBX_Kit::Pi_sp / ORBX_Kit::Pi_sp;
  va::Real_Matrix3 t{}, u{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) t[i][j] += M[i][k] * b[k][j];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) u[i][j] += t[i][k] * M[j][k];
  // Off-diagonal terms below the precision of the diagonal come from the
  // rounding of the cell matrix (cos 90 is not 0 in single precision); in
  // a degenerate tensor they would turn the axes by 45 degrees, so they go.
  const float scale = std::max({std::abs(u[0][0]), std::abs(u[1][1]), std::abs(u[2][2])});
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (i != j && std::abs(u[i][j]) < 1.0e-6f * scale) u[i][j] = 0.0f;
  // A diagonal tensor has the Cartesian axes as its principal axes; the
  // Jacobi rotations would turn a degenerate pair of them by 45 degrees
  // (any basis of the pair is one of eigenvectors), so they are not run.
  va::Real_Vector3 lambda{u[0][0], u[1][1], u[2][2]};
  va::Real_Matrix3 e{{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}};
  if (u[0][1] != 0.0f || u[0][2] != 0.0f || u[1][2] != 0.0f) va::Jacobi_Diagonalize3(u, lambda, e);
  for (float& l : lambda) l *= 1.0e-4f;

  const int listing = Run_Services::Run_File_Unit(2);
  const auto out = [listing](const std::string& line) { File_Units::Write_Line(listing, line); };
  out("");
  out("    U-Eigen Value (A**2) ----      Eigen vector(Orth. syst.)");
  for (int i = 0; i < 3; ++i)
    out(Format_IO::Write("(5x,f10.5,a,3(1x,f10.5))", lambda[i], "          ----", e[0][i], e[1][i],
                         e[2][i]));
  bool positive = true;
  va::Real_Vector3 rms{};
  for (int i = 0; i < 3; ++i) {
    if (lambda[i] < 0.0f) {
      out("");
      out("   -> Matrix U non-positive definite! ");
      positive = false;
    } else {
      rms[i] = std::sqrt(lambda[i]);
    }
  }
  const float u_equiv = (lambda[0] + lambda[1] + lambda[2]) / 3.0f;
  out("");
  out(Format_IO::Write("(a,f8.4)", "    Isotropic temperature factor Uequiv(A**2): ", u_equiv));
  out(Format_IO::Write("(a,f8.4)", "    Isotropic temperature factor Bequiv(A**2): ",
                       8.0f * 9.869604401089358f * u_equiv));
  out("");
  if (!positive) return;
  out("     R.M.S. in ANGSTROMS ------       Angles with A, B, C");
  for (int i = 0; i < 3; ++i) {
    float angle[3];
    for (int j = 0; j < 3; ++j) {
      const float length = cell.lengths[static_cast<std::size_t>(j)];
      float c = 0.0f;
      for (int k = 0; k < 3; ++k) c += e[k][i] * M[k][j] / length;
      angle[j] = ORBX_Numerics::Arccos_Degrees_sp(std::clamp(c, -1.0f, 1.0f));
    }
    out(Format_IO::Write("(5x,f10.5,a,3(1x,f10.3))", rms[i], "          ----", angle[0], angle[1],
                         angle[2]));
  }
  out(" ");
}

}  // namespace Results
