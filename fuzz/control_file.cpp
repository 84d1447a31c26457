// The refinement control file as the engine reads it: the whole file, with
// the readers of the phase blocks that follow the space-group line left at
// the engine's.  The reading runs in a directory of its own with small
// array limits, so that the debug listing and the arrays of a run stay
// there and small.  The text is then read back as the writer reads the
// file it is about to write, which must leave the run's records alone.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string_view>

#include "engine/control_file/control_file.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_records.h"
#include "engine/run_services/message_sink.h"
#include "engine/run/reading_errors.h"
#include "engine/run_services/message_sink.h"
#include "fuzz_support.h"
#include "text_math/file_units.h"

namespace {

// The directory of the readings, in the process's scratch directory (in
// memory, removed however the process ends).
struct Work_Directory {
  std::filesystem::path dir = Fuzz_Support::Scratch_Directory() / "control_file";
  std::filesystem::path previous = std::filesystem::current_path();
  Work_Directory() {
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    std::ofstream("kestrano.dim") << "MaxPOINT  =  500 !\nMaxREFLX  =  200 !\nMaxPARAM  =   50 !\n"
                                     "MaxOVERL  =   50 !\n";
    ::unsetenv("KESTRANO");
  }
  ~Work_Directory() {
    std::error_code ignored;
    std::filesystem::current_path(previous, ignored);
    std::filesystem::remove_all(dir, ignored);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Work_Directory work;
  Run_Services::Message_Sink::Set_Echo(false);
  Run_Services::Message_Sink::Clear();
  const Fuzz_Support::Temp_File file(data, size, ".pcr");
  File_Units::Open(Control_File::Control_File_Unit, file.Path(),
                   {File_Units::Status::Old, File_Units::Action::Read});
  Control_File::Read_Pcr_File(1);
  File_Units::Close(Control_File::Control_File_Unit);
  // The same text read back as the writer checks its file: the records of
  // the reading above stay as they are.
  {
    const auto records = std::make_unique<Data_Model::Engine_Records>(Data_Model::Records());
    const int code = Run_Services::Error_Code();
    Control_File::Read_Back_Pcr_Text(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!(*records == Data_Model::Records()) || code != Run_Services::Error_Code()) std::abort();
  }
  Data_Model::Deallocate_Arrays();
  return 0;
}
