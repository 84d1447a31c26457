// Seitz24 arithmetic and the closure of a group under a new generator.
#include <cmath>

#include "little_group.h"
#include "quendal_analysis_internal.h"

namespace Quendal {

// Does exact integer arithmetic on operators {R|t} kept as 4 x 4 matrices with 24 t in the fourth
// column, and grows operator lists with it. Add_Generator_Cosets extends a list by products from
// Multiply_Seitz24 and stops when Same_Rotation finds a repeat. The list and next_free pass from
// one generator to the next, so a caller starts with the identity in slot 1 and next_free at 2.
// Size_Store gives the result store its shape before the irreps are written into it.
Seitz24 Identity_Seitz24() {
  Seitz24 m{};
  for (int a = 0; a < 4; ++a) At(m, a, a) = 1;
  return m;
}

Seitz24 Multiply_Seitz24(const Seitz24& a, const Seitz24& b) {
  Seitz24 c{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      int s = 0;
      // With a bottom row of (0 0 0 1) the fourth column becomes R_a (24 t_b) + 24 t_a. A twofold
      // screw axis with 24 t_z = 12 therefore squares to the identity rotation with 24 t_z = 24,
      // which is kept as it is.
      for (int l = 0; l < 4; ++l) s += At(a, i, l) * At(b, l, j);
      At(c, i, j) = s;
    }
  return c;
}

bool Same_Rotation(const Seitz24& a, const Seitz24& b) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (At(a, i, j) != At(b, i, j)) return false;
  return true;
}

Seitz24 To_Seitz24(const Int_Matrix3& rot, const Real_Vector3& tr) {
  Seitz24 m{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) At(m, i, j) = rot[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
    At(m, i, 3) = Nint(24.0 * static_cast<double>(tr[static_cast<std::size_t>(i)]));
  }
  // This corner element is what carries t_a into a product; with 0 here the left factor's
  // translation would be lost.
  At(m, 3, 3) = 1;
  return m;
}

Int_Matrix3 Rotation_Of(const Seitz24& m) {
  Int_Matrix3 r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = At(m, i, j);
  return r;
}

Real_Vector3 Translation_Of(const Seitz24& m) {
  return {static_cast<float>(At(m, 0, 3)) / 24.0f, static_cast<float>(At(m, 1, 3)) / 24.0f,
          static_cast<float>(At(m, 2, 3)) / 24.0f};
}

double Translation_Phase(const Real_Vector3& k, const Seitz24& a, const Seitz24& b) {
  double x = 0.0;
  for (int i = 0; i < 3; ++i)
    x += static_cast<double>(k[static_cast<std::size_t>(i)]) * (At(a, i, 3) - At(b, i, 3));
  x = std::fmod(x, 24.0);
  if (x < 0.0) x += 24.0;
  // A value just under a full turn is taken as rounding about zero. Negative sums are already
  // wrapped by now: -6 has become 18.
  if (24.0 - x < 1e-4) return 0.0;
  return x;
}

void Complex_To_Modulus_Phase(double re, double im, double& modulus, double& phase) {
  modulus = std::sqrt(re * re + im * im);
  if (modulus == 0.0) {
    phase = 0.0;
    return;
  }
  double c = re / modulus;
  // Rounding can push the ratio slightly past 1, where acos would return NaN.
  if (std::fabs(c) > 1.0) c = c > 0.0 ? 1.0 : -1.0;
  double phi = std::acos(c) / (2.0 * M_PI / 24.0);
  phi = std::fmod(phi, 24.0);
  if (phi < 0.0) phi += 24.0;
  phase = std::fabs(modulus * std::sin(2.0 * M_PI * phi / 24.0) - im) <= 0.1 ? phi : 24.0 - phi;
  if (24.0 - phase < 1e-4) phase = 0.0;
}

bool Add_Generator_Cosets(const Seitz24& g, Seitz24_List& list, int& next_free) {
  // Slots are 1-based: slot q is list[q - 1].  H is slots 1 .. s - 1.
  const int s = next_free;
  const int e = next_free;
  if (e > Max_Gk_Ops) return false;
  list.resize(static_cast<std::size_t>(e - 1));
  list.push_back(g);
  auto slot = [&](int q) -> const Seitz24& { return list[static_cast<std::size_t>(q - 1)]; };
  int cur = e;
  for (;;) {
    // Slot cur + 1 - s opens the previous coset and holds the previous power of g, so one more
    // factor g gives the next power. For H = {E} and a fourfold g (s = 2), slots 2, 3 and 4
    // receive g, g^2 and g^3; the fourth power repeats slot 1 and the call ends with next_free =
    // 5.
    const Seitz24 power = cur == e ? slot(e) : Multiply_Seitz24(g, slot(cur + 1 - s));
    for (int q = 1; q <= cur - 1; ++q)
      if (Same_Rotation(power, slot(q))) {
        // Drops the trial entry when g itself was already in H, which leaves both the list and
        // next_free unchanged.
        list.resize(static_cast<std::size_t>(next_free - 1));
        return true;
      }
    if (cur != e) {
      if (cur > Max_Gk_Ops) return false;
      list.push_back(power);
    }
    ++cur;
    for (int q = 2; q <= s - 1; ++q) {
      if (cur > Max_Gk_Ops) return false;
      list.push_back(Multiply_Seitz24(power, slot(q)));
      ++cur;
    }
    next_free = cur;
  }
}

void Size_Store(Little_Group_Store& store, int n_ops, const std::vector<int>& dims) {
  // The store is replaced before dims is read, so dims must not refer to a vector inside this same
  // store.
  store = Little_Group_Store{};
  const auto n = static_cast<std::size_t>(n_ops);
  store.Gk_Count = n_ops;
  store.Gk_Rotation.assign(n, Int_Matrix3{});
  store.Gk_Translation.assign(n, Real_Vector3{});
  store.Gk_Phase_Factor.assign(n, 0.0f);
  store.Gk_Name.resize(n);
  for (int i = 0; i < n_ops; ++i) store.Gk_Name[static_cast<std::size_t>(i)] = Gk_Name_Of(i + 1);
  store.Gk_Operator_Text.assign(n, std::string());
  store.Gk_Rotation_Determinant.assign(n, 0);
  store.Irrep_Count = static_cast<int>(dims.size());
  store.Irrep_Dimension = dims;
  store.Irrep_Signed_Dimension = dims;
  store.Irrep_Modulus.resize(dims.size());
  store.Irrep_Phase.resize(dims.size());
  store.Character_Modulus.assign(dims.size(), std::vector<float>(n, 0.0f));
  store.Character_Phase.assign(dims.size(), std::vector<float>(n, 0.0f));
  for (std::size_t j = 0; j < dims.size(); ++j) {
    const auto dd = static_cast<std::size_t>(dims[j] * dims[j]);
    store.Irrep_Modulus[j].assign(n, std::vector<float>(dd, 0.0f));
    store.Irrep_Phase[j].assign(n, std::vector<float>(dd, 0.0f));
  }
}

std::string Gk_Name_Of(int i) {
  std::string n = std::to_string(i);
  // The number field is two characters wide, so 3 gives "SYMM_K( 3)" and 12 gives "SYMM_K(12)".
  if (n.size() < 2) n = " " + n;
  if (n.size() > 2) n = "**";
  return "SYMM_K(" + n + ")";
}

}  // namespace Quendal
