// Powder numor reading: the dispatcher by instrument, the reading of a
// numor file into lines, the block helpers of the instrument readers, and
// the QA7 and QC9 readers.
#include <cstdio>
#include <string>

#include "orbx_raw_data_internal.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_text.h"

namespace ORBX_Raw_Data {

namespace Internal {

// The number is padded on the right to five columns and then trimmed, so 7 comes out as "7" and a
// number longer than five digits is not cut. The string is built from the local buffer before that
// buffer goes.
std::string Frame_Text(int f) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%-5d", f);
  return std::string(ORBX_Kit::Trim_Right(buffer));
}

std::string Numor_Digits(int numor) {
  // Six digits are all the format has room for: 42 gives "000042", while -1 or 1000000 gives six
  // asterisks, so the text keeps its width.
  if (numor < 0 || numor > 999999) return "******";
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%06d", numor);
  return buffer;
}

std::string Instrument_Code(std::string_view instrument) {
  // Leading blanks go first, since they would otherwise use up the four characters taken for the
  // code. Upper case matters because the dispatcher compares the code with capital names such as
  // "QA7".
  return Field(ORBX_Text::Upper_Case_Copy(ORBX_Kit::Trim_Left(instrument)), 4);
}

// The callback returns false only to say that it does not know the code. A reader that fails
// reports through the shared Numor_Error state instead, so the caller has to look there after this
// returns.
void Dispatch_Numor(std::string_view file_name, std::string_view instrument,
                    std::optional<bool> header_only, std::string_view kind,
                    const std::function<bool(std::string_view, const std::string&)>& read) {
  // A blank file name or instrument ends the call without reporting an error here; the record
  // stays as its caller initialised it.
  if (ORBX_Kit::Is_Blank(file_name) || ORBX_Kit::Is_Blank(instrument)) return;
  const std::string code = Instrument_Code(instrument);
  // This test comes before Header_Only is raised, so a refused file cannot leave the flag on for
  // the next read.
  if (Refused_As_Compressed(file_name)) return;
  // An absent or false argument does not clear Header_Only. If the flag was already set before the
  // call, it stays in force for the reader and afterwards.
  const bool header = header_only.value_or(false);
  if (header) Header_Only = true;
  if (!read(code, std::string(ORBX_Kit::Trim_Right(file_name))))
    Fail(" Not Implemented for the " + std::string(kind) + " Instrument name: " +
         std::string(ORBX_Kit::Trim_Right(instrument)));
  if (header) Header_Only = false;
}

// True means refused, with the error already reported, so the caller only has to return.
bool Refused_As_Compressed(std::string_view file_name) {
  // Directories are separated by "/": only the file's own name counts.
  const std::string_view name = ORBX_Kit::Trim_Right(file_name);
  const std::size_t slash = name.rfind('/');
  const std::string_view base = slash == std::string_view::npos ? name : name.substr(slash + 1);
  // The match is case-sensitive and may fall anywhere in the base name. "run.Z/012345" is accepted
  // because its base is "012345", while "run/012345.Z" is refused.
  if (base.find(".Z") == std::string_view::npos) return false;
  Fail(" Numor file is compressed. Please uncompress the numor before to use this routine");
  return true;
}

// On success every line has the same width and Block_Counts describes the file, but the blocks are
// not indexed yet. A reader must call Index_Numor_Blocks before it uses a Block_Reader.
bool Read_Numor_Lines(std::string_view file_name, std::string_view code,
                      std::vector<std::string>& lines, std::string_view numor_word) {
  const auto problem = [&] {
    Fail_Naming(std::string(" Problems trying to read the ") + std::string(numor_word) + " for " +
                    std::string(code) + " Instrument in file ",
                ORBX_Kit::Trim_Right(file_name));
    return false;
  };
  int n = 0;
  ORBX_Text::Count_File_Lines(file_name, n);
  if (n < 1) return problem();
  lines.clear();
  ORBX_Text::Read_Text_File_Lines(file_name, n, lines);
  if (ORBX_Text::Text_Error_Flag || static_cast<int>(lines.size()) < n) {
    // The text module's flag is lowered because the failure is passed on as a numor error; left
    // up, it would outlast the read it belongs to.
    ORBX_Text::Text_Error_Flag = false;
    return problem();
  }
  lines.resize(static_cast<std::size_t>(n));
  for (std::string& line : lines) line = ORBX_Kit::Padded_To_Width(line, Numor_Line_Width);
  // This fills Block_Counts, which the QA7 and QB3 readers compare with their known patterns as
  // soon as this function returns.
  Count_Numor_Blocks(lines, n);
  return true;
}

namespace {

// The block reader's failure, told with the file it came from.
bool Checked(std::string_view file_name) {
  // Numor_Error is shared and not cleared here, so a flag left from an earlier read would fail the
  // next block. This is why each reader lowers it before its first block.
  if (!Numor_Error) return true;
  Fail_In_File(Numor_Error_Message, file_name);
  return false;
}

// A value block that ends before its values do is a truncated file (the
// block reader itself leaves the missing values at 0).
bool Complete(int first, int last, int n_values, int per_line, char kind,
              std::string_view file_name) {
  // The lines between first and last are counted, less the block's own text lines. The needed
  // lines are rounded up: 29 values at ten a line give (29 + 9) / 10 = 3. The sums are 64-bit
  // because n_values comes from the file and may be close to the int limit.
  const long long held = static_cast<long long>(last) - first - 1 - N_Block_Text;
  const long long needed = (static_cast<long long>(n_values) + per_line - 1) / per_line;
  if (held >= needed) return true;
  Fail_In_File(std::string(" The block ") + kind + " from line " + std::to_string(first) +
                   " ends before its " + std::to_string(n_values) + " values",
               file_name);
  return false;
}

}  // namespace

bool Block_Reader::R(int occurrence, int& numor) {
  int value = 0;
  numor = 0;
  const int first = Block_First_Line(Block_Kind::R, occurrence);
  // A block that is not there is no error: numor stays 0 and the call succeeds. The other block
  // methods follow the same rule, so callers test the count they get back before using values.
  if (first == 0) return true;
  Read_Block_R(lines, first, Block_Last_Line(Block_Kind::R, occurrence), numor, value);
  return Checked(file_name);
}

bool Block_Reader::A(int occurrence, int& n_chars, std::string& text, std::size_t width) {
  n_chars = 0;
  // The text is blanked to its full width first, so a missing block yields blanks and a count of 0
  // rather than the text of the block read before.
  text.assign(width, ' ');
  const int first = Block_First_Line(Block_Kind::A, occurrence);
  if (first == 0) return true;
  Read_Block_A(lines, first, Block_Last_Line(Block_Kind::A, occurrence), n_chars, text, width);
  return Checked(file_name);
}

namespace {

using Value_Reader = void (*)(Numor_Lines, int, int);

// An F, I or J block by occurrence, whole: a block that ends before its
// values is refused with the file named.
bool Read_Values_Of(const Block_Reader& r, Block_Kind kind, int occurrence, Value_Reader read,
                    const int& n_values, int per_line) {
  const int first = Block_First_Line(kind, occurrence);
  if (first == 0) return true;
  const int last = Block_Last_Line(kind, occurrence);
  read(r.lines, first, last);
  // n_values refers to N_Block_Reals or N_Block_Ints itself, so here it holds the count that read
  // has just set. Passed by value, it would still be the 0 set before the call and the check on
  // length would pass every block.
  return Checked(r.file_name) &&
         Complete(first, last, n_values, per_line, Block_Letters[static_cast<std::size_t>(kind)],
                  r.file_name);
}

}  // namespace

// The values land in the shared Block_Reals and replace those of the previous F block, so a caller
// must copy what it needs before reading another.
bool Block_Reader::F(int occurrence) {
  Block_Reals.clear();
  N_Block_Reals = 0;
  return Read_Values_Of(*this, Block_Kind::F, occurrence, Read_Block_F, N_Block_Reals, 5);
}

bool Block_Reader::I(int occurrence) {
  Block_Ints.clear();
  N_Block_Ints = 0;
  return Read_Values_Of(*this, Block_Kind::I, occurrence, Read_Block_I, N_Block_Ints, 10);
}

bool Block_Reader::J(int occurrence) {
  Block_Ints.clear();
  N_Block_Ints = 0;
  return Read_Values_Of(*this, Block_Kind::J, occurrence, Read_Block_J, N_Block_Ints, 8);
}

}  // namespace Internal

namespace {

using Internal::Block_Reader;
using Internal::Fail;
using Internal::Thousandth;
using Internal::Value;
using Internal::Fail_In_File;
using Internal::Frame_Text;

constexpr int QA7_Frame_Stride = 29;  // integers per frame in the counts block


bool Contains_Code(std::string_view text, std::string_view code) {
  // Only the text is converted to upper case, so code must be given in capitals.
  return ORBX_Text::Upper_Case_Copy(text).find(code) != std::string::npos;
}

// counts (cells x frames) and frame_params (n_rows x frames) of the
// header's sizes, all zero, a negative size taken as 0.  A header that names
// more frames, cells or angles than the file's lines could hold (counts ten
// a line, frame values params_per_line) is refused before they are sized.
bool Size_Frame_Tables(Powder_Numor_Record& num, int n_rows, std::size_t n_lines,
                       int params_per_line, std::string_view code, std::string_view file_name) {
  // Only local copies are raised to 0; the record keeps the header's own numbers. Readers
  // therefore take their loop bounds from the table's rows and columns, not from the record.
  const int n_pixels = std::max(num.n_pixels, 0);
  const int n_frames = std::max(num.n_frames, 0);
  n_rows = std::max(n_rows, 0);
  if (!Internal::Sizes_Fit(n_pixels, n_frames, n_lines, 10) ||
      !Internal::Sizes_Fit(n_rows, n_frames, n_lines, params_per_line)) {
    Fail_In_File("The header of this " + std::string(code) +
                     " numor names more frames or cells than it holds",
                 file_name);
    return false;
  }
  num.counts.Assign(n_pixels, n_frames, 0.0f);
  num.frame_params.Assign(n_rows, n_frames, 0.0f);
  return true;
}

}  // namespace

void Read_Powder_Numor(std::string_view file_name, std::string_view instrument,
                       Powder_Numor_Record& num, std::optional<bool> header_only) {
  Init_Powder_Numor(num);
  Reset_Error_Numor();
  Internal::Dispatch_Numor(file_name, instrument, header_only, "Powder",
                           [&](std::string_view code, const std::string& path) {
                             if (code == "QA7") Read_Numor_QA7(path, num);
                             else if (code == "QB3") Read_Numor_QB3(path, num);
                             else if (code == "QC9") Read_Numor_QC9(path, num);
                             else if (code == "QF") Read_Numor_QF(path, num);
                             else if (code == "QN5") Read_Numor_QN5(path, num);
                             else return false;
                             // This is returned even when the reader failed; false would make the
                             // dispatcher add its "Not Implemented" message to a failure already
                             // reported.
                             return true;
                           });
}

void Read_Numor_QA7(std::string_view file_name, Powder_Numor_Record& num) {
  Init_Powder_Numor(num);
  Numor_Error = false;
  std::vector<std::string> lines;
  if (!Internal::Read_Numor_Lines(file_name, "QA7", lines)) return;
  if (Block_Counts != std::array<int, Block_Kinds>{1, 2, 1, 1, 2, 0, 0})
    return Fail("This numor does not correspond with QA7 Format");
  Index_Numor_Blocks(lines, static_cast<int>(lines.size()));
  Block_Reader block{lines, file_name};
  if (!block.R(1, num.numor)) return;
  int n_chars = 0;
  std::string text;
  if (!block.A(1, n_chars, text)) return;
  if (n_chars > 0) Internal::Set_Header_Texts(text, num.instrument, num.header);
  // The block pattern alone does not settle the instrument, since layout B of QB3 has the same
  // counts. The name in the first text block decides.
  if (!Contains_Code(num.instrument, "QA7"))
    return Fail("This numor does not correspond with QA7 Format");
  if (!block.A(2, n_chars, text)) return;
  if (n_chars > 0) num.title = Internal::Field(text, Numor_Title_Width);
  if (!block.I(1)) return;
  if (N_Block_Ints > 0) {
    num.principal_angle = Value(Block_Ints, 4);
    num.n_angles = Value(Block_Ints, 5);
    num.n_frames = Value(Block_Ints, 7);
    num.n_pixels = Value(Block_Ints, 24);
  }
  if (!block.F(1)) return;
  if (N_Block_Reals > 0) {
    num.scan_type = "2theta";
    num.wavelength = Value(Block_Reals, 18);
    for (int k = 0; k < 5; ++k) num.environment[static_cast<std::size_t>(k)] = Value(Block_Reals, 46 + k);
  }
  // A header-only read stops before the tables are sized, and the time and monitor totals are not
  // computed.
  if (Header_Only) return;
  // The frame values share the counts block, ten integers a line.
  if (!Size_Frame_Tables(num, num.n_angles + 2, lines.size(), 10, "QA7", file_name)) return;
  const int n_pixels = num.counts.rows();
  const int n_frames = num.counts.cols();
  if (!block.I(2) || N_Block_Ints <= 0) return;
  // The whole block must be accounted for: 25 cells, 2 angles and 10 frames need (25 + 2 + 2) * 10
  // = 290 integers. The cast keeps large header values from overflowing int.
  const long long expected =
      (static_cast<long long>(num.n_pixels) + num.n_angles + 2) * num.n_frames;
  if (expected != N_Block_Ints) return Fail("Counts problems in Numor format for QA7 Instrument");
  // Each frame takes QA7_Frame_Stride integers: monitor, time, angle, one
  // unused, then the counts; frame_params keeps rows 1 to 3.  A numor whose
  // frames have another length is not read, and keeps no tables.
  if (num.n_pixels + num.n_angles + 2 != QA7_Frame_Stride || num.n_angles < 1 || num.n_pixels < 1) {
    num.counts = {};
    num.frame_params = {};
    return Fail_In_File(
        "Counts problems in Numor format for QA7 Instrument: frames of 29 integers needed",
        file_name);
  }
  float time = 0.0f, monitor = 0.0f;
  for (int f = 1; f <= n_frames; ++f) {
    // Value counts from 1, so o is the number of integers before frame f. For frame 3 it is 58:
    // monitor is integer 59, time 60, angle 61, and the counts begin at 63. Time goes to row 0 and
    // monitor to row 1, the reverse of their order in the file.
    const int o = QA7_Frame_Stride * (f - 1);
    num.frame_params(0, f - 1) = static_cast<float>(Value(Block_Ints, o + 2)) * Thousandth;
    num.frame_params(1, f - 1) = static_cast<float>(Value(Block_Ints, o + 1));
    num.frame_params(2, f - 1) = static_cast<float>(Value(Block_Ints, o + 3)) * Thousandth;
    for (int i = 1; i <= n_pixels; ++i)
      num.counts(i - 1, f - 1) = static_cast<float>(Value(Block_Ints, o + 4 + i));
    time += num.frame_params(0, f - 1);
    monitor += num.frame_params(1, f - 1);
  }
  num.time = time;
  // Time is a total over the frames but monitor is a mean. n_frames cannot be 0 here, because the
  // expected size matched a positive count.
  num.monitor = monitor / static_cast<float>(n_frames);
}

void Read_Numor_QC9(std::string_view file_name, Powder_Numor_Record& num) {
  Init_Powder_Numor(num);
  Numor_Error = false;
  std::vector<std::string> lines;
  if (!Internal::Read_Numor_Lines(file_name, "QC9", lines)) return;
  Index_Numor_Blocks(lines, static_cast<int>(lines.size()));
  Block_Reader block{lines, file_name};
  int n_chars = 0;
  std::string text;
  if (!block.A(1, n_chars, text)) return;
  // QC9 has no test on Block_Counts; the first four characters of the first text block identify
  // the format. A missing block gives blanks and is refused here too.
  if (!Contains_Code(text.substr(0, 4), "QC9"))
    return Fail("This numor does not correspond to QC9 Format");
  if (!block.R(1, num.numor)) return;
  if (!block.A(1, n_chars, text)) return;
  if (n_chars > 0) Internal::Set_Header_Texts(text, num.instrument, num.header);
  if (!block.A(2, n_chars, text)) return;
  if (n_chars > 0) {
    // The title is taken from the first 60 characters only, and the scan type from characters 73
    // to 80 of the same text.
    num.title = Internal::Field(Internal::Field(text, 60), Numor_Title_Width);
    num.scan_type = Internal::Field(text.substr(72, 8), Numor_Scan_Type_Width);
  }
  if (!block.I(1)) return;
  if (N_Block_Ints > 0) {
    num.principal_angle = Value(Block_Ints, 4);
    num.n_angles = Value(Block_Ints, 5);
    num.n_frames = Value(Block_Ints, 7);
    num.calc_angle_type = Value(Block_Ints, 9);
    num.n_pixels = Value(Block_Ints, 24);
    for (int k = 0; k < 7; ++k) num.header_ints[static_cast<std::size_t>(k)] = Value(Block_Ints, 25 + k);
  }
  if (!block.F(1)) return;
  if (N_Block_Reals > 0) {
    num.wavelength = Value(Block_Reals, 18);
    for (int k = 0; k < 3; ++k) num.scan[static_cast<std::size_t>(k)] = Value(Block_Reals, 36 + k);
    for (int k = 0; k < 5; ++k) num.environment[static_cast<std::size_t>(k)] = Value(Block_Reals, 46 + k);
  }
  // Each frame's values come in an F block of five reals a line.
  if (!Size_Frame_Tables(num, num.n_angles + 3, lines.size(), 5, "QC9", file_name)) return;
  const int n_pixels = num.counts.rows();
  const int n_frames = num.counts.cols();
  num.time = 0.0f;
  num.monitor = 0.0f;
  for (int f = 1; f <= n_frames; ++f) {
    if (!block.F(f + 1)) return;
    // A missing block has a count of 0, which the first test refuses even if n_angles + 3 is also
    // 0.
    if (N_Block_Reals <= 0 || N_Block_Reals != num.n_angles + 3)
      return Fail("Problem reading Time, Monitor, Counts, Angles parameters in Frame: " +
                  Frame_Text(f) + " Numor:" + Internal::Numor_Digits(num.numor));
    num.frame_params(0, f - 1) = Value(Block_Reals, 1) * Thousandth;
    num.frame_params(1, f - 1) = Value(Block_Reals, 2);
    num.frame_params(2, f - 1) = Value(Block_Reals, 3);
    // The angles follow the three leading values: angle 1 is real 4 and goes to row index 3.
    for (int j = 1; j <= num.n_angles; ++j)
      num.frame_params(2 + j, f - 1) = Value(Block_Reals, 3 + j) * Thousandth;
    num.time += num.frame_params(0, f - 1);
    num.monitor += num.frame_params(1, f - 1);
    // A header-only read ends inside the first frame, so time and monitor are those of frame 1 and
    // the counts stay 0.
    if (Header_Only) return;
    if (!block.I(f + 1)) return;
    if (N_Block_Ints != num.n_pixels) return Fail("Problem reading Counts in Frame: " + Frame_Text(f));
    for (int i = 1; i <= n_pixels; ++i) num.counts(i - 1, f - 1) = static_cast<float>(Value(Block_Ints, i));
  }
  // The header may name no frames at all; the test avoids dividing by 0 and leaves monitor at 0.
  if (n_frames > 0) num.monitor /= static_cast<float>(n_frames);
}

}  // namespace ORBX_Raw_Data
