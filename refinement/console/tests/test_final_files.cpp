// The files that KestranoC leaves at the end of a run of the bundled
// example when the control file's flags ask for them: the background,
// difference and XYDATA files (Ppl), the simulated pattern (Dum), the
// summary of a sequential series (Rpa -3, -2) and the dimension report
// that closes the listing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "console/tests/support/tabbed_profile.h"
#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/tests/support/engine_test_support.h"
#include "os/os.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"

namespace fs = std::filesystem;

namespace {

const fs::path Example = fs::path(ORBX_TEST_DATA_DIR) / "examples" / "nacl";
const fs::path Golden = fs::path(ORBX_TEST_DATA_DIR) / "tests" / "data" / "final_files";

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> w;
  for (std::string s; in >> s;) w.push_back(s);
  return w;
}

class Final_Files : public ::testing::Test {
 protected:
  Engine_Test::Scratch_Directory scratch;
  Engine_Test::Env_Setting installation{"KESTRANO", std::nullopt};

  static void Copy_Example() {
    for (const char* f : {"nacl.fou", "nacl.hkl", "nacl.sim", "nacl.bac"}) fs::remove(f);
    for (const char* f : {"nacl.pcr", "nacl.dat"}) {
      fs::remove(f);
      fs::copy_file(Example / f, f);
    }
  }
  // Sets flag `index` (0-based) of the flag line under the comment that
  // begins with `label` in nacl.pcr; the flags keep their four columns.
  static void Set_Flag(const char* label, std::size_t index, int value) {
    auto lines = Engine_Test::Read_Lines("nacl.pcr");
    std::size_t line = 0;
    while (line < lines.size() && lines[line].rfind(label, 0) != 0) ++line;
    ++line;
    ASSERT_LT(line, lines.size()) << label;
    std::vector<std::string> w = Words(lines[line]);
    ASSERT_LT(index, w.size());
    w[index] = std::to_string(value);
    std::string l;
    for (const std::string& s : w) l += std::string(s.size() < 4 ? 4 - s.size() : 1, ' ') + s;
    lines[line] = l;
    std::string text;
    for (const std::string& s : lines) text += s + "\n";
    Engine_Test::Write_Text_File("nacl.pcr", text);
  }
  static constexpr const char *Job_Line = "!Job", *Output_Line = "!Ipr";
  static constexpr std::size_t Job = 0, Dum = 7, Res = 11;
  static constexpr std::size_t Ppl = 1, Rpa = 11, Hkl = 13, Fou = 14;

  static int Run() {
    std::vector<std::string> argv = {std::getenv("KESTRANOC"), "nacl", "nacl", "run"};
    return OS::Run_Program(argv, true);
  }
  static std::vector<std::string> Golden_Lines(const std::string& name) {
    return Engine_Test::Read_Lines(Golden / name);
  }
  static std::vector<double> Numbers(const std::vector<std::string>& lines, std::size_t from) {
    std::vector<double> v;
    for (std::size_t i = from; i < lines.size(); ++i)
      for (const std::string& w : Words(lines[i])) v.push_back(std::stod(w));
    return v;
  }
  // The columns of xyconv's text export of a file.
  static std::vector<std::vector<double>> Xyconv(const std::string& file) {
    const std::vector<std::string> argv = {"xyconv", "-t", "text", file, file + ".xy"};
    EXPECT_EQ(OS::Run_Program(argv, true), 0) << file;
    std::vector<std::vector<double>> rows;
    for (const std::string& l : Engine_Test::Read_Lines(file + ".xy")) {
      if (l.empty() || l[0] == '#') continue;
      std::vector<double> r;
      for (const std::string& w : Words(l)) r.push_back(std::stod(w));
      rows.push_back(r);
    }
    return rows;
  }
};

// The observed counts of the example (constant step from 10 degrees).
std::vector<double> Observed() {
  const auto lines = Engine_Test::Read_Lines(Example / "nacl.dat");
  std::vector<double> y;
  for (std::size_t i = 2; i < lines.size(); ++i)
    for (const std::string& w : Words(lines[i])) y.push_back(std::stod(w));
  return y;
}

TEST_F(Final_Files, BackgroundDifferenceAndXydataFilesAgreeWithTheRun) {
  std::map<int, std::vector<std::string>> files;
  for (int ppl : {2, 3, 4}) {
    Copy_Example();
    Set_Flag(Output_Line, Ppl, ppl);
    ASSERT_EQ(Run(), 0) << ppl;
    files[ppl] = Engine_Test::Read_Lines("nacl.bac");
    if (ppl == 4) fs::copy_file("nacl.bac", "xydata.dat");
  }
  const std::vector<double> y = Observed();
  ASSERT_EQ(y.size(), 5001u);
  // The headers: the zero-corrected range and the file each names, the
  // names at their full width.
  const std::vector<std::string> head = Golden_Lines("nacl_ppl_heads.txt");
  ASSERT_EQ(head.size(), 8u);
  EXPECT_EQ(files[2][0], head[0] + std::string(512 - 4, ' '));
  EXPECT_EQ(files[3][0], head[1] + std::string(512 - 4, ' '));
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(files[4][i], head[i + 2]) << i;
  const std::vector<double> b = Numbers(files[2], 1), d = Numbers(files[3], 1);
  ASSERT_EQ(b.size(), y.size());
  ASSERT_EQ(d.size(), y.size());
  EXPECT_EQ(files[2][1].size(), 80u);  // ten counts of eight columns
  // xyconv reads the XYDATA file: x corrected by the zero, the difference
  // plus background, and the deviation of a count.
  const auto xy = Xyconv("xydata.dat");
  ASSERT_EQ(xy.size(), y.size());
  const double zero = std::stod(Words(files[2][0])[0]) - 10.0;
  for (std::size_t j = 0; j < y.size(); ++j) {
    ASSERT_EQ(xy[j].size(), 3u);
    EXPECT_NEAR(xy[j][0], 10.0 + 0.02 * static_cast<double>(j) + zero, 1e-4) << j;
    // nint(b) + nint(d) against Y - YC to within the two roundings.
    EXPECT_NEAR(xy[j][1], b[j] + d[j], 1.0 + 1e-2) << j;
    EXPECT_NEAR(xy[j][2], std::sqrt(std::max(1.0, y[j])), 0.006) << j;
  }
  // The background lies under the counts: their mean excess is the peaks'.
  double below = 0;
  for (std::size_t j = 0; j < y.size(); ++j) below += y[j] - b[j] >= -4.0 * std::sqrt(b[j]);
  EXPECT_GT(below / static_cast<double>(y.size()), 0.99);
}

TEST_F(Final_Files, ASimulatedPatternIsReproduciblePoissonNoiseOfTheCalculation) {
  std::vector<std::string> first;
  for (int run = 0; run < 2; ++run) {
    Copy_Example();
    Set_Flag(Job_Line, Job, 2);
    Set_Flag(Job_Line, Dum, 1);
    ASSERT_EQ(Run(), 0);
    const auto sim = Engine_Test::Read_Lines("nacl.sim");
    if (run == 0) first = sim;
    else EXPECT_EQ(sim, first);
  }
  ASSERT_GT(first.size(), 2u);
  EXPECT_EQ(first[0], Golden_Lines("nacl_sim_head.txt").at(0));
  EXPECT_EQ(first[1].size(), 80u);  // eight counts of ten columns
  const std::vector<double> n = Numbers(first, 1);
  ASSERT_EQ(n.size(), 5001u);
  // The calculation itself: the profile file of the same run (Y and YC
  // with background, tab separated).
  const Console_Test::Tabbed_Profile columns = Console_Test::Read_Tabbed_Profile("nacl.prf");
  const std::vector<double>& yc = columns.ycal;
  const std::vector<double>& yo = columns.yobs;
  ASSERT_EQ(yc.size(), n.size());
  double sum = 0, sum_sq = 0;
  for (std::size_t j = 0; j < n.size(); ++j) {
    EXPECT_NEAR(yo[j], n[j], 0.5) << j;
    const double z = (n[j] - yc[j]) / std::sqrt(std::max(1.0, yc[j]));
    sum += z;
    sum_sq += z * z;
  }
  const double m = sum / static_cast<double>(n.size());
  const double var = sum_sq / static_cast<double>(n.size()) - m * m;
  // 5001 standardised deviates: mean within 4/sqrt(n), variance within 10 %.
  EXPECT_LT(std::abs(m), 4.0 / std::sqrt(5001.0));
  EXPECT_NEAR(var, 1.0, 0.1);
}

// A block of the ".seq" file as the plotter reads it: the keyword lines in
// their order, the phase lines and the parameters.
struct Seq_Block {
  std::string code;
  int numpar = 0, npatt = 0, nphase = 0, files = 0;
  std::vector<std::pair<double, int>> temperatures;
  double chi2 = 0;
  std::vector<std::vector<double>> phase;  // R_Bragg R_F, V sV, fraction sF
  std::vector<std::pair<std::string, std::pair<double, double>>> parameters;
};
std::vector<Seq_Block> Read_Seq(const std::string& file) {
  const auto lines = Engine_Test::Read_Lines(file);
  std::vector<Seq_Block> blocks;
  std::size_t i = 0;
  const auto next = [&]() -> const std::string& {
    if (i >= lines.size()) throw std::runtime_error("the file ends inside a block");
    return lines[i++];
  };
  const auto keyword = [&](const std::string& k) {
    const std::string& l = next();
    if (l.rfind(k, 0) != 0) throw std::runtime_error("missing " + k + ": " + l);
    return l.substr(k.size());
  };
  while (i < lines.size()) {
    Seq_Block b;
    b.code = keyword("NEW_REFINEMENT       ");
    b.numpar = std::stoi(keyword("NUMPAR "));
    b.npatt = std::stoi(keyword("N_PATT "));
    b.nphase = std::stoi(keyword("NPHASE "));
    std::string par = keyword("PARVAL ");
    b.files = std::stoi(par.substr(0, 5));
    for (int p = 0; p < b.npatt; ++p) {
      const std::size_t at = 7 + 19 * static_cast<std::size_t>(p % 25);
      if (p > 0 && p % 25 == 0) par = "       " + next();
      b.temperatures.emplace_back(std::stod(par.substr(at, 10)), std::stoi(par.substr(at + 10, 9)));
    }
    b.chi2 = std::stod(keyword("GLOBAL_CHI_2 "));
    for (int k = 1; k <= b.nphase; ++k) {
      std::vector<double> v;
      for (const char* label : {"         R_Bragg(%):", "   Unit_Cell_Volume:", "    Weight_Fraction:"}) {
        const std::string& l = next();
        if (std::stoi(l.substr(0, 6)) != k || l.substr(6, 20) != label)
          throw std::runtime_error("bad phase line: " + l);
        v.push_back(std::stod(l.substr(26, 18)));
        v.push_back(std::stod(l.substr(44, 18)));
      }
      b.phase.push_back(v);
    }
    for (int n = 1; n <= b.numpar; ++n) {
      const std::string& l = next();
      if (std::stoi(l.substr(0, 6)) != n) throw std::runtime_error("bad parameter line: " + l);
      b.parameters.push_back({std::string(Words(l.substr(6, 20)).at(0)),
                              {std::stod(l.substr(26, 18)), std::stod(l.substr(44, 18))}});
    }
    blocks.push_back(b);
  }
  return blocks;
}

TEST_F(Final_Files, TwoRunsOfASequentialSeriesLeaveTwoBlocks) {
  Copy_Example();
  Set_Flag(Output_Line, Rpa, -3);
  ASSERT_EQ(Run(), 0);
  const std::vector<std::string> one = Engine_Test::Read_Lines("nacl.seq");
  // The control file is written back with -2: the next run of the series
  // appends.
  ASSERT_EQ(Run(), 0);
  std::vector<Seq_Block> blocks;
  ASSERT_NO_THROW(blocks = Read_Seq("nacl.seq"));
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(Engine_Test::Read_Lines("nacl.seq").size(), 2 * one.size());
  for (const Seq_Block& b : blocks) {
    EXPECT_EQ(b.code, "nacl");
    EXPECT_EQ(b.numpar, 11);
    EXPECT_EQ(b.npatt, 1);
    EXPECT_EQ(b.nphase, 1);
    ASSERT_EQ(b.phase.size(), 1u);
    EXPECT_NEAR(b.phase[0][4], 100.0, 1e-4);  // the one phase's weight fraction
    EXPECT_NEAR(b.phase[0][2], 5.6442 * 5.6442 * 5.6442, 2.0);
    ASSERT_EQ(b.parameters.size(), 11u);
  }
  // The block's parameters are the listing's final values, except that a
  // deviation above twice the value shows 0 and the value as deviation.
  // The global chi-squared of the summary.
  const auto sum = Engine_Test::Read_Lines("nacl.sum");
  const auto chi = std::find_if(sum.begin(), sum.end(), [](const std::string& l) {
    return l.rfind(" => Global user-weigthed Chi2 (Bragg contrib.):", 0) == 0;
  });
  ASSERT_NE(chi, sum.end());
  const double want_chi2 = std::stod(chi->substr(chi->find(':') + 1));
  EXPECT_NEAR(blocks[1].chi2, want_chi2, 1e-3 * want_chi2);
  const auto out = Engine_Test::Read_Lines("nacl.out");
  std::size_t checked = 0;
  bool final_list = false;
  for (const std::string& l : out) {
    final_list = final_list || l.find("SYMBOLIC NAMES AND FINAL VALUES") != std::string::npos;
    const std::size_t at = l.find(" ->  Parameter number ");
    if (!final_list || at == std::string::npos) continue;
    const int n = std::stoi(l.substr(at + 22, 4));
    ASSERT_GE(n, 1);
    ASSERT_LE(n, 11);
    const std::size_t open = l.find("( +/-");
    double v = std::stod(l.substr(open - 18, 18)), sd = std::stod(l.substr(open + 5, 18));
    if (sd > 2 * std::abs(v)) {
      sd = std::abs(v);
      v = 0;
    }
    const auto& got = blocks[1].parameters[static_cast<std::size_t>(n - 1)];
    EXPECT_NE(l.find(" " + got.first + " "), std::string::npos) << l;
    EXPECT_DOUBLE_EQ(got.second.first, v) << l;
    EXPECT_DOUBLE_EQ(got.second.second, sd) << l;
    ++checked;
  }
  EXPECT_EQ(checked, 11u);
}

// The approximate array memory of a run: 97726916 for the static arrays
// and, for each dynamic array, its counted bytes (one byte per logical, 25
// per weighting record, MaxPARAM values of VALX and SVALX, 12 bytes per
// reflection of Mhv whatever the patterns, two columns of VAR at least).
long long Counted_Array_Memory(long long P, long long O, long long R, long long N, long long n) {
  const long long parameters = 20 * P + 4 * 4 * P + 3 * 4 * P + 1 * P + 3 * 4 * P + 2 * 4 * P;
  const long long matrices = 4 * P * P + 3 * 4 * O + 4 * O * P + 4 * P * 10;
  const long long reflections = 1 * R * n + 4 * R * n + 60 * R * n + 25 * n + 3 * 4 * R * n +
                                80 * R + 16 * 4 * R * n + 4 * R * 6 * n + 12 * R;
  const long long points = 2 * 4 * N * n + 4 * N * std::max(n, 2LL) + 4 * 4 * N * n;
  return 97726916 + parameters + matrices + reflections + points;
}

// The listing's dimension report gives the run's limits and the memory
// figure for them; a second run of the same file in the same process (the
// console's "same problem again") prints the same figure, not one grown by
// the arrays of the first.
TEST_F(Final_Files, TheListingEndsWithTheDimensionReportOfTheRun) {
  Copy_Example();
  // The dimension file sets this run's dynamic limits.
  Engine_Test::Write_Text_File("kestrano.dim",
                               "MaxPOINT  = 12345     ! points\nMaxREFLX  = 2345  ! reflections\n"
                               "MaxPARAM  =   321     ! parameters\nMaxOVERL  =  1024  ! overlaps\n");
  const std::string memory_line =
      Format_IO::Write("(a,i9,a)", " => Total approximate array memory (dynamic + static): ",
                       Counted_Array_Memory(321, 1024, 2345, 12345, 1), " bytes");
  const auto golden = Golden_Lines("nacl_dimension_report.txt");
  ASSERT_NE(std::find(golden.begin(), golden.end(), memory_line), golden.end());
  const auto expect_report = [&](const char* run) {
    SCOPED_TRACE(run);
    const auto out = Engine_Test::Read_Lines("nacl.out");
    const auto first =
        std::find(out.begin(), out.end(), " => Number of bytes for floating point variables: 4");
    ASSERT_NE(first, out.end());
    ASSERT_GE(first - out.begin(), 2);
    ASSERT_GE(out.end() - first + 2, static_cast<long>(golden.size()));
    const std::vector<std::string> tail(first - 2, first - 2 + static_cast<long>(golden.size()));
    for (std::size_t i = 0; i < golden.size(); ++i) EXPECT_EQ(tail[i], golden[i]) << i;
  };
  ASSERT_EQ(Run(), 0);
  expect_report("one run");
  fs::remove("nacl.out");
  // The code, an empty answer for its data file (the code's), then "s".
  const std::string twice = "printf 'nacl\\n\\ns\\n\\n' | '" + std::string(std::getenv("KESTRANOC")) +
                            "' > terminal.txt 2>&1";
  ASSERT_EQ(OS::Run_Program({"/bin/sh", "-c", twice}, true), 0);
  const auto terminal = Engine_Test::Read_Lines("terminal.txt");
  ASSERT_EQ(std::count_if(terminal.begin(), terminal.end(),
                          [](const std::string& l) { return l.find(" => END   Date:") == 0; }),
            2);
  expect_report("second run of the process");
}

// The reflection table of a listing (layout T6: H K L at 15-26, Icalc,
// Iobs and Sigma after the width and position), by "h k l".
struct Listed_Row {
  double icalc, iobs, sigma;
};
std::map<std::string, Listed_Row> Listed_Rows(const std::vector<std::string>& out) {
  std::map<std::string, Listed_Row> listed;
  bool table = false;
  for (const std::string& l : out) {
    if (l.rfind("   No.  Code     H   K   L  Mult     Hw         2theta", 0) == 0) {
      table = true;
      continue;
    }
    if (!table || l.size() < 87) continue;
    if (l.substr(7, 4) != "   1") continue;
    const std::vector<std::string> hkl = Words(l.substr(14, 12));
    listed[hkl[0] + " " + hkl[1] + " " + hkl[2]] = {
        std::stod(l.substr(54, 11)), std::stod(l.substr(65, 11)), std::stod(l.substr(76, 11))};
  }
  return listed;
}

// The Fourier and reflection files of every Fou and Hkl value (Hkl 10
// writes none) against their files.
TEST_F(Final_Files, FourierAndReflectionFilesOfEveryLayout) {
  const std::pair<int, int> runs[] = {{1, 1}, {-1, 2}, {2, -2}, {-2, 3}, {3, 4},
                                      {4, 5}, {6, 1},  {-6, 1}, {7, 10}};
  for (const auto& [fou, hkl] : runs) {
    Copy_Example();
    Set_Flag(Output_Line, Fou, fou);
    Set_Flag(Output_Line, Hkl, hkl);
    ASSERT_EQ(Run(), 0) << fou << " " << hkl;
    // ORBX_GOLDEN_DIR names a directory that receives the files that differ.
    auto check = [](const std::string& written, const std::string& golden) {
      const std::vector<std::string> got = Engine_Test::Read_Lines(written);
      const std::vector<std::string> want = Golden_Lines(golden);
      if (const char* dir = std::getenv("ORBX_GOLDEN_DIR"); dir != nullptr && got != want)
        fs::copy_file(written, fs::path(dir) / golden, fs::copy_options::overwrite_existing);
      EXPECT_EQ(got, want) << golden;
    };
    check("nacl.fou", "nacl_fou_" + std::to_string(fou) + ".txt");
    if (hkl == 10) {
      EXPECT_FALSE(fs::exists("nacl.hkl"));
    } else {
      check("nacl.hkl", "nacl_hkl_" + std::to_string(hkl) + ".txt");
    }
  }
}

// Fou 7 leaves the Superflip and EDMA keyword files of the phase beside the
// reflection file: the cell content of 0.020833 x 192 sites is 4 of each
// type, every type led by two blanks, and an empty line holds nothing.
TEST_F(Final_Files, FouSevenLeavesTheSuperflipAndEdmaFiles) {
  Copy_Example();
  fs::remove("edma.input");
  Set_Flag(Output_Line, Fou, 7);
  ASSERT_EQ(Run(), 0);
  const auto spf = Engine_Test::Read_Lines("nacl.spf");
  const auto edma = Engine_Test::Read_Lines("edma.input");
  for (const auto* l : {&spf, &edma}) {
    ASSERT_GT(l->size(), 3u);
    EXPECT_EQ((*l)[1], "");
    EXPECT_EQ((*l)[2], "title  NaCl, simulated Cu K-alpha pattern with counting noise");
    EXPECT_NE(std::find(l->begin(), l->end(), "composition   Na4  Cl4"), l->end());
    EXPECT_NE(std::find(l->begin(), l->end(), "# Space group  F m -3 m"), l->end());
    const auto first = std::find(l->begin(), l->end(), "symmetry");
    const auto last = std::find(l->begin(), l->end(), "endsymmetry");
    ASSERT_LT(first, last);
    EXPECT_EQ(last - first - 1, 192);
    EXPECT_EQ(*(first + 1), "x  y  z" + std::string(41, ' '));
    EXPECT_EQ(std::count(l->begin(), l->end(), " "), 0);
  }
  EXPECT_EQ(spf.back(), "endf");
  EXPECT_EQ(spf[spf.size() - 2], "fbegin  nacl.fou");
  EXPECT_EQ(edma.back(), "endsymmetry");
}

// Fou 2: the SHELX file of the same phase counts 4 + 4 atoms per cell too
// (192 x 0.020833 is 3.99994, which a truncation would turn into 3), and
// its atoms come before HKLF, after which SHELX reads no instruction.
TEST_F(Final_Files, FouTwoLeavesTheShelxFileWithTheWholeCellContent) {
  Copy_Example();
  Set_Flag(Output_Line, Fou, 2);
  ASSERT_EQ(Run(), 0);
  const auto ins = Engine_Test::Read_Lines("nacl.ins");
  const auto unit = std::find(ins.begin(), ins.end(), "UNIT    4   4");
  ASSERT_NE(unit, ins.end());
  EXPECT_EQ(*(unit - 1), "SFAC  na  cl");
  const auto hklf = std::find(ins.begin(), ins.end(), "HKLF 3");
  ASSERT_NE(hklf, ins.end());
  EXPECT_EQ((hklf - 2)->substr(0, 6), "Na1   ");
  EXPECT_EQ((hklf - 1)->substr(0, 6), "Cl1   ");
  EXPECT_EQ(ins.back(), "END  ");
}

// The columns of the files against one another and against the listing's
// table: Fobs / Fcalc = sqrt(Iobs / Icalc), the deviation of Fobs is that
// of Iobs carried through F = sqrt(I / (L S)), phases in degrees for Fou 4,
// |F|^2 = F^2 and Q = 2 pi / d, and the Hkl 4 lines read by the format
// their header announces.
TEST_F(Final_Files, TheReflectionFilesAgreeWithTheListingAndEachOther) {
  std::map<std::string, std::vector<std::string>> f;
  for (const auto& [fou, hkl] : {std::pair{1, 1}, std::pair{4, 4}, std::pair{-1, 5}}) {
    Copy_Example();
    Set_Flag(Output_Line, Fou, fou);
    Set_Flag(Output_Line, Hkl, hkl);
    ASSERT_EQ(Run(), 0);
    f["fou" + std::to_string(fou)] = Engine_Test::Read_Lines("nacl.fou");
    f["hkl" + std::to_string(hkl)] = Engine_Test::Read_Lines("nacl.hkl");
    if (hkl == 1) f["out"] = Engine_Test::Read_Lines("nacl.out");
  }
  const std::map<std::string, Listed_Row> listed = Listed_Rows(f["out"]);
  using Row = Listed_Row;
  ASSERT_GE(listed.size(), 10u);
  const auto& hkl1 = f["hkl1"];
  std::size_t rows = 0;
  for (std::size_t i = 3; i < hkl1.size(); ++i) {
    const std::vector<std::string> w = Words(hkl1[i]);
    if (w.size() != 11) continue;
    const Row& r = listed.at(w[1] + " " + w[2] + " " + w[3]);
    EXPECT_NEAR(std::stod(w[8]), r.iobs, 0.051) << hkl1[i];
    EXPECT_NEAR(std::stod(w[9]), r.icalc, 0.051) << hkl1[i];
    ++rows;
  }
  EXPECT_EQ(rows, listed.size());
  const auto& fou1 = f["fou1"];
  const auto& fou4 = f["fou4"];
  ASSERT_EQ(fou1.size(), fou4.size());
  for (std::size_t i = 1; i < fou1.size(); ++i) {
    const std::vector<std::string> a = Words(fou1[i]), b = Words(fou4[i]);
    ASSERT_EQ(a.size(), 7u);
    const Row& r = listed.at(a[0] + " " + a[1] + " " + a[2]);
    const double fc = std::stod(a[3]), phi = std::stod(a[4]), fo = std::stod(a[5]),
                 sf = std::stod(a[6]);
    if (r.iobs < 50) continue;  // the listing's one decimal leaves too little
    EXPECT_NEAR(fo / fc, std::sqrt(r.iobs / r.icalc), 2e-3) << fou1[i];
    EXPECT_NEAR(sf, r.sigma * fo / (2 * r.iobs), 0.02 * sf + 2e-4) << fou1[i];
    EXPECT_NEAR(std::stod(b[5]), phi * 57.29578, 0.02) << fou4[i];
  }
  // Hkl 4 read as its header says; its F^2 and deviations are those of
  // Hkl 5 and of the moduli of the Fou -1 file.
  const auto& hkl4 = f["hkl4"];
  const auto& hkl5 = f["hkl5"];
  ASSERT_GT(hkl4.size(), 4u);
  const std::string layout = hkl4[2];
  EXPECT_EQ(layout, "(3i4,2f14.4,i4)");
  std::map<std::string, double> f2;
  for (std::size_t i = 3; i < hkl5.size(); ++i) {
    const std::vector<std::string> w = Words(hkl5[i]);
    if (w.size() != 9) continue;
    f2[w[0] + " " + w[1] + " " + w[2]] = std::stod(w[8]);
    EXPECT_NEAR(std::stod(w[4]) * std::stod(w[4]), std::stod(w[8]), 1e-4 * std::stod(w[8]) + 1e-3);
    EXPECT_NEAR(std::stod(w[7]), 2 * M_PI / std::stod(w[6]), 1e-5) << hkl5[i];  // d rounded to 6 decimals
  }
  std::size_t read = 0;
  for (std::size_t i = 4; i < hkl4.size(); ++i) {
    int h = 0, k = 0, l = 0, code = 0;
    float ff = 0, sigma = 0;
    ASSERT_EQ(Format_IO::Read(hkl4[i], layout, h, k, l, ff, sigma, code), 0) << hkl4[i];
    EXPECT_EQ(code, 1);
    EXPECT_GT(sigma, 0.0f);
    const std::string key = std::to_string(h) + " " + std::to_string(k) + " " + std::to_string(l);
    EXPECT_NEAR(ff, f2.at(key), 1e-3 * ff + 1e-3) << hkl4[i];
    ++read;
  }
  EXPECT_EQ(read, f2.size());
}

// The example as a profile-matching phase (Jbt 2: the scale fixed, the
// intensities following the data from cycle to cycle): cell, zero, widths
// and background from moved starts.  The run's end lies past the last peak
// that is generated (profile matching extends no range beyond Thmax): the
// control file excludes that tail.
// The example's nacl.pcr is rewritten in place.
void Write_Profile_Matching_Example() {
  const auto text = Engine_Test::Read_Lines("nacl.pcr");
  std::string pcr;
  for (const std::string& l : text) pcr += l + "\n";
  // Each start and code as it stands in the example, and what replaces it.
  const std::pair<const char*, const char*> edits[] = {
      {"   0   7   1   0   0   0   0   0", "   0   7   1   0   1   0   0   0"},  // Nex 1
      {"!\n!\n      11    !Number",
       "!\n! Excluded regions (LowT  HighT) for Pattern#  1\n      108.80      110.00\n!\n!\n"
       "      10    !Number"},
      {"  0.0080  81.00", " -0.0050  71.00"},
      {"  440.00  -48.00  108.00", "  400.00  -50.00  100.00"},
      {"   91.00  101.00  111.00", "   81.00   91.00  101.00"},
      {"   0   0   0   0   0      233.771", "   2   0   0   0   0      233.771"},  // Jbt 2
      {"    11.00000     0.000", "     0.00000     0.000"},                       // the scale
      {"   0.015600  -0.004900   0.007200   0.049000   0.010800",
       "   0.013000  -0.008000   0.006500   0.040000   0.015000"},
      {"      31.000     41.000     51.000     61.000     71.000",
       "      21.000     31.000     41.000     51.000     61.000"},
      {"   5.644200   5.644200   5.644200", "   5.641500   5.641500   5.641500"},
      {"    21.00000   21.00000   21.00000", "    11.00000   11.00000   11.00000"}};
  for (const auto& [from, to] : edits) {
    const std::size_t at = pcr.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    pcr.replace(at, std::strlen(from), to);
  }
  Engine_Test::Write_Text_File("nacl.pcr", pcr);
}

// The example as a profile-matching phase refines the cell, zero, widths
// and background from moved starts; the intensities it extracts are those
// of the structure (the Rietveld run of the same data), the weak ones too,
// and its own reflection file lists them.
TEST_F(Final_Files, AProfileMatchingRunExtractsTheIntensitiesOfTheStructure) {
  Copy_Example();
  ASSERT_EQ(Run(), 0);
  const std::map<std::string, Listed_Row> rietveld = Listed_Rows(Engine_Test::Read_Lines("nacl.out"));
  ASSERT_EQ(rietveld.size(), 13u);
  Copy_Example();
  Write_Profile_Matching_Example();
  ASSERT_EQ(Run(), 0);
  const auto out = Engine_Test::Read_Lines("nacl.out");
  EXPECT_TRUE(std::any_of(out.begin(), out.end(), [](const std::string& l) {
    return l.find(" => Profile Matching (fixed scale)") != std::string::npos;
  }));
  // The final values against the generating ones of the example.
  std::map<std::string, std::pair<double, double>> refined;
  bool final_list = false;
  for (const std::string& l : out) {
    final_list = final_list || l.find("SYMBOLIC NAMES AND FINAL VALUES") != std::string::npos;
    const std::size_t at = l.find(" ->  Parameter number ");
    const std::size_t open = l.find("( +/-");
    if (!final_list || at == std::string::npos || open == std::string::npos) continue;
    refined[Words(l.substr(at)).at(5)] = {std::stod(l.substr(open - 18, 18)),
                                          std::stod(l.substr(open + 5, 18))};
  }
  ASSERT_EQ(refined.size(), 10u);
  for (const auto& [name, want] : {std::pair{"Cell_A_ph1_pat1", 5.6402}, std::pair{"Zero_pat1", -0.012},
                                   std::pair{"Y-cos_ph1_pat1", 0.018}}) {
    const auto& [value, sigma] = refined.at(name);
    EXPECT_GT(sigma, 0.0) << name;
    EXPECT_LE(std::abs(value - want), 3.0 * sigma) << name << " " << value << " +- " << sigma;
  }
  const auto sum = Engine_Test::Read_Lines("nacl.sum");
  const auto chi = std::find_if(sum.rbegin(), sum.rend(), [](const std::string& l) {
    return l.rfind(" => Rp:", 0) == 0 && l.find("Chi2:") != std::string::npos;
  });
  ASSERT_NE(chi, sum.rend());
  EXPECT_NEAR(std::stod(chi->substr(chi->find("Chi2:") + 5, 6)), 1.0, 0.15) << *chi;
  // Every extracted intensity is the structure's within the deviations.
  const std::map<std::string, Listed_Row> matched = Listed_Rows(out);
  ASSERT_EQ(matched.size(), rietveld.size());
  for (const auto& [hkl, row] : matched) {
    const Listed_Row& r = rietveld.at(hkl);
    EXPECT_GT(row.iobs, 0.0) << hkl;
    EXPECT_NEAR(row.iobs, r.icalc, 4.0 * std::hypot(row.sigma, r.sigma) + 2e-3 * r.icalc)
        << hkl << ": " << row.iobs << " vs " << r.icalc;
  }
  // The phase's reflection file: the same reflections, in intensity.
  const auto hkl = Engine_Test::Read_Lines("nacl1.hkl");
  ASSERT_EQ(hkl.size(), 2 + matched.size());
  EXPECT_EQ(hkl[0].rfind(" Pattern#  1 Phase No:   1 NaCl", 0), 0u) << hkl[0];
  for (std::size_t i = 2; i < hkl.size(); ++i) {
    const std::vector<std::string> w = Words(hkl[i]);
    ASSERT_EQ(w.size(), 8u) << hkl[i];
    const Listed_Row& row = matched.at(w[0] + " " + w[1] + " " + w[2]);
    EXPECT_NEAR(std::stod(w[4]), row.iobs, 0.03 * row.iobs + 3.0 * row.sigma) << hkl[i];
    EXPECT_NEAR(std::stod(w[5]), row.sigma, 0.0015) << hkl[i];
  }
}

// The Hkl 5 file of a calculation (Job 2) is a reflection file of the
// program itself: a second run whose phase takes its |F| from it (Jbt -3,
// Irf 2, no atoms) calculates the same pattern and lists the same
// intensities.
TEST_F(Final_Files, TheHkl5FileGivesASecondRunTheSameIntensities) {
  Copy_Example();
  Set_Flag(Job_Line, Job, 2);
  Set_Flag(Output_Line, Hkl, 5);
  ASSERT_EQ(Run(), 0);
  const std::vector<double> first = Console_Test::Read_Tabbed_Profile("nacl.prf").ycal;
  const std::map<std::string, Listed_Row> listed = Listed_Rows(Engine_Test::Read_Lines("nacl.out"));
  ASSERT_EQ(listed.size(), 15u);
  fs::copy_file("nacl.hkl", "fromfile1.hkl");
  fs::copy_file("nacl.dat", "fromfile.dat");
  std::vector<std::string> pcr = Engine_Test::Read_Lines(Example / "nacl.pcr");
  std::string text;
  for (std::size_t i = 0; i < pcr.size(); ++i) {
    if (pcr[i].rfind("!Atom", 0) == 0) {
      i += 4;  // the two atoms and their code lines
      continue;
    }
    if (i > 0 && pcr[i - 1].rfind("!Nat", 0) == 0) {
      ASSERT_EQ(pcr[i].substr(0, 32), "   2   0   0 0.0 0.0 1.0   0   0");
      pcr[i] = "   0   0   0 0.0 0.0 1.0  -3   2" + pcr[i].substr(32);
    }
    if (i > 0 && pcr[i - 1].rfind(Job_Line, 0) == 0) pcr[i] = "   2" + pcr[i].substr(4);
    text += pcr[i] + "\n";
  }
  Engine_Test::Write_Text_File("fromfile.pcr", text);
  ASSERT_EQ(OS::Run_Program({std::getenv("KESTRANOC"), "fromfile", "fromfile", "run"}, true), 0);
  const auto out = Engine_Test::Read_Lines("fromfile.out");
  EXPECT_NE(std::find(out.begin(), out.end(),
                      " => The Number of Reflections read for phase     1 and pattern#   1 is:     30"),
            out.end());
  const std::map<std::string, Listed_Row> again = Listed_Rows(out);
  ASSERT_EQ(again.size(), listed.size());
  for (const auto& [hkl, row] : again)
    EXPECT_NEAR(row.icalc, listed.at(hkl).icalc, 1e-4 * row.icalc + 0.051) << hkl;
  const std::vector<double> second = Console_Test::Read_Tabbed_Profile("fromfile.prf").ycal;
  ASSERT_EQ(second.size(), first.size());
  for (std::size_t i = 0; i < first.size(); ++i)
    EXPECT_NEAR(second[i], first[i], 1e-4 * first[i] + 0.051) << i;
}

// A single-crystal control file (Cry 1, X-rays) of the NaCl structure that
// reads the integrated intensities of "sx.int" and refines their scale from
// `scale`.
std::string Sxtal_Control_File(const std::string& scale) {
  return std::string("COMM NaCl from the intensities of a profile-matching run\n"
      "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut\n"
      "   0   0   1   0   0   0   0   0   0   0   0   0   0   0   1   0   0   0   0\n!\n"
      "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana\n"
      "   0   0   1   0   1   0   0   0   0   0   0   0   0   0   0   0   0\n!\n"
      "!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0\n"
      "  5  0.10  1.00  1.00  1.00  1.00     0.0000   0.000000     0.6000   0.000   0.000\n!\n"
      "       1    !Number of refined parameters\n"
      "!  Data for PHASE number:   1\nNaCl\n!\n"
      "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n"
      "   2   0   0 0.0 0.0 1.0   0   4   0   0   0        0.000   0   0   0\n!\n"
      "F m -3 m                 <--Space group symbol\n"
      "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n"
      "Na1    NA      0.00000  0.00000  0.00000  0.64000  0.020833   0   0   0    0\n"
      "                   0.00     0.00     0.00     0.00     0.00\n"
      "Cl1    CL      0.50000  0.50000  0.50000  0.82000  0.020833   0   0   0    0\n"
      "                   0.00     0.00     0.00     0.00     0.00\n"
      "!-------> Profile Parameters for Pattern #  1\n"
      "! Scale1   Scale2   Scale3   Scale4   Scale5   Scale6   Num_ScaleFact\n"
      "   " + scale + "   0.0000   0.0000   0.0000   0.0000   0.0000    1\n"
      "    11.00     0.00     0.00     0.00     0.00     0.00\n"
      "!  Ext1     Ext2     Ext3     Ext4     Ext5     Ext6     Ext7   Ext-Model\n"
      "   0.0000   0.0000   0.0000   0.0000   0.0000   0.0000   0.0000    0\n"
      "     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n"
      "!     a          b         c        alpha      beta       gamma      #Cell Info\n"
      "   5.640200   5.640200   5.640200  90.000000  90.000000  90.000000\n"
      "     0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n"
      "! x-Lambda/2  and spare parameters\n"
      "  0.00000  0.00000  0.00000  0.00000  0.00000\n"
      "     0.00     0.00     0.00     0.00     0.00\n");
}

// The Hkl 4 file of a profile-matching run is an integrated-intensity file
// of the program: its header announces the format of its lines, and a
// single-crystal run of the structure (Cry 1, X-rays, the wavelength of the
// file) reads every F^2 and refines the scale that the fixed scale of the
// profile matching left in them, 0.0100 / 0.0115 (the example's generating
// scale over its start).
TEST_F(Final_Files, TheHkl4FileOfAProfileMatchingRunIsReadByASecondRun) {
  Copy_Example();
  Write_Profile_Matching_Example();
  Set_Flag(Output_Line, Hkl, 4);
  ASSERT_EQ(Run(), 0);
  const auto hkl = Engine_Test::Read_Lines("nacl.hkl");
  ASSERT_EQ(hkl.size(), 4u + 13u);
  EXPECT_EQ(hkl[2], "(3i4,2f14.4,i4)");
  EXPECT_EQ(hkl[3], "  1.5406   0   0");
  fs::copy_file("nacl.hkl", "sx.int");
  Engine_Test::Write_Text_File("sx.pcr", Sxtal_Control_File("1.0000"));
  ASSERT_EQ(OS::Run_Program({std::getenv("KESTRANOC"), "sx", "sx", "run"}, true), 0);
  const auto out = Engine_Test::Read_Lines("sx.out");
  // The observations the second run lists, by h k l: F2obs as the file has it.
  std::map<std::string, std::string> read;
  bool table = false;
  for (const std::string& l : out) {
    if (l.rfind("   h   k   l ivk   cod      F2obs", 0) == 0) table = true;
    else if (table && Words(l).size() < 6) table = false;
    else if (table) read[Words(l)[0] + " " + Words(l)[1] + " " + Words(l)[2]] = Words(l)[5];
  }
  ASSERT_EQ(read.size(), 13u);
  for (std::size_t i = 4; i < hkl.size(); ++i) {
    const std::vector<std::string> w = Words(hkl[i]);
    ASSERT_EQ(w.size(), 6u) << hkl[i];
    EXPECT_EQ(read.at(w[0] + " " + w[1] + " " + w[2]), w[3]) << hkl[i];
  }
  // The scattering factors of the file's wavelength (Cu K-alpha: f' of Cl 0.347).
  EXPECT_NE(std::find(out.begin(), out.end(),
                      " CL     11.4604   0.0104   7.1964   1.1662   6.2556  18.5194   1.6455  "
                      "47.7784  -9.5574  17.0005  17.0000   0.3470   0.7020"),
            out.end());
  double scale = 0, sigma = 0;
  for (const std::string& l : out)
    if (const std::size_t open = l.find("( +/-");
        l.find("Scale1") != std::string::npos && open != std::string::npos) {
      scale = std::stod(l.substr(open - 18, 18));
      sigma = std::stod(l.substr(open + 5, 18));
    }
  EXPECT_GT(sigma, 0.0);
  EXPECT_NEAR(scale, 0.0100 / 0.0115, 3.0 * sigma);
}

// The compact list of a profile-matching phase: with Jvi 11 its
// overlapped reflections go, grouped, to a cluster file of integrated
// intensities (the phase's extracted intensities and deviations, the
// exactly overlapped 3 3 3 and 5 1 1 one group carried by its last member)
// that a single-crystal run reads back, with Jvi 12 to a ".pow" list of
// Mult times F^2 with a ".cdr" template.
TEST_F(Final_Files, TheCompactListOfAProfileMatchingPhaseGroupsItsReflections) {
  for (const int jvi : {11, 12}) {
    SCOPED_TRACE(jvi);
    Copy_Example();
    Write_Profile_Matching_Example();
    if (jvi == 12) Set_Flag(Output_Line, Hkl, 4);
    auto lines = Engine_Test::Read_Lines("nacl.pcr");
    const auto nat = std::find_if(lines.begin(), lines.end(),
                                  [](const std::string& l) { return l.rfind("!Nat", 0) == 0; });
    ASSERT_NE(nat, lines.end());
    ASSERT_EQ((nat + 1)->back(), '0');
    (nat + 1)->back() = '1';  // More: the line of Jvi follows
    lines.insert(nat + 2, Format_IO::Write("(i4,a)", jvi,
                                           "   0   0   0   0   0   1.0000   0.0000   0.0000   0.0000   0   0   0   0"));
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    Engine_Test::Write_Text_File("nacl.pcr", text);
    ASSERT_EQ(Run(), 0);
    // The phase's own reflection file: h k l mult value sigma pos fwhm.
    std::map<std::string, std::vector<std::string>> phase_file;
    const auto own = Engine_Test::Read_Lines("nacl1.hkl");
    for (std::size_t i = 2; i < own.size(); ++i) {
      const std::vector<std::string> w = Words(own[i]);
      phase_file[w.at(0) + " " + w.at(1) + " " + w.at(2)] = w;
    }
    ASSERT_EQ(phase_file.size(), 13u);
    if (jvi == 11) {
      EXPECT_FALSE(fs::exists("nacl.pow"));
      const auto cluster = Engine_Test::Read_Lines("nacl1_cltr.int");
      ASSERT_EQ(cluster.size(), 4u + 13u);
      // The phase's title fills its 30 columns from the left.
      EXPECT_EQ(cluster[0].rfind("! Phase No:   1 NaCl" + std::string(26, ' ') +
                                     "  Overlapped reflections re-grouped  -> Obs = j LP F^2",
                                 0),
                0u)
          << cluster[0];
      const std::string layout(ORBX_Kit::Trim_Right(cluster[1]));
      EXPECT_EQ(layout, "(3i4,2f16.5,i4,3f14.4)");
      for (std::size_t i = 4; i < cluster.size(); ++i) {
        int h = 0, k = 0, l = 0, code = 0;
        float value = 0, sigma = 0, a = 0, b = 0, pos = 0;
        ASSERT_EQ(Format_IO::Read(cluster[i], layout, h, k, l, value, sigma, code, a, b, pos), 0)
            << cluster[i];
        const std::string key = std::to_string(h) + " " + std::to_string(k) + " " + std::to_string(l);
        const std::vector<std::string>& w = phase_file.at(key);
        EXPECT_NEAR(pos, std::stod(w[6]), 1e-4) << cluster[i];
        if (key == "3 3 3") {
          EXPECT_EQ(value, -1.0f);  // a member of the group that the next entry closes
          EXPECT_NEAR(sigma, std::stod(w[5]), 6e-4) << cluster[i];
        } else if (key == "5 1 1") {
          // The group's sum and the deviation of the sum.
          const std::vector<std::string>& member = phase_file.at("3 3 3");
          EXPECT_NEAR(value, std::stod(w[4]) + std::stod(member[4]), 2e-3);
          EXPECT_NEAR(sigma, std::hypot(std::stod(w[5]), std::stod(member[5])), 2e-3);
        } else {
          EXPECT_NEAR(value, std::stod(w[4]), 6e-4) << cluster[i];
          EXPECT_NEAR(sigma, std::stod(w[5]), 6e-4) << cluster[i];
        }
      }
      // A single-crystal run of the structure reads the clusters back and
      // refines their scale (j LP F^2 of the profile matching's fixed
      // scale and F^2) to the example's generating 0.0100.
      fs::copy_file("nacl1_cltr.int", "sx.int");
      Engine_Test::Write_Text_File("sx.pcr", Sxtal_Control_File("0.0110"));
      ASSERT_EQ(OS::Run_Program({std::getenv("KESTRANOC"), "sx", "sx", "run"}, true), 0);
      double scale = 0, deviation = 0;
      for (const std::string& l : Engine_Test::Read_Lines("sx.out"))
        if (const std::size_t open = l.find("( +/-");
            l.find("Scale1") != std::string::npos && open != std::string::npos) {
          scale = std::stod(l.substr(open - 18, 18));
          deviation = std::stod(l.substr(open + 5, 18));
        }
      EXPECT_GT(deviation, 0.0);
      EXPECT_NEAR(scale, 0.0100, 3.0 * deviation);
    } else {
      // Mult F^2 against the F^2 of the Hkl 4 file of the same run.
      std::map<std::string, double> f2;
      const auto hkl4 = Engine_Test::Read_Lines("nacl.hkl");
      for (std::size_t i = 4; i < hkl4.size(); ++i) {
        const std::vector<std::string> w = Words(hkl4[i]);
        f2[w.at(0) + " " + w.at(1) + " " + w.at(2)] = std::stod(w.at(3));
      }
      const auto pow = Engine_Test::Read_Lines("nacl.pow");
      ASSERT_EQ(pow.size(), 13u);
      std::map<std::string, std::vector<std::string>> listed;
      for (const std::string& l : pow) {
        const std::vector<std::string> w = Words(l);
        ASSERT_EQ(w.size(), 9u) << l;
        const std::string key = w[0] + " " + w[1] + " " + w[2];
        listed[key] = w;
        const std::vector<std::string>& own_row = phase_file.at(key);
        EXPECT_EQ(w[4], own_row[3]) << l;                                 // Mult
        EXPECT_NEAR(std::stod(w[7]), std::stod(own_row[6]), 1e-3) << l;  // position
        if (key != "3 3 3" && key != "5 1 1") {
          EXPECT_EQ(w[5], "1") << l;
          EXPECT_NEAR(std::stod(w[3]), std::stod(w[4]) * f2.at(key), 2e-3 * std::stod(w[3])) << l;
        }
      }
      EXPECT_EQ(listed.at("3 3 3")[5], "2");
      EXPECT_EQ(listed.at("5 1 1")[5], "2");
      EXPECT_EQ(listed.at("3 3 3")[6], listed.at("5 1 1")[6]);
      const auto cdr = Engine_Test::Read_Lines("nacl.cdr");
      ASSERT_GT(cdr.size(), 5u);
      EXPECT_EQ(cdr[1], "CELL ");
      EXPECT_EQ(cdr[2].substr(0, 8), Format_IO::Write("(f8.4)", 5.6402f));
      EXPECT_EQ(cdr[4], "-5");  // F centred, centric at the origin
    }
  }
}

// A run with an instrumental resolution file (Res 1) leaves the phase's
// micro-structural analysis: with the isotropic size (Y) and strain (U, X)
// of the example every broadened reflection gives the same apparent size
// and maximum strain, so the averages carry no spread.
TEST_F(Final_Files, AResolutionFileRunLeavesTheMicrostructureOfThePhase) {
  Copy_Example();
  Set_Flag(Job_Line, Res, 1);
  auto lines = Engine_Test::Read_Lines("nacl.pcr");
  const auto job = std::find_if(lines.begin(), lines.end(),
                                [](const std::string& l) { return l.rfind("!Job", 0) == 0; });
  ASSERT_NE(job, lines.end());
  lines.insert(job + 3, "nacl.irf");
  // Jvi 5 (on the phase's further line) asks for the size and strain files.
  const auto nat = std::find_if(lines.begin(), lines.end(),
                                [](const std::string& l) { return l.rfind("!Nat", 0) == 0; });
  ASSERT_NE(nat, lines.end());
  std::vector<std::string> flags = Words(*(nat + 1));
  flags.back() = "1";
  std::string flag_line;
  for (const std::string& w : flags) flag_line += "   " + w;
  *(nat + 1) = flag_line;
  lines.insert(nat + 2, "   5   0   0   0   0   0   1.0000   0.0000   0.0000   0.0000   0   0   0   0");
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  Engine_Test::Write_Text_File("nacl.pcr", text);
  Engine_Test::Write_Text_File("nacl.irf",
                               "Instrumental resolution of the example\n"
                               "  0.004000 -0.002000  0.003000  0.000000  0.005000  0.000000\n"
                               "  0.004000 -0.002000  0.003000  0.000000  0.005000  0.000000\n");
  ASSERT_EQ(Run(), 0);
  const auto mic = Engine_Test::Read_Lines("nacl1.mic");
  ASSERT_GT(mic.size(), 51u + 4u);
  EXPECT_EQ(mic[0], "!  MICRO-STRUCTURAL ANALYSIS FROM KESTRANO (still under development!)");
  std::vector<double> sizes, strains;
  std::size_t i = 51;
  for (; i < mic.size() && !mic[i].empty(); ++i) {
    if (mic[i].find("<- Resolution limited") != std::string::npos) continue;
    ASSERT_GE(mic[i].size(), 184u) << mic[i];
    sizes.push_back(std::stod(mic[i].substr(90, 10)));
    strains.push_back(std::stod(mic[i].substr(100, 10)));
  }
  ASSERT_GT(sizes.size(), 5u);
  for (std::size_t j = 1; j < sizes.size(); ++j) {
    EXPECT_NEAR(sizes[j], sizes[0], 1e-3 * sizes[0]) << j;
    EXPECT_NEAR(strains[j], strains[0], 2e-3 * strains[0] + 1e-4) << j;
  }
  ASSERT_EQ(i + 3, mic.size());
  EXPECT_EQ(mic[i + 1].substr(0, 63), "  Average apparent size   and standard deviation (anisotropy): ");
  EXPECT_NEAR(std::stod(mic[i + 1].substr(63, 9)), sizes[0], 0.01 + 1e-3 * sizes[0]);
  EXPECT_LT(std::stod(mic[i + 1].substr(74, 9)), 1e-3 * sizes[0] + 0.01);
  EXPECT_EQ(mic[i + 2].substr(0, 62), "  Average maximum strain and standard deviation (anisotropy): ");
  // The size and strain along every direction are the averages of the
  // analysis; the diagrams are written beside them.
  const double size = std::stod(mic[i + 1].substr(63, 9)), strain = std::stod(mic[i + 2].substr(62, 9));
  for (const auto& [file, want] : {std::pair{"nacl_size_1.siz", size}, std::pair{"nacl_strain_1.str", strain}}) {
    const auto table = Engine_Test::Read_Lines(file);
    ASSERT_GT(table.size(), 32851u) << file;
    for (std::size_t j = table.size() - 32851; j < table.size(); j += 1009)
      EXPECT_NEAR(std::stod(table[j].substr(16, 10)), want, 1e-4 * want + 1e-4) << table[j];
  }
  // Python's struct reads each diagram: a sphere of radius 1/1.05 of the
  // half cube, 4/3 pi (30/1.05)^3 voxels.
  const fs::path reader = fs::path(ORBX_TEST_DATA_DIR) / ".." / ".." / "tools" / "final_output" /
                          "read_broadening_diagram.py";
  for (const char* file : {"nacl_size_1.bin", "nacl_strain_1.bin"}) {
    const std::vector<std::string> argv = {"/usr/bin/python3", reader.string(), file, "diagram.txt"};
    ASSERT_EQ(OS::Run_Program(argv, true), 0) << file;
    const auto read = Engine_Test::Read_Lines("diagram.txt");
    ASSERT_EQ(read.size(), 1u);
    const std::string title = file[5] == 's' && file[6] == 'i' ? "Average-Size Diagram" : " Micro-Strain Diagram";
    EXPECT_EQ(read[0].substr(0, read[0].find(" | 5 0 | ")), title + " | 04.06 | 61 61 61") << read[0];
    const std::vector<std::string> w = Words(read[0].substr(read[0].find(" | 5 0 | ") + 9));
    ASSERT_EQ(w.size(), 3u) << read[0];
    const double sphere = 4.0 / 3.0 * M_PI * std::pow(30.0 / 1.05, 3);
    EXPECT_NEAR(std::stod(w[0]), sphere, 0.01 * sphere) << read[0];
    EXPECT_LE(std::stod(w[2]), 1.0 / 1.05 + 1e-4) << read[0];
    EXPECT_GT(std::stod(w[2]), 1.0 / 1.05 - 1.0 / 30.0) << read[0];
  }
}

// A pattern of a known isotropic size (500 A) and maximum strain (10e-4)
// simulated outside the program (tools/final_output/make_size_strain_pattern.py:
// the size and strain laws in the TCH widths over an instrument given as the
// run's resolution file, Poisson counts) is refined from moved starts:
// the sample's Lorentzian size term Y and Gaussian strain term U come back
// to their generating values, the analysis file gives the size and strain
// within their deviations, every broadened reflection the same, and the
// size and strain files carry the averages along every direction.
TEST_F(Final_Files, ASimulatedSizeAndStrainAreRefinedBackByTheAnalysis) {
  const fs::path data = fs::path(ORBX_TEST_DATA_DIR) / "tests" / "data" / "size_strain";
  for (const char* f : {"sizestrain.dat", "sizestrain.irf"}) fs::copy_file(data / f, f);
  std::map<std::string, double> truth;
  for (const std::string& l : Engine_Test::Read_Lines(data / "truth.txt")) {
    const std::vector<std::string> w = Words(l);
    if (w.size() == 3 && w[0] == "value") truth[w[1]] = std::stod(w[2]);
  }
  ASSERT_EQ(truth.size(), 10u);
  std::string pcr;
  for (const std::string& l : Engine_Test::Read_Lines(Example / "nacl.pcr")) pcr += l + "\n";
  const std::pair<const char*, const char*> edits[] = {
      {"   0   7   1   0   0   0   0   0   0   0   1   0", "   0   7   1   0   0   0   0   0   0   0   1   1"},
      {"!\n!Ipr", "!\nsizestrain.irf\n!\n!Ipr"},
      {"      11    !Number", "       8    !Number"},
      {"  0.0080  81.00", "  0.0080  51.00"},
      {"   91.00  101.00  111.00", "   61.00   71.00   81.00"},
      {"   0.015600  -0.004900   0.007200   0.049000   0.010800",
       "   0.035000   0.000000   0.000000   0.000000   0.090000"},
      {"      31.000     41.000     51.000     61.000     71.000",
       "      31.000      0.000      0.000      0.000     41.000"},
      // Jvi 5 on the phase's further line: the size and strain files.
      {"   2   0   0 0.0 0.0 1.0   0   0   0   0   0      233.771   0   7   0",
       "   2   0   0 0.0 0.0 1.0   0   0   0   0   0      233.771   0   7   1\n"
       "   5   0   0   0   0   0   1.0000   0.0000   0.0000   0.0000   0   0   0   0"}};
  for (const auto& [from, to] : edits) {
    const std::size_t at = pcr.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    pcr.replace(at, std::strlen(from), to);
  }
  Engine_Test::Write_Text_File("sizestrain.pcr", pcr);
  ASSERT_EQ(OS::Run_Program({std::getenv("KESTRANOC"), "sizestrain", "sizestrain", "run"}, true), 0);
  std::map<std::string, std::pair<double, double>> refined;
  bool final_list = false;
  for (const std::string& l : Engine_Test::Read_Lines("sizestrain.out")) {
    final_list = final_list || l.find("SYMBOLIC NAMES AND FINAL VALUES") != std::string::npos;
    const std::size_t at = l.find(" ->  Parameter number "), open = l.find("( +/-");
    if (final_list && at != std::string::npos && open != std::string::npos)
      refined[Words(l.substr(at)).at(5)] = {std::stod(l.substr(open - 18, 18)),
                                            std::stod(l.substr(open + 5, 18))};
  }
  ASSERT_EQ(refined.size(), 8u);
  const auto [u, su] = refined.at("U-Cagl_ph1_pat1");
  const auto [y, sy] = refined.at("Y-cos_ph1_pat1");
  EXPECT_LE(std::abs(u - truth.at("Us")), 3 * su) << u << " +- " << su;
  EXPECT_LE(std::abs(y - truth.at("Ys")), 3 * sy) << y << " +- " << sy;
  for (const auto& [name, want] : {std::pair{"Scale_ph1_pat1", truth.at("scale")},
                                   std::pair{"Cell_A_ph1_pat1", truth.at("a")},
                                   std::pair{"Zero_pat1", truth.at("zero")}}) {
    const auto& [v, sigma] = refined.at(name);
    EXPECT_LE(std::abs(v - want), 3 * sigma) << name << " " << v << " +- " << sigma;
  }

  // The analysis: size D ~ 1/Y, strain e ~ sqrt(U), so their deviations.
  const double size = truth.at("size"), strain = truth.at("strain");
  const double s_size = size * sy / y, s_strain = 0.5 * strain * su / u;
  const auto mic = Engine_Test::Read_Lines("sizestrain1.mic");
  std::vector<double> sizes, strains;
  std::size_t i = 51;
  for (; i < mic.size() && !mic[i].empty(); ++i) {
    if (mic[i].find("<- Resolution limited") != std::string::npos) continue;
    sizes.push_back(std::stod(mic[i].substr(90, 10)));
    strains.push_back(std::stod(mic[i].substr(100, 10)));
  }
  ASSERT_GE(sizes.size(), 12u);
  for (std::size_t j = 0; j < sizes.size(); ++j) {
    EXPECT_NEAR(sizes[j], size, 3 * s_size) << j;
    EXPECT_NEAR(strains[j], strain, 3 * s_strain) << j;
    EXPECT_NEAR(sizes[j], sizes[0], 1e-3 * sizes[0]) << j;
    EXPECT_NEAR(strains[j], strains[0], 2e-3 * strains[0]) << j;
  }
  ASSERT_EQ(i + 3, mic.size());
  const double average_size = std::stod(mic[i + 1].substr(63, 9));
  const double average_strain = std::stod(mic[i + 2].substr(62, 9));
  EXPECT_NEAR(average_size, size, 3 * s_size);
  EXPECT_NEAR(average_strain, strain, 3 * s_strain);
  for (const auto& [file, want] : {std::pair{"sizestrain_size_1.siz", average_size},
                                   std::pair{"sizestrain_strain_1.str", average_strain}}) {
    const auto table = Engine_Test::Read_Lines(file);
    ASSERT_GT(table.size(), 32851u) << file;
    for (std::size_t j = table.size() - 32851; j < table.size(); j += 1013)
      EXPECT_NEAR(std::stod(table[j].substr(16, 10)), want, 1e-4 * want + 1e-3) << table[j];
  }
}

// A file of the run that cannot be opened stops the run with a message
// naming it, exits non-zero and replaces none of the older files.
// A special reflection's own shift, refined: its five values are read into
// the phase's slots after the phase parameters, and the reflection list must
// find the reflection and look its values up there. Started 0.05 degrees
// off (half a width), the shift of (2 0 0) goes back to the data's zero.
TEST_F(Final_Files, ASpecialReflectionsShiftIsRefinedBackToTheData) {
  Copy_Example();
  auto lines = Engine_Test::Read_Lines("nacl.pcr");
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string l = lines[i];
    if (i > 0 && lines[i - 1].rfind("!Nat Dis", 0) == 0) {
      l.back() = '1';  // More
      l += "\n!Jvi Jdi Hel Sol Mom Ter  Brind   RMua   RMub   RMuc   Jtyp  Nsp_Ref Ph_Shift N_Domains"
           "\n   0   0   0   0   0   0  1.0000 0.0000 0.0000 0.0000   0      1       0      0";
    }
    if (l.find("!Number of refined parameters") != std::string::npos)
      l = "      12    !Number of refined parameters";
    text += l + "\n";
    if (i > 1 && lines[i - 2].rfind("!  Pref1", 0) == 0)
      text += "! Special reflections: h k l nvk  D-HG^2 Code D-HL Code Shift Code Del_U Code Del_Y Code\n"
              "   2   0   0   0   0.0  0.0  0.0  0.0  0.05 121.0  0.0  0.0  0.0  0.0\n";
  }
  Engine_Test::Write_Text_File("nacl.pcr", text);
  ASSERT_EQ(Run(), 0) << Engine_Test::Log_Tail("run.log");

  // The last listing of the special reflections: value and sigma of the shift.
  double shift = 1e9, sigma = 0.0;
  for (const std::string& l : Engine_Test::Read_Lines("nacl.out"))
    if (const auto w = Words(l); w.size() == 14 && w[0] == "2" && w[1] == "0" && w[3] == "0")
      shift = std::stod(w[8]), sigma = std::stod(w[9]);
  ASSERT_GT(sigma, 0.0);
  EXPECT_LT(std::abs(shift), 4.0 * sigma);
  EXPECT_LT(std::abs(shift), 0.01);
  // The rewritten control file carries the refined shift and its code.
  bool kept = false;
  for (const std::string& l : Engine_Test::Read_Lines("nacl.pcr"))
    if (const auto w = Words(l); w.size() == 14 && w[0] == "2" && w[9] == "121.000")
      kept = std::abs(std::stod(w[8]) - shift) < 1e-5;
  EXPECT_TRUE(kept);
}

TEST_F(Final_Files, AnOutputThatCannotBeOpenedStopsTheRunAndNamesIt) {
  Copy_Example();
  Set_Flag(Output_Line, Fou, 1);
  Set_Flag(Output_Line, Ppl, 2);
  Engine_Test::Write_Text_File("nacl.bac", "older background\n");
  fs::create_directory("nacl.fou");  // where the Fourier file would go
  EXPECT_NE(Run(), 0);
  const auto log = Engine_Test::Read_Lines("run.log");
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& l) {
    return l.find("nacl.fou") != std::string::npos;
  }));
  EXPECT_TRUE(fs::is_directory("nacl.fou"));
  // The background file written before the failure is not left in place
  // of the older one.
  EXPECT_EQ(Engine_Test::Read_Lines("nacl.bac"), std::vector<std::string>{"older background"});
}

}  // namespace
