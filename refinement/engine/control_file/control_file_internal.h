// What the sources of the control-file reader share: the readers of its
// blocks, the faults and the keywords of VARY and FIX lines.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/control_file/control_file.h"
#include "engine/data_model/atom_param_record.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"

namespace Data_Model {
struct Phase_Pattern_Record;  // phase_record.h, for the readers of phase blocks
}  // namespace Data_Model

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
bool Vary_Has(Data_Model::Engine_Records& R, int pattern, std::string_view keyword);
bool Fix_Has(Data_Model::Engine_Records& R, int pattern, std::string_view keyword);
// VARY turns a code below 0.001 in magnitude into 1.0, FIX sets it to 0;
// VARY first, so that a slot named in both ends fixed.  The slots first..last
// of the pattern's global parameters, by one keyword or another.
void Vary_Fix_Slots(Data_Model::Engine_Records& R, int pattern,
                    std::initializer_list<std::string_view> keywords, int first, int last);

// The hook of the same name (every file exists without one).
bool Named_File_Exists(std::string_view file_name);

// Read_Pcr_File on the file open on `unit`.
void Read_Pcr_Unit(Data_Model::Engine_Records& R, int unit, std::optional<int> plot_request);

// ---- the blocks ----------------------------------------------------------------

// Blocks 1 to 7 and the pattern checks; false after a fault (or a failed
// resolution file, whose flag the caller tests).
bool Read_Head(Data_Model::Engine_Records& R, Pcr_Lines& lines);
// Blocks 8 to 12.
bool Read_Instrument_Blocks(Data_Model::Engine_Records& R, Pcr_Lines& lines,
                            std::optional<int> plot_request);
void Read_Vary_Fix_Lines(Data_Model::Engine_Records& R, Pcr_Lines& lines, int pattern);
bool Read_Laue_Block(Data_Model::Engine_Records& R, Pcr_Lines& lines, int pattern);
// Blocks 13 to 15: the pattern parameter blocks, the phases, limits, search
// settings and linear restraints.
bool Read_Parameter_Blocks(Data_Model::Engine_Records& R, Pcr_Lines& lines);
bool Read_Pattern_Parameters(Data_Model::Engine_Records& R, Pcr_Lines& lines, int pattern);
bool Read_Phase_Header(Data_Model::Engine_Records& R, Pcr_Lines& lines, int phase, int& nat);
bool Read_Phase_Commands(Data_Model::Engine_Records& R, Pcr_Lines& lines, int phase);
bool Read_Phase_Space_Group(Data_Model::Engine_Records& R, Pcr_Lines& lines, int phase);
// Block 16.
void Read_Plot_Line(Data_Model::Engine_Records& R, Pcr_Lines& lines);

// ---- the atom block of a phase -------------------------------------------------

// The atom layouts that read form-factor lines, each with its own extras.
enum class Atom_Layout { Nuclear, Nuclear_Magnetic, Per_Vector };

// A warning on an atom: the first text, the label in six columns, the
// second text, cut to the 80 columns of a warning line.
void Atom_Warning(Data_Model::Engine_Records& R, std::string_view first, int atom,
                  std::string_view second);
// The comment of the atom's first line: the text from its first "#".
void Keep_Atom_Comment(Data_Model::Engine_Records& R, const Pcr_Lines& lines, int atom);
// The first line of an atom entry: its label and type, then `rest` by
// `types`; the texts kept without trailing blanks, the comment from "#".
template <class... A>
bool Read_Atom_Line(Data_Model::Engine_Records& R, Pcr_Lines& lines, int atom,
                    std::string_view types, A&... rest) {
  Data_Model::Atom_Param_Record& a = Data_Model::Atom(R, atom);
  if (!lines.Numbers(types, a.Atom_Label, a.Typ, rest...)) return false;
  a.Atom_Label = Trim_Right(a.Atom_Label);
  a.Typ = Trim_Right(a.Typ);
  Keep_Atom_Comment(R, lines, atom);
  return true;
}
// The checks of an atom's first line: the coordinates (unless skipped),
// B below -1 and the occupancy below `occ_limit`.
struct First_Line_Checks {
  bool coordinates = true;
  std::string_view coordinate_text = " Warning!!, Fractional coordidate of atom ";
  float occ_limit = -1.0f;
};
void Check_First_Line(Data_Model::Engine_Records& R, int atom, const First_Line_Checks& checks);
// Betas beyond 0.5 (slots 13-18) and moment components beyond 14 muB
// (slots 6-11), one warning per value.
void Check_Betas(Data_Model::Engine_Records& R, int atom);
void Check_Moments(Data_Model::Engine_Records& R, int atom);
// The beta value and code lines of an atom (slots 13-18), checked between
// the two lines (so that a codes line that does not read still has its
// warnings).  The lines of the nuclear-and-magnetic layout (`nuclear_magnetic`)
// differ: their codes line has seven items, as the moment codes line before
// it, of which the seventh is not used, and the betas are checked once
// both lines are read.
bool Read_Beta_Lines(Data_Model::Engine_Records& R, Pcr_Lines& lines, int atom,
                     bool nuclear_magnetic = false);
// The form-factor pairs of an atom of kind 4 or 5 and what its type and
// kind add in the layout.
bool Read_Form_Factor_Lines(Data_Model::Engine_Records& R, Pcr_Lines& lines, int atom,
                            Atom_Layout layout);

// The entries of each layout for the atoms first..last of the phase.
bool Read_Nuclear_Atoms(Data_Model::Engine_Records& R, Pcr_Lines& lines, int phase, int first,
                        int last);
bool Read_Magnetic_Atoms(Data_Model::Engine_Records& R, Pcr_Lines& lines, int phase, int first,
                         int last);
bool Read_Nuclear_Magnetic_Atoms(Data_Model::Engine_Records& R, Pcr_Lines& lines, int phase,
                                 int first, int last);
bool Read_Per_Vector_Atoms(Data_Model::Engine_Records& R, Pcr_Lines& lines, int phase, int first,
                           int last);
bool Read_Rigid_Groups(Data_Model::Engine_Records& R, Pcr_Lines& lines, int phase, int first,
                       int last);
// The polarisation vectors and amplitudes of a |Jbt| 6 phase.
bool Read_Symmetry_Modes(Data_Model::Engine_Records& R, Pcr_Lines& lines, int phase);

// ---- the phase-parameter block of a phase -------------------------------------

// A per-pattern block of the integrated-intensity kind (|Irf| 4 or Cry 4).
bool Integrated_Kind(Data_Model::Engine_Records& R, int phase, int pattern);
// The steps of one pattern's block after the cell codes.
bool Read_Orientation_And_Shifts(Data_Model::Engine_Records& R, Pcr_Lines& lines, int phase,
                                 int pattern);
bool Read_Size_And_Strain(Data_Model::Engine_Records& R, Pcr_Lines& lines, int phase, int pattern);
bool Read_Pattern_Block_End(Data_Model::Engine_Records& R, Pcr_Lines& lines, int phase,
                            int pattern);
// The lines after the pattern loop: propagation vectors and chiral fractions.
bool Read_Propagation_Vectors(Data_Model::Engine_Records& R, Pcr_Lines& lines, int phase);
// A line of reals into the phase parameters `slots` of the phase in the
// pattern, then its code line into the same slots (one real per slot).
bool Read_Slots(Pcr_Lines& lines, Data_Model::Phase_Pattern_Record& pp,
                std::initializer_list<int> slots);
// The same for `count` consecutive slots from `first`.
bool Read_Slot_Run(Pcr_Lines& lines, Data_Model::Phase_Pattern_Record& pp, int first, int count);

}  // namespace Control_File
