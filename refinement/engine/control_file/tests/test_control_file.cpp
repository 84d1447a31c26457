// The reader of the control file: the fixture files of every layout with
// the values they give, the faults of each block with their lists, and the
// bounds of every table the file fills.
#include "engine/control_file/control_file.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/control_file/tests/support/pcr_fixtures.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/engine_records.h"
#include "engine/run/front_end_state.h"
#include "engine/run/reading_errors.h"
#include "engine/run_services/message_sink.h"
#include "engine/run_services/run_files.h"
#include "engine/setup_base/init_globals.h"
#include "engine/tests/support/engine_test_support.h"

namespace {

using namespace Data_Model;
using Pcr_Fixtures::Error_Lines;
using Pcr_Fixtures::Get;
namespace sink = Run_Services::Message_Sink;

// Adds no members: it gives these tests a suite of their own over the frame of Reading_Test. The
// small dimension file written there sets MaxPARAM to 60, and several rows of the fault table are
// built on that number: 61 refined parameters, 61 limits lines, parameter 99. A change of that
// file has to be followed here.
class Reader_Test : public Pcr_Fixtures::Reading_Test {};

// One row of the value table: the fixture to read, a label for the failure message, and the field
// to look at. Flags and string comparisons convert to 1 or 0, which lets numbers, flags and names
// share one column of expected values.
struct Value_Case {
  const char* fixture;
  const char* what;
  // A function rather than a number, since the table is built before a fixture has been read; it
  // is called after the reading its row belongs to.
  std::function<double()> value;
  double expected;
};

// The values each fixture gives, as the blocks of the reader tabulate them.
TEST_F(Reader_Test, EveryFixtureReadsIntoTheRecords) {
  // Several expected numbers are derived and not copied from the file. The weights of
  // multi_tof_energy are 1, 1 and 2 with pattern 2 excluded: the divisor is 1 + 2 = 3, the sum
  // over the patterns in use, yet all three weights are divided by it, giving 1/3, 1/3 and 2/3.
  // The energy pattern has its bank at 35 degrees, so its Dtt1 is 12.398419 / (2 sin 17.5
  // degrees), about 20.62.
  const Value_Case cases[] = {
      // Single pattern, constant wavelength.
      {"cw_single", "layout", [] { return Global().Single_Pattern_Layout; }, 1},
      {"cw_single", "previous chi2", [] { return Global().Previous_Chi2; }, 12.5},
      {"cw_single", "Aut", [] { return Global().Aut; }, 1},
      {"cw_single", "NRELL", [] { return Global().NRELL; }, 2},
      {"cw_single", "Job", [] { return Pattern(1).JOBTYP; }, 1},
      {"cw_single", "Debye-Scherrer flag", [] { return Pattern(1).Job_Ilo_Flag; }, 1},
      {"cw_single", "last WGHT line", [] { return Arrays().WGHT(1).Coefficients[1]; }, 0.25f},
      {"cw_single", "WGHT refine", [] { return Arrays().WGHT(1).Refine; }, 1},
      {"cw_single", "Ins", [] { return Pattern(1).INSTR; }, 10},
      {"cw_single", "Bkpos from the range", [] { return Pattern(1).Bkpos; }, 55.0},
      {"cw_single", "Wdt at least 3", [] { return Pattern(1).Wdt; }, 3.0},
      {"cw_single", "negative muR", [] { return Pattern(1).muR; }, 0.4f},
      {"cw_single", "Iabscor of a negative muR", [] { return Pattern(1).Iabscor; }, 4},
      {"cw_single", "2nd-muR takes muR", [] { return Pattern(1).muR_2nd; }, 0.4f},
      {"cw_single", "ratio refined", [] { return Pattern(1).GLB_Code[13]; }, 1.0},
      {"cw_single", "ratio value", [] { return Pattern(1).GLB_Value[13]; }, 0.5},
      {"cw_single", "Eps at least 0.001", [] { return Global().Eps; }, 0.01f},
      {"cw_single", "Thmax", [] { return Pattern(1).Thmax; }, 120.0},
      {"cw_single", "background point 3", [] { return Pattern(1).Bkg_Position[3]; }, 55.0},
      {"cw_single", "backgd frees point 1", [] { return Pattern(1).GLB_Code[14]; }, 1.0},
      {"cw_single", "point 2 in an excluded region", [] { return Pattern(1).GLB_Code[15]; }, 0.0},
      {"cw_single", "refined point keeps its code", [] { return Pattern(1).GLB_Code[16]; }, 21.0},
      {"cw_single", "background refined", [] { return Pattern(1).Bkg_Refined; }, 1},
      {"cw_single", "excluded high", [] { return Pattern(1).Excl_High[2]; }, 35.0},
      {"cw_single", "scattering length", [] { return Pattern(1).Scat_Entry[1].Values[1]; },
       0.9579f},
      {"cw_single", "refined parameters", [] { return Global().NREF_Count; }, 12},
      {"cw_single", "zero freed by VARY", [] { return Pattern(1).GLB_Code[1]; }, 1.0},
      {"cw_single", "zero", [] { return Pattern(1).GLB_Value[1]; }, 0.012f},
      {"cw_single", "Pr3 of a zero axis", [] { return Phase_Pattern(1, 1).PO_Axis_Hkl(3, 1); },
       1.0},
      {"cw_single", "Npr of the phase", [] { return Phase_Pattern(1, 1).Npr; }, 5},
      {"cw_single", "contributes", [] { return Phase_Pattern(1, 1).Phase_Contributes; }, 1},
      {"cw_single", "space group", [] { return Phase(1).Phase_SpaceGroup.Group_Number; }, 225},
      {"cw_single", "single blanks in the symbol", [] { return Phase(1).SG_Symbol == "F m -3 m"; },
       1},
      {"cw_single", "Nsym", [] { return Phase(1).Nsym; }, 24},
      {"cw_single", "limits name", [] { return Arrays().NAMPAR(8).View() == "Cell_A"; }, 1},
      {"cw_single", "lower limit", [] { return Arrays().VLIM1(8); }, 5.5f},
      {"cw_single", "limits flag", [] { return Arrays().NUMPAR(4); }, 1},
      {"cw_single", "plot range", [] { return Pattern(1).Th2_TOF2; }, 100.0},
      {"cw_single", "plot sets Ls2", [] { return Pattern(1).LST2; }, 4},
      // Three patterns.
      {"multi_tof_energy", "layout", [] { return Global().Single_Pattern_Layout; }, 0},
      {"multi_tof_energy", "NPAT", [] { return Limits().NPAT; }, 3},
      {"multi_tof_energy", "excluded", [] { return Pattern(2).Pattern_Used; }, 0},
      {"multi_tof_energy", "weight 1", [] { return Pattern(1).W_PAT; }, 1.0 / 3.0},
      {"multi_tof_energy", "weight 3", [] { return Pattern(3).W_PAT; }, 2.0 / 3.0},
      {"multi_tof_energy", "excluded weight is divided", [] { return Pattern(2).W_PAT; },
       1.0 / 3.0},
      {"multi_tof_energy", "Opt", [] { return Global().Opt; }, 1},
      {"multi_tof_energy", "background kind", [] { return Pattern(1).NBCKGD; }, 4},
      {"multi_tof_energy", "its sign", [] { return Pattern(1).NBCKGD_Sign; }, -1},
      {"multi_tof_energy", "Anm", [] { return Pattern(3).Anm; }, 2},
      {"multi_tof_energy", "WGHT refine", [] { return Arrays().WGHT(1).Refine; }, 1},
      {"multi_tof_energy", "extension .int",
       [] { return Run_Services::Front_End().data_ext[2] == ".int"; }, 1},
      {"multi_tof_energy", "name split at its last point",
       [] { return Run_Services::Front_End().data_name[3] == "energy.p3"; }, 1},
      {"multi_tof_energy", "resolution file", [] { return Pattern(2).irf_name == "tof_bank.irf"; },
       1},
      {"multi_tof_energy", "Ioc with a resolution file", [] { return Pattern(2).IPC; }, 1},
      {"multi_tof_energy", "NXT", [] { return Global().NXT; }, 2},
      {"multi_tof_energy", "spr of Ipr -1",
       [] { return Pattern(2).Spr_File == "multi_tof_energy"; }, 1},
      {"multi_tof_energy", "spr of Ipr -2", [] { return Pattern(3).Spr_File == "energy_profiles"; },
       1},
      {"multi_tof_energy", "time of flight Prf", [] { return Pattern(2).PL_PRF; }, 3},
      {"multi_tof_energy", "Npr 10 kept", [] { return Pattern(2).NPROF; }, 10},
      {"multi_tof_energy", "TOF wavelength", [] { return Pattern(2).Lambda1; }, 1.0},
      {"multi_tof_energy", "TOF Wdt kept", [] { return Pattern(2).Wdt; }, 2.0},
      {"multi_tof_energy", "TOF range", [] { return Pattern(2).Thmax; }, 20000.0},
      {"multi_tof_energy", "table points", [] { return Pattern(3).Scat_Entry[1].Point_Count; }, 3},
      {"multi_tof_energy", "table value", [] { return Pattern(3).Scat_Entry[1].Table_Y[2]; },
       14.1f},
      {"multi_tof_energy", "VARY and FIX zero", [] { return Pattern(1).GLB_Code[1]; }, 0.0},
      {"multi_tof_energy", "Microabs fixed", [] { return Pattern(1).GLB_Code[10]; }, 0.0},
      {"multi_tof_energy", "P0", [] { return Pattern(1).GLB_Value[10]; }, 0.5},
      {"multi_tof_energy", "profiles", [] { return Pattern(1).N_Bkg_Profiles; }, 2},
      {"multi_tof_energy", "add_back", [] { return Pattern(1).GLB_Code[291]; }, 1.0},
      {"multi_tof_energy", "profile code kept", [] { return Pattern(1).GLB_Code[292]; }, 31.0},
      {"multi_tof_energy", "profile file code",
       [] { return Pattern(1).Bkg_Profile_Codes[2] == "bkgB"; }, 1},
      {"multi_tof_energy", "back_4 keeps a code", [] { return Pattern(1).GLB_Code[14]; }, 41.0},
      {"multi_tof_energy", "back_4 frees", [] { return Pattern(1).GLB_Code[17]; }, 1.0},
      {"multi_tof_energy", "back_4 stops at 17", [] { return Pattern(1).GLB_Code[18]; }, 0.0},
      {"multi_tof_energy", "optional pair absent", [] { return Pattern(1).GLB_Value[26]; }, 0.0},
      {"multi_tof_energy", "bank from the resolution file", [] { return Pattern(2).Bank_Angle; },
       145.0},
      {"multi_tof_energy", "2 sin theta of the bank", [] { return Pattern(2).GLB_Value[9]; },
       2.0 * std::sin(72.5 * M_PI / 180.0)},
      {"multi_tof_energy", "effective Dtt1", [] { return Pattern(2).Dtt1_Eff; }, 6002.0},
      {"multi_tof_energy", "effective Dtt1t", [] { return Pattern(2).Dtt1t_Eff; }, 6101.0},
      {"multi_tof_energy", "Zt freed", [] { return Pattern(2).GLB_Code[4]; }, 1.0},
      {"multi_tof_energy", "dtt1 is not dtt1t", [] { return Pattern(2).GLB_Code[5]; }, 0.0},
      {"multi_tof_energy", "Debye terms at least 1e-5", [] { return Pattern(2).GLB_Value[35]; },
       1.0},
      {"multi_tof_energy", "Debye term read", [] { return Pattern(2).GLB_Value[33]; }, 2.5},
      {"multi_tof_energy", "energy bank", [] { return Pattern(3).Bank_Angle; }, 35.0},
      {"multi_tof_energy", "energy Dtt1", [] { return Pattern(3).GLB_Value[2]; },
       12.398419 / (2.0 * std::sin(17.5 * M_PI / 180.0))},
      {"multi_tof_energy", "phase name",
       [] { return Phase(1).Phase_Title == "Hematite-like  test phase"; }, 1},
      {"multi_tof_energy", "commands", [] { return Phase(1).Phase_Command_Count; }, 2},
      {"multi_tof_energy", "CONTENT species", [] { return Global().N_Content; }, 2},
      {"multi_tof_energy", "CONTENT symbol", [] { return Global().Content[1].Symbol == "Fe"; }, 1},
      {"multi_tof_energy", "CONTENT element", [] { return Global().Content[2].Element_Index; }, 8},
      {"multi_tof_energy", "EFF_MOMENT", [] { return Phase(1).EFF_MOMENT; }, 1},
      {"multi_tof_energy", "ATZ", [] { return Phase(1).ATZ; }, 123.45f},
      {"multi_tof_energy", "Ang of a nuclear phase", [] { return Phase(1).Ang; }, 1},
      {"multi_tof_energy", "Mom of a nuclear phase", [] { return Phase(1).Mom; }, 0},
      {"multi_tof_energy", "soft constraints", [] { return Global().Soft_Constraints_Present; }, 1},
      {"multi_tof_energy", "Jtyp of X-rays", [] { return Phase_Pattern(1, 1).Jtyp; }, 0},
      {"multi_tof_energy", "Brind", [] { return Phase_Pattern(1, 2).Brind; }, 1.0},
      {"multi_tof_energy", "Npr from the pattern", [] { return Phase_Pattern(1, 3).Npr; }, 5},
      {"multi_tof_energy", "Pr1 of pattern 3", [] { return Phase_Pattern(1, 3).PO_Axis_Hkl(1, 1); },
       0.1f},
      {"multi_tof_energy", "BVS", [] { return Phase(1).BVS_Flag == "BVS"; }, 1},
      {"multi_tof_energy", "anion", [] { return Phase(1).Anion_Names[1] == "O-2"; }, 1},
      {"multi_tof_energy", "space group", [] { return Phase(1).Phase_SpaceGroup.Group_Number; },
       14},
      {"multi_tof_energy", "negative step", [] { return Arrays().DVX(2); }, 0.001f},
      {"multi_tof_energy", "its flag", [] { return Arrays().VX(2); }, 1.0},
      {"multi_tof_energy", "restraints", [] { return Global().NLIN; }, 2},
      {"multi_tof_energy", "restraint coefficient",
       [] { return Global().Linear_Restraints[1].Parameter[2]; }, 4},
      {"multi_tof_energy", "restraint of one term",
       [] { return Global().Linear_Restraints[2].Coefficient[1]; }, 2.0},
      {"multi_tof_energy", "plot pattern", [] { return Global().Plot_Pattern; }, 2},
      {"multi_tof_energy", "its range", [] { return Pattern(2).Th1_TOF1; }, 1500.0},
      // Laue and single-crystal blocks.
      {"laue", "Cry of a Laue pattern", [] { return Global().ICRYG; }, 1},
      {"laue", "Int", [] { return Pattern(1).Int_Flag; }, 1},
      {"laue", "files", [] { return static_cast<double>(Pattern(1).Intensity_Files.size()); }, 2},
      {"laue", "second file", [] { return Pattern(1).Intensity_Files[1] == "laue_frame2.int"; }, 1},
      {"laue", "Delta 0 becomes 0.01", [] { return Pattern(1).Delta_Stl; }, 0.01f},
      {"laue", "Thmax", [] { return Pattern(1).Thmax; }, 0.8f},
      {"laue", "Lambda_min", [] { return Pattern(1).Lambda_min; }, 0.8f},
      {"laue", "Lambda_max", [] { return Pattern(1).Lambda_max; }, 2.4f},
      {"laue", "histogram flux", [] { return Pattern(1).GLB_Value[43]; }, 30.0},
      {"laue", "eff_20 frees slot 11", [] { return Pattern(1).GLB_Code[11]; }, 1.0},
      {"laue", "but not 12", [] { return Pattern(1).GLB_Code[12]; }, 0.0},
      {"laue", "flux_5 then FIX flux_3", [] { return Pattern(1).GLB_Code[42]; }, 1.0},
      {"laue", "fixed from 43", [] { return Pattern(1).GLB_Code[43]; }, 0.0},
      {"laue", "abs_2 frees 18", [] { return Pattern(1).GLB_Code[18]; }, 1.0},
      {"laue", "abs_2 frees 30", [] { return Pattern(1).GLB_Code[30]; }, 1.0},
      {"laue", "abs_11 fixes 27", [] { return Pattern(1).GLB_Code[27]; }, 0.0},
      {"laue", "A code kept", [] { return Pattern(1).GLB_Code[14]; }, 41.0},
      {"laue", "abs_11 fixes 16 no more", [] { return Pattern(1).GLB_Code[16]; }, 0.0},
      {"laue", "vertical coefficient", [] { return Pattern(1).GLB_Value[40]; }, 3.2f},
      {"laue", "detector", [] { return Pattern(1).GLB_Value[1]; }, 0.95f},
      {"laue", "multiphase", [] { return Pattern(1).Multiphase_Flag; }, 1},
      {"laue", "Irf of intensities", [] { return Phase_Pattern(1, 1).Irf; }, 4},
      {"laue", "Rmua of intensities", [] { return Phase_Pattern(1, 1).RMua; }, 1.0},
      {"laue", "integrated run", [] { return Global().Integrated_Intensities; }, 1},
      {"laue", "plot over the range", [] { return Pattern(1).Th2_TOF2; }, 0.8f},
      {"sxtal", "histogram file", [] { return Pattern(1).Histogram_File == "flux.his"; }, 1},
      {"sxtal", "pseudo-spherical", [] { return Pattern(1).GLB_Value[18]; }, 0.6f},
      {"sxtal", "its code", [] { return Pattern(1).GLB_Code[14]; }, 21.0},
      {"sxtal", "FIX multiphase", [] { return Pattern(1).Multiphase_Flag; }, 1},
      {"sxtal", "two phases", [] { return Global().NPHASE; }, 2},
      {"sxtal", "Irf -4 of a nuclear phase", [] { return Phase_Pattern(2, 1).Irf; }, 4},
      // Magnetic phase with domains.
      {"magnetic_magdom", "Dum 3", [] { return Pattern(80).Dum3_Factor; }, 1.0},
      {"magnetic_magdom", "domains present", [] { return Global().Domains_Present; }, 1},
      {"magnetic_magdom", "domain set", [] { return Phase(2).MagDom_Index; }, 1},
      {"magnetic_magdom", "no set for phase 1", [] { return Phase(1).MagDom_Index; }, 0},
      {"magnetic_magdom", "domains", [] { return Records().MagDom[1].Domain_Count; }, 3},
      {"magnetic_magdom", "chirality", [] { return Records().MagDom[1].Chirality; }, 1},
      {"magnetic_magdom", "twin", [] { return Records().MagDom[1].Twin; }, 1},
      {"magnetic_magdom", "time reversal", [] { return Records().MagDom[1].Time_Reversal; }, 1},
      {"magnetic_magdom", "population 1", [] { return Records().MagDom[1].Population(1, 1); },
       0.6f},
      {"magnetic_magdom", "its code", [] { return Records().MagDom[1].Population_Code(1, 1); },
       31.0},
      {"magnetic_magdom", "chiral population", [] { return Records().MagDom[1].Population(2, 2); },
       0.5},
      {"magnetic_magdom", "chiral code", [] { return Records().MagDom[1].Population_Code(2, 1); },
       41.0},
      {"magnetic_magdom", "rotation", [] { return Records().MagDom[1].Rotation[2](3, 3); }, -1},
      {"magnetic_magdom", "translation", [] { return Records().MagDom[1].Translation[3][2]; }, 0.5},
      {"magnetic_magdom", "MAG_MERGE", [] { return Phase(2).MAG_MERGE; }, 1},
      {"magnetic_magdom", "commands", [] { return Phase(2).Phase_Command_Count; }, 4},
      {"magnetic_magdom", "Mom of a magnetic phase", [] { return Phase(2).Mom; }, 2},
      {"magnetic_magdom", "N_Domains", [] { return Phase(2).N_Domains; }, 3},
      {"magnetic_magdom", "operators given", [] { return Phase(2).SpaceGroup_Mode; }, 2},
      {"magnetic_magdom", "pair flag", [] { return Phase(2).Nvk_Pair_Flag == "N"; }, 1},
      // Reflections from a file.
      {"file_hkl", "symbol of the reflection file", [] { return Phase(1).SG_Symbol == "P n m a"; },
       1},
      {"file_hkl", "its group", [] { return Phase(1).Phase_SpaceGroup.Group_Number; }, 62},
      {"file_hkl", "file",
       [] { return Phase_Pattern(1, 1).Phase_Reflection_File == "ref_phase1.hkl"; }, 1},
      // Searches and calculations.
      {"sa", "refined parameters from the limits", [] { return Global().NREF_Count; }, 7},
      {"sa", "Accept", [] { return Global().Accept; }, 0.5},
      {"sa", "negative Accept", [] { return Global().Accept_Negative; }, 1},
      {"sa", "seed words", [] { return Global().Seed_Words[8]; }, 12345},
      {"sa", "NCyclM", [] { return Global().Nconfg; }, 500},
      {"sa", "switch coefficients", [] { return Global().RealImag_Switch_List[3]; }, 1},
      {"sa", "Num_Ref from the spr file", [] { return Global().Num_Ref; }, 40},
      {"sa", "clusters", [] { return Global().Profile_Intensities.N_Clusters; }, 2},
      {"sa", "factor 10", [] { return Global().Profile_Intensities.Clusters[0].jLPC_x_Omega[9]; },
       1.0},
      {"sa", "observed sum", [] { return Global().Profile_Intensities.Sum_Yobs; }, 150.0},
      {"sa", "mean sigma2", [] { return Global().Profile_Intensities.Mean_Sigma2; }, 3.0},
      {"sa", "ycal", [] { return Global().Profile_Intensities.Clusters[1].ycal; }, 45.0},
      {"sa", "reversed last", [] { return Global().Profile_Intensities.Clusters[1].Last_Position; },
       989},
      {"sa", "Ppl of a search", [] { return Pattern(1).IPL; }, 0},
      {"sa", "Ioc of a search", [] { return Pattern(1).IPC; }, 1},
      {"sa", "Mat of a search", [] { return Global().MAT; }, 0},
      {"sa", "Ratio without instrument line", [] { return Pattern(1).Ratio[2]; }, 0.0},
      {"sa", "annealing array", [] { return static_cast<double>(Arrays().Y.Extent(2)); }, 2},
      {"mc", "layout of NPATT 1", [] { return Global().Single_Pattern_Layout; }, 0},
      {"mc", "refined parameters", [] { return Global().NREF_Count; }, 2},
      {"mc", "Nconfg", [] { return Global().Nconfg; }, 10000},
      {"mc", "Num_Ref", [] { return Global().Num_Ref; }, 200},
      {"mc", "Sho of a search", [] { return Global().ISHOR; }, 0},
      {"sx_calc", "Job of a calculation", [] { return Pattern(1).JOBTYP; }, 3},
      {"sx_calc", "one phase", [] { return Global().NPHASE; }, 1},
      {"sx_calc", "no refined parameters", [] { return Global().NREF_Count; }, 0},
      {"sx_calc", "no limits", [] { return Global().NRELL; }, 0},
      {"sx_calc", "Lambda", [] { return Phase_Pattern(1, 1).Lambda; }, 0.84f},
      {"sx_calc", "itypd", [] { return Phase_Pattern(1, 1).itypd; }, 1},
      {"sx_calc", "Polarm", [] { return Global().Polarm; }, 0.05f},
      {"sx_calc", "UB given", [] { return Global().UB_mat; }, 1},
      {"sx_calc", "UB element", [] { return Global().UB_matrix(3, 2); }, -0.8f},
  };
  // Name of the fixture whose values are now in the records. A reading happens when a row names
  // another one, so the rows of a fixture are kept together; a row put elsewhere costs another
  // reading.
  std::string read_fixture;
  for (const Value_Case& c : cases) {
    SCOPED_TRACE(std::string(c.fixture) + ": " + c.what);
    if (read_fixture != c.fixture) {
      read_fixture = c.fixture;
      // A failed reading ends the test here, because the remaining rows would look at records that
      // may be partly filled. The first line of the error list goes into the message, or an empty
      // text when the list is empty.
      ASSERT_EQ(Pcr_Fixtures::Read(Get(c.fixture)), 0)
          << (Error_Lines().empty() ? "" : Error_Lines()[0]);
    }
    // The tolerance is 1e-4 for expected values up to 1 in size and grows in proportion above
    // that: 0.6002 for the expected 6002. This absorbs the difference between the float fields and
    // the double literals.
    EXPECT_NEAR(c.value(), c.expected, 1e-4 * std::max(1.0, std::fabs(c.expected)));
  }
}

// ---- faults ------------------------------------------------------------------

struct Fault_Case {
  const char* what;
  const char* fixture;
  // Pairs for Variant, applied in this order to the fixture's sound text. A row may need several:
  // the calculation without atoms changes the job type and then the Jbt of the phase to reach its
  // fault.
  std::vector<std::pair<std::string, std::string>> replacements;
  // The error code the reading must return. In this table the checks of counts, names and files
  // give 100, a real in an integer field gives 3 and a number that is not finite gives 1, so the
  // code tells these kinds of fault apart.
  int code;
  std::vector<std::string> lines;  // the first lines of the list
};

// Returns n copies of `line` joined; the line brings its own newline. It serves to fill or exceed
// a count: magnetic_magdom has 4 command lines, so 17 more make the 21 that are refused, while 20
// fill a phase in PhaseHeaderVariants.
std::string Repeat(const std::string& line, int n) {
  std::string s;
  for (int k = 0; k < n; ++k) s += line;
  return s;
}

// The number stands right-aligned in seven columns, so the blanks before it are part of the text:
// a number of two digits has one blank less.
const std::string Check_Line_5 = " => Please check your input file at line:      5 !";

// Each row reads a damaged copy of a good fixture, one after the other in the same process and
// directory. A row therefore also starts from whatever the refused reading before it left, and has
// to give its own code and list all the same.
TEST_F(Reader_Test, EachFaultGivesItsListAndCode) {
  // Many counts go one past their bound: 31 excluded regions for 30, 17 scattering factors for 16,
  // 81 patterns for 80, 831 atoms for 830, 13 switch coefficients for 12. A replaced count keeps
  // the width of the old one, so the fields after it stay in their columns. If a bound is raised,
  // both the number put in and the message text of the row have to follow.
  const Fault_Case cases[] = {
      {"a data file that does not exist",
       "multi_tof_energy",
       {{"xray_p1.dat", "missing.dat"}},
       100,
       {" The data file: missing.dat does not exist! -> Pattern#  1"}},
      {"a resolution file that does not exist",
       "multi_tof_energy",
       {{"\ntof_bank.irf", "\nnofile.irf"}},
       100,
       {" The IRF file: nofile.irf does not exist! -> Pattern#  2"}},
      {"too many background points",
       "cw_single",
       {{"   1   5   1   5   2   1", "   1   5   1 300   2   1"}},
       100,
       {"         Number of backg. points/pattern: 300",
        " Maximum Number of backg. points/pattern: 277", " Too many background points"}},
      {"too many excluded regions",
       "cw_single",
       {{"   1   5   1   5   2   1", "   1   5   1   5  31   1"}},
       100,
       {"          Number of excl. regions/pattern:   31",
        "  Maximum number of excl. regions/pattern:   30", " Too many excluded regions"}},
      {"a real in an integer field",
       "cw_single",
       {{"   1   5   1   5   2", "   1.5 5   1   5   2"}},
       3,
       {" FindFMT: integer field found real !"}},
      {"a Laue file that does not exist",
       "laue",
       {{"laue_frame2.int", "laue_frame3.int"}},
       100,
       {" The LAUE reflection file: laue_frame3.int does not exist! -> Pattern#  1"}},
      {"a histogram file that does not exist",
       "sxtal",
       {{"flux.his", "nothere.his"}},
       100,
       {" The F(L) histogram file: nothere.his does not exist! -> Pattern#  1"}},
      {"no histogram line",
       "sxtal",
       {{"W_HISTOGRAM  flux.his", "no keyword here"}},
       100,
       {" Error reading the name of Flux vs. wavelength histogram file of pattern   1"}},
      {"more histogram points than the spectrum holds",
       "laue",
       {{"     2           4           1", "     2         261           1"}},
       100,
       {" Incident spectrum (Inc_Spect) outside 0..260 for pattern   1",
        " => Please check your input file at line:     10 !"}},
      {"60 coefficient lines with a zero third value",
       "cw_single",
       {{"   1   5   1   5   2   1", "   0   5   1   5   2   1"},
        {"Cl    0.95790   0.00000   0\n",
         "Cl    0.95790   0.00000   1\n" + Repeat("  1.0 2.0 0.0 4.0 5.0 6.0 7.0 8.0 9.0\n", 60)}},
       100,
       {" Too many scattering factor entries"}},
      {"more scattering factors than a pattern holds",
       "cw_single",
       {{"   1   5   1   5   2   1", "   1   5   1   5   2  17"}},
       100,
       {" Too many additional scattering factors (Nsc) for Pattern#  1",
        " Nsc:  17   maximum: 16"}},
      {"more than ten background profiles",
       "multi_tof_energy",
       {{"   2  0.5000  0.2500", "  11  0.5000  0.2500"}},
       100,
       {" Too many profiles contributing to background of pattern#   1"}},
      {"21 command lines",
       "magnetic_magdom",
       {{"MAG_MERGE\n", "MAG_MERGE\n" + Repeat("EFF_MOMENT\n", 17)}},
       100,
       {" Too many command lines for Phase:   2 # limited to:  20"}},
      {"a layer without its order",
       "multi_tof_energy",
       {{"EFF_MOMENT", "LAYER_A"}},
       100,
       {" Error reading the order of the supercell in layered structure. Phase:   1"}},
      {"populations that do not read",
       "magnetic_magdom",
       {{": 0.60000   31.00", ": x"}},
       100,
       {" Error reading population of magnetic domains. Phase:   2"}},
      {"an intensity calculation without atoms",
       "magnetic_magdom",
       {{"   1   5   2   0   0", "   2   5   2   0   0"},
        {"   1   0   0 0.0 0.0 1.0   0   0", "   1   0   0 0.0 0.0 1.0   2   0"}},
       100,
       {"  ERROR: You are trying to perform a calculation of intensities without atoms for phase  "
        "1",
        "  Introduce atoms or, if you have experimental data, just do a Profile Matching "
        "refinement!!!"}},
      {"the same in a pattern of the multi-pattern layout",
       "multi_tof_energy",
       {{"   0   7  -4   1", "   2   7  -4   1"},
        {"   2   1   1   0   0   0   0      123.4500",
         "   2   1   1   2   0   0   0      123.4500"}},
       100,
       {"  ERROR: You are trying to perform a calculation of intensities without atoms for phase  "
        "1 "
        "and pattern # 1"}},
      {"a reflection file that cannot be opened",
       "file_hkl",
       {{"FILE_HKL 1 ref", "FILE_HKL 1 no"}},
       100,
       {" => Error opening the file no_phase1.hkl when checking space group"}},
      {"a reflection file for a pattern outside the run",
       "file_hkl",
       {{"FILE_HKL 1 ref", "FILE_HKL 2 ref"}},
       100,
       {" FILE_HKL command for a pattern outside the run. Phase:   1",
        " FILE_HKL 2 ref_phase1.hkl"}},
      {"a space group the library cannot build",
       "cw_single",
       {{"F m  -3 m", "Q 9 9    "}},
       100,
       {" Wrong space group symbol of phase  1: Q 9 9 (*"}},
      {"more linear restraints than the run holds",
       "cw_single",
       {{"   2   0   0   0   1   0   0   0   0   1  10",
         "   2   0   0   0   1   0   0   0  31   1  10"}},
       100,
       {" Number of linear restraints (NLI) outside 0..30:    31"}},
      {"more limits lines than parameters",
       "cw_single",
       {{"   0   0   0   2   0   0   0   0   1", "   0   0   0  61   0   0   0   0   1"}},
       100,
       {" Number of parameters with limits (Nre):    61 above MaxPARAM of the run:    60"}},
      {"a limits line for a parameter outside the run",
       "cw_single",
       {{"   4      0.5000", "  99      0.5000"}},
       100,
       {" Parameter number of a limits line outside 1..MaxPARAM:    99"}},
      {"more refined parameters than the run holds",
       "cw_single",
       {{"      12    !Number", "      61    !Number"}},
       100,
       {" Number of refined parameters:    61 above MaxPARAM of the run:    60"}},
      {"more phases than the run holds",
       "cw_single",
       {{"   1   5   1   5   2", "   1   5  17   5   2"}},
       100,
       {" Number of phases (Nph) outside 0..16:    17"}},
      {"more patterns than the run holds",
       "mc",
       {{"NPATT      1", "NPATT     81"}},
       100,
       {" Number of patterns of the NPATT line outside 1..80:    81"}},
      {"a count of patterns that is not a number",
       "mc",
       {{"NPATT      1", "NPATT      x"}},
       100,
       {" Error reading the number of patterns of the NPATT line"}},
      {"more atoms than the atom list holds",
       "cw_single",
       {{"   2   0   0 0.0 0.0 0.0   0", " 831   0   0 0.0 0.0 0.0   0"}},
       100,
       {" Number of atoms (Nat) of phase  1:    831  outside 0..830"}},
      {"more distance constraints than a phase holds",
       "cw_single",
       {{"   2   0   0 0.0 0.0 0.0   0", "   2 501   0 0.0 0.0 0.0   0"}},
       100,
       {" Number of distance constraints (Dis) of phase  1:    501  outside 0..500"}},
      {"a negative number of Laue files",
       "laue",
       {{"     2           4", "    -1           4"}},
       100,
       {" Negative number of intensity files of pattern   1"}},
      {"more switch coefficients than twelve",
       "sa",
       {{"       0       3\n", "       0      13\n"}},
       100,
       {" More than 12 coefficients of the real/imaginary switch (Var-Real/Imag):    13"}},
      {"more basis functions than an atom has coefficients",
       "sa",
       {{"   1   1   1   1   1\n! Real(0)", "   1   1   1   1  10\n! Real(0)"}},
       100,
       {" More than 9 basis functions (N_Bas) in phase  1: an atom carries nine coefficients",
        " => Please check your input file at line:     22 !"}},
      // Numbers that are not finite, in the lines read by fields and in
      // those read as lists.
      {"a weight of a pattern that is not a number",
       "mc",
       {{"W_PAT   1.000", "W_PAT   NaN"}},
       1,
       {" => The number in field 2 of line 3 of file mc.pcr is not finite (NaN or infinity)"}},
      {"a weighting coefficient beyond the range of a real",
       "cw_single",
       {{"WGHT   0.1500", "WGHT   1.5E39"}},
       1,
       {" => The number in field 2 of line 6 of file cw_single.pcr is not finite (NaN or "
        "infinity)"}},
  };
  for (const Fault_Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto& f = Get(c.fixture);
    EXPECT_EQ(Pcr_Fixtures::Read(f, Pcr_Fixtures::Variant(f, c.replacements)), c.code);
    const std::vector<std::string> lines = Error_Lines();
    // Guards the indexing below. The list may be longer than the row, since a fault can be
    // followed by further lines; the row's lines are compared from the top.
    ASSERT_GE(lines.size(), c.lines.size());
    // A line ending in "*" gives the beginning of the line (the rest is
    // the library's message).
    for (std::size_t k = 0; k < c.lines.size(); ++k) {
      const std::string& e = c.lines[k];
      if (e.ends_with('*'))
        EXPECT_EQ(lines[k].substr(0, e.size() - 1), e.substr(0, e.size() - 1));
      else
        EXPECT_EQ(lines[k], e);
    }
  }
}

// A negative count of soft constraints reads no constraint line, as 0
// does.
TEST_F(Reader_Test, NegativeSoftConstraintCountsReadNoLines) {
  // The header asks for 2 atoms, -2 distance constraints and -1 angle constraints. The negative
  // counts are kept as written and not set to 0, so code that uses them has to treat them as none.
  // The code 0 shows that the lines after the header were still read in their places.
  const auto& f = Get("cw_single");
  EXPECT_EQ(Pcr_Fixtures::Read(
                f, Pcr_Fixtures::Variant(f, {{"   2   0   0 0.0 0.0 0.0   0",
                                              "   2  -2  -1 0.0 0.0 0.0   0"}})),
            0);
  EXPECT_EQ(Phase(1).Dis, -2);
  EXPECT_EQ(Phase(1).Ang, -1);
  EXPECT_EQ(Phase(1).Nat, 2);
}

// A line refused for a value that is not finite leaves no such value in
// the records it was read into: they stay equal to themselves.
TEST_F(Reader_Test, ARefusedNonFiniteValueIsNotKept) {
  // 1.0E39 is above the largest float, about 3.4E38, and would become infinite in a float field.
  // It fills the eight columns of the 0.0120 it replaces, so nothing else on the line moves.
  const auto& f = Get("cw_single");
  EXPECT_EQ(
      Pcr_Fixtures::Read(f, Pcr_Fixtures::Variant(f, {{"  0.0120   0.00", "  1.0E39   0.00"}})), 1);
  EXPECT_EQ(
      Error_Lines().at(0),
      " => The number in field 1 of line 36 of file cw_single.pcr is not finite (NaN or infinity)");
  // The slot that the damaged field is meant for is tested directly, because an infinity equals
  // itself and would pass the comparison at the end of this test.
  EXPECT_TRUE(std::isfinite(Pattern(1).GLB_Value[Global_Slot::Zero]));
  // A population read as a list, which takes "NaN" for a number.
  const auto& m = Get("magnetic_magdom");
  // The populations of a MAGDOM command are refused with 100, as for the population in the fault
  // table that does not read, and not with the 1 given by the line above.
  EXPECT_EQ(Pcr_Fixtures::Read(m, Pcr_Fixtures::Variant(m, {{"u,v,w : 0.60000", "u,v,w : NaN"}})),
            100);
  EXPECT_TRUE(std::isfinite(Records().MagDom[1].Population(1, 1)));
  // NaN differs from itself, so a copy that equals its source shows that no compared real is NaN.
  // The check reaches fields that no single expectation names.
  const auto copy = std::make_unique<Engine_Records>(Records());
  EXPECT_TRUE(*copy == Records());
}

// A cell with an edge of 0 has no metrics: the phase's cell stays unset
// rather than holding numbers that are none.
TEST_F(Reader_Test, ACellWithAnEdgeOfZeroSetsNoMetrics) {
  const auto& f = Get("cw_single");
  // Just the first edge is made 0. The code of the reading is not looked at: what counts is that
  // Phase_Cell_Set stays false and that no NaN was left in the records, which the comparison with
  // the copy would show.
  Pcr_Fixtures::Read(f, Pcr_Fixtures::Variant(f, {{"   5.640000   5.640000   5.640000  90.0",
                                                   "   0.000000   5.640000   5.640000  90.0"}}));
  EXPECT_FALSE(Phase(1).Phase_Cell_Set);
  const auto copy = std::make_unique<Engine_Records>(Records());
  EXPECT_TRUE(*copy == Records());
}

TEST_F(Reader_Test, FaultsOfTheFirstLineAndOfTheEndOfTheFile) {
  const auto& f = Get("cw_single");
  // With no line at all the code is -2 and the list holds one entry; the comparison of the whole
  // vector rules out anything more.
  EXPECT_EQ(Pcr_Fixtures::Read(f, ""), -2);
  EXPECT_EQ(Error_Lines(), std::vector<std::string>{"  Error reading the *.PCR at the first line"});

  // The file ends after the output flags: the line reader's end of file.
  const std::string text = Pcr_Fixtures::Text(f);
  // The text is cut just before the Lambda1 comment line, so the reading runs out of lines and
  // gives -1. Should the marker be missing, find returns npos, substr keeps the whole text and the
  // reading gives 0, so the check fails and does not pass unnoticed.
  EXPECT_EQ(Pcr_Fixtures::Read(f, text.substr(0, text.find("! Lambda1"))), -1);
  ASSERT_FALSE(Error_Lines().empty());
  EXPECT_EQ(Error_Lines().back(), " => Non FATAL End of file !,  logical unit:    1");

  // A line of numbers names its line: here line 5, the job line.
  EXPECT_EQ(Pcr_Fixtures::Read(
                f, Pcr_Fixtures::Variant(f, {{"   1   5   1   5   2", "   1.5 5   1   5   2"}})),
            3);
  // The entry naming the line comes last, after the description of the fault, so back() finds it
  // whatever stands before it.
  EXPECT_EQ(Error_Lines().back(), Check_Line_5);

  // The file ends before the name of a phase.
  const auto& sx = Get("sx_calc");
  const std::string sx_text = Pcr_Fixtures::Text(sx);
  // The cut falls before the phase's name, and the next one before its space-group symbol. Both
  // give 100 and not the -1 of the cut above, because these two lines have messages of their own
  // that name the phase.
  EXPECT_EQ(Pcr_Fixtures::Read(sx, sx_text.substr(0, sx_text.find("Calculated crystal"))), 100);
  EXPECT_EQ(Error_Lines(),
            std::vector<std::string>{" Error reading the phase name in PCR file. Phase:   1"});
  // The file ends before the space-group line: the line is added to the list.
  EXPECT_EQ(Pcr_Fixtures::Read(sx, sx_text.substr(0, sx_text.find("P 1   "))), 100);
  EXPECT_EQ(Error_Lines(),
            std::vector<std::string>{"  Error reading the space group symbol of phase  1"});
}

TEST_F(Reader_Test, ADamagedRestraintLeavesARunWithoutRestraints) {
  const auto& f = Get("multi_tof_energy");
  // The file has two restraints and the second is damaged. The reading still succeeds, but NLIN is
  // 0 and not 1: one unreadable restraint drops the sound one before it as well. The list keeps an
  // entry, so the loss can be noticed.
  EXPECT_EQ(Pcr_Fixtures::Read(f, Pcr_Fixtures::Variant(f, {{"Rest2      1", "Rest2      x"}})), 0);
  EXPECT_EQ(Global().NLIN, 0);
  ASSERT_FALSE(Error_Lines().empty());
  EXPECT_NE(Error_Lines().back().find("Please check your input file at line:"), std::string::npos);
}

TEST_F(Reader_Test, AMissingProfileIntensityFileIsAFault) {
  // A copy, because the fixture in the list is shared by other tests. Without its companions
  // nothing is copied beside the control file, and the scratch directory belongs to this test, so
  // no sa.spr is left there from another one.
  Pcr_Fixtures::Fixture f = Get("sa");
  f.companions.clear();
  EXPECT_EQ(Pcr_Fixtures::Read(f), 100);
  EXPECT_EQ(Error_Lines(),
            std::vector<std::string>{" Error reading the profile intensity file: sa.spr"});
}

// Line numbers stay those of the file across lines read whole: two comment
// lines before a VARY line, and the fault two lines further on.
TEST_F(Reader_Test, LinesReadWholeAreCounted) {
  // The two comment lines push what follows down by two, so the damaged line, 16 in the fixture,
  // must be reported as 18. Lines that are looked at for VARY and passed over without being
  // counted would give a smaller number.
  const auto& f = Get("cw_single");
  EXPECT_NE(
      Pcr_Fixtures::Read(f, Pcr_Fixtures::Variant(f, {{"VARY zero", "! one\n! two\nVARY zero"},
                                                      {" 10  0.0005", " 1x  0.0005"}})),
      0);
  EXPECT_EQ(Error_Lines().back(), " => Please check your input file at line:     18 !");
}

// The distance and bond-valence lines follow the More line when its Jdi
// asks for the distance and bond-valence run (3, 4), and when its Jvi is 3
// or 4 as in files written before; otherwise the next line is the space
// group's.
TEST_F(Reader_Test, BondValenceLinesByJdiAndJvi) {
  const auto& f = Get("multi_tof_energy");
  // The More line together with the start of the next line, which ties the match to this place.
  // Its first eight columns are Jvi and Jdi, so the eight characters of a case followed by
  // more.substr(8) replace those two fields and leave the others.
  const std::string more = "   3   0   0   0   0   0   0\n! Contributions";
  // The block as it stands in the fixture, from its comment line to the closing one. It has to go
  // from the text when Jvi and Jdi do not ask for it; left in, its lines would be met where the
  // space-group line is expected.
  const std::string bvs =
      "! Max_dst(dist) (angles)  Bond-Valence Calc.\n   3.0000 120.0000 bvs\n"
      "!  N_cations   N_anions     Tolerance(%) / Name or cations/ and Anions\n"
      "   1   1  5.00\nFE+3\nO-2\n!\n";
  struct Case {
    const char* jvi_jdi;
    bool lines;  // the file keeps the lines
    bool read;   // they are read
  };
  // Jdi 3 and 4 lead to the lines, and so do Jvi 3 and 4; with Jvi 0, Jdi 0 and 1 do not. The row
  // with Jvi 4 and Jdi 1 shows that Jvi is enough when Jdi does not ask.
  const Case cases[] = {
      {"   0   3", true, true},  {"   0   4", true, true},  {"   3   0", true, true},
      {"   4   1", true, true},  {"   0   1", false, false}, {"   0   0", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.jvi_jdi);
    std::vector<std::pair<std::string, std::string>> r = {
        {more, std::string(c.jvi_jdi) + more.substr(8)}};
    if (!c.lines) r.push_back({bvs, ""});
    ASSERT_EQ(Pcr_Fixtures::Read(f, Pcr_Fixtures::Variant(f, r)), 0)
        << Pcr_Fixtures::Error_Lines().front();
    EXPECT_EQ(Phase(1).BVS_Flag == "BVS", c.read);
    // The block gives 3.0; without it the field holds 2.5. Group 14 in the next check shows that
    // the space-group line was met at the right place either way.
    EXPECT_EQ(Phase(1).Max_dst, c.read ? 3.0f : 2.5f);
    EXPECT_EQ(Phase(1).Phase_SpaceGroup.Group_Number, 14);
  }
}

// ---- the head ------------------------------------------------------------------

TEST_F(Reader_Test, PatternCountAndWeights) {
  const auto& f = Get("multi_tof_energy");
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> replacements;
    std::vector<int> flags;
    std::vector<float> weights;
  };
  // A flag list that is too short is dropped as a whole: the 0 given for pattern 2 is lost, all
  // three patterns are in use, and 1, 1, 2 are divided by 4, giving 0.25, 0.25 and 0.5. A missing
  // weight counts as 1: in the second row the divisor is 1 + 1 = 2 over patterns 1 and 3, and the
  // excluded pattern 2 is divided by it too.
  const Case cases[] = {
      {"fewer flags than patterns",
       {{"       1 0 1 <-", "       1 0 <-"}},
       {1, 1, 1},
       {0.25f, 0.25f, 0.5f}},
      {"fewer weights than patterns",
       {{"W_PAT   1.000 1.000 2.000", "W_PAT   1.000 1.000"}},
       {1, 0, 1},
       {0.5f, 0.5f, 0.5f}},
      {"the keyword in lower case",
       {{"NPATT      3", "npatt      3"}},
       {1, 0, 1},
       {1.0f / 3, 1.0f / 3, 2.0f / 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(Pcr_Fixtures::Read(f, Pcr_Fixtures::Variant(f, c.replacements)), 0);
    for (int p = 1; p <= 3; ++p) {
      EXPECT_EQ(Pattern(p).Pattern_Used, c.flags[static_cast<std::size_t>(p - 1)]);
      EXPECT_NEAR(Pattern(p).W_PAT, c.weights[static_cast<std::size_t>(p - 1)], 1e-6f);
    }
  }
  // "Npatt" is no NPATT line: the file is read in the single-pattern
  // layout, and its next line is no job line.
  EXPECT_NE(Pcr_Fixtures::Read(f, Pcr_Fixtures::Variant(f, {{"NPATT      3", "Npatt      3"}})), 0);
  EXPECT_TRUE(Global().Single_Pattern_Layout);
}

TEST_F(Reader_Test, WeightingLinesAndTheirDefaults) {
  const auto& multi = Get("multi_tof_energy");
  // Without the word refine the line's own numbers are not kept. The multi-pattern layout leaves
  // the record as constructed. The single-pattern one gives 0.1 as the first coefficient, where
  // the sound file gave 0.25, and 1/3 as the sixth; EXPECT_FLOAT_EQ is fine enough to tell that
  // third from the 0.3333 written in the line.
  ASSERT_EQ(Pcr_Fixtures::Read(multi, Pcr_Fixtures::Variant(multi, {{"0.3333  refine", "0.3333"}})),
            0);
  EXPECT_EQ(Arrays().WGHT(1), WGHT_Record{});
  const auto& single = Get("cw_single");
  ASSERT_EQ(
      Pcr_Fixtures::Read(single, Pcr_Fixtures::Variant(single, {{"0.3333  refine", "0.3333"}})), 0);
  EXPECT_FALSE(Arrays().WGHT(1).Refine);
  EXPECT_FLOAT_EQ(Arrays().WGHT(1).Coefficients[1], 0.1f);
  EXPECT_FLOAT_EQ(Arrays().WGHT(1).Coefficients[6], 1.0f / 3.0f);
}

TEST_F(Reader_Test, DataFileNames) {
  const auto& f = Get("multi_tof_energy");
  // The name loses its extension in the control file while the companion xray_p1.dat is still
  // copied; the reading finds it through the default extension.
  ASSERT_EQ(Pcr_Fixtures::Read(f, Pcr_Fixtures::Variant(f, {{"xray_p1.dat", "xray_p1"}})), 0);
  EXPECT_EQ(Run_Services::Front_End().data_name[1], "xray_p1");
  EXPECT_EQ(Run_Services::Front_End().data_ext[1], ".dat");

  // The single pattern's file: asked for when the front end has none.
  Run_Services::Front_End() = Run_Services::Front_End_State{};
  // The front end was just emptied, so the single-pattern reading has no name and asks. The queued
  // answer is trimmed and split at its last point: run.2.xy gives run.2 and .xy, as energy.p3.xy
  // gives energy.p3 in the value table.
  sink::Queue_Answer("  run.2.xy  ");
  ASSERT_EQ(Pcr_Fixtures::Read(Get("cw_single")), 0);
  EXPECT_EQ(Run_Services::Front_End().data_name[1], "run.2");
  EXPECT_EQ(Run_Services::Front_End().data_ext[1], ".xy");
  const std::vector<std::string> asked = sink::Lines();
  ASSERT_GE(asked.size(), 3u);
  EXPECT_EQ(asked[0], "==> Give the name of data file (yy for yy.dat)");
  EXPECT_EQ(asked[2], " =>                 (<cr> =cw_single):");
  // A blank answer takes the control-file code; a name already given is kept.
  Run_Services::Front_End().data_name[1].clear();
  // No answer is queued now, which acts as a blank one. Clearing the name alone is enough to be
  // asked again.
  ASSERT_EQ(Pcr_Fixtures::Read(Get("cw_single")), 0);
  EXPECT_EQ(Run_Services::Front_End().data_name[1], "cw_single");
  // The name is left from the reading before. The sink is emptied first, so an empty list
  // afterwards means that no question was put.
  sink::Clear();
  ASSERT_EQ(Pcr_Fixtures::Read(Get("cw_single")), 0);
  EXPECT_TRUE(sink::Lines().empty());
}

TEST_F(Reader_Test, ChiSquaredAndPlotLine) {
  ASSERT_EQ(Pcr_Fixtures::Read(Get("sx_calc")), 0);
  EXPECT_FLOAT_EQ(Global().Previous_Chi2, 1.0e8f);
  const auto& f = Get("cw_single");
  // The plot values over several lines.
  ASSERT_EQ(Pcr_Fixtures::Read(f, Pcr_Fixtures::Variant(f, {{"     15.000    100.000       1",
                                                             "     15.000\n    100.000\n  1"}})),
            0);
  EXPECT_FLOAT_EQ(Pattern(1).Th1_TOF1, 15.0f);
  EXPECT_FLOAT_EQ(Pattern(1).Th2_TOF2, 100.0f);
  // A pattern outside the run plots pattern 1 over its range.
  ASSERT_EQ(
      Pcr_Fixtures::Read(f, Pcr_Fixtures::Variant(f, {{"100.000       1", "100.000       5"}})), 0);
  // Pattern 5 does not exist in this one-pattern run, so the number falls back to 1 and the upper
  // bound is Thmax, 120, in place of the 100 written on the line.
  EXPECT_EQ(Global().Plot_Pattern, 1);
  EXPECT_FLOAT_EQ(Pattern(1).Th2_TOF2, 120.0f);
}

TEST_F(Reader_Test, DebugListingHoldsEveryLineRead) {
  const auto& f = Get("cw_single");
  // PRINT_PCR in the title turns on the listing of the lines read, which goes to debug_PCR.lst in
  // the current directory.
  const std::string text = Pcr_Fixtures::Variant(f, {{"COMM NaCl", "COMM PRINT_PCR NaCl"}});
  ASSERT_EQ(Pcr_Fixtures::Read(f, text), 0);
  std::vector<std::string> expected;
  std::size_t from = 0;
  while (from < text.size()) {
    const std::size_t end = text.find('\n', from);
    // The expected listing is made from the text itself, with trailing blanks removed. Comparing
    // whole vectors checks the order as well as the presence of the lines, so one listed twice or
    // left out is found.
    std::string line = text.substr(from, end - from);
    from = end + 1;
    while (!line.empty() && line.back() == ' ') line.pop_back();
    // The lines of the VARY/FIX probe are not listed.
    if (line.starts_with("VARY") || line.starts_with("!NCY")) continue;
    expected.push_back(line);
  }
  EXPECT_EQ(Engine_Test::Read_Lines("debug_PCR.lst"), expected);
}

TEST_F(Reader_Test, PlotRequestAndSequentialRun) {
  const auto& f = Get("multi_tof_energy");
  ASSERT_EQ(Pcr_Fixtures::Read(f), 0);
  EXPECT_EQ(Pattern(1).LST2, 0);
  // The same text is read twice: with no request LST2 of pattern 1 is 0, with a request of 1 it is
  // 4, the value the plot line gives cw_single in the value table.
  ASSERT_EQ(Pcr_Fixtures::Read(f, Pcr_Fixtures::Text(f), 1), 0);
  EXPECT_EQ(Pattern(1).LST2, 4);

  // The front end is shared state from which a reading takes its run mode, so these settings have
  // to be made before the call. In sequential mode the reading overrides what the file says: NXT
  // is 1 where the plain reading gives 2.
  Run_Services::Front_End().sequential_mode = 1;
  Run_Services::Front_End().data_name[1] = "series_001";
  Run_Services::Front_End().data_ext[1] = ".dat";
  ASSERT_EQ(Pcr_Fixtures::Read(f), 0);
  EXPECT_EQ(Global().JCIL, -2);
  EXPECT_EQ(Global().NXT, 1);
  EXPECT_EQ(Global().ISHOR, 1);
  EXPECT_EQ(Pattern(3).IOT, 0);
  EXPECT_EQ(Pattern(3).JFOU, 0);
  // Without the multi-pattern flag every pattern takes the series' file.
  EXPECT_EQ(Run_Services::Front_End().data_name[3], "series_001");
}

// ---- instrument, background and pattern parameters ---------------------------------

TEST_F(Reader_Test, InstrumentAndPatternParameterVariants) {
  const auto& f = Get("multi_tof_energy");
  // A time-of-flight pattern with Npr 5 gets 9; its extra lines go with Npr 10.
  ASSERT_EQ(Pcr_Fixtures::Read(
                f, Pcr_Fixtures::Variant(f, {{"   1  10  -1", "   1   5  -1"},
                                             {"   0.1000  6100.0000  -1.2000  0.5000  0.1000\n"
                                              "   0.00  0.00  0.00  0.00  0.00\n",
                                              ""}})),
            0);
  // The value table has 10 kept for the same pattern, so it is the 5 that is replaced. The two
  // lines removed with it would, if left in, be taken for the lines that follow them.
  EXPECT_EQ(Pattern(2).NPROF, 9);
  // 1.9 in the place of the bank is 2 sin(theta).
  ASSERT_EQ(Pcr_Fixtures::Read(f, Pcr_Fixtures::Variant(f, {{"0.00  35.0000", "0.00   1.9000"}})),
            0);
  // Half of 1.9 is 0.95, whose arcsine is about 71.8 degrees, so the bank comes out near 143.6.
  // The constant in the next check is divided by 1.9 as given, with no sine taken: 12.398419 / 1.9
  // is about 6.525.
  EXPECT_NEAR(Pattern(3).Bank_Angle, 2.0 * std::asin(0.95) * 180.0 / M_PI, 1e-3);
  EXPECT_NEAR(Pattern(3).GLB_Value[2], 12.398419 / 1.9, 1e-4);
  // The optional pair of a Fourier background when no comment stands first.
  ASSERT_EQ(Pcr_Fixtures::Read(
                f, Pcr_Fixtures::Variant(f, {{"! No more Fourier coefficients\n",
                                              "    7.00   0.00  0.00  0.00  0.00  0.00\n"
                                              "    0.00   0.00  0.00  0.00  0.00  0.00\n"}})),
            0);
  // In the unchanged fixture a comment stands at this place, the pair is skipped and slot 26 stays
  // 0. The two lines put there are values and codes, so the 7.00 lands in slot 26.
  EXPECT_FLOAT_EQ(Pattern(1).GLB_Value[26], 7.0f);
  // A wavelength line with muR 0.4 and Ilo 2.
  const auto& single = Get("cw_single");
  ASSERT_EQ(Pcr_Fixtures::Read(
                single, Pcr_Fixtures::Variant(
                            single, {{"-0.4000   30.00", " 0.4000   30.00"},
                                     {"   3   0   0   0   0   2", "   3   2   0   0   0   2"}})),
            0);
  EXPECT_EQ(Pattern(1).Iabscor, 1);
  // A negative ratio is kept positive with its flag; the phase then gives
  // the widths of the second wavelength.
  ASSERT_EQ(Pcr_Fixtures::Read(
                single, Pcr_Fixtures::Variant(single, {{"  0.50000   -1.000", " -0.50000   -1.000"},
                                                       {"! Limits for selected parameters :\n",
                                                        "  0.02 -0.01 0.03\n  0.0 0.0 0.0\n"}})),
            0);
  // The two lines that took the place of the limits comment are the widths and their codes, and
  // the third width, 0.03, lands in slot 45. They have to be there once the ratio is negative,
  // since the phase block is then longer by this pair.
  EXPECT_FLOAT_EQ(Phase_Pattern(1, 1).Phase_Values[45], 0.03f);
  EXPECT_FLOAT_EQ(Pattern(1).Ratio[2], 0.5f);
  EXPECT_EQ(Pattern(1).Lambda2_UVW, 1);
}

TEST_F(Reader_Test, VaryAndFixKeywords) {
  const auto& f = Get("cw_single");
  // `line` takes the place of the fixture's "VARY zero backgd ratio". The two codes are those of
  // slot 1, the zero, and slot 14, the first background point, where 1 means freed and 0 fixed.
  struct Case {
    const char* what;
    std::string line;
    float zero_code, point1_code;
  };
  // Keywords are matched as whole words and in their own case, so zeroshift and ZERO leave slot 1
  // alone while backgd on the same line still works. In the second row both lines take effect in
  // order: FIX takes back backgd and leaves zero free.
  const Case cases[] = {
      {"a keyword inside a longer word does nothing", "VARY zeroshift backgd ratio", 0.0f, 1.0f},
      {"FIX after VARY", "VARY zero backgd ratio\nFIX backgd", 1.0f, 0.0f},
      {"a FIX line alone", "FIX zero backgd", 0.0f, 0.0f},
      {"a keyword in the wrong case", "VARY ZERO backgd ratio", 0.0f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(Pcr_Fixtures::Read(f, Pcr_Fixtures::Variant(f, {{"VARY zero backgd ratio", c.line}})),
              0);
    EXPECT_FLOAT_EQ(Pattern(1).GLB_Code[1], c.zero_code);
    EXPECT_FLOAT_EQ(Pattern(1).GLB_Code[14], c.point1_code);
  }
  // A line beginning with the keyword in lower case is no VARY line; the
  // cycles reader finds it.
  EXPECT_NE(Pcr_Fixtures::Read(f, Pcr_Fixtures::Variant(f, {{"VARY zero", "vary zero"}})), 0);
  // The lines and flags of one reading do not reach the next.
  ASSERT_EQ(Pcr_Fixtures::Read(f), 0);
  // Checked first to have the flag set, so that the false after magnetic_magdom shows a reset and
  // not a flag that was never raised.
  EXPECT_TRUE(Pattern(1).Vary_Flag);
  ASSERT_EQ(Pcr_Fixtures::Read(Get("magnetic_magdom")), 0);
  EXPECT_FALSE(Pattern(1).Vary_Flag);
  EXPECT_TRUE(Pattern(1).Vary_Line.empty());
}

// A pattern of integrated intensities has no instrument line, range line
// or parameter block; a phase that does not contribute to it still gets
// the defaults of its pattern.
TEST_F(Reader_Test, APatternOfIntegratedIntensitiesHasNoBlocks) {
  const auto& f = Get("multi_tof_energy");
  const std::string whole = Pcr_Fixtures::Text(f);
  const std::size_t from = whole.find("!-------> Profile Parameters for Pattern #  3");
  // Cut from the sound text and used as the last pair below. Variant looks for it in the text
  // already changed, so the pairs before it must leave this block intact; one that reached into it
  // would make Variant throw.
  const std::string Phase_Block_Of_Pattern_3 =
      whole.substr(from, whole.find("! Distance restraints") - from);
  // The first pair sets the last flag of pattern 3, and turning 1 1 1 into 1 1 0 ends the phase's
  // contribution to it. The other pairs remove the lines such a pattern does not have, values
  // together with their codes, so that the reader meets the next block where it expects it.
  const std::string text = Pcr_Fixtures::Variant(
      f,
      {{"   0   5   0   0  -1   0   0   0   0   0   2   0   2   0",
        "   0   5   0   0  -1   0   0   0   0   0   2   0   2   1"},
       {"     20.0   4.0    0\n", ""},
       {"     5.0000     0.0100     60.0000\n", ""},
       {"   0.0100  0.00   0.0000  0.00   0.0000  0.00  35.0000\n", ""},
       {"   50.00   0.00  0.00  0.00  0.00  0.00\n   71.00   0.00  0.00  0.00  0.00  0.00\n", ""},
       {"   1   1   1\n", "   1   1   0\n"},
       {"Pattern#  3\n   0   0   0   0   0\n", "Pattern#  3\n"},
       {"Pattern#  3\n  0.100  0.000  0.000  1.000  0.000  0.000  0.000\n", "Pattern#  3\n"},
       {Phase_Block_Of_Pattern_3, ""}});
  ASSERT_EQ(Pcr_Fixtures::Read(f, text), 0) << Error_Lines()[0];
  EXPECT_TRUE(Pattern(3).Int_Flag);
  EXPECT_EQ(Phase_Pattern(1, 3).Phase_Contributes, 0);
  // Irf is 4 although the phase does not contribute and its line for pattern 3 was removed above:
  // the value follows from the kind of the pattern.
  EXPECT_EQ(Phase_Pattern(1, 3).Irf, 4);
  EXPECT_FLOAT_EQ(Pattern(3).Thmax, 150.0f);  // no range line: the default
  EXPECT_EQ(Global().Integrated_Intensities, 1);
}

TEST_F(Reader_Test, AProfileBeyondNumRefEndsTheClusters) {
  const auto& f = Get("sa");
  ASSERT_EQ(Pcr_Fixtures::Read(f, Pcr_Fixtures::Variant(f, {{"     500       2       0       1",
                                                             "     500       2      11       1"}})),
            0);
  // The third number on the changed line is Num_Ref; the 0 of the sound file lets the spr file
  // decide, which gives 40. With 11, the second of the two profiles reaches too far and is left
  // out: one cluster remains, and Sum_Yobs is 100 and not 150.
  const Profile_Intensity_Data& p = Global().Profile_Intensities;
  EXPECT_EQ(p.N_Clusters, 1);
  EXPECT_FLOAT_EQ(p.Sum_Yobs, 100.0f);
  // The mean is over the profiles the file announces, the one that ended
  // the list included.
  EXPECT_FLOAT_EQ(p.Mean_Sigma2, 3.0f);
  EXPECT_EQ(Global().Num_Ref, 11);
}

// ---- phases --------------------------------------------------------------------------

// The phase-parameter block of a phase of the profile files: scale, widths,
// cell and asymmetry lines, each with its codes.
const std::string Profile_Block =
    "  1.0 0.0 0.0 0.0 0.0 0.0\n  0.0 0.0 0.0 0.0 0.0 0.0\n"
    "  0.01 -0.01 0.01 0.0 0.0 0.0 0.0\n  0.0 0.0 0.0 0.0 0.0 0.0 0.0\n"
    "  5.0 5.0 5.0 90.0 90.0 90.0\n  0.0 0.0 0.0 0.0 0.0 0.0\n"
    "  0.0 0.0 0.0 0.0 0.0 0.0\n  0.0 0.0 0.0 0.0 0.0 0.0\n";
// A mark that Profile_Phases replaces by the parameter block, for phases that have lines after
// that block. It is replaced once per phase, so a phase may carry it once, and it does not reach
// the file.
const std::string Parameters_Here = "@parameters@\n";

// A single-pattern file of profile-matching phases, each given by its
// name, commands, header line, space-group line and the lines of its
// symmetry and atoms; the phase-parameter block follows them, or stands
// where the phase's text marks it (Parameters_Here).
std::string Profile_Phases(const std::vector<std::string>& phases) {
  // The head is the same for all callers but for the number of phases, written in three columns to
  // keep the fields of the line in place. It states 0 refined parameters, in keeping with the
  // codes of Profile_Block, which are all 0.
  std::string s =
      "COMM profile matching\n"
      "   0   5 " +
      Format_IO::Write("(i3)", static_cast<int>(phases.size())) +
      "   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0\n"
      "   0   0   1   0   1   0   0   0   0   1   0   0   0   0   0   0   0\n"
      " 1.540560 1.544390  0.50000   40.000  8.0000  0.9100  0.0000   30.00    0.0000  0.0000\n"
      "  5  0.10  1.00  1.00  1.00  1.00    10.0000   0.020000   100.0000   0.000   0.000\n"
      "       0    !Number of refined parameters\n"
      "  0.0000   0.00  0.00000   0.00  0.00000   0.00 0.000000    0.00   0\n"
      "  100.00   0.00  0.00  0.00  0.00  0.00\n"
      "    0.00   0.00  0.00  0.00  0.00  0.00\n";
  // Taken by value, as the text is completed here: the block goes in at the mark, or after the
  // phase's last line when there is none. A phase without the mark must end in a newline for the
  // block to start on a line of its own.
  for (std::string p : phases) {
    const std::size_t at = p.find(Parameters_Here);
    if (at == std::string::npos)
      p += Profile_Block;
    else
      p.replace(at, Parameters_Here.size(), Profile_Block);
    s += p;
  }
  return s;
}
// No stored control file of this name is needed: the tests pass the text themselves, and the name
// serves for the profile.pcr written in the scratch directory and as the control-file code.
Pcr_Fixtures::Fixture Profile_Fixture() { return {"profile", {}, {}}; }
// No atoms and a 2 in the Jbt field make this a profile-matching phase. It asks for no propagation
// vectors and no further lines, so the space-group line comes next.
const std::string Header = "   0   0   0 0.0 0.0 1.0   2   0   0   0   0  0.000   0   5   0\n";

TEST_F(Reader_Test, MagneticDomainSetsByPhase) {
  // One operator with its population and code. Phases 1, 3, 4 and 5 carry it, and sets are handed
  // out in phase order to those that do: 1, none, 2, 3 and then none, as three are held. The fifth
  // phase is no fault, since the reading still returns 0.
  const std::string magdom = "COMMANDS\nMAGDOM u,v,w : 0.5 0.0\nEND COMMANDS\n";
  const std::string with = "P\n" + magdom + Header + "P 1\n";
  const std::string without = "P\n" + Header + "P 1\n";
  ASSERT_EQ(
      Pcr_Fixtures::Read(Profile_Fixture(), Profile_Phases({with, without, with, with, with})), 0);
  EXPECT_EQ(Phase(1).MagDom_Index, 1);
  EXPECT_EQ(Phase(2).MagDom_Index, 0);
  EXPECT_EQ(Phase(3).MagDom_Index, 2);
  EXPECT_EQ(Phase(4).MagDom_Index, 3);
  EXPECT_EQ(Phase(5).MagDom_Index, 0);  // beyond the three sets of a run
  EXPECT_EQ(Records().MagDom[3].Domain_Count, 1);
  // Profile matching sets Ias, and Dum when it is 0.
  EXPECT_EQ(Global().IASG, 1);
  EXPECT_EQ(Global().IDUM, 1);
}

// The identity given as a matrix (Isy 1), one polarisation vector with its
// amplitude (a phase of symmetry modes), two propagation vectors.
const std::string One_Operator = "   1   1   2   0\n  1 0 0 0.0  0 1 0 0.0  0 0 1 0.0\n";
// One vector line for V_MODES 1 and one amplitude for A_MODES 1; the counts have to agree with the
// lines below them. The label GM1+ is what a later check looks for to tell these vectors from
// those of Two_Modes.
const std::string One_Mode =
    "V_MODES   1\n   1 Fe1   GM1+  1.0 0.0 0.0 1.0\nA_MODES   1   1\nA1  0.10  0.00\n";
// Each vector is followed by its line of codes, here zeros, which is why two vectors take four
// lines.
const std::string Two_Vectors = "  0.5 0.0 0.0\n  0.0 0.0 0.0\n  0.0 0.5 0.0\n  0.0 0.0 0.0\n";
// Two polarisation vectors: a mode phase after it may have as many or fewer.
const std::string Two_Modes =
    "V_MODES   2\n   1 Fe1   GM1+  1.0 0.0 0.0 1.0\n   2 O1    GM4-  0.0 0.5 0.0 0.5\n"
    "A_MODES   2   2\nA1  0.10  0.00\nA2  0.20  0.00\n";

TEST_F(Reader_Test, PhaseHeaderVariants) {
  // Twenty is the most a phase may hold, one less than the refused 21 of the fault table. The
  // block ends with END alone, which is taken as well as END COMMANDS.
  const std::string twenty = "COMMANDS\n" + Repeat("EFF_MOMENT\n", 20) + "END\n";
  // Phases 1 and 2 are mode phases with two vectors and then one; the other order would be
  // refused, as the next test shows. Phase 1 marks where the parameter block goes, because its
  // propagation vectors have to follow that block.
  const std::string phases[] = {
      // 20 commands, a symmetry-mode phase whose name says VARY xyz, the
      // operators of the symmetry given (Isy 1), a symbol with a comment.
      "Modes VARY xyz\n" + twenty +
          "   0   0   0 0.0 0.0 1.0   6   0   1   0   0  0.000  -2   5   0\nP 21/c  <- comment\n" +
          One_Operator + Two_Modes + Parameters_Here + Two_Vectors,
      // A long name, and HALL.
      "A name of more than thirty characters, here\n"
      "   0   0   0 0.0 0.0 1.0   6   0   0   0   0  0.000   0   5   0\nhall -P 2ybc\n" +
          One_Mode,
      // Magnetic symmetry marks, in column 21 (with the time-reversal line of
      // the one operator) and in column 30.
      "M1\n   0   0   0 0.0 0.0 1.0  10   0   0   0   0  0.000   0   5   0\n"
      "P 1                 Mag\n   1\n",
      "M2\n   0   0   0 0.0 0.0 1.0  10   0   0   0   0  0.000   0   5   0\n"
      "P 1                          Mag\n",
  };
  ASSERT_EQ(Pcr_Fixtures::Read(Profile_Fixture(),
                               Profile_Phases({phases[0], phases[1], phases[2], phases[3]})),
            0);
  EXPECT_EQ(Phase(1).Phase_Command_Count, 20);
  // VARY xyz in the name comes out as FIX xyz after padding. Phase 2 gets the same ending though
  // its name does not mention it, and its longer name is kept whole.
  EXPECT_EQ(Phase(1).Phase_Title, "Modes                          FIX xyz");
  // Two vectors read; the set-up adds their opposites.
  EXPECT_EQ(Phase(1).Nvk, 4);
  EXPECT_EQ(Phase(1).Nvk_Pair_Flag, "Y");
  // Vectors 1 and 2 are those read, 3 and 4 their opposites: the second is (0, 0.5, 0), so
  // component 2 of the fourth is -0.5.
  EXPECT_FLOAT_EQ(Phase(1).Kvec_Values(4, 2), -0.5f);
  EXPECT_EQ(Phase(1).SpaceGroup_Mode, 2);
  EXPECT_EQ(Phase(1).SG_Symbol, "P 21/c");
  EXPECT_EQ(Phase(2).Phase_Title, "A name of more than thirty characters, here FIX xyz");
  EXPECT_EQ(Phase(2).SpaceGroup_Mode, 1);
  // The word hall is cut from the symbol and the rest is taken as a Hall symbol, which gives group
  // 14 in the next check.
  EXPECT_EQ(Phase(2).SG_Symbol, "-P 2ybc");
  EXPECT_EQ(Phase(2).Phase_SpaceGroup.Group_Number, 14);
  ASSERT_EQ(Phase(1).N_vector_modes, 2);
  EXPECT_EQ(Phase(1).Mode_Vectors[1].Irrep, "GM4-");
  EXPECT_FLOAT_EQ(Phase(1).Mode_Vectors[1].Vy, 0.5f);
  ASSERT_EQ(Phase(2).N_vector_modes, 1);
  EXPECT_EQ(Phase(2).Mode_Vectors[0].Irrep, "GM1+");
  // The same mark counts in column 21 and is passed over in column 30, so the blanks before Mag in
  // the two symbols matter.
  EXPECT_EQ(Phase(3).Mag_Mark, 1);
  EXPECT_EQ(Phase(4).Mag_Mark, 0);
}

// The mode phases come first, each with no more polarisation vectors than
// the phase before it; a phase of another kind before one has none.
TEST_F(Reader_Test, AModePhaseWithMoreVectorsThanThePhaseBeforeIsAnAllocationError) {
  // The 6 in the Jbt field makes these mode phases; `one` and `two` differ in their name and in
  // the modes that follow.
  const std::string modes = "   0   0   0 0.0 0.0 1.0   6   0   0   0   0  0.000   0   5   0\nP 1\n";
  const std::string one = "M1\n" + modes + One_Mode, two = "M2\n" + modes + Two_Modes;
  const std::string other = "P\n" + Header + "P 1\n";
  const std::vector<std::string> allocation = {
      " Allocation problem: The first phase must have the highest number of modes!",
      " Change the order of phases in order to have N_vector_modes(Phase-1) > "
      "N_vector_modes(Phase-n)"};
  struct Case {
    const char* what;
    std::vector<std::string> phases;
    int code;
  };
  // Equal numbers pass and so do falling ones; a rise is refused. A phase without modes counts as
  // having 0 vectors, so a single vector after it is already too many. The last case must stay
  // last, because the check after the loop looks at the records it leaves: two, one, one gives
  // phase 3 its one vector.
  for (const Case& c : {Case{"one vector, then two", {one, two}, 100},
                        Case{"a phase of another kind, then one vector", {other, one}, 100},
                        Case{"two, then two", {two, two}, 0},
                        Case{"two, then one, then one", {two, one, one}, 0}}) {
    SCOPED_TRACE(c.what);
    // The counts of vectors are kept from one reading to the next: each
    // case is the first reading of a program.
    Run_Setup::Init_Fresh_Records();
    EXPECT_EQ(Pcr_Fixtures::Read(Profile_Fixture(), Profile_Phases(c.phases)), c.code);
    if (c.code != 0) EXPECT_EQ(Pcr_Fixtures::Error_Lines(), allocation);
  }
  EXPECT_EQ(Phase(3).N_vector_modes, 1);
}

TEST_F(Reader_Test, ContentEndsAtTheFirstZeroCount) {
  const auto& f = Get("multi_tof_energy");
  ASSERT_EQ(
      Pcr_Fixtures::Read(
          f, Pcr_Fixtures::Variant(f, {{"CONTENT Fe 2 O 3 Zn 0 S 4", "  content fe 2 o 3 s 4"}})),
      0);
  // In the sound file Zn 0 ends the list, so S is dropped and two species remain. Here the Zn
  // entry is taken out and S becomes the third, with a count of 4. The symbol comes back as a
  // capital S although the command is in lower case.
  EXPECT_EQ(Global().N_Content, 3);
  EXPECT_EQ(Global().Content[3].Symbol, "S");
  EXPECT_EQ(Global().Content[3].Count, 4);
  // A text that does not read is no fault of the run.
  ASSERT_EQ(
      Pcr_Fixtures::Read(f, Pcr_Fixtures::Variant(f, {{"CONTENT Fe 2 O 3", "CONTENT Fe two O 3"}})),
      0);
  // The flag is off and the list is empty, so the Fe that stands before the unreadable count does
  // not remain as a lone species.
  EXPECT_FALSE(Phase(1).Content_Flag);
  EXPECT_EQ(Global().N_Content, 0);
  // Its entry stays in the list, naming the command's line.
  EXPECT_EQ(Error_Lines().back(), " => Please check your input file at line:     98 !");
  // The lines after it keep their numbers.
  EXPECT_NE(Pcr_Fixtures::Read(
                f, Pcr_Fixtures::Variant(
                       f, {{"CONTENT Fe 2 O 3", "CONTENT Fe two O 3"},
                           {"   3   0   0   0   0   0   0\n", "   3   0   0   0   0   0   x\n"}})),
            0);
  EXPECT_EQ(Error_Lines().back(), " => Please check your input file at line:    104 !");
}

// A second reading of a file gives the records of the first.
TEST_F(Reader_Test, ASecondReadingGivesTheSameRecords) {
  const auto& f = Get("multi_tof_energy");
  // Another file is read first, so that the first reading of `f` starts from records it did not
  // make, while the second starts from its own. Equal results mean that neither start shows
  // through.
  ASSERT_EQ(Pcr_Fixtures::Read(Get("magnetic_magdom")), 0);
  ASSERT_EQ(Pcr_Fixtures::Read(f), 0);
  const auto first = std::make_unique<Engine_Records>(Records());
  ASSERT_EQ(Pcr_Fixtures::Read(f), 0);
  EXPECT_TRUE(*first == Records());
  // The domain sets, which the reset before a reading leaves alone, are
  // read afresh: a second reading counts each domain once.
  const auto& domains = Get("magnetic_magdom");
  ASSERT_EQ(Pcr_Fixtures::Read(domains), 0);
  const auto magnetic = std::make_unique<Engine_Records>(Records());
  ASSERT_EQ(Pcr_Fixtures::Read(domains), 0);
  // Three is the number of domains in the file; added to those of the reading before, they would
  // make six.
  EXPECT_EQ(Records().MagDom[1].Domain_Count, 3);
  EXPECT_TRUE(*magnetic == Records());
}

}  // namespace

// The reset before a reading covers the slots the last reading used (and
// the few fields set on every slot): after each fixture, whatever its
// patterns, phases, atoms and representations, it leaves what a reset of
// every slot leaves, and a read-back of the fixture's text leaves the
// records as the reading made them.
TEST_F(Reader_Test, TheResetAfterEachFixtureEqualsAResetOfEverySlot) {
  // The yardstick for the whole loop: records that no file has touched, with the defaults set on
  // every slot.
  auto fresh = std::make_unique<Engine_Records>();
  Run_Setup::Init_Record_Defaults(*fresh);
  for (const Pcr_Fixtures::Fixture& f : Pcr_Fixtures::All()) {
    Pcr_Fixtures::Read(f);
    // The copy is taken before the read-back and compared after it, so a field that the read-back
    // changes is caught while the values of the reading are still there.
    const auto read = std::make_unique<Engine_Records>(Records());
    Control_File::Read_Back_Pcr_Text(Pcr_Fixtures::Text(f));
    EXPECT_TRUE(*read == Records()) << f.name;
    // Init_Globals goes by the slots noted as used, so this is where a slot that a reading filled
    // without noting it shows up. The next fixture starts from the records reset here.
    Run_Setup::Init_Globals();
    // Some fields are kept from one reading to the next and the reset does not touch them; without
    // this step they would make the comparison with `fresh` fail.
    Engine_Test::Forget_Fields_A_Reading_Keeps(Records());
    EXPECT_TRUE(Records() == *fresh) << f.name;
  }
}

// A reading into records of their own (the editor's document) works on those
// alone: the process's records, holding another file, are equal to what
// they were, and the records read equal those the reading into the
// process's records gives of the same file.
TEST_F(Reader_Test, AReadingIntoOtherRecordsLeavesTheProcesssRecordsAlone) {
  struct Case {
    const char* held;  // the file the process's records hold
    const char* read;  // the file read into the other records
  };
  // Each row pairs two different files, so that a value passing from one set of records to the
  // other is not hidden by equal contents. The check that the two sets differ, further down, keeps
  // a row that names the same file twice from passing.
  const Case cases[] = {
      {"phase_kinds", "cw_single"},     {"cw_single", "multi_tof_energy"},
      {"cw_single", "magnetic_magdom"}, {"multi_tof_energy", "modes_rigid"},
      {"cw_single", "sxtal"},           {"sxtal", "auto_constraints"},
      {"magnetic_layouts", "laue"},     {"laue", "phase_kinds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.held) + " held, " + c.read + " read");
    ASSERT_EQ(Pcr_Fixtures::Read(Get(c.held)), 0);
    const auto held = std::make_unique<Engine_Records>(Records());
    const auto other = std::make_unique<Engine_Records>();
    // The overload that takes the records first. Hooks, files and the control-file code are set up
    // as for the other one, since both go through the same helper; the records that are filled are
    // the difference.
    ASSERT_EQ(Pcr_Fixtures::Read(*other, Get(c.read)), 0) << Error_Lines().front();
    EXPECT_TRUE(Records() == *held)
        << ::testing::PrintToString(Pcr_Fixtures::Differences(*held, Records()));
    EXPECT_FALSE(*other == *held);
    // This has to come after the comparison with `held`, because it overwrites the process's
    // records with the file that `other` already holds.
    ASSERT_EQ(Pcr_Fixtures::Read(Get(c.read)), 0);
    // The fields a reading keeps hold what the held file left where the
    // file read does not set them.
    Engine_Test::Forget_Fields_A_Reading_Keeps(*other);
    Engine_Test::Forget_Fields_A_Reading_Keeps(Records());
    EXPECT_TRUE(*other == Records())
        << ::testing::PrintToString(Pcr_Fixtures::Differences(*other, Records()));
  }
}

// The reset of a set of records follows what was noted of that set: a note
// on other records does not widen the next reset of the process's, and a
// reset of other records leaves the process's notes.
TEST_F(Reader_Test, TheSlotsNotedInUseBelongToTheirRecords) {
  ASSERT_EQ(Pcr_Fixtures::Read(Get("cw_single")), 0);
  const Run_Setup::Records_In_Use before = Run_Setup::Records_Used();
  Run_Setup::Note_Records_In_Use({.patterns = 7, .phases = 5, .atoms = 40});
  const auto other = std::make_unique<Engine_Records>();
  // Larger numbers than those noted for the process, so that a shared note would show as 9, 6 and
  // 50 in the last three checks.
  Run_Setup::Note_Records_In_Use(*other, {.patterns = 9, .phases = 6, .atoms = 50});
  EXPECT_EQ(Run_Setup::Records_Used(*other).patterns, 9);
  Run_Setup::Init_Globals(*other);
  // The reset returns the note of `other` to a single pattern. The process's own note is looked at
  // after it, to show that it has survived a reset of other records.
  EXPECT_EQ(Run_Setup::Records_Used(*other).patterns, 1);
  const Run_Setup::Records_In_Use used = Run_Setup::Records_Used();
  // A note widens and does not replace: the larger of the old and the new number stands, for
  // patterns, phases and atoms each by itself.
  EXPECT_EQ(used.patterns, std::max(before.patterns, 7));
  EXPECT_EQ(used.phases, std::max(before.phases, 5));
  EXPECT_EQ(used.atoms, std::max(before.atoms, 40));
}
