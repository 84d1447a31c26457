// The end of a program's run whose outputs are one replacement set
// (File_Units::Begin_Replacement_Set): the set committed whole, or (a run
// that failed, whose listing says why) only the files named; a commit that
// fails is told on the terminal, naming the file that could not be
// written.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace Run_Outputs {

// The line that follows the reason of a commit that failed.
inline constexpr std::string_view Kept_Line =
    " => The files of this run were not written; older files are kept";

// Commits the open set (File_Units::Commit_Replacement_Set), or only the
// files of it named in `keep`; when the commit fails, the message naming
// the file and Kept_Line are told (Tell_Terminal).  0, or the status of the
// failure.
int Commit();
int Commit_Keeping(std::span<const std::string> keep);

// Writes a line to standard output and, where standard error is another
// file or the write to standard output failed (a listing on a full disk),
// to standard error as well: the user hears it once, and always.
void Tell_Terminal(std::string_view line);
// Writes a line to standard error unless that is the very file standard
// output goes to (where the line has been written already).
void Tell_Error_Stream(std::string_view line);

}  // namespace Run_Outputs
