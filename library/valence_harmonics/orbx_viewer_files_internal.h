// What the writers of ORBX_Viewer_Files share.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "text_math/file_units.h"
#include "valence_harmonics/orbx_viewer_files.h"

namespace ORBX_Viewer_Files::Internal {

// Opens `file_name` + a temporary suffix on a free unit (formatted
// sequential or unformatted stream), lets `write` fill it, closes it and
// renames it over `file_name`.  False, with the temporary file removed and
// any older file untouched, when a step fails or `write` returns false.
bool Write_Replacing(const std::string& file_name, File_Units::Form form,
                     const std::function<bool(int unit)>& write);

}  // namespace ORBX_Viewer_Files::Internal
