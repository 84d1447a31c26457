// The instrument definition file (keyword lines) read into the current
// instrument, and the current orientation set from a UB matrix and an
// optional setting matrix.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "orbx_raw_data_internal.h"
#include "text_math/file_units.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_text.h"

namespace ORBX_Raw_Data {

namespace {

using Internal::Fail;
using Internal::Fail_Naming;

// Characters beyond this width are dropped before a line is split into words: of sixteen values of
// width 8 the last, at columns 121 to 128, would be lost.
constexpr std::size_t Instrument_Line_Width = 120;

// The words of a free-format record: separated by blanks or commas, a
// quoted word kept whole without its quotes.
std::vector<std::string> Words(std::string_view text) {
  // Separators in a row count as one, so "1,,2" gives two words and not an empty one between the
  // commas.
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == ',' || text[i] == '\t')) ++i;
    if (i >= text.size()) break;
    // A quote counts only at the start of a word; elsewhere it is an ordinary character. Without a
    // closing quote the word takes the rest of the text, and a pair with nothing inside gives an
    // empty word, which the number readers refuse.
    if (text[i] == '\'' || text[i] == '"') {
      const char q = text[i++];
      const std::size_t end = text.find(q, i);
      words.emplace_back(text.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i));
      i = end == std::string_view::npos ? text.size() : end + 1;
      continue;
    }
    const std::size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != ',' && text[i] != '\t') ++i;
    words.emplace_back(text.substr(start, i - start));
  }
  return words;
}

// The whole word must be a finite number: "1.5mm", "nan" and a value that overflows to infinity
// are refused. The target x is written only on success, so a caller's earlier value survives a bad
// word.
bool Real_Of(const std::string& w, float& x) {
  if (w.empty()) return false;
  char* end = nullptr;
  const float v = std::strtof(w.c_str(), &end);
  if (end == w.c_str() || *end != '\0' || !std::isfinite(v)) return false;
  x = v;
  return true;
}

// The word must be a whole number to its last character: "32" is taken, "32.0" is refused because
// the conversion stops at the point. As in Real_Of, the target changes only on success.
bool Int_Of(const std::string& w, int& n) {
  if (w.empty()) return false;
  char* end = nullptr;
  const long v = std::strtol(w.c_str(), &end, 10);
  if (end == w.c_str() || *end != '\0' || v < INT32_MIN || v > INT32_MAX) return false;
  n = static_cast<int>(v);
  return true;
}

// The first n reals of a text.
bool Reals(std::string_view text, float* x, int n) {
  // Words after the first n are ignored, so a remark may follow the numbers. When a later word is
  // bad, the values before it have already been stored in x.
  const std::vector<std::string> w = Words(text);
  if (static_cast<int>(w.size()) < n) return false;
  for (int k = 0; k < n; ++k)
    if (!Real_Of(w[static_cast<std::size_t>(k)], x[k])) return false;
  return true;
}

// The file's lines, read one after another; the records a keyword reads
// after its own line start on the next line and may run over several.
struct Instrument_Lines {
  std::vector<std::string> lines;
  // Index of the next unread line, shared by the keyword loop and the two readers below: lines
  // they take for a block are not looked at again as keywords.
  std::size_t next = 0;

  // Whole lines are consumed, so the result may hold more than n words: for n = 3 the lines "1 2"
  // and "3 4 5" give five, and the surplus is not kept for the next call. Blank lines add nothing,
  // and the end of the file before n words gives false.
  bool Words_From_Next(std::size_t n, std::vector<std::string>& words) {
    words.clear();
    while (words.size() < n) {
      if (next >= lines.size()) return false;
      for (auto& w : Words(lines[next++])) words.push_back(w);
    }
    return true;
  }
  bool Reals_From_Next(float* x, int n) {
    std::vector<std::string> w;
    if (!Words_From_Next(static_cast<std::size_t>(n), w)) return false;
    for (int k = 0; k < n; ++k)
      if (!Real_Of(w[static_cast<std::size_t>(k)], x[k])) return false;
    return true;
  }
};

// Each motor starts on a new line with four words: name, lower limit, upper limit and offset. The
// caller must keep count within the array sizes, which the NUM_ANG and NUM_DISP branches do by
// their upper bound. A name containing a blank needs quotes, or its second part is read as the
// lower limit and refused.
template <std::size_t N, std::size_t M>
bool Motors(Instrument_Lines& in, int count, std::array<std::string, N>& names,
            std::array<std::array<float, 2>, M>& limits, std::array<float, M>& offsets) {
  for (int i = 0; i < count; ++i) {
    std::vector<std::string> w;
    if (!in.Words_From_Next(4, w)) return false;
    float v[3];
    for (int k = 0; k < 3; ++k)
      if (!Real_Of(w[static_cast<std::size_t>(k + 1)], v[k])) return false;
    // The arrays are touched only once all three numbers have been read; a bad record leaves its
    // own entry alone, while the motors before it stay stored.
    const std::size_t j = static_cast<std::size_t>(i);
    names[j] = Internal::Field(w[0], 12);
    limits[j] = {v[0], v[1]};
    offsets[j] = v[2];
  }
  return true;
}

// Expansion along the first row. The products are formed in double, as differences of nearly equal
// float products would lose digits that the test for a singular matrix depends on.
double Determinant(const Matrix3& m) {
  const auto a = [&](int i, int j) { return static_cast<double>(m[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]); };
  return a(0, 0) * (a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1)) -
         a(0, 1) * (a(1, 0) * a(2, 2) - a(1, 2) * a(2, 0)) +
         a(0, 2) * (a(1, 0) * a(2, 1) - a(1, 1) * a(2, 0));
}

// The transposed cofactors divided by the determinant. The caller must have excluded a zero det,
// as Set_UB_Setting_Matrices does with its limit.
Matrix3 Inverse(const Matrix3& m, double det) {
  Matrix3 r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // Cofactor of element (j, i).
      const int r0 = (j + 1) % 3, r1 = (j + 2) % 3, c0 = (i + 1) % 3, c1 = (i + 2) % 3;
      const auto a = [&](int p, int q) { return static_cast<double>(m[static_cast<std::size_t>(p)][static_cast<std::size_t>(q)]); };
      // The cyclic indices carry the sign, so no factor of -1 is needed: for i = 0, j = 1 this is
      // a(2,1)a(0,2) - a(2,2)a(0,1), already the negative of the minor.
      r[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] =
          static_cast<float>((a(r0, c0) * a(r1, c1) - a(r0, c1) * a(r1, c0)) / det);
    }
  return r;
}

}  // namespace

// The orientation stored is the product setting times ub, or ub itself without a setting matrix;
// conv then stays the unit matrix. The order of the product matters, since the setting matrix acts
// from the left.
void Set_UB_Setting_Matrices(float wavelength, const Matrix3& ub, std::optional<Matrix3> setting) {
  Matrix3 m = ub;
  Matrix3 conv{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  if (setting) {
    conv = *setting;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        float s = 0.0f;
        for (int k = 0; k < 3; ++k) s += (*setting)[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)] * ub[static_cast<std::size_t>(k)][static_cast<std::size_t>(j)];
        m[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = s;
      }
  }
  // The limit below is absolute: a diagonal matrix of 0.02 has the determinant 8e-6 and is
  // refused, one of 0.03 has 2.7e-5 and passes. Written as a negated comparison, the test also
  // refuses a determinant that is not a number.
  const double det = Determinant(m);
  // A singular product leaves the whole orientation as it was, the
  // setting matrix included.
  if (!(std::abs(det) >= 1e-5)) return Fail("Singular UB or Setting Matrix");
  Current_Orient.conv = conv;
  Current_Orient.wave = wavelength;
  Current_Orient.UB = m;
  Current_Orient.orient_set = true;
  // The inverse is that of the product m, so UB and UBinv belong together. Code that changes one
  // must go through this function to keep the other in step.
  Current_Orient.UBinv = Inverse(m, det);
}

// The file is read into memory first, then taken keyword by keyword; the orientation and default
// efficiencies follow once all lines are known. A bad record returns at once: fields read before
// it stay changed, while the orientation is not yet touched.
void Read_Current_Instrm(std::string_view file_name) {
  const std::string name(ORBX_Kit::Trim_Right(file_name));
  Instrument_Lines in;
  {
    const int unit = File_Units::Open_For_Reading(name);
    // Some systems let a directory be opened like a file, so this is tested separately and the
    // unit is closed before leaving.
    if (unit < 0 || File_Units::Directory_Exists(name)) {
      if (unit >= 0) File_Units::Close(unit);
      return Fail_Naming("Error opening the file: ", name);
    }
    std::string line;
    while (File_Units::Read_Line(unit, line) == 0)
      in.lines.push_back(std::string(ORBX_Kit::Cut_To_Width(line, Instrument_Line_Width)));
    File_Units::Close(unit);
  }
  Instrument_Definition& I = Current_Instrm;
  // These values stand in for keywords the file does not give; without the reset, limits and
  // offsets of the previous instrument would remain.
  I.det_offsets = {};
  for (auto& l : I.ang_limits) l = {};
  for (auto& l : I.disp_limits) l = {};
  I.lambda_min = I.lambda_max = 0.5f;
  I.e1 = {1, 0, 0};
  I.e2 = {0, 1, 0};
  I.e3 = {0, 0, 1};
  bool ub_read = false, setting_read = false, alphas_read = false;
  // H and V size the efficiency table when no DIM_XY line comes before it. The motor counts start
  // at zero so that a limits block without its count is noticed.
  int H = 32, V = 32, n_ang = 0, n_disp = 0;
  float wave = 0.0f;
  Matrix3 ub{};
  const auto fail = [&](const std::string& suffix) {
    Fail_Naming("Error in file: ", name, suffix);
  };
  while (in.next < in.lines.size()) {
    const std::string line(ORBX_Kit::Trim(in.lines[in.next++]));
    if (line.empty() || line[0] == '!' || line[0] == '#') continue;
    const std::size_t blank = line.find(' ');
    const std::string key = ORBX_Text::Upper_Case_Copy(line.substr(0, blank));
    // A keyword alone on its line gets an empty value. Words that match no branch below are passed
    // over without an error.
    const std::string value =
        blank == std::string::npos ? std::string() : std::string(ORBX_Kit::Trim(line.substr(blank)));
    if (key == "INFO") {
      I.info = Internal::Field(value, 80);
    } else if (key == "NAME") {
      I.name_inst = Internal::Field(value, 12);
    } else if (key == "GEOM") {
      const std::string v = Internal::Field(value, 15);
      const std::size_t b = v.find(' ');
      // "3 Laue" gives the code 3 and the name "Laue". A code without a name leaves the name
      // empty, which counts as not Laue further down.
      if (!Int_Of(v.substr(0, b), I.geom_code)) return fail(", reading the geometry code");
      I.geom = b == std::string::npos ? std::string() : std::string(ORBX_Kit::Trim(v.substr(b)));
    } else if (key == "BLFR") {
      I.bl_frame = Internal::Field(value, 6);
    } else if (key == "DIST_UNITS") {
      I.dist_units = Internal::Field(value, 4);
    } else if (key == "ANGL_UNITS") {
      I.angl_units = Internal::Field(value, 4);
    } else if (key == "DET_TYPE") {
      I.det_type = Internal::Field(value, 30);
      // The value 2 holds for a type that does not mention "ipsd"; otherwise the first word after
      // those four letters must be an integer, as in "Flat_rect ipsd 1".
      I.ipsd = 2;
      const std::size_t at = I.det_type.find("ipsd");
      if (at != std::string::npos) {
        const std::vector<std::string> w = Words(I.det_type.substr(at + 4));
        if (w.empty() || !Int_Of(w[0], I.ipsd)) return fail(", reading the type of detector (ipsd)");
      }
    } else if (key == "DIST_DET") {
      if (!Reals(value, &I.dist_sdetr, 1)) return fail(", reading the distance sample-detector");
    } else if (key == "WAVE") {
      float w = 0.0f;
      if (!Reals(value, &w, 1)) return fail(", reading the wavelength");
      // A single wavelength closes the band to one value. WAVE and WAVE_LIMITS set the same three
      // variables, so the later line in the file wins.
      I.lambda_min = I.lambda_max = wave = w;
    } else if (key == "WAVE_LIMITS") {
      float w[2];
      if (!Reals(value, w, 2)) return fail(", reading the wavelength limits");
      I.lambda_min = w[0];
      I.lambda_max = w[1];
      // Limits of 0.7 and 5.5 give 3.1.
      wave = 0.5f * (w[0] + w[1]);  // the centre of the band
    } else if (key == "DIM_XY") {
      const std::vector<std::string> w = Words(value);
      if (w.size() < 4 || !Real_Of(w[0], I.horiz_size) || !Real_Of(w[1], I.vert_size) ||
          !Int_Of(w[2], I.horiz_pixels) || !Int_Of(w[3], I.vert_pixels))
        return fail(", reading the dimensions of the detector");
      // DET_ALPHAS takes its size from here, so DIM_XY must come before it in the file.
      H = I.horiz_pixels;
      V = I.vert_pixels;
    } else if (key == "GAPS_DET") {
      float g[2];
      if (!Reals(value, g, 2)) return fail(", reading the gaps between anodes and between cathodes");
      I.anode_gap = g[0];
      I.cathode_gap = g[1];
    } else if (key == "UBMAT") {
      // The rows go into a local matrix, as a SETTING line may still follow; each row starts on a
      // new line.
      for (auto& row : ub)
        if (!in.Reals_From_Next(row.data(), 3)) return fail(", reading the UB-matrix");
      ub_read = true;
    } else if (key == "SETTING") {
      float e[9];
      if (!Reals(value, e, 9)) return fail(", reading the setting vectors");
      for (std::size_t k = 0; k < 3; ++k) {
        I.e1[k] = e[k];
        I.e2[k] = e[3 + k];
        I.e3[k] = e[6 + k];
      }
      setting_read = true;
    } else if (key == "NUM_ANG" || key == "NUM_DISP") {
      const bool ang = key == "NUM_ANG";
      const int most = ang ? Max_Angular_Motors : Max_Displacement_Motors;
      const std::vector<std::string> w = Words(value);
      int n = 0;
      // An unreadable count leaves the earlier one in place; if that is zero, the limits block
      // reports the missing number.
      if (w.empty() || !Int_Of(w[0], n)) continue;  // not reported
      if (n > most)
        return fail(std::string(", more than ") + std::to_string(most) +
                    (ang ? " angular motors" : " displacement motors"));
      (ang ? I.num_ang : I.num_disp) = n;
      (ang ? n_ang : n_disp) = n;
    } else if (key == "ANG_LIMITS") {
      if (n_ang == 0) return fail(", Number of angular motors missing!");
      if (!Motors(in, n_ang, I.ang_names, I.ang_limits, I.ang_offsets))
        return fail(", reading the angular limits");
    } else if (key == "DISP_LIMITS") {
      if (n_disp == 0) return fail(", Number of displacement motors missing!");
      if (!Motors(in, n_disp, I.disp_names, I.disp_limits, I.disp_offsets))
        return fail(", reading the displacement limits");
    } else if (key == "DET_OFF") {
      if (!Reals(value, I.det_offsets.data(), 3)) return fail(", reading the detector offsets");
    } else if (key == "DET_ALPHAS") {
      // Each group of H values needs a line at least: a size the file
      // cannot hold is refused before the table is sized by it.
      if (H < 0 || V < 0 || static_cast<std::size_t>(V) > in.lines.size() - in.next ||
          static_cast<long long>(H) * V > 4LL * 1024 * 1024)
        return fail(", reading the efficiency of 2D-detector");
      // By now the size is known to be neither negative nor above 4194304 cells.
      I.det_alphas.Assign(H, V, 0.0f);
      std::vector<float> group(static_cast<std::size_t>(H));
      for (int j = 0; j < V; ++j) {
        if (!in.Reals_From_Next(group.data(), H)) return fail(", reading the efficiency of 2D-detector");
        for (int k = 0; k < H; ++k) I.det_alphas(k, j) = group[static_cast<std::size_t>(k)];
      }
      alphas_read = true;
    }
  }
  // Done after the loop so that UBMAT and SETTING may come in either order. Without a UBMAT block
  // the current orientation, its wavelength included, stays as it was.
  if (ub_read) {
    std::optional<Matrix3> setting;
    if (setting_read) {
      Matrix3 s{};
      for (std::size_t r = 0; r < 3; ++r) s[r] = {I.e1[r], I.e2[r], I.e3[r]};
      setting = s;
    }
    Set_UB_Setting_Matrices(wave, ub, setting);
  }
  // A detector without a table gets an efficiency of one for each pixel, within the same size
  // limit as a table that is read.
  if (!alphas_read && I.geom.find("Laue") == std::string::npos) {
    if (H >= 0 && V >= 0 && static_cast<long long>(H) * V <= 4LL * 1024 * 1024)
      I.det_alphas.Assign(H, V, 1.0f);
  }
  Current_Instrm_Set = true;
}

}  // namespace ORBX_Raw_Data
