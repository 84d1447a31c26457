// What the sources of the control-file reader share: the readers of its
// blocks, the faults and the keywords of VARY and FIX lines.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/control_file/control_file.h"
#include "engine/data_model/engine_records.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"

namespace Control_File {

using ORBX_Kit::Trim_Left;
using ORBX_Kit::Trim_Right;

// ---- faults ------------------------------------------------------------------

// The reader's own fault: the error list becomes the lines, the code 100.
// Returns false, so that a reader can `return Fault(...)`.
bool Fault(std::initializer_list<std::string_view> lines);
// A fault of the line just read: the text and the line reader's
// " => Please check your input file at line: " with its number.
bool Fault_At_Line(std::string_view text);
// The end of the file where a line is expected, as the line reader reports it.
bool End_Of_File_Fault(const Pcr_Lines& lines);
// text followed by a number in "(a,i3)" (the phase and pattern numbers of
// the messages).
std::string With_Number(std::string_view text, int n, std::string_view width = "i3");

// The text left-adjusted, without trailing blanks.
inline std::string Adjusted(std::string_view text) { return std::string(ORBX_Kit::Trim(text)); }

// ---- keywords of the VARY and FIX lines --------------------------------------

// A keyword of a VARY or FIX line matches a whole word of the line (words
// are separated by blanks, tabs and commas), in its case.
bool Has_Keyword(std::string_view line, std::string_view keyword);
// A keyword followed by a number ("back_4", "flux_60"): the number after
// the first word that begins with the keyword, read in free format; nullopt
// when no word begins with it or no number follows.
std::optional<int> Keyword_Number(std::string_view line, std::string_view keyword);

// The pattern's VARY (FIX) line when it has one and it holds the keyword.
bool Vary_Has(int pattern, std::string_view keyword);
bool Fix_Has(int pattern, std::string_view keyword);
// VARY turns a code below 0.001 in magnitude into 1.0, FIX sets it to 0;
// VARY first, so that a slot named in both ends fixed.  The slots first..last
// of the pattern's global parameters, by one keyword or another.
void Vary_Fix_Slots(int pattern, std::initializer_list<std::string_view> keywords, int first,
                    int last);

// ---- the blocks ----------------------------------------------------------------

// Blocks 1 to 7 and the pattern checks; false after a fault (or a failed
// resolution file, whose flag the caller tests).
bool Read_Head(Pcr_Lines& lines);
// Blocks 8 to 12.
bool Read_Instrument_Blocks(Pcr_Lines& lines, std::optional<int> plot_request);
void Read_Vary_Fix_Lines(Pcr_Lines& lines, int pattern);
bool Read_Laue_Block(Pcr_Lines& lines, int pattern);
// Blocks 13 to 15: the pattern parameter blocks, the phases, limits, search
// settings and linear restraints.
bool Read_Parameter_Blocks(Pcr_Lines& lines);
bool Read_Pattern_Parameters(Pcr_Lines& lines, int pattern);
bool Read_Phase_Header(Pcr_Lines& lines, int phase, int& nat);
bool Read_Phase_Commands(Pcr_Lines& lines, int phase);
bool Read_Phase_Space_Group(Pcr_Lines& lines, int phase);
bool Read_Profile_Intensity_File();
// Block 16.
void Read_Plot_Line(Pcr_Lines& lines);

}  // namespace Control_File
