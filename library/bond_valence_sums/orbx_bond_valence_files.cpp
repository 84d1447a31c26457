// Files of the bond-valence module written under a temporary name.
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "orbx_bond_valence_internal.h"
#include "text_math/file_units.h"

namespace ORBX_Bond_Valence::Internal {

// The temporary name is the target's plus the process number, "x.map" giving "x.map.tmp412", so
// both lie in one directory and the final rename replaces the target in one step. A failed open
// leaves unit_ at -1, which turns every later call into a refusal.
Replacing_File::Replacing_File(std::string name)
    : name_(std::move(name)), temporary_(name_ + ".tmp" + std::to_string(::getpid())) {
  unit_ = File_Units::Free_Unit();
  if (unit_ < 0) return;
  File_Units::Open_Options options;
  options.status = File_Units::Status::Replace;
  options.action = File_Units::Action::Write;
  if (File_Units::Open(unit_, temporary_, options) != 0) {
    unit_ = -1;
    return;
  }
  ok_ = true;
}

// Finish sets unit_ to -1, so this acts only on a file left unfinished and the target keeps its
// earlier content.
Replacing_File::~Replacing_File() {
  if (unit_ < 0) return;
  File_Units::Close(unit_);
  std::error_code ec;
  std::filesystem::remove(temporary_, ec);
}

bool Replacing_File::Write(std::string_view line) {
  if (unit_ < 0) return false;
  // The write stands before "&& ok_", so later lines are still attempted while one failure stays
  // recorded.
  ok_ = File_Units::Write_Line(unit_, line) == 0 && ok_;
  return ok_;
}

bool Replacing_File::Finish() {
  if (unit_ < 0) return false;
  // Buffered text may fail only at closing, so the close counts before the rename.
  ok_ = File_Units::Close(unit_) == 0 && ok_;
  unit_ = -1;
  std::error_code ec;
  if (ok_) std::filesystem::rename(temporary_, name_, ec);
  if (!ok_ || ec) {
    std::filesystem::remove(temporary_, ec);
    return false;
  }
  return true;
}

}  // namespace ORBX_Bond_Valence::Internal
