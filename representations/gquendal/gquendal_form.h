// GQuendal's form data and the irreps input file (.smb) it reads and
// writes: the title, the group, k with its zone label, the kind of
// vectors, the options, and up to ten atoms written as ATOM lines or
// grouped into SUBL blocks, with the FULL_GROUP_IR block of the data base
// of physically irreducible representations when asked for.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace GQuendal {

inline constexpr int Max_Form_Atoms = 10;
// Labels hold a site name of four characters, "_" and two digits (Fe_10).
inline constexpr std::size_t Atom_Label_Width = 10;

struct Atom_Slot {
  std::string Label;
  std::array<float, 3> X{};
};

struct Smb_Form_Data {
  std::string Title, Group_Text, Zone_Label;
  std::array<float, 3> K{};
  int Polar_Flag = 1, Cell_Flag = 0, Sublattice_Flag = 0;
  bool Full_Irreps = false;
  int Atom_Count = 0;
  std::array<Atom_Slot, Max_Form_Atoms> Atoms{};
};

// Blanks the form (the full-irreps and sublattice flags keep their values).
void Reset_Form_Data(Smb_Form_Data& form);

// The lines of an .smb file into the form; notes (more atoms than the form
// holds) are appended to `notes`, each naming the file and line.
void Read_Smb_Lines(const std::vector<std::string>& lines, std::string_view file_name, Smb_Form_Data& form,
                    std::vector<std::string>& notes);

// Why the lines of a file are not an .smb file to read into the form,
// naming the file and the line: a line of binary bytes, an empty file, or
// text of which no line is one the form reads; empty when they read.
std::string Smb_Text_Fault(const std::vector<std::string>& lines, std::string_view file_name);

// The lines of the .smb file of the form.  With the full irreps, the data
// base is read from `db_directory` once (`db_loaded`); when its block cannot
// be written the warning comment stands in its place and `db_message`
// says why.
std::vector<std::string> Smb_Lines(const Smb_Form_Data& form, std::optional<std::string_view> db_directory,
                                   bool& db_loaded, std::string& db_message);

}  // namespace GQuendal
