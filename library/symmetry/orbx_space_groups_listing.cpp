// ORBX_Space_Groups: the listings of a group, of its special positions and
// of an operator with its tabulated symbols.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "orbx_space_groups_internal.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/orbx_numerics.h"
#include "text_math/orbx_text.h"

namespace ORBX_Space_Groups {

using namespace Internal;

// ===========================================================================
// Listings
// ===========================================================================

namespace {

// Lines of the operator list of the short form.
constexpr int Max_Listing_Lines = 192;
// The letter column of the special positions.
constexpr std::size_t Site_Width = 12;

// A text blank-padded to a field width (a longer one is kept whole).
std::string Padded(std::string_view s, std::size_t width) {
  return ORBX_Kit::Padded_To_Width(s, std::max(width, s.size()));
}

// One record on the unit.
void Put(int lun, std::string_view line) { File_Units::Write_Line(lun, line); }

// Lists entries two per line, in columns 1-50 and 51-100; an entry too long
// for its half line keeps its line to itself, so that nothing is cut or
// overwritten.  Lines are padded to 100 columns when full is true.
std::vector<std::string> Two_Per_Line(const std::vector<std::string>& entries, bool full) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string& e = entries[i];
    if (i % 2 == 0) {
      line = e;
      continue;
    }
    if (line.size() > 50) {
      lines.push_back(line);
      line.clear();
    }
    line = Format_IO::Write("(a,t51,a)", line, e);
    lines.push_back(line);
    line.clear();
  }
  lines.push_back(line);  // the last line, empty after an even count
  for (std::string& l : lines) {
    if (full)
      l.resize(std::max<std::size_t>(l.size(), 100), ' ');
    else
      l = std::string(Trim_Right(l));
  }
  return lines;
}

}  // namespace

void Write_SpaceGroup_Info(const SpaceGroup_Record& SpG, std::optional<int> Lun, bool Full) {
  const int lun = Lun.value_or(File_Units::Stdout_Unit);
  // The element symbols of the full form leave the error state as it was.
  const Kept_Error_State kept;
  Put(lun, "");
  Put(lun, "");
  Put(lun, "        Information on Space Group: ");
  Put(lun, "        --------------------------- ");
  Put(lun, "");
  auto text_line = [&](std::string_view label, std::string_view value) {
    File_Units::Write(lun, "(a,a)", label, Trim_Right(value));
  };
  auto number_line = [&](std::string_view label, int value) {
    File_Units::Write(lun, "(a,i3)", label, value);
  };
  number_line(" =>  Number of Space group: ", SpG.Group_Number);
  text_line(" => Hermann-Mauguin Symbol: ", SpG.HM_Symbol);
  text_line(" =>            Hall Symbol: ", SpG.Hall_Symbol);
  text_line(" =>   Table Setting Choice: ", SpG.Setting_Choice);
  text_line(" =>           Setting Type: ", SpG.Setting_Type);
  text_line(" =>         Crystal System: ", SpG.Crystal_System);
  text_line(" =>             Laue Class: ", SpG.Laue_Class);
  text_line(" =>            Point Group: ", SpG.Point_Group);
  text_line(" =>        Bravais Lattice: ", SpG.Lattice_Letter);
  text_line(" =>         Lattice Symbol: ", SpG.Lattice_Symbol);
  number_line(" => Reduced Number of S.O.: ", SpG.Reduced_Count);
  number_line(" =>   General multiplicity: ", SpG.Multiplicity);
  text_line(" =>         Centrosymmetry: ", SpG.Centrosymmetry_Text);
  number_line(" => Generators (exc. -1&L): ", SpG.Generator_Count);
  File_Units::Write(lun, "(a,f6.3,a,f6.3)", " =>        Asymmetric unit: ", SpG.Asym_Unit[0][0],
                    " <= x <= ", SpG.Asym_Unit[1][0]);
  File_Units::Write(lun, "(28x,f6.3,a,f6.3)", SpG.Asym_Unit[0][1],
                    " <= y <= ", SpG.Asym_Unit[1][1]);
  File_Units::Write(lun, "(28x,f6.3,a,f6.3)", SpG.Asym_Unit[0][2],
                    " <= z <= ", SpG.Asym_Unit[1][2]);
  if (SpG.Centrosymmetry_Code == 0) {
    std::string t;
    ORBX_Text::Translation_Fraction_Text(SpG.Inversion_Centre, t);
    text_line(" =>              Centre at: ", t);
  }
  if (SpG.Lattice_Letter == "Z" || Full) {
    if (SpG.Lattice_Letter == "Z")
      number_line(" => Non-conventional Centring vectors:", SpG.Centring_Count);
    else
      number_line(" => Centring vectors:", SpG.Centring_Count - 1);
    std::vector<std::string> entries;
    const int nc = std::min<int>(SpG.Centring_Count, static_cast<int>(SpG.Centring_Vectors.size()));
    for (int j = 1; j < nc; ++j) {
      std::string t;
      ORBX_Text::Translation_Fraction_Text(SpG.Centring_Vectors[static_cast<std::size_t>(j)], t);
      entries.push_back(Format_IO::Write("(a,i2,2a)", " => Latt(", j, "): ", Trim_Right(t)));
    }
    for (const std::string& l : Two_Per_Line(entries, true)) Put(lun, l);
  }
  const int nops = std::min<int>(SpG.Multiplicity, static_cast<int>(SpG.Operator_Texts.size()));
  if (!Full) {
    Put(lun, "");
    Put(lun, " => List of S.O. without inversion and lattice centring translations");
    std::vector<std::string> entries;
    const int nr = std::min(SpG.Reduced_Count, nops);
    for (int i = 0; i < nr; ++i)
      entries.push_back(
          Format_IO::Write("(a,i3,2a)", " => SYMM(", i + 1,
                           "): ", Trim_Right(SpG.Operator_Texts[static_cast<std::size_t>(i)])));
    std::vector<std::string> lines = Two_Per_Line(entries, false);
    // The list holds at most 191 full lines; the 192nd says that it was cut.
    if (lines.size() > static_cast<std::size_t>(Max_Listing_Lines - 1)) {
      lines.resize(static_cast<std::size_t>(Max_Listing_Lines));
      lines.back() = "   <= Maximum number of lines exhausted!";
    }
    for (const std::string& l : lines) Put(lun, l);
    return;
  }
  Put(lun, "");
  Put(lun, " => List of all Symmetry Operators and Symmetry Symbols");
  for (int i = 0; i < nops; ++i) {
    const std::string& text = SpG.Operator_Texts[static_cast<std::size_t>(i)];
    Int_Matrix3 w{};
    Real_Vector3 t{};
    Parse_Operator_Text(text, 1, w, &t, false);
    std::string symbol;
    Symmetry_Element_Symbol(w, t, symbol);
    const std::string head =
        Format_IO::Write("(a,i3,2a)", " => SYMM(", i + 1, "): ", Trim_Right(text));
    // The symbol starts in column 50, or after the text when that is longer.
    if (head.size() < 49)
      File_Units::Write(lun, "(a,t50,2a)", head, "Symbol: ", Trim_Right(symbol));
    else
      File_Units::Write(lun, "(a,1x,2a)", head, "Symbol: ", Trim_Right(symbol));
  }
  if (SpG.Special_Positions.Orbit_Count != 0)
    Write_Wyckoff_Positions(SpG.Special_Positions, SpG.HM_Symbol, lun, std::nullopt);
}

void Write_Wyckoff_Positions(const Wyckoff_Orbits& Wyckoff, std::string_view Symbol,
                             std::optional<int> Lun, std::optional<bool> Sort) {
  const int n = std::min(Wyckoff.Orbit_Count, Max_Wyckoff_Orbits);
  if (n == 0) return;
  const int lun = Lun.value_or(File_Units::Stdout_Unit);
  std::vector<int> order;
  for (int k = 1; k <= std::max(n, 0); ++k) order.push_back(k);
  if (Sort && *Sort && n > 0) {
    std::vector<int> keys;
    for (int k = 0; k < n; ++k)
      keys.push_back(Wyckoff.Orbits[static_cast<std::size_t>(k)].Position_Count);
    std::vector<int> sorted;
    ORBX_Numerics::Counting_Sort_Indices(keys, n, order,
                                         sorted);  // equal counts keep their table order
    order = sorted;
  }
  Put(lun, "");
  Put(lun, " => Special Wyckoff Positions for " + std::string(Trim_Right(Symbol)));
  Put(lun, " ");
  Put(lun, "    Multp     Site        Representative Coordinates (centring translations excluded)");
  if (n < 0) return;
  static constexpr std::string_view letters = "abcdefghijklmnopqrstuvwxyz";
  for (int k = n; k >= 1; --k) {
    const Wyckoff_Orbit& o =
        Wyckoff.Orbits[static_cast<std::size_t>(order[static_cast<std::size_t>(k - 1)] - 1)];
    std::string mult = Format_IO::Write("(i3)", o.Orbit_Multiplicity);
    std::string site = Padded(std::string(1, letters[static_cast<std::size_t>(k - 1)]), Site_Width);
    const int lines = (std::max(o.Position_Count, 0) + 2) / 3;
    for (int L = 0; L < lines; ++L) {
      auto position = [&](int i) -> const std::string& {
        static const std::string blank;
        return i < Max_Orbit_Positions ? o.Positions[static_cast<std::size_t>(i)] : blank;
      };
      const std::string& p1 = position(3 * L);
      const std::string& p2 = position(3 * L + 1);
      const std::string& p3 = position(3 * L + 2);
      if (p1.size() < 20 && p2.size() < 20) {
        // The texts at their full 40-character width.
        constexpr std::size_t w = Wyckoff_Orbit::Position_Width;
        File_Units::Write(lun, "(4x,a3,t15,a,t30,a,t50,a,t70,a)", mult, site, Padded(p1, w),
                          Padded(p2, w), Padded(p3, w));
      } else {
        // Long texts: each position after the previous one, never over it.
        std::string line = Format_IO::Write("(4x,a3,t15,a,t30,a)", mult, site, p1);
        for (const auto& [column, p] : {std::pair<int, const std::string*>{50, &p2}, {70, &p3}}) {
          const int col = std::max<int>(column, static_cast<int>(Trim_Right(line).size()) + 2);
          line = Format_IO::Write("(a,t" + std::to_string(col) + ",a)", line, *p);
        }
        Put(lun, line);
      }
      mult = "   ";
      site = std::string(Site_Width, ' ');
    }
    Put(lun, " ");
  }
}

// ===========================================================================
// Operator line with the tabulated symbols and a magnetic phase
// ===========================================================================

namespace {

// The fields of the line: the operator text, the Seitz symbol and the
// moment text (its significant part on cubic and on hexagonal axes).
constexpr std::size_t Operator_Field_Width = 35;
constexpr std::size_t Seitz_Width = 40;
constexpr std::size_t Cubic_Moment_Width = 13;
constexpr std::size_t Hexagonal_Moment_Width = 19;

}  // namespace

void Write_Operator_Symbols(int Lun, int N, const Int_Matrix3& W, const Real_Vector3& T,
                            float Phase, bool Long) {
  Reset_Symmetry_Error();
  const int c = Catalogue_Entry_By_Axes(W);
  std::string element, h_number, moment, seitz(Seitz_Width, ' ');
  if (c != 0) {
    const Rotation_Texts& r = Operation_Of_Entry(c);
    element = std::string(r.Element);
    h_number = std::string(r.H_Number);
    moment = std::string(r.Moment).substr(
        0, Hexagonal_Axes_Flag ? Hexagonal_Moment_Width : Cubic_Moment_Width);
    Operator_Braces_Text(Operation_Number(c), T, seitz);
  }
  const std::string text = Cut_Text(Operator_To_Text(W, T), Operator_Field_Width);
  File_Units::Write_Line(
      Lun, Format_IO::Write("(i4,8a)", N, " :: ", std::string(Trim_Right(element)),
                            " :: ", std::string(Trim_Right(h_number)), " :: ", text,
                            " :: ", std::string(Trim_Right(Cut_Text(seitz, Seitz_Width)))));
  if (Long)
    File_Units::Write_Line(Lun, Format_IO::Write("(a,i2,a,a,a,f12.4)", "      (", N, "): ", moment,
                                                 " MPhas: ", Phase));
}

}  // namespace ORBX_Space_Groups
