// The magnetization-density map of a phase: the model atoms' densities
// summed, spread over the cell by the space-group operators, closed
// periodically and written as a binary map file and a VTK grid.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "atoms_files/orbx_atoms.h"
#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/phase_record.h"
#include "engine/run/front_end_state.h"
#include "engine/run/run_fault.h"
#include "engine/run/run_messages.h"
#include "engine/run_services/run_files.h"
#include "engine/structure_factors/density_maps/density_maps.h"
#include "symmetry/orbx_cell.h"
#include "symmetry/orbx_space_groups.h"
#include "text_math/file_units.h"
#include "text_math/kit_text.h"
#include "valence_harmonics/orbx_viewer_files.h"

namespace Density_Maps {

namespace {

// Builds the density in two grids: the density routines of the single atoms add into D, and the
// operators then copy D into C, which is closed at its far faces, optionally written and returned.
// The atoms are walked twice, once to size the atom list and once to fill it, and both walks
// select by the same type test so that the list index stays in range. The list serves the binary
// map alone. Failures while writing surface as false results, which the map routine turns into a
// stop of the run.
bool Model_Type(std::string_view typ) {
  for (const char* k : {"DIPO", "QUAD", "HXAP", "OCTU", "DISP", "MULT", "MPOL"})
    if (typ == k) return true;
  return false;
}

// The little-endian bytes of values of 32 bits, and texts.
struct Byte_Writer {
  std::vector<std::byte> bytes;
  template <class T>
  void Put(T v) {
    // Put copies exactly four bytes in the machine's own order, so a double or a 64-bit count must
    // not compile here.
    static_assert(sizeof(T) == 4);
    const auto* p = reinterpret_cast<const std::byte*>(&v);
    bytes.insert(bytes.end(), p, p + 4);
  }
  void Text(std::string_view t, std::size_t width) {
    // Cutting before padding makes the field exactly width bytes, which keeps the offsets of all
    // later fields fixed.
    const std::string s = ORBX_Kit::Padded_To_Width(ORBX_Kit::Cut_Text(t, width), width);
    for (char c : s) bytes.push_back(static_cast<std::byte>(c));
  }
  void Flush(int unit) {
    File_Units::Write_Bytes(unit, bytes);
    bytes.clear();
  }
};

bool Write_Binary_Map(const std::string& name, const Data_Model::Phase_Record& ph,
                      const ORBX_Atoms::Atom_Array& atoms, const Density_Grid& C) {
  const int unit = File_Units::Free_Unit(100, 499);
  if (unit < 0) return false;
  Run_Services::Open_Run_Output(unit, name,
                                {.action = File_Units::Action::Write,
                                 .form = File_Units::Form::Unformatted,
                                 .access = File_Units::Access::Stream});
  Byte_Writer w;
  w.Text(" Magnetization Density map", 80);
  w.Text("04.06", 5);
  // The cell, space-group and atom writers put their bytes on the unit themselves, so the buffered
  // header must go out first to keep the file in order.
  w.Flush(unit);
  ORBX_Cell::Write_Cell_Binary(ph.Phase_Cell, unit);
  ORBX_Space_Groups::Write_SpaceGroup_Binary(ph.Phase_SpaceGroup, unit);
  ORBX_Atoms::Write_Atom_List_Binary(atoms, unit);
  for (int i = 0; i < 4; ++i) w.Text("", 150);
  for (int i = 0; i < 9; ++i) w.Put<std::int32_t>(0);
  w.Put<std::int32_t>(0);
  w.Put(2.0f), w.Put(2.0f), w.Put(0.0f);
  w.Put(0.0f), w.Put(0.0f), w.Put<std::int32_t>(1), w.Put(0.0f), w.Put(1.0f), w.Put(2.0f);
  w.Put<std::int32_t>(0);
  // The sizes start 16 values, or 64 bytes, before the density: 3 sizes, 2 reals, 6 axis limits, 3
  // steps and 2 reals. The tests find them by counting back, so a value added in between moves
  // them.
  w.Put<std::int32_t>(C.nx), w.Put<std::int32_t>(C.ny), w.Put<std::int32_t>(C.nz);
  w.Put(1.0f), w.Put(5.0f);
  for (int a = 0; a < 3; ++a) w.Put(0.0f), w.Put(1.0f);
  // The step is taken over n - 1 intervals because both end faces are stored: 61 points give 1/60.
  w.Put(1.0f / static_cast<float>(C.nx - 1)), w.Put(1.0f / static_cast<float>(C.ny - 1));
  w.Put(1.0f / static_cast<float>(C.nz - 1));
  w.Put(5.0f), w.Put(0.0f);
  // The density, the last index fastest.
  for (int i = 1; i <= C.nx; ++i)
    for (int j = 1; j <= C.ny; ++j)
      for (int k = 1; k <= C.nz; ++k) w.Put(C.At(i, j, k));
  w.Flush(unit);
  return File_Units::Close(unit) == 0;
}

}  // namespace

int Map_Grid_Size(float length) {
  // The product is truncated, then clamped: 6 gives 30 and is raised to 32, 10 gives 50, and 12.4
  // gives 62 and is cut to 61.
  int n = static_cast<int>(5.0f * length);
  if (n >= 61) n = 61;
  if (n < 32) n = 32;
  return n;
}

Density_Grid Magnetization_Density(int phase, int offset, int count, std::array<int, 3> sizes,
                                   bool write) {
  return Magnetization_Density(Data_Model::Records(), phase, offset, count, sizes, write);
}

Density_Grid Magnetization_Density(Data_Model::Engine_Records& R, int phase, int offset, int count,
                                   std::array<int, 3> sizes, bool write) {
  const Data_Model::Phase_Record& ph = Data_Model::Phase(R, phase);
  const ORBX_Cell::Cell_Type& cell = ph.Phase_Cell;
  Density_Grid D;
  // The given sizes count only when all three exceed 1; otherwise all three come from the cell.
  // Either way n - 1 is at least 1, which the divisions and remainders below rely on.
  if (sizes[0] > 1 && sizes[1] > 1 && sizes[2] > 1) {
    D.nx = sizes[0], D.ny = sizes[1], D.nz = sizes[2];
  } else {
    D.nx = Map_Grid_Size(cell.lengths[0]);
    D.ny = Map_Grid_Size(cell.lengths[1]);
    D.nz = Map_Grid_Size(cell.lengths[2]);
  }
  D.values.assign(static_cast<std::size_t>(D.nx) * D.ny * D.nz, 0.0f);
  ORBX_Atoms::Atom_Array atoms;
  int models = 0;
  for (int a = offset + 1; a <= offset + count; ++a)
    models += Model_Type(ORBX_Kit::Trim(Data_Model::Atom(R, a).Typ));
  ORBX_Atoms::Allocate_Atom_List(models, atoms);
  int next = 0;
  for (int a = offset + 1; a <= offset + count; ++a) {
    const Data_Model::Atom_Param_Record& atom = Data_Model::Atom(R, a);
    const std::string_view typ = ORBX_Kit::Trim(atom.Typ);
    if (!Model_Type(typ)) continue;
    ORBX_Atoms::Atom_Record& r = atoms.atom[static_cast<std::size_t>(next++)];
    r.label = atom.Atom_Label;
    r.x = {atom.Atom_Values[1], atom.Atom_Values[2], atom.Atom_Values[3]};
    if (typ == "DIPO") P_Orbital_Density(R, phase, a, D);
    if (typ == "QUAD") D_Orbital_Density(R, phase, a, D);
    if (typ == "HXAP") F_Orbital_Density(R, phase, a, D);
    if (typ == "DISP") SP_Hybrid_Density(R, phase, a, D);
    if (typ == "MULT") Multipole_Density(R, phase, a, D);
  }

  // The cell: D spread by every operator, translations in twenty-fourths
  // rounded to grid steps.
  Density_Grid C{.nx = D.nx, .ny = D.ny, .nz = D.nz};
  // C is kept apart from D so that no operator spreads density that another one has already
  // placed.
  C.values.assign(D.values.size(), 0.0f);
  const int n[3] = {D.nx - 1, D.ny - 1, D.nz - 1};
  for (const auto& op : ph.Phase_SpaceGroup.Operators) {
    int shift[3];
    for (int c = 0; c < 3; ++c) {
      // Rounding absorbs a translation stored inexactly: 0.3333 times 24 is 7.9992 and becomes 8,
      // which on 60 steps is a shift of 20.
      const int q = static_cast<int>(std::lround(24.0f * op.Translation[static_cast<std::size_t>(c)]));
      shift[c] = q * n[c] / 24;
    }
    const auto& rotation = op.Rotation;
    // The loops stop before the far faces, since index n is the same point as index 1 and would be
    // added twice.
    for (int k = 0; k < n[2]; ++k)
      for (int j = 0; j < n[1]; ++j)
        for (int i = 0; i < n[0]; ++i) {
          const int idx[3] = {i, j, k};
          int target[3];
          for (int r = 0; r < 3; ++r) {
            int t = shift[r];
            // The rotation acts directly on grid indices, so axes that an operator mixes need the
            // same number of steps.
            for (int c = 0; c < 3; ++c)
              t += static_cast<int>(rotation[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]) * idx[c];
            // The remainder keeps the sign of t, so a negative one is moved up by a period:
            // inversion takes index 7 on 60 steps to -7, then 53, stored at 54.
            t %= n[r];
            if (t < 0) t += n[r];
            target[r] = t + 1;
          }
          C.At(target[0], target[1], target[2]) += D.At(i + 1, j + 1, k + 1);
        }
  }
  // Each pass runs over the full range of the other two indices, so the later passes carry faces
  // already closed, and the edges and the corner end up equal to their periodic images.
  for (int j = 1; j <= C.ny; ++j)
    for (int i = 1; i <= C.nx; ++i) C.At(i, j, C.nz) = C.At(i, j, 1);
  for (int k = 1; k <= C.nz; ++k)
    for (int i = 1; i <= C.nx; ++i) C.At(i, C.ny, k) = C.At(i, 1, k);
  for (int k = 1; k <= C.nz; ++k)
    for (int j = 1; j <= C.ny; ++j) C.At(C.nx, j, k) = C.At(1, j, k);

  if (write) {
    const std::string root = std::string(ORBX_Kit::Trim_Right(Run_Services::Front_End().pcr_code)) +
                             "_dens_" + std::to_string(phase);
    // A map that cannot be written stops the run naming it: the older maps
    // stay with the run's other older outputs.
    if (!Write_Binary_Map(root + ".bin", ph, atoms, C))
      Run_Services::Fatal_Stop(" => The density map " + root + ".bin could not be written: " +
                               File_Units::Last_Error());
    // The grid's points at (i - 1)/(n - 1): the writer places point i at
    // (i - 1)(max - min)/n, so the upper limits are n/(n - 1).
    const auto upper = [](int m) { return static_cast<float>(m) / static_cast<float>(m - 1); };
    if (!ORBX_Viewer_Files::Write_Vtk_Grid(C.values, C.nx, C.ny, C.nz, cell, 0.0f, upper(C.nx),
                                           0.0f, upper(C.ny), 0.0f, upper(C.nz), root))
      Run_Services::Fatal_Stop(" => The density map " + root + ".vts could not be written: " +
                               File_Units::Last_Error());
  }
  ORBX_Atoms::Free_Atom_List(atoms);
  return C;
}

}  // namespace Density_Maps
