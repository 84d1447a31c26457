// The two tests on atom labels that decide where a rigid group starts.
#include "engine/data_model/atom_label_digits.h"

#include "text_math/format_io.h"
#include "text_math/kit_math.h"
#include "text_math/kit_text.h"

namespace Data_Model {

namespace {

bool Is_Nonzero_Digit(char c) { return c >= '1' && c <= '9'; }

}  // namespace

bool No_Nonzero_Digit(std::string_view text) {
  for (char c : ORBX_Kit::Trim_Right(text))
    if (Is_Nonzero_Digit(c)) return false;
  return true;
}

bool Read_Flag_Digit(std::string_view text) {
  text = ORBX_Kit::Trim_Right(text);
  std::size_t from = 0;
  if (text.size() >= 2 && Is_Nonzero_Digit(text[1]))
    from = 1;
  else if (text.size() >= 3 && Is_Nonzero_Digit(text[2]))
    from = 2;
  else
    return false;
  // Free format: the first value of the rest, ending at a blank, a comma or
  // a slash; "1A" or "1.5" is no integer.
  int n = 0;
  return Format_IO::Read_List(text.substr(from), n) == 0 && n == 1;
}

std::vector<int> Rigid_Angle_Slots(bool head, int kind) {
  std::vector<int> slots;
  if (head) slots = {7, 8, 15};
  if (kind == 0 || kind == 3) {
    slots.push_back(10);
    slots.push_back(11);
  } else if (kind == 2) {
    slots.push_back(10);
  }
  return slots;
}

std::vector<int> Rigid_Angle_Slots(const Atom_Param_Record& a) {
  if (a.Vek < 1) return {};
  return Rigid_Angle_Slots(Read_Flag_Digit(a.Atom_Label), a.Mag);
}

void Rigid_Angles_To_Radians(Atom_Param_Record& a) {
  if (a.Rigid_Angles_In_Radians) return;
  for (int s : Rigid_Angle_Slots(a))
    a.Atom_Values[s] = static_cast<float>(a.Atom_Values[s] * ORBX_Kit::Degrees_To_Radians);
  a.Rigid_Angles_In_Radians = true;
}

Slots<float, NAT_P> Rigid_Values_In_File_Units(const Atom_Param_Record& a) {
  Slots<float, NAT_P> v = a.Atom_Values;
  if (a.Rigid_Angles_In_Radians)
    for (int s : Rigid_Angle_Slots(a))
      v[s] = static_cast<float>(v[s] * ORBX_Kit::Radians_To_Degrees);
  return v;
}

}  // namespace Data_Model
