// The simulated example patterns of the refinement tests, the demo and the
// benchmarks (tools/refinement_examples/make_simulated_examples.py): their
// files read, and the engine set up with their model (NaCl, and MgO as a
// second phase), every parameter refined from perturbed starts.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace Engine_Test {

struct Simulated_Pattern {
  std::map<std::string, double> values;  // the generating values
  std::vector<float> x, y;
};

// A file of "value NAME VALUE" and "point X COUNTS" lines.
Simulated_Pattern Read_Simulated_Pattern(const std::string& path);

// Refined-parameter numbers: per phase the scale and the metric, then the
// profile parameters shared by the phases, the zero and the background.
struct Example_Numbers {
  std::vector<int> scale, metric;
  int u = 0, v = 0, w = 0, x = 0, y = 0, zero = 0, b0 = 0, b1 = 0, b2 = 0;
};

// The records and arrays of a run on the pattern (its points from 10
// degrees by `step`), nphase phases (1 NaCl, 2 also MgO), the starts moved
// from the generating values, 30 cycles, profile file layout 3 under the
// control-file code "sim".
Example_Numbers Build_Simulated_Example(const Simulated_Pattern& s, int nphase, float step = 0.02f);

// The lines of the bundled example's control file (console/examples/nacl)
// made into a run that stops: Singular also refines the first strain
// parameter, which the example's profile does not feel (a zero diagonal of
// the normal matrix at parameter 12, "Strain1_ph1_pat1"); Hole counts one
// refined parameter more than its codes give (element 12 is missing).
enum class Example_Stop { Singular, Hole };
std::vector<std::string> Stopping_Control_File(std::vector<std::string> pcr, Example_Stop stop);

}  // namespace Engine_Test
