// What the profile and cycle tests share.
#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/profiles/tests/profile_fixture.h"

#include <algorithm>
#include <cmath>

namespace Profile_Test {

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
    if (!with_reflections && !pr.Background_Tabulated) return;
    s.yc[static_cast<std::size_t>(i - 1)] = A.YC(i, 1) + Profiles::Background_At_Point(i, 1);
    if (derivatives)
      for (int q = 1; q <= N; ++q)
        s.deriv[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(q - 1)] = A.DERIV(q);
  });
  return s;
}

std::vector<int> Core_Points() {
  const Dynamic_Arrays& A = Arrays();
  const Pattern_Record& pr = Pattern(1);
  const int maxreflt = Limits().MaxREFLT;
  std::vector<int> out;
  for (int i = 1; i <= pr.NPTS; ++i) {
    const KR_Code kr = A.KR(i, 1);
    const auto [first, last] = Unpack_KR(kr, maxreflt);
    if (Excluded_KR(kr, maxreflt) || first == 0) continue;
    bool core = true;
    for (int k = first; k <= last && core; ++k) {
      const float delta = A.TXV(i, 1) - (A.REFS(k, 2, 1) + pr.GLB_Value[1]);
      const float H =
          delta > 0.0f && Phase_Pattern(1, 1).Npr == 11 ? A.HALFL(k, 1) : A.REFS(k, 1, 1);
      const float x = std::abs(delta) / (H * pr.Wdt);
      core = x < 0.9f || x > 1.1f;
    }
    if (core) out.push_back(i);
  }
  return out;
}

Difference Compare(int number, const std::function<void(float)>& move, float step, bool weighted) {
  const Sweep base = Run_Sweep(true);
  const std::vector<int> core = Core_Points();
  move(step);
  const Sweep up = Run_Sweep(false);
  move(-2.0f * step);
  const Sweep down = Run_Sweep(false);
  move(step);
  Difference d;
  double sum_fd = 0, sum_an = 0, sum_abs = 0;
  for (int i : core) {
    const std::size_t n = static_cast<std::size_t>(i - 1);
    const double fd = (static_cast<double>(up.yc[n]) - down.yc[n]) / (2.0 * step);
    const double an = base.deriv[n][static_cast<std::size_t>(number - 1)];
    const double w = 1.0 + 0.5 * std::sin(0.37 * i);
    sum_fd += w * fd;
    sum_an += w * an;
    sum_abs += w * std::abs(an);
    d.worst = std::max(d.worst, std::abs(fd - an));
    d.largest = std::max(d.largest, std::abs(an));
  }
  if (weighted) {
    d.worst = std::abs(sum_fd - sum_an);
    d.largest = sum_abs;
  }
  return d;
}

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
      const int n = Engine_Test::Refine_Phase(1, 1, 6);
      Engine_Test::Refine_Phase(1, 1, 7, 1.0f, n);
      Engine_Test::Refine_Phase(1, 1, 8, 1.0f, n);
      return n;
    }
  }
  return 0;
}

}  // namespace Profile_Test
