// Oculane driven as a user drives it: the real main window, its menu and
// file selector on Qt's offscreen platform, answered through the window
// kit's test seam; the plane picture checked by its pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "reciprocal_viewer/oculane/oculane_gene.h"
#include "reciprocal_viewer/oculane/oculane_init.h"
#include "reciprocal_viewer/oculane/oculane_main.h"
#include "reciprocal_viewer/oculane/oculane_param.h"
#include "reciprocal_viewer/oculane/oculane_plot.h"
#include "reciprocal_viewer/oculane/tests/oculane_fixtures.h"
#include "reciprocal_viewer/oculane/tests/oculane_window_fixture.h"
#include "support/hardcopy_files.h"
#include "support/pixel_checks.h"
#include "symmetry/orbx_cell.h"
#include "text_math/kit_text.h"
#include "window_kit/window_kit.h"
#include "window_kit/window_kit_test_seam.h"

namespace {

namespace fs = std::filesystem;
namespace wk = Window_Kit;
namespace seam = Window_Kit::Test_Seam;
using namespace Oculane;
using namespace Oculane_Fixtures;

const wk::Colour White{255, 255, 255};
const wk::Colour Magenta{255, 0, 255};
const wk::Colour Black{0, 0, 0};

class Oculane_Window : public Window_Test {
 protected:
  void SetUp() override {
    Window_Test::SetUp();
    fs::create_directories(scratch.Path() / "data");
  }
  fs::path Data() const { return scratch.Path() / "data"; }
};

struct Item_State {
  int command;
  bool enabled;
  bool checked;
};

void Expect_Items(const std::vector<Item_State>& items, const char* moment) {
  SCOPED_TRACE(moment);
  for (const Item_State& i : items) {
    EXPECT_EQ(wk::Menu_Enabled(i.command), i.enabled) << "item " << i.command;
    EXPECT_EQ(wk::Menu_Checked(i.command), i.checked) << "item " << i.command;
  }
}

TEST_F(Oculane_Window, OpenAndCloseSetTheItemsAndTheToolBars) {
  const fs::path cfl = Write_File(Data(), "bcc.cfl", Centred_Cubic);
  Write_File(Data(), "bcc.hkl", Centred_Cubic_Hkl);
  seam::Script_Action([] {
    Expect_Items({{Command::Close, false, false},
                  {Command::Print, false, false},
                  {Command::View_2D, false, false},
                  {Command::View_3D, false, false}},
                 "start");
    EXPECT_FALSE(wk::Tool_Bar_Shown(Plane_Bar));
  });
  Open(cfl);
  bool plot_2d = false;
  std::string status_cell, status_group;
  seam::Script_Action([&] {
    Expect_Items({{Command::Close, true, false},
                  {Command::Print, true, false},
                  {Command::View_2D, true, true},
                  {Command::View_3D, true, false},
                  {Command::C_Star, true, true},
                  {Command::Menu_40023, false, false},
                  {Command::Observed, true, true},
                  {Command::I_Obs, true, true}},
                 "after Open");
    EXPECT_TRUE(wk::Tool_Bar_Shown(Plane_Bar));
    EXPECT_FALSE(wk::Tool_Bar_Shown(Space_Bar));
    plot_2d = State().Plot_2D;
    status_cell = wk::Status_Text(2);
    status_group = wk::Status_Text(4);
  });
  seam::Script_Menu_Command(Command::Close);
  seam::Script_Action([] {
    Expect_Items({{Command::Close, false, false},
                  {Command::Print, false, false},
                  {Command::View_2D, false, false},
                  {Command::View_3D, false, false}},
                 "after Close");
    EXPECT_FALSE(wk::Tool_Bar_Shown(Plane_Bar));
    EXPECT_FALSE(State().Plot_2D);
    EXPECT_EQ(State().Obs_Reflections.NRef, 0);
    EXPECT_EQ(State().Input_File, "");
  });
  Oculane_Main({});
  EXPECT_TRUE(plot_2d);
  EXPECT_EQ(status_cell, "      4.0000      4.0000      4.0000   90.00   90.00   90.00");
  EXPECT_EQ(status_group, "I m -3 m");
  EXPECT_EQ(seam::Unanswered_Count(), 0);
}

TEST_F(Oculane_Window, ThePlaneShowsAllowedNodesAsDotsAndAbsentOnesAsCircles) {
  const fs::path cfl = Write_File(Data(), "bcc.cfl", Centred_Cubic);
  Write_File(Data(), "bcc.hkl", Centred_Cubic_Hkl);
  Open(cfl);
  seam::Script_Menu_Command(Command::Observed);  // intensities off: the bare lattice
  seam::Script_Menu_Command(Command::Absences);
  seam::Image picture;
  Pixel allowed, absent, origin, empty;
  int radius = 0;
  seam::Script_Action([&] {
    picture = seam::Grab_Drawing(0);
    allowed = Pixel_Of(0.25, 0.25);  // (1 1 0)
    absent = Pixel_Of(0.25, 0.0);    // (1 0 0)
    empty = Pixel_Of(0.125, 0.125);  // between nodes
    origin = Pixel_Of(0.0, 0.0);
    radius = static_cast<int>(0.15 * State().Spot_Base_Length * State().Plot_Scale);
  });
  Oculane_Main({});
  ASSERT_GT(picture.width, 200);
  ASSERT_GT(radius, 3);
  EXPECT_TRUE(Pixel_Checks::Pixel_Is(picture, allowed.column, allowed.row, White, 60));
  // The absent node: an open magenta circle about a black centre.
  EXPECT_TRUE(Pixel_Checks::Pixel_Is(picture, absent.column, absent.row, Black, 40));
  int magenta = 0;
  for (int dy = -radius - 2; dy <= radius + 2; ++dy)
    for (int dx = -radius - 2; dx <= radius + 2; ++dx)
      if (Pixel_Checks::Distance(picture.At(absent.column + dx, absent.row + dy), Magenta) <= 60)
        ++magenta;
  EXPECT_GT(magenta, 3 * radius);
  EXPECT_TRUE(Pixel_Checks::Pixel_Is(picture, absent.column + radius, absent.row, Magenta, 120));
  // No circle about an allowed node, nothing between the nodes.
  EXPECT_TRUE(Pixel_Checks::Pixel_Is(picture, allowed.column + radius, allowed.row, Black, 40));
  EXPECT_TRUE(Pixel_Checks::Pixel_Is(picture, empty.column, empty.row, Black, 40));
  // The blue plus at the origin.
  EXPECT_TRUE(
      Pixel_Checks::Pixel_Is(picture, origin.column, origin.row, wk::Colour{0, 0, 255}, 80));
}

TEST_F(Oculane_Window, IntensityClassesAndResolutionCircles) {
  const fs::path cfl = Write_File(Data(), "bcc.cfl", Centred_Cubic);
  Write_File(Data(), "bcc.hkl", Centred_Cubic_Hkl);
  Open(cfl);
  seam::Script_Action([] {
    State().N_Resolution_Circles = 2;
    State().Resolution_Circles[0].D_Spacing = 2.0f;  // through (2 0 0)
    State().Resolution_Circles[1].D_Spacing = 0.5f;  // below D_min: not drawn
  });
  seam::Script_Menu_Command(Command::Resolution_Circles);
  seam::Image picture;
  Pixel weak, strong, ring, outer;
  float scale = 0.0f, base = 0.0f;
  seam::Script_Action([&] {
    picture = seam::Grab_Drawing(0);
    weak = Pixel_Of(0.25, 0.25);  // (1 1 0): F 10, the smallest class
    strong = Pixel_Of(0.5, 0.5);  // (2 2 0): F 100, the largest
    ring = Pixel_Of(0.0, -0.5);   // the circle of d = 2 passes (0 -2 0)
    outer = Pixel_Of(0.0, -1.0);  // d = 1: a node, no circle there
    scale = State().Plot_Scale;
    base = State().Spot_Base_Length;
  });
  Oculane_Main({});
  const auto& colours = State().Intensity_Colours;
  // Class 18 has the radius Spot_Base_Length / 2; class 1 a radius of 1/36 of it.
  const int big = static_cast<int>(0.5f * base * scale) - 2;
  EXPECT_TRUE(Pixel_Checks::Pixel_Is(picture, strong.column + big, strong.row,
                                     wk::Colour_Of_Number(colours[17]), 40));
  EXPECT_TRUE(Pixel_Checks::Pixel_Is(picture, weak.column + big, weak.row, Black, 40));
  int ring_pixels = 0;
  for (int dy = -2; dy <= 2; ++dy)
    if (Pixel_Checks::Distance(picture.At(ring.column, ring.row + dy), wk::Colour{0, 0, 255}) <= 60)
      ++ring_pixels;
  EXPECT_GT(ring_pixels, 0);
  EXPECT_TRUE(Pixel_Checks::Pixel_Is(picture, outer.column + 3, outer.row, Black, 40));
}

TEST(Oculane_Plot, IntensityClassesOfEqualAndSpreadValues) {
  EXPECT_EQ(Intensity_Class(5.0f, 5.0f, 5.0f), 1);  // zero range: no division by zero
  EXPECT_EQ(Intensity_Class(-3.0f, -3.0f, 15.0f), 1);
  EXPECT_EQ(Intensity_Class(15.0f, -3.0f, 15.0f), 18);
  EXPECT_EQ(Intensity_Class(5.5f, -3.0f, 15.0f), 9);  // 8.5 rounds away from zero
}

TEST(Oculane_Plot, TheLegendShowsThePlanesOwnAxesInThePlotsOrder) {
  INIT_GLOBAL_PARAMETERS();
  ORBX_Cell::Build_Cell_Metrics({5.0f, 6.0f, 7.0f}, {90.0f, 110.0f, 90.0f}, State().Cells[0]);
  struct Case {
    Vec3 u1, u2;
    const char* first;
    const char* second;
    float cos_angle;
  };
  const float cos_beta_star = std::cos(70.0f * 3.14159265f / 180.0f);  // beta* = 180 - beta
  for (const Case& c : {Case{{0, 1, 0}, {0, 0, 1}, "b*", "c*", 0.0f},
                        Case{{1, 0, 0}, {0, 0, 1}, "a*", "c*", cos_beta_star},
                        Case{{1, 0, 0}, {0, 1, 0}, "a*", "b*", 0.0f},
                        Case{{1, -1, 0}, {0, 0, 1}, "1  -1   0", "c*", 0.0f}}) {
    SCOPED_TRACE(c.first);
    State().Plane_Axes = {c.u1, c.u2};
    const Legend legend = Legend_Axes();
    EXPECT_EQ(legend.first, c.first);
    EXPECT_EQ(legend.second, c.second);
    if (std::string(c.first) != "1  -1   0") { EXPECT_NEAR(legend.cos_angle, c.cos_angle, 1e-5f); }
  }
}

TEST(Oculane_Plot, TitlesOfLayersAndZones) {
  INIT_GLOBAL_PARAMETERS();
  State().View_Axis = 1;
  State().Layer[0] = -12;
  EXPECT_EQ(Plane_Title(), "H= -12");
  State().View_Axis = 3;
  State().Layer[2] = 12345;
  EXPECT_EQ(Plane_Title(), "L= ****");
  State().View_Axis = 4;
  State().Zone_Axis = {1, -1, 0};
  EXPECT_EQ(Plane_Title(), "View [uvw]= 1  -1   0");
}

TEST_F(Oculane_Window, DirectionsAndLayersAndTheLegendAxes) {
  const fs::path cfl = Write_File(Data(), "bcc.cfl", Centred_Cubic);
  Write_File(Data(), "bcc.hkl", Centred_Cubic_Hkl);
  Open(cfl);
  std::vector<std::string> seen;
  seam::Script_Menu_Command(Command::A_Star);
  seam::Script_Action([&] {
    seen.push_back(State().Plot_Title);
    EXPECT_EQ(State().View_Axis, 1);
    EXPECT_EQ(State().Plane_Axes[0], (Vec3{0, 1, 0}));
    EXPECT_TRUE(wk::Menu_Checked(Command::A_Star));
    EXPECT_FALSE(wk::Menu_Checked(Command::C_Star));
    EXPECT_EQ(State().Layer_Limits[0], (std::array<int, 2>{0, 2}));
  });
  seam::Script_Menu_Command(Command::Up);
  seam::Script_Menu_Command(Command::Up);
  seam::Script_Menu_Command(Command::Up);  // at the top: stays
  seam::Script_Action([&] { seen.push_back(State().Plot_Title); });
  seam::Script_Menu_Command(Command::Down);
  seam::Script_Action([&] { seen.push_back(State().Plot_Title); });
  Oculane_Main({});
  EXPECT_EQ(seen, (std::vector<std::string>{"H= 0", "H= 2", "H= 1"}));
}

TEST_F(Oculane_Window, ExportsArePostScriptAndEmfNamedAfterTheInputFile) {
  const fs::path cfl = Write_File(Data(), "bcc.cfl", Centred_Cubic);
  Write_File(Data(), "bcc.hkl", Centred_Cubic_Hkl);
  Open(cfl);
  seam::Script_Menu_Command(Command::Absences);
  seam::Script_Menu_Command(Command::PostScript);
  seam::Script_Menu_Command(Command::Metafile);
  Oculane_Main({});
  // The file selector left the program in the file's directory, and Exit
  // went back to the start directory.
  const fs::path ps = Data() / "bcc.ps";
  const fs::path emf = Data() / "bcc.emf";
  ASSERT_TRUE(fs::exists(ps));
  ASSERT_TRUE(fs::exists(emf));
  // The PostScript page rendered shows the magenta absences.
  const auto rendered = Hardcopy_Files::Render_PostScript(ps, Data() / "bcc_ps.png");
  ASSERT_TRUE(rendered.has_value());
  EXPECT_GT(Pixel_Checks::Pixels_Of(*rendered, Magenta, 60), 20);
  // The metafile: its header first, its end last, figures between.
  const Hardcopy_Files::Emf_Outline metafile = Hardcopy_Files::Read_Emf(emf);
  EXPECT_TRUE(metafile.header);
  EXPECT_EQ(metafile.last_record, 14u);
  EXPECT_GT(metafile.figures, 10);
}

TEST_F(Oculane_Window, TheCellGridToggleAndPrintingThroughThePrintDialog) {
  const fs::path cfl = Write_File(Data(), "bcc.cfl", Centred_Cubic);
  Write_File(Data(), "bcc.hkl", Centred_Cubic_Hkl);
  Open(cfl);
  long red_before = 0, red_after = 0, red_off = 0;
  const wk::Colour Red{255, 0, 0};
  seam::Script_Action(
      [&] { red_before = Pixel_Checks::Pixels_Of(seam::Grab_Drawing(0), Red, 40); });
  seam::Script_Menu_Command(Command::Recip_Cell);
  seam::Script_Action([&] { red_after = Pixel_Checks::Pixels_Of(seam::Grab_Drawing(0), Red, 40); });
  const fs::path printed = Data() / "printed.pdf";
  seam::Script_Action([&] { seam::Queue_Print_Answer(printed.string()); });
  seam::Script_Menu_Command(Command::Print);
  seam::Script_Menu_Command(Command::Recip_Cell);
  seam::Script_Action([&] { red_off = Pixel_Checks::Pixels_Of(seam::Grab_Drawing(0), Red, 40); });
  Oculane_Main({});
  EXPECT_GT(red_after, red_before + 500);  // the red mesh of the reciprocal cells
  EXPECT_EQ(red_off, red_before);
  EXPECT_EQ(seam::Shown_Print_Dialogs().size(), 1u);
  EXPECT_TRUE(fs::exists(printed));
}

TEST_F(Oculane_Window, SettingsKeepTheLastDirectoryAndTheCommandLineChoosesTheStart) {
  const fs::path cfl = Write_File(Data(), "bcc.cfl", Centred_Cubic);
  Write_File(Data(), "bcc.hkl", Centred_Cubic_Hkl);
  fs::path during;
  seam::Script_Action([&] { during = fs::current_path(); });
  Oculane_Main({(Data() / "not_opened.cfl").string()});
  EXPECT_EQ(fs::canonical(during), fs::canonical(Data()));
  EXPECT_EQ(fs::current_path(), previous);  // back where it started
  const fs::path settings = scratch.Path() / "home" / ".qvx" / "ocln.set";
  ASSERT_TRUE(fs::exists(settings));
  std::ifstream in(settings);
  std::string l1, l2;
  std::getline(in, l1);
  std::getline(in, l2);
  EXPECT_EQ(l1, "! Last Working Directory ");
  EXPECT_EQ(l2, "  LastDirectory = " + fs::canonical(Data()).string());
  // The next start goes to the directory kept, written in capitals too.
  std::ofstream(settings) << "  LASTDIRECTORY=" << Data().string() << "\n";
  seam::Script_Action([&] { during = fs::current_path(); });
  Oculane_Main({});
  EXPECT_EQ(fs::canonical(during), fs::canonical(Data()));
  // A folder whose name is longer than 150 characters is found again whole.
  const fs::path deep = Data() / std::string(160, 'd');
  fs::create_directories(deep);
  std::ofstream(settings) << "  LastDirectory = " << deep.string() << "\n";
  seam::Script_Action([&] { during = fs::current_path(); });
  Oculane_Main({});
  EXPECT_EQ(fs::canonical(during), fs::canonical(deep));
}

TEST_F(Oculane_Window, AFileWithAGeometryButNoAnglesOpensAnEmptySpaceView) {
  const fs::path cfl = Write_File(Data(), "geo.cfl", "CELL 4 4 4 90 90 90\nSPGR P 1\nDIFGEOM 0\n");
  Open(cfl);
  seam::Script_Action([] {
    EXPECT_FALSE(State().Plot_2D);
    EXPECT_TRUE(State().Plot_3D);
    EXPECT_EQ(State().N_Points_3D, 0);
    EXPECT_FALSE(State().Show_Observed);
    EXPECT_TRUE(wk::Menu_Enabled(Command::Close));
  });
  Oculane_Main({});
  EXPECT_TRUE(seam::Shown_Boxes().empty());
}

TEST_F(Oculane_Window, AFailedReadLeavesTheMenuAsItWas) {
  const fs::path cfl = Write_File(Data(), "bad.cfl", "CELL 4 4 4 90 90\n");
  Open(cfl);
  seam::Script_Action([] {
    EXPECT_FALSE(wk::Menu_Enabled(Command::Close));
    EXPECT_FALSE(State().Plot_2D);
  });
  Oculane_Main({});
  ASSERT_EQ(seam::Shown_Boxes().size(), 1u);
  EXPECT_NE(seam::Shown_Boxes()[0].text.find(
                "The number of items for defining the Cell Parameters is wrong"),
            std::string::npos);
  EXPECT_NE(seam::Shown_Boxes()[0].text.find("bad.cfl, line 1"), std::string::npos);
}

// A text with neither a cell nor data (a letter chosen by mistake) is read,
// no cell among its lines, and the plane it opens on holds no reflection:
// the box says so and the program goes on.
TEST_F(Oculane_Window, ATextWithoutACellOrDataOpensOnAPlaneWithoutReflections) {
  const fs::path letter =
      Write_File(Data(), "letter.cfl", "Dear reader,\nthis is a letter, not a crystal.\n");
  Open(letter);
  int cells = -1;
  seam::Script_Action([&] { cells = State().N_Cells; });
  Oculane_Main({});
  EXPECT_EQ(cells, 0);
  ASSERT_EQ(seam::Shown_Boxes().size(), 1u);
  EXPECT_EQ(seam::Shown_Boxes()[0].text, "Number of estimated reflections was zero!");
}

// A binary file, a text that fails half-way and an empty file, opened over
// a shown file: the box names the file (and the line), and the view keeps
// the file it showed (cell, group, reflections, picture).
TEST_F(Oculane_Window, AFailedOpenKeepsTheFileOnShow) {
  const fs::path cfl = Write_File(Data(), "bcc.cfl", Centred_Cubic);
  Write_File(Data(), "bcc.hkl", Centred_Cubic_Hkl);
  const fs::path binary =
      Write_File(Data(), "picture.cfl", std::string("TITLE x\n\x89PNG\x1a\n\0\0\0IHDR\n", 22));
  const fs::path half = Write_File(Data(), "half.cfl", "CELL 5 6 7 90 90 90\nSPGR P 1\nD_MIN -2\n");
  const fs::path empty = Write_File(Data(), "empty.cfl", "");
  const fs::path failing[] = {binary, half, empty};
  Open(cfl);
  int shown_refs = 0;
  seam::Image shown;
  seam::Script_Action([&] {
    shown_refs = State().Obs_Reflections.NRef;
    shown = seam::Grab_Drawing(0);
  });
  struct After {
    int refs = -1;
    float a = 0;
    std::string group, status_group;
    long changed = -1;
  };
  After after[std::size(failing)];
  for (std::size_t k = 0; k < std::size(failing); ++k) {
    Open(failing[k]);
    seam::Script_Action([&, k] {
      after[k].refs = State().Obs_Reflections.NRef;
      after[k].a = State().Cells[0].lengths[0];
      after[k].group = State().Space_Group.HM_Symbol;
      after[k].status_group = wk::Status_Text(4);
      after[k].changed = Pixel_Checks::Differing_Pixels(seam::Grab_Drawing(0), shown, 0);
    });
  }
  Oculane_Main({});
  const auto& boxes = seam::Shown_Boxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].text, "binary data, not the text of an Oculane input file (file " +
                               binary.filename().string() + ", line 2)");
  EXPECT_NE(boxes[1].text.find("line 3"), std::string::npos) << boxes[1].text;
  EXPECT_EQ(boxes[2].text,
            "an empty file, not an Oculane input file (file " + empty.filename().string() + ")");
  ASSERT_GT(shown_refs, 0);
  for (const After& a : after) {
    EXPECT_EQ(a.refs, shown_refs);
    EXPECT_FLOAT_EQ(a.a, 4.0f);
    EXPECT_EQ(ORBX_Kit::Trim(a.group), "I m -3 m");
    EXPECT_EQ(a.status_group, "I m -3 m");
    EXPECT_EQ(a.changed, 0);
  }
}

// The texts of the menu's help items and of the tool bars' tips, as the
// user reads them.
TEST_F(Oculane_Window, MenuTextsAndToolTips) {
  std::string about, help, exit_text;
  std::vector<std::vector<std::string>> tips(3);
  std::vector<std::string> paths, menu;
  seam::Script_Action([&] {
    menu = seam::Menu_Lines(seam::Window_Menu(0));
    about = wk::Menu_Text(Command::About);
    help = wk::Menu_Text(Command::Help_F1);
    for (int b = 1; b <= 3; ++b)
      tips[static_cast<std::size_t>(b - 1)] = seam::Tool_Button_Tips(0, b);
    for (int c : {Command::A_Star, Command::I_Diff, Command::List_Reflections, Command::Metafile})
      paths.push_back(seam::Menu_Path(c));
  });
  Oculane_Main({});
  EXPECT_EQ(paths,
            (std::vector<std::string>{
                "&View > Direction > a*", "&View > Intensities > ( I_Obs - I_Calc)",
                "&View > List Reflections", "&File > Export Plot > Enhanced Windows Metafile"}));
  const auto has = [&](const std::string& line) {
    return std::any_of(menu.begin(), menu.end(),
                       [&](const std::string& l) { return l.ends_with(line); });
  };
  EXPECT_TRUE(has("40008 PostScript File | Export current plot to PostScript File"));
  EXPECT_TRUE(has("40009 Enhanced Windows Metafile | Export current Plot to EMF file"));
  EXPECT_EQ(about, "About Oculane");
  EXPECT_EQ(help.substr(0, 12), "Oculane Help");
  const std::vector<std::string> main_bar = {"Open Data File", "Close Data File", "", "Edit input file", "",
                                             "Print Plot", "", "2D Visualization", "3D Visualization", "",
                                             "Help", "Exit of the Oculane Program"};
  const std::vector<std::string> plane_bar = {
      "View in a*", "View in b*", "View in c*", "", "View on User choice", "", "Up direction",
      "Down direction", "", "Active the resolution circles", "", "Observed reflections",
      "Show the Systematic abscenses", "", "Plot reciprocal cell"};
  const std::vector<std::string> space_bar = {
      "Observed reflections", "Plot reciprocal cell", "", "Rotation on X or Y axis", "Rotation on Z axis", "",
      "Traslation", "Locate new center", "", "Zoom"};
  EXPECT_EQ(tips[0], main_bar);
  EXPECT_EQ(tips[1], plane_bar);
  EXPECT_EQ(tips[2], space_bar);
}

}  // namespace

namespace {

// The start screen, before a file is open, after Close and at a new size:
// black, with "Oculane" in yellow centred on its baseline at 0.65 of the
// height from the bottom, in letters of size 0.06 of the height, and the
// version and date, "02.00  June - 2013", centred on the baseline at 0.35
// in letters half that size.  DejaVu's capitals and ascenders rise about
// 0.76 of the size: the name's ink stands some 0.046 of the height above
// its baseline, the small line's half that, and only the "J" goes below.
// Across, the letters are on average 0.04 of the width for the name and
// 0.015 for the small line.
// Nothing else is drawn, and all the ink is a shade of yellow.
TEST_F(Oculane_Window, TheStartScreenShowsTheNameAndTheVersionInYellowOnBlack) {
  const fs::path cfl = Write_File(Data(), "bcc.cfl", Centred_Cubic);
  Write_File(Data(), "bcc.hkl", Centred_Cubic_Hkl);
  std::vector<seam::Image> screens;
  seam::Script_Action([&] { screens.push_back(seam::Grab_Drawing(0)); });
  Open(cfl);
  seam::Script_Menu_Command(Command::Close);
  seam::Script_Action([&] { screens.push_back(seam::Grab_Drawing(0)); });
  seam::Script_Resize(0, 1100, 900);
  seam::Script_Action([&] { screens.push_back(seam::Grab_Drawing(0)); });
  Oculane_Main({});
  ASSERT_EQ(screens.size(), 3u);
  const wk::Colour Yellow{255, 255, 0};
  for (std::size_t k = 0; k < screens.size(); ++k) {
    SCOPED_TRACE("screen " + std::to_string(k));
    const seam::Image& image = screens[k];
    ASSERT_GT(image.width, 300);
    ASSERT_GT(image.height, 300);
    const double W = image.width, H = image.height;
    const Pixel_Checks::Ink_Box name = Pixel_Checks::Box_Of(image, 0, image.height / 2, Yellow);
    const Pixel_Checks::Ink_Box version =
        Pixel_Checks::Box_Of(image, image.height / 2, image.height, Yellow);
    ASSERT_GT(name.count, 200);
    ASSERT_GT(version.count, 100);
    // Centred across.
    EXPECT_NEAR(0.5 * (name.x0 + name.x1 + 1), W / 2, 2.0);
    EXPECT_NEAR(0.5 * (version.x0 + version.x1 + 1), W / 2, 2.0);
    // On their baselines, at 0.35 and 0.65 of the height from the top.
    EXPECT_NEAR(name.y1 + 1, 0.35 * H, 1.5);
    EXPECT_GE(version.y1 + 1, 0.65 * H - 1.5);
    EXPECT_LE(version.y1 + 1, 0.65 * H + 0.25 * 0.03 * H + 1.5);  // the J's tail
    // The sizes: the name's letters twice the small line's.
    const double name_rise = 0.35 * H - name.y0, version_rise = 0.65 * H - version.y0;
    EXPECT_NEAR(name_rise / H, 0.76 * 0.06, 0.004);
    EXPECT_NEAR(version_rise / name_rise, 0.5, 0.06);
    // The widths, whatever the window's shape.
    const double name_width = name.x1 + 1 - name.x0, version_width = version.x1 + 1 - version.x0;
    EXPECT_NEAR(name_width / (7 * 0.04 * W), 1.0, 0.03) << name_width;
    EXPECT_NEAR(version_width / (18 * 0.015 * W), 1.0, 0.03) << version_width;
    // Nothing but the two lines, and only yellow ink.
    long stray = 0, not_yellow = 0;
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) {
        const wk::Colour c = image.At(x, y);
        if (Pixel_Checks::Distance(c, Black) <= 8) continue;
        if (std::abs(c.red - c.green) > 24 || c.blue > 24) ++not_yellow;
        const auto inside = [&](const Pixel_Checks::Ink_Box& b) {
          return x >= b.x0 - 2 && x <= b.x1 + 2 && y >= b.y0 - 2 && y <= b.y1 + 2;
        };
        if (!inside(name) && !inside(version)) ++stray;
      }
    EXPECT_EQ(stray, 0);
    EXPECT_EQ(not_yellow, 0);
  }
}

}  // namespace
