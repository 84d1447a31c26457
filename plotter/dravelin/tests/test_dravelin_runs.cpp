// The profile files of whole KestranoC runs, in each layout the engine
// writes, read by the plotter's reader and held against the reference
// parser: the bundled example and the two-phase example.
#include <gtest/gtest.h>

#include "plotter/dravelin/prf_reader.h"
#include "plotter/dravelin/tests/dravelin_runs.h"

namespace {

using namespace Dravelin_Runs;

struct Run_Case {
  const char* name;
  Example example;
  int prf;
  int phases;
};

class Prf_Runs : public ::testing::TestWithParam<Run_Case> {
 protected:
  Engine_Test::Scratch_Directory scratch;
};

TEST_P(Prf_Runs, TheReaderGivesWhatTheReferenceParserGives) {
  const Run_Case& rc = GetParam();
  const fs::path prf = Run_Example(scratch.Path() / "run", rc.example, rc.prf);
  Dravelin::Diffraction_Pattern p;
  Dravelin::Profile_Companion c;
  int status = 1;
  std::string message;
  Dravelin::Read_Prf_File(prf.string(), p, c, status, message);
  ASSERT_EQ(status, 0) << message;
  EXPECT_EQ(c.File_Kind, "PRF");
  EXPECT_EQ(c.N_Phases, rc.phases);
  EXPECT_EQ(p.Scat_Var, "2theta");
  EXPECT_EQ(c.File_Name, "run.prf");
  Expect_Matches(p, c, Reference_Of(prf));
  // Every phase has reflections of its own.
  for (int ph = 1; ph <= rc.phases; ++ph)
    EXPECT_NE(std::count(c.Refl_Phase.begin(), c.Refl_Phase.end(), ph), 0) << ph;
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, Prf_Runs,
    ::testing::Values(Run_Case{"NaclPlus3", Example::Nacl, 3, 1},
                      Run_Case{"NaclMinus3", Example::Nacl, -3, 1},
                      Run_Case{"Nacl3111", Example::Nacl, 1, 1},
                      Run_Case{"TwoPhasePlus3", Example::Two_Phase, 3, 2},
                      Run_Case{"TwoPhaseMinus3", Example::Two_Phase, -3, 2},
                      Run_Case{"TwoPhase3111", Example::Two_Phase, 1, 2}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
