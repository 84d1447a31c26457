// The program-wide records and their resets.
#include "fourier/gharmesk/gharmesk_data.h"

#include "text_math/kit_text.h"

namespace GHarmesk {

// Holds the one session record, built on the first call of Session(), and resets parts of it by
// assigning fresh defaults and then putting back the few settings that must outlast a reset.
GHarmesk_Session& Session() {
  static GHarmesk_Session s;
  return s;
}

void Reset_Map_View(Map_View& v) {
  const auto styles = v.Level_Style;
  const int background = v.Background_Colour, foreground = v.Foreground_Colour;
  const int set = v.Colour_Set;
  const auto user = v.User_Colours;
  v = Map_View{};
  v.Level_Style = styles;
  v.Background_Colour = background;
  v.Foreground_Colour = foreground;
  v.Colour_Set = set;
  v.User_Colours = user;
}

void Reset_Program_State(GHarmesk_Session& s) {
  Program_State fresh;
  fresh.Output_Window = s.State.Output_Window;
  fresh.Install_Dir = s.State.Install_Dir;
  fresh.Browser = s.State.Browser;
  s.State = fresh;
  s.Input = Map_Input_Data{};
  s.Input.Title = std::string(Reset_Title);
  // Only the limits and steps of the map are zeroed here; the density arrays stay as they are.
  s.Map.Map_Lim = {};
  s.Map.Map_Step = {};
  s.View.Cell_Atoms_Ready = false;
}

std::string Trimmed(std::string_view text) { return std::string(ORBX_Kit::Trim(text)); }

}  // namespace GHarmesk
