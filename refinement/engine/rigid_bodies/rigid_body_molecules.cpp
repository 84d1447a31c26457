// The engine's record of a Z-matrix molecule and the conversions of the
// molecule library on it: the reference atoms of its Cartesian atoms and
// the Cartesian to Z-matrix conversion, both keeping the atoms' order.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "engine/data_model/atom_param_record.h"
#include "molecules/orbx_molecules.h"
#include "rigid_bodies.h"
#include "rigid_bodies_internal.h"
#include "text_math/kit_text.h"

namespace Rigid_Bodies {

namespace {

namespace mol = ORBX_Molecules;

// The library's record of the same molecule (Cartesian, positioned, polar
// angles), and the converted one back.
mol::Molecule_Record Library_Record(const Engine_Molecule& m) {
  // The arrays are sized for N_Atoms before the loop below writes them by index, so atom k of the
  // engine's record stays atom k of the library's.
  mol::Molecule_Record r;
  mol::Setup_Molecule_Arrays(r, m.N_Atoms);
  r.Molecule_Name = m.Molecule_Name;
  r.Is_Positioned = true;
  r.Euler_Matrix_Set = m.Euler_Matrix_Set;
  r.Connectivity_Valid = m.Connectivity_Set;
  r.Orientation_Type = 'P';
  // Set to Cartesian whatever m.Coordinates_Type says, so a caller must pass a molecule whose
  // Atom_Coor still holds Cartesian values.
  r.Coordinates_Type = 'C';
  r.TLS_Type = m.TLS_Kind;
  r.Centre = m.Centre;
  r.Orientation = m.Orientation;
  r.T_Tensor = m.T_Tensor;
  r.L_Tensor = m.L_Tensor;
  r.S_Tensor = m.S_Tensor;
  r.Euler_Matrix = m.Euler_Matrix;
  for (int j = 0; j < m.N_Atoms; ++j) {
    const std::size_t k = static_cast<std::size_t>(j);
    r.Atom_Names[k] = m.Atom_Name[k];
    r.Atom_Types[k] = m.Atom_Type[k];
    r.Atom_Coords[k] = m.Atom_Coor[k];
    r.Atom_Biso[k] = m.Biso[k];
    r.Atom_Occ[k] = m.Occ[k];
    r.Atom_Connectivity[k] = m.Atom_Conn[k];
  }
  return r;
}

}  // namespace

// Assigning a fresh record first drops everything the molecule held, flags and tensors included. A
// count of zero or less leaves that default record; otherwise every per-atom array gets the same
// length n, with names of six blanks and types of four.
void Reset_Engine_Molecule(Engine_Molecule& m, int n) {
  m = Engine_Molecule{};
  if (n <= 0) return;
  const std::size_t k = static_cast<std::size_t>(n);
  m.N_Atoms = n;
  m.Atom_Name.assign(k, std::string(6, ' '));
  m.Atom_Type.assign(k, std::string(4, ' '));
  m.Atom_Coor.assign(k, Real3{});
  m.Biso.assign(k, 0.0f);
  m.Occ.assign(k, 0.0f);
  m.Atom_Conn.assign(k, std::array<int, 3>{});
}

// The references are built in a local list and moved in only on success, so a failure leaves
// Atom_Conn as it was. An empty molecule returns without raising the error. Connectivity_Set is
// not touched here; the caller sets it.
void Connectivity(Engine_Molecule& m, std::optional<float> dmin, std::optional<float> dmax) {
  if (m.N_Atoms <= 0) return;
  std::vector<bool> hydrogen;
  for (const std::string& name : m.Atom_Name) hydrogen.push_back(ORBX_Kit::Trim(name) == "H");
  std::vector<std::array<int, 3>> refs;
  if (!mol::Reference_Atoms(std::span<const Real3>(m.Atom_Coor.data(),
                                                   static_cast<std::size_t>(m.N_Atoms)),
                            hydrogen, dmin, dmax, refs)) {
    Engine_Molecules_Error = true;
    Engine_Molecules_Error_Message = "Error in Connectivity: Some Index are zeros";
    return;
  }
  m.Atom_Conn = std::move(refs);
}

void Cartesian_to_Zmatrix(Engine_Molecule& m, const ORBX_Cell::Cell_Type& cell,
                          std::optional<float> dmin, std::optional<float> dmax) {
  // References already marked as set are kept as they are, and are not searched for again.
  if (!m.Connectivity_Set) {
    Connectivity(m, dmin, dmax);
    // The flag is tested, not cleared: one left by an earlier failure
    // counts as a failure of the connectivity too.
    if (Engine_Molecules_Error) {
      Engine_Molecules_Error_Message = "Error in Cartesian_to_Zmatrix: the connectivity is wrong";
      return;
    }
    m.Connectivity_Set = true;
  }
  mol::Molecule_Record r = Library_Record(m);
  // The library reports failure through shared state. Its earlier error is put aside and cleared,
  // so that what is read after the call belongs to this conversion, and is then restored.
  const bool error = mol::Molecules_Error;
  const std::string message = mol::Molecules_Error_Message;
  mol::Reset_Error_Molecules();
  mol::Cartesian_to_Zmatrix(r, nullptr, &cell, dmin, dmax);
  const bool failed = mol::Molecules_Error;
  // Copied before the restore below overwrites the library's message.
  const std::string why = mol::Molecules_Error_Message;
  mol::Molecules_Error = error;
  mol::Molecules_Error_Message = message;
  // On failure the coordinates stay Cartesian, though connectivity found above remains set.
  if (failed) {
    Engine_Molecules_Error = true;
    Engine_Molecules_Error_Message = why;
    return;
  }
  // The tag and the coordinates change together, since Atom_Coor now holds internal coordinates.
  // Biso, Occ and the TLS tensors keep the engine's values.
  m.Coordinates_Type = 'Z';
  m.Centre = r.Centre;
  m.Orientation = r.Orientation;
  m.Euler_Matrix = r.Euler_Matrix;
  m.Euler_Matrix_Set = true;
  for (int j = 0; j < m.N_Atoms; ++j) {
    const std::size_t k = static_cast<std::size_t>(j);
    m.Atom_Coor[k] = r.Atom_Coords[k];
    m.Atom_Conn[k] = r.Atom_Connectivity[k];
  }
}

// Reads the shared tables without a range check: group and atom must index entries that are
// already filled.
void Rb_Position_Derivatives(Data_Model::Engine_Records& R, int group, int atom,
                             std::array<Real3, 6>& table) {
  const Rigid_Body_Tables& tb = Tables();
  table = Position_Derivatives(tb.Groups[static_cast<std::size_t>(group)], Data_Model::Atom(R, atom),
                               tb.Atom_Spherical[static_cast<std::size_t>(atom)]);
}

}  // namespace Rigid_Bodies
