// The per-reflection outputs of a finished run: the listing's reflection
// tables in each of their twelve layouts, with a header before every 60
// rows and the Ioc rule for the reflections of the second wavelength.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/data_model/phase_slot.h"
#include "engine/final_output/final_output.h"
#include "engine/least_squares/least_squares.h"
#include "engine/profiles/profiles.h"
#include "engine/results/agreement.h"
#include "engine/run/front_end_state.h"
#include "engine/tests/support/calculation_fixture.h"
#include "engine/tests/support/engine_test_support.h"
#include "engine/tests/support/simulated_examples.h"
#include "text_math/format_io.h"

namespace {

using namespace Data_Model;

const std::string Data_Dir = std::string(ORBX_TEST_DATA_DIR) + "/tests/data/";

class Reflection_Outputs : public Engine_Test::Quiet_Test<> {
 protected:
  Engine_Test::Scratch_Directory scratch;
  void SetUp() override {
    const Engine_Test::Simulated_Pattern s =
        Engine_Test::Read_Simulated_Pattern(Data_Dir + "simulated_nacl_noisy.txt");
    ASSERT_FALSE(s.y.empty());
    Engine_Test::Build_Simulated_Example(s, 1);
    // Two cycles give the calculated pattern and the widths of every
    // reflection.
    Global().NCY = 2;
    int abnormal = 0, n = Global().NREF_Count;
    Least_Squares::Lsq_Cycles(abnormal, n);
    ASSERT_EQ(abnormal, 0);
    Phase(1).Phase_Title = "NaCl";
    int r = 0;
    Final_Output::Weight_Fractions(Data_Model::Records(), 1, r);
    reflections = r;
  }
  int reflections = 0;
  // The listing lines of the phase's table after its banner.
  std::vector<std::string> Table(const Final_Output::Phase_Agreement& a) {
    Engine_Test::Unit_Capture listing(7);
    Final_Output::Write_Reflection_Table(Data_Model::Records(), 1, 1, a);
    return listing.Lines();
  }
};

std::size_t Count(const std::vector<std::string>& lines, const std::string& start) {
  return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
    return l.rfind(start, 0) == 0;
  }));
}

// Every layout, chosen by the profile function, the propagation vectors,
// Jbt 10 and the unit: its header and its first three rows, against the
// file of the layouts.
TEST_F(Reflection_Outputs, EachOfTheTwelveLayoutsHasItsHeaderAndColumns) {
  struct Case {
    const char* name;
    int npr, nvk, jbt, unit, layout;
  } cases[] = {
      {"T1", 7, 1, 0, X_Unit::Time_Of_Flight, 0}, {"T2", 7, 1, 0, X_Unit::Two_Theta, 1},
      {"T3", 9, 0, 10, X_Unit::Time_Of_Flight, 2}, {"T4", 7, 0, -10, X_Unit::Two_Theta, 3},
      {"T5", 9, 0, 0, X_Unit::Time_Of_Flight, 4}, {"T6", 7, 0, 0, X_Unit::Two_Theta, 5},
      {"S1", 11, 1, 0, X_Unit::Two_Theta, 6},     {"S2", 11, 0, 10, X_Unit::Two_Theta, 7},
      {"S3", 11, 0, 0, X_Unit::Two_Theta, 8},     {"O1", 5, 2, 0, X_Unit::Two_Theta, 9},
      {"O2", 5, 0, 10, X_Unit::Two_Theta, 10},    {"O3", 6, 0, 0, X_Unit::Two_Theta, 11},
  };
  std::vector<std::string> got;
  for (const Case& c : cases) {
    EXPECT_EQ(Final_Output::Reflection_Table_Layout(c.npr, c.nvk != 0, std::abs(c.jbt) == 10,
                                                     c.unit == X_Unit::Time_Of_Flight),
              c.layout)
        << c.name;
    const Final_Output::Phase_Agreement a =
        Final_Output::Reflection_Agreement(Data_Model::Records(), 1, 1, reflections);
    ASSERT_GE(a.reflections.size(), 3u);
    Final_Output::Phase_Agreement three = a;
    three.reflections.resize(3);
    Phase_Record& ph = Phase(1);
    Phase_Pattern_Record& pp = Phase_Pattern(1, 1);
    Pattern_Record& pr = Pattern(1);
    const int npr = pp.Npr, nvk = ph.Nvk, jbt = ph.JBT, unit = pr.IXUNIT;
    pp.Npr = c.npr;
    ph.Nvk = c.nvk;
    ph.JBT = c.jbt;
    pr.IXUNIT = c.unit;
    ph.Kvec_Values(1, 1) = 0.5f;
    ph.Kvec_Values(1, 3) = -0.25f;
    for (int i = 0; i < 3; ++i) Arrays().IHKL(three.reflections[static_cast<std::size_t>(i)].X, 1) = c.nvk ? 1 : 0;
    const std::vector<std::string> t = Table(three);
    pp.Npr = npr;
    ph.Nvk = nvk;
    ph.JBT = jbt;
    pr.IXUNIT = unit;
    got.push_back(std::string("== ") + c.name);
    got.insert(got.end(), t.begin(), t.end());
  }
  const std::vector<std::string> want = Engine_Test::Read_Lines(Data_Dir + "reflection_tables.txt");
  // ORBX_GOLDEN_DIR names a directory that receives the lines written.
  if (const char* dir = std::getenv("ORBX_GOLDEN_DIR"); dir != nullptr && want != got) {
    std::ofstream o(std::string(dir) + "/reflection_tables.txt");
    for (const std::string& l : got) o << l << '\n';
  }
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], want[i]) << i;
}

// 130 rows show three headers, before rows 1, 61 and 121; with Ioc 1 the
// reflections of the second wavelength are neither listed nor counted,
// with Ioc 2 they are; Ioc 0 keeps the banner alone.
TEST_F(Reflection_Outputs, HeadersEverySixtyRowsAndTheIocRule) {
  const Final_Output::Phase_Agreement a =
      Final_Output::Reflection_Agreement(Data_Model::Records(), 1, 1, reflections);
  ASSERT_FALSE(a.reflections.empty());
  int second = 0;
  for (const auto& r : a.reflections)
    second += Profiles::Decode_Reflection(Arrays().IREFS(r.X, 1)).wavelength == 2;
  Final_Output::Phase_Agreement many;
  while (many.reflections.size() < 130) many.reflections.insert(many.reflections.end(), a.reflections.begin(), a.reflections.end());
  many.reflections.resize(130);
  int second_in_many = 0;
  for (const auto& r : many.reflections)
    second_in_many += Profiles::Decode_Reflection(Arrays().IREFS(r.X, 1)).wavelength == 2;
  const std::string header = "   No.  Code     H   K   L  Mult     Hw         2theta";
  struct Case {
    int ioc;
    std::size_t rows;
  } cases[] = {{0, 0}, {1, 130 - static_cast<std::size_t>(second_in_many)}, {2, 130}};
  for (const Case& c : cases) {
    Pattern(1).IPC = c.ioc;
    const std::vector<std::string> t = Table(many);
    EXPECT_EQ(Count(t, " Pattern#  1 Phase No:   1 Phase name: "), 1u) << c.ioc;
    std::size_t rows = 0, headers = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
      if (t[i].rfind(header, 0) == 0) {
        ++headers;
        // The header comes before rows 1, 61, 121.
        ASSERT_LT(i + 2, t.size());
        EXPECT_EQ(std::stoi(t[i + 2].substr(1, 6)), static_cast<int>(60 * (headers - 1) + 1));
      } else if (t[i].size() > 20 && t[i][0] == ' ' && t[i].find_first_not_of(' ') < 8 &&
                 std::isdigit(static_cast<unsigned char>(t[i][6]))) {
        ++rows;
      }
    }
    EXPECT_EQ(rows, c.rows) << c.ioc;
    EXPECT_EQ(headers, (c.rows + 59) / 60) << c.ioc;
  }
  EXPECT_GT(second, 0);  // the example has a second wavelength
}

// A profile-matching phase leaves its own reflection file: intensities for
// Jbt 2, moduli for Jbt -2; with Rpa 2 the .sav block of the pattern lists
// the reflections inside the extraction range and ends with -100.
TEST_F(Reflection_Outputs, AProfileMatchingPhaseWritesItsReflectionFileAndTheSavBlock) {
  Run_Services::Front_End().pcr_code = "pm";
  Pattern(1).Th1_TOF1 = 30.0f;
  Pattern(1).Th2_TOF2 = 60.0f;
  Global().JCIL = 2;
  for (const int jbt : {2, -2}) {
    Phase(1).JBT = jbt;
    Final_Output::Open_Reflection_Files(Data_Model::Records(), 1);
    const Final_Output::Phase_Agreement a =
        Final_Output::Reflection_Agreement(Data_Model::Records(), 1, 1, reflections);
    Final_Output::Write_Reflection_Files(Data_Model::Records(), 1, 1, a);
    Final_Output::Close_Pattern_Reflection_Files(Data_Model::Records(), 1);
    const auto lines = Engine_Test::Read_Lines("pm1.hkl");
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0].rfind(" Pattern#  1 Phase No:   1 NaCl                 Lambda:  1.540560 CELL:", 0), 0u)
        << lines[0];
    EXPECT_NE(lines[1].find("  <-- The number of effective reflections may be lower"),
              std::string::npos);
    std::size_t i = 2, in_range = 0;
    for (const auto& r : a.reflections) {
      if (Profiles::Decode_Reflection(Arrays().IREFS(r.X, 1)).wavelength != 1) continue;
      ASSERT_LT(i, lines.size());
      const float want = jbt == 2 ? std::max(r.I0 / r.D, 1.0e-6f)
                                  : std::sqrt(std::abs(Arrays().FF(r.X, 1) / r.D));
      EXPECT_NEAR(std::stod(lines[i].substr(17, 15)), std::max(want, 0.001f), 6e-4) << lines[i];
      const float sigma = jbt == 2 ? r.sigma_i : r.sigma_f;
      EXPECT_NEAR(std::stod(lines[i].substr(32, 15)), std::max(sigma, 0.002f), 6e-4) << lines[i];
      const float pos = Arrays().REFS(r.X, 2, 1);
      in_range += pos >= 30.0f && pos <= 60.0f;
      ++i;
    }
    EXPECT_EQ(i, lines.size());
    const auto sav = Engine_Test::Read_Lines("pm.sav");
    // Appended block by block: the header lines, the rows, -100.
    ASSERT_GE(sav.size(), 3u);
    EXPECT_EQ(sav.back(), "-100");
    const std::size_t block = in_range + 3;
    EXPECT_EQ(sav.size(), jbt == 2 ? block : 2 * block);
    EXPECT_EQ(sav[sav.size() - block + 1], Format_IO::Write("(2i8,f8.2)", 1, 0, 0.0f));
  }
}

// The observed shares of every reflection at once, each over the whole
// pattern (windows of several pieces of points, the peak in one of them),
// on 1, 3 and 4 threads: the sums of each reflection alone, to the bit.
TEST_F(Reflection_Outputs, SharesOfManyReflectionsAtOnceAreThoseOfEachAlone) {
  const int npts = Pattern(1).NPTS;
  ASSERT_GT(npts, 4096);
  const float threshold = 1e-6f * Pattern(1).YMAX;
  std::vector<Agreement::Share_Request> requests;
  std::vector<Agreement::Observed_Share> alone;
  for (int X = 1; X <= reflections; ++X) {
    const Agreement::Reflection_Window w =
        Agreement::Reflection_Window_Of(Records(), 1, X, Phase_Pattern(1, 1).Npr, true);
    // The window as it is, and the whole pattern.
    for (const auto& [first, last] : {std::pair{w.first, w.last}, std::pair{1, npts}}) {
      requests.push_back(
          {.t = X, .first = first, .last = last, .tan_t = w.tan_t, .tan_2t = w.tan_2t});
      alone.push_back(Agreement::Observed_Share_Of(Records(), 1, X, first, last, w.tan_t, w.tan_2t,
                                                   threshold, true));
    }
  }
  ASSERT_GE(requests.size(), 20u);
  int reached = 0;
  for (const Agreement::Observed_Share& s : alone) reached += s.w > 0.0 && s.a != 0.0;
  EXPECT_GE(reached, static_cast<int>(requests.size()) / 2);
  const auto bits = [](const Agreement::Observed_Share& s) {
    return std::vector<std::uint64_t>{std::bit_cast<std::uint64_t>(s.w),
                                      std::bit_cast<std::uint64_t>(s.a),
                                      std::bit_cast<std::uint64_t>(s.s)};
  };
  for (const char* threads : {"1", "3", "4"}) {
    const Engine_Test::Env_Setting count{"KESTRANO_THREADS", threads};
    const std::vector<Agreement::Observed_Share> together =
        Agreement::Observed_Shares_Of(Data_Model::Records(), 1, requests, threshold, true);
    ASSERT_EQ(together.size(), requests.size());
    for (std::size_t e = 0; e < requests.size(); ++e)
      EXPECT_EQ(bits(together[e]), bits(alone[e]))
          << "reflection " << requests[e].t << " over " << requests[e].first << ".."
          << requests[e].last << " on " << threads << " threads";
  }
}

// The micro-structural analysis of three reflections of given widths
// against tools/final_output/microstructure_reference.py (integral
// breadths by numerical integration of the profiles): two broadened ones
// of the same apparent size and strain, and one resolution limited that
// enters neither average.
TEST_F(Reflection_Outputs, TheMicrostructureFileAgreesWithItsIndependentReference) {
  Run_Services::Front_End().pcr_code = "mic";
  const Final_Output::Phase_Agreement all =
      Final_Output::Reflection_Agreement(Data_Model::Records(), 1, 1, reflections);
  Final_Output::Phase_Agreement a;
  for (const auto& r : all.reflections)
    if (a.reflections.size() < 3 &&
        Profiles::Decode_Reflection(Arrays().IREFS(r.X, 1)).wavelength == 1)
      a.reflections.push_back(r);
  ASSERT_EQ(a.reflections.size(), 3u);
  const float given[3][8] = {{30.0f, 0.12f, 0.5f, 2.98f, 0.10f, 0.05f, 0.06f * 0.06f, 0.02f},
                             {60.0f, 0.15f, 0.6f, 1.54f, 0.12f, 0.07f, 0.07f * 0.07f, 0.03f},
                             {80.0f, 0.16f, 0.4f, 1.20f, 0.13f, 0.01f, 0.08f * 0.08f, 0.02f}};
  Dynamic_Arrays& A = Arrays();
  for (int i = 0; i < 3; ++i) {
    const int X = a.reflections[static_cast<std::size_t>(i)].X;
    const float* g = given[i];
    A.REFS(X, 2, 1) = g[0];
    A.REFS(X, 1, 1) = g[1];
    A.GAM(X, 1) = g[2];
    A.REFS(X, 4, 1) = g[3];
    A.HALFG(X, 1) = g[4];
    A.HALFL(X, 1) = g[5];
    A.GGI(X, 1) = g[6];
    A.CCI(X, 1) = g[7];
    A.SPEC_REF(X, 1) = false;
  }
  auto& v = Phase_Pattern(1, 1).Phase_Values;
  v[Phase_Slot::U] = 0.01f;
  v[Phase_Slot::X] = 0.02f;
  v[Phase_Slot::Y] = 0.03f;
  v[Phase_Slot::GauSiz] = 0.004f;
  v[Phase_Slot::Lorentz_Strain] = 0.0f;
  Pattern(1).Lambda1 = 1.54056f;
  Pattern(1).IRESO = 1;
  Final_Output::Write_Microstructure_File(Data_Model::Records(), 1, 1, a);
  const auto lines = Engine_Test::Read_Lines("mic1.mic");
  ASSERT_GE(lines.size(), 51u + 3u);
  EXPECT_EQ(lines[0], "!  MICRO-STRUCTURAL ANALYSIS FROM KESTRANO (still under development!)");
  EXPECT_EQ(lines[3].size(), 21u + 512u);
  EXPECT_EQ(lines[50].substr(0, 10), "!    s=1/d");
  EXPECT_EQ(lines[50].size(), 191u);

  const auto ref = Engine_Test::Read_Lines(Data_Dir + "microstructure_reference.txt");
  ASSERT_EQ(ref.size(), 5u);
  const auto numbers = [](const std::string& l) {
    std::istringstream in(l);
    std::string kind;
    in >> kind;
    std::vector<double> v;
    for (double x; in >> x;) v.push_back(x);
    return v;
  };
  const auto field = [](const std::string& l, std::size_t at, std::size_t w) {
    return std::stod(l.substr(at, w));
  };
  for (int i = 0; i < 2; ++i) {
    const std::string& l = lines[51 + static_cast<std::size_t>(i)];
    const std::vector<double> r = numbers(ref[1 + static_cast<std::size_t>(i)]);
    ASSERT_EQ(r.size(), 12u);
    for (std::size_t j = 0; j < 9; ++j)
      EXPECT_NEAR(field(l, 10 * j, 10), r[j], 2e-4 + 5e-4 * std::abs(r[j])) << i << " " << j << l;
    EXPECT_NEAR(field(l, 90, 10), r[9], 5e-4 * r[9]) << l;    // size
    EXPECT_NEAR(field(l, 100, 10), r[10], 5e-4 * r[10]) << l;  // strain
    EXPECT_NEAR(field(l, 174, 10), r[11], 5e-4 * r[11]) << l;  // beta TCH
  }
  const std::string& limited = lines[53];
  EXPECT_NE(limited.find(" <- Resolution limited"), std::string::npos) << limited;
  const std::vector<double> r = numbers(ref[3]);
  for (std::size_t j = 0; j < 7; ++j) EXPECT_NEAR(field(limited, 8 * j, 8), r[j], 6e-5) << j;
  // The averages of the two broadened reflections only.
  const std::vector<double> avg = numbers(ref[4]);
  ASSERT_GE(lines.size(), 57u);
  EXPECT_EQ(lines[54], "");
  EXPECT_EQ(lines[55].substr(0, 63), "  Average apparent size   and standard deviation (anisotropy): ");
  EXPECT_NEAR(std::stod(lines[55].substr(63, 9)), avg[0], 0.01 + 5e-4 * avg[0]);
  EXPECT_NEAR(std::stod(lines[55].substr(74, 9)), avg[1], 0.02);
  EXPECT_EQ(lines[56].substr(0, 62), "  Average maximum strain and standard deviation (anisotropy): ");
  EXPECT_NEAR(std::stod(lines[56].substr(62, 9)), avg[2], 5e-4 * avg[2]);
  EXPECT_NEAR(std::stod(lines[56].substr(73, 9)), avg[3], 2e-3);

  // A negative GauSiz is a width all the same: the sizes of +0.004.
  v[Phase_Slot::GauSiz] = -0.004f;
  Final_Output::Write_Microstructure_File(Data_Model::Records(), 1, 1, a);
  const auto negative = Engine_Test::Read_Lines("mic1.mic");
  ASSERT_GE(negative.size(), 53u);
  for (std::size_t j = 51; j < 53; ++j)
    EXPECT_EQ(negative[j].substr(90, 10), lines[j].substr(90, 10)) << negative[j];
  v[Phase_Slot::GauSiz] = 0.004f;
  // Jvi 5: the size and strain files along every direction, constant for
  // the isotropic model (the size that of the analysis lines), and their
  // diagrams, spheres of radius 1/1.05 of the half cube.
  Phase(1).Jvi = 5;
  Final_Output::Write_Microstructure_File(Data_Model::Records(), 1, 1, a);
  Phase(1).Jvi = 0;
  for (const char* file : {"mic_size_1.siz", "mic_strain_1.str"}) {
    const auto table = Engine_Test::Read_Lines(file);
    ASSERT_GT(table.size(), 32851u) << file;
    const std::size_t first = table.size() - 32851;
    EXPECT_EQ(table[first - 1], " " + std::string(92, '-')) << file;
    EXPECT_EQ(table[first].substr(0, 16), "    0.00    0.00");
    EXPECT_EQ(table.back().substr(0, 16), "   90.00  360.00");
    const double v0 = std::stod(table[first].substr(16, 10));
    for (std::size_t i = first; i < table.size(); i += 997)
      EXPECT_NEAR(std::stod(table[i].substr(16, 10)), v0, 2e-4 * v0 + 1e-4) << table[i];
    if (file[4] == 's' && file[5] == 'i') {
      // The size of the analysis lines (size broadening only, any direction).
      EXPECT_NEAR(v0, std::stod(lines[51].substr(90, 10)), 1e-3 * v0);
      EXPECT_EQ(table[0], "  FILE containing size/correlation length (Angstroms) along any direction in space");
    } else {
      EXPECT_EQ(table[0], "  FILE containing strain along any direction in space");
    }
  }
  for (const char* file : {"mic_size_1.bin", "mic_strain_1.bin"}) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    constexpr std::size_t Density = 61 * 61 * 61 * 4;
    ASSERT_GT(bytes.size(), 85u + 297u + 652u + 28u + 56u + 8u + Density) << file;
    EXPECT_EQ(bytes.substr(0, 80), file[4] == 's' && file[5] == 'i'
                                       ? Data_Model::Padded_To_Width("Average-Size Diagram", 80)
                                       : Data_Model::Padded_To_Width(" Micro-Strain Diagram", 80));
    EXPECT_EQ(bytes.substr(80, 5), "04.06");
    const std::size_t base = bytes.size() - Density;
    const auto rho = [&](int i, int j, int k) {
      float v = 0;
      std::memcpy(&v, bytes.data() + base + ((static_cast<std::size_t>(i) * 61 + j) * 61 + k) * 4, 4);
      return v;
    };
    // The range block before the map: 5.0 and 0.0.
    float range[2];
    std::memcpy(range, bytes.data() + base - 8, 8);
    EXPECT_EQ(range[0], 5.0f);
    EXPECT_EQ(range[1], 0.0f);
    // Radius 1/1.05 = 28.57 voxels from the centre (30, 30, 30).
    for (const auto& [i, j, k, inside] : {std::tuple{30, 30, 30, true}, std::tuple{30, 30, 58, true},
                                          std::tuple{30, 30, 59, false}, std::tuple{30, 30, 2, true},
                                          std::tuple{30, 30, 1, false}, std::tuple{58, 30, 30, true},
                                          std::tuple{30, 1, 30, false}, std::tuple{50, 50, 50, false},
                                          std::tuple{46, 46, 46, true}})
      EXPECT_EQ(rho(i, j, k), inside ? 5.0f : 0.0f) << file << " " << i << " " << j << " " << k;
  }

  // Observed widths equal to the instrumental ones: not resolution
  // limited, and the sample's total breadth is 0 rather than undefined.
  {
    const int X = a.reflections[0].X;
    A.GGI(X, 1) = A.HALFG(X, 1) * A.HALFG(X, 1);
    A.CCI(X, 1) = A.HALFL(X, 1);
    Final_Output::Write_Microstructure_File(Data_Model::Records(), 1, 1, a);
    const auto equal = Engine_Test::Read_Lines("mic1.mic");
    ASSERT_GE(equal.size(), 52u);
    EXPECT_EQ(equal[51].find("Resolution limited"), std::string::npos) << equal[51];
    EXPECT_EQ(equal[51].substr(174, 10), "    0.0000") << equal[51];
    for (const std::string& l : equal) {
      EXPECT_EQ(l.find("nan"), std::string::npos) << l;
      EXPECT_EQ(l.find("NaN"), std::string::npos) << l;
    }
    A.GGI(X, 1) = given[0][6];
    A.CCI(X, 1) = given[0][7];
  }

  // Ioc 0: the header, no reflection line, and neither average.
  Pattern(1).IPC = 0;
  Final_Output::Write_Microstructure_File(Data_Model::Records(), 1, 1, a);
  const auto none = Engine_Test::Read_Lines("mic1.mic");
  ASSERT_EQ(none.size(), 51u + 10u);
  EXPECT_EQ(none[52], "  Average apparent size cannot be calculated (no size broadening)! ");
  EXPECT_EQ(none[57], "  Average apparent strain cannot be calculated! ");
  EXPECT_EQ(none[59], "                    (2) No strain parameter has been refined");
  // A time-of-flight pattern: the one header line only, the broadened
  // reflections writing nothing.
  Pattern(1).IPC = 1;
  Pattern(1).IXUNIT = X_Unit::Time_Of_Flight;
  Pattern(1).Lambda1 = 0.0f;  // no wavelength: nothing divides by it
  Phase_Pattern(1, 1).Npr = Profile::Tof_Btb_Gauss;
  for (const auto& r : a.reflections) Arrays().HALFG(r.X, 1) = 1.0f;  // sigma^2
  Final_Output::Write_Microstructure_File(Data_Model::Records(), 1, 1, a);
  const auto tof = Engine_Test::Read_Lines("mic1.mic");
  ASSERT_GE(tof.size(), 1u);
  EXPECT_EQ(tof[0], "!   Microstructural analysis not available at present for T.O.F.");
  for (std::size_t i = 1; i < tof.size(); ++i) {
    EXPECT_NE(tof[i].find(" <- Resolution limited"), std::string::npos) << tof[i];
    EXPECT_EQ(tof[i].find("*"), std::string::npos) << tof[i];
  }
}

}  // namespace
