// The refinement program's dimension file "kestrano.dim": its values read
// from its lines, and its lines written back with other values.  Every line
// of the file is kept; a value wider than its field widens it.  No window
// (the dialog is wendrel_dimensions.cpp).
#include <algorithm>

#include "launchers/wendrel/wendrel.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"

namespace Wendrel {

namespace {

const std::vector<std::string> Default_Lines = {
    "MaxPOINT  = 50000     ! Maximum number of data points per pattern",
    "MaxREFLX  = 20000     ! Maximum number of reflections",
    "MaxPARAM  =   300     ! Maximum number of free parameters",
    "MaxOVERL  =  2000     ! Maximum number of reflections contributing to a point",
    "shorten   =  0.7      ! Control the size of the window corresponding to the KestranoW program"};
constexpr std::array<int, 4> Default_Values = {50000, 20000, 300, 2000};
constexpr float Default_Fraction = 0.7f;

// The line from the fifth on that holds the window fraction; npos when none.
std::size_t Shorten_Line(const std::vector<std::string>& lines) {
  for (std::size_t i = 4; i < lines.size(); ++i)
    if (lines[i].find("shorten") != std::string::npos) return i;
  return std::string::npos;
}

// The integer of line `line` written into its field after the first "=",
// right-aligned in 7 characters (a longer number after one blank); the
// comment keeps its column while the field is wide enough, and moves right
// when it is not.
std::string With_Value(const std::string& line, int value) {
  std::string number = Format_IO::Write("(i0)", value);
  number.insert(0, number.size() < 7 ? 7 - number.size() : 1, ' ');
  const std::size_t eq = line.find('=');
  if (eq == std::string::npos) return line + " =" + number;
  const std::size_t bang = line.find('!', eq);
  if (bang == std::string::npos) return line.substr(0, eq + 1) + number;
  const std::size_t field = bang - eq - 2;  // up to the second character before "!"
  // The character kept before the "!" must be a blank: another would join
  // the number and make it unreadable.
  if (bang >= eq + 2 && field >= number.size() && line[bang - 1] == ' ') {
    std::string out = line;
    out.replace(eq + 1, field, number + std::string(field - number.size(), ' '));
    return out;
  }
  return line.substr(0, eq + 1) + number + " " + line.substr(bang);
}

// The fraction written over the seven characters that follow the first
// character after the "=": three decimals in six columns and a blank.
std::string With_Fraction(const std::string& line, float fraction) {
  std::string text = Format_IO::Write("(f6.3)", fraction);
  if (text.find('*') != std::string::npos) text = Format_IO::Write("(f0.3)", fraction);
  text += ' ';
  std::string out = line;
  const std::size_t eq = out.find('=');
  const std::size_t from = eq + 2;
  if (out.size() < from) out.resize(from, ' ');
  out.replace(from, std::min<std::size_t>(7, out.size() - from), text);
  return out;
}

}  // namespace

Dim_File Read_Dim_Lines(const std::vector<std::string>& lines) {
  Dim_File d;
  d.lines = lines.size() < 4 ? Default_Lines : lines;
  std::array<int*, 4> values = {&d.points, &d.reflections, &d.parameters, &d.overlaps};
  for (std::size_t i = 0; i < 4; ++i) {
    const std::string& line = d.lines[i];
    const std::size_t eq = line.find('=');
    const std::size_t from = eq == std::string::npos ? 0 : eq + 1;
    const std::size_t bang = line.find('!', from);
    const std::string field =
        line.substr(from, bang == std::string::npos ? std::string::npos : bang - from);
    int v = 0;
    *values[i] = !ORBX_Kit::Is_Blank(field) && Format_IO::Read_List(field, v) == 0
                     ? v
                     : Default_Values[i];
  }
  const std::size_t s = Shorten_Line(d.lines);
  if (s != std::string::npos) {
    const std::size_t eq = d.lines[s].find('=');
    float f = 0.0f;
    const std::string rest = eq == std::string::npos ? std::string() : d.lines[s].substr(eq + 1);
    d.fraction = !ORBX_Kit::Is_Blank(rest) && Format_IO::Read_List(rest, f) == 0 ? f : Default_Fraction;
  }
  return d;
}

std::vector<std::string> Dim_Lines_Written(const Dim_File& d) {
  std::vector<std::string> lines = d.lines;
  const std::array<int, 4> values = {d.points, d.reflections, d.parameters, d.overlaps};
  for (std::size_t i = 0; i < 4 && i < lines.size(); ++i) lines[i] = With_Value(lines[i], values[i]);
  const std::size_t s = Shorten_Line(lines);
  if (s != std::string::npos) lines[s] = With_Fraction(lines[s], d.fraction);
  for (std::string& l : lines) l = std::string(ORBX_Kit::Trim_Right(l));
  return lines;
}

}  // namespace Wendrel
