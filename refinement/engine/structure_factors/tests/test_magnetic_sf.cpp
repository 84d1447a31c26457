// Magnetic structure factors (operators, spherical moments, helices, cones)
// against a brute-force sum over every moment of the magnetic supercell
// (tools/structure_factors/make_magnetic_reference.py), and their
// derivatives against central differences.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/basis_functions.h"
#include "engine/data_model/calculation_records.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/magdom_record.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/run_services/run_files.h"
#include "engine/structure_factors/magnetic_structure_factors.h"
#include "engine/tests/support/calculation_fixture.h"
#include "symmetry/orbx_space_groups.h"

namespace {

using namespace Data_Model;
namespace sf = Structure_Factors;

// Array limits for one pattern. The tests put each reflection they compute in slot 1, so the
// reflection tables can stay small.
const Dynamic_Limits Small{
    .NPAT = 1, .MaxPOINT = 10, .MaxREFLT = 40, .MaxPARAM = 80, .MaxOVERL = 5};

// One line of expected results. `kvec` is 0 for a reflection without a propagation vector,
// otherwise the vector's number counted from 1. `perp2` is the expected intensity, and F holds the
// real and imaginary parts of the three components in turn: Re x, Im x, Re y and so on.
struct Ref_Reflection {
  int h = 0, k = 0, l = 0, kvec = 0;
  double perp2 = 0;
  double F[6] = {};
};

// A symmetry operator with its rotation R, translation t, the matrix M that acts on the moments,
// and a magnetic phase. Both matrices are stored row by row.
struct Ref_Op {
  std::array<int, 9> R{};
  std::array<float, 3> t{};
  std::array<int, 9> M{};
  float phase = 0;
};

// An atom's flags and parameters. `j0` holds the form-factor coefficients in the order A a B b C c
// D.
struct Ref_Atom {
  int mag = 1, vek = 0, nt = 1;
  std::vector<float> values;  // x y z biso occ, then slots 6..18
  std::array<float, 7> j0{};
};

// Everything Build and Intensity need for one model. `shift` tells whether the domain line gave a
// translation, and `kinds` stays empty unless the case is described by basis functions.
struct Ref_Case {
  std::array<float, 6> cell{};
  std::array<float, 9> orth_cr{};
  int jbt = 1, icent = 1, nvk = 0, hel = 0;
  std::string pairs = "N";
  float mult = 1;
  std::vector<std::array<float, 4>> kvecs;
  std::vector<Ref_Op> ops;
  std::vector<Ref_Atom> atoms;
  bool domain = false, shift = false, chirality = false;
  char kind = 'N';
  sf::Int33 D{};
  sf::Real3 t{};
  std::vector<Ref_Reflection> refls;
  // Basis functions: the kind of each coefficient, and per operator and
  // function the real and imaginary parts.
  std::vector<int> kinds;
  // `op` and `n` count from 1. The first three numbers of v are the real parts, the last three the
  // imaginary parts.
  struct Basis_Line {
    int op = 0, n = 0;
    std::array<float, 6> v{};
  };
  std::vector<Basis_Line> basis;
};

// Reads the reference file one tagged line at a time into `cs`, which is stored under its name
// when the "end" line comes. A line with an unknown tag, or an empty one, is passed over. Within a
// case the order matters in one place: a "j0" line belongs to the last "atom" line before it.
std::map<std::string, Ref_Case> Read_Cases() {
  std::map<std::string, Ref_Case> out;
  std::ifstream in(std::string(ORBX_TEST_DATA_DIR) + "/tests/data/magnetic_reference.txt");
  EXPECT_TRUE(in.good());
  std::string line, name;
  Ref_Case cs;
  while (std::getline(in, line)) {
    std::istringstream w(line);
    std::string tag;
    w >> tag;
    if (tag == "case") {
      w >> name;
      // Starts from the defaults, so that optional lines of the previous case (domain, chirality,
      // basis) do not carry over.
      cs = Ref_Case{};
    } else if (tag == "cell") {
      for (float& v : cs.cell) w >> v;
    } else if (tag == "orth_cr") {
      for (float& v : cs.orth_cr) w >> v;
    } else if (tag == "phase") {
      w >> cs.jbt >> cs.icent >> cs.nvk >> cs.pairs >> cs.hel >> cs.mult;
    } else if (tag == "kvec") {
      std::array<float, 4> k{};
      for (float& v : k) w >> v;
      cs.kvecs.push_back(k);
    } else if (tag == "op") {
      Ref_Op op;
      std::string bar;
      for (int& v : op.R) w >> v;
      for (float& v : op.t) w >> v;
      // A separator word stands between the translation and the magnetic matrix and has to be read
      // past.
      w >> bar;
      for (int& v : op.M) w >> v;
      w >> op.phase;
      cs.ops.push_back(op);
    } else if (tag == "atom") {
      Ref_Atom a;
      w >> a.mag >> a.vek >> a.nt;
      // The number of values differs between atoms, so reading goes on until the line is
      // exhausted.
      float v;
      while (w >> v) a.values.push_back(v);
      cs.atoms.push_back(a);
    } else if (tag == "j0") {
      for (float& v : cs.atoms.back().j0) w >> v;
    } else if (tag == "domain") {
      cs.domain = true;
      w >> cs.kind;
      for (auto& row : cs.D)
        for (int& v : row) w >> v;
      // The translation is optional. If any of its three numbers is missing the stream fails,
      // `shift` is false, and Intensity passes no translation.
      cs.shift = static_cast<bool>(w >> cs.t[0] >> cs.t[1] >> cs.t[2]);
    } else if (tag == "basis") {
      // One integer per basis function; their count later becomes N_Bas.
      for (int k; w >> k;) cs.kinds.push_back(k);
    } else if (tag == "bas") {
      Ref_Case::Basis_Line b;
      w >> b.op >> b.n;
      for (float& v : b.v) w >> v;
      cs.basis.push_back(b);
    } else if (tag == "chirality") {
      cs.chirality = true;
    } else if (tag == "refl") {
      Ref_Reflection r;
      w >> r.h >> r.k >> r.l >> r.kvec >> r.perp2;
      for (double& v : r.F) w >> v;
      cs.refls.push_back(r);
    } else if (tag == "end") {
      // A copy is stored, so a case without its "end" line never reaches the tests.
      out[name] = cs;
    }
  }
  return out;
}

// Turns nine numbers stored by rows into a 3 x 3 matrix: element 5 goes to row 1, column 2,
// counted from 0.
ORBX_Vector_Algebra::Int_Matrix3 Matrix(const std::array<int, 9>& m) {
  ORBX_Vector_Algebra::Int_Matrix3 r{};
  for (int i = 0; i < 9; ++i) r[static_cast<std::size_t>(i / 3)][static_cast<std::size_t>(i % 3)] = m[static_cast<std::size_t>(i)];
  return r;
}

// Records of the case: a neutron pattern, one phase with the case's
// operators, magnetic matrices, vectors and atoms.
void Build(const Ref_Case& cs) {
  // The fixture builds an ordinary phase in P 1 with every atom at the origin. The operators,
  // vectors, atom values and form factors of the case then replace what it set, so this call has
  // to come first.
  Engine_Test::Phase_Setup setup;
  setup.symbol = "P 1";
  setup.cell = cs.cell;
  setup.jbt = cs.jbt;
  setup.jtyp = 1;
  // The label only gives the fixture a species to build. The form factors used by the magnetic
  // sums are written at the end of this function.
  for (std::size_t a = 0; a < cs.atoms.size(); ++a)
    setup.sites.push_back({"M" + std::to_string(a + 1), "MFE3", 0, 0, 0, 0, 1});
  Engine_Test::Pattern_Setup pattern;
  pattern.jobtyp = 1;
  Engine_Test::Build_Calculation({setup}, {pattern}, Small);
  Phase_Record& ph = Phase(1);
  ph.JBT = cs.jbt;
  ph.Hel = cs.hel;
  ph.Nsym = static_cast<int>(cs.ops.size());
  ph.Cen = cs.icent;
  ph.MagMat = 1;
  ph.Mult_Factor = cs.mult;
  // The squared multiplier is kept as an integer beside the multiplier itself and has to follow
  // it: 2 gives 4.
  ph.Mult_Factor_Sq = static_cast<int>(cs.mult * cs.mult);
  ph.Phase_SpaceGroup.Operators.resize(cs.ops.size());
  for (std::size_t g = 0; g < cs.ops.size(); ++g) {
    auto& op = ph.Phase_SpaceGroup.Operators[g];
    op.Rotation = Matrix(cs.ops[g].R);
    op.Translation = {cs.ops[g].t[0], cs.ops[g].t[1], cs.ops[g].t[2]};
    // The phase stores the magnetic matrix as a symbol index rather than as nine numbers, so the
    // matrix is looked up among symbols 1 to 36.
    int index = 0;
    ORBX_Space_Groups::Rotation_Symbol_Index(Matrix(cs.ops[g].M), 1, 36, index);
    ph.MagOp_Index(1, static_cast<int>(g) + 1) = index;
    ph.MPhas(1, static_cast<int>(g) + 1) = cs.ops[g].phase;
  }
  ph.Nvk = cs.nvk;
  ph.Nvk_Pair_Flag = cs.pairs;
  // Each "kvec" line has four numbers: the vector's three components, then the integer that goes
  // into K_Equivalent.
  for (int v = 1; v <= cs.nvk; ++v) {
    for (int c = 1; c <= 3; ++c) ph.Kvec_Values(v, c) = cs.kvecs[static_cast<std::size_t>(v - 1)][static_cast<std::size_t>(c - 1)];
    ph.K_Equivalent[v] = static_cast<int>(cs.kvecs[static_cast<std::size_t>(v - 1)][3]);
  }
  // The reference lists the matrix by rows from 0, while the record counts rows and columns from
  // 1.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) ph.Work_Orth_Cr(i + 1, j + 1) = cs.orth_cr[static_cast<std::size_t>(3 * i + j)];
  // Basis functions are marked by Isy = -2, the value by which the test of the fast members picks
  // its routine.
  if (!cs.kinds.empty()) {
    ph.Isy = -2;
    ph.N_Bas = static_cast<int>(cs.kinds.size());
    for (int n = 1; n <= ph.N_Bas; ++n) ph.Coef_Imag_Flags[n] = cs.kinds[static_cast<std::size_t>(n - 1)];
    Basis_Functions& B = Records().Basis;
    // The basis functions live in the run's records rather than in the phase, so they are cleared
    // before the functions of this case go in.
    B = Basis_Functions{};
    B.Irreps_Total = 1;
    for (const auto& b : cs.basis)
      for (int q = 1; q <= 3; ++q) {
        // With q from 1 to 3, q - 1 picks elements 0..2 of the line (real) and q + 2 picks
        // elements 3..5 (imaginary).
        B.BASR(q, b.n, 1, b.op) = b.v[static_cast<std::size_t>(q - 1)];
        B.BASI(q, b.n, 1, b.op) = b.v[static_cast<std::size_t>(q + 2)];
      }
  }
  Species_Table_Record& sp = Pattern(1).Species;
  for (std::size_t a = 0; a < cs.atoms.size(); ++a) {
    const Ref_Atom& r = cs.atoms[a];
    Atom_Param_Record& at = Atom(static_cast<int>(a) + 1);
    at.N_t = r.nt;
    at.Mag = r.mag;
    at.Vek = r.vek;
    // The values fill the parameter slots from 1 upwards without gaps: position, biso, occupancy,
    // then the moment parameters from slot 6.
    for (std::size_t s = 0; s < r.values.size(); ++s) at.Atom_Values[static_cast<int>(s) + 1] = r.values[s];
    // Magnetic form factors are placed from the top of the species table downwards: the first atom
    // takes N_SPE, the second N_SPE - 1. That gives each atom its own coefficients, and the atom's
    // species index is pointed at that slot.
    const int slot = N_SPE - static_cast<int>(a);
    for (int k = 0; k < 7; ++k) sp.Coefficients(k + 1, slot) = r.j0[static_cast<std::size_t>(k)];
    at.Atom_Species_Index(2, 1) = slot;
  }
}

// (sin theta/lambda)^2 = 1/(4 d^2) from the quadratic form whose six coefficients the phase keeps
// in elements 6 to 11. The cross terms are added once, so their factor 2 is already in the
// coefficients. A form value of 0.04 (d = 5) gives 0.01.
float S2(const sf::Real3& h) {
  const auto& v = Phase_Pattern(1, 1).Phase_Values;
  return 0.25f * (v[6] * h[0] * h[0] + v[7] * h[1] * h[1] + v[8] * h[2] * h[2] +
                  v[9] * h[1] * h[2] + v[10] * h[0] * h[2] + v[11] * h[0] * h[1]);
}

// The scattering vector is h + k, with `kvec` counted from 1 and 0 meaning no vector. For example,
// 1 0 0 with k = (0, 0, 0.5) gives (1, 0, 0.5).
sf::Real3 Vector_Of(const Ref_Case& cs, const Ref_Reflection& r) {
  sf::Real3 h{static_cast<float>(r.h), static_cast<float>(r.k), static_cast<float>(r.l)};
  if (r.kvec > 0)
    for (int c = 0; c < 3; ++c) h[static_cast<std::size_t>(c)] += cs.kvecs[static_cast<std::size_t>(r.kvec - 1)][static_cast<std::size_t>(c)];
  return h;
}

// The routine the case's model asks for, on reflection slot 1.
float Intensity(const Ref_Case& cs, const Ref_Reflection& r) {
  const auto calc = Data_Model::Run_Pattern_Calculation(1);
  const sf::Real3 h = Vector_Of(cs, r);
  // The options point into `cs`, so the case has to outlive the call.
  sf::Magnetic_Options o;
  o.kvec = r.kvec;
  o.opposite_chirality = cs.chirality;
  if (cs.domain) {
    o.domain = &cs.D;
    o.domain_kind = cs.kind;
    if (cs.shift) o.shift = &cs.t;
  }
  const Phase_Record& ph = Phase(1);
  float result = 0.0f;
  // Models with |jbt| = 5 have their own routine, which takes the integer indices and the vector
  // number beside h. The others share one entry point, which reports through its return value
  // whether it handled the phase. Besides the returned value, callers use what the calls leave in
  // the run's arrays: the vector in Mhv and the derivatives in DERIV.
  if (std::abs(cs.jbt) == 5) {
    sf::Conical_Magnetic_Sf(calc, 1, 1, 0, ph.Nat, 0, 1, {r.h, r.k, r.l}, h, S2(h), result, r.kvec);
  } else {
    EXPECT_TRUE(sf::Phase_Magnetic_Sf(calc, 1, 1, 0, h, S2(h), result, o));
  }
  return result;
}

using Magnetic_Sf_Test = Engine_Test::Quiet_Test<>;

TEST_F(Magnetic_Sf_Test, IntensitiesAndVectorsAgreeWithSupercellSums) {
  const auto cases = Read_Cases();
  // A missing or shortened reference file would otherwise let the loop pass with little or nothing
  // compared.
  ASSERT_GE(cases.size(), 12u);
  for (const auto& [name, cs] : cases) {
    Build(cs);
    double largest = 0;
    // The strongest reflection sets the scale of the tolerances, so that absent reflections are
    // not held to a relative error of zero.
    for (const auto& r : cs.refls) largest = std::max(largest, r.perp2);
    ASSERT_GT(largest, 0.0) << name;
    int nonzero = 0;
    for (const auto& r : cs.refls) {
      const float ours = Intensity(cs, r);
      // With a strongest reflection of 100, one of 50 may differ by 0.002 + 0.005 = 0.007.
      EXPECT_NEAR(ours, r.perp2, 2e-5 * largest + 1e-4 * r.perp2)
          << name << " " << r.h << " " << r.k << " " << r.l << " k" << r.kvec;
      // Counts reflections that clearly scatter. A case needs more than three, or agreement would
      // prove little beyond zeros.
      nonzero += r.perp2 > 1e-3 * largest;
      if (std::abs(cs.jbt) == 5) continue;
      // F_M itself, to the global phase of the supercell's origin (none).
      const auto& mhv = Arrays().Mhv;
      // Components are amplitudes, so their tolerance follows the square root of the intensity: a
      // strongest value of 100 allows 0.001.
      const double tol = 1e-4 * std::sqrt(largest);
      for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(mhv(i + 1, 1, 1).real(), r.F[2 * i], tol)
            << name << " Re " << i << " " << r.h << r.k << r.l;
        // For icent = 2 the routine is expected to leave no imaginary part, whatever the reference
        // lists.
        const double im = cs.icent == 2 ? 0.0 : r.F[2 * i + 1];
        EXPECT_NEAR(mhv(i + 1, 1, 1).imag(), im, tol)
            << name << " Im " << i << " " << r.h << r.k << r.l;
      }
    }
    EXPECT_GT(nonzero, 3) << name;
  }
}

// The members without derivatives that the searches call, with the form
// factors of a table (one reflection: one value per atom), give the
// supercell sums too: the components' and the basis functions' models.
TEST_F(Magnetic_Sf_Test, TheFastMembersWithATableOfFormFactorsAgree) {
  const auto cases = Read_Cases();
  int tried = 0;
  for (const auto& [name, cs] : cases) {
    // Cones (|jbt| = 5) and phases with Hel = 2 are left out; the count at the end guards against
    // skipping too much.
    if (std::abs(cs.jbt) == 5 || cs.hel == 2) continue;
    Build(cs);
    const Phase_Record& ph = Phase(1);
    double largest = 0;
    for (const auto& r : cs.refls) largest = std::max(largest, r.perp2);
    for (const auto& r : cs.refls) {
      const sf::Real3 h = Vector_Of(cs, r);
      const float s2 = S2(h);
      std::vector<float> table;
      for (const Ref_Atom& a : cs.atoms) {
        const auto& k = a.j0;  // A a B b C c D
        // Three Gaussians and a constant, in the order in which Build stored the same seven
        // coefficients. One value per atom, in atom order, is the whole table for a single
        // reflection.
        table.push_back(k[0] * std::exp(-k[1] * s2) + k[2] * std::exp(-k[3] * s2) + k[4] * std::exp(-k[5] * s2) + k[6]);
      }
      // The options here carry no vector number, so it is put in the reflection record instead.
      Arrays().IHKL(1, 1) = r.kvec;
      sf::Magnetic_Options o;
      o.opposite_chirality = cs.chirality;
      if (cs.domain) {
        o.domain = &cs.D;
        o.domain_kind = cs.kind;
        if (cs.shift) o.shift = &cs.t;
      }
      const auto calc = Data_Model::Run_Pattern_Calculation(1);
      float fast = 0.0f;
      // The choice follows the mark Build sets when the case has basis functions.
      if (ph.Isy == -2)
        sf::Magnetic_Sf_Kind2_Fast(calc, 1, 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, h, s2, fast, table, o);
      else
        sf::Magnetic_Sf_Fast(calc, 1, 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, h, s2, fast, table, o);
      EXPECT_NEAR(fast, r.perp2, 2e-5 * largest + 1e-4 * r.perp2)
          << name << " " << r.h << " " << r.k << " " << r.l << " k" << r.kvec;
      // A table of zeros: no moment scatters.
      std::fill(table.begin(), table.end(), 0.0f);
      // `fast` still holds the intensity of the first call, so a zero afterwards also shows that
      // the routine writes its result even when nothing scatters.
      if (ph.Isy == -2)
        sf::Magnetic_Sf_Kind2_Fast(calc, 1, 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, h, s2, fast, table, o);
      else
        sf::Magnetic_Sf_Fast(calc, 1, 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, h, s2, fast, table, o);
      // Exact equality is right here: every term is multiplied by a form factor of exactly zero.
      EXPECT_EQ(fast, 0.0f) << name;
    }
    ++tried;
  }
  // At least eight cases must remain after the exclusions above.
  EXPECT_GE(tried, 8);
}

// Every refined slot of every atom against central differences of the
// routine's own value, at a few reflections of each case.
TEST_F(Magnetic_Sf_Test, DerivativesAgreeWithCentralDifferences) {
  const auto cases = Read_Cases();
  // The parameter slots to refine for one named case. A name missing from the reference file makes
  // the lookup throw, so a renamed case cannot be skipped silently.
  struct Slots_Of {
    const char* name;
    std::vector<int> slots;
  };
  // Slots 1 to 5 are position, biso and occupancy; 6 to 12 belong to the magnetic model. Helix,
  // cone and basis cases list their own, shorter sets.
  const std::vector<int> moments{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  const Slots_Of table[] = {
      {"ferro", moments},          {"k_half", moments},   {"k_third", moments},
      {"k_third_chiral", moments}, {"pm_pair", moments},  {"icent2", moments},
      {"domain_N", moments},       {"domain_T", moments}, {"spherical", moments},
      {"helix", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12}},     {"cone", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {"basis", {1, 2, 3, 4, 5, 6, 7, 8, 12}},
  };
  for (const Slots_Of& entry : table) {
    const Ref_Case& cs = cases.at(entry.name);
    Build(cs);
    const int nat = static_cast<int>(cs.atoms.size());
    for (int a = 1; a <= nat; ++a)
      for (int slot : entry.slots) {
        // In the cone model slots 9 and 10 are refined for the first atom only. The other atoms
        // keep parameter number 0 there and are passed over in the comparison.
        if (std::abs(cs.jbt) == 5 && a > 1 && (slot == 9 || slot == 10)) continue;
        // Slot 2 gets the multiplier -0.5, so that a routine which dropped the multiplier or its
        // sign would be caught: a slope of 4 must appear as -2.
        Engine_Test::Refine_Atom(a, slot, slot == 2 ? -0.5f : 1.0f);
      }
    // Atom derivatives are computed only for a run with |ICRYG| below 2 and a phase whose atoms
    // are not held fixed.
    Global().ICRYG = 0;
    Phase(1).Atoms_Fixed = false;
    // Every third reflection is enough, since each one costs further evaluations for every refined
    // slot.
    for (std::size_t ri = 0; ri < cs.refls.size(); ri += 3) {
      const Ref_Reflection& r = cs.refls[ri];
      auto& deriv = Arrays().DERIV;
      // The routines add to DERIV, so what earlier calls left there has to be cleared first.
      deriv.Fill(0.0f);
      const float f0 = Intensity(cs, r);
      // Nearly absent reflections are skipped: the tolerance scales with the derivative and the
      // intensity and would shrink to rounding level.
      if (f0 < 1e-4f) continue;
      // A copy is needed because the evaluations for the differences go through the same routine
      // and write to DERIV again.
      const std::vector<float> analytic(deriv.All().begin(), deriv.All().end());
      for (int a = 1; a <= nat; ++a)
        for (int slot : entry.slots) {
          const int n = Atom(a).Atom_Numbers[slot];
          if (n == 0) continue;
          // A reference into the atom's record, so that the displaced value is what Intensity
          // reads.
          float& v = Atom(a).Atom_Values[slot];
          // Steps that keep the single-precision value's rounding well
          // below the difference (angles in degrees).
          const float step = slot >= 6 && slot <= 11 && std::abs(v) > 5 ? 0.1f
                             : slot == 12              ? 5e-3f
                             : slot <= 3               ? 1e-3f
                             : slot >= 13              ? 5e-4f
                                                       : 1e-2f;
          // DERIV holds derivatives times the multiplier of the parameter's code, so the plain
          // difference is multiplied by it too.
          const double fd = Atom(a).Atom_Codes[slot] *
                            Engine_Test::Central_Difference(v, step, [&] { return Intensity(cs, r); });
          // Parameter numbers count from 1 and the copied array from 0. The term in f0 covers
          // derivatives that are zero by symmetry, where a relative tolerance alone would leave no
          // room for rounding.
          EXPECT_NEAR(analytic[static_cast<std::size_t>(n - 1)], fd, 3e-3 * std::abs(fd) + 5e-4 * f0)
              << entry.name << " atom " << a << " slot " << slot << " at " << r.h << " " << r.k
              << " " << r.l << " k" << r.kvec;
        }
    }
  }
}

// A cone atom with no moment and one with no occupancy still get the
// derivatives of the terms they enter linearly (no division by the value).
TEST_F(Magnetic_Sf_Test, ConeDerivativesAtZeroMomentAndOccupancy) {
  const auto cases = Read_Cases();
  const Ref_Case& cs = cases.at("cone");
  int checked = 0;
  for (const auto& [atom, slot] : {std::pair{1, 6}, std::pair{2, 5}}) {
    // Rebuilding for each pair restores the value zeroed in the pair before and leaves a single
    // refined parameter.
    Build(cs);
    Atom(atom).Atom_Values[slot] = 0.0f;  // the first atom's P6, the second's occupancy
    const int n = Engine_Test::Refine_Atom(atom, slot);
    Global().ICRYG = 0;
    Phase(1).Atoms_Fixed = false;
    for (const Ref_Reflection& r : cs.refls) {
      auto& deriv = Arrays().DERIV;
      deriv.Fill(0.0f);
      const float f0 = Intensity(cs, r);
      if (f0 < 1e-4f) continue;
      const float analytic = deriv.All()[static_cast<std::size_t>(n - 1)];
      // The two evaluations lie on either side of zero, where a derivative obtained by dividing
      // the sum by the parameter would have no value.
      const double fd = Engine_Test::Central_Difference(Atom(atom).Atom_Values[slot], 1e-3f,
                                                        [&] { return Intensity(cs, r); });
      EXPECT_TRUE(std::isfinite(analytic));
      EXPECT_NEAR(analytic, fd, 3e-3 * std::abs(fd) + 5e-4 * f0)
          << "atom " << atom << " slot " << slot << " at " << r.h << r.k << r.l;
      ++checked;
    }
  }
  // Counted over both pairs together, so that weak reflections cannot empty the test.
  EXPECT_GT(checked, 3);
}

// The profile intensity of a phase with two magnetic domains (the identity
// and a turn of the moments), with and without chirality domains: the
// populations' sum of each domain's |M_perp|^2, and the derivatives of the
// refined populations (the last population follows from the others, so
// the differences move it too) and of every moment slot against central
// differences of that sum.
TEST_F(Magnetic_Sf_Test, DomainPopulationsWeightTheShareAndGetTheirDerivatives) {
  const auto cases = Read_Cases();
  const Ref_Case& cs = cases.at("k_third");
  // Exchanges x and y and reverses z: (1, 2, 3) becomes (2, 1, -3). The determinant is +1, so this
  // is a proper rotation, and as the matrix is symmetric the test does not depend on whether rows
  // or columns are summed.
  const sf::Int33 turn{{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}};
  const sf::Int33 identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  for (const bool chiral : {false, true}) {
    Build(cs);
    MagDom_Record& m = Records().MagDom[1];
    // Starts from an empty record, since the second pass of the loop would otherwise inherit the
    // populations and parameter numbers of the first.
    m = MagDom_Record{};
    m.Domain_Count = 2;
    m.Chirality = chiral;
    for (int r = 1; r <= 3; ++r)
      for (int q = 1; q <= 3; ++q) {
        m.Rotation[1](r, q) = identity[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(q - 1)];
        m.Rotation[2](r, q) = turn[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(q - 1)];
      }
    // Populations summing to one; the refined ones: (1,1) without
    // chirality, all but (2,2) with it.
    const std::vector<std::pair<int, int>> refined =
        chiral ? std::vector<std::pair<int, int>>{{1, 1}, {2, 1}, {1, 2}}
               : std::vector<std::pair<int, int>>{{1, 1}};
    // The first index is the domain, the second the chirality. The sums are 0.65 + 0.35 without
    // chirality and 0.45 + 0.25 + 0.2 + 0.1 with it.
    m.Population(1, 1) = chiral ? 0.45f : 0.65f;
    m.Population(2, 1) = chiral ? 0.25f : 0.35f;
    m.Population(1, 2) = chiral ? 0.2f : 0.0f;
    m.Population(2, 2) = chiral ? 0.1f : 0.0f;
    Phase(1).MagDom_Index = 1;
    for (int a = 1; a <= 2; ++a)
      for (int slot : {6, 7, 8, 9, 10, 11, 12}) Engine_Test::Refine_Atom(a, slot);
    // The populations take the parameter numbers after those of the atoms, so each one has its own
    // element of DERIV. The last population gets no number because it is not free.
    for (const auto& [d, c] : refined) {
      const int number = ++Global().NREF_Count;
      m.Population_Number(d, c) = static_cast<float>(number);
      m.Population_Code(d, c) = 1.0f;
    }
    Global().ICRYG = 0;
    Phase(1).Atoms_Fixed = false;
    const auto calc = Data_Model::Run_Pattern_Calculation(1);
    const auto share = [&](const Ref_Reflection& r) {
      const sf::Real3 h = Vector_Of(cs, r);
      float intensity = 0.0f;
      // The intensity routine is given no vector number as an argument, so the reflection record
      // has to carry it.
      Arrays().IHKL(1, 1) = r.kvec;
      EXPECT_TRUE(sf::Magnetic_Phase_Intensity(calc, 1, 1, 0, h, S2(h), intensity));
      return intensity;
    };
    // The last population, from the others.
    const auto normalise = [&] {
      // Sums every population in use except the last, which takes the remainder. Without
      // chirality, raising the first from 0.65 to 0.651 lowers the second to 0.349.
      float others = 0.0f;
      for (int d = 1; d <= 2; ++d)
        for (int c = 1; c <= (chiral ? 2 : 1); ++c)
          if (!(d == 2 && c == (chiral ? 2 : 1))) others += m.Population(d, c);
      m.Population(2, chiral ? 2 : 1) = 1.0f - others;
    };
    int checked = 0;
    for (const Ref_Reflection& r : cs.refls) {
      // Each domain alone, by the routine of one domain.
      const auto one = [&](const sf::Int33& D, bool opposite) {
        // The intensity of one domain at full weight. Since it comes from the routine checked
        // against the supercell sums, it can serve as the reference for the weighted total.
        float v = 0.0f;
        const sf::Real3 h = Vector_Of(cs, r);
        sf::Magnetic_Options o;
        o.kvec = r.kvec;
        o.domain = &D;
        o.opposite_chirality = opposite;
        EXPECT_TRUE(sf::Phase_Magnetic_Sf(calc, 1, 1, 0, h, S2(h), v, o));
        return v;
      };
      // Chirality 1 keeps the sense of the model and chirality 2 takes the opposite one; each
      // product is a population times its domain's intensity.
      double want = m.Population(1, 1) * one(identity, false) + m.Population(2, 1) * one(turn, false);
      if (chiral)
        want += m.Population(1, 2) * one(identity, true) + m.Population(2, 2) * one(turn, true);
      auto& deriv = Arrays().DERIV;
      // Cleared after the single-domain calls, which may have added their own unweighted
      // derivatives.
      deriv.Fill(0.0f);
      const float f0 = share(r);
      EXPECT_NEAR(f0, want, 1e-5 * std::abs(want) + 1e-7) << r.h << r.k << r.l;
      if (f0 < 1e-4f) continue;
      const std::vector<float> analytic(deriv.All().begin(), deriv.All().end());
      for (const auto& [d, c] : refined) {
        float& pop = m.Population(d, c);
        // Renormalising inside the difference makes it the derivative at constant total
        // population: the intensity of this domain minus that of the last one.
        const double fd = Engine_Test::Central_Difference(pop, 1e-3f, [&] {
          normalise();
          return share(r);
        });
        // The difference leaves the last population matched to a displaced value, so it is set
        // again before the next comparison.
        normalise();
        const int n = static_cast<int>(m.Population_Number(d, c));
        EXPECT_NEAR(analytic[static_cast<std::size_t>(n - 1)], fd, 2e-3 * std::abs(fd) + 2e-4 * f0)
            << "chirality " << chiral << " population " << d << "," << c << " at " << r.h << r.k << r.l;
        ++checked;
      }
      // The populations stay fixed here, so the expected derivative is the weighted sum of the
      // domains' own derivatives.
      for (int a = 1; a <= 2; ++a)
        for (int slot : {6, 7, 8, 9, 10, 11, 12}) {
          const int n = Atom(a).Atom_Numbers[slot];
          const float step = slot == 12 ? 5e-3f : 1e-2f;
          const double fd = Engine_Test::Central_Difference(Atom(a).Atom_Values[slot], step,
                                                            [&] { return share(r); });
          EXPECT_NEAR(analytic[static_cast<std::size_t>(n - 1)], fd, 3e-3 * std::abs(fd) + 5e-4 * f0)
              << "chirality " << chiral << " atom " << a << " slot " << slot << " at " << r.h << r.k
              << r.l;
        }
    }
    // Checked separately for the passes with and without chirality.
    EXPECT_GT(checked, 3);
  }
}

// The listing of spherical moments as components along the axes, in a
// monoclinic cell, against the golden text of
// tools/structure_factors/make_moment_listing_reference.py.
TEST_F(Magnetic_Sf_Test, SphericalMomentsAreListedAlongTheAxes) {
  const auto cases = Read_Cases();
  Build(cases.at("spherical"));
  std::vector<std::string> lines;
  {
    // The inner block ends this capture before another one is opened on the same unit; the lines
    // are copied out while it is still alive.
    Engine_Test::Unit_Capture listing(Run_Services::Run_File_Unit(2));
    sf::Fourier_Moment_Listing(Data_Model::Run_Pattern_Calculation(1), 1, 0);
    lines = listing.Lines();
  }
  std::ifstream in(std::string(ORBX_TEST_DATA_DIR) + "/tests/data/moment_listing_spherical.txt");
  std::vector<std::string> golden;
  for (std::string l; std::getline(in, l);) golden.push_back(l);
  // Five heading lines and two more for the atoms. The length is asserted first because the last
  // check takes the first five lines.
  ASSERT_EQ(golden.size(), 7u);
  EXPECT_EQ(lines, golden);
  // A phase without atoms: the heading alone.
  Phase(1).Nat = 0;
  // The phase is not built again: only its atom count has changed, so any further line in the
  // listing would come from the atom loop.
  Engine_Test::Unit_Capture listing(Run_Services::Run_File_Unit(2));
  sf::Fourier_Moment_Listing(Data_Model::Run_Pattern_Calculation(1), 1, 0);
  EXPECT_EQ(listing.Lines(), std::vector<std::string>(golden.begin(), golden.begin() + 5));
}

}  // namespace
