// The x-space rules and the conversions of one profile: the merge table's
// outcomes with their texts, the conversions against numpy's table
// (tools/plotter/x_space_reference.py), the round trips, the point order,
// the reflection positions and the excluded regions.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "plotter/dravelin/x_space.h"

namespace {

using namespace Dravelin;
namespace fs = std::filesystem;

// The tests run small profiles through the x-space conversions and compare them with tabulated
// values, with formulae worked in place, or with the values they started from. Pattern numbers the
// intensities 100, 101 and so on, so that a point's Y tells where it stood before a conversion. A
// conversion changes the profile in place and takes a Profile_Companion along, whose reflections
// and excluded regions must stay in step with the points. The other tests cover the decisions
// around the conversions: merging, planning, refusing bad constants, and the titles and menu
// entries of each space.
const fs::path Data = fs::path(ORBX_TEST_DATA_DIR) / "tests" / "data";

// The two constants serve both kinds of profile: l1 is a wavelength for 2theta data, while the
// time-of-flight tests pass the linear factor there and the quadratic one as l2. Scat_Var stays
// 2theta in either case.
Diffraction_Pattern Pattern(std::vector<float> x, float l1 = 1.5406f, float l2 = 0.0f) {
  Diffraction_Pattern p;
  // The count is taken before x is moved from, since x.size() could not be relied on afterwards.
  p.Npts = static_cast<int>(x.size());
  p.X = std::move(x);
  for (int i = 0; i < p.Npts; ++i) p.Y.push_back(100.0f + static_cast<float>(i));
  p.Lambda1 = l1;
  p.Lambda2 = l2;
  p.Scat_Var = "2theta";
  return p;
}

TEST(X_Space, TheMergeTableGivesEachOutcomeItsTexts) {
  const std::string x_spaces = "It is not possible to merge different x-spaces";
  struct Case {
    const char* space;
    const char* var;
    Merge_Action action;
    std::string message;
  };
  using A = Merge_Action;
  // The texts are compared whole, so a blank at the end, a capital letter or the place of the \r
  // counts. An accepted file carries the text "noerror", while a conversion carries an empty one.
  const std::vector<Case> cases = {
      {"2theta", "2theta", A::Accept, "noerror"},
      {"2theta", "TOF", A::Refuse,
       "Present space: 2theta, file in TOF,\rIt is not possible to merge different scattering variables "},
      {"2theta", "mono", A::Refuse,
       "Present Space: 2theta, file type Integrated Intensity,\rconversion of xspace is not permitted"},
      {"2theta", "Energy", A::Refuse, "Present Space: 2theta, file type: General Abcisa,\r" + x_spaces},
      {"TOF", "2theta", A::Refuse,
       "Present space: TOF, file in 2theta,\rIt is not possible to merge different scattering variables"},
      {"TOF", "TOF", A::Accept, "noerror"},
      {"TOF", "mono", A::Refuse,
       "Present space: TOF, file type Integrated Intensity,\rconversion of xspace is not permitted"},
      {"TOF", "Lambda", A::Refuse, "Present Space: TOF, file type: General Abcisa,\r" + x_spaces},
      {"mono", "2theta", A::Refuse,
       "Present space: Integrated Intensity, file in 2theta,\rconversion of xspace is not permitted"},
      {"mono", "TOF", A::Refuse,
       "Present space: Integrated Intensity, file in TOF,\rconversion of xspace is not permitted"},
      {"mono", "mono", A::Refuse,
       "Present space: Integrated Intensity, file type Integrated Intensity,\r"
       "only one profile of type Integrated Intensity can be plotted at same time"},
      {"mono", "Time", A::Refuse,
       "Present Space: Integrated Intensity, file type: General Abcisa,\r" + x_spaces},
      {"d-space", "2theta", A::Convert_2Theta, ""},
      {"d-space", "TOF", A::Convert_Tof, ""},
      {"d-space", "mono", A::Refuse,
       "Present space: d-spacing, file type Integrated Intensity,\r"
       "only a single Integrated Intensity type is allowed at the same time"},
      {"d-space", "Distance", A::Refuse, "Present Space: d-spacing, file type: General Abcisa,\r" + x_spaces},
      {"q-space", "2theta", A::Convert_2Theta, ""},
      {"q-space", "TOF", A::Convert_Tof, ""},
      {"q-space", "mono", A::Refuse,
       "Present Space: q-space, file type Integrated Intensity ,\r"
       "only one profile of type Integrated Intensity is allowed at same time"},
      {"q-space", "Frequency", A::Refuse, "Present Space: q-space, file type: General Abcisa,\r" + x_spaces},
      {"s-space", "2theta", A::Convert_2Theta, ""},
      {"s-space", "TOF", A::Convert_Tof, ""},
      {"s-space", "mono", A::Refuse,
       "Present Space: s-space, file type Integrated Intensity,\r"
       "only one Integrated Intensity pattern is allowed at the same time"},
      {"s-space", "Temperature", A::Refuse, "Present Space: s-space, file type: General Abcisa,\r" + x_spaces},
      {"Distance", "Distance", A::Accept, "noerror"},
      {"Distance", "2theta", A::Refuse, "Present space: Distance, file in 2Theta,\r" + x_spaces},
      {"Energy", "TOF", A::Refuse, "Present space: Energy, file in TOF,\r" + x_spaces},
      {"Lambda", "mono", A::Refuse, "Present Space: Lambda, file type Integrated Intensity \r" + x_spaces},
      {"Distance", "Time", A::Refuse, "Present Space: Distance, file type General Abcisa \r" + x_spaces},
      {"q-space", "2Theta", A::Refuse, "Unknown scattering variable: 2Theta"},
  };
  // Six spaces with four variables each make 24 rows, the general abscissae add five and the
  // unknown variable one. The count guards against a row lost in editing.
  ASSERT_EQ(cases.size(), 30u);
  for (const Case& c : cases) {
    const Merge_Outcome o = Merge_Rule(c.space, c.var);
    EXPECT_EQ(o.action, c.action) << c.space << " / " << c.var;
    EXPECT_EQ(o.message, c.message) << c.space << " / " << c.var;
  }
  // The first profile fixes the space, whatever its known variable; blanks
  // after a name do not count; an unknown present space refuses.
  for (const char* v : {"mono", "Distance", "TOF   "})
    EXPECT_EQ(Merge_Rule("----", v).action, A::Set_First) << v;
  // Case matters in a name: tof is unknown even where there is no present space yet, and the first
  // profile could otherwise set it.
  EXPECT_EQ(Merge_Rule("----", "tof").message, "Unknown scattering variable: tof");
  EXPECT_EQ(Merge_Rule("2theta   ", "2theta  ").action, A::Accept);
  EXPECT_EQ(Merge_Rule("x-space", "2theta").message, "Dravelin in unknown X-space ");
}

// numpy's table, grouped by kind and constants, in the order read.
struct Reference_Case {
  // image[i] is the converted value of x[i] at the same index. The table does not reverse its
  // order, so the comparison has to allow for that.
  std::vector<float> x, image;
};
// A file that cannot be opened gives an empty map and no error here; the caller's check of the
// number of groups catches it.
std::map<std::tuple<std::string, float, float>, Reference_Case> Reference_Table() {
  std::map<std::tuple<std::string, float, float>, Reference_Case> t;
  std::ifstream in(Data / "x_space_reference.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream w(line);
    std::string kind;
    float p1, p2, x, y;
    w >> kind >> p1 >> p2 >> x >> y;
    // The group is created when its key is first met, so the lines of one group need not stand
    // together. The float keys match because the same text is read to the same float.
    Reference_Case& c = t[{kind, p1, p2}];
    c.x.push_back(x);
    c.image.push_back(y);
  }
  return t;
}

TEST(X_Space, EachConversionEqualsNumpysTableInSinglePrecision) {
  const auto table = Reference_Table();
  // Without this stop an empty table would pass the test with nothing compared.
  ASSERT_EQ(table.size(), 10u);
  for (const auto& [key, ref] : table) {
    const auto& [kind, p1, p2] = key;
    Diffraction_Pattern p = Pattern(ref.x, p1, p2);
    Profile_Companion c;
    // The other four kinds fall as x rises, so the conversion turns the points round to keep X
    // increasing. TOF to d and s to Q rise with x and keep their order.
    const bool reversing = kind != "TOF2D" && kind != "S2Q";
    if (kind == "TT2D") Convert_2Theta_To_D(p, c);
    else if (kind == "D2TT") Convert_D_To_2Theta(p, c);
    else if (kind == "D2Q") Convert_D_To_Q(p, c);
    else if (kind == "D2S") Convert_D_To_S(p, c);
    else if (kind == "S2Q") Convert_S_To_Q(p, c);
    else Convert_Tof_To_D(p, c);
    const std::size_t n = ref.x.size();
    ASSERT_EQ(p.X.size(), n);
    // The tolerances are relative, as they are multiplied by the expected value below. For an
    // expected 2.0, TOF2D may be off by 4e-6 and D2Q by 3e-7, which is little more than one step
    // of a float there.
    const float tolerance = kind == "TOF2D" ? 2e-6f : kind == "D2TT" ? 3e-7f : 1.5e-7f;
    for (std::size_t i = 0; i < n; ++i) {
      // With five points in a reversing conversion, new point 0 is compared with table entry 4 and
      // new point 4 with entry 0.
      const std::size_t from = reversing ? n - 1 - i : i;
      EXPECT_NEAR(p.X[i], ref.image[from], tolerance * std::abs(ref.image[from]))
          << kind << " " << p1 << " " << p2 << " point " << i;
      // The intensity is only moved and never recalculated, so it must agree exactly with the
      // point that X came from.
      EXPECT_EQ(p.Y[i], 100.0f + static_cast<float>(from));
    }
  }
}

TEST(X_Space, TwoThetaTenToOneFiftyBecomesIncreasingDAndComesBack) {
  std::vector<float> tt;
  // This gives 281 points from 10 to 150 degrees, so the last intensity is 100 + 280 = 380.
  for (int i = 0; i <= 280; ++i) tt.push_back(10.0f + 0.5f * static_cast<float>(i));
  Diffraction_Pattern p = Pattern(tt);
  Profile_Companion c;
  Convert_2Theta_To_D(p, c);
  // With d = lambda / (2 sin theta), 150 degrees gives 1.5406 / (2 sin 75) = 0.7975 and 10 degrees
  // gives 1.5406 / (2 sin 5) = 8.8382. The largest angle therefore has the smallest d.
  EXPECT_NEAR(p.Xmin, 0.7975f, 5e-5f);
  EXPECT_NEAR(p.Xmax, 8.8382f, 5e-5f);
  EXPECT_EQ(p.X.front(), p.Xmin);
  EXPECT_EQ(p.Ymin, 100.0f);
  EXPECT_EQ(p.Y.front(), 380.0f);  // the old last point comes first
  // The way back turns the points round a second time, so each one can be compared with the angle
  // at its own index.
  Convert_D_To_2Theta(p, c);
  for (std::size_t i = 0; i < tt.size(); ++i) EXPECT_NEAR(p.X[i], tt[i], 2e-6f * tt[i]) << i;
  // d -> s -> d, d -> Q -> d and s -> Q -> s.
  std::vector<float> d = {0.9f, 1.3f, 2.0f, 3.7f, 8.1f};
  // Each chain starts from a fresh profile and passes an empty third argument, where the
  // excluded-region test passes a callback for messages. The companion c is shared, which does no
  // harm as it holds no reflections or regions.
  const auto round = [&](std::vector<Profile_Conversion> chain, const std::vector<float>& x) {
    Diffraction_Pattern q = Pattern(x);
    for (Profile_Conversion f : chain) f(q, c, {});
    for (std::size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(q.X[i], x[i], 2.5e-7f * x[i]) << i;
    // The chains through d reverse the points twice and the one from s to Q and back not at all,
    // so the intensities end in their first order either way.
    EXPECT_EQ(q.Y, Pattern(x).Y);
  };
  round({Convert_D_To_S, Convert_S_To_D}, d);
  round({Convert_D_To_Q, Convert_Q_To_D}, d);
  round({Convert_S_To_Q, Convert_Q_To_S}, {0.1f, 0.5f, 1.2f});
}

TEST(X_Space, TheTimeOfFlightQuadraticAndItsNegligibleTerm) {
  // Tof_To_D solves t = l1 d + l2 d^2 for d. Here 100 d - 2 d^2 = 100 has its root near 1.02084,
  // while the linear term alone would give 1.
  EXPECT_NEAR(Tof_To_D(100.0f, 100.0f, -2.0f), 1.02084f, 1e-5f);
  // A quadratic term of a = -8e-8 still moves d by 0.08 % at t = 10000.
  EXPECT_NEAR(Tof_To_D(10000.0f, 5000.0f, -2.0f), 2.0016026f, 2e-6f);
  // For a tiny or zero quadratic term the answer is the linear one, 3000 / 1500 = 2. The usual
  // root formula divides by that term and has no finite value at zero.
  EXPECT_FLOAT_EQ(Tof_To_D(3000.0f, 1500.0f, 1e-6f), 2.0f);
  EXPECT_FLOAT_EQ(Tof_To_D(3000.0f, 1500.0f, 0.0f), 2.0f);
  const float d = Tof_To_D(20000.0f, 7000.0f, 3.0f);
  // Putting d back into the quadratic must return the time. The margin of 0.01 is about five steps
  // of a float near 20000.
  EXPECT_NEAR(7000.0f * d + 3.0f * d * d, 20000.0f, 0.01f);
}

TEST(X_Space, AReversalTurnsEveryPerPointArrayRound) {
  Diffraction_Pattern p = Pattern({10, 20, 30, 40});
  p.Sigma = {1, 2, 3, 4};
  p.Bgr = {5, 6, 7, 8};
  p.Ycalc = {9, 10, 11, 12};
  p.Ncount = {1, 1, 2, 3};
  // None of these lists reads the same backwards, so an array left unturned would fail its
  // comparison.
  p.Istat = {1, 0, 1, 1};
  Profile_Companion c;
  Convert_2Theta_To_D(p, c);
  EXPECT_EQ(p.Y, (std::vector<float>{103, 102, 101, 100}));
  EXPECT_EQ(p.Sigma, (std::vector<float>{4, 3, 2, 1}));
  EXPECT_EQ(p.Bgr, (std::vector<float>{8, 7, 6, 5}));
  EXPECT_EQ(p.Ycalc, (std::vector<float>{12, 11, 10, 9}));
  EXPECT_EQ(p.Ncount, (std::vector<int>{3, 2, 1, 1}));
  EXPECT_EQ(p.Istat, (std::vector<int>{1, 1, 0, 1}));
}

TEST(X_Space, NonPositiveAnglesTakeANeighboursDAndTheirTicksAreDropped) {
  // Only 20 and 40 degrees have a finite d here. The bad points stand at both ends, so the test
  // covers taking a value from the next good point as well as from the one before.
  Diffraction_Pattern p = Pattern({-0.5f, 0.0f, 20.0f, 40.0f, 0.0f});
  Profile_Companion c;
  // Only the middle reflection can be converted. Dropping the others must close the gap in the
  // position, phase, code and label arrays alike, or a tick would get another reflection's label.
  c.N_Refl = 3;
  c.Refl_Pos = {-1.0f, 30.0f, 0.0f};
  c.Refl_Phase = {1, 2, 1};
  c.Refl_Code = {0, 7, 0};
  c.Refl_Kvec = {0, 0, 0};
  c.Refl_Label = {"a", "b", "c"};
  Convert_2Theta_To_D(p, c);
  const float d20 = 1.5406f / (2.0f * std::sin(10.0f * 3.14159265f / 180.0f));
  // This d is worked in double and rounded once, because it is compared exactly below. The one for
  // 20 degrees uses a float pi and is given a tolerance instead.
  const float d40 = static_cast<float>(1.5406 / (2.0 * std::sin(20.0 * 0.017453292519943295)));
  // Reversed: old 5 (takes old 4's d), 4, 3, 2 and 1 (take old 3's d).
  EXPECT_EQ(p.X[0], d40);
  EXPECT_EQ(p.X[1], d40);
  EXPECT_NEAR(p.X[2], d20, 1e-5f);
  EXPECT_EQ(p.X[3], p.X[2]);
  EXPECT_EQ(p.X[4], p.X[2]);
  // An angle of 0 put straight into the formula would divide by sin 0 and leave an infinite value
  // in X.
  for (float x : p.X) EXPECT_TRUE(std::isfinite(x));
  ASSERT_EQ(c.N_Refl, 1);
  EXPECT_EQ(c.Refl_Label, std::vector<std::string>{"b"});
  EXPECT_EQ(c.Refl_Phase[0], 2);
  EXPECT_EQ(c.Refl_Code[0], 7);
  EXPECT_TRUE(std::isfinite(c.Refl_Pos[0]));
}

TEST(X_Space, ExcludedRegionsAreConvertedOrDeletedWithTheirMessage) {
  Diffraction_Pattern p = Pattern({5, 10, 15});
  Profile_Companion c;
  c.File_Name = "pat.dat   ";
  c.N_Excl = 3;
  // The first region starts at 0 degrees, which has no finite d, so it goes and the other two move
  // up one place. The message counts regions from 1 and drops the blanks after the file name.
  c.Excl_Low = {0, 5, 12};
  c.Excl_High = {5, 10, 14};
  std::vector<std::string> told;
  Convert_2Theta_To_D(p, c, [&](const std::string& m) { told.push_back(m); });
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0], "The excluded region No.   1 of\rpat.dat contains an invalid value.\r"
                     "This excluded region will be deleted");
  ASSERT_EQ(c.N_Excl, 2);
  // Region 5 to 10 is now the first. Its ends change places, as 10 degrees gives the lower d of
  // about 8.84 and 5 degrees the higher one of about 17.66.
  EXPECT_FLOAT_EQ(c.Excl_Low[0], static_cast<float>(1.5406 / (2 * std::sin(5 * 0.017453292519943295))));
  EXPECT_FLOAT_EQ(c.Excl_High[0], static_cast<float>(1.5406 / (2 * std::sin(2.5 * 0.017453292519943295))));
  EXPECT_LT(c.Excl_Low[1], c.Excl_High[1]);
  // d -> s swaps the ends; TOF regions with an end at 0 go too.
  Convert_D_To_S(p, c);
  EXPECT_LT(c.Excl_Low[0], c.Excl_High[0]);
  // With a linear factor of 1000 and no quadratic term, d is simply t / 1000, so region 1000 to
  // 1500 becomes 1.0 to 1.5. d rises with t, so its ends stay in place.
  Diffraction_Pattern t = Pattern({1000, 2000}, 1000.0f, 0.0f);
  Profile_Companion tc;
  tc.N_Excl = 2;
  tc.Excl_Low = {1000, -5};
  tc.Excl_High = {1500, 100};
  // The callbacks only append, so the message of the first conversion has to be cleared before
  // counting again.
  told.clear();
  Convert_Tof_To_D(t, tc, [&](const std::string& m) { told.push_back(m); });
  ASSERT_EQ(tc.N_Excl, 1);
  EXPECT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].substr(0, 27), "The excluded region No.   2");
  EXPECT_FLOAT_EQ(tc.Excl_Low[0], 1.0f);
  EXPECT_FLOAT_EQ(tc.Excl_High[0], 1.5f);
}

TEST(X_Space, TheChecksOfWavelengthAndDttRefuseWhatHasNoFiniteD) {
  // The starting values show what a check writes: on success it sets ierr to 0 but leaves the
  // message as it was.
  int ierr = 5;
  std::string m = "kept";
  Check_Profile_Wavelength(Pattern({1}, 1.54f), "a.dat", ierr, m);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(m, "kept");
  Check_Profile_Wavelength(Pattern({1}, 0.0f), "a.dat  ", ierr, m);
  EXPECT_EQ(ierr, -1);
  EXPECT_EQ(m, "lambda<=0 - Value incorrect for a.dat\rOperation cancelled.");
  // Negative and zero factors are refused with texts of their own, unlike the wavelength check,
  // which has one text for both.
  Check_Profile_Dtt(Pattern({1}, -1.0f), "t.dat", ierr, m);
  EXPECT_EQ(ierr, -1);
  EXPECT_EQ(m, "vtt1 < 0 - Value incorrect for t.dat\rOperation cancelled.");
  Check_Profile_Dtt(Pattern({1}, 0.0f), "t.dat", ierr, m);
  EXPECT_EQ(ierr, -1);
  EXPECT_EQ(m, "vtt1 = 0 - Value incorrect for t.dat\rOperation cancelled.");
  // A good value after a refusal must bring ierr back to 0, so one variable can serve a run of
  // checks.
  Check_Profile_Dtt(Pattern({1}, 4000.0f), "t.dat", ierr, m);
  EXPECT_EQ(ierr, 0);
}

TEST(X_Space, TheConversionPlanOfEachTargetAndSpace) {
  struct Case {
    const char* target;
    const char* space;
    bool mixed;
    std::string message;  // empty: converts
    // The rows give 1 for profiles in 2theta, 2 for those in TOF and 0 for a start in d, q or s.
    // Refused rows leave check and steps at 0, so a refused plan must also have an empty chain.
    int check = 0;
    std::size_t steps = 0;
  };
  // The steps count the conversions in the chain: d from 2theta takes one, q from TOF two and q
  // from s again one. With mixed set, a return to 2theta or TOF is refused, while s from 2theta
  // and q from s still go through.
  const std::vector<Case> cases = {
      {"d-space", "d-space", false, "Same xspace..."},
      {"d-space", "----", false, "Dravelin in unknown xspace : ----"},
      {"q-space", "----", false, "Dravelin in unknown xspace  : ----"},
      {"2theta", "Distance", false, "Dravelin in unknown xspace : Distance"},
      {"2theta", "d-space", true, Mixed_Message},
      {"TOF", "q-space", true, Mixed_Message},
      {"s-space", "mono", false, "Conversion not posible"},
      {"q-space", "mono", false, "Conversion not possible"},
      {"2theta", "mono", false, "Conversion not possible"},
      {"2theta", "TOF", false, "Fault in Dravelin: Impossible to convert TOF -> 2theta"},
      {"TOF", "2theta", false, "Fault in Dravelin: Impossible to convert 2theta -> TOF"},
      {"r-space", "d-space", false, "Unknown Xspace target"},
      {"d-space", "2theta", false, "", 1, 1},
      {"q-space", "TOF", false, "", 2, 2},
      {"s-space", "2theta", true, "", 1, 2},
      {"2theta", "q-space", false, "", 0, 2},
      {"TOF", "d-space", false, "", 0, 1},
      {"q-space", "s-space", true, "", 0, 1},
  };
  for (const Case& c : cases) {
    const Conversion_Plan p = Plan_Conversion(c.target, c.space, c.mixed);
    EXPECT_EQ(p.ok, c.message.empty()) << c.target << " from " << c.space;
    EXPECT_EQ(p.message, c.message) << c.target << " from " << c.space;
    EXPECT_EQ(p.check, c.check) << c.target << " from " << c.space;
    EXPECT_EQ(p.chain.size(), c.steps) << c.target << " from " << c.space;
  }
}

TEST(X_Space, TheAxisTitlesAndMenuOfEachSpace) {
  const Axis_Titles_Row tof = Axis_Titles_Of("TOF", false);
  // The micro sign is the single byte B5 of Latin-1, not UTF-8, and the title is filled up with 20
  // blanks. The later checks compare only the start of a title for that reason.
  EXPECT_EQ(tof.x_title, "TOF (\xB5sec)" + std::string(20, ' '));
  EXPECT_EQ(tof.checked, std::vector<int>{40043});
  // Entry 40017 is the one checked for d-space, and here it is among those enabled: the present
  // space is ticked and the spaces it can change to are open.
  EXPECT_EQ(tof.enabled, (std::vector<int>{40088, 40017, 40089, 40081}));
  const Axis_Titles_Row d = Axis_Titles_Of("d-space", false);
  EXPECT_EQ(std::string(d.x_title.substr(0, 15)), "d-spacing (\xC5)  ");
  EXPECT_EQ(d.y_title.substr(0, 22), "Intensity (arb. units)");
  EXPECT_EQ(d.checked, std::vector<int>{40017});
  const Axis_Titles_Row mono = Axis_Titles_Of("mono", false);
  EXPECT_EQ(mono.y_title.substr(0, 14), "Fcalc. - Fobs.");
  // Integrated intensities cannot be converted, so no entry is open; the conversion plan refuses
  // the same moves.
  EXPECT_TRUE(mono.enabled.empty());
  EXPECT_EQ(Axis_Titles_Of("Distance", false).y_title.substr(0, 5), "G(R) ");
  EXPECT_EQ(Axis_Titles_Of("Distance", true).y_title.substr(0, 11), "G(R) x 1000");
  EXPECT_FALSE(Axis_Titles_Of("----", false).known);
}

}  // namespace
