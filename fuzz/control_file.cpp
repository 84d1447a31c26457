// The refinement control file as the engine reads it: the whole file, with
// the readers of the phase blocks that follow the space-group line left at
// the engine's.  The reading runs in a directory of its own with small
// array limits, so that the debug listing and the arrays of a run stay
// there and small.  The text is then read back as the writer reads the
// file it is about to write, which must leave the run's records alone:
// the slots in use are compared at every input, the whole records at every
// 1024th (the rest of them is at its defaults), and there the reset of the
// next reading is checked against a reset of every slot.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/control_file/control_file.h"
#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/run/reading_errors.h"
#include "engine/run_services/message_sink.h"
#include "engine/run_setup/init_globals.h"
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
    // The read-back's temporary file in memory too.
    ::setenv("TEMP", dir.c_str(), 1);
  }
  ~Work_Directory() {
    std::error_code ignored;
    std::filesystem::current_path(previous, ignored);
    std::filesystem::remove_all(dir, ignored);
  }
};

// The slots in use of the records, for the comparison of every input.  The
// copy is taken into the storage of the copy before (the records are large:
// new storage for each input cost more than the reading).
struct Used_Slots {
  Data_Model::Global_Control global;
  std::vector<Data_Model::Pattern_Record> patterns;
  std::vector<Data_Model::Phase_Record> phases;
  std::vector<Data_Model::Phase_Pattern_Record> pairs;
  std::vector<Data_Model::Atom_Param_Record> atoms;
  void Take() {
    const Data_Model::Engine_Records& r = Data_Model::Records();
    const Run_Setup::Records_In_Use used = Run_Setup::Records_Used();
    global = r.Global;
    const auto take = [](auto& to, std::size_t n, const auto& from) {
      to.resize(n);
      for (std::size_t k = 0; k < n; ++k) to[k] = from(k);
    };
    const std::size_t np = static_cast<std::size_t>(used.patterns);
    const std::size_t nh = static_cast<std::size_t>(used.phases);
    take(patterns, np, [&](std::size_t k) -> const auto& { return r.Patterns[static_cast<int>(k) + 1]; });
    take(phases, nh, [&](std::size_t k) -> const auto& { return r.Phases[static_cast<int>(k) + 1]; });
    take(pairs, np * nh, [&](std::size_t k) -> const auto& {
      return r.Phase_Patterns[static_cast<int>(k / std::max<std::size_t>(nh, 1)) + 1]
                             [static_cast<int>(k % std::max<std::size_t>(nh, 1)) + 1];
    });
    take(atoms, static_cast<std::size_t>(used.atoms),
         [&](std::size_t k) -> const auto& { return r.Atoms[static_cast<int>(k) + 1]; });
  }
  bool operator==(const Used_Slots&) const = default;
};

// The records as a reset of every slot leaves them.
const Data_Model::Engine_Records& Fresh_Records() {
  static const std::unique_ptr<Data_Model::Engine_Records> fresh = [] {
    auto r = std::make_unique<Data_Model::Engine_Records>();
    Run_Setup::Init_Record_Defaults(*r);
    return r;
  }();
  return *fresh;
}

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
  static unsigned long inputs = 0;
  const bool whole = inputs++ % 1024 == 0;
  {
    const auto records =
        whole ? std::make_unique<Data_Model::Engine_Records>(Data_Model::Records()) : nullptr;
    static Used_Slots used, after;
    used.Take();
    const int code = Run_Services::Error_Code();
    Control_File::Read_Back_Pcr_Text(std::string_view(reinterpret_cast<const char*>(data), size));
    after.Take();
    // A record that holds a NaN (the text may give one) is not equal to
    // itself: it can only be compared when it is.
    if (!(used == after) && used == used) std::abort();
    if (code != Run_Services::Error_Code()) std::abort();
    if (records && !(*records == Data_Model::Records()) && *records == *records) std::abort();
  }
  // The next reading's reset, of the slots in use, leaves what a reset of
  // every slot leaves.
  if (whole) {
    Run_Setup::Init_Globals();
    if (!(Data_Model::Records() == Fresh_Records())) std::abort();
  }
  Data_Model::Deallocate_Arrays();
  return 0;
}
