// The texts that the reflection routines read: a space-group symbol (the
// first line), then the Laue-class, unique-axis and listing-mode texts,
// and the limits of a small generation taken from the input's bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "reflections_patterns/orbx_hkl.h"
#include "symmetry/orbx_cell.h"
#include "symmetry/orbx_space_groups.h"
#include "text_math/file_units.h"

namespace {

// Cuts the first line off the text and returns it without its newline, as a view into the same
// bytes. From "P 1\n-1" it returns "P 1" and leaves "-1". Without a newline the whole rest is
// returned and the text becomes empty, so later calls give empty lines.
std::string_view Line(std::string_view& text) {
  const std::size_t end = text.find('\n');
  const std::string_view line = text.substr(0, end);
  text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text = Fuzz_Support::As_Text(data, size);
  const std::string symbol(Line(text).substr(0, 40));
  const std::string laue(Line(text).substr(0, 12));
  const std::string axis(Line(text).substr(0, 4));
  const std::string mode(Line(text).substr(0, 4));
  // The last byte modulo 16 sets the upper limit, from 0.05 (byte 16) to 0.35 (byte 15), which
  // keeps the generation small; an empty input has no last byte and takes 0.2.
  const float smax = size > 0 ? 0.05f + static_cast<float>(data[size - 1] % 16) * 0.02f : 0.2f;

  ORBX_Space_Groups::SpaceGroup_Record group;
  ORBX_Space_Groups::Set_SpaceGroup(symbol, group);
  ORBX_Cell::Cell_Type cell;
  ORBX_Cell::Build_Cell_Metrics({6, 7, 8}, {90, 95, 90}, cell);
  const ORBX_Hkl::Int3 h{static_cast<int>(size % 7) - 3, 2, -1};
  for (auto* test : {ORBX_Hkl::Hkl_Asu_Tetragonal, ORBX_Hkl::Hkl_Asu_Trigonal,
                     ORBX_Hkl::Hkl_Asu_Hexagonal, ORBX_Hkl::Hkl_Asu_Cubic})
    (void)test(h, laue);
  (void)ORBX_Hkl::Hkl_Asu_Monoclinic(h, axis);
  if (!ORBX_Space_Groups::Symmetry_Error) {
    group.Laue_Class = laue;  // the symbol choice of groups outside 1..230
    // This gives 0 to 239, so 0 and 231 to 239 reach the code for numbers outside the table.
    group.Group_Number = static_cast<int>(size % 240);
    ORBX_Hkl::Reflection_Array list;
    ORBX_Hkl::Generate_Hkl_Sorted_Alloc(cell, group, true, 0.0f, smax, mode, 2000, list);
    (void)ORBX_Hkl::Hkl_To_Asymmetric_Unit(h, group);
    int n = 0;
    std::vector<std::string> lines(70);
    ORBX_Hkl::Search_Extinctions(group, n, lines);
    // Made empty, only to give the listing a file that exists; it is removed at the end of this
    // block, after the unit is closed.
    Fuzz_Support::Temp_File sink(data, 0, ".lst");
    File_Units::Open_Options o;
    o.status = File_Units::Status::Replace;
    o.action = File_Units::Action::Write;
    const int unit = File_Units::Free_Unit(20, 99);
    if (File_Units::Open(unit, sink.Path(), o) == 0) {
      ORBX_Hkl::Write_Reflection_List(list, unit, mode);
      ORBX_Hkl::Write_Asymmetric_Unit(group, unit);
      File_Units::Close(unit);
    }
  }
  // The error state outlives the call, so it is cleared for the next input.
  ORBX_Hkl::Reset_Error_Reflections();
  return 0;
}
