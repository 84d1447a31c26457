// What the readers of the pattern files share beyond the syntax layer
// (ORBX_Data_Lines): the error state with the file line at fault, the text
// fields of the record, point allocation, file names and replacing writes.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "orbx_powder_data_internal.h"
#include "os/os.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/orbx_numerics.h"

namespace ORBX_Powder_Data {

// Readers call this first: Finish_Counts skips its range checks while Pattern_Error is set, so a
// stale error would suppress them.
void Reset_Error_Pattern() {
  Pattern_Error = false;
  Pattern_Error_Message.clear();
  Pattern_Error_File.clear();
  Pattern_Error_Line = 0;
  Pattern_Error_At_End = false;
}

std::string Pattern_Error_Report() {
  std::string r = Pattern_Error_Message;
  if (Pattern_Error_File.empty()) return r;
  r += " (file '" + Pattern_Error_File + "', ";
  // The text so far ends in ", ". With neither a line nor the end of file to name, the two
  // pop_back calls drop those two characters, giving "message (file 'a.dat')".
  if (Pattern_Error_At_End)
    r += Pattern_Error_Line > 0 ? "end of file after line " + std::to_string(Pattern_Error_Line)
                                : std::string("empty file");
  else if (Pattern_Error_Line > 0)
    r += "line " + std::to_string(Pattern_Error_Line);
  else
    r.pop_back(), r.pop_back();  // no line to name: the file alone
  return r + ")";
}

namespace Detail {

// Clears the location as well as setting the message, so a caller that knows the file and line
// must store them after this call.
void Fail(std::string_view message) {
  ORBX_Kit::Module_Error<Pattern_Error, Pattern_Error_Message>::Set(message);
  Pattern_Error_File.clear();
  Pattern_Error_Line = 0;
  Pattern_Error_At_End = false;
}

std::string Field(std::string_view text, std::size_t width) {
  // A width of npos cuts nothing and leaves only the trimming of trailing blanks. A text of blanks
  // alone becomes empty.
  text = text.substr(0, width);
  const std::size_t k = text.find_last_not_of(' ');
  return std::string(k == std::string_view::npos ? std::string_view() : text.substr(0, k + 1));
}

void Set_Field(std::string& field, std::string_view text, std::size_t width) {
  field = Field(text, width);
}

void Set_Y_Limits(Diffraction_Pattern& p) {
  p.Ymin = Largest_Real;
  p.Ymax = -Largest_Real;
  const int n = std::min<int>(p.Npts, static_cast<int>(p.Y.size()));
  for (int i = 0; i < n; ++i) {
    // A NaN in Y compares false and leaves both limits as they were.
    p.Ymin = std::min(p.Ymin, p.Y[i]);
    p.Ymax = std::max(p.Ymax, p.Y[i]);
  }
}

int Point_At_Or_Before(std::span<const float> x, int n, float value) {
  n = std::min<int>(n, static_cast<int>(x.size()));
  int k = ORBX_Numerics::Bisect_Interval_Index(x, n, value);
  // With points 1, 2, 3 and value 2 the bisection gives k = 1. The zero-based x[1] is point 2 and
  // equals the value, so k becomes 2. The test k < n keeps x[k] inside the array.
  if (k >= 1 && k < n && x[k] == value) ++k;
  return k;
}

bool Allocate_Points(const Line_Source& lines, Diffraction_Pattern& p, double count,
                     std::string_view not_positive) {
  if (std::isfinite(count) && count > Max_Pattern_Points) {
    lines.Fail(Too_Many_Points_Message);
    return false;
  }
  // The bound of -1 keeps the conversion to int defined for a hugely negative count. NaN and
  // infinity become 0, so they get the not_positive message rather than the one for too many
  // points.
  p.Npts = std::isfinite(count) ? static_cast<int>(std::max(count, -1.0)) : 0;
  if (p.Npts <= 0) {
    lines.Fail(not_positive);
    return false;
  }
  Allocate_Pattern_Arrays(p);
  return true;
}

void Count_Variances(Diffraction_Pattern& p, std::span<const int> detectors, float factor) {
  const std::size_t n =
      std::min({static_cast<std::size_t>(std::max(p.Npts, 0)), p.Y.size(), p.Sigma.size()});
  for (std::size_t i = 0; i < n; ++i) {
    // A count of -50 over 2 detectors with factor 1 gives a variance of 25. Points past the end of
    // detectors divide by 1.
    const int d = i < detectors.size() ? std::max(detectors[i], 1) : 1;
    p.Sigma[i] = std::abs(p.Y[i]) * factor / static_cast<float>(d);
  }
}

void Start_Reading(Diffraction_Pattern& p) {
  Reset_Error_Pattern();
  p.TSample = p.TSetting = p.Monitor = 0.0f;
}

int Read_Count_Pairs(Line_Source& lines, const Format_IO::Format_Handle& format,
                     std::span<int> detectors, std::span<float> y, std::size_t pairs_per_line) {
  const std::size_t n = std::min(detectors.size(), y.size());
  std::vector<Format_IO::In_Item> items;
  items.reserve(2 * n);
  for (std::size_t i = 0; i < n; ++i) {
    Format_IO::detail::add_in(items, detectors[i]);
    Format_IO::detail::add_in(items, y[i]);
  }
  // Each pair is two items, so 10 pairs to a line means 20 values to a line.
  return lines.Read_Fixed(format, items, 2 * pairs_per_line);
}

void Fill_Constant_Step(Diffraction_Pattern& p, int n) {
  n = std::min<int>(n, static_cast<int>(p.X.size()));
  // Each x is computed from Xmin rather than from its neighbour, so rounding errors do not add up
  // along the pattern.
  for (int i = 0; i < n; ++i) p.X[i] = p.Xmin + static_cast<float>(i) * p.Step;
}

void Set_File_Names(Diffraction_Pattern& p, std::string_view file_name) {
  const std::string name = Field(file_name, std::string_view::npos);
  const std::string dir = OS::Directory_Part(name);
  const char sep = OS::Separator();
  Set_Field(p.File_Name, OS::File_Part(name), File_Name_Width);
  if (name.find(sep) == std::string::npos)
    p.File_Path = std::string(".") + sep;
  else
    Set_Field(p.File_Path, dir.back() == sep ? dir : dir + sep, File_Path_Width);
}

// On success the unit stays open and the caller has to close it.
std::optional<int> Open_For_Reading(std::string_view file_name, std::string_view open_message) {
  const std::string name = Field(file_name, std::string_view::npos);
  if (!File_Units::File_Exists(name)) {
    Fail(" The file " + name + " doesn't exist");
    return std::nullopt;
  }
  const int unit = File_Units::Free_Unit();
  if (unit < 0 || File_Units::Open(unit, name,
                                   {.status = File_Units::Status::Old,
                                    .action = File_Units::Action::Read}) != 0) {
    Fail(std::string(open_message) + name);
    return std::nullopt;
  }
  return unit;
}

bool Write_Replacing(std::string_view file_name, const std::string& text) {
  return File_Units::Write_Replacing_Text(Field(file_name, std::string_view::npos), text);
}

void Finish_Counts(int unit, Diffraction_Pattern& p) {
  Set_Y_Limits(p);
  // The limits above are set even after a failed read, but the first error and its location are
  // kept.
  if (Pattern_Error) return;
  const auto n = static_cast<std::size_t>(std::max(p.Npts, 0));
  struct Column {
    const std::vector<float>& values;
    std::string_view what;
    double limit;
  };
  for (const Column& c : {Column{p.Y, "count", ORBX_Data_Lines::Count_Limit},
                          Column{p.Sigma, "variance", ORBX_Data_Lines::Variance_Limit}}) {
    const auto i = ORBX_Data_Lines::First_Count_Out_Of_Range(c.values, n, c.limit);
    if (!i) continue;
    // Counts are checked before variances, and the first fault ends the check. The location is
    // stored after Fail, which would otherwise clear it.
    const std::string file = File_Units::Unit_File_Name(unit);
    Fail(ORBX_Data_Lines::Count_Fault_Text(c.what, c.values[*i], *i, c.limit));
    Pattern_Error_File = file;
    Pattern_Error_Line = ORBX_Data_Lines::Line_Of_Count_Out_Of_Range(file);
    return;
  }
}

void Line_Source::Fail(std::string_view message) const {
  // The qualifier is needed: a plain Fail here would name this member and call itself without end.
  Detail::Fail(message);
  Pattern_Error_File = File_Units::Unit_File_Name(Unit());
  Pattern_Error_Line = Line();
  Pattern_Error_At_End = At_End();
}

// The fields are views into line, which must outlive them. "a,,b" gives "a", "" and "b", an empty
// line gives one empty field, and with max_fields 2 "a,b,c" gives only "a" and "b".
std::vector<std::string_view> Split_Fields(std::string_view line, char separator,
                                           std::size_t max_fields) {
  std::vector<std::string_view> fields;
  std::size_t p = 0;
  while (fields.size() < max_fields) {
    const std::size_t e = line.find(separator, p);
    fields.push_back(line.substr(p, e == std::string_view::npos ? std::string_view::npos : e - p));
    if (e == std::string_view::npos) break;
    p = e + 1;
  }
  return fields;
}

}  // namespace Detail

}  // namespace ORBX_Powder_Data
