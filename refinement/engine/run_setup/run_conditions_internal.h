// What the sources of the run set-up share: the listing and summary units
// and the writes to them, the stops, the patterns of the run.
#pragma once

#include <string>
#include <string_view>

#include "engine/data_model/dynamic_limits.h"
#include "engine/run/run_messages.h"
#include "engine/run_services/run_files.h"
#include "engine/run_setup/run_conditions.h"
#include "text_math/file_units.h"

namespace Run_Setup::Internal {

// The listing (".out") and the summary (".sum") of the run.
inline int Out() { return Run_Services::Run_File_Unit(2); }
inline int Sum() { return Run_Services::Summary_Unit(); }

// One formatted write to the listing, to the summary, or to both (the
// listing first).
template <class... A>
void Out(std::string_view format, const A&... a) {
  File_Units::Write(Out(), format, a...);
}
template <class... A>
void Sum(std::string_view format, const A&... a) {
  File_Units::Write(Sum(), format, a...);
}
template <class... A>
void Both(std::string_view format, const A&... a) {
  Out(format, a...);
  Sum(format, a...);
}
// One text line (written as it stands).
inline void Out_Line(std::string_view text) { File_Units::Write_Line(Out(), text); }
inline void Sum_Line(std::string_view text) { File_Units::Write_Line(Sum(), text); }
inline void Both_Lines(std::string_view text) {
  Out_Line(text);
  Sum_Line(text);
}

// The run's fault with the box text alone.
[[noreturn]] void Stop(std::string_view text);
// The stop with the text that Open_Run_File prepared.
[[noreturn]] void Stop_After_Open();
Setup_Stop Open_Failure();

inline int Patterns() { return Data_Model::Limits().NPAT; }

// The title as the listings write it: trimmed, without a leading "COMM".
std::string Listed_Title(Data_Model::Engine_Records& R);

// A unit for a file of the set-up: `unit` unless another part of the
// program holds it, else a free one.
int Own_Unit(int unit);

// The resolution report of every pattern with a resolution file (step 8).
void Write_Resolution_Reports(Data_Model::Engine_Records& R);

// The 12-character exponent and fixed layouts of six coefficients of the
// global parameters first..first+5 and their codes (two lines).
void Six_Coefficients(Data_Model::Engine_Records& R, std::string_view value_format, int p,
                      int first);

}  // namespace Run_Setup::Internal
