// The restraints-file reader: any bytes either read into a document, which
// written again and read back gives the same document, or fail with a
// message naming the file and line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "geometry_maps/orbx_geometry.h"
#include "text_math/file_units.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Fuzz_Support::Temp_File file(data, size, ".tpcr");
  ORBX_Geometry::Restraints_Document doc;
  if (!ORBX_Geometry::Read_Restraints_File(file.Path(), doc)) {
    if (!ORBX_Geometry::Err_Geom || ORBX_Geometry::Err_Geom_Mess.empty()) std::abort();
    return 0;
  }
  const std::string again = file.Path() + ".again";
  const int unit = File_Units::Free_Unit();
  File_Units::Open(unit, again, {.status = File_Units::Status::Replace});
  ORBX_Geometry::Write_Restraints_Document(doc, unit);
  File_Units::Close(unit);
  ORBX_Geometry::Restraints_Document back;
  const bool ok = ORBX_Geometry::Read_Restraints_File(again, back);
  std::remove(again.c_str());
  if (!ok || back.Distances.size() != doc.Distances.size() || back.DFIX != doc.DFIX ||
      back.AFIX != doc.AFIX || back.Angle_Blocks.size() != doc.Angle_Blocks.size())
    std::abort();
  return 0;
}
