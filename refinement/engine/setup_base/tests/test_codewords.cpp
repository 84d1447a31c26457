// Refinement codewords: decoding, automatic numbering and encoding.
#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/magdom_record.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/setup_base/codewords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/engine_records.h"
#include "engine/run/reading_errors.h"
#include "engine/run_services/message_sink.h"
#include "engine/setup_base/init_globals.h"
#include "engine/tests/support/engine_test_support.h"

namespace {

using namespace Data_Model;
using Run_Services::Error_Code;
using Run_Services::Message_Buffer;

// Fixture of the codeword tests. Codewords start as sign times (10 x number + size of the
// multiplier). Decode_Codewords splits them into a number slot and a multiplier, the multiplier
// staying in the code slot, and Make_Codewords joins them again. The tests fill the global
// records, call these steps and read the records back.
class Codewords_Test : public ::testing::Test {
 protected:
  // Several tests call this again in mid-test to start a second case from a fresh run, so it must
  // set all that a case relies on. The 20 is the parameter limit that the two tests of too high a
  // number count on.
  void SetUp() override {
    Run_Services::Message_Sink::Set_Echo(false);
    Engine_Test::Fresh_Run({1, 10, 10, 20, 10});
    Global().NPHASE = 1;
    // Pattern 1 must be in use and phase 1 must contribute to it, since decoding clears the codes
    // of excluded patterns and of phases that contribute to no refined pattern.
    Pattern(1).Pattern_Used = 1;
    Phase_Pattern(1, 1).Phase_Contributes = 1;
    // The defaults of phase 1 hold values in some slots; start from zero.
    for (float& v : Phase_Pattern(1, 1).Phase_Values) v = 0.0f;
  }
  void TearDown() override { Deallocate_Arrays(); }
  // The value held for parameter n; the index is the refined number and not the slot of the
  // quantity that carries it.
  static float& Valx(int n) { return Arrays().VALX(n); }
};

// The number is the count of whole tens and the multiplier is the rest with the sign of the code:
// -21.5 gives number 2 and multiplier -1.5, and encoding gives -(20 + 1.5) again. A code below 10
// in size, such as 9.99, has number 0 and is all multiplier.
TEST_F(Codewords_Test, CodewordArithmetic) {
  struct Case {
    float code;
    int number;
    float multiplier;
  };
  const Case cases[] = {{11.0f, 1, 1.0f},  {-21.5f, 2, -1.5f}, {0.5f, 0, 0.5f},
                        {10.5f, 1, 0.5f},  {9.99f, 0, 9.99f},  {-11.0f, 1, -1.0f},
                        {21.0f, 2, 1.0f},  {0.0f, 0, 0.0f},    {5001.0f, 500, 1.0f},
                        {-30.5f, 3, -0.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const int n = Run_Setup::Codeword_Number(c.code);
    EXPECT_EQ(n, c.number);
    EXPECT_NEAR(Run_Setup::Codeword_Multiplier(c.code, n), c.multiplier, 1e-4f);
    EXPECT_NEAR(Run_Setup::Make_Codeword(n, Run_Setup::Codeword_Multiplier(c.code, n)), c.code,
                1e-4f);
  }
  // A zero multiplier has no sign to pass on, so the codeword is the bare 30 and the number
  // survives.
  EXPECT_FLOAT_EQ(Run_Setup::Make_Codeword(3, 0.0f), 30.0f);
}

// Slots are visited in rising order, so slot 1 settles parameter 1 at 3.5 before slots 2 and 3 are
// seen. Parameter 2 meets a zero in slot 4 and takes 2.0 from slot 5.
TEST_F(Codewords_Test, ValueOfANumberIsThatOfItsFirstPositiveQuantity) {
  Pattern_Record& p = Pattern(1);
  p.GLB_Code[1] = 11.0f;  // first: value 3.5
  p.GLB_Value[1] = 3.5f;
  p.GLB_Code[2] = -11.0f;  // negative multiplier never sets the value
  p.GLB_Value[2] = 7.0f;
  p.GLB_Code[3] = 11.0f;  // later positive quantity: no change
  p.GLB_Value[3] = 9.0f;
  p.GLB_Code[4] = 21.0f;  // a value of zero is replaced by a later one
  p.GLB_Value[4] = 0.0f;
  p.GLB_Code[5] = 21.0f;
  p.GLB_Value[5] = 2.0f;
  Run_Setup::Decode_Codewords();
  EXPECT_EQ(Error_Code(), 0);
  EXPECT_FLOAT_EQ(Valx(1), 3.5f);
  EXPECT_FLOAT_EQ(Valx(2), 2.0f);
  EXPECT_EQ(p.GLB_Number[2], 1);
  // After decoding, the code slot holds only the signed multiplier: -11 has become number 1 and
  // -1.
  EXPECT_FLOAT_EQ(p.GLB_Code[2], -1.0f);
  EXPECT_TRUE(Global().Codes_Decoded);
  EXPECT_EQ(Global().Maximum_Lcode, 2);
}

TEST_F(Codewords_Test, NumberAboveMaxParamIsAnErrorWithItsTwoLines) {
  Pattern(1).GLB_Code[7] = 10.0f * 20 + 1.0f;  // number 20 = MaxPARAM: accepted
  Run_Setup::Decode_Codewords();
  EXPECT_EQ(Error_Code(), 0);
  EXPECT_EQ(Pattern(1).GLB_Number[7], 20);

  // The first call has left the codes decoded, so the refused number is tried on a fresh run.
  SetUp();
  // 210 is number 21 with multiplier 0: the limit applies to the number even where the multiplier
  // is zero.
  Pattern(1).GLB_Code[7] = 10.0f * 21;
  Run_Setup::Decode_Codewords();
  EXPECT_EQ(Error_Code(), 100);
  ASSERT_EQ(Message_Buffer().Count, 2);
  EXPECT_EQ(Message_Buffer().Lines[0], "                        Error in a code:       210.00");
  EXPECT_EQ(Message_Buffer().Lines[1], "    The maximum number of parameters is:   20");
  // The flag is set after a refused number too, so callers have to look at the error code to learn
  // of the failure.
  EXPECT_TRUE(Global().Codes_Decoded);
}

// Numbers 1, 2, 5 and 7 leave holes at 3, 4 and 6. The highest number goes to the lowest hole, 7
// to 3 and then 5 to 4, after which 1 to 4 are gap-free. The order of the moved numbers is
// therefore not kept.
TEST_F(Codewords_Test, AutomaticNumberingFillsHolesAndCompacts) {
  Global().Aut = true;
  Global().NREF_Count = 7;
  Pattern_Record& p = Pattern(1);
  const float codes[] = {11, 21, 51, 71};
  const float values[] = {1.5f, 2.5f, 5.5f, 7.5f};
  for (int k = 0; k < 4; ++k) {
    p.GLB_Code[k + 1] = codes[k];
    p.GLB_Value[k + 1] = values[k];
  }
  Run_Setup::Decode_Codewords();
  EXPECT_EQ(Error_Code(), 0);
  EXPECT_EQ(p.GLB_Number[1], 1);
  EXPECT_EQ(p.GLB_Number[2], 2);
  EXPECT_EQ(p.GLB_Number[3], 4);  // 5 moved to the second hole
  EXPECT_EQ(p.GLB_Number[4], 3);  // 7 moved to the first hole
  EXPECT_EQ(Global().NREF_Count, 4);
  // The maximum stays at the highest number read, 7, while NREF_Count drops to the 4 parameters
  // left.
  EXPECT_EQ(Global().Maximum_Lcode, 7);
  EXPECT_FLOAT_EQ(Valx(3), 7.5f);
  EXPECT_FLOAT_EQ(Valx(4), 5.5f);
}

// The limits lines of a search name their parameters by number: a number
// that moves down takes its limits and name along, and the line follows.
TEST_F(Codewords_Test, LimitsLinesFollowTheNumbersThatMove) {
  Global().Aut = true;
  Global().NREF_Count = 7;
  Pattern_Record& p = Pattern(1);
  const float codes[] = {11, 21, 51, 71};
  for (int k = 0; k < 4; ++k) p.GLB_Code[k + 1] = codes[k];
  Dynamic_Arrays& a = Arrays();
  Global().NRELL = 3;
  // ILI is indexed by the line, but the limits, the name and NUMPAR by the parameter number. A
  // renumbering thus has to move the latter and rewrite the former.
  const auto limits = [&](int line, int n, float low, float high, const char* name) {
    a.ILI(line) = n;
    a.VLIM1(n) = low;
    a.VLIM2(n) = high;
    a.NAMPAR(n).Set(name);
    a.NUMPAR(n) = 1;
  };
  limits(1, 7, 0.1f, 0.9f, "Zero");
  limits(2, 2, -1.0f, 1.0f, "Shift");
  a.ILI(3) = 7;  // a second line of the same number
  Run_Setup::Decode_Codewords();
  ASSERT_EQ(Error_Code(), 0);
  EXPECT_EQ(p.GLB_Number[4], 3);
  EXPECT_EQ(a.ILI(1), 3);
  EXPECT_EQ(a.ILI(3), 3);
  EXPECT_FLOAT_EQ(a.VLIM1(3), 0.1f);
  EXPECT_FLOAT_EQ(a.VLIM2(3), 0.9f);
  EXPECT_EQ(std::string(a.NAMPAR(3).View()).substr(0, 4), "Zero");
  EXPECT_EQ(a.NUMPAR(3), 1);
  // The slot that number 7 has left is cleared, so no stale limit entry remains under the old
  // number.
  EXPECT_EQ(a.NUMPAR(7), 0);
  EXPECT_EQ(a.ILI(2), 2);  // a number that stays keeps its line
  EXPECT_FLOAT_EQ(a.VLIM1(2), -1.0f);
}

// A file that numbers its codes itself (Aut off) keeps its numbers, holes
// and all; a value marked "refine" by an editor (code 1.0) takes the next
// number after the highest, with the multiplier rule of the numbering.
TEST_F(Codewords_Test, UnnumberedMultipliersOfAFileWithoutAutTakeTheNextNumbers) {
  Global().Aut = false;
  Global().NREF_Count = 5;
  Pattern_Record& p = Pattern(1);
  const float codes[] = {11, 1.0f, 51, -1.5f};
  const float values[] = {1.5f, 2.5f, 5.5f, 7.5f};
  for (int k = 0; k < 4; ++k) {
    p.GLB_Code[k + 1] = codes[k];
    p.GLB_Value[k + 1] = values[k];
  }
  Run_Setup::Decode_Codewords();
  ASSERT_EQ(Error_Code(), 0);
  EXPECT_EQ(p.GLB_Number[2], 0);  // decoding alone leaves it fixed
  // This second step needs the decoded state, as it looks for multipliers whose number is 0. The
  // highest number is 5, so slot 2 gets 6 and slot 4 gets 7.
  Run_Setup::Number_Unnumbered_Codes();
  EXPECT_EQ(p.GLB_Number[1], 1);
  EXPECT_EQ(p.GLB_Number[3], 5);  // the hole 2..4 stays
  EXPECT_EQ(p.GLB_Number[2], 6);
  EXPECT_EQ(p.GLB_Number[4], 7);
  // A typed multiplier above 1 in size loses 1 when it is numbered, so -1.5 becomes -0.5, while
  // the 1.0 of slot 2 stays 1.0.
  EXPECT_FLOAT_EQ(p.GLB_Code[4], -0.5f);
  EXPECT_EQ(Global().NREF_Count, 7);
  EXPECT_FLOAT_EQ(Valx(6), 2.5f);
  // The only quantity of number 7 has a negative multiplier, yet a newly given number takes its
  // value from it.
  EXPECT_FLOAT_EQ(Valx(7), 7.5f);
  Run_Setup::Make_Codewords();
  EXPECT_FLOAT_EQ(p.GLB_Code[2], 61.0f);
  EXPECT_FLOAT_EQ(p.GLB_Code[4], -70.5f);
  EXPECT_FLOAT_EQ(p.GLB_Code[3], 51.0f);
}

// Number 1 is taken, so slots 2, 3 and 5 get 2, 3 and 4 in slot order. Multipliers above 1 in size
// lose 1 (9.99 to 8.99, -3 to -2) and 0.5 is kept.
TEST_F(Codewords_Test, MultipliersWithoutNumberAreNumberedByAut) {
  Global().Aut = true;
  Pattern_Record& p = Pattern(1);
  p.GLB_Code[1] = 11.0f;
  p.GLB_Code[2] = 9.99f;  // a multiplier typed as a codeword below 10
  p.GLB_Value[2] = 4.0f;
  p.GLB_Code[3] = 0.5f;     // refined with multiplier 0.5
  p.GLB_Code[4] = 0.0005f;  // too small: stays fixed
  p.GLB_Code[5] = -3.0f;
  Run_Setup::Decode_Codewords();
  EXPECT_EQ(Error_Code(), 0);
  EXPECT_EQ(p.GLB_Number[2], 2);
  EXPECT_NEAR(p.GLB_Code[2], 8.99f, 1e-5f);
  EXPECT_FLOAT_EQ(Valx(2), 4.0f);
  EXPECT_EQ(p.GLB_Number[3], 3);
  EXPECT_FLOAT_EQ(p.GLB_Code[3], 0.5f);
  EXPECT_EQ(p.GLB_Number[4], 0);
  EXPECT_EQ(p.GLB_Number[5], 4);
  EXPECT_FLOAT_EQ(p.GLB_Code[5], -2.0f);
  EXPECT_EQ(Global().NREF_Count, 4);
  // Encoded again they carry their numbers.
  Run_Setup::Make_Codewords();
  EXPECT_NEAR(p.GLB_Code[2], 28.99f, 1e-4f);
  EXPECT_FLOAT_EQ(p.GLB_Code[3], 30.5f);
  EXPECT_NEAR(p.GLB_Code[4], 0.0005f, 1e-7f);  // Aut keeps a multiplier without number
  // Number 4 with multiplier -2 gives -(40 + 2), not the -3 that was typed.
  EXPECT_FLOAT_EQ(p.GLB_Code[5], -42.0f);
}

TEST_F(Codewords_Test, NumberingBeyondMaxParamIsRefused) {
  Global().Aut = true;
  Pattern_Record& p = Pattern(1);
  // Number 2 in use: room for hole 1 and numbers 3..20, 19 in all, and
  // 20 quantities ask for a number.
  p.GLB_Code[1] = 21.0f;
  for (int k = 2; k <= 21; ++k) p.GLB_Code[k] = 1.0f;
  Run_Setup::Decode_Codewords();
  EXPECT_EQ(Error_Code(), 100);
  ASSERT_EQ(Message_Buffer().Count, 2);
  EXPECT_EQ(Message_Buffer().Lines[0],
            "  Too many parameters for the automatic numbering of codes");
  EXPECT_EQ(Message_Buffer().Lines[1], "    The maximum number of parameters is:   20");
  // Slot 2 fills hole 1, then slots 3 to 20 take the numbers 3 to 20. What was numbered before the
  // limit was reached stays numbered, and slot 21 is left with 0.
  EXPECT_EQ(p.GLB_Number[2], 1);
  EXPECT_EQ(p.GLB_Number[20], 20);
  EXPECT_EQ(p.GLB_Number[21], 0);
}

// Numbers 1 and 2 are carried only by the excluded pattern 2 and vanish with its codes. The 3 of
// pattern 1 would stand above two holes, so the call renumbers it to 1 although Aut is off, and
// Aut is off again afterwards.
TEST_F(Codewords_Test, ExcludedPatternForcesAutForOneCall) {
  Limits().NPAT = 2;
  Pattern(2).Pattern_Used = 0;
  // The phase comes first and the pattern second: this is phase 1 in pattern 2.
  Phase_Pattern(1, 2).Phase_Contributes = 1;
  Pattern(1).GLB_Code[1] = 31.0f;
  Pattern(2).GLB_Code[1] = 11.0f;
  Phase_Pattern(1, 2).Phase_Codes[1] = 21.0f;
  Run_Setup::Decode_Codewords();
  EXPECT_EQ(Error_Code(), 0);
  EXPECT_EQ(Pattern(2).GLB_Number[1], 0);
  EXPECT_EQ(Phase_Pattern(1, 2).Phase_Numbers[1], 0);
  EXPECT_EQ(Pattern(1).GLB_Number[1], 1);  // gap-free
  EXPECT_EQ(Global().NREF_Count, 0);
  EXPECT_FALSE(Global().Aut);
}

TEST_F(Codewords_Test, PhaseExclusionAndProfileMatchingAtoms) {
  Global().NPHASE = 2;
  Phase(1).Nat = 1;
  Phase(2).Nat = 1;
  Phase(2).JBT = 2;  // profile matching: its atom codes are not decoded
  Phase(2).Nvk = 1;
  Phase_Pattern(2, 1).Phase_Contributes = 1;
  // Atoms of all phases share one array, phase after phase: with one atom each, atom 1 belongs to
  // phase 1 and atom 2 to phase 2.
  Atom(1).Atom_Codes[1] = 11.0f;
  Atom(2).Atom_Codes[1] = 21.0f;
  Phase(2).Kvec_Codes(1, 3) = 31.0f;
  // Phase 1 contributes to no refined pattern: its codes are cleared.
  Phase_Pattern(1, 1).Phase_Contributes = 0;
  Run_Setup::Decode_Codewords();
  EXPECT_TRUE(Phase(1).Phase_Fixed);
  EXPECT_FALSE(Phase(2).Phase_Fixed);
  EXPECT_EQ(Atom(1).Atom_Numbers[1], 0);
  EXPECT_FLOAT_EQ(Atom(2).Atom_Codes[1], 21.0f);
  EXPECT_EQ(Atom(2).Atom_Numbers[1], 0);
  // Profile matching skips only the atoms, so the propagation vector code is still decoded. It
  // keeps number 3 although 1 and 2 are unused, since an excluded phase does not bring on the
  // renumbering that an excluded pattern does.
  EXPECT_EQ(Phase(2).Kvec_Numbers(1, 3), 3);
}

// The second column counts only with Chirality. Without it the last population is (3, 1) and the
// whole second column is cleared; with it and two domains the last is (2, 2), so (2, 1) keeps its
// number 3.
TEST_F(Codewords_Test, LastDomainPopulationIsNeverRefined) {
  Phase(1).MagDom_Index = 1;
  MagDom_Record& m = Records().MagDom[1];
  m.Domain_Count = 3;
  for (int d = 1; d <= 3; ++d) {
    m.Population_Code(d, 1) = 10.0f * d + 1.0f;
    m.Population_Code(d, 2) = 10.0f * (d + 3) + 1.0f;
  }
  Run_Setup::Decode_Codewords();
  EXPECT_EQ(m.Population_Number(1, 1), 1.0f);
  EXPECT_EQ(m.Population_Number(2, 1), 2.0f);
  EXPECT_EQ(m.Population_Number(3, 1), 0.0f);
  for (int d = 1; d <= 3; ++d) EXPECT_EQ(m.Population_Code(d, 2), 0.0f);

  SetUp();
  Phase(1).MagDom_Index = 1;
  // Assigning through the reference resets the record itself, so that codes of the first case
  // cannot leak into the second.
  m = MagDom_Record{};
  m.Domain_Count = 2;
  m.Chirality = true;
  m.Population_Code(1, 2) = 21.0f;
  m.Population_Code(2, 1) = 31.0f;
  m.Population_Code(2, 2) = 41.0f;
  Run_Setup::Decode_Codewords();
  EXPECT_EQ(m.Population_Number(1, 2), 2.0f);
  EXPECT_EQ(m.Population_Number(2, 1), 3.0f);
  EXPECT_EQ(m.Population_Number(2, 2), 0.0f);
}

TEST_F(Codewords_Test, EncodingTable) {
  struct Case {
    int number;
    float multiplier;
    bool aut;
    float code;
  };
  const Case cases[] = {{3, -0.5f, false, -30.5f}, {3, 0.0f, false, 30.0f},
                        {0, 0.5f, true, 0.5f},     {0, 0.5f, false, 0.0f},
                        {1, 1.0f, false, 11.0f},   {1, -1.0f, true, -11.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    Global().Aut = c.aut;
    // Make_Codewords works only on decoded codes and drops this flag when done, so each case has
    // to set it by hand.
    Global().Codes_Decoded = true;
    Atom_Param_Record& a = Atom(1);
    Phase(1).Nat = 1;
    a.Atom_Numbers[4] = c.number;
    a.Atom_Codes[4] = c.multiplier;
    Run_Setup::Make_Codewords();
    EXPECT_FLOAT_EQ(a.Atom_Codes[4], c.code);
    EXPECT_FALSE(Global().Codes_Decoded);
    // A second encoding finds the codewords and leaves them.
    Run_Setup::Make_Codewords();
    EXPECT_FLOAT_EQ(a.Atom_Codes[4], c.code);
  }
}

// The codes use the numbers 1 to 5 without a hole, and 1 is shared by two atoms with opposite
// signs. Whole code arrays are compared, so a slot that should have stayed zero is checked as
// well.
TEST_F(Codewords_Test, DecodingAndEncodingGiveTheCodewordsBack) {
  Global().NPHASE = 1;
  Phase(1).Nat = 2;
  Phase(1).Nvk = 1;
  Atom(1).Atom_Codes[1] = 11.0f;
  Atom(2).Atom_Codes[3] = -11.0f;
  Atom(2).Atom_Codes[5] = 21.5f;
  Phase(1).Kvec_Codes(1, 2) = 31.0f;
  Phase_Pattern(1, 1).Phase_Codes[6] = -41.0f;
  Pattern(1).GLB_Code[14] = 51.0f;
  // The records are too large for the stack.
  const auto before = std::make_unique<Engine_Records>(Records());
  Run_Setup::Decode_Codewords();
  Run_Setup::Make_Codewords();
  EXPECT_EQ(Atom(1).Atom_Codes, before->Atoms[1].Atom_Codes);
  EXPECT_EQ(Atom(2).Atom_Codes, before->Atoms[2].Atom_Codes);
  EXPECT_EQ(Phase(1).Kvec_Codes, before->Phases[1].Kvec_Codes);
  EXPECT_EQ(Phase_Pattern(1, 1).Phase_Codes, before->Phase_Patterns[1][1].Phase_Codes);
  EXPECT_EQ(Pattern(1).GLB_Code, before->Patterns[1].GLB_Code);
}

// The second and third cases differ only in JBT: N_t 5 gives mode 3, but mode 1 when JBT is -4.
// The mode therefore depends on the phase type as well as on its atoms.
TEST_F(Codewords_Test, AnisotropyModeOfAPhase) {
  Phase(1).Nat = 2;
  Atom(1).N_t = 2;
  Atom(2).Atom_Values[10] = 0.5f;
  Run_Setup::Decode_Codewords();
  EXPECT_EQ(Phase(1).Aniso_Mode, 2);
  SetUp();
  Phase(1).Nat = 1;
  Atom(1).N_t = 5;
  Run_Setup::Decode_Codewords();
  EXPECT_EQ(Phase(1).Aniso_Mode, 3);
  SetUp();
  Phase(1).Nat = 1;
  Phase(1).JBT = -4;
  Atom(1).N_t = 5;
  Run_Setup::Decode_Codewords();
  EXPECT_EQ(Phase(1).Aniso_Mode, 1);
}

// The helix rule on a moment along the crystal axes: the imaginary part is
// made perpendicular to the real part in the metric of unit vectors along
// the axes.
TEST_F(Codewords_Test, HelixRuleMakesTheMomentsPerpendicular) {
  Phase_Record& ph = Phase(1);
  ph.Nat = 1;
  ph.Hel = 1;
  ph.JBT = 1;
  Slots<float, MPAR>& cell = Phase_Pattern(1, 1).Phase_Values;
  // Slots 9 to 11 hold the cell angles in degrees; G below places them as the angles between axes
  // 2 and 3, 1 and 3, and 1 and 2.
  cell[9] = 80.0f;
  cell[10] = 100.0f;
  cell[11] = 115.0f;
  Atom_Param_Record& a = Atom(1);
  const float R[3] = {1.0f, 2.0f, 0.5f};
  const float I[2] = {-0.7f, 0.4f};
  for (int k = 0; k < 3; ++k) a.Atom_Values[6 + k] = R[k];
  a.Atom_Values[9] = I[0];
  a.Atom_Values[10] = I[1];
  a.Atom_Codes[8] = 11.0f;
  a.Atom_Codes[11] = 21.0f;
  // The rule solves R G I = 0 for the third imaginary component. Here R G is about (0.068, 1.664,
  // 0.674), so I3 = -(-0.7 x 0.068 + 0.4 x 1.664) / 0.674, about -0.918.
  Run_Setup::Decode_Codewords();
  const double d = std::numbers::pi / 180.0;
  const double G[3][3] = {{1, std::cos(115 * d), std::cos(100 * d)},
                          {std::cos(115 * d), 1, std::cos(80 * d)},
                          {std::cos(100 * d), std::cos(80 * d), 1}};
  const double Iv[3] = {I[0], I[1], a.Atom_Values[11]};
  double dot = 0.0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) dot += R[i] * G[i][j] * Iv[j];
  EXPECT_NEAR(dot, 0.0, 1e-5);
  // I3 now follows from the other components, so its own code is cleared and it cannot be refined
  // on its own.
  EXPECT_EQ(a.Atom_Numbers[11], 0);
  EXPECT_EQ(a.Atom_Codes[11], 0.0f);

  // A real part that no I3 can be perpendicular to keeps its I3.
  SetUp();
  Phase(1).Nat = 1;
  Phase(1).Hel = 1;
  Phase(1).JBT = 1;
  Atom_Param_Record& b = Atom(1);
  // With a zero real part the factor of I3 in the equation is zero, and solving for it would
  // divide by zero.
  b.Atom_Values[6] = 0.0f;
  b.Atom_Values[7] = 0.0f;
  b.Atom_Values[8] = 0.0f;
  b.Atom_Values[11] = 0.25f;
  b.Atom_Codes[8] = 11.0f;
  Run_Setup::Decode_Codewords();
  EXPECT_FLOAT_EQ(b.Atom_Values[11], 0.25f);
}

// Perpendicular directions satisfy cos(phi_i - phi_r) = -cot(theta_r) cot(theta_i), which gives
// phi_i. For 20 and 150 the right side is about 4.8, beyond any cosine, so theta_i is brought to
// 20 + 90 = 110, where it is 1 and phi_i equals phi_r.
TEST_F(Codewords_Test, HelixRuleOfSphericalMoments) {
  struct Case {
    float phi_r, theta_r, theta_i;
    float phi_i, theta_i_after;
  };
  const Case cases[] = {
      {10.0f, 90.0f, 90.0f, 100.0f, 90.0f},   // cot 0: perpendicular in phi
      {10.0f, 20.0f, 150.0f, 10.0f, 110.0f},  // more than 90 apart
      {30.0f, 0.0f, 45.0f, 210.0f, 45.0f},    // real part on the polar axis: cosine at -1
      {30.0f, 0.0f, 90.0f, 120.0f, 90.0f},    // 0 * infinity: cosine 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.theta_r);
    SetUp();
    Phase(1).Nat = 1;
    Phase(1).Hel = 1;
    Phase(1).JBT = -1;
    Atom_Param_Record& a = Atom(1);
    a.Atom_Values[7] = c.phi_r;
    a.Atom_Values[8] = c.theta_r;
    a.Atom_Values[11] = c.theta_i;
    a.Atom_Codes[7] = 11.0f;
    a.Atom_Codes[10] = 21.0f;
    Run_Setup::Decode_Codewords();
    // A polar angle of 0 makes the cotangent infinite, and infinity times zero would give a NaN
    // that has to be caught before the arccosine.
    EXPECT_TRUE(std::isfinite(a.Atom_Values[10]));
    EXPECT_NEAR(a.Atom_Values[10], c.phi_i, 1e-3f);
    EXPECT_NEAR(a.Atom_Values[11], c.theta_i_after, 1e-3f);
    EXPECT_EQ(a.Atom_Numbers[10], 0);
  }
}

TEST_F(Codewords_Test, PhasesWithoutAtomCodesAreFixed) {
  Global().NPHASE = 3;
  Phase(1).Nat = 1;
  Phase(2).Nat = 1;
  Phase(3).JBT = 4;
  Phase(3).Furth = 2;
  // The numbers are set directly, without decoding, because Phase_Has_Atom_Codes reads the number
  // slots and not the codes.
  Atom(1).Atom_Numbers[2] = 5;
  Phase_Pattern(3, 1).Phase_Numbers[99] = 7;
  Run_Setup::Phase_Has_Atom_Codes();
  EXPECT_FALSE(Phase(1).Atoms_Fixed);
  EXPECT_TRUE(Phase(2).Atoms_Fixed);
  // Phase 3 has no atoms: with JBT 4 and Furth set, a number in its phase and pattern record is
  // enough to count as not fixed.
  EXPECT_FALSE(Phase(3).Atoms_Fixed);
}

}  // namespace
