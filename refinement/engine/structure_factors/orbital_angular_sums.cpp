// The angular part of an orbital density: the Gaunt integrals of three real
// spherical harmonics, and the sums over the density's harmonics at one
// direction with their derivatives by the orbital's coefficients and phases.
#include <cmath>
#include <vector>

#include "engine/data_model/engine_records.h"
#include "engine/run/run_messages.h"
#include "multipole_form_factors_internal.h"

namespace Multipole_Form_Factors::Internal {

namespace {

// Gauss-Legendre nodes in cos(theta) with this many points integrate the
// products of three harmonics of orders up to 3, 3 and 6 (polynomials of
// degree 12) exactly, and so do this many equally spaced azimuths.
constexpr int Polar_Points = 10;
// Products of the three harmonics vary in azimuth with frequencies up to 3 + 3 + 6 = 12, and
// equally spaced points sum each nonzero frequency below their own number to zero, so 16 leaves a
// margin.
constexpr int Azimuth_Points = 16;

struct Node {
  double x = 0.0, w = 0.0;
};

// Finds each root of the Legendre polynomial P_n by Newton's method, starting from a cosine
// estimate close enough to lead to a separate root for each i. The recurrence over k leaves P_n(x)
// in p1 and P_(n-1)(x) in p0.
std::vector<Node> Gauss_Legendre(int n) {
  std::vector<Node> nodes;
  for (int i = 1; i <= n; ++i) {
    double x = std::cos(M_PI * (i - 0.25) / (n + 0.5)), dp = 1.0;
    for (int it = 0; it < 100; ++it) {
      double p0 = 1.0, p1 = x;
      for (int k = 2; k <= n; ++k) {
        const double p2 = ((2 * k - 1) * x * p1 - (k - 1) * p0) / k;
        p0 = p1;
        p1 = p2;
      }
      // The division holds because the roots lie strictly between -1 and 1. dp is declared outside
      // the iteration because the weight of the node needs it as well.
      dp = n * (x * p1 - p0) / (x * x - 1.0);
      const double dx = p1 / dp;
      x -= dx;
      if (std::fabs(dx) < 1e-15) break;
    }
    nodes.push_back({x, 2.0 / ((1.0 - x * x) * dp * dp)});
  }
  return nodes;
}

using Gaunt_Table = std::array<
    std::array<
        std::array<std::array<std::array<double, Max_Order_Harmonics>, Max_Density_Order / 2 + 1>,
                   Max_Components>,
        Max_Components>,
    Max_Orbital_Order + 1>;

// Only even L is tabulated: the product of two harmonics of the same l is unchanged by inversion,
// so its integral with an odd order vanishes. Entries for l = 0 stay zero.
Gaunt_Table Build_Gaunt_Table() {
  Gaunt_Table t{};
  const std::vector<Node> polar = Gauss_Legendre(Polar_Points);
  const auto y = [](const Harmonic_Index& h, double theta, double phi) {
    return static_cast<double>(ORBX_Spherical_Harmonics::Real_Spherical_Harmonic_Angles(
        h.l, h.m, h.p, static_cast<float>(theta), static_cast<float>(phi)));
  };
  for (const Node& n : polar)
    for (int k = 0; k < Azimuth_Points; ++k) {
      // The harmonics take their angles in degrees and in single precision, so the nodes are
      // converted here and the table is no more precise than those floats.
      const double theta = std::acos(n.x) / Degrees_To_Radians;
      const double phi = 360.0 * (k + 0.5) / Azimuth_Points;
      // The weights sum to 4 pi, the area of the unit sphere: the polar weights add up to 2 and
      // the azimuths to 2 pi.
      const double w = n.w * 2.0 * M_PI / Azimuth_Points;
      for (int l = 1; l <= Max_Orbital_Order; ++l)
        for (int i = 0; i <= 2 * l; ++i)
          for (int j = 0; j <= 2 * l; ++j) {
            const double yij =
                w * y(Orbital_Component(l, i), theta, phi) * y(Orbital_Component(l, j), theta, phi);
            for (int L = 0; L <= 2 * l; L += 2)
              for (int h = 0; h <= 2 * L; ++h)
                t[l][i][j][L / 2][h] += yij * y(Order_Harmonic(L, h), theta, phi);
          }
    }
  return t;
}

}  // namespace

void Warn(std::string_view text) { Run_Services::Stop_Warning_Box(text, 0); }

const Data_Model::Multipole_Record* Form_Factor_Record(int atom) {
  const Data_Model::Atom_Param_Record& a = Data_Model::Atom(atom);
  const Data_Model::Atom_Block_Records& blocks = Data_Model::Records().Atom_Blocks;
  if (a.Spc >= 1 && a.Spc <= blocks.Multipole_Count) return &blocks.Multipole[a.Spc];
  Warn(" No exponents or local axes for the form factor of atom " + a.Atom_Label +
       ": nothing is calculated");
  return nullptr;
}

// Components run from m = l down to m = 0, p = 1 before p = 0. For l = 1 they are (m 1, p 1), (m
// 1, p 0), (m 0, p 1). Coefficients and phases must be given in this order.
Harmonic_Index Orbital_Component(int l, int c) { return {l, l - c / 2, c % 2 == 0 ? 1 : 0}; }

// Counts m upwards, the reverse of Orbital_Component: h = 0 is m = 0, h = 1 and 2 are m = 1, h = 3
// and 4 are m = 2.
Harmonic_Index Order_Harmonic(int L, int h) {
  if (h == 0) return {L, 0, 1};
  return {L, (h + 1) / 2, h % 2 == 1 ? 1 : 0};
}

// The table is built once, on the first call. L must be even, since L / 2 would send L = 3 to the
// entries of L = 2.
double Gaunt(int l, int i, int j, int L, int h) {
  static const Gaunt_Table table = Build_Gaunt_Table();
  return table[l][i][j][L / 2][h];
}

// Both spans need 2l + 1 values. The order L = 0 is not computed, so its entries keep the values
// Orbital_Sums starts with.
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
      for (int j = i + 1; j < n; ++j) {
        // The factor 2 stands for the pair (j, i), which the loop leaves out because the Gaunt
        // integrals are symmetric in i and j.
        const double bij = 2.0 * B(i, j);
        const double c = std::cos(phi[i] - phi[j]), s = std::sin(phi[i] - phi[j]);
        S += a[i] * a[j] * c * bij;
        r.dS_da[L / 2][i] += a[j] * c * bij;
        r.dS_da[L / 2][j] += a[i] * c * bij;
        // Each pair adds opposite amounts to its two phases, so the phase derivatives sum to zero:
        // a phase common to all components changes nothing.
        r.dS_dphi[L / 2][i] -= a[i] * a[j] * s * bij;
        r.dS_dphi[L / 2][j] += a[i] * a[j] * s * bij;
      }
    }
  }
  return r;
}

}  // namespace Multipole_Form_Factors::Internal
