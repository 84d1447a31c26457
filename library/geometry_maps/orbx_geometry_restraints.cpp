// Distances with their deviations, and the distance and angle listing that
// writes the restraints file and the CIF geometry loops.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "orbx_geometry.h"
#include "orbx_geometry_internal.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/kit_math.h"
#include "text_math/orbx_text.h"

namespace ORBX_Geometry {

using namespace Internal;

void Distance_With_Sigma(const Cell_Type& cell, const Cell_Derivatives& DerM, const Vec3& x0,
                         const Vec3& x1, const Vec3& s0, const Vec3& s1, float& d, float& sigma) {
  const Vec3 delta = Minus(x1, x0);
  const Vec3 r = Times(cell.Cr_Orth_cel, delta);
  d = Norm(r);
  // The gradient of d^2/2 by x1 (its negative by x0), and by the cell
  // parameters through the derivatives of the Cartesian matrix.
  Vec3 g{};
  // This is the transposed Cartesian matrix times r, so g[l] / d is the change of the distance
  // with coordinate l. The division by d is left to the end.
  for (int l = 0; l < 3; ++l)
    g[l] = cell.Cr_Orth_cel[0][l] * r[0] + cell.Cr_Orth_cel[1][l] * r[1] +
           cell.Cr_Orth_cel[2][l] * r[2];
  float s = 0.0f;
  for (int l = 0; l < 3; ++l) s += g[l] * g[l] * (s0[l] * s0[l] + s1[l] * s1[l]);
  for (int p = 0; p < 6; ++p) {
    // w is d times the derivative of the distance by cell parameter p. The order of DerM must be
    // the three lengths, then the three angles.
    const float w = Dot(Times(DerM[static_cast<std::size_t>(p)], delta), r);
    if (p < 3) {
      const float t = w * cell.length_sigmas[p];
      s += t * t;
    } else {
      // The angle deviations are held in degrees and are brought to radians before they multiply
      // the derivative.
      const double t =
          static_cast<double>(w) * cell.angle_sigmas[p - 3] * ORBX_Kit::Degrees_To_Radians;
      s += static_cast<float>(t * t);
    }
  }
  // Coincident points have no defined gradient of the distance, so they get a zero deviation
  // instead of a division by zero.
  sigma = d > 0.0f ? std::sqrt(s) / d : 0.0f;
}

namespace {

// The first 5 characters of a label, moved right when short (one character
// gets two leading blanks, two or three one).
std::string short_label(std::string_view label) {
  // "O1" becomes " O1  " and "Fe12" becomes "Fe12 ". The fixed width of 5 keeps the listing in
  // columns and lets callers take the first four characters.
  const std::string_view t = Trimmed(label.substr(0, 5));
  std::string s = t.size() == 1 ? "  " + std::string(t)
                                : (t.size() <= 3 ? " " + std::string(t) : std::string(t));
  return Padded(s, 5);
}

std::string value_sigma(float v, float s) {
  std::string t;
  ORBX_Text::Value_Sigma_Text(v, s, t, 20);
  return Padded(t, 20);
}

// A value with its deviation as a CIF item: twelve columns as the listing
// has them, or the whole text when it is longer, so that the closing
// parenthesis of a small deviation is never cut off.
std::string cif_value(float v, float s) {
  const std::string t(Trimmed(value_sigma(v, s)));
  return t.size() >= 12 ? t : Padded(t, 12);
}

std::string symmetry_code(int j, const Vec3& t) {
  std::string c;
  ORBX_Space_Groups::Symmetry_Code_Text(j, t, c);
  return std::string(Trimmed(c));
}

// " jjj_abc": the operator number and the digits nint(t) + 5 of the CIF
// site symmetry.
std::string cif_code(int j, const Vec3& t) {
  // Operator 2 with the translation (0,-1,1) gives "   2_546". One digit per axis holds
  // translations from -5 to 4.
  std::string c = Format_IO::Write("(a,i3,a)", " ", j, "_");
  for (int l = 0; l < 3; ++l)
    c += Format_IO::Write("(i1)", static_cast<int>(std::lround(t[l] + 5.0f)));
  return c;
}

// An AFIX line is new unless a stored one equals it over its first p
// characters, p the position of its first "_" (or its trimmed length).
bool afix_repeats(const std::string& line, const std::vector<std::string>& stored) {
  // Whatever follows the first underscore plays no part, so two lines with the same numbers and
  // labels up to there count as one even if they differ later.
  const std::size_t u = line.find('_');
  const std::size_t p = u == std::string::npos ? Trimmed(line).size() : u + 1;
  for (std::size_t k = stored.size(); k > 0; --k)
    if (Padded(stored[k - 1], p) == Padded(line, p)) return true;
  return false;
}

// Bonds and angles are found mixed, atom by atom, while each CIF loop must stand in one piece. The
// finished lines therefore wait here until the search is over, and those beyond the limits are
// only counted.
struct Cif_Store {
  std::vector<std::string> bonds, angles;
  int bonds_left_out = 0, angles_left_out = 0;
};

void write_cif_head(int u, const SpaceGroup_Record& group) {
  const std::string rule = "#" + std::string(77, '=') + "#";
  auto line = [&](std::string_view t) { File_Units::Write_Line(u, t); };
  line(" ");
  line(rule);
  line("#                      UNIT CELL INFORMATION                                  #");
  line(rule);
  line("_symmetry_cell_setting                " + std::string(Trimmed(group.Crystal_System)));
  line("_symmetry_space_group_name_H-M       '" + std::string(Trimmed(group.HM_Symbol)) + "'");
  line("_symmetry_space_group_name_Hall      '" + std::string(Trimmed(group.Hall_Symbol)) + "'");
  line(" ");
  line("loop_");
  line("    _symmetry_equiv_pos_as_xyz   #<--must include 'x,y,z'");
  // The position in this list is the operator number that cif_code writes, so the order must stay
  // that of group.Operators.
  for (int j = 1; j <= group.Multiplicity; ++j) line("'" + Operator_Symbol(group, j) + "'");
  line(" ");
  line(rule);
  line("#                       MOLECULAR GEOMETRY                                    #");
  line(rule);
}

void write_cif_loops(int u, const Cif_Store& cif) {
  auto line = [&](std::string_view t) { File_Units::Write_Line(u, Trimmed(t)); };
  // A loop without values is not valid CIF, so an empty list writes no heading either.
  if (!cif.bonds.empty()) {
    line("loop_");
    // The names must stand in the order in which Write_Restraints_File joins the items of a bond
    // line: two labels, distance, symmetry code and the publication flag "?".
    for (std::string_view t :
         {"   _geom_bond_atom_site_label_1", "   _geom_bond_atom_site_label_2",
          "   _geom_bond_distance", "   _geom_bond_site_symmetry_2", "   _geom_bond_publ_flag"})
      line(t);
    for (const auto& b : cif.bonds) line(b);
    // The leading "#" makes the note a CIF comment, which does not disturb the loop values.
    if (cif.bonds_left_out > 0)
      line("# " + std::to_string(cif.bonds_left_out) + " bonds beyond " +
           std::to_string(Max_Cif_Bonds) + " are not listed");
  }
  if (!cif.angles.empty()) {
    line("");
    line("loop_");
    // Seven names for the seven items of an angle line, with the central atom as the second label.
    // A change here needs the same change where the line is put together.
    for (std::string_view t :
         {"   _geom_angle_atom_site_label_1", "   _geom_angle_atom_site_label_2",
          "   _geom_angle_atom_site_label_3", "   _geom_angle", "   _geom_angle_site_symmetry_1",
          "   _geom_angle_site_symmetry_3", "   _geom_angle_publ_flag"})
      line(t);
    for (const auto& a : cif.angles) line(a);
    if (cif.angles_left_out > 0)
      line("# " + std::to_string(cif.angles_left_out) + " angles beyond " +
           std::to_string(Max_Cif_Angles) + " are not listed");
  }
}

}  // namespace

// For each atom this gathers the neighbours within dmax, then the triangles whose two sides at the
// atom are within dangl. Listing lines go out at once; restraints and CIF lines are collected and
// written after the loop. Each unit is optional, and without it its part is skipped.
void Write_Restraints_File(float dmax, float dangl, const Cell_Type& cell,
                           const SpaceGroup_Record& group, const Atom_Array& atoms,
                           std::optional<int> lun, std::optional<int> lun_cons,
                           std::optional<int> lun_cif, std::optional<std::string_view> file_name) {
  // The loop over the atoms stops on Err_Geom, so an error left by earlier work has to be cleared
  // first.
  Reset_Error_Geom();
  const bool iprin = lun && *lun > 0;
  const int u = iprin ? *lun : 0;
  const int n = std::min(atoms.natoms, static_cast<int>(atoms.atom.size()));
  const int M = std::min(group.Multiplicity, static_cast<int>(group.Operators.size()));
  int max = 0;
  // Store_Neighbour fills the table that is sized here, and max is the number of neighbours per
  // atom against which the count is checked below.
  Allocate_Coordination(std::max(n, 0), M, dmax, max);
  Cell_Derivatives DerM{};
  ORBX_Cell::Cartesian_Matrix_Derivatives(cell, DerM, "A");

  // One entry per operator, filled only when restraints are wanted, which is also the only case in
  // which it is read.
  std::vector<int> itnum(static_cast<std::size_t>(std::max(M, 0)), 0);
  if (lun_cons) {
    // The range of rotation symbols searched depends on the axes: 25 to 36 for hexagonal ones, 1
    // to 24 for the others.
    const int first = group.Hexagonal_Axes ? 25 : 1, last = group.Hexagonal_Axes ? 36 : 24;
    for (int j = 0; j < M; ++j)
      ORBX_Space_Groups::Rotation_Symbol_Index(
          group.Operators[static_cast<std::size_t>(j)].Rotation, first, last,
          itnum[static_cast<std::size_t>(j)]);
  }
  Restraints_Document doc;
  std::vector<std::string> distance_texts;  // the stored distance lines, for the repeat test
  Cif_Store cif;

  std::vector<Vec3> xyz;
  for (int k = 0; k < n; ++k) xyz.push_back(atoms.atom[static_cast<std::size_t>(k)].x);
  const Neighbour_Search search(
      cell, dmax, xyz, std::span(group.Operators.data(), static_cast<std::size_t>(std::max(M, 0))),
      {});
  const auto& A = atoms.atom;
  // The padding to full label width lets the callers cut fixed columns out of short labels too.
  auto full = [&](int k) {
    return Padded(A[static_cast<std::size_t>(k)].label, ORBX_Atoms::Label_Width);
  };
  // j counts from 1. The operator's own translation is added to the lattice one: (0.5,0.5,0) with
  // tn = (-1,0,0) gives (-0.5,0.5,0).
  auto translation_of = [&](int j, const Vec3& tn) {
    return Plus(tn, group.Operators[static_cast<std::size_t>(j - 1)].Translation);
  };

  std::vector<Neighbour> found;
  std::vector<float> sig;
  for (int i = 0; i < n && !Err_Geom; ++i) {
    const Vec3& xo = xyz[static_cast<std::size_t>(i)];
    const Vec3& so = A[static_cast<std::size_t>(i)].x_sigma;
    const std::string nam = short_label(A[static_cast<std::size_t>(i)].label);
    if (iprin)
      Write_Atom_Heading(u, dmax, nam, xo,
                         " Orig. extr. p.equiv.           Distance      x_ext   y_ext   z_ext  "
                         "(tx,ty,tz)     Sym. op.");
    search.Around(xo, found);
    // sig runs parallel to found; the angle part below takes the deviations of the two sides from
    // it by the same index.
    sig.assign(found.size(), 0.0f);
    int count = 0;
    for (std::size_t e = 0; e < found.size(); ++e) {
      const Neighbour& nb = found[e];
      float d = 0.0f, sigma = 0.0f;
      Distance_With_Sigma(cell, DerM, xo, nb.x1, so, A[static_cast<std::size_t>(nb.atom)].x_sigma,
                          d, sigma);
      sig[e] = sigma;
      ++count;
      // This leaves only the neighbour loop. The test of Err_Geom after it ends the atom loop, so
      // the atom's neighbour count is not stored.
      if (count > max) {
        Set_Error(" => Too many distances around atom: " + nam);
        break;
      }
      // The search numbers operators and atoms from 0, while the listing, the symmetry codes and
      // the coordination table number them from 1.
      const int j = nb.op + 1;
      Store_Neighbour(i + 1, count, nb.atom + 1, j, d, &sigma, &nb.tn);
      const std::string nam1 = short_label(A[static_cast<std::size_t>(nb.atom)].label);
      if (iprin)
        File_Units::Write_Line(
            u, Format_IO::Write("(a,3i4,a,a,a,a,a,f9.4,a,3F8.4,a,t85,a)", " ", i + 1, nb.atom + 1,
                                j, "  (", nam, ")-(", nam1, "):", d, "   ", nb.x1,
                                "  " + Translation_Text(nb.tn), Operator_Symbol(group, j)));
      if (lun_cons) {
        const Distance_Restraint_Line l = {std::string(Trimmed(full(i).substr(0, 4))),
                                           std::string(Trimmed(full(nb.atom).substr(0, 4))),
                                           itnum[static_cast<std::size_t>(j - 1)],
                                           translation_of(j, nb.tn),
                                           d,
                                           sigma};
        const std::string L = Distance_Line_Text(l);
        bool repeat = false;
        for (std::size_t k = distance_texts.size(); k > 0 && !repeat; --k) {
          const std::string& S = distance_texts[k - 1];
          // These are the columns of Distance_Format: labels at 0 and 6, distance and deviation
          // from 50 on. The pair may stand in either order, and operator and translation are not
          // compared. Fe-O and O-Fe, both at 2.0123 with 0.0020, are therefore one restraint.
          const bool same_pair =
              (S.substr(0, 4) == L.substr(0, 4) && S.substr(6, 4) == L.substr(6, 4)) ||
              (S.substr(0, 4) == L.substr(6, 4) && S.substr(6, 4) == L.substr(0, 4));
          repeat = same_pair && S.substr(50) == L.substr(50);
        }
        if (!repeat) {
          // distance_texts, Distances and DFIX grow together, so one test bounds all three, and
          // entry k of each describes the same contact.
          if (static_cast<int>(doc.Distances.size()) < Max_Restraint_Lines) {
            distance_texts.push_back(L);
            doc.Distances.push_back(l);
            doc.DFIX.push_back(Format_IO::Write("(a,f9.5,f9.5)", "DFIX ", d, sigma) + "  " +
                               std::string(Trimmed(full(i))) + "  " +
                               std::string(Trimmed(full(nb.atom))) + symmetry_code(j, nb.tn));
          } else {
            ++doc.Distances_Left_Out;
          }
        }
      }
      if (lun_cif) {
        // CIF bonds skip the repeat test of the restraints, so equal distances to different images
        // are each listed.
        if (static_cast<int>(cif.bonds.size()) < Max_Cif_Bonds) {
          cif.bonds.push_back(full(i).substr(0, 4) + "  " + full(nb.atom).substr(0, 4) + " " +
                              cif_value(d, sigma) + cif_code(j, nb.tn) + " ?");
        } else {
          ++cif.bonds_left_out;
        }
      }
    }
    if (Err_Geom) break;
    Coordination_Info.Neighbour_Count[static_cast<std::size_t>(i)] = count;
    // Written as a negation so that a dangl that is not a number also skips the angles. The atom
    // then gets no angle block in the document.
    if (!(dangl > 0.001f)) continue;

    Angle_Restraint_Block block;
    block.Label = std::string(Trimmed(full(i)));
    if (iprin) Write_Angle_Heading(u, nam, xo);
    for (std::size_t e1 = 0; e1 < found.size(); ++e1) {
      const float d1 = found[e1].d;
      // A side of practically zero length gives no angle and would be divided by below. Both sides
      // at the central atom have to pass this test.
      if (d1 < 0.001f || d1 > dangl) continue;
      const int j1 = found[e1].op + 1;
      const std::string nam1 = short_label(A[static_cast<std::size_t>(found[e1].atom)].label);
      // Starting after e1 takes each pair of neighbours once: 6 neighbours give 15 triangles.
      for (std::size_t e2 = e1 + 1; e2 < found.size(); ++e2) {
        const float d2 = found[e2].d;
        if (d2 < 0.001f || d2 > dangl) continue;
        const int j2 = found[e2].op + 1;
        const std::string nam2 = short_label(A[static_cast<std::size_t>(found[e2].atom)].label);
        float d3 = 0.0f, s3 = 0.0f;
        Distance_With_Sigma(cell, DerM, found[e2].x1, found[e1].x1,
                            A[static_cast<std::size_t>(found[e2].atom)].x_sigma,
                            A[static_cast<std::size_t>(found[e1].atom)].x_sigma, d3, s3);
        // Two neighbours on the same spot form no triangle, and d3 is a divisor in the deviations
        // st2 and st1.
        if (d3 < 1.0e-4f) continue;
        const float s1 = sig[e1], s2 = sig[e2];
        float tc, t2, t1;
        const std::span<const ORBX_Space_Groups::Symmetry_Operator> ops(
            group.Operators.data(), static_cast<std::size_t>(std::max(M, 0)));
        // The image is built again in double from the atom, its operator and its translation, so
        // that the float rounding held in x1 does not enter the angles.
        auto image = [&](const Neighbour& nb) {
          return Image_In_Double(ops, nb.op, xyz[static_cast<std::size_t>(nb.atom)], nb.tn);
        };
        // tc is the angle at the central atom, t2 the one at the second neighbour and t1 the one
        // at the first. The central atom is passed without an operator, hence the empty list and
        // -1.
        Triangle_Angles(cell.Cr_Orth_cel, Image_In_Double({}, -1, xo, Vec3{}), image(found[e1]),
                        image(found[e2]), tc, t2, t1);
        auto root = [](float a, float b, float c) { return std::sqrt(a * a + b * b + c * c); };
        // The side opposite the angle enters as s3*d3/(d1*d2), the adjacent sides by their
        // relative deviations. For d1 = d2 = 2, d3 = 2.828 and deviations of 0.002 the root is
        // 0.002 radians, about 0.115 degrees. The next two angles follow the same pattern with the
        // sides exchanged.
        const float sc = static_cast<float>(ORBX_Kit::Radians_To_Degrees *
                                            root(s3 * d3 / (d1 * d2), s1 / d1, s2 / d2));
        const float st2 = static_cast<float>(ORBX_Kit::Radians_To_Degrees *
                                             root(s1 * d1 / (d2 * d3), s3 / d3, s2 / d2));
        const float st1 = static_cast<float>(ORBX_Kit::Radians_To_Degrees *
                                             root(s2 * d2 / (d1 * d3), s1 / d1, s3 / d3));
        if (iprin) {
          auto w = [&](std::string_view t) { File_Units::Write_Line(u, t); };
          w("");
          w(Format_IO::Write("(a,3a21)", "     Atm-1   Atm-2   Atm-3           ",
                             " d12 =" + value_sigma(d1, s1), "  d23 =" + value_sigma(d2, s2),
                             "   d13 =" + value_sigma(d3, s3)));
          w(Format_IO::Write("(8a)", "    (", nam1, ")-(", nam, ")-(", nam2,
                             "):", value_sigma(tc, sc).substr(0, 12)));
          w(Format_IO::Write("(8a)", "    (", nam, ")-(", nam2, ")-(", nam1,
                             "):", value_sigma(t2, st2).substr(0, 12)));
          w(Format_IO::Write("(8a)", "    (", nam, ")-(", nam1, ")-(", nam2,
                             "):", value_sigma(t1, st1).substr(0, 12)));
          w(Format_IO::Write("(3a,3f9.5,3a,3f9.5)", "         (", nam1, ") :", found[e1].x1, "  (",
                             nam2, ") :", found[e2].x1));
        }
        if (lun_cons) {
          const Vec3 T1 = translation_of(j1, found[e1].tn), T2 = translation_of(j2, found[e2].tn);
          const int it1 = itnum[static_cast<std::size_t>(j1 - 1)],
                    it2 = itnum[static_cast<std::size_t>(j2 - 1)];
          const std::string li = full(i).substr(0, 4);
          // The restraints take the two angles at the neighbours, each with its vertex as the
          // middle label. The second line therefore swaps labels, operators and translations along
          // with the angle. The angle tc goes only to the listing and the CIF.
          block.Lines.push_back(
              {{li, nam1.substr(0, 4), nam2.substr(0, 4)}, it1, it2, T1, T2, t1, st1});
          block.Lines.push_back(
              {{li, nam2.substr(0, 4), nam1.substr(0, 4)}, it2, it1, T2, T1, t2, st2});
          const std::string c1 = symmetry_code(j1, found[e1].tn),
                            c2 = symmetry_code(j2, found[e2].tn);
          const std::string f1 = Format_IO::Write("(a,f9.3,f9.3)", "AFIX ", t1, st1) + "  " +
                                 std::string(Trimmed(full(i))) + " " + std::string(Trimmed(nam1)) +
                                 c1 + " " + std::string(Trimmed(nam2)) + c2;
          const std::string f2 = Format_IO::Write("(a,f9.3,f9.3)", "AFIX ", t2, st2) + "  " +
                                 std::string(Trimmed(full(i))) + " " + std::string(Trimmed(nam2)) +
                                 c2 + " " + std::string(Trimmed(nam1)) + c1;
          if (doc.AFIX.empty()) {
            doc.AFIX = {f1, f2};
          } else {
            // f1 is stored before f2 is tested, so f2 is compared with it as well.
            for (const std::string* f : {&f1, &f2}) {
              if (afix_repeats(*f, doc.AFIX)) continue;
              if (static_cast<int>(doc.AFIX.size()) < Max_Restraint_Lines)
                doc.AFIX.push_back(*f);
              else
                ++doc.AFIX_Left_Out;
            }
          }
        }
        // Only angles at the central atom above 45 degrees enter the CIF; the listing and the
        // restraints have no such limit.
        if (lun_cif && tc > 45.0f) {
          if (static_cast<int>(cif.angles.size()) < Max_Cif_Angles) {
            std::string c1 = cif_code(j1, found[e1].tn), c2 = cif_code(j2, found[e2].tn) + " ?";
            cif.angles.push_back(nam1.substr(0, 4) + " " + nam.substr(0, 4) + " " + nam2 +
                                 cif_value(tc, sc) + " " +
                                 std::string(Trimmed(c1)) + " " + std::string(Trimmed(c2)));
          } else {
            ++cif.angles_left_out;
          }
        }
      }
    }
    // The block is kept even when no pair qualified. It is then written as a heading with no lines
    // under it, which the reader accepts.
    if (lun_cons) doc.Angle_Blocks.push_back(block);
  }

  // The outputs are completed whether the search ended normally or not:
  // what was found before a failure is written whole.
  if (lun_cons) {
    // A name that is absent or blank selects the default file.
    const std::string name(file_name && !Trimmed(*file_name).empty() ? Trimmed(*file_name)
                                                                     : Default_Restraints_File);
    // The file replaces the old one only when its reader takes it back.
    const Read_Back_Guard::Result status = Write_Restraints_Checked(doc, name, *lun_cons, u);
    // An error from the search is kept in preference to one from writing, since it came first and
    // explains why the lists are short.
    if (status.outcome == Read_Back_Guard::Outcome::Not_Written && !Err_Geom)
      Set_Error(" => The restraints file " + status.file + " cannot be written");
    if (status.outcome == Read_Back_Guard::Outcome::Not_Opened && !Err_Geom)
      Set_Error(" => The restraints file " + status.file + " cannot be opened");
  }
  if (lun_cif) {
    // The head is written even when no bond or angle was found; the loops then add nothing.
    write_cif_head(*lun_cif, group);
    write_cif_loops(*lun_cif, cif);
  }
}

}  // namespace ORBX_Geometry
