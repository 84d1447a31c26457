// The bond-valence map of a probe species over the cell, its favourable
// positions and the map file.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "geometry_maps/orbx_geometry.h"
#include "orbx_bond_valence_internal.h"
#include "scattering_tables/orbx_element_data.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/orbx_text.h"

namespace ORBX_Bond_Valence {

namespace {

using Vec3 = std::array<float, 3>;

// A grid point whose valence sum comes close to the probe's valence, at a fractional position.
// deviation is |sum - q| and serves as the sort key of the printed list, while sum is the value
// printed.
struct Favourable_Position {
  Vec3 position;
  float sum, deviation;
};

}  // namespace

// Places the probe at each grid point, sums the bond valences of the surrounding atoms and writes
// the sums with the favourable positions to a .map file. Table_d0 and Table_B0 must already be set
// for the species order of A, because the probe and the atoms index them by species number. An
// empty atom list or a grid dimension below 1 returns with no error and no file.
void Calc_Bvs_Map(const Bvs_Atom_List& A, const ORBX_Space_Groups::SpaceGroup_Record& SpG,
                  const ORBX_Cell::Cell_Type& Cell, std::string_view File_Code, int ndimx,
                  int ndimy, int ndimz, std::string_view Probe_Species, float Max_Distance) {
  const int natoms = std::min(A.Natoms, static_cast<int>(A.Atom.size()));
  if (natoms < 1 || ndimx < 1 || ndimy < 1 || ndimz < 1) return;

  // The probe: its species and valence.  The species is the one of that
  // name, or else the first of the probe's element and charge sign; the
  // element is compared whole ("O-2" must not take "CO+2", whose name
  // merely contains an O, nor the cation "O+2").
  const std::string probe =
      std::string(ORBX_Kit::Trim_Right(ORBX_Text::Upper_Case_Copy(Probe_Species.substr(0, 4))));
  std::string element;
  ORBX_Element_Data::Element_From_Label(Internal::Species_Field(Probe_Species), element);
  element = std::string(ORBX_Kit::Trim_Right(ORBX_Text::Upper_Case_Copy(element)));
  const bool anion_probe = probe.find('-') != std::string::npos;
  int pr = 0;
  const int listed = std::min(A.N_Species, static_cast<int>(A.Species.size()));
  // The exact name has priority over the looser match below. With species FE+2 and FE+3, the probe
  // FE+3 must get its own row and not the first iron.
  for (int i = 1; i <= listed && pr == 0; ++i)
    if (A.Species[static_cast<std::size_t>(i - 1)] == probe) pr = i;
  // Example: the probe O-1 finds no equal name in a list with O-2, but element O and the minus
  // sign agree, so the O-2 parameters and the valence 2 are used.
  for (int i = 1; i <= listed && pr == 0; ++i) {
    const std::string& s = A.Species[static_cast<std::size_t>(i - 1)];
    const std::size_t sign = s.find_first_of("+-");
    if (sign != std::string::npos && s.substr(0, sign) == element &&
        (s[sign] == '-') == anion_probe)
      pr = i;
  }
  if (pr == 0 || pr > Table_d0.Rows) {
    Internal::Set_Error("The point atom " + Internal::Species_Field(Probe_Species) +
                        " is not in the Species Table");
    return;
  }
  const std::string& species = A.Species[static_cast<std::size_t>(pr - 1)];
  // q is read from what follows the sign, so it is a magnitude: 3 for FE+3 and 2 for O-2. The
  // valence sums compared with it carry no sign either.
  std::size_t sign = species.find('+');
  if (sign == std::string::npos) sign = species.find('-');
  float q = 0.0f;
  if (sign != std::string::npos) Format_IO::Read_List(species.substr(sign + 1), q);

  // The atoms of the cell, without those labelled as the probe.
  ORBX_Atoms::Atom_Array work;
  ORBX_Atoms::Allocate_Atom_List(natoms, work);
  for (int i = 0; i < natoms; ++i) {
    work.atom[static_cast<std::size_t>(i)] = A.Atom[static_cast<std::size_t>(i)];
    if (std::string(ORBX_Kit::Trim_Right(
            ORBX_Text::Upper_Case_Copy(A.Atom[static_cast<std::size_t>(i)].label))) == probe)
      work.atom[static_cast<std::size_t>(i)].active = false;
  }
  ORBX_Atoms::Atom_Array cell_atoms;
  ORBX_Atoms::Expand_Atoms_Numbered(SpG, work, cell_atoms, true);
  ORBX_Atoms::Free_Atom_List(work);

  ORBX_Numerics::Real_Matrix g(3, 3);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      g(r, c) = Cell.GD[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
  // The translations of each atom that can come within Max_Distance of a
  // point, from the reach along a* (Max_Distance / a misses neighbours in
  // an oblique cell).
  const Vec3 reach = ORBX_Geometry::Fractional_Reach(Cell, Max_Distance);
  std::vector<float> map(static_cast<std::size_t>(ndimx) * ndimy * ndimz, 0.0f);
  std::vector<Favourable_Position> favourable;
  const int cell_count = std::min(cell_atoms.natoms, static_cast<int>(cell_atoms.atom.size()));
  for (int k = 1; k <= ndimz; ++k)
    for (int i = 1; i <= ndimx; ++i)
      for (int j = 1; j <= ndimy; ++j) {
        const Vec3 x0 = {static_cast<float>(i - 1) / ndimx, static_cast<float>(j - 1) / ndimy,
                         static_cast<float>(k - 1) / ndimz};
        float sum = 0.0f;
        for (int n = 0; n < cell_count; ++n) {
          const auto& atom = cell_atoms.atom[static_cast<std::size_t>(n)];
          const auto ta = ORBX_Geometry::Translation_Range(x0[0], atom.x[0], reach[0]);
          const auto tb = ORBX_Geometry::Translation_Range(x0[1], atom.x[1], reach[1]);
          const auto tc = ORBX_Geometry::Translation_Range(x0[2], atom.x[2], reach[2]);
          for (int c = tc.first; c <= tc.second; ++c)
            for (int b = tb.first; b <= tb.second; ++b)
              for (int a = ta.first; a <= ta.second; ++a) {
                const Vec3 x1 = {atom.x[0] + a, atom.x[1] + b, atom.x[2] + c};
                const float d = ORBX_Geometry::Distance_In_Cell(x0, x1, Cell);
                // The translation ranges are set axis by axis, so some images still lie beyond the
                // cutoff and the true distance decides.
                if (d > Max_Distance) continue;
                const int p = atom.indices[0];
                // The species number is checked before it indexes the tables. A bad one ends the
                // whole calculation here, before the map file is written.
                if (p < 1 || p > Table_d0.Rows) {
                  Internal::Set_Error("The atom is not in the Species Table");
                  return;
                }
                // Each atom adds its occupancy weight times exp((d0 - d) / B0): 1 at d = d0, about
                // 0.37 when d is longer by B0. A pair left at d0 = 0 and B0 = 0.37 still adds
                // about 0.001 at 2.5 for a full site.
                sum += atom.vars[0] *
                       std::exp((Table_d0(pr - 1, p - 1) - d) / Table_B0(pr - 1, p - 1));
              }
        }
        // The loops run j innermost, but the map is stored with i fastest, then j, then k. For
        // ndimx = 4 and ndimy = 3, the point i = 2, j = 3, k = 1 goes to 1 + 4 * 2 = 9.
        map[static_cast<std::size_t>((i - 1) + ndimx * ((j - 1) + ndimy * (k - 1)))] = sum;
        const float delta = std::fabs(sum - q);
        // For q = 2 a sum must lie between 1.85 and 2.15. The list is capped at ndimx entries;
        // once it is full, later points neither join it nor replace an entry near them.
        if (delta >= 0.15f || static_cast<int>(favourable.size()) >= ndimx) continue;
        bool near = false;
        // Points closer than 0.2 to a listed one count as the same site, and the better of the two
        // is kept. The search stops at the first such entry.
        for (auto& f : favourable) {
          if (ORBX_Geometry::Distance_In_Cell(x0, f.position, Cell) >= 0.2f) continue;
          if (delta < std::fabs(q - f.sum)) f = {x0, sum, delta};
          near = true;
          break;
        }
        if (!near) favourable.push_back({x0, sum, delta});
      }

  std::vector<float> deviations;
  for (const auto& f : favourable) deviations.push_back(f.deviation);
  std::vector<int> order;
  ORBX_Numerics::SORT_Real_Index(deviations, static_cast<int>(deviations.size()), order);

  const std::string name = std::string(ORBX_Kit::Trim_Right(File_Code)) + ".map";
  const auto write = [&](int unit) {
    bool ok = true;
    const auto out = [&](std::string_view line) {
      // The write stands before "&& ok" so that it is still tried after an earlier line failed,
      // while ok stays false from the first failure on.
      ok = File_Units::Write_Line(unit, line) == 0 && ok;
    };
    out("BVS Map Calculations using Valtren Program");
    out("BVS Map for species " + species);
    out(Format_IO::Write("(a,3f12.4,3x,3f8.3)", "CELL ", Cell.lengths, Cell.angles));
    out("SPGR  " + std::string(ORBX_Kit::Trim_Right(SpG.HM_Symbol)));
    out("! List ot atoms  ");
    for (int i = 0; i < natoms; ++i) {
      const auto& atom = A.Atom[static_cast<std::size_t>(i)];
      const std::string scatt =
          ORBX_Kit::Padded_To_Width(atom.scatt_symbol, ORBX_Atoms::Scatt_Symbol_Width);
      out(Format_IO::Write("(a,t20,5f12.5)",
                           "Atom " + std::string(ORBX_Kit::Trim_Right(atom.label)) + "  " + scatt,
                           atom.x, atom.biso, atom.occ));
    }
    out("! List ot favourable positions for inserting the species " + species);
    for (std::size_t n = 0; n < favourable.size(); ++n) {
      const auto& f = favourable[static_cast<std::size_t>(order[n] - 1)];
      out(Format_IO::Write("(a,i4,a,3f10.5,a,f8.3)", "#", static_cast<int>(n + 1), "  Position: (",
                           f.position, ")  Valence: ", f.sum));
    }
    out("! Grid values: ndimx,ndimy,ndimz [0,ndimx-1] [0,ndimy-1] [0,ndimz-1]  ");
    out(Format_IO::Write("(a,9i6)", "GRID ", ndimx, ndimy, ndimz, 0, ndimx - 1, 0, ndimy - 1, 0,
                         ndimz - 1));
    out("DENSITY_MAP");
    // Eight values go on a line and the last line holds the rest: 20 points give lines of 8, 8 and
    // 4.
    for (std::size_t p = 0; p < map.size(); p += 8) {
      const std::size_t end = std::min(map.size(), p + 8);
      out(Format_IO::Write("(8g12.5)", std::span<const float>(map.data() + p, end - p)));
    }
    return ok;
  };
  if (File_Units::Write_Replacing(name, write) != File_Units::Replace_Status::Replaced)
    Internal::Set_Error("Map file " + name + " cannot be written");
}

}  // namespace ORBX_Bond_Valence
