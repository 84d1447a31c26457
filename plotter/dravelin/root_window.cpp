// The main window's message handler and command table, the exit sequence
// and the ClipBoard dialog.
#include "root_window.h"

#include <cstdio>
#include <cstdlib>

#include "background_file.h"
#include "calculation_commands.h"
#include "configuration.h"
#include "detector2d.h"
#include "excluded_regions.h"
#include "fit_selection.h"
#include "mouse_events.h"
#include "numor_commands.h"
#include "hklgen_window.h"
#include "peak_commands.h"
#include "peak_fit_commands.h"
#include "peak_lists.h"
#include "os/os.h"
#include "preferences.h"
#include "preferences_dialog.h"
#include "profile_adjustments.h"
#include "profile_list_dialogs.h"
#include "profile_list.h"
#include "quick_view.h"
#include "series_views.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_messages.h"
#include "tool_pictures.h"
#include "x_space_commands.h"

namespace Dravelin {

namespace wk = Window_Kit;

// One shared object, built on the first call. The command handlers below and the drawing work on
// it, so a change to the view limits or modes shows at the next redraw.
Root_State& Root() {
  static Root_State r;
  return r;
}

void Show_Error_Box(std::string_view text) { ORBX_Messages::Show_Error_Box(text); }

namespace {

// The error rule of the commands that return a flag and a message.
void Error_Rule(bool error, const std::string& message) {
  // A command reports the user's own cancelling as an error with the text "Cancelled". That exact
  // text, trailing blanks aside, is kept quiet; any other message is shown.
  if (!error) return;
  const std::string m(ORBX_Kit::Trim_Right(message));
  if (m != "Cancelled") Show_Error_Box(m);
}

void Status(std::string_view text) { wk::Set_Status_Text(1, text); }

// The exit sequence: false when the user answered No.
bool Exit_Sequence() {
  // The directory is saved before the question, so it is stored even when the user answers No; the
  // recent files are saved once the exit is certain. Without Confirm_Exit no question is asked.
  // Both callers, command 40005 and the window's close request, ignore the result, and a No simply
  // leaves the window open.
  Save_Last_Directory();
  if (Preferences().Confirm_Exit) {
    const int b = wk::Message_Box(wk::Box_Buttons::Yes_No, wk::Box_Icon::Question,
                                  "Are you sure?", "Exit", 2);
    if (b != wk::Pressed_Yes) return false;
  }
  Save_Recent_Files();
  wk::Close_Root_Window();
  Root().Running = false;
  return true;
}

}  // namespace

// The dialog is loaded, run and unloaded within this call, so nothing of it remains afterwards.
// Padding a shorter version text to 30 characters makes the date start at the 31st.
void About_Box() {
  const Identity& id = Program_Identity();
  wk::Load_Dialog({About_Dialog,
                   "About...",
                   {},
                   {{1230, wk::Field_Kind::Label, id.Program_Name, 0, 0},
                    {1231, wk::Field_Kind::Label,
                     ORBX_Kit::Padded_To_Width(id.Program_Version, 30) +
                         ORBX_Kit::Padded_To_Width(id.Program_Date, 30),
                     1, 0},
                    {1232, wk::Field_Kind::Label, id.Program_Subtitle, 2, 0},
                    {1233, wk::Field_Kind::Label, id.Program_Platforms, 3, 0},
                    {.id = About_Icon_Field, .kind = wk::Field_Kind::Picture, .row = 0, .column = 1, .row_span = 4},
                    {wk::OK_Button, wk::Field_Kind::Push_Button, "OK", 4, 0, 1, 1, 0, -1.0e30,
                     1.0e30, -1, {}, 1, false, true}},
                   wk::OK_Button});
  // The picture can be set once Load_Dialog has made the field, and must be in place before
  // Run_Dialog shows it.
  wk::Set_Field_Bitmap(About_Dialog, About_Icon_Field, About_Icon_Bitmap());
  wk::Run_Dialog(About_Dialog);
  wk::Unload_Dialog(About_Dialog);
}

namespace {

// Copies the first profile, whatever else is loaded, to a new last entry. Entries count from 1, so
// with n loaded the free slot is n + 1.
void Copy_Profile() {
  Profile_List& l = List();
  const int n = l.nperfiles;
  if (n < 1) return;
  // With n equal to Profile_Capacity the new entry would be one past the last permitted, so the
  // copy is refused before anything is written.
  if (n + 1 > Profile_Capacity) {
    Show_Error_Box(Capacity_Message);
    return;
  }
  // Both halves of the slot are reset before the copy, since it may still hold data from an entry
  // used earlier.
  Profile_Reset(l.Profiles[n + 1]);
  Companion_Reset(l.Companions[n + 1]);
  Profile_Copy(l.Profiles[1], l.Profiles[n + 1]);
  Profile_Companion_Copy(l.Companions[1], l.Companions[n + 1]);
  // Set after the copy, which would otherwise overwrite it. The title takes the source's file
  // name, not its title, cut to 180 characters.
  l.Profiles[n + 1].Title =
      "Copy of " + ORBX_Kit::Cut_Text(ORBX_Kit::Trim_Right(l.Companions[1].File_Name), 180);
  l.Companions[n + 1].File_Name = "<copy>";
  l.Companions[n + 1].File_Kind = "COPY";
  l.Profile_Shown[n + 1] = true;
  // The count goes up after the slot is completely filled, so the list does not include a
  // half-made entry, and before Plot_ReMake, which then finds the new one.
  l.nperfiles = n + 1;
  Plot_ReMake();
}

// The plot modes in which the view may be moved; Navigate and the Y focus command 40021 both ask
// here.
bool Navigation_Allowed() {
  const std::string& m = Root().Plot_Mode;
  return m == "single" || m == "multi" || m == "calculation";
}

// A state that the menus keep out of reach: its text goes to the standard
// error and the command is ignored, the program goes on.
void Fault(const char* text) { std::fprintf(stderr, "%s\n", text); }

void Navigate(int command) {
  Root_State& r = Root();
  if (!Navigation_Allowed())
    return Fault(command == 40116 || command == 40106 || command == 40109 || command == 40133
                     ? "/Fault: /drvlo_win_root/ihand_winroot/035 Op. not permitted"
                     : "/Fault: /drvlo_win_root/ihand_winroot/035 Op. not permited");
  // Width and height are taken before a limit changes, so both ends move by the same amount. For a
  // view from 10 to 50 the width is 40: 40106 gives 6 to 46, 40136 widens to 8 to 52, and 40137
  // narrows to 12 to 48. Widening and then narrowing does not return exactly to the start, because
  // the second step works from the new width. No step here holds the view to the data's range.
  const float w = r.View_X_Max - r.View_X_Min, h = r.View_Y_Max - r.View_Y_Min;
  switch (command) {
    // The view keeps its width and is moved so that its left end meets the start of the data;
    // 40116 does the same at the right end.
    case 40133: r.View_X_Min = r.Data_X_Min; r.View_X_Max = r.Data_X_Min + w; break;
    case 40116: r.View_X_Max = r.Data_X_Max; r.View_X_Min = r.Data_X_Max - w; break;
    case 40106: r.View_X_Min -= 0.1f * w; r.View_X_Max -= 0.1f * w; break;
    case 40109: r.View_X_Min += 0.1f * w; r.View_X_Max += 0.1f * w; break;
    case 40118: r.View_Y_Min -= 0.05f * h; r.View_Y_Max -= 0.05f * h; break;
    case 40119: r.View_Y_Min += 0.05f * h; r.View_Y_Max += 0.05f * h; break;
    case 40136: r.View_X_Min -= 0.05f * w; r.View_X_Max += 0.05f * w; break;
    case 40137: r.View_X_Min += 0.05f * w; r.View_X_Max -= 0.05f * w; break;
    default: break;
  }
  Plot_Redraw();
}

// The calculation sub-modes and their prompts.
bool Calculation_Command(int c) {
  // Returns true when the command was one of these, which ends the dispatch in Run_Command; false
  // passes the number on to the next handler.
  Root_State& r = Root();
  const auto cross = [] { wk::Set_Cursor(0, wk::Cursor_Shape::Cross); };
  const auto arrow = [] { wk::Set_Cursor(0, wk::Cursor_Shape::Arrow); };
  switch (c) {
    case 40095:
      // The peaks of an earlier selection are dropped before the redraw, so the new range starts
      // from an empty list.
      r.N_Peaks = 0;
      Reset_Peak_Lists();
      Menu_State_Calculation(1);
      Status("Select the range for fitting procedure on two Background points");
      Plot_Redraw();
      return true;
    case 40099:
      Menu_State_Calculation(0);
      Menu_State_Single();
      Status(" ");
      Plot_Redraw();
      return true;
    case 40146:
      // Command 40194 sets this check mark when it finds peaks by itself; choosing a new range
      // takes it off again.
      if (wk::Menu_Checked(40194)) wk::Set_Menu_Checked(40194, false);
      r.N_Peaks = 0;
      Reset_Peak_Lists();
      Status("Select the range for fitting procedure on two Background points");
      Plot_Redraw();
      return true;
    case 40096:
      // The sub-mode starts with neither action chosen. 40093 or 40094 then picks inserting or
      // deleting, and each clears the other's flag so that both are not set together.
      r.Peak_Insert_Mode = r.Peak_Delete_Mode = false;
      Menu_State_Calculation(2);
      Status("Peaks allocation: ");
      Plot_Redraw();
      return true;
    case 40097:
    case 40139:
      Menu_State_Calculation(0);
      Menu_State_Single();
      // The insert and delete commands of peaks and background set a cross cursor, so leaving
      // either sub-mode has to put the arrow back.
      arrow();
      Status(" ");
      Plot_Redraw();
      return true;
    case 40093:
      r.Peak_Insert_Mode = true;
      r.Peak_Delete_Mode = false;
      cross();
      Status("Peaks allocation: Insert peak");
      return true;
    case 40094:
      r.Peak_Delete_Mode = true;
      r.Peak_Insert_Mode = false;
      cross();
      Status("Peaks allocation: Delete peak");
      return true;
    case 40147:
      r.N_Peaks = 0;
      // The number of peaks is held both in the root state and in the peak lists; clearing just
      // one would leave them in disagreement.
      Peaks().N_Peaks = 0;
      Plot_Redraw();
      return true;
    case 40138:
      // Works like the peak sub-mode: no action is active until 40144 or 40145 chooses one, and
      // these two exclude each other.
      r.Bgr_Insert_Mode = r.Bgr_Delete_Mode = false;
      Menu_State_Calculation(3);
      Status("Background allocation: ");
      Plot_Redraw();
      return true;
    case 40144:
      r.Bgr_Insert_Mode = true;
      r.Bgr_Delete_Mode = false;
      cross();
      Status("Background allocation: Insert point");
      return true;
    case 40145:
      r.Bgr_Delete_Mode = true;
      r.Bgr_Insert_Mode = false;
      cross();
      Status("Background allocation: Delete point");
      return true;
    case 40148:
      Background_Points().N_Bgr_Points = 0;
      Plot_Redraw();
      return true;
    default:
      return false;
  }
}

void Run_Command(int c) {
  Root_State& r = Root();
  // The position of the command in Recent_Commands is also the position of its file in
  // Recent_Files, so the two tables must keep the same order.
  for (int k = 0; k < 5; ++k)
    if (c == Recent_Commands[k]) {
      Open_Recent_File(Start().Recent_Files[k]);
      Plot_ReMake();
      return;
    }
  // Each handler returns true for a number it has dealt with. The order matters: a number taken by
  // an earlier handler does not reach the later ones or the switch below.
  if (Calculation_Command(c) || X_Space_Command(c)) return;
  if (Series_Command(c)) return;
  if (Numor_Command(c)) return;
  switch (c) {
    case 40002: {
      // The status starts at -1, so a command counts as successful when it has explicitly set it
      // to 0. The other cases with a status follow the same rule.
      int status = -1;
      std::string message;
      Write_Background_File(status, message);
      Error_Rule(status != 0, message);
      return;
    }
    case 40010: {
      int status = -1;
      std::string message;
      Write_Free_Peak_List(status, message);
      Error_Rule(status != 0, message);
      return;
    }
    case 40005: Exit_Sequence(); return;
    case 40009: Write_Buffer_File(); return;
    case 40014: Open_Pattern_Files(""); Plot_ReMake(); return;
    case 40015: Read_Buffer_File(""); Plot_ReMake(); return;
    case 40016: {
      // No name comes back when the user cancels the selection; nothing is then opened, though the
      // plot is still made again.
      if (const auto name = wk::Select_File(wk::File_Mode::Open, "Input PRF File (*.prf)|*.prf|",
                                            "Select PRF files to open"))
        Open_Prf_File(*name);
      Plot_ReMake();
      return;
    }
    case 40018: About_Box(); return;
    case 40019:
      Reset_All_Profiles();
      HklGen_Profiles_Reset();
      // The display switches back at their start; the read-out blank.
      r.Show_Ycalc = r.Show_Ydif = r.Show_Reflections = true;
      // The flag and the check mark of 40111 must change together, because that command flips the
      // flag and sets the mark from it.
      r.Target_At_Centre = false;
      wk::Set_Menu_Checked(40111, false);
      wk::Set_Status_Text(3, " ");
      wk::Set_Status_Text(4, " ");
      // The flag tells whether the dialog is loaded; it is cleared next so that
      // Open_ClipBoard_Dialog can load it again.
      if (Start().ClipBoard_Is_Open) wk::Unload_Dialog(ClipBoard_Dialog);
      Start().ClipBoard_Is_Open = false;
      // The Quick View is no longer open; its window closes with the flag,
      // since nothing would read that window's messages afterwards.
      if (QuickView().qv_open) Close_QuickView(false);
      Menu_State_None();
      Plot_Empty_Window();
      return;
    case 40021:
      if (!Navigation_Allowed())
        return Fault("Fault: drvlo_win_root/ihand_win_root/017 focus no permited");
      Focus_Y_Range();
      Plot_Redraw();
      return;
    case 40027:
      Menu_State_Multi();
      plot_graph2d(List().nperfiles, r.View_X_Min, r.View_X_Max, r.View_Y_Min, r.View_Y_Max);
      return;
    case 40044: Save_Graphic_File(); return;
    case 40122: Print_Plot(); return;
    case 40102: Copy_Profile(); return;
    case 40105:
      // The items 40105 and 40113 are enabled in turn, so moving can be started when it is off and
      // stopped when it is on.
      wk::Set_Cursor(0, wk::Cursor_Shape::Move);
      wk::Set_Menu_Enabled(40113, true);
      wk::Set_Menu_Enabled(40105, false);
      r.Move_Mode = 1;
      return;
    case 40113:
      wk::Set_Cursor(0, wk::Cursor_Shape::Arrow);
      wk::Set_Menu_Enabled(40113, false);
      wk::Set_Menu_Enabled(40105, true);
      r.Move_Mode = 0;
      return;
    case 40110:
      r.Move_Mode = 2;
      wk::Set_Menu_Enabled(40110, false);
      return;
    case 40111:
      r.Target_At_Centre = !r.Target_At_Centre;
      wk::Set_Menu_Checked(40111, r.Target_At_Centre);
      Plot_Redraw();
      return;
    case 40106: case 40109: case 40116: case 40133:
    case 40118: case 40119: case 40136: case 40137:
      Navigate(c);
      return;
    case 40157: {
      const auto chosen = wk::Select_File(wk::File_Mode::Open,
                                          "Input RawData File (*.7kx,*.hd2,*.7kxo)|*.7kx;*.hd2|",
                                          "Select RawData file to open");
      if (chosen) Open_TwoAxis_Raw_File(*chosen);
      Plot_ReMake();
      return;
    }
    case 40034: ExclRegions_Admin(); Plot_ReMake(); return;
    case 40037: Delete_Profiles(); Plot_ReMake(); return;
    case 40135: case 40207: case 40213: Run_And_Load(c); return;
    case 40025: Sort_Profiles_Dialog(); Plot_Redraw(); return;
    case 40023: ShowProfile_Config(); Plot_Redraw(); return;
    case 40158: Play_Profiles_Dialog(); Plot_Redraw(); return;
    case 40149:
    case 40124:
    case 40115: {
      // The selection is a reference into the mouse state, not a local copy, so the dialog's
      // choice is still there after this command returns. It starts with a zero for each loaded
      // profile.
      std::vector<int>& selection = Mouse().Selection;
      selection.assign(static_cast<std::size_t>(List().nperfiles), 0);
      bool manual = false;
      int status = -1;
      std::string message;
      if (c == 40149) Offset_Align_Dialog(manual, selection, status, message);
      else if (c == 40124) Scale_X_Dialog(manual, selection, status, message);
      else Scale_Y_Dialog(manual, selection, status, message);
      // There are three outcomes: a failure is reported, a manual choice sets a move mode for the
      // mouse to carry on with, and otherwise the dialog has finished the work. The plot is
      // redrawn in each case.
      if (status != 0) {
        Error_Rule(true, message);
      } else if (manual) {
        // Mode 3 is the offset, 5 the X scale and 4 the Y scale; these numbers do not follow the
        // order of the commands.
        r.Move_Mode = c == 40149 ? 3 : c == 40124 ? 5 : 4;
        if (c == 40124) Status("Select pivot reference point to scaling X");
        if (c == 40115) Status("Select pivot reference point to scaling Y");
      }
      Plot_Redraw();
      return;
    }
    case 40141:
    case 40026: {
      int status = -1;
      std::string message;
      if (c == 40141) Shift_Profiles_Dialog(status, message);
      else Normalize_Monitor_Dialog(status, message);
      if (status != 0) Error_Rule(true, message);
      else Plot_ReMake();
      return;
    }
    case 40151: {
      int status = -1;
      std::string message;
      ExclRegions_Insert(0.0f, 0.0f, status, message);
      if (status != 0) {
        Error_Rule(true, message);
      } else if (Preferences().Ignore_Excl_At_Sides) {
        Plot_ReMake();
      } else {
        Plot_Redraw();
      }
      return;
    }
    case 40030:
      // Disabling the item keeps a second Quick View from being opened; Close_QuickView enables it
      // again. The open flag is set before the call, so whatever QuickView_Open runs already finds
      // it set.
      wk::Set_Menu_Enabled(40030, false);
      QuickView().qv_open = true;
      QuickView_Open();
      return;
    case 40090:
    case 40020: {
      // The count from before shows whether the operation added a profile. Going from 1 to 2
      // switches to the menus for several profiles and makes the plot again; an unchanged count
      // needs just a redraw.
      const int before = List().nperfiles;
      if (c == 40090) Polynomial_Smoothing();
      else Fourier_Filtering();
      if (List().nperfiles > 1) Menu_State_Multi();
      if (List().nperfiles != before) Plot_ReMake();
      else Plot_Redraw();
      return;
    }
    case 40100:
    case 40123:
    case 40101: {
      int status = -1;
      std::string message;
      if (c == 40101) Difference_Profiles(status, message);
      else Sum_Average_Profiles(c == 40100 ? 0 : 1, status, message);
      if (status != 0) Error_Rule(true, message);
      else Plot_ReMake();
      return;
    }
    case 40162:
    case 40163: {
      int status = -1;
      std::string message;
      if (c == 40162) Multiply_Shift_Normalize(status, message);
      else Apply_Efficiency_Correction(status, message);
      if (status != 0) Error_Rule(true, message);
      else Plot_Redraw();
      return;
    }
    case 40169: TwoD_Mode_Main(); return;
    case 40150: Start_Profile_Fit(); return;
    case 40154: Open_HklGen_Tool(); return;
    case 40194:
      // The mark stays on until 40146 clears it.
      wk::Set_Menu_Checked(40194, true);
      Status("Insert or delete peaks can be done before to fit procedure");
      Auto_Peaks_For_Fit();
      Plot_Redraw();
      return;
    case 40092:
    case 40180:
    case 40159: {
      int status = -1;
      std::string message;
      if (c == 40092) Auto_Peak_Detection(status, message);
      else if (c == 40180) Auto_Satellite_Detection(status, message);
      else Auto_Background_Detection(status, message);
      if (status != 0) Error_Rule(true, message);
      else Plot_Redraw();
      return;
    }
    case 40033: Preferences_Dialog(); return;
    case 40208: Write_Dat_File(); return;
    case 40209: Write_Xys_File(); return;
    // Shown on the menus and tool bars but not acted on.
    case 40140: case 40112: case 40143: case 40153: return;
    // The programs and documents started; any other number is ignored.
    default:
      // Reached by each number that no handler above has claimed. The four numbers listed just
      // before it are there to keep them from being passed on as external commands.
      Run_External_Command(c);
      return;
  }
}

}  // namespace

// Uncovering the window puts the existing picture back, while a new size needs a new drawing.
// Closing the window takes the same path as the exit command, including its question. Message
// kinds not listed are ignored.
void ihand_winroot(const wk::Message& m) {
  using K = wk::Message_Kind;
  switch (m.kind) {
    case K::Menu_Command: Run_Command(m.value); return;
    case K::Expose: Plot_Refresh(); return;
    case K::Resize: Plot_Redraw(); return;  // a picture of the new size
    case K::Close_Request: Exit_Sequence(); return;
    case K::Mouse_Down:
    case K::Mouse_Up:
    case K::Mouse_Move: Plot_Mouse_Message(m); return;
    default: return;
  }
}

void Open_ClipBoard_Dialog() {
  // The dialog stays loaded while it is open, so a second call must not load it again.
  if (Start().ClipBoard_Is_Open) return;
  wk::Load_Dialog({.id = ClipBoard_Dialog,
                   .title = "Dravelin ClipBoard",
                   .fields = {{.id = ClipBoard_Text, .kind = wk::Field_Kind::Text, .row = 0,
                               .column = 0, .row_span = 2, .lines = 12},
                              {.id = ClipBoard_Close, .kind = wk::Field_Kind::Push_Button,
                               .text = "Close", .row = 0, .column = 1},
                              {.id = ClipBoard_Clear, .kind = wk::Field_Kind::Push_Button,
                               .text = "Clear", .row = 1, .column = 1}},
                   .default_button = ClipBoard_Close});
  // Shown, not run as the About box is: the call returns with the dialog still open, and
  // Clipboard_Dialog_Handler deals with its buttons and unloads it.
  wk::Show_Dialog(ClipBoard_Dialog);
  Start().ClipBoard_Is_Open = true;
}

void Close_Child_Window(const wk::Message& m) {
  // A close request and the Cancel button have the same effect. The window may already be gone, so
  // its existence is checked first; the number is set to 0 either way, so that no stale one is
  // kept.
  if (m.kind == wk::Message_Kind::Close_Request ||
      (m.kind == wk::Message_Kind::Push_Button && m.value == wk::Cancel_Button)) {
    if (wk::Window_Exists(Text_Editor_Window)) wk::Close_Window(Text_Editor_Window);
    Text_Editor_Window = 0;
  }
}

void Clipboard_Dialog_Handler(const wk::Message& m) {
  if (m.kind == wk::Message_Kind::Push_Button && m.value == ClipBoard_Clear) {
    // Clearing leaves a single blank in the field and keeps the dialog open.
    wk::Set_Field_Text(ClipBoard_Dialog, ClipBoard_Text, " ");
  } else if ((m.kind == wk::Message_Kind::Push_Button && m.value == ClipBoard_Close) ||
             m.kind == wk::Message_Kind::Close_Request) {
    // Unloading and clearing the flag belong together: with the flag left set,
    // Open_ClipBoard_Dialog would return at once and the dialog could not be opened again.
    wk::Unload_Dialog(ClipBoard_Dialog);
    Start().ClipBoard_Is_Open = false;
  }
}

}  // namespace Dravelin
