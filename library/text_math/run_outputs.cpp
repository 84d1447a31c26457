// The end of a program run whose outputs form one replacement set, and the
// lines that tell the user when they could not be written.
#include "text_math/run_outputs.h"

#include <sys/stat.h>

#include <string>

#include "text_math/file_units.h"

namespace Run_Outputs {

using File_Units::Flush;
using File_Units::Last_Error;
using File_Units::Stderr_Unit;
using File_Units::Stdout_Unit;
using File_Units::Write_Line;

namespace {

// Whether standard error is the very file standard output goes to (both on
// one terminal, or both redirected to one file).
bool Same_Terminal_Streams() {
  struct stat out, err;
  if (::fstat(1, &out) != 0 || ::fstat(2, &err) != 0) return false;
  return out.st_dev == err.st_dev && out.st_ino == err.st_ino;
}

int Told_Commit(int status) {
  if (status == 0) return 0;
  const std::string why = " => " + Last_Error();
  Tell_Terminal(why);
  Tell_Terminal(Kept_Line);
  return status;
}

}  // namespace

void Tell_Terminal(std::string_view line) {
  const bool said = Write_Line(Stdout_Unit, line) == 0 && Flush(Stdout_Unit) == 0;
  if (said) {
    Tell_Error_Stream(line);
  } else {
    Write_Line(Stderr_Unit, line);
    Flush(Stderr_Unit);
  }
}

void Tell_Error_Stream(std::string_view line) {
  if (Same_Terminal_Streams()) return;
  Write_Line(Stderr_Unit, line);
  Flush(Stderr_Unit);
}

int Commit() { return Told_Commit(File_Units::Commit_Replacement_Set()); }

int Commit_Keeping(std::span<const std::string> keep) {
  return Told_Commit(File_Units::Commit_Replacement_Set_Keeping(keep));
}

}  // namespace Run_Outputs
