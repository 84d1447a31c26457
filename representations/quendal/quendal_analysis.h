// The representation-analysis driver of Quendal and the data of one run.
#pragma once

#include <array>
#include <complex>
#include <string>
#include <vector>

#include "little_group.h"
#include "smb_input.h"
#include "valence_harmonics/orbx_propagation_vectors.h"

namespace Quendal {

inline constexpr int Input_Unit = 1;
inline constexpr int Listing_Unit = 2;
inline constexpr int Block_Unit = 4;

inline constexpr int Max_Sites = 250;
inline constexpr int Max_Site_Atoms = 48;
inline constexpr int Max_Basis_Functions = 36;
inline constexpr int Max_Real_Constants = 50;
// The characters of a site's name that an ATOM line gives.
inline constexpr std::size_t Site_Name_Width = 5;
// The comparison tolerances: of the driver, the sites and their
// decomposition, and of the basis functions.
inline constexpr float Driver_Tolerance = 0.001f;
inline constexpr float Basis_Tolerance = 0.002f;

// One atom of a site: a sublattice of the basis functions.
struct Site_Atom {
  std::string Name;  // 8 characters at most
  Real_Vector3 Pos{};
  std::string Op_Label, Op_Text;
};

struct Site_Record {
  std::vector<Site_Atom> Atoms;
};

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
  int N_Sites = 0;                     // counted, also beyond the table
  std::vector<Site_Record> Site_Table;  // the sites stored
  std::vector<std::string> Split_Messages;
  Little_Group_State Little_Group;
  ORBX_Propagation_Vectors::Kvector_Group Kvector_Group;
};

// How the operators of G_k act on the atoms of one site (1-based operator
// and atom numbers are index + 1).
struct Site_Work {
  std::vector<std::vector<int>> Perm_Image;  // [op][atom], 0-based atom
  std::vector<std::vector<Real_Vector3>> Returning_Vector;
  std::vector<std::vector<float>> Phase_Kr;
  std::vector<char> Phase_Sign;
  std::vector<Int_Matrix3> Vector_Rep;
  std::vector<float> Char_Vector, Char_Perm_Re, Char_Perm_Im;
  bool Atom_Without_Image = false;
};

// The multiplicities of the irreps in GAMMA and in the permutation
// representation of one site.
struct Decomposition {
  std::vector<int> N_Nu, N_Nu_Perm;
};

// The basis functions of one irrep of a site as normalised.
struct Irrep_Basis {
  int Irrep = 0;  // 0-based
  std::vector<std::vector<std::complex<float>>> Functions;  // [n][3 atom + axis]
  std::vector<bool> Is_Complex;
  std::vector<float> Real_Constants;
};

// Site builders, called while the input is scanned (ATOM and SUBL lines)
// and after it (the listing of the sites).  Add_Sublattice_Site is false,
// with the reason, when the atoms given are not one orbit of G_k.
void Add_Atom_Site(Analysis_Data& data, const std::string& name, const Real_Vector3& position);
void Generate_Site_Orbit(Analysis_Data& data, bool keep_in_cell, const std::string& name,
                         const Real_Vector3& position, Site_Record& site);
bool Add_Sublattice_Site(Analysis_Data& data, const Smb_Atom& atoms, std::string& message);
void List_Sites(Analysis_Data& data);

// The per-site steps of the main program, writing their sections of the
// listing (and of the block file).  s is 0-based.
void Site_Calculations(const Analysis_Data& data, int s, Site_Work& work);
void Decompose_Representations(const Analysis_Data& data, const Site_Work& work, Decomposition& dec);
void Site_Explanation(const Analysis_Data& data, int s);
std::vector<Irrep_Basis> Projection_Basis_Functions(const Analysis_Data& data, int s,
                                                    const Site_Work& work, const Decomposition& dec);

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
