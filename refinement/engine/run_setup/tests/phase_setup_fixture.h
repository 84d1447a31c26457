// What the tests of the phase side of the run set-up share: a fresh run
// with one pattern and one phase, and the lines a step writes on the
// listing, the summary and the symmetry file.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/run_services/message_sink.h"
#include "engine/tests/support/engine_test_support.h"
#include "symmetry/orbx_space_groups.h"
#include "text_math/file_units.h"
#include "text_math/kit_text.h"

namespace Phase_Setup_Test {

class Phase_Setup_Fixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Run_Services::Message_Sink::Set_Echo(false);
    Run_Services::Message_Sink::Clear();
    Engine_Test::Fresh_Run({2, 100, 100, 40, 10});
    Data_Model::Global().NPHASE = 1;
    Data_Model::Global().NPATT = 1;
    Data_Model::Pattern(1).Pattern_Used = 1;
    Data_Model::Phase_Pattern(1, 1).Phase_Contributes = 1;
    for (int unit : {3, 7, 8})
      File_Units::Open(unit, "unit" + std::to_string(unit) + ".txt", {File_Units::Status::Replace});
  }
  void TearDown() override {
    for (int unit : {3, 7, 8}) File_Units::Close(unit);
    Data_Model::Deallocate_Arrays();
  }
  // The lines written so far on a unit, trailing blanks removed (the unit
  // starts again empty).
  std::vector<std::string> Lines(int unit = 7) {
    const std::string name = "unit" + std::to_string(unit) + ".txt";
    File_Units::Close(unit);
    std::vector<std::string> lines;
    for (const std::string& l : Engine_Test::Read_Lines(scratch_.Path() / name))
      lines.emplace_back(ORBX_Kit::Trim_Right(l));
    File_Units::Open(unit, name, {File_Units::Status::Replace});
    return lines;
  }
  // The same untrimmed.
  std::vector<std::string> Raw_Lines(int unit = 7) {
    const std::string name = "unit" + std::to_string(unit) + ".txt";
    File_Units::Close(unit);
    auto lines = Engine_Test::Read_Lines(scratch_.Path() / name);
    File_Units::Open(unit, name, {File_Units::Status::Replace});
    return lines;
  }
  // Phase `phase` in the group of `symbol`, its reduced set as the reader
  // lists it (the inversion products of a group centric at the origin
  // left out).
  static void Set_Group(int phase, std::string_view symbol) {
    namespace sg = ORBX_Space_Groups;
    Data_Model::Phase_Record& ph = Data_Model::Phase(phase);
    ph.SG_Symbol = std::string(symbol);
    sg::SpaceGroup_Record g;
    sg::Set_SpaceGroup(symbol, g);
    ph.Phase_SpaceGroup = g;
    int s = 0;
    const int first = g.Hexagonal_Axes ? 25 : 1, last = g.Hexagonal_Axes ? 36 : 24;
    for (int k = 0; k < g.Reduced_Count; ++k) {
      int index = 0;
      sg::Rotation_Symbol_Index(g.Operators[static_cast<std::size_t>(k)].Rotation, first, last,
                                index);
      ++s;
      ph.SymOp_Index[s] = index;
      for (int i = 1; i <= 3; ++i)
        ph.SymOp_Trans[s][i] = g.Operators[static_cast<std::size_t>(k)].Translation[i - 1];
    }
    ph.Nsym = s;
  }
  Engine_Test::Scratch_Directory scratch_;
};

}  // namespace Phase_Setup_Test
