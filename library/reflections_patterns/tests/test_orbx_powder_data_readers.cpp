// Reading by mode and extension: one fixture per mode word, the labels and
// texts of each row, and the messages of damaged files with their lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "reflections_patterns/orbx_data_lines.h"
#include "reflections_patterns/orbx_powder_data.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "support/bad_files.h"
#include "support/powder_files.h"

namespace {

namespace pd = ORBX_Powder_Data;
using Powder_Test::Fixture;
using Powder_Test::Scratch_File;

struct Fixture_Case {
  const char* file;
  std::optional<const char*> mode;
  int npts;
  float xmin, step, xmax;
  float y0, sigma0, sigma1;  // Y(1), Sigma(1), Sigma(2)
  const char* kind;
  const char* scat_var;
  const char* label;
  bool constant_step;
};

const Fixture_Case Fixture_Cases[] = {
    {"psd_qb3.dat", "QB3", 25, 10.0f, 0.2f, 14.8f, 100, 100, 55, "neutrons_cw", "2theta",
     "  3  - QB3", true},
    {"nls.dat", "NLS", 25, 5.0f, 0.1f, 7.4f, 50, 49, 56.25f, "xrays_cw", "2theta", "  4  - NLS",
     true},
    {"instrument_hb6.dat", "hb6", 12, 20.0f, 0.5f, 25.5f, 200, 4, 4, "neutrons_cw", "2theta",
     "  5  - hb6", true},
    {"qa7.dat", "QA7", 20, 10.0f, 0.5f, 19.5f, 1000, 2000, 2002, "neutrons_cw", "2theta",
     "  6  - QA7", true},
    {"old_qa7.dat", "OldQA7", 13, 10.0f, 0.1f, 11.2f, 300, 300, 150.5f, "neutrons_cw", "2theta",
     "  1  - OldQA7", true},
    {"dmc.dat", "DMC", 26, 10.0f, 0.1f, 12.5f, 400, 400, 20.02f * 20.02f, "neutrons_cw", "2theta",
     "  8  - DMC", true},
    {"socabim_counts.uxd", "SOCABIM", 12, 10.0f, 0.02f, 10.22f, 100, 100, 112, "xrays_cw", "2theta",
     "  9  - SOCABIM", true},
    {"xysigma.xys", "XYSIGMA", 14, 5.0f, 0.25f, 8.25f, 100, 9, 9, "unknown", "2theta",
     " 10  - XYSIGMA", true},
    {"gsas_std.gsa", "GSAS", 12, 10.0f, 0.05f, 10.55f, 100, 100, 101, "constant_wavelength",
     "2theta", " 12  - GSAS", true},
    {"gsas_tof.gsa", "GSASTOF", 7, 2000.0f, 4.0f, 2024.0f, 50, 4, 6.25f, "neutrons_tof", "TOF",
     " 12  - GSASTOF", true},
    {"gsas_tof.gsa", "GSASTOF2", 5, 5000.0f, 10.0f, 5040.0f, 1, 1, 2, "neutrons_tof", "TOF",
     " 12  - GSASTOF2", true},
    {"gsas_tof.gsa", "GSASTOF12", 7, 2000.0f, 4.0f, 2024.0f, 50, 4, 6.25f, "neutrons_tof", "TOF",
     " 12  - GSASTOF12", true},
    {"scan.csv", "PANALYTICAL", 12, 10.0f, 0.02f, 10.22f, 100, 100, 112, "xrays_cw", "2theta",
     " 13  - PANALYTICAL", false},
    {"scan.udf", "PANALYTICAL", 13, 10.0f, 0.02f, 10.24f, 200, 200, 211, "xrays_cw", "2theta",
     " 13  - PANALYTICAL", true},
    {"spectrum.jcp", "panalytical", 12, 10.0f, 0.02f, 10.22f, 100, 100, 112, "xrays_cw", "2theta",
     " 13  - panalytical", false},
    {"scan.xrdml", "PANALYTICAL", 12, 10.0f, 0.02f, 10.22f, 100, 100, 112, "xrays_cw", "2theta",
     " 13  - PANALYTICAL", false},
    {"time_variable.dat", "TIMEVARIABLE", 7, 10.0f, 0.2f, 11.2f, 100.0f * 16 / 7 / 2,
     100.0f * 16 / 7 / 2, 110.0f * 16 / 7 / 2, "xrays_cw", "2theta", " 11  - TIMEVARIABLE", false},
    {"free.dat", std::nullopt, 21, 10.0f, 0.05f, 11.0f, 5, 5, 15, "unknown", "2theta",
     "  0  - Free format", true},
    {"free.dat", "GSAS1", 21, 10.0f, 0.05f, 11.0f, 5, 5, 15, "unknown", "2theta",
     "  0  - Free format", true},
    {"free.dat", " QA7", 21, 10.0f, 0.05f, 11.0f, 5, 5, 15, "unknown", "2theta",
     "  0  - Free format", true},
};

TEST(Read_Pattern_File, Reads_Each_Mode_With_Its_Labels) {
  for (const auto& c : Fixture_Cases) {
    SCOPED_TRACE(std::string(c.file) + " " + (c.mode ? *c.mode : "(no mode)"));
    pd::Diffraction_Pattern p;
    if (c.mode)
      pd::Read_Pattern_File(Fixture(c.file), p, std::string_view(*c.mode));
    else
      pd::Read_Pattern_File(Fixture(c.file), p);
    ASSERT_FALSE(pd::Pattern_Error) << pd::Pattern_Error_Report();
    EXPECT_EQ(p.Npts, c.npts);
    ASSERT_GE(p.X.size(), static_cast<std::size_t>(p.Npts));
    EXPECT_NEAR(p.Xmin, c.xmin, 1e-4);
    EXPECT_NEAR(p.Step, c.step, 1e-5);
    EXPECT_NEAR(p.Xmax, c.xmax, 1e-3);
    EXPECT_NEAR(p.X[0], c.xmin, 1e-4);
    EXPECT_NEAR(p.Y[0], c.y0, 1e-3);
    EXPECT_NEAR(p.Sigma[0], c.sigma0, 1e-3);
    EXPECT_NEAR(p.Sigma[1], c.sigma1, 1e-3);
    EXPECT_EQ(p.Kind, c.kind);
    EXPECT_EQ(p.Scat_Var, c.scat_var);
    EXPECT_EQ(p.Instrument, c.label);
    // The XYSigma row keeps the legends its file gives (none here).
    EXPECT_EQ(p.Legend_Y, p.Kind == "unknown" && p.Instrument.find("XYSIGMA") != std::string::npos
                              ? ""
                              : "Intensity (arb. units)");
    EXPECT_EQ(p.Constant_Step, c.constant_step);
    EXPECT_EQ(p.File_Name, c.file);
    EXPECT_EQ(p.File_Path, Fixture(""));
    float lo = p.Y[0], hi = p.Y[0];
    for (int i = 0; i < p.Npts; ++i) lo = std::min(lo, p.Y[i]), hi = std::max(hi, p.Y[i]);
    EXPECT_EQ(p.Ymin, lo);
    EXPECT_EQ(p.Ymax, hi);
  }
}

TEST(Read_Pattern_File, Header_Values_Of_The_Fixtures) {
  pd::Diffraction_Pattern p;
  pd::Read_Pattern_File(Fixture("psd_qb3.dat"), p, "QN5");
  EXPECT_EQ(p.Title, "Nickel oxide at room temperature second title line");
  EXPECT_FLOAT_EQ(p.Monitor, 123456.0f);
  EXPECT_FLOAT_EQ(p.TSetting, 300.0f);
  EXPECT_FLOAT_EQ(p.TSample, 295.5f);

  pd::Read_Pattern_File(Fixture("nls.dat"), p, "NLS");
  EXPECT_EQ(p.Title, "! NLS pattern title");
  EXPECT_FLOAT_EQ(p.Sigma[3], 1.0f);  // a deviation of 0 is taken as 1

  pd::Read_Pattern_File(Fixture("instrument_hb6.dat"), p, "HB6");
  EXPECT_FLOAT_EQ(p.Monitor, 2000.0f);
  EXPECT_FLOAT_EQ(p.TSample, 10.0f);
  EXPECT_FLOAT_EQ(p.TSetting, 12.0f);
  EXPECT_FLOAT_EQ(p.Sigma[4], 1.0f);  // 0.0005 squared is below 1e-6

  pd::Read_Pattern_File(Fixture("qa7.dat"), p, "7KX");
  EXPECT_FLOAT_EQ(p.Monitor, 20000.0f);
  EXPECT_EQ(p.Title, "QA7 counts title");

  pd::Read_Pattern_File(Fixture("xysigma.xys"), p, "XYSIGMA");
  EXPECT_EQ(p.Title, "XYSigma title");
  EXPECT_FLOAT_EQ(p.TSample, 15.0f);
  EXPECT_FLOAT_EQ(p.TSetting, 15.0f);

  pd::Read_Pattern_File(Fixture("free.dat"), p);
  EXPECT_EQ(p.Title, " Free format title");
  EXPECT_EQ(p.Legend_X, "2theta(deg.) of the scan");
  EXPECT_FLOAT_EQ(p.TSample, 12.5f);

  pd::Read_Pattern_File(Fixture("time_variable.dat"), p, "TIMEVARIABLE");
  EXPECT_NEAR(p.Y[2], 120.0f * 16 / 7 / 4, 1e-3);  // counted twice as long: halved
  EXPECT_FLOAT_EQ(p.Sigma[2], p.Y[2]);
}

TEST(Read_Pattern_File, Missing_File_And_Names) {
  pd::Diffraction_Pattern p;
  pd::Read_Pattern_File("no_such_file.dat  ", p);
  EXPECT_TRUE(pd::Pattern_Error);
  EXPECT_EQ(pd::Pattern_Error_Message, " The file no_such_file.dat doesn't exist");

  // A bare name lies in the working directory.
  Scratch_File f(" 10 1 30\n" + std::string(21 * 2, ' ') +
                     "\n1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 "
                     "16 17 18 19 20 21\n",
                 "bare.dat");
  pd::Read_Pattern_File(f.Path(), p);
  ASSERT_FALSE(pd::Pattern_Error) << pd::Pattern_Error_Report();
  EXPECT_EQ(p.File_Name, f.Path());
  EXPECT_EQ(p.File_Path, "./");
}

TEST(Read_Pattern_File, Reader_Failure_Keeps_The_Row_Texts) {
  Scratch_File f("only a title\n", "short.dat");
  pd::Diffraction_Pattern p;
  pd::Read_Pattern_File(f.Path(), p, "QB3");
  EXPECT_TRUE(pd::Pattern_Error);
  EXPECT_EQ(p.Kind, "neutrons_cw");
  EXPECT_EQ(p.Instrument, "  3  - QB3");
  // The unit was closed: the file can be opened again on any unit.
  EXPECT_EQ(File_Units::Unit_Of_File(f.Path()), -1);
}

TEST(Read_Pattern_File, Panalytical_With_Another_Extension_Reads_Nothing) {
  Scratch_File f("anything\n", "scan.txt");
  pd::Diffraction_Pattern p;
  pd::Read_Pattern_File(f.Path(), p, "PANALYTICAL");
  EXPECT_FALSE(pd::Pattern_Error);
  EXPECT_EQ(p.Npts, 0);
  EXPECT_EQ(p.Kind, "xrays_cw");
  EXPECT_EQ(p.Instrument, " 13  - PANALYTICAL");
}

TEST(Read_Pattern_File, Free_Format_Beyond_180_Is_A_Time_Of_Flight) {
  std::string text = "100.0 5.0 200.0\n";
  for (int i = 0; i < 21; ++i) text += std::to_string(i) + " ";
  Scratch_File f(text + "\n", "tof.dat");
  pd::Diffraction_Pattern p;
  pd::Read_Pattern_File(f.Path(), p);
  ASSERT_FALSE(pd::Pattern_Error) << pd::Pattern_Error_Report();
  EXPECT_EQ(p.Scat_Var, "TOF");
  EXPECT_EQ(p.Legend_X, "TOF(micro-seconds)");
  EXPECT_FLOAT_EQ(p.Sigma[0], 0.0f);
}

// ---------------------------------------------------------------------------
// Damaged files: each message exactly, with the file line at fault.
// ---------------------------------------------------------------------------

struct Damaged_Case {
  const char* mode;
  const char* text;
  const char* message;
  int line;
  bool at_end;
  // What the failed reading leaves in the pattern, where a row says.
  const char* title = nullptr;
  std::optional<bool> constant_step = std::nullopt;
};

const Damaged_Case Damaged_Cases[] = {
    // free format
    {"", "", " End of file *.dat", 0, true},
    {"", "title\n10 0 20\n", " Error in Intensity file, Step value was zero!", 2, false},
    {"", "10 -0.5 20\n", " Error in Intensity file, Step value was zero!", 1, false},
    {"", "10 1 19\n1 2 3 4 5 6 7 8 9 10\n",
     " Error in Intensity file, Problems reading 2Theta_ini, Step, 2Theta_end !", 1, false},
    {"", "20 0.05 10\n",
     " Error in Intensity file, Problems reading 2Theta_ini, Step, 2Theta_end !", 1, false},
    {"", "10 1 20\n1 2 3 4 5\n6 7 8\n",
     " Error in Intensity file, Number of intensities values is wrong!!", 3, true},
    {"", "10 1 20\n1 2 3 4 x5 6 7 8 9 10 11\n",
     " Error in Intensity file, Number of intensities values is wrong!!", 2, false},
    {"", "a\nb\nc\nd\ne\nf\ng\nh\n10 1 20\n",
     " Error on Intensity file, Number of Comment lines was exceeded ( > 7) !", 8, false},
    {"", "1E30 1 -1E30\n",
     " Error in Intensity file, Problems reading 2Theta_ini, Step, 2Theta_end !", 1, false},
    {"", "0 0.00001 100000\n",
     " Error in Intensity file, Number of points above the limit of the library!", 1, false},
    // three-line header
    {"DMC", "t\nu\n10 0.1 11.8\n", " Number of points too low! check your instr parameter!", 3,
     false},
    {"HRPT", "t\n", " Error in Intensity file (second line), check your instr parameter!", 1, true},
    {"DMC", "t\nu\n10 x 12\n",
     " Error reading 2theta_min,step,2theta_max (third line), check your instr parameter!", 3,
     false},
    {"DMC", "t\nu\n10 0.1 12\n   1.0   2.0  3.0xx\n",
     " Error in Intensity file (intensities), check your instr parameter!", 4, false},
    // GSAS
    {"GSAS", "title\n1\n2\n3\n4\n5\n6\nBANK 1 10 1 CONST 0 1 0 0 STD\n",
     " => Error in the input GSAS-file: BANK not found!", 7, false},
    {"GSASTOF3", "title\nBANK 1 3 1 CONST 0 1 0 0 STD\n       1       2       3\n",
     " Error in Intensity file, BANK number:  3 not found!", 3, true},
    {"GSAS", "title\nBANK 1 0 1 CONST 0 1 0 0 STD\n",
     " Error in Intensity file, check your instr parameter!", 2, false},
    // A standard bank is taken as a constant step before its binning is refused.
    {"GSAS", "title\nBANK 1 3 1 RALF 0 1 0 0 STD\n",
     " => Only BINTYP=CONST is allowed for standard data", 2, false, "title", true},
    {"GSAS", "title\nBANK 1 3 1 LOG6 0 1 0 0 ESD\n",
     " => Only BINTYP=CONST is allowed for ESD data", 2, false, "title", false},
    {"GSAS", "title\nBANK 1 3 1 LOG6 0 1 0 0 ALT\n",
     " =>  Only BINTYP=RALF or CONST is allowed for ALT data", 2, false},
    // counts formats
    // The title keeps the title lines read before the end.
    {"QB3", "a\nb  \n", " Error in  Intensity file, check your instr parameter!", 2, true, "b"},
    {"QB3", "a\nb\nc\n          100.      10.000\n   0\n",
     " Error in Intensity file, Number of points negative or zero!", 5, false},
    {"NLS", "5 0.1 5.3\n     1.0     2.0     3.0     4.0\n   x\n",
     " Error in (NLS) Intensity file, check your instr parameter!2", 3, false},
    {"NLS", "! only comments\n", " Error in  Intensity file, check your instr parameter!", 1, true},
    {"QA7", "t\n                   0.500\n  10.000\n   100.     100.\n",
     " Error in Intensity file, check your instr parameter!", 4, true},
    {"QA7", "t\n                   0.500\n  10.000\n   100.     100.\n 0 -1000\n",
     " Error in Intensity file, Number of points negative or zero!", 5, false},
    {"HB6", "t\n2\n3\n! c\n", " Error in Intensity file, check your instr parameter! ", 4, true},
    {"HB6", "t\n2\n3\n     0  1.0 1.0 0 1 1\n",
     " Error in Intensity file, Number of points negative or zero!", 4, false},
    {"TIMEVARIABLE", "t\n1\n2\n3\n10 0.2 10.4\n   0.0     100.0   1.0     100.0\n",
     " Zero time in *.DAT ", 6, false},
    {"TIMEVARIABLE", "t\n1\n2\n", " Error in  Intensity file, check your instr parameter!", 3,
     true},
    // XYSigma
    {"XYSIGMA", "", " Error in Intensity file, Number of points negative or zero!", 0, true},
    {"XYSIGMA", "XYDATA\nTITLE t\n", " Error reading a profile DATA file of XYSigma format", 2,
     true},
    {"XYSIGMA", "XYDATA\n\n\n\nINTER abc\n\n1 2 3\n", " Error reading", 5, false},
    {"XYSIGMA", "any\n1 2 3\n2 x 3\n", " Error reading X,Y, Sigma Ycalc in profile DATA file", 3,
     false},
    // Found by fuzzing: X running down over more steps than an int counts
    // (the point count was converted from minus infinity).
    {"XYSIGMA", "XYDATA\nTITLE t\n\n\nINTER 1 1 1 1E-38\n\n1000 1 1\n-1000 1 1\n",
     " Error in Intensity file, the INTER step is too small for the X range", 8, true},
    // UXD
    {"SOCABIM", "_WL1=1.5\n_COUNT\n1 2 3\n",
     " Error on Socabim UXD Intensity file, check your mode parameter!", 3, true},
    {"SOCABIM", "_START=10\n_COUNTS\n",
     " Error in Intensity file, Number of points negative or zero!", 2, false},
    {"SOCABIM", "_STEPCOUNT=3\n_COUNTS\n\n",
     " Error on Socabim UXD Intensity file, check your instr parameter!", 3, true},
    {"SOCABIM", "_STEPSIZE=abc\n_COUNTS\n",
     " Error on Socabim UXD Intensity file, check your mode parameter!", 1, false},
};

TEST(Read_Pattern_File, Damaged_Files_Give_Their_Messages_And_Lines) {
  for (const auto& c : Damaged_Cases) {
    SCOPED_TRACE(std::string(c.mode) + ": " + c.text);
    Scratch_File f(c.text, "damaged.dat");
    pd::Diffraction_Pattern p;
    if (*c.mode)
      pd::Read_Pattern_File(f.Path(), p, std::string_view(c.mode));
    else
      pd::Read_Pattern_File(f.Path(), p);
    EXPECT_TRUE(pd::Pattern_Error);
    EXPECT_EQ(pd::Pattern_Error_Message, c.message);
    EXPECT_EQ(pd::Pattern_Error_File, f.Path());
    EXPECT_EQ(pd::Pattern_Error_Line, c.line);
    EXPECT_EQ(pd::Pattern_Error_At_End, c.at_end);
    if (c.title) {
      EXPECT_EQ(p.Title, c.title);
    }
    if (c.constant_step) {
      EXPECT_EQ(p.Constant_Step, *c.constant_step);
    }
  }
}

TEST(Pattern_Error_Report, Names_The_File_And_Line) {
  Scratch_File f("title\n10 0 20\n", "report.dat");
  pd::Diffraction_Pattern p;
  pd::Read_Pattern_File(f.Path(), p);
  EXPECT_EQ(pd::Pattern_Error_Report(),
            " Error in Intensity file, Step value was zero! (file '" + f.Path() + "', line 2)");
  Scratch_File g("10 1 20\n1 2\n", "report2.dat");
  pd::Read_Pattern_File(g.Path(), p);
  EXPECT_EQ(pd::Pattern_Error_Report(),
            " Error in Intensity file, Number of intensities values is wrong!! (file '" + g.Path() +
                "', end of file after line 2)");
  pd::Reset_Error_Pattern();
  EXPECT_EQ(pd::Pattern_Error_Report(), "");
}

// ---------------------------------------------------------------------------
// Counts that are not finite or beyond the count limit, in every mode: the
// error names the value, the file and the line that holds it.
// ---------------------------------------------------------------------------

struct Count_Field {
  const char* file;
  const char* mode;  // "" for the default (free format)
  int line;
  const char* field;  // the count's field, leading blanks included
};

const Count_Field Count_Fields[] = {
    {"psd_qb3.dat", "QB3", 6, "   100.0"},
    {"nls.dat", "NLS", 4, "    51.0"},
    {"instrument_hb6.dat", "hb6", 7, "        203.00"},
    {"qa7.dat", "QA7", 5, "  1001"},
    {"old_qa7.dat", "OldQA7", 3, "   301"},
    {"dmc.dat", "DMC", 4, "     401"},
    {"socabim_counts.uxd", "SOCABIM", 15, "         112"},
    {"socabim_cps.uxd", "SOCABIM", 8, "    21.0"},
    {"xysigma.xys", "XYSIGMA", 11, "     101.00000"},
    {"gsas_std.gsa", "GSAS", 4, "   101"},
    {"gsas_tof.gsa", "GSASTOF", 5, "   51.00"},
    {"gsas_tof.gsa", "GSASTOF2", 3, "       2"},
    {"scan.csv", "PANALYTICAL", 13, ",112"},
    {"scan.udf", "PANALYTICAL", 10, "     211"},
    {"spectrum.jcp", "panalytical", 12, "    112.000"},
    {"scan.xrdml", "PANALYTICAL", 27, "112"},
    {"time_variable.dat", "TIMEVARIABLE", 6, "     110.0"},
    {"free.dat", "", 4, "15"},
};

std::string Fixture_Text(const char* name) {
  std::ifstream in(Fixture(name), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The text with `value` in place of the field of line `line`.
std::string With_Value(const std::string& text, int line, const std::string& field,
                       const std::string& value) {
  std::size_t start = 0;
  for (int l = 1; l < line; ++l) start = text.find('\n', start) + 1;
  const std::size_t end = text.find('\n', start);
  const std::string old = text.substr(start, end - start);
  EXPECT_NE(old.find(field), std::string::npos) << field << " in " << old;
  return text.substr(0, start) + Bad_Files::With_Value(old, field, value) + text.substr(end);
}

void Read(const std::string& path, const char* mode, pd::Diffraction_Pattern& p) {
  if (*mode)
    pd::Read_Pattern_File(path, p, std::string_view(mode));
  else
    pd::Read_Pattern_File(path, p);
}

TEST(Read_Pattern_File, Counts_Not_Finite_Or_Beyond_The_Limit_Name_Their_Line) {
  for (const Count_Field& c : Count_Fields) {
    const std::string ext = std::string(c.file).substr(std::string(c.file).rfind('.'));
    {
      SCOPED_TRACE(std::string(c.file) + " as it is");
      pd::Diffraction_Pattern p;
      Read(Fixture(c.file), c.mode, p);
      EXPECT_FALSE(pd::Pattern_Error) << pd::Pattern_Error_Report();
    }
    for (const std::string& value : Bad_Files::Counts_Out_Of_Range()) {
      SCOPED_TRACE(std::string(c.file) + " " + c.mode + " with " + value);
      Scratch_File f(With_Value(Fixture_Text(c.file), c.line, c.field, value), "bad" + ext);
      pd::Diffraction_Pattern p;
      Read(f.Path(), c.mode, p);
      EXPECT_TRUE(pd::Pattern_Error);
      EXPECT_EQ(pd::Pattern_Error_File, f.Path());
      EXPECT_EQ(pd::Pattern_Error_Line, c.line) << pd::Pattern_Error_Report();
    }
  }
}

TEST(Read_Pattern_Multi, Counts_Not_Finite_Name_Their_Line) {
  for (const std::string value : {"Inf", "NaN", "1e39"}) {
    SCOPED_TRACE(value);
    Scratch_File f(With_Value(Fixture_Text("isis.his"), 11, "      2.0000", value), "bad.his");
    std::vector<pd::Diffraction_Pattern> list(4);
    int n = 4;
    pd::Read_Pattern_Multi(f.Path(), list, n, "ISIS");
    EXPECT_TRUE(pd::Pattern_Error);
    EXPECT_EQ(pd::Pattern_Error_Line, 11) << pd::Pattern_Error_Report();
  }
}

// Files that hold no pattern, in every mode: an error with the file and a
// line (or the end of the file).
TEST(Read_Pattern_File, Junk_Nul_Binary_And_Empty_Files_Name_Their_Line) {
  struct Mode {
    const char* mode;
    const char* ext;
  };
  const Mode modes[] = {{"", ".dat"},           {"QB3", ".dat"},       {"NLS", ".dat"},
                        {"HB6", ".dat"},        {"QA7", ".dat"},       {"OldQA7", ".dat"},
                        {"DMC", ".dat"},        {"SOCABIM", ".uxd"},   {"XYSIGMA", ".xys"},
                        {"GSAS", ".gsa"},       {"GSASTOF", ".gsa"},   {"PANALYTICAL", ".csv"},
                        {"PANALYTICAL", ".udf"}, {"PANALYTICAL", ".jcp"},
                        {"PANALYTICAL", ".xrdml"}, {"TIMEVARIABLE", ".dat"}};
  for (const Mode& m : modes) {
    for (const auto& [kind, text] : Bad_Files::No_Pattern_Texts()) {
      SCOPED_TRACE(std::string(m.mode) + m.ext + ": " + kind);
      Scratch_File f(text, std::string("nothing") + m.ext);
      pd::Diffraction_Pattern p;
      Read(f.Path(), m.mode, p);
      EXPECT_TRUE(pd::Pattern_Error);
      EXPECT_EQ(pd::Pattern_Error_File, f.Path());
      EXPECT_TRUE(pd::Pattern_Error_Line > 0 || pd::Pattern_Error_At_End)
          << pd::Pattern_Error_Report();
    }
  }
}

}  // namespace

// ---- the plain-number path of the readers ------------------------------------

namespace {

// Plain fields give the list reader's values bit for bit; every other
// field is left to the general reading.
TEST(Plain_Numbers, PlainFieldsReadAsTheListReaderReadsThem) {
  const char* plain[] = {"0",          "-0",       "17",      "-3.25",    "1.",
                         ".5",         "-.5",      "1e3",     "1.5E-07",  "2.5e+2",
                         "0.1",        "3.4028234e38", "1e-40", "123456789012", "0.30000001",
                         // Integers on either side of the rounding of single
                         // precision and of the digits read as an integer.
                         "16777217", "16777219", "-16777219", "00012", "4294967297",
                         "999999999999999999", "-1234567890123456789", "99999999999999999999999"};
  for (const char* f : plain) {
    float fast = 0.0f, list = 0.0f;
    const auto n = ORBX_Data_Lines::Plain_Numbers(f, std::span<float>(&fast, 1));
    ASSERT_TRUE(n.has_value()) << f;
    EXPECT_EQ(*n, 1u) << f;
    ASSERT_EQ(Format_IO::Read_List(f, list), 0) << f;
    EXPECT_EQ(std::memcmp(&fast, &list, sizeof fast), 0) << f << " " << fast << " " << list;
  }
  const char* other[] = {"+1",   "1.5D3", "1.5d3", "1.5+3", "1,2", "3*1.0", "/",    "abc",
                         "INF", "nan",   "1e39",  "1e-50", "-",   ".",     "1.2.3", "0x10"};
  for (const char* f : other) {
    float v = 0.0f;
    EXPECT_FALSE(ORBX_Data_Lines::Plain_Numbers(f, std::span<float>(&v, 1)).has_value()) << f;
  }
  // The numbers among them are the list reader's: a plus sign, D or d
  // exponents, an exponent without its letter.
  const std::pair<const char*, float> general[] = {
      {"+1", 1.0f}, {"1.5D3", 1500.0f}, {"1.5d3", 1500.0f}, {"1.5+3", 1500.0f},
      {"+.5E-1", 0.05f}, {"-2.5d-2", -0.025f}};
  for (const auto& [f, want] : general) {
    float v = 0.0f;
    EXPECT_EQ(Format_IO::Read_List(f, v), 0) << f;
    EXPECT_FLOAT_EQ(v, want) << f;
  }
  // Blanks and tabs separate; the fields past the room are not looked at.
  float v[3] = {};
  EXPECT_EQ(ORBX_Data_Lines::Plain_Numbers("  1\t2   3  junk", std::span<float>(v, 3)), 3u);
  EXPECT_EQ(v[2], 3.0f);
  EXPECT_EQ(ORBX_Data_Lines::Plain_Numbers("   ", std::span<float>(v, 3)), 0u);
}

// The first value out of range is found wherever it lies in a long
// column: in the first, a middle or the last whole block of values, on a
// block's first or last value, after the last whole block, or beyond the n
// looked at (then none); NaN, infinities and values just past the limit,
// under the count, variance and an infinite limit.
TEST(Counts_Range, First_Out_Of_Range_Found_Wherever_It_Lies) {
  const double inf = std::numeric_limits<double>::infinity();
  const float past_count = std::nextafter(static_cast<float>(ORBX_Data_Lines::Count_Limit),
                                          std::numeric_limits<float>::infinity());
  struct Case {
    std::size_t size, n;
    std::vector<std::size_t> bad;  // where the bad values lie
    float value;
    double limit;
    std::optional<std::size_t> want;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float finf = std::numeric_limits<float>::infinity();
  const double count = ORBX_Data_Lines::Count_Limit, variance = ORBX_Data_Lines::Variance_Limit;
  const Case cases[] = {
      {500000, 500000, {}, 0.0f, count, std::nullopt},
      {500000, 500000, {3}, nan, count, 3},
      {500000, 500000, {499999}, nan, count, 499999},
      {500000, 500000, {255}, finf, count, 255},
      {500000, 500000, {256, 300000}, -finf, count, 256},
      {500000, 500000, {300000, 400000}, past_count, count, 300000},
      {500000, 500000, {499900}, -past_count, count, 499900},  // after the last whole block
      {500000, 400000, {450000}, nan, count, std::nullopt},   // beyond n
      {500000, 500000, {250000}, past_count, variance, std::nullopt},
      {500000, 500000, {250000}, finf, variance, 250000},
      {500000, 500000, {250000}, finf, inf, 250000},
      {500000, 500000, {250000}, 3.0e38f, inf, std::nullopt},
      {255, 255, {254}, nan, count, 254},
      {0, 5, {}, 0.0f, count, std::nullopt},
  };
  for (const Case& c : cases) {
    std::vector<float> values(c.size);
    for (std::size_t i = 0; i < c.size; ++i)
      values[i] = static_cast<float>((i % 7) * 1.0e14) * ((i & 1) ? -1.0f : 1.0f);
    for (std::size_t at : c.bad) values[at] = c.value;
    const auto got = ORBX_Data_Lines::First_Count_Out_Of_Range(values, c.n, c.limit);
    EXPECT_EQ(got, c.want) << c.size << " values, bad at " << (c.bad.empty() ? 0 : c.bad[0])
                           << ", " << c.value << " under " << c.limit;
  }
}

// The data lines of an x-y file give, bit for bit, what the format layer
// reads from them by the reader's rule: each of the first four blank or
// tab separated fields a real field (fN.0) running from the end of the
// one before.  Each line stands between two others, in a file of LF and
// in one of CRLF line ends.
TEST(Read_Pattern_XYSigma, Data_Lines_Read_As_The_Format_Layer_Reads_Them) {
  struct Case {
    const char* line;
    const char* format;
  } cases[] = {
      {"10.5 200 14.1", "(f4.0,f4.0,f5.0)"},
      {"  1.5E+01   2.5e-3  7", "(f9.0,f9.0,f3.0)"},
      {"1e1 2E2 3e-0 4.e1", "(f3.0,f4.0,f5.0,f5.0)"},
      {"-0 -.5 0.5", "(f2.0,f4.0,f4.0)"},
      {"1 - 3", "(f1.0,f2.0,f2.0)"},
      {"+1.5 +2 3", "(f4.0,f3.0,f2.0)"},
      {"1.5D1 2.5d0 3", "(f5.0,f6.0,f2.0)"},
      {"1.5+1 2.5-1 3", "(f5.0,f6.0,f2.0)"},
      {"1\t2\t3", "(f1.0,f2.0,f2.0)"},
      {"\t 1  2 3 \t", "(f3.0,f3.0,f2.0)"},
      {"1 2", "(f1.0,f2.0)"},
      {"   7", "(f4.0)"},
      {"1 2 3 4 5 6", "(f1.0,f2.0,f2.0,f2.0)"},
      {"123456789012345678901234567890 1.000000000000000000000000000001 "
       "0.1000000000000000055511151231257827021181583404541015625",
       "(f30.0,f33.0,f58.0)"},
      {"3.4028235e38 1.17549435e-38 1.4e-45", "(f12.0,f15.0,f9.0)"},
      {"0.30000001 16777217 1e-7", "(f10.0,f9.0,f5.0)"},
  };
  for (const char* end : {"\n", "\r\n"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.line) + (end[0] == '\r' ? " (CRLF)" : ""));
      float want[4] = {};
      const std::string line = c.line, format = c.format;
      // As many items as the format has fields (a missing one reads 0).
      const auto fields = static_cast<std::size_t>(std::count(format.begin(), format.end(), 'f'));
      ASSERT_LE(fields, 4u) << format;
      Format_IO::In_Item items[4];
      for (std::size_t k = 0; k < 4; ++k) items[k] = {Format_IO::In_Item::Kind::Real4, &want[k]};
      const std::string_view record[1] = {line};
      ASSERT_EQ(Format_IO::Read_Records(record, format, std::span(items, fields)), 0) << format;
      const std::string e = end;
      Scratch_File f("title" + e + "1 2 3" + e + c.line + e + "3 4 5" + e, "lines.xys");
      pd::Diffraction_Pattern p;
      pd::Read_Pattern_File(f.Path(), p, "XYSIGMA");
      ASSERT_FALSE(pd::Pattern_Error) << pd::Pattern_Error_Report();
      ASSERT_EQ(p.Npts, 3);
      const float sigma = want[2] * want[2] < 1.0e-6f ? 1.0f : want[2] * want[2];
      const float got[] = {p.X[1], p.Y[1], p.Sigma[1], p.Ycalc[1]};
      const float expected[] = {want[0], want[1], sigma, want[3]};
      for (int k = 0; k < 4; ++k)
        EXPECT_EQ(std::memcmp(&got[k], &expected[k], sizeof(float)), 0)
            << "field " << k << ": " << got[k] << " against " << expected[k];
    }
  }
  // Lines whose fields do not read keep the format-guided reader's message
  // and their line.
  struct Bad {
    const char* line;
    const char* message;
  } bad[] = {{"1 2 x3", " Error reading X,Y, Sigma Ycalc in profile DATA file"},
             {"1,2,3 4", " Error reading X,Y, Sigma Ycalc in profile DATA file"},
             {"1 2 3 ! a comment", " Error reading X,Y, Sigma Ycalc in profile DATA file"}};
  for (const auto& b : bad) {
    SCOPED_TRACE(b.line);
    Scratch_File f(std::string("title\r\n1 2 3\r\n") + b.line + "\r\n3 4 5\r\n", "bad.xys");
    pd::Diffraction_Pattern p;
    pd::Read_Pattern_File(f.Path(), p, "XYSIGMA");
    EXPECT_TRUE(pd::Pattern_Error);
    EXPECT_EQ(pd::Pattern_Error_Message, b.message);
    EXPECT_EQ(pd::Pattern_Error_Line, 3);
  }
}

// A free-format file whose lines mix plain numbers with what only the list
// reader reads (commas, repeat counts, D exponents, plus signs, a slash)
// gives the same values as one read by the list reader alone.
TEST(Plain_Numbers, FreeFormatLinesOfEveryKindReadTheSameValues) {
  const Scratch_File file(
      "head line\n"
      "1 2 3.5 -4\n"
      "5,6 , 7\n"
      "2*8 9\n"
      "1.0D1 +11 12\n"
      "13 14 15 16 17 18\n");
  const int unit = File_Units::Free_Unit();
  ASSERT_EQ(File_Units::Open(unit, file.Path(),
                             {.status = File_Units::Status::Old, .action = File_Units::Action::Read}),
            0);
  ORBX_Data_Lines::Line_Source lines(unit, 0);
  std::string head;
  ASSERT_EQ(lines.Next(head), 0);
  std::vector<float> y(15);
  std::vector<Format_IO::In_Item> items;
  for (float& v : y) items.push_back({Format_IO::In_Item::Kind::Real4, &v});
  std::size_t done = 0;
  EXPECT_EQ(lines.Read_Free(items, &done), 0);
  EXPECT_EQ(done, 15u);
  const std::vector<float> want{1, 2, 3.5f, -4, 5, 6, 7, 8, 8, 9, 10, 11, 12, 13, 14};
  EXPECT_EQ(y, want);
  // An integer item after the reals: the line of plain numbers that runs
  // past the reals goes to the list reader, which reads the integer.
  ASSERT_EQ(lines.Rewind(), 0);
  ASSERT_EQ(lines.Next(head), 0);
  float a = 0, b = 0, c = 0;
  int d = 0;
  EXPECT_EQ(lines.Read_Free_Values(a, b, c, d), 0);
  EXPECT_EQ(a, 1.0f);
  EXPECT_EQ(c, 3.5f);
  EXPECT_EQ(d, -4);
  File_Units::Close(unit);
}

// What a read of counts leaves: the values' bits, the status, the count
// done, the line count, the end flag and the line read after it.
struct Counts_Read {
  std::vector<std::uint32_t> bits;
  int status = 0;
  std::size_t done = 0;
  int line = 0;
  bool at_end = false;
  int next_status = 0;
  std::string next;
  bool operator==(const Counts_Read&) const = default;
};

// The counts of a file after its title line, by the items of the list
// reader (threads 0) or by Read_Free_Reals on `threads` threads; `load`
// serves the lines from the loaded text.
Counts_Read Read_Counts(const std::string& path, std::size_t n, bool load, int threads) {
  Counts_Read r;
  const int unit = File_Units::Free_Unit();
  EXPECT_EQ(File_Units::Open(unit, path,
                             {.status = File_Units::Status::Old, .action = File_Units::Action::Read}),
            0);
  ORBX_Data_Lines::Line_Source lines(unit, 0);
  if (load) lines.Load();
  std::string title;
  EXPECT_EQ(lines.Next(title), 0);
  std::vector<float> y(n, -7.0f);
  if (threads == 0) {
    r.status = lines.Read_Free(ORBX_Data_Lines::Items_Of(std::span<float>(y)), &r.done);
  } else {
    lines.Set_Threads(threads);
    r.status = lines.Read_Free_Reals(y, &r.done);
  }
  r.line = lines.Line();
  r.at_end = lines.At_End();
  r.next_status = lines.Next(r.next);
  for (float v : y) {
    std::uint32_t b = 0;
    std::memcpy(&b, &v, sizeof b);
    r.bits.push_back(b);
  }
  File_Units::Close(unit);
  return r;
}

// The counts of a long free-format pattern read ahead in batches, their
// plain numbers on threads, are the values, status and position the list
// reader gives, on 1 and on several threads, from the unit and from the
// loaded text: lines alike, the values ending inside a line, lines the
// list reader alone reads (a D exponent, commas, a repeat count, a line of
// more than 32 numbers) among them, lines longer after the first batches
// (lines read ahead go back), a slash, a bad value and a file that ends
// first; and long files whose next batch is read while one is parsed.
TEST(Plain_Numbers, CountsReadAheadOnThreadsAreThoseOfTheListReader) {
  // Line k of `lines` plain lines of `per_line(k)` numbers, with `odd` put
  // in at the lines it names, then "END".
  const auto text = [](int lines, auto per_line, std::vector<std::pair<int, std::string>> odd) {
    std::string t = "title\n";
    std::size_t o = 0;
    for (int k = 0; k < lines; ++k) {
      if (o < odd.size() && odd[o].first == k) t += odd[o++].second + "\n";
      for (int j = 0; j < per_line(k); ++j) {
        const int v = (k * 37 + j * 11) % 9973;
        t += (j ? " " : "") + std::to_string(v) + (v % 3 == 0 ? ".25" : v % 5 == 0 ? "e-2" : "");
      }
      t += "\n";
    }
    return t + "END\n";
  };
  const auto ten = [](int) { return 10; };
  std::string forty;
  for (int j = 1; j <= 40; ++j) forty += std::to_string(j) + " ";
  struct Case {
    const char* name;
    std::string file;
    std::size_t values;
  } cases[] = {
      {"lines alike", text(6000, ten, {}), 60000},
      {"the values end inside a line", text(6000, ten, {}), 59995},
      {"lines of the list reader",
       text(6000, [](int k) { return 1 + k % 20; },
            {{700, "1.5D1 2,3 , 4"},
             {1500, ""},
             {2600, "4*9 8"},
             {3100, forty}}),
       50000},
      {"longer lines after the first batches",
       text(6000, [](int k) { return k < 3000 ? 4 : 30; }, {}), 40000},
      {"a slash", text(6000, ten, {{4000, "1 2 / 3"}}), 60000},
      {"a bad value", text(6000, ten, {{4500, "1 2 x3"}}), 60000},
      {"the file ends first", text(4000, ten, {}), 60000},
      // Batches read while the one before is parsed.
      {"lines alike, batches read ahead", text(40000, ten, {}), 400000},
      {"longer lines in a batch read ahead",
       text(40000, [](int k) { return k < 12000 ? 10 : 30; }, {}), 500000},
      {"a bad value before a batch read ahead", text(40000, ten, {{2000, "1 2 x3"}}), 400000},
      {"the file ends in a batch read ahead", text(30000, ten, {}), 400000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Scratch_File file(c.file, "counts.dat");
    for (bool load : {false, true}) {
      SCOPED_TRACE(load ? "loaded" : "from the unit");
      const Counts_Read want = Read_Counts(file.Path(), c.values, load, 0);
      for (int threads : {1, 3, 8}) {
        SCOPED_TRACE(threads);
        const Counts_Read got = Read_Counts(file.Path(), c.values, load, threads);
        EXPECT_EQ(got.status, want.status);
        EXPECT_EQ(got.done, want.done);
        EXPECT_EQ(got.line, want.line);
        EXPECT_EQ(got.at_end, want.at_end);
        EXPECT_EQ(got.next_status, want.next_status);
        EXPECT_EQ(got.next, want.next);
        EXPECT_TRUE(got.bits == want.bits);
      }
    }
  }
}

}  // namespace
