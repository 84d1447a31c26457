// Resolution_File: the instrumental resolution file of a pattern (".irf")
// and its report in the listing.
//
// The file: a title line, then by the pattern's IRESO and IXUNIT one of
// three layouts (lines left-adjusted, keywords upper case matched on their
// exact length, values in free format after the keyword; "!" or "#" start
// a comment line):
//
//   A  IRESO 4 or 8: a table of widths against 2theta or energy.  Comment,
//      WAVE and (kind 4) S2ENRG lines, then the point count n (1..400), then
//      n points of 3 values (kind 4: x, Gaussian, Lorentzian width) or 5
//      (kind 8: and S_L, D_L) over as many lines as needed.
//   B  other kinds, IXUNIT not 1: JOBT, WAVE, THRG/ENRG, S2ENRG, TWOTH,
//      CTHM, RKK, GEOM, PROF and ASYM lines in any order, ended by the line
//      of the six resolution parameters U V W X Y Z of the first wavelength;
//      the next line holds those of the second, or is consumed and the
//      first are copied.
//   C  other kinds, IXUNIT 1: time-of-flight keyword lines (JOBT, NPROF,
//      ZD2TOF, D2TOF, TOFRG, D2TOT, ZD2TOT, TWOTH, SIGMA, GAMMA, ALFBE,
//      ALFBT and the look-up lists) up to a line "END" or the end of the
//      file.
//
// Consecutive patterns that name the same file read consecutive blocks of
// it: the file stays open after a block while the next pattern names it.
//
// Failures end the run: the run's open-error flag (Run_Files().open_error)
// and its message, which names the file and the line at fault, for a file
// that cannot be opened, a count outside 1..400, a line where numbers are
// required that does not hold them, and a table cut short by the end of
// the file.  Where the layouts require numbers, blank lines before them are
// skipped (a blank line holds no value to read).  The two look-up lists of
// one point per line that the end of the file cuts short stop the program
// through the stop box, as their messages say.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/data_model/record_declarations.h"

namespace Resolution_File {

// The routines that take records R work on those; their forms without R
// work on the process's records (Data_Model::Records()).

// Fills Pattern(R, pattern).Resolution and the pattern's fields that the file
// sets (JOBTYP, NPROF, ILOR, the wavelengths, the range, PSD, Cthm,
// Rpolarz) and, for a PROF line, Shape1, X and Y of every phase in the
// pattern.
void Read_Resolution_File(Data_Model::Engine_Records& R, int pattern);
void Read_Resolution_File(int pattern);

// The same, returning the text of a stop box instead of showing it and
// ending the program (the reading up to that point done, the file closed).
std::optional<std::string> Read_Resolution_File_Checked(Data_Model::Engine_Records& R, int pattern);
std::optional<std::string> Read_Resolution_File_Checked(int pattern);

// Writes the block of the pattern's resolution data to the listing, and
// sets to 0 the time-of-flight coefficients that a look-up table replaces.
void Resolution_Report(Data_Model::Engine_Records& R, int pattern);
void Resolution_Report(int pattern);

// Closes a resolution file left open for the next pattern (a reading that
// ended early); nothing when none is open.
void Close_Resolution_File();

// Items of a text separated by `separator` (a run of separators counts as
// one): 0 for a blank text.
int Count_Items(std::string_view text, char separator = ' ');

}  // namespace Resolution_File
