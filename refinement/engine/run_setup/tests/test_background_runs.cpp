// Whole KestranoC runs on the background of the run set-up: the additional
// background profiles of X-Y-sigma data files, whose unread records are
// each named on the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/tests/support/engine_test_support.h"
#include "os/os.h"
#include "text_math/format_io.h"

namespace {

namespace fs = std::filesystem;

// NaCl on 2theta 10..40 by 0.5 (61 points) in X-Y-sigma data (Ins 10),
// with two additional background profiles (MORE 2) and a polynomial
// background; one cycle, nothing refined.
std::string Xy_Control_File() {
  // The tests rest on a few of these numbers: Ins 10 selects the X-Y-sigma format, the range 10 to
  // 40 by 0.5 fixes the number of points, and the 2 under MORE comes with the line that gives two
  // profiles and their coefficients 10 and 20. A change to any of them has to be carried over to
  // `Points`, to the files written by Xy_File and to the expected lines.
  return "COMM NaCl, X-Y-sigma data with two additional background profiles\n"
         "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut\n"
         "   0   7   1   0   0   0   0   0   0   0   1   0   0   0   0   0   0   0   0\n"
         "!\n"
         "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana\n"
         "   0   0   1   1   1   0   0   0   0   0  10   0   0   0   0   0   0\n"
         "!\n"
         "! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR\n"
         " 1.540560 1.544390  0.50000   25.000 10.0000  0.8000  0.0000    0.00    0.0000  0.0000\n"
         "!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0\n"
         "  1  0.10  1.00  1.00  1.00  1.00    10.0000   0.500000    40.0000   0.000   0.000\n"
         "!\n"
         "       0    !Number of refined parameters\n"
         "!\n"
         "!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE ->Patt# 1\n"
         "  0.0000   0.00  0.00000   0.00  0.00000   0.00 0.000000    0.00   2\n"
         "! Number and coefficients of profiles contributing to background of Pattern#  1\n"
         "   2     10.0000     20.0000\n"
         "          0.0000      0.0000\n"
         "!   Background coefficients/codes  for Pattern#  1  (Polynomial of 6th degree)\n"
         "  440.00    0.00    0.00  0.00  0.00  0.00\n"
         "    0.00    0.00    0.00  0.00  0.00  0.00\n"
         "!-------------------------------------------------------------------------------\n"
         "NaCl\n"
         "!\n"
         "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n"
         "   2   0   0 0.0 0.0 1.0   0   0   0   0   0      233.771   0   7   0\n"
         "!\n"
         "F m -3 m                 <--Space group symbol\n"
         "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n"
         "Na1    NA      0.00000  0.00000  0.00000  0.64000  0.020833   0   0   0    0\n"
         "                   0.00     0.00     0.00     0.00     0.00\n"
         "Cl1    CL      0.50000  0.50000  0.50000  0.82000  0.020833   0   0   0    0\n"
         "                   0.00     0.00     0.00     0.00     0.00\n"
         "!-------> Profile Parameters for Pattern #  1\n"
         "!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model\n"
         "  0.011500   0.0000   0.00000   0.00000   0.00000   0.00000       0\n"
         "     0.00000     0.000     0.000     0.000     0.000     0.000\n"
         "!       U         V          W           X          Y        GauSiz   LorSiz Size-Model\n"
         "   0.015600  -0.004900   0.007200   0.049000   0.010800   0.000000   0.000000    0\n"
         "      0.000      0.000      0.000      0.000      0.000      0.000      0.000\n"
         "!     a          b         c        alpha      beta       gamma      #Cell Info\n"
         "   5.644200   5.644200   5.644200  90.000000  90.000000  90.000000\n"
         "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n"
         "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L\n"
         "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n"
         "     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n"
         "!  2Th1/TOF1    2Th2/TOF2  Pattern to plot\n"
         "     10.000     40.000       1\n";
}

// (40 - 10) / 0.5 + 1, from Thmin, Step and Thmax of the control file; the two have to be changed
// together.
constexpr int Points = 61;

// Six header lines, then one "x value [sigma]" record for each of the
// points 1..`last`; the record of point `bad` holds no number.
std::string Xy_File(int last, const std::string& value, std::optional<int> bad = {}) {
  // The same six header lines serve the data file and the profile files, since both are written in
  // the X-Y-sigma form.
  std::string t = "! 1\n! 2\n! 3\n! 4\n! 5\n! 6\n";
  for (int i = 1; i <= last; ++i) {
    // The abscissa follows from the point number: point 1 is 10.00, point 30 is 24.50 and point 61
    // is 40.00.
    const std::string x = Format_IO::Write("(f8.2)", 10.0f + 0.5f * static_cast<float>(i - 1));
    // `value` is copied as text, so the data file can pass a value and its sigma in one string. An
    // empty `bad` compares unequal to every number, so by default no record is spoilt.
    t += x + (bad == i ? " x" : " " + value) + "\n";
  }
  return t;
}

// Runs the program itself on files in a scratch directory and reads back its log and listing. This
// covers what the direct calls to the profile reader cannot: that the messages reach the log of a
// whole run, one line for each point and in the order of reading.
TEST(Background_Runs, EveryUnreadPointOfAnXySigmaProfileIsNullifiedOnItsOwnLine) {
  // Has to come first: the files below are written and read under bare names, which are meant to
  // fall in this directory.
  const Engine_Test::Scratch_Directory scratch;
  const Engine_Test::Env_Setting installation{"KESTRANO", std::nullopt};
  Engine_Test::Write_Text_File("xy.pcr", Xy_Control_File());
  Engine_Test::Write_Text_File("xy.dat", Xy_File(Points, "500 22.36"));
  // The first profile ends three points short; the second also holds a
  // record that is not a number.
  Engine_Test::Write_Text_File("xy_1.bac", Xy_File(Points - 3, "1.0"));
  // Two kinds of loss in one file: record 30 cannot be read, and the records stop at point 58 of
  // 61. Reading has to go on after the bad record, or the points from 31 on would be reported as
  // well.
  Engine_Test::Write_Text_File("xy_2.bac", Xy_File(Points - 3, "2.0", 30));
  // KESTRANOC has to hold the path of the program before the test starts. The run must also end
  // with 0: points set to zero are reported but are no reason to stop. The end of the log is added
  // to the failure text, as the scratch files may be gone by then.
  ASSERT_EQ(OS::Run_Program({std::getenv("KESTRANOC"), "xy", "xy", "xy_run"}, true), 0)
      << Engine_Test::Log_Tail("xy_run.log");
  const std::string text = " Read background has been nullified at point: ";
  std::vector<std::string> nullified;
  // Each line is cut from the start of the message on, so whatever the log puts in front of it
  // does not matter, while anything after the point number would still count as a difference.
  for (const std::string& l : Engine_Test::Read_Lines("xy_run.log"))
    if (const auto at = l.find(text); at != std::string::npos) nullified.push_back(l.substr(at));
  std::vector<std::string> want;
  // The first profile lacks 59 to 61. The second loses 30 and then the same three, so these appear
  // twice: the points are reported for each profile and not merged.
  for (int i : {59, 60, 61, 30, 59, 60, 61}) want.push_back(text + Format_IO::Write("(i6)", i));
  EXPECT_EQ(nullified, want);
  // The listing must still count both profiles as read, although neither file was complete.
  const std::vector<std::string> listing = Engine_Test::Read_Lines("xy.out");
  EXPECT_NE(std::find(listing.begin(), listing.end(),
                      " => Additional background profiles read :  2"),
            listing.end());
}

}  // namespace
