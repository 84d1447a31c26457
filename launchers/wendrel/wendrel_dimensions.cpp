// The dialog of the refinement program's dimension file "kestrano.dim"
// (read and written by wendrel_dimension_file.cpp): the file is written
// back with the values accepted.
#include <algorithm>

#include "launchers/wendrel/wendrel.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_messages.h"
#include "text_math/orbx_text.h"
#include "window_kit/window_kit.h"

namespace Wendrel {

namespace {

namespace wk = Window_Kit;

// Position i stands for the same value here, in the label texts and in the pointer array of
// Write_Dim_File: points, reflections, parameters, overlaps.
constexpr std::array<int, 4> Value_Fields = {1048, 1049, 1050, 1051};
constexpr int Fraction_Field = 1052;

}  // namespace

// Reads the file into a Dim_File, shows its five values for editing and on OK writes the lines
// back with the new ones.
void Write_Dim_File() {
  const std::string path = Settings().dimension_file;
  int count = 0;
  ORBX_Text::Count_File_Lines(path, count);
  std::vector<std::string> lines;
  // With a count of zero the list stays empty, and Read_Dim_Lines then uses its default lines, as
  // it does for fewer than four. OK can thus create a file from the defaults.
  if (count > 0) ORBX_Text::Read_Text_File_Lines(path, count, lines);
  lines.resize(static_cast<std::size_t>(count));
  Dim_File d = Read_Dim_Lines(lines);
  using wk::Field_Kind;
  const std::array<const char*, 4> texts = {
      "Maximum number of data points per pattern", "Maximum number of reflections",
      "Maximum number of free parameters", "Maximum number of reflections contributing to a point"};
  wk::Dialog_Layout layout{.id = Dimension_Dialog, .title = "Setting the dimensions of Kestrano Arrays"};
  for (int i = 0; i < 4; ++i) {
    layout.fields.push_back({.id = 2101 + i, .kind = Field_Kind::Label, .text = texts[static_cast<std::size_t>(i)], .row = i});
    // The upper limit is the largest 32-bit signed integer, so an accepted value fits the int it
    // is later cast to.
    layout.fields.push_back({.id = Value_Fields[static_cast<std::size_t>(i)], .kind = Field_Kind::Integer,
                             .row = i, .column = 1, .minimum = 1, .maximum = 2147483647, .step = 1});
  }
  layout.fields.push_back({.id = 2105, .kind = Field_Kind::Label,
                           .text = "Fractional size of the windows reserved for KestranoW", .row = 4});
  layout.fields.push_back({.id = Fraction_Field, .kind = Field_Kind::Real, .row = 4, .column = 1,
                           .minimum = 0.0, .maximum = 1.0, .decimals = 3});
  layout.fields.push_back({.id = wk::OK_Button, .kind = Field_Kind::Push_Button, .text = "OK", .row = 5,
                           .closes = true});
  layout.fields.push_back({.id = wk::Cancel_Button, .kind = Field_Kind::Push_Button, .text = "Cancel",
                           .row = 5, .column = 1, .closes = true});
  wk::Load_Dialog(layout);
  // The pointers lead into `d`, so one array serves both to fill the fields and to take them back.
  std::array<int*, 4> values = {&d.points, &d.reflections, &d.parameters, &d.overlaps};
  for (std::size_t i = 0; i < 4; ++i) wk::Set_Field_Integer(Dimension_Dialog, Value_Fields[i], *values[i]);
  wk::Set_Field_Real(Dimension_Dialog, Fraction_Field, d.fraction);
  const int button = wk::Run_Dialog(Dimension_Dialog);
  // Any other way out of the dialog leaves the file untouched.
  if (button == wk::OK_Button) {
    for (std::size_t i = 0; i < 4; ++i)
      *values[i] = static_cast<int>(wk::Field_Integer(Dimension_Dialog, Value_Fields[i]));
    d.fraction = wk::Field_Real(Dimension_Dialog, Fraction_Field);
    // The new values are merged into the lines kept in `d`, so other lines of the file and the
    // comments survive.
    const std::vector<std::string> out = Dim_Lines_Written(d);
    if (!Write_Lines(path, out))
      ORBX_Messages::Show_Error_Box("The dimension file " + path + " cannot be written");
  }
  wk::Unload_Dialog(Dimension_Dialog);
}

}  // namespace Wendrel
