// The symmetry-mode block of a |Jbt| 6 phase: the polarisation vectors of
// its modes, the selection of its amplitudes, the maximum amplitude and the
// amplitudes themselves, which are refined as phase parameters 98 on of
// pattern 1.
#include <algorithm>
#include <vector>

#include "control_file_internal.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/run/reading_errors.h"

namespace Control_File {

using namespace Data_Model;

namespace {

constexpr int Amplitude_Base = 97;
constexpr int Max_Amplitudes = MPAR - Amplitude_Base;
constexpr int Flags_On_Line = 100;

// The selection given after the number of amplitudes n: f = the first
// integer; |f| <= 2 keeps the flags as read, f = n selects all, -n none,
// -3 leaves all unspecified, and any other f >= 1 selects (v > 0) or
// deselects (v < 0) the amplitudes named by the f integers after it.
void Select_Amplitudes(Phase_Record& ph, int n, const int (&read)[Flags_On_Line]) {
  Slots<int, Max_Amplitudes>& flags = ph.Amplitude_Flags;
  const int stored = std::clamp(n, 0, Flags_On_Line);
  for (int i = 1; i <= stored; ++i) flags[i] = read[i - 1];
  bool given = false;
  for (int flag : flags) given = given || flag != 0;
  if (!given) flags[1] = -3;
  const int f = flags[1];
  const int all = std::clamp(n, 0, Max_Amplitudes);
  const auto set_all = [&](int value) {
    for (int i = 1; i <= all; ++i) flags[i] = value;
  };
  if (std::abs(f) <= 2) return;
  if (f == n) return set_all(1);
  if (-f == n) return set_all(0);
  set_all(-1);
  if (f < 1) return;
  for (int j = 1; j <= f && j < Flags_On_Line; ++j) {
    const int v = read[j];
    // An amplitude number beyond the phase's table names no amplitude.
    if (v == 0 || std::abs(v) > Max_Amplitudes) continue;
    flags[std::abs(v)] = v > 0 ? 1 : 0;
  }
}

// The line after the selection: "max_amplitude" and a number (2.0 when it
// does not read), or the first amplitude line, which is put back.
void Read_Max_Amplitude(Pcr_Lines& lines, Phase_Record& ph) {
  std::string text;
  ph.Max_Amplitude_Flag = 0;
  if (!lines.Line(text, 80)) return;
  const std::string lower = ORBX_Text::Lower_Case_Copy(text);
  const std::size_t at = lower.find("max_amplitude");
  if (at == std::string::npos) {
    lines.Put_Back();
    return;
  }
  float value = 0.0f;
  ph.Max_Amplitude = Format_IO::Read_List(std::string_view(text).substr(at + 13), value) == 0 &&
                             std::isfinite(value)
                         ? value
                         : 2.0f;
  ph.Max_Amplitude_Flag = -1;
}

}  // namespace

bool Read_Symmetry_Modes(Data_Model::Engine_Records& R, Pcr_Lines& lines, int phase) {
  Phase_Record& ph = Phase(R, phase);
  Global(R).Modes_Present = true;
  std::string keyword;
  if (!lines.Numbers("7i", keyword, ph.N_vector_modes)) return false;
  if (ph.N_vector_modes < 1) return Fault({" Number of vector modes equal to ZERO ! "});
  // The table of the vectors is made for phase 1, as many for each phase as
  // phase 1 has: the mode phases come first, each with no more vectors than
  // the phase before it (a phase of another kind has none).
  if (phase > 1 && Phase(R, phase - 1).N_vector_modes < ph.N_vector_modes)
    return Fault({" Allocation problem: The first phase must have the highest number of modes! ",
                  " Change the order of phases in order to have N_vector_modes(Phase-1) > "
                  "N_vector_modes(Phase-n) "});
  ph.Mode_Vectors.clear();
  for (int j = 1; j <= ph.N_vector_modes; ++j) {
    Mode_Vector_Record r;
    if (!lines.Numbers("i6cffff", r.Nm, r.Atm, r.Irrep, r.Vx, r.Vy, r.Vz, r.Coeff)) {
      Run_Services::Append_Reading_Error(
          Format_IO::Write("(a,i6)",
                           " Is the number of given polarisation vectors correct? Reading "
                           "pol.vec. # ",
                           j),
          Run_Services::Error_Code());
      return false;
    }
    r.Atm = Trim_Right(r.Atm);
    r.Irrep = Trim_Right(r.Irrep);
    ph.Mode_Vectors.push_back(std::move(r));
  }
  int read[Flags_On_Line] = {};
  if (!lines.Numbers("7" + std::string(Flags_On_Line + 1, 'i'), keyword, ph.Num_Amplitudes, read))
    return false;
  const int n = ph.Num_Amplitudes;
  if (n < 0) return Fault_At_Line(" Negative number of mode amplitudes");
  ph.Amplitude_Flags.fill(0);
  Select_Amplitudes(ph, n, read);
  ph.Furth = n;
  Read_Max_Amplitude(lines, ph);
  Phase_Pattern_Record& first = Phase_Pattern(R, phase, 1);
  for (int j = 1; j <= ph.Furth; ++j) {
    std::string name;
    float value = 0.0f, code = 0.0f;
    if (!lines.Numbers("eff", name, value, code)) {
      Run_Services::Append_Reading_Error(
          Format_IO::Write("(a,i6)",
                           " Is the number of given amplitudes correct? Reading amplitude # ", j),
          Run_Services::Error_Code());
      return false;
    }
    if (j > Max_Amplitudes)
      return Fault(
          {Format_IO::Write("(a,i6)", " Too many amplitudes ! Maximum number: ", Max_Amplitudes)});
    ph.Amplitude_Name[j] = Trim_Right(name);
    first.Phase_Values[Amplitude_Base + j] = value;
    first.Phase_Codes[Amplitude_Base + j] = code;
  }
  ph.Phase_Param_Count = Amplitude_Base + n;
  return true;
}

}  // namespace Control_File
