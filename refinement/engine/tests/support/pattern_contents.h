// The contents of one pattern slot, for the tests that compare whole slots
// (apart from engine_test_support.h, so that only those tests see the
// pattern record).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"

namespace Engine_Test {

// Everything the engine holds for one pattern slot: its records, its
// data-file name and extension, its WGHT record and the bytes of its column
// in every pattern-sized array (by array name).
struct Pattern_Contents {
  Data_Model::Pattern_Record pattern;
  Data_Model::Slots<Data_Model::Phase_Pattern_Record, Data_Model::NPHT> phases;
  std::string data_name, data_ext;
  std::optional<Data_Model::WGHT_Record> wght;
  std::map<std::string, std::vector<unsigned char>> columns;
  bool operator==(const Pattern_Contents&) const = default;
};
Pattern_Contents Contents_Of_Pattern(int p);

}  // namespace Engine_Test
