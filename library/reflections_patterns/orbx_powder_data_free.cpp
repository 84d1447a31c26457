// The suite's free format: comment and title lines, a start line with the
// first x, the step and the last x (or a BANK line), then the intensities
// in free format at constant step.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "orbx_powder_data_internal.h"
#include "text_math/orbx_text.h"

namespace ORBX_Powder_Data {

namespace {

constexpr int Max_Text_Lines = 7;
constexpr std::size_t Max_Words = 10;
constexpr std::size_t Word_Width = 20;

std::string left_adjusted(std::string_view s) { return std::string(ORBX_Kit::Trim_Left(s)); }

// The text after the first occurrence of key, or nullopt.
std::optional<std::string_view> after(std::string_view line, std::string_view key) {
  const std::size_t k = line.find(key);
  if (k == std::string_view::npos) return std::nullopt;
  return line.substr(k + key.size());
}

// TSample from the number that follows "TSAMP" (0 when it does not read).
void read_tsamp(std::string_view line, Diffraction_Pattern& p) {
  if (const auto rest = after(line, "TSAMP")) {
    float t = 0.0f;
    p.TSample = Detail::Read_Number(*rest, t) ? t : 0.0f;
  }
}

void read_comment(std::string_view line, Diffraction_Pattern& p, bool& title_set) {
  if (const auto r = after(line, "Legend_X"))
    Detail::Set_Field(p.Legend_X, left_adjusted(*r), Legend_Width);
  if (const auto r = after(line, "Legend_Y"))
    Detail::Set_Field(p.Legend_Y, left_adjusted(*r), Legend_Width);
  if (const auto r = after(line, "Scattering variable:"))
    Detail::Set_Field(p.Scat_Var, left_adjusted(*r), Scat_Var_Width);
  read_tsamp(line, p);
  if (const auto r = after(line, "TITLE")) {
    Detail::Set_Field(p.Title, *r, Title_Width);
    title_set = true;
  }
}

// The free format read from its first line, refusing fewer than
// min_points points.
void read_free(int unit, Diffraction_Pattern& p, int min_points) {
  Reset_Error_Pattern();
  p.Scat_Var = "2theta";
  p.Monitor = p.TSample = p.TSetting = p.Xmin = p.Xmax = p.Step = 0.0f;
  bool title_set = false;
  int text_lines = 0;
  Detail::Line_Source lines(unit, Title_Width);
  constexpr std::string_view Range_Message =
      " Error in Intensity file, Problems reading 2Theta_ini, Step, 2Theta_end !";
  std::string raw;
  for (;;) {
    if (lines.Next(raw) != 0) return lines.Fail(" End of file *.dat");
    const std::string line = left_adjusted(raw);
    if (!line.empty() && (line[0] == '!' || line[0] == '#')) {
      read_comment(line, p, title_set);
      continue;
    }
    if (line.compare(0, 4, "BANK") == 0) {
      int bank = 0, n = 0;
      const std::string_view s(line);
      if (Format_IO::Read_List(s.substr(std::min<std::size_t>(4, s.size()), 37), bank, n) != 0 ||
          Format_IO::Read_List(s.substr(std::min<std::size_t>(46, s.size()), 44), p.Xmin, p.Step) !=
              0)
        return lines.Fail(Range_Message);
      p.Npts = n;
      p.Xmax = p.Xmin + static_cast<float>(p.Npts - 1) * p.Step;
      break;
    }
    std::array<std::string, Max_Words> words;
    int nw = 0;
    ORBX_Text::Split_Words_Quoted(line, words, nw);
    if (nw > 2) {
      const std::string joined = Detail::Field(words[0], Word_Width) + " " +
                                 Detail::Field(words[1], Word_Width) + " " +
                                 Detail::Field(words[2], Word_Width);
      float v[3] = {};
      int iv[3] = {};
      int count = 0;
      ORBX_Text::GETNUM(joined, v, iv, count);
      if (count == 3 && !ORBX_Text::Text_Error_Flag) {
        p.Xmin = v[0];
        p.Step = v[1];
        p.Xmax = v[2];
        if (p.Step <= 1.0e-6f) return lines.Fail(" Error in Intensity file, Step value was zero!");
        const double n = std::round(static_cast<double>((p.Xmax - p.Xmin) / p.Step + 1.0f));
        // Far beyond the limit either way: kept representable for the checks.
        p.Npts = std::isfinite(n) ? static_cast<int>(std::clamp(n, -1.0, Max_Pattern_Points + 1.0))
                                  : Max_Pattern_Points + 1;
        if (const auto rest = after(line, Detail::Field(words[2], Word_Width))) {
          const std::string title = Detail::Field(*rest, Title_Width);
          if (title.find_first_not_of(' ') != std::string::npos) p.Title = title;
        }
        break;
      }
      read_tsamp(line, p);
    }
    if (!title_set) {
      Detail::Set_Field(p.Title, line, Title_Width);
      title_set = true;
    }
    if (++text_lines > Max_Text_Lines)
      return lines.Fail(" Error on Intensity file, Number of Comment lines was exceeded ( > 7) !");
  }
  if (p.Npts < min_points || p.Xmax < p.Xmin || p.Xmax < p.Step) return lines.Fail(Range_Message);
  if (!Detail::Allocate_Points(lines, p, p.Npts)) return;
  if (lines.Read_Free(Detail::Items_Of(std::span<float>(p.Y))) != 0)
    return lines.Fail(" Error in Intensity file, Number of intensities values is wrong!!");
  // The variance of a count is the count itself (its sign kept).
  std::copy(p.Y.begin(), p.Y.end(), p.Sigma.begin());
  Detail::Fill_Constant_Step(p, p.Npts);
  Detail::Finish_Counts(unit, p);
}

}  // namespace

void Read_Pattern_Free(int unit, Diffraction_Pattern& p) { read_free(unit, p, 11); }

namespace Detail {

void Read_Pattern_Free_Any_Length(int unit, Diffraction_Pattern& p) { read_free(unit, p, 1); }

}  // namespace Detail

}  // namespace ORBX_Powder_Data
