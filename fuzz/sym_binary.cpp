// The binary records of a space group and of a cell.  The input is the
// file: read as a space-group block (then listed and written back) and as
// cell blocks on unformatted stream and sequential units.
#include <string>

#include "fuzz_support.h"
#include "symmetry/orbx_cell.h"
#include "symmetry/orbx_space_groups.h"
#include "text_math/file_units.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace S = ORBX_Space_Groups;
  namespace F = File_Units;
  const int listing = Fuzz_Support::Listing_Unit();
  Fuzz_Support::Temp_File file(data, size, ".bin");

  if (const int unit = Fuzz_Support::Open_Unit(file.Path(), F::Action::Read, F::Form::Unformatted,
                                               F::Access::Stream);
      unit > 0) {
    S::SpaceGroup_Record group;
    bool ok = false;
    S::Reset_Symmetry_Error();
    S::Read_SpaceGroup_Binary(group, unit, ok);
    F::Close(unit);
    if (ok) {
      S::Write_SpaceGroup_Info(group, listing, true);
      if (const int out = Fuzz_Support::Open_Unit("/dev/null", F::Action::Write,
                                                  F::Form::Unformatted, F::Access::Stream);
          out > 0) {
        S::Write_SpaceGroup_Binary(group, out);
        F::Close(out);
      }
    }
  }
  for (F::Access access : {F::Access::Stream, F::Access::Sequential}) {
    if (const int unit =
            Fuzz_Support::Open_Unit(file.Path(), F::Action::Read, F::Form::Unformatted, access);
        unit > 0) {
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
