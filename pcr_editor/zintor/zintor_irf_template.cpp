// The resolution-file template: the lines written for a template, the
// reading of a file back into one, and the kind that a first line
// announces.
#include <algorithm>
#include <cctype>

#include "engine/data_model/engine_codes.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/orbx_numerics.h"
#include "text_math/orbx_text.h"
#include "zintor/zintor_files.h"
#include "zintor/zintor_templates.h"

namespace Zintor {

namespace {

// Position plus one is the entry and the value is the code, so entry 5 stands for code 8. Each
// code from 0 to 12 occurs exactly once, which makes Irf_Profile_Code and Irf_Profile_Entry
// inverses; a repeated code would break that.
constexpr std::array<int, 13> Profile_Codes = {1, 0, 2, 3, 8, 6, 5, 12, 11, 7, 4, 9, 10};
// The order fixes the job number: index 0 is job 1, up to TOFC as job 6. No word may exceed four
// characters, because Word_From cuts what it reads to four before the comparison.
constexpr std::array<const char*, 6> Job_Words = {"XR", "XRC", "NEUT", "NEUC", "TOF", "TOFC"};
// Same order as Geometry_Words. The entries that end in a blank are those followed by a value, and
// their lengths (9 for PSD, 10 for SYNC and TRMF) are the offsets at which the reader looks for
// it.
constexpr std::array<const char*, 6> Geometry_Lines = {"GEOM BRAG",  "GEOM DEBY", "GEOM SYNC ",
                                                        "GEOM PSD ",  "GEOM TRMB", "GEOM TRMF "};
constexpr std::array<const char*, 6> Geometry_Words = {"BRAG", "DEBY", "SYNC",
                                                        "PSD",  "TRMB", "TRMF"};

std::string Trim_Right(std::string_view text) {
  // Carriage returns are dropped too, so lines with Windows line ends compare like the others.
  std::size_t n = text.size();
  while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\r' || text[n - 1] == '\t')) --n;
  return std::string(text.substr(0, n));
}

std::string Trim_Left(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  return first == std::string_view::npos ? std::string() : std::string(text.substr(first));
}

std::string Upper(std::string text) {
  // The cast to unsigned char is needed because toupper is undefined for negative char values,
  // which accented letters can give.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

template <std::size_t N>
std::string Values(std::string_view descriptor, const std::array<float, N>& v) {
  // The descriptor is applied to one value at a time and nothing is put between the results; the
  // gaps between columns come from the field width alone.
  std::string s;
  for (const float x : v) s += Format_IO::Write(descriptor, x);
  return s;
}

// The numbers of a text by GETNUM: their count, and the values.
int Count_Numbers(std::string_view text, std::array<float, 8>& values) {
  std::array<int, 8> ivalues{};
  int count = 0;
  values.fill(0.0f);
  ORBX_Text::GETNUM(text, values, ivalues, count);
  // The error flag becomes -1, a count that no caller accepts, so an unreadable text is handled
  // like one with the wrong number of values.
  return ORBX_Text::Text_Error_Flag ? -1 : count;
}

// Free-format values of a line from a 0-based position; false unless all
// were read.
template <class... A>
bool Read_From(const std::string& line, std::size_t position, A&... values) {
  // substr throws when the position lies past the end, so a short line becomes an empty text here
  // instead.
  const std::string_view rest =
      position < line.size() ? std::string_view(line).substr(position) : std::string_view();
  return Format_IO::Read_List(rest, values...) == 0;
}

// The first word of the text from a position, cut to 4 characters and
// upper-cased.
std::string Word_From(const std::string& line, std::size_t position) {
  // From position 4 of "JOBT  neutron" the rest is "neutron", cut to "neut" and returned as
  // "NEUT". A line that ends before the position gives an empty word.
  std::string rest = position < line.size() ? Trim_Left(line.substr(position)) : std::string();
  const std::size_t blank = rest.find_first_of(" \t");
  if (blank != std::string::npos) rest.erase(blank);
  return Upper(rest.substr(0, 4));
}

}  // namespace

// Decides which block of lines a template has. For None, Irf_Template_Lines writes no more than
// the title and the job lines.
Irf_Kind Irf_Kind_Of(int ireso) {
  switch (ireso) {
    case Data_Model::Resolution_Kind::Pseudo_Voigt:
    case Data_Model::Resolution_Kind::Tan_Theta:
    case Data_Model::Resolution_Kind::Tan_Theta_Quadratic:
    case Data_Model::Resolution_Kind::Quadratic:
      return Irf_Kind::Constant_Wavelength;
    case Data_Model::Resolution_Kind::Width_Table:
      return Irf_Kind::Table;
    case Data_Model::Resolution_Kind::Tof_Shifts:
    case Data_Model::Resolution_Kind::Tof_Shifts_Linear:
      return Irf_Kind::Time_Of_Flight;
    default: return Irf_Kind::None;
  }
}

int Irf_Profile_Code(int entry) {
  // An entry outside 1 to 13 gives 0, which is also the valid code of entry 2, so the result alone
  // does not tell the two apart.
  return entry >= 1 && entry <= 13 ? Profile_Codes[static_cast<std::size_t>(entry - 1)] : 0;
}

int Irf_Profile_Entry(int code) {
  // Code 8 is found at k = 4 and gives entry 5. Entries start at 1, so 0 can only mean that the
  // code is not in the table.
  for (std::size_t k = 0; k < Profile_Codes.size(); ++k)
    if (Profile_Codes[k] == code) return static_cast<int>(k) + 1;
  return 0;
}

// Jobs 5 and 6 are the TOF words and 1 to 4 the others. Numbers outside 1 to 6, such as the 0 left
// by an unknown job word, fit every kind.
bool Irf_Job_Fits(int ireso, int job) {
  switch (Irf_Kind_Of(ireso)) {
    case Irf_Kind::Constant_Wavelength: return job != 5 && job != 6;
    case Irf_Kind::Time_Of_Flight: return job < 1 || job > 4;
    default: return true;
  }
}

// Each block is written only when its flag is set, under a heading that starts with "!", which
// Irf_Template_From_Lines skips. The keywords must match the ones compared there.
std::vector<std::string> Irf_Template_Lines(const Irf_Template& t) {
  std::vector<std::string> out;
  const std::string title = Trim_Right(t.title.substr(0, 150));
  // A title read from a file still holds its "ireso" text, so it is kept whole and does not gain a
  // second one. The search is case-sensitive, as in Irf_Ireso_Of_Line.
  out.push_back(title.find("ireso") != std::string::npos
                    ? title
                    : title + " ireso " + Format_IO::Write("(i4)", t.ireso));
  const Irf_Kind kind = Irf_Kind_Of(t.ireso);
  if (t.ireso != Data_Model::Resolution_Kind::Width_Table && t.jobt) {
    out.emplace_back("!       JOBT");
    // The bounds guard the table index; with job 0 only the heading is written.
    if (t.job >= 1 && t.job <= 6)
      out.push_back(std::string("JOBT ") + Job_Words[static_cast<std::size_t>(t.job - 1)]);
  }
  if (kind == Irf_Kind::Constant_Wavelength) {
    if (t.prof) {
      out.emplace_back("!      Profile      Shape_1     Shape_2     Shape_3");
      out.push_back("PROF " + Format_IO::Write("(i6)", t.profile_code) + "   " +
                    Values("(f12.4)", t.shapes));
    }
    if (t.wave) {
      out.emplace_back("!         Lambda_1    Lambda_2    Ratio");
      out.push_back("WAVE " + Values("(f12.4)", t.wavelengths));
    }
    if (t.geom) {
      out.emplace_back("!   Geometry Type");
      if (t.geometry >= 1 && t.geometry <= 6) {
        std::string line = Geometry_Lines[static_cast<std::size_t>(t.geometry - 1)];
        // Only SYNC, PSD and TRMF carry a value, the same three words for which the reader looks
        // for one.
        if (t.geometry == 3 || t.geometry == 4 || t.geometry == 6)
          line += Format_IO::Write("(f12.4)", t.geometry_value);
        out.push_back(line);
      }
    }
    if (t.thrg) {
      out.emplace_back("!         Th_min       Step        Th_max");
      out.push_back("THRG " + Values("(f12.4)", t.range));
    }
    if (t.cthm) {
      out.emplace_back("!       Cos(TwoThetaMonochromator)^2");
      out.push_back("CTHM " + Format_IO::Write("(f12.4)", t.cthm_value));
    }
    if (t.rkk) {
      out.emplace_back("!     Polarization factor");
      out.push_back("RKK " + Format_IO::Write("(f12.4)", t.rkk_value));
    }
    if (t.asym) {
      out.emplace_back("!         S_L         S_D");
      out.push_back("ASYM " + Values("(f12.4)", t.asym_values));
    }
    if (t.rows_present) {
      out.emplace_back(
          t.ireso == Data_Model::Resolution_Kind::Pseudo_Voigt
              ? "!    U-inst      V-inst      W-inst      Eta-inst   X-inst"
              : "!    U-inst      V-inst      W-inst      X-inst     Y-inst     Z-inst");
      // The clamp keeps the index inside the rows array whatever the count holds. Rows have no
      // keyword: the reader knows them by their six numbers.
      for (int r = 0; r < std::clamp(t.row_count, 0, Irf_Max_Rows); ++r)
        out.push_back(Values("(f12.5)", t.rows[static_cast<std::size_t>(r)]));
    }
  } else if (kind == Irf_Kind::Table) {
    // Both comment lines come before the count: the refinement program
    // reads the points right after the count.
    out.emplace_back("!   Points");
    out.emplace_back("!     2-Theta     Gaussian-HW   Lorentzian-HW");
    const int n = std::clamp(t.point_count, 0, Irf_Max_Points);
    out.push_back(Format_IO::Write("(i4)", t.point_count));
    for (int k = 0; k < n; ++k) {
      const auto& p = t.points[static_cast<std::size_t>(k)];
      out.push_back(Format_IO::Write("(f15.4,2f15.6)", p[0], p[1], p[2]));
    }
  } else if (kind == Irf_Kind::Time_Of_Flight) {
    if (t.twoth) {
      out.emplace_back("!     TwoThetaBank");
      out.push_back("TWOTH " + Format_IO::Write("(f14.5)", t.bank_angle));
    }
    if (t.tofrg) {
      out.emplace_back("!         Tof_min       Step        Tof_max");
      // The range array is shared with THRG; the kind of the template decides which keyword it is
      // written under.
      out.push_back("TOFRG " + Values("(f12.4)", t.range));
    }
    if (t.d2tof) {
      // Tof_Shifts has two values here and the linear form one. The reader makes the same choice
      // from ireso, so both must change together.
      if (t.ireso == Data_Model::Resolution_Kind::Tof_Shifts) {
        out.emplace_back("!      Dtt1_i         Dtt2_i");
        out.push_back("D2TOF " + Values("(f14.5)", t.d2tof_values));
      } else {
        out.emplace_back("!      Dtt1_i");
        out.push_back("D2TOF " + Format_IO::Write("(f14.5)", t.d2tof_values[0]));
      }
    }
    if (t.sigma) {
      out.emplace_back("!      Sig2_i        Sig1_i        Sig0_i");
      out.push_back("SIGMA " + Values("(f14.5)", t.sigma_values));
    }
    if (t.gamma) {
      out.emplace_back("!      Gamma2_i      Gamma1_i      Gamma0_i");
      out.push_back("GAMMA " + Values("(f14.5)", t.gamma_values));
    }
    if (t.d2tot) {
      out.emplace_back("!      Dtt1t_i       Dtt2t_i       Xcross_i      Wcross_i");
      out.push_back("D2TOT " + Values("(f14.5)", t.d2tot_values));
    }
    if (t.alfbe) {
      out.emplace_back("!      Alpha0_i      Beta0_i       Alfa1_i       Beta1_i");
      out.push_back("ALFBE " + Values("(f14.5)", t.alfbe_values));
    }
    if (t.alfbt) {
      out.emplace_back("!      Alpha0t_i     Beta0t_i      Alfa1t_i      Beta1t_i");
      out.push_back("ALFBT " + Values("(f14.5)", t.alfbt_values));
    }
  }
  return out;
}

// Empty only when there are no lines. The resolution kind is the caller's, not taken from the
// title. Keyword lines may come in any order, and for a repeated keyword the last readable line
// wins. A keyword whose numbers cannot all be read leaves its flag and values as they were.
std::optional<Irf_Template> Irf_Template_From_Lines(const std::vector<std::string>& lines,
                                                    int ireso) {
  if (lines.empty()) return std::nullopt;
  Irf_Template t;
  t.ireso = ireso;
  t.title = Trim_Left(Trim_Right(lines.front().substr(0, 150)));
  int points_read = 0;
  // Starts at 1 because the first line is the title, whatever it holds.
  for (std::size_t k = 1; k < lines.size(); ++k) {
    // Trimming on the left puts the keyword at position 0, which the fixed read offsets below rely
    // on.
    const std::string line = Trim_Right(Trim_Left(lines[k].substr(0, 150)));
    if (line.empty() || line[0] == '!' || line[0] == '#') continue;
    // Five characters cover the longest keywords; shorter ones end at the blank, so "RKK  0.5"
    // gives "RKK  " and then "RKK".
    std::string key = line.substr(0, 5);
    const std::size_t blank = key.find_first_of(" \t");
    if (blank != std::string::npos) key.erase(blank);
    key = Upper(key);
    if (key == "JOBT") {
      const std::string word = Word_From(line, 4);
      t.jobt = true;
      t.job = 0;
      for (std::size_t j = 0; j < Job_Words.size(); ++j)
        if (word == Job_Words[j]) t.job = static_cast<int>(j) + 1;
    } else if (key == "PROF") {
      // The values are read into a copy, so a line that fails halfway, say after the code and one
      // shape, does not leave t partly changed.
      Irf_Template v = t;
      if (Read_From(line, 4, v.profile_code, v.shapes[0], v.shapes[1], v.shapes[2])) {
        t = v;
        t.prof = true;
      }
    } else if (key == "THRG" || key == "TOFRG") {
      // The numbers start right after the keyword: position 4 for THRG, 5 for TOFRG.
      const std::size_t at = key.size();
      std::array<float, 3> r{};
      if (Read_From(line, at, r[0], r[1], r[2])) {
        t.range = r;
        (key == "THRG" ? t.thrg : t.tofrg) = true;
      }
    } else if (key == "WAVE") {
      std::array<float, 3> w{};
      if (Read_From(line, 4, w[0], w[1], w[2])) {
        t.wavelengths = w;
        t.wave = true;
      }
    } else if (key == "CTHM") {
      float v = 0.0f;
      if (Read_From(line, 4, v)) {
        t.cthm_value = v;
        t.cthm = true;
      }
    } else if (key == "RKK") {
      float v = 0.0f;
      if (Read_From(line, 3, v)) {
        t.rkk_value = v;
        t.rkk = true;
      }
    } else if (key == "ASYM") {
      std::array<float, 2> a{};
      if (Read_From(line, 4, a[0], a[1])) {
        t.asym_values = a;
        t.asym = true;
      }
    } else if (key == "GEOM") {
      const std::string word = Word_From(line, 4);
      t.geom = true;
      for (std::size_t j = 0; j < Geometry_Words.size(); ++j) {
        if (word != Geometry_Words[j]) continue;
        t.geometry = static_cast<int>(j) + 1;
        t.geometry_value = 0.0f;
        // Offsets in the trimmed line: "GEOM PSD " is 9 characters long, "GEOM SYNC " 10. For a
        // bare "GEOM SYNC" the offset is past the end, the read fails and the value stays 0.
        const std::size_t at = word == "PSD" ? 9 : 10;
        if (word == "SYNC" || word == "TRMF" || word == "PSD") {
          float v = 0.0f;
          if (Read_From(line, at, v)) t.geometry_value = v;
        }
      }
    } else if (key == "D2TOF") {
      std::array<float, 2> d{};
      // With the one-value form d[1] stays 0, so a second number on the line is not kept.
      if (ireso == Data_Model::Resolution_Kind::Tof_Shifts ? Read_From(line, 5, d[0], d[1])
                                                           : Read_From(line, 5, d[0])) {
        t.d2tof_values = d;
        t.d2tof = true;
      }
    } else if (key == "TWOTH") {
      float v = 0.0f;
      if (Read_From(line, 5, v)) {
        t.bank_angle = v;
        t.twoth = true;
      }
    } else if (key == "SIGMA" || key == "GAMMA") {
      std::array<float, 3> s{};
      if (Read_From(line, 5, s[0], s[1], s[2])) {
        (key == "SIGMA" ? t.sigma_values : t.gamma_values) = s;
        (key == "SIGMA" ? t.sigma : t.gamma) = true;
      }
    } else if (key == "D2TOT" || key == "ALFBE" || key == "ALFBT") {
      std::array<float, 4> s{};
      if (Read_From(line, 5, s[0], s[1], s[2], s[3])) {
        (key == "D2TOT" ? t.d2tot_values : key == "ALFBE" ? t.alfbe_values : t.alfbt_values) = s;
        (key == "D2TOT" ? t.d2tot : key == "ALFBE" ? t.alfbe : t.alfbt) = true;
      }
    } else {
      // Lines without a known keyword are told apart only by how many numbers they hold: one is
      // the point count, three a point, six a row. Any other count, including -1 for unreadable
      // text, is skipped without being counted in passed_over.
      std::array<float, 8> v{};
      const int count = Count_Numbers(line, v);
      if (count == 1) {
        const std::optional<int> n = ORBX_Numerics::Truncated_Int(v[0]);
        if (!n) {
          t.refused_line = static_cast<int>(k) + 1;
          return t;
        }
        // The count is the one stated in the file, not the number of points read, and is forced
        // into range: -3 becomes 0 and 75 becomes 60.
        t.point_count = std::clamp(*n, 0, Irf_Max_Points);
      } else if (count == 3) {
        // The first 60 points are kept.
        if (points_read < Irf_Max_Points) {
          for (int c = 0; c < 3; ++c)
            t.points[static_cast<std::size_t>(points_read)][static_cast<std::size_t>(c)] =
                v[static_cast<std::size_t>(c)];
          ++points_read;
        } else {
          // Surplus points and surplus rows add to the same counter.
          ++t.passed_over;
        }
      } else if (count == 6) {
        if (t.row_count < Irf_Max_Rows) {
          for (int c = 0; c < 6; ++c)
            t.rows[static_cast<std::size_t>(t.row_count)][static_cast<std::size_t>(c)] =
                v[static_cast<std::size_t>(c)];
          ++t.row_count;
        } else {
          ++t.passed_over;
        }
        t.rows_present = true;
      }
    }
  }
  return t;
}

// There are three outcomes: the value, 0 when the word is absent or is not followed by exactly one
// number, and empty when Truncated_Int refuses the number. "Test ireso 5" is cut to "ireso 5",
// then to "5", and gives 5; "ireso 5 2" gives 0.
std::optional<int> Irf_Ireso_Of_Line(std::string_view line) {
  const std::size_t at = line.find("ireso");
  if (at == std::string_view::npos) return 0;
  std::string rest(line.substr(at));
  ORBX_Text::Cut_First_Word(rest);
  std::array<float, 8> v{};
  return Count_Numbers(rest, v) == 1 ? ORBX_Numerics::Truncated_Int(v[0]) : 0;
}

std::optional<int> Read_Irf_Ireso(const std::string& file_name) {
  const std::vector<std::string> lines = Read_File_Lines(file_name, 150);
  // A file that yields no lines gives 0, the same as a first line without the word.
  return lines.empty() ? 0 : Irf_Ireso_Of_Line(lines.front());
}

std::string Irf_Ireso_Refusal(const std::string& file_name) {
  return "The resolution file " + file_name + ", line 1: the IRESO value is out of range";
}

std::string Irf_Point_Count_Refusal(const std::string& file_name, int line) {
  return "The resolution file " + file_name + ", line " + std::to_string(line) +
         ": the number of points is out of range";
}

}  // namespace Zintor
