// Buffer files (".buf"): lists of data files that are loaded again in one
// step.  Header lines ("!" and "#" comments, "COMMENT" and "TITLE" lines
// that set the multi-profile title) are followed by one data file per line
// up to the end or the first blank line.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Dravelin {

struct Buffer_Entry {
  std::string directory;  // the line's text before its last separator
  std::string name;       // after it
  std::string path;       // where the file is sought
};
struct Buffer_Contents {
  std::optional<std::string> title;  // the last COMMENT or TITLE line's text
  int header_lines = 0;
  std::vector<Buffer_Entry> entries;
};

// The contents of a buffer file's lines; bare names and names after a
// leading separator are sought in buffer_directory.
Buffer_Contents Parse_Buffer(const std::vector<std::string>& lines,
                             std::string_view buffer_directory);
// The lines of a buffer of the loaded profiles of kind "DATA".
std::vector<std::string> Buffer_Lines();

}  // namespace Dravelin
