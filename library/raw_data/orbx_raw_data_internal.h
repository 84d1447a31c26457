// What the sources of ORBX_Raw_Data share: the error setter, the reading
// of a numor file into its lines, the block helpers of the instrument
// readers and the texts of the first A block.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "raw_data/orbx_raw_data.h"

namespace ORBX_Raw_Data::Internal {

void Fail(std::string_view message);

// Times and angles that a numor gives in thousandths are stored multiplied
// by this single-precision constant.
inline constexpr float Thousandth = 0.001f;

// Element k (from 1) of the block values, 0 beyond them.
template <class T>
T Value(const std::vector<T>& v, int k) {
  return k >= 1 && k <= static_cast<int>(v.size()) ? v[static_cast<std::size_t>(k - 1)] : T{};
}

// The lines of a numor file, each cut or padded to Numor_Line_Width; false
// (and the failure " Problems trying to read the <numor_word> for <code>
// Instrument in file <name>") when the file is missing, empty or
// unreadable.  The block markers are counted.
bool Read_Numor_Lines(std::string_view file_name, std::string_view code,
                      std::vector<std::string>& lines, std::string_view numor_word = "Numor");

// The reading of one block by kind and occurrence through the block
// readers; false, with the block reader's message followed by the file
// name, when the block failed (a line beyond the file or its block, a
// field that is not a number).  A block that the file lacks reads as
// empty.
struct Block_Reader {
  const std::vector<std::string>& lines;
  std::string_view file_name;

  bool R(int occurrence, int& numor);
  bool A(int occurrence, int& n_chars, std::string& text,
         std::size_t width = Numor_Line_Width);
  bool F(int occurrence);
  bool I(int occurrence);
  bool J(int occurrence);
};

// instrument := columns 1-4 of the A text, header := columns 5-14, three
// blanks, columns 15-32.
void Set_Header_Texts(std::string_view a_text, std::string& instrument, std::string& header);

// The failure "<message> in file <name>".
void Fail_In_File(std::string_view message, std::string_view file_name);

// True when rows x columns values fit in a file of n_lines lines of at
// most per_line values each (a header that asks for more is refused
// before any table is allocated).
bool Sizes_Fit(long long rows, long long columns, std::size_t n_lines, int per_line);

// The text without trailing blanks, cut to width.
std::string Field(std::string_view text, std::size_t width);

}  // namespace ORBX_Raw_Data::Internal

namespace ORBX_Raw_Data::Internal {

// The 1-based positions of the active numors of a list, after the checks
// every adding routine makes: a count below 1, fewer records or flags than
// the count, no active entry among 1..n.  Empty after a failure.
std::vector<int> Active_Positions(std::span<const Powder_Numor_Record> numors, int n,
                                  const std::vector<bool>& active);

// The title a pattern takes from a numor: its title, ", Instr: ", its
// instrument, ", Header:", its header, cut to the pattern's width.
std::string Pattern_Title(const Powder_Numor_Record& num);

// y_min and y_max of the points (the limits of float when none).
void Set_Y_Range(ORBX_Powder_Data::Diffraction_Pattern& pattern);

}  // namespace ORBX_Raw_Data::Internal
