// Basis_Functions: the basis functions of irreducible representations,
// run-wide: the representations of a phase follow those counted for the
// phases before it.
#pragma once

#include "engine/data_model/engine_limits.h"
#include "engine/data_model/record_declarations.h"

namespace Data_Model {

struct Basis_Functions {
  // (component c, basis function k, representation j, operator s)
  Table<float, 3, NBASIS, NIREPS, N_EQ> BASR{};
  Table<float, 3, NBASIS, NIREPS, N_EQ> BASI{};
  int Irreps_Total = 0;
  bool operator==(const Basis_Functions&) const = default;
};

// The run's basis functions (engine_records.h holds them).
Basis_Functions& Basis();
Basis_Functions& Basis(Engine_Records& R);

}  // namespace Data_Model
