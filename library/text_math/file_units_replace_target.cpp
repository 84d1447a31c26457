// The file a replacing unit stands for, and its temporary name.
//
// A replaced file is written under a temporary name and renamed over the
// older one, which by itself would only ask for the right to write the
// directory and would make a new file of the process's own owner and mode.
// What the user set on the older file is kept instead: a link stays a link
// (its target is replaced), the owner, group and permission bits pass to
// the new file, and a file the user may not write is not replaced at all.
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "file_units_internal.h"

namespace File_Units::Internal {

namespace {

// Links followed before a chain counts as a circle (the kernel's own limit
// for a path).
constexpr int Max_Link_Depth = 40;

// The directory part of a path with its final '/' ("" when there is none).
std::string Directory_Part(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

int Resolve_Replace_Target(const std::string& name, Replace_Target& target) {
  std::string path = name;
  for (int depth = 0;; ++depth) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) {
      if (errno != ENOENT) return errno;
      // A new file, or the missing target of a dangling link: created there.
      target = {path, false, {}};
      return 0;
    }
    if (!S_ISLNK(st.st_mode)) {
      target = {path, true, st};
      return 0;
    }
    if (depth == Max_Link_Depth) return ELOOP;
    std::vector<char> link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
    const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
    if (n < 0) return errno;
    if (static_cast<std::size_t>(n) >= link.size()) return ENAMETOOLONG;
    const std::string to(link.data(), static_cast<std::size_t>(n));
    // A relative link is read from the directory of the link.
    path = !to.empty() && to[0] == '/' ? to : Directory_Part(path) + to;
  }
}

bool User_May_Write(const Replace_Target& target) {
  // An ordinary user: the kernel decides with the effective ids, as it
  // would for an open for writing (mode, owner, group and any ACL).
  if (::geteuid() != 0) return ::faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) == 0;
  // The super-user passes every access check (access(W_OK) is always true
  // for him), so the only sign left of what the owner meant is the mode: a
  // file that no one may write was made read-only on purpose and is kept.
  return (target.status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

std::string Temporary_Name(const std::string& target, int attempt) {
  const std::string directory = Directory_Part(target);
  std::string name = target.substr(directory.size());
  long name_max = ::pathconf(directory.empty() ? "." : directory.c_str(), _PC_NAME_MAX);
  if (name_max <= 0) name_max = NAME_MAX;  // no limit told: the usual one
  std::string tail = ".tmp" + std::to_string(::getpid());
  if (attempt > 0) tail += "_" + std::to_string(attempt);
  const auto room = static_cast<std::size_t>(name_max);
  if (name.size() + tail.size() > room) name.resize(room > tail.size() ? room - tail.size() : 0);
  return directory + name + tail;
}

void Keep_Ownership_And_Mode(int fd, const Replace_Target& target) {
  if (!target.exists) return;  // a new file: the process's umask, as for any open
  const struct stat& st = target.status;
  // The owner first: a change of owner clears the set-id bits that the mode
  // then sets again.  A user who may not give the file away keeps at least
  // its group when he belongs to it; failing both, the file is his own.
  if (st.st_uid != ::geteuid() || st.st_gid != ::getegid()) {
    const bool given = ::fchown(fd, st.st_uid, st.st_gid) == 0 ||
                       ::fchown(fd, static_cast<uid_t>(-1), st.st_gid) == 0;
    static_cast<void>(given);  // the file is written either way, with the best owner it may have
  }
  static_cast<void>(::fchmod(fd, st.st_mode & 07777));
}

}  // namespace File_Units::Internal
