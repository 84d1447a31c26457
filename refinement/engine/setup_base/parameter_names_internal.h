// What the naming sources share: the width rule of a written name.
#pragma once

#include <string>
#include <string_view>

#include "engine/data_model/record_declarations.h"
#include "engine/setup_base/parameter_names.h"
#include "text_math/kit_text.h"

namespace Control_File {

using ORBX_Kit::Trim_Right;

}  // namespace Control_File

namespace Control_File::Name_Detail {

// A written name: the text itself when it fits the 20 characters, else
// its first 16 (trailing blanks dropped) and the overflow marker.
inline std::string Written_Name(std::string_view text) {
  if (text.size() <= Parameter_Name_Width) return std::string(text);
  return std::string(ORBX_Kit::Trim_Right(
             ORBX_Kit::Cut_To_Width(text, Parameter_Name_Width - Overflow_Marker.size()))) +
         std::string(Overflow_Marker);
}

// A joined name (base and suffix put together without a write): cut at
// the 20 characters, without the marker.
inline std::string Joined_Name(std::string_view text) {
  return ORBX_Kit::Cut_Text(text, Parameter_Name_Width);
}

// "(a,i1,...)"-style width of a number written with I1 for 0-9, else I2.
inline std::string_view One_Or_Two(int n) { return n > 9 ? "i2" : "i1"; }

}  // namespace Control_File::Name_Detail
