// What the calculators' dialogs share: a field placed on the layout's
// grid, a group box over a block of cells, a number written into a field
// in a fixed layout, and a real read from a field's text.
#pragma once

#include <cmath>
#include <string>
#include <utility>

#include "text_math/format_io.h"
#include "text_math/kit_text.h"
#include "window_kit/window_kit.h"

namespace Calculator_Dialogs {

inline Window_Kit::Field Field_At(int id, Window_Kit::Field_Kind kind, std::string text, int row,
                                  int column, int span = 1) {
  Window_Kit::Field f;
  f.id = id;
  f.kind = kind;
  f.text = std::move(text);
  f.row = row;
  f.column = column;
  f.column_span = span;
  return f;
}

inline Window_Kit::Field Group_At(int id, std::string text, int row, int rows, int column,
                                  int columns) {
  Window_Kit::Field f =
      Field_At(id, Window_Kit::Field_Kind::Group_Box, std::move(text), row, column, columns);
  f.row_span = rows;
  return f;
}

// The value in an edit descriptor's layout, without its blanks ("(f12.4)").
inline std::string Fixed(std::string_view format, float value) {
  return std::string(ORBX_Kit::Trim(Format_IO::Write(format, value)));
}

// The real a field's text holds; false (the value kept) when it holds none.
inline bool Real_Of_Field(int dialog, int field, float& value) {
  float v = 0.0f;
  const std::string text(ORBX_Kit::Trim(Window_Kit::Field_Text(dialog, field)));
  if (text.empty() || Format_IO::Read_List(text, v) != 0 || !std::isfinite(v)) return false;
  value = v;
  return true;
}

}  // namespace Calculator_Dialogs
