// What the sources of Quendal's analysis share: texts as its listings cut,
// pad and trim them.
#pragma once

#include <cmath>
#include <string>
#include <string_view>

#include "text_math/kit_text.h"

namespace Quendal {

inline std::string Trimmed(std::string_view t) { return std::string(ORBX_Kit::Trim(t)); }
inline std::string Right_Trimmed(std::string_view t) { return std::string(ORBX_Kit::Trim_Right(t)); }
inline std::string Padded(std::string_view t, std::size_t width) { return ORBX_Kit::Padded_To_Width(t, width); }
// The two characters of a k-point label that the listings show.
inline std::string Label2(std::string_view label) { return Padded(label, 2); }
// Rounding to the nearest integer, halves away from zero.
inline int Nint(double x) { return static_cast<int>(std::lround(x)); }

}  // namespace Quendal
