// The end of the head of a phase block: distance and bond-valence lines,
// the space-group line, the check of the symbol against the phase's
// reflection files, and the phase's space group.
#include <algorithm>
#include <cmath>

#include "control_file_internal.h"
#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/run/reading_errors.h"
#include "symmetry/orbx_space_groups.h"
#include "text_math/file_units.h"

namespace Control_File {

using namespace Data_Model;

namespace {

constexpr std::size_t Symbol_Width = Phase_Record::SG_Symbol_Width;

bool Read_Bond_Valence_Lines(Data_Model::Engine_Records& R, Pcr_Lines& lines, int phase) {
  Phase_Record& ph = Phase(R, phase);
  if (!Bond_Valence_Lines_Follow(ph.More, ph.Jvi, ph.Jdi)) return true;
  if (!lines.Numbers("ff3", ph.Max_dst, ph.Max_Angle, ph.BVS_Flag)) return false;
  ph.BVS_Flag = ORBX_Text::Upper_Case_Copy(ph.BVS_Flag);
  if (ph.BVS_Flag != "BVS") return true;
  if (!lines.Numbers("iif", ph.N_cations, ph.N_anions, ph.Tolerance)) return false;
  if (ph.N_cations < 0 || ph.N_cations > Max_Bond_Valence_Ions || ph.N_anions < 0 ||
      ph.N_anions > Max_Bond_Valence_Ions)
    return Fault_At_Line(
        With_Number(" More than 16 cations or anions for the bond-valence sums. Phase: ", phase));
  // A list of no names is written as an empty line, which the line reader
  // skips: only a list with names has a line to read.
  std::string names[Max_Bond_Valence_Ions];
  const std::string types(Max_Bond_Valence_Ions, '4');
  if (ph.N_cations > 0 && !lines.Numbers(types, names)) return false;
  for (int k = 1; k <= ph.N_cations; ++k) ph.Cation_Names[k] = names[k - 1];
  if (ph.N_anions > 0 && !lines.Numbers(types, names)) return false;
  for (int k = 1; k <= ph.N_anions; ++k) ph.Anion_Names[k] = names[k - 1];
  return true;
}

// The symbol without what follows "<", with single blanks between its parts.
std::string Clean_Symbol(std::string_view symbol) {
  symbol = symbol.substr(0, symbol.find('<'));
  std::string out;
  for (char c : ORBX_Kit::Trim(symbol))
    if (c != ' ' || (out.empty() || out.back() != ' ')) out += c;
  return out;
}

// A phase whose reflections come from files takes the symbol that the
// files were made for: the text between the first ":" and the first ";" of
// their second line.
bool Check_Reflection_Files(Data_Model::Engine_Records& R, int phase, std::string& symbol) {
  for (int i = 1; i <= Limits().NPAT; ++i) {
    const std::string name(Trim_Right(Phase_Pattern(R, phase, i).Phase_Reflection_File));
    if (name.empty()) continue;
    const int unit = File_Units::Free_Unit();
    if (unit < 1 ||
        File_Units::Open(unit, name, {File_Units::Status::Old, File_Units::Action::Read}) != 0)
      return Fault({" => Error opening the file " + name + " when checking space group"});
    std::string first, second;
    const bool read =
        File_Units::Read_Line(unit, first) == 0 && File_Units::Read_Line(unit, second) == 0;
    File_Units::Close(unit);
    if (!read) continue;  // no second line: nothing to check against
    second.resize(std::min<std::size_t>(second.size(), 132));
    const std::size_t p = second.find(':');
    const std::size_t q = second.find(';');
    if (p == std::string::npos || q == std::string::npos || q <= p) continue;
    const std::string_view between = std::string_view(second).substr(p + 1, q - p - 1);
    if (between.find(symbol) == std::string_view::npos)
      symbol = Adjusted(between).substr(0, Symbol_Width);
  }
  return true;
}

}  // namespace

bool Read_Phase_Space_Group(Data_Model::Engine_Records& R, Pcr_Lines& lines, int phase) {
  if (!Read_Bond_Valence_Lines(R, lines, phase)) return false;
  Phase_Record& ph = Phase(R, phase);
  std::string line;
  for (;;) {
    std::string text;
    if (!lines.Line(text)) {
      Run_Services::Append_Reading_Error(
          With_Number("  Error reading the space group symbol of phase ", phase, "i2"));
      return false;
    }
    line = Adjusted(text);
    if (!line.empty() && line[0] != '!') break;
  }
  std::string symbol = Clean_Symbol(std::string_view(line).substr(0, Symbol_Width));
  const int jbt = std::abs(ph.JBT);
  if (jbt == Phase_Job::Profile_Matching_Intensities && !Check_Reflection_Files(R, phase, symbol))
    return false;
  Global_Control& g = Global(R);
  if (jbt == Phase_Job::Profile_Matching_Scale) {
    g.IASG = 1;
    if (g.IDUM == 0) g.IDUM = 1;
  }
  ph.Mag_Mark = 0;
  if (jbt == Phase_Job::Nuclear_Magnetic || jbt == Phase_Job::Displacement_Modes) {
    const std::size_t at = line.find("Mag", Symbol_Width);
    if (at != std::string::npos && at <= 27) ph.Mag_Mark = 1;
  }
  ph.SG_Symbol = symbol;
  if (ph.Isy != Symmetry_Input::Symbol) {
    ph.SpaceGroup_Mode = 2;
  } else {
    ORBX_Space_Groups::SpaceGroup_Record group;
    if (ORBX_Text::Upper_Case_Copy(symbol.substr(0, 4)) == "HALL") {
      ph.SpaceGroup_Mode = 1;
      ph.SG_Symbol = Adjusted(std::string_view(symbol).substr(4)).substr(0, 16);
      ORBX_Space_Groups::Set_SpaceGroup(ph.SG_Symbol, group, "HAL");
    } else {
      ph.SpaceGroup_Mode = 0;
      ORBX_Space_Groups::Set_SpaceGroup(ph.SG_Symbol, group);
    }
    // A symbol the library cannot build would leave the phase without
    // symmetry for the rest of the run.
    if (ORBX_Space_Groups::Symmetry_Error)
      return Fault_At_Line(With_Number(" Wrong space group symbol of phase ", phase, "i2") + ": " +
                           ph.SG_Symbol + " (" +
                           std::string(Trim_Left(ORBX_Space_Groups::Symmetry_Error_Message)) + ")");
    ph.Phase_SpaceGroup = group;
    ph.Nsym = group.Reduced_Count;
  }
  ph.Mult_Factor_Sq = 1;
  ph.Mult_Factor = 1.0f;
  if (Hooks().Read_Phase_Symmetry) Hooks().Read_Phase_Symmetry(R, lines, phase, ph.SG_Symbol, 8);
  return Run_Services::Error_Code() == 0;
}

}  // namespace Control_File
