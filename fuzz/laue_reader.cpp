// The reflection files of a Laue pattern: the input read as the one file of
// a pattern, without or with the satellite and phase columns (one layout per
// input, by its size; every layout in the replay), with small arrays made
// once; the stops come back as faults.
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/integrated/laue_intensities.h"
#include "engine/run/run_fault.h"
#include "engine/run_services/message_sink.h"
#include "engine_slots_fuzz.h"
#include "fuzz_support.h"

namespace {

const std::filesystem::path& Work_Directory() {
  static const std::filesystem::path dir = [] {
    auto d = Fuzz_Support::Scratch_Directory() / "laue_reader";
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

void Set_Up_Run(const std::string& file, int nvk, bool multiphase) {
  using namespace Data_Model;
  Engine_Slots_Fuzz::Make_Arrays(
      {.NPAT = 1, .MaxPOINT = 64, .MaxREFLT = 64, .MaxPARAM = 10, .MaxOVERL = 10});
  Engine_Slots_Fuzz::Reset_Slots(1, 1);
  Global().NPATT = 1;
  Global().NPHASE = 1;
  Engine_Slots_Fuzz::Set_Phase_Symmetry(1, "P 21 21 21", {5.0f, 6.0f, 7.0f}, {90.0f, 90.0f, 90.0f});
  Phase(1).Nvk = nvk;
  Pattern_Record& r = Pattern(1);
  r.IXUNIT = 10;
  r.Laue_Sets = 1;
  r.Intensity_Files = {file};
  r.Lambda_min = 0.8f, r.Lambda_max = 2.0f;
  r.Multiphase_Flag = multiphase;
  Phase_Pattern_Record& pp = Phase_Pattern(1, 1);
  pp.Irf = 4;
  pp.RMub = 1.0f;
  pp.dlim = 0.5f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Run_Services::Message_Sink::Set_Echo(false);
  const std::string file = (Work_Directory() / "fz1.int").string();
  {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  struct Way {
    int nvk;
    bool multiphase;
  };
  static constexpr Way Ways[] = {{0, false}, {1, false}, {0, true}, {1, true}};
  Fuzz_Support::For_Ways(size, Ways, [&](const Way& w) {
    Run_Services::Message_Sink::Clear();
    Set_Up_Run(file, w.nvk, w.multiphase);
    try {
      Laue_Intensities::Read_Laue_Raw_Intensities(1, 1);
    } catch (const Run_Services::Run_Fault&) {
    }
  });
  return 0;
}
