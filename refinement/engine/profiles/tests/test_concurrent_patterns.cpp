// Two patterns of one run computed at once: the point stage of each from
// its own thread, with its own cycle state, derivative vector and normal
// equations, gives what it gives when the patterns are computed one after
// the other.  The records are shared and only read; each thread writes the
// columns of its own pattern.
#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cmath>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/data_model/calculation_records.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_calculation.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_slot.h"
#include "engine/profiles/profiles.h"
#include "engine/tests/support/calculation_fixture.h"
#include "engine/tests/support/engine_test_support.h"

namespace {

using namespace Data_Model;
namespace pf = Profiles;

// What one pattern's point stage leaves: the calculated column and the
// normal equations it added up.
struct Pattern_Outcome {
  std::vector<float> yc, bk, ff, rjac, vx;
  int points = 0;
};

// The outputs of one pattern's computation, apart from every other's.
struct Own_Outputs {
  std::vector<float> deriv, vx, rjac;
  Object_Table_Record objects;
  explicit Own_Outputs(const Dynamic_Limits& lim)
      : deriv(static_cast<std::size_t>(lim.MaxPARAM), 0.0f),
        vx(static_cast<std::size_t>(lim.MaxPARAM), 0.0f),
        rjac(static_cast<std::size_t>(lim.MaxPARAM) * static_cast<std::size_t>(lim.MaxPARAM), 0.0f),
        objects(Records().Objects) {}
};

// With `count` the stage visits every point (and runs on one thread);
// without, it runs on the threads KESTRANO_THREADS asks for.
Pattern_Outcome Compute_Pattern(int p, bool count = true) {
  Own_Outputs out(Limits());
  const Pattern_Calculation c =
      With_Own_Outputs(Run_Pattern_Calculation(p), out.deriv, out.vx, out.rjac, out.objects);
  pf::Cycle_State state;
  Pattern_Outcome o;
  if (c.pattern.Background_Tabulated) pf::Tabulate_Background(c);
  if (count)
    pf::Point_Stage(c, state, [&](int, bool) { ++o.points; });
  else
    pf::Point_Stage(c, state);
  const auto yc = c.arrays.YC.Column(p), bk = c.arrays.BK.Column(p), ff = c.arrays.FF.Column(p);
  o.yc.assign(yc.begin(), yc.begin() + c.pattern.NPTS);
  o.bk.assign(bk.begin(), bk.begin() + c.pattern.NPTS);
  o.ff.assign(ff.begin(), ff.end());
  o.rjac = out.rjac;
  o.vx = out.vx;
  return o;
}

// Forgets what a computation wrote into the run's arrays.
void Clear_Outputs() {
  Arrays().YC.Fill(0.0f);
  Arrays().BK.Fill(0.0f);
  Arrays().FF.Fill(0.0f);
}

// NaCl with its atoms (structure factors and their derivatives are
// computed) in profile `npr`.
Engine_Test::Phase_Setup Nacl_Phase(int npr) {
  return {"F m -3 m",
          {5.6402f, 5.6402f, 5.6402f, 90, 90, 90},
          {{"Na1", "Na", 0, 0, 0, 0.6f}, {"Cl1", "Cl", 0.5f, 0.5f, 0.5f, 0.8f}},
          Phase_Job::Crystal_Structure,
          npr,
          0,
          1e-4f};
}

class Concurrent_Patterns_Test : public Engine_Test::Quiet_Test<::testing::TestWithParam<int>> {
 protected:
  void SetUp() override {
    Quiet_Test::SetUp();
    // NaCl in two patterns of different wavelengths and ranges.
    const Engine_Test::Phase_Setup phase = Nacl_Phase(GetParam());
    Engine_Test::Pattern_Setup first;
    first.thmin = 20.0f, first.step = 0.01f, first.thmax = 90.0f;
    Engine_Test::Pattern_Setup second = first;
    second.lambda1 = second.lambda2 = 1.2f;
    second.thmin = 15.0f, second.step = 0.015f, second.thmax = 110.0f;
    Engine_Test::Build_Calculation(
        {phase}, {first, second},
        {.NPAT = 2, .MaxPOINT = 8000, .MaxREFLT = 400, .MaxPARAM = 40, .MaxOVERL = 60});
    for (int p = 1; p <= 2; ++p) {
      Engine_Test::Set_Points(p);
      Engine_Test::Generate_Reflections(p);
      for (int i = 1; i <= Pattern(p).NPTS; ++i) Arrays().Y(i, p) = 100.0f + 0.5f * i;
      Pattern(p).Background_Tabulated = true;
      Pattern(p).GLB_Value[Global_Slot::Bkg_Origin_Term] = 20.0f + 5.0f * p;
      // Mixed shapes: a pure Gaussian's far tail underflows.
      Phase_Pattern(1, p).Phase_Values[Phase_Slot::Shape1] = 0.4f;
      Phase_Pattern(1, p).Phase_Values[Phase_Slot::Eta0_Right] = 0.6f;
      // The axial divergence of profile 7 (the asymmetric peak that each
      // thread sets up and remembers for the points that follow).
      if (GetParam() == Profile::Tch_Pseudo_Voigt) {
        Phase_Pattern(1, p).Phase_Values[Phase_Slot::Extra1] = 0.03f;
        Phase_Pattern(1, p).Phase_Values[Phase_Slot::Extra2] = 0.02f;
      }
      Engine_Test::Refine_Phase(1, p, Phase_Slot::Scale);
      Engine_Test::Refine_Phase(1, p, Phase_Slot::U);
      Engine_Test::Refine_Phase(1, p, Phase_Slot::X);
      Engine_Test::Refine_Global(p, Global_Slot::Zero);
      Engine_Test::Refine_Global(p, Global_Slot::Bkg_Origin_Term);
    }
    // The atoms' parameters are shared by both patterns.
    Engine_Test::Refine_Atom(1, 4);
    Engine_Test::Refine_Atom(2, 4);
    Global().ICRYG = 0;
    for (int p = 1; p <= 2; ++p) pf::Order_Contributing_Reflections(p, Pattern(p).NPTS);
  }
};

TEST_P(Concurrent_Patterns_Test, TwoThreadsGiveWhatOneAfterTheOtherGives) {
  std::vector<Pattern_Outcome> serial;
  for (int p = 1; p <= 2; ++p) serial.push_back(Compute_Pattern(p));
  Clear_Outputs();

  std::vector<Pattern_Outcome> concurrent(2);
  {
    std::thread a([&] { concurrent[0] = Compute_Pattern(1); });
    std::thread b([&] { concurrent[1] = Compute_Pattern(2); });
    a.join();
    b.join();
  }

  for (int p = 0; p < 2; ++p) {
    const Pattern_Outcome& s = serial[static_cast<std::size_t>(p)];
    const Pattern_Outcome& t = concurrent[static_cast<std::size_t>(p)];
    ASSERT_GT(s.points, 0) << p + 1;
    // The patterns are not empty and their sums are not trivial.
    float peak = 0.0f;
    for (float y : s.yc) peak = std::max(peak, y);
    EXPECT_GT(peak, 1.0f) << p + 1;
    EXPECT_TRUE(std::any_of(s.vx.begin(), s.vx.end(), [](float v) { return v != 0.0f; })) << p + 1;
    EXPECT_TRUE(std::none_of(s.vx.begin(), s.vx.end(), [](float v) { return std::isnan(v); }))
        << p + 1;
    EXPECT_EQ(t.points, s.points) << p + 1;
    EXPECT_EQ(t.yc, s.yc) << p + 1;
    EXPECT_EQ(t.bk, s.bk) << p + 1;
    EXPECT_EQ(t.ff, s.ff) << p + 1;
    EXPECT_EQ(t.vx, s.vx) << p + 1;
    EXPECT_EQ(t.rjac, s.rjac) << p + 1;
  }
  // Two different patterns: the second is not a copy of the first.
  EXPECT_NE(serial[0].yc, serial[1].yc);
}

// The points of one pattern on 1, 3 and 4 threads: the same bits of the
// calculated pattern and of the normal equations (the chunks' sums are
// added in the chunks' order whatever thread computed them), and the same
// as the stage that visits every point.
TEST_P(Concurrent_Patterns_Test, PointsOnSeveralThreadsGiveTheBitsOfOne) {
  const Pattern_Outcome visited = Compute_Pattern(2);
  std::vector<Pattern_Outcome> runs;
  for (const char* threads : {"1", "3", "4"}) {
    Clear_Outputs();
    const Engine_Test::Env_Setting count{"KESTRANO_THREADS", threads};
    runs.push_back(Compute_Pattern(2, false));
  }
  EXPECT_TRUE(std::any_of(visited.vx.begin(), visited.vx.end(), [](float v) { return v != 0.0f; }));
  for (const Pattern_Outcome& r : runs) {
    EXPECT_EQ(r.yc, visited.yc);
    EXPECT_EQ(r.vx, visited.vx);
    EXPECT_EQ(r.rjac, visited.rjac);
    EXPECT_EQ(r.ff, visited.ff);
  }
}

// A pattern long enough that the stage counts its points and lays out its
// profiles by blocks on the threads: the same points, profile table and
// sums on 1 and 4 threads as when every point is visited in order.
class Long_Pattern_Test : public Engine_Test::Quiet_Test<::testing::Test> {
 protected:
  void SetUp() override {
    Quiet_Test::SetUp();
    Engine_Test::Phase_Setup phase = Nacl_Phase(Profile::Pseudo_Voigt);
    // Atoms enough that the peak parameters go to the threads.
    for (int a = 1; a <= 6; ++a)
      phase.sites.push_back({"O" + std::to_string(a), "O", 0.03f * a, 0.05f * a, 0.07f * a, 0.5f});
    Engine_Test::Pattern_Setup pattern;
    pattern.thmin = 10.0f, pattern.step = 0.001f, pattern.thmax = 150.0f;
    Engine_Test::Build_Calculation(
        {phase}, {pattern},
        {.NPAT = 1, .MaxPOINT = 141000, .MaxREFLT = 400, .MaxPARAM = 40, .MaxOVERL = 60});
    Engine_Test::Set_Points(1);
    Engine_Test::Generate_Reflections(1);
    for (int i = 1; i <= Pattern(1).NPTS; ++i) Arrays().Y(i, 1) = 100.0f + 0.001f * i;
    Pattern(1).GLB_Value[Global_Slot::Bkg_Origin_Term] = 20.0f;
    Phase_Pattern(1, 1).Phase_Values[Phase_Slot::Shape1] = 0.4f;
    Engine_Test::Refine_Phase(1, 1, Phase_Slot::Scale);
    Engine_Test::Refine_Phase(1, 1, Phase_Slot::W);
    Engine_Test::Refine_Global(1, Global_Slot::Zero);
    Engine_Test::Refine_Atom(2, 4);
    Global().ICRYG = 0;
    // Points between the peaks have no reflections and are left out of
    // the stage; an excluded region leaves out more.
    Pattern(1).NEXCRG = 1;
    Pattern(1).Excl_Low[1] = 60.0f;
    Pattern(1).Excl_High[1] = 61.5f;
    pf::Order_Contributing_Reflections(1, Pattern(1).NPTS);
  }
  // The point stage of the pattern into `out` and `state`: visiting every
  // point in order on this thread, or on the threads.
  static Pattern_Calculation Stage(bool visit, Own_Outputs& out, pf::Cycle_State& state) {
    const Pattern_Calculation c =
        With_Own_Outputs(Run_Pattern_Calculation(1), out.deriv, out.vx, out.rjac, out.objects);
    if (visit)
      pf::Point_Stage(c, state, [](int, bool) {});
    else
      pf::Point_Stage(c, state);
    return c;
  }
};

// What the peak parameters of a stage leave for one reflection: its
// position, widths, shape, intensity and amplitudes in the arrays, and the
// derivative coefficients the stage stored for it.
struct Reflection_Outcome {
  std::vector<float> arrays;
  std::vector<std::pair<int, float>> terms;
  bool operator==(const Reflection_Outcome&) const = default;
};

std::vector<Reflection_Outcome> Reflections_Of(const pf::Cycle_State& state, int p) {
  std::vector<Reflection_Outcome> out;
  const Dynamic_Arrays& A = Arrays();
  for (std::size_t r = 1; r <= state.stored_terms.size(); ++r) {
    const int k = static_cast<int>(r);
    Reflection_Outcome o;
    o.arrays = {A.REFS(k, 1, p), A.REFS(k, 2, p), A.REFS(k, 4, p), A.HALFG(k, p),
                A.HALFL(k, p),   A.GAM(k, p),     A.FF(k, p),      A.CORR(k, p),
                A.ASFA(k, p),    A.BSFA(k, p)};
    for (const auto& t : state.stored_terms[r - 1]) o.terms.emplace_back(t.number, t.value);
    out.push_back(std::move(o));
  }
  return out;
}

TEST_F(Long_Pattern_Test, ItsPointsOnSeveralThreadsGiveTheBitsOfOne) {
  ASSERT_GT(Pattern(1).NPTS, 512 * 256);
  struct Outcome {
    pf::Point_Profiles profiles;
    std::vector<float> yc, vx, rjac;
    std::vector<Reflection_Outcome> reflections;
  };
  const auto compute = [](bool visit) {
    Own_Outputs out(Limits());
    pf::Cycle_State state;
    const Pattern_Calculation c = Stage(visit, out, state);
    const auto yc = c.arrays.YC.Column(1);
    Outcome o{state.profiles.at(1), {yc.begin(), yc.begin() + c.pattern.NPTS}, out.vx, out.rjac,
              Reflections_Of(state, 1)};
    return o;
  };
  const Outcome visited = compute(true);
  // Enough reflections that their peak parameters go to the threads, each
  // with derivative terms.
  ASSERT_GE(visited.reflections.size(), 16u);
  for (const Reflection_Outcome& r : visited.reflections) EXPECT_FALSE(r.terms.empty());
  // Not a trivial pattern: points without reflections, profiles and sums.
  const auto& first = visited.profiles.first;
  EXPECT_GT(std::count(first.begin(), first.end(), 0), 1000);
  EXPECT_GT(visited.profiles.value.size(), 10000u);
  EXPECT_TRUE(std::any_of(visited.vx.begin(), visited.vx.end(), [](float v) { return v != 0.0f; }));
  // More threads than cores as well: the chunks' sums added in order
  // whichever thread finishes when.
  for (const char* threads : {"1", "4", "24"}) {
    Clear_Outputs();
    const Engine_Test::Env_Setting count{"KESTRANO_THREADS", threads};
    const Outcome r = compute(false);
    EXPECT_EQ(r.profiles.offset, visited.profiles.offset) << threads;
    EXPECT_EQ(r.profiles.first, visited.profiles.first) << threads;
    EXPECT_EQ(r.profiles.last, visited.profiles.last) << threads;
    EXPECT_EQ(r.profiles.value, visited.profiles.value) << threads;
    EXPECT_EQ(r.yc, visited.yc) << threads;
    EXPECT_EQ(r.vx, visited.vx) << threads;
    EXPECT_EQ(r.rjac, visited.rjac) << threads;
    EXPECT_EQ(r.reflections, visited.reflections) << threads;
  }
}

// A stage that keeps its tables from the call before: the blocks of points
// whose KR changed (an excluded region moved, then the points without
// reflections taken in with a tabulated background) are laid out anew, the
// others kept, and everything is as a stage of a new state makes it.
TEST_F(Long_Pattern_Test, TablesKeptFromTheLastCallGiveTheBitsOfNewOnes) {
  const Engine_Test::Env_Setting count{"KESTRANO_THREADS", "4"};
  const int npts = Pattern(1).NPTS;
  const auto kr_now = [&] {
    const auto column = Arrays().KR.Column(1);
    return std::vector<KR_Code>(column.begin(), column.begin() + npts);
  };
  pf::Cycle_State kept;
  {
    Own_Outputs out(Limits());
    Stage(false, out, kept);
  }
  const std::vector<KR_Code> before = kr_now();
  const std::function<void()> changes[] = {[] {
                                             Pattern(1).Excl_Low[1] = 80.0f;
                                             Pattern(1).Excl_High[1] = 80.7f;
                                             pf::Order_Contributing_Reflections(1, Pattern(1).NPTS);
                                           },
                                           [] {
                                             Pattern(1).Background_Tabulated = true;
                                             pf::Tabulate_Background(Run_Pattern_Calculation(1));
                                           }};
  for (const auto& change : changes) {
    change();
    Own_Outputs kept_out(Limits()), new_out(Limits());
    pf::Cycle_State fresh;
    const Pattern_Calculation c = Stage(false, kept_out, kept);
    const auto yc = c.arrays.YC.Column(1);
    const std::vector<float> kept_yc(yc.begin(), yc.begin() + npts);
    Stage(false, new_out, fresh);
    EXPECT_EQ(kept_yc, std::vector<float>(yc.begin(), yc.begin() + npts));
    const pf::Point_Profiles &a = kept.profiles.at(1), &b = fresh.profiles.at(1);
    EXPECT_EQ(a.offset, b.offset);
    EXPECT_EQ(a.first, b.first);
    EXPECT_EQ(a.last, b.last);
    EXPECT_EQ(a.block_value, b.block_value);
    EXPECT_EQ(a.value, b.value);
    EXPECT_EQ(kept_out.vx, new_out.vx);
    EXPECT_EQ(kept_out.rjac, new_out.rjac);
    EXPECT_EQ(kept.points_used, fresh.points_used);
    EXPECT_EQ(kept.points_bragg, fresh.points_bragg);
  }
  // The region moved changed the KR of a few blocks only.
  const std::vector<KR_Code> after = kr_now();
  std::size_t changed = 0, blocks = 0;
  for (std::size_t from = 0; from < after.size(); from += pf::Normal_Block_Rows, ++blocks) {
    const std::size_t to = std::min(after.size(), from + pf::Normal_Block_Rows);
    changed += !std::equal(after.begin() + from, after.begin() + to, before.begin() + from);
  }
  EXPECT_GT(changed, 0u);
  EXPECT_LT(changed, blocks / 10);
}

// The reflections that reach each point, worked out on the threads by
// blocks of points: the same KR on 1 and 4 threads, and a reflection's
// window is that of the points it reaches (the first and last reflection
// of a point bound every reflection whose window holds it).
TEST_F(Long_Pattern_Test, ItsContributingReflectionsOnSeveralThreadsAreThoseOfOne) {
  const int npts = Pattern(1).NPTS, maxreflt = Limits().MaxREFLT;
  const auto kr_of = [&](const char* threads) {
    const Engine_Test::Env_Setting count{"KESTRANO_THREADS", threads};
    Arrays().KR.Fill(-1);
    pf::Order_Contributing_Reflections(1, npts);
    const auto column = Arrays().KR.Column(1);
    return std::vector<KR_Code>(column.begin(), column.begin() + npts);
  };
  const std::vector<KR_Code> one = kr_of("1"), four = kr_of("4");
  EXPECT_EQ(four, one);
  // Points of several reflections, points of none and the excluded region.
  int overlapped = 0, empty = 0, excluded = 0;
  for (const KR_Code kr : one) {
    const auto [first, last] = Unpack_KR(kr, maxreflt);
    overlapped += first != 0 && last > first;
    empty += kr == 0;
    excluded += Excluded_KR(kr, maxreflt);
  }
  EXPECT_GT(overlapped, 1000);
  EXPECT_GT(empty, 1000);
  EXPECT_EQ(excluded, static_cast<int>(std::lround(1.5f / Pattern(1).Step)) + 1);
}

// Peaks of axial divergence (profile 7 below 2theta 120): each thread sets
// up and remembers its own asymmetric peak, so that the points of one
// thread do not take the peak another thread set up.
TEST_F(Long_Pattern_Test, ItsAsymmetricPeaksOnSeveralThreadsGiveTheBitsOfOne) {
  Phase_Pattern(1, 1).Npr = Profile::Tch_Pseudo_Voigt;
  Phase_Pattern(1, 1).Phase_Values[Phase_Slot::Extra1] = 0.03f;
  Phase_Pattern(1, 1).Phase_Values[Phase_Slot::Extra2] = 0.02f;
  Pattern(1).AsyLim = 120.0f;
  const auto yc_of = [](bool visit) {
    Own_Outputs out(Limits());
    pf::Cycle_State state;
    const Pattern_Calculation c = Stage(visit, out, state);
    const auto yc = c.arrays.YC.Column(1);
    return std::pair{std::vector<float>(yc.begin(), yc.begin() + c.pattern.NPTS), out.rjac};
  };
  const auto in_order = yc_of(true);
  for (int run = 0; run < 3; ++run) {
    const Engine_Test::Env_Setting count{"KESTRANO_THREADS", "4"};
    EXPECT_EQ(yc_of(false), in_order) << run;
  }
}

// Negative widths: the peak parameters computed apart on the threads list
// them, and raise the pattern's flags, as those computed in order do.
TEST_F(Long_Pattern_Test, NegativeWidthsOnSeveralThreadsAreListedInOrder) {
  Phase_Pattern(1, 1).Phase_Values[Phase_Slot::W] = -0.02f;
  const auto compute = [](bool visit) {
    std::pair<std::vector<std::string>, int> o;
    Engine_Test::Unit_Capture listing(pf::Listing_Unit());
    Own_Outputs out(Limits());
    pf::Cycle_State state;
    const Pattern_Calculation c = Stage(visit, out, state);
    o.first = listing.Lines();
    o.second = state.negative_gauss;
    return o;
  };
  const auto in_order = compute(true);
  // Some reflections but not all: the low-angle ones.
  ASSERT_GT(in_order.first.size(), 1u);
  EXPECT_NE(in_order.first.front().find("Square of FWHM(G) < 0"), std::string::npos);
  EXPECT_EQ(in_order.second, -1);
  const Engine_Test::Env_Setting count{"KESTRANO_THREADS", "4"};
  EXPECT_EQ(compute(false), in_order);
}

INSTANTIATE_TEST_SUITE_P(Profiles, Concurrent_Patterns_Test,
                         ::testing::Values(Profile::Pseudo_Voigt, Profile::Tch_Pseudo_Voigt,
                                           Profile::Split_Pseudo_Voigt),
                         [](const auto& p) { return "Npr" + std::to_string(p.param); });

}  // namespace

// The point stage's threads: KESTRANO_THREADS when it holds a count, else
// the cores the process may run on (under taskset, fewer than the
// machine's processors).
TEST(Point_Stage_Thread_Count, TheVariableOrTheCoresGiveTheCount) {
  cpu_set_t cores;
  ASSERT_EQ(::sched_getaffinity(0, sizeof cores, &cores), 0);
  const int processors = CPU_COUNT(&cores);
  struct Case {
    std::optional<std::string> variable;
    int expected;
  };
  for (const Case& c : std::vector<Case>{
           {std::nullopt, processors}, {"5", 5}, {"none", processors}, {"0", processors}}) {
    SCOPED_TRACE(c.variable.value_or("(unset)"));
    const Engine_Test::Env_Setting count{"KESTRANO_THREADS", c.variable};
    EXPECT_EQ(Profiles::Point_Stage_Threads(), c.expected);
  }
}

namespace {

// A table allocator that counts its buffers and the elements it constructs
// from a value (the copies a growing vector makes of its old elements).
struct Table_Counts {
  int buffers = 0, copies = 0;
};
template <class T>
struct Counting_Allocator : Profiles::Table_Allocator<T> {
  template <class U>
  struct rebind {
    using other = Counting_Allocator<U>;
  };
  explicit Counting_Allocator(Table_Counts* c) : counts(c) {}
  template <class U>
  Counting_Allocator(const Counting_Allocator<U>& o) noexcept : counts(o.counts) {}
  T* allocate(std::size_t n) {
    ++counts->buffers;
    return std::allocator<T>().allocate(n);
  }
  void deallocate(T* p, std::size_t n) { std::allocator<T>().deallocate(p, n); }
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class A, class... Args>
  void construct(U* p, A&& a, Args&&... args) {
    ++counts->copies;
    ::new (static_cast<void*>(p)) U(std::forward<A>(a), std::forward<Args>(args)...);
  }
  bool operator==(const Counting_Allocator& o) const { return counts == o.counts; }
  Table_Counts* counts;
};

}  // namespace

// The profile values of a point stage are all written anew after each
// sizing: a table that grows past its buffer copies none of its old values
// and takes a buffer with room for the next cycles' few more; one that
// shrinks or grows within its room keeps its buffer.
TEST(Point_Stage_Tables, RewrittenTablesGrowWithoutCopying) {
  Table_Counts counts;
  std::vector<float, Counting_Allocator<float>> table{Counting_Allocator<float>(&counts)};
  struct Step {
    std::size_t size;
    int buffers;  // taken so far
  };
  for (const Step& s : std::vector<Step>{{100000, 1},
                                         {100000 + 12000, 1},  // within the eighth to spare
                                         {90000, 1},
                                         {100000 + 12500, 1},
                                         {100000 + 12501, 2},
                                         {400000, 3},
                                         {0, 3},
                                         {440000, 3}}) {
    SCOPED_TRACE(s.size);
    Profiles::Resize_Rewritten(table, s.size);
    EXPECT_EQ(table.size(), s.size);
    EXPECT_EQ(counts.buffers, s.buffers);
    EXPECT_GE(table.capacity(), s.size);
    // Every value written, as the stage writes them.
    std::fill(table.begin(), table.end(), 1.0f);
  }
  EXPECT_EQ(counts.copies, 0);
}

// The chunks of a loop over the points, taken in order (For_Each_Chunk) or
// from each thread's range first (For_Each_Point_Chunk): every item once,
// in whole chunks, on one thread and on more, with a pool of helpers larger
// than the call asks for, and a loop too short for more than one thread.
TEST(Point_Chunks, EveryItemIsTakenOnceInWholeChunks) {
  struct Case {
    std::size_t items, chunk, per_thread;
  };
  const std::vector<Case> cases{{0, 256, 64},          {1, 256, 64},      {255, 256, 1},
                                {256, 256, 1},         {257, 256, 1},     {131072 + 37, 256, 64},
                                {600000, 256, 64},     {600000, 8192, 4}, {5000, 1, 1},
                                {64 * 256 * 3, 256, 64}};
  using Loop = void (*)(std::size_t, const std::function<void(std::size_t, std::size_t)>&,
                        std::size_t, std::size_t);
  const std::pair<const char*, Loop> loops[] = {{"in order", &pf::For_Each_Chunk},
                                                {"by ranges", &pf::For_Each_Point_Chunk}};
  for (const char* threads : {"24", "3", "8", "2", "1"}) {
    const Engine_Test::Env_Setting count{"KESTRANO_THREADS", threads};
    for (const auto& [name, loop] : loops)
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(name) + ", " + threads + " threads, " + std::to_string(c.items) +
                     " items by " + std::to_string(c.chunk));
        std::vector<std::atomic<int>> taken(c.items);
        std::atomic<int> misplaced{0};
        loop(
            c.items,
            [&](std::size_t from, std::size_t to) {
              if (from % c.chunk != 0 || to != std::min(c.items, from + c.chunk)) ++misplaced;
              for (std::size_t i = from; i < to; ++i) ++taken[i];
            },
            c.chunk, c.per_thread);
        EXPECT_EQ(misplaced.load(), 0);
        std::size_t once = 0;
        for (const std::atomic<int>& t : taken) once += t.load() == 1;
        EXPECT_EQ(once, c.items);
      }
  }
}

// Every helper a loop asks for comes, whether it slept or was still awake
// from the call before: each chunk waits until as many distinct threads as
// the loop takes have entered one, so a helper left asleep holds the call
// (the first wait gives up after a minute and the others then at once, so
// that such a fault fails the test instead of hanging it).  Calls of growing and shrinking counts in a row.
TEST(Point_Chunks, EveryHelperTheLoopAsksForComes) {
  for (int round = 0; round < 40; ++round)
    for (int threads : {2, 8, 3, 1, 7, 16, 4, 8, 2}) {
      SCOPED_TRACE(std::to_string(threads) + " threads, round " + std::to_string(round));
      const Engine_Test::Env_Setting count{"KESTRANO_THREADS", std::to_string(threads)};
      const std::size_t asked = std::min<std::size_t>(
          static_cast<std::size_t>(pf::Point_Stage_Threads()), 64);
      std::mutex lock;
      std::condition_variable all_in;
      std::set<std::thread::id> ids;
      bool gave_up = false;
      pf::For_Each_Chunk(
          64,
          [&](std::size_t, std::size_t) {
            std::unique_lock held(lock);
            ids.insert(std::this_thread::get_id());
            if (ids.size() >= asked) all_in.notify_all();
            if (!all_in.wait_for(held, std::chrono::minutes(1),
                                 [&] { return ids.size() >= asked || gave_up; })) {
              gave_up = true;  // the chunks after this one do not wait
              all_in.notify_all();
            }
          },
          1, 1);
      ASSERT_FALSE(gave_up) << ids.size() << " of " << asked << " threads came";
      EXPECT_EQ(ids.size(), asked);
    }
}

// On one thread the chunks by ranges come in order, as those of the loop
// in order; a body that fails in a chunk of another thread's range stops
// the loop with its fault, and no chunk is taken twice.
TEST(Point_Chunks, RangesInOrderOnOneThreadAndAFaultStopsEveryThread) {
  constexpr std::size_t Items = 600000, Chunk = 256;
  {
    const Engine_Test::Env_Setting count{"KESTRANO_THREADS", "1"};
    std::vector<std::size_t> order;
    pf::For_Each_Point_Chunk(Items, [&](std::size_t from, std::size_t) { order.push_back(from); });
    ASSERT_EQ(order.size(), (Items + Chunk - 1) / Chunk);
    for (std::size_t k = 0; k < order.size(); ++k) ASSERT_EQ(order[k], k * Chunk);
  }
  for (const char* threads : {"1", "8"}) {
    SCOPED_TRACE(threads);
    const Engine_Test::Env_Setting count{"KESTRANO_THREADS", threads};
    std::vector<std::atomic<int>> taken((Items + Chunk - 1) / Chunk);
    // A chunk in the range of the fifth of eight threads.
    const std::size_t bad = taken.size() * 5 / 8 + 3;
    EXPECT_THROW(pf::For_Each_Point_Chunk(Items,
                                          [&](std::size_t from, std::size_t) {
                                            ++taken[from / Chunk];
                                            if (from / Chunk == bad)
                                              throw std::range_error("bad chunk");
                                          }),
                 std::range_error);
    EXPECT_EQ(taken[bad].load(), 1);
    for (const std::atomic<int>& t : taken) EXPECT_LE(t.load(), 1);
  }
}
