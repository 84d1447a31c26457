// Writers: each file read back by its reader gives the same points,
// variances and header values; the layouts of the free and instrument
// formats line by line.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "reflections_patterns/orbx_powder_data.h"
#include "support/powder_files.h"

namespace {

namespace pd = ORBX_Powder_Data;
using Powder_Test::Read_Unit;
using Powder_Test::Scratch_File;

// A constant-step pattern with counts, deviations and header values.
pd::Diffraction_Pattern sample(int n) {
  pd::Diffraction_Pattern p;
  pd::Allocate_Pattern_Arrays(p, n);
  p.Title = "Round trip of Y2O3";
  p.Kind = "neutrons_cw";
  p.Scat_Var = "2theta";
  p.Instrument = "  5  - HB6";
  // Start and step are multiples of 0.25, so each x is exact in a float and the round trips may
  // use tight tolerances.
  p.Xmin = 12.5f;
  p.Step = 0.25f;
  // The last point lies n - 1 steps after the first: 25 points give 12.5 + 24 * 0.25 = 18.5, the
  // end value the free-format test expects in its head line.
  p.Xmax = p.Xmin + static_cast<float>(n - 1) * p.Step;
  p.TSample = 4.25f;
  p.TSetting = 4.25f;
  p.Monitor = 5000.0f;
  // Half of Monitor on purpose: the two differ, so a test can tell which one a file column holds,
  // and their ratio of 0.5 shows up in the variances of the instrument reader.
  p.Norm_Monitor = 2500.0f;
  p.Lambda1 = 1.5406f;
  p.Constant_Step = true;
  for (int i = 0; i < n; ++i) {
    p.X[i] = p.Xmin + static_cast<float>(i) * p.Step;
    p.Y[i] = 100.0f + 37.0f * static_cast<float>(i % 7) + 0.25f * static_cast<float>(i);
    const float s = 2.0f + 0.5f * static_cast<float>(i % 4);
    // Sigma holds variances, not deviations: s runs through 2, 2.5, 3, 3.5, giving 4, 6.25, 9 and
    // 12.25.
    p.Sigma[i] = s * s;
  }
  // Y[0] is 100 and the other terms of Y only add to it, so this is the true minimum for any n of
  // at least 1.
  p.Ymin = 100.0f;
  p.Ymax = 0.0f;
  for (int i = 0; i < n; ++i) p.Ymax = std::max(p.Ymax, p.Y[i]);
  return p;
}

// Compares points and range within tolerances. Pass sigma as false when the format carries no
// variances and the reader makes its own; the caller then checks those itself.
void expect_points(const pd::Diffraction_Pattern& got, const pd::Diffraction_Pattern& want,
                   float y_tol, bool sigma) {
  // The loop indexes both patterns up to want.Npts, so a wrong length has to stop here. The
  // assertion leaves only this helper; the calling test goes on.
  ASSERT_EQ(got.Npts, want.Npts);
  for (int i = 0; i < want.Npts; ++i) {
    EXPECT_NEAR(got.X[i], want.X[i], 1e-5) << i;
    EXPECT_NEAR(got.Y[i], want.Y[i], y_tol) << i;
    if (sigma) {
      EXPECT_NEAR(got.Sigma[i], want.Sigma[i], 1e-3) << i;
    }
  }
  EXPECT_NEAR(got.Xmin, want.Xmin, 1e-5);
  EXPECT_NEAR(got.Xmax, want.Xmax, 1e-4);
  EXPECT_NEAR(got.Step, want.Step, 1e-6);
}

TEST(Write_Pattern_XYSigma, Round_Trips_With_Its_Reader) {
  const pd::Diffraction_Pattern p = sample(37);
  Scratch_File out("", "round.xys");
  pd::Write_Pattern_XYSigma(out.Path(), p);
  ASSERT_FALSE(pd::Pattern_Error) << pd::Pattern_Error_Report();
  pd::Diffraction_Pattern q;
  pd::Read_Pattern_File(out.Path(), q, "XYSIGMA");
  ASSERT_FALSE(pd::Pattern_Error) << pd::Pattern_Error_Report();
  // Three numbers a line as the writer writes them: Ycalc reads 0.
  expect_points(q, p, 1e-4, true);
  EXPECT_EQ(q.Title, p.Title);
  EXPECT_FLOAT_EQ(q.TSample, p.TSample);
  EXPECT_FLOAT_EQ(q.TSetting, p.TSample);
  EXPECT_TRUE(q.Constant_Step);  // the INTER line says 2
  EXPECT_FLOAT_EQ(q.Ycalc[3], 0.0f);

  const std::string text = out.Text();
  // The heading is compared whole up to the monitor line, so a changed blank or a reordered line
  // fails. The FILE line repeats the path exactly as the caller gave it.
  EXPECT_EQ(
      text.substr(0, text.find("! MONITOR")),
      "XYDATA\nTITLE Round trip of Y2O3\nCOND: neutrons_cw-2theta-  5  - HB6\nFILE: " + out.Path() +
          "\nTEMP     4.250     4.250\nINTER   1.0000  1.0000  2 0.00000 <- internal "
          "multipliers for X, Y-Sigma, Interpol, StepIn\n");
  // The value is Monitor (5000), not Norm_Monitor (2500), followed by the number of points.
  EXPECT_NE(text.find("! MONITOR & N POINTS      5000.00      37\n"), std::string::npos);
  EXPECT_NE(text.find("!     2theta            Y          Sigma \n"), std::string::npos);
  // First data line: the variance 4 goes out as its deviation 2.00000, and the reader has to
  // square it again for the variances to match.
  EXPECT_NE(text.find("\n      12.50000     100.00000       2.00000\n"), std::string::npos);
}

// An uneven pattern has to be marked as such in the INTER line, since the reader sets
// Constant_Step from that number.
TEST(Write_Pattern_XYSigma, Variable_Step_Writes_Interpol_0) {
  pd::Diffraction_Pattern p = sample(12);
  p.Constant_Step = false;
  // The last x moves from 15.25 to 16.25; Xmax must follow it, while p.Step stays at 0.25.
  p.X[11] += 1.0f;  // an uneven last step
  p.Xmax = p.X[11];
  Scratch_File out("", "variable.xys");
  pd::Write_Pattern_XYSigma(out.Path(), p);
  EXPECT_NE(out.Text().find("INTER   1.0000  1.0000  0 0.00000"), std::string::npos);
  pd::Diffraction_Pattern q;
  // The format name is given in lower case here and in upper case in the test above; the reader
  // takes both.
  pd::Read_Pattern_File(out.Path(), q, "xysigma");
  EXPECT_FALSE(q.Constant_Step);
  // (16.25 - 12.5) / 11 is about 0.3409, so the step read back comes from the points and not from
  // the 0.25 held in p.Step.
  EXPECT_NEAR(q.Step, (p.X[11] - p.X[0]) / 11.0f, 1e-5);  // the mean step
  EXPECT_FLOAT_EQ(q.X[11], p.X[11]);
}

TEST(Write_Pattern_Free, Round_Trips_With_Its_Reader) {
  pd::Diffraction_Pattern p = sample(25);
  // Y[1] is 137.25 and would come back as 137; rounding first allows the zero tolerance on y
  // below.
  for (int i = 0; i < p.Npts; ++i) p.Y[i] = std::round(p.Y[i]);  // the format holds counts
  Scratch_File out("", "round.dat");
  pd::Write_Pattern_Free(out.Path(), p);
  ASSERT_FALSE(pd::Pattern_Error) << pd::Pattern_Error_Report();
  pd::Diffraction_Pattern q;
  pd::Read_Pattern_File(out.Path(), q);
  ASSERT_FALSE(pd::Pattern_Error) << pd::Pattern_Error_Report();
  expect_points(q, p, 0.0f, false);
  // The file has no variances, so the reader gives each point its own count as variance.
  for (int i = 0; i < p.Npts; ++i) EXPECT_FLOAT_EQ(q.Sigma[i], p.Y[i]);
  EXPECT_EQ(q.Title, "  Round trip of Y2O3");  // what follows the last x, blanks and all

  // 25 points: a head line and lines of 10, 10 and 5 numbers.
  const std::string text = out.Text();
  EXPECT_EQ(text.substr(0, text.find('\n')),
            "      12.500000       0.250000      18.500000  Round trip of Y2O3");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4);
  // The search starts before the final newline and so finds the one that ends the line before.
  // What remains is the last line: five fields of 8 characters and its newline, 41 in all.
  EXPECT_EQ(text.substr(text.rfind('\n', text.size() - 2) + 1).size(), 5u * 8 + 1);
}

TEST(Write_Pattern_Free, Rounds_Halves_Away_From_Zero_And_Fills_Whole_Lines) {
  // Twenty points fill exactly two lines of ten, the case where a line break after each tenth
  // number could leave an empty line at the end.
  pd::Diffraction_Pattern p = sample(20);
  p.Y[0] = 2.5f;
  p.Y[1] = -2.5f;
  Scratch_File out("", "halves.dat");
  pd::Write_Pattern_Free(out.Path(), p);
  const std::string text = out.Text();
  // The first two counts, each in a field of 8 characters.
  const std::string second = text.substr(text.find('\n') + 1, 16);
  // Rounding halves to even would give 2 and -2 instead.
  EXPECT_EQ(second, "       3      -3");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);  // no empty third line
}

// The reader of the format asks for eleven points or more; the writer
// writes a pattern of any length.
TEST(Write_Pattern_Free, Writes_Patterns_Shorter_Than_Its_Reader_Takes) {
  struct Case {
    int points;
    std::string text;
    const char* title = "Test title";
  };
  const Case cases[] = {
      {10,
       "      10.000000       0.050000      10.450000  Test title\n"
       "     100     101     102     103     104     105     106     107     108     109\n"},
      {1, "      10.000000       0.050000      10.000000  Test title\n     100\n"},
      // The title is written trimmed.
      {1, "      10.000000       0.050000      10.000000    Test title\n     100\n",
       "  Test title  "},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.points);
    pd::Diffraction_Pattern p = sample(k.points);
    p.Title = k.title;
    // The expected texts follow from Xmin, Step and Xmax alone; p.X keeps the values of sample, as
    // this format writes no x of its own per point.
    p.Xmin = 10.0f;
    p.Step = 0.05f;
    p.Xmax = 10.0f + 0.05f * static_cast<float>(k.points - 1);
    for (int i = 0; i < k.points; ++i) p.Y[i] = 100.0f + static_cast<float>(i);
    Scratch_File out("", "short.dat");
    // The name a writer would set its text aside under: the four characters of ".dat" replaced by
    // ".new".
    const std::string set_aside = out.Path().substr(0, out.Path().size() - 4) + ".new";
    pd::Write_Pattern_Free(out.Path(), p);
    EXPECT_FALSE(pd::Pattern_Error) << pd::Pattern_Error_Message;
    // The third case shows that only trailing blanks go: two separating blanks and the title's own
    // two leading ones make the four before "Test title".
    EXPECT_EQ(out.Text(), k.text);
    // Values that fit must leave no set-aside file behind.
    EXPECT_NE(::access(set_aside.c_str(), F_OK), 0);
    std::remove(set_aside.c_str());
  }
}

// The title, the kind and the scattering variable are written trimmed.
TEST(Write_Pattern_Instrument, Writes_Its_Texts_Trimmed) {
  pd::Diffraction_Pattern p = sample(19);
  p.Title = "  Y2O3 run  ";
  p.Kind = "xrays_cw   ";
  p.Scat_Var = "2theta   ";
  Scratch_File out("", "trimmed_hb6.dat");
  pd::Write_Pattern_Instrument(out.Path(), p);
  ASSERT_FALSE(pd::Pattern_Error) << pd::Pattern_Error_Report();
  const std::string text = out.Text();
  // The inner search finds the end of the first line and the outer one the end of the second, so
  // exactly two lines are compared.
  EXPECT_EQ(text.substr(0, text.find('\n', text.find('\n') + 1) + 1),
            "  Y2O3 run\nxrays_cw 2theta, Wavelength (angstroms):    1.54060\n");
}

TEST(Write_Pattern_Instrument, Round_Trips_With_Its_Reader) {
  const pd::Diffraction_Pattern p = sample(19);
  for (const bool with_sigma : {true, false}) {
    SCOPED_TRACE(with_sigma);
    Scratch_File out("", "round_hb6.dat");
    if (with_sigma)
      pd::Write_Pattern_Instrument(out.Path(), p, false);  // given, whatever its value
    else
      pd::Write_Pattern_Instrument(out.Path(), p);
    ASSERT_FALSE(pd::Pattern_Error) << pd::Pattern_Error_Report();
    pd::Diffraction_Pattern q;
    pd::Read_Pattern_File(out.Path(), q, "HB6");
    ASSERT_FALSE(pd::Pattern_Error) << pd::Pattern_Error_Report();
    expect_points(q, p, 1e-3, with_sigma);
    EXPECT_EQ(q.Title, p.Title);
    EXPECT_FLOAT_EQ(q.TSample, p.TSample);
    EXPECT_FLOAT_EQ(q.TSetting, p.TSetting);
    // The reader takes its monitor from the column the file calls Norm-Monitor.
    EXPECT_FLOAT_EQ(q.Monitor, p.Norm_Monitor);
    if (!with_sigma) {  // monitors 2500 and 5000: M1 / M2
      // With no variances in the file, the reader scales each count by 2500 / 5000: the first
      // point, 100, gets a variance of 50.
      for (int i = 0; i < p.Npts; ++i) EXPECT_FLOAT_EQ(q.Sigma[i], 0.5f * q.Y[i]);
    }
    const std::string text = out.Text();
    EXPECT_NE(text.find("neutrons_cw 2theta, Wavelength (angstroms):    1.54060\n"
                        "! Npoints TSample  TSetting Variance    Norm-Monitor           Monitor\n"
                        "    19      4.250     4.250" +
                        std::string(with_sigma ? "    1" : "    0")),
              std::string::npos);
  }
}

// Too high a maximum is reported as an error, yet the file is complete and readable, unlike a
// value that overflows its field, which sends the text to a ".new" file.
TEST(Write_Pattern_Instrument, Counts_Above_The_Format_Warn_But_Write_Everything) {
  // The limit itself, 1e9, is still accepted; only a larger value warns.
  for (const float ymax : {1.0e9f, 2.0e9f}) {
    pd::Diffraction_Pattern p = sample(10);
    // Only Ymax is raised while the points stay small, so the warning depends on this header value
    // and not on a scan of Y.
    p.Ymax = ymax;
    Scratch_File out("", "high.dat");
    pd::Write_Pattern_Instrument(out.Path(), p);
    const std::string text = out.Text();
    const bool warned = ymax > 1.0e9f;
    EXPECT_EQ(pd::Pattern_Error, warned);
    EXPECT_EQ(text.find("!  Warning! Maximum number of counts above the allowed format ") !=
                  std::string::npos,
              warned);
    if (warned) {
      EXPECT_EQ(pd::Pattern_Error_Message,
                " Too high counts ... format error in the file: " + out.Path() + " at writing!");
    }
    pd::Diffraction_Pattern q;
    pd::Read_Pattern_File(out.Path(), q, "HB6");
    // The read has to clear the error flag that the 2e9 write left set, and to skip the warning
    // line in the file.
    EXPECT_FALSE(pd::Pattern_Error);
    EXPECT_EQ(q.Npts, 10);
  }
}

TEST(Writers, A_File_That_Cannot_Be_Written_Leaves_The_Old_One) {
  const pd::Diffraction_Pattern p = sample(12);
  // Mode 0555 denies creating files inside. A directory left over from an earlier run is accepted
  // too.
  EXPECT_EQ(::mkdir("readonly_dir", 0555) == 0 || errno == EEXIST, true);
  const std::string name = "readonly_dir/pattern.dat";
  pd::Write_Pattern_Free(name, p);
  if (::geteuid() != 0) {  // root may write anywhere
    EXPECT_TRUE(pd::Pattern_Error);
    EXPECT_EQ(pd::Pattern_Error_Message, " Error opening the file: " + name + " for writing!");
  }
  // When run as root the write succeeds, and rmdir removes only an empty directory.
  std::remove(name.c_str());
  ::rmdir("readonly_dir");

  // A text that would be set aside names the file asked for too: the
  // caller never named the ".new" one.
  pd::Diffraction_Pattern wide = sample(12);
  // Too wide for its field in both formats written below, so the text would go to a ".new" file.
  wide.Y[3] = 1.0e12f;
  pd::Write_Pattern_Free("no_such_dir/x.dat", wide);
  EXPECT_TRUE(pd::Pattern_Error);
  EXPECT_EQ(pd::Pattern_Error_Message, " Error opening the file: no_such_dir/x.dat for writing!");
  pd::Write_Pattern_Instrument("no_such_dir/x.dat", wide);
  EXPECT_TRUE(pd::Pattern_Error);
  EXPECT_EQ(pd::Pattern_Error_Message, " Error opening the file: no_such_dir/x.dat for writing!");

  pd::Write_Pattern_XYSigma("no_such_dir/pattern.xys", p);
  EXPECT_TRUE(pd::Pattern_Error);
  EXPECT_EQ(pd::Pattern_Error_Message,
            " Error opening the file: no_such_dir/pattern.xys for writing!");

  // A complete file replaces an older one at once.
  Scratch_File old("old contents\n", "replace.dat");
  pd::Write_Pattern_Free(old.Path(), p);
  EXPECT_FALSE(pd::Pattern_Error);
  EXPECT_EQ(old.Text().find("old contents"), std::string::npos);
}

// A value its field cannot hold (asterisks), or one that fills its field
// whole and runs into its neighbour (read list-directed as another number),
// keeps the old file byte for byte; the text goes to "<name>.new" and the
// error names the field and the line.
TEST(Writers, A_Value_That_Does_Not_Fit_Keeps_The_Old_File) {
  enum class Format { XYSigma, Free, Instrument, Instrument_Sigma };
  struct Case {
    const char* what;
    Format format;
    // Spoils one value of a good sample. Sigma takes variances, so 1e20 is written as the
    // deviation 1e10, and 1e24 as 1e12.
    std::function<void(pd::Diffraction_Pattern&)> set;
    const char* field;
    int line;
    int points = 20;
  };
  const Case cases[] = {
      {"xys count of 1e12", Format::XYSigma, [](auto& p) { p.Y[3] = 1.0e12f; }, "Y", 13},
      {"xys count filling F14.5", Format::XYSigma, [](auto& p) { p.Y[0] = 12345678.0f; }, "Y", 10},
      {"xys sigma of 1e10", Format::XYSigma, [](auto& p) { p.Sigma[2] = 1.0e20f; }, "Sigma", 12},
      {"xys x of -1e9", Format::XYSigma, [](auto& p) { p.X[5] = -1.0e9f; }, "X", 15},
      {"free count of 1e12", Format::Free, [](auto& p) { p.Y[12] = 1.0e12f; }, "count", 3},
      {"free count filling I8", Format::Free, [](auto& p) { p.Y[4] = 12345678.0f; }, "count", 2},
      {"free negative count filling I8", Format::Free, [](auto& p) { p.Y[1] = -1234567.0f; },
       "count", 2},
      {"free start of 1e9", Format::Free, [](auto& p) { p.Xmin = 1.0e9f; }, "Xmin", 1},
      {"free count of 1e12 in five points", Format::Free, [](auto& p) { p.Y[2] = 1.0e12f; },
       "count", 2, 5},
      {"instrument count of 1e12", Format::Instrument, [](auto& p) { p.Y[9] = 1.0e12f; }, "Y", 7},
      {"instrument count filling F14.2", Format::Instrument,
       [](auto& p) { p.Y[1] = 123456789012.0f; }, "Y", 6},
      {"instrument monitor of 1e20", Format::Instrument, [](auto& p) { p.Monitor = 1.0e20f; },
       "Monitor", 4},
      {"instrument temperature of 1e7", Format::Instrument, [](auto& p) { p.TSample = 1.0e7f; },
       "TSample", 4},
      {"instrument sigma of 1e12", Format::Instrument_Sigma, [](auto& p) { p.Sigma[10] = 1.0e24f; },
       "Sigma", 10},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const std::string old_text = "old contents\nkept as they were\n";
    Scratch_File old(old_text, "guarded.dat");
    const std::string set_aside =
        old.Path().substr(0, old.Path().size() - std::string_view(".dat").size()) + ".new";
    // A file left by an earlier run could otherwise pass for the output of this one.
    std::remove(set_aside.c_str());
    pd::Diffraction_Pattern p = sample(k.points);
    // Ymax keeps the value sample gave it, so a huge Y does not bring in the warning about too
    // high counts.
    k.set(p);
    switch (k.format) {
      case Format::XYSigma:
        pd::Write_Pattern_XYSigma(old.Path(), p);
        break;
      case Format::Free:
        pd::Write_Pattern_Free(old.Path(), p);
        break;
      case Format::Instrument:
        pd::Write_Pattern_Instrument(old.Path(), p);
        break;
      case Format::Instrument_Sigma:
        pd::Write_Pattern_Instrument(old.Path(), p, true);
        break;
    }
    EXPECT_TRUE(pd::Pattern_Error);
    EXPECT_EQ(old.Text(), old_text);
    // The error points to the file that holds the faulty text, where the reported line can be
    // looked up, and not to the untouched old one.
    EXPECT_EQ(pd::Pattern_Error_File, set_aside);
    EXPECT_EQ(pd::Pattern_Error_Line, k.line);
    // Position 0 means the message starts with this text; what follows it is left open.
    EXPECT_EQ(pd::Pattern_Error_Message.find(" The value of " + std::string(k.field) + " at line " +
                                             std::to_string(k.line) + " does not fit its field"),
              0u)
        << pd::Pattern_Error_Message;
    // The set-aside file holds the whole text: written to a ".new" name
    // itself, the writer puts its text there in any case.
    const auto text_of = [](const std::string& path) {
      // Binary mode keeps the bytes as they are. A file that cannot be opened yields an empty
      // string.
      std::ifstream in(path, std::ios::binary);
      std::stringstream t;
      t << in.rdbuf();
      return t.str();
    };
    // A second name that already ends in ".new", here "guarded_again.new", so that the same
    // pattern can be written without touching the first result.
    const std::string again = set_aside.substr(0, set_aside.size() - 4) + "_again.new";
    switch (k.format) {
      case Format::XYSigma:
        pd::Write_Pattern_XYSigma(again, p);
        break;
      case Format::Free:
        pd::Write_Pattern_Free(again, p);
        break;
      case Format::Instrument:
        pd::Write_Pattern_Instrument(again, p);
        break;
      case Format::Instrument_Sigma:
        pd::Write_Pattern_Instrument(again, p, true);
        break;
    }
    EXPECT_TRUE(pd::Pattern_Error);
    std::string want = text_of(again);
    // The XYSigma text names its own file. The set-aside copy must carry the name the caller asked
    // for, so the second path is swapped for it after the 6 characters of "FILE: ". The other
    // formats have no such line and stay unchanged.
    if (const std::size_t at = want.find("FILE: " + again); at != std::string::npos)
      want.replace(at + 6, again.size(), old.Path());
    EXPECT_EQ(text_of(set_aside), want);
    // Two missing files would both read as empty and compare equal. The shortest real text, the
    // free one of five points, has 66 + 41 = 107 characters.
    EXPECT_GT(want.size(), 100u);
    // The writers made both ".new" files, so they are removed by name here before the next case.
    std::remove(again.c_str());
    std::remove(set_aside.c_str());
  }
}

}  // namespace
