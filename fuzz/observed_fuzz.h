// What the fuzz targets of the engine's observed-data readers share: the
// input written as the data file of patterns 1 and 2 of a run of three
// patterns with small limits (pattern 2 reads on in the same file when
// pattern 1 leaves it open), read through the checked entry (which returns
// the stop instead of ending the program), and the invariants of every
// reading: pattern 3's columns, full of sentinels, never change (nothing
// is written past MaxPOINT), and a pattern read has 1 to MaxPOINT points.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/pattern_record.h"
#include "engine/observed_data/observed_data.h"
#include "engine/run/front_end_state.h"
#include "engine/run_services/message_sink.h"
#include "fuzz_support.h"

namespace Observed_Fuzz {

struct Setting {
  int instr = 0;
  std::string_view extension = ".dat";
  int jobtyp = 2;
  float tof_min = 0.0f, tof_max = 0.0f;
};

inline constexpr int Max_Point = 600;
inline constexpr float Sentinel = -7777.0f;

inline void Prepare_Arrays() {
  static const bool ready = [] {
    Run_Services::Message_Sink::Set_Echo(false);
    Data_Model::Deallocate_Arrays();
    Data_Model::Limits() = Data_Model::Dynamic_Limits{
        .NPAT = 3, .MaxPOINT = Max_Point, .MaxREFLT = 1, .MaxPARAM = 1, .MaxOVERL = 1};
    Data_Model::Allocate_Arrays();
    return true;
  }();
  (void)ready;
}

template <class T>
void Fill(std::span<T> column, T value) {
  for (T& v : column) v = value;
}

inline void Check_Pattern(int p) {
  const int n = Data_Model::Pattern(p).NPTS;
  if (n < 1 || n > Max_Point) std::abort();
}

// One reading of the input with the setting.
inline int Run(const std::uint8_t* data, std::size_t size, const Setting& s) {
  Prepare_Arrays();
  Run_Services::Message_Sink::Clear();
  const Fuzz_Support::Temp_File file(data, size, s.extension);
  const std::string& path = file.Path();
  auto& fe = Run_Services::Front_End();
  auto& a = Data_Model::Arrays();
  for (int p = 1; p <= 3; ++p) {
    auto& pat = Data_Model::Pattern(p);
    pat = Data_Model::Pattern_Record{};
    pat.INSTR = s.instr;
    pat.JOBTYP = s.jobtyp;
    pat.Resolution.Tof_min = s.tof_min;
    pat.Resolution.Tof_max = s.tof_max;
    fe.data_name[p] = p < 3 ? path.substr(0, path.size() - s.extension.size()) : "sentinel";
    fe.data_ext[p] = std::string(s.extension);
    const float value = p < 3 ? 0.0f : Sentinel;
    for (auto* c : {&a.TXV, &a.Y, &a.VAR, &a.YC, &a.BK}) Fill(c->Column(p), value);
    Fill(a.IWW.Column(p), p < 3 ? 0 : -7);
  }
  Observed_Data::Reader() = Observed_Data::Reader_State{};
  if (!Observed_Data::Read_Pattern_Data_Checked(1)) {
    Check_Pattern(1);
    if (Observed_Data::Reader().DataFileOpen != -1) std::abort();
    if (!Observed_Data::Read_Pattern_Data_Checked(2)) Check_Pattern(2);
  }
  if (Observed_Data::Reader().DataFileOpen != 0) std::abort();
  for (auto* c : {&a.TXV, &a.Y, &a.VAR, &a.YC, &a.BK})
    for (float v : c->Column(3))
      if (v != Sentinel) std::abort();
  for (int v : a.IWW.Column(3))
    if (v != -7) std::abort();
  return 0;
}

// The input read with each setting in turn.
template <class... S>
int Run_Each(const std::uint8_t* data, std::size_t size, const S&... settings) {
  (Run(data, size, settings), ...);
  return 0;
}

}  // namespace Observed_Fuzz
