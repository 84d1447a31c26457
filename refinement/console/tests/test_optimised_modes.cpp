// KestranoC on the bundled NaCl example in each optimised calculation mode
// (Opt 1) beside the same run in the general mode (Opt 0): every profile
// function and job type the modes take, with and without asymmetry, gives
// the same profile file and the same numbers in the listing.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "console/tests/support/refined_values.h"
#include "engine/tests/support/engine_test_support.h"
#include "os/os.h"
#include "text_math/format_io.h"

namespace {

using Console_Test::Log_Tail;

const std::filesystem::path Example_Dir = std::filesystem::path(ORBX_TEST_DATA_DIR) / "examples" / "nacl";
// The two-phase example of the benchmarks.
const std::filesystem::path Two_Phase_Dir =
    std::filesystem::path(ORBX_TEST_DATA_DIR) / ".." / ".." / "bench" / "data";

struct Mode_Case {
  const char* name;
  int job, npr, jbt;
  float shape1, asylim;
  std::array<float, 4> asy;
  float sl, dl;
  const char* mode;  // the mode the set-up lists for Opt 1
  bool size_model = false;  // a size model (1, along c)
};

// The example's control file with the case's job, profile, phase kind,
// shape, asymmetry and Opt flag.
std::string Control_File(const Mode_Case& m, bool opt) {
  const auto f = [](const char* format, auto... v) { return Format_IO::Write(format, v...); };
  std::vector<std::string> lines = Engine_Test::Read_Lines(Example_Dir / "nacl.pcr");
  std::string t;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string l = lines[i];
    const std::string before = i > 0 ? lines[i - 1] : "";
    if (before.rfind("!Job Npr", 0) == 0)
      l = f("(19i4)", m.job, m.npr, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, opt ? 1 : 0, 0);
    else if (before.rfind("! Lambda1", 0) == 0)
      l = f("(a,f8.2,a)", " 1.540560 1.544390  0.50000   70.000 10.0000  0.8000  0.0000", m.asylim,
            "    0.0000  0.0000");
    else if (before.rfind("!Nat Dis", 0) == 0)
      l = f("(a,i4,a,i4,a)", "   2   0   0 0.0 0.0 1.0", m.jbt, "   0   0   0   0      233.771   0", m.npr,
            "   0");
    else if (before.rfind("!  Scale", 0) == 0)
      l = f("(a,f9.4,a)", "  0.011500", m.shape1, "   0.00000   0.00000   0.00000   0.00000       0");
    else if (before.rfind("!NCY", 0) == 0)
      l = "  2" + l.substr(3);  // two cycles: data of X-rays taken as neutrons drift further
    else if (before.rfind("!  Pref1", 0) == 0)
      l = f("(8f9.5)", 0.0f, 0.0f, m.asy[0], m.asy[1], m.asy[2], m.asy[3], m.sl, m.dl);
    else if (before.rfind("!       U", 0) == 0 && m.size_model)
      l = l.substr(0, l.size() - 1) + "1";
    // The example refines 1 scale, 2 cell, 3-7 U V W X Y, 8 zero, 9-11
    // background; profile matching holds the scale and Y does not enter
    // profiles 5 and 12: the others are numbered on.
    const auto code = [&](int number) {
      const bool matching = m.jbt == 2 || m.jbt == -2, no_y = m.npr != 7;
      if ((matching && number == 1) || (no_y && number == 7)) return 0.0f;
      const int before_it = (matching && number > 1 ? 1 : 0) + (no_y && number > 7 ? 1 : 0);
      return 10.0f * static_cast<float>(number - before_it) + 1.0f;
    };
    const int refined = 11 - (m.jbt == 2 || m.jbt == -2 ? 1 : 0) - (m.npr != 7 ? 1 : 0);
    if (l.find("!Number of refined parameters") != std::string::npos)
      l = f("(i8,a)", refined, "    !Number of refined parameters");
    else if (before.rfind("!  Zero", 0) == 0)
      l = f("(a,f7.2,a)", "  0.0080", code(8), "  0.00000   0.00  0.00000   0.00 0.000000    0.00   0");
    else if (before.rfind("  440.00", 0) == 0)
      l = f("(3f8.2,a)", code(9), code(10), code(11), "  0.00  0.00  0.00");
    else if (before.rfind("  0.011500", 0) == 0)
      l = f("(f12.5,a)", code(1), "     0.000     0.000     0.000     0.000     0.000");
    else if (before.rfind("   0.015600", 0) == 0)
      l = f("(5f11.3,a)", code(3), code(4), code(5), code(6), code(7), "      0.000      0.000");
    else if (before.rfind("   5.644200", 0) == 0)
      l = f("(3f11.5,a)", code(2), code(2), code(2), "    0.00000    0.00000    0.00000");
    t += l + "\n";
    // The size model's axis follows the asymmetry codes.
    if (m.size_model && i > 1 && lines[i - 2].rfind("!  Pref1", 0) == 0)
      t += "   0.00000   0.00000   1.00000\n";
  }
  return t;
}

// The listing without what differs between two runs of other names and
// modes: the files, dates, times and the lines of the calculation mode.
std::vector<std::string> Listing_Numbers(const std::string& file, const std::string& code) {
  std::vector<std::string> out;
  bool after_modes = false;  // the blank line that ends the list of modes
  for (const std::string& l : Engine_Test::Read_Lines(file)) {
    const bool blank_after = after_modes && l == " ";
    after_modes = l.find("Calculation mode") != std::string::npos;
    if (blank_after || l.find(code) != std::string::npos || l.find("Date") != std::string::npos ||
        l.find("Time") != std::string::npos || l.find("CPU") != std::string::npos ||
        l.find("minutes") != std::string::npos || l.find("optimization") != std::string::npos ||
        l.find("Optimizations") != std::string::npos || l.find("Calculation mode") != std::string::npos)
      continue;
    out.push_back(l);
  }
  return out;
}

// Modes 1 and 5 write the lines of a negative width as list-directed
// records in words a little different from the general routine's: a line
// of theirs (its layout checked: the record's blank, nine significant
// digits in 16 columns, the phase in 11, a blank before each number and
// the text after it) in the general words and (A, F8.3, A, I4, A).
std::string General_Width_Texts(const std::string& l) {
  static const std::regex list_directed(
      "^ ( => (Square of FWHM\\(G\\) < 0|Lorentzian FWHM <0) at 2theta: ) ( *[0-9.]+) {4} "
      "( for phase no\\. ) ( *[0-9]+) (  Fixing to (HG|HL)=1\\.0e-10)$");
  std::smatch m;
  if (l.find("Fixing to H") == std::string::npos) return l;
  if (!std::regex_match(l, m, list_directed) || m[3].length() != 12 || m[5].length() != 11) return "?" + l;
  std::string text = m[1];
  if (const auto at = text.find("FWHM <0"); at != std::string::npos) text.replace(at, 7, "FWHM < 0");
  return Format_IO::Write("(a,f8.3,a,i4,a)", text, std::stof(m[3]), m[4].str(), std::stoi(m[5]),
                          " -> Fixing to " + m[7].str() + "=1.0e-10");
}

bool Has_Line(const std::string& file, const std::string& text) {
  for (const std::string& l : Engine_Test::Read_Lines(file))
    if (l.find(text) != std::string::npos) return true;
  return false;
}

class Optimised_Modes : public ::testing::Test {
 protected:
  Engine_Test::Scratch_Directory scratch;
  Engine_Test::Env_Setting installation{"KESTRANO", std::nullopt};

  static int Run(const std::string& code, const Mode_Case& m, bool opt) {
    std::filesystem::copy_file(Example_Dir / "nacl.dat", code + ".dat",
                               std::filesystem::copy_options::overwrite_existing);
    Engine_Test::Write_Text_File(code + ".pcr", Control_File(m, opt));
    return OS::Run_Program({std::getenv("KESTRANOC"), code, code, code + "_run"}, true);
  }
};

TEST_F(Optimised_Modes, EveryProfileAndJobTypeOfTheModesGivesTheGeneralResults) {
  const std::array<float, 4> none{}, asy{0.08f, 0.02f, 0.01f, 0.005f};
  const Mode_Case cases[] = {
      {"tch_xrays", 0, 7, 0, 0.0f, 0.0f, none, 0.0f, 0.0f, "PV_XRAYS"},
      {"tch_neutrons", 1, 7, 0, 0.0f, 0.0f, none, 0.0f, 0.0f, "PV_NEUTRONS_N"},
      {"tch_asymmetry", 0, 7, 0, 0.0f, 60.0f, asy, 0.0f, 0.0f, "PV_XRAYS"},
      {"tch_axial", 0, 7, 0, 0.0f, 60.0f, none, 0.02f, 0.01f, "PV_XRAYS"},
      {"tch_matching", 0, 7, 2, 0.0f, 0.0f, none, 0.0f, 0.0f, "PV_XRAYS"},
      {"tch_matching_neutrons", 1, 7, -2, 0.0f, 0.0f, none, 0.0f, 0.0f, "PV_NEUTRONS_N"},
      {"pv_xrays", 0, 5, 0, 0.4f, 0.0f, none, 0.0f, 0.0f, "CM_XRAYS"},
      {"pv_neutrons", 1, 5, 0, 0.4f, 0.0f, none, 0.0f, 0.0f, "CM_NEUTRONS_N"},
      {"pv_asymmetry", 0, 5, 0, 0.4f, 60.0f, asy, 0.0f, 0.0f, "CM_XRAYS"},
      {"pv_matching", 0, 5, 2, 0.4f, 0.0f, none, 0.0f, 0.0f, "CM_XRAYS"},
      {"apv_axial", 0, 12, 0, 0.4f, 60.0f, none, 0.02f, 0.01f, "CM_XRAYS"},
      {"apv_neutrons", 1, 12, 0, 0.4f, 60.0f, asy, 0.02f, 0.01f, "CM_NEUTRONS_N"},
      {"tch_size", 0, 7, 0, 0.0f, 60.0f, asy, 0.02f, 0.01f, "CM_PSEUDO_VOIGT", true},
  };
  for (const Mode_Case& m : cases) {
    SCOPED_TRACE(m.name);
    const std::string general = std::string(m.name) + "_g", fast = std::string(m.name) + "_f";
    // A run whose refined values outgrow a field of the control file keeps
    // the file, writes the values beside it and exits with 1: the two modes
    // end alike, normally or so.
    const int general_status = Run(general, m, false), fast_status = Run(fast, m, true);
    ASSERT_EQ(fast_status, general_status) << Log_Tail(fast + "_run.log");
    ASSERT_TRUE(
        general_status == 0 ||
        (general_status == 1 &&
         Has_Line(general + ".out", general + ".pcr is kept as it was; the new values are in")))
        << Log_Tail(general + "_run.log");
    EXPECT_TRUE(Has_Line(general + ".out", " => No optimization for routine tasks"));
    EXPECT_TRUE(Has_Line(fast + ".out", std::string(" => Calculation mode for patter#:   1  ") + m.mode));
    EXPECT_EQ(Engine_Test::Read_Lines(fast + ".prf"), Engine_Test::Read_Lines(general + ".prf"));
    const auto a = Listing_Numbers(general + ".out", general), b = Listing_Numbers(fast + ".out", fast);
    ASSERT_GT(a.size(), 200u);
    ASSERT_EQ(b.size(), a.size());
    const std::string mode = m.mode;
    const bool own_texts = mode.rfind("CM_", 0) == 0 && mode != "CM_PSEUDO_VOIGT";
    for (std::size_t i = 0; i < a.size(); ++i) {
      EXPECT_EQ(own_texts ? General_Width_Texts(b[i]) : b[i], a[i]) << i;
      if (b[i].find("Fixing to H") != std::string::npos) {
        EXPECT_EQ(b[i].find(" -> Fixing") == std::string::npos, own_texts) << b[i];
      }
    }
  }
}

// The two-phase example (NaCl and MgO, 20 000 points) in each mode the
// set-up's rule gives it: the case's job and profile for both phases, and
// for CM_PSEUDO_VOIGT a size model on NaCl; three cycles (one with neutrons,
// whose intensities the X-ray counts do not fit: the cell runs away after
// it).  Profiles 5 and 12 do not take Y: its code goes and the later ones
// move down.
struct Two_Phase_Case {
  const char* name;
  int job, npr;
  bool size_model;
  const char* mode;
};

std::string Two_Phase_Control_File(const Two_Phase_Case& m, bool opt) {
  const auto f = [](const char* format, auto... v) { return Format_IO::Write(format, v...); };
  const std::vector<std::string> lines =
      Engine_Test::Read_Lines(Two_Phase_Dir / "nacl_mgo_20000.pcr");
  const auto tokens = [](const std::string& l) {
    std::vector<std::string> t;
    std::istringstream in(l);
    for (std::string w; in >> w;) t.push_back(w);
    return t;
  };
  const auto joined = [](const std::vector<std::string>& t) {
    std::string l;
    for (const std::string& w : t) l += "  " + w;
    return l;
  };
  const std::map<std::string, std::string> without_y = {
      {"71.000", "0.000"},        {"81.00", "71.00"},         {"91.00", "81.00"},
      {"101.00", "91.00"},        {"111.00", "101.00"},       {"121.00000", "111.00000"},
      {"131.00000", "121.00000"}};
  const bool no_y = m.npr != 7;
  int phase = 0;
  std::string t;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string l = lines[i];
    const std::string before = i > 0 ? lines[i - 1] : "";
    const std::string two_before = i > 1 ? lines[i - 2] : "";
    if (before.rfind("!Job Npr", 0) == 0) {
      l = f("(19i4)", m.job, m.npr, 2, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, opt ? 1 : 0, 0);
    } else if (before.rfind("!NCY", 0) == 0) {
      l = (m.job == 1 ? "  1" : "  3") + l.substr(3);
    } else if (before.rfind("!Nat Dis", 0) == 0) {
      ++phase;
      std::vector<std::string> w = tokens(l);
      w[13] = std::to_string(m.npr);
      l = joined(w);
    } else if (before.rfind("!  Scale", 0) == 0 && no_y) {
      std::vector<std::string> w = tokens(l);
      w[1] = "0.4000";
      l = joined(w);
    } else if (before.rfind("!       U", 0) == 0 && m.size_model && phase == 1) {
      std::vector<std::string> w = tokens(l);
      w.back() = "1";
      l = joined(w);
    } else if (l.find("!Number of refined parameters") != std::string::npos && no_y) {
      l = "      12    !Number of refined parameters";
    } else if (no_y && l.rfind("!", 0) != 0 && l.find('.') != std::string::npos) {
      std::vector<std::string> w = tokens(l);
      bool changed = false;
      for (std::string& x : w)
        if (const auto it = without_y.find(x); it != without_y.end()) x = it->second, changed = true;
      if (changed) l = joined(w);
    }
    t += l + "\n";
    // The size model's axis follows the asymmetry codes of the phase.
    if (m.size_model && phase == 1 && two_before.rfind("!  Pref1", 0) == 0)
      t += "   0.00000   0.00000   1.00000\n";
  }
  return t;
}

TEST_F(Optimised_Modes, TheTwoPhaseExampleInEachModeGivesTheGeneralResults) {
  const Two_Phase_Case cases[] = {
      {"two_pv_xrays", 0, 7, false, "PV_XRAYS"},
      {"two_pv_neutrons", 1, 7, false, "PV_NEUTRONS_N"},
      {"two_pv_size", 0, 7, true, "CM_PSEUDO_VOIGT"},
      {"two_xrays", 0, 5, false, "CM_XRAYS"},
      {"two_neutrons", 1, 5, false, "CM_NEUTRONS_N"},
  };
  for (const Two_Phase_Case& m : cases) {
    SCOPED_TRACE(m.name);
    const std::string general = std::string(m.name) + "_g", fast = std::string(m.name) + "_f";
    for (const auto& [code, opt] : {std::pair{general, false}, {fast, true}}) {
      std::filesystem::copy_file(Two_Phase_Dir / "nacl_mgo_20000.dat", code + ".dat",
                                 std::filesystem::copy_options::overwrite_existing);
      Engine_Test::Write_Text_File(code + ".pcr", Two_Phase_Control_File(m, opt));
      ASSERT_EQ(OS::Run_Program({std::getenv("KESTRANOC"), code, code, code + "_run"}, true), 0)
          << Log_Tail(code + "_run.log");
    }
    EXPECT_TRUE(Has_Line(fast + ".out", std::string(" => Calculation mode for patter#:   1  ") + m.mode));
    EXPECT_FALSE(Has_Line(fast + ".out", "Fixing to H"));
    EXPECT_EQ(Engine_Test::Read_Lines(fast + ".prf"), Engine_Test::Read_Lines(general + ".prf"));
    const auto a = Listing_Numbers(general + ".out", general), b = Listing_Numbers(fast + ".out", fast);
    ASSERT_GT(a.size(), 200u);
    ASSERT_EQ(b.size(), a.size());
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(b[i], a[i]) << i;
  }
}

}  // namespace
