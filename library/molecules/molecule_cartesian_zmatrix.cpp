// Cartesian coordinates to a Z-matrix.
//
// Atom 1 (0, 0, 0) with no references, atom 2 its distance to atom 1, atom 3
// its distance and angle to atoms 1 and 2 (bonded to atom 1 when its N1 is
// 1, else to atom 2), every later atom its distance to N1, the angle at N1
// towards N2 and the torsion of the chain atom, N1, N2, N3
// (Zmatrix_Point_Coordinates).  A positioned molecule is re-oriented to the
// frame in which Zmatrix_to_Cartesian rebuilds it (atom 1 at the origin,
// atom 2 on +x, atom 3 in the xy plane) and its centre moved onto atom 1, so
// that its fractional atoms stay where they were.
#include <cmath>

#include "geometry_maps/orbx_geometry.h"
#include "orbx_molecules_internal.h"
#include "text_math/orbx_vector_algebra.h"

namespace ORBX_Molecules {

namespace {

using Internal::Fail;
using Internal::Length;
using Internal::Minus;

constexpr float Origin_Tolerance = 1e-5f;  // squared distance of atom 1 from the origin, Å²

Vec3 Times(const Mat3& m, const Vec3& v) {
  Vec3 r{};
  for (int j = 0; j < 3; ++j) r[j] = m[j][0] * v[0] + m[j][1] * v[1] + m[j][2] * v[2];
  return r;
}

std::string Atom_Text(const Molecule_Record& mol, int i) {
  return mol.Atom_Names[static_cast<std::size_t>(i - 1)];
}

// The orientation and centre of a positioned molecule after its atoms are
// expressed in the frame of atoms 1, 2 and 3; false after a failure.
bool Reorient(Molecule_Record& w, const std::vector<Vec3>& p, const ORBX_Cell::Cell_Type* cell) {
  Mat3 m = w.Euler_Matrix;
  if (!w.Euler_Matrix_Set) {
    Molecule_Rotation_Matrix(w.Orientation_Type, w.Orientation[0], w.Orientation[1],
                             w.Orientation[2], m);
  }
  const Vec3 a = Minus(p[1], p[0]);
  const float la = Length(a);
  const Vec3 e1{a[0] / la, a[1] / la, a[2] / la};
  Vec3 e3 = ORBX_Vector_Algebra::Vector_Cross_Product(e1, Minus(p[2], p[0]));
  const float l3 = Length(e3);
  e3 = {e3[0] / l3, e3[1] / l3, e3[2] / l3};
  const Vec3 e2 = ORBX_Vector_Algebra::Vector_Cross_Product(e3, e1);
  // R = M F, the columns of F being e1, e2, e3.
  const Vec3 e[3] = {e1, e2, e3};
  Mat3 r{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      r[i][j] = m[i][0] * e[j][0] + m[i][1] * e[j][1] + m[i][2] * e[j][2];
    }
  }
  w.Euler_Matrix = r;
  w.Euler_Matrix_Set = true;
  // A matrix that is not a rotation (a stored one) leaves the angles as
  // they were; the geometry module's flag tells.
  ORBX_Geometry::Get_PhiTheChi(r, w.Orientation[0], w.Orientation[1], w.Orientation[2], "D");
  const Vec3& p1 = p[0];
  if (cell) {
    // Atom 1 in the crystal: Centre + Orth_Cr * M * p1.
    const Vec3 f = Times(cell->Orth_Cr_cel, Times(m, p1));
    for (int k = 0; k < 3; ++k) w.Centre[k] += f[k];
  } else if (p1[0] * p1[0] + p1[1] * p1[1] + p1[2] * p1[2] > Origin_Tolerance) {
    Fail(
        "Error in Cartesian_to_Zmatrix: First atom not at the origin => a cell has to be "
        "provided ");
    return false;
  }
  return true;
}

}  // namespace

void Cartesian_to_Zmatrix(Molecule_Record& mol, Molecule_Record* new_mol,
                          const ORBX_Cell::Cell_Type* cell, std::optional<float> dmin,
                          std::optional<float> dmax) {
  static constexpr Internal::Conversion_Texts texts{
      "Cartesian_to_Zmatrix",
      "Error in Cartesian_to_Zmatrix: the input molecule is not in Cartesian coordinates",
      "Error in Cartesian_to_Zmatrix: Not atoms are defined",
      "Error in Cartesian_to_Zmatrix: The optional variable was not dimensioned!"};
  if (Internal::Result_Is_Input(mol, new_mol, texts.routine)) return;
  if (new_mol) Internal::Empty_Molecule(*new_mol);
  if (mol.Coordinates_Type != 'C') return Fail(texts.wrong_kind);
  if (mol.N_Atoms < 1) return Fail(texts.no_atoms);
  if (mol.N_Atoms < 3) return Fail("Error in Cartesian_to_Zmatrix: You need at least three atoms");
  if (!mol.Connectivity_Valid) {
    Connectivity(mol, dmin, dmax);
    if (Molecules_Error) return Fail("Error in Cartesian_to_Zmatrix: the connectivity is wrong");
    mol.Connectivity_Valid = true;
  }
  Internal::Run_Conversion(mol, new_mol, 'C', 'Z', texts, [&](Molecule_Record& w) {
    const std::vector<Vec3> p = mol.Atom_Coords;
    auto& z = w.Atom_Coords;
    auto& conn = w.Atom_Connectivity;
    const int n = w.N_Atoms;
    auto undefined = [&](int i) {
      Fail("Error in Cartesian_to_Zmatrix: coincident or collinear reference atoms for atom: " +
           Atom_Text(mol, i));
      return false;
    };
    const float d12 = Length(Minus(p[1], p[0]));
    z[0] = {0, 0, 0};
    conn[0] = {0, 0, 0};
    z[1] = {d12, 0, 0};
    conn[1] = {1, 0, 0};
    const bool on_1 = conn[2][0] == 1;
    const Vec3 a = on_1 ? Minus(p[2], p[0]) : Minus(p[2], p[1]);
    const Vec3 b = on_1 ? Minus(p[1], p[0]) : Minus(p[0], p[1]);
    if (!(Length(a) > 0.0f) || !(d12 > 0.0f) || !std::isfinite(Length(a)) || !std::isfinite(d12)) {
      return undefined(3);
    }
    z[2] = {Length(a), Internal::Angle_Between(a, b), 0};
    conn[2] = on_1 ? std::array<int, 3>{1, 2, 0} : std::array<int, 3>{2, 1, 0};
    if (w.Is_Positioned) {
      if (!Internal::Frame_Defined(p[0], p[1], p[2])) return undefined(3);
      if (!Reorient(w, p, cell)) return false;
    }
    for (int i = 4; i <= n; ++i) {
      const auto& j = conn[static_cast<std::size_t>(i - 1)];
      if (j[0] == 0 || j[1] == 0 || j[2] == 0) {
        Fail("Error in Cartesian_to_Zmatrix: the connectivity is wrong for atom: " +
             Atom_Text(mol, i));
        return false;
      }
      for (int r : j) {
        if (r < 1 || r > n) {
          Fail("Error in Cartesian_to_Zmatrix: a reference atom is not in the molecule for atom: " +
               Atom_Text(mol, i));
          return false;
        }
      }
      const Vec3& A = p[std::size_t(j[0] - 1)];
      const Vec3& B = p[std::size_t(j[1] - 1)];
      const Vec3& C = p[std::size_t(j[2] - 1)];
      Vec3& out = z[static_cast<std::size_t>(i - 1)];
      // Collinear references leave the torsion to the dihedral's own
      // value for a chain without a plane (a linear molecule keeps its
      // atoms); only a zero distance, which has no angle, is refused.
      if (!Zmatrix_Point_Coordinates(out, p[std::size_t(i - 1)], A, B, C)) return undefined(i);
    }
    return true;
  });
}

}  // namespace ORBX_Molecules
