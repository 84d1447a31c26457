// The settings' defaults, the command-line argument and the keyword file.
#include <cctype>
#include <cmath>
#include <string>

#include "calculators/veskor/veskor.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"
#include "text_math/kit_text_bytes.h"
#include "text_math/orbx_text.h"
#include "veskor_internal.h"

namespace Veskor {

// Supplies a run's settings from the built-in defaults, one command-line argument cut into
// directory, file name and code, and a keyword file. Read_Veskor_Cfl loads that file and refuses
// binary data, then hands the lines to Apply_Veskor_Cfl, which stores values line by line and
// checks the crystal system and the centring answer after the last one. Keywords may therefore
// stand in any order, and a repeated one that can be read replaces the earlier value.
Veskor_Settings Default_Settings() { return Veskor_Settings{}; }

Command_Line Parse_Command_Argument(std::string_view argument) {
  Command_Line c;
  std::string arg = Internal::Trim(argument);
  if (arg.empty()) return c;
  const auto slash = arg.rfind('/');
  if (slash != std::string::npos) {
    c.directory = arg.substr(0, slash + 1);
    c.keyword_file = Internal::Trim(arg.substr(slash + 1));
  } else {
    c.keyword_file = arg;
  }
  // Only the name after the last slash is searched, so a dot in a directory does not count, and
  // the first dot ends the code: data/run.2.cfl gives the code run and the file run.2.cfl, while
  // data/run gives run and run.cfl.
  const auto dot = c.keyword_file.find('.');
  if (dot == std::string::npos) {
    c.code = c.keyword_file;
    c.keyword_file += ".cfl";
  } else {
    c.code = c.keyword_file.substr(0, dot);
  }
  return c;
}

namespace {

// The first non-blank character from column 5 on (a blank when none).
char Letter_From_Column_5(const std::string& line) {
  const std::string rest = Internal::Trim(Internal::Columns(line, 5));
  return rest.empty() ? ' ' : rest[0];
}

// One real from column 5; a value that is no number leaves the setting
// and is reported.
bool Real_From(const std::string& line, std::size_t column, float& value) {
  float v = 0.0f;
  if (Format_IO::Read_List(Internal::Columns(line, column), v) != 0 || !std::isfinite(v))
    return false;
  // Stored only after both checks, so a failed read keeps the earlier value.
  value = v;
  return true;
}

}  // namespace

Outcome Apply_Veskor_Cfl(std::span<const std::string> lines, Veskor_Settings& s) {
  std::string bad;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The values stand in the columns after the keyword, counted from its
    // first letter: an indented line reads as one in column 1, and tabs
    // read as blanks.
    std::string text = lines[i];
    const std::string line(ORBX_Kit::Trim_Left(ORBX_Kit::Tabs_To_Blanks(text)));
    const std::string key =
        ORBX_Text::Upper_Case_Copy(line.substr(0, std::min<std::size_t>(4, line.size())));
    // A blank line or an unknown key leaves this true and is passed over without a message.
    bool read = true;
    if (key == "TITL") {
      s.title = Internal::Trim(Internal::Columns(line, 6, 132)).substr(0, 80);
    } else if (key == "FILE") {
      s.reflections_file = Internal::Trim(Internal::Columns(line, 6, 132));
    } else if (key == "SYST") {
      s.crystal_system = Letter_From_Column_5(line);
    } else if (key == "CENT") {
      s.centred_answer = Letter_From_Column_5(line);
    } else if (key == "THRE") {
      read = Real_From(line, 5, s.threshold);
    } else if (key == "NSIG") {
      read = Real_From(line, 5, s.sigma_factor);
    } else if (key == "HKL_") {
      int v = 0;
      read = Format_IO::Read_List(Internal::Columns(line, 6), v) == 0;
      if (read) s.format_code = v;
    } else if (key == "LAMB" || key == "WAVE") {
      read = Real_From(line, 5, s.wavelength);
    } else if (key == "CELL") {
      // Read into a local array so that the cell is replaced by six finite numbers or not at all.
      std::array<float, 6> c{};
      read =
          Format_IO::Read_List(Internal::Columns(line, 5), c[0], c[1], c[2], c[3], c[4], c[5]) == 0;
      for (float v : c) read = read && std::isfinite(v);
      if (read) s.cell = c;
    } else if (key == "POWD") {
      s.powder = true;
    } else if (key == "ANGM") {
      read = Real_From(line, 5, s.maximum_angle);
    } else if (key == "DFWH") {
      read = Real_From(line, 5, s.fwhm_factor);
    }
    // Only the first bad value is kept for the message; later lines are still applied.
    if (!read && bad.empty())
      bad = "The value of " + key + " on line " + std::to_string(i + 1) + " cannot be read";
  }
  // The checks of the system return before a bad value is reported, so a missing or illegal system
  // is the message shown when both occur.
  if (s.crystal_system == ' ')
    return {false, Box_Kind::Stop, "Crystallographic system was undefined!"};
  s.crystal_system = static_cast<char>(std::toupper(static_cast<unsigned char>(s.crystal_system)));
  // These are the letters Crystal_System_Range knows; any other would give an empty range from 0
  // to -1.
  if (std::string_view("MOTRHC").find(s.crystal_system) == std::string_view::npos)
    return {false, Box_Kind::Stop, std::string("Illegal crystal system: ") + s.crystal_system};
  if (s.centred_answer == ' ') s.centred_answer = 'Y';
  s.centred_answer = static_cast<char>(std::toupper(static_cast<unsigned char>(s.centred_answer)));
  // Any answer but N counts as Y.
  if (s.centred_answer == 'N') {
    s.check_centred = false;
  } else {
    s.centred_answer = 'Y';
    s.check_centred = true;
  }
  const auto slash = s.reflections_file.rfind('/');
  if (slash != std::string::npos) s.reflections_file = s.reflections_file.substr(slash + 1);
  if (!bad.empty()) return {false, Box_Kind::Error, bad};
  return {};
}

Outcome Read_Veskor_Cfl(std::string_view file_name, Veskor_Settings& s) {
  std::vector<std::string> lines;
  if (!Internal::Read_Lines(file_name, lines))
    return {false, Box_Kind::Error, "Error opening the file: " + Internal::Trim(file_name)};
  // A binary file named by mistake sets nothing: its bytes would read as
  // lines of no key, and the defaults would run unasked.
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (ORBX_Kit::Holds_Binary_Bytes(lines[i]))
      return {false, Box_Kind::Error,
              Internal::Trim(file_name) + ", line " + std::to_string(i + 1) +
                  ": binary data, not the text of a keyword file"};
  // Up to here s is untouched; from here on it may be changed even when the outcome is a failure.
  Outcome o = Apply_Veskor_Cfl(lines, s);
  if (!o.ok && o.box == Box_Kind::Error) o.message += " (" + Internal::Trim(file_name) + ")";
  return o;
}

}  // namespace Veskor
