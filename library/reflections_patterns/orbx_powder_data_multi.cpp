// Files of several patterns: the multi-pattern entry and the ISIS
// multi-bank profile format (one time-of-flight pattern per detector bank).
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "orbx_powder_data_internal.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/orbx_text.h"

namespace ORBX_Powder_Data {

namespace {

constexpr std::size_t Data_Width = 132;
constexpr std::size_t Header_Width = 120;
constexpr float Default_Fac_Y = 1000.0f;

bool is_bank(const std::string& line) { return line.compare(0, 4, "BANK") == 0; }

// Derived values of one bank of m points read.
void finish_bank(int unit, Diffraction_Pattern& p, int m, bool ralf, float sum_variance) {
  float steps = 0.0f;
  for (int i = 1; i < m; ++i) steps += p.X[i] - p.X[i - 1];
  p.Step = m > 1 ? steps / static_cast<float>(m - 1) : 0.0f;
  p.Npts = m;
  if (ralf && m > 0) {
    // Counts per unit time of flight of each bin; the last bin has no width.
    for (int i = 0; i + 1 < m; ++i) {
      const float w = p.X[i + 1] - p.X[i];
      p.Y[i] /= w;
      p.Sigma[i] /= w * w;
    }
    p.Npts = m - 1;
  }
  if (p.Npts > 0) {
    p.Xmin = p.X[0];
    p.Xmax = p.X[p.Npts - 1];
  }
  if (sum_variance < 0.1f)  // no sigma in the bank: counting statistics
    Detail::Count_Variances(p);
  Detail::Finish_Counts(unit, p);
}

}  // namespace

void Read_Pattern_Isis(int unit, std::span<Diffraction_Pattern> patterns, int& n_pat) {
  Reset_Error_Pattern();
  Detail::Line_Source lines(unit, Data_Width);
  std::string line;
  std::vector<int> section_lines;  // lines after each BANK line up to the next
  while (lines.Next(line) == 0) {
    if (is_bank(line))
      section_lines.push_back(0);
    else if (!section_lines.empty())
      ++section_lines.back();
  }
  lines.Rewind();
  const int nb = static_cast<int>(section_lines.size());
  for (auto& p : patterns) {
    p.Constant_Step = false;
    p.TSample = p.TSetting = p.Monitor = 0.0f;
  }
  n_pat = std::min(n_pat, static_cast<int>(patterns.size()));
  if (n_pat < 1 || n_pat < nb)
    return Detail::Fail(" Error in Intensity file, wrong number of patterns !");
  if (nb < 1) {  // no BANK line: no pattern in the file
    n_pat = 0;
    return lines.Fail(" Error reading an ISIS profile DATA file");
  }
  n_pat = nb;
  for (int k = 0; k < nb; ++k) Allocate_Pattern_Arrays(patterns[k], std::max(section_lines[k], 1));

  // The title, and the header lines up to the first BANK line.
  std::string title;
  float fac_y = Default_Fac_Y;
  bool ralf = false;
  for (bool first = true;; first = false) {
    if (lines.Next(line) != 0) break;
    if (line.size() > Header_Width) line.resize(Header_Width);
    if (first) title = Detail::Field(line, Header_Width);
    if (is_bank(line)) {
      ralf = line.find("RALF") != std::string::npos;
      break;
    }
    const std::size_t at = line.find("fac_y");
    if (at != std::string::npos) Detail::Read_Number(std::string_view(line).substr(at + 5), fac_y);
  }

  // The banks in order; each BANK line has just been read.
  for (int k = 0; k < nb; ++k) {
    Diffraction_Pattern& p = patterns[k];
    Detail::Set_Field(p.Title, title, Title_Width);
    const int room = static_cast<int>(p.X.size());
    int m = 0;
    float sum_variance = 0.0f;
    bool in_data = true;
    for (;;) {
      if (lines.Next(line) != 0) break;
      if (is_bank(line)) break;
      if (!in_data) continue;  // the rest of a section after its data ended
      if (!line.empty() && (line[0] == '!' || line[0] == '#')) continue;
      if (line.find_first_not_of(' ') == std::string::npos) {
        in_data = false;
        continue;
      }
      float x = 0.0f, y = 0.0f, s = 0.0f;
      if (Format_IO::Read_List(line, x, y, s) != 0) {
        finish_bank(unit, p, m, ralf, sum_variance);
        return lines.Fail(" Error reading an ISIS profile DATA file");
      }
      if (std::abs(x) < 0.1f && y < 0.1f && s < 0.1f) {
        in_data = false;
        continue;
      }
      if (m >= room) continue;
      p.X[m] = x;
      p.Y[m] = fac_y * y;
      const float v = (fac_y * s) * (fac_y * s);
      sum_variance += v;
      p.Sigma[m] = v >= 0.1f ? v : fac_y;
      ++m;
    }
    finish_bank(unit, p, m, ralf, sum_variance);
    if (Pattern_Error) return;  // a count out of range: its bank's error stands
  }
}

void Read_Pattern_Multi(std::string_view file_name, std::span<Diffraction_Pattern> patterns,
                        int& n_pat, std::optional<std::string_view> mode) {
  Reset_Error_Pattern();
  const auto unit = Detail::Open_For_Reading(file_name, " Error opening the file ");
  if (!unit) return;
  for (auto& p : patterns) Detail::Set_File_Names(p, file_name);
  if (mode) {
    const std::string m = Detail::Field(ORBX_Text::Upper_Case_Copy(*mode), std::string::npos);
    if (m == "ISIS") {
      Read_Pattern_Isis(*unit, patterns, n_pat);
      for (auto& p : patterns) {
        p.Kind = "neutrons_tof";
        p.Scat_Var = "TOF";
        p.Legend_X = "TOF (micro-seconds)";
        p.Legend_Y = "Intensity (arb. units)";
        Detail::Set_Field(p.Instrument, " 14  - " + std::string(*mode), Instrument_Width);
      }
    } else if (m != "XYSIGMA" && m != "GSAS") {
      Detail::Fail("Invalid Mode");
    }
  }
  if (File_Units::Close(*unit) != 0) Detail::Fail(" Problems closing data file");
}

}  // namespace ORBX_Powder_Data
