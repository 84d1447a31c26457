// The reading of a control file from its title to its last line, and the
// readers it calls for the blocks of other parts of the engine.
#include <cmath>

#include "control_file_internal.h"
#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/run/reading_errors.h"
#include "engine/setup_base/resolution_file.h"
#include "engine/setup_base/symmetry_setup.h"
#include "text_math/file_units.h"

namespace Control_File {

using namespace Data_Model;

// Runs the reading of a control file: head, instrument blocks, parameter blocks, symmetry set-up
// and plot line, in that order, stopping when one of the block readers fails. Readers of other
// parts of the engine are reached through one process-wide table of hooks, filled here with the
// normal functions; a caller may replace or empty some of them, as the read-back check does. The
// overloads without a records argument work on the process's records.
Reader_Hooks Default_Hooks() {
  Reader_Hooks h;
  h.Read_Resolution_File = [](Engine_Records& R, int pattern) {
    Resolution_File::Read_Resolution_File(R, pattern);
  };
  h.Read_Phase_Symmetry = [](Engine_Records& R, Pcr_Lines& lines, int phase,
                             std::string_view symbol, int max_matrices) {
    Read_Phase_Symmetry(R, lines, phase, symbol, max_matrices);
  };
  h.Read_Atoms_Block = [](Engine_Records& R, Pcr_Lines& lines, int phase, int count) {
    Read_Atoms_Block(R, lines, phase, count);
  };
  h.Read_Phase_Parameters = [](Engine_Records& R, Pcr_Lines& lines, int phase) {
    Read_Phase_Parameters(R, lines, phase);
  };
  h.Read_Soft_Constraints = [](Engine_Records& R, Pcr_Lines& lines, int phase) {
    Read_Soft_Constraints(R, lines, phase);
  };
  h.Phase_Symmetry_Setup = [](Engine_Records& R) { Run_Setup::Phase_Symmetry_Setup(R); };
  h.Named_File_Exists = File_Units::File_Exists;
  return h;
}

// With no hook set, a named file counts as present.
bool Named_File_Exists(std::string_view file_name) {
  return !Hooks().Named_File_Exists || Hooks().Named_File_Exists(file_name);
}

// Built at the first call and then shared, so a change made through the reference lasts until it
// is undone.
Reader_Hooks& Hooks() {
  static Reader_Hooks hooks = Default_Hooks();
  return hooks;
}

void Read_Plot_Line(Data_Model::Engine_Records& R, Pcr_Lines& lines) {
  Global_Control& g = Global(R);
  Pattern(R, 1).Th1_TOF1 = Pattern(R, 1).Thmin;
  Pattern(R, 1).Th2_TOF2 = Pattern(R, 1).Thmax;
  g.Plot_Pattern = 1;
  std::string text;
  while (lines.Line(text)) {
    // Lines before the heading are passed over; without a heading the defaults set above stay.
    if (text.find("Pattern to plot") == std::string::npos) continue;
    // 2Th1, 2Th2 and the pattern, over as many lines as they take.
    std::string values;
    float low = 0.0f, high = 0.0f;
    int pattern = 0;
    int ios = Format_IO::Status_End;
    // The joined text is read again from its start after each added line: with 10 120 on one line
    // and 1 on the next, the first try runs out of data and the second gives all three values.
    while (ios == Format_IO::Status_End && lines.Line(text)) {
      values += " " + text;
      ios = Format_IO::Read_List(values, low, high, pattern);
    }
    // A pattern outside the run leaves the plot of pattern 1.
    if (ios == 0 && First_Non_Finite(low, high) == 0 && pattern >= 1 && pattern <= Limits().NPAT) {
      g.Plot_Pattern = pattern;
      Pattern(R, pattern).Th1_TOF1 = low;
      Pattern(R, pattern).Th2_TOF2 = high;
    }
    break;
  }
  if (g.Plot_Pattern == 0) g.Plot_Pattern = 1;
  // Only a pattern with no output chosen is switched to the plot; another setting is kept.
  if (Pattern(R, g.Plot_Pattern).LST2 == Cycle_Output::None)
    Pattern(R, g.Plot_Pattern).LST2 = Cycle_Output::Plot;
}

void Read_Pcr_File(Data_Model::Engine_Records& R, std::optional<int> plot_request) {
  Read_Pcr_Unit(R, Control_File_Unit, plot_request);
}

void Read_Pcr_File(std::optional<int> plot_request) { Read_Pcr_File(Records(), plot_request); }

void Read_Pcr_Unit(Data_Model::Engine_Records& R, int unit, std::optional<int> plot_request) {
  Pcr_Lines lines(unit);
  // Cleared first, since a code left by an earlier reading would fail the test after the parameter
  // blocks.
  Run_Services::Error_Code() = 0;
  ORBX_Text::Reset_Format_Reader(0);
  // The reader takes a file of lone carriage returns for one line; its
  // faults would not say why.
  if (File_Units::Has_Lone_Carriage_Returns(unit)) {
    const auto text = Run_Services::Lone_Carriage_Return_Lines(File_Units::Unit_File_Name(unit));
    Run_Services::Set_Reading_Error({text[0], text[1]});
    return;
  }
  if (!Read_Head(R, lines)) return;
  if (!Read_Instrument_Blocks(R, lines, plot_request)) return;
  // The reader hooks return nothing, so a fault inside one may show only in the error code.
  if (!Read_Parameter_Blocks(R, lines) || Run_Services::Error_Code() != 0) return;
  if (Hooks().Phase_Symmetry_Setup) Hooks().Phase_Symmetry_Setup(R);
  // Goes on through the same lines from where the parameter blocks stopped, so it must follow
  // them.
  Read_Plot_Line(R, lines);
}

// On the process's records.
std::optional<Read_Back_Guard::Refusal> Read_Back_Pcr_Text(std::string_view text) {
  return Read_Back_Pcr_Text(Records(), text);
}
bool Read_Profile_Intensity_File(int pattern) {
  return Read_Profile_Intensity_File(Records(), pattern);
}
void Apply_Cell_Limits() { Apply_Cell_Limits(Records()); }

}  // namespace Control_File
