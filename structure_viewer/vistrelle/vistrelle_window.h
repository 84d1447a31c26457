// Vistrelle's main window: the command line, the menu commands, the mouse
// drags on the OpenGL pane and the message loop, with continuous following
// of a scene file that another program rewrites.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vtl_drawing.h"
#include "vtl_scene.h"

namespace Vistrelle {

// Command numbers of the menus and tool bars.
namespace Command {
inline constexpr int Open = 40003, Close = 40006, Exit = 40007, Manual = 40024,
                     Export_Graphics = 40028, Reload = 40118, Hide_Cell = 40103,
                     Single_Cell = 40104, Multiple_Cells = 40102, Hide_Axes = 40107,
                     Show_Axes = 40105, Hide_Atoms = 40106, Show_Atoms = 40110,
                     Hide_H_Atoms = 40111, Show_H_Atoms = 40116, Hide_Bonds = 40109,
                     Show_Bonds = 40112, Hide_Moments = 40114, Show_Moments = 40113;
inline constexpr int Save = 40004, Save_As = 40005, Symmetry = 40013, Lattice_Parameters = 40021,
                     Atoms = 40015, Bonds = 40016, Polyhedra = 40018, K_Vectors = 40012,
                     Magnetic_Operators = 40019, Magnetic_Atoms = 40020,
                     List_Moments = 40017, Graphics = 40029, Lamp = 40026, Box_Limits = 40025,
                     Axes = 40023, Magnetic_Moment = 40014, Edit_File = 40121;
inline constexpr int Background = 40108, Cell_Colour = 40101, About = 40009;
// The menu's New and the bar's New File are offered and start nothing.
inline constexpr int New = 40002, New_File = 40115;
// The file bar's own numbers for the menu's Open, Save and Save as.
inline constexpr int Open_File = 40117, Save_File = 40119, Save_As_File = 40120;
}

enum class Mouse_Mode { Rotate = 1, Zoom = 2, Pan = 3 };

// The size and modification time of a file.
struct File_Stamp {
  long long size = -1;
  long long time = 0;
  bool operator==(const File_Stamp&) const = default;
};
std::optional<File_Stamp> Stamp_Of(const std::string& path);

// Continuous reading: a file is read again once it has changed since it was
// last read and then stayed unchanged over two polls (so that a file being
// written is not read half-way).
class Change_Watch {
 public:
  void Read_Now(std::optional<File_Stamp> stamp) {
    last_ = stamp;
    pending_.reset();
  }
  // True when the file is to be read now.
  bool Poll(std::optional<File_Stamp> stamp);

 private:
  std::optional<File_Stamp> last_, pending_;
};
// Milliseconds between two polls of the watched file.
inline constexpr int Continuous_Poll_Interval = 200;

struct Viewer_State {
  std::string File_Name;
  Mouse_Mode Mode = Mouse_Mode::Rotate;
  bool Continuous_Read = false;
  bool Dragging = false;
  std::array<int, 2> Last_Point{};
  Scene_Lists::Vec3 Drag_Start{};
  std::string Install_Dir;
  Vtl_Scene::Scene Scene;
  Vtl_Drawing::Scene_Renderer Renderer;
  Change_Watch Watch;
  int Reads = 0;  // files read since start (continuous reads included)
  // The scene changed since it was read or saved (its views aside).
  bool Modified = false;
  // The editor's child window and the file it shows (0: none open).
  int Editor_Window = 0;
  std::string Edited_File;
  int Moment_Window = 0;  // the child window of the moment listing
};
Viewer_State& Viewer();

// The command-line argument as a file name: enclosing double quotes
// removed, ".vtl" added unless the name holds ".vtl" or ".cfl" (any case).
std::string Command_Line_File(std::string_view argument);

// Reads the current file; with `set_view` its orientation keywords set the
// view.  A refusal or failure is shown in a box and the scene stays.
bool Read_Current_File(bool set_view);  // false: refused, the scene kept

// The scene saved under the current file name, or under one chosen first
// (always with `choose`, or when there is none); a refusal is shown in a box.
// True when the file was written.
bool Save_Current_File(bool choose);

// The moment listing, written to a file in the temporary directory and
// shown from it in the child window "Vistrelle Magnetic list".
void List_Magnetic_Moments();

// Runs the program: opens the main window, reads the file of the command
// line and serves the messages until Exit.
void Vistrelle_Main(const std::vector<std::string>& arguments);

}  // namespace Vistrelle
