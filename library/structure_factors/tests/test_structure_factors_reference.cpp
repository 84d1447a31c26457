// Structure factors of both families against cctbx, gemmi and numpy
// (tests/data/sf_library_reference.txt): NaCl, a C-centred centric
// structure, P 21/c with anisotropic beta, an acentric structure with f'
// and f'' and a group whose centre lies off the origin; X-rays with and
// without the anomalous terms of Cu K-alpha1, neutrons and electrons.
// cctbx was given the library's own form factors, f', f'' and Fermi
// lengths, so the sums are compared, not the tables.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <string>

#include "structure_factors/orbx_structure_factors.h"
#include "structure_factors/tests/support/sf_fixtures.h"

namespace sf = ORBX_Structure_Factors;
using SF_Test::Kind;

namespace {

constexpr float Cu_Kalpha1 = 1.54059f;

struct Case {
  const char* radiation;  // set-up key
  Kind kind;              // reference column
  std::optional<float> wavelength;
  bool isotropic_only = false;  // the electron references hold isotropic phases only
};

bool Anisotropic(const SF_Test::Reference_Phase& p) {
  for (const auto& a : p.atoms.atom)
    if (a.thermal_type == "aniso") return true;
  return false;
}

// |F|, phase, A and B within 1e-4 of |F| (relative).  Reflections whose
// reference |F| is below 1e-2 of the strongest (glide and screw absences,
// chance cancellations, where the single-precision coordinates of the
// atom records decide the last digits) are held to 1e-6 of the strongest.
void Expect_Same_F(std::complex<double> ours, std::complex<double> ref, double floor,
                   const std::string& where) {
  const double tol = 1e-4 * std::max(std::abs(ref), floor);
  EXPECT_NEAR(ours.real(), ref.real(), tol) << where;
  EXPECT_NEAR(ours.imag(), ref.imag(), tol) << where;
  EXPECT_NEAR(std::abs(ours), std::abs(ref), tol) << where;
}

void Expect_Same_Phase(float phase_degrees, std::complex<double> ref, double floor,
                       const std::string& where) {
  if (std::abs(ref) < floor) return;
  double p = std::arg(ref) * 180.0 / std::numbers::pi;
  if (p < 0) p += 360.0;
  double d = std::abs(phase_degrees - p);
  d = std::min(d, 360.0 - d);
  EXPECT_LT(d, 1e-4 * 180.0 / std::numbers::pi) << where;
}

double Strongest(const SF_Test::Reference_Phase& p, Kind k) {
  double m = 0;
  for (const auto& r : p.reflections) m = std::max(m, std::abs(r.f[k]));
  return m;
}

class Reference : public ::testing::TestWithParam<Case> {};

// The list family: Setup_List_Tables and Compute_List_Structure_Factors.
TEST_P(Reference, ListFamily) {
  const Case c = GetParam();
  int compared = 0;
  for (const auto& p : SF_Test::Read_Reference()) {
    if (c.isotropic_only && Anisotropic(p)) continue;
    const auto group = SF_Test::Group_Of(p.symbol);
    ORBX_Hkl::Reflection_Array list = SF_Test::Reflections_Of(p.reflections);
    sf::Setup_List_Tables(list, p.atoms, group, c.radiation, c.wavelength);
    ASSERT_FALSE(sf::SF_Error_Flag) << sf::SF_Error_Message;
    sf::Compute_List_Structure_Factors(p.atoms, group, list, c.radiation, c.wavelength);
    const double floor = 1e-2 * Strongest(p, c.kind);
    for (std::size_t i = 0; i < p.reflections.size(); ++i) {
      const auto& r = list.Ref[i];
      const std::string where = p.name + " " + std::to_string(r.H[0]) + " " +
                                std::to_string(r.H[1]) + " " + std::to_string(r.H[2]);
      Expect_Same_F({r.A, r.B}, p.reflections[i].f[c.kind], floor, where);
      EXPECT_NEAR(r.Fc, std::hypot(r.A, r.B), 1e-6 * r.Fc) << where;
      Expect_Same_Phase(r.Phase, p.reflections[i].f[c.kind], floor, where);
      ++compared;
    }
  }
  EXPECT_GT(compared, 500);
}

// The one-reflection family: Scattering_Factors_Alloc, Structure_Factors_Calc
// with the complex F, and Listed_Structure_Factor on the list tables.
TEST_P(Reference, OneReflectionFamily) {
  const Case c = GetParam();
  const std::string letter(1, c.radiation[0]);
  for (const auto& p : SF_Test::Read_Reference()) {
    if (c.isotropic_only && Anisotropic(p)) continue;
    const auto group = SF_Test::Group_Of(p.symbol);
    ORBX_Hkl::Reflection_Array list = SF_Test::Reflections_Of(p.reflections);
    const double floor = 1e-2 * Strongest(p, c.kind);
    const auto where = [&](const SF_Test::Reference_Reflection& r) {
      return p.name + " " + std::to_string(r.h[0]) + " " + std::to_string(r.h[1]) + " " +
             std::to_string(r.h[2]);
    };
    sf::Scattering_Factors_Alloc(p.atoms, c.radiation, c.wavelength);
    ASSERT_FALSE(sf::SF_Error_Flag) << sf::SF_Error_Message;
    for (const auto& r : p.reflections) {
      float sf2 = 0;
      std::complex<float> fc;
      sf::Structure_Factors_Calc("S", letter, r.h, r.s * r.s, p.atoms, group, sf2, std::nullopt,
                                 &fc);
      Expect_Same_F(fc, r.f[c.kind], floor, where(r));
      EXPECT_NEAR(sf2, std::norm(fc), 1e-5 * sf2 + 1e-6) << where(r);
    }
    sf::Setup_List_With_Temperature(list, p.atoms, group, c.radiation, c.wavelength);
    for (std::size_t i = 0; i < p.reflections.size(); ++i) {
      const auto& r = p.reflections[i];
      float sf2 = 0;
      std::complex<float> fc;
      sf::Listed_Structure_Factor("S", letter, static_cast<int>(i) + 1, r.s * r.s, p.atoms, group,
                                  sf2, std::nullopt, &fc);
      Expect_Same_F(fc, r.f[c.kind], floor, where(r) + " listed");
    }
  }
}

std::string Case_Name(const ::testing::TestParamInfo<Case>& p) {
  static const char* const names[] = {"XrayAnomalousCctbx", "XrayCctbx",     "XrayGemmi",
                                      "NeutronCctbx",       "ElectronGemmi", "ElectronNumpy"};
  return names[p.param.kind];
}

INSTANTIATE_TEST_SUITE_P(
    Radiations, Reference,
    ::testing::Values(Case{"XRA", SF_Test::Xray_Anomalous, Cu_Kalpha1},
                      Case{"XRA", SF_Test::Xray, std::nullopt},
                      Case{"XRA", SF_Test::Xray_Gemmi, std::nullopt},
                      Case{"NUC", SF_Test::Neutron, std::nullopt},
                      Case{"ELE", SF_Test::Electron_Gemmi, std::nullopt, true},
                      Case{"ELE", SF_Test::Electron_Numpy, std::nullopt, true}),
    Case_Name);

// Mode "P" is the mean of |F(h)|^2 and |F(-h)|^2 (the reference holds each
// reflection beside its Friedel mate), in both families, with f''.
TEST(PowderMode, MeanOfFriedelMates) {
  int compared = 0;
  for (const auto& p : SF_Test::Read_Reference()) {
    const auto group = SF_Test::Group_Of(p.symbol);
    ORBX_Hkl::Reflection_Array list = SF_Test::Reflections_Of(p.reflections);
    for (const bool listed : {false, true}) {
      if (listed)
        sf::Setup_List_With_Temperature(list, p.atoms, group, "XRA", Cu_Kalpha1);
      else
        sf::Scattering_Factors_Alloc(p.atoms, "XRA", Cu_Kalpha1);
      for (std::size_t i = 0; i + 1 < p.reflections.size(); i += 2) {
        const auto& r = p.reflections[i];
        const auto& mate = p.reflections[i + 1];
        ASSERT_EQ(mate.h, (ORBX_Hkl::Int3{-r.h[0], -r.h[1], -r.h[2]}));
        const double own = std::norm(r.f[SF_Test::Xray_Anomalous]);
        const double mean = 0.5 * (own + std::norm(mate.f[SF_Test::Xray_Anomalous]));
        const auto calc = [&](const char* mode) {
          float sf2 = 0;
          if (listed)
            sf::Listed_Structure_Factor(mode, "X", static_cast<int>(i) + 1, r.s * r.s, p.atoms,
                                        group, sf2);
          else
            sf::Structure_Factors_Calc(mode, "X", r.h, r.s * r.s, p.atoms, group, sf2);
          return static_cast<double>(sf2);
        };
        const double big = std::pow(Strongest(p, SF_Test::Xray_Anomalous), 2);
        const double tol = 2e-4 * mean + 1e-6 * big;
        EXPECT_NEAR(calc("P"), mean, tol) << p.name << " " << listed << " " << i;
        EXPECT_NEAR(calc("p"), mean, tol) << p.name << " " << listed << " " << i;
        // "S" is |F(h)|^2 alone (the acentric structure's Bijvoet pairs differ).
        EXPECT_NEAR(calc("S"), own, 2e-4 * own + 1e-6 * big);
        ++compared;
      }
    }
  }
  EXPECT_GT(compared, 400);
}

}  // namespace
