// Adding, copying, deleting patterns and their columns in the dynamic
// arrays, checked slot by slot and column by column on a model of three
// patterns and three phases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/slot_operations.h"
#include "engine/run/front_end_state.h"
#include "engine/run_services/message_sink.h"
#include "engine/tests/support/engine_test_support.h"
#include "engine/tests/support/pattern_contents.h"

namespace {

using namespace Data_Model;
namespace sink = Run_Services::Message_Sink;
using Engine_Test::Contents_Of_Pattern;
using Engine_Test::Pattern_Contents;

// Builds a small engine model, takes value snapshots of its pattern slots, runs one slot
// operation, then compares slots, column counts, messages and memory figures. Model, limits,
// message lines and allocation limit are state of the whole run, so the fixture resets them around
// each test. The slot operations do not settle the pattern count for their caller: after a
// successful delete or copy the tests set NPAT themselves before reading the new slots. The
// refused and failed calls are checked the other way round, by finding nothing changed except one
// more message.
const std::string Too_Many_Copies =
    " => Error copying the Pattern. You already have the maximum number of patterns allowed!";
// The increment has its own text for full slots; a copy refused for the same reason reports
// Too_Many_Copies instead.
const std::string Too_Many_Patterns =
    " => Error increasing the number of Patterns. You have the maximum possible!";
// Also what Delete_Pattern reports with one pattern left, since the last pattern cannot be
// deleted.
const std::string None_To_Delete =
    " => Error decreasing the number of Patterns. You have 0 Patterns to delete!";
// Shared by increment, copy and decrease: each needs new arrays and can run into the allocation
// limit.
const std::string Allocation_Failed = " => Error Allocating the incremented Pattern Arrays";

class Pattern_Slots_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    // Echo off and an empty sink let a test compare the whole list of lines with the messages it
    // expects.
    sink::Set_Echo(false);
    sink::Clear();
    Set_Allocation_Limit(std::nullopt);
  }
  void TearDown() override {
    // Lifted here as well as in SetUp, so that a test which sets a limit and fails halfway does
    // not starve the next one.
    Set_Allocation_Limit(std::nullopt);
    Deallocate_Arrays();
  }
  // The contents of pattern slots 1..n.
  static std::vector<Pattern_Contents> Slots_Up_To(int n) {
    // Slot p lands at index p - 1, so before[2] in the tests is old slot 3. The snapshot has to be
    // taken before the operation, which overwrites the slots.
    std::vector<Pattern_Contents> all;
    for (int p = 1; p <= n; ++p) all.push_back(Contents_Of_Pattern(p));
    return all;
  }
  // Column counts of the pattern-sized arrays, by name.
  static std::map<std::string, long long> Columns() {
    std::map<std::string, long long> c;
    For_Each_Array(
        [&](const auto& entry, const auto& array) {
          if (Follows_Patterns(entry.shape)) c[std::string(entry.name)] = array.Columns();
          return true;
        },
        Arrays());
    return c;
  }
  // VAR has its own expected count because its columns do not always equal the patterns: with one
  // pattern it already holds two, which is why the step from one to two patterns costs no VAR
  // bytes below.
  static void Expect_Columns(long long n, long long var) {
    for (const auto& [name, columns] : Columns())
      EXPECT_EQ(columns, name == "VAR" ? var : n) << name;
  }
};

TEST_F(Pattern_Slots_Test, DeletingAMiddlePatternMovesTheLaterOnesDown) {
  Engine_Test::Build_Model({});
  const auto before = Slots_Up_To(3);
  // Old slot 3 moves into slot 2 and slot 1 stays, so after[1] is compared with before[2].
  Delete_Pattern(2);
  Limits().NPAT = 2;
  const auto after = Slots_Up_To(2);
  EXPECT_EQ(after[0], before[0]);
  EXPECT_EQ(after[1], before[2]);
  // Slot 3 of the fixed records keeps a copy of the old last pattern.
  EXPECT_EQ(Pattern(3), before[2].pattern);
  EXPECT_EQ(Run_Services::Front_End().data_name[3], "data3");
  Expect_Columns(2, 2);
  EXPECT_TRUE(sink::Lines().empty());
}

TEST_F(Pattern_Slots_Test, DeletingTheFirstOrLastPattern) {
  struct Case {
    int patterns, k;
    std::vector<int> kept;  // old slots now in slots 1, 2, ...
  };
  // For three patterns with the first deleted, kept is {2, 3}: after[0] must equal before[1] and
  // after[1] must equal before[2].
  for (const Case& c : {Case{3, 1, {2, 3}}, Case{3, 3, {1, 2}}, Case{2, 1, {2}}}) {
    SCOPED_TRACE(c.k);
    Engine_Test::Build_Model({.patterns = c.patterns});
    const auto before = Slots_Up_To(c.patterns);
    Delete_Pattern(c.k);
    Limits().NPAT = c.patterns - 1;
    const auto after = Slots_Up_To(c.patterns - 1);
    for (std::size_t j = 0; j < c.kept.size(); ++j)
      EXPECT_EQ(after[j], before[static_cast<std::size_t>(c.kept[j] - 1)]) << j;
    // VAR keeps NPAT - 1 columns, not two.
    Expect_Columns(c.patterns - 1, c.patterns - 1);
  }
}

TEST_F(Pattern_Slots_Test, CodePhColumnsFollowTheirPatterns) {
  Engine_Test::Build_Model({});
  // Copied out of the array, because the deletion moves other data through the storage that
  // Column(3) refers to.
  std::vector<char> third(Arrays().Code_ph.Column(3).begin(), Arrays().Code_ph.Column(3).end());
  Delete_Pattern(2);
  const auto now = Arrays().Code_ph.Column(2);
  EXPECT_TRUE(std::equal(now.begin(), now.end(), third.begin()));
  // Code_ph is sized for the full number of slots from the start, so a deletion shifts its columns
  // without shrinking it.
  EXPECT_EQ(Arrays().Code_ph.Columns(), Pattern_Slots);
}

TEST_F(Pattern_Slots_Test, DeletingTheOnlyPatternOnlyReports) {
  Engine_Test::Build_Model({.patterns = 1});
  const auto before = Contents_Of_Pattern(1);
  // An unchanged counter shows that the refusal comes before any array is resized.
  const long long memory = Arrays().Array_Memory_Counter;
  Delete_Pattern(1);
  EXPECT_EQ(sink::Lines(), std::vector<std::string>{None_To_Delete});
  EXPECT_EQ(Contents_Of_Pattern(1), before);
  EXPECT_EQ(Arrays().Array_Memory_Counter, memory);
}

TEST_F(Pattern_Slots_Test, CopyingAPatternAppendsADuplicate) {
  Engine_Test::Build_Model({});
  const auto before = Slots_Up_To(3);
  // Asserted, since slot 4 read below does not exist unless the copy succeeded.
  ASSERT_TRUE(Copy_Pattern(1));
  Limits().NPAT = 4;
  const auto after = Slots_Up_To(4);
  for (int p = 0; p < 3; ++p)
    EXPECT_EQ(after[static_cast<std::size_t>(p)], before[static_cast<std::size_t>(p)]);
  EXPECT_EQ(after[3], before[0]);
  Expect_Columns(4, 4);
  // WGHT holds one record per pattern rather than columns, so Expect_Columns does not stand in for
  // this check.
  EXPECT_EQ(Arrays().WGHT.Size(), 4);
}

TEST_F(Pattern_Slots_Test, CopyingTheOnlyPatternFillsSlotTwo) {
  Engine_Test::Build_Model({.patterns = 1});
  const auto first = Contents_Of_Pattern(1);
  ASSERT_TRUE(Copy_Pattern(1));
  Limits().NPAT = 2;
  EXPECT_EQ(Contents_Of_Pattern(1), first);
  EXPECT_EQ(Contents_Of_Pattern(2), first);
}

TEST_F(Pattern_Slots_Test, CopiesStopAtTheLastPatternSlot) {
  // One slot is left free: the first copy fills it and the second has to be refused.
  Engine_Test::Build_Model({.patterns = Pattern_Slots - 1});
  ASSERT_TRUE(Copy_Pattern(Pattern_Slots - 1));
  Limits().NPAT = Pattern_Slots;
  Expect_Columns(Pattern_Slots, Pattern_Slots);
  // Taken after the good copy, to show that the refused one does not write over the last slot.
  const auto full = Contents_Of_Pattern(Pattern_Slots);
  const long long memory = Arrays().Array_Memory_Counter;
  EXPECT_FALSE(Copy_Pattern(1));
  EXPECT_EQ(sink::Lines(), std::vector<std::string>{Too_Many_Copies});
  EXPECT_EQ(Contents_Of_Pattern(Pattern_Slots), full);
  EXPECT_EQ(Arrays().Array_Memory_Counter, memory);
  EXPECT_EQ(Limits().NPAT, Pattern_Slots);
}

TEST_F(Pattern_Slots_Test, IncrementKeepsEveryColumnAndCountsTheNewOnes) {
  // Actual bytes of one more pattern: 193 per reflection slot (21 4-byte
  // arrays, a 1-byte flag, a 60-byte text, 6 values of REFS, 3 complex of
  // Mhv), 28 per point (5 arrays of 4 bytes, KR of 8), 4 more per point for
  // VAR when it had no spare column.  The printed figure counts 121 per
  // reflection slot and 24 per point, and the same 4 for VAR.
  struct Case {
    int patterns;
    long long grows_by, counted;
  };
  // With 5 reflection slots and 7 points, one pattern grows by 965 + 196 = 1161 bytes and is
  // counted as 605 + 168 = 773. Two patterns grow by 965 + 224 = 1189 and are counted as 605 + 196
  // = 801; the extra 28 is the VAR column of 7 values.
  for (const Case& c :
       {Case{1, 193 * 5 + 28 * 7, 121 * 5 + 24 * 7}, Case{2, 193 * 5 + 32 * 7, 121 * 5 + 28 * 7}}) {
    SCOPED_TRACE(c.patterns);
    Engine_Test::Build_Model({.patterns = c.patterns});
    const auto before = Slots_Up_To(c.patterns);
    const long long held = Arrays().Array_Bytes_Held;
    const long long figure = Arrays().Array_Memory_Counter;
    ASSERT_TRUE(Increment_Pattern_Arrays());
    // The increment makes room only; raising NPAT stays with the caller.
    EXPECT_EQ(Limits().NPAT, c.patterns);
    EXPECT_EQ(Slots_Up_To(c.patterns), before);
    Expect_Columns(c.patterns + 1, c.patterns + 1);
    // The 28 bytes of the new WGHT record are really held but do not enter the printed figure
    // checked next.
    EXPECT_EQ(Arrays().Array_Bytes_Held - held, c.grows_by + 28);  // and a WGHT record
    EXPECT_EQ(Arrays().Array_Memory_Counter - figure, c.counted);
    EXPECT_EQ(Arrays().WGHT(c.patterns + 1), WGHT_Record{});
    EXPECT_EQ(Arrays().NAMPAR.Size(), 4);  // the other arrays keep their shapes
  }
}

TEST_F(Pattern_Slots_Test, IncrementKeepsBothColumnsOfTheSimulatedAnnealingY) {
  Engine_Test::Build_Model({.patterns = 1});
  Allocate_Y_SimAnneal();
  // Marks the second column while there is one pattern: a resize that carried over just one column
  // per pattern would lose it.
  Arrays().Y(7, 2) = 42.0f;
  ASSERT_TRUE(Increment_Pattern_Arrays());
  EXPECT_EQ(Arrays().Y.Columns(), 2);
  EXPECT_EQ(Arrays().Y(7, 2), 42.0f);
}

TEST_F(Pattern_Slots_Test, AFailedIncrementLeavesEverythingAsItWas) {
  Engine_Test::Build_Model({});
  const auto before = Slots_Up_To(3);
  const long long memory = Arrays().Array_Memory_Counter;
  const long long held = Arrays().Array_Bytes_Held;
  // 500 spare bytes are fewer than the 1161 of the smallest growth measured above, so no increment
  // can complete.
  Set_Allocation_Limit(held + 500);
  EXPECT_FALSE(Increment_Pattern_Arrays());
  // Copying has to grow the arrays first, so it fails with the same line and before any slot is
  // filled.
  EXPECT_FALSE(Copy_Pattern(2));
  EXPECT_EQ(sink::Lines(), (std::vector<std::string>{Allocation_Failed, Allocation_Failed}));
  EXPECT_EQ(Arrays().Array_Memory_Counter, memory);
  EXPECT_EQ(Arrays().Array_Bytes_Held, held);
  EXPECT_EQ(Slots_Up_To(3), before);
  Expect_Columns(3, 3);
}

TEST_F(Pattern_Slots_Test, AFailedDecreaseLeavesEverythingAsItWas) {
  Engine_Test::Build_Model({});
  const auto before = Slots_Up_To(3);
  const long long memory = Arrays().Array_Memory_Counter;
  const long long held = Arrays().Array_Bytes_Held;
  // A decrease also allocates: the smaller arrays are made while the old ones are still held, so a
  // tight limit can stop it although it would end with less memory.
  Set_Allocation_Limit(held + 100);
  Decrease_Patterns(1);
  EXPECT_EQ(sink::Lines(), std::vector<std::string>{Allocation_Failed});
  EXPECT_EQ(Arrays().Array_Memory_Counter, memory);
  EXPECT_EQ(Arrays().Array_Bytes_Held, held);
  EXPECT_EQ(Slots_Up_To(3), before);
}

TEST_F(Pattern_Slots_Test, DecreaseGivesBackTheMemoryOfAColumn) {
  // From two patterns VAR goes from two columns to one; the figure takes
  // off the VAR column only from three patterns on, as an increment to
  // three adds it.
  const auto expect_decrease_from = [](int patterns, long long held, long long counted) {
    SCOPED_TRACE(patterns);
    Engine_Test::Build_Model({.patterns = patterns});
    const long long held_before = Arrays().Array_Bytes_Held;
    const long long figure = Arrays().Array_Memory_Counter;
    Decrease_Patterns(1);
    EXPECT_EQ(held_before - Arrays().Array_Bytes_Held, held);
    EXPECT_EQ(figure - Arrays().Array_Memory_Counter, counted);
  };
  // Both steps free 965 + 224 = 1189 bytes, with no WGHT record among them. The figure falls by
  // 773 from two patterns and by 801 from three, the 28 of VAR making the difference.
  expect_decrease_from(2, 193 * 5 + 32 * 7, 121 * 5 + 24 * 7);
  expect_decrease_from(3, 193 * 5 + 32 * 7, 121 * 5 + 28 * 7);
}

TEST_F(Pattern_Slots_Test, TheLimitOfPatternSlotsStopsTheIncrement) {
  Engine_Test::Build_Model({.patterns = Pattern_Slots});
  const long long memory = Arrays().Array_Memory_Counter;
  // Here the slots run out, not the memory, so the message differs from that of a failed
  // allocation.
  EXPECT_FALSE(Increment_Pattern_Arrays());
  EXPECT_EQ(sink::Lines(), std::vector<std::string>{Too_Many_Patterns});
  EXPECT_EQ(Arrays().Array_Memory_Counter, memory);
  Expect_Columns(Pattern_Slots, Pattern_Slots);
}

}  // namespace
