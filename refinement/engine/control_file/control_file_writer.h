// The writer of the refinement control file (".pcr") at the end of a run.
//
// Write_Pcr_File writes the whole file again from the engine's records, with
// the current value of every parameter and every refinement codeword, so
// that the next run starts where this one ended.  Global_Control::NXT 1
// rewrites the control file "<code>.pcr", any other non-zero value writes
// "<code>.new" (code: Front_End().pcr_code).  Either file is written under a
// temporary name in its directory and renamed over the old one only when
// complete: a failure leaves the old file as it was and no half-written one.
//
// The writer renders on copies: signs kept apart by the reader, the
// magnetic-domain command lines, the angles of rigid groups held in radians,
// the advanced data-file codes of a sequential series and the codewords of
// decoded code tables are written without changing the records.  A failure
// to write is reported in the reading error state (Run_Services::Error_Code
// 100 and Message_Buffer "Error opening file: <name>").
//
// The file is laid out block by block in the order the reader reads it:
// head, global flags and job lines, file names, output flags, instrument
// lines, cycles and ranges, background and excluded regions, scattering
// factors, the global parameters of every pattern, the phases (header,
// symmetry, atoms, per-pattern blocks, vectors and restraints), then limits,
// search settings, linear restraints and the plot range.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/data_model/record_declarations.h"

namespace Control_File {

// Each routine works on the records R it is given (the text is read back
// into R, kept aside for it), or without R on the process's records.

// Writes the control file (nothing when NXT is 0); false after a failure.
bool Write_Pcr_File(Data_Model::Engine_Records& R);
bool Write_Pcr_File();
// The same text written as "<code>" + `extension` whatever NXT says (the
// editor saves "<code>.pcr" with the update option the user chose).
bool Write_Pcr_File_As(Data_Model::Engine_Records& R, std::string_view extension);
bool Write_Pcr_File_As(std::string_view extension);
// The same with the text given: Render_Pcr_File's text of R, some lines
// of which the caller may give as it had them (the editor keeps the digits
// a user typed of values not edited).  Read back and written as the
// writer's own text is.
bool Write_Pcr_Text_As(Data_Model::Engine_Records& R, std::string_view extension,
                       std::string_view text);

// The text that Write_Pcr_File writes, one record per line, each line ended
// by '\n'.  The records are as they were afterwards (their decoded code
// cells are written as codewords and given back).
std::string Render_Pcr_File(Data_Model::Engine_Records& R);
std::string Render_Pcr_File();

// The end-of-run rule for the written file: a least-squares run (|Cry|
// below 2) whose patterns in use all have Job -1, 0, 1 or 4, that is not
// part of a sequential series, whose NXT is not 2 and whose final
// chi-squared is not below 1.2 times the one read from the control file
// (the first cycle's when the file has no chi-squared comment) writes
// "<code>.new" instead of rewriting the control file.
bool Keep_Control_File(const Data_Model::Engine_Records& R, float final_chi2);
bool Keep_Control_File(float final_chi2);

// What the final-output step does: applies the rule above (NXT becomes 2,
// with the three warning lines), then writes the file when NXT is not 0.
bool Write_Pcr_File_At_Run_End(Data_Model::Engine_Records& R);
bool Write_Pcr_File_At_Run_End();

// ---- lines of a phase block that the global searches' solution files share ----

// The Nvk of a phase's header line: minus the number of pairs when the
// vectors were given as k, -k pairs.
int Written_Nvk(const Data_Model::Phase_Record& ph);
// The space-group line of a phase whose magnetic symmetry follows it (the
// symbol in 20 columns, then " Magnetic symmetry below").
std::string Magnetic_Symmetry_Symbol_Line(const Data_Model::Phase_Record& ph);
// The time reversal of the operators of a phase given by its symbol: the
// header line, then the value of each of its Nsym operators (and of the
// inversion, one more, in a centric group) in I3, `per_line` to a line (one
// empty line when there is none).
std::vector<std::string> Time_Reversal_Lines(const Data_Model::Phase_Record& ph, int per_line);

}  // namespace Control_File
