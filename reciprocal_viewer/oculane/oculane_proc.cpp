// The input-file reader of Oculane and its reflection, spot and angle files.
#include "reciprocal_viewer/oculane/oculane_proc.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <limits>
#include <optional>
#include <sstream>
#include <string_view>

#include "structure_files/orbx_structure_input.h"
#include "structure_factors/orbx_structure_factors.h"
#include "text_math/kit_text_bytes.h"
#include "text_math/orbx_text.h"

namespace Oculane {

namespace {

namespace TX = ORBX_Text;
namespace fs = std::filesystem;

// The error_code overload keeps the test from throwing when the path cannot be examined; such a
// name then counts as missing. A directory also gives false, because only a regular file passes.
bool File_Exists(const std::string& name) {
  std::error_code ec;
  return !name.empty() && fs::is_regular_file(name, ec);
}

// Strips blanks only: a tab or a carriage return at either end stays in the result. A text of
// nothing but blanks gives the empty string, which the callers take as "no value".
std::string Trimmed(std::string_view t) {
  const auto b = t.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  const auto e = t.find_last_not_of(' ');
  return std::string(t.substr(b, e - b + 1));
}

// What GETNUM found in one text: each number as a real in v and as an integer in iv, n of them.
// With n = 0 both arrays are still all zero, so test n before using a value.
struct Numbers {
  std::array<float, 6> v{};
  std::array<int, 6> iv{};
  int n = 0;
  int line = 0;  // 1-based line of the keyword, 0 when absent
};

Numbers Key_Numbers(const std::vector<std::string>& lines, std::string_view key, int from = 1) {
  Numbers out;
  int n_ini = from;
  std::string text;
  const std::size_t before = lines.size();
  // n_ini goes in as the first line to search and comes back as the line found. The line it points
  // to is therefore checked for the keyword, ignoring case, before its number is believed.
  TX::Find_Key_Text_Plain(lines, n_ini, static_cast<int>(before), key, text);
  // The search leaves n_ini where it started when the keyword is missing.
  const bool found = n_ini >= 1 && n_ini <= static_cast<int>(before) &&
                     TX::Lower_Case_Copy(lines[static_cast<std::size_t>(n_ini - 1)])
                             .find(TX::Lower_Case_Copy(key)) != std::string::npos;
  if (!found) return out;
  out.line = n_ini;
  TX::GETNUM(text, out.v, out.iv, out.n);
  return out;
}

// The value after the keyword ("" when absent).
std::string Key_Text(const std::vector<std::string>& lines, std::string_view key) {
  int n_ini = 1;
  std::string text;
  TX::Find_Key_Text_Plain(lines, n_ini, static_cast<int>(lines.size()), key, text);
  return Trimmed(text);
}

// Numbers of a data line: GETNUM on its first 80 characters.
Numbers Line_Numbers(std::string_view line) {
  Numbers out;
  TX::GETNUM(line.substr(0, std::min<std::size_t>(line.size(), 80)), out.v, out.iv, out.n);
  return out;
}

std::string Where(const std::string& file, int line) {
  if (line <= 0) return " (file " + file + ")";
  return " (file " + file + ", line " + std::to_string(line) + ")";
}

// Reads in two passes, a count and then the lines. The final resize holds the vector to exactly
// the counted number, so the callers can use its size as the line count and an empty vector as the
// sign of an empty file.
std::vector<std::string> File_Lines(const std::string& name) {
  int n = 0;
  TX::Count_File_Lines(name, n);
  std::vector<std::string> lines;
  if (n > 0) TX::Read_Text_File_Lines(name, n, lines);
  lines.resize(static_cast<std::size_t>(std::max(n, 0)));
  return lines;
}

void Write_Banner() {
  std::cout << "\n"
            << std::string(49, '-') << "\n"
            << "-----  Output screen of the program Oculane  -----\n"
            << std::string(49, '-') << "\n\n";
}

// Two states: everything is skipped until a line that is exactly "psd_data", ignoring case and
// outer blanks; from there to the end of the file the known words override the defaults. No word
// closes the block. Without a psd_data line the description in State keeps what it held.
void Psd_Block(const std::vector<std::string>& lines) {
  PSD_Description& d = State().Psd;
  bool in_block = false;
  // Position 12 lies just behind both keywords that use this: "nh_nv_pixels" has 12 letters,
  // "pixel_mm_hv" has 11 and a blank. The values must therefore follow the keyword on the trimmed
  // line. A line of 12 characters or fewer gives an empty stream and so false.
  auto two_numbers = [](const std::string& line, auto& a, auto& b) {
    std::istringstream in(line.size() > 12 ? line.substr(12) : std::string());
    return static_cast<bool>(in >> a >> b);
  };
  for (const std::string& raw : lines) {
    const std::string trimmed = Trimmed(raw);
    const std::string line = TX::Lower_Case_Copy(trimmed);
    if (line.empty() || line[0] == '!' || line[0] == '#') continue;
    if (!in_block) {
      if (line != "psd_data") continue;
      in_block = true;
      // The defaults are loaded when the block opens, so a block that names only some of the items
      // is still complete. They also wipe out what an earlier input file had set.
      d.Name_Inst = "QM8";
      d.Values = {0.0f, 0.0f, 764.0f, 0.0f, 2.5f, 1.5625f};
      d.Counts = {640, 256, 3};
      continue;
    }
    const std::string word = line.substr(0, line.find(' '));
    if (word == "name_inst") {
      // The name is cut from the trimmed line and not from the lower-case copy, so its capitals
      // survive. It starts behind the nine letters of the keyword and is held to 12 characters.
      d.Name_Inst = Trimmed(trimmed.size() > 9 ? trimmed.substr(9) : std::string()).substr(0, 12);
    } else if (word == "nh_nv_pixels") {
      // Both numbers are read into locals first: if either one fails, the pair goes back to its
      // defaults together and a half-read pair never reaches the description.
      int nh = 0, nv = 0;
      if (two_numbers(trimmed, nh, nv))
        d.Counts[0] = nh, d.Counts[1] = nv;
      else
        d.Counts[0] = 640, d.Counts[1] = 256;
    } else if (word == "pixel_mm_hv") {
      float h = 0.0f, v = 0.0f;
      if (two_numbers(trimmed, h, v))
        d.Values[4] = h, d.Values[5] = v;
      else
        d.Values[4] = 2.5f, d.Values[5] = 1.5625f;
    }
  }
}

// Reads a file named by a keyword into its lines, failing with the
// messages of a missing or empty file (the missing one named after it).
std::optional<std::vector<std::string>> Named_File(const std::string& name) {
  if (!File_Exists(name)) {
    Report_Input_Error("Reflection file not found. Please check it!" + Where(name, 0));
    return std::nullopt;
  }
  std::vector<std::string> lines = File_Lines(name);
  if (lines.empty()) {
    Report_Input_Error("No lines could be read for " + name);
    return std::nullopt;
  }
  return lines;
}

// Entry i of the list belongs to line i of the file, so lines that are no reflections still take
// up a place. Cells[0] must be set beforehand, as S is computed from it. any_five is only ever
// raised here, so the caller has to start it at false.
bool Read_Reflection_File(const std::string& name, bool& any_five) {
  auto lines = Named_File(name);
  if (!lines) return false;
  Viewer_State& s = State();
  s.Hkl_File = name;
  const int n = static_cast<int>(lines->size());
  ORBX_Hkl::Init_Reflection_List(s.Obs_Reflections, n);
  for (int i = 0; i < n; ++i) {
    const Numbers num = Line_Numbers((*lines)[static_cast<std::size_t>(i)]);
    auto& e = s.Obs_Reflections.Ref[static_cast<std::size_t>(i)];
    // Only a line of five or six numbers is a reflection; any other keeps
    // its entry's indices and intensities zero.
    const Int3 line_hkl{num.iv[0], num.iv[1], num.iv[2]};
    if (num.n == 5 || num.n == 6) e.H = line_hkl;
    if (num.n == 5) {
      e.Fo = num.v[3];
      e.SFo = num.v[4];
      // The value 5 marks the entry for Compute_Listed_Fcalc, which looks for exactly this number
      // and sets it back to 0 once Fc is filled in. Entries from six-number lines bring their own
      // Fc and are not marked.
      e.Aux_1 = 5.0f;  // F_calc to be computed from the atoms
      any_five = true;
    } else if (num.n == 6) {
      e.Fo = num.v[3];
      e.Fc = num.v[4];
      e.SFo = num.v[5];
    }
    e.S = ORBX_Hkl::Hkl_Length_Int(line_hkl, s.Cells[0]);
  }
  return true;
}

// Fills Fc for the marked entries only; an Fc read from the file is left alone. The scattering
// factors are set up first because each structure factor below is computed from them, and the
// wavelength is passed for "XRA" alone.
void Compute_Listed_Fcalc(const std::string& code) {
  Viewer_State& s = State();
  namespace SF = ORBX_Structure_Factors;
  SF::Scattering_Factors_Alloc(s.Atoms, code,
                               code == "XRA" ? std::optional<float>(s.Wavelength) : std::nullopt);
  const std::string letter = code.substr(0, 1);
  for (int i = 0; i < s.Obs_Reflections.NRef; ++i) {
    auto& e = s.Obs_Reflections.Ref[static_cast<std::size_t>(i)];
    if (e.Aux_1 != 5.0f) continue;
    float sf2 = 0.0f;
    SF::Structure_Factors_Calc("S", letter, e.H, e.S * e.S, s.Atoms, s.Space_Group, sf2);
    e.Fc = sf2;
    e.Aux_1 = 0.0f;
  }
}

// Builds the reflection list from the cell and the space group when no reflection file was given.
// Its size is checked in two ways before anything is generated, since a small D_min or a large
// cell would otherwise ask for an enormous list.
bool Generate_Fcalc_List(const std::string& code) {
  Viewer_State& s = State();
  const float smax = 1.0f / s.D_min;
  // The counts are raised to at least 1 so that a group without them cannot turn the estimate into
  // zero and slip past the limit. The product is formed in long long because an int could
  // overflow.
  const long long estimate =
      static_cast<long long>(ORBX_Hkl::Estimate_Reflection_Count(smax, s.Cells[0].volume)) *
      std::max(1, s.Space_Group.Centring_Count) * std::max(1, s.Space_Group.Multiplicity);
  // The box of the generator itself, (2Hm+1)(2Km+1)(2Lm+1).
  long long box = 1;
  for (int k = 0; k < 3; ++k) {
    // For a 10 Å axis and D_min = 1, m = round(2 x 10 x 1 + 1) = 21 and the factor is 43; three
    // such axes give 79507. The cap of 1e7 keeps the conversion to an integer defined for extreme
    // input, and the loop stops as soon as the limit is passed.
    const double m = std::round(2.0 * s.Cells[0].lengths[k] * smax + 1.0);
    box *= static_cast<long long>(std::min(2.0 * m + 1.0, 1.0e7));
    if (box > Max_List_Entries) break;
  }
  if (estimate > Max_List_Entries || estimate < 0 || box > Max_List_Entries) {
    Report_Input_Error("Too many reflections for D_MIN = " + std::to_string(s.D_min) +
                       ": raise D_MIN");
    return false;
  }
  ORBX_Hkl::Generate_Hkl_Box(s.Cells[0], s.Space_Group, 0.0001f, smax, s.Obs_Reflections);
  ORBX_Structure_Factors::Compute_List_Structure_Factors(
      s.Atoms, s.Space_Group, s.Obs_Reflections, code,
      code == "XRA" ? std::optional<float>(s.Wavelength) : std::nullopt);
  return true;
}

// Lines that do not hold exactly four numbers are passed over, so titles and blank lines do no
// harm. The spots are gathered in a local list, and the list in State is replaced only when at
// least one line was good.
bool Read_Spot_File(const std::string& name) {
  auto lines = Named_File(name);
  if (!lines) return false;
  Viewer_State& s = State();
  s.Spot_File = name;
  std::vector<std::array<float, 7>> spots;
  for (const std::string& l : *lines) {
    const Numbers num = Line_Numbers(l);
    // The first three numbers go to places 0 to 2 and the fourth to place 6; places 3 to 5 stay
    // zero.
    if (num.n == 4) spots.push_back({num.v[0], num.v[1], num.v[2], 0.0f, 0.0f, 0.0f, num.v[3]});
  }
  if (spots.empty()) {
    Report_Input_Error("No valid reflections information could be read for " + name);
    return false;
  }
  s.Spot_List = std::move(spots);
  s.N_Spots = static_cast<int>(s.Spot_List.size());
  return true;
}

// Tells how the numbers of one angle line are spread over a record. With count 4 and positions {1,
// 3, 4, 5} the four numbers go to indices 0, 2, 3 and 4, and the places not named stay zero.
struct Angle_Layout {
  int count;
  std::array<int, 6> positions;  // 1-based record positions
  const char* message;
};
// Indexed by Geometry_Code 0 to 4, so the order of the rows is part of the input format. Code 5
// has no row here and Read_Angle_File skips the table for it.
constexpr std::array<Angle_Layout, 5> Angle_Layouts{{
    {3, {3, 4, 5}, "Error reading the angles for (bisecting geometry)"},
    {4, {1, 3, 4, 5}, "Error reading the angles for (4C+0D)"},
    {6, {1, 3, 4, 5, 6, 7}, "Error reading the angles for (4C+2D)"},
    {3, {1, 2, 3}, "Error reading the angles for (NB+0D)"},
    {5, {1, 2, 3, 6, 7}, "Error reading the angles for (NB+2D)"},
}};

// Geometry_Code must be settled before the call, as it picks the layout; the -1 that stands for no
// DIFGEOM line is refused.
bool Read_Angle_File(const std::string& name) {
  Viewer_State& s = State();
  // The angles file takes the reflection file's name, and its lines the
  // spot count: one counter serves the spots and the angle records.
  s.Hkl_File = name;
  auto lines = Named_File(name);
  if (!lines) return false;
  s.Angle_Records.assign(lines->size(), {});
  s.N_Spots = static_cast<int>(lines->size());
  if (s.Geometry_Code < 0 || s.Geometry_Code > 5) {
    Report_Input_Error("Diffractometer Geometry not known!");
    return false;
  }
  if (s.Geometry_Code <= 4) {
    const Angle_Layout& lay = Angle_Layouts[static_cast<std::size_t>(s.Geometry_Code)];
    for (std::size_t i = 0; i < lines->size(); ++i) {
      const Numbers num = Line_Numbers((*lines)[i]);
      // The count must match exactly on each line: unlike in the spot file, a line with too few or
      // too many numbers ends the reading with an error. Angles_Data then stays false, although
      // the records before that line are already filled.
      if (num.n != lay.count) {
        Report_Input_Error(std::string(lay.message) + Where(name, static_cast<int>(i) + 1));
        return false;
      }
      for (int k = 0; k < lay.count; ++k)
        s.Angle_Records[i][static_cast<std::size_t>(lay.positions[static_cast<std::size_t>(k)] -
                                                    1)] = num.v[static_cast<std::size_t>(k)];
    }
  }
  s.Angles_Data = true;
  return true;
}

// Free-format numbers at the start of a text: as many as stand before the
// first word that is not one.
std::vector<double> Leading_Numbers(std::string_view text) {
  std::vector<double> out;
  std::istringstream in{std::string(text)};
  std::string word;
  while (in >> word) {
    char* end = nullptr;
    const double v = std::strtod(word.c_str(), &end);
    // A word counts only when strtod uses all of it, so "90 4.5x 3" gives just 90. Infinities and
    // NaN end the list as well, though strtod accepts them.
    if (end == word.c_str() || *end != '\0' || !std::isfinite(v)) break;
    out.push_back(v);
  }
  return out;
}

// Splits at any white space, so tabs separate words here although Trimmed does not remove them.
std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> out;
  std::istringstream in{std::string(text)};
  std::string word;
  while (in >> word) out.push_back(word);
  return out;
}

// One plane line: false when it does not hold a plane.
bool Read_Plane_Line(const std::string& line, int number, float& running_angle, ED_Plane& plane,
                     std::string& label) {
  // A plane line holds two lengths, their angle, then optionally a reference angle and after it a
  // centring letter, with an optional label behind "!". The label is split off first so that its
  // words are not taken for numbers. It is set even when the line turns out to be no plane.
  const auto bang = line.find('!');
  char buf[32];
  std::snprintf(buf, sizeof buf, "%3d", number);
  // The label is the text after the "!" as written, its leading blanks kept.
  label = bang == std::string::npos ? std::string(" Input plane number: ") + buf
                                    : line.substr(bang + 1);
  if (bang != std::string::npos) {
    const auto e = label.find_last_not_of(' ');
    label = e == std::string::npos ? std::string() : label.substr(0, e + 1);
  }
  const std::string numbers = bang == std::string::npos ? line : line.substr(0, bang);
  const std::vector<double> v = Leading_Numbers(numbers);
  const std::vector<std::string> w = Words(numbers);
  // Two lengths and an angle are the least a plane needs. A line with fewer leading numbers, such
  // as a blank line or a keyword, is how the caller finds the end of the list.
  if (v.size() < 3) return false;
  char letter = 'P';
  float r = running_angle;
  // The letter is the fifth word, so it can be given only together with a reference angle. The
  // first four words are known to be numbers here, which makes w[4] the word right after them.
  if (v.size() >= 4 && w.size() >= 5) {
    r = static_cast<float>(v[3]);
    letter = w[4][0];
  } else if (v.size() >= 4) {
    r = static_cast<float>(v[3]);
  } else {
    // A plane without a reference angle lies 10 degrees beyond the one before. The caller starts
    // at -10, so the first such plane gets 0 and the next 10; after a line that gives 35, the
    // following one gets 45.
    r = running_angle + 10.0f;
  }
  running_angle = r;
  const float u1 = static_cast<float>(v[0]), u2 = static_cast<float>(v[1]);
  const float a = static_cast<float>(v[2]);
  const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  if (upper == 'P') {
    plane.U1_Length = u1, plane.U2_Length = u2, plane.Basis_Angle = a;
  } else if (upper == 'C') {
    // The centred cell is replaced by a primitive one: twice the first length, the diagonal of the
    // two, and the angle between the first axis and that diagonal. Lengths 3 and 4 become 6 and 5
    // with 53.13 degrees. The angle typed on the line is not used in this case.
    plane.U1_Length = 2.0f * u1;
    plane.U2_Length = std::sqrt(u1 * u1 + u2 * u2);
    plane.Basis_Angle = static_cast<float>(std::atan(double(u2) / u1) * 180.0 / M_PI);
    letter = 'P';
  } else if (upper == 'L') {
    plane.U1_Length = 2.0f * u1, plane.U2_Length = u2, plane.Basis_Angle = a;
    letter = 'P';
  } else {
    plane.U1_Length = plane.U2_Length = plane.Basis_Angle = 0.0f;  // a letter not known
  }
  plane.Reference_Angle = r;
  plane.Centring_Type = letter;
  return true;
}

}  // namespace

// Works in three steps: read the keywords and the planes, scale the lengths by the camera
// constant, then sort. Keywords are compared in lower case and may come in any order before
// end_reciprocal_bases. A tolerance that is not named keeps the value it had in State.
void READ_INPUT_ED(const std::vector<std::string>& lines) {
  Viewer_State& s = State();
  struct Tolerance {
    const char* key;
    bool integer;
    double fallback;
  };
  auto value_of = [](const std::string& rest, bool integer, double& value) {
    const std::vector<std::string> w = Words(rest);
    if (w.empty()) return false;
    char* end = nullptr;
    if (integer) {
      // A value beyond an int is not read (strtol clamps it).
      const long v = std::strtol(w[0].c_str(), &end, 10);
      if (end == w[0].c_str() || *end != '\0' || v < std::numeric_limits<int>::min() ||
          v > std::numeric_limits<int>::max())
        return false;
      value = static_cast<double>(v);
    } else {
      // The tolerances are reals: a value beyond their range is not read.
      const double v = std::strtod(w[0].c_str(), &end);
      // Written as a negated "<=" so that NaN fails too: every comparison with NaN is false. An
      // infinity is refused by the same test.
      if (end == w[0].c_str() || *end != '\0' || !(std::fabs(v) <= std::numeric_limits<float>::max()))
        return false;
      value = v;
    }
    return true;
  };
  float running_angle = -10.0f;
  std::size_t i = 0;
  while (i < lines.size()) {
    const std::string raw = lines[i].substr(0, std::min<std::size_t>(lines[i].size(), 132));
    const std::string line = TX::Lower_Case_Copy(Trimmed(raw));
    ++i;
    if (line.empty() || line[0] == '!' || line[0] == '#') continue;
    const auto blank = line.find(' ');
    const std::string key = line.substr(0, blank);
    const std::string rest = blank == std::string::npos ? std::string() : line.substr(blank + 1);
    double value = 0.0;
    // Leaves its result in `value`, which each branch below then converts. A value that cannot be
    // read is reported on the output and replaced by the fallback, so one bad line does not stop
    // the file.
    auto tolerance = [&](const char* name, bool integer, double fallback) {
      if (!value_of(rest, integer, value)) {
        std::cout << " => Error reading " << name << ", line-> " << line << "\n";
        value = fallback;
      }
    };
    if (key == "max_unindexed") {
      tolerance("max_unindexed", true, 0.0);
      s.Max_Unindexed = static_cast<int>(value);
    } else if (key == "camera_constant") {
      tolerance("camera_constant", false, 1.0);
      s.Camera_Constant = static_cast<float>(value);
    } else if (key == "angular_tolerance") {
      tolerance("angular_tolerance", false, 3.0);
      s.Angular_Tolerance = static_cast<float>(value);
    } else if (key == "reciprocal_length_tolerance") {
      tolerance("reciprocal_length_tolerance", false, 0.002);
      s.Reciprocal_Length_Tolerance = static_cast<float>(value);
    } else if (key == "end_reciprocal_bases") {
      break;
    } else if (key == "reciprocal_bases") {
      // Each reciprocal_bases line starts the list and the running angle afresh, so a second block
      // replaces the first one.
      s.N_ED_Planes = 0;
      running_angle = -10.0f;
      while (i < lines.size() && s.N_ED_Planes < Max_ED_Planes) {
        const std::string plane_line =
            lines[i].substr(0, std::min<std::size_t>(lines[i].size(), 132));
        // The index moves on before the line is judged, so the line that ends the list is used up
        // as well and the keyword search goes on with the one after it.
        ++i;
        const auto n = static_cast<std::size_t>(s.N_ED_Planes);
        if (!Read_Plane_Line(plane_line, s.N_ED_Planes + 1, running_angle, s.ED_Planes[n],
                             s.Plane_Labels[n]))
          break;
        ++s.N_ED_Planes;
      }
    }
  }
  const int n = s.N_ED_Planes;
  for (int k = 0; k < n; ++k) {
    // Scaling waits until all lines are read, so the camera_constant line may stand before or
    // after the planes. Angles are not touched.
    s.ED_Planes[static_cast<std::size_t>(k)].U1_Length *= s.Camera_Constant;
    s.ED_Planes[static_cast<std::size_t>(k)].U2_Length *= s.Camera_Constant;
  }
  std::vector<int> order(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) order[static_cast<std::size_t>(k)] = k;
  auto plane = [&](int k) -> const ED_Plane& { return s.ED_Planes[static_cast<std::size_t>(k)]; };
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return plane(a).U1_Length < plane(b).U1_Length; });
  // Counts the leading planes whose first lengths agree with their neighbour's within 1e-5; only
  // these are then sorted by the second length. (0.2, 0.5), (0.1, 0.4), (0.1, 0.3) becomes (0.1,
  // 0.3), (0.1, 0.4), (0.2, 0.5). The first plane thus has the shortest U1 and, among equals, the
  // shortest U2.
  std::size_t run = order.empty() ? 0 : 1;
  while (run < order.size() &&
         std::fabs(plane(order[run]).U1_Length - plane(order[run - 1]).U1_Length) < 1e-5f)
    ++run;
  std::stable_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(run),
                   [&](int a, int b) { return plane(a).U2_Length < plane(b).U2_Length; });
  // Full copies are taken because the new order is written over the same arrays. Planes and labels
  // go through the same order, so each label stays with its plane.
  const auto planes = s.ED_Planes;
  const auto labels = s.Plane_Labels;
  for (int k = 0; k < n; ++k) {
    s.ED_Planes[static_cast<std::size_t>(k)] =
        planes[static_cast<std::size_t>(order[static_cast<std::size_t>(k)])];
    s.ED_Planes[static_cast<std::size_t>(k)].Plane_Active = true;
    s.Plane_Labels[static_cast<std::size_t>(k)] =
        labels[static_cast<std::size_t>(order[static_cast<std::size_t>(k)])];
  }
}

void Write_ED_Planes(std::ostream& out) {
  const Viewer_State& s = State();
  out << " => List of processed Electron Diffraction reciprocal experimental planes\n"
      << "   u1-Module    u2-Module (u1^u2)Angle    Ref.Angle    Cent.Type\n";
  char buf[96];
  for (int k = 0; k < s.N_ED_Planes; ++k) {
    const ED_Plane& p = s.ED_Planes[static_cast<std::size_t>(k)];
    std::snprintf(buf, sizeof buf, "%13.4f%13.4f%13.4f%13.4f          %c", p.U1_Length, p.U2_Length,
                  p.Basis_Angle, p.Reference_Angle, p.Centring_Type);
    out << buf << "\n";
  }
}

// Returns a reference to the one handler, so a caller installs its own by assigning to the result.
// While it is empty, Report_Input_Error writes to the error stream instead.
std::function<void(const std::string&)>& Error_Box() {
  static std::function<void(const std::string&)> box;
  return box;
}

// Computes u g v, the scalar product of two index vectors under the metric g, which holds for
// oblique axes too. With g = diag(0.01, 0.01, 0.04) and u = v = (1, 0, 1) it gives 0.05, the
// squared length of that vector.
float Metric_Dot(const Vec3& u, const Vec3& v, const Mat3& g) {
  float t = 0.0f;
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) t += u[i] * g[i][j] * v[j];
  return t;
}

// The flag and the message are stored before the handler runs, so it can already find them in
// State. The function returns normally, so the caller itself must stop; a later error overwrites
// the message.
void Report_Input_Error(const std::string& text) {
  Viewer_State& s = State();
  s.Input_Error = true;
  s.Input_Error_Message = text;
  if (Error_Box())
    Error_Box()(text);
  else
    std::cerr << " **** ERROR: " << text << "\n";
}

// The order of the steps matters: the cell, D_min and the wavelength come before the reflections
// and structure factors that use them, and the geometry before the angle file. An error returns at
// once with Input_Error set, and what was read up to then stays in State, so the caller must test
// that flag.
void READ_INPUT_FILE() {
  Viewer_State& s = State();
  s.Input_Error = false;
  s.Input_Error_Message.clear();
  s.Angles_Data = false;
  s.ED_Data = false;
  Write_Banner();
  const std::string file = Trimmed(s.Input_File);
  if (file.empty()) {
    // An empty name sets the flag but shows no message, unlike the other failures here.
    s.Input_Error = true;
    return;
  }
  if (!File_Exists(file)) {
    Report_Input_Error("Input file not found: " + file);
    return;
  }
  // A binary or an empty file would read as no cell and the group
  // "Unknown" in place of the file on show.
  if (const auto fault = ORBX_Kit::Text_Fault_Of(File_Lines(file), "an Oculane input file")) {
    Report_Input_Error(fault->reason + Where(file, static_cast<int>(fault->line)));
    return;
  }
  // One call fills cell 1, the space group and the atoms, and also hands back the text lines. The
  // keywords below are searched in those lines rather than in a second reading of the file.
  ORBX_Structure_Input::Text_Line_List list;
  ORBX_Structure_Input::Read_Structure_File(file, s.Cells[0], s.Space_Group, s.Atoms, "CFL",
                                            std::nullopt, nullptr, &list);
  std::vector<std::string> lines = list.line;
  lines.resize(static_cast<std::size_t>(std::max(list.nlines, 0)));
  const int nlines = static_cast<int>(lines.size());

  s.Title = Key_Text(lines, "TITLE").substr(0, 80);

  // Cells: the first from the structure reader, two more from CELL lines.
  s.N_Cells = 0;
  // Each round looks for the next CELL line after the last one found and stops at three cells.
  // Cell 1 is only counted, as the structure reader has built it already; the second and third are
  // built here in Cells[1] and Cells[2]. A CELL line without numbers is stepped over.
  for (int from = 1; from <= nlines && s.N_Cells < 3;) {
    const Numbers c = Key_Numbers(lines, "CELL", from);
    if (c.line == 0) break;
    if (c.n > 0 && c.n != 6) {
      Report_Input_Error("The number of items for defining the Cell Parameters is wrong" +
                         Where(file, c.line));
      return;
    }
    if (c.n == 6) {
      ++s.N_Cells;
      if (s.N_Cells > 1)
        ORBX_Cell::Build_Cell_Metrics({c.v[0], c.v[1], c.v[2]}, {c.v[3], c.v[4], c.v[5]},
                                      s.Cells[static_cast<std::size_t>(s.N_Cells - 1)]);
    }
    // Ends the loop when the keyword stood on the last line; otherwise the search must restart one
    // line further on, or it would find the same line again.
    if (c.line >= nlines) break;
    from = c.line + 1;
  }
  // No CELL line leaves N_Cells at 0: spots or angles without a known cell
  // are read all the same, for the cell search to find one.
  if (Trimmed(s.Space_Group.Laue_Class).empty())
    s.Laue_Class = Key_Text(lines, "LAUE").substr(0, 5);
  s.Radiation = TX::Lower_Case_Copy(Key_Text(lines, "RADIATION")).substr(0, 10);

  s.D_min = 1.0f;
  s.D_max = 50.0f;
  Numbers d = Key_Numbers(lines, "D_MIN");
  if (d.n < 1) d = Key_Numbers(lines, "DMIN");
  if (d.n >= 1) {
    // The negated comparison catches NaN along with zero and negative values. D_min is a divisor
    // just below and in the list routines, so none of these may get through.
    if (!(d.v[0] > 0.0f) || !std::isfinite(d.v[0])) {
      Report_Input_Error("D_MIN must be a positive d-spacing" + Where(file, d.line));
      return;
    }
    s.D_min = d.v[0];
  }
  // The box of the 3D view reaches to the resolution limit on each axis: D_min = 0.8 gives -1.25
  // to 1.25.
  for (auto& lim : s.XYZ_Limits) lim = {-1.0f / s.D_min, 1.0f / s.D_min};

  s.Wavelength = 1.54056f;
  // WAVE goes before LAMBDA, which is looked at only when WAVE is missing or has no number.
  // Several numbers after WAVE are an error, whereas LAMBDA simply takes its first.
  const Numbers w = Key_Numbers(lines, "WAVE");
  if (w.n == 1) {
    s.Wavelength = w.v[0];
  } else if (w.n > 1) {
    Report_Input_Error("Error reading the Wavelength" + Where(file, w.line));
    return;
  } else {
    const Numbers l = Key_Numbers(lines, "LAMBDA");
    if (l.n >= 1) s.Wavelength = l.v[0];
  }
  Psd_Block(lines);

  bool any_five = false;
  bool read_reflections = false;
  if (const std::string hkl = Key_Text(lines, "HKLFIL"); !hkl.empty()) {
    if (!Read_Reflection_File(hkl, any_five)) return;
    read_reflections = true;
  }
  if (s.Atoms.natoms > 0) {
    std::string code = "XRA";
    if (s.Radiation.find("neu") != std::string::npos)
      code = "NUC";
    else if (s.Radiation.find("elec") != std::string::npos)
      code = "ELE";
    // With a reflection file only its five-number lines need a computed Fc; without one the whole
    // list is generated from the atoms. A file without atoms gets neither.
    if (read_reflections) {
      if (any_five) Compute_Listed_Fcalc(code);
    } else if (!Generate_Fcalc_List(code)) {
      return;
    }
  }
  if (const std::string spot = Key_Text(lines, "REFFIL"); !spot.empty()) {
    if (!Read_Spot_File(spot)) return;
  }

  s.Detector_Distance = 0.0f;
  const Numbers ds = Key_Numbers(lines, "DETSAMP");
  if (ds.n == 1) {
    s.Detector_Distance = ds.v[0];
  } else if (ds.n > 1) {
    Report_Input_Error("Error reading the Distance between Detector and Sample" +
                       Where(file, ds.line));
    return;
  }
  // Set to -1 first so that the geometry of an earlier input file cannot be used for this one.
  s.Geometry_Code = -1;
  const Numbers g = Key_Numbers(lines, "DIFGEOM");
  if (g.n == 1) {
    s.Geometry_Code = g.iv[0];
  } else if (g.n > 1) {
    Report_Input_Error("Error reading the Diffractometer Geometry" + Where(file, g.line));
    return;
  }
  if (const std::string ed = Key_Text(lines, "ELDFIL"); !ed.empty()) {
    if (!File_Exists(ed)) {
      Report_Input_Error("Electron diffraction file not found. Please check it!" + Where(ed, 0));
      return;
    }
    s.ED_File = ed;
    READ_INPUT_ED(File_Lines(ed));
    Write_ED_Planes(std::cout);
    s.ED_Data = true;
    // Electron-diffraction planes override whatever DIFGEOM said. This stands before the angle
    // file is read, so the angles are then handled under code 5.
    s.Geometry_Code = 5;
  }
  // Read last on purpose of the shared fields: the angle file overwrites Hkl_File and N_Spots,
  // which HKLFIL and REFFIL may have set above.
  if (const std::string ang = Key_Text(lines, "ANGFIL"); !ang.empty()) {
    if (!Read_Angle_File(ang)) return;
  }
}

// Builds the matrix r that takes reciprocal indices h to Cartesian x = r h, with u1 along x and u2
// in the xy plane on the side of positive y. u1 and u2 must be non-zero and not parallel. It also
// sets Spot_Base_Length in State, so a call has an effect beyond r.
void GET_RECIP_TO_CART(const Vec3& u1, const Vec3& u2, const ORBX_Cell::Cell_Type& cell, Mat3& r) {
  static constexpr std::array<std::array<float, 3>, 16> Third_Axis_Candidates{{{1, 0, 0},
                                                                               {0, 1, 0},
                                                                               {0, 0, 1},
                                                                               {1, 1, 0},
                                                                               {1, 0, 1},
                                                                               {0, 1, 1},
                                                                               {-1, 1, 0},
                                                                               {-1, 0, 1},
                                                                               {0, -1, 1},
                                                                               {1, 1, 1},
                                                                               {-1, 1, 1},
                                                                               {1, -1, 1},
                                                                               {1, 1, -1},
                                                                               {-1, -1, 1},
                                                                               {-1, 1, -1},
                                                                               {1, -1, -1}}};
  const auto& G = cell.GR;
  auto dot = [&](const Vec3& a, const Vec3& b) { return Metric_Dot(a, b, G); };
  auto triple = [](const Vec3& a, const Vec3& b, const Vec3& c) {
    return a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
           a[2] * (b[0] * c[1] - b[1] * c[0]);
  };
  r = {};
  const float l1 = std::sqrt(dot(u1, u1));
  const float l2 = std::sqrt(dot(u2, u2));
  const float c12 = dot(u1, u2) / (l1 * l2);
  // Rounding can push the squared cosine slightly above 1 for nearly parallel vectors; the clamp
  // keeps the root from becoming NaN.
  const float s12 = std::sqrt(1.0f - std::min(c12 * c12, 1.0f));
  const Vec3 a1{l1, 0.0f, 0.0f};
  const Vec3 a2{l2 * c12, l2 * s12, 0.0f};
  State().Spot_Base_Length = 0.7f * l1;
  Vec3 u3{0, 0, 1};
  float t = 0.0f;
  for (const auto& cand : Third_Axis_Candidates) {
    // The determinant tells whether the candidate leaves the plane of u1 and u2; for integer
    // vectors it is an integer, so 0.1 separates zero from the rest. A negative one turns the
    // candidate round to keep the frame right-handed: u1 = (0, 1, 0), u2 = (1, 0, 0) passes over
    // two candidates and takes (0, 0, -1).
    t = triple(u1, u2, cand);
    if (t > 0.1f) {
      u3 = cand;
      break;
    }
    if (-t > 0.1f) {
      u3 = {-cand[0], -cand[1], -cand[2]};
      break;
    }
  }
  t = std::fabs(t);
  const float l3 = std::sqrt(dot(u3, u3));
  const float c13 = dot(u1, u3) / (l1 * l3);
  // Summed in double because the terms are small products that largely cancel for oblique cells.
  // The root of this determinant is the volume of the reciprocal cell, and the clamp at zero below
  // guards against a rounding error turning it negative.
  const double detg = double(G[0][0]) * (double(G[1][1]) * G[2][2] - double(G[1][2]) * G[2][1]) -
                      double(G[0][1]) * (double(G[1][0]) * G[2][2] - double(G[1][2]) * G[2][0]) +
                      double(G[0][2]) * (double(G[1][0]) * G[2][1] - double(G[1][1]) * G[2][0]);
  const float vstar = static_cast<float>(std::sqrt(std::max(detg, 0.0)));
  // The volume spanned by u1, u2 and u3 divided by the area of the first two is the height of u3;
  // dividing by l3 makes it a unit component. For a cubic cell with G = 0.01 on the diagonal,
  // 0.001 / (0.1 x 0.1 x 0.1) = 1.
  const float z3 = t * vstar / (l1 * l2 * l3 * s12);
  // y3 from the projection of u3 on the frame's y axis, (c23 - c12 c13)/s12:
  // it has the length sqrt(1 - z3^2 - c13^2) and the sign that makes the
  // frame the metric's own (right-handed), and keeps its digits where the
  // square root of a small difference would not.
  const float c23 = dot(u2, u3) / (l2 * l3);
  const float y3 = s12 > 0.0f ? (c23 - c12 * c13) / s12 : 0.0f;
  const Vec3 a3{l3 * c13, l3 * y3, l3 * z3};
  // R = M^T (H^-1)^T: h = c1 u1 + c2 u2 + c3 u3 maps to c1 a1 + c2 a2 + c3 a3.
  const std::array<Vec3, 3> H{u1, u2, u3};
  const float det = triple(H[0], H[1], H[2]);
  std::array<Vec3, 3> inv{};  // inverse of H (rows U1, U2, U3), by cofactors
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // Taking the other two rows and columns in cyclic order gives each cofactor its sign without
      // a separate factor. The rows follow j and the columns i, which does the transposition the
      // inverse needs.
      const int i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
      inv[i][j] = (H[i1][j1] * H[i2][j2] - H[i1][j2] * H[i2][j1]) / det;
    }
  const std::array<Vec3, 3> A{a1, a2, a3};
  // c = (H^-1)^T h, x = M^T c: R[p][q] = sum_k A[k][p] * inv[q][k].
  for (int p = 0; p < 3; ++p)
    for (int q = 0; q < 3; ++q) {
      float v = 0.0f;
      for (int k = 0; k < 3; ++k) v += A[k][p] * inv[q][k];
      r[p][q] = v;
    }
}

namespace {

// The index range of an axis of length `length` down to d_min.
double Axis_Range(double length, float d_min) {
  // Counts the steps of this length that fit into 1/d_min, plus one as a margin: length 0.1 and
  // d_min 1 give 11. Points beyond the limit are dropped later by Add_Lattice_Point. The result
  // stays a double so that a huge count can reach the size check without overflowing an int.
  return std::trunc(std::round(1.0 / d_min / length)) + 1.0;
}

// Sizes the generated list for `estimate` entries, or refuses with the
// message; false when refused.
bool Size_Generated_List(double estimate) {
  Viewer_State& s = State();
  // The negated form refuses NaN as well as values below 1. Both tests are made on the double,
  // before the conversion to int.
  if (!(estimate >= 1.0)) {
    Report_Input_Error("Number of estimated reflections was zero!");
    return false;
  }
  if (estimate > static_cast<double>(Max_List_Entries)) {
    Report_Input_Error("Too many reflections estimated (" +
                       std::to_string(static_cast<long long>(estimate)) + "): raise D_MIN");
    return false;
  }
  const int n = static_cast<int>(estimate);
  ORBX_Hkl::Init_Reflection_List(s.Plane_List, n);
  s.Plane_Cartesian.assign(static_cast<std::size_t>(n), Vec3{});
  // The list has room for n entries but counts none yet: NRef serves as the fill mark that
  // Add_Lattice_Point moves on.
  s.Plane_List.NRef = 0;
  return true;
}

// Appends the lattice point v when its d-spacing is at least d_min.
void Add_Lattice_Point(const Vec3& v, const Mat3& r, float d_min) {
  // The origin must not be passed in, as its length is a divisor. There is no bounds check:
  // Size_Generated_List has to run first with an estimate that covers each point the caller may
  // offer.
  Viewer_State& s = State();
  const float d = 1.0f / std::sqrt(Metric_Dot(v, v, s.Cells[0].GR));
  if (!(d >= d_min)) return;
  const auto count = static_cast<std::size_t>(s.Plane_List.NRef);
  auto& e = s.Plane_List.Ref[count];
  e.H = {static_cast<int>(std::round(v[0])), static_cast<int>(std::round(v[1])),
         static_cast<int>(std::round(v[2]))};
  // In this list S holds the d-spacing itself, unlike in Obs_Reflections, where it comes from
  // Hkl_Length_Int.
  e.S = d;
  auto& x = s.Plane_Cartesian[count];
  for (std::size_t p = 0; p < 3; ++p) x[p] = r[p][0] * v[0] + r[p][1] * v[1] + r[p][2] * v[2];
  ++s.Plane_List.NRef;
}

}  // namespace

// Lists the points i u1 + j u2 down to d_min, with their Cartesian places in the frame of
// GET_RECIP_TO_CART. If the input or the size is refused, the error is reported and the former
// list stays.
void LIST_REFLEC_PLANE(const Vec3& u1, const Vec3& u2, float d_min) {
  Viewer_State& s = State();
  Mat3 r{};
  GET_RECIP_TO_CART(u1, u2, s.Cells[0], r);
  const float l1 = std::sqrt(Metric_Dot(u1, u1, s.Cells[0].GR));
  const float l2 = std::sqrt(Metric_Dot(u2, u2, s.Cells[0].GR));
  if (!(d_min > 0.0f) || !(l1 > 0.0f) || !(l2 > 0.0f)) {
    Report_Input_Error("Number of estimated reflections was zero!");
    return;
  }
  const double n1 = Axis_Range(l1, d_min), n2 = Axis_Range(l2, d_min);
  // The estimate is the full number of (i, j) pairs, origin included, so the list can never
  // overrun: ranges of 11 and 11 give 23 x 23 = 529 places for at most 528 points.
  if (!Size_Generated_List((2.0 * n1 + 1.0) * (2.0 * n2 + 1.0))) return;
  for (int i = -static_cast<int>(n1); i <= n1; ++i)
    for (int j = -static_cast<int>(n2); j <= n2; ++j)
      if (i != 0 || j != 0)
        Add_Lattice_Point({i * u1[0] + j * u2[0], i * u1[1] + j * u2[1], i * u1[2] + j * u2[2]}, r,
                          d_min);
}

// Does for the whole lattice what LIST_REFLEC_PLANE does for a plane, with the first reciprocal
// axis along x and the second in the xy plane. The observed reflections are then placed in the
// same frame, so both sets of points fit together.
void LIST_REFLEC_3D() {
  Viewer_State& s = State();
  Mat3 r{};
  GET_RECIP_TO_CART({1, 0, 0}, {0, 1, 0}, s.Cells[0], r);
  std::array<double, 3> n{};
  for (std::size_t k = 0; k < 3; ++k) {
    // The diagonal of the metric holds the squared lengths of the reciprocal axes.
    const float len = std::sqrt(s.Cells[0].GR[k][k]);
    if (!(s.D_min > 0.0f) || !(len > 0.0f)) {
      Report_Input_Error("Number of estimated reflections was zero!");
      return;
    }
    n[k] = Axis_Range(len, s.D_min);
  }
  if (!Size_Generated_List((2 * n[0] + 1) * (2 * n[1] + 1) * (2 * n[2] + 1))) return;
  for (int h = -static_cast<int>(n[0]); h <= n[0]; ++h)
    for (int k = -static_cast<int>(n[1]); k <= n[1]; ++k)
      for (int l = -static_cast<int>(n[2]); l <= n[2]; ++l)
        if (h != 0 || k != 0 || l != 0)
          Add_Lattice_Point({float(h), float(k), float(l)}, r, s.D_min);
  // The smaller of the stated count and the real size is used, so a count that runs ahead of the
  // vector cannot lead past its end.
  const int n_obs =
      std::min<int>(s.Obs_Reflections.NRef, static_cast<int>(s.Obs_Reflections.Ref.size()));
  // Without observed reflections the lattice list is still made, but the 3D point arrays and their
  // count keep what they held.
  if (n_obs <= 0) return;
  s.Points_3D.assign(static_cast<std::size_t>(n_obs), {});
  s.Point_HKL.assign(static_cast<std::size_t>(n_obs), Int3{});
  s.Point_Visible.assign(static_cast<std::size_t>(n_obs), true);
  for (std::size_t i = 0; i < static_cast<std::size_t>(n_obs); ++i) {
    const auto& o = s.Obs_Reflections.Ref[i];
    const Vec3 v{float(o.H[0]), float(o.H[1]), float(o.H[2])};
    auto& p = s.Points_3D[i];
    for (std::size_t c = 0; c < 3; ++c) p[c] = r[c][0] * v[0] + r[c][1] * v[1] + r[c][2] * v[2];
    // The value that colours the point: observed, calculated or their difference by
    // Intensity_Mode, and zero for any other mode. It is fixed here, so a change of mode shows
    // only after the points are built again.
    p[3] = s.Intensity_Mode == 0   ? o.Fo
           : s.Intensity_Mode == 1 ? o.Fc
           : s.Intensity_Mode == 2 ? o.Fo - o.Fc
                                   : 0.0f;
    // Turns S into 1/(2S), so S = 0.25 gives 2. An entry with S = 0 gets 0 in place of a division
    // by zero.
    p[4] = o.S > 0.0f ? 1.0f / (2.0f * o.S) : 0.0f;
    s.Point_HKL[i] = o.H;
  }
  s.N_Points_3D = s.Points_3D_Capacity = n_obs;
}

// Finds the lowest and highest h, k and l of the observed list and picks a first layer for each.
// An empty list leaves limits and layers at zero. Entries left at 0 0 0 by Read_Reflection_File
// count too and stretch a range to include 0.
void REFLEC_OBS_LIMITS() {
  Viewer_State& s = State();
  s.Layer_Limits = {};
  s.Layer = {};
  if (s.Obs_Reflections.NRef <= 0) return;
  for (int c = 0; c < 3; ++c) {
    int lo = std::numeric_limits<int>::max();
    int hi = std::numeric_limits<int>::min();
    for (int i = 0; i < s.Obs_Reflections.NRef; ++i) {
      const int h = s.Obs_Reflections.Ref[static_cast<std::size_t>(i)].H[c];
      lo = std::min(lo, h);
      hi = std::max(hi, h);
    }
    // Indices from 2 to 9 give the limits {2, 9} and the first layer 2; from -5 to 5 the first
    // layer is 0.
    s.Layer_Limits[c] = {lo, hi};
    // The first layer is the lowest index, but never below zero: a range
    // wholly below zero starts at 0, outside it, until Up or Down moves in.
    s.Layer[c] = std::max(lo, 0);
  }
}

}  // namespace Oculane
