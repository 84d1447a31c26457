// Rigid-body phases: the label rule, the masses, the group set-up and its
// stops, |F|^2 against the same atoms as free atoms, and every derivative
// against central differences in a monoclinic and a hexagonal cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/rigid_bodies/rigid_bodies.h"
#include "engine/run/run_fault.h"
#include "engine/run_services/run_files.h"
#include "engine/structure_factors/structure_factors.h"
#include "engine/tests/support/calculation_fixture.h"
#include "symmetry/orbx_cell.h"
#include "text_math/file_units.h"

namespace {

using namespace Data_Model;
namespace rb = Rigid_Bodies;
using Engine_Test::Phase_Setup;
using Engine_Test::Site;

const Dynamic_Limits Small{
    .NPAT = 1, .MaxPOINT = 10, .MaxREFLT = 20, .MaxPARAM = 120, .MaxOVERL = 5};

using Rigid_Body_Test = Engine_Test::Quiet_Test<>;

TEST(Rigid_Body_Labels, SplitAtomLabelCases) {
  struct Case {
    const char* label;
    const char* prefix;
    int number;
    bool ok;
  };
  const Case cases[] = {{"C12", "C", 12, true}, {"Ow", "Ow", 0, true},   {"ABC1", "AB", 1, true},
                        {"7", "", 7, true},     {"C1a", "C", 0, false}, {"Fe2   ", "Fe", 2, true}};
  for (const Case& c : cases) {
    std::string prefix;
    int number = -1;
    EXPECT_EQ(rb::Split_Atom_Label(c.label, prefix, number), c.ok) << c.label;
    EXPECT_EQ(prefix, c.prefix) << c.label;
    EXPECT_EQ(number, c.number) << c.label;
  }
}

TEST(Rigid_Body_Labels, AtomicMasses) {
  std::string fe = "fe";
  float m = 0;
  ASSERT_TRUE(rb::Atomic_Mass_Of(fe, m));
  EXPECT_EQ(fe, "FE");
  EXPECT_FLOAT_EQ(m, 55.85f);
  std::string xe = "Xe", he = "HE";
  EXPECT_FALSE(rb::Atomic_Mass_Of(xe, m));
  EXPECT_FALSE(rb::Atomic_Mass_Of(he, m));
  std::string d = "D";
  ASSERT_TRUE(rb::Atomic_Mass_Of(d, m));
  EXPECT_FLOAT_EQ(m, 2.0f);
}

// A rigid-body phase: a planar six-ring (standard group, spherical internal
// coordinates, centre of mass), a satellite on ring atom 2 along the ring's
// axis, a TLS group of three atoms (Cartesian internal coordinates, TLS
// about its centre of mass) and a free anisotropic atom.
struct Model {
  const char* symbol;
  std::array<float, 6> cell;
};

constexpr float Deg = 0.017453292519943295f;

void Build_Rigid(const Model& m, int jtyp = 0) {
  Phase_Setup p;
  p.symbol = m.symbol;
  p.cell = m.cell;
  p.jbt = 4;
  p.jtyp = jtyp;
  const char* labels[] = {"C1", "C2", "C3", "C4", "C5", "C6", "O1", "O2", "N1", "N2", "N3", "Fe"};
  const char* types[] = {"C", "C", "C", "C", "C", "C", "O", "O", "N", "N", "N", "Fe"};
  for (int i = 0; i < 12; ++i) p.sites.push_back(Site{labels[i], types[i], 0, 0, 0, 1.0f});
  Engine_Test::Pattern_Setup pattern;
  pattern.jobtyp = jtyp;
  Engine_Test::Build_Calculation({p}, {pattern}, Small);
  // The run set-up's Cartesian frame: x along a, y in the ab plane.
  ORBX_Cell::Build_Cell_Metrics({m.cell[0], m.cell[1], m.cell[2]}, {m.cell[3], m.cell[4], m.cell[5]},
                                Phase(1).Phase_Cell, "A");
  rb::Reset_Tables();
  for (int a = 1; a <= 12; ++a) {
    auto& v = Atom(a).Atom_Values;
    v = {};
    v[4] = 0.8f + 0.05f * a;
    v[5] = 1.0f;
    Atom(a).Mag = 0;
  }
  // The ring: radius 1.39 in its own xy plane, the group centre and frame.
  for (int j = 0; j < 6; ++j) {
    auto& v = Atom(1 + j).Atom_Values;
    v[9] = 1.39f, v[10] = 90 * Deg, v[11] = 60.0f * j * Deg + 0.1f;
  }
  auto& h = Atom(1).Atom_Values;
  h[6] = -1.01f, h[7] = 0.4f, h[8] = 0.7f, h[12] = 0.21f, h[13] = 0.33f, h[14] = 0.41f,
  h[15] = 0.25f;
  // The satellite O1, O2 on ring atom C2 (global 2), axis of the ring.
  auto& s = Atom(7).Atom_Values;
  s[6] = 2.01f, s[16] = 2.0f, s[15] = 0.3f;
  s[9] = 1.25f, s[10] = 20 * Deg, s[11] = 40 * Deg;
  auto& s2 = Atom(8).Atom_Values;
  s2[9] = 2.3f, s2[10] = 35 * Deg, s2[11] = -70 * Deg;
  // The TLS group N1..N3, Cartesian internal coordinates.
  for (int a = 9; a <= 11; ++a) Atom(a).Mag = 1;
  auto& t = Atom(9).Atom_Values;
  t[6] = 5.01f, t[7] = 1.1f, t[8] = -0.5f, t[12] = 0.62f, t[13] = 0.15f, t[14] = 0.77f,
  t[15] = 0.2f;
  t[9] = 0.3f, t[10] = -0.2f, t[11] = 0.1f;
  auto& t2 = Atom(10).Atom_Values;
  t2[9] = 1.2f, t2[10] = 0.4f, t2[11] = -0.3f;
  auto& t3 = Atom(11).Atom_Values;
  t3[9] = -0.5f, t3[10] = 1.1f, t3[11] = 0.6f;
  auto& tls = Phase_Pattern(1, 1).Phase_Values;
  const float block[21] = {0.012f,  0.015f,  0.010f, 0.002f,  -0.001f, 0.0015f, 0.0020f,
                           0.0015f, 0.0025f, 0.0004f, -0.0003f, 0.0002f, 0.0010f, 0.0f,
                           -0.0004f, 0.0006f, -0.0005f, 0.0003f, 0.0002f, -0.0007f, 0.0004f};
  for (int k = 0; k < 21; ++k) tls[98 + k] = block[k];
  Phase(1).Furth = 21;
  // The free atom.
  auto& f = Atom(12).Atom_Values;
  f[1] = 0.13f, f[2] = 0.71f, f[3] = 0.38f;
  f[9] = 0.004f, f[10] = 0.003f, f[11] = 0.005f, f[12] = 0.0005f, f[13] = -0.0007f,
  f[14] = 0.0004f;
  Global().ICRYG = 0;
}

const Model Monoclinic{"P 1 21/c 1", {7.2f, 9.1f, 10.3f, 90, 104.5f, 90}};
const Model Hexagonal{"P 63", {8.1f, 8.1f, 6.3f, 90, 90, 120}};
const Model Orthogonal{"P 21 21 21", {7.5f, 8.2f, 9.4f, 90, 90, 90}};

float S2(const rb::Real3& h) {
  const auto& v = Phase_Pattern(1, 1).Phase_Values;
  return 0.25f * (v[6] * h[0] * h[0] + v[7] * h[1] * h[1] + v[8] * h[2] * h[2] +
                  v[9] * h[1] * h[2] + v[10] * h[0] * h[2] + v[11] * h[0] * h[1]);
}

// |F|^2 of the rigid-body phase with a fresh set-up (a new cycle).
float F2(const rb::Real3& h, bool fast = false) {
  ++Global().Current_Cycle;
  const Phase_Record& ph = Phase(1);
  float f2 = 0.0f;
  if (fast)
    rb::Rigid_Body_Sf_Fast(Run_Pattern_Calculation(1), 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, h, S2(h),
                           f2);
  else
    rb::Rigid_Body_Sf(Run_Pattern_Calculation(1), 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, h, S2(h), f2);
  return f2;
}

const std::vector<rb::Real3> Reflections = {{1, 2, 3}, {2, -1, 1}, {0, 3, 2}, {3, 1, -2}, {1, 1, 0}};
// Satellites h + k of the propagation vectors (0, 1/2, 1/2) and (1/3, 0, 1/4).
const std::vector<rb::Real3> Satellites = {{1, 2.5f, 3.5f}, {2.3333333f, -1, 1.25f}};

// The listing of a molecule record, for each kind of coordinates and the
// tensors its TLS kind names: a Cartesian molecule of four atoms, one of
// type ZE, has the geometrical centre of the three others summed over four;
// a Z-matrix one and one of an unknown kind list none; "ISO" lists no
// tensor.
TEST(Engine_Molecule_Listing, EachKindOfCoordinatesAndTensors) {
  rb::Engine_Molecule m;
  rb::Reset_Engine_Molecule(m, 4);
  ASSERT_EQ(m.Atom_Name.size(), 4u);
  EXPECT_EQ(m.Atom_Name[0], "      ");
  m.Molecule_Name = "RGB_Mo";
  m.Coordinates_Type = 'c';
  m.TLS_Kind = "TLS";
  m.Centre = {0.1f, 0.2f, 0.3f};
  m.Orientation = {90.0f, 45.0f, 0.0f};
  m.T_Tensor = {0.01f, 0.02f, 0.03f, 0.0f, 0.0f, 0.0f};
  m.L_Tensor = {0.001f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  m.S_Tensor = {{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}};
  m.Euler_Matrix = {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
  const char* names[4] = {"Mo1", "O1", "O2", "X"};
  const char* types[4] = {"MO", "O", "O", "ZE"};
  for (std::size_t j = 0; j < 4; ++j) {
    m.Atom_Name[j] = names[j];
    m.Atom_Type[j] = types[j];
    m.Atom_Coor[j] = {static_cast<float>(j), 2.0f * static_cast<float>(j), 1.0f};
    m.Biso[j] = 0.5f;
    m.Occ[j] = 1.0f;
  }
  m.Atom_Conn[2] = {1, 2, 0};
  const std::vector<std::string> want = {
      "",
      "",
      " =>  MOLECULE of name :  RGB_Mo",
      "            Type of Molecular description: CARTESIAN COORDINATES",
      "                          Number of atoms:   4",
      "         Fractional coordinates of centre:     0.10000    0.20000    0.30000",
      "   Orientation POLAR angles (PHI,THE,CHI):    90.00000   45.00000    0.00000 (radians:  1.57080  0.78540  0.00000)",
      "       T-tensor (T11,T22,T33,T12,T13,T23):     0.01000    0.02000    0.03000    0.00000    0.00000    0.00000",
      "       L-tensor (L11,L22,L33,L12,L13,L23):     0.00100    0.00000    0.00000    0.00000    0.00000    0.00000",
      "       S-tensor             (S11,S12,S13):     1.00000    2.00000    3.00000",
      "     + Refinement codes     (S21,S22,S23):     4.00000    5.00000    6.00000",
      "                            (S31,S32,S33):     7.00000    8.00000    9.00000",
      "                            Atom    Type        XC          YC          ZC    N1  N2  N3      Biso        Occ ",
      "                            Mo1     MO       0.00000     0.00000     1.00000   0   0   0     0.50000     1.00000",
      "                            O1      O        1.00000     2.00000     1.00000   0   0   0     0.50000     1.00000",
      "                            O2      O        2.00000     4.00000     1.00000   1   2   0     0.50000     1.00000",
      "                            X       ZE       3.00000     6.00000     1.00000   0   0   0     0.50000     1.00000",
      "",
      "",
      "  => Geometrical centre of molecule ( RGB_Mo ):   0.75000   1.50000   0.75000",
      "",
      "  => Euler Matrix of molecule ( RGB_Mo ):",
      "                               0.00000  -1.00000   0.00000",
      "                               1.00000   0.00000   0.00000",
      "                               0.00000   0.00000   1.00000"};
  EXPECT_EQ(rb::Engine_Molecule_Lines(m), want);

  struct Case {
    char kind;
    const char* description;
    const char* header;  // from column 29
    bool centre;
  } cases[] = {
      {'F', "FRACTIONAL COORDINATES",
       "Atom    Type        X           Y           Z     N1  N2  N3      Biso        Occ ", true},
      {'s', "SPHERICAL COORDINATES",
       "Atom    Type    distance      Theta       Phi     N1  N2  N3      Biso        Occ ", false},
      {'Z', "Z-MATRIX",
       "Atom    Type    distance  Bond-Angle Torsion-Ang  N1  N2  N3      Biso        Occ ", false},
      {'Q', "UNKNOWN ",
       "Atom    Type      Coor1       Coor2       Coor3   N1  N2  N3      Biso        Occ ", false}};
  m.TLS_Kind = "ISO";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    m.Coordinates_Type = c.kind;
    const std::vector<std::string> l = rb::Engine_Molecule_Lines(m);
    ASSERT_GT(l.size(), 8u);
    EXPECT_EQ(l[3], std::string("            Type of Molecular description: ") + c.description);
    EXPECT_EQ(l[7], std::string(28, ' ') + c.header) << "no tensor lines before the header";
    const bool centre = std::any_of(l.begin(), l.end(), [](const std::string& s) {
      return s.rfind("  => Geometrical centre", 0) == 0;
    });
    EXPECT_EQ(centre, c.centre);
  }
}

// The derivatives of a grouped atom's offset from its centre: rows 0-2 by
// the group's theta, phi, chi and rows 3-5 by the atom's own P9-P11 equal
// central differences of the offset the set-up places (ring atom C3 of
// spherical coordinates, TLS atom N2 of Cartesian ones).
TEST_F(Rigid_Body_Test, PositionDerivativesEqualCentralDifferencesOfTheSetUp) {
  Build_Rigid(Monoclinic);
  struct Case {
    int group, atom, head;
  } cases[] = {{1, 3, 1}, {3, 10, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.atom);
    F2({1, 0, 0});
    std::array<rb::Real3, 6> table{};
    rb::Rb_Position_Derivatives(Records(), c.group, c.atom, table);
    const auto offset = [&] {
      F2({1, 0, 0});
      return rb::Tables().Rb_Rotated_Cartesian[static_cast<std::size_t>(c.atom)];
    };
    const std::array<std::pair<int, int>, 6> by = {
        {{c.head, 7}, {c.head, 8}, {c.head, 15}, {c.atom, 9}, {c.atom, 10}, {c.atom, 11}}};
    for (std::size_t row = 0; row < 6; ++row) {
      float& x = Atom(by[row].first).Atom_Values[static_cast<std::size_t>(by[row].second)];
      const float x0 = x, h = 1e-3f;
      x = x0 + h;
      const rb::Real3 up = offset();
      x = x0 - h;
      const rb::Real3 down = offset();
      x = x0;
      for (std::size_t q = 0; q < 3; ++q)
        EXPECT_NEAR(table[row][q], (up[q] - down[q]) / (2 * h), 2e-3f) << "row " << row << " " << q;
    }
  }
}

// The engine's reference atoms keep the order of the atoms (an atom bonded
// to no lower one takes atom 1) and never bond two atoms named exactly H;
// its Cartesian to Z-matrix conversion moves the molecule's frame and
// centre so that the Z-matrix placed again gives the same crystal positions.
TEST(Engine_Molecules, ConnectivityAndZmatrixConversion) {
  const auto molecule = [](const std::vector<std::pair<const char*, rb::Real3>>& atoms) {
    rb::Engine_Molecule m;
    rb::Reset_Engine_Molecule(m, static_cast<int>(atoms.size()));
    m.Coordinates_Type = 'C';
    for (std::size_t j = 0; j < atoms.size(); ++j) {
      m.Atom_Name[j] = atoms[j].first;
      m.Atom_Type[j] = "C";
      m.Atom_Coor[j] = atoms[j].second;
    }
    return m;
  };
  struct Case {
    const char *what, *h1, *h2;
    int n1_of_3;
  } cases[] = {{"H1 and H2 are bonded", "H1", "H2", 2}, {"two H are not", "H", " H", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rb::Engine_Molecule m =
        molecule({{"C", {0, 0, 0}}, {c.h1, {1.0f, 0, 0}}, {c.h2, {1.0f, 0.74f, 0}}});
    rb::Connectivity(m);
    EXPECT_EQ(m.Atom_Conn[2][0], c.n1_of_3);
  }
  // Atom 2 bonds only to atom 3: the order stays, atom 2 takes atom 1.
  rb::Engine_Molecule far = molecule({{"C1", {0, 0, 0}}, {"C2", {5.0f, 0, 0}}, {"C3", {3.6f, 0.5f, 0}}});
  rb::Connectivity(far);
  EXPECT_EQ(far.Atom_Name[1], "C2");
  EXPECT_EQ(far.Atom_Conn[1], (std::array<int, 3>{1, 0, 0}));
  EXPECT_EQ(far.Atom_Conn[2][0], 2);

  ORBX_Cell::Cell_Type cell;
  ORBX_Cell::Build_Cell_Metrics({7.2f, 9.1f, 10.3f}, {90.0f, 104.5f, 90.0f}, cell, "A");
  rb::Engine_Molecule m = molecule({{"C1", {0.3f, -0.2f, 0.1f}},
                                    {"C2", {1.6f, 0.4f, 0.2f}},
                                    {"C3", {1.9f, 1.8f, -0.3f}},
                                    {"O1", {0.8f, 2.6f, 0.4f}},
                                    {"O2", {-0.9f, 0.5f, 0.9f}}});
  m.Centre = {0.2f, 0.3f, 0.4f};
  m.Euler_Matrix = {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
  m.Euler_Matrix_Set = true;
  // The crystal positions of the atoms before.
  const auto crystal = [&cell](const rb::Engine_Molecule& x, const std::vector<rb::Real3>& cart) {
    std::vector<rb::Real3> f;
    for (const rb::Real3& p : cart) {
      rb::Real3 e{}, w{};
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) e[i] += x.Euler_Matrix[i][j] * p[j];
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) w[i] += cell.Orth_Cr_cel[i][j] * e[j];
      f.push_back({x.Centre[0] + w[0], x.Centre[1] + w[1], x.Centre[2] + w[2]});
    }
    return f;
  };
  const std::vector<rb::Real3> before = crystal(m, m.Atom_Coor);
  const rb::Real3 centre = m.Centre;
  rb::Engine_Molecules_Error = false;
  rb::Cartesian_to_Zmatrix(m, cell);
  ASSERT_FALSE(rb::Engine_Molecules_Error) << rb::Engine_Molecules_Error_Message;
  EXPECT_EQ(m.Coordinates_Type, 'Z');
  EXPECT_TRUE(m.Connectivity_Set);
  EXPECT_NE(m.Centre, centre);
  EXPECT_NEAR(m.Atom_Coor[1][0], std::hypot(1.3f, 0.6f, 0.1f), 1e-5f);
  // Back to Cartesian by the library, placed by the new frame and centre.
  ORBX_Molecules::Molecule_Record z;
  ORBX_Molecules::Setup_Molecule_Arrays(z, m.N_Atoms);
  z.Coordinates_Type = 'Z';
  for (std::size_t j = 0; j < 5; ++j) {
    z.Atom_Names[j] = m.Atom_Name[j];
    z.Atom_Coords[j] = m.Atom_Coor[j];
    z.Atom_Connectivity[j] = m.Atom_Conn[j];
  }
  ORBX_Molecules::Reset_Error_Molecules();
  ORBX_Molecules::Zmatrix_to_Cartesian(z);
  ASSERT_FALSE(ORBX_Molecules::Molecules_Error) << ORBX_Molecules::Molecules_Error_Message;
  const std::vector<rb::Real3> after = crystal(m, z.Atom_Coords);
  for (std::size_t j = 0; j < 5; ++j)
    for (std::size_t q = 0; q < 3; ++q) EXPECT_NEAR(after[j][q], before[j][q], 2e-5f) << j << q;

  // The error state is never cleared here: a flag left by an earlier
  // failure, met when the connectivity is still to be derived, is reported
  // as a wrong connectivity, and the molecule stays Cartesian.
  rb::Engine_Molecule stale = molecule({{"C1", {0, 0, 0}}, {"C2", {1.5f, 0, 0}},
                                        {"C3", {2.0f, 1.4f, 0}}, {"C4", {3.4f, 1.6f, 0.3f}}});
  rb::Engine_Molecules_Error = true;
  rb::Engine_Molecules_Error_Message = "an earlier failure";
  rb::Cartesian_to_Zmatrix(stale, cell);
  EXPECT_TRUE(rb::Engine_Molecules_Error);
  EXPECT_EQ(rb::Engine_Molecules_Error_Message,
            "Error in Cartesian_to_Zmatrix: the connectivity is wrong");
  EXPECT_EQ(stale.Coordinates_Type, 'C');
  EXPECT_FALSE(stale.Connectivity_Set);
  EXPECT_EQ(stale.Atom_Coor[3], (rb::Real3{3.4f, 1.6f, 0.3f}));
  rb::Engine_Molecules_Error = false;
  rb::Engine_Molecules_Error_Message.clear();
}

TEST_F(Rigid_Body_Test, PlacedGroupsScatterAsTheSameFreeAtoms) {
  for (const Model& m : {Orthogonal, Monoclinic, Hexagonal}) {
    Build_Rigid(m);
    std::vector<float> rigid, fast;
    for (const auto& h : Reflections) fast.push_back(F2(h, true));
    for (const auto& h : Reflections) rigid.push_back(F2(h));
    // The same atoms as free atoms of a crystal phase: the TLS atoms with
    // beta = 2 pi^2 W U W^T of their U.
    const auto& tb = rb::Tables();
    const auto& W = Phase(1).Phase_Cell.Orth_Cr_cel;
    for (int a = 1; a <= 12; ++a) {
      auto& v = Atom(a).Atom_Values;
      std::array<float, 6> beta{};
      if (a == 12) {
        beta = {v[9], v[10], v[11], v[12], v[13], v[14]};
      } else if (a >= 9 && a <= 11) {
        const rb::Group_Record& G = tb.Groups[tb.Atom_Group[a]];
        rb::Real3 r = tb.Rb_Rotated_Cartesian[a];
        for (int k = 0; k < 3; ++k) r[k] -= G.Mass_Centre[k];
        const rb::Mat3 U = rb::Tls_Displacement(G.T, G.L, G.S, r);
        double B[3][3] = {};
        for (int i = 0; i < 3; ++i)
          for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
              for (int l = 0; l < 3; ++l) B[i][j] += W[i][k] * U[k][l] * W[j][l];
        const double t = 19.739208802178716;
        beta = {float(t * B[0][0]), float(t * B[1][1]), float(t * B[2][2]),
                float(t * B[0][1]), float(t * B[0][2]), float(t * B[1][2])};
      }
      for (int k = 6; k <= 18; ++k) v[k] = 0.0f;
      for (int k = 0; k < 6; ++k) v[13 + k] = beta[static_cast<std::size_t>(k)];
      Atom(a).N_t = 2;
    }
    Phase(1).JBT = 0;
    for (std::size_t r = 0; r < Reflections.size(); ++r) {
      const auto& h = Reflections[r];
      float free_f2 = 0.0f;
      Structure_Factors::Object_Phase_Sf(Run_Pattern_Calculation(1), 1, 1, Phase(1).Nsym,
                                         Phase(1).Nat, 0, Phase(1).Cen, h, S2(h), free_f2);
      EXPECT_NEAR(rigid[r], free_f2, 2e-4f * free_f2 + 1e-3f) << m.symbol << " reflection " << r;
      EXPECT_GT(fast[r], 0.0f);
    }
  }
}

// The positions and |F|^2 of tools/rigid_bodies/make_rigid_body_reference.py,
// built there from the group parameters with numpy (unit scatterers).
TEST_F(Rigid_Body_Test, PositionsAndIntensitiesAgreeWithTheNumpyReference) {
  std::ifstream in(std::string(ORBX_TEST_DATA_DIR) + "/tests/data/rigid_body_reference.txt");
  ASSERT_TRUE(in.good());
  std::map<std::string, std::vector<std::string>> lines;
  std::string line, model;
  while (std::getline(in, line)) {
    if (line.rfind("model ", 0) == 0)
      model = line.substr(6);
    else
      lines[model].push_back(line);
  }
  ASSERT_EQ(lines.size(), 3u);
  for (const Model& m : {Orthogonal, Monoclinic, Hexagonal}) {
    Build_Rigid(m);
    for (int a = 1; a <= 12; ++a) Atom(a).Atom_Species_Index(1, 1) = 0;
    int reflections = 0;
    for (const std::string& l : lines.at(m.symbol)) {
      std::istringstream w(l);
      std::string tag;
      w >> tag;
      if (tag == "refl") {
        rb::Real3 h{};
        double want = 0;
        w >> h[0] >> h[1] >> h[2] >> want;
        EXPECT_NEAR(F2(h), want, 2e-4 * want + 2e-3) << m.symbol << " " << l;
        ++reflections;
      } else {
        int n = 0;
        double x, y, z;
        w >> n >> x >> y >> z;
        F2({1, 0, 0});
        EXPECT_NEAR(Atom(n).Atom_Values[1], x, 2e-6) << m.symbol << " atom " << n;
        EXPECT_NEAR(Atom(n).Atom_Values[2], y, 2e-6) << m.symbol << " atom " << n;
        EXPECT_NEAR(Atom(n).Atom_Values[3], z, 2e-6) << m.symbol << " atom " << n;
      }
    }
    EXPECT_EQ(reflections, 12) << m.symbol;
  }
}

TEST_F(Rigid_Body_Test, FastAndFullAgreeWithoutTls) {
  for (const Model& m : {Monoclinic, Hexagonal}) {
    Build_Rigid(m);
    Atom(9).Atom_Values[6] = 1.0f;  // the TLS group as a standard group
    for (const auto& h : Reflections) {
      const float full = F2(h), fast = F2(h, true);
      EXPECT_NEAR(full, fast, 1e-5f * full + 1e-4f) << m.symbol;
    }
  }
}

// Central differences of |F|^2 by one parameter against DERIV.
struct Parameter {
  const char* what;
  float* value;
  int number;
  float step;
};

void Expect_Derivatives(const std::vector<Parameter>& ps, const rb::Real3& h, const char* cell) {
  auto& deriv = Arrays().DERIV;
  deriv.Fill(0.0f);
  const float f0 = F2(h);
  ASSERT_GT(f0, 0.0f);
  const std::vector<float> analytic(deriv.All().begin(), deriv.All().end());
  for (const Parameter& p : ps) {
    const double fd = Engine_Test::Central_Difference(*p.value, p.step, [&] { return F2(h); });
    const float d = analytic[static_cast<std::size_t>(p.number - 1)];
    // The floor: the rounding of |F|^2 in single precision over twice the step.
    EXPECT_NEAR(d, fd, 1e-2 * std::abs(fd) + 4e-4 * f0 + 5e-2)
        << cell << " " << p.what << " at " << h[0] << " " << h[1] << " " << h[2];
  }
}

// At integer indices and at the real indices of satellites.
TEST_F(Rigid_Body_Test, EveryDerivativeAgreesWithCentralDifferences) {
  for (const Model& m : {Monoclinic, Hexagonal}) {
    for (int irf : {0, 4}) {
      Build_Rigid(m);
      Phase_Pattern(1, 1).Irf = irf;
      Phase_Pattern(1, 1).ipow = 0;
      std::vector<Parameter> ps;
      const auto atom = [&](const char* what, int a, int slot, float step) {
        ps.push_back({what, &Atom(a).Atom_Values[slot], Engine_Test::Refine_Atom(a, slot), step});
      };
      const auto tls = [&](const char* what, int slot, float step) {
        ps.push_back({what, &Phase_Pattern(1, 1).Phase_Values[slot],
                      Engine_Test::Refine_Phase(1, 1, slot), step});
      };
      atom("free x", 12, 1, 3e-4f);
      atom("free z", 12, 3, 3e-4f);
      atom("free beta11", 12, 9, 1e-3f);
      atom("free beta23", 12, 14, 1e-3f);
      atom("free occ", 12, 5, 1e-3f);
      atom("ring B", 3, 4, 1e-2f);
      atom("ring occ", 4, 5, 1e-3f);
      atom("ring centre x", 1, 12, 3e-4f);
      atom("ring centre z", 1, 14, 3e-4f);
      atom("ring theta", 1, 7, 1e-2f);
      atom("ring phi", 1, 8, 1e-2f);
      atom("ring chi", 1, 15, 1e-2f);
      atom("ring r", 3, 9, 1e-3f);
      atom("ring phi_a", 5, 11, 1e-2f);
      atom("satellite chi", 7, 15, 1e-2f);
      atom("satellite r", 8, 9, 1e-3f);
      atom("satellite theta_a", 8, 10, 1e-2f);
      atom("tls centre y", 9, 13, 3e-4f);
      atom("tls theta", 9, 7, 1e-2f);
      atom("tls phi", 9, 8, 1e-2f);
      atom("tls chi", 9, 15, 1e-2f);
      atom("tls xc", 10, 9, 1e-3f);
      atom("tls zc", 11, 11, 1e-3f);
      const char* names[21] = {"T11", "T22", "T33", "T12", "T13", "T23", "L11",
                               "L22", "L33", "L12", "L13", "L23", "S11", "S22",
                               "S33", "S12", "S13", "S23", "S21", "S31", "S32"};
      for (int k = 0; k < 21; ++k)
        if (k != 13) tls(names[k], 98 + k, k < 6 ? 1e-4f : 1e-3f);
      for (const auto& list : {Reflections, Satellites})
        for (const auto& h : list) Expect_Derivatives(ps, h, m.symbol);
    }
  }
}

TEST_F(Rigid_Body_Test, TheSetUpPlacesTheGroupsAndKeepsS22Dependent) {
  Build_Rigid(Orthogonal);
  // Identity orientation: the atom sits at centre + W u.
  Atom(1).Atom_Values[7] = Atom(1).Atom_Values[8] = Atom(1).Atom_Values[15] = 0.0f;
  F2({1, 0, 0});
  const auto& v = Atom(3).Atom_Values;
  const auto& c = Atom(1).Atom_Values;
  const float phi = 120 * Deg + 0.1f;
  EXPECT_NEAR(v[1], c[12] + 1.39f * std::cos(phi) / 7.5f, 1e-5f);
  EXPECT_NEAR(v[2], c[13] + 1.39f * std::sin(phi) / 8.2f, 1e-5f);
  EXPECT_NEAR(v[3], c[14], 1e-5f);
  const auto& tls = Phase_Pattern(1, 1).Phase_Values;
  EXPECT_FLOAT_EQ(tls[98 + 13], -(tls[98 + 12] + tls[98 + 14]));
  // The satellite hangs on C2 and takes the ring's axis.
  EXPECT_FLOAT_EQ(Atom(7).Atom_Values[12], Atom(2).Atom_Values[1]);
  EXPECT_FLOAT_EQ(Atom(7).Atom_Values[7], Atom(1).Atom_Values[7]);
  // P6 = 0.3 is a standard group with P6 rewritten as 1.
  Atom(1).Atom_Values[6] = 0.3f;
  F2({1, 0, 0});
  EXPECT_EQ(Atom(1).Atom_Values[6], 1.0f);
}

std::string Stop_Text(const std::function<void()>& f) {
  try {
    f();
  } catch (const Run_Services::Run_Fault& fault) {
    std::string all = fault.Box_Text;
    for (const auto& l : fault.Screen_Lines) all += "|" + l;
    return all;
  }
  return "";
}

// Each stop gives its box and exactly its screen lines (joined by "|"
// after the box), the species in its four columns.
TEST_F(Rigid_Body_Test, BadGroupsStopWithTheirMessages) {
  struct Case {
    const char* what;
    std::function<void()> edit;
    std::string text;
  };
  const std::string satellite =
      " Satellite group without ref. group| => The satellite group No 2 has not a reference "
      "group|   or the reference group is not correct";
  const std::vector<Case> cases = {
      {"kind 6", [] { Atom(1).Atom_Values[6] = 6.0f; },
       " abs(P6) must be equal to: 1, 2, 3, 4 OR 5| => Group No 1 unknown option"},
      {"satellite before its main group", [] { Atom(7).Atom_Values[6] = 2.03f; }, satellite},
      {"satellite whose reference is not in the main group",
       [] { Atom(7).Atom_Values[16] = 12.0f; }, satellite},
      {"mixed labels", [] { Atom(4).Atom_Label = "O4"; },
       "  Atoms in a group must have the same label| =>PB : Atoms in a group must have the same "
       "label i.e, \"C \""},
      {"element without mass", [] { Atom(3).Typ = "Xe"; },
       " Problem with IPG=1 option| => Undefined atom : Xe   in centre of mass calculations"},
      {"label not a number", [] { Atom(5).Atom_Label = "C5a"; },
       " Atom label with a group number that is not an integer| => The label of atom C5a (atom "
       "no. 5) is not a group prefix and a number"},
      {"Uij code other than 0 or 1", [] { Atom(12).Atom_Values[15] = 2.0f; },
       "Parameter xl(iat,15) is 1 (Uij)|Error in converting atomic temperature factors"},
  };
  for (const Case& c : cases) {
    Build_Rigid(Monoclinic);
    c.edit();
    EXPECT_EQ(Stop_Text([] { F2({1, 2, 3}); }), c.text) << c.what;
  }
}

TEST_F(Rigid_Body_Test, TheTlsBlocksStopWhenThePhaseParametersRunOut) {
  // 82 TLS groups of one atom: the 82nd needs parameters up to 1819.
  Phase_Setup p;
  p.symbol = "P 1";
  p.jbt = 4;
  for (int g = 0; g < 82; ++g) p.sites.push_back(Site{"N1", "N", 0, 0, 0, 0.5f});
  Engine_Test::Build_Calculation({p}, {Engine_Test::Pattern_Setup{}}, Small);
  rb::Reset_Tables();
  for (int a = 1; a <= 82; ++a) Atom(a).Atom_Values[6] = 5.0f;
  EXPECT_EQ(Stop_Text([] { F2({1, 0, 0}); }),
            "Dimension out of range with TLS option|==> Dimension of MPAR = 1800 too low ! "
            "Dimension required : 1819");
  // 81 groups fit (the last takes 1778-1798).
  Build_Rigid(Monoclinic);
}

TEST_F(Rigid_Body_Test, FreeAtomUijBecomeBetasOnce) {
  Build_Rigid(Monoclinic);
  auto& v = Atom(12).Atom_Values;
  v[9] = 0.01f, v[10] = 0.02f, v[11] = 0.015f, v[12] = 0.001f, v[13] = 0.002f, v[14] = -0.001f;
  v[15] = 1.0f;
  ASSERT_EQ(Global().IDUM, 0);
  F2({1, 2, 3});
  // The run is marked as one whose atoms were converted.
  EXPECT_EQ(Global().IDUM, 1);
  const auto& W = Phase(1).Phase_Cell.Orth_Cr_cel;
  const double U[3][3] = {{0.01, 0.001, 0.002}, {0.001, 0.02, -0.001}, {0.002, -0.001, 0.015}};
  double B11 = 0;
  for (int k = 0; k < 3; ++k)
    for (int l = 0; l < 3; ++l) B11 += W[0][k] * U[k][l] * W[0][l];
  EXPECT_NEAR(v[9], 19.7392088 * B11, 1e-7);
  EXPECT_EQ(v[15], 0.0f);
  const float once = v[9];
  Global().IDUM = 0;
  F2({1, 2, 3});
  EXPECT_EQ(v[9], once);
  EXPECT_EQ(Global().IDUM, 0);
}

}  // namespace

namespace {

// A Z-matrix molecule of five atoms (kind 4) beside a free atom.
void Build_Zmatrix(const Model& m) {
  Phase_Setup p;
  p.symbol = m.symbol;
  p.cell = m.cell;
  p.jbt = 4;
  const char* labels[] = {"Q1", "Q2", "Q3", "Q4", "Q5", "Fe"};
  for (int i = 0; i < 6; ++i) p.sites.push_back(Site{labels[i], i == 5 ? "Fe" : "C", 0, 0, 0, 1.0f});
  Engine_Test::Build_Calculation({p}, {Engine_Test::Pattern_Setup{}}, Small);
  ORBX_Cell::Build_Cell_Metrics({m.cell[0], m.cell[1], m.cell[2]}, {m.cell[3], m.cell[4], m.cell[5]},
                                Phase(1).Phase_Cell, "A");
  rb::Reset_Tables();
  const float z[5][6] = {{0, 0, 0, 0, 0, 0},          {1.50f, 0, 0, 1, 0, 0},
                         {1.40f, 110, 0, 1, 2, 0},    {1.30f, 115, 60, 3, 1, 2},
                         {1.45f, 105, -120, 4, 3, 1}};
  for (int a = 1; a <= 6; ++a) {
    auto& v = Atom(a).Atom_Values;
    v = {};
    v[4] = 1.0f, v[5] = 1.0f;
    if (a <= 5) {
      v[9] = z[a - 1][0], v[10] = z[a - 1][1] * Deg, v[11] = z[a - 1][2] * Deg;
      v[6] = z[a - 1][3], v[7] = z[a - 1][4], v[8] = z[a - 1][5];
    }
  }
  auto& h = Atom(1).Atom_Values;
  h[6] = 4.0f, h[7] = 0.8f, h[8] = -0.6f, h[15] = 0.35f, h[12] = 0.3f, h[13] = 0.2f, h[14] = 0.6f;
  auto& f = Atom(6).Atom_Values;
  f[1] = 0.7f, f[2] = 0.1f, f[3] = 0.85f;
  Global().ICRYG = 0;
}

rb::Real3 Cartesian(int a) {
  const auto& C = Phase(1).Phase_Cell.Cr_Orth_cel;
  const auto& v = Atom(a).Atom_Values;
  rb::Real3 x{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) x[i] += C[i][j] * v[j + 1];
  return x;
}

TEST_F(Rigid_Body_Test, ZmatrixMoleculeKeepsItsGeometryAndRefinesOnCentreAndOrientation) {
  for (const Model& m : {Monoclinic, Hexagonal}) {
    Build_Zmatrix(m);
    F2({1, 2, 3});
    const auto sub = [](rb::Real3 a, rb::Real3 b) { return rb::Real3{a[0] - b[0], a[1] - b[1], a[2] - b[2]}; };
    const auto dot = [](rb::Real3 a, rb::Real3 b) { return double(a[0]) * b[0] + double(a[1]) * b[1] + double(a[2]) * b[2]; };
    const auto cross = [](rb::Real3 a, rb::Real3 b) {
      return rb::Real3{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    };
    struct Row { int atom, n1, n2, n3; double d, angle, torsion; };
    const Row rows[] = {{2, 1, 0, 0, 1.5, 0, 0}, {3, 1, 2, 0, 1.4, 110, 0}, {4, 3, 1, 2, 1.3, 115, 60},
                        {5, 4, 3, 1, 1.45, 105, -120}};
    for (const Row& r : rows) {
      const rb::Real3 p = Cartesian(r.atom), a = Cartesian(r.n1);
      EXPECT_NEAR(std::sqrt(dot(sub(p, a), sub(p, a))), r.d, 1e-4) << m.symbol << " atom " << r.atom;
      if (r.n2 == 0) continue;
      const rb::Real3 b = Cartesian(r.n2);
      const double c = dot(sub(p, a), sub(b, a)) / std::sqrt(dot(sub(p, a), sub(p, a)) * dot(sub(b, a), sub(b, a)));
      EXPECT_NEAR(std::acos(c) / Deg, r.angle, 1e-2) << m.symbol << " atom " << r.atom;
      if (r.n3 == 0) continue;
      // The dihedral (atom, N1, N2, N3) with its sign changed, the molecule
      // library's torsion.
      const rb::Real3 b0 = sub(a, p), b1 = sub(b, a), b2 = sub(Cartesian(r.n3), b);
      const rb::Real3 n1 = cross(b0, b1), n2 = cross(b1, b2);
      const double y = dot(cross(n1, n2), b1) / std::sqrt(dot(b1, b1)), x = dot(n1, n2);
      EXPECT_NEAR(-std::atan2(y, x) / Deg, r.torsion, 2e-2) << m.symbol << " atom " << r.atom;
    }
    std::vector<Parameter> ps;
    const auto atom = [&](const char* what, int a, int slot, float step) {
      ps.push_back({what, &Atom(a).Atom_Values[slot], Engine_Test::Refine_Atom(a, slot), step});
    };
    atom("molecule centre x", 1, 12, 3e-4f);
    atom("molecule centre z", 1, 14, 1e-3f);
    atom("molecule theta", 1, 7, 1e-2f);
    atom("molecule phi", 1, 8, 1e-2f);
    atom("molecule chi", 1, 15, 1e-2f);
    atom("member B", 3, 4, 1e-2f);
    for (const auto& list : {Reflections, Satellites})
      for (const auto& h : list) Expect_Derivatives(ps, h, m.symbol);
  }
}

TEST_F(Rigid_Body_Test, ZmatrixInternalCoordinatesAreRefusedAsRefinedParameters) {
  Build_Zmatrix(Monoclinic);
  Engine_Test::Refine_Atom(4, 10);
  const std::string text = Stop_Text([] { F2({1, 2, 3}); });
  EXPECT_NE(text.find(" Z-matrix internal coordinates cannot be refined"), std::string::npos) << text;
  EXPECT_NE(text.find("Q4"), std::string::npos) << text;
}

}  // namespace

namespace {

std::vector<std::string> Read_All(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

TEST(Rigid_Body_Listing, PrincipalAxesOfTAndL) {
  const std::string a = ::testing::TempDir() + "/tl_a.txt", b = ::testing::TempDir() + "/tl_b.txt";
  ASSERT_EQ(File_Units::Open(81, a), 0);
  ASSERT_EQ(File_Units::Open(82, b), 0);
  // numpy's eigh of the same tensors gives these eigenvalues and, up to
  // their signs, these eigenvectors; the order is that of the rotations.
  rb::Write_TL_Diagonalisation("C", {0.012f, 0.015f, 0.010f, 0.002f, -0.001f, 0.0015f},
                               {0.0020f, 0.0015f, 0.0025f, 0.0004f, -0.0003f, 0.0002f}, 3, 81, 82,
                               1, 1);
  File_Units::Close(81);
  File_Units::Close(82);
  const std::vector<std::string> want = {
      " => Diagonalization of T-tensor(100xAngstroms**2) of RBG no. 3(C )",
      "    Eigen Value ---->    Eigen vector(Orth. syst.)",
      "       1.2075   ----    0.78844   -0.25116   -0.56151",
      "       1.6141   ----   -0.39882   -0.90370   -0.15579",
      "       0.8784   ----    0.46831   -0.34677    0.81267",
      " => Diagonalization of L-tensor(degrees**2) of RBG no. 3(C )",
      "    Eigen Value ---->    Eigen vector(Orth. syst.)",
      "       7.0958   ----    0.75601    0.55974    0.33932",
      "       3.9323   ----    0.50420   -0.82857    0.24342",
      "       8.6688   ----    0.41740   -0.01295   -0.90863"};
  EXPECT_EQ(Read_All(a), want);
  std::vector<std::string> summary = {"", " => TL-tensors of RBG defined for the refined phase(s) below:", ""};
  summary.insert(summary.end(), want.begin(), want.end());
  summary.push_back(" ");
  EXPECT_EQ(Read_All(b), summary);
  std::remove(a.c_str());
  std::remove(b.c_str());
}

}  // namespace

namespace {

TEST_F(Rigid_Body_Test, AListedTlsGroupPrintsItsTensorsAndAxes) {
  Build_Rigid(Orthogonal);
  Atom(9).Atom_Values[6] = -5.01f;
  Global().NCY = 1000;  // not the last cycle: nothing on the summary
  std::vector<std::string> lines;
  {
    Engine_Test::Unit_Capture listing(Run_Services::Run_File_Unit(2));
    F2({1, 0, 0});
    lines = listing.Lines();
  }
  // T in A^2, L x (180/pi)^2, S x 180/pi (S22 = -(S11 + S33)), the axes
  // those of the principal-axes test.
  const std::vector<std::string> want = {
      " ==> TLS option: coord. of centre of mass: 0.678 0.189 0.754",
      "    |0.0120 0.0020 -.0010 |    |  6.57   1.31  -0.98 |    |0.0573 0.0344 -.0286 |",
      " T= |       0.0150 0.0015 | L= |         4.92   0.66 | S= |0.0115 -.0344 0.0172 |",
      "    |              0.0100 |    |                8.21 |    |-.0401 0.0229 -.0229 |",
      " => Diagonalization of T-tensor(100xAngstroms**2) of RBG no. 3(N )",
      "    Eigen Value ---->    Eigen vector(Orth. syst.)",
      "       1.2075   ----    0.78844   -0.25116   -0.56151",
      "       1.6141   ----   -0.39882   -0.90370   -0.15579",
      "       0.8784   ----    0.46831   -0.34677    0.81267",
      " => Diagonalization of L-tensor(degrees**2) of RBG no. 3(N )",
      "    Eigen Value ---->    Eigen vector(Orth. syst.)",
      "       7.0958   ----    0.75601    0.55974    0.33932",
      "       3.9323   ----    0.50420   -0.82857    0.24342",
      "       8.6688   ----    0.41740   -0.01295   -0.90863"};
  // The block follows the group's orientation line.
  const auto at = std::find(lines.begin(), lines.end(), want[0]);
  ASSERT_NE(at, lines.end());
  ASSERT_NE(at, lines.begin());
  // (as on the screen: a line of 150 characters)
  std::string orientation = " N  : 0.620 0.150 0.770    Theta : 1.100  Phi :-0.500  Chi : 0.200";
  orientation.resize(150, ' ');
  EXPECT_EQ(*(at - 1), orientation);
  ASSERT_GE(lines.end() - at, static_cast<std::ptrdiff_t>(want.size()));
  EXPECT_EQ(std::vector<std::string>(at, at + static_cast<std::ptrdiff_t>(want.size())), want);
}

}  // namespace
