// The counts, GSAS, free, XYSigma and multi-bank formats: the rules of each
// reader that the fixtures of the dispatcher do not reach.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "reflections_patterns/orbx_powder_data.h"
#include "support/powder_files.h"
#include "text_math/format_io.h"

namespace {

namespace pd = ORBX_Powder_Data;
using Powder_Test::Fixture;
using Powder_Test::Read_Unit;
using Powder_Test::Scratch_File;

std::string repeat(std::string_view s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

TEST(Read_Pattern_Gsas, Binnings_And_Data_Types) {
  struct Case {
    const char* what;
    std::string text;
    std::optional<std::string_view> tag;
    int npts;
    float xmin, step, xmax, y0, sigma0;
    bool constant_step;
  };
  const Case cases[] = {
      // A count of 0 gives the variance |Y|; data shorter than NCHAN are no error.
      {"STD short", "t\nBANK 1 12 2 CONST 1000 5 0 0 STD\n 0   150 2   300\n", std::nullopt, 12,
       10.0f, 0.05f, 10.55f, 150, 150, true},
      // RALF: per unit time of flight times 1000, the last bin dropped.
      {"ALT RALF",
       "t\nBANK 1 3 1 RALF 32000 320 0 0 ALT\n" +
           Format_IO::Write("(4(f8.0,f7.0,f5.0))", 32000, 10, 2, 32320, 20, 2, 32960, 30, 2),
       "TOF ", 2, 1000.0f, 10.0f, 1010.0f, 1000.0f, 40000.0f, false},
      // ALT CONST: x in 1/32 microsecond, the coefficients as they stand.
      {"ALT CONST",
       "t\nBANK 1 2 1 CONST 32000 320 0 0 ALT\n" +
           Format_IO::Write("(4(f8.0,f7.0,f5.0))", 32000, 10, 3, 32320, 20, 4),
       "TOF ", 2, 32000.0f, 320.0f, 1010.0f, 10, 9, true},
      // Any other data type reads nothing and reports nothing.
      {"FXYE", "t\nBANK 1 4 1 CONST 1000 5 0 0 FXYE\n1 2 3\n", std::nullopt, 4, 0.0f, 0.0f, 0.0f, 0,
       0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch_File f(c.text, "bank.gsa");
    pd::Diffraction_Pattern p;
    Read_Unit([&](int u, pd::Diffraction_Pattern& q) { pd::Read_Pattern_Gsas(u, q, c.tag); },
              f.Path(), p);
    ASSERT_FALSE(pd::Pattern_Error) << pd::Pattern_Error_Report();
    EXPECT_EQ(p.Npts, c.npts);
    EXPECT_FLOAT_EQ(p.Xmin, c.xmin);
    EXPECT_FLOAT_EQ(p.Step, c.step);
    EXPECT_FLOAT_EQ(p.Xmax, c.xmax);
    EXPECT_FLOAT_EQ(p.Y[0], c.y0);
    EXPECT_FLOAT_EQ(p.Sigma[0], c.sigma0);
    EXPECT_EQ(p.Constant_Step, c.constant_step);
  }
}

TEST(Read_Pattern_Gsas, Title_Bank_Selection_And_Tags) {
  pd::Diffraction_Pattern p;
  Read_Unit([](int u, pd::Diffraction_Pattern& q) { pd::Read_Pattern_Gsas(u, q, "TOF2"); },
            Fixture("gsas_tof.gsa"), p);
  EXPECT_EQ(p.Title, "GSAS TOF title");
  EXPECT_EQ(p.Npts, 5);
  Read_Unit([](int u, pd::Diffraction_Pattern& q) { pd::Read_Pattern_Gsas(u, q, "TOFx"); },
            Fixture("gsas_tof.gsa"), p);
  EXPECT_EQ(p.Npts, 7);  // a selector that is not a number means bank 1
}

TEST(Counts_Formats, Qa7_Old_Qa7_And_Psd_Rules) {
  pd::Diffraction_Pattern p;
  // QA7 with a normalisation monitor of 0: factor 1.  Twelve full lines and
  // the marker: 110 points.
  std::string qa7 = "t\n" + std::string(16, ' ') + "   0.050\n  10.000\n    500.      0.\n";
  for (int l = 0; l < 12; ++l) qa7 += repeat(" 2   400", 10) + "\n";
  qa7 += " 0 -1000\n";
  Scratch_File a(qa7, "qa7.dat");
  Read_Unit(pd::Read_Pattern_QA7_Format, a.Path(), p);
  ASSERT_FALSE(pd::Pattern_Error) << pd::Pattern_Error_Report();
  EXPECT_EQ(p.Npts, 110);
  EXPECT_NEAR(p.Xmax, 10.0f + 109 * 0.05f, 1e-4);
  EXPECT_FLOAT_EQ(p.Sigma[0], 200.0f);
  EXPECT_EQ(p.Y.size(), 3600u);  // the arrays keep their first size

  // Old QA7: 10 to 20 at 0.1 is 101 points on 11 lines.
  std::string old = "10.0 0.1 20.0\n";
  for (int l = 0; l < 10; ++l) old += repeat(" 1   100", 10) + "\n";
  old += " 0    50\n";
  Scratch_File b(old, "old.dat");
  Read_Unit(pd::Read_Pattern_Old_QA7_Format, b.Path(), p);
  ASSERT_FALSE(pd::Pattern_Error) << pd::Pattern_Error_Report();
  EXPECT_EQ(p.Npts, 101);
  EXPECT_FLOAT_EQ(p.Sigma[100], 50.0f);  // n = 0 taken as 1
  EXPECT_FLOAT_EQ(p.Xmax, 20.0f);

  // PSD: counts of 0 or less give |Y|; the data must be followed by one
  // more item.
  const std::string head = "x\nt1   \n\n" + std::string(13, ' ') + std::string(10, ' ') +
                           "  10.000" + std::string(45, ' ') + "    0.100\n   3\n";
  Scratch_File c(head + " 0   -50.0-1   100.0 2   200.0\nend\n", "psd.dat");
  Read_Unit(pd::Read_Pattern_Psd_Format, c.Path(), p);
  ASSERT_FALSE(pd::Pattern_Error) << pd::Pattern_Error_Report();
  EXPECT_EQ(p.Title, "t1");  // line 2, a blank and an empty line 3, without trailing blanks
  EXPECT_FLOAT_EQ(p.Sigma[0], 50.0f);
  EXPECT_FLOAT_EQ(p.Sigma[1], 100.0f);
  EXPECT_FLOAT_EQ(p.Sigma[2], 100.0f);
  EXPECT_NEAR(p.Xmax, 10.2f, 1e-5);
  Scratch_File d(head + " 0   -50.0-1   100.0 2   200.0\n", "psd_end.dat");
  Read_Unit(pd::Read_Pattern_Psd_Format, d.Path(), p);
  EXPECT_EQ(pd::Pattern_Error_Message, " Error in Intensity file, check your instr parameter!");
  EXPECT_TRUE(pd::Pattern_Error_At_End);
}

TEST(Counts_Formats, Instrument_Monitor_Factor) {
  struct Case {
    float m1, m2, factor;
  };
  for (const Case c : {Case{2000, 1000, 2}, Case{2000, 1, 1}, Case{1, 1000, 1}}) {
    const std::string text = "t\n2\n3\n     3 1 1 0 " + std::to_string(c.m1) + " " +
                             std::to_string(c.m2) + "\n10 1 12\n100 -200 300\n";
    Scratch_File f(text, "hb6.dat");
    pd::Diffraction_Pattern p;
    Read_Unit(pd::Read_Pattern_Instrument, f.Path(), p);
    ASSERT_FALSE(pd::Pattern_Error) << pd::Pattern_Error_Report();
    EXPECT_FLOAT_EQ(p.Sigma[0], 100.0f * c.factor);
    EXPECT_FLOAT_EQ(p.Sigma[1], -200.0f * c.factor);  // sign kept
  }
}

TEST(Read_Pattern_Free, Title_Lines_Keywords_And_Bank_Start) {
  pd::Diffraction_Pattern p;
  // Seven text lines are accepted; the first is the title; TSAMP on a text line.
  std::string text = "first title\nTSAMP 77 and words\n3\n4\n5\n6\n7\n10 1 20\n";
  text += repeat("5 ", 11) + "\n";
  Scratch_File a(text, "seven.dat");
  Read_Unit(pd::Read_Pattern_Free, a.Path(), p);
  ASSERT_FALSE(pd::Pattern_Error) << pd::Pattern_Error_Report();
  EXPECT_EQ(p.Title, "first title");
  EXPECT_FLOAT_EQ(p.TSample, 77.0f);
  EXPECT_EQ(p.Npts, 11);

  // "!" comment keywords, one line with several; TSAMP without a number.
  Scratch_File b(
      "! Legend_Y counts Scattering variable: TOF\n# TITLE  spaced title  \n! TSAMP abc\n"
      "10 1 20\n" +
          repeat("-3 ", 11) + "\n",
      "keys.dat");
  Read_Unit(pd::Read_Pattern_Free, b.Path(), p);
  ASSERT_FALSE(pd::Pattern_Error) << pd::Pattern_Error_Report();
  EXPECT_EQ(p.Title, "  spaced title");
  EXPECT_EQ(p.Scat_Var, "TOF");
  EXPECT_EQ(p.Legend_Y, "counts Scattering variable: TO");  // 30 characters kept
  EXPECT_FLOAT_EQ(p.TSample, 0.0f);
  EXPECT_FLOAT_EQ(p.Sigma[0], -3.0f);  // a negative count gives a negative variance

  // A BANK start line: points from columns 5-41, first x and step from 47-90.
  std::string bank = "BANK 1 12" + std::string(32, ' ') + std::string(5, ' ') + "1000.0 5.0\n";
  bank += repeat("7 ", 12) + "\n";
  Scratch_File c(bank, "bank.dat");
  Read_Unit(pd::Read_Pattern_Free, c.Path(), p);
  ASSERT_FALSE(pd::Pattern_Error) << pd::Pattern_Error_Report();
  EXPECT_EQ(p.Npts, 12);
  EXPECT_FLOAT_EQ(p.Xmin, 1000.0f);
  EXPECT_FLOAT_EQ(p.Xmax, 1055.0f);

  // 10.0, 0.05 and 100.0: 1801 points.
  Scratch_File d("10.0 0.05 100.0\n" + repeat("1 ", 1801) + "\n", "many.dat");
  Read_Unit(pd::Read_Pattern_Free, d.Path(), p);
  EXPECT_EQ(p.Npts, 1801);
}

TEST(Read_Pattern_XYSigma, Variances_Terminator_And_Multipliers) {
  // A line of zeros among the first ten points is a point; from the
  // eleventh on it ends the data.  A sigma of 0 among others gives 1.
  std::string text = "XYDATA\nTITLE t\n\n\nINTER -2.0 2.0 0 0.0\n\n";
  for (int i = 0; i < 12; ++i)
    text += i == 3 ? "0 0 0\n"
                   : std::to_string(10 + i) + " " + std::to_string(100 + i) + " " +
                         (i == 5 ? "0" : "2") + "\n";
  text += "0 0 0\n99 99 99\n";
  Scratch_File f(text, "zeros.xys");
  pd::Diffraction_Pattern p;
  Read_Unit(pd::Read_Pattern_XYSigma, f.Path(), p);
  ASSERT_FALSE(pd::Pattern_Error) << pd::Pattern_Error_Report();
  EXPECT_EQ(p.Npts, 12);
  EXPECT_FLOAT_EQ(p.X[3], 0.0f);
  EXPECT_FLOAT_EQ(p.Y[0], 200.0f);     // the Y-Sigma multiplier 2
  EXPECT_FLOAT_EQ(p.X[0], 10.0f);      // a negative X multiplier is 1
  EXPECT_FLOAT_EQ(p.Sigma[0], 16.0f);  // (2 * 2) squared
  EXPECT_FLOAT_EQ(p.Sigma[5], 1.0f);
  EXPECT_FLOAT_EQ(p.Step, (21.0f - 10.0f) / 11.0f);
  EXPECT_FALSE(p.Constant_Step);

  // No sigma anywhere: counting statistics.  Shape 2 keywords and comments.
  Scratch_File g(
      "free first line\n  Scattering variable: TOF\n# comment\nnot numbers\n1 10 0 5\n2 -20 0 6\n",
      "nosigma.xys");
  Read_Unit(pd::Read_Pattern_XYSigma, g.Path(), p);
  ASSERT_FALSE(pd::Pattern_Error) << pd::Pattern_Error_Report();
  EXPECT_EQ(p.Title, "free first line");
  EXPECT_EQ(p.Scat_Var, "TOF");
  EXPECT_EQ(p.Npts, 2);
  EXPECT_FLOAT_EQ(p.Sigma[1], 20.0f);
  EXPECT_FLOAT_EQ(p.Ycalc[1], 6.0f);  // the fourth column
}

TEST(Read_Pattern_XYSigma, Resampling_Onto_A_Constant_Step) {
  std::string text = "XYDATA\nTITLE t\nTEMP 300.5\n\nINTER 1 1 1 0.5\n\n";
  // Points at uneven x on a straight line: the natural spline is exact.
  const float xs[] = {10.0f, 10.7f, 11.1f, 12.0f, 12.4f, 13.0f};
  for (float x : xs) text += std::to_string(x) + " " + std::to_string(2 * x) + " 3\n";
  Scratch_File f(text, "resample.xys");
  pd::Diffraction_Pattern p;
  Read_Unit(pd::Read_Pattern_XYSigma, f.Path(), p);
  ASSERT_FALSE(pd::Pattern_Error) << pd::Pattern_Error_Report();
  EXPECT_FLOAT_EQ(p.TSample, 300.5f);
  EXPECT_TRUE(p.Constant_Step);
  EXPECT_EQ(p.Npts, 7);  // (13 - 10) / 0.5 + 1.05
  EXPECT_FLOAT_EQ(p.Step, 0.5f);
  for (int i = 0; i < p.Npts; ++i) {
    EXPECT_FLOAT_EQ(p.X[i], 10.0f + 0.5f * static_cast<float>(i));
    EXPECT_NEAR(p.Y[i], 2 * p.X[i], 1e-4);
    EXPECT_NEAR(p.Sigma[i], 9.0f, 1e-4);
  }
  EXPECT_FLOAT_EQ(p.Xmax, 13.0f);

  // A step that would need more points than the file has lines keeps the
  // points read, at their mean step.
  std::string fine = text;
  fine.replace(fine.find("1 0.5\n"), 6, "1 0.01\n");
  Scratch_File g(fine, "fine.xys");
  Read_Unit(pd::Read_Pattern_XYSigma, g.Path(), p);
  ASSERT_FALSE(pd::Pattern_Error);
  EXPECT_EQ(p.Npts, 6);
  EXPECT_FLOAT_EQ(p.Step, 3.0f / 5.0f);

  std::string zero = text;
  zero.replace(zero.find("1 0.5\n"), 6, "1 0\n");
  Scratch_File h(zero, "zero.xys");
  Read_Unit(pd::Read_Pattern_XYSigma, h.Path(), p);
  EXPECT_TRUE(pd::Pattern_Error);
}

TEST(Read_Pattern_Multi, Isis_Banks) {
  std::array<pd::Diffraction_Pattern, 7> list;
  int n = static_cast<int>(list.size());
  pd::Read_Pattern_Multi(Fixture("isis.his"), list, n, "isis");
  ASSERT_FALSE(pd::Pattern_Error) << pd::Pattern_Error_Report();
  EXPECT_EQ(n, 3);
  const int points[] = {4, 3, 5};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const auto& p = list[k];
    EXPECT_EQ(p.Npts, points[k]);
    EXPECT_EQ(p.Title, "ISIS multi-bank title");
    EXPECT_FLOAT_EQ(p.Y[0], 2.0f);      // fac_y 2 from the header
    EXPECT_FLOAT_EQ(p.Sigma[0], 1.0f);  // (2 * 0.5) squared
    EXPECT_FLOAT_EQ(p.Step, 10.0f);
    EXPECT_FLOAT_EQ(p.Xmin, 1000.0f * static_cast<float>(k + 1));
    EXPECT_EQ(p.Kind, "neutrons_tof");
    EXPECT_EQ(p.Instrument, " 14  - isis");
    EXPECT_EQ(p.File_Name, "isis.his");
  }
  EXPECT_EQ(list[6].Legend_X, "TOF (micro-seconds)");  // labels on the whole list

  std::array<pd::Diffraction_Pattern, 2> small;
  n = 2;
  pd::Read_Pattern_Multi(Fixture("isis.his"), small, n, "ISIS");
  EXPECT_EQ(pd::Pattern_Error_Message, " Error in Intensity file, wrong number of patterns !");
  EXPECT_TRUE(small[0].Y.empty());

  pd::Read_Pattern_Multi(Fixture("isis.his"), small, n, "ASCII");
  EXPECT_EQ(pd::Pattern_Error_Message, "Invalid Mode");
  pd::Read_Pattern_Multi(Fixture("isis.his"), small, n, "GSAS");
  EXPECT_FALSE(pd::Pattern_Error);
  pd::Read_Pattern_Multi("missing.his", small, n, "ISIS");
  EXPECT_EQ(pd::Pattern_Error_Message, " The file missing.his doesn't exist");
}

TEST(Read_Pattern_Isis, Ralf_Binning_And_Missing_Sigmas) {
  Scratch_File f("title\nfac_y 1\nBANK 1 3 3 RALF 1000 10\n1000 1 0\n1010 1 0\n1030 1 0\n",
                 "ralf.his");
  std::array<pd::Diffraction_Pattern, 1> list;
  int n = 1;
  const int unit = File_Units::Free_Unit();
  ASSERT_EQ(File_Units::Open(unit, f.Path(), {.status = File_Units::Status::Old}), 0);
  pd::Read_Pattern_Isis(unit, list, n);
  File_Units::Close(unit);
  ASSERT_FALSE(pd::Pattern_Error) << pd::Pattern_Error_Report();
  EXPECT_EQ(list[0].Npts, 2);
  EXPECT_FLOAT_EQ(list[0].Y[0], 0.1f);
  EXPECT_FLOAT_EQ(list[0].Y[1], 0.05f);
  EXPECT_FLOAT_EQ(list[0].Sigma[0], 0.1f);  // no sigma in the bank: |Y|
}

TEST(Time_Variable, Range_Rounding_And_Lines) {
  std::string text = "t\n1\n2\n3\n10 0.1 20\n";
  for (int i = 0; i < 101; ++i) text += std::string("   2.0     100.0") + (i % 5 == 4 ? "\n" : "");
  Scratch_File f(text + "\n", "tv.dat");
  pd::Diffraction_Pattern p;
  Read_Unit(pd::Read_Pattern_Time_Variable, f.Path(), p);
  ASSERT_FALSE(pd::Pattern_Error) << pd::Pattern_Error_Report();
  EXPECT_EQ(p.Npts, 101);
  EXPECT_FLOAT_EQ(p.Y[100], 100.0f);  // equal times leave the counts
  EXPECT_FLOAT_EQ(p.Sigma[100], 100.0f);
}

}  // namespace
