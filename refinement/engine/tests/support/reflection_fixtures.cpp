// Fixtures of the reflection tests.
#include "reflection_fixtures.h"

#include <fstream>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/setup_base/init_globals.h"
#include "symmetry/orbx_cell.h"
#include "symmetry/orbx_space_groups.h"

namespace Engine_Test {

using namespace Data_Model;

// Sets up small runs directly in the engine's global records. Start_Run comes first, because
// Set_Phase fills the phase in for each of the NPATT patterns set there. The Refine functions then
// give slots their parameter numbers, and Derivative looks up DERIV by such a number.
void Start_Run(const Run_Shape& shape) {
  // The arrays of an earlier run are released before the limits change; the new ones are allocated
  // after it, at the new sizes.
  Deallocate_Arrays();
  Limits() = {.NPAT = shape.patterns,
              .MaxPOINT = shape.max_points,
              .MaxREFLT = shape.max_reflections,
              .MaxPARAM = shape.max_params,
              .MaxOVERL = 10};
  Allocate_Arrays();
  Run_Setup::Init_Fresh_Records();
  // Set after Init_Fresh_Records, which puts the records back at their defaults.
  Global().NPATT = shape.patterns;
  Global().NPHASE = shape.phases;
}

void Set_Phase(int phase, std::string_view symbol, float a, float b, float c, float alpha,
               float beta, float gamma, int npr) {
  Phase_Record& ph = Phase(phase);
  ph.SG_Symbol = std::string(symbol);
  ORBX_Space_Groups::SpaceGroup_Record group;
  ORBX_Space_Groups::Set_SpaceGroup(symbol, group);
  ph.Phase_SpaceGroup = group;
  ph.Nsym = group.Reduced_Count;
  ph.Mult_Factor = static_cast<float>(group.Multiplicity) / static_cast<float>(group.Reduced_Count);
  ORBX_Cell::Cell_Type cell;
  ORBX_Cell::Build_Cell_Metrics({a, b, c}, {alpha, beta, gamma}, cell);
  ph.Phase_Cell = cell;
  ph.Phase_Cell_Set = true;
  for (int p = 1; p <= Global().NPATT; ++p) {
    Phase_Pattern_Record& pp = Phase_Pattern(phase, p);
    pp.Phase_Contributes = 1;
    pp.Npr = npr;
    const float cell6[6] = {a, b, c, alpha, beta, gamma};
    for (int k = 0; k < 6; ++k) pp.Cell_Constants[k + 1] = cell6[k];
    Store_Metric_Slots(pp, cell);
  }
}

void Store_Metric_Slots(Phase_Pattern_Record& pp, const ORBX_Cell::Cell_Type& cell) {
  const auto& G = cell.GR;
  pp.Phase_Values[6] = G[0][0];
  pp.Phase_Values[7] = G[1][1];
  pp.Phase_Values[8] = G[2][2];
  // Each off-diagonal element occurs twice in the symmetric quadratic form, hence the factor 2.
  // For a cubic cell with a = 4, slots 6-8 hold 0.0625 and slots 9-11 hold 0, so reflection 1 1 0
  // has 1/d^2 = 0.125.
  pp.Phase_Values[9] = 2.0f * G[1][2];
  pp.Phase_Values[10] = 2.0f * G[0][2];
  pp.Phase_Values[11] = 2.0f * G[0][1];
}

void Refine_Phase_Slot(int phase, int pattern, int slot, int number) {
  Phase_Pattern(phase, pattern).Phase_Numbers[slot] = number;
  Phase_Pattern(phase, pattern).Phase_Codes[slot] = 1.0f;
  // Keeps the highest number instead of counting slots, so several slots can share one parameter:
  // after number 5, a slot given number 2 leaves the count at 5.
  Global().NREF_Count = std::max(Global().NREF_Count, number);
}

void Refine_Global_Slot(int pattern, int slot, int number) {
  Pattern(pattern).GLB_Number[slot] = number;
  Pattern(pattern).GLB_Code[slot] = 1.0f;
  Global().NREF_Count = std::max(Global().NREF_Count, number);
}

void Clear_Derivatives(float value) { Arrays().DERIV.Fill(value); }

float Derivative(int number) { return Arrays().DERIV(number); }

std::vector<std::string> Reference_Lines(const std::string& data_dir, const std::string& name) {
  std::ifstream in(data_dir + "/tests/data/" + name);
  std::vector<std::string> lines;
  // A file that cannot be opened gives an empty list. A '#' marks a comment in the first column
  // only.
  for (std::string l; std::getline(in, l);)
    if (!l.empty() && l[0] != '#') lines.push_back(l);
  return lines;
}

}  // namespace Engine_Test
