// What the fuzz targets of the powder-data readers share: the input as a
// file opened on a unit, one reader run on it, and the invariants every
// reading keeps (never more points than the arrays hold).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fuzz_support.h"
#include "reflections_patterns/orbx_powder_data.h"
#include "text_math/file_units.h"

namespace Powder_Fuzz {

namespace pd = ORBX_Powder_Data;

inline void Check(const pd::Diffraction_Pattern& p) {
  if (pd::Pattern_Error_Message.size() > pd::Pattern_Error_Message_Length) std::abort();
  if (pd::Pattern_Error || p.Npts <= 0) return;
  const auto n = static_cast<std::size_t>(p.Npts);
  if (p.X.size() < n || p.Y.size() < n || p.Sigma.size() < n) std::abort();
}

// Runs reader(unit, pattern) on the input written to a file.
template <class Reader>
int Run(const std::uint8_t* data, std::size_t size, Reader reader,
        std::string_view extension = ".dat") {
  Fuzz_Support::Temp_File file(data, size, extension);
  const int unit = File_Units::Free_Unit();
  if (File_Units::Open(unit, file.Path(),
                       {.status = File_Units::Status::Old, .action = File_Units::Action::Read}) !=
      0)
    return 0;
  pd::Diffraction_Pattern p;
  reader(unit, p);
  File_Units::Close(unit);
  Check(p);
  return 0;
}

}  // namespace Powder_Fuzz
