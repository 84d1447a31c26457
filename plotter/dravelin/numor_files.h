// What the plotter's numor commands compute without a window: the option
// line of the retrieval program Numbrel (its input file), the file name of
// a numor, the instrument told by a data directory, the numor range of a
// directory's file names, and the unpacking of a compressed (".Z") numor
// into the temporary directory by the raw-data library.
#pragma once

#include <string>
#include <string_view>

namespace Dravelin {

inline constexpr std::size_t Numbrel_Line_Width = 1024;
inline constexpr std::size_t Numor_Instrument_Width = 4;
inline constexpr std::size_t Numbrel_Code_Width = 20;
inline constexpr int Largest_Numor_File = 999999;  // six digits in a file name

// The choices of the numor dialog that make Numbrel's option line.
struct Numbrel_Request {
  std::string Instrument;  // Numor_Instrument_Width
  std::string Data_Dir;
  int First_Numor = 0;
  int Final_Numor = 0;
  float Monitor = 10000.0f;  // written when above 99
  int Format = 1;            // 1 "X,Y, Sigma", 2 "Inst=5 Format"
  bool Code_On = false;
  std::string Code;  // Numbrel_Code_Width
  bool Label_Temperature = false;
  int Add_Mode = 1;     // 1 each numor, 2 blocks of N, 3 all, 4 within +/- dT
  int Add_Block = 0;    // N
  float Add_Dt = 0.5f;  // dT, kelvin
};

// The option line: "-ins", "-dir" (quoted), "-num" (the pair in two fields
// of eight characters), "-nor" (F12.2, monitor above 99), "-fmt", "-cod"
// (quoted), "-lab T" and "-add".  False, with the reason, when a value does
// not fit its field (so that two numbers would run together or a field
// would be starred) or a quoted text holds a double quote.
bool Numbrel_Option_Line(const Numbrel_Request& request, std::string& line,
                         std::string& message);

// The numor's file name: six digits with leading zeros ("085544").
std::string Numor_File_Name(int numor);

// The instrument a directory names: the component after a component
// "data" or "data-1", or after one of three characters that reads as an
// integer above 0, cut to four characters; blank when none qualifies or
// nothing follows the marker.
std::string Instrument_From_Directory(std::string_view directory);

// The smallest and largest numor among the file names of a directory
// (names cut to ten characters, of which the first six read as a
// non-negative integer); first and last are lowered and raised only.
void Numor_Range_Of_Directory(std::string_view directory, int& first, int& last);

// Whether the file's own name (not its directories) holds ".Z", as the
// raw-data library's readers tell a compressed numor.
bool Is_Compressed_Numor(std::string_view path);

// The temporary directory of the unpacked numors: the raw-data library's,
// or the system's when the library has none.  Ends with "/".
std::string Numor_Temp_Directory();

// The compressed numor `path` unpacked into the temporary directory under
// its name cut before its last ".Z": true with `unpacked` that path; false
// with the library's message naming the file (nothing left behind).
bool Unpack_Compressed_Numor(const std::string& path, std::string& unpacked,
                             std::string& message);

}  // namespace Dravelin
