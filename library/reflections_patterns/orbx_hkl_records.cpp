// Reflection records and lists, the error state, and the arithmetic of
// single reflections.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "orbx_hkl.h"
#include "orbx_hkl_internal.h"

#include "text_math/kit_math.h"

namespace ORBX_Hkl {

using Error = ORBX_Kit::Module_Error<Reflections_Error, Reflections_Error_Message>;

// Set_Error and Reset_Error_Reflections act on the same flag and message, those bound in the Error
// alias.
void Detail::Set_Error(std::string_view message) { Error::Set(message); }

void Reset_Error_Reflections() { Error::Clear(); }

// The list is replaced first, so earlier records never survive, even when N is absent. A positive
// N then gives that many default records, ready to be filled by index.
void Init_Reflection_List(Reflection_Array& list, std::optional<int> N) {
  list = Reflection_Array{};
  if (!N) return;
  list.NRef = *N;
  if (*N > 0) list.Ref.assign(static_cast<std::size_t>(*N), Reflection_Sf_Record{});
}

// Counts lattice points in a sphere. As s is half the reciprocal length, the radius is 2s, hence
// the 8 s^3. With smax 0.5, volume 100 and no smin, q is 1.05 and the count 439; a multiplicity of
// 4 turns it into 2 * 439 / 4 = 219.
int Estimate_Reflection_Count(float smax, float volume, std::optional<float> smin,
                              std::optional<int> multiplicity) {
  // The 5 percent margin enlarges the outer sphere only; the inner one is subtracted as it is.
  float q = 8.0f * smax * smax * smax * 1.05f;
  if (smin) q = q - 8.0f * *smin * *smin * *smin;
  const double points = static_cast<double>(q) * ORBX_Kit::Four_Pi * volume / 3.0;
  // The count is an int: an estimate beyond it is the largest one.
  const double capped = std::min(std::trunc(points), 2147483647.0);
  int n = static_cast<int>(std::max(capped, -2147483647.0));
  if (multiplicity) {
    // The product is formed in 64 bits because doubling a large n would overflow an int, and the
    // lower bound of 1 prevents a division by zero.
    n = static_cast<int>(2LL * n / std::max(*multiplicity, 1));
  }
  return n;
}

bool Equal_Hkl_Int(const Int3& a, const Int3& b) { return a == b; }

// The tolerance is absolute and applies to each component separately: differences of 0.0001 pass,
// one of 0.0003 fails.
bool Equal_Vectors_Tol(const Real3& a, const Real3& b) {
  for (int i = 0; i < 3; ++i)
    if (std::abs(a[i] - b[i]) > Detail::Tolerance) return false;
  return true;
}

Int3 Hkl_Times_Rotation_Int(const Int3& h, const Int_Matrix3& R) {
  return Detail::times_rotation(h, R);
}
Real3 Hkl_Times_Rotation_Real(const Real3& h, const Int_Matrix3& R) {
  return Detail::times_rotation(h, R);
}

float Hkl_Length_Int(const Int3& h, const Cell_Type& cell) { return Detail::length(h, cell); }
float Hkl_Length_Real(const Real3& h, const Cell_Type& cell) { return Detail::length(h, cell); }

namespace {

template <class T>
Real3 to_cartesian(const std::array<T, 3>& h, const Cell_Type& cell) {
  Real3 v{}, x{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) v[i] += cell.GR[i][j] * static_cast<float>(h[j]);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) x[i] += cell.Cr_Orth_cel[i][j] * v[j];
  // Only the direction is returned, as a unit vector; a zero h skips the division and stays zero.
  const float norm = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
  if (norm > 0.0f)
    for (float& c : x) c /= norm;
  return x;
}

// The new phase is phi - 360 h.t, shifted by ten turns before the reduction. For phi 30, h (1,0,0)
// and t (1/2,0,0), 30 - 180 + 3600 = 3450 reduces to 210. A sum still negative after the shift
// gives a negative phase.
template <class T>
void phase_under(const std::array<T, 3>& h, float phi, const Symmetry_Operator& op,
                 std::array<T, 3>& h_out, float& phi_out) {
  const long double ht = static_cast<long double>(h[0]) * op.Translation[0] +
                         static_cast<long double>(h[1]) * op.Translation[1] +
                         static_cast<long double>(h[2]) * op.Translation[2];
  // fmod keeps the sign of its first argument, as Fortran's mod does.
  phi_out = static_cast<float>(std::fmod(phi - 360.0L * ht + 3600.0L, 360.0L));
  // Assigned last, after h.t has been taken, so h and h_out may be the same variable.
  h_out = Detail::times_rotation(h, op.Rotation);
}

}  // namespace

Real3 Hkl_To_Cartesian_Int(const Int3& h, const Cell_Type& cell) { return to_cartesian(h, cell); }
Real3 Hkl_To_Cartesian(const Real3& h, const Cell_Type& cell) { return to_cartesian(h, cell); }

void Hkl_Phase_Under_Operator_Int(const Int3& h, float phi, const Symmetry_Operator& op,
                                  Int3& h_out, float& phi_out) {
  phase_under(h, phi, op, h_out, phi_out);
}
void Hkl_Phase_Under_Operator_Real(const Real3& h, float phi, const Symmetry_Operator& op,
                                   Real3& h_out, float& phi_out) {
  phase_under(h, phi, op, h_out, phi_out);
}

}  // namespace ORBX_Hkl
