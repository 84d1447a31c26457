// The x-spaces of the plotter: the scattering variables a profile is read
// in, the present x-space shared by the shown profiles, the rule that
// admits a new profile into it, the axis titles and X space menu states of
// each space, and the conversions of one profile (points, reflection
// positions and excluded regions) between 2theta, TOF, d, Q and s.
//
// Everything here works on the records alone; the dialogs, boxes and menus
// that go with it are the main window's (x_space_commands.cpp).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "profile_list.h"

namespace Dravelin {

// The nine scattering variables, compared exactly (trailing blanks aside).
bool Is_Scattering_Variable(std::string_view v);
bool Is_General_Abscissa(std::string_view v);

// What admitting a profile of variable `var` into the present x-space does.
enum class Merge_Action {
  Accept,          // kept as it is ("noerror")
  Set_First,       // the first profile: it fixes the x-space
  Refuse,          // message holds the reason
  Convert_2Theta,  // wavelength check, then 2theta -> d (-> Q or s)
  Convert_Tof      // dtt check, then TOF -> d (-> Q or s)
};
struct Merge_Outcome {
  Merge_Action action = Merge_Action::Refuse;
  std::string message;
};
Merge_Outcome Merge_Rule(std::string_view xspace, std::string_view var);

// The two titles and the X space menu states of a space.  `known` false:
// the titles stay as they were.  `marker`: the profile-file readers' call.
struct Axis_Titles_Row {
  bool known = false;
  std::string x_title, y_title;  // Latin-1, 30 characters blank-padded
  std::vector<int> checked;      // after every item was unchecked
  std::vector<int> enabled;      // after 40017, 40089, 40081, 40087, 40088 were disabled
};
Axis_Titles_Row Axis_Titles_Of(std::string_view space, bool marker);
inline constexpr int X_Space_Items[] = {40042, 40043, 40017, 40089, 40081, 40087, 40088};

// Reports an excluded region deleted by a conversion (one text each).
using Region_Report = std::function<void(const std::string&)>;
using Profile_Conversion = void (*)(Diffraction_Pattern&, Profile_Companion&, const Region_Report&);

// The per-profile conversions: x values, limits, point order, reflection
// positions and excluded regions.
void Convert_2Theta_To_D(Diffraction_Pattern& p, Profile_Companion& c, const Region_Report& report = {});
void Convert_D_To_2Theta(Diffraction_Pattern& p, Profile_Companion& c, const Region_Report& report = {});
void Convert_Tof_To_D(Diffraction_Pattern& p, Profile_Companion& c, const Region_Report& report = {});
void Convert_D_To_Tof(Diffraction_Pattern& p, Profile_Companion& c, const Region_Report& report = {});
void Convert_D_To_S(Diffraction_Pattern& p, Profile_Companion& c, const Region_Report& report = {});
void Convert_D_To_Q(Diffraction_Pattern& p, Profile_Companion& c, const Region_Report& report = {});
void Convert_S_To_Q(Diffraction_Pattern& p, Profile_Companion& c, const Region_Report& report = {});
void Convert_Q_To_S(Diffraction_Pattern& p, Profile_Companion& c, const Region_Report& report = {});
// x -> 1/x and x -> 2 pi/x are their own inverses.
inline constexpr Profile_Conversion Convert_S_To_D = Convert_D_To_S;
inline constexpr Profile_Conversion Convert_Q_To_D = Convert_D_To_Q;

// Reverses the first npts entries of every per-point array the profile
// holds (x, y, variances, background, calculated, counts).
void Reverse_Profile_Points(Diffraction_Pattern& p);
// The d of one time of flight (the quadratic's positive root).
float Tof_To_D(float t, float dtt1, float dtt2);

// What Convert_XSpace does for a target in the present space: the check
// to run first (0 none, 1 wavelengths, 2 dtt) and the chain, or the
// message of a refusal (ok false).
struct Conversion_Plan {
  bool ok = false;
  std::string message;
  int check = 0;
  std::vector<Profile_Conversion> chain;
};
Conversion_Plan Plan_Conversion(std::string_view target, std::string_view xspace, bool mixed);
inline constexpr const char* Mixed_Message =
    "Profiles with diferent scat_var were loaded.\rUnable to converter xspace to scar_var of origin.";

// The single-profile checks: ierr 0 when valid, else -1 and the message.
// A dtt1 of 0 is refused with the negative values: it has no finite d.
void Check_Profile_Wavelength(const Diffraction_Pattern& p, std::string_view file, int& ierr,
                              std::string& message);
void Check_Profile_Dtt(const Diffraction_Pattern& p, std::string_view file, int& ierr,
                       std::string& message);
bool Wavelength_Valid(const Diffraction_Pattern& p);
bool Dtt_Valid(const Diffraction_Pattern& p);

}  // namespace Dravelin
