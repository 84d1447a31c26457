// The data blocks of a CIF file and the phases of a control file, found
// before any of them is read.
#include <algorithm>

#include "orbx_structure_input_internal.h"
#include "text_math/orbx_text.h"

namespace ORBX_Structure_Input {

using namespace Internal;

namespace {

// Each splitter calls this first, so an early return leaves no error, name or range from a
// previous call. The range {0, 0} marks an unused entry, since line numbers start at 1.
void Clear_Results(int& count, std::span<std::string> names, std::span<std::array<int, 2>> ranges) {
  Clear();
  count = 0;
  std::fill(names.begin(), names.end(), std::string());
  std::fill(ranges.begin(), ranges.end(), std::array<int, 2>{0, 0});
}

// Cuts long lines at width but drops none, so an index into lines plus one is still the line
// number in the file. False means the failure is already reported.
bool File_Lines(std::string_view file_name, std::size_t width, std::vector<std::string>& lines) {
  const std::string name(Trim_Right(file_name));
  int n = 0;
  ORBX_Text::Count_File_Lines(name, n);
  if (n < 1) {
    Fail_Naming("No lines were readen for ", name, " !!");
    return false;
  }
  ORBX_Text::Read_Text_File_Lines(name, n, lines);
  // The callers take lines.size() as the file's line count, so it is set to the counted n.
  lines.resize(static_cast<std::size_t>(n));
  for (std::string& l : lines) {
    if (l.size() > width) l.resize(width);
  }
  return true;
}

void Too_Many(std::string_view file_name, std::size_t capacity) {
  Fail_Naming("More blocks in ", Trim_Right(file_name),
              " than the " + std::to_string(capacity) + " that the arrays hold");
}

}  // namespace

void Split_Cif_Data_Blocks(std::string_view file_name, int& block_count,
                           std::span<std::string> block_names,
                           std::span<std::array<int, 2>> line_ranges) {
  Clear_Results(block_count, block_names, line_ranges);
  std::vector<std::string> lines;
  if (!File_Lines(file_name, 150, lines)) return;
  const std::size_t capacity = std::min(block_names.size(), line_ranges.size());
  const int n = static_cast<int>(lines.size());
  for (int k = 1; k <= n; ++k) {
    const std::string_view l = Trim_Left(lines[static_cast<std::size_t>(k - 1)]);
    // This test must come before the data_ prefix test, which a data_global line would also pass.
    if (l.empty() || l[0] == '#' || l.find("data_global") != std::string_view::npos) continue;
    if (l.rfind("data_", 0) != 0) continue;
    // Checked before the entry is written, as block_count is the index of the next one; capacity
    // is the length of the shorter span.
    if (static_cast<std::size_t>(block_count) == capacity) {
      Too_Many(file_name, capacity);
      return;
    }
    if (block_count > 0) line_ranges[static_cast<std::size_t>(block_count - 1)][1] = k - 1;
    block_names[static_cast<std::size_t>(block_count)] = std::string(Trim_Right(l.substr(5)));
    // The end stays 0 until the next data_ line, or the end of the file, supplies it.
    line_ranges[static_cast<std::size_t>(block_count)] = {k, 0};
    ++block_count;
  }
  // The last block has no follower to close it, so it runs to the last line.
  if (block_count > 0 && line_ranges[static_cast<std::size_t>(block_count - 1)][1] == 0) {
    line_ranges[static_cast<std::size_t>(block_count - 1)][1] = n;
  }
}

void Split_Pcr_Phases(std::string_view file_name, int& block_count,
                      std::span<std::string> block_names,
                      std::span<std::array<int, 2>> line_ranges) {
  Clear_Results(block_count, block_names, line_ranges);
  std::vector<std::string> lines;
  if (!File_Lines(file_name, 80, lines)) return;
  const int n = static_cast<int>(lines.size());
  // Ranges start as the whole file, so the last phase needs no end of its own: its n is already in
  // place.
  std::fill(line_ranges.begin(), line_ranges.end(), std::array<int, 2>{1, n});
  const int declared = Pcr_Phase_Count(lines, n);
  // A negative count returns with block_count 0 and adds no message here.
  if (declared < 0) return;
  if (declared == 0) {
    Fail(" No Phase information was found in this PCR file. Please, check it! ");
    return;
  }
  const std::size_t capacity = std::min(block_names.size(), line_ranges.size());
  if (static_cast<std::size_t>(declared) > capacity) {
    Too_Many(file_name, capacity);
    return;
  }
  // Set before the phases are located: if fewer starts than declared are found, the call fails but
  // block_count still holds the declared number.
  block_count = declared;
  const std::vector<int> starts = Pcr_Phase_Starts(lines, n, declared);
  // Starts are line numbers from 1, hence the - 1 to reach the text that names the phase.
  for (std::size_t i = 0; i < starts.size(); ++i) {
    line_ranges[i][0] = starts[i];
    block_names[i] = std::string(Trim_Right(lines[static_cast<std::size_t>(starts[i] - 1)]));
  }
  if (static_cast<int>(starts.size()) < declared) {
    Fail(" Locating Phases failed in this PCR. Please, check it!");
    return;
  }
  // A phase ends on the line before the next one starts: starts 20 and 45 in 70 lines give {20,
  // 44} and {45, 70}.
  for (std::size_t i = 1; i < starts.size(); ++i) line_ranges[i - 1][1] = starts[i] - 1;
}

void Split_Structure_File(std::string_view file_name, int& block_count,
                          std::span<std::string> block_names,
                          std::span<std::array<int, 2>> line_ranges) {
  // The splitters clear again, but the failures below return without reaching them.
  Clear_Results(block_count, block_names, line_ranges);
  const std::size_t dot = file_name.rfind('.');
  if (dot == std::string_view::npos) {
    Fail("No extension was found in the name of the file!");
    return;
  }
  const std::size_t slash = file_name.rfind('/');
  // Three characters after the last dot are compared, in upper case, so "a.cif" and "a.CIF" take
  // the same path.
  const std::string ext = Upper(Padded(file_name.substr(dot + 1, 3), 3));
  // Tested before the extension: in "x.cif/quartz" the dot is at 1 and the slash at 5, and ext
  // alone would pass as CIF.
  if (slash != std::string_view::npos && slash > dot) {
    Fail("Extension for this file not valid!");  // the dot names a directory
  } else if (ext == "CIF") {
    Split_Cif_Data_Blocks(file_name, block_count, block_names, line_ranges);
  } else if (ext == "PCR") {
    Split_Pcr_Phases(file_name, block_count, block_names, line_ranges);
  } else {
    Fail("Extension for this file not valid!");
  }
}

}  // namespace ORBX_Structure_Input
