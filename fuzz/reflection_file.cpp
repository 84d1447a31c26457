// The reflection file of a powder phase: the input read in one IRF layout,
// for a phase without or with a propagation vector, by one or two
// wavelengths (one kind per input, by its size; every kind in the replay), in a directory of its own (in the scratch directory, in
// memory) with small arrays made once; the stops come back as texts.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/reflections/reflection_lists.h"
#include "engine/run/front_end_state.h"
#include "engine/run_services/message_sink.h"
#include "engine/setup_base/init_globals.h"
#include "engine_slots_fuzz.h"
#include "fuzz_support.h"
#include "symmetry/orbx_cell.h"
#include "symmetry/orbx_space_groups.h"
#include "text_math/file_units.h"

namespace {

constexpr int Capacity = 64;

const std::filesystem::path& Work_Directory() {
  static const std::filesystem::path dir = [] {
    auto d = Fuzz_Support::Scratch_Directory() / "reflection_file";
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

void Set_Up_Run(int irf, int jbt, int nvk, float lambda2) {
  using namespace Data_Model;
  Engine_Slots_Fuzz::Make_Arrays(
      {.NPAT = 1, .MaxPOINT = 16, .MaxREFLT = Capacity, .MaxPARAM = 10, .MaxOVERL = 10});
  Engine_Slots_Fuzz::Reset_Slots(1, 1);
  Global().NPATT = 1;
  Global().NPHASE = 1;
  Pattern_Record& p = Pattern(1);
  p.Lambda1 = 1.5406f, p.Lambda2 = lambda2;
  p.Thmin = 5.0f, p.Thmax = 120.0f;
  Phase_Record& ph = Phase(1);
  Engine_Slots_Fuzz::Set_Phase_Symmetry(1, "P m -3 m", {4.0f, 4.0f, 4.0f}, {90.0f, 90.0f, 90.0f});
  ph.JBT = jbt;
  ph.Sol = 1;
  ph.Nvk = nvk;
  ph.Kvec_Values(1, 3) = 0.5f;
  Phase_Pattern_Record& pp = Phase_Pattern(1, 1);
  pp.Irf = irf;
  pp.Npr = 7;
  for (int c = 1; c <= 6; ++c) pp.Cell_Constants[c] = c <= 3 ? 4.0f : 90.0f;
  pp.Phase_Values[6] = pp.Phase_Values[7] = pp.Phase_Values[8] = 1.0f / 16.0f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Run_Services::Message_Sink::Set_Echo(false);
  const auto file = Work_Directory() / "fz1.hkl";
  {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  Run_Services::Front_End().pcr_code = (Work_Directory() / "fz").string();
  struct Kind {
    int irf, jbt, nvk;
    float lambda2;
  };
  static constexpr Kind Kinds[] = {{1, 1, 0, 0.0f},  {1, 1, 1, 1.5444f}, {2, 2, 0, 1.5444f},
                                   {-2, -2, 1, 0.0f}, {3, 3, 0, 0.0f},    {-3, 0, 1, 0.0f}};
  Fuzz_Support::For_Ways(size, Kinds, [](const Kind& k) {
    Run_Services::Message_Sink::Clear();
    Set_Up_Run(k.irf, k.jbt, k.nvk, k.lambda2);
    Reflection_Lists::Read_Reflection_File_Checked(1, Capacity, 1);
  });
  File_Units::Close(15);
  return 0;
}
