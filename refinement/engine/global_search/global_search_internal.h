// What the sources of Global_Search share: the places of a phase in their
// visiting order, and the lines the searches write.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/magdom_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/global_search/global_search.h"

namespace Global_Search::Internal {

// One refinable value: where it is stored, the parameter number that drives
// it and its multiplier.
struct Place {
  float* value = nullptr;
  int number = 0;
  float multiplier = 0.0f;
};

inline constexpr int Atom_Places = 1, Phase_Places = 2, Domain_Places = 4;
inline constexpr int Atom_Place_Base = 65;  // atom place code: 65 atom + column

// The phase's magnetic-domain record, or null.
Data_Model::MagDom_Record* Domains_Of(Data_Model::Engine_Records& R, int phase);
inline int Domain_Count(const Data_Model::MagDom_Record* m) {
  return m == nullptr ? 0 : std::clamp(m->Domain_Count, 0, Data_Model::Max_Domains);
}

// Calls f(place) for the places of `kinds` of the phase, in visiting order.
template <class F>
void Visit_Places(Data_Model::Engine_Records& R, int pattern, int phase, int atom_offset, int nat,
                  int kinds, F&& f) {
  if (kinds & Atom_Places)
    for (int n = atom_offset + 1; n <= atom_offset + nat; ++n) {
      Data_Model::Atom_Param_Record& a = Data_Model::Atom(R, n);
      for (int j = 1; j <= Data_Model::NAT_P; ++j)
        f(Place{&a.Atom_Values[j], a.Atom_Numbers[j], a.Atom_Codes[j]});
    }
  if (kinds & Phase_Places) {
    Data_Model::Phase_Pattern_Record& pp = Data_Model::Phase_Pattern(R, phase, pattern);
    for (int k = 1; k <= Data_Model::MPAR; ++k)
      f(Place{&pp.Phase_Values[k], pp.Phase_Numbers[k], pp.Phase_Codes[k]});
  }
  if (kinds & Domain_Places) {
    Data_Model::MagDom_Record* m = Domains_Of(R, phase);
    for (int d = 1; d <= Domain_Count(m); ++d)
      for (int c = 1; c <= 2; ++c)
        f(Place{&m->Population(d, c), static_cast<int>(m->Population_Number(d, c)),
                m->Population_Code(d, c)});
  }
}

// Whether parameter number p is a search parameter (NUMPAR(p) set).
inline bool Search_Parameter(int p) {
  const Data_Model::Dynamic_Arrays& A = Data_Model::Arrays();
  return p >= 1 && p <= A.NUMPAR.Size() && A.NUMPAR(p) != 0;
}

// Clears IANA for every parameter number the search may meet.
inline void Clear_Seen(Data_Model::Engine_Records& R) {
  Data_Model::Dynamic_Arrays& A = Data_Model::Arrays();
  const long long n =
      std::min<long long>(A.IANA.Size(), std::max(Data_Model::Global(R).NREF_Count, 0));
  for (long long p = 1; p <= n; ++p) A.IANA(p) = 0;
}

// The propagation rule: the first place of each search parameter met takes
// value(p), the later ones move by their multiplier times its shift.
template <class V>
void Propagate(Data_Model::Engine_Records& R, int pattern, int phase, int atom_offset, int nat,
               int kinds, V&& value) {
  Data_Model::Dynamic_Arrays& A = Data_Model::Arrays();
  Clear_Seen(R);
  Visit_Places(R, pattern, phase, atom_offset, nat, kinds, [&](const Place& pl) {
    const int p = pl.number;
    if (!Search_Parameter(p) || p > A.IANA.Size()) return;
    if (A.IANA(p) == 0) {
      const float v = value(p);
      A.SHF(p) = v - *pl.value;
      *pl.value = v;
      A.IANA(p) = 1;
    } else {
      *pl.value += pl.multiplier * A.SHF(p);
    }
  });
}

// The values of the first places of the search parameters 1..NRELL of a
// phase (0 for one without a place), and their return to those values,
// propagated: what a search that stores nothing leaves.
std::vector<float> Search_Values(Data_Model::Engine_Records& R, int pattern, int phase,
                                 int atom_offset, int nat);
void Return_To(Data_Model::Engine_Records& R, int pattern, int phase, int atom_offset, int nat,
               const std::vector<float>& values);

// Lines of the searches: to the screen, the listing and the summary.
void Screen(const std::string& line);
void Listed(const std::string& line);  // listing and summary
void Everywhere(const std::string& line);
// Opens `name` on a free unit as one more output of the run (replaced with
// the others when the run commits them); one that cannot be opened, a
// directory in its way among others, stops the run there with its name.
int Open_Search_File(const std::string& name);
// The parameter groups of the listings: N (NRELL of R) div 8 + 1 groups of
// at most 8 (an empty last group when N is a multiple of 8); `lead` blanks
// before each line, names over numbers over the value rows.
std::vector<std::string> Group_Lines(Data_Model::Engine_Records& R, int group,
                                     const std::vector<std::vector<float>>& rows, bool names,
                                     int lead = 2);
int Group_Count(Data_Model::Engine_Records& R);

}  // namespace Global_Search::Internal
