// The QB3 (three layouts) and QF powder numor readers.
#include <string>

#include "orbx_raw_data_internal.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_text.h"

namespace ORBX_Raw_Data {

namespace {

using Internal::Block_Reader;
using Internal::Fail;
using Internal::Thousandth;
using Internal::Value;

constexpr int QB3_Fine_Step_Numor = 102577;  // numors from here on step 0.1 degree
constexpr int QF_Banks = 9;
constexpr int QF_Cells = 64;
constexpr int QF_Frame_Rows = 9;


enum class QB3_Layout { A, B, C };

}  // namespace

void Read_Numor_QB3(std::string_view file_name, Powder_Numor_Record& num) {
  Init_Powder_Numor(num);
  Numor_Error = false;
  std::vector<std::string> lines;
  if (!Internal::Read_Numor_Lines(file_name, "QB3", lines)) return;
  QB3_Layout layout;
  // The pattern must match in every entry. An unknown one returns at the end of this chain, so
  // layout always has a value further down.
  if (Block_Counts == std::array<int, Block_Kinds>{1, 2, 1, 2, 2, 0, 0})
    layout = QB3_Layout::A;
  else if (Block_Counts == std::array<int, Block_Kinds>{1, 2, 1, 1, 2, 0, 0})
    layout = QB3_Layout::B;
  else if (Block_Counts == std::array<int, Block_Kinds>{1, 2, 1, 2, 1, 0, 0})
    layout = QB3_Layout::C;
  else
    return Fail("This numor does not correspond with QB3 Format");
  Index_Numor_Blocks(lines, static_cast<int>(lines.size()));
  Block_Reader block{lines, file_name};
  num.scan_type = "2theta";
  num.n_frames = 1;
  if (!block.R(1, num.numor)) return;
  // Numor 102576 gets 0.2 and 102577 gets 0.1. Without an R block the numor is 0 and the step is
  // 0.2.
  num.scan[1] = num.numor < QB3_Fine_Step_Numor ? 0.2f : 0.1f;
  int n_chars = 0;
  std::string text;
  if (!block.A(1, n_chars, text)) return;
  if (n_chars > 0) Internal::Set_Header_Texts(text, num.instrument, num.header);
  if (!block.A(2, n_chars, text)) return;
  if (n_chars > 0) num.title = Internal::Field(text, Numor_Title_Width);
  if (!block.I(1)) return;
  if (N_Block_Ints > 0) {
    if (layout == QB3_Layout::A) {
      num.principal_angle = Value(Block_Ints, 4);
      num.n_angles = Value(Block_Ints, 5);
      num.calc_angle_type = Value(Block_Ints, 9);
      num.n_pixels = Value(Block_Ints, 24);
      for (int k = 0; k < 7; ++k) num.header_ints[static_cast<std::size_t>(k)] = Value(Block_Ints, 25 + k);
    } else {
      // In layouts B and C the cell count is not taken from the header; it follows later from the
      // length of the data block.
      num.header_ints[0] = Value(Block_Ints, 8);
    }
  }
  if (!block.F(1)) return;
  if (N_Block_Reals > 0) {
    num.wavelength = Value(Block_Reals, 18);
    // Layout C has monitor, time and scan start in the first three header reals. A and B take them
    // from their second block, except that the scan start of A is header real 7.
    if (layout == QB3_Layout::C) {
      for (int k = 0; k < 3; ++k) num.environment[static_cast<std::size_t>(k)] = Value(Block_Reals, 15 + k);
      num.scan[0] = Value(Block_Reals, 3);
      num.monitor = Value(Block_Reals, 1);
      num.time = Value(Block_Reals, 2);
    } else {
      const int n_env = layout == QB3_Layout::A ? 5 : 3;
      for (int k = 0; k < n_env; ++k) num.environment[static_cast<std::size_t>(k)] = Value(Block_Reals, 46 + k);
      if (layout == QB3_Layout::A) num.scan[0] = Value(Block_Reals, 7);
    }
  }
  if (layout == QB3_Layout::A) {
    const int n_pixels = std::max(num.n_pixels, 0);
    const int n_rows = std::max(num.n_angles + 4, 0);
    // Both sizes come from the header, so they are checked against the number of lines before any
    // table is sized by them.
    if (!Internal::Sizes_Fit(n_pixels, 1, lines.size(), 10) ||
        !Internal::Sizes_Fit(n_rows, 1, lines.size(), 5))
      return Internal::Fail_In_File(
          "The header of this QB3 numor names more cells or angles than it holds", file_name);
    num.counts.Assign(n_pixels, 1, 0.0f);
    num.frame_params.Assign(n_rows, 1, 0.0f);
    num.monitor = 0.0f;
    num.time = 0.0f;
    if (!block.F(2)) return;
    if (N_Block_Reals <= 0)
      return Fail("Problem reading Time, Monitor, Counts, Angles parameters in Numor: " +
                  std::to_string(num.numor));
    // More values than rows would be written past the table. Fewer are accepted: with one angle
    // there are five rows, and a block of three values leaves the last two at 0.
    if (N_Block_Reals > n_rows)
      return Internal::Fail_In_File(
          "The frame block of this QB3 numor holds more values than its angles (n_angles + 4)",
          file_name);
    for (int k = 1; k <= N_Block_Reals; ++k) {
      const float v = Value(Block_Reals, k);
      // Values 2 and 3 are stored as they stand; the others are scaled by Thousandth. Value k goes
      // to row index k - 1.
      num.frame_params(k - 1, 0) = (k == 2 || k == 3) ? v : v * Thousandth;
    }
    num.time = num.frame_params(0, 0);
    num.monitor = n_rows > 1 ? num.frame_params(1, 0) : 0.0f;
    // The frame values are already stored here, so a header-only read of layout A still gives time
    // and monitor, with the counts at 0.
    if (Header_Only) return;
    if (!block.I(2)) return;
    if (N_Block_Ints != num.n_pixels)
      return Fail("Problem reading Counts in in Numor: " + std::to_string(num.numor));
    for (int i = 1; i <= n_pixels; ++i) num.counts(i - 1, 0) = static_cast<float>(Value(Block_Ints, i));
  } else if (layout == QB3_Layout::B) {
    num.counts = {};
    if (!block.I(2)) return;
    const int n = N_Block_Ints;
    if (n <= 0) return;
    // The first three integers are monitor, time and scan start, and the rest are counts. A block
    // of 403 integers gives 400 cells, with integer 4 going to cell 0.
    num.n_pixels = n - 3;
    num.monitor = static_cast<float>(Value(Block_Ints, 1));
    num.time = static_cast<float>(Value(Block_Ints, 2)) * Thousandth;
    num.scan[0] = static_cast<float>(Value(Block_Ints, 3)) * Thousandth;
    // n_pixels is set before this return, so a header-only read still reports the cell count. A
    // block with no integers beyond the first three leaves the counts empty.
    if (Header_Only || num.n_pixels <= 0) return;
    num.counts.Assign(num.n_pixels, 1, 0.0f);
    for (int i = 1; i <= num.n_pixels; ++i) num.counts(i - 1, 0) = static_cast<float>(Value(Block_Ints, i + 3));
  } else {
    num.counts = {};
    if (!block.F(2)) return;
    const int n = N_Block_Reals;
    if (n <= 0) return;
    // Every real of this block is a count, with no leading values to skip, because layout C had
    // them in the header.
    num.n_pixels = n;
    if (Header_Only) return;
    num.counts.Assign(n, 1, 0.0f);
    for (int i = 1; i <= n; ++i) num.counts(i - 1, 0) = Value(Block_Reals, i);
  }
}

void Read_Numor_QF(std::string_view file_name, Powder_Numor_Record& num) {
  Init_Powder_Numor(num);
  Numor_Error = false;
  std::vector<std::string> lines;
  if (!Internal::Read_Numor_Lines(file_name, "QF", lines)) return;
  Index_Numor_Blocks(lines, static_cast<int>(lines.size()));
  Block_Reader block{lines, file_name};
  int n_chars = 0;
  std::string text;
  if (!block.A(1, n_chars, text)) return;
  if (ORBX_Text::Upper_Case_Copy(text.substr(0, 4)).find("QF") == std::string::npos)
    return Fail("This numor does not correspond with QF Format");
  num.n_frames = QF_Banks;
  num.n_pixels = QF_Cells;
  num.counts.Assign(QF_Cells, QF_Banks, 0.0f);
  num.frame_params.Assign(QF_Frame_Rows, QF_Banks, 0.0f);
  if (!block.R(1, num.numor)) return;
  // n_chars and text still belong to the first A block, as reading the R block does not touch
  // them. They must be used before the second A block replaces them.
  if (n_chars > 0) {
    Internal::Set_Header_Texts(text, num.instrument, num.header);
    num.instrument = ORBX_Text::Upper_Case_Copy(num.instrument);
  }
  if (!block.A(2, n_chars, text)) return;
  if (n_chars > 0) {
    const std::size_t t = text.find("Title");
    if (t != std::string::npos) {
      const std::size_t s = text.find("Subtitle");
      std::string_view part;
      // The title is kept only when "Subtitle" follows it. The test also keeps the unsigned length
      // s - t - 5 from wrapping. In "Title: Ni powder Subtitle:" t is 0 and s is 17, so part is
      // the 12 characters from the colon up to "Subtitle".
      if (s != std::string::npos && s > t + 5)
        part = std::string_view(text).substr(t + 5, s - t - 5);
      part = ORBX_Kit::Trim_Left(part);
      const std::size_t colon = part.find(':');
      if (colon != std::string_view::npos)
        num.title = Internal::Field(ORBX_Kit::Trim_Right(part.substr(colon + 1)), Numor_Title_Width);
    }
    num.scan_type = "2Theta";
  }
  if (!block.F(1)) return;
  if (N_Block_Reals > 0) {
    num.wavelength = Value(Block_Reals, 5);
    num.scan[0] = Value(Block_Reals, 12);
    num.monitor = Value(Block_Reals, 1);
    num.time = Value(Block_Reals, 2);
    // Only the column of the first bank is filled; the other eight stay 0. Time goes to row 0 and
    // monitor to row 1, though monitor comes first in the file.
    num.frame_params(0, 0) = Value(Block_Reals, 2);
    num.frame_params(1, 0) = Value(Block_Reals, 1);
    num.frame_params(2, 0) = Value(Block_Reals, 11);
    // Rows 4 to 9 come from reals 31 to 36, since r = 4 reads real 27 + 4.
    for (int r = 4; r <= QF_Frame_Rows; ++r) num.frame_params(r - 1, 0) = Value(Block_Reals, 27 + r);
  }
  if (!block.F(2)) return;
  if (N_Block_Reals > 0) {
    // The file's order is reversed in the record: real 1 goes to index 2 and real 3 to index 0.
    num.environment[2] = Value(Block_Reals, 1);
    num.environment[1] = Value(Block_Reals, 2);
    num.environment[0] = Value(Block_Reals, 3);
  }
  if (Header_Only) return;
  for (int b = 1; b <= QF_Banks; ++b) {
    if (!block.I(b)) return;
    if (N_Block_Ints != QF_Cells)
      return Fail("Problem reading Counts for Detector " + std::to_string(b) + " for QF Instrument");
    for (int i = 1; i <= QF_Cells; ++i) num.counts(i - 1, b - 1) = static_cast<float>(Value(Block_Ints, i));
  }
}

}  // namespace ORBX_Raw_Data
