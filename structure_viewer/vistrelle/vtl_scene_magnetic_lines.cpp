// The magnetic section of the scene file and the listing of the moments.
#include <algorithm>
#include <cmath>

#include "text_math/format_io.h"
#include "text_math/kit_text.h"
#include "vtl_scene.h"

namespace Vtl_Scene {

namespace {

constexpr std::size_t Operator_Width = 80;

// Formats the values and keeps just the first record, so a format that spreads over several
// records would lose the rest.
template <class... A>
std::string Line(std::string_view format, const A&... a) {
  return Format_IO::Write_Records(format, a...).front();
}

std::string Padded(std::string_view text) { return ORBX_Kit::Padded_To_Width(text, Operator_Width); }

using Scene_Lists::Scene_Fields;

// Operators are written when their lists of moment operators are there
// too, one list an operator, even when the lists are empty (no MSYM sets):
// the operators alone then.
bool Has_Operators(const Magnetic_Symmetry_Data& m) {
  return !m.Symm_Texts.empty() && m.Msym_Texts.size() == m.Symm_Texts.size();
}

}  // namespace

std::vector<std::string> Write_Vtl_Magnetic(const Scene& s) {
  const Magnetic_Symmetry_Data& d = s.Magnetic;
  std::vector<std::string> lines{"{"};
  // The letter is written only if it was set explicitly; otherwise the reader gets no LATTICE
  // line.
  if (d.Lattice_Given) lines.push_back(std::string("LATTICE ") + d.Lattice_Symbol);
  for (const Vec3& k : d.K_Vectors) lines.push_back("K " + Scene_Fields({k[0], k[1], k[2]}, 8, 4));
  if (Has_Operators(d))
    for (std::size_t i = 0; i < d.Symm_Texts.size(); ++i) {
      lines.push_back("SYMM " + Padded(d.Symm_Texts[i]));
      if (i < d.Msym_Texts.size())
        for (const std::string& t : d.Msym_Texts[i]) lines.push_back("MSYM " + Padded(t));
    }
  for (const Magnetic_Atom& m : s.Magnetic_Atoms) {
    // The position as given, not the reduced one, because the phases written below refer to it.
    const Vec3& x = m.Given_Position;
    // A label that fills its width would otherwise touch the species that follows.
    const std::string label = m.Label.back() == ' ' ? m.Label : m.Label + " ";
    std::string l = "MATOM " + label + m.Species + Scene_Fields({x[0], x[1], x[2]}, 9, 5) +
                    " SCALE " + Scene_Fields({m.Scale}, 5, 2) +
                    (m.Sum_Sets ? " GROUP" : "      ");
    if (m.Envelope) {
      l += " ENVELOP ENVELOPCOL ";
      for (float c : m.Envelope_Colour) l += Scene_Fields({c}, 5, 2);
      // The edge keywords belong to the envelope and are left out without one, even if Edge is
      // set.
      if (m.Edge) {
        l += " EDGE EDGECOL ";
        for (float c : m.Edge_Colour) l += Scene_Fields({c}, 5, 2);
        l += " RADIUS " + Scene_Fields({m.Radius}, 5, 2);
      }
    }
    l += m.Hidden ? " NODISPLAY" : "          ";
    lines.push_back(l);
    // The SKP lines follow their MATOM line, which is how a set is tied to its atom. Each holds
    // the three real parts, then the three imaginary parts, then the phase. Given_Phase is written
    // rather than Phase, since Build_Sites adds the part from the cell shift itself and a reread
    // would count it twice.
    for (const Moment_Set& set : m.Sets) {
      const Complex3& c = set.Sk;
      const Colour& col = set.Colour_;
      lines.push_back(Line("('SKP ',2I3)", set.K_Index, set.Msym_Set) +
                      Scene_Fields({c[0].real(), c[1].real(), c[2].real(), c[0].imag(),
                                    c[1].imag(), c[2].imag(), set.Given_Phase},
                                   9, 3) +
                      " COLOR " + Scene_Fields({col[0], col[1], col[2], col[3]}, 6, 3));
    }
  }
  lines.push_back("}");
  return lines;
}

std::vector<std::string> Magnetic_Listing(const Scene& s) {
  // With no magnetic atoms the listing is this one line, even if k-vectors or operators are set.
  if (s.Magnetic_Atoms.empty()) return {"No moments found"};
  const Magnetic_Symmetry_Data& d = s.Magnetic;
  std::vector<std::string> lines;
  if (d.Lattice_Given) lines.push_back(std::string(" Magnetic lattice type : ") + d.Lattice_Symbol);
  lines.push_back(" ");
  if (!d.K_Vectors.empty()) {
    lines.push_back(" Magnetic k-vectors :");
    for (const Vec3& k : d.K_Vectors) lines.push_back(Line("(3F8.3)", k[0], k[1], k[2]));
  }
  lines.push_back(" ");
  if (Has_Operators(d)) {
    lines.push_back(" Symmetry operations :");
    for (std::size_t i = 0; i < d.Symm_Texts.size(); ++i) {
      lines.push_back("SYMM " + Padded(d.Symm_Texts[i]));
      if (i < d.Msym_Texts.size())
        for (const std::string& t : d.Msym_Texts[i]) lines.push_back(Padded(t));
    }
  }
  lines.push_back(" ");
  const auto& b = s.Box;
  // These ranges are wider than the box and are trimmed by Point_In_Box below. For limits -0.15
  // and 1.15 the translations run from -1 to 2, of which a site at x = 0 keeps 0 and 1.
  const auto rx = Translation_Range(b[0], b[1], 1), ry = Translation_Range(b[2], b[3], 1),
             rz = Translation_Range(b[4], b[5], 1);
  for (const Magnetic_Atom& m : s.Magnetic_Atoms) {
    lines.push_back("Atom : " + m.Label + m.Species);
    lines.push_back(std::string(84, '-'));
    lines.push_back(
        "        x        y        z        Translation    k MSYM     m(a)     m(b)     m(c)"
        "     Mtot");
    // p is the index of both the site and its coefficients, as Build_Sites pushes them together.
    // An atom whose sets did not fit the symmetry data has no sites, so only its heading appears.
    for (std::size_t p = 0; p < m.Sites.size(); ++p) {
      const Vec3& x = m.Sites[p];
      lines.push_back(Line("(3F9.3)", x[0], x[1], x[2]));
      for (int tx = rx[0]; tx <= rx[1]; ++tx)
        for (int ty = ry[0]; ty <= ry[1]; ++ty)
          for (int tz = rz[0]; tz <= rz[1]; ++tz) {
            if (!Point_In_Box(s, {x[0] + tx, x[1] + ty, x[2] + tz})) continue;
            lines.push_back(std::string(30, ' ') +
                            Padded(Line("('(',I4,',',I4,',',I4,')')", tx, ty, tz)));
            // Starts anew for each image, as the translation changes the phase and with it the
            // contribution of each set.
            Vec3 total{};
            for (std::size_t j = 0; j < m.Sets.size(); ++j) {
              const Vec3 v =
                  Site_Moment(s, m, static_cast<int>(j), static_cast<int>(p), {tx, ty, tz});
              for (int i = 0; i < 3; ++i) total[i] += v[i];
              lines.push_back(Line("(46X,2I5,3F9.3)", m.Sets[j].K_Index, m.Sets[j].Msym_Set, v[0],
                                   v[1], v[2]));
            }
            // The rule begins where the m(a) column does and spans the four nine-wide fields of
            // the total below it.
            lines.push_back(std::string(56, ' ') + std::string(36, '-'));
            // Components along oblique axes cannot simply be squared and added, so the sum is made
            // Cartesian first. With gamma = 120 degrees, a total of (1, 1, 0) becomes (0.5, 0.866,
            // 0), with length 1 and not 1.414.
            const float mtot = Scene_Lists::Vector_Norm(Cartesian_Moment(s, total));
            lines.push_back(Line("(56X,4F9.3)", total[0], total[1], total[2], mtot));
          }
    }
  }
  return lines;
}

}  // namespace Vtl_Scene
