// Text helpers shared by the reports and the menu.
#pragma once

#include <string>
#include <string_view>

#include "text_math/format_io.h"
#include "text_math/kit_text.h"

namespace Pellucor::Internal {

// An integer right-aligned in W columns (asterisks when it does not fit).
inline std::string I(int v, int w) { return Format_IO::Write("(I" + std::to_string(w) + ")", v); }
inline std::string F84(double v) { return Format_IO::Write("(F8.4)", v); }
inline std::string Trimmed(std::string_view s) { return std::string(ORBX_Kit::Trim_Right(s)); }
// The text cut or blank-padded to W characters.
inline std::string Fixed(std::string s, std::size_t w) {
  s.resize(w, ' ');
  return s;
}

}  // namespace Pellucor::Internal
