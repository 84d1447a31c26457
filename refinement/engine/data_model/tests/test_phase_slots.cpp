// Copying and deleting phases, checked slot by slot on a model of three
// patterns and three phases, with their atoms and deep-copied space groups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/data_model/slot_operations.h"
#include "engine/run_services/message_sink.h"
#include "engine/tests/support/engine_test_support.h"
#include "engine/tests/support/phase_contents.h"

namespace {

using namespace Data_Model;
namespace sink = Run_Services::Message_Sink;
using Engine_Test::Contents_Of_Phase;
using Engine_Test::Phase_Contents;

// Runs Copy_Phase and Delete_Phase on built models and compares snapshots of the phase slots, the
// atoms behind them and the reported lines. Atoms of successive phases lie one after another in a
// common list, so moving a phase also moves atoms and shifts the offsets of later phases. Neither
// operation changes NPHASE: the tests adjust it after the call and then read the slots. Refused
// calls must report one line and leave the phases in use untouched.
const std::string Too_Many_Phases =
    " => Error copying the Phase. You already have the maximum number of phases allowed!";
// Expected when the atoms in use plus those of the copied phase come to more than 830.
const std::string Too_Many_Atoms =
    " => Error copying the Phase. The maximum number of atoms allowed was superada!";
// Expected from a deletion while NPHASE is 0, whatever the slots still hold.
const std::string No_Phase = " => Error deleting Phase. None phase is defined at the moment!";

class Phase_Slots_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    sink::Set_Echo(false);
    // The sink outlives a test, so lines left by the previous one would spoil the comparisons of
    // whole lists.
    sink::Clear();
  }
  void TearDown() override { Deallocate_Arrays(); }
  static std::vector<Phase_Contents> Phases_Up_To(int n) {
    // Index i - 1 holds slot i; before[0] is phase 1.
    std::vector<Phase_Contents> all;
    for (int i = 1; i <= n; ++i) all.push_back(Contents_Of_Phase(i));
    return all;
  }
};

TEST_F(Phase_Slots_Test, CopyingAPhaseFillsTheNextSlotAndAppendsItsAtoms) {
  Engine_Test::Build_Model({});
  const auto before = Phases_Up_To(3);
  Copy_Phase(1);
  // The copy is in place but not yet counted; the caller raises NPHASE.
  EXPECT_EQ(Global().NPHASE, 3);
  Global().NPHASE = 4;
  const auto after = Phases_Up_To(4);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(after[static_cast<std::size_t>(i)], before[static_cast<std::size_t>(i)]);
  EXPECT_EQ(after[3], before[0]);
  // The copy's atoms follow the six atoms in use.
  EXPECT_EQ(Phase_Atom_Offset(4), 6);
  // Atom 7 is the first after the six in use and carries the label of phase 1's first atom: copied
  // atoms are not renamed.
  EXPECT_EQ(Atom(7).Atom_Label, "A1_1");
  EXPECT_TRUE(sink::Lines().empty());
}

TEST_F(Phase_Slots_Test, TheCopiedSpaceGroupHasItsOwnTables) {
  Engine_Test::Build_Model({});
  Copy_Phase(3);
  Phase_Space_Group& copy = Phase(4).Phase_SpaceGroup;
  const Phase_Space_Group& source = Phase(3).Phase_SpaceGroup;
  ASSERT_EQ(copy, source);
  // Guards the lines below: empty tables have no element 0, and their data pointers would prove
  // nothing.
  ASSERT_FALSE(copy.Operators.empty());
  EXPECT_NE(copy.Operators.data(), source.Operators.data());
  EXPECT_NE(copy.Centring_Vectors.data(), source.Centring_Vectors.data());
  // Changing the copy and finding the source as before shows that the two share no table.
  copy.Operators[0].Translation[0] = 0.25f;
  copy.Operator_Texts.clear();
  EXPECT_EQ(source.Operators[0].Translation[0], 0.0f);
  EXPECT_FALSE(source.Operator_Texts.empty());
}

TEST_F(Phase_Slots_Test, CopyEdgeCases) {
  struct Case {
    const char* name;
    Engine_Test::Model_Shape shape;
    int k;
    std::vector<std::string> lines;
    bool copied;
  };
  // The atom limit is met exactly by {415, 0}: 415 in use plus 415 copied is 830. With {415, 1} it
  // is 416 + 415 = 831 and refused. Sixteen phases of 50 atoms break both limits, 800 + 50 = 850,
  // and the single line expected shows that the phase limit is checked first.
  const Case cases[] = {
      {"the last phase", {.phases = 3, .atoms = {2, 3, 1}}, 3, {}, true},
      {"a phase without atoms", {.phases = 2, .atoms = {0, 4}}, 1, {}, true},
      {"fifteen phases fill the last slot",
       {.phases = 15, .atoms = std::vector<int>(15, 1)},
       2,
       {},
       true},
      {"sixteen phases",
       {.phases = 16, .atoms = std::vector<int>(16, 1)},
       1,
       {Too_Many_Phases},
       false},
      {"exactly 830 atoms", {.phases = 2, .atoms = {415, 0}}, 1, {}, true},
      {"831 atoms", {.phases = 2, .atoms = {415, 1}}, 1, {Too_Many_Atoms}, false},
      {"both limits: only the phase limit is told",
       {.phases = 16, .atoms = std::vector<int>(16, 50)},
       16,
       {Too_Many_Phases},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine_Test::Build_Model(c.shape);
    // Needed per case, as SetUp runs once for the whole table.
    sink::Clear();
    const int n = c.shape.phases;
    const auto before = Phases_Up_To(n);
    // With the slots full there is no slot n + 1 to read, so an empty value stands in.
    const auto spare = n < NPHT ? Contents_Of_Phase(n + 1) : Phase_Contents{};
    const Engine_Records* records = &Records();
    // The offset of the first free slot equals the number of atoms in use, for example 5 for {2,
    // 3, 1} without its last phase and 6 with it.
    const int atoms_before = Phase_Atom_Offset(n + 1);
    Copy_Phase(c.k);
    EXPECT_EQ(sink::Lines(), c.lines);
    EXPECT_EQ(Phases_Up_To(n), before);
    if (n < NPHT) {
      Global().NPHASE = n + 1;
      if (c.copied) {
        EXPECT_EQ(Contents_Of_Phase(n + 1), before[static_cast<std::size_t>(c.k - 1)]);
        EXPECT_EQ(Phase_Atom_Offset(n + 2), atoms_before + Phase(c.k).Nat);
      } else {
        // For a refused copy just the phase record of the free slot is compared.
        EXPECT_EQ(Contents_Of_Phase(n + 1).phase, spare.phase);
      }
    }
    // The same address means that the copy worked inside the run's records rather than replacing
    // them.
    EXPECT_EQ(&Records(), records);
  }
}

TEST_F(Phase_Slots_Test, DeletingTheFirstOfThreePhasesMovesTheOthersAndTheirAtoms) {
  Engine_Test::Build_Model({});
  const auto before = Phases_Up_To(3);
  Delete_Phase(1);
  EXPECT_EQ(Global().NPHASE, 3);
  Global().NPHASE = 2;
  const auto after = Phases_Up_To(2);
  EXPECT_EQ(after[0], before[1]);
  EXPECT_EQ(after[1], before[2]);
  // Phase 2 has three atoms, so they move to atoms 1 to 3 and phase 3 begins at atom 4.
  EXPECT_EQ(Atom(1).Atom_Label, "A2_1");
  EXPECT_EQ(Atom(4).Atom_Label, "A3_1");
  // Slot 3 keeps a copy of the old last phase.
  EXPECT_EQ(Phase(3), before[2].phase);
  // per_pattern counts from 0, so pattern 80 is its entry 79.
  EXPECT_EQ(Phase_Pattern(3, 80), before[2].per_pattern[79]);
}

TEST_F(Phase_Slots_Test, DeleteEdgeCases) {
  struct Case {
    const char* name;
    Engine_Test::Model_Shape shape;
    int k;
    std::vector<int> kept;  // old phases now in slots 1, 2, ...
  };
  // Deleting the phase without atoms must shift the phase slots while the atom list stays as it
  // is.
  const Case cases[] = {
      {"the last phase", {.phases = 3, .atoms = {2, 3, 1}}, 3, {1, 2}},
      {"a middle phase", {.phases = 3, .atoms = {2, 3, 1}}, 2, {1, 3}},
      {"a phase without atoms", {.phases = 3, .atoms = {2, 0, 1}}, 2, {1, 3}},
      {"the first of sixteen",
       {.phases = 16, .atoms = std::vector<int>(16, 2)},
       1,
       {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine_Test::Build_Model(c.shape);
    const auto before = Phases_Up_To(c.shape.phases);
    Delete_Phase(c.k);
    Global().NPHASE = c.shape.phases - 1;
    const auto after = Phases_Up_To(c.shape.phases - 1);
    // For {1, 3}, after[1] is compared with before[2].
    for (std::size_t j = 0; j < c.kept.size(); ++j)
      EXPECT_EQ(after[j], before[static_cast<std::size_t>(c.kept[j] - 1)]) << j;
  }
}

TEST_F(Phase_Slots_Test, DeletingWithoutPhasesOnlyReports) {
  Engine_Test::Build_Model({});
  // The slots stay filled while the count says none, so any shifting by mistake would show in the
  // comparison.
  Global().NPHASE = 0;
  const auto before = Phases_Up_To(3);
  Delete_Phase(1);
  EXPECT_EQ(sink::Lines(), std::vector<std::string>{No_Phase});
  EXPECT_EQ(Phases_Up_To(3), before);
}

}  // namespace
