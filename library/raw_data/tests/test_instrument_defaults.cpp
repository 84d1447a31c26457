// Built-in instruments, the instrument listing in both forms (the keyword
// form read back) and the update of an instrument file's UB matrix.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "raw_data/orbx_raw_data.h"
#include "raw_data/tests/support/numor_test_files.h"

namespace rd = ORBX_Raw_Data;
using Numor_Test::Golden;
using Numor_Test::Listing;

namespace {

// Exercises the built-in instruments, the listing writer in both forms, the reader and the UB
// update. They all work on shared globals: Current_Instrm, Current_Orient, Current_Instrm_Set and
// the Numor_Error flag with its message. Each test therefore loads or clears what it depends on
// first, and copies a value it wants to compare after a later call has overwritten the global.
TEST(InstrumentDefaults, FourCircleAndLaue) {
  rd::Current_Instrm = {};
  rd::Current_Instrm_Set = false;
  rd::Set_Default_Instrument();
  // A reference to the global, so the checks after each later Set_Default_Instrument call see the
  // new instrument without fetching it again.
  const auto& I = rd::Current_Instrm;
  EXPECT_TRUE(rd::Current_Instrm_Set);
  EXPECT_EQ(I.geom, "4C-Diff High-Ch");
  EXPECT_EQ(I.det_alphas.rows(), 32);
  EXPECT_EQ(rd::Current_Orient.UB, rd::Default_UB);
  EXPECT_EQ(rd::Current_Orient.wave, 0.71f);
  EXPECT_EQ(Listing("four.txt", [](int u) { rd::Write_Current_Instrm_Data(u); }),
            Golden("listing_instrument_4c.txt"));
  rd::Set_Default_Instrument(false);  // only the selector's presence counts
  EXPECT_EQ(I.geom, "Laue");
  EXPECT_EQ(I.lambda_min, 0.7f);
  EXPECT_EQ(I.lambda_max, 5.5f);
  EXPECT_EQ(I.det_alphas.rows(), 2560);
  EXPECT_EQ(I.det_alphas.cols(), 1980);
  // The last element of the zero-based 2560 x 1980 table, so the fill with ones reaches the far
  // corner.
  EXPECT_EQ(I.det_alphas(2559, 1979), 1.0f);
  // The built-in Laue wave is a value of its own, not the centre of the band, which would be (0.7
  // + 5.5) / 2 = 3.1.
  EXPECT_EQ(rd::Current_Orient.wave, 2.0f);
  const std::string laue = Listing("laue.txt", [](int u) { rd::Write_Current_Instrm_Data(u); });
  EXPECT_NE(laue.find("  LAMBDA_MIN:    0.700 Angstroms\n  LAMBDA_MAX:    5.500 Angstroms\n"), std::string::npos);
  EXPECT_EQ(laue.find("WAVELENGTH"), std::string::npos);
  // The second argument selects the keyword form. For the Laue instrument it leaves out both the
  // UB matrix and the efficiency table.
  const std::string keys = Listing("laue.instr", [](int u) { rd::Write_Current_Instrm_Data(u, true); });
  EXPECT_EQ(keys.find("UBMAT"), std::string::npos);
  EXPECT_EQ(keys.find("DET_ALPHAS"), std::string::npos);
  // Here a band is given as well, and it replaces the default limits 0.7 and 5.5.
  rd::Set_Default_Instrument(true, std::array<float, 2>{0.9f, 3.0f});
  EXPECT_EQ(I.lambda_max, 3.0f);
}

TEST(InstrumentDefaults, KeywordFormReadsBack) {
  rd::Set_Default_Instrument();
  rd::Current_Instrm.num_disp = 1;
  rd::Current_Instrm.disp_names[0] = "x-trans";
  rd::Current_Instrm.disp_limits[0] = {-5.0f, 5.0f};
  rd::Current_Instrm.ang_offsets[2] = 0.125f;
  rd::Current_Instrm.det_offsets = {0.5f, -0.25f, 1.0f};
  // With e1 and e2 exchanged the setting is no longer the identity, so applying it shows up as
  // swapped rows of the UB matrix below.
  rd::Current_Instrm.e1 = {0, 1, 0};
  rd::Current_Instrm.e2 = {1, 0, 0};
  // Multiples of 1/16 are exact in a float and short in decimals: h = 1 gives 0.5625, h = 31 gives
  // 2.4375. Only column 3 differs from the rest, so a 32 x 32 table read back with its indices
  // exchanged would not compare equal.
  for (int h = 0; h < 32; ++h) rd::Current_Instrm.det_alphas(h, 3) = 0.5f + 0.0625f * h;
  // Both copies must be taken before the globals are cleared; a reference would follow the cleared
  // and reread values.
  const rd::Instrument_Definition before = rd::Current_Instrm;
  const rd::UB_Orientation orient = rd::Current_Orient;
  const std::string file = Numor_Test::Scratch("4c.instr");
  // Listing leaves its text in the scratch file of the same name, which is the file read back
  // below, so this call has to come before the read.
  const std::string written = Listing("4c.instr", [](int u) { rd::Write_Current_Instrm_Data(u, true); });
  // Cleared so that the values compared below can come only from the file or from the reader's
  // defaults, not from the instrument that was written.
  rd::Current_Instrm = {};
  rd::Current_Orient = {};
  rd::Numor_Error = false;
  rd::Read_Current_Instrm(file);
  ASSERT_FALSE(rd::Numor_Error) << rd::Numor_Error_Message << "\n" << written;
  const auto& I = rd::Current_Instrm;
  EXPECT_EQ(I.info, before.info);
  EXPECT_EQ(I.name_inst, before.name_inst);
  EXPECT_EQ(I.geom_code, 2);
  // The geometry text does not survive the round trip whole, which is why it is compared with a
  // literal and not with before.geom.
  EXPECT_EQ(I.geom, "4C-Diff High");  // what fits behind the code in 15
  EXPECT_EQ(I.det_type, "Flat_rect ipsd   2");
  EXPECT_EQ(I.ipsd, 2);
  for (auto [got, want] : {std::pair{I.dist_sdetr, before.dist_sdetr}, {I.horiz_size, before.horiz_size},
                           {I.vert_size, before.vert_size}, {I.anode_gap, before.anode_gap},
                           {I.cathode_gap, before.cathode_gap}})
    EXPECT_EQ(got, want);
  EXPECT_EQ(I.horiz_pixels, 32);
  EXPECT_EQ(I.num_ang, 4);
  EXPECT_EQ(I.ang_names, before.ang_names);
  EXPECT_EQ(I.ang_limits, before.ang_limits);
  EXPECT_EQ(I.ang_offsets, before.ang_offsets);
  EXPECT_EQ(I.disp_names[0], "x-trans");
  EXPECT_EQ(I.disp_limits[0], before.disp_limits[0]);
  EXPECT_EQ(I.det_offsets, before.det_offsets);
  EXPECT_EQ(I.e1, before.e1);
  EXPECT_EQ(I.det_alphas.Data, before.det_alphas.Data);
  // The UB matrix (printed with nine decimals) comes back with the
  // setting applied once more.
  EXPECT_EQ(rd::Current_Orient.wave, orient.wave);
  // SETTING exchanges the first two axes, so the reader turns row 0 of the written matrix into row
  // 1 and the reverse.
  for (int c = 0; c < 3; ++c) {
    EXPECT_NEAR(rd::Current_Orient.UB[0][c], orient.UB[1][c], 1e-8);
    EXPECT_NEAR(rd::Current_Orient.UB[1][c], orient.UB[0][c], 1e-8);
  }
  // 600 pixels across: a UB matrix but no efficiency table; no motors:
  // NUM_ANG 0 and no ANG_LIMITS, read back without error.
  rd::Set_Default_Instrument();
  rd::Current_Instrm.horiz_pixels = 600;
  rd::Current_Instrm.num_ang = 0;
  const std::string keys = Listing("600.instr", [](int u) { rd::Write_Current_Instrm_Data(u, true); });
  EXPECT_NE(keys.find("UBMAT"), std::string::npos);
  EXPECT_EQ(keys.find("DET_ALPHAS"), std::string::npos);
  EXPECT_NE(keys.find("\nNUM_ANG     0\n"), std::string::npos);
  EXPECT_EQ(keys.find("ANG_LIMITS"), std::string::npos);
  rd::Read_Current_Instrm(Numor_Test::Scratch("600.instr"));
  EXPECT_FALSE(rd::Numor_Error) << rd::Numor_Error_Message;
}

TEST(InstrumentDefaults, UpdateTheUBMatrix) {
  const std::vector<std::string> lines = {"! my instrument", "NAME test", "  wave 1.5",
                                          "UBMAT", "0.1 0 0", "0 0.1 0", "0 0 0.1",
                                          "DIST_DET 488.0"};
  const std::string file = Numor_Test::Write_File("update.instr", lines);
  // A backup left by an earlier run would defeat the check that the refused update writes none.
  std::filesystem::remove(file + ".bak");
  rd::Current_Instrm_Set = false;
  rd::Update_Current_Instrm_UB(file, rd::Default_UB, 0.8305f);
  EXPECT_EQ(rd::Numor_Error_Message, " Current Instrument not set! (call subroutine: Read_Current_Instrm)");
  EXPECT_FALSE(std::filesystem::exists(file + ".bak"));
  rd::Numor_Error = false;
  // A successful read sets Current_Instrm_Set, without which the update refuses to touch the file.
  rd::Read_Current_Instrm(file);
  ASSERT_FALSE(rd::Numor_Error) << rd::Numor_Error_Message;
  const rd::Matrix3 ub{{{0.0123456f, 0.1f, 0.0f}, {-0.2f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.3f}}};
  rd::Update_Current_Instrm_UB(file, ub, 0.8305f);
  EXPECT_FALSE(rd::Numor_Error) << rd::Numor_Error_Message;
  // The backup holds the text as it was before the update.
  EXPECT_EQ(Numor_Test::Read_Lines(file + ".bak"), lines);
  std::vector<std::string> want = lines;
  // The keyword keeps its lower case but loses its indent, and the value gets five decimals.
  // Matrix rows are three fields of 12 characters with seven decimals; the comment, NAME and
  // DIST_DET lines stay untouched.
  want[2] = "wave    0.83050";
  want[4] = "   0.0123456   0.1000000   0.0000000";
  want[5] = "  -0.2000000   0.0000000   0.0000000";
  want[6] = "   0.0000000   0.0000000   0.3000000";
  EXPECT_EQ(Numor_Test::Read_Lines(file), want);
  EXPECT_EQ(rd::Current_Orient.wave, 0.8305f);
  EXPECT_EQ(rd::Current_Orient.UB, ub);
  // Refusals: no lines, no UBMAT block; the file stays as it was.
  rd::Update_Current_Instrm_UB(Numor_Test::Scratch("none.instr"), ub, 1.0f);
  EXPECT_EQ(rd::Numor_Error_Message,
            "Error opening the file: " + Numor_Test::Scratch("none.instr") + " => ZERO lines found!");
  // One matrix row stands where three are needed, so the update must give up before it writes
  // anything.
  const std::string short_file = Numor_Test::Write_File("short.instr", {"WAVE 1.0", "UBMAT", "1 0 0"});
  rd::Update_Current_Instrm_UB(short_file, ub, 1.0f);
  EXPECT_TRUE(rd::Numor_Error);
  EXPECT_EQ(Numor_Test::Read_Lines(short_file), (std::vector<std::string>{"WAVE 1.0", "UBMAT", "1 0 0"}));
  // A singular matrix: the file is rewritten, the orientation kept.
  rd::Numor_Error = false;
  rd::Update_Current_Instrm_UB(file, rd::Matrix3{}, 0.9f);
  EXPECT_EQ(rd::Numor_Error_Message, "Singular UB or Setting Matrix");
  // The file already carries the new wave while the orientation in memory still has the old
  // matrix: the rewrite comes before the test for singularity.
  EXPECT_EQ(Numor_Test::Read_Lines(file)[2], "wave    0.90000");
  EXPECT_EQ(rd::Current_Orient.UB, ub);
}

}  // namespace
