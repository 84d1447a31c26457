// The simulated examples set up in the engine.
#include "simulated_examples.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "calculation_fixture.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/run/front_end_state.h"

namespace Engine_Test {

namespace {

using namespace Data_Model;

// Turns a file of generating values and counts into a refinement problem whose solution is known.
// Read_Simulated_Pattern collects the numbers; Build_Simulated_Example builds the phases from
// them, copies in the counts, moves the starting values off the generating ones and returns the
// parameter numbers. Stopping_Control_File works apart from these, on the text of a control file.
Phase_Setup NaCl(float scale) {
  return {"F m -3 m",
          {5.6402f, 5.6402f, 5.6402f, 90, 90, 90},
          {{"Na1", "Na", 0, 0, 0, 0.64f}, {"Cl1", "Cl", 0.5f, 0.5f, 0.5f, 0.82f}},
          0,
          7,
          0,
          scale};
}

Phase_Setup MgO(float scale) {
  return {"F m -3 m",
          {4.2112f, 4.2112f, 4.2112f, 90, 90, 90},
          {{"Mg1", "Mg", 0, 0, 0, 0.31f}, {"O1", "O", 0.5f, 0.5f, 0.5f, 0.45f}},
          0,
          7,
          0,
          scale};
}

}  // namespace

Simulated_Pattern Read_Simulated_Pattern(const std::string& path) {
  std::ifstream in(path);
  Simulated_Pattern s;
  for (std::string line; std::getline(in, line);) {
    std::istringstream w(line);
    std::string tag;
    w >> tag;
    if (tag == "value") {
      std::string key;
      double v = 0;
      w >> key >> v;
      s.values[key] = v;
    } else if (tag == "point") {
      float x = 0, y = 0;
      w >> x >> y;
      s.x.push_back(x);
      s.y.push_back(y);
    }
  }
  return s;
}

Example_Numbers Build_Simulated_Example(const Simulated_Pattern& s, int nphase, float step) {
  // at() throws when the file lacks the name, so an optional value has to be tested with count()
  // first, as atz is below.
  const auto value = [&](const std::string& key) { return static_cast<float>(s.values.at(key)); };
  std::vector<Phase_Setup> phases = {NaCl(value("scale1"))};
  if (nphase == 2) phases.push_back(MgO(value("scale2")));
  Pattern_Setup pattern;
  pattern.thmin = 10.0f;
  pattern.step = step;
  // A pattern of n points spans n - 1 steps: 5001 points at 0.02 end at 10 + 0.02 x 5000 = 110.
  // s.y must hold at least one point, and step must match the file's spacing, as s.x is not
  // consulted.
  pattern.thmax = 10.0f + step * static_cast<float>(s.y.size() - 1);
  pattern.wdt = 10.0f;
  pattern.cthm = 0.8f;
  Build_Calculation(phases, {pattern},
                    {.NPAT = 1,
                     .MaxPOINT = static_cast<int>(s.y.size()) + 10,
                     .MaxREFLT = 400,
                     .MaxPARAM = 30,
                     .MaxOVERL = 300});
  Set_Points(1);
  Generate_Reflections(1);
  Pattern_Record& pr = Pattern(1);
  float top = 0.0f;
  for (int i = 1; i <= pr.NPTS; ++i) {
    const float y = s.y[static_cast<std::size_t>(i - 1)];
    Arrays().Y(i, 1) = y;
    // A count serves as its own variance; the floor of 1 keeps a point without counts from getting
    // variance 0.
    Arrays().VAR(i, 1) = std::max(1.0f, y);
    top = std::max(top, y);
  }
  pr.YMAX = top;
  Example_Numbers n;
  for (int ph = 1; ph <= nphase; ++ph) {
    const std::string k = std::to_string(ph);
    auto& v = Phase_Pattern(ph, 1).Phase_Values;
    // Both phases start from the same profile values because they share the parameters numbered
    // below.
    v[3] = value("U") * 1.3f;
    v[4] = value("V") * 0.7f;
    v[5] = value("W") * 1.2f;
    v[15] = value("X") * 1.4f;
    v[16] = value("Y") * 0.6f;
    v[1] *= ph == 1 ? 1.15f : 0.85f;
    const float a = value("a" + k) + 0.004f;
    // In a cubic cell 1/d^2 = (h^2 + k^2 + l^2) / a^2, so all three slots hold 1/a^2: a generating
    // edge of 5.6402 starts at 5.6442, which gives 0.03139.
    v[6] = v[7] = v[8] = 1.0f / (a * a);
    Phase_Pattern(ph, 1).Brind = 1.0f;
    if (s.values.count("atz" + k)) Phase(ph).ATZ = value("atz" + k);
    n.scale.push_back(Refine_Phase(ph, 1, 1));
    n.metric.push_back(Refine_Phase(ph, 1, 6));
    // Slots 7 and 8 take the number of slot 6, which keeps the refined cell cubic.
    Refine_Phase(ph, 1, 7, 1.0f, n.metric.back());
    Refine_Phase(ph, 1, 8, 1.0f, n.metric.back());
  }
  pr.GLB_Value[1] = value("zero") + 0.02f;
  pr.GLB_Value[14] = value("bck0") * 1.1f;
  pr.GLB_Value[15] = value("bck1") * 0.8f;
  pr.GLB_Value[16] = value("bck2") * 1.2f;
  int* shared[] = {&n.u, &n.v, &n.w, &n.x, &n.y};
  const int slots[] = {3, 4, 5, 15, 16};
  // The entries of shared and slots must stay in the same order. Phase 1 gets the number and a
  // second phase reuses it, so one phase makes 11 parameters in all and two make 13.
  for (int k = 0; k < 5; ++k) {
    *shared[k] = Refine_Phase(1, 1, slots[k]);
    for (int ph = 2; ph <= nphase; ++ph) Refine_Phase(ph, 1, slots[k], 1.0f, *shared[k]);
  }
  n.zero = Refine_Global(1, 1);
  n.b0 = Refine_Global(1, 14);
  n.b1 = Refine_Global(1, 15);
  n.b2 = Refine_Global(1, 16);
  Global().NPHASE = nphase;
  Global().IASG = 1;
  Global().NCY = 30;
  Global().Eps = 0.1f;
  Run_Services::Front_End().pcr_code = "sim";
  pr.PL_PRF = 3;
  return n;
}

std::vector<std::string> Stopping_Control_File(std::vector<std::string> pcr, Example_Stop stop) {
  // The codes of the scale line: the strain parameter Str1 is its fourth
  // field, "  0.000" in columns 36 to 42.
  constexpr std::size_t Str1_Code_Column = 35;
  for (std::string& l : pcr) {
    // Both stops raise the count to 12; Singular also gives the strain field a code for parameter
    // 12, while Hole leaves that number without one. Each replacement is as long as the text it
    // covers, so the later columns stay in place.
    if (l.find("!Number of refined parameters") != std::string::npos) l.replace(6, 2, "12");
    if (stop == Example_Stop::Singular && l.rfind("    11.00000", 0) == 0)
      l.replace(Str1_Code_Column, 7, "121.000");
  }
  return pcr;
}

}  // namespace Engine_Test
