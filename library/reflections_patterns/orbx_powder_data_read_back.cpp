// The read-back guard of the pattern writers: a text replaces its file only
// when the format's reader takes it and gives every value written again.
// The readers read a unit, so the text goes through a scratch file.
// These formats are read list-directed, so a value that filled its fixed
// field whole runs into the one before it and reads as another number
// without a complaint; such a field counts as one that did not fit.
#include <cmath>
#include <optional>
#include <string>

#include "orbx_powder_data_internal.h"
#include "text_math/file_units.h"
#include "text_math/read_back_guard.h"

namespace ORBX_Powder_Data::Detail {

namespace {

using Read_Back_Guard::Field_Place;
using Read_Back_Guard::Refusal;

struct Located {
  const Written_Column* column = nullptr;
  int index = 0;
  Field_Place place;
};

int Lines_Of_Column(const Written_Column& c) {
  const int n = static_cast<int>(c.values.size());
  return (n + c.per_line - 1) / c.per_line;
}

Field_Place Place_Of(const Written_Column& c, int i) {
  const int first = c.first_column + (i % c.per_line) * c.width;
  return {c.first_line + i / c.per_line, first, first + c.width - 1};
}

// The column and value whose field covers a place of the text.
std::optional<Located> Column_At(std::span<const Written_Column> columns, const Field_Place& at) {
  for (const Written_Column& c : columns) {
    if (at.line < c.first_line || at.line >= c.first_line + Lines_Of_Column(c)) continue;
    const int k = (at.line - c.first_line) * c.per_line;
    for (int j = 0; j < c.per_line && k + j < static_cast<int>(c.values.size()); ++j) {
      const Field_Place p = Place_Of(c, k + j);
      if (at.first == 0 || (at.first <= p.last && at.last >= p.first)) return Located{&c, k + j, p};
    }
  }
  return std::nullopt;
}

// A written field that holds asterisks, or that is full to its first
// column with a non-blank before it.
std::optional<Located> Field_Not_Fitting(std::span<const std::string> lines,
                                         std::span<const Written_Column> columns) {
  for (const Written_Column& c : columns) {
    for (int i = 0; i < static_cast<int>(c.values.size()); ++i) {
      const Field_Place p = Place_Of(c, i);
      if (p.line > static_cast<int>(lines.size())) break;
      const std::string& l = lines[static_cast<std::size_t>(p.line - 1)];
      const std::size_t from = static_cast<std::size_t>(p.first - 1);
      if (from >= l.size()) continue;
      const std::string_view field = std::string_view(l).substr(from, c.width);
      const bool stars = field.find('*') != std::string_view::npos;
      const bool joined = field.front() != ' ' && from > 0 && l[from - 1] != ' ';
      if (stars || joined) return Located{&c, i, p};
    }
  }
  return std::nullopt;
}

// The first value read back otherwise than it was written.
std::optional<Located> Value_Read_Otherwise(const Diffraction_Pattern& back,
                                            std::span<const Written_Column> columns) {
  for (const Written_Column& c : columns) {
    if (!c.read) continue;
    const float half_unit = 0.51f * std::pow(10.0f, static_cast<float>(-c.decimals));
    for (int i = 0; i < static_cast<int>(c.values.size()); ++i) {
      const float want = c.values[static_cast<std::size_t>(i)];
      if (std::isnan(want)) continue;  // a value the reader replaces by its own rule
      const float got = c.read(back, i);
      // Printed to `decimals` places, read into a float.
      if (!(std::abs(got - want) <= half_unit + 3.0e-7f * std::abs(want)))
        return Located{&c, i, Place_Of(c, i)};
    }
  }
  return std::nullopt;
}

// The text read by the format's reader as a file.
std::optional<Refusal> Read_Through_File(std::string_view text, Unit_Reader reader,
                                         Diffraction_Pattern& back) {
  const int unit = File_Units::Open_Scratch_Text(text);
  if (unit < 0) return Refusal{0, "the text cannot be read back: " + File_Units::Last_Error()};
  reader(unit, back);
  std::optional<Refusal> refusal;
  if (Pattern_Error) refusal = Refusal{Pattern_Error_Line, Pattern_Error_Message};
  File_Units::Close(unit);
  return refusal;
}

}  // namespace

void Write_Read_Back(std::string_view file_name, const std::string& text, Unit_Reader reader,
                     std::span<const Written_Column> columns) {
  const std::string name = Field(file_name, std::string::npos);
  std::optional<Located> at;
  const auto read_back = [&](std::string_view t) -> std::optional<Refusal> {
    const std::vector<std::string> lines = Read_Back_Guard::Lines_Of(t);
    at = Field_Not_Fitting(lines, columns);
    if (at) return Refusal{at->place.line, "a value does not fit its field"};
    Diffraction_Pattern back;
    if (auto refusal = Read_Through_File(t, reader, back)) return refusal;
    at = Value_Read_Otherwise(back, columns);
    if (at) return Refusal{at->place.line, "a value reads back otherwise than it was written"};
    return std::nullopt;
  };
  const auto namer = [&](std::span<const std::string>, const Field_Place& place) {
    if (!at || at->place.line != place.line) at = Column_At(columns, place);
    return at ? std::string(at->column->name) : std::string();
  };
  const Read_Back_Guard::Result r = Read_Back_Guard::Write_Read_Back(
      name, Read_Back_Guard::Set_Aside_Name(name), text, read_back, namer);
  Reset_Error_Pattern();
  if (r.outcome == Read_Back_Guard::Outcome::Not_Opened ||
      r.outcome == Read_Back_Guard::Outcome::Not_Written) {
    // The file asked for, even when the text was bound for the set-aside
    // file beside it: the caller knows no other name.
    Fail(" Error opening the file: " + name + " for writing!");
  } else if (r.outcome == Read_Back_Guard::Outcome::Set_Aside) {
    const int line = r.place.line;
    const std::string what = r.field.empty() ? std::string("A value") : "The value of " + r.field;
    // The field first: the message is cut to its length.
    Fail(" " + what + Format_IO::Write("(a,i0)", " at line ", line) +
         " does not fit its field: " + name + " is kept, the new text is in " + r.file);
    Pattern_Error_File = r.file;
    Pattern_Error_Line = line;
  }
}

}  // namespace ORBX_Powder_Data::Detail
