// The change of setting between a space group as the user gives it and the
// standard setting in which the data base holds its irreps: a search over
// small integer basis changes (and their inverses) and origin shifts on the
// grid of 1/24.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "pir_data.h"
#include "pir_data_internal.h"

namespace Pir_Data {

namespace {

using Matrix = std::array<std::array<double, 3>, 3>;
using Vector = std::array<double, 3>;

constexpr double Eps = 1e-6;

bool Near_Integer(double x) { return std::fabs(x - std::round(x)) < Eps; }

Vector Times(const Matrix& m, const Vector& v) {
  Vector r{};
  for (std::size_t i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
  return r;
}

Matrix Times(const Matrix& a, const Matrix& b) {
  Matrix c{};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j)
      for (std::size_t k = 0; k < 3; ++k) c[i][j] += a[i][k] * b[k][j];
  return c;
}

double Determinant(const Matrix& m) {
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
         m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

Matrix Inverse(const Matrix& m) {
  const double d = Determinant(m);
  Matrix r{};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) {
      const std::size_t a = (j + 1) % 3, b = (j + 2) % 3, c = (i + 1) % 3, e = (i + 2) % 3;
      r[i][j] = (m[a][c] * m[b][e] - m[a][e] * m[b][c]) / d;
    }
  return r;
}

// One operator of a group: its rotation and translation.
struct Op {
  Matrix w{};
  Vector t{};
};

// The standard group of the data base: its operators (one per rotation)
// and the test of its lattice.
struct Standard_Group {
  std::vector<Op> ops;
  std::array<std::array<int, 3>, 3> m{};  // n = M t integral for a lattice translation t
  std::vector<Vector> basis;              // primitive vectors of the lattice
  bool Lattice(const Vector& t) const {
    for (std::size_t i = 0; i < 3; ++i)
      if (!Near_Integer(m[i][0] * t[0] + m[i][1] * t[1] + m[i][2] * t[2])) return false;
    return true;
  }
};

struct User_Group {
  std::vector<Op> ops;  // one per rotation
  std::vector<Vector> centrings;
  bool Lattice(const Vector& t) const {
    for (const Vector& c : centrings)
      if (Near_Integer(t[0] - c[0]) && Near_Integer(t[1] - c[1]) && Near_Integer(t[2] - c[2]))
        return true;
    return false;
  }
};

// The origin shifts on the grid of 1/24, the nearest to the origin first
// (components taken in (-1/2, 1/2]), so that the change found is the
// plainest one.
const std::vector<Vector>& Origin_Grid() {
  static const std::vector<Vector> grid = [] {
    std::vector<std::array<int, 3>> n;
    for (int a = -11; a <= 12; ++a)
      for (int b = -11; b <= 12; ++b)
        for (int c = -11; c <= 12; ++c) n.push_back({a, b, c});
    std::stable_sort(n.begin(), n.end(), [](const auto& x, const auto& y) {
      return std::abs(x[0]) + std::abs(x[1]) + std::abs(x[2]) <
             std::abs(y[0]) + std::abs(y[1]) + std::abs(y[2]);
    });
    std::vector<Vector> v;
    for (const auto& x : n) v.push_back({x[0] / 24.0, x[1] / 24.0, x[2] / 24.0});
    return v;
  }();
  return grid;
}

// The basis changes tried: the matrices of entries -1, 0, 1 whose
// determinant is 1 to 4 in magnitude, each followed by its inverse, the
// fewest non-zero entries first, then those that keep the hand, then the
// fewest negative entries (the identity first of all).
const std::vector<Matrix>& Basis_Changes() {
  static const std::vector<Matrix> changes = [] {
    std::vector<std::pair<int, Matrix>> q;
    for (int code = 0; code < 19683; ++code) {
      Matrix m{};
      int nonzero = 0, negative = 0;
      for (int e = 0, x = code; e < 9; ++e, x /= 3) {
        const int v = x % 3 - 1;
        m[static_cast<std::size_t>(e / 3)][static_cast<std::size_t>(e % 3)] = v;
        nonzero += v != 0;
        negative += v < 0;
      }
      const double det = Determinant(m);
      if (std::fabs(det) > 0.5 && std::fabs(det) < 4.5)
        q.emplace_back(64 * nonzero + 16 * (det < 0.0) + negative, m);
    }
    std::stable_sort(q.begin(), q.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Matrix> v(1);
    for (std::size_t i = 0; i < 3; ++i) v[0][i][i] = 1.0;
    for (const auto& [rank, m] : q) {
      v.push_back(m);
      v.push_back(Inverse(m));
    }
    return v;
  }();
  return changes;
}

// The transformation x_std = P x + p carries the standard group into the
// user's one: equal lattices, and every stored operator an operator of the
// user's group in its setting (with as many stored operators as the
// user's group has rotations, the two groups are one).
bool Origin_For(const Standard_Group& s, const User_Group& u, const Matrix& p_mat, bool shifted,
                Vector& origin) {
  const Matrix p_inv = Inverse(p_mat);
  for (const Vector& c : u.centrings)
    if (!s.Lattice(Times(p_mat, c))) return false;
  for (std::size_t i = 0; i < 3; ++i) {
    Vector e{};
    e[i] = 1.0;
    if (!s.Lattice(Times(p_mat, e))) return false;
  }
  for (const Vector& v : s.basis)
    if (!u.Lattice(Times(p_inv, v))) return false;
  // Each stored operator, carried to the user's setting, is one of the
  // user's group: P^-1 W P a user rotation W', and (below) the translation
  // W p + t - p - P t' in the lattice.
  std::vector<const Op*> match;
  for (const Op& q : s.ops) {
    const Matrix w = Times(Times(p_inv, q.w), p_mat);
    const Op* found = nullptr;
    for (const Op& o : u.ops) {
      bool same = true;
      for (std::size_t i = 0; i < 3 && same; ++i)
        for (std::size_t j = 0; j < 3 && same; ++j) same = std::fabs(w[i][j] - o.w[i][j]) < Eps;
      if (same) found = &o;
    }
    if (!found) return false;
    match.push_back(found);
  }
  std::vector<Vector> pt;
  for (const Op* o : match) pt.push_back(Times(p_mat, o->t));
  for (const Vector& p : shifted ? Origin_Grid() : std::vector<Vector>{Vector{}}) {
    bool all = true;
    for (std::size_t i = 0; i < s.ops.size() && all; ++i) {
      const Vector wp = Times(s.ops[i].w, p);
      Vector d{};
      for (std::size_t j = 0; j < 3; ++j) d[j] = wp[j] + s.ops[i].t[j] - p[j] - pt[i][j];
      all = s.Lattice(d);
    }
    if (all) {
      origin = p;
      return true;
    }
  }
  return false;
}

}  // namespace

bool Find_Setting_Change(const ORBX_Space_Groups::SpaceGroup_Record& group, int record,
                         Setting_Change& change) {
  const Pir_Record* r = Record_Of(record);
  if (!r || r->sgsymbol.empty()) return false;
  Standard_Group s;
  const Centring* c = Centring_Of(*r);
  if (!c) return false;
  s.m = c->m;
  for (const auto& v : c->primitive)
    s.basis.push_back({static_cast<double>(v[0]) / c->d, static_cast<double>(v[1]) / c->d,
                       static_cast<double>(v[2]) / c->d});
  for (int q = 1; q <= r->nop; ++q) {
    Operator_Matrix om{};
    if (!pir_data_unpack_operatormatrix(record, q, om)) return false;
    Op o;
    for (std::size_t i = 0; i < 3; ++i) {
      for (std::size_t j = 0; j < 3; ++j) o.w[i][j] = om[i][j] / om[3][3];
      o.t[i] = static_cast<double>(om[i][3]) / om[3][3];
    }
    s.ops.push_back(o);
  }
  User_Group u;
  for (const auto& v : group.Centring_Vectors) u.centrings.push_back({v[0], v[1], v[2]});
  if (u.centrings.empty()) u.centrings.push_back({0.0, 0.0, 0.0});
  for (const auto& op : group.Operators) {
    Op o;
    for (std::size_t i = 0; i < 3; ++i) {
      for (std::size_t j = 0; j < 3; ++j) o.w[i][j] = op.Rotation[i][j];
      o.t[i] = op.Translation[i];
    }
    bool known = false;
    for (const Op& x : u.ops) known = known || x.w == o.w;
    if (!known) u.ops.push_back(o);
  }
  // A change that keeps the origin is preferred to any that moves it.
  Vector origin{};
  for (const bool shifted : {false, true})
    for (const Matrix& p : Basis_Changes())
      if (Origin_For(s, u, p, shifted, origin)) {
        bool unit = origin == Vector{0.0, 0.0, 0.0};
        for (std::size_t i = 0; i < 3; ++i)
          for (std::size_t j = 0; j < 3; ++j)
            unit = unit && std::fabs(p[i][j] - (i == j ? 1.0 : 0.0)) < Eps;
        change = {p, Inverse(p), origin, unit};
        return true;
      }
  return false;
}

bool Followed_By_Operator(const Setting_Change& change, int record, int op, Setting_Change& after) {
  Operator_Matrix om{};
  if (!pir_data_unpack_operatormatrix(record, op, om)) return false;
  Matrix w{};
  Vector t{};
  for (std::size_t i = 0; i < 3; ++i) {
    for (std::size_t j = 0; j < 3; ++j) w[i][j] = om[i][j] / om[3][3];
    t[i] = static_cast<double>(om[i][3]) / om[3][3];
  }
  after.P = Times(w, change.P);
  after.P_Inverse = Inverse(after.P);
  after.p = Times(w, change.p);
  bool unit = true;
  for (std::size_t i = 0; i < 3; ++i) {
    after.p[i] += t[i];
    unit = unit && std::fabs(after.p[i]) < Eps;
    for (std::size_t j = 0; j < 3; ++j)
      unit = unit && std::fabs(after.P[i][j] - (i == j ? 1.0 : 0.0)) < Eps;
  }
  after.identity = unit;
  return true;
}

}  // namespace Pir_Data
