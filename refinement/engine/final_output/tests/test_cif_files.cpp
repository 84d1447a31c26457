// The CIF writers on small records: the d-spacings of a time-of-flight
// pattern, the occupancy of a phase without normalisation factor, the
// coordinate deviations of a phase displaced by symmetry modes, empty
// loops, and a file that cannot be written.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/calculation_records.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/final_output/final_output.h"
#include "engine/run/front_end_state.h"
#include "engine/run/reading_errors.h"
#include "engine/run_services/message_sink.h"
#include "engine/run_services/run_files.h"
#include "engine/tests/support/calculation_fixture.h"
#include "engine/tests/support/engine_test_support.h"
#include "engine/tests/support/fault_text.h"
#include "symmetry/orbx_space_groups.h"
#include "text_math/format_io.h"
#include "text_math/orbx_numerics.h"

namespace {

using namespace Data_Model;
namespace fs = std::filesystem;

class Cif_Files_Test : public Engine_Test::Quiet_Test<> {
 protected:
  Engine_Test::Scratch_Directory scratch;
};

std::vector<std::string> Words(const std::string& s) {
  std::istringstream w(s);
  std::vector<std::string> v;
  for (std::string t; w >> t;) v.push_back(t);
  return v;
}
std::size_t Line_Of(const std::vector<std::string>& l, const std::string& start) {
  for (std::size_t i = 0; i < l.size(); ++i)
    if (l[i].rfind(start, 0) == 0) return i;
  return l.size();
}

TEST_F(Cif_Files_Test, TimeOfFlightPointsTakeTheirDSpacingFromTheWholeRelation) {
  Engine_Test::Fresh_Run({.NPAT = 1});
  Global().NPHASE = 0;
  Pattern_Record& pr = Pattern(1);
  pr.IXUNIT = X_Unit::Time_Of_Flight;
  pr.JOBTYP = 1;
  pr.NPTS = 3;
  pr.GLB_Value[Global_Slot::Zero] = 5.0f;
  pr.GLB_Value[Global_Slot::Dtt1] = 5000.0f;
  pr.GLB_Value[Global_Slot::Dtt2] = -2.0f;
  Run_Services::Front_End().data_name[1] = "bank1";
  const float d[] = {0.8f, 1.5f, 2.5f};
  for (int i = 1; i <= 3; ++i) {
    const float di = d[i - 1];
    Arrays().TXV(i, 1) = 5.0f + 5000.0f * di - 2.0f * di * di;
    Arrays().Y(i, 1) = 100.0f;
    Arrays().VAR(i, 1) = 100.0f;
  }
  Final_Output::Write_Powder_Cif(Data_Model::Records(), "bank1_prof.cif", 1);
  const auto l = Engine_Test::Read_Lines("bank1_prof.cif");
  // Every item outside the loops is complete: the loop's x name appears
  // only inside the loop.
  std::size_t x_names = 0;
  for (const auto& s : l) x_names += Words(s) == std::vector<std::string>{"_pd_proc_d_spacing"};
  EXPECT_EQ(x_names, 1u);
  std::size_t i = Line_Of(l, "_pd_proc_intensity_bkg_calc") + 2;
  for (int k = 0; k < 3; ++k, ++i) {
    const auto w = Words(l.at(i));
    ASSERT_EQ(w.size(), 5u) << l[i];
    EXPECT_EQ(w[1], Words(Format_IO::Write("(f8.4)", d[k]))[0]) << l[i];
  }
  EXPECT_EQ(Words(l.at(i)), (std::vector<std::string>{"_pd_proc_number_of_points", "3"}));
}

// One phase in P 1 with one atom, its structure CIF read back by lines.
struct One_Atom_Phase {
  int jbt = 0;
  float occupation_scale = 1.0f;
  float occ = 0.5f;
};
std::vector<std::string> Structure_Cif_Of(const One_Atom_Phase& c) {
  Engine_Test::Fresh_Run({.NPAT = 1});
  Global().NPHASE = 1;
  Global().NREF_Count = 1;
  Phase_Record& ph = Phase(1);
  ph.Phase_Title = "Test phase";
  ph.Nat = 1;
  ph.JBT = c.jbt;
  ph.Occupation_Scale = c.occupation_scale;
  ORBX_Space_Groups::SpaceGroup_Record g;
  ORBX_Space_Groups::Set_SpaceGroup("P 1", g, std::nullopt, std::nullopt, std::nullopt);
  ph.Phase_SpaceGroup = g;
  Phase_Pattern_Record& pp = Phase_Pattern(1, 1);
  pp.Phase_Contributes = 1;
  for (int k = 1; k <= 3; ++k) pp.Cell_Constants[k] = 5.0f, pp.Cell_Constants[k + 3] = 90.0f;
  Atom_Param_Record& a = Atom(1);
  a.Atom_Label = "Fe1";
  a.Typ = "FE";
  a.Site_Multiplicity = 1;
  a.Atom_Values[1] = 0.1f;
  a.Atom_Values[4] = 0.5f;
  a.Atom_Values[5] = c.occ;
  if (c.jbt == 6) {
    ph.Mode_Amplitudes.assign(1, Mode_Amplitude_Record{.Amplitude = 0.1f, .Number = 1});
    ph.Mode_Vectors.assign(1, Mode_Vector_Record{.Nm = 1, .Atm = "Fe1", .Coeff = 2.0f, .Vx = 0.1f});
    ph.N_vector_modes = 1;
  } else {
    a.Atom_Numbers[1] = 1;
  }
  Arrays().SVALX(1) = 0.01f;
  Final_Output::Write_Structure_Cif(Data_Model::Records(), "test.cif", 1, 1);
  return Engine_Test::Read_Lines("test.cif");
}

TEST_F(Cif_Files_Test, AtomRowsByPhaseKind) {
  struct Case {
    One_Atom_Phase phase;
    std::vector<std::string> row;  // label, x, y, z, Uiso, occupancy, kind, type
  } cases[] = {
      // x refined with deviation 0.01; Biso 0.5 fixed gives 0.00633.
      {{}, {"Fe1", "0.100(10)", "0.00000", "0.00000", "0.00633", "0.50000", "Uiso", "FE"}},
      // A phase without occupancy normalisation shows the occupancy itself.
      {{.occupation_scale = 0.0f, .occ = 0.25f},
       {"Fe1", "0.100(10)", "0.00000", "0.00000", "0.00633", "0.25000", "Uiso", "FE"}},
      // Modes: the deviation of x is 2 * 0.1 * 0.01 = 0.002; y and z move
      // with no refined mode.
      {{.jbt = 6}, {"Fe1", "0.100(2)", "0.00000", "0.00000", "0.00633", "0.50000", "Uiso", "FE"}},
  };
  for (const Case& c : cases) {
    const auto l = Structure_Cif_Of(c.phase);
    EXPECT_EQ(Words(l.at(Line_Of(l, " Fe1"))), c.row);
  }
}

// The structure CIF is read back by the library's CIF reader before it
// replaces the older file: a text the reader refuses (a label with a blank
// splits the atom's row) keeps the older file and goes to "<name>.new",
// the screen naming the line and the file; the run's error state is left
// as it was.
TEST_F(Cif_Files_Test, AStructureCifThatDoesNotReadBackIsSetAside) {
  const auto good = Structure_Cif_Of({});
  ASSERT_FALSE(good.empty());
  EXPECT_FALSE(fs::exists("test.cif.new"));
  EXPECT_TRUE(Run_Services::Run_Files().set_aside.empty());
  Atom(1).Atom_Label = "Fe 1";
  Run_Services::Message_Sink::Clear();
  Final_Output::Write_Structure_Cif(Data_Model::Records(), "test.cif", 1, 1);
  EXPECT_EQ(Engine_Test::Read_Lines("test.cif"), good);
  const auto aside = Engine_Test::Read_Lines("test.cif.new");
  ASSERT_EQ(aside.size(), good.size());
  EXPECT_NE(Line_Of(aside, " Fe 1 "), aside.size());
  EXPECT_EQ(Run_Services::Run_Files().set_aside, std::vector<std::string>{"test.cif.new"});
  std::string screen;
  for (const auto& m : Run_Services::Message_Sink::Records()) screen += m.text + "\n";
  EXPECT_NE(screen.find(" => The file written for test.cif does not read back"), std::string::npos)
      << screen;
  EXPECT_NE(screen.find(" => test.cif is kept as it was; the new values are in test.cif.new"),
            std::string::npos)
      << screen;
  EXPECT_EQ(Run_Services::Error_Code(), 0);
  Run_Services::Run_Files().set_aside.clear();
}

TEST_F(Cif_Files_Test, EmptyLoopsHoldOneRowOfQuestionMarks) {
  Engine_Test::Fresh_Run({.NPAT = 1});
  Global().NPHASE = 0;
  Final_Output::Write_Structure_Cif(Data_Model::Records(), "none.cif", 0, 1);
  const auto l = Engine_Test::Read_Lines("none.cif");
  const std::size_t sites = Line_Of(l, "    _atom_site_type_symbol");
  ASSERT_LT(sites, l.size());
  EXPECT_EQ(Words(l.at(sites + 1)), std::vector<std::string>(8, "?"));
  const std::size_t species = Line_Of(l, "    _atom_type_scat_source");
  EXPECT_EQ(Words(l.at(species + 1)).front(), "?");
  Run_Services::Front_End().data_name[1] = "";
  Final_Output::Write_Powder_Cif(Data_Model::Records(), "none_prof.cif", 1);
  const auto p = Engine_Test::Read_Lines("none_prof.cif");
  EXPECT_EQ(Words(p.at(Line_Of(p, "_pd_proc_intensity_bkg_calc") + 2)),
            std::vector<std::string>(5, "?"));
  EXPECT_EQ(Words(p.at(Line_Of(p, "      _refln_d_spacing") + 1)), std::vector<std::string>(10, "?"));
  EXPECT_EQ(p.at(Line_Of(p, "data_")), "data_profile");
}

TEST_F(Cif_Files_Test, AFileThatCannotBeWrittenStopsTheRunNamingIt) {
  Engine_Test::Fresh_Run({.NPAT = 1});
  Global().NPHASE = 0;
  const std::string text = Engine_Test::Fault_Text(
      [] { Final_Output::Write_Structure_Cif(Data_Model::Records(), "missing/run.cif", 0, 1); });
  EXPECT_NE(text.find("missing/run.cif"), std::string::npos) << text;
  EXPECT_FALSE(fs::exists("missing"));
  const std::string powder = Engine_Test::Fault_Text(
      [] { Final_Output::Write_Powder_Cif(Data_Model::Records(), "missing/run_prof.cif", 1); });
  EXPECT_NE(powder.find("missing/run_prof.cif"), std::string::npos) << powder;
}

// The CFL writer works at the comparison tolerance 0.001 and gives the
// default back on every way out, a stop on an unwritable file included.
TEST_F(Cif_Files_Test, TheCflRunRestoresTheComparisonToleranceOnEveryPath) {
  One_Atom_Phase c;
  Structure_Cif_Of(c);
  Phase(1).Jdi = 3;
  Run_Services::Front_End().pcr_code = "missing/abc";
  const std::string text =
      Engine_Test::Fault_Text([] { Final_Output::Cfl_Bond_Valence(Data_Model::Records(), 1); });
  EXPECT_NE(text.find("missing/abc_1.cfl"), std::string::npos) << text;
  EXPECT_FLOAT_EQ(ORBX_Numerics::Comparison_Tolerance, 1.0e-5f);
  // A phase whose group is unknown ends its CFL file with the two message
  // lines and makes no distance listing.
  Run_Services::Front_End().pcr_code = "abc";
  Phase(1).Phase_SpaceGroup.HM_Symbol = "unknown";
  Final_Output::Cfl_Bond_Valence(Data_Model::Records(), 1);
  const auto l = Engine_Test::Read_Lines("abc_1.cfl");
  EXPECT_EQ(l.back(), " In a future release the user-given symmetry operators will be used");
  EXPECT_FALSE(fs::exists("abc_1.dis"));
  EXPECT_FLOAT_EQ(ORBX_Numerics::Comparison_Tolerance, 1.0e-5f);
}

}  // namespace
