// ORBX_Space_Groups: the similar group of a transformed setting: the group
// that the centring of the new cell and the transformed operators that look
// like conventional ones generate.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "orbx_space_groups_internal.h"
#include "text_math/orbx_numerics.h"
#include "text_math/orbx_vector_algebra.h"

namespace ORBX_Space_Groups {

using namespace Internal;

namespace {

// The operator texts that similar_SG gives Set_SpaceGroup, and how many.
constexpr std::size_t Similar_Generator_Width = 40;
// The centring generators count towards this cap. An operator that comes up once the list is full
// is left out without an error.
constexpr std::size_t Max_Similar_Generators = 60;
// The text of the transformation in the record of similar_SG.
constexpr std::size_t Similar_Setting_Width = 80;

}  // namespace

namespace {

// An interval, not a list of fractions: lo 0.25 and hi 0.75 also let 1/3 and 1/2 through. The
// defaults admit only 1/2 besides zero.
struct Translation_Limits {
  double lo = 0.5, hi = 0.5;
};

// The name must match exactly after trimming; an unknown one gets the strict limits of 1/2 only.
// The letter matters only for orthorhombic, where F cells also need the quarters.
Translation_Limits Limits_Of_System(std::string_view system, char letter) {
  const std::string_view s = Trim(system);
  if (s == "Triclinic") return {0.0, 1.0};
  if (s == "Monoclinic") return {0.5, 0.5};
  if (s == "Orthorhombic")
    return letter == 'F' ? Translation_Limits{0.25, 0.75} : Translation_Limits{0.5, 0.5};
  if (s == "Tetragonal" || s == "Cubic") return {0.25, 0.75};
  // The sixths are rounded as floats before widening, like the float components they are compared
  // with.
  if (s == "Trigonal" || s == "Hexagonal" || s == "Rhombohedral")
    return {static_cast<double>(1.0f / 6.0f), static_cast<double>(5.0f / 6.0f)};
  return {0.5, 0.5};
}

// A translation component allowed by the limits (2e-4 for rounding of the
// transformed translations).
bool Allowed_Translation(const Real_Vector3& t, const Translation_Limits& l) {
  for (float c : t) {
    const double x = c;
    // Components at or below the tolerance, negative ones included, pass whatever the limits are.
    // With limits 0.5 and 0.5, (0, 1/2, 0) is accepted and (0, 1/2, 1/4) is refused for its last
    // component.
    if (x <= 2.0e-4) continue;
    if (x < l.lo - 2.0e-4 || x > l.hi + 2.0e-4) return false;
  }
  return true;
}

}  // namespace

void similar_SG(const Real_Matrix3& M, const Real_Vector3& P, const SpaceGroup_Record& Group,
                SpaceGroup_Record& New_Group, std::optional<std::string_view> Convention,
                std::optional<std::string_view> Lattice) {
  // New_Group is written before Group is read, so the two must be different records. The early
  // returns below leave it in this reset state, without operators, symbol or setting text.
  Reset_SpaceGroup_Record(New_Group);
  Symmetry_Error = false;
  std::string text;
  Setting_Change_Text(M, P, text, Convention);
  text = Cut_Text(text, Similar_Setting_Width);
  const std::string symbol = Without_Blanks(Group.HM_Symbol);
  const std::string system = Group.Crystal_System;
  // W carries the convention and is used for the change of basis, while the determinant is taken
  // from M itself.
  const Real_Matrix3 W = Working_Matrix(M, Convention);
  // The number of lattice points in the new cell: the determinant rounded.
  const float det = ORBX_Vector_Algebra::Determinant_Real3(M);
  Real_Matrix3 Winv{};
  if (!Invert_Working_Matrix(W, Winv, "similar_SG")) return;

  // The lattice letter of the new cell.
  char letter = 'P';
  // Only the first character of a given lattice selects the centring. A character that is not one
  // of the upper-case cases of the switch below adds no centring generator.
  if (Lattice && !Lattice->empty()) {
    letter = (*Lattice)[0];
  } else {
    std::vector<Real_Vector3> list;
    std::string l;
    New_Cell_Centring(Group, Winv, static_cast<float>(Nint(det)), list, l);
    if (Symmetry_Error) return;
    letter = l.empty() ? 'P' : l[0];
    // For Z the letter is worked out again from the centring vectors that were found; with no
    // vectors the cell counts as P.
    if (letter == 'Z') {
      letter = 'P';
      std::array<bool, 5> f{};
      Centring_Flags(static_cast<int>(list.size()), list, f);
      if (!list.empty()) letter = Letter_From_Flags(f);
    }
  }

  // Centring generators, then the transformed operators that look like
  // those of a conventional setting.
  std::vector<std::string> gens;
  // These go in front because the generation loop at the end drops generators from the back, so
  // the centring is the last to be given up.
  switch (letter) {
    case 'A':
      gens = {"x,y+1/2,z+1/2"};
      break;
    case 'B':
      gens = {"x+1/2,y,z+1/2"};
      break;
    case 'C':
      gens = {"x+1/2,y+1/2,z"};
      break;
    case 'I':
      gens = {"x+1/2,y+1/2,z+1/2"};
      break;
    case 'F':
      // Two vectors are enough for F: their sum (1, 1/2, 1/2) is the third, (0, 1/2, 1/2), modulo
      // a cell.
      gens = {"x+1/2,y+1/2,z", "x+1/2,y,z+1/2"};
      break;
    case 'R':
      gens = {"x+2/3,y+1/3,z+1/3"};
      break;
    default:
      break;
  }
  const Translation_Limits first = Limits_Of_System(system, letter);
  const int nr = std::min<int>(Group.Reduced_Count, static_cast<int>(Group.Operators.size()));
  // k counts from 1, so Operators[0] is skipped and the loop covers the rest of the reduced set.
  for (int k = 2; k <= nr; ++k) {
    const Symmetry_Operator& op = Group.Operators[static_cast<std::size_t>(k - 1)];
    // The rotation in the new basis, W^-1 R W. It is usable only if it is still an integer matrix
    // with entries -1, 0 or 1; an entry of 1/2, for example, means the operation does not map the
    // new cell's axes onto lattice directions of that kind.
    const Real_Matrix3 r = Product(Product(Winv, Converted<float>(op.Rotation)), W);
    Int_Matrix3 ri{};
    bool small = true;
    for (std::size_t i = 0; i < 3; ++i)
      for (std::size_t j = 0; j < 3; ++j) {
        ri[i][j] = Nint(r[i][j]);
        if (std::abs(ri[i][j]) > 1) small = false;
      }
    if (!small || !ORBX_Numerics::Matrix_Near_Integer(r)) continue;
    const Real_Vector3 t = Moved_Translation(Winv, op.Rotation, op.Translation, P);
    if (Allowed_Translation(t, first) && gens.size() < Max_Similar_Generators)
      gens.push_back(Cut_Text(Operator_To_Text(ri, t), Similar_Generator_Width));
  }
  // Crystal system of the generators and the second filter.
  std::vector<Int_Matrix3> rots(gens.size());
  std::vector<Real_Vector3> trans(gens.size());
  for (std::size_t k = 0; k < gens.size(); ++k)
    Parse_Operator_Text(gens[k], 1, rots[k], &trans[k], false);
  int index = 1;
  char family = ' ';
  Crystal_System_From_Rotations(static_cast<int>(rots.size()), rots, index, family);
  // A failure to parse or classify is not fatal here: the flag is cleared and an index out of
  // range becomes 1.
  Symmetry_Error = false;
  if (index < 1 || index > 7) index = 1;
  // The surviving rotations may belong to another system than Group does, so the limits are taken
  // afresh and applied to the centring generators too.
  const Translation_Limits second =
      Limits_Of_System(Crystal_System_Names[static_cast<std::size_t>(index - 1)], letter);
  std::vector<std::string> kept;
  for (std::size_t k = 0; k < gens.size(); ++k) {
    if (!Allowed_Translation(trans[k], second)) continue;
    const std::string& g = gens[k];
    const std::size_t c1 = g.find(','), c2 = g.rfind(',');
    const std::string f1 = g.substr(0, c1), f2 = g.substr(c1 + 1, c2 - c1 - 1),
                      f3 = g.substr(c2 + 1);
    auto has = [](const std::string& s, std::string_view letters) {
      return s.find_first_of(letters) != std::string::npos;
    };
    // Each coordinate may depend only on its own axis: "-x,y+1/2,-z" stays, "y,x,z" goes.
    if (index <= 3 && (has(f1, "yz") || has(f2, "xz") || has(f3, "xy"))) continue;
    // Here x and y may mix but z stays apart: "-y,x,z+1/2" stays, "z,x,y" goes. Index 7 has no
    // such restriction.
    if (index >= 4 && index <= 6 && (has(g.substr(0, c2), "z") || has(f3, "xy"))) continue;
    kept.push_back(g);
  }
  // The inversion, at its new place.
  if (Group.Centrosymmetry_Code != 1 && nr < static_cast<int>(Group.Operators.size())) {
    const Symmetry_Operator& inv = Group.Operators[static_cast<std::size_t>(nr)];
    Real_Vector3 t = Moved_Translation(Winv, inv.Rotation, inv.Translation, P);
    // A translation of the new lattice is equivalent to none, so the centre is put at the origin
    // before the limits are applied.
    if (Is_Lattice_Translation(t, std::string(1, letter))) t = {0.0f, 0.0f, 0.0f};
    if (Allowed_Translation(t, second) && kept.size() < Max_Similar_Generators)
      kept.push_back(Cut_Text(Operator_To_Text(inv.Rotation, t), Similar_Generator_Width));
  }

  // Generation; a pure translation outside the new lattice drops the last
  // generator and the group is made again.
  static const std::vector<std::string> identity = {"x,y,z"};
  // Each repeat removes one generator, so the loop ends at the latest when kept is empty and the
  // identity alone is used. The span is rebuilt on every pass because kept has changed.
  for (;;) {
    const std::span<const std::string> list =
        kept.empty() ? std::span<const std::string>(identity) : std::span<const std::string>(kept);
    Set_SpaceGroup(" ", New_Group, list, static_cast<int>(list.size()), "GEN");
    // The error must be tested before the scan below, because Symmetry_Element_Symbol resets the
    // error state.
    if (Symmetry_Error || kept.empty()) break;
    bool bad = false;
    for (const Symmetry_Operator& op : New_Group.Operators) {
      std::string s;
      Symmetry_Element_Symbol(op.Rotation, op.Translation, s);
      // Only a pure translation has a symbol starting with "t"; the identity is "1".
      if (!Trim_Left(s).empty() && Trim_Left(s)[0] == 't' &&
          !Is_Lattice_Translation(op.Translation, New_Group.Lattice_Letter)) {
        bad = true;
        break;
      }
    }
    if (!bad) break;
    kept.pop_back();
  }
  const bool failed = Symmetry_Error;
  const std::string message = Symmetry_Error_Message;
  // The texts are set after the loop, since Set_SpaceGroup fills New_Group again on each pass. A
  // source symbol "P n a 21" with lattice "C" gives "From(Pna21) Lat:C".
  Set_Text(New_Group, Group_Text::HM_Symbol,
           Cut_Text(Lattice ? "From(" + symbol + ") Lat:" + std::string(*Lattice)
                            : "From(" + symbol + ")",
                    SpaceGroup_Record::HM_Symbol_Width));
  if (!failed && New_Group.Reduced_Count > 0) {
    Hall_Symbol_From_Operators(New_Group);
  } else {
    Symmetry_Error = failed;
    Symmetry_Error_Message = message;
  }
  // Written even when the generation failed, so the record still tells which transformation was
  // tried.
  Set_Text(New_Group, Group_Text::Setting_Type, text);
}

}  // namespace ORBX_Space_Groups
