// Building the group (symbol or generators), its setting and the cell.
#include <algorithm>
#include <cmath>
#include <string>

#include "calculators/sorvanti/sorvanti.h"
#include "symmetry/orbx_cell_checks.h"
#include "symmetry/orbx_group_tables.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_text.h"

namespace Sorvanti {

namespace {

namespace sg = ORBX_Space_Groups;

// Turns the texts of the form into the group and the cell held in Sorvanti_State. The builders
// work on local records and store them only once the library reports no error, so a failed build
// leaves the earlier group or cell in place. The library reports through global flags and
// messages, which is why they are reset before a call and read right after it. A group comes first
// from a symbol or from generators and is then moved into the setting; the cell applies the
// setting's matrix by itself, without looking at the group.
std::string Trim(std::string_view s) { return std::string(ORBX_Kit::Trim(s)); }

std::string Symmetry_Message() {
  return Trim(ORBX_Kit::Cut_To_Width(sg::Symmetry_Error_Message, 150));
}

std::string Cell_Message() {
  return Trim(ORBX_Kit::Cut_To_Width(ORBX_Cell::Cell_Error_Message, 150));
}

// Read_List gives 0 on success. Infinite values and values that are not numbers are refused as
// well, and v is written only when all three are good.
bool Three_Reals(std::string_view text, ORBX_Cell::Vec3& v) {
  ORBX_Cell::Vec3 x{};
  if (Format_IO::Read_List(text, x[0], x[1], x[2]) != 0) return false;
  for (float a : x)
    if (!std::isfinite(a)) return false;
  v = x;
  return true;
}

// The matrix and origin of a setting text other than the identity: false
// with the reader's message when it cannot be read.
bool Parse_Setting(const std::string& text, ORBX_Text::Matrix3& m, ORBX_Text::Vector3& p,
                   std::string& message) {
  // The outcome is judged by the global flag alone, so a flag left by an earlier text would make a
  // readable setting fail.
  ORBX_Text::Reset_Error_Text();
  ORBX_Text::Parse_Setting_Text(text, m, p);
  if (!ORBX_Text::Text_Error_Flag) return true;
  message = Trim(ORBX_Kit::Cut_To_Width(ORBX_Text::Text_Error_Message, 150));
  return false;
}

// The operators of a group as texts, sorted.
std::vector<std::string> Operator_Set(const sg::SpaceGroup_Record& g) {
  // Sorting lets two groups with the same operators in a different order compare equal.
  std::vector<std::string> v(g.Operator_Texts.begin(), g.Operator_Texts.end());
  for (std::string& t : v) t = Trim(t);
  std::sort(v.begin(), v.end());
  return v;
}

// The group by the first tabulated symbol of its Hall symbol (the full
// symbol "P 1 2 1" before the short "P 2"), else by what the record holds.
std::string Group_Name(const sg::SpaceGroup_Record& g) {
  // Table positions count from 1, hence the k - 1 below; 0 or less means that the Hall symbol was
  // not found.
  if (const int k = ORBX_Group_Tables::Find_Setting_By_Hall_Symbol(Trim(g.Hall_Symbol)); k > 0) {
    const std::string hm = Trim(
        ORBX_Group_Tables::SpaceGroup_Settings_Table()[static_cast<std::size_t>(k - 1)].HM_Symbol);
    // The lattice letter stays and the rest goes to lower case: "P N M A" gives "P n m a".
    return hm.substr(0, 1) + ORBX_Text::Lower_Case_Copy(hm.substr(1));
  }
  const std::string hm = Trim(g.HM_Symbol);
  return hm.empty() || hm == "Unknown" ? "the Hall group " + Trim(g.Hall_Symbol) : hm;
}

// The note on a symbol that the library read otherwise than as a Hall
// symbol while it is one of another group: "P 2" is P 1 2 1, the Hall
// symbol P 2 the group P 1 1 2.
std::string Reading_Note(const std::string& symbol, const sg::SpaceGroup_Record& g) {
  sg::SpaceGroup_Record h;
  // The Hall reading is only a trial into h. The error flag is put back afterwards, so a symbol
  // that is no Hall symbol does not look like a failure of the main reading.
  const bool kept = sg::Symmetry_Error;
  sg::Set_SpaceGroup(symbol, h, "HAL");
  const bool hall = !sg::Symmetry_Error;
  sg::Symmetry_Error = kept;
  if (!hall || Operator_Set(h) == Operator_Set(g)) return "";
  return "The symbol \"" + symbol + "\" is read as " + Group_Name(g) + "; as a Hall symbol it is " +
         Group_Name(h) + ": give \"Hall: " + symbol + "\" for that group.";
}

}  // namespace

bool Build_From_Symbol(std::string_view text, Sorvanti_State& s, std::string& message) {
  message.clear();
  const std::string symbol = Trim(ORBX_Kit::Cut_To_Width(text, 40));
  if (symbol.empty()) return true;
  sg::SpaceGroup_Record g;
  sg::Reset_Symmetry_Error();
  sg::Set_SpaceGroup(symbol, g);
  if (sg::Symmetry_Error) {
    message = Symmetry_Message();
    return false;
  }
  // Taken before g is moved from. A symbol without a second reading gives an empty note, which
  // also clears the note of the group before.
  s.Reading_Note = Reading_Note(symbol, g);
  s.Current_Group = std::move(g);
  return true;
}

bool Build_From_Generators(std::string_view text, Sorvanti_State& s, std::string& message,
                           bool& blank) {
  message.clear();
  std::string rest = Trim(ORBX_Kit::Cut_To_Width(text, 512));
  blank = rest.empty();
  if (blank) return true;
  std::vector<std::string> generators;
  // "x,y,z;-x,-y,-z" gives one piece at the semicolon and the last one when no semicolon is left.
  // A blank tail is dropped, while a blank piece between two semicolons is kept and counted.
  // Reading stops after ten pieces.
  while (generators.size() < 10) {
    const auto semi = rest.find(';');
    if (semi == std::string::npos) {
      if (!Trim(rest).empty()) generators.push_back(Trim(rest).substr(0, 60));
      break;
    }
    generators.push_back(Trim(rest.substr(0, semi)).substr(0, 60));
    rest = rest.substr(semi + 1);
  }
  sg::SpaceGroup_Record g;
  sg::Reset_Symmetry_Error();
  sg::Set_SpaceGroup("", g, std::span<const std::string>(generators),
                     static_cast<int>(generators.size()), "GEN");
  if (sg::Symmetry_Error) {
    message = Symmetry_Message();
    s.Generators_Failed = true;
    return false;
  }
  s.Generators_Failed = false;
  // The note speaks of a symbol, so it must not outlive a group that came from one.
  s.Reading_Note.clear();
  s.Current_Group = std::move(g);
  return true;
}

std::string Normal_Setting(std::string_view setting) {
  const std::string text = Trim(ORBX_Kit::Cut_To_Width(setting, 90));
  // "a,b,c ;  0,0,0", the form's first text, becomes "a,b,c;0,0,0", the spelling that the identity
  // tests compare with.
  return text.empty() ? std::string(Identity_Setting) : Trim(ORBX_Text::Squeeze_Blanks(text));
}

// The change starts from Current_Group as it stands, not from the symbol, so a second call changes
// an already changed group again.
bool Apply_Setting(std::string_view setting, Sorvanti_State& s, std::string& message) {
  message.clear();
  s.Setting_Changed = false;
  const std::string text = Normal_Setting(setting);
  if (text.substr(0, 11) == Identity_Setting) return true;
  ORBX_Text::Matrix3 m{};
  ORBX_Text::Vector3 p{};
  if (!Parse_Setting(text, m, p, message)) return false;
  sg::NonConv_SpaceGroup_Record t;
  sg::Reset_Symmetry_Error();
  sg::Setting_Change_NonConv(m, p, s.Current_Group, t);
  if (sg::Symmetry_Error) {
    message = Symmetry_Message();
    return false;
  }
  sg::SpaceGroup_Record g;
  // The setting change yields a record of another type, which has to be copied before the state
  // can hold it. The flag is clear at this point, so the next test sees the copy's errors only.
  sg::Copy_NonConv_SpaceGroup(t, g);
  if (sg::Symmetry_Error) {
    message = Symmetry_Message();
    return false;
  }
  s.Setting_Changed = true;
  s.Current_Group = std::move(g);
  return true;
}

bool Build_Cell(std::string_view axes, std::string_view angles, std::string_view setting,
                Sorvanti_State& s, std::string& message, std::string& setting_message) {
  message.clear();
  setting_message.clear();
  ORBX_Cell::Vec3 lengths{}, degrees{};
  const std::string a = Trim(ORBX_Kit::Cut_To_Width(axes, 40));
  if (a.empty()) return false;
  if (!Three_Reals(a, lengths)) {
    message = "Bad unit cell parameters!";
    return false;
  }
  const std::string b = Trim(ORBX_Kit::Cut_To_Width(angles, 40));
  if (b.empty()) return false;
  if (!Three_Reals(b, degrees)) {
    message = "Bad unit cell angles!";
    return false;
  }
  // The constructor builds metrics from any numbers (an angle of 200
  // degrees, a negative edge): the field at fault is named instead.
  if (!ORBX_Cell_Checks::Cell_Parameters_Possible(lengths, {90.0f, 90.0f, 90.0f})) {
    message = "Cell axes \"" + a + "\": the lengths a, b and c of a cell are above 0";
    return false;
  }
  if (!ORBX_Cell_Checks::Cell_Parameters_Possible(lengths, degrees)) {
    message = "Cell angles \"" + b +
              "\": the angles alpha, beta and gamma of a cell lie between 0 and 180 degrees, "
              "add up to less than 360 and each is less than the sum of the other two";
    return false;
  }
  ORBX_Cell::Cell_Type cell;
  ORBX_Cell::Reset_Cell_Error();
  ORBX_Cell::Build_Cell_Metrics(lengths, degrees, cell);
  // Written as a negated comparison so that a volume that is not a number is refused too.
  if (ORBX_Cell::Cell_Error || !(cell.volume > 0.0f)) {
    message = ORBX_Cell::Cell_Error ? Cell_Message() : std::string("Bad cell parameters");
    return false;
  }
  // From here on the result is true whatever becomes of the setting, because a usable cell is
  // stored.
  s.Current_Cell = cell;
  const std::string text = Normal_Setting(setting);
  if (text.substr(0, 11) == Identity_Setting) return true;
  ORBX_Text::Matrix3 m{};
  ORBX_Text::Vector3 p{};
  if (!Parse_Setting(text, m, p, setting_message)) return true;
  ORBX_Cell::Cell_Type transformed;
  ORBX_Cell::Reset_Cell_Error();
  // Only the matrix is used: a shift of the origin by p changes no length or angle. The cell was
  // just rebuilt from the fields, so repeated calls do not pile up the change.
  ORBX_Cell::Transform_Cell_By_Matrix(s.Current_Cell, m, transformed);
  if (ORBX_Cell::Cell_Error || !(transformed.volume > 0.0f)) {
    setting_message = ORBX_Cell::Cell_Error ? Cell_Message() : std::string("Bad cell parameters");
    return true;
  }
  s.Current_Cell = transformed;
  return true;
}

}  // namespace Sorvanti
