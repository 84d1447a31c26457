// Orbital and multipole magnetic form factors against numerical Fourier
// transforms of their densities (scipy), their radial integrals against
// numerical quadrature, and every derivative against central differences.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/data_model/atom_block_records.h"
#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/pattern_record.h"
#include "engine/run_services/message_sink.h"
#include "engine/structure_factors/multipoles/multipole_form_factors.h"
#include "engine/tests/support/engine_test_support.h"
#include "engine/tests/support/fault_text.h"

namespace {

using namespace Data_Model;
namespace mff = Multipole_Form_Factors;
using mff::Derivatives;
using mff::Direction;

// One atom of the reference cases: its type, the six integers of its
// multipole record and its form-factor slots from 19 on.
struct Atom_Case {
  const char* name;
  const char* type;
  // Counted from 0 here and from 1 in the record. Entries left out of a case are zero.
  std::array<int, 6> exponents;
  std::vector<float> slots;  // slot 19, 20, ...
};

// Tests pick cases by position (2 is the QUAD, 4 and 5 the hybrids, 6 the MULT), so a new case
// belongs at the end. The list is static, so pointers to its elements stay valid through a test.
const std::vector<Atom_Case>& Cases() {
  static const std::vector<Atom_Case> cases = {
      {"dipo_slater", "DIPO", {0, -2}, {0.8f, 0.6f, 0.3f, 40, 0.5f, -70, 3.5f}},
      {"dipo_hydrogen", "DIPO", {0, 2}, {1.0f, 0.2f, -0.7f, 15, 0.4f, 120, 3.0f}},
      {"quad_hydrogen",
       "QUAD",
       {0, 3},
       {1.2f, 0.7f, 0.2f, 30, 0.4f, 100, 0.1f, -45, 0.5f, 200, 5.0f}},
      {"hxap_slater",
       "HXAP",
       {0, -4},
       {1.0f, 0.3f, -0.2f, 10, 0.5f, 50, 0.1f, -80, 0.6f, 140, -0.4f, 75, 0.3f, -20, 4.0f}},
      {"disp_slater", "DISP", {2, 1, -1}, {0.9f, 0.5f, 0.3f, 35, 0.6f, -60, 0.45f, 80, 3.0f, 2.5f}},
      {"disp_hydrogen",
       "DISP",
       {2, 2, 1},
       {1.1f, 0.4f, -0.5f, 70, 0.3f, 20, 0.6f, -30, 3.0f, 2.0f}},
      {"mult", "MULT", {2, 4, 2, 3, 4, 4}, {0.7f,  2.5f,   0.4f,   1.5f,  0.1f,   -0.2f,  0.15f,
                                            2.0f,  0.05f,  -0.1f,  0.2f,  0.08f,  -0.06f, 2.2f,
                                            0.04f, -0.03f, 0.06f,  0.1f,  -0.05f, 0.02f,  0.07f,
                                            1.8f,  0.03f,  -0.02f, 0.05f, 0.01f,  0.09f,  -0.04f,
                                            0.02f, 0.06f,  -0.03f, 2.4f}},
  };
  return cases;
}

class Multipole_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    Run_Services::Message_Sink::Set_Echo(false);
    // Several tests demand an exact number of warnings, so messages left by an earlier test must
    // go first.
    Run_Services::Message_Sink::Clear();
    Engine_Test::Fresh_Run({1, 10, 10, 60, 5});
  }
  void TearDown() override { Deallocate_Arrays(); }

  // Atom 1 as the case, every form-factor slot refined.
  static Atom_Param_Record& Put_Atom(const Atom_Case& c) {
    Atom_Block_Records& b = Records().Atom_Blocks;
    b.Multipole_Count = 1;
    for (int i = 0; i < 6; ++i) b.Multipole[1].Exponents[i + 1] = c.exponents[i];
    Atom_Param_Record& a = Atom(1);
    a.Atom_Label = c.name;
    a.Typ = c.type;
    a.Spc = 1;
    for (std::size_t i = 0; i < c.slots.size(); ++i) a.Atom_Values[19 + int(i)] = c.slots[i];
    // A non-zero number marks a slot as refined. Tests that want a fixed slot set its number to 0
    // after this call.
    for (int k = 19; k <= NAT_P; ++k) a.Atom_Numbers[k] = k;
    return a;
  }
  static std::vector<std::string> Warnings() { return Run_Services::Message_Sink::Lines(); }
};

struct Value {
  float re = 0, im = 0;
};
// Evaluates atom 1 as it stands in the records, so Put_Atom must come first. Later edits through
// the reference it returns are seen by the next call. Both parts start from 0, and derivatives are
// computed only when both vectors are given.
Value Form_Factor(float s2, const Direction& u, Derivatives* d = nullptr,
                  Derivatives* di = nullptr) {
  Value v;
  mff::Multipole_Form_Factor(1, 1, s2, u, v.re, v.im, d, di);
  return v;
}

// Keeps the lines that begin with the given word. A file that cannot be opened gives an empty
// list, which the line counts in the calling tests turn into a failure.
std::vector<std::string> Reference_Lines(const char* kind) {
  std::ifstream in(std::string(ORBX_TEST_DATA_DIR) + "/tests/data/multipole_reference.txt");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (line.rfind(kind, 0) == 0) lines.push_back(line);
  return lines;
}

// ---- radial integrals -------------------------------------------------------------

TEST_F(Multipole_Test, RadialIntegralsMatchNumericalQuadrature) {
  int checked = 0;
  for (const std::string& line : Reference_Lines("radial")) {
    SCOPED_TRACE(line);
    std::istringstream s(line);
    std::string word, kind;
    s >> word >> kind;
    // Four elements hold the orders 0, 2, 4 and 6 that Lmax = 6 asks for, with order L at index L
    // / 2.
    std::array<float, 4> v{}, d{};
    double ref = 0;
    int L = 0;
    if (kind == "hydrogen") {
      int n = 0, l = 0;
      float z = 0, q = 0;
      s >> n >> l >> z >> q >> L >> ref;
      mff::Hydrogen_Radial_Integrals(n, l, 6, z, q, v, d);
    } else if (kind == "slater") {
      int n = 0;
      float zeta = 0, q = 0;
      s >> n >> zeta >> q >> L >> ref;
      mff::Slater_Radial_Integrals(n, 6, zeta, q, v, d);
    } else {
      int n = 0;
      float zp = 0, zs = 0, q = 0;
      s >> n >> zp >> zs >> q >> ref;
      // These lines carry no order, so L stays 0 and the comparison below reads v[0].
      mff::Sp_Hybrid_Radial_Integral(n, zp, zs, q, v, d);
    }
    // An absolute floor plus a relative part: a reference of 0.5 allows 1.2e-5, while one near
    // zero still allows 2e-6.
    EXPECT_NEAR(v[static_cast<std::size_t>(L / 2)], ref, 2e-6 + 2e-5 * std::fabs(ref));
    ++checked;
  }
  // The loop passes trivially on an empty list, so the count proves that the references were read.
  EXPECT_EQ(checked, 168);
}

// Shells far beyond any atom's: the closed form's terms outgrow their sum
// by up to 1e25 here, and the values still hold seven digits, to order 16.
TEST_F(Multipole_Test, RadialIntegralsOfHighShellsKeepTheirDigits) {
  std::ifstream in(std::string(ORBX_TEST_DATA_DIR) + "/tests/data/radial_high_n_reference.txt");
  int checked = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("hydrogen", 0) != 0) continue;
    SCOPED_TRACE(line);
    std::istringstream s(line);
    std::string kind;
    int n = 0, l = 0, L = 0;
    float z = 0, q = 0;
    double ref = 0;
    s >> kind >> n >> l >> z >> q >> L >> ref;
    // Nine elements reach order 16 (16 / 2 = 8), which Lmax = 2l asks for at l = 8.
    std::array<float, 9> v{}, d{};
    mff::Hydrogen_Radial_Integrals(n, l, 2 * l, z, q, v, d);
    EXPECT_NEAR(v[static_cast<std::size_t>(L / 2)], ref, 1e-7 + 2e-5 * std::fabs(ref));
    ++checked;
  }
  EXPECT_EQ(checked, 57);
  // Lmax = -1 still asks for <j0> (Lmax/2 is 0): 1 at Q = 0.
  std::array<float, 1> v{}, d{};
  mff::Hydrogen_Radial_Integrals(3, 2, -1, 5.0f, 0.0f, v, d);
  EXPECT_NEAR(v[0], 1.0f, 1e-6);
}

// Derivatives by the exponent against central differences, and the edge
// cases of the orders: Lmax = 3 fills two elements, Lmax = 1 one.
TEST_F(Multipole_Test, RadialDerivativesAndOrderCounts) {
  // l matters only to the hydrogen rows and z2, the s exponent, only to the cross rows. They are 0
  // elsewhere.
  struct Radial_Case {
    const char* kind;
    int n, l;
    float z, z2, q;
  };
  const Radial_Case cases[] = {
      {"hydrogen", 3, 2, 5.0f, 0, 4.0f}, {"hydrogen", 4, 1, 3.0f, 0, 7.0f},
      {"slater", 3, 0, 3.5f, 0, 5.0f},   {"slater", 7, 0, 6.0f, 0, 9.0f},
      {"cross", 3, 0, 4.0f, 5.0f, 6.0f}, {"cross", 2, 0, 3.0f, 2.0f, 2.0f}};
  for (const Radial_Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " n=" + std::to_string(c.n));
    const auto eval = [&](float z, float z2, std::array<float, 4>& v, std::array<float, 4>& d) {
      // The 9s stand for stale contents: an element that the integrals neither fill nor clear
      // would still show 9.
      v.fill(9), d.fill(9);
      if (std::string(c.kind) == "hydrogen")
        mff::Hydrogen_Radial_Integrals(c.n, c.l, 2 * c.l, z, c.q, v, d);
      else if (std::string(c.kind) == "slater")
        mff::Slater_Radial_Integrals(c.n, 6, z, c.q, v, d);
      else
        mff::Sp_Hybrid_Radial_Integral(c.n, z, z2, c.q, v, d);
    };
    std::array<float, 4> v{}, d{}, vp{}, vm{}, dd{};
    eval(c.z, c.z2, v, d);
    // A central difference errs by about h squared, 1e-4 here, while a much smaller step would
    // drown in the rounding of float values.
    const float h = 1e-2f;
    eval(c.z + h, c.z2, vp, dd);
    eval(c.z - h, c.z2, vm, dd);
    // Orders to compare: Lmax = 2l gives l + 1 of them (three for l = 2), Lmax = 6 gives four, and
    // the cross integral has one.
    const int orders = std::string(c.kind) == "cross"      ? 1
                       : std::string(c.kind) == "hydrogen" ? c.l + 1
                                                           : 4;
    for (int j = 0; j < orders; ++j)
      EXPECT_NEAR(d[j], (vp[j] - vm[j]) / (2 * h), 1e-3 * (1 + std::fabs(d[j]))) << "order " << j;
    // For the cross integral d is indexed by exponent, not by order: d[0] belongs to z and d[1] to
    // z2, and both differentiate v[0].
    if (std::string(c.kind) == "cross") {
      eval(c.z, c.z2 + h, vp, dd);
      eval(c.z, c.z2 - h, vm, dd);
      EXPECT_NEAR(d[1], (vp[0] - vm[0]) / (2 * h), 1e-3 * (1 + std::fabs(d[1])));
      EXPECT_EQ(v[1], 0.0f);
      EXPECT_EQ(d[2], 0.0f);
    }
  }
  std::array<float, 4> v{}, d{};
  // Refilled so that the zeros expected below must have been written by the calls.
  v.fill(9), d.fill(9);
  mff::Hydrogen_Radial_Integrals(4, 3, 3, 6.0f, 2.0f, v, d);
  EXPECT_NE(v[1], 0.0f);
  EXPECT_EQ(v[2], 0.0f);
  EXPECT_EQ(d[3], 0.0f);
  mff::Slater_Radial_Integrals(2, 1, 3.0f, 2.0f, v, d);
  EXPECT_NE(v[0], 0.0f);
  // v[1] was non-zero after the hydrogen call above, so this shows that a shorter request clears
  // the rest of the span.
  EXPECT_EQ(v[1], 0.0f);
  // A 3d function at Q = 0: normalised, no anisotropic terms.
  mff::Hydrogen_Radial_Integrals(3, 2, 4, 5.0f, 0.0f, v, d);
  EXPECT_NEAR(v[0], 1.0f, 1e-6f);
  // The spherical Bessel functions of order 2 and 4 vanish at zero argument.
  EXPECT_EQ(v[1], 0.0f);
  EXPECT_EQ(v[2], 0.0f);
}

// No fixture is needed, as these functions work on their arguments alone. n = 2 with l = 2 breaks
// n > l, and the hybrid refuses n = 1 because a p function needs n of at least 2. These stop the
// run, whereas unusable Slater parameters of an atom only warn.
TEST(Multipole_Fault, InvalidHydrogenLikeFunctionsStopTheRun) {
  std::array<float, 2> v{}, d{};
  EXPECT_THAT(
      Engine_Test::Fault_Text([&] { mff::Hydrogen_Radial_Integrals(2, 2, 2, 3.0f, 1.0f, v, d); }),
      ::testing::ContainsRegex("Invalid n in hydrogen-like radial function"));
  EXPECT_THAT(
      Engine_Test::Fault_Text([&] { mff::Hydrogen_Radial_Integrals(2, 1, 2, 0.0f, 1.0f, v, d); }),
      ::testing::ContainsRegex("Zeff smaller or equal zero"));
  EXPECT_THAT(
      Engine_Test::Fault_Text([&] { mff::Sp_Hybrid_Radial_Integral(1, 3.0f, 2.0f, 1.0f, v, d); }),
      ::testing::ContainsRegex("Invalid n in hydrogen-like radial function"));
  EXPECT_THAT(
      Engine_Test::Fault_Text([&] { mff::Sp_Hybrid_Radial_Integral(3, 3.0f, -1.0f, 1.0f, v, d); }),
      ::testing::ContainsRegex("Zeff smaller or equal zero"));
}

// ---- the form factors of each kind -------------------------------------------------

TEST_F(Multipole_Test, FormFactorsMatchFourierTransformsOfTheirDensities) {
  std::map<std::string, const Atom_Case*> by_name;
  for (const Atom_Case& c : Cases()) by_name[c.name] = &c;
  int checked = 0;
  for (const std::string& line : Reference_Lines("ff")) {
    SCOPED_TRACE(line);
    std::istringstream s(line);
    std::string word, name;
    float sv = 0;
    Direction u{};
    double re = 0, im = 0;
    s >> word >> name >> sv >> u[0] >> u[1] >> u[2] >> re >> im;
    // An unknown name must end the test here, because the map lookup below would insert a null
    // pointer and dereference it.
    ASSERT_TRUE(by_name.count(name));
    Put_Atom(*by_name[name]);
    // The file lists s, while the form factor takes its square.
    const Value v = Form_Factor(sv * sv, u);
    // The references are bare transforms, without the scale factor that the dispatcher applies to
    // both parts.
    EXPECT_NEAR(v.re, mff::Magnetic_Length * re, 3e-6);
    EXPECT_NEAR(v.im, mff::Magnetic_Length * im, 3e-6);
    ++checked;
  }
  EXPECT_EQ(checked, 42);
  EXPECT_TRUE(Warnings().empty());
}

// Every refinable parameter of every kind against central differences of
// the dispatcher's values (the factor 0.2696 included).
TEST_F(Multipole_Test, DerivativesMatchCentralDifferences) {
  // A unit vector (0.1296 + 0.2304 + 0.64 = 1) with no zero component, so that terms proportional
  // to a single component do not drop out.
  const Direction u{0.36f, -0.48f, 0.8f};
  const float s2 = 0.09f;
  for (const Atom_Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    Atom_Param_Record& a = Put_Atom(c);
    Derivatives d{}, di{};
    Form_Factor(s2, u, &d, &di);
    // The last slot the case uses: 7 slots end at 25, the 10 of a hybrid at 28 and the 32 of MULT
    // at 50.
    const int last = 18 + static_cast<int>(c.slots.size());
    for (int k = 19; k <= last; ++k) {
      const float x = a.Atom_Values[k];
      // Phases are in degrees.
      const bool disp = std::string(c.type) == "DISP";
      // Phases sit in the even slots from 22, below the exponents that close the list. A hybrid
      // ends in two exponents, 27 and 28, so the even slot 28 has to be kept out, which the extra
      // 1 does. MULT has no phases.
      const bool phase =
          std::string(c.type) != "MULT" && k > 20 && k % 2 == 0 && k < last - (disp ? 1 : 0);
      // A phase derivative is per degree and therefore small, so it gets the larger step to lift
      // the difference above float rounding.
      const float h = phase ? 0.5f : 1e-2f;
      a.Atom_Values[k] = x + h;
      const Value p = Form_Factor(s2, u);
      a.Atom_Values[k] = x - h;
      const Value m = Form_Factor(s2, u);
      // Restored from the saved value, since x + h - h need not give x again in float, and since a
      // call may have written back a reduced phase.
      a.Atom_Values[k] = x;
      EXPECT_NEAR(d[k - 1], (p.re - m.re) / (2 * h), 2e-4 * (1 + std::fabs(d[k - 1])))
          << "slot " << k;
      EXPECT_NEAR(di[k - 1], (p.im - m.im) / (2 * h), 2e-4 * (1 + std::fabs(di[k - 1])))
          << "slot " << k;
    }
    // All slot numbers are non-zero here, so zeros past the last slot come from the model not
    // using them, not from their being fixed.
    for (int k = last + 1; k <= NAT_P; ++k) {
      EXPECT_EQ(d[k - 1], 0.0f) << k;
      EXPECT_EQ(di[k - 1], 0.0f) << k;
    }
  }
}

// ---- the dispatcher ---------------------------------------------------------------------

TEST_F(Multipole_Test, DispatcherClearsFixedSlotsUpTo32AndScales) {
  const Direction u{0.36f, -0.48f, 0.8f};
  Atom_Param_Record& q = Put_Atom(Cases()[2]);  // QUAD
  // Slot 25 becomes fixed, so its element 24 must be cleared, while slot 23, still refined, keeps
  // its derivative.
  q.Atom_Numbers[25] = 0;
  Derivatives d{}, di{};
  // The filling of 5 shows that the dispatcher clears what the caller left, slots 1 to 18
  // included.
  d.fill(5), di.fill(5);
  Form_Factor(0.09f, u, &d, &di);
  EXPECT_EQ(d[24], 0.0f);
  EXPECT_EQ(di[24], 0.0f);
  EXPECT_NE(d[22], 0.0f);
  for (int k = 1; k <= 18; ++k) EXPECT_EQ(d[k - 1], 0.0f);

  Atom_Param_Record& m = Put_Atom(Cases()[6]);  // MULT
  // Both slots are fixed, but only slot 26 lies within the range that is cleared. Slot 40 keeps
  // its derivative.
  m.Atom_Numbers[40] = 0;
  m.Atom_Numbers[26] = 0;
  Form_Factor(0.09f, u, &d, &di);
  EXPECT_NE(di[39], 0.0f);  // slot 40 is not cleared
  EXPECT_EQ(di[25], 0.0f);

  // One vector only: cleared, scaled, nothing computed.
  Form_Factor(0.09f, u, &d, nullptr);
  for (float x : d) EXPECT_EQ(x, 0.0f);
}

TEST_F(Multipole_Test, TypeOfNoKindKeepsTheCallersValuesScaled) {
  Atom_Param_Record& a = Put_Atom(Cases()[0]);
  // The kind must match in full and in upper case: a shortened or lower-case name selects no
  // orbital. MPOL is not handled by this dispatcher either.
  for (const char* type : {"MPOL", "Fe3+", "dipo", "DIP"}) {
    SCOPED_TRACE(type);
    a.Typ = type;
    Run_Services::Message_Sink::Clear();
    // Non-zero starting values show that both parts are only multiplied: 2 becomes 0.5392 and -1
    // becomes -0.2696.
    float re = 2.0f, im = -1.0f;
    Derivatives d{}, di{};
    d.fill(3);
    mff::Multipole_Form_Factor(1, 1, 0.1f, {0, 0, 1}, re, im, &d, &di);
    EXPECT_FLOAT_EQ(re, 2.0f * 0.2696f);
    EXPECT_FLOAT_EQ(im, -0.2696f);
    for (float x : d) EXPECT_EQ(x, 0.0f);
    EXPECT_TRUE(Warnings().empty()) << Warnings()[0];
  }
}

// ---- the orbitals -------------------------------------------------------------------

// A p_z orbital: Occ (<j0> - 2 <j2>) along z and Occ (<j0> + <j2>) in the
// xy plane, whatever the length of the coefficient vector; the coefficient
// derivatives are normal to it.
TEST_F(Multipole_Test, PzOrbitalAndNormalisation) {
  // Here s = 0.4, so s2 = 0.16 and Q = 4 pi s is about 5.03. The integrals take Q while the form
  // factor takes s2.
  const float s2 = 0.16f, q = 4 * float(M_PI) * 0.4f;
  std::array<float, 2> j{}, dj{};
  mff::Hydrogen_Radial_Integrals(2, 1, 2, 3.0f, q, j, dj);
  for (float scale : {1.0f, 2.0f, 0.01f}) {
    SCOPED_TRACE(scale);
    // Slot 23, the 10+ coefficient, is the only non-zero one, so its size is purely the length of
    // the vector.
    Put_Atom({"pz", "DIPO", {0, 2}, {0.7f, 0, 0, 0, scale, 0, 3.0f}});
    EXPECT_NEAR(Form_Factor(s2, {0, 0, 1}).re, 0.2696f * 0.7f * (j[0] - 2 * j[1]), 1e-6f);
    EXPECT_NEAR(Form_Factor(s2, {0.6f, 0.8f, 0}).re, 0.2696f * 0.7f * (j[0] + j[1]), 1e-6f);
    Derivatives d{}, di{};
    Form_Factor(s2, {0.6f, 0, 0.8f}, &d, &di);
    EXPECT_NEAR(d[22], 0.0f, 1e-6f);  // along the coefficient vector
    // The density of a pure p orbital is even, so its transform has no imaginary part.
    for (float x : di) EXPECT_EQ(x, 0.0f);
  }
}

TEST_F(Multipole_Test, PhasesAreReducedModulo360) {
  const Direction u{0.36f, -0.48f, 0.8f};
  Atom_Param_Record& a = Put_Atom(Cases()[2]);  // QUAD, phase of A(22-) in slot 22
  // The reduction keeps the sign: -400 becomes -40, not 320, and 725 loses two full turns.
  const std::pair<float, float> cases[] = {{370, 10}, {-370, -10}, {725, 5}, {-400, -40}};
  for (auto [given, kept] : cases) {
    SCOPED_TRACE(given);
    a.Atom_Values[22] = kept;
    const Value ref = Form_Factor(0.09f, u);
    a.Atom_Values[22] = given;
    const Value v = Form_Factor(0.09f, u);
    // The reduced phase must also be stored in the atom's record, not just used for the value.
    EXPECT_FLOAT_EQ(a.Atom_Values[22], kept);
    EXPECT_NEAR(v.re, ref.re, 1e-6f);
  }
  // In a hybrid, slot 24 is the phase of the last p component and slot 26 that of the s component.
  Atom_Param_Record& h = Put_Atom(Cases()[4]);  // DISP
  h.Atom_Values[26] = 365;
  h.Atom_Values[24] = -365;
  Form_Factor(0.09f, u);
  EXPECT_FLOAT_EQ(h.Atom_Values[26], 5.0f);
  EXPECT_FLOAT_EQ(h.Atom_Values[24], -5.0f);
}

TEST_F(Multipole_Test, ZeroNormOrbitalWarnsAndGivesZeros) {
  const std::pair<const Atom_Case*, std::vector<int>> cases[] = {
      {&Cases()[1], {20, 21, 23}},
      {&Cases()[3], {20, 21, 23, 25, 27, 29, 31}},
      {&Cases()[4], {20, 21, 23, 25}}};
  for (const auto& [base, coefficient_slots] : cases) {
    SCOPED_TRACE(base->name);
    Atom_Case c = *base;
    // Occupancy, phases and exponents stay usable, so the single warning can only come from the
    // norm.
    for (int k : coefficient_slots) c.slots[static_cast<std::size_t>(k - 19)] = 0;
    Put_Atom(c);
    Run_Services::Message_Sink::Clear();
    Derivatives d{}, di{};
    // The zeros checked below must come from the early exit clearing both vectors.
    d.fill(4), di.fill(4);
    const Value v = Form_Factor(0.09f, {0, 0, 1}, &d, &di);
    EXPECT_EQ(v.re, 0.0f);
    EXPECT_EQ(v.im, 0.0f);
    for (int k = 0; k < NAT_P; ++k) EXPECT_EQ(d[k] + di[k], 0.0f);
    ASSERT_EQ(Warnings().size(), 1u);
    EXPECT_NE(Warnings()[0].find("Zero norm of an orbital, nothing is calculated"),
              std::string::npos);
  }
}

// The tabulated radial model: a d orbital with model 2 takes <j_L> from its
// magnetic species (here fitted to a Slater 3d function at one s, so the
// two must agree) and has no Zeff derivative; model 3 is hydrogen-like.
TEST_F(Multipole_Test, TabulatedRadialModelUsesTheSpeciesTable) {
  const Direction u{0.36f, -0.48f, 0.8f};
  const float s2 = 0.09f;
  std::array<float, 3> j{}, dj{};
  // Evaluated at s = 0.3, the root of s2, because the constants stored in the table can match the
  // Slater function at that one s only.
  mff::Slater_Radial_Integrals(3, 4, 4.5f, 4 * float(M_PI) * 0.3f, j, dj);
  Atom_Case c = Cases()[2];
  c.slots.back() = 4.5f;
  c.exponents = {0, -3};
  Put_Atom(c);
  const Value slater = Form_Factor(s2, u);
  c.exponents = {0, 2};
  Atom_Param_Record& a = Put_Atom(c);
  // The species index is negative and its magnitude is the table column, 3, that is filled below.
  a.Atom_Species_Index(2, 1) = -3;
  auto& t = Pattern(1).Species.Coefficients;
  // Row 7k + 7 is the constant that closes each group of seven coefficients. Orders above 0 are
  // multiplied by s2 when the table is evaluated, so dividing by s2 here gives back j[k] exactly
  // at this s.
  for (int k = 0; k < 3; ++k) t(7 * k + 7, 3) = k == 0 ? j[0] : j[k] / s2;
  Derivatives d{}, di{};
  const Value table = Form_Factor(s2, u, &d, &di);
  EXPECT_NEAR(table.re, slater.re, 1e-6f);
  // Slot 29 holds Zeff, which the table does not use. Slot 28, the last phase, still has a
  // derivative.
  EXPECT_EQ(d[28], 0.0f);
  EXPECT_NE(d[27], 0.0f);

  c.exponents = {0, 3};
  Put_Atom(c);
  const Value hydrogen = Form_Factor(s2, u);
  c.exponents = {0, 0};
  // Model 0 also reads the table. The index has to be set after Put_Atom, which does not touch it
  // and would leave the -3 from above.
  Put_Atom(c).Atom_Species_Index(2, 1) = 0;  // no species: a warning and zeros
  Run_Services::Message_Sink::Clear();
  const Value none = Form_Factor(s2, u);
  EXPECT_NE(hydrogen.re, table.re);
  EXPECT_EQ(none.re, 0.0f);
  ASSERT_EQ(Warnings().size(), 1u);
  EXPECT_NE(Warnings()[0].find("No tabulated magnetic form factor for atom quad_hydrogen"),
            std::string::npos);
}

// Parameters that no radial function can take: a warning naming the atom
// and zero results, never a crash.
TEST_F(Multipole_Test, UnusableParametersWarnAndGiveZeros) {
  // record = false runs the case with no multipole record at all, and message is the text its one
  // warning must contain.
  struct Bad {
    Atom_Case atom;
    bool record;
    const char* message;
  };
  const Bad cases[] = {
      {{"p1", "DIPO", {0, -2}, {1, 1, 0, 0, 0, 0, -3.0f}},
       true,
       "Slater radial function of atom p1"},
      {{"f1", "HXAP", {0, -2}, {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4}},
       true,
       "needs n >= 3"},
      {{"s1", "DISP", {0, 1, -1}, {1, 1, 0, 0, 0, 0, 1, 0, 3, 2}}, true, "need np >= 1"},
      {{"m1", "MULT", {2, 2, 2, -3, 2, 3}, {}}, true, "Slater power -3 of atom m1 is below -2"},
      {{"x1", "QUAD", {0, 3}, {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 5}}, false, "No exponents"},
  };
  for (const Bad& b : cases) {
    SCOPED_TRACE(b.message);
    Atom_Case c = b.atom;
    if (std::string(c.type) == "MULT") {
      c.slots.assign(32, 0.0f);
      for (int k : {20, 22, 26, 32, 40, 50}) c.slots[static_cast<std::size_t>(k - 19)] = 2.0f;
      // The power -3 belongs to the quadrupole term, so one of its populations is set to bring
      // that term into play.
      c.slots[27 - 19] = 1.0f;  // a quadrupole population
    }
    Put_Atom(c);
    // Must follow Put_Atom, which sets the count back to 1.
    if (!b.record) Records().Atom_Blocks.Multipole_Count = 0;
    Run_Services::Message_Sink::Clear();
    const Value v = Form_Factor(0.04f, {0.6f, 0, 0.8f});
    if (std::string(c.type) != "MULT") {
      EXPECT_EQ(v.re, 0.0f);
      EXPECT_EQ(v.im, 0.0f);
    }
    ASSERT_EQ(Warnings().size(), 1u);
    EXPECT_NE(Warnings()[0].find(b.message), std::string::npos) << Warnings()[0];
  }
}

// ---- the hybrid and the multipole model --------------------------------------------------

TEST_F(Multipole_Test, HybridLimits) {
  const Direction u{0.36f, -0.48f, 0.8f};
  // Without its s part the hybrid is the p orbital of the same function.
  Put_Atom({"sp", "DISP", {2, 2, 1}, {1.1f, 0.4f, -0.5f, 70, 0.3f, 20, 0, 0, 3.0f, 2.0f}});
  const Value hybrid = Form_Factor(0.09f, u);
  Put_Atom({"p", "DIPO", {0, 2}, {1.1f, 0.4f, -0.5f, 70, 0.3f, 20, 3.0f}});
  const Value p = Form_Factor(0.09f, u);
  EXPECT_NEAR(hybrid.re, p.re, 1e-6f);
  EXPECT_EQ(hybrid.im, 0.0f);
  // Only the s part: Occ <j0>_s.
  Put_Atom({"s", "DISP", {2, 2, 1}, {1.1f, 0, 0, 0, 0, 0, 0.6f, -30, 3.0f, 2.0f}});
  std::array<float, 1> j{}, dj{};
  mff::Hydrogen_Radial_Integrals(2, 0, 0, 2.0f, 4 * float(M_PI) * 0.3f, j, dj);
  const Value s = Form_Factor(0.09f, u);
  EXPECT_NEAR(s.re, 0.2696f * 1.1f * j[0], 1e-6f);
  EXPECT_EQ(s.im, 0.0f);
  // Q = 0: the population, for either radial model.
  for (const Atom_Case& c : {Cases()[4], Cases()[5]}) {
    Put_Atom(c);
    const Value v = Form_Factor(0.0f, u);
    EXPECT_NEAR(v.re, 0.2696f * c.slots[0], 1e-6f);
    EXPECT_EQ(v.im, 0.0f);
  }
}

TEST_F(Multipole_Test, MultipoleModelTerms) {
  Atom_Case c = Cases()[6];
  // Q = 0: the two spherical populations, whatever the direction.
  Put_Atom(c);
  for (const Direction& u : {Direction{0, 0, 1}, Direction{0.36f, -0.48f, 0.8f}}) {
    const Value v = Form_Factor(0.0f, u);
    // 0.7 and 0.4 are slots 19 and 21. Every other term carries a Bessel function of order 1 or
    // more, which is 0 here.
    EXPECT_NEAR(v.re, 0.2696f * (0.7f + 0.4f), 1e-6f);
    EXPECT_EQ(v.im, 0.0f);
  }
  // A negative quadrupole exponent switches its term and slots off.
  const Direction u{0.36f, -0.48f, 0.8f};
  const Value with = Form_Factor(0.09f, u);
  // Slot 32 closes the quadrupole group, whose populations are slots 27 to 31, so all six
  // derivatives must become 0.
  c.slots[32 - 19] = -2.2f;
  Put_Atom(c);
  Derivatives d{}, di{};
  const Value without = Form_Factor(0.09f, u, &d, &di);
  for (int k = 27; k <= 32; ++k) EXPECT_EQ(d[k - 1], 0.0f) << k;
  EXPECT_NE(with.re, without.re);
  // The quadrupole is even and adds to the real part only, so the imaginary part is unchanged to
  // the last bit.
  EXPECT_EQ(with.im, without.im);
  // Only A(10+): a purely imaginary value that changes sign with u_z.
  std::vector<float> only(32, 0.0f);
  // Slot 24 is the population and 26 the exponent of the dipole group. The other groups have
  // positive exponents but zero populations, so they are switched on and add nothing.
  only[24 - 19] = 0.5f;
  only[26 - 19] = 2.0f;
  for (int k : {20, 22, 32, 40, 50}) only[static_cast<std::size_t>(k - 19)] = 2.0f;
  Put_Atom({"dip", "MULT", {2, 2, 2, 2, 3, 4}, only});
  const Value up = Form_Factor(0.09f, {0.6f, 0, 0.8f}), down = Form_Factor(0.09f, {0.6f, 0, -0.8f});
  EXPECT_EQ(up.re, 0.0f);
  EXPECT_GT(std::fabs(up.im), 1e-3f);
  EXPECT_NEAR(up.im, -down.im, 1e-7f);
  // Powers below l - 1 (0 for the quadrupole, 1 for the octupole): the
  // integrals give 0 there, so those terms and all their slots are 0, the
  // exponents' too, without a word; the value is that of the model with
  // the two terms switched off.
  Atom_Case low = Cases()[6];
  low.exponents = {2, 4, 2, 0, 1, 4};
  Put_Atom(low);
  Run_Services::Message_Sink::Clear();
  Derivatives dl{}, dli{};
  const Value v_low = Form_Factor(0.09f, u, &dl, &dli);
  EXPECT_TRUE(Warnings().empty()) << Warnings()[0];
  // Slots 27 to 32 are the quadrupole group and 33 to 40 the octupole group, each ending in its
  // exponent. Slot 50, checked after the loop, shows that the last group stays active.
  for (int k = 27; k <= 40; ++k) {
    EXPECT_EQ(dl[k - 1], 0.0f) << k;
    EXPECT_EQ(dli[k - 1], 0.0f) << k;
  }
  EXPECT_NE(dl[50 - 1], 0.0f);
  low.slots[32 - 19] = -2.2f;
  low.slots[40 - 19] = -1.8f;
  Put_Atom(low);
  const Value off = Form_Factor(0.09f, u);
  // Exact equality holds because in both runs the two terms add nothing, so the same remaining
  // terms are summed.
  EXPECT_EQ(v_low.re, off.re);
  EXPECT_EQ(v_low.im, off.im);
}

// ---- the MPOL amplitude ------------------------------------------------------------------

TEST_F(Multipole_Test, MpolAmplitudeAndTabulatedIntegrals) {
  auto& t = Pattern(1).Species.Coefficients;
  // One row per order 0, 2, 4, 6: three pairs of amplitude and decay constant, then the constant
  // term.
  const float coeff[4][7] = {{0.4f, 12, 0.5f, 4, 0.1f, 1, 0.02f},
                             {1.2f, 9, 0.8f, 3, 0.2f, 0.8f, 0.01f},
                             {0.3f, 7, 0.2f, 2, 0.1f, 0.5f, 0},
                             {0.1f, 6, 0.05f, 1.5f, 0.02f, 0.4f, 0}};
  for (int k = 0; k < 4; ++k)
    for (int i = 0; i < 7; ++i) t(7 * k + i + 1, 2) = coeff[k][i];
  Atom_Param_Record& a = Atom(1);
  a.Atom_Label = "Mn1";
  // Slots 19 to 22 become 1.5, 1.1, 0.7 and 0.3, one coefficient per order.
  for (int k = 0; k < 4; ++k) a.Atom_Values[19 + k] = 1.5f - 0.4f * k;
  // Only slot 20 is marked as refined. The number itself does not matter, just that it is not 0.
  a.Atom_Numbers[20] = 7;
  // s2 = 0: only <j0> = A + B + C + D counts.
  float amp = 0, im = 5;
  Derivatives d{}, d2{};
  d2.fill(1);
  mff::Magnetic_Amplitude_Multipoles(1, 2, 1, 0.0f, amp, im, &d, &d2);
  // 0.4 + 0.5 + 0.1 + 0.02 = 1.02. The higher orders carry a factor s2 and vanish here.
  EXPECT_FLOAT_EQ(amp, 0.2696f * 1.5f * 1.02f);
  EXPECT_EQ(im, 0.0f);
  for (float x : d2) EXPECT_EQ(x, 0.0f);
  // The refined coefficient's slot is its integral; fixed ones stay 0.
  const float s2 = 0.25f;
  std::array<float, 5> j{}, dj{};
  j.fill(7), dj.fill(7);
  mff::Tabulated_Radial_Integrals(1, 2, s2, j, dj);
  EXPECT_NEAR(j[1],
              s2 * (1.2f * std::exp(-9 * s2) + 0.8f * std::exp(-3 * s2) +
                    0.2f * std::exp(-0.8f * s2) + 0.01f),
              1e-7f);
  // The table has four orders, so the fifth element is cleared. The derivatives are 0 because
  // tabulated integrals have no exponent to refine.
  EXPECT_EQ(j[4], 0.0f);
  for (float x : dj) EXPECT_EQ(x, 0.0f);
  // The second vector is left out, and the first is still filled, unlike in Multipole_Form_Factor,
  // which needs both.
  mff::Magnetic_Amplitude_Multipoles(1, 2, 1, s2, amp, im, &d);
  EXPECT_NEAR(amp, 0.2696f * (1.5f * j[0] + 1.1f * j[1] + 0.7f * j[2] + 0.3f * j[3]), 1e-7f);
  for (int k = 1; k <= NAT_P; ++k) EXPECT_EQ(d[k - 1], k == 20 ? 0.2696f * j[1] : 0.0f) << k;
  std::array<float, 2> two{};
  // The length of the span limits the orders returned, and an empty derivative span is accepted.
  mff::Tabulated_Radial_Integrals(1, 2, s2, two, std::span<float>());
  EXPECT_EQ(two[1], j[1]);
}

}  // namespace
