// Sorvanti: the symmetry and metrics calculator.  A space group given by
// symbol, number, Hall symbol or generators, optionally in another setting
// (a change of basis and origin), and a unit cell; reports of the group's
// operators with their symbols, the cell metrics, the special Wyckoff
// positions, the reflection conditions and the orbit of a point.
//
// The engine below builds the group and the cell and writes the report
// texts; it shows no window (sorvanti_window.h does).  Routines that can
// fail return false and leave the library's message in `message`.  Report
// lines end with a line feed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "symmetry/orbx_cell.h"
#include "symmetry/orbx_space_groups.h"

namespace Sorvanti {

inline constexpr std::string_view Identity_Setting = "a,b,c;0,0,0";
inline constexpr std::size_t Report_Capacity = 65500;

// Which operators are listed: the radio buttons of the form.
enum class Operator_Choice { Full_List = 1, Reduced_Set = 2, No_Centring = 3 };

// The program's state besides the form.
struct Sorvanti_State {
  ORBX_Space_Groups::SpaceGroup_Record Current_Group;
  ORBX_Cell::Cell_Type Current_Cell;
  bool Setting_Changed = false;
  bool Generators_Failed = false;
  // How the last symbol was read when it names another group as a Hall
  // symbol ("P 2"); empty otherwise.
  std::string Reading_Note;
};

// The group from a symbol, a number or a Hall symbol (first 40
// characters; "Hall: P 2" for a Hall symbol that also reads as a
// Hermann-Mauguin symbol); blank: nothing happens (true, the group kept).
// A symbol read as a Hermann-Mauguin symbol that names another group as a
// Hall symbol leaves the note of it in Reading_Note.
bool Build_From_Symbol(std::string_view text, Sorvanti_State& s, std::string& message);
// The group from generators separated by ";" (at most 10); blank: the
// information message and the group kept.
bool Build_From_Generators(std::string_view text, Sorvanti_State& s, std::string& message,
                           bool& blank);
// The setting text, blank taken as the identity, blanks squeezed out.
std::string Normal_Setting(std::string_view setting);
// Puts the current group into the setting; false with the message when the
// setting cannot be applied (the group then stays as it was).
bool Apply_Setting(std::string_view setting, Sorvanti_State& s, std::string& message);
// The cell from the two fields (three numbers each) and the setting; false
// with the message when the cell cannot be built.  A setting that fails
// leaves the untransformed cell and its message in `setting_message`.
// Blank fields: false with an empty message (nothing happens).
bool Build_Cell(std::string_view axes, std::string_view angles, std::string_view setting,
                Sorvanti_State& s, std::string& message, std::string& setting_message);

// The number of operators listed for the choice.
int Listed_Count(const ORBX_Space_Groups::SpaceGroup_Record& g, Operator_Choice choice);

// The report texts.  Lines that also go to the standard output are added
// to `echo` when given.
std::string Group_Text(const ORBX_Space_Groups::SpaceGroup_Record& g);
// The group text with the note of the symbol's reading after it.
std::string Group_Text(const Sorvanti_State& s);
std::string Operator_Symbols_Text(const ORBX_Space_Groups::SpaceGroup_Record& g,
                                  Operator_Choice choice, std::vector<std::string>* echo = nullptr);
std::string Cell_Metrics_Text(const ORBX_Cell::Cell_Type& cell);
std::string Wyckoff_Text(const ORBX_Space_Groups::SpaceGroup_Record& g,
                         std::vector<std::string>* echo = nullptr);
std::string Extinctions_Text(const ORBX_Space_Groups::SpaceGroup_Record& g);
// False when the coordinates are not three numbers (the text is left).
bool Orbit_Text(const ORBX_Space_Groups::SpaceGroup_Record& g, std::string_view coordinates,
                std::string& text, std::vector<std::string>* echo = nullptr);

}  // namespace Sorvanti
