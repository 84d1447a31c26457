// The contents of one phase slot, for the tests that compare whole slots
// (apart from engine_test_support.h, so that only those tests see the
// phase record).
#pragma once

#include <vector>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"

namespace Engine_Test {

// Everything for one phase slot: its record, its record in every pattern
// slot, and its atoms (from Phase_Atom_Offset).
struct Phase_Contents {
  Data_Model::Phase_Record phase;
  std::vector<Data_Model::Phase_Pattern_Record> per_pattern;
  std::vector<Data_Model::Atom_Param_Record> atoms;
  bool operator==(const Phase_Contents&) const = default;
};
Phase_Contents Contents_Of_Phase(int i);

}  // namespace Engine_Test
