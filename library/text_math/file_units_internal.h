// What the sources of File_Units share: the file a replacing unit stands
// for, and the temporary name it is written under.
#pragma once

#include <sys/stat.h>

#include <string>

namespace File_Units::Internal {

// The file that replacing `name` changes: a symbolic link is followed to
// the file it points at (the link itself stays), so `path` is the file the
// temporary one is renamed over; `exists` tells whether it is there, and
// `status` is its lstat when it is.
struct Replace_Target {
  std::string path;
  bool exists = false;
  struct stat status {};
};

// 0 and the target, or an errno value (ELOOP for a circle of links, or
// that of the lstat or readlink that failed).
int Resolve_Replace_Target(const std::string& name, Replace_Target& target);

// Whether the user may have the existing file `target` replaced (see the
// source for the super-user's rule).
bool User_May_Write(const Replace_Target& target);

// The temporary name of try `attempt` (0, 1, ...) beside `target`: its
// name, ".tmp", the process number and, after the first try, "_" and the
// try.  The name of the file is cut so that the whole stays within the
// longest name the directory allows.
std::string Temporary_Name(const std::string& target, int attempt);

// Gives the temporary file on `fd` the owner, group and permission bits of
// the file it replaces, as far as the user may.
void Keep_Ownership_And_Mode(int fd, const Replace_Target& target);

}  // namespace File_Units::Internal
