// The pieces of the global searches: the scattering-factor cache and the
// nuclear intensities against cctbx, the annealing cost against numpy's R
// and chi^2 for each weighting scheme, the size check of the cache, the
// trial steps over constrained places, and the solution store.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/magdom_record.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/global_search/global_search.h"
#include "engine/reflection_terms/reflection_terms.h"
#include "engine/run/front_end_state.h"
#include "engine/run_services/message_sink.h"
#include "engine/run_services/run_time.h"
#include "engine/structure_factors/structure_factors.h"
#include "engine/tests/support/calculation_fixture.h"
#include "engine/tests/support/engine_test_support.h"
#include "engine/tests/support/fault_text.h"

namespace {

using namespace Data_Model;
namespace gs = Global_Search;
using Engine_Test::Phase_Setup;
using Engine_Test::Site;

constexpr int Max_Point = 36;
const Dynamic_Limits Limits_Gs{
    .NPAT = 1, .MaxPOINT = Max_Point, .MaxREFLT = 100, .MaxPARAM = 60, .MaxOVERL = 5};

// The structure of tools/global_search/make_search_reference.py.
Phase_Setup Structure() {
  Site fe{"Fe1", "Fe", 0.1234f, 0.2311f, 0.3412f, 0.5f};
  Site o{"O1", "O", 0.4321f, 0.1111f, 0.2222f, 0.6f};
  Site mn{"Mn1", "Mn", 0.7000f, 0.3300f, 0.0500f, 1.1f};
  Phase_Setup p{"P 1 21/c 1", {7.2f, 9.1f, 10.3f, 90, 104.5f, 90}, {fe, o, mn}};
  p.jtyp = 1;
  return p;
}

void Build() {
  Engine_Test::Pattern_Setup pattern;
  pattern.jobtyp = 1;
  Engine_Test::Build_Calculation({Structure()}, {pattern}, Limits_Gs);
  Phase_Pattern_Record& pp = Phase_Pattern(1, 1);
  pp.Irf = 4;
  pp.Jtyp = 1;
  pp.Lambda = 1.2f;
  pp.RMua = 1.0f;
  pp.RMub = 0.0f;
  pp.Int_Stats = {};
  Phase(1).Ext_Model = 0;
  Pattern(1).IWGT = 0;
  Global().ICRYG = 3;
  Global().Nscalef = 0;
  Global().Accept_Negative = false;
}

// Reflection n (1, 2, ...) of phase 1: slot MaxREFLT - n + 1.
int Add_Reflection(int h, int k, int l, float fo, float sigma, int icod = 1) {
  Phase_Pattern_Record& pp = Phase_Pattern(1, 1);
  const int n = ++pp.Int_Stats.NREF_INT;
  const int s = Limits().MaxREFLT - n + 1;
  Dynamic_Arrays& A = Arrays();
  A.IREFS(s, 1) = Reflection_Terms::Encode_Reflection({1, 1, h, k, l});
  A.ICOD(s, 1) = icod;
  A.IHKL(s, 1) = 0;
  A.FOBS(s, 1) = fo;
  A.SIGM(s, 1) = sigma;
  const gs::Real3 hv = {static_cast<float>(h), static_cast<float>(k), static_cast<float>(l)};
  A.REFS(s, 4, 1) = std::sqrt(gs::Stl2(gs::Reciprocal_Metric(Run_Pattern_Calculation(1), 1), hv));
  return s;
}

struct Cost_Reference {
  float scale = 0;
  int npar = 0, observations = 0;
  float mean_variance = 0;
  struct Refl {
    int h, k, l;
    double f2;
    float fo, sigma;
  };
  std::vector<Refl> refl;
  struct Cost {
    std::string name;
    int scheme;
    std::array<float, 6> abcdef;
    double value;
  };
  std::vector<Cost> costs;
};

Cost_Reference Read_Reference() {
  Cost_Reference r;
  std::ifstream in(std::string(ORBX_TEST_DATA_DIR) + "/tests/data/cost_reference.txt");
  EXPECT_TRUE(in.good());
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream w(line);
    std::string tag;
    w >> tag;
    if (tag == "header") {
      w >> r.scale >> r.npar >> r.observations;
    } else if (tag == "refl") {
      Cost_Reference::Refl x{};
      w >> x.h >> x.k >> x.l >> x.f2 >> x.fo >> x.sigma;
      r.refl.push_back(x);
    } else if (tag == "meanvar") {
      w >> r.mean_variance;
    } else if (tag == "cost") {
      Cost_Reference::Cost c{};
      w >> c.name >> c.scheme;
      for (float& v : c.abcdef) w >> v;
      w >> c.value;
      r.costs.push_back(c);
    }
  }
  return r;
}

using Search_Test = Engine_Test::Quiet_Test<>;

// The reference reflections in place, the cache filled: first and last.
std::pair<int, int> Reference_Range(const Cost_Reference& ref) {
  Build();
  Phase_Pattern(1, 1).Phase_Values[1] = ref.scale;
  int first = 0, last = 0;
  for (const auto& r : ref.refl) {
    last = Add_Reflection(r.h, r.k, r.l, r.fo, r.sigma);
    if (first == 0) first = last;
  }
  const Pattern_Calculation c = Run_Pattern_Calculation(1);
  gs::Natm_Nref_Check(c, 1, 0, first, last, gs::Reciprocal_Metric(c, 1));
  return {first, last};
}

float Sum_Obs(int first, int last) {
  float s = 0;
  for (int m = first; m >= last; --m)
    if (Arrays().FOBS(m, 1) > 0) s += Arrays().FOBS(m, 1);
  return s;
}

TEST_F(Search_Test, CachedIntensitiesEqualCctbxAndTheCostNumpysForEveryScheme) {
  const Cost_Reference ref = Read_Reference();
  ASSERT_EQ(ref.refl.size(), 12u);
  ASSERT_EQ(ref.costs.size(), 6u);
  const auto [first, last] = Reference_Range(ref);
  // The chi^2 counts the parameters the phase varies (here x y z of Fe1),
  // not those of the whole search (two more, of another phase).
  for (int k = 1; k <= ref.npar; ++k) Engine_Test::Refine_Atom(1, k, 1.0f, k);
  for (const Cost_Reference::Cost& c : ref.costs) {
    Global().Accept_Negative = c.name != "R";
    Global().NRELL = ref.npar + 2;
    Pattern(1).IWGT = c.scheme;
    for (int i = 1; i <= 6; ++i) Arrays().WGHT(1).Coefficients[i] = c.abcdef[static_cast<std::size_t>(i - 1)];
    Phase_Pattern(1, 1).Int_Stats.Nobserv = ref.observations;
    Phase_Pattern(1, 1).Int_Stats.Mean_Variance = ref.mean_variance;
    const float cost = gs::Sa_Cost(Records(), Run_Pattern_Calculation(1), 1, 0, first, last, Sum_Obs(first, last));
    EXPECT_NEAR(cost, c.value, 2e-5 * std::abs(c.value) + 1e-6) << c.name;
  }
  // The intensities themselves (the groups of -1, -1, F summed above).
  for (std::size_t i = 0; i < ref.refl.size(); ++i) {
    const int m = first - static_cast<int>(i);
    EXPECT_NEAR(Arrays().FF(m, 1), ref.refl[i].f2, 2e-5 * ref.refl[i].f2 + 1e-6)
        << ref.refl[i].h << " " << ref.refl[i].k << " " << ref.refl[i].l;
  }
}

TEST_F(Search_Test, ExcludedReflectionsAndTheRescaleOfAllScales) {
  const Cost_Reference ref = Read_Reference();
  const auto [first, last] = Reference_Range(ref);
  const float sum_obs = Sum_Obs(first, last);
  const auto c = Run_Pattern_Calculation(1);
  const float all = gs::Sa_Cost(Records(), c, 1, 0, first, last, sum_obs);
  // A code-0 reflection with an observation counts nowhere: R changes by
  // exactly its share.
  const int excluded = first - 6;  // (2 0 0), observed on its own
  const float d = std::abs(Arrays().FOBS(excluded, 1) - ref.scale * Arrays().FF(excluded, 1));
  Arrays().ICOD(excluded, 1) = 0;
  EXPECT_NEAR(gs::Sa_Cost(Records(), c, 1, 0, first, last, sum_obs), all - 100.0f * d / sum_obs, 1e-4f);
  // Nscalef: every one of the 24 scales moves by the same factor, unused
  // ones too.
  Arrays().ICOD(excluded, 1) = 1;
  Global().Nscalef = 1;
  Phase_Pattern_Record& pp = Phase_Pattern(1, 1);
  pp.Phase_Values[38] = 3.0f;  // scale number 24
  double calc = 0.0;
  for (int m = first; m >= last; --m) calc += ref.scale * Arrays().FF(m, 1);
  const float factor = static_cast<float>(sum_obs / calc);
  gs::Sa_Cost(Records(), c, 1, 0, first, last, sum_obs);
  EXPECT_NEAR(pp.Phase_Values[1], ref.scale * factor, 1e-5f * ref.scale * factor);
  EXPECT_NEAR(pp.Phase_Values[38], 3.0f * factor, 1e-5f * factor);
  // No observations to compare: a defined large cost, not a NaN.
  EXPECT_EQ(gs::Sa_Cost(Records(), c, 1, 0, first, last, 0.0f), gs::Undefined_Cost);
  Global().Accept_Negative = true;
  pp.Int_Stats.Nobserv = 3;
  for (int k = 1; k <= 3; ++k) Engine_Test::Refine_Atom(2, k, 1.0f, k);
  EXPECT_EQ(gs::Sa_Cost(Records(), c, 1, 0, first, last, sum_obs), gs::Undefined_Cost);
}

// Powder clusters (Ipr -1): each cluster's calculated value is the scale
// times its reflections' intensities weighted by factors stored in the
// order opposite to the reflections; R and chi^2 over the clusters.
TEST_F(Search_Test, ClustersOfReflectionsAgainstTheirObservedIntensities) {
  const Cost_Reference ref = Read_Reference();
  const auto [first, last] = Reference_Range(ref);
  const auto c = Run_Pattern_Calculation(1);
  gs::Sa_Cost(Records(), c, 1, 0, first, last, Sum_Obs(first, last));  // FF of every reflection
  std::vector<double> ff(static_cast<std::size_t>(first + 1));
  for (int m = last; m <= first; ++m) ff[static_cast<std::size_t>(m)] = Arrays().FF(m, 1);
  Profile_Intensity_Data& data = Global().Profile_Intensities;
  data = {};
  const auto cluster = [&](int low, std::vector<float> factors, float yobs, float sigma2) {
    Profile_Intensity_Record r;
    r.NRef = static_cast<int>(factors.size());
    r.Last_Position = low;
    r.jLPC_x_Omega = factors;
    r.yobs = yobs, r.sigma2 = sigma2, r.Cluster_Position = 10.0f + static_cast<float>(low);
    data.Clusters.push_back(r);
  };
  cluster(last + 2, {0.5f, 1.0f, 2.0f}, 30.0f, 4.0f);
  cluster(last + 6, {3.0f}, 12.0f, 2.0f);
  cluster(last + 8, {1.0f, 0.25f}, 40.0f, 9.0f);
  data.N_Clusters = 3;
  data.Sum_Yobs = 82.0f;
  data.Mean_Sigma2 = 5.0f;
  Pattern(1).IOT = -1;
  const double s0 = ref.scale;
  const int L = last;
  const double y[3] = {s0 * (2.0 * ff[L + 2] + 1.0 * ff[L + 3] + 0.5 * ff[L + 4]), s0 * 3.0 * ff[L + 6],
                       s0 * (0.25 * ff[L + 8] + 1.0 * ff[L + 9])};
  const double yo[3] = {30, 12, 40}, s2[3] = {4, 2, 9};
  double r = 0, chi2 = 0;
  for (int i = 0; i < 3; ++i) {
    r += std::abs(yo[i] - y[i]);
    const double P = (yo[i] + 2 * y[i]) / 3;
    chi2 += (yo[i] - y[i]) * (yo[i] - y[i]) / (s2[i] + 0.04 * P * P);
  }
  // Only the first scale counts, whatever the reflections' codes say.
  Arrays().ICOD(L + 6, 1) = 0;
  EXPECT_NEAR(gs::Sa_Cost(Records(), c, 1, 0, first, last, 1.0f, true), 100.0 * r / 82.0, 1e-4 * r);
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(data.Clusters[static_cast<std::size_t>(i)].ycal, y[i], 1e-5 * y[i]) << i;
  EXPECT_EQ(gs::Plot_Point_Count(), 3);
  EXPECT_EQ(Arrays().TXV(2, 1), 10.0f + static_cast<float>(L + 6));
  Global().Accept_Negative = true;
  Global().NRELL = 1;
  Pattern(1).IWGT = 2;
  EXPECT_NEAR(gs::Sa_Cost(Records(), c, 1, 0, first, last, 1.0f), chi2 / 2.0, 1e-4 * chi2);
}

TEST_F(Search_Test, TheCacheTakesNatTimesNrefUpToMaxPointAndStopsOneRowAbove) {
  Build();
  int first = 0, last = 0;
  for (int n = 1; n <= Max_Point / 3 + 1; ++n) {
    last = Add_Reflection(1, 0, n, 10.0f, 1.0f);
    if (first == 0) first = last;
  }
  const auto c = Run_Pattern_Calculation(1);
  const gs::Metric m = gs::Reciprocal_Metric(Run_Pattern_Calculation(1), 1);
  EXPECT_EQ(Engine_Test::Fault_Text([&] { gs::Natm_Nref_Check(c, 1, 0, first, last + 1, m); }),
            "no fault was raised");
  const std::string text = Engine_Test::Fault_Text([&] { gs::Natm_Nref_Check(c, 1, 0, first, last, m); });
  // The product in the eight columns of a value line, right after the " =>".
  EXPECT_NE(
      text.find(
          " =>W A R N I N G: Number of atoms x Reflections too big!: NATM x NREF =      39\n"),
      std::string::npos)
      << text;
  EXPECT_NE(text.find(" To overcome this problem increase MaxPOINT above NATM x NREF in kestrano.dim"),
            std::string::npos)
      << text;
}

TEST_F(Search_Test, JobTypesWithoutASearchIntensityAreRefusedByName) {
  for (const int jbt : {2, -2, 3, 7, 15}) {
    Build();
    Phase(1).JBT = jbt;
    const std::string text = Engine_Test::Fault_Text([] { gs::Check_Search_Phases(Records(), 1); });
    EXPECT_NE(text.find("has no structure factor in the global searches"), std::string::npos)
        << jbt << text;
  }
  for (const int jbt : {0, 4, -4, 6, 1, -1, 5, 10, -10}) {
    Build();
    Phase(1).JBT = jbt;
    EXPECT_EQ(Engine_Test::Fault_Text([] { gs::Check_Search_Phases(Records(), 1); }), "no fault was raised") << jbt;
  }
  // A phase not of integrated intensities is not searched: not refused.
  Build();
  Phase(1).JBT = 2;
  Phase_Pattern(1, 1).Irf = 0;
  EXPECT_EQ(Engine_Test::Fault_Text([] { gs::Check_Search_Phases(Records(), 1); }), "no fault was raised");
}

// ---- places, trial steps and the store --------------------------------------------

// Search parameter p with limits lo..hi as search parameter i.
void Search_Parameter(int i, int p, float lo, float hi) {
  Dynamic_Arrays& A = Arrays();
  A.ILI(i) = p;
  A.NUMPAR(p) = 1;
  A.VLIM1(p) = lo;
  A.VLIM2(p) = hi;
  Global().NRELL = std::max(Global().NRELL, i);
  Global().NREF_Count = std::max(Global().NREF_Count, p);
}

TEST_F(Search_Test, ATrialStepMovesEveryConstrainedPlaceByItsMultiplier) {
  Build();
  Global().NRELL = 0;
  // Parameter 1: x of Fe1 (+1) and x of O1 (-1); parameter 2: y of Mn1 and
  // the scale (phase place, not reached: atoms come first).
  Engine_Test::Refine_Atom(1, 1, 1.0f, 1);
  Engine_Test::Refine_Atom(2, 1, -1.0f, 1);
  Engine_Test::Refine_Phase(1, 1, 1, 1.0f, 2);
  Search_Parameter(1, 1, 0.0f, 1.0f);
  Search_Parameter(2, 2, 0.0f, 5.0f);
  const gs::Sa_Place_Lists lists = gs::Sa_Parameter_Map(Records(), 1, 1, 3, 0, 2);
  EXPECT_EQ(lists.count[1], 2);
  EXPECT_EQ(lists.count[2], -1);
  const float fe = Atom(1).Atom_Values[1], o = Atom(2).Atom_Values[1];
  int position = 2;
  float step = 0.05f;
  bool halved = true;
  gs::Sa_Trial_Step(Records(), 1, 1, 1, position, lists, step, halved);
  EXPECT_FALSE(halved);
  EXPECT_EQ(position, 3);
  EXPECT_FLOAT_EQ(Atom(1).Atom_Values[1], fe + 0.05f);
  EXPECT_FLOAT_EQ(Atom(2).Atom_Values[1], o - 0.05f);
  const float scale = Phase_Pattern(1, 1).Phase_Values[1];
  step = 0.5f;
  gs::Sa_Trial_Step(Records(), 1, 1, 2, position, lists, step, halved);
  EXPECT_FLOAT_EQ(Phase_Pattern(1, 1).Phase_Values[1], scale + 0.5f);
  EXPECT_EQ(position, 3);
  // Setting a parameter twice to the same value leaves its partners where
  // the first call put them.
  gs::Sa_Set_Parameter(Records(), 1, 1, 0, 3, 1, 0.3f);
  gs::Sa_Set_Parameter(Records(), 1, 1, 0, 3, 1, 0.3f);
  EXPECT_FLOAT_EQ(Atom(1).Atom_Values[1], 0.3f);
  EXPECT_FLOAT_EQ(Atom(2).Atom_Values[1], o - 0.05f - (0.3f - fe - 0.05f));
}

// The value of every parameter is read from its first place: an atom
// place before a phase place, the first atom of a constrained pair; a
// parameter with no place in the phase keeps its value, and marks left by
// an earlier pass do not hide a parameter.
TEST_F(Search_Test, GatheredValuesComeFromEachParametersFirstPlace) {
  Build();
  Global().NRELL = 0;
  Engine_Test::Refine_Atom(2, 1, -1.0f, 1);  // x of O1, then x of Fe1
  Engine_Test::Refine_Atom(1, 1, 1.0f, 1);
  Engine_Test::Refine_Phase(1, 1, 1, 1.0f, 2);  // the scale and Biso of Mn1
  Engine_Test::Refine_Atom(3, 4, 1.0f, 2);
  Engine_Test::Refine_Phase(1, 1, 2, 1.0f, 3);  // a second scale alone
  Search_Parameter(1, 1, 0.0f, 1.0f);
  Search_Parameter(2, 2, 0.0f, 5.0f);
  Search_Parameter(3, 3, 0.0f, 50.0f);
  Search_Parameter(4, 4, 0.0f, 1.0f);  // no place in the phase
  Dynamic_Arrays& A = Arrays();
  Phase_Pattern(1, 1).Phase_Values[2] = 7.5f;
  for (int p = 1; p <= 4; ++p) A.DVX(p) = -99.0f, A.IANA(p) = 1;
  gs::Sa_Gather_Values(Records(), 1, 1, 0, 3);
  EXPECT_FLOAT_EQ(A.DVX(1), Atom(1).Atom_Values[1]);
  EXPECT_FLOAT_EQ(A.DVX(2), Atom(3).Atom_Values[4]);
  EXPECT_FLOAT_EQ(A.DVX(3), 7.5f);
  EXPECT_EQ(A.DVX(4), -99.0f);
  // Atoms outside the range given are not read: the scale becomes the
  // first place of parameter 2.
  A.DVX(1) = A.DVX(2) = -99.0f;
  Phase_Pattern(1, 1).Phase_Values[1] = 4.25f;
  gs::Sa_Gather_Values(Records(), 1, 1, 0, 2);
  EXPECT_FLOAT_EQ(A.DVX(1), Atom(1).Atom_Values[1]);
  EXPECT_FLOAT_EQ(A.DVX(2), 4.25f);
}

TEST_F(Search_Test, ADomainMoveHalvesItsStepUntilItFitsAndStopsAtZero) {
  Build();
  MagDom_Record& m = MagDom_Records()[1];
  m = {};
  m.Domain_Count = 2;
  m.Population(1, 1) = 0.6f, m.Population(2, 1) = 0.4f;
  m.Population_Number(1, 1) = 1.0f, m.Population_Code(1, 1) = 1.0f;
  Phase(1).MagDom_Index = 1;
  Global().NRELL = 0;
  Search_Parameter(1, 1, 0.0f, 1.0f);
  const gs::Sa_Place_Lists lists = gs::Sa_Parameter_Map(Records(), 1, 1, 3, 0, 1);
  ASSERT_EQ(lists.count[1], -1);
  int position = 1;
  float step = 1.2f;  // 0.4 - 1.2 < 0: halved to 0.3
  bool halved = false;
  gs::Sa_Trial_Step(Records(), 1, 1, 1, position, lists, step, halved);
  EXPECT_TRUE(halved);
  EXPECT_FLOAT_EQ(step, 0.3f);
  EXPECT_FLOAT_EQ(m.Population(1, 1), 0.9f);
  EXPECT_NEAR(m.Population(2, 1), 0.1f, 1e-6f);
  // A balancing population already outside 0..1 takes no step at all.
  m.Population(2, 1) = -0.5f;
  step = 0.1f;
  gs::Sa_Trial_Step(Records(), 1, 1, 1, position, lists, step, halved);
  EXPECT_TRUE(halved);
  EXPECT_EQ(step, 0.0f);
  EXPECT_FLOAT_EQ(m.Population(1, 1), 0.9f);
  EXPECT_FLOAT_EQ(m.Population(2, 1), -0.5f);
}

TEST_F(Search_Test, TheStoreKeepsSolutionsInOrderAndTheRestoreKeepsConstraints) {
  Build();
  Global().NRELL = 0;
  Global().Nsolu = 3;
  Arrays().SOLUC.Fill(0.0f);
  // x of Fe1 drives x of O1 with multiplier -0.5; the first place has
  // multiplier -1, which the draw and the restore do not apply.
  Engine_Test::Refine_Atom(1, 1, -1.0f, 1);
  Engine_Test::Refine_Atom(2, 1, -0.5f, 1);
  Search_Parameter(1, 1, 0.2f, 0.4f);
  for (int k = 1; k <= 3; ++k) gs::Solution_RF2()[k] = gs::Sentinel_Cost;
  const auto stored = [](int slot, float x, float cost) {
    Atom(1).Atom_Values[1] = x;
    gs::Store_Solution(Records(), 1, slot, 1, 1, 0, 3, cost, 0);
  };
  stored(1, 0.25f, 30.0f);
  stored(1, 0.26f, 20.0f);  // the new best first, the old one moves down
  stored(3, 0.27f, 25.0f);  // the last position is overwritten, nothing moves
  EXPECT_EQ(gs::Solution_RF2()[1], 20.0f);
  EXPECT_EQ(gs::Solution_RF2()[2], 30.0f);
  EXPECT_EQ(gs::Solution_RF2()[3], 25.0f);
  EXPECT_FLOAT_EQ(Arrays().SOLUC(1, 1), 0.26f);
  EXPECT_FLOAT_EQ(Arrays().SOLUC(1, 2), 0.25f);
  EXPECT_FLOAT_EQ(Arrays().SOLUC(1, 3), 0.27f);
  Atom(1).Atom_Values[1] = 0.3f;
  const float o = Atom(2).Atom_Values[1];
  gs::Restore_Best_Solution(Records(), 1, 1, 0, 3);
  EXPECT_FLOAT_EQ(Atom(1).Atom_Values[1], 0.26f);
  EXPECT_FLOAT_EQ(Atom(2).Atom_Values[1], o - 0.5f * (0.26f - 0.3f));
  const std::array<int, 2> seed = {11, 12};
  Run_Services::Init_Random_Seed(seed);
  gs::Random_Configuration(Records(), 1, 1, 0, 3);
  const float drawn = Atom(1).Atom_Values[1];
  EXPECT_GE(drawn, 0.2f);
  EXPECT_LT(drawn, 0.4f);
  EXPECT_FLOAT_EQ(Atom(2).Atom_Values[1], o - 0.5f * (drawn - 0.3f));
  // With no solution to list the first slot still takes the configuration,
  // and nothing moves down.
  Global().Nsolu = 0;
  stored(1, 0.33f, 5.0f);
  EXPECT_EQ(gs::Solution_RF2()[1], 5.0f);
  EXPECT_EQ(gs::Solution_RF2()[2], 30.0f);
  EXPECT_FLOAT_EQ(Arrays().SOLUC(1, 1), 0.33f);
  EXPECT_FLOAT_EQ(Arrays().SOLUC(1, 2), 0.25f);
}

// The solution files show each stored solution in the atoms' lines and
// give the atoms their values back; a profile-matching phase of constant
// scale takes Irf 2, in the file and in its record.
TEST_F(Search_Test, SolutionFilesShowTheStoreAndKeepTheAtoms) {
  Engine_Test::Scratch_Directory scratch;
  Build();
  Run_Services::Front_End().pcr_code = "unit";
  Global().NRELL = 0;
  Global().Nsolu = 2;
  Arrays().SOLUC.Fill(0.0f);
  Engine_Test::Refine_Atom(1, 1, 1.0f, 1);
  Search_Parameter(1, 1, 0.0f, 1.0f);
  Arrays().SOLUC(1, 1) = 0.625f;
  Arrays().SOLUC(1, 2) = 0.875f;
  gs::Solution_RF2()[1] = 1.5f;
  gs::Solution_RF2()[2] = gs::Sentinel_Cost;
  Phase(1).JBT = 2;
  Phase_Pattern(1, 1).Irf = 4;
  const float x = Atom(1).Atom_Values[1];
  gs::Write_Solution_Files(Records(), 1);
  EXPECT_EQ(Atom(1).Atom_Values[1], x);
  EXPECT_EQ(Phase_Pattern(1, 1).Irf, 2);
  const auto one = Engine_Test::Read_Lines("unit1.so"), two = Engine_Test::Read_Lines("unit2.so");
  ASSERT_GT(one.size(), 8u);
  EXPECT_EQ(one[1], "!  Data for PHASE number:   1  ==> Current R_Bragg:     1.50");
  EXPECT_EQ(two[1], "!  Data for PHASE number:   1  ==> Current R_Bragg: ********");
  EXPECT_EQ(one[5].substr(24, 8), "   2   2");  // Jbt, and Irf as written
  bool shown = false;
  for (const std::string& l : one) shown = shown || l.find("0.62500") != std::string::npos;
  EXPECT_TRUE(shown);
  EXPECT_FALSE(std::filesystem::exists("unit3.so"));
}

// The phase block of a nuclear and magnetic phase whose magnetic symmetry
// follows its symbol, with vectors given as k, -k pairs and magnetic
// domains: the symbol line says so, the time reversal of the operators
// follows it, Nvk is written as minus the number of pairs, and each MAGDOM
// line takes its domain's populations and codes after its colon (one
// population per domain, or two with chirality domains).
TEST_F(Search_Test, SolutionFilesOfAMagneticPhaseWithDomains) {
  Engine_Test::Scratch_Directory scratch;
  struct Case {
    bool chirality;
    std::vector<std::string> commands;
  };
  const std::string pad(132, ' ');
  const auto padded = [&](std::string l) { return l + pad.substr(l.size()); };
  const Case cases[] = {{false,
                         {padded("MAGDOM  u,v,w :   0.53402   31.00"),
                          padded("magdom  -u,-v,w :   0.46598    0.00"), padded("MAG_MERGE")}},
                        {true,
                         {padded("MAGDOM  u,v,w,1.0 :   0.25000   0.35000   31.00   41.00"),
                          padded("MagDom -u,-v,w,1.0 :   0.15000   0.25000   51.00    0.00")}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chirality);
    Build();
    Run_Services::Front_End().pcr_code = "mag";
    Global().NRELL = 0;
    Global().Nsolu = 1;
    gs::Solution_RF2()[1] = 3.0f;
    Phase_Record& ph = Phase(1);
    ph.JBT = 10;
    ph.Isy = 0;
    ph.Mag_Mark = 1;
    ph.Nsym = 2, ph.Cen = 2;
    ph.Time_Reversal[1] = 1, ph.Time_Reversal[2] = -1, ph.Time_Reversal[3] = -1;
    ph.Nvk = 2, ph.Nvk_Pair_Flag = "Y";
    // The lines as read, with the populations before the search.
    ph.Phase_Command_Count = static_cast<int>(c.commands.size());
    for (std::size_t k = 0; k < c.commands.size(); ++k) {
      std::string l = c.commands[k];
      if (const auto colon = l.find(':'); colon != std::string::npos)
        l = l.substr(0, colon + 1) + " 0.5 0.00";
      ph.Phase_Commands[static_cast<int>(k) + 1] = l;
    }
    MagDom_Record& m = MagDom_Records()[1];
    m = {};
    m.Domain_Count = 2;
    m.Chirality = c.chirality;
    if (c.chirality) {
      m.Population(1, 1) = 0.25f, m.Population(1, 2) = 0.35f;
      m.Population(2, 1) = 0.15f, m.Population(2, 2) = 0.25f;
      m.Population_Number(1, 1) = 3, m.Population_Number(1, 2) = 4, m.Population_Number(2, 1) = 5;
      m.Population_Code(1, 1) = m.Population_Code(1, 2) = m.Population_Code(2, 1) = 1.0f;
    } else {
      m.Population(1, 1) = 0.53402f, m.Population(2, 1) = 0.46598f;
      m.Population_Number(1, 1) = 3, m.Population_Code(1, 1) = 1.0f;
    }
    ph.MagDom_Index = 1;
    gs::Write_Solution_Files(Records(), 1);
    const auto lines = Engine_Test::Read_Lines("mag1.so");
    const auto commands = std::find(lines.begin(), lines.end(), "COMMANDS");
    ASSERT_GT(lines.end() - commands, static_cast<std::ptrdiff_t>(c.commands.size()) + 1);
    EXPECT_EQ(std::vector<std::string>(
                  commands + 1, commands + 1 + static_cast<std::ptrdiff_t>(c.commands.size())),
              c.commands);
    const auto header =
        std::find(lines.begin(), lines.end(),
                  "!Nat Dis Mom Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth     ATZ   Nvk Npr More");
    ASSERT_LT(header + 1, lines.end());
    EXPECT_EQ(header[1].substr(56, 4), "  -1") << header[1];
    const auto symbol =
        std::find(lines.begin(), lines.end(), "P 1 21/c 1           Magnetic symmetry below");
    ASSERT_LT(symbol + 2, lines.end());
    EXPECT_EQ(symbol[1], "! Time Reversal Operations on Crystal Space Group");
    EXPECT_EQ(symbol[2], "  1 -1 -1");
  }
}

// The solution file of a Z-matrix molecule: the angles the set-up holds in
// radians written in the control file's degrees, and each member with its
// connectivity, so that the file pasted back builds the same molecule.
TEST_F(Search_Test, SolutionFilesKeepAZmatrixInDegreesWithItsConnectivity) {
  Engine_Test::Scratch_Directory scratch;
  Build();
  Run_Services::Front_End().pcr_code = "zmat";
  Global().NRELL = 0;
  Global().Nsolu = 1;
  gs::Solution_RF2()[1] = 2.0f;
  Phase(1).JBT = 4;
  Phase_Pattern(1, 1).Irf = 4;
  const float rad = 0.017453292f;
  const char* labels[3] = {"Q1", "Q2", "Q3"};
  for (int a = 1; a <= 3; ++a) {
    Atom_Param_Record& at = Atom(a);
    at.Atom_Label = labels[a - 1];
    at.Vek = 1, at.Mag = 3;
    at.Rigid_Angles_In_Radians = true;
  }
  auto& h = Atom(1).Atom_Values;
  h[6] = 4.0f, h[7] = 30.0f * rad, h[8] = -50.0f * rad, h[15] = 70.0f * rad;
  auto& q2 = Atom(2).Atom_Values;
  q2[6] = 1, q2[7] = 0, q2[8] = 0, q2[9] = 1.5f;
  auto& q3 = Atom(3).Atom_Values;
  q3[6] = 1, q3[7] = 2, q3[8] = 0, q3[9] = 1.4f, q3[10] = 110.0f * rad, q3[11] = 0.0f;
  gs::Write_Solution_Files(Records(), 1);
  EXPECT_EQ(Atom(3).Atom_Values[10], 110.0f * rad) << "the record keeps its radians";
  const auto lines = Engine_Test::Read_Lines("zmat1.so");
  const auto at = [&](const std::string& label) {
    const auto i = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(label + " ", 0) == 0; });
    EXPECT_NE(i, lines.end()) << label;
    return i;
  };
  const auto q1 = at("Q1");
  ASSERT_NE(q1, lines.end());
  EXPECT_NE(q1->find("   30.000  -50.000"), std::string::npos) << *q1;
  EXPECT_NE(q1[2].find("   70.000"), std::string::npos) << q1[2];
  const auto q2l = at("Q2"), q3l = at("Q3");
  ASSERT_NE(q3l, lines.end());
  EXPECT_NE(q2l->find("   1   0   0"), std::string::npos) << *q2l;
  EXPECT_NE(q3l->find("   1   2   0"), std::string::npos) << *q3l;
  EXPECT_NE(q3l[2].find("  1.40000  110.000    0.000"), std::string::npos) << q3l[2];
}

// The scene of the current structure: the colour names of the comments
// (DARKGREEN, not GREEN) turned into their values, the bond lines after the
// atoms, nothing for a phase without atoms.
TEST_F(Search_Test, TheSceneOfTheCurrentStructure) {
  Build();
  Atom(1).Atom_Comment = "# color darkgreen";
  Atom(2).Atom_Comment = "# color red BOND Fe O 0 2.2";
  Atom(3).Atom_Comment = "";
  std::vector<std::string> lines;
  {
    Engine_Test::Unit_Capture scene(41);
    gs::Sa_Scene_Current(Run_Pattern_Calculation(1), 1, 0, 41);
    lines = scene.Lines();
  }
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], "!Title: Current Structure output by Simulated Annealing");
  EXPECT_EQ(lines[1].substr(0, 7), "SPACEG ");
  EXPECT_EQ(lines[1].size(), 80u);
  EXPECT_EQ(lines[2].substr(0, 41), "CELL      7.20000     9.10000    10.30000");
  EXPECT_EQ(lines[3], "box -0.29 1.29  -0.31 1.31 -0.25 1.25");
  // The positions at columns 17, 29 and 41, two blanks, the scene part.
  EXPECT_EQ(lines[4], "Atom Fe1    Fe   0.12340     0.23110     0.34120   color  0.00 0.39 0.00 1.00");
  EXPECT_EQ(lines[5], "Atom O1     O    0.43210     0.11110     0.22220   color  1.00 0.00 0.00 1.00");
  EXPECT_EQ(lines[6], "Atom Mn1    Mn   0.70000     0.33000     0.05000  ");
  EXPECT_EQ(lines[7], "BOND Fe O 0 2.2");
  Phase(1).Nat = 0;
  Engine_Test::Unit_Capture empty(42);
  gs::Sa_Scene_Current(Run_Pattern_Calculation(1), 1, 0, 42);
  EXPECT_TRUE(empty.Lines().empty());
}

// A symmetry-mode phase: the cost's intensities are those of the atoms at
// their displaced positions (the nuclear sum of the same atoms moved by
// hand), equal to the least-squares routine's, and the displaced positions
// follow a change of amplitude at the next call.
TEST_F(Search_Test, AModePhaseIsScoredAtItsDisplacedPositions) {
  const Cost_Reference ref = Read_Reference();
  const auto [first, last] = Reference_Range(ref);
  Phase_Record& ph = Phase(1);
  const auto moved = [&](float amplitude) {
    // Fe1 by 0.8 a (0.02, 0, 0.01), O1 by 0.5 a (0, 0.03, 0).
    return std::array<std::array<float, 3>, 2>{{{0.1234f + 0.8f * amplitude * 0.02f, 0.2311f,
                                                 0.3412f + 0.8f * amplitude * 0.01f},
                                                {0.4321f, 0.1111f + 0.5f * amplitude * 0.03f, 0.2222f}}};
  };
  for (const float amplitude : {1.5f, -2.0f}) {
    SCOPED_TRACE(amplitude);
    // The reference: the nuclear phase with the atoms moved by hand.
    ph.JBT = 0;
    ph.Mode_Vectors.clear();
    ph.Mode_Amplitudes.clear();
    const auto x = moved(amplitude);
    for (int a = 0; a < 2; ++a)
      for (int k = 0; k < 3; ++k) Atom(a + 1).Atom_Values[k + 1] = x[static_cast<std::size_t>(a)][static_cast<std::size_t>(k)];
    gs::Sa_Cost(Records(), Run_Pattern_Calculation(1), 1, 0, first, last, Sum_Obs(first, last));
    std::vector<float> want;
    for (int m = first; m >= last; --m) want.push_back(Arrays().FF(m, 1));
    // The mode phase with the atoms back at their undisplaced positions.
    const auto home = moved(0.0f);
    for (int a = 0; a < 2; ++a)
      for (int k = 0; k < 3; ++k) Atom(a + 1).Atom_Values[k + 1] = home[static_cast<std::size_t>(a)][static_cast<std::size_t>(k)];
    ph.JBT = 6;
    ph.Mode_Vectors = {{.Nm = 1, .Atm = "Fe1", .Irrep = "GM1", .Coeff = 0.8f, .Vx = 0.02f, .Vy = 0, .Vz = 0.01f},
                       {.Nm = 1, .Atm = "O1", .Irrep = "GM1", .Coeff = 0.5f, .Vx = 0, .Vy = 0.03f, .Vz = 0}};
    ph.Mode_Amplitudes = {{.Amplitude = amplitude}};
    const Data_Model::Pattern_Calculation c = Run_Pattern_Calculation(1);
    c.objects.Mode_Phases[1].Done = true;  // a stale table of another amplitude
    c.objects.Mode_Phases[1].Position.assign(3, {0.5f, 0.5f, 0.5f});
    gs::Sa_Cost(Records(), c, 1, 0, first, last, Sum_Obs(first, last));
    for (int m = first; m >= last; --m) {
      const std::size_t i = static_cast<std::size_t>(first - m);
      EXPECT_NEAR(Arrays().FF(m, 1), want[i], 1e-5f * want[i] + 1e-6f) << m;
      const float s2 = Arrays().REFS(m, 4, 1) * Arrays().REFS(m, 4, 1);
      EXPECT_NEAR(gs::Sim_Sf_Terms(c, first, m, 1, ph.Nsym, ph.Nat, 0, ph.Cen, gs::Scattering_Vector(c, 1, m), s2),
                  want[i], 1e-5f * want[i] + 1e-6f) << m;
      float ls = 0;
      Structure_Factors::Object_Phase_Sf_Alt(c, m, 1, ph.Nsym, ph.Nat, 0, ph.Cen, gs::Scattering_Vector(c, 1, m), s2, ls);
      EXPECT_NEAR(ls, want[i], 2e-4f * want[i] + 1e-4f) << m;
    }
  }
}

}  // namespace
