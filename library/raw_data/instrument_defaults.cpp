// The built-in instruments, the listing of the current instrument (readable,
// or as the keyword lines of an instrument definition file), and the update
// of the wavelength and UB matrix in an instrument definition file.
#include <string>
#include <vector>

#include "orbx_raw_data_internal.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_text.h"

namespace ORBX_Raw_Data {

namespace {

using Internal::Fail;
using Internal::Fail_Naming;

// The test is case-sensitive and finds the word anywhere in the geometry name: "Laue" passes,
// "LAUE" does not.
bool Is_Laue(const Instrument_Definition& I) { return I.geom.find("Laue") != std::string::npos; }

std::string Padded(const std::string& s, std::size_t width) { return ORBX_Kit::Padded_To_Width(s, width); }

template <class... A>
std::string F(std::string_view format, const A&... a) {
  return Format_IO::Write(format, a...);
}

std::string Three(std::string_view format, const std::array<float, 3>& v) {
  return F(format, v[0], v[1], v[2]);
}

// The setting matrix of the current instrument: e1, e2, e3 as its columns.
Matrix3 Setting_Matrix() {
  const auto& I = Current_Instrm;
  Matrix3 s{};
  // Row r collects component r of the three vectors, which is what puts each vector into a column:
  // with e2 = {1, 0, 0} the 1 lands in s[0][1].
  for (std::size_t r = 0; r < 3; ++r) s[r] = {I.e1[r], I.e2[r], I.e3[r]};
  return s;
}

}  // namespace

// The presence of the laue argument selects the Laue instrument, its value is not read, and limits
// counts only in that case. The branches fill what differs between the two instruments, the lines
// after them what is common to both.
void Set_Default_Instrument(std::optional<bool> laue, std::optional<std::array<float, 2>> limits) {
  Instrument_Definition& I = Current_Instrm;
  I.det_offsets = {};
  I.disp_offsets = {};
  for (auto& l : I.disp_limits) l = {};
  for (auto& l : I.ang_limits) l = {};
  for (auto& n : I.ang_names) n.clear();
  for (auto& n : I.disp_names) n.clear();
  I.e1 = {1, 0, 0};
  I.e2 = {0, 1, 0};
  I.e3 = {0, 0, 1};
  const bool is_laue = laue.has_value();
  float wave = 0.71f;
  if (is_laue) {
    I.info = "Default Laue diffractrometer";
    I.name_inst = "LaueDiff";
    I.geom = "Laue";
    // The pair is taken as minimum, then maximum, and its order is not checked here.
    const std::array<float, 2> l = limits.value_or(std::array<float, 2>{0.7f, 5.5f});
    I.lambda_min = l[0];
    I.lambda_max = l[1];
    I.geom_code = 3;
    I.horiz_size = 256.0f;
    I.vert_size = 198.0f;
    I.horiz_pixels = 2560;
    I.vert_pixels = 1980;
    I.anode_gap = I.cathode_gap = 0.0f;
    I.ang_names[0] = "Gamma";
    I.ang_limits[0] = {2.0f, 175.0f};
    wave = 2.0f;
  } else {
    I.info = "Default 4-cercles diffractrometer";
    I.name_inst = "4C-Diff";
    I.geom = Internal::Field("4C-Diff High-Chi, Eulerian cradle", 15);
    I.geom_code = 2;
    I.horiz_size = I.vert_size = 64.0f;
    I.horiz_pixels = I.vert_pixels = 32;
    I.anode_gap = I.cathode_gap = 2.0f;
    I.ang_names[0] = "2Theta";
    I.ang_limits[0] = {2.0f, 130.0f};
  }
  I.dist_sdetr = 488.0f;
  I.bl_frame = "z-up";
  I.dist_units = "mm";
  I.angl_units = "deg";
  I.det_type = "Flat_rect";
  I.ipsd = 2;
  I.num_ang = 4;
  I.num_disp = 0;
  I.ang_names[1] = "Omega";
  I.ang_limits[1] = {1.0f, 49.0f};
  I.ang_names[2] = "Chi";
  I.ang_limits[2] = {77.0f, 202.0f};
  I.ang_names[3] = "Phi";
  I.ang_limits[3] = {-180.0f, 180.0f};
  // The table is sized by the pixel counts, so both branches must have set them by now: 32 by 32
  // gives 1024 efficiencies of one. The first index runs along the horizontal, the second along
  // the vertical.
  I.det_alphas.Assign(I.horiz_pixels, I.vert_pixels, 1.0f);
  // No setting matrix is passed, which matches the unit vectors e1, e2 and e3 set above. The
  // wavelength is 2.0 for the Laue instrument and 0.71 for the other.
  Set_UB_Setting_Matrices(wave, Default_UB);
  Current_Instrm_Set = true;
}

// The presence of keyword_form, not its value, selects the keyword lines; without it the readable
// listing is written. Both go to standard output when no unit is given.
void Write_Current_Instrm_Data(std::optional<int> unit, std::optional<bool> keyword_form) {
  const int u = unit.value_or(File_Units::Stdout_Unit);
  const auto line = [&](const std::string& text) { File_Units::Write_Line(u, text); };
  const Instrument_Definition& I = Current_Instrm;
  const UB_Orientation& O = Current_Orient;
  const bool laue = Is_Laue(I);
  // The capped counts bound the loops over the fixed motor arrays; the NUM_ANG and NUM_DISP lines
  // still show the stored counts.
  const int n_ang = std::min(I.num_ang, Max_Angular_Motors);
  const int n_disp = std::min(I.num_disp, Max_Displacement_Motors);
  if (keyword_form) {
    line("INFO " + Padded(I.info, 80));
    line("NAME " + Padded(I.name_inst, 12));
    // The code goes before the name because the reader takes the text up to the first blank as the
    // integer code and the rest as the name.
    line("GEOM " + F("(i3)", I.geom_code) + "  " + Padded(I.geom, 15));
    line("BLFR " + Padded(I.bl_frame, 6));
    line("DIST_UNITS " + Padded(I.dist_units, 4));
    line("ANGL_UNITS " + Padded(I.angl_units, 4));
    // The reader looks for the letters "ipsd" inside the detector type and takes the next word as
    // the number. Cutting the trailing blanks keeps this short: "Flat_rect" with ipsd 2 takes 18
    // characters of the 30-character field.
    line("DET_TYPE " + std::string(ORBX_Kit::Trim_Right(I.det_type)) + " ipsd " + F("(i3)", I.ipsd));
    line("DIST_DET " + F("(f8.3)", I.dist_sdetr));
    if (laue) {
      line("LAMBDA_MIN: " + F("(f8.3)", I.lambda_min));
      line("LAMBDA_MAX: " + F("(f8.3)", I.lambda_max));
    }
    line("DIM_XY " + F("(2f8.3,2i5)", I.horiz_size, I.vert_size, I.horiz_pixels, I.vert_pixels));
    line("GAPS_DET " + F("(2f8.4)", I.anode_gap, I.cathode_gap));
    line("WAVE " + F("(f8.5)", O.wave));
    if (!laue) {
      // The keyword stands alone on its line, as the reader takes the three rows from the lines
      // that follow.
      line("UBMAT");
      for (const auto& row : O.UB) line(Three("(3f14.9)", row));
    }
    // Nine numbers on one line, vector after vector, in the order in which the reader deals them
    // out again to e1, e2 and e3.
    line("SETTING " + Three("(3f6.1)", I.e1) + Three("(3f6.1)", I.e2) + Three("(3f6.1)", I.e3));
    // The counts must precede the limits blocks: the reader refuses ANG_LIMITS or DISP_LIMITS
    // while the matching count is still zero.
    line("NUM_ANG  " + F("(i4)", I.num_ang));
    line("NUM_DISP " + F("(i4)", I.num_disp));
    const auto motors = [&](const char* head, int n, const auto& names, const auto& limits,
                            const auto& offsets) {
      // A heading without motors would make the reader fail, so nothing at all is written for a
      // count of zero.
      if (n <= 0) return;
      line(head);
      for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i)
        line("      " + Padded(names[i], 12) + F("(2f8.2,f10.4)", limits[i][0], limits[i][1], offsets[i]));
    };
    motors("ANG_LIMITS", n_ang, I.ang_names, I.ang_limits, I.ang_offsets);
    motors("DISP_LIMITS", n_disp, I.disp_names, I.disp_limits, I.disp_offsets);
    line("DET_OFF " + Three("(3f10.4)", I.det_offsets));
    // The table is listed for detectors of at most 512 pixels a side, and only if it is large
    // enough to be indexed by the pixel counts. When it is left out, the reader fills in ones for
    // a geometry that is not Laue.
    if (!laue && I.vert_pixels <= 512 && I.horiz_pixels <= 512 &&
        I.det_alphas.rows() >= I.horiz_pixels && I.det_alphas.cols() >= I.vert_pixels) {
      line("DET_ALPHAS");
      // Each vertical row starts on a new line and runs over lines of ten
      // values: the reader takes lines of at most 120 characters.
      for (int j = 0; j < I.vert_pixels; ++j) {
        std::string text;
        for (int k = 0; k < I.horiz_pixels; ++k) {
          text += F("(f8.4)", I.det_alphas(k, j));
          // A row of 32 pixels gives three lines of ten values and one of two; ten values of width
          // 8 take 80 characters. The second condition writes out the incomplete last line.
          if ((k + 1) % 10 == 0 || k + 1 == I.horiz_pixels) {
            line(text);
            text.clear();
          }
        }
      }
    }
    return;
  }
  const std::string dashes = " " + std::string(75, '-');
  line(dashes);
  line(" ---   INFORMATION ABOUT THE CURRENT INSTRUMENT AND ORIENTATION MATRIX   ---");
  line(dashes);
  line(" ");
  line("        INFO: " + Padded(I.info, 80));
  line("        NAME: " + Padded(I.name_inst, 12));
  line("        GEOM: " + Padded(I.geom, 15));
  line("    BL_FRAME: " + Padded(I.bl_frame, 6));
  line("  DIST_UNITS: " + Padded(I.dist_units, 4));
  line("  ANGL_UNITS: " + Padded(I.angl_units, 4));
  line("    DET_TYPE: " + Padded(I.det_type, 30));
  const std::string du = " " + Padded(I.dist_units, 4);
  line("  DIST_SDETR: " + F("(f8.3)", I.dist_sdetr) + du);
  if (laue) {
    line("  LAMBDA_MIN: " + F("(f8.3)", I.lambda_min) + " Angstroms");
    line("  LAMBDA_MAX: " + F("(f8.3)", I.lambda_max) + " Angstroms");
  }
  line("  HORIZ_SIZE: " + F("(f8.3)", I.horiz_size) + du);
  line("   VERT_SIZE: " + F("(f8.3)", I.vert_size) + du);
  line("   ANODE_GAP: " + F("(f8.3)", I.anode_gap) + du);
  line(" CATHODE_GAP: " + F("(f8.3)", I.cathode_gap) + du);
  line("  HORIZ_PXEL: " + F("(i5)", I.horiz_pixels));
  line("   VERT_PXEL: " + F("(i5)", I.vert_pixels));
  if (I.num_ang > 0) {
    line("  NUMBER_ANG: " + F("(i5)", I.num_ang));
    line("  Names of Angular Motors, Limits (Min-Max) and Offsets:   ");
    for (std::size_t i = 0; i < static_cast<std::size_t>(n_ang); ++i)
      line("         " + Padded(I.ang_names[i], 12) +
           F("(3f9.3)", I.ang_limits[i][0], I.ang_limits[i][1], I.ang_offsets[i]));
  }
  if (I.num_disp > 0) {
    line("  NUMBER_DISP: " + F("(i5)", I.num_disp));
    line("  Names of Displacement Motors, Limits (Min-Max) and Offsets:   ");
    for (std::size_t i = 0; i < static_cast<std::size_t>(n_disp); ++i)
      line("         " + Padded(I.disp_names[i], 12) +
           F("(3f9.3)", I.disp_limits[i][0], I.disp_limits[i][1], I.disp_offsets[i]));
  }
  line("  DET_OFFSET: " + Three("(3f8.2)", I.det_offsets));
  line("   e1_COMPNT: " + Three("(3f8.3)", I.e1));
  line("   e2_COMPNT: " + Three("(3f8.3)", I.e2));
  line("   e3_COMPNT: " + Three("(3f8.3)", I.e3));
  line(" ");
  line("       ORIENTATION MATRIX  UB                       INVERSE OF UB-MATRIX");
  line(dashes);
  line(" ");
  // Row i of UB and row i of its inverse share a line, UB on the left.
  for (std::size_t i = 0; i < 3; ++i)
    line("  " + Three("(3f11.6)", O.UB[i]) + "        " + Three("(3f11.5)", O.UBinv[i]));
  line(" ");
  if (!laue) line("  WAVELENGTH:" + F("(f8.4)", O.wave) + " angstroms");
}

// The file is read whole, the WAVE line and the UBMAT rows are replaced in memory, the current
// orientation is set to match, and the file is written back. An instrument must be current, since
// its e1, e2 and e3 give the setting matrix.
void Update_Current_Instrm_UB(std::string_view file_name, const Matrix3& ub, float wavelength) {
  if (!Current_Instrm_Set)
    return Fail(" Current Instrument not set! (call subroutine: Read_Current_Instrm) ");
  const std::string name(ORBX_Kit::Trim_Right(file_name));
  int n = 0;
  ORBX_Text::Count_File_Lines(name, n);
  if (n < 1) return Fail_Naming("Error opening the file: ", name, " => ZERO lines found!");
  std::vector<std::string> lines;
  {
    const int unit = File_Units::Open_For_Reading(name);
    if (unit < 0) return Fail_Naming("Error opening the file: ", name);
    std::string l;
    while (File_Units::Read_Line(unit, l) == 0) lines.push_back(l);
    File_Units::Close(unit);
  }
  // The latest WAVE and UBMAT lines, looked at as the reader does, up to
  // the line at which both have been seen.
  std::size_t wave_at = lines.size(), ub_at = lines.size();
  // An index equal to lines.size() means "not found yet". Until both are found a repeated keyword
  // moves its index on: WAVE at 3 and 7 with UBMAT at 9 gives 7 and 9.
  for (std::size_t i = 0; i < lines.size() && (wave_at == lines.size() || ub_at == lines.size()); ++i) {
    const std::string l(ORBX_Kit::Trim(std::string(ORBX_Kit::Cut_To_Width(lines[i], 120))));
    if (l.empty() || l[0] == '!' || l[0] == '#') continue;
    // The whole first word is compared, so WAVE_LIMITS is not taken for WAVE, and lower case is
    // accepted. A line without a blank is a keyword as a whole.
    const std::string key = ORBX_Text::Upper_Case_Copy(l.substr(0, l.find(' ')));
    if (key == "WAVE") wave_at = i;
    if (key == "UBMAT") ub_at = i;
  }
  // A file without the lines to replace is left as it is.
  if (wave_at == lines.size() || ub_at == lines.size() || ub_at + 3 >= lines.size())
    return Fail_Naming("Error updating the file: ", name,
                       ", no WAVE line or no UBMAT block of three rows");
  // The backup takes the lines before any of them is changed, and a failure here returns with the
  // file and the current orientation untouched.
  if (!File_Units::Write_Replacing(name + ".bak", lines))
    return Fail_Naming("Error opening the backup file: ", name + ".bak");
  const std::string wave_line(ORBX_Kit::Trim_Left(lines[wave_at]));
  // The keyword keeps its spelling, but leading blanks and whatever followed it are dropped: "
  // wave 1.5 old" with 0.71 becomes "wave" and the number in a field of ten.
  lines[wave_at] = wave_line.substr(0, wave_line.find(' ')) + " " + F("(f10.5)", wavelength);
  // The check above guarantees these three lines: UBMAT at index 5 needs a file of at least 9
  // lines. The matrix goes in as given, without the setting matrix, because the reader multiplies
  // by the SETTING vectors itself.
  for (std::size_t r = 0; r < 3; ++r) lines[ub_at + 1 + r] = Three("(3f12.7)", ub[r]);
  // The flag is cleared to see the outcome of this one call, then joined with its earlier state,
  // so that an error from before the call is not lost.
  const bool earlier = Numor_Error;
  Numor_Error = false;
  Set_UB_Setting_Matrices(wavelength, ub, Setting_Matrix());
  const bool singular = Numor_Error;
  Numor_Error = earlier || singular;
  // The file is rewritten also after a singular matrix (its message stays).
  if (!File_Units::Write_Replacing(name, lines)) Fail_Naming("Error updating the file: ", name);
}

}  // namespace ORBX_Raw_Data
