// The merging of equivalent reflections reading back a Fourier file: the
// input as the file's records, merged under P 21 21 21 with and without
// Friedel's law (one way per input, by its size; both in the replay); the
// data-reduction file and the rewritten records go to a directory of their
// own.
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/least_squares/merge_equivalents.h"
#include "engine/run/front_end_state.h"
#include "engine/run_services/message_sink.h"
#include "engine_slots_fuzz.h"
#include "fuzz_support.h"
#include "text_math/file_units.h"

namespace {

const std::filesystem::path& Work_Directory() {
  static const std::filesystem::path dir = [] {
    auto d = Fuzz_Support::Scratch_Directory() / "merge_fourier";
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

constexpr int Fourier_Unit = 9;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Run_Services::Message_Sink::Set_Echo(false);
  static const bool made = [] {
    Engine_Slots_Fuzz::Make_Arrays(
        {.NPAT = 1, .MaxPOINT = 16, .MaxREFLT = 16, .MaxPARAM = 4, .MaxOVERL = 4});
    Engine_Slots_Fuzz::Reset_Slots(1, 1);
    Data_Model::Global().NPHASE = 1;
    Engine_Slots_Fuzz::Set_Phase_Symmetry(1, "P 21 21 21", {5.0f, 6.0f, 7.0f}, {90.0f, 90.0f, 90.0f});
    return true;
  }();
  (void)made;
  Run_Services::Front_End().pcr_code = (Work_Directory() / "fz").string();
  const std::string file = (Work_Directory() / "fz.fou").string();
  static constexpr int Jobs[] = {1, 0};
  Fuzz_Support::For_Ways(size, Jobs, [&](int job) {
    Run_Services::Message_Sink::Clear();
    {
      std::ofstream out(file, std::ios::binary);
      out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    Data_Model::Pattern(1).JOBTYP = job;
    if (File_Units::Open(Fourier_Unit, file, {.status = File_Units::Status::Old,
                                              .action = File_Units::Action::Readwrite}) != 0)
      return;
    Least_Squares::Merge_Equivalents(Fourier_Unit, 1);
    File_Units::Close(Fourier_Unit);
  });
  return 0;
}
