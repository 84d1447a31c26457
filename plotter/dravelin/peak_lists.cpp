// The peak-list layouts.
#include "peak_lists.h"

#include <algorithm>

#include "text_math/format_io.h"
#include "text_math/kit_text.h"

namespace Dravelin {

namespace {

// Turns the shared peak table and the dialogs' answers into text lines for a free list and four
// indexing or search programs. Peaks() holds the one table that the picking code fills; the layout
// functions take a table by reference and return a vector of lines without writing a file. Preset
// functions supply starting values for the dialogs, and their results go back in through the input
// structs. Each layout builds its header from fixed-width formats, then calls Add_Peaks for the
// table rows. Since the formats are column based, argument order and field widths are part of the
// output.
std::string Trimmed(std::string_view s) { return std::string(ORBX_Kit::Trim(s)); }

// The peaks in table order, each as `format`.
void Add_Peaks(std::vector<std::string>& out, const Peak_Table& t, std::string_view format,
               bool position_only = false) {
  // The clamp keeps the loop inside the fixed arrays: a negative count gives no rows and 250 gives
  // 200.
  const int n = std::clamp(t.N_Peaks, 0, Max_Peaks);
  // The format must match the branch: one real field when position_only is set, otherwise three in
  // the order position, intensity, background.
  for (int k = 0; k < n; ++k)
    out.push_back(position_only ? Format_IO::Write(format, t.Peak_Pos[k])
                                : Format_IO::Write(format, t.Peak_Pos[k], t.Peak_Int[k], t.Peak_Bgr[k]));
}

}  // namespace

// The table is a function-local static, so every caller edits the same object and it is built on
// first use with no peaks.
Peak_Table& Peaks() {
  static Peak_Table t;
  return t;
}

std::string Peak_File_Date(const std::tm& w) {
  // std::tm counts months from 0 and years from 1900, hence the two offsets: mday 5, mon 0, year
  // 106 prints as " 5/ 1/2006".
  return Format_IO::Write("(i2,'/',i2,'/',i4,' at ',i2,':',i2,':',i2,' ')", w.tm_mday,
                          w.tm_mon + 1, w.tm_year + 1900, w.tm_hour, w.tm_min, w.tm_sec);
}

// Only types 3 and 4 depend on `ito`; type 1 and unknown types fall through to the caller's
// lambda1.
float Preset_Wavelength(int peak_type, float lambda1, bool ito) {
  switch (peak_type) {
    case 2: return 1.540599f;
    case 3: return ito ? 0.713540f : 0.709260f;
    case 4: return ito ? 1.792780f : 1.788920f;
    default: return lambda1;
  }
}

// A single wavelength is expressed as a doublet of equal lines with ratio 1.0, so the three-field
// wave line needs no special case.
std::array<float, 3> Dicvol_Wave_Line(int peak_type, float lambda1) {
  switch (peak_type) {
    case 2: return {1.540599f, 1.544390f, 0.5f};
    case 3: return {0.709260f, 0.713540f, 0.5f};
    case 4: return {1.788920f, 1.792850f, 0.5f};
    default: return {lambda1, lambda1, 1.0f};
  }
}

// Splits a title of the form "name CELL:... SPGR:..." into fields, with fixed defaults where a tag
// is absent. For "AB CELL:4 4 6 SPGR:P 4" the tags start at 3 and 14, so the cell is 6 characters
// from 8, "4 4 6 ", the space group is "P 4" and the title is "AB ".
Lumbrest_Input Lumbrest_Preset(std::string_view given, std::string_view scat_var, float lambda1) {
  const std::string title = Trimmed(given.substr(0, std::min<std::size_t>(given.size(), 200)));
  Lumbrest_Input in;
  // The search is case sensitive and takes the first occurrence; both tags are five characters
  // long, which is where the 5 in the offsets below comes from.
  const std::size_t spgr = title.find("SPGR:"), cell = title.find("CELL:");
  in.space_group = spgr != std::string::npos ? title.substr(spgr + 5) : " P";
  if (cell == std::string::npos) in.cell = "   5.5000  5.5000  6.0000   90.0   90.0   90.0";
  else if (spgr == std::string::npos) in.cell = title.substr(cell + 5, 60);
  else if (spgr > cell) in.cell = title.substr(cell + 5, spgr - cell - 5);
  in.title = cell != std::string::npos ? title.substr(0, cell) : title;
  // Any other scattering variable leaves the tolerance empty. Lumbrest_Lines tests the same two
  // strings and writes no tolerance line for the rest.
  if (scat_var == "2theta") in.tolerance = "  0.300 ";
  else if (scat_var == "TOF") in.tolerance = " 2000.00 ";
  in.k_range = "   0.0  0.5    0.0  0.5    0.0  0.5 ";
  in.divisions = "      100         100         100 ";
  // f14.5 pads on the left, so 1.5406 becomes "1.54060" only after trimming.
  in.wavelength = Trimmed(Format_IO::Write("(f14.5)", lambda1));
  return in;
}

std::vector<std::string> Free_Peak_Lines(const Peak_Table& t, std::string_view data_file,
                                         std::string_view instrument) {
  std::vector<std::string> out = {"! Data file : " + std::string(data_file),
                                  "! Format    : " + Trimmed(instrument),
                                  "! peak_position   peak_intensity    peak_background"};
  Add_Peaks(out, t, "(3f15.5)");
  return out;
}

std::vector<std::string> Lumbrest_Lines(const Peak_Table& t, const Lumbrest_Input& in,
                                        std::string_view scat_var, std::string_view x_space,
                                        std::string_view data_file, std::string_view date) {
  std::vector<std::string> out = {"! Input file for LUMBREST",
                                  "! created by Dravelin-2006:" + Trimmed(date),
                                  "! Data file : " + std::string(data_file),
                                  "TITLE " + Trimmed(in.title),
                                  "SPGR    " + Trimmed(in.space_group),
                                  "CELL    " + Trimmed(in.cell)};
  // An output value outside 1 to 3 writes no output keyword at all.
  if (in.output >= 1 && in.output <= 3)
    out.push_back(in.output == 1 ? "SHORT-OUTPUT" : in.output == 2 ? "LONG-OUTPUT" : "NO-OUTPUT");
  if (in.special_k) out.push_back("K_COMMENSURATE");
  // Wavelength and tolerance share one line, for example "CWTOL 1.54060  0.300"; the keyword
  // follows the scattering variable.
  const std::string tolerances = Trimmed(in.wavelength) + "  " + Trimmed(in.tolerance);
  if (scat_var == "2theta") out.push_back("CWTOL " + tolerances);
  else if (scat_var == "TOF") out.push_back("TOFTOL " + tolerances);
  out.push_back("K_RANGE " + Trimmed(in.k_range));
  out.push_back("K_DIV   " + Trimmed(in.divisions));
  out.push_back("! peak_position  peak_intensity  peak_background");
  // The list keyword follows the x axis of the plot, not scat_var, because the positions were
  // picked in that unit. "----" is treated as 2theta.
  const std::string space = Trimmed(x_space);
  const char* head = space == "2theta" || space == "----" ? "2THETA_LIST  "
                     : space == "TOF"                     ? "TOF_LIST  "
                     : space == "d-space"                 ? "D_LIST  "
                     : space == "q-space"                 ? "Q_LIST  "
                     : space == "s-space"                 ? "D*_LIST  "
                                                          : nullptr;
  // The count is right-justified in five columns after the keyword.
  if (head) out.push_back(head + Format_IO::Write("(i5)", t.N_Peaks));
  Add_Peaks(out, t, "(3f15.5)");
  return out;
}

std::vector<std::string> Dicvol_Lines(const Peak_Table& t, const Dicvol_Input& in,
                                      const std::array<float, 3>& wave, std::string_view file,
                                      std::string_view instrument, std::string_view date) {
  std::vector<std::string> out = {
      "# Input file for WDICVOL06", "# created by Dravelin-2006:" + Trimmed(date), "! DATA FILE: ",
      Trimmed(file), "! INSTRM: ", Trimmed(instrument),
      "! WAVE:" + Format_IO::Write("(3(1x,f8.5))", wave[0], wave[1], wave[2]),
      " " + Trimmed(ORBX_Kit::Cut_Text(in.title, 30))};
  const auto& s = in.systems;
  // The requested line count is capped at the peaks available: 20 requested with 14 peaks writes
  // 14. It limits only this number; the rows below still list the whole table.
  out.push_back(Format_IO::Write("(8(1x,i3),22x,a)", std::min(in.lines, t.N_Peaks), in.itype, s[0],
                                 s[1], s[2], s[3], s[4], s[5], "! N,ITYPE,JC,JT,JH,JO,JM,JTR"));
  // The trailing text names the fields of its own line, so a change to the argument order must be
  // made in the label too.
  out.push_back(Format_IO::Write("(3f6.1,2f9.1,2f6.1,6x,a)", in.amax, in.bmax, in.cmax, in.volmin,
                                 in.volmax, in.bemin, in.bemax,
                                 "! AMAX,BMAX,CMAX,VOLMIN,VOLMAX,BEMIN,BEMAX"));
  out.push_back(Format_IO::Write("(1x,f8.5,3(1x,f8.3),18x,a)", in.wave, in.weight, in.density,
                                 in.density_error, "! WAVE,POIMOL,DENS,DELDEN"));
  // The five i4 fields are the four options followed by a constant 2, which lands in the ISUP
  // column.
  out.push_back(Format_IO::Write(
      "(2(1x,f8.3),5i4,16x,a)", in.eps, in.fom, in.impurities, in.zero_search, in.zero_refinement,
      in.dicvol06, 2, "! EPS,FOM, N_IMP, ZERO_search, ZERO_refinement, DICVOL06_OPTION, ISUP"));
  Add_Peaks(out, t, "(f14.5,2f16.3)");
  return out;
}

std::vector<std::string> Ito_Lines(const Peak_Table& t, const Ito_Input& in) {
  const std::string title = Trimmed(ORBX_Kit::Cut_Text(in.title, 30));
  // The title line is written even when the title is blank, so the following lines keep their
  // places.
  std::vector<std::string> out = {title.empty() ? "ITO input parameters" : title};
  // A wavelength below 0.001 counts as not given, and the whole parameter line shrinks to "9".
  // Otherwise only in.wave varies in that line; the other columns are constants whose widths must
  // stay as they are.
  if (in.wave < 0.001f)
    out.push_back("9");
  else
    out.push_back(Format_IO::Write("(i1,a1,a1,i1,3i2,2f5.2,f10.5,i2,2i1,5i2)", 0, "0", " ", 4, 0,
                                   0, 0, 3.0f, 4.5f, in.wave, 0, 0, 0, 3, 6, 6, 6, 0));
  out.push_back(Format_IO::Write("(4f10.5)", in.zero, 4.0f, 14.0f, 0.0f));
  // This layout takes positions alone, one per line, with "0.0 " and "END" after the last one.
  Add_Peaks(out, t, "(f10.5)", true);
  out.push_back("0.0 ");
  out.push_back("END");
  return out;
}

std::vector<std::string> Treor_Lines(const Peak_Table& t, const Treor_Input& in) {
  const std::string title = Trimmed(ORBX_Kit::Cut_Text(in.title, 30));
  std::vector<std::string> out = {title.empty() ? "Treor input parameters" : title};
  Add_Peaks(out, t, "(3(2x,f12.5))");
  // Here the peaks come before the parameters, and a blank line separates the two.
  out.push_back(" ");
  // The dialog's spacing code is one lower than the CHOICE value: the default 2 (two-theta) writes
  // CHOICE=3.
  out.push_back(Format_IO::Write("(2x,'CHOICE=',i1,',')", in.spacing + 1));
  out.push_back(Format_IO::Write("(2x,'WAVE=',f8.5,',')", in.wave));
  // MONO is written only for a positive angle, so zero drops the keyword instead of writing 0.00.
  if (in.beta > 0) out.push_back(Format_IO::Write("(2x,'MONO=',f6.2,',')", in.beta));
  out.push_back(Format_IO::Write("(2x,'VOL=',f7.0,',')", in.volume));
  // An edge of 0.001 or less is replaced by 20, so CEM is always written, whereas MERIT below is
  // left out when fom is that small.
  out.push_back(Format_IO::Write("(2x,'CEM=',f5.0,',')", in.edge <= 0.001f ? 20.0f : in.edge));
  if (in.fom > 0.001f) out.push_back(Format_IO::Write("(2x,'MERIT=',f5.0,',')", in.fom));
  out.push_back("  END*");
  return out;
}

}  // namespace Dravelin
