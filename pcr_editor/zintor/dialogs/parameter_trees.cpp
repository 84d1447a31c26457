// Codeword arithmetic, the names of the refined parameters of each family
// and the relations of codewords that share a parameter number.
#include <cmath>
#include <string>
#include <vector>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/setup_base/parameter_names.h"
#include "text_math/format_io.h"
#include "text_math/orbx_text.h"
#include "zintor/dialogs/dialogs.h"

namespace Zintor::Dialogs {

namespace {
namespace dm = Data_Model;
namespace cf = Control_File;

// Pads with blanks on the right and never cuts, so a text already longer than the width comes back
// whole; callers that need a fixed width cut it themselves.
std::string Padded(std::string text, std::size_t width) {
  if (text.size() < width) text.resize(width, ' ');
  return text;
}

}  // namespace

// The sign of a codeword travels with the factor, and the number is never negative: 21.0 gives
// number 2 and factor 1.0, -20.5 gives number 2 and factor -0.5. A codeword such as 1.0 has number
// 0, which the callers here treat as not numbered.
Code_Split Split_Code(float code) {
  const int number = static_cast<int>(std::lround(std::fabs(code))) / 10;
  return {number, std::fmod(code, 10.0f)};
}

// Puts the factor's sign on the whole codeword: number 2 with factor -0.5 gives -20.5. The factor
// has to stay below 10 in magnitude, since the tens carry the number: 2 with 12 gives 32, which
// splits as number 3 and factor 2.
float Make_Code(int number, float factor) {
  const float magnitude = 10.0f * static_cast<float>(number) + std::fabs(factor);
  return factor < 0.0f ? -magnitude : magnitude;
}

// Gives -1 for a codeword without a number; otherwise the one asked about is taken off the users.
// Each call builds its own Code_Number_Counts, while Build_Relation_Tree keeps one for its whole
// walk.
int Count_Code_Sharers(float code) {
  const int n = Split_Code(code).number;
  if (n == 0) return -1;
  return Code_Number_Counts().Users(n) - 1;
}

// Only the first two characters count, in either case, so "GLxyz" is Global; a shorter or empty
// key matches no family.
std::optional<Code_Family> Family_Of_Key(std::string_view key) {
  const std::string k = ORBX_Text::Lower_Case_Copy(std::string(key.substr(0, 2)));
  if (k == "gl") return Code_Family::Global;
  if (k == "xl") return Code_Family::Atomic;
  if (k == "pa") return Code_Family::Profile;
  if (k == "nv") return Code_Family::Kvector;
  return std::nullopt;
}

// The pointer leads into the document itself, so writing through it changes the model. Indices
// start at 1, and one out of range gives nullptr, as does an unknown kind.
float* Code_At(const cf::Parameter_Reference& r) {
  const dm::Global_Control& g = dm::Global(Document());
  switch (r.kind) {
    case 1:
      if (r.pattern < 1 || r.pattern > g.NPATT || r.slot < 1 || r.slot > dm::NGL) return nullptr;
      return &dm::Pattern(Document(), r.pattern).GLB_Code[r.slot];
    case 2:
      // The atom is checked against the capacity NATS, not against the atoms the phases use, so a
      // slot no phase occupies still gives a pointer.
      if (r.atom < 1 || r.atom > dm::NATS || r.slot < 1 || r.slot > dm::NAT_P) return nullptr;
      return &dm::Atom(Document(), r.atom).Atom_Codes[r.slot];
    case 3:
      if (r.phase < 1 || r.phase > g.NPHASE || r.pattern < 1 || r.pattern > g.NPATT || r.slot < 1 ||
          r.slot > dm::MPAR)
        return nullptr;
      return &dm::Phase_Pattern(Document(), r.phase, r.pattern).Phase_Codes[r.slot];
    case 4:
      if (r.phase < 1 || r.phase > g.NPHASE || r.vector < 1 || r.vector > dm::N_EQ || r.slot < 1 ||
          r.slot > 3)
        return nullptr;
      return &dm::Phase(Document(), r.phase).Kvec_Codes(r.vector, r.slot);
    default: return nullptr;
  }
}

// Does no range check of its own, unlike Code_At. An unknown kind gives a name of blanks only.
std::string Reference_Name(const cf::Parameter_Reference& r) {
  std::string name;
  switch (r.kind) {
    case 1:
      name = cf::Pattern_Parameter_Names(Document(), r.slot, r.pattern);
      break;
    case 2:
      // The name needs the phase as well as the atom, so a reference to an atom must carry its
      // phase although Code_At does not look at it.
      name = cf::Atom_Parameter_Names(Document(), r.atom, r.slot, r.phase);
      break;
    case 3:
      name = cf::Phase_Parameter_Names(Document(), r.phase, r.slot, r.pattern);
      break;
    case 4: name = cf::Kvector_Parameter_Names(r.phase, r.vector, r.slot); break;
    default: break;
  }
  return Padded(name, cf::Parameter_Name_Width);
}

// Blanks at both ends are dropped, so the padded names of Build_Name_List can be passed as they
// are. The result is nullptr when the name does not decode or its indices fail the checks of
// Code_At.
float* Named_Code(std::string_view name) {
  std::string trimmed(name);
  while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
  while (!trimmed.empty() && trimmed.front() == ' ') trimmed.erase(trimmed.begin());
  cf::Parameter_Reference r;
  int error = 0;
  cf::Decode_Parameter_Name(Document(), trimmed, r, error);
  return error == 0 ? Code_At(r) : nullptr;
}

// Hands out each codeword by reference, so a visitor can change the model. The order of the walk
// matters: it sets the order of Build_Name_List and the ids given by Build_Relation_Tree.
void Visit_Family(Code_Family family,
                  const std::function<void(const cf::Parameter_Reference&, float&)>& visit) {
  const dm::Global_Control& g = dm::Global(Document());
  const int patterns = std::min(g.NPATT, dm::Pattern_Slots);
  const int phases = std::min(g.NPHASE, dm::NPHT);
  switch (family) {
    case Code_Family::Global:
      // The reference is filled by position: kind, slot, atom, vector, phase, pattern. The kinds 1
      // to 4 must agree with the cases of Code_At and Reference_Name.
      for (int t = 1; t <= patterns; ++t)
        for (int s = 1; s <= dm::NGL; ++s)
          visit({1, s, 0, 0, 0, t}, dm::Pattern(Document(), t).GLB_Code[s]);
      break;
    case Code_Family::Atomic:
      for (int h = 1; h <= phases; ++h) {
        // Atoms of all phases lie in one sequence: with four atoms in phase 1, the offset of phase
        // 2 is 4 and its first atom is number 5.
        const int offset = dm::Phase_Atom_Offset(Document(), h);
        for (int a = 1; a <= dm::Phase(Document(), h).Nat && offset + a <= dm::NATS; ++a)
          for (int s = 1; s <= dm::NAT_P; ++s)
            visit({2, s, offset + a, 0, h, 0}, dm::Atom(Document(), offset + a).Atom_Codes[s]);
      }
      break;
    case Code_Family::Profile:
      for (int t = 1; t <= patterns; ++t)
        for (int h = 1; h <= phases; ++h)
          for (int s = 1; s <= dm::MPAR; ++s)
            visit({3, s, 0, 0, h, t}, dm::Phase_Pattern(Document(), h, t).Phase_Codes[s]);
      break;
    case Code_Family::Kvector:
      for (int h = 1; h <= phases; ++h)
        for (int v = 1; v <= std::min(dm::Phase(Document(), h).Nvk, dm::N_EQ); ++v)
          for (int c = 1; c <= 3; ++c)
            visit({4, c, 0, v, h, 0}, dm::Phase(Document(), h).Kvec_Codes(v, c));
      break;
  }
}

std::vector<std::string> Build_Name_List(Code_Family family) {
  std::vector<std::string> names;
  Visit_Family(family, [&](const cf::Parameter_Reference& r, float& code) {
    // A codeword of 1.0 is refined but has number 0, so it is left out.
    if (Split_Code(code).number != 0) names.push_back(Reference_Name(r));
  });
  return names;
}

// The column counts from 1 and is where "Factor:" starts, provided the name is shorter than that;
// a longer name pushes it right.
std::string Factor_Text(std::string_view name, float factor, int column, bool blank) {
  std::string text = Padded(std::string(name.substr(0, cf::Parameter_Name_Width)),
                            static_cast<std::size_t>(column - 1));
  std::string number = Format_IO::Write("(f12.4)", factor);
  while (!number.empty() && number.back() == ' ') number.pop_back();
  text += blank ? "Factor: " : "Factor:";
  text += number;
  return text.substr(0, 60);
}

// Each number gives at most one relation, made at the first codeword of the family that carries
// it. Numbers used once, or with more than Max_Relation_Members sharers, give none.
std::vector<Constraint_Relation> Build_Relation_Tree(Code_Family family) {
  std::vector<Constraint_Relation> relations;
  const Code_Number_Counts counts;
  std::vector<bool> marked;
  const dm::Dynamic_Arrays& arrays = dm::Arrays();
  Visit_Family(family, [&](const cf::Parameter_Reference&, float& code) {
    const Code_Split split = Split_Code(code);
    if (split.number == 0) return;
    const int sharers = counts.Users(split.number) - 1;
    if (sharers < 1 || sharers > Max_Relation_Members) return;
    if (static_cast<std::size_t>(split.number) < marked.size() && marked[split.number]) return;
    Constraint_Relation r;
    // The id must be set before Fill_Relation_Members runs, because the member ids are derived
    // from it.
    r.id = static_cast<int>(relations.size()) + 1;
    const std::string parent =
        split.number <= arrays.NAMPAR.Size() ? std::string(arrays.NAMPAR(split.number).View()) : std::string();
    r.label = Factor_Text(parent, split.factor, 30, false).substr(0, 50);
    Fill_Relation_Members(r, split.number, parent);
    relations.push_back(r);
    // Room for number + 1 entries makes the number itself a valid index; entries added by the
    // resize start as false.
    if (marked.size() <= static_cast<std::size_t>(split.number)) marked.resize(split.number + 1);
    marked[split.number] = true;
  });
  return relations;
}

// Searches all four families, whatever family the relation was found in, so a number shared by a
// profile and an atomic parameter lists members of both kinds.
void Fill_Relation_Members(Constraint_Relation& r, int number, std::string_view parent_name) {
  r.member_labels.clear();
  const std::string parent = Padded(std::string(parent_name.substr(0, cf::Parameter_Name_Width)),
                                    cf::Parameter_Name_Width);
  const auto visit = [&](const cf::Parameter_Reference& ref, float& code) {
    if (Split_Code(code).number != number) return;
    const std::string name = Reference_Name(ref);
    // The parent is recognised by its padded name. With an empty parent name nothing is left out,
    // and each parameter carrying the number becomes a member.
    if (name == parent) return;
    r.member_labels.push_back(Factor_Text(name, Split_Code(code).factor, 28, false).substr(0, 50));
  };
  // Per pattern the phases' parameters and its own, then per phase its
  // atoms and vectors.
  const dm::Global_Control& g = dm::Global(Document());
  const int patterns = std::min(g.NPATT, dm::Pattern_Slots);
  const int phases = std::min(g.NPHASE, dm::NPHT);
  for (int t = 1; t <= patterns; ++t) {
    for (int h = 1; h <= phases; ++h)
      for (int s = 1; s <= dm::MPAR; ++s)
        visit({3, s, 0, 0, h, t}, dm::Phase_Pattern(Document(), h, t).Phase_Codes[s]);
    for (int s = 1; s <= dm::NGL; ++s)
      visit({1, s, 0, 0, 0, t}, dm::Pattern(Document(), t).GLB_Code[s]);
  }
  for (int h = 1; h <= phases; ++h) {
    const int offset = dm::Phase_Atom_Offset(Document(), h);
    for (int a = 1; a <= dm::Phase(Document(), h).Nat && offset + a <= dm::NATS; ++a)
      for (int s = 1; s <= dm::NAT_P; ++s)
        visit({2, s, offset + a, 0, h, 0}, dm::Atom(Document(), offset + a).Atom_Codes[s]);
    for (int v = 1; v <= std::min(dm::Phase(Document(), h).Nvk, dm::N_EQ); ++v)
      for (int c = 1; c <= 3; ++c)
        visit({4, c, 0, v, h, 0}, dm::Phase(Document(), h).Kvec_Codes(v, c));
  }
  // When no name matches the parent, a number used Max_Relation_Members + 1 times gives one label
  // too many. The cut comes before the numbering so that labels and ids stay equal in count.
  if (static_cast<int>(r.member_labels.size()) > Max_Relation_Members)
    r.member_labels.resize(Max_Relation_Members);
  Number_Members(r);
}

// Member 2 of relation 3 gets id 3002. Ids stay distinct between relations only up to 1000 members
// each, as member 1001 of relation 3 would be 4001, the first of relation 4.
void Number_Members(Constraint_Relation& r) {
  r.member_ids.clear();
  for (std::size_t k = 1; k <= r.member_labels.size(); ++k)
    r.member_ids.push_back(r.id * 1000 + static_cast<int>(k));
}

}  // namespace Zintor::Dialogs
