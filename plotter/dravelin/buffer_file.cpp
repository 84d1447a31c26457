// Buffer files: their reading and writing.
#include "buffer_file.h"

#include <algorithm>

#include "profile_list.h"
#include "text_math/kit_text.h"

namespace Dravelin {

// Two loops share k: the first consumes the header lines, and the second carries on at the line
// that stopped it.
Buffer_Contents Parse_Buffer(const std::vector<std::string>& lines,
                             std::string_view buffer_directory) {
  Buffer_Contents b;
  std::size_t k = 0;
  for (; k < lines.size(); ++k) {
    const std::string line(ORBX_Kit::Trim_Left(ORBX_Kit::Cut_Text(lines[k], 256)));
    // A blank line among the headers ends the parse with no entries; a title already found is
    // kept.
    if (ORBX_Kit::Is_Blank(line)) return b;
    if (line[0] == '!' || line[0] == '#') {
    } else if (line.rfind("COMMENT", 0) == 0) {
      // Skips the keyword and one separator character. The min keeps substr from throwing when the
      // line is the bare 7-character keyword.
      b.title = std::string(ORBX_Kit::Trim_Right(ORBX_Kit::Cut_Text(line.substr(std::min<std::size_t>(8, line.size())), 50)));
    } else if (line.rfind("TITLE", 0) == 0) {
      b.title = std::string(ORBX_Kit::Trim_Right(ORBX_Kit::Cut_Text(line.substr(std::min<std::size_t>(6, line.size())), 50)));
    } else {
      break;
    }
    ++b.header_lines;
  }
  for (; k < lines.size(); ++k) {
    const std::string line(ORBX_Kit::Trim(ORBX_Kit::Cut_Text(lines[k], 256)));
    if (line.empty()) break;
    Buffer_Entry e;
    // "/data/run1.dat" splits into "/data" and "run1.dat". "/run1.dat" leaves an empty directory,
    // so its path becomes buffer_directory + "/run1.dat".
    const std::size_t slash = line.rfind('/');
    if (slash == std::string::npos) {
      e.name = line;
    } else {
      e.directory = line.substr(0, slash);
      e.name = line.substr(slash + 1);
    }
    e.path = ORBX_Kit::Is_Blank(e.directory)
                 ? std::string(buffer_directory) + "/" + e.name
                 : line;
    b.entries.push_back(std::move(e));
  }
  return b;
}

std::vector<std::string> Buffer_Lines() {
  std::vector<std::string> out;
  const Profile_List& l = List();
  for (int i = 1; i <= l.nperfiles; ++i) {
    const Profile_Companion& c = l.Companions[i];
    // Other kinds, such as the smoothed copies marked "SMOO", are left out of the buffer.
    if (ORBX_Kit::Trim(c.File_Kind) != "DATA") continue;
    out.push_back(std::string(ORBX_Kit::Trim(c.File_Dir)) + "/" +
                  std::string(ORBX_Kit::Trim(c.File_Name)));
  }
  return out;
}

}  // namespace Dravelin
