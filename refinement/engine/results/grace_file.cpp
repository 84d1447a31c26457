// The Grace project file of a pattern: the page, graph, axis, legend and
// set layout, then four data sets (observed, calculated, the difference a
// quarter of the largest intensity below zero, and one tick per reflection
// on a row per phase).
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/profiles/profiles.h"
#include "engine/results/pattern_files.h"
#include "engine/run/run_fault.h"
#include "engine/run_services/run_time.h"
#include "engine_pattern_files_internal.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"

namespace Pattern_Files {

namespace {

// The fixed lines of the file, each written exactly as it stands (trailing
// blanks included).
constexpr const char* Font_Lines[] = {
    "@map font 0 to \"Times-Roman\", \"Times-Roman\"  ",
    "@map font 1 to \"Times-Italic\", \"Times-Italic\"",
    "@map font 2 to \"Times-Bold\", \"Times-Bold\"    ",
    "@map font 3 to \"Times-BoldItalic\", \"Times-BoldItalic\" ",
    "@map font 4 to \"Helvetica\", \"Helvetica\"  ",
    "@map font 5 to \"Helvetica-Oblique\", \"Helvetica-Oblique\" ",
    "@map font 6 to \"Helvetica-Bold\", \"Helvetica-Bold\" ",
    "@map font 7 to \"Helvetica-BoldOblique\", \"Helvetica-BoldOblique\"",
    "@map font 8 to \"Courier\", \"Courier\"  ",
    "@map font 9 to \"Courier-Oblique\", \"Courier-Oblique\" ",
    "@map font 10 to \"Courier-Bold\", \"Courier-Bold\"  ",
    "@map font 11 to \"Courier-BoldOblique\", \"Courier-BoldOblique\" ",
    "@map font 12 to \"Symbol\", \"Symbol\" ",
    "@map font 13 to \"ZapfDingbats\", \"ZapfDingbats\"  "};
// Set_Lines refers to these colours by index: 1 (black) for the observed points, 2 (red) for the
// calculated curve, 4 (blue) for the difference and 15 (green4) for the reflection ticks.
// Renumbering an entry here recolours the sets without any change to their own lines.
constexpr const char* Colour_Lines[] = {
    "@map color 0 to (255, 255, 255), \"white\"  ",
    "@map color 1 to (0, 0, 0), \"black\"   ",
    "@map color 2 to (255, 0, 0), \"red\"   ",
    "@map color 3 to (0, 255, 0), \"green\" ",
    "@map color 4 to (0, 0, 255), \"blue\"  ",
    "@map color 5 to (255, 255, 0), \"yellow\" ",
    "@map color 6 to (188, 143, 143), \"brown\"",
    "@map color 7 to (220, 220, 220), \"grey\" ",
    "@map color 8 to (148, 0, 211), \"violet\" ",
    "@map color 9 to (0, 255, 255), \"cyan\"   ",
    "@map color 10 to (255, 0, 255), \"magenta\"",
    "@map color 11 to (255, 165, 0), \"orange\" ",
    "@map color 12 to (114, 33, 188), \"indigo\"",
    "@map color 13 to (103, 7, 72), \"maroon\"  ",
    "@map color 14 to (64, 224, 208), \"turquoise\"",
    "@map color 15 to (0, 139, 0), \"green4\""};
// One row per region r0 to r4, written row by row. All five are switched off, so their remaining
// settings draw nothing.
constexpr const char* Region_Lines[5][7] = {
    {"@r0 off    ", "@link r0 to g0 ", "@r0 type above ", "@r0 linestyle 1", "@r0 linewidth 1.0", "@r0 color 1", "@r0 line 0, 0, 0, 0"},
    {"@r1 off", "@link r1 to g0", "@r1 type above", "@r1 linestyle 1", "@r1 linewidth 1.0", "@r1 color 1 ", "@r1 line 0, 0, 0, 0"},
    {"@r2 off", "@link r2 to g0", "@r2 type above", "@r2 linestyle 1", "@r2 linewidth 1.0", "@r2 color 1", "@r2 line 0, 0, 0, 0"},
    {"@r3 off", "@link r3 to g0", "@r3 type above", "@r3 linestyle 1", "@r3 linewidth 1.0", "@r3 color 1", "@r3 line 0, 0, 0, 0"},
    {"@r4 off", "@link r4 to g0", "@r4 type above", "@r4 linestyle 1", "@r4 linewidth 1.0", "@r4 color 1 ", "@r4 line 0, 0, 0, 0"},
};
// Lines 1 to 51 of the x and the y axis.
constexpr const char* Axis_Lines[51][2] = {
    {"on", "on"},
    {"type zero false ", "type zero false "},
    {"offset 0.000000 , 0.000000", "offset 0.0 , 0.0"},
    {"bar on ", "bar on"},
    {"bar color 1", "bar color 1"},
    {"bar linestyle 1", "bar linestyle 1"},
    {"bar linewidth 1.0", "bar linewidth 1.0"},
    {"", "label \"Intensity (a. u.)\""},
    {"label layout para", "label layout para"},
    {"label place auto", "label place auto"},
    {"label char size 1.0", "label char size 1.000000 "},
    {"label font 0", "label font 0 "},
    {"label color 1", "label color 1"},
    {"label place normal", "label place normal "},
    {"tick on", "tick on"},
    {"tick major", "tick major"},
    {"tick minor ticks 1", "tick minor ticks 1"},
    {"tick default 6", "tick default 6"},
    {"tick place rounded true ", "tick place rounded true"},
    {"tick in", "tick in "},
    {"tick major size 1.000000", "tick major size 1.00"},
    {"tick major color 1", "tick major color 1"},
    {"tick major linewidth 1.0", "tick major linewidth 1.0"},
    {"tick major linestyle 1", "tick major linestyle 1"},
    {"tick major grid off", "tick major grid off"},
    {"tick minor color 1 ", "tick minor color 1"},
    {"tick minor linewidth 1.0", "tick minor linewidth 1.0 "},
    {"tick minor linestyle 1", "tick minor linestyle 1"},
    {"tick minor grid off", "tick minor grid off"},
    {"tick minor size 0.500", "tick minor size 0.500000"},
    {"ticklabel on", "ticklabel on"},
    {"ticklabel format general", "ticklabel format general"},
    {"ticklabel prec 5", "ticklabel prec 5"},
    {"ticklabel formula \"\"", "ticklabel formula \"\""},
    {"ticklabel append \"\" ", "ticklabel append \"\""},
    {"ticklabel prepend \"\"", "ticklabel prepend \"\""},
    {"ticklabel angle 0", "ticklabel angle 0"},
    {"ticklabel skip 0 ", "ticklabel skip 0"},
    {"ticklabel stagger 0 ", "ticklabel stagger 0"},
    {"ticklabel place normal", "ticklabel place normal"},
    {"ticklabel offset auto ", "ticklabel offset auto"},
    {"ticklabel offset 0.000000 , 0.010000", "ticklabel offset 0.000000 , 0.010"},
    {"ticklabel start type auto ", "ticklabel start type auto"},
    {"ticklabel start 0.000000  ", "ticklabel start 0.000000"},
    {"ticklabel stop type auto  ", "ticklabel stop type auto"},
    {"ticklabel stop 0.000000", "ticklabel stop 0.000000"},
    {"ticklabel char size 1.000000", "ticklabel char size 1.000"},
    {"ticklabel font 0", "ticklabel font 0"},
    {"ticklabel color 1", "ticklabel color 1"},
    {"tick place both", "tick place both"},
    {"tick spec type none", "tick spec type none"}};
// Lines 1 to 49 of the sets s0 to s3.
constexpr const char* Set_Lines[49][4] = {
    {"hidden false", "hidden false", "hidden false", "hidden false"},
    {"type xy", "type xy ", "type xy ", "type xy  "},
    {"symbol 1", "symbol 0", "symbol 0", "symbol 11"},
    {"symbol size 0.250000", "symbol size 1.0000", "symbol size 1.0", "symbol size 1.000000"},
    {"symbol color 1", "symbol color 2", "symbol color 4 ", "symbol color 15 "},
    {"symbol pattern 1", "symbol pattern 1", "symbol pattern 1", "symbol pattern 1"},
    {"symbol fill color 1", "symbol fill color 2", "symbol fill color 4", "symbol fill color 15"},
    {"symbol fill pattern 0", "symbol fill pattern 0", "symbol fill pattern 0", "symbol fill pattern 0"},
    {"symbol linewidth 1.0", "symbol linewidth 1.0 ", "symbol linewidth 1.0 ", "symbol linewidth 1.0 "},
    {"symbol linestyle 1", "symbol linestyle 1", "symbol linestyle 1", "symbol linestyle 1"},
    {"symbol char 65", "symbol char 65 ", "symbol char 65", "symbol char 124"},
    {"symbol char font 0", "symbol char font 0", "symbol char font 0", "symbol char font 0"},
    {"symbol skip 0", "symbol skip 0 ", "symbol skip 0 ", "symbol skip 0"},
    {"line type 0", "line type 1", "line type 1", "line type 0"},
    {"line linestyle 1", "line linestyle 1", "line linestyle 1", "line linestyle 1"},
    {"line linewidth 1.0", "line linewidth 1.0", "line linewidth 1.0", "line linewidth 1.0"},
    {"line color 1", "line color 2   ", "line color 4", "line color 4"},
    {"line pattern 1", "line pattern 1 ", "line pattern 1", "line pattern 1"},
    {"baseline type 0", "baseline type 0", "baseline type 0", "baseline type 0"},
    {"baseline off", "baseline off", "baseline off", "baseline off"},
    {"dropline off", "dropline off", "dropline off", "dropline off"},
    {"fill type 0", "fill type 0 ", "fill type 0 ", "fill type 0"},
    {"fill rule 0", "fill rule 0 ", "fill rule 0 ", "fill rule 0"},
    {"fill color 1", "fill color 1", "fill color 1", "fill color 1"},
    {"fill pattern 1", "fill pattern 1 ", "fill pattern 1", "fill pattern 1"},
    {"avalue off", "avalue off", "avalue off", "avalue off"},
    {"avalue type 2", "avalue type 2", "avalue type 2", "avalue type 2"},
    {"avalue char size 1.00", "avalue char size 1.00", "avalue char size 1.00", "avalue char size 1.00"},
    {"avalue font 0", "avalue font 0", "avalue font 0", "avalue font 0"},
    {"avalue color 1", "avalue color 1", "avalue color 1", "avalue color 1"},
    {"avalue rot 0", "avalue rot 0", "avalue rot 0", "avalue rot 0"},
    {"avalue format general", "avalue format general", "avalue format general", "avalue format general"},
    {"avalue prec 3", "avalue prec 3", "avalue prec 3", "avalue prec 3"},
    {"avalue prepend \"\"", "avalue prepend \"\"", "avalue prepend \"\"", "avalue prepend \"\""},
    {"avalue append \"\" ", "avalue append \"\"", "avalue append \"\"", "avalue append \"\""},
    {"avalue offset 0.00 , 0.00", "avalue offset 0.00 , 0.00", "avalue offset 0.00 , 0.00", "avalue offset 0.00 , 0.00"},
    {"errorbar on ", "errorbar on", "errorbar on ", "errorbar on "},
    {"errorbar place both", "errorbar place both", "errorbar place both ", "errorbar place both"},
    {"errorbar color 1 ", "errorbar color 2", "errorbar color 4", "errorbar color 15"},
    {"errorbar pattern 1", "errorbar pattern 1", "errorbar pattern 1", "errorbar pattern 1"},
    {"errorbar size 1.000", "errorbar size 1.000", "errorbar size 1.0000", "errorbar size 1.000"},
    {"errorbar linewidth 1.0", "errorbar linewidth 1.0", "errorbar linewidth 1.0 ", "errorbar linewidth 1.0"},
    {"errorbar linestyle 1", "errorbar linestyle 1  ", "errorbar linestyle 1   ", "errorbar linestyle 1"},
    {"errorbar riser linewidth 1.0", "errorbar riser linewidth 1.0", "errorbar riser linewidth 1.0", "errorbar riser linewidth 1.0"},
    {"errorbar riser linestyle 1", "errorbar riser linestyle 1", "errorbar riser linestyle 1", "errorbar riser linestyle 1"},
    {"errorbar riser clip off", "errorbar riser clip off", "errorbar riser clip off", "errorbar riser clip off"},
    {"errorbar riser clip length 0.10", "errorbar riser clip length 0.10", "errorbar riser clip length 0.10", "errorbar riser clip length 0.10"},
    {"comment \"Cols 1:2\"", "comment \"Cols 1:3\"", "comment \"Cols 1:4\"  ", "comment \"Cols 1:2\""},
    {"legend  \"Yobs\"", "legend  \"Ycalc\"", "legend  \"Yobs-Ycalc\"", "legend  \"Bragg Pos.\""}};
// These lines must come first in the file: the "#" lines are comments that mark it as a Grace
// project, and the "@" lines are commands that Grace carries out in order.
constexpr const char* Head_Lines[] = {
    "# Grace project file",
    "#",
    "@version 50110",
    "@page size 792, 612",
    "@page scroll 5%",
    "@page inout 5% ",
    "@link page off "};
// Grace_Lines writes the "@timestamp def" line straight after this table, so the timestamp
// settings at its end and the text they apply to stay together.
constexpr const char* Default_Lines[] = {
    "@reference date 0      ",
    "@date wrap off         ",
    "@date wrap year 1950   ",
    "@default linewidth 1.0 ",
    "@default linestyle 1   ",
    "@default color 1       ",
    "@default pattern 1     ",
    "@default font 0        ",
    "@default char size 1.00",
    "@default symbol size 1.00",
    "@default sformat \"%.8g\" ",
    "@background color 0     ",
    "@page background fill on",
    "@timestamp off          ",
    "@timestamp 0.03, 0.03   ",
    "@timestamp color 1      ",
    "@timestamp rot 0        ",
    "@timestamp font 0       ",
    "@timestamp char size 1.0"};
// "@with g0" must stay last. It makes g0 the current graph, and the world, view, title, axis,
// legend and set lines written afterwards name no graph of their own.
constexpr const char* Graph_Lines[] = {
    "@g0 on             ",
    "@g0 hidden false   ",
    "@g0 type XY        ",
    "@g0 stacked false  ",
    "@g0 bar hgap 0.000000",
    "@g0 fixedpoint off   ",
    "@g0 fixedpoint type 0",
    "@g0 fixedpoint xy 0.000000, 0.000000 ",
    "@g0 fixedpoint format general general",
    "@g0 fixedpoint prec 6, 6             ",
    "@with g0"};
// Written directly after the title text, which Grace_Lines builds itself; this table holds only
// the title's looks, an empty subtitle and the axis scaling.
constexpr const char* Title_Lines[] = {
    "@    title font 0",
    "@    title size 1.50000",
    "@    title color 1",
    "@    subtitle \"\"",
    "@    subtitle font 0",
    "@    subtitle size 1.00",
    "@    subtitle color 1",
    "@    xaxes scale Normal",
    "@    yaxes scale Normal",
    "@    xaxes invert off",
    "@    yaxes invert off"};
// The legend position is in view coordinates, so it stays in the upper right of the view set in
// Grace_Lines (0.15 to 1.15 across, 0.15 to 0.85 up) whatever the data range. The entry texts come
// from the last row of Set_Lines.
constexpr const char* Legend_Lines[] = {
    "@    altxaxis  off",
    "@    altyaxis  off",
    "@    legend on",
    "@    legend loctype view",
    "@    legend 0.85, 0.8",
    "@    legend box color 1",
    "@    legend box pattern 1",
    "@    legend box linewidth 1.0",
    "@    legend box linestyle 1",
    "@    legend box fill color 0",
    "@    legend box fill pattern 1",
    "@    legend font 0",
    "@    legend char size 1.000000",
    "@    legend color 1",
    "@    legend length 4",
    "@    legend vgap 1",
    "@    legend hgap 1",
    "@    legend invert false",
    "@    frame type 0 ",
    "@    frame linestyle 1",
    "@    frame linewidth 1.0",
    "@    frame color 1",
    "@    frame pattern 1",
    "@    frame background color 0  ",
    "@    frame background pattern 0"};

// "tick major" of each axis is followed by its spacing (line 16); line 8 of
// the x axis is its label.
constexpr int Tick_Major_Line = 16, Label_Line = 8;
// The order is tied to the choice by IXUNIT in Grace_Lines: 0 for two-theta, 1 for time of flight,
// 2 for every other unit. The chosen text replaces the empty x entry in row 8 of Axis_Lines.
constexpr const char* X_Labels[] = {"label \"2Theta (degrees)\"", "label \"T.O.F.(micro-seconds)\"",
                                    "label \"Energy(KeV)\"  "};
// The most characters kept of a title once its leading "COMM" is removed. A title without that
// prefix is not cut.
constexpr std::size_t Title_After_Comm = 146;

// Returns an owned copy rather than a view, so the result stays valid when the argument is a
// temporary, as with the substr of the title in Grace_Lines.
std::string Trimmed(std::string_view s) { return std::string(ORBX_Kit::Trim_Right(s)); }

// The major tick spacing: doubled from `start` while range/spacing rounds
// to 10 or more (a quotient beyond the integers ends the doubling).
int Tick_Spacing(double range, int start) {
  // Held in 64 bits so that doubling cannot overflow on the way; the result is brought back into
  // int range at the end.
  long long s = start;
  for (;;) {
    // Example: a range of 11250 with start 1000 gives 11, so the spacing doubles to 2000;
    // 11250/2000 then rounds to 6 and 2000 is returned. Because of the rounding, a quotient of 9.5
    // still counts as 10 and causes one more doubling.
    const double q = std::round(range / static_cast<double>(s));
    // The first test is written as a negated "less than" so that NaN ends the loop as well as
    // infinity, since any comparison with NaN is false. A zero or negative range gives a quotient
    // below 10 and returns the start value unchanged. The limit on s bounds the number of
    // doublings.
    if (!(std::abs(q) < 2147483647.0) || q < 10.0 || s > (1LL << 40)) break;
    s *= 2;
  }
  // The minimum is taken in 64 bits before the cast, so a spacing above the int range becomes
  // 2147483647 instead of wrapping.
  return static_cast<int>(std::min<long long>(s, 2147483647LL));
}

}  // namespace

// Builds the whole file in memory and writes nothing to disk; the order of the calls below is the
// order of the lines in the file. Points, reflections and the pattern index p count from 1 in the
// shared arrays. ymax comes from the caller and sets the shift of the difference curve, the number
// of decimals, the y ticks and the tick rows together. With npts of zero or less the layout is
// still complete, with x limits of 0 and three sets without points.
std::vector<std::string> Grace_Lines(Data_Model::Engine_Records& R, int p, int n_reflections,
                                     float ymax, int npts, const std::string& stamp) {
  const Data_Model::Pattern_Record& pr = Data_Model::Pattern(R, p);
  const Data_Model::Dynamic_Arrays& A = Data_Model::Arrays();
  const bool tof = pr.IXUNIT == Data_Model::X_Unit::Time_Of_Flight;
  std::vector<std::string> out;
  // Takes the string by value and moves it into the list, so both literals and freshly built
  // strings can be passed.
  const auto L = [&](std::string s) { out.push_back(std::move(s)); };
  // Generic so that it accepts tables of different lengths, including a single row of
  // Region_Lines.
  const auto all = [&](const auto& lines) {
    for (const char* s : lines) L(s);
  };

  // The difference curve and its lowest value (excluded points count).
  std::vector<float> D(static_cast<std::size_t>(std::max(npts, 0)));
  // Keeps this value only when there are no points; otherwise the first point replaces it.
  float ymin = 0.0f;
  for (int j = 1; j <= npts; ++j) {
    const float x = A.TXV(j, p);
    // An excluded point is given a zero difference, so it lies on the baseline of the curve and
    // cannot pull ymin down with a misfit that is not plotted. Its place in D must still be
    // filled, because D is indexed by point number.
    const float d = Data_Model::In_Excluded_Region(pr, x) ? 0.0f : A.Y(j, p) - A.YC(j, p);
    // Example: with ymax 4000, an observed 1200 and a calculated 1250 give -50 - 1000 = -1050. A
    // perfect fit is therefore a flat line at -1000.
    D[static_cast<std::size_t>(j - 1)] = d - ymax / 4.0f;
    // The first point seeds the minimum. Comparing against the initial zero instead would hide a
    // curve that stays above zero.
    ymin = j == 1 ? D[0] : std::min(ymin, D[static_cast<std::size_t>(j - 1)]);
  }
  // The starting values serve a ymax of 1000000 or more; the chain below handles the smaller ones.
  // Each step up by a factor of ten gives up one decimal, which keeps about seven digits in all,
  // roughly what a float holds: 999.1234 below 1000, 9999.123 below 10000. The first y spacing
  // grows by the same factor.
  int decimals = 0, y_start = 1000000;
  if (ymax < 1000.0f) decimals = 4, y_start = 100;
  else if (ymax < 10000.0f) decimals = 3, y_start = 1000;
  else if (ymax < 100000.0f) decimals = 2, y_start = 10000;
  else if (ymax < 1000000.0f) decimals = 1, y_start = 100000;
  // Time-of-flight values can be large, so they trade decimals for room: twelve columns with three
  // decimals leave eight before the point, against six with five decimals.
  const std::string xf = tof ? "f12.3" : "f12.5";
  // Example: a two-theta pattern with ymax 5000 gets "(f12.5,f12.3)". The x format is shared with
  // the reflection ticks, so both print positions to the same precision.
  const std::string data_fmt = "(" + xf + ",f12." + std::to_string(decimals) + ")";
  // The second field is an integer, matching the truncated row height written for each reflection.
  const std::string tick_fmt = "(" + xf + ",i10)";
  // Only time of flight adapts its spacing to the range, and it needs at least one point because
  // it reads the first and the last. From 5000 to 20000 the range is 15000: 500 gives 30, 1000
  // gives 15, 2000 gives 8, so the spacing is 2000. Other units use a fixed 10.
  const int x_tick =
      tof && npts >= 1
          ? Tick_Spacing(static_cast<double>(A.TXV(npts, p)) - A.TXV(1, p), 500)
          : 10;
  // Must follow the loop that finds ymin, since the axis runs from the lowest point of the shifted
  // difference curve up to ymax.
  const int y_tick = Tick_Spacing(static_cast<double>(ymax) - ymin, y_start);
  // The distance between the tick rows of neighbouring phases, a sixteenth of ymax cut to a whole
  // number; ymax 4000 gives 250.
  const int h = Internal::Truncated(ymax * 0.0625f);

  all(Head_Lines);
  all(Font_Lines);
  all(Colour_Lines);
  all(Default_Lines);
  L("@timestamp def  \"" + Trimmed(stamp) + "\" ");
  for (const auto& r : Region_Lines) all(r);
  all(Graph_Lines);
  // The first and last points serve as the axis limits without a search, which relies on the
  // points being stored in ascending x.
  const float x1 = npts >= 1 ? A.TXV(1, p) : 0.0f, xn = npts >= 1 ? A.TXV(npts, p) : 0.0f;
  L(Format_IO::Write("(a,f14.5)", "@    world xmin ", x1));
  L(Format_IO::Write("(a,f14.5)", "@    world xmax ", xn));
  // ymin already includes the downward shift, so the difference curve fits inside the frame below
  // the pattern.
  L(Format_IO::Write("(a,f14.2)", "@    world ymin ", ymin));
  L(Format_IO::Write("(a,f14.2)", "@    world ymax ", ymax));
  for (const char* s : {"@    stack world 0, 0, 0, 0", "@    znorm 1 ", "@    view xmin 0.1500",
                        "@    view xmax 1.1500", "@    view ymin 0.1500", "@    view ymax 0.8500"})
    L(s);
  const std::string& rt = Data_Model::Global(R).Title;
  // rfind with position 0 matches "COMM" only at the very start of the title. The prefix
  // guarantees at least four characters, so substr(4) cannot throw; a title of just "COMM" gives
  // an empty text. Blanks between the prefix and the text are kept.
  const std::string title =
      rt.rfind("COMM", 0) == 0 ? Trimmed(rt.substr(4, Title_After_Comm)) : Trimmed(rt);
  L("@    title \" " + title + " \" ");
  all(Title_Lines);
  // All 51 lines of the x axis are written before those of the y axis; a also selects the column
  // of Axis_Lines.
  for (int a = 0; a < 2; ++a) {
    const std::string prefix = a == 0 ? "@    xaxis  " : "@    yaxis  ";
    for (int i = 1; i <= 51; ++i) {
      std::string text = Axis_Lines[i - 1][a];
      if (a == 0 && i == Label_Line)
        text = X_Labels[pr.IXUNIT == Data_Model::X_Unit::Two_Theta        ? 0
                        : pr.IXUNIT == Data_Model::X_Unit::Time_Of_Flight ? 1
                                                                          : 2];
      // The table holds only "tick major" here; the number is appended in eight columns, so a
      // spacing of 10 gives "tick major" followed by six blanks and 10.
      if (i == Tick_Major_Line) text += Format_IO::Write("(i8)", a == 0 ? x_tick : y_tick);
      L(prefix + text);
    }
  }
  all(Legend_Lines);
  // The layout of all four sets is written before any data, one full set at a time: s picks the
  // column and the rows follow in table order.
  for (int s = 0; s < 4; ++s)
    for (const auto& row : Set_Lines) L("@    s" + std::to_string(s) + " " + row[s]);
  // The three curves share one loop, and s must match the column order of Set_Lines: 0 observed, 1
  // calculated, 2 difference. The ticks have their own loop because they run over reflections, not
  // points.
  for (int s = 0; s < 3; ++s) {
    L("@target G0.S" + std::to_string(s));
    L("@type xy");
    for (int j = 1; j <= npts; ++j) {
      const float x = A.TXV(j, p);
      // Excluded points are left out of each of the three curves, so the sets keep the same x
      // values line by line.
      if (Data_Model::In_Excluded_Region(pr, x)) continue;
      const float v = s == 0 ? A.Y(j, p) : s == 1 ? A.YC(j, p) : D[static_cast<std::size_t>(j - 1)];
      L(Format_IO::Write(data_fmt, x, v));
    }
  }
  L("@target G0.S3");
  L("@type xy");
  for (int j = 1; j <= n_reflections; ++j) {
    const float x = Internal::Shown_Position(R, p, j, true);
    // The same exclusion test as for the points, applied to the position that is written, so no
    // tick stands where the pattern is left out.
    if (Data_Model::In_Excluded_Region(pr, x)) continue;
    // IREFS holds a packed code for each reflection; only its phase number is needed here, to
    // choose the row.
    const int phase = Profiles::Decode_Reflection(A.IREFS(j, p)).phase;
    // Phase 1 lies at zero and each later phase one row lower: with h 250, phase 2 is at -250 and
    // phase 5 at -1000, level with the baseline of the difference curve when ymax is 4000.
    L(Format_IO::Write(tick_fmt, x, Internal::Truncated((1.0 - phase) * h)));
  }
  return out;
}

// Collects the run's date text and the file name, has Grace_Lines build the content and hands it
// over to be written in one call.
void Write_Grace_File(Data_Model::Engine_Records& R, int p, int n_reflections, float ymax,
                      int npts) {
  // A pattern without points produces no file at all and is not treated as an error.
  if (npts <= 0) return;
  std::string date8, time10;
  Run_Services::Date_Time_Text(date8, time10);
  const std::string name = Internal::Run_File_Name(R, p, ".agr");
  // The lines are complete before the write begins. A failed write ends the run through
  // Fatal_Stop, with the file name and the last file error in the message.
  if (!File_Units::Write_Replacing(
          name, Grace_Lines(R, p, n_reflections, ymax, npts, Run_Services::Run_Time().date_text)))
    Run_Services::Fatal_Stop(" => Error writing file: " + name + " " + File_Units::Last_Error());
}

}  // namespace Pattern_Files
