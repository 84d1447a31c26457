// What the fuzz targets of the refinement control file share: the reading
// of the input as the engine reads the whole file, with the readers of the
// phase blocks that follow the space-group line left at the engine's.  The
// reading runs in a directory of its own with small array limits, so that
// the debug listing and the arrays of a run stay there and small.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <vector>

#include "engine/control_file/control_file.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/run_services/message_sink.h"
#include "fuzz_support.h"
#include "text_math/file_units.h"

// Two of libFuzzer's defaults cost these targets more than their readings,
// and the targets run without them unless the command line sets the flag:
// - the entropic schedule counts, for every feature an input meets, how
//   rare it is; a reading of a control file meets some 10^4 of them, and
//   that bookkeeping took half the time of an input (the plain schedule,
//   -entropic=0, doubled the inputs a second and reached the same
//   coverage);
// - the records of the engine keep their storage from one reading to the
//   next, so the count of allocations against releases of an input sees a
//   leak whenever it reads more than the inputs before it, and each such
//   input was run again (a sixth of the time): -detect_leaks=0, while
//   LeakSanitizer still looks for leaks when the process ends.
// Each target is one source file, which defines this once.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static std::vector<char*> args;
  static char plain[] = "-entropic=0", no_leak_runs[] = "-detect_leaks=0";
  args.assign(*argv, *argv + *argc);
  for (char* flag : {plain, no_leak_runs}) {
    const std::string_view name(flag, std::string_view(flag).find('=') + 1);
    bool given = false;
    for (int k = 1; k < *argc; ++k) given = given || std::string_view((*argv)[k]).rfind(name, 0) == 0;
    if (!given) args.push_back(flag);
  }
  *argc = static_cast<int>(args.size());
  args.push_back(nullptr);
  *argv = args.data();
  return 0;
}

namespace Control_File_Fuzz {

// The directory of the readings, in the process's scratch directory (in
// memory, removed however the process ends).  It becomes the working
// directory at the first input: a corpus named by a relative path is not
// found after it.
struct Work_Directory {
  std::filesystem::path dir = Fuzz_Support::Scratch_Directory() / "control_file";
  std::filesystem::path previous = std::filesystem::current_path();
  Work_Directory() {
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    std::ofstream("kestrano.dim") << "MaxPOINT  =  500 !\nMaxREFLX  =  200 !\nMaxPARAM  =   50 !\n"
                                     "MaxOVERL  =   50 !\n";
    ::unsetenv("KESTRANO");
    // The read-back's temporary file in memory too.
    ::setenv("TEMP", dir.c_str(), 1);
  }
  ~Work_Directory() {
    std::error_code ignored;
    std::filesystem::current_path(previous, ignored);
    std::filesystem::remove_all(dir, ignored);
  }
};

// The input read as the control file of a run; the records and the
// dynamic arrays are the reading's afterwards.
inline void Read_Input(const std::uint8_t* data, std::size_t size) {
  static const Work_Directory work;
  Run_Services::Message_Sink::Set_Echo(false);
  Run_Services::Message_Sink::Clear();
  const Fuzz_Support::Temp_File file(data, size, ".pcr");
  File_Units::Open(Control_File::Control_File_Unit, file.Path(),
                   {File_Units::Status::Old, File_Units::Action::Read});
  Control_File::Read_Pcr_File(1);
  File_Units::Close(Control_File::Control_File_Unit);
}

}  // namespace Control_File_Fuzz
