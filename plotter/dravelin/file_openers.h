// The steps every opener of the main window takes with a profile it has
// just read into the next list entry: the checks of its points, its
// companion record, and its admission into the list.
#pragma once

#include <string>
#include <string_view>

#include "profile_list.h"

namespace Dravelin {

// The checks of a newly read profile ("xmin value >= xmax value", "npts<1"
// after `npts_head`, "x(1)>=x(npts)", each after the file's name): false,
// with the box shown, when it is refused; the arrays cut to Npts
// otherwise.
bool Profile_Passes(Diffraction_Pattern& p, const std::string& name, const char* npts_head);
// The companion reset and given its file, kind and format, with empty
// reflection arrays.
void Fill_Companion(Profile_Companion& c, const std::string& name, const std::string& dir,
                    std::string_view kind, std::string_view format);
// Admits entry n (just filled) through the x-space check: false (with the
// box shown) when refused; otherwise nperfiles becomes n and a non-empty
// path heads the recent files.
bool Admit(int n, const std::string& path);

}  // namespace Dravelin
