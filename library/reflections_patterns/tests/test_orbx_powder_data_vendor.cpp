// Diffractometer scan files (UXD, CSV, UDF, JCAMP-DX, XRDML) and the
// three-line header: the points against an independent reading of the
// same fixtures (tools/reflections_patterns/make_powder_xyconv_columns.sh), and the edge cases of
// each.
#include <gtest/gtest.h>

#include <string>

#include "reflections_patterns/orbx_powder_data.h"
#include "support/powder_files.h"

namespace {

namespace pd = ORBX_Powder_Data;
using Powder_Test::Columns;
using Powder_Test::Fixture;
using Powder_Test::Read_Unit;
using Powder_Test::Scratch_File;

TEST(Vendor_Files, Agree_With_The_Independent_Reading) {
  struct Case {
    const char* file;
    void (*reader)(int, pd::Diffraction_Pattern&);
  };
  const Case cases[] = {
      {"socabim_counts.uxd", pd::Read_Pattern_Uxd}, {"socabim_cps.uxd", pd::Read_Pattern_Uxd},
      {"scan.csv", pd::Read_Pattern_Csv},           {"scan.udf", pd::Read_Pattern_Udf},
      {"scan.xrdml", pd::Read_Pattern_Xrdml},       {"dmc.dat", pd::Read_Pattern_Three_Line_Header},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const auto columns = Columns(Fixture(std::string("xyconv/") + c.file + ".xy"));
    ASSERT_FALSE(columns.empty());
    pd::Diffraction_Pattern p;
    Read_Unit(c.reader, Fixture(c.file), p);
    ASSERT_FALSE(pd::Pattern_Error) << pd::Pattern_Error_Report();
    ASSERT_EQ(p.Npts, static_cast<int>(columns.size()));
    for (int i = 0; i < p.Npts; ++i) {
      EXPECT_NEAR(p.X[i], columns[i].first, 1e-4) << i;
      EXPECT_NEAR(p.Y[i], columns[i].second, 1e-4) << i;
    }
  }
}

TEST(Read_Pattern_Uxd, Header_Values_And_Variances) {
  pd::Diffraction_Pattern p;
  Read_Unit(pd::Read_Pattern_Uxd, Fixture("socabim_counts.uxd"), p);
  EXPECT_FLOAT_EQ(p.Lambda1, 1.54056f);
  EXPECT_FLOAT_EQ(p.Lambda2, 1.54439f);
  EXPECT_FLOAT_EQ(p.Lambda_Ratio, 0.5f);
  EXPECT_FLOAT_EQ(p.Sigma[1], p.Y[1]);  // counts
  p.Title = "kept";
  Read_Unit(pd::Read_Pattern_Uxd, Fixture("socabim_cps.uxd"), p);
  EXPECT_EQ(p.Title, "kept");                  // UXD files carry no title for the pattern
  EXPECT_FLOAT_EQ(p.Sigma[1], p.Y[1] / 2.0f);  // counts per second over 2 s
  EXPECT_FLOAT_EQ(p.Xmax, 160.0f);
}

TEST(Read_Pattern_Uxd, Data_Blocks) {
  struct Case {
    const char* text;
    int npts;
    float y_last, sigma_last;
  };
  const Case cases[] = {
      // Without a step count the scan ends at 160 degrees: 7501 allocated,
      // the values read are the points.
      {"_START=10\n_STEPSIZE=0.02\n_COUNTS\n1 2 3\n4 5\n", 5, 5, 5},
      // The 2theta column is replaced by the grid of the header.
      {"_2THETA=10\n_STEPSIZE=1\n_STEPCOUNT=3\n_2THETACOUNTS\n55 1\n56 2\n57 3\n", 3, 3, 3},
      // Separators: ";" with two intensities a line.
      {"_2THETA=10\n_STEPSIZE=1\n_STEPCOUNT=4\n_2THETACOUNTS\n10;1;2\n12;3;4\n", 4, 4, 4},
      // Tabs win over commas (a field "2,5" reads its first number).
      {"_2THETA=10\n_STEPSIZE=1\n_STEPCOUNT=4\n_COUNTS\n1\t2,5\n3\t4\n", 4, 4, 4},
      // More values than the step count: not stored beyond it.
      {"_2THETA=10\n_STEPSIZE=1\n_STEPCOUNT=3\n_COUNTS\n1 2 3 4 5 6\n7 8\n", 3, 3, 3},
      // A line of text ends the data without a point of its own.
      {"_2THETA=10\n_STEPSIZE=1\n_STEPCOUNT=9\n_CPS\n1 2\n3 4\n; end\n", 4, 4, 4},
      // A bad word ends the data there: the values before it on its line
      // are points, those after it and the lines below are not read.
      {"_START=10\n_STEPSIZE=0.02\n_COUNTS\n1 2 3\n4 5 x\n", 5, 5, 5},
      {"_START=10\n_STEPSIZE=0.02\n_COUNTS\n1 2 3\n4 x 5\n6\n", 4, 4, 4},
      {"_2THETA=10\n_STEPSIZE=1\n_STEPCOUNT=9\n_2THETACOUNTS\n10 1 2\n12 3 x 4\n", 3, 3, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Scratch_File f(c.text, "block.uxd");
    pd::Diffraction_Pattern p;
    Read_Unit(pd::Read_Pattern_Uxd, f.Path(), p);
    ASSERT_FALSE(pd::Pattern_Error) << pd::Pattern_Error_Report();
    ASSERT_EQ(p.Npts, c.npts);
    EXPECT_FLOAT_EQ(p.Y[p.Npts - 1], c.y_last);
    EXPECT_FLOAT_EQ(p.Sigma[p.Npts - 1], c.sigma_last);
    EXPECT_FLOAT_EQ(p.X[p.Npts - 1], p.Xmin + static_cast<float>(p.Npts - 1) * p.Step);
    EXPECT_FLOAT_EQ(p.Xmax, p.X[p.Npts - 1]);
  }
  Scratch_File f("_START=10\n_STEPSIZE=0.02\n_COUNTS\n1\n", "alloc.uxd");
  pd::Diffraction_Pattern p;
  Read_Unit(pd::Read_Pattern_Uxd, f.Path(), p);
  EXPECT_EQ(p.Y.size(), 7501u);
}

TEST(Read_Pattern_Csv, Header_And_Points) {
  pd::Diffraction_Pattern p;
  Read_Unit(pd::Read_Pattern_Csv, Fixture("scan.csv"), p);
  EXPECT_EQ(p.Title, ",Corundum standard");  // the separator after the keyword stays
  EXPECT_FLOAT_EQ(p.Lambda1, 1.540598f);
  EXPECT_FLOAT_EQ(p.Lambda2, 1.544426f);
  EXPECT_FLOAT_EQ(p.Lambda_Ratio, 0.5f);
  EXPECT_FALSE(p.Constant_Step);

  // Blanks or a comma between x and y give the same point; a short data
  // section gives the points present; a bad header value is passed over.
  Scratch_File f(
      "Title 1,t\nScan step size,abc\nNo. of points,5\n[Scan points]\nAngle,Intensity\n"
      "10.0,7\n10.5  8\n",
      "short.csv");
  Read_Unit(pd::Read_Pattern_Csv, f.Path(), p);
  ASSERT_FALSE(pd::Pattern_Error);
  EXPECT_EQ(p.Npts, 2);
  EXPECT_FLOAT_EQ(p.X[1], 10.5f);
  EXPECT_FLOAT_EQ(p.Y[1], 8.0f);
  EXPECT_FLOAT_EQ(p.Sigma[1], 8.0f);

  Scratch_File g("Title 1,t\n[Scan points]\nAngle,Intensity\n10,1\n", "none.csv");
  Read_Unit(pd::Read_Pattern_Csv, g.Path(), p);
  EXPECT_EQ(pd::Pattern_Error_Message,
            " Error in (Csv)Intensity file, Number of points negative or zero!");
  Scratch_File h("Title 1,t\nNo. of points,5\n", "eof.csv");
  Read_Unit(pd::Read_Pattern_Csv, h.Path(), p);
  EXPECT_EQ(pd::Pattern_Error_Message, " Error reading a profile CSV-DATA file: end of file");
}

TEST(Read_Pattern_Udf, Header_And_Fixed_Columns) {
  pd::Diffraction_Pattern p;
  Read_Unit(pd::Read_Pattern_Udf, Fixture("scan.udf"), p);
  ASSERT_FALSE(pd::Pattern_Error);
  EXPECT_EQ(p.Title, "SampleIdent,Corundum UDF ,/");
  EXPECT_FLOAT_EQ(p.Lambda1, 1.54056f);
  EXPECT_FLOAT_EQ(p.Lambda2, 1.54439f);
  EXPECT_FLOAT_EQ(p.Lambda_Ratio, 0.5f);
  EXPECT_EQ(p.Npts, 13);  // one line of eight and one of five
  EXPECT_FLOAT_EQ(p.Sigma[12], 332.0f);

  Scratch_File f(
      "t\nDataAngleRange,10.0000,10.2400,/\nScanStepSize,0.020,/\nRawScan\n       1,       2\n",
      "short.udf");
  Read_Unit(pd::Read_Pattern_Udf, f.Path(), p);
  EXPECT_EQ(pd::Pattern_Error_Message, " Error reading a profile UDF-DATA file: end of file");
  EXPECT_EQ(pd::Pattern_Error_Line, 5);
  EXPECT_TRUE(pd::Pattern_Error_At_End);
}

TEST(Read_Pattern_Jcamp, Lines_Of_Five_From_Their_Own_X) {
  pd::Diffraction_Pattern p;
  Read_Unit(pd::Read_Pattern_Jcamp, Fixture("spectrum.jcp"), p);
  ASSERT_FALSE(pd::Pattern_Error) << pd::Pattern_Error_Report();
  EXPECT_EQ(p.Npts, 12);
  EXPECT_EQ(p.Title, "##TITLE= JCAMP-DX test pattern");
  EXPECT_FLOAT_EQ(p.Lambda1, 1.54056f);
  EXPECT_FLOAT_EQ(p.Lambda_Ratio, 0.5f);
  EXPECT_FLOAT_EQ(p.X[5], 10.101f);  // the x of the second line, not X(1) + 5 steps
  EXPECT_FLOAT_EQ(p.X[6], 10.121f);
  EXPECT_FLOAT_EQ(p.X[10], 10.2f);
  EXPECT_FLOAT_EQ(p.Xmax, 10.22f);  // the header's
  EXPECT_FLOAT_EQ(p.Sigma[11], p.Y[11]);

  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"t\n## NPOINTS= 2\n## XYDATA= X++<Y..Y>\n   10.000        1.0        2.0\n",
       " Error reading a profile JCP-DATA file: end of file"},
      {"t\n##$WAVELENGTH ALPHA1= x\n## END=\n", " Error reading a profile  file: end of file"},
      {"t\n## XYDATA= X++<Y..Y>\n## END=\n",
       " Attempt to allocate Diffraction_Pattern with 0-dimension "},
      {"t\n## LASTX=10\n## NPOINTS= 0\n", " Error reading a profile JCP-DATA file: end of file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Scratch_File f(c.text, "bad.jcp");
    pd::Diffraction_Pattern q;
    Read_Unit(pd::Read_Pattern_Jcamp, f.Path(), q);
    EXPECT_TRUE(pd::Pattern_Error);
    EXPECT_EQ(pd::Pattern_Error_Message, c.message);
    EXPECT_TRUE(q.Y.empty() || q.Npts <= static_cast<int>(q.Y.size()));
  }
}

std::string xrdml(std::string_view wavelengths, std::string_view intensities) {
  return std::string("<?xml version=\"1.0\"?>\n<xrdMeasurements>\n <xrdMeasurement>\n") +
         std::string(wavelengths) +
         "  <scan><dataPoints>\n   <positions axis=\"2Theta\" unit=\"deg\">\n"
         "    <startPosition>20</startPosition>\n    <endPosition>21</endPosition>\n"
         "   </positions>\n   <intensities unit=\"counts\">" +
         std::string(intensities) + "</intensities>\n  </dataPoints></scan>\n" +
         " </xrdMeasurement>\n</xrdMeasurements>\n";
}

constexpr const char* Wavelengths =
    "  <usedWavelength>\n   <kAlpha1 unit=\"Angstrom\">1.5</kAlpha1>\n"
    "   <kAlpha2 unit=\"Angstrom\">1.6</kAlpha2>\n   <kBeta unit=\"Angstrom\">1.3</kBeta>\n"
    "   <ratioKAlpha2KAlpha1>0.5</ratioKAlpha2KAlpha1>\n  </usedWavelength>\n";

TEST(Read_Pattern_Xrdml, Wavelengths_Range_And_Intensities) {
  pd::Diffraction_Pattern p;
  Read_Unit(pd::Read_Pattern_Xrdml, Fixture("scan.xrdml"), p);
  ASSERT_FALSE(pd::Pattern_Error) << pd::Pattern_Error_Report();
  EXPECT_FLOAT_EQ(p.Lambda1, 1.540598f);
  EXPECT_FLOAT_EQ(p.Lambda2, 1.544426f);
  EXPECT_FLOAT_EQ(p.Lambda_Ratio, 0.5f);
  EXPECT_FLOAT_EQ(p.Xmin, 10.0f);  // the 2theta axis, not omega
  EXPECT_FLOAT_EQ(p.Xmax, 10.22f);

  // The step from the range and the count; intensities over several lines.
  Scratch_File f(xrdml(Wavelengths, "\n 1 2\n 3\t4 5 \n"), "lines.xrdml");
  Read_Unit(pd::Read_Pattern_Xrdml, f.Path(), p);
  ASSERT_FALSE(pd::Pattern_Error) << pd::Pattern_Error_Report();
  EXPECT_EQ(p.Npts, 5);
  EXPECT_FLOAT_EQ(p.Step, 0.25f);
  EXPECT_FLOAT_EQ(p.X[4], 21.0f);
  EXPECT_FLOAT_EQ(p.Sigma[4], 5.0f);
}

TEST(Read_Pattern_Xrdml, The_Three_Wavelength_Elements_Must_Follow_Each_Other) {
  // kAlpha2 not right after kAlpha1: searched again from the next kAlpha1.
  const std::string split =
      "  <usedWavelength>\n   <kAlpha1 unit=\"Angstrom\">9.9</kAlpha1>\n   <other/>\n"
      "   <kAlpha2 unit=\"Angstrom\">9.8</kAlpha2>\n  </usedWavelength>\n";
  Scratch_File again(xrdml(split + Wavelengths, "1 2 3"), "again.xrdml");
  pd::Diffraction_Pattern p;
  Read_Unit(pd::Read_Pattern_Xrdml, again.Path(), p);
  ASSERT_FALSE(pd::Pattern_Error) << pd::Pattern_Error_Report();
  EXPECT_FLOAT_EQ(p.Lambda1, 1.5f);
  EXPECT_FLOAT_EQ(p.Lambda2, 1.6f);

  struct Case {
    std::string text;
    int line;
  };
  const Case cases[] = {
      {xrdml(split, "1 2 3"), 18},                                       // no complete set: the end
      {xrdml(Wavelengths, ""), 15},                                      // no intensity
      {xrdml(Wavelengths, "1 x 3"), 15},                                 // not a number
      {xrdml(Wavelengths, "1 2").substr(0, 200), 9},                     // the document stops
      {"<xrdMeasurements><kAlpha1 unit=\"Angstrom\">1.5</kAlpha2>", 1},  // not XML
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Scratch_File f(c.text, "bad.xrdml");
    Read_Unit(pd::Read_Pattern_Xrdml, f.Path(), p);
    EXPECT_TRUE(pd::Pattern_Error);
    EXPECT_EQ(pd::Pattern_Error_Message, " Error reading a profile XRDML-DATA file: end of file");
    EXPECT_EQ(pd::Pattern_Error_Line, c.line);
  }
}

TEST(Read_Pattern_Three_Line_Header, Counts_And_Deviations) {
  pd::Diffraction_Pattern p;
  // 20 points are enough; without a deviations block the variances are the
  // intensities, and a short block leaves the rest at 0.
  Scratch_File f("t\nu\n10 0.1 11.9\n     100     200     300\n", "short.dat");
  Read_Unit(pd::Read_Pattern_Three_Line_Header, f.Path(), p);
  ASSERT_FALSE(pd::Pattern_Error) << pd::Pattern_Error_Report();
  EXPECT_EQ(p.Npts, 20);
  EXPECT_FLOAT_EQ(p.Sigma[2], 300.0f);
  EXPECT_FLOAT_EQ(p.Y[3], 0.0f);
  EXPECT_FLOAT_EQ(p.Sigma[3], 0.0f);
  EXPECT_FLOAT_EQ(p.Xmax, 11.9f);
}

}  // namespace
