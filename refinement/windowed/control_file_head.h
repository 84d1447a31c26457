// What the windowed program learns from the head of a control file before
// a run: whether the control file names its own data files (the
// multi-pattern format, or a job of integrated intensities), so that the
// front end looks for no data file.  Two readings, one for a code given on
// the command line and one for a file chosen by "Load"; neither shows
// anything, the caller reports the faults.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Windowed_Front_End {

struct Control_File_Head {
  bool opened = false;
  bool multi_pattern = false;  // "NPATT" seen
  // Command line: a job line of integrated intensities after "!Job".
  bool own_data = false;
  // Load: the title line could be read, and the job code of the first
  // value line (nullopt when the file ends first or the line holds no
  // integer).
  bool title_read = false;
  std::optional<int> job;
  // Load: why the head gives no job code, in words (empty when it gives
  // one), and the line it was found at (0 when it concerns the file as a
  // whole: one that cannot be opened, or an empty one).
  std::string fault;
  int fault_line = 0;
};

// The command line's scan: up to 10 lines; "NPATT" anywhere in a line sets
// multi_pattern and ends the scan; a line with "!Job" is followed by one
// read in free format, and a first integer of magnitude 2 or 3 sets both
// flags and ends the scan.
Control_File_Head Scan_Head_For_Command_Line(std::string_view file_name);

// The "Load" reading: the title, then lines skipped when they begin with
// "!" or "W_PAT" or (setting multi_pattern) "NPATT"; the first other line
// gives the job code.  A line of bytes that no text holds ends the reading
// with its fault: a binary file chosen by mistake is named as such.
Control_File_Head Read_Head_For_Load(std::string_view file_name);

}  // namespace Windowed_Front_End
