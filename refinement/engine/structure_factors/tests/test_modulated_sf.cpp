// The structure factor of a modulated phase by the supercell method (modes
// on (1/2,0,0) and (1/3,0,0), a 6 x 1 x 1 supercell) against a sum over
// every displaced atom of the supercell
// (tools/structure_factors/make_modulated_reference.py), acentric and
// centric, with its derivatives against central differences; a component
// with no fraction within the search's limits is refused. A special site
// scatters with its own amplitude: a refinable anomalous scatterer against
// the same sum, an oriented body against the structure factor of phases
// with shaped objects.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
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
#include "engine/structure_factors/magnetic_structure_factors.h"
#include "engine/structure_factors/structure_factors.h"
#include "engine/tests/support/calculation_fixture.h"
#include "symmetry/orbx_space_groups.h"

namespace {

using namespace Data_Model;
namespace sf = Structure_Factors;

// One wave of an atom: `vector` is the 1-based number of its wave vector, and `v` holds seven
// values that Build copies to seven consecutive parameter slots.
struct Mode_Line {
  int vector = 0;
  std::array<float, 7> v{};
};
// The first five values go to the atom's slots 1 to 5; the sixth, b, is not a parameter of the
// atom but becomes the real part of its species. The waves are attached afterwards, from the lines
// that follow the atom's own.
struct Atom_Line {
  std::array<float, 6> v{};  // x y z Biso occ b
  std::vector<Mode_Line> modes;
};
// Everything here counts from zero, while the engine's arrays count from one, so Build and Vector
// shift each index. A reflection's `kv` is the exception: it is a 1-based vector number, with 0
// for a reflection without a wave vector.
struct Reference {
  std::array<float, 6> cell{};
  std::vector<std::array<float, 3>> kvecs;
  // R and t act on the atom's position. T is a second rotation, stored in the phase by its symbol
  // number, and `shift` is the phase shift that goes with it.
  struct Op {
    std::array<int, 9> R{}, T{};
    std::array<float, 3> t{};
    float shift = 0;
  };
  std::vector<Op> ops;
  std::vector<Atom_Line> atoms;
  // `icent` is handed to the structure factor as it stands. A and B are the real and imaginary
  // sums expected in ASFA and BSFA.
  struct Refl {
    int icent = 1, h = 0, k = 0, l = 0, kv = 0;
    double f2 = 0, A = 0, B = 0;
    double cross = 0;  // |F|^2 with the anomalous cross term (the site's lines)
  };
  std::vector<Refl> refls;
  // The anomalous scatterer: x y z Biso occ p19 p20 a1 b1 c, and the
  // reflections of the phase with it.
  std::array<float, 10> site{};
  // Kept apart from `refls` because the extra scatterer changes the values of the whole phase, so
  // the two lists belong to two different calls of Build.
  std::vector<Refl> site_refls;
};

// Each line is chosen by its first word, and lines with another tag or none are skipped. The lines
// may come in any order except that a wave must follow its atom. A file that can't be opened is
// reported as a failure, but reading goes on and returns an empty reference.
Reference Read() {
  Reference r;
  std::ifstream in(std::string(ORBX_TEST_DATA_DIR) + "/tests/data/modulated_reference.txt");
  EXPECT_TRUE(in.good());
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream w(line);
    std::string tag;
    w >> tag;
    if (tag == "cell") {
      for (float& v : r.cell) w >> v;
    } else if (tag == "kvec") {
      std::array<float, 3> k{};
      for (float& v : k) w >> v;
      r.kvecs.push_back(k);
    } else if (tag == "op") {
      Reference::Op op;
      // The file gives R, t, T and the shift in this order, which is not the order of the fields
      // in the struct.
      for (int& v : op.R) w >> v;
      for (float& v : op.t) w >> v;
      for (int& v : op.T) w >> v;
      w >> op.shift;
      r.ops.push_back(op);
    } else if (tag == "atom") {
      Atom_Line a;
      int n;
      for (float& v : a.v) w >> v;
      w >> n;
      r.atoms.push_back(a);
    } else if (tag == "mode") {
      Mode_Line m;
      w >> m.vector;
      for (float& v : m.v) w >> v;
      // The wave belongs to the last atom read, so at least one atom line must have come before
      // it.
      r.atoms.back().modes.push_back(m);
    } else if (tag == "refl") {
      Reference::Refl f;
      w >> f.icent >> f.h >> f.k >> f.l >> f.kv >> f.f2 >> f.A >> f.B;
      r.refls.push_back(f);
    } else if (tag == "site") {
      for (float& v : r.site) w >> v;
    } else if (tag == "srefl") {
      Reference::Refl f;
      // These lines carry one number more than the plain reflections: the value with the cross
      // term stands between f2 and A.
      w >> f.icent >> f.h >> f.k >> f.l >> f.kv >> f.f2 >> f.cross >> f.A >> f.B;
      r.site_refls.push_back(f);
    }
  }
  return r;
}

// The nine numbers are read row by row: number 5, for example, goes to row 5 / 3 = 1 and column 5
// % 3 = 2.
ORBX_Vector_Algebra::Int_Matrix3 Matrix(const std::array<int, 9>& m) {
  ORBX_Vector_Algebra::Int_Matrix3 r{};
  for (int i = 0; i < 9; ++i) r[static_cast<std::size_t>(i / 3)][static_cast<std::size_t>(i % 3)] = m[static_cast<std::size_t>(i)];
  return r;
}

// The phase of the reference; with `site`, its anomalous scatterer as the
// last atom (an X-ray phase then: only X-rays have the site's code; the
// species of the other atoms are set below in either case).
void Build(const Reference& ref, bool site = false) {
  Engine_Test::Phase_Setup setup;
  setup.cell = ref.cell;
  setup.jbt = 15;
  setup.jtyp = site ? 0 : 1;
  // "FE" only gets the atoms through the setup; the species they scatter with are written below,
  // one for each atom.
  for (std::size_t a = 0; a < ref.atoms.size(); ++a) setup.sites.push_back({"A" + std::to_string(a + 1), "FE"});
  if (site) setup.sites.push_back({"S1", "ANOM"});
  Engine_Test::Pattern_Setup pattern;
  pattern.jobtyp = setup.jtyp;
  Engine_Test::Build_Calculation({setup}, {pattern},
                                 {.NPAT = 1, .MaxPOINT = 10, .MaxREFLT = 10, .MaxPARAM = 60, .MaxOVERL = 5});
  Phase_Record& ph = Phase(1);
  // The operators of the reference replace those the setup derived from its symbol, so the count,
  // the operator list and the per-operator tables must all be rewritten together.
  ph.Nsym = static_cast<int>(ref.ops.size());
  ph.DepMat = 1;
  // With both multipliers at 1 the engine's result is on the scale of the reference sum and can be
  // compared without a factor.
  ph.Mult_Factor = 1;
  ph.Mult_Factor_Sq = 1;
  ph.Phase_SpaceGroup.Operators.resize(ref.ops.size());
  for (std::size_t g = 0; g < ref.ops.size(); ++g) {
    auto& op = ph.Phase_SpaceGroup.Operators[g];
    op.Rotation = Matrix(ref.ops[g].R);
    op.Translation = {ref.ops[g].t[0], ref.ops[g].t[1], ref.ops[g].t[2]};
    int index = 0;
    // The rotation of the displacements is stored as the number of its symbol, not as a matrix, so
    // T has to be looked up first; the number comes back in `index`.
    ORBX_Space_Groups::Rotation_Symbol_Index(Matrix(ref.ops[g].T), 1, 36, index);
    ph.DispOp_Index(1, static_cast<int>(g) + 1) = index;
    ph.DPhas(1, static_cast<int>(g) + 1) = ref.ops[g].shift;
  }
  ph.Nvk = static_cast<int>(ref.kvecs.size());
  ph.Nvk_Pair_Flag = "N";
  for (int v = 1; v <= ph.Nvk; ++v)
    for (int c = 1; c <= 3; ++c) ph.Kvec_Values(v, c) = ref.kvecs[static_cast<std::size_t>(v - 1)][static_cast<std::size_t>(c - 1)];
  Species_Table_Record& sp = Pattern(1).Species;
  for (std::size_t a = 0; a < ref.atoms.size(); ++a) {
    const Atom_Line& r = ref.atoms[a];
    Atom_Param_Record& at = Atom(static_cast<int>(a) + 1);
    for (int s = 0; s < 5; ++s) at.Atom_Values[s + 1] = r.v[static_cast<std::size_t>(s)];
    // Species are taken from the top of the table downwards, N_SPE for the first atom and N_SPE -
    // 1 for the second, away from the entries the setup fills from 1 upwards.
    const int slot = N_SPE - static_cast<int>(a);
    // With the coefficients at zero only the real part is left, so the atom scatters with the
    // constant b at every angle. This is what lets the same atoms serve in a neutron and in an
    // X-ray phase.
    for (int k = 1; k <= 11; ++k) sp.Coefficients(k, slot) = 0.0f;
    sp.Real_Part[slot] = r.v[5];
    sp.Imag_Part[slot] = 0.0f;
    at.Atom_Species_Index(1, 1) = slot;
    at.N_t = 1;
    at.Nki = static_cast<int>(r.modes.size());
    for (std::size_t m = 0; m < r.modes.size(); ++m) {
      at.K_Line_Mag[static_cast<int>(m) + 1] = 1;
      at.K_Line_Vek[static_cast<int>(m) + 1] = r.modes[m].vector;
      // Each wave takes seven slots from 19 on: the first wave fills 19 to 25 and the second 26 to
      // 32.
      for (int e = 0; e < 7; ++e) at.Atom_Values[19 + 7 * static_cast<int>(m) + e] = r.modes[m].v[static_cast<std::size_t>(e)];
    }
  }
  if (!site) return;
  Atom_Param_Record& at = Atom(static_cast<int>(ref.atoms.size()) + 1);
  const auto& v = ref.site;
  for (int s = 0; s < 5; ++s) at.Atom_Values[s + 1] = v[static_cast<std::size_t>(s)];
  // The two amplitude parameters of the site use slots 19 and 20, which for an ordinary atom would
  // be the start of its first wave; the site therefore has no waves (Nki = 0).
  at.Atom_Values[19] = v[5];
  at.Atom_Values[20] = v[6];
  const int slot = N_SPE - static_cast<int>(ref.atoms.size());
  for (int k = 1; k <= 11; ++k) sp.Coefficients(k, slot) = 0.0f;
  // Only a1, b1 and c are set, so the angle-dependent part is a single Gaussian plus a constant.
  sp.Coefficients(1, slot) = v[7];
  sp.Coefficients(2, slot) = v[8];
  sp.Coefficients(9, slot) = v[9];
  // The species itself adds no anomalous part; that comes from parameters 19 and 20 alone and
  // would otherwise be counted twice.
  sp.Real_Part[slot] = sp.Imag_Part[slot] = 0.0f;
  // The minus sign marks a site whose amplitude is worked out from its own parameters; its size
  // still says which species holds the coefficients.
  at.Atom_Species_Index(1, 1) = -slot;
  at.N_t = Atom_Kind::Form_Factor;
  at.Nki = 0;
}

// Adds the wave vector to the integer indices. With h = 2 and the vector (1/2, 0, 0) the first
// component becomes 2.5; with kv = 0 the indices stay as they are.
sf::Real3 Vector(const Reference& ref, const Reference::Refl& f) {
  sf::Real3 h{static_cast<float>(f.h), static_cast<float>(f.k), static_cast<float>(f.l)};
  if (f.kv > 0)
    for (int c = 0; c < 3; ++c) h[static_cast<std::size_t>(c)] += ref.kvecs[static_cast<std::size_t>(f.kv - 1)][static_cast<std::size_t>(c)];
  return h;
}

// A quarter of 1/d squared, that is (sin(theta)/lambda) squared. For a cubic cell of 5 and h = (1,
// 0, 0), 1/d squared is 0.04 and the result 0.01. Each mixed product is added once, so its stored
// coefficient must already hold the factor 2. The phase must have been built, since the
// coefficients are read from its values.
float S2(const sf::Real3& h) {
  const auto& v = Phase_Pattern(1, 1).Phase_Values;
  return 0.25f * (v[6] * h[0] * h[0] + v[7] * h[1] * h[1] + v[8] * h[2] * h[2] +
                  v[9] * h[1] * h[2] + v[10] * h[0] * h[2] + v[11] * h[0] * h[1]);
}

// Besides the returned |F|^2 the call leaves A and B in ASFA(1, 1) and BSFA(1, 1) and writes to
// DERIV. Whatever a test needs from these arrays it must read or copy before the next call.
float F2(const Reference& ref, const Reference::Refl& f) {
  const sf::Real3 h = Vector(ref, f);
  float result = 0.0f;
  sf::Modulated_Sf(Data_Model::Run_Pattern_Calculation(1), 1, 1, Phase(1).Nsym, Phase(1).Nat, 0,
                   f.icent, h, S2(h), result);
  return result;
}

using Modulated_Sf_Test = Engine_Test::Quiet_Test<>;

TEST_F(Modulated_Sf_Test, SquaredStructureFactorsAgreeWithTheSupercellSum) {
  const Reference ref = Read();
  // Stops the test if the data file was not read in full, since a loop over an empty list would
  // pass without comparing anything.
  ASSERT_EQ(ref.refls.size(), 42u);
  Build(ref);
  std::array<int, 3> L{};
  // Each axis gets the least common multiple of the denominators of its components: 2 and 3 give 6
  // along a, and the zero components leave 1 along b and c.
  ASSERT_TRUE(sf::Kvector_Supercell(Phase(1), 2, L));
  EXPECT_EQ(L, (std::array<int, 3>{6, 1, 1}));
  double largest = 0;
  for (const auto& f : ref.refls) largest = std::max(largest, f.f2);
  for (const auto& f : ref.refls) {
    // The first part of the tolerance scales with the strongest reflection, because the rounding
    // of the float sums does not shrink for a weak or extinct one. With a largest value of 1000
    // and an expected 0, a deviation of 0.02 is still accepted.
    EXPECT_NEAR(F2(ref, f), f.f2, 2e-5 * largest + 1e-4 * f.f2)
        << f.icent << " " << f.h << f.k << f.l << " k" << f.kv;
    // A and B are amplitudes, so their tolerance follows the square root of the largest |F|^2.
    // They belong to the F2 call just above.
    EXPECT_NEAR(Arrays().ASFA(1, 1), f.A, 1e-4 * std::sqrt(largest)) << f.h << f.k << f.l;
    EXPECT_NEAR(Arrays().BSFA(1, 1), f.B, 1e-4 * std::sqrt(largest)) << f.h << f.k << f.l;
  }
}

TEST_F(Modulated_Sf_Test, DerivativesAgreeWithCentralDifferences) {
  const Reference ref = Read();
  Build(ref);
  struct Slot {
    int atom, slot;
    float multiplier;
  };
  std::vector<Slot> slots;
  // The multiplier -0.5 on slot 2 shows whether a derivative takes over both the sign and the size
  // of its parameter's multiplier; with 1 everywhere a missing factor would go unnoticed.
  for (int s : {1, 2, 3, 4, 5}) slots.push_back({1, s, s == 2 ? -0.5f : 1.0f});
  // Covers both waves of the first atom (14 slots) and, on the next line, the first wave of the
  // second atom. With the five above that makes 26 parameters, within the MaxPARAM of 60 set in
  // Build.
  for (int s = 19; s <= 32; ++s) slots.push_back({1, s, 1.0f});
  for (int s = 19; s <= 25; ++s) slots.push_back({2, s, 1.0f});
  for (const Slot& s : slots) Engine_Test::Refine_Atom(s.atom, s.slot, s.multiplier);
  Global().ICRYG = 0;
  Phase(1).Atoms_Fixed = false;
  for (std::size_t i = 0; i < ref.refls.size(); i += 4) {
    const auto& f = ref.refls[i];
    auto& deriv = Arrays().DERIV;
    deriv.Fill(0.0f);
    const float f0 = F2(ref, f);
    // The tolerance below is relative to f0, so for an extinct reflection it would shrink to
    // almost nothing and rounding alone would fail the comparison.
    if (f0 < 1e-3f) continue;
    // A copy is needed because the central differences call the same routine again, and it writes
    // to the same array.
    const std::vector<float> analytic(deriv.All().begin(), deriv.All().end());
    for (const Slot& s : slots) {
      float& v = Atom(s.atom).Atom_Values[s.slot];
      // The displacement and occupancy slots 4 and 5 get a step ten times larger than the others.
      const float step = s.slot == 4 || s.slot == 5 ? 1e-2f : 1e-3f;
      // The engine's derivative is with respect to the refined parameter, so the slope in the
      // atom's value is multiplied by the multiplier: a slope of 8 in slot 2 must appear as -4.
      const double fd = s.multiplier * Engine_Test::Central_Difference(v, step, [&] { return F2(ref, f); });
      const int n = Atom(s.atom).Atom_Numbers[s.slot];
      EXPECT_NEAR(analytic[static_cast<std::size_t>(n - 1)], fd, 3e-3 * std::abs(fd) + 5e-4 * f0)
          << "atom " << s.atom << " slot " << s.slot << " icent " << f.icent << " " << f.h << f.k
          << f.l << " k" << f.kv;
    }
  }
}

// The anomalous scatterer's amplitude is complex: its imaginary part
// scatters as f'' does, in the Friedel average and, for integrated
// intensities, in |F|^2 with the cross term.
TEST_F(Modulated_Sf_Test, ASpecialSiteScattersWithItsComplexAmplitude) {
  const Reference ref = Read();
  ASSERT_EQ(ref.site_refls.size(), 42u);
  Build(ref, true);
  // Two ordinary atoms and the site, which makes the site atom 3; the tests below address it by
  // that number.
  ASSERT_EQ(Phase(1).Nat, 3);
  double largest = 0;
  for (const auto& f : ref.site_refls) largest = std::max(largest, f.cross);
  // The same phase is run in both modes: with 0 the result must be the Friedel average, with
  // integrated intensities the value that holds the cross term. A and B are expected to be the
  // same in both.
  for (const int irf : {0, Reflection_Source::Integrated_Intensities}) {
    Phase_Pattern(1, 1).Irf = irf;
    for (const auto& f : ref.site_refls) {
      const double want = irf == 0 ? f.f2 : f.cross;
      EXPECT_NEAR(F2(ref, f), want, 2e-5 * largest + 1e-4 * want)
          << "Irf " << irf << " icent " << f.icent << " " << f.h << f.k << f.l << " k" << f.kv;
      EXPECT_NEAR(Arrays().ASFA(1, 1), f.A, 1e-4 * std::sqrt(largest)) << f.h << f.k << f.l;
      EXPECT_NEAR(Arrays().BSFA(1, 1), f.B, 1e-4 * std::sqrt(largest)) << f.h << f.k << f.l;
    }
  }
}

// The site's own parameters, and those that act through its weight and
// phase, against central differences, with and without the cross term;
// the amplitude's two parameters move |F|^2.
TEST_F(Modulated_Sf_Test, SpecialSiteDerivativesAgreeWithCentralDifferences) {
  const Reference ref = Read();
  Build(ref, true);
  for (int s : {1, 3, 4, 5, 19, 20}) Engine_Test::Refine_Atom(3, s, s == 20 ? -1.0f : 1.0f);
  // A wave parameter of an ordinary atom is refined too, because its derivative depends on the sum
  // it interferes with, and the complex amplitude of the site is part of that sum.
  Engine_Test::Refine_Atom(1, 19);
  Global().ICRYG = 0;
  Phase(1).Atoms_Fixed = false;
  std::map<int, double> largest;  // of |dF2/dp| / F2 by slot of the site
  for (const int irf : {0, Reflection_Source::Integrated_Intensities}) {
    Phase_Pattern(1, 1).Irf = irf;
    for (std::size_t i = 0; i < ref.site_refls.size(); i += 3) {
      const auto& f = ref.site_refls[i];
      Arrays().DERIV.Fill(0.0f);
      const float f0 = F2(ref, f);
      const std::vector<float> analytic(Arrays().DERIV.All().begin(), Arrays().DERIV.All().end());
      // The first pair fixes the type of the list, and the bare braces after it are converted to
      // that type.
      for (const auto& [atom, slot] : {std::pair{3, 1}, {3, 3}, {3, 4}, {3, 5}, {3, 19}, {3, 20}, {1, 19}}) {
        float& v = Atom(atom).Atom_Values[slot];
        const double fd = Atom(atom).Atom_Codes[slot] *
                          Engine_Test::Central_Difference(v, slot == 4 || slot == 5 ? 1e-2f : 1e-3f,
                                                          [&] { return F2(ref, f); });
        EXPECT_NEAR(analytic[static_cast<std::size_t>(Atom(atom).Atom_Numbers[slot] - 1)], fd,
                    3e-3 * std::abs(fd) + 5e-4 * f0)
            << "Irf " << irf << " atom " << atom << " slot " << slot << " icent " << f.icent << " "
            << f.h << f.k << f.l << " k" << f.kv;
        // A slot that is not in the map yet starts at 0. The slope is divided by f0 so that strong
        // and weak reflections count alike: a slope of 5 at f0 = 20 gives 0.25.
        if (atom == 3) largest[slot] = std::max(largest[slot], std::abs(fd) / f0);
      }
    }
  }
  // Without this the comparisons could pass with both derivatives at zero, that is, with
  // parameters that have no effect at all.
  EXPECT_GT(largest[19], 0.1);
  EXPECT_GT(largest[20], 0.1);
}

// A special site of the kind that carries betas beside its form-factor
// parameters: the betas damp its amplitude, so each has its derivative.
TEST_F(Modulated_Sf_Test, TheBetasOfASpecialSiteWithFormFactorParametersHaveDerivatives) {
  const Reference ref = Read();
  Build(ref, true);
  // Only the kind of the site is changed; it keeps the species, position and amplitude that Build
  // gave it.
  Atom(3).N_t = Atom_Kind::Form_Factor_Anisotropic;
  const float betas[6] = {0.012f, 0.008f, 0.015f, 0.002f, -0.003f, 0.001f};
  for (int e = 0; e < 6; ++e) Atom(3).Atom_Values[13 + e] = betas[e];
  // Slot 19 is refined along with the six betas in 13 to 18, so that an amplitude parameter is
  // still tested for this kind of site. The multiplier -1 on slot 16 tests the sign.
  for (int s = 13; s <= 19; ++s) Engine_Test::Refine_Atom(3, s, s == 16 ? -1.0f : 1.0f);
  Global().ICRYG = 0;
  Phase(1).Atoms_Fixed = false;
  double largest = 0;
  for (std::size_t i = 0; i < ref.site_refls.size(); i += 3) {
    const auto& f = ref.site_refls[i];
    Arrays().DERIV.Fill(0.0f);
    const float f0 = F2(ref, f);
    const std::vector<float> analytic(Arrays().DERIV.All().begin(), Arrays().DERIV.All().end());
    for (int slot = 13; slot <= 19; ++slot) {
      float& v = Atom(3).Atom_Values[slot];
      const double fd = Atom(3).Atom_Codes[slot] *
                        Engine_Test::Central_Difference(v, 1e-3f, [&] { return F2(ref, f); });
      EXPECT_NEAR(analytic[static_cast<std::size_t>(Atom(3).Atom_Numbers[slot] - 1)], fd,
                  3e-3 * std::abs(fd) + 5e-4 * f0)
          << "slot " << slot << " icent " << f.icent << " " << f.h << f.k << f.l << " k" << f.kv;
      // Slot 19 is left out, as its large effect would hide betas that do nothing.
      if (slot < 19) largest = std::max(largest, std::abs(fd) / f0);
    }
  }
  EXPECT_GT(largest, 0.1);
}

// A phase without waves is a phase of the shaped-object structure factor:
// an oriented body, whose amplitude turns with each operator, gives the
// same |F|^2 and derivatives (the object routine's carry the group's
// multiplier), acentric and centric.
TEST_F(Modulated_Sf_Test, AnOrientedBodyWithoutWavesIsTheShapedObjectStructureFactor) {
  // Position, displacement, occupancy and the parameters of the body; slot 25 is neither given a
  // value below nor refined.
  const std::vector<int> slots = {1, 2, 3, 4, 5, 19, 20, 21, 22, 23, 24, 26, 27, 28, 29, 30};
  // The first group has no inversion centre and the second has one, so both branches of Cen are
  // run.
  for (const char* group : {"P 1 21 1", "P 1 21/c 1"}) {
    Engine_Test::Phase_Setup setup;
    setup.symbol = group;
    setup.cell = {6.0f, 7.0f, 8.0f, 90.0f, 104.0f, 90.0f};
    setup.jbt = 15;
    setup.sites = {{"B1", "PARA", 0.12f, 0.23f, 0.31f, 0.4f, 1.0f, {}, Atom_Kind::Form_Factor},
                   {"O1", "O", 0.41f, 0.07f, 0.66f, 0.6f, 1.0f}};
    Engine_Test::Build_Calculation({setup}, {Engine_Test::Pattern_Setup{}},
                                   {.NPAT = 1, .MaxPOINT = 10, .MaxREFLT = 10, .MaxPARAM = 60, .MaxOVERL = 5});
    const float body[][2] = {{19, 1.0f}, {20, 1.5f}, {21, 0.7f}, {22, 0.5f}, {23, 0.4f}, {24, 0.9f},
                             {26, 0.3f}, {27, 0.7f}, {28, 0.2f}, {29, 1.0f}, {30, 0.5f}};
    for (const auto& [slot, value] : body) Atom(1).Atom_Values[static_cast<int>(slot)] = value;
    for (int s : slots) Engine_Test::Refine_Atom(1, s);
    Global().ICRYG = 0;
    Phase(1).Atoms_Fixed = false;
    const auto& calc = Data_Model::Run_Pattern_Calculation(1);
    // The last vector has a half-integral index: the two routines must also agree away from the
    // reciprocal lattice points, where the modulated one is normally used for satellites.
    for (const sf::Real3& h : {sf::Real3{1, 1, 0}, sf::Real3{2, 1, -1}, sf::Real3{1, 2, 3},
                               sf::Real3{0.5f, 1, 2}}) {
      float object = 0, modulated = 0;
      Arrays().DERIV.Fill(0.0f);
      sf::Object_Phase_Sf(calc, 1, 1, Phase(1).Nsym, Phase(1).Nat, 0, Phase(1).Cen, h, S2(h), object);
      const std::vector<float> d_object(Arrays().DERIV.All().begin(), Arrays().DERIV.All().end());
      // Cleared again between the two routines so that the second set of derivatives holds nothing
      // of the first.
      Arrays().DERIV.Fill(0.0f);
      sf::Modulated_Sf(calc, 1, 1, Phase(1).Nsym, Phase(1).Nat, 0, Phase(1).Cen, h, S2(h), modulated);
      const std::vector<float> d_modulated(Arrays().DERIV.All().begin(), Arrays().DERIV.All().end());
      // Here the setup derives the multiplier from the group symbol, unlike Build, which puts it
      // at 1, so the modulated result must be scaled before it is compared.
      const float m = static_cast<float>(Phase(1).Mult_Factor_Sq);
      // The tolerances are fractions of this value, so a vanishing reflection would make the
      // comparison meaningless.
      ASSERT_GT(object, 1e-3f) << group;
      EXPECT_NEAR(m * modulated, object, 1e-4f * object) << group << " " << h[0] << h[1] << h[2];
      for (int s : slots) {
        const auto k = static_cast<std::size_t>(Atom(1).Atom_Numbers[s] - 1);
        EXPECT_NEAR(m * d_modulated[k], d_object[k], 1e-3f * std::abs(d_object[k]) + 1e-5f * object)
            << group << " slot " << s << " " << h[0] << h[1] << h[2];
      }
    }
  }
}

TEST_F(Modulated_Sf_Test, AComponentWithoutAFractionWithinTheLimitsIsNamed) {
  const Reference ref = Read();
  Build(ref);
  // 300.5 is 601/2, and with larger denominators the numerator only grows, so it stays above the
  // limit of 500.
  Phase(1).Kvec_Values(2, 1) = 300.5f;  // beyond every i/j with i <= 500, j >= 2
  std::array<int, 3> L{};
  int failed = 0;
  EXPECT_FALSE(sf::Kvector_Supercell(Phase(1), 2, L, &failed));
  // The number reported is that of the wave vector, counted from one: the second vector was the
  // one changed.
  EXPECT_EQ(failed, 2);
  Phase(1).Kvec_Values(2, 1) = 0.35f;
  EXPECT_TRUE(sf::Kvector_Supercell(Phase(1), 2, L, &failed));
  EXPECT_EQ(L[0], 20);  // lcm(2, 20): 7/20
}

}  // namespace
