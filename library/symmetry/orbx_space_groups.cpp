// ORBX_Space_Groups: the module's error state and the helpers its sources
// share (see orbx_space_groups_internal.h).
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "orbx_space_groups_internal.h"
#include "text_math/orbx_text.h"

namespace ORBX_Space_Groups {

using Error = ORBX_Kit::Module_Error<Symmetry_Error, Symmetry_Error_Message>;

void Reset_Symmetry_Error() { Error::Clear(); }

void Set_Symmetry_Error(std::string_view message) { Error::Set(message); }

namespace Internal {

// The texts of the multiples of 1/24 up to 4 in magnitude, which are nearly
// all the values the module writes, are made once: within 1e-6 of such a
// multiple the text does not depend on the exact value (the fractions that
// the text routine tries lie 1/576 or more apart).
std::string Fraction_Text(float v) {
  // Entry i holds the text of (i - 96)/24, so index 0 is -4, index 96 is 0 and index 192 is 4. The
  // lambda runs on the first call only.
  static const std::array<std::string, 193> multiples = [] {
    std::array<std::string, 193> t;
    for (std::size_t i = 0; i < t.size(); ++i)
      ORBX_Text::Number_Fraction_Text(static_cast<float>(static_cast<int>(i) - 96) / 24.0f, t[i]);
    return t;
  }();
  const float k = std::round(24.0f * v);
  // The bound on k comes first because it keeps the index within 0..192; a NaN fails it too and
  // takes the slow path. The tolerance applies to 24v, so 2.4e-5 here is 1e-6 in v. For v = 0.5, k
  // is 12 and entry 108 is returned.
  if (std::fabs(k) <= 96.0f && std::fabs(24.0f * v - k) < 2.4e-5f)
    return multiples[static_cast<std::size_t>(static_cast<int>(k) + 96)];
  std::string text;
  ORBX_Text::Number_Fraction_Text(v, text);
  return text;
}

// Keeps the first operator of each pair in list order. Only rotations are compared, so
// translations play no part, and two operators with the same rotation both stay.
std::vector<Exact_Op> One_Per_Inversion_Pair(const std::vector<Exact_Op>& list) {
  std::vector<Exact_Op> kept;
  for (const Exact_Op& a : list)
    if (std::none_of(kept.begin(), kept.end(),
                     [&](const Exact_Op& b) { return b.R == Negated(a.R); }))
      kept.push_back(a);
  return kept;
}

// Both spans must hold at least n entries. A non-empty centring list has to include the null
// vector, or the uncentred operators are missing from the result.
std::vector<Exact_Op> Expanded_Group(int n, std::span<const Int_Matrix3> rots,
                                     std::span<const Real_Vector3> trans, int centre_code,
                                     const Real_Vector3& centre,
                                     std::span<const Real_Vector3> centrings) {
  std::vector<Exact_Op> base;
  for (int k = 0; k < n; ++k)
    base.push_back(To_Exact(rots[static_cast<std::size_t>(k)], trans[static_cast<std::size_t>(k)]));
  if (centre_code != 1) {
    // Inversion through a centre c takes x to 2c - x, hence the doubled vector: a centre at
    // 1/4,0,0 gives -x+1/2,-y,-z.
    const Exact_Op inv = To_Exact(Negated(Identity3), Scaled(centre, 2.0f));
    // The count is fixed beforehand because the loop appends to the list it reads.
    const std::size_t m = base.size();
    for (std::size_t k = 0; k < m; ++k) base.push_back(Compose(inv, base[k]));
  }
  std::vector<Exact_Op> all;
  for (const Real_Vector3& c : centrings) {
    const Exact_Op l = To_Exact(Identity3, c);
    for (const Exact_Op& b : base) all.push_back(Compose(l, b));
  }
  if (centrings.empty()) all = base;
  // Sorting puts equal operators side by side, which std::unique needs; input order is lost.
  std::sort(all.begin(), all.end());
  all.erase(std::unique(all.begin(), all.end()), all.end());
  return all;
}

// The match is case-sensitive, and the result points into the table itself.
const Standard_Centring* Find_Standard_Centring(char c) {
  for (const Standard_Centring& s : Standard_Centrings)
    if (s.Letter == c) return &s;
  return nullptr;
}

std::span<const Int_Vector3> Centring_In_24ths(char letter) {
  const Standard_Centring* s = Find_Standard_Centring(letter);
  return s ? std::span<const Int_Vector3>(s->Steps.data(), static_cast<std::size_t>(s->Count))
           : std::span<const Int_Vector3>{};
}

// An unknown letter gives an empty view, not an error.
std::span<const Real_Vector3> Centring_Vectors_Of(char letter) {
  const Standard_Centring* s = Find_Standard_Centring(letter);
  return s ? std::span<const Real_Vector3>(s->Vectors.data(), static_cast<std::size_t>(s->Count))
           : std::span<const Real_Vector3>{};
}

std::vector<Real_Vector3> With_Null_Vector(char letter) {
  std::vector<Real_Vector3> v = {{0.0f, 0.0f, 0.0f}};
  const std::span<const Real_Vector3> c = Centring_Vectors_Of(letter);
  v.insert(v.end(), c.begin(), c.end());
  return v;
}

// Both spans must pass; an error already set is not cleared on success.
bool Arrays_Hold_A_Group(std::span<const Int_Matrix3> rotations,
                         std::span<const Real_Vector3> translations) {
  if (rotations.size() >= static_cast<std::size_t>(Max_Reduced_Operators) &&
      translations.size() >= static_cast<std::size_t>(Max_Reduced_Operators))
    return true;
  // The 24 in this text is typed by hand and must follow Max_Reduced_Operators.
  Set_Symmetry_Error(" The operator arrays are too small for a space group (24 operators)");
  return false;
}

}  // namespace Internal

}  // namespace ORBX_Space_Groups
