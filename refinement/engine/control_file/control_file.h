// The reader of the refinement control file (".pcr").
//
// Read_Pcr_File reads the control file open on unit 1 from its title to
// its last line into the records it is given (the process's without
// them): Global_Control, one Pattern_Record per pattern, one Phase_Record
// (and Phase_Pattern_Record per pattern) per phase; and into the
// process's dynamic arrays, which it re-sizes for the run.  Its
// faults are left in the reading error state (Run_Services::Error_Code and
// Message_Buffer, engine/run/reading_errors.h); the run driver prints them
// and stops.  A fault names the line of the file at fault.
//
// The file, top to bottom (the layout is chosen by the NPATT line):
//
//    1  title (150 characters); "print_pcr" in it writes every line read to
//       "debug_PCR.lst"
//    2  head comments, among them "! Current global Chi2 (Bragg contrib.) = "
//    3  NPATT and W_PAT lines (multi-pattern layout only)
//    4  global flags and the job line of every pattern
//    5  WGHT lines of the patterns with Iwg 3
//    6  data-file names (multi-pattern layout)
//    7  resolution-file names of the patterns with Res not 0
//    8  output flags (and the ".spr" names)
//    9  instrument line of every pattern, or its Laue block, each followed by
//       the optional VARY and FIX lines
//   10  cycles and ranges
//   11  background points and excluded regions
//   12  additional scattering factors
//   13  number of refined parameters and the parameter block of each pattern
//   14  the phases: name, COMMANDS block, header and per-pattern lines,
//       distance and bond-valence lines, space-group line, then the phase's
//       symmetry, atom, parameter and soft-constraint blocks
//   15  limits, Monte Carlo / simulated annealing / single-crystal settings,
//       linear restraints
//   16  "Pattern to plot" and the plot range
//
// The readers of the blocks of 14 that follow the space-group line, of the
// resolution files and the phases' symmetry set-up are called through
// Hooks(), one call per block, in the file's order; each reads its lines
// through the Pcr_Lines it is given into the records it is given and
// reports faults in the reading error state.  Until they exist the hooks read nothing.
#pragma once

#include <cmath>
#include <functional>
#include <optional>
#include <ranges>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/data_model/atom_label_digits.h"
#include "engine/data_model/record_declarations.h"
#include "text_math/format_io.h"
#include "text_math/orbx_text.h"
#include "text_math/read_back_guard.h"

namespace Control_File {

// The unit on which the run driver opens the control file.
inline constexpr int Control_File_Unit = 1;
inline constexpr std::string_view Debug_Listing_Name = "debug_PCR.lst";
inline constexpr std::size_t Line_Width = 512;

namespace Detail {
template <class T>
bool Finite_Item(const T& item, int& field) {
  if constexpr (std::is_floating_point_v<T>) {
    ++field;
    return std::isfinite(item);
  } else if constexpr (std::ranges::range<T> &&
                       !std::is_convertible_v<const T&, std::string_view>) {
    for (const auto& v : item)
      if (!Finite_Item(v, field)) return false;
    return true;
  } else {
    ++field;
    return true;
  }
}
template <class T>
void Zero_Non_Finite(T& item) {
  if constexpr (std::is_floating_point_v<T>) {
    if (!std::isfinite(item)) item = T(0);
  } else if constexpr (std::ranges::range<T> &&
                       !std::is_convertible_v<const T&, std::string_view>) {
    for (auto& v : item) Zero_Non_Finite(v);
  }
}
}  // namespace Detail

// The place (from 1) of the first value that is not finite among the items
// read from one line (a range counts each of its values, a text one), 0
// when every value is finite.
template <class... A>
int First_Non_Finite(const A&... items) {
  int field = 0;
  return (Detail::Finite_Item(items, field) && ...) ? 0 : field;
}
// The same, and the values that are not finite become 0: a line refused
// for them leaves none in the records it was read into.
template <class... A>
int Take_Non_Finite(A&... items) {
  const int field = First_Non_Finite(items...);
  if (field != 0) (Detail::Zero_Non_Finite(items), ...);
  return field;
}

// The control file as its readers see it: lines of numbers through the
// library's format-guided line reader, whole lines read and counted here,
// one line put back after a probe, and the debug listing.  The line
// reader's counter (ORBX_Text::Format_Line_Number) is kept equal to the
// number of the last line read, so that every fault names its line.
class Pcr_Lines {
 public:
  explicit Pcr_Lines(int unit) : unit_(unit) {}
  ~Pcr_Lines() { Close_Debug_Listing(); }
  Pcr_Lines(const Pcr_Lines&) = delete;
  Pcr_Lines& operator=(const Pcr_Lines&) = delete;

  int Unit() const { return unit_; }
  // The unit of the debug listing, 0 when it is off.
  int Debug_Unit() const { return debug_unit_; }
  // "debug_PCR.lst" written anew, with the title as its first line; false,
  // with the reading error set naming the file and why, when it cannot be.
  bool Open_Debug_Listing(std::string_view title);
  void Close_Debug_Listing();

  // The next line whole (cut to `width` characters), counted and, unless
  // `listed` is false, written to the debug listing.  False at the end of
  // the file or on a read error (nothing is counted then); `status` gets
  // the I/O status.
  bool Line(std::string& text, std::size_t width = Line_Width, bool listed = true,
            int* status = nullptr);
  // Puts back the last line that Line read: the file and the counter one
  // line back, the listing one record back when the line was listed.
  void Put_Back();

  // The next line of numbers: the line reader skips comment and empty
  // lines, checks the fields against `types` ("i" integer, "f" real, a
  // digit 1-9 a word of that many characters), and the values are read into
  // the items by the format it builds; fields left out at the end read as 0
  // (blank).  False, with the line reader's error code and messages, when
  // the line does not fit or the file ends.
  template <class... A>
  bool Numbers(std::string_view types, A&... items) {
    std::string format;
    ORBX_Text::FindFMT(unit_, line_, types, format, debug_unit_, Line_Width);
    return Read_Fields(format, items...);
  }
  // The same on a text instead of the next line (nothing is read or counted).
  template <class... A>
  bool Numbers_Of(std::string_view text, std::string_view types, A&... items) {
    line_.assign(text);
    std::string format;
    // The line reader counts the text as a line read; it is the line read last.
    --ORBX_Text::Format_Line_Number;
    ORBX_Text::FindFMT(0, line_, types, format, std::nullopt, Line_Width);
    return Read_Fields(format, items...);
  }
  // The text of the last line of numbers.
  const std::string& Last_Numbers_Line() const { return line_; }
  // Refuses the last line read for the value in `field` that is not finite
  // (the reading error names the file, the line and the field); false.
  bool Non_Finite_Field(int field);

 private:
  template <class... A>
  bool Read_Fields(const std::string& format, A&... items) {
    if (ORBX_Text::Format_Error_Code != 0) return Fields_Not_Found();
    if (Format_IO::Read(line_, format, items...) != 0) return Field_Read_Failed();
    // The reader takes "NaN" and "Inf" as numbers, and a number beyond the
    // range of its item reads as infinite: no value of the run may be one.
    const int field = Take_Non_Finite(items...);
    return field == 0 || Non_Finite_Field(field);
  }
  bool Field_Read_Failed();
  bool Fields_Not_Found();

  int unit_;
  int debug_unit_ = 0;
  bool last_listed_ = false;
  std::string line_;
};

// The readers that the control-file reader calls for the blocks it does
// not read itself, in the file's order.  Each reports faults in the
// reading error state; the reader stops at the first.
struct Reader_Hooks {
  // The instrumental resolution file of a pattern; a failure raises the
  // run's open-error flag (Run_Services::Run_Files().open_error).
  std::function<void(Data_Model::Engine_Records&, int pattern)> Read_Resolution_File;
  // The phase's symmetry lines after its space-group line.
  std::function<void(Data_Model::Engine_Records&, Pcr_Lines&, int phase, std::string_view symbol,
                     int max_matrices)>
      Read_Phase_Symmetry;
  // The atom lines (not called for |Jbt| 3, nor for |Jbt| 2 without atoms).
  std::function<void(Data_Model::Engine_Records&, Pcr_Lines&, int phase, int count)>
      Read_Atoms_Block;
  // The per-pattern profile, scale and cell lines of the phase.
  std::function<void(Data_Model::Engine_Records&, Pcr_Lines&, int phase)> Read_Phase_Parameters;
  // The soft distance, angle and moment constraints of the phase.
  std::function<void(Data_Model::Engine_Records&, Pcr_Lines&, int phase)> Read_Soft_Constraints;
  // Space groups and automatic constraints, once all phases are read.
  std::function<void(Data_Model::Engine_Records&)> Phase_Symmetry_Setup;
  // Whether a file the control file names (data, resolution and Laue
  // files) exists; the check of a text the writer is about to write takes
  // every name as existing.
  std::function<bool(std::string_view file_name)> Named_File_Exists;
  // Whether a title holding "print_pcr" writes the debug listing: the check
  // of a text the writer is about to write leaves the listing of the run's
  // own reading as it was.
  bool Debug_Listing = true;
  // Whether the reading makes the run's arrays: the dimension file read
  // and every array allocated for the file's patterns.  The check of a text
  // the writer is about to write reads with the run's limits into the few
  // arrays the reader fills (Data_Model::Allocate_Reading_Arrays): a run
  // whose arrays fit once must not need room for a second set.
  bool Run_Arrays = true;
};

// The process's hooks; Default_Hooks() are the engine's readers (the
// resolution file excepted, whose reader is not part of this module).
Reader_Hooks& Hooks();
Reader_Hooks Default_Hooks();

// ---- the blocks of a phase after its space-group line -------------------------

// The symmetry lines of the phase: its operators, with their magnetic and
// displacement matrices or the basis functions of its representations, or
// the time-reversal symbols of a magnetic phase given by its symbol.
void Read_Phase_Symmetry(Data_Model::Engine_Records& R, Pcr_Lines& lines, int phase,
                         std::string_view symbol, int max_matrices);
// `count` atom entries of the phase in the layout of its Jbt, the symmetry
// modes of a |Jbt| 6 phase and the multiple-cell transformation.
void Read_Atoms_Block(Data_Model::Engine_Records& R, Pcr_Lines& lines, int phase, int count);
// The per-pattern parameter lines of the phase, its propagation vectors
// and chiral fractions.
void Read_Phase_Parameters(Data_Model::Engine_Records& R, Pcr_Lines& lines, int phase);
// The phase's distance, angle and moment restraints.
void Read_Soft_Constraints(Data_Model::Engine_Records& R, Pcr_Lines& lines, int phase);
// The Nsp_Ref special-reflection lines of a phase in a pattern, into the
// slots after those of the phases before it.
void Read_Special_Reflections(Data_Model::Engine_Records& R, Pcr_Lines& lines, int phase,
                              int pattern);
// The profile-intensity file of a pattern (its Spr_File, ".spr" added when
// the name has no extension); false after a fault.
bool Read_Profile_Intensity_File(Data_Model::Engine_Records& R, int pattern);
bool Read_Profile_Intensity_File(int pattern);

// ---- small operations on the file's texts and values ---------------------------

// Whether a label starts a rigid group (the data model's tests on labels).
using Data_Model::No_Nonzero_Digit;
using Data_Model::Read_Flag_Digit;
// "(a,i1)" for 0 < n < 10 ... "(a,i8)" for n below 100000000, "(a,i9)"
// otherwise: the format that appends n to a text; `digits` its width.
void Select_Int_Format(int n, std::string& format, int* digits = nullptr);
// The limits of every cell parameter refined (patterns in use, phases)
// from the Cell_Limits of its phase.
void Apply_Cell_Limits(Data_Model::Engine_Records& R);
void Apply_Cell_Limits();  // of the process's records

// The rules of the reading that the writer follows too: whether an atom
// block follows the header of a phase of job type jbt with nat atoms (none
// for reflections from a file, |Jbt| 3, nor for a profile-matching phase
// without atoms), and whether an atom type names a multipole form factor.
bool Atom_Block_Follows(int jbt, int nat);
// Whether the distance and bond-valence lines follow the header of a phase
// whose More line is there: when its Jdi asks for the distance and
// bond-valence run (3, 4) that reads them, and, as files written before
// kept them, when its Jvi is 3 or 4.
bool Bond_Valence_Lines_Follow(int more, int jvi, int jdi);
bool Is_Multipole_Type(std::string_view typ);

// Reads the control file open on unit 1 into the records R (the dynamic
// arrays, their limits and the reading error state are the process's).
// plot_request 1 asks for the pattern to be drawn after every cycle (Ls2 4
// for pattern 1 when no pattern has it).
void Read_Pcr_File(Data_Model::Engine_Records& R, std::optional<int> plot_request = std::nullopt);
// The same into the process's records.
void Read_Pcr_File(std::optional<int> plot_request = std::nullopt);

// The reader on a text, as the writer checks the file it is about to
// write: nothing when the text reads whole, else the line at fault with
// the reader's messages.  The records, the dynamic arrays and their limits,
// the front end's state and the reading error state are those of before
// the call; the resolution files and the symmetry set-up (no part of the
// text) are not read, nor the dimension file; the reading shows nothing
// and allocates only the arrays it fills, beside the run's.  The reading
// uses R, kept aside for it.
std::optional<Read_Back_Guard::Refusal> Read_Back_Pcr_Text(Data_Model::Engine_Records& R,
                                                           std::string_view text);
std::optional<Read_Back_Guard::Refusal> Read_Back_Pcr_Text(std::string_view text);

}  // namespace Control_File
