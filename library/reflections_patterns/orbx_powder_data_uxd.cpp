// Socabim UXD files: "_KEY=value" header lines, then a data block of
// counts or counts per second, with or without a 2theta column, separated
// by tabs, semicolons, commas or blanks.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "orbx_powder_data_internal.h"
#include "text_math/orbx_text.h"

namespace ORBX_Powder_Data {

namespace {

constexpr std::size_t Line_Width = 132;
constexpr std::size_t Max_Words = 30;
constexpr float End_Angle = 160.0f;  // a scan without a step count ends here
constexpr std::string_view Mode_Message =
    " Error on Socabim UXD Intensity file, check your mode parameter!";
constexpr std::string_view Instr_Message =
    " Error on Socabim UXD Intensity file, check your instr parameter!";

enum class Block { None, Counts, Cps, Theta_Counts, Theta_Cps };

bool blank(const std::string& s) { return ORBX_Kit::Is_Blank(s); }
bool starts(const std::string& s, std::string_view key) {
  return s.compare(0, key.size(), key) == 0;
}

}  // namespace

void Read_Pattern_Uxd(int unit, Diffraction_Pattern& p) {
  Detail::Start_Reading(p);
  Detail::Line_Source lines(unit, Line_Width);
  std::string line;
  auto next_filled = [&](std::string_view message) {
    do {
      if (lines.Next(line) != 0) {
        lines.Fail(message);
        return false;
      }
    } while (blank(line));
    return true;
  };

  // The step time of counts-per-second blocks; one second when the header
  // gives none (the counts per second are then taken as counts).
  float step_time = 1.0f;
  int npts = 0;
  Block block = Block::None;
  while (block == Block::None) {
    if (!next_filled(Mode_Message)) return;
    const struct {
      std::string_view key;
      Block kind;
    } blocks[] = {{"_COUNTS", Block::Counts},
                  {"_CPS", Block::Cps},
                  {"_2THETACOUNTS", Block::Theta_Counts},
                  {"_2THETACPS", Block::Theta_Cps}};
    for (const auto& b : blocks)
      if (starts(line, b.key)) {
        block = b.kind;
        break;
      }
    if (block != Block::None) {
      if (line.find('=') != std::string::npos && lines.Next(line) != 0)
        return lines.Fail(Mode_Message);
      break;
    }
    const struct {
      std::string_view key;
      float* real;
      int* integer;
    } keys[] = {{"_2THETA", &p.Xmin, nullptr},   {"_START", &p.Xmin, nullptr},
                {"_STEPSIZE", &p.Step, nullptr}, {"_STEPTIME", &step_time, nullptr},
                {"_STEPCOUNT", nullptr, &npts},  {"_WL1", &p.Lambda1, nullptr},
                {"_WL2", &p.Lambda2, nullptr},   {"_WLRATIO", &p.Lambda_Ratio, nullptr}};
    for (const auto& k : keys) {
      if (!starts(line, k.key)) continue;
      // A header value that is missing or not a number is refused.
      const std::size_t eq = line.find('=');
      if (eq == std::string::npos) return lines.Fail(Mode_Message);
      const std::string_view value = std::string_view(line).substr(eq + 1);
      if (value.find_first_not_of(' ') == std::string_view::npos) break;  // left unchanged
      const bool ok =
          k.real ? Detail::Read_Number(value, *k.real) : Detail::Read_Number(value, *k.integer);
      if (!ok) return lines.Fail(Mode_Message);
      break;
    }
  }
  if (!(step_time > 0.0f)) step_time = 1.0f;
  if (npts <= 0) {
    if (p.Step <= 1.0e-6f) return lines.Fail(Detail::Points_Message);
    const double n = std::round(static_cast<double>((End_Angle - p.Xmin) / p.Step + 1.0f));
    npts = std::isfinite(n) ? static_cast<int>(std::clamp(n, -1.0, Max_Pattern_Points + 1.0)) : 0;
  }
  const bool with_theta = block == Block::Theta_Counts || block == Block::Theta_Cps;
  while (blank(line))
    if (lines.Next(line) != 0) return lines.Fail(Instr_Message);
  if (block != Block::Cps && line.find('=') != std::string::npos && !next_filled(Instr_Message))
    return;
  if (!Detail::Allocate_Points(lines, p, npts)) return;

  if (!next_filled(Instr_Message)) return;
  char separator = ' ';
  for (char c : {'\t', ';', ','})
    if (line.find(c) != std::string::npos) {
      separator = c;
      break;
    }
  std::array<std::string, Max_Words> words;
  int fields = 0;
  if (separator == ' ') {
    ORBX_Text::Split_Words_Quoted(line, words, fields);
    if (fields < 1) return lines.Fail(Instr_Message);
  } else {
    fields = static_cast<int>(std::count(line.begin(), line.end(), separator)) + 1;
  }
  lines.Back();

  // Data lines to the end of the file.  Values beyond the points that the
  // header allocated are not stored; a field that does not read as a number
  // ends the data, the values before it on its line being points.
  int n = 0;
  bool more = true;
  while (more && n < p.Npts && lines.Next(line) == 0) {
    if (blank(line)) continue;
    std::vector<std::string> values;
    if (separator == ' ') {
      int nw = 0;
      ORBX_Text::Split_Words_Quoted(line, words, nw);
      values.assign(words.begin(), words.begin() + nw);
    } else {
      for (auto piece : Detail::Split_Fields(line, separator, static_cast<std::size_t>(fields)))
        values.emplace_back(piece);
    }
    std::size_t first = 0;
    float theta = 0.0f;
    if (with_theta) {
      if (values.empty() || !Detail::Read_Number(values[0], theta)) break;
      first = 1;
    }
    std::vector<float> y;
    for (std::size_t k = first; k < values.size(); ++k) {
      float v = 0.0f;
      if (!Detail::Read_Number(values[k], v)) {
        more = false;
        break;
      }
      y.push_back(v);
    }
    for (float v : y)
      if (n < p.Npts) p.Y[n++] = v;
  }
  p.Npts = n;
  p.Xmax = p.Xmin + static_cast<float>(p.Npts - 1) * p.Step;
  const bool cps = block == Block::Cps || block == Block::Theta_Cps;
  for (int i = 0; i < n; ++i) p.Sigma[i] = cps ? std::abs(p.Y[i]) / step_time : p.Y[i];
  Detail::Fill_Constant_Step(p, n);
  Detail::Finish_Counts(unit, p);
}

}  // namespace ORBX_Powder_Data
