// The representations of one site: how each operator of G_k permutes its
// atoms (images, returning vectors, phases), the vector and permutation
// characters, the decomposition of GAMMA and of the permutation
// representation into the irreps of G_k, the exchange multiplets, and the
// explanatory text that precedes the basis functions.
#include <algorithm>
#include <cmath>
#include <complex>

#include "quendal_analysis.h"
#include "quendal_analysis_internal.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/orbx_numerics.h"
#include "valence_harmonics/orbx_propagation_vectors.h"

namespace Quendal {

namespace {

namespace sg = ORBX_Space_Groups;
// Phases are kept in turns, not radians: 0.25 is a quarter turn, and this factor converts it for
// the sine and cosine.
constexpr double Two_Pi = 6.283185307179586;

void W(const std::string& s) { File_Units::Write_Line(Listing_Unit, s); }
void Term(const std::string& s) { File_Units::Write_Line(File_Units::Stdout_Unit, s); }
// Narrows the value to float before it is formatted, so the double sums below are printed with
// single precision.
std::string F(std::string_view fmt, double x) { return Format_IO::Write(fmt, static_cast<float>(x)); }
std::string I2(int n) { return Format_IO::Write("(i2)", n); }

// Writes the images, phases and returning vectors of operator i in rows of four atoms. Phase_Sign
// holds one sign per atom and not per operator, so this must run before Site_Calculations goes on
// to the next operator and overwrites the signs.
void Atom_Groups(const Analysis_Data& data, const Site_Work& w, int i, int na) {
  // The divisor just above 4 avoids an empty row after a full one: 4 atoms give 0.99998, cut to 0,
  // and so one group; 5 give 1.24997 and two groups.
  const int groups = 1 + static_cast<int>(na / 4.0001);
  for (int g = 0; g < groups; ++g) {
    const int a1 = 4 * g, a2 = std::min(na, 4 * g + 4);
    std::string atoms = g == 0 ? "       Atoms:" : std::string(11, ' ');
    for (int a = a1; a < a2; ++a) {
      const int img = w.Perm_Image[static_cast<std::size_t>(i)][static_cast<std::size_t>(a)] + 1;
      // The widths keep the columns in line. The heading has 13 characters and the first field 11;
      // a later row starts with 11 blanks and a field of 13, so both end at column 24. The
      // following atoms take 16 each, as do the phase and vector rows.
      atoms += Format_IO::Write(a == a1 ? (g == 0 ? "(i11)" : "(i13)") : "(i16)", img);
    }
    W(atoms);
    std::string phase = "       Phase:";
    // For k equivalent to -k the phase factors are +1 or -1, so a sign is enough; otherwise k.R is
    // written in turns.
    if (data.K_Equiv_Minus_K) {
      phase += std::string(10, ' ');
      for (int a = a1; a < a2; ++a) {
        if (a > a1) phase += std::string(15, ' ');
        phase += w.Phase_Sign[static_cast<std::size_t>(a)];
      }
    } else {
      for (int a = a1; a < a2; ++a)
        phase += F("(f13.4)", w.Phase_Kr[static_cast<std::size_t>(i)][static_cast<std::size_t>(a)]) + "   ";
    }
    W(phase);
    std::string vec = "      Vector:";
    for (int a = a1; a < a2; ++a) {
      const Real_Vector3& r = w.Returning_Vector[static_cast<std::size_t>(i)][static_cast<std::size_t>(a)];
      vec += "    " + Format_IO::Write("(3f4.1)", r[0], r[1], r[2]);
    }
    W(vec);
  }
}

// The terms " + N Irep_k( j)" of the non-zero counts, the first "+" blank.
std::string Decomposition_Text(const std::vector<int>& counts) {
  // Counts 1, 0, 2 give "1 Irep_k( 1) + 2 Irep_k( 3)" after the leading blanks. If no count
  // differs from zero the text stays blank, and callers that trim it get an empty string, which
  // the exchange listing uses as its test.
  std::string t = " ";
  for (std::size_t j = 0; j < counts.size(); ++j)
    if (counts[j] != 0) {
      const std::string term = " +" + I2(counts[j]) + " Irep_k(" + I2(static_cast<int>(j) + 1) + ")";
      t = Right_Trimmed(t) + term;
      if (t.size() < 2) t = " " + term;
    }
  if (t.size() >= 2) t[1] = ' ';
  return t;
}

// Re(c)/n rounded, with the warnings of a count that is no integer or not real.
int Count_Of(std::complex<double> c, double n, const std::string& what) {
  // The warnings go to the terminal only and do not stop the calculation: the rounded real part is
  // returned even when the sum is off. The divisor n must not be zero.
  const double re = c.real() / n, im = c.imag() / n;
  if (!ORBX_Numerics::Real_Near_Integer(static_cast<float>(re)))
    Term(" => Warning! Non-integer N_nu" + what + "! ->" + F("(f8.5)", re));
  if (std::fabs(im) > 0.0002) Term(" => Warning! Imaginary N_nu" + what + "! ->" + F("(f8.5)", im));
  return Nint(re);
}

// What the decomposition takes of each irrep j.  By Frobenius'
// reciprocity an irrep of the full group induced from the irrep sigma of
// G_k is contained in the representation of the star as often as sigma in
// GAMMA (of k) on G_k, so the sum runs over the operators that keep k (all
// of them for the irreps of G_k), and psi_j is the character of sigma:
// - the trace of the leading block of the irrep, the block of the arm k
//   (its size is that of the irrep over the arms of the star, or twice it
//   for a real irrep of the data base that holds the arms k and -k as one);
// - when that block is a complex irrep joined with its conjugate,
//   [[A, -B], [B, A]] (it commutes with [[0, -1], [1, 0]]), sigma is A - iB
//   in the phase convention of GAMMA, and tr A - i tr B its character; for
//   k equivalent to -k a sigma whose character is real is pseudo-real,
//   joined with itself, and the divisor is 2.
// The count is Re(sum over G_k of GAMMA conj(psi)) / (|G_k| divisor).
struct Decomposition_Characters {
  // True for the operators that keep k, numbered as in the store. For irreps of G_k itself they
  // are all true.
  std::vector<bool> In_Gk;  // [operator]
  // The number of true entries in In_Gk, which is the order of the group that the sums run over.
  int Gk_Size = 0;
  // Filled for every operator so that the indices match the store, but the values count only where
  // In_Gk is true; Decompose_Representations replaces the others by zero.
  std::vector<std::vector<std::complex<double>>> Psi;  // [irrep][operator]
  // 2 for an irrep that holds a pseudo-real sigma twice, else 1. It multiplies Gk_Size in the
  // count.
  std::vector<double> Divisor;
};

// Works in three steps for each irrep: find the leading block that belongs to the arm k, test
// whether it is a complex irrep joined with its conjugate, then form the character by the rule
// that fits. In_Gk must be complete before this, as the block tests look only at operators that
// keep k.
Decomposition_Characters Characters_For_Decomposition(const Analysis_Data& data) {
  const Little_Group_Store& st = data.Little_Group.Store;
  const int n = st.Gk_Count, nir = st.Irrep_Count;
  const Real_Vector3& k = data.Kvec;
  Decomposition_Characters dc;
  for (int g = 0; g < n; ++g) {
    const Int_Matrix3& r = st.Gk_Rotation[static_cast<std::size_t>(g)];
    ORBX_Propagation_Vectors::Vector3 kr{};
    // k is multiplied from the left as a row vector, kR. The result is compared with k modulo the
    // reciprocal lattice of the given centring, so kR need not equal k exactly.
    for (std::size_t j = 0; j < 3; ++j) kr[j] = k[0] * r[0][j] + k[1] * r[1][j] + k[2] * r[2][j];
    const bool keeps = !data.Full_Group_Irreps || ORBX_Propagation_Vectors::Kvector_Equivalent(
                                                      kr, {k[0], k[1], k[2]}, data.Lattice_Letter);
    dc.In_Gk.push_back(keeps);
    dc.Gk_Size += keeps ? 1 : 0;
  }
  // At least 1, since the dimensions are divided by it below.
  const int arms = data.Full_Group_Irreps ? std::max(1, data.Kvector_Group.Num_Arms) : 1;
  for (int j = 0; j < nir; ++j) {
    const auto ju = static_cast<std::size_t>(j);
    const int d = st.Irrep_Dimension[ju];
    // The matrices are stored row by row as modulus and phase: for d = 3, element (1,2) counted
    // from 0 is entry 5.
    auto element = [&](int g, int r, int c) {
      const std::size_t a = static_cast<std::size_t>(r * d + c), gu = static_cast<std::size_t>(g);
      return std::polar(static_cast<double>(st.Irrep_Modulus[ju][gu][a]),
                        Two_Pi * st.Irrep_Phase[ju][gu][a]);
    };
    // The leading block that no operator of G_k couples to the rest.
    int m = d;
    // The smaller block is tried first, and once it is accepted the last condition rejects the
    // larger one. With d = 8 and 4 arms the sizes are 2 and 4. With one arm both sizes are at
    // least d, so m stays d and the whole matrix is used.
    for (const int size : {d / arms, 2 * d / arms}) {
      if (size < 1 || size >= d || d % size != 0 || size >= m) continue;
      bool apart = true;
      for (int g = 0; g < n && apart; ++g) {
        if (!dc.In_Gk[static_cast<std::size_t>(g)]) continue;
        for (int r = 0; r < d && apart; ++r)
          for (int c = 0; c < d && apart; ++c)
            if ((r < size) != (c < size)) apart = std::abs(element(g, r, c)) < 1e-4;
      }
      if (apart) m = size;
    }
    // Joined with its conjugate: real, and of the form [[A, -B], [B, A]].
    const int h = m / 2;
    // An odd block cannot be made of two equal halves. One operator that breaks the pattern is
    // enough to refuse it, hence the flag in the loop conditions.
    bool joined = m % 2 == 0;
    for (int g = 0; g < n && joined; ++g) {
      if (!dc.In_Gk[static_cast<std::size_t>(g)]) continue;
      for (int r = 0; r < m && joined; ++r)
        for (int c = 0; c < m && joined; ++c) joined = std::fabs(element(g, r, c).imag()) < 1e-4;
      // Compares the two diagonal quarters, which must be equal, and the two others, which must be
      // opposite. Both are needed for the block to stand for A - iB.
      for (int r = 0; r < h && joined; ++r)
        for (int c = 0; c < h && joined; ++c)
          joined = std::abs(element(g, r, c) - element(g, r + h, c + h)) < 1e-4 &&
                   std::abs(element(g, r + h, c) + element(g, r, c + h)) < 1e-4;
    }
    std::vector<std::complex<double>> psi;
    bool real = true;
    for (int g = 0; g < n; ++g) {
      std::complex<double> x;
      if (joined) {
        // Takes A from the upper left quarter and B from the lower left one. For the quarter turn
        // [[0, -1], [1, 0]], A is 0 and B is 1, so the character is -i, where the plain trace
        // would give 0.
        for (int r = 0; r < h; ++r)
          x += std::complex<double>(element(g, r, r).real(), -element(g, r + h, r).real());
      } else {
        for (int r = 0; r < m; ++r) x += element(g, r, r);
      }
      // Operators that move k are left out, since their entries are not used and must not decide
      // whether sigma is real.
      if (dc.In_Gk[static_cast<std::size_t>(g)]) real = real && std::fabs(x.imag()) < 1e-4;
      psi.push_back(x);
    }
    dc.Psi.push_back(psi);
    // All three conditions are needed. A joined block with a complex character, or a k not
    // equivalent to -k, keeps the divisor 1. With divisor 2 a sigma found 4 times in GAMMA is
    // listed as 2 irreps.
    dc.Divisor.push_back(joined && real && data.K_Equiv_Minus_K ? 2.0 : 1.0);
  }
  return dc;
}

}  // namespace

// Fills w for site s, operator by operator, and lists each result at once.
// Decompose_Representations needs the characters left here, so this must be called first for the
// same site.
void Site_Calculations(const Analysis_Data& data, int s, Site_Work& w) {
  const Little_Group_Store& st = data.Little_Group.Store;
  const Site_Record& site = data.Site_Table[static_cast<std::size_t>(s)];
  const int n = st.Gk_Count;
  const int na = static_cast<int>(site.Atoms.size());
  // The tests of the site use the driver's tolerance whatever an earlier
  // site's basis functions set.
  ORBX_Numerics::Set_Comparison_Tolerance(Driver_Tolerance);
  // Clears what an earlier site left. The permutation characters are built by adding up, so they
  // have to start from zero.
  w = Site_Work{};
  w.Perm_Image.assign(static_cast<std::size_t>(n), std::vector<int>(static_cast<std::size_t>(na), 0));
  w.Returning_Vector.assign(static_cast<std::size_t>(n), std::vector<Real_Vector3>(static_cast<std::size_t>(na)));
  w.Phase_Kr.assign(static_cast<std::size_t>(n), std::vector<float>(static_cast<std::size_t>(na), 0.0f));
  w.Phase_Sign.assign(static_cast<std::size_t>(na), '+');
  w.Vector_Rep.resize(static_cast<std::size_t>(n));
  w.Char_Vector.assign(static_cast<std::size_t>(n), 0.0f);
  w.Char_Perm_Re.assign(static_cast<std::size_t>(n), 0.0f);
  w.Char_Perm_Im.assign(static_cast<std::size_t>(n), 0.0f);
  const Real_Vector3& k = data.Kvec;

  W("");
  W("");
  W("     CALCULATIONS FOR SITE :" + I2(s + 1));
  W("");
  W(std::string(80, '='));
  W("       Sym.Op.     Atoms Numbers, phases and returning Vectors");
  W("      Vector Rep.    Character(V)    Character(Perm)(r,i)  ChM ");
  W(std::string(80, '='));
  for (int i = 0; i < n; ++i) {
    const std::size_t ui = static_cast<std::size_t>(i);
    const Int_Matrix3& r = st.Gk_Rotation[ui];
    const Real_Vector3& t = st.Gk_Translation[ui];
    std::string symbol;
    sg::Rotation_H_Number_Text(r, symbol);
    sg::Reset_Symmetry_Error();
    // Axial vectors take the determinant as an extra factor. For the inversion the polar matrix
    // has the trace -3, while the axial one is the identity with trace 3.
    const int f = data.Polar_Vectors == 1 ? 1 : st.Gk_Rotation_Determinant[ui];
    Int_Matrix3& v = w.Vector_Rep[ui];
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b) v[a][b] = f * r[a][b];
    w.Char_Vector[ui] = static_cast<float>(v[0][0] + v[1][1] + v[2][2]);
    for (int a = 0; a < na; ++a) {
      const std::size_t ua = static_cast<std::size_t>(a);
      const Real_Vector3 xp = sg::Apply_Symmetry_Op(sg::Symmetry_Operator{r, t}, site.Atoms[ua].Pos);
      int j = -1;
      Real_Vector3 d{};
      // The first atom that differs from the image by a lattice translation is its image in the
      // list. The break leaves d as the vector belonging to that atom.
      for (int b = 0; b < na; ++b) {
        const Real_Vector3& xb = site.Atoms[static_cast<std::size_t>(b)].Pos;
        d = {xb[0] - xp[0], xb[1] - xp[1], xb[2] - xp[2]};
        if (sg::Is_Lattice_Translation(d, data.Lattice_Letter)) {
          j = b;
          break;
        }
      }
      if (j < 0) {
        const std::string line = " => Warning! no returning vector found for atom at: " +
                                 Format_IO::Write("(3f8.4)", xp[0], xp[1], xp[2]);
        Term(line);
        W(line);
        W(" subsequent calculations are wrong!!!");
        W(" => Check the list of atoms in your input file!");
        // With no match d still holds the difference to the last atom tried, so the last index is
        // the one that goes with it. The flag tells the caller that the results for this site
        // cannot be used.
        j = na - 1;
        w.Atom_Without_Image = true;
      }
      w.Perm_Image[ui][ua] = j;
      // The atom listed minus the transformed position, so adding it to the image of atom a gives
      // atom j.
      w.Returning_Vector[ui][ua] = d;
      const float phi = k[0] * d[0] + k[1] * d[1] + k[2] * d[2];
      w.Phase_Kr[ui][ua] = phi;
      if (data.K_Equiv_Minus_K) {
        // When 2k is a reciprocal lattice vector, k.R is a multiple of 1/2 and the cosine is +1 or
        // -1: phi = 0.5 gives -1. Rounding removes the error of the float coordinates.
        const int c = Nint(std::cos(Two_Pi * phi));
        if (c > 0) w.Phase_Sign[ua] = '+';
        if (c < 0) w.Phase_Sign[ua] = '-';
        // Only an atom sent onto itself, up to a lattice translation, has a diagonal element and
        // adds to the character; the others affect only Perm_Image and the phases.
        if (j == a) w.Char_Perm_Re[ui] += static_cast<float>(c);
      } else if (j == a) {
        w.Char_Perm_Re[ui] += static_cast<float>(std::cos(Two_Pi * phi));
        // The factor is exp(-2 pi i phi), hence the minus sign: phi = 0.25 adds 0 to the real and
        // -1 to the imaginary part. The irreps must follow the same phase convention for the
        // counts to be integers.
        w.Char_Perm_Im[ui] += static_cast<float>(-std::sin(Two_Pi * phi));
      }
    }
    W(" " + Padded(st.Gk_Name[ui], 10) + ": " + Padded(st.Gk_Operator_Text[ui], 30) + " : " + Padded(symbol, 30));
    Atom_Groups(data, w, i, na);
    W("      Vector Representation: " + sg::Operator_To_Text(v, Real_Vector3{}));
    const float cv = w.Char_Vector[ui], pr = w.Char_Perm_Re[ui], pi = w.Char_Perm_Im[ui];
    if (data.K_Equiv_Minus_K) {
      W("      Ch(V): " + F("(f4.1)", cv) + "  Chr(P): " + F("(f4.1)", pr) + "  Chr(T): " + F("(f4.1)", cv * pr));
    } else {
      // GAMMA is the product of the vector and permutation representations, so its character is
      // the product of theirs. Ch(V) is real and simply scales both parts.
      W("      Ch(V): " + F("(f6.3)", cv) + " Chr(P): " + F("(f6.3)", pr) + " Chi(P): " + F("(f6.3)", pi) +
        " Chr(T): " + F("(f6.3)", cv * pr) + " Chi(T): " + F("(f6.3)", cv * pi));
    }
    W(std::string(80, '-'));
  }
}

// Projects GAMMA and the permutation representation on each irrep and lists the counts. As an
// example, take one atom on an inversion centre with k = 0 and polar vectors: GAMMA has the
// characters 3 and -3, so the irrep (1, 1) has the count (3 - 3)/2 = 0 and (1, -1) has (3 + 3)/2 =
// 3.
void Decompose_Representations(const Analysis_Data& data, const Site_Work& w, Decomposition& dec) {
  const Little_Group_Store& st = data.Little_Group.Store;
  const int n = st.Gk_Count, nir = st.Irrep_Count;
  // The two arrays are read as real and imaginary part here, unlike the matrix elements, which are
  // in polar form. These characters serve the listing only; the counts use psi.
  auto chi = [&](int j, int g) {
    return std::complex<double>(st.Character_Modulus[static_cast<std::size_t>(j)][static_cast<std::size_t>(g)],
                                st.Character_Phase[static_cast<std::size_t>(j)][static_cast<std::size_t>(g)]);
  };
  auto chi_p = [&](int g) {
    return std::complex<double>(w.Char_Perm_Re[static_cast<std::size_t>(g)], w.Char_Perm_Im[static_cast<std::size_t>(g)]);
  };
  auto chi_v = [&](int g) { return static_cast<double>(w.Char_Vector[static_cast<std::size_t>(g)]); };
  ORBX_Numerics::Set_Comparison_Tolerance(Driver_Tolerance);
  const Decomposition_Characters dc = Characters_For_Decomposition(data);
  // Gives zero for operators that move k, so the sums below can run over the whole store and still
  // cover only G_k.
  auto psi = [&](int j, int g) {
    return dc.In_Gk[static_cast<std::size_t>(g)]
               ? dc.Psi[static_cast<std::size_t>(j)][static_cast<std::size_t>(g)]
               : std::complex<double>();
  };
  // The divisor has to match the operators left in the sum: Gk_Size and not Gk_Count.
  auto size = [&](int j) { return dc.Gk_Size * dc.Divisor[static_cast<std::size_t>(j)]; };
  dec.N_Nu.assign(static_cast<std::size_t>(nir), 0);
  dec.N_Nu_Perm.assign(static_cast<std::size_t>(nir), 0);
  for (int j = 0; j < nir; ++j) {
    std::complex<double> c, p;
    for (int g = 0; g < n; ++g) {
      c += chi_v(g) * chi_p(g) * std::conj(psi(j, g));
      p += chi_p(g) * std::conj(psi(j, g));
    }
    dec.N_Nu[static_cast<std::size_t>(j)] = Count_Of(c, size(j), "");
    dec.N_Nu_Perm[static_cast<std::size_t>(j)] = Count_Of(p, size(j), "(Perm)");
  }
  W("");
  W(" => Decomposition of the Magnetic/Mechanic representation:");
  W("");
  W(" -> Characters of GAMMA and IRreps:");
  W("");
  std::string heads;
  for (int g = 0; g < n; ++g) heads += "    G(" + I2(g + 1) + ")";
  W("  GAMMA   " + heads);
  std::string line(10, ' ');
  for (int g = 0; g < n; ++g) {
    const std::complex<double> x = chi_v(g) * chi_p(g);
    line += " " + F("(f4.1)", x.real()) + F("(f4.1)", x.imag());
  }
  W(line);
  for (int j = 0; j < nir; ++j) {
    W("");
    W("Irep_k(" + I2(j + 1) + ")" + heads);
    line = std::string(10, ' ');
    // The characters of the whole irrep for all operators of the store, so for full-group irreps
    // the counts cannot be checked by hand from these rows alone.
    for (int g = 0; g < n; ++g) line += " " + F("(f4.1)", chi(j, g).real()) + F("(f4.1)", chi(j, g).imag());
    W(line);
  }
  W("");
  W((data.Polar_Vectors == 1 ? " -> GAMMA(Mechanic):" : " -> GAMMA(Magnetic):") +
    Right_Trimmed(Decomposition_Text(dec.N_Nu)));
  W("  ");
  W(std::string(80, '-'));
  W("");
  W(" => Decomposition of the Permutational Representation:");
  W("");
  W(" -> GAMMA(Permutation):" + Right_Trimmed(Decomposition_Text(dec.N_Nu_Perm)));
  // Done for axial vectors only. Each irrep present in the permutation representation is
  // multiplied by the axial vector representation, and the product is decomposed like GAMMA.
  if (data.Polar_Vectors == 0) {
    W("");
    W(" => Exchange multiplets: ");
    bool any = false;
    for (int l = 0; l < nir; ++l) {
      if (dec.N_Nu_Perm[static_cast<std::size_t>(l)] == 0) continue;
      std::vector<int> mult(static_cast<std::size_t>(nir), 0);
      for (int i = 0; i < nir; ++i) {
        std::complex<double> e;
        // psi(l) times chi_v is the character of the product. For the group of the inversion with
        // k = 0, chi_v is 3 and 3, so l = (1, 1) contains itself (3 + 3)/2 = 3 times and (1, -1)
        // not at all.
        for (int g = 0; g < n; ++g) e += chi_v(g) * psi(l, g) * std::conj(psi(i, g));
        mult[static_cast<std::size_t>(i)] = Count_Of(e, size(i), " (In exchange Multiplets)");
      }
      const std::string text = Right_Trimmed(Decomposition_Text(mult));
      if (text.empty()) continue;
      W("");
      W("    Representation Irep_k(" + I2(l + 1) + ") x Axial:" + text);
      any = true;
    }
    if (!any) W("    No mixing of representations allowed for isotropic exchange   ");
  }
  W("  ");
  W(std::string(80, '-'));
}

// Writes the fixed text before the basis functions. Only the names of the atoms, the kind of
// vector and the closing lines on k depend on the data.
void Site_Explanation(const Analysis_Data& data, int s) {
  const bool polar = data.Polar_Vectors == 1;
  const std::string dashes = " " + std::string(124, '-');
  const std::string seven(7, ' ');
  const std::string v = polar ? "d(L,j)" : "m(L,j)";
  W(dashes);
  W(polar ? "                     General information relating the calculated basis functions with the displacement vectors"
          : "                     General information relating the calculated basis functions with the magnetic structure");
  W(dashes);
  W("       The fundamental hypothesis of the representational analysis is that the vectorial Fourier coefficients are ");
  W("       LINEAR COMBINATIONS of Basis Functions, in a simplified form: Sk(j) = Sum{n}{C(n).BsV(n,j)}");
  std::string names = "       The index 'j' labels the sublatices (j=1,2,...na) of the current site: ";
  for (const Site_Atom& a : data.Site_Table[static_cast<std::size_t>(s)].Atoms) names += Trimmed(a.Name) + " ";
  W(names);
  W("       The simplified notation for C(n) used below, is given by the symbols: u,v,w,p,q ....(may be complex!)");
  W("       The Fourier coefficients are written as: Sk(j) = u BsV(1,j)+ v BsV(2,j)+ w BsV(3,j)+ p BsV(4,j)+ q BsV(5,j)+ ...");
  W("       The atomic components of the basis functions BsV(n,j) are 3D constant vectors (may be complex) written as row matrices");
  W("       BsV(n,j) represents the basis vector 'n' attached to the atom 'j' ");
  W("       BsV(n,1:na) represents the basis vectors 'n' of the atoms 1 up to na (row of na 3D-vectors) ");
  W(polar ? "       The displacement vectors should be calculated from the Fourier coefficients using the general formula: "
          : "       The magnetic moments should be calculated from the Fourier coefficients using the general formula: ");
  W(seven);
  W("                                 " + v + " = Sum{k}{ Sk(j) exp[-2pi.i.k.R(L)] }");
  W(seven);
  W("       or for a single pair (k,-k)");
  W(seven);
  W("                                 " + v + " = Sk(j) exp{-2pi.i.k.R(L)} +  Sk*(j) exp{2pi.i.k.R(L)}");
  W(seven);
  W("       Where R(L) is the LATTICE translation giving the vector position of the cell labelled 'L':  R(L) = L1 a + L2 b + L3 c ");
  W(std::string(12, ' '));
  W("       If the lattice is CENTRED the expression of R(L) contains also fractional indices (L1,L2,L3) ");
  W("       The components of " + v + ", Sk(j) and BsV(n,j) are given with respect to a frame with unit vectors along a,b,c");
  W(seven);
  const Real_Vector3& k = data.Kvec;
  const std::string kt = F("(f8.5)", k[0]) + "," + F("(f8.5)", k[1]) + "," + F("(f8.5)", k[2]);
  if (data.K_Equiv_Minus_K) {
    W("       In the present case k = (" + kt + ") is equivalent to -k and all Sk(j) should be real");
    // The squared length is compared with a small limit, not with zero, to allow for rounding in
    // k. A half component gives at least 0.25, so it falls in the other branch.
    if (k[0] * k[0] + k[1] * k[1] + k[2] * k[2] < 0.001f) {
      W("       The magnetic moments are equal to the Fourier coefficients Sk(j):  m(L,j) = Sk(j) for all L  ");
    } else {
      // Components of 1/2 are written as integers by doubling: k = (0.5, 0, 0.5) gives the
      // exponent 1 L1 + 0 L2 + 1 L3, since exp(-2 pi i k.R) is then (-1) to the power 2k.R.
      auto m = [&](int c) { return Format_IO::Write("(i1)", Nint(2.0 * k[static_cast<std::size_t>(c)])); };
      W("       Up to a sign, the magnetic moments are identified to the Fourier coefficients Sk(j):  m(L,j) = Sk(j)(-1)^{" +
        m(0) + " L1 + " + m(1) + " L2 + " + m(2) + " L3 }");
    }
  } else {
    W("       We consider only the propagation vector pair (k,-k) with k = (" + kt + ")");
  }
}

}  // namespace Quendal
