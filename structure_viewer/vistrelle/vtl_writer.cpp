// The writer of scene files.
#include "vtl_writer.h"

#include <algorithm>

#include "text_math/file_units.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_text.h"

namespace Vtl_Writer {

namespace {

using Scene_Lists::Scene_Fields;
// Spelling out the parameter type lets callers pass a braced list such as {angle}; w is the width
// of each field and d its decimals, so 7, 3 gives F7.3.
constexpr auto Fields = [](std::initializer_list<float> v, int w, int d) {
  return Scene_Fields(v, w, d);
};

void Append(std::vector<std::string>& to, const std::vector<std::string>& lines) {
  to.insert(to.end(), lines.begin(), lines.end());
}

std::string Cut_Name(const std::string& path) {
  // Trimming comes first, so outer blanks do not use up the 80 characters. The result goes into
  // error messages; the file itself is opened under the full path.
  return ORBX_Kit::Cut_Text(ORBX_Kit::Trim(path), 80);
}

std::vector<std::string> Operator_Texts(const ORBX_Space_Groups::SpaceGroup_Record& g) {
  std::vector<std::string> texts;
  for (const auto& op : g.Operators) texts.push_back(ORBX_Space_Groups::Operator_To_Text(op));
  // Sorting makes the comparison independent of operator order: two groups match when they hold
  // the same texts, each the same number of times.
  std::sort(texts.begin(), texts.end());
  return texts;
}

// Whether the group's symbol, read back, gives the group again: a group of
// user-given operators (named "unknown" or "Unknown"), or one whose
// operators differ from those of its symbol's setting (an origin of its
// own), is written as its operators instead.
bool Symbol_Gives_The_Group(const ORBX_Space_Groups::SpaceGroup_Record& g) {
  const std::string symbol(ORBX_Kit::Trim(g.HM_Symbol));
  if (symbol.empty() || ORBX_Text::Lower_Case_Copy(symbol) == "unknown") return false;
  ORBX_Space_Groups::SpaceGroup_Record back;
  // The error flag is shared by the whole symmetry module. It is cleared here so that an old
  // failure is not blamed on this symbol, copied right after the call, then cleared again so that
  // a symbol that cannot be read leaves no error behind.
  ORBX_Space_Groups::Reset_Symmetry_Error();
  ORBX_Space_Groups::Set_SpaceGroup(symbol, back);
  const bool failed = ORBX_Space_Groups::Symmetry_Error;
  ORBX_Space_Groups::Reset_Symmetry_Error();
  return !failed && Operator_Texts(back) == Operator_Texts(g);
}

}  // namespace

std::vector<std::string> Scene_File_Lines(const Vtl_Scene::Scene& s,
                                          const Vtl_Scene::Quaternion& view) {
  std::vector<std::string> lines;
  const auto& bg = s.View.Background_Colour;
  lines.push_back("BKG" + Fields({bg[0], bg[1], bg[2], bg[3]}, 7, 3));
  if (s.Cell) {
    const Vtl_Scene::Vtl_Cell& c = *s.Cell;
    const auto& k = c.Line_Colour;
    // The blanks are as wide as the words they replace, which keeps the columns fixed: 5 + 60 + 6
    // + 28 + 9 = 108 characters precede " NODISPLAY", with or without " MULTIPLE".
    lines.push_back("CELL " + Fields({c.A, c.B, c.C, c.Alpha, c.Beta, c.Gamma}, 10, 4) +
                    " COLOR" + Fields({k[0], k[1], k[2], k[3]}, 7, 3) +
                    (c.Multiple ? " MULTIPLE" : "         ") +
                    (c.Hidden ? " NODISPLAY" : "          "));
  }
  const auto& b = s.Box;
  lines.push_back("BOX" + Fields({b[0], b[1], b[2], b[3], b[4], b[5]}, 8, 3));
  float angle = 0;
  Vtl_Scene::Vec3 axis{};
  // The rotation written is the `view` argument, not the one held in s.View; angle and axis are
  // filled by this call.
  Vtl_Scene::Quaternion_To_Axis_Angle(view, angle, axis);
  lines.push_back("ROTAX " + Fields({angle}, 9, 3) + Fields({axis[0], axis[1], axis[2]}, 9, 5));
  if (s.Group_Set) {
    if (!Symbol_Gives_The_Group(s.Group)) {
      for (const auto& op : s.Group.Operators)
        lines.push_back("GENR " + std::string(ORBX_Kit::Trim(
                                      ORBX_Kit::Cut_To_Width(ORBX_Space_Groups::Operator_To_Text(op), 50))));
    } else {
      lines.push_back("SPACEG " + ORBX_Kit::Padded_To_Width(
                                      s.Group.HM_Symbol,
                                      ORBX_Space_Groups::SpaceGroup_Record::HM_Symbol_Width));
    }
  }
  // Atoms of a molecule keep their coordinates and get no equivalents.
  if (s.Molecule_Mode) lines.push_back("MOLECULE");
  Append(lines, s.Atoms.Write_Atom_Lines());
  Append(lines, Vtl_Scene::Write_Bond_Lines(s));
  Append(lines, Vtl_Scene::Write_Vtl_Magnetic(s));
  Append(lines, Vtl_Scene::Write_Poly_Lines(s));
  return lines;
}

Write_Result Write_Vtl_File(const std::string& path, const Vtl_Scene::Scene& s,
                            const Vtl_Scene::Quaternion& view, bool being_edited) {
  Write_Result r;
  if (being_edited) {
    r.Error = true;
    r.Text = Being_Edited_Text;
    return r;
  }
  // The whole text is built before the file is opened, so the callback below has nothing to do but
  // write lines.
  const std::vector<std::string> lines = Scene_File_Lines(s, view);
  // Returning false at the first line that fails reports the write as incomplete.
  const File_Units::Replace_Status status = File_Units::Write_Replacing(path, [&](int unit) {
    for (const std::string& l : lines)
      if (File_Units::Write_Line(unit, l) != 0) return false;
    return true;
  });
  if (status == File_Units::Replace_Status::Not_Opened) {
    r.Error = true;
    r.Text = " Error opening the file " + Cut_Name(path);
  } else if (status == File_Units::Replace_Status::Not_Written) {
    r.Error = true;
    r.Text = " Error writing the file " + Cut_Name(path);
  }
  // With any other status r keeps its defaults, Error false and Text empty, which means success.
  return r;
}

}  // namespace Vtl_Writer
