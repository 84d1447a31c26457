// The report of a test: the lines of the Info Window and of <code>.spg.
#include <string>

#include "calculators/veskor/veskor.h"
#include "symmetry/orbx_group_tables.h"
#include "text_math/format_io.h"
#include "text_math/orbx_text.h"
#include "veskor_internal.h"

namespace Veskor::Report {

namespace {

// Composes the report of a test as two lists of lines, one for the window and one for the file,
// without writing either out. Lines are only appended, so Header, then one Reflection call for
// each listed reflection, then Summary must run in that order. Summary prints the finished counts
// and the ranked candidates, and gets each candidate's row from Setting_Line.
const char* const Dashes =
    "   ----------------------------------------------------------------------- ";
const char* const Rule =
    "     ---------------------------------------------------------------------";

std::vector<std::string> Banner() {
  return {Dashes,
          "     PROGRAM VESKOR: attempt to select the possible space groups from ",
          "                          an experimental Powder Diffraction Pattern       ",
          "                          or a single crystal list of structure factors    ",
          Dashes,
          "             Version 0.01, built on the crystallographic library Orbelix",
          Dashes};
}

void Both(Test_Result& r, const std::string& line) {
  r.window_lines.push_back(line);
  r.file_lines.push_back(line);
}

}  // namespace

void Header(const Veskor_Settings& s, const System_Range& sys, Test_Result& r) {
  r.window_lines.push_back("    ");
  for (const auto& l : Banner()) Both(r, l);
  Both(r, "    ");
  Both(r, "   Conditions: ");
  // The name is the one Test_Space_Groups has completed, with .hkl added where it applies.
  Both(r, "                Input hkl-file      : " + Internal::Trim(s.reflections_file));
  Both(r, "                Crystal System      : " + ORBX_Kit::Padded_To_Width(sys.name, 12));
  Both(r, std::string("                Check centred cells?: ") + s.centred_answer);
  // The angle and the width factor limit and judge powder peaks only, so other runs do not show
  // them.
  if (s.powder) {
    Both(r, "                Maximum angle       : " + Format_IO::Write("(f8.4)", s.maximum_angle));
    Both(r, "                Number of FWHMs     : " + Format_IO::Write("(f8.4)", s.fwhm_factor));
  }
  Both(r, "                Threshold in %      : " + Format_IO::Write("(f8.2)", s.threshold));
  Both(r, "    ");
  // For powder data the title comes from the first line of the reflections file, so the reader
  // must have run before this.
  Both(r, " => Title of the hkl file: " + Internal::Trim(s.title));
  r.file_lines.push_back("");
  r.window_lines.push_back("    ");
  // The list and its heading go to the file alone, as Reflection adds nothing to the window.
  r.file_lines.push_back(" => List of read reflections:");
  r.file_lines.push_back("");
  // The index letters stand over the last digits of the indices: 4 blanks and fields of 4 put them
  // in columns 8, 12 and 16. A change of the formats in Reflection needs one here too.
  r.file_lines.push_back(
      s.powder ? "       h   k   l   Intensity       Sigma      2theta       FWHM  Good?"
               : "       h   k   l   Intensity       Sigma    Goodness(1: good) ");
}

void Reflection(const Observed_Reflection_Set::Reflection& x, bool powder, Test_Result& r) {
  if (powder)
    r.file_lines.push_back("    " + Format_IO::Write("(3i4,4f12.4,i4)", x.hkl, x.intensity, x.sigma,
                                                     x.two_theta, x.fwhm,
                                                     static_cast<int>(x.goodness)));
  else
    r.file_lines.push_back("    " + Format_IO::Write("(3i4,2f12.4,i4)", x.hkl, x.intensity, x.sigma,
                                                     static_cast<int>(x.goodness)));
}

void Summary(bool powder, Test_Result& r) {
  r.window_lines.push_back("   ");
  r.file_lines.push_back("");
  Both(r,
       " => Number of good reflections  : " + Format_IO::Write("(i5)", r.reflections.good_count));
  Both(r, "    Maximum intensity           : " +
              Format_IO::Write("(f12.4)", r.reflections.maximum_intensity));
  // This is the threshold's share of the maximum: 2 percent of 5000 gives 100.
  Both(r, "    Minimum (for observed)      : " + Format_IO::Write("(f12.4)", r.minimum));
  // Counts the whole range of the system, including settings passed over for their centring or
  // metric: monoclinic, 162 - 15 + 1, gives 148.
  Both(r, "    Number of Space Group tested: " + Format_IO::Write("(i3)", r.tested));
  if (r.not_kept > 0)
    Both(r, "    Not fitting the cell metric : " + Format_IO::Write("(i3)", r.not_kept));
  r.window_lines.push_back("   ");
  r.file_lines.push_back("");
  Both(r, " => LIST OF POSSIBLE SPACE GROUPS, a total of " +
              Format_IO::Write("(i3)", static_cast<int>(r.accepted.size())) +
              " groups are possible");
  Both(r, Rule);
  Both(r, powder ? "     Number(IT)      Hermann-Mauguin Symbol     Hall Symbol         Merit  "
                   "Absences Outliers"
                 : "     Number(IT)      Hermann-Mauguin Symbol     Hall Symbol       Absences "
                   "Outliers");
  Both(r, Rule);
  // The candidates arrive ranked and are printed in that order.
  for (const auto& c : r.accepted) Both(r, Setting_Line(c, powder, r.reflections));
}

}  // namespace Veskor::Report

namespace Veskor {

std::string Setting_Line(const Candidate& c, bool powder, const Observed_Reflection_Set& set) {
  // Positions count from 1, so 0 is not valid, and the table must have been filled before the
  // call.
  const auto& row = ORBX_Group_Tables::SpaceGroup_Settings_Table()[c.table_position - 1];
  std::string hm = Internal::Trim(row.HM_Symbol);
  // The lattice letter stays as it is and the rest goes to lower case: P 21/C becomes P 21/c.
  if (hm.size() > 1) hm = hm.substr(0, 1) + ORBX_Text::Lower_Case_Copy(hm.substr(1));
  std::string line = Format_IO::Write("(i10)", row.SG_Number) + std::string(19, ' ') +
                     ORBX_Kit::Padded_To_Width(hm, 12) + std::string(10, ' ') +
                     ORBX_Kit::Padded_To_Width(row.Hall_Symbol, 15);
  // Merit is set for powder data only, as the largest peak count among the accepted settings over
  // this one's: 40 against 20 gives 2.00.
  if (powder)
    line += Format_IO::Write("(f8.2,i10)", c.merit, c.absences);
  else
    line += Format_IO::Write("(i8)", c.absences);
  // An accepted setting has no outlier with powder data and at most one otherwise. The index of
  // that one refers to the set the test was run on, so the same set must be passed here.
  line += Format_IO::Write("(i9)", c.outliers);
  // The reflection observed against the setting's absences.
  if (c.outlier >= 0 && c.outlier < static_cast<int>(set.refl.size()))
    line +=
        "  against" + Format_IO::Write("(3i4)", set.refl[static_cast<std::size_t>(c.outlier)].hkl);
  return line;
}

}  // namespace Veskor
