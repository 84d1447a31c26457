// The data-reduction control file (".red"): the record of one file, its
// tolerant reader (first five characters of a line as the key, any case;
// lines of other keys ignored), the reader of its twin block and the
// writer of its one fixed layout.
//
// Texts are held without trailing blanks and cut to their widths.  Every
// 3 x 3 matrix is held and written row by row.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace GStovalen {

using Matrix9 = std::array<float, 9>;

inline constexpr int Max_Twin_Domains = 24;

struct Red_File {
  static constexpr std::size_t Title_Width = 80;
  std::string Red_Title{};
  static constexpr std::size_t File_Width = 256;
  // The longest input file name its line keeps: the reader takes the first
  // 132 columns of a line, of which "INPFIL " holds seven.
  static constexpr std::size_t Input_File_Line_Width = 125;
  std::string Red_Input_File{};
  std::string Red_Output_Base{};
  std::array<float, 6> Red_Cell{};
  bool Has_Cell = false;
  static constexpr std::size_t Space_Group_Width = 60;
  std::string Red_Space_Group{};
  float Red_Wavelength = 0.0f;
  bool Has_Wavelength = false;
  int Red_Hkl_Kind = 0;
  Matrix9 Red_Transform{};
  bool Has_Transform = false;
  bool Red_Friedel = true;
  float Red_Scale = 0.0f;
  bool Has_Scale = false;
  bool Red_Powder = false;
  float Red_Epsilon = 0.0f;
  bool Has_Epsilon = false;
  float Red_Warn = 0.0f;
  bool Has_Warn = false;  // a WARN line was read: it is written back
  std::array<float, 3> Red_K_Vector{};
  bool Has_K_Vector = false;
  bool Red_Average_Domains = false;
  bool Red_Twin = false;
  static constexpr std::size_t Twin_Name_Width = 80;
  std::string Twin_Name{};
  int Twin_Type = 0;
  Matrix9 Twin_Transform{};
  bool Has_Twin_Transform = false;
  int Twin_Count = 0;
  std::array<Matrix9, Max_Twin_Domains> Twin_Matrices{};
  Matrix9 Twin_UB{};
  bool Has_Twin_UB = false;
  static constexpr std::size_t Diffractometer_Width = 20;
  std::string Twin_Diffractometer{};
  static constexpr std::size_t Twin_Space_Group_Width = 40;
  std::string Twin_Space_Group{};
  bool Has_Twin_Space_Group = false;
  bool operator==(const Red_File&) const = default;
};

// The one record of the program.
Red_File& Red();

// Every field at its default.
void Reset_Red_Record(Red_File& red);

// What a read gives: ok, or the message of the failure (the values read
// before it stay in the record).  `line` is the line number of the failure
// (0: none, as for a file that cannot be opened).
struct Red_Read_Result {
  bool ok = true;
  std::string message{};
  int line = 0;
  int keyword_lines = 0;  // lines of a known key read
};

// Reads the lines of a control file into `red` (not reset first).
Red_Read_Result Read_Red_Text(std::string_view text, Red_File& red);
// Reads the file `name`: the messages of a missing or unopenable file, of
// one that is binary, empty or holds no keyword, or of the text.
Red_Read_Result Read_Red_Path(const std::string& name, Red_File& red);

// The lines of the file as written, OUTFIL holding `output_base`.
std::string Red_Text(const Red_File& red, std::string_view output_base);

// The general format of width 12 with 4 significant digits.
std::string G12_4(float value);

}  // namespace GStovalen
