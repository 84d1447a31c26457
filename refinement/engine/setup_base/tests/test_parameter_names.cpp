// The printable names of refinable parameters, the driver that names a
// run's parameters, and the decoding of names back to their quantities.
#include "engine/data_model/engine_limits.h"
#include "engine/setup_base/parameter_names.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/run_services/message_sink.h"
#include "engine/setup_base/codewords.h"
#include "engine/setup_base/init_globals.h"
#include "engine/tests/support/engine_test_support.h"

namespace {

using namespace Data_Model;
using namespace Control_File;

class Names_Test : public ::testing::Test {
 protected:
  // Several tests pass this function to Check as their reset, so it runs many times within one
  // test and must bring back the same starting state whatever the last case changed.
  void SetUp() override {
    Run_Services::Message_Sink::Set_Echo(false);
    Engine_Test::Fresh_Run({3, 10, 10, 40, 10});
  }
  void TearDown() override { Deallocate_Arrays(); }

  // Phase `phase` with the given settings and atom labels (the atoms of
  // earlier phases must be set first).
  static void Set_Phase(int phase, int jbt, int isy, int hel, std::vector<std::string> labels) {
    Phase_Record& ph = Phase(phase);
    ph.JBT = jbt;
    ph.Isy = isy;
    ph.Hel = hel;
    ph.Nat = static_cast<int>(labels.size());
    // The offset depends on the atom counts of the phases before this one, so phases are set in
    // ascending order. With three atoms in phase 1, the first atom of phase 2 is number 4.
    const int offset = Phase_Atom_Offset(phase);
    for (std::size_t k = 0; k < labels.size(); ++k)
      Atom(offset + 1 + static_cast<int>(k)).Atom_Label = labels[k];
  }
};

// One naming check. The setup may be left empty when the starting state is enough. The two texts
// are plain pointers, so the strings behind them must outlive the table.
struct Name_Case {
  const char* what;
  std::function<void()> setup;
  std::function<std::string()> name;
  const char* expected;
};

// Runs each case from a clean start: reset, then the case's own setup, then the name. With the
// reset left out, a profile or unit chosen by one case would change the names of the next.
void Check(const std::vector<Name_Case>& cases, const std::function<void()>& reset) {
  for (const Name_Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    // Calling an empty std::function throws std::bad_function_call, hence the test.
    if (c.setup) c.setup();
    EXPECT_EQ(c.name(), c.expected);
  }
}

TEST_F(Names_Test, AtomParameterNames) {
  const auto phase1 = [](int jbt, int isy, int hel) {
    return [=] { Set_Phase(1, jbt, isy, hel, {"Fe1"}); };
  };
  // The arguments are atom, slot and phase, and the atom number counts through the phases, not
  // within one.
  const auto atom = [](int slot) { return [=] { return Atom_Parameter_Names(1, slot, 1); }; };
  std::vector<Name_Case> cases;
  const char* isy2[] = {"C1_", "C2_", "C3_", "C4_",    "C5_",    "C6_",   "Mphas_",
                        "C7_", "C8_", "C9_", "bet12_", "bet13_", "bet23_"};
  const char* hel2[] = {"Mr_", "Mi_", "HChi_", "HPhi_", "HThet_", "Iz_"};
  const char* cone[] = {"Rmom_",  "RPhi_",  "Mphas_", "PhCon_", "ThCon_",
                        "PhiIn_", "X_RGB_", "bet11_", "bet22_", "bet33_"};
  const char* rigid[] = {"Rmom_",  "ThRGB_", "PhRGB_", "Dm_In_", "TheIn_",
                         "PhiIn_", "X_RGB_", "Y_RGB_", "Z_RGB_", "ChRGB_"};
  const char* spherical[] = {"Rmom_", "RPhi_", "RThet_", "Imon_", "IPhi_", "IThet_", "Mphas_"};
  const char* moments[] = {"Rx_", "Ry_", "Rz_", "Ix_", "Iy_", "Iz_", "Mphas_"};
  std::vector<std::string> expected;
  // A run of consecutive slots under one setting of the phase: prefix j belongs to slot first + j.
  // For Jbt -4, which starts at 6, "ThRGB_" is therefore slot 7.
  struct Kind {
    const char* what;
    int jbt, isy, hel, first;
    std::vector<const char*> prefixes;
  };
  // The same slot changes its name with the kind of phase: slot 6 is C1_ for Isy -2, Mr_ for Hel
  // 2, Rx_ for Jbt 10 and Rmom_ for a nuclear phase.
  const Kind kinds[] = {
      {"Isy -2, Jbt 1", 1, -2, 0, 6, {std::begin(isy2), std::end(isy2)}},
      {"Hel 2, Jbt 1", 1, 0, 2, 6, {std::begin(hel2), std::end(hel2)}},
      {"Jbt 5", 5, 0, 0, 6, {std::begin(cone), std::end(cone)}},
      {"Jbt -4", -4, 0, 0, 6, {std::begin(rigid), std::end(rigid)}},
      {"Jbt -1", -1, 0, 0, 6, {std::begin(spherical), std::end(spherical)}},
      {"Jbt 10", 10, 0, 0, 6, {std::begin(moments), std::end(moments)}},
      {"nuclear", 0, 0, 0, 1, {"X_", "Y_", "Z_", "Biso_", "Occ_", "Rmom_"}},
      {"nuclear betas", 0, 0, 0, 13, {"bet11_", "bet22_", "bet33_", "bet12_", "bet13_", "bet23_"}},
  };
  std::vector<std::string> texts;
  texts.reserve(200);
  for (const Kind& k : kinds)
    for (std::size_t j = 0; j < k.prefixes.size(); ++j) {
      texts.push_back(std::string(k.what) + " slot " + std::to_string(k.first + j));
      expected.push_back(std::string(k.prefixes[j]) + "Fe1_ph1");
    }
  // The cases are built in a second pass because they hold c_str pointers into texts and expected.
  // Taken while those vectors were still growing, the pointers could dangle after a reallocation.
  std::size_t n = 0;
  for (const Kind& k : kinds)
    for (std::size_t j = 0; j < k.prefixes.size(); ++j, ++n)
      cases.push_back({texts[n].c_str(), phase1(k.jbt, k.isy, k.hel),
                       atom(k.first + static_cast<int>(j)), expected[n].c_str()});
  // Phases 1 to 11 are given no atoms, so the single atom of phase 12 is still atom number 1.
  const auto phase12 = [] {
    for (int p = 1; p <= 12; ++p)
      Set_Phase(p, 0, 0, 0, p == 12 ? std::vector<std::string>{"Cu1"} : std::vector<std::string>{});
  };
  cases.push_back(
      {"phase 12, x", phase12, [] { return Atom_Parameter_Names(1, 1, 12); }, "X_Cu1_ph12"});
  // Form factor n sits in slot 18 + n: slot 19 is FF1, slot 30 is FF12 and slot 64 is FF46.
  cases.push_back({"phase 12, first form factor", phase12,
                   [] { return Atom_Parameter_Names(1, 19, 12); }, "FF1_Cu1_ph12"});
  cases.push_back({"phase 12, last form factor", phase12,
                   [] { return Atom_Parameter_Names(1, 64, 12); }, "FF46_Cu1_ph12"});
  cases.push_back({"form factor 12 of Ni in phase 3",
                   [] {
                     Set_Phase(1, 0, 0, 0, {});
                     Set_Phase(2, 0, 0, 0, {});
                     Set_Phase(3, 0, 0, 0, {"Ni"});
                   },
                   [] { return Atom_Parameter_Names(1, 30, 3); }, "FF12_Ni_ph3"});
  cases.push_back({"longest atom name",
                   [] {
                     for (int p = 1; p <= 16; ++p)
                       Set_Phase(p, p == 16 ? -4 : 0, 0, 0,
                                 p == 16 ? std::vector<std::string>{"Mn2Fe3"}
                                         : std::vector<std::string>{});
                   },
                   [] { return Atom_Parameter_Names(1, 7, 16); }, "ThRGB_Mn2Fe3_ph16"});
  Check(cases, [this] { SetUp(); });
}

TEST_F(Names_Test, VectorAndDomainNamesWithTheOverflowMarker) {
  // Names hold at most 20 characters. "Pop_Chir_MagD_9_ph16" has exactly 20 and stays whole;
  // "Pop_Chir_MagD_10_ph10" would have 21, so its first 16 are kept and the four of " ..?" follow.
  // A vector number gets two places, and 123 shows as two asterisks.
  const std::vector<Name_Case> cases = {
      {"vector 9", {}, [] { return Kvector_Parameter_Names(1, 9, 1); }, "Kx_9_ph1"},
      {"vector 10", {}, [] { return Kvector_Parameter_Names(1, 10, 1); }, "Kx_10_ph1"},
      {"phase 16", {}, [] { return Kvector_Parameter_Names(16, 1, 3); }, "Kz_1_ph16"},
      {"vector 12 of phase 3", {}, [] { return Kvector_Parameter_Names(3, 12, 2); }, "Ky_12_ph3"},
      {"vector 123", {}, [] { return Kvector_Parameter_Names(1, 123, 1); }, "Kx_**_ph1"},
      {"domain 3", {}, [] { return Magdom_Parameter_Names(1, 1, 3); }, "Pop_MagD_3_ph1"},
      {"domain 24 of phase 16",
       {},
       [] { return Magdom_Parameter_Names(16, 1, 24); },
       "Pop_MagD_24_ph16"},
      {"chirality 12 of phase 2",
       {},
       [] { return Magdom_Parameter_Names(2, 2, 12); },
       "Pop_Chir_MagD_12_ph2"},
      {"chirality that fits exactly",
       {},
       [] { return Magdom_Parameter_Names(16, 2, 9); },
       "Pop_Chir_MagD_9_ph16"},
      {"chirality one character too long",
       {},
       [] { return Magdom_Parameter_Names(10, 2, 10); },
       "Pop_Chir_MagD_10 ..?"},
  };
  // No case here has a setup, so there is nothing to reset between them.
  Check(cases, [] {});
}

TEST_F(Names_Test, PhaseParameterNames) {
  // This helper and the next act at once, so the table wraps them in lambdas to delay them until
  // their case runs. The two further down return such a lambda themselves.
  const auto unit = [](int pattern, int ixunit) { Pattern(pattern).IXUNIT = ixunit; };
  const auto npr = [](int pattern, int n) { Phase_Pattern(1, pattern).Npr = n; };
  const auto name = [](int phase, int slot, int pattern) {
    return [=] { return Phase_Parameter_Names(phase, slot, pattern); };
  };
  // Irf 4 gives slots that otherwise hold profile terms to further scales, or to domain fractions
  // when the phase has domains. Slot 35 is left out of the run: scale 7 is slot 20, but domain
  // fraction 23 is slot 38.
  const auto integrated = [](int domains, int ixunit) {
    return [=] {
      Phase_Pattern(1, 1).Irf = 4;
      Phase(1).N_Domains = domains;
      Pattern(1).IXUNIT = ixunit;
    };
  };
  // Two further parameters raise the count from 97 to 99 and take slots 98 and 99. The reflection
  // parameters follow in fives, so reflection 1 has slots 100 to 104 and reflection 2 starts at
  // 105. Nsp_Ref switches these names on but does not bound them: with 1, reflection 2 still gets
  // its name.
  const auto further = [](int nsp) {
    return [=] {
      Phase(1).Furth = 2;
      Phase(1).Phase_Param_Count = 99;
      Phase(1).Amplitude_Name[1] = "Eta_a";
      Phase(1).Amplitude_Name[2] = "Eta_b";
      Phase_Pattern(1, 1).Nsp_Ref = nsp;
    };
  };
  // Numbered names follow from the slot: strain n is slot 17 + n, size n is 50 + n and shift n is
  // 63 + n. Orientations and fractions alternate from 85, so fraction 5 is slot 94. With a
  // negative ModS the fourth-order shifts start at slot 70. An empty text means the slot has no
  // name under that setting.
  const std::vector<Name_Case> cases = {
      {"scale", {}, name(1, 1, 1), "Scale_ph1_pat1"},
      {"cell a", {}, name(1, 6, 1), "Cell_A_ph1_pat1"},
      {"U with Npr 7", [&] { npr(3, 7); }, name(1, 3, 3), "U-Cagl_ph1_pat3"},
      {"U with Npr 11", [&] { npr(3, 11); }, name(1, 3, 3), "U-left_ph1_pat3"},
      {"U of time of flight", [&] { unit(3, 1); }, name(1, 3, 3), "Sig-2_ph1_pat3"},
      {"U of energy: blank", [&] { unit(3, 2); }, name(1, 3, 3), ""},
      {"slot 17 with Npr 5", [&] { npr(1, 5); }, name(1, 17, 1), "EtaPV_ph1_pat1"},
      {"slot 17 with Npr 12", [&] { npr(1, 12); }, name(1, 17, 1), "EtaPV_ph1_pat1"},
      {"slot 17 with Npr 6", [&] { npr(1, 6); }, name(1, 17, 1), "MPears_ph1_pat1"},
      {"slot 17 with Npr 7: blank", [&] { npr(1, 7); }, name(1, 17, 1), ""},
      {"slot 41 with Npr 7", [&] { npr(1, 7); }, name(1, 41, 1), "SL_asym_ph1_pat1"},
      {"slot 42 of time of flight", [&] { unit(1, 1); }, name(1, 42, 1), "TOF_Abs2_ph1_pat1"},
      {"slot 14 of time of flight", [&] { unit(1, 1); }, name(1, 14, 1), "Alpha0_ph1_pat1"},
      {"strain 15", {}, name(1, 32, 1), "Strain15_ph1_pat1"},
      {"size 9", {}, name(1, 59, 1), "Size9_ph1_pat1"},
      {"scale 1 on intensities", integrated(0, 0), name(1, 1, 1), "Scale1_ph1_pat1"},
      {"scale 7", integrated(0, 0), name(1, 20, 1), "Scale7_ph1_pat1"},
      {"scale 10", integrated(0, 0), name(1, 23, 1), "Scale10_ph1_pat1"},
      {"wavelength fraction", integrated(0, 0), name(1, 35, 1), "x-Lamb1_2_ph1_pat1"},
      {"slot 35 of time of flight", integrated(0, 1), name(1, 35, 1), "Beta0_ph1_pat1"},
      {"slot 40: blank", integrated(0, 0), name(1, 40, 1), ""},
      {"cell kept on intensities", integrated(0, 0), name(1, 8, 1), "Cell_C_ph1_pat1"},
      {"scale with domains", integrated(2, 0), name(1, 1, 1), "Scale_ph1_pat1"},
      {"domain fraction 1", integrated(2, 0), name(1, 2, 1), "Dom_x1_ph1_pat1"},
      {"domain fraction 23", integrated(2, 0), name(1, 38, 1), "Dom_x23_ph1_pat1"},
      {"shift 1", {}, name(1, 64, 1), "Shf1_ph1_pat1"},
      {"shift 21", {}, name(1, 84, 1), "Shf21_ph1_pat1"},
      {"second-order shift", [] { Phase(1).ModS = 101; }, name(1, 64, 1), "D2_Shf1_ph1_pat1"},
      {"fourth-order shift", [] { Phase(1).ModS = -100; }, name(1, 70, 1), "D4_Shf1_ph1_pat1"},
      {"orientation 1", {}, name(1, 85, 1), "PO_MDol_1_ph1_pat1"},
      {"fraction 1", {}, name(1, 86, 1), "PO_Frac_1_ph1_pat1"},
      {"fraction 5", {}, name(1, 94, 1), "PO_Frac_5_ph1_pat1"},
      {"own SyCos", {}, name(1, 96, 1), "phSyCos_ph1_pat1"},
      {"further 1", further(1), name(1, 98, 1), "Eta_a_ph1_pat1"},
      {"further 2", further(1), name(1, 99, 1), "Eta_b_ph1_pat1"},
      {"first reflection", further(1), name(1, 100, 1), "DHG2_ref1_ph1_pat1"},
      {"fifth of the first reflection", further(1), name(1, 104, 1), "DYG2_ref1_ph1_pat1"},
      {"second reflection", further(1), name(1, 105, 1), "DHG2_ref2_ph1_pat1"},
      {"no reflections: blank", further(0), name(1, 100, 1), ""},
      {"reflection without further parameters", [] { Phase_Pattern(1, 1).Nsp_Ref = 1; },
       name(1, 98, 1), "DHG2_ref1_ph1_pat1"},
      {"slot 0", {}, name(1, 0, 1), "PAR_unknown_ph1_pat1"},
      {"slot 0 of phase 12", {}, name(12, 0, 1), "PAR_unknown_ph12 ..?"},
      {"phase 16 pattern 80", {}, name(16, 6, 80), "Cell_A_ph16_pat80"},
  };
  Check(cases, [this] { SetUp(); });
}

TEST_F(Names_Test, PatternParameterNames) {
  const auto name = [](int slot, int pattern) {
    return [=] { return Pattern_Parameter_Names(slot, pattern); };
  };
  // Unlike the helper of the same name in the test above, this one returns the setup and does not
  // run it.
  const auto unit = [](int pattern, int ixunit) {
    return [=] { Pattern(pattern).IXUNIT = ixunit; };
  };
  // Background n is slot 14 + n, so slot 300 is number 286. With IXUNIT 10 the slots are divided
  // differently: efficiencies up to 11, a blank at 12, absorptions 1 to 28 in 13 to 40 and fluxes
  // from 41. Slot 0 is then blank too, while otherwise it is named unknown.
  const std::vector<Name_Case> cases = {
      {"zero", {}, name(1, 1), "Zero_pat1"},
      {"zero of pattern 12", {}, name(1, 12), "Zero_pat12"},
      {"SyCos", {}, name(2, 1), "SyCos_pat1"},
      {"Dtt1 of time of flight", unit(1, 1), name(2, 1), "Dtt1_pat1"},
      {"Dtt1 of energy", unit(1, 2), name(2, 1), "Dtt1_pat1"},
      {"Dtt1 of pattern 12", unit(12, 1), name(2, 12), "Dtt1_pat12"},
      {"Lambda", {}, name(9, 1), "Lambda_pat1"},
      {"bank", unit(1, 1), name(9, 1), "TOF_2Theta_pat1"},
      {"ratio", {}, name(13, 1), "Lambda_rat_pat1"},
      {"background 0", {}, name(14, 1), "Bck_0_pat1"},
      {"background 10", {}, name(24, 1), "Bck_10_pat1"},
      {"background 100", {}, name(114, 1), "Bck_100_pat1"},
      {"background 286", {}, name(300, 1), "Bck_286_pat1"},
      {"slot 0", {}, name(0, 1), "GLB_unknown_pat1"},
      {"Laue efficiency", unit(2, 10), name(11, 2), "Laue_DEff_11_pat2"},
      {"Laue efficiency of pattern 3", unit(3, 10), name(5, 3), "Laue_DEff_5_pat3"},
      {"Laue absorption 1", unit(2, 10), name(13, 2), "Laue_Abs_1_pat2"},
      {"Laue absorption 28", unit(2, 10), name(40, 2), "Laue_Abs_28_pat2"},
      {"Laue flux 1", unit(2, 10), name(41, 2), "Laue_flux_1_pat2"},
      {"Laue flux 260", unit(12, 10), name(300, 12), "Laue_flux_260_pat12"},
      {"Laue slot 0: blank", unit(2, 10), name(0, 2), ""},
      {"Laue slot 12: blank", unit(2, 10), name(12, 2), ""},
  };
  Check(cases, [this] { SetUp(); });
}

TEST_F(Names_Test, PairSuffixFormat) {
  struct Case {
    int first, second;
    const char* format;
  };
  // Each number gets as many places as it has digits: 10 and 9 give i2 and i1. A first number of 0
  // gives no format, and the caller's text stays as it was.
  const Case cases[] = {{0, 5, "(unchanged)"},  {1, 1, "(a,i1,a,i1)"},   {9, 10, "(a,i1,a,i2)"},
                        {10, 9, "(a,i2,a,i1)"}, {99, 80, "(a,i2,a,i2)"}, {100, 10, "(a,i3,a,i2)"},
                        {260, 1, "(a,i3,a,i1)"}};
  for (const Case& c : cases) {
    std::string format = "(unchanged)";
    Pair_Suffix_Format(c.first, c.second, format);
    EXPECT_EQ(format, c.format) << c.first << " " << c.second;
  }
}

// Each parameter number takes the name of the first quantity found with it, atoms before
// propagation vectors and vectors before phase parameters. The codes carry the number in their
// tens: 21.0 is parameter 2 and 51.0 is parameter 5.
TEST_F(Names_Test, DriverNamesEachNumberByItsFirstQuantity) {
  Global().NPHASE = 1;
  Limits().NPAT = 1;
  Set_Phase(1, 0, 0, 0, {"Fe1", "O1"});
  Phase(1).Nvk = 1;
  Atom(1).Atom_Codes[1] = 21.0f;  // x of Fe1 and of O1 refined together
  Atom(2).Atom_Codes[1] = 21.0f;
  Atom(2).Atom_Codes[4] = 11.0f;  // also on a phase parameter: the atom names it
  Phase_Pattern(1, 1).Phase_Codes[6] = 11.0f;
  Phase(1).Kvec_Codes(1, 1) = 31.0f;
  Phase_Pattern(1, 1).Phase_Codes[1] = 31.0f;  // after the vector
  Pattern(1).GLB_Code[1] = 41.0f;
  Pattern(1).GLB_Code[14] = 51.0f;
  Phase_Pattern(1, 1).Phase_Codes[2] = 71.0f;  // above N: no name
  // Number 7 lies above the 6 passed to the driver, so this text must survive. Number 6 is within
  // range but no quantity carries it, so its name is expected to be empty.
  Arrays().NAMPAR(7).Set("Keep");
  const std::vector<std::string> expected = {"Biso_O1_ph1", "X_Fe1_ph1", "Kx_1_ph1", "Zero_pat1",
                                             "Bck_0_pat1",  "",          "Keep"};
  Write_Parameter_Names(6);
  for (int k = 1; k <= 7; ++k) EXPECT_EQ(Arrays().NAMPAR(k).View(), expected[k - 1]) << k;

  // The same names from the decoded numbers, and again after encoding.
  for (int k = 1; k <= 5; ++k) Arrays().NAMPAR(k).Set("");
  Pattern(1).Pattern_Used = 1;
  Phase_Pattern(1, 1).Phase_Contributes = 1;
  // Matches the 6 given to Write_Parameter_Names, so the decoding and the naming cover the same
  // parameters.
  Global().NREF_Count = 6;
  Run_Setup::Decode_Codewords();
  // The call is the same as before although the codes now have their decoded form, so the driver
  // itself must cope with either.
  Write_Parameter_Names(6);
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(Arrays().NAMPAR(k).View(), expected[k - 1]) << k;
  // Without clearing, the names of the previous call would satisfy the checks even if this one
  // wrote nothing.
  for (int k = 1; k <= 5; ++k) Arrays().NAMPAR(k).Set("");
  Run_Setup::Make_Codewords();
  Write_Parameter_Names(6);
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(Arrays().NAMPAR(k).View(), expected[k - 1]) << k;
}

TEST_F(Names_Test, DecoderTablesInTheirSearchOrder) {
  // A few rows and the length of each table, in the order the decoder
  // searches them.
  EXPECT_EQ(std::size(Pattern_Name_Table), 17u);
  EXPECT_EQ(Pattern_Name_Table[2].text, "Dtt1");
  EXPECT_EQ(Pattern_Name_Table[16].text, "Bck_");
  // The slot is that of the first member; the number read after the prefix is added, so "Bck_5"
  // decodes to 14 + 5 = 19.
  EXPECT_EQ(Pattern_Name_Table[16].slot, 14);
  EXPECT_EQ(std::size(Atom_Name_Table), 51u);
  EXPECT_EQ(Atom_Name_Table[47].text, "FF");
  // Form factors count from 1, so "FF12" decodes to 19 + 11 = 30.
  EXPECT_EQ(Atom_Name_Table[47].slot, 19);
  EXPECT_EQ(std::size(Phase_Name_Table), 133u);
  EXPECT_EQ(Phase_Name_Table[0].text, "Scale1");
  EXPECT_EQ(Phase_Name_Table[114].text, "Shft_ref");
  // This slot holds for the first reflection of a phase with 97 parameters; each further
  // reflection adds 5, so "Shft_ref2" is slot 105.
  EXPECT_EQ(Phase_Name_Table[114].slot, 100);
  EXPECT_EQ(Phase_Name_Table[132].text, "Scale24");
  EXPECT_EQ(Phase_Name_Table[132].slot, 38);
}

struct Decode_Case {
  const char* name;
  // The fields are kind, slot, atom, vector, phase and pattern, with 0 where one does not apply.
  // Kind 1 is a pattern parameter, 2 an atom's, 3 a phase's and 4 a vector component, whose slot 1
  // to 3 stands for x, y or z.
  Parameter_Reference expected;
  // 0 for a decoded name, 1 when nothing matches or a part does not exist, and -1 for "Zero_pat",
  // where no number follows the tag.
  int error;
};

TEST_F(Names_Test, DecodingExamples) {
  // Three phases and three patterns are the bounds that reject "_ph4" and "_pat4" below.
  Global().NPHASE = 3;
  Limits().NPAT = 3;
  // Fe1 appears in two phases, so the label has to be sought within the phase named: in phase 2 it
  // is atom 4, not 3. O and O2 make sure that a label is compared whole and not by its beginning.
  Set_Phase(1, 0, 0, 0, {"O", "O2", "Fe1"});
  Set_Phase(2, 1, 0, 0, {"Fe1", "O1"});
  Set_Phase(3, 0, 0, 0, {"Ni"});
  Phase(3).Nvk = 12;
  Phase(2).Furth = 2;
  // With 97 ordinary parameters and two further ones, Tors0 is slot 98 and Tors1 slot 99.
  Phase(2).Phase_Param_Count = 99;
  Phase(2).Amplitude_Name[1] = "Tors0";
  Phase(2).Amplitude_Name[2] = "Tors1";
  Phase(1).Phase_Param_Count = 97;
  Phase_Pattern(1, 1).Nsp_Ref = 2;
  // With this unit "Laue_flux_3_pat2" is slot 43, two after the first flux at 41.
  Pattern(2).IXUNIT = 10;
  // A failed decoding is expected to leave an empty reference, not the parts read so far. Domain
  // names are among the failures: "Pop_MagD_1_ph1" can be written but not decoded.
  const Decode_Case cases[] = {
      {"Kz_12_ph3", {4, 3, 0, 12, 3, 0}, 0},
      {"Occ_Fe1_ph2", {2, 5, 4, 0, 2, 0}, 0},
      {"FF12_Ni_ph3", {2, 30, 6, 0, 3, 0}, 0},
      {"Cell_C_ph1_pat2", {3, 8, 0, 0, 1, 2}, 0},
      {"U-Cagl_ph1_pat1", {3, 3, 0, 0, 1, 1}, 0},
      {"Tors1_ph2_pat1", {3, 99, 0, 0, 2, 1}, 0},
      {"DYG2_ref2_ph1_pat1", {3, 107, 0, 0, 1, 1}, 0},
      {"Zero_pat3", {1, 1, 0, 0, 0, 3}, 0},
      {"Bck_5_pat1", {1, 19, 0, 0, 0, 1}, 0},
      {"Pop_MagD_1_ph1", {}, 1},
      {"", {}, 1},
      {"   ", {}, 1},
      // Names the "occurs anywhere" rule gave to the wrong slot.
      {"Rx_Fe1_ph2", {2, 6, 4, 0, 2, 0}, 0},
      {"Ix_Fe1_ph2", {2, 9, 4, 0, 2, 0}, 0},
      {"Biso_O2_ph1", {2, 4, 2, 0, 1, 0}, 0},
      {"Occ_O2_ph1", {2, 5, 2, 0, 1, 0}, 0},
      {"Occ_O_ph1", {2, 5, 1, 0, 1, 0}, 0},
      {"Dtt1t_pat1", {1, 5, 0, 0, 0, 1}, 0},
      {"Lambda_rat_pat1", {1, 13, 0, 0, 0, 1}, 0},
      {"Scale2_ph1_pat1", {3, 2, 0, 0, 1, 1}, 0},
      {"Strain12_ph1_pat1", {3, 29, 0, 0, 1, 1}, 0},
      {"Beta0t_ph1_pat1", {3, 61, 0, 0, 1, 1}, 0},
      {"Shf5_ph1_pat1", {3, 68, 0, 0, 1, 1}, 0},
      {"Shft_ref2_ph1_pat1", {3, 105, 0, 0, 1, 1}, 0},
      {"DHG2_ref2_ph1_pat1", {3, 103, 0, 0, 1, 1}, 0},
      {"Laue_flux_3_pat2", {1, 43, 0, 0, 0, 2}, 0},
      // Parts that do not exist or do not read.
      {"Occ_Cu_ph1", {}, 1},
      {"Occ_Fe1_ph4", {}, 1},
      {"Cell_A_ph1_pat4", {}, 1},
      {"Kx_13_ph3", {}, 1},
      {"Occ_Fe1_phx", {}, 1},
      {"Zero_pat", {}, -1},
  };
  for (const Decode_Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Neither these nines nor the 7 below is a result that a case expects, so the decoder must
    // write both outputs itself, on failure too.
    Parameter_Reference r{9, 9, 9, 9, 9, 9};
    int error = 7;
    Decode_Parameter_Name(c.name, r, error);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(r, c.expected) << r.kind << " " << r.slot << " " << r.atom << " " << r.vector << " "
                             << r.phase << " " << r.pattern;
  }
}

// Every name the naming operations give decodes back to its own quantity,
// for every kind of phase, profile, unit and slot.
TEST_F(Names_Test, EveryNameDecodesToItsOwnSlot) {
  Global().NPHASE = 8;
  Limits().NPAT = 3;
  // The labels are chosen to be confusable: some begin like others, X and C1 look like parameter
  // prefixes, and Ni_1 contains the separator.
  Set_Phase(1, 0, 0, 0, {"O", "O2", "Fe1", "Fe"});
  Set_Phase(2, 1, 0, 0, {"Mn1", "X"});
  Set_Phase(3, -1, 0, 0, {"Co"});
  Set_Phase(4, 5, 0, 0, {"Ni_1"});
  Set_Phase(5, -4, 0, 0, {"C1", "Cu"});
  Set_Phase(6, 1, -2, 0, {"Cr"});
  Set_Phase(7, 1, 0, 2, {"Dy"});
  Set_Phase(8, 10, 0, 0, {"Ho"});
  // Pattern 1 keeps the default unit, so the three patterns cover three different sets of names.
  Pattern(2).IXUNIT = 1;
  Pattern(3).IXUNIT = 10;
  for (int p = 1; p <= 8; ++p) Phase(p).Nvk = 2;
  Phase(2).ModS = 100;
  Phase(1).Furth = 3;
  Phase(1).Phase_Param_Count = 100;
  // These names resemble ones in the fixed tables, "Scale_b" a scale and "Occ" the atom occupancy,
  // yet must decode to slots 98 and 100 of phase 1.
  Phase(1).Amplitude_Name[1] = "Scale_b";
  Phase(1).Amplitude_Name[2] = "Tors1";
  Phase(1).Amplitude_Name[3] = "Occ";
  Phase_Pattern(1, 1).Nsp_Ref = 3;
  // Phases 3 and 4 share Irf 4, but only phase 4 has domains, so one gives numbered scales and the
  // other domain fractions.
  Phase_Pattern(3, 1).Irf = 4;
  Phase_Pattern(4, 1).Irf = 4;
  Phase(4).N_Domains = 3;
  Phase_Pattern(2, 1).Npr = 11;
  Phase_Pattern(2, 3).Npr = 7;
  Phase_Pattern(5, 1).Npr = 5;
  Phase_Pattern(6, 1).Npr = 6;
  Phase_Pattern(7, 1).Npr = 12;

  int checked = 0;
  const auto check = [&](const std::string& name, const Parameter_Reference& expected) {
    // An empty name belongs to a slot without a meaning, and a name with the overflow marker has
    // lost its end, so neither can lead back to its quantity.
    if (name.empty() || name.find(Overflow_Marker) != std::string::npos) return;
    Parameter_Reference r;
    int error = 0;
    Decode_Parameter_Name(name, r, error);
    EXPECT_EQ(error, 0) << name;
    EXPECT_EQ(r, expected) << name << ": " << r.kind << " " << r.slot << " " << r.atom << " "
                           << r.phase << " " << r.pattern;
    ++checked;
  };
  for (int p = 1; p <= 8; ++p) {
    const int first = Phase_Atom_Offset(p) + 1;
    for (int a = first; a < first + Phase(p).Nat; ++a)
      for (int s = 1; s <= NAT_P; ++s) check(Atom_Parameter_Names(a, s, p), {2, s, a, 0, p, 0});
    for (int v = 1; v <= 2; ++v)
      for (int c = 1; c <= 3; ++c) check(Kvector_Parameter_Names(p, v, c), {4, c, 0, v, p, 0});
    // Slots run past the parameter count to reach the reflection names. For phase 1, with 100
    // parameters, slot 200 is the fifth parameter of reflection 20.
    for (int q = 1; q <= 3; ++q)
      for (int s = 1; s <= 200; ++s) check(Phase_Parameter_Names(p, s, q), {3, s, 0, 0, p, q});
  }
  for (int q = 1; q <= 3; ++q)
    for (int s = 1; s <= NGL; ++s) check(Pattern_Parameter_Names(s, q), {1, s, 0, 0, 0, q});
  // Since blank and cut names are skipped without a word, this lower limit keeps the test from
  // passing when hardly any name was checked.
  EXPECT_GT(checked, 3000);
}

}  // namespace
