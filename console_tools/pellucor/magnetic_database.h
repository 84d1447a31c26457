// Pellucor's table of the 1651 magnetic space groups (Shubnikov groups) in
// the BNS and OG settings, its text data base and the reports of one group.
#pragma once

#include <array>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "symmetry/orbx_space_groups.h"

namespace Pellucor {

using Int_Matrix3 = ORBX_Space_Groups::Int_Matrix3;

inline constexpr int Magnetic_Group_Count = 1651;
inline constexpr int Max_Group_Operators = 96;
inline constexpr int Max_Lattice_Translations = 6;
inline constexpr int Max_Wyckoff_Sites = 27;
inline constexpr int Max_Site_Positions = 96;

struct Point_Operator {
  std::string Label;       // short symbol, such as "4x-1"
  std::string Coordinates;  // "x,z,-y"
  Int_Matrix3 Rotation{};
};

struct Magnetic_Operator {
  int Point = 1;                   // index into the family's point operators
  std::array<int, 3> Numerators{};
  int Denominator = 1;
  int Time_Reversal = 1;           // -1: combined with time reversal
};

struct Lattice_Translation {
  std::array<int, 3> Numerators{};
  int Denominator = 1;
};

struct Wyckoff_Position {
  std::array<int, 3> Numerators{};
  int Denominator = 1;
  Int_Matrix3 Position{};  // (row, column)
  Int_Matrix3 Moment{};
};

struct Wyckoff_Site {
  int Multiplicity = 0;
  char Label = ' ';
  std::vector<Wyckoff_Position> Positions;  // BNS setting
  std::vector<Wyckoff_Position> Og_Positions;  // type 4 only
};

struct Magnetic_Group_Record {
  std::array<int, 2> Bns_Number{};
  std::string Bns_Label, Bns_Symbol;
  std::array<int, 3> Og_Number{};
  std::string Og_Label, Og_Symbol;
  int Type = 1;
  // Type 4: the BNS basis vectors in terms of the OG basis are the columns
  // (a_BNS = M11 a + M21 b + M31 c), the BNS origin at the shift (OG
  // coordinates, numerators over the denominator).
  Int_Matrix3 Og_Bns_Matrix{};
  std::array<int, 3> Origin_Shift{};
  int Origin_Denominator = 1;
  std::vector<Magnetic_Operator> Bns_Operators, Og_Operators;
  std::vector<Lattice_Translation> Bns_Lattice, Og_Lattice;
  std::vector<Wyckoff_Site> Sites;
};

// The whole data base; Groups[g - 1] is group g.
struct Magnetic_Group_Table {
  std::array<Point_Operator, 48> Cubic{};
  std::array<Point_Operator, 24> Hexagonal{};
  std::vector<Magnetic_Group_Record> Groups;
};

// Reads the data base text from In (Name is the file named in messages).
// False with Message naming the file and line when the text is not a whole
// data base.
bool Read_Magnetic_Db_Text(std::istream& In, const std::string& Name, Magnetic_Group_Table& Table,
                           std::string& Message);
// The path of the installed data base: $KESTRANO/Docs/magnetic_data.txt;
// empty when KESTRANO is not set.
std::string Magnetic_Db_Path();
// Locates the installed data base and reads it.  Writes the three lines on
// a missing KESTRANO to Console.
bool Read_Magnetic_Db(Magnetic_Group_Table& Table, std::string& Message, std::ostream& Console);

// The OG-to-BNS transformation of a type-4 group as "(0,0,1/4; b,c,a)":
// the origin shift, then the BNS basis vectors in terms of a, b, c.
std::string Og_Bns_Transformation_Text(const Magnetic_Group_Record& Group);

// The full report of group Group (1..1651).  File_Copy selects the log
// layout (translations and positions one a line, with their numbers);
// Moment_Form writes Wyckoff positions with mx, my, mz.
void Write_Group_Report(const Magnetic_Group_Table& Table, int Group, std::ostream& Out,
                        bool File_Copy, bool Moment_Form);

// The browser: menu passes on In until "0" or the end of In.  The report
// log is written to Log.
int Pellucor_Main(std::istream& In, std::ostream& Out, std::ostream& Log,
                  const Magnetic_Group_Table& Table);

}  // namespace Pellucor
