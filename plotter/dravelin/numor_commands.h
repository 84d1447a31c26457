// The numor commands of the main window: the numor dialog that also writes
// Numbrel's input file, the loading of numors as profiles (a numbered
// range from a data directory, or files chosen), the instrument dialog and
// the viewer of numor headers.
#pragma once

#include <string>

namespace Dravelin {

namespace Command {
inline constexpr int View_Numor_Header = 40210;
inline constexpr int Open_Instrument_Numors = 40211;
inline constexpr int Open_Numor_Files = 40212;
}  // namespace Command

// Dialog 182, the numors and Numbrel's options.
inline constexpr int Numor_Dialog = 182;
namespace Numor_Field {
inline constexpr int Instrument = 1664, Data_Dir = 1659, Browse_Data = 1660;
inline constexpr int First = 1661, Final = 1662;
inline constexpr int Compressed = 1663;  // radio group: 1 "Un-Compressed", 2 "Compressed"
inline constexpr int Save_Only = 1680, Save_File = 1667, File_Name = 1670;
inline constexpr int Save_Dir = 1679, Browse_Save = 1678;
inline constexpr int Monitor = 1668;
inline constexpr int Format = 1669;  // radio group: 1 "X,Y, Sigma", 2 "Inst=5 Format"
inline constexpr int Code_On = 1675, Code = 1676, Label_T = 1677;
inline constexpr int Add_Mode = 1673;  // radio group of the four add modes
inline constexpr int Add_Block = 1671, Add_Dt = 1672;
}  // namespace Numor_Field

// Dialog 180, the instrument.
inline constexpr int Instrument_Dialog = 180;
inline constexpr int Instrument_Group = 1642, Instrument_Type = 1643, Instrument_Name = 1644;

// The header file of the viewer, in the numor commands' directory.
inline constexpr const char* Header_File_Name = "headerinfo.tmp";

// The results of dialog 182.
struct Numor_Choice {
  std::string Instrument;  // four characters; blank after Cancel
  std::string Data_Dir;
  int First_Numor = 999999;
  int Final_Numor = 0;
  bool Compressed = false;
  bool Save_Only = false;
};
// Shows dialog 182 until OK or Cancel; with "Save file to run Numbrel"
// (or "Save only the Numbrel file") writes Numbrel's input file.
Numor_Choice Write_Numbrel_Input();
// Dialog 180: the instrument chosen, cut to `width` characters; blank
// after Cancel.
std::string Ask_Instrument_Name(std::size_t width = 4);

void Open_Instrument_Numors();
void Open_Numor_Files();
void View_Numor_Header();

// The directory of the numor commands (ends with the separator): the
// current directory when the first of them is chosen.
const std::string& Raw_Data_Directory();

// Runs a numor command (40210 to 40212): false for any other command.
bool Numor_Command(int command);

}  // namespace Dravelin
