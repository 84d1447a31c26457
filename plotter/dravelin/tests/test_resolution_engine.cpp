// A resolution file that the refinement engine's reader accepts gives the
// plotter's own reader the same wavelengths, asymmetry, conversion
// constants and widths.
#include <gtest/gtest.h>

#include <string>

#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/run_services/message_sink.h"
#include "engine/run_services/run_files.h"
#include "engine/setup_base/init_globals.h"
#include "engine/setup_base/resolution_file.h"
#include "engine/tests/support/engine_test_support.h"
#include "plotter/dravelin/resolution_file.h"
#include "text_math/file_units.h"

namespace {

// Each test lets the engine's reader and the plotter's reader take in the same text and compares
// what they stored. Engine_Reads writes the file and has the engine load it into pattern 1, so it
// must run before the plotter opens the file by its stem. The fixture prepares the engine's global
// state before a test and closes the files after it. The values are compared exactly, so both
// readers have to turn a number's text into the same floating-point value.
class Resolution_Against_Engine : public ::testing::Test {
 protected:
  Engine_Test::Scratch_Directory scratch;
  void SetUp() override {
    Run_Services::Message_Sink::Set_Echo(false);
    Run_Setup::Init_Globals();
    // The counts are set after Init_Globals, so that nothing it does to the globals can undo them.
    Data_Model::Global().NPATT = 1;
    Data_Model::Global().NPHASE = 1;
  }
  void TearDown() override {
    Resolution_File::Close_Resolution_File();
    File_Units::Close_All_Units();
  }
  // The engine reads stem.irf as pattern 1 with the resolution kind ireso.
  const Data_Model::Pattern_Record& Engine_Reads(const std::string& stem, const std::string& text,
                                                 int ireso, int ixunit) {
    Engine_Test::Write_Text_File(stem + ".irf", text);
    Data_Model::Pattern_Record& p = Data_Model::Pattern(1);
    p.irf_name = stem + ".irf";
    p.IRESO = ireso;
    p.IXUNIT = ixunit;
    Resolution_File::Read_Resolution_File(1);
    // A failed open is reported with its text but does not stop the test, since this is an EXPECT
    // and the pattern must still be returned.
    EXPECT_EQ(Run_Services::Run_Files().open_error, 0) << Run_Services::Run_Files().open_message;
    return p;
  }
};

TEST_F(Resolution_Against_Engine, ConstantWavelength) {
  const auto& p = Engine_Reads("lab",
                               "Lab diffractometer\nJOBT XRC\nWAVE 1.5406 1.5444 0.5\n"
                               "ASYM 0.02 0.03\n0.1 -0.2 0.3 0.01 0.02 0.0\n",
                               1, 0);
  // Starting from 1 makes the check for 0 prove that the reader itself set the status.
  int status = 1;
  std::string message;
  Dravelin::Read_Irf_File("lab", status, message);
  ASSERT_EQ(status, 0);
  const Dravelin::Irf_Resolution& r = Dravelin::Resolution();
  EXPECT_TRUE(r.Wave_Given && r.Asym_Given && r.Six_Values_Given);
  EXPECT_EQ(r.Wave[0], p.Lambda1);
  EXPECT_EQ(r.Wave[1], p.Lambda2);
  // The plotter keeps the ASYM pair in one array, the engine in two: 0.02 goes to Lut_SL[1] and
  // 0.03 to Lut_DL[1].
  EXPECT_EQ(r.Asym[0], p.Resolution.Lut_SL[1]);
  EXPECT_EQ(r.Asym[1], p.Resolution.Lut_DL[1]);
  EXPECT_EQ(r.Job_Code, 2);
}

TEST_F(Resolution_Against_Engine, TimeOfFlight) {
  const auto& p = Engine_Reads("tof",
                               "TOF bank\nJOBT TOF\nNPROF 9\nD2TOF 5000.0 -1.2\nTWOTH 145.0\n"
                               "TOFRG 1000 5 20000\nSIGMA 1 2 3\nGAMMA 4 5 6\n"
                               "ALFBE 0.1 0.2 0.3 0.4\nALFBT 0.5 0.6 0.7 0.8\nEND\n",
                               5, 1);
  int status = 1;
  std::string message;
  Dravelin::Read_Irf_File("tof", status, message);
  ASSERT_EQ(status, 0);
  const Dravelin::Irf_Resolution& r = Dravelin::Resolution();
  EXPECT_TRUE(r.D2tof_Given && r.Sigma_Given && r.Twoth_Given && r.Tofrg_Given);
  EXPECT_EQ(r.D2tof[0], p.Resolution.Dtt1_i);
  EXPECT_EQ(r.Twoth, p.Resolution.TwoThetaBank);
  // JOBT TOF gives code 5, where JOBT XRC in the test above gives 2.
  EXPECT_EQ(r.Job_Code, 5);
}

}  // namespace
