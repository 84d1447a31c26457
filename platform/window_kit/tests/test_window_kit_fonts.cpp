// The window kit's fixed-pitch font on a machine whose "monospace" is a
// proportional face: this test runs with tests/data/proportional_monospace.conf
// as its font configuration, as a desktop without a monospaced face that
// says so has it.  The text panes and the fields that hold columns must
// still show every character one width wide.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPlainTextEdit>

#include <string>

#include "window_kit/window_kit.h"
#include "window_kit/window_kit_test_seam.h"

namespace wk = Window_Kit;
namespace seam = Window_Kit::Test_Seam;

namespace {

// Lines of a listing in columns, of letters, digits, blanks and signs.
const std::string Listing =
    "  1   x,y,z              4e   1    Wide letters: MWMW\n"
    " 12  -x+1/2,y+1/2,-z     2a  -1    narrow ones:  iljt\n"
    "123   x,-y,z+1/2         1   mm2   (0.25,0.75,0.50)";

// Whether the lines, laid out in the font, are each their number of
// characters times the width of one digit wide.
::testing::AssertionResult In_Columns(const QFont& font, const std::string& text) {
  const QFontMetricsF metrics(font);
  const qreal one = metrics.horizontalAdvance(QChar(u'0'));
  for (const QString& line : QString::fromStdString(text).split(QLatin1Char('\n'))) {
    const qreal width = metrics.horizontalAdvance(line);
    if (width != one * static_cast<qreal>(line.size()))
      return ::testing::AssertionFailure()
             << "\"" << line.toStdString() << "\" is " << width << " wide in "
             << font.family().toStdString() << ", not " << line.size() << " x " << one;
  }
  return ::testing::AssertionSuccess();
}

// The text box that shows the text, other than `other`.
QPlainTextEdit* Box_Showing(const std::string& text, const QPlainTextEdit* other = nullptr) {
  for (QWidget* w : QApplication::allWidgets())
    if (auto* box = qobject_cast<QPlainTextEdit*>(w))
      if (box != other && box->toPlainText().toStdString() == text) return box;
  return nullptr;
}

TEST(Window_Kit_Fonts, TextPanesAndColumnFieldsKeepOneWidthWhereMonospaceIsProportional) {
  seam::Clear_Records();
  const int window = wk::Open_Child_Window("Listing", 500, 300);
  if (In_Columns(QFontDatabase::systemFont(QFontDatabase::FixedFont), Listing)) {
    wk::Close_Window(window);
    GTEST_SKIP() << "the font configuration did not make monospace a proportional face";
  }
  wk::Make_Text_Pane(window, wk::Pane_Mode::Read_Only);
  wk::Set_Pane_Text(window, Listing);
  QPlainTextEdit* pane = Box_Showing(Listing);
  ASSERT_NE(pane, nullptr);
  EXPECT_TRUE(In_Columns(pane->font(), Listing));

  constexpr int D = 700;
  wk::Dialog_Layout layout{.id = D, .title = "Columns"};
  struct Case {
    int id;
    wk::Field_Kind kind;
    int lines;
    bool fixed_pitch;
  };
  const Case cases[] = {{1001, wk::Field_Kind::Text, 1, true},
                        {1002, wk::Field_Kind::Read_Only_Text, 5, true},
                        {1003, wk::Field_Kind::Tree_View, 1, true},
                        {1004, wk::Field_Kind::Read_Only_Text, 5, false}};
  for (const Case& c : cases)
    layout.fields.push_back({.id = c.id,
                             .kind = c.kind,
                             .row = c.id - 1000,
                             .lines = c.lines,
                             .fixed_pitch = c.fixed_pitch});
  wk::Load_Dialog(layout);
  wk::Set_Field_Text(D, 1002, Listing);
  for (const Case& c : cases)
    EXPECT_EQ(seam::Field_Fixed_Pitch(D, c.id), c.fixed_pitch) << "field " << c.id;
  QPlainTextEdit* field = Box_Showing(Listing, pane);
  ASSERT_NE(field, nullptr);
  EXPECT_TRUE(In_Columns(field->font(), Listing));
  wk::Unload_Dialog(D);
  wk::Close_Window(window);
}

}  // namespace
