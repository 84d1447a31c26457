// Helper program of the file-unit tests: writes records to a file unit and
// then ends by the stop path named on its command line, so that the test
// can check that the records reached the disk.
//   file_units_stop_helper <file> <return|exit|stop|signal> [replacing|held]
// With "replacing" the first file is opened by Open_Replacing; with "held"
// it is also closed inside a replacement set that is left open.
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "text_math/file_units.h"

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string_view how = argv[2];
  const std::string_view mode = argc > 3 ? argv[3] : "";
  const bool held = mode == "held";
  const bool replacing = held || mode == "replacing";
  const File_Units::Open_Options write{File_Units::Status::Replace, File_Units::Action::Write};
  if (held) File_Units::Begin_Replacement_Set();
  if ((replacing ? File_Units::Open_Replacing(20, argv[1], write)
                 : File_Units::Open(20, argv[1], write)) != 0)
    return 2;
  for (int k = 1; k <= 1000; ++k) File_Units::Write_Line(20, "record " + std::to_string(k));
  if (held && File_Units::Close(20) != 0) return 2;
  // A second unit whose last line has no chance to be flushed by size.
  File_Units::Open(21, std::string(argv[1]) + ".second", {File_Units::Status::Replace});
  File_Units::Write_Line(21, "second file");
  if (how == "exit") std::exit(4);
  if (how == "stop") File_Units::Stop_Program(3);
  if (how == "signal") {
    File_Units::Write_Line(File_Units::Stdout_Unit, "ready");  // the test waits for this line
    for (;;) pause();
  }
  return 0;
}
