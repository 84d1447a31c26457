// The run's listing and its free-format records.
#include "engine/run_services/listing_records.h"

#include "engine/run_services/run_files.h"
#include "text_math/format_io.h"

namespace Run_Services {

namespace {

// A real as list-directed output writes it: G editing in 16 columns with
// nine significant digits where G takes the fixed form, the exponent form
// with one digit before the point and eight after otherwise.
std::string List_Real(float x) {
  std::string s = Format_IO::Write("(1pg16.9e2)", x);
  if (s.find('E') != std::string::npos) s = Format_IO::Write("(1pe16.8e2)", x);
  return s;
}

}  // namespace

std::string List_Record(std::initializer_list<List_Item> items) {
  std::string r;
  bool after_text = false;
  for (const List_Item& item : items) {
    const bool text = std::holds_alternative<std::string_view>(item);
    if (!(text && after_text)) r += ' ';
    if (text)
      r += std::get<std::string_view>(item);
    else if (std::holds_alternative<int>(item))
      r += Format_IO::Write("(i11)", std::get<int>(item));
    else
      r += List_Real(std::get<float>(item));
    after_text = text;
  }
  return r;
}

Listing::Listing() : unit_(Run_File_Unit(2)) {}

void Listing::Line(std::string_view text) const { File_Units::Write_Line(unit_, text); }

}  // namespace Run_Services
