// The representation-analysis driver of Quendal and the data of one run.
#pragma once

#include <string>
#include <vector>

#include "little_group.h"
#include "smb_input.h"
#include "valence_harmonics/orbx_propagation_vectors.h"

namespace Quendal {

inline constexpr int Input_Unit = 1;
inline constexpr int Listing_Unit = 2;
inline constexpr int Block_Unit = 4;

struct Analysis_Data {
  std::string Title, Spg_Symbol, Gen_Text;
  bool Spg_Given = false, Gen_Given = false, Basir_Given = false, Atoms_Given = false;
  bool Kvec_Given = false, Too_Many_Sites = false, Irreps_From_File = false, Full_Group_Irreps = false;
  int Polar_Vectors = 1;
  bool Keep_In_Cell = false;
  Real_Vector3 Kvec{};
  std::string Kvec_Label;
  bool K_Equiv_Minus_K = false;
  std::string Lattice_Letter;
  std::vector<Smb_Atom> Sites;  // as read; the site analysis is not part of this program yet
  Little_Group_State Little_Group;
  ORBX_Propagation_Vectors::Kvector_Group Kvector_Group;
};

// Reads n_lines lines of the input on Input_Unit (named input_name in
// messages), closes it and runs the analysis of its items in file order,
// writing the listing on Listing_Unit.  False, with the reason in
// `message`, on a fault that stops the run.
bool Quendal_Analysis(int n_lines, const std::string& input_name, Analysis_Data& data,
                      std::string& message);

// The analysis of lines already read (the same work without the unit).
bool Quendal_Analysis_Of_Lines(const std::vector<std::string>& lines, const std::string& input_name,
                               Analysis_Data& data, std::string& message);

// Quendal's main program: arguments as main() has them; the exit status.
int Quendal_Main(int argc, char** argv);

}  // namespace Quendal
