// Work_Cell: the working cell through which the engine's cell routines
// exchange one cell: lengths (angstrom), angles (degrees) and the six metric
// coefficients A..F of 1/d^2, filled and read by the cell routines.
#pragma once

#include "engine/data_model/record_declarations.h"

namespace Data_Model {

struct Work_Cell {
  float a = 0.0f, b = 0.0f, c = 0.0f;
  float alpha = 0.0f, beta = 0.0f, gamma = 0.0f;
  float A = 0.0f, B = 0.0f, C = 0.0f, D = 0.0f, E = 0.0f, F = 0.0f;
  bool operator==(const Work_Cell&) const = default;
};

// The run's working cell (engine_records.h holds it).
Work_Cell& Run_Work_Cell();
Work_Cell& Run_Work_Cell(Engine_Records& R);

}  // namespace Data_Model
