// The Calculations menu's smoothing, sum, difference, multiply and
// efficiency commands in the running program, their dialogs answered by
// the window kit's seam.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/tests/support/engine_test_support.h"
#include "plotter/dravelin/calculation_commands.h"
#include "plotter/dravelin/profile_calculations.h"
#include "plotter/dravelin/profile_list.h"
#include "plotter/dravelin/root_window.h"
#include "plotter/dravelin/tests/dravelin_window_test.h"
#include "text_math/file_units.h"
#include "window_kit/window_kit.h"
#include "window_kit/window_kit_test_seam.h"

namespace {

namespace wk = Window_Kit;
namespace seam = Window_Kit::Test_Seam;
namespace fs = std::filesystem;
using namespace Dravelin;

// Supplies the profiles and box checks the tests share. Each test queues actions, menu commands
// and dialog answers as a script, and its results are checked after Run. Order matters: an answer
// has to be queued before the command that opens its dialog, and locals captured by reference must
// outlive Run.
class Dravelin_Calculations : public Dravelin_Tests::Window_Test {
 protected:
  // Appends a profile of the given points and kind; the plot is rebuilt.
  static void Load(const std::string& name, const std::vector<float>& x, const std::vector<float>& y,
                   const std::string& kind = "DATA") {
    // Slots count from 1, so nperfiles is both the count and the index of the last profile.
    // Nothing here checks for room: callers stay below Profile_Capacity, and pass x and y
    // non-empty and of equal length, with x ascending because its ends become Xmin and Xmax.
    Profile_List& l = List();
    const int k = ++l.nperfiles;
    Diffraction_Pattern& p = l.Profiles[k];
    p = Diffraction_Pattern{};
    p.Scat_Var = "2theta";
    p.Npts = static_cast<int>(x.size());
    p.X = x;
    p.Y = y;
    p.Sigma = y;
    p.Alloc_X = p.Alloc_Y = p.Alloc_Sigma = true;
    p.Xmin = x.front();
    p.Xmax = x.back();
    // Works from the pattern alone, so the points must already be in place.
    Y_Range_From_Points(p);
    p.Lambda1 = 1.5406f;
    // The reset comes before the name and kind are written; done later, it would wipe them.
    Companion_Reset(l.Companions[k]);
    l.Companions[k].File_Name = name;
    l.Companions[k].File_Kind = kind;
    Empty_Reflections(l.Companions[k]);
    l.Profile_Shown[k] = true;
    Recompute_Prf_Active();
    Plot_ReMake();
  }
  static std::vector<std::string> Boxes() {
    std::vector<std::string> out;
    for (const auto& b : seam::Shown_Boxes()) {
      std::string t = b.text;
      // Line breaks are brought to one form, so expected texts can be written with \r whichever
      // the box used.
      std::replace(t.begin(), t.end(), '\n', '\r');
      out.push_back(t);
    }
    return out;
  }
  // A match on part of the text is enough, in any box shown during the run; a negative check
  // therefore covers the whole script.
  static bool Box_Shown(const std::string& text) {
    for (const std::string& t : Boxes())
      if (t.find(text) != std::string::npos) return true;
    return false;
  }
  std::vector<float> ramp(int n, float from = 0.0f) {
    std::vector<float> v;
    for (int i = 0; i < n; ++i) v.push_back(from + static_cast<float>(i));
    return v;
  }
};

// Fourier filtering of the first profile into a new one, with the
// efficiency file of raw over smoothed values.
TEST_F(Dravelin_Calculations, FourierFilteringMakesASmoothedProfileAndTheEfficiencyFile) {
  std::vector<float> y(200);
  // A small repeating ripple with one deep dip: at i = 150 the ripple is 6, so the value is 106 -
  // 200 = -94.
  for (int i = 0; i < 200; ++i) y[i] = 100.0f + static_cast<float>((i * 37) % 11) - (i == 150 ? 200.0f : 0.0f);
  fs::path cwd;
  std::vector<float> smoothed, expected = y;
  // Smooths in place, which is why expected starts as a copy of y. The window of 7 must match the
  // one given to the dialog below.
  Fourier_Smooth_Array(expected.data(), 200, 7.0f);
  seam::Script_Action([&] {
    Load("raw.xy", ramp(200, 10.0f), y);
    seam::Queue_Dialog_Answer({Smoothing_Dialog, {{Smoothing_Window, 7LL}, {Smoothing_Efficiency, true}}});
  });
  seam::Script_Menu_Command(40020);
  seam::Script_Action([&] {
    // Read while the program runs, so that the path still leads to the file after Run.
    cwd = fs::current_path();
    ASSERT_EQ(List().nperfiles, 2);
    smoothed = List().Profiles[2].Y;
    EXPECT_EQ(List().Companions[2].File_Kind, "SMOO      ");
    EXPECT_EQ(List().Companions[2].File_Name, "<smoothing>");
    EXPECT_EQ(List().Profiles[2].Title.rfind("Smoothing Fourier of raw.xy   ", 0), 0u);
    EXPECT_EQ(List().Profiles[2].Title.size(), 180u);
    // The new profile carries over the source's Sigma, which Load set to the raw y; it is not
    // smoothed along with Y.
    EXPECT_EQ(List().Profiles[2].Sigma, y);
    EXPECT_EQ(List().Profiles[1].Y, y);
  });
  Run();
  EXPECT_EQ(smoothed, expected);
  const auto lines = Engine_Test::Read_Lines(cwd / Efficiency_File);
  ASSERT_EQ(lines.size(), 200u);
  EXPECT_EQ(lines[0], Efficiency_Line(1, 0.0f, y[0] / expected[0]));
  // Skips the five-character point number and takes the 14-character field after it, which stays
  // zero even at the last point.
  EXPECT_EQ(lines[199].substr(5, 14), "       0.00000");
}

// "All profiles": every eligible profile in place, one box per other one,
// whatever the first profile's kind; a refused first profile changes nothing.
TEST_F(Dravelin_Calculations, SmoothingAllProfilesSkipsTheIneligibleOnesWithABox) {
  // A spike of 35 gives whole results under five-point weights of -3, 12, 17, 12, -3 over 35: 17
  // at the spike and 12 beside it. The 12 also shows that point 4 is computed from the original
  // 35, not from the 17 already found for point 3.
  const std::vector<float> spike = {0, 0, 35, 0, 0, 0};
  std::vector<std::vector<float>> after;
  seam::Script_Action([&] {
    Load("mono.prf", ramp(6), spike, "MONO");
    Load("a.xy", ramp(6), spike);
    Load("s.sum", ramp(6), spike, "SUMM");
    seam::Queue_Dialog_Answer({Smoothing_Dialog, {{Smoothing_Over, 2LL}}});
    // Were this second command carried out rather than refused, the values would no longer match a
    // single pass.
    seam::Queue_Dialog_Answer({Smoothing_Dialog, {}});  // first profile: refused
  });
  seam::Script_Menu_Command(40090);
  seam::Script_Menu_Command(40090);
  seam::Script_Action([&] {
    for (int k = 1; k <= List().nperfiles; ++k) after.push_back(List().Profiles[k].Y);
  });
  Run();
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(after[0], spike);
  // Points 3 and 4 of six are interior; the two at each end keep theirs.
  const std::vector<float> once = {0, 0, 17, 12, 0, 0};
  EXPECT_EQ(after[1], once);
  EXPECT_EQ(after[2], once);
  EXPECT_TRUE(Box_Shown("Profile mono.prf\ris of PRF type. It will be ignored"));
  EXPECT_TRUE(Box_Shown("Operation not permitted over this profile type"));
}

TEST_F(Dravelin_Calculations, SummationAndDifferenceFromTheirDialogs) {
  std::vector<Diffraction_Pattern> made;
  std::vector<std::string> kinds;
  seam::Script_Action([&] {
    Load("a.xy", ramp(3), {1, 2, 3});
    Load("b.prf", ramp(3), {10, 20, 30}, "PRF");
    Load("c.xy", ramp(3), {100, 200, 300});
    // "Selec. All" leaves the profile file out.
    seam::Queue_Dialog_Answer({Sum_Dialog, {}, Select_All_Button});
    // The sum command takes two answers: the selection button leaves the dialog in use, and OK
    // then makes the sum.
    seam::Queue_Dialog_Answer({Sum_Dialog, {}, wk::OK_Button});
    seam::Queue_Dialog_Answer({Difference_Dialog, {{Difference_A, 3LL}, {Difference_B, 1LL}}});
    // Profile 2 is the PRF one, so this difference is refused and adds no profile.
    seam::Queue_Dialog_Answer({Difference_Dialog, {{Difference_A, 2LL}, {Difference_B, 1LL}}});
    seam::Queue_Dialog_Answer({Sum_Dialog, {}, wk::Cancel_Button});
  });
  for (int c : {40100, 40101, 40101, 40123}) seam::Script_Menu_Command(c);
  seam::Script_Action([&] {
    // The loaded profiles fill slots 1 to 3, so results start at 4. The refused difference and the
    // cancelled sum leave just two.
    for (int k = 4; k <= List().nperfiles; ++k) {
      made.push_back(List().Profiles[k]);
      kinds.push_back(List().Companions[k].File_Kind);
    }
  });
  Run();
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[0].Y, (std::vector<float>{101, 202, 303}));
  EXPECT_EQ(kinds[0], "SUMM      ");
  EXPECT_EQ(made[1].Y, (std::vector<float>{99, 198, 297}));
  EXPECT_EQ(std::string(ORBX_Kit::Trim_Right(made[1].Title)), "Difference of profiles: c.xy - a.xy");
  EXPECT_TRUE(Box_Shown("Difference operation in PRF file is not permitted"));
  EXPECT_FALSE(Box_Shown("Cancelled"));
}

// Twice x2 then saved: the line holds 0.25000; that file applied divides
// every profile's first point by 0.25.  A zero maximum is left alone when
// the maxima are normalised, with a box.
TEST_F(Dravelin_Calculations, MultiplySaveAndApplyTheEfficiencyFile) {
  fs::path cwd;
  std::vector<std::string> saved;
  std::vector<float> y1, y2, after1;
  seam::Script_Action([&] {
    // The totals outlive a single test, so they are reset here and again at the end to keep
    // multipliers from carrying over.
    Totals() = Shift_Totals();
    cwd = fs::current_path();
    Load("a.xy", ramp(3), {10, 20, 30});
    Load("zero.xy", ramp(3), {0, 0, 0});
    // All six answers serve one menu command, the dialog staying in use until Close. The factor of
    // 2 is set for a.xy alone and applied twice, giving a total of 4 and a saved value of 1/4;
    // zero.xy keeps 1.
    seam::Queue_Dialog_Answer({Multiply_Dialog, {{Multiply_Factor_Field, 2.0}}, Multiply_Set_Factor,
                               {{Multiply_Grid, 1, 2, true}}});
    seam::Queue_Dialog_Answer({Multiply_Dialog, {}, Multiply_Apply});
    seam::Queue_Dialog_Answer({Multiply_Dialog, {}, Multiply_Apply});
    seam::Queue_Dialog_Answer({Multiply_Dialog, {}, Multiply_Save});
    // Normalising sets multipliers without applying them: no Apply follows, so a.xy is still 40,
    // 80, 120 afterwards. It also comes after Save, so the file is unaffected.
    seam::Queue_Dialog_Answer({Multiply_Dialog, {{Multiply_Target_Field, 1000.0}}, Multiply_Normalize});
    seam::Queue_Dialog_Answer({Multiply_Dialog, {}, Multiply_Close});
  });
  seam::Script_Menu_Command(40162);
  seam::Script_Action([&] {
    after1 = List().Profiles[1].Y;
    saved = Engine_Test::Read_Lines(cwd / Efficiency_File);
    seam::Queue_File_Answer({(cwd / Efficiency_File).string()});
  });
  seam::Script_Menu_Command(40163);
  seam::Script_Action([&] {
    // Copied before the faulty file is used, so these values show the effect of the saved file
    // alone.
    y1 = List().Profiles[1].Y;
    y2 = List().Profiles[2].Y;
    File_Units::Write_Replacing((cwd / "bad.eff").string(), std::vector<std::string>{"1 0 1", "9 0 1"});
    seam::Queue_File_Answer({(cwd / "bad.eff").string()});
  });
  seam::Script_Menu_Command(40163);
  Run();
  EXPECT_EQ(after1, (std::vector<float>{40, 80, 120}));
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(saved[0], "    1       0.00000       0.25000");
  EXPECT_EQ(saved[1], "    2       0.00000       1.00000");
  // The file's line number is now read as a point number: 40 / 0.25 = 160, 80 / 1 = 80, and point
  // 3 has no line and keeps 120.
  EXPECT_EQ(y1, (std::vector<float>{160, 80, 120}));
  EXPECT_EQ(y2, (std::vector<float>{0, 0, 0}));
  EXPECT_TRUE(Box_Shown("Profile zero.xy\rhas a zero maximum: its Y-multiplier is left unchanged"));
  EXPECT_TRUE(Box_Shown("line 2: point number 9 outside 1 to 3"));
  Totals() = Shift_Totals();
}

// The list full: a result profile is refused with the readers' text.
TEST_F(Dravelin_Calculations, AResultProfileIsRefusedWhenTheListIsFull) {
  int count = 0;
  seam::Script_Action([&] {
    Load("a.xy", ramp(5), {1, 2, 3, 4, 5});
    Load("b.xy", ramp(5), {1, 2, 3, 4, 5});
    // Fills the remaining slots by copying directly, which avoids the plot rebuild that Load does
    // each time. The count is raised afterwards in one step.
    for (int k = 3; k <= Profile_Capacity; ++k) {
      Profile_Copy(List().Profiles[1], List().Profiles[k]);
      Profile_Companion_Copy(List().Companions[1], List().Companions[k]);
    }
    List().nperfiles = Profile_Capacity;
    // The default answer smooths the first profile into a new one, which would need a slot past
    // Profile_Capacity.
    seam::Queue_Dialog_Answer({Smoothing_Dialog, {}});
  });
  seam::Script_Menu_Command(40090);
  seam::Script_Action([&] { count = List().nperfiles; });
  Run();
  EXPECT_EQ(count, Profile_Capacity);
  EXPECT_TRUE(Box_Shown(Capacity_Message));
}

}  // namespace
