// Derivatives of |F|^2 with respect to x, y, z, occupancy, Biso and the
// beta_ij against central finite differences of the same routine, for both
// one-reflection routines, single-crystal and powder modes, X-rays with
// f'', neutrons and electrons, centric and acentric groups; shared
// refinement codes and negative multipliers.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "structure_factors/orbx_structure_factors.h"
#include "structure_factors/tests/support/sf_fixtures.h"

namespace sf = ORBX_Structure_Factors;

namespace {

// A structure of one anisotropic and two isotropic atoms (one at
// occupancy 0) with every parameter refined under its own code.
struct Refined {
  ORBX_Atoms::Atom_Array atoms;
  int codes = 0;
};

// The parameter of code m: where it lives in the atom records.
float& Parameter(ORBX_Atoms::Atom_Array& atoms, int code) {
  for (auto& a : atoms.atom) {
    for (int q = 0; q < 3; ++q)
      if (a.x_code[q] == code) return a.x[q];
    if (a.occ_code == code) return a.occ;
    if (a.biso_code == code) return a.biso;
    for (int q = 0; q < 6; ++q)
      if (a.u_code[q] == code) return a.u[q];
  }
  ADD_FAILURE() << "no parameter of code " << code;
  static float none = 0;
  return none;
}

Refined Structure() {
  Refined r;
  r.atoms = SF_Test::Atoms_Of({{"Fe", {0.1234f, 0.2311f, 0.3412f}, 0.3f, 0.8f,
                                {0.004f, 0.003f, 0.0025f, 0.0004f, 0.0008f, -0.0003f}},
                               {"Cl", {0.4321f, 0.1111f, 0.2222f}, 0.9f, 1.0f, {}},
                               {"O", {0.7f, 0.33f, 0.05f}, 1.1f, 0.0f, {}}});
  int code = 0;
  for (auto& a : r.atoms.atom) {
    for (int q = 0; q < 3; ++q) a.x_code[q] = ++code, a.x_mult[q] = 1.0f;
    a.occ_code = ++code, a.occ_mult = 1.0f;
    a.biso_code = ++code, a.biso_mult = 1.0f;
    if (a.thermal_type == "aniso")
      for (int q = 0; q < 6; ++q) a.u_code[q] = ++code, a.u_mult[q] = 1.0f;
  }
  r.codes = code;
  return r;
}

struct Case {
  const char* group;
  const char* key;  // set-up radiation
  const char* mode;
  bool listed;      // Listed_Structure_Factor (else Structure_Factors_Calc)
};

const ORBX_Hkl::Int3 H{3, 1, -2};  // allowed by every group below
constexpr float S = 0.31f;

class Derivatives : public ::testing::TestWithParam<Case> {};

TEST_P(Derivatives, EqualCentralDifferences) {
  const Case c = GetParam();
  Refined r = Structure();
  const auto group = SF_Test::Group_Of(c.group);
  ORBX_Hkl::Reflection_Array list = SF_Test::Reflections_Of({{H, S, {}}});
  const std::string letter(1, c.key[0]);
  if (c.listed)
    sf::Setup_List_Tables(list, r.atoms, group, c.key, 1.54059f);
  else
    sf::Scattering_Factors_Alloc(r.atoms, c.key, 1.54059f);
  ASSERT_FALSE(sf::SF_Error_Flag) << sf::SF_Error_Message;
  const auto value = [&](std::vector<float>* deriv) {
    float sf2 = 0;
    std::optional<std::span<float>> d;
    if (deriv) d = std::span<float>(*deriv);
    if (c.listed) {
      sf::Set_Temperature_Table(list, r.atoms);
      sf::Listed_Structure_Factor(c.mode, letter, 1, S * S, r.atoms, group, sf2, d);
    } else {
      sf::Structure_Factors_Calc(c.mode, letter, H, S * S, r.atoms, group, sf2, d);
    }
    return static_cast<double>(sf2);
  };
  std::vector<float> deriv(static_cast<std::size_t>(r.codes), 0.0f);
  const double f2 = value(&deriv);
  ASSERT_GT(f2, 1e-3);
  for (int m = 1; m <= r.codes; ++m) {
    float& p = Parameter(r.atoms, m);
    const float p0 = p;
    const float step = 1e-4f;
    p = p0 + step;
    const double up = value(nullptr);
    p = p0 - step;
    const double down = value(nullptr);
    p = p0;
    const double fd = (up - down) / (static_cast<double>(p0 + step) - (p0 - step));
    // 2e-3 relative, beside the rounding of the single-precision |F|^2
    // over the step.
    const double tol = 2e-3 * std::abs(fd) + 4e-7 * f2 / step;
    EXPECT_NEAR(deriv[static_cast<std::size_t>(m - 1)], fd, tol) << "code " << m;
  }
}

std::string Case_Name(const ::testing::TestParamInfo<Case>& p) {
  std::string n = std::string(p.param.group) + "_" + p.param.key + "_" + p.param.mode +
                  (p.param.listed ? "_listed" : "");
  for (char& ch : n)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
}

INSTANTIATE_TEST_SUITE_P(
    Families, Derivatives,
    ::testing::Values(Case{"P 21 21 21", "XRA", "S", false}, Case{"P 21 21 21", "XRA", "P", false},
                      Case{"P 21/c", "XRA", "S", false}, Case{"C 2/c", "XRA", "S", false},
                      Case{"P 21 21 21", "NUC", "S", false}, Case{"P 21/c", "ELE", "P", false},
                      Case{"P 21 21 21", "XRA", "S", true}, Case{"P 21 21 21", "XRA", "P", true},
                      Case{"C 2/c", "XRA", "P", true}, Case{"P 21/c", "NUC", "S", true}),
    Case_Name);

// Two parameters under one code add into one element; a negative
// multiplier subtracts its derivative; code 0 adds nothing; an isotropic
// atom's beta codes add nothing (its |F|^2 does not depend on them).
TEST(Derivatives, SharedCodesAndSigns) {
  Refined r = Structure();
  const auto group = SF_Test::Group_Of("P 21 21 21");
  sf::Scattering_Factors_Alloc(r.atoms, "XRA", 1.54059f);
  std::vector<float> own(static_cast<std::size_t>(r.codes), 0.0f);
  float sf2 = 0;
  sf::Structure_Factors_Calc("S", "X", H, S * S, r.atoms, group, sf2, std::span<float>(own));
  const float dx1 = own[0];  // x of atom 1
  // x of atom 1 and x of atom 2 under code 1, x of atom 2 with multiplier -1.
  auto& a2 = r.atoms.atom[1];
  const int a2_x_code = a2.x_code[0];
  a2.x_code[0] = 1;
  a2.x_mult[0] = -0.5f;  // only the sign counts
  // Atom 3's coordinates fixed; an isotropic atom's beta codes given.
  auto& a3 = r.atoms.atom[2];
  const int a3_y_code = a3.x_code[1];
  a3.x_code = {0, 0, 0};
  a3.u_code = {a3_y_code, a3_y_code, 0, 0, 0, 0};
  std::vector<float> shared(static_cast<std::size_t>(r.codes), 0.0f);
  sf::Structure_Factors_Calc("S", "X", H, S * S, r.atoms, group, sf2, std::span<float>(shared));
  EXPECT_NEAR(shared[0], dx1 - own[static_cast<std::size_t>(a2_x_code - 1)],
              1e-5 * std::abs(dx1) + 1e-3);
  EXPECT_EQ(shared[static_cast<std::size_t>(a2_x_code - 1)], 0.0f);
  EXPECT_EQ(shared[static_cast<std::size_t>(a3_y_code - 1)], 0.0f);
  // deriv is added to, not overwritten.
  std::vector<float> twice = own;
  sf::Scattering_Factors_Alloc(Structure().atoms, "XRA", 1.54059f);
  sf::Structure_Factors_Calc("S", "X", H, S * S, Structure().atoms, group, sf2,
                             std::span<float>(twice));
  for (std::size_t m = 0; m < own.size(); ++m)
    EXPECT_NEAR(twice[m], 2 * own[m], 1e-5 * std::abs(own[m]) + 1e-6) << m;
  // Codes beyond the span are skipped, not written past its end.
  std::vector<float> short_span(3, 0.0f);
  sf::Structure_Factors_Calc("S", "X", H, S * S, Structure().atoms, group, sf2,
                             std::span<float>(short_span));
  for (std::size_t m = 0; m < 3; ++m) EXPECT_NEAR(short_span[m], own[m], 1e-5 * std::abs(own[m]) + 1e-6);
}

}  // namespace
