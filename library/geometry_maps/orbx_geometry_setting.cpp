// Atoms of a cell carried into a new setting and split into the orbits of
// the group in that setting.
#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>

#include "orbx_geometry.h"
#include "orbx_geometry_internal.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/orbx_vector_algebra.h"

namespace ORBX_Geometry {

using namespace Internal;

namespace {

// Atoms listed with all their equivalent positions are moved into a new cell, and one atom is
// written for each orbit they form there. The matrix is inverted once, and each position goes
// through that inverse, is brought into the cell and is stored in a point list reused for every
// atom. When the new cell is larger, translated copies fill it. The orbit tags then decide which
// points become output atoms, which wait in a temporary list until their number is known.
constexpr int Debug_Unit = 93;
constexpr std::string_view Debug_File = "similar_debug.lis";
constexpr std::string_view Orbit_Letters = "abcdefghijklmnopqrstuvwxyz";
constexpr std::size_t Base_Label_Width = 12;

}  // namespace

void Change_Setting_SG(const SpaceGroup_Record& group, const ORBX_Atoms::Atom_Equiv_List& atoms,
                       const Mat3& M, const Vec3& O, Atom_Array& out,
                       std::optional<std::string_view> code, bool debug) {
  // The output is emptied before anything can fail, so an early return leaves a list with no
  // atoms.
  ORBX_Atoms::Free_Atom_List(out);
  out.natoms = 0;
  const bool it =
      code && code->size() >= 2 && (code->substr(0, 2) == "IT" || code->substr(0, 2) == "it");
  // Without a code beginning "IT" or "it" the matrix is taken as transposed, so G has the same
  // layout below whichever way M was given.
  Mat3 G = M;
  if (!it)
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) G[i][j] = M[j][i];
  Mat3 Gi{};
  int fail = 0;
  ORBX_Vector_Algebra::Invert_Matrix3_Checked(G, Gi, fail);
  if (fail != 0) {
    Set_Error("Inversion Matrix Failed on: Change_Setting_SG");
    return;
  }
  // Stays false when the listing cannot be opened; debug_line and close_listing then do nothing
  // and the calculation goes on.
  bool listing = false;
  auto debug_line = [&](int k, std::string_view base, const Vec3& x, const Vec3& y) {
    if (!listing) return;
    File_Units::Write_Line(
        Debug_Unit, Format_IO::Write("(i4,2(a,3f8.4),a)", k,
                                     "  Atom: " + Padded(base, Base_Label_Width) + " at (", x,
                                     ") trasform to (", y, ")"));
  };
  if (debug) {
    listing = File_Units::Open(Debug_Unit, Debug_File,
                               {.status = File_Units::Status::Replace,
                                .action = File_Units::Action::Write}) == 0;
    if (listing) {
      File_Units::Write_Line(Debug_Unit, "  Debugging RAZIVAR calculations  ");
      File_Units::Write(Debug_Unit, "(a,/)", "  ============================== ");
    }
  }
  // Volume of the new cell in units of the old one. Only a ratio above 1 calls for extra points,
  // and the margin of 0.0001 keeps rounding of a determinant of 1 from asking for them.
  const float v = std::fabs(ORBX_Vector_Algebra::Determinant_Real3(G));
  std::vector<Vec3> translations;
  if (v > 1.0001f) {
    Int3 N{};
    for (int j = 0; j < 3; ++j) {
      // A largest entry of 3 gives translations 0 to 2, and an entry of 1 still gives 0 and 1. For
      // a diagonal G of 3, 1, 1 that makes 3 x 2 x 2 - 1 = 11 translations, the zero one being
      // left out.
      const float m = std::max({std::fabs(G[0][j]), std::fabs(G[1][j]), std::fabs(G[2][j])});
      N[j] = std::max(static_cast<int>(std::lround(m)) - 1, 1);
    }
    for (int t1 = 0; t1 <= N[0]; ++t1)
      for (int t2 = 0; t2 <= N[1]; ++t2)
        for (int t3 = 0; t3 <= N[2]; ++t3)
          if (t1 || t2 || t3)
            translations.push_back(
                {static_cast<float>(t1), static_cast<float>(t2), static_cast<float>(t3)});
  }
  int s = 0;
  for (const auto& a : atoms.atom) s = std::max(s, a.n_pos);
  // Twice the positions expected from the volume: s = 4 and v = 2 give 16. An empty atom list has
  // s = 0 and ends in the error below.
  const int npos = static_cast<int>(2.0f * static_cast<float>(s) * v);
  auto close_listing = [&]() {
    if (listing) File_Units::Close(Debug_Unit);
  };
  if (npos < 1) {
    Set_Error(Format_IO::Write("(a,i8,a)", " Error allocating PL for ", npos, " values"));
    close_listing();
    return;
  }
  // Room for every direct position even when the cell shrinks (v < 1/2):
  // those are added without a test of the room.
  Point_List P;
  int status = 0;
  Allocate_Point_List(std::max(npos, s), P, status);
  if (status != 0) {
    Set_Error(Format_IO::Write("(a,i8,a)", " Error allocating PL for ", npos, " values"));
    close_listing();
    return;
  }
  auto transform = [&](const Vec3& x) { return Times(Gi, Minus(x, O)); };

  struct Out_Atom {
    std::string label;
    Vec3 x;
  };
  std::vector<Out_Atom> W;
  const int count = std::min(atoms.natoms, static_cast<int>(atoms.atom.size()));
  for (int e = 0; e < count; ++e) {
    const auto& entry = atoms.atom[static_cast<std::size_t>(e)];
    // The smallest of the three sizes keeps every index below inside both arrays, and never
    // exceeds s, the room allocated.
    const int sites =
        std::min(entry.n_pos, static_cast<int>(std::min(entry.xyz.size(), entry.labels.size())));
    if (sites < 1) continue;
    const std::string& first = entry.labels[0];
    const std::size_t us = first.find('_');
    // The part before the first underscore names the whole atom: Fe1_3 gives Fe1.
    const std::string base =
        Padded(us == std::string::npos ? first : first.substr(0, us), Base_Label_Width);
    // The list still holds the previous atom's points and tags, so it is cleared before each new
    // atom.
    P.Num_Points = 0;
    std::fill(P.Tags.begin(), P.Tags.end(), 0);
    std::fill(P.Coords.begin(), P.Coords.end(), Vec3{});
    for (int l = 0; l < sites; ++l) {
      const Vec3& x = entry.xyz[static_cast<std::size_t>(l)];
      const Vec3 y = transform(x);
      debug_line(P.Num_Points + 1, base, x, y);
      P.Coords[static_cast<std::size_t>(P.Num_Points++)] = Reduce_Point_Into_Cell(y);
    }
    bool full = P.Num_Points >= npos;
    for (int l = 0; l < sites && !translations.empty() && !full; ++l)
      for (const Vec3& t : translations) {
        const Vec3& x = entry.xyz[static_cast<std::size_t>(l)];
        // The translation is added in the old cell, before the transformation. With G diagonal 2,
        // 1, 1, no origin shift and x = 0.2 0 0, the direct point is 0.1 0 0; t = 1 0 0 adds 0.6 0
        // 0, while t = 0 1 0 falls back on 0.1 0 0 and is dropped as a repeat.
        const Vec3 y = Reduce_Point_Into_Cell(transform(Plus(x, t)));
        bool repeat = false;
        for (int c = 0; c < P.Num_Points && !repeat; ++c) {
          const Vec3& q = P.Coords[static_cast<std::size_t>(c)];
          repeat =
              std::fabs(y[0] - q[0]) + std::fabs(y[1] - q[1]) + std::fabs(y[2] - q[2]) < 0.002f;
        }
        if (repeat) continue;
        P.Coords[static_cast<std::size_t>(P.Num_Points++)] = y;
        debug_line(P.Num_Points, base, x, y);
        if (P.Num_Points >= npos) {
          full = true;
          break;
        }
      }
    const std::string trimmed(Trimmed(base));
    W.push_back({trimmed, P.Coords[0]});
    Assign_Point_Orbits(group, P);
    // j counts the orbits already written. Tags 1 1 2 2 3 on Fe give Fe for point 0, Fea for the
    // third point and Feb for the fifth; this relies on tags rising by one in order of first
    // appearance.
    int j = 1;
    for (int k = 1; k < P.Num_Points; ++k) {
      if (P.Tags[static_cast<std::size_t>(k)] <= j) continue;
      // Orbits past the 27th have no letter: numbered instead, and told.
      std::string label;
      if (j <= static_cast<int>(Orbit_Letters.size())) {
        label = trimmed + Orbit_Letters[static_cast<std::size_t>(j - 1)];
      } else {
        label = trimmed + "_" + std::to_string(j + 1);
        Set_Error(" => More than 27 orbits of atom " + trimmed +
                  " in the new setting: numbered from " + trimmed + "_28");
      }
      W.push_back({label, P.Coords[static_cast<std::size_t>(k)]});
      ++j;
    }
  }
  int err = 0;
  ORBX_Atoms::Allocate_Atom_List(static_cast<int>(W.size()), out, &err);
  if (err != 0) {
    if (debug) {
      std::cout << "  Error on Allocate_Atom_List for " << W.size() << " atoms" << std::endl;
      if (listing)
        File_Units::Write(Debug_Unit, "(a,i4,a)", "  Error on Allocate_Atom_List for ",
                          static_cast<int>(W.size()), " atoms");
    }
    out.natoms = 0;
  } else {
    for (std::size_t k = 0; k < W.size(); ++k) {
      auto& a = out.atom[k];
      a.label = W[k].label.substr(0, ORBX_Atoms::Label_Width);
      a.x = W[k].x;
      a.mult = ORBX_Space_Groups::Site_Multiplicity(a.x, group);
      // Occupancy follows from the site alone: multiplicity 4 in a group of multiplicity 8 gives
      // 0.5.
      a.occ = static_cast<float>(a.mult) / static_cast<float>(std::max(group.Multiplicity, 1));
    }
  }
  close_listing();
}

}  // namespace ORBX_Geometry
