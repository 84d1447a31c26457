// What the fuzz targets of the run set-up's input files share: the input
// written as the file that a reader opens by the run's names (control-file
// code and data-file name both the temporary file's stem), a run of two
// patterns with small limits whose second pattern's columns hold sentinels
// that no reading of pattern 1 may change, and the reading through the
// checked entries (a stop is returned, not taken).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/pattern_record.h"
#include "engine/run/front_end_state.h"
#include "engine/run_services/message_sink.h"
#include "engine/run_services/run_files.h"
#include "engine/run_setup/run_conditions.h"
#include "fuzz_support.h"

namespace Run_Setup_Fuzz {

inline constexpr int Max_Point = 400;
inline constexpr int Points = 300;
inline constexpr float Sentinel = -7777.0f;

// Pattern 1 of 300 points at 10 + 0.1 (i - 1), counts 100; pattern 2 all
// sentinels.  The working directory is the scratch directory (the readers
// write their diagnostic files there).
inline void Prepare() {
  static const bool ready = [] {
    Run_Services::Message_Sink::Set_Echo(false);
    std::filesystem::current_path(Fuzz_Support::Scratch_Directory());
    Data_Model::Deallocate_Arrays();
    Data_Model::Limits() = Data_Model::Dynamic_Limits{
        .NPAT = 2, .MaxPOINT = Max_Point, .MaxREFLT = 1, .MaxPARAM = 1, .MaxOVERL = 1};
    Data_Model::Allocate_Arrays();
    return true;
  }();
  (void)ready;
  Run_Services::Message_Sink::Clear();
  Run_Services::Run_Files() = Run_Services::Run_File_State{};
  auto& a = Data_Model::Arrays();
  for (int p = 1; p <= 2; ++p) {
    Data_Model::Pattern(p) = Data_Model::Pattern_Record{};
    for (auto* c : {&a.TXV, &a.Y, &a.VAR, &a.BK})
      for (float& v : c->Column(p)) v = p == 1 ? 100.0f : Sentinel;
  }
  Data_Model::Pattern_Record& r = Data_Model::Pattern(1);
  r.NPTS = Points;
  r.Thmin = 10.0f;
  r.Step = 0.1f;
  r.Thmax = 10.0f + 0.1f * (Points - 1);
  r.ConstantStep = 1;
  r.Lambda1 = 1.5406f;
  auto txv = a.TXV.Column(1);
  for (int i = 0; i < Points; ++i) txv[static_cast<std::size_t>(i)] = 10.0f + 0.1f * i;
}

// The names of the run: the temporary file without its extension.
inline void Name_Run(const Fuzz_Support::Temp_File& file, std::string_view extension) {
  const std::string& path = file.Path();
  const std::string stem = path.substr(0, path.size() - extension.size());
  auto& fe = Run_Services::Front_End();
  fe.pcr_code = stem;
  fe.data_name[1] = stem;
  fe.data_ext[1] = ".dat";
}

// Pattern 2 untouched, every value of pattern 1 a number or as the reader
// may leave it (no sentinel has moved into it).
inline void Check() {
  auto& a = Data_Model::Arrays();
  for (auto* c : {&a.TXV, &a.Y, &a.VAR, &a.BK})
    for (float v : c->Column(2))
      if (v != Sentinel) std::abort();
  const Data_Model::Intensity_Correction& t = Data_Model::Pattern(1).Correction;
  if (t.Entries < 0 || t.Entries > Data_Model::Max_Correction_Entries) std::abort();
}

}  // namespace Run_Setup_Fuzz
