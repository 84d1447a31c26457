// GHarmesk's windows driven through the seam: New and the eight pages of
// the input dialog, Save, the real Fourier program, the map and its
// contour lines in pixels; the menus of each state; the files it keeps.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "fourier/fourier/fourier_map_file.h"
#include "fourier/gharmesk/control_file.h"
#include "fourier/gharmesk/gharmesk_window_internal.h"
#include "fourier/gharmesk/sections.h"
#include "fourier/gharmesk/tests/gharmesk_window_test.h"
#include "geometry_maps/orbx_density_grids.h"
#include "os/tests/support/wait_for.h"
#include "support/pixel_checks.h"

namespace {

using namespace GHarmesk_Tests;
using namespace GHarmesk;
namespace wk = Window_Kit;
namespace seam = Window_Kit::Test_Seam;
using seam::Field_Entry;

// The eight pages of dialog 116 for the p21c fixture of the Fourier tests.
seam::Dialog_Answer P21c_Pages(const fs::path& work) {
  seam::Dialog_Answer a;
  a.dialog = Dialog::Input_Data;
  a.entries = {
      {1147, std::string("p21c from the dialog")},
      {1028, std::string("p21c")}, {1078, work.string()},
      {1008, std::string("7.512")}, {1009, std::string("9.184")}, {1010, std::string("8.093")},
      {1011, std::string("90")}, {1012, std::string("104.6")}, {1013, std::string("90")},
      {1021, 1LL}, {1020, 14LL},
      {1016, 1LL}, {1014, std::string("60")}, {1015, std::string("1")},
      {1019, 2LL}, {1025, 32LL}, {1026, 64LL}, {1027, 32LL},
      {1003, 3LL}, {1268, 2LL},
      {1050, std::string("p21c.fou")},
      {1130, 1LL}, {1132, 2LL}, {1133, 3LL}, {1134, 4LL}, {1135, 5LL}, {1140, 0LL}, {1131, 6LL},
      {1136, 7LL}, {1137, 8LL},
      {1077, std::string("0")}, {1149, std::string("0")}, {1150, std::string("0")},
      {1031, true}, {1030, 4LL},
      {1064, true}, {1118, false},
  };
  auto atom = [&](int row, const char* label, double x, double y, double z) {
    a.cells.push_back({1007, row, 1, std::string(label)});
    a.cells.push_back({1007, row, 2, x});
    a.cells.push_back({1007, row, 3, y});
    a.cells.push_back({1007, row, 4, z});
    a.cells.push_back({1007, row, 5, 1.0});
    a.cells.push_back({1007, row, 6, 0.5});
  };
  atom(1, "N1", 0.398, 0.402, 0.096);
  atom(2, "S1", 0.823, 0.137, 0.441);
  return a;
}

// Pixel (from the top left) of a world point of the last section drawn.
std::pair<int, int> Pixel_Of(double wx, double wy, int W, int H) {
  const Plot_Frame f = Last_Plot_Frame();
  const double fx = f.x0 + (wx - f.wx0) / (f.wx1 - f.wx0) * (f.x1 - f.x0);
  const double fy = f.y0 + (wy - f.wy0) / (f.wy1 - f.wy0) * (f.y1 - f.y0);
  return {static_cast<int>(std::floor(fx * W)), static_cast<int>(std::floor((1 - fy) * H))};
}

struct Contour_Check {
  int segments = 0, found = 0;
  long level_pixels = 0;
};

// Every tenth contour segment of the last section, at its midpoint: the
// picture holds the level's colour within two pixels.
Contour_Check Check_Contours(const seam::Image& image) {
  Contour_Check c;
  const Map_View& v = Session().View;
  const Section_Grid& sec = Last_Section();
  const Plot_Frame f = Last_Plot_Frame();
  std::vector<float> gx, gy;
  for (int i = 0; i < sec.nu; ++i) gx.push_back(static_cast<float>(f.wx0 + (f.wx1 - f.wx0) * i / (sec.nu - 1)));
  for (int j = 0; j < sec.nv; ++j) gy.push_back(static_cast<float>(f.wy0 + (f.wy1 - f.wy0) * j / (sec.nv - 1)));
  int count = 0;
  std::vector<ORBX_Density_Grids::Contour_Point> points;
  ORBX_Density_Grids::Contour_Lines(sec.values, 1, sec.nu, 1, sec.nv, gx, gy,
                                    std::span<const float>(v.Level.data(), static_cast<std::size_t>(v.N_Levels)),
                                    count, points);
  for (std::size_t p = 0; p + 1 < points.size(); p += 20) {
    const int k = static_cast<int>(points[p][2]);
    const wk::Colour colour = wk::Palette_Colour(v.Level_Style[static_cast<std::size_t>(k - 1)].Colour);
    const auto [px, py] = Pixel_Of(0.5 * (points[p][0] + points[p + 1][0]), 0.5 * (points[p][1] + points[p + 1][1]),
                                   image.width, image.height);
    ++c.segments;
    bool hit = false;
    for (int dy = -2; dy <= 2 && !hit; ++dy)
      for (int dx = -2; dx <= 2 && !hit; ++dx)
        hit = Pixel_Checks::Distance(image.At(px + dx, py + dy), colour) <= 40;
    if (hit) ++c.found;
  }
  for (int k = 0; k < v.N_Levels; ++k)
    c.level_pixels += Pixel_Checks::Pixels_Of(image, wk::Palette_Colour(197 + k), 10);
  return c;
}

TEST_F(Window_Test, NewDialogSaveFourierRunAndTheContoursOfALayer) {
  fs::copy_file(Fourier_Data("p21c.fou"), work() / "p21c.fou");
  Contour_Check contours, with_atoms;
  Menu_Enabled_State after_new{};
  long atom_pixels = 0, legend_pixels = 0;
  std::string status;
  seam::Script_Action([&] {
    seam::Queue_Dialog_Answer(P21c_Pages(work()));
    seam::Queue_File_Answer({(work() / "p21c.inp").string()});
  });
  seam::Script_Menu_Command(Command::New);
  seam::Script_Action([&] { after_new = Current_Menu_State(); });
  seam::Script_Menu_Command(Command::Fourier_Program);
  // The map window: layer 1, then atoms and the legend on layer 4.
  seam::Script_Action([&] {
    contours = Check_Contours(seam::Grab_Drawing(0));
    status = wk::Status_Text(1);
  });
  for (int i = 0; i < 3; ++i) seam::Script_Menu_Command(Command::Layer_Up);
  seam::Script_Action([] { seam::Queue_Box_Answer(wk::Pressed_No); });
  seam::Script_Menu_Command(Command::Atoms_View);
  seam::Script_Menu_Command(Command::Legends);
  seam::Script_Action([&] {
    const seam::Image image = seam::Grab_Drawing(0);
    with_atoms = Check_Contours(image);
    atom_pixels = Pixel_Checks::Pixels_Of(image, wk::Palette_Colour(192), 10) +
                  Pixel_Checks::Pixels_Of(image, wk::Palette_Colour(128), 10);
    for (int y = 0; y < image.height; ++y)
      for (int x = static_cast<int>(0.85 * image.width); x < static_cast<int>(0.88 * image.width); ++x)
        if (Pixel_Checks::Distance(image.At(x, y), wk::Palette_Colour(197)) <= 10) ++legend_pixels;
  });
  seam::Script_Menu_Command(Command::Exit_Graphics);
  Run();
  EXPECT_EQ(seam::Unanswered_Count(), 0);
  ASSERT_EQ(seam::Shown_Boxes().size(), 1u);
  EXPECT_EQ(seam::Shown_Boxes()[0].text, "Do you want plot also Peaks?");
  EXPECT_EQ(seam::Shown_Boxes()[0].title, "Showing Peaks");
  // The control file that Save wrote, and the run's files.
  std::vector<std::string> lines;
  ASSERT_TRUE(Read_Text_Lines((work() / "p21c.inp").string(), lines));
  Map_Input_Data back;
  std::string message;
  ASSERT_TRUE(Read_Map_Control_Lines(lines, back, message)) << message;
  EXPECT_EQ(back.Grid, (std::array<int, 3>{32, 64, 32}));
  EXPECT_EQ(back.Atoms.natoms, 2);
  EXPECT_EQ(back.Refl_Columns, (std::array<int, 9>{1, 2, 3, 4, 5, 0, 6, 7, 8}));
  EXPECT_TRUE(fs::exists(work() / "p21c.bin"));
  EXPECT_TRUE(fs::exists(work() / "p21c.fout"));
  EXPECT_TRUE(after_new.edit && after_new.calc && after_new.fourier);
  // The pixels.
  EXPECT_GT(contours.segments, 20);
  EXPECT_GE(contours.found, contours.segments * 9 / 10) << contours.found << " of " << contours.segments;
  EXPECT_GT(contours.level_pixels, 1000);
  EXPECT_GE(with_atoms.found, with_atoms.segments * 8 / 10);
  EXPECT_GT(atom_pixels, 200);
  EXPECT_GT(legend_pixels, 50);
  EXPECT_EQ(status, " Layer Z:   1/ 33           Z:  0.0000");
  EXPECT_EQ(Session().Input.Title, "p21c from the dialog");
}

// A Patterson of the p21c data chosen in the dialog: the map GHarmesk
// loads from the Fourier run and shows is numpy's cosine sum of Fo^2 over
// the Laue class in e^2/A^3 (tools/fourier/make_fourier_references.py).
TEST_F(Window_Test, APattersonRunShowsTheSumOfTheSquaredModuli) {
  fs::copy_file(Fourier_Data("p21c.fou"), work() / "p21c.fou");
  seam::Dialog_Answer pages = P21c_Pages(work());
  for (Field_Entry& e : pages.entries)
    if (e.field == 1016) e.value = 4LL;  // "Fobs Patterson"
  Loaded_Map shown;
  std::string status;
  seam::Script_Action([&] {
    seam::Queue_Dialog_Answer(pages);
    seam::Queue_File_Answer({(work() / "p21c.inp").string()});
  });
  seam::Script_Menu_Command(Command::New);
  seam::Script_Menu_Command(Command::Fourier_Program);
  seam::Script_Action([&] { shown = Session().Map; });
  seam::Script_Menu_Command(Command::Exit_Graphics);
  Run();
  EXPECT_EQ(seam::Unanswered_Count(), 0);
  // The reference: "kind fosq min max mean sigma", then "i j k value" lines.
  std::ifstream ref(Fourier_Data("p21c.ref"));
  std::string line;
  while (std::getline(ref, line) && line.rfind("kind fosq ", 0) != 0) {
  }
  double lo = 0, hi = 0, mean = 0, sigma = 0;
  ASSERT_EQ(std::sscanf(line.c_str(), "kind fosq %lf %lf %lf %lf", &lo, &hi, &mean, &sigma), 4);
  const double tolerance = 1e-4 * (hi - lo);
  ASSERT_EQ(shown.Rho.nx, 32);
  ASSERT_EQ(shown.Rho.ny, 64);
  ASSERT_EQ(shown.Rho.nz, 32);
  int checked = 0;
  while (std::getline(ref, line) && line.rfind("kind", 0) != 0) {
    int i = 0, j = 0, k = 0;
    double value = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "%d %d %d %lf", &i, &j, &k, &value), 4) << line;
    EXPECT_NEAR(shown.Rho(i, j, k), value, tolerance) << i << " " << j << " " << k;
    ++checked;
  }
  EXPECT_EQ(checked, 64);
  EXPECT_NEAR(shown.Rho_Min, lo, tolerance);
  EXPECT_NEAR(shown.Rho_Max, hi, tolerance);
  EXPECT_NEAR(shown.Rho_Mean, mean, tolerance);
  EXPECT_NEAR(shown.Rho_Sigma, sigma, tolerance);
}

TEST_F(Window_Test, MenusOfEachState) {
  // A control file and its map, made by the real program.
  ASSERT_TRUE(Write_P21c_Control(work(), 16));
  std::vector<Menu_Enabled_State> states;
  auto take = [&] { seam::Script_Action([&] { states.push_back(Current_Menu_State()); }); };
  take();  // start
  seam::Script_Action([&] { seam::Queue_File_Answer({(work() / "p21c.inp").string()}); });
  seam::Script_Menu_Command(Command::Open);
  take();  // a control file read
  seam::Script_Menu_Command(Command::Fourier_Program);
  seam::Script_Menu_Command(Command::Exit_Graphics);
  take();  // after the run and the map window
  seam::Script_Action([&] { seam::Queue_File_Answer({(work() / "p21c.bin").string()}); });
  seam::Script_Menu_Command(Command::Open);
  seam::Script_Menu_Command(Command::Exit_Graphics);
  take();  // a map read
  Run();
  ASSERT_EQ(states.size(), 4u);
  auto row = [](const Menu_Enabled_State& m) {
    return std::vector<bool>{m.edit, m.calc, m.fourier, m.plot, m.save, m.print, m.output};
  };
  //                                     edit   calc  fourier plot  save  print output
  EXPECT_EQ(row(states[0]), (std::vector<bool>{false, false, false, false, false, true, false}));
  EXPECT_EQ(row(states[1]), (std::vector<bool>{true, true, true, false, false, true, false}));
  EXPECT_EQ(row(states[2]), (std::vector<bool>{true, true, true, true, true, true, true}));
  EXPECT_EQ(row(states[3]), (std::vector<bool>{true, true, false, true, true, true, true}));
}

TEST_F(Window_Test, SectionTextIsRefusedAndTheOpenSelectorDoesNotOfferIt) {
  std::ofstream(work() / "sec.asc") << "x\n";
  seam::Script_Action([] { seam::Queue_File_Cancel(); });
  seam::Script_Menu_Command(Command::Open);
  seam::Script_Menu_Command(Command::Help);
  Run({(work() / "sec.asc").string()});
  const auto& boxes = seam::Shown_Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NE(boxes[0].text.find("sec.asc"), std::string::npos) << boxes[0].text;
  EXPECT_NE(boxes[1].text.find("KESTRANO"), std::string::npos) << boxes[1].text;
  ASSERT_EQ(seam::Shown_File_Selectors().size(), 1u);
  EXPECT_EQ(seam::Shown_File_Selectors()[0].filter, "Fourier Input File|*.inp;*.bin;*.map|");
  EXPECT_EQ(Current_Menu_State().plot, false);
}

TEST_F(Window_Test, MissingFilesOnTheCommandLineAreNamed) {
  Run({(work() / "none.bin").string()});
  ASSERT_EQ(seam::Shown_Boxes().size(), 1u);
  EXPECT_NE(seam::Shown_Boxes()[0].text.find("Input Control File Not Found"), std::string::npos);
  EXPECT_NE(seam::Shown_Boxes()[0].text.find("none.bin"), std::string::npos);
}

TEST_F(Window_Test, TitleCommandShowsTheCurrentTitle) {
  ASSERT_TRUE(Write_P21c_Control(work(), 16));
  seam::Script_Action([&] { seam::Queue_File_Answer({(work() / "p21c.inp").string()}); });
  seam::Script_Menu_Command(Command::Open);
  seam::Script_Action([] { seam::Queue_Dialog_Answer({Dialog::Input_Data, {}}); });
  seam::Script_Menu_Command(Command::Title);
  bool modified = false;
  seam::Script_Action([&] { modified = Session().State.Modified; });
  seam::Script_Action([] { seam::Queue_Box_Answer(wk::Pressed_No); });  // save the modifications?
  Run();
  EXPECT_EQ(Session().Input.Title, "p21c");  // read back in lower case
  EXPECT_TRUE(modified);
  ASSERT_EQ(seam::Shown_Boxes().size(), 1u);
  EXPECT_EQ(seam::Shown_Boxes()[0].text, "Do you want to save the last modifications?");
}

// The title line stands above the tab control, the OK button below it.
TEST_F(Window_Test, TheInputDialogsTitleStandsAboveItsPages) {
  seam::Place title, pages, ok;
  seam::Script_Action([&] {
    seam::Queue_Dialog_Answer({.dialog = Dialog::Input_Data,
                               .button = wk::Cancel_Button,
                               .look = [&] {
                                 title = seam::Field_Place(Dialog::Input_Data, 1147);
                                 pages = seam::Pages_Place(Dialog::Input_Data);
                                 ok = seam::Field_Place(Dialog::Input_Data, wk::OK_Button);
                               }});
  });
  seam::Script_Menu_Command(Command::New);
  Run();
  ASSERT_GT(pages.height, 0);
  ASSERT_GT(title.height, 0);
  EXPECT_LE(title.y + title.height, pages.y);
  EXPECT_GE(ok.y, pages.y + pages.height);
}

// Neither space-group list has a row chosen on a new dialog, nor when the
// dialog is opened on a symbol the table does not hold (which is told);
// the peaks file is shown, not typed.
TEST_F(Window_Test, TheGroupListsStartWithNoRowAndThePeaksFileIsShownOnly) {
  static constexpr int D = Dialog::Input_Data;
  struct Look {
    int hm = -1, hall = -1;
    bool peaks_read_only = false;
    std::string atom_1;  // the atom grid's first row label
  } fresh, unknown;
  auto look = [](Look& l) {
    return [&l] {
      l.hm = wk::Field_Choice(D, 1017);
      l.hall = wk::Field_Choice(D, 1018);
      l.peaks_read_only = wk::Field_Read_Only(D, 1123);
      l.atom_1 = wk::Grid_Row_Label(D, 1007, 1);
    };
  };
  seam::Script_Action([&] {
    seam::Queue_Dialog_Answer({.dialog = D, .button = wk::Cancel_Button, .look = look(fresh)});
  });
  seam::Script_Menu_Command(Command::New);
  seam::Script_Action([&] {
    Session().Input.Spg_Symbol = "XYZ";
    seam::Queue_Dialog_Answer({.dialog = D, .button = wk::Cancel_Button, .look = look(unknown)});
  });
  seam::Script_Menu_Command(Command::Space_Group);
  // A symbol in lower case is turned to upper case in the record itself.
  std::string symbol_after;
  seam::Script_Action([&] {
    Session().Input.Spg_Symbol = "f m -3 m";
    seam::Queue_Dialog_Answer({.dialog = D, .button = wk::Cancel_Button});
  });
  seam::Script_Menu_Command(Command::Space_Group);
  seam::Script_Action([&] { symbol_after = Session().Input.Spg_Symbol; });
  Run();
  EXPECT_EQ(symbol_after, "F M -3 M");
  for (const Look* l : {&fresh, &unknown}) {
    EXPECT_EQ(l->hm, 0);
    EXPECT_EQ(l->hall, 0);
    EXPECT_TRUE(l->peaks_read_only);
    EXPECT_EQ(l->atom_1, "Atom 1  ");  // the number left-justified in three places
  }
  const auto& boxes = seam::Shown_Boxes();
  EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(),
                          [](const auto& b) { return b.text.find("Space Group undetermined") != std::string::npos; }));
}

// The reflections page frames the nine column numbers in "Column Sort" and
// the three limits in "Limits".
TEST_F(Window_Test, TheReflectionsPageGroupsItsColumnsAndItsLimits) {
  static constexpr int D = Dialog::Input_Data;
  std::vector<std::string> column_groups, limit_groups;
  int file_group = -1;
  seam::Script_Action([&] {
    seam::Queue_Dialog_Answer(
        {.dialog = D, .button = wk::Cancel_Button, .look = [&] {
           auto caption = [](int field) {
             const int box = seam::Field_Group(D, field);
             return box == 0 ? std::string("none") : wk::Field_Text(D, box);
           };
           for (int f : {1130, 1132, 1133, 1134, 1135, 1140, 1131, 1136, 1137})
             column_groups.push_back(caption(f));
           for (int f : {1077, 1149, 1150}) limit_groups.push_back(caption(f));
           file_group = seam::Field_Group(D, 1050);
         }});
  });
  seam::Script_Menu_Command(Command::New);
  Run();
  EXPECT_EQ(column_groups, std::vector<std::string>(9, "Column Sort"));
  EXPECT_EQ(limit_groups, std::vector<std::string>(3, "Limits"));
  EXPECT_EQ(file_group, 0);
}

// A file chosen by either Browse makes its directory the current one; a
// cancelled selector leaves it.
TEST_F(Window_Test, TheBrowsedFilesDirectoryBecomesTheCurrentOne) {
  static constexpr int D = Dialog::Input_Data;
  for (const char* dir : {"atoms", "reflections"}) fs::create_directories(work() / dir);
  std::ofstream(work() / "atoms" / "a.atm") << "ATOM C1 C 0 0 0\n";
  std::ofstream(work() / "reflections" / "r.fou") << "1 0 0 1.0 0.1\n";
  std::vector<std::string> current;
  auto look = [&] { current.push_back(fs::current_path().string()); };
  seam::Script_Action([&] {
    Session().Input.Work_Directory = work().string();
    seam::Queue_File_Answer({(work() / "atoms" / "a.atm").string()});
    seam::Queue_File_Cancel();
    seam::Queue_File_Answer({(work() / "reflections" / "r.fou").string()});
    seam::Queue_Dialog_Answer({.dialog = D, .entries = {{1003, 2LL}}, .button = 1271});
    seam::Queue_Dialog_Answer({.dialog = D, .button = 1272, .look = look});
    seam::Queue_Dialog_Answer({.dialog = D, .button = 1272, .look = look});
    seam::Queue_Dialog_Answer({.dialog = D, .button = wk::Cancel_Button, .look = look});
  });
  seam::Script_Menu_Command(Command::New);
  Run();
  ASSERT_EQ(seam::Shown_File_Selectors().size(), 3u);
  const std::vector<std::string> expected{(work() / "atoms").string(), (work() / "atoms").string(),
                                          (work() / "reflections").string()};
  EXPECT_EQ(current, expected);
}

// Fourier behind a stand-in that holds the run until the test lets it go:
// the test lets it go only from inside GHarmesk's own thread, once the
// window has been resized and repainted and a menu click answered during
// the run.  A window that is not served while it waits never gets there,
// and the stand-in gives up after a minute and says so.
TEST_F(Window_Test, TheWindowIsServedWhileFourierRuns) {
  ASSERT_TRUE(Write_P21c_Control(work(), 16));
  const fs::path bin = scratch.Path() / "bin";
  fs::create_directories(bin);
  const char* fourier = std::getenv("FOURIER");
  ASSERT_NE(fourier, nullptr);
  Engine_Test::Write_Text_File(
      bin / "fourier",
      "#!/bin/sh\n: > started.tmp && mv started.tmp started\ni=0\n"
      "while [ ! -f released ]; do\n  i=$((i+1)); [ $i -gt 1200 ] && { : > gave_up; break; }\n"
      "  sleep 0.05\ndone\nexec \"" + std::string(fourier) + "\" \"$@\"\n");
  fs::permissions(bin / "fourier", fs::perms::owner_all);
  Engine_Test::Env_Setting stub_path{"PATH", bin.string() + ":" + Path_With_Fourier()};
  bool painted = false, served = false;
  int width = 0;
  std::thread user([&] {
    if (!Test_Wait::For_File(work() / "started")) return;
    seam::Act_When_Served([&] {
      served = true;
      seam::Resize_Window(0, 900, 700);
      seam::Click_Menu_Command(Command::About);
      seam::Act_When_Served([&] {
        const seam::Image picture = seam::Grab_Drawing(0);
        width = picture.width;
        // The title screen's blue text across the middle of the new size.
        for (int x = 0; x < picture.width && !painted; ++x)
          painted = Pixel_Checks::Distance(picture.At(x, picture.height * 2 / 5), wk::Blue) <= 60;
        std::ofstream(work() / "released");
      });
    });
  });
  Run({(work() / "p21c.inp").string()});
  user.join();
  EXPECT_TRUE(served);
  EXPECT_FALSE(fs::exists(work() / "gave_up"));
  EXPECT_GT(width, 0);
  EXPECT_TRUE(painted);
  // The About box asked for during the run was not shown; the map of the
  // run was read.
  for (const auto& d : seam::Shown_Dialogs()) EXPECT_NE(d.dialog, Dialog::About);
  EXPECT_TRUE(Session().State.Run_Ok);
  EXPECT_TRUE(fs::exists(work() / "p21c.bin"));
}

// The graphics part shows both tool bars whole, gives the main window back
// with its status bar, and its close box leaves the graphics part as the
// Exit button does: the main window comes back and the program goes on.
TEST_F(Window_Test, TheGraphicsPartsBarsStatusAndCloseBox) {
  ASSERT_TRUE(Write_P21c_Control(work(), 16));
  std::vector<std::string> hidden{"not looked at"};
  std::string file_after, date_after, title_after_close;
  bool went_on = false, plot_after_close = false;
  seam::Script_Action([&] {
    hidden = seam::Tool_Buttons_Out_Of_Sight(0);
  });
  seam::Script_Menu_Command(Command::Exit_Graphics);
  seam::Script_Action([&] {
    file_after = wk::Status_Text(2);
    date_after = wk::Status_Text(3);
  });
  seam::Script_Menu_Command(Command::Plot);
  seam::Script_Close(0);
  seam::Script_Action([&] {
    went_on = true;
    title_after_close = wk::Window_Title(0);
    plot_after_close = wk::Menu_Enabled(Command::Plot);
  });
  Run({(work() / "p21c.inp").string()});
  EXPECT_TRUE(hidden.empty()) << hidden.front();
  EXPECT_EQ(file_after, "File: p21c.inp");
  EXPECT_EQ(date_after.rfind("Date: ", 0), 0u) << date_after;
  EXPECT_GT(date_after.size(), 12u);
  EXPECT_TRUE(went_on);
  EXPECT_EQ(title_after_close, "GHarmesk Program");
  EXPECT_TRUE(plot_after_close);
}

// A binary file, an empty one, one of blank lines and a control file
// GHarmesk wrote that was cut short, each chosen over a control file read
// before: the box names the file (and the line) and says what it is, and
// the control file read before stays loaded (Run would run it, not these).
TEST_F(Window_Test, ABinaryEmptyOrCutShortFileOpenedOverAControlFileIsNamedAndTheFirstStays) {
  ASSERT_TRUE(Write_P21c_Control(work(), 16));
  std::ostringstream read;
  read << std::ifstream(work() / "p21c.inp").rdbuf();
  const std::string whole = read.str();
  const std::size_t grid = whole.find(" Grid");
  ASSERT_NE(grid, std::string::npos);
  const std::string cut = whole.substr(0, grid + 9);  // " Grid   1": stops inside the grid line
  const int cut_line = static_cast<int>(std::count(cut.begin(), cut.end(), '\n')) + 1;
  struct Case {
    std::string name, text, box;
  };
  const std::vector<Case> cases = {
      {"junk.inp",
       std::string("TITLE junk\n\x7f"
                   "ELF\x02\x01\0\0\n",
                   17),
       "junk.inp, line 2: binary data, not the text of a Fourier control file"},
      {"empty.inp", "", "empty.inp: an empty file, not a Fourier control file"},
      {"blank.inp", " \n\t\n\n", "blank.inp: an empty file, not a Fourier control file"},
      {"cut.inp", cut,
       "cut.inp, line " + std::to_string(cut_line) +
           ": cut short: the file stops here, without the End line a Fourier control file ends "
           "with"},
  };
  struct Seen {
    std::string title, file_status;
    bool run_enabled = false;
  };
  std::vector<Seen> seen;
  seam::Script_Action([&] { seam::Queue_File_Answer({(work() / "p21c.inp").string()}); });
  seam::Script_Menu_Command(Command::Open);
  for (const Case& c : cases) {
    std::ofstream(work() / c.name, std::ios::binary) << c.text;
    seam::Script_Action([this, c] { seam::Queue_File_Answer({(work() / c.name).string()}); });
    seam::Script_Menu_Command(Command::Open);
    seam::Script_Action([&] {
      seen.push_back(
          {Session().Input.Title, wk::Status_Text(2), wk::Menu_Enabled(Command::Fourier_Program)});
    });
  }
  Run();
  std::vector<std::string> boxes, want;
  for (const auto& b : seam::Shown_Boxes()) boxes.push_back(b.text);
  for (const Case& c : cases) want.push_back(c.box);
  EXPECT_EQ(boxes, want);
  ASSERT_EQ(seen.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(seen[i].title, "p21c");
    EXPECT_TRUE(seen[i].run_enabled);
    EXPECT_EQ(seen[i].file_status, "File: p21c.inp");
  }
  EXPECT_EQ(Session().State.Input_File, "p21c.inp");
}

// Fourier stops on a control file GHarmesk took (a grid line with a word
// too many): the box gives Fourier's own messages, which name the line,
// instead of a missing binary map.
TEST_F(Window_Test, AFourierRunThatStopsShowsFouriersMessages) {
  fs::copy_file(Fourier_Data("p21c.fou"), work() / "bad.fou");
  Engine_Test::Write_Text_File(work() / "bad.inp",
                               "TITLE bad\nCELL 7.5 9.1 8.0 90 104 90\nSPGR P 1 21/c 1\nFOUR FOBS\n"
                               "REFL bad.fou\nFORM h k l Fo Fc Ph A B\nGRID 16 16 16 x\nEND\n");
  bool plot = true;
  seam::Script_Action([&] { plot = wk::Menu_Enabled(Command::Plot); });
  Run({(work() / "bad.inp").string()});
  ASSERT_EQ(seam::Shown_Boxes().size(), 1u);
  const std::string& text = seam::Shown_Boxes()[0].text;
  EXPECT_EQ(text.rfind("Fourier stopped with an error (see bad.fout):", 0), 0u) << text;
  EXPECT_NE(text.find("=> At line 5 of the Input File bad.inp"), std::string::npos) << text;
  EXPECT_FALSE(Session().State.Run_Ok);
  EXPECT_FALSE(plot);
}

TEST_F(Window_Test, MissingFourierProgramIsNamed) {
  Engine_Test::Env_Setting no_path{"PATH", "/nonexistent"};
  Map_Input_Data d;
  ORBX_Cell::Build_Cell_Metrics({5, 5, 5}, {90, 90, 90}, d.Cell);
  d.Spg_Symbol = "P 1";
  d.Refl_File = "x.fou";
  ASSERT_TRUE(Write_Map_Control_File((work() / "x.inp").string(), d));
  Run({(work() / "x.inp").string()});
  ASSERT_EQ(seam::Shown_Boxes().size(), 1u);
  EXPECT_NE(seam::Shown_Boxes()[0].text.find("fourier"), std::string::npos);
}

TEST_F(Window_Test, HelpPageOfTheInstallation) {
  Engine_Test::Env_Setting kestrano{"KESTRANO", std::string(ORBX_TEST_DATA_DIR)};
  std::string help;
  seam::Script_Menu_Command(Command::Help);
  seam::Script_Action([&] {
    for (int w : wk::Child_Windows()) help += seam::Help_Text(w);
  });
  Run();
  EXPECT_NE(help.find("GHarmesk"), std::string::npos) << help;
  EXPECT_TRUE(seam::Shown_Boxes().empty());
}

// Help with a blank installation directory opens no window and says why.
TEST_F(Window_Test, HelpWithoutAnInstallationSaysWhy) {
  Engine_Test::Env_Setting kestrano{"KESTRANO", std::string("  ")};
  std::size_t windows = 99;
  seam::Script_Menu_Command(Command::Help);
  seam::Script_Action([&] { windows = wk::Child_Windows().size(); });
  Run();
  EXPECT_EQ(windows, 0u);
  ASSERT_EQ(seam::Shown_Boxes().size(), 1u);
  EXPECT_EQ(seam::Shown_Boxes()[0].text,
            "The help pages are under $KESTRANO/Html, and KESTRANO is not set");
}

// A file that exists but that no one can open, the super-user too: a socket.
bool Make_Unopenable_File(const std::string& name) {
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  if (name.size() >= sizeof a.sun_path) return false;
  std::strncpy(a.sun_path, name.c_str(), sizeof a.sun_path - 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return false;
  const bool made = ::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return made;
}

// Open of a file that is there but cannot be opened says so for its kind,
// naming the file and the reason, and loads nothing.
TEST_F(Window_Test, AFileThatCannotBeOpenedIsToldByItsKind) {
  struct Case {
    const char* file;
    const char* message;
  };
  const std::vector<Case> cases = {{"locked.inp", "Error opening the input file: "},
                                   {"locked.map", "Error opening the MAP file: "},
                                   {"locked.bin", "Error opening the binary file: "}};
  std::vector<bool> errors;
  for (const Case& c : cases) {
    ASSERT_TRUE(Make_Unopenable_File(c.file));
    seam::Script_Action([&] { seam::Queue_File_Answer({(work() / c.file).string()}); });
    seam::Script_Menu_Command(Command::Open);
    seam::Script_Action([&] { errors.push_back(Session().State.Error_Flag); });
  }
  Run();
  EXPECT_EQ(errors, std::vector<bool>(cases.size(), true));
  const auto& boxes = seam::Shown_Boxes();
  ASSERT_EQ(boxes.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string& text = boxes[i].text;
    EXPECT_EQ(text.rfind(cases[i].message, 0), 0u) << text;
    EXPECT_NE(text.find(cases[i].file), std::string::npos) << text;
    EXPECT_NE(text.find(std::strerror(ENXIO)), std::string::npos) << text;
  }
  EXPECT_FALSE(Current_Menu_State().edit);
}

TEST_F(Window_Test, SettingsAskedOnExitGoToTheFileReadAtStart) {
  ASSERT_TRUE(Write_P21c_Control(work(), 16));
  seam::Script_Action([] { seam::Queue_Colour_Answer(wk::Colour{10, 20, 30}); });
  seam::Script_Menu_Command(Command::Background);
  seam::Script_Menu_Command(Command::Exit_Graphics);
  seam::Script_Action([] { seam::Queue_Box_Answer(wk::Pressed_Yes); });
  Run({"p21c.inp"});
  const fs::path settings = scratch.Path() / "home" / ".qvx" / "gharmesk.set";
  ASSERT_TRUE(fs::exists(settings));
  std::vector<std::string> lines;
  ASSERT_TRUE(Read_Text_Lines(settings.string(), lines));
  EXPECT_NE(lines[1].find(std::to_string(10 + 256 * 20 + 65536 * 30)), std::string::npos) << lines[1];
  // The directory file records where the program ended.
  std::vector<std::string> dir;
  ASSERT_TRUE(Read_Text_Lines((scratch.Path() / "home" / ".gharmesk_dir").string(), dir));
  EXPECT_EQ(dir.at(0), work().string());
}

}  // namespace
