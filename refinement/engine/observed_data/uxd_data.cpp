// Read_Uxd_Data (INSTR 9): Socabim UXD files, "_KEY=value" heading lines,
// then the first block of counts (with or without a 2theta column,
// separated by tabs, semicolons, commas or blanks).  The x values follow
// from the heading's start and step.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/data_model/pattern_record.h"
#include "observed_data_internal.h"

namespace Observed_Data::Detail {

namespace {

enum class Block { None, Counts, Cps, Theta_Counts, Theta_Cps };

// The value of a value line: the text after its first "=" read in free
// format; nothing changes when that text is blank.  False when the line
// has no "=" or its value does not read.
template <class T>
bool Read_Value(std::string_view line, T& value) {
  const std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) return false;
  const std::string_view text = line.substr(eq + 1);
  if (ORBX_Kit::Is_Blank(text)) return true;
  return ORBX_Data_Lines::Read_Number(text, value);
}

// The fields of a data line at the separator (runs of blanks for ' ').
std::vector<std::string_view> Fields(std::string_view line, char separator) {
  return separator == ' ' ? Blank_Separated_Words(line) : ORBX_Kit::Split_At(line, separator);
}

}  // namespace

bool Read_Uxd(Reading& r) {
  auto& pat = r.pattern;
  r.List("");
  r.List(" => Reading intensity in a UXD file, the heading of the file is written below:");
  r.List("");
  // Counts per second become counts by the step time; 1 s when the
  // heading gives none.
  float step_time = 1.0f;
  Block block = Block::None;
  // The number of counts the heading promises, when it gives one.
  std::optional<int> promised;
  std::string line;
  while (block == Block::None) {
    if (r.Next(line) != 0) return r.Fail(Uxd_Error_Text);
    if (!Read_Tsamp(line, pat.TSAMP)) return r.Fail(Uxd_Error_Text);
    r.List("    " + std::string(ORBX_Kit::Trim_Right(line)));
    // The keywords in their order; the first that matches wins.
    bool ok = true;
    if (line.starts_with("_COUNTS"))
      block = Block::Counts;
    else if (line.starts_with("_CPS"))
      block = Block::Cps;
    else if (line.starts_with("_2THETACOUNTS"))
      block = Block::Theta_Counts;
    else if (line.starts_with("_2THETACPS"))
      block = Block::Theta_Cps;
    else if (line.starts_with("_2THETA") || line.starts_with("_START"))
      ok = Read_Value(line, pat.Thmin);
    else if (line.starts_with("_STEPSIZE"))
      ok = Read_Value(line, pat.Step);
    else if (line.starts_with("_STEPTIME"))
      ok = Read_Value(line, step_time);
    else if (line.starts_with("_STEPCOUNT")) {
      int npts = pat.NPTS;
      ok = Read_Value(line, npts);
      if (ok && !r.Check_Point_Limit(npts)) return false;
      pat.NPTS = npts;
      if (ok) promised = npts;
    }
    // A value line without "=", or whose value does not read, is refused.
    if (!ok) return r.Fail(Uxd_Error_Text, " => The value of the heading line does not read");
  }
  // The points of the block advance by the step: one of zero or below
  // (a slip in the heading) would put them all on one angle or run them
  // backwards.
  if (!(pat.Step > 0.0f))
    return r.Fail(Uxd_Error_Text, " => The step of the pattern (_STEPSIZE) is not above zero");
  const bool with_theta = block == Block::Theta_Counts || block == Block::Theta_Cps;
  if (line.find('=') != std::string::npos && r.Next(line) != 0) return r.Fail(Uxd_Error_Text);
  if (r.Next(line) != 0) return r.Fail(Uxd_Error_Text);
  char separator = ' ';
  for (char c : {'\t', ';', ','})
    if (line.find(c) != std::string::npos) {
      separator = c;
      break;
    }
  const std::size_t per_line = Fields(line, separator).size();
  r.lines.Back();

  // Counts beyond MaxPOINT are counted, not stored, and refused at the end.
  long long stored = 0;
  bool more = true;
  while (more && r.Next(line) == 0) {
    const auto all = Fields(line, separator);
    // With a separator every line holds as many fields as the first; with
    // blanks each line is counted (a blank line counts one word, which does
    // not read, and ends the block).
    const std::size_t count =
        separator == ' ' ? static_cast<std::size_t>(Count_Line_Words(line)) : per_line;
    auto field = [&](std::size_t k) { return k < all.size() ? all[k] : std::string_view(); };
    std::size_t k = 0;
    float value = 0.0f;
    // The block ends at a blank line, at a line of the heading kind ("_"
    // or ";" first) or at the end of the file; a data line whose value
    // does not read (a slip of the pen, a line cut short) is refused, for
    // the pattern would silently end there.
    const std::string_view text = ORBX_Kit::Trim_Left(line);
    const bool ends_block = text.empty() || text[0] == '_' || text[0] == ';';
    if (with_theta && !ORBX_Data_Lines::Read_Number(field(k++), value)) {
      if (ends_block) break;
      return r.Fail(Uxd_Error_Text, " => The 2theta value of the data line does not read");
    }
    for (; k < count; ++k) {
      if (!ORBX_Data_Lines::Read_Number(field(k), value)) {
        if (!ends_block || k > (with_theta ? 1u : 0u))
          return r.Fail(Uxd_Error_Text, " => A count of the data line does not read");
        more = false;
        break;
      }
      if (stored < r.max_point) r.Y[static_cast<std::size_t>(stored)] = value;
      ++stored;
    }
  }
  if (!r.Check_Point_Limit(stored)) return false;
  // A block that ends before the count the heading gives (a file cut
  // short) is refused rather than read as a shorter pattern.
  if (promised && stored < *promised)
    return r.Fail(Uxd_Error_Text, " => The heading gives " + std::to_string(*promised) +
                                      " points (_STEPCOUNT), the block holds " +
                                      std::to_string(stored));
  pat.NPTS = static_cast<int>(stored);
  pat.Thmax = pat.Thmin + static_cast<float>(pat.NPTS - 1) * pat.Step;
  if (!r.Check_Column(r.Y, static_cast<std::size_t>(pat.NPTS), "count")) return false;
  if (block == Block::Theta_Cps)
    for (int i = 0; i < pat.NPTS; ++i) r.Y[static_cast<std::size_t>(i)] *= step_time;
  for (int i = 0; i < pat.NPTS; ++i)
    r.VAR[static_cast<std::size_t>(i)] = r.Y[static_cast<std::size_t>(i)];
  for (float& v : r.VAR)
    if (v <= Empty) v = 1.0f;
  return r.Check_Some_Points(pat.NPTS);
}

}  // namespace Observed_Data::Detail

namespace Observed_Data {

int Count_Line_Words(std::string_view line) {
  const std::string_view s = ORBX_Kit::Trim_Left(line);
  int words = 1;
  for (std::size_t i = 1; i < s.size(); ++i)
    if (s[i] != ' ' && s[i - 1] == ' ') ++words;
  return words;
}

}  // namespace Observed_Data
