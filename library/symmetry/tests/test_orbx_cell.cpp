// Tests of the cell module: constructor, conversions, reductions, lattice
// classification, binary block, listing and plane bases.
#include "symmetry/orbx_cell.h"
#include "symmetry/orbx_cell_checks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "text_math/file_units.h"
#include "text_math/kit_matrix.h"

using namespace ORBX_Cell;

namespace {

using DMat = std::array<std::array<double, 3>, 3>;

// In double precision, with the kit's products and transposes.
DMat To_D(const Mat3& m) { return ORBX_Kit::Converted<double>(m); }
using ORBX_Kit::Product;
using ORBX_Kit::Transposed;

// Elements are checked one by one, so a failure names the matrix and the one-based position while
// the rest are still compared. The tolerance is absolute: callers comparing squared lengths scale
// it themselves, as with 2e-4 * l[0] * l[1].
void Expect_Near_Matrix(const DMat& a, const DMat& b, double tol, const std::string& what) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      EXPECT_NEAR(a[i][j], b[i][j], tol) << what << " (" << i + 1 << "," << j + 1 << ")";
}

const DMat I3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

// Metric tensor of lengths and angles in double precision.
DMat Metric(const Vec3& l, const Vec3& g) {
  // Element (i,j) is the dot product of axes i and j. Gamma lies between a and b and so enters
  // (1,2), beta enters (1,3) and alpha (2,3). With a = 4, b = 5 and gamma = 60 degrees, element
  // (1,2) is 10.
  const double d = M_PI / 180.0;
  const double ca = std::cos(g[0] * d), cb = std::cos(g[1] * d), cc = std::cos(g[2] * d);
  return {{{double(l[0]) * l[0], l[0] * l[1] * cc, l[0] * l[2] * cb},
           {l[0] * l[1] * cc, double(l[1]) * l[1], l[1] * l[2] * ca},
           {l[0] * l[2] * cb, l[1] * l[2] * ca, double(l[2]) * l[2]}}};
}

// The seed is fixed, so a new Random_Cells starts the same sequence again and a failing cell comes
// back on the next run. Calls to next() advance the generator, so an extra draw shifts the cells
// that follow.
struct Random_Cells {
  std::mt19937 gen{12345};
  // A valid triclinic cell with lengths 3..12 and angles 60..120.
  std::pair<Vec3, Vec3> next() {
    std::uniform_real_distribution<float> len(3.0f, 12.0f), ang(60.0f, 120.0f);
    while (true) {
      // Values in braces are evaluated from left to right, which fixes the parameter that gets
      // each draw.
      Vec3 l{len(gen), len(gen), len(gen)}, g{ang(gen), ang(gen), ang(gen)};
      const double d = M_PI / 180.0;
      const double ca = std::cos(g[0] * d), cb = std::cos(g[1] * d), cc = std::cos(g[2] * d);
      // The expression is the square of V / (a b c). Three angles of 60 degrees give 0.5 and pass;
      // three of 120 give 0 and are drawn again. The bound of 0.2 keeps away from nearly flat
      // cells, where the single-precision inverses would miss the tolerances of the tests.
      if (1 - ca * ca - cb * cb - cc * cc + 2 * ca * cb * cc > 0.2) return {l, g};
    }
  }
};

// A failed build is recorded here but the cell is still returned, so the caller goes on with what
// Build_Cell_Metrics left in it. Tests that expect a failure call Build_Cell_Metrics directly and
// look at Cell_Error themselves.
Cell_Type Make_Cell(const Vec3& l, const Vec3& g,
                    std::optional<std::string_view> frame = std::nullopt) {
  Cell_Type c;
  Build_Cell_Metrics(l, g, c, frame);
  EXPECT_FALSE(Cell_Error) << Cell_Error_Message;
  return c;
}

// The process number keeps test processes running side by side from writing to one file. Within a
// process the same name gives the same path, so the tests remove their file before it is used
// again.
std::string Temp_Path(const std::string& name) {
  return (std::filesystem::temp_directory_path() /
          ("orbx_cell_" + std::to_string(::getpid()) + "_" + name))
      .string();
}

}  // namespace

// ---------------------------------------------------------------------------
// Constructor
// ---------------------------------------------------------------------------

TEST(CellConstructor, UnitCubeGivesIdentityMatrices) {
  // With unit edges and right angles the direct, reciprocal and Cartesian axes coincide, so the
  // six matrices are all the identity and any stray factor or sign shows at once.
  Cell_Type c = Make_Cell({1, 1, 1}, {90, 90, 90});
  EXPECT_FLOAT_EQ(c.volume, 1.0f);
  EXPECT_FLOAT_EQ(c.recip_volume, 1.0f);
  EXPECT_EQ(c.frame, 'C');
  for (const Mat3* m : {&c.GD, &c.GR, &c.Cr_Orth_cel, &c.Orth_Cr_cel, &c.BL_M, &c.BL_Minv})
    Expect_Near_Matrix(To_D(*m), I3, 1e-6, "unit cube");
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(c.recip_lengths[i], 1.0f);
    EXPECT_FLOAT_EQ(c.recip_angles[i], 90.0f);
  }
}

// The check and its reason, which names the first parameter at fault.
TEST(CellConstructor, SixNumbersThatCanBeACell) {
  // An empty fault also stands for the verdict that the six numbers are accepted. The volume
  // factor 1 - 3 cos^2 + 2 cos^3 for three equal angles is about 0.067 at 119 degrees and -0.069
  // at 121, so these rows lie on both sides of the limit at 120. Edges of 1e13 multiply to 1e39,
  // beyond the 3.4e38 a float can hold; edges of 1e12 give 1e36.
  const struct {
    Vec3 lengths, angles;
    const char* fault;  // empty: a cell
  } cases[] = {
      {{5, 6, 7}, {90, 90, 90}, ""},
      {{5, 6, 7}, {60, 60, 60}, ""},
      {{5, 6, 7}, {119, 119, 119}, ""},
      // three angles above 120 close no cell
      {{5, 6, 7}, {121, 121, 121}, "the angles alpha, beta and gamma leave the cell no volume"},
      {{5, 6, 7}, {10, 10, 170}, "the angles alpha, beta and gamma leave the cell no volume"},
      {{5, 6, 7}, {90, 90, 180}, "the angle gamma is not between 0 and 180 degrees"},
      {{5, 6, 7}, {0, 90, 90}, "the angle alpha is not between 0 and 180 degrees"},
      {{0, 6, 7}, {90, 90, 90}, "the edge a is not above 0"},
      {{5, -6, 7}, {90, 90, 90}, "the edge b is not above 0"},
      {{5, 6, std::numeric_limits<float>::infinity()}, {90, 90, 90}, "the edge c is not a finite number"},
      {{5, 6, 7}, {90, std::numeric_limits<float>::quiet_NaN(), 90}, "the angle beta is not a finite number"},
      {{1e13f, 1e13f, 1e13f}, {90, 90, 90}, "the edges a, b and c give a volume beyond the range of a real"},
      {{1e12f, 1e12f, 1e12f}, {90, 90, 90}, ""},
  };
  for (const auto& c : cases) {
    // Ties the two functions together: the check accepts the numbers exactly where the reason is
    // expected to be empty.
    EXPECT_EQ(ORBX_Cell_Checks::Cell_Parameters_Possible(c.lengths, c.angles), *c.fault == '\0')
        << c.lengths[0] << " " << c.lengths[1] << " " << c.angles[0] << " " << c.angles[2];
    EXPECT_EQ(ORBX_Cell_Checks::Cell_Parameters_Fault(c.lengths, c.angles), c.fault);
  }
}

TEST(CellConstructor, SmallAnglesAreStoredAs90) {
  const Cell_Type ref = Make_Cell({4, 5, 6}, {90, 90, 90});
  // Zero, a negative angle and one of 5e-6 degrees must be replaced by 90 before anything is
  // computed from them. The results then come from the same input as the reference, so they are
  // compared without a tolerance.
  for (float bad : {0.0f, -5.0f, 5.0e-6f}) {
    Cell_Type c = Make_Cell({4, 5, 6}, {bad, 90, bad});
    EXPECT_EQ(c.angles, ref.angles) << bad;
    EXPECT_EQ(c.GD, ref.GD) << bad;
    EXPECT_EQ(c.Cr_Orth_cel, ref.Cr_Orth_cel) << bad;
  }
}

// Every frame letter gives consistent matrices: inverses, metrics from the
// Cartesian axes, and a Busing-Levy matrix that is the transposed inverse of
// the frame-C Cartesian matrix (x along a*, z along c).
TEST(CellConstructor, FramesAndInvariantsOnRandomCells) {
  // frame is the text passed in, stored the letter the record must keep, and frame_a tells whether
  // the Cartesian x axis is expected along a.
  struct Case {
    std::optional<std::string_view> frame;
    char stored;
    bool frame_a;
  };
  // Just the first character is kept, in the case it was given: "Axis" is stored as 'A' and an
  // empty text as a blank. No frame at all is stored as 'C'. A letter other than A or a, such as
  // x, goes with the axes of frame C.
  const Case cases[] = {{std::nullopt, 'C', false}, {"C", 'C', false}, {"c", 'c', false},
                        {"A", 'A', true},           {"a", 'a', true},  {"Axis", 'A', true},
                        {"x", 'x', false},          {"", ' ', false}};
  Random_Cells rc;
  for (int n = 0; n < 30; ++n) {
    auto [l, g] = rc.next();
    Cell_Type frame_c = Make_Cell(l, g);
    // The expected matrix comes from the frame-C cell and serves all the letters, so the
    // Busing-Levy matrix must not follow the choice of Cartesian axes.
    const DMat bl_expected = Transposed(To_D(frame_c.Orth_Cr_cel));
    for (const Case& k : cases) {
      SCOPED_TRACE(std::string("frame ") + (k.frame ? std::string(*k.frame) : "none"));
      Cell_Type c = Make_Cell(l, g, k.frame);
      EXPECT_EQ(c.frame, k.stored);
      const DMat m = To_D(c.Cr_Orth_cel);
      // The next three products pair a matrix with its inverse. The metric tensors get a tolerance
      // ten times wider, since their elements are products of two lengths and carry more rounding.
      Expect_Near_Matrix(Product(m, To_D(c.Orth_Cr_cel)), I3, 2e-6, "Cr_Orth . Orth_Cr");
      Expect_Near_Matrix(Product(To_D(c.BL_M), To_D(c.BL_Minv)), I3, 2e-6, "BL_M . BL_Minv");
      Expect_Near_Matrix(Product(To_D(c.GD), To_D(c.GR)), I3, 2e-5, "GD . GR");
      // The columns of the Cartesian matrix are the cell axes, so its transpose times itself holds
      // their dot products. A rotation of the frame leaves these unchanged, which is why one
      // expected metric serves every frame letter.
      Expect_Near_Matrix(Product(Transposed(m), m), Metric(l, g), 2e-4 * l[0] * l[1],
                         "axes give GD");
      Expect_Near_Matrix(To_D(c.GD), Metric(l, g), 2e-4 * l[0] * l[1], "GD");
      Expect_Near_Matrix(Product(Transposed(To_D(c.BL_M)), To_D(c.BL_M)), To_D(c.GR), 1e-6,
                         "B^T B = GR");
      Expect_Near_Matrix(To_D(c.BL_M), bl_expected, 1e-6, "BL_M");
      EXPECT_NEAR(double(c.volume) * c.recip_volume, 1.0, 1e-6);
      if (k.frame_a) {
        // With x along a, the first column must be (a, 0, 0). The two zeros are compared exactly,
        // so they have to be set as zeros and not come out of a cancellation.
        EXPECT_FLOAT_EQ(c.Cr_Orth_cel[0][0], l[0]);
        EXPECT_EQ(c.Cr_Orth_cel[1][0], 0.0f);
        EXPECT_EQ(c.Cr_Orth_cel[2][0], 0.0f);
      } else {
        EXPECT_EQ(c.Cr_Orth_cel, frame_c.Cr_Orth_cel);
      }
      // The Busing-Levy matrix is upper triangular: a* lies along x, b* in the xy plane, and z
      // runs along c, which makes the last diagonal element 1 / c.
      EXPECT_EQ(c.BL_M[1][0], 0.0f);
      EXPECT_EQ(c.BL_M[2][0], 0.0f);
      EXPECT_EQ(c.BL_M[2][1], 0.0f);
      EXPECT_FLOAT_EQ(c.BL_M[2][2], 1.0f / l[2]);
    }
  }
}

// Frame C, 'C' or 'c' (or no frame), takes B as the transposed inverse of
// the Cartesian matrix; every other letter builds B from the reciprocal cell,
// element for element.
TEST(CellConstructor, BusingLevyMatrixTransposedInFrameCUpperCaseOnly) {
  Random_Cells rc;
  for (int n = 0; n < 30; ++n) {
    auto [l, g] = rc.next();
    const Cell_Type upper = Make_Cell(l, g, "C");
    // Built by hand from the inverse Cartesian matrix and compared to the bit, so for 'C' and for
    // no frame the matrix has to be a plain transposed copy, with no arithmetic of its own.
    Mat3 bt{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) bt[i][j] = upper.Orth_Cr_cel[j][i];
    EXPECT_EQ(upper.BL_M, bt);
    EXPECT_EQ(Make_Cell(l, g).BL_M, bt);
    // 'c' keeps frame C's Cartesian matrices but builds B as any letter
    // other than 'C' does, to the bit as 'x' does.
    const Cell_Type lower = Make_Cell(l, g, "c"), other = Make_Cell(l, g, "x");
    EXPECT_EQ(lower.Orth_Cr_cel, upper.Orth_Cr_cel);
    EXPECT_EQ(lower.BL_M, other.BL_M);
    EXPECT_EQ(lower.BL_Minv, other.BL_Minv);
    for (std::string_view f : {"A", "a", "x", "c"}) {
      const Cell_Type c = Make_Cell(l, g, f);
      const float ar = c.recip_lengths[0], br = c.recip_lengths[1], cr = c.recip_lengths[2];
      // Repeats the expected arithmetic step for step: sines and cosines are taken in double and
      // then narrowed to float, and the products run in float from left to right. The comparison
      // below is exact, so another order of products or another precision, here or in the module,
      // can change the last bit and fail the test.
      const float cga = std::cos(double(c.recip_angles[2]) * M_PI / 180),
                  sga = std::sin(double(c.recip_angles[2]) * M_PI / 180);
      const float cbe = std::cos(double(c.recip_angles[1]) * M_PI / 180),
                  sbe = std::sin(double(c.recip_angles[1]) * M_PI / 180);
      const float cal = std::cos(double(c.angles[0]) * M_PI / 180);
      const Mat3 want{
          {{ar, br * cga, cr * cbe}, {0, br * sga, -cr * sbe * cal}, {0, 0, 1.0f / c.lengths[2]}}};
      EXPECT_EQ(c.BL_M, want) << f;
    }
  }
}

TEST(CellConstructor, DeviationsOnlyWithBothTriples) {
  Cell_Type c;
  // Marks in the reserved words show whether a build touches them: they survive the build with
  // both triples of deviations and are cleared by the build below.
  c.reserved = {1, 2, 3, 4, 5, 6};
  Build_Cell_Metrics({4, 5, 6}, {90, 95, 90}, c, std::nullopt, Vec3{0.01f, 0.02f, 0.03f},
                     Vec3{0.1f, 0.2f, 0.3f});
  EXPECT_EQ(c.length_sigmas, (Vec3{0.01f, 0.02f, 0.03f}));
  EXPECT_EQ(c.angle_sigmas, (Vec3{0.1f, 0.2f, 0.3f}));
  EXPECT_EQ(c.reserved, (std::array<std::int32_t, 6>{1, 2, 3, 4, 5, 6}));
  // The same record is built again with one triple only. That counts as none: both sets of
  // deviations must go back to zero, the given lengths included, so no value of the first build
  // stays behind.
  Build_Cell_Metrics({4, 5, 6}, {90, 95, 90}, c, "A", Vec3{0.01f, 0.02f, 0.03f});
  EXPECT_EQ(c.length_sigmas, Vec3{});
  EXPECT_EQ(c.angle_sigmas, Vec3{});
  EXPECT_EQ(c.reserved, (std::array<std::int32_t, 6>{}));
}

TEST(CellConstructor, BadCellsAreReported) {
  struct Case {
    Vec3 angles;
    std::optional<std::string_view> frame;
  };
  // Gamma at 180 closes the cell flat, and 10, 10, 170 cannot close at all, because 170 is more
  // than the sum of the other two. Frame A is tried too, so both ways of building the axes have to
  // report.
  const Case cases[] = {{{90, 90, 180}, std::nullopt},
                        {{10, 10, 170}, std::nullopt},
                        {{10, 10, 170}, "A"},
                        {{90, 180, 90}, "A"}};
  for (const Case& k : cases) {
    Cell_Type c;
    // Kept to show that a failed build leaves this matrix as it was. Cell_Error is state shared by
    // all calls, so it is read right after the build it belongs to.
    const Mat3 gd_before = c.GD;
    Build_Cell_Metrics({3, 4, 5}, k.angles, c, k.frame);
    EXPECT_TRUE(Cell_Error) << k.angles[0] << " " << k.angles[1] << " " << k.angles[2];
    EXPECT_EQ(Cell_Error_Message, " Bad cell parameters ");
    EXPECT_EQ(c.GD, gd_before);
  }
  {
    Cell_Type c;
    Build_Cell_Metrics({3, 4, 5}, {90, 90, 180}, c);
    // With gamma at 180 degrees a points along -b, so the three axes lie in the bc plane. In frame
    // C the x axis is the normal of that plane, and the x components in the first row vanish.
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(c.Cr_Orth_cel[0][j], 0.0f, 1e-6f);
  }
  // The next good construction clears the state; the reset does too.
  Make_Cell({3, 4, 5}, {90, 90, 90});
  EXPECT_FALSE(Cell_Error);
  EXPECT_EQ(Cell_Error_Message, "");
  // The state is set by hand so that the reset is tested by itself, apart from the clearing done
  // by a good build.
  Cell_Error = true;
  Cell_Error_Message = "x";
  Reset_Cell_Error();
  EXPECT_FALSE(Cell_Error);
  EXPECT_EQ(Cell_Error_Message, "");
}

TEST(CellConstructor, ReciprocalCellUsesAnglesAsGiven) {
  Random_Cells rc;
  for (int n = 0; n < 10; ++n) {
    auto [l, g] = rc.next();
    Cell_Type c = Make_Cell(l, g);
    Vec3 rl{}, ra{};
    float v = 0, rv = 0;
    Reciprocal_Cell(l, g, rl, ra, v, rv);
    // Compared without a tolerance: the reciprocal cell stored by Build_Cell_Metrics must be what
    // this function returns for the same input.
    EXPECT_EQ(rl, c.recip_lengths);
    EXPECT_EQ(ra, c.recip_angles);
    EXPECT_EQ(v, c.volume);
    EXPECT_EQ(rv, c.recip_volume);
    // a* . a = 1 and |a*| = sqrt(GR(1,1)) from the inverse of the metric.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(rl[i] * rl[i], c.GR[i][i], 1e-6);
  }
  Vec3 rl{}, ra{};
  float v = 0, rv = 0;
  // With alpha = 0 and two right angles the volume factor is 1 - 1 = 0. A volume of zero therefore
  // shows that the angle was used as given; had it been replaced by 90, the volume would be 120.
  Reciprocal_Cell({4, 5, 6}, {0, 90, 90}, rl, ra, v, rv);
  EXPECT_NEAR(v, 0.0f, 1e-5f);  // no replacement of the zero angle
}

// Derivatives of the Cartesian matrix against central differences of the
// matrix itself, in both frames.
TEST(CellConstructor, CartesianDerivativesAgreeWithFiniteDifferences) {
  Random_Cells rc;
  for (std::optional<std::string_view> frame :
       {std::optional<std::string_view>{}, std::optional<std::string_view>{"A"},
        std::optional<std::string_view>{"a"}}) {
    for (int n = 0; n < 15; ++n) {
      auto [l, g] = rc.next();
      // The cell is built without the frame on purpose of the call below:
      // Cartesian_Matrix_Derivatives takes the frame as its own argument, and the differences use
      // that same argument.
      Cell_Type c = Make_Cell(l, g);
      std::array<Mat3, 6> d{};
      Cartesian_Matrix_Derivatives(c, d, frame);
      for (int k = 0; k < 6; ++k) {
        // The steps are wide because the matrices are in single precision. An element near 12 is
        // rounded by about 1e-6; divided by an angular step of 0.0017 radian this gives some 6e-4,
        // within the 3e-3 allowed. A much smaller step would drown the derivative in rounding.
        const float h = k < 3 ? 0.01f : 0.05f;
        Vec3 lp = l, lm = l, gp = g, gm = g;
        if (k < 3) {
          lp[k] += h;
          lm[k] -= h;
        } else {
          gp[k - 3] += h;
          gm[k - 3] -= h;
        }
        Mat3 mp{}, mm{};
        Cell_Cartesian_Matrices(lp, gp, mp, frame);
        Cell_Cartesian_Matrices(lm, gm, mm, frame);
        // Derivatives by angle are expected per radian, while the cell takes degrees. Moving an
        // angle by 0.05 degree to both sides is a step of 0.1 degree, or 0.001745 radian.
        const double step = k < 3 ? 2.0 * h : 2.0 * h * M_PI / 180.0;
        for (int i = 0; i < 3; ++i)
          for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(d[k][i][j], (double(mp[i][j]) - mm[i][j]) / step, 3e-3)
                << "parameter " << k + 1 << " element (" << i + 1 << "," << j + 1 << ") frame "
                << (frame ? std::string(*frame) : "none");
      }
    }
  }
}

namespace {

// Standard deviation of the volume from central differences of a double
// precision volume, for independent deviations.
double Volume_Sigma_By_Differences(const Vec3& l, const Vec3& g, const Vec3& sl, const Vec3& sg) {
  // Works on six doubles, so the small steps below lose little to rounding. It repeats the volume
  // formula and calls nothing of the module, which keeps the expected value independent of the
  // code under test.
  auto vol = [](const std::array<double, 6>& p) {
    const double d = M_PI / 180.0;
    const double ca = std::cos(p[3] * d), cb = std::cos(p[4] * d), cc = std::cos(p[5] * d);
    return p[0] * p[1] * p[2] * std::sqrt(1 - ca * ca - cb * cb - cc * cc + 2 * ca * cb * cc);
  };
  const std::array<double, 6> p{l[0], l[1], l[2], g[0], g[1], g[2]};
  const double s[6] = {sl[0], sl[1], sl[2], sg[0], sg[1], sg[2]};
  double sum = 0;
  for (int k = 0; k < 6; ++k) {
    auto pp = p, pm = p;
    pp[k] += 1e-4;
    pm[k] -= 1e-4;
    // For an angle this is the change per degree, and the angular deviations are in degrees too,
    // so no factor of pi / 180 enters the sum.
    const double dv = (vol(pp) - vol(pm)) / 2e-4;
    sum += dv * dv * s[k] * s[k];
  }
  return std::sqrt(sum);
}

}  // namespace

TEST(CellConstructor, VolumeSigmaAgreesWithPropagatedDifferences) {
  float v = 0, sv = 0;
  // Empty braces are deviations of zero. The result must then be exactly 0, with the volume still
  // returned.
  Cell_Volume_Sigma({4, 5, 6}, {80, 95, 100}, {}, {}, v, sv);
  EXPECT_EQ(sv, 0.0f);
  EXPECT_GT(v, 0.0f);
  // sigma(a) only: b c sqrt(Q) sigma(a) = V / a * sigma(a).
  Cell_Volume_Sigma({4, 5, 6}, {80, 95, 100}, {0.01f, 0, 0}, {}, v, sv);
  EXPECT_NEAR(sv, v / 4.0f * 0.01f, 1e-5f);

  Random_Cells rc;
  std::mt19937 gen(7);
  std::uniform_real_distribution<float> sig(0.0f, 0.05f);
  for (int n = 0; n < 20; ++n) {
    auto [l, g] = rc.next();
    // Length deviations reach 0.05 and angular ones 0.2 degree, so both kinds contribute to the
    // sum.
    const Vec3 sl{sig(gen), sig(gen), sig(gen)}, sg{sig(gen) * 4, sig(gen) * 4, sig(gen) * 4};
    const double expected = Volume_Sigma_By_Differences(l, g, sl, sg);
    Cell_Volume_Sigma(l, g, sl, sg, v, sv);
    // The absolute part keeps the tolerance from shrinking to nothing when the drawn deviations
    // are small.
    EXPECT_NEAR(sv, expected, 1e-4 * expected + 1e-5);
    Cell_Type c;
    Build_Cell_Metrics(l, g, c, std::nullopt, sl, sg);
    // The same value has to come from the deviations stored in the record, which ties the building
    // of the cell to the propagation.
    EXPECT_NEAR(Volume_Sigma_Of_Cell(c), expected, 1e-4 * expected + 1e-5);
  }
  Cell_Type plain = Make_Cell({4, 5, 6}, {80, 95, 100});
  EXPECT_EQ(Volume_Sigma_Of_Cell(plain), 0.0f);
}

// ---------------------------------------------------------------------------
// Vector-space and displacement-parameter conversions
// ---------------------------------------------------------------------------

TEST(CellConversions, UnitCellLeavesVectorsUnchanged) {
  Cell_Type c = Make_Cell({1, 1, 1}, {90, 90, 90});
  const Vec3 v{0.3f, -1.2f, 2.5f};
  // A code is accepted in all lower or all upper case and with trailing blanks. With the unit cell
  // the matrices are identities, so every conversion must hand back the vector itself.
  for (std::string_view code : {"d", "D", "r", "R", "bl", "BL", "bld", "BLD", "d  ", "BL "}) {
    const Vec3 r = Convert_Vector_Space(code, v, c);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(r[i], v[i], 1e-6f) << code;
  }
  // On perpendicular axes the equivalent isotropic value is the mean of the first three elements,
  // (0.01 + 0.02 + 0.06) / 3 = 0.03; the last three must not contribute.
  EXPECT_NEAR(Equivalent_Isotropic_U(c, {0.01f, 0.02f, 0.06f, 0.005f, -0.004f, 0.003f}), 0.03f,
              1e-7f);
}

TEST(CellConversions, CodesOnATriclinicCell) {
  Cell_Type c = Make_Cell({4.1f, 5.3f, 6.7f}, {78.0f, 96.0f, 104.0f});
  const Vec3 v{1.0f, -2.0f, 0.5f};
  auto len = [](const Vec3& x) {
    return std::sqrt(double(x[0]) * x[0] + double(x[1]) * x[1] + double(x[2]) * x[2]);
  };
  // Length of v from a metric tensor alone, the square root of v G v. It does not use the
  // Cartesian matrices and so gives a second way to the lengths that the conversions must
  // reproduce.
  auto quad = [&v](const Mat3& g) {
    double s = 0;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) s += v[i] * double(g[i][j]) * v[j];
    return std::sqrt(s);
  };
  // A length does not depend on the Cartesian frame, so the direct codes are held against the
  // direct metric and the reciprocal codes against the reciprocal one, whichever axes they convert
  // to.
  EXPECT_NEAR(len(Convert_Vector_Space("d", v, c)), quad(c.GD), 1e-4);
  EXPECT_NEAR(len(Convert_Vector_Space("R", v, c)), quad(c.GR), 1e-5);
  EXPECT_NEAR(len(Convert_Vector_Space("bl", v, c)), quad(c.GR), 1e-5);
  EXPECT_NEAR(len(Convert_Vector_Space("BLD", v, c)), quad(c.GD), 1e-4);
  // Frame C is the Busing-Levy frame: the two reciprocal conversions agree.
  const Vec3 r = Convert_Vector_Space("r", v, c), b = Convert_Vector_Space("BL", v, c);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(r[i], b[i], 1e-6f);
  // A direct vector dotted with a reciprocal one gives the integer product.
  const Vec3 h{2.0f, 1.0f, -3.0f};
  const Vec3 dv = Convert_Vector_Space("d", v, c), rh = Convert_Vector_Space("r", h, c);
  EXPECT_NEAR(dv[0] * rh[0] + dv[1] * rh[1] + dv[2] * rh[2], 2.0 - 2.0 - 1.5, 1e-5);
  // Mixed case, a leading blank, a doubled letter and an empty text are no codes. The answer is
  // then a zero vector, which a caller can mistake for a result.
  for (std::string_view bad : {"Bl", "bL", "x", "", " d", "dd"})
    EXPECT_EQ(Convert_Vector_Space(bad, v, c), Vec3{}) << bad;

  const Vec3 u = Convert_Vector_Space_Unit("d", v, c);
  EXPECT_NEAR(len(u), 1.0, 1e-6);
  // A zero vector has no direction; it must come back as zero and not as the NaN that a division
  // by its length would give.
  EXPECT_EQ(Convert_Vector_Space_Unit("d", Vec3{}, c), Vec3{});
}

TEST(CellConversions, DisplacementParametersRoundTrip) {
  Random_Cells rc;
  std::mt19937 gen(99);
  // The range includes negative values, so the tensors need not be positive definite: the round
  // trips are tested as arithmetic on six numbers.
  std::uniform_real_distribution<float> ud(-0.02f, 0.05f);
  for (int n = 0; n < 25; ++n) {
    auto [l, g] = rc.next();
    Cell_Type c = Make_Cell(l, g);
    const Aniso6 u{ud(gen), ud(gen), ud(gen), ud(gen), ud(gen), ud(gen)};
    // The tolerance is relative with a floor: for rel = 1e-6 an element of 0.05 may differ by
    // about 5e-8, and one near zero still by 1e-9.
    auto near6 = [](const Aniso6& a, const Aniso6& b, float rel, const char* what) {
      for (int k = 0; k < 6; ++k)
        EXPECT_NEAR(a[k], b[k], rel * (std::fabs(b[k]) + 1e-3f)) << what << " " << k;
    };
    near6(Aniso_B_to_U(Aniso_U_to_B(u)), u, 1e-6f, "U-B-U");
    near6(Aniso_Beta_to_U(Aniso_U_to_Beta(u, c), c), u, 1e-6f, "U-beta-U");
    const Aniso6 b = Aniso_U_to_B(u);
    near6(Aniso_Beta_to_B(Aniso_B_to_Beta(b, c), c), b, 1e-6f, "B-beta-B");
    near6(Aniso_Beta_to_U(Aniso_B_to_Beta(b, c), c), u, 1e-6f, "B-beta-U");
    near6(Aniso_U_to_Beta(u, c), Aniso_B_to_Beta(b, c), 1e-6f, "U-beta = B-beta");

    // An isotropic tensor: U(ij) = Uiso GR(ij) / (a*_i a*_j).  Its beta is
    // Uiso 2 pi^2 GR, the isotropic-B beta, and its U_eq is Uiso.
    const float uiso = 0.02f;
    // Row and column of the six stored elements, in the order 11, 22, 33, 12, 13, 23. A change of
    // that order in Aniso6 would have to be followed here.
    const int pi[6] = {0, 1, 2, 0, 0, 1}, pj[6] = {0, 1, 2, 1, 2, 2};
    Aniso6 ui{};
    for (int k = 0; k < 6; ++k)
      ui[k] = uiso * c.GR[pi[k]][pj[k]] / (c.recip_lengths[pi[k]] * c.recip_lengths[pj[k]]);
    // The factor is 8 pi^2, which turns an isotropic U into B, so both sides describe the same
    // isotropic displacement.
    near6(Beta_From_Isotropic_B(78.95683f * uiso, c), Aniso_U_to_Beta(ui, c), 2e-5f,
          "isotropic beta");
    EXPECT_NEAR(Equivalent_Isotropic_U(c, ui), uiso, 1e-6f);
  }
  Cell_Type cubic = Make_Cell({4, 4, 4}, {90, 90, 90});
  const Aniso6 beta = Beta_From_Isotropic_B(1.6f, cubic);
  // For a cubic cell the diagonal element is B / (4 a^2), here 1.6 / (4 * 16) = 0.025. The other
  // three vanish because the axes are perpendicular.
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(beta[k], 1.6f / 64.0f, 1e-8f);
  for (int k = 3; k < 6; ++k) EXPECT_NEAR(beta[k], 0.0f, 1e-9f);
}

TEST(CellConversions, MetricAndRotations) {
  Cell_Type c = Make_Cell({4.1f, 5.3f, 6.7f}, {78.0f, 96.0f, 104.0f});
  // Exact equality: the separate function has to follow the same arithmetic as the build.
  EXPECT_EQ(Metric_From_Parameters(c.lengths, c.angles), c.GD);

  const Mat3 z90 = Rotation_Matrix_About_Axis({0, 0, 1}, 90.0f);
  // Fixes the sense of rotation. The first column is (0, 1, 0), so a positive angle takes x to y.
  Expect_Near_Matrix(To_D(z90), {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}}, 1e-7, "z 90");
  // An axis of zero length is taken as z. The second axis has length 5, so the test also shows
  // that the length of an axis plays no part.
  EXPECT_EQ(Rotation_Matrix_About_Axis({0, 0, 0}, 37.0f),
            Rotation_Matrix_About_Axis({0, 0, 5}, 37.0f));

  // About the c axis of a hexagonal cell, 120 degrees take a to b.
  Cell_Type hex = Make_Cell({3, 3, 5}, {90, 90, 120});
  // This overload takes the axis in the crystal's own directions, so (0, 0, 1) means c of the
  // hexagonal cell.
  const Mat3 r = Rotation_Matrix_About_Axis({0, 0, 1}, 120.0f, hex);
  const Vec3 a{hex.Cr_Orth_cel[0][0], hex.Cr_Orth_cel[1][0], hex.Cr_Orth_cel[2][0]};
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(r[i][0] * a[0] + r[i][1] * a[1] + r[i][2] * a[2], hex.Cr_Orth_cel[i][1], 1e-5f);

  // Any axis: orthogonal, determinant 1, axis fixed, angle from the trace.
  std::mt19937 gen(3);
  std::uniform_real_distribution<float> x(-1, 1), ang(-180, 180);
  for (int n = 0; n < 20; ++n) {
    const Vec3 axis{x(gen), x(gen), x(gen)};
    const float th = ang(gen);
    const DMat m = To_D(Rotation_Matrix_About_Axis(axis, th));
    Expect_Near_Matrix(Product(m, Transposed(m)), I3, 1e-6, "orthogonal");
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(m[i][0] * axis[0] + m[i][1] * axis[1] + m[i][2] * axis[2], axis[i], 1e-6);
    // The trace is 1 + 2 cos(theta), which is the same for an angle and its negative. The sense of
    // rotation is therefore not tested here but by the 90 degree case above.
    EXPECT_NEAR(m[0][0] + m[1][1] + m[2][2], 1 + 2 * std::cos(th * M_PI / 180), 1e-6);
  }
}

// ---------------------------------------------------------------------------
// Cell transformation and Niggli reduction
// ---------------------------------------------------------------------------

namespace {

// One row of the reference file: the input cell, its reduced parameters, and the transformation
// matrix. unique tells whether the test may ask for exactly this matrix or has to accept another
// that leads to the same cell.
struct Niggli_Reference {
  std::string kind;
  Cell_Parameters input{}, reduced{};
  bool unique = false;
  Int_Mat3 t{};
};

// Reads rows of a kind, six input parameters, a bar, six reduced parameters, a bar, a 0 or 1, and
// nine integers row by row. The bars are read as words and need blanks around them. A file that
// cannot be opened gives an empty list without a message here; the count of rows asserted by the
// test catches that.
std::vector<Niggli_Reference> Load_Niggli_Reference() {
  std::ifstream in(std::string(ORBX_TEST_DATA_DIR) + "/tests/data/cell_niggli_reference.txt");
  std::vector<Niggli_Reference> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    Niggli_Reference r;
    std::string bar;
    int unique = 0;
    s >> r.kind;
    for (float& x : r.input) s >> x;
    s >> bar;
    for (float& x : r.reduced) s >> x;
    s >> bar >> unique;
    for (auto& row : r.t)
      for (int& x : row) s >> x;
    // A stream that has failed stays failed, so this one check after the last field covers all the
    // reads of the row.
    EXPECT_FALSE(s.fail()) << line;
    r.unique = unique == 1;
    rows.push_back(r);
  }
  return rows;
}

// Lengths within 1e-4 relative, angles within 0.01 degree.
void Expect_Same_Parameters(const Cell_Parameters& got, const Cell_Parameters& want,
                            const std::string& what) {
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(got[k], want[k], 1e-4f * want[k] + 1e-5f) << what << " length " << k + 1;
  // The angles sit at positions 3 to 5, so k - 2 numbers them 1 to 3 in the message.
  for (int k = 3; k < 6; ++k) EXPECT_NEAR(got[k], want[k], 0.01f) << what << " angle " << k - 2;
}

// Puts a cell into the order shared by the reference data and the six-parameter functions: a, b,
// c, alpha, beta, gamma.
Cell_Parameters Params_Of(const Cell_Type& c) {
  return {c.lengths[0], c.lengths[1], c.lengths[2], c.angles[0], c.angles[1], c.angles[2]};
}

std::string Describe(const Niggli_Reference& r) {
  std::ostringstream s;
  s << r.kind;
  for (float x : r.input) s << " " << x;
  return s.str();
}

}  // namespace

// Every reference cell, reduced through the six-parameter entry (with the
// transformation) and through the scalar and basis-vector entries.
TEST(CellNiggli, AgreesWithIndependentReducer) {
  const std::vector<Niggli_Reference> rows = Load_Niggli_Reference();
  // Stops the test if the file was missing or cut short; without it an empty list would pass, as
  // the loop would have nothing to compare.
  ASSERT_GE(rows.size(), 200u);
  int unique_checked = 0;
  for (const Niggli_Reference& r : rows) {
    SCOPED_TRACE(Describe(r));
    // A copy, because the call below overwrites the six parameters with the reduced ones.
    Cell_Parameters p = r.input;
    Niggli_Parameters norm{};
    Cell_Type reduced;
    Mat3 t{};
    Niggli_From_Cell_Parameters(p, &norm, &reduced, &t);
    ASSERT_FALSE(Cell_Error) << Cell_Error_Message;
    Expect_Same_Parameters(p, r.reduced, "parameters");
    Expect_Same_Parameters(Params_Of(reduced), r.reduced, "reduced cell");
    // The first normalised value is a^2 / c^2 of the reduced cell, so it can be checked from the
    // reference lengths.
    EXPECT_NEAR(norm[0], r.reduced[0] * r.reduced[0] / (r.reduced[2] * r.reduced[2]), 1e-4f);

    if (r.unique) {
      // Counted so that the last line of the test can make sure the strict comparison was reached
      // often enough to mean something.
      ++unique_checked;
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
          EXPECT_EQ(t[i][j], float(r.t[i][j])) << "T(" << i + 1 << "," << j + 1 << ")";
    } else {
      int largest = 0;
      for (const auto& row : r.t)
        for (int x : row) largest = std::max(largest, std::abs(x));
      if (largest <= 2) {  // a matrix within the search exists: the one found works
        Cell_Type in =
            Make_Cell({r.input[0], r.input[1], r.input[2]}, {r.input[3], r.input[4], r.input[5]});
        Cell_Type out;
        Transform_Cell_By_Matrix(in, t, out);
        float d = 0;
        const Cell_Parameters q = Params_Of(out);
        // Sums the differences of three lengths and three angles, in their own units, into one
        // number. The returned matrix is judged by the cell it produces, since several matrices
        // can give the same reduced cell.
        for (int k = 0; k < 6; ++k) d += std::fabs(q[k] - Params_Of(reduced)[k]);
        EXPECT_LT(d, 0.3f);
      }
    }

    float a = r.input[0], b = r.input[1], c = r.input[2], al = r.input[3], be = r.input[4],
          ga = r.input[5];
    // The same condition as in the scalar function, which wants each angle to stay at least one
    // degree below the sum of the other two. For 60, 60, 120 the test is 121 > 120 and the cell is
    // refused, though the six-parameter function may accept such a cell.
    const bool angles_ok = !(ga + 1 > al + be || be + 1 > al + ga || al + 1 > be + ga);
    // Replaces its six arguments by the reduced values, so they are copied from the row above.
    Niggli_Cell_From_Scalars(a, b, c, al, be, ga);
    if (angles_ok) {
      ASSERT_FALSE(Cell_Error) << Cell_Error_Message;
      Expect_Same_Parameters({a, b, c, al, be, ga}, r.reduced, "from scalars");
    } else {
      EXPECT_EQ(Cell_Error_Message, " The provided angles cannot set a unit cell!");
    }

    Cell_Type in =
        Make_Cell({r.input[0], r.input[1], r.input[2]}, {r.input[3], r.input[4], r.input[5]});
    Cell_Type from_vectors;
    // The axes are the columns of the Cartesian matrix, so the first vector is made of the
    // elements (1,1), (2,1) and (3,1). Passing rows would describe another lattice.
    Niggli_Cell_From_Vectors({in.Cr_Orth_cel[0][0], in.Cr_Orth_cel[1][0], in.Cr_Orth_cel[2][0]},
                             {in.Cr_Orth_cel[0][1], in.Cr_Orth_cel[1][1], in.Cr_Orth_cel[2][1]},
                             {in.Cr_Orth_cel[0][2], in.Cr_Orth_cel[1][2], in.Cr_Orth_cel[2][2]},
                             nullptr, &from_vectors);
    ASSERT_FALSE(Cell_Error) << Cell_Error_Message;
    Expect_Same_Parameters(Params_Of(from_vectors), r.reduced, "from vectors");
  }
  EXPECT_GE(unique_checked, 100);
}

TEST(CellNiggli, ReducedCubicCellAndItsTransformation) {
  Cell_Parameters p{5, 5, 5, 90, 90, 90};
  Niggli_Parameters norm{};
  Cell_Type reduced;
  Mat3 t{};
  Niggli_From_Cell_Parameters(p, &norm, &reduced, &t);
  ASSERT_FALSE(Cell_Error);
  Expect_Same_Parameters(p, {5, 5, 5, 90, 90, 90}, "cubic");
  // Equal edges make the two ratios of squared lengths 1, and right angles make the three
  // remaining terms 0.
  const float want[5] = {1, 1, 0, 0, 0};
  for (int k = 0; k < 5; ++k) EXPECT_NEAR(norm[k], want[k], 1e-6f);
  // Many matrices carry a cubic cell onto itself; this pins the one the search returns. Its
  // determinant is (-1)(-1)(1) = 1, so the axes keep their handedness. A change in the order of
  // the search would show here first.
  EXPECT_EQ(t, (Mat3{{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}));
}

TEST(CellNiggli, IterationLimitLeavesParametersUnchanged) {
  // b = 150 a + b': each pass removes one multiple of a.
  const double b = std::sqrt(150.0 * 150.0 + 1.0);
  Cell_Parameters p{1.0f, float(b), 1.0f, 90.0f, 90.0f, float(std::acos(150.0 / b) * 180.0 / M_PI)};
  const Cell_Parameters before = p;
  // Filled with nines so that a write to the normalised parameters during the failed reduction
  // would be seen.
  Niggli_Parameters norm{9, 9, 9, 9, 9};
  Niggli_From_Cell_Parameters(p, &norm);
  EXPECT_TRUE(Cell_Error);
  EXPECT_EQ(Cell_Error_Message,
            " The limit of iterations in Niggli_Cell_NiggliMat has been reached!");
  EXPECT_EQ(p, before);
  EXPECT_EQ(norm, (Niggli_Parameters{9, 9, 9, 9, 9}));
  // The same cell reduces when fewer passes are needed.
  const double b2 = std::sqrt(50.0 * 50.0 + 1.0);
  Cell_Parameters q{1.0f,  float(b2), 1.0f,
                    90.0f, 90.0f,     float(std::acos(50.0 / b2) * 180.0 / M_PI)};
  Niggli_From_Cell_Parameters(q);
  ASSERT_FALSE(Cell_Error) << Cell_Error_Message;
  // With 50 in place of 150 the reduction ends in time, and what is left after removing the
  // multiples of a is the unit cube. The limit therefore lies between these two cases.
  Expect_Same_Parameters(q, {1, 1, 1, 90, 90, 90}, "50 a");
}

TEST(CellNiggli, DegenerateInputsAreReported) {
  const Cell_Parameters bad[] = {
      {0, 5, 6, 90, 90, 90}, {4, 5, 6, 90, 90, 180}, {4, 5, 6, 90, 90, std::nanf("")}};
  // The three cells have a zero edge, a flat gamma and an angle that is not a number. They must be
  // reported without the input being overwritten.
  for (const Cell_Parameters& b : bad) {
    Cell_Parameters p = b;
    Cell_Type reduced;
    Mat3 t{};
    Niggli_From_Cell_Parameters(p, nullptr, &reduced, &t);
    EXPECT_TRUE(Cell_Error) << b[0] << " " << b[5];
    // Compared as bytes because a NaN is not equal to itself: with == the third case would fail
    // even if nothing had changed.
    EXPECT_EQ(std::memcmp(p.data(), b.data(), sizeof p), 0);  // unchanged (NaN included)
  }
}

TEST(CellTransform, PrimitiveCellsOfCentrings) {
  // Takes the centred cell and the parameters expected for its primitive cell, so that one body
  // serves all the letters.
  auto check = [](std::string_view letter, const Vec3& l, const Vec3& g,
                  const Cell_Parameters& want) {
    SCOPED_TRACE(std::string(letter));
    Cell_Type centred = Make_Cell(l, g), prim;
    Mat3 t{};
    Primitive_Cell_From_Centring(letter, centred, prim, t);
    ASSERT_FALSE(Cell_Error);
    Expect_Same_Parameters(Params_Of(prim), want, "primitive");
    // The volume shrinks by det T.
    const double det = t[0][0] * (t[1][1] * t[2][2] - t[1][2] * t[2][1]) -
                       t[0][1] * (t[1][0] * t[2][2] - t[1][2] * t[2][0]) +
                       t[0][2] * (t[1][0] * t[2][1] - t[1][1] * t[2][0]);
    // The determinant is the share of the centred cell that the primitive one takes: 1/2 for A, B,
    // C and I, 1/3 for R and 1/4 for F. Volumes are positive, so a left-handed matrix with a
    // negative determinant fails as well.
    EXPECT_NEAR(prim.volume, centred.volume * det, 1e-3 * centred.volume);
  };
  const float a = 4, b = 6, c = 8;
  const float ab = 0.5f * std::sqrt(a * a + b * b);
  // The new a and b are half diagonals of the ab face. For a = 4 and b = 6 both have length 3.606,
  // and the cosine between them is (36 - 16) / 52 = 0.385, an angle of 67.4 degrees.
  const float gc = float(std::acos((b * b - a * a) / (a * a + b * b)) * 180 / M_PI);
  check("C", {a, b, c}, {90, 90, 90}, {ab, ab, c, 90, 90, gc});
  // The letter may be in lower case and have a blank before it.
  check(" c", {a, b, c}, {90, 90, 90}, {ab, ab, c, 90, 90, gc});
  const float bc = 0.5f * std::sqrt(b * b + c * c);
  check("A", {a, b, c}, {90, 90, 90},
        {a, bc, bc, float(std::acos((c * c - b * b) / (b * b + c * c)) * 180 / M_PI), 90, 90});
  const float ac = 0.5f * std::sqrt(a * a + c * c);
  check("b", {a, b, c}, {90, 90, 90},
        {ac, b, ac, 90, float(std::acos((c * c - a * a) / (a * a + c * c)) * 180 / M_PI), 90});
  // Here a and b are kept and c becomes half the body diagonal, sqrt(12) = 3.464 long. Its
  // component along a is 2, so the cosine is 0.577 and the angle 54.74 degrees.
  check("I", {4, 4, 4}, {90, 90, 90}, {4, 4, float(std::sqrt(12.0f)), 54.735611f, 54.735611f, 90});
  // The new axes are halves of the three face diagonals: sqrt(8) = 2.828 long and 60 degrees
  // apart.
  check("F", {4, 4, 4}, {90, 90, 90},
        {float(std::sqrt(8.0f)), float(std::sqrt(8.0f)), float(std::sqrt(8.0f)), 60, 60, 60});
  // Hexagonal axes in the obverse setting give the rhombohedral cell.
  const float ar = float(std::sqrt(16.0 / 3.0 + 100.0 / 9.0));
  // The squared edge is a^2 / 3 + c^2 / 9 = 16.44 and the dot product of two edges c^2 / 9 - a^2 /
  // 6 = 8.44, so the cosine is 0.514 and the angle about 59.1 degrees.
  const float alr =
      float(std::acos((100.0 / 9.0 - 8.0 / 3.0) / (16.0 / 3.0 + 100.0 / 9.0) + 0.0) * 180 / M_PI);
  check("R", {4, 4, 10}, {90, 90, 120}, {ar, ar, ar, alr, alr, alr});
  // A letter that names no centring gives the identity and a copy of the cell. The frame 'A' shows
  // that it is a copy: a cell rebuilt by Transform_Cell_By_Matrix would come out in frame 'C'.
  for (std::string_view other : {"P", "x", ""}) {
    Cell_Type centred = Make_Cell({a, b, c}, {90, 95, 90}, "A"), prim;
    Mat3 t{};
    Primitive_Cell_From_Centring(other, centred, prim, t);
    EXPECT_EQ(t, (Mat3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}));
    EXPECT_EQ(prim.Cr_Orth_cel, centred.Cr_Orth_cel);
    EXPECT_EQ(prim.frame, 'A');
  }
}

TEST(CellTransform, TransposeOptionAndSearch) {
  Cell_Type c = Make_Cell({4.3f, 5.1f, 6.2f}, {81.0f, 97.0f, 104.0f}, "A");
  const Mat3 t{{{1, 1, 0}, {0, 1, 0}, {1, 0, 1}}};
  // The transpose of the matrix above. Transforming with it gives the cell that the transpose
  // option must reproduce from the first matrix.
  const Mat3 tt{{{1, 0, 1}, {1, 1, 0}, {0, 0, 1}}};
  Cell_Type direct, transposed;
  Transform_Cell_By_Matrix(c, t, direct);
  Transform_Cell_By_Matrix(c, tt, transposed);
  // The input is in frame 'A', and the transformed cell is still built in frame 'C'.
  EXPECT_EQ(direct.frame, 'C');
  // New a = a + b: |a + b|^2 = a^2 + b^2 + 2 a b cos(gamma).
  EXPECT_NEAR(direct.lengths[0] * direct.lengths[0], c.GD[0][0] + c.GD[1][1] + 2 * c.GD[0][1],
              1e-3f);
  struct Case {
    std::optional<std::string_view> option;
    bool use_transpose;
  };
  // The first two characters decide, and both must be in the same case: "ITx" asks for the
  // transpose, "It" and "i" do not.
  for (const Case& k : {Case{"it", true}, Case{"IT", true}, Case{"ITx", true}, Case{"It", false},
                        Case{"i", false}, Case{std::nullopt, false}}) {
    Cell_Type out;
    Transform_Cell_By_Matrix(c, t, out, k.option);
    EXPECT_EQ(out.lengths, (k.use_transpose ? transposed : direct).lengths)
        << (k.option ? *k.option : "none");
  }
  // A symmetric matrix is its own transpose, so the option must make no difference at all.
  const Mat3 sym{{{1, 1, 0}, {1, 2, 0}, {0, 0, 1}}};
  Cell_Type s1, s2;
  Transform_Cell_By_Matrix(c, sym, s1);
  Transform_Cell_By_Matrix(c, sym, s2, "it");
  EXPECT_EQ(Params_Of(s1), Params_Of(s2));

  Mat3 found_t{};
  bool found = false;
  Find_Cell_Transformation(c, Params_Of(c), found_t, found);
  EXPECT_TRUE(found);
  EXPECT_EQ(found_t, (Mat3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}));
  // The search may find a matrix other than t that leads to the same parameters. That is why the
  // result is applied to the cell and the parameters are compared, not the matrices.
  Find_Cell_Transformation(c, Params_Of(direct), found_t, found, 0.01f);
  EXPECT_TRUE(found);
  Cell_Type back;
  Transform_Cell_By_Matrix(c, found_t, back);
  Expect_Same_Parameters(Params_Of(back), Params_Of(direct), "found");
  // The cell has a volume of about 130 and the target a volume of 1. Integer matrices multiply the
  // volume by whole numbers, so none can reach it.
  Find_Cell_Transformation(c, {1, 1, 1, 90, 90, 90}, found_t, found);
  EXPECT_FALSE(found);
}

// ---------------------------------------------------------------------------
// Niggli entry points
// ---------------------------------------------------------------------------

TEST(CellNiggliEntries, ScalarsRejectImpossibleAngles) {
  struct Case {
    Vec3 angles;
    bool accepted;
  };
  for (const Case& k :
       {Case{{60, 60, 120}, false}, Case{{60, 60, 119}, true}, Case{{150, 30, 60}, false},
        Case{{30, 150, 60}, false}, Case{{90, 90, 90}, true}}) {
    float a = 4, b = 5, c = 6, al = k.angles[0], be = k.angles[1], ga = k.angles[2];
    Niggli_Cell_From_Scalars(a, b, c, al, be, ga);
    EXPECT_EQ(Cell_Error, !k.accepted) << al << " " << be << " " << ga;
    if (!k.accepted) {
      EXPECT_EQ(Cell_Error_Message, " The provided angles cannot set a unit cell!");
      // A refused call must leave the caller's scalars alone; one length and one angle are looked
      // at.
      EXPECT_EQ(a, 4.0f);
      EXPECT_EQ(ga, k.angles[2]);
    }
  }
  // With a reduced-cell record the scalars stay as they were.
  float a = 5, b = 7.0710678f, c = 5, al = 135, be = 90, ga = 90;
  Cell_Type reduced;
  Mat3 t{};
  Niggli_Cell_From_Scalars(a, b, c, al, be, ga, nullptr, &reduced, &t);
  ASSERT_FALSE(Cell_Error);
  EXPECT_EQ(b, 7.0710678f);
  EXPECT_EQ(al, 135.0f);
  // With b = 5 sqrt(2) and alpha = 135 degrees the dot product of b and c is -25. The vector b + c
  // then has the squared length 50 + 25 - 50 = 25 and is perpendicular to c, so the lattice is a
  // cube of edge 5.
  Expect_Same_Parameters(Params_Of(reduced), {5, 5, 5, 90, 90, 90}, "reduced record");
  // The same scalars without a record: now they are the place for the result and are overwritten.
  Niggli_Cell_From_Scalars(a, b, c, al, be, ga);
  Expect_Same_Parameters({a, b, c, al, be, ga}, {5, 5, 5, 90, 90, 90}, "scalars");
}

TEST(CellNiggliEntries, VectorsAndCells) {
  Cell_Type reduced;
  Niggli_Cell_From_Vectors({5, 0, 0}, {0, 6, 0}, {0, 0, 7}, nullptr, &reduced);
  ASSERT_FALSE(Cell_Error);
  Expect_Same_Parameters(Params_Of(reduced), {5, 6, 7, 90, 90, 90}, "orthogonal vectors");

  Reset_Cell_Error();
  Cell_Type untouched = reduced;
  // The third vector is the sum of the first two, so the three lie in a plane and span no cell.
  // The record passed in must keep the result of the call before.
  Niggli_Cell_From_Vectors({1, 2, 0}, {0, 1, 3}, {1, 3, 3}, nullptr, &reduced);
  EXPECT_TRUE(Cell_Error);
  EXPECT_EQ(Cell_Error_Message, " The three input vectors are nor linearly independent!");
  EXPECT_EQ(reduced.lengths, untouched.lengths);

  Cell_Type c = Make_Cell({5, 7.0710678f, 5}, {135, 90, 90}, "A");
  Cell_Type copy;
  // With a record for the result the cell itself is left alone, its frame included. The call
  // without one, below, replaces the cell, which then is in frame 'C'.
  Niggli_Cell_Of_Cell(c, nullptr, &copy);
  EXPECT_EQ(c.frame, 'A');
  EXPECT_FLOAT_EQ(c.lengths[1], 7.0710678f);
  Niggli_Cell_Of_Cell(c);
  EXPECT_EQ(c.frame, 'C');
  Expect_Same_Parameters(Params_Of(c), {5, 5, 5, 90, 90, 90}, "cell replaced");
  Expect_Same_Parameters(Params_Of(copy), {5, 5, 5, 90, 90, 90}, "record");
}

// ---------------------------------------------------------------------------
// Lattice classification by two-fold axes
// ---------------------------------------------------------------------------

namespace {

// Integer arithmetic, so the tests can compare the result exactly. Its size is the number of
// lattice points in the conventional cell, and a positive sign means that the handedness is kept.
int Det_Int(const Int_Mat3& t) {
  return t[0][0] * (t[1][1] * t[2][2] - t[1][2] * t[2][1]) -
         t[0][1] * (t[1][0] * t[2][2] - t[1][2] * t[2][0]) +
         t[0][2] * (t[1][0] * t[2][1] - t[1][1] * t[2][0]);
}

}  // namespace

TEST(CellTwofold, CubicAndRhombohedralCells) {
  Twofold_Axes axes;
  Search_Twofold_Axes(Make_Cell({5.43f, 5.43f, 5.43f}, {90, 90, 90}), 3.0f, axes);
  // A cubic lattice has nine two-fold axes, three along the edges and six along the face
  // diagonals. They are listed by length, so the first three are 5.43 long and the other six 5.43
  // sqrt(2) = 7.679. The assertion stops the test before the loops rely on that count.
  ASSERT_EQ(axes.count, 9);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(axes.length[i], 5.43f, 1e-4f);
  for (int i = 3; i < 9; ++i) EXPECT_NEAR(axes.length[i], 7.679f, 1e-3f);
  // The entry after the last axis is still zero.
  EXPECT_EQ(axes.length[9], 0.0f);
  Cell_Type conv;
  Int_Mat3 t{};
  std::string message = "unchanged";
  bool ok = false;
  Classify_Lattice_Twofold(axes, conv, t, message, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(message, "Cubic, Primitive cell");
  Expect_Same_Parameters(Params_Of(conv), {5.43f, 5.43f, 5.43f, 90, 90, 90}, "cubic P");

  // Three equal edges at 60 degrees are the primitive cell of an F-centred cube with the edge 3.84
  // sqrt(2) = 5.431. It holds four lattice points, hence the determinant of 4.
  Search_Twofold_Axes(Make_Cell({3.84f, 3.84f, 3.84f}, {60, 60, 60}), 3.0f, axes);
  ASSERT_EQ(axes.count, 9);
  Classify_Lattice_Twofold(axes, conv, t, message, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(message, "Cubic, F-centred cell");
  EXPECT_EQ(std::abs(Det_Int(t)), 4);
  const float edge = 3.84f * std::sqrt(2.0f);
  Expect_Same_Parameters(Params_Of(conv), {edge, edge, edge, 90, 90, 90}, "cubic F");
  EXPECT_NEAR(edge, 5.43f, 0.001f);
}

// Primitive cells of the Bravais lattices, skewed by a unimodular matrix,
// are brought back to their conventional cells.
TEST(CellTwofold, BravaisLatticesFromSkewedPrimitiveCells) {
  struct Case {
    const char* centring;
    Vec3 lengths, angles;
    int count;
    std::vector<std::string> messages;  // any of these
    int det;
  };
  // The count is the number of two-fold axes of the lattice: 9 cubic, 7 hexagonal, 5 tetragonal, 3
  // orthorhombic or rhombohedral, 1 monoclinic. The last number is the count of lattice points in
  // the conventional cell. Where the choice of setting is open, several messages are allowed.
  const std::vector<Case> cases = {
      {"I", {4.2f, 4.2f, 4.2f}, {90, 90, 90}, 9, {"Cubic, I-centred cell"}, 2},
      {"P", {4.0f, 4.0f, 6.5f}, {90, 90, 90}, 5, {"Tetragonal, Primitive cell"}, 1},
      {"I", {3.9f, 3.9f, 9.7f}, {90, 90, 90}, 5, {"Tetragonal, I-centred cell"}, 2},
      {"P", {4.1f, 5.3f, 7.7f}, {90, 90, 90}, 3, {"Orthorhombic, Primitive cell"}, 1},
      {"C", {4.3f, 6.1f, 8.2f}, {90, 90, 90}, 3, {"Orthorhombic, C-centred cell"}, 2},
      {"A", {4.3f, 6.1f, 8.2f}, {90, 90, 90}, 3, {"Orthorhombic, A-centred cell"}, 2},
      {"B", {4.3f, 6.1f, 8.2f}, {90, 90, 90}, 3, {"Orthorhombic, B-centred cell"}, 2},
      {"I", {4.4f, 5.6f, 6.9f}, {90, 90, 90}, 3, {"Orthorhombic, I-centred cell"}, 2},
      {"F", {4.5f, 6.3f, 9.1f}, {90, 90, 90}, 3, {"Orthorhombic, F-centred cell"}, 4},
      {"P", {3.2f, 3.2f, 5.1f}, {90, 90, 120}, 7, {"Hexagonal, Primitive cell"}, 1},
      {"R",
       {4.9f, 4.9f, 13.6f},
       {90, 90, 120},
       3,
       {"Rhombohedral, obverse setting cell", "Rhombohedral, reverse setting cell"},
       3},
      {"P", {5.1f, 6.3f, 7.2f}, {90, 103.5f, 90}, 1, {"Monoclinic, primitive cell"}, 1},
      {"C",
       {9.6f, 5.4f, 6.6f},
       {90, 112.0f, 90},
       1,
       {"Monoclinic, A-centred cell", "Monoclinic, I-centred cell", "Monoclinic, C-centred cell"},
       2},
  };
  // The determinant is 1, so the skewed cell describes the same lattice with the same volume, on
  // axes that hide its symmetry.
  const Mat3 skew{{{1, 1, 0}, {0, 1, 0}, {1, 1, 1}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.centring) + " " + k.messages[0]);
    Cell_Type conv_in = Make_Cell(k.lengths, k.angles), prim, skewed;
    Mat3 p{};
    Primitive_Cell_From_Centring(k.centring, conv_in, prim, p);
    Transform_Cell_By_Matrix(prim, skew, skewed);
    // Skewing can push the two-fold axes to indices beyond the search; the reduced cell brings
    // them back within its range.
    Niggli_Cell_Of_Cell(skewed);  // the search looks at indices up to 2
    Twofold_Axes axes;
    Search_Twofold_Axes(skewed, 3.0f, axes);
    // Must stop on a mismatch: the classification below is chosen by this count, and the later
    // checks would have no meaning.
    ASSERT_EQ(axes.count, k.count);
    for (int i = 1; i < axes.count; ++i) EXPECT_LE(axes.length[i - 1], axes.length[i]);
    for (int i = 0; i < axes.count; ++i) {
      EXPECT_LE(axes.deviation[i], 3.0f);
      const int d = axes.direct_indices[i][0] * axes.reciprocal_indices[i][0] +
                    axes.direct_indices[i][1] * axes.reciprocal_indices[i][1] +
                    axes.direct_indices[i][2] * axes.reciprocal_indices[i][2];
      // The stored value is the absolute dot product of the direct and reciprocal indices of an
      // axis, whole numbers that can be compared exactly.
      EXPECT_EQ(std::abs(d), axes.dot[i]);
    }
    Cell_Type conv;
    Int_Mat3 t{};
    std::string message;
    bool ok = false;
    Classify_Lattice_Twofold(axes, conv, t, message, ok);
    EXPECT_TRUE(ok) << message;
    EXPECT_NE(std::find(k.messages.begin(), k.messages.end(), message), k.messages.end())
        << message;
    EXPECT_EQ(std::abs(Det_Int(t)), k.det);
    EXPECT_GT(Det_Int(t), 0);
    // Same volume per lattice point, and the conventional metric.
    EXPECT_NEAR(conv.volume, skewed.volume * k.det, 1e-3f * conv.volume);
    Cell_Parameters want{k.lengths[0], k.lengths[1], k.lengths[2],
                         k.angles[0],  k.angles[1],  k.angles[2]};
    Cell_Parameters got = Params_Of(conv);
    // For these counts the classification orders the axes by length, which need not be the order
    // in the table. Just the three lengths are sorted: the angles are all 90, or for the
    // rhombohedral row 90, 90 and 120 in their places.
    if (k.count == 3 || k.count == 9) {  // axes in length order
      std::sort(want.begin(), want.begin() + 3);
      std::sort(got.begin(), got.begin() + 3);
    }
    // In a monoclinic lattice a, c and beta depend on the choice of axes in the plane across b. So
    // only b, the right angles and an obtuse beta are asked for, not the parameters of the table.
    if (k.count == 1) {  // the monoclinic angle, obtuse, and the unique axis
      EXPECT_NEAR(conv.angles[0], 90.0f, 0.01f);
      EXPECT_NEAR(conv.angles[2], 90.0f, 0.01f);
      EXPECT_GT(conv.angles[1], 90.0f);
      EXPECT_NEAR(conv.lengths[1], k.lengths[1], 1e-3f);
    } else {
      Expect_Same_Parameters(got, want, "conventional");
    }
  }
}

TEST(CellTwofold, WrongAxisCountsAndFailures) {
  Twofold_Axes axes;
  Search_Twofold_Axes(Make_Cell({4.1f, 5.3f, 6.7f}, {78.0f, 96.0f, 104.0f}), 3.0f, axes);
  EXPECT_EQ(axes.count, 0);
  Cell_Type conv;
  conv.lengths = {7, 7, 7};
  Int_Mat3 t{};
  std::string message;
  // Starts as true, so that the classification has to set it to false by itself.
  bool ok = true;
  Classify_Lattice_Twofold(axes, conv, t, message, ok);
  EXPECT_FALSE(ok);
  // The count is printed in a field of four characters: three blanks before 0, and two before the
  // 12 of the next test.
  EXPECT_EQ(message, "Wrong number of two-fold axes!   0");
  EXPECT_EQ(conv.lengths, (Vec3{7, 7, 7}));  // not written on failure

  Search_Twofold_Axes(Make_Cell({4, 4, 6.5f}, {90, 90, 90}), 3.0f, axes);
  // No lattice has exactly two two-fold axes, so the count is altered by hand to reach this case.
  axes.count = 2;
  Classify_Lattice_Twofold(axes, conv, t, message, ok);
  EXPECT_EQ(message, "Wrong number of two-fold axes!   2");

  // Pseudo-cubic with lengths apart by more than the length tolerance.
  Search_Twofold_Axes(Make_Cell({5.0f, 5.0f, 5.0f}, {90, 90, 90}), 3.0f, axes);
  for (int i = 0; i < 3; ++i) axes.length[i] += 0.3f * float(i);
  // The three edge axes now have lengths of 5.0, 5.3 and 5.6. Neighbours differ by 0.3, more than
  // the tolerance of 0.2 passed here, so nine axes are not enough to call the cell cubic.
  Classify_Lattice_Twofold(axes, conv, t, message, ok, 0.2f);
  EXPECT_FALSE(ok);
  EXPECT_EQ(message, "Pseudo-cubic but tolerance too small ... ");
}

// The fixed lists never write past their ends.
TEST(CellTwofold, CapacitiesAreReported) {
  // One axis with a tolerance so wide that far more than 48 lattice
  // vectors count as perpendicular to it.
  Twofold_Axes one;
  Cell_Type cubic = Make_Cell({5, 5, 5}, {90, 90, 90});
  // The search runs with a normal tolerance; the record is then changed by hand to a single axis
  // and a tolerance of 60 degrees, which the classification reads from it.
  Search_Twofold_Axes(cubic, 3.0f, one);
  one.count = 1;
  one.tolerance = 60.0f;
  Cell_Type conv;
  Int_Mat3 t{};
  std::string message;
  bool ok = true;
  Classify_Lattice_Twofold(one, conv, t, message, ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(message,
            "More than 48 lattice vectors perpendicular to the two-fold axis: tolerance too large");

  // A wide angular tolerance finds more two-fold axes than the record
  // holds: the search ends with the 12th, reports nothing, and the record
  // is refused by the classification.
  Reset_Cell_Error();
  Twofold_Axes axes;
  Search_Twofold_Axes(cubic, 40.0f, axes);
  // Stopping at the capacity is not an error for the search. What refuses the record is the count
  // of 12, which belongs to no lattice.
  EXPECT_EQ(axes.count, Max_Twofold_Axes);
  EXPECT_FALSE(Cell_Error) << Cell_Error_Message;
  for (int i = 1; i < axes.count; ++i) EXPECT_LE(axes.length[i - 1], axes.length[i]);
  Classify_Lattice_Twofold(axes, conv, t, message, ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(message, "Wrong number of two-fold axes!  12");
}

TEST(CellTwofold, CrystalFamilies) {
  struct Case {
    Vec3 l, g;
    const char *family, *symbol, *system;
  };
  // Angles off by 0.00005 degree still count as right angles. Equal edges with equal angles of 60
  // degrees belong to the hexagonal family but the trigonal system, the one row where the two
  // names differ.
  const Case cases[] = {
      {{5, 5, 5}, {90.00005f, 90.00005f, 90.00005f}, "Cubic", "c", "Cubic"},
      {{5, 5, 5}, {60, 60, 60}, "Hexagonal", "h", "Trigonal"},
      {{3, 3, 5}, {90, 90, 120}, "Hexagonal", "h", "Hexagonal"},
      {{4, 4, 6}, {90, 90, 90}, "Tetragonal", "t", "Tetragonal"},
      {{4, 5, 6}, {90, 90, 90}, "Orthorhombic", "o", "Orthorhombic"},
      {{4, 5, 6}, {90, 100, 90}, "Monoclinic", "m", "Monoclinic"},
      {{4, 5, 6}, {90, 90, 100}, "Monoclinic", "m", "Monoclinic"},
      {{4, 5, 6}, {80, 95, 100}, "Triclinic", "a", "Triclinic"},
  };
  for (const Case& k : cases) {
    // Filled beforehand so that a string left unwritten would show.
    std::string f = "x", s = "x", y = "x";
    Reset_Cell_Error();
    Crystal_Family_From_Cell(k.l, k.g, f, s, y);
    EXPECT_FALSE(Cell_Error);
    EXPECT_EQ(f, k.family);
    EXPECT_EQ(s, k.symbol);
    EXPECT_EQ(y, k.system);
  }
  std::string f = "x", s = "x", y = "x";
  Crystal_Family_From_Cell({4, 5, 4}, {90, 90, 90}, f, s, y);  // a = c only
  EXPECT_TRUE(Cell_Error);
  EXPECT_EQ(Cell_Error_Message, " Error obtaining Crystal Familiy");
  // On failure the three strings must all be cleared; joined together they are empty only if each
  // of them is.
  EXPECT_EQ(f + s + y, "");
}

// ---------------------------------------------------------------------------
// Binary cell block and metrics listing
// ---------------------------------------------------------------------------

namespace {

std::vector<unsigned char> File_Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Puts the four bytes together by value, lowest first, so the result does not depend on the byte
// order of the machine. The bytes 00 00 80 3F give 0x3F800000, which is 1.0. memcpy then carries
// the bits over to a float.
float Le_Float(const std::vector<unsigned char>& b, std::size_t at) {
  std::uint32_t u = 0;
  for (int k = 0; k < 4; ++k) u |= std::uint32_t(b[at + k]) << (8 * k);
  float x;
  std::memcpy(&x, &u, 4);
  return x;
}

// Takes a free unit between 20 and 99 and opens it for unformatted data. The caller has to close
// it before the file is read in another way, or the last bytes may still be waiting in a buffer.
int Open_Unit(const std::string& path, File_Units::Access access, File_Units::Status status) {
  const int unit = File_Units::Free_Unit(20, 99);
  File_Units::Open_Options o;
  o.status = status;
  o.form = File_Units::Form::Unformatted;
  o.access = access;
  EXPECT_EQ(File_Units::Open(unit, path, o), 0) << File_Units::Last_Error();
  return unit;
}

std::vector<std::string> File_Lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

}  // namespace

TEST(CellBinary, UnitCellBlockLayout) {
  const std::string path = Temp_Path("unit.bin");
  Cell_Type c = Make_Cell({1, 1, 1}, {90, 90, 90});
  int unit = Open_Unit(path, File_Units::Access::Stream, File_Units::Status::Replace);
  Write_Cell_Binary(c, unit);
  File_Units::Close(unit);
  const std::vector<unsigned char> b = File_Bytes(path);
  // 18 numbers take 72 bytes, six matrices of 36 bytes bring this to 288, two volumes to 296, and
  // the frame letter is the last byte.
  ASSERT_EQ(b.size(), 297u);
  // The first 18 words in file order: lengths and angles, six deviations of zero, then the
  // reciprocal lengths and angles. The rest of the array is not used.
  const float head[24] = {1, 1, 1, 90, 90, 90, 0, 0, 0, 0, 0, 0, 1, 1, 1, 90, 90, 90};
  for (int k = 0; k < 18; ++k) EXPECT_EQ(Le_Float(b, 4 * k), head[k]) << "word " << k;
  for (int m = 0; m < 6; ++m)
    for (int e = 0; e < 9; ++e)
      EXPECT_NEAR(Le_Float(b, 72 + 36 * m + 4 * e), e % 4 == 0 ? 1.0f : 0.0f, 1e-6f)
          << "matrix " << m << " " << e;
  EXPECT_EQ(Le_Float(b, 288), 1.0f);
  EXPECT_EQ(Le_Float(b, 292), 1.0f);
  EXPECT_EQ(b[296], 'C');
  std::filesystem::remove(path);
}

TEST(CellBinary, RoundTripOnStreamAndSequentialUnits) {
  Cell_Type c;
  // A triclinic cell with deviations and frame 'a' gives the parts of the block different values,
  // so two of them exchanged on writing or reading would be noticed.
  Build_Cell_Metrics({4.1f, 5.3f, 6.7f}, {78.0f, 96.0f, 104.0f}, c, "a",
                     Vec3{0.001f, 0.002f, 0.003f}, Vec3{0.01f, 0.02f, 0.03f});
  // Column order in the block: element (2,1) of Cr_Orth_cel is word 1 of it.
  for (File_Units::Access access : {File_Units::Access::Stream, File_Units::Access::Sequential}) {
    const std::string path = Temp_Path("round.bin");
    int unit = Open_Unit(path, access, File_Units::Status::Replace);
    Write_Cell_Binary(c, unit);
    Write_Cell_Binary(Make_Cell({1, 2, 3}, {90, 90, 90}), unit);
    File_Units::Close(unit);
    const std::vector<unsigned char> b = File_Bytes(path);
    // On a sequential unit a record has a length mark of four bytes before and after it. Two
    // blocks then take 2 * 305 = 610 bytes, against 594 on a stream.
    const std::size_t off = access == File_Units::Access::Stream ? 0 : 4;
    ASSERT_EQ(b.size(), 2 * (297 + 2 * off));
    // The matrix starts at byte 144, after 72 bytes of numbers and two matrices of 36. Element
    // (2,1) is its second word and (1,2) its fourth, which shows that columns are written one
    // after the other.
    EXPECT_EQ(Le_Float(b, off + 144 + 4), c.Cr_Orth_cel[1][0]);
    EXPECT_EQ(Le_Float(b, off + 144 + 12), c.Cr_Orth_cel[0][1]);

    unit = Open_Unit(path, access, File_Units::Status::Old);
    Cell_Type back, second;
    bool ok = false;
    Read_Cell_Binary(back, unit, ok);
    EXPECT_TRUE(ok);
    Read_Cell_Binary(second, unit, ok);
    EXPECT_TRUE(ok);
    // Pairs of pointers let one loop compare the six triples. The equality is exact, since the
    // block stores the floats as they are.
    for (const auto& [x, y] : {std::pair{&back.lengths, &c.lengths},
                               {&back.angles, &c.angles},
                               {&back.length_sigmas, &c.length_sigmas},
                               {&back.angle_sigmas, &c.angle_sigmas},
                               {&back.recip_lengths, &c.recip_lengths},
                               {&back.recip_angles, &c.recip_angles}})
      EXPECT_EQ(*x, *y);
    EXPECT_EQ(back.GD, c.GD);
    EXPECT_EQ(back.GR, c.GR);
    EXPECT_EQ(back.Cr_Orth_cel, c.Cr_Orth_cel);
    EXPECT_EQ(back.Orth_Cr_cel, c.Orth_Cr_cel);
    EXPECT_EQ(back.BL_M, c.BL_M);
    EXPECT_EQ(back.BL_Minv, c.BL_Minv);
    EXPECT_EQ(back.volume, c.volume);
    EXPECT_EQ(back.recip_volume, c.recip_volume);
    EXPECT_EQ(back.frame, 'a');
    // The second read must go on where the first ended, with no bytes skipped or read twice.
    EXPECT_EQ(second.lengths, (Vec3{1, 2, 3}));
    // Past the end: failure, record untouched.
    Read_Cell_Binary(second, unit, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(second.lengths, (Vec3{1, 2, 3}));
    File_Units::Close(unit);
    std::filesystem::remove(path);
  }
}

TEST(CellBinary, ShortFileGivesFailureNotGarbage) {
  // The cuts leave nothing, one word, a part of the matrices, and the whole block without its last
  // byte, the frame letter.
  for (std::size_t keep : {0u, 4u, 200u, 296u}) {
    const std::string path = Temp_Path("short.bin");
    int unit = Open_Unit(path, File_Units::Access::Stream, File_Units::Status::Replace);
    Write_Cell_Binary(Make_Cell({4, 5, 6}, {90, 90, 90}), unit);
    File_Units::Close(unit);
    std::filesystem::resize_file(path, keep);
    unit = Open_Unit(path, File_Units::Access::Stream, File_Units::Status::Old);
    Cell_Type c = Make_Cell({7, 8, 9}, {90, 90, 90});
    // Even with 296 of the 297 bytes present the record must be unchanged, so a reader has to take
    // in the complete block before it stores any of it.
    const Cell_Type before = c;
    bool ok = true;
    Read_Cell_Binary(c, unit, ok);
    EXPECT_FALSE(ok) << keep;
    EXPECT_EQ(c.lengths, before.lengths) << keep;
    EXPECT_EQ(c.GD, before.GD) << keep;
    EXPECT_EQ(c.frame, before.frame) << keep;
    File_Units::Close(unit);
    std::filesystem::remove(path);
  }
}

TEST(CellListing, UnitCellMetrics) {
  struct Case {
    std::optional<std::string_view> frame;
    const char* frame_line;
  };
  // Both cases of the letter must give the same line, although the record keeps them apart.
  const Case cases[] = {
      {std::nullopt, " =>  Cartesian frame: z // c; y is in the bc-plane; x is y ^ z   "},
      {"a", " =>  Cartesian frame: x // a; y is in the ab-plane; z is x ^ y   "},
      {"A", " =>  Cartesian frame: x // a; y is in the ab-plane; z is x ^ y   "},
  };
  for (const Case& k : cases) {
    const std::string path = Temp_Path("metrics.txt");
    const int unit = File_Units::Free_Unit(20, 99);
    File_Units::Open_Options o;
    o.status = File_Units::Status::Replace;
    ASSERT_EQ(File_Units::Open(unit, path, o), 0);
    Write_Cell_Metrics(Make_Cell({1, 1, 1}, {90, 90, 90}, k.frame), unit);
    File_Units::Close(unit);
    const std::vector<std::string> l = File_Lines(path);
    // Stops here if the count is wrong, since the lines are then read by index up to 35.
    ASSERT_EQ(l.size(), 36u);
    EXPECT_EQ(l[0], "");
    EXPECT_EQ(l[1], "        Metric information:");
    EXPECT_EQ(l[6], "         a =       1.0000      b =       1.0000      c =       1.0000");
    EXPECT_EQ(l[7], "     alpha =       90.000   beta =       90.000  gamma =       90.000");
    EXPECT_EQ(l[8], "                        Direct Cell Volume =       1.0000");
    EXPECT_EQ(l[12], "         a*=     1.000000      b*=     1.000000      c*=     1.000000");
    EXPECT_EQ(l[13], "     alpha*=       90.000   beta*=       90.000  gamma*=       90.000");
    EXPECT_EQ(l[14], "                    Reciprocal Cell Volume =   1.00000000");
    EXPECT_EQ(l[18], "                   GD                                       GR");
    EXPECT_EQ(l[19],
              "      1.0000      0.0000      0.0000          1.000000    0.000000    0.000000");
    EXPECT_EQ(l[21],
              "      0.0000      0.0000      1.0000          0.000000    0.000000    1.000000");
    EXPECT_EQ(l[23], k.frame_line);
    // The remaining text lines and the empty lines between the blocks.
    const std::pair<int, const char*> text[] = {
        {2, "        -------------------"},
        {3, ""},
        {4, " => Direct cell parameters:"},
        {5, ""},
        {9, ""},
        {10, " => Reciprocal cell parameters:"},
        {11, ""},
        {15, ""},
        {16, " => Direct and Reciprocal Metric Tensors:"},
        {17, ""},
        {22, ""},
        {24, ""},
        {25, "     Crystal_to_Orthonormal_Matrix              Orthonormal_to_Crystal Matrix"},
        {30, ""}};
    for (const auto& [at, want] : text) EXPECT_EQ(l[at], want) << "line " << at + 1;
    EXPECT_EQ(l[26], "              Cr_Orth_cel                               Orth_Cr_cel  ");
    EXPECT_EQ(l[31],
              "     Busing-Levy B-matrix: Hc=B.H            Inverse of the Busing-Levy B-matrix");
    EXPECT_EQ(l[32], "                BL_M                                      BL_Minv  ");
    // Matrix rows: three F12.6, six blanks, three F12.4 (tiny elements may
    // print as -0.000000).
    ASSERT_EQ(l[33].size(), 78u);
    EXPECT_EQ(l[33].substr(0, 12), "    1.000000");
    // Six blanks between the two matrices and the first field of twelve characters make up these
    // 18.
    EXPECT_EQ(l[33].substr(36, 18), "            1.0000");
    for (int r = 33; r <= 35; ++r) {
      double v[6];
      ASSERT_EQ(std::sscanf(l[r].c_str(), "%lf %lf %lf %lf %lf %lf", v, v + 1, v + 2, v + 3, v + 4,
                            v + 5),
                6);
      // Read as numbers and not compared as text, because "-0.000000" equals 0.0. Line r belongs
      // to matrix row r - 33, whose diagonal element is at j = r - 33 and again three further on.
      for (int j = 0; j < 6; ++j) EXPECT_EQ(v[j], j % 3 == r - 33 ? 1.0 : 0.0) << l[r];
    }
    std::filesystem::remove(path);
  }
}

// ---------------------------------------------------------------------------
// Shortest lattice vectors in a zone or plane
// ---------------------------------------------------------------------------

TEST(CellPlaneBasis, ZonesAndPlanes) {
  // The meaning of limit depends on in_plane: for a plane it is the greatest length of a direct
  // vector, for a zone the reciprocal vectors may be at most 1 / limit long. v1 and v2 are the
  // expected vectors, the shorter one first.
  struct Case {
    Vec3 l, g;
    Int3 n;
    float limit;
    bool in_plane, found;
    Int3 v1, v2;
  };
  // Left in the record in place of a vector that was not found.
  const Int3 p1{71, 121, 113}, p2{117, 91, -111};
  // For edges 4, 5, 6 and n = (0, 0, 1) the zone starts with (0, 1, 0), as 1/5 is shorter than
  // 1/4, while the plane starts with (1, 0, 0), as 4 is shorter than 5. A limit of 100 allows
  // reciprocal lengths up to 0.01 and finds nothing; a plane limit of 4.5 admits a but not b.
  const Case cases[] = {
      {{4, 5, 6}, {90, 90, 90}, {0, 0, 1}, 1.0f, false, true, {0, 1, 0}, {1, 0, 0}},
      {{4, 5, 6}, {90, 90, 90}, {0, 0, -1}, 1.0f, false, true, {0, 1, 0}, {1, 0, 0}},
      {{4, 5, 6}, {90, 90, 90}, {0, 0, 1}, 100.0f, false, false, p1, p2},
      {{4, 5, 6}, {90, 90, 90}, {0, 0, 1}, 10.0f, true, true, {1, 0, 0}, {0, 1, 0}},
      {{4, 5, 6}, {90, 90, 90}, {0, 0, 1}, 4.5f, true, false, {1, 0, 0}, p1},  // old v1 moved to v2
      {{4, 4, 4}, {90, 90, 90}, {1, 1, 0}, 0.5f, false, true, {0, 0, 1}, {-1, 1, 0}},
      // The second vector is found as (-1, 1, -1): two negative components.
      {{4, 4, 4}, {90, 90, 90}, {2, 1, -1}, 1.0f, false, true, {0, 1, 1}, {1, -1, 1}},
      {{3, 3, 5}, {90, 90, 120}, {0, 0, 1}, 0.5f, false, true, {1, 0, 0}, {1, -1, 0}},
      {{4, 5, 6}, {90, 90, 90}, {0, 0, 0}, 1.0f, false, false, p1, p2},
      // Ranges far beyond 3 max|n| are 3 max|n|; a negative range is empty.
      {{4, 5, 6}, {90, 90, 90}, {0, 0, 1}, 1.0e-30f, false, true, {0, 1, 0}, {1, 0, 0}},
      {{4, 5, 6}, {90, 90, 90}, {0, 0, 1}, -1.0e30f, true, false, p1, p2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "n " << k.n[0] << k.n[1] << k.n[2] << " limit " << k.limit);
    Plane_Basis pb;
    pb.leading = 9;
    // Starts as the opposite of the expected value, so the call has to write it. leading is set to
    // 9 above for the same reason and must come back as 0.
    bool found = !k.found;
    Plane_Lattice_Basis(k.limit, k.n, Make_Cell(k.l, k.g), pb, found, k.in_plane);
    EXPECT_EQ(found, k.found);
    EXPECT_EQ(pb.leading, 0);
    EXPECT_EQ(pb.n, k.n);
    EXPECT_EQ(pb.v1, k.v1);
    EXPECT_EQ(pb.v2, k.v2);
  }
}

// On triclinic cells the vectors are in the zone, within the limit, not
// collinear, and the shortest ones of the searched box.
TEST(CellPlaneBasis, ShortestVectorsOfTheZone) {
  Random_Cells rc;
  const Int3 normals[] = {{1, 0, 0}, {1, 1, 0}, {1, -1, 2}, {0, 2, 1}, {2, 1, -1}};
  for (int n = 0; n < 10; ++n) {
    auto [l, g] = rc.next();
    Cell_Type c = Make_Cell(l, g);
    for (const Int3& nv : normals) {
      for (bool in_plane : {false, true}) {
        // Wide enough for two vectors to exist in each case: three times the longest edge in the
        // plane, and reciprocal lengths up to 1 / 0.8 = 1.25 in the zone.
        const float limit = in_plane ? 3.0f * std::max({l[0], l[1], l[2]}) : 0.8f;
        Plane_Basis pb;
        bool found = false;
        Plane_Lattice_Basis(limit, nv, c, pb, found, in_plane);
        ASSERT_TRUE(found) << "cell " << n << " n " << nv[0] << nv[1] << nv[2] << " plane "
                           << in_plane;
        const Mat3& g2 = in_plane ? c.GD : c.GR;
        // Squared length of an index triple in the metric chosen above. Comparing squares avoids
        // the root, which is why the limits below are squared as well.
        auto k_of = [&g2](const Int3& t) {
          double s = 0;
          for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) s += t[i] * double(g2[i][j]) * t[j];
          return s;
        };
        for (const Int3& v : {pb.v1, pb.v2}) {
          EXPECT_EQ(v[0] * nv[0] + v[1] * nv[1] + v[2] * nv[2], 0);
          // The small factor leaves room for rounding when a vector lies right at the limit.
          EXPECT_LE(k_of(v), in_plane ? limit * limit * 1.0001 : 1.0001 / (limit * limit));
        }
        // The cross product of the indices is zero exactly when the two vectors are collinear. It
        // needs no metric, as that depends on the indices alone.
        const Int3 cr{pb.v1[1] * pb.v2[2] - pb.v1[2] * pb.v2[1],
                      pb.v1[2] * pb.v2[0] - pb.v1[0] * pb.v2[2],
                      pb.v1[0] * pb.v2[1] - pb.v1[1] * pb.v2[0]};
        EXPECT_NE(cr, (Int3{0, 0, 0}));
        // Brute force over a box at least as large as the searched one.
        double best = 1e30;
        const int d = 9;
        for (int x = -d; x <= d; ++x)
          for (int y = -d; y <= d; ++y)
            for (int z = -d; z <= d; ++z) {
              const Int3 t{x, y, z};
              // Leaves out the origin, whose length of zero would win, and the triples that are
              // not perpendicular to n.
              if (t == Int3{0, 0, 0} || x * nv[0] + y * nv[1] + z * nv[2] != 0) continue;
              best = std::min(best, k_of(t));
            }
        // Lengths are compared and not indices: a vector and its negative are equally long, and so
        // can be others. Only the first vector is held against the search by brute force.
        EXPECT_NEAR(k_of(pb.v1), best, 1e-5 * best);
      }
    }
  }
}
