// The control files of the reader's tests (tests/data/pcr), what each needs
// beside it, and their reading in a scratch directory.  The fixtures are
// whole control files in the layouts the reader knows, read end to end by
// the engine's readers; only the resolution files, whose reader is not
// part of the control-file module, are stood in for by what each fixture
// says their reading gives.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/control_file/control_file.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_records.h"
#include "engine/run/front_end_state.h"
#include "engine/run_services/message_sink.h"
#include "engine/tests/support/engine_test_support.h"

namespace Pcr_Fixtures {

// The frame of a test that reads control files: quiet message services, a
// scratch directory with a small dimension file, a fresh front end and no
// installation directory; the dynamic arrays released afterwards.
class Reading_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    Run_Services::Message_Sink::Set_Echo(false);
    Run_Services::Message_Sink::Clear();
    Engine_Test::Write_Text_File("kestrano.dim",
                                 "MaxPOINT  =  2000 !\nMaxREFLX  =  1000 !\nMaxPARAM  =    60 !\n"
                                 "MaxOVERL  =   100 !\n");
    Run_Services::Front_End() = Run_Services::Front_End_State{};
  }
  void TearDown() override { Data_Model::Deallocate_Arrays(); }
  Engine_Test::Scratch_Directory scratch_;
  Engine_Test::Env_Setting no_install_{"KESTRANO", std::nullopt};
};

struct Fixture {
  std::string name;                     // the control file, "<name>.pcr"
  std::vector<std::string> companions;  // data, resolution, reflection and other files
  // What the resolution-file reader gives, by pattern (none: it is not called).
  std::function<void(Data_Model::Engine_Records&, int pattern)> resolution;
};

const std::vector<Fixture>& All();
const Fixture& Get(const std::string& name);
std::filesystem::path Data_Dir();

// The control file's text; the text with each `from` replaced by its `to`
// (each must occur).
std::string Text(const Fixture& f);
std::string Variant(const Fixture& f,
                    const std::vector<std::pair<std::string, std::string>>& replacements);

// The engine's readers, with the fixture's stand-in for the resolution files.
Control_File::Reader_Hooks Fixture_Hooks(const Fixture& f);

// Reads a control file as the run driver does, in the current directory:
// the fixture's companions copied there, the text written as
// "<name>.pcr", the control-file code set, the file opened on unit 1, the
// fixture's hooks installed for the reading (the default ones back
// afterwards).  Returns the reading's error code.
int Read(const Fixture& f, const std::string& text, std::optional<int> plot_request = std::nullopt);
inline int Read(const Fixture& f) { return Read(f, Text(f)); }
// The same into the records R instead of the process's.
int Read(Data_Model::Engine_Records& R, const Fixture& f, const std::string& text);
inline int Read(Data_Model::Engine_Records& R, const Fixture& f) { return Read(R, f, Text(f)); }

// The parts of two sets of records that differ, named for the message.
std::vector<std::string> Differences(const Data_Model::Engine_Records& a,
                                     const Data_Model::Engine_Records& b);
// What writing and reading again do to the records of a first reading
// (reals rounded to the digits of their fields, the last domain fraction
// the complement of the others, Irf 2 of a multi-pattern profile-matching
// phase, the populations of the domain commands), applied to `first` so
// that it compares with `second`, the records read from the text written.
void Apply_Writing(Data_Model::Engine_Records& first, const Data_Model::Engine_Records& second);

// The error list of the last reading, its lines without trailing blanks.
std::vector<std::string> Error_Lines();

}  // namespace Pcr_Fixtures
