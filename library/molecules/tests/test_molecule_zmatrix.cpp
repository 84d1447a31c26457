// Tests of the connectivity and the conversions into Z-matrices: real
// molecules against ase's distances, angles and torsions and Open Babel's
// reading of the same Z-matrix (tools/molecules/make_zmatrix_reference.py),
// the worked cases of the bond rule and the renumbering, the point
// geometry, and every failure with its message and the stale-flag rules.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "molecules/orbx_molecules.h"
#include "molecules/tests/reference_blocks.h"
#include "scattering_tables/orbx_element_data.h"

namespace {

using namespace ORBX_Molecules;
using Molecules_Test::Rows;
using Molecules_Test::Stale_Flag;
using Molecules_Test::Symbol_Of;

// The qualified call reaches the shared helper of the same name and ties it to this test's data
// file, so the cell and the blocks read below come from one source.
ORBX_Cell::Cell_Type Reference_Cell() {
  return Molecules_Test::Reference_Cell("zmatrix_reference.txt");
}

// The rows are handed on by reference and held through whole tests, as with fz or the single rows
// c and e, so the storage behind them has to outlive the call. A source that returned a temporary
// would leave those references dangling.
const Rows& Block(const std::string& name) {
  return Molecules_Test::Block("zmatrix_reference.txt", name);
}

// A Cartesian molecule: atom names A1, A2, ... in the given order.
Molecule_Record Cartesian(const std::vector<Vec3>& x, const std::vector<std::string>& types) {
  Molecule_Record m;
  // Sizing comes first because it replaces every field of the record; a name, a kind or a flag set
  // before it would be lost. With no positions the loop below does nothing and an empty record of
  // kind 'C' remains, which the "no atoms" failure relies on.
  Setup_Molecule_Arrays(m, static_cast<int>(x.size()));
  m.Molecule_Name = "test";
  m.Coordinates_Type = 'C';
  for (std::size_t i = 0; i < x.size(); ++i) {
    m.Atom_Names[i] = "A" + std::to_string(i + 1);
    // A type list shorter than the positions is filled up with carbon, so passing {} gives an
    // all-carbon molecule and the connectivity cases need types only where the element matters.
    m.Atom_Types[i] = i < types.size() ? types[i] : "C";
    m.Atom_Coords[i] = x[i];
    m.Atom_Biso[i] = 0.5f;
    m.Atom_Occ[i] = 1.0f;
  }
  return m;
}

// The molecule of block <name>_atoms (atomic number, x, y, z per atom).
Molecule_Record Reference_Molecule(const std::string& name) {
  // Column 0 of a row is the atomic number and columns 1 to 3 are the position. Positions()
  // further down reads blocks without that first column, so the two are not interchangeable.
  std::vector<Vec3> x;
  std::vector<std::string> types;
  for (const auto& r : Block(name + "_atoms")) {
    types.push_back(Symbol_Of(static_cast<int>(r[0])));
    x.push_back({float(r[1]), float(r[2]), float(r[3])});
  }
  return Cartesian(x, types);
}

// The first operand is widened before the subtraction, so the difference of two single-precision
// coordinates is formed in double and the comparison adds no rounding of its own.
double Distance(const Vec3& a, const Vec3& b) {
  return std::hypot(double(a[0]) - b[0], double(a[1]) - b[1], double(a[2]) - b[2]);
}

// Measures the gap around the circle, from 0 to 180 degrees. For 179.9 and -179.9 the plain
// difference is 359.8, and the smaller of 359.8 and 360 - 359.8 gives 0.2, so a torsion that
// changes sign at the half turn still counts as close.
double Angle_Difference(double a, double b) {
  const double d = std::fmod(std::fabs(a - b), 360.0);
  return std::min(d, 360.0 - d);
}

// Every interatomic distance of a against b.
void Expect_Same_Distances(const std::vector<Vec3>& a, const std::vector<Vec3>& b, double tol,
                           const std::string& what) {
  // Distances do not change when a molecule is turned or shifted, so results built in different
  // frames can be compared. They are also blind to mirror images; the sign of the torsions has to
  // be checked elsewhere. This assertion keeps b[j] in range, but it leaves only this helper and
  // the calling test goes on.
  ASSERT_EQ(a.size(), b.size()) << what;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Starting at i + 1 takes each pair once and leaves out the zero distance of an atom to
    // itself: four atoms give six comparisons.
    for (std::size_t j = i + 1; j < a.size(); ++j) {
      EXPECT_NEAR(Distance(a[i], a[j]), Distance(b[i], b[j]), tol)
          << what << ", atoms " << i + 1 << " and " << j + 1;
    }
  }
}

std::vector<Vec3> Positions(const Rows& rows) {
  std::vector<Vec3> x;
  for (const auto& r : rows) x.push_back({float(r[0]), float(r[1]), float(r[2])});
  return x;
}

// The error flag and its message are shared by all the conversions and outlive a call, so each
// test starts by clearing them. Tests that run many cases in a loop have to clear them again
// themselves.
class Zmatrix : public ::testing::Test {
 protected:
  void SetUp() override { Reset_Error_Molecules(); }
};

TEST_F(Zmatrix, RealMoleculesMatchAseAndOpenBabel) {
  for (const std::string name :
       {"water", "ethanol", "benzene", "benzene_reversed", "butoxyacetophenone"}) {
    SCOPED_TRACE(name);
    Molecule_Record mol = Reference_Molecule(name);
    // The copy must be taken before the conversion: even with a separate result record, the call
    // reorders the atoms of mol itself when it derives the connectivity.
    const Molecule_Record original = mol;
    Molecule_Record z;
    Cartesian_to_Zmatrix(mol, &z);
    // A failure here ends the test, since everything below indexes into arrays that a failed
    // conversion leaves empty.
    ASSERT_FALSE(Molecules_Error) << Molecules_Error_Message;
    // The source stays Cartesian but now carries the derived connectivity, marked as valid, so its
    // order and its references agree with those of z.
    EXPECT_TRUE(mol.Connectivity_Valid);
    EXPECT_EQ(mol.Coordinates_Type, 'C');
    ASSERT_EQ(z.Coordinates_Type, 'Z');
    // Each reference row holds, in the new order, the old atom number, the three references, then
    // the distance, the angle and the torsion. Atom numbers count from 1, and a reference of 0
    // means there is none.
    const Rows& rows = Block(name + "_zmatrix");
    ASSERT_EQ(z.N_Atoms, static_cast<int>(rows.size()));
    for (std::size_t k = 0; k < rows.size(); ++k) {
      const auto& r = rows[k];
      SCOPED_TRACE("atom " + std::to_string(k + 1));
      // The renumbered order moves every array with its atom.
      const std::size_t old = static_cast<std::size_t>(r[0]) - 1;
      EXPECT_EQ(mol.Atom_Names[k], original.Atom_Names[old]);
      EXPECT_EQ(mol.Atom_Types[k], original.Atom_Types[old]);
      EXPECT_EQ(mol.Atom_Coords[k], original.Atom_Coords[old]);
      EXPECT_EQ(z.Atom_Names[k], original.Atom_Names[old]);
      EXPECT_EQ(z.Atom_Connectivity[k], (std::array<int, 3>{int(r[1]), int(r[2]), int(r[3])}));
      EXPECT_NEAR(z.Atom_Coords[k][0], r[4], 1e-4);
      // Near 0 or 180 degrees an arc cosine in single precision loses digits.
      auto tol = [](double a) {
        // An error of 6e-8 in a cosine close to 1 already stands for about sqrt(1.2e-7) = 3.5e-4
        // radians, or 0.02 degrees. Within one degree of 0 or 180 the limit is therefore 0.05,
        // while an angle such as 120 is held to 0.002.
        return (Angle_Difference(a, 0) < 1 || Angle_Difference(a, 180) < 1) ? 0.05 : 2e-3;
      };
      // The two angles are compared around the circle, so a reference of -180 would accept a
      // stored 180.
      EXPECT_LE(Angle_Difference(z.Atom_Coords[k][1], r[5]), tol(r[5])) << z.Atom_Coords[k][1];
      EXPECT_LE(Angle_Difference(z.Atom_Coords[k][2], r[6]), tol(r[6])) << z.Atom_Coords[k][2];
      // The circular comparison cannot tell -180 from 180, so these two checks pin the stored
      // torsion to the half-open range above -180 and up to 180.
      EXPECT_GT(z.Atom_Coords[k][2], -180.0f);
      EXPECT_LE(z.Atom_Coords[k][2], 180.0f);
    }
    // Back to Cartesian: the distances of the molecule and those Open Babel
    // builds from the same Z-matrix.
    Molecule_Record back;
    Zmatrix_to_Cartesian(z, &back);
    ASSERT_FALSE(Molecules_Error) << Molecules_Error_Message;
    // The first comparison closes the round trip, which could still pass if both directions shared
    // a mistake; the second one, against positions built by another program, rules that out. Both
    // sides are in the renumbered order, so atoms pair up by index.
    Expect_Same_Distances(back.Atom_Coords, mol.Atom_Coords, 1e-4, "Z-matrix to Cartesian");
    Expect_Same_Distances(back.Atom_Coords, Positions(Block(name + "_openbabel")), 1e-4,
                          "Open Babel");
  }
}

// The connectivity of the Part's worked cases: (atom coordinates, maximum
// distance or none, types, expected order of the old atom numbers, expected
// references).
TEST_F(Zmatrix, ConnectivityCases) {
  struct Case {
    const char* what;
    std::vector<Vec3> x;
    // An empty limit is passed on as such and leaves the choice to Connectivity; the cases at 0.6,
    // 0.59, 3.0 and 3.2 pin the limits it then applies.
    std::optional<float> dmin, dmax;
    std::vector<std::string> types;
    // order[k] is the old number, counted from 1, of the atom that ends up in place k + 1, whereas
    // conn is written in the new numbers.
    std::vector<int> order;
    std::vector<std::array<int, 3>> conn;
  };
  using C3 = std::array<int, 3>;
  // In the three-carbon case atom 2 lies 3.2 from atom 1, beyond the default 3.0, while atom 3
  // lies sqrt(1.6² + 0.5²) = 1.68 from both. Atom 3 therefore moves to place 2 and the old atom 2
  // refers to it first, giving {2, 1, 0}. References need not be bonds: the ion at 10 receives {1,
  // 2, 3} although its distances to them all exceed the limit.
  const Case cases[] = {
      {"one atom", {{0, 0, 0}}, {}, {}, {}, {1}, {C3{0, 0, 0}}},
      {"two carbons", {{0, 0, 0}, {1.5f, 0, 0}}, {}, {}, {}, {1, 2}, {C3{}, C3{1, 0, 0}}},
      {"three carbons, atom 2 bonded to nothing below",
       {{0, 0, 0}, {3.2f, 0, 0}, {1.6f, 0.5f, 0}},
       {},
       {},
       {},
       {1, 3, 2},
       {C3{}, C3{1, 0, 0}, C3{2, 1, 0}}},
      {"five carbons on a line, maximum 2",
       {{0, 0, 0}, {6, 0, 0}, {4.5f, 0, 0}, {3, 0, 0}, {1.5f, 0, 0}},
       {},
       2.0f,
       {},
       {1, 5, 3, 2, 4},
       {C3{}, C3{1, 0, 0}, C3{1, 2, 0}, C3{3, 1, 2}, C3{2, 1, 3}}},
      {"two hydrogens 0.74 apart are not bonded",
       {{0, 0, 0}, {0.74f, 0, 0}, {-1.1f, 0, 0}},
       {},
       {},
       {"H", "H", "C"},
       {1, 3, 2},
       {C3{}, C3{1, 0, 0}, C3{2, 1, 0}}},
      {"a lower-case h is not hydrogen",
       {{0, 0, 0}, {0.74f, 0, 0}, {-1.1f, 0, 0}},
       {},
       {},
       {"h", "h", "C"},
       {1, 2, 3},
       {C3{}, C3{1, 0, 0}, C3{1, 2, 0}}},
      {"hydrogens on an oxygen",
       {{0, 0, 0}, {0.96f, 0, 0}, {-0.24f, 0.93f, 0}},
       {},
       {},
       {"O", "H", "H"},
       {1, 2, 3},
       {C3{}, C3{1, 0, 0}, C3{1, 2, 0}}},
      {"exactly the minimum is bonded",
       {{0, 0, 0}, {0.6f, 0, 0}, {-1.5f, 0, 0}},
       {},
       {},
       {},
       {1, 2, 3},
       {C3{}, C3{1, 0, 0}, C3{1, 2, 0}}},
      {"0.59 is not",
       {{0, 0, 0}, {0.59f, 0, 0}, {-1.5f, 0, 0}},
       {},
       {},
       {},
       {1, 3, 2},
       {C3{}, C3{1, 0, 0}, C3{2, 1, 0}}},
      {"exactly the maximum is bonded",
       {{0, 0, 0}, {3.0f, 0, 0}, {-1.5f, 0, 0}},
       {},
       {},
       {},
       {1, 2, 3},
       {C3{}, C3{1, 0, 0}, C3{1, 2, 0}}},
      {"a given minimum",
       {{0, 0, 0}, {1.0f, 0, 0}, {-1.5f, 0, 0}},
       1.2f,
       {},
       {},
       {1, 3, 2},
       {C3{}, C3{1, 0, 0}, C3{2, 1, 0}}},
      {"equal distances: the lower number",
       {{-0.75f, 0, 0}, {0.75f, 0, 0}, {0, 1.3f, 0}, {0, -1.3f, 0.2f}},
       {},
       {},
       {},
       {1, 2, 3, 4},
       {C3{}, C3{1, 0, 0}, C3{1, 2, 0}, C3{1, 2, 3}}},
      {"an ion bonded to nothing is placed after the walk",
       {{0, 0, 0}, {10, 0, 0}, {1.5f, 0, 0}, {2.2f, 1.3f, 0}},
       {},
       {},
       {"C", "NA", "C", "C"},
       {1, 3, 4, 2},
       {C3{}, C3{1, 0, 0}, C3{2, 1, 0}, C3{1, 2, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this, a flag raised by one case would make each later one fail too.
    Reset_Error_Molecules();
    Molecule_Record m = Cartesian(c.x, c.types);
    const Molecule_Record before = m;
    // The renumbering happens in place, which is why the untouched copy is needed to look up the
    // old atoms.
    Connectivity(m, c.dmin, c.dmax);
    ASSERT_FALSE(Molecules_Error) << Molecules_Error_Message;
    EXPECT_FALSE(m.Connectivity_Valid);  // the caller sets it
    ASSERT_EQ(m.N_Atoms, static_cast<int>(c.order.size()));
    for (std::size_t k = 0; k < c.order.size(); ++k) {
      const std::size_t old = static_cast<std::size_t>(c.order[k] - 1);
      // Name and position are both compared with the same old atom, so an exchange that moved one
      // array and forgot the other would show.
      EXPECT_EQ(m.Atom_Names[k], before.Atom_Names[old]) << "place " << k + 1;
      EXPECT_EQ(m.Atom_Coords[k], before.Atom_Coords[old]) << "place " << k + 1;
      EXPECT_EQ(m.Atom_Connectivity[k], c.conn[k]) << "atom " << k + 1;
    }
  }
  // Not Cartesian: refused, nothing touched.
  Molecule_Record z = Cartesian({{0, 0, 0}, {3.2f, 0, 0}, {1.6f, 0.5f, 0}}, {});
  // The same three carbons would be reordered to 1, 3, 2 if they were Cartesian, so the equality
  // with the copy below shows that the kind is tested before any atom is moved.
  z.Coordinates_Type = 'Z';
  const Molecule_Record before = z;
  Connectivity(z);
  EXPECT_TRUE(Molecules_Error);
  EXPECT_EQ(Molecules_Error_Message,
            "Error in Connectivity: the input molecule is not in Cartesian coordinates");
  EXPECT_EQ(z, before);
}

TEST_F(Zmatrix, PointGeometry) {
  // The points are passed as P, A, B, C: the result is the distance P-A, the angle at A between P
  // and B, and the torsion P-A-B-C. Here P = (1, 1, 0) seen from the origin with B on the x axis
  // gives sqrt(2) and 45 degrees, and C on the same side of that axis gives torsion 0.
  Vec3 dtt{};
  ASSERT_TRUE(Zmatrix_Point_Coordinates(dtt, {1, 1, 0}, {0, 0, 0}, {1, 0, 0}, {2, 1, 0}));
  EXPECT_NEAR(dtt[0], std::sqrt(2.0f), 1e-6);
  EXPECT_NEAR(dtt[1], 45.0f, 1e-4);
  EXPECT_NEAR(dtt[2], 0.0f, 1e-4);  // cis
  ASSERT_TRUE(Zmatrix_Point_Coordinates(dtt, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}, {1, -1, 0}));
  // P and C now lie on opposite sides of the axis. The equality is exact because the sign at the
  // half turn has to be settled, not merely be close.
  EXPECT_EQ(dtt[2], 180.0f);  // trans, never -180

  // These points have no right angles or shared planes with the axes, so a mixed-up component or
  // sign would not cancel in the round trip from the three values to P and back.
  const Vec3 A{0.3f, -0.2f, 0.1f}, B{1.8f, 0.1f, -0.2f}, C{2.4f, 1.4f, 0.5f};
  Vec3 P{};
  ASSERT_TRUE(Zmatrix_Point_Position({1.5f, 109.47f, -60.0f}, P, A, B, C));
  ASSERT_TRUE(Zmatrix_Point_Coordinates(dtt, P, A, B, C));
  EXPECT_NEAR(dtt[0], 1.5f, 1e-5);
  EXPECT_NEAR(dtt[1], 109.47f, 1e-3);
  EXPECT_NEAR(dtt[2], -60.0f, 1e-3);
  Vec3 again{};
  ASSERT_TRUE(Zmatrix_Point_Position(dtt, again, A, B, C));
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(again[k], P[k], 1e-5);
  // A positive torsion turns towards (B - A) x (C - B).
  ASSERT_TRUE(Zmatrix_Point_Position({1, 90, 90}, P, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}));
  // With B - A along x and C - B along y the cross product points along +z, so a distance of 1, an
  // angle of 90 and a torsion of +90 must put P at (0, 0, 1). This fixes the sign that a round
  // trip alone would leave open.
  EXPECT_NEAR(P[2], 1.0f, 1e-6);
  // Angles 0 and 180 put P on the line A-B whatever the torsion.
  for (float theta : {0.0f, 180.0f}) {
    ASSERT_TRUE(Zmatrix_Point_Position({2, theta, 77}, P, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}));
    // Angle 0 points from A towards B, so distance 2 gives x = +2; angle 180 points away from it
    // and gives -2. The torsion of 77 must have no influence.
    EXPECT_NEAR(P[0], theta == 0 ? 2.0f : -2.0f, 1e-6);
    EXPECT_NEAR(P[1], 0.0f, 1e-6);
    EXPECT_NEAR(P[2], 0.0f, 1e-6);
  }
  // Undefined input is reported, never a value that is not finite.
  EXPECT_FALSE(Zmatrix_Point_Coordinates(dtt, {0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {2, 1, 0}));
  // P coincides with A, so there is no direction to measure. The output still held the values of
  // the earlier round trip; finding zeros shows that a failure overwrites it.
  EXPECT_EQ(dtt, (Vec3{0, 0, 0}));
  EXPECT_FALSE(Zmatrix_Point_Coordinates(dtt, {1, 1, 0}, {0, 0, 0}, {0, 0, 0}, {2, 1, 0}));
  // A, B and C lie on one line and span no plane from which a torsion could be counted. The last
  // case below fails earlier still, since A and B coincide and give no axis.
  EXPECT_FALSE(Zmatrix_Point_Position({1, 90, 0}, P, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}));
  EXPECT_EQ(P, (Vec3{0, 0, 0}));
  EXPECT_FALSE(Zmatrix_Point_Position({1, 90, 0}, P, {0, 0, 0}, {0, 0, 0}, {2, 1, 0}));
}

// A molecule placed in the crystal keeps its fractional atoms through a
// Z-matrix: the centre is moved onto atom 1 as the crystal sees it.
TEST_F(Zmatrix, PlacedMoleculeKeepsItsAtomsInTheCrystal) {
  const auto cell = Reference_Cell();
  const auto& c = Block("centre")[0];
  const auto& e = Block("euler")[0];
  auto place = [&](Molecule_Record& m) {
    // Only the angles and their kind are given; the flag for a stored matrix stays off, so the
    // conversion has to build the rotation itself before it can change it.
    m.Is_Positioned = true;
    m.Orientation_Type = 'E';
    m.Centre = {float(c[0]), float(c[1]), float(c[2])};
    m.Orientation = {float(e[0]), float(e[1]), float(e[2])};
  };
  Molecule_Record mol = Reference_Molecule("ethanol");
  place(mol);
  Molecule_Record z;
  // The cell is needed to turn the offset of atom 1 into a shift of the centre. Without that
  // shift, moving atom 1 to the origin would move the molecule in the crystal.
  Cartesian_to_Zmatrix(mol, &z, &cell);
  ASSERT_FALSE(Molecules_Error) << Molecules_Error_Message;
  EXPECT_TRUE(z.Euler_Matrix_Set);
  EXPECT_EQ(z.Orientation_Type, 'E');
  Molecule_Record f;
  Zmatrix_to_Fractional(z, cell, &f);
  ASSERT_FALSE(Molecules_Error) << Molecules_Error_Message;
  const Rows& expected = Block("placed_fractional");
  // The expected positions are compared by index, so the rows of the block have to stand in the
  // order the atoms have after the conversion.
  for (std::size_t i = 0; i < expected.size(); ++i) {
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(f.Atom_Coords[i][k], expected[i][k], 1e-5);
  }
  // The orientation angles stand for the new matrix: rebuilt from them, the
  // same fractional atoms.
  Molecule_Record from_angles = z;
  // While the flag is set the stored matrix stands for the orientation. Clearing it and naming the
  // angles as kind 'P' forces the matrix to be built anew from the three angles.
  from_angles.Euler_Matrix_Set = false;
  from_angles.Orientation_Type = 'P';
  Zmatrix_to_Fractional(from_angles, cell);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(from_angles.Atom_Coords[i][k], expected[i][k], 1e-5);
  }

  // Without a cell the first atom must be at the origin (within 1e-5 Å²).
  Molecule_Record off = Reference_Molecule("ethanol");
  place(off);
  // The result record starts as a filled copy, so that a count of zero afterwards can only come
  // from the failing call emptying it.
  Molecule_Record out = off;
  Cartesian_to_Zmatrix(off, &out);
  EXPECT_EQ(Molecules_Error_Message,
            "Error in Cartesian_to_Zmatrix: First atom not at the origin => a cell has to be "
            "provided ");
  EXPECT_EQ(out.N_Atoms, 0);
  EXPECT_EQ(off.Coordinates_Type, 'C');
  Reset_Error_Molecules();
  Molecule_Record near = off;
  // The position is copied, not referenced: the first pass of the loop sets atom 1 to zero, and a
  // reference would then subtract nothing from the atoms after it.
  const Vec3 p1 = near.Atom_Coords[0];
  for (Vec3& x : near.Atom_Coords) {
    for (int k = 0; k < 3; ++k) x[k] -= p1[k];
  }
  // The limit applies to the squared distance from the origin: 0.003² = 9e-6 lies just below 1e-5,
  // so the atom still counts as being at the origin.
  near.Atom_Coords[0] = {0.003f, 0, 0};  // 9e-6 Å²
  Molecule_Record expected_f;
  // The expected values have to be taken now, because near itself is converted in place by the
  // next call.
  Cartesian_to_Fractional(near, cell, &expected_f);
  Cartesian_to_Zmatrix(near);
  ASSERT_FALSE(Molecules_Error) << Molecules_Error_Message;
  // Exact equality: within the limit the centre is left alone instead of being shifted by the
  // small offset.
  EXPECT_EQ(near.Centre, (Vec3{float(c[0]), float(c[1]), float(c[2])}));
  Zmatrix_to_Fractional(near, cell);
  // The tolerance is wider than before because the 0.003 Å of atom 1 is dropped, not carried into
  // the centre. Comparing by index also presumes that the conversion left the order of these atoms
  // as it was.
  for (std::size_t i = 0; i < expected.size(); ++i) {
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(near.Atom_Coords[i][k], expected_f.Atom_Coords[i][k], 1e-3);
  }

  // Not in a crystal: the first atom anywhere, centre and orientation kept.
  Molecule_Record free_mol = Reference_Molecule("ethanol");
  // Without Is_Positioned these values have no bearing on the conversion, so it must neither
  // require a cell nor rewrite them.
  free_mol.Centre = {0.5f, 0.5f, 0.5f};
  free_mol.Orientation = {1, 2, 3};
  Cartesian_to_Zmatrix(free_mol);
  ASSERT_FALSE(Molecules_Error) << Molecules_Error_Message;
  EXPECT_EQ(free_mol.Centre, (Vec3{0.5f, 0.5f, 0.5f}));
  EXPECT_EQ(free_mol.Orientation, (Vec3{1, 2, 3}));
  EXPECT_FALSE(free_mol.Euler_Matrix_Set);
}

TEST_F(Zmatrix, CartesianToZmatrixRowsAndFailures) {
  const std::vector<Vec3> three{{0, 0, 0}, {1.5f, 0, 0}, {2.0f, 1.4f, 0}};
  // A set connectivity is used as stored; atom 3 on atom 1 or on atom 2.
  for (int first : {1, 2, 0}) {
    Reset_Error_Molecules();
    Molecule_Record m = Cartesian(three, {});
    m.Connectivity_Valid = true;
    // Only the first reference of atom 3 is filled in; the conversion has to complete the row. A 1
    // becomes {1, 2, 0}, while 2 and 0 both become {2, 1, 0}.
    m.Atom_Connectivity[2] = {first, 0, 0};
    Cartesian_to_Zmatrix(m);
    ASSERT_FALSE(Molecules_Error) << Molecules_Error_Message;
    EXPECT_EQ(m.Atom_Coords[0], (Vec3{0, 0, 0}));
    EXPECT_EQ(m.Atom_Coords[1], (Vec3{1.5f, 0, 0}));
    EXPECT_EQ(m.Atom_Connectivity[1], (std::array<int, 3>{1, 0, 0}));
    if (first == 1) {
      EXPECT_EQ(m.Atom_Connectivity[2], (std::array<int, 3>{1, 2, 0}));
      // Measured from atom 1, atom 3 at (2.0, 1.4) lies sqrt(4 + 1.96) = 2.44 away, and the angle
      // to atom 2 on the x axis is atan(0.7) = 35.0 degrees.
      EXPECT_NEAR(m.Atom_Coords[2][0], std::hypot(2.0f, 1.4f), 1e-6);
      EXPECT_NEAR(m.Atom_Coords[2][1], std::atan2(1.4, 2.0) * 180 / M_PI, 1e-4);
    } else {
      EXPECT_EQ(m.Atom_Connectivity[2], (std::array<int, 3>{2, 1, 0}));
      // Measured from atom 2, the offset is (0.5, 1.4), of length 1.49. Atom 1 lies in the
      // direction of -x, so the angle is 180 - 70.3 = 109.7 degrees.
      EXPECT_NEAR(m.Atom_Coords[2][0], std::hypot(0.5f, 1.4f), 1e-6);
      EXPECT_NEAR(m.Atom_Coords[2][1], 180 - std::atan2(1.4, 0.5) * 180 / M_PI, 1e-4);
    }
    EXPECT_EQ(m.Atom_Coords[2][2], 0.0f);
  }

  // Torsions next to -180: within 0.001 stored as 180 (a single-precision
  // arc cosine resolves about 0.01 degree there, so the one kept negative
  // lies 0.1 away).
  for (const auto& [tau, stored] : {std::pair{-179.9995f, 180.0f}, {-179.9f, -179.9f}}) {
    Reset_Error_Molecules();
    Molecule_Record z;
    Setup_Molecule_Arrays(z, 4);
    z.Coordinates_Type = 'Z';
    z.Atom_Coords = {{0, 0, 0}, {1.5f, 0, 0}, {1.5f, 110, 0}, {1.5f, 110, tau}};
    z.Atom_Connectivity = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 2, 1}};
    Zmatrix_to_Cartesian(z);
    // The flag is set so that the chain 3-2-1 is used as stored. If the connectivity were derived,
    // atom 4 could get other references, and its torsion would no longer be the one put in.
    z.Connectivity_Valid = true;
    z.Atom_Connectivity[3] = {3, 2, 1};
    Cartesian_to_Zmatrix(z);
    ASSERT_FALSE(Molecules_Error) << Molecules_Error_Message;
    EXPECT_NEAR(z.Atom_Coords[3][2], stored, 0.01) << tau;
    // -179.9995 lies 0.0005 from the half turn and must come out as exactly 180; the tolerance
    // above would also accept a value merely near it.
    if (stored == 180.0f) {
      EXPECT_EQ(z.Atom_Coords[3][2], 180.0f);
    }
  }

  // A linear molecule (acetylene, not placed): collinear references give
  // the fourth atom its distance, a bond angle of 180 and the dihedral's
  // own 0 for a chain without a plane.
  {
    Reset_Error_Molecules();
    Molecule_Record m = Cartesian({{0, 0, 0}, {1.06f, 0, 0}, {2.26f, 0, 0}, {3.32f, 0, 0}}, {});
    // The stored chain keeps the derivation out of the case. The bond lengths follow from the
    // positions: 2.26 - 1.06 = 1.20 and 3.32 - 2.26 = 1.06.
    m.Connectivity_Valid = true;
    m.Atom_Connectivity = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 2, 1}};
    Cartesian_to_Zmatrix(m);
    ASSERT_FALSE(Molecules_Error) << Molecules_Error_Message;
    EXPECT_NEAR(m.Atom_Coords[2][0], 1.2f, 1e-6);
    EXPECT_NEAR(m.Atom_Coords[2][1], 180.0f, 1e-3);
    EXPECT_NEAR(m.Atom_Coords[3][0], 1.06f, 1e-6);
    EXPECT_NEAR(m.Atom_Coords[3][1], 180.0f, 1e-3);
    EXPECT_EQ(m.Atom_Coords[3][2], 0.0f);
  }

  struct Failure {
    const char* what;
    std::function<void(Molecule_Record&)> make;
    // Raises the error flag before the call, as if an earlier routine had failed and nobody had
    // cleared it.
    bool stale;
    std::string message;
  };
  // Four atoms are the smallest number with a complete row, one that needs all three references,
  // so faults can be placed in atom 4 while the first three rows stay sound.
  const std::vector<Vec3> four{{0, 0, 0}, {1.5f, 0, 0}, {2.0f, 1.4f, 0}, {3.4f, 1.5f, 0.6f}};
  // Marks a hand-written chain as valid. Rows that plant a bad reference need this, because the
  // conversion would otherwise derive its own connectivity and the planted value would never be
  // looked at.
  auto valid = [](Molecule_Record& m) {
    m.Connectivity_Valid = true;
    m.Atom_Connectivity = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 2, 1}};
  };
  const Failure failures[] = {
      {"not Cartesian, no atoms",
       [](Molecule_Record& m) {
         // The record is both empty and of the wrong kind, so the message shows which check comes
         // first: the kind is tested before the number of atoms.
         m = Molecule_Record{};
         m.Coordinates_Type = 'S';
       },
       false, "Error in Cartesian_to_Zmatrix: the input molecule is not in Cartesian coordinates"},
      {"no atoms", [](Molecule_Record& m) { m = Cartesian({}, {}); }, false,
       "Error in Cartesian_to_Zmatrix: Not atoms are defined"},
      {"two atoms",
       [](Molecule_Record& m) {
         m = Cartesian({{0, 0, 0}, {1, 0, 0}}, {});
       },
       false, "Error in Cartesian_to_Zmatrix: You need at least three atoms"},
      {"a stale flag when the connectivity is derived", [](Molecule_Record&) {}, true,
       "Error in Cartesian_to_Zmatrix: the connectivity is wrong"},
      {"a zero reference from the fourth atom on",
       [&](Molecule_Record& m) {
         valid(m);
         // Zero references belong to the first three atoms only; from the fourth on, each of the
         // three must name an atom.
         m.Atom_Connectivity[3] = {3, 0, 1};
       },
       false, "Error in Cartesian_to_Zmatrix: the connectivity is wrong for atom: A4"},
      {"a reference beyond the atoms",
       [&](Molecule_Record& m) {
         valid(m);
         m.Atom_Connectivity[3] = {3, 2, 9};
       },
       false,
       "Error in Cartesian_to_Zmatrix: a reference atom is not in the molecule for atom: A4"},
      {"a negative reference",
       [&](Molecule_Record& m) {
         valid(m);
         m.Atom_Connectivity[3] = {-3, 2, 1};
       },
       false,
       "Error in Cartesian_to_Zmatrix: a reference atom is not in the molecule for atom: A4"},
      {"an atom that refers to itself",
       [&](Molecule_Record& m) {
         valid(m);
         // Atom 4 names itself. The number is within range, so the range check passes it, and the
         // zero distance to its first reference is what stops the conversion.
         m.Atom_Connectivity[3] = {4, 2, 1};
       },
       false,
       "Error in Cartesian_to_Zmatrix: coincident or collinear reference atoms for atom: A4"},
      {"an atom on its first reference",
       [&](Molecule_Record& m) {
         valid(m);
         m.Atom_Coords[3] = m.Atom_Coords[2];
       },
       false,
       "Error in Cartesian_to_Zmatrix: coincident or collinear reference atoms for atom: A4"},
      {"atoms 1 and 2 coincident",
       [&](Molecule_Record& m) {
         valid(m);
         // The message names A3 and not A2, although atoms 1 and 2 are the pair that coincides:
         // atom 3 is the first whose angle needs a direction between them.
         m.Atom_Coords[1] = m.Atom_Coords[0];
       },
       false,
       "Error in Cartesian_to_Zmatrix: coincident or collinear reference atoms for atom: A3"},
      {"a placed molecule whose first three atoms are collinear",
       [&](Molecule_Record& m) {
         valid(m);
         m.Is_Positioned = true;
         // The first three atoms lie at 0, 1.5 and 3.0 on one line. A free molecule of that shape
         // converts, as acetylene does above, but a placed one needs their plane to define its
         // orientation.
         m.Atom_Coords[2] = {3.0f, 0, 0};
       },
       false,
       "Error in Cartesian_to_Zmatrix: coincident or collinear reference atoms for atom: A3"},
  };
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.what);
    Reset_Error_Molecules();
    Molecule_Record m = Cartesian(four, {});
    f.make(m);
    // The flag is raised after the molecule has been prepared and just before the copy and the
    // call, so nothing in between can clear it.
    if (f.stale) Stale_Flag();
    const Molecule_Record before = m;
    // A filled record goes in as the result, so the empty arrays checked below prove that the
    // failure cleared it.
    Molecule_Record result = Cartesian(four, {});
    Cartesian_to_Zmatrix(m, &result);
    EXPECT_TRUE(Molecules_Error);
    EXPECT_EQ(Molecules_Error_Message, f.message);
    EXPECT_EQ(result.N_Atoms, 0);
    EXPECT_TRUE(result.Atom_Coords.empty());
    EXPECT_EQ(m.Coordinates_Type, before.Coordinates_Type);
    EXPECT_EQ(m.Atom_Coords, before.Atom_Coords);
    for (const Vec3& v : result.Atom_Coords) {
      for (float x : v) EXPECT_TRUE(std::isfinite(x));
    }
  }
  // A stale flag and a set connectivity: the conversion goes ahead (and the
  // flag stays).
  Reset_Error_Molecules();
  Molecule_Record m = Cartesian(four, {});
  // With the connectivity already valid there is no derivation step whose outcome would be judged
  // by the flag, so the old error neither stops the conversion nor is removed by it.
  valid(m);
  Stale_Flag();
  Cartesian_to_Zmatrix(m);
  EXPECT_EQ(m.Coordinates_Type, 'Z');
  EXPECT_TRUE(Molecules_Error);
}

// The conversions through Cartesian coordinates into and out of Z-matrices:
// each failure with its message, the molecule unchanged and the result empty.
TEST_F(Zmatrix, ChainedConversionFailuresAndStaleFlags) {
  const auto cell = Reference_Cell();
  const Rows& fz = Block("frame_zmatrix");
  // Builds the common starting molecule: a row of the block holds the three internal coordinates
  // followed by the three references. The lambdas below derive their spherical and fractional
  // inputs from it.
  auto zmatrix = [&] {
    Molecule_Record m;
    Setup_Molecule_Arrays(m, static_cast<int>(fz.size()));
    m.Coordinates_Type = 'Z';
    m.Connectivity_Valid = true;
    for (std::size_t i = 0; i < fz.size(); ++i) {
      m.Atom_Names[i] = "A" + std::to_string(i + 1);
      m.Atom_Types[i] = Symbol_Of(int(Block("frame_types")[i][0]));
      m.Atom_Coords[i] = {float(fz[i][0]), float(fz[i][1]), float(fz[i][2])};
      m.Atom_Connectivity[i] = {int(fz[i][3]), int(fz[i][4]), int(fz[i][5])};
    }
    return m;
  };
  auto spherical = [&](bool placed) {
    Molecule_Record m = zmatrix();
    // The conversion runs on an unplaced molecule and the placement flag is added afterwards, so
    // the input itself is made without a cell.
    Zmatrix_to_Spherical(m);
    m.Is_Positioned = placed;
    return m;
  };
  auto fractional = [&](bool placed) {
    Molecule_Record m = zmatrix();
    // Fractional coordinates need a placed molecule to be made at all. The flag is then
    // overwritten with the one asked for, which yields fractional atoms of an unplaced molecule as
    // well.
    m.Is_Positioned = true;
    m.Orientation_Type = 'E';
    Zmatrix_to_Fractional(m, cell);
    m.Is_Positioned = placed;
    return m;
  };
  struct Row {
    const char* what;
    std::function<Molecule_Record()> make;
    // A null second argument stands for converting in place, so one row can drive both forms of
    // the call.
    std::function<void(Molecule_Record&, Molecule_Record*)> run;
    bool stale;
    std::string message;  // empty: succeeds
  };
  auto s_to_z = [](Molecule_Record& m, Molecule_Record* r) { Spherical_to_ZMatrix(m, r); };
  auto z_to_s = [](Molecule_Record& m, Molecule_Record* r) { Zmatrix_to_Spherical(m, r); };
  auto f_to_z = [&](Molecule_Record& m, Molecule_Record* r) { Fractional_to_Zmatrix(m, cell, r); };
  // The returned closure captures by value because it is called after this function has returned;
  // references to its parameters would be dead by then. A negative atom count leaves the atoms as
  // they are, while 0 empties them.
  auto with_kind = [](std::function<Molecule_Record()> make, char kind, int atoms = -1) {
    return [=] {
      Molecule_Record m = make();
      m.Coordinates_Type = kind;
      if (atoms >= 0) {
        Setup_Molecule_Arrays(m, atoms);
        // The kind has to be written a second time, since sizing the arrays has just reset it.
        m.Coordinates_Type = kind;
      }
      return m;
    };
  };
  // The numerals (I) and (II) tell which step of the chain failed: (I) is the step into Cartesian
  // coordinates, (II) the step out of them. Texts are compared to the letter, including the two
  // spellings ZMatrix and Zmatrix in the spherical rows.
  const Row rows[] = {
      {"spherical: lower-case kind", with_kind([&] { return spherical(false); }, 's'), s_to_z,
       false, "Error in Spherical_to_ZMatrix: the input molecule is not in Spherical coordinates"},
      {"spherical: no atoms", with_kind([&] { return spherical(false); }, 'S', 0), s_to_z, false,
       "Error in Spherical_to_ZMatrix: No atoms are defined"},
      {"spherical: stale flag", [&] { return spherical(false); }, s_to_z, true,
       "Error in Spherical_to_Zmatrix: Intermediate procedure fail (I)!"},
      {"spherical: placed, first atom off the origin, no cell",
       [&] {
         Molecule_Record m = spherical(true);
         // Radius 1 puts atom 1 away from the origin. The first step succeeds, and the second then
         // refuses a placed molecule that has neither its first atom at the origin nor a cell.
         m.Atom_Coords[0] = {1.0f, 90, 0};
         m.Connectivity_Valid = false;
         return m;
       },
       s_to_z, false, "Error in Spherical_to_Zmatrix: Intermediate procedure fail (II)!"},
      {"spherical: converts", [&] { return spherical(false); }, s_to_z, false, ""},
      {"Z-matrix: spherical kind", [&] { return spherical(false); }, z_to_s, false,
       "Error in Zmatrix_to_Spherical: the input molecule is not in Zmatrix coordinates"},
      {"Z-matrix: lower-case kind, no atoms", with_kind(zmatrix, 'z', 0), z_to_s, false,
       "Error in Zmatrix_to_Spherical: the input molecule is not in Zmatrix coordinates"},
      {"Z-matrix: no atoms", with_kind(zmatrix, 'Z', 0), z_to_s, false,
       "Error in Zmatrix_to_Spherical: No atoms found"},
      {"Z-matrix: stale flag", zmatrix, z_to_s, true,
       "Error in Zmatrix_to_Spherical: Intermediate procedure fail (I)!"},
      {"Z-matrix: collinear references",
       [&] {
         Molecule_Record m = zmatrix();
         // An angle of 180 at the third atom puts atoms 1 to 3 on one line, which leaves the
         // torsion of a later atom without a plane, so the step into Cartesian coordinates fails.
         m.Atom_Coords[2][1] = 180.0f;
         return m;
       },
       z_to_s, false, "Error in Zmatrix_to_Spherical: Intermediate procedure fail (I)!"},
      {"Z-matrix: converts", zmatrix, z_to_s, false, ""},
      {"fractional: Z-matrix kind", zmatrix, f_to_z, false,
       "Error in Fractional_to_Zmatrix: the input molecule is not in Fractional coordinates"},
      {"fractional: no atoms", with_kind(zmatrix, 'F', 0), f_to_z, false,
       "Error in Fractional_to_Zmatrix: No atoms are defined"},
      {"fractional: placed, stale flag", [&] { return fractional(true); }, f_to_z, true,
       "Error in Fractional_to_Zmatrix: Intermediate procedure fail (I)!"},
      {"fractional: not placed, stale flag cleared by the first step",
       [&] { return fractional(false); }, f_to_z, true, ""},
      {"fractional: placed, two atoms",
       [&] {
         // Two atoms pass the first step when the molecule is placed, and the Cartesian to
         // Z-matrix step then asks for three. The unplaced pair in the next row is already refused
         // in the first step.
         Molecule_Record m = fractional(true);
         Molecule_Record two;
         Setup_Molecule_Arrays(two, 2);
         two.Coordinates_Type = 'F';
         two.Is_Positioned = true;
         two.Atom_Coords = {m.Atom_Coords[0], m.Atom_Coords[1]};
         return two;
       },
       f_to_z, false, "Error in Fractional_to_Zmatrix: Intermediate procedure fail (II)!"},
      {"fractional: not placed, two atoms",
       [&] {
         Molecule_Record m = fractional(true);
         Molecule_Record two;
         Setup_Molecule_Arrays(two, 2);
         two.Coordinates_Type = 'F';
         two.Atom_Coords = {m.Atom_Coords[0], m.Atom_Coords[1]};
         return two;
       },
       f_to_z, false, "Error in Fractional_to_Zmatrix: Intermediate procedure fail (I)!"},
      {"fractional: converts", [&] { return fractional(true); }, f_to_z, false, ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Reset_Error_Molecules();
    Molecule_Record m = r.make();
    // The flag must come after make(), because most of the makers run conversions themselves and
    // those would meet the old error.
    if (r.stale) Stale_Flag();
    const Molecule_Record before = m;
    // The result starts as a complete molecule, so leftovers from it would show up after a failing
    // call.
    Molecule_Record result = zmatrix();
    r.run(m, &result);
    EXPECT_EQ(m, before);  // with a result record the molecule is never changed
    if (r.message.empty()) {
      EXPECT_FALSE(Molecules_Error) << Molecules_Error_Message;
      EXPECT_EQ(result.N_Atoms, before.N_Atoms);
      EXPECT_TRUE(result.Coordinates_Type == 'Z' || result.Coordinates_Type == 'S');
      // In place: the same result.
      Molecule_Record in_place = before;
      // No reset is needed here: the first run has just been seen to end with the flag down, also
      // in the row where it was raised beforehand.
      r.run(in_place, nullptr);
      EXPECT_EQ(in_place, result);
      continue;
    }
    EXPECT_TRUE(Molecules_Error);
    EXPECT_EQ(Molecules_Error_Message, r.message);
    EXPECT_EQ(result.N_Atoms, 0);
    EXPECT_TRUE(result.Atom_Names.empty());
    // In place and failing: the molecule keeps its coordinates.
    Molecule_Record in_place = before;
    // The failing first run has left its own error behind. Clearing it and raising the stale flag
    // only where the row asks for it gives the second run the same starting state as the first.
    Reset_Error_Molecules();
    if (r.stale) Stale_Flag();
    r.run(in_place, nullptr);
    EXPECT_EQ(in_place, before);
  }
}

}  // namespace
