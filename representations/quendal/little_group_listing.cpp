// The listing of G_k and its irreps: the operators brought into the cell
// with their matrices, the symbolic table, the phase constants; then the
// determinants and characters that the later stages read.
#include <cmath>

#include "little_group.h"
#include "quendal_analysis_internal.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/orbx_numerics.h"
#include "text_math/orbx_text.h"
#include "text_math/orbx_vector_algebra.h"

namespace Quendal {

namespace SG = ORBX_Space_Groups;
using ORBX_Numerics::Real_Near_Integer;
using ORBX_Numerics::Real_Near_Zero;

namespace {

constexpr std::array<float, 11> Fraction_Values = {0.5f,  1.0f / 3, 2.0f / 3, 0.25f, 0.75f, 1.0f / 6,
                                                   5.0f / 6, 0.125f, 0.375f, 0.625f, 0.875f};
// The fraction texts are joined without separators and each takes three characters, so text f
// starts at 3 * f and goes with letter f. Text 3 is characters 9 to 11, 1/4, with the letter s. A
// change to one list must keep the other in step.
constexpr std::string_view Fraction_Texts = "1/21/32/31/43/41/65/61/83/85/87/8";
constexpr std::string_view Fraction_Letters = "pqrstuvwxyz";

// Writes a number through a Fortran format built from width and decimals, here (f8.4) for w = 8
// and d = 4. The result is padded on the left, which is why callers strip blanks where a compact
// text is wanted.
std::string F(double v, int w, int d) {
  return Format_IO::Write("(f" + std::to_string(w) + "." + std::to_string(d) + ")", v);
}
std::string I(int v, int w) { return Format_IO::Write("(i" + std::to_string(w) + ")", v); }

// The symbol has exactly two characters, a blank or minus sign and then a letter. Register_Phase
// and the symbolic table both depend on that width.
struct Phase_Symbol {
  float phase;
  std::string symbol;
};

// Gathered while the operators are listed, then read by the two listing functions that follow.
// letters_used also counts letters passed over because a phase received i or the letter of its
// opposite, so it can differ from the number of distinct letters shown.
struct Listing_Tables {
  std::vector<std::string> symmetry, seitz;
  std::vector<Phase_Symbol> phases;
  std::size_t letters_used = 0;
};

// Writes a complex matrix element as compact text, choosing the form by whether each part is zero,
// whole or fractional: 1, i, 1+i, 0.5000+0.8660i. A coefficient of 1 before i is left out.
std::string Element_Text(float re, float im) {
  std::string t;
  const bool re_int = Real_Near_Integer(re), re_zero = Real_Near_Zero(re);
  if (Real_Near_Zero(im)) {
    t = re_int ? std::to_string(Nint(re)) : F(re, 8, 4);
  } else if (!Real_Near_Integer(im)) {
    // An imaginary part that is no integer is written as its value
    // (0.7071i, 1-0.5000i, 0.5000+0.8660i).
    const std::string i_part = F(im, 8, 4) + "i";
    // Only a positive imaginary part needs a sign added, since a negative number brings its own.
    // The same holds in the whole-number cases below.
    if (re_zero)
      t = i_part;
    else
      t = (re_int ? I(Nint(re), 4) : F(re, 8, 4)) + (im > 0.0f ? "+" : "") + i_part;
  } else if (im > 0.0f) {
    if (re_int && !re_zero)
      t = I(Nint(re), 4) + "+" + (Nint(im) == 1 ? std::string("i") : I(Nint(im), 4) + "i");
    else if (re_zero)
      t = Nint(im) == 1 ? std::string("i") : std::to_string(Nint(im)) + "i";
    else
      t = F(re, 8, 4) + "+" + F(im, 8, 4) + "i";
  } else {
    if (re_int && !re_zero)
      t = I(Nint(re), 4) + (Nint(im) == -1 ? std::string("-i") : I(Nint(im), 4) + "i");
    else if (re_zero)
      t = Nint(im) == -1 ? std::string("-i") : std::to_string(Nint(im)) + "i";
    else
      t = F(re, 8, 4) + " " + F(im, 8, 4) + "i";
  }
  // The pieces were written with fixed widths, so inner blanks are squeezed out at the end: "1" in
  // four columns followed by "+i" becomes "1+i".
  t = ORBX_Kit::Without_Blanks(t);
  // The blank goes by the sign of Im even when Im is near zero: a tiny
  // element printed as "0" keeps the column of its row.
  const bool lead = (Real_Near_Zero(im) && re >= 0.0f) || (im > 0.0f && (re >= 0.0f || re_zero)) ||
                    (im < 0.0f && re > 0.0f);
  // The leading blank stands where a minus sign would be, which keeps positive and negative
  // elements aligned.
  return lead ? " " + t : t;
}

// Gives a phase, in fractions of a turn, a symbol unless one within 0.001 is already listed. It
// returns false with a message when the table or the letters run out.
bool Register_Phase(float p, Listing_Tables& tab, std::string& message) {
  for (const Phase_Symbol& q : tab.phases)
    if (std::fabs(q.phase - p) < 0.001f) return true;
  if (tab.phases.size() >= static_cast<std::size_t>(Max_Phase_Symbols) ||
      tab.letters_used >= Phase_Letters.size()) {
    message = "More distinct phases in the irreps of G_k than the symbolic table holds (" +
              std::to_string(Phase_Letters.size()) + " letters, " + std::to_string(Max_Phase_Symbols) +
              " phases)";
    return false;
  }
  std::string sym = std::string(" ") + Phase_Letters[tab.letters_used++];
  // A quarter and three quarters of a turn are plain i and -i. The letter taken above stays used
  // all the same.
  if (std::fabs(p - 0.25f) < 0.001f) sym = " i";
  if (std::fabs(p - 0.75f) < 0.001f) sym = "-i";
  // Phases half a turn apart differ only in sign, so the new one takes the letter of the earlier
  // one with the other sign. If 0.125 has the letter b, 0.625 becomes -b.
  for (const Phase_Symbol& q : tab.phases)
    if (std::fabs(std::fabs(q.phase - p) - 0.5f) <= 0.001f) {
      sym = (q.symbol[0] == '-' ? std::string(" ") : std::string("-")) + q.symbol[1];
      break;
    }
  tab.phases.push_back({p, sym});
  return true;
}

// Builds a short symbol of at most 15 characters from the operator text and the rotation text,
// with one code per translation component. From "x+1/2,y,z" and a rotation text "2(0,0,1)" comes
// {2_001|p00}.
std::string Seitz_Symbol(const std::string& op_text, const std::string& rot_text) {
  const auto c1 = op_text.find(',');
  const auto c2 = op_text.rfind(',');
  std::array<std::string, 3> comp;
  // Two commas are needed to split the text. Otherwise the whole text counts as the first
  // component and the other two get the code 0.
  if (c1 != std::string::npos && c2 != c1) {
    comp = {op_text.substr(0, c1), op_text.substr(c1 + 1, c2 - c1 - 1), op_text.substr(c2 + 1)};
  } else {
    comp = {op_text, "", ""};
  }
  std::string codes;
  for (std::string& c : comp) {
    c = Trimmed(c).substr(0, 12);
    std::string code = " 0";
    const auto slash = c.find('/');
    // A fraction is recognised only with a sign and one digit before the slash and a digit after
    // it: in "x+1/2" the four characters are "+1/2". The bounds keep both substr calls inside the
    // text. A component without such a fraction, or with one not in the list, keeps the code 0.
    if (slash != std::string::npos && slash >= 2 && slash + 1 < c.size()) {
      const std::string four = c.substr(slash - 2, 4);
      const std::string_view last3 = std::string_view(four).substr(1, 3);
      for (std::size_t f = 0; f < 11; ++f)
        if (last3 == Fraction_Texts.substr(3 * f, 3)) {
          code = std::string(1, four[0] == '+' ? ' ' : four[0]) + Fraction_Letters[f];
          break;
        }
    }
    codes += code;
  }
  // The rotation name ends at "->". When the arrow is absent, find returns npos and the minimum
  // takes the whole text.
  std::string name = rot_text.substr(0, std::min(rot_text.size(), rot_text.find("->")));
  name = Trimmed(name);
  if (const auto o = name.find('('); o != std::string::npos) {
    name[o] = '_';
    if (const auto cl = name.find(')'); cl != std::string::npos) name[cl] = ' ';
    for (int n = 0; n < 2; ++n)
      if (const auto cm = name.find(','); cm != std::string::npos) name[cm] = ' ';
  }
  std::string s = "{" + ORBX_Kit::Without_Blanks(name) + "|" + ORBX_Kit::Without_Blanks(codes) + "}";
  return s.substr(0, 15);
}

// Prints the matrices side by side, one column per operator, with phases shown as letters. It
// needs the phases already corrected and registered by List_Gk_Irreps, because it only looks
// symbols up and adds none.
void List_Symbolic_Irreps(int lun, const Little_Group_Store& st, const Listing_Tables& tab) {
  auto W = [&](const std::string& s) { File_Units::Write_Line(lun, s); };
  const int n = st.Gk_Count;
  const std::string D(static_cast<std::size_t>(14 * (n + 1)), '-');
  W("");
  W("");
  W("    " + std::string(77, '='));
  W("    Writing of Irreps matrices in symbolic form:  Module:Phase (fractions of 2pi)");
  W("    Numeric values of symbols a,b,c,d, ... are given at the end of the table     ");
  W("    " + std::string(77, '='));
  W("   ");
  W("   In this section the translations associated to Seitz symbols are simplified as");
  std::string l1 = "      ", l2 = "      ";
  for (std::size_t f = 0; f < 11; ++f) {
    l1 += std::string(Fraction_Texts.substr(3 * f, 3)) + "  ";
    l2 += std::string("  ") + Fraction_Letters[f] + "  ";
  }
  W(l1);
  W(l2);
  W("   ");
  W("    The rotational part of Seitz symbols contains information about the orientation as ");
  W("   defined in Mirtond. The international symbols may be truncated (for format reasons) in");
  W("   the table below. The complete international symbols can be found in the previous list.");
  W(D);
  W("  Ireps               Symmetry operators ->");
  std::string h1 = "    v     ", h2 = "    v     ", h3 = "    v     ";
  for (int i = 0; i < n; ++i) {
    h1 += Padded(tab.symmetry[static_cast<std::size_t>(i)], 14);
    h2 += Padded(tab.seitz[static_cast<std::size_t>(i)], 14);
    h3 += "   Symm(" + I(i + 1, 2) + ")   ";
  }
  W(h1);
  W(h2);
  W(h3);
  W(D);
  for (int j = 0; j < st.Irrep_Count; ++j) {
    const int d = st.Irrep_Dimension[static_cast<std::size_t>(j)];
    W("");
    W("");
    // Larger irreps get a note instead of a matrix, and the loop goes on with the next one.
    if (d > Max_Listed_Dim) {
      W(" IRrep(" + I(j + 1, 2) + "): of dimension " + std::to_string(d) +
        ", above 6: not shown in symbolic form");
      continue;
    }
    // Field width per element, chosen so that a matrix row and its two trailing blanks fill the 14
    // characters of a heading column. For d = 1, 2, 3 and 4 the width is 12, 6, 4 and 3, so d * w
    // + 2 is 14 each time.
    const int w = 11 / d + 1;
    const int nn = (11 / d) / 2 + 1;
    std::vector<std::string> rows(static_cast<std::size_t>(d));
    for (int r = 0; r < d; ++r) {
      std::string& line = rows[static_cast<std::size_t>(r)];
      for (int i = 0; i < n; ++i) {
        for (int c = 0; c < d; ++c) {
          const auto a = static_cast<std::size_t>(r * d + c);
          const float m = st.Irrep_Modulus[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)][a];
          const float p = st.Irrep_Phase[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)][a];
          const float re = static_cast<float>(std::cos(2.0 * M_PI * p) * m);
          const float im = static_cast<float>(std::sin(2.0 * M_PI * p) * m);
          std::string e;
          // Only an element with an imaginary part is written by symbol, real ones appear as
          // numbers. The symbol stays "?" if no listed phase lies within 0.001.
          if (!Real_Near_Zero(im)) {
            std::string sym = " ?";
            for (const Phase_Symbol& q : tab.phases)
              if (std::fabs(q.phase - p) < 0.001f) {
                sym = q.symbol;
                break;
              }
            // A whole modulus is left out and the symbol stands alone. Otherwise the modulus comes
            // first with one decimal, so 0.7071 appears as 0.7 followed by a colon and the symbol.
            if (Real_Near_Integer(m))
              e = Format_IO::Write("(a" + std::to_string(nn) + ")", std::string(static_cast<std::size_t>(std::max(0, nn - 2)), ' ') + sym);
            else
              e = F(m, 4, 1) + ":" + sym;
          } else if (Real_Near_Integer(re)) {
            e = I(Nint(re), nn);
          } else {
            e = F(re, 6, 3);
          }
          // The element fills its field of w characters; a longer text
          // keeps its first w characters.
          line += Padded(e, static_cast<std::size_t>(w));
        }
        line += "  ";
      }
    }
    // The label takes 11 characters, the same as the blanks before the later rows, so the rows of
    // a matrix stay aligned.
    W(" IRrep(" + I(j + 1, 2) + "):" + Right_Trimmed(rows[0]));
    for (int r = 1; r < d; ++r) W("           " + Right_Trimmed(rows[static_cast<std::size_t>(r)]));
  }
}

// Explains the letters of the symbolic table: for each phase its value, its cosine and sine, and a
// fraction text. A phase of 0.125 gives (0.70711, 0.70711).
void List_Phase_Constants(int lun, const Real_Vector3& k, const Listing_Tables& tab) {
  auto W = [&](const std::string& s) { File_Units::Write_Line(lun, s); };
  W(" ");
  W(" ");
  W(" " + std::string(62, '-'));
  W(" List of constants and phase factors defined in the above table");
  W(" " + std::string(62, '-'));
  W(" ");
  File_Units::Write(lun, "(a,3(f8.5,a))", " The propagation vector is k=(", k[0], ",", k[1], ",", k[2], ")");
  for (const Phase_Symbol& q : tab.phases) {
    std::string text;
    ORBX_Text::Number_Fraction_Text(q.phase, text);
    // The sign of a positive fraction is blanked and then trimmed away, so 1/8 is shown without a
    // plus.
    if (!text.empty() && text[0] == '+') text[0] = ' ';
    text = Trimmed(text);
    const double c = std::cos(2.0 * M_PI * static_cast<double>(q.phase));
    const double s = std::sin(2.0 * M_PI * static_cast<double>(q.phase));
    File_Units::Write(lun, "(a,f8.5,a,2(f8.5,a),a)", Padded("  Phase factor: " + q.symbol + " = exp{2.pi.i.", 32),
                      q.phase, "} = (", c, ",", s, ")     Exponent(fraction 2pi) = ", text);
  }
}

}  // namespace

// Lists G_k and its irreps and changes the store as it goes. The first pass reduces the
// translations, corrects the matrix phases to match and collects the phase symbols. The symbolic
// listing needs that table complete, and the characters at the end need the corrected phases. If
// it returns false, lines have been written and part of the store may already be changed.
bool List_Gk_Irreps(int lun, const Real_Vector3& k, Little_Group_Store& st, std::string& message) {
  auto W = [&](const std::string& s) { File_Units::Write_Line(lun, s); };
  W("");
  W(" " + std::string(58, '-') + " ");
  File_Units::Write(lun, "(a,i3)", " => Number of elements of G_k: ", st.Gk_Count);
  File_Units::Write(lun, "(a,i3)", " => Number of irreducible representations of G_k: ", st.Irrep_Count);
  std::string dims = " => Dimensions: ";
  for (std::size_t j = 0; j < st.Irrep_Dimension.size(); ++j) {
    // The list of dimensions breaks after 20 entries, and the next line starts with 16 blanks to
    // stand below the first entry.
    if (j > 0 && j % 20 == 0) {
      W(dims);
      dims = std::string(16, ' ');
    }
    dims += I(st.Irrep_Dimension[j], 2);
  }
  W(dims);
  W("");
  W(" => Symmetry elements of G_k and irreps:");
  W("    Symmetry elements reduced to the standard form (positive translations < 1) ");
  W("    The matrices of IRreps have been multiplied by the appropriate phase factor");
  W("");

  Listing_Tables tab;
  const auto n = static_cast<std::size_t>(st.Gk_Count);
  tab.symmetry.resize(n);
  tab.seitz.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    // A reference on purpose: the reduced translation is what stays in the store and what the
    // operator text is made from.
    Real_Vector3& t = st.Gk_Translation[i];
    // Counts the unit steps added to each component: -0.5 becomes 0.5 with a count of 1, and 1.25
    // becomes 0.25 with a count of -1.
    std::array<int, 3> s{};
    for (std::size_t c = 0; c < 3; ++c) {
      // The loops below move by 1 at a time. An infinite value would never end them, nor would one
      // so large that adding 1 no longer changes a float.
      if (!std::isfinite(t[c]) || std::fabs(t[c]) > 1e6f) {
        message = "A translation of an operator of G_k is out of range";
        return false;
      }
      while (t[c] < 0.0f) t[c] += 1.0f, ++s[c];
      while (t[c] >= 1.0f) t[c] -= 1.0f, --s[c];
    }
    // Moving an operator by the lattice vector s multiplies its matrices by exp(2 pi i k.s). With
    // k = (0.5, 0, 0) and s = (1, 0, 0) the factor is half a turn, so the matrices change sign.
    // This replaces the value stored earlier for the element.
    st.Gk_Phase_Factor[i] = k[0] * static_cast<float>(s[0]) + k[1] * static_cast<float>(s[1]) +
                            k[2] * static_cast<float>(s[2]);
    std::string text = SG::Operator_To_Text(st.Gk_Rotation[i], t);
    st.Gk_Operator_Text[i] = text;
    std::string rot;
    SG::Rotation_H_Number_Text(st.Gk_Rotation[i], rot);
    // Padding keeps the columns of the listing aligned. Seitz_Symbol is not disturbed by it, as it
    // trims the name it cuts out.
    rot = Padded(rot, 30);
    std::string sym;
    SG::Symbol_Of_Operator_Text(text, sym);
    tab.symmetry[i] = Trimmed(sym);
    tab.seitz[i] = Seitz_Symbol(text, rot);
    File_Units::Write_Line(lun, " -> " + Padded(st.Gk_Name[i], 10) + ":  " + Padded(text, 25) + ": " + rot +
                                  "  Int. symbol: " + tab.symmetry[i]);
    File_Units::Write(lun, "(a,f8.4)", "    Phase factor for correcting input data:", st.Gk_Phase_Factor[i]);
    for (std::size_t j = 0; j < static_cast<std::size_t>(st.Irrep_Count); ++j) {
      const int d = st.Irrep_Dimension[j];
      File_Units::Write(lun, "(a,i2,a)", "    Matrix of IRrep(", static_cast<int>(j + 1), "):");
      auto& mo = st.Irrep_Modulus[j][i];
      auto& ph = st.Irrep_Phase[j][i];
      for (int r = 0; r < d; ++r) {
        std::string row(20, ' ');
        for (int c = 0; c < d; ++c) {
          const auto a = static_cast<std::size_t>(r * d + c);
          // Adds the correction and keeps the fractional part: 0.9 and 0.3 give 11.2 and so 0.2.
          // The sum is taken in double precision and written back, so later steps see the
          // corrected phase.
          const double v = static_cast<double>(ph[a]) + static_cast<double>(st.Gk_Phase_Factor[i]) + 10.0;
          const float p = static_cast<float>(v - std::floor(v));
          ph[a] = p;
          const float im = static_cast<float>(std::sin(2.0 * M_PI * p) * mo[a]);
          const float re = static_cast<float>(std::cos(2.0 * M_PI * p) * mo[a]);
          // Phases of real elements are not registered, since those are printed as numbers and
          // would use up letters for nothing.
          if (std::fabs(im) > 0.001f && !Register_Phase(p, tab, message)) return false;
          row += " " + Right_Trimmed(Element_Text(re, im)) + " ";
        }
        W(row);
      }
    }
  }
  List_Symbolic_Irreps(lun, st, tab);
  List_Phase_Constants(lun, k, tab);

  // Determinants come from the rotation parts, which the reduction of the translations leaves
  // unchanged.
  for (std::size_t i = 0; i < n; ++i)
    st.Gk_Rotation_Determinant[i] = ORBX_Vector_Algebra::Determinant_Int3(st.Gk_Rotation[i]);
  // The characters are taken again as traces of the corrected matrices, because the values stored
  // before belong to the unreduced translations.
  for (std::size_t j = 0; j < static_cast<std::size_t>(st.Irrep_Count); ++j) {
    const int d = st.Irrep_Dimension[j];
    for (std::size_t i = 0; i < n; ++i) {
      float re = 0.0f, im = 0.0f;
      for (int r = 0; r < d; ++r) {
        const auto a = static_cast<std::size_t>(r * d + r);
        const double m = st.Irrep_Modulus[j][i][a], p = st.Irrep_Phase[j][i][a];
        re += static_cast<float>(m * std::cos(2.0 * M_PI * p));
        im += static_cast<float>(m * std::sin(2.0 * M_PI * p));
      }
      // From here on the two character arrays hold the real and imaginary parts, no longer modulus
      // and phase. A character of modulus 2 and phase 0.5 is now stored as -2 and 0, and readers
      // after this function must take it that way.
      st.Character_Modulus[j][i] = re;
      st.Character_Phase[j][i] = im;
    }
  }
  return true;
}

}  // namespace Quendal
