// Fixtures of the reflection tests: a run with small arrays, phases set up
// as the control-file reader leaves them, the metric of a phase, and the
// derivative bookkeeping of a refined slot.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/phase_pattern_record.h"
#include "symmetry/orbx_cell.h"

namespace Engine_Test {

// Records at their defaults, the arrays allocated with these limits,
// NPATT and NPHASE set.
struct Run_Shape {
  int patterns = 1;
  int phases = 1;
  int max_reflections = 40;
  int max_points = 40;
  int max_params = 40;
};
void Start_Run(const Run_Shape& shape);

// Phase i with the group `symbol` and the cell, in every pattern of the run:
// its space group and cell records, the cell and the metric coefficients
// A, B, C, F, E, D in slots 6-11 (as the reader leaves them after the
// pattern blocks), its contribution and profile function.
void Set_Phase(int phase, std::string_view symbol, float a, float b, float c, float alpha = 90.0f,
               float beta = 90.0f, float gamma = 90.0f, int npr = 7);

// Slots 6-11 of a phase in a pattern from its cell: A, B, C, F, E, D of
// 1/d^2 = A h^2 + B k^2 + C l^2 + D hk + E hl + F kl, as the control-file
// reader stores them.
void Store_Metric_Slots(Data_Model::Phase_Pattern_Record& pp, const ORBX_Cell::Cell_Type& cell);

// Refines slot `slot` of phase i in pattern p as parameter `number` with
// multiplier 1 (NREF_Count grows to include it).
void Refine_Phase_Slot(int phase, int pattern, int slot, int number);
void Refine_Global_Slot(int pattern, int slot, int number);
// DERIV(1..MaxPARAM) set to `value`.
void Clear_Derivatives(float value = 0.0f);
float Derivative(int number);

// The lines of a reference-data file beside the tests (tests/data/name),
// without comment lines.
std::vector<std::string> Reference_Lines(const std::string& data_dir, const std::string& name);

}  // namespace Engine_Test
