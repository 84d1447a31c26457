// ORBX_Geometry: the geometry module of the library.
//
// Torsion angles, angles between vectors, distances between fractional,
// Cartesian or spherical points, rotation matrices; Euler and four-circle
// angles of orthogonal matrices, orientation frames of molecules, the
// rotation between two vectors and the axis of a rotation; the labelled
// point list and its re-expression in a new cell.
//
// Conventions of this interface
// - Reals are single precision (float); angles in degrees unless a routine
//   takes a flag, distances in angstrom.
// - Vectors are std::array<float, 3>; matrices std::array of three rows,
//   m[i][j] the element (i+1, j+1) of the crystallographic texts; a matrix
//   acts on column vectors (x' = M x).
// - A "flag" is a text of which only the first character counts: "D" or
//   "d" means degrees, anything else (or an empty text) radians.
// - Failures set Err_Geom and Err_Geom_Mess (at most 150 characters),
//   cleared by Reset_Error_Geom; which routine clears them on entry is said
//   beside it.  Nothing here throws.  The error state is module state: one
//   instance per program, calls must not overlap.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "atoms_files/orbx_atoms.h"
#include "symmetry/orbx_cell.h"
#include "symmetry/orbx_space_groups.h"
#include "text_math/kit_error.h"
#include "text_math/orbx_numerics.h"

namespace ORBX_Geometry {

using Vec3 = std::array<float, 3>;
using Int3 = std::array<int, 3>;
using Mat3 = std::array<std::array<float, 3>, 3>;
using ORBX_Atoms::Atom_Array;
using ORBX_Cell::Cell_Type;
using ORBX_Space_Groups::SpaceGroup_Record;

// ---------------------------------------------------------------------------
// Error state
// ---------------------------------------------------------------------------

inline constexpr std::size_t Err_Geom_Mess_Length = ORBX_Kit::Error_Message_Length;
inline bool Err_Geom = false;
inline std::string Err_Geom_Mess;  // empty = blank

// Flag false, message blank.
void Reset_Error_Geom();

// ---------------------------------------------------------------------------
// Torsion angles, angles, distances
// ---------------------------------------------------------------------------

// Torsion angle p1-p2-p3-p4 of Cartesian points, in [-180, 180].  Sign
// convention: positive when the triple product u.(v x w) of the bond
// vectors is negative, the opposite of the usual clockwise-positive rule; a
// planar trans chain gives -180, a chain with three collinear points 0.
float Dihedral_Angle_Points(const Vec3& p1, const Vec3& p2, const Vec3& p3, const Vec3& p4);
// The same for three consecutive bond vectors u, v, w.
float Dihedral_Angle_Vectors(const Vec3& u, const Vec3& v, const Vec3& w);

// An angle in radians brought into (-pi, pi] (for a >= -6 pi).
float Principal_Angle(float a);
std::vector<float> Principal_Angles(std::span<const float> a);

// Angle in degrees between two vectors, with or without a metric tensor
// (such as cell.GD for direct or cell.GR for reciprocal vectors).  A vector
// shorter than 1e-5, vectors of different lengths or a metric of another
// size give 0.
float Angle_Between_Int_Vectors(std::span<const int> u, std::span<const int> v);
float Angle_Between_Int_Vectors(std::span<const int> u, std::span<const int> v,
                                const ORBX_Numerics::Real_Matrix& g);
float Angle_Between_Int_Vectors(const Int3& u, const Int3& v, const Mat3& g);
float Angle_Between_Real_Vectors(std::span<const float> u, std::span<const float> v);
float Angle_Between_Real_Vectors(std::span<const float> u, std::span<const float> v,
                                 const ORBX_Numerics::Real_Matrix& g);
float Angle_Between_Real_Vectors(const Vec3& u, const Vec3& v, const Mat3& g);

// (x + 10) minus its integer part: [0, 1) for x >= -10.
float Reduce_Coordinate_Into_Cell(float x);
// Each component of a fractional point by Reduce_Coordinate_Into_Cell.
Vec3 Reduce_Point_Into_Cell(const Vec3& x);

// |Cr_Orth_cel (x1 - x0)|: no lattice translation is applied.
float Distance_In_Cell(const Vec3& x0, const Vec3& x1, const Cell_Type& cell);

// The reach of a distance d along each axis in fractions, d a*_l: the most
// that the fractional coordinate l of two points d apart can differ by, in
// any cell (d / a_l falls short of it in an oblique one).
Vec3 Fractional_Reach(const Cell_Type& cell, float d);
// The whole-cell translations t along one axis for which x + t can lie
// within reach (a fraction, from Fractional_Reach) of xo: every t with
// |xo - x - t| <= reach, whatever the coordinates are (near 0, near 1 or
// outside [0, 1)).  Every neighbour search takes its translations from
// here; first > last when there is none.
std::pair<int, int> Translation_Range(float xo, float x, float reach);
// Mode empty, "C..." or "c...": Cartesian points; "S..." or "s...": points
// (r, theta, phi) in degrees; any other first character gives 0.
float Distance_Cartesian_Or_Spherical(const Vec3& p1, const Vec3& p2, std::string_view mode = {});

// ---------------------------------------------------------------------------
// Rotation matrices
// ---------------------------------------------------------------------------

// Right-handed rotations of vectors about x, y, z; the angle in radians, or
// in degrees with the flag "D".
Mat3 Rotation_About_X_Opt(float angle, std::string_view flag = {});
Mat3 Rotation_About_Y_Opt(float angle, std::string_view flag = {});
Mat3 Rotation_About_Z_Opt(float angle, std::string_view flag = {});
// Rx(a1) (Ry(a2) Rz(a3)), angles always in degrees.
void Rotation_From_XYZ_Angles(const Vec3& angles, Mat3& rotation);

// ---------------------------------------------------------------------------
// Euler angles and orientation frames
// ---------------------------------------------------------------------------

// Rz(phi) Ry(theta) Rz(chi).
Mat3 Rotation_From_PhiTheChi(float phi, float theta, float chi, std::string_view flag = {});

// The angles of an orthogonal matrix M = Rz(phi) Ry(theta) Rz(chi): theta in
// [0, pi], phi and chi in (-pi, pi].  When theta is 0 or pi the whole turn
// about z goes to chi with its sign (phi = 0).  A matrix whose columns are
// not orthonormal (summed deviation of M^T M from I above 5e-5) sets
// " Error in Get_PhiTheChi ... the input matrix is not orthogonal! " and
// leaves the angles as they were.  Never clears the error state.
void Get_PhiTheChi(const Mat3& M, float& phi, float& theta, float& chi, std::string_view flag = {});

// Four-circle angles of M = Omega(omega) X(chi) Phi(phi), Omega and Phi
// rotations about z by minus their angle and X = Ry: chi in [0, pi], omega
// and phi in (-pi, pi]; for chi 0 or pi the turn about z goes to phi
// (omega = 0).  Orthogonality test and message as Get_PhiTheChi (with
// Get_OmegaChiPhi in the text).
void Get_OmegaChiPhi(const Mat3& M, float& omega, float& chi, float& phi,
                     std::string_view flag = {});

// The frame of three fractional points: z' from O to A, x' in the plane of
// O, A and B on the side of B, y' = z' x x'; T is the crystal-to-Cartesian
// matrix.  F (when given) receives the matrix of columns x', y', z'; the
// angles are those of Get_PhiTheChi.
void Molecule_Orientation_Angles(const Vec3& A, const Vec3& B, const Vec3& O, const Mat3& T,
                                 float& phi, float& theta, float& chi, Mat3* F = nullptr,
                                 std::string_view flag = {});

// The proper rotation R that carries the direction of u onto that of v,
// about w = u x v by the angle between them (degrees).  Parallel vectors
// give I (axis and angle zero); antiparallel ones the half turn about a unit
// axis perpendicular to u (angle 180); a zero vector gives I.
void Rotation_Between_Vectors(const Vec3& u, const Vec3& v, Mat3& R, Vec3* axis = nullptr,
                              float* angle = nullptr);

// The angle (degrees, [0, 180]) and the unit axis of the rotation M, the
// rotation being right-handed about that axis; no rotation gives the zero
// axis.  M is taken as a proper rotation and not tested.
void Axis_Angle_From_Matrix(const Mat3& M, Vec3& axis, float& angle);

// ---------------------------------------------------------------------------
// Point lists
// ---------------------------------------------------------------------------

inline constexpr std::size_t Point_Label_Width = 12;

// A counted list of labelled points.  The three arrays have one length, the
// capacity; an empty array is one that is not allocated.
struct Point_List {
  int Num_Points = 0;
  std::vector<std::string> Labels;  // Point_Label_Width each
  std::vector<int> Tags;            // a marker per point (orbit number, ...), 0 unmarked
  std::vector<Vec3> Coords;         // fractional coordinates
};

// n <= 0: status 1, nothing changed.  Otherwise status 0; each array that is
// not allocated gets n entries (one that is keeps its length), and every
// entry is cleared; Num_Points = 0.  A failed allocation gives status 2.
void Allocate_Point_List(int n, Point_List& list, int& status);
// Releases the arrays; Num_Points is left unchanged.
void Deallocate_Point_List(Point_List& list);

// The points of `in` in the new cell whose rows of M are the new basis
// vectors in the old one, with its origin O in old coordinates: every
// lattice translate that falls in the new cell, each once (modulo the new
// cell's lattice), brought into [0, 1) and labelled <label>_<n>, n its
// position in `out`.  status 0; 1 for a singular M (out unchanged); 2 when
// `out` has no room for the next point (Err_Geom set, out holds what fitted).
// A label that would exceed Point_Label_Width loses characters of the
// input label, never of its number.
void Points_In_New_Cell(const Mat3& M, const Vec3& O, const Point_List& in, Point_List& out,
                        int& status);

// Tags of the first Num_Points points become their orbit numbers 1, 2, ...
// under the group, in order of first appearance: a point joins the orbit of
// an earlier one when it equals an image of it up to a lattice translation
// of the group's lattice (all other tags 0).
void Assign_Point_Orbits(const SpaceGroup_Record& group, Point_List& list);

// ---------------------------------------------------------------------------
// Coordination arrays
// ---------------------------------------------------------------------------

// The neighbours of every atom of the last atom list searched.  Atom i
// (1-based, list order) has Neighbour_Count[i-1] entries; entry e (1-based)
// of it is element [i-1][e-1] of the per-atom arrays: the number (1-based)
// of the atom whose image it is, the number of the operator that made the
// image, the distance and its deviation (angstrom) and the translation
// added to the image (fractional).  Entries come in the order the search
// finds them, not sorted.  Each per-atom array holds at least the atom's
// count; entries beyond it keep what an earlier search left.  At most
// Max_Neighbours entries per atom.
struct Coordination_Type {
  int Num_Centres = 0;
  int Max_Neighbours = 0;
  std::vector<int> Neighbour_Count;
  std::vector<std::vector<int>> Neighbour_Atom;
  std::vector<std::vector<int>> Neighbour_Operator;
  std::vector<std::vector<float>> Neighbour_Distance;
  std::vector<std::vector<float>> Neighbour_Sigma;
  std::vector<std::vector<Vec3>> Neighbour_Shift;
};

// Module state: the arrays the last listing or coordination search left.
inline Coordination_Type Coordination_Info;

// Sizes the arrays for n atoms: Max_Neighbours = n m, or the integer part
// of (dmax / 0.4 A)^3 when larger (max_out receives it); every count 0 and
// the per-atom arrays empty.
void Allocate_Coordination(int n, int m, float dmax, int& max_out);
// Releases the arrays; Num_Centres and Max_Neighbours become 0.
void Deallocate_Coordination();

// The distances up to dmax around every atom of the list, with the reduced
// operators (and their products with the inversion when the centre lies at
// the origin), the centring translations and lattice translations, and the
// angles between neighbours up to dangl (none when dangl <= 0.001); the
// listing on lun when it is given and positive.  Fills Neighbour_Count,
// _Atom, _Distance and _Shift (whole-cell plus centring translation).
// Clears the error state on entry; more than Max_Neighbours neighbours
// around one atom give " => Too many distances around atom: " and the
// label, the arrays keeping what was stored.
void Write_Distances_Around(float dmax, float dangl, const Cell_Type& cell,
                            const SpaceGroup_Record& group, const Atom_Array& atoms,
                            std::optional<int> lun = std::nullopt);

// The coordination arrays (all but Neighbour_Sigma) with every operator of
// the group and lattice translations, without any listing.  The arrays must
// be allocated for the list (Allocate_Coordination) with max_coor entries
// per atom; more neighbours than max_coor (or than the arrays hold) around
// an atom give " => Too many neighbours around atom <n>" and end the search
// with the atoms before it complete.  Does not clear the error state.
void Compute_Coordination(int max_coor, float dmax, const Cell_Type& cell,
                          const SpaceGroup_Record& group, const Atom_Array& atoms);
// After atom m (1-based) moved: the entries of m and of every atom that was,
// or now is, its neighbour (Neighbour_Shift of those atoms is not written).
void Update_Coordination_Around(int m, int max_coor, float dmax, const Cell_Type& cell,
                                const SpaceGroup_Record& group, const Atom_Array& atoms);

// ---------------------------------------------------------------------------
// Distances with deviations and the restraints file
// ---------------------------------------------------------------------------

// Derivatives of the crystal-to-Cartesian matrix by a, b, c, alpha, beta,
// gamma (per radian for the angles).
using Cell_Derivatives = std::array<Mat3, 6>;

// d = |Cr_Orth_cel (x1 - x0)| and its standard deviation from the
// coordinate deviations s0, s1 and the cell's deviations (angles in
// degrees), by first-order propagation.
void Distance_With_Sigma(const Cell_Type& cell, const Cell_Derivatives& DerM, const Vec3& x0,
                         const Vec3& x1, const Vec3& s0, const Vec3& s1, float& d, float& sigma);

inline constexpr std::size_t Restraint_Line_Width = 132;
inline constexpr int Max_Restraint_Lines = 500;  // distance lines, and AFIX lines
inline constexpr int Max_Cif_Bonds = 1500;
inline constexpr int Max_Cif_Angles = 6000;
inline constexpr std::string_view Default_Restraints_File = "ORBX_Restraints.tpcr";

// One control-file angle line: three atoms (4 characters each, the angle at
// the middle one), the rotation numbers and translations of the two
// neighbours, the angle and its deviation (degrees).
struct Angle_Restraint_Line {
  std::array<std::string, 3> Labels;
  int ITnum1 = 0, ITnum2 = 0;
  Vec3 T1{}, T2{};
  float Angle = 0.0f, Sigma = 0.0f;
};

// The angle lines offered for one central atom (its 20-character label).
struct Angle_Restraint_Block {
  std::string Label;
  std::vector<Angle_Restraint_Line> Lines;
};

// One control-file distance line: two atoms (4 characters each), the
// rotation number and translation of the second, the distance and its
// deviation.
struct Distance_Restraint_Line {
  std::string Label1, Label2;
  int ITnum = 0;
  Vec3 T{};
  float Distance = 0.0f, Sigma = 0.0f;
};

// The content of a restraints file: angle help blocks, independent distance
// lines, DFIX and AFIX lines (texts without trailing blanks), and how many
// lines beyond Max_Restraint_Lines were left out.
struct Restraints_Document {
  std::vector<Angle_Restraint_Block> Angle_Blocks;
  std::vector<Distance_Restraint_Line> Distances;
  std::vector<std::string> DFIX;
  std::vector<std::string> AFIX;
  int Distances_Left_Out = 0;
  int AFIX_Left_Out = 0;
};

// Writes the document in the restraints-file layout on an open unit.
void Write_Restraints_Document(const Restraints_Document& doc, int unit);
// Reads a restraints file.  False, with Err_Geom and a message naming the
// file and line, when it cannot be opened or a line does not hold what its
// place in the layout asks.  Clears the error state on entry.
bool Read_Restraints_File(std::string_view file_name, Restraints_Document& doc);

// The distances up to dmax around every atom with their deviations, with
// every operator of the group and lattice translations, and the angles
// between neighbours up to dangl, filling all the coordination arrays.  With
// lun the listing; with lun_cons the restraints file (file_name or
// Default_Restraints_File), written under a temporary name and renamed when
// complete, distances repeated by symmetry left out; with lun_cif (open) the
// CIF geometry block.  Clears the error state on entry.  More than
// Max_Neighbours neighbours around an atom give " => Too many distances
// around atom: " and its label: the files are still completed with what was
// found before.  Lines beyond the capacities are left out and counted in the
// files.
void Write_Restraints_File(float dmax, float dangl, const Cell_Type& cell,
                           const SpaceGroup_Record& group, const Atom_Array& atoms,
                           std::optional<int> lun = std::nullopt,
                           std::optional<int> lun_cons = std::nullopt,
                           std::optional<int> lun_cif = std::nullopt,
                           std::optional<std::string_view> file_name = std::nullopt);

// ---------------------------------------------------------------------------
// Distances of a whole cell, distances listed with the operators
// ---------------------------------------------------------------------------

// The neighbours within dmax of every atom of one unit cell, with lattice
// and centring translations, into the record's connectivity (neighbour
// slot m of atom j at [(j-1) capacity + m-1], atom numbers 1-based), and the
// list of distinct distances with their label pairs; with unit the distance
// lines and the neighbouring matrix.  Returns the number of distinct
// distances (the record keeps no count of its own), -1 on failure.  Clears
// the error state; more neighbours than 3 nint(0.74048 (dmax/1.1)^3), or
// than the record's slots or room for distinct distances, give "Too many
// connected atoms! in sub. P1_dist" (or a message naming the room).
int P1_dist(float dmax, const Cell_Type& cell, const SpaceGroup_Record& group,
            ORBX_Atoms::Cell_Atoms_Record& cell_atoms, std::optional<int> unit = std::nullopt);

// Lists, for every atom of the asymmetric unit, the distances up to dmax to
// the images by the reduced operators (and their products with the
// inversion when the centre lies at the origin), centring and lattice
// translations.  Stores nothing.
void Write_Symmetry_Distances(int unit, float dmax, const Cell_Type& cell,
                              const SpaceGroup_Record& group, const Atom_Array& atoms);

// ---------------------------------------------------------------------------
// Atoms in a new setting
// ---------------------------------------------------------------------------

// The atoms of the cell (every position of every atom, as List_Equivalent_-
// Positions gives them) re-expressed in the new cell of basis M (rows the
// new basis vectors; code "IT"/"it": columns) and origin O, lattice
// translates added when the cell grows, and split into the orbits of the
// group (given in the new setting): one output atom per orbit, labelled
// with the base label and, from the second orbit, a letter a..z, with its
// multiplicity and occupancy.  With debug the positions are listed in
// "similar_debug.lis".  Errors: a singular basis ("Inversion Matrix Failed
// on: Change_Setting_SG"), no room for the points (" Error allocating PL
// for ", npos, " values"); more than 27 orbits of one atom are labelled
// <base>_<n> from the 28th on and reported.  Does not clear the error state.
void Change_Setting_SG(const SpaceGroup_Record& group, const ORBX_Atoms::Atom_Equiv_List& atoms,
                       const Mat3& M, const Vec3& O, Atom_Array& out,
                       std::optional<std::string_view> code = std::nullopt, bool debug = false);

}  // namespace ORBX_Geometry
