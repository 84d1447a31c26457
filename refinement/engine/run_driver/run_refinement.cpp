// One refinement run.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <new>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/control_file/control_file.h"
#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/global_control.h"
#include "engine/final_output/final_output.h"
#include "engine/global_search/global_search.h"
#include "engine/least_squares/least_squares.h"
#include "engine/rigid_bodies/rigid_bodies.h"
#include "engine/run/front_end_state.h"
#include "engine/run/reading_errors.h"
#include "engine/run/run_messages.h"
#include "engine/run/run_warning.h"
#include "engine/run_driver/run_driver.h"
#include "engine/run_services/run_files.h"
#include "engine/run_services/run_observer.h"
#include "engine/run_services/run_time.h"
#include "engine/run_setup/run_conditions.h"
#include "text_math/file_units.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_text.h"
#include "text_math/run_outputs.h"

namespace Run_Driver {

namespace {

namespace rs = Run_Services;

std::string Padded(std::string s, std::size_t width) {
  if (s.size() < width) s.resize(width, ' ');
  return s;
}

void Both(const std::string& line) {
  File_Units::Write_Line(rs::Run_File_Unit(2), line);
  File_Units::Write_Line(rs::Summary_Unit(), line);
}

// The outputs of the run replace the older files together: when one of
// them could not be written, none does, and the run stops naming the file.
void Commit_Run_Outputs() {
  if (File_Units::Commit_Replacement_Set() == 0) return;
  const std::string why = " => " + File_Units::Last_Error();
  const std::string kept(Run_Outputs::Kept_Line);
  // The messages may go to a log on the very disk that failed: the
  // terminal's error stream hears them too, where it is another file than
  // the one the messages go to.
  Run_Outputs::Tell_Error_Stream(why);
  Run_Outputs::Tell_Error_Stream(kept);
  rs::Raise_Fault({.Screen_Lines = {why}, .Box_Text = kept});
}

void Stop_On_Open_Error() {
  if (rs::Run_Files().open_error == 0) return;
  rs::Fatal_Stop(rs::Run_Files().open_message);
}

// The reader's and the set-up's message list under its heading.  When
// `file` is given and no message names it, the file follows, and with it
// its last line read where no message names a line (the end of the file,
// a value that does not read).
void Stop_On_Reading_Errors(const char* heading, std::string_view file = {}) {
  rs::Run_Fault fault{.Screen_Lines = {heading}, .Box_Text = " Program interrupted"};
  const std::span<const std::string> messages = rs::Reading_Error_Lines();
  for (const std::string& line : messages) fault.Screen_Lines.push_back(Padded(line, 132));
  if (!file.empty())
    if (const std::optional<std::string> place = rs::Reading_Place_Line(file, messages))
      fault.Screen_Lines.push_back(Padded(*place, 132));
  rs::Raise_Fault(std::move(fault));
}

}  // namespace

Driver_Hooks& Run_Driver_Hooks() {
  static Driver_Hooks hooks;
  return hooks;
}

std::string Banner_Line(int n) {
  static const std::array<std::string, 6> lines = {
      std::string(8, ' ') + std::string(58, '*'),
      std::string(8, ' ') + "** PROGRAM Kestrano.2k (Version 5.40 - Mar2014-VKR QTM) **",
      std::string(8, ' ') + std::string(58, '*'),
      std::string(23, ' ') + "M U L T I -- P A T T E R N",
      std::string(12, ' ') + "Rietveld, Profile Matching & Integrated Intensity",
      std::string(17, ' ') + "Refinement of X-ray and/or Neutron Data"};
  return Padded(lines.at(static_cast<std::size_t>(n - 1)), n == 6 ? 56 : 66);
}

std::string Date_Screen_Line(bool start) {
  const auto& v = rs::Run_Time().date_values;
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "%s%02d/%02d/%04d  Time => %02d:%02d:%02d.%03d",
                start ? " => START Date:" : " => END   Date:", v[2], v[1], v[0], v[4], v[5], v[6],
                v[7]);
  return buffer;
}

namespace {

Run_End Run_Whole(Data_Model::Engine_Records& R, std::optional<int> plot_request,
                  rs::Run_Observer& observer) {
  // The run's lines, from the set-up to the final outputs, go to its
  // observer.
  const rs::Observer_Scope scope(observer);
  // Every file the run replaces is one of a set, renamed over the older
  // files only when all of them are written (Commit_Run_Outputs).
  File_Units::Begin_Replacement_Set();
  rs::Run_Files().set_aside.clear();
  // The open error that stopped an earlier run of this process is not this
  // run's: the opening routine only ever sets it.
  rs::Run_Files().open_error = 0;
  rs::Run_Files().open_message.clear();
  rs::Run_Warning() = {};
  rs::Cpu_Time_Report(1);
  rs::Open_Run_File(R, 1, 0, 0);
  Stop_On_Open_Error();
  rs::Open_Run_File(R, 2, 0, 0);
  Stop_On_Open_Error();
  Both("");
  Both("");
  for (int n = 1; n <= 6; ++n) Both(Banner_Line(n));
  Both("");
  Both("");
  std::string date, time;
  rs::Date_Time_Text(date, time);
  Both(Padded(rs::Run_Time().date_text, rs::Run_Time_State::Date_Text_Width));
  Both("");
  observer.Screen(" ");
  observer.Screen(Date_Screen_Line(true));
  Both(" => PCR file code: " + std::string(ORBX_Kit::Trim_Right(rs::Front_End().pcr_code)));
  observer.Screen(" => Reading control file *.PCR ...");

  int abnormal_end = 0;
  Control_File::Read_Pcr_File(R, plot_request);
  Stop_On_Open_Error();
  // The rigid-body groups of a run are set up afresh (its cycles count from
  // the start again).
  Rigid_Bodies::Reset_Tables();
  if (rs::Error_Code() != 0)
    Stop_On_Reading_Errors(" Error reading the PCR file:",
                           File_Units::Unit_File_Name(Control_File::Control_File_Unit));

  // The suffix is decided anew by every run: a run of one pattern after a
  // run of several names its outputs without it.
  rs::Run_Files().suffix_on = false;
  if (Data_Model::Limits().NPAT > 1) rs::Open_Run_File(R, 1000, 0, 0);

  // A test may put its own set-up in the hook; a program runs the engine's.
  if (Run_Driver_Hooks().Setup_Run_Conditions) {
    Run_Driver_Hooks().Setup_Run_Conditions();
  } else {
    Run_Setup::Setup_Run_Conditions(R);
  }
  Stop_On_Open_Error();
  if (rs::Error_Code() > 0)
    Stop_On_Reading_Errors(" Error during treating the content of the PCR file:");
  const auto stage_done = [](Run_Stage stage) {
    if (Run_Driver_Hooks().Stage_Done) Run_Driver_Hooks().Stage_Done(stage);
  };
  stage_done(Run_Stage::Set_Up);

  // The global searches and the cycles work on the run's records.
  Data_Model::Global_Control& g = Data_Model::Global(R);
  const int kind = std::abs(g.ICRYG);
  if (kind == Data_Model::Run_Kind::Simulated_Annealing) {
    Global_Search::Simulated_Annealing(R, 1, g.NRELL);
  } else if (kind == Data_Model::Run_Kind::Monte_Carlo) {
    Global_Search::Monte_Carlo_Search(R, 1);
  } else {
    int n_refined = g.NREF_Count;
    Least_Squares::Lsq_Cycles(R, abnormal_end, n_refined, observer, [&] {
      Final_Output::Write_Scene_Files(R, std::min(g.NPHASE, Data_Model::NPHT), true);
    });
  }
  stage_done(Run_Stage::Cycles);
  if (abnormal_end == 0) Final_Output::Final_Output(R, Data_Model::NPHT);
  if (rs::Run_Warning().pending) observer.Screen(rs::Run_Warning().line);
  Write_Run_End(date, time);
  observer.Screen(" ");
  observer.Screen(Date_Screen_Line(false));
  File_Units::Close(rs::Run_File_Unit(2));
  File_Units::Close(rs::Summary_Unit());
  Commit_Run_Outputs();
  stage_done(Run_Stage::Final_Outputs);
  if (abnormal_end != 0) return Run_End::Abnormal;
  return rs::Run_Files().set_aside.empty() ? Run_End::Normal : Run_End::Set_Aside;
}

}  // namespace

Run_End Run_Refinement(std::optional<int> plot_request, rs::Run_Observer& observer) {
  return Run_Refinement(Data_Model::Records(), plot_request, observer);
}

Run_End Run_Refinement(Data_Model::Engine_Records& R, std::optional<int> plot_request,
                       rs::Run_Observer& observer) {
  try {
    return Run_Whole(R, plot_request, observer);
  } catch (const std::bad_alloc&) {
    // Working storage beyond the dynamic arrays (which report their own
    // name) that the system refuses: a fault of the run like any other,
    // so that its files are closed and the older ones kept.
    const Data_Model::Dynamic_Limits& l = Data_Model::Limits();
    const std::string limits = " => The dimensions in use: MaxPOINT = " +
                               std::to_string(l.MaxPOINT) + ", MaxREFLX = " +
                               std::to_string(l.MaxREFLT) + ", MaxPARAM = " +
                               std::to_string(l.MaxPARAM) + ", MaxOVERL = " +
                               std::to_string(l.MaxOVERL);
    rs::Raise_Fault({.Screen_Lines = {" => Not enough memory for the working storage of the run",
                                      limits, "    Reduce them in the dimension file and run again"},
                     .Box_Text = " Not enough memory for the working storage of the run"});
  }
}

}  // namespace Run_Driver
