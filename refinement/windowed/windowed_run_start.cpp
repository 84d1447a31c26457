// Run start and the choice of the input files.
#include <filesystem>

#include "engine/data_model/engine_records.h"
#include "engine/run/front_end_state.h"
#include "engine/run/run_messages.h"
#include "engine/run_driver/run_driver.h"
#include "os/os.h"
#include "text_math/file_units.h"
#include "text_math/kit_text.h"
#include "window_kit/window_kit.h"
#include "windowed/control_file_head.h"
#include "windowed/live_plot.h"
#include "windowed/sequential_windowed.h"
#include "windowed/windowed_main.h"
#include "windowed/windowed_messages.h"
#include "windowed_main_internal.h"

namespace Windowed_Front_End {

namespace {

namespace wk = Window_Kit;
namespace rs = Run_Services;

constexpr const char* Data_Filter = "Data files|*.dat; *.uxd; *.int; *.acq; *.udf; *.csv; *.xrdml|";

// The head of the control file chosen by "Load".  A head that gives no
// job code is reported in a box naming the file, and the selection goes
// on: the run that follows stops at the control file and says why, line
// and all.
Control_File_Head Head_Of_Chosen_File(const std::string& file) {
  rs::Front_End_State& fe = rs::Front_End();
  const Control_File_Head head = Read_Head_For_Load(file);
  if (head.fault.empty()) return head;
  fe.box_text = (head.opened ? "! Error reading the " : "! error opening the ") + file + " file !";
  Error_Message_Box(fe.box_text);
  return head;
}

}  // namespace

namespace Internal {

std::string With_Separator(std::string dir) {
  const char sep = OS::Separator();
  if (!ORBX_Kit::Is_Blank(dir) && dir.back() != sep) dir += sep;
  return dir;
}

void Show_Mode(bool sequential) {
  wk::Set_Menu_Checked(Sequential_Command, sequential);
  wk::Set_Menu_Checked(Normal_Command, !sequential);
}

void Set_Data_File(std::string_view name, bool default_dat) {
  rs::Front_End_State& fe = rs::Front_End();
  const std::string n(ORBX_Kit::Trim(name));
  const std::size_t point = n.rfind('.');
  if (point == std::string::npos) {
    fe.data_name[1] = n;
    fe.data_ext[1] = default_dat ? ".dat" : "";
  } else {
    fe.data_name[1] = n.substr(0, point);
    fe.data_ext[1] = n.substr(point, rs::Front_End_State::Extension_Width);
  }
}

bool Find_Data_File_By_Code(const std::string& code) {
  rs::Front_End_State& fe = rs::Front_End();
  struct Candidate {
    const char* suffix;
    const char* ext;
  };
  for (const Candidate c :
       {Candidate{".dat", ".dat"}, Candidate{".uxd", ".uxd"}, Candidate{".int", ".int"},
        Candidate{"1.int", ".int"}, Candidate{".udf", ".udf"}, Candidate{".csv", ".csv"},
        Candidate{".xrdml", ".xrdml"}}) {
    if (File_Units::File_Exists(code + c.suffix)) {
      fe.data_name[1] = code;
      fe.data_ext[1] = c.ext;
      return true;
    }
  }
  return false;
}

bool Choose_Data_File() {
  rs::Front_End_State& fe = rs::Front_End();
  const std::optional<std::string> chosen =
      wk::Select_File(wk::File_Mode::Open, Data_Filter, "Select data file");
  if (!chosen) {
    fe.data_name[1].clear();
    fe.data_ext[1].clear();
    return false;
  }
  std::string dir, file;
  Split_Path_Name(*chosen, dir, file);
  if (!dir.empty()) {
    fe.work_dir = dir;
    OS::Change_Directory(dir);
  }
  Set_Data_File(file, false);
  return true;
}

}  // namespace Internal

void Start_Run_Windowed() {
  rs::Front_End_State& fe = rs::Front_End();
  wk::Select_Drawing(Windowed_Live_Plot::Plot_State().plot_window);
  wk::Clear_Drawing();
  if (fe.sequential_mode != 0) {
    if (fe.seq_line.find("multi_pattern") != std::string::npos) fe.multi_pattern = true;
    Run_Showing_Faults([&fe] { Sequential_Run_Windowed(fe.seq_line); });
    fe.plot_reset = true;
    return;
  }
  const std::string stars = "  " + std::string(58, '*');
  for (const std::string& l :
       {std::string(" "), stars,
        std::string("  ** PROGRAM Kestrano.2k (Version 5.30 - Mar2012-VKR QTM) **"), stars,
        std::string("                  M U L T I -- P A T T E R N"),
        std::string("       Rietveld, Profile Matching & Integrated Intensity"),
        std::string("           Refinement of X-ray and/or Neutron Data")})
    rs::Screen_Message_Entry(l);
  if (fe.os_word == "WIND") {
    rs::Screen_Message_Entry("              (Multi_Pattern: Windows-version)");
  } else if (fe.os_word == "UNIX") {
    if (fe.os_variant == "LIN")
      rs::Screen_Message_Entry("              (Multi_Pattern:  Linux-version)");
    if (fe.os_variant == "MAC")
      rs::Screen_Message_Entry("              (Multi_Pattern:  MAC OS-version)");
  }
  rs::Screen_Message_Entry(" ");
  fe.Numfile = 0;
  // A run that stops shows its box, and the program ends with it.
  // The observer of the windowed message build: the text pane, the boxes,
  // the live plot and the menu's finish request.  The run works on the
  // process's records, which the cycles use.
  Run_Showing_Faults(
      [] { Run_Driver::Run_Refinement(Data_Model::Records(), 1, rs::Message_Observer()); });
  fe.plot_reset = true;
}

int Select_Input_Files() {
  rs::Front_End_State& fe = rs::Front_End();
  fe.sequential_mode = 0;
  const std::optional<std::string> chosen =
      wk::Select_File(wk::File_Mode::Open, "PCR files|*.pcr;*.new|", "Select input PCR file",
                      std::string(ORBX_Kit::Trim_Right(fe.work_dir)));
  if (!chosen) return -1;
  fe.data_name[1].clear();
  std::string dir, file;
  Split_Path_Name(*chosen, dir, file);
  if (!dir.empty()) {
    fe.work_dir = dir;
    OS::Change_Directory(dir);
  }
  // A ".new" control file (the editor's or the last run's new version) is
  // copied over the ".pcr" of the same name, which is then run.
  const std::size_t point = file.rfind('.');
  if (point != std::string::npos) {
    const std::string ext = file.substr(point + 1);
    if (ext.find("new") != std::string::npos || ext.find("NEW") != std::string::npos) {
      const std::string pcr = file.substr(0, point) + ".pcr";
      // A copy that cannot be written whole keeps the older control file,
      // and no run starts from a half-copied one.
      if (!File_Units::Copy_Replacing(file, pcr)) {
        rs::Stop_Warning_Box(" => " + File_Units::Last_Error());
        return -1;
      }
      file = pcr;
    }
  }
  const Control_File_Head head = Head_Of_Chosen_File(file);
  fe.multi_pattern = head.multi_pattern;
  fe.pcr_code = file.substr(0, file.rfind('.'));
  // The job codes of integrated intensities (2, 3, -3) need no data file
  // of the front end's choosing; -2 is searched for, as the text has it.
  const int job = head.job.value_or(0);
  if (job == 2 || job == 3 || job == -3 || fe.multi_pattern || fe.sequential_mode == 1) {
    fe.data_name[1] = fe.pcr_code;
    fe.data_ext[1].clear();
    return 0;
  }
  if (Internal::Find_Data_File_By_Code(fe.pcr_code)) return 0;
  return Internal::Choose_Data_File() ? 0 : -1;
}

}  // namespace Windowed_Front_End
