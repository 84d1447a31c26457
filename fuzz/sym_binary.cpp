// The binary records of a space group and of a cell.  The input is the
// file: read as a space-group block (then listed and written back) and as
// cell blocks on unformatted stream and sequential units.
#include <string>

#include "fuzz_support.h"
#include "symmetry/orbx_cell.h"
#include "symmetry/orbx_space_groups.h"
#include "text_math/file_units.h"

namespace {

namespace F = File_Units;

int Open_Unit(const std::string& path, F::Access access, F::Action action) {
  const int unit = F::Free_Unit(20, 99);
  F::Open_Options o;
  o.status = F::Status::Old;
  o.action = action;
  o.form = F::Form::Unformatted;
  o.access = access;
  return F::Open(unit, path, o) == 0 ? unit : -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace S = ORBX_Space_Groups;
  static const int listing = [] {
    const int unit = F::Free_Unit(20, 99);
    F::Open(unit, "/dev/null", {.status = F::Status::Old, .action = F::Action::Write});
    return unit;
  }();
  Fuzz_Support::Temp_File file(data, size, ".bin");

  if (const int unit = Open_Unit(file.Path(), F::Access::Stream, F::Action::Read); unit > 0) {
    S::SpaceGroup_Record group;
    bool ok = false;
    S::Reset_Symmetry_Error();
    S::Read_SpaceGroup_Binary(group, unit, ok);
    F::Close(unit);
    if (ok) {
      S::Write_SpaceGroup_Info(group, listing, true);
      if (const int out = Open_Unit("/dev/null", F::Access::Stream, F::Action::Write); out > 0) {
        S::Write_SpaceGroup_Binary(group, out);
        F::Close(out);
      }
    }
  }
  for (F::Access access : {F::Access::Stream, F::Access::Sequential}) {
    if (const int unit = Open_Unit(file.Path(), access, F::Action::Read); unit > 0) {
      ORBX_Cell::Cell_Type cell;
      bool ok = true;
      for (int k = 0; k < 4 && ok; ++k) {
        ORBX_Cell::Read_Cell_Binary(cell, unit, ok);
        if (ok) ORBX_Cell::Write_Cell_Metrics(cell, listing);
      }
      F::Close(unit);
    }
  }
  S::Reset_Symmetry_Error();
  return 0;
}
