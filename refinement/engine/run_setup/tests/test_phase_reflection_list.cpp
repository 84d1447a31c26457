// The reflection list of a phase for a pattern.
#include <gtest/gtest.h>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/run_setup/phase_setup.h"
#include "phase_setup_fixture.h"

namespace {

using namespace Data_Model;

// Prints reflections held in the global arrays and checks the layout of the lines. Fill writes
// reflections numbered through the whole pattern, and the reflection counts of the phases decide
// which stretch belongs to the phase being listed. The tests then vary the phase number, the
// propagation vectors and the profile to reach the different headings and columns.
class Reflection_List_Test : public Phase_Setup_Test::Phase_Setup_Fixture {
 protected:
  // One byte for each index, shifted by 128, below the code. Pack(1, 1, -1, 2) has the bytes 1,
  // 129, 127 and 130. Indices must stay within -128 to 127, or they carry into the neighbouring
  // byte.
  static int Pack(int code, int h, int k, int l) {
    return code * 16777216 + (h + 128) * 65536 + (k + 128) * 256 + (l + 128);
  }
  // Reflection r of pattern 1: (r, -r, 2), code 1, multiplicity r, REFS j = 10 r + j.
  static void Fill(int count) {
    for (int r = 1; r <= count; ++r) {
      Arrays().IREFS(r, 1) = Pack(1, r, -r, 2);
      Arrays().MLT(r, 1) = r;
      Arrays().IHKL(r, 1) = 1;
      for (int j = 1; j <= 6; ++j) Arrays().REFS(r, j, 1) = 10.0f * r + j;
      Arrays().HALFL(r, 1) = 0.1f;
      Arrays().HALFG(r, 1) = 0.2f;
      Arrays().GAM(r, 1) = 0.3f;
    }
  }
};

TEST_F(Reflection_List_Test, HeadingEverySixtyReflectionsOfThePattern) {
  Global().NPHASE = 2;
  // Phase 1 owns reflections 1 to 36, so the list of phase 2 starts at 37 and ends at 66.
  Phase_Pattern(1, 1).Reflection_Counts = 36;
  Phase_Pattern(2, 1).Reflection_Counts = 30;
  Phase_Pattern(2, 1).Phase_Contributes = 1;
  Fill(66);
  Run_Setup::Write_Reflection_List(2, 1);
  const auto lines = Lines();
  // 30 lines and one heading with its blank line before reflection 61.
  ASSERT_EQ(lines.size(), 32u);
  EXPECT_EQ(lines[0],
            "   37   1     37 -37   2    37     371.000     372.000      373.0000      "
            "374.0000      375.0000      376.0000");
  EXPECT_EQ(lines[24].substr(0, 12), "1No.  Code  ");
  EXPECT_EQ(lines[25], "");
  EXPECT_EQ(lines[26].substr(0, 9), "   61   1");
}

TEST_F(Reflection_List_Test, VariantsByProfileAndVectors) {
  Phase_Pattern(1, 1).Reflection_Counts = 1;
  Fill(1);
  Arrays().IREFS(1, 1) = 0;  // index bytes 0: -128
  Run_Setup::Write_Reflection_List(1, 1);
  auto lines = Lines();
  EXPECT_EQ(lines[2].substr(0, 28), "    1   0   -128-128-128    ");
  Phase(1).Nvk = 1;
  Arrays().IREFS(1, 1) = Pack(2, 1, 0, 0);
  Run_Setup::Write_Reflection_List(1, 1);
  lines = Lines();
  EXPECT_EQ(lines[0].substr(0, 22), "(1No.  Code    H   K  ");
  EXPECT_EQ(lines[2],
            "    1   2      1   0   0     1    1      11.000      12.000       13.0000"
            "       14.0000       15.0000       16.0000");
  // With Npr 7 the last three REFS columns, 14 to 16, give way to HALFL, HALFG and GAM.
  Phase_Pattern(1, 1).Npr = 7;
  Run_Setup::Write_Reflection_List(1, 1);
  lines = Lines();
  EXPECT_EQ(lines[0],
            "1No.  Code    H   K   L  IVK    Mult     Hw     2theta/TOF       L-factor"
            "       HwL       HwG     ETA");
  EXPECT_EQ(lines[2],
            "    1   2      1   0   0    1     1      11.000      12.000       13.0000"
            "   0.100   0.200   0.300");
}

// The heading is tied to a reflection being written, so an empty list has no heading either.
TEST_F(Reflection_List_Test, PhaseWithoutReflectionsListsNothing) {
  Run_Setup::Write_Reflection_List(1, 1);
  EXPECT_TRUE(Lines().empty());
}

}  // namespace
