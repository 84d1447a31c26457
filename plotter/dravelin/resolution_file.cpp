// The fitting dialogs' resolution-file reader.
#include "resolution_file.h"

#include <vector>

#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_text.h"

namespace Dravelin {

// The one instance is built on the first call and lives until the program ends. Each caller gets a
// reference to the same object, so a reference kept across Read_Irf_File sees its contents
// replaced.
Irf_Resolution& Resolution() {
  static Irf_Resolution r;
  return r;
}

namespace {

// The numbers of a text by the library's number reader.
int Numbers(std::string_view text, std::vector<float>& v, std::vector<int>& iv) {
  // Refilling both vectors with 30 zeros keeps a value of an earlier line from showing up in this
  // one. Callers go by the returned count, which stays 0 unless the reader changes it.
  v.assign(30, 0.0f);
  iv.assign(30, 0);
  int n = 0;
  ORBX_Text::GETNUM(text, v, iv, n);
  return n;
}

// Columns count from 1: From("WAVE 1.54", 5) gives " 1.54". A line that ends before the column
// gives an empty text instead of an exception from substr.
std::string From(std::string_view line, std::size_t column) {
  return column - 1 < line.size() ? std::string(line.substr(column - 1)) : std::string();
}

// Reads straight into the first count elements of the array; with a count below N the elements
// after them are left alone.
template <std::size_t N>
bool Reals(std::string_view text, std::array<float, N>& a, std::size_t count = N) {
  return Format_IO::Read_List(text, std::span<float>(a.data(), count)) == 0;
}

}  // namespace

void Read_Irf_File(std::string_view name, int& status, std::string& message) {
  Irf_Resolution& r = Resolution();
  // The reset comes before the file is tried, so a failed read leaves default values and no flag
  // set, not the previous file's data.
  r = Irf_Resolution{};
  status = 0;
  const std::string file = std::string(ORBX_Kit::Trim(name)) + ".irf";
  // The whole file, tabs between a keyword and its values read as blanks.
  std::vector<std::string> lines;
  if (!File_Units::File_Exists(file) || !File_Units::Read_File_Lines(file, lines, true)) {
    message = "Error when openning the IRF File: " + file;
    status = 1;
    return;
  }
  if (lines.empty()) {
    message = "Error reading IRF File: " + file;
    status = 1;
    return;
  }
  std::string line = ORBX_Kit::Cut_Text(lines[0], 150);
  r.Irf_Title = std::string(ORBX_Kit::Trim(line));
  std::vector<float> v;
  std::vector<int> iv;
  // "ireso" is matched in lower case, and its value starts at the next blank: "ireso 6" leaves "
  // 6" and gives 6. Without a blank, or with more than one number after it, Ireso stays 0. It has
  // to be known before the loop, as the D2TOF line depends on it.
  if (const std::size_t at = line.find("ireso"); at != std::string::npos) {
    std::string rest(ORBX_Kit::Trim_Left(line.substr(at)));
    const std::size_t blank = rest.find(' ');
    rest = blank == std::string::npos ? std::string() : rest.substr(blank);
    if (Numbers(rest, v, iv) == 1) r.Ireso = iv[0];
  }
  for (std::size_t k = 1; k < lines.size(); ++k) {
    const std::string l(ORBX_Kit::Trim(ORBX_Kit::Cut_Text(lines[k], 150)));
    if (l.empty() || l[0] == '!' || l[0] == '#') continue;
    // The key is the first five characters cut at a blank, so "RKK 0.5" gives "RKK 0" and then
    // "RKK".
    std::string key = ORBX_Text::Upper_Case_Copy(l.substr(0, 5));
    key = key.substr(0, key.find(' '));
    if (key == "JOBT") {
      std::string word;
      std::string rest = From(l, 5);
      std::string_view t = ORBX_Kit::Trim_Left(rest);
      word = std::string(t.substr(0, t.find(' ')));
      // When a second word can be read it replaces the first. Padding to four characters then lets
      // "XR" match "XR " and keeps "TOF " apart from "TOFC".
      const std::string after = std::string(t.substr(std::min(t.size(), word.size())));
      std::string second;
      if (Format_IO::Read_List(after, second) == 0 && !second.empty()) word = second;
      word = ORBX_Text::Upper_Case_Copy(ORBX_Kit::Padded_To_Width(word, 4));
      const std::string w3 = word.substr(0, 3);
      if (w3 == "XR ") r.Job_Code = 1;
      else if (w3 == "XRC") r.Job_Code = 2;
      else if (word == "NEUT") r.Job_Code = 3;
      else if (word == "NEUC") r.Job_Code = 4;
      else if (word == "TOF ") r.Job_Code = 5;
      else if (word == "TOFC") r.Job_Code = 6;
      r.Jobt_Given = r.Job_Code != 0;
    } else if (key == "PROF") {
      int f = 0;
      float a[3] = {};
      const std::string t = From(l, 5);
      // The function number is read alone first, so it is kept even when the three parameters are
      // missing; Prof_Given needs the second read to succeed as well.
      if (Format_IO::Read_List(t, f) == 0) {
        r.Prof_Function = f;
        if (Format_IO::Read_List(t, f, a[0], a[1], a[2]) == 0) {
          r.Prof_Params = {a[0], a[1], a[2]};
          r.Prof_Given = true;
        }
      }
    } else if (key == "GEOM") {
      std::string word;
      if (Format_IO::Read_List(From(l, 5), word) != 0) continue;
      word = ORBX_Text::Upper_Case_Copy(ORBX_Kit::Trim(word));
      const char* words[] = {"BRAG", "DEBY", "SYNC", "PSD", "TRMB", "TRMF"};
      // The code is the position in the table counted from 1, so "PSD" gives 4.
      for (int k = 0; k < 6; ++k)
        if (word == words[k]) r.Geom_Code = k + 1;
      float g = 0;
      // The fixed columns count on one blank after the keyword: in "GEOM SYNC 0.95" the number
      // starts at column 11, while the shorter "PSD" puts it at column 10.
      if ((word == "TRMB" || word == "SYNC") && Format_IO::Read_List(From(l, 11), g) == 0)
        r.Geom_Param = g;
      if (word == "PSD" && Format_IO::Read_List(From(l, 10), g) == 0) r.Geom_Param = g;
      r.Geom_Given = true;
    } else if (key == "THRG") {
      // The read stands left of the || so that it runs even when the flag is already set; a later
      // line that fails does not clear the flag. TOFRG fills the same X_Range.
      r.Thrg_Given = Reals(From(l, 5), r.X_Range) || r.Thrg_Given;
    } else if (key == "WAVE") {
      r.Wave_Given = Reals(From(l, 5), r.Wave) || r.Wave_Given;
    } else if (key == "CTHM") {
      r.Cthm_Given = Format_IO::Read_List(From(l, 5), r.Cthm) == 0 || r.Cthm_Given;
    } else if (key == "ASYM") {
      r.Asym_Given = Reals(From(l, 5), r.Asym) || r.Asym_Given;
    } else if (key == "RKK") {
      r.Rkk_Given = Format_IO::Read_List(From(l, 4), r.Rkk) == 0 || r.Rkk_Given;
    } else if (key == "D2TOF") {
      // Two values are wanted when the first line gave ireso 6, otherwise one.
      r.D2tof_Given = Reals(From(l, 6), r.D2tof, r.Ireso == 6 ? 2 : 1) || r.D2tof_Given;
    } else if (key == "TWOTH") {
      r.Twoth_Given = Format_IO::Read_List(From(l, 6), r.Twoth) == 0 || r.Twoth_Given;
    } else if (key == "TOFRG") {
      r.Tofrg_Given = Reals(From(l, 6), r.X_Range) || r.Tofrg_Given;
    } else if (key == "D2TOT") {
      r.D2tot_Given = Reals(From(l, 6), r.D2tot) || r.D2tot_Given;
    } else if (key == "SIGMA") {
      r.Sigma_Given = Reals(From(l, 6), r.Sigma_Coeffs) || r.Sigma_Given;
    } else if (key == "GAMMA") {
      r.Gamma_Given = Reals(From(l, 6), r.Gamma_Coeffs) || r.Gamma_Given;
    } else if (key == "ALFBE") {
      r.Alfbe_Given = Reals(From(l, 6), r.Alfbe) || r.Alfbe_Given;
    } else if (key == "ALFBT") {
      r.Alfbt_Given = Reals(From(l, 6), r.Alfbt) || r.Alfbt_Given;
    } else {
      // Lines with no known keyword are told apart by how many numbers they hold: one, three or
      // six. Other counts are ignored.
      const int n = Numbers(l, v, iv);
      if (n == 1) {
        r.Irf_Integer = iv[0];
      } else if (n == 3) {
        if (r.Irf_Table_Rows < 60) r.Irf_Table[r.Irf_Table_Rows++] = {v[0], v[1], v[2]};
      } else if (n == 6) {
        if (r.N_Six_Lines < 2)
          for (int k = 0; k < 6; ++k) r.Six_Values[r.N_Six_Lines][k] = v[k];
        // The count goes on past the two rows that are stored, so it must not be used unchecked as
        // a bound for Six_Values.
        ++r.N_Six_Lines;
        r.Six_Values_Given = true;
      }
    }
  }
}

}  // namespace Dravelin
