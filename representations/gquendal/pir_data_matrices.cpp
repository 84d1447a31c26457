// The irrep matrices of space-group operators from the stored point
// operators and the k-vector forms, with exact rational arithmetic on the
// translations; the multiplication-table test of a record; the compact copy
// of the data base; and the FULL_GROUP_IR block of an irreps input file.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <span>

#include "pir_data.h"
#include "pir_data_internal.h"
#include "symmetry/orbx_space_groups.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/orbx_numerics.h"
#include "valence_harmonics/orbx_propagation_vectors.h"

namespace Pir_Data {

namespace {

// Besides naming the centrings, the table lets a translation be tested: M t is whole exactly when
// t belongs to the lattice. For C, t = (1/2, 1/2, 0) gives (1, 0, 0), while (1/2, 0, 0) gives
// (1/2, -1/2, 0) and is no lattice vector. A changed row must keep `primitive` and `m` describing
// the same lattice.
constexpr std::array<Centring, 7> Pir_Centring_Table = {{
    {'P', 1, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
    {'A', 2, {{{2, 0, 0}, {0, 1, -1}, {0, 1, 1}}}, {{{1, 0, 0}, {0, 1, 1}, {0, -1, 1}}}},
    {'B', 2, {{{1, 0, -1}, {0, 2, 0}, {1, 0, 1}}}, {{{1, 0, 1}, {0, 1, 0}, {-1, 0, 1}}}},
    {'C', 2, {{{1, -1, 0}, {1, 1, 0}, {0, 0, 2}}}, {{{1, 1, 0}, {-1, 1, 0}, {0, 0, 1}}}},
    {'F', 2, {{{0, 1, 1}, {1, 0, 1}, {1, 1, 0}}}, {{{-1, 1, 1}, {1, -1, 1}, {1, 1, -1}}}},
    {'I', 2, {{{-1, 1, 1}, {1, -1, 1}, {1, 1, -1}}}, {{{0, 1, 1}, {1, 0, 1}, {1, 1, 0}}}},
    {'R', 3, {{{2, 1, 1}, {-1, 1, 1}, {-1, -2, 1}}}, {{{1, 0, 1}, {-1, 1, 1}, {0, -1, 1}}}},
}};

// t = (numerators, denominator) of column 4 of an operator.
Rational_Vector Translation(const Operator_Matrix& op) {
  // Element [3][3] is the common denominator of the whole operator, so it serves as the
  // denominator of the translation too.
  return {op[0][3], op[1][3], op[2][3], op[3][3]};
}

}  // namespace

const Centring* Centring_Of(const Pir_Record& r) {
  // A record that was not filled has an empty symbol; it is turned away here before its first
  // letter is looked at. The pointer returned otherwise is into the constant table and stays
  // valid.
  if (r.sgsymbol.empty()) return nullptr;
  for (const Centring& c : Pir_Centring_Table)
    if (c.letter == r.sgsymbol[0]) return &c;
  return nullptr;
}

void pir_data_reduce_vector(int n, int* v) {
  // Starting from 0 works because gcd(0, x) = x. Signs are kept: (2, -4, 0, 8) becomes (1, -2, 0,
  // 4).
  int g = 0;
  for (int i = 0; i < n; ++i) g = std::gcd(g, std::abs(v[i]));
  // This also leaves an all-zero vector alone, whose divisor stays 0 and must not be divided by.
  if (g >= 2)
    for (int i = 0; i < n; ++i) v[i] /= g;
}

Rational_Vector pir_data_add_vectors(const Rational_Vector& a, const Rational_Vector& b) {
  // Both vectors are brought over the product of their denominators and then reduced. 1/2 + 1/2
  // gives 4/4 and so (1, 0, 0, 1): sums are not brought back into [0, 1), since whole translations
  // still count in the phases.
  Rational_Vector c{a[0] * b[3] + b[0] * a[3], a[1] * b[3] + b[1] * a[3], a[2] * b[3] + b[2] * a[3], a[3] * b[3]};
  pir_data_reduce_vector(4, c.data());
  return c;
}

Rational_Vector pir_data_subtract_vectors(const Rational_Vector& a, const Rational_Vector& b) {
  // Equal translations give (0, 0, 0, d), which reduces to denominator 1; pir_data_get_irmatrix
  // relies on this to accept an operator that matches the stored one exactly.
  Rational_Vector c{a[0] * b[3] - b[0] * a[3], a[1] * b[3] - b[1] * a[3], a[2] * b[3] - b[2] * a[3], a[3] * b[3]};
  pir_data_reduce_vector(4, c.data());
  return c;
}

Rational_Vector pir_data_rotate_vector(const std::array<std::array<int, 3>, 3>& r, const Rational_Vector& v) {
  Rational_Vector c{};
  for (int i = 0; i < 3; ++i)
    c[static_cast<std::size_t>(i)] = r[static_cast<std::size_t>(i)][0] * v[0] + r[static_cast<std::size_t>(i)][1] * v[1] +
                                     r[static_cast<std::size_t>(i)][2] * v[2];
  // An integer matrix leaves the denominator as it is. After the reduction a denominator of 1
  // means that the rotated vector is whole, which is how lattice translations are recognised.
  c[3] = v[3];
  pir_data_reduce_vector(4, c.data());
  return c;
}

// The product acts as b first, then a. With bottom rows (0, 0, 0, d) the last element becomes the
// product of the two denominators and column 4 becomes Wa tb + ta over that denominator.
Operator_Matrix pir_data_multiply_operators(const Operator_Matrix& a, const Operator_Matrix& b) {
  Operator_Matrix c{};
  for (std::size_t i = 0; i < 4; ++i)
    for (std::size_t j = 0; j < 4; ++j)
      for (std::size_t k = 0; k < 4; ++k) c[i][j] += a[i][k] * b[k][j];
  // One divisor is taken over all sixteen numbers, so rotation, translation and denominator stay
  // on a common scale.
  pir_data_reduce_vector(16, &c[0][0]);
  return c;
}

bool pir_data_get_irmatrix_translation(int irnumber, const Kparams& p, const Rational_Vector& t, std::vector<double>& m) {
  const Pir_Record* r = Record_Of(irnumber);
  if (!r) return Fail("Error in pir_data_get_irmatrix_translation: invalid value of irnumber");
  if (t[3] == 0) return Fail("Error in pir_data_get_irmatrix_translation: invalid value of tvector(4)");
  const int d = r->irdim;
  m.assign(static_cast<std::size_t>(d * d), 0.0);
  // The matrix falls into one diagonal block per stored arm, mb wide, and a block into two halves
  // of h rows that hold the cosine and sine partners. The record must therefore have at least one
  // stored arm.
  const int mb = d / r->nkvec, h = mb / 2;
  for (int a = 1; a <= r->nkvec; ++a) {
    const std::array<double, 3> k = Decode_Kvector(irnumber, a, p, false);
    // The phase is 2 pi k.t. For k = (1/4, 0, 0) and t = (1, 0, 0) it is pi/2, and a two-row block
    // becomes (0, 1; -1, 0) up to rounding.
    const double phi = 6.283185307179586 * (k[0] * t[0] + k[1] * t[1] + k[2] * t[2]) / t[3];
    const int o = (a - 1) * mb;
    for (int i = 0; i < mb; ++i) m[static_cast<std::size_t>((o + i) * d + o + i)] = std::cos(phi);
    // At k.t = 1/2 the computed sine is about 1e-16, not 0; leaving it out keeps such blocks
    // purely diagonal. Blocks of one row have h = 0 and get no sine terms.
    if (std::fabs(std::sin(phi)) > 1e-6)
      for (int i = 0; i < h; ++i) {
        m[static_cast<std::size_t>((o + i) * d + o + i + h)] = std::sin(phi);
        m[static_cast<std::size_t>((o + i + h) * d + o + i)] = -std::sin(phi);
      }
  }
  return true;
}

// The operator is split as {W | t} = {E | t - ts}{W | ts}, where {W | ts} is the stored operator
// with the same rotation. The matrix is then that of the pure translation times the stored
// point-operator matrix.
bool pir_data_get_irmatrix(int irnumber, const Kparams& p, const Operator_Matrix& op, std::vector<double>& m) {
  const Pir_Record* r = Record_Of(irnumber);
  if (!r) return Fail("Error in pir_data_get_irmatrix_translation: invalid value of irnumber");
  const Centring* c = Centring_Of(*r);
  if (!c) return Fail("Error in pir_data_get_irmatrix: centering type not found");
  if (op[3][3] == 0) return Fail("Error in pir_data_get_irmatrix: operator not found");
  int found = 0;
  Operator_Matrix stored{};
  for (int q = 1; q <= r->nop && found == 0; ++q) {
    if (!pir_data_unpack_operatormatrix(irnumber, q, stored)) return false;
    bool same = true;
    for (std::size_t i = 0; i < 3; ++i)
      for (std::size_t j = 0; j < 3; ++j) same = same && op[i][j] / op[3][3] == stored[i][j] / stored[3][3];
    if (same) found = q;
  }
  if (found == 0) return Fail("Error in pir_data_get_irmatrix: operator not found");
  if (!pir_data_unpack_operatormatrix(irnumber, found, stored)) return false;
  Rational_Vector t = pir_data_subtract_vectors(Translation(op), Translation(stored));
  Rational_Vector n = pir_data_rotate_vector(c->m, t);
  // The remaining translation must be a lattice vector. In a C lattice (1/2, 1/2, 0) passes with n
  // = (1, 0, 0), but (1/2, 0, 0) leaves denominator 2 and is refused, because the irrep has no
  // matrix for it.
  if (n[3] != 1) return Fail("Error in pir_data_get_irmatrix: translational part of operator is invalid");
  // A record with parameters carries an extra translation per operator that enters the phase. It
  // is added after the lattice test, so that the test judges the difference of the two operators
  // alone.
  if (!r->kspecial) t = pir_data_add_vectors(t, r->tshift[static_cast<std::size_t>(found - 1)]);
  std::vector<double> tm, pm;
  if (!pir_data_get_irmatrix_translation(irnumber, p, t, tm)) return false;
  if (!irr_data_unpack_irmatrix_pointoperator(irnumber, found, pm)) return false;
  // The translation matrix must stand on the left, as {E | t} stands left of the stored operator;
  // the two matrices need not commute.
  pir_data_multiply_real_matrices(tm, pm, m, r->irdim, r->irdim, r->irdim);
  return true;
}

bool pir_data_test_multiplication_table(int irnumber) {
  const Pir_Record* r = Record_Of(irnumber);
  if (!r) return Fail("Error in pir_data_unpack_operatormatrix: invalid value of irnumber");
  std::vector<Operator_Matrix> ops(static_cast<std::size_t>(r->nop));
  for (int q = 1; q <= r->nop; ++q)
    if (!pir_data_unpack_operatormatrix(irnumber, q, ops[static_cast<std::size_t>(q - 1)])) return false;
  const Centring* c = Centring_Of(*r);
  if (!c) return Fail("Error in pir_data_get_test_multiplication_table:centering type not found");
  // The primitive translations join the operators so that the phases of the centring are tested as
  // well. For C the first one is the unit matrix times 2 with column (1, -1, 0), that is a shift
  // by (1/2, -1/2, 0).
  for (const auto& v : c->primitive) {
    Operator_Matrix t{};
    for (std::size_t i = 0; i < 4; ++i) t[i][i] = c->d;
    for (std::size_t i = 0; i < 3; ++i) t[i][3] = v[i];
    pir_data_reduce_vector(16, &t[0][0]);
    ops.push_back(t);
  }
  // Three different non-zero values bring the terms of all three parameters into the phases; at
  // zero a wrong coefficient would go unnoticed.
  const Kparams p = {static_cast<double>(0.11f), static_cast<double>(0.12f), static_cast<double>(0.13f)};
  std::vector<std::vector<double>> ir(ops.size());
  for (std::size_t f = 0; f < ops.size(); ++f)
    if (!pir_data_get_irmatrix(irnumber, p, ops[f], ir[f])) return false;
  const int d = r->irdim;
  std::vector<double> prod, product;
  for (std::size_t g = 0; g < ops.size(); ++g)
    for (std::size_t o = 0; o < ops.size(); ++o) {
      // The product may have a translation outside the stored list; pir_data_get_irmatrix takes up
      // the lattice part. Ordered pairs are tested, g after o on both sides, since the operators
      // need not commute. With nop operators that is (nop + 3) squared products.
      if (!pir_data_get_irmatrix(irnumber, p, pir_data_multiply_operators(ops[g], ops[o]), prod)) return false;
      pir_data_multiply_real_matrices(ir[g], ir[o], product, d, d, d);
      for (std::size_t e = 0; e < product.size(); ++e)
        if (std::fabs(product[e] - prod[e]) > 1e-6)
          return Fail("Error in pir_data_test_multiplication_table: IR matrices do not have the same multiplication "
                      "table as the operators (record " + std::to_string(irnumber) + ")");
    }
  return true;
}

bool pir_data_get_complex_transformation(int irnumber, std::vector<std::complex<double>>& u,
                                         std::vector<std::complex<double>>& uadj) {
  using cd = std::complex<double>;
  const Pir_Record* r = Record_Of(irnumber);
  if (!r) return Fail("Error in pir_data_get_complex_transformation: invalid value of irnumber");
  // An arm's block has m rows, its halves h and its quarters q. The quarters are used just for
  // records that are both joined with their conjugate and short of arms.
  const int d = r->irdim, arms = std::max(r->nkvec, 1), m = d / arms, h = m / 2, q = m / 4;
  auto at = [d](std::vector<cd>& x, int i, int j) -> cd& { return x[static_cast<std::size_t>(i * d + j)]; };
  u.assign(static_cast<std::size_t>(d * d), 0.0);
  for (int i = 0; i < d; ++i) at(u, i, i) = 1.0;
  // The two flags choose the steps: both set gives the identity, a real record short of arms gets
  // the cosine and sine step, and other types get the reordering as well.
  const bool all_arms = r->nkvec == r->nstar, real = r->irtype == 1;
  if (!(all_arms && real)) {
    if (!all_arms && !real) {
      // Each arm's block: positions 2 and 4 of its four sub-blocks exchanged.
      u.assign(static_cast<std::size_t>(d * d), 0.0);
      // The exchange is its own inverse and moves each quarter next to the partner that the
      // pairing (i, i + h) below expects.
      constexpr int swap[4] = {0, 3, 2, 1};
      for (int a = 0; a < arms; ++a)
        for (int s = 0; s < 4; ++s)
          for (int l = 0; l < q; ++l) at(u, a * m + s * q + l, a * m + swap[s] * q + l) = 1.0;
    }
    std::vector<cd> c(static_cast<std::size_t>(d * d), 0.0);
    // The factor 1/sqrt 2 makes the rows of unit length, without which uadj would not be the
    // inverse of u.
    const double r2 = 1.0 / 1.4142135623730951;
    for (int a = 0; a < arms; ++a)
      for (int l = 0; l < h; ++l) {
        // Applied to a translation block (cos, sin; -sin, cos), the row (1, -i) picks out the
        // factor e^(i phi) and the row (1, i) the factor e^(-i phi), so the real pair separates
        // into a k part and a -k part.
        const int i = a * m + l;
        at(c, i, i) = r2;
        at(c, i, i + h) = cd(0.0, -r2);
        at(c, i + h, i) = r2;
        at(c, i + h, i + h) = cd(0.0, r2);
      }
    // The new factor goes on the left: the exchange of quarters acts first, then the pairing, then
    // the reordering.
    pir_data_multiply_complex_matrices(c, u, u, d, d, d);
    if (!real) {
      // The half blocks 1, 3, 5, ... (first halves of the arms), then 2, 4, ...
      std::vector<cd> reorder(static_cast<std::size_t>(d * d), 0.0);
      int from = 1;
      for (int k = 1; k <= 2 * arms; ++k) {
        for (int l = 0; l < h; ++l) at(reorder, (k - 1) * h + l, (from - 1) * h + l) = 1.0;
        // With two arms the half blocks are taken in the order 1, 3, 2, 4: after 3 the next odd
        // one, 5, is beyond 4 and the count restarts at 2. With one arm the order 1, 2 is
        // unchanged.
        from = from + 2 > 2 * arms ? 2 : from + 2;
      }
      pir_data_multiply_complex_matrices(reorder, u, u, d, d, d);
    }
  }
  uadj.assign(static_cast<std::size_t>(d * d), 0.0);
  for (int i = 0; i < d; ++i)
    for (int j = 0; j < d; ++j) at(uadj, i, j) = std::conj(at(u, j, i));
  return true;
}

bool pir_data_write_compact(std::string_view file_name) {
  constexpr int unit = 77;
  File_Units::Open_Options w;
  w.status = File_Units::Status::Replace;
  w.action = File_Units::Action::Write;
  // Nothing has been written yet when the opening fails, so the routine can return without closing
  // the unit.
  if (File_Units::Open_Replacing(unit, file_name, w) != 0)
    return Fail("The compact copy " + std::string(file_name) + " cannot be written: " + File_Units::Last_Error());
  auto line = [&](const std::string& s) { File_Units::Write_Line(unit, s); };
  line("Physically Irreducible Representations of the 230 Crystallographic Space Groups");
  line("2011 Version");
  line("Computed by the representation analysis of the Kestrano suite, 2013 layout");
  for (int i = 1; i <= Max_Records; ++i) {
    const Pir_Record& r = Tables.Records[static_cast<std::size_t>(i)];
    // Unfilled records are left out, but the others are written with their own number i, so gaps
    // do not shift the numbering.
    if (r.sgnumber < 1) continue;
    std::string sym = r.sgsymbol, lab = r.irlabel;
    // The symbol and label are padded or cut to fixed widths so that the numbers after them stand
    // in fixed columns.
    sym.resize(10, ' ');
    lab.resize(8, ' ');
    line(Format_IO::Write("(i5,i4)", i, r.sgnumber) + " \"" + sym + "\" \"" + lab + "\"" +
         Format_IO::Write("(5i3)", r.irdim, r.irtype, r.nstar, r.nkvec, r.nop));
    std::string kl;
    const std::size_t nk = 16 * static_cast<std::size_t>(r.nkvec);
    for (std::size_t e = 0; e < nk; ++e) {
      kl += Format_IO::Write("(i3)", static_cast<int>(Tables.Kvec_Store[r.kvec_position + e]));
      // Sixteen numbers belong to an arm and a line holds 24. Two arms give lines of 24 and 8
      // numbers; three arms give two full lines, and the joint condition prevents an empty third.
      if ((e + 1) % 24 == 0 || e + 1 == nk) {
        line(kl);
        kl.clear();
      }
    }
    for (int q = 1; q <= r.nop; ++q) {
      Operator_Matrix op{};
      pir_data_unpack_operatormatrix(i, q, op);
      std::string ol;
      for (const auto& row : op)
        for (int x : row) ol += Format_IO::Write("(i4)", x);
      line(ol);
      // The extra line is present exactly for records that are not kspecial, so whoever reads the
      // file must know that property from the k vectors before reaching the operators.
      if (!r.kspecial) {
        const Rational_Vector& t = r.tshift[static_cast<std::size_t>(q - 1)];
        line(Format_IO::Write("(4i3)", t[0], t[1], t[2], t[3]));
      }
      std::vector<double> m;
      irr_data_unpack_irmatrix_pointoperator(i, q, m);
      std::string text;
      for (double x : m) {
        if (std::fabs(x) < 0.0001)
          text += " 0";
        else if (std::fabs(x - 1.0) < 0.0001)
          text += " 1";
        else if (std::fabs(x + 1.0) < 0.0001)
          text += " -1";
        else {
          // Five decimals keep a value well within the 0.0001 by which pir_data_constant
          // recognises a constant. The padding of the format is removed because a single blank
          // separates the entries.
          std::string f = Format_IO::Write("(f10.5)", x);
          f.erase(0, f.find_first_not_of(' '));
          text += " " + f;
        }
      }
      // Lines of at most 80 characters broken at blanks, each beginning
      // with its blank.
      std::size_t from = 0;
      while (from < text.size()) {
        std::size_t to = text.size();
        if (to - from > 80) {
          // The search starts at from + 80, so a piece is at most 80 long and the next one starts
          // at the blank found. If the sole blank is the one at `from`, the piece is cut at 80,
          // which keeps the loop moving.
          to = text.rfind(' ', from + 80);
          if (to == std::string::npos || to <= from) to = from + 80;
        }
        line(text.substr(from, to - from));
        from = to;
      }
    }
  }
  File_Units::Close(unit);
  return true;
}

namespace {

// The group of the dialog's text: generators separated by ";" when the
// text holds a ",", otherwise a number or a symbol.
bool Build_Group(const std::string& text, ORBX_Space_Groups::SpaceGroup_Record& group) {
  // The symmetry module reports through shared error state. It is cleared before the call so that
  // an old fault is not taken for this one, read into `ok`, and cleared again so that a failure is
  // told by the return value alone.
  ORBX_Space_Groups::Reset_Symmetry_Error();
  if (text.find(',') != std::string::npos) {
    std::vector<std::string> pieces;
    std::size_t from = 0;
    for (;;) {
      const std::size_t at = text.find(';', from);
      std::string piece =
          text.substr(from, at == std::string::npos ? std::string::npos : at - from);
      // Blanks around a generator are dropped: "-x,-y,z ; x,y,z+1/2" gives the two pieces
      // "-x,-y,z" and "x,y,z+1/2".
      piece.erase(0, piece.find_first_not_of(' '));
      while (!piece.empty() && piece.back() == ' ') piece.pop_back();
      pieces.push_back(piece);
      if (at == std::string::npos) break;
      from = at + 1;
    }
    ORBX_Space_Groups::Set_SpaceGroup(text, group, std::span<const std::string>(pieces),
                                      static_cast<int>(pieces.size()), "gen");
  } else {
    ORBX_Space_Groups::Set_SpaceGroup(text, group);
  }
  const bool ok = !ORBX_Space_Groups::Symmetry_Error && !group.Operators.empty();
  ORBX_Space_Groups::Reset_Symmetry_Error();
  return ok;
}

std::string Trimmed(std::string t) {
  while (!t.empty() && t.back() == ' ') t.pop_back();
  t.erase(0, t.find_first_not_of(' '));
  return t;
}

// A rational value on the grid of 1/24.
int Twenty_Fourths(double x) { return static_cast<int>(std::lround(24.0 * x)); }

}  // namespace

// The parameters (alpha, beta, gamma) of record i's first k-vector form
// for k, solved from all three components, and whether the form then
// equals k modulo the reciprocal lattice of the record's centring.
bool Record_At_K(int i, const std::array<double, 3>& k, Kparams& p) {
  // The form is linear in its parameters, so its value at zero and at three unit steps describes
  // it fully: `fixed` is the constant part and col[q] the change of k per unit of parameter q.
  const std::array<double, 3> fixed = Decode_Kvector(i, 1, {0, 0, 0}, true);
  std::array<std::array<double, 3>, 3> col{};
  for (std::size_t q = 0; q < 3; ++q) {
    Kparams unit{};
    unit[q] = 1.0;
    const std::array<double, 3> kq = Decode_Kvector(i, 1, unit, true);
    for (std::size_t j = 0; j < 3; ++j) col[q][j] = kq[j] - fixed[j];
  }
  const Centring* centring = Centring_Of(Tables.Records[static_cast<std::size_t>(i)]);
  if (!centring) return false;
  // The parameters of k less a whole vector L (tried from L = 0 on, so
  // that a k off the zone still finds its parameters on a diagonal form).
  auto at_shift = [&](const std::array<double, 3>& shift) {
    // Clearing p for each trial keeps values of a failed shift out of the next one. After a false
    // return p has no meaning.
    p = {};
    std::array<double, 3> rhs{};
    for (std::size_t j = 0; j < 3; ++j) rhs[j] = k[j] - shift[j] - fixed[j];
    // The parameters by least squares over the columns that move k (the
    // normal equations, solved by elimination): exact for a k of the form.
    std::vector<std::size_t> used;
    // A parameter that does not move k would make the equations singular; it is left out and stays
    // 0. At a fixed point none remain, the solving loops do nothing, and the comparison below
    // decides.
    for (std::size_t q = 0; q < 3; ++q)
      if (col[q][0] * col[q][0] + col[q][1] * col[q][1] + col[q][2] * col[q][2] > 0.0) used.push_back(q);
    const std::size_t n = used.size();
    std::array<std::array<double, 4>, 3> a{};
    for (std::size_t r = 0; r < n; ++r) {
      for (std::size_t c = 0; c < n; ++c)
        for (std::size_t j = 0; j < 3; ++j) a[r][c] += col[used[r]][j] * col[used[c]][j];
      // For a line (a, a, 0) and k = (0.3, 0.3, 0) the single equation is 2a = 0.6, so a = 0.3.
      // For k = (0.3, 0.1, 0) it gives a = 0.2, and the comparison below finds a difference of 0.2
      // in all.
      for (std::size_t j = 0; j < 3; ++j) a[r][3] += col[used[r]][j] * rhs[j];
    }
    for (std::size_t c = 0; c < n; ++c) {
      std::size_t best = c;
      for (std::size_t r = c + 1; r < n; ++r)
        if (std::fabs(a[r][c]) > std::fabs(a[best][c])) best = r;
      // The largest remaining element is taken as pivot. Rows above it are eliminated too, so the
      // parameters follow by plain division without back substitution.
      std::swap(a[c], a[best]);
      if (std::fabs(a[c][c]) < 1e-12) return false;
      for (std::size_t r = 0; r < n; ++r) {
        if (r == c) continue;
        const double f = a[r][c] / a[c][c];
        for (std::size_t e = 0; e < 4; ++e) a[r][e] -= f * a[c][e];
      }
    }
    for (std::size_t r = 0; r < n; ++r) p[used[r]] = a[r][3] / a[r][r];
    // Least squares gives an answer even for a k that is not on the form, so the form is evaluated
    // again and compared with k.
    const std::array<double, 3> kd = Decode_Kvector(i, 1, p, true);
    // The difference is a vector of the reciprocal lattice: whole, and whole
    // on the centring translations.
    std::array<double, 3> g{};
    double diff = 0.0;
    for (std::size_t j = 0; j < 3; ++j) {
      g[j] = std::round(k[j] - kd[j]);
      diff += std::fabs(k[j] - kd[j] - g[j]);
    }
    if (diff > static_cast<double>(0.001f)) return false;
    for (const auto& v : centring->primitive) {
      // A whole g is not enough in a centred lattice. For C, g = (1, 0, 0) gives 1/2 on the
      // translation (1/2, -1/2, 0) and is refused, while (1, 1, 0) gives 0 and 1 and passes.
      const double gt = (g[0] * v[0] + g[1] * v[1] + g[2] * v[2]) / centring->d;
      if (std::fabs(gt - std::round(gt)) > 1e-6) return false;
    }
    return true;
  };
  // The first shift that fits sets the parameters. On the line (a, a, 0) of a P lattice, k = (0.3,
  // 1.3, 0) fails unshifted with a = 0.8 but fits with the shift (0, 1, 0) and a = 0.3.
  for (const double x : {0.0, 1.0, -1.0})
    for (const double y : {0.0, 1.0, -1.0})
      for (const double z : {0.0, 1.0, -1.0})
        if (at_shift({x, y, z})) return true;
  return false;
}

// The number of free parameters of record i's first k-vector form.
int Free_Parameters(int i) {
  const std::array<double, 3> fixed = Decode_Kvector(i, 1, {0, 0, 0}, true);
  int n = 0;
  for (std::size_t q = 0; q < 3; ++q) {
    Kparams unit{};
    unit[q] = 1.0;
    const std::array<double, 3> kq = Decode_Kvector(i, 1, unit, true);
    bool moves = false;
    // A parameter counts as soon as it moves one component of k: (a, 1/2, 0) has one, a fixed
    // point none.
    for (std::size_t j = 0; j < 3; ++j) moves = moves || std::fabs(kq[j] - fixed[j]) > 1e-9;
    n += moves ? 1 : 0;
  }
  return n;
}


bool Write_Pir_Irreps(std::vector<std::string>& lines, std::optional<std::string_view> directory,
                      std::string_view group_text, const std::array<float, 3>& k, bool& loaded) {
  Reset_Pir_Error();
  if (!loaded) {
    if (!pir_data_read(directory)) return false;
    // The flag is set after a successful read, so a failed read is tried again at the next call.
    loaded = true;
  }
  std::string text(group_text);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  if (text.find_first_not_of(' ') == std::string::npos) return Fail("No space group is given");
  // The group is the one built from the text, in its own setting; the data
  // base holds the irreps of the standard setting of its number, which are
  // carried to this setting.
  ORBX_Space_Groups::SpaceGroup_Record group;
  // A text that gives no group becomes number 0 and is refused by the range test that follows.
  const int number = Build_Group(text, group) ? group.Group_Number : 0;
  if (number < 1 || number > 230) return Fail("The space group " + text + " is not one of the 230 standard groups");
  const auto range = Tables.Group_Records[static_cast<std::size_t>(number)];
  if (range[0] == 0) return Fail("The data base " + Tables.File_Name + " holds no record of group " + std::to_string(number));
  Setting_Change change;
  // The first record of the group stands for its setting here and in the search over operators
  // below.
  if (!Find_Setting_Change(group, range[0], change))
    return Fail("The setting of " + text + " is not carried onto the standard setting of group " +
                std::to_string(number) + " of the data base");
  ORBX_Propagation_Vectors::Kvector_Group kg;
  ORBX_Propagation_Vectors::Calc_Kvector_Group(k, group, kg);
  struct Selected {
    int record;
    Kparams p;
  };
  // k in the standard setting: k.x' = k_std.(P x' + p) up to a constant.
  // The data base holds one arm of each star; another arm is reached by
  // following the change with an operator of the group, which carries the
  // group onto itself and the arm held onto k.
  std::vector<Selected> sel;
  const int stored_ops = Tables.Records[static_cast<std::size_t>(range[0])].nop;
  for (int h = 1; h <= stored_ops && sel.empty(); ++h) {
    Setting_Change after;
    if (!Followed_By_Operator(change, range[0], h, after)) return false;
    std::array<double, 3> k_std{};
    for (std::size_t j = 0; j < 3; ++j)
      for (std::size_t i = 0; i < 3; ++i)
        k_std[j] += after.P_Inverse[i][j] * static_cast<double>(k[i]);
    for (int i = range[0]; i <= range[1]; ++i) {
      const Pir_Record& r = Tables.Records[static_cast<std::size_t>(i)];
      // The number of arms does not depend on the setting, so it can be compared directly, and it
      // rules out records whose form merely passes through this k.
      if (r.sgnumber != number || r.nstar != kg.Num_Arms) continue;
      Kparams p{};
      if (Record_At_K(i, k_std, p)) sel.push_back({i, p});
    }
    // A k held as a point and lying on a line or plane of the same little
    // co-group (the zone centre of P 1 on its general point, a point of a
    // twofold axis on the axis) takes the records of the fewest parameters.
    int fewest = 3;
    for (const Selected& s : sel) fewest = std::min(fewest, Free_Parameters(s.record));
    std::erase_if(sel, [&](const Selected& s) { return Free_Parameters(s.record) > fewest; });
    // The change that reached the stored arm replaces the original one. The operators written
    // below must be carried by this same change, or their texts would not belong to the matrices.
    if (!sel.empty()) change = after;
  }
  const auto& pm = change.P;
  const auto& pinv = change.P_Inverse;
  if (sel.empty())
    return Fail("The data base holds no irreps of group " + std::to_string(number) + " at k = (" +
                Format_IO::Write("(3f8.4)", k[0], k[1], k[2]) + ")");
  if (sel.size() > 24) return Fail("More than 24 irreps of group " + std::to_string(number) + " at this k");
  // The operators of the user's setting, x' -> W' x' + t', from the stored
  // {W | t}: W' = P^-1 W P, t' = P^-1 (W p + t - p), brought into [0, 1) by
  // a whole vector n; its matrix is that of {W | t - P n}.
  const int nop = Tables.Records[static_cast<std::size_t>(sel[0].record)].nop;
  std::vector<std::string> op_text(static_cast<std::size_t>(nop));
  std::vector<std::vector<std::vector<double>>> mats(sel.size(), std::vector<std::vector<double>>(static_cast<std::size_t>(nop)));
  for (std::size_t g = 0; g < sel.size(); ++g)
    for (int m = 1; m <= nop; ++m) {
      Operator_Matrix op{};
      if (!pir_data_unpack_operatormatrix(sel[g].record, m, op)) return false;
      std::array<std::array<double, 3>, 3> w{};
      std::array<double, 3> t{}, shifted{};
      for (std::size_t i = 0; i < 3; ++i) {
        for (std::size_t j = 0; j < 3; ++j) w[i][j] = op[i][j] / op[3][3];
        t[i] = static_cast<double>(op[i][3]) / op[3][3];
      }
      for (std::size_t i = 0; i < 3; ++i) {
        // Here W p + t - p is formed, the translation seen from the shifted origin; P^-1 is
        // applied to it further down.
        shifted[i] = t[i] - change.p[i];
        for (std::size_t j = 0; j < 3; ++j) shifted[i] += w[i][j] * change.p[j];
      }
      ORBX_Space_Groups::Int_Matrix3 rot{};
      ORBX_Space_Groups::Real_Vector3 tr{};
      std::array<double, 3> whole{};
      for (std::size_t i = 0; i < 3; ++i) {
        double ti = 0.0;
        for (std::size_t j = 0; j < 3; ++j) {
          double wij = 0.0;
          for (std::size_t a = 0; a < 3; ++a)
            for (std::size_t b = 0; b < 3; ++b) wij += pinv[i][a] * w[a][b] * pm[b][j];
          // The product of real matrices is whole up to rounding error, so it is rounded; a plain
          // cast could turn 0.9999999 into 0.
          rot[i][j] = static_cast<int>(std::lround(wij));
          ti += pinv[i][j] * shifted[j];
        }
        // Rounding to 24ths comes before the floor, so that a value just below 1 is not left as a
        // translation of nearly 1. For -1/4, t24 is -6, the whole part -1 and the translation
        // written 18/24 = 0.75.
        const int t24 = Twenty_Fourths(ti);
        whole[i] = std::floor(t24 / 24.0);
        tr[i] = static_cast<float>((t24 - 24 * static_cast<int>(whole[i])) / 24.0);
      }
      // The text is set anew for each irrep, while one text later heads the matrices of all of
      // them: the records of a group must list their operators in the same order.
      op_text[static_cast<std::size_t>(m - 1)] = ORBX_Space_Groups::Operator_To_Text(rot, tr);
      Operator_Matrix standard{};
      for (std::size_t i = 0; i < 3; ++i) {
        for (std::size_t j = 0; j < 3; ++j) standard[i][j] = 24 * static_cast<int>(w[i][j]);
        const double pn = pm[i][0] * whole[0] + pm[i][1] * whole[1] + pm[i][2] * whole[2];
        // The whole vector removed from the written translation is removed here as well, carried
        // to the standard setting by P. Without it the matrix would differ from that of the
        // written operator by the phase of P n.
        standard[i][3] = Twenty_Fourths(t[i] - pn);
      }
      standard[3][3] = 24;
      if (!pir_data_get_irmatrix(sel[g].record, sel[g].p, standard,
                                 mats[g][static_cast<std::size_t>(m - 1)]))
        return false;
    }
  // The block is built apart from `lines`, because a matrix line that proves too long can still
  // end the routine halfway.
  std::vector<std::string> out;
  out.push_back("! Put the number of operators, irreps and dimensions of each irrep   " + text);
  // The setting of the operators below, origin choice included, and the
  // change from the data base's standard setting when there is one.
  std::string setting = "! Operators of the setting " + Trimmed(group.HM_Symbol) +
                        " (Hall symbol " + Trimmed(group.Hall_Symbol) + ")";
  const std::string choice = Trimmed(group.Setting_Choice);
  if (choice == "1" || choice == "2") setting += ", origin choice " + choice;
  if (!change.identity) {
    ORBX_Space_Groups::Real_Matrix3 fm{};
    ORBX_Space_Groups::Real_Vector3 fp{};
    for (std::size_t i = 0; i < 3; ++i) {
      fp[i] = static_cast<float>(change.p[i]);
      for (std::size_t j = 0; j < 3; ++j) fm[i][j] = static_cast<float>(pm[i][j]);
    }
    std::string t;
    ORBX_Space_Groups::Real_Operator_Text(fm, fp, t);
    setting += "; carried from the standard setting of the data base, x(standard) = " + Trimmed(t);
  }
  out.push_back(setting);
  // The head gives the number of operators, the number of irreps and then the dimensions: 8
  // operators with irreps of dimension 1 and 2 end it with 8, 2, 1, 2.
  std::string head = "FULL_GROUP_IR " + Format_IO::Write("(2i4)", nop, static_cast<int>(sel.size()));
  for (const Selected& s : sel) head += Format_IO::Write("(i3)", Tables.Records[static_cast<std::size_t>(s.record)].irdim);
  out.push_back(head);
  for (int f = 0; f < nop; ++f) {
    out.push_back("SG_SYMM: " + op_text[static_cast<std::size_t>(f)]);
    for (std::size_t g = 0; g < sel.size(); ++g) {
      const std::vector<double>& m = mats[g][static_cast<std::size_t>(f)];
      bool integral = true;
      // A matrix is written wholly as integers or wholly as decimals; a single fractional entry
      // puts the entire line into the wide format.
      for (double x : m) integral = integral && std::fabs(x - std::round(x)) <= ORBX_Numerics::Comparison_Tolerance;
      std::string l = "IRREPR#" + std::to_string(g + 1) + "  ";
      // An integer takes 3 characters and a decimal 10, after a start of 10 for irreps 1 to 9.
      // Within 2530 characters a decimal matrix fits up to dimension 15 (2260) but not 16 (2570),
      // an integer one up to 28 (2362) but not 29 (2533).
      for (double x : m) l += integral ? Format_IO::Write("(i3)", static_cast<int>(std::lround(x))) : Format_IO::Write("(f10.5)", x);
      // Quendal keeps 2530 characters of a line: a longer matrix line
      // would be cut and refused there, so no block is written.
      if (l.size() > Quendal_Line_Length)
        return Fail("The irrep " + Trimmed(Tables.Records[static_cast<std::size_t>(sel[g].record)].irlabel) +
                    " of group " + std::to_string(number) + " (dimension " +
                    std::to_string(Tables.Records[static_cast<std::size_t>(sel[g].record)].irdim) +
                    ") needs matrix lines longer than the " + std::to_string(Quendal_Line_Length) +
                    " characters that Quendal reads");
      out.push_back(l);
    }
  }
  // The caller's lines are touched here for the first time, after the last test that can fail.
  lines.insert(lines.end(), out.begin(), out.end());
  return true;
}

}  // namespace Pir_Data
