// The IGOR text form of the profile file.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/profiles/profiles.h"
#include "engine/results/pattern_files.h"
#include "engine/run/front_end_state.h"
#include "engine/run_services/run_files.h"
#include "engine/run_services/run_time.h"
#include "engine_pattern_files_internal.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"

namespace Pattern_Files {

namespace {

// Each title is cut to 30 characters and the joined list to 240. The separator \r takes two
// characters, so eight full names with seven separators make 254, and the last name loses its
// final 14.
constexpr std::size_t Phase_Name_Width = 30;
constexpr std::size_t Phase_Names_Width = 240;

std::string Trimmed(std::string_view s) { return std::string(ORBX_Kit::Trim_Right(s)); }

}  // namespace

// The lines come back in the order in which they are to be read: the data blocks first, then the X
// commands, which refer to the waves by the names given in those blocks. n_reflections must not
// exceed the entries of IREFS filled for pattern p.
std::vector<std::string> Igor_Lines(Data_Model::Engine_Records& R, int p, int n_reflections,
                                    const std::string& date, const std::string& time) {
  const Data_Model::Pattern_Record& pr = Data_Model::Pattern(R, p);
  const Data_Model::Global_Control& g = Data_Model::Global(R);
  const Data_Model::Dynamic_Arrays& A = Data_Model::Arrays();
  const int n = pr.NPTS;
  const int nphase = std::clamp(g.NPHASE, 0, Data_Model::NPHT);
  const bool refines = Data_Model::Job_Refines(pr);
  const bool tof = pr.IXUNIT == Data_Model::X_Unit::Time_Of_Flight;
  const std::string xw = tof ? "TOF" : "TwoTheta";
  std::vector<std::string> out;
  const auto L = [&](std::string s) { out.push_back(std::move(s)); };
  const auto k_text = [](int k) { return std::to_string(k); };

  // The scan of the points: largest intensity and largest difference.
  float d = 0.0f, b = -99999.0f;
  // Points outside Thmin to Thmax keep a difference of 0. They are left out of the scaling, but
  // still get a row in the data block.
  std::vector<float> diff(static_cast<std::size_t>(std::max(n, 0)), 0.0f);
  for (int j = 1; j <= n; ++j) {
    const float x = A.TXV(j, p);
    if (x < pr.Thmin || x > pr.Thmax) continue;
    if (refines) {
      diff[static_cast<std::size_t>(j - 1)] = A.Y(j, p) - A.YC(j, p);
      d = std::max(d, A.Y(j, p));
      b = std::max(b, diff[static_cast<std::size_t>(j - 1)]);
    }
    d = std::max(d, A.YC(j, p));
  }
  // The layout below the zero line is scaled from the largest intensity. With d = 3000, b = 400
  // and two phases, gl is 100 and q is 25: the ticks are 100 long, the second row is moved by -125
  // and so ends at -225, which is also excl_level. The offset of -650 puts the highest difference
  // at -250, one gap q below the last row.
  const int gl = Internal::Truncated(d / 30.0f);
  const int q = gl / 4;
  const int tick_level = -gl, row_step = -gl - q;
  const int excl_level = Internal::Truncated(-(static_cast<double>(nphase) * gl +
                                               static_cast<double>(nphase - 1) * q));
  const int offset =
      -Internal::Truncated(b + static_cast<float>(nphase) * static_cast<float>(gl + q));

  std::string names;
  for (int i = 1; i <= nphase; ++i) {
    std::string name = Trimmed(Data_Model::Phase(R, i).Phase_Title).substr(0, Phase_Name_Width);
    // Cutting the title may leave blanks at its end, hence the second trim.
    name = Trimmed(name);
    names += (i == 1 ? "" : "\\r") + name;
  }
  if (names.size() > Phase_Names_Width) names.resize(Phase_Names_Width);

  std::vector<std::vector<float>> ticks(static_cast<std::size_t>(nphase));
  for (int j = 1; j <= n_reflections; ++j) {
    const int phase = Profiles::Decode_Reflection(A.IREFS(j, p)).phase;
    // A reflection whose decoded phase is outside 1 to nphase gets no tick; without this test the
    // index would leave the vector.
    if (phase >= 1 && phase <= nphase)
      ticks[static_cast<std::size_t>(phase - 1)].push_back(Internal::Shown_Position(R, p, j, true));
  }

  // An empty wave still gets one blank line between BEGIN and END, so a phase without reflections
  // keeps the Phase and tik waves that the later commands name.
  const auto block = [&](const std::vector<std::string>& rows) {
    L("BEGIN");
    if (rows.empty()) L("");
    for (const std::string& r : rows) L(r);
    L("END");
  };

  L("IGOR");
  std::vector<std::string> rows;
  if (refines) {
    L("WAVES     " + xw + ",       Iobs,   Icalc,  Diff");
    for (int j = 1; j <= n; ++j)
      rows.push_back(Format_IO::Write("(f12.3,3f12.2)", A.TXV(j, p), A.Y(j, p), A.YC(j, p),
                                      diff[static_cast<std::size_t>(j - 1)]));
  } else {
    L("WAVES     " + xw + ",       Icalc");
    for (int j = 1; j <= n; ++j)
      rows.push_back(Format_IO::Write("(f12.3,f12.2)", A.TXV(j, p), A.YC(j, p)));
  }
  block(rows);
  for (int i = 1; i <= nphase; ++i) {
    L("WAVES     Phase" + k_text(i) + ", tik" + k_text(i));
    // rows still holds the profile or the ticks of the previous phase, so it has to be emptied
    // before it is filled again.
    rows.clear();
    for (float t : ticks[static_cast<std::size_t>(i - 1)])
      rows.push_back(Format_IO::Write("(f12.3,1x,i10)", t, tick_level));
    block(rows);
  }
  const int nex = std::clamp(pr.NEXCRG, 0, Data_Model::IEXCL);
  for (int k = 1; k <= nex; ++k) {
    L("WAVES Excrg" + k_text(k) + ", excl" + k_text(k));
    // Two points at one level span the region, cut to the plotted range: with Thmin at 10, a
    // region from 0 to 15 is drawn from 10 to 15.
    block({Format_IO::Write("(f12.2,1x,i10)", std::max(pr.Thmin, pr.Excl_Low[k]), excl_level),
           Format_IO::Write("(f12.2,1x,i10)", std::min(pr.Thmax, pr.Excl_High[k]), excl_level)});
  }
  L("X Silent 1");
  L("X DefaultFont Times");
  if (refines) {
    L("X Display Iobs, Icalc, Diff vs " + xw);
    L("X Modify mode(Iobs)=2, rgb(Iobs)=(0,0,0), rgb(Diff)=(3800,44400,4000)");
    L(Format_IO::Write("(a,f8.2,a,f8.2)", "X SetAxis bottom ", pr.Thmin, ", ", pr.Thmax));
    L("X Modify lsize(Iobs)=2");
    // Only the drawn trace is moved; the Diff wave itself keeps the plain differences.
    L(Format_IO::Write("(a,i7,a)", "X Modify offset(Diff)={0,", offset, "}"));
  } else {
    L("X Display Icalc vs " + xw);
  }
  L("X Modify wbRGB=(48483,64909,65535), gbRGB=(64612,65535,49415)");
  L("X Modify mirror(left)=2, mirror(bottom)=2");
  L("X Modify gfSize=12");
  for (int k = 1; k <= nex; ++k) {
    const std::string e = "excl" + k_text(k);
    L("X Append " + e + " vs Excrg" + k_text(k));
    L("X Modify mode(" + e + ")=7, hbFill(" + e + ")=4");
    L("X Modify rgb(" + e + ")=(6421,62320,64794)");
  }
  for (int i = 1; i <= nphase; ++i) {
    L("X Append tik" + k_text(i) + " vs Phase" + k_text(i));
    L("X Modify mode(tik" + k_text(i) + ")=1");
  }
  // The first row stays where it is, so the loop starts at 2; the third row moves by twice
  // row_step.
  for (int i = 2; i <= nphase; ++i)
    L(Format_IO::Write("(a,i6,a)", "X Modify offset(tik" + k_text(i) + ")={0,", (i - 1) * row_step,
                       "}"));
  const std::string code = Trimmed(Run_Services::Front_End().pcr_code);
  std::string box;
  // The escapes \Z09 and \Z12 set the font size, so the date is printed small and the text after
  // it returns to size 12.
  if (refines) {
    box = "Files: " + code + "\\rDate of fit: \\Z09 " + date + "/ " + time + "\\Z12\\r" + names +
          "\\rChi2 = " + Format_IO::Write("(f7.2)", pr.Agreement.All.Chi2);
  } else {
    box = "File:" + code +
          (g.IDUM != 0 ? "\\rPattern calculation: \\Z09 " : "   \\rPattern calculation: \\Z09 ") +
          date + "/ " + time +
          (g.IDUM != 0 ? "\\Z12\\rRandomized with Poisson noise\\r" : "\\Z12\\r") + names;
  }
  L("X TextBox /F=2/S=3/A=RT \"" + box + "\"");
  L("X Label left \"\\Z14Intensity\"");
  // The axis title follows the sign of JOBTYP while the wave name xw follows IXUNIT, so both
  // fields have to agree for the two to match.
  L(std::string("X Label bottom \"") +
    (pr.JOBTYP < 0 ? "\\Z14 TOF(in micro-seconds)" : "\\Z142-Theta (in degrees)") + "\"");
  L("X TileWindows/O=1/C");
  L("X ShowInfo");
  // rfind with position 0 tests for a leading "COMM" only. The blank after the keyword stays,
  // since only the right end is trimmed.
  const std::string title = g.Title.rfind("COMM", 0) == 0 ? g.Title.substr(4) : g.Title;
  L("X | Title of data set: " + Trimmed(title));
  L("X | Date of run: " + date + " / " + time);
  L("X Beep");
  L("X Beep");
  return out;
}

// The clock is read once and passed on, so the text box and the closing "Date of run" line show
// the same moment.
void Write_Igor_File(Data_Model::Engine_Records& R, int p, int n_reflections) {
  std::string date8, time10, date, time;
  Run_Services::Date_Time_Text(date8, time10);
  Internal::Plot_Date_Time(date8, time10, date, time);
  const int unit = Run_Services::Run_File_Unit(11);
  for (const std::string& line : Igor_Lines(R, p, n_reflections, date, time))
    File_Units::Write_Line(unit, line);
}

}  // namespace Pattern_Files
