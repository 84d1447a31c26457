// The stop-request file: a user asks a running refinement to end its
// cycles early, or to stop altogether, by writing one line into
// "kestrano.tmp" in the installation directory (the directory named by
// KESTRANO; the working directory when it is unset or blank).  Only the
// first line counts, its leading and trailing blanks ignored, compared
// exactly (case matters):
//
//   "KESTRANO FINISH REQUIRED"   end the cycles after the current one
//   "KESTRANO STOP REQUIRED"     stop the program
//
// Anything else, a missing file, one that cannot be read, or one without a
// line, is no request.  The file is never changed or removed by the program,
// so a request stays in force until the user removes it.
#pragma once

#include <string>
#include <string_view>

namespace Run_Services {

enum class Stop_Request { None, Finish, Stop };

// The path of the file: $KESTRANO/kestrano.tmp, or kestrano.tmp.
std::string Stop_Request_File();
// The request in the named file.
Stop_Request Read_Stop_Request(std::string_view file_name);
// What a build's Check_Stop_File does with the request in the file: a stop
// request raises the run's fault "KESTRANO INTERRUPTED" of the kind
// Interrupted (the files of the run before it stay); a finish request sets
// `cycle` to NCY + 1.
void Apply_Stop_Request(int& cycle);

}  // namespace Run_Services
