// The data-reduction control file: reader, twin block and writer.
#include "launchers/gstovalen/red_file.h"

#include <span>
#include <vector>

#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"
#include "text_math/kit_text_bytes.h"
#include "text_math/orbx_text.h"

namespace GStovalen {

namespace {

constexpr std::size_t Line_Width = 132;

using ORBX_Kit::Trim_Right;

// The text from column `column` (from 1) of a line.
std::string_view From_Column(std::string_view line, std::size_t column) {
  return column - 1 < line.size() ? line.substr(column - 1) : std::string_view{};
}

// A text kept in a field of `width`: leading and trailing blanks dropped
// (so that a file read and written again keeps its texts as they were).
// Carriage returns at the end of the kept text go too: written back at the
// end of a line they would be taken for the line's end when read again.
std::string Field_Of(std::string_view text, std::size_t width) {
  const std::string_view kept = ORBX_Kit::Field_Text(text, width);
  return std::string(ORBX_Kit::Trim_Right(kept, " \r"));
}

// n numbers in free format (blank- or comma-separated) from the text.
template <class T>
bool Read_Numbers(std::string_view text, std::span<T> values) {
  std::vector<T> v(values.size());
  if (Format_IO::Read_List(text, std::span<T>(v)) != 0) return false;
  std::copy(v.begin(), v.end(), values.begin());
  return true;
}

struct Line_Reader {
  std::vector<std::string> lines;
  std::size_t next = 0;
};

Red_Read_Result Failure(std::string message, std::size_t line) {
  return {false, std::move(message), static_cast<int>(line)};
}

// The twin block after its TWIN line, up to TWIN_end or the end of the file.
Red_Read_Result Read_Twin_Block(Line_Reader& in, Red_File& red) {
  red.Twin_Count = 0;
  while (in.next < in.lines.size()) {
    const std::string& line = in.lines[in.next++];
    const std::size_t number = in.next;
    if (line.empty() || line[0] == '!' || line[0] == '#' || line[0] == ' ') continue;
    const std::string_view item = std::string_view(line).substr(0, 8);
    std::string_view value = From_Column(line, 9);
    const std::size_t bang = value.find('!');
    value = bang == std::string_view::npos ? Trim_Right(value) : value.substr(0, bang);
    const auto nine = [&](Matrix9& m, const char* name) -> Red_Read_Result {
      if (Read_Numbers(value, std::span<float>(m))) return {};
      return Failure(std::string("Error reading the TWIN law file, item: ") + name, number);
    };
    Red_Read_Result r;
    if (item == "TWIN_nam") {
      red.Twin_Name = Field_Of(From_Column(line, 9), Red_File::Twin_Name_Width);
    } else if (item == "TWIN_typ") {
      int type = 0;
      if (!Read_Numbers(value, std::span<int>(&type, 1)))
        return Failure("Error reading the TWIN law file, item: TWIN_typ", number);
      red.Twin_Type = type;
      if (type < 1 || type > 3) return Failure("Illegal TWIN_typ: It should be 1,2 or 3!", number);
    } else if (item == "TWIN_trf") {
      red.Has_Twin_Transform = true;
      r = nine(red.Twin_Transform, "TWIN_trf");
    } else if (item == "TWIN_mat") {
      if (red.Twin_Count == Max_Twin_Domains)
        return Failure("Too many TWIN_mat lines: at most 24 twin domains!", number);
      ++red.Twin_Count;
      r = nine(red.Twin_Matrices[red.Twin_Count - 1], "TWIN_mat");
    } else if (item == "TWIN_ubm") {
      red.Has_Twin_UB = true;
      r = nine(red.Twin_UB, "TWIN_ubm");
    } else if (item == "TWIN_mac") {
      red.Twin_Diffractometer = Field_Of(value, Red_File::Diffractometer_Width);
    } else if (item == "TWIN_spg") {
      red.Has_Twin_Space_Group = true;
      red.Twin_Space_Group = Field_Of(value, Red_File::Twin_Space_Group_Width);
    } else if (item == "TWIN_end") {
      return {};
    }
    if (!r.ok) return r;
  }
  return {};
}

}  // namespace

Red_File& Red() {
  static Red_File red;
  return red;
}

void Reset_Red_Record(Red_File& red) { red = Red_File{}; }

Red_Read_Result Read_Red_Text(std::string_view text, Red_File& red) {
  Line_Reader in;
  for (std::string_view rest = text; !rest.empty();) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    in.lines.emplace_back(line.substr(0, Line_Width));
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
  }
  int keyword_lines = 0;
  while (in.next < in.lines.size()) {
    const std::string& line = in.lines[in.next++];
    const std::size_t number = in.next;
    if (line.empty() || line[0] == '!' || line[0] == ' ') continue;
    const std::string key = ORBX_Text::Upper_Case_Copy(ORBX_Kit::Padded_To_Width(line, 5));
    const auto numbers = [&](std::size_t column, auto values, std::string_view word) {
      if (Read_Numbers(From_Column(line, column), values)) return Red_Read_Result{};
      return Failure("Error reading the numbers of " + std::string(word) + "!", number);
    };
    const std::size_t blank = line.find(' ');
    const std::string_view after_blank =
        blank == std::string::npos ? std::string_view{} : std::string_view(line).substr(blank);
    Red_Read_Result r;
    if (key == "TITLE") {
      red.Red_Title = Field_Of(From_Column(line, 6), Red_File::Title_Width);
    } else if (key == "INPFI") {
      red.Red_Input_File = Field_Of(after_blank, Red_File::File_Width);
    } else if (key == "OUTFI") {
      red.Red_Output_Base = Field_Of(after_blank, Red_File::File_Width);
    } else if (key == "KVEC ") {
      if (!Read_Numbers(From_Column(line, 6), std::span<float>(red.Red_K_Vector)))
        return Failure("Error reading the propagation vector!", number);
      red.Has_K_Vector = true;
    } else if (key == "TRANS") {
      r = Read_Numbers(after_blank, std::span<float>(red.Red_Transform))
              ? Red_Read_Result{}
              : Failure("Error reading the numbers of TRANSF!", number);
      red.Has_Transform = r.ok;
    } else if (key == "SCALE") {
      r = numbers(7, std::span<float>(&red.Red_Scale, 1), "SCALE");
      red.Has_Scale = r.ok;
    } else if (key == "SPGR ") {
      red.Red_Space_Group = Field_Of(From_Column(line, 6), Red_File::Space_Group_Width);
    } else if (key == "EPSIL") {
      r = numbers(7, std::span<float>(&red.Red_Epsilon, 1), "EPSIL");
      red.Has_Epsilon = r.ok;
    } else if (key == "NFRDL") {
      red.Red_Friedel = false;
    } else if (key == "CELL ") {
      r = numbers(6, std::span<float>(red.Red_Cell), "CELL");
      red.Has_Cell = r.ok;
    } else if (key == "WAVE ") {
      r = numbers(6, std::span<float>(&red.Red_Wavelength, 1), "WAVE");
      red.Has_Wavelength = r.ok;
    } else if (key == "HKL_T") {
      r = numbers(6, std::span<int>(&red.Red_Hkl_Kind, 1), "HKL_T");
      if (r.ok && (red.Red_Hkl_Kind < 0 || red.Red_Hkl_Kind > 9)) {
        red.Red_Hkl_Kind = 0;
        r = Failure("HKL_T should be a kind from 0 to 9!", number);
      }
    } else if (key == "WARN ") {
      r = numbers(6, std::span<float>(&red.Red_Warn, 1), "WARN");  // the value follows "WARN "
      red.Has_Warn = r.ok;
    } else if (key == "POWDE") {
      red.Red_Powder = true;
    } else if (key == "TWIN ") {
      r = Read_Twin_Block(in, red);
      if (r.ok) red.Red_Twin = true;
    } else if (key == "DOMAI") {
      red.Red_Average_Domains = true;
    } else {
      continue;  // a line of another key is ignored
    }
    ++keyword_lines;
    if (!r.ok) return r;
  }
  Red_Read_Result done;
  done.keyword_lines = keyword_lines;
  return done;
}

Red_Read_Result Read_Red_Path(const std::string& name, Red_File& red) {
  const std::string file(ORBX_Kit::Trim(name));
  if (!File_Units::File_Exists(file)) return {false, "Cannot Found the Input Stovalen File!", 0};
  // Tabs between a keyword and its values read as blanks.
  std::vector<std::string> lines;
  if (!File_Units::Read_File_Lines(file, lines, true))
    return {false, "Open procedure was impossible for the Input Stovalen File!", 0};
  // A binary file, an empty one or a text of no keyword is no control file,
  // however tolerant the reading of its lines: taken, it would be a blank
  // job under the file's name, ready to be saved over it and run.
  constexpr std::string_view Kind = "a data-reduction control file";
  if (const auto fault = ORBX_Kit::Text_Fault_Of(lines, Kind))
    return {false, fault->reason, static_cast<int>(fault->line)};
  std::string text;
  for (const std::string& line : lines) text += line + '\n';
  Red_Read_Result r = Read_Red_Text(text, red);
  if (r.ok && r.keyword_lines == 0)
    return {false,
            "no line starts with a keyword of " + std::string(Kind) +
                " (TITLE, INPFIL, OUTFIL, CELL, SPGR, WAVE, HKL_T, KVEC, TWIN, ...)",
            0};
  return r;
}

std::string G12_4(float value) { return Format_IO::Write("(g12.4)", value); }

std::string Red_Text(const Red_File& red, std::string_view output_base) {
  std::string out;
  // Lines as they stand: a keyword keeps its trailing blank, and numbers
  // are right-aligned in their columns.
  const auto put = [&out](std::string_view line) {
    out += line;
    out += '\n';
  };
  const auto& word = put;
  const auto nine = [](const Matrix9& m) { return Format_IO::Write("(9f12.4)", m); };
  put("TITLE " + red.Red_Title);
  put("INPFIL " + red.Red_Input_File);
  put("OUTFIL " + std::string(output_base));
  if (red.Has_Cell) {
    put("CELL " + Format_IO::Write("(3f12.6,3f12.4)", std::span<const float>(red.Red_Cell).first(3),
                                   std::span<const float>(red.Red_Cell).last(3)));
  }
  if (!ORBX_Kit::Is_Blank(red.Red_Space_Group)) put("SPGR " + red.Red_Space_Group);
  if (red.Has_Wavelength) put("WAVE " + Format_IO::Write("(f12.5)", red.Red_Wavelength));
  put("HKL_T " + Format_IO::Write("(i4)", red.Red_Hkl_Kind));
  if (red.Has_Transform) put("TRANSF " + nine(red.Red_Transform));
  if (!red.Red_Friedel) word("NFRDL ");
  if (red.Has_Scale) put("SCALE " + G12_4(red.Red_Scale));
  if (red.Red_Powder) word("POWDER ");
  if (red.Has_Epsilon) put("EPSIL " + Format_IO::Write("(f12.4)", red.Red_Epsilon));
  if (red.Has_Warn) put("WARN " + Format_IO::Write("(f12.4)", red.Red_Warn));
  if (red.Has_K_Vector) put("KVEC " + Format_IO::Write("(3f12.4)", red.Red_K_Vector));
  if (red.Red_Average_Domains) word("DOMAIN ");
  if (red.Red_Twin) {
    word("TWIN ");
    put("TWIN_nam " + red.Twin_Name);
    // A block read without its type keeps none (a type 0 would not read back).
    if (red.Twin_Type != 0) put("TWIN_typ " + Format_IO::Write("(i4)", red.Twin_Type));
    if (red.Has_Twin_Transform) put("TWIN_trf " + nine(red.Twin_Transform));
    for (int n = 0; n < red.Twin_Count; ++n) put("TWIN_mat " + nine(red.Twin_Matrices[n]));
    if (red.Has_Twin_UB) put("TWIN_ubm " + nine(red.Twin_UB));
    put("TWIN_mac " + red.Twin_Diffractometer);
    if (red.Has_Twin_Space_Group) put("TWIN_spg " + red.Twin_Space_Group);
    word("TWIN_end ");
  }
  return out;
}

}  // namespace GStovalen
