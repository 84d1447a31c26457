// The atom-coordinate file of a phase ("<code><k>.atm"): its cell and
// group, then every position of each atom that the phase's operators
// generate, carried into the transformed cell of the control file,
// reduced into the unit cell and kept once (within 0.0002, also modulo the
// centring vectors).  A cell transformation with |Jdi| 2 adds the inverted
// and centring-translated images of the kept positions.
//
// The expansion works on copies: the phase's operators, multiplicity and
// records are left as the run had them, for the outputs written after it.
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_records.h"
#include "engine/final_output/final_output.h"
#include "final_output_internal.h"
#include "engine/run_services/run_files.h"
#include "text_math/file_units.h"
#include "text_math/kit_text.h"

namespace Final_Output {

namespace {

using Vec3 = std::array<double, 3>;
constexpr double Same = 0.0002;

// Each coordinate into [-0.00001, 0.99999).
double Reduced(double v) {
  if (v >= -0.00001 && v < 0.0) return v;
  v -= std::floor(v);
  if (v >= 0.99999) v -= 1.0;
  return v;
}
Vec3 Reduced(const Vec3& v) { return {Reduced(v[0]), Reduced(v[1]), Reduced(v[2])}; }
double Reduced_Once(double v) {
  if (v >= 0.99999) v -= 1.0;
  if (v < 0.0) v += 1.0;
  return v;
}

bool Close_To(const Vec3& a, const Vec3& b) {
  for (std::size_t i = 0; i < 3; ++i)
    if (std::fabs(a[i] - b[i]) > Same) return false;
  return true;
}

struct Expansion {
  std::array<std::array<double, 3>, 3> tinv{};
  Vec3 origin{};
  std::vector<Vec3> centring;  // the vectors after the null one
};

bool Invert(const std::array<std::array<double, 3>, 3>& m, std::array<std::array<double, 3>, 3>& r) {
  const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                     m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                     m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  if (std::fabs(det) < 1e-12) return false;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const int i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
      r[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] =
          (m[static_cast<std::size_t>(i1)][static_cast<std::size_t>(j1)] *
               m[static_cast<std::size_t>(i2)][static_cast<std::size_t>(j2)] -
           m[static_cast<std::size_t>(i1)][static_cast<std::size_t>(j2)] *
               m[static_cast<std::size_t>(i2)][static_cast<std::size_t>(j1)]) /
          det;
    }
  return true;
}

// Whether p is one of the kept positions, directly or modulo a centring
// vector taken with any signs.
bool Kept(const std::vector<Vec3>& kept, const Vec3& p, const std::vector<Vec3>& centring) {
  for (const Vec3& q : kept) {
    if (Close_To(q, p)) return true;
    for (const Vec3& l : centring)
      for (int s = 0; s < 8; ++s) {
        bool all = true;
        for (std::size_t i = 0; i < 3 && all; ++i) {
          const double sign = (s >> i & 1) != 0 ? -1.0 : 1.0;
          all = std::fabs(q[i] - p[i] + sign * l[i]) <= Same;
        }
        if (all) return true;
      }
  }
  return false;
}

std::string Name(const std::string& label, std::size_t n) {
  return ORBX_Kit::Padded_To_Width(
      std::string(ORBX_Kit::Trim(label)) + "_" + std::to_string(n), 8);
}

}  // namespace

void Write_Atom_Coordinates_File(int phase, int atom_offset) {
  const Data_Model::Phase_Record& ph = Data_Model::Phase(phase);
  const int jbt = std::abs(ph.JBT);
  const bool magnetic = jbt == 1 || jbt == 5 || jbt == 10 || (jbt == 15 && ph.Jdi != 2);
  // The records of magnetic and supercell phases are not written here.
  if (magnetic || jbt == 15) return;
  Detail::Open_Checked(18, 0, phase);
  const int unit = Run_Services::Run_File_Unit(18);
  using Detail::Put;
  Put(unit, "(a,i3)", std::string("TITLE  Atom coordinates of phase no:"), phase);
  const auto& c = ph.Phase_Cell;
  Put(unit, "(a,6f11.6)", std::string("CELL "), c.lengths[0], c.lengths[1], c.lengths[2],
      c.angles[0], c.angles[1], c.angles[2]);
  Put(unit, "SPGR " + ORBX_Kit::Padded_To_Width(ph.SG_Symbol, Data_Model::Phase_Record::SG_Symbol_Width));

  Expansion e;
  std::array<std::array<double, 3>, 3> t{};
  bool given = false;
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) {
      const int r = static_cast<int>(i) + 1, q = static_cast<int>(j) + 1;
      const double v = ph.Jdi == -2 ? ph.Cell_Transformation(q, r) : ph.Cell_Transformation(r, q);
      t[i][j] = v;
      given = given || v != 0.0;
    }
  if (!given)
    for (std::size_t i = 0; i < 3; ++i) t[i][i] = 1.0;
  if (!Invert(t, e.tinv)) e.tinv = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  for (std::size_t i = 0; i < 3; ++i) e.origin[i] = ph.Cell_Transformation_Origin[static_cast<int>(i) + 1];
  const auto& group = ph.Phase_SpaceGroup;
  for (std::size_t m = 1; m < group.Centring_Vectors.size() &&
                          static_cast<int>(m) < group.Centring_Count;
       ++m)
    e.centring.push_back({group.Centring_Vectors[m][0], group.Centring_Vectors[m][1],
                          group.Centring_Vectors[m][2]});
  const std::vector<ORBX_Space_Groups::Symmetry_Operator>& ops = group.Operators;

  for (int g = atom_offset + 1; g <= atom_offset + ph.Nat; ++g) {
    const Data_Model::Atom_Param_Record& a = Data_Model::Atom(g);
    const Vec3 x0{a.Atom_Values[1], a.Atom_Values[2], a.Atom_Values[3]};
    // Operator 1, then In .. Fin when both are given.
    std::vector<std::size_t> applied;
    if (a.In == 0 || a.Fin == 0) {
      for (std::size_t j = 0; j < ops.size(); ++j) applied.push_back(j);
    } else if (a.In <= a.Fin) {
      if (a.In != 1) applied.push_back(0);
      for (int j = a.In; j <= a.Fin && j <= static_cast<int>(ops.size()); ++j)
        applied.push_back(static_cast<std::size_t>(j - 1));
    }
    std::vector<Vec3> kept;
    auto put = [&](const Vec3& p) {
      kept.push_back(p);
      Put(unit, "(a8,1x,3f8.5)", Name(a.Atom_Label, kept.size()), p[0], p[1], p[2]);
    };
    std::vector<Vec3> images;
    if (ops.empty()) images.push_back(x0);
    for (std::size_t j : applied) {
      const auto& op = ops[j];
      Vec3 q{};
      for (std::size_t i = 0; i < 3; ++i)
        q[i] = op.Rotation[i][0] * x0[0] + op.Rotation[i][1] * x0[1] + op.Rotation[i][2] * x0[2] +
               op.Translation[i];
      images.push_back(q);
    }
    for (std::size_t j = 0; j < images.size(); ++j) {
      Vec3 d{};
      for (std::size_t i = 0; i < 3; ++i) d[i] = images[j][i] - e.origin[i];
      Vec3 p{};
      for (std::size_t i = 0; i < 3; ++i)
        p[i] = e.tinv[i][0] * d[0] + e.tinv[i][1] * d[1] + e.tinv[i][2] * d[2];
      p = Reduced(p);
      if (j > 0 && Kept(kept, p, e.centring)) continue;
      put(p);
    }
    if (std::abs(ph.Jdi) == 2) {
      const std::size_t n = kept.size();
      if (ph.Cen == 2)
        for (std::size_t k = 0; k < n; ++k) {
          const Vec3 y{Reduced_Once(-kept[k][0]), Reduced_Once(-kept[k][1]), Reduced_Once(-kept[k][2])};
          if (!Kept(kept, y, {})) put(y);
        }
      const std::size_t n2 = kept.size();
      for (const Vec3& l : e.centring)
        for (std::size_t k = 0; k < n2; ++k) {
          const Vec3 y{Reduced_Once(kept[k][0] + l[0]), Reduced_Once(kept[k][1] + l[1]),
                       Reduced_Once(kept[k][2] + l[2])};
          if (!Kept(kept, y, {})) put(y);
        }
    }
  }
  Detail::Close_Checked(unit);
}

}  // namespace Final_Output
