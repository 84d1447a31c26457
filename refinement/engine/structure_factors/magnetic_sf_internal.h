// What the sources of the magnetic structure factors share.
#pragma once

#include <array>

#include "engine/data_model/calculation_records.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/structure_factors/structure_factors.h"

namespace Data_Model {
struct Phase_Record;
}  // namespace Data_Model

namespace Structure_Factors {

// The direct cell of a phase in a pattern from its refined reciprocal
// metric: a, b, c and cos(alpha), cos(beta), cos(gamma).
struct Magnetic_Cell {
  std::array<float, 3> a{1, 1, 1};
  std::array<float, 3> cos_angle{};
};
Magnetic_Cell Magnetic_Cell_Of(const Data_Model::Phase_Pattern_Record& pp);

// Cartesian components v (the frame of the phase's Work_Orth_Cr) as
// components along the unit vectors of the cell axes.
Real3 Crystal_Components(const Data_Model::Phase_Record& ph, const Magnetic_Cell& cell,
                         const Real3& v);
// A moment of modulus 1 at azimuth phi and polar angle theta (degrees), and
// its derivatives by the two angles per degree.
void Spherical_Unit(float phi, float theta, Real3& u, Real3& du_phi, Real3& du_theta);

// <j0> of magnetic species `species` at s2: the tabulated values when the
// pattern's NSCAT is negative and reaches the species, else A e^(-a s2) +
// B e^(-b s2) + C e^(-c s2) + D from its coefficients 1..7.
float Magnetic_J0(const Data_Model::Species_Table_Record& sp, int nscat, int species, float s2);

}  // namespace Structure_Factors
