// The integrated-intensity file of a phase: the input read for a phase
// without or with a propagation vector, as constant-wavelength,
// time-of-flight or electron data (one kind per input, by its size; every
// kind in the replay), in a directory of its own (in the
// scratch directory, in memory) with small arrays made once; the stops come
// back as texts.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/data_model/phase_slot.h"
#include "engine/reflections/reflection_lists.h"
#include "engine/run/front_end_state.h"
#include "engine/run_services/message_sink.h"
#include "engine/run_services/run_files.h"
#include "engine/setup_base/init_globals.h"
#include "engine_slots_fuzz.h"
#include "fuzz_support.h"
#include "symmetry/orbx_cell.h"
#include "symmetry/orbx_space_groups.h"
#include "text_math/file_units.h"

namespace {

const std::filesystem::path& Work_Directory() {
  static const std::filesystem::path dir = [] {
    auto d = Fuzz_Support::Scratch_Directory() / "intensity_file";
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

void Set_Up_Run(int jtyp, int nvk) {
  using namespace Data_Model;
  Engine_Slots_Fuzz::Make_Arrays(
      {.NPAT = 1, .MaxPOINT = 64, .MaxREFLT = 64, .MaxPARAM = 10, .MaxOVERL = 10});
  Engine_Slots_Fuzz::Reset_Slots(1, 1);
  Global().NPATT = 1;
  Global().NPHASE = 1;
  Phase_Record& ph = Phase(1);
  Engine_Slots_Fuzz::Set_Phase_Symmetry(1, "P 21 21 21", {5.0f, 6.0f, 7.0f}, {90.0f, 90.0f, 90.0f});
  ph.Nvk = nvk;
  ph.Kvec_Values(1, 3) = 0.5f;
  Phase_Pattern_Record& pp = Phase_Pattern(1, 1);
  pp.Irf = 4;
  pp.Jtyp = jtyp;
  pp.RMub = 1.0f;
  pp.Phase_Values[Phase_Slot::Lambda_Half] = 0.01f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Run_Services::Message_Sink::Set_Echo(false);
  const auto file = Work_Directory() / "fz1.int";
  {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  Run_Services::Front_End().pcr_code = (Work_Directory() / "fz").string();
  struct Kind {
    int jtyp, nvk;
  };
  static constexpr Kind Kinds[] = {{0, 0}, {0, 1}, {-1, 0}, {4, 1}, {2, 0}};
  Fuzz_Support::For_Ways(size, Kinds, [](const Kind& k) {
    Run_Services::Message_Sink::Clear();
    Set_Up_Run(k.jtyp, k.nvk);
    Reflection_Lists::Read_Int_Intensities_Checked(1, 1);
  });
  File_Units::Close(15);
  return 0;
}
