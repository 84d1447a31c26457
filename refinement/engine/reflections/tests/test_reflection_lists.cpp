// Integrated-intensity files of every kind, the overlapped-reflection
// groups and their files (read back by the intensity reader), and the
// primary reflections of simulated single crystals.
#include "engine/data_model/engine_limits.h"
#include "engine/reflections/reflection_lists.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/data_model/phase_slot.h"
#include "engine/data_model/reflection_records.h"
#include "engine/reflection_terms/reflection_terms.h"
#include "engine/run/front_end_state.h"
#include "engine/run_services/message_sink.h"
#include "engine/tests/support/engine_test_support.h"
#include "engine/tests/support/reflection_fixtures.h"
#include "reflections_patterns/orbx_hkl.h"
#include "symmetry/orbx_cell.h"
#include "symmetry/orbx_space_groups.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"

namespace {

using namespace Data_Model;
using namespace Reflection_Lists;
namespace sink = Run_Services::Message_Sink;

// Integrated intensities fill from this row downward, so the first record of a file is expected at
// row 40 and the second at 39. The value is small enough for the tests to reach both the full
// arrays and the half-capacity limit of the generator.
constexpr int Max_Reflections = 40;

// Every test gets a new run with one pattern and two phases: a primitive orthorhombic one with
// screw-axis absences, and a face-centred cubic one of high multiplicity. Unit 7 carries the
// listing that the tests read back.
class Lists_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    // The message sink is shared by the whole process, so lines left by an earlier test are
    // cleared before any message is looked for.
    sink::Set_Echo(false);
    sink::Clear();
    Engine_Test::Start_Run({.patterns = 1, .phases = 2, .max_reflections = Max_Reflections});
    // The run code and the phase number form the file names: phase 1 reads run1.int, phase 2
    // run2.int.
    Run_Services::Front_End().pcr_code = "run";
    Engine_Test::Set_Phase(1, "P 21 21 21", 5.0f, 6.0f, 7.0f, 90.0f, 90.0f, 90.0f, 0);
    Engine_Test::Set_Phase(2, "F m -3 m", 5.0f, 5.0f, 5.0f, 90.0f, 90.0f, 90.0f, 0);
    for (int i = 1; i <= 2; ++i) Phase_Pattern(i, 1).Irf = 4;
    File_Units::Open(7, "run.out", {.status = File_Units::Status::Replace});
  }
  // Unit 7 is closed here because the members, scratch_ among them, are destroyed only after
  // TearDown.
  void TearDown() override {
    File_Units::Close(7);
    Deallocate_Arrays();
  }
  // Closing the unit brings all written lines into the file before it is read. It is reopened in
  // append mode, so later output follows; opening with Replace again would erase what was listed
  // so far.
  std::vector<std::string> Listing() {
    File_Units::Close(7);
    auto lines = Engine_Test::Read_Lines("run.out");
    File_Units::Open(7, "run.out",
                     {.status = File_Units::Status::Old, .access = File_Units::Access::Append});
    return lines;
  }
  // Matches a whole line with its spacing, so a change in a column width of the listing fails the
  // test.
  static bool Has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  static std::vector<std::string> Screen() { return sink::Lines(); }
  static Dynamic_Arrays& A() { return Arrays(); }
  Engine_Test::Scratch_Directory scratch_;
};

// ---- integrated intensities ------------------------------------------------------

// The records of a single-crystal file with the format (3i4,2f13.4,i3):
// 65 columns once the format gains its three final reals.
std::string Single_Crystal() {
  // Written with the format the file declares, so the columns agree: 3 x 4 + 2 x 13 + 3 = 41
  // columns, and 65 with the three reals of 8 columns that the reader adds.
  const auto record = [](int h, int k, int l, float f, float s, int c) {
    return Format_IO::Write("(3i4,2f13.4,i3)", h, k, l, f, s, c);
  };
  // The second record is padded to column 65, so the words after it lie beyond the data and must
  // come back as extra text. The record after 0 0 0 must not be read; the comment line between the
  // records must not end the list.
  return "Single crystal of P212121\n"
         "free text before the format\n"
         "(3i4,2f13.4,i3)\n"
         "  1.5406  0  0  0.0  0.0  0  0  0\n" +
         record(1, 0, 0, 100.0f, 5.0f, 1) + "\n" +
         ORBX_Kit::Padded_To_Width(record(2, 0, 0, 30.0f, 2.0f, 1), 65) + "  extra words\n" +
         record(1, 1, 1, 4.0f, 0.0f, 2) + "\n! a comment\n" + record(0, 0, 0, 0.0f, 0.0f, 0) +
         "\n" + record(1, 2, 3, 50.0f, 1.0f, 1) + "\n";
}

// Follows one file through absences, a zero sigma, the observation limit, the sums and the
// listing. An excluded reflection still takes a row and counts in NREF_INT, but enters none of the
// sums.
TEST_F(Lists_Test, SingleCrystalFileAndItsStatistics) {
  Engine_Test::Write_Text_File("run1.int", Single_Crystal());
  // The multiple of sigma an intensity must reach to count as observed: here 3, so (2 0 0) needs
  // 6.
  Phase_Pattern(1, 1).RMub = 3.0f;
  const auto stop = Read_Int_Intensities_Checked(1, 1);
  ASSERT_FALSE(stop) << *stop;
  const Intensity_Statistics& st = Phase_Pattern(1, 1).Int_Stats;
  EXPECT_EQ(st.NREF_INT, 3) << "0 0 0 ends the list";
  // From the top: (1 0 0) at MaxREFLT; 1 0 0 is absent in P 21 21 21.
  const int top = Max_Reflections;
  EXPECT_EQ(A().IREFS(top, 1), Reflection_Terms::Encode_Reflection({1, 1, 1, 0, 0}));
  // Code 0 marks the excluded reflection; the other rows keep the code that was read.
  EXPECT_EQ(A().ICOD(top, 1), 0);
  EXPECT_EQ(A().ICOD(top - 1, 1), 1);
  EXPECT_EQ(A().ICOD(top - 2, 1), 2);
  EXPECT_FLOAT_EQ(A().SIGM(top - 2, 1), 2.0f) << "a sigma of 0 becomes 2";
  // s = 1/(2d), with d = 5/2 for (2 0 0), hence 1/5 = 0.2.
  EXPECT_FLOAT_EQ(A().REFS(top - 1, 4, 1), 0.2f) << "s of (2 0 0) with a = 5";
  EXPECT_EQ(A().extraSXinfo(top - 1, 1).View(), "  extra words");
  // Observed: (2 0 0) 30 >= 3*2 and (1 1 1) 4 < 3*2; (1 0 0) is excluded.
  EXPECT_EQ(st.Nobserv, 1);
  EXPECT_FLOAT_EQ(st.SumF2, 30.0f);
  // The square of the intensity over its variance: 30 x 30 / (2 x 2) = 225.
  EXPECT_FLOAT_EQ(st.SumF2w, 225.0f);
  EXPECT_FLOAT_EQ(st.SumF, std::sqrt(30.0f));
  // Both allowed reflections have sigma 2 and variance 4; the variance 25 of the excluded one
  // stays out.
  EXPECT_FLOAT_EQ(st.Mean_Variance, 4.0f);
  EXPECT_FLOAT_EQ(Phase_Pattern(1, 1).Lambda, 1.5406f);

  const auto screen = Screen();
  EXPECT_TRUE(Has(screen,
                  " => WARNING: For integrated intensity data the program expect to read 3 "
                  "final real numbers"));
  EXPECT_TRUE(Has(screen,
                  " => WARNING: The format has been changed accordingly to: "
                  "(3i4,2f13.4,i3,3f8.0)"));
  const auto out = Listing();
  EXPECT_TRUE(Has(out, " => Header of the Integrated Intensity file:"));
  EXPECT_TRUE(Has(out, " -> Title: Single crystal of P212121"));
  EXPECT_TRUE(Has(out, " -> Format of data: (3i4,2f13.4,i3)"));
  EXPECT_TRUE(Has(out, " -> Wavelength (Angstr.):   1.5406"));
  EXPECT_TRUE(Has(out, " -> Type of data:  F2 and Sig(F2) have been input"));
  EXPECT_TRUE(Has(out, " -> Reflection: (   1   0   0)  of domain  1 is forbidden (excluded)"));
  EXPECT_TRUE(Has(out, " -> Reflections included only when F2> 3.0* sF2"));
  EXPECT_TRUE(
      Has(out, " -> Nobserv (I>n*sigma):      1 -> Total Number of reflections:          3"));
  EXPECT_TRUE(Has(out, " -> SumF:         5.5 SumF2:        30.0 SumF2w:       225.0"));
  EXPECT_TRUE(Has(out, " => Conventional weight: w(H)=1.0/Variance(GobsH)"));
}

// With type 1 in the header the data are F. F = 5 with sigma 1 becomes F2 = 25 with sigma 2 x 5 x
// 1 = 10, and F = 0.5 becomes 0.25 with sigma 1. The negative F keeps its value and stays out of
// the sums.
TEST_F(Lists_Test, AmplitudesBecomeSquaredIntensities) {
  Engine_Test::Write_Text_File("run1.int",
                               "F data\n(3i4,2f10.2,i3,3f8.2)\n 1.0 1 0 0 0 0 0 0\n"
                               "   2   0   0      5.00      1.00  1\n"
                               "   0   2   0     -2.00      1.00  1\n"
                               "   0   0   2      0.50      1.00  1\n");
  Pattern(1).IWGT = 0;
  ASSERT_FALSE(Read_Int_Intensities_Checked(1, 1));
  const int top = Max_Reflections;
  EXPECT_FLOAT_EQ(A().FOBS(top, 1), 25.0f);
  EXPECT_FLOAT_EQ(A().SIGM(top, 1), 10.0f);
  EXPECT_FLOAT_EQ(A().FOBS(top - 1, 1), -2.0f) << "a negative F stays as read";
  const Intensity_Statistics& st = Phase_Pattern(1, 1).Int_Stats;
  // 5 + 0.5: the amplitudes as they stood in the file, not roots of the converted values.
  EXPECT_FLOAT_EQ(st.SumF, 5.5f) << "the sums of F read";
  EXPECT_EQ(st.Nobserv, 2) << "25 >= 0*10 and 0.25 >= 0*1";
  EXPECT_FLOAT_EQ(st.SumF2, 25.25f);
  // Each term is F2 squared over its converted variance: 625/100 + 0.0625/1 = 6.3125.
  EXPECT_FLOAT_EQ(st.SumF2w, 625.0f / 100.0f + 0.0625f / 1.0f);
  EXPECT_TRUE(Has(Listing(), " -> Type of data:  F and Sig(F) have been converted to F2, Sig(F2)"));
}

// With IWGT = 1 the sum of squared intensity over variance is divided by the mean variance. The
// variances 1 and 9 have the mean 5, so the result is (100 + 44.44)/5, about 28.89.
TEST_F(Lists_Test, UnitWeightsDivideByTheMeanVariance) {
  Engine_Test::Write_Text_File("run1.int",
                               "t\n(3i4,2f10.2,i3,3f8.2)\n 1.0 0 0 0 0 0 0 0\n"
                               "   2   0   0     10.00      1.00  1\n"
                               "   0   2   0     20.00      3.00  1\n");
  Pattern(1).IWGT = 1;
  ASSERT_FALSE(Read_Int_Intensities_Checked(1, 1));
  const Intensity_Statistics& st = Phase_Pattern(1, 1).Int_Stats;
  EXPECT_FLOAT_EQ(st.Mean_Variance, 5.0f);
  EXPECT_FLOAT_EQ(st.SumF2w, (100.0f + 400.0f / 9.0f) / 5.0f);
  const auto out = Listing();
  EXPECT_TRUE(
      Has(out, " => Normalized Unit(equal) weight for all reflections: w=1.0/MeanVariance"));
  EXPECT_TRUE(Has(out, "     Mean Variance for unit Weighting:   5.00000000    "));
}

// Type 2 in the header means flipping ratios, and the UB flag 1 announces the three matrix lines.
// With the identity as UB the indices are the components themselves, so (0 0 2) lies along the
// third axis and (2 0 0) across it.
TEST_F(Lists_Test, FlippingRatiosWithAnOrientationMatrix) {
  Engine_Test::Write_Text_File("run1.int",
                               "Flipping ratios\n(3i4,2f10.4,i3,5f8.4)\n"
                               " 0.84 2 0 0.0 0.0 1 0 0\n"
                               " 1.0 0.0 0.0\n 0.0 1.0 0.0\n 0.0 0.0 1.0\n"
                               "   0   0   2    1.2000    0.0100  1  0.1000  0.2000  0.3000\n"
                               "   2   0   0    0.9000    0.0100  1  0.1000  0.2000  0.3000\n");
  ASSERT_FALSE(Read_Int_Intensities_Checked(1, 1));
  const int top = Max_Reflections;
  EXPECT_FLOAT_EQ(A().GAM(top, 1), 0.0f) << "along the third axis";
  EXPECT_FLOAT_EQ(A().GAM(top - 1, 1), 1.0f) << "perpendicular to it";
  EXPECT_FLOAT_EQ(A().REFS(top, 1, 1), 0.1f) << "with UB, x1 x2 x3 are REFS 1-3";
  EXPECT_FLOAT_EQ(A().REFS(top, 3, 1), 0.3f);
  // Both polarisations are 0 in the header; the expected value shows that such an entry is
  // replaced, not used as an unpolarised beam.
  EXPECT_FLOAT_EQ(Global().Polarp, 1.0f) << "a polarisation below 1e-5 becomes 1";
  const Intensity_Statistics& st = Phase_Pattern(1, 1).Int_Stats;
  EXPECT_EQ(st.Nobserv, 2);
  EXPECT_FLOAT_EQ(st.SumFlip, 2.1f);
  // The ratios 1.2 and 0.9 differ from 1 by 0.2 and 0.1; absolute values are summed, so the two do
  // not cancel in part.
  EXPECT_NEAR(st.SumF2, 0.3f, 1e-6f) << "sum |R - 1|";
  EXPECT_NEAR(st.SumF, 0.3f, 1e-6f);
  const auto out = Listing();
  EXPECT_TRUE(Has(out, " => Header of the Flipping Ratios file:"));
  EXPECT_TRUE(Has(out, " -> Orientation Matrix (UB):   1.00000  0.00000  0.00000"));
  EXPECT_TRUE(Has(out, "                               0.00000  0.00000  1.00000"));
}

// Without a matrix the first final real supplies GAM directly. With the nuclear flag at 1 the next
// two reals go to REFS 5 and 6, and the last three to REFS 1 to 3, so the six values 0.5, 1, 2, 3,
// 4, 5 each show where they were stored.
TEST_F(Lists_Test, FlippingRatiosWithoutMatrixAndWithNuclearFactors) {
  Engine_Test::Write_Text_File("run1.int",
                               "FR\n(3i4,2f8.3,i3,6f7.3)\n 0.84 2 0 0.9 0.8 0 0 1\n"
                               "   0   0   2   1.200   0.010  1  0.500  1.000  2.000  3.000  "
                               "4.000  5.000\n");
  ASSERT_FALSE(Read_Int_Intensities_Checked(1, 1));
  const int top = Max_Reflections;
  EXPECT_FLOAT_EQ(A().GAM(top, 1), 0.5f) << "x1 is the angle term";
  EXPECT_FLOAT_EQ(A().REFS(top, 5, 1), 1.0f);
  EXPECT_FLOAT_EQ(A().REFS(top, 6, 1), 2.0f);
  EXPECT_FLOAT_EQ(A().REFS(top, 1, 1), 3.0f);
  EXPECT_FLOAT_EQ(A().REFS(top, 3, 1), 5.0f);
  EXPECT_EQ(Global().Nuclear_Flag, 1);
  EXPECT_TRUE(Has(Listing(), "   Nuclear structure factors read from input flipping-ratios file "));
}

// The kind of data comes from Jtyp and the extinction model from the phase, as the header line
// holds only zeros after the wavelength. The second final real, 60, is an angle in degrees: its
// cosine 0.5 is the argument of both extinction coefficients.
TEST_F(Lists_Test, TimeOfFlightSingleCrystalWithAShortFormat) {
  // Five reals in all: the fourth final real of a time-of-flight record is
  // not in the format and stays 0.
  Phase_Pattern(1, 1).Jtyp = -1;
  Phase(1).Ext_Model = 2;
  Engine_Test::Write_Text_File("run1.int",
                               "TOF\n(3i4,2f10.2,i3,3f8.3)\n 1.0 0 0 0 0 0 0 0\n"
                               "   2   0   0     10.00      1.00  1   1.500  60.000   0.200\n");
  ASSERT_FALSE(Read_Int_Intensities_Checked(1, 1));
  const int top = Max_Reflections;
  EXPECT_FLOAT_EQ(A().REFS(top, 5, 1), 1.5f);
  EXPECT_FLOAT_EQ(A().REFS(top, 6, 1), 0.2f);
  EXPECT_FLOAT_EQ(A().REFS(top, 1, 1), 0.0f) << "x4 = 0";
  EXPECT_FLOAT_EQ(A().REFS(top, 2, 1), Reflection_Terms::BC_Gauss_A(0.5f));
  EXPECT_FLOAT_EQ(A().REFS(top, 3, 1), Reflection_Terms::BC_Gauss_B(0.5f));
  const auto out = Listing();
  EXPECT_TRUE(Has(out, " -> T.O.F. Single Xtal data "));
  EXPECT_TRUE(Has(out, " -> Extinction correction of type: Becker-Coppens Gaussian"));
}

// Checks that a reflection in backscattering uses the absolute cosine. Extinction is switched on
// by the header here, not by Ext_Model as in the time-of-flight test, and the three final reals
// are left blank in the record.
TEST_F(Lists_Test, ExtinctionCoefficientsSeeTheCosineOfTwoThetaWithoutSign) {
  // 2theta = 120 degrees: (2 0 0) of a 5 A axis at lambda = 2.5*sqrt(3).
  const float lambda = 2.5f * std::sqrt(3.0f);
  Engine_Test::Write_Text_File("run1.int", "ext\n(3i4,2f10.2,i3,3f8.3)\n " +
                                               std::to_string(lambda) +
                                               " 0 0 0 0 0 1 0\n"
                                               "   2   0   0     10.00      1.00  1\n");
  ASSERT_FALSE(Read_Int_Intensities_Checked(1, 1));
  EXPECT_NEAR(A().REFS(Max_Reflections, 2, 1), Reflection_Terms::BC_Gauss_A(0.5f), 1e-5f);
  EXPECT_NEAR(A().REFS(Max_Reflections, 3, 1), Reflection_Terms::BC_Gauss_B(0.5f), 1e-5f);
}

// The value 2 for iPow makes the file one of powder clusters. The reader then takes the fourth
// header value, 0.3, as muR and reads one more line, whose first value 0.8 is the monochromator
// term.
TEST_F(Lists_Test, PowderClustersOfXrays) {
  Engine_Test::Write_Text_File("run2.int",
                               "clusters\n(3i4,2f16.5,i4,3f14.4)\n 1.5406 0 2 0.3\n 0.8 0.0\n"
                               "   1   1   1      1000.00000        10.00000   1\n"
                               "   2   0   0       500.00000         5.00000   1\n");
  ASSERT_FALSE(Read_Int_Intensities_Checked(1, 2));
  const int top = Max_Reflections;
  EXPECT_EQ(A().MLT(top, 1), 8) << "(1 1 1) in m-3m with Friedel's law";
  // (1 1 1) with a = 5 has s = sqrt(3)/10, so sin2(theta) = 1.5406 x 1.5406 x 0.03, about 0.071.
  // REFS 2 must hold the multiplicity 8 times the Lorentz-polarisation and absorption factor at
  // that angle.
  const float s = std::sqrt(3.0f) / 10.0f, s2 = 1.5406f * 1.5406f * s * s;
  EXPECT_NEAR(
      A().REFS(top, 2, 1),
      8.0f * Reflection_Terms::Powder_Lp_Absorption(0, 0.8f, 0.0f, 0.3f, s2, std::sqrt(1.0f - s2)),
      1e-3f);
  const auto out = Listing();
  EXPECT_TRUE(Has(out, " -> X-ray Powder data:"));
  EXPECT_TRUE(Has(out, "             Absorption correction(muR)=  0.3000"))
      << "muR from the header";
  EXPECT_TRUE(Has(out, "                     cos2(2theta_monok)=  0.8000"));
  EXPECT_TRUE(Has(out, " -> Type of data:  Powder integrated intensities of peak-clusters (C.W.)"));

  // sin^2(theta) above 1 stops.
  Engine_Test::Write_Text_File("run2.int",
                               "clusters\n(3i4,2f16.5,i4,3f14.4)\n 9.0 0 2 0.3\n 0.8 0.0\n"
                               "   4   4   4      1000.00000        10.00000   1\n");
  // At lambda = 9, (4 4 4) has s = 0.693 and sin(theta) would be 6.2, an angle that does not
  // exist. The reader must return its text before it forms a cosine from it.
  const auto stop = Read_Int_Intensities_Checked(1, 2);
  ASSERT_TRUE(stop);
  EXPECT_EQ(*stop, " Error in the list of reflections ");
}

// The vectors of the file are compared with those of the phase. A wrong count or a line that does
// not read ends the reading; a different value only gives a warning, and the phase's own vector
// goes on being used.
TEST_F(Lists_Test, PropagationVectorsAreCheckedNotUsed) {
  Phase(1).Nvk = 1;
  Phase(1).Kvec_Values(1, 1) = 0.5f;
  // The four integers of this format are h, k, l and the vector number, which a phase with vectors
  // needs in each record.
  const std::string head = "mag\n(4i4,2f10.2,i3,3f8.2)\n 1.0 0 0 0 0 0 0 0\n";
  Engine_Test::Write_Text_File("run1.int", head + "2\n");
  ASSERT_EQ(Read_Int_Intensities_Checked(1, 1).value_or(""), " Wrong number of k-vectors!! ");
  Engine_Test::Write_Text_File("run1.int", head + "1\n1 x y z\n");
  ASSERT_EQ(Read_Int_Intensities_Checked(1, 1).value_or(""), " Error reading the k-vectors!! ");
  Engine_Test::Write_Text_File("run1.int", head +
                                               "1\n 0.5 0.0 0.1\n"
                                               "   1   0   0   1     10.00      1.00  1\n"
                                               "   1   0   0   0     20.00      0.00  1\n");
  // The two stops above left messages in the sink; clearing it ties the warning looked for below
  // to this read.
  sink::Clear();
  ASSERT_FALSE(Read_Int_Intensities_Checked(1, 1));
  EXPECT_TRUE(Has(Screen(), " => Difference between read and supplied K-vectors:       1"));
  const int top = Max_Reflections;
  EXPECT_EQ(A().IHKL(top, 1), 1);
  // The phase's vector (0.5 0 0) gives (1.5 0 0) and s = 1.5/10. The 0.1 along l that the file
  // gives would have made s larger.
  EXPECT_FLOAT_EQ(A().REFS(top, 4, 1), 0.15f) << "s of (1.5 0 0)";
  EXPECT_EQ(A().ICOD(top - 1, 1), 1) << "no absence test with vectors";
  // A zero sigma becomes 0.001 in this file with vectors, not 2 as in the single-crystal file
  // without them.
  EXPECT_FLOAT_EQ(A().SIGM(top - 1, 1), 0.001f);
  const Intensity_Statistics& st = Phase_Pattern(1, 1).Int_Stats;
  // Vector number 1 sends the first record to the satellite sums; number 0 sends the second to the
  // fundamental ones, where F is the root of 20.
  EXPECT_EQ(st.Nobserv_Sat, 1);
  EXPECT_EQ(st.Nobserv_Fund, 1);
  EXPECT_FLOAT_EQ(st.SumF2_Sat, 10.0f);
  EXPECT_FLOAT_EQ(st.SumF_Fund, std::sqrt(20.0f));
}

// (1 0 0) is absent for the nuclear structure in P 21 21 21 but may carry magnetic intensity. It
// is therefore kept, and the negative sign records the absence without losing the code 3 that was
// read.
TEST_F(Lists_Test, MagneticPhasesKeepAbsentReflectionsWithANegativeCode) {
  Phase(1).JBT = 10;
  Phase(1).Mag_Mark = 1;
  Engine_Test::Write_Text_File("run1.int",
                               "m\n(3i4,2f10.2,i3,3f8.2)\n 1.0 0 0 0 0 0 0 0\n"
                               "   1   0   0     10.00      1.00  3\n");
  ASSERT_FALSE(Read_Int_Intensities_Checked(1, 1));
  EXPECT_EQ(A().ICOD(Max_Reflections, 1), -3);
}

// The half-wavelength part of the beam diffracts from (2h 2k 2l) at the angle of (h k l). The flag
// is thus decided by the absence of the doubled indices: (0 0 1) is itself absent, yet flagged,
// because (0 0 2) is allowed.
TEST_F(Lists_Test, HalfWavelengthHarmonicFlag) {
  Phase_Pattern(1, 1).Phase_Values[Phase_Slot::Lambda_Half] = 0.01f;
  Engine_Test::Write_Text_File("run1.int",
                               "l2\n(3i4,2f10.2,i3,3f8.2)\n 1.0 0 0 0 0 0 0 0\n"
                               "   1   1   0     10.00      1.00  2\n"
                               "   0   0   1     10.00      1.00  2\n");
  ASSERT_FALSE(Read_Int_Intensities_Checked(1, 1));
  EXPECT_EQ(A().IWW(Max_Reflections, 1), 2) << "(2 2 0) is allowed";
  EXPECT_EQ(A().IWW(Max_Reflections - 1, 1), 2) << "(0 0 2) is allowed in P 21 21 21";
  Phase(1).JBT = 0;
  Engine_Test::Write_Text_File("run1.int",
                               "l2\n(3i4,2f10.2,i3,3f8.2)\n 1.0 0 0 0 0 0 0 0\n"
                               "   0   0   1     10.00      1.00  2\n");
  // A fourfold screw axis 41 allows (0 0 l) only for l = 4n, so (0 0 2) cannot contribute and the
  // flag must be 0.
  Engine_Test::Set_Phase(1, "P 41 2 2", 5.0f, 5.0f, 7.0f, 90.0f, 90.0f, 90.0f, 0);
  ASSERT_FALSE(Read_Int_Intensities_Checked(1, 1));
  EXPECT_EQ(A().IWW(Max_Reflections, 1), 0) << "(0 0 2) is absent in P 41 2 2";
}

// Phase 1 takes rows 40 and 39, so the one record of phase 2 belongs at row 38. An empty file for
// phase 2 is accepted because phase 1 already gave the pattern its data; phase 1 must be read
// first for both results.
TEST_F(Lists_Test, TwoPhasesFillFromTheTopAndAnEmptySecondFileIsAllowed) {
  Engine_Test::Write_Text_File("run1.int",
                               "one\n(3i4,2f10.2,i3,3f8.2)\n 1.0 0 0 0 0 0 0 0\n"
                               "   1   1   0     10.00      1.00  1\n"
                               "   0   1   1     10.00      1.00  1\n");
  Engine_Test::Write_Text_File("run2.int", "two\n(3i4,2f10.2,i3,3f8.2)\n 1.0 0 0 0 0 0 0 0\n");
  ASSERT_FALSE(Read_Int_Intensities_Checked(1, 1));
  ASSERT_FALSE(Read_Int_Intensities_Checked(1, 2));
  EXPECT_EQ(Phase_Pattern(2, 1).Int_Stats.NREF_INT, 0);
  Engine_Test::Write_Text_File("run2.int",
                               "two\n(3i4,2f10.2,i3,3f8.2)\n 1.0 0 0 0 0 0 0 0\n"
                               "   2   0   0     10.00      1.00  1\n");
  ASSERT_FALSE(Read_Int_Intensities_Checked(1, 2));
  EXPECT_EQ(A().IREFS(Max_Reflections - 2, 1),
            Reflection_Terms::Encode_Reflection({2, 1, 2, 0, 0}));

  // No record at all in the pattern stops.
  Phase_Pattern(1, 1).Int_Stats = {};
  Engine_Test::Write_Text_File("run1.int", "none\n(3i4,2f10.2,i3,3f8.2)\n 1.0 0 0 0 0 0 0 0\n");
  sink::Clear();
  EXPECT_EQ(Read_Int_Intensities_Checked(1, 1).value_or(""), " Zero reflections!! ");
  EXPECT_TRUE(Has(Screen(), " => The used format is: (3i4,2f10.2,i3,3f8.2)"));
}

// The file has 45 records for 40 rows. Reading must stop at the 41st, with the 40 before it stored
// and nothing written below row 1.
TEST_F(Lists_Test, RoomIsCheckedBeforeEachEntry) {
  std::string text = "many\n(3i4,2f10.2,i3,3f8.2)\n 1.0 0 0 0 0 0 0 0\n";
  for (int h = 1; h <= Max_Reflections + 5; ++h)
    text += Format_IO::Write("(3i4,2f10.2,i3)", h % 9 + 1, h / 9, 1, 10.0f, 1.0f, 1) + "\n";
  Engine_Test::Write_Text_File("run1.int", text);
  EXPECT_EQ(Read_Int_Intensities_Checked(1, 1).value_or(""), " Too many reflections ");
  EXPECT_TRUE(Has(Listing(), " -> Too many reflections!!! More than :  40"));
  EXPECT_EQ(A().IREFS(1, 1), Reflection_Terms::Encode_Reflection({1, 1, 40 % 9 + 1, 40 / 9, 1}))
      << "the last entry that fits is at row 1, none held there";
}

// Each fault must come back as text from the _Checked form, never as a thrown error. The cases
// share one file name, so every step rewrites run1.int before it reads.
TEST_F(Lists_Test, FaultsOfTheFile) {
  Engine_Test::Write_Text_File("run1.int", "no format\nfree text\n");
  EXPECT_EQ(Read_Int_Intensities_Checked(1, 1).value_or(""),
            "Error reading the format item in the integrated intensity file");
  // Without the file the text must come from the failed opening, not from the contents of the step
  // before.
  std::remove("run1.int");
  const auto missing = Read_Int_Intensities_Checked(1, 1);
  ASSERT_TRUE(missing);
  EXPECT_NE(missing->find("Error opening a (hkl)-file"), std::string::npos) << *missing;
  Engine_Test::Write_Text_File("run1.int", "t\n(3i4,2f10.2,i3,3f8.2)\n abc def\n");
  const auto header = Read_Int_Intensities_Checked(1, 1);
  ASSERT_TRUE(header);
  EXPECT_NE(header->find("run1.int, line 3"), std::string::npos) << *header;
  // Indices the packed code cannot hold are refused (they overflowed it;
  // found by fuzzing).
  for (const int h : {128, -129, 2000148}) {
    SCOPED_TRACE(h);
    // Fields of eight columns are used because 2000148 does not fit the four columns of the other
    // formats.
    Engine_Test::Write_Text_File(
        "run1.int", "t\n(3i8,2f13.4,i3)\n  1.5406  0  0  0.0  0.0  0  0  0\n" +
                        Format_IO::Write("(3i8,2f13.4,i3)", h, 0, 0, 10.0f, 1.0f, 1) + "\n");
    const auto beyond = Read_Int_Intensities_Checked(1, 1);
    ASSERT_TRUE(beyond);
    EXPECT_NE(beyond->find(std::to_string(h) + " 0 0 of the integrated intensity file"),
              std::string::npos)
        << *beyond;
  }
  // The limits themselves are accepted: one record holds 127 and -128, the outermost values next
  // to the refused 128 and -129.
  Engine_Test::Write_Text_File(
      "run1.int", "t\n(3i8,2f13.4,i3)\n  1.5406  0  0  0.0  0.0  0  0  0\n" +
                      Format_IO::Write("(3i8,2f13.4,i3)", 127, -128, 0, 10.0f, 1.0f, 1) + "\n");
  EXPECT_EQ(Read_Int_Intensities_Checked(1, 1), std::nullopt);
  // A scale or domain code beyond 24 names the file and its line.
  Engine_Test::Write_Text_File(
      "run1.int", "t\n(3i8,2f13.4,i3)\n  1.5406  0  0  0.0  0.0  0  0  0\n" +
                      Format_IO::Write("(3i8,2f13.4,i3)", 1, 0, 0, 10.0f, 1.0f, 24) + "\n" +
                      Format_IO::Write("(3i8,2f13.4,i3)", 2, 0, 0, 10.0f, 1.0f, 25) + "\n");
  const auto code = Read_Int_Intensities_Checked(1, 1);
  ASSERT_TRUE(code);
  EXPECT_NE(code->find("run1.int, line 5: the scale or domain code 25 lies beyond 0..24"),
            std::string::npos)
      << *code;
}

// ---- overlapped-reflection groups -----------------------------------------------------

class Groups_Test : public Lists_Test {
 protected:
  // Reflections of phase 2 (F m -3 m) at the positions with the widths and
  // intensities given, listed in order.
  void Give(const std::vector<std::array<float, 3>>& peaks) {
    // Indices allowed by the F centring, used in turn. They only label the entries: the positions
    // come from the test and need not agree with the cell.
    const int hkl[][3] = {{1, 1, 1}, {2, 0, 0}, {2, 2, 0}, {3, 1, 1}, {2, 2, 2}, {4, 0, 0}};
    int i = 0;
    for (const auto& p : peaks) {
      ++i;
      const int* h = hkl[(i - 1) % 6];
      A().IREFS(i, 1) = Reflection_Terms::Encode_Reflection({2, 1, h[0], h[1], h[2]});
      A().MLT(i, 1) = 6;
      // Each peak is given as position, width and intensity, while REFS holds the width in 1 and
      // the position in 2.
      A().REFS(i, 1, 1) = p[1];
      A().REFS(i, 2, 1) = p[0];
      A().REFS(i, 4, 1) = 0.1f * i;
      A().FOBS(i, 1) = p[2];
      // Counting statistics: the variance equals the intensity, so the sigma of a group is the
      // root of its summed intensity.
      A().SIGM(i, 1) = std::sqrt(p[2]);
      // The list is the identity here: entry i refers to reflection row i.
      A().FHASEN(i, 1) = static_cast<float>(i);
    }
    Phase_Pattern(2, 1).Irf = 0;
    Phase_Pattern(2, 1).Jtyp = 0;
    Phase(2).JBT = 2;
    Phase(2).Phase_Title = "Profile matching of a cubic phase, long title";
    Pattern(1).Lambda1 = 1.5406f;
    Pattern(1).Cthm = 0.8f;
    Global().Title = "Test run";
  }
};

// Writes the clusters of five peaks and reads the file back. A group of several members puts -1 as
// the intensity of all but its last one, which carries the sum; the reader thus learns where a
// group ends.
TEST_F(Groups_Test, ClusterFileGroupsAndReadsBack) {
  // With cw = 0.5: 20 and 20.1 overlap by rule a (0.1 < 0.8 cw/2); 21.0
  // and 21.25 fail rule a (0.25 > 0.15) but 21.25 is weak and within half
  // the widths (rule b); 30 stands alone.
  Give({{20.0f, 0.4f, 100.0f},
        {20.1f, 0.4f, 50.0f},
        {21.0f, 0.2f, 80.0f},
        {21.25f, 0.4f, 4.0f},
        {30.0f, 0.2f, 60.0f}});
  Phase(2).Jvi = 11;
  // This is the cw of rule a. For 20 and 20.1 the limit is (0.4 + 0.4) x 0.5/2 = 0.2, so 0.1 joins
  // them; from 20.1 to 21.0 the gap of 0.9 is far beyond 0.15.
  Phase_Pattern(2, 1).RMub = 0.5f;
  Phase_Pattern(2, 1).RMuc = 0.2f;
  Write_Pow_Cdr_Files(5, 2, 1);
  const auto lines = Engine_Test::Read_Lines("run2_cltr.int");
  // Title, format, header and X-ray line, then one record for each of the five peaks.
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(ORBX_Kit::Trim_Right(lines[0]),
            "! Phase No:   2 Profile matching of a cubic ph  Overlapped reflections re-grouped  -> "
            "Obs = j LP F^2")
      << "the title cut to 30 characters";
  EXPECT_EQ(ORBX_Kit::Trim_Right(lines[1]), "(3i4,2f16.5,i4,3f14.4)");
  EXPECT_EQ(lines[2], "  1.54060   0   2    0.0000");
  EXPECT_EQ(lines[3], "    0.8000    0.0000");
  EXPECT_EQ(lines[4].substr(0, 44), "   1   1   1        -1.00000        10.00000");
  // 100 + 50 = 150 and sigma = sqrt(150) = 12.24745; the second group gives 80 + 4 = 84 in the
  // same way.
  EXPECT_EQ(lines[5].substr(0, 44), "   2   0   0       150.00000        12.24745");
  EXPECT_EQ(lines[7].substr(0, 44), "   3   1   1        84.00000         9.16515");
  EXPECT_EQ(lines[8].substr(0, 44), "   2   2   2        60.00000         7.74597");
  const auto out = Listing();
  EXPECT_TRUE(Has(out, "   a) twth(i+1)-twth(i) < (fwhm(i)+fwhm(i+1))*cw/2  cw =  0.50"));

  // The file is an integrated-intensity file of peak clusters.
  Phase_Pattern(2, 1).Irf = 4;
  Engine_Test::Write_Text_File("run2.int", "");
  std::rename("run2_cltr.int", "run2.int");
  ASSERT_FALSE(Read_Int_Intensities_Checked(1, 2));
  // Taken from the header just written, which shows that the file declares itself as clusters.
  EXPECT_EQ(Phase_Pattern(2, 1).ipow, 2);
  // The members marked -1 are stored and counted too, so all five records come back.
  EXPECT_EQ(Phase_Pattern(2, 1).Int_Stats.NREF_INT, 5);
  EXPECT_FLOAT_EQ(A().FOBS(Max_Reflections - 1, 1), 150.0f);
  // The reader derives 8 from the group for (1 1 1); the 6 that Give stored does not pass through
  // the file.
  EXPECT_EQ(A().MLT(Max_Reflections, 1), 8);
}

// A list of one entry has no neighbour to compare with and must still be written. A zero intensity
// stays 0, but its zero sigma is written as 1, so no record has a zero deviation.
TEST_F(Groups_Test, SingleEntryAndTinyValues) {
  Give({{20.0f, 0.1f, 0.0f}});
  A().SIGM(1, 1) = 0.0f;
  Phase(2).Jvi = -11;
  Write_Pow_Cdr_Files(1, 2, 1);
  const auto lines = Engine_Test::Read_Lines("run2_cltr.int");
  // With Jvi = -11 the values are |F| and iPow is 1, so the file holds only the title, format and
  // header before the single record.
  ASSERT_EQ(lines.size(), 4u) << "no X-ray line for |F|";
  EXPECT_NE(lines[0].find(" -> Obs = |F|"), std::string::npos);
  EXPECT_EQ(lines[2], "  1.54060   0   1    0.0000");
  EXPECT_EQ(lines[3].substr(0, 44), "   1   1   1         0.00000         1.00000");
}

// Time of flight grows with d, so writing the groups in reverse puts the largest flight time first
// here. Only the groups are reversed: within the pair (1 1 1) still comes before (2 0 0), since
// the sum has to stand on the last member.
TEST_F(Groups_Test, TimeOfFlightClustersGoInReverseGroupOrder) {
  Give({{1000.0f, 5.0f, 10.0f}, {1002.0f, 5.0f, 20.0f}, {2000.0f, 5.0f, 30.0f}});
  Pattern(1).IXUNIT = 1;
  Phase(2).Jvi = 11;
  Write_Pow_Cdr_Files(3, 2, 1);
  const auto lines = Engine_Test::Read_Lines("run2_cltr.int");
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[4].substr(0, 12), "   2   2   0") << "the last group first";
  EXPECT_EQ(lines[5].substr(0, 28), "   1   1   1        -1.00000");
  EXPECT_EQ(lines[6].substr(0, 28), "   2   0   0        30.00000");
}

// With Jvi = 12 every member repeats the intensity of its whole group, so both lines of the first
// pair show 150. The columns after it are the multiplicity, the number of members, the group
// number, the position and s.
TEST_F(Groups_Test, PowListWithGroupNumbersAndItsTemplate) {
  Give({{20.0f, 0.2f, 100.0f},
        {20.1f, 0.2f, 50.0f},
        {30.0f, 0.2f, 60.0f},
        {40.0f, 0.2f, 10.0f},
        {40.1f, 0.2f, 5.0f}});
  Phase(2).Jvi = 12;
  Write_Pow_Cdr_Files(5, 2, 1);
  const auto pow = Engine_Test::Read_Lines("run.pow");
  ASSERT_EQ(pow.size(), 5u) << "every entry, the last two included";
  EXPECT_EQ(pow[0], "   1   1   1        150.0000  6  2    1      20.000    0.10000");
  EXPECT_EQ(pow[1], "   2   0   0        150.0000  6  2    1      20.100    0.20000");
  EXPECT_EQ(pow[2], "   2   2   0         60.0000  6  1    2      30.000    0.30000");
  EXPECT_EQ(pow[3], "   3   1   1         15.0000  6  2    3      40.000    0.40000");
  EXPECT_EQ(pow[4], "   2   2   2         15.0000  6  2    3      40.100    0.50000");
  const auto cdr = Engine_Test::Read_Lines("run.cdr");
  ASSERT_GE(cdr.size(), 10u);
  EXPECT_EQ(cdr[0], " Template of CDR-file generated by Kestrano: Test run");
  EXPECT_EQ(cdr[2], "  5.0000  5.0000  5.0000   90.00   90.00   90.00");
  EXPECT_EQ(cdr[4], "-5") << "F-centred, centre at the origin";
  EXPECT_EQ(ORBX_Kit::Trim_Right(cdr[6]), "X,Y,Z");
  // The group m-3m has 48 operators; the centre at the origin is expressed by the sign of the
  // lattice number, which leaves 24 to list.
  EXPECT_EQ(cdr.size(), 6u + 24u + 5u) << "the 24 reduced operators of m-3m";
  EXPECT_EQ(cdr[cdr.size() - 4], "  7   22     <--- Put here the correct numbers");
  EXPECT_EQ(cdr.back(), "&CONTROL  IPOW=1, RVMIN=1 /");

  Phase(2).Content_Known = true;
  Phase(2).Cell_Content = {{11, 4}, {17, 4}};
  // The negative value replaces the group number by 1 for the first member and 0 for the others,
  // and adds the width to the line.
  Phase(2).Jvi = -12;
  Write_Pow_Cdr_Files(5, 2, 1);
  const auto first = Engine_Test::Read_Lines("run.pow");
  EXPECT_EQ(first[0].substr(34, 5), "    1") << "the first member of its group";
  EXPECT_EQ(first[1].substr(34, 5), "    0");
  EXPECT_EQ(first[2].substr(34, 5), "    1");
  EXPECT_EQ(first[3].substr(34, 5), "    1");
  EXPECT_EQ(first[4].substr(34, 5), "    0");
  EXPECT_EQ(first[0].size(), 74u) << "with the width";
  const auto content = Engine_Test::Read_Lines("run.cdr");
  // With a known cell content the two species take the place of the line to be filled in; they
  // stand just before the closing control line.
  EXPECT_EQ(content[content.size() - 3], "   11    4");
}

// ---- simulated single crystals -------------------------------------------------------

class Sxtal_Test : public Lists_Test {
 protected:
  // The base class starts the run and sets its own phases, so it has to come first; the simple
  // cubic cell then replaces phase 1.
  void SetUp() override {
    Lists_Test::SetUp();
    Engine_Test::Set_Phase(1, "P m -3 m", 4.0f, 4.0f, 4.0f, 90.0f, 90.0f, 90.0f, 0);
    Phase_Pattern(1, 1).Lambda = 1.0f;
    Pattern(1).Thmin = 5.0f;
    Pattern(1).Thmax = 40.0f;  // s up to 0.342: (1 0 0) .. (2 2 1), (3 0 0)
  }
};

// For a = 4, s = sqrt(h2 + k2 + l2)/8. (2 1 1) at 0.306 lies inside the limit 0.342 and (2 2 0) at
// 0.354 outside. The mirrored copy of row 1 has to be at row 40.
TEST_F(Sxtal_Test, OneEntryPerReflectionWithTheMirrorAtTheTop) {
  Generate_Sxtal_Reflections(Max_Reflections, 1);
  const int n = Phase_Pattern(1, 1).Reflection_Counts;
  EXPECT_EQ(n, 6) << "100 110 111 200 210 211 (220 lies beyond)";
  for (int i = 1; i <= n; ++i) EXPECT_FLOAT_EQ(A().GAM(i, 1), 1.0f);
  EXPECT_EQ(A().IREFS(Max_Reflections, 1), A().IREFS(1, 1));
  EXPECT_EQ(A().ICOD(Max_Reflections, 1), 1);
  EXPECT_FLOAT_EQ(A().SIGM(Max_Reflections, 1), 0.1f);
  EXPECT_EQ(A().MLT(1, 1), 6);
  EXPECT_NEAR(A().REFS(1, 2, 1), 2.0f * std::asin(0.125f) / 0.017453292f, 1e-4f);
  const Intensity_Statistics& st = Phase_Pattern(1, 1).Int_Stats;
  EXPECT_EQ(st.NREF_INT, 6);
  EXPECT_FLOAT_EQ(st.SumF2w, 1.0f);
  EXPECT_TRUE(Has(Listing(), "  => The final number of reflections is:            6"));
}

// With an identity matrix GAM depends on the indices alone, and every (0 0 l) must give 0. The
// long c axis puts several of them in range.
TEST_F(Sxtal_Test, OrientationTermWithAnIdentityMatrix) {
  Engine_Test::Set_Phase(1, "P 4/m m m", 4.0f, 4.0f, 9.0f, 90.0f, 90.0f, 90.0f, 0);
  Real33 ub{};
  ub(1, 1) = ub(2, 2) = ub(3, 3) = 1.0f;
  Generate_Sxtal_Reflections(Max_Reflections, 1, ub);
  bool along_c = false;
  for (int i = 1; i <= Phase_Pattern(1, 1).Reflection_Counts; ++i) {
    const auto c = Reflection_Terms::Decode_Reflection(A().IREFS(i, 1));
    if (c.h == 0 && c.k == 0) {
      EXPECT_FLOAT_EQ(A().GAM(i, 1), 0.0f);
      along_c = true;
    }
  }
  // Without this the loop would pass even if no (0 0 l) had been generated.
  EXPECT_TRUE(along_c);
}

// One vector (0 0 0.5) must give exactly one satellite of 0 0 0, stored with all indices 0. Its
// multiplicity is 2 because the pair flag is not "Y".
TEST_F(Sxtal_Test, SatellitesOfOneVector) {
  Phase(1).Nvk = 1;
  Phase(1).Kvec_Values(1, 3) = 0.5f;
  Phase(1).Nvk_Pair_Flag = "N";
  Generate_Sxtal_Reflections(Max_Reflections, 1);
  const int n = Phase_Pattern(1, 1).Reflection_Counts;
  int origin = 0, satellites = 0;
  for (int i = 1; i <= n; ++i) {
    if (A().IHKL(i, 1) != 0) ++satellites;
    const auto c = Reflection_Terms::Decode_Reflection(A().IREFS(i, 1));
    if (c.h == 0 && c.k == 0 && c.l == 0) {
      ++origin;
      EXPECT_EQ(A().MLT(i, 1), 2);
    }
  }
  EXPECT_EQ(origin, 1) << "the satellite of 0 0 0";
  EXPECT_GT(satellites, 1);

  // Only satellites with IRF -1.
  SetUp();
  // Set again because SetUp has just started a new run, and the vector must be there when the
  // reflections are generated.
  Phase(1).Nvk = 1;
  Phase(1).Kvec_Values(1, 3) = 0.5f;
  Phase_Pattern(1, 1).Irf = -1;
  Generate_Sxtal_Reflections(Max_Reflections, 1);
  for (int i = 1; i <= Phase_Pattern(1, 1).Reflection_Counts; ++i) EXPECT_NE(A().IHKL(i, 1), 0);
}

// The wider limit yields far more reflections than fit. Storing stops once n passes 40/2 - 2 = 18,
// that is at 19 entries, which leaves room for 19 copies at the top.
TEST_F(Sxtal_Test, HalfTheCapacityAtMost) {
  Pattern(1).Thmax = 120.0f;
  Generate_Sxtal_Reflections(Max_Reflections, 1);
  EXPECT_EQ(Phase_Pattern(1, 1).Reflection_Counts, Max_Reflections / 2 - 1);
}

// Phase 1 uses rows 1 to 6 and 40 to 35, so phase 2 must begin at row 7 and mirror from row 34.
// Its 11 reflections bring the total to 17, below the cut at 19.
TEST_F(Sxtal_Test, TwoPhasesDoNotOverwriteEachOther) {
  Engine_Test::Set_Phase(2, "P m -3 m", 5.0f, 5.0f, 5.0f, 90.0f, 90.0f, 90.0f, 0);
  Phase_Pattern(2, 1).Lambda = 1.0f;
  Generate_Sxtal_Reflections(Max_Reflections, 1);
  const int n1 = Phase_Pattern(1, 1).Reflection_Counts;
  const int code1 = A().IREFS(1, 1), mirror1 = A().IREFS(Max_Reflections, 1);
  Generate_Sxtal_Reflections(Max_Reflections, 2);
  EXPECT_EQ(A().IREFS(1, 1), code1);
  EXPECT_EQ(A().IREFS(Max_Reflections, 1), mirror1);
  EXPECT_EQ(Reflection_Terms::Decode_Reflection(A().IREFS(n1 + 1, 1)).phase, 2);
  EXPECT_EQ(Reflection_Terms::Decode_Reflection(A().IREFS(Max_Reflections - n1, 1)).phase, 2);
}

// At Thmax = 180 the sine is 1 and smax = 1/lambda, the largest s that can be reached. Phases 2 to
// 15 have no entries, so phase 16 starts at row 1, and its number must come back whole from the
// packed code.
TEST_F(Sxtal_Test, BackscatteringLimitAndPhase16) {
  Global().NPHASE = 16;
  Engine_Test::Set_Phase(16, "P m -3 m", 4.2f, 4.2f, 4.2f, 90.0f, 90.0f, 90.0f, 0);
  Phase_Pattern(16, 1).Lambda = 4.0f;
  Pattern(1).Thmax = 180.0f;  // smax = 1/lambda = 0.25: 100 110 111 200, not 210 (0.266)
  Generate_Sxtal_Reflections(Max_Reflections, 16);
  EXPECT_EQ(Phase_Pattern(16, 1).Reflection_Counts, 4);
  const auto c = Reflection_Terms::Decode_Reflection(A().IREFS(1, 1));
  EXPECT_EQ(c.phase, 16);
  EXPECT_EQ(c.h, 1);
}

// The estimate that guards the generation against the count the library
// generates, for groups of several Laue classes and centrings: within a
// factor of 1.5 once the sphere holds some hundreds of reflections.
TEST(Generation_Estimate, TheEstimateFollowsTheGeneratedCount) {
  struct Case {
    const char* group;
    ORBX_Cell::Vec3 lengths, angles;
    float smax;
  } cases[] = {
      {"F m -3 m", {5.64f, 5.64f, 5.64f}, {90, 90, 90}, 2.0f},
      {"P 21/c", {7.1f, 9.3f, 11.2f}, {90, 104.5f, 90}, 0.45f},
      {"P -1", {6.0f, 7.0f, 8.0f}, {80, 85, 95}, 0.4f},
      {"P 1", {6.0f, 7.0f, 8.0f}, {80, 85, 95}, 0.4f},
      {"I 41/a m d", {3.8f, 3.8f, 9.5f}, {90, 90, 90}, 1.2f},
      {"R -3 c", {4.76f, 4.76f, 12.99f}, {90, 90, 120}, 1.0f},
      {"P 63/m m c", {3.2f, 3.2f, 5.2f}, {90, 90, 120}, 1.5f},
  };
  // P -1 and P 1 share a cell and a limit and have the same Laue class, so the same estimate has
  // to serve both.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.group);
    ORBX_Space_Groups::SpaceGroup_Record group;
    ORBX_Space_Groups::Set_SpaceGroup(c.group, group);
    ORBX_Cell::Cell_Type cell;
    ORBX_Cell::Build_Cell_Metrics(c.lengths, c.angles, cell);
    std::vector<ORBX_Hkl::Reflection_Record> list(20000);
    int count = 0;
    ORBX_Hkl::Generate_Hkl_List(cell, group, true, 0.0f, c.smax, count, list);
    // Special reflections, which the estimate neglects, weigh too much in a small sphere, so each
    // case needs more than 100. A count at the list's capacity could have been cut short, hence
    // the upper bound as well.
    ASSERT_GT(count, 100);
    ASSERT_LT(count, 20000);
    const double estimate = Reflection_Lists::Estimated_Reflections(
        cell.volume, group.Reduced_Count, group.Centring_Count, 0.0, c.smax);
    EXPECT_GT(estimate, count / 1.5) << count;
    EXPECT_LT(estimate, count * 1.5) << count;
  }
  // A shell holds what the spheres differ by; limits in either order hold
  // nothing.
  EXPECT_NEAR(Reflection_Lists::Estimated_Reflections(100.0, 4, 1, 0.2, 0.5),
              Reflection_Lists::Estimated_Reflections(100.0, 4, 1, 0.0, 0.5) -
                  Reflection_Lists::Estimated_Reflections(100.0, 4, 1, 0.0, 0.2),
              1e-9);
  // Between 0.2 and 0.5 this cell holds 52.36 - 3.35, about 49. With the limits exchanged the
  // difference would be negative, and the estimate must return 0 instead.
  EXPECT_EQ(Reflection_Lists::Estimated_Reflections(100.0, 4, 1, 0.5, 0.2), 0.0);
}

}  // namespace
