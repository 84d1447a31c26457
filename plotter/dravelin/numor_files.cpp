// The numor commands' computations: Numbrel's option line, numor file
// names, the instrument of a data directory, the numor range of a
// directory and the unpacking of ".Z" numors.
#include "numor_files.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "os/os.h"
#include "raw_data/orbx_raw_data.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_text.h"

namespace Dravelin {

namespace rd = ORBX_Raw_Data;
namespace fs = std::filesystem;

namespace {

constexpr int Numor_Field_Width = 8;          // each numor of "-num"
constexpr std::size_t Listed_Name_Width = 10;  // names of a browsed directory
constexpr std::size_t Numor_Digits = 6;
constexpr int Most_Listed_Names = 90000;

// A non-negative integer that is the whole text; -1 otherwise.
long long Whole_Integer(std::string_view text) {
  const std::string_view t = ORBX_Kit::Trim(text);
  long long v = -1;
  const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size() || v < 0) return -1;
  return v;
}

// The first value of a free-format read of `text` ("+12", "1,2" and "1 2"
// read as numbers); 0 when there is none.
long long Free_Integer(std::string_view text) {
  long long v = 0;
  if (Format_IO::Read_List(text, v) != 0) return 0;
  return v;
}

// A value written by a fixed field, its leading blanks dropped; false when
// the field starred it.
bool Field_Value(const std::string& written, std::string& value) {
  value = std::string(ORBX_Kit::Trim(written));
  return written.find('*') == std::string::npos;
}

}  // namespace

bool Numbrel_Option_Line(const Numbrel_Request& q, std::string& line, std::string& message) {
  line.clear();
  message.clear();
  const std::string dir(ORBX_Kit::Trim(q.Data_Dir));
  const std::string code(ORBX_Kit::Trim(q.Code));
  // The quoted texts must keep their quotes round the whole text.
  if (dir.find('"') != std::string::npos) {
    message = "The data directory " + dir + " holds a double quote: it cannot be written in the "
              "option line of Numbrel";
    return false;
  }
  if (q.Code_On && code.find('"') != std::string::npos) {
    message = "The code " + code + " holds a double quote: it cannot be written in the option "
              "line of Numbrel";
    return false;
  }
  // The final numor needs a blank before it in its field of eight, or the
  // two numbers run together.
  const std::string pair = Format_IO::Write("(2i8)", q.First_Numor, q.Final_Numor);
  const std::string final_field = pair.substr(Numor_Field_Width);
  if (pair.find('*') != std::string::npos || final_field.front() != ' ') {
    message = "The numors " + std::to_string(q.First_Numor) + " to " +
              std::to_string(q.Final_Numor) +
              " do not fit the fields of eight characters of the option line of Numbrel (at most "
              "seven digits each)";
    return false;
  }
  const auto append = [&line](std::string_view piece) {
    line = std::string(ORBX_Kit::Trim_Right(line)) + std::string(piece);
  };
  append("-ins " + std::string(ORBX_Kit::Trim(q.Instrument)));
  append(" -dir \"" + dir + "\"");
  append(" -num " + std::string(ORBX_Kit::Trim_Left(pair)));
  if (q.Monitor > 99.0f) {
    std::string value;
    if (!Field_Value(Format_IO::Write("(f12.2)", q.Monitor), value)) {
      message = "The monitor " + std::string(ORBX_Kit::Trim(Format_IO::Write("(g14.6)", q.Monitor))) +
                " does not fit its field of twelve characters in the option line of Numbrel";
      line.clear();
      return false;
    }
    append(" -nor " + value);
  }
  append(q.Format == 2 ? " -fmt 2" : " -fmt 1");
  if (q.Code_On) append(" -cod \"" + code + "\"");
  if (q.Label_Temperature) append(" -lab T");
  std::string value;
  switch (q.Add_Mode) {
    case 2:
      // A minus sign would start an option of its own.
      if (q.Add_Block < 0 || !Field_Value(Format_IO::Write("(i4)", q.Add_Block), value)) {
        message = "The number of numors in each block, " + std::to_string(q.Add_Block) +
                  ", does not fit its field of four characters in the option line of Numbrel";
        line.clear();
        return false;
      }
      append(" -add N " + value);
      break;
    case 3: append(" -add"); break;
    case 4:
      if (!(q.Add_Dt >= 0.0f) || !Field_Value(Format_IO::Write("(f8.3)", q.Add_Dt), value)) {
        message = "The temperature interval " +
                  std::string(ORBX_Kit::Trim(Format_IO::Write("(g14.6)", q.Add_Dt))) +
                  " does not fit its field of eight characters in the option line of Numbrel";
        line.clear();
        return false;
      }
      append(" -add T " + value);
      break;
    default: break;
  }
  line = std::string(ORBX_Kit::Trim_Right(line));
  if (line.size() > Numbrel_Line_Width) {
    message = "The option line of Numbrel would be longer than 1024 characters";
    line.clear();
    return false;
  }
  return true;
}

std::string Numor_File_Name(int numor) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%06d", numor);
  return digits;
}

std::string Instrument_From_Directory(std::string_view directory) {
  const std::string_view text = ORBX_Kit::Trim(directory);
  const char sep = OS::Separator();
  std::vector<int> at;
  int n = 0;
  ORBX_Text::Find_Char_Positions(text, sep, at, n);
  // The component after separator i (0-based in `at`).
  const auto component = [&](int i) -> std::string_view {
    if (i >= n) return {};
    const std::size_t from = static_cast<std::size_t>(at[static_cast<std::size_t>(i)]);
    const std::size_t to = i + 1 < n ? static_cast<std::size_t>(at[static_cast<std::size_t>(i + 1)]) - 1
                                     : text.size();
    return text.substr(from, to - from);
  };
  for (int i = 0; i < n; ++i) {
    const std::string_view c = component(i);
    if (c.empty()) continue;
    const std::string_view six = ORBX_Kit::Trim_Right(ORBX_Kit::Cut_To_Width(c, 6));
    const bool marker =
        six == "data" || six == "data-1" || (six.size() == 3 && Free_Integer(six) > 0);
    if (!marker) continue;
    // A marker with nothing after it names no instrument; the component
    // runs to the next separator outside quotes.
    return ORBX_Kit::Cut_Text(component(i + 1), Numor_Instrument_Width);
  }
  return {};
}

void Numor_Range_Of_Directory(std::string_view directory, int& first, int& last) {
  std::error_code ec;
  int listed = 0;
  for (fs::directory_iterator it(fs::path(std::string(ORBX_Kit::Trim(directory))), ec), end;
       !ec && it != end && listed < Most_Listed_Names; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    ++listed;
    const std::string name = ORBX_Kit::Cut_Text(it->path().filename().string(), Listed_Name_Width);
    const long long v = Whole_Integer(ORBX_Kit::Cut_To_Width(name, Numor_Digits));
    if (v < 0 || v > 2147483647LL) continue;
    first = std::min(first, static_cast<int>(v));
    last = std::max(last, static_cast<int>(v));
  }
}

bool Is_Compressed_Numor(std::string_view path) {
  return OS::File_Part(ORBX_Kit::Trim(path)).find(".Z") != std::string::npos;
}

std::string Numor_Temp_Directory() {
  std::string dir(ORBX_Kit::Trim(rd::Temp_Directory));
  if (dir.empty()) dir = OS::Temporary_Directory();
  if (dir.empty() || dir.back() != OS::Separator()) dir += OS::Separator();
  return dir;
}

bool Unpack_Compressed_Numor(const std::string& path, std::string& unpacked,
                             std::string& message) {
  message.clear();
  std::string name = OS::File_Part(ORBX_Kit::Trim(path));
  const std::size_t z = name.rfind(".Z");
  if (z != std::string::npos) name.erase(z);
  unpacked = Numor_Temp_Directory() + name;
  if (rd::Unpack_Numor_File(path, unpacked)) return true;
  // The library's message is cut to its width: the path is named whole.
  message = "The compressed numor " + std::string(ORBX_Kit::Trim(path)) +
            " could not be unpacked\r" + std::string(ORBX_Kit::Trim(rd::Numor_Error_Message));
  rd::Reset_Error_Numor();
  // The library writes the copy under a temporary name and renames it once
  // complete: a failure leaves nothing behind.
  unpacked.clear();
  return false;
}

}  // namespace Dravelin
