// What the editor's tests share: a file's text, the messages the modal
// windows showed, and a fresh editor in a scratch folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/control_file/control_file.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/run/front_end_state.h"
#include "engine/tests/support/engine_test_support.h"
#include "text_math/file_units.h"
#include "window_kit/window_kit_test_seam.h"
#include "zintor/zintor.h"

namespace Zintor_Test_Support {

inline std::string File_Text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// What the modal windows showed, for the message of a failed check.
inline std::string Shown() {
  namespace seam = Window_Kit::Test_Seam;
  std::string t;
  for (const seam::Box_Record& b : seam::Shown_Boxes()) t += "box: " + b.text + "\n";
  for (const seam::Dialog_Record& d : seam::Shown_Dialogs())
    t += "dialog: " + std::to_string(d.dialog) + "\n";
  return t;
}

// A fresh editor with HOME in a scratch folder, which is the working
// directory, and a dimension file of `max_points` points.
class Editor_Test : public ::testing::Test {
 protected:
  explicit Editor_Test(int max_points = 4000) : max_points_(max_points) {}
  Engine_Test::Scratch_Directory scratch;
  Engine_Test::Env_Setting home{"HOME", scratch.Path().string()};
  void SetUp() override {
    Window_Kit::Test_Seam::Clear_Records();
    Zintor::Editor() = {};
    Run_Services::Front_End() = Run_Services::Front_End_State{};
    char points[16];
    std::snprintf(points, sizeof points, "%6d", max_points_);
    Engine_Test::Write_Text_File("kestrano.dim", std::string("MaxPOINT  = ") + points +
                                                     " !\nMaxREFLX  =  1000 !\nMaxPARAM  =    60 !\n"
                                                     "MaxOVERL  =   100 !\n");
  }
  void TearDown() override {
    File_Units::Close_All_Units();
    Data_Model::Deallocate_Arrays();
    Control_File::Hooks() = Control_File::Default_Hooks();
  }

 private:
  int max_points_;
};

}  // namespace Zintor_Test_Support
