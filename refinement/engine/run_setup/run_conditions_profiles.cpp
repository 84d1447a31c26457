// The additional background profiles of a pattern: the files "<code>.bac"
// (or "<data file>_<k>.bac"), read into the pattern's profiles (one curve
// of NPTS values each, made anew at every run), and their listing.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/pattern_record.h"
#include "engine/run/front_end_state.h"
#include "engine/run_services/run_observer.h"
#include "engine/run_setup/run_conditions.h"
#include "reflections_patterns/orbx_data_lines.h"
#include "run_conditions_internal.h"

namespace Run_Setup {

using namespace Internal;
using Data_Model::Pattern_Record;

namespace {

constexpr int Profile_Unit = 99;
constexpr int Xy_Sigma_Format = 10;
constexpr int Xy_Header_Lines = 6;

std::string Profile_File_Name(const Pattern_Record& r, int p, int k) {
  const std::string_view code = ORBX_Kit::Trim(r.Bkg_Profile_Codes[k]);
  if (!code.empty()) return std::string(code) + ".bac";
  // The profile number in as many digits as it has (one digit for 1 to 9,
  // "10" for the tenth rather than a field of stars).
  return std::string(ORBX_Kit::Trim_Right(Run_Services::Front_End().data_name[p])) + "_" +
         std::to_string(k) + ".bac";
}

Setup_Result Read_One_Profile(Pattern_Record& r, int k, const std::string& name) {
  const int unit = Own_Unit(Profile_Unit);
  if (File_Units::Open(
          unit, name, {.status = File_Units::Status::Old, .action = File_Units::Action::Read}) != 0)
    return Setup_Stop{{" Error opening the file: " + name},
                      " Error opening additional background file: " + name};
  const int npts = std::max(r.NPTS, 0);
  std::vector<float>& profile = r.Background_Profiles[static_cast<std::size_t>(k - 1)];
  profile.assign(static_cast<std::size_t>(npts), 0.0f);
  ORBX_Data_Lines::Line_Source lines(unit, 0);
  std::string line;
  if (r.INSTR == Xy_Sigma_Format) {
    for (int s = 0; s < Xy_Header_Lines; ++s) lines.Next(line);
    for (int i = 1; i <= npts; ++i) {
      float x = 0.0f, y = 0.0f;
      const int ios = lines.Read_Free_Values(x, y);
      if (ios == 0) {
        profile[static_cast<std::size_t>(i - 1)] = y;
        continue;
      }
      // One line for every point not read, past the end of the file too:
      // the user sees which points of the profile are missing.
      Run_Services::Observer().Screen(
          Format_IO::Write("(a,i6)", " Read background has been nullified at point: ", i));
    }
  } else {
    lines.Next(line);
    if (!profile.empty() &&
        lines.Read_Free(ORBX_Data_Lines::Items_Of(std::span<float>(profile))) != 0) {
      File_Units::Close(unit);
      const std::string text = " Error reading background profile in the file: " + name;
      return Setup_Stop{{text}, text};
    }
  }
  File_Units::Close(unit);
  return std::nullopt;
}

// The memory figure counts the profiles as one table of reals made at the
// first pattern that has any, sized for the longest pattern and the most
// profiles of all the pattern slots, by pattern of the run.
long long Counted_Profile_Bytes(Data_Model::Engine_Records& R) {
  long long points = 0, profiles = 0;
  for (int q = 1; q <= Data_Model::Pattern_Slots; ++q) {
    points = std::max<long long>(points, Data_Model::Pattern(R, q).NPTS);
    profiles = std::max<long long>(profiles, Data_Model::Pattern(R, q).N_Bkg_Profiles);
  }
  return 4 * points * profiles * std::max(Patterns(), 0);
}

}  // namespace

Setup_Result Read_Background_Profiles(Data_Model::Engine_Records& R, int p) {
  Data_Model::Count_Own_Table(Data_Model::Own_Table::Background_Profiles, Counted_Profile_Bytes(R));
  Pattern_Record& r = Data_Model::Pattern(R, p);
  const int n = std::clamp(r.N_Bkg_Profiles, 0, Data_Model::Max_Bkg_Profiles);
  r.Background_Profiles.assign(static_cast<std::size_t>(n), {});
  for (int k = 1; k <= n; ++k)
    if (Setup_Result stop = Read_One_Profile(r, k, Profile_File_Name(r, p, k))) return stop;
  Out("(/,a,i2)", " => Additional background profiles read : ", n);
  Out_Line("    Coefficients of the linear combination and codes : ");
  std::vector<float> c, codes;
  for (int k = 1; k <= n; ++k) {
    c.push_back(r.GLB_Value[Data_Model::Global_Slot::Bkg_Profile(k)]);
    codes.push_back(r.GLB_Code[Data_Model::Global_Slot::Bkg_Profile(k)]);
  }
  Out("(10f12.4)", c);
  Out("(10f12.4)", codes);
  Out_Line("");
  for (int k = 1; k <= n; ++k)
    Out("(a,i0,a,a)", "    Background profile #", k,
        " read from file: ", Profile_File_Name(r, p, k));
  Out_Line(" ");
  return std::nullopt;
}

Setup_Result Read_Background_Profiles(int p) {
  return Read_Background_Profiles(Data_Model::Records(), p);
}

}  // namespace Run_Setup
