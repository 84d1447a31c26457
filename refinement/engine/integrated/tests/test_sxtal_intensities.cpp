// Single-crystal intensities: extinction against numpy, the derivatives of
// the calculated values against central differences, the scale groups,
// twin domains, lambda/2 harmonics, groups and weights, and the agreement
// factors.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/data_model/atom_block_records.h"
#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/calculation_records.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/magdom_record.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/integrated/sxtal_intensities.h"
#include "engine/integrated/sxtal_intensities_internal.h"
#include "engine/reflection_terms/reflection_terms.h"
#include "engine/run/run_fault.h"
#include "engine/run_services/message_sink.h"
#include "engine/run_services/run_observer.h"
#include "engine/structure_factors/magnetic_structure_factors.h"
#include "engine/tests/support/calculation_fixture.h"
#include "engine/tests/support/fault_text.h"
#include "engine/tests/support/recorded_observations.h"
#include "symmetry/orbx_space_groups.h"
#include "text_math/format_io.h"

namespace {

using namespace Data_Model;
namespace sx = Sxtal_Intensities;
using Engine_Test::Phase_Setup;
using Engine_Test::Site;

const Dynamic_Limits Limits_Sx{
    .NPAT = 1, .MaxPOINT = 100, .MaxREFLT = 100, .MaxPARAM = 60, .MaxOVERL = 5};

// The P 21/c structure of the structure-factor references.
Phase_Setup P21c(int jtyp) {
  Site fe{"Fe1",   "Fe", 0.1234f, 0.2311f,
          0.3412f, 0.0f, 1.0f,    {0.004f, 0.003f, 0.0025f, 0.0004f, 0.0008f, -0.0003f},
          2};
  Site o{"O1",    "O",  0.4321f, 0.1111f,
         0.2222f, 0.0f, 1.0f,    {0.006f, 0.005f, 0.004f, -0.0005f, 0.001f, 0.0002f},
         2};
  Site c{"C1", "C", 0.7f, 0.33f, 0.05f, 1.1f};
  Phase_Setup p{"P 1 21/c 1", {7.2f, 9.1f, 10.3f, 90, 104.5f, 90}, {fe, o, c}};
  p.jtyp = jtyp;
  return p;
}

// Phase 1 of pattern 1 as an integrated-intensity phase without
// reflections, unit weights, a least-squares run.
Phase_Pattern_Record& Integrated_Pattern(int jtyp, float lambda) {
  Phase_Pattern_Record& pp = Phase_Pattern(1, 1);
  pp.Irf = 4;
  pp.Jtyp = jtyp;
  pp.Lambda = lambda;
  pp.RMua = 1.0f;
  pp.RMub = 0.0f;
  pp.Int_Stats = {};
  Pattern(1).W_PAT = 1.0f;
  Pattern(1).IWGT = 0;
  Global().ICRYG = 1;
  return pp;
}

// An integrated-intensity pattern of phase 1 without reflections yet.
void Build(int jtyp, float lambda) {
  Engine_Test::Pattern_Setup pattern;
  pattern.jobtyp = jtyp == 0 ? 0 : 1;
  Engine_Test::Build_Calculation({P21c(jtyp)}, {pattern}, Limits_Sx);
  if (jtyp == 0) {
    Species_Table_Record& sp = Pattern(1).Species;
    for (int i = 1; i <= sp.Count; ++i) sp.Real_Part[i] = sp.Imag_Part[i] = 0.0f;
  }
  Integrated_Pattern(jtyp, lambda);
}

float Stl2(float h, float k, float l) {
  return sx::Internal::Stl2(Phase_Pattern(1, 1), {h, k, l});
}

// Reflection n (1, 2, ...) of phase 1: slot MaxREFLT - n + 1.
int Add_Reflection(int h, int k, int l, float fo, float sigma = 1.0f, int icod = 1, int iww = 0) {
  Phase_Pattern_Record& pp = Phase_Pattern(1, 1);
  const int n = ++pp.Int_Stats.NREF_INT;
  const int s = Limits().MaxREFLT - n + 1;
  Dynamic_Arrays& A = Arrays();
  A.IREFS(s, 1) = Reflection_Terms::Encode_Reflection({1, 1, h, k, l});
  A.ICOD(s, 1) = icod;
  A.IWW(s, 1) = iww;
  A.IHKL(s, 1) = 0;
  A.FOBS(s, 1) = fo;
  A.SIGM(s, 1) = sigma;
  const float s2 = Stl2(static_cast<float>(h), static_cast<float>(k), static_cast<float>(l));
  A.REFS(s, 4, 1) = std::sqrt(s2);
  return s;
}

// The extinction length factor and the angular coefficients of a slot.
void Set_Becker_Coppens(int s, float A_coef, float B_coef) {
  Dynamic_Arrays& A = Arrays();
  const Reflection_Terms::Reflection_Code c = Reflection_Terms::Decode_Reflection(A.IREFS(s, 1));
  const float lambda = Phase_Pattern(1, 1).Lambda;
  const float st = lambda * std::sqrt(Stl2(static_cast<float>(c.h), static_cast<float>(c.k),
                                           static_cast<float>(c.l)));
  const float s2t = std::sin(2.0f * std::asin(st));
  const float V = Phase(1).Phase_Cell.volume;
  A.REFS(s, 1, 1) = 2000.0f * lambda * lambda * lambda / (s2t * V * V);
  A.REFS(s, 2, 1) = A_coef;
  A.REFS(s, 3, 1) = B_coef;
}

using Recorded = Engine_Test::Recorded_Observation;

std::vector<Recorded> Observations(bool twins = false) {
  return Engine_Test::Record_Observations(sx::Calculate_Observations, twins);
}

// The calculated value of observation i.
double G_Of(std::size_t i, bool twins = false) {
  return Engine_Test::Calculated_Value(sx::Calculate_Observations, i, twins);
}

using Sxtal_Test = Engine_Test::Quiet_Test<>;

// ---- extinction --------------------------------------------------------------------

struct Reference_Case {
  std::string name;
  int model = 0, jtyp = 0;
  float lambda = 0, scale = 0;
  std::array<float, 6> e{};
  float A = 0, B = 0;
  struct Refl {
    int h, k, l;
    double f2, I;
    std::array<double, 6> dI;
  };
  std::vector<Refl> refl;
};

std::vector<Reference_Case> Read_Reference() {
  std::vector<Reference_Case> out;
  std::ifstream in(std::string(ORBX_TEST_DATA_DIR) + "/tests/data/sxtal_reference.txt");
  EXPECT_TRUE(in.good());
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream w(line);
    std::string tag;
    w >> tag;
    if (tag == "case") {
      Reference_Case c;
      w >> c.name >> c.model >> c.jtyp >> c.lambda >> c.scale;
      for (float& e : c.e) w >> e;
      w >> c.A >> c.B;
      out.push_back(c);
    } else if (tag == "refl") {
      Reference_Case::Refl r{};
      w >> r.h >> r.k >> r.l >> r.f2 >> r.I;
      for (double& d : r.dI) w >> d;
      out.back().refl.push_back(r);
    }
  }
  return out;
}

// The whole intensity of cctbx's F^2 with numpy's extinction, reflection by
// reflection, and the derivatives of every extinction parameter the model
// reads (the structure factor through the engine, the extinction, the
// scale and the normal-equation terms together).
TEST_F(Sxtal_Test, IntensitiesWithExtinctionAgreeWithNumpy) {
  const auto cases = Read_Reference();
  ASSERT_EQ(cases.size(), 6u);
  for (const Reference_Case& rc : cases) {
    Build(rc.jtyp, rc.lambda);
    Phase(1).Ext_Model = rc.model;
    Phase_Pattern_Record& pp = Phase_Pattern(1, 1);
    pp.Phase_Values[1] = rc.scale;
    const int used = rc.model == 4 ? 6 : rc.model == 1 ? 1 : 2;
    std::array<int, 6> number{};
    for (int i = 1; i <= 6; ++i) {
      pp.Phase_Values[sx::Slot::Ext(i)] = rc.e[static_cast<std::size_t>(i - 1)];
      if (i <= used)
        number[static_cast<std::size_t>(i - 1)] = Engine_Test::Refine_Phase(1, 1, sx::Slot::Ext(i));
    }
    ASSERT_GT(rc.refl.size(), 5u) << rc.name;
    for (const auto& r : rc.refl) {
      const int s = Add_Reflection(r.h, r.k, r.l, 0.0f);
      Set_Becker_Coppens(s, rc.A, rc.B);
    }
    const auto obs = Observations();
    ASSERT_EQ(obs.size(), rc.refl.size());
    for (std::size_t i = 0; i < obs.size(); ++i) {
      const auto& r = rc.refl[i];
      EXPECT_NEAR(obs[i].G, r.I, 3e-5 * r.I + 1e-4) << rc.name << " " << r.h << r.k << r.l;
      for (int e = 0; e < used; ++e) {
        const double want = r.dI[static_cast<std::size_t>(e)];
        const float got =
            obs[i].d[static_cast<std::size_t>(number[static_cast<std::size_t>(e)] - 1)];
        EXPECT_NEAR(got, want, 2e-3 * std::abs(want) + 1e-6 * r.I)
            << rc.name << " Ext" << e + 1 << " " << r.h << r.k << r.l;
      }
    }
  }
}

// Every extinction model, with and without time of flight, against central
// differences of the engine's own value: the extinction parameters, the
// scale, and the atoms, whose F^2 moves y too.
TEST_F(Sxtal_Test, ExtinctionDerivativesAgreeWithCentralDifferences) {
  struct Case {
    int model, jtyp;
    std::array<float, 6> e;
    float A, B;
  };
  // Strong extinction, so that the differences stand above the rounding
  // of the single-precision values.
  const Case cases[] = {{1, 1, {500.0f}, 0, 0},
                        {2, 1, {40.0f, 0.2f}, 0.58f, 0.48f},
                        {3, 1, {40.0f, 0.2f}, 0.025f, 0.30f},
                        {2, -1, {40.0f, 0.2f}, 0.58f, 0.48f},
                        {3, -1, {40.0f, 0.2f}, 0.025f, 0.30f},
                        {4, 0, {9e4f, 5e4f, 4e4f, 3e3f, 5e3f, 2e3f}, 0, 0},
                        {4, 1, {90, 50, 40, 3, 5, 2}, 0, 0}};
  for (const Case& k : cases) {
    Build(k.jtyp, 1.1f);
    Phase(1).Ext_Model = k.model;
    Phase_Pattern_Record& pp = Phase_Pattern(1, 1);
    pp.Phase_Values[1] = 3.0f;
    const int used = k.model == 4 ? 6 : k.model == 1 ? 1 : 2;
    for (int i = 1; i <= used; ++i) {
      pp.Phase_Values[sx::Slot::Ext(i)] = k.e[static_cast<std::size_t>(i - 1)];
      Engine_Test::Refine_Phase(1, 1, sx::Slot::Ext(i), i == 2 ? -0.5f : 1.0f);
    }
    const int scale = Engine_Test::Refine_Phase(1, 1, 1);
    const int x = Engine_Test::Refine_Atom(1, 1), biso = Engine_Test::Refine_Atom(3, 4);
    const int s = Add_Reflection(-7, 0, 4, 0.0f);
    Set_Becker_Coppens(s, k.A, k.B);
    Arrays().REFS(s, 1, 1) *= 500.0f;  // a strong reflection of a large crystal
    if (k.jtyp == -1) Arrays().REFS(s, 5, 1) = 1.4f, Arrays().REFS(s, 6, 1) = 1.3f;
    const auto obs = Observations();
    ASSERT_EQ(obs.size(), 1u);
    const std::pair<int, float*> others[] = {{scale, &pp.Phase_Values[1]},
                                             {x, &Atom(1).Atom_Values[1]},
                                             {biso, &Atom(3).Atom_Values[4]}};
    for (const auto& [number, value] : others) {
      const float step = std::max(1e-4f, 1e-3f * std::abs(*value));
      const double fd = Engine_Test::Central_Difference(*value, step, [] { return G_Of(0); });
      EXPECT_NEAR(obs[0].d[static_cast<std::size_t>(number - 1)], fd,
                  3e-3 * std::abs(fd) + 3e-7 * obs[0].G / step)
          << "model " << k.model << " jtyp " << k.jtyp << " parameter " << number;
    }
    for (int i = 1; i <= used; ++i) {
      const float m = pp.Phase_Codes[sx::Slot::Ext(i)];
      float& v = pp.Phase_Values[sx::Slot::Ext(i)];
      const float step = 1e-2f * std::abs(v);
      const double fd = m * Engine_Test::Central_Difference(v, step, [] { return G_Of(0); });
      const float got = obs[0].d[static_cast<std::size_t>(pp.Phase_Numbers[sx::Slot::Ext(i)] - 1)];
      EXPECT_LT(obs[0].G, 0.9f * 3.0f * Arrays().FF(s, 1) * (k.jtyp == -1 ? 1.3f : 1.0f));
      EXPECT_NEAR(got, fd, 3e-3 * std::abs(fd) + 3e-7 * obs[0].G / step)
          << "model " << k.model << " jtyp " << k.jtyp << " Ext" << i;
    }
  }
}

TEST_F(Sxtal_Test, ExtinctionEdgeCases) {
  Build(1, 1.2f);
  Phase_Pattern_Record& pp = Phase_Pattern(1, 1);
  Dynamic_Arrays& A = Arrays();
  const auto c = Run_Pattern_Calculation(1);
  const int s = Add_Reflection(1, 2, 3, 0.0f);
  A.FF(s, 1) = 400.0f;
  sx::Extinction_Warning w;
  // No model (0, or a number beyond 4): the starting factor, DERIV untouched.
  for (int model : {0, 5}) {
    Phase(1).Ext_Model = model;
    const int n = Engine_Test::Refine_Phase(1, 1, sx::Slot::Ext(1));
    A.DERIV(n) = 7.0f;
    sx::Extinction_Correction(c, s, 1, {1, 2, 3}, Stl2(1, 2, 3), 1.2f, w);
    EXPECT_EQ(A.CORR(s, 1), 1.0f);
    EXPECT_EQ(A.DERIV(n), 7.0f);
  }
  // The origin and powder clusters.
  Phase(1).Ext_Model = 1;
  pp.Phase_Values[sx::Slot::Ext(1)] = 3.0f;
  sx::Extinction_Correction(c, s, 1, {0, 0, 0}, 0.0f, 1.2f, w);
  EXPECT_EQ(A.CORR(s, 1), 1.0f);
  pp.ipow = 2;
  A.REFS(s, 1, 1) = 0.625f;
  sx::Extinction_Correction(c, s, 1, {1, 2, 3}, Stl2(1, 2, 3), 1.2f, w);
  EXPECT_EQ(A.CORR(s, 1), 0.625f);
  pp.ipow = 0;
  // Model 1: F^2 = 0 gives y = 1 and a zero term; a negative Ext1 is 1e-5.
  A.FF(s, 1) = 0.0f;
  const int n1 = pp.Phase_Numbers[sx::Slot::Ext(1)];
  sx::Extinction_Correction(c, s, 1, {1, 2, 3}, Stl2(1, 2, 3), 1.2f, w);
  EXPECT_EQ(A.CORR(s, 1), 1.0f);
  EXPECT_EQ(A.DERIV(n1), 0.0f);
  A.FF(s, 1) = 4.0e6f;
  pp.Phase_Values[sx::Slot::Ext(1)] = -0.3f;
  sx::Extinction_Correction(c, s, 1, {1, 2, 3}, Stl2(1, 2, 3), 1.2f, w);
  const float negative = A.CORR(s, 1);
  pp.Phase_Values[sx::Slot::Ext(1)] = 1e-5f;
  sx::Extinction_Correction(c, s, 1, {1, 2, 3}, Stl2(1, 2, 3), 1.2f, w);
  EXPECT_EQ(negative, A.CORR(s, 1));
  EXPECT_LT(negative, 1.0f);
  pp.Phase_Values[sx::Slot::Ext(1)] = -0.3f;
  sx::Clamp_Shelx_Extinction(1, 1);
  EXPECT_EQ(pp.Phase_Values[sx::Slot::Ext(1)], 1e-5f);
  // Model 4: X-rays read 1e-6, neutrons 1e-3; Ext7 never enters.
  Phase(1).Ext_Model = 4;
  A.FF(s, 1) = 400.0f;
  for (int i = 1; i <= 6; ++i) pp.Phase_Values[sx::Slot::Ext(i)] = 0.5f;
  const auto y_of = [&](int jtyp, float ext7) {
    pp.Jtyp = jtyp;
    pp.Phase_Values[sx::Slot::Ext(7)] = ext7;
    sx::Extinction_Correction(c, s, 1, {1, 2, 3}, Stl2(1, 2, 3), 1.2f, w);
    return A.CORR(s, 1);
  };
  const float yx = y_of(0, 0.0f), yn = y_of(1, 0.0f);
  EXPECT_EQ(y_of(1, 99.0f), yn);
  // 1/y^2 - 1 is proportional to the unit.
  EXPECT_NEAR((1.0f / (yn * yn) - 1.0f) / (1.0f / (yx * yx) - 1.0f), 1000.0f, 1.0f);
  EXPECT_FALSE(w.pending);
  // A cell that does not fit: the factor stays 1 with the warning line.
  sx::Extinction_Correction(c, s, 1, {1, 2, 3}, 4.0f, 1.2f, w);
  EXPECT_EQ(A.CORR(s, 1), 1.0f);
  EXPECT_TRUE(w.pending);
  EXPECT_EQ(w.line,
            " ----> WARNING!: Extinction correction fixed to 1.0 for reflection:     1.00    "
            "2.00    3.00  Check cell parameters !!!");
  // A satellite of a phase with pairs k, -k and EFF_MOMENT: s = the
  // internal number of vectors.
  Phase(1).Ext_Model = 0;
  Phase(1).Nvk_Pair_Flag = "Y";
  Phase(1).Nvk = 2;
  Phase(1).EFF_MOMENT = true;
  A.IHKL(s, 1) = 1;
  sx::Extinction_Correction(c, s, 1, {1.5f, 2, 3}, Stl2(1.5f, 2, 3), 1.2f, w);
  EXPECT_EQ(A.CORR(s, 1), 2.0f);
}

// ---- the calculated values ----------------------------------------------------------------

// Scale, lambda/2 fraction, atom parameters and twin-domain fractions
// against central differences of the calculated value of a group; the last
// reflection in the last domain of three, or of 24 (whose fraction has no
// slot of its own: the complement of the 23 others).
TEST_F(Sxtal_Test, CalculatedValueDerivativesAgreeWithCentralDifferences) {
  struct Case {
    int domains, last_code;
  };
  for (const Case& k : {Case{0, 3}, Case{3, 3}, Case{24, 24}}) {
    const bool twins = k.domains != 0;
    Build(1, 1.2f);
    Phase_Pattern_Record& pp = Phase_Pattern(1, 1);
    Phase(1).Ext_Model = 0;
    // The further scales or fractions 0 (the defaults hold profile values
    // in some of their slots), but for these two.
    for (int j = 2; j <= sx::Slot::Max_Scale_Number; ++j)
      pp.Phase_Values[sx::Slot::Scale_Slot_Table[static_cast<std::size_t>(j)]] = 0.0f;
    pp.Phase_Values[1] = 4.0f;
    pp.Phase_Values[2] = 0.3f;  // scale 2, or the first domain's fraction
    pp.Phase_Values[3] = 0.25f;  // scale 3, or the second domain's
    pp.Phase_Values[sx::Slot::Lambda_Half] = 0.15f;
    Phase(1).N_Domains = k.domains;
    std::vector<float*> values;
    std::vector<int> numbers;
    const auto refine_phase = [&](int slot) {
      numbers.push_back(Engine_Test::Refine_Phase(1, 1, slot));
      values.push_back(&pp.Phase_Values[slot]);
    };
    const auto refine_atom = [&](int atom, int slot) {
      numbers.push_back(Engine_Test::Refine_Atom(atom, slot));
      values.push_back(&Atom(atom).Atom_Values[slot]);
    };
    refine_phase(1);
    refine_phase(2);
    refine_phase(3);
    refine_phase(sx::Slot::Lambda_Half);
    refine_atom(1, 1);
    refine_atom(2, 13);
    refine_atom(3, 4);
    // A group of three: the first with its harmonic in domain/scale 2, the
    // second of code 0 whose harmonic has scale 3, the last in the last
    // domain.
    Add_Reflection(1, 2, 3, -1.0f, 1.0f, 2, 2);
    Add_Reflection(2, 1, 1, -1.0f, 1.0f, 0, 3);
    Add_Reflection(0, 2, 1, 1.0e5f, 1.0f, k.last_code, 0);
    const auto obs = Observations(twins);
    ASSERT_EQ(obs.size(), 1u);
    for (std::size_t j = 0; j < values.size(); ++j) {
      const double fd = Engine_Test::Central_Difference(
          *values[j], std::max(1e-4f, 1e-3f * std::abs(*values[j])),
          [&] { return G_Of(0, twins); });
      const float got = obs[0].d[static_cast<std::size_t>(numbers[j] - 1)];
      EXPECT_NEAR(got, fd, 3e-3 * std::abs(fd) + 2e-5 * obs[0].G)
          << k.domains << " domains, parameter " << j;
    }
  }
}

TEST_F(Sxtal_Test, ScalesDomainsAndHarmonicsTakeTheirSlots) {
  Build(1, 1.2f);
  std::string fault = Engine_Test::Fault_Text([] {
  Phase_Pattern_Record& pp = Phase_Pattern(1, 1);
  Dynamic_Arrays& A = Arrays();
  pp.Phase_Values[1] = 2.0f;
  pp.Phase_Values[12] = 5.0f;   // scale 6
  pp.Phase_Values[38] = 7.0f;   // scale 24
  const int s6 = Add_Reflection(1, 2, 3, 0.0f, 1.0f, 6);
  const int s24 = Add_Reflection(2, 1, 1, 0.0f, 1.0f, 24);
  const int s0 = Add_Reflection(0, 2, 1, 0.0f, 1.0f, 0);
  auto obs = Observations();
  ASSERT_EQ(obs.size(), 3u);
  EXPECT_FLOAT_EQ(obs[0].G, 5.0f * A.FF(s6, 1));
  EXPECT_FLOAT_EQ(obs[1].G, 7.0f * A.FF(s24, 1));
  // Code 0 without harmonic: FF 0, CORR 1, nothing calculated.
  EXPECT_EQ(obs[2].G, 0.0f);
  EXPECT_EQ(A.FF(s0, 1), 0.0f);
  EXPECT_EQ(A.CORR(s0, 1), 1.0f);
  // With the harmonic on, a code-0 reflection carries its harmonic alone,
  // in the first scratch slot below the pattern's reflections.
  pp.Phase_Values[sx::Slot::Lambda_Half] = 0.2f;
  A.IWW(s0, 1) = 6;
  obs = Observations();
  const int L = Limits().MaxREFLT - 3 - 1;
  EXPECT_GT(A.FF(L, 1), 0.0f);
  EXPECT_FLOAT_EQ(obs[2].G, 5.0f * 0.2f * A.FF(L, 1) * A.CORR(L, 1));
  // Twins: u = s0 f_d, the last domain's fraction the complement.
  Phase(1).N_Domains = 2;
  pp.Phase_Values[2] = 0.3f;
  A.ICOD(s6, 1) = 2;
  A.ICOD(s24, 1) = 1;
  pp.Phase_Values[sx::Slot::Lambda_Half] = 0.0f;
  obs = Observations(true);
  EXPECT_FLOAT_EQ(obs[0].G, 2.0f * 0.7f * A.FF(s6, 1));
  const auto f = sx::Internal::Domain_Fractions(pp, 1);
  EXPECT_EQ(f[1], 1.0f);
  // The last of 24 domains has no slot: its fraction is the complement of
  // the 23 others (0.3, 0.2 and 0.1 of domains 1, 5 and 23, the rest 0).
  Phase(1).N_Domains = 24;
  for (int j = 2; j <= sx::Slot::Max_Scale_Number; ++j)
    pp.Phase_Values[sx::Slot::Scale_Slot_Table[static_cast<std::size_t>(j)]] = 0.0f;
  pp.Phase_Values[2] = 0.3f;
  pp.Phase_Values[12] = 0.2f;
  pp.Phase_Values[38] = 0.1f;
  A.ICOD(s24, 1) = 24;
  obs = Observations(true);
  EXPECT_FLOAT_EQ(obs[1].G, 2.0f * 0.4f * A.FF(s24, 1));
  EXPECT_FLOAT_EQ(sx::Internal::Domain_Fractions(pp, 24)[24], 0.4f);
  });
  EXPECT_EQ(fault, "no fault was raised");
}

TEST_F(Sxtal_Test, WeightingSchemes) {
  Build(1, 1.2f);
  Phase_Pattern_Record& pp = Phase_Pattern(1, 1);
  pp.Int_Stats.Mean_Variance = 9.0f;
  auto& k = Arrays().WGHT(1).Coefficients;  // a b c d e f
  k[1] = 0.2f, k[2] = 0.5f, k[3] = 0.0f, k[4] = 1.0f, k[5] = 2.0f, k[6] = 1.0f / 3.0f;
  struct Case {
    int scheme;
    float c, rmuc, chi2;
    float q, V;  // for sigma 2, Fo 30, G 60, stl 0.5
  };
  const float P = (30.0f + 2.0f * 60.0f) / 3.0f;
  const Case cases[] = {
      {0, 0, 0, 0, 1, 4},
      {1, 0, 0, 0, 1, 9},
      {2, 0, 0, 0, 1, 4 + 0.01f * P * P},
      {3, 0, 0, 0, 1, 4 + 1 + 2 * 0.5f + (0.2f * P) * (0.2f * P) + 0.5f * P},
      {3, -0.00005f, 0, 0, 1, 4 + 1 + 2 * 0.5f + (0.2f * P) * (0.2f * P) + 0.5f * P},
      {3, -2.0f, 0, 0, 1 - std::exp(-0.5f), 4 + 1 + 2 * 0.5f + (0.2f * P) * (0.2f * P) + 0.5f * P},
      {3, 2.0f, 0, 0, std::exp(0.5f), 4 + 1 + 2 * 0.5f + (0.2f * P) * (0.2f * P) + 0.5f * P},
      {0, 0, 1.0f, 2.0f, 1, 8},
      {0, 0, 0.9f, 2.0f, 1, 4},
      {0, 0, 1.0f, 0.05f, 1, 4},  // before the first agreement pass: unscaled
      {0, 0, 1.0f, 0.0f, 1, 4},
  };
  for (const Case& t : cases) {
    Pattern(1).IWGT = t.scheme;
    k[3] = t.c;
    pp.RMuc = t.rmuc;
    pp.Chi2_Integrated = t.chi2;
    const auto w = sx::Internal::Weights_Of(Run_Pattern_Calculation(1), 1, 0.01f).Of(2, 30, 60, 0.5f);
    EXPECT_FLOAT_EQ(w.q, t.q) << t.scheme << " " << t.c;
    EXPECT_FLOAT_EQ(w.V, t.V) << t.scheme << " " << t.rmuc << " " << t.chi2;
  }
}

// Groups (FOBS -1, -1, F) and the threshold; the normal equations of the
// public routine.
TEST_F(Sxtal_Test, GroupsThresholdsAndNormalEquations) {
  Build(1, 1.2f);
  Phase_Pattern_Record& pp = Phase_Pattern(1, 1);
  Dynamic_Arrays& A = Arrays();
  pp.Phase_Values[1] = 2.0f;
  const int n = Engine_Test::Refine_Phase(1, 1, 1);
  const int a = Add_Reflection(1, 2, 3, -1.0f);
  const int b = Add_Reflection(2, 1, 1, -1.0f);
  const int c = Add_Reflection(0, 2, 1, 50.0f, 2.0f);
  auto obs = Observations();
  ASSERT_EQ(obs.size(), 1u);
  const float sum = 2.0f * (A.FF(a, 1) + A.FF(b, 1) + A.FF(c, 1));
  EXPECT_FLOAT_EQ(obs[0].G, sum);
  EXPECT_FLOAT_EQ(obs[0].w, 0.25f);
  EXPECT_FLOAT_EQ(obs[0].d[static_cast<std::size_t>(n - 1)], sum / 2.0f);
  // Below the threshold the whole group drops.
  pp.RMub = 30.0f;
  EXPECT_TRUE(Observations().empty());
  pp.RMub = 0.0f;
  // The normal equations: VX = w (Fo - G) dG/ds, RJAC = w (dG/ds)^2.
  A.VX.Fill(0.0f);
  A.RJAC.Fill(0.0f);
  Pattern(1).W_PAT = 3.0f;
  const auto warn = sx::Calc_Sxtal_Intensities_Deriv(Run_Pattern_Calculation(1), Global().NREF_Count);
  EXPECT_FALSE(warn.pending);
  EXPECT_FLOAT_EQ(A.VX(n), 3.0f * 0.25f * (50.0f - sum) * sum / 2.0f);
  EXPECT_FLOAT_EQ(A.RJAC(n, n), 3.0f * 0.25f * (sum / 2.0f) * (sum / 2.0f));
  // The twin variant has no pattern weight; one domain has the whole
  // fraction.
  A.VX.Fill(0.0f);
  Phase(1).N_Domains = 1;
  sx::Calc_Sxtal_Intensities_Deriv_Alt(Run_Pattern_Calculation(1), Global().NREF_Count);
  EXPECT_FLOAT_EQ(A.VX(n), 0.25f * (50.0f - sum) * sum / 2.0f);
  Phase(1).N_Domains = 0;
  // No refined parameter: FF and CORR are still made.
  A.FF(a, 1) = -5.0f;
  sx::Calc_Sxtal_Intensities_Deriv(Run_Pattern_Calculation(1), 0);
  EXPECT_GT(A.FF(a, 1), 0.0f);
}

// Codes beyond their tables and no room for the harmonics: a message, never
// a slot outside its table.
TEST_F(Sxtal_Test, BadCodesStopWithAMessage) {
  Build(1, 1.2f);
  Phase_Pattern_Record& pp = Phase_Pattern(1, 1);
  Dynamic_Arrays& A = Arrays();
  const int s = Add_Reflection(1, 2, 3, 10.0f, 1.0f, 25);
  const auto c = Run_Pattern_Calculation(1);
  EXPECT_NE(sx::Check_Intensity_Codes(c).find("scale or domain codes"), std::string::npos);
  EXPECT_NE(Engine_Test::Fault_Text([&] { sx::Calc_Sxtal_Intensities_Deriv(c, 0); })
                .find("beyond the largest"),
            std::string::npos);
  A.ICOD(s, 1) = 1;
  A.IWW(s, 1) = -25;
  EXPECT_FALSE(sx::Check_Intensity_Codes(c).empty());
  A.IWW(s, 1) = 1;
  EXPECT_EQ(sx::Check_Intensity_Codes(c), "");
  Phase(1).N_Domains = 25;
  EXPECT_NE(sx::Check_Intensity_Codes(c).find("N_Domains"), std::string::npos);
  // A twinned phase has at most 24 domains; the 24th, whose fraction has no
  // slot, only when it is the last one.
  Phase(1).N_Domains = 2;
  A.ICOD(s, 1) = 24;
  EXPECT_NE(sx::Check_Intensity_Codes(c).find("beyond the largest, 23"), std::string::npos);
  Phase(1).N_Domains = 24;
  EXPECT_EQ(sx::Check_Intensity_Codes(c), "");
  A.ICOD(s, 1) = 1;
  Phase(1).N_Domains = 0;
  // 60 reflections with harmonics leave no room for 60 scratch slots in 100.
  pp.Phase_Values[sx::Slot::Lambda_Half] = 0.1f;
  for (int i = 2; i <= 60; ++i) Add_Reflection(1, 2, i % 7, 10.0f, 1.0f, 1, 1);
  EXPECT_NE(sx::Check_Intensity_Codes(c).find("raise MaxREFLT"), std::string::npos);
}

// ---- agreement factors -----------------------------------------------------------------

// The worked example: Fo 100 and 400 against 81 and 441.
TEST_F(Sxtal_Test, AgreementFactorsOfTheWorkedExample) {
  Build(1, 1.2f);
  Phase_Pattern_Record& pp = Phase_Pattern(1, 1);
  Dynamic_Arrays& A = Arrays();
  pp.Phase_Values[1] = 1.0f;
  const int a = Add_Reflection(1, 2, 3, 100.0f, 10.0f);
  const int b = Add_Reflection(2, 1, 1, 400.0f, 20.0f);
  A.FF(a, 1) = 81.0f, A.CORR(a, 1) = 1.0f;
  A.FF(b, 1) = 441.0f, A.CORR(b, 1) = 1.0f;
  pp.Int_Stats.SumF = 30.0f, pp.Int_Stats.SumF2 = 500.0f, pp.Int_Stats.Nobserv = 2;
  Engine_Test::Refine_Phase(1, 1, 1);
  const sx::Sxtal_Agreement r = sx::Sxtal_R_Factors(1, 1, 2);
  EXPECT_NEAR(r.RF, 6.667f, 1e-3f);
  EXPECT_NEAR(r.RF2, 12.0f, 1e-4f);
  EXPECT_NEAR(r.RF2w, 12.5f, 1e-4f);
  EXPECT_NEAR(r.chi2, 7.8125f, 1e-4f);
  EXPECT_NEAR(pp.Int_Stats.SumF2w, 500.0f, 1e-3f);
  EXPECT_EQ(pp.Chi2_Integrated, r.chi2);
  EXPECT_EQ(pp.R_Bragg, r.RF2);
  // Mode 0 lists the block.
  Engine_Test::Unit_Capture listing(7);
  Run_Services::Message_Sink::Clear();
  sx::Sxtal_R_Factors(1, 1, 0);
  const std::vector<std::string> want = {" => Phase:  1", " =>    RF2 -factor :   12.0    ",
                                         " =>    RF2w-factor :   12.5    ",
                                         " =>    RF  -factor :   6.67    ",
                                         " =>    Chi2(Intens):   7.81    "};
  EXPECT_EQ(listing.Lines(), want);
  // No observation: factors of 0, never NaN.
  pp.Int_Stats = {};
  pp.Int_Stats.NREF_INT = 2;
  pp.RMub = 1e6f;
  const sx::Sxtal_Agreement none = sx::Sxtal_R_Factors(1, 1, 2);
  EXPECT_EQ(none.RF2, 0.0f);
  EXPECT_EQ(none.RF2w, 0.0f);
  EXPECT_EQ(none.RF, 0.0f);
  EXPECT_EQ(none.chi2, 0.0f);
}

// The live plot's points (LST2 4): Fobs and Fcalc of each accepted
// observation against its sin(theta)/lambda, NPTS their number, the plot
// called with the number it was given; nothing with another LST2 or a
// negative Ipr, and never over the points of a powder pattern.
TEST_F(Sxtal_Test, TheLivePlotGetsTheAcceptedObservations) {
  struct Counting_Observer : Run_Services::Run_Observer {
    std::vector<int> plots;
    void Plot(int n) override { plots.push_back(n); }
  };
  struct Case {
    const char* name;
    int lst2, ipr, icryg;
    bool int_flag;
    bool plotted;
  };
  const Case cases[] = {{"single-crystal run", 4, 0, 1, false, true},
                        {"integrated pattern of a powder run", 4, 0, 0, true, true},
                        {"no per-cycle plot", 0, 0, 1, false, false},
                        {"stop file only", -4, 0, 1, false, false},
                        {"negative Ipr", 4, -1, 1, false, false},
                        {"powder pattern", 4, 0, 0, false, false}};
  for (const Case& c : cases) {
    Build(1, 1.2f);
    Phase_Pattern_Record& pp = Phase_Pattern(1, 1);
    Dynamic_Arrays& A = Arrays();
    pp.Phase_Values[1] = 1.0f;
    pp.RMub = 3.0f;
    const int a = Add_Reflection(1, 2, 3, 100.0f, 10.0f);
    const int b = Add_Reflection(2, 1, 1, 400.0f, 20.0f);
    const int weak = Add_Reflection(0, 2, 2, 5.0f, 2.0f);  // below 3 sigma
    for (int s : {a, b, weak}) A.CORR(s, 1) = 1.0f;
    A.FF(a, 1) = 81.0f, A.FF(b, 1) = 441.0f, A.FF(weak, 1) = 4.0f;
    Global().ICRYG = c.icryg;
    Pattern(1).Int_Flag = c.int_flag;
    Pattern(1).LST2 = c.lst2;
    Pattern(1).IOT = c.ipr;
    Pattern(1).NPTS = 7;
    for (int i = 1; i <= 3; ++i) A.Y(i, 1) = A.YC(i, 1) = A.TXV(i, 1) = -1.0f;
    Counting_Observer observer;
    {
      const Run_Services::Observer_Scope scope(observer);
      sx::Sxtal_R_Factors(1, 1, 2, 5);
    }
    if (!c.plotted) {
      EXPECT_EQ(Pattern(1).NPTS, 7) << c.name;
      EXPECT_TRUE(observer.plots.empty()) << c.name;
      for (int i = 1; i <= 3; ++i) EXPECT_EQ(A.Y(i, 1), -1.0f) << c.name;
      continue;
    }
    ASSERT_EQ(Pattern(1).NPTS, 2) << c.name;
    EXPECT_EQ(observer.plots, std::vector<int>{5}) << c.name;
    // In the order of the loop, from the highest slot (the first
    // reflection) down.
    EXPECT_EQ(A.Y(1, 1), 100.0f) << c.name;
    EXPECT_EQ(A.YC(1, 1), 81.0f) << c.name;
    EXPECT_EQ(A.TXV(1, 1), A.REFS(a, 4, 1)) << c.name;
    EXPECT_EQ(A.Y(2, 1), 400.0f) << c.name;
    EXPECT_EQ(A.YC(2, 1), 441.0f) << c.name;
    EXPECT_EQ(A.TXV(2, 1), A.REFS(b, 4, 1)) << c.name;
    EXPECT_EQ(A.Y(3, 1), -1.0f) << c.name;
  }
}

}  // namespace

// ---- flipping ratios -------------------------------------------------------------------

namespace flipping {

// A ferromagnet of an "MPOL" iron (<j0>, <j2> from the tables) and a "QUAD"
// copper of hydrogen-like radial functions, with oxygen, in P 21/c.
void Build_Flipping(int ext_model, const char* symbol = "P 1 21/c 1") {
  // N_t 4: the kind of atom that carries form-factor parameter lines.
  Site fe{"Fe3a", "MPOL", 0.1234f, 0.2311f, 0.3412f, 0.4f, 1.0f, {}, 4};
  Site cu{"Cu1q", "QUAD", 0.4321f, 0.1111f, 0.2222f, 0.5f, 1.0f, {}, 4};
  Site o{"O1", "O", 0.7f, 0.33f, 0.05f, 0.8f};
  Phase_Setup p{symbol, {7.2f, 9.1f, 10.3f, 90, 104.5f, 90}, {fe, cu, o}, 10, 7, 1};
  Engine_Test::Pattern_Setup pattern;
  pattern.jobtyp = 1;
  Atom_Block_Records& b = Records().Atom_Blocks;
  Engine_Test::Build_Calculation({p}, {pattern}, Limits_Sx);
  b.Multipole_Count = 1;
  const std::array<int, 6> exponents = {0, 3};
  for (int i = 0; i < 6; ++i) b.Multipole[1].Exponents[i + 1] = exponents[static_cast<std::size_t>(i)];
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 3; ++c) b.Multipole[1].Frame_Matrix(r, c) = r == c ? 1.0f : 0.0f;
  Atom(2).Spc = 1;
  const std::vector<float> quad = {1.2f, 0.7f, 0.2f, 30, 0.4f, 100, 0.1f, -45, 0.5f, 200, 5.0f};
  for (std::size_t i = 0; i < quad.size(); ++i) Atom(2).Atom_Values[19 + static_cast<int>(i)] = quad[i];
  Atom(1).Atom_Values[19] = 2.2f;  // <j0> coefficient: the spin moment
  Atom(1).Atom_Values[20] = 0.3f;  // <j2>
  Phase(1).Ext_Model = ext_model;
  Phase_Pattern_Record& pp = Integrated_Pattern(1, 0.84f);
  pp.itypd = 2;
  pp.Phase_Values[1] = 1.3f;
  pp.Phase_Values[12] = 0.9f;  // the sixth magnetic scale
  Global().Polarp = 0.95f;
  Global().Polarm = 0.92f;
  Global().Nuclear_Flag = 0;
}

float R_Of(int s, bool derivatives = false) {
  sx::Extinction_Warning w;
  const Phase_Record& ph = Phase(1);
  const Reflection_Terms::Reflection_Code code = Reflection_Terms::Decode_Reflection(Arrays().IREFS(s, 1));
  const sx::Real3 h{static_cast<float>(code.h), static_cast<float>(code.k), static_cast<float>(code.l)};
  return sx::Flipping_Ratio_Sf(Run_Pattern_Calculation(1), s, 1, ph.Nsym, ph.Nat, 0, ph.Cen, h,
                               Stl2(h[0], h[1], h[2]), w, derivatives);
}

}  // namespace flipping

// Every derivative of the flipping ratio (magnetic scale, extinction of
// the four models, MPOL and QUAD form-factor parameters) against central
// differences.
TEST_F(Sxtal_Test, FlippingRatioDerivativesAgreeWithCentralDifferences) {
  using namespace flipping;
  struct Case {
    int model;
    std::array<float, 6> e;
  };
  const Case cases[] = {{0, {}},
                        {1, {300.0f}},
                        {2, {20.0f, 0.3f}},
                        {3, {20.0f, 0.3f}},
                        {4, {90, 50, 40, 3, 5, 2}}};
  for (const Case& k : cases) {
    Build_Flipping(k.model);
    Phase_Pattern_Record& pp = Phase_Pattern(1, 1);
    std::vector<float*> values;
    std::vector<int> numbers;
    std::vector<std::string> names;
    const auto refine = [&](float& v, int& number, float& code, const std::string& name) {
      number = ++Global().NREF_Count;
      code = 1.0f;
      values.push_back(&v);
      numbers.push_back(number);
      names.push_back(name);
    };
    refine(pp.Phase_Values[12], pp.Phase_Numbers[12], pp.Phase_Codes[12], "scale 6");
    const int used = k.model == 4 ? 6 : k.model == 1 ? 1 : k.model == 0 ? 0 : 2;
    for (int i = 1; i <= used; ++i) {
      pp.Phase_Values[sx::Slot::Ext(i)] = k.e[static_cast<std::size_t>(i - 1)];
      refine(pp.Phase_Values[sx::Slot::Ext(i)], pp.Phase_Numbers[sx::Slot::Ext(i)],
             pp.Phase_Codes[sx::Slot::Ext(i)], "Ext" + std::to_string(i));
    }
    for (int slot : {19, 20})
      refine(Atom(1).Atom_Values[slot], Atom(1).Atom_Numbers[slot], Atom(1).Atom_Codes[slot],
             "MPOL " + std::to_string(slot));
    for (int slot : {19, 20, 21, 22, 25, 29})
      refine(Atom(2).Atom_Values[slot], Atom(2).Atom_Numbers[slot], Atom(2).Atom_Codes[slot],
             "QUAD " + std::to_string(slot));
    const int s = Add_Reflection(2, 1, -3, 1.2f, 0.01f, 6);
    Arrays().GAM(s, 1) = 0.7f;
    Set_Becker_Coppens(s, 0.58f, 0.48f);
    Arrays().REFS(s, 1, 1) *= 500.0f;
    Arrays().DERIV.Fill(0.0f);
    const float R = R_Of(s, true);
    EXPECT_GT(std::abs(R - 1.0f), 0.01f) << k.model;
    const std::vector<float> analytic(Arrays().DERIV.All().begin(),
                                      Arrays().DERIV.All().begin() + Global().NREF_Count);
    for (std::size_t j = 0; j < values.size(); ++j) {
      const float step = std::max(1e-3f, 1e-2f * std::abs(*values[j]));
      const double fd = Engine_Test::Central_Difference(*values[j], step, [&] { return R_Of(s); });
      EXPECT_NEAR(analytic[static_cast<std::size_t>(numbers[j] - 1)], fd, 3e-3 * std::abs(fd) + 2e-6 / step)
          << "model " << k.model << " " << names[j];
      EXPECT_GT(std::abs(fd), 1e-7) << "model " << k.model << " " << names[j];
    }
  }
}

TEST_F(Sxtal_Test, FlippingRatioLimits) {
  using namespace flipping;
  // Centric: real structure factors.  Full polarisation, q2 = 1 and no
  // extinction give R = (FN + FM)^2 / (FN - FM)^2.
  Build_Flipping(0, "P -1");
  Global().Polarp = Global().Polarm = 1.0f;
  Dynamic_Arrays& A = Arrays();
  const int s = Add_Reflection(1, 2, 3, 1.5f, 0.01f, 1);
  A.GAM(s, 1) = 1.0f;
  const float R = R_Of(s);
  const float fn = A.GGI(s, 1), fm = A.ASFA(s, 1);
  EXPECT_EQ(A.CCI(s, 1), 0.0f);
  EXPECT_EQ(A.BSFA(s, 1), 0.0f);
  EXPECT_NEAR(R, (fn + fm) * (fn + fm) / ((fn - fm) * (fn - fm)), 1e-4f * R);
  // The listings keep icent times each structure factor, |FM|^2 as it is.
  EXPECT_FLOAT_EQ(A.FF_Mag(s, 1), fm * fm / 4.0f);
  // q2 = 0: the scattering vector along the field, R = 1.
  A.GAM(s, 1) = 0.0f;
  EXPECT_FLOAT_EQ(R_Of(s), 1.0f);
  // No magnetic atom: FM = 0, R = 1.
  A.GAM(s, 1) = 0.8f;
  Atom(1).Atom_Values[19] = Atom(1).Atom_Values[20] = 0.0f;
  for (int k = 19; k <= NAT_P; ++k) Atom(2).Atom_Values[k] = 0.0f;
  EXPECT_FLOAT_EQ(R_Of(s), 1.0f);
  EXPECT_EQ(A.ASFA(s, 1), 0.0f);
  // An atom without a species scatters nothing, instead of reading species 0.
  Build_Flipping(0, "P -1");
  const int t = Add_Reflection(1, 2, 3, 1.5f, 0.01f, 1);
  A.GAM(t, 1) = 0.8f;
  Atom(3).Atom_Values[5] = 0.0f;
  R_Of(t);
  const float without_o = A.GGI(t, 1);
  Atom(3).Atom_Values[5] = 1.0f;
  Atom(3).Atom_Species_Index(1, 1) = 0;
  R_Of(t);
  EXPECT_EQ(A.GGI(t, 1), without_o);
  // I- = 0: R = 1 with a note naming the reflection, never an infinity.
  Build_Flipping(0, "P -1");
  Global().Polarp = Global().Polarm = 1.0f;
  const int u = Add_Reflection(1, 2, 3, 1.5f, 0.01f, 1);
  A.GAM(u, 1) = 1.0f;
  R_Of(u);
  // Scale the magnetic amplitude so that FM = FN.
  Phase_Pattern(1, 1).Phase_Values[1] *= A.GGI(u, 1) / A.ASFA(u, 1);
  sx::Extinction_Warning w;
  const sx::Real3 h{1, 2, 3};
  const float R1 = sx::Flipping_Ratio_Sf(Run_Pattern_Calculation(1), u, 1, Phase(1).Nsym,
                                         Phase(1).Nat, 0, Phase(1).Cen, h, Stl2(1, 2, 3), w, false);
  EXPECT_TRUE(std::isfinite(R1));
  if (w.zero_minus) {
    EXPECT_EQ(R1, 1.0f);
    EXPECT_NE(w.zero_minus_line.find("1.00    2.00    3.00"), std::string::npos);
  }
  // The scale code 6 takes slot 12, -3 the third scale.
  Build_Flipping(0);
  const int v = Add_Reflection(1, 2, 3, 1.5f, 0.01f, 6);
  A.GAM(v, 1) = 0.8f;
  Phase_Pattern(1, 1).Phase_Values[12] = 0.9f;
  const float r6 = R_Of(v);
  A.ICOD(v, 1) = -3;
  Phase_Pattern(1, 1).Phase_Values[3] = 0.9f;
  EXPECT_FLOAT_EQ(R_Of(v), r6);
  // A code that names no scale (7, -9): no magnetic scattering, R = 1, and
  // the warning that says a zero was assumed.
  for (const int code : {7, -9}) {
    A.ICOD(v, 1) = code;
    sx::Extinction_Warning none;
    EXPECT_FLOAT_EQ(
        sx::Flipping_Ratio_Sf(Run_Pattern_Calculation(1), v, 1, Phase(1).Nsym, Phase(1).Nat, 0,
                              Phase(1).Cen, h, Stl2(1, 2, 3), none, false),
        1.0f)
        << code;
    EXPECT_EQ(A.ASFA(v, 1), 0.0f) << code;
    EXPECT_EQ(
        none.Lines(),
        std::vector<std::string>{
            "  Warning!!, Integer identifying scale factor larger than 6. A zero is assumed."})
        << code;
  }
}

// The ratio is that of the structure factors summed over the listed
// operators, with or without extinction, also when the nuclear factor is
// read with the data; the listings keep icent times those sums.
TEST_F(Sxtal_Test, FlippingRatioOfTheListedSumsAndANuclearFactorFromTheFile) {
  using namespace flipping;
  for (const char* symbol : {"P -1", "C 1 2/c 1"}) {
    for (const int model : {0, 1, 4}) {
      SCOPED_TRACE(std::string(symbol) + " model " + std::to_string(model));
      Build_Flipping(model, symbol);
      auto& ext = Phase_Pattern(1, 1).Phase_Values;
      for (int k = 1; k <= 6; ++k) ext[sx::Slot::Ext(k)] = model == 1 ? 3000.0f : 400.0f / k;
      Dynamic_Arrays& A = Arrays();
      const int s = Add_Reflection(1, 1, 2, 1.5f, 0.01f, 1);
      A.GAM(s, 1) = 0.8f;
      Global().Nuclear_Flag = 1;
      A.REFS(s, 5, 1) = 3.0f;
      A.REFS(s, 6, 1) = -0.4f;
      const float R = R_Of(s);
      const float icent = static_cast<float>(Phase(1).Cen);
      ASSERT_EQ(icent, 2.0f);
      EXPECT_EQ(A.GGI(s, 1), icent * 3.0f);
      EXPECT_EQ(A.CCI(s, 1), icent * -0.4f);
      const float Nr = 3.0f, Ni = -0.4f, Mr = A.ASFA(s, 1) / icent, Mi = A.BSFA(s, 1) / icent;
      ASSERT_GT(std::abs(Mr) + std::abs(Mi), 0.05f);
      EXPECT_FLOAT_EQ(A.FF_Mag(s, 1), Mr * Mr + Mi * Mi);
      const float q2 = 0.8f, Pp = Global().Polarp, Pm = Global().Polarm;
      const float N2 = Nr * Nr + Ni * Ni, M2 = Mr * Mr + Mi * Mi, X = Nr * Mr + Ni * Mi;
      float Ip = N2 + q2 * M2 + 2 * Pp * q2 * X, Im = N2 + q2 * M2 - 2 * Pm * q2 * X;
      if (model != 0) {
        sx::Extinction_Warning w;
        const auto e = sx::Flipping_Ratio_Extinction(Run_Pattern_Calculation(1), s, 1, {1, 1, 2},
                                                     Stl2(1, 1, 2), Nr, Ni, Mr, Mi, w);
        EXPECT_LT(e.y[0], 0.99f);
        const float n1 = N2 + q2 * q2 * M2 + 2 * q2 * X, n2 = N2 + q2 * q2 * M2 - 2 * q2 * X;
        const float S = q2 * (1 - q2) * M2;
        Ip = 0.5f * (1 + Pp) * e.y[0] * n1 + 0.5f * (1 - Pp) * e.y[1] * n2 + e.y[2] * S;
        Im = 0.5f * (1 - Pm) * e.y[0] * n1 + 0.5f * (1 + Pm) * e.y[1] * n2 + e.y[2] * S;
      }
      EXPECT_NEAR(R, Ip / Im, 2e-6f * R);
    }
  }
}

// Form-factor parameters take derivatives only in atoms of the kinds that
// carry their lines (N_t 4 and 5); the scale's derivative is there always.
TEST_F(Sxtal_Test, FlippingRatioFormFactorDerivativesNeedAtomKindFourOrMore) {
  using namespace flipping;
  for (const int n_t : {0, 2, 3, 4, 5}) {
    SCOPED_TRACE(n_t);
    Build_Flipping(0);
    Atom(1).N_t = Atom(2).N_t = n_t;
    Atom(1).Atom_Numbers[19] = 1, Atom(1).Atom_Codes[19] = 1.0f;  // MPOL <j0> coefficient
    Atom(2).Atom_Numbers[21] = 2, Atom(2).Atom_Codes[21] = 1.0f;  // QUAD A(22-)
    Phase_Pattern_Record& pp = Phase_Pattern(1, 1);
    pp.Phase_Numbers[1] = 3, pp.Phase_Codes[1] = 1.0f;
    Global().NREF_Count = 3;
    const int s = Add_Reflection(2, 1, -3, 1.2f, 0.01f, 1);
    Arrays().GAM(s, 1) = 0.7f;
    Arrays().DERIV.Fill(0.0f);
    R_Of(s, true);
    const auto d = Arrays().DERIV.All();
    if (n_t >= 4) {
      EXPECT_NE(d[0], 0.0f);
      EXPECT_NE(d[1], 0.0f);
    } else {
      EXPECT_EQ(d[0], 0.0f);
      EXPECT_EQ(d[1], 0.0f);
    }
    EXPECT_NE(d[2], 0.0f);
  }
}

// The polarised extinction factors: 1 at the origin, for no model and for a
// cell that does not fit; the pure magnetic term of a reflection without
// magnetic scattering skipped.
TEST_F(Sxtal_Test, PolarisedExtinctionEdgeCases) {
  using namespace flipping;
  Build_Flipping(1);
  Phase_Pattern(1, 1).Phase_Values[sx::Slot::Ext(1)] = 0.0f;
  const int s = Add_Reflection(1, 2, 3, 1.5f, 0.01f, 1);
  Arrays().GAM(s, 1) = 0.0f;
  const auto c = Run_Pattern_Calculation(1);
  sx::Extinction_Warning w;
  auto e = sx::Flipping_Ratio_Extinction(c, s, 1, {0, 0, 0}, 0.0f, 3, 0, 1, 0, w);
  EXPECT_EQ(e.y, (std::array<float, 3>{1, 1, 1}));
  e = sx::Flipping_Ratio_Extinction(c, s, 1, {1, 2, 3}, Stl2(1, 2, 3), 3, 0, 0, 0, w);
  EXPECT_EQ(e.y, (std::array<float, 3>{1, 1, 1}));
  // Ext1 = 0: factors of 1 and dy = -x/2.
  const float lambda = Phase_Pattern(1, 1).Lambda, sl2 = Stl2(1, 2, 3) * lambda * lambda;
  const float x = 0.001f * lambda * lambda * lambda * 9.0f / (2.0f * std::sqrt(sl2 * (1 - sl2)));
  EXPECT_NEAR(e.dy[0][0], -0.5f * x, 1e-6f);
  EXPECT_EQ(e.dy[2][0], 0.0f);  // I3 = 0
  EXPECT_FALSE(w.pending);
  e = sx::Flipping_Ratio_Extinction(c, s, 1, {1, 2, 3}, 4.0f, 3, 0, 1, 0, w);
  EXPECT_EQ(e.y, (std::array<float, 3>{1, 1, 1}));
  EXPECT_TRUE(w.pending);
}

// ---- magnetic phases ------------------------------------------------------------------

namespace {

namespace msf = Structure_Factors;

// A magnetic phase of two atoms (job type 1) in P 1, its moments modulated
// by k = (1/3, 0, 0), not equivalent to -k; the reflections are satellites.
void Build_Magnetic() {
  Engine_Test::Phase_Setup setup;
  setup.symbol = "P 1";
  setup.cell = {5.2f, 5.9f, 7.1f, 90, 90, 90};
  setup.jbt = 1;
  setup.jtyp = 1;
  setup.sites = {{"M1", "MFE3", 0.11f, 0.23f, 0.37f, 0.4f, 1.0f},
                 {"M2", "MFE3", 0.61f, 0.05f, 0.82f, 0.6f, 0.8f}};
  Engine_Test::Pattern_Setup pattern;
  pattern.jobtyp = 1;
  Engine_Test::Build_Calculation({setup}, {pattern}, Limits_Sx);
  Phase_Record& ph = Phase(1);
  ph.JBT = 1;
  ph.Nsym = 1;
  ph.Cen = 1;
  ph.MagMat = 1;
  ph.Mult_Factor = 1.0f;
  ph.Mult_Factor_Sq = 1;
  int identity = 0;
  ORBX_Space_Groups::Rotation_Symbol_Index({{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, 1, 36, identity);
  ph.MagOp_Index(1, 1) = identity;
  ph.Nvk = 1;
  ph.Nvk_Pair_Flag = "N";
  ph.Kvec_Values(1, 1) = 1.0f / 3.0f;
  ph.K_Equivalent[1] = 0;
  for (int i = 1; i <= 3; ++i) ph.Work_Orth_Cr(i, i) = 1.0f / setup.cell[static_cast<std::size_t>(i - 1)];
  const std::array<std::array<float, 7>, 2> moments = {
      {{1.5f, -0.7f, 2.2f, 0.3f, 1.1f, -0.8f, 0.13f}, {-0.4f, 1.9f, 0.6f, 0.9f, 0.0f, 0.5f, -0.31f}}};
  Species_Table_Record& sp = Pattern(1).Species;
  const std::array<float, 7> j0 = {0.3972f, 13.2442f, 0.6295f, 4.9034f, -0.0314f, 0.3496f, 0.0044f};
  for (int a = 1; a <= 2; ++a) {
    Atom_Param_Record& at = Atom(a);
    at.Mag = 1;
    at.N_t = 1;
    for (int s = 0; s < 7; ++s) at.Atom_Values[6 + s] = moments[static_cast<std::size_t>(a - 1)][static_cast<std::size_t>(s)];
    const int slot = N_SPE - a + 1;
    for (int k = 0; k < 7; ++k) sp.Coefficients(k + 1, slot) = j0[static_cast<std::size_t>(k)];
    at.Atom_Species_Index(2, 1) = slot;
  }
  Integrated_Pattern(1, 1.2f).Phase_Values[1] = 2.0f;
  Phase(1).Ext_Model = 0;
}

// A satellite (H + k) of the magnetic phase.
int Add_Satellite(int h, int k, int l) {
  const int s = Add_Reflection(h, k, l, 1.0e4f);
  Arrays().IHKL(s, 1) = 1;
  Arrays().REFS(s, 4, 1) = std::sqrt(Stl2(h + 1.0f / 3.0f, static_cast<float>(k), static_cast<float>(l)));
  return s;
}

// |M_perp|^2 of one chirality and domain of the satellite in slot s, by the
// magnetic structure factor itself.
float Magnetic_Of(int s, bool opposite, const msf::Int33* D = nullptr, char kind = 'N') {
  const Reflection_Terms::Reflection_Code code = Reflection_Terms::Decode_Reflection(Arrays().IREFS(s, 1));
  const msf::Real3 h = {code.h + 1.0f / 3.0f, static_cast<float>(code.k), static_cast<float>(code.l)};
  float m = 0.0f;
  Arrays().DERIV.Fill(0.0f);
  msf::Magnetic_Sf(Run_Pattern_Calculation(1), s, 1, 1, 2, 0, 1, h, Stl2(h[0], h[1], h[2]), m,
                   {.opposite_chirality = opposite, .domain = D, .domain_kind = kind, .kvec = 1});
  return m;
}

const msf::Int33 Identity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
const msf::Int33 Swap = {{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}};

// The phase's domain set: the identity and Swap, populations 0.7 and 0.3,
// or with opposite chiralities 0.4, 0.3 and 0.2, 0.1.
MagDom_Record& Two_Domains(bool chirality) {
  MagDom_Record& set = Records().MagDom[1];
  set = {};
  Phase(1).MagDom_Index = 1;
  set.Domain_Count = 2;
  set.Chirality = chirality;
  for (int r = 1; r <= 3; ++r)
    for (int q = 1; q <= 3; ++q) {
      const std::size_t i = static_cast<std::size_t>(r - 1), j = static_cast<std::size_t>(q - 1);
      set.Rotation[1](r, q) = Identity[i][j];
      set.Rotation[2](r, q) = Swap[i][j];
    }
  if (chirality) {
    set.Population(1, 1) = 0.4f, set.Population(2, 1) = 0.3f;
    set.Population(1, 2) = 0.2f, set.Population(2, 2) = 0.1f;
  } else {
    set.Population(1, 1) = 0.7f, set.Population(2, 1) = 0.3f;
  }
  return set;
}

struct Magnetic_Case {
  const char* name;
  bool chiral_fraction;  // the phase mixes its chiralities (no domain set)
  int domains;           // the domains of its set (0: none)
  bool chirality;        // the set has opposite-chirality domains
};

}  // namespace

TEST_F(Sxtal_Test, MagneticSharesAndTheirDerivativesAgreeWithCentralDifferences) {
  const Magnetic_Case cases[] = {{"chiral fraction", true, 0, false},
                                 {"two domains", false, 2, false},
                                 {"two chiral domains", false, 2, true}};
  for (const Magnetic_Case& cs : cases) {
    Build_Magnetic();
    Phase_Pattern_Record& pp = Phase_Pattern(1, 1);
    MagDom_Record& set = Records().MagDom[1];
    set = {};
    std::vector<float*> values;
    std::vector<int> numbers;
    std::vector<float*> partners;  // moved against the value (the complement), or null
    const auto refine = [&](float* v, int number, float* partner = nullptr) {
      values.push_back(v);
      numbers.push_back(number);
      partners.push_back(partner);
    };
    refine(&pp.Phase_Values[1], Engine_Test::Refine_Phase(1, 1, 1));
    refine(&Atom(1).Atom_Values[6], Engine_Test::Refine_Atom(1, 6));
    refine(&Atom(2).Atom_Values[10], Engine_Test::Refine_Atom(2, 10));
    refine(&Atom(1).Atom_Values[12], Engine_Test::Refine_Atom(1, 12));
    if (cs.chiral_fraction) {
      Phase(1).K_Not_Equiv = true;
      pp.Phase_Values[sx::Slot::Chiral_Fraction] = 0.25f;
      refine(&pp.Phase_Values[sx::Slot::Chiral_Fraction],
             Engine_Test::Refine_Phase(1, 1, sx::Slot::Chiral_Fraction));
    }
    if (cs.domains > 0) {
      Two_Domains(cs.chirality);
      // The last population is the complement of the others: its code is
      // cleared and a change of another is taken from it.
      float* last = cs.chirality ? &set.Population(2, 2) : &set.Population(2, 1);
      const auto refine_population = [&](int d, int c) {
        const int n = ++Global().NREF_Count;
        set.Population_Number(d, c) = static_cast<float>(n);
        set.Population_Code(d, c) = 1.0f;
        refine(&set.Population(d, c), n, last);
      };
      refine_population(1, 1);
      if (cs.chirality) {
        refine_population(2, 1);
        refine_population(1, 2);
      }
    }
    const int s1 = Add_Satellite(1, 0, 0);
    Add_Satellite(0, 1, 1);
    Add_Satellite(2, 1, -1);

    // The value: the mixture of the structure factors of the terms.
    float want = 0.0f;
    if (cs.chiral_fraction) {
      want = 0.75f * Magnetic_Of(s1, false) + 0.25f * Magnetic_Of(s1, true);
    } else {
      for (int d = 1; d <= 2; ++d) {
        const msf::Int33* D = d == 1 ? &Identity : &Swap;
        want += set.Population(d, 1) * Magnetic_Of(s1, false, D);
        if (cs.chirality) want += set.Population(d, 2) * Magnetic_Of(s1, true, D);
      }
    }
    const auto obs = Observations();
    ASSERT_EQ(obs.size(), 3u) << cs.name;
    EXPECT_NEAR(obs[0].G, 2.0f * want, 1e-5f * obs[0].G) << cs.name;
    EXPECT_NEAR(Arrays().FF_Mag(s1, 1), want, 1e-5f * want) << cs.name;
    EXPECT_GT(obs[0].G, 0.0f) << cs.name;
    for (std::size_t i = 0; i < obs.size(); ++i)
      for (std::size_t j = 0; j < values.size(); ++j) {
        float& v = *values[j];
        float* partner = partners[j];
        const float step = std::max(1e-3f, 1e-3f * std::abs(v));
        const auto G = [&](float by) {
          v += by;
          if (partner) *partner -= by;
          const double g = G_Of(i);
          v -= by;
          if (partner) *partner += by;
          return g;
        };
        const double fd = (G(step) - G(-step)) / (2.0 * step);
        const float got = Observations()[i].d[static_cast<std::size_t>(numbers[j] - 1)];
        EXPECT_NEAR(got, fd, 3e-3 * std::abs(fd) + 2e-5 * obs[i].G)
            << cs.name << " reflection " << i << " parameter " << j;
      }
  }
}

// The derivatives of every observation's calculated value by the refined
// components of vector 1 of phase 1 (their numbers), against central
// differences of the calculated values along each component's code.
void Expect_Vector_Slopes(const std::vector<Recorded>& obs, const std::array<int, 3>& numbers) {
  for (std::size_t i = 0; i < obs.size(); ++i)
    for (int e = 1; e <= 3; ++e) {
      float& v = Phase(1).Kvec_Values(1, e);
      const float code = Phase(1).Kvec_Codes(1, e);
      const float step = 1e-3f;
      const auto G = [&](float by) {
        v += code * by;
        const double g = G_Of(i);
        v -= code * by;
        return g;
      };
      const double fd = (G(step) - G(-step)) / (2.0 * step);
      const float got =
          obs[i].d[static_cast<std::size_t>(numbers[static_cast<std::size_t>(e - 1)] - 1)];
      // Single-precision structure factors (relative rounding ~1e-7 to
      // 1e-6) over steps of 1e-3 resolve a few 1e-4 G, here and in the
      // engine.
      EXPECT_NEAR(got, fd, 3e-3 * std::abs(fd) + 5e-4 * obs[i].G)
          << "reflection " << i << ", component " << e;
      EXPECT_GT(std::abs(fd), 1e-3 * obs[i].G) << "reflection " << i << ", component " << e;
    }
}

// The propagation vector refined: its components' derivatives of the
// satellites' intensities (through H + k in the structure factor, the form
// factor and the direction of the scattering vector) against central
// differences of the calculated values, for the moments alone, the
// nuclear share of a crystal structure or symmetry-mode phase at H + k and
// a cone (whose satellites' phases are those of H, its factor of the
// direction that of H + k), and the lambda/2 harmonic at 2(H + k), with a
// code of -1 on one component; the moment's derivative stays the
// structure factor's at H + k.
TEST_F(Sxtal_Test, SatelliteDerivativesByThePropagationVectorAgreeWithCentralDifferences) {
  struct Case {
    const char* name;
    int jbt;
    bool k_not_equivalent;
    bool harmonic = false;
    bool moments_vector = false;  // K_Used: the vector of the moments
    bool waves_vector = false;    // K_Used_15: the vector of displacement waves too
  };
  const Case cases[] = {{"moments (job 1)", 1, false},
                        {"job -1", -1, false},
                        {"nuclear and moments (job 10)", 10, false},
                        {"k unlike -k", 1, true},
                        {"crystal structure (job 0)", 0, false},
                        {"symmetry modes (job 6)", 6, false},
                        {"cone (job 5)", 5, false},
                        {"job -5", -5, true},
                        {"crystal structure with the harmonic", 0, false, true},
                        {"cone with the harmonic", 5, false, true},
                        {"displacement modes, the vector of the moments", 15, false, false, true},
                        {"displacement modes, a vector of moments and waves", 15, false, false, true,
                         true}};
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.name);
    Build_Magnetic();
    Phase(1).JBT = cs.jbt;
    Phase(1).K_Not_Equiv = cs.k_not_equivalent;
    Phase(1).K_Used[1] = cs.moments_vector ? 1 : 0;
    Phase(1).K_Used_15[1] = cs.waves_vector ? 1 : 0;
    const int moment = Engine_Test::Refine_Atom(1, 6);
    const std::array<int, 3> numbers = {Engine_Test::Refine_Vector(1, 1, 1), Engine_Test::Refine_Vector(1, 1, 2, -1.0f),
                                        Engine_Test::Refine_Vector(1, 1, 3)};
    Phase(1).Kvec_Values(1, 2) = 0.04f;
    Phase(1).Kvec_Values(1, 3) = -0.03f;
    for (const int s : {Add_Satellite(1, 0, 0), Add_Satellite(0, 1, 1), Add_Satellite(2, 1, -1)})
      if (cs.harmonic) Arrays().IWW(s, 1) = 1;
    if (cs.harmonic) Phase_Pattern(1, 1).Phase_Values[sx::Slot::Lambda_Half] = 0.6f;
    const auto obs = Observations();
    ASSERT_EQ(obs.size(), 3u);
    Expect_Vector_Slopes(obs, numbers);
    for (std::size_t i = 0; i < obs.size(); ++i) {
      // The moment's derivative is the structure factor's at H + k.
      const double step = 1e-3;
      float& m = Atom(1).Atom_Values[6];
      m += static_cast<float>(step);
      const double up = G_Of(i);
      m -= static_cast<float>(2 * step);
      const double down = G_Of(i);
      m += static_cast<float>(step);
      EXPECT_NEAR(obs[i].d[static_cast<std::size_t>(moment - 1)], (up - down) / (2 * step),
                  3e-3 * std::abs(up - down) / (2 * step) + 2e-5 * obs[i].G)
          << "reflection " << i;
    }
  }
}

// Flipping ratios of satellites (job type 10, flipping-ratio data): the
// ratio of the polarised intensities at H + k, with the extinction of
// each, takes the slopes by the refined components of the vector beside
// its own derivatives (a form-factor parameter's unchanged).
TEST_F(Sxtal_Test, FlippingRatiosOfSatellitesTakeTheirDerivativesByThePropagationVector) {
  using namespace flipping;
  for (const int model : {0, 2}) {
    SCOPED_TRACE(model);
    Build_Flipping(model);
    Phase_Pattern_Record& pp = Phase_Pattern(1, 1);
    if (model == 2)
      pp.Phase_Values[sx::Slot::Ext(1)] = 20.0f, pp.Phase_Values[sx::Slot::Ext(2)] = 0.3f;
    Phase_Record& ph = Phase(1);
    ph.Nvk = 1;
    ph.Kvec_Values(1, 1) = 0.13f;
    ph.Kvec_Values(1, 2) = 0.21f;
    ph.Kvec_Values(1, 3) = -0.17f;
    const int form = Engine_Test::Refine_Atom(2, 21);
    const std::array<int, 3> numbers = {Engine_Test::Refine_Vector(1, 1, 1),
                                        Engine_Test::Refine_Vector(1, 1, 2, -1.0f),
                                        Engine_Test::Refine_Vector(1, 1, 3)};
    for (const std::array<int, 3>& H : {std::array<int, 3>{2, 1, -3}, {1, 2, 1}}) {
      const int s = Add_Reflection(H[0], H[1], H[2], 1.2f, 0.01f, 6);
      Arrays().IHKL(s, 1) = 1;
      Arrays().GAM(s, 1) = 0.7f;
      Set_Becker_Coppens(s, 0.58f, 0.48f);
      Arrays().REFS(s, 1, 1) *= 500.0f;
    }
    const auto obs = Observations();
    ASSERT_EQ(obs.size(), 2u);
    Expect_Vector_Slopes(obs, numbers);
    for (std::size_t i = 0; i < obs.size(); ++i) {
      EXPECT_GT(std::abs(obs[i].G - 1.0f), 0.01f) << "reflection " << i;
      float& v = Atom(2).Atom_Values[21];
      const double fd = Engine_Test::Central_Difference(v, 1e-2f, [&] { return G_Of(i); });
      EXPECT_NEAR(obs[i].d[static_cast<std::size_t>(form - 1)], fd, 3e-3 * std::abs(fd) + 2e-4)
          << "reflection " << i;
    }
  }
}

// Rigid-body phases of job type 4 give single-crystal intensities, their
// satellites too (whole runs in the rigid-body tests); job type -4, which
// the dispatch does not serve, is refused with a message, never taken as
// zero intensities.
TEST_F(Sxtal_Test, RigidBodiesWithoutStructureFactorsAreRefusedWithAMessage) {
  Build(1, 1.2f);
  Add_Reflection(1, 2, 3, 100.0f);
  Phase(1).JBT = 4;
  EXPECT_EQ(sx::Check_Intensity_Codes(Run_Pattern_Calculation(1)), "");
  Phase(1).Nvk = 1;
  EXPECT_EQ(sx::Check_Intensity_Codes(Run_Pattern_Calculation(1)), "");
  Phase(1).Nvk = 0;
  Phase(1).JBT = -4;
  EXPECT_EQ(sx::Check_Intensity_Codes(Run_Pattern_Calculation(1)),
            " => Phase  1: job type  -4 has no single-crystal structure factors (use 4)");
}

TEST_F(Sxtal_Test, TheDomainFileHoldsEachDomainsShareInTheFirstCycle) {
  for (int cycle : {1, 2}) {
    Build_Magnetic();
    Two_Domains(true);
    Pattern(1).JLKH = 10;
    Global().Current_Cycle = cycle;
    const int s = Add_Satellite(2, 1, -1);
    Engine_Test::Unit_Capture file(sx::Internal::Domain_File_Unit);
    const auto obs = Observations();
    ASSERT_EQ(obs.size(), 1u);
    const auto lines = file.Lines();
    if (cycle == 2) {
      EXPECT_TRUE(lines.empty());
      continue;
    }
    ASSERT_EQ(lines.size(), 1u);
    const std::string want =
        Format_IO::Write("(3f7.2,5f10.4)", 2.0f + 1.0f / 3.0f, 1.0f, -1.0f, Arrays().FF_Mag(s, 1),
                         Magnetic_Of(s, false, &Identity), Magnetic_Of(s, false, &Swap),
                         Magnetic_Of(s, true, &Identity), Magnetic_Of(s, true, &Swap));
    EXPECT_EQ(lines[0], want);
  }
}

// The dispatch by job type: what the magnetic and nuclear services give
// for each kind of reflection, and the magnetic share kept in FF_Mag.
TEST_F(Sxtal_Test, TheDispatchCombinesNuclearAndMagneticSharesByJobType) {
  struct Case {
    const char* name;
    int jbt, nvk, kvec, icod, iww;
    bool nuclear, magnetic;  // the shares the result holds
  };
  const Case cases[] = {
      {"job 1 satellite", 1, 1, 1, 1, 0, false, true},
      {"job 1 fundamental of a modulated phase", 1, 1, 0, 1, 0, false, false},
      {"job 10 satellite", 10, 1, 1, 1, 0, false, true},
      {"job 10 fundamental, moments on the fundamentals", 10, 0, 0, 1, 0, true, true},
      {"job 10 fundamental without nuclear share of its own", 10, 0, 0, -3, 0, false, true},
      {"job 10 code -3 with a harmonic", 10, 0, 0, -3, 2, true, true},
      {"job 10 fundamental of a modulated phase", 10, 1, 0, 1, 0, true, false},
  };
  for (const Case& cs : cases) {
    Build_Magnetic();
    Phase(1).JBT = cs.jbt;
    Phase(1).Nvk = cs.nvk;
    const int s = Add_Reflection(2, 1, -1, 100.0f, 1.0f, cs.icod, cs.iww);
    Arrays().IHKL(s, 1) = cs.kvec;
    const float k = cs.kvec == 1 ? 1.0f / 3.0f : 0.0f;
    const sx::Real3 h = {2.0f + k, 1.0f, -1.0f};
    const float s2 = Stl2(h[0], h[1], h[2]);
    const auto calc = Run_Pattern_Calculation(1);
    float nuclear = 0.0f, magnetic = 0.0f;
    msf::Object_Phase_Sf(calc, s, 1, 1, 2, 0, 1, h, s2, nuclear);
    msf::Magnetic_Sf(calc, s, 1, 1, 2, 0, 1, h, s2, magnetic, {.kvec = cs.kvec});
    ASSERT_GT(nuclear, 0.0f);
    ASSERT_GT(magnetic, 0.0f);
    msf::Sf_Workspace work;
    sx::Extinction_Warning warning;
    float result = -1.0f;
    Arrays().FF_Mag(s, 1) = -1.0f;
    ASSERT_TRUE(sx::Sxtal_Sf_Dispatch(calc, s, 1, {2, 1, -1}, h, s2, result, work, warning)) << cs.name;
    const float want = (cs.nuclear ? nuclear : 0.0f) + (cs.magnetic ? magnetic : 0.0f);
    EXPECT_NEAR(result, want, 1e-5f * (nuclear + magnetic)) << cs.name;
    EXPECT_NEAR(Arrays().FF_Mag(s, 1), cs.magnetic ? magnetic : 0.0f, 1e-5f * magnetic) << cs.name;
  }
  // A cone (job type 5): its whole intensity is the magnetic share.
  for (int kvec : {0, 1}) {
    Build_Magnetic();
    Phase(1).JBT = 5;
    const int s = Add_Reflection(2, 1, -1, 100.0f);
    Arrays().IHKL(s, 1) = kvec;
    const sx::Real3 h = {2.0f + (kvec == 1 ? 1.0f / 3.0f : 0.0f), 1.0f, -1.0f};
    const float s2 = Stl2(h[0], h[1], h[2]);
    const auto calc = Run_Pattern_Calculation(1);
    float cone = 0.0f, result = 0.0f;
    msf::Conical_Magnetic_Sf(calc, s, 1, 1, 2, 0, 1, {2, 1, -1}, h, s2, cone, kvec);
    ASSERT_GT(cone, 0.0f);
    msf::Sf_Workspace work;
    sx::Extinction_Warning warning;
    ASSERT_TRUE(sx::Sxtal_Sf_Dispatch(calc, s, 1, {2, 1, -1}, h, s2, result, work, warning));
    EXPECT_FLOAT_EQ(result, cone) << kvec;
    EXPECT_FLOAT_EQ(Arrays().FF_Mag(s, 1), cone) << kvec;
  }
  // Job types with no service here leave the result untouched.
  for (int jbt : {2, 3, 7, -4}) {
    Build_Magnetic();
    Phase(1).JBT = jbt;
    const int s = Add_Reflection(2, 1, -1, 100.0f);
    msf::Sf_Workspace work;
    sx::Extinction_Warning warning;
    float result = -1.0f;
    EXPECT_FALSE(sx::Sxtal_Sf_Dispatch(Run_Pattern_Calculation(1), s, 1, {2, 1, -1}, {2, 1, -1},
                                       0.05f, result, work, warning));
    EXPECT_EQ(result, -1.0f) << jbt;
  }
}
