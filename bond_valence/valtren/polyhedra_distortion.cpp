// Distortion of the coordination polyhedra: the vertices are the bonded
// neighbours of opposite charge sign, the measures those of the distances
// of the vertices from their centroid.
#include <cmath>
#include <span>
#include <vector>

#include "geometry_maps/orbx_geometry.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_text.h"
#include "text_math/orbx_vector_algebra.h"
#include "valtren_listing.h"

namespace Valtren {

namespace {

using ORBX_Vector_Algebra::Real_Vector3;

// Measures how far each atom's coordination polyhedron departs from a regular one and writes the
// results as a listing. For each centre the neighbours in the shared Coordination_Info table,
// filled beforehand for the same atom list, are filtered by charge sign and bond length, then
// moved to their symmetry position and converted to Cartesian coordinates. Volume, centroid and
// the spread of the vertex distances are all taken from those Cartesian vertices. Times does the
// conversion in both directions, depending on the matrix it is given.
Real_Vector3 Times(const ORBX_Cell::Mat3& m, const Real_Vector3& v) {
  Real_Vector3 r{};
  for (int i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
  return r;
}

float Distance(const Real_Vector3& a, const Real_Vector3& b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

// Writes `text` into `line` from column `column` (1-based) over what is there.
void Put(std::string& line, std::size_t column, std::string_view text) {
  // The line has to grow first, since std::string::replace throws when its start lies beyond the
  // end.
  if (line.size() < column - 1 + text.size()) line.resize(column - 1 + text.size(), ' ');
  line.replace(column - 1, text.size(), text);
}

}  // namespace

// Factor that turns the cube of the mean centroid distance into an ideal volume, for 4 to 12
// vertices: k = 6 reads c[2], so a mean of 2.0 gives 1.3333 * 8 = 10.667. Zero tells the caller
// that there is no ideal for this k.
float Ideal_Volume_Coefficient(int k) {
  static constexpr float c[] = {0.5132002f, 0.8660254f, 1.3333334f, 1.58509f, 1.81571f,
                                2.0437f,    2.24f,      2.4f,       2.5362f};
  return k >= 4 && k <= 12 ? c[k - 4] : 0.0f;
}

void Polyhedra_Distortion(const ORBX_Bond_Valence::Bvs_Atom_List& list,
                          const ORBX_Space_Groups::SpaceGroup_Record& group,
                          const ORBX_Cell::Cell_Type& cell, std::optional<int> unit_in) {
  const int unit = unit_in.value_or(File_Units::Stdout_Unit);
  auto out = [unit](std::string_view s) { File_Units::Write_Line(unit, s); };
  if (list.Natoms <= 0) return;
  out("");
  out("  -----------------------------------------------");
  out("  ---- Distortion for Coordination Polyhedra ----");
  out("  -----------------------------------------------");
  out(" ");
  const auto& co = ORBX_Geometry::Coordination_Info;
  // The tolerance is a percentage on top of the sum of radii: 300 gives a factor of 4.
  const float factor = 1.0f + list.Tolerance / 100.0f;
  auto radius = [&](int atom) {
    // Species indices are 1-based; one outside the radius table falls back to 0.8.
    const int sp = list.Atom[atom].indices[0];
    return sp >= 1 && sp <= static_cast<int>(list.Radius.size()) ? list.Radius[sp - 1] : 0.8f;
  };
  const int centres = std::min(list.Natoms, co.Num_Centres);
  for (int i = 0; i < centres; ++i) {
    const int n = co.Neighbour_Count[i];
    // This tests the neighbours before filtering; the coordination number k further down counts
    // those that remain.
    if (n < 3) continue;
    const auto& a = list.Atom[i];
    // A charge of zero counts as positive here and for the neighbours, so a neutral atom can pair
    // with negative ones.
    const float sign = a.charge < 0 ? -1.0f : 1.0f;
    const Real_Vector3 xc = Times(cell.Cr_Orth_cel, a.x);
    out(Format_IO::Write("(a,a,5x,3f10.4,5x,3f10.4)", " Central Atom (Fract. & Cartesian Coord.): ",
                         std::string(ORBX_Kit::Trim(a.label)), a.x, xc));
    out(Format_IO::Write("(a,i3)", " Atoms around for which distances are calculated: ", n));
    out(" Label         Fract. Coord.          Symm. Operator             Traslation"
        "                     Ext. Coord.               Cartesian Coord.           Distance");
    std::vector<Real_Vector3> v;
    for (int e = 0; e < n; ++e) {
      const int j = co.Neighbour_Atom[i][e] - 1;
      if (j < 0 || j >= list.Natoms) continue;
      const auto& b = list.Atom[j];
      const float sj = b.charge < 0 ? -1.0f : 1.0f;
      if (sj == sign) continue;
      const float d = co.Neighbour_Distance[i][e];
      if (d > (radius(i) + radius(j)) * factor) continue;
      const int op = co.Neighbour_Operator[i][e];
      const Real_Vector3 t = co.Neighbour_Shift[i][e];
      Real_Vector3 ext = b.x;
      std::string op_text;
      // The operator is applied first and the lattice shift added afterwards. An operator number
      // out of range leaves the atom at its listed position, with the shift still added.
      if (op >= 1 && op <= static_cast<int>(group.Operators.size())) {
        ext = ORBX_Space_Groups::Apply_Symmetry_Op(group.Operators[op - 1], b.x);
        if (op <= static_cast<int>(group.Operator_Texts.size()))
          op_text = std::string(ORBX_Kit::Trim(group.Operator_Texts[op - 1]));
      }
      for (int c = 0; c < 3; ++c) ext[c] += t[c];
      const Real_Vector3 vc = Times(cell.Cr_Orth_cel, ext);
      v.push_back(vc);
      std::string line;
      std::string label = b.label;
      label.resize(20, ' ');
      // The order of the writes matters: the label is padded to fill columns 4 to 23, and the
      // coordinates then overwrite it from column 10, so six characters of it stay visible. In the
      // same way the shift at column 57 cuts an operator text longer than 19 characters.
      Put(line, 4, label);
      Put(line, 10, Format_IO::Write("(3f8.4)", b.x));
      Put(line, 38, op_text);
      Put(line, 57, Format_IO::Write("(3f9.4)", t));
      Put(line, 90, Format_IO::Write("(3f8.4,5x,3f8.4,5x,f10.4)", ext, vc, d));
      out(line);
    }
    const int k = static_cast<int>(v.size());
    out(Format_IO::Write("(a,i3)", " Coordination number: ", k));
    const float V = ORBX_Vector_Algebra::Polyhedron_Volume(k, v, xc);
    out(Format_IO::Write("(a,f8.3)", " Polyhedron volume: ", V));
    Real_Vector3 C{}, B{};
    ORBX_Vector_Algebra::Centroid_Of_Points(k, v, C, B);
    // Tested before the divisions by k and k - 1 below. The message also goes to standard output
    // when the listing is a file, and the run goes on with the next centre.
    if (ORBX_Vector_Algebra::Vector_Algebra_Error_Flag) {
      const std::string m =
          "         =>" + std::string(ORBX_Kit::Trim(ORBX_Vector_Algebra::Vector_Algebra_Error_Message));
      out(m);
      if (unit != File_Units::Stdout_Unit) File_Units::Write_Line(File_Units::Stdout_Unit, m);
      continue;
    }
    float dm = 0;
    for (const auto& p : v) dm += Distance(p, C);
    dm /= static_cast<float>(k);
    float s2 = 0;
    for (const auto& p : v) s2 += (Distance(p, C) - dm) * (Distance(p, C) - dm);
    // Sample deviation, with k - 1: distances 1.9, 2.0 and 2.1 give a mean of 2.0 and a sigma of
    // 0.1.
    const float sigma = std::sqrt(s2 / static_cast<float>(k - 1));
    const float delta = Distance(xc, C);
    const float c = Ideal_Volume_Coefficient(k);
    // Without a coefficient the real volume stands in for the ideal one, so a positive V gives a
    // discrepancy of 0. With k = 6, a mean of 2.0 and V = 10, the discrepancy is 6.25 %.
    const float V_ideal = c > 0 ? c * dm * dm * dm : V;
    std::string text;
    ORBX_Text::Value_Sigma_Text(dm, sigma, text);
    out(Format_IO::Write("(a,3f10.4)", " Centroid   coordinates: ", Times(cell.Orth_Cr_cel, C)));
    out(Format_IO::Write("(a,3f10.4)", " Baricenter coordinates: ", Times(cell.Orth_Cr_cel, B)));
    out(" Average distance from Centroid: " + std::string(ORBX_Kit::Trim(text)));
    auto value = [&](std::string_view label, float x) { out(Format_IO::Write("(a,f10.3)", label, x)); };
    value(" Distance of the central atom to Centroid: ", delta);
    value(" Linear eccentricity: ", delta / dm);
    value(" Linear  asphericity: ", sigma / dm);
    value(" Linear   sphericity: ", 1.0f - sigma / dm);
    value(" Volume of  coordination Polyhedron: ", V);
    value(" Volume of the idealized Polyhedron: ", V_ideal);
    // Without an ideal volume (three vertices: no volume at all) the
    // discrepancy has no meaning.
    if (V_ideal > 0)
      value(" Volume   discrepancy factor (v%)  : ", 100.0f * (V_ideal - V) / V_ideal);
    else
      out(" Volume   discrepancy factor (v%)  :  undefined");
    // The linear shift carried over to a volume: a mean of 2.0 and a delta of 0.1 give r = 0.95
    // and an eccentricity of 1 - 0.857 = 0.143.
    const float r = (dm - delta) / dm;
    value(" Volume eccentricity: ", 1.0f - r * r * r);
    // Three times the linear asphericity, the first-order change of a cube: sigma 0.1 on a mean of
    // 2.0 gives 0.15, and a sphericity of 0.85.
    value(" Volume  asphericity: ", 3.0f * sigma / dm);
    value(" Volume   sphericity: ", 1.0f - 3.0f * sigma / dm);
    out(" ");
  }
}

}  // namespace Valtren
