// Where a search parameter lives among the places of a phase, and the
// trial steps that move all its places.
#include <algorithm>
#include <cmath>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/magdom_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "global_search_internal.h"

namespace Global_Search {

using namespace Internal;

namespace {

// The balancing population of a domain move: the last domain's first
// population, or its second when the record has chirality domains.
float& Balancing_Population(Data_Model::MagDom_Record& m) {
  // Needs at least one domain, as the index would otherwise be 0; Sa_Trial_Step returns before
  // calling when the count is below 1.
  const int last = Domain_Count(&m);
  return m.Population(last, m.Chirality ? 2 : 1);
}

// Undoes the numbering of Sa_Parameter_Map: codes 1 to n are first populations, n + 1 to 2n second
// ones. With n = 3, code 5 gives domain 2, population 2. The value comes back by reference, so the
// caller writes straight into the record.
float& Domain_Value(Data_Model::MagDom_Record& m, int code, float* multiplier) {
  const int n = Domain_Count(&m);
  const int d = code > n ? code - n : code;
  const int c = code > n ? 2 : 1;
  if (multiplier) *multiplier = m.Population_Code(d, c);
  return m.Population(d, c);
}

}  // namespace

// Slot i of a list holds the first place of parameter i, and further places go behind the slots in
// one run shared by the three lists. With n = 2, a first parameter with three atom places fills
// slots 1, 3 and 4, and the next extra place goes to 5. A positive count means atoms, a negative
// one phase or domain places.
Sa_Place_Lists Sa_Parameter_Map(Data_Model::Engine_Records& R, int pattern, int phase, int nat,
                                int atom_offset, int n) {
  const Data_Model::Dynamic_Arrays& A = Data_Model::Arrays();
  Sa_Place_Lists l;
  l.count.assign(static_cast<std::size_t>(std::max(n, 0)) + 1, 0);
  const std::size_t base = static_cast<std::size_t>(std::max(n, 0)) + 1;
  l.atom.assign(base, 0), l.phase.assign(base, 0), l.domain.assign(base, 0);
  std::size_t next = base;  // the shared running position
  const auto put = [&](std::vector<int>& list, int i, int code, int found) {
    if (found == 0) {
      list[static_cast<std::size_t>(i)] = code;
      return;
    }
    // The lists grow together, so that a position past the slots belongs to one parameter
    // whichever list holds its place.
    for (std::vector<int>* v : {&l.atom, &l.phase, &l.domain})
      if (v->size() <= next) v->resize(next + 1, 0);
    list[next++] = code;
  };
  for (int i = 1; i <= n; ++i) {
    const int h = A.ILI(i);
    int found = 0;
    for (int g = atom_offset + 1; g <= atom_offset + nat; ++g) {
      const Data_Model::Atom_Param_Record& a = Data_Model::Atom(R, g);
      for (int j = 1; j <= Data_Model::NAT_P; ++j)
        if (a.Atom_Numbers[j] == h) put(l.atom, i, Atom_Place_Base * g + j, found++);
    }
    // The first kind of place that matches wins: phase parameters are searched only without an
    // atom place, domains only without either.
    if (found > 0) {
      l.count[static_cast<std::size_t>(i)] = found;
      continue;
    }
    const Data_Model::Phase_Pattern_Record& pp = Data_Model::Phase_Pattern(R, phase, pattern);
    for (int k = 1; k <= Data_Model::MPAR; ++k)
      if (pp.Phase_Numbers[k] == h) put(l.phase, i, k, found++);
    if (found == 0) {
      const Data_Model::MagDom_Record* m = Domains_Of(R, phase);
      const int nd = Domain_Count(m);
      for (int d = 1; d <= nd; ++d)
        for (int c = 1; c <= 2; ++c)
          if (static_cast<int>(m->Population_Number(d, c)) == h)
            put(l.domain, i, c == 1 ? d : nd + d, found++);
    }
    // Stays 0 for a parameter found nowhere, which Sa_Trial_Step then leaves alone.
    l.count[static_cast<std::size_t>(i)] = -found;
  }
  return l;
}

// Extra places are read from position + 1 on, so a walk must start with position at n and take the
// parameters in the order of the map. The step comes back shortened when a domain population could
// not take all of it.
void Sa_Trial_Step(Data_Model::Engine_Records& R, int pattern, int phase, int i, int& position,
                   const Sa_Place_Lists& lists, float& step, bool& halved) {
  halved = false;
  const std::size_t e = static_cast<std::size_t>(i);
  const int count = e < lists.count.size() ? lists.count[e] : 0;
  if (count == 0) return;
  const auto at = [&](const std::vector<int>& v, std::size_t k) { return k < v.size() ? v[k] : 0; };
  const auto move_atom = [&](int code) {
    // Quotient and remainder recover the atom and column that the map packed into one number.
    Data_Model::Atom_Param_Record& a = Data_Model::Atom(R, code / Atom_Place_Base);
    const int column = code % Atom_Place_Base;
    a.Atom_Values[column] += a.Atom_Codes[column] * step;
  };
  if (at(lists.atom, e) != 0) {
    move_atom(at(lists.atom, e));
    for (int k = 1; k < count; ++k) move_atom(at(lists.atom, static_cast<std::size_t>(position + k)));
    if (count >= 2) position += count - 1;
    return;
  }
  if (at(lists.phase, e) != 0) {
    Data_Model::Phase_Pattern_Record& pp = Data_Model::Phase_Pattern(R, phase, pattern);
    const auto move = [&](int k) { pp.Phase_Values[k] += pp.Phase_Codes[k] * step; };
    move(at(lists.phase, e));
    // Phase counts are stored negative, hence the absolute value: a count of -3 leaves two extra
    // places.
    const int more = std::abs(count) - 1;
    for (int k = 1; k <= more; ++k) move(at(lists.phase, static_cast<std::size_t>(position + k)));
    position += more;
    return;
  }
  Data_Model::MagDom_Record* m = Domains_Of(R, phase);
  if (m == nullptr || at(lists.domain, e) == 0 || Domain_Count(m) < 1) return;
  float multiplier = 0.0f;
  float& F = Domain_Value(*m, at(lists.domain, e), &multiplier);
  float& B = Balancing_Population(*m);
  // With B = 0.25, multiplier 1 and step 0.8, the remainders are -0.55, -0.15 and 0.05, so a step
  // of 0.2 is accepted.
  float w = multiplier * step;
  // Halved until the balancing population stays within 0..1; once the
  // step is zero nothing moves.
  while ((B - w < 0.0f || B - w > 1.0f) && step != 0.0f) {
    step *= 0.5f;
    halved = true;
    w = multiplier * step;
    if (std::abs(step) < 1e-30f) step = 0.0f;
  }
  // Reached when B itself lies outside 0..1, where no shorter step helps.
  if (B - w < 0.0f || B - w > 1.0f) {
    step = 0.0f;
    halved = true;
    return;
  }
  // The same amount leaves one population and enters the other, which keeps their sum.
  B -= w;
  F += w;
}

void Sa_Gather_Values(Data_Model::Engine_Records& R, int pattern, int phase, int atom_offset,
                      int nat) {
  Data_Model::Dynamic_Arrays& A = Data_Model::Arrays();
  Clear_Seen(R);
  Visit_Places(R, pattern, phase, atom_offset, nat, Atom_Places | Phase_Places | Domain_Places,
               [&](const Place& pl) {
                 const int d = pl.number;
                 // IANA marks the numbers already met, so the first place visited supplies the
                 // value of a shared parameter.
                 if (d < 1 || d > A.IANA.Size() || A.IANA(d) != 0) return;
                 A.IANA(d) = 1;
                 A.DVX(d) = *pl.value;
               });
}

void Sa_Set_Parameter(Data_Model::Engine_Records& R, int pattern, int phase, int atom_offset,
                      int nat, int b, float v) {
  Data_Model::Dynamic_Arrays& A = Data_Model::Arrays();
  if (b < 1 || b > A.IANA.Size()) return;
  Clear_Seen(R);
  A.IANA(b) = 0;
  Visit_Places(R, pattern, phase, atom_offset, nat, Atom_Places | Phase_Places | Domain_Places,
               [&](const Place& pl) {
                 if (pl.number != b) return;
                 // The first place takes v exactly and fixes the shift; later ones follow by their
                 // multipliers. Going from 0.20 to 0.25 gives a shift of 0.05, and a place at 0.80
                 // with multiplier -1 becomes 0.75. DERIV keeps the former value.
                 if (A.IANA(b) == 0) {
                   A.DERIV(b) = *pl.value;
                   A.SHF(b) = v - *pl.value;
                   *pl.value = v;
                   A.IANA(b) = 1;
                 } else {
                   *pl.value += pl.multiplier * A.SHF(b);
                 }
               });
}

}  // namespace Global_Search
