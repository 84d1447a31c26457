// The preferences dialog in the running program, driven through the window
// kit's seam: pages edited, Apply, the file buttons and Exit.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <map>
#include <string>
#include <vector>

#include "engine/tests/support/engine_test_support.h"
#include "plotter/dravelin/preferences.h"
#include "plotter/dravelin/detector2d.h"
#include "plotter/dravelin/generic_mode.h"
#include "plotter/dravelin/preferences_dialog.h"
#include "plotter/dravelin/profile_list.h"
#include "plotter/dravelin/quick_view.h"
#include "plotter/dravelin/root_window.h"
#include "plotter/dravelin/tests/dravelin_window_test.h"
#include "window_kit/window_kit.h"
#include "window_kit/window_kit_test_seam.h"

namespace {

namespace fs = std::filesystem;
namespace wk = Window_Kit;
namespace seam = Window_Kit::Test_Seam;
using namespace Dravelin;
// Every seam call below names its target by this dialog id plus a control id from Pref, or by a
// page number.
constexpr int D = Preferences_Dialog_Id;
constexpr int Open_Preferences = 40033;

// Each test first queues its steps with the Script_ calls and then calls Run, which plays them in
// the order they were queued. Actions fill locals through reference captures while Run is working,
// so those locals must live until it returns, and the EXPECTs on them belong after it.
class Dravelin_Preferences_Dialog : public Dravelin_Tests::Window_Test {
 protected:
  // A sawtooth: i = 0 gives x 5.0 and y 100, i = 39 gives y 880, and i = 40 falls back to y 100.
  // The plot therefore has long steep lines, enough for the pixel counts that look for a drawing
  // colour.
  fs::path Pattern() {
    return Xy_Pattern("ramp.xy", "ramp", 400, [](int i) { return std::to_string(5.0 + 0.25 * i); },
                      [](int i) { return std::to_string(100 + (i % 40) * 20); });
  }
  // Counts exact colour matches only, so a pixel blended with a neighbouring colour is not
  // counted. The tests compare against loose lower limits or zero rather than exact totals.
  static int Count(const seam::Image& image, wk::Colour c) {
    int n = 0;
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x)
        if (image.At(x, y) == c) ++n;
    return n;
  }
  // The preferences file at `file` read into a fresh record.
  static Plotter_Preferences Read_Back(const std::string& file) {
    // Read_Preferences_File has no record parameter and fills the program's own Preferences(), so
    // the live record is set aside here. The helper is called from actions while the dialog is
    // open, and the steps that follow need the live record unchanged.
    const Plotter_Preferences kept = Preferences();
    // Starting from defaults keeps a value missing from the file from being masked by the one
    // currently in memory.
    Preferences() = Plotter_Preferences{};
    // Starts as true so that a reader that leaves the flag alone makes the check below fail.
    bool error = true;
    std::string message;
    Read_Preferences_File(file, error, message);
    // An EXPECT and not an ASSERT: the function returns a value, which ASSERT does not allow, and
    // the live record still has to be put back after a failure.
    EXPECT_FALSE(error) << message;
    // The result must be copied out before the next line overwrites the shared record.
    Plotter_Preferences read = Preferences();
    Preferences() = kept;
    return read;
  }
};

constexpr wk::Colour Magenta{255, 0, 255};
// The record keeps a colour as one number with red in the lowest byte and blue times 65536: 255 +
// 16711680 = 16711935. Green is 0 and adds nothing.
constexpr int Magenta_Number = 255 + 65536 * 255;

// Edits on four pages, a global save before Apply (the old values), Apply
// (record, plot in the new colour) and a save after it that reads back.
TEST_F(Dravelin_Preferences_Dialog, ApplyPutsTheEditsIntoTheRecordTheFileAndThePlot) {
  const fs::path file = Pattern();
  // Copied before Run, as the reference for every value that an early save or an untouched control
  // must leave alone.
  const Plotter_Preferences before = Preferences();
  const Pref::Profile_Row_Controls& row1 = Pref::Profile_Rows[0];
  int first_page = 0;
  wk::Colour swatch{};
  Plotter_Preferences saved_early, applied, saved_late;
  seam::Image old_plot, new_plot;
  // Taken before the dialog opens, to show that the pattern has no magenta pixels of its own;
  // without it the count after Apply would prove little.
  seam::Script_Action([&] { old_plot = seam::Grab_Drawing(0); });
  seam::Script_Menu_Command(Open_Preferences);
  seam::Script_Action([&] {
    first_page = wk::Dialog_Page(D);
    // The answer has to be waiting before the button is pressed, because the press is what asks
    // for a colour. The same order holds for every queued colour, file and box answer in these
    // tests.
    seam::Queue_Colour_Answer(Magenta);
  });
  seam::Script_Button(D, row1.line_button);
  // The line button was pressed but the marker's swatch is read: this catches the copying of the
  // colour within the row, before any Apply.
  seam::Script_Action([&] { swatch = wk::Field_Colour(D, row1.marker_swatch); });
  // Values are passed by type: long long for numbers and list choices, std::string for text and
  // bool for check boxes.
  seam::Script_Fill(D, {row1.marker_size, 9LL});
  seam::Script_Fill(D, {Pref::Contour_Title, std::string("my contour")});
  seam::Script_Fill(D, {Pref::Web_Navigator, std::string("/opt/web browser")});
  seam::Script_Fill(D, {Pref::Always_Save_Context, true});
  seam::Script_Action([] { seam::Queue_Colour_Answer(wk::Colour{10, 20, 30}); });
  // The second of the Quick View colour buttons, which sets the foreground; the background is
  // checked below to be unchanged.
  seam::Script_Button(D, Pref::QuickView_Button_1 + 1);
  // Pressed while the edits exist only in the dialog, so the file must show the record and not the
  // controls.
  seam::Script_Button(D, Pref::Save_Global);
  // Read at this point because the second save goes to the same file and replaces its contents.
  seam::Script_Action([&] { saved_early = Read_Back(Global_Preferences_File()); });
  seam::Script_Button(D, Pref::Apply);
  seam::Script_Action([&] {
    // Copied while the dialog is still open, so the values can only come from Apply and not from
    // anything Exit does.
    applied = Preferences();
    new_plot = seam::Grab_Drawing(0);
  });
  seam::Script_Button(D, Pref::Save_Global);
  seam::Script_Action([&] { saved_late = Read_Back(Global_Preferences_File()); });
  seam::Script_Button(D, Pref::Exit);
  // The pattern is handed over as a program argument, so it is already plotted when the first
  // queued action grabs the drawing.
  Run({file.string()});

  EXPECT_EQ(first_page, Pref::Page_Graphic_2D);
  EXPECT_EQ(swatch, Magenta);  // the row matches: the marker takes the line colour
  // Saved before Apply: the record as it was, but the switch counts at once.
  EXPECT_EQ(saved_early.Profile_Styles[0], before.Profile_Styles[0]);
  EXPECT_EQ(saved_early.Contour_Title, before.Contour_Title);
  // The one edit that reaches the early file: this check box writes to the record when it is
  // switched, without waiting for Apply.
  EXPECT_TRUE(saved_early.Always_Save_Context);
  EXPECT_EQ(applied.Profile_Styles[0].Line_Colour, Magenta_Number);
  EXPECT_EQ(applied.Profile_Styles[0].Marker_Colour, Magenta_Number);
  EXPECT_EQ(applied.Profile_Styles[0].Marker_Size, 9);
  // Only row 1 was edited, so the second style must come through Apply unchanged.
  EXPECT_EQ(applied.Profile_Styles[1], before.Profile_Styles[1]);
  EXPECT_EQ(applied.Contour_Title, "my contour");
  EXPECT_EQ(saved_early.QuickView_Foreground, before.QuickView_Foreground);
  EXPECT_EQ(applied.QuickView_Foreground, RGB(10, 20, 30));
  EXPECT_EQ(applied.QuickView_Background, before.QuickView_Background);
  EXPECT_EQ(applied.Web_Navigator, "/opt/web browser");
  // Compared as written lines, which covers every preference the writer puts out, not just the
  // ones edited here.
  EXPECT_EQ(Preferences_Lines(saved_late), Preferences_Lines(applied));
  EXPECT_EQ(Count(old_plot, Magenta), 0);
  // A loose limit: it asks for a visibly magenta curve and does not tie the test to the exact
  // number of pixels drawn.
  EXPECT_GT(Count(new_plot, Magenta), 200);
}

// Exit drops every unapplied edit; the switches and the levels clamp stay.
TEST_F(Dravelin_Preferences_Dialog, ExitDropsUnappliedEdits) {
  // The record as it should be after Exit: the values set in the first action, plus the two
  // changes that do not wait for Apply.
  Plotter_Preferences expected;
  seam::Script_Action([&] {  // the program has read its preferences by now
    // Set from an action because values set before Run would be replaced when the program reads
    // its preferences. The 1 lies below the smallest number of levels, so it must come out as 3.
    Preferences().Contour_Levels = 1;
    Preferences().Use_Internal_Editor = true;
    expected = Preferences();
    expected.Contour_Levels = 3;
    expected.Use_Internal_Editor = false;
  });
  // Both flags start at the opposite of what is expected, so an action that does not run makes the
  // test fail. Most result variables in the other tests are set up the same way.
  bool editor_enabled = false, editor_enabled_at_start = true;
  seam::Script_Menu_Command(Open_Preferences);
  seam::Script_Action([&] {
    // With the internal editor in use the name of an external one has no effect, and its field is
    // greyed.
    editor_enabled_at_start = wk::Field_Enabled(D, Pref::Text_Editor);
    seam::Queue_Colour_Answer(Magenta);
    // Two answers for the two colour buttons pressed next; each press takes one from the queue.
    seam::Queue_Colour_Answer(Magenta);
  });
  seam::Script_Button(D, Pref::Profile_Rows[4].line_button);
  seam::Script_Button(D, Pref::Surface_Button_1 + 1);
  // An empty answer stands for a colour choice that was cancelled.
  seam::Script_Action([] { seam::Queue_Colour_Answer(std::nullopt); });
  seam::Script_Button(D, Pref::QuickView_Button_1);
  seam::Script_Fill(D, {Pref::Graph3D_Title, std::string("changed")});
  seam::Script_Fill(D, {Pref::Contour_Type, 4LL});
  // Graphic 2D and Profile PRF.
  seam::Script_Action([] { seam::Queue_Colour_Answer(Magenta); });
  seam::Script_Button(D, Pref::Refl_Button);
  seam::Script_Action([] { seam::Queue_Colour_Answer(Magenta); });
  seam::Script_Button(D, Pref::Foreground_Button);  // the excluded regions follow in the copy
  seam::Script_Fill(D, {Pref::Title_Row.font, 4LL});
  seam::Script_Fill(D, {Pref::Title_Single, std::string("changed")});
  seam::Script_Fill(D, {Pref::Ycalc_Row.line_style, 3LL});
  seam::Script_Fill(D, {Pref::Live_Mode, true});
  seam::Script_Fill(D, {Pref::Hide_Negative, false});
  // Takes effect at once, as the field enabled in the next action shows, and for that reason it is
  // also in the expected record.
  seam::Script_Fill(D, {Pref::Use_Internal_Editor, false});
  seam::Script_Action([&] { editor_enabled = wk::Field_Enabled(D, Pref::Text_Editor); });
  seam::Script_Button(D, Pref::Exit);
  Run();
  EXPECT_FALSE(editor_enabled_at_start);
  EXPECT_TRUE(editor_enabled);
  // Comparing the whole record as lines catches any single edit above that leaked out of the
  // dialog's working copy.
  EXPECT_EQ(Preferences_Lines(Preferences()), Preferences_Lines(expected));
  // Exit unloads the dialog and does not merely hide it, so the next opening builds its controls
  // afresh.
  EXPECT_FALSE(wk::Dialog_Loaded(D));
}

// The pages frame their groups: the suite's context and the program's
// utilities, the line and marker columns of the profile styles, the
// colours of the contour plot and its custom palette, the 3D surface's.
TEST_F(Dravelin_Preferences_Dialog, ThePagesFrameTheirGroups) {
  // Maps each field to the id of the frame around it, with 0 meaning that no frame holds it. Both
  // maps must be filled while the dialog is loaded, since Exit unloads it.
  std::map<int, int> group_of;
  std::map<int, std::string> caption_of;
  seam::Script_Menu_Command(Open_Preferences);
  seam::Script_Action([&] {
    for (int f : {Pref::Install_Directory, Pref::Always_Save_Context, Pref::Text_Editor, Pref::Profile_Rows[0].line_style,
                  Pref::Profile_Rows[0].marker_type, Pref::Profile_Rows[0].match, Pref::Contour_Swatch_1,
                  Pref::Custom_Swatch_1, Pref::Surface_Swatch_1, Pref::Background_Button, Pref::Title_Single,
                  Pref::Title_Row.font, Pref::ScaleX_Row.font, Pref::Prf_File_Name, Pref::Ycalc_Row.line_style,
                  Pref::Refl_Pitch, Pref::Show_Excl, Pref::Hide_Negative, Pref::QuickView_Swatch_1})
      group_of[f] = seam::Field_Group(D, f);
    // Field 0 is no control, so the caption is read only where a frame was found.
    for (const auto& [field, group] : group_of) caption_of[field] = group ? wk::Field_Text(D, group) : "";
  });
  seam::Script_Button(D, Pref::Exit);
  Run();
  // Despite its name this gives the frame's id and not its caption text.
  const auto captions = [&](int field) { return group_of[field]; };
  // The context saving with the suite's folder; every other one apart.
  EXPECT_EQ(captions(Pref::Always_Save_Context), captions(Pref::Install_Directory));
  // This field shares its frame with the install directory, as just checked. Left in, it would
  // make the count of distinct frames one short.
  group_of.erase(Pref::Always_Save_Context);
  for (const auto& [field, group] : group_of) EXPECT_NE(group, 0) << field;
  std::set<int> distinct;
  for (const auto& [field, group] : group_of) distinct.insert(group);
  // Equal sizes mean that no two of the 18 remaining fields share a frame: a shared id would be
  // stored only once in the set.
  EXPECT_EQ(distinct.size(), group_of.size());
  // Captions are compared character for character, leading blanks and full stops included. The
  // frames not listed here are checked only for being present and distinct.
  const std::map<int, std::string> captions_of_the_pages = {
      {Pref::Install_Directory, " Kestrano Suite context"},
      {Pref::Text_Editor, " Program utilities"},
      {Pref::Background_Button, "Frame Graph 2D"},
      {Pref::Title_Single, "Title graph 2D"},
      {Pref::Title_Row.font, "Title and Axes Graph 2D"},
      {Pref::ScaleX_Row.font, "Scales Graph 2D"},
      {Pref::Prf_File_Name, "Yobs"},
      {Pref::Ycalc_Row.line_style, " Ycalc / Ydif preferences ."},
      {Pref::Refl_Pitch, " Reflexions preferences ."},
      {Pref::Show_Excl, "Exclude regions preferences"},
      {Pref::Hide_Negative, "Axe Y"},
      {Pref::QuickView_Swatch_1, "Windowd QuickView PRF"}};
  for (const auto& [field, caption] : captions_of_the_pages) EXPECT_EQ(caption_of[field], caption) << field;
}

// The views' titles sit in their group boxes, the 3D background in "Plot
// 3D"; the 3D page's type list is there, disabled and empty.
TEST_F(Dravelin_Preferences_Dialog, TheViewPagesGroupTheirTitlesAndThe3DTypeListStaysEmpty) {
  std::map<int, std::string> caption_of;
  bool type_enabled = true;
  // Holds one item at first, so an empty list afterwards proves that the action ran and really
  // read the control.
  std::vector<std::string> type_items{"x"};
  seam::Script_Menu_Command(Open_Preferences);
  seam::Script_Action([&] {
    for (int f : {Pref::Contour_Title, Pref::Graph3D_Title, Pref::Surface_Title, Pref::Graph3D_Swatch}) {
      // The frame is looked up from the field inside it, so the test does not depend on the ids of
      // the frames.
      const int group = seam::Field_Group(D, f);
      caption_of[f] = group ? wk::Field_Text(D, group) : "";
    }
    type_enabled = wk::Field_Enabled(D, Pref::Graph3D_Type);
    type_items = wk::Field_Items(D, Pref::Graph3D_Type);
  });
  seam::Script_Button(D, Pref::Exit);
  Run();
  EXPECT_EQ(caption_of[Pref::Contour_Title], "Title for graph multi file 2D contour");
  EXPECT_EQ(caption_of[Pref::Graph3D_Title], "Title for graph multi file 3D");
  EXPECT_EQ(caption_of[Pref::Surface_Title], "Title for graph multi file 3D surface");
  EXPECT_EQ(caption_of[Pref::Graph3D_Swatch], "Plot 3D");
  EXPECT_FALSE(type_enabled);
  EXPECT_TRUE(type_items.empty());
}

// The selector buttons of the Environment page: each starts its selector
// from the stored name (trailing blanks cut, at most 180 characters), not
// from what was typed into the field; a confirmed choice, cut to the
// field's width, goes into the record at once and into the field, and
// stays after Exit; a cancelled one changes nothing.
TEST_F(Dravelin_Preferences_Dialog, TheEnvironmentSelectorsFillTheirFieldAndCancelLeavesIt) {
  using Member = std::string Plotter_Preferences::*;
  // One selector button with the field it fills. The member pointer lets one loop read and write
  // the matching string of the record, whichever it is.
  struct Case {
    int button, control;
    Member field;
    std::size_t width;
    const char* title;
    const char* filter;
    wk::File_Mode mode;
    std::string stored;
  };
  // The cases keep plain pointers into these two strings, so both must stay alive and unchanged as
  // long as the table is used.
  const std::string programs = "Programs files|*.exe;*|", web = "Select web navigator program";
  // The PDF reader's stored name is 191 characters, a slash and 190 letters, which makes it the
  // case where the limit of 180 on the starting name shows.
  const Case cases[] = {
      {Pref::Search_Install, Pref::Install_Directory, &Plotter_Preferences::Install_Directory, 512,
       "Select Kestrano Directory", "", wk::File_Mode::Directory, "/opt/suite"},
      {Pref::Select_Kestrano, Pref::Kestrano_Exe, &Plotter_Preferences::Kestrano_Exe, 30,
       "Select Kestrano Executable file", "Input executable Kestrano File |*.exe|", wk::File_Mode::Open,
       "KestranoW"},
      {Pref::Select_Editor, Pref::Text_Editor, &Plotter_Preferences::Text_Editor, 200,
       "Select text editor program", programs.c_str(), wk::File_Mode::Open, "/usr/bin/editor"},
      {Pref::Select_Web, Pref::Web_Navigator, &Plotter_Preferences::Web_Navigator, 200, web.c_str(),
       programs.c_str(), wk::File_Mode::Open, "/usr/bin/browser"},
      {Pref::Select_PDF, Pref::PDF_Reader, &Plotter_Preferences::PDF_Reader, 200, web.c_str(),
       programs.c_str(), wk::File_Mode::Open, "/" + std::string(190, 'p')},
      {Pref::Select_CIF, Pref::CIF_Viewer, &Plotter_Preferences::CIF_Viewer, 200, web.c_str(),
       programs.c_str(), wk::File_Mode::Open, "/usr/bin/cif"},
      {Pref::Select_PS, Pref::PS_Viewer, &Plotter_Preferences::PS_Viewer, 200, web.c_str(),
       programs.c_str(), wk::File_Mode::Open, "/usr/bin/ps"},
      {Pref::Select_Compression, Pref::Compression_Program, &Plotter_Preferences::Compression_Program,
       200, "Select Compression program", programs.c_str(), wk::File_Mode::Open, "/usr/bin/zip"},
  };
  // What each selector returns: a folder deeper than the widest field (its
  // components within a name's limit), and programs with names longer than
  // their fields.
  fs::path deep = scratch.Path() / "suite";
  while (deep.string().size() <= 600) deep /= std::string(100, 'd');
  // Each round adds 101 characters, a separator and 100 letters, so the path ends between 601 and
  // 701 characters, beyond the 512 of the directory field.
  fs::create_directories(deep);
  fs::path tools = scratch.Path() / "tools";
  while (tools.string().size() <= 220) tools /= std::string(60, 't');
  // The folder alone is over 220 characters, so any program in it is longer than the fields of 200
  // and of 30.
  fs::create_directories(tools);
  std::vector<std::string> chosen;
  // Adds exactly one entry per case, in the same order, because the loops below use one index for
  // both lists.
  for (const Case& c : cases) {
    if (c.mode == wk::File_Mode::Directory) {
      chosen.push_back(deep.string());
      continue;
    }
    // The button id in the name gives each case its own file, so a choice that landed in the wrong
    // field would be noticed.
    const fs::path program = tools / ("program_" + std::to_string(c.button) + ".exe");
    Engine_Test::Write_Text_File(program, "#!/bin/sh\n");
    chosen.push_back(program.string());
  }
  // What the record and the control hold at one moment, taken once after the confirmed choice and
  // once after the cancelled one.
  struct Seen {
    std::string record, shown;
    std::size_t selectors = 0;
  };
  std::vector<Seen> after_choice, after_cancel;
  seam::Script_Action([&] {  // the program has read its preferences by now
    // The three added blanks must be gone from the name the selector starts with; the check on the
    // start below compares against the name without them.
    for (const Case& c : cases) Preferences().*c.field = c.stored + "   ";
  });
  seam::Script_Menu_Command(Open_Preferences);
  const auto seen = [](const Case& c) {
    return Seen{Preferences().*c.field, wk::Field_Text(D, c.control), seam::Shown_File_Selectors().size()};
  };
  // The internal editor (the default) greys the editor's button.
  seam::Script_Fill(D, {Pref::Use_Internal_Editor, false});
  // Only queues the steps; nothing runs until Run. That is why k and c are captured by copy: both
  // are gone by the time the actions are played, while the lists captured by reference belong to
  // the test itself.
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const Case& c = cases[k];
    // If the selector started from the control and not from the record, this text would turn up as
    // its starting name.
    seam::Script_Fill(D, {c.control, std::string("typed but not applied")});
    seam::Script_Action([&, k] { seam::Queue_File_Answer({chosen[k]}); });
    seam::Script_Button(D, c.button);
    // Records the result of the first press before setting up the second, which is to be
    // cancelled.
    seam::Script_Action([&, c] {
      after_choice.push_back(seen(c));
      seam::Queue_File_Cancel();
    });
    // The second press starts from the name just stored, so it also shows that the first choice
    // reached the record without Apply.
    seam::Script_Button(D, c.button);
    seam::Script_Action([&, c] { after_cancel.push_back(seen(c)); });
  }
  seam::Script_Button(D, Pref::Exit);
  Run();

  const auto& selectors = seam::Shown_File_Selectors();
  // These three stop the test on a mismatch, since the loop below indexes the lists. Eight cases
  // with two presses each make 16 selectors.
  ASSERT_EQ(after_choice.size(), std::size(cases));
  ASSERT_EQ(after_cancel.size(), std::size(cases));
  ASSERT_EQ(selectors.size(), 2 * std::size(cases));
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const Case& c = cases[k];
    const std::string cut = chosen[k].substr(0, c.width);
    // Guards the test itself: a choice that fitted the field would make the checks on cutting
    // meaningless.
    ASSERT_GT(chosen[k].size(), c.width) << c.button;
    EXPECT_EQ(after_choice[k].record, cut) << c.button;
    EXPECT_EQ(after_choice[k].shown, cut) << c.button;
    EXPECT_EQ(after_cancel[k].record, cut) << c.button;
    EXPECT_EQ(after_cancel[k].shown, cut) << c.button;
    EXPECT_EQ(Preferences().*c.field, cut) << c.button;  // Exit keeps it
    // The selectors are recorded in the order shown, so case k has its confirmed one at 2k and its
    // cancelled one at 2k + 1.
    const seam::File_Record& first = selectors[2 * k];
    EXPECT_EQ(first.title, c.title) << c.button;
    EXPECT_EQ(first.filter, c.filter) << c.button;
    EXPECT_EQ(first.mode, c.mode) << c.button;
    // For the PDF reader this cuts 191 characters to 180; the other stored names are short and
    // come through whole.
    EXPECT_EQ(first.start, c.stored.substr(0, 180)) << c.button;
    // The second start comes from the stored choice: the directory, kept at 512 characters, is cut
    // to 180, while the executable's 30 stay as they are.
    EXPECT_EQ(selectors[2 * k + 1].start, cut.substr(0, 180)) << c.button;
  }
}

// The first page follows the plot mode.
TEST_F(Dravelin_Preferences_Dialog, FirstPageFollowsThePlotMode) {
  // A plot mode with the page it should open on. The flag defaults to true, so only the modes that
  // grey the two profile tabs have to state it.
  struct Case {
    const char* mode;
    int page;
    bool rows_enabled = true;  // the Profiles Data and Profile PRF tabs
  };
  const Case cases[] = {{"none", Pref::Page_Environment},
                        {"graph3d", Pref::Page_Graphic_3D, false},
                        {"graph3dsurf", Pref::Page_Surface, false},
                        {"graph2dcontour", Pref::Page_Contour, false},
                        {"graph_2dcontour", Pref::Page_Contour, false},
                        {"calculation", 1},
                        {"multi", Pref::Page_Graphic_2D}};
  for (const Case& c : cases) {
    // The program is run once per mode within one test, so the records of the previous run are
    // cleared first.
    seam::Clear_Records();
    int page = 0;
    // The first two start at the opposite of the expected state; the last is a tab that must stay
    // enabled in every mode.
    bool profiles = !c.rows_enabled, prf = !c.rows_enabled, other = false;
    // The mode is chosen when the dialog opens, so it is set just before the command. Capturing by
    // reference works here because Run is called inside the same round of the loop.
    seam::Script_Action([&] { Root().Plot_Mode = c.mode; });
    seam::Script_Menu_Command(Open_Preferences);
    seam::Script_Action([&] {
      page = wk::Dialog_Page(D);
      profiles = wk::Dialog_Page_Enabled(D, Pref::Page_Profiles);
      prf = wk::Dialog_Page_Enabled(D, Pref::Page_Profile_Prf);
      other = wk::Dialog_Page_Enabled(D, Pref::Page_Graphic_2D);
      // Put back before Exit because the mode is shared state that would otherwise carry over into
      // the rest of this run and the next one.
      Root().Plot_Mode = "none";
    });
    seam::Script_Button(D, Pref::Exit);
    Run();
    EXPECT_EQ(page, c.page) << c.mode;
    EXPECT_EQ(profiles, c.rows_enabled) << c.mode;
    EXPECT_EQ(prf, c.rows_enabled) << c.mode;
    EXPECT_TRUE(other) << c.mode;
  }
  // With the Quick View window open its page comes first in every mode.
  for (const char* mode : {"none", "graph3d"}) {
    seam::Clear_Records();
    int page = 0;
    seam::Script_Action([&] {
      Root().Plot_Mode = mode;
      // Only the flag is set, without opening a window, which shows that the flag alone decides.
      // With "graph3d" the page would otherwise be the 3D one.
      QuickView().qv_open = true;
    });
    seam::Script_Menu_Command(Open_Preferences);
    seam::Script_Action([&] {
      page = wk::Dialog_Page(D);
      QuickView().qv_open = false;
      Root().Plot_Mode = "none";
    });
    seam::Script_Button(D, Pref::Exit);
    Run();
    EXPECT_EQ(page, Pref::Page_QuickView) << mode;
  }
}

// Load local pref.: a missing file and a broken one (defaults restored).
TEST_F(Dravelin_Preferences_Dialog, LoadLocalMissingOrUnreadable) {
  // The local preferences file is looked for in the current folder. That folder belongs to the
  // whole process, so it is kept here and put back right after Run.
  const fs::path here = fs::current_path();
  const fs::path work = scratch.Path() / "work";
  fs::create_directories(work);
  fs::current_path(work);
  std::string title_after_missing, shown_after_broken;
  // A title that differs from the default, so that "left alone" and "reset to defaults" can be
  // told apart below.
  seam::Script_Action([] { Preferences().Graph3D_Title = "kept title"; });
  seam::Script_Menu_Command(Open_Preferences);
  seam::Script_Action([] { seam::Queue_Box_Answer(wk::Pressed_OK); });
  seam::Script_Button(D, Pref::Load_Local);
  seam::Script_Action([&] {
    // Read before the second attempt, which resets the title. A missing file must leave the record
    // as it was, unlike a broken one.
    title_after_missing = Preferences().Graph3D_Title;
    // Written only now, so the first press finds no file and the second finds one it cannot read.
    Engine_Test::Write_Text_File(work / "drvwo050.set", "not a preferences file\n");
    seam::Queue_Box_Answer(wk::Pressed_OK);
  });
  seam::Script_Button(D, Pref::Load_Local);
  // Checks that the open dialog shows the restored default, not just that the record holds it.
  seam::Script_Action([&] { shown_after_broken = wk::Field_Text(D, Pref::Graph3D_Title); });
  seam::Script_Button(D, Pref::Exit);
  Run();
  fs::current_path(here);
  EXPECT_TRUE(Box_Was_Shown("ERROR: Local preferences file not found"));
  EXPECT_EQ(title_after_missing, "kept title");
  EXPECT_TRUE(Box_Was_Shown("ERROR: Reading local preferences file."));
  EXPECT_TRUE(Box_Was_Shown("The preferences default will be restore"));
  EXPECT_EQ(shown_after_broken, Plotter_Preferences{}.Graph3D_Title);
  EXPECT_EQ(Preferences().Graph3D_Title, Plotter_Preferences{}.Graph3D_Title);
}

// Granularity rounded down and its buttons; Palette A sets only as many
// colours as the granularity; the All line style "-None-" greys the pitches.
TEST_F(Dravelin_Preferences_Dialog, GranularityPaletteAndAllRow) {
  seam::Script_Action([] {
    // 18 is rounded down to 16 when the dialog opens, so the 16th colour button is enabled and the
    // 17th is not.
    Preferences().Contour_Granularity = 18;
    // A recognisable filler: any entry that still holds it afterwards was not written by the
    // palette.
    Preferences().Contour_Colours.fill(RGB(1, 2, 3));
  });
  bool b16 = false, b17 = true, b5_at_4 = true, pitch_none = true, pitch_solid = false;
  int style_row_9 = 0;
  seam::Script_Menu_Command(Open_Preferences);
  seam::Script_Action([&] {
    b16 = wk::Field_Enabled(D, Pref::Custom_Button_1 + 15);
    b17 = wk::Field_Enabled(D, Pref::Custom_Button_1 + 16);
  });
  // Choices count from 1; the first entry of this list is a granularity of 4, as the record shows
  // after Apply.
  seam::Script_Fill(D, {Pref::Contour_Granularity, 1LL});
  // Offset 4 is the fifth button, the first one beyond a granularity of 4.
  seam::Script_Action([&] { b5_at_4 = wk::Field_Enabled(D, Pref::Custom_Button_1 + 4); });
  seam::Script_Button(D, Pref::Palette_A);
  // Changing the All row acts on the rows at once: the effect is read from row 4 here and from row
  // 9 further down, before Apply.
  seam::Script_Fill(D, {Pref::All_Line_Style, 2LL});
  seam::Script_Action([&] { pitch_none = wk::Field_Enabled(D, Pref::Profile_Rows[3].pitch); });
  seam::Script_Fill(D, {Pref::All_Line_Style, 3LL});
  seam::Script_Action([&] {
    pitch_solid = wk::Field_Enabled(D, Pref::Profile_Rows[3].pitch);
    // The All list has one more entry ahead than the list of a row, so its choice 3 appears as
    // choice 2 in the row, and Apply stores that as style 0.
    style_row_9 = wk::Field_Choice(D, Pref::Profile_Rows[8].line_style);
  });
  seam::Script_Button(D, Pref::Apply);
  seam::Script_Button(D, Pref::Exit);
  Run();
  EXPECT_TRUE(b16);
  EXPECT_FALSE(b17);
  EXPECT_FALSE(b5_at_4);
  EXPECT_FALSE(pitch_none);
  EXPECT_TRUE(pitch_solid);
  EXPECT_EQ(style_row_9, 2);  // "Solid"
  const Plotter_Preferences& p = Preferences();
  EXPECT_EQ(p.Contour_Granularity, 4);
  EXPECT_EQ(p.Contour_Colours[0], RGB(255, 255, 0));
  EXPECT_EQ(p.Contour_Colours[3], RGB(255, 0, 0));
  // Index 4 is the first entry beyond the granularity and keeps the filler.
  EXPECT_EQ(p.Contour_Colours[4], RGB(1, 2, 3));
  for (const Profile_Style& s : p.Profile_Styles) EXPECT_EQ(s.Line_Style, 0);
}

// The palettes by granularity; other granularities change nothing.
TEST(Dravelin_Palette_A, TablesByGranularity) {
  // One array goes through all the calls, so each check also depends on what the earlier calls
  // left. The 7 marks entries not yet written.
  std::array<int, 20> c{};
  c.fill(7);
  // There is no table for 10, so all 20 entries must still be 7.
  Palette_A_Custom_Fill(10, c);
  for (int v : c) EXPECT_EQ(v, 7);
  Palette_A_Custom_Fill(16, c);
  EXPECT_EQ(c[8], RGB(200, 193, 255));
  EXPECT_EQ(c[15], RGB(255, 0, 0));
  // The 16 colours end at index 15; this entry shows that nothing is written past them.
  EXPECT_EQ(c[16], 7);
  Palette_A_Custom_Fill(12, c);
  // The same index held (200, 193, 255) after the table for 16: each granularity has its own
  // colours and does not take the start of a longer table.
  EXPECT_EQ(c[8], RGB(0, 0, 255));
  EXPECT_EQ(c[11], RGB(255, 0, 0));
  Palette_A_Custom_Fill(20, c);
  EXPECT_EQ(c[19], RGB(255, 0, 0));
  EXPECT_EQ(c[16], RGB(170, 0, 153));
}

// Graphic 2D: the lists and spin ranges, the fields read at Apply, the
// foreground's colour carried to the excluded regions while the Profile
// PRF box says so, and the plot framed in the new colour.
TEST_F(Dravelin_Preferences_Dialog, Graphic2DPageEditsFrameTitlesLabelsAndScales) {
  const fs::path file = Pattern();
  constexpr wk::Colour Green{0, 200, 0};
  std::size_t x_positions = 0, y_positions = 0;
  bool format_enabled = true, excl_button_matched = true, excl_button_cleared = false;
  wk::Colour excl_at_once{}, excl_after_clear{};
  int legend_shown = 0;
  Plotter_Preferences applied;
  seam::Image plot;
  seam::Script_Menu_Command(Open_Preferences);
  seam::Script_Action([&] {
    x_positions = wk::Field_Items(D, Pref::LabelX_Row.position).size();
    y_positions = wk::Field_Items(D, Pref::LabelY_Row.position).size();
    // The position control of this row is expected to be greyed, so it is tested for its state and
    // not filled.
    format_enabled = wk::Field_Enabled(D, Pref::ScaleX_Row.position);
    legend_shown = wk::Field_Choice(D, Pref::Legend_Row.position);
    excl_button_matched = wk::Field_Enabled(D, Pref::Excl_Button);
    seam::Queue_Colour_Answer(Green);
  });
  seam::Script_Button(D, Pref::Foreground_Button);
  // Read before Apply: the excluded regions take the new foreground inside the dialog at once.
  seam::Script_Action([&] { excl_at_once = wk::Field_Colour(D, Pref::Excl_Swatch); });
  // Clearing the box frees the button but keeps the green already taken over; Apply then stores it
  // as the regions' own colour.
  seam::Script_Fill(D, {Pref::Excl_Match_Foreground, false});
  seam::Script_Action([&] {
    excl_button_cleared = wk::Field_Enabled(D, Pref::Excl_Button);
    excl_after_clear = wk::Field_Colour(D, Pref::Excl_Swatch);
  });
  seam::Script_Fill(D, {Pref::Title_Single, std::string("my single")});
  seam::Script_Fill(D, {Pref::Title_Multi, std::string("my multi")});
  seam::Script_Fill(D, {Pref::Title_Row.font, 3LL});
  // The control limits the number itself, so a value beyond the range is not refused but stored as
  // the nearest limit.
  seam::Script_Fill(D, {Pref::Title_Row.size, 75LL});   // above its range: 60
  seam::Script_Fill(D, {Pref::LabelX_Row.size, 50LL});  // 40
  seam::Script_Fill(D, {Pref::LabelY_Row.position, 6LL});
  seam::Script_Fill(D, {Pref::Legend_Row.position, 4LL});
  seam::Script_Fill(D, {Pref::ScaleY_Row.style, 7LL});
  seam::Script_Button(D, Pref::Apply);
  // Grabbed after Apply with the dialog still open, so the redraw is known to come from Apply.
  seam::Script_Action([&] {
    applied = Preferences();
    plot = seam::Grab_Drawing(0);
  });
  seam::Script_Button(D, Pref::Exit);
  Run({file.string()});
  EXPECT_EQ(x_positions, 4u);
  EXPECT_EQ(y_positions, 10u);
  EXPECT_FALSE(format_enabled);
  // The run starts from default preferences, so a fresh record gives the expected value without
  // repeating the number here.
  EXPECT_EQ(legend_shown, Plotter_Preferences{}.Legend_Position);
  EXPECT_FALSE(excl_button_matched);  // the default matches the foreground
  EXPECT_EQ(excl_at_once, Green);
  EXPECT_TRUE(excl_button_cleared);
  EXPECT_EQ(excl_after_clear, Green);
  EXPECT_EQ(applied.Graph2D_Foreground, wk::Colour_Number(Green));
  EXPECT_EQ(applied.Graph2D_Background, Plotter_Preferences{}.Graph2D_Background);
  EXPECT_EQ(applied.Excl_Colour, wk::Colour_Number(Green));
  EXPECT_FALSE(applied.Excl_Match_Foreground);
  EXPECT_EQ(applied.Title_Single, "my single");
  EXPECT_EQ(applied.Title_Multi, "my multi");
  EXPECT_EQ(applied.Title_Font, 3);
  EXPECT_EQ(applied.Title_Size, 60);
  EXPECT_EQ(applied.LabelX_Size, 40);
  EXPECT_EQ(applied.LabelY_Position, 6);
  EXPECT_EQ(applied.Legend_Position, 4);
  EXPECT_EQ(applied.ScaleY_Style, 7);
  EXPECT_EQ(applied.ScaleX_Style, Plotter_Preferences{}.ScaleX_Style);
  EXPECT_GT(Count(plot, Green), 1000);  // the plot area in the new foreground
}

// Profile PRF: the profile shown with its row and file name, a MONO
// profile's curves without line lists, and what Apply reads from the
// controls and from the working copy.
TEST_F(Dravelin_Preferences_Dialog, ProfilePrfPageShowsTheProfileAndAppliesItsStyles) {
  // The state of the page at one opening, filled by look; the dialog is opened twice, without and
  // with a profile file.
  struct Seen {
    std::string number, name;
    bool ycalc_style = false, ydif_pitch = false, ycalc_marker = false;
  };
  Seen none, mono;
  const auto look = [](Seen& s) {
    s.number = wk::Field_Text(D, Pref::Prf_Profile_Number);
    s.name = wk::Field_Text(D, Pref::Prf_File_Name);
    s.ycalc_style = wk::Field_Enabled(D, Pref::Ycalc_Row.line_style);
    s.ydif_pitch = wk::Field_Enabled(D, Pref::Ydif_Row.pitch);
    s.ycalc_marker = wk::Field_Enabled(D, Pref::Ycalc_Row.marker);
  };
  int first_page = 0;
  Plotter_Preferences applied;
  // Without profile-file data.
  seam::Script_Menu_Command(Open_Preferences);
  seam::Script_Action([&] { look(none); });
  // This list stores the choice less one, so 3 becomes 2. The pitch and marker lists below store
  // the choice unchanged.
  seam::Script_Fill(D, {Pref::Ycalc_Row.line_style, 3LL});  // "Dashed"
  seam::Script_Fill(D, {Pref::Ydif_Row.pitch, 4LL});
  seam::Script_Fill(D, {Pref::Ycalc_Row.marker, 5LL});
  seam::Script_Fill(D, {Pref::Ydif_Row.marker_size, 44LL});  // above its range: 30
  seam::Script_Fill(D, {Pref::Refl_Pitch, 2LL});
  seam::Script_Fill(D, {Pref::Live_Mode, true});
  seam::Script_Fill(D, {Pref::Hide_Negative, false});
  seam::Script_Fill(D, {Pref::Ignore_Excl_At_Sides, true});
  seam::Script_Action([] { seam::Queue_Colour_Answer(Magenta); });
  seam::Script_Button(D, Pref::Ydif_Row.button);
  seam::Script_Button(D, Pref::Apply);
  seam::Script_Action([&] { applied = Preferences(); });
  seam::Script_Button(D, Pref::Exit);
  // The 14th profile of the list from a profile file, of the kind MONO.
  seam::Script_Action([] {
    // Builds the list by hand, with no data behind it. The companion's index is the number of the
    // active profile itself, not one less.
    Profile_List& l = List();
    l.nperfiles = 14;
    l.Prf_In_Memory = true;
    l.ProfilePRFactive = 14;
    l.Companions[14].File_Name = "lab6 mono.prf";
    l.Companions[14].File_Kind = "MONO";
    Root().Plot_Mode = "multi";
  });
  seam::Script_Menu_Command(Open_Preferences);
  seam::Script_Action([&] {
    first_page = wk::Dialog_Page(D);
    look(mono);
    // Undone as soon as the page has been read and before Exit, so the program does not go on with
    // a profile that has no data, and later tests find the list empty.
    Profile_List& l = List();
    l.nperfiles = 0;
    l.Prf_In_Memory = false;
    l.ProfilePRFactive = 0;
    l.Companions[14] = Profile_Companion{};
    Root().Plot_Mode = "none";
  });
  seam::Script_Button(D, Pref::Exit);
  Run();
  EXPECT_EQ(none.number, "---");
  EXPECT_EQ(none.name, "--- No file PRF loaded --");
  EXPECT_TRUE(none.ycalc_style);
  EXPECT_TRUE(none.ydif_pitch);
  // A profile file in memory takes precedence: the same "multi" mode without one opens on the
  // Graphic 2D page.
  EXPECT_EQ(first_page, Pref::Page_Profile_Prf);
  // Profile 14 is shown as 2, its row and not its place in the whole list.
  EXPECT_EQ(mono.number, "    2");  // right-aligned in five columns
  EXPECT_EQ(mono.name, "lab6 mono.prf");
  // A MONO profile has its line style and pitch greyed, while the marker can still be chosen.
  EXPECT_FALSE(mono.ycalc_style);
  EXPECT_FALSE(mono.ydif_pitch);
  EXPECT_TRUE(mono.ycalc_marker);
  const Plotter_Preferences d;
  EXPECT_EQ(applied.Ycalc_Line_Style, 2);
  // Only the pitch, marker size and colour of this curve were edited, so its line style must keep
  // the default. The other comparisons with d check neighbouring controls in the same way.
  EXPECT_EQ(applied.Ydif_Line_Style, d.Ydif_Line_Style);
  EXPECT_EQ(applied.Ydif_Pitch, 4);
  EXPECT_EQ(applied.Ycalc_Marker, 5);
  EXPECT_EQ(applied.Ydif_Marker_Size, 30);
  EXPECT_EQ(applied.Ycalc_Marker_Size, d.Ycalc_Marker_Size);
  EXPECT_EQ(applied.Refl_Pitch, 2);
  EXPECT_TRUE(applied.Live_Mode);
  EXPECT_FALSE(applied.Hide_Negative);
  EXPECT_TRUE(applied.Ignore_Excl_At_Sides);
  EXPECT_EQ(applied.Show_Excl, d.Show_Excl);
  EXPECT_EQ(applied.Ydif_Colour, Magenta_Number);
  EXPECT_EQ(applied.Ycalc_Colour, d.Ycalc_Colour);
}

// The 2D-detector panel's button opens the dialog on the contour page
// and Apply redraws no main plot; the generic mode's command opens it too.
TEST_F(Dravelin_Preferences_Dialog, TheDetectorPanelAndTheGenericModeOpenTheDialog) {
  int detector_page = 0, generic_page = -1;
  std::string mode_inside, mode_after;
  bool generic_shown = false;
  Plotter_Preferences applied;
  seam::Script_Menu_Command(40169);
  seam::Script_Button(TwoD_Panel, TwoD_Field::Preferences);
  // The panel switches the plot mode before the dialog opens, and that mode is what selects the
  // contour page.
  seam::Script_Action([&] {
    detector_page = wk::Dialog_Page(D);
    mode_inside = Root().Plot_Mode;
  });
  seam::Script_Fill(D, {Pref::Contour_Title, std::string("detector contour")});
  seam::Script_Button(D, Pref::Apply);
  seam::Script_Action([&] { applied = Preferences(); });
  seam::Script_Button(D, Pref::Exit);
  seam::Script_Action([&] {
    mode_after = Root().Plot_Mode;
    // The window is looked up when the action runs, because it does not exist yet while the steps
    // are being queued.
    seam::Click_Close_Box(TwoD().mode_window);
  });
  // Queued ahead of the command that enters the generic mode, so that a message box there finds
  // its answer.
  seam::Script_Action([] { seam::Queue_Box_Answer(wk::Pressed_OK); });
  seam::Script_Menu_Command(40179);
  seam::Script_Action([] { seam::Click_Tool_Button(Generic().generic_window, Generic_Command::Preferences); });
  seam::Script_Action([&] {
    // Both the state and the page are read, as a page number alone would not prove that the dialog
    // is on the screen.
    generic_shown = wk::Dialog_Shown(D);
    generic_page = wk::Dialog_Page(D);
  });
  seam::Script_Button(D, Pref::Exit);
  seam::Script_Action([] { seam::Click_Close_Box(Generic().generic_window); });
  Run();
  EXPECT_EQ(detector_page, Pref::Page_Contour);
  EXPECT_EQ(mode_inside, "graph_2dcontour");
  EXPECT_EQ(mode_after, "graph_2dcontour");  // until the 2D mode is left
  EXPECT_EQ(applied.Contour_Title, "detector contour");
  EXPECT_TRUE(generic_shown);
  // The Environment page is also what the mode "none" gives, so the contour mode of the detector
  // panel has not carried over.
  EXPECT_EQ(generic_page, Pref::Page_Environment);
  EXPECT_FALSE(Box_Was_Shown("later version"));
}

}  // namespace
