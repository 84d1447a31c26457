// Tests of the library's kit of small shared helpers: blank rules, field
// widths, splitting, 3x3 products, the exact operator and the module error
// setter, the turn-and-tilt view of the 3D pictures, the faults of files
// that are no text of their kind.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "text_math/kit_error.h"
#include "text_math/kit_math.h"
#include "text_math/kit_matrix.h"
#include "text_math/kit_operator.h"
#include "text_math/kit_text.h"
#include "text_math/kit_text_bytes.h"
#include "text_math/kit_view.h"

namespace kit = ORBX_Kit;

namespace {

bool Inside(std::string_view part, std::string_view whole) {
  return part.data() >= whole.data() && part.data() <= whole.data() + whole.size();
}

}  // namespace

TEST(Kit_Text, TrimByBlankRule) {
  using namespace std::string_view_literals;
  struct Case {
    std::string_view text, blanks, left, right, both;
    bool blank;
  } cases[] = {
      {"  a b  ", kit::Spaces, "a b  ", "  a b", "a b", false},
      {"\t a\t", kit::Spaces, "\t a\t", "\t a\t", "\t a\t", false},  // a tab is no blank
      {"\t a\t", kit::Spaces_And_Tabs, "a\t", "\t a", "a", false},
      {"ab \0\0 "sv, kit::Spaces_And_Nuls, "ab \0\0 "sv, "ab", "ab", false},
      {"ab \0"sv, kit::Spaces, "ab \0"sv, "ab \0"sv, "ab \0"sv, false},
      {"    ", kit::Spaces, "", "", "", true},
      {"", kit::Spaces, "", "", "", true},
  };
  for (const Case& c : cases) {
    const std::string shown(c.text);
    EXPECT_EQ(kit::Trim_Left(c.text, c.blanks), c.left) << shown;
    EXPECT_EQ(kit::Trim_Right(c.text, c.blanks), c.right) << shown;
    EXPECT_EQ(kit::Trim(c.text, c.blanks), c.both) << shown;
    EXPECT_EQ(kit::Is_Blank(c.text, c.blanks), c.blank) << shown;
    // Empty results still point into the text.
    EXPECT_TRUE(Inside(kit::Trim_Left(c.text, c.blanks), c.text)) << shown;
    EXPECT_TRUE(Inside(kit::Trim_Right(c.text, c.blanks), c.text)) << shown;
  }
  EXPECT_EQ(kit::Without_Blanks(" x + 1/2 , y "), "x+1/2,y");
}

TEST(Kit_Text, FieldWidths) {
  struct Case {
    std::string_view text;
    std::size_t width;
    std::string_view cut, padded, field;
  } cases[] = {
      {"P 21/c", 3, "P 2", "P 2", "P 2"},
      {"P 21/c", 8, "P 21/c", "P 21/c  ", "P 21/c"},
      {"   -P 2ybc   ", 8, "   -P 2y", "   -P 2y", "-P 2ybc"},
      {"  ab  ", 3, "  a", "  a", "ab"},
      {"abc", 0, "", "", ""},
      {"", 2, "", "  ", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kit::Cut_To_Width(c.text, c.width), c.cut) << c.text << " " << c.width;
    EXPECT_EQ(kit::Padded_To_Width(c.text, c.width), c.padded) << c.text << " " << c.width;
    EXPECT_EQ(kit::Field_Text(c.text, c.width), c.field) << c.text << " " << c.width;
  }
}

TEST(Kit_Text, Splitting) {
  using Pieces = std::vector<std::string_view>;
  EXPECT_EQ(kit::Split_At("x,y;-x,-y;", ';'), (Pieces{"x,y", "-x,-y", ""}));
  EXPECT_EQ(kit::Split_At("", ';'), (Pieces{""}));
  EXPECT_EQ(kit::Split_At(";;", ';'), (Pieces{"", "", ""}));
  struct Case {
    std::string_view text;
    std::size_t lone;
    std::array<std::string_view, 3> fields;
  } cases[] = {
      {"x,-y,z+1/2", 0, {"x", "-y", "z+1/2"}},
      {"a-b,c", 0, {"a-b", "", "c"}},     // one comma: no middle field
      {"x,y,z,w", 0, {"x", "y,z", "w"}},  // first and last comma
      {"2x", 0, {"2x", "", ""}},          // no comma: the lone field
      {"2x", 2, {"", "", "2x"}},
  };
  for (const Case& c : cases) EXPECT_EQ(kit::Split_Triplet(c.text, c.lone), c.fields) << c.text;
}

// The line and the words of a file's fault, or none; a cut-short file is
// judged only when it begins with its writer's first line.
TEST(Kit_Text_Fault, BinaryEmptyAndCutShortFilesAreToldWithTheirLine) {
  using Lines = std::vector<std::string>;
  struct Case {
    const char* what;
    Lines lines;
    std::optional<kit::Text_Fault> fault;
  };
  const auto binary = [](std::size_t line) {
    return kit::Text_Fault{line, "binary data, not the text of a job file"};
  };
  const kit::Text_Fault empty{0, "an empty file, not a job file"};
  const kit::Text_Fault cut{
      3, "cut short: the file stops here, without the End line a job file ends with"};
  const std::vector<Case> cases = {
      {"no line", {}, empty},
      {"blank lines, tabs and carriage returns", {"", " \t", "\r"}, empty},
      {"a NUL after blank lines", {"", "", std::string("x\0y", 3)}, binary(3)},
      {"binary bytes before an End line",
       {"! job",
        "\x7f"
        "ELF",
        "End"},
       binary(2)},
      {"text above 127 is text", {"! job", "caf\xc3\xa9 \xe9", "END"}, std::nullopt},
      {"the writer's file without its End line", {"! job", "Cell 1 2 3", "Cell 4", "", " "}, cut},
      {"its End line in another case, indented", {"  ! job  ", "Cell 1", "\t end  "}, std::nullopt},
      {"a file of another writer or of a hand", {"Cell 1 2 3", "Cell 4"}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto got = kit::Text_Fault_Of(c.lines, "a job file");
    if (!got) got = kit::Cut_Short_Fault_Of(c.lines, "! job", "End", "a job file");
    ASSERT_EQ(got.has_value(), c.fault.has_value());
    if (!got) continue;
    EXPECT_EQ(got->line, c.fault->line);
    EXPECT_EQ(got->reason, c.fault->reason);
  }
  EXPECT_EQ(binary(2).Named("j.inp"), "j.inp, line 2: binary data, not the text of a job file");
  EXPECT_EQ(empty.Named("j.inp"), "j.inp: an empty file, not a job file");
}

TEST(Kit_Matrix, ProductsSumLeftToRight) {
  // ((1e8 - 1e8) + 1) is 1; summed the other way round the 1 is lost.
  const kit::Matrix3<float> a = {{{1.0e8f, -1.0e8f, 1.0f}, {0, 1, 0}, {0, 0, 1}}};
  const kit::Vector3<float> v = {1.0f, 1.0f, 1.0f};
  EXPECT_EQ(kit::Product(a, v)[0], 1.0f);
  const kit::Matrix3<float> ones = {{{1, 0, 0}, {1, 0, 0}, {1, 0, 0}}};
  EXPECT_EQ(kit::Product(a, ones)[0][0], 1.0f);
  // Integer elements are converted: an integer rotation applied to reals.
  const kit::Matrix3<int> four = {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
  const auto r = kit::Product(four, kit::Vector3<float>{0.25f, 0.5f, 0.75f});
  static_assert(std::is_same_v<decltype(r), const kit::Vector3<float>>);
  EXPECT_EQ(r, (kit::Vector3<float>{-0.5f, 0.25f, 0.75f}));
  EXPECT_EQ(kit::Product(four, kit::Product(four, four)), kit::Transposed(four));
  EXPECT_EQ(kit::Product(four, kit::Negated(four)),
            (kit::Matrix3<int>{{{1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}));
  EXPECT_EQ(kit::Converted<float>(four)[1][0], 1.0f);
}

TEST(Kit_Operator, ExactCompositionModuloCells) {
  // The screw 4_1 (-y, x, z+1/4) four times is the identity modulo whole
  // cells; the counts stay residues on the way.
  const kit::Exact_Operator screw =
      kit::To_Exact({{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}}, {0.0f, 0.0f, 0.25f});
  EXPECT_EQ(screw.t, (kit::Vector3<int>{0, 0, 6}));
  kit::Exact_Operator p;
  for (int k = 0; k < 4; ++k) {
    p = kit::Compose(screw, p);
    for (int x : p.t) {
      EXPECT_GE(x, 0);
      EXPECT_LT(x, kit::Translation_Steps);
    }
  }
  EXPECT_EQ(p, kit::Exact_Operator{});
  // Counts round halves away from zero; residues of negative counts.
  EXPECT_EQ(kit::Counts({0.5625f, -0.5625f, -1.0f / 3}), (kit::Vector3<int>{14, -14, -8}));
  EXPECT_EQ(kit::Residue(kit::Vector3<int>{-1, 24, -49}), (kit::Vector3<int>{23, 0, 23}));
  EXPECT_EQ(kit::From_Counts({16, 12, -8}), (kit::Vector3<float>{2.0f / 3, 0.5f, -1.0f / 3}));
}

namespace {
bool Test_Flag = false;
std::string Test_Message;
}  // namespace

TEST(Kit_Error, SetterCutsAndClears) {
  using Error = kit::Module_Error<Test_Flag, Test_Message>;
  const std::string long_text(kit::Error_Message_Length + 20, 'x');
  Error::Set(long_text);
  EXPECT_TRUE(Test_Flag);
  EXPECT_EQ(Test_Message, long_text.substr(0, kit::Error_Message_Length));
  Error::Set(" Bad cell parameters ");
  EXPECT_EQ(Test_Message, " Bad cell parameters ");
  Error::Set(Test_Message + "again");  // a message built from the last one
  EXPECT_EQ(Test_Message, " Bad cell parameters again");
  Error::Clear();
  EXPECT_FALSE(Test_Flag);
  EXPECT_TRUE(Test_Message.empty());
}

TEST(Kit_Error, AMessageNamingAFileKeepsTheWholeName) {
  const std::size_t n = kit::Error_Message_Length;
  const std::string name = "/data/" + std::string(n, 'd') + "/run.num";
  std::string m;
  kit::Set_Error_Message(m, "Error in file: ", name, ", line 3");
  EXPECT_EQ(m, "Error in file: " + name + ", line 3");
  // The text around the name is what is held to the length.
  const std::string before(n - 4, 'b');
  kit::Set_Error_Message(m, before, name, ", line 3");
  EXPECT_EQ(m, before + name + ", li");
  kit::Set_Error_Message(m, std::string(n + 9, 'b'), name, ", line 3");
  EXPECT_EQ(m, std::string(n, 'b') + name);
}

// Points of the model box through the view, worked by hand: looking along v
// with no turn or tilt; a quarter turn (v comes across, negated); seen from
// straight above (the floor's depth goes up, height comes nearer); 30 and
// 60 degrees (cos 30 = sqrt(3)/2); a turn of -45 degrees that brings the
// diagonal across.
TEST(Kit_View, TurnAndTiltWorkedByHand) {
  const double r3 = std::sqrt(3.0), r2 = std::sqrt(2.0);
  struct Case {
    double azimuth, elevation, u, v, w, across, up, depth, floor_depth;
  };
  const std::vector<Case> cases = {
      {0, 0, 0.5, 0.25, 0.1, 0.5, 0.1, 0.25, 0.25},
      {90, 0, 0.5, 0.25, 0.1, -0.25, 0.1, 0.5, 0.5},
      {0, 90, 0.5, 0.25, 0.1, 0.5, 0.25, -0.1, 0.25},
      {30, 60, 1, 0, 0.5, r3 / 2, 0.25 + r3 / 4, 0.25 - r3 / 4, 0.5},
      {30, 60, 0, -1, 0, 0.5, -r3 * r3 / 4, -r3 / 4, -r3 / 2},
      {-45, 30, 0.5, 0.5, 0, r2 / 2, 0, 0, 0},
      {-45, 30, 0.5, -0.5, 0.2, 0, -r2 / 4 + 0.1 * r3, -r2 * r3 / 4 - 0.1, -r2 / 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "azimuth " << c.azimuth << " elevation " << c.elevation
                                    << " point " << c.u << " " << c.v << " " << c.w);
    const kit::Turn_Tilt_View view =
        kit::Make_Turn_Tilt_View(c.azimuth * kit::Pi / 180.0, c.elevation * kit::Pi / 180.0);
    const kit::Turned_Point p = kit::Turn_And_Tilt(view, c.u, c.v, c.w);
    EXPECT_NEAR(p.across, c.across, 1e-12);
    EXPECT_NEAR(p.up, c.up, 1e-12);
    EXPECT_NEAR(p.depth, c.depth, 1e-12);
    EXPECT_NEAR(p.floor_depth, c.floor_depth, 1e-12);
  }
}

// The view keeps lengths (a rotation), and a point higher on the box is
// nearer the eye for every elevation above the floor: the back-to-front
// painting of the surfaces rests on it.
TEST(Kit_View, TurnAndTiltIsARotationWithHeightNearer) {
  for (const double az : {-170.0, -30.0, 0.0, 45.0, 135.0})
    for (const double el : {5.0, 22.0, 45.0, 80.0}) {
      const kit::Turn_Tilt_View view =
          kit::Make_Turn_Tilt_View(az * kit::Pi / 180.0, el * kit::Pi / 180.0);
      const kit::Turned_Point p = kit::Turn_And_Tilt(view, 0.3, -0.2, 0.4);
      EXPECT_NEAR(p.across * p.across + p.up * p.up + p.depth * p.depth, 0.09 + 0.04 + 0.16, 1e-12);
      EXPECT_LT(kit::Turn_And_Tilt(view, 0.3, -0.2, 0.5).depth, p.depth);
    }
}
