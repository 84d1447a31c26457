// The defaults of every reading of a control file: the tabulated values,
// a second reading that finds nothing of the first, and several runs in one
// process.
#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/data_model/work_cell.h"
#include "engine/setup_base/init_globals.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/slot_operations.h"
#include "engine/run/front_end_state.h"
#include "engine/run_services/message_sink.h"
#include "engine/run_services/run_files.h"
#include "engine/tests/support/engine_test_support.h"
#include "symmetry/orbx_space_groups.h"

namespace {

using namespace Data_Model;
namespace sink = Run_Services::Message_Sink;

// Google Test builds a new fixture object for each test, so the two members are in place before
// SetUp and are undone only after TearDown. The model itself is reached through process-wide
// accessors such as Records() and Limits(), so a test sets the state it relies on.
class Init_Globals_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    sink::Set_Echo(false);
    // The memory test below ends by expecting an empty sink, so lines left by an earlier test have
    // to go first.
    sink::Clear();
  }
  // This also runs after a failed ASSERT and after a test that has already released the arrays, so
  // two releases in a row must do no harm.
  void TearDown() override { Deallocate_Arrays(); }
  Engine_Test::Scratch_Directory scratch_;
  Engine_Test::Env_Setting no_install_{"KESTRANO", std::nullopt};
};

// One row of a table of checks. The value is a callable, so it is read when the loop reaches it
// and not when the table is built; integers and flags become doubles, a true flag counting as 1.
struct Default_Case {
  const char* name;
  std::function<double()> value;
  // The comparison is exact, so a default held as a float needs the f suffix here: 0.1f widened to
  // double is about 0.1000000015 and differs from 0.1. Values such as 0.5, 2.5 or 150.0 are exact
  // in both types and need none.
  double expected;
};

TEST_F(Init_Globals_Test, EveryTabulatedDefaultHolds) {
  Engine_Test::Build_Model({});
  // The error code and message are given values other than their defaults, so that the 0 and the
  // empty text expected below can only come from the reset.
  Run_Services::Run_Files().open_error = -1;
  Run_Services::Run_Files().open_message = " => Error opening file: x.pcr Unit: 1";
  Run_Setup::Init_Globals();
  const Default_Case cases[] = {
      {"NPHASE", [] { return Global().NPHASE; }, 1},
      {"NXT", [] { return Global().NXT; }, 1},
      {"NCY", [] { return Global().NCY; }, 1},
      {"Eps", [] { return Global().Eps; }, 0.1f},
      {"R_at", [] { return Global().R_at; }, 1.0},
      {"R_gl", [] { return Global().R_gl; }, 1.0},
      {"Plot_Pattern", [] { return Global().Plot_Pattern; }, 1},
      {"ICRYG", [] { return Global().ICRYG; }, 0},
      {"JOBTYP of pattern 80", [] { return Pattern(80).JOBTYP; }, 2},
      {"NPROF of pattern 2", [] { return Pattern(2).NPROF; }, 7},
      {"IPC", [] { return Pattern(3).IPC; }, 1},
      {"PL_PRF", [] { return Pattern(3).PL_PRF; }, 1},
      {"IOT", [] { return Pattern(3).IOT; }, 0},
      {"Iabscor", [] { return Pattern(80).Iabscor; }, 2},
      {"Thmin", [] { return Pattern(4).Thmin; }, 1.0},
      {"Step", [] { return Pattern(4).Step; }, 0.02f},
      {"Thmax", [] { return Pattern(4).Thmax; }, 150.0},
      {"Cthm", [] { return Pattern(5).Cthm; }, 0.91f},
      {"Bkpos", [] { return Pattern(5).Bkpos; }, 40.0},
      {"Wdt", [] { return Pattern(5).Wdt; }, 8.0},
      {"Lambda1 of pattern 1", [] { return Pattern(1).Lambda1; }, 1.54056f},
      {"Lambda2 of pattern 1", [] { return Pattern(1).Lambda2; }, 1.54439f},
      {"Ratio of pattern 1", [] { return Pattern(1).Ratio[2]; }, 0.5},
      {"first ratio entry of pattern 1", [] { return Pattern(1).Ratio[1]; }, 1.0},
      {"Lambda1 of pattern 2", [] { return Pattern(2).Lambda1; }, 0},
      {"Ratio of pattern 2", [] { return Pattern(2).Ratio[2]; }, 0},
      {"GLB_Value", [] { return Pattern(3).GLB_Value[NGL]; }, 0},
      {"correction entries", [] { return Pattern(6).Correction.Entries; }, 1},
      {"correction kind", [] { return Pattern(6).Correction.Layout_Kind; }, 1},
      {"first correction column", [] { return Pattern(6).Correction.First_Column[150]; }, 1.0},
      {"second correction column", [] { return Pattern(6).Correction.Second_Column[1]; }, 1.0},
      {"Phase_Param_Count", [] { return Phase(16).Phase_Param_Count; }, 97},
      {"Max_dst", [] { return Phase(9).Max_dst; }, 2.5},
      {"Max_Amplitude", [] { return Phase(9).Max_Amplitude; }, 2.0},
      {"Nat", [] { return Phase(2).Nat; }, 0},
      {"MagDom_Index (cleared)", [] { return Phase(2).MagDom_Index; }, 0},
      {"operators of the space group (cleared)",
       [] { return static_cast<double>(Phase(2).Phase_SpaceGroup.Operators.size()); }, 0},
      {"Jtyp of phase 1 in pattern 1", [] { return Phase_Pattern(1, 1).Jtyp; }, 2},
      {"Jtyp of phase 2 in pattern 1", [] { return Phase_Pattern(2, 1).Jtyp; }, 0},
      {"Jtyp of phase 1 in pattern 2", [] { return Phase_Pattern(1, 2).Jtyp; }, 0},
      {"Scale", [] { return Phase_Pattern(1, 1).Phase_Values[1]; }, 0.001f},
      {"U", [] { return Phase_Pattern(1, 1).Phase_Values[3]; }, 0.004133f},
      {"V", [] { return Phase_Pattern(1, 1).Phase_Values[4]; }, -0.007618f},
      {"W", [] { return Phase_Pattern(1, 1).Phase_Values[5]; }, 0.006255f},
      {"X", [] { return Phase_Pattern(1, 1).Phase_Values[15]; }, 0.018961f},
      {"Scale of phase 1 in pattern 2", [] { return Phase_Pattern(1, 2).Phase_Values[1]; }, 0},
      {"Phase_Contributes", [] { return Phase_Pattern(3, 3).Phase_Contributes; }, 0},
      {"atom values", [] { return Atom(5).Atom_Values[NAT_P]; }, 0},
      {"SASH_Count", [] { return Records().Atom_Blocks.SASH_Count; }, 0},
      {"domains of set 1", [] { return Records().MagDom[1].Domain_Count; }, 0},
      {"Work_Cell a", [] { return Records().Cell.a; }, 0},
      {"open_error", [] { return Run_Services::Run_Files().open_error; }, 0},
      {"VALX(0)", [] { return Arrays().VALX(0); }, 0},
      {"Y", [] { return Arrays().Y(7, 3); }, 0},
      {"WGHT coefficient 6", [] { return Arrays().WGHT(2).Coefficients[6]; }, 1.0f / 3.0f},
  };
  // No tolerance is allowed: a default that differs in its last float bit fails, and the row's
  // name tells which one.
  for (const Default_Case& c : cases) EXPECT_EQ(c.value(), c.expected) << c.name;
  // Texts do not fit the numeric table and are compared on their own.
  EXPECT_EQ(Phase(2).Phase_Title, "");
  EXPECT_EQ(Atom(5).Atom_Label, "");
  EXPECT_EQ(Arrays().NAMPAR(1).View(), "");
  EXPECT_EQ(Run_Services::Run_Files().open_message, "");
  // What the front end set before the reading stays.
  EXPECT_EQ(Run_Services::Front_End().data_name[2], "data2");
}

// Apart from the fields a reading keeps, the records after any run equal
// those of a fresh program; a fresh reset leaves nothing of them at all.
TEST_F(Init_Globals_Test, RecordsAfterAnyRunEqualThoseOfAFreshProgram) {
  // The reference is a separate set of records that no run has touched, filled by the same
  // defaults routine, so nothing left in the global records can leak into both sides of the
  // comparison.
  auto fresh = std::make_unique<Engine_Records>();
  Run_Setup::Init_Record_Defaults(*fresh);
  // Leaves the records as a run might: a built model of three patterns, three phases and six
  // atoms, plus values in places set by hand. It is a lambda because the records must be dirtied
  // once before each kind of reset.
  const auto any_run = [] {
    Engine_Test::Build_Model({.patterns = 3, .phases = 3, .atoms = {2, 3, 1}});
    Records().MagDom[2].Domain_Count = 5;
    // The last three indices are the named limits themselves, so a reset that stops short of them
    // would leave this 1.0 behind.
    Records().Basis.BASR(3, NBASIS, NIREPS, N_EQ) = 1.0f;
    Records().Cell.F = 2.0f;
  };
  any_run();
  Run_Setup::Init_Globals();
  // Init_Globals keeps the fields that the reader sets itself, so these have to be dropped before
  // the records can equal fresh ones. The second comparison below has no such step, because
  // Init_Fresh_Records must clear them too.
  Engine_Test::Forget_Fields_A_Reading_Keeps(Records());
  EXPECT_TRUE(Records() == *fresh);
  // The records are already back at their defaults here; without a second run the last comparison
  // would hold even if Init_Fresh_Records did nothing.
  any_run();
  Run_Setup::Init_Fresh_Records();
  EXPECT_TRUE(Records() == *fresh);
}

// The fields the reader sets itself on every reading, and those of the run
// and its outputs, are left as they are, in every slot of the patterns,
// phases and atoms in use; the fields beside them are reset.
TEST_F(Init_Globals_Test, TheFieldsTheReaderSetsItselfAreLeftAlone) {
  Engine_Test::Fresh_Run(
      {.NPAT = 2, .MaxPOINT = 10, .MaxREFLT = 10, .MaxPARAM = 20, .MaxOVERL = 10});
  Global_Control& g = Global();
  g.Title = "KEEP", g.Opt = g.Aut = g.Codes_Decoded = g.Single_Pattern_Layout = true;
  g.NPATT = 2, g.NPHASE = 2, g.Maximum_Lcode = 7, g.Chi2_Final = 5.0f, g.Chi2_Initial = 6.0f;
  g.NREF_Count = 9;
  // Slot 2 is used and not slot 1, so a reset that spares just the first slot is caught. JOBTYP is
  // set to 0 because its default is 2, which makes the reset visible.
  Pattern(2).Pattern_Used = 1, Pattern(2).W_PAT = 0.5f, Pattern(2).irf_name = "a.irf";
  Pattern(2).Spr_File = "a.spr", Pattern(2).Vary_Line = "VARY zero", Pattern(2).Vary_Flag = true;
  Pattern(2).Fix_Line = "FIX zero", Pattern(2).Fix_Flag = true, Pattern(2).JOBTYP = 0;
  // One atom in each phase makes atom 2 the first atom of phase 2, so the atom fields set below
  // belong to a slot in use.
  Phase(1).Nat = 1, Phase(2).Nat = 1;
  Phase_Record& ph = Phase(2);
  ph.Ang = 3, ph.Mult_Factor = 4.0f, ph.Ext_Model = 2, ph.Phase_Fixed = true, ph.Mom = 1;
  ph.Cell_Transformation(1, 2) = 0.5f, ph.Cell_Transformation_Origin[3] = 0.25f;
  ph.Phase_Cell.lengths[0] = 5.0, ph.Phase_Cell_Set = true, ph.MagDom_Index = 1;
  ph.N_vector_modes = 1, ph.Mode_Vectors.resize(1), ph.Num_Amplitudes = 2;
  ph.Amplitude_Flags[2] = -1;
  Phase_Pattern(2, 2).naxes = 2, Phase_Pattern(2, 2).N_Int_steps = 20, Phase_Pattern(2, 2).Npr = 5;
  Atom(2).Nki = 3, Atom(2).Mag = 1;
  Records().MagDom[1].Domain_Count = 2;
  Run_Setup::Init_Globals();
  // The rows down to the domain sets expect the values set above, the rest expect defaults. Each
  // value in the second group was set to something else first, for example Npr 5 to 0 and NPHASE 2
  // to 1. Phase_Cell keeps its lengths while Phase_Cell_Set goes back to 0.
  const Default_Case cases[] = {
      {"Title", [] { return Global().Title == "KEEP"; }, 1},
      {"Opt", [] { return Global().Opt; }, 1},
      {"Aut", [] { return Global().Aut; }, 1},
      {"Codes_Decoded", [] { return Global().Codes_Decoded; }, 1},
      {"Single_Pattern_Layout", [] { return Global().Single_Pattern_Layout; }, 1},
      {"NPATT", [] { return Global().NPATT; }, 2},
      {"Maximum_Lcode", [] { return Global().Maximum_Lcode; }, 7},
      {"final chi2", [] { return Global().Chi2_Final; }, 5},
      {"initial chi2", [] { return Global().Chi2_Initial; }, 6},
      {"Pattern_Used", [] { return Pattern(2).Pattern_Used; }, 1},
      {"W_PAT", [] { return Pattern(2).W_PAT; }, 0.5},
      {"resolution file", [] { return Pattern(2).irf_name == "a.irf"; }, 1},
      {"profile-intensity file", [] { return Pattern(2).Spr_File == "a.spr"; }, 1},
      {"VARY line", [] { return Pattern(2).Vary_Flag && Pattern(2).Vary_Line == "VARY zero"; }, 1},
      {"FIX line", [] { return Pattern(2).Fix_Flag && Pattern(2).Fix_Line == "FIX zero"; }, 1},
      {"Ang", [] { return Phase(2).Ang; }, 3},
      {"Mult_Factor", [] { return Phase(2).Mult_Factor; }, 4},
      {"Ext_Model", [] { return Phase(2).Ext_Model; }, 2},
      {"Phase_Fixed", [] { return Phase(2).Phase_Fixed; }, 1},
      {"cell transformation", [] { return Phase(2).Cell_Transformation(1, 2); }, 0.5},
      {"its origin", [] { return Phase(2).Cell_Transformation_Origin[3]; }, 0.25},
      {"Phase_Cell", [] { return Phase(2).Phase_Cell.lengths[0]; }, 5},
      {"vector modes", [] { return Phase(2).N_vector_modes; }, 1},
      {"their vectors", [] { return static_cast<double>(Phase(2).Mode_Vectors.size()); }, 1},
      {"amplitudes", [] { return Phase(2).Num_Amplitudes; }, 2},
      {"amplitude flags", [] { return Phase(2).Amplitude_Flags[2]; }, -1},
      {"naxes", [] { return Phase_Pattern(2, 2).naxes; }, 2},
      {"N_Int_steps", [] { return Phase_Pattern(2, 2).N_Int_steps; }, 20},
      {"Nki", [] { return Atom(2).Nki; }, 3},
      {"domain sets", [] { return Records().MagDom[1].Domain_Count; }, 2},
      // Reset beside them.
      {"NREF_Count", [] { return Global().NREF_Count; }, 0},
      {"NPHASE", [] { return Global().NPHASE; }, 1},
      {"JOBTYP", [] { return Pattern(2).JOBTYP; }, 2},
      {"Mom", [] { return Phase(2).Mom; }, 0},
      {"Nat", [] { return Phase(2).Nat; }, 0},
      {"the cell taken again", [] { return Phase(2).Phase_Cell_Set; }, 0},
      {"MagDom_Index", [] { return Phase(2).MagDom_Index; }, 0},
      {"Npr", [] { return Phase_Pattern(2, 2).Npr; }, 0},
      {"Mag", [] { return Atom(2).Mag; }, 0},
  };
  for (const Default_Case& c : cases) EXPECT_EQ(c.value(), c.expected) << c.name;
}

// One reading of a control file as far as the data model goes: release,
// dimension file, allocation, defaults, then what the "file" sets.
void Read(const std::function<void()>& file) {
  // The first call in a test finds no arrays allocated, so the release must accept that as well.
  Deallocate_Arrays();
  Read_Dim_File();
  Allocate_Arrays();
  // The defaults come after the allocation because they also reach array elements, such as the
  // WGHT coefficients checked in the first test.
  Run_Setup::Init_Globals();
  file();
}

void File_A() {
  // Title, NPATT and Aut survive Init_Globals, so this file sets them itself; otherwise the title
  // and the true Aut of File_B would still be there after it. NPHASE is reset to 1 and needs no
  // line.
  Global().Title = "Test file A";
  Global().NPATT = 1;
  Global().Aut = false;
  Phase(1).Nat = 2;
  Phase(1).SG_Symbol = "P 21/c";
  ORBX_Space_Groups::Set_SpaceGroup("P 21/c", Phase(1).Phase_SpaceGroup);
  Atom(1).Atom_Label = "Fe1";
  Atom(2).Atom_Label = "O1";
  Arrays().VALX(1) = 0.5f;
}

// Writes mostly where File_A does not: phase 2, domain set 1, the wavelength of pattern 1 and
// other array elements. Whatever a later reading fails to reset then shows up as a difference from
// the first one.
void File_B() {
  Global().Title = "Test file B";
  Global().NPHASE = 2;
  Global().Aut = true;
  Phase(2).Nat = 4;
  Phase(2).Ang = 3;
  Phase(2).Ext_Model = 2;
  Phase(2).MagDom_Index = 1;
  Records().MagDom[1].Domain_Count = 4;
  Records().MagDom[1].Chirality = true;
  ORBX_Space_Groups::Set_SpaceGroup("F m -3 m", Phase(2).Phase_SpaceGroup);
  Pattern(1).Lambda1 = 0.7f;
  Arrays().Y(3, 1) = 7.0f;
  Arrays().NAMPAR(2).Set("Scale_ph2");
}

TEST_F(Init_Globals_Test, ASecondReadingFindsNothingOfTheFirst) {
  Engine_Test::Write_Text_File("kestrano.dim", "1000 !\n50 !\n20 !\n30 !\n");
  Limits().NPAT = 1;
  Read(File_A);
  // A copy is needed because the next readings overwrite the global records; the limits below are
  // copied for the same reason.
  auto first = std::make_unique<Engine_Records>(Records());
  const Dynamic_Limits limits = Limits();
  Read(File_B);
  Read(File_A);
  // Of the fields a reading keeps, File A sets those it uses; phase 2 and
  // the domain sets keep what File B gave them, and nothing reaches them.
  EXPECT_EQ(Phase(2).Ang, 3);
  EXPECT_EQ(Records().MagDom[1].Domain_Count, 4);
  // Both sides lose the kept fields, since phase 2 now differs from the first reading in them.
  // This has to follow the two checks above, which read those very fields.
  Engine_Test::Forget_Fields_A_Reading_Keeps(Records());
  Engine_Test::Forget_Fields_A_Reading_Keeps(*first);
  EXPECT_TRUE(Records() == *first);
  EXPECT_EQ(Limits(), limits);
  // File_A never writes these two elements, so the 7.0 and the name that File_B put there must
  // have been cleared by the third reading.
  EXPECT_EQ(Arrays().Y(3, 1), 0.0f);
  EXPECT_EQ(Arrays().NAMPAR(2).View(), "");
  EXPECT_EQ(Phase(2).Phase_SpaceGroup.Operators.size(), 0u);
}

// The phase-and-pattern rows of pattern slots no reading reaches are never
// made: a reading of one pattern writes the defaults of its row alone.
TEST_F(Init_Globals_Test, ReadingsMakeThePhasePatternRowsOfTheirPatternsOnly) {
  Engine_Test::Write_Text_File("kestrano.dim", "1000 !\n50 !\n20 !\n30 !\n");
  Limits().NPAT = 1;
  Read(File_A);
  Read(File_B);
  for (int p = 2; p <= Pattern_Slots; ++p) EXPECT_FALSE(Records().Phase_Patterns.Made(p)) << p;
  // Shows that Made can answer true, so the loop above does not pass merely because no row is ever
  // reported.
  EXPECT_TRUE(Records().Phase_Patterns.Made(1));
}

// The records kept aside for another reading (the read-back of a written
// control file) make no phase-and-pattern row of their own, and give back
// the records of the first reading.
TEST_F(Init_Globals_Test, RecordsKeptAsideMakeNoPhasePatternRows) {
  Engine_Test::Write_Text_File("kestrano.dim", "1000 !\n50 !\n20 !\n30 !\n");
  Limits().NPAT = 1;
  Read(File_A);
  auto first = std::make_unique<Engine_Records>(Records());
  {
    // The guard needs a name: an unnamed temporary would end with its own statement and give the
    // records back before File_B had changed them.
    const Run_Setup::Records_Kept kept(Records());
    Run_Setup::Init_Globals();
    File_B();
  }
  // Nothing is forgotten here, unlike after a plain second reading: the kept fields, such as the
  // title and Ang of phase 2, must come back as well.
  EXPECT_TRUE(Records() == *first);
  for (int p = 2; p <= Pattern_Slots; ++p) EXPECT_FALSE(Records().Phase_Patterns.Made(p)) << p;
}

// The bytes held come back to those of one reading, and the printed
// figure, which a release leaves as it is, starts again at each reading:
// every run of the file prints the same, whatever the one before it added.
TEST_F(Init_Globals_Test, SeveralRunsInOneProcessHoldNoMoreMemoryThanOne) {
  Engine_Test::Write_Text_File("kestrano.dim", "500 !\n40 !\n10 !\n20 !\n");
  const long long start = Arrays().Array_Bytes_Held;
  long long one_run = 0, one_figure = 0;
  for (int run = 0; run < 4; ++run) {
    Limits().NPAT = 2;
    Read(File_B);
    // The first pass sets the two baselines, so its own comparisons hold trivially; the three
    // later passes do the testing.
    if (run == 0) {
      one_run = Arrays().Array_Bytes_Held;
      one_figure = Arrays().Array_Memory_Counter;
    }
    EXPECT_EQ(Arrays().Array_Bytes_Held, one_run);
    EXPECT_EQ(Arrays().Array_Memory_Counter, one_figure);
    ASSERT_TRUE(Copy_Pattern(1));
    EXPECT_GT(Arrays().Array_Memory_Counter, one_figure);
    // The count is set by hand to include the copy, so that Delete_Pattern works on three
    // patterns, and is then put back to two. The phases below go through the same steps with
    // NPHASE.
    Limits().NPAT = 3;
    Delete_Pattern(2);
    Limits().NPAT = 2;
    // This block is not released in the loop; the Deallocate_Arrays of the next Read has to free
    // it, or the bytes held would grow with each pass.
    Allocate_Y_SimAnneal();
    Copy_Phase(2);
    Global().NPHASE = 3;
    Delete_Phase(1);
    Global().NPHASE = 2;
  }
  Deallocate_Arrays();
  EXPECT_EQ(Arrays().Array_Bytes_Held, start);
  EXPECT_TRUE(sink::Lines().empty());
}

}  // namespace
