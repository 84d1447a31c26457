// The pattern files of whole KestranoC runs on the bundled example, each
// read by an outside reader: the plain files and the XYDATA calculated
// pattern by xyconv (xylib), the IGOR text by its layout, the listing's
// table by its pages, the calculated patterns of a sequential series by
// their values, all against the tabbed profile file of the same run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/tests/support/engine_test_support.h"
#include "os/os.h"

namespace {

namespace fs = std::filesystem;

const fs::path Example = fs::path(ORBX_TEST_DATA_DIR) / "../../console/examples/nacl";

std::vector<std::string> Lines(const fs::path& p) { return Engine_Test::Read_Lines(p); }

std::vector<std::vector<double>> Numbers(const std::vector<std::string>& lines, std::size_t from = 0) {
  std::vector<std::vector<double>> rows;
  for (std::size_t i = from; i < lines.size(); ++i) {
    if (lines[i].empty() || lines[i][0] == '#') continue;
    std::istringstream w(lines[i]);
    std::vector<double> v;
    for (double d; w >> d;) v.push_back(d);
    rows.push_back(v);
  }
  return rows;
}

// The control file of the example with the listing option Ipr and the
// profile-file option Prf of its output line set.
void Prepare(const fs::path& dir, int ipr, int prf) {
  fs::create_directories(dir);
  fs::copy_file(Example / "nacl.dat", dir / "nacl.dat", fs::copy_options::overwrite_existing);
  std::vector<std::string> l = Lines(Example / "nacl.pcr");
  std::ofstream out(dir / "nacl.pcr");
  for (std::size_t i = 0; i < l.size(); ++i) {
    if (i > 0 && l[i - 1].rfind("!Ipr", 0) == 0) {
      std::istringstream w(l[i]);
      std::vector<int> v;
      for (int k; w >> k;) v.push_back(k);
      v[0] = ipr;
      v[9] = prf;
      std::string s;
      for (int k : v) s += (k < 0 ? "  " : "   ") + std::to_string(k);
      l[i] = s;
    }
    out << l[i] << "\n";
  }
}

int Run_In(const fs::path& dir, std::vector<std::string> args) {
  const fs::path back = fs::current_path();
  fs::current_path(dir);
  args.insert(args.begin(), std::getenv("KESTRANOC"));
  const int rc = OS::Run_Program(args, true);
  fs::current_path(back);
  return rc;
}

// What the tabbed profile file (layout 3) gives of the run.
struct Reference {
  std::vector<double> x, yobs, ycal, backg, ticks;
};

class Plot_Files_Run : public ::testing::Test {
 protected:
  // Each test runs in its own process (and directory): the reference run
  // comes first.
  void SetUp() override {
    Prepare("ref", 0, 3);
    ASSERT_EQ(Run_In("ref", {"nacl"}), 0);
    const std::vector<std::string> l = Lines("ref/nacl.prf");
    std::size_t at = 0;
    while (at < l.size() && l[at].rfind(" 2Theta\t", 0) != 0) ++at;
    for (++at; at < l.size(); ++at) {
      std::vector<double> v;
      std::istringstream w(l[at]);
      for (std::string f; std::getline(w, f, '\t');) {
        const std::size_t b = f.find_first_not_of(' ');
        if (b != std::string::npos && f[b] != '(') v.push_back(std::stod(f));
      }
      if (v.size() >= 5) {
        ref_.x.push_back(v[0]);
        ref_.yobs.push_back(v[1]);
        ref_.ycal.push_back(v[2]);
        ref_.backg.push_back(v[4]);
      } else {
        ref_.ticks.push_back(v.at(0));
      }
    }
  }
  Engine_Test::Scratch_Directory scratch_;
  Reference ref_;
};

TEST_F(Plot_Files_Run, ReferenceHasThePattern) {
  ASSERT_EQ(ref_.x.size(), 5001u);
  EXPECT_GT(ref_.ticks.size(), 10u);
}

TEST_F(Plot_Files_Run, PlainFilesReadByXylibHoldTheRunsValues) {
  for (const int form : {4, 5, 6}) {
    const fs::path dir = "form" + std::to_string(form);
    Prepare(dir, 0, form);
    ASSERT_EQ(Run_In(dir, {"nacl"}), 0) << form;
    for (const char* ext : {"pl1", "pl2"}) {
      const std::string out = std::string(ext) + ".xy";
      ASSERT_EQ(OS::Run_Program({"xyconv", "-t", "text", (dir / ("nacl." + std::string(ext))).string(),
                                 (dir / out).string()},
                                true),
                0)
          << form << ext;
    }
    const auto pl1 = Numbers(Lines(dir / "pl1.xy"));
    const auto pl2 = Numbers(Lines(dir / "pl2.xy"));
    ASSERT_EQ(pl1.size(), ref_.x.size()) << form;  // no excluded regions
    double ymax = 0.0;
    for (std::size_t i = 0; i < ref_.x.size(); ++i) ymax = std::max({ymax, ref_.yobs[i], ref_.ycal[i]});
    for (std::size_t i = 0; i < pl1.size(); ++i) {
      EXPECT_NEAR(pl1[i][0], ref_.x[i], 1e-4) << form << " point " << i;
      if (form == 5) {
        EXPECT_NEAR(pl1[i][1], std::trunc(ref_.yobs[i]), 1.0) << i;
        EXPECT_NEAR(pl1[i][2], std::trunc(ref_.ycal[i]), 1.0) << i;
      } else {
        // The profile file keeps one decimal at these intensities.
        EXPECT_NEAR(pl1[i][1], ref_.yobs[i], 0.051) << form << " point " << i;
        EXPECT_NEAR(pl1[i][2], ref_.ycal[i], 0.051) << form << " point " << i;
      }
      if (form == 6) { EXPECT_NEAR(pl1[i][3], ref_.yobs[i] - ref_.ycal[i] - ymax / 4, 0.11) << i; }
    }
    ASSERT_EQ(pl2.size(), ref_.ticks.size()) << form;
    for (std::size_t j = 0; j < pl2.size(); ++j) {
      EXPECT_NEAR(pl2[j][0], ref_.ticks[j], 1e-3) << form << " tick " << j;
      EXPECT_EQ(pl2[j][1], form == 4 ? 9.0 : 0.0) << form;  // one phase: its level
    }
  }
}

TEST_F(Plot_Files_Run, IgorTextAndListingTableOfOneRun) {
  Prepare("igor", 1, 2);
  ASSERT_EQ(Run_In("igor", {"nacl"}), 0);
  const std::vector<std::string> l = Lines("igor/nacl.prf");
  ASSERT_GT(l.size(), 5001u + 3u);
  EXPECT_EQ(l[0], "IGOR");
  EXPECT_EQ(l[1], "WAVES     TwoTheta,       Iobs,   Icalc,  Diff");
  for (std::size_t i = 0; i < 5001; ++i) {
    const std::string& s = l[3 + i];
    ASSERT_EQ(s.size(), 48u) << i;
    EXPECT_NEAR(std::stod(s.substr(0, 12)), ref_.x[i], 1e-3);
    EXPECT_NEAR(std::stod(s.substr(12, 12)), ref_.yobs[i], 0.051);
    EXPECT_NEAR(std::stod(s.substr(24, 12)), ref_.ycal[i], 0.051);
  }
  EXPECT_EQ(l[3 + 5001], "END");
  EXPECT_EQ(l[3 + 5002], "WAVES     Phase1, tik1");
  std::size_t at = 3 + 5004;
  for (double t : ref_.ticks) EXPECT_NEAR(std::stod(l.at(at++).substr(0, 12)), t, 1e-3);
  EXPECT_EQ(l.at(at), "END");
  // The tail with the date and time of the run put aside.
  std::vector<std::string> tail(l.begin() + static_cast<long>(at) + 1, l.end());
  const std::regex stamp(R"(\d\d/\d\d/\d{4}/? / ?\d\d:\d\d:\d\d\.\d|\d\d/\d\d/\d{4}/ \d\d:\d\d:\d\d\.\d)");
  for (std::string& s : tail) s = std::regex_replace(s, stamp, "<date>");
  const std::vector<std::string> want = {
      "X Silent 1",
      "X DefaultFont Times",
      "X Display Iobs, Icalc, Diff vs TwoTheta",
      "X Modify mode(Iobs)=2, rgb(Iobs)=(0,0,0), rgb(Diff)=(3800,44400,4000)",
      "X SetAxis bottom    10.00,   110.00",
      "X Modify lsize(Iobs)=2",
      tail.at(6),  // the difference offset, from the run's values
      "X Modify wbRGB=(48483,64909,65535), gbRGB=(64612,65535,49415)",
      "X Modify mirror(left)=2, mirror(bottom)=2",
      "X Modify gfSize=12",
      "X Append tik1 vs Phase1",
      "X Modify mode(tik1)=1",
      tail.at(12),
      "X Label left \"\\Z14Intensity\"",
      "X Label bottom \"\\Z142-Theta (in degrees)\"",
      "X TileWindows/O=1/C",
      "X ShowInfo",
      "X | Title of data set:  NaCl, simulated Cu K-alpha pattern with counting noise",
      "X | Date of run: <date>",
      "X Beep",
      "X Beep"};
  EXPECT_EQ(tail, want);
  EXPECT_TRUE(std::regex_match(tail.at(6), std::regex(R"(X Modify offset\(Diff\)=\{0, {1,6}-\d+\})")));
  EXPECT_TRUE(std::regex_match(
      tail.at(12), std::regex(R"(X TextBox /F=2/S=3/A=RT "Files: nacl\\rDate of fit: \\Z09 <date>\\Z12\\rNaCl\\rChi2 = +\d+\.\d\d")")))
      << tail.at(12);
  // The listing's table: 20 pages of 240 of the 5001 points, then 201.
  const std::vector<std::string> out = Lines("igor/nacl.out");
  int headers = 0;
  for (const std::string& s : out) headers += s.rfind("1 2THETA   YOBS    YCALC VARIANCE 2THETA", 0) == 0;
  EXPECT_EQ(headers, 21);
}

// Grace opens the project, prints it to PNG and writes its four sets back:
// the observed and calculated patterns, the difference a quarter of the
// largest intensity below zero and the ticks on the zero line.
TEST_F(Plot_Files_Run, GraceProjectOpenedPrintedAndItsSetsWrittenByGrace) {
  Prepare("grace", 0, 7);
  ASSERT_EQ(Run_In("grace", {"nacl"}), 0);
  ASSERT_TRUE(fs::exists("grace/nacl.agr"));
  {
    std::ofstream bat("grace/sets.bat");
    for (int s = 0; s < 4; ++s) bat << "WRITE G0.S" << s << " FILE \"s" << s << ".dat\"\n";
  }
  const fs::path back = fs::current_path();
  fs::current_path("grace");
  const int rc = OS::Run_Program({"gracebat", "-nosafe", "-batch", "sets.bat", "nacl.agr",
                                  "-hardcopy", "-hdevice", "PNG", "-printfile", "nacl.png"},
                                 true);
  fs::current_path(back);
  ASSERT_EQ(rc, 0);
  EXPECT_GT(fs::file_size("grace/nacl.png"), 1000u);
  std::vector<std::vector<std::vector<double>>> sets;
  for (int s = 0; s < 4; ++s) {
    std::vector<std::string> l = Lines("grace/s" + std::to_string(s) + ".dat");
    l.erase(std::remove_if(l.begin(), l.end(), [](const std::string& x) { return x == "&"; }),
            l.end());
    sets.push_back(Numbers(l));
  }
  double ymax = 0.0;
  for (std::size_t i = 0; i < ref_.x.size(); ++i) ymax = std::max({ymax, ref_.yobs[i], ref_.ycal[i]});
  for (int s = 0; s < 3; ++s) {
    ASSERT_EQ(sets[s].size(), ref_.x.size()) << s;
    for (std::size_t i = 0; i < ref_.x.size(); ++i) {
      const double want = s == 0 ? ref_.yobs[i] : s == 1 ? ref_.ycal[i]
                                                        : ref_.yobs[i] - ref_.ycal[i] - ymax / 4;
      EXPECT_NEAR(sets[s][i][0], ref_.x[i], 1e-4) << s << " " << i;
      EXPECT_NEAR(sets[s][i][1], want, s == 2 ? 0.11 : 0.051) << s << " " << i;
    }
  }
  ASSERT_EQ(sets[3].size(), ref_.ticks.size());
  for (std::size_t j = 0; j < ref_.ticks.size(); ++j) {
    EXPECT_NEAR(sets[3][j][0], ref_.ticks[j], 1e-3) << j;
    EXPECT_EQ(sets[3][j][1], 0.0) << j;
  }
}

// The analysis block of the summary (Ana 1), the lines that follow the
// clock-seeded simulation put aside, against its golden text.
TEST_F(Plot_Files_Run, AnalysisBlockOfTheSummary) {
  fs::create_directories("ana");
  fs::copy_file(Example / "nacl.dat", "ana/nacl.dat");
  std::vector<std::string> pcr = Lines(Example / "nacl.pcr");
  std::ofstream out("ana/nacl.pcr");
  for (std::size_t i = 0; i < pcr.size(); ++i) {
    if (i > 0 && pcr[i - 1].rfind("!Ipr", 0) == 0) pcr[i].back() = '1';  // Ana
    out << pcr[i] << "\n";
  }
  out.close();
  ASSERT_EQ(Run_In("ana", {"nacl"}), 0);
  const std::vector<std::string> sum = Lines("ana/nacl.sum");
  auto at = std::find(sum.begin(), sum.end(),
                      "       -    ANALYSIS OF THE REFINEMENT FOR PATTERN #  1   -");
  ASSERT_NE(at, sum.end());
  std::vector<std::string> block;
  for (auto i = at - 1; i != sum.end() && i->find("CPU Time") == std::string::npos; ++i)
    if (i->find("Expected") == std::string::npos && i->find("Ratio Rp/Exp") == std::string::npos)
      block.push_back(*i);
  EXPECT_EQ(block, Lines(fs::path(ORBX_TEST_DATA_DIR) / "tests/data/nacl_analysis.txt"));
}

// The two-phase example of the benchmarks (20 000 points): Grace's tick
// set holds both phases on their own rows (0 and -ymax/16), the listing's
// table has 83 full pages and a last block, the analysis a row per phase.
TEST_F(Plot_Files_Run, TwoPhaseExampleWithGraceListingAndAnalysis) {
  const fs::path data = fs::path(ORBX_TEST_DATA_DIR) / "../../../bench/data";
  fs::create_directories("two");
  fs::copy_file(data / "nacl_mgo_20000.dat", "two/two.dat");
  std::vector<std::string> pcr = Lines(data / "nacl_mgo_20000.pcr");
  std::ofstream out("two/two.pcr");
  for (std::size_t i = 0; i < pcr.size(); ++i) {
    if (i > 0 && pcr[i - 1].rfind("!Ipr", 0) == 0) {
      pcr[i].replace(0, 4, "   1");    // Ipr 1
      pcr[i].replace(36, 4, "   7");   // Prf 7
      pcr[i].back() = '1';             // Ana
    }
    out << pcr[i] << "\n";
  }
  out.close();
  ASSERT_EQ(Run_In("two", {"two"}), 0);
  {
    std::ofstream bat("two/ticks.bat");
    bat << "WRITE G0.S3 FILE \"s3.dat\"\n";
  }
  const fs::path back = fs::current_path();
  fs::current_path("two");
  const int rc = OS::Run_Program({"gracebat", "-nosafe", "-batch", "ticks.bat", "two.agr"}, true);
  fs::current_path(back);
  ASSERT_EQ(rc, 0);
  std::map<double, int> rows;
  for (const auto& r : Numbers(Lines("two/s3.dat")))
    if (r.size() == 2) ++rows[r[1]];
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows.rbegin()->first, 0.0);
  EXPECT_LT(rows.begin()->first, -100.0);
  int headers = 0;
  for (const std::string& l : Lines("two/two.out"))
    headers += l.rfind("1 2THETA   YOBS    YCALC VARIANCE", 0) == 0;
  EXPECT_EQ(headers, 84);
  const std::vector<std::string> sum = Lines("two/two.sum");
  const auto table = std::find(sum.begin(), sum.end(),
                               " Phase    %Cont  Nintdp  Nprofp   Nref      Enref(Effective)");
  ASSERT_NE(table, sum.end());
  ASSERT_GT(sum.end() - table, 6);
  EXPECT_EQ(std::stoi(table[2].substr(0, 6)), 1);
  EXPECT_EQ(std::stoi(table[4].substr(0, 6)), 2);
  EXPECT_NEAR(std::stod(table[2].substr(6, 8)) + std::stod(table[4].substr(6, 8)), 100.0, 0.02);
}

TEST_F(Plot_Files_Run, SequentialSeriesKeepsTheCalculatedPatternOfEachFile) {
  fs::create_directories("seq");
  fs::copy_file(Example / "nacl.pcr", "seq/nacl.pcr");
  for (const char* n : {"seq/run1.dat", "seq/run2.dat"}) fs::copy_file(Example / "nacl.dat", n);
  ASSERT_EQ(Run_In("seq", {"seq", "nacl", "run", "1", "2", "nnnny", "n"}), 0);
  for (const char* n : {"seq/run1.calc", "seq/run2.calc"}) {
    const std::vector<std::string> l = Lines(n);
    ASSERT_GT(l.size(), 3u) << n;
    EXPECT_EQ(l[0], std::string("! Calculated Pattern for ") + fs::path(n).stem().string());
    const auto values = Numbers(l, 3);
    std::vector<double> all;
    for (const auto& r : values) all.insert(all.end(), r.begin(), r.end());
    ASSERT_EQ(all.size(), 5001u) << n;
    // Eight values to a line, each with the blank after it, and the last
    // line the one value left.
    ASSERT_EQ(l.size(), 3u + 626u) << n;
    const std::size_t field = l[3].size() / 8;
    for (std::size_t i = 3; i < l.size(); ++i) {
      EXPECT_EQ(l[i].size(), (i + 1 < l.size() ? 8 : 1) * field) << n << " line " << i + 1;
      EXPECT_EQ(l[i].back(), ' ') << n << " line " << i + 1;
    }
    // The first file starts from the example's values, as the reference did.
    if (std::string(n) == "seq/run1.calc") {
      for (std::size_t i = 0; i < all.size(); ++i) EXPECT_NEAR(all[i], ref_.ycal[i], 0.06) << i;
    }
  }
}

// A variable-step pattern (an XYDATA file the test writes) whose series
// keeps its calculated pattern in the XYDATA form, which xylib reads and
// which is itself a data file of that form.
TEST_F(Plot_Files_Run, VariableStepCalculatedPatternReadByXylib) {
  fs::create_directories("xy");
  const std::vector<std::string> dat = Lines(Example / "nacl.dat");
  std::vector<double> counts;
  for (std::size_t i = 2; i < dat.size(); ++i) {
    std::istringstream w(dat[i]);
    for (double c; w >> c;) counts.push_back(c);
  }
  std::ofstream xy("xy/run1.dat");
  xy << "XYDATA\n! variable step\n!\n!\n!\n!\n";
  std::vector<double> x;
  for (std::size_t i = 0; i < counts.size(); ++i) {
    x.push_back(10.0 + 0.02 * static_cast<double>(i) + (i % 2 == 1 ? 0.004 : 0.0));
    xy << x.back() << " " << counts[i] << " " << std::sqrt(std::max(counts[i], 1.0)) << "\n";
  }
  xy.close();
  std::vector<std::string> pcr = Lines(Example / "nacl.pcr");
  std::ofstream out("xy/nacl.pcr");
  for (std::size_t i = 0; i < pcr.size(); ++i) {
    if (i > 0 && pcr[i - 1].rfind("!Ipr", 0) == 0) pcr[i].replace(40, 4, "  10");  // Ins 10
    out << pcr[i] << "\n";
  }
  out.close();
  ASSERT_EQ(Run_In("xy", {"seq", "nacl", "run", "1", "1", "nnnny", "n"}), 0);
  const std::vector<std::string> l = Lines("xy/run1.calc");
  ASSERT_GT(l.size(), 6u);
  EXPECT_EQ(l[0], "XYDATA");
  EXPECT_EQ(l[3], "! Step size is not constant");
  ASSERT_EQ(OS::Run_Program({"xyconv", "-t", "text", "xy/run1.calc", "xy/calc.xy"}, true), 0);
  const auto rows = Numbers(Lines("xy/calc.xy"));
  ASSERT_EQ(rows.size(), l.size() - 6);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_NEAR(rows[i][0], std::stod(l[6 + i].substr(0, 14)), 1e-6);
    EXPECT_NEAR(rows[i][1], std::stod(l[6 + i].substr(14, 14)), 1e-6);
  }
  EXPECT_NEAR(rows.front()[0], x.front(), 1e-4);
}

}  // namespace

namespace {

// The example's pattern three times, at the Mo K-alpha wavelength (the
// non-resonant reference, Anm -1) and twice at Cu K-alpha (Anm 1, measured
// differences; Anm 2, simulated differences), one NaCl phase, nothing
// refined, the Hkl 5 file of every pattern.
std::string Three_Pattern_Control_File() {
  const double lambda[3][2] = {{0.7093, 0.71359}, {1.54056, 1.54439}, {1.54056, 1.54439}};
  const int anm[3] = {-1, 1, 2};
  char line[256];
  std::string t = "COMM NaCl at three wavelengths\n"
                  "NPATT   3  1 1 1 <- Flags for patterns (1:refined, 0: excluded)\n"
                  "W_PAT   1.000 1.000 1.000\n"
                  "!Nph Dum Ias Nre Cry Opt Aut\n   1   0   0   0   0   0   0\n"
                  "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int\n";
  for (int p = 0; p < 3; ++p) {
    std::snprintf(line, sizeof line,
                  "   0   7   0   0   0   0   0   0   0   0   0   0 %3d   0  !-> Patt#: %d\n", anm[p], p + 1);
    t += line;
  }
  t += "!\n!File names of data(patterns) files\nref.dat\nres1.dat\nres2.dat\n!\n"
       "!Mat Pcr NLI Rpa Sym Sho\n   0   1   0   0   0   0\n"
       "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana\n";
  for (int p = 1; p <= 3; ++p)
    t += "   0   0   1   0   0   0   1   0   5   0   0  !-> Patt#: " + std::to_string(p) + "\n";
  t += "!\n";
  for (int p = 0; p < 3; ++p) {
    t += "! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR -> Patt# " +
         std::to_string(p + 1) + "\n";
    std::snprintf(line, sizeof line,
                  " %8.6f %8.6f  0.50000   70.000 10.0000  0.8000  0.0000    0.00    0.0000  0.0000\n",
                  lambda[p][0], lambda[p][1]);
    t += line;
  }
  t += "!NCY  Eps  R_at  R_an  R_pr  R_gl\n  1  0.10  1.00  1.00  1.00  1.00\n";
  for (int p = 1; p <= 3; ++p)
    t += "!     Thmin       Step       Thmax    PSD    Sent0  -> Patt#: " + std::to_string(p) +
         "\n    10.0000   0.020000   110.0000   0.000   0.000\n";
  t += "!\n!\n       0    !Number of refined parameters\n";
  for (int p = 1; p <= 3; ++p)
    t += "!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE ->Patt# " +
         std::to_string(p) +
         "\n -0.0120   0.00  0.00000   0.00  0.00000   0.00 0.000000    0.00   0\n"
         "!   Background coefficients/codes  for Pattern#  " +
         std::to_string(p) +
         "  (Polynomial of 6th degree)\n  400.00  -60.00  90.00  0.00  0.00  0.00\n"
         "    0.00   0.00  0.00  0.00  0.00  0.00\n";
  t += "!-------------------------------------------------------------------------------\n"
       "!  Data for PHASE number:   1  ==> Current R_Bragg for Pattern#  1:     0.00\n"
       "!-------------------------------------------------------------------------------\n"
       "NaCl\n!\n!Nat Dis Ang Jbt Isy Str Furth        ATZ    Nvk More\n"
       "   2   0   0   0   0   0   0      233.771   0   0\n"
       "! Contributions (0/1) of this phase to the  3 patterns\n   1   1   1\n";
  for (int p = 1; p <= 3; ++p)
    t += "! Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  " + std::to_string(p) +
         "\n   0   7   0   0   0\n"
         "!  Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#  " +
         std::to_string(p) + "\n  0.000  0.000  1.000  1.000  0.000  0.000  0.000\n";
  t += "!\nF m -3 m                 <--Space group symbol\n"
       "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n"
       "Na1    NA      0.00000  0.00000  0.00000  0.64000  0.020833   0   0   0    0\n"
       "                   0.00     0.00     0.00     0.00     0.00\n"
       "Cl1    CL      0.50000  0.50000  0.50000  0.82000  0.020833   0   0   0    0\n"
       "                   0.00     0.00     0.00     0.00     0.00\n";
  for (int p = 1; p <= 3; ++p)
    t += "!-------> Profile Parameters for Pattern #  " + std::to_string(p) +
         "\n!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model\n"
         "  0.010000   0.0000   0.00000   0.00000   0.00000   0.00000       0\n"
         "     0.00000     0.000     0.000     0.000     0.000     0.000\n"
         "!       U         V          W           X          Y        GauSiz   LorSiz Size-Model\n"
         "   0.012000  -0.007000   0.006000   0.035000   0.018000   0.000000   0.000000    0\n"
         "       0.000      0.000      0.000      0.000      0.000      0.000      0.000\n"
         "!     a          b         c        alpha      beta       gamma      #Cell Info\n"
         "   5.640200   5.640200   5.640200  90.000000  90.000000  90.000000\n"
         "     0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n"
         "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L\n"
         "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n"
         "     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n";
  t += "!  2Th1/TOF1    2Th2/TOF2  Pattern to plot\n     10.000    110.000       1\n";
  return t;
}

// The curves of a plotter graphics file: x and y of each block.
std::vector<std::vector<std::pair<double, double>>> Pgf_Curves(const fs::path& file) {
  std::vector<std::vector<std::pair<double, double>>> curves;
  for (const std::string& l : Lines(file)) {
    if (l.rfind("# >>>>>>>> PATTERN #:", 0) == 0) curves.emplace_back();
    if (l.empty() || l[0] == '#' || curves.empty()) continue;
    std::istringstream w(l);
    double x = 0, y = 0;
    if (w >> x >> y) curves.back().emplace_back(x, y);
  }
  return curves;
}

// F^2 of the Hkl 5 file of a pattern, by "h k l".
std::map<std::string, double> Squared_Factors(const fs::path& file) {
  std::map<std::string, double> f2;
  const std::vector<std::string> l = Lines(file);
  for (std::size_t i = 3; i < l.size(); ++i) {
    std::istringstream w(l[i]);
    std::vector<std::string> v;
    for (std::string s; w >> s;) v.push_back(s);
    if (v.size() == 9) f2[v[0] + " " + v[1] + " " + v[2]] = std::stod(v[8]);
  }
  return f2;
}

}  // namespace

// A three-pattern run (Anm -1, 1, 2): the measured differences of the
// resonant pattern against the reference (three curves), and the simulated
// ones: the profile of pattern 3 recomputed with the structure factors of
// the reference, which at the top of each strong peak falls short of the
// calculated one by the factor F^2(Mo) / F^2(Cu) of the two Hkl 5 files;
// the net observed peaks at 100; a fixed control file gives the same
// simulated file again.
TEST(Anomalous_Run, ThreePatternsWriteTheMeasuredAndSimulatedDifferences) {
  Engine_Test::Scratch_Directory scratch;
  Engine_Test::Env_Setting installation{"KESTRANO", std::nullopt};
  std::vector<std::string> first;
  for (int run = 0; run < 2; ++run) {
    for (const char* f : {"ref.dat", "res1.dat", "res2.dat"})
      fs::copy_file(Example / "nacl.dat", f, fs::copy_options::overwrite_existing);
    Engine_Test::Write_Text_File("anm.pcr", Three_Pattern_Control_File());
    ASSERT_EQ(OS::Run_Program({std::getenv("KESTRANOC"), "anm", "anm", "run"}, true), 0);
    if (run == 0) first = Lines("anm_31.prf");
    else EXPECT_EQ(Lines("anm_31.prf"), first);
  }
  EXPECT_EQ(Pgf_Curves("anm_21.pgf").size(), 3u);
  ASSERT_GT(first.size(), 6u);
  EXPECT_EQ(first[0], "Anomalous-Difference patterns for :  NaCl at three wavelengths");
  EXPECT_EQ(first[1], "3111   1.0000  -0.0120");
  EXPECT_EQ(first[3], "  1   5001   1.54056   1.54439  -0.01200   0.00000   0.00000");
  const auto curves = Pgf_Curves("anm_31.pgf");
  ASSERT_EQ(curves.size(), 4u);
  for (const auto& c : curves) ASSERT_EQ(c.size(), 5001u);
  double top = 0;
  for (const auto& [x, y] : curves[0]) top = std::max(top, y);
  EXPECT_EQ(top, 100.0);
  const std::map<std::string, double> mo = Squared_Factors("anm_1.hkl"), cu = Squared_Factors("anm_3.hkl");
  // Strong reflections apart from their neighbours: 2theta at Cu K-alpha1.
  const std::pair<const char*, double> peaks[] = {
      {"2 0 0", 31.70}, {"2 2 0", 45.45}, {"2 2 2", 56.47}, {"4 0 0", 66.22}, {"4 2 0", 75.29}};
  for (const auto& [hkl, two_theta] : peaks) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < curves[1].size(); ++i)
      if (std::abs(curves[1][i].first - two_theta) < 0.1 && curves[1][i].second > curves[1][at].second)
        at = i;
    ASSERT_GT(at, 0u) << hkl;
    const double ycr = curves[1][at].second, ynr = curves[2][at].second;
    EXPECT_NEAR(ynr / ycr, mo.at(hkl) / cu.at(hkl), 5e-3) << hkl;
    // The fourth curve is their difference raised by the offset E.
    EXPECT_NEAR(curves[3][at].second - curves[3][0].second,
                (ycr - ynr) - (curves[1][0].second - curves[2][0].second), 2e-5 + 1e-6 * ycr)
        << hkl;
  }
  // numpy's recomputation of both profiles from the Hkl 5 files and the
  // profile values of the control file (tools/anomalous/check_nonresonant_profile.py),
  // below the tails of the reflections past the range's end.
  const fs::path script = fs::path(ORBX_TEST_DATA_DIR) / "../../../tools/anomalous/check_nonresonant_profile.py";
  ASSERT_EQ(OS::Run_Program({"/usr/bin/python3", script.string(), "anm_31.pgf", "anm_3.hkl", "anm_1.hkl",
                             "deviation.txt", "1.54056", "1.54439", "0.5", "0.8", "-0.012", "0.012",
                             "-0.007", "0.006", "0.035", "0.018", "0.01", "10", "108"},
                            true),
            0);
  std::istringstream deviation(Lines("deviation.txt").at(0));
  double calculated = -1, nonresonant = -1;
  deviation >> calculated >> nonresonant;
  EXPECT_GE(calculated, 0.0);
  EXPECT_LT(calculated, 2e-4);
  EXPECT_GE(nonresonant, 0.0);
  EXPECT_LT(nonresonant, 2e-4);
}
