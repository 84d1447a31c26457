// Automatic numbering of codes and the compaction of the numbers in use.
#include <algorithm>
#include <cmath>
#include <vector>

#include "codewords_internal.h"
#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/magdom_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/run/reading_errors.h"
#include "engine/setup_base/codewords.h"
#include "text_math/format_io.h"

namespace Run_Setup {

using namespace Codeword_Detail;

namespace {

// The limits lines of a search name their parameters by number; the limits
// and the name of a number that moves go with it to its new number.
void Move_Limits_Lines(Data_Model::Engine_Records& R, const std::vector<int>& moved_to) {
  Dynamic_Arrays& a = Arrays();
  if (!a.ILI.Allocated() || !a.VLIM1.Allocated() || !a.VLIM2.Allocated() ||
      !a.NAMPAR.Allocated() || !a.NUMPAR.Allocated())
    return;
  const int lines = static_cast<int>(std::min<long long>(Global(R).NRELL, a.ILI.Size()));
  const auto in_table = [&](int n) { return n >= 1 && n <= static_cast<int>(a.VLIM1.Size()); };
  std::vector<bool> moved(moved_to.size(), false);
  for (int m = 1; m <= lines; ++m) {
    const int o = a.ILI(m);
    if (o < 1 || o >= static_cast<int>(moved_to.size()) || moved_to[static_cast<std::size_t>(o)] == 0)
      continue;
    const int n = moved_to[static_cast<std::size_t>(o)];
    if (!in_table(o) || !in_table(n)) continue;
    a.ILI(m) = n;
    // Two lines of one number move its limits once.
    if (moved[static_cast<std::size_t>(o)]) continue;
    moved[static_cast<std::size_t>(o)] = true;
    a.VLIM1(n) = a.VLIM1(o);
    a.VLIM2(n) = a.VLIM2(o);
    a.NAMPAR(n) = a.NAMPAR(o);
    a.NUMPAR(n) = a.NUMPAR(o);
    a.VLIM1(o) = a.VLIM2(o) = 0.0f;
    a.NAMPAR(o).Set("");
    a.NUMPAR(o) = 0;
  }
}

// The next number after `top` for the automatic numbering; VALX and the
// parameter tables have room for MaxPARAM numbers only.
bool Next_Free_Number(int& top, int max_param) {
  if (top + 1 > max_param) {
    Run_Services::Set_Reading_Error(
        {"  Too many parameters for the automatic numbering of codes",
         "    The maximum number of parameters is: " + Format_IO::Write("(i4)", max_param)});
    return false;
  }
  ++top;
  return true;
}

// Number n for a quantity without one; a multiplier typed as a codeword
// below 10 (9.99) loses the unit that stood for "refine".
template <class Set_Value>
void Give_Number(Quantity q, int n, const Set_Value& set_value) {
  if (std::fabs(q.code) > 1.001f) q.code = q.code < 0.0f ? q.code + 1.0f : q.code - 1.0f;
  q.Set_Number(n);
  set_value(n, q.value);
}

}  // namespace

void Number_Unnumbered_Codes(Data_Model::Engine_Records& R) {
  Global_Control& g = Global(R);
  if (!g.Codes_Decoded) return;
  const int max_param = Limits().MaxPARAM;
  Dynamic_Array<float>& valx = Arrays().VALX;
  const auto set_value = [&](int n, float value) {
    if (valx.Allocated()) valx(n) = value;
  };
  int top = 0;
  For_Each_Quantity(R, [&](Quantity q) {
    top = std::max(top, q.Number());
    return true;
  });
  const int highest = top;
  For_Each_Quantity(R, [&](Quantity q) {
    if (q.Has_Number() || std::fabs(q.code) <= 0.001f) return true;
    if (!Next_Free_Number(top, max_param)) return false;
    Give_Number(q, top, set_value);
    return true;
  });
  if (top == highest) return;
  g.NREF_Count = std::max(g.NREF_Count, top);
  g.Maximum_Lcode = std::max(g.Maximum_Lcode, top);
}

void Renumber_Codes(Data_Model::Engine_Records& R, int highest) {
  Global_Control& g = Global(R);
  const int max_param = Limits().MaxPARAM;
  Dynamic_Array<float>& valx = Arrays().VALX;
  const auto set_value = [&](int n, float value) {
    if (valx.Allocated()) valx(n) = value;
  };

  // Free numbers: 1..highest without a user, in ascending order.
  std::vector<int> users(static_cast<std::size_t>(std::max(highest, 0)) + 1, 0);
  For_Each_Quantity(R, [&](Quantity q) {
    const int n = q.Number();
    if (n >= 1 && n <= highest) ++users[static_cast<std::size_t>(n)];
    return true;
  });
  std::vector<int> holes;
  int in_use = 0;
  for (int t = 1; t <= highest; ++t) {
    if (users[static_cast<std::size_t>(t)] == 0)
      holes.push_back(t);
    else
      ++in_use;
  }

  // Numbers for the quantities that ask for one: number 0 and a multiplier.
  std::size_t next_hole = 0;
  int top = highest;
  int given = 0;
  const bool numbered = For_Each_Quantity(R, [&](Quantity q) {
    if (q.Has_Number() || std::fabs(q.code) <= 0.001f) return true;
    int n = 0;
    if (next_hole < holes.size()) {
      n = holes[next_hole++];
    } else if (!Next_Free_Number(top, max_param)) {
      return false;
    } else {
      n = top;
    }
    Give_Number(q, n, set_value);
    ++given;
    return true;
  });
  if (!numbered) return;

  if (next_hole >= holes.size()) {
    g.NREF_Count = top;
    return;
  }
  // Holes remain: the highest numbers move down into them, the highest
  // into the lowest hole.  The holes filled above are all at most
  // NREF_Count, so the numbers that move have only their original users;
  // each hole takes the numbers of one old number, and the last quantity
  // of it with a positive multiplier gives its value.
  g.NREF_Count = in_use + given;
  std::vector<int> moved_to(users.size(), 0);
  for (int o = highest; o > g.NREF_Count && next_hole < holes.size(); --o)
    if (users[static_cast<std::size_t>(o)] > 0)
      moved_to[static_cast<std::size_t>(o)] = holes[next_hole++];
  For_Each_Quantity(R, [&](Quantity q) {
    const int o = q.Number();
    if (o < 1 || o > highest || moved_to[static_cast<std::size_t>(o)] == 0) return true;
    const int hole = moved_to[static_cast<std::size_t>(o)];
    q.Set_Number(hole);
    if (q.code > 0.0f) set_value(hole, q.value);
    return true;
  });
  Move_Limits_Lines(R, moved_to);
}

void Make_Codewords(Data_Model::Engine_Records& R) {
  Global_Control& g = Global(R);
  if (!g.Codes_Decoded) return;
  const bool aut = g.Aut;
  For_Each_Quantity(R, [&](Quantity q) {
    // With Aut a multiplier without a number stays a codeword below 10, so
    // that the next numbering finds it.
    q.code = q.Has_Number() || aut ? Make_Codeword(q.Number(), q.code) : 0.0f;
    return true;
  });
  g.Codes_Decoded = false;
}

Decoded_Codes Keep_Decoded_Codes(Data_Model::Engine_Records& R) {
  Decoded_Codes kept;
  kept.decoded = Global(R).Codes_Decoded;
  if (!kept.decoded) return kept;
  For_Each_Quantity(R, [&](Quantity q) {
    kept.codes.push_back(q.code);
    return true;
  });
  return kept;
}

void Restore_Decoded_Codes(Data_Model::Engine_Records& R, const Decoded_Codes& kept) {
  if (!kept.decoded) return;
  std::size_t k = 0;
  For_Each_Quantity(R, [&](Quantity q) {
    if (k == kept.codes.size()) return false;
    q.code = kept.codes[k++];
    return true;
  });
  Global(R).Codes_Decoded = true;
}

// On the process's records.
void Decode_Codewords() { Decode_Codewords(Data_Model::Records()); }
void Apply_Helix_Rule(int phase, int atom, float cos_a, float cos_b, float cos_g) {
  Apply_Helix_Rule(Data_Model::Records(), phase, atom, cos_a, cos_b, cos_g);
}
void Make_Codewords() { Make_Codewords(Data_Model::Records()); }
void Number_Unnumbered_Codes() { Number_Unnumbered_Codes(Data_Model::Records()); }
void Phase_Has_Atom_Codes() { Phase_Has_Atom_Codes(Data_Model::Records()); }

}  // namespace Run_Setup
