// The angular part of an orbital density: the Gaunt integrals of three real
// spherical harmonics, and the sums over the density's harmonics at one
// direction with their derivatives by the orbital's coefficients and phases.
#include <cmath>
#include <vector>

#include "engine/data_model/atom_block_records.h"
#include "engine/data_model/atom_param_record.h"
#include "engine/run/run_messages.h"
#include "engine/run_services/run_observer.h"
#include "multipole_form_factors_internal.h"
#include "reflections_patterns/orbx_peak_shapes.h"

namespace Multipole_Form_Factors::Internal {

namespace {

// The 10-point Gauss-Legendre rule in cos(theta) integrates the products of
// three harmonics of orders up to 3, 3 and 6 (polynomials of degree 12)
// exactly, and so do 16 equally spaced azimuths.
constexpr int Polar_Rule = 1;  // the 10-point block of the profile quadrature
// The highest azimuthal frequency in a product of three harmonics is 3 + 3 + 6 = 12, below the 16
// at which equal steps start to alias. Orbitals of order 4 would reach 4 + 4 + 8 = 16 and need
// more points.
constexpr int Azimuth_Points = 16;

struct Node {
  double x = 0.0, w = 0.0;
};

// The quadrature tables are read as half rules: 10 / 2 = 5 abscissas, each mirrored to -x and +x
// with the same weight, make the 10 nodes. An odd rule would lose its middle node at 0.
std::vector<Node> Polar_Nodes() {
  namespace ps = ORBX_Peak_Shapes;
  // The offsets and orders read below come from this set-up, so it has to run first.
  if (!ps::Quadrature_Ready) ps::Init_Profile_Quadrature();
  const auto b = static_cast<std::size_t>(Polar_Rule);
  const auto first = static_cast<std::size_t>(ps::Quad_Offsets[b]);
  std::vector<Node> nodes;
  for (std::size_t i = first; i < first + static_cast<std::size_t>(ps::Quad_Orders[b] / 2); ++i)
    for (double sign : {-1.0, 1.0})
      nodes.push_back({sign * ps::Quad_Abscissas[i], ps::Quad_Weights[i]});
  return nodes;
}

using Gaunt_Table = std::array<
    std::array<
        std::array<std::array<std::array<double, Max_Order_Harmonics>, Max_Density_Order / 2 + 1>,
                   Max_Components>,
        Max_Components>,
    Max_Orbital_Order + 1>;

// Sums over 10 x 16 = 160 directions. The entries for l = 0 are not filled and stay 0.
Gaunt_Table Build_Gaunt_Table() {
  Gaunt_Table t{};
  const std::vector<Node> polar = Polar_Nodes();
  const auto y = [](const Harmonic_Index& h, double theta, double phi) {
    return static_cast<double>(ORBX_Spherical_Harmonics::Real_Spherical_Harmonic_Angles(
        h.l, h.m, h.p, static_cast<float>(theta), static_cast<float>(phi)));
  };
  for (const Node& n : polar)
    for (int k = 0; k < Azimuth_Points; ++k) {
      // The harmonics take their angles in degrees, hence the division after acos; the azimuths
      // sit at half steps, 11.25, 33.75 and so on.
      const double theta = std::acos(n.x) / Degrees_To_Radians;
      const double phi = 360.0 * (k + 0.5) / Azimuth_Points;
      const double w = n.w * 2.0 * M_PI / Azimuth_Points;
      for (int l = 1; l <= Max_Orbital_Order; ++l)
        for (int i = 0; i <= 2 * l; ++i)
          for (int j = 0; j <= 2 * l; ++j) {
            const double yij =
                w * y(Orbital_Component(l, i), theta, phi) * y(Orbital_Component(l, j), theta, phi);
            // Odd L can be left out: the product of two harmonics of the same order is even under
            // inversion, so its integral with an odd harmonic vanishes. Beyond 2l the integrals
            // vanish too.
            for (int L = 0; L <= 2 * l; L += 2)
              for (int h = 0; h <= 2 * L; ++h)
                t[l][i][j][L / 2][h] += yij * y(Order_Harmonic(L, h), theta, phi);
          }
    }
  return t;
}

}  // namespace

void Warn(std::string_view text) { Run_Services::Observer().Warning_Box(text); }

// Spc counts from 1 and indexes Multipole without a shift; 0 means no record. The pointer refers
// to storage owned by R.
const Data_Model::Multipole_Record* Form_Factor_Record(Data_Model::Engine_Records& R, int atom) {
  const Data_Model::Atom_Param_Record& a = Data_Model::Atom(R, atom);
  const Data_Model::Atom_Block_Records& blocks = Data_Model::Atom_Blocks(R);
  if (a.Spc >= 1 && a.Spc <= blocks.Multipole_Count) return &blocks.Multipole[a.Spc];
  Warn(" No exponents or local axes for the form factor of atom " + a.Atom_Label +
       ": nothing is calculated");
  return nullptr;
}

// For l = 2, c = 0 .. 4 gives (2,2,+), (2,2,-), (2,1,+), (2,1,-), (2,0,+).
Harmonic_Index Orbital_Component(int l, int c) { return {l, l - c / 2, c % 2 == 0 ? 1 : 0}; }

Harmonic_Index Order_Harmonic(int L, int h) {
  if (h == 0) return {L, 0, 1};
  return {L, (h + 1) / 2, h % 2 == 1 ? 1 : 0};
}

// The table is built once, on the first call, and kept. The indices are not checked: l must be 1
// to 3 and L even and at most 2l.
double Gaunt(int l, int i, int j, int L, int h) {
  static const Gaunt_Table table = Build_Gaunt_Table();
  return table[l][i][j][L / 2][h];
}

// Expands |sum a_i exp(i phi_i) Y_i|^2 pair by pair. S[0] stays 0, as the caller adds the
// spherical part itself. The derivatives treat the coefficients as independent; the caller applies
// the normalisation.
Orbital_Sums Orbital_Angular_Sums(int l, std::span<const double> a, std::span<const double> phi,
                                  const Direction& direction) {
  Orbital_Sums r;
  const int n = 2 * l + 1;
  for (int L = 2; L <= 2 * l; L += 2) {
    std::array<double, Max_Order_Harmonics> y{};
    for (int h = 0; h <= 2 * L; ++h) {
      const Harmonic_Index k = Order_Harmonic(L, h);
      y[h] = Harmonic(k.l, k.m, k.p, direction);
    }
    // B(i, j) = sum over the harmonics of order L of G(i, j; L, h) Y_h.
    const auto B = [&](int i, int j) {
      double s = 0.0;
      for (int h = 0; h <= 2 * L; ++h) s += Gaunt(l, i, j, L, h) * y[h];
      return s;
    };
    double& S = r.S[L / 2];
    for (int i = 0; i < n; ++i) {
      const double bii = B(i, i);
      S += a[i] * a[i] * bii;
      r.dS_da[L / 2][i] += 2.0 * a[i] * bii;
      // Each unordered pair is visited once, so its B is doubled to stand for (i, j) and (j, i).
      for (int j = i + 1; j < n; ++j) {
        const double bij = 2.0 * B(i, j);
        const double c = std::cos(phi[i] - phi[j]), s = std::sin(phi[i] - phi[j]);
        S += a[i] * a[j] * c * bij;
        r.dS_da[L / 2][i] += a[j] * c * bij;
        r.dS_da[L / 2][j] += a[i] * c * bij;
        // Only the phase difference enters, so the two derivatives are equal and opposite. At a
        // difference of 90 degrees the pair adds nothing to S, yet its phase derivatives are at
        // their largest.
        r.dS_dphi[L / 2][i] -= a[i] * a[j] * s * bij;
        r.dS_dphi[L / 2][j] += a[i] * a[j] * s * bij;
      }
    }
  }
  return r;
}

}  // namespace Multipole_Form_Factors::Internal
