// Runs of the refinement program and of the pair-distribution program,
// waited for, and the profile file each wrote loaded as a new profile.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "configuration.h"
#include "external_programs.h"
#include "os/os.h"
#include "preferences.h"
#include "prf_reader.h"
#include "profile_list.h"
#include "root_window.h"
#include "text_math/file_units.h"
#include "text_math/kit_text.h"
#include "x_space.h"
#include "pdf_job_file.h"
#include "x_space_commands.h"

namespace Dravelin {

namespace fs = std::filesystem;
namespace wk = Window_Kit;

void Enter_Directory_Of(const std::string& file) {
  const fs::path dir = fs::path(file).parent_path();
  std::error_code e;
  if (!dir.empty()) fs::current_path(dir, e);
}

namespace {

std::string Without_Directory(const std::string& name) {
  const std::size_t slash = name.find_last_of(Program_Identity().Path_Separator);
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

// The program waited for; false (with a box naming it) when it is not
// there or could not be started.
bool Run_Waited(const Program_Start& start) {
  const std::string& program = start.argv.at(start.program);
  if (!Program_Found(program)) {
    Show_Error_Box("The program was not found: " + program);
    return false;
  }
  if (Run_Program_Waited(start.argv) == -1) {
    Show_Error_Box("The program could not be started (not found?): " + start.argv.front());
    return false;
  }
  return true;
}

// The profile file of a program that has run read into the next slot of
// an emptied plot: status 0 and the count includes it, or the slot given
// back.  The run's profile replaces what was shown, whatever x-space that
// was in; a dialog cancelled or a program not found before leaves the
// plot as it was.
void Load_Into_Next_Slot(const std::string& prf, int& status) {
  Profile_List& l = List();
  status = -1;
  Menu_State_None();
  if (l.nperfiles + 1 > Profile_Capacity) return Show_Error_Box(Capacity_Message);
  const int n = l.nperfiles + 1;
  int read = -1;
  std::string message;
  Read_Prf_File(prf, l.Profiles[n], l.Companions[n], read, message);
  if (read != 0) {
    Show_Error_Box(message.rfind("ERROR 00", 0) == 0 ? "PRF File not found" : "Unknown PRF Format");
    Profile_Reset(l.Profiles[n]);
    Companion_Reset(l.Companions[n]);
    return;
  }
  l.nperfiles = n;
  l.Profile_Shown[n] = true;
  status = 0;
}

// The control file's kind: several patterns ("NPATT" in its first five
// lines) or a pattern calculation (job code 2, -2, 3 or -3) need no data.
bool Needs_No_Data(const std::string& pcr) {
  std::ifstream in(pcr);
  std::string line;
  for (int i = 0; i < 5 && std::getline(in, line); ++i)
    if (line.find("NPATT") != std::string::npos) return true;
  in.clear();
  in.seekg(0);
  for (int i = 0; i < 6 && std::getline(in, line); ++i) {
    if (line.find("!Job") == std::string::npos) continue;
    if (!std::getline(in, line)) break;
    int job = 0;
    if (std::sscanf(line.c_str(), "%d", &job) == 1 && (job == 2 || job == -2 || job == 3 || job == -3))
      return true;
  }
  return false;
}

}  // namespace

void Run_Refinement_Load_Prf(int& status) {
  Start_State& st = Start();
  status = -1;
  const auto chosen = wk::Select_File(wk::File_Mode::Open, "Input PCR File|*.pcr;*.new|", "Kestrano Program",
                                      ORBX_Kit::Trim(st.Last_Pcr_File));
  if (!chosen) return;
  std::string file(ORBX_Kit::Trim(*chosen));
  Enter_Directory_Of(file);
  if (!File_Units::File_Exists(file)) return Show_Error_Box("File not found: " + file);
  const bool no_data = Needs_No_Data(file);
  const std::size_t dot = file.rfind('.');
  const std::string code = dot == std::string::npos ? file : file.substr(0, dot);
  const std::string extension = dot == std::string::npos ? "" : file.substr(dot + 1);
  if (extension.find("new") != std::string::npos || extension.find("NEW") != std::string::npos) {
    // The new control file replaces the old one only when the user says so.
    const std::string pcr = code + ".pcr";
    if (File_Units::File_Exists(pcr) &&
        wk::Message_Box(wk::Box_Buttons::Yes_No, wk::Box_Icon::Question,
                        "The file " + pcr + " will be replaced by " + file + ".\rDo you want to go on?",
                        "Confirmation", 2) != wk::Pressed_Yes)
      return;
    std::error_code e;
    fs::copy_file(file, pcr, fs::copy_options::overwrite_existing, e);
    if (e) return Show_Error_Box("Unable to copy " + file + " to " + pcr);
  }
  std::string data;
  if (!no_data) {
    if (File_Units::File_Exists(code + ".dat")) {
      data = code;
      st.Last_Data_File = code + ".dat";
    } else if (File_Units::File_Exists(code + ".int")) {
      data = code;
      st.Last_Data_File = code + ".int";
    } else {
      const auto d = wk::Select_File(
          wk::File_Mode::Open, "Input DAT INT Files|*.dat; *.uxd; *.int; *.acq; *.udf; *.csv; *.xrdml|",
          "Kestrano Program", ORBX_Kit::Trim(st.Last_Data_File));
      if (!d) return;
      data = std::string(ORBX_Kit::Trim(*d));
      Enter_Directory_Of(data);
      st.Last_Data_File = data;
    }
  }
  const std::string short_code = Without_Directory(code);
  data = Without_Directory(data);
  st.Last_Pcr_File = short_code + ".pcr";
  // By argument vector: a code with blanks is one argument, no quotes.
  const Program_Start start = Refinement_Start(short_code, data);
  if (!Run_Waited(start)) return;
  std::string prf = short_code + ".prf";
  if (!File_Units::File_Exists(prf)) prf = short_code + "_1.prf";
  Load_Into_Next_Slot(prf, status);
}

void Run_Pdf_Program_Load_Prf(std::string& job_file, int& status) {
  status = -1;
  job_file = Without_Directory(job_file);
  const std::size_t dot = job_file.rfind('.');
  const std::string prf = (dot == std::string::npos ? job_file : job_file.substr(0, dot)) + ".prf";
  const Program_Start start = Pdf_Program_Start(job_file);
  if (!Run_Waited(start)) return;
  Load_Into_Next_Slot(prf, status);
  if (status == 0) Set_Axis_Titles(List().Profiles[List().nperfiles].Scat_Var, true);
}

void Run_And_Load(int command) {
  int status = -1;
  if (command == 40135) {
    Run_Refinement_Load_Prf(status);
  } else if (command == 40213) {
    std::string job;
    int run_requested = 0;
    Prepare_Pdf_Cfl_File(job, run_requested);
    if (run_requested != -1) return Plot_ReMake();
    Run_Pdf_Program_Load_Prf(job, status);
  } else {
    const auto chosen = wk::Select_File(wk::File_Mode::Open, "Select a CFL file (*.cfl)|*.cfl|", "Run Trovask program");
    if (!chosen) return Plot_ReMake();
    std::string job(ORBX_Kit::Trim(*chosen));
    Enter_Directory_Of(job);
    Run_Pdf_Program_Load_Prf(job, status);
  }
  Profile_List& l = List();
  if (status != 0) {
    Show_Error_Box("Error loading PRF file ...");
  } else {
    Menu_State_Single();
    l.Prf_In_Memory = true;
    bool failed = false;
    std::string message;
    Add_Profile_Checked(l.Profiles[l.nperfiles], l.Companions[l.nperfiles], failed, message);
    if (failed) {
      Show_Error_Box(message);
      Profile_Reset(l.Profiles[l.nperfiles]);
      Companion_Reset(l.Companions[l.nperfiles]);
      Menu_State_None();
    } else {
      Recompute_Prf_Active();
    }
  }
  Plot_ReMake();
}

}  // namespace Dravelin
