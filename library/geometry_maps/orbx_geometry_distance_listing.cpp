// The listing of distances and angles around every atom, which fills the
// coordination arrays.
#include <algorithm>
#include <cmath>
#include <string>

#include "orbx_geometry.h"
#include "orbx_geometry_internal.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/orbx_numerics.h"
#include "text_math/orbx_text.h"

namespace ORBX_Geometry {

using namespace Internal;

namespace {

// Finds the neighbours of each atom, stores them in the coordination arrays and, given an output
// unit, prints them with the angles they form. Write_Distances_Around drives it all: it clears the
// error state, allocates the arrays, builds one Neighbour_Search and then treats the atoms in
// turn, distances before angles. Selection and distances use the single-precision search, while
// the angles are worked out again from images rebuilt in double precision. The other functions
// here format pieces of the listing or do that geometry, and keep no state of their own.
constexpr std::size_t Short_Label_Width = 5;
constexpr std::size_t Translation_Text_Width = 40;

void line(int lun, std::string_view text) { File_Units::Write_Line(lun, text); }

}  // namespace

void Internal::Write_Combined_Operators(int lun, const SpaceGroup_Record& group) {
  constexpr std::size_t width = 80, lines = 12;
  std::vector<std::string> block(lines, std::string(width, ' '));
  std::size_t n = 0;
  const int nr = group.Reduced_Count;
  // Odd p fills the left column and even p the right one, which also ends the line. With nr = 3
  // the operators are 4, 5 and 6: 4 stands alone on the right of the first line, 5 and 6 share the
  // second.
  for (int p = nr + 1; p <= 2 * nr && n < lines; ++p) {
    const std::string symbol(
        Trimmed(p - 1 < static_cast<int>(group.Operator_Texts.size())
                    ? std::string_view(group.Operator_Texts[static_cast<std::size_t>(p - 1)])
                    : std::string_view()));
    const std::string entry = Format_IO::Write("(a,i2,a)", " => SYMM(", p, "): ") + symbol;
    // An entry longer than its column is cut to it.
    if (p % 2 == 1) {
      // Text of exactly the replaced width keeps the line at 80 characters, so the right column
      // stays in place.
      block[n].replace(0, 34, Padded(entry, 34));
    } else {
      block[n].replace(35, 35, Padded(entry, 35));
      ++n;
    }
  }
  // The last p, 2 * nr, is even and has already moved n on, so a blank line closes the block
  // unless all 12 lines are full: nr = 4 prints two lines and a blank one.
  const std::size_t count = std::min(n + 1, lines);
  for (std::size_t k = 0; k < count; ++k) line(lun, block[k]);
}

void Internal::Write_Atom_Heading(int lun, float dmax, std::string_view nam, const Vec3& xo,
                                  std::string_view column_line) {
  const std::string dashes = "    " + std::string(67, '-');
  line(lun, "");
  line(lun, "");
  line(lun, dashes);
  line(lun, Format_IO::Write("(a,f8.4,a,a,3f8.4)", "    Distances less than", dmax,
                             "  to atom: ", nam, xo));
  line(lun, dashes);
  for (int k = 0; k < 4; ++k) line(lun, "");
  line(lun, column_line);
  line(lun, "");
  line(lun, "");
}

void Internal::Write_Angle_Heading(int lun, std::string_view nam, const Vec3& xo) {
  const std::string dashes = "   " + std::string(55, '-');
  line(lun, "");
  line(lun, "");
  line(lun, dashes);
  line(lun, Format_IO::Write("(a,a,3f8.4)", "   -  Angles around atom: ", nam, xo));
  line(lun, dashes);
  line(lun, "");
}

std::string Internal::Translation_Text(const Vec3& t) {
  std::string text;
  ORBX_Text::Translation_Fraction_Text(std::span<const float, 3>(t), text);
  return Padded(text, Translation_Text_Width);
}

// The angles come from the Cartesian vectors in double precision, each as
// atan2(|u x v|, u.v): the law of cosines on single-precision distances loses
// the digits of angles near 0 and 180 degrees (a straight O-M-O of a centred
// octahedron read 179.972).
void Internal::Triangle_Angles(const Mat3& frame, const Vec3_Double& xo, const Vec3_Double& x1,
                               const Vec3_Double& x2, float& centre, float& second, float& first) {
  // The difference is taken in fractions and then turned by the frame, all in double, so no
  // rounding to single precision comes between.
  auto cartesian = [&frame](const Vec3_Double& to, const Vec3_Double& from) {
    Vec3_Double c{};
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 3; ++k) c[i] += static_cast<double>(frame[i][k]) * (to[k] - from[k]);
    return c;
  };
  // The square root is never negative, so the result lies between 0 and 180 degrees; a vector of
  // zero length gives 0.
  auto angle = [](const Vec3_Double& a, const Vec3_Double& b) {
    const Vec3_Double x = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                           a[0] * b[1] - a[1] * b[0]};
    const double dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    return std::atan2(std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]), dot) *
           ORBX_Kit::Radians_To_Degrees;
  };
  // v and w both end at the second neighbour, so the angle between them is the one at that corner.
  // With an identity frame, xo at the origin, x1 = (1,0,0) and x2 = (0,1,0), w is (-1,1,0), which
  // gives 90 at the centre and 45 at the second.
  const Vec3_Double u = cartesian(x1, xo), v = cartesian(x2, xo), w = cartesian(x2, x1);
  const double c = angle(u, v), s = angle(v, w);
  centre = static_cast<float>(c);
  second = static_cast<float>(s);
  // Taken as the remainder, so the three angles add up to 180 apart from rounding.
  first = static_cast<float>(180.0 - c - s);
}

Internal::Vec3_Double Internal::Image_In_Double(
    std::span<const ORBX_Space_Groups::Symmetry_Operator> ops, int op, const Vec3& x,
    const Vec3& tn) {
  Vec3_Double y{};
  // An operator number outside the list, such as -1 with an empty list, leaves x unrotated and
  // adds only tn.
  const bool has_op = op >= 0 && op < static_cast<int>(ops.size());
  for (int i = 0; i < 3; ++i) {
    double r = static_cast<double>(x[i]);
    if (has_op) {
      const auto& o = ops[static_cast<std::size_t>(op)];
      r = static_cast<double>(o.Translation[i]);
      for (int k = 0; k < 3; ++k) r += static_cast<double>(o.Rotation[i][k]) * x[k];
    }
    y[i] = r + static_cast<double>(tn[i]);
  }
  return y;
}

std::string Internal::Operator_Symbol(const SpaceGroup_Record& group, int j) {
  // A number without a stored text gives an empty symbol, so the listing line is still printed.
  if (j < 1 || j > static_cast<int>(group.Operator_Texts.size())) return {};
  return std::string(Trimmed(group.Operator_Texts[static_cast<std::size_t>(j - 1)]));
}

void Write_Distances_Around(float dmax, float dangl, const Cell_Type& cell,
                            const SpaceGroup_Record& group, const Atom_Array& atoms,
                            std::optional<int> lun) {
  Reset_Error_Geom();
  const int n = std::min(atoms.natoms, static_cast<int>(atoms.atom.size()));
  int max = 0;
  Allocate_Coordination(std::max(n, 0), group.Multiplicity, dmax, max);
  // Without a unit above 0 nothing is printed, but the arrays are filled all the same.
  const bool print = lun && *lun > 0;
  const int u = print ? *lun : 0;

  // These are the leading operators of the group in their own order, so nb.op + 1 also picks the
  // matching symbol text.
  const auto ops = Reduced_Operators(group);
  if (group.Centrosymmetry_Code == 2 && print) {
    line(u, "");
    line(u, " => Symmetry operators combined with inversion centre:");
    Write_Combined_Operators(u, group);
  }
  std::vector<Vec3> xyz;
  for (int k = 0; k < n; ++k) xyz.push_back(atoms.atom[static_cast<std::size_t>(k)].x);
  const std::vector<Vec3> centrings = Centring_Translations(group);
  const Neighbour_Search search(cell, dmax, xyz, ops, centrings);
  auto nam_of = [&](int k) {
    return Padded(atoms.atom[static_cast<std::size_t>(k)].label, Short_Label_Width);
  };

  std::vector<Neighbour> found;
  for (int i = 0; i < n; ++i) {
    const Vec3& xo = xyz[static_cast<std::size_t>(i)];
    const std::string nam = nam_of(i);
    if (print)
      Write_Atom_Heading(u, dmax, nam, xo,
                         " Orig. extr. p.equiv.           Distance      x_ext   y_ext   z_ext  "
                         "(tx,ty,tz)     Sym. op.");
    search.Around(xo, found);
    int count = 0;
    for (const Neighbour& nb : found) {
      ++count;
      // Tested before storing. On return this atom and the later ones still have the count of 0
      // set by the allocation, while the atoms before it keep their lists.
      if (count > max) {
        Set_Error(" => Too many distances around atom: " + nam);
        return;
      }
      const float zero = 0.0f;
      // The operator is stored as 0 and the shift is tn, centring included; Compute_Coordination
      // stores the operator number and the whole-cell translation instead.
      Store_Neighbour(i + 1, count, nb.atom + 1, 0, nb.d, &zero, &nb.tn);
      if (print)
        line(u, Format_IO::Write("(a,3I4,a,a,a,a,a,f9.4,a,3F8.4,a,t85,a)", " ", i + 1, nb.atom + 1,
                                 nb.op + 1, "  (", nam, ")-(", nam_of(nb.atom), "):", nb.d, "   ",
                                 nb.x1, "  " + Translation_Text(nb.tn),
                                 Operator_Symbol(group, nb.op + 1)));
    }
    Coordination_Info.Neighbour_Count[static_cast<std::size_t>(i)] = count;
    // The negated test also skips the angles when dangl is not a number.
    if (!(dangl > 0.001f)) continue;
    if (print) Write_Angle_Heading(u, nam, xo);
    for (std::size_t e1 = 0; e1 < found.size(); ++e1) {
      const float d1 = found[e1].d;
      // The neighbours come in search order, not by distance, so a long one is passed over and
      // does not end the loop.
      if (d1 < 0.001f || d1 > dangl) continue;
      // Starting after e1 takes each pair once: 6 neighbours within dangl give 15 triangles.
      for (std::size_t e2 = e1 + 1; e2 < found.size(); ++e2) {
        const float d2 = found[e2].d;
        if (d2 < 0.001f || d2 > dangl) continue;
        const float d3 = Norm(Times(cell.Cr_Orth_cel, Minus(found[e2].x1, found[e1].x1)));
        // Two different atoms may share a position, since the search drops repeats only within one
        // atom; such a pair forms no triangle.
        if (d3 < 1.0e-4f) continue;
        float tc, t2, t1;
        // Rebuilt from the operator and translation because x1 of the search is already rounded to
        // single precision.
        auto image = [&](const Neighbour& nb) {
          return Image_In_Double(ops, nb.op, xyz[static_cast<std::size_t>(nb.atom)], nb.tn);
        };
        Triangle_Angles(cell.Cr_Orth_cel, Image_In_Double({}, -1, xo, Vec3{}), image(found[e1]),
                        image(found[e2]), tc, t2, t1);
        if (!print) continue;
        const std::string nam1 = nam_of(found[e1].atom), nam2 = nam_of(found[e2].atom);
        line(u, "");
        line(u, Format_IO::Write("(a,f8.4,a,f8.4,a,f8.4)",
                                 "     Atm-1   Atm-2   Atm-3            d12 =", d1, "  d23 =", d2,
                                 "   d13 =", d3));
        // The middle label is the corner of the angle: tc at the central atom, t2 at the second
        // neighbour and t1 at the first.
        line(u, Format_IO::Write("(7a,f8.3)", "    (", nam1, ")-(", nam, ")-(", nam2, "):", tc));
        line(u, Format_IO::Write("(7a,f8.3)", "    (", nam, ")-(", nam2, ")-(", nam1, "):", t2));
        line(u, Format_IO::Write("(7a,f8.3)", "    (", nam, ")-(", nam1, ")-(", nam2, "):", t1));
        line(u, Format_IO::Write("(3a,3f8.4,3a,3f8.4)", "         (", nam1, ") :", found[e1].x1,
                                 "  (", nam2, ") :", found[e2].x1));
      }
    }
  }
}

}  // namespace ORBX_Geometry
