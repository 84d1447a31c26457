// The little group G_k of a propagation vector and its irreducible
// representations: the operator form of the construction, the one store of
// the results that both the reader of irreps from the input and the
// construction fill, and the routines that build and list them.
//
// Conventions
// - A Seitz24 is {R|t} as a 4 x 4 integer matrix held column by column:
//   entry (row a, column b), both 0-based, is m[4 b + a]; the fourth column
//   holds 24 t.  Products are exact integer products; translations are
//   never reduced inside the construction.
// - Phases inside the construction are in units of 1/24 turn in [0, 24);
//   the store holds them as fractions of a turn.
// - Every routine writes to the listing unit it is given and reports a
//   fault (an input that would overflow a table) through its result: the
//   message names what overflowed, and the caller stops the run.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "symmetry/orbx_space_groups.h"

namespace Quendal {

using Int_Matrix3 = ORBX_Space_Groups::Int_Matrix3;
using Real_Vector3 = ORBX_Space_Groups::Real_Vector3;

inline constexpr int Max_Gk_Ops = 48;
inline constexpr int Max_Irreps = 24;
inline constexpr int Max_Irrep_Dim = 48;
inline constexpr int Max_Sg_Generators = 5;
inline constexpr int Max_Construction_Irreps = 12;
inline constexpr int Max_Construction_Dim = 6;
inline constexpr int Max_Listed_Dim = 6;
inline constexpr int Max_Phase_Symbols = 50;
inline constexpr std::string_view Phase_Letters = "abcdefghkmnopqrstuvw";

using Seitz24 = std::array<int, 16>;

inline int& At(Seitz24& m, int row, int col) { return m[static_cast<std::size_t>(4 * col + row)]; }
inline int At(const Seitz24& m, int row, int col) {
  return m[static_cast<std::size_t>(4 * col + row)];
}

Seitz24 Identity_Seitz24();
Seitz24 Multiply_Seitz24(const Seitz24& a, const Seitz24& b);
bool Same_Rotation(const Seitz24& a, const Seitz24& b);
// {R|t} with 24 t rounded half away from zero.
Seitz24 To_Seitz24(const Int_Matrix3& rot, const Real_Vector3& tr);
Int_Matrix3 Rotation_Of(const Seitz24& m);
Real_Vector3 Translation_Of(const Seitz24& m);  // column / 24
// k . (t_a - t_b) in 1/24 turns, in [0, 24).
double Translation_Phase(const Real_Vector3& k, const Seitz24& a, const Seitz24& b);
// Modulus and phase (1/24 turns) of re + i im.
void Complex_To_Modulus_Phase(double re, double im, double& modulus, double& phase);

// A list of at most 48 operators grown by closure.  Slots are 1-based as
// the listings number them: slot 1 is list[0].
using Seitz24_List = std::vector<Seitz24>;

// Grows the group H held in slots 1 .. s-1 of `list` (s = next_free on entry)
// by g: appends g H, g^2 H, ... until a power of g has a rotation already in
// the list.  False (next_free left as it was) when the group would need more
// than 48 slots.
bool Add_Generator_Cosets(const Seitz24& g, Seitz24_List& list, int& next_free);

// The one store of G_k and its irreps.  Operator i (0-based) of the store;
// the matrix of irrep j for operator i is Irrep_Modulus[j][i] and
// Irrep_Phase[j][i], d x d row by row (element (r, c) at r d + c).
struct Little_Group_Store {
  int Gk_Count = 0;
  std::vector<Int_Matrix3> Gk_Rotation;
  std::vector<Real_Vector3> Gk_Translation;
  std::vector<float> Gk_Phase_Factor;
  std::vector<std::string> Gk_Name;           // "SYMM_K( 1)"
  std::vector<std::string> Gk_Operator_Text;  // after the listing
  std::vector<int> Gk_Rotation_Determinant;   // after the listing
  int Irrep_Count = 0;
  std::vector<int> Irrep_Dimension;
  // The dimensions as the input gave them (negative: a phase line follows
  // each line of moduli); equal to Irrep_Dimension for computed irreps.
  std::vector<int> Irrep_Signed_Dimension;
  std::vector<std::vector<std::vector<float>>> Irrep_Modulus;
  std::vector<std::vector<std::vector<float>>> Irrep_Phase;
  // Before the listing: the character as modulus and phase (turns); after
  // it: its real and imaginary parts.
  std::vector<std::vector<float>> Character_Modulus;
  std::vector<std::vector<float>> Character_Phase;
};

// Empties the store and sizes it for n operators and the given dimensions.
void Size_Store(Little_Group_Store& store, int n_ops, const std::vector<int>& dims);
std::string Gk_Name_Of(int i);  // 1-based i

// The working state of the little-group step of one run.
struct Little_Group_State {
  ORBX_Space_Groups::SpaceGroup_Record Working_Space_Group;
  std::vector<Seitz24> Sg_Generators;
  Seitz24_List Coset_List;
  std::vector<std::string> Coset_Texts;
  Seitz24_List Generated_Group;
  std::array<int, 8> Generator_Position{};  // [0] = 1
  int Generator_Count = 0;
  std::string Lattice_Symbol;  // upper case
  Little_Group_Store Store;
};

// How the working space group is made from the input.
struct Group_Source {
  std::string Text;                       // symbol or generator list
  bool Generators_As_Text = false;        // Text is a ";"-separated list
  std::optional<std::string> Itc_Symbol;  // a standard symbol
};

// Builds the working space group from the input by the rule of both paths;
// false with a message when it cannot be built.
bool Build_Working_Group(const Group_Source& source, ORBX_Space_Groups::SpaceGroup_Record& group,
                         std::string& message);
// The first operator of the store (0-based) that is no operator of the
// group (same rotation, translations apart by a lattice translation), -1
// when all are.
int Operator_Outside_Group(const Little_Group_Store& store,
                           const ORBX_Space_Groups::SpaceGroup_Record& group);
// Builds the working space group, lists it and its generators, and fills
// Sg_Generators.  False with a message in `message` when the group cannot
// be built or has more generators, or translations, than the construction
// takes.
bool Space_Group_Generators(int lun, const Group_Source& source, Little_Group_State& state,
                            std::string& message);
// Space_Group_Generators, then the closure into Coset_List and, unless
// listing_option is 1, its listing.
bool Coset_Representatives(int lun, const Group_Source& source, int listing_option,
                           Little_Group_State& state, std::string& message);
// The whole computed path: cosets, G_k, its generators, its irreps, their
// listing and the export into the store.
bool Little_Group_Generators(int lun, const Real_Vector3& k, int coset_option,
                             std::string_view label, const Group_Source& source,
                             int irreps_option, Little_Group_State& state, std::string& message);
// The irreps of Generated_Group by extension and induction; fills the store.
bool Build_Little_Group_Irreps(const Real_Vector3& k, Little_Group_State& state,
                               std::string& message);

// The intertwining matrix U of an invariant irrep (d = 2 or 3): U D(g^-1 h g)
// = D(h) U for the given pairs (A_r = D(g^-1 h_r g), B_r = D(h_r)), row d
// norm 1, with the first non-zero element (r, c) of U^p and its phase
// lambda (1/24 turns).  False when the system has no free column.
struct Complex_Matrix {
  int d = 0;
  std::array<std::array<double, 2>, 9> z{};  // (re, im), row by row
};
bool Extend_Invariant_Irrep(const std::vector<Complex_Matrix>& a, const std::vector<Complex_Matrix>& b,
                            int p, Complex_Matrix& u, int& r, int& c, double& lambda);

// The listing of G_k and its irreps, which also brings the translations
// into [0, 1), corrects the phases, and leaves the operator texts,
// determinants and characters (real, imaginary) in the store.  False with a
// message for an irrep above dimension 6 or more phases than have symbols.
bool List_Gk_Irreps(int lun, const Real_Vector3& k, Little_Group_Store& store,
                    std::string& message);

// The read path: builds the working group as the computed path does and
// echoes the block lines (first_line the keyword line, 0-based, in lines)
// when the keyword stands there in capitals.
bool List_Read_Irreps(int lun, const Real_Vector3& k, std::string_view label,
                      const Group_Source& source, bool full_group,
                      const std::vector<std::string>& lines, int first_line,
                      Little_Group_State& state, std::string& message);

// The store as a LITTLE_GROUP block that the input reader takes back.
std::vector<std::string> Little_Group_Block(const Little_Group_Store& store);

}  // namespace Quendal
