// QM8 numors, read frame by frame: the header once per file, then only the
// frames asked for.  Every frame has as many lines as the first one, so
// frame f starts header_lines + (f - 1) * frame_lines lines into the file;
// each call opens the file, walks to the frames it reads and closes it.
#include <algorithm>
#include <string>

#include "orbx_raw_data_internal.h"
#include "text_math/file_units.h"
#include "text_math/kit_text.h"

namespace ORBX_Raw_Data {

namespace {

using Internal::Fail;
using Internal::Fail_Naming;

constexpr std::string_view Frame_Marker = "SSSSSSSSSS";

bool Is_Frame_Marker(std::string_view line) { return line.substr(0, 10) == Frame_Marker; }

// The file opened for reading for the length of one call.
class Numor_File {
 public:
  explicit Numor_File(const std::string& name) : name_(name), unit_(File_Units::Open_For_Reading(name)) {}
  ~Numor_File() {
    if (unit_ >= 0) File_Units::Close(unit_);
  }
  Numor_File(const Numor_File&) = delete;
  Numor_File& operator=(const Numor_File&) = delete;

  bool Open() const { return unit_ >= 0; }
  long long Position() const { return position_; }
  // The next line, cut or padded to 80 characters; false at the end.
  bool Next(std::string& line) {
    if (File_Units::Read_Line(unit_, line) != 0) return false;
    line = ORBX_Kit::Padded_To_Width(line, Numor_Line_Width);
    ++position_;
    return true;
  }
  // Brings the file to line `target` (0: its start); false when it ends first.
  bool Go_To(long long target) {
    if (target < position_) {
      File_Units::Rewind(unit_);
      position_ = 0;
    }
    std::string line;
    while (position_ < target)
      if (!Next(line)) return false;
    return true;
  }

 private:
  std::string name_;
  int unit_;
  long long position_ = 0;
};

bool Exists(const std::string& name) {
  if (File_Units::File_Exists(name) && !File_Units::Directory_Exists(name)) return true;
  Fail_Naming(" The file ", name, " does not exist.");
  return false;
}

// The header and frame lengths of an open file, from its start.
bool Count_Lines(Numor_File& file, const std::string& name, int& header_lines, int& frame_lines) {
  header_lines = 0;
  frame_lines = 1;
  file.Go_To(0);
  std::string line;
  bool marker = false;
  while (file.Next(line)) {
    if (Is_Frame_Marker(line)) {
      marker = true;
      break;
    }
    if (header_lines == INT32_MAX) break;
    ++header_lines;
  }
  if (header_lines == 0) {
    Fail_Naming(" ", name, " has no header.");
    return false;
  }
  if (marker)
    while (file.Next(line) && !Is_Frame_Marker(line) && frame_lines < INT32_MAX) ++frame_lines;
  if (frame_lines == 1) {
    Fail_Naming(" ", name, " has no frame.");
    return false;
  }
  return true;
}

// The first `n` lines from the file's current line.
bool Read_Lines(Numor_File& file, long long n, std::vector<std::string>& lines) {
  lines.clear();
  std::string line;
  for (long long i = 0; i < n; ++i) {
    if (!file.Next(line)) return false;
    lines.push_back(line);
  }
  return true;
}

bool Read_QM8_Header(Numor_File& file, const std::string& name, SXTAL_Numor_Record& num) {
  Init_SXTAL_Numor(num);
  num.filename = Internal::Field(name, Numor_File_Name_Width);
  if (!Count_Lines(file, name, num.header_lines, num.frame_lines)) return false;
  std::vector<std::string> lines;
  file.Go_To(0);
  if (!Read_Lines(file, num.header_lines, lines)) {
    Internal::Fail_In_File(" The header could not be read", name);
    return false;
  }
  const int n = static_cast<int>(lines.size());
  Count_Numor_Blocks(lines, n);
  Index_Numor_Blocks(lines, n);
  Internal::Block_Reader block{lines, name};
  int n_chars = 0;
  std::string text;
  if (!block.A(1, n_chars, text)) return false;
  if (text.substr(0, 4).find("QM8") == std::string::npos) {
    Fail("This numor does not match with QM8 Format");
    return false;
  }
  return Internal::Read_SXTAL_Header(block, num, {"QM8", false, false});
}

}  // namespace

void Count_QM8_Numor_Lines(std::string_view file_name, int& header_lines, int& frame_lines) {
  Reset_Error_Numor();
  header_lines = 0;
  frame_lines = 1;
  const std::string name(ORBX_Kit::Trim_Right(file_name));
  if (!Exists(name)) return;
  Numor_File file(name);
  if (!file.Open()) return Fail_Naming(" The file ", name, " could not be opened.");
  Count_Lines(file, name, header_lines, frame_lines);
}

void Read_Numor_QM8(std::string_view file_name, SXTAL_Numor_Record& num,
                    std::optional<std::vector<int>> frames) {
  Reset_Error_Numor();
  const std::string name(ORBX_Kit::Trim_Right(file_name));
  if (!Exists(name)) return;
  Numor_File file(name);
  if (!file.Open()) return Fail_Naming(" The file ", name, " could not be opened.");
  if (name != ORBX_Kit::Trim_Right(num.filename) || num.frame_lines < 2 || num.header_lines < 1) {
    // A header that failed is read again by the next call.
    if (!Read_QM8_Header(file, name, num)) {
      num.filename.clear();
      return;
    }
  }
  if (Header_Only) return;
  num.selected_frames.clear();
  if (frames) {
    for (int f : *frames)
      if (f >= 1 && f <= num.n_frames) num.selected_frames.push_back(f);
    if (num.selected_frames.empty()) return Fail(" Invalid frames selection.");
  } else {
    for (int f = 1; f <= num.n_frames; ++f) num.selected_frames.push_back(f);
  }
  const int s = static_cast<int>(num.selected_frames.size());
  const int n_rows = std::max(num.n_angles + 3, 0);
  const int n_pixels = std::max(num.n_pixels, 0);
  // A frame's F block holds five values a line, its I block ten: a header
  // that asks for more than a frame's lines can hold is refused before the
  // tables are sized by it.
  if (!Internal::Sizes_Fit(n_rows, 1, static_cast<std::size_t>(num.frame_lines), 5) ||
      !Internal::Sizes_Fit(n_pixels, 1, static_cast<std::size_t>(num.frame_lines), 10)) {
    num.counts = {};
    num.frame_params = {};
    return Internal::Fail_In_File(
        " The header of this QM8 numor names more pixels or angles than a frame holds", name);
  }
  num.counts.Assign(n_pixels, s, 0.0f);
  num.frame_params.Assign(n_rows, s, 0.0f);
  std::vector<std::string> lines;
  for (int j = 0; j < s; ++j) {
    const int f = num.selected_frames[static_cast<std::size_t>(j)];
    const long long start =
        num.header_lines + static_cast<long long>(f - 1) * num.frame_lines;
    if (!file.Go_To(start) || !Read_Lines(file, num.frame_lines, lines))
      return Internal::Fail_In_File(" The numor ends before frame " + Internal::Frame_Text(f) +
                                        " is complete",
                                    name);
    if (!Is_Frame_Marker(lines.front()))
      return Internal::Fail_In_File(" Frame " + Internal::Frame_Text(f) +
                                        " does not start where the first frame's length puts it",
                                    name);
    const int n = static_cast<int>(lines.size());
    Count_Numor_Blocks(lines, n);
    Index_Numor_Blocks(lines, n);
    Internal::Block_Reader block{lines, name};
    if (!block.F(1)) return;
    if (N_Block_Reals < 1 || N_Block_Reals != num.n_angles + 3)
      return Fail(Internal::Frame_Values_Message(f, num.numor));
    Internal::Store_Frame_Values(num, j);
    if (!block.I(1)) return;
    if (!Internal::Store_Frame_Counts(num, f, j)) return;
  }
}

}  // namespace ORBX_Raw_Data
