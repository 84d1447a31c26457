// The size and strain diagrams: the direction grid of a size or strain
// file drawn as a closed surface (the value along each direction as its
// radius) in a 61^3 voxel map of a 5 angstrom cubic cell, in the binary
// density-map layout of the suite's Fourier-map programs.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "atoms_files/orbx_atoms.h"
#include "engine/data_model/phase_record.h"
#include "engine/final_output/final_output.h"
#include "final_output_internal.h"
#include "symmetry/orbx_cell.h"
#include "symmetry/orbx_space_groups.h"
#include "text_math/orbx_vector_algebra.h"

namespace Final_Output {

namespace {

// Points along each cell edge with both end faces counted, so 60 intervals; index 30 falls on the
// centre of the cell.
constexpr int Map_Points = 61;

// Gathers a stretch of the file in memory as raw bytes. Nothing reaches the unit until Write,
// which also empties the buffer so that one object serves for every stretch.
class Stream_Block {
 public:
  void Text(std::string_view t, std::size_t width) {
    const std::string s = Data_Model::Padded_To_Width(t, width);
    for (char c : s) bytes_.push_back(static_cast<std::byte>(c));
  }
  template <class T>
  void Value(T v) {
    // Only four-byte types compile, and the type of the argument decides the bytes: Value(0)
    // stores an integer and Value(0.0f) a real.
    static_assert(sizeof(T) == 4);
    unsigned char b[4];
    std::memcpy(b, &v, 4);  // the machine is little-endian, as the layout
    for (unsigned char c : b) bytes_.push_back(static_cast<std::byte>(c));
  }
  void Write(int unit) {
    if (File_Units::Write_Bytes(unit, bytes_) != 0) Detail::Write_Failed(unit);
    bytes_.clear();
  }

 private:
  std::vector<std::byte> bytes_;
};

}  // namespace

void Write_Broadening_Diagram(Data_Model::Engine_Records& R, int phase, const Direction_Grid& grid,
                              const std::string& stem, std::string_view kind) {
  ORBX_Cell::Cell_Type cell;
  ORBX_Cell::Build_Cell_Metrics({5.0f, 5.0f, 5.0f}, {90.0f, 90.0f, 90.0f}, cell, "A");
  ORBX_Atoms::Atom_Array atoms;
  ORBX_Atoms::Allocate_Atom_List(1, atoms);
  atoms.atom[0].label = "Fedum";
  atoms.atom[0].chem_symbol = "Fe";
  atoms.atom[0].scatt_symbol = "Fe";
  // The map: inside the surface where the distance from the centre is at
  // most the value of the direction (the lower half mirrors the upper).
  std::vector<float> rho(static_cast<std::size_t>(Map_Points) * Map_Points * Map_Points, 0.0f);
  // 2/60, so indices 0, 30 and 60 give -1, 0 and 1 on each axis; a direction value above 1 can
  // reach past the faces of the box.
  const float step = 2.0f / static_cast<float>(Map_Points - 1);
  for (int i = 0; i < Map_Points; ++i)
    for (int j = 0; j < Map_Points; ++j)
      for (int k = 0; k < Map_Points; ++k) {
        const ORBX_Vector_Algebra::Real_Vector3 x = {i * step - 1.0f, j * step - 1.0f, k * step - 1.0f};
        float r = 0.0f, theta = 0.0f, phi = 0.0f;
        ORBX_Vector_Algebra::Vector_To_Spherical(x, r, theta, phi, "D");
        // Folds the lower half onto the upper at the same phi, a mirror in the xy plane: theta 120
        // reads the entry for 60.
        if (theta > 90.0f) theta = 180.0f - theta;
        if (phi < 0.0f) phi += 360.0f;
        // Rounding to whole degrees can give f = 360 (from 359.6) as well as 0, so the grid must
        // hold rows 0 to 360 of 91 theta values each.
        const int t = static_cast<int>(std::lround(theta)), f = static_cast<int>(std::lround(phi));
        // The last index runs fastest: point (0, 1, 2) is element 63. The map holds just two
        // values, 5 inside the surface and 0 outside.
        rho[(static_cast<std::size_t>(i) * Map_Points + j) * Map_Points + k] =
            r <= grid[static_cast<std::size_t>(f) * 91 + t] ? 5.0f : 0.0f;
      }
  const std::string name = std::string(ORBX_Kit::Trim_Right(stem)) + ".bin";
  constexpr int unit = 29;
  if (File_Units::Open_Replacing(unit, name,
                                 {.status = File_Units::Status::Replace,
                                  .action = File_Units::Action::Write,
                                  .form = File_Units::Form::Unformatted,
                                  .access = File_Units::Access::Stream}) != 0)
    Run_Services::Fatal_Stop(" => Error opening file: " + name + " " + File_Units::Last_Error());
  Stream_Block b;
  b.Text(kind == "size" ? "Average-Size Diagram" : " Micro-Strain Diagram", 80);
  b.Write(unit);
  b.Text("04.06", 5);
  b.Write(unit);
  // The next three routines write to the unit themselves, so the block has to be flushed before
  // them or its bytes would land out of order.
  ORBX_Cell::Write_Cell_Binary(cell, unit);
  ORBX_Space_Groups::Write_SpaceGroup_Binary(Data_Model::Phase(R, phase).Phase_SpaceGroup, unit);
  ORBX_Atoms::Write_Atom_List_Binary(atoms, unit);
  // This stretch is 600 blanks, ten integer zeros and three reals, 652 bytes in all.
  for (int n = 0; n < 4; ++n) b.Text("", 150);
  for (int n = 0; n < 10; ++n) b.Value(0);
  b.Value(2.0f);
  b.Value(2.0f);
  b.Value(0.0f);
  b.Write(unit);
  b.Value(0.0f);
  b.Value(0.0f);
  b.Value(1);
  b.Value(0.0f);
  b.Value(1.0f);
  b.Value(2.0f);
  b.Value(0);
  b.Write(unit);
  for (int n = 0; n < 3; ++n) b.Value(Map_Points);
  // The limits 0 and 5 are the two values the map can hold and must change together with them.
  b.Value(0.0f);
  b.Value(5.0f);
  for (int n = 0; n < 3; ++n) {
    b.Value(0.0f);
    b.Value(1.0f);
  }
  for (int n = 0; n < 3; ++n) b.Value(1.0f / static_cast<float>(Map_Points - 1));
  b.Write(unit);
  b.Value(5.0f);
  b.Value(0.0f);
  b.Write(unit);
  // Each write sends one row of 61 reals, 244 bytes, in the same index order in which the map was
  // filled.
  for (int i = 0; i < Map_Points; ++i)
    for (int j = 0; j < Map_Points; ++j) {
      for (int k = 0; k < Map_Points; ++k)
        b.Value(rho[(static_cast<std::size_t>(i) * Map_Points + j) * Map_Points + k]);
      b.Write(unit);
    }
  Detail::Close_Checked(unit);
}

}  // namespace Final_Output
