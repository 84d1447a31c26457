// Vtl_Reader: the structure viewer's reader of scene files (".vtl") and of
// CFL structure files, which share its keyword lines.
//
// A line is a keyword (its first word, any case) and what follows it;
// modifiers (COLOR r g b a, RADIUS r, NODISPLAY, MULTIPLE, SCALE s, GROUP,
// ENVELOP, ENVELOPCOL r g b a, EDGE, EDGECOL r g b) are words after the
// keyword's own fields, so that a label or a species never acts as a
// keyword.  Lines whose first non-blank character is "!" or "#" are
// comments; lines are cut to 256 characters.  SVIEW is read as SPHER.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "vtl_scene.h"

namespace Vtl_Reader {

inline constexpr std::size_t Line_Width = 256;

struct Read_Result {
  bool Ok = false;
  // Why the file was not read ("name, line N: ..."), when not Ok.
  std::string Message;
  // Lines whose values could not be read, each "name, line N: ...".
  std::vector<std::string> Notes;
};

// Reads the text of a file named `name` into a new scene that replaces
// `scene` when the text is read; a refused text (past the limits of the
// magnetic data) leaves `scene` as it was.  With `set_view` the orientation
// keywords set the view (reset to the identity first); without, the view is
// kept.  The window size, pan, zoom and shape settings are kept.
Read_Result Read_Vtl_Text(std::string_view text, std::string_view name, Vtl_Scene::Scene& scene,
                          bool set_view);
// The same from a file; a file that cannot be opened leaves the scene.
Read_Result Read_Vtl_File(const std::string& path, Vtl_Scene::Scene& scene, bool set_view);

}  // namespace Vtl_Reader
