// Writes the data base of physically irreducible representations
// (PIR_data.txt) from Quendal's little-group engine: for every space group
// at the centre of the Brillouin zone, the irreps of the group, each real
// one as it is, each complex one joined with its conjugate (or, when it is
// equivalent to its conjugate without a real form, with itself) into the
// real form [[Re D, -Im D], [Im D, Re D]].  Every matrix entry must be one
// of the seventeen constants of the data base; a group whose irreps hold
// another value, or a real irrep given in a complex basis, is left out and
// named on the standard error.
//
//     pir_generator <output file>
#include <cmath>
#include <algorithm>
#include <complex>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "representations/quendal/little_group.h"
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

bool Is_Constant(double x) {
  for (double c : Constants)
    if (std::fabs(x - c) < 1e-5) return true;
  return false;
}

std::string Format_Constant(double x) {
  for (double c : Constants)
    if (std::fabs(x - c) < 1e-5) x = c;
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

struct Group_Records {
  std::vector<std::string> lines;
  int count = 0;
};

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

// The records of one group at k (k equivalent to -k, a star of one arm):
// `half` holds 2 k, so that the k-vector form is half / 2.
bool Group_At_Point(int number, const ORBX_Space_Groups::SpaceGroup_Record& sg, const std::array<int, 3>& half,
                    const std::string& prefix, int& next_record, Group_Records& out, std::string& why) {
  Little_Group_State state;
  Quendal::Group_Source source;
  source.Text = sg.Hall_Symbol;
  const Quendal::Real_Vector3 k{half[0] / 2.0f, half[1] / 2.0f, half[2] / 2.0f};
  std::string message;
  if (!Quendal::Little_Group_Generators(99, k, 0, prefix, source, 0, state, message) ||
      !Quendal::List_Gk_Irreps(99, k, state.Store, message)) {
    why = message;
    return false;
  }
  const Quendal::Little_Group_Store& st = state.Store;
  const int n = st.Gk_Count;
  const std::string symbol = Db_Symbol(sg.HM_Symbol, number);
  // Operators over a common denominator.
  std::vector<std::string> op_lines;
  std::vector<int> square(static_cast<std::size_t>(n), -1);
  std::vector<double> square_phase(static_cast<std::size_t>(n), 1.0);
  for (int g = 0; g < n; ++g) {
    const auto& r = st.Gk_Rotation[static_cast<std::size_t>(g)];
    const auto& t = st.Gk_Translation[static_cast<std::size_t>(g)];
    int den = 1;
    for (int d : {1, 2, 3, 4, 6, 8, 12, 24}) {
      bool ok = true;
      for (float x : t) ok = ok && std::fabs(x * d - std::round(x * d)) < 1e-4;
      if (ok) {
        den = d;
        break;
      }
    }
    std::string l;
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) l += " " + std::to_string(r[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] * den);
      l += " " + std::to_string(static_cast<int>(std::lround(t[static_cast<std::size_t>(i)] * den)));
    }
    l += " 0 0 0 " + std::to_string(den);
    op_lines.push_back(l);
    Quendal::Int_Matrix3 r2{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        for (int q = 0; q < 3; ++q) r2[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] += r[static_cast<std::size_t>(i)][static_cast<std::size_t>(q)] * r[static_cast<std::size_t>(q)][static_cast<std::size_t>(j)];
    for (int h = 0; h < n; ++h)
      if (st.Gk_Rotation[static_cast<std::size_t>(h)] == r2) {
        // g g = {1|L} h: the character of g g carries the phase of L.
        square[static_cast<std::size_t>(g)] = h;
        double kl = 0.0;
        for (int i = 0; i < 3; ++i) {
          double lv = t[static_cast<std::size_t>(i)] - st.Gk_Translation[static_cast<std::size_t>(h)][static_cast<std::size_t>(i)];
          for (int q = 0; q < 3; ++q) lv += r[static_cast<std::size_t>(i)][static_cast<std::size_t>(q)] * t[static_cast<std::size_t>(q)];
          kl += k[static_cast<std::size_t>(i)] * lv;
        }
        square_phase[static_cast<std::size_t>(g)] = std::cos(Two_Pi * kl);
      }
  }
  std::vector<bool> done(static_cast<std::size_t>(st.Irrep_Count), false);
  int label = 0;
  for (int j = 0; j < st.Irrep_Count; ++j) {
    if (done[static_cast<std::size_t>(j)]) continue;
    done[static_cast<std::size_t>(j)] = true;
    const int d = st.Irrep_Dimension[static_cast<std::size_t>(j)];
    const auto m = Matrices(st, j);
    bool real = true;
    for (const auto& mg : m)
      for (const cd& z : mg) real = real && std::fabs(z.imag()) < 1e-6;
    std::vector<std::vector<double>> pir(static_cast<std::size_t>(n));
    int dim = d, type = 1;
    if (real) {
      for (int g = 0; g < n; ++g)
        for (const cd& z : m[static_cast<std::size_t>(g)]) pir[static_cast<std::size_t>(g)].push_back(z.real());
    } else {
      auto chi = [&](int jj, int g) {
        return cd(st.Character_Modulus[static_cast<std::size_t>(jj)][static_cast<std::size_t>(g)],
                  st.Character_Phase[static_cast<std::size_t>(jj)][static_cast<std::size_t>(g)]);
      };
      cd fs = 0.0;
      for (int g = 0; g < n; ++g) fs += square_phase[static_cast<std::size_t>(g)] * chi(j, square[static_cast<std::size_t>(g)]);
      fs /= n;
      if (std::fabs(fs.real() - 1.0) < 1e-4) {
        if (!Real_Basis(m, d, pir)) {
          why = "irrep " + std::to_string(j + 1) + " is real but no real basis was found";
          return false;
        }
      }
      if (std::fabs(fs.real()) < 1e-4) {
        for (int jj = 0; jj < st.Irrep_Count; ++jj) {
          bool conj = !done[static_cast<std::size_t>(jj)] && st.Irrep_Dimension[static_cast<std::size_t>(jj)] == d;
          for (int g = 0; g < n && conj; ++g) conj = std::abs(chi(jj, g) - std::conj(chi(j, g))) < 1e-4;
          if (conj) {
            done[static_cast<std::size_t>(jj)] = true;
            break;
          }
        }
      }
      const bool doubled = std::fabs(fs.real() - 1.0) >= 1e-4;
      dim = doubled ? 2 * d : d;
      type = doubled ? 2 : 1;
      for (int g = 0; g < n && doubled; ++g) {
        auto& p = pir[static_cast<std::size_t>(g)];
        p.assign(static_cast<std::size_t>(dim * dim), 0.0);
        for (int a = 0; a < d; ++a)
          for (int b = 0; b < d; ++b) {
            const cd z = m[static_cast<std::size_t>(g)][static_cast<std::size_t>(a * d + b)];
            p[static_cast<std::size_t>(a * dim + b)] = z.real();
            p[static_cast<std::size_t>(a * dim + b + d)] = -z.imag();
            p[static_cast<std::size_t>((a + d) * dim + b)] = z.imag();
            p[static_cast<std::size_t>((a + d) * dim + b + d)] = z.real();
          }
      }
    }
    if (dim > 48) {
      why = "an irrep of dimension above 48";
      return false;
    }
    for (const auto& p : pir)
      for (double x : p)
        if (!Is_Constant(x)) {
          why = "irrep " + std::to_string(j + 1) + " holds the entry " + std::to_string(x);
          return false;
        }
    ++label;
    out.lines.push_back(std::to_string(next_record + out.count) + " " + std::to_string(number) + " \"" + symbol + "\" \"" + prefix +
                        std::to_string(label) + "\" " + std::to_string(dim) + " " + std::to_string(type) + " 1 1 " +
                        std::to_string(n));
    out.lines.push_back(" " + std::to_string(half[0]) + " " + std::to_string(half[1]) + " " + std::to_string(half[2]) +
                        (half == std::array<int, 3>{0, 0, 0} ? " 1" : " 2") + " 0 0 0 0 0 0 0 0 0 0 0 0");
    for (int g = 0; g < n; ++g) {
      out.lines.push_back(op_lines[static_cast<std::size_t>(g)]);
      std::string l;
      for (double x : pir[static_cast<std::size_t>(g)]) l += " " + Format_Constant(x);
      out.lines.push_back(l);
    }
    ++out.count;
  }
  next_record += out.count;
  return true;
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
  std::vector<std::string> lines = {"Physically Irreducible Representations of the 230 Crystallographic Space Groups",
                                    "2011 Version", "Computed by the little-group engine of the Kestrano suite"};
  int next = 1, left_out = 0, points = 0;
  for (int number = 1; number <= 230; ++number) {
    ORBX_Space_Groups::SpaceGroup_Record sg;
    ORBX_Space_Groups::Set_SpaceGroup(std::to_string(number), sg);
    if (ORBX_Space_Groups::Symmetry_Error) {
      std::cerr << "pir_generator: group " << number << " cannot be built\n";
      ++left_out;
      continue;
    }
    // The zone centre and the points k = -k (components 0, 1/2, 1) whose
    // star has one arm, one of each class of equivalent vectors.
    std::vector<ORBX_Propagation_Vectors::Vector3> kept;
    int index = 0;
    for (int a = 0; a <= 2; ++a)
      for (int b = 0; b <= 2; ++b)
        for (int c = 0; c <= 2; ++c) {
          const std::array<int, 3> half{a, b, c};
          const ORBX_Propagation_Vectors::Vector3 k{a / 2.0f, b / 2.0f, c / 2.0f};
          bool known = false;
          for (const auto& q : kept) known = known || ORBX_Propagation_Vectors::Kvector_Equivalent(k, q, sg.Lattice_Letter);
          if (known) continue;
          kept.push_back(k);
          if (!ORBX_Propagation_Vectors::Kvector_Opposite_Equivalent(k, sg.Lattice_Letter)) continue;
          ORBX_Propagation_Vectors::Kvector_Group kg;
          ORBX_Propagation_Vectors::Calc_Kvector_Group(k, sg, kg);
          if (kg.Num_Arms != 1) continue;
          const std::string prefix = index == 0 ? "GM" : "K" + std::to_string(index) + "_";
          ++index;
          Group_Records g;
          std::string why;
          if (!Group_At_Point(number, sg, half, prefix, next, g, why)) {
            std::cerr << "pir_generator: group " << number << " left out at k = (" << k[0] << "," << k[1] << "," << k[2]
                      << "): " << why << "\n";
            ++left_out;
            continue;
          }
          if (next - 1 > 10294) {
            std::cerr << "pir_generator: more records than the data base holds\n";
            return 1;
          }
          ++points;
          lines.insert(lines.end(), g.lines.begin(), g.lines.end());
        }
  }
  File_Units::Close(99);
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
  std::cerr << "pir_generator: " << next - 1 << " records at " << points << " points, " << left_out << " left out\n";
  return 0;
}
