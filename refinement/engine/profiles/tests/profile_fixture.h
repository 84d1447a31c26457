// What the profile and cycle tests share: a cubic pattern with its
// reflections, the point sweep of a cycle, and central differences of the
// calculated pattern by one parameter.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/phase_record.h"
#include "engine/profiles/profiles.h"
#include "engine/tests/support/calculation_fixture.h"

namespace Profile_Test {

using namespace Data_Model;

// A cubic phase (NaCl, X-rays) in one constant-wavelength pattern with two
// wavelengths, its reflections and points; `jbt` 2 keeps the intensities
// fixed (profile matching) at 1000.
void Build_Cubic_Pattern(int npr, int jbt, float thmin, float step, float thmax, float wdt);

// The calculated pattern and, when asked, the derivatives of every point:
// peak parameters computed before the first point that needs them, then
// the point (with KR as it stands).
struct Sweep {
  std::vector<float> yc;                  // the calculated value with the background
  std::vector<std::vector<float>> deriv;  // [point - 1][parameter - 1]
};
Sweep Run_Sweep(bool derivatives);

// Points far enough inside every window of the reflections that reach
// them that a small change cannot move them across its edge.
std::vector<int> Core_Points();

// The largest difference between the derivative of every core point by
// parameter `number` and the central difference of the pattern when the
// parameter moves by +-step (`move` adds its argument to every value the
// parameter sets), and the largest derivative.
struct Difference {
  double worst = 0, largest = 0;
};
// With `weighted`, one weighted sum over the core points instead (for a
// profile that is linear between tabulated abscissas, whose slope jumps
// there).
Difference Compare(int number, const std::function<void(float)>& move, float step,
                   bool weighted = false);

// A refined parameter of phase 1 in pattern 1: a phase slot, a global slot,
// a slot of atom `atom`, the cubic metric (slots 6 to 8 together), or
// component `slot` of the first propagation vector.
enum class Kind { Phase, Global, Atom, Metric, Vector };
struct Parameter {
  const char* name;
  Kind kind;
  int slot;
  float step;
  int atom = 1;
};
// What adds its argument to the values the parameter sets, and its
// refined-parameter number (registered here).
std::function<void(float)> Mover(const Parameter& p);
int Refine(const Parameter& p);

// A whole run in this process: control file `code` (its data beside it)
// read and set up by the program's own routines, `at_set_up` called once
// they are done; the run must end normally.
void Run_In_Process(const std::string& code, const std::function<void()>& at_set_up);
// Every value the refined parameter `number` moves, with the multiplier of
// its code: the atoms', the phase's and the propagation vectors' values of
// phase 1 and the global values of pattern 1.
std::vector<std::pair<float*, float>> Values_Of_Parameter(int number);
// The step of a central difference along those values.
float Step_Of(const std::vector<std::pair<float*, float>>& values);
// In the whole run of `code` (one pattern, one phase), the derivative of
// the calculated pattern at every core point by each of its `refined`
// parameters equals the central difference of the pattern along the
// parameter's shift.
void Expect_Pattern_Derivatives_Equal_Central_Differences(const std::string& code, int refined);

}  // namespace Profile_Test
