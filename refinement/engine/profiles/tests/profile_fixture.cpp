// What the profile and cycle tests share.
#include "engine/profiles/tests/profile_fixture.h"
#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/profiles/engine_profiles_internal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/run/front_end_state.h"
#include "engine/run/run_fault.h"
#include "engine/run_driver/run_driver.h"
#include "engine/run_services/message_sink.h"

namespace Profile_Test {

// Checks the analytic derivatives of the calculated pattern against central differences of that
// pattern. A calculation, built from a small cubic cell or read by a whole run, lives in shared
// records; a shift is written into those records, the points are swept again, and the two shifted
// patterns are subtracted. Parameters have to be registered before a sweep, since their count
// sizes the derivative rows, and the reflections of each point (KR) must already be in place.
// Indices in the records count from 1, those of the sweep's vectors from 0.
void Build_Cubic_Pattern(int npr, int jbt, float thmin, float step, float thmax, float wdt) {
  Engine_Test::Phase_Setup phase{
      "F m -3 m",
      {5.6402f, 5.6402f, 5.6402f, 90, 90, 90},
      {{"Na1", "Na", 0, 0, 0, 0.6f}, {"Cl1", "Cl", 0.5f, 0.5f, 0.5f, 0.8f}},
      jbt,
      npr,
      0,
      1e-4f};
  Engine_Test::Pattern_Setup pattern;
  pattern.thmin = thmin;
  pattern.step = step;
  pattern.thmax = thmax;
  pattern.wdt = wdt;
  Engine_Test::Build_Calculation(
      {phase}, {pattern},
      {.NPAT = 1, .MaxPOINT = 40000, .MaxREFLT = 600, .MaxPARAM = 80, .MaxOVERL = 200});
  Engine_Test::Set_Points(1);
  Engine_Test::Generate_Reflections(1);
  const int nref = Profiles::Pattern_Reflection_Count(1);
  for (int r = 1; r <= nref; ++r) Arrays().FF(r, 1) = 1000.0f;
  Global().ICRYG = 0;
}

// A new cycle state for every sweep keeps tables of an earlier sweep from hiding a shifted value.
Sweep Run_Sweep(bool derivatives) {
  Dynamic_Arrays& A = Arrays();
  const Pattern_Record& pr = Pattern(1);
  const int N = Global().NREF_Count;
  Profiles::Cycle_State state;
  Sweep s;
  s.yc.assign(static_cast<std::size_t>(pr.NPTS), 0.0f);
  if (derivatives)
    s.deriv.assign(static_cast<std::size_t>(pr.NPTS),
                   std::vector<float>(static_cast<std::size_t>(N)));
  const Pattern_Calculation c = Run_Pattern_Calculation(1);
  if (pr.Background_Tabulated) Profiles::Tabulate_Background(c);
  Profiles::Point_Stage(c, state, [&](int i, bool with_reflections) {
    // Points skipped here keep the zeros assigned above, in the shifted sweeps as in the base one.
    if (!with_reflections && !pr.Background_Tabulated) return;
    s.yc[static_cast<std::size_t>(i - 1)] = A.YC(i, 1) + Profiles::Background_At_Point(i, 1);
    // DERIV has no point index and holds the current point's row, so it is copied before the stage
    // moves on.
    if (derivatives)
      for (int q = 1; q <= N; ++q)
        s.deriv[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(q - 1)] = A.DERIV(q);
  });
  return s;
}

// Works from KR and the widths as the last sweep left them, so a sweep has to come first.
std::vector<int> Core_Points() {
  const Dynamic_Arrays& A = Arrays();
  const Pattern_Record& pr = Pattern(1);
  const Phase_Pattern_Record& pp = Phase_Pattern(1, 1);
  const int maxreflt = Limits().MaxREFLT;
  std::vector<int> out;
  for (int i = 1; i <= pr.NPTS; ++i) {
    const KR_Code kr = A.KR(i, 1);
    const auto [first, last] = Unpack_KR(kr, maxreflt);
    if (Excluded_KR(kr, maxreflt) || first == 0) continue;
    bool core = true;
    for (int k = first; k <= last && core; ++k) {
      // The window lies about the peak as the displacements place it.
      const float delta = A.TXV(i, 1) - Profiles::Peak_Position(pr, pp, A.REFS(k, 2, 1));
      // Profile 11 has a width of its own on the high-angle side of the peak, held in HALFL.
      const float H = delta > 0.0f && pp.Npr == 11 ? A.HALFL(k, 1) : A.REFS(k, 1, 1);
      // x is the distance from the peak as a fraction of the window. With H = 0.1 and Wdt = 10 the
      // window is 1 degree: a point 0.95 away is dropped, those at 0.85 and 1.2 are kept.
      const float x = std::abs(delta) / (H * pr.Wdt);
      core = x < 0.9f || x > 1.1f;
    }
    if (core) out.push_back(i);
  }
  return out;
}

Difference Compare(int number, const std::function<void(float)>& move, float step, bool weighted) {
  const Sweep base = Run_Sweep(true);
  // Chosen once, before any shift, so that both shifted patterns are compared at the same points.
  const std::vector<int> core = Core_Points();
  move(step);
  const Sweep up = Run_Sweep(false);
  // Goes from +step to -step in one move; the last move returns to the start. A value of 0.50 with
  // step 0.01 passes through 0.51, 0.49 and 0.50.
  move(-2.0f * step);
  const Sweep down = Run_Sweep(false);
  move(step);
  Difference d;
  double sum_fd = 0, sum_an = 0, sum_abs = 0;
  for (int i : core) {
    const std::size_t n = static_cast<std::size_t>(i - 1);
    const double fd = (static_cast<double>(up.yc[n]) - down.yc[n]) / (2.0 * step);
    const double an = base.deriv[n][static_cast<std::size_t>(number - 1)];
    // Weights between 0.5 and 1.5 that vary from point to point, so that slopes of opposite sign
    // on the two flanks of a peak do not simply cancel.
    const double w = 1.0 + 0.5 * std::sin(0.37 * i);
    sum_fd += w * fd;
    sum_an += w * an;
    sum_abs += w * std::abs(an);
    d.worst = std::max(d.worst, std::abs(fd - an));
    d.largest = std::max(d.largest, std::abs(an));
  }
  // The sum of absolute derivatives becomes the scale, so worst / largest is still a relative
  // error.
  if (weighted) {
    d.worst = std::abs(sum_fd - sum_an);
    d.largest = sum_abs;
  }
  return d;
}

// The slot is captured by value, so the returned function may outlive `p`; the record is looked up
// at each call.
std::function<void(float)> Mover(const Parameter& p) {
  switch (p.kind) {
    case Kind::Phase:
      return [slot = p.slot](float d) { Phase_Pattern(1, 1).Phase_Values[slot] += d; };
    case Kind::Global:
      return [slot = p.slot](float d) { Pattern(1).GLB_Value[slot] += d; };
    case Kind::Atom:
      return [p](float d) { Atom(p.atom).Atom_Values[p.slot] += d; };
    case Kind::Metric:
      return [](float d) {
        for (int s = 6; s <= 8; ++s) Phase_Pattern(1, 1).Phase_Values[s] += d;
      };
    case Kind::Vector:
      return [slot = p.slot](float d) { Phase(1).Kvec_Values(1, slot) += d; };
  }
  return {};
}

int Refine(const Parameter& p) {
  switch (p.kind) {
    case Kind::Phase:
      return Engine_Test::Refine_Phase(1, 1, p.slot);
    case Kind::Global:
      return Engine_Test::Refine_Global(1, p.slot);
    case Kind::Atom:
      return Engine_Test::Refine_Atom(p.atom, p.slot);
    case Kind::Metric: {
      // The number given to slot 6 is passed on for slots 7 and 8, which makes the three cell
      // edges one parameter, as Mover shifts them.
      const int n = Engine_Test::Refine_Phase(1, 1, 6);
      Engine_Test::Refine_Phase(1, 1, 7, 1.0f, n);
      Engine_Test::Refine_Phase(1, 1, 8, 1.0f, n);
      return n;
    }
    case Kind::Vector:
      return Engine_Test::Refine_Vector(1, 1, p.slot);
  }
  return 0;
}

void Run_In_Process(const std::string& code, const std::function<void()>& at_set_up) {
  Run_Services::Message_Sink::Set_Echo(false);
  Run_Services::Front_End().pcr_code = code;
  Run_Services::Front_End().data_name[1] = code;
  Run_Services::Front_End().data_ext[1].clear();
  Run_Driver::Run_Driver_Hooks().Stage_Done = [&](Run_Driver::Run_Stage stage) {
    // The run goes on after this call, so `at_set_up` must leave the records fit for the cycles
    // that follow.
    if (stage == Run_Driver::Run_Stage::Set_Up) at_set_up();
  };
  // Starting as Abnormal makes a caught fault fail the final check too.
  Run_Driver::Run_End end = Run_Driver::Run_End::Abnormal;
  try {
    end = Run_Driver::Run_Refinement();
  } catch (const Run_Services::Run_Fault& f) {
    ADD_FAILURE() << "the run stopped: " << f.Box_Text;
  }
  // The hook refers to this call's arguments and must not outlast them.
  Run_Driver::Run_Driver_Hooks().Stage_Done = nullptr;
  EXPECT_EQ(end, Run_Driver::Run_End::Normal);
}

// The pointers lead into the live records, so writing through them shifts the calculation itself.
// A value tied to others by one number appears as its own entry.
std::vector<std::pair<float*, float>> Values_Of_Parameter(int number) {
  std::vector<std::pair<float*, float>> out;
  for (int a = 1; a <= Data_Model::Phase(1).Nat; ++a) {
    Data_Model::Atom_Param_Record& at = Data_Model::Atom(a);
    for (int k = 1; k <= at.Atom_Values.size(); ++k)
      if (at.Atom_Numbers[k] == number) out.push_back({&at.Atom_Values[k], at.Atom_Codes[k]});
  }
  Data_Model::Phase_Pattern_Record& pp = Data_Model::Phase_Pattern(1, 1);
  for (int k = 1; k <= pp.Phase_Values.size(); ++k)
    if (pp.Phase_Numbers[k] == number) out.push_back({&pp.Phase_Values[k], pp.Phase_Codes[k]});
  Data_Model::Pattern_Record& pr = Data_Model::Pattern(1);
  for (int k = 1; k <= pr.GLB_Value.size(); ++k)
    if (pr.GLB_Number[k] == number) out.push_back({&pr.GLB_Value[k], pr.GLB_Code[k]});
  Data_Model::Phase_Record& ph = Data_Model::Phase(1);
  for (int v = 1; v <= ph.Nvk; ++v)
    for (int e = 1; e <= 3; ++e)
      if (ph.Kvec_Numbers(v, e) == number) out.push_back({&ph.Kvec_Values(v, e), ph.Kvec_Codes(v, e)});
  return out;
}

// A propagation vector's component moves the satellites of high order far
// against their widths, and takes a finer step.  A global value of the
// pattern (a zero or a displacement, in degrees) takes a coarser one: a
// step of 2e-4 moves peaks near 50 degrees by a few dozen units of single
// precision only, and their differences by a percent.
float Step_Of(const std::vector<std::pair<float*, float>>& values) {
  float size = 0.0f, least = 2e-4f;
  const auto& k = Data_Model::Phase(1).Kvec_Values;
  const auto& g = Data_Model::Pattern(1).GLB_Value;
  for (const auto& [v, code] : values) {
    // The address tells which record a value belongs to; one vector component settles the step for
    // the whole parameter.
    if (v >= &*k.begin() && v < &*k.end()) return 3e-4f;
    if (v >= &*g.begin() && v < &*g.end()) least = 2e-3f;
    size = std::max(size, std::abs(*v));
  }
  // A cell edge of 5.64 gives 0.0113; an atom's 0.02 would give 4e-5 and is raised to 2e-4; a zero
  // shift of 0.02 takes 2e-3.
  return std::max(least, 2e-3f * size);
}

void Expect_Pattern_Derivatives_Equal_Central_Differences(const std::string& code, int refined) {
  int checked = 0;
  Run_In_Process(code, [&] {
    const int cycle = Global().Current_Cycle;
    ASSERT_EQ(Global().NREF_Count, refined);
    // Sweeps use KR as it stands, so it is filled before the first one.
    Profiles::Order_Contributing_Reflections(1, Pattern(1).NPTS);
    for (int q = 1; q <= refined; ++q) {
      const auto values = Values_Of_Parameter(q);
      ASSERT_FALSE(values.empty()) << "parameter " << q;
      const Difference d = Compare(q, [&](float by) {
        for (const auto& [v, c] : values) *v += c * by;
        ++Global().Current_Cycle;  // the groups set up anew
      }, Step_Of(values));
      // Without this a parameter that moves nothing would pass the next check as 0 <= 0.
      EXPECT_GT(d.largest, 0.0) << "parameter " << q;
      EXPECT_LE(d.worst, 5e-3 * d.largest) << "parameter " << q;
      ++checked;
    }
    // The run continues from here and needs its own cycle number, which each shift above has
    // raised.
    Global().Current_Cycle = cycle;
  });
  // Also fails when the set-up stage was never reached, or an ASSERT left the callback early.
  EXPECT_EQ(checked, refined);
}

}  // namespace Profile_Test
