// Special sites: shaped objects, shells, spheres, refinable anomalous
// scatterers and harmonic shells, their amplitudes and derivatives, and the
// angular and radial functions of the shells.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/data_model/atom_block_records.h"
#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/calculation_records.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/run_services/message_sink.h"
#include "engine/structure_factors/structure_factors.h"
#include "engine/tests/support/calculation_fixture.h"
#include "engine/tests/support/fault_text.h"
#include "valence_harmonics/orbx_spherical_harmonics.h"

namespace {

using namespace Data_Model;
namespace sf = Structure_Factors;
namespace sh = ORBX_Spherical_Harmonics;
using Engine_Test::Phase_Setup;

// The same single-pattern limits as for the crystal phases; a shape refines up to eleven
// parameters at once, in the PARA case.
const Dynamic_Limits Small{
    .NPAT = 1, .MaxPOINT = 10, .MaxREFLT = 20, .MaxPARAM = 60, .MaxOVERL = 5};

using Special_Site_Test = Engine_Test::Quiet_Test<>;

// One site of kind `typ` (label "Fe1") in P 1, X-rays.
void Build_Site(const std::string& typ, int n_t = 2) {
  Phase_Setup p{"P 1",
                {6.0f, 7.0f, 8.0f, 80.0f, 95.0f, 100.0f},
                {{"Fe1", typ, 0.1f, 0.2f, 0.3f, 0.5f, 1.0f}}};
  p.sites[0].n_t = n_t;
  Engine_Test::Build_Calculation({p}, {Engine_Test::Pattern_Setup{}}, Small);
  Global().ICRYG = 0;
}

float S2(const sf::Real3& h) {
  // Reads the metric of the current phase, so a calculation must have been built first. The cross
  // terms already include their factor 2.
  const auto& v = Phase_Pattern(1, 1).Phase_Values;
  return 0.25f * (v[6] * h[0] * h[0] + v[7] * h[1] * h[1] + v[8] * h[2] * h[2] +
                  v[9] * h[1] * h[2] + v[10] * h[0] * h[2] + v[11] * h[0] * h[1]);
}

// |F|^2 of the phase; the cycle moves on, so that the bodies are set up
// again from their parameters.
float F2(const sf::Real3& h) {
  Global().Current_Cycle += 1;
  float f2 = 0.0f;
  sf::Object_Phase_Sf(Data_Model::Run_Pattern_Calculation(1), 1, 1, Phase(1).Nsym, Phase(1).Nat, 0,
                      Phase(1).Cen, h, S2(h), f2);
  return f2;
}

// Writes (slot, value) pairs to the one atom and leaves its other slots as they were.
void Set(std::initializer_list<std::pair<int, float>> values) {
  for (const auto& [slot, v] : values) Atom(1).Atom_Values[slot] = v;
}

// The values must be set beforehand, since the derivatives are taken at the current ones. All
// slots share one step.
void Expect_Site_Derivatives(const std::vector<int>& slots, const sf::Real3& h, float step) {
  for (int s : slots) Engine_Test::Refine_Atom(1, s);
  Arrays().DERIV.Fill(0.0f);
  const float f0 = F2(h);
  // Copied first, because the difference loop runs F2 again and can write to DERIV.
  const std::vector<float> analytic(Arrays().DERIV.All().begin(), Arrays().DERIV.All().end());
  for (int s : slots) {
    const double fd =
        Engine_Test::Central_Difference(Atom(1).Atom_Values[s], step, [&] { return F2(h); });
    // The limits are wider than for plain atoms: 0.5 % of the slope plus 0.2 % of f0. With f0 =
    // 100 and a slope of 20 that allows 0.1 + 0.2 = 0.3.
    EXPECT_NEAR(analytic[static_cast<std::size_t>(Atom(1).Atom_Numbers[s] - 1)], fd,
                5e-3 * std::abs(fd) + 2e-3 * f0)
        << Atom(1).Typ << " slot " << s;
  }
}

TEST_F(Special_Site_Test, SiteDerivativesAgreeWithCentralDifferences) {
  struct Case {
    const char* typ;
    std::vector<std::pair<int, float>> values;
    std::vector<int> slots;
    float step;
  };
  // Slots that are set but not listed for refinement stay constant during the differences, such as
  // 21 of SPHE, which chooses the model, and 29 and 30 of CYLI. The value 2.9 selects model 2
  // because the fraction is dropped, not rounded.
  const Case cases[] = {
      {"SPHS", {{19, 1.7f}, {20, 12.0f}}, {19, 20, 1, 4}, 1e-3f},
      {"ANOM", {{19, 0.3f}, {20, 1.2f}}, {19, 20, 2}, 1e-3f},
      {"SPHE", {{19, 2.2f}, {20, 3.0f}, {21, 1.0f}}, {19, 20}, 1e-3f},
      {"SPHE", {{19, 2.2f}, {20, 3.0f}, {21, 2.9f}}, {19, 20}, 1e-3f},  // model 2 (truncated)
      {"CYLI",
       {{19, 1.0f},
        {20, 2.0f},
        {21, 3.0f},
        {26, 0.3f},
        {27, 0.7f},
        {28, 0.2f},
        {29, 1.0f},
        {30, -0.5f}},
       {19, 20, 21, 26, 27, 28},
       1e-3f},
      {"PARA",
       {{19, 1.0f},
        {20, 1.5f},
        {21, 0.7f},
        {22, 0.5f},
        {23, 0.4f},
        {24, 0.9f},
        {26, 0.3f},
        {27, 0.7f},
        {28, 0.2f},
        {29, 1.0f},
        {30, 0.5f}},
       {19, 20, 21, 22, 23, 24, 26, 27, 28, 29, 30},
       1e-3f},
      {"ELLI",
       {{19, 1.0f},
        {20, 1.5f},
        {21, 2.0f},
        {22, 0.6f},
        {26, 0.3f},
        {27, 0.7f},
        {28, 0.2f},
        {29, 1.0f},
        {30, -0.5f},
        {31, 0.3f}},
       {19, 20, 21, 22, 26, 27, 28, 29, 30, 31},
       1e-3f},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh site, so no values or refined slots carry over from the one
    // before.
    Build_Site(c.typ);
    for (const auto& [slot, v] : c.values) Atom(1).Atom_Values[slot] = v;
    Expect_Site_Derivatives(c.slots, {1, 2, 1}, c.step);
  }
}

TEST_F(Special_Site_Test, HarmonicShellsAndTheirDerivatives) {
  struct Case {
    const char* kind;
    // For "ylmp" the three integers are l, m and the sign p; for "klj" they are l and the number
    // j, with the third left at 0.
    std::vector<std::array<int, 3>> terms;
  };
  const Case cases[] = {{"ylmp", {{0, 0, 1}, {1, 1, 1}, {2, 1, -1}, {3, 2, 1}}},
                        {"klj", {{0, 1, 0}, {3, 1, 0}, {4, 1, 0}}}};
  for (const Case& c : cases) {
    Build_Site("SASH");
    Atom_Block_Records& blocks = Records().Atom_Blocks;
    blocks.SASH_Count = 1;
    // The shell is reached through Atom(1).Spc, which is set to the same one-based index below.
    SASH_Record& s = blocks.SASH[1];
    s.Kind = c.kind;
    s.N = static_cast<int>(c.terms.size());
    for (int t = 1; t <= s.N; ++t)
      for (int q = 1; q <= 3; ++q)
        s.Index(q, t) = c.terms[static_cast<std::size_t>(t - 1)][static_cast<std::size_t>(q - 1)];
    for (int i = 1; i <= 3; ++i) s.Frame(i, i) = 1.0f;
    // One element off the diagonal makes the frame unsymmetrical, so that exchanging its rows and
    // columns would change the amplitude.
    s.Frame(1, 2) = 0.2f;
    Atom(1).Spc = 1;
    std::vector<int> slots = {19, 20};
    Set({{19, 1.3f}, {20, 4.0f}});
    for (int t = 1; t <= s.N; ++t) {
      // The coefficients follow the radius (19) and the number of atoms (20), one slot per term:
      // 0.8 in slot 21, 1.1 in 22 and so on. The differing values keep the terms distinguishable.
      Atom(1).Atom_Values[20 + t] = 0.5f + 0.3f * t;
      slots.push_back(20 + t);
    }
    Expect_Site_Derivatives(slots, {1, 2, 1}, 1e-3f);
  }
}

TEST_F(Special_Site_Test, AmplitudesAtTheirLimits) {
  Build_Site("SASH");
  SASH_Record& s = Records().Atom_Blocks.SASH[1];
  Records().Atom_Blocks.SASH_Count = 1;
  s.Kind = "ylmp";
  s.N = 1;
  s.Index(1, 1) = 0, s.Index(2, 1) = 0, s.Index(3, 1) = 1;
  for (int i = 1; i <= 3; ++i) s.Frame(i, i) = 1.0f;
  Atom(1).Spc = 1;
  Set({{19, 1.5f}, {20, 2.0f}, {21, 0.7f}});
  const sf::Real3 h{1, 1, 0};
  const float s2 = S2(h);
  const Species_Table_Record& sp = Pattern(1).Species;
  // The expected form factor is worked out here independently: f' plus four exponentials, whose
  // amplitudes and exponents alternate in entries 1 to 8, plus the constant in entry 9.
  float f = sp.Real_Part[1];
  for (int k = 0; k < 4; ++k)
    f += sp.Coefficients(2 * k + 1, 1) * std::exp(-sp.Coefficients(2 * k + 2, 1) * s2);
  f += sp.Coefficients(9, 1);
  float re, im;
  // An isotropic shell: sqrt(4 pi) N (f + i f'') c Y00 sin x / x.
  sf::Harmonic_Shape_Form_Factor(Data_Model::Run_Pattern_Calculation(1), 1, -1, 1, s2, h, re, im,
                                 nullptr, nullptr);
  // x = Q R with Q = 4 pi sin(theta)/lambda, and R = 1.5 from slot 19.
  const float x = 12.566371f * std::sqrt(s2) * 1.5f;
  // sqrt(4 pi) times Y00 is 1, so this reduces to N c sin x / x = 2 * 0.7 * sin x / x = 1.4 sin x
  // / x.
  const float shell = 3.5449078f * 2.0f * 0.7f * 0.2820948f * std::sin(x) / x;
  EXPECT_NEAR(re, shell * f, 1e-4f * std::abs(shell * f));
  // The limit is scaled by the real part, since f'' may be small.
  EXPECT_NEAR(im, shell * sp.Imag_Part[1], 1e-4f * std::abs(shell * f));
  // R = 0: only the l = 0 terms survive.
  Set({{19, 0.0f}});
  s.N = 2;
  s.Index(1, 2) = 2, s.Index(2, 2) = 0, s.Index(3, 2) = 1;
  // A large coefficient for the l = 2 term, so that any trace of it would show. Bessel functions
  // of order above 0 vanish at x = 0, and j0 is 1 there, which leaves 1.4 f.
  Atom(1).Atom_Values[22] = 5.0f;
  sf::Harmonic_Shape_Form_Factor(Data_Model::Run_Pattern_Calculation(1), 1, -1, 1, s2, h, re, im,
                                 nullptr, nullptr);
  EXPECT_NEAR(re, 3.5449078f * 2.0f * 0.7f * 0.2820948f * f, 1e-3f);

  // Along a body axis each box term is 1, so F = w1 + w2.
  float F, d[5];
  sf::Box_Form_Factor(F, 3.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.3f, d[0], d[1], d[2], d[3], d[4], true);
  EXPECT_EQ(F, 1.0f);
  sf::Box_Form_Factor(F, 0.02f, 1.0f, 2.0f, 0.5f, 0.9f, 0.4f, d[0], d[1], d[2], d[3], d[4], false);
  // The factor 8 means the three dimensions are half-edges: (2 * 1)(2 * 2)(2 * 0.5) = 8.
  EXPECT_NEAR(F, 8.0f * 1.0f * 2.0f * 0.5f, 1e-2f);  // the box volume at small Q
  sf::Shape_Parameters cyl;
  cyl.dim = {1.0f, 2.0f, 3.0f};
  cyl.w = {1.0f, -1.0f};
  sf::Shape_Derivatives dF;
  // Along the axis, and at Q = 0, the guards give 0.
  for (float Q : {2.0f, 0.0f}) {
    // Starting from 7 tells a 0 written by the routine from a variable it never touched. The calls
    // below use the same starting value.
    float Fc = 7.0f;
    sf::Object_Shape_Amplitude("CYLI", cyl, Q, 0.0f, 0.0f, true, {0, 0, Q}, Fc, dF);
    EXPECT_EQ(Fc, 0.0f) << Q;
  }
  sf::Shape_Parameters ell;
  ell.dim = {1.0f, 2.0f, 3.0f};
  ell.w = {1.0f, 1.0f, 1.0f};
  ell.e = 0.0f;
  float Fe = 7.0f;
  sf::Object_Shape_Amplitude("ELLI", ell, 2.0f, 0.5f, 0.0f, false, {0, 0, 2.0f}, Fe, dF);
  EXPECT_EQ(Fe, 0.0f);
  float Fu = 7.0f;
  sf::Object_Shape_Amplitude("TORE", ell, 2.0f, 0.5f, 0.0f, true, {0, 0, 2.0f}, Fu, dF);
  EXPECT_EQ(Fu, 7.0f);  // an unhandled kind leaves F alone
}

TEST_F(Special_Site_Test, SpheresShellsAndUnhandledKinds) {
  struct Case {
    const char* typ;
    std::vector<std::pair<int, float>> values;
    float want_re;
  };
  // Model numbers 0 and 3 are outside the two that are handled and leave the factor at 1. At zero
  // radius, model 1 gives the value of slot 20, here 3.
  const Case cases[] = {{"SPHE", {{19, 1.0f}, {20, 3.0f}, {21, 0.0f}}, 1.0f},
                        {"SPHE", {{19, 1.0f}, {20, 3.0f}, {21, 3.0f}}, 1.0f},
                        {"SPHE", {{19, 0.0f}, {20, 3.0f}, {21, 1.0f}}, 3.0f},
                        {"TORE", {}, 1.0f}};
  for (const Case& c : cases) {
    Build_Site(c.typ);
    for (const auto& [slot, v] : c.values) Atom(1).Atom_Values[slot] = v;
    float re, im;
    sf::Object_Form_Factor(Data_Model::Run_Pattern_Calculation(1), 1, -1, 1, S2({1, 0, 0}),
                           {1, 0, 0}, re, im, nullptr, nullptr);
    EXPECT_NEAR(re, c.want_re, 1e-5f) << c.typ;
    // None of these kinds takes up the f'' of Fe, so the imaginary part must be exactly zero.
    EXPECT_EQ(im, 0.0f) << c.typ;
  }
  // A shell of zero radius is its N atoms at the centre.
  Build_Site("SPHS");
  Set({{19, 0.0f}, {20, 4.0f}});
  float re, im;
  const float s2 = S2({1, 0, 0});
  sf::Object_Form_Factor(Data_Model::Run_Pattern_Calculation(1), 1, -1, 1, s2, {1, 0, 0}, re, im,
                         nullptr, nullptr);
  float anom_re, anom_im;
  // This replaces the calculation, so the shell's amplitude must already be in re. ANOM takes its
  // anomalous terms from slots 19 and 20; with both at zero it gives the bare form factor.
  Build_Site("ANOM");
  Set({{19, 0.0f}, {20, 0.0f}});
  sf::Object_Form_Factor(Data_Model::Run_Pattern_Calculation(1), 1, -1, 1, s2, {1, 0, 0}, anom_re,
                         anom_im, nullptr, nullptr);
  // The shell uses the f' of the species, so it is added back before multiplying by N = 4. A bare
  // factor of 25 with f' = -1 would give 4 * 24 = 96.
  EXPECT_NEAR(re, 4.0f * (anom_re + Pattern(1).Species.Real_Part[1]), 1e-4f);
}

using Special_Site_Fault_Test = Special_Site_Test;

TEST_F(Special_Site_Fault_Test, AnObjectBeyondTheTableStops) {
  // Echo is switched on so that the messages are written out and can be matched in the captured
  // text.
  Run_Services::Message_Sink::Set_Echo(true);
  Build_Site("PARA");
  float re, im;
  EXPECT_THAT(Engine_Test::Fault_Text([&] {
                // Object 101 is the first index past the limit of 100.
                sf::Object_Form_Factor(Data_Model::Run_Pattern_Calculation(1), 1, -1, 101, 0.1f, {1, 0, 0}, re, im, nullptr, nullptr);
              }),
              ::testing::ContainsRegex(
                  "Number of objects greater than the maximum:100(.|\n)*Too many form factors"));
}

// The conventions the harmonic shells take from the library: the
// normalisation up to the highest order a shell uses, the Condon-Shortley
// sign, the cubic harmonics' numbering and the Bessel orders reached.
TEST(Shell_Harmonics, ValuesOfTheHarmonicsAndBesselFunctions) {
  struct Y_Case {
    int l, m, p;
    sh::Vector3 v;
    double want;
  };
  // Y(19, 19, +) at x: (-1)^19 37!! sqrt(39/(2 pi) / 38!).
  double y19 = std::sqrt(39.0 / (2.0 * 3.14159265358979));
  // Multiplying the roots of 1/2, 3/4 up to 37/38 gives 37!!/sqrt(38!) without forming either huge
  // number.
  for (int k = 1; k <= 19; ++k) y19 *= std::sqrt((2.0 * k - 1.0) / (2.0 * k));
  // The vectors need not have unit length: (0, 0, 3) gives the value at z. A very short one counts
  // as having no direction and yields 0, even for l = 0, where the harmonic is otherwise constant.
  const Y_Case ys[] = {{0, 0, 1, {0.3f, 0.4f, 0.5f}, 0.2820948},
                       {0, 0, 1, {0.001f, 0.001f, 0.001f}, 0.0},
                       {1, 1, 1, {1, 0, 0}, -0.4886025},
                       {1, 1, -1, {1, 0, 0}, 0.0},
                       {1, 1, -1, {0, 1, 0}, -0.4886025},
                       {2, 0, 1, {0, 0, 3}, std::sqrt(5.0 / 12.566371)},
                       {3, 2, 1, {0, 0, 3}, 0.0},
                       {19, 19, 1, {1, 0, 0}, -y19}};
  for (const Y_Case& c : ys)
    EXPECT_NEAR(sh::Real_Spherical_Harmonic(c.l, c.m, c.p, c.v), c.want,
                2e-6 + 1e-5 * std::abs(c.want))
        << c.l << " " << c.m << " " << c.p;
  struct K_Case {
    int l, j;
    sh::Vector3 v;
    double want;
  };
  // Exchanging x and y turns the sign of the second harmonic of order 6, which fixes its
  // orientation as well as its size. Order 5 has to give 0.
  const K_Case ks[] = {
      {4, 1, {0, 0, 1}, 0.646360},  {4, 1, {1, 0, 0}, 0.646360},   {4, 1, {1, 1, 1}, -0.430907},
      {3, 1, {1, 1, 1}, 0.556298},  {3, 7, {1, -1, 1}, -0.556298}, {6, 1, {1, 2, 3}, -0.039446},
      {6, 2, {1, 2, 3}, -0.267227}, {6, 2, {2, 1, 3}, 0.267227},   {5, 1, {1, 2, 3}, 0.0}};
  for (const K_Case& c : ks)
    EXPECT_NEAR(sh::Cubic_Harmonic(c.l, c.j, c.v), c.want, 2e-6) << c.l << " " << c.j;

  // Orders start at 0, so the highest order requested below, 100, needs 101 entries.
  std::vector<double> sj(101), dj(101);
  int nm = 0;
  // The expected values follow from j0 = sin x / x: its derivative is -j1, and j1' = j0 - 2 j1 / x
  // = 0.84147 - 0.60234 = 0.23913.
  sh::Spherical_Bessel(1, 1.0, nm, sj, dj);
  EXPECT_EQ(nm, 1);
  EXPECT_NEAR(sj[0], 0.8414710, 1e-7);
  EXPECT_NEAR(sj[1], 0.3011687, 1e-7);
  EXPECT_NEAR(dj[0], -0.3011687, 1e-7);
  EXPECT_NEAR(dj[1], 0.2391336, 1e-7);
  sh::Spherical_Bessel(5, 10.0, nm, sj, dj);
  // The closed form of j2 at x = 10, checked where the argument is larger than the order.
  EXPECT_NEAR(sj[2], (3 / 1000.0 - 1 / 10.0) * std::sin(10.0) - 3 / 100.0 * std::cos(10.0), 1e-9);
  sh::Spherical_Bessel(100, 0.1, nm, sj, dj);
  // nm returns the highest order actually reached, which can fall short of the request when x is
  // small. A caller asking for 100 has to look at it before using the upper entries.
  EXPECT_EQ(nm, 72);
  // At x = 0 the general formulas would divide by zero, so the limits are expected instead: j0 =
  // 1, j1' = 1/3 and higher orders 0.
  sh::Spherical_Bessel(4, 0.0, nm, sj, dj);
  EXPECT_EQ(sj[0], 1.0);
  EXPECT_NEAR(dj[1], 1.0 / 3.0, 1e-15);
  EXPECT_EQ(sj[3], 0.0);
}

}  // namespace
