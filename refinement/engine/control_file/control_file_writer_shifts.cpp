// The shift lines of a phase's per-pattern block: Shift1-3 with the shift
// model, then the model's axis or the anisotropic shift terms of its Laue
// class.
#include <cstdlib>
#include <vector>

#include "control_file_writer_internal.h"
#include "engine/control_file/microstructure_labels.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"

namespace Control_File {

// Lays out and writes the shift part of a phase's pattern block. A lookup by ModS gives the label
// and slot range of each row of terms, and the writer walks those rows, reading the same slot
// numbers from the phase's values and from its codes. Shift1-3 and ModS go out first; then ModS
// selects an axis line or the rows of the lookup. A slot has no fixed meaning: the row's label,
// chosen by ModS, says which term it holds.
std::vector<Coefficient_Line> Shift_Term_Lines(int mods) {
  // Shared by the triclinic and both monoclinic cases, whose slots 70 to 74 hold the same five
  // terms. The returned rows keep a view of this text, which stays valid because a string literal
  // lives as long as the program.
  constexpr std::string_view D4_Triclinic =
      "!   D4_400      D4_040      D4_004      D4_220      D4_202";
  switch (mods) {
    case 101:
      return {
          {"!   D2_200      D2_020      D2_002      D2_011      D2_101      D2_110   (Laue: -1)",
           64, 6},
          {D4_Triclinic, 70, 5},
          {"!   D4_022      D4_211      D4_121      D4_112      D4_310", 75, 5},
          {"!   D4_301      D4_130      D4_103      D4_013      D4_031", 80, 5}};
    case 102:
      return {{"!   D2_200      D2_020      D2_002      D2_101   (Laue:2/m||b) ", 64, 4},
              {D4_Triclinic, 70, 5},
              {"!   D4_022      D4_121      D4_301      D4_103", 75, 4}};
    // The sign matters: slot 67 holds D2_110 for -102 but D2_101 for 102, and slots 76 to 78
    // change their terms as well.
    case -102:
      return {{"!   D2_200      D2_020      D2_002      D2_110   (Laue:2/m||c)", 64, 4},
              {D4_Triclinic, 70, 5},
              {"!   D4_022      D4_112      D4_310      D4_130", 75, 4}};
    // Three second-order terms fill slots 64 to 66; 67 to 69 stay unwritten, as the fourth-order
    // terms start at 70 in every class.
    case 103:
      return {{"!   D2_200      D2_020      D2_002    (Laue:mmm)", 64, 3},
              {"!   D4_400      D4_040      D4_004      D4_220      D4_202       D4_022", 70, 6}};
    case 104:
      return {{"!   D2_200      D2_002     (Laue:4/m)", 64, 2},
              {"!   D4_400      D4_004      D4_220      D4_202 ", 70, 4}};
    case 105:
      return {{"!   D2_200      D2_002     (Laue:4/mmm) ", 64, 2},
              {"!   D4_400      D4_004      D4_220      D4_202 ", 70, 4}};
    case 106:
      return {{"!   D2_200      D2_002     (Laue:-3 R)  ", 64, 2},
              {"!   D4_400      D4_004      D4_112      D4_211 ", 70, 4}};
    case 107:
      return {{"!   D2_200      D2_002     (Laue:-3m R)", 64, 2},
              {"!   D4_400      D4_004      D4_112      D4_211", 70, 4}};
    case 108:
      return {{"!   D2_200      D2_002     (Laue:-3 H)", 64, 2},
              {"!   D4_400      D4_004      D4_112", 70, 3}};
    case 109:
      return {{"!   D2_200      D2_002     (Laue:-3m1)", 64, 2},
              {"!   D4_400      D4_004      D4_112", 70, 3}};
    case 110:
      return {{"!   D2_200      D2_002     (Laue:-31m)", 64, 2},
              {"!   D4_400      D4_004      D4_112", 70, 3}};
    case 111:
      return {{"!   D2_200      D2_002     (Laue:6/m)", 64, 2},
              {"!   D4_400      D4_004      D4_112", 70, 3}};
    case 112:
      return {{"!   D2_200      D2_002     (Laue:6/mmm)", 64, 2},
              {"!   D4_400      D4_004      D4_112", 70, 3}};
    case 113:
      return {{"!   D2_200     (Laue: m3)", 64, 1}, {"!   D4_400      D4_220    ", 70, 2}};
    case 114:
      return {{"!   D2_200     (Laue: m3m)", 64, 1}, {"!   D4_400      D4_220    ", 70, 2}};
    default:
      return {};
  }
}

}  // namespace Control_File

namespace Control_File::Writer {

void Write_Shift_Lines(Context& c, int phase, int pattern) {
  const Phase_Record& ph = c.ph(phase);
  // The reader takes the shift lines of a phase whose Sol is 1 alone.
  if (ph.Sol != 1) return;
  const Phase_Pattern_Record& pp = c.pp(phase, pattern);
  const auto& v = pp.Phase_Values;
  const auto& k = pp.Phase_Codes;
  c.Line("!   Shift1    Shift2    Shift3    ModS");
  c.Put("(3F10.5,i8/3F10.2)", v[Data_Model::Phase_Slot::Axis_Shift(1)],
        v[Data_Model::Phase_Slot::Axis_Shift(2)], v[Data_Model::Phase_Slot::Axis_Shift(3)], ph.ModS,
        k[Data_Model::Phase_Slot::Axis_Shift(1)], k[Data_Model::Phase_Slot::Axis_Shift(2)],
        k[Data_Model::Phase_Slot::Axis_Shift(3)]);
  // 1 and -1 share this form; ModS, written above with its sign, tells the cosine from the sine.
  if (std::abs(ph.ModS) == 1) {
    c.Put("(3F8.4,12X,A)", ph.Shift_Axis[1], ph.Shift_Axis[2], ph.Shift_Axis[3],
          " Shift-cos(1) or Shift-sin(-1) axis");
    return;
  }
  // For ModS 104 this gives two groups of three lines: label, values and codes of slots 64-65,
  // then of 70-73.
  for (const Coefficient_Line& line : Shift_Term_Lines(ph.ModS)) {
    std::vector<float> values, codes;
    for (int s = line.first; s < line.first + line.count; ++s) {
      values.push_back(v[s]);
      codes.push_back(k[s]);
    }
    c.Line(line.label);
    // Six fields are enough for one line, since no row of the lookup has more than six terms. The
    // width and decimals held in the row are not used here.
    c.Put("(6F12.5)", values);
    c.Put("(6F12.2)", codes);
  }
}

}  // namespace Control_File::Writer
