// Structure factors of crystal phases against cctbx and gemmi, and their
// derivatives against central differences.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/calculation_records.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/run_services/message_sink.h"
#include "engine/structure_factors/structure_factors.h"
#include "engine/tests/support/calculation_fixture.h"
#include "symmetry/orbx_space_groups.h"

namespace {

using namespace Data_Model;
namespace sf = Structure_Factors;
using Engine_Test::Phase_Setup;
using Engine_Test::Site;

// Build hands these limits to every calculation in the tests below. The longest list of parameters
// refined at once has twelve entries, so MaxPARAM = 60 leaves room for more cases.
const Dynamic_Limits Small{
    .NPAT = 1, .MaxPOINT = 10, .MaxREFLT = 20, .MaxPARAM = 60, .MaxOVERL = 5};

// The three phases of the reference file.
Phase_Setup NaCl() {
  return {"F m -3 m",
          {5.6402f, 5.6402f, 5.6402f, 90, 90, 90},
          {{"Na1", "Na", 0, 0, 0, 0.64f}, {"Cl1", "Cl", 0.5f, 0.5f, 0.5f, 0.82f}}};
}
Phase_Setup Corundum() {
  return {"R -3 c",
          {4.7589f, 4.7589f, 12.991f, 90, 90, 120},
          {{"Al1", "Al", 0, 0, 0.35216f, 0.25f}, {"O1", "O", 0.30624f, 0, 0.25f, 0.30f}}};
}
// Fe and O carry six betas with a zero isotropic term, while C has an isotropic value and no
// betas, so one phase exercises both kinds of displacement.
Phase_Setup P21c() {
  Site fe{"Fe1",   "Fe", 0.1234f, 0.2311f,
          0.3412f, 0.0f, 1.0f,    {0.004f, 0.003f, 0.0025f, 0.0004f, 0.0008f, -0.0003f},
          2};
  Site o{"O1",    "O",  0.4321f, 0.1111f,
         0.2222f, 0.0f, 1.0f,    {0.006f, 0.005f, 0.004f, -0.0005f, 0.001f, 0.0002f},
         2};
  Site c{"C1", "C", 0.7f, 0.33f, 0.05f, 1.1f};
  return {"P 1 21/c 1", {7.2f, 9.1f, 10.3f, 90, 104.5f, 90}, {fe, o, c}};
}

// One "refl" line of the reference file: the indices and four values of |F|^2. The xray and gemmi
// columns are both compared with a calculation whose f' and f'' are zero.
struct Reference_Reflection {
  int h, k, l;
  double xray_anom, xray, gemmi, neutron;
};

// Collects the reflections under the name of the last "phase" line read, so that line has to come
// before its reflections. Lines with any other tag are skipped.
std::map<std::string, std::vector<Reference_Reflection>> Read_Reference() {
  std::map<std::string, std::vector<Reference_Reflection>> out;
  std::ifstream in(std::string(ORBX_TEST_DATA_DIR) + "/tests/data/sf_reference.txt");
  // A non-fatal check: if the file can't be opened the map comes back empty, and the caller's
  // reference.at() then throws.
  EXPECT_TRUE(in.good());
  std::string line, phase;
  while (std::getline(in, line)) {
    std::istringstream w(line);
    std::string tag;
    w >> tag;
    if (tag == "phase") w >> phase;
    if (tag != "refl") continue;
    Reference_Reflection r{};
    // The column order in the file is fixed by this line. A field that can't be read leaves the
    // ones after it at zero.
    w >> r.h >> r.k >> r.l >> r.xray_anom >> r.xray >> r.gemmi >> r.neutron;
    out[phase].push_back(r);
  }
  return out;
}

// (sin(theta)/lambda)^2 of real indices from the phase's metric.
float S2(const sf::Real3& h) {
  // Entries 6 to 11 are the coefficients of 1/d^2, and a quarter of that is (sin(theta)/lambda)^2.
  // The cross terms go kl, hl, hk and are added once, so their factor 2 is already in the
  // coefficient. For NaCl (1 1 1), 1/a^2 = 0.03144, giving 0.25 * 3 * 0.03144 = 0.0236.
  const auto& v = Phase_Pattern(1, 1).Phase_Values;
  return 0.25f * (v[6] * h[0] * h[0] + v[7] * h[1] * h[1] + v[8] * h[2] * h[2] +
                  v[9] * h[1] * h[2] + v[10] * h[0] * h[2] + v[11] * h[0] * h[1]);
}

// Runs the general routine for phase 1 in pattern 1. Besides the returned |F|^2, the call leaves A
// and B in ASFA and BSFA and the derivatives of refined parameters in DERIV, so a test must copy
// what it needs from there before calling again.
float F2(const sf::Real3& h) {
  float f2 = 0.0f;
  const Phase_Record& ph = Phase(1);
  sf::Object_Phase_Sf(Data_Model::Run_Pattern_Calculation(1), 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, h,
                      S2(h), f2);
  return f2;
}

using Structure_Factor_Test = Engine_Test::Quiet_Test<>;

enum class Radiation { Xray_Anomalous, Xray, Neutron };

// Replaces the current calculation with one phase and one pattern. Anything set on Phase(1),
// Pattern(1) or Atom(i) must therefore come after this call.
void Build(const Phase_Setup& phase, Radiation r) {
  Phase_Setup p = phase;
  Engine_Test::Pattern_Setup pattern;
  // The phase and the pattern both hold the radiation type and are given the same value: 1 for
  // neutrons, 0 for X-rays.
  p.jtyp = r == Radiation::Neutron ? 1 : 0;
  pattern.jobtyp = p.jtyp;
  Engine_Test::Build_Calculation({p}, {pattern}, Small);
  if (r == Radiation::Xray) {
    // The build has already filled f' and f'' for the species, so they can be cleared only
    // afterwards. The species are counted from 1.
    Species_Table_Record& sp = Pattern(1).Species;
    for (int i = 1; i <= sp.Count; ++i) sp.Real_Part[i] = sp.Imag_Part[i] = 0.0f;
  }
}

TEST_F(Structure_Factor_Test, SquaredStructureFactorsAgreeWithCctbxAndGemmi) {
  const auto reference = Read_Reference();
  struct Case {
    const char* name;
    Phase_Setup phase;
  };
  const Case cases[] = {{"NaCl", NaCl()}, {"corundum", Corundum()}, {"P21c", P21c()}};
  for (const Case& c : cases) {
    // The case names must match the names on the file's "phase" lines, since at() throws for an
    // unknown one.
    const auto& refl = reference.at(c.name);
    ASSERT_GT(refl.size(), 10u) << c.name;
    for (Radiation rad : {Radiation::Xray_Anomalous, Radiation::Xray, Radiation::Neutron}) {
      Build(c.phase, rad);
      double largest = 0;
      // The largest value of the phase, over the anomalous and neutron columns together, sets the
      // absolute part of the tolerance for all three radiations.
      for (const auto& r : refl) largest = std::max({largest, r.xray_anom, r.neutron});
      for (const auto& r : refl) {
        const float ours =
            F2({static_cast<float>(r.h), static_cast<float>(r.k), static_cast<float>(r.l)});
        const double want = rad == Radiation::Xray_Anomalous ? r.xray_anom
                            : rad == Radiation::Xray         ? r.xray
                                                             : r.neutron;
        // The absolute part is needed for absent and very weak reflections, where a relative limit
        // would shrink to nothing. With a largest value of 40000, a reference of 0 may be missed
        // by 0.04 and one of 10000 by 0.2 + 0.04 = 0.24.
        const double tolerance = 2e-5 * want + 1e-6 * largest;
        EXPECT_NEAR(ours, want, tolerance) << c.name << " " << r.h << " " << r.k << " " << r.l;
        if (rad == Radiation::Xray) {
          EXPECT_NEAR(ours, r.gemmi, tolerance) << c.name << " gemmi";
        }
      }
    }
  }
}

// Central differences of |F|^2 by one atom parameter, against the
// derivative written to DERIV (times the parameter's multiplier).
struct Derivative_Case {
  int atom;
  // Index into both Atom_Values and Atom_Numbers: 1 to 3 are the coordinates, 4 the isotropic
  // displacement, 5 the occupancy and 13 to 18 the betas.
  int slot;
  float multiplier;
  // Half-width of the difference in the parameter's own units. It has to be large enough for the
  // change in |F|^2 to stand out from float rounding, which is why the isotropic displacement uses
  // 1e-2 and the coordinates 1e-4.
  float step;
};

// Refines all the listed parameters together and takes their derivatives from a single evaluation,
// so a derivative written to another parameter's place shows up as a mismatch. The differences are
// then formed one parameter at a time.
void Expect_Atom_Derivatives(const std::vector<Derivative_Case>& cases, const sf::Real3& h) {
  for (const Derivative_Case& c : cases) Engine_Test::Refine_Atom(c.atom, c.slot, c.multiplier);
  Global().ICRYG = 0;
  auto& deriv = Arrays().DERIV;
  // Cleared so that the values read below come from this one evaluation.
  deriv.Fill(0.0f);
  const float f0 = F2(h);
  // f0 scales the tolerance, and an absent reflection would leave hardly anything to
  // differentiate, so the test stops here in that case.
  ASSERT_GT(f0, 0.0f);
  // Copied before the differences, because each of them evaluates F2 again and that can write to
  // DERIV.
  const std::vector<float> analytic_all(deriv.All().begin(), deriv.All().end());
  for (const Derivative_Case& c : cases) {
    // DERIV holds the slope in the refined parameter, which moves the atom's value by the
    // multiplier. A raw slope of 200 becomes 100 with a multiplier of 0.5 and -200 with -1, so the
    // difference is scaled in the same way.
    const double fd =
        c.multiplier * Engine_Test::Central_Difference(Atom(c.atom).Atom_Values[c.slot], c.step,
                                                       [&] { return F2(h); });
    // Parameter numbers start at 1 and the copied vector at 0.
    const float analytic =
        analytic_all[static_cast<std::size_t>(Atom(c.atom).Atom_Numbers[c.slot] - 1)];
    // The second term covers slopes close to zero. With f0 = 1000 and a slope of 50 the limit is
    // 0.1 + 0.1 = 0.2.
    EXPECT_NEAR(analytic, fd, 2e-3 * std::abs(fd) + 1e-4 * f0)
        << "atom " << c.atom << " slot " << c.slot << " at " << h[0] << " " << h[1] << " " << h[2];
  }
}

TEST_F(Structure_Factor_Test, AtomDerivativesAgreeWithCentralDifferences) {
  // Acentric with anisotropic displacements and anomalous terms: every
  // parameter kind, a multiplier of one half and a negative one.
  Build(P21c(), Radiation::Xray_Anomalous);
  // Atoms 1 and 2 are tested on their betas, atom 3 on its isotropic displacement.
  Expect_Atom_Derivatives({{1, 1, 1.0f, 1e-4f},
                           {1, 2, 0.5f, 1e-4f},
                           {1, 3, -1.0f, 1e-4f},
                           {1, 5, 1.0f, 1e-3f},
                           {1, 13, 1.0f, 1e-4f},
                           {1, 16, 1.0f, 1e-4f},
                           {2, 14, 1.0f, 1e-4f},
                           {2, 18, 1.0f, 1e-4f},
                           {2, 1, 1.0f, 1e-4f},
                           {3, 4, 1.0f, 1e-2f},
                           {3, 5, 1.0f, 1e-3f},
                           {3, 3, 1.0f, 1e-4f}},
                          {1, 2, 3});
  // Centric at the origin: the cosine sums only.
  Build(Corundum(), Radiation::Xray_Anomalous);
  // Al sits at (0, 0, z) and O at (x, 0, 1/4), so z and x are their free coordinates. Reflection 1
  // 0 4 meets the rhombohedral condition, -1 + 0 + 4 = 3, and is therefore not absent.
  Expect_Atom_Derivatives(
      {{1, 3, 1.0f, 1e-4f}, {2, 1, 1.0f, 1e-4f}, {2, 4, 1.0f, 1e-2f}, {1, 5, 1.0f, 1e-3f}},
      {1, 0, 4});
}

// Fe of the acentric phase with its form factor tabulated (a slope over
// the reflection's sin(theta)/lambda): the derivatives take the
// interpolated value with f' and f''.
TEST_F(Structure_Factor_Test, AtomDerivativesWithATabulatedFormFactorAgreeWithCentralDifferences) {
  Build(P21c(), Radiation::Xray_Anomalous);
  const sf::Real3 h{1, 2, 3};
  // Taken while the analytic form factor is still in use, to compare with the tabulated one below.
  const float analytic_f2 = F2(h);
  Pattern(1).NSCAT = -1;
  Species_Table_Record& sp = Pattern(1).Species;
  // The table is written to column 1, so that column has to belong to Fe. Labels are held in lower
  // case.
  ASSERT_EQ(sp.Label[1].View(), "fe");
  const float X[] = {0, 400, 1500}, Y[] = {24, 18, 9};
  for (int i = 1; i <= 3; ++i) {
    // Coefficients now holds the ordinates, overwriting the first three analytic coefficients.
    // Going back to the analytic form would need a new Build.
    sp.Table_Abscissa(i, 1) = X[i - 1];
    sp.Coefficients(i, 1) = Y[i - 1];
  }
  sp.Table_Points[1] = 3;
  // Shows that the table really is in use. If it were ignored, the derivative checks would still
  // pass on the analytic form.
  EXPECT_GT(std::abs(F2(h) - analytic_f2), 0.05f * analytic_f2);
  Expect_Atom_Derivatives({{1, 1, 1.0f, 1e-4f},
                           {1, 3, -1.0f, 1e-4f},
                           {1, 5, 1.0f, 1e-3f},
                           {1, 13, 1.0f, 1e-4f},
                           {2, 2, 1.0f, 1e-4f},
                           {3, 4, 1.0f, 1e-2f}},
                          h);
}

// A phase of symmetry modes: the derivatives by two refined amplitudes
// (one with a multiplier of one half), each moving atoms along its own
// vectors, against central differences of |F|^2 in the amplitude.
TEST_F(Structure_Factor_Test, ModeAmplitudeDerivativesAgreeWithCentralDifferences) {
  Build(P21c(), Radiation::Xray_Anomalous);
  Phase_Record& ph = Phase(1);
  ph.JBT = 6;
  // Nm links a vector to its amplitude: mode 1 moves Fe1 and O1 together, with different
  // coefficients, and mode 2 moves C1 alone.
  ph.Mode_Vectors = {{.Nm = 1, .Atm = "Fe1", .Irrep = "GM1+", .Coeff = 1.0f, .Vx = 0.3f, .Vy = 0.5f, .Vz = -0.2f},
                     {.Nm = 1, .Atm = "O1", .Irrep = "GM1+", .Coeff = 0.5f, .Vx = 0.0f, .Vy = 1.0f, .Vz = 0.0f},
                     {.Nm = 2, .Atm = "C1", .Irrep = "GM2+", .Coeff = 1.0f, .Vx = 1.0f, .Vy = 0.0f, .Vz = 0.4f}};
  // Number is the parameter's one-based place in DERIV, and the two must differ for the
  // derivatives to stay apart.
  ph.Mode_Amplitudes = {{.Amplitude = 0.02f, .Number = 1, .Multiplier = 1.0f},
                        {.Amplitude = -0.01f, .Number = 2, .Multiplier = 0.5f}};
  // Two refined parameters, the amplitudes, in a least-squares run.
  Global().NREF_Count = 2;
  Global().ICRYG = 0;
  // With Atoms_Fixed set, no atom derivatives are formed, as the occupancy test below shows.
  ph.Atoms_Fixed = false;
  const auto f2 = [&](const sf::Real3& h) {
    // Cleared before each evaluation so that the atoms are displaced again from the current
    // amplitudes. Otherwise a changed amplitude would not reach |F|^2 and the difference would
    // come out as zero.
    Cycle_Objects().Mode_Phases[1].Done = false;
    float f = 0.0f;
    sf::Object_Phase_Sf_Alt(Data_Model::Run_Pattern_Calculation(1), 1, 1, ph.Nsym, ph.Nat, 0,
                            ph.Cen, h, S2(h), f);
    return f;
  };
  for (const sf::Real3 h : {sf::Real3{1, 2, 3}, sf::Real3{2, -1, 1}}) {
    auto& deriv = Arrays().DERIV;
    deriv.Fill(0.0f);
    const float f0 = f2(h);
    ASSERT_GT(f0, 0.0f);
    const std::vector<float> analytic(deriv.All().begin(), deriv.All().end());
    for (std::size_t m = 0; m < 2; ++m) {
      Mode_Amplitude_Record& a = ph.Mode_Amplitudes[m];
      // The difference varies the amplitude in place, and f2 picks the change up through the phase
      // record.
      const double fd = a.Multiplier * Engine_Test::Central_Difference(a.Amplitude, 1e-4f, [&] {
                          return f2(h);
                        });
      // Without this, a mode that had no effect would pass, as zero would agree with zero.
      EXPECT_GT(std::abs(fd), 1e-3 * f0) << m;  // the mode moves the intensity
      EXPECT_NEAR(analytic[static_cast<std::size_t>(a.Number - 1)], fd, 2e-3 * std::abs(fd) + 1e-4 * f0)
          << "amplitude " << m + 1 << " at " << h[0] << " " << h[1] << " " << h[2];
    }
  }
}

TEST_F(Structure_Factor_Test, ZeroOccupancyKeepsItsDerivativeAndFixedAtomsHaveNone) {
  Build(NaCl(), Radiation::Xray);
  // n is the number of the Cl occupancy, used to find its derivative after both evaluations.
  const int n = Engine_Test::Refine_Atom(2, 5);
  // An empty atom adds nothing to F, yet its occupancy must still have a slope or it could never
  // refine away from zero. Skipping empty atoms, or dividing a sum by the occupancy, would fail
  // here.
  Atom(2).Atom_Values[5] = 0.0f;
  Arrays().DERIV.Fill(0.0f);
  const sf::Real3 h{1, 1, 1};
  const float f0 = F2(h);
  // F(111) = 4 (f_Na - f_Cl) at full occupancy; with Cl empty F = 4 f_Na,
  // and dF^2/docc = 2 F dF/docc with dF/docc = -4 f_Cl T / occupancy unit.
  EXPECT_GT(f0, 0.0f);
  EXPECT_NE(Arrays().DERIV(n), 0.0f);
  // Cleared again, or the derivative from the first evaluation would still be there to be read.
  Arrays().DERIV.Fill(0.0f);
  Phase(1).Atoms_Fixed = true;
  F2(h);
  EXPECT_EQ(Arrays().DERIV(n), 0.0f);
}

TEST_F(Structure_Factor_Test, StoredAmplitudesAndPhaseAngles) {
  Build(P21c(), Radiation::Xray_Anomalous);
  const sf::Real3 h{1, 2, 3};
  Pattern(1).JFOU = 1;
  const float f2 = F2(h);
  // Kept as copies, since the later calls store new amplitudes in the same places.
  const float A = Arrays().ASFA(1, 1), B = Arrays().BSFA(1, 1);
  const float w = Phase(1).Mult_Factor;
  const float psi = Arrays().FHASEN(1, 1);
  // Checking both cosine and sine fixes the quadrant, which a tangent would not. For A = -3 and B
  // = 4 the length is 5 and the cosine -0.6, so psi = 2.214.
  EXPECT_NEAR(std::cos(psi) * std::hypot(A, B), A, 1e-3f * std::hypot(A, B));
  EXPECT_NEAR(std::sin(psi) * std::hypot(A, B), B, 1e-3f * std::hypot(A, B));
  // The angle is kept in [0, 2 pi), so a negative one has to be wrapped: A = 3, B = -4 gives
  // -0.927, stored as 5.356.
  EXPECT_GE(psi, 0.0f);
  EXPECT_LT(psi, 6.2831853f);
  // Single-crystal data keep F(h) apart from F(-h): A^2 + B^2.
  Phase_Pattern(1, 1).Irf = 4;
  Phase_Pattern(1, 1).ipow = 0;
  EXPECT_NEAR(F2(h), A * A + B * B, 1e-4f * f2);
  // Irf 3 adds the stored amplitude (which stays as it was).
  Phase_Pattern(1, 1).Irf = 3;
  // The stored amplitude carries the phase's Mult_Factor, so the value put here is scaled by it
  // too.
  Arrays().ASFA(1, 1) = w * 10.0f;
  Arrays().BSFA(1, 1) = 0.0f;
  F2(h);
  EXPECT_EQ(Arrays().ASFA(1, 1), w * 10.0f);
}

TEST_F(Structure_Factor_Test, AnAtomRangeOfOperatorsSumsOnlyThatRange) {
  Build(P21c(), Radiation::Xray);
  const sf::Real3 h{1, 2, 3};
  const float all = F2(h);
  // In is above Fin, which makes the range 2..1 empty, unlike 0, which stands for all operators.
  Atom(3).In = 2, Atom(3).Fin = 1;  // empty: the atom contributes nothing
  Atom(3).Atom_Values[5] = Atom(3).Atom_Values[5];
  const float without_c = F2(h);
  // The same result reached another way: all operators are back, but the atom has no occupancy.
  Atom(3).Atom_Values[5] = 0.0f;
  Atom(3).In = Atom(3).Fin = 0;
  EXPECT_NEAR(F2(h), without_c, 1e-4f * all);
}

// The operator ranges of the atom lines (In, Fin) against a numpy sum over
// each atom's operators: a full range, 3..7 with betas, an empty one, one
// with a 0 (all) and a single operator.  The fast routine of plain phases
// keeps every operator.
TEST_F(Structure_Factor_Test, AtomsSumOverTheOperatorRangeOfTheirLines) {
  std::ifstream in(std::string(ORBX_TEST_DATA_DIR) + "/tests/data/operator_range_reference.txt");
  ASSERT_TRUE(in.good());
  std::vector<std::string> ops;
  struct Row {
    float h, k, l;
    double a, b, f2;
  };
  std::vector<Row> rows;
  for (std::string line; std::getline(in, line);) {
    std::istringstream w(line);
    std::string tag;
    w >> tag;
    if (tag == "op") {
      int j;
      std::string text;
      w >> j >> text;
      // Kept in file order, because the ranges pick operators by position. The number before the
      // text is read only to get past it.
      ops.push_back(text);
    } else if (tag == "refl") {
      Row r{};
      w >> r.h >> r.k >> r.l >> r.a >> r.b >> r.f2;
      rows.push_back(r);
    }
  }
  ASSERT_EQ(ops.size(), 8u);
  ASSERT_GE(rows.size(), 10u);

  Site o1{"O1", "O", 0.4321f, 0.1111f, 0.2222f, 0.0f};
  o1.beta = {0.006f, 0.005f, 0.012f, -0.0005f, 0.001f, 0.0002f};
  o1.n_t = 2;
  const Site atoms[] = {{"Fe1", "Fe", 0.1234f, 0.2311f, 0.3412f, 0.5f},
                        o1,
                        {"C1", "C", 0.7f, 0.33f, 0.05f, 1.1f},
                        {"O2", "O", 0.05f, 0.61f, 0.83f, 0.3f},
                        {"C2", "C", 0.27f, 0.81f, 0.64f, 0.7f}};
  // One-based and inclusive. Of the eight operators these select 8, 5, 0, 8 and 1 for the five
  // atoms; a zero at either end means all.
  const int range[][2] = {{0, 0}, {3, 7}, {6, 2}, {0, 5}, {2, 2}};
  Build({"P -4 21 m", {6.1f, 6.1f, 4.3f, 90, 90, 90}, {std::begin(atoms), std::end(atoms)}},
        Radiation::Neutron);
  const Phase_Record& ph = Phase(1);
  ASSERT_EQ(ph.Nsym, 8);
  // With a factor of 1, ASFA and BSFA hold the plain sums that the file lists.
  ASSERT_EQ(ph.Mult_Factor, 1.0f);
  // A different operator order would leave the full sums alone but change every partial one, so
  // the order is checked first.
  for (int j = 0; j < 8; ++j)
    ASSERT_EQ(ORBX_Space_Groups::Operator_To_Text(ph.Phase_SpaceGroup.Operators[j]), ops[j]) << j;
  for (int i = 0; i < 5; ++i) Atom(i + 1).In = range[i][0], Atom(i + 1).Fin = range[i][1];

  std::vector<float> full;
  for (const Row& r : rows) {
    const sf::Real3 h{r.h, r.k, r.l};
    const float f2 = F2(h);
    // A and B scale with |F| rather than |F|^2: for f2 = 10000 the limit is 2e-5 * 101 = 0.002.
    const double tolerance = 2e-5 * (1.0 + std::sqrt(r.f2));
    EXPECT_NEAR(Arrays().ASFA(1, 1), r.a, tolerance) << r.h << " " << r.k << " " << r.l;
    EXPECT_NEAR(Arrays().BSFA(1, 1), r.b, tolerance) << r.h << " " << r.k << " " << r.l;
    EXPECT_NEAR(f2, r.f2, 2e-5 * r.f2 + 1e-5) << r.h << " " << r.k << " " << r.l;
    // A phase of symmetry modes (here without mode vectors) takes the same ranges.
    Cycle_Objects().Mode_Phases[1].Done = false;
    float modes = 0.0f;
    sf::Object_Phase_Sf_Alt(Data_Model::Run_Pattern_Calculation(1), 1, 1, ph.Nsym, ph.Nat, 0,
                            ph.Cen, h, S2(h), modes);
    EXPECT_NEAR(modes, r.f2, 2e-5 * r.f2 + 1e-5) << r.h << " " << r.k << " " << r.l;
    sf::Sf_Workspace work;
    float fast = 0.0f;
    // Called while the ranges are still set. The result is kept and compared below with the
    // general routine after the ranges are removed.
    sf::Sf_Fast(Data_Model::Run_Pattern_Calculation(1), 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, h, S2(h),
                fast, work);
    full.push_back(fast);
  }
  for (int i = 1; i <= 5; ++i) Atom(i).In = Atom(i).Fin = 0;
  for (std::size_t n = 0; n < rows.size(); ++n) {
    const float f2 = F2({rows[n].h, rows[n].k, rows[n].l});
    EXPECT_NEAR(full[n], f2, 1e-5f * f2) << n;
    // Checked for each row, so no reflection in the file can pass with its ranges ignored.
    EXPECT_GT(std::abs(f2 - rows[n].f2), 0.05 * rows[n].f2) << n;  // the ranges matter
  }
}

}  // namespace
