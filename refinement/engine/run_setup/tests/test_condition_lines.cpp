// The lines of the conditions listing that depend on one setting each: a
// table of cases per block, each run on a pattern set directly in the
// records, with the lines that must and must not appear.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/run/front_end_state.h"
#include "engine/run_services/message_sink.h"
#include "engine/run_services/run_files.h"
#include "engine/run_setup/phase_setup.h"
#include "engine/run_setup/run_conditions.h"
#include "engine/tests/support/fault_text.h"
#include "engine/tests/support/observed_reading.h"
#include "reflections_patterns/orbx_peak_shapes.h"
#include "text_math/file_units.h"

namespace {

using namespace Data_Model;
using Engine_Test::Has_Line;
using Engine_Test::Observed_Run;

// One row of a table of cases: `set` changes the records, `present` and `absent` are looked for in
// the listing and `summary` in the summary. The last two lists may be left out and are then empty,
// so nothing is checked for them.
struct Line_Case {
  std::string name;
  std::function<void()> set;
  std::vector<std::string> present;
  std::vector<std::string> absent = {};
  std::vector<std::string> summary = {};
};

// Runs one case in a run of its own, so that settings do not carry over to the next. The order
// matters: the common start values come first, then the case's own settings, which may override
// them, then the block under test, and only then are the listing and the summary read.
void Check(const Line_Case& c, const std::function<void()>& block) {
  SCOPED_TRACE(c.name);
  Observed_Run run({});
  // The common start is X-ray data with a positive background sign; a case has to name only what
  // differs from it.
  Pattern(1).JOBTYP = 0;
  Pattern(1).NBCKGD_Sign = 1;
  c.set();
  block();
  const auto listing = run.Listing();
  const auto summary = run.Summary();
  // These are expectations, not assertions, so one run of a case reports each line that is wrong,
  // together with the name of the case.
  for (const auto& l : c.present) EXPECT_TRUE(Has_Line(listing, l)) << "missing: " << l;
  for (const auto& l : c.absent) EXPECT_FALSE(Has_Line(listing, l)) << "present: " << l;
  for (const auto& l : c.summary) EXPECT_TRUE(Has_Line(summary, l)) << "not summarised: " << l;
}

TEST(Condition_Lines, PatternConditions) {
  const std::string energy = " => Energy Dispersive X-ray data";
  const std::string asymmetry = " => Asymmetry correction as in J.Appl.Cryst. 26,128(1993)";
  const std::vector<Line_Case> cases = {
      {"x-rays, angles",
       [] {},
       {" => Global Refinement of X-ray powder diffraction data",
        "    Bragg-Brentano(X-rays) or Debye-Scherrer geometry(Neutrons)"},
       {energy}},
      {"x-rays, energy",
       [] { Pattern(1).IXUNIT = 2; },
       {energy, " => Abcisa variable is Energy in Kev"},
       {},
       {energy}},
      {"neutrons: no geometry",
       [] {
         // ILOR is set too, which shows that for neutrons the geometry line stays out even then.
         Pattern(1).JOBTYP = 1;
         Pattern(1).ILOR = 2;
       },
       {" => Global Refinement of neutron powder data"},
       {"    Transmission Geometry (Flat Sample)"}},
      {"single-crystal run: heading, job and correction lines only",
       [] {
         // The single-crystal switch lies in the global control and the correction flag in the
         // pattern; together they leave the listing without the number of phases and the geometry.
         Global().ICRYG = 1;
         Pattern(1).ICORR = 1;
       },
       {" => Refinement/Calculation of X-ray integrated intensity data (Laue or Monochromatic)",
        " => Intensities corrections in file *.cor"},
       {" => Number of phases:    1",
        "    Bragg-Brentano(X-rays) or Debye-Scherrer "
        "geometry(Neutrons)"}},
      {"integrated pattern: no asymmetry, background or profile",
       [] {
         Pattern(1).Int_Flag = true;
         Pattern(1).IWGT = 2;
       },
       {" => Modified weights: w(H)=1.0/(Variance(GobsH)+0.2*(GobsH+2GcalH)/3)"},
       {asymmetry, " => Background refined by polynomial function"}},
      {"electrons, calculation",
       [] { Pattern(1).JOBTYP = -4; },
       {" => Global Refinement of Electron diffraction data",
        " => Calculation of Electron Diffraction structure factors"},
       {}},
      {"fourier filtering",
       [] {
         // The size 2 alone does not choose the filtering: with a positive sign it means two
         // points for linear interpolation.
         Pattern(1).NBCKGD = 2;
         Pattern(1).NBCKGD_Sign = -1;
       },
       {" => Background adjusted by Fourier filtering"},
       {}},
      {"splines",
       [] {
         // The same negative sign with a larger number means splines, and the number is then the
         // count of points shown in the line.
         Pattern(1).NBCKGD = 8;
         Pattern(1).NBCKGD_Sign = -1;
       },
       {" => Background interpolated by cubic splines between the    8 points given"},
       {}},
      {"split pseudo-Voigt, multi-axial orientation",
       [] {
         Pattern(1).NPROF = 11;
         Pattern(1).NORI = 2;
       },
       {" => Split pseudo-Voigt function",
        " => Multi-axial March-Dollase model for preferred "
        "orientation"},
       {}},
  };
  for (const Line_Case& c : cases) Check(c, [] { Run_Setup::Write_Pattern_Conditions(1); });
}

// The conditions block changes a setting as well as writing lines: it raises IPL from 1 to 2. The
// output options are written afterwards and list the background file, so the two calls have to
// come in this order.
TEST(Condition_Lines, FourierFilteringAsksForTheBackgroundFile) {
  Observed_Run run({});
  Pattern(1).NBCKGD = 2;
  Pattern(1).NBCKGD_Sign = -1;
  Pattern(1).IPL = 1;
  Run_Setup::Write_Pattern_Conditions(1);
  EXPECT_EQ(Pattern(1).IPL, 2);
  Run_Setup::Write_Output_Options();
  EXPECT_TRUE(Has_Line(run.Listing(), " => Generate bacground file *.bac"));
}

TEST(Condition_Lines, QuadratureOfAxialDivergenceIsFilled) {
  Observed_Run run({});
  // The flag is shared by the whole program and may have been set by an earlier test. It is
  // cleared here so that the filling is seen to come from this call.
  ORBX_Peak_Shapes::Quadrature_Ready = false;
  Pattern(1).NPROF = 12;
  Run_Setup::Write_Pattern_Conditions(1);
  EXPECT_TRUE(ORBX_Peak_Shapes::Quadrature_Ready);
  EXPECT_GT(ORBX_Peak_Shapes::Quad_Weights[0], 0.0f);
}

TEST(Condition_Lines, InvalidJobStops) {
  EXPECT_THAT(Engine_Test::Fault_Text([&] {
                [] {
                  // The run is created inside the inner function, within the call whose fault text
                  // is captured, so it belongs to the part that is expected to stop.
                  Observed_Run run({});
                  Run_Services::Message_Sink::Set_Echo(true);
                  Pattern(1).JOBTYP = 5;
                  Run_Setup::Write_Pattern_Conditions(1);
                }();
              }),
              ::testing::ContainsRegex("Invalid JOBTYP"));
}

TEST(Condition_Lines, InstrumentControls) {
  const std::string merged = " => Print merged reflection list";
  const std::vector<Line_Case> cases = {
      {"single phase: no merged list", [] { Pattern(1).LST3 = 1; }, {}, {merged}},
      {"two phases",
       [] {
         // LST3 alone is not enough, as the case before shows; the merged list is announced once
         // there is a second phase.
         Pattern(1).LST3 = 1;
         Global().NPHASE = 2;
       },
       {merged},
       {}},
      {"calculation: one cycle",
       [] {
         // The 20 cycles asked for are listed as 1, since a calculation has nothing to repeat.
         Pattern(1).JOBTYP = 2;
         Global().NCY = 20;
       },
       {" => Number of cycles:    1"},
       {}},
      {"synchrotron: polarisation",
       [] {
         Pattern(1).INSTR = 4;
         Pattern(1).Rpolarz = 0.25f;
       },
       {" => Polarization=   0.2500"},
       {},
       {" => Polarization=   0.2500"}},
      {"no absorption: no formula",
       [] { Pattern(1).muR = 0.0f; },
       {" => Absorption correction (AC), muR-eff =   0.0000  0.0000"},
       {" => AC : Cylinder Debye-Scherrer (Hewat formula)"}},
      {"transmission",
       [] {
         Pattern(1).muR = 0.5f;
         Pattern(1).Iabscor = 1;
       },
       {" => AC : Transmission geometry (STOE)"},
       {}},
      {"time of flight: absorption type only",
       [] { Pattern(1).IXUNIT = 1; },
       {" => Absorption correction type: 2"},
       {" => Wavelengths:  1.54056 1.54439"}},
      {"low-angle scale",
       [] {
         Pattern(1).Sent0 = 12.5f;
         Pattern(1).Xray_Flag = 1;
       },
       {" => Low angle scale factor multiplied by sin(theta)/sin(t0), where t0=   12.50"}},
      {"invalid format: summary only",
       [] { Pattern(1).INSTR = 14; },
       {},
       {" => Invalid instr parameter for pattern:  1"},
       {" => Invalid instr parameter for pattern:  1"}},
      {"background points from six, a refined height at a region's limit fixed",
       [] {
         // The points lie at 10, 20, ... 60 with the codes 11, 21, ... 61, and the excluded region
         // runs from 10 to 20. Points 1 and 2 sit exactly on its limits and are fixed; point 3 at
         // 30 is not. The first row still shows the code 11.00, so the table is listed with the
         // codes as they were before the fixing.
         Pattern_Record& r = Pattern(1);
         r.NBCKGD = 6;
         r.Bkg_Refined = true;
         r.NEXCRG = 1;
         r.Excl_Low[1] = 10.0f;
         r.Excl_High[1] = 20.0f;
         for (int k = 1; k <= 6; ++k) {
           r.Bkg_Position[k] = 10.0f * static_cast<float>(k);
           r.GLB_Value[13 + k] = 100.0f;
           r.GLB_Code[13 + k] = 10.0f * static_cast<float>(k) + 1.0f;
         }
       },
       {" => Background ==>", "       10.00      100.00       11.00",
        " => Background height fixed to      100.00 at point (in excluded region):        10.00",
        " => Background height fixed to      100.00 at point (in excluded region):        20.00",
        "     10.0000     20.0000"},
       {" => Background height fixed to      100.00 at point (in excluded region):        30.00"}},
      {"polynomial coefficients are no points",
       [] {
         // With a negative sign the three values are coefficients and have no positions. If they
         // were taken for points, the first would seem to lie at 0.00, inside a region that
         // reaches up to 5, and its refinement would be switched off by mistake.
         Pattern_Record& r = Pattern(1);
         r.NBCKGD = 3;
         r.NBCKGD_Sign = -1;
         r.Bkg_Refined = true;
         r.NEXCRG = 1;
         r.Excl_High[1] = 5.0f;
         r.GLB_Code[14] = 21.0f;
       },
       {" => Excluded regions for Pattern#  1"},
       {" => Background height fixed to        0.00 at point (in excluded region):         0.00"}},
  };
  for (const Line_Case& c : cases) Check(c, [] { Run_Setup::Write_Instrument_Controls(); });
}

// Checks the stored codes where the table above checks the printed lines, and with three points
// instead of six. Setting a code to 0 is how a height is taken out of the refinement.
TEST(Condition_Lines, ExcludedRegionFixesTheCodeOfTheHeightOnItsLimit) {
  Observed_Run run({});
  Pattern_Record& r = Pattern(1);
  r.NBCKGD = 3;
  r.Bkg_Refined = true;
  r.NEXCRG = 1;
  r.Excl_Low[1] = 15.0f;
  r.Excl_High[1] = 25.0f;
  for (int k = 1; k <= 3; ++k) {
    // The points fall at 15, 25 and 35. The region 15 to 25 includes both its limits, so the first
    // two codes become 0 and the third keeps its 11.
    r.Bkg_Position[k] = 5.0f + 10.0f * static_cast<float>(k);
    r.GLB_Code[13 + k] = 11.0f;
  }
  Run_Setup::Write_Instrument_Controls();
  EXPECT_EQ(r.GLB_Code[14], 0.0f);
  EXPECT_EQ(r.GLB_Code[15], 0.0f);
  EXPECT_EQ(r.GLB_Code[16], 11.0f);
}

TEST(Condition_Lines, InterpolationTablesOfScatteringFactors) {
  Observed_Run run({});
  Global().ICRYG = 1;
  Pattern_Record& r = Pattern(1);
  r.JOBTYP = 0;
  // Two entries with the negative sign, under which the listing gives tables for linear
  // interpolation.
  r.NSCAT = -2;
  // X-ray labels of kind 0 are written in lower case.
  r.Scat_Entry[1] = {.Name = "Fe", .Point_Count = 3};
  // Table_X and Table_Y are read as pairs and need as many values as Point_Count says. The second
  // entry has no points, so it gets its headings but no rows.
  r.Scat_Entry[1].Table_X = {0.0f, 0.5f, 1.0f};
  r.Scat_Entry[1].Table_Y = {26.0f, 14.1f, 6.5f};
  r.Scat_Entry[2] = {.Name = "O", .Values = {0.5f, 0.0f}};
  Run_Setup::Write_Instrument_Controls();
  const auto listing = run.Listing();
  const auto at = std::find(listing.begin(), listing.end(), " => Scattering factors ==>");
  ASSERT_NE(at, listing.end());
  // The block is compared as a whole from its heading on, so the blank lines and the order count
  // too. The listing needs at least 15 lines from there, as the one after the 14 is looked at as
  // well.
  EXPECT_EQ(std::vector<std::string>(at, at + 14),
            (std::vector<std::string>{
                " => Scattering factors ==>", "", "     *(Tables for Linear Interpolation)*", "",
                " => For fe   Dfp=  0.000000 Dfpp=  0.000000", " =>  R*=1000/d       F(R*)", "",
                "       0.00000      26.00000", "       0.50000      14.10000",
                "       1.00000       6.50000", "", " => For o    Dfp=  0.500000 Dfpp=  0.000000",
                " =>  R*=1000/d       F(R*)", ""}));
  EXPECT_EQ(*(at + 14), "");
}

TEST(Condition_Lines, GlobalCountsAndOutputOptions) {
  const std::vector<Line_Case> cases = {
      {"no restraints", [] {}, {" ==> INPUT/OUTPUT OPTIONS:"}, {" ==>  GLOBAL LINEAR RESTRAINTS"}},
      {"one restraint of one coefficient",
       [] {
         // The restraints and their terms are counted from 1, so slot 1 holds the first of each.
         // The case reads 1.5 times parameter 12 equals 3.00 within 0.01.
         Global().NLIN = 1;
         Linear_Restraint& l = Global().Linear_Restraints[1];
         l.Identifier = "sum";
         l.N_Terms = 1;
         l.Coefficient[1] = 1.5f;
         l.Parameter[1] = 12;
         l.Value = 3.0f;
         l.Sigma = 0.01f;
       },
       {" =>  A set of  1 linear restraints have been provided:",
        "    Restraint named: sum      with   1 coefficients",
        "  1.5000 * Par( 12) ->   3.00000+/-   0.01000"},
       {}},
      {"correlation matrix needs two parameters",
       [] {
         // The matrix is asked for, but with a single refined parameter there is no pair to
         // correlate, and its line stays out.
         Global().MAT = 1;
         Global().NREF_Count = 1;
       },
       {},
       {" => Output Correlation Matrix"}},
      {"annealing",
       [] {
         // NRELL has to be set along with ICRYG 3: with no parameters the counts block stops the
         // run, as the test of the empty search shows.
         Global().ICRYG = 3;
         Global().NRELL = 4;
       },
       {" => Simulated Annealing for a number of   4 parameters"},
       {" => Generate file *.PRF for plot"},
       {" => Simulated Annealing for a number of   4 parameters"}},
  };
  // Both blocks are run for each case, so an expected line may come from either, and an absent one
  // must be missing from both.
  for (const Line_Case& c : cases)
    Check(c, [] {
      Run_Setup::Write_Global_Counts();
      Run_Setup::Write_Output_Options();
    });
}

TEST(Condition_Lines, SymmetryFileTitleOnlyWhenSymIs1) {
  for (int jsy : {1, 2}) {
    Observed_Run run({});
    Global().JSY = jsy;
    Global().Title = "COMM A title";
    Run_Setup::Write_Output_Options();
    // The file has to be closed before it is read back, or the title could still be waiting in the
    // unit's buffer.
    File_Units::Close(Run_Services::Run_File_Unit(3));
    const auto sym = Engine_Test::Read_Lines("run.sym");
    // The first four characters of the title, COMM, are dropped, and a blank is put in front of
    // what is left: " A title" becomes "  A title". With JSY 2 no line is written.
    EXPECT_EQ(sym, jsy == 1 ? std::vector<std::string>{"  A title"} : std::vector<std::string>{});
  }
}

// Both search modes, 2 and 3, are stopped when there is nothing to vary. The number of parameters
// is left as the new run has it, and the message reports it as 0.
TEST(Condition_Lines, EmptySearchStops) {
  for (int cry : {2, 3}) {
    EXPECT_THAT(Engine_Test::Fault_Text([&] {
                  [cry] {
                    Observed_Run run({});
                    Run_Services::Message_Sink::Set_Echo(true);
                    Global().ICRYG = cry;
                    Run_Setup::Write_Global_Counts();
                  }();
                }),
                ::testing::ContainsRegex("for 0 parameters\\?\\?\\?"));
  }
}

TEST(Condition_Lines, PatternHeadingAndGlobalParameters) {
  const std::vector<Line_Case> cases = {
      {"refined wavelength",
       [] {
         // Slot 9 of GLB_Value and GLB_Code holds the wavelength and its code; the code of 91 is
         // what marks it as refined.
         Pattern(1).JOBTYP = 3;
         Pattern(1).GLB_Value[9] = 1.2f;
         Pattern(1).GLB_Code[9] = 91.0f;
       },
       {" => Refined Wavelength:  1.200000   91.00"},
       {},
       {" => Wavelength is refined"}},
      {"refined wavelength of time of flight: nothing",
       [] {
         // The same value and code as in the case before; only the unit differs, and
         // time-of-flight data get no wavelength line.
         Pattern(1).JOBTYP = 3;
         Pattern(1).IXUNIT = 1;
         Pattern(1).GLB_Value[9] = 1.2f;
         Pattern(1).GLB_Code[9] = 91.0f;
       },
       {},
       {" => Refined Wavelength:  1.200000   91.00"}},
      {"microabsorption only with its lines and geometry",
       [] {
         // MORE is set but no geometry that uses the correction, so the line with its parameters
         // must not be written.
         Pattern(1).JOBTYP = 3;
         Pattern(1).MORE = 2;
       },
       {},
       {" => Microabsorption parameters P0,Cp,Tau:   0.0000    0.00  0.0000    0.00  0.0000    "
        "0.00"}},
      {"fourier window",
       [] {
         Pattern(1).JOBTYP = 3;
         Pattern(1).NBCKGD = 2;
         Pattern(1).NBCKGD_Sign = -1;
         Pattern(1).Fourier_Window = 12.5f;
       },
       {" => Window for Fourier filtering :   12.50"},
       {},
       {" => Window for Fourier filtering :   12.50"}},
      {"background from file transformed",
       [] {
         // Kind 1 reads the background from a file, and the values from slot 14 on then serve as
         // the four numbers of the transformation. Only the first is set, so the row shows 1 and
         // three zeros.
         Pattern(1).JOBTYP = 3;
         Pattern(1).NBCKGD = 1;
         Pattern(1).GLB_Value[14] = 1.0f;
       },
       {"    Back(2q) = a * BackRead[ (1+c)*2q+d ] + b",
        "              1.000000    0.000000    0.000000    0.000000"},
       {}},
      {"chebyshev coefficients",
       [] {
         // Slot 37 is the 24th coefficient counted from slot 14. With six to a row it is the last
         // of the fourth row, which is why 2.5 stands at the end of the expected line.
         Pattern(1).JOBTYP = 3;
         Pattern(1).NBCKGD = 5;
         Pattern(1).NBCKGD_Sign = -1;
         Pattern(1).GLB_Value[37] = 2.5f;
       },
       {" => Background parameters and codes for Chebychev polynomials ==>",
        "     0.00000     0.00000     0.00000     0.00000     0.00000     2.50000"},
       {}},
  };
  for (const Line_Case& c : cases)
    Check(c, [] {
      // The range is set after the case's own settings and would override them. It gives the
      // set-up of the points 11 abscissae to work with, from 10 to 20 by 1.
      Pattern(1).Thmin = 10.0f;
      Pattern(1).Step = 1.0f;
      Pattern(1).Thmax = 20.0f;
      Run_Setup::Setup_Context context;
      Run_Setup::Setup_Pattern_Points(1, context);
    });
}

TEST(Condition_Lines, RadiationLineOfAPhase) {
  Observed_Run run({});
  // One run serves the six values, so the listing grows in the order of the loop. The types 0, 1,
  // -1 and 4 add a line each, while 2 and 3 add none; that leaves four lines here and four in the
  // summary.
  for (int jtyp : {0, 1, -1, 4, 2, 3}) {
    Phase_Pattern(1, 1).Jtyp = jtyp;
    Run_Setup::Write_Radiation_Line(1, 1);
  }
  EXPECT_EQ(run.Listing(),
            (std::vector<std::string>{"    X-ray diffraction data", "    Neutron diffraction data",
                                      "    Neutron T.O.F. diffraction data",
                                      "    Electron diffraction data"}));
  EXPECT_EQ(run.Summary().size(), 4u);
}

TEST(Condition_Lines, DataFileLinesAndTitle) {
  // The first name is longer than its place in the line and the second is empty, which covers both
  // ends of the layout. The heading takes 19 columns, so 20 characters of the name are left before
  // column 40; the second line is filled with blanks up to the same column.
  Observed_Run run({.patterns = {{.data_name = "long_name_of_a_data_file_xx", .data_ext = "      "},
                                 {.data_name = "", .data_ext = ".xy"}}});
  Pattern(1).W_PAT = 0.25f;
  Pattern(2).W_PAT = 1.0f;
  // No blank follows COMM here, so the summary line shows that exactly four characters are dropped
  // and the title starts with the fifth.
  Global().Title = "COMMA title";
  Run_Setup::Setup_Opening();
  const auto listing = run.Listing();
  ASSERT_EQ(listing.size(), 2u);
  // From column 40 the contribution, over a name that reaches it.
  EXPECT_EQ(listing[0], " => DAT file code: long_name_of_a_data_ -> Relative contribution: 0.2500");
  EXPECT_EQ(listing[1], " => DAT file code:  .xy                 -> Relative contribution: 1.0000");
  EXPECT_EQ(run.Summary().back(), " => Title:A title");
}

}  // namespace
