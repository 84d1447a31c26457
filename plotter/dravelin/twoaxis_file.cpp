// The two-axis raw data reader.
#include "twoaxis_file.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstdio>
#include <span>
#include <vector>

#include "profile_list.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"

namespace Dravelin {

namespace {

constexpr std::size_t Line_Width = 575;
constexpr float Huge = 3.4028235e38f;
constexpr float Unread = std::numeric_limits<float>::quiet_NaN();

// Reads the list into every one of the values: a value missing (too few
// numbers, an empty or null value, a '/' before the end), not a number or
// beyond the range of a real (it reads as infinite, and an infinite angle
// less an infinite shift is no angle at all) fails.
bool Read_Whole(std::string_view text, std::span<float> values) {
  std::fill(values.begin(), values.end(), Unread);
  return Format_IO::Read_List(text, values) == 0 &&
         std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

// The lines of the file, each cut to the reader's width; false when the
// file cannot be opened.
bool Read_All_Lines(std::string_view name, std::vector<std::string>& lines) {
  const int unit = File_Units::Open_For_Reading(std::string(name));
  if (unit < 0) return false;
  for (std::string s; File_Units::Read_Line(unit, s) == 0;)
    lines.push_back(s.size() > Line_Width ? s.substr(0, Line_Width) : std::move(s));
  File_Units::Close(unit);
  return true;
}

}  // namespace

int TwoAxis_Detector_Count(std::string_view name) {
  int n = 50;
  if (name.find(".hd2") != std::string_view::npos) n = 70;
  if (name.find(".7kxo") != std::string_view::npos) n = 20;
  return n;
}

void Read_TwoAxis_Raw_File(std::string_view given, int detectors, int& count, bool& error,
                           std::string& message) {
  error = true;
  const std::string name(ORBX_Kit::Trim(given));
  if (!File_Units::File_Exists(name)) {
    message = "ERROR 00: File not found";
    return;
  }
  std::vector<std::string> lines;
  if (!Read_All_Lines(name, lines)) {
    message = "Error open file";
    return;
  }
  if (detectors < 1 || count < 0 || count + detectors > Profile_Capacity) {
    message = Capacity_Message;
    return;
  }
  const std::size_t slash = name.rfind('/');
  std::string dir, file = name;
  if (slash != std::string::npos && slash > 0) {
    dir = name.substr(0, slash);
    file = name.substr(slash + 1);
  }
  // The header lines that must be present, with the words of their failure.
  static const std::pair<int, const char*> Required[] = {
      {1, "ERROR: Reading line #1"},
      {2, "ERROR: Reading line #2: wavelength"},
      {4, "ERROR: Reading line #4:"},
      {5, "ERROR: Reading line #5: detectors shift"},
      {6, "ERROR: Reading line #6: alpha1 divergency"},
      {7, "ERROR: Reading line #7: monitor value"},
      {8, "ERROR: Reading line #8: omega"},
      {9, "ERROR: Reading line #9: sample temperature"},
      {10, "ERROR: Reading line #10: sample owner"},
      {12, "ERROR: Reading line #12: descriptors"}};
  for (const auto& [line, words] : Required)
    if (lines.size() < static_cast<std::size_t>(line)) {
      message = words;
      return;
    }
  float lambda = 0.0f;
  if (lines[1].find("lambda :") != std::string::npos)
    Format_IO::Read_List(std::string_view(lines[1]).substr(lines[1].find(':') + 1), lambda);
  const std::size_t n = static_cast<std::size_t>(detectors);
  std::vector<float> efficiency(n), shift(n), values(n + 2);
  if (!Read_Whole(lines[3], efficiency))
    std::fill(efficiency.begin(), efficiency.end(), 1.0f);
  for (float& e : efficiency)
    if (e <= 0.0f || !List().Correct_Efficiency) e = 1.0f;
  // Shifts that cannot be read refuse the file: no detector takes an
  // undefined angle.
  if (!Read_Whole(lines[4], shift)) {
    message = "ERROR: Reading line #5: detectors shift";
    return;
  }
  // The data lines; one that cannot be read whole refuses the file rather
  // than take values of the line before.
  std::vector<std::size_t> data;
  for (std::size_t i = 12; i < lines.size(); ++i)
    if (!ORBX_Kit::Is_Blank(lines[i])) data.push_back(i);
  const int npts = static_cast<int>(data.size());
  std::vector<float> x(data.size()), temperature(data.size());
  std::vector<std::vector<float>> y(n, std::vector<float>(data.size()));
  for (std::size_t i = 0; i < data.size(); ++i) {
    if (!Read_Whole(lines[data[i]], values)) {
      message = "ERROR: Reading line #" + std::to_string(data[i] + 1) +
                ": bank angle, counts and temperature";
      return;
    }
    x[i] = values[0];
    temperature[i] = values[n + 1];
    for (std::size_t k = 0; k < n; ++k) {
      y[k][i] = values[k + 1] / efficiency[k];
      // Finite values can still give a point beyond the range of reals (a
      // huge angle less a huge negative shift, a count over a tiny
      // efficiency), which no plot can scale to.
      if (!std::isfinite(x[i] - shift[k]) || !std::isfinite(y[k][i])) {
        message = "ERROR: Reading line #" + std::to_string(data[i] + 1) + ": the point of detector " +
                  std::to_string(k + 1) + " is beyond the range of reals";
        return;
      }
    }
  }
  Profile_List& l = List();
  for (std::size_t k = 0; k < n; ++k) {
    Diffraction_Pattern& p = l.Profiles[count + 1 + static_cast<int>(k)];
    Profile_Companion& c = l.Companions[count + 1 + static_cast<int>(k)];
    Profile_Reset(p);
    Companion_Reset(c);
    char number[16];
    std::snprintf(number, sizeof number, "%6d", static_cast<int>(k + 1));
    p.Title = "Detector No. " + std::string(number) + " of " + file;
    p.Scat_Var = "2theta";
    p.Lambda1 = p.Lambda2 = lambda;
    p.TSample = npts > 0 ? temperature.back() : 0.0f;
    p.Npts = npts;
    p.X.resize(data.size());
    for (std::size_t i = 0; i < data.size(); ++i) p.X[i] = x[i] - shift[k];
    p.Y = std::move(y[k]);
    p.Alloc_X = p.Alloc_Y = true;
    p.Xmin = p.Ymin = Huge;
    p.Xmax = p.Ymax = -Huge;
    for (int i = 0; i < npts; ++i) {
      p.Xmin = std::min(p.Xmin, p.X[i]);
      p.Xmax = std::max(p.Xmax, p.X[i]);
      p.Ymin = std::min(p.Ymin, p.Y[i]);
      p.Ymax = std::max(p.Ymax, p.Y[i]);
    }
    c.File_Name = ORBX_Kit::Cut_Text(file, 250);
    c.File_Dir = ORBX_Kit::Cut_Text(dir, 250);
    c.File_Kind = "RAW";
  }
  count += detectors;
  error = false;
}

}  // namespace Dravelin
