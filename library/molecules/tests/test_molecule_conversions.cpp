// Tests of the molecule conversions: against numpy, scipy and ase
// (tools/molecules/make_conversion_reference.py, data in tests/data), the
// worked examples of each conversion, the shared contract of their failures,
// and the refusal of reference atoms that leave a frame undefined.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "molecules/orbx_molecules.h"
#include "molecules/tests/reference_blocks.h"

namespace {

using namespace ORBX_Molecules;
using Molecules_Test::Rows;

using Molecules_Test::Matrix;

ORBX_Cell::Cell_Type Reference_Cell() {
  return Molecules_Test::Reference_Cell("conversion_reference.txt");
}

// Hands on the reference that the shared loader returns, so the rows a test holds, such as ref or
// placed, are not copies. Each name selects one block of the same reference data.
const Molecules_Test::Rows& Block(const std::string& name) {
  return Molecules_Test::Block("conversion_reference.txt", name);
}

// A molecule of the given kind with atoms at the given coordinates (and, for
// a Z-matrix, the references of columns 4 to 6).
Molecule_Record Molecule(char kind, const Rows& rows) {
  Molecule_Record m;
  Setup_Molecule_Arrays(m, static_cast<int>(rows.size()));
  m.Molecule_Name = "test";
  m.Coordinates_Type = kind;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    m.Atom_Names[i] = "A" + std::to_string(i + 1);
    m.Atom_Types[i] = "C";
    // Each atom gets its own value, 0.5, 1.5, 2.5 and so on, like its own name, so that a
    // whole-record comparison notices atoms that changed places.
    m.Atom_Biso[i] = 0.5f + static_cast<float>(i);
    m.Atom_Occ[i] = 1.0f;
    for (std::size_t k = 0; k < 3; ++k) m.Atom_Coords[i][k] = static_cast<float>(rows[i][k]);
    // Rows of three numbers carry coordinates only and leave the connectivity as
    // Setup_Molecule_Arrays made it. The first rows of the worked Z-matrices are written that way.
    if (rows[i].size() >= 6) {
      for (std::size_t k = 0; k < 3; ++k)
        m.Atom_Connectivity[i][k] = static_cast<int>(rows[i][3 + k]);
    }
  }
  return m;
}

// Places the molecule by its three angles and its centre and leaves Euler_Matrix_Set alone, so a
// conversion has to work out the matrix itself. The orientation letter also picks the block: 'E'
// reads orientation_E and 'P' reads orientation_P, while the centre is the same for both.
void Place(Molecule_Record& m, char orientation) {
  m.Is_Positioned = true;
  m.Orientation_Type = orientation;
  const auto& a = Block(std::string("orientation_") + orientation)[0];
  m.Orientation = {static_cast<float>(a[0]), static_cast<float>(a[1]), static_cast<float>(a[2])};
  const auto& c = Block("centre")[0];
  m.Centre = {static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2])};
}

void Expect_Coords(const Molecule_Record& m, const Rows& expected, double tolerance,
                   const std::string& what) {
  // A wrong number of atoms ends this helper before the loop could index past the end of
  // Atom_Coords. ASSERT_EQ returns from the helper alone, so the calling test goes on after the
  // failure.
  ASSERT_EQ(m.N_Atoms, static_cast<int>(expected.size())) << what;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    for (std::size_t k = 0; k < 3; ++k) {
      EXPECT_NEAR(m.Atom_Coords[i][k], expected[i][k], tolerance)
          << what << ", atom " << i + 1 << ", component " << k + 1;
    }
  }
}

double Distance(const Vec3& a, const Vec3& b) {
  // One side is widened to double before the subtraction, so the difference is not rounded to
  // float first.
  return std::hypot(double(a[0]) - b[0], double(a[1]) - b[1], double(a[2]) - b[2]);
}

// Spherical coordinates compared through the positions they give, so that
// the azimuth of an atom near the z axis does not count.
Rows Cartesian_Of_Spherical(const Rows& s) {
  Rows c;
  for (const auto& r : s) {
    // Columns are radius, polar angle from z and azimuth, both angles in degrees. For example {1,
    // 90, 90} gives (0, 1, 0) up to rounding.
    const double t = r[1] * M_PI / 180, p = r[2] * M_PI / 180;
    c.push_back(
        {r[0] * std::sin(t) * std::cos(p), r[0] * std::sin(t) * std::sin(p), r[0] * std::cos(t)});
  }
  return c;
}

// Works on its own copy, so the caller's spherical record stays usable for the next conversion.
// Only the coordinates change: Coordinates_Type still says spherical, and the result is meant for
// Expect_Coords, not for another conversion.
Molecule_Record Spherical_As_Cartesian(Molecule_Record m) {
  for (Vec3& x : m.Atom_Coords) {
    const double t = x[1] * M_PI / 180, p = x[2] * M_PI / 180;
    // The braces build a complete vector from the old x before it is assigned, so x[0] is still
    // the radius in all three components.
    x = {float(x[0] * std::sin(t) * std::cos(p)), float(x[0] * std::sin(t) * std::sin(p)),
         float(x[0] * std::cos(t))};
  }
  return m;
}

using Molecules_Test::Stale_Flag;

// Two atoms with non-zero coordinates, so that a result record which a failing call did not touch
// cannot pass for an emptied one.
Molecule_Record Filled_Result() { return Molecule('C', {{1, 2, 3}, {4, 5, 6}}); }

// What a refused conversion leaves in its result record: a default record whose two type letters
// are null characters. A record that was merely set up again is compared with a plain
// Molecule_Record instead.
Molecule_Record Emptied() {
  Molecule_Record m;
  m.Orientation_Type = '\0';
  m.Coordinates_Type = '\0';
  return m;
}

// Tests on this fixture start with a clear error state and must end with one. A test that provokes
// a failure on purpose therefore has to call Reset_Error_Molecules before it returns. The contract
// tests use plain TEST because they may finish with the flag set.
class MoleculeConversions : public ::testing::Test {
 protected:
  void SetUp() override { Reset_Error_Molecules(); }
  void TearDown() override { EXPECT_FALSE(Molecules_Error) << Molecules_Error_Message; }
};

TEST_F(MoleculeConversions, ZmatrixToCartesianMatchesNumpyAndAse) {
  Molecule_Record z = Molecule('Z', Block("zmatrix"));
  Molecule_Record c;
  Zmatrix_to_Cartesian(z, &c);
  Expect_Coords(c, Block("zmatrix_cartesian"), 1e-4, "Z-matrix to Cartesian");
  EXPECT_EQ(c.Coordinates_Type, 'C');
  EXPECT_EQ(z, Molecule('Z', Block("zmatrix")));  // the input is left as it was
  // ase builds the same geometry from the torsions with their sign changed.
  const Rows& ase = Block("ase_positions");
  // Distances between all pairs of atoms do not depend on the frame or on a mirror image, so they
  // can be compared although the torsion signs differ. The handedness itself is checked by the
  // coordinates compared above.
  for (std::size_t i = 0; i < ase.size(); ++i) {
    for (std::size_t j = i + 1; j < ase.size(); ++j) {
      const Vec3 a{float(ase[i][0]), float(ase[i][1]), float(ase[i][2])};
      const Vec3 b{float(ase[j][0]), float(ase[j][1]), float(ase[j][2])};
      EXPECT_NEAR(Distance(c.Atom_Coords[i], c.Atom_Coords[j]), Distance(a, b), 1e-4)
          << "atoms " << i + 1 << ", " << j + 1;
    }
  }
}

TEST_F(MoleculeConversions, PlacedMoleculeBetweenFractionalCartesianAndSphericalMatchesNumpy) {
  const auto cell = Reference_Cell();
  // The same molecule is placed once by Euler and once by polar angles, then taken from Z-matrix
  // to fractional, to Cartesian and back, and to spherical and back. Each step starts from the
  // result of an earlier one, so an early failure can show up again further down.
  for (char kind : {'E', 'P'}) {
    const std::string what(1, kind);
    const Rows& placed = Block("placed_fractional_" + what);
    Molecule_Record z = Molecule('Z', Block("zmatrix"));
    Place(z, kind);
    Molecule_Record f;
    Zmatrix_to_Fractional(z, cell, &f);
    Expect_Coords(f, placed, 1e-5, "Z-matrix to fractional " + what);
    EXPECT_TRUE(f.Euler_Matrix_Set);
    EXPECT_FALSE(z.Euler_Matrix_Set);  // the input keeps its own state

    Molecule_Record c;
    // f already carries the matrix stored by the first conversion, so this call and those after it
    // can use that matrix rather than the angles. Undoing the placement must bring back the frame
    // of the Z-matrix, with atom 1 at the origin.
    Fractional_to_Cartesian(f, cell, &c);
    Expect_Coords(c, Block("zmatrix_cartesian"), 1e-4, "fractional to Cartesian " + what);
    Molecule_Record back;
    Cartesian_to_Fractional(c, cell, &back);
    Expect_Coords(back, placed, 1e-5, "Cartesian to fractional " + what);

    Molecule_Record s;
    Fractional_to_Spherical(f, cell, &s);
    EXPECT_EQ(s.Coordinates_Type, 'S');
    Expect_Coords(Spherical_As_Cartesian(s), Block("zmatrix_cartesian"), 1e-4,
                  "fractional to spherical " + what);
    Molecule_Record f2;
    Spherical_to_Fractional(s, cell, &f2);
    Expect_Coords(f2, placed, 1e-5, "spherical to fractional " + what);
    // In place, and the chain equals its two steps.
    Molecule_Record in_place = s;
    Spherical_to_Fractional(in_place, cell);
    // The whole records are compared without a tolerance: converting in place, converting into a
    // result record and taking the two steps by hand must agree to the last bit, in the matrix and
    // the type letters as well as the coordinates.
    EXPECT_EQ(in_place, f2);
    Molecule_Record stepwise = s;
    Spherical_to_Cartesian(stepwise);
    Cartesian_to_Fractional(stepwise, cell);
    EXPECT_EQ(stepwise, f2);
  }
}

TEST_F(MoleculeConversions, CartesianAndSphericalMatchNumpyAndRoundTrip) {
  Molecule_Record c = Molecule('C', Block("zmatrix_cartesian"));
  Molecule_Record s;
  Cartesian_to_Spherical(c, &s);
  const Rows& ref = Block("zmatrix_spherical");
  Expect_Coords(Spherical_As_Cartesian(s), Cartesian_Of_Spherical(ref), 1e-4, "spherical");
  // Atom 1 lies at the origin, where the angles are a convention and not a measurement, so the
  // direct comparison starts with the second atom. The azimuth is left to the comparison of
  // positions above, because it loses its meaning near the z axis.
  for (std::size_t i = 1; i < ref.size(); ++i) {
    EXPECT_NEAR(s.Atom_Coords[i][0], ref[i][0], 1e-4);
    EXPECT_NEAR(s.Atom_Coords[i][1], ref[i][1], 1e-3);  // degrees
  }
  Spherical_to_Cartesian(s);
  Expect_Coords(s, Block("zmatrix_cartesian"), 1e-4, "back to Cartesian");
}

TEST_F(MoleculeConversions, UnplacedFractionalMoleculeTakesTheFrameOfItsFirstAtoms) {
  const auto cell = Reference_Cell();
  Molecule_Record f = Molecule('F', Block("unplaced_fractional"));
  // The copy is converted in place while f stays fractional for the spherical route below. Both
  // routes have to end at the same reference positions.
  Molecule_Record c = f;
  Fractional_to_Cartesian(c, cell);
  Expect_Coords(c, Block("unplaced_cartesian"), 1e-4, "unplaced to Cartesian");
  Molecule_Record s;
  Fractional_to_Spherical(f, cell, &s);
  Expect_Coords(Spherical_As_Cartesian(s), Block("unplaced_cartesian"), 1e-4,
                "unplaced to spherical");
}

TEST_F(MoleculeConversions, RotationMatrixIsTheIntrinsicZyzRotation) {
  for (const auto& name : {"rotation_P", "rotation_E"}) {
    for (const auto& [n, rows] : Molecules_Test::Reference_Blocks("conversion_reference.txt")) {
      if (n != name) continue;
      Mat3 m{};
      // The last letter of the block name, P or E, doubles as the orientation type. The first row
      // of the block holds the three angles, and the expected matrix is read with an offset of one
      // row to skip them.
      Molecule_Rotation_Matrix(n.back(), float(rows[0][0]), float(rows[0][1]), float(rows[0][2]),
                               m);
      const Mat3 expected = Matrix(rows, 1);
      for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(m[i][j], expected[i][j], 1e-6) << n;
      }
    }
  }
}

TEST_F(MoleculeConversions, InternalFrameKeepsDistancesAndHandedness) {
  const Molecule_Record c = Molecule('C', Block("zmatrix_cartesian"));
  // The molecule is rotated and then shifted by 1.5 along each axis, so that no atom starts in the
  // frame being tested and the call has real work to do.
  Molecule_Record turned = c;
  Mat3 r{};
  Molecule_Rotation_Matrix('P', 123, 77, -41, r);
  for (Vec3& x : turned.Atom_Coords) {
    // The old position is kept because x is overwritten one component at a time while all three
    // old components are still needed.
    const Vec3 o = x;
    for (int i = 0; i < 3; ++i) x[i] = r[i][0] * o[0] + r[i][1] * o[1] + r[i][2] * o[2] + 1.5f;
  }
  for (auto refs : {std::array<int, 3>{1, 2, 3}, {4, 2, 6}, {5, 1, 2}}) {
    Molecule_Record out;
    Mat3 a{};
    Fix_Orient_Cartesian(turned, &out, refs[0], refs[1], refs[2], &a);
    ASSERT_FALSE(Molecules_Error) << Molecules_Error_Message;
    // The matrix must be a proper rotation. A determinant of -1 would mean a mirrored molecule,
    // which the distances compared below could not reveal.
    const double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                       a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                       a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    EXPECT_NEAR(det, 1.0, 1e-5);
    // These checks define the frame: the first reference atom is the origin, the second lies on
    // the x axis, and the third lies in the xy plane on the side of positive y.
    EXPECT_EQ(out.Atom_Coords[0], (Vec3{0, 0, 0}));
    EXPECT_NEAR(out.Atom_Coords[1][1], 0, 1e-5);
    EXPECT_NEAR(out.Atom_Coords[2][2], 0, 1e-5);
    EXPECT_GT(out.Atom_Coords[2][1], 0);
    // The atoms in their new order: the three references first.
    std::vector<int> order{refs[0], refs[1], refs[2]};
    // The remaining atoms follow in their old order. For the references {4, 2, 6} the new order is
    // 4, 2, 6, 1, 3, 5.
    for (int k = 1; k <= 6; ++k) {
      if (std::find(order.begin(), order.end(), k) == order.end()) order.push_back(k);
    }
    const Vec3 r1 = turned.Atom_Coords[std::size_t(refs[0] - 1)];
    for (std::size_t i = 0; i < 6; ++i) {
      const Vec3& p = out.Atom_Coords[i];
      const Vec3& q = turned.Atom_Coords[std::size_t(order[i] - 1)];
      EXPECT_EQ(out.Atom_Names[i], turned.Atom_Names[std::size_t(order[i] - 1)]);
      for (int k = 0; k < 3; ++k) {
        // The columns of a are the new axes expressed in the old frame, so r1 + a p must lead from
        // the new position p back to the old position q. This fixes the direction of the returned
        // matrix: its transpose would fail here for a general rotation.
        EXPECT_NEAR(r1[k] + a[k][0] * p[0] + a[k][1] * p[1] + a[k][2] * p[2], q[k], 1e-5);
      }
      for (std::size_t j = 0; j < 6; ++j) {
        EXPECT_NEAR(Distance(p, out.Atom_Coords[j]),
                    Distance(q, turned.Atom_Coords[std::size_t(order[j] - 1)]), 1e-5);
      }
    }
  }
}

// The worked examples of the conversions.
TEST_F(MoleculeConversions, ZmatrixWorkedExamples) {
  // Atom 3 bonded to atom 1 or to atom 2.
  for (int n1 : {1, 2, 0, 3}) {
    // Only the reference 1 bonds atom 3 to atom 1; 2, 0 and 3 all give the bond to atom 2. With
    // length 1.2 and angle 120, atom 1 as the partner gives x = 1.2 cos 120 = -0.6, and atom 2
    // gives x = 1.5 + 0.6 = 2.1; y is 1.2 sin 120 = 1.0392 in both cases. The position (9, 9, 9)
    // given for atom 1 is ignored.
    Molecule_Record z = Molecule('Z', {{9, 9, 9}, {1.5, 0, 0}, {1.2, 120, 0, double(n1), 0, 0}});
    Zmatrix_to_Cartesian(z);
    const Vec3 expected = n1 == 1 ? Vec3{-0.6f, 1.0392f, 0} : Vec3{2.1f, 1.0392f, 0};
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(z.Atom_Coords[2][k], expected[k], 1e-4) << n1;
    EXPECT_EQ(z.Atom_Coords[0], (Vec3{0, 0, 0}));
    // The conversion also writes the references it used back into the record: atom 2 refers to
    // atom 1, and atom 3 to its partner and then the other atom, even where the input had zeros.
    EXPECT_EQ(z.Atom_Connectivity[1], (std::array<int, 3>{1, 0, 0}));
    EXPECT_EQ(z.Atom_Connectivity[2],
              (n1 == 1 ? std::array<int, 3>{1, 2, 0} : std::array<int, 3>{2, 1, 0}));
  }
  struct Torsion {
    double phi;
    Vec3 at;
  };
  for (const Torsion& t :
       {Torsion{90, {1, 1, -1}}, Torsion{-90, {1, 1, 1}}, Torsion{0, {0, 1, 0}},
        Torsion{180, {2, 1, 0}}, Torsion{-180, {2, 1, 0}}, Torsion{270, {1, 1, -1}}}) {
    // Atoms 1 to 3 come out at (0, 0, 0), (1, 0, 0) and (1, 1, 0). Atom 4 is bonded to atom 3 at a
    // right angle, so a torsion of 0 puts it on the side of atom 1 at (0, 1, 0), 180 on the
    // opposite side at (2, 1, 0), and 90 below the plane at (1, 1, -1).
    Molecule_Record z =
        Molecule('Z', {{0, 0, 0}, {1, 0, 0}, {1, 90, 0, 2, 0, 0}, {1, 90, t.phi, 3, 2, 1}});
    Zmatrix_to_Cartesian(z);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(z.Atom_Coords[3][k], t.at[k], 1e-5) << t.phi;
  }
  // Not to the four decimals printed: the positions themselves, to 1e-4.
  Molecule_Record z = Molecule('Z', {{0, 0, 0},
                                     {1.5, 0, 0},
                                     {1.5, 109.5, 0, 2, 1, 0},
                                     {1.5, 109.5, 60, 3, 2, 1},
                                     {1.2, 120, -60, 3, 2, 1},
                                     {1.5, -109.5, 60, 3, 2, 1},
                                     {7, 8, 9, 3, 0, 1}});
  Zmatrix_to_Cartesian(z);
  // Atom 3 has x = 1.5 - 1.5 cos 109.5 = 2.0007 and y = 1.5 sin 109.5 = 1.4140. Atom 6 repeats
  // atom 4 with a negative bond angle and must land on the same place. Atom 7 has a zero among its
  // references, so its numbers are taken as a finished position and stay (7, 8, 9).
  Expect_Coords(z,
                {{0, 0, 0},
                 {1.5, 0, 0},
                 {2.0007, 1.4140, 0},
                 {1.5014, 2.1220, -1.2245},
                 {1.7112, 2.1530, 0.9000},
                 {1.5014, 2.1220, -1.2245},
                 {7, 8, 9}},
                1e-4, "109.5 degrees");
}

TEST_F(MoleculeConversions, SphericalAndFractionalWorkedExamples) {
  struct Case {
    Vec3 cartesian, spherical;
  };
  // The origin gets both angles zero, and an atom on the z axis gets azimuth zero. The azimuth is
  // signed, so (0, -1, 0) gives -90 and not 270, while (-1, 0, 0) gives 180. For (3, 4, 0) the
  // radius is 5, the polar angle 90 and the azimuth the arc tangent of 4/3, 53.1301 degrees.
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 0}},         {{0, 0, 2}, {2, 0, 0}},
      {{0, 0, -2}, {2, 180, 0}},      {{1, 0, 0}, {1, 90, 0}},
      {{0, 1, 0}, {1, 90, 90}},       {{-1, 0, 0}, {1, 90, 180}},
      {{0, -1, 0}, {1, 90, -90}},     {{1, 1, 1}, {1.7320508f, 54.73561f, 45}},
      {{3, 4, 0}, {5, 90, 53.1301f}},
  };
  for (const Case& c : cases) {
    Molecule_Record m = Molecule('C', {{c.cartesian[0], c.cartesian[1], c.cartesian[2]}});
    Cartesian_to_Spherical(m);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(m.Atom_Coords[0][k], c.spherical[k], 1e-4);
  }
  // A cubic cell of 10 Å; placed means Euler angles (0, 0, 0) about (0.5, 0.5, 0.5).
  ORBX_Cell::Cell_Type cube;
  // Cr_Orth_cel takes fractional to Cartesian coordinates and Orth_Cr_cel takes them back, so the
  // two must be inverse to each other: 0.1 of the cell edge is 1 Å.
  cube.Cr_Orth_cel = {{{10, 0, 0}, {0, 10, 0}, {0, 0, 10}}};
  cube.Orth_Cr_cel = {{{0.1f, 0, 0}, {0, 0.1f, 0}, {0, 0, 0.1f}}};
  // The angles keep the zeros of a new record and no matrix is marked as stored, so
  // expect_identity also shows that the conversion computed the matrix from the angles and kept
  // it.
  auto placed = [](Molecule_Record m) {
    m.Is_Positioned = true;
    m.Orientation_Type = 'E';
    m.Centre = {0.5f, 0.5f, 0.5f};
    return m;
  };
  const Mat3 identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  auto expect_identity = [&](const Molecule_Record& m) {
    EXPECT_TRUE(m.Euler_Matrix_Set);
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) EXPECT_NEAR(m.Euler_Matrix[i][j], identity[i][j], 1e-6);
    }
  };
  // Radius 1 at polar angle 90 and azimuth 0 is (1, 0, 0) Å, which is 0.1 in fractions of the
  // cell; with the centre added it becomes (0.6, 0.5, 0.5).
  Molecule_Record s = placed(Molecule('S', {{1, 90, 0}}));
  Spherical_to_Fractional(s, cube);
  Expect_Coords(s, {{0.6, 0.5, 0.5}}, 1e-6, "spherical to fractional");
  expect_identity(s);
  Molecule_Record z = placed(Molecule('Z', {{0, 0, 0}, {1, 0, 0}, {1, 90, 0, 1, 0, 0}}));
  Zmatrix_to_Fractional(z, cube);
  Expect_Coords(z, {{0.5, 0.5, 0.5}, {0.6, 0.5, 0.5}, {0.5, 0.6, 0.5}}, 1e-6, "Z to fractional");
  Molecule_Record f = Molecule('F', {{0, 0, 0}, {0.1, 0, 0}, {0, 0.1, 0}});
  Fractional_to_Spherical(f, cube);
  Expect_Coords(f, {{0, 0, 0}, {1, 90, 0}, {1, 90, 90}}, 1e-5, "unplaced to spherical");
  // Without a placement the frame comes from the atoms, and no orientation matrix may be recorded
  // as if the angles had supplied it.
  EXPECT_FALSE(f.Euler_Matrix_Set);
  Molecule_Record one = placed(Molecule('F', {{0.6, 0.5, 0.5}}));
  Fractional_to_Spherical(one, cube);
  Expect_Coords(one, {{1, 90, 0}}, 1e-5, "placed to spherical");
  expect_identity(one);
  // Not placed: into the frame of atoms 1, 2, 3, wherever they lie.
  for (const Rows& at : {Rows{{0, 0, 0}, {0.1, 0, 0}, {0, 0.1, 0}},
                         Rows{{0.1, 0.1, 0.1}, {0.2, 0.1, 0.1}, {0.1, 0.2, 0.1}}}) {
    // In the second set all atoms are shifted by 0.1 along each axis. Subtracting atom 1 removes
    // the shift, so both sets give the same Cartesian positions.
    Molecule_Record m = Molecule('F', at);
    Fractional_to_Cartesian(m, cube);
    Expect_Coords(m, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 1e-6, "unplaced");
  }
  // Polar angles (90, 0, 0): the offset turned by the transpose, (0, -1, 0).
  Molecule_Record polar = placed(Molecule('F', {{0.6, 0.5, 0.5}}));
  // A blank orientation type is read as polar angles. Here they give a matrix with first row (0,
  // -1, 0). The offset from the centre is (1, 0, 0) Å, and multiplying it by the transpose picks
  // out that first row.
  polar.Orientation_Type = ' ';
  polar.Orientation = {90, 0, 0};
  Fractional_to_Cartesian(polar, cube);
  Expect_Coords(polar, {{0, -1, 0}}, 1e-6, "polar (90, 0, 0)");
  EXPECT_TRUE(polar.Euler_Matrix_Set);
  EXPECT_NEAR(polar.Euler_Matrix[1][0], 1, 1e-6);  // first column (0, 1, 0)
  EXPECT_NEAR(polar.Euler_Matrix[0][1], -1, 1e-6);
  // A stored matrix is used as it stands, not the angles.
  Molecule_Record stored = placed(Molecule('F', {{0.6, 0.5, 0.5}}));
  stored.Orientation = {90, 0, 0};
  stored.Euler_Matrix = identity;
  // With the flag set, the matrix wins over the angles, which disagree with it on purpose. The
  // unturned offset (1, 0, 0) shows that the identity was used. Whoever changes the angles of a
  // record must therefore also clear this flag or renew the matrix.
  stored.Euler_Matrix_Set = true;
  Fractional_to_Cartesian(stored, cube);
  Expect_Coords(stored, {{1, 0, 0}}, 1e-6, "stored matrix");
  EXPECT_EQ(stored.Euler_Matrix, identity);
}

TEST_F(MoleculeConversions, FixReferenceOrdersAndRenumbers) {
  struct Case {
    std::array<int, 3> refs;
    std::vector<int> order;
  };
  // The chosen atoms come first in the order asked for, and the others keep their relative order
  // behind them: references 2, 5, 4 leave 1, 3, 6 to follow.
  const Case cases[] = {{{5, 1, 2}, {5, 1, 2, 3, 4, 6}},
                        {{2, 5, 4}, {2, 5, 4, 1, 3, 6}},
                        {{3, 2, 1}, {3, 2, 1, 4, 5, 6}},
                        {{1, 2, 3}, {1, 2, 3, 4, 5, 6}}};
  for (const Case& c : cases) {
    Molecule_Record m = Molecule('Z', Block("zmatrix"));
    // This flag is what makes Fix_Reference renumber the references. The molecule without it,
    // further below, keeps its old numbers.
    m.Connectivity_Valid = true;
    // Stamps each atom with its old number in an auxiliary field, to show that this data moves
    // along with the name and the coordinates.
    for (int i = 0; i < 6; ++i) m.Atom_Aux_D[std::size_t(i)][9] = i + 1;
    Molecule_Record out;
    Fix_Reference(m, &out, c.refs[0], c.refs[1], c.refs[2]);
    for (std::size_t i = 0; i < 6; ++i) {
      const std::size_t old = std::size_t(c.order[i] - 1);
      EXPECT_EQ(out.Atom_Names[i], m.Atom_Names[old]);
      EXPECT_EQ(out.Atom_Coords[i], m.Atom_Coords[old]);
      EXPECT_EQ(out.Atom_Aux_D[i][9], int(old) + 1);
      // Each reference names the same atom by its new number.
      for (std::size_t k = 0; k < 3; ++k) {
        const int r = m.Atom_Connectivity[old][k];
        const int now = out.Atom_Connectivity[i][k];
        if (r == 0) {
          EXPECT_EQ(now, 0);
        } else {
          // For the order 5, 1, 2, 3, 4, 6 a reference to old atom 1 must now read 2, because
          // order[1] is 1. A zero means no reference and stays zero.
          EXPECT_EQ(c.order[std::size_t(now - 1)], r);
        }
      }
    }
  }
  // Without a valid connectivity the references travel with their atoms.
  Molecule_Record loose = Molecule('Z', Block("zmatrix"));
  Fix_Reference(loose, nullptr, 3, 2, 1);
  // Old atom 3 is now first and still carries {2, 1, 0}, numbers that belong to the old order.
  EXPECT_EQ(loose.Atom_Connectivity[0], (std::array<int, 3>{2, 1, 0}));
  EXPECT_EQ(loose.Atom_Connectivity[2], (std::array<int, 3>{0, 0, 0}));
  // Numbers that coincide, after the defaults of the absent ones.
  struct Same {
    std::optional<int> n1, n2, n3;
    std::string message;
  };
  // An absent number defaults to its own place, 1, 2 or 3. So 2 alone clashes with the default
  // second atom, and 3 alone with the default third. With 4, 4, 4 both rules are broken, and the
  // clash of origin and x axis is reported first.
  for (const Same& c :
       {Same{2, {}, {}, "The atom defining origin and X axis is the same"},
        Same{4, 4, 4, "The atom defining origin and X axis is the same"},
        Same{3,
             {},
             {},
             "The atom defining the Plane XY is equal to the origin or that define the X axis"}}) {
    const Molecule_Record input = Molecule('C', Block("zmatrix_cartesian"));
    Molecule_Record m = input, result = Filled_Result();
    Fix_Reference(m, &result, c.n1, c.n2, c.n3);
    EXPECT_EQ(Molecules_Error_Message, c.message);
    EXPECT_EQ(m, input);
    EXPECT_EQ(result, Emptied());
    // Needed after each expected failure, since TearDown would otherwise report the flag.
    Reset_Error_Molecules();
  }
  // Two atoms swapped: the third number names no atom and no move is made for it.
  Molecule_Record two = Molecule('C', {{0, 0, 0}, {1, 0, 0}});
  Fix_Reference(two, nullptr, 2, 1);
  EXPECT_EQ(two.Atom_Names[0], "A2");
}

// The contract every conversion shares, as one table.
using Call = std::function<void(Molecule_Record&, Molecule_Record*)>;

// One row of the table: the kind of coordinates a conversion accepts, how to call it, and the
// exact messages for a wrong kind and for a molecule without atoms. A new conversion joins the
// shared checks by getting a row in All_Conversions.
struct Conversion {
  std::string name;
  char from;
  Call run;
  std::string wrong_kind, no_atoms;
};

std::vector<Conversion> All_Conversions(const ORBX_Cell::Cell_Type& cell) {
  // Gives every conversion the same two-argument form. A function passed as a value loses its
  // default arguments, so the result pointer is always handed over, null meaning in place. The
  // cell is captured by reference and has to outlive the returned table.
  auto with_cell = [&cell](auto f) {
    return [f, &cell](Molecule_Record& m, Molecule_Record* n) { f(m, cell, n); };
  };
  auto without = [](auto f) { return [f](Molecule_Record& m, Molecule_Record* n) { f(m, n); }; };
  // The messages are compared character by character, and their wording differs between routines,
  // for example "No atoms are defined" and "No atoms found". They have to be copied exactly and
  // not made uniform here.
  return {
      {"Fractional_to_Cartesian", 'F', with_cell(Fractional_to_Cartesian),
       "Error in Fractional_to_Cartesian: the input molecule is not in fractional coordinates",
       "Error in Fractional_to_Cartesian: No atoms are defined"},
      {"Zmatrix_to_Cartesian", 'Z', without(Zmatrix_to_Cartesian),
       "Error in Zmatrix_to_Cartesian: the input molecule is not a Z-matrix",
       "Error in Zmatrix_to_Cartesian: Not atoms are defined"},
      {"Cartesian_to_Fractional", 'C', with_cell(Cartesian_to_Fractional),
       "Error in Cartesian_to_Fractional: the input molecule is not in Cartesian coordinates",
       "Error in Cartesian_to_Fractional: No atoms are defined on molecule variable"},
      {"Spherical_to_Fractional", 'S', with_cell(Spherical_to_Fractional),
       "Error in Spherical_to_Fractional: the input molecule is not in Spherical coordinates",
       "Error in Spherical_to_Fractional: No atoms are defined"},
      {"Zmatrix_to_Fractional", 'Z', with_cell(Zmatrix_to_Fractional),
       "Error in Zmatrix_to_Fractional: the input molecule is not in Zmatrix coordinates",
       "Error in Zmatrix_to_Fractional: No atoms found"},
      {"Cartesian_to_Spherical", 'C', without(Cartesian_to_Spherical),
       "Error in Cartesian_to_Spherical: the input molecule is not in Cartesian coordinates",
       "Error in Cartesian_to_Spherical: No atoms are defined"},
      {"Fractional_to_Spherical", 'F', with_cell(Fractional_to_Spherical),
       "Error in Fractional_to_Spherical: the input molecule is not in Fractional coordinates",
       "Error in Fractional_to_Spherical: No atoms are defined"},
      {"Spherical_to_Cartesian", 'S', without(Spherical_to_Cartesian),
       "Error in Spherical_to_Cartesian: the input molecule is not in Spherical coordinates",
       "Error in Spherical_to_Cartesian: No atoms are defined"},
  };
}

// A placed molecule of four atoms in the given kind (a Z-matrix for "Z").
Molecule_Record Sample(char kind) {
  // The same numbers serve every kind: as a Z-matrix they are lengths, angles and torsions, and
  // otherwise simply coordinates. The molecule is marked as positioned so that the conversions to
  // fractional coordinates do not stop for want of crystal information.
  Molecule_Record m = Molecule(kind, {{0.1, 0.2, 0.3, 0, 0, 0},
                                      {1.5, 0.0, 0.0, 1, 0, 0},
                                      {1.4, 110, 0, 2, 1, 0},
                                      {1.1, 109, 60, 3, 2, 1}});
  m.Is_Positioned = true;
  m.Orientation_Type = 'P';
  return m;
}

// A refused call, with a result record given (filled before) and without
// one: the message, the molecule unchanged, the result record emptied.
void Expect_Refused(const Call& run, const Molecule_Record& input, const std::string& message,
                    const std::string& what, bool stale_flag = false) {
  for (bool given : {true, false}) {
    // Each of the two passes sets up the error state afresh, since the first leaves the flag
    // raised. Without the reset, the second pass could succeed on the first one's flag and
    // message.
    Reset_Error_Molecules();
    if (stale_flag) Stale_Flag();
    Molecule_Record mol = input, result = Filled_Result();
    run(mol, given ? &result : nullptr);
    EXPECT_TRUE(Molecules_Error) << what;
    EXPECT_EQ(Molecules_Error_Message, message) << what;
    EXPECT_EQ(mol, input) << what;
    if (given) {
      EXPECT_EQ(result, Emptied()) << what;
    }
  }
}

TEST(MoleculeConversionContract, FailuresLeaveTheMoleculeAndEmptyTheResult) {
  const auto cell = Reference_Cell();
  for (const Conversion& c : All_Conversions(cell)) {
    struct Failure {
      std::string what;
      Molecule_Record input;
      std::string message;
    };
    // The kind letters are matched exactly, so 'c' is not accepted for 'C' even with valid atoms.
    Molecule_Record lower = Sample(c.from);
    lower.Coordinates_Type = char(std::tolower(c.from));
    // This record breaks two rules at once. Expecting the message of the wrong kind fixes the
    // order of the checks: kind first, then the number of atoms.
    Molecule_Record wrong_and_empty;
    wrong_and_empty.Coordinates_Type = c.from == 'C' ? 'F' : 'C';
    Molecule_Record no_atoms;
    no_atoms.Coordinates_Type = c.from;
    std::vector<Failure> failures = {{"lower-case kind", lower, c.wrong_kind},
                                     {"wrong kind, no atoms", wrong_and_empty, c.wrong_kind},
                                     {"no atoms", no_atoms, c.no_atoms}};
    for (auto& f : failures) Expect_Refused(c.run, f.input, f.message, c.name + ": " + f.what);
    // A result record that is the molecule itself is refused.
    Reset_Error_Molecules();
    Molecule_Record mol = Sample(c.from);
    // The result is emptied on failure, so a result that is the molecule itself would destroy the
    // input. The call has to refuse it before it touches anything.
    c.run(mol, &mol);
    EXPECT_EQ(Molecules_Error_Message,
              "Error in " + c.name + ": the result record is the molecule itself");
    EXPECT_EQ(mol, Sample(c.from));
    // A flag set by a failure stays set through a later success.
    c.run(mol, nullptr);
    EXPECT_TRUE(Molecules_Error) << c.name;
    // These two routines look at the error flag after an inner step, so the flag left by the
    // refusal above stops them. The others ignore the old flag, convert the molecule and leave the
    // earlier message in place. Callers must reset the state themselves before they rely on the
    // flag.
    if (c.name != "Spherical_to_Fractional" && c.name != "Fractional_to_Spherical") {
      EXPECT_NE(mol.Coordinates_Type, c.from) << c.name << " converts";
      EXPECT_EQ(Molecules_Error_Message,
                "Error in " + c.name + ": the result record is the molecule itself");
    }
  }
}

TEST(MoleculeConversionContract, CrystalInformationAndFailedSteps) {
  const auto cell = Reference_Cell();
  struct Case {
    std::string what;
    Call run;
    Molecule_Record input;
    bool flag_on_entry;
    std::string message;
  };
  auto unplaced = [](char kind) {
    Molecule_Record m = Sample(kind);
    m.Is_Positioned = false;
    return m;
  };
  Molecule_Record two_atoms = unplaced('F');
  Setup_Molecule_Arrays(two_atoms, 2);
  // The kind is set again after the arrays are dimensioned anew for two atoms, so the case does
  // not depend on what the set-up leaves there.
  two_atoms.Coordinates_Type = 'F';
  two_atoms.Atom_Coords = {{0, 0, 0}, {0.1f, 0, 0}};
  auto c2f = [&](Molecule_Record& m, Molecule_Record* n) { Cartesian_to_Fractional(m, cell, n); };
  auto s2f = [&](Molecule_Record& m, Molecule_Record* n) { Spherical_to_Fractional(m, cell, n); };
  auto z2f = [&](Molecule_Record& m, Molecule_Record* n) { Zmatrix_to_Fractional(m, cell, n); };
  auto f2s = [&](Molecule_Record& m, Molecule_Record* n) { Fractional_to_Spherical(m, cell, n); };
  // The numbers (I) and (II) name the inner step that failed. A spherical molecule without crystal
  // information reaches Cartesian coordinates and fails at step two, whereas a stale flag already
  // counts as a failure of step one. Zmatrix_to_Fractional lets the message of
  // Cartesian_to_Fractional through, which is why that name appears for a Z-matrix.
  const Case cases[] = {
      {"Cartesian, no crystal", c2f, unplaced('C'), false,
       "Error in Cartesian_to_Fractional: the input molecule haven't crystal information"},
      {"spherical, no crystal", s2f, unplaced('S'), false,
       "Error in Spherical_to_Fractional: Intermediate procedure fail (II)!"},
      {"Z-matrix, no crystal", z2f, unplaced('Z'), false,
       "Error in Cartesian_to_Fractional: the input molecule haven't crystal information"},
      {"spherical, stale flag", s2f, Sample('S'), true,
       "Error in Spherical_to_Fractional: Intermediate procedure fail (I)!"},
      {"fractional placed, stale flag", f2s, Sample('F'), true,
       "Error in Fractional_to_Spherical: Intermediate procedure fail (I)!"},
      {"fractional, two atoms unplaced", f2s, two_atoms, false,
       "Error in Fractional_to_Spherical: Intermediate procedure fail (I)!"},
  };
  for (const Case& c : cases) Expect_Refused(c.run, c.input, c.message, c.what, c.flag_on_entry);
  // An unplaced fractional molecule goes through the frame of its atoms,
  // which clears a stale flag on its way.
  Reset_Error_Molecules();
  Stale_Flag();
  Molecule_Record f = unplaced('F');
  // Had the flag survived, the call would have stopped with "Intermediate procedure fail (I)!", as
  // it does for the placed molecule in the table above.
  Fractional_to_Spherical(f, cell);
  EXPECT_FALSE(Molecules_Error) << Molecules_Error_Message;
  EXPECT_EQ(f.Coordinates_Type, 'S');
}

// Reference atoms that name no atom, or leave a frame undefined: a failure
// naming the routine, the molecule unchanged, no coordinate that is not a
// number.
TEST(MoleculeConversionContract, ReferencesThatLeaveAFrameUndefinedAreRefused) {
  struct Case {
    std::string what;
    Call run;
    Molecule_Record input;
    std::string message;
  };
  auto fix = [](int a, int b, int c) {
    return [=](Molecule_Record& m, Molecule_Record* n) { Fix_Reference(m, n, a, b, c); };
  };
  auto orient = [](Molecule_Record& m, Molecule_Record* n) { Fix_Orient_Cartesian(m, n); };
  auto z2c = [](Molecule_Record& m, Molecule_Record* n) { Zmatrix_to_Cartesian(m, n); };
  const Rows three = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  // Only the fourth atom's references and the length between atoms 1 and 2 vary. The first three
  // atoms are otherwise a valid chain, so the failure expected is always the one for atom 4.
  auto zmatrix = [](std::array<int, 3> refs, double d2 = 1.5) {
    return Molecule('Z', {{0, 0, 0},
                          {d2, 0, 0, 1, 0, 0},
                          {1.5, 109.5, 0, 2, 1, 0},
                          {1.5, 109.5, 60, double(refs[0]), double(refs[1]), double(refs[2])}});
  };
  // An atom may refer only to atoms before it, so atom 4 can use 1 to 3. A frame also needs three
  // separate points off one line: {2, 2, 1} and {3, 2, 3} repeat an atom, and a zero first length
  // puts atoms 1 and 2 both at the origin. In each of these no plane is defined, and normalising
  // the zero vector would give values that are not numbers.
  const Case cases[] = {
      {"reference 7 of 3 atoms", fix(7, 1, 2), Molecule('C', three),
       "Error in Fix_Reference: atom 7 is not an atom of the molecule of 3 atoms"},
      {"reference -1", fix(1, -1, 2), Molecule('C', three),
       "Error in Fix_Reference: atom -1 is not an atom of the molecule of 3 atoms"},
      {"frame of one atom", orient, Molecule('C', {{1, 2, 3}}),
       "Error in Fix_Orient_Cartesian: three atoms are needed to fix the frame, the molecule "
       "has 1"},
      {"frame of two atoms", orient, Molecule('C', {{1, 2, 3}, {2, 2, 3}}),
       "Error in Fix_Orient_Cartesian: three atoms are needed to fix the frame, the molecule "
       "has 2"},
      {"coincident atoms", orient, Molecule('C', {{1, 2, 3}, {1, 2, 3}, {0, 1, 0}}),
       "Error in Fix_Orient_Cartesian: the reference atoms are coincident or collinear"},
      {"collinear atoms", orient, Molecule('C', {{0, 0, 0}, {1, 1, 1}, {-2, -2, -2}}),
       "Error in Fix_Orient_Cartesian: the reference atoms are coincident or collinear"},
      {"Z reference beyond the atoms", z2c, zmatrix({3, 2, 9}),
       "Error in Zmatrix_to_Cartesian: atom 4 refers to atom 9, not an atom before it"},
      {"Z reference negative", z2c, zmatrix({3, -2, 1}),
       "Error in Zmatrix_to_Cartesian: atom 4 refers to atom -2, not an atom before it"},
      {"Z reference to itself", z2c, zmatrix({3, 2, 4}),
       "Error in Zmatrix_to_Cartesian: atom 4 refers to atom 4, not an atom before it"},
      {"Z references coincident", z2c, zmatrix({2, 2, 1}),
       "Error in Zmatrix_to_Cartesian: the reference atoms of atom 4 are coincident or "
       "collinear"},
      {"Z references collinear", z2c, zmatrix({3, 2, 3}),
       "Error in Zmatrix_to_Cartesian: the reference atoms of atom 4 are coincident or "
       "collinear"},
      {"Z atoms 1 and 2 at one place", z2c, zmatrix({1, 2, 3}, 0.0),
       "Error in Zmatrix_to_Cartesian: the reference atoms of atom 4 are coincident or "
       "collinear"},
  };
  for (const Case& c : cases) Expect_Refused(c.run, c.input, c.message, c.what);
  // A result record for a molecule without atoms: not dimensioned, left as
  // its set-up leaves it (the frame's own result record stays emptied).
  for (bool framed : {false, true}) {
    Reset_Error_Molecules();
    Molecule_Record none, result = Filled_Result();
    if (framed) {
      // The frame routine reports the failure in the name of Fix_Reference, which shows that it
      // reorders the atoms through that routine first. It then empties its own result, while a
      // direct call leaves a freshly set-up record.
      Fix_Orient_Cartesian(none, &result);
    } else {
      Fix_Reference(none, &result);
    }
    EXPECT_EQ(Molecules_Error_Message,
              "Error in Fix_Reference: The optional variable was not dimensioned!");
    EXPECT_EQ(result, framed ? Emptied() : Molecule_Record{});
    EXPECT_EQ(none, Molecule_Record{});
  }
  // Fix_Reference starts from a clear error state.
  Stale_Flag();
  Molecule_Record m = Molecule('C', three);
  Fix_Reference(m);
  EXPECT_FALSE(Molecules_Error);
  EXPECT_TRUE(Molecules_Error_Message.empty());
  // Z-matrices of one and two atoms are placed, with no frame to fix.
  Molecule_Record one = Molecule('Z', {{5, 6, 7}});
  // A single atom goes to the origin whatever its numbers are, and for a second atom only the
  // length counts: {1.2, 5, 6} becomes (1.2, 0, 0).
  Zmatrix_to_Cartesian(one);
  EXPECT_EQ(one.Atom_Coords[0], (Vec3{0, 0, 0}));
  Molecule_Record two = Molecule('Z', {{0, 0, 0}, {1.2, 5, 6}});
  Zmatrix_to_Cartesian(two);
  EXPECT_EQ(two.Atom_Coords[1], (Vec3{1.2f, 0, 0}));
  EXPECT_FALSE(Molecules_Error) << Molecules_Error_Message;
  // An unplaced fractional molecule of two atoms: converted, the frame's
  // failure reported, nothing that is not a number.
  ORBX_Cell::Cell_Type cube;
  cube.Cr_Orth_cel = {{{10, 0, 0}, {0, 10, 0}, {0, 0, 10}}};
  Molecule_Record f = Molecule('F', {{0, 0, 0}, {0.1, 0, 0}});
  // Here the error flag does not mean that nothing was done: the record is now Cartesian, with 0.1
  // times 10 Å giving x = 1 in the axes of the cell rather than in a frame of its atoms.
  // Fractional_to_Spherical, by contrast, takes the same failure as a reason to refuse and leaves
  // its input unchanged.
  Fractional_to_Cartesian(f, cube);
  EXPECT_EQ(Molecules_Error_Message,
            "Error in Fix_Orient_Cartesian: three atoms are needed to fix the frame, the molecule "
            "has 2");
  EXPECT_EQ(f.Coordinates_Type, 'C');
  EXPECT_EQ(f.Atom_Coords[1], (Vec3{1, 0, 0}));
}

}  // namespace
