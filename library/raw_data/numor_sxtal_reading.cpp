// Single-crystal numor reading: the dispatcher by instrument, the header
// every single-crystal numor shares, and the whole-file readers of QH, QJ2
// and QL4.
#include <algorithm>
#include <string>

#include "orbx_raw_data_internal.h"
#include "text_math/kit_text.h"

namespace ORBX_Raw_Data {

namespace Internal {

bool Block_Present(Block_Kind kind, int occurrence, std::string_view file_name) {
  if (Block_First_Line(kind, occurrence) != 0) return true;
  Fail_In_File(std::string(" The numor has no block ") + Block_Letters[static_cast<std::size_t>(kind)] +
                   " number " + std::to_string(occurrence),
               file_name);
  return false;
}

std::string Frame_Values_Message(int frame, int numor) {
  return "Problem reading Time, Monitor, Counts, Angles parameters in the Frame: " +
         Frame_Text(frame) + ", Numor:" + Numor_Digits(numor);
}

namespace {

constexpr int Header_Ints_Needed = 31;
constexpr int Header_Reals_Needed = 50;

bool Table_Long_Enough(char kind, int held, int needed, std::string_view file_name) {
  if (held <= 0 || held >= needed) return true;
  Fail_In_File(std::string(" The header block ") + kind + " holds " + std::to_string(held) +
                   " values, " + std::to_string(needed) + " needed",
               file_name);
  return false;
}

}  // namespace

bool Read_SXTAL_Header(Block_Reader& block, SXTAL_Numor_Record& num, const SXTAL_Header& rules) {
  const std::string_view file = block.file_name;
  if (!Block_Present(Block_Kind::R, 1, file) || !block.R(1, num.numor)) return false;
  int n_chars = 0;
  std::string text;
  if (!block.A(1, n_chars, text)) return false;
  if (n_chars >= 1) Set_Header_Texts(text, num.instrument, num.header);
  if (!Block_Present(Block_Kind::A, 2, file) || !block.A(2, n_chars, text)) return false;
  if (n_chars >= 1) {
    num.title = Field(text, Numor_Title_Width);
    num.scan_type = Field(text.substr(72, 8), Numor_Scan_Type_Width);
    if (num.scan_type.empty() && rules.blank_scan_is_q) num.scan_type = "q-scan";
  }
  if (!Block_Present(Block_Kind::I, 1, file) || !block.I(1)) return false;
  if (N_Block_Ints >= 1) {
    if (!Table_Long_Enough('I', N_Block_Ints, Header_Ints_Needed, file)) return false;
    if (rules.area_detector_only && Value(Block_Ints, 2) != 2) {
      Fail("This numor was made using Point detector in the " + std::string(rules.code) +
           " Instrument");
      return false;
    }
    num.principal_angle = Value(Block_Ints, 4);
    num.n_angles = Value(Block_Ints, 5);
    num.n_frames = Value(Block_Ints, 7);
    num.calc_angle_type = Value(Block_Ints, 9);
    num.n_pixels = Value(Block_Ints, 24);
    for (int k = 0; k < 7; ++k)
      num.header_ints[static_cast<std::size_t>(k)] = Value(Block_Ints, 25 + k);
  }
  if (!Block_Present(Block_Kind::F, 1, file) || !block.F(1)) return false;
  if (N_Block_Reals >= 1) {
    if (!Table_Long_Enough('F', N_Block_Reals, Header_Reals_Needed, file)) return false;
    const auto v = [](int k) { return Value(Block_Reals, k); };
    for (int k = 0; k < 3; ++k) {
      const std::size_t i = static_cast<std::size_t>(k);
      num.hkl_min[i] = v(1 + k);
      num.hkl_max[i] = v(22 + k);
      num.delta_hkl[i] = v(25 + k);
      num.scan[i] = v(36 + k);
      for (int c = 0; c < 3; ++c) num.ub[i][static_cast<std::size_t>(c)] = v(9 + 3 * k + c);
    }
    for (int k = 0; k < 5; ++k) {
      num.angles[static_cast<std::size_t>(k)] = v(4 + k);
      num.environment[static_cast<std::size_t>(k)] = v(46 + k);
    }
    num.wavelength = v(18);
    num.aux_value = v(30);
    num.preset = v(39);
    num.coupling_factor = v(43);
  }
  return true;
}

void Store_Frame_Values(SXTAL_Numor_Record& num, int column) {
  const int rows = std::min(N_Block_Reals, num.frame_params.rows());
  for (int k = 1; k <= rows; ++k) {
    const float x = Value(Block_Reals, k);
    num.frame_params(k - 1, column) = (k == 2 || k == 3) ? x : x * Thousandth;
  }
}

bool Store_Frame_Counts(SXTAL_Numor_Record& num, int frame, int column) {
  if (N_Block_Ints != num.n_pixels) {
    Fail("Problem reading Counts in the Frame: " + Frame_Text(frame));
    return false;
  }
  for (int k = 1; k <= num.n_pixels; ++k)
    num.counts(k - 1, column) = static_cast<float>(Value(Block_Ints, k));
  return true;
}

}  // namespace Internal

namespace {

using Internal::Block_Present;
using Internal::Block_Reader;
using Internal::Fail;

// How the three whole-file readers differ.
struct Whole_Reader {
  std::string_view code;
  bool area_detector_only;  // value 2 of I block 1 must be 2
  bool exact_frames;        // every frame holds exactly n_angles + 3 values
};

void Read_Whole_SXTAL(std::string_view file_name, SXTAL_Numor_Record& num, const Whole_Reader& r) {
  Init_SXTAL_Numor(num);
  Numor_Error = false;
  std::vector<std::string> lines;
  if (!Internal::Read_Numor_Lines(file_name, r.code, lines)) return;
  Index_Numor_Blocks(lines, static_cast<int>(lines.size()));
  Block_Reader block{lines, file_name};
  int n_chars = 0;
  std::string text;
  if (!block.A(1, n_chars, text)) return;
  if (text.substr(0, 4).find(r.code) == std::string::npos)
    return Fail("This numor does not correspond with " + std::string(r.code) + " Format");
  if (!Internal::Read_SXTAL_Header(block, num, {r.code, r.area_detector_only, true})) return;
  if (Header_Only) return;
  const int n_pixels = std::max(num.n_pixels, 0);
  const int n_frames = std::max(num.n_frames, 0);
  const int n_rows = std::max(num.n_angles + 3, 0);
  // A header that names more frames, pixels or angles than the file can
  // hold is refused before the tables are sized by it (tables of a few
  // million values are sized as asked: a file cut short then names the
  // block it lacks).
  const std::size_t room = std::max<std::size_t>(lines.size(), std::size_t{1} << 19);
  if (static_cast<std::size_t>(n_frames) > lines.size() ||
      !Internal::Sizes_Fit(n_pixels, n_frames, room, 10) ||
      !Internal::Sizes_Fit(n_rows, n_frames, room, 5))
    return Internal::Fail_In_File(" The header of this " + std::string(r.code) +
                                      " numor names more frames or pixels than it holds",
                                  file_name);
  num.counts.Assign(n_pixels, n_frames, 0.0f);
  num.frame_params.Assign(n_rows, n_frames, 0.0f);
  bool multi_angle = false;
  for (int f = 1; f <= n_frames; ++f) {
    if (!Block_Present(Block_Kind::F, f + 1, file_name) || !block.F(f + 1)) return;
    const int v = N_Block_Reals;
    const bool refused = r.exact_frames ? v != num.n_angles + 3 : (v >= 1 && v <= 3);
    if (refused) return Fail(Internal::Frame_Values_Message(f, num.numor));
    if (v >= 4) {
      Internal::Store_Frame_Values(num, f - 1);
      if (v >= 6 && !r.exact_frames) multi_angle = true;
    }
    if (!Block_Present(Block_Kind::I, f + 1, file_name) || !block.I(f + 1)) return;
    if (!Internal::Store_Frame_Counts(num, f, f - 1)) return;
  }
  if (multi_angle) num.scan_type = "q-scan";
}

}  // namespace

void Read_Numor_QH(std::string_view file_name, SXTAL_Numor_Record& num) {
  Read_Whole_SXTAL(file_name, num, {"QH", false, false});
}

void Read_Numor_QJ2(std::string_view file_name, SXTAL_Numor_Record& num) {
  Read_Whole_SXTAL(file_name, num, {"QJ2", true, false});
}

void Read_Numor_QL4(std::string_view file_name, SXTAL_Numor_Record& num) {
  Read_Whole_SXTAL(file_name, num, {"QL4", true, true});
}

void Read_SXTAL_Numor(std::string_view file_name, std::string_view instrument,
                      SXTAL_Numor_Record& num, std::optional<bool> header_only,
                      std::optional<std::vector<int>> frames) {
  Reset_Error_Numor();
  Internal::Dispatch_Numor(file_name, instrument, header_only, "SXTAL",
                           [&](std::string_view code, const std::string& path) {
                             if (code == "QH") Read_Numor_QH(path, num);
                             else if (code == "QJ2") Read_Numor_QJ2(path, num);
                             else if (code == "QL4") Read_Numor_QL4(path, num);
                             else if (code == "QM8") Read_Numor_QM8(path, num, std::move(frames));
                             else return false;
                             return true;
                           });
}

}  // namespace ORBX_Raw_Data
