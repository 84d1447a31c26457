// The 2D mode's window and loop, its control panel (instrument, data
// directory, numor search and reading, navigation, numor information, UB
// matrix, space and view) and the mode's exit back to the main window.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

#include "configuration.h"
#include "detector2d.h"
#include "detector2d_window.h"
#include "preferences_dialog.h"
#include "os/os.h"
#include "raw_data/orbx_four_circle.h"
#include "root_window.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"
#include "tool_pictures.h"
#include "window_kit/window_kit.h"

namespace Dravelin {

namespace wk = Window_Kit;
namespace rd = ORBX_Raw_Data;
namespace F = TwoD_Field;

namespace {

// The year list starts here at its second item, the first being "----". Year y therefore stands at
// item y - 1971, counted from 1: 1973 is item 2 and 2024 is item 53.
constexpr int Oldest_Year = 1973;
constexpr int Year_Items = 100;
// One-based position of "---" in the cycle list built by Panel_Layout. Search_Numor takes items 1
// to 7 as cycle numbers and this one as no cycle, so the constant has to move with the list if
// entries are added.
constexpr int Cycle_None = 8;  // "---"

// The controls the panel starts with disabled, and those of navigation
// and information that a new range disables again.
constexpr int Search_Controls[] = {F::Numor,  F::Year,      F::Cycle,
                                   F::Search, F::Directory, F::Choose_Directory};
// Switched as one block: off by Disable_Navigation when the range to read changes, on by
// Enable_Numor_Controls after a successful read. The finer states, such as no previous frame at
// frame 1, are set afterwards on top of it.
constexpr int Numor_Controls[] = {
    F::First_Numor, F::Previous_Numor, F::Next_Numor, F::Last_Numor, F::Display_Numor,
    F::First_Frame, F::Previous_Frame, F::Next_Frame, F::Last_Frame, F::Strongest,
    F::Frame,       F::Header,         F::Title,      F::Reflection, F::Angles,
    F::Frames,      F::Wavelength,     F::Scan_Type};

void Enable(std::initializer_list<int> fields, bool on) {
  for (int f : fields) wk::Enable_Field(TwoD_Panel, f, on);
}

// A label gets no id, so nothing can address it later. The Indicator, whose colour changes, is
// also of the label kind but is made with Of for that reason.
wk::Field Label(std::string text, int row, int column, int span = 1) {
  return {.kind = wk::Field_Kind::Label,
          .text = std::move(text),
          .row = row,
          .column = column,
          .column_span = span};
}
wk::Field Of(int id, wk::Field_Kind kind, std::string text, int row, int column, int span = 1) {
  return {.id = id,
          .kind = kind,
          .text = std::move(text),
          .row = row,
          .column = column,
          .column_span = span};
}

// Describes the panel as a grid of four columns, 0 to 3, and rows 0 to 21. The controls with
// special settings are prepared first and then placed in the list by name; row and column are
// given in each field, so moving a control means changing its numbers there.
wk::Dialog_Layout Panel_Layout() {
  using K = wk::Field_Kind;
  std::vector<std::string> instruments(Instrument_Items.begin(), Instrument_Items.end());
  wk::Field spin_from = Of(F::Read_From, K::Integer, "", 6, 1);
  spin_from.step = 1;
  wk::Field spin_to = Of(F::Read_To, K::Integer, "", 6, 3);
  spin_to.step = 1;
  wk::Field cycle = Of(F::Cycle, K::Combo_Box, "", 3, 3);
  cycle.items = {"1", "2", "3", "4", "5", "6", "7", "---"};
  wk::Field instrument = Of(F::Instrument, K::Combo_Box, "", 1, 0, 4);
  instrument.items = instruments;
  wk::Field space = Of(F::Space, K::Combo_Box, "", 15, 0, 2);
  // The order matters: Change_Space receives the one-based position, 1 for the detector and 2 for
  // reciprocal space.
  space.items = {"Detector Space", "Reciprocal Space"};
  wk::Field views = Of(F::L_View, K::Radio_Group, "", 16, 0, 4);
  // The three radio buttons are one field that answers to H_View, replacing the id given just
  // above. Its choice 1, 2 or 3 means H, K or L, and Read_View_Choice and TwoD_Mode_Main both
  // address the group by this id.
  views.id = F::H_View;
  views.items = {"H-View", "K-View", "L-View"};
  std::vector<wk::Field> f = {
      Of(F::Use_Instrument_File, K::Check_Box, "Load instrument settings", 0, 0, 2),
      Of(F::Instrument_File, K::Text, "", 0, 2),
      Of(F::Choose_Instrument_File, K::Push_Button, "...", 0, 3),
      instrument,
      Label("Numor:", 2, 0),
      Of(F::Numor, K::Integer, "1", 2, 1),
      Of(F::Search, K::Push_Button, "Search", 2, 3),
      Label("Year / cycle:", 3, 0),
      Of(F::Year, K::Combo_Box, "", 3, 1, 2),
      cycle,
      Of(F::Directory, K::Text, "", 4, 0, 3),
      Of(F::Choose_Directory, K::Push_Button, "...", 4, 3),
      Label("Numor initial:", 5, 0),
      Of(F::First_Found, K::Integer, "0", 5, 1),
      Label("Numor final:", 5, 2),
      Of(F::Last_Found, K::Integer, "0", 5, 3),
      Label("Read Numors from:", 6, 0),
      spin_from,
      Label("to:", 6, 2),
      spin_to,
      Of(F::Read, K::Push_Button, "Read", 7, 0, 2),
      Of(F::Indicator, K::Label, "      ", 7, 2),
      Label("Display Numor", 8, 0),
      Of(F::Display_Numor, K::Integer, "0", 8, 1),
      Of(F::First_Numor, K::Push_Button, "|<", 9, 0),
      Of(F::Previous_Numor, K::Push_Button, "<", 9, 1),
      Of(F::Next_Numor, K::Push_Button, ">", 9, 2),
      Of(F::Last_Numor, K::Push_Button, ">|", 9, 3),
      Label("Frame", 10, 0),
      Of(F::Frame, K::Integer, "1", 10, 1),
      Of(F::Strongest, K::Push_Button, "^", 10, 2),
      Of(F::First_Frame, K::Push_Button, "<<", 11, 0),
      Of(F::Previous_Frame, K::Push_Button, "<", 11, 1),
      Of(F::Next_Frame, K::Push_Button, ">", 11, 2),
      Of(F::Last_Frame, K::Push_Button, ">>", 11, 3),
      Label("Header:", 12, 0),
      Of(F::Header, K::Text, "", 12, 1, 3),
      Label("Title:", 13, 0),
      Of(F::Title, K::Text, "", 13, 1, 3),
      Label("Reflection:", 14, 0),
      Of(F::Reflection, K::Text, "", 14, 1, 3),
      space,
      Of(F::Accept_View, K::Push_Button, "Accept View", 15, 2),
      Of(F::Projection, K::Push_Button, "Projection", 15, 3),
      views,
      Label("Angles:", 17, 0),
      Of(F::Angles, K::Text, "", 17, 1, 3),
      Label("N. Frames:", 18, 0),
      Of(F::Frames, K::Integer, "0", 18, 1),
      Label("Wavelength:", 18, 2),
      Of(F::Wavelength, K::Real, "0", 18, 3),
      Label("Scan Type:", 19, 0),
      Of(F::Scan_Type, K::Text, "", 19, 1),
      Of(F::Read_UB, K::Push_Button, "Read UB-matrix", 20, 0, 2),
      Of(F::Preferences, K::Push_Button, "Preferences", 21, 0, 2)};
  return {.id = TwoD_Panel, .title = "2D/3D Image Visualisation of 2D-detectors", .fields = f};
}

// The one number shown is a percentage, which Read_Numor_Range rewrites after each file; hence the
// limits 0 and 100.
wk::Dialog_Layout Progress_Layout() {
  return {.id = TwoD_Progress,
          .title = "Reading Numors...",
          .fields = {Label("Reading Numors...", 0, 0),
                     {.id = F::Progress,
                      .kind = wk::Field_Kind::Integer,
                      .text = "0",
                      .row = 1,
                      .column = 0,
                      .minimum = 0,
                      .maximum = 100}}};
}

// OK and Cancel carry the kit's own button ids because the test passed to Run_Dialog in
// Read_UB_Dialog ends the dialog on exactly these two.
wk::Dialog_Layout UB_Layout() {
  wk::Field edit{
      .id = F::UB_Text, .kind = wk::Field_Kind::Text, .row = 2, .column = 0, .column_span = 2};
  edit.lines = 4;
  edit.fixed_pitch = true;  // the columns of a pasted matrix line up
  return {
      .id = TwoD_UB_Dialog,
      .title = "Reading UB-Matrix",
      .fields = {Label("Busing-Levy UB-matrix (you may paste the matrix from an editor)", 0, 0, 2),
                 Label("The components of a*, b* and c* with respect to Cartesian axes are "
                       "the columns of the matrix",
                       1, 0, 2),
                 edit,
                 {.id = wk::OK_Button,
                  .kind = wk::Field_Kind::Push_Button,
                  .text = "OK",
                  .row = 3,
                  .column = 0},
                 {.id = wk::Cancel_Button,
                  .kind = wk::Field_Kind::Push_Button,
                  .text = "Cancel",
                  .row = 3,
                  .column = 1}}};
}

void Info_Box(std::string_view text) {
  wk::Message_Box(wk::Box_Buttons::OK, wk::Box_Icon::Information, text, "Information Message");
}

// The year is taken in UTC, so around New Year it can differ for some hours from the local one.
// tm_year counts from 1900, hence the addition.
int Current_Year() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  gmtime_r(&now, &t);
  return t.tm_year + 1900;
}

// Builds the list at its full fixed length first and then overwrites from the front. The loop
// stops at the current year or at the end of the list, whichever comes first, so with 100 items
// the last year that fits is 2071.
void Fill_Year_Items(TwoD_Mode_State& s) {
  s.year_items.assign(Year_Items, "");
  s.year_items[0] = "----";
  for (int y = Oldest_Year, i = 1; y <= Current_Year() && i < Year_Items; ++y, ++i)
    s.year_items[static_cast<std::size_t>(i)] = Format_IO::Write("(i4)", y);
  // The whole list, the blank entries after the current year too.
  wk::Set_Field_Items(TwoD_Panel, F::Year, s.year_items);
  // Item 1 is "----", which Search_Numor reads as no year chosen.
  wk::Set_Field_Choice(TwoD_Panel, F::Year, 1);
}

// A line of text with characters `width` of the pane's width and `height`
// of its height, in the first family of the plotter's fonts (the
// fixed-pitch one), bold.
void Title_Line(double y, std::string_view text, double width, double height, bool italic) {
  // The position 0.5 is the middle of the line only because Draw_Title_Screen has set units from 0
  // to 1 and centred alignment before calling this.
  wk::Set_Text_Font(wk::Font_Family::Mono, height, true, italic, false, false, width);
  wk::Draw_Text(0.5, y, text);
}

// The title screen of the graphics pane.
void Draw_Title_Screen() {
  const TwoD_Mode_State& s = TwoD();
  const Identity& id = Program_Identity();
  wk::Select_Drawing(s.graphics_pane);
  // Area and units both run from 0 to 1, so the positions and text sizes below are fractions of
  // the pane and the title keeps its proportions when the window is resized.
  wk::Set_Area(0, 0, 1, 1);
  wk::Set_Units(0, 0, 1, 1);
  wk::Set_Background(wk::Colour{192, 192, 192});
  wk::Clear_Drawing();
  wk::Set_Colour(wk::Blue);
  wk::Set_Text_Alignment(wk::Text_Across::Centre, wk::Text_Upright::Centre);
  Title_Line(0.6, id.Program_Name, 0.05, 0.07, false);
  Title_Line(0.5, "2D/3D Image Visualisation of 2D-detectors", 0.02, 0.04, true);
  Title_Line(0.2,
             std::string(ORBX_Kit::Trim(id.Program_Version)) + "  " + std::string(ORBX_Kit::Trim(id.Program_Date)),
             0.015, 0.03, false);
  wk::Set_Text_Alignment(wk::Text_Across::Left);
  wk::Set_Text_Font(wk::Font_Family::Sans, 0.02);  // the kit's default font again
}

// The side windows show data of the frame or numor on display, so they are closed whenever that
// changes and when the mode ends. Both handles go to -1, the value for no window, whether or not
// one was open.
void Close_Side_Windows() {
  TwoD_Mode_State& s = TwoD();
  if (s.cross_section_window > 0) wk::Close_Window(s.cross_section_window);
  if (s.surface_window > 0) wk::Close_Window(s.surface_window);
  s.cross_section_window = s.surface_window = -1;
}

// The image over view 1's data range, in the graphics pane.
void Draw_View_One_Image() {
  TwoD_Mode_State& s = TwoD();
  wk::Select_Drawing(s.graphics_pane);
  // View 1 is element 0 of the views. Its stored data range is drawn rather than the whole
  // detector, so a repaint keeps the zone the view holds.
  const auto& d = s.views[0].pair;
  Draw_TwoD_Image(d[Layout_Pair::Data_X][0], d[Layout_Pair::Data_X][1], d[Layout_Pair::Data_Y][0],
                  d[Layout_Pair::Data_Y][1]);
}

// The expose and resize of the graphics pane.
void Redraw_Pane() {
  TwoD_Mode_State& s = TwoD();
  // Until a view has been drawn there is nothing to repeat, so expose and resize bring back the
  // title screen. Afterwards display_kind decides: 0 is the image, anything else the section plot.
  if (!s.plot_drawn) return Draw_Title_Screen();
  wk::Select_Drawing(s.graphics_pane);
  if (s.display_kind == 0) {
    Draw_View_One_Image();
  } else {
    // The profile is computed anew before each drawing of the section, so the plot follows the
    // present state and not the one at its first drawing.
    Compute_Section_Profile(s);
    Draw_Section_Plot();
    s.plot_drawn = true;
  }
}

// ---- instrument, directory list and detector arrays ----

void Allocate_Detector_Image() {
  // Sets the detector size and everything sized by it, from the values the caller has put in the
  // state or, when an instrument file is both ticked and read, from that file. The file then
  // replaces the instrument name as well and counts as having geometry.
  TwoD_Mode_State& s = TwoD();
  if (s.use_instrument_file && rd::Current_Instrm_Set) {
    s.pixels_x = rd::Current_Instrm.horiz_pixels;
    s.pixels_y = rd::Current_Instrm.vert_pixels;
    s.instrument_name = ORBX_Kit::Cut_To_Width(rd::Current_Instrm.name_inst, Instrument_Name_Width);
    s.has_geometry = true;
  }
  s.pixels_per_frame = s.pixels_x * s.pixels_y;
  s.x_first = 1;
  s.x_last = static_cast<float>(s.pixels_x);
  s.y_first = 1;
  s.y_last = static_cast<float>(s.pixels_y);
  // Without pixels the arrays keep their earlier size. Read_Numor_Range refuses to read while
  // pixels_per_frame is below 1.
  if (s.pixels_per_frame <= 0) return;
  s.image_x.resize(static_cast<std::size_t>(s.pixels_x));
  s.image_y.resize(static_cast<std::size_t>(s.pixels_y));
  // Pixels are numbered from 1, so a row of 256 holds the coordinates 1 to 256. Zone_Grid relies
  // on this base when it subtracts 1 from x and y to reach the element of the image.
  for (int i = 0; i < s.pixels_x; ++i) s.image_x[static_cast<std::size_t>(i)] = float(i + 1);
  for (int i = 0; i < s.pixels_y; ++i) s.image_y[static_cast<std::size_t>(i)] = float(i + 1);
  s.image.assign(static_cast<std::size_t>(s.pixels_per_frame), 0.0f);
}

// Lists the data directory and derives from it the numors found and the limits of the two range
// fields. With keep the range values are left to the caller or to what the user typed; without it
// a starting range is proposed. An empty directory name leaves the earlier list untouched.
void List_Numor_Files(bool keep) {
  TwoD_Mode_State& s = TwoD();
  const std::string dir(ORBX_Kit::Trim(rd::Instrm_Directory));
  if (dir.empty()) return;
  // The numors listed are those a relative name typed next is found among.
  OS::Change_Directory(dir);
  // file_names and file_numors are parallel: element j of one belongs to element j of the other.
  // The names are therefore sorted before the numors are derived from them, and both are cleared
  // together.
  s.file_names.clear();
  s.file_numors.clear();
  // With the error code a directory that cannot be opened yields an empty iteration instead of an
  // exception, and the function goes on to show 0 for both found numors.
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec))
    if (e.is_regular_file(ec)) s.file_names.push_back(e.path().filename().string());
  // Listing order: by name, so that the middle of the list is the same on
  // every system.
  std::sort(s.file_names.begin(), s.file_names.end());
  s.files_listed = static_cast<int>(s.file_names.size());
  if (s.files_listed == 0) {
    wk::Set_Field_Integer(TwoD_Panel, F::First_Found, 0);
    wk::Set_Field_Integer(TwoD_Panel, F::Last_Found, 0);
    return;
  }
  // The greatest int serves as the mark for no numbered file. Only values above 0 count for the
  // smallest numor, so other files in the directory do not pull it down.
  int first = std::numeric_limits<int>::max(), last = -1;
  for (const std::string& n : s.file_names) {
    s.file_numors.push_back(Numor_Of_File_Name(n));
    if (s.file_numors.back() > 0) first = std::min(first, s.file_numors.back());
    last = std::max(last, s.file_numors.back());
  }
  wk::Set_Field_Integer(TwoD_Panel, F::First_Found, first);
  wk::Set_Field_Integer(TwoD_Panel, F::Last_Found, last);
  // Reading is offered only if at least one name gave a numor; the limits then keep both fields
  // within the smallest and greatest numor found.
  if (first != std::numeric_limits<int>::max()) {
    Enable({F::Read_From, F::Read_To, F::Read}, true);
    wk::Set_Field_Range(TwoD_Panel, F::Read_From, first, last);
    wk::Set_Field_Range(TwoD_Panel, F::Read_To, first, last);
  }
  if (!keep) {
    // Proposes the range up to the file in the middle of the sorted list. With 10 files this is
    // index 4, the fifth name; with a single file 1 / 2 - 1 would be -1, which the lower bound
    // turns into 0.
    const int middle = std::max(s.files_listed / 2 - 1, 0);  // position files/2, from 1
    const int to = s.file_numors[static_cast<std::size_t>(middle)];
    // No numbered name: the spins take these values as they are, not
    // within the range of the directory listed before.
    if (first == std::numeric_limits<int>::max())
      for (int f : {F::Read_From, F::Read_To})
        wk::Set_Field_Range(TwoD_Panel, f, std::min(to, last), std::numeric_limits<int>::max());
    wk::Set_Field_Integer(TwoD_Panel, F::Read_From, first);
    wk::Set_Field_Integer(TwoD_Panel, F::Read_To, to);
  }
}

// Shows the pending library error and then clears it, in this order because the text is taken from
// the library's message. Callers test Numor_Error after library calls, so clearing it keeps a
// reported error from being reported again by a later test.
void Show_Library_Error(std::string_view tail = {}) {
  Show_Error_Box(std::string(ORBX_Kit::Trim(rd::Numor_Error_Message)) + std::string(tail));
  rd::Reset_Error_Numor();
}

// Takes the size and name that belong to the list item, lets Allocate_Detector_Image replace them
// by those of an instrument file, and then opens the search controls and lists the instrument's
// directory with a fresh proposed range.
void Choose_Instrument(int item) {
  TwoD_Mode_State& s = TwoD();
  const Instrument_Choice c = Instrument_Of_Item(item);
  s.instrument_name = c.name;
  s.pixels_x = c.pixels_x;
  s.pixels_y = c.pixels_y;
  s.has_geometry = c.has_geometry;
  Allocate_Detector_Image();
  // Tested only after the allocation, since an instrument file in use can supply the geometry that
  // the chosen item itself lacks.
  if (!s.has_geometry) return;
  for (int f : Search_Controls) wk::Enable_Field(TwoD_Panel, f, true);
  rd::Set_Data_Directory();
  rd::Set_Instrm_Directory(std::nullopt, s.instrument_name);
  if (rd::Numor_Error) Show_Library_Error(" An instrument file should be given!");
  wk::Set_Field_Text(TwoD_Panel, F::Directory, rd::Instrm_Directory);
  List_Numor_Files(false);
}

void Disable_Navigation() {
  for (int f : Numor_Controls) wk::Enable_Field(TwoD_Panel, f, false);
}

// Switches between detector frames and slices of the reciprocal volume. Items other than 1 and 2,
// such as no choice, only clear the reciprocal flag. Frame number and frame count change their
// meaning with the space, which is why both branches set them again.
void Change_Space(int item) {
  TwoD_Mode_State& s = TwoD();
  if (item == 1) {
    s.x_first = 1;
    s.x_last = float(s.pixels_x);
    s.y_first = 1;
    s.y_last = float(s.pixels_y);
    s.pixels_per_frame = s.pixels_x * s.pixels_y;
    s.reciprocal_space = s.projection = s.volume_ready = false;
    Allocate_Detector_Image();
    Enable({F::First_Numor, F::Previous_Numor, F::Next_Numor, F::Last_Numor, F::Strongest,
            F::First_Frame, F::Previous_Frame, F::Next_Frame, F::Last_Frame},
           true);
    Enable({F::H_View, F::Accept_View}, false);
    Enable({F::Projection}, true);
    // The frames of the numor again.
    if (const rd::SXTAL_Numor_Record* num = s.Current()) {
      s.frame_count = num->n_frames;
      // The frame number may come from a volume with more slices than the numor has frames: slice
      // 80 becomes frame 50 of 50. The inner maximum keeps the upper limit at 1 or more, because
      // std::clamp requires limits in order.
      s.current_frame = std::clamp(s.current_frame, 1, std::max(s.frame_count, 1));
      wk::Set_Field_Integer(TwoD_Panel, F::Frames, s.frame_count);
    }
  } else if (item == 2) {
    s.reciprocal_space = true;
    s.projection = false;
    if (s.numors_loaded && s.Current()) {
      // The geometry of the current numor is set before the volume is built, and the slice counts
      // are read only after that. The frame on display restarts at 1, since a detector frame
      // number means nothing as a slice.
      Set_Numor_Geometry(s);
      Build_Reciprocal_Volume(s);
      s.current_frame = 1;
      s.volume_ready = true;
      s.frame_count = s.l_view ? s.n_l : s.k_view ? s.n_k : s.n_h;
      wk::Set_Field_Integer(TwoD_Panel, F::Frames, s.frame_count);
    }
    Enable({F::H_View, F::Accept_View, F::Projection}, true);
    // The numor cannot be changed from the panel while the volume is shown; choosing the detector
    // space gives these buttons back.
    Enable({F::First_Numor, F::Previous_Numor, F::Next_Numor, F::Last_Numor}, false);
    Enable({F::Directory, F::Choose_Directory}, true);
    wk::Set_Field_Integer(TwoD_Panel, F::Frame, s.current_frame);
  } else {
    s.reciprocal_space = false;
    return;
  }
  // With no numors read the chosen space is only remembered and nothing is redrawn.
  if (!s.numors_loaded) return;
  Redraw_Side_And_Main();
}

void TwoD_Field_Changed(int field) {
  TwoD_Mode_State& s = TwoD();
  switch (field) {
    case F::Use_Instrument_File:
      s.use_instrument_file = wk::Field_Checked(TwoD_Panel, F::Use_Instrument_File);
      Enable({F::Instrument_File, F::Choose_Instrument_File}, s.use_instrument_file);
      return;
    case F::Instrument:
      Choose_Instrument(wk::Field_Choice(TwoD_Panel, F::Instrument));
      return;
    case F::Read_From:
    case F::Read_To:
      // A changed range no longer matches the records in memory: the indicator turns red and
      // navigation is disabled until Read has succeeded again.
      wk::Set_Field_Colour(TwoD_Panel, F::Indicator, wk::Red);
      Enable({F::Read}, true);
      // Read_Numor_Range empties the file list when it is done, so the list has to be built again
      // before another read can find files. The range values are kept, or the number just typed
      // would be overwritten by the proposed range.
      List_Numor_Files(true);
      Disable_Navigation();
      return;
    case F::Space:
      Change_Space(wk::Field_Choice(TwoD_Panel, F::Space));
      return;
    default:
      return;
  }
}

// ---- reading and navigation ----

int Find_Numor_Index(int numor) {
  // Returns the one-based position of a loaded numor, or 0. A hit also sets the frame field's
  // range, the frame count and frame 1, so callers that want another frame must set it afterwards.
  // A miss changes nothing, which Step_Numor relies on when it probes several numbers.
  TwoD_Mode_State& s = TwoD();
  for (int i = 1; i <= std::min(s.numors_read, static_cast<int>(s.numors.size())); ++i)
    if (s.numors[static_cast<std::size_t>(i - 1)].numor == numor) {
      const int frames = s.numors[static_cast<std::size_t>(i - 1)].n_frames;
      wk::Set_Field_Range(TwoD_Panel, F::Frame, 1, std::max(frames, 1));
      s.frame_count = frames;
      s.current_frame = 1;
      return i;
    }
  return 0;
}

void Enable_Numor_Controls(bool on) {
  for (int f : Numor_Controls) wk::Enable_Field(TwoD_Panel, f, on);
}

void Set_Tool_Marks(std::initializer_list<std::pair<int, bool>> marks) {
  for (auto [c, on] : marks) wk::Set_Tool_Checked(TwoD().mode_window, c, on);
}

// Reads the files of the chosen range into the records, stops at the first that fails, and on
// success shows the first record at its strongest frame. It needs a current file list, which it
// uses up. The wait cursor set here has to be taken back before each return.
void Read_Numor_Range() {
  TwoD_Mode_State& s = TwoD();
  wk::Set_Cursor(s.mode_window, wk::Cursor_Shape::Wait);
  s.numor_first = static_cast<int>(wk::Field_Integer(TwoD_Panel, F::Read_From));
  s.numor_last = static_cast<int>(wk::Field_Integer(TwoD_Panel, F::Read_To));
  // Both ends count, so 100 to 104 asks for 5 numors. The sum is formed in 64 bits because the
  // difference of two int fields could exceed int.
  const long long requested = static_cast<long long>(s.numor_last) - s.numor_first + 1;
  if (requested < 1 || s.pixels_per_frame < 1) {
    Info_Box(requested < 1 ? "No Numors for allocating are present!!!"
                           : "Pixels by Frame is zero!!!");
    wk::Set_Cursor(s.mode_window, wk::Cursor_Shape::Arrow);
    return;
  }
  if (ORBX_Kit::Trim(s.instrument_name) == "QC9") {
    // The single-crystal readers have no QC9 reader: say so at once.
    Info_Box(
        " QC9 numors are powder data: the 2D mode reads the single-crystal detectors "
        "QH, QJ2 and QM8");
    wk::Set_Cursor(s.mode_window, wk::Cursor_Shape::Arrow);
    return;
  }
  // At most one record per listed file in the range.
  int listed = 0;
  // Counts the files that will be read, so that a wide range with few files does not allocate a
  // record for each number: 100 to 199 with 30 files on disk gives 30 records.
  for (int j = 0; j < s.files_listed; ++j) {
    const int n = s.file_numors[static_cast<std::size_t>(j)];
    if (n > 0 && n >= s.numor_first && n <= s.numor_last) ++listed;
  }
  // The smaller value also covers several files with the same numor. If 100 to 100 is asked and
  // two names give 100, one record is made and the loop below takes the first in name order.
  s.numors_read = static_cast<int>(std::min<long long>(requested, listed));
  rd::Allocate_SXTAL_Numors(s.numors_read, 0, 0, 0, s.numors);
  // The earlier records have just been replaced, so the frame_major data and their key are cleared
  // in the same step and the generation count moves on.
  ++s.numors_generation;
  s.frame_major.clear();
  s.frame_major_of = {-1, -1};
  wk::Load_Dialog(Progress_Layout());
  wk::Show_Dialog(TwoD_Progress);
  int count = 0;
  bool error = false;
  // An error left from an earlier call would otherwise be taken for a failure of the first file.
  rd::Reset_Error_Numor();
  for (int j = 0; j < s.files_listed && count < s.numors_read; ++j) {
    const int n = s.file_numors[static_cast<std::size_t>(j)];
    if (n <= 0 || n < s.numor_first || n > s.numor_last) continue;
    ++count;
    // Directory and file name are joined with nothing between them, so Instrm_Directory has to end
    // with its separator.
    const std::string path = std::string(ORBX_Kit::Trim(rd::Instrm_Directory)) +
                             std::string(ORBX_Kit::Trim(s.file_names[static_cast<std::size_t>(j)]));
    rd::Read_SXTAL_Numor(path, ORBX_Kit::Trim(s.instrument_name),
                         s.numors[static_cast<std::size_t>(count - 1)]);
    const auto& num = s.numors[static_cast<std::size_t>(count - 1)];
    // A file that reads without error may still come from a detector of another size. Its rows,
    // one per pixel, must equal the frame size the image was allocated for; a mismatch is put into
    // the library's error variables so that the test below handles both cases alike.
    if (!rd::Numor_Error && num.counts.rows() != s.pixels_per_frame)
      rd::Numor_Error = true, rd::Numor_Error_Message = " The numor " + path + " has " +
                                                        std::to_string(num.counts.rows()) +
                                                        " pixels a frame, the detector " +
                                                        std::to_string(s.pixels_per_frame);
    // The loop runs only while count is below numors_read, before count is raised, so the divisor
    // is at least 1. The third of 8 files shows 300 / 8 = 37.
    wk::Set_Field_Integer(TwoD_Panel, F::Progress, 100LL * count / s.numors_read);
    if (rd::Numor_Error) {
      error = true;
      --count;  // the record that failed is not read
      Info_Box(rd::Numor_Error_Message);
      break;
    }
  }
  if (!error) s.numors_loaded = true;
  wk::Unload_Dialog(TwoD_Progress);
  if (count >= 1 && !error) s.current_numor = s.numors[0].numor;
  // Holds the number of records actually read, which can be less than was allocated. The searches
  // through the records stop here and not at the size of the array.
  s.numors_read = count;
  wk::Set_Field_Range(TwoD_Panel, F::Display_Numor, s.numor_first, s.numor_last);
  s.file_numors.clear();
  s.file_names.clear();
  s.files_listed = 0;
  wk::Set_Cursor(s.mode_window, wk::Cursor_Shape::Arrow);
  if (error) {
    rd::Reset_Error_Numor();
    return;
  }
  wk::Set_Field_Colour(TwoD_Panel, F::Indicator, wk::Green);
  // All controls go on first; the calls that follow switch off those that do not apply to the
  // first numor or to the frame shown.
  Enable_Numor_Controls(true);
  s.current_index = Find_Numor_Index(s.current_numor);
  if (s.current_index < 1) return;
  for (int c = 40181; c <= 40190; ++c) wk::Set_Tool_Enabled(s.mode_window, c, true);
  wk::Show_Window_Tool_Bar(s.mode_window, true);
  // The lookup above left the display at frame 1; this replaces it by the frame holding the
  // strongest pixel. The order of the two calls must stay.
  Strongest_Pixel(s.numors[static_cast<std::size_t>(s.current_index - 1)], s.max_pixel,
                  s.max_frame);
  s.current_frame = s.max_frame;
  wk::Set_Field_Integer(TwoD_Panel, F::Display_Numor, s.current_numor);
  Enable({F::First_Numor, F::Previous_Numor}, false);
  wk::Set_Field_Integer(TwoD_Panel, F::Frame, s.current_frame);
  Enable({F::Space, F::Projection, F::Read_UB}, true);
  Show_Frame_Controls();
  // Marks the contour plot, the linear scale and the rectangle tool, and clears the marks of their
  // alternatives and of the two side plots.
  Set_Tool_Marks({{40189, true},
                  {40190, false},
                  {40181, false},
                  {40182, false},
                  {40183, true},
                  {40185, false},
                  {40184, false},
                  {40186, true},
                  {40187, false}});
  Show_Numor_Info();
  TwoD_Redraw();
}

// Brings panel and picture in line with a new current numor. Callers have set current_numor and
// current_index before. The strongest frame is found first because the frame controls and the
// angles line both use current_frame.
void Numor_Changed() {
  TwoD_Mode_State& s = TwoD();
  wk::Set_Field_Integer(TwoD_Panel, F::Display_Numor, s.current_numor);
  if (const rd::SXTAL_Numor_Record* num = s.Current()) {
    Strongest_Pixel(*num, s.max_pixel, s.max_frame);
    s.current_frame = s.max_frame;
  }
  Show_Frame_Controls();
  Show_Numor_Info();
  Close_Side_Windows();
  TwoD_Redraw();
}

// Follows a change of current_frame within the same numor or volume. Callers have already brought
// the number into range; the side plots are closed because they were made from the frame before.
void Frame_Changed() {
  Show_Frame_Controls();
  Close_Side_Windows();
  TwoD_Redraw();
}

// Previous (step -1) or next (+1) loaded numor, at most 11 lookups.
void Step_Numor(int step) {
  TwoD_Mode_State& s = TwoD();
  int n = s.current_numor, index = 0;
  for (int tries = 0; tries < 11 && index < 1; ++tries) {
    // Numbers without a loaded record are skipped by trying the next one. From 100 with 105 as the
    // next loaded numor, 101 to 104 miss and the fifth lookup hits; from 100 to 112 it would take
    // 12, so the search ends with the message. The limits of the range hold n in place once
    // reached.
    n = step < 0 ? std::max(n - 1, s.numor_first) : std::min(n + 1, s.numor_last);
    index = Find_Numor_Index(n);
  }
  if (index < 1) {
    // The current numor stays current, at the frame it shows.
    Show_Error_Box(
        "Searched Numor is not loaded in the list, change the range and re-start reading!");
    return;
  }
  // State is changed only here, after a hit, so that a failed search leaves numor, index and
  // buttons as they were.
  s.current_numor = n;
  s.current_index = index;
  const bool at_first = n == s.numor_first, at_last = n == s.numor_last;
  Enable({F::First_Numor, F::Previous_Numor}, !at_first);
  Enable({F::Next_Numor, F::Last_Numor}, !at_last);
  Numor_Changed();
}

// First or last of the range, or the nearest loaded numor inward.
void End_Numor(bool last) {
  TwoD_Mode_State& s = TwoD();
  if (s.numors_read < 1) return;
  int best = 0;
  // The records stand in order of file name, not of number, so the smallest or greatest numor is
  // found by going through all that were read. best is one-based, with 0 for none yet.
  for (int i = 1; i <= s.numors_read; ++i) {
    const int n = s.numors[static_cast<std::size_t>(i - 1)].numor;
    if (best == 0 || (last ? n > s.numors[best - 1].numor : n < s.numors[best - 1].numor)) best = i;
  }
  s.current_numor = s.numors[static_cast<std::size_t>(best - 1)].numor;
  // The lookup is repeated not only for the index but also for its effect of setting the frame
  // count and frame range of this numor.
  s.current_index = Find_Numor_Index(s.current_numor);
  // At the last numor only the backward buttons make sense, at the first only the forward ones.
  Enable({F::First_Numor, F::Previous_Numor}, last);
  Enable({F::Next_Numor, F::Last_Numor}, !last);
  Numor_Changed();
}

// Looks for one numor in the data tree, with or without year and cycle, and on success makes its
// directory the data directory and the numor itself the range to read. Nothing is read yet; that
// takes the Read button.
void Search_Numor() {
  TwoD_Mode_State& s = TwoD();
  const int numor = static_cast<int>(wk::Field_Integer(TwoD_Panel, F::Numor));
  const int year_item = wk::Field_Choice(TwoD_Panel, F::Year);
  const int cycle_item = wk::Field_Choice(TwoD_Panel, F::Cycle);
  int year = -1, cycle = -1;
  if (year_item > 1) {
    const std::string y =
        wk::Field_Items(TwoD_Panel, F::Year)[static_cast<std::size_t>(year_item - 1)];
    // Only the last two digits go on as the year: 98 for 1998.
    year = Numor_Of_File_Name(y.substr(y.size() - 2));
  }
  if (cycle_item >= 1 && cycle_item < Cycle_None) cycle = cycle_item;
  // Year and cycle are used together or not at all; one without the other is refused with the
  // message, since the path is built from both or from neither.
  const bool without = year == -1 && cycle == -1, with = year >= 1 && cycle >= 1;
  if (!without && !with) {
    Info_Box("Please, Select a Year and the Reactor cycle on the respective list!!");
    return;
  }
  rd::Set_Data_Directory();
  wk::Set_Cursor(s.mode_window, wk::Cursor_Shape::Wait);
  // Cleared first because a blank path after the call is the sign that nothing was found.
  s.numor_path.clear();
  if (with)
    rd::Build_Numor_Path(numor, s.instrument_name, s.numor_path, year, cycle);
  else
    rd::Build_Numor_Path(numor, s.instrument_name, s.numor_path);
  wk::Set_Cursor(s.mode_window, wk::Cursor_Shape::Arrow);
  if (ORBX_Kit::Is_Blank(s.numor_path)) {
    // A tree that cannot be searched says why; a numor that is not in it
    // gets the plain message.
    if (rd::Numor_Error)
      Show_Library_Error();
    else
      Show_Error_Box("Given Numor not found! Please check it!");
    wk::Set_Field_Integer(TwoD_Panel, F::Numor, 1);
    wk::Set_Field_Choice(TwoD_Panel, F::Year, 1);
    wk::Set_Field_Choice(TwoD_Panel, F::Cycle, Cycle_None);
    return;
  }
  const std::size_t slash = s.numor_path.rfind('/');
  // Everything before the last slash is the directory, so /data/x/001234 gives /data/x. A path
  // without a slash gives an empty name.
  rd::Set_Instrm_Directory(s.numor_path.substr(0, slash == std::string::npos ? 0 : slash));
  if (rd::Numor_Error) return Show_Library_Error();
  wk::Set_Field_Text(TwoD_Panel, F::Directory, rd::Instrm_Directory);
  // The list is made first, as it sets the limits of both range fields; then both receive the
  // numor found, so that Read takes this one alone.
  List_Numor_Files(true);
  wk::Set_Field_Integer(TwoD_Panel, F::Read_From, numor);
  wk::Set_Field_Integer(TwoD_Panel, F::Read_To, numor);
}

// Cancelling changes nothing. A new directory is listed without keeping the old range, because
// those numors need not exist in it.
void Choose_Data_Directory() {
  const std::string start = wk::Field_Text(TwoD_Panel, F::Directory);
  const auto dir = wk::Select_File(wk::File_Mode::Directory, "", "Select Data Directory", start);
  if (!dir) return;
  rd::Set_Instrm_Directory(std::string(ORBX_Kit::Trim(*dir)));
  if (rd::Numor_Error) return Show_Library_Error();
  wk::Set_Field_Text(TwoD_Panel, F::Directory, rd::Instrm_Directory);
  List_Numor_Files(false);
}

void Choose_Instrument_File() {
  TwoD_Mode_State& s = TwoD();
  const auto file = wk::Select_File(wk::File_Mode::Open, "all files|*.*|", "Open instrument file",
                                    s.instrument_file);
  if (!file) return;
  s.instrument_file = *file;
  rd::Read_Current_Instrm(s.instrument_file);
  if (rd::Numor_Error) return Show_Library_Error();
  // The detector of the file is taken when an instrument is chosen next.
  wk::Set_Field_Text(TwoD_Panel, F::Instrument_File, ORBX_Kit::Trim(s.instrument_file));
}

void Read_UB_Dialog() {
  TwoD_Mode_State& s = TwoD();
  const std::string separator = Program_Identity().OS_Word == "WIND" ? "\r\n" : "\n";
  wk::Load_Dialog(UB_Layout());
  // A matrix typed earlier comes before that of the current numor, so reopening the dialog shows
  // what the user last entered. With neither, the field stays empty.
  if (s.user_ub_given)
    wk::Set_Field_Text(TwoD_UB_Dialog, F::UB_Text, UB_Text(s.user_ub, separator));
  else if (s.numors_loaded && s.Current())
    wk::Set_Field_Text(TwoD_UB_Dialog, F::UB_Text, UB_Text(s.Current()->ub, separator));
  const int button = wk::Run_Dialog(TwoD_UB_Dialog, [](const wk::Message& m) {
    return m.kind == wk::Message_Kind::Push_Button &&
           (m.value == wk::OK_Button || m.value == wk::Cancel_Button);
  });
  // The text has to be fetched before the dialog is unloaded, as its fields go with it. At most
  // 256 characters are taken.
  const std::string text = wk::Field_Text(TwoD_UB_Dialog, F::UB_Text).substr(0, 256);
  wk::Unload_Dialog(TwoD_UB_Dialog);
  if (button != wk::OK_Button) return;
  // The typed matrix holds from the next numor shown on, until the
  // program ends.
  if (Read_UB_Text(text, s.user_ub))
    s.user_ub_given = true;
  else
    Info_Box(" Error reading the UB-Matrix");
}

// Exactly one of the three flags is true afterwards. No choice, a value below 1, counts as the L
// view.
void Read_View_Choice() {
  TwoD_Mode_State& s = TwoD();
  const int v = wk::Field_Choice(TwoD_Panel, F::H_View);
  s.h_view = v == 1;
  s.k_view = v == 2;
  s.l_view = v == 3 || v < 1;
}

// The number of slices along the axis of the view, which serves as the frame count in reciprocal
// space. The flags must be current, so Read_View_Choice is called before it.
int Slices_Of_View() {
  const TwoD_Mode_State& s = TwoD();
  return s.l_view ? s.n_l : s.k_view ? s.n_k : s.n_h;
}

// Used where the display goes back to frame 1, so there is no previous frame in either case.
void Frame_Buttons(bool first_enabled, bool others) {
  Enable({F::First_Frame}, first_enabled);
  Enable({F::Previous_Frame}, false);
  Enable({F::Next_Frame, F::Last_Frame}, others);
}

void TwoD_Panel_Buttons(int button) {
  TwoD_Mode_State& s = TwoD();
  switch (button) {
    case F::Choose_Directory:
      return Choose_Data_Directory();
    case F::Search:
      return Search_Numor();
    case F::Read:
      return Read_Numor_Range();
    case F::First_Numor:
      return End_Numor(false);
    case F::Last_Numor:
      return End_Numor(true);
    case F::Previous_Numor:
      return Step_Numor(-1);
    case F::Next_Numor:
      return Step_Numor(+1);
    case F::First_Frame:
      s.current_frame = 1;
      return Frame_Changed();
    case F::Previous_Frame:
      s.current_frame = std::max(s.current_frame - 1, 1);
      return Frame_Changed();
    case F::Next_Frame:
      // The outer maximum covers a frame count of 0: min(2, 0) is 0 and becomes 1, so the frame
      // number never falls below 1.
      s.current_frame = std::max(std::min(s.current_frame + 1, s.frame_count), 1);
      return Frame_Changed();
    case F::Last_Frame:
      s.current_frame = std::max(s.frame_count, 1);
      return Frame_Changed();
    case F::Strongest:
      if (!s.reciprocal_space) {
        if (const rd::SXTAL_Numor_Record* num = s.Current()) {
          Strongest_Pixel(*num, s.max_pixel, s.max_frame);
          s.current_frame = s.max_frame;
        }
      } else {
        Strongest_Voxel(s);
        // In the volume the strongest voxel has three indices; the one along the axis of the view
        // is the slice to show. With h 4, k 7, l 2 the K view goes to slice 7.
        s.current_frame = s.l_view ? s.max_l : s.k_view ? s.max_k : s.max_h;
      }
      return Frame_Changed();
    case F::Accept_View:
      Read_View_Choice();
      s.frame_count = Slices_Of_View();
      s.current_frame = 1;
      wk::Set_Field_Integer(TwoD_Panel, F::Frame, 1);
      wk::Set_Field_Integer(TwoD_Panel, F::Frames, s.frame_count);
      // A projection is a single picture, so the buttons for stepping and for the strongest slice
      // stay off while it is on.
      Frame_Buttons(!s.projection, !s.projection);
      Enable({F::Strongest}, !s.projection);
      return TwoD_Redraw();
    case F::Projection:
      // The same button turns the projection on and off. Off, the frame count comes back from the
      // view's slices or from the current numor, or is 0 without one; on, it is 1.
      s.projection = !s.projection;
      if (s.reciprocal_space) Read_View_Choice();
      s.current_frame = 1;
      if (!s.projection) {
        s.frame_count =
            s.reciprocal_space ? Slices_Of_View() : (s.Current() ? s.Current()->n_frames : 0);
        Frame_Buttons(true, true);
        Enable({F::Strongest}, true);
      } else {
        s.frame_count = 1;
        Frame_Buttons(false, false);
      }
      wk::Set_Field_Integer(TwoD_Panel, F::Frame, 1);
      wk::Set_Field_Integer(TwoD_Panel, F::Frames, s.frame_count);
      return TwoD_Redraw();
    case F::Read_UB:
      return Read_UB_Dialog();
    case F::Preferences:
      // The dialog opens on the contour pages (the mode stays so until the
      // 2D mode is left); the title screen stays until a view is drawn.
      Root().Plot_Mode = "graph_2dcontour";
      Preferences_Dialog();
      if (s.plot_drawn) TwoD_Redraw();
      return;
    case F::Choose_Instrument_File:
      return Choose_Instrument_File();
    default:
      return;
  }
}

// The one way out of the mode, taken on a close request and also when the loop finds the window
// gone. The arguments are the message settings saved on entry, which are put back so that the main
// window's loop receives what it did before.
void Exit_Mode(bool mouse_moves, bool field_changes) {
  TwoD_Mode_State& s = TwoD();
  Close_Side_Windows();
  Info_Box(" Leaving 2D mode");
  if (s.bitmap > 0 && wk::Bitmap_Exists(s.bitmap)) wk::Destroy_Bitmap(s.bitmap);
  s.bitmap = 0;
  wk::Close_Window(s.mode_window);
  wk::Unload_Dialog(TwoD_Panel);
  s.mode_window = s.graphics_pane = -1;
  wk::Set_Message_Enabled(wk::Message_Kind::Mouse_Move, mouse_moves);
  wk::Set_Message_Enabled(wk::Message_Kind::Field_Changed, field_changes);
  wk::Select_Drawing(0);
  Update_Recent_Files_Menu();
  Menu_State_None();
  Plot_Empty_Window();
}

}  // namespace

// ---- shared with the drawing part ----

void Show_Frame_Controls() {
  TwoD_Mode_State& s = TwoD();
  // The section plot has no frames to step through, and in a projection Frame_Buttons has set the
  // buttons already, so they are left alone.
  if (s.display_kind == 1 || s.projection) return;
  if (s.current_frame == 1) {
    Enable({F::First_Frame, F::Previous_Frame}, false);
    Enable({F::Next_Frame, F::Last_Frame}, true);
  } else if (s.current_frame == s.frame_count) {
    Enable({F::First_Frame, F::Previous_Frame}, true);
    Enable({F::Next_Frame, F::Last_Frame}, false);
  } else {
    Enable({F::First_Frame, F::Previous_Frame, F::Next_Frame, F::Last_Frame}, true);
  }
  // The frames of the numor or the slices of the volume.
  wk::Set_Field_Range(TwoD_Panel, F::Frame, 1, std::max(s.frame_count, 1));
  wk::Set_Field_Integer(TwoD_Panel, F::Frame, s.current_frame);
  // Angles belong to a detector frame; a slice of the volume has none.
  if (!s.reciprocal_space && s.Current())
    wk::Set_Field_Text(TwoD_Panel, F::Angles, Angles_Line(*s.Current(), s.current_frame));
}

// Fills the information fields and, beyond display, sets the numor's geometry in the state. The
// angles line depends on current_frame, so the frame must have been chosen before.
void Show_Numor_Info() {
  TwoD_Mode_State& s = TwoD();
  const rd::SXTAL_Numor_Record* num = s.Current();
  if (!num) return;
  wk::Set_Field_Text(TwoD_Panel, F::Header, ORBX_Kit::Trim(num->header));
  wk::Set_Field_Text(TwoD_Panel, F::Title, ORBX_Kit::Trim(num->title));
  wk::Set_Field_Text(TwoD_Panel, F::Reflection, Reflection_Line(*num));
  if (!s.reciprocal_space) {
    wk::Set_Field_Text(TwoD_Panel, F::Angles, Angles_Line(*num, s.current_frame));
    wk::Set_Field_Integer(TwoD_Panel, F::Frames, num->n_frames);
    wk::Set_Field_Real(TwoD_Panel, F::Wavelength, num->wavelength);
    wk::Set_Field_Text(TwoD_Panel, F::Scan_Type, ORBX_Kit::Trim(num->scan_type));
  } else {
    // Here the field counts slices of the volume, not the numor's frames.
    wk::Set_Field_Integer(TwoD_Panel, F::Frames, s.frame_count);
  }
  Set_Numor_Geometry(s);
  if (rd::Numor_Error) Show_Library_Error();
}

bool Close_Side_Window(int window) {
  TwoD_Mode_State& s = TwoD();
  // Goes through pointers to the two handles so that the matching one can be reset in place. The
  // test for a positive number keeps -1, the value of a closed window, from matching. False tells
  // the caller that the window was neither of the two.
  for (int* side : {&s.cross_section_window, &s.surface_window})
    if (window > 0 && window == *side) {
      wk::Close_Window(window);
      *side = -1;
      wk::Select_Drawing(s.graphics_pane);
      return true;
    }
  return false;
}

void Redraw_Side_And_Main() { TwoD_Redraw(); }

void Strongest_Voxel(TwoD_Mode_State& s) {
  // The indices start at 1, and an empty volume leaves them there, so they are usable as slice
  // numbers in either case.
  s.max_h = s.max_k = s.max_l = 1;
  if (s.volume.empty()) return;
  float best = s.volume[0];
  // Runs along with the loops instead of being computed: h changes fastest, then k, then l. With 4
  // values of h and 3 of k, element 17 is h 2, k 2, l 2, as 12 + 4 + 1 = 17. Note that the loop
  // variable k counts l and j counts k. Among equal values the first is kept.
  std::size_t c = 0;
  for (int k = 1; k <= s.n_l; ++k)
    for (int j = 1; j <= s.n_k; ++j)
      for (int i = 1; i <= s.n_h; ++i, ++c)
        if (s.volume[c] > best) {
          best = s.volume[c];
          s.max_h = i;
          s.max_k = j;
          s.max_l = k;
        }
}

// The command numbers are those TwoD_Mode_Main disables and Read_Numor_Range enables as the run
// 40181 to 40190, so a new tool outside it would need its own handling. Entries of 0 stand between
// the groups.
wk::Tool_Bar TwoD_Mode_Tool_Bar() {
  return Pictured_Tool_Bar({{40189, "Contour Plot"},
                            {40190, "Omega Scan"},
                            {0, ""},
                            {40181, "Cross Section Plot"},
                            {40182, "3D Plot"},
                            {0, ""},
                            {40183, "Linear intensity scale"},
                            {40184, "Root square intensity scale"},
                            {40185, "Logarithimic intensity scale"},
                            {0, ""},
                            {40186, "rectangle select"},
                            {40187, "line select"}});
}

// Opens the window with its panel, sets the starting state and then handles messages itself until
// Exit_Mode; the caller waits that long. Instrument, numors and typed UB matrix stay in the shared
// state between visits, while view, scale and tool start afresh.
void TwoD_Mode_Main() {
  TwoD_Mode_State& s = TwoD();
  // Both settings are saved before they are changed below and travel to Exit_Mode, which restores
  // them.
  const bool mouse_moves = wk::Message_Enabled(wk::Message_Kind::Mouse_Move);
  const bool field_changes = wk::Message_Enabled(wk::Message_Kind::Field_Changed);
  wk::Tool_Bar bar = TwoD_Mode_Tool_Bar();
  bar.strip_bitmap = Tool_Picture_Strip();
  s.mode_window = wk::Open_Child_Window({.title = "Graphics in 2D",
                                         .width = 1000,
                                         .height = 650,
                                         .tool_bar = bar,
                                         .status_parts = {4500, 2500, 1500}});
  s.graphics_pane = s.mode_window;
  // The tool bar comes with the numors read in this visit.
  for (int c = 40181; c <= 40190; ++c) wk::Set_Tool_Enabled(s.mode_window, c, false);
  wk::Show_Window_Tool_Bar(s.mode_window, false);
  wk::Load_Dialog(Panel_Layout());
  wk::Embed_Dialog_Beside_Drawing(TwoD_Panel, s.mode_window, 0.36);
  Fill_Year_Items(s);
  wk::Set_Field_Choice(TwoD_Panel, F::Cycle, Cycle_None);
  wk::Set_Field_Choice(TwoD_Panel, F::H_View, s.h_view ? 1 : s.k_view ? 2 : 3);
  // These stay off until Choose_Instrument finds an instrument with geometry.
  for (int f : Search_Controls) wk::Enable_Field(TwoD_Panel, f, false);
  Enable({F::Read_From, F::Read_To, F::Read, F::Space, F::H_View, F::Accept_View, F::Projection,
          F::Read_UB, F::Instrument_File, F::Choose_Instrument_File},
         false);
  Disable_Navigation();
  wk::Set_Field_Colour(TwoD_Panel, F::Indicator, wk::Red);
  wk::Set_Field_Checked(TwoD_Panel, F::Use_Instrument_File, s.use_instrument_file);
  // View 1 from the start, holding the engine's units.
  s.views[0].Reset();
  s.views[0].pair[Layout_Pair::Units_X] = {0, float(Layout_Pair::Units_W)};
  s.views[0].pair[Layout_Pair::Units_Y] = {0, float(Layout_Pair::Units_H)};
  s.plot_area = {0.15f, 0.15f, 0.85f, 0.85f};
  s.plot_drawn = false;
  s.display_kind = s.side_view = s.intensity_scale = s.select_tool = 0;
  s.cross_section_window = s.surface_window = -1;
  s.reciprocal_space = s.projection = false;
  // A second visit finds the instrument and the numors of the first; the
  // panel's controls come back as they are chosen and read again.
  for (int item = 1; item <= int(Instrument_Items.size()); ++item) {
    // The size is compared as well as the name, because an instrument file may have replaced the
    // detector of the listed instrument; then no item is selected. Item 1 is never selected here.
    const Instrument_Choice c = Instrument_Of_Item(item);
    if (item > 1 && c.name == s.instrument_name && c.pixels_x == s.pixels_x &&
        c.pixels_y == s.pixels_y)
      wk::Set_Field_Choice(TwoD_Panel, F::Instrument, item);
  }
  Draw_Title_Screen();
  wk::Set_Message_Enabled(wk::Message_Kind::Field_Changed, true);
  wk::Set_Message_Enabled(wk::Message_Kind::Mouse_Move, true);
  wk::Set_Message_Enabled(wk::Message_Kind::Mouse_Down, true);
  // Off until it is needed: Surface3D_View, for one, switches it on when a drag begins and off
  // when the button is released.
  wk::Set_Message_Enabled(wk::Message_Kind::Mouse_Up, false);
  using K = wk::Message_Kind;
  for (;;) {
    const wk::Message m = wk::Wait_Message();
    // Worked out for each message, as the side windows open and close while the loop runs. The
    // positive test keeps messages without a window from matching the -1 of a closed one.
    const bool side =
        m.window > 0 && (m.window == s.cross_section_window || m.window == s.surface_window);
    switch (m.kind) {
      case K::Menu_Command:
        if (m.window == s.mode_window) TwoD_Toolbar_Command(m.value);
        break;
      case K::Push_Button:
        if (m.window == TwoD_Panel) TwoD_Panel_Buttons(m.value);
        break;
      case K::Field_Changed:
        if (m.window == TwoD_Panel) TwoD_Field_Changed(m.value);
        break;
      case K::Mouse_Down:
      case K::Mouse_Up:
      case K::Mouse_Move:
        if (m.window == s.mode_window || side) TwoD_Mouse_Event(m);
        break;
      case K::Expose:
        if (m.window == s.mode_window || m.window == 0) Redraw_Pane();
        break;
      case K::Resize:
        if (m.window == s.mode_window) {
          Redraw_Pane();
        } else if (m.window == s.cross_section_window && s.cross_section_window > 0) {
          // Both windows again: the section, then the image it was cut from.
          Draw_Cross_Section_Window();
          Draw_View_One_Image();
        }
        break;
      case K::Close_Request:
        // Closing the mode window ends the mode; a close request from another window goes to
        // Close_Side_Window, which ignores windows that are not its own.
        if (m.window == s.mode_window) return Exit_Mode(mouse_moves, field_changes);
        Close_Side_Window(m.window);
        break;
      default:
        break;
    }
    // A window the user closed is gone.
    if (s.mode_window > 0 && !wk::Window_Exists(s.mode_window))
      return Exit_Mode(mouse_moves, field_changes);
  }
}

}  // namespace Dravelin
