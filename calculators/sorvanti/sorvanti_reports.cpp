// The report texts: the group text, the operators with their symbols, the
// cell metrics, the special Wyckoff positions, the reflection conditions
// and the orbit of a point.
#include <array>
#include <cmath>
#include <string>

#include "calculators/sorvanti/sorvanti.h"
#include "reflections_patterns/orbx_hkl.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_text.h"

namespace Sorvanti {

namespace {

namespace sg = ORBX_Space_Groups;

// Writes the group, cell and orbit data out as plain text in fixed columns. The routines fill a
// local Report line by line and hand its text over at the end; they change neither the group nor
// the cell they are given. Those with an echo argument also collect lines for the standard output,
// which the caller prints. The column positions hold only in a fixed-pitch font.
std::string Trim(std::string_view s) { return std::string(ORBX_Kit::Trim(s)); }

// Lines joined by line feeds, each without its trailing blanks; the text
// is cut at the capacity of the report box.
class Report {
 public:
  void Line(std::string_view line) {
    text_ += ORBX_Kit::Trim_Right(line);
    text_ += '\n';
  }
  void Blank() { text_ += '\n'; }
  // Called once, as the last step, since it moves the text out of the report. With last_line_end
  // false one closing line feed is dropped before the text is cut to Report_Capacity.
  std::string Take(bool last_line_end = true) {
    if (!last_line_end && !text_.empty() && text_.back() == '\n') text_.pop_back();
    if (text_.size() > Report_Capacity) text_.resize(Report_Capacity);
    return std::move(text_);
  }

 private:
  std::string text_;
};

// Writes `text` into the line from column `column` (1-based) on, over what
// stands there, as a tab to that column does.
void Put_At(std::string& line, std::size_t column, std::string_view text) {
  // The line grows with blanks up to the end of the new text: 3 characters at column 5 need a
  // length of 4 + 3 = 7. In a longer line, what stands behind the new text is kept.
  if (line.size() < column - 1 + text.size()) line.resize(column - 1 + text.size(), ' ');
  line.replace(column - 1, text.size(), text);
}

// Row i of two matrices side by side, six blanks apart. Each side has its own format because
// direct and reciprocal values differ in size and need different numbers of decimals.
std::string Rows(const ORBX_Cell::Mat3& left, const char* left_format, const ORBX_Cell::Mat3& right,
                 const char* right_format, int i) {
  return Format_IO::Write(left_format, left[i][0], left[i][1], left[i][2]) + "      " +
         Format_IO::Write(right_format, right[i][0], right[i][1], right[i][2]);
}

}  // namespace

int Listed_Count(const sg::SpaceGroup_Record& g, Operator_Choice choice) {
  switch (choice) {
    case Operator_Choice::Full_List:
      return g.Multiplicity;
    case Operator_Choice::Reduced_Set:
      return g.Reduced_Count;
    case Operator_Choice::No_Centring:
      // With a Reduced_Count of 4, code 1 lists 4 operators and the other codes list 8.
      return g.Centrosymmetry_Code == 1 ? g.Reduced_Count : 2 * g.Reduced_Count;
  }
  return 0;
}

std::string Group_Text(const sg::SpaceGroup_Record& g) {
  Report r;
  r.Line("Setting: " + Trim(g.Setting_Type));
  r.Blank();
  // The first centring vector is skipped and the others are numbered from 1, so a Centring_Count
  // of 2 prints one line, "# 1", from the second entry. A count of 1 prints none.
  for (int i = 2; i <= g.Centring_Count && i <= static_cast<int>(g.Centring_Vectors.size()); ++i) {
    std::string v;
    const auto& c = g.Centring_Vectors[static_cast<std::size_t>(i - 1)];
    const std::array<float, 3> f{c[0], c[1], c[2]};
    ORBX_Text::Vector_Fraction_Text(f, v);
    r.Line(Format_IO::Write("(a,i3,a)", "   Lattice centring vector # ", i - 1, "   " + Trim(v)));
  }
  return r.Take();
}

std::string Group_Text(const Sorvanti_State& s) {
  std::string text = Group_Text(s.Current_Group);
  // The group text already ends with a line feed, so the one added in front leaves an empty line
  // before the note.
  if (!s.Reading_Note.empty()) text += "\n" + s.Reading_Note + "\n";
  return text;
}

std::string Operator_Symbols_Text(const sg::SpaceGroup_Record& g, Operator_Choice choice,
                                  std::vector<std::string>* echo) {
  Report r;
  // The smaller of the two counts keeps the index within Operator_Texts.
  const int n = std::min<int>(Listed_Count(g, choice), static_cast<int>(g.Operator_Texts.size()));
  for (int i = 1; i <= n; ++i) {
    const std::string& op = g.Operator_Texts[static_cast<std::size_t>(i - 1)];
    bool proper = false;
    std::string symbol;
    // Parse_Generators says whether the operator is proper and fills in a symbol; for a proper one
    // Symbol_Of_Operator_Text then supplies the symbol instead.
    sg::Parse_Generators(op, proper, &symbol);
    if (proper) sg::Symbol_Of_Operator_Text(op, symbol);
    std::string line = "SymmOp" + Format_IO::Write("(i4)", i) + ":";
    // "SymmOp", four digits and the colon take columns 1 to 11, so the operator starts at column
    // 14 clear of them. The symbol is written second and covers whatever reaches column 45.
    Put_At(line, 14, ORBX_Kit::Padded_To_Width(op, sg::SpaceGroup_Record::Operator_Text_Width));
    Put_At(line, 45, "Symbol: " + Trim(symbol));
    r.Line(line);
    if (echo) echo->push_back(std::string(ORBX_Kit::Trim_Right(line)));
  }
  // Errors raised while reading the operators are not reported here; the reset keeps them from
  // being taken for the failure of a later call.
  sg::Reset_Symmetry_Error();
  return r.Take(false);
}

std::string Cell_Metrics_Text(const ORBX_Cell::Cell_Type& c) {
  Report r;
  const auto& L = c.lengths;
  const auto& A = c.angles;
  const auto& RL = c.recip_lengths;
  const auto& RA = c.recip_angles;
  r.Line(" => Direct cell parameters:");
  r.Line(Format_IO::Write("(3(a,f12.4))", "         a = ", L[0], "      b = ", L[1],
                          "      c = ", L[2]));
  r.Line(Format_IO::Write("(3(a,f12.3))", "     alpha = ", A[0], "   beta = ", A[1],
                          "  gamma = ", A[2]));
  r.Line(Format_IO::Write("(a,f12.4)", "                        Direct Cell Volume = ", c.volume));
  r.Blank();
  r.Line(" => Reciprocal cell parameters:");
  r.Line(Format_IO::Write("(3(a,f12.6))", "         a*= ", RL[0], "      b*= ", RL[1],
                          "      c*= ", RL[2]));
  r.Line(Format_IO::Write("(3(a,f12.3))", "     alpha*= ", RA[0], "   beta*= ", RA[1],
                          "  gamma*= ", RA[2]));
  r.Line(Format_IO::Write("(a,f12.8)",
                          "                    Reciprocal Cell Volume = ", c.recip_volume));
  r.Blank();
  r.Line(" => Direct and Reciprocal Metric Tensors:");
  r.Line("                   GD                                       GR");
  // The direct tensor is printed with 4 decimals and the reciprocal one with 6. The B-matrix
  // further down is reciprocal, so there the two formats change sides.
  for (int i = 0; i < 3; ++i) r.Line(Rows(c.GD, "(3f12.4)", c.GR, "(3f12.6)", i));
  r.Blank();
  r.Line(c.frame == 'A' ? " =>  Cartesian frame: x // a; y is in the ab-plane; z is x ^ y   "
                        : " =>  Cartesian frame: z // c; y is in the bc-plane; x is y ^ z   ");
  r.Line("     Crystal_to_Orthonormal_Matrix              Orthonormal_to_Crystal Matrix");
  r.Line("              Cr_Orth_cel                               Orth_Cr_cel  ");
  for (int i = 0; i < 3; ++i) r.Line(Rows(c.Cr_Orth_cel, "(3f12.4)", c.Orth_Cr_cel, "(3f12.6)", i));
  r.Blank();
  r.Line("     Busing-Levy B-matrix: Hc=B.H            Inverse of the Busing-Levy B-matrix");
  r.Line("                BL_M                                      BL_Minv  ");
  for (int i = 0; i < 3; ++i) r.Line(Rows(c.BL_M, "(3f12.6)", c.BL_Minv, "(3f12.4)", i));
  return r.Take();
}

std::string Wyckoff_Text(const sg::SpaceGroup_Record& g, std::vector<std::string>* echo) {
  const auto& w = g.Special_Positions;
  // A group without special positions gives an empty text, not even the heading.
  if (w.Orbit_Count <= 0) return {};
  static constexpr std::string_view Letters = "abcdefghijklmnopqrstuvwxyz";
  Report r;
  r.Line("Special Wyckoff Positions for " + Trim(g.HM_Symbol));
  r.Line("    Multp    Site           Representative Coordinates (centring translations excluded)");
  // Runs from the last orbit to the first, so the letters go down to "a", which belongs to orbit
  // 1.
  for (int k = std::min(w.Orbit_Count, sg::Max_Wyckoff_Orbits); k >= 1; --k) {
    const auto& o = w.Orbits[static_cast<std::size_t>(k - 1)];
    if (echo) echo->push_back(Format_IO::Write("(a,i3)", "  Wyck: ", o.Orbit_Multiplicity));
    std::string mult = Format_IO::Write("(i3)", o.Orbit_Multiplicity);
    std::string site =
        ORBX_Kit::Padded_To_Width(Letters.substr(static_cast<std::size_t>(k - 1), 1), 12);
    const int count = std::min(o.Position_Count, sg::Max_Orbit_Positions);
    // Three positions to a line, rounded up: 4 positions take 2 lines, 6 take 2 and 7 take 3.
    for (int line = 0; line < (count + 2) / 3; ++line) {
      std::string text = "    " + mult;
      Put_At(text, 15, site);
      static constexpr std::size_t columns[] = {30, 50, 70};
      for (int j = 0; j < 3; ++j) {
        const int at = 3 * line + j;
        const std::string c =
            at < count ? o.Positions[static_cast<std::size_t>(at)] : std::string();
        // Columns lie 20 apart but each text is padded to 40, so the next one overwrites the end
        // of the one before. Places past the last position are filled with blanks, which Line
        // trims off.
        Put_At(text, columns[j], ORBX_Kit::Padded_To_Width(c, 40));
      }
      r.Line(text);
      // The echo swaps the four leading blanks for two.
      if (echo) echo->push_back("  " + std::string(ORBX_Kit::Trim_Right(text.substr(4))));
      // Multiplicity and site letter stand on the first line of an orbit only; blanks of the same
      // width keep the later lines in their columns.
      mult = "   ";
      site = std::string(12, ' ');
    }
  }
  return r.Take();
}

std::string Extinctions_Text(const sg::SpaceGroup_Record& g) {
  std::vector<std::string> lines(100);
  int count = 0;
  ORBX_Hkl::Search_Extinctions(g, count, lines);
  Report r;
  // The list has room for 100 lines, so the loop stops there even if count is larger.
  for (int i = 0; i < count && i < 100; ++i) r.Line(lines[static_cast<std::size_t>(i)]);
  return r.Take();
}

bool Orbit_Text(const sg::SpaceGroup_Record& g, std::string_view coordinates, std::string& text,
                std::vector<std::string>* echo) {
  sg::Real_Vector3 x{};
  // All three values must be read and be finite before anything is computed; on failure text and
  // echo stay untouched.
  if (Format_IO::Read_List(ORBX_Kit::Cut_To_Width(coordinates, 90), x[0], x[1], x[2]) != 0 ||
      !std::isfinite(x[0]) || !std::isfinite(x[1]) || !std::isfinite(x[2]))
    return false;
  int mult = 0;
  std::vector<sg::Real_Vector3> orbit;
  sg::Point_Orbit(x, g, mult, orbit);
  Report r;
  r.Line("  Equivalent positions of the atom provided in Orbit of an Atom");
  r.Line("  =============================================================");
  r.Blank();
  // Bounded by the size of the orbit as well as by mult, so the index stays valid if the two
  // differ.
  for (int i = 0; i < mult && i < static_cast<int>(orbit.size()); ++i) {
    const auto& p = orbit[static_cast<std::size_t>(i)];
    const std::string line = Format_IO::Write("(i3,a,3f10.6)", i + 1, ": ", p[0], p[1], p[2]);
    r.Line(line);
    if (echo) echo->push_back(line);
  }
  text = r.Take();
  return true;
}

}  // namespace Sorvanti
