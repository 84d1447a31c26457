// The soft constraints of a phase: distance, angle and moment restraints
// with their targets and standard deviations, the atom labels of the
// distance and angle restraints resolved to the global numbers of the
// phase's atoms.
#include <algorithm>
#include <array>

#include "control_file_internal.h"
#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/phase_record.h"
#include "engine/run/run_messages.h"
#include "engine/run_services/run_observer.h"

namespace Control_File {

using namespace Data_Model;

namespace {

// Each end of each restraint takes the number of the atom of the phase
// whose label it names; while a restraint has an end left open, a later
// atom of the same label replaces an earlier one for the ends it matches.
template <std::size_t N>
void Resolve_Labels(Data_Model::Engine_Records& R, int phase,
                    const std::array<std::string*, N>* ends, int count,
                    std::array<int*, N>* numbers) {
  std::vector<std::array<bool, N>> resolved(static_cast<std::size_t>(count));
  const int first = Phase_Atom_Offset(R, phase) + 1;
  const int last = std::min(first + Phase(R, phase).Nat - 1, NATS);
  for (int a = first; a <= last; ++a) {
    const std::string_view label = Trim_Right(Atom(R, a).Atom_Label);
    for (int j = 0; j < count; ++j) {
      std::array<bool, N>& done = resolved[static_cast<std::size_t>(j)];
      if (std::all_of(done.begin(), done.end(), [](bool d) { return d; })) continue;
      for (std::size_t e = 0; e < N; ++e)
        if (Trim_Right(*ends[j][e]) == label) {
          *numbers[j][e] = a;
          done[e] = true;
        }
    }
  }
  for (int j = 0; j < count; ++j)
    for (std::size_t e = 0; e < N; ++e)
      if (!resolved[static_cast<std::size_t>(j)][e])
        Run_Services::Observer().Screen(" Warning!!, no atom of phase " + std::to_string(phase) +
                                        " is labelled " + *ends[j][e] + " (restraint " +
                                        std::to_string(j + 1) + ")");
}

bool Read_Distances(Data_Model::Engine_Records& R, Pcr_Lines& lines, int phase) {
  Phase_Record& ph = Phase(R, phase);
  const int n = std::clamp(ph.Dis, 0, NCONST);
  std::vector<std::array<std::string*, 2>> ends;
  std::vector<std::array<int*, 2>> numbers;
  for (int j = 1; j <= n; ++j) {
    Distance_Restraint_Record& r = ph.Distance_Restraint[j];
    if (!lines.Numbers("44ifffff", r.Atom1, r.Atom2, r.Operator, r.Translation[1], r.Translation[2],
                       r.Translation[3], r.Target, r.Sigma))
      return false;
    r.Atom1 = Trim_Right(r.Atom1);
    r.Atom2 = Trim_Right(r.Atom2);
    if (r.Sigma < 1.0e-8f) r.Sigma = 1.0e-5f;
    ends.push_back({&r.Atom1, &r.Atom2});
    numbers.push_back({&r.Atom_Numbers[1], &r.Atom_Numbers[2]});
  }
  Resolve_Labels<2>(R, phase, ends.data(), n, numbers.data());
  return true;
}

bool Read_Angles(Data_Model::Engine_Records& R, Pcr_Lines& lines, int phase) {
  Phase_Record& ph = Phase(R, phase);
  const int n = std::clamp(ph.Ang, 0, NCONST);
  std::vector<std::array<std::string*, 3>> ends;
  std::vector<std::array<int*, 3>> numbers;
  for (int j = 1; j <= n; ++j) {
    Angle_Restraint_Record& r = ph.Angle_Restraint[j];
    Real3& t2 = r.Translations[1];
    Real3& t3 = r.Translations[2];
    if (!lines.Numbers("444iiffffffff", r.Atom1, r.Atom2, r.Atom3, r.Operators[1], r.Operators[2],
                       t2[1], t2[2], t2[3], t3[1], t3[2], t3[3], r.Target, r.Sigma))
      return false;
    r.Atom1 = Trim_Right(r.Atom1);
    r.Atom2 = Trim_Right(r.Atom2);
    r.Atom3 = Trim_Right(r.Atom3);
    if (r.Sigma < 1.0e-7f) r.Sigma = 1.0e-4f;
    ends.push_back({&r.Atom1, &r.Atom2, &r.Atom3});
    numbers.push_back({&r.Atom_Numbers[1], &r.Atom_Numbers[2], &r.Atom_Numbers[3]});
  }
  Resolve_Labels<3>(R, phase, ends.data(), n, numbers.data());
  return true;
}

}  // namespace

void Read_Soft_Constraints(Data_Model::Engine_Records& R, Pcr_Lines& lines, int phase) {
  Phase_Record& ph = Phase(R, phase);
  if (!Read_Distances(R, lines, phase) || !Read_Angles(R, lines, phase)) return;
  for (int j = 1; j <= std::clamp(ph.Mom, 0, NCONST); ++j) {
    Moment_Restraint_Record& r = ph.Moment_Restraint[j];
    if (!lines.Numbers("2ff", r.Item, r.Target, r.Sigma)) return;
    r.Item = Trim_Right(r.Item);
  }
}

}  // namespace Control_File
