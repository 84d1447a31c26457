// ORBX_Four_Circle: single-crystal diffractometer geometry.
//
// Conventions of this interface
// - Angles in degrees, wavelengths in angstrom, reciprocal vectors in
//   reciprocal angstrom without a factor 2 pi (|h| = 1/d = 2 sin(theta)/lambda).
//   Reals are single precision.
// - Vectors are std::array<float, 3>; matrices std::array of three rows,
//   m[i][j] the element of row i+1 and column j+1.
// - Laboratory frame: y along the incident beam, z vertical up, x = y x z.
//   Phi(a) = [[c, s, 0], [-s, c, 0], [0, 0, 1]] (used for omega and phi),
//   Chi(a) = [[c, 0, s], [0, 1, 0], [-s, 0, c]], Rx(a) about x.  A vector z1
//   of the phi-axis frame lies in the laboratory at Om(omega).Chi(chi).Phi(phi).z1.
// - A detector at horizontal angle gamma and elevation nu has the laboratory
//   scattering vector (sin g cos n, cos g cos n - 1, sin n)/lambda.
// - The module keeps no error state: the routines return an integer flag
//   (0 success; positive: null vector or reflection out of reach; negative:
//   a setting the geometry cannot reach), the UB routines ok and a message.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>

#include "symmetry/orbx_cell.h"

namespace ORBX_Raw_Data {
struct SXTAL_Numor_Record;
}

namespace ORBX_Four_Circle {

using Vec3 = std::array<float, 3>;
using Mat3 = std::array<std::array<float, 3>, 3>;

// The laboratory vertical, the default reference direction.
inline constexpr Vec3 Lab_Vertical{0.0f, 0.0f, 1.0f};

// ---------------------------------------------------------------------------
// Building blocks
// ---------------------------------------------------------------------------

// a reduced into [-180, 180]; 180 and -180 are kept.
float Angle_In_180(float a);

void Phi_Rotation_Matrix(float a, Mat3& M);
void Chi_Rotation_Matrix(float a, Mat3& M);
void X_Rotation_Matrix(float a, Mat3& M);

void Rotate_Z_Forward(const Vec3& v, float a, Vec3& out);        // Phi(a).v
void Rotate_Z_Inverse(const Vec3& v, float a, Vec3& out);        // Phi(a)^T.v
void Rotate_Z_Then_Y(const Vec3& v, float chi, float phi, Vec3& out);  // Chi.Phi.v
void Rotate_Y_Then_Z(const Vec3& v, float chi, float phi, Vec3& out);  // Phi^T.Chi^T.v
void Phi_Frame_To_Lab(const Vec3& z1, float omega, float chi, float phi, Vec3& out);
void Lab_To_Phi_Frame(const Vec3& v, float omega, float chi, float phi, Vec3& out);

void Lab_Scattering_Vector(float lambda, float gamma, float nu, Vec3& out);
void Z4_From_Lifting_Setting(float lambda, float gamma, float omega, float nu, Vec3& out);
void Z1_From_Lifting_Setting(float lambda, float chi, float phi, float gamma, float omega,
                             float nu, Vec3& out);
void Z1_From_Equatorial_Setting(float lambda, float gamma, float omega, float chi, float phi,
                                Vec3& out);
void Z1_From_Four_Circle(float lambda, float two_theta, float omega, float chi, float phi,
                         Vec3& out);

// v := v/|v|, ierr 0; a null v is kept with ierr -1.
void Normalize_Vector(Vec3& v, int& ierr);
// Orthonormal frame: a := a/|a|, b := unit component of b perpendicular to
// a, M := columns (a, b, a x b).  a parallel to b or null: b := 0,
// ierr -1, M not written.
void Frame_From_Vector(Vec3& a, Vec3& b, Mat3& M, int& ierr);
// r := M.(0,0,1), or M.(0,1,0) when d lies along z; e := (0,0,1).
// A null d gives ierr -1 and leaves r, e unchanged.
void Reference_Axes_Lab(const Vec3& d, const Mat3& M, Vec3& r, Vec3& e, int& ierr);
// Elevation chi and azimuth phi of v (phi 0, chi +-90 on the vertical).
void Chi_Phi_From_Vector(const Vec3& v, float& chi, float& phi);
void B_Matrix_From_Cell(const ORBX_Cell::Cell_Type& cell, Mat3& B);
// d = 1/|z| and the Bragg angle; |z| <= 1e-4: ierr 1; beyond reach: ierr 2.
void Bragg_Theta_D(float lambda, const Vec3& z, float& d, float& theta, int& ierr);
// d and theta from cell constants; ierr written only on failure (-1 no
// cell, 1 Q <= 0 with d := Q, 2 out of reach).
void D_Theta_From_Cell(float lambda, const Vec3& hkl, const std::array<float, 6>& cell, float& d,
                       float& theta, int& ierr);

// ---------------------------------------------------------------------------
// UB matrix from reflections and its listing
// ---------------------------------------------------------------------------

// UB := Ml.Mc^T.B from the frames of (B.h1, B.h2) and (l1, l2); a failed
// frame gives ierr -1 and the zero matrix.
void UB_From_Frames(const Mat3& B, const Vec3& h1, const Vec3& h2, const Vec3& l1,
                    const Vec3& l2, Mat3& UB, int& ierr);
// Two reflections in the horizontal plane, the second at sample rotation omega.
void UB_From_Two_Reflections(float lambda, const ORBX_Cell::Cell_Type& cell, const Vec3& h1,
                             const Vec3& h2, float omega, Mat3& UB, bool& ok,
                             std::string& message);
// A reflection r at sample rotation omega and the zero layer of the zone
// axis plane.n horizontal; plane is refilled by Plane_Lattice_Basis.
void UB_From_Reflection_Plane(float lambda, const ORBX_Cell::Cell_Type& cell,
                              ORBX_Cell::Plane_Basis& plane, const Vec3& r, float omega,
                              Mat3& UB, bool& ok, std::string& message);
// Direct and reciprocal cells of UB and, when unit is given, the listing.
void Write_UB_Info(const Mat3& UB, std::optional<int> unit = std::nullopt,
                   std::array<float, 6>* direct_cell = nullptr,
                   std::array<float, 6>* reciprocal_cell = nullptr);

// ---------------------------------------------------------------------------
// Diffractometer angles and conversions between geometries
// ---------------------------------------------------------------------------

// x - 360 trunc((x + 180 sgn x)/360): 180 -> -180, -180 -> 180.
float Angle_Truncated_180(float x);

void Bisecting_Angles_From_Z1(float lambda, const Vec3& z1, float& two_theta, float& omega,
                              float& chi, float& phi, int& ierr);
// Modes 1, 2 bisecting (2: chi beyond 90), 3 chi = -90, 4 chi = +90.  Without
// all of lambda, UB and mode the current orientation and instrument are used.
void Angles_From_HKL(const Vec3& h, float& two_theta, float& omega, float& chi, float& phi,
                     int& ierr, std::optional<float> lambda = std::nullopt,
                     const Mat3* UB = nullptr, std::optional<int> mode = std::nullopt);
void Fixed_Nu_Angles_From_Z1(float lambda, const Vec3& z1, float nu, float& chi, float& phi,
                             float& gamma, float& omega, int& ierr);
void Normal_Beam_Angles_From_Z4(float lambda, const Vec3& z4, float& gamma, float& omega,
                                float& nu, int& ierr);
void Normal_Beam_Angles_From_Z1(float lambda, const Vec3& z1, float chi, float phi, float& gamma,
                                float& omega, float& nu, int& ierr);
// angles(0..3) := gamma, omega, nu, branch*theta.
void Normal_Beam_Angles_From_HKL(float lambda, const Mat3& UB, const Vec3& h, int& branch,
                                 std::span<float> angles, int& ierr,
                                 const Vec3* offsets = nullptr,
                                 std::optional<int> nu_sign = std::nullopt);
// ierr written only on failure.
void Laue_Angles_From_Vector(const Vec3& z, float& lambda, float& gamma, float& nu, int& ierr);
// setting (2theta, omega, chi, phi) -> nb (gamma, omega, nu).
void Bisecting_To_Normal_Beam(const std::array<float, 4>& setting, std::array<float, 3>& nb,
                              int& ierr);
void Normal_Beam_To_Bisecting(const std::array<float, 3>& nb, std::array<float, 4>& setting);

// ---------------------------------------------------------------------------
// Area-detector window, pixel angles and scan positions
// ---------------------------------------------------------------------------

// det_kind: 1 curved about a horizontal axis perpendicular to the beam,
// 2 flat, 3 curved about the vertical axis.  Pixels count from 0; the
// centre lies at 0.5 (n - 1).
struct Detector_Window {
  float x_offset = 0.0f;
  float z_offset = 0.0f;
  float distance = 0.0f;  // radius of curvature for the curved kinds
  float y_offset = 0.0f;  // added to distance
  float h_step = 0.0f;
  float v_step = 0.0f;
  int n_horiz = 0;
  int n_vert = 0;
  int det_kind = 0;
};

// A time-of-flight area detector; pixel coordinates centred on it.
struct TOF_Detector {
  float flight_path = 0.0f;  // moderator to sample
  float distance = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
  float x_offset = 0.0f;
  float y_offset = 0.0f;
  float z_offset = 0.0f;
  float time_offset = 0.0f;
  float time_factor = 0.0f;  // (tof + time_offset)/path -> wavelength
  int n_horiz = 0;
  int n_vert = 0;
};

inline Detector_Window Current_Window;
inline TOF_Detector Current_TOF_Detector;

// All six given: the window from them with zero offsets.  Any absent: every
// field from the current instrument.
void Set_Detector_Window(std::optional<float> distance = std::nullopt,
                         std::optional<float> h_step = std::nullopt,
                         std::optional<float> v_step = std::nullopt,
                         std::optional<int> n_horiz = std::nullopt,
                         std::optional<int> n_vert = std::nullopt,
                         std::optional<int> det_kind = std::nullopt);
// Replaces the time-of-flight detector.
void Set_TOF_Detector(const TOF_Detector& detector);

// direction >= 0: pixel (col, row) to (gamma, nu) and the position relative
// to the centre; direction < 0: (gamma, nu) to the pixel, ierr -1 outside.
void Detector_Pixel_Angles(int direction, float gamma_det, float& gamma, float& nu, float& x_det,
                           float& z_det, float& col, float& row, int& ierr);
// Kind-1 geometry whatever the window's kind; ierr written only on failure.
void Curved_Detector_Pixel_Angles(int direction, float& gamma, float& nu, float& col, float& row,
                                  int& ierr);
// ierr written only on failure.
void TOF_Detector_Pixel_Angles(int direction, float gamma_det, float& lambda, float& nu,
                               float& gamma, float& x_det, float& z_det, float& col, float& tof,
                               float& row, int& ierr);
// Scattering vector in the phi-axis frame of pixel (row, col) of a frame
// (from 1) of a single-crystal numor, at the current orientation's
// wavelength.  A frame the numor does not hold, or a window of another
// kind, gives the null vector.
void Scan_Positions(int row, int col, int frame, const ORBX_Raw_Data::SXTAL_Numor_Record& numor,
                    Vec3& z1);
// The detector angle and the crystal's setting of a frame (from 1): the
// numor's angles, with the scanned ones from the frame's column for
// "omega", "phi" and "q-scan" numors.  False for a frame such a numor does
// not hold (Scan_Positions then gives the null vector).
bool Frame_Setting(int frame, const ORBX_Raw_Data::SXTAL_Numor_Record& numor, float& gamma_det,
                   float& omega, float& chi, float& phi);

// ---------------------------------------------------------------------------
// Azimuthal settings, psi scans and the flat-cone setting
// ---------------------------------------------------------------------------

// psi of the setting (omega, chi, phi) for the reflection z1 (d its indices
// or a zone axis, M the UB matrix); ierr -1 for a degenerate frame.
void Psi_From_Angles(const Vec3& d, const Vec3& z1, float omega, float chi, float phi,
                     const Mat3& M, float& psi, int& ierr);
// In: the setting whose scattering vector stays fixed; out: the setting at psi.
void Angles_From_Psi(const Vec3& d, const Vec3& z1, float psi, const Mat3& M, float& omega,
                     float& chi, float& phi, int& ierr);
// Settings of a psi scan about z held along (0, sin psi0, cos psi0), n steps
// from x_start to x_end; limits[i] = (minimum, maximum) of omega, chi, phi.
// flag -1 marks a reachable step.  A failed decomposition writes the
// geometry module's message to standard output.
void Psi_Scan_Angles(const Vec3& z, float psi0, float x_start, float x_end, int n,
                     const std::array<std::array<float, 2>, 3>& limits, std::span<float> x,
                     std::span<float> omega, std::span<float> chi, std::span<float> phi,
                     std::span<int> flag, Mat3* M0 = nullptr);
// The flat-cone setting: zone axis uvw (its sign may be reversed) horizontal
// and the reflection z1 of one of its layers in the detector.
void Flat_Cone_Angles(float lambda, const Vec3& z1, const Mat3& UB, Vec3& uvw, float& psi,
                      float& chi, float& phi, float& gamma, float& omega, float& nu, int& ierr);

}  // namespace ORBX_Four_Circle
