// Front_End_State: the one record of global values that the front ends of
// both builds fill and that the run services, the dimension-file reader and
// the control-file reader read: operating-system words, directories, the
// control-file code and the data-file names of the patterns, the message
// destination and the flags of the windowed main program.
//
// The directory file: two lines, each written without trailing blanks,
// line 1 the working directory, line 2 the control-file code; only line 1
// is read back.  On this system it is ".kestrano_dir" in the home
// directory.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/run/slot_tables.h"

namespace Run_Services {

// The pattern slots of the data-file names: the engine's fixed pattern
// limit, Data_Model::Pattern_Slots (the data model, above this module,
// holds the two equal).
inline constexpr int Data_File_Slots = 80;

struct Front_End_State {
  static constexpr std::size_t Path_Width = 512;
  static constexpr std::size_t Extension_Width = 6;

  // The record starts with the words of the system it runs on (the main
  // programs set them again at start-up).
  std::string os_word = "UNIX";    // "WIND" or "UNIX"
  std::string os_variant = "LIN";  // "WIN", "LIN" or "MAC"
  char dir_separator = '/';
  std::string install_dir;  // ends with the separator when not blank
  std::string dir_file;     // full name of the directory file
  std::string dim_file;     // full name of the dimension file in install_dir
  std::string work_dir;     // ends with the separator when not blank
  std::string pcr_code;     // control-file name without directory and ".pcr"
  // Data file of each pattern: name without extension, and the extension
  // with its point (".dat", ".xrdml"; blank when unknown).
  Slots<std::string, Data_File_Slots> data_name;
  Slots<std::string, Data_File_Slots> data_ext;
  std::string arg_buffer;   // the argument or control-file line being examined
  std::string seq_line;     // the argument line of a sequential series
  std::string box_text;     // text of the next "Error Message" box
  int sequential_mode = 0;  // 1 when the menu "Mode" is on "Sequential"
  bool multi_pattern = false;
  bool loaded = false;
  bool plot_reset = false;
  float shorten = 0.7f;  // fraction of the screen that the main window takes
  int message_unit = 6;  // 6: the text pane (windowed) or the terminal (console)
  bool dir_file_open = false;
  // File number of a sequential series.  The front end writes it before
  // each run; it lives here rather than among the run's records so that
  // the reading of the control file, which resets those, keeps it.
  int Numfile = 0;
  // The temperature file of a sequential series ("-temp"): the run set-up
  // reads each pattern's sample temperature from it when it is named.
  std::string temp_file;
  // A sequential series that keeps the calculated pattern of every data
  // file ("<data code>.calc"): raised by a series that asks for it, and it
  // stays raised after the series; the runs of a series
  // (sequential_mode 1) write the files.
  bool keep_calc_patterns = false;
};

// The process's record.
Front_End_State& Front_End();

// The directory file of this system: ".kestrano_dir" in the home directory
// (blank when HOME is not set).
std::string Directory_File_Name();
// Writes the two lines (trailing blanks dropped) to a temporary name beside
// `path` and renames it over `path` when complete; false when it cannot.
bool Write_Directory_File(std::string_view path, std::string_view work_dir,
                          std::string_view pcr_code);
// Line 1 of the directory file without trailing blanks; nullopt when the
// file is missing, cannot be read or is empty.
std::optional<std::string> Read_Directory_File(std::string_view path);

}  // namespace Run_Services
