// Listings of the reflections module: the description of the asymmetric
// unit, the blocks of reflection conditions and the reflection list with
// structure factors.
#include <algorithm>
#include <climits>
#include <string>

#include "orbx_hkl.h"
#include "orbx_hkl_internal.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"

namespace ORBX_Hkl {

namespace {

using Detail::Laue_Unit;

// Both widths are fixed so that the unit line has the same length for every group: 2 characters of
// opening, 5 of Laue symbol, 3 of closing and 110 of description make 120, before the three blanks
// added on output.
constexpr std::size_t Laue_Field_Width = 5;
constexpr std::size_t Unit_Description_Width = 110;

// Gives exactly width characters. The cut comes first, so a longer text loses its tail, and the
// resize then fills a shorter one with blanks: "-1" at width 5 becomes "-1" and three blanks.
std::string padded(std::string_view s, std::size_t width) {
  std::string t(s.substr(0, width));
  t.resize(width, ' ');
  return t;
}

// The views point at string literals, so they stay valid after the return. None leaves the switch
// and gives an empty text, which the caller pads to a blank field. A unit added to the enum needs
// its own case here, or its description prints blank.
std::string_view description(Laue_Unit unit) {
  switch (unit) {
    case Laue_Unit::Triclinic:
      return "hkl: l >=0    hk0: h >=0    0k0: k >=0";
    case Laue_Unit::Monoclinic_B:
      return "hkl: k >=0, l >=0   hk0: h >=0";
    case Laue_Unit::Monoclinic_C:
      return "hkl: k >=0, l >=0   h0l: h >=0";
    case Laue_Unit::Monoclinic_A:
      return "hkl: h >=0, l >=0   0kl: l >=0";
    case Laue_Unit::Orthorhombic:
      return "hkl: h >=0, k >=0, l >=0";
    case Laue_Unit::Tetragonal_4m:
      return "hkl: h >=0, l >=0 with k >=0 if h =0 and k >0 if h >0";
    case Laue_Unit::Tetragonal_4mmm:
      return "hkl: h >=0, k >=0, l >=0 and h >=k";
    case Laue_Unit::Trigonal_3:
      return "hkl: h+k>0, l>0    hk0: h>0, k>=0";
    case Laue_Unit::Trigonal_3m:
      return "hkl: h >=0  h >=k  and   hhl: h >=0, l >=0";
    case Laue_Unit::Trigonal_31m:
      return "hkl: h >=0, h >=k >0   and  h0l: h >=0, l >=0";
    case Laue_Unit::Rhombohedral_3:
      return "hkl: h >=k, h >l (or h =k =l), h+min(k,l) >=0 with k >l if h+min(k,l) =0";
    case Laue_Unit::Rhombohedral_3m:
      return "hkl: h >=k >=l, h+l >=0 with k >=0 if h+l =0";
    case Laue_Unit::Hexagonal_6m:
      return "hkl: h > 0, k > 0, l >=0   and  0kl: k >=0, l >=0";
    case Laue_Unit::Hexagonal_6mmm:
      return "hkl: h >=0, k >=0, l >=0 with h >=k";
    case Laue_Unit::Cubic_m3:
      return "hkl: h > l, k > l, l >=0  and   hkk: k >=0, h >=k";
    case Laue_Unit::Cubic_m3m:
      return "hkl: h >=0, k >=0, l >=0 with h >=k  and k >=l";
    case Laue_Unit::None:
      break;
  }
  return "";
}

}  // namespace

// Without a unit number the text goes to standard output. The error return comes before the first
// write, so a rejected group leaves no partial output.
void Write_Asymmetric_Unit(const SpaceGroup_Record& group, std::optional<int> unit) {
  const int lun = unit.value_or(File_Units::Stdout_Unit);
  const int n = group.Group_Number;
  // The flag true lets the Laue symbol -31m be recognised for a group whose number is outside the
  // table.
  const Laue_Unit u = Detail::Unit_Of_Group(group, true);
  // Both conditions are needed for the error: a number outside 1..231 is still accepted when its
  // Laue symbol led to a unit, and 231 passes although its unit is None.
  if ((n < 1 || n > 231) && u == Laue_Unit::None) {
    Detail::Set_Error(" SpaceGroup Laue Wrong");
    return;
  }
  // Group 231 has no description; the line carries a blank one.
  const std::string line = " [" + padded(group.Laue_Class, Laue_Field_Width) + "]  " +
                           padded(description(u), Unit_Description_Width);
  File_Units::Write_Line(lun, " => Reciprocal Asymmetric Unit ");
  File_Units::Write_Line(lun, "   " + line);
}

// The rows are 1-based table rows and are printed in the order given. The heading is produced even
// when no row holds, so an empty block is still visible in the listing.
std::vector<std::string> Detail::Block_Lines(Block block, const std::vector<int>& rows) {
  // The rule is the number of dashes under the title, and none is the closing line used when the
  // block has no rows.
  struct Layout {
    std::string_view title;
    std::size_t rule;
    std::string_view none;
  };
  // The entries must stand in the order of the enumerators of Block, because the block's integer
  // value is the index: Serial is 2 and picks the third entry.
  static constexpr Layout Layouts[] = {
      {" >>> Integral reflections conditions for centred lattices:", 58,
       "     =====>>> no general reflection condition"},
      {" >>> Zonal reflections conditions for glide planes:", 51,
       "     =====>>> no zonal reflection condition"},
      {" >>> Serial reflections conditions for screw axes:", 51,
       "     =====>>> no serial reflection condition"}};
  const Layout& l = Layouts[static_cast<int>(block)];
  // List-directed records begin with a blank of their own.
  std::vector<std::string> lines = {"  ", " " + std::string(l.title),
                                    " " + std::string(l.rule, '-'), "  "};
  // Row r is found at index r - 1, so row 1 reads the first text. Callers must pass rows between 1
  // and the number of texts.
  const auto& texts = Condition_Texts();
  for (const int r : rows)
    lines.push_back(
        Format_IO::Write("(5x,'#',i2,': ',a)", r, texts[static_cast<std::size_t>(r - 1)]));
  if (rows.empty()) lines.push_back(" " + std::string(l.none));
  return lines;
}

// Unlike Block_Lines, an empty input yields no lines at all, not even a heading, so groups fully
// covered by the table print nothing extra.
std::vector<std::string> Detail::Operator_Condition_Lines(
    const std::vector<Operator_Condition>& conditions) {
  if (conditions.empty()) return {};
  constexpr std::string_view title =
      " >>> Other reflection conditions, from the operators of the group:";
  // The title starts with a blank of its own, which is not counted in the row of dashes.
  std::vector<std::string> lines = {"  ", " " + std::string(title),
                                    " " + std::string(title.size() - 1, '-'), "  "};
  for (const Operator_Condition& c : conditions)
    lines.push_back(
        Format_IO::Write("(10x,a,a11,a,a)", c.zone, c.condition, " : operator ", c.operator_text));
  return lines;
}

void Detail::Write_Lines(const std::vector<std::string>& lines, int unit) {
  for (const std::string& line : lines) File_Units::Write_Line(unit, line);
}

void Write_Reflection_List(const Reflection_Array& list, std::optional<int> unit,
                           std::optional<std::string_view> mode) {
  const int lun = unit.value_or(File_Units::Stdout_Unit);
  auto put = [lun](std::string_view s) { File_Units::Write_Line(lun, s); };
  // Only the first three characters count, and only wholly upper or wholly lower case: "NUCLEAR"
  // selects the neutron heading, while "Nuc" gets the X-ray one. A shorter mode simply fails to
  // match.
  const bool neutrons = mode && (mode->substr(0, 3) == "NUC" || mode->substr(0, 3) == "nuc");
  // The two blank lines depend on a mode being given, not on which one it is.
  if (mode) {
    put("");
    put("");
  }
  if (neutrons) {
    put("    LIST OF REFLECTIONS AND STRUCTURE FACTORS(NEUTRONS)");
    put("    " + std::string(51, '='));
  } else {
    put("    LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)");
    put("    " + std::string(49, '='));
  }
  // The ranges run over every record held, whatever NRef says.
  Int3 hi{INT_MIN, INT_MIN, INT_MIN}, lo{INT_MAX, INT_MAX, INT_MAX};
  // Each limit starts at the opposite extreme of int, so the first record replaces both.
  for (const Reflection_Sf_Record& r : list.Ref)
    for (int i = 0; i < 3; ++i) {
      hi[i] = std::max(hi[i], r.H[i]);
      lo[i] = std::min(lo[i], r.H[i]);
    }
  put("");
  put("   H   K   L   Mult  SinTh/Lda    |Fobs|      SFobs        |Fc|       Delta");
  put("");
  // Limits the rows to the records held: an NRef of 10 with four records prints four rows, and a
  // negative NRef prints none.
  const int n = std::clamp(list.NRef, 0, static_cast<int>(list.Ref.size()));
  for (int i = 0; i < n; ++i) {
    const Reflection_Sf_Record& r = list.Ref[static_cast<std::size_t>(i)];
    // H fills the three i4 fields, and the five reals follow in the order of the column heading,
    // the last being Fo - Fc. Heading, format and arguments have to change together.
    put(Format_IO::Write("(3i4,i5,5f12.5)", r.H, r.Mult, r.S, r.Fo, r.SFo, r.Fc, r.Fo - r.Fc));
  }
  put(" ");
  put(" ");
  put(Format_IO::Write("(a,i6)", " => Number of Reflections: ", list.NRef));
  put(Format_IO::Write("(a,i4,3x,a,i4,3x,a,i4)", " => H_max: ", hi[0], " K_max: ", hi[1],
                       " L_max: ", hi[2]));
  put(Format_IO::Write("(a,i4,3x,a,i4,3x,a,i4)", " => H_min: ", lo[0], " K_min: ", lo[1],
                       " L_min: ", lo[2]));
  put(" ");
}

}  // namespace ORBX_Hkl
