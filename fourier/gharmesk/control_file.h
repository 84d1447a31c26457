// GHarmesk_Control: the control file of a Fourier run as GHarmesk writes
// and reads it.  The writer emits only the keys and forms that the Fourier
// program accepts, in commented blocks; the reader is lenient: it takes the
// same keys, ignores what it does not know and reports a grammar error
// only by its flag (and the line in `message`).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "fourier/gharmesk/gharmesk_data.h"

namespace GHarmesk {

// The text of the control file for the values (lines ending in '\n').
std::string Map_Control_Text(const Map_Input_Data& data);
// The column text of the " Form " line.
std::string Form_Column_Text(const std::array<int, 9>& columns);

// Writes the control file under `file_name` (replacing it when complete);
// false when it cannot be written.
bool Write_Map_Control_File(const std::string& file_name, const Map_Input_Data& data);

// Reads the lines of a control file into the values (start values first).
// Returns false on a grammar error: `message` then names the line, e.g.
// "line 7: grid needs three numbers".  Values read before the error stay.
bool Read_Map_Control_Lines(const std::vector<std::string>& lines, Map_Input_Data& data,
                            std::string& message);
// The same from a file: false with "Reading instructions on Input File"
// when it cannot be read.
bool Read_Map_Control_File(const std::string& file_name, Map_Input_Data& data,
                           std::string& message);

// The lines of a text file; false when it cannot be opened.
bool Read_Text_Lines(const std::string& file_name, std::vector<std::string>& lines);

// A name written as a word of a control-file line: quoted when it holds a
// blank.
std::string Quoted_Name(std::string_view name);

}  // namespace GHarmesk
