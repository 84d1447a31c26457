// Sorvanti driven as a user drives it: the real form on Qt's offscreen
// platform through the window kit's test seam.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <string>
#include <utility>
#include <vector>

#include "calculators/sorvanti/sorvanti_window.h"
#include "calculators/test_support/window_sizes.h"
#include "window_kit/window_kit.h"
#include "window_kit/window_kit_test_seam.h"

namespace {

namespace wk = Window_Kit;
namespace seam = Window_Kit::Test_Seam;
using namespace Sorvanti;

constexpr int D = Form;

TEST(Sorvanti_Window, GoShowsTheGroupAndTheRadioButtonsTheOperators) {
  seam::Clear_Records();
  std::string hm, number, multiplicity, report, row4, row5;
  int rows_full = 0, rows_reduced = 0;
  bool row5_enabled = true;
  seam::Script_Fill(D, {Field::Symbol, std::string("P 21/c")});
  seam::Script_Button(D, Field::Go);
  seam::Script_Action([&] {
    hm = wk::Field_Text(D, Field::HM_Symbol);
    number = wk::Field_Text(D, Field::Number);
    multiplicity = wk::Field_Text(D, Field::Multiplicity);
    report = wk::Field_Text(D, Field::Report);
    rows_full = wk::Grid_Rows(D, Field::Operators);
  });
  // P 2 2 2 has 4 operators: six rows, the last two blank.
  seam::Script_Fill(D, {Field::Symbol, std::string("P 2 2 2")});
  seam::Script_Button(D, Field::Go);
  seam::Script_Fill(D, {Field::Operator_List, 2LL});
  seam::Script_Action([&] {
    rows_reduced = wk::Grid_Rows(D, Field::Operators);
    row4 = wk::Cell_Text(D, Field::Operators, 4, 1);
    row5 = wk::Cell_Text(D, Field::Operators, 5, 1);
    row5_enabled = wk::Cell_Enabled(D, Field::Operators, 5, 1);
  });
  EXPECT_EQ(Sorvanti_Main(), 0);
  EXPECT_EQ(hm, "P 21/c");
  EXPECT_EQ(number, "14");
  EXPECT_EQ(multiplicity, "4");
  EXPECT_EQ(report.rfind("Setting: ", 0), 0u) << report;
  EXPECT_EQ(rows_full, 6);
  EXPECT_EQ(rows_reduced, 6);
  EXPECT_FALSE(row4.empty());
  EXPECT_EQ(row5, "");
  EXPECT_FALSE(row5_enabled);
  EXPECT_TRUE(seam::Shown_Boxes().empty());
}

// A user's symbols of settings the table does not name, a Hall symbol
// that also reads as a Hermann-Mauguin one, and generators whose products
// are translations.
TEST(Sorvanti_Window, SettingsHallSymbolsAndGeneratedLattices) {
  seam::Clear_Records();
  std::string c112_row2, c112_lattice, i2_report, i2_hall_row2, lattice, reduced, system, laue,
      extinctions;
  seam::Script_Fill(D, {Field::Symbol, std::string("C 1 1 2")});
  seam::Script_Button(D, Field::Go);
  seam::Script_Action([&] {
    c112_row2 = wk::Cell_Text(D, Field::Operators, 2, 1);
    c112_lattice = wk::Field_Text(D, Field::Lattice);
  });
  seam::Script_Fill(D, {Field::Symbol, std::string("I 2")});
  seam::Script_Button(D, Field::Go);
  seam::Script_Action([&] { i2_report = wk::Field_Text(D, Field::Report); });
  seam::Script_Fill(D, {Field::Symbol, std::string("Hall: I 2")});
  seam::Script_Button(D, Field::Go);
  seam::Script_Action([&] { i2_hall_row2 = wk::Cell_Text(D, Field::Operators, 2, 1); });
  seam::Script_Fill(
      D, {Field::Generators, std::string("x+1/2,y+1/2,z+1/2; -x,-y,z+1/4; x,-y,-z; -x,-y,-z")});
  seam::Script_Button(D, Field::From_Generators);
  seam::Script_Action([&] {
    lattice = wk::Field_Text(D, Field::Lattice);
    reduced = wk::Field_Text(D, Field::Reduced_Count);
    system = wk::Field_Text(D, Field::Crystal_System);
    laue = wk::Field_Text(D, Field::Laue_Class);
  });
  seam::Script_Button(D, Field::Extinctions);
  seam::Script_Action([&] { extinctions = wk::Field_Text(D, Field::Report); });
  EXPECT_EQ(Sorvanti_Main(), 0);
  EXPECT_EQ(c112_row2, "-x,-y,z");  // the two-fold along c
  EXPECT_EQ(c112_lattice, "C");
  EXPECT_NE(i2_report.find("The symbol \"I 2\" is read as I 1 2 1; as a Hall symbol it is I 1 1 2"),
            std::string::npos)
      << i2_report;
  EXPECT_EQ(i2_hall_row2, "-x,-y,z");
  EXPECT_EQ(lattice, "Z");
  EXPECT_EQ(reduced, "4");
  EXPECT_EQ(system, "Orthorhombic");
  EXPECT_EQ(laue, "mmm");
  EXPECT_NE(extinctions.find("# 1: (h k l)    h+k=2n"), std::string::npos) << extinctions;
  EXPECT_NE(extinctions.find("(  h  0  l)       l=4n : operator"), std::string::npos)
      << extinctions;
  EXPECT_TRUE(seam::Shown_Boxes().empty());
}

// The Wyckoff and extinction lists are columns of text: the report box
// shows them in a font in which every character, letters, digits, blanks
// and signs, is as wide as any other, so that each line of the list is
// its number of characters times one width wide, whichever fonts the
// machine has (a desktop's "monospace" may be a face that does not call
// itself fixed pitch).
TEST(Sorvanti_Window, TheReportBoxHoldsItsListsInColumns) {
  seam::Clear_Records();
  std::string wyckoff;
  double one = 0.0, narrow = 0.0, wide = 0.0;
  std::vector<std::pair<std::string, double>> widths;
  seam::Script_Fill(D, {Field::Symbol, std::string("P 21/c")});
  seam::Script_Button(D, Field::Go);
  seam::Script_Button(D, Field::Wyckoff);
  seam::Script_Action([&] {
    wyckoff = wk::Field_Text(D, Field::Report);
    for (QWidget* top : QApplication::topLevelWidgets())
      for (QPlainTextEdit* box : top->findChildren<QPlainTextEdit*>())
        if (box->isReadOnly() && box->toPlainText().toStdString() == wyckoff) {
          const QFontMetricsF metrics(box->font());
          one = metrics.horizontalAdvance(QChar(u'0'));
          narrow = metrics.horizontalAdvance(QStringLiteral("iiiiiiiiii"));
          wide = metrics.horizontalAdvance(QStringLiteral("MMMMMMMMMM"));
          for (const QString& line : box->toPlainText().split(QLatin1Char('\n')))
            widths.emplace_back(line.toStdString(), metrics.horizontalAdvance(line));
        }
  });
  EXPECT_EQ(Sorvanti_Main(), 0);
  EXPECT_NE(wyckoff.find("Wyckoff"), std::string::npos) << wyckoff;
  ASSERT_GT(one, 0.0);
  EXPECT_EQ(narrow, 10 * one);
  EXPECT_EQ(wide, 10 * one);
  ASSERT_GT(widths.size(), 3u);
  for (const auto& [line, width] : widths)
    EXPECT_EQ(width, static_cast<double>(line.size()) * one) << line;
}

// The window with a group fits a 1280 x 800 screen (a title bar and a
// panel beside it); the report box scrolls.
TEST(Sorvanti_Window, TheWindowFitsASmallScreen) {
  seam::Clear_Records();
  Calculator_Test::Window_Sizes sizes;
  seam::Script_Fill(D, {Field::Symbol, std::string("I a -3 d")});
  seam::Script_Button(D, Field::Go);
  seam::Script_Button(D, Field::Wyckoff);
  seam::Script_Action([&] { sizes = Calculator_Test::Shown_Window_Sizes(); });
  EXPECT_EQ(Sorvanti_Main(), 0);
  EXPECT_GT(sizes.min_height, 0);
  EXPECT_LE(sizes.min_width, Calculator_Test::Screen_Width);
  EXPECT_LE(sizes.min_height, Calculator_Test::Screen_Height_Left);
  EXPECT_LE(sizes.height, Calculator_Test::Screen_Height_Left);
}

// The window keeps the size it opens at: a user who drags its border to
// narrow it as far as it goes, or asks for it larger, finds it as it was,
// and every field of the form still shows its whole text.
TEST(Sorvanti_Window, TheWindowKeepsItsSizeAndItsFieldsTheirText) {
  seam::Clear_Records();
  QSize opened, after_narrowing, after_widening;
  bool maximisable = true;
  std::vector<std::pair<std::string, int>> cut;  // text, pixels missing
  seam::Script_Fill(D, {Field::Symbol, std::string("I a -3 d")});
  seam::Script_Button(D, Field::Go);
  const auto window = [] {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top->isVisible() && top->windowTitle() == QStringLiteral("Sorvanti")) return top;
    return static_cast<QWidget*>(nullptr);
  };
  seam::Script_Action([&] {
    opened = window()->size();
    maximisable = window()->windowFlags().testFlag(Qt::WindowMaximizeButtonHint);
  });
  seam::Script_Action(
      [&] { seam::Resize_Window(0, window()->minimumSizeHint().width(), opened.height()); });
  seam::Script_Action([&] {
    after_narrowing = window()->size();
    for (QLineEdit* edit : window()->findChildren<QLineEdit*>()) {
      const int text = QFontMetrics(edit->font()).horizontalAdvance(edit->text());
      // The frame and the margins of the text inside it.
      const int room = edit->contentsRect().width() - 8;
      if (text > room) cut.emplace_back(edit->text().toStdString(), text - room);
    }
  });
  seam::Script_Resize(0, 1200, 760);
  seam::Script_Action([&] { after_widening = window()->size(); });
  EXPECT_EQ(Sorvanti_Main(), 0);
  ASSERT_GT(opened.width(), 700);
  EXPECT_EQ(after_narrowing, opened);
  EXPECT_EQ(after_widening, opened);
  EXPECT_FALSE(maximisable);
  for (const auto& [text, missing] : cut)
    ADD_FAILURE() << "\"" << text << "\" lacks " << missing << " px";
}

// Numbers that make no cell are refused with a box that names the field:
// the report box keeps the metrics of the last cell.
TEST(Sorvanti_Window, MetricsDataRefusesNumbersThatMakeNoCell) {
  struct Case {
    const char* axes;
    const char* angles;
    const char* field;  // the message begins with the field's label
  };
  const Case cases[] = {{"5 5 5", "200 90 90", "Cell angles \"200 90 90\""},
                        {"5 5 5", "0 90 90", "Cell angles"},
                        {"5 5 5", "120 120 120", "Cell angles"},
                        {"5 5 5", "90 150 40", "Cell angles"},
                        {"5 -5 5", "90 90 90", "Cell axes \"5 -5 5\""},
                        {"0 5 5", "200 90 90", "Cell axes"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.axes) + " / " + c.angles);
    seam::Clear_Records();
    std::string before, after;
    seam::Script_Fill(D, {Field::Cell_Axes, std::string("4 5 6")});
    seam::Script_Fill(D, {Field::Cell_Angles, std::string("90 90 90")});
    seam::Script_Button(D, Field::Metrics);
    seam::Script_Action([&] { before = wk::Field_Text(D, Field::Report); });
    seam::Script_Fill(D, {Field::Cell_Axes, std::string(c.axes)});
    seam::Script_Fill(D, {Field::Cell_Angles, std::string(c.angles)});
    seam::Script_Button(D, Field::Metrics);
    seam::Script_Action([&] { after = wk::Field_Text(D, Field::Report); });
    EXPECT_EQ(Sorvanti_Main(), 0);
    EXPECT_NE(before.find("Direct Cell Volume =     120.0000"), std::string::npos) << before;
    EXPECT_EQ(after, before);
    ASSERT_EQ(seam::Shown_Boxes().size(), 1u);
    EXPECT_EQ(seam::Shown_Boxes()[0].text.rfind(c.field, 0), 0u) << seam::Shown_Boxes()[0].text;
  }
}

TEST(Sorvanti_Window, ReportsAndTheirRefusals) {
  seam::Clear_Records();
  std::string setting, metrics, orbit, wyckoff, extinctions, after_bad_setting;
  seam::Script_Fill(D, {Field::Symbol, std::string("P m m m")});
  seam::Script_Fill(D, {Field::Setting, std::string("")});
  seam::Script_Button(D, Field::Go);
  seam::Script_Action([&] { setting = wk::Field_Text(D, Field::Setting); });
  seam::Script_Fill(D, {Field::Cell_Axes, std::string("5 5 5")});
  seam::Script_Fill(D, {Field::Cell_Angles, std::string("90 90 90")});
  seam::Script_Button(D, Field::Metrics);
  seam::Script_Action([&] { metrics = wk::Field_Text(D, Field::Report); });
  seam::Script_Button(D, Field::Orbit);  // the initial text: refused
  seam::Script_Fill(D, {Field::Coordinates, std::string("0.1 0.2 0.3")});
  seam::Script_Button(D, Field::Orbit);
  seam::Script_Action([&] { orbit = wk::Field_Text(D, Field::Report); });
  seam::Script_Button(D, Field::Wyckoff);
  seam::Script_Action([&] { wyckoff = wk::Field_Text(D, Field::Report); });
  seam::Script_Button(D, Field::Extinctions);
  seam::Script_Action([&] { extinctions = wk::Field_Text(D, Field::Report); });
  seam::Script_Fill(D, {Field::Cell_Axes, std::string("5 5")});
  seam::Script_Button(D, Field::Metrics);
  seam::Script_Fill(D, {Field::Generators, std::string("")});
  seam::Script_Button(D, Field::From_Generators);
  seam::Script_Fill(D, {Field::Setting, std::string("a,b")});
  seam::Script_Fill(D, {Field::Symbol, std::string("P 21/c")});
  seam::Script_Button(D, Field::Go);
  seam::Script_Action([&] { after_bad_setting = wk::Field_Text(D, Field::HM_Symbol); });
  seam::Script_Fill(D, {Field::Symbol, std::string("Q 9 9")});
  seam::Script_Button(D, Field::Go);
  EXPECT_EQ(Sorvanti_Main(), 0);
  EXPECT_EQ(setting, "a,b,c;0,0,0");
  EXPECT_NE(metrics.find("Direct Cell Volume =     125.0000"), std::string::npos);
  EXPECT_EQ(metrics.find('\r'), std::string::npos);
  EXPECT_NE(orbit.find("  8:   "), std::string::npos) << orbit;
  EXPECT_NE(orbit.find("   0.900000  0.800000  0.700000"), std::string::npos) << orbit;
  EXPECT_EQ(wyckoff.rfind("Special Wyckoff Positions for P m m m", 0), 0u);
  EXPECT_FALSE(extinctions.empty());
  EXPECT_EQ(after_bad_setting, "P 21/c");
  const auto& boxes = seam::Shown_Boxes();
  ASSERT_EQ(boxes.size(), 5u);
  EXPECT_EQ(boxes[0].text, "The coordinates in (x,y,z)-field are not correct!");
  EXPECT_EQ(boxes[1].text, "Bad unit cell parameters!");
  EXPECT_EQ(boxes[2].text, "You need introduce generators separed by \";\" !");
  EXPECT_FALSE(boxes[3].text.empty());  // the setting's error
  EXPECT_EQ(boxes[4].text,
            "The symbol \"Q 9 9\" is neither a tabulated space-group symbol nor a Hall symbol: "
            "its first letter is none of the lattice letters P, A, B, C, I, R, F");
}

}  // namespace
