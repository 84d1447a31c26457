// The reflections files: powder intensities, SHELX, free format and the
// CIF reflection loop with the CIF item look-ups.
#include <algorithm>
#include <cmath>
#include <string>

#include "calculators/veskor/veskor.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/kit_text_bytes.h"
#include "text_math/orbx_text.h"
#include "veskor_internal.h"

namespace Veskor {

namespace Internal {

// Loads a text file into lines and turns those lines into an Observed_Reflection_Set, with one
// reader for each layout: powder, SHELX, free format and the CIF loop. The readers store records
// through Keep, which also tracks the largest intensity, and they stop at the first record that
// does not read, keeping what came before it. The two CIF loop functions share
// Find_Reflection_Loop, which finds where the data start and which item stands in which column.
// The CIF look-ups scan the same lines for single items such as the wavelength.
bool Read_Lines(std::string_view file_name, std::vector<std::string>& lines) {
  lines.clear();
  const std::string name = Right_Trim(file_name);
  if (name.empty() || !File_Units::File_Exists(name)) return false;
  const int unit = File_Units::Open_For_Reading(name);
  if (unit < 0) return false;
  std::string line;
  while (File_Units::Read_Line(unit, line) == 0) {
    // Lines that end in CR LF would otherwise carry the CR into the last value or word.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  File_Units::Close(unit);
  return true;
}

}  // namespace Internal

namespace {

using Internal::Trim;

std::string Strip_Quotes(std::string v) {
  v = Internal::Right_Trim(v);
  // Two characters are needed, so a lone quote is kept and not taken as both the opening and the
  // closing one.
  if (v.size() >= 2 && v.front() == '\'' && v.back() == '\'') v = v.substr(1, v.size() - 2);
  return v;
}

// A line of the item itself: its name followed by a blank or the end (the
// wavelength's identifier item begins as the wavelength item does).
bool Is_Item_Line(std::string_view line, std::string_view name) {
  // The length is compared first, so the character after the name is looked at only when there is
  // one.
  return line.rfind(name, 0) == 0 &&
         (line.size() == name.size() || line[name.size()] == ' ' || line[name.size()] == '\t');
}

std::string Value_After(std::string_view line, std::size_t n) {
  // The start is held to the line's length because substr throws beyond it; a line with the name
  // alone gives an empty value.
  return Trim(line.substr(std::min(n, line.size()))).substr(0, 64);
}

void Keep(Observed_Reflection_Set& set, const Observed_Reflection_Set::Reflection& r) {
  set.refl.push_back(r);
  // The test takes its intensity limit as a percentage of this maximum, so a reflection added
  // without this step could leave the limit too low.
  set.maximum_intensity = std::max(set.maximum_intensity, r.intensity);
}

bool Finite(float a, float b) { return std::isfinite(a) && std::isfinite(b); }

}  // namespace

// An empty result means no fault. All lines are searched for binary data before the search for
// text.
std::string Reflection_File_Fault(std::span<const std::string> lines, std::string_view file_name) {
  const std::string name = Trim(file_name);
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (ORBX_Kit::Holds_Binary_Bytes(lines[i]))
      return name + ", line " + std::to_string(i + 1) +
             ": binary data, not the text of a reflections file";
  for (const std::string& line : lines)
    if (!Trim(line).empty()) return {};
  return name + ", line " + std::to_string(lines.size() + 1) +
         ": the file ends without a line of text: it holds no reflections";
}

// The first line of the item decides. When its value is missing or begins with a question mark,
// found stays false and later lines are not tried.
std::string Read_Cif_Line_Item(std::span<const std::string> lines, std::string_view item,
                               bool& found) {
  found = false;
  const std::string name = Trim(item);
  for (const std::string& raw : lines) {
    const std::string line =
        Trim(std::string_view(raw).substr(0, std::min<std::size_t>(256, raw.size())));
    if (!Is_Item_Line(line, name)) continue;
    const std::string v = Value_After(line, name.size());
    if (v.empty() || v[0] == '?') return {};
    found = true;
    return Strip_Quotes(v);
  }
  return {};
}

void Read_Cif_Cell_Wave(std::span<const std::string> lines, std::string_view key,
                        std::string& value) {
  // A key other than symmetry or wave leaves value as it was; those two clear it when nothing is
  // found.
  const std::string k = ORBX_Text::Lower_Case_Copy(Trim(key));
  if (k == "symmetry") {
    bool found = false;
    value = Read_Cif_Line_Item(lines, "_symmetry_cell_setting", found);
    if (!found) value.clear();
    return;
  }
  if (k != "wave") return;
  value.clear();
  const std::string_view item = "_diffrn_radiation_wavelength";
  std::size_t i = 0;
  for (; i < lines.size(); ++i) {
    const std::string line =
        Trim(std::string_view(lines[i]).substr(0, std::min<std::size_t>(256, lines[i].size())));
    if (!Is_Item_Line(line, item)) continue;
    const std::string v = Value_After(line, item.size());
    if (!v.empty() && v[0] != '?') {
      value = Strip_Quotes(v);
      return;
    }
    // Leaves i on the item's line, where the loop form is looked for next. Without such a line i
    // equals the number of lines, and the check below returns.
    break;
  }
  // The loop form: the item alone, the identifier item, then a data line.
  if (i + 1 >= lines.size()) return;
  const std::string next = ORBX_Text::Lower_Case_Copy(Trim(
      std::string_view(lines[i + 1]).substr(0, std::min<std::size_t>(64, lines[i + 1].size()))));
  if (next.rfind("_diffrn_radiation_wavelength_id", 0) != 0 || i + 2 >= lines.size()) return;
  std::string first;
  // The wavelength is the first item named, so it is the first value of the data line.
  if (Format_IO::Read_List(lines[i + 2], first) == 0) value = first.substr(0, 64);
}

namespace {

// The reflection loop: its first data line, its record form and the
// names of its items.
std::size_t Find_Reflection_Loop(std::span<const std::string> lines, bool& direction_cosines,
                                 std::vector<std::string>& items) {
  direction_cosines = false;
  items.clear();
  // Item names are taken left-adjusted: CIF writers indent the names of
  // a loop's items.
  const auto item = [&](std::size_t k) {
    return Internal::Trim(
        std::string_view(lines[k]).substr(0, std::min<std::size_t>(128, lines[k].size())));
  };
  const auto is_item = [&](std::size_t k) {
    const std::string t = item(k);
    return !t.empty() && t[0] == '_';
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!Is_Item_Line(item(i), "_refln_F_squared_sigma")) continue;
    // The items of the loop before this one.
    std::size_t start = i;
    while (start > 0 && is_item(start - 1)) --start;
    for (std::size_t k = start; k <= i; ++k) items.push_back(item(k));
    std::size_t j = i + 1;
    for (; j < lines.size() && is_item(j); ++j) {
      const std::string name = item(j);
      if (name == "_refln_nonius_diffracted_cos_cstar" ||
          name == "_nonius_refln_diffracted_cos_cstar")
        direction_cosines = true;
      items.push_back(name);
    }
    return j;
  }
  return lines.size();
}

// The value of each item of one record, or nothing when the record does
// not hold one number per item.
bool Free_Record(std::string_view text, std::size_t n, std::vector<float>& values) {
  // The text must hold exactly n numbers: a missing word fails inside the loop, a surplus one at
  // the final search.
  values.clear();
  std::size_t at = 0;
  while (values.size() < n) {
    at = text.find_first_not_of(" \t", at);
    if (at == std::string_view::npos) return false;
    // The last word has no blank after it, and the search then gives npos, which min turns into
    // the end of the text.
    const std::size_t end = std::min(text.find_first_of(" \t", at), text.size());
    const std::string word(text.substr(at, end - at));
    float v = 0.0f;
    std::size_t used = 0;
    try {
      // stof throws on a word that does not start as a number or is out of range, and stops early
      // on one such as 12.3(4), where used is 4 of 7 characters; both reject the record.
      v = std::stof(word, &used);
    } catch (...) {
      return false;
    }
    if (used != word.size() || !std::isfinite(v)) return false;
    values.push_back(v);
    at = end;
  }
  return text.find_first_not_of(" \t", at) == std::string_view::npos;
}

std::ptrdiff_t Item_Index(const std::vector<std::string>& items, std::string_view name) {
  const auto it = std::find(items.begin(), items.end(), name);
  // The result is signed so that -1 can stand for an item the loop does not name.
  return it == items.end() ? -1 : it - items.begin();
}

}  // namespace

std::size_t Read_Cif_Reflections(std::span<const std::string> lines, bool& direction_cosines) {
  std::vector<std::string> items;
  return Find_Reflection_Loop(lines, direction_cosines, items);
}

void Read_Cif_Reflection_Data(std::span<const std::string> lines, Observed_Reflection_Set& set) {
  bool two_lines = false;
  std::vector<std::string> items;
  // Without a loop i is the number of lines and items is empty, so the fixed layout below is
  // chosen and reads nothing.
  std::size_t i = Find_Reflection_Loop(lines, two_lines, items);
  // A loop that names its index and intensity items is read by the items'
  // places, as CIF writers lay values out as they please; one that does
  // not, in the fixed layout of the diffractometer's files.
  const std::ptrdiff_t ih = Item_Index(items, "_refln_index_h");
  const std::ptrdiff_t ik = Item_Index(items, "_refln_index_k");
  const std::ptrdiff_t il = Item_Index(items, "_refln_index_l");
  std::ptrdiff_t ii = Item_Index(items, "_refln_F_squared_meas");
  // Calculated intensities serve only when the loop names no measured ones.
  if (ii < 0) ii = Item_Index(items, "_refln_F_squared_calc");
  const std::ptrdiff_t is = Item_Index(items, "_refln_F_squared_sigma");
  if (ih >= 0 && ik >= 0 && il >= 0 && ii >= 0 && is >= 0) {
    std::vector<float> v;
    for (; i < lines.size(); i += two_lines ? 2 : 1) {
      // With direction cosines a record spans two lines, joined here so that its words can be
      // counted against all the items.
      const std::string record =
          two_lines && i + 1 < lines.size() ? lines[i] + " " + lines[i + 1] : lines[i];
      if (!Free_Record(record, items.size(), v)) break;
      Observed_Reflection_Set::Reflection r;
      r.hkl = {static_cast<int>(v[ih]), static_cast<int>(v[ik]), static_cast<int>(v[il])};
      // An index with a fraction, such as 1.5, is cut to 1 by the cast, differs from its source
      // and ends the list.
      if (r.hkl[0] != v[ih] || r.hkl[1] != v[ik] || r.hkl[2] != v[il]) break;
      // A record 0 0 0 closes the list and is not kept.
      if (r.hkl[0] == 0 && r.hkl[1] == 0 && r.hkl[2] == 0) break;
      r.intensity = v[ii];
      r.sigma = v[is];
      Keep(set, r);
    }
    return;
  }
  // The indices fill columns 1-4, 5-9 and 10-14, the intensity 15-23 and sigma 24-32; the two
  // layouts differ only in the decimals.
  const char* layout = two_lines ? "(i4,2i5,2f9.5)" : "(i4,2i5,2f9.2)";
  while (i < lines.size()) {
    Observed_Reflection_Set::Reflection r;
    if (Format_IO::Read(lines[i], layout, r.hkl[0], r.hkl[1], r.hkl[2], r.intensity, r.sigma) !=
            0 ||
        !Finite(r.intensity, r.sigma))
      break;
    if (r.hkl[0] == 0 && r.hkl[1] == 0 && r.hkl[2] == 0) break;
    Keep(set, r);
    // The second line of a two-line record is stepped over unread.
    i += two_lines ? 2 : 1;
  }
}

void Read_Shelx_Reflections(std::span<const std::string> lines, Observed_Reflection_Set& set) {
  for (const std::string& line : lines) {
    Observed_Reflection_Set::Reflection r;
    // Fixed columns: three indices of 4, then two reals of 8, which may touch without a blank
    // between them.
    if (Format_IO::Read(line, "(3i4,2f8.2)", r.hkl[0], r.hkl[1], r.hkl[2], r.intensity, r.sigma) !=
            0 ||
        !Finite(r.intensity, r.sigma))
      break;
    Keep(set, r);
  }
}

void Read_Free_Reflections(std::span<const std::string> lines, Observed_Reflection_Set& set) {
  for (const std::string& line : lines) {
    Observed_Reflection_Set::Reflection r;
    // The values are separated rather than placed, so the caller turns tabs into blanks
    // beforehand.
    if (Format_IO::Read_List(line, r.hkl[0], r.hkl[1], r.hkl[2], r.intensity, r.sigma) != 0 ||
        !Finite(r.intensity, r.sigma))
      break;
    Keep(set, r);
  }
}

Outcome Read_Powder_Reflections(std::span<const std::string> lines, std::string_view file_name,
                                float maximum_angle, float fwhm_factor, std::string& title,
                                Observed_Reflection_Set& set) {
  const std::string name = Trim(file_name);
  if (!lines.empty())
    title = Internal::Right_Trim(lines[0].substr(0, std::min<std::size_t>(80, lines[0].size())));
  int n = 0;
  if (lines.size() < 2 || Format_IO::Read_List(lines[1], n) != 0)
    return {false, Box_Kind::Error, "Error reading the number of reflections in file " + name};
  if (n < 5)
    return {false, Box_Kind::Error,
            "The number of reflections read " + Format_IO::Write("(i2)", n) + " is too low!"};
  for (int i = 1; i <= n; ++i) {
    const std::size_t at = static_cast<std::size_t>(i) + 1;
    // A count larger than the file holds is no error; the reflections present are used.
    if (at >= lines.size()) break;
    Observed_Reflection_Set::Reflection r;
    // The fourth value is read only to reach the intensity behind it.
    int unused = 0;
    if (Format_IO::Read_List(lines[at], r.hkl[0], r.hkl[1], r.hkl[2], unused, r.intensity, r.sigma,
                             r.two_theta, r.fwhm) != 0 ||
        !Finite(r.intensity, r.sigma) || !Finite(r.two_theta, r.fwhm))
      break;
    // Ends the reading rather than skipping one peak, which relies on rising angles. With a
    // maximum of 60, a factor of 2 and a width of 0.1 the limit is 60.2: a peak at 60.15 is kept,
    // one at 60.25 ends the list.
    if (r.two_theta > maximum_angle + fwhm_factor * r.fwhm) break;
    Keep(set, r);
  }
  return {};
}

}  // namespace Veskor
