// Vtl_Writer: the structure viewer's writer of scene files, in the keyword
// grammar its reader reads.
#pragma once

#include <string>
#include <vector>

#include "vtl_scene.h"

namespace Vtl_Writer {

struct Write_Result {
  bool Error = false;  // the file was not written
  std::string Text;    // why, when Error
};

inline constexpr const char* Being_Edited_Text =
    " The file is being edited! Please close the file before saving!";

// The lines of a scene file: BKG (A,4F7.3); CELL, when the scene has a cell
// (A,6F10.4,A,4F7.3,2A: the cell, " COLOR" and its line colour, " MULTIPLE"
// or 9 blanks, " NODISPLAY" or 10 blanks); BOX (A,6F8.3); ROTAX
// (A,F9.3,3F9.5: the view as angle and axis); the group, when the scene has
// one, as "SPACEG " and its 20-character symbol, or as one "GENR " line per
// operator when its symbol is "unknown"; "MOLECULE" for a molecule; then the
// ATOM lines, the BOND and
// CONN lines, the magnetic section and the POLY lines.
std::vector<std::string> Scene_File_Lines(const Vtl_Scene::Scene& s,
                                          const Vtl_Scene::Quaternion& view);

// Writes the scene to `path` (a file replaced only once it is complete).
// Refused, with nothing written, when `being_edited` (the program's editor
// holds the file) or when the file cannot be opened (" Error opening the
// file " and its name, cut at 80 characters); a failed write is reported
// too (" Error writing the file " and its name) and leaves an older file.
Write_Result Write_Vtl_File(const std::string& path, const Vtl_Scene::Scene& s,
                            const Vtl_Scene::Quaternion& view, bool being_edited);

}  // namespace Vtl_Writer
