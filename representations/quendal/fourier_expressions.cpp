// The Fourier coefficients Sk(j) of the atoms of a site as linear
// combinations of the basis functions of one irrep (coefficients u, v, w,
// ...; constants r0, r1, ... for non-integer factors), with the complex
// forms (a +- i b).(vector) and their phases, and the block of lines
// (SYMM, BASR, BASI) for a magnetic phase of the refinement control file.
#include <cmath>

#include "quendal_analysis.h"
#include "quendal_analysis_internal.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/orbx_numerics.h"
#include "text_math/orbx_text.h"

namespace Quendal {

namespace {

namespace num = ORBX_Numerics;

// Function n of the irrep gets the symbol at position n, which covers 36 functions; later ones get
// '?'. The letter i must stay out of this list, because Joined_Expression takes the first i of a
// line for the imaginary unit.
constexpr std::string_view Coefficient_Symbols = "uvwpqrabcdefglmnstUVWPQRABCDEFGLMNST";

void W(const std::string& s) { File_Units::Write_Line(Listing_Unit, s); }
void Z(const std::string& s) { File_Units::Write_Line(Block_Unit, s); }
std::string I2(int n) { return Format_IO::Write("(i2)", n); }
std::string Squeezed(std::string_view t) { return Right_Trimmed(ORBX_Text::Squeeze_Blanks(t)); }

std::size_t Trimmed_Length(const std::string& t) { return Right_Trimmed(t).size(); }

// Every term of t (split at its signs) contains name.
bool Terms_Contain(const std::string& t, const std::string& name) {
  const std::string s = Right_Trimmed(t);
  // A zero component can be divided by any constant, so it never prevents the factoring.
  if (Trimmed(s) == "0") return true;
  if (s.find_first_of("+-") == std::string::npos) return s.find(name) != std::string::npos;
  std::size_t from = 0;
  while (from < s.size()) {
    // The search starts one past the term's own sign, so that sign stays with its term:
    // "r0.u-r0.v" splits into "r0.u" and "-r0.v".
    std::size_t next = s.find_first_of("+-", from + 1);
    if (next == std::string::npos) next = s.size();
    const std::string term = s.substr(from, next - from);
    if (!Trimmed(term).empty() && term.find(name) == std::string::npos) return false;
    from = next;
  }
  return true;
}

std::string Without_Name(std::string t, const std::string& name) {
  // The name and the character after it, its point, are overwritten by as many blanks. The length
  // stays the same and the blanked place no longer matches, so the search can go on from p.
  for (std::size_t p = t.find(name); p != std::string::npos; p = t.find(name, p))
    t.replace(p, std::min(name.size() + 1, t.size() - p), std::string(std::min(name.size() + 1, t.size() - p), ' '));
  return Squeezed(t);
}

// The text of a component value in the real or imaginary pass.
struct Pass_Result {
  std::array<std::string, 3> text;
  // Sum of the lengths of the appended pieces, not a number of terms. It serves only to tell
  // whether this pass has any non-zero component.
  std::size_t terms = 0;
  std::string zk;
};

// Builds two forms of the same numbers for atom j (from 0): the symbolic sums for the listing and
// the BASR or BASI line for the block. With (1,0,-2) in the second function the sums receive "+v",
// nothing and "-2v", while the line receives the three integers. Zero components are still written
// there, so each function keeps its place.
Pass_Result Component_Pass(const Irrep_Basis& ib, int j, bool imaginary) {
  Pass_Result p;
  p.zk = imaginary ? "BASI " : "BASR ";
  const auto& constants = ib.Real_Constants;
  for (std::size_t n = 0; n < ib.Functions.size(); ++n) {
    const char sigma = n < Coefficient_Symbols.size() ? Coefficient_Symbols[n] : '?';
    std::array<float, 3> x{};
    for (int c = 0; c < 3; ++c) {
      const auto& z = ib.Functions[n][static_cast<std::size_t>(3 * j + c)];
      x[static_cast<std::size_t>(c)] = imaginary ? z.imag() : z.real();
    }
    auto append = [&](int c, const std::string& t) {
      p.text[static_cast<std::size_t>(c)] += t;
      p.terms += Trimmed_Length(t);
    };
    // The format is chosen for each function on this atom: one non-integer component puts all
    // three in decimals on the block line.
    if (num::Vector_Near_Integer(x)) {
      for (int c = 0; c < 3; ++c) {
        const int nc = Nint(x[static_cast<std::size_t>(c)]);
        if (nc == 0) continue;
        append(c, std::string(nc > 0 ? "+" : "-") + (std::abs(nc) != 1 ? Format_IO::Write("(i1)", std::abs(nc)) : "") + sigma);
      }
      p.zk += Format_IO::Write("(3i3)", Nint(x[0]), Nint(x[1]), Nint(x[2])) + " ";
    } else {
      for (int c = 0; c < 3; ++c) {
        const float v = x[static_cast<std::size_t>(c)];
        if (!(std::fabs(v) > 0.001f)) continue;
        std::string t = v > 0.0f ? "+" : "-";
        if (num::Real_Near_Integer(v)) {
          if (std::abs(Nint(v)) != 1) t += Format_IO::Write("(i1)", std::abs(Nint(v)));
        } else {
          // The constants are stored as magnitudes, so the sign is already in t and the match is
          // on the absolute value, within the 0.001 that Normalise_Basis_Function uses to collect
          // them. With r0 = 0.5 and symbol u, -0.5 becomes "-r0.u".
          for (std::size_t m = 0; m < constants.size(); ++m)
            if (std::fabs(std::fabs(v) - constants[m]) < 0.001f) {
              t += Constant_Name(static_cast<int>(m)) + ".";
              break;
            }
        }
        append(c, t + sigma);
      }
      p.zk += Format_IO::Write("(3f8.4)", x[0], x[1], x[2]) + " ";
    }
  }
  for (std::string& t : p.text) {
    if (!t.empty() && t[0] == '+') t[0] = ' ';
    // Null components become "0" only when another component is not null. A wholly null vector
    // keeps empty texts, and the caller leaves it out because terms is 0.
    if (p.terms >= 1 && Trimmed(t).empty()) t = "0";
  }
  p.zk = Right_Trimmed(p.zk);
  return p;
}

// The vector text of B with each component's sign turned.
std::string Negated(std::string b) {
  auto turn = [&](std::size_t pos) {
    if (pos >= b.size()) return;
    if (b[pos] == '-')
      b[pos] = ' ';
    else if (b[pos] != '0')
      b.insert(pos, "-");
  };
  // Worked from the last component to the first, since an inserted minus shifts all that follows
  // it. "u,-u,0" keeps its 0, then loses the second sign, then gains a leading minus.
  const std::size_t last = b.rfind(',');
  if (last != std::string::npos) turn(last + 1);
  const std::size_t first = b.find(',');
  if (first != std::string::npos && first != last) turn(first + 1);
  turn(0);
  return Squeezed(b);
}

// Steps of the joined expression: the complex forms, the spacing, the phase.
std::string Joined_Expression(std::string sk, const Irrep_Basis& ib) {
  // Looks for constant.(vector)+i constant.(vector). The offsets count on fixed neighbours: the
  // sign just before i, the closing parenthesis before that, and the final parenthesis at the end
  // of the line.
  const std::size_t p1 = sk.find('.'), p2 = sk.rfind('.'), pi = sk.find('i');
  if (p1 != std::string::npos && p2 != p1 && pi != std::string::npos && pi >= p1 + 3 && p2 > pi && sk.size() >= p2 + 3) {
    const std::string a = sk.substr(p1 + 2, pi - 2 - (p1 + 2));
    const std::string b = sk.substr(p2 + 2, sk.size() - 1 - (p2 + 2));
    const bool same = a == b;
    const bool opposite = !same && a == Negated(b);
    // Equal vectors give "(r0+i.r1).(u,0,0)"; when the second is the negative of the first, the
    // first is kept and the sign before i becomes minus.
    if (same || opposite) {
      std::string t = sk;
      for (std::size_t q = p1 + 1; q + 1 < pi && q < t.size(); ++q) t[q] = ' ';
      for (std::size_t q = p2 + 1; q + 1 < t.size(); ++q) t[q] = ' ';
      t[p1] = ' ';
      t[p2] = ' ';
      if (opposite && pi >= 1) t[pi - 1] = '-';
      t = Squeezed(t);
      const std::size_t colon = t.find(':');
      if (colon != std::string::npos) t.insert(colon + 1, " (");
      const std::size_t ii = t.find('i');
      if (ii != std::string::npos) t.insert(ii + 1, ".");
      sk = t + ".(" + a + ")";
    }
  }
  const std::size_t colon = sk.find(':');
  // A line joined above already has this blank and the point after i; the tests keep them from
  // being doubled.
  if (colon != std::string::npos && (colon + 1 >= sk.size() || sk[colon + 1] != ' ')) sk.insert(colon + 1, " ");
  const std::size_t ii = sk.find('i');
  if (ii != std::string::npos && (ii + 1 >= sk.size() || sk[ii + 1] != '.')) sk.insert(ii + 1, ".");
  // The text ").(" marks a joined line. Counting back from it in "(r0+i.r1).(", the second name is
  // at t-2, the sign at t-5 and the first name at t-7, which holds only while names have two
  // characters.
  const std::size_t t = sk.find(").(");
  if (t != std::string::npos && t >= 7) {
    auto value = [&](const std::string& name) {
      for (std::size_t m = 0; m < ib.Real_Constants.size(); ++m)
        if (Constant_Name(static_cast<int>(m)) == name) return ib.Real_Constants[m];
      return 0.0f;
    };
    const float a = value(sk.substr(t - 7, 2));
    const float b0 = value(sk.substr(t - 2, 2));
    const float y = sk[t - 5] == '-' ? -b0 : b0;
    // The phase in fractions of a turn: r0 = 0.5 and r1 = 0.8660254 give 60 degrees, written as
    // 0.1666667. Its sign goes into the text of the exponential and the number is written as a
    // magnitude.
    const float phi = std::atan2(y, a) * 0.15915494f;
    const std::string v = sk.substr(t + 2, 40);
    sk += " = " + v + (phi < 0.0f ? " . exp{-2.pi.i." : " . exp{ 2.pi.i.") + Format_IO::Write("(f10.7)", std::fabs(phi)) +
          "}";
  }
  return sk;
}

}  // namespace

// Ten names per letter: 0 is r0, 10 is p0, 23 is q3. From 50 on the names repeat. The callers rely
// on the fixed length of two characters.
std::string Constant_Name(int m) {
  static constexpr std::string_view letters = "rpqst";
  return std::string(1, letters[static_cast<std::size_t>(m / 10) % letters.size()]) + static_cast<char>('0' + m % 10);
}

std::string Factor_Common_Constant(const std::string& s1, const std::string& s2, const std::string& s3) {
  const std::string r = "(" + Right_Trimmed(s1) + "," + Right_Trimmed(s2) + "," + Right_Trimmed(s3) + ")";
  const std::size_t dot = r.find('.');
  if (dot == std::string::npos || dot < 2) return r;
  // Only the constant before the first point is tried as common factor. " r0.u", "-r0.u" and "0"
  // give "r0.(u,-u,0)"; a single term without r0 leaves the vector as it was.
  const std::string name = r.substr(dot - 2, 2);
  for (const std::string* s : {&s1, &s2, &s3})
    if (!Terms_Contain(*s, name)) return r;
  return name + ".(" + Without_Name(s1, name) + "," + Without_Name(s2, name) + "," + Without_Name(s3, name) + ")";
}

// Needs the functions already normalised, with their constants collected in Real_Constants, and
// three components per atom of the site.
void Fourier_Expressions(const Analysis_Data& data, int s, const Irrep_Basis& ib) {
  const Site_Record& site = data.Site_Table[static_cast<std::size_t>(s)];
  const int na = static_cast<int>(site.Atoms.size());
  const int nbf = static_cast<int>(ib.Functions.size());
  const std::string seven(7, ' ');
  W("");
  W(" ----- The Fourier coefficients are LINEAR COMBINATIONS of Basis Functions: coefficients u,v,w,p,q ....(may be complex!)");
  W(seven);
  W("       The general expressions of the Fourier coefficients Sk(j) of the atoms non-related ");
  W("       by lattice translations are the following:");
  // The block names the centrosymmetric triclinic group of the input's
  // lattice; a group given by generators alone has no symbol, and its
  // lattice letter is that of the group built from them.
  const std::string symbol = data.Spg_Given ? data.Spg_Symbol : std::string();
  const char lattice = !symbol.empty() && symbol[0] != ' ' ? symbol[0]
                       : !data.Lattice_Letter.empty()      ? data.Lattice_Letter[0]
                                                           : ' ';
  const std::string tail = "<--Space group symbol for hkl generation";
  Z("");
  Z(" ----- Block-of-lines for PCR start just below this line");
  Z(std::string(1, lattice) + " -1" + std::string(71 - 4 - tail.size(), ' ') + tail);
  Z("! Nsym   Cen  Laue Ireps N_Bas ");
  // These counts must agree with what follows: one SYMM group per atom, and nbf vectors on each
  // BASR and BASI line.
  Z(Format_IO::Write("(5i6)", na, 1, 1, -1, nbf));
  Z("! Real(0)-Imaginary(1) indicator for Ci");
  // Without functions the loop writes nothing, so an empty line holds the place of the indicators.
  // Otherwise they go nine to a line: 20 functions take lines of 9, 9 and 2.
  if (nbf == 0) Z("");
  for (int n = 0; n < nbf; n += 9) {
    std::string l;
    for (int q = n; q < std::min(nbf, n + 9); ++q) l += Format_IO::Write("(i3)", 0);
    Z(l);
  }
  for (int j = 0; j < na; ++j) {
    const Site_Atom& at = site.Atoms[static_cast<std::size_t>(j)];
    Z("SYMM " + Padded(at.Op_Text, 60));
    W("");
    W("       SYMM " + Padded(at.Op_Text, 60) + "   Atom: " + Padded(at.Name, 8) +
      Format_IO::Write("(3f8.4)", at.Pos[0], at.Pos[1], at.Pos[2]));
    const Pass_Result re = Component_Pass(ib, j, false);
    Z(re.zk);
    std::string real_line = "       Sk(" + I2(j + 1) + "): ";
    if (re.terms >= 1) real_line += Trimmed(Factor_Common_Constant(re.text[0], re.text[1], re.text[2]));
    const Pass_Result im = Component_Pass(ib, j, true);
    Z(im.zk);
    std::string imag_line;
    // The label alone has 14 characters once trimmed, and any real vector takes the line past 16,
    // so the plus sign appears only when there is a real part to add to.
    if (im.terms >= 1)
      imag_line = (Trimmed_Length(real_line) >= 16 ? "  + i  " : "    i  ") +
                  Trimmed(Factor_Common_Constant(im.text[0], im.text[1], im.text[2]));
    const std::string sk = Joined_Expression(Squeezed(real_line) + Squeezed(imag_line), ib);
    W(seven + Right_Trimmed(sk));
  }
  const int nc = static_cast<int>(ib.Real_Constants.size());
  if (nc >= 1) {
    W("");
    W("");
    W("        Values of real constants r0,r1,...");
    std::string line(10, ' ');
    for (int m = 0; m < nc; ++m) {
      line += "    " + Constant_Name(m) + " = " + Format_IO::Write("(f10.6)", ib.Real_Constants[static_cast<std::size_t>(m)]);
      // A line is written after ten constants, thus one line per letter of the names, and after
      // the last one.
      if ((m + 1) % 10 == 0 || m + 1 == nc) {
        W(line);
        line.clear();
      }
    }
    W("");
    W(seven + " To simplify the expressions of the Fourier vector coefficients Sk(j), check combinations of values by pairs ");
    W(seven + " Usually these real constants are related to k-vector, they can constitute real and/or imaginary parts of exp{+/-2.pi.i.K.T },");
    W(seven + " being T the translation associated to a symmetry operator");
    W(seven + " In many simple cases r0=cos(2.pi.k.t) and r1=sin(2.pi.k.t), etc ...");
    W(seven + " Look for common factors and conjugation operations to further simplify the expressions ");
  }
  Z(" ----- End-of-block of lines for PCR ");
}

}  // namespace Quendal
