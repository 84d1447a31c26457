// Whole refinements of simulated patterns with counting noise (made
// independently by tools/refinement_examples/make_simulated_examples.py):
// the cycles from perturbed starts back to the generating values within
// their deviations, then the final outputs; the agreement factors of the
// listing against the same definitions evaluated on the profile file's
// columns, and the weight fractions of a two-phase pattern.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/control_file/control_file.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/final_output/final_output.h"
#include "engine/least_squares/least_squares.h"
#include "engine/profiles/profiles.h"
#include "engine/results/pattern_files.h"
#include "engine/rigid_bodies/rigid_bodies.h"
#include "engine/run/front_end_state.h"
#include "engine/run/reading_errors.h"
#include "engine/run/run_fault.h"
#include "engine/run_driver/run_driver.h"
#include "engine/run_services/run_files.h"
#include "engine/run_services/run_observer.h"
#include "engine/run_setup/run_conditions.h"
#include "engine/tests/support/calculation_fixture.h"
#include "engine/tests/support/engine_test_support.h"
#include "engine/tests/support/simulated_examples.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"

namespace {

using namespace Data_Model;

using Engine_Test::Example_Numbers;
using Engine_Test::Simulated_Pattern;

Simulated_Pattern Read_Simulated(const std::string& name) {
  const Simulated_Pattern s =
      Engine_Test::Read_Simulated_Pattern(std::string(ORBX_TEST_DATA_DIR) + "/tests/data/" + name);
  EXPECT_FALSE(s.y.empty()) << name;
  return s;
}

class Refinement_Run_Test : public Engine_Test::Quiet_Test<> {
 protected:
  Engine_Test::Scratch_Directory scratch;
  Engine_Test::Env_Setting installation{"KESTRANO", std::nullopt};

  static void Refine_And_Finish() {
    int abnormal = 0, n = Global().NREF_Count;
    Least_Squares::Lsq_Cycles(abnormal, n);
    ASSERT_EQ(abnormal, 0);
    Final_Output::Final_Output(Data_Model::Records(), NPHT);
  }
  // |value - want| within `k` standard deviations of parameter `number`.
  static void Expect_Within(const char* what, double value, double want, int number,
                            double k = 3.0) {
    const double sigma = Arrays().SVALX(number);
    EXPECT_GT(sigma, 0.0) << what;
    EXPECT_LE(std::abs(value - want), k * sigma)
        << what << ": " << value << " vs " << want << " sigma " << sigma;
  }
};

// The tabbed profile file's columns: x, Yobs, Ycal (with background).
struct Columns {
  std::vector<double> yobs, ycal;
};
Columns Read_Prf(const std::string& name) {
  const auto lines = Engine_Test::Read_Lines(name);
  Columns c;
  std::size_t n = 0;
  while (n < lines.size() && lines[n].rfind(" 2Theta", 0) != 0) ++n;
  for (++n; n < lines.size(); ++n) {
    const std::string& s = lines[n];
    if (s.substr(12, 37) == "\t        \t        \t        \t        \t") break;
    c.yobs.push_back(std::stod(s.substr(13, 8)));
    c.ycal.push_back(std::stod(s.substr(22, 8)));
  }
  return c;
}

TEST_F(Refinement_Run_Test, ANoisyPatternRefinesBackToItsGeneratingValues) {
  const Simulated_Pattern s = Read_Simulated("simulated_nacl_noisy.txt");
  const Example_Numbers n = Engine_Test::Build_Simulated_Example(s, 1);
  Engine_Test::Unit_Capture listing(7), summary(8);
  Refine_And_Finish();
  const Pattern_Record& pr = Pattern(1);
  const auto& v = Phase_Pattern(1, 1).Phase_Values;
  Expect_Within("a", Phase_Pattern(1, 1).Cell_Constants[1], s.values.at("a1"), n.metric[0] + 0);
  Expect_Within("scale", v[1], s.values.at("scale1"), n.scale[0]);
  Expect_Within("U", v[3], s.values.at("U"), n.u);
  Expect_Within("V", v[4], s.values.at("V"), n.v);
  Expect_Within("W", v[5], s.values.at("W"), n.w);
  Expect_Within("X", v[15], s.values.at("X"), n.x);
  Expect_Within("Y", v[16], s.values.at("Y"), n.y);
  Expect_Within("zero", pr.GLB_Value[1], s.values.at("zero"), n.zero);
  Expect_Within("bck0", pr.GLB_Value[14], s.values.at("bck0"), n.b0);
  Expect_Within("bck1", pr.GLB_Value[15], s.values.at("bck1"), n.b1);
  Expect_Within("bck2", pr.GLB_Value[16], s.values.at("bck2"), n.b2);
  // With Poisson noise the fit reaches chi-squared near 1.
  EXPECT_NEAR(pr.Agreement.All.Chi2, 1.0f, 0.1f);

  // Rp, Rwp, Rexp and chi-squared from the profile file's columns, with
  // the variances of the counts (max(1, Yobs)) and N - P of the listing.
  const Columns c = Read_Prf("sim.prf");
  ASSERT_EQ(static_cast<int>(c.yobs.size()), pr.NPTS);
  double sum_dif = 0, sum_obs = 0, sum_w_res = 0, sum_w_obs = 0;
  for (std::size_t i = 0; i < c.yobs.size(); ++i) {
    const double w = 1.0 / std::max(1.0, c.yobs[i]), r = c.yobs[i] - c.ycal[i];
    sum_dif += std::abs(r);
    sum_obs += c.yobs[i];
    sum_w_res += w * r * r;
    sum_w_obs += w * c.yobs[i] * c.yobs[i];
  }
  const double np = pr.NPTS - Global().NREF_Count;
  const double rp = 100 * sum_dif / sum_obs, rwp = 100 * std::sqrt(sum_w_res / sum_w_obs);
  const double rexp = 100 * std::sqrt(np / sum_w_obs), chi2 = (rwp / rexp) * (rwp / rexp);
  EXPECT_NEAR(pr.Agreement.All.Rp, rp, 2e-3 * rp);
  EXPECT_NEAR(pr.Agreement.All.Rwp, rwp, 2e-3 * rwp);
  EXPECT_NEAR(pr.Agreement.All.Rexp, rexp, 2e-3 * rexp);
  EXPECT_NEAR(pr.Agreement.All.Chi2, chi2, 4e-3 * chi2);
  // The summary of the last cycle lists them, with the phase's results.
  const auto lines = summary.Lines();
  const auto has = [&](const std::string& t) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(t) != std::string::npos; });
  };
  EXPECT_TRUE(has(" ==> RESULTS OF REFINEMENT:"));
  EXPECT_TRUE(has(" => Cell parameters      :"));
  EXPECT_TRUE(has("     BRAGG R-Factors and weight fractions for Pattern #  1"));
  // The control file is written again with the refined values.
  const auto pcr = Engine_Test::Read_Lines("sim.pcr");
  const std::string cell = Format_IO::Write("(f11.6)", Phase_Pattern(1, 1).Cell_Constants[1]);
  EXPECT_TRUE(std::any_of(pcr.begin(), pcr.end(), [&](const std::string& l) {
    return l.find(cell) != std::string::npos;
  })) << cell;
}

TEST_F(Refinement_Run_Test, TwoPhasesRefineToTheirGeneratingWeightFractions) {
  const Simulated_Pattern s = Read_Simulated("simulated_nacl_mgo.txt");
  const Example_Numbers n = Engine_Test::Build_Simulated_Example(s, 2);
  Engine_Test::Unit_Capture listing(7), summary(8);
  Refine_And_Finish();
  for (int ph = 1; ph <= 2; ++ph) {
    const std::string k = std::to_string(ph);
    Expect_Within(("scale" + k).c_str(), Phase_Pattern(ph, 1).Phase_Values[1],
                  s.values.at("scale" + k), n.scale[static_cast<std::size_t>(ph - 1)]);
    Expect_Within(("a" + k).c_str(), Phase_Pattern(ph, 1).Cell_Constants[1], s.values.at("a" + k),
                  n.metric[static_cast<std::size_t>(ph - 1)]);
  }
  int r = 0;
  const Final_Output::Fractions f = Final_Output::Weight_Fractions(Data_Model::Records(), 1, r);
  for (int ph = 1; ph <= 2; ++ph) {
    const double want = s.values.at("fraction" + std::to_string(ph));
    EXPECT_GT(f.sigma[ph], 0.0f);
    EXPECT_LE(std::abs(f.fraction[ph] - want), 3.0 * f.sigma[ph])
        << ph << ": " << f.fraction[ph] << " +- " << f.sigma[ph] << " vs " << want;
  }
  EXPECT_NEAR(f.fraction[1] + f.fraction[2], 100.0f, 1e-3f);
  // The listing's blocks carry the same fractions.
  const auto lines = listing.Lines();
  const std::string fraction = Format_IO::Write("(f7.2)", f.fraction[2]);
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
    return l.find("Fract(%): " + fraction) != std::string::npos;
  }));
}

TEST_F(Refinement_Run_Test, AFinishRequestEndsTheCyclesWithEveryOutputWritten) {
  const Simulated_Pattern s = Read_Simulated("simulated_nacl_noisy.txt");
  Engine_Test::Build_Simulated_Example(s, 1);
  Pattern(1).LST2 = -4;  // the cycles read the stop-request file
  Engine_Test::Write_Text_File("kestrano.tmp", "KESTRANO FINISH REQUIRED\n");
  Engine_Test::Unit_Capture listing(7), summary(8);
  Refine_And_Finish();
  EXPECT_EQ(Global().Current_Cycle, Global().NCY + 1);
  EXPECT_TRUE(std::filesystem::exists("sim.prf"));
  const auto lines = listing.Lines();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
    return l.find("SYMBOLIC NAMES AND FINAL VALUES") != std::string::npos;
  }));
}

// The final outputs of the records R after the cycles, in a directory of
// their own: the files they leave, the listing and summary lines, and the
// lines of the refinement analysis of the pattern with seeds of its own.
struct Final_Files {
  std::map<std::string, std::string> files;
  std::vector<std::string> listing, summary, analysis;
};
Final_Files Finish_On(Engine_Records& R) {
  Engine_Test::Scratch_Directory scratch;
  Final_Files out;
  {
    Engine_Test::Unit_Capture listing(7), summary(8);
    Final_Output::Final_Output(R, NPHT);
    out.listing = listing.Lines();
    out.summary = summary.Lines();
  }
  out.files = Engine_Test::Written_Files();
  const int phases = Global(R).NPHASE;
  Pattern_Files::Analysis_Input in{.pattern = 1,
                                   .phase_count = phases,
                                   .parameter_count = Global(R).NREF_Count,
                                   .reflection_count = Profiles::Pattern_Reflection_Count(R, 1),
                                   .phase_chi2 = {},
                                   .phase_rbragg = {},
                                   .phase_rf = {},
                                   .phase_weight = {},
                                   .seeds = {12345, 67890}};
  for (auto* v : {&in.phase_chi2, &in.phase_rbragg, &in.phase_rf, &in.phase_weight})
    v->assign(static_cast<std::size_t>(phases + 1), 1.0f);
  const Pattern_Files::Analysis_Result a = Pattern_Files::Refinement_Analysis_Lines(R, in);
  out.analysis = a.summary;
  out.analysis.insert(out.analysis.end(), a.rpa.begin(), a.rpa.end());
  return out;
}

// The final outputs made from records of their own, while the process's
// records hold another run (the two-phase example, with titles), write the
// bytes that the same outputs write from the process's records, leave those
// as they were and change their own set as they change the process's.  Each
// case asks for another group of outputs on the refined one-phase example.
TEST_F(Refinement_Run_Test, FinalOutputsFromOtherRecordsWriteTheSameBytes) {
  struct Case {
    const char* name;
    std::function<void()> set;
    std::vector<std::string> files;  // among those written
  };
  // (The final outputs' refinement analysis is left out: its counting
  // simulation is seeded by the clock.  Its lines are compared apart.)
  const Case cases[] = {
      {"tabbed profile, background file, inverse matrix and correlations",
       [] {
         Pattern(1).IPL = 2;
         Global().MAT = 3;
       },
       {"sim.pcr", "sim.prf", "sim.bac", "sim1.vtl"}},
      {"column profile, difference file, reflection files, phase contributions",
       [] {
         Pattern(1).PL_PRF = Profile_File::Column_Blocks;
         Pattern(1).IPL = 3;
         Pattern(1).JLKH = 1;
         Pattern(1).JFOU = Fourier_Output::Cambridge;
         Pattern(1).IOT = Point_Output::Phase_Contributions_Background;
       },
       {"sim.prf", "sim.bac", "sim.fou", "sim.hkl", "sim1.sub"}},
      {"IGOR file, XYDATA file, CIF files, atom file",
       [] {
         Pattern(1).PL_PRF = Profile_File::Igor;
         Pattern(1).IPL = 4;
         Global().JCIL = Parameter_Output::Cif;
         Phase(1).Jdi = Coordinate_Output::Atom_File;
       },
       {"sim.prf", "sim.cif", "_prof.cif", "sim1.atm"}},
      {"Grace project, SHELX and Fourier inputs, sequential summary",
       [] {
         Pattern(1).PL_PRF = Profile_File::Grace;
         Pattern(1).JFOU = Fourier_Output::Shelx;
         Global().JCIL = Parameter_Output::Sequential_New;
       },
       {"sim.agr", "sim.ins", "sim.fou", "sim.seq"}},
      {"plain files, reflection list, bond valences",
       [] {
         Pattern(1).PL_PRF = Profile_File::Pl;
         Pattern(1).JLKH = 2;
         Phase(1).Jdi = Coordinate_Output::Bond_Valence_Restraints;
       },
       {"sim.pl1", "sim.pl2", "sim.hkl", "sim_1.cfl", "sim_1.dis"}},
      {"microstructure", [] { Pattern(1).IRESO = Resolution_Kind::Tan_Theta; }, {"sim1.mic"}},
      {"polyhedra file with operators", [] { Phase(1).Jvi = 1; }, {"sim1.sch"}},
      {"polyhedra file with drawing keywords", [] { Phase(1).Jvi = 2; }, {"sim1.sch"}},
      {"cluster file of a profile-matching phase",
       [] {
         Phase(1).JBT = Phase_Job::Profile_Matching_Scale;
         Phase(1).Jvi = 11;
       },
       {"sim1_cltr.int"}},
      {"compact list and template of a profile-matching phase",
       [] {
         Phase(1).JBT = Phase_Job::Profile_Matching_Scale;
         Phase(1).Jvi = 12;
       },
       {"sim.pow", "sim.cdr"}},
  };
  const Simulated_Pattern one = Read_Simulated("simulated_nacl_noisy.txt");
  const Simulated_Pattern two = Read_Simulated("simulated_nacl_mgo.txt");
  const auto refined = [&](const Case& c) {
    Engine_Test::Build_Simulated_Example(one, 1);
    c.set();
    Global().NCY = 3;
    int abnormal = 0, n = Global().NREF_Count;
    Least_Squares::Lsq_Cycles(abnormal, n);
    ASSERT_EQ(abnormal, 0);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    refined(c);
    const Final_Files on_process = Finish_On(Records());
    const auto after = std::make_unique<Engine_Records>(Records());

    Engine_Test::Build_Simulated_Example(two, 2);
    Global().Title = "Held meanwhile";
    Phase(1).Phase_Title = "NaCl of the two phases";
    Phase(2).Phase_Title = "MgO";
    const auto held = std::make_unique<Engine_Records>(Records());
    refined(c);
    const auto other = std::make_unique<Engine_Records>(Records());
    Records() = *held;
    const Final_Files on_other = Finish_On(*other);

    EXPECT_TRUE(Records() == *held);
    EXPECT_TRUE(*other == *after);
    EXPECT_EQ(on_other.listing, on_process.listing);
    EXPECT_EQ(on_other.summary, on_process.summary);
    EXPECT_EQ(on_other.analysis, on_process.analysis);
    EXPECT_FALSE(on_process.analysis.empty());
    ASSERT_EQ(on_other.files.size(), on_process.files.size());
    for (const auto& [name, text] : on_process.files) {
      ASSERT_TRUE(on_other.files.count(name)) << name;
      EXPECT_TRUE(on_other.files.at(name) == text) << name;
    }
    for (const std::string& name : c.files) EXPECT_TRUE(on_process.files.count(name)) << name;
    EXPECT_FALSE(on_process.listing.empty());
  }
}

// A whole run of `code` through the driver on the records R, in a directory
// of its own holding copies of the files given (source, name); the files it
// leaves.  `hooks` are the driver's stage hooks of the run.
using Run_Inputs = std::vector<std::pair<std::filesystem::path, std::string>>;
std::map<std::string, std::string> Run_On(Engine_Records& R, const std::string& code,
                                          const Run_Inputs& inputs,
                                          const std::function<void(Run_Driver::Run_Stage)>& hooks) {
  return Engine_Test::Whole_Run_On(
      R, code,
      [&] {
        for (const auto& [source, name] : inputs) std::filesystem::copy_file(source, name);
      },
      hooks);
}

// A whole run through the driver on records of its own (a copy of the
// process's, which hold another reading) writes the files that the same
// run writes on the process's records, and leaves those as they were.
// The reading, the set-up, the cycles and the final outputs work on the
// run's records: after the set-up and after the cycles the process's
// records are still those held.  A powder run and single-crystal runs (whose final outputs
// write the integrated intensities' agreement, tables and files, and merge
// the equivalents of the Fourier file).
TEST_F(Refinement_Run_Test, AWholeRunThroughTheDriverOnOtherRecordsWritesTheSameFiles) {
  namespace fs = std::filesystem;
  const fs::path data(ORBX_TEST_DATA_DIR);
  struct Case {
    std::string code;
    Run_Inputs inputs;
    std::vector<std::string> files;  // among those written
  };
  const fs::path examples = data / "../../console/examples/nacl";
  const fs::path sxtal = data / "tests/data/sxtal_cif.pcr";
  const fs::path aniso = data / "../../console/tests/data/sxtal/aniso.int";
  // The single-crystal control file asking for the profile list (Prf 1)
  // and the merged Fourier file (Fou 5): the equivalents are merged.
  const fs::path merged = fs::absolute("aniso_merged.pcr");
  {
    std::vector<std::string> pcr = Engine_Test::Read_Lines(sxtal);
    ASSERT_EQ(pcr.at(7), "   0   0   1   0   1   0   4   0   0   0   0  -1   0   0   0   0   0");
    pcr[7] = "   0   0   1   0   1   0   4   0   0   1   0  -1   0   0   5   0   0";
    std::string text;
    for (const std::string& l : pcr) text += l + "\n";
    Engine_Test::Write_Text_File(merged, text);
  }
  const Case cases[] = {
      {"nacl",
       {{examples / "nacl.pcr", "nacl.pcr"}, {examples / "nacl.dat", "nacl.dat"}},
       {"nacl.out", "nacl.sum", "nacl.prf"}},
      {"aniso", {{sxtal, "aniso.pcr"}, {aniso, "aniso.int"}}, {"aniso.out", "aniso_bad_refl.hkl"}},
      {"aniso",
       {{merged, "aniso.pcr"}, {aniso, "aniso.int"}},
       {"aniso.prf", "aniso.fou", "aniso.mrg"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inputs.front().first.filename().string());
    const auto on_process = Run_On(Records(), c.code, c.inputs, {});
    ASSERT_FALSE(on_process.empty());
    for (const std::string& name : c.files) EXPECT_TRUE(on_process.count(name)) << name;

    // The process's records hold another reading meanwhile.
    Engine_Test::Build_Simulated_Example(Read_Simulated("simulated_nacl_mgo.txt"), 2);
    Global().Title = "Held meanwhile";
    const auto held = std::make_unique<Engine_Records>(Records());
    const auto own = std::make_unique<Engine_Records>(Records());
    bool set_up_apart = false, cycles_apart = false;
    const auto on_own = Run_On(*own, c.code, c.inputs, [&](Run_Driver::Run_Stage stage) {
      if (stage == Run_Driver::Run_Stage::Set_Up)
        set_up_apart = Records() == *held && !(*own == *held);
      else if (stage == Run_Driver::Run_Stage::Cycles)
        cycles_apart = Records() == *held;
    });
    EXPECT_TRUE(set_up_apart);
    EXPECT_TRUE(cycles_apart);
    EXPECT_TRUE(Records() == *held);
    Engine_Test::Expect_Same_Files(on_own, on_process);
  }
}

// An observer that keeps the cycles' screen lines, boxes and plot requests
// (the numbers as their bits) and sends their listing and summary lines to
// the run's files.
struct Kept_Lines_Observer : Run_Services::Run_Observer {
  std::vector<std::string> lines;
  void Screen(std::string_view text) override { lines.emplace_back(text); }
  void Screen_Values(std::string_view text, int ival, float rval, int kind) override {
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, " | %d %a %d", ival, static_cast<double>(rval), kind);
    lines.push_back(std::string(text) + numbers);
  }
  void Warning_Box(std::string_view text) override { lines.push_back("box: " + std::string(text)); }
  void Plot(int n) override { lines.push_back("plot " + std::to_string(n)); }
};

// What the cycles of a run leave: the files of its directory (the listing
// and summary as the reading, the set-up and the cycles wrote them), the
// lines through the observer, the values and deviations the cycles
// published for the refined parameters, and how the cycles ended.
struct Cycle_Outputs {
  std::map<std::string, std::string> files;
  std::vector<std::string> lines;
  std::vector<float> values, sigmas, shifts;
  int abnormal = 0, refined = 0;
};

// The run of `code` on the records R up to the end of its cycles, in a
// directory of its own holding copies of the files given: the control
// file read into R and the run set up on R as the driver does it, then the
// cycles on R.
Cycle_Outputs Cycles_On(Engine_Records& R, const std::string& code, const Run_Inputs& inputs) {
  Engine_Test::Scratch_Directory scratch;
  for (const auto& [source, name] : inputs) std::filesystem::copy_file(source, name);
  Engine_Test::Name_Run_Files(code);
  Run_Services::Run_Files().suffix_on = false;
  Run_Services::Open_Run_File(R, 1, 0, 0);
  Run_Services::Open_Run_File(R, 2, 0, 0);
  Cycle_Outputs out;
  Kept_Lines_Observer observer;
  try {
    Control_File::Read_Pcr_File(R);
    EXPECT_EQ(Run_Services::Error_Code(), 0);
    Rigid_Bodies::Reset_Tables();
    Run_Setup::Setup_Run_Conditions(R);
    out.refined = Global(R).NREF_Count;
    int n = out.refined;
    Least_Squares::Lsq_Cycles(R, out.abnormal, n, observer);
  } catch (const Run_Services::Run_Fault& f) {
    ADD_FAILURE() << "the run stopped: " << f.Box_Text;
  }
  File_Units::Close_All_Units();
  out.files = Engine_Test::Run_Files_Written();
  out.lines = observer.lines;
  for (int k = 1; k <= out.refined; ++k) {
    out.values.push_back(Arrays().VALX(k));
    out.sigmas.push_back(Arrays().SVALX(k));
    out.shifts.push_back(Arrays().DVX(k));
  }
  return out;
}

// The cycles on records of their own, read from a control file and set up
// in that set while the process's records hold another reading (the
// two-phase example, with a title), write the files and lines and publish
// the values that the same cycles on the process's records give, leave
// their set as those cycles leave the process's, and leave the process's
// records as they were: the shifts applied, the results listed, the
// agreement and Bragg factors, the restraints and the background filter
// all work on the records the cycles are given.  A powder run, one of two
// phases with an excluded region, one with a Fourier-filtered background,
// one whose background comes from a file, and a single-crystal run of
// integrated intensities.
TEST_F(Refinement_Run_Test, TheCyclesOnOtherRecordsGiveTheSameResults) {
  namespace fs = std::filesystem;
  const fs::path data(ORBX_TEST_DATA_DIR);
  const fs::path examples = data / "../../console/examples/nacl";
  const fs::path backgrounds = data / "../../console/tests/data/backgrounds";
  struct Case {
    std::string code;
    Run_Inputs inputs;
  };
  // The single-crystal control file with its scale, a coordinate, a B and
  // a beta refined over three cycles.
  const fs::path refined = fs::absolute("aniso_refined.pcr");
  {
    std::vector<std::string> pcr = Engine_Test::Read_Lines(data / "tests/data/sxtal_cif.pcr");
    // The line `offset` after the first that starts with `start` becomes
    // `line`.
    const auto set = [&](const std::string& start, std::ptrdiff_t offset, const std::string& line) {
      const auto at = std::find_if(pcr.begin(), pcr.end(),
                                   [&](const std::string& l) { return l.rfind(start, 0) == 0; });
      ASSERT_TRUE(pcr.end() - at > offset) << start;
      *(at + offset) = line;
    };
    const auto after = [&](const std::string& start, const std::string& line) {
      set(start, 1, line);
    };
    after("!NCY",
          "  3  0.10  1.00  1.00  1.00  1.00      0.0000   0.000000     0.6000   0.000   0.000");
    const std::string count_line = "    !Number of refined parameters";
    set("       0" + count_line, 0, "       4" + count_line);
    after("Fe1", "                 21.00     0.00     0.00     0.00      0.00");
    after("      0.00400", "        31.00     0.00     0.00     0.00     0.00      0.00");
    after("O1 ", "                  0.00     0.00     0.00    41.00      0.00");
    after("   30.00", "       11.00        0.00        0.00        0.00        0.00        0.00");
    std::string text;
    for (const std::string& l : pcr) text += l + "\n";
    Engine_Test::Write_Text_File(refined, text);
  }
  const Case cases[] = {
      {"nacl", {{examples / "nacl.pcr", "nacl.pcr"}, {examples / "nacl.dat", "nacl.dat"}}},
      {"nacl",
       {{data / "tests/data/two_phase_cif.pcr", "nacl.pcr"}, {examples / "nacl.dat", "nacl.dat"}}},
      {"fourier",
       {{backgrounds / "fourier.pcr", "fourier.pcr"},
        {backgrounds / "fourier.dat", "fourier.dat"},
        {backgrounds / "fourier.bac", "fourier.bac"}}},
      {"file",
       {{backgrounds / "file.pcr", "file.pcr"},
        {backgrounds / "file.dat", "file.dat"},
        {backgrounds / "file.bac", "file.bac"}}},
      {"aniso",
       {{refined, "aniso.pcr"}, {data / "../../console/tests/data/sxtal/aniso.int", "aniso.int"}}},
  };
  const Simulated_Pattern two = Read_Simulated("simulated_nacl_mgo.txt");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inputs.front().first.filename().string());
    const Cycle_Outputs on_process = Cycles_On(Records(), c.code, c.inputs);
    const auto after = std::make_unique<Engine_Records>(Records());
    ASSERT_EQ(on_process.abnormal, 0);
    ASSERT_GT(on_process.refined, 0);
    ASSERT_TRUE(on_process.files.count(c.code + ".out"));
    EXPECT_NE(on_process.files.at(c.code + ".out").find("=> CYCLE No.:"), std::string::npos);

    // The other reading, with a range and reflection counts unlike any of
    // the cases'.
    Engine_Test::Build_Simulated_Example(two, 2);
    Global().Title = "Held meanwhile";
    Pattern(1).Thmin = 3.0f;
    Pattern(1).Step = 0.5f;
    Phase_Pattern(1, 1).Reflection_Counts = 1;
    Phase_Pattern(2, 1).Reflection_Counts = 0;
    const auto held = std::make_unique<Engine_Records>(Records());
    const auto own = std::make_unique<Engine_Records>(Records());
    const Cycle_Outputs on_own = Cycles_On(*own, c.code, c.inputs);

    EXPECT_TRUE(Records() == *held);
    // The fields a reading keeps hold what each set of records held before.
    Engine_Test::Forget_Fields_A_Reading_Keeps(*own);
    Engine_Test::Forget_Fields_A_Reading_Keeps(*after);
    EXPECT_TRUE(*own == *after);
    EXPECT_EQ(on_own.abnormal, on_process.abnormal);
    EXPECT_EQ(on_own.lines, on_process.lines);
    EXPECT_EQ(on_own.values, on_process.values);
    EXPECT_EQ(on_own.sigmas, on_process.sigmas);
    EXPECT_EQ(on_own.shifts, on_process.shifts);
    Engine_Test::Expect_Same_Files(on_own.files, on_process.files);
  }
}

}  // namespace
