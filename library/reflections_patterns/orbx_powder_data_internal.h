// What the sources of ORBX_Powder_Data share: the error setters, the text
// fields of the record, and the syntax layer of the pattern files (lines of
// a unit, list-directed and fixed-column values spanning lines).
#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "reflections_patterns/orbx_data_lines.h"
#include "reflections_patterns/orbx_powder_data.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"

namespace ORBX_Powder_Data::Detail {

// The minimum of no intensities, and minus the maximum.
inline constexpr float Largest_Real = std::numeric_limits<float>::max();

// Messages several readers share, as the suite prints them (the variants
// with two blanks after "in" are distinct messages of their own).
inline constexpr std::string_view Instr_Message =
    " Error in Intensity file, check your instr parameter!";
inline constexpr std::string_view Instr_Message_Wide =
    " Error in  Intensity file, check your instr parameter!";
inline constexpr std::string_view Points_Message =
    " Error in Intensity file, Number of points negative or zero!";
inline constexpr std::string_view Too_Many_Points_Message =
    " Error in Intensity file, Number of points above the limit of the library!";

// Sets the error state without a location.
void Fail(std::string_view message);

// A text stored into a field of the record: cut to the width, trailing
// blanks dropped (the record holds texts without padding).
std::string Field(std::string_view text, std::size_t width);
void Set_Field(std::string& field, std::string_view text, std::size_t width);

// Ymin and Ymax over Y(1..Npts) (the largest real and its negative when
// there is no point).
void Set_Y_Limits(Diffraction_Pattern& pattern);

// The end of every reader: the Y limits, and the counts and variances of
// the first Npts points checked (ORBX_Data_Lines::Count_In_Range); the
// first out of range sets the error with the file of the unit and the line
// that holds it.  Nothing is checked after an earlier error.
void Finish_Counts(int unit, Diffraction_Pattern& pattern);

// The 1-based index k of the points with X(k) <= x < X(k+1) (1 at or
// before the first point, n at or after the last).  The library's
// bisection gives X(k) < x <= X(k+1); a limit that falls on a point must
// select that point here.
int Point_At_Or_Before(std::span<const float> x, int n, float value);

// Variances of counts summed over detectors: Sigma(i) = |Y(i)| * factor /
// n(i) for the first Npts points, a count of detectors that is not
// positive (or not given) taken as 1.
void Count_Variances(Diffraction_Pattern& pattern, std::span<const int> detectors = {},
                     float factor = 1.0f);

// What a reader does first: the error state cleared, no monitor and no
// temperatures until the file gives them.
void Start_Reading(Diffraction_Pattern& pattern);

// X(i) = Xmin + (i-1) * Step for the first n points.
void Fill_Constant_Step(Diffraction_Pattern& pattern, int n);

// The file part and the directory part (with its trailing separator, or
// "." and the separator) of a file name.
void Set_File_Names(Diffraction_Pattern& pattern, std::string_view file_name);

// Opens an existing file for reading on a free unit: the unit, or nullopt
// with the error " The file <name> doesn't exist" / "<open_message><name>".
std::optional<int> Open_For_Reading(std::string_view file_name, std::string_view open_message);

// Writes text (records separated by '\n') to file_name under a temporary
// name beside it, then renames it over the file.  False when the file
// cannot be written (nothing of an older file is changed then).
bool Write_Replacing(std::string_view file_name, const std::string& text);

// ---------------------------------------------------------------------------
// The read-back guard of the writers
// ---------------------------------------------------------------------------

// The reader of one format on an open unit.
using Unit_Reader = void (*)(int unit, Diffraction_Pattern& pattern);

// The free format's reader without its floor of eleven points, which
// judges a measured pattern: the free writer's text of a shorter pattern
// reads back through it.
void Read_Pattern_Free_Any_Length(int unit, Diffraction_Pattern& pattern);

// One column of values a writer put into its text, laid out per_line to a
// line of width-character fields from line first_line, column first_column
// (both from 1).  The text read back must give each value again to the
// precision it was written with (decimals places): a value that filled its
// field whole and ran into its neighbour may read as another number, and
// is refused as a value that did not fit.
struct Written_Column {
  std::string_view name;
  std::vector<float> values;
  float (*read)(const Diffraction_Pattern& back, int i);
  int decimals = 0;
  int first_line = 1;
  int per_line = 1;
  int first_column = 1;
  int width = 1;
};

// Writes text over file_name when the format's reader takes it back and
// gives every written column again; else the old file stays, the text
// goes to the "<name>.new" file beside it, and the error names the file,
// the line and the field of the value at fault.
void Write_Read_Back(std::string_view file_name, const std::string& text, Unit_Reader reader,
                     std::span<const Written_Column> columns);

// ---------------------------------------------------------------------------
// The lines of an open unit
// ---------------------------------------------------------------------------

// The lines of a unit (ORBX_Data_Lines), whose failures set this module's
// error state with the file and the line at fault.
class Line_Source : public ORBX_Data_Lines::Line_Source {
 public:
  using ORBX_Data_Lines::Line_Source::Line_Source;
  // Sets the error state with this file and the line at fault (the last
  // line read, or the end of the file).
  void Fail(std::string_view message) const;
};

using ORBX_Data_Lines::Items_Of;
using ORBX_Data_Lines::Read_Number;

// Allocates the pattern for the number of points a header asks for (the
// real the reader computed, already rounded as its format says).  False,
// with the error set at the reader's line, when that is not positive (or
// not a number: a step of zero) or exceeds Max_Pattern_Points.
bool Allocate_Points(const Line_Source& lines, Diffraction_Pattern& pattern, double count,
                     std::string_view not_positive = Points_Message);

// Reads (detector count, intensity) pairs by a fixed format, pairs_per_line
// to a line, into detectors and Y(1..n): the status of Read_Fixed.
int Read_Count_Pairs(Line_Source& lines, const Format_IO::Format_Handle& format,
                     std::span<int> detectors, std::span<float> y, std::size_t pairs_per_line);

// The fields of a line between one separator character, at most max_fields
// of them (what lies past them is not looked at).
std::vector<std::string_view> Split_Fields(std::string_view line, char separator,
                                           std::size_t max_fields);

}  // namespace ORBX_Powder_Data::Detail
