// The format-guided line reader FindFMT.  The first line of the input holds
// the field letters; every further line is decoded as passed, then the
// same lines are read from a file on a unit, comments and blank lines
// skipped.  A format that FindFMT builds is used as its callers use it, to
// read the line through Format_IO.
#include <algorithm>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/orbx_text.h"

namespace {

namespace T = ORBX_Text;

// Reads line by the format built for fields, one item per field letter;
// a format that FindFMT reports as built must be one that Format_IO reads.
void Read_Fields(std::string_view line, std::string_view fields, const std::string& format) {
  if (!Format_IO::Parse(format)) __builtin_trap();
  std::vector<int> ints(fields.size());
  std::vector<float> reals(fields.size());
  std::vector<std::string> texts(fields.size());
  std::vector<Format_IO::In_Item> items;
  for (std::size_t k = 0; k < fields.size(); ++k) {
    const char c = fields[k];
    if (c == 'I' || c == 'i')
      items.push_back({Format_IO::In_Item::Kind::Int32, &ints[k]});
    else if (c == 'F' || c == 'f')
      items.push_back({Format_IO::In_Item::Kind::Real4, &reals[k]});
    else
      items.push_back({Format_IO::In_Item::Kind::Text, &texts[k]});
  }
  const std::string_view records[1] = {line};
  Format_IO::Read_Records(records, format, items);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string_view> lines =
      Fuzz_Support::Lines(Fuzz_Support::As_Text(data, size));
  if (lines.empty()) return 0;
  const std::string_view fields = lines[0].substr(0, 64);
  std::string format;
  for (std::size_t k = 1; k < lines.size(); ++k) {
    std::string line(lines[k]);
    T::Reset_Format_Reader();
    T::FindFMT(0, line, fields, format);
    if (T::Format_Error_Code == 0) Read_Fields(line, fields, format);
    T::FindFMT(0, line, fields, format, std::nullopt, 24);  // a short declared format
  }

  const std::size_t skip = std::min(size, lines[0].size() + 1);  // the letters and their newline
  Fuzz_Support::Temp_File file(data + skip, size - skip, ".dat");
  if (const int unit = Fuzz_Support::Open_Unit(file.Path(), File_Units::Action::Read); unit > 0) {
    T::Reset_Format_Reader();
    std::string line;
    for (std::size_t k = 0; k <= lines.size(); ++k) {
      T::FindFMT(unit, line, fields, format);
      if (T::Format_Error_Code == -1) break;
      if (T::Format_Error_Code == 0) Read_Fields(line, fields, format);
    }
    File_Units::Close(unit);
  }
  T::Format_Error_Code = 0;
  T::Reset_Format_Reader();
  T::Reset_Error_Text();
  Format_IO::Clear_Error();
  return 0;
}
