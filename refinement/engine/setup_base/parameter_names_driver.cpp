// The driver that names every refined parameter of a run, and the edit
// descriptors of names with two numbers.
#include <algorithm>
#include <vector>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/magdom_record.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/setup_base/codewords.h"
#include "engine/setup_base/parameter_names.h"

namespace Control_File {

using namespace Data_Model;

// Gives refined parameter numbers readable names by walking the atoms, propagation vectors,
// magnetic domains, phase parameters and pattern parameters, and storing the name of the first
// cell found for a number. The texts come from one naming function per kind of parameter, and the
// short forms at the end run the same work on the process's records. Pair_Suffix_Format builds a
// format with fitted digit widths: 12 and 3 give "(a,i2,a,i1)", while a first number of zero or
// less leaves the caller's format untouched.
void Pair_Suffix_Format(int first, int second, std::string& format) {
  if (first <= 0) return;
  const char* lead = first <= 9 ? "(a,i1,a," : first <= 99 ? "(a,i2,a," : "(a,i3,a,";
  format = std::string(lead) + (second > 9 ? "i2)" : "i1)");
}

void Write_Parameter_Names(Data_Model::Engine_Records& R, int N) {
  Dynamic_Array<Parameter_Name>& nampar = Arrays().NAMPAR;
  if (!nampar.Allocated()) return;
  // Clips N to the size of the name table, so the one range test in `offer` protects both the
  // table and the flags.
  N = static_cast<int>(std::min<long long>(N, nampar.Size()));
  if (N < 1) return;
  const bool decoded = Global(R).Codes_Decoded;
  std::vector<bool> named(static_cast<std::size_t>(N) + 1, false);
  // Names entry k from `name_of` unless k is outside 1..N or already named.
  const auto offer = [&](int k, auto&& name_of) {
    // Several cells may carry the same number, and the first one visited keeps the name, so the
    // order of the loops below decides which name is stored. The test comes before name_of runs,
    // so no text is built for a number that is skipped.
    if (k < 1 || k > N || named[static_cast<std::size_t>(k)]) return;
    nampar(k).Set(name_of());
    named[static_cast<std::size_t>(k)] = true;
  };
  const auto number = [&](int cell, float code) {
    // Before decoding, the number still sits inside the codeword sign(m) (10 n + |m|): 231.0
    // carries number 23 with multiplier 1.
    return decoded ? cell : Run_Setup::Codeword_Number(code);
  };

  const int nphase = std::clamp(Global(R).NPHASE, 0, NPHT);
  const int npat = std::clamp(Limits().NPAT, 0, Pattern_Slots);
  for (int p = 1; p <= nphase; ++p) {
    const int first = Phase_Atom_Offset(R, p) + 1;
    // Atoms of all phases share one list. With an offset of 40 and 12 atoms the phase covers 41 to
    // 52; a count of zero or less gives last = first - 1 and an empty loop.
    const int last = std::min(first - 1 + std::max(Phase(R, p).Nat, 0), NATS);
    for (int a = first; a <= last; ++a)
      for (int m = 1; m <= NAT_P; ++m) {
        const Atom_Param_Record& atom = Atom(R, a);
        offer(number(atom.Atom_Numbers[m], atom.Atom_Codes[m]),
              [&] { return Atom_Parameter_Names(R, a, m, p); });
      }
    Phase_Record& ph = Phase(R, p);
    const int nvk = std::clamp(ph.Nvk, 0, N_EQ);
    for (int v = 1; v <= nvk; ++v)
      for (int c = 1; c <= 3; ++c)
        offer(number(ph.Kvec_Numbers(v, c), ph.Kvec_Codes(v, c)),
              [&] { return Kvector_Parameter_Names(p, v, c); });
    if (ph.MagDom_Index >= 1 && ph.MagDom_Index <= Max_MagDom_Records) {
      const MagDom_Record& m = MagDom_Records(R)[ph.MagDom_Index];
      for (int d = 1; d <= std::clamp(m.Domain_Count, 0, Max_Domains); ++d)
        for (int c = 1; c <= 2; ++c)
          offer(number(static_cast<int>(m.Population_Number(d, c)), m.Population_Code(d, c)),
                [&] { return Magdom_Parameter_Names(p, c, d); });
    }
  }
  // Patterns form the outer loop, so a phase parameter shared by several patterns is named after
  // the lowest of them.
  for (int q = 1; q <= npat; ++q) {
    for (int p = 1; p <= nphase; ++p) {
      const Phase_Pattern_Record& pp = Phase_Pattern(R, p, q);
      for (int s = 1; s <= MPAR; ++s)
        offer(number(pp.Phase_Numbers[s], pp.Phase_Codes[s]),
              [&] { return Phase_Parameter_Names(R, p, s, q); });
    }
    const Pattern_Record& pat = Pattern(R, q);
    for (int s = 1; s <= NGL; ++s)
      offer(number(pat.GLB_Number[s], pat.GLB_Code[s]),
            [&] { return Pattern_Parameter_Names(R, s, q); });
  }
}

// On the process's records.
void Write_Parameter_Names(int N) { Write_Parameter_Names(Data_Model::Records(), N); }
std::string Atom_Parameter_Names(int atom, int slot, int phase) {
  return Atom_Parameter_Names(Data_Model::Records(), atom, slot, phase);
}
std::string Phase_Parameter_Names(int phase, int slot, int pattern) {
  return Phase_Parameter_Names(Data_Model::Records(), phase, slot, pattern);
}
std::string Pattern_Parameter_Names(int slot, int pattern) {
  return Pattern_Parameter_Names(Data_Model::Records(), slot, pattern);
}
void Decode_Parameter_Name(std::string_view name, Parameter_Reference& reference, int& error) {
  Decode_Parameter_Name(Data_Model::Records(), name, reference, error);
}

}  // namespace Control_File
