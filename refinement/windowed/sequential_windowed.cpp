// The windowed program's sequential series.
#include "windowed/sequential_windowed.h"

#include <algorithm>
#include <filesystem>

#include "engine/run/front_end_state.h"
#include "engine/run/run_messages.h"
#include "text_math/file_units.h"
#include "text_math/kit_text.h"
#include "windowed/windowed_messages.h"

namespace Windowed_Front_End {

namespace {

namespace wk = Window_Kit;
namespace rs = Run_Services;
namespace ss = Sequential_Series;

// A line on the text pane while the runs write to the log.
void Show_On_Pane(std::string_view text) {
  rs::Front_End_State& fe = rs::Front_End();
  // The pane is put in force for this one message and the former unit restored, so that the run's
  // next messages go where they went before.
  const int unit = fe.message_unit;
  fe.message_unit = Pane_Unit;
  rs::Screen_Message_Entry(text);
  fe.message_unit = unit;
}

// Stars(3) is 3 blanks and 58 stars, 61 characters in all; the blanks set the rule in line with
// the banner text it frames.
std::string Stars(std::size_t blanks) { return std::string(blanks, ' ') + std::string(58, '*'); }

}  // namespace

const wk::Dialog_Layout& Sequential_Dialog_Layout() {
  using K = wk::Field_Kind;
  // Built once and kept for the life of the process, so the returned reference stays valid. A
  // group box starts in the same cell as its first field and spans the rows it frames: the options
  // box covers rows 4 to 8 and the buttons stand in row 9. A further option therefore needs a
  // larger row_span and a lower button row.
  static const wk::Dialog_Layout layout =
      {.id = Sequential_Dialog,
       .title = "Kestrano Sequential Options",
       .fields =
           {{.id = Field_Starting_Group,
             .kind = K::Group_Box,
             .text = "Starting PCR File",
             .row = 0,
             .column = 0,
             .column_span = 4},
            {.id = Field_Pcr_Code, .kind = K::Text, .row = 0, .column = 0, .column_span = 3},
            {.id = Field_Browse, .kind = K::Push_Button, .text = "Browse", .row = 0, .column = 3},
            {.id = Field_Data_Group,
             .kind = K::Group_Box,
             .text = "Data File Code",
             .row = 1,
             .column = 0,
             .row_span = 3,
             .column_span = 4},
            {.id = Field_Data_Code, .kind = K::Text, .row = 1, .column = 0, .column_span = 4},
            {.id = Field_Extension_Label,
             .kind = K::Label,
             .text = "Extension:",
             .row = 2,
             .column = 0},
            {.id = Field_Extension, .kind = K::Text, .row = 2, .column = 1},
            {.id = Field_First_Label, .kind = K::Label, .text = "First:", .row = 3, .column = 0},
            {.id = Field_First,
             .kind = K::Integer,
             .text = "0",
             .row = 3,
             .column = 1,
             .minimum = 0,
             .maximum = 99999999,
             .step = 1},
            {.id = Field_Last_Label, .kind = K::Label, .text = "Last:", .row = 3, .column = 2},
            {.id = Field_Last,
             .kind = K::Integer,
             .text = "0",
             .row = 3,
             .column = 3,
             .minimum = 0,
             .maximum = 99999999,
             .step = 1},
            {.id = Field_Options_Group,
             .kind = K::Group_Box,
             .text = "Options",
             .row = 4,
             .column = 0,
             .row_span = 5,
             .column_span = 4},
            {.id = Field_Save_Prf,
             .kind = K::Check_Box,
             .text = "Save PRF files",
             .row = 4,
             .column = 0,
             .column_span = 4},
            {.id = Field_Save_Hkl,
             .kind = K::Check_Box,
             .text = "Save HKL files of each phase",
             .row = 5,
             .column = 0,
             .column_span = 4},
            {.id = Field_Save_Mic,
             .kind = K::Check_Box,
             .text = "Save MIC/STR/SIZ files of each phase",
             .row = 6,
             .column = 0,
             .column_span = 4},
            {.id = Field_Save_Dis,
             .kind = K::Check_Box,
             .text = "Save DIS files of each phase",
             .row = 7,
             .column = 0,
             .column_span = 4},
            {.id = Field_Save_Calc,
             .kind = K::Check_Box,
             .text = "Save CALC files",
             .row = 8,
             .column = 0,
             .column_span = 4},
            {.id = wk::OK_Button,
             .kind = K::Push_Button,
             .text = "OK",
             .row = 9,
             .column = 2,
             .closes = true},
            {.id = wk::Cancel_Button,
             .kind = K::Push_Button,
             .text = "Cancel",
             .row = 9,
             .column = 3,
             .closes = true}},
       .default_button = wk::OK_Button};
  return layout;
}

std::optional<ss::Series> Sequential_Options_Dialog() {
  wk::Load_Dialog(Sequential_Dialog_Layout());
  // The handler answers true for OK and Cancel alone. Browse fills a field and answers false, so
  // the user can go on editing; messages of other kinds are passed over in the same way.
  const int button = wk::Run_Dialog(Sequential_Dialog, [](const wk::Message& m) {
    if (m.kind != wk::Message_Kind::Push_Button) return false;
    if (m.value == Field_Browse) {
      const auto chosen = wk::Select_File(wk::File_Mode::Open, "Starting PCR File (*.pcr)|*.pcr|",
                                          "Select PCR file");
      if (chosen) {
        std::string code = *chosen;
        // The field holds the code without its extension, since ".pcr" and ".log" are appended to
        // it later. The cut is at the last point: "lab.v2.pcr" becomes "lab.v2".
        const std::size_t point = code.rfind('.');
        if (point != std::string::npos) code.resize(point);
        wk::Set_Field_Text(Sequential_Dialog, Field_Pcr_Code, code);
      }
      return false;
    }
    return m.value == wk::OK_Button || m.value == wk::Cancel_Button;
  });
  // Stays nullopt unless OK was pressed, which is how the caller tells a cancelled dialog from one
  // with blank fields.
  std::optional<ss::Series> s;
  if (button == wk::OK_Button) {
    const auto text = [](int field) {
      return std::string(ORBX_Kit::Trim(wk::Field_Text(Sequential_Dialog, field)));
    };
    s.emplace();
    s->pcr_code = text(Field_Pcr_Code);
    s->data_root = text(Field_Data_Code);
    // Trimmed first, then cut to the width, so leading blanks use up none of it. An extension
    // typed without its point is completed by Sequential_Run_Windowed.
    s->data_ext = text(Field_Extension).substr(0, ss::Extension_Width);
    if (s->data_ext.empty()) s->data_ext = ".dat";
    // The layout limits both numbers to 0 to 99999999, which fits an int. Their order is not
    // checked here: the first may be the larger.
    s->first_number = static_cast<int>(wk::Field_Integer(Sequential_Dialog, Field_First));
    s->last_number = static_cast<int>(wk::Field_Integer(Sequential_Dialog, Field_Last));
    s->save_prf = wk::Field_Checked(Sequential_Dialog, Field_Save_Prf);
    s->save_hkl = wk::Field_Checked(Sequential_Dialog, Field_Save_Hkl);
    s->save_mic = wk::Field_Checked(Sequential_Dialog, Field_Save_Mic);
    s->save_dis = wk::Field_Checked(Sequential_Dialog, Field_Save_Dis);
    s->save_calc = wk::Field_Checked(Sequential_Dialog, Field_Save_Calc);
  }
  // Comes after the fields have been read, because their values are fetched from the loaded
  // dialog; Cancel passes here too.
  wk::Unload_Dialog(Sequential_Dialog);
  return s;
}

// An empty line brings up the dialog and any other is parsed; both ways fill the same Series. Then
// the log is opened, the width of the file numbers found, the files run and the outcome reported,
// in that order. A return ahead of Run_Series_Files means that no data file was run.
void Sequential_Run_Windowed(std::string_view line) {
  rs::Front_End_State& fe = rs::Front_End();
  // The closing report tests this count to tell a series that processed something from one that
  // did not, so a count left by an earlier series must not remain.
  fe.Numfile = 0;
  fe.message_unit = Pane_Unit;
  const std::string command_line(ORBX_Kit::Trim(line));
  ss::Series s;
  if (!command_line.empty()) {
    const std::optional<ss::Series> parsed =
        ss::Parse_Series_Line(command_line, ss::Line_Dialect::Windowed);
    if (!parsed) {
      rs::Screen_Message_Entry("  ==> Error in command line! cmd_line=" + command_line);
      Stop_Box_Ending_Program("Kestrano stopped!");
      return;
    }
    s = *parsed;
    // The series writes its control file anew after every run: without a
    // whole copy of the one it starts from, it does not start.
    if (!File_Units::Copy_Replacing(s.pcr_code + ".pcr", s.pcr_code + "_init_save.pcr")) {
      rs::Stop_Warning_Box(" => " + File_Units::Last_Error());
      return;
    }
  } else {
    const std::optional<ss::Series> chosen = Sequential_Options_Dialog();
    if (!chosen) {
      rs::Screen_Message_Entry("  Sequential run of Kestrano cancelled! ");
      return;
    }
    s = *chosen;
    // The dialog has no field for the multi-pattern format; the text "multi_pattern" within the
    // data code asks for it. A flag that is already set stays set, whatever the code holds.
    fe.multi_pattern = fe.multi_pattern || s.data_root.find("multi_pattern") != std::string::npos;
  }
  // OK with a blank PCR field ends here without a message; going on would open a log named just
  // ".log".
  if (s.pcr_code.empty()) return;

  if (!ss::Open_Series_Log(
          s, {Stars(3), "   ** PROGRAM Kestrano.2k (Version 5.30 - Mar2012-VKR QTM) **", Stars(3),
              "      Rietveld, Profile Matching & Integrated Intensity",
              "           Refinement of X-ray and/or Neutron Data",
              "        (Multi_Pattern: Windows-version - Sequential mode)"})) {
    // The reason (a write-protected older log, a folder of that name, ...)
    // goes to the pane and the box beside the name.
    const std::string why = " => " + File_Units::Last_Error();
    rs::Screen_Message_Entry(why);
    Stop_Box(" => Error opening file: " + s.pcr_code + ".log\n" + why);
    return;
  }
  // The elements are written as std::string because a braced list in a range-for needs one common
  // type, and Stars returns a string.
  for (const std::string& l :
       {std::string(" "), Stars(8),
        std::string("        ** PROGRAM Kestrano.2k (Version 5.30 - Mar2012-VKR QTM) **"), Stars(8),
        std::string("                       M U L T I -- P A T T E R N"),
        std::string("            Rietveld, Profile Matching & Integrated Intensity"),
        std::string("                 Refinement of X-ray and/or Neutron Data"),
        std::string("                           Sequential Mode"), std::string(" ")})
    rs::Screen_Message_Entry(l);
  // Both "dat" and ".dat" end up as ".dat". This must precede the width search and the messages
  // below, which join the extension directly to the file name.
  if (s.data_ext.empty() || s.data_ext[0] != '.') s.data_ext.insert(0, ".");

  // A series may be given downwards: with first 12 and last 3 the names are tried at 3, the number
  // with the fewest digits, where leading zeros in the names would show.
  const int m = std::min(s.first_number, s.last_number);
  // A multi-pattern control file names its own data files, so no name is tried and the width is 0.
  // That is still a value: the test below asks whether a width was found, not whether it differs
  // from zero.
  const std::optional<int> width = fe.multi_pattern
                                       ? std::optional<int>(0)
                                       : ss::Series_Number_Width(s.data_root, s.data_ext, m);
  if (!width) {
    rs::Screen_Message_Entry("  Command line: " + command_line);
    rs::Screen_Message_Entry("  Initial file name: " + ss::Series_File_Name(s.data_root, m, 0) +
                             s.data_ext);
    // The pane shows the name at width 0 and the box the name at width d + 1, where d is what
    // Select_Int_Format_Seq sets for m, so the user can compare two forms of the name with the
    // files on disk.
    int d = 0;
    ss::Select_Int_Format_Seq(m, &d);
    Error_Message_Box("Abnormal end... Illegal format of data files' names!: " +
                      ss::Series_File_Name(s.data_root, m, d + 1) + s.data_ext);
    return;
  }
  rs::Screen_Message_Entry("    ");
  rs::Screen_Message_Entry("    " + std::string(76, '-'));
  rs::Screen_Message_Entry(
      "    -- Running Kestrano (Version 5.40 - Mar2014-VKR QTM) in sequential mode ... ");
  rs::Screen_Message_Entry("    " + std::string(76, '-'));
  rs::Screen_Message_Entry("    ");
  if (!command_line.empty()) {
    rs::Screen_Message_Entry("  Command line: " + command_line);
    rs::Screen_Message_Entry("    ");
  }

  // The callback brings each chi-squared line to the pane although message_unit may point at the
  // log during the runs. The width can be dereferenced because the test above has returned when
  // there was none.
  const ss::Series_Gaps gaps = ss::Run_Series_Files(
      s, *width, [](const std::string& chi2_line) { Show_On_Pane(chi2_line); });

  // The runs can leave message_unit on the log; without this line the closing report could miss
  // the pane.
  fe.message_unit = Pane_Unit;
  // What the series left undone, file by file, on the pane; a run stopped
  // by a fault then shows its box, as a single run's does, and the program
  // ends with it.
  for (const std::string& l : ss::Gap_Lines(gaps, s.pcr_code)) rs::Screen_Message_Entry(l);
  if (gaps.fault) {
    // The count is written before the box because the program ends with the box. The return then
    // keeps the end line of a finished series from following a fault.
    rs::Screen_Message_Values(" Number of processed files: ", fe.Numfile, 0.0f, 1);
    Show_Run_Fault(*gaps.fault);
    return;
  }
  // With no file processed, the warning takes the place of both the count and the end line; gaps
  // have been listed above in either case.
  if (fe.Numfile != 0) {
    rs::Screen_Message_Values(" Number of processed files: ", fe.Numfile, 0.0f, 1);
    // A run that did not end normally, or a log not written whole, is no
    // normal end of the series, as in the console build.
    rs::Screen_Message_Entry((gaps.Empty() ? " => Normal end...Details in "
                                           : " => Abnormal end...Details in ") +
                             s.pcr_code + ".log file");
  } else {
    rs::Screen_Message_Entry(" WARNING!: No file processed! Check the input code for data files! ");
  }
}

}  // namespace Windowed_Front_End
