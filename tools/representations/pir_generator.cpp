// Writes the data base of physically irreducible representations
// (PIR_data.txt) from Quendal's little-group engine.  For every space group
// it takes the zone centre and one k of each star of the points of symmetry
// (only 0 is fixed by the little co-group) and of the points k = -k, and
// writes the irreps of the group induced from the small irreps of G_k over
// the cosets of the star, in the convention of the data base (a
// translation t carries exp(-2 pi i k.t), so that its matrix turns each
// arm's (cos, sin) pairs):
// - a real irrep as it is; when its arms are their own opposites and the
//   engine gives it in a complex basis, in a real basis of constants; when
//   its arms come in pairs k, -k, in the real basis of its antiunitary
//   symmetry, one arm of each pair stored;
// - a complex or pseudo-real irrep joined arm by arm with its conjugate
//   into [[Re D, -Im D], [Im D, Re D]]; the conjugate irrep (of the same
//   star, or the star of -k) is not written again.
// The groups are in their standard settings (as a number builds them),
// those of two origins in origin choice 2, as the suite's plain symbols.
// Every matrix entry must be one of the seventeen constants of the data
// base; a star whose irreps hold another value is left out and named on the
// standard error.
//
//     pir_generator <output file>
#include <cmath>
#include <numeric>
#include <algorithm>
#include <complex>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "representations/quendal/little_group.h"
#include "symmetry/orbx_group_tables.h"
#include "symmetry/orbx_space_groups.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "valence_harmonics/orbx_propagation_vectors.h"

namespace {

using Quendal::Little_Group_State;
using cd = std::complex<double>;

constexpr double Two_Pi = 6.283185307179586;
constexpr std::array<double, 17> Constants = {0.0,  1.0,  -1.0, 0.5,  -0.5, 0.25, -0.25, 0.8660254037844386,
                                              -0.8660254037844386, 0.7071067811865476, -0.7071067811865476,
                                              0.4330127018922193,  -0.4330127018922193, 0.6830127018922193,
                                              -0.6830127018922193, 0.1830127018922193, -0.1830127018922193};

// The engine keeps its irrep matrices in single precision (a modulus and
// a phase in turns, each a float): a product of a few of them is exact to
// about 1e-6 only, so an entry is taken for a constant, or a part for zero,
// within ten times that.
constexpr double Engine_Rounding = 1e-5;

bool Is_Constant(double x) {
  for (double c : Constants)
    if (std::fabs(x - c) < Engine_Rounding) return true;
  return false;
}

std::string Format_Constant(double x) {
  for (double c : Constants)
    if (std::fabs(x - c) < Engine_Rounding) x = c;
  if (std::fabs(x) < 1e-9) return "0";
  if (std::fabs(x - 1.0) < 1e-9) return "1";
  if (std::fabs(x + 1.0) < 1e-9) return "-1";
  char b[32];
  std::snprintf(b, sizeof b, "%.8f", x);
  return b;
}

// The symbol of the data base's notation: the short symbol (a monoclinic
// group without its unit directions, no origin choice) without blanks, a
// screw axis nm as n_m.
std::string Db_Symbol(std::string hm, int number) {
  if (const auto colon = hm.find(':'); colon != std::string::npos) hm = hm.substr(0, colon);
  if (number >= 3 && number <= 15) {
    std::string shorter, w;
    std::istringstream words(hm);
    while (words >> w)
      if (w != "1") shorter += (shorter.empty() ? "" : " ") + w;
    hm = shorter;
  }
  std::string out, word;
  auto flush = [&] {
    for (std::size_t g = 0; g + 1 < word.size(); ++g)
      if (std::string("123456").find(word[g]) != std::string::npos &&
          std::string("123456").find(word[g + 1]) != std::string::npos) {
        word = word.substr(0, g + 1) + "_" + word.substr(g + 1);
        break;
      }
    out += word;
    word.clear();
  };
  for (char c : hm) {
    if (c == ' ')
      flush();
    else
      word += c;
  }
  flush();
  return out.substr(0, 10);
}

// The irrep matrices of the store as complex d x d matrices per operator.
std::vector<std::vector<cd>> Matrices(const Quendal::Little_Group_Store& st, int j) {
  const int d = st.Irrep_Dimension[static_cast<std::size_t>(j)];
  std::vector<std::vector<cd>> m(static_cast<std::size_t>(st.Gk_Count));
  for (int g = 0; g < st.Gk_Count; ++g)
    for (int e = 0; e < d * d; ++e)
      m[static_cast<std::size_t>(g)].push_back(
          std::polar(static_cast<double>(st.Irrep_Modulus[static_cast<std::size_t>(j)][static_cast<std::size_t>(g)][static_cast<std::size_t>(e)]),
                     Two_Pi * st.Irrep_Phase[static_cast<std::size_t>(j)][static_cast<std::size_t>(g)][static_cast<std::size_t>(e)]));
  return m;
}

using Real_Matrix = std::vector<std::vector<double>>;

Real_Matrix Zero(int r, int c) { return Real_Matrix(static_cast<std::size_t>(r), std::vector<double>(static_cast<std::size_t>(c), 0.0)); }

Real_Matrix Product(const Real_Matrix& a, const Real_Matrix& b) {
  Real_Matrix c = Zero(static_cast<int>(a.size()), static_cast<int>(b[0].size()));
  for (std::size_t i = 0; i < a.size(); ++i)
    for (std::size_t k = 0; k < b.size(); ++k)
      for (std::size_t j = 0; j < b[0].size(); ++j) c[i][j] += a[i][k] * b[k][j];
  return c;
}

Real_Matrix Transposed(const Real_Matrix& a) {
  Real_Matrix t = Zero(static_cast<int>(a[0].size()), static_cast<int>(a.size()));
  for (std::size_t i = 0; i < a.size(); ++i)
    for (std::size_t j = 0; j < a[0].size(); ++j) t[j][i] = a[i][j];
  return t;
}

// Eigenvalues (ascending) and eigenvectors (columns) of a symmetric matrix
// by Jacobi rotations.
void Symmetric_Eigen(Real_Matrix a, std::vector<double>& w, Real_Matrix& v) {
  const std::size_t n = a.size();
  v = Zero(static_cast<int>(n), static_cast<int>(n));
  for (std::size_t i = 0; i < n; ++i) v[i][i] = 1.0;
  for (int sweep = 0; sweep < 100; ++sweep) {
    double off = 0.0;
    for (std::size_t p = 0; p < n; ++p)
      for (std::size_t q = p + 1; q < n; ++q) off += a[p][q] * a[p][q];
    if (off < 1e-30) break;
    for (std::size_t p = 0; p < n; ++p)
      for (std::size_t q = p + 1; q < n; ++q) {
        if (std::fabs(a[p][q]) < 1e-300) continue;
        const double theta = (a[q][q] - a[p][p]) / (2.0 * a[p][q]);
        const double t = (theta >= 0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
        const double c = 1.0 / std::sqrt(t * t + 1.0), s = t * c;
        for (std::size_t k = 0; k < n; ++k) {
          const double akp = a[k][p], akq = a[k][q];
          a[k][p] = c * akp - s * akq;
          a[k][q] = s * akp + c * akq;
        }
        for (std::size_t k = 0; k < n; ++k) {
          const double apk = a[p][k], aqk = a[q][k];
          a[p][k] = c * apk - s * aqk;
          a[q][k] = s * apk + c * aqk;
        }
        for (std::size_t k = 0; k < n; ++k) {
          const double vkp = v[k][p], vkq = v[k][q];
          v[k][p] = c * vkp - s * vkq;
          v[k][q] = s * vkp + c * vkq;
        }
      }
  }
  std::vector<std::size_t> order(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) { return a[x][x] < a[y][y]; });
  w.clear();
  Real_Matrix vs = v;
  for (std::size_t j = 0; j < n; ++j) {
    w.push_back(a[order[j]][order[j]]);
    for (std::size_t i = 0; i < n; ++i) vs[i][j] = v[i][order[j]];
  }
  v = vs;
}

// A real form of an irrep that is equivalent to its conjugate but given in
// a complex basis: an invariant real half of its doubled real form, in the
// common eigenbasis of commuting involutions, which brings the entries to
// the constants of the data base.  False when no such basis is found.
bool Real_Basis(const std::vector<std::vector<cd>>& m, int d, std::vector<std::vector<double>>& out) {
  const int n2 = 2 * d, n = static_cast<int>(m.size());
  std::vector<Real_Matrix> r;
  for (const auto& mg : m) {
    Real_Matrix x = Zero(n2, n2);
    for (int a = 0; a < d; ++a)
      for (int b = 0; b < d; ++b) {
        const cd z = mg[static_cast<std::size_t>(a * d + b)];
        x[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)] = z.real();
        x[static_cast<std::size_t>(a)][static_cast<std::size_t>(b + d)] = -z.imag();
        x[static_cast<std::size_t>(a + d)][static_cast<std::size_t>(b)] = z.imag();
        x[static_cast<std::size_t>(a + d)][static_cast<std::size_t>(b + d)] = z.real();
      }
    r.push_back(x);
  }
  // A symmetric element of the commutant: its eigenspaces are invariant.
  Real_Matrix x = Zero(n2, n2);
  unsigned seed = 12345u;
  for (int i = 0; i < n2; ++i)
    for (int j = i; j < n2; ++j) {
      seed = seed * 1103515245u + 12345u;
      x[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = x[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)] = ((seed >> 8) % 1000) / 1000.0;
    }
  Real_Matrix c = Zero(n2, n2);
  for (const Real_Matrix& g : r) {
    const Real_Matrix y = Product(Product(g, x), Transposed(g));
    for (int i = 0; i < n2; ++i)
      for (int j = 0; j < n2; ++j) c[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] += y[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] / n;
  }
  std::vector<double> w;
  Real_Matrix v;
  Symmetric_Eigen(c, w, v);
  Real_Matrix half = Zero(n2, d);
  for (int i = 0; i < n2; ++i)
    for (int j = 0; j < d; ++j) half[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = v[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
  std::vector<Real_Matrix> q;
  for (const Real_Matrix& g : r) q.push_back(Product(Product(Transposed(half), g), half));
  // Commuting involutions other than +-1, chosen greedily, and a random
  // combination of them diagonalised.
  std::vector<const Real_Matrix*> inv;
  for (const Real_Matrix& g : q) {
    const Real_Matrix g2 = Product(g, g);
    bool involution = true, scalar = true;
    for (int i = 0; i < d; ++i)
      for (int j = 0; j < d; ++j) {
        involution = involution && std::fabs(g2[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] - (i == j ? 1.0 : 0.0)) < 1e-9;
        scalar = scalar && std::fabs(g[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] - (i == j ? g[0][0] : 0.0)) < 1e-9;
      }
    if (!involution || scalar) continue;
    bool commutes = true;
    for (const Real_Matrix* h : inv) {
      const Real_Matrix a = Product(g, *h), b = Product(*h, g);
      for (int i = 0; i < d; ++i)
        for (int j = 0; j < d; ++j) commutes = commutes && std::fabs(a[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] - b[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]) < 1e-9;
    }
    if (commutes) inv.push_back(&g);
  }
  if (inv.empty()) return false;
  Real_Matrix s = Zero(d, d);
  double weight = 1.0;
  for (const Real_Matrix* h : inv) {
    for (int i = 0; i < d; ++i)
      for (int j = 0; j < d; ++j) s[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] += weight * (*h)[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
    weight *= 0.37;
  }
  Real_Matrix b;
  Symmetric_Eigen(s, w, b);
  out.clear();
  for (const Real_Matrix& g : q) {
    const Real_Matrix y = Product(Product(Transposed(b), g), b);
    std::vector<double> e;
    for (const auto& row : y)
      for (double z : row) e.push_back(z);
    out.push_back(e);
  }
  return true;
}

// ---------------------------------------------------------------------------
// Complex square matrices, row by row.
using C_Matrix = std::vector<cd>;

C_Matrix C_Zero(int n) { return C_Matrix(static_cast<std::size_t>(n * n), cd(0.0)); }

C_Matrix C_Product(const C_Matrix& a, const C_Matrix& b, int n) {
  C_Matrix c = C_Zero(n);
  for (int i = 0; i < n; ++i)
    for (int q = 0; q < n; ++q) {
      const cd x = a[static_cast<std::size_t>(i * n + q)];
      if (x == cd(0.0)) continue;
      for (int j = 0; j < n; ++j) c[static_cast<std::size_t>(i * n + j)] += x * b[static_cast<std::size_t>(q * n + j)];
    }
  return c;
}

C_Matrix C_Conj(C_Matrix a) {
  for (cd& z : a) z = std::conj(z);
  return a;
}

C_Matrix C_Transposed(const C_Matrix& a, int n) {
  C_Matrix t = C_Zero(n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) t[static_cast<std::size_t>(j * n + i)] = a[static_cast<std::size_t>(i * n + j)];
  return t;
}

double C_Largest(const C_Matrix& a) {
  double m = 0.0;
  for (const cd& z : a) m = std::max(m, std::abs(z));
  return m;
}

using Quendal::At;
using Quendal::Seitz24;

Seitz24 Inverse(const Seitz24& g) {
  // Rotations of a space group have determinant +-1: the inverse is the
  // adjugate times the determinant.
  auto r = [&](int i, int j) { return At(g, (i + 3) % 3, (j + 3) % 3); };
  int adj[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) adj[j][i] = r(i + 1, j + 1) * r(i + 2, j + 2) - r(i + 1, j + 2) * r(i + 2, j + 1);
  const int det = r(0, 0) * adj[0][0] + r(0, 1) * adj[1][0] + r(0, 2) * adj[2][0];
  Seitz24 v{};
  for (int i = 0; i < 3; ++i) {
    int t = 0;
    for (int j = 0; j < 3; ++j) {
      At(v, i, j) = adj[i][j] * det;
      t -= adj[i][j] * det * At(g, j, 3);
    }
    At(v, i, 3) = t;
  }
  At(v, 3, 3) = 1;
  return v;
}

// A propagation vector in twelfths of the conventional reciprocal basis.
using K12 = std::array<int, 3>;

ORBX_Propagation_Vectors::Vector3 As_Float(const K12& k) {
  return {static_cast<float>(k[0] / 12.0), static_cast<float>(k[1] / 12.0), static_cast<float>(k[2] / 12.0)};
}

// The arm R^-T k of an operator {R|tau} given by its inverse: translations
// t carry the phase of k . R^-1 t in the block of its coset.
K12 Arm_Of(const Seitz24& inv, const K12& k) {
  K12 a{};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) a[static_cast<std::size_t>(j)] += k[static_cast<std::size_t>(i)] * At(inv, i, j);
  return a;
}

// The k-vector form of an arm: numerators over the least denominator.
std::string Kvector_Form(const K12& k) {
  int den = 12;
  for (int d : {1, 2, 3, 4, 6, 12}) {
    bool ok = true;
    for (int x : k) ok = ok && (x * d) % 12 == 0;
    if (ok) {
      den = d;
      break;
    }
  }
  std::string s;
  for (int x : k) s += " " + std::to_string(x * den / 12);
  return s + " " + std::to_string(den) + " 0 0 0 0 0 0 0 0 0 0 0 0";
}

// The operators of the group (modulo its lattice) in the order of the zone
// centre's little group, which every record of the group carries.
struct Group_Operators {
  std::vector<Seitz24> Ops;
  std::vector<Seitz24> Inverses;
  std::vector<std::string> Lines;
  std::vector<std::array<int, 3>> Centrings;  // in sixths
};

std::string Operator_Line(const Seitz24& g) {
  int den = 1;
  for (int d : {1, 2, 3, 4, 6, 8, 12, 24}) {
    bool ok = true;
    for (int i = 0; i < 3; ++i) ok = ok && (At(g, i, 3) * d) % 24 == 0;
    if (ok) {
      den = d;
      break;
    }
  }
  std::string l;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) l += " " + std::to_string(At(g, i, j) * den);
    l += " " + std::to_string(At(g, i, 3) * den / 24);
  }
  return l + " 0 0 0 " + std::to_string(den);
}

// The small irreps of G_k, in the convention of the data base: a
// translation t carries exp(-2 pi i k.t).  (The engine's matrices carry
// exp(+2 pi i k.t); their conjugates are taken.)
struct Small_Irreps {
  K12 k{};
  std::vector<Seitz24> Gk;
  std::vector<int> Dim;
  std::vector<std::vector<C_Matrix>> Mat;  // [irrep][operator]
  std::vector<bool> Real_Type;             // equivalent to a real irrep of G_k
};

// The matrix of any element of G_k: {E|L} h with h listed.
bool Small_Matrix(const Small_Irreps& s, int j, const Seitz24& x, C_Matrix& out) {
  for (std::size_t h = 0; h < s.Gk.size(); ++h) {
    if (!Quendal::Same_Rotation(x, s.Gk[h])) continue;
    double kl = 0.0;
    for (int i = 0; i < 3; ++i) kl += s.k[static_cast<std::size_t>(i)] / 12.0 * (At(x, i, 3) - At(s.Gk[h], i, 3)) / 24.0;
    const cd phase = std::polar(1.0, -Two_Pi * kl);
    out = s.Mat[static_cast<std::size_t>(j)][h];
    for (cd& z : out) z *= phase;
    return true;
  }
  return false;
}

struct Star {
  std::vector<K12> Arms;
  std::vector<Seitz24> Coset;  // g_a, g_1 the identity
  std::vector<int> Opposite;   // the arm of -k_a
};

// The irrep of the full group induced from small irrep j over the star:
// block (a, b) of operator g is the small matrix of g_a^-1 g g_b.
std::vector<C_Matrix> Induced(const Small_Irreps& s, int j, const Star& star, const Group_Operators& ops) {
  const int d = s.Dim[static_cast<std::size_t>(j)], na = static_cast<int>(star.Arms.size()), n = d * na;
  std::vector<C_Matrix> m;
  for (const Seitz24& g : ops.Ops) {
    C_Matrix x = C_Zero(n);
    for (int a = 0; a < na; ++a)
      for (int b = 0; b < na; ++b) {
        const Seitz24 e = Quendal::Multiply_Seitz24(
            Quendal::Multiply_Seitz24(Inverse(star.Coset[static_cast<std::size_t>(a)]), g), star.Coset[static_cast<std::size_t>(b)]);
        C_Matrix small;
        if (!Small_Matrix(s, j, e, small)) continue;
        for (int r = 0; r < d; ++r)
          for (int c = 0; c < d; ++c)
            x[static_cast<std::size_t>((a * d + r) * n + b * d + c)] = small[static_cast<std::size_t>(r * d + c)];
      }
    m.push_back(x);
  }
  return m;
}

// A unitary S with S conj(B(g)) = A(g) S for every operator, when A and
// conj(B) are equivalent: the group average of matrices that already
// commute with the translations (blocks from arm a to the arm of -k_a).
bool Conjugate_Intertwiner(const std::vector<C_Matrix>& a, const std::vector<C_Matrix>& b, const Star& star, int d,
                           C_Matrix& s) {
  const int na = static_cast<int>(star.Arms.size()), n = d * na;
  for (int col = 0; col < n; ++col) {
    const int row_arm = star.Opposite[static_cast<std::size_t>(col / d)];
    for (int r = 0; r < d; ++r) {
      C_Matrix x = C_Zero(n);
      x[static_cast<std::size_t>((row_arm * d + r) * n + col)] = 1.0;
      s = C_Zero(n);
      for (std::size_t g = 0; g < a.size(); ++g) {
        const C_Matrix y = C_Product(C_Product(a[g], x, n), C_Transposed(b[g], n), n);
        for (std::size_t e = 0; e < s.size(); ++e) s[e] += y[e];
      }
      if (C_Largest(s) < 1e-3) continue;  // zero but for the engine's rounding
      const C_Matrix ss = C_Product(s, C_Transposed(C_Conj(s), n), n);
      const double scale = 1.0 / std::sqrt(ss[0].real());
      for (cd& z : s) z *= scale;
      return true;
    }
  }
  return false;
}

// The real form of a complex irrep joined with its conjugate: arm by arm,
// [[Re D, -Im D], [Im D, Re D]], so that a translation turns each arm's
// block by the phase of its k.
std::vector<std::vector<double>> Joined_With_Conjugate(const std::vector<C_Matrix>& m, int d, int na) {
  const int n = d * na, dim = 2 * n;
  std::vector<std::vector<double>> out;
  auto pos = [&](int arm, int part, int i) { return arm * 2 * d + part * d + i; };
  for (const C_Matrix& x : m) {
    std::vector<double> p(static_cast<std::size_t>(dim * dim), 0.0);
    for (int a = 0; a < na; ++a)
      for (int b = 0; b < na; ++b)
        for (int i = 0; i < d; ++i)
          for (int j = 0; j < d; ++j) {
            const cd z = x[static_cast<std::size_t>((a * d + i) * n + b * d + j)];
            p[static_cast<std::size_t>(pos(a, 0, i) * dim + pos(b, 0, j))] = z.real();
            p[static_cast<std::size_t>(pos(a, 0, i) * dim + pos(b, 1, j))] = -z.imag();
            p[static_cast<std::size_t>(pos(a, 1, i) * dim + pos(b, 0, j))] = z.imag();
            p[static_cast<std::size_t>(pos(a, 1, i) * dim + pos(b, 1, j))] = z.real();
          }
    out.push_back(p);
  }
  return out;
}

// The data base's matrix of the translation of an operator at the arms
// written (of its inverse when asked): per arm, cos phi on the diagonal and
// sin phi, -sin phi between the halves, phi = 2 pi k_a . t.
std::vector<double> Turn(const Star& star, const std::vector<int>& arms, int dim, const Seitz24& g, bool inverse) {
  std::vector<double> t(static_cast<std::size_t>(dim * dim), 0.0);
  const int mb = dim / static_cast<int>(arms.size()), h = mb / 2;
  for (std::size_t a = 0; a < arms.size(); ++a) {
    double kt = 0.0;
    for (int i = 0; i < 3; ++i)
      kt += star.Arms[static_cast<std::size_t>(arms[a])][static_cast<std::size_t>(i)] / 12.0 * At(g, i, 3) / 24.0;
    const double phi = (inverse ? -Two_Pi : Two_Pi) * kt;
    const int o = static_cast<int>(a) * mb;
    for (int i = 0; i < mb; ++i) t[static_cast<std::size_t>((o + i) * dim + o + i)] = std::cos(phi);
    for (int i = 0; i < h; ++i) {
      t[static_cast<std::size_t>((o + i) * dim + o + i + h)] = std::sin(phi);
      t[static_cast<std::size_t>((o + i + h) * dim + o + i)] = -std::sin(phi);
    }
  }
  return t;
}

std::vector<double> Product_Rows(const std::vector<double>& a, const std::vector<double>& b, int n) {
  std::vector<double> c(static_cast<std::size_t>(n * n), 0.0);
  for (int i = 0; i < n; ++i)
    for (int q = 0; q < n; ++q) {
      const double x = a[static_cast<std::size_t>(i * n + q)];
      if (x == 0.0) continue;
      for (int j = 0; j < n; ++j) c[static_cast<std::size_t>(i * n + j)] += x * b[static_cast<std::size_t>(q * n + j)];
    }
  return c;
}

// The matrices B^+ D(g) B in the basis of the columns of B, when all of
// them are real with constants for entries (once the matrices of the
// operators' translations are taken off, when given).
bool Real_In_Basis(const std::vector<C_Matrix>& m, const C_Matrix& b, int n, std::vector<std::vector<double>>& out,
                   const std::vector<std::vector<double>>* turns = nullptr) {
  const C_Matrix badj = C_Conj(C_Transposed(b, n));
  out.clear();
  for (const C_Matrix& x : m) {
    const C_Matrix y = C_Product(C_Product(badj, x, n), b, n);
    std::vector<double> p;
    for (const cd& z : y) {
      if (std::fabs(z.imag()) >= Engine_Rounding || (!turns && !Is_Constant(z.real()))) return false;
      p.push_back(z.real());
    }
    if (turns)
      for (double z : Product_Rows((*turns)[out.size()], p, n))
        if (!Is_Constant(z)) return false;
    out.push_back(p);
  }
  return true;
}

// The real form of a real irrep whose arms come in pairs k, -k: for each
// kept arm a the vectors c = (e + J e)/sqrt 2 and s = i (e - J e)/sqrt 2,
// J = lambda S conj, so that a translation turns (c, s) by the phase of k_a.
// The phase lambda is chosen so that the entries are constants.
bool Paired_Real_Form(const std::vector<C_Matrix>& m, const C_Matrix& s, const Star& star, int d,
                      const Group_Operators* family_ops, std::vector<int>& kept,
                      std::vector<std::vector<double>>& out) {
  const int na = static_cast<int>(star.Arms.size()), n = d * na;
  kept.clear();
  std::vector<bool> used(static_cast<std::size_t>(na), false);
  for (int a = 0; a < na; ++a)
    if (!used[static_cast<std::size_t>(a)]) {
      kept.push_back(a);
      used[static_cast<std::size_t>(a)] = used[static_cast<std::size_t>(star.Opposite[static_cast<std::size_t>(a)])] = true;
    }
  // Along a family, the entries are constants once the operators' own
  // translations are taken off.
  std::vector<std::vector<double>> turns;
  if (family_ops)
    for (const Seitz24& g : family_ops->Ops) turns.push_back(Turn(star, kept, n, g, true));
  const double r = 1.0 / std::sqrt(2.0);
  for (int turn = 0; turn < 24; ++turn) {
    const cd lambda = std::polar(1.0, Two_Pi * turn / 24.0);
    C_Matrix b = C_Zero(n);  // columns: the new basis
    int col = 0;
    for (int a : kept) {
      for (int part = 0; part < 2; ++part)
        for (int i = 0; i < d; ++i, ++col) {
          const int e = a * d + i;
          for (int row = 0; row < n; ++row) {
            const cd je = lambda * s[static_cast<std::size_t>(row * n + e)];
            const cd ee = row == e ? 1.0 : 0.0;
            b[static_cast<std::size_t>(row * n + col)] = part == 0 ? r * (ee + je) : cd(0.0, r) * (ee - je);
          }
        }
    }
    if (Real_In_Basis(m, b, n, out, family_ops ? &turns : nullptr)) return true;
  }
  return false;
}

// The real form of a real irrep given in a complex basis whose antiunitary
// symmetry J = lambda S conj (S conj(D) = D S, S S* = 1) is monomial: S
// carries each basis vector e_i to a multiple of one e_p(i).  The pairs
// (i, p(i)) give the real vectors (e + J e)/sqrt 2 and i (e - J e)/sqrt 2,
// a fixed i the vector mu e_i with mu^2 = lambda s_i; the phase lambda is
// chosen so that the entries are constants.  False when S is no monomial
// matrix or no phase gives constants.
bool Monomial_Real_Form(const std::vector<C_Matrix>& m, const C_Matrix& s, int n, std::vector<std::vector<double>>& out) {
  std::vector<int> image(static_cast<std::size_t>(n), -1);
  for (int col = 0; col < n; ++col)
    for (int row = 0; row < n; ++row)
      if (std::abs(s[static_cast<std::size_t>(row * n + col)]) > 1e-3) {
        if (image[static_cast<std::size_t>(col)] >= 0 || std::fabs(std::abs(s[static_cast<std::size_t>(row * n + col)]) - 1.0) > 1e-4) return false;
        image[static_cast<std::size_t>(col)] = row;
      }
  const double r = 1.0 / std::sqrt(2.0);
  for (int turn = 0; turn < 24; ++turn) {
    const cd lambda = std::polar(1.0, Two_Pi * turn / 24.0);
    C_Matrix b = C_Zero(n);
    std::vector<bool> used(static_cast<std::size_t>(n), false);
    int col = 0;
    for (int i = 0; i < n; ++i) {
      if (used[static_cast<std::size_t>(i)]) continue;
      const int p = image[static_cast<std::size_t>(i)];
      const cd js = lambda * s[static_cast<std::size_t>(p * n + i)];
      used[static_cast<std::size_t>(i)] = used[static_cast<std::size_t>(p)] = true;
      if (p == i) {
        b[static_cast<std::size_t>(i * n + col++)] = std::sqrt(js);
        continue;
      }
      b[static_cast<std::size_t>(i * n + col)] = r;
      b[static_cast<std::size_t>(p * n + col++)] = r * js;
      b[static_cast<std::size_t>(i * n + col)] = cd(0.0, r);
      b[static_cast<std::size_t>(p * n + col++)] = cd(0.0, -r) * js;
    }
    if (Real_In_Basis(m, b, n, out)) return true;
  }
  return false;
}

// A family of k with free parameters (a line, a plane or the general
// point): k = k0 + sum of alpha_f v_f over its free components f, k0 in
// 24ths with 0 at every f, v_f (numerators over den) with 1 at f and 0 at
// the other free components, so that alpha_f is the component f of k.
struct Family {
  std::array<int, 3> k0{};
  int k0_den = 24;
  std::vector<int> free;
  std::vector<std::array<int, 3>> v;
  std::vector<int> den;
};

struct Point_Records {
  std::vector<std::string> lines;
  int count = 0;
  long arms = 0, operators = 0, entries = 0;  // what the stores hold
  std::vector<K12> covered;  // arms of the stars written (and of -k)
};

// Four integers (three numerators and a denominator) as a line, divided by
// their greatest common divisor.
std::string Rational_Line(std::array<int, 4> v) {
  int g = 0;
  for (int x : v) g = std::gcd(g, std::abs(x));
  std::string l;
  for (int x : v) l += " " + std::to_string(g > 1 ? x / g : x);
  return l;
}

// The k-vector form of the arm of a family that the operator whose inverse
// is given makes: its fixed part and parameter vectors turned alike.
std::string Family_Form(const Family& f, const Seitz24& inv) {
  const K12 k0 = Arm_Of(inv, f.k0);
  std::string s = Rational_Line({k0[0], k0[1], k0[2], f.k0_den});
  for (int c = 0; c < 3; ++c) {
    const auto at = std::find(f.free.begin(), f.free.end(), c);
    if (at == f.free.end()) {
      s += " 0 0 0 1";
      continue;
    }
    const std::size_t q = static_cast<std::size_t>(at - f.free.begin());
    const K12 v = Arm_Of(inv, f.v[q]);
    s += Rational_Line({v[0], v[1], v[2], f.den[q]});
  }
  return s;
}

// The translation of an operator as a rational vector.
std::string Translation_Line(const Seitz24& g) { return Rational_Line({At(g, 0, 3), At(g, 1, 3), At(g, 2, 3), 24}); }

// The phase exp(-2 pi i k_a . tau_a) of each arm's coset representative
// taken out of the induced matrices (a diagonal change of basis), so that
// along a family the matrices change only by the phases of the operators'
// own translations.
void Without_Coset_Phases(std::vector<C_Matrix>& m, const Star& star, int d) {
  const int na = static_cast<int>(star.Arms.size()), n = d * na;
  std::vector<cd> phi;
  for (int a = 0; a < na; ++a) {
    double kt = 0.0;
    for (int i = 0; i < 3; ++i)
      kt += star.Arms[static_cast<std::size_t>(a)][static_cast<std::size_t>(i)] / 12.0 *
            At(star.Coset[static_cast<std::size_t>(a)], i, 3) / 24.0;
    phi.push_back(std::polar(1.0, -Two_Pi * kt));
  }
  for (C_Matrix& x : m)
    for (int r = 0; r < n; ++r)
      for (int c = 0; c < n; ++c)
        x[static_cast<std::size_t>(r * n + c)] *= phi[static_cast<std::size_t>(r / d)] * std::conj(phi[static_cast<std::size_t>(c / d)]);
}

// a - b is a vector of the reciprocal lattice of the centred cell: whole
// numbers whose products with the centring translations are whole.
bool Equivalent(const K12& a, const K12& b, const Group_Operators& ops) {
  const K12 d{a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  for (int x : d)
    if (x % 12 != 0) return false;
  for (const auto& c : ops.Centrings)
    if ((d[0] * c[0] + d[1] * c[1] + d[2] * c[2]) % 72 != 0) return false;
  return true;
}

// The small irreps of the little group of k from the engine.
bool Engine_Irreps(const ORBX_Space_Groups::SpaceGroup_Record& sg, const K12& k, const std::string& prefix,
                   Small_Irreps& s, std::string& why) {
  Little_Group_State state;
  // The group is made as Quendal makes it from the symbol of its input:
  // from the standard generators of a standard symbol.
  Quendal::Group_Source source;
  source.Text = sg.Hall_Symbol;
  std::string generators;
  ORBX_Group_Tables::Lookup_Standard_Generators(sg.HM_Symbol, generators);
  if (!ORBX_Group_Tables::Group_Tables_Error && !generators.empty()) {
    source.Text = sg.HM_Symbol;
    source.Itc_Symbol = sg.HM_Symbol;
  }
  const Quendal::Real_Vector3 kf = As_Float(k);
  std::string message;
  if (!Quendal::Little_Group_Generators(99, kf, 0, prefix, source, 0, state, message) ||
      !Quendal::List_Gk_Irreps(99, kf, state.Store, message)) {
    why = message;
    return false;
  }
  const Quendal::Little_Group_Store& st = state.Store;
  s.k = k;
  for (int g = 0; g < st.Gk_Count; ++g)
    s.Gk.push_back(Quendal::To_Seitz24(st.Gk_Rotation[static_cast<std::size_t>(g)], st.Gk_Translation[static_cast<std::size_t>(g)]));
  for (int j = 0; j < st.Irrep_Count; ++j) {
    const int d = st.Irrep_Dimension[static_cast<std::size_t>(j)];
    std::vector<C_Matrix> m;
    for (auto& x : Matrices(st, j)) m.push_back(C_Conj(x));
    // Frobenius-Schur over G_k: g g = {E|L} h.
    cd fs = 0.0;
    for (std::size_t g = 0; g < s.Gk.size(); ++g) {
      const C_Matrix sq = C_Product(m[g], m[g], d);
      for (int i = 0; i < d; ++i) fs += sq[static_cast<std::size_t>(i * d + i)];
    }
    fs /= static_cast<double>(s.Gk.size());
    s.Dim.push_back(d);
    s.Mat.push_back(m);
    s.Real_Type.push_back(std::fabs(fs.real() - 1.0) < 1e-4);
  }
  return true;
}


// Along a family the small irreps are exp(-2 pi i k.tau_h) Delta(h) with
// Delta of one factor system; the engine's basis may turn with k, so that
// Delta at the point taken holds phases of k.  A diagonal change of basis
// by phases of 1/288 turn (k in twelfths, tau in 24ths) that brings every
// entry of Delta to constants is searched, index by index along the
// entries that link them.  False when there is none.
bool Constant_Gauge(Small_Irreps& s) {
  for (std::size_t j = 0; j < s.Dim.size(); ++j) {
    const int d = s.Dim[j];
    std::vector<C_Matrix> delta;
    for (std::size_t h = 0; h < s.Gk.size(); ++h) {
      double kt = 0.0;
      for (int i = 0; i < 3; ++i) kt += s.k[static_cast<std::size_t>(i)] / 12.0 * At(s.Gk[h], i, 3) / 24.0;
      C_Matrix x = s.Mat[j][h];
      for (cd& z : x) z *= std::polar(1.0, Two_Pi * kt);
      delta.push_back(x);
    }
    auto nice = [](const cd& z) { return Is_Constant(z.real()) && Is_Constant(z.imag()); };
    std::vector<int> turn(static_cast<std::size_t>(d), -1);
    // The entry (a, b) of every Delta with both phases known is constant.
    auto consistent = [&](int a) {
      for (const C_Matrix& x : delta)
        for (int b = 0; b < d; ++b) {
          if (turn[static_cast<std::size_t>(b)] < 0) continue;
          const double da = turn[static_cast<std::size_t>(a)] / 288.0, db = turn[static_cast<std::size_t>(b)] / 288.0;
          if (!nice(x[static_cast<std::size_t>(a * d + b)] * std::polar(1.0, Two_Pi * (da - db))) ||
              !nice(x[static_cast<std::size_t>(b * d + a)] * std::polar(1.0, Two_Pi * (db - da))))
            return false;
        }
      return true;
    };
    // Depth-first over the indices in order, each tried at every turn.
    std::function<bool(int)> assign = [&](int a) {
      if (a == d) return true;
      for (int t = 0; t < (a == 0 ? 1 : 288); ++t) {
        turn[static_cast<std::size_t>(a)] = t;
        if (consistent(a) && assign(a + 1)) return true;
      }
      turn[static_cast<std::size_t>(a)] = -1;
      return false;
    };
    if (!assign(0)) return false;
    for (std::size_t h = 0; h < s.Gk.size(); ++h)
      for (int a = 0; a < d; ++a)
        for (int b = 0; b < d; ++b)
          s.Mat[j][h][static_cast<std::size_t>(a * d + b)] *=
              std::polar(1.0, Two_Pi * (turn[static_cast<std::size_t>(a)] - turn[static_cast<std::size_t>(b)]) / 288.0);
  }
  return true;
}

// The records of the irreps of one star: real ones as they are (or in the
// real basis of their arms' pairs k, -k), the others joined with their
// conjugates.
bool Records_At_Star(int number, const std::string& symbol, const Group_Operators& ops, const Small_Irreps& s,
                     const Star& star, const std::string& prefix, int first_record, const Family* family,
                     Point_Records& out, std::string& why) {
  const int na = static_cast<int>(star.Arms.size());
  bool trim = true;
  for (int a = 0; a < na; ++a) trim = trim && star.Opposite[static_cast<std::size_t>(a)] == a;
  const bool minus_in_star = star.Opposite[0] >= 0;
  const int ni = static_cast<int>(s.Dim.size());
  std::vector<std::vector<C_Matrix>> induced;
  for (int j = 0; j < ni; ++j) induced.push_back(Induced(s, j, star, ops));
  if (family)
    for (auto& m : induced) Without_Coset_Phases(m, star, s.Dim[static_cast<std::size_t>(&m - induced.data())]);
  std::vector<bool> done(static_cast<std::size_t>(ni), false);
  int label = 0;
  for (int j = 0; j < ni; ++j) {
    if (done[static_cast<std::size_t>(j)]) continue;
    done[static_cast<std::size_t>(j)] = true;
    const int d = s.Dim[static_cast<std::size_t>(j)], n = d * na;
    const auto& m = induced[static_cast<std::size_t>(j)];
    std::vector<std::vector<double>> pir;
    std::vector<int> arms;  // the arms written
    int type = 1;
    C_Matrix sm;
    const bool self_conjugate = minus_in_star && Conjugate_Intertwiner(m, m, star, d, sm);
    double eps = 0.0;
    if (self_conjugate) {
      const C_Matrix ssc = C_Product(sm, C_Conj(sm), n);
      eps = ssc[0].real();
    }
    if (self_conjugate && eps > 0.5 && trim) {
      // Every arm is its own opposite: a real small irrep induces real
      // matrices; one given in a complex basis is brought to a real one.
      std::vector<C_Matrix> real = m;
      bool is_real = true;
      for (const C_Matrix& x : m)
        for (const cd& z : x) is_real = is_real && std::fabs(z.imag()) < 1e-6;
      if (!is_real) {
        std::vector<std::vector<double>> q;
        bool found = Real_Basis(s.Mat[static_cast<std::size_t>(j)], d, q);
        for (const auto& p : q)
          for (double x : p) found = found && Is_Constant(x);
        if (found) {
          Small_Irreps rs = s;
          for (std::size_t g = 0; g < q.size(); ++g)
            for (std::size_t e = 0; e < q[g].size(); ++e) rs.Mat[static_cast<std::size_t>(j)][g][e] = q[g][e];
          real = Induced(rs, j, star, ops);
        } else if (Monomial_Real_Form(m, sm, n, pir)) {
          real.clear();
        } else {
          why = "irrep " + std::to_string(j + 1) + " is real but no real basis of constants was found";
          return false;
        }
      }
      for (const C_Matrix& x : real) {
        std::vector<double> p;
        for (const cd& z : x) p.push_back(z.real());
        pir.push_back(p);
      }
      for (int a = 0; a < na; ++a) arms.push_back(a);
    } else if (self_conjugate && eps > 0.5) {
      if (!Paired_Real_Form(m, sm, star, d, family ? &ops : nullptr, arms, pir)) {
        why = "irrep " + std::to_string(j + 1) + " is real but its paired arms give no constants";
        return false;
      }
    } else {
      // A complex irrep (its conjugate, of the same star, is not written
      // again) or a pseudo-real one.
      if (minus_in_star && !self_conjugate)
        for (int jj = j + 1; jj < ni; ++jj) {
          if (done[static_cast<std::size_t>(jj)] || s.Dim[static_cast<std::size_t>(jj)] != d) continue;
          C_Matrix x;
          if (Conjugate_Intertwiner(induced[static_cast<std::size_t>(jj)], m, star, d, x)) {
            done[static_cast<std::size_t>(jj)] = true;
            break;
          }
        }
      pir = Joined_With_Conjugate(m, d, na);
      type = 2;
      for (int a = 0; a < na; ++a) arms.push_back(a);
    }
    const int dim = static_cast<int>(std::lround(std::sqrt(static_cast<double>(pir[0].size()))));
    if (dim > 48) {
      why = "an irrep of dimension above 48";
      return false;
    }
    // With parameters, the matrix of an operator is that of its own
    // translation (at the arms written) times a matrix free of k, which is
    // stored.
    if (family)
      for (std::size_t g = 0; g < ops.Ops.size(); ++g)
        pir[g] = Product_Rows(Turn(star, arms, dim, ops.Ops[g], true), pir[g], dim);
    for (const auto& p : pir)
      for (double x : p)
        if (!Is_Constant(x)) {
          why = "irrep " + std::to_string(j + 1) + " holds the entry " + std::to_string(x);
          return false;
        }
    ++label;
    out.lines.push_back(std::to_string(first_record + out.count) + " " + std::to_string(number) + " \"" + symbol +
                        "\" \"" + prefix + std::to_string(label) + "\" " + std::to_string(dim) + " " +
                        std::to_string(type) + " " + std::to_string(na) + " " + std::to_string(arms.size()) + " " +
                        std::to_string(ops.Ops.size()));
    std::string kl;
    for (int a : arms)
      kl += family ? Family_Form(*family, Inverse(star.Coset[static_cast<std::size_t>(a)]))
                   : Kvector_Form(star.Arms[static_cast<std::size_t>(a)]);
    out.lines.push_back(kl);
    for (std::size_t g = 0; g < ops.Ops.size(); ++g) {
      out.lines.push_back(ops.Lines[g]);
      if (family) out.lines.push_back(Translation_Line(ops.Ops[g]));
      std::string l;
      for (double x : pir[g]) l += " " + Format_Constant(x);
      out.lines.push_back(l);
    }
    ++out.count;
    out.arms += static_cast<long>(arms.size());
    out.operators += static_cast<long>(ops.Ops.size());
    out.entries += static_cast<long>(ops.Ops.size()) * dim * dim;
  }
  return true;
}

// The star of k over the group's operators, the arm of -k_a for each arm
// (-1 when -k is not in the star).
Star Star_Of(const K12& k, const Group_Operators& ops) {
  Star star;
  for (std::size_t g = 0; g < ops.Ops.size(); ++g) {
    const K12 a = Arm_Of(ops.Inverses[g], k);
    bool known = false;
    for (const K12& b : star.Arms) known = known || Equivalent(a, b, ops);
    if (known) continue;
    star.Arms.push_back(star.Arms.empty() ? k : a);
    star.Coset.push_back(ops.Ops[g]);
  }
  for (const K12& a : star.Arms) {
    const K12 minus{-a[0], -a[1], -a[2]};
    int o = -1;
    for (std::size_t b = 0; b < star.Arms.size() && o < 0; ++b)
      if (Equivalent(minus, star.Arms[b], ops)) o = static_cast<int>(b);
    star.Opposite.push_back(o);
  }
  return star;
}

// k is a point of symmetry (no line or plane through it keeps its little
// co-group: only 0 is fixed by every rotation of it) or equals -k.
bool Special_Point(const K12& k, const Group_Operators& ops) {
  const K12 twice{2 * k[0], 2 * k[1], 2 * k[2]};
  if (Equivalent(twice, K12{0, 0, 0}, ops)) return true;
  // The fixed space of the little co-group: the null space of the stacked
  // R^-T - 1, by its rank.
  std::vector<std::array<double, 3>> rows;
  for (const Seitz24& inv : ops.Inverses) {
    if (!Equivalent(Arm_Of(inv, k), k, ops)) continue;
    for (int j = 0; j < 3; ++j) {
      std::array<double, 3> r{};
      for (int i = 0; i < 3; ++i) r[static_cast<std::size_t>(i)] = At(inv, i, j) - (i == j ? 1.0 : 0.0);
      rows.push_back(r);
    }
  }
  int rank = 0;
  for (int col = 0; col < 3; ++col) {
    std::size_t best = static_cast<std::size_t>(rank);
    for (std::size_t i = static_cast<std::size_t>(rank); i < rows.size(); ++i)
      if (std::fabs(rows[i][static_cast<std::size_t>(col)]) > std::fabs(rows[best][static_cast<std::size_t>(col)])) best = i;
    if (best >= rows.size() || std::fabs(rows[best][static_cast<std::size_t>(col)]) < 1e-9) continue;
    std::swap(rows[best], rows[static_cast<std::size_t>(rank)]);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (i == static_cast<std::size_t>(rank)) continue;
      const double f = rows[i][static_cast<std::size_t>(col)] / rows[static_cast<std::size_t>(rank)][static_cast<std::size_t>(col)];
      for (int c = 0; c < 3; ++c) rows[i][static_cast<std::size_t>(c)] -= f * rows[static_cast<std::size_t>(rank)][static_cast<std::size_t>(c)];
    }
    ++rank;
  }
  return rank == 3;
}

// --- Families of k with free parameters ---------------------------------

// The lattice of the reciprocal lattice's classes: vectors in 24ths, taken
// modulo M in each component (M = 1, 2 or 3 holds M Z^3 in the lattice),
// the least code among their translates by the lattice vectors of [0, M)^3.
struct Class_Key {
  int m = 1;
  std::vector<K12> translates;  // in 24ths
  int Code(const K12& k) const {
    const int p = 24 * m;
    int best = -1;
    for (const K12& t : translates) {
      int code = 0;
      for (int i = 0; i < 3; ++i) code = code * p + (((k[static_cast<std::size_t>(i)] + t[static_cast<std::size_t>(i)]) % p) + p) % p;
      if (best < 0 || code < best) best = code;
    }
    return best;
  }
  std::size_t Size() const { return static_cast<std::size_t>(24 * m) * static_cast<std::size_t>(24 * m) * static_cast<std::size_t>(24 * m); }
};

// A vector in 24ths is one of the reciprocal lattice.
bool Lattice24(const K12& d, const Group_Operators& ops) {
  for (int x : d)
    if (x % 24 != 0) return false;
  for (const auto& c : ops.Centrings)
    if ((d[0] * c[0] + d[1] * c[1] + d[2] * c[2]) % 144 != 0) return false;
  return true;
}

Class_Key Key_Of(const Group_Operators& ops) {
  Class_Key key;
  for (const auto& c : ops.Centrings)
    for (int x : c)
      if (x % 6 != 0) key.m = std::max(key.m, x % 3 == 0 ? 2 : 3);
  for (int a = 0; a < key.m; ++a)
    for (int b = 0; b < key.m; ++b)
      for (int c = 0; c < key.m; ++c)
        if (Lattice24(K12{24 * a, 24 * b, 24 * c}, ops)) key.translates.push_back(K12{24 * a, 24 * b, 24 * c});
  return key;
}

// The operators (by index) that keep k (in 24ths) up to the lattice.
std::vector<int> Co_Group(const K12& k, const Group_Operators& ops) {
  std::vector<int> h;
  for (std::size_t g = 0; g < ops.Ops.size(); ++g) {
    const K12 a = Arm_Of(ops.Inverses[g], k);
    if (Lattice24(K12{a[0] - k[0], a[1] - k[1], a[2] - k[2]}, ops)) h.push_back(static_cast<int>(g));
  }
  return h;
}

// The family through k (in twelfths) of the co-group h: the space that
// every rotation of h fixes, in reduced echelon form.
Family Family_Through(const K12& k, const std::vector<int>& h, const Group_Operators& ops) {
  std::vector<std::array<double, 3>> rows;
  for (int g : h)
    for (int j = 0; j < 3; ++j) {
      std::array<double, 3> r{};
      for (int i = 0; i < 3; ++i)
        r[static_cast<std::size_t>(i)] = At(ops.Inverses[static_cast<std::size_t>(g)], i, j) - (i == j ? 1.0 : 0.0);
      rows.push_back(r);
    }
  std::vector<int> pivots;
  std::size_t rank = 0;
  for (int col = 0; col < 3; ++col) {
    std::size_t best = rank;
    for (std::size_t i = rank; i < rows.size(); ++i)
      if (std::fabs(rows[i][static_cast<std::size_t>(col)]) > std::fabs(rows[best][static_cast<std::size_t>(col)])) best = i;
    if (best >= rows.size() || std::fabs(rows[best][static_cast<std::size_t>(col)]) < 1e-9) continue;
    std::swap(rows[best], rows[rank]);
    const double piv = rows[rank][static_cast<std::size_t>(col)];
    for (double& x : rows[rank]) x /= piv;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (i == rank) continue;
      const double f = rows[i][static_cast<std::size_t>(col)];
      for (int c = 0; c < 3; ++c) rows[i][static_cast<std::size_t>(c)] -= f * rows[rank][static_cast<std::size_t>(c)];
    }
    pivots.push_back(col);
    ++rank;
  }
  Family f;
  int lcm = 1;
  for (int c = 0; c < 3; ++c) {
    if (std::find(pivots.begin(), pivots.end(), c) != pivots.end()) continue;
    std::array<double, 3> v{};
    v[static_cast<std::size_t>(c)] = 1.0;
    for (std::size_t r = 0; r < pivots.size(); ++r) v[static_cast<std::size_t>(pivots[r])] = -rows[r][static_cast<std::size_t>(c)];
    int den = 1;
    for (; den < 12; ++den) {
      bool whole = true;
      for (double x : v) whole = whole && std::fabs(x * den - std::round(x * den)) < 1e-9;
      if (whole) break;
    }
    f.free.push_back(c);
    f.v.push_back(K12{static_cast<int>(std::lround(v[0] * den)), static_cast<int>(std::lround(v[1] * den)),
                      static_cast<int>(std::lround(v[2] * den))});
    f.den.push_back(den);
    lcm = std::lcm(lcm, den);
  }
  // k0 = k - sum of k_f v_f, over 12 lcm.
  f.k0_den = 12 * lcm;
  for (int i = 0; i < 3; ++i) {
    int x = k[static_cast<std::size_t>(i)] * lcm;
    for (std::size_t q = 0; q < f.free.size(); ++q)
      x -= k[static_cast<std::size_t>(f.free[q])] * f.v[q][static_cast<std::size_t>(i)] * (lcm / f.den[q]);
    f.k0[static_cast<std::size_t>(i)] = x;
  }
  return f;
}

// k (in twelfths) stands for its family: its co-group is the family's, and
// an arm meets the opposite of another only where the whole family does
// (2 k_a, R k + k in the lattice for the same R as along the family).
bool Generic(const K12& k, const std::vector<int>& h, const Family& f, const Group_Operators& ops) {
  const K12 k24{2 * k[0], 2 * k[1], 2 * k[2]};
  if (Co_Group(k24, ops) != h) return false;
  for (const Seitz24& inv : ops.Inverses) {
    const K12 a = Arm_Of(inv, k24);
    const bool here = Lattice24(K12{a[0] + k24[0], a[1] + k24[1], a[2] + k24[2]}, ops);
    bool along = true;
    for (const K12& v : f.v) {
      const K12 av = Arm_Of(inv, v);
      along = along && av[0] + v[0] == 0 && av[1] + v[1] == 0 && av[2] + v[2] == 0;
    }
    if (here && !along) return false;
  }
  return true;
}

// Marks the classes of the family's points turned by an operator (given by
// its inverse), with the sign given: the parameters over a whole period.
void Mark_Family(const Family& f, const K12& k, const Seitz24& inv, int sign, const Class_Key& key,
                 std::vector<char>& marked) {
  const std::size_t p = f.free.size();
  std::vector<int> range(p);
  int total = 1;
  for (std::size_t q = 0; q < p; ++q) {
    range[q] = 12 * key.m * f.den[q];
    total *= range[q];
  }
  for (int n = 0; n < total; ++n) {
    K12 x{2 * k[0], 2 * k[1], 2 * k[2]};
    bool on_grid = true;
    for (std::size_t q = 0, rest = static_cast<std::size_t>(n); q < p; ++q) {
      const int step = static_cast<int>(rest % static_cast<std::size_t>(range[q]));
      rest /= static_cast<std::size_t>(range[q]);
      for (int i = 0; i < 3; ++i) {
        const int num = 2 * step * f.v[q][static_cast<std::size_t>(i)];
        on_grid = on_grid && num % f.den[q] == 0;
        x[static_cast<std::size_t>(i)] += num / f.den[q];
      }
    }
    if (!on_grid) continue;
    K12 a = Arm_Of(inv, x);
    for (int& c : a) c *= sign;
    marked[static_cast<std::size_t>(key.Code(a))] = 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: pir_generator <output file>\n";
    return 2;
  }
  File_Units::Open_Options w;
  w.status = File_Units::Status::Replace;
  w.action = File_Units::Action::Write;
  if (File_Units::Open(99, "/dev/null", w) != 0) {
    std::cerr << "pir_generator: no scratch listing\n";
    return 1;
  }
  std::vector<std::string> lines = {
      "Physically Irreducible Representations of the 230 Crystallographic Space Groups",
      "2011 Version",
      "Computed by the little-group engine of the Kestrano suite; standard settings, "
      "origin choice 2"};
  int next = 1, left_out = 0, points = 0;
  long arms = 0, operators = 0, entries = 0;
  for (int number = 1; number <= 230; ++number) {
    ORBX_Space_Groups::SpaceGroup_Record sg;
    ORBX_Space_Groups::Set_SpaceGroup(std::to_string(number), sg);
    // A group of two origins is written in origin choice 2 (the inversion
    // centre at the origin), which its plain symbol names in the suite.
    if (!ORBX_Space_Groups::Symmetry_Error && sg.Setting_Choice == "1") {
      const std::string plain = sg.HM_Symbol.substr(0, sg.HM_Symbol.find(':'));
      ORBX_Space_Groups::Set_SpaceGroup(plain, sg);
      if (!ORBX_Space_Groups::Symmetry_Error && sg.Setting_Choice != "2") {
        std::cerr << "pir_generator: group " << number << ": " << plain
                  << " is not origin choice 2\n";
        return 1;
      }
    }
    if (ORBX_Space_Groups::Symmetry_Error) {
      std::cerr << "pir_generator: group " << number << " cannot be built\n";
      ++left_out;
      continue;
    }
    const std::string symbol = Db_Symbol(sg.HM_Symbol, number);
    // The group's operators: those of the little group of the zone centre.
    Small_Irreps gamma;
    std::string why;
    if (!Engine_Irreps(sg, K12{0, 0, 0}, "GM", gamma, why)) {
      std::cerr << "pir_generator: group " << number << " left out: " << why << "\n";
      ++left_out;
      continue;
    }
    Group_Operators ops;
    ops.Ops = gamma.Gk;
    for (const Seitz24& g : ops.Ops) {
      ops.Inverses.push_back(Inverse(g));
      ops.Lines.push_back(Operator_Line(g));
    }
    for (const auto& c : sg.Centring_Vectors)
      ops.Centrings.push_back({static_cast<int>(std::lround(6.0 * c[0])), static_cast<int>(std::lround(6.0 * c[1])),
                               static_cast<int>(std::lround(6.0 * c[2]))});
    // The zone centre and the special points, in sixths over twice the
    // conventional cell of the reciprocal lattice (which holds a vector of
    // each class of every centring), one star of each class.  (A search in
    // twelfths finds no other: the points of symmetry of the 230 groups lie
    // on the grid of sixths.)
    std::vector<K12> covered;
    // The records of the irreps at one star (of a family when given).
    int index = 0;
    auto write_star = [&](const K12& k, const Star& star, const Family* family) {
      ORBX_Propagation_Vectors::Kvector_Group kg;
      ORBX_Propagation_Vectors::Calc_Kvector_Group(As_Float(k), sg, kg);
      const std::string prefix = index == 0 ? "GM" : "K" + std::to_string(index) + "_";
      ++index;
      Small_Irreps s;
      Point_Records g;
      if (kg.Num_Arms != static_cast<int>(star.Arms.size())) {
        why = "the star has " + std::to_string(star.Arms.size()) + " arms, the group of k " +
              std::to_string(kg.Num_Arms);
      } else if (Engine_Irreps(sg, k, prefix, s, why) &&
                 (!family || Constant_Gauge(s) || (why = "no basis of constants along the family", false)) &&
                 Records_At_Star(number, symbol, ops, s, star, prefix, next, family, g, why)) {
        why.clear();
      } else if (why.empty()) {
        why = "no irreps";
      }
      if (!why.empty()) {
        const auto kf = As_Float(k);
        std::cerr << "pir_generator: group " << number << " left out at k = (" << kf[0] << "," << kf[1] << ","
                  << kf[2] << "): " << why << "\n";
        ++left_out;
        return;
      }
      ++points;
      next += g.count;
      arms += g.arms;
      operators += g.operators;
      entries += g.entries;
      lines.insert(lines.end(), g.lines.begin(), g.lines.end());
    };
    for (int a = 0; a < 24; a += 2)
      for (int b = 0; b < 24; b += 2)
        for (int c = 0; c < 24; c += 2) {
          const K12 k{a, b, c};
          if (!Special_Point(k, ops)) continue;
          bool known = false;
          for (const K12& q : covered) known = known || Equivalent(k, q, ops);
          if (known) continue;
          const Star star = Star_Of(k, ops);
          covered.insert(covered.end(), star.Arms.begin(), star.Arms.end());
          // A star without -k: its irreps are joined with those of the star
          // of -k, which is not written again.
          if (star.Opposite[0] < 0)
            for (const K12& q : star.Arms) covered.push_back(K12{-q[0], -q[1], -q[2]});
          write_star(k, star, nullptr);
        }

    // The lines, planes and the general point: one family of each class,
    // by the first point of the grid of twelfths met, its records made at
    // a point of the family where no arm meets the opposite of another by
    // chance.
    const Class_Key key = Key_Of(ops);
    std::vector<char> marked(key.Size(), 0);
    const int m12 = 12 * key.m;
    for (std::size_t params = 1; params <= 3; ++params)
      for (int a = 0; a < m12; ++a)
        for (int b = 0; b < m12; ++b)
          for (int c = 0; c < m12; ++c) {
            const K12 k{a, b, c}, k24{2 * a, 2 * b, 2 * c};
            if (marked[static_cast<std::size_t>(key.Code(k24))] || Lattice24(K12{4 * a, 4 * b, 4 * c}, ops)) continue;
            const std::vector<int> h = Co_Group(k24, ops);
            const Family f = Family_Through(k, h, ops);
            if (f.free.size() != params) continue;
            K12 rep = k;
            bool found = Generic(rep, h, f, ops);
            for (int t = 1; t < 500 && !found; ++t) {
              rep = k;
              for (std::size_t q = 0; q < f.free.size(); ++q) {
                const int step = f.den[q] * ((t * static_cast<int>(2 * q + 3) + static_cast<int>(q)) % 23 + 1);
                for (int i = 0; i < 3; ++i)
                  rep[static_cast<std::size_t>(i)] += step * f.v[q][static_cast<std::size_t>(i)] / f.den[q];
              }
              found = Generic(rep, h, f, ops);
            }
            const Family fr = Family_Through(rep, h, ops);
            const Star star = Star_Of(rep, ops);
            for (const Seitz24& g : star.Coset) {
              Mark_Family(fr, rep, Inverse(g), 1, key, marked);
              if (star.Opposite[0] < 0) Mark_Family(fr, rep, Inverse(g), -1, key, marked);
            }
            if (!found) {
              std::cerr << "pir_generator: group " << number << ": no point of the family through (" << a << "," << b
                        << "," << c << ")/12 stands for it\n";
              ++left_out;
              continue;
            }
            write_star(rep, star, &fr);
          }
  }
  File_Units::Close(99);
  // The capacities of the reader's stores.
  if (next - 1 > 10294 || arms > 21875 || operators > 125000 || entries > 9000000) {
    std::cerr << "pir_generator: " << next - 1 << " records, " << arms << " arms, " << operators << " operators, "
              << entries << " matrix entries: more than the data base holds\n";
    return 1;
  }
  const std::string tmp = std::string(argv[1]) + ".part";
  {
    std::ofstream out(tmp);
    for (const auto& l : lines) out << l << "\n";
    if (!out) {
      std::cerr << "pir_generator: cannot write " << tmp << "\n";
      return 1;
    }
  }
  if (std::rename(tmp.c_str(), argv[1]) != 0) {
    std::cerr << "pir_generator: cannot rename " << tmp << "\n";
    return 1;
  }
  std::cerr << "pir_generator: " << next - 1 << " records at " << points << " stars (" << arms << " arms, " << operators
            << " operators, " << entries << " matrix entries), " << left_out << " left out\n";
  return 0;
}
