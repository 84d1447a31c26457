// The instrument definition file and the current orientation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "raw_data/orbx_raw_data.h"
#include "raw_data/tests/support/numor_test_files.h"

namespace rd = ORBX_Raw_Data;

namespace {

// Feeds small instrument files to Read_Current_Instrm and matrices to Set_UB_Setting_Matrices,
// then checks the global instrument, the orientation and the error message. Bad text must leave
// Current_Instrm_Set false, whereas a singular matrix keeps the old orientation but still sets the
// instrument. This list mixes upper and lower case, indents, comments, an unknown keyword and
// numbers spread over several lines, and has to be read without error.
const std::vector<std::string> Every_Keyword = {
    "! an instrument of every keyword",
    "   # indented comment",
    "",
    "INFO   Four-circle test diffractometer",
    "name QM8-test",
    "GEOM 2 Eulerian 4C and more words",
    "BLFR z-up",
    "DIST_UNITS mm",
    "ANGL_UNITS deg",
    "   det_type Flat_rect ipsd 3",
    "DIST_DET 488.0",
    "WAVE_LIMITS 0.8 3.2",
    "LAMBDA_MIN: 0.8",
    "DIM_XY 4 4 2 3",
    "GAPS_DET 2.0, 1.5",
    "UBMAT ignored words",
    " 0.1 0.0 0.0",
    " 0.0 0.2 0.0",
    " 0.0 0.0 0.25",
    "SETTING 0 1 0  1 0 0  0 0 1",
    "NUM_ANG 2",
    "ANG_LIMITS",
    "  Omega -180 180 0.5",
    "  'Two theta' -10.0 120.0 -0.25",
    "NUM_DISP 1",
    "DISP_LIMITS",
    "  x  -5 5 0",
    "DET_OFF 0.1 0.2 0.3",
    "UNKNOWN_KEY 1 2 3",
    "DET_ALPHAS",
    " 1.0 1.1",
    " 1.2",
    " 1.3",
    " 1.4 1.5"};

TEST(InstrumentFile, EveryKeyword) {
  // The orientation starts empty, so the wave and matrices checked at the end must come from this
  // file.
  rd::Current_Orient = {};
  rd::Read_Current_Instrm(Numor_Test::Write_File("every.instr", Every_Keyword));
  ASSERT_FALSE(rd::Numor_Error) << rd::Numor_Error_Message;
  const auto& I = rd::Current_Instrm;
  EXPECT_TRUE(rd::Current_Instrm_Set);
  EXPECT_EQ(I.info, "Four-circle test diffractometer");
  EXPECT_EQ(I.name_inst, "QM8-test");
  EXPECT_EQ(I.geom_code, 2);
  // The first 15 characters of the value are "2 Eulerian 4C a"; taking off the code 2 leaves this
  // text.
  EXPECT_EQ(I.geom, "Eulerian 4C a");  // the value cut to 15 characters first
  EXPECT_EQ(I.bl_frame, "z-up");
  EXPECT_EQ(I.dist_units, "mm");
  EXPECT_EQ(I.angl_units, "deg");
  EXPECT_EQ(I.det_type, "Flat_rect ipsd 3");
  EXPECT_EQ(I.ipsd, 3);
  EXPECT_EQ(I.dist_sdetr, 488.0f);
  EXPECT_EQ(I.lambda_min, 0.8f);
  EXPECT_EQ(I.lambda_max, 3.2f);
  EXPECT_EQ(I.horiz_size, 4.0f);
  // DIM_XY gives the two sizes first and then the two pixel counts, horizontal before vertical: 4
  // 4 2 3 means 2 x 3 pixels.
  EXPECT_EQ(I.horiz_pixels, 2);
  EXPECT_EQ(I.vert_pixels, 3);
  EXPECT_EQ(I.anode_gap, 2.0f);
  // The comma in "2.0, 1.5" separates the values just as a blank does.
  EXPECT_EQ(I.cathode_gap, 1.5f);
  EXPECT_EQ(I.num_ang, 2);
  // The quotes keep the blank inside the motor name; without them the second word would stand
  // where the lower limit is expected.
  EXPECT_EQ(I.ang_names[1], "Two theta");
  EXPECT_EQ(I.ang_limits[1][1], 120.0f);
  EXPECT_EQ(I.ang_offsets[1], -0.25f);
  EXPECT_EQ(I.disp_names[0], "x");
  EXPECT_EQ(I.det_offsets[2], 0.3f);
  ASSERT_EQ(I.det_alphas.rows(), 2);
  ASSERT_EQ(I.det_alphas.cols(), 3);
  // The horizontal index runs fastest and line ends do not matter: 1.0 and 1.1 fill column 0, 1.2
  // and 1.3 column 1, 1.4 and 1.5 column 2.
  EXPECT_EQ(I.det_alphas(0, 2), 1.4f);
  EXPECT_EQ(I.det_alphas(1, 2), 1.5f);
  EXPECT_EQ(I.det_alphas(0, 1), 1.2f);
  // The setting exchanges the first two rows; the wavelength of a band is
  // its centre.
  const auto& O = rd::Current_Orient;
  EXPECT_TRUE(O.orient_set);
  EXPECT_EQ(O.wave, 2.0f);
  // The setting multiplies from the left: its row 0 1 0 picks the second row of the file's matrix,
  // 0 0.2 0, as the new first row.
  EXPECT_EQ(O.UB[0][1], 0.2f);
  EXPECT_EQ(O.UB[1][0], 0.1f);
  EXPECT_EQ(O.conv[0][1], 1.0f);
  // Inverting moves each element across the diagonal: UB[0][1] = 0.2 gives UBinv[1][0] = 1 / 0.2 =
  // 5, and UB[1][0] = 0.1 gives UBinv[0][1] = 10.
  EXPECT_NEAR(O.UBinv[1][0], 5.0f, 1e-6);
  EXPECT_NEAR(O.UBinv[0][1], 10.0f, 1e-6);
}

TEST(InstrumentFile, CommentsOnlyAndDefaults) {
  rd::Current_Instrm = {};
  rd::Current_Orient = {};
  // A file without a single keyword is no error: the defaults stand and the instrument counts as
  // set, but no orientation is made.
  rd::Read_Current_Instrm(Numor_Test::Write_File("comments.instr", {"! only", "", "# this"}));
  EXPECT_FALSE(rd::Numor_Error);
  EXPECT_TRUE(rd::Current_Instrm_Set);
  EXPECT_EQ(rd::Current_Instrm.lambda_min, 0.5f);
  EXPECT_EQ(rd::Current_Instrm.e1[0], 1.0f);
  EXPECT_EQ(rd::Current_Instrm.det_alphas.rows(), 32);
  EXPECT_EQ(rd::Current_Instrm.det_alphas(31, 31), 1.0f);
  EXPECT_FALSE(rd::Current_Orient.orient_set);
  // A Laue geometry keeps its table; WAVE gives both limits and the wave.
  rd::Current_Instrm.geom = "Laue cylinder";
  // A 1 x 1 table serves as a marker: had the reader put in its default table, there would be 32
  // rows.
  rd::Current_Instrm.det_alphas.Assign(1, 1, 7.0f);
  rd::Read_Current_Instrm(Numor_Test::Write_File("laue.instr",
                                                 {"WAVE 0.832", "DET_TYPE Flat_rect", "UBMAT", "1 0 0", "0 1 0", "0 0 1"}));
  EXPECT_EQ(rd::Current_Instrm.det_alphas.rows(), 1);
  // DET_TYPE without the word ipsd gives 2.
  EXPECT_EQ(rd::Current_Instrm.ipsd, 2);
  EXPECT_EQ(rd::Current_Instrm.lambda_max, 0.832f);
  EXPECT_EQ(rd::Current_Orient.wave, 0.832f);
  // Without a SETTING line the conversion matrix is the identity.
  EXPECT_EQ(rd::Current_Orient.conv[1][1], 1.0f);
}

TEST(InstrumentFile, Failures) {
  struct Case {
    std::vector<std::string> lines;
    std::string suffix;
  };
  // Each file breaks one rule: text where a number belongs, too few values (8 of 9 for SETTING, 3
  // of 4 for a 2 x 2 DET_ALPHAS), a pixel count that is not whole, limits without their motor
  // count, or a count over 15.
  const std::vector<Case> cases = {
      {{"DET_TYPE flat ipsd x"}, ", reading the type of detector (ipsd)"},
      {{"DIST_DET far"}, ", reading the distance sample-detector"},
      {{"WAVE"}, ", reading the wavelength"},
      {{"WAVE_LIMITS 0.8"}, ", reading the wavelength limits"},
      {{"DIM_XY 4 4 2.5 3"}, ", reading the dimensions of the detector"},
      {{"GAPS_DET 1"}, ", reading the gaps between anodes and between cathodes"},
      {{"UBMAT", "1 0 0", "0 1 0"}, ", reading the UB-matrix"},
      {{"SETTING 1 0 0 0 1 0 0 0"}, ", reading the setting vectors"},
      {{"ANG_LIMITS", "omega 0 1 0"}, ", Number of angular motors missing!"},
      {{"NUM_ANG 2", "ANG_LIMITS", "omega 0 1 0"}, ", reading the angular limits"},
      {{"DISP_LIMITS"}, ", Number of displacement motors missing!"},
      {{"NUM_DISP 1", "DISP_LIMITS", "x 0 one 0"}, ", reading the displacement limits"},
      {{"DET_OFF 1 2"}, ", reading the detector offsets"},
      {{"DIM_XY 1 1 2 2", "DET_ALPHAS", "1 1", "1"}, ", reading the efficiency of 2D-detector"},
      {{"GEOM two Eulerian"}, ", reading the geometry code"},
      {{"NUM_ANG 16"}, ", more than 15 angular motors"}};
  rd::Current_Instrm.num_ang = 3;  // an earlier file's count does not serve
  for (const Case& c : cases) {
    // Cleared for each case, since the check below is that a failed read does not set it.
    rd::Current_Instrm_Set = false;
    const std::string file = Numor_Test::Write_File("bad.instr", c.lines);
    rd::Read_Current_Instrm(file);
    EXPECT_TRUE(rd::Numor_Error) << c.suffix;
    EXPECT_EQ(rd::Numor_Error_Message, "Error in file: " + file + c.suffix);
    EXPECT_FALSE(rd::Current_Instrm_Set);
  }
  rd::Read_Current_Instrm("/no/such/instrument");
  EXPECT_EQ(rd::Numor_Error_Message, "Error opening the file: /no/such/instrument");
  // A long name is kept whole, and the text after it too.
  const std::string long_file = Numor_Test::Write_File(std::string(200, 'i') + ".instr", {"WAVE"});
  rd::Read_Current_Instrm(long_file);
  EXPECT_EQ(rd::Numor_Error_Message, "Error in file: " + long_file + ", reading the wavelength");
}

TEST(InstrumentFile, SingularMatricesLeaveTheOrientation) {
  rd::Current_Orient = {};
  const rd::Matrix3 ub{{{0.1f, 0, 0}, {0, 0.2f, 0}, {0, 0, 0.5f}}};
  // A valid orientation has to be in place first; otherwise there would be nothing to keep.
  rd::Set_UB_Setting_Matrices(1.5f, ub);
  ASSERT_TRUE(rd::Current_Orient.orient_set);
  const rd::UB_Orientation before = rd::Current_Orient;
  const rd::Matrix3 zero_row{{{0.1f, 0, 0}, {0, 0, 0}, {0, 0, 0.5f}}};
  const rd::Matrix3 swap{{{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}};
  // Singular UB alone, singular UB with a valid setting, and valid UB with a zero setting: either
  // matrix is enough to refuse.
  for (const auto& [u, s] : {std::pair{zero_row, std::optional<rd::Matrix3>{}},
                             std::pair{zero_row, std::optional<rd::Matrix3>{swap}},
                             std::pair{ub, std::optional<rd::Matrix3>{rd::Matrix3{}}}}) {
    // Without this reset the flag from the previous case would satisfy the check below.
    rd::Numor_Error = false;
    // The wave 2.5 differs from the stored 1.5, so an update that stored the wave before testing
    // the matrices would be caught.
    rd::Set_UB_Setting_Matrices(2.5f, u, s);
    EXPECT_TRUE(rd::Numor_Error);
    EXPECT_EQ(rd::Numor_Error_Message, "Singular UB or Setting Matrix");
    EXPECT_EQ(rd::Current_Orient.wave, before.wave);
    EXPECT_EQ(rd::Current_Orient.UB, before.UB);
    EXPECT_EQ(rd::Current_Orient.UBinv, before.UBinv);
    EXPECT_EQ(rd::Current_Orient.conv, before.conv);
  }
  // A file whose UB matrix is singular still sets the instrument.
  rd::Current_Instrm_Set = false;
  rd::Read_Current_Instrm(Numor_Test::Write_File("sing.instr", {"UBMAT", "1 0 0", "0 0 0", "0 0 1"}));
  EXPECT_EQ(rd::Numor_Error_Message, "Singular UB or Setting Matrix");
  EXPECT_TRUE(rd::Current_Instrm_Set);
  EXPECT_EQ(rd::Current_Orient.UB, before.UB);
}

}  // namespace
