// The Quick View window: a child window of the main window that leafs
// through the profile files (".prf") of one directory without loading them,
// shows one at a time with its observed, calculated and difference curves
// and its reflection ticks, zooms with the mouse, and copies the file shown
// into the main window.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "profile_list.h"
#include "window_kit/window_kit.h"

namespace Dravelin {

// Its tool-bar commands.
namespace QuickView_Command {
inline constexpr int Open = 40030;  // the File menu's item that opens it
inline constexpr int Directory = 40127;
inline constexpr int Previous = 40103;
inline constexpr int Next = 40131;
inline constexpr int To_Main = 40126;
inline constexpr int Close = 40114;
}  // namespace QuickView_Command
inline constexpr int QuickView_Max_Files = 50;
// The modeless progress of a scan and its bar.
inline constexpr int QuickView_Progress_Dialog = 120, QuickView_Progress_Bar = 1221;

struct QuickView_State {
  int qv_window = 0;
  bool qv_open = false;
  int qv_bitmap = 0;
  std::string qv_directory;
  std::vector<std::string> qv_files;
  int qv_count = 0, qv_index = 0;
  std::string qv_failed;
  Diffraction_Pattern qv_profile;
  Profile_Companion qv_companion;
  // x min, x max, y min, y max.
  std::array<float, 4> qv_full_limits{}, qv_view_limits{}, qv_drawn_limits{};
  int qv_band_active = 0;
  double Band_Anchor_Gx = 0, Band_Anchor_Gy = 0, Band_Corner_Gx = 0, Band_Corner_Gy = 0;
};
QuickView_State& QuickView();

// Its tool bar, the buttons with their pictures.
Window_Kit::Tool_Bar QuickView_Tool_Bar();
// Creates and shows the window with its invitation.
void QuickView_Open();
// Closes the window (a close request from the window itself: true) and
// gives the main window back its picture and the menu its item.
void Close_QuickView(bool close_request);
// The window's message handler.
void ihand_winqvprf(const Window_Kit::Message& message);
// Draws the file shown over the limits.
void QuickView_Plot_Entry(float x_min, float x_max, float y_min, float y_max);
// Its picture put into it again.
void QuickView_Refresh();
// The empty window with its invitation.
void QuickView_Empty();

// A profile-file profile joins the main window's list: over the one
// already loaded when the user answers Yes to the overwrite question, else
// as the new last entry (refused at the list's capacity).  False when the
// list is unchanged.  Shared by the File menu's opener and the Quick View.
bool Place_Prf_Profile(const Diffraction_Pattern& profile, const Profile_Companion& companion);

// A new picture `bitmap` (replaced) of a window's pane selected for drawing.
void Begin_Window_Picture(int window, int& bitmap);
// The plot's drawing of a profile-file profile in a window of its own:
// picture `bitmap` (replaced) of that window's pane over the limits, put
// into the pane.
void Plot_Prf_Window(int window, int& bitmap, const Diffraction_Pattern& profile,
                     const Profile_Companion& companion, float x_min, float x_max, float y_min,
                     float y_max);

}  // namespace Dravelin
