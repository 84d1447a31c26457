// The densities of the single-orbital model atoms (p, d and f orbitals and
// the s-p hybrid) on the grid of a magnetization-density map.
#include <cmath>
#include <string>
#include <vector>

#include "engine/data_model/atom_block_records.h"
#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/run/run_messages.h"
#include "engine/run_services/run_observer.h"
#include "engine/structure_factors/density_maps/density_maps.h"
#include "valence_harmonics/orbx_spherical_harmonics.h"

namespace Density_Maps {

namespace {

constexpr float Bohr_Radius = 0.52917725f;
constexpr float Y00 = 0.28209478f;  // y(0, 0, +) = 1/(2 sqrt(pi))

double Factorial(int n) { return n < 0 ? 0.0 : std::exp(std::lgamma(n + 1.0)); }

// S(m, Z, r) = sqrt((2Z)^(2m+3)/(2m+2)!) r^m exp(-Z r).
struct Slater {
  int m = 0;
  float Z = 0, norm = 0;
  Slater(int m_, float Z_) : m(m_), Z(Z_) {
    norm = static_cast<float>(std::sqrt(std::pow(2.0 * Z, 2 * m + 3) / Factorial(2 * m + 2)));
  }
  float operator()(float r) const { return norm * std::pow(r, static_cast<float>(m)) * std::exp(-Z * r); }
};

// The radial function of an orbital of degree l by its radial integer n:
// Slater of order |n| when n < 0, none for 0 <= n <= l, hydrogen-like n.
struct Radial {
  int l = 0, n = 0;
  float Z = 0;
  Slater slater{0, 1.0f};
  Radial(int l_, int n_, float Z_) : l(l_), n(n_), Z(Z_), slater(std::abs(n_), Z_) {}
  bool Present() const { return n < 0 || n > l; }
  float operator()(float r) const {
    if (n < 0) return slater(r);
    if (n <= l) return 0.0f;
    return Hydrogen_Like_Radial(l, n, Z, r);
  }
};

// One component of an orbital: harmonic (l, m, p), amplitude, phase.
struct Component {
  int m = 0, p = 1;
  float a = 0, c = 1, s = 0;  // amplitude, cos and sin of the phase
};

// The point geometry shared by the model atoms: for each grid point below
// the far faces, the vector from the atom (nearest image) in its local
// Cartesian frame.
template <class F>
void For_Each_Point(Data_Model::Engine_Records& R, int phase, int atom, Density_Grid& D,
                    F&& add) {
  const Data_Model::Atom_Param_Record& a = Data_Model::Atom(R, atom);
  const ORBX_Cell::Cell_Type& cell = Data_Model::Phase(R, phase).Phase_Cell;
  std::array<std::array<float, 3>, 3> M{};
  for (int r = 0; r < 3; ++r) M[static_cast<std::size_t>(r)][static_cast<std::size_t>(r)] = 1.0f;
  const Data_Model::Atom_Block_Records& blocks = Data_Model::Atom_Blocks(R);
  if (a.Spc >= 1 && a.Spc <= blocks.Multipole_Count)
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c)
        M[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] =
            blocks.Multipole[a.Spc].Frame_Matrix(r + 1, c + 1);
  const float x0[3] = {a.Atom_Values[1], a.Atom_Values[2], a.Atom_Values[3]};
  const int n[3] = {D.nx, D.ny, D.nz};
  const auto image = [](float u) { return u >= 0.5f ? u - 1.0f : u < -0.5f ? u + 1.0f : u; };
  for (int k = 1; k <= n[2] - 1; ++k)
    for (int j = 1; j <= n[1] - 1; ++j)
      for (int i = 1; i <= n[0] - 1; ++i) {
        const float u[3] = {image(static_cast<float>(i - 1) / static_cast<float>(n[0] - 1) - x0[0]),
                            image(static_cast<float>(j - 1) / static_cast<float>(n[1] - 1) - x0[1]),
                            image(static_cast<float>(k - 1) / static_cast<float>(n[2] - 1) - x0[2])};
        std::array<float, 3> v{}, w{};
        for (int r = 0; r < 3; ++r)
          for (int c = 0; c < 3; ++c)
            v[static_cast<std::size_t>(r)] +=
                cell.Cr_Orth_cel[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] * u[c];
        for (int r = 0; r < 3; ++r)
          for (int c = 0; c < 3; ++c)
            w[static_cast<std::size_t>(r)] +=
                M[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] * v[static_cast<std::size_t>(c)];
        const float radius = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
        D.At(i, j, k) += add(radius, w);
      }
}

// Re and Im of the angular sum at direction w (r > 1e-5), or (1/(2 sqrt
// pi), 0) at the nucleus.
void Angular(int l, const std::vector<Component>& parts, float r, const std::array<float, 3>& w,
             float& re, float& im) {
  if (r <= 1e-5f) {
    re = Y00, im = 0.0f;
    return;
  }
  re = im = 0.0f;
  for (const Component& c : parts) {
    const float y = ORBX_Spherical_Harmonics::Real_Spherical_Harmonic(l, c.m, c.p, w);
    re += c.a * y * c.c;
    im += c.a * y * c.s;
  }
}

void Warn(const std::string& text) { Run_Services::Observer().Screen(text); }

// Orbital of degree l: slot 19 the occupation, then A(ll+), then the
// phased components, each amplitude and phase, then Zeff.
void Orbital_Density(Data_Model::Engine_Records& R, int l, int phase, int atom,
                     Density_Grid& D) {
  const Data_Model::Atom_Param_Record& a = Data_Model::Atom(R, atom);
  const auto& v = a.Atom_Values;
  const float occ = v[19];
  std::vector<Component> parts{{.m = l, .p = 1, .a = v[20]}};
  int slot = 21;
  // (l, l, -), then (l, m, +), (l, m, -) for m = l - 1 .. 1, then (l, 0, +).
  for (int m = l; m >= 0; --m)
    for (int p : {1, -1}) {
      if (m == l && p == 1) continue;
      if (m == 0 && p == -1) continue;
      const float phi = v[slot + 1] * 0.017453292f;
      parts.push_back({.m = m, .p = p, .a = v[slot], .c = std::cos(phi), .s = std::sin(phi)});
      slot += 2;
    }
  const float Z = v[slot];
  double norm = 0;
  for (const Component& c : parts) norm += static_cast<double>(c.a) * c.a;
  norm = std::sqrt(norm);
  if (norm < 1e-5) return;
  for (Component& c : parts) c.a = static_cast<float>(c.a / norm);
  if (l == 1 && std::abs(occ) <= 1e-15f) Warn("    P-orbital without occupacy");
  const Data_Model::Atom_Block_Records& blocks = Data_Model::Atom_Blocks(R);
  const int n = a.Spc >= 1 && a.Spc <= blocks.Multipole_Count ? blocks.Multipole[a.Spc].Exponents[2] : 0;
  const Radial shape(l, n, Z);
  if (!shape.Present()) return;
  const float weight = a.Atom_Values[5] * occ;
  For_Each_Point(R, phase, atom, D, [&](float r, const std::array<float, 3>& w) {
    float re = 0, im = 0;
    Angular(l, parts, r, w, re, im);
    const float radial = shape(r);
    return weight * radial * radial * (re * re + im * im);
  });
}

}  // namespace

float Hydrogen_Like_Radial(int l, int n, float Z, float r) {
  if (n - l - 1 < 0) return 0.0f;
  const double rho = 2.0 * Z * r / (n * Bohr_Radius);
  double sum = 0;
  for (int i = 0; i <= n - l - 1; ++i)
    sum += std::pow(-rho, i) / (Factorial(i) * Factorial(2 * l + 1 + i) * Factorial(n - l - 1 - i));
  const double z32 = std::pow(static_cast<double>(Z), 1.5);
  // Z in units of the Bohr radius: the function in 1/angstrom^(3/2).
  const double a32 = std::pow(static_cast<double>(Bohr_Radius), -1.5);
  return static_cast<float>(2.0 * z32 * a32 / (static_cast<double>(n) * n) *
                            std::sqrt(Factorial(n - l - 1) * Factorial(n + l)) * std::exp(-rho / 2.0) *
                            std::pow(rho, l) * sum);
}

void P_Orbital_Density(Data_Model::Engine_Records& R, int phase, int atom, Density_Grid& D) {
  Orbital_Density(R, 1, phase, atom, D);
}
void D_Orbital_Density(Data_Model::Engine_Records& R, int phase, int atom, Density_Grid& D) {
  Orbital_Density(R, 2, phase, atom, D);
}
void F_Orbital_Density(Data_Model::Engine_Records& R, int phase, int atom, Density_Grid& D) {
  Orbital_Density(R, 3, phase, atom, D);
}

// Slots 19 ..: Occ, A(11+), A(11-), Phi(11-), A(10+), Phi(10+), A(00+),
// Phi(00+), Zeff(p), Zeff(s).
void SP_Hybrid_Density(Data_Model::Engine_Records& R, int phase, int atom,
                       Density_Grid& D) {
  const Data_Model::Atom_Param_Record& a = Data_Model::Atom(R, atom);
  const auto& v = a.Atom_Values;
  const float occ = v[19];
  if (std::abs(occ) <= 1e-15f) Warn("    S-P hybrid without occupacy");
  const Data_Model::Atom_Block_Records& blocks = Data_Model::Atom_Blocks(R);
  const bool record = a.Spc >= 1 && a.Spc <= blocks.Multipole_Count;
  const int n = record ? blocks.Multipole[a.Spc].Exponents[3] : 0;
  if (n >= 0 && n < 2) {
    Warn("    Radial part taken from ITB not accounted in the density");
    return;
  }
  const int np = record ? std::abs(blocks.Multipole[a.Spc].Exponents[1]) : 0;
  const int ns = record ? std::abs(blocks.Multipole[a.Spc].Exponents[2]) : 0;
  std::vector<Component> p_parts = {{.m = 1, .p = 1, .a = v[20]},
                                    {.m = 1, .p = -1, .a = v[21], .c = std::cos(v[22] * 0.017453292f), .s = std::sin(v[22] * 0.017453292f)},
                                    {.m = 0, .p = 1, .a = v[23], .c = std::cos(v[24] * 0.017453292f), .s = std::sin(v[24] * 0.017453292f)}};
  float a00 = v[25];
  const float c00 = std::cos(v[26] * 0.017453292f), s00 = std::sin(v[26] * 0.017453292f);
  double norm = static_cast<double>(a00) * a00;
  for (const Component& c : p_parts) norm += static_cast<double>(c.a) * c.a;
  norm = std::sqrt(norm);
  if (norm < 1e-5) return;
  for (Component& c : p_parts) c.a = static_cast<float>(c.a / norm);
  a00 = static_cast<float>(a00 / norm);
  const float zp = v[27], zs = v[28];
  const Slater sp(np, zp), ss(ns, zs);
  const float weight = a.Atom_Values[5] * occ;
  For_Each_Point(R, phase, atom, D, [&](float r, const std::array<float, 3>& w) {
    const float Rs = n < 0 ? ss(r) : Hydrogen_Like_Radial(0, n, zs, r);
    const float Rp = n < 0 ? sp(r) : Hydrogen_Like_Radial(1, n, zp, r);
    float re = 0, im = 0;
    Angular(1, p_parts, r, w, re, im);
    const float s = Rs * a00 / 3.5449078f;
    const float Re = s * c00 + Rp * re, Im = s * s00 + Rp * im;
    return weight * (Re * Re + Im * Im);
  });
}

// Slots 19 ..: A(00+), Zed(s1), B(00+), Zed(s2), A(11-), A(10+), A(11+),
// Zed(1), the five of order 2, Zed(2), the seven of order 3, Zed(3), the
// nine of order 4, Zed(4); the radial integers ns1, ns2, n1 .. n4.
void Multipole_Density(Data_Model::Engine_Records& R, int phase, int atom,
                       Density_Grid& D) {
  const Data_Model::Atom_Param_Record& a = Data_Model::Atom(R, atom);
  const auto& v = a.Atom_Values;
  const Data_Model::Atom_Block_Records& blocks = Data_Model::Atom_Blocks(R);
  const bool record = a.Spc >= 1 && a.Spc <= blocks.Multipole_Count;
  std::array<int, 6> n{};
  if (record)
    for (int i = 0; i < 6; ++i) n[static_cast<std::size_t>(i)] = blocks.Multipole[a.Spc].Exponents[i + 1];
  const std::array<float, 6> zed = {v[20], v[22], v[26], v[32], v[40], v[50]};
  // R(n, zeta, r) = zeta^(n+3)/(n+2)! r^n exp(-zeta r) for n >= 1.
  std::array<float, 6> prefactor{};
  for (std::size_t t = 0; t < 6; ++t)
    if (n[t] >= 1)
      prefactor[t] = static_cast<float>(std::pow(static_cast<double>(zed[t]), n[t] + 3) / Factorial(n[t] + 2));
  // The populations of each order with their harmonics (l, m, p).
  struct Term {
    int l, m, p;
    float a;
  };
  const std::vector<Term> order1 = {{1, 1, -1, v[23]}, {1, 0, 1, v[24]}, {1, 1, 1, v[25]}};
  std::vector<Term> order2, order3, order4;
  {
    const int m2[5][2] = {{2, -1}, {1, -1}, {0, 1}, {1, 1}, {2, 1}};
    for (int i = 0; i < 5; ++i) order2.push_back({2, m2[i][0], m2[i][1], v[27 + i]});
    const int m3[7][2] = {{3, -1}, {2, -1}, {1, -1}, {0, 1}, {1, 1}, {2, 1}, {3, 1}};
    for (int i = 0; i < 7; ++i) order3.push_back({3, m3[i][0], m3[i][1], v[33 + i]});
    const int m4[9][2] = {{4, -1}, {3, -1}, {2, -1}, {1, -1}, {0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}};
    for (int i = 0; i < 9; ++i) order4.push_back({4, m4[i][0], m4[i][1], v[41 + i]});
  }
  const float oa = a.Atom_Values[5];
  For_Each_Point(R, phase, atom, D, [&](float r, const std::array<float, 3>& w) {
    const auto sum = [&](const std::vector<Term>& terms) {
      if (r <= 1e-5f) return Y00;
      float s = 0;
      for (const Term& t : terms)
        s += t.a * ORBX_Spherical_Harmonics::Real_Spherical_Harmonic(t.l, t.m, t.p, w);
      return s;
    };
    // At the nucleus every sum, the two spherical ones included, is y00
    // alone: the populations drop out there.
    const bool nucleus = r <= 1e-5f;
    const float y0 = nucleus ? 0.0f : ORBX_Spherical_Harmonics::Real_Spherical_Harmonic(0, 0, 1, w);
    const std::array<float, 6> T = {nucleus ? Y00 : v[19] * y0, nucleus ? Y00 : v[21] * y0,
                                    sum(order1), sum(order2), sum(order3), sum(order4)};
    float rho = 0;
    for (std::size_t t = 0; t < 6; ++t)
      if (n[t] >= 1)
        rho += prefactor[t] * std::pow(r, static_cast<float>(n[t])) * std::exp(-zed[t] * r) * T[t];
    return oa * rho;
  });
}

}  // namespace Density_Maps
