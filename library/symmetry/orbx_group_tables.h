// ORBX_Group_Tables: the built-in space-group tables.
//
//   SpaceGroup_Settings_Table  612 tabulated settings of the 230 space-group
//                              types (number, H-M and Hall symbols, Laue class,
//                              point group, asymmetric-unit box, setting code)
//   Standard generators        230 operator lists of the standard settings
//   Setting_Equivalence_Table  230 Schoenflies symbols and transformations from
//                              the reference setting ("IT") to four others
//   Wyckoff_Table              special positions of 273 tabulated settings
//
// Every table is built in memory from constants compiled into the library; no
// file is read or written.  Each table is filled once, by its fill routine, on
// first use; later fills leave it as it is (its contents never change).  A
// release routine frees a table, and the next fill builds it again with the
// same contents.  Readers fill a table before they read it; the search
// routines below do that themselves.
//
// Numbering: the tables are 0-based C++ containers, but every row position
// that a routine takes or returns is 1-based, as the suite counts them:
// row k of the settings table is SpaceGroup_Settings_Table()[k - 1], the row of
// space-group number n of the equivalence table is
// Setting_Equivalence_Table()[n - 1], Wyckoff row k is Wyckoff_Table()[k - 1].
// A search that finds nothing returns 0.
//
// Texts hold their characters without the blank padding of their fixed
// fields; the widths below are the field widths the texts fit in.  Leading
// blanks are significant and kept.
//
// Error state: Group_Tables_Error / Group_Tables_Error_Message are set by a
// failing generator look-up only; every look-up clears the flag at its start,
// and Reset_Group_Tables_Error clears both.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace ORBX_Group_Tables {

// ---------------------------------------------------------------- counts
inline constexpr int SpaceGroup_Settings_Count = 612;  // rows of the settings table
inline constexpr int Space_Group_Types = 230;          // rows of the 230-row tables
inline constexpr int Wyckoff_Table_Count = 273;        // rows of the Wyckoff table
inline constexpr int Wyckoff_Slots = 26;               // representatives per Wyckoff row

// Field widths of the fixed-width texts.
inline constexpr int HM_Symbol_Width = 12;
inline constexpr int Hall_Symbol_Width = 16;
inline constexpr int Setting_Note_Width = 5;

// ---------------------------------------------------------------- settings table
// One tabulated setting.
struct SpaceGroup_Setting {
  int SG_Number = 0;                // International Tables number, 1..230
  std::string HM_Symbol;            // H-M symbol, upper case, at most 12 characters
  std::string Hall_Symbol;          // Hall symbol, at most 16 characters
  int Laue_Index = 0;               // position in the Laue-class name list, 1..16
  int PG_Index = 0;                 // position in the point-group name list, 1..39
  std::array<int, 6> Asu_Limits{};  // box in 24ths: lower x, y, z, upper x, y, z
  std::string Setting_Note;         // setting code ("b1", "1", "H", "ba-c", ...),
                                    // empty when the row carries none
};

// Builds the settings table if it is not built (rows in table order, fixed).
void Fill_SpaceGroup_Settings_Table();
// Frees the settings table; does nothing when it is not built.
void Remove_SpaceGroup_Settings_Table();
// True while the settings table is built.
bool SpaceGroup_Settings_Table_Allocated();
// The rows (empty while the table is not built).
const std::vector<SpaceGroup_Setting>& SpaceGroup_Settings_Table();

// Searches of the settings table; each fills the table first, scans rows 1 to
// 612 in order and returns the 1-based position of the first match, or 0.
//
// By number: the first row (the reference setting) of space-group number n;
// 0 for a number outside 1..230.
int Find_Setting_By_Number(int number);
// By H-M symbol: the text is left-adjusted and turned to upper case; its first
// 12 characters (trailing blanks ignored) must equal the row's symbol exactly,
// blanks included ("P 21/C" is found, "P21/C" is not).
int Find_Setting_By_HM_Symbol(std::string_view symbol);
// By Hall symbol as a user types it: the text is left-adjusted and compared in
// upper case, over its first 16 characters, with the row's symbol in upper case.
int Find_Setting_By_Hall_Symbol(std::string_view symbol);
// By a composed Hall symbol: exact comparison, case included, trailing blanks
// ignored.
int Find_Setting_By_Composed_Hall(std::string_view hall);

// ---------------------------------------------------------------- standard generators
// Module error state of the generator look-up.
inline bool Group_Tables_Error = false;
inline std::string Group_Tables_Error_Message;  // at most ORBX_Kit::Error_Message_Length characters
// Clears the flag and the message.
void Reset_Group_Tables_Error();

// Writes the 230 generator rows (done by the look-up at its first call).
// Row n (1-based) is laid out as: characters 1-10 the standard short H-M
// symbol, 11 ":", 12 a blank, 13 on the operator list (trailing blanks
// omitted), e.g. "P 21/c    : -x,y+1/2,-z+1/2; -x,-y,-z".
void Fill_Standard_Generators_Table();
// True once the generator rows are written.
bool Generators_Table_Filled();
// The 230 rows (empty texts until filled).
const std::array<std::string, Space_Group_Types>& Standard_Generators_Table();

// Looks up the standard generators of a space group given by number or by
// standard short H-M symbol.  A text that begins (after blanks) with an
// integer, ended by a blank, comma, slash or the end of the text, is a number;
// anything else is a symbol, compared without regard to case and without its
// trailing blanks with the rows' symbols, whole (so "C 2 2 2" finds
// "C 2 2 2", never "C 2 2 21"); a leading blank or a tab makes it no
// symbol of the table.  On success `generators` receives the row's text
// from character 12 on, without trailing blanks (it begins with one blank,
// " -x,y+1/2,-z+1/2; -x,-y,-z") and Group_Tables_Error is false.  On failure
// Group_Tables_Error is set and the message is " Error in the symbol or
// number of the space group"; a number outside 1..230 gives the identity,
// " x,y,z", an unknown symbol leaves `generators` unchanged.
void Lookup_Standard_Generators(std::string_view text, std::string& generators);

// ---------------------------------------------------------------- setting equivalences
// Field widths of a Setting_Equivalence record.
inline constexpr int Schoenflies_Width = 6;
inline constexpr int ML_Setting_Width = 17;
inline constexpr int KO_Setting_Width = 18;
inline constexpr int BC_Setting_Width = 32;
inline constexpr int ZA_Setting_Width = 18;

// The Schoenflies symbol of a space-group type and the coordinate
// transformations (operator texts, x' = R x + t) from the reference setting
// "IT" to the settings "ML", "KO", "BC" and "ZA".
struct Setting_Equivalence {
  std::string Schoenflies_Symbol;  // e.g. "C5_2h", "T1_h", "O7"
  std::string ML_Setting;          // e.g. "z,x,y"
  std::string KO_Setting;          // e.g. "-z,x,-y", " x,y,z+1/4"
  std::string BC_Setting;
  std::string ZA_Setting;
};

// Builds the equivalence table (230 rows, by number) if it is not built.
void Fill_Setting_Equivalence_Table();
// Frees it; does nothing when it is not built.
void Remove_Setting_Equivalence_Table();
bool Setting_Equivalence_Table_Allocated();
const std::vector<Setting_Equivalence>& Setting_Equivalence_Table();

// ---------------------------------------------------------------- Wyckoff table
// Special positions of one tabulated setting: one representative coordinate
// text per special Wyckoff position, in letter order (slot 1 = a).  Texts are
// operator-like triplets such as "0,0,1/2", "x,1/4,z", "1/8,y,-y+1/4"; slots
// after Orbit_Count are empty.  The general position is never listed.
struct Wyckoff_Table_Row {
  std::string Setting_Symbol;                              // H-M symbol, at most 12 characters
  int Orbit_Count = 0;                                     // 0..26
  std::array<std::string, Wyckoff_Slots> Representatives;  // at most 15 characters each
};

// Builds the Wyckoff table (273 rows) if it is not built.
void Fill_Wyckoff_Table();
// Frees it; does nothing when it is not built.
void Remove_Wyckoff_Table();
bool Wyckoff_Table_Allocated();
const std::vector<Wyckoff_Table_Row>& Wyckoff_Table();

// The Wyckoff row (1-based position) for a setting's H-M symbol, or 0 when the
// setting has no special positions to offer.  Fills both tables first.  A blank
// symbol gives 0.  The first 12 characters of the symbol (trailing blanks
// ignored) are compared exactly, case included, with the rows' symbols.  When
// no row carries the symbol, the symbol is looked up in the settings table and
// the first row of another settings-table symbol with the same Hall symbol
// (the same operations in the same axes) that has a Wyckoff row gives the
// answer: "P 1 21/C 1" gives the row of "P 21/C", "P M 3 M" that of
// "P M -3 M", "C C C B:1" that of "C C C A:1".
int Find_Wyckoff_Row(std::string_view symbol);

}  // namespace ORBX_Group_Tables
