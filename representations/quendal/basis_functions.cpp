// Basis functions of the irreps contained in GAMMA by projection operators
// applied to unit vectors on the first atom of a site, their normalisation
// to readable numbers with the non-integer magnitudes as named constants,
// their listing and the head of their section in the block file.
#include <cmath>
#include <complex>

#include "quendal_analysis.h"
#include "quendal_analysis_internal.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/orbx_numerics.h"

namespace Quendal {

namespace {

namespace num = ORBX_Numerics;
constexpr double Two_Pi = 6.283185307179586;

void W(const std::string& s) { File_Units::Write_Line(Listing_Unit, s); }
void Z(const std::string& s) { File_Units::Write_Line(Block_Unit, s); }
void Term(const std::string& s) { File_Units::Write_Line(File_Units::Stdout_Unit, s); }
std::string I2(int n) { return Format_IO::Write("(i2)", n); }

bool Parts_Near_Integer(const std::vector<std::complex<float>>& f, bool imaginary, float scale = 1.0f) {
  std::vector<float> v;
  v.reserve(f.size());
  for (const auto& z : f) v.push_back(scale * (imaginary ? z.imag() : z.real()));
  return num::Vector_Near_Integer(v);
}

}  // namespace

void Normalise_Basis_Function(std::vector<std::complex<float>>& f, std::vector<float>& constants) {
  if (Parts_Near_Integer(f, false, 6.0f) && Parts_Near_Integer(f, true, 6.0f)) {
    float m = 0.0f;
    for (const auto& z : f) m = std::max({m, std::fabs(z.real()), std::fabs(z.imag())});
    for (const auto& z : f) {
      if (std::fabs(z.real()) > 0.02f) m = std::min(m, std::fabs(z.real()));
      if (std::fabs(z.imag()) > 0.02f) m = std::min(m, std::fabs(z.imag()));
    }
    if (m > 0.0f)
      for (auto& z : f) z /= m;
    return;
  }
  float s = 1.0f;
  for (const auto& z : f) {
    if (num::Real_Near_Integer(z.real())) s = std::max(s, std::fabs(z.real()));
    if (num::Real_Near_Integer(z.imag())) s = std::max(s, std::fabs(z.imag()));
  }
  if (s > 1.0f)
    for (auto& z : f) z /= s;
  for (int part = 0; part < 2; ++part)
    for (const auto& z : f) {
      const float x = part == 0 ? z.real() : z.imag();
      if (num::Real_Near_Integer(x)) continue;
      bool found = false;
      for (float c : constants)
        if (std::fabs(std::fabs(x) - c) < 0.001f) found = true;
      if (found) continue;
      // Fifty names at most: a further magnitude is written without one.
      if (static_cast<int>(constants.size()) >= Max_Real_Constants) {
        Term(" => Warning! more than " + std::to_string(Max_Real_Constants) +
             " real constants: further values have no name");
        continue;
      }
      constants.push_back(std::fabs(x));
    }
}

namespace {

// One line of BsV components of a block of atoms.
std::string Components(const std::vector<std::complex<float>>& f, bool imaginary, int j1, int j2) {
  const bool integral = Parts_Near_Integer(f, imaginary);
  std::string line;
  for (int j = j1; j <= j2; ++j) {
    line += "(";
    for (int c = 0; c < 3; ++c) {
      const auto& z = f[static_cast<std::size_t>(3 * (j - 1) + c)];
      const float x = imaginary ? z.imag() : z.real();
      line += integral ? Format_IO::Write("(i5)", Nint(x)) : Format_IO::Write("(f5.2)", x);
    }
    line += ") ";
  }
  return line;
}

// True when the candidate has a part outside the span of the orthonormal
// vectors above 1e-4 of its own size; that part, normalised, then joins
// them.
bool Adds_To_Span(const std::vector<std::complex<float>>& cand, int ncomp,
                  std::vector<std::vector<std::complex<double>>>& orthonormal) {
  std::vector<std::complex<double>> v(static_cast<std::size_t>(ncomp));
  double n0 = 0.0;
  for (std::size_t k = 0; k < v.size(); ++k) {
    v[k] = std::complex<double>(cand[k].real(), cand[k].imag());
    n0 += std::norm(v[k]);
  }
  for (int pass = 0; pass < 2; ++pass)
    for (const auto& e : orthonormal) {
      std::complex<double> c;
      for (std::size_t k = 0; k < v.size(); ++k) c += std::conj(e[k]) * v[k];
      for (std::size_t k = 0; k < v.size(); ++k) v[k] -= c * e[k];
    }
  double n = 0.0;
  for (const auto& z : v) n += std::norm(z);
  if (!(n > 1e-8 * n0)) return false;
  for (auto& z : v) z /= std::sqrt(n);
  orthonormal.push_back(std::move(v));
  return true;
}

// The leading rows of irrep nu that the projection takes.  Irreps of the
// whole group are block matrices, a block per arm of the star (or per pair
// of arms k, -k): only the rows of the first block give functions of k, the
// others those of the other arms, which the phases of k would misstate.
// That block is the least leading block of rows that the operators of G_k
// keep among themselves.  When k is not -k, the block joins the functions
// of k with those of -k in real form, as pairs of cosine and sine rows
// (i, i + h); G_k then commutes with the turn of each pair, and the complex
// rows (row i - i row i+h)/sqrt 2 give those of k alone.
struct Projected_Rows {
  int rows = 0;
  bool complex_rows = false;
};

Projected_Rows Rows_Of_K(const Analysis_Data& data, int nu) {
  const Little_Group_Store& st = data.Little_Group.Store;
  const int d = st.Irrep_Dimension[static_cast<std::size_t>(nu)];
  if (!data.Full_Group_Irreps) return {d, false};
  const bool opposite = ORBX_Propagation_Vectors::Kvector_Opposite_Equivalent(data.Kvec, data.Lattice_Letter);
  if (data.Kvector_Group.Num_Arms <= 1 && opposite) return {d, false};
  std::vector<int> gk;
  for (int g = 0; g < st.Gk_Count; ++g) {
    const Int_Matrix3& r = st.Gk_Rotation[static_cast<std::size_t>(g)];
    ORBX_Propagation_Vectors::Vector3 kr{};
    for (std::size_t j = 0; j < 3; ++j)
      for (std::size_t i = 0; i < 3; ++i) kr[j] += data.Kvec[i] * static_cast<float>(r[i][j]);
    if (ORBX_Propagation_Vectors::Kvector_Equivalent(kr, data.Kvec, data.Lattice_Letter)) gk.push_back(g);
  }
  auto entry = [&](int g, int r, int c) {
    const std::size_t e = static_cast<std::size_t>(r * d + c);
    return std::polar(static_cast<double>(st.Irrep_Modulus[static_cast<std::size_t>(nu)][static_cast<std::size_t>(g)][e]),
                      Two_Pi * static_cast<double>(st.Irrep_Phase[static_cast<std::size_t>(nu)][static_cast<std::size_t>(g)][e]));
  };
  for (int m = opposite ? 1 : 2; m <= d; m += opposite ? 1 : 2) {
    bool closed = true;
    for (int g : gk)
      for (int r = 0; r < d && closed; ++r)
        for (int c = 0; c < d && closed; ++c) closed = (r < m) == (c < m) || std::abs(entry(g, r, c)) < 1e-4;
    if (opposite) {
      if (closed) return {m, false};
      continue;
    }
    const int h = m / 2;
    for (int g : gk)
      for (int r = 0; r < h && closed; ++r)
        for (int c = 0; c < h && closed; ++c)
          closed = std::abs(entry(g, r, c) - entry(g, r + h, c + h)) < 1e-4 &&
                   std::abs(entry(g, r, c + h) + entry(g, r + h, c)) < 1e-4;
    if (closed) return {h, true};
  }
  return {d, false};
}

}  // namespace

std::vector<Irrep_Basis> Projection_Basis_Functions(const Analysis_Data& data, int s, const Site_Work& work,
                                                    const Decomposition& dec) {
  const Little_Group_Store& st = data.Little_Group.Store;
  const Site_Record& site = data.Site_Table[static_cast<std::size_t>(s)];
  const int na = static_cast<int>(site.Atoms.size());
  const int ncomp = 3 * na;
  std::vector<Irrep_Basis> result;
  num::Set_Comparison_Tolerance(Basis_Tolerance);
  W("");
  W(std::string(80, '-'));
  W("");
  W(" => Atomic components of the BASIS FUNCTIONS using PROJECTION OPERATORS: ");
  W("                    Calculation for SITE number: " + I2(s + 1));
  W("                (Only non-null functions are written) ");
  W("");
  bool atoms_listed = false;
  for (int nu = 0; nu < st.Irrep_Count; ++nu) {
    const int n_nu = dec.N_Nu[static_cast<std::size_t>(nu)];
    if (n_nu == 0) continue;
    const int d = st.Irrep_Dimension[static_cast<std::size_t>(nu)];
    num::Reset_Error_Maths();
    Irrep_Basis ib;
    ib.Irrep = nu;
    std::vector<std::vector<std::complex<double>>> orthonormal;
    bool overflow_told = false;
    const Projected_Rows pr = Rows_Of_K(data, nu);
    for (int r = 0; r < pr.rows; ++r)
      for (int c = 0; c < d; ++c)
        for (int alpha = 0; alpha < 3; ++alpha) {
          std::vector<std::complex<double>> pv(static_cast<std::size_t>(ncomp));
          for (int g = 0; g < st.Gk_Count; ++g) {
            const std::size_t ug = static_cast<std::size_t>(g);
            const std::size_t e = static_cast<std::size_t>(r * d + c);
            const float sum = work.Phase_Kr[ug][0] + st.Irrep_Phase[static_cast<std::size_t>(nu)][ug][e];
            const double phi = -Two_Pi * static_cast<double>(sum);
            std::complex<double> wv(static_cast<float>(std::cos(phi)), static_cast<float>(std::sin(phi)));
            float m = st.Irrep_Modulus[static_cast<std::size_t>(nu)][ug][e];
            if (pr.complex_rows) {
              // conj((D(r, c) - i D(r + h, c)) / sqrt 2), with the phase of k.
              const std::size_t e2 = static_cast<std::size_t>((r + pr.rows) * d + c);
              const auto& mo = st.Irrep_Modulus[static_cast<std::size_t>(nu)][ug];
              const auto& ph = st.Irrep_Phase[static_cast<std::size_t>(nu)][ug];
              const std::complex<double> z = std::polar(static_cast<double>(mo[e]), Two_Pi * static_cast<double>(ph[e])) +
                                             std::complex<double>(0.0, -1.0) * std::polar(static_cast<double>(mo[e2]), Two_Pi * static_cast<double>(ph[e2]));
              wv = std::conj(z) / std::sqrt(2.0) * std::polar(1.0, -Two_Pi * static_cast<double>(work.Phase_Kr[ug][0]));
              m = 1.0f;
            }
            const int a = work.Perm_Image[ug][0];
            for (int i = 0; i < 3; ++i) {
              const float vm = static_cast<float>(work.Vector_Rep[ug][static_cast<std::size_t>(i)][static_cast<std::size_t>(alpha)]) * m;
              pv[static_cast<std::size_t>(3 * a + i)] += static_cast<double>(vm) * wv;
            }
          }
          double n1 = 0.0, n2 = 0.0;
          std::vector<std::complex<float>> cand(static_cast<std::size_t>(3 * Max_Site_Atoms));
          for (int k = 0; k < ncomp; ++k) {
            const std::complex<double>& z = pv[static_cast<std::size_t>(k)];
            n1 += std::abs(z);
            n2 += std::fabs(z.imag());
            cand[static_cast<std::size_t>(k)] = std::complex<float>(static_cast<float>(z.real()), static_cast<float>(z.imag()));
          }
          if (!(n1 > 0.002)) continue;
          const int nbf = static_cast<int>(ib.Functions.size());
          // The dependency test is made on the candidate's part outside the
          // span of those kept, relative to its size: the candidates carry
          // the rounding of single-precision phases summed over all the
          // operators (a relative 1e-6 and more), far above the absolute
          // rank threshold of a general dependency test, which then keeps
          // dependent functions.
          const bool dependent = nbf > 0 && !Adds_To_Span(cand, ncomp, orthonormal);
          if (dependent) continue;
          if (nbf >= Max_Basis_Functions) {
            if (!overflow_told)
              Term(" => Warning! more than " + std::to_string(Max_Basis_Functions) +
                   " independent basis functions: the others are not kept");
            overflow_told = true;
            continue;
          }
          if (nbf == 0) Adds_To_Span(cand, ncomp, orthonormal);
          cand.resize(static_cast<std::size_t>(ncomp));
          ib.Functions.push_back(cand);
          ib.Is_Complex.push_back(n2 > 0.002);
        }
    for (auto& f : ib.Functions) Normalise_Basis_Function(f, ib.Real_Constants);
    const int nbf = static_cast<int>(ib.Functions.size());

    W("");
    W("   " + std::string(87, '+'));
    const std::string head = " => Basis functions of Representation IRrep(" + I2(nu + 1) + ") of dimension " + I2(d) +
                             " contained" + I2(n_nu) + " times in GAMMA";
    W(head);
    W("   " + std::string(87, '+'));
    W("");
    if (!atoms_listed) {
      Z("                 X       Y       Z           for site: " + I2(s + 1));
      for (const Site_Atom& a : site.Atoms)
        Z(" -> " + Padded(a.Name, 8) + ": " + Format_IO::Write("(3f8.4)", a.Pos[0], a.Pos[1], a.Pos[2]) + "  : " +
          Padded(a.Op_Label, 60));
      atoms_listed = true;
    }
    Z("");
    Z(head);
    Z("    Representation number    : " + I2(nu + 1) + " for Site: " + I2(s + 1));
    Z("    Number of basis functions: " + I2(nbf));
    if (!data.Full_Group_Irreps) {
      const int e = n_nu * d;
      if (nbf > e) {
        const std::string t = " => Warning! more basis functions than allowed! Look for linear dependencies ...";
        Term(t);
        W("");
        W(t);
        Z(t);
      } else if (nbf < e) {
        const std::string t = " => Warning! less basis functions than expected ... continue ...";
        Term(t);
        W("");
        W(t);
        Z(" => Warning! less basis functions than allowed! ");
      }
    }
    const int blocks = na == 0 ? 1 : (na + 3) / 4;
    for (int b = 0; b < blocks; ++b) {
      const int j1 = 4 * b + 1, j2 = std::min(4 * b + 4, na);
      std::string symm = "              SYMM  ", atoms = "              Atoms:    ";
      for (int j = j1; j <= j2; ++j) {
        symm += Trimmed(site.Atoms[static_cast<std::size_t>(j - 1)].Op_Text) + "   ";
        atoms += "  " + Padded(site.Atoms[static_cast<std::size_t>(j - 1)].Name, 8) + std::string(8, ' ');
      }
      W(symm);
      W(atoms);
      for (int n = 0; n < nbf; ++n) {
        const auto& f = ib.Functions[static_cast<std::size_t>(n)];
        W(" BsV(" + I2(n + 1) + "," + I2(j1) + ":" + I2(j2) + "):Re " + Components(f, false, j1, j2));
        if (ib.Is_Complex[static_cast<std::size_t>(n)]) W("               Im " + Components(f, true, j1, j2));
      }
      W(" ");
    }
    Fourier_Expressions(data, s, ib);
    result.push_back(std::move(ib));
  }
  W(std::string(80, '-'));
  return result;
}

}  // namespace Quendal
