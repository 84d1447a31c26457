// What the sources of ORBX_Raw_Data share: the error setter, the reading
// of a numor file into its lines, the block helpers of the instrument
// readers and the texts of the first A block.
#pragma once

#include <algorithm>
#include <functional>
#include <optional>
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

// The instrument code of a dispatcher: the name left-adjusted, upper-cased
// and cut to four characters.
std::string Instrument_Code(std::string_view instrument);

// What the numor dispatchers share: blank names return at once, a
// compressed name is refused, Header_Only is set around the reading when
// asked; read(code, file name without trailing blanks) reads the numor, or
// returns false for a code it has no reader for (" Not Implemented for the
// <kind> Instrument name: <instrument>").
void Dispatch_Numor(std::string_view file_name, std::string_view instrument,
                    std::optional<bool> header_only, std::string_view kind,
                    const std::function<bool(std::string_view, const std::string&)>& read);

// True, with the failure " Numor file is compressed. ...", when the name of
// the file (not of its directories) holds ".Z".
bool Refused_As_Compressed(std::string_view file_name);

// The frame number as the messages write it: in five positions,
// left-adjusted, without trailing blanks.
std::string Frame_Text(int f);

// The numor number as the messages write it: six digits, leading zeros
// (asterisks for a number that does not fit).
std::string Numor_Digits(int numor);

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

// False, with the failure " The numor has no block <kind> number <k> in
// file <name>", when the file lacks the block.
bool Block_Present(Block_Kind kind, int occurrence, std::string_view file_name);

// How the single-crystal readers take their header.
struct SXTAL_Header {
  std::string_view code;
  bool area_detector_only;  // value 2 of I block 1 must be 2
  bool blank_scan_is_q;     // a blank scan type of A block 2 becomes "q-scan"
};

// The header of a single-crystal numor (R block 1, A blocks 1 and 2, I and
// F block 1) into the record; false after a failure.  Header tables
// shorter than the values taken, and missing blocks, are refused.
bool Read_SXTAL_Header(Block_Reader& block, SXTAL_Numor_Record& num, const SXTAL_Header& rules);

// The values of the last F block into column `column` of frame_params:
// time and angles times Thousandth, monitor and counts as read (as many as
// the column holds).
void Store_Frame_Values(SXTAL_Numor_Record& num, int column);
// The counts of the last I block into column `column`; false, with the
// message naming the frame, when they are not n_pixels values.
bool Store_Frame_Counts(SXTAL_Numor_Record& num, int frame, int column);

// "Problem reading Time, Monitor, Counts, Angles parameters in the Frame:
// <f>, Numor:<six digits>".
std::string Frame_Values_Message(int frame, int numor);

// instrument := columns 1-4 of the A text, header := columns 5-14, three
// blanks, columns 15-32.
void Set_Header_Texts(std::string_view a_text, std::string& instrument, std::string& header);

// The failure "<before><name><after>" for a message that names a file or
// directory, the name kept whole (ORBX_Kit::Set_Error_Message).
void Fail_Naming(std::string_view before, std::string_view name, std::string_view after = {});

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
