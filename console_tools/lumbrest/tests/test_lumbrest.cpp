// Lumbrest: the satellite lists of known k that our script writes are
// indexed by the generating k in every list kind, as numpy's brute-force
// search of the same grid finds; the reader's conversions and failures; the
// ranked list and its ties; the program's names and status.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "console_tools/lumbrest/lumbrest.h"

namespace {

namespace fs = std::filesystem;
using namespace Lumbrest;

struct Reference {
  std::string name;
  Vec3 k;
  int harmonic;
  char centring;
  float r_numpy;
  Vec3 k_numpy;
};

std::vector<Reference> References() {
  std::ifstream in(std::string(LUMBREST_TESTS) + "/data/brute_force.txt");
  std::vector<Reference> v;
  for (std::string l; std::getline(in, l);) {
    if (l.empty() || l[0] == '#') continue;
    std::istringstream s(l);
    Reference r;
    s >> r.name >> r.k[0] >> r.k[1] >> r.k[2] >> r.harmonic >> r.centring >> r.r_numpy >>
        r.k_numpy[0] >> r.k_numpy[1] >> r.k_numpy[2];
    v.push_back(r);
  }
  return v;
}

// k1 = ±k2 plus a vector of the parent reciprocal lattice.
bool Equivalent(const Vec3& k1, const Vec3& k2, char centring) {
  for (int sign : {1, -1}) {
    int h[3];
    bool whole = true;
    for (int a = 0; a < 3; ++a) {
      const float d = k1[static_cast<std::size_t>(a)] -
                      static_cast<float>(sign) * k2[static_cast<std::size_t>(a)];
      h[a] = static_cast<int>(std::lround(d));
      whole = whole && std::abs(d - static_cast<float>(h[a])) < 2e-3f;
    }
    if (!whole) continue;
    if (centring == 'C' && (h[0] + h[1]) % 2 != 0) continue;
    return true;
  }
  return false;
}

struct Search_Run {
  bool ok = false;
  std::string listing, terminal;
  Lumbrest_State state;
};

Search_Run Run_Text(const std::string& text) {
  Search_Run r;
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  std::ostringstream L, T;
  r.ok = Read_Lumbrest_Text(lines, r.state, L, T);
  if (r.ok) Search_K_Vectors(r.state, L, T);
  r.listing = L.str();
  r.terminal = T.str();
  return r;
}

std::string File_Text(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(LumbrestSearch, KnownVectorsRankFirstInEveryListKind) {
  const std::vector<Reference> refs = References();
  ASSERT_EQ(refs.size(), 6u);
  for (const Reference& ref : refs) {
    // numpy's brute force of the same grid finds the generating k.
    EXPECT_TRUE(Equivalent(ref.k_numpy, ref.k, ref.centring)) << ref.name;
    for (const char* kind : {"_2theta.cfl", "_dstar.cfl", "_q.cfl", "_d.cfl", "_tof.cfl", ".sat"}) {
      SCOPED_TRACE(ref.name + kind);
      const Search_Run r =
          Run_Text(File_Text(fs::path(LUMBREST_TESTS) / "data" / (ref.name + kind)));
      ASSERT_TRUE(r.ok) << r.terminal;
      ASSERT_GT(r.state.Accepted_Count, 0) << r.terminal;
      const Vec3 best = r.state.Best_K[0];
      EXPECT_TRUE(Equivalent(best, ref.k, ref.centring))
          << best[0] << " " << best[1] << " " << best[2];
      EXPECT_LT(r.state.Best_R[0], 0.05f);
      EXPECT_NEAR(r.state.Best_R[0], ref.r_numpy, 0.05f);
      EXPECT_NE(r.listing.find(" =>  Best R-factor:"), std::string::npos);
      if (ref.harmonic != 0) {
        EXPECT_NE(r.listing.find("     and its harmonic of order  3"), std::string::npos);
      }
    }
  }
}

// The same satellites among the structure's own peaks, as users' lists
// hold them: the peaks at parent positions (k = 0) are set aside, named
// with their parents, and the generating k is found from the others.
TEST(LumbrestSearch, NuclearPeaksAmongTheSatellitesAreSetAside) {
  std::ifstream in(std::string(LUMBREST_TESTS) + "/data/nuclear_peaks.txt");
  std::map<std::string, std::vector<float>> aside;
  for (std::string l; std::getline(in, l);) {
    if (l.empty() || l[0] == '#') continue;
    std::istringstream s(l);
    std::string name;
    int n = 0;
    s >> name >> n;
    for (int i = 0; i < n; ++i) {
      float t = 0;
      s >> t;
      aside[name].push_back(t);
    }
  }
  const std::vector<Reference> refs = References();
  ASSERT_EQ(aside.size(), refs.size());
  for (const Reference& ref : refs) {
    SCOPED_TRACE(ref.name);
    const std::string text =
        File_Text(fs::path(LUMBREST_TESTS) / "data" / (ref.name + "_mixed.sat"));
    const Search_Run r = Run_Text(text);
    ASSERT_TRUE(r.ok) << r.terminal;
    const auto& expected = aside[ref.name];
    ASSERT_FALSE(expected.empty());
    char head[96];
    std::snprintf(head, sizeof head,
                  " => Peaks at parent positions (k = 0), set aside as nuclear:%3d",
                  static_cast<int>(expected.size()));
    const std::size_t at = r.listing.find(head);
    ASSERT_NE(at, std::string::npos) << r.listing;
    // Each set-aside peak by its 2theta, in the order of the list.
    std::size_t from = at;
    for (float t : expected) {
      char x[16];
      std::snprintf(x, sizeof x, "%12.3f", t);
      from = r.listing.find(x, from);
      EXPECT_NE(from, std::string::npos) << t;
    }
    ASSERT_GT(r.state.Accepted_Count, 0) << r.terminal;
    const Vec3 best = r.state.Best_K[0];
    EXPECT_TRUE(Equivalent(best, ref.k, ref.centring))
        << best[0] << " " << best[1] << " " << best[2];
    EXPECT_LT(r.state.Best_R[0], 0.05f);
  }
  // A list of nothing but nuclear peaks stays whole: its vector is k = 0.
  const Search_Run k0 = Run_Text("CELL 5 6 7 90 90 90\nK_COMMENSURATE\nD*_LIST 2\n0.142857\n0.2\n");
  ASSERT_TRUE(k0.ok);
  EXPECT_EQ(k0.listing.find("set aside as nuclear"), std::string::npos);
  EXPECT_EQ(k0.state.N_Obs, 2);
}

TEST(LumbrestSearch, ObliqueCentredCellReachesEveryParent) {
  // beta = 110 degrees: the parents of large |h| are in the box.
  const Search_Run r = Run_Text(File_Text(fs::path(LUMBREST_TESTS) / "data" / "mono.sat"));
  ASSERT_TRUE(r.ok);
  const float smax = r.state.Dstar_Obs[static_cast<std::size_t>(r.state.N_Obs - 1)];
  int hmax = 0, kmax = 0, lmax = 0;
  for (const auto& H : r.state.Parent_Hkl) {
    hmax = std::max(hmax, H[0]);
    kmax = std::max(kmax, H[1]);
    lmax = std::max(lmax, H[2]);
  }
  EXPECT_GE(hmax, static_cast<int>(smax * 9.8f));
  EXPECT_GE(kmax, static_cast<int>(smax * 5.6f));
  EXPECT_GE(lmax, static_cast<int>(smax * 7.1f));
  EXPECT_NE(r.listing.find(
                " => A probable solution is the special kvector ks =(  0.5000  0.0000  0.5000)"),
            std::string::npos);
}

std::string Wide_Window_Input(char centring) {
  return std::string("CELL 5 6 7 90 90 90\nSPGR ") + centring +
         "\nK_COMMENSURATE\nCWTOL 1.0 170\nNSOL 100\nD*_LIST 1\n0.05\n";
}

TEST(LumbrestSearch, SpecialVectorsTriedByCentring) {
  struct Case {
    char centring;
    int tried;
  };
  for (const Case c : {Case{'P', 76}, Case{'C', 90}, Case{'F', 90}}) {
    const Search_Run r = Run_Text(Wide_Window_Input(c.centring));
    ASSERT_TRUE(r.ok) << r.terminal;
    int solutions = 0;
    for (std::size_t p = r.terminal.find("     Solution:"); p != std::string::npos;
         p = r.terminal.find("     Solution:", p + 1))
      ++solutions;
    EXPECT_EQ(solutions, c.tried) << c.centring;
    // (0,0,0) is tried first.
    EXPECT_NE(r.terminal.find("     Solution:       1 k =( 0.0000 0.0000 0.0000)"),
              std::string::npos);
  }
}

TEST(LumbrestSearch, ParentsStopAtTheLimitWithAMessage) {
  const Search_Run r = Run_Text("CELL 50 50 50 90 90 90\nK_COMMENSURATE\nD*_LIST 1\n1.0\n");
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.state.N_Parents, Max_Parents);
  EXPECT_NE(r.terminal.find(" => The parent reflections were cut at  50000"), std::string::npos);
  // With a harmonic the limit halves, so that both sets fit.
  const Search_Run h =
      Run_Text("CELL 50 50 50 90 90 90\nHARMONIC 2\nK_COMMENSURATE\nD*_LIST 1\n1.0\n");
  EXPECT_EQ(h.state.N_Parents, Max_Parents / 2);
}

TEST(LumbrestInput, EveryListKindGivesTheSameWindow) {
  struct Case {
    const char* list;
  };
  for (const char* list :
       {"2THETA_LIST 1\n60.0\n", "D*_LIST 1\n1.0\n", "Q_LIST 1\n6.2831855\n", "d_list 1\n1.0\n"}) {
    SCOPED_TRACE(list);
    Lumbrest_State s;
    std::ostringstream L, T;
    std::vector<std::string> lines = {"cell 5 5 5 90 90 90"};
    std::istringstream in(list);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_TRUE(Read_Lumbrest_Text(lines, s, L, T)) << T.str();
    EXPECT_NEAR(s.Dstar_Obs[0], 1.0f, 1e-6f);
    EXPECT_NEAR(s.Dstar_Err[0], 0.0045345f, 2e-7f);
    EXPECT_NEAR(s.X_Obs[0], 60.0f, 1e-4f);
  }
}

TEST(LumbrestInput, ListsAreOrderedByTheirEnds) {
  const Search_Run r = Run_Text("CELL 5 5 5 90 90 90\nK_COMMENSURATE\n2THETA_LIST 3\n30\n20\n10\n");
  EXPECT_LT(r.state.Dstar_Obs[0], r.state.Dstar_Obs[2]);
  const Search_Run d = Run_Text("CELL 5 5 5 90 90 90\nK_COMMENSURATE\nD_LIST 3\n1\n2\n3\n");
  EXPECT_LT(d.state.Dstar_Obs[0], d.state.Dstar_Obs[2]);
  // Keywords in any case; the title in upper case; SPGR's first letter.
  const Search_Run t = Run_Text(
      "title Mixed Case\nSpGr c 2/m\ncell 5 5 5 90 90 90\nK_COMMENSURATE\nd*_list 1\n0.3\n");
  EXPECT_EQ(t.state.Title_Text, "MIXED CASE");
  EXPECT_EQ(t.state.Lattice_Code, 5);
}

TEST(LumbrestInput, BadInputsGiveTheirMessages) {
  std::string many = "CELL 5 5 5 90 90 90\n2THETA_LIST 81\n";
  for (int i = 0; i < 81; ++i) many += std::to_string(10 + i) + "\n";
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"2THETA_LIST 1\n10\n", " => No unit cell parameters have been provided!"},
      {"TITLE x\n", " => No unit cell parameters have been provided!"},
      {"CELL 5 5 5 90 90 90\n", " => No list of satellite peak positions has been provided!"},
      {"CELL 5 5 x 90 90 90\n2THETA_LIST 1\n10\n", " => Error reading the cell parameters"},
      {"TITLE t\nCELL 5 5 5 90000 90 90\nD*_LIST 1\n0.3\n",
       " => The cell angles give no cell volume (CELL at line 2)"},
      {"CELL 5 5 5 120 120 120\nD*_LIST 1\n0.3\n",
       " => The cell angles give no cell volume (CELL at line 1)"},
      {"CELL 5 5 5 90 90 200\nD*_LIST 1\n0.3\n",
       " => The cell angles give no cell volume (CELL at line 1)"},
      {"CELL 5 5 5 90 90 90\nHARMONIC two\n", " => Error reading the HARMONIC value"},
      {"CELL 5 5 5 90 90 90\nQ_LIST n\n", " => Error reading the number of observation in Q_LIST"},
      {"CELL 5 5 5 90 90 90\nK_RANGE 0 1 0\n", " => Error reading the k-vectors range values"},
      {"CELL 5 5 5 90 90 90\nK_DIV 10 x 10\n",
       " => Error reading number of divisions of k-vector ranges"},
      {many, " => Too many satellite peaks in 2THETA_LIST: 81 (at most 80)"},
      {"CELL 5 5 5 90 90 90\nNSOL 6001\n",
       " => The number of solutions NSOL must be 1 to 6000 (line 2)"},
      {"CELL 5 5 5 90 90 90\n2THETA_LIST 3\n10\n20\n",
       " => Error reading peak 3 of 2THETA_LIST at line 5 (end of file)"},
      {"CELL 5 5 5 90 90 90\n2THETA_LIST 2\n10\nabc\n",
       " => Error reading peak 2 of 2THETA_LIST at line 4"},
      {"CELL 5 5 5 90 90 90\nTOF_LIST 1\n1000\n",
       " => Peak 1 of TOF_LIST at line 3 gives no positive d*"},
      {"CELL 5 5 5 90 90 90\nK_DIV 0 10 10\nD*_LIST 1\n0.3\n",
       " => The number of divisions of a k-vector range must be at least 1 (K_DIV at line 2)"},
      {"CELL 5 5 5 90 90 90\nK_RANGE 0 1 0 1 0 1\nK_DIV 100000 100000 100000\nD*_LIST 1\n0.3\n",
       " => The k-vector grid of K_DIV has more than 100000000 points (line 3)"},
      {"CELL 5 5 5 90 90 90\nK_DIV 10 x 10\nD*_LIST 1\n0.3\n",
       " => Error reading number of divisions of k-vector ranges (line 2)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const Search_Run r = Run_Text(c.text);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.terminal.find(c.message), std::string::npos) << r.terminal;
    EXPECT_EQ(r.listing, "");
  }
}

TEST(LumbrestRanking, TiesAndTheUnusedValue) {
  Lumbrest_State s;
  s.Solutions_Kept = 4;
  s.Best_R.assign(4, Unused_R);
  s.Best_K.assign(4, Vec3{0, 0, 0});
  float best = Unused_R;
  Insert_Solution(s, 5, {1, 0, 0}, false, best);
  Insert_Solution(s, 5, {2, 0, 0}, false, best);  // strict: after the first
  EXPECT_EQ(s.Best_K[0][0], 1);
  EXPECT_EQ(s.Best_K[1][0], 2);
  Insert_Solution(s, 5, {3, 0, 0}, true, best);  // inclusive: first
  EXPECT_EQ(s.Best_K[0][0], 3);
  EXPECT_EQ(s.Best_K[1][0], 1);
  Insert_Solution(s, 7, {4, 0, 0}, false, best);
  Insert_Solution(s, 7, {5, 0, 0}, false, best);  // the list is full: 5 drops out
  EXPECT_EQ(s.Best_K[3][0], 4);
  Insert_Solution(s, 31, {6, 0, 0}, true, best);  // above 30: never kept
  for (const Vec3& k : s.Best_K) EXPECT_NE(k[0], 6);
  EXPECT_EQ(best, 5);
  // An R of exactly 30 enters only as the first, by the inclusive rule.
  Lumbrest_State t;
  t.Solutions_Kept = 2;
  t.Best_R.assign(2, Unused_R);
  t.Best_K.assign(2, Vec3{0, 0, 0});
  float b = Unused_R;
  Insert_Solution(t, 30, {1, 1, 1}, false, b);
  EXPECT_EQ(t.Best_K[0][0], 0);
  Insert_Solution(t, 30, {1, 1, 1}, true, b);
  EXPECT_EQ(t.Best_K[0][0], 1);
}

TEST(LumbrestRanking, AWindowKeepsTheFirstTwentyFour) {
  Lumbrest_State s;
  s.N_Obs = 1;
  s.Dstar_Obs[0] = 1.0f;
  s.Dstar_Err[0] = 0.1f;
  for (int j = 0; j < 30; ++j)
    s.Dstar_Calc[static_cast<std::size_t>(j)] = 1.05f - 0.001f * static_cast<float>(j);
  s.Dstar_Calc[29] = 1.0f;  // the closest lies beyond the 24th
  ASSERT_TRUE(Match_Satellites(s, 30, 1));
  EXPECT_EQ(s.Match.N_Match[0], 24);
  EXPECT_EQ(s.Match.Match_Index[0][23], 23);
  EXPECT_NEAR(Satellite_R_Factor(s, 1), 100.0f * (1.05f - 0.023f - 1.0f), 1e-3f);
  s.Dstar_Calc[0] = 5;
  EXPECT_FALSE(Match_Satellites(s, 1, 1));
}

// Whole runs of the program refusing what it cannot search: the terminal
// names the line of the file, or the name given, and the run exits 1.
TEST(LumbrestProgram, RefusalsNameTheLineOrTheName) {
  const fs::path dir = fs::temp_directory_path() / ("lumbrest_refusals_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "data");
  struct Case {
    std::string argument;
    std::string text;  // of the argument's file, when not empty
    std::string line;  // of the terminal
  };
  const Case cases[] = {
      {"zero.sat", "TITLE t\nCELL 0 5 5 90 90 90\nD*_LIST 1\n0.3\n",
       " => The cell parameters must be positive (CELL at line 2)"},
      {"div.sat", "CELL 5 5 5 90 90 90\n! grid\nK_DIV 10 0 10\nD*_LIST 1\n0.3\n",
       " => The number of divisions of a k-vector range must be at least 1 (K_DIV at line 3)"},
      {"data/", "", " => The input file name data/.cfl names a folder or no file at all"},
      {".", "", " => The input file name . names a folder or no file at all"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    if (!c.text.empty()) std::ofstream(dir / c.argument) << c.text;
    const std::string command = "cd '" + dir.string() + "' && '" + LUMBREST_PROGRAM + "' '" +
                                c.argument + "' < /dev/null > term.txt 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::string term = File_Text(dir / "term.txt");
    EXPECT_NE(term.find(c.line + "\n"), std::string::npos) << term;
  }
  fs::remove_all(dir);
}

TEST(LumbrestProgram, NamesFromTheArgumentAndTheStatus) {
  const fs::path dir = fs::temp_directory_path() / ("lumbrest_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path here = fs::current_path();
  fs::current_path(dir);
  fs::copy_file(fs::path(LUMBREST_TESTS) / "data" / "mono.sat", "run1.sat");
  fs::copy_file(fs::path(LUMBREST_TESTS) / "data" / "mono_dstar.cfl", "run2.cfl");
  std::ostringstream T;
  std::istringstream enter("\n");
  char prog[] = "lumbrest";
  char a1[] = "run1.sat";
  char* argv1[] = {prog, a1, nullptr};
  EXPECT_EQ(Lumbrest_Main(2, argv1, enter, T), 0);
  EXPECT_NE(File_Text("run1.kup").find("                  Total CPU-Time "), std::string::npos);
  // The plotter's list of satellites and nuclear peaks: the run sets the
  // two nuclear peaks aside and finds k = (1/2, 0, 1/2).
  fs::copy_file(fs::path(LUMBREST_TESTS) / "data" / "mono_mixed.sat", "mixed.sat");
  char a0[] = "mixed.sat";
  char* argv0[] = {prog, a0, nullptr};
  std::istringstream enter0("\n");
  EXPECT_EQ(Lumbrest_Main(2, argv0, enter0, T), 0);
  const std::string mixed = File_Text("mixed.kup");
  EXPECT_NE(mixed.find(" => Peaks at parent positions (k = 0), set aside as nuclear:  2"),
            std::string::npos)
      << mixed;
  EXPECT_NE(mixed.find("                                   k  = (  0.5000  0.0000  0.5000) "),
            std::string::npos)
      << mixed;
  char a2[] = "run2";
  char* argv2[] = {prog, a2, nullptr};
  std::istringstream enter2("\n");
  EXPECT_EQ(Lumbrest_Main(2, argv2, enter2, T), 0);
  EXPECT_TRUE(fs::exists("run2.kup"));
  // Blank answers at both prompts: lumbrest.cfl, which is missing.
  std::istringstream answers("\n\n\n");
  std::ostringstream T3;
  char* argv3[] = {prog, nullptr};
  EXPECT_EQ(Lumbrest_Main(1, argv3, answers, T3), 1);
  EXPECT_NE(T3.str().find(" => Warning! ... File not found! "), std::string::npos);
  EXPECT_NE(T3.str().find(" => Some error has been found "), std::string::npos);
  EXPECT_NE(T3.str().find(" => The input file lumbrest.cfl does not exist"), std::string::npos);
  EXPECT_FALSE(fs::exists("lumbrest.kup"));  // no input, no listing
  // An older listing stays when the input is missing.
  std::ofstream("gone.kup") << "an older listing\n";
  char a6[] = "gone";
  char* argv6[] = {prog, a6, nullptr};
  std::istringstream enter6("\n");
  EXPECT_EQ(Lumbrest_Main(2, argv6, enter6, T3), 1);
  EXPECT_EQ(File_Text("gone.kup"), "an older listing\n");
  // A point in a folder's name: the argument is read as it stands, and the
  // listing is named from the text before that first point.
  fs::create_directories("sub.v2");
  fs::copy_file(fs::path(LUMBREST_TESTS) / "data" / "mono_dstar.cfl", "sub.v2/beside");
  char a7[] = "sub.v2/beside";
  char* argv7[] = {prog, a7, nullptr};
  std::istringstream enter7("\n");
  EXPECT_EQ(Lumbrest_Main(2, argv7, enter7, T3), 0);
  EXPECT_TRUE(fs::exists("sub.kup"));
  EXPECT_FALSE(fs::exists("sub.v2/beside.kup"));
  // A listing that cannot be written is told, and the run exits 1.
  fs::create_directories("folder.kup");
  fs::copy_file(fs::path(LUMBREST_TESTS) / "data" / "mono_dstar.cfl", "folder.cfl");
  char a8[] = "folder";
  char* argv8[] = {prog, a8, nullptr};
  std::istringstream enter8("\n");
  std::ostringstream T8;
  EXPECT_EQ(Lumbrest_Main(2, argv8, enter8, T8), 1);
  EXPECT_NE(T8.str().find(" => The output file folder.kup cannot be written: "), std::string::npos)
      << T8.str();
  // The end of the input at the prompts and at the final Enter ends the run.
  std::istringstream none("");
  std::ostringstream T4;
  EXPECT_EQ(Lumbrest_Main(1, argv3, none, T4), 1);
  // A file the reader refuses, under a name with a blank: the terminal says
  // why, and the listing holds what the reading wrote before it stopped.
  std::ofstream("no peaks.sat") << "CELL 5 5 5 90 90 90\n";
  char a5[] = "no peaks.sat";
  char* argv5[] = {prog, a5, nullptr};
  std::istringstream enter5("\n");
  std::ostringstream T5;
  EXPECT_EQ(Lumbrest_Main(2, argv5, enter5, T5), 1);
  const std::string why = " => No list of satellite peak positions has been provided!\n"
                          " => In the input file no peaks.sat\n";
  EXPECT_NE(T5.str().find(why + " => Some error has been found \n"), std::string::npos) << T5.str();
  EXPECT_TRUE(fs::exists("no peaks.kup"));
  EXPECT_EQ(File_Text("no peaks.kup").find(" => Some error has been found"), std::string::npos);
  EXPECT_EQ(File_Text("no peaks.kup").find(" => In the input file"), std::string::npos);
  fs::current_path(here);
  fs::remove_all(dir);
}

}  // namespace
