// The area-detector window: pixels to detector angles and back, and the
// scattering vectors of the pixels of a single-crystal numor's frames.
#include <cmath>
#include <numbers>

#include "orbx_four_circle_internal.h"
#include "orbx_raw_data.h"
#include "text_math/kit_text.h"

namespace ORBX_Four_Circle {

using namespace Internal;

namespace {

// Held in double, so products with it are formed in double and narrowed to float only by the casts
// at the point of use.
constexpr double Degrees_Per_Radian = 180.0 / std::numbers::pi;

float Tand(float a) { return ORBX_Numerics::Tangent_Degrees_sp(a); }

// Pixels count from 0, so the middle of n pixels is (n - 1) / 2: 63.5 for 128, between two pixels.
float Centre(int n) { return 0.5f * static_cast<float>(n - 1); }

struct Position {
  float x, y, z;
};

// Laboratory position of a pixel for the window's kind (false: other kind).
bool Pixel_Position(int kind, float col, float row, Position& p) {
  const Detector_Window& w = Current_Window;
  // Offsets from the window centre, in pixels. They fall as col and row rise, so x falls with
  // rising col for each kind.
  const float dh = Centre(w.n_horiz) - col, dv = Centre(w.n_vert) - row;
  p.x = w.x_offset + dh * w.h_step;
  switch (kind) {
    // Curved vertically: rows are equally spaced along an arc of radius distance, so alpha is arc
    // length over radius, in radians.
    case 1: {
      const float alpha = dv * w.v_step / w.distance;
      p.y = w.distance * std::cos(alpha) + w.y_offset;
      p.z = w.distance * std::sin(alpha) + w.z_offset;
      return true;
    }
    case 2:
      p.y = w.distance + w.y_offset;
      // Here z rises with row, while in kinds 1 and 3 it falls. The row formulas in
      // Detector_Pixel_Angles carry the same signs and must change together with these.
      p.z = w.z_offset - dv * w.v_step;
      return true;
    case 3:
      p.y = w.distance + w.y_offset;
      p.z = w.z_offset + dv * w.v_step;
      return true;
    default:
      return false;
  }
}

void Position_Angles(int kind, const Position& p, float gamma_det, float& gamma, float& nu) {
  // Curved horizontally: x is a length along the arc, so x / y is already the angle in radians,
  // and nu needs only the radius y. The other kinds use the true horizontal distance to the pixel.
  if (kind == 3) {
    gamma = gamma_det + static_cast<float>((p.x / p.y) * Degrees_Per_Radian);
    nu = Atan2d(p.z, p.y);
  } else {
    gamma = gamma_det + Atan2d(p.x, p.y);
    nu = Atan2d(p.z, std::sqrt(p.x * p.x + p.y * p.y));
  }
}

// The first and last pixel, 0 and n - 1, count as outside, and so does NaN.
bool Strictly_Inside(float v, int n) { return v > 0.0f && v < static_cast<float>(n - 1); }

}  // namespace

// Sets the window that the pixel conversions and Scan_Positions read, so it must run before them.
// The arguments count only when all six are given; a partial set is ignored and the current
// instrument supplies everything.
void Set_Detector_Window(std::optional<float> distance, std::optional<float> h_step,
                         std::optional<float> v_step, std::optional<int> n_horiz,
                         std::optional<int> n_vert, std::optional<int> det_kind) {
  Detector_Window& w = Current_Window;
  if (distance && h_step && v_step && n_horiz && n_vert && det_kind) {
    // Values are matched by position, so their order must follow the member order of
    // Detector_Window.
    w = Detector_Window{0.0f, 0.0f, *distance, 0.0f, *h_step, *v_step, *n_horiz, *n_vert, *det_kind};
    return;
  }
  const auto& I = ORBX_Raw_Data::Current_Instrm;
  w.x_offset = I.det_offsets[0];
  w.y_offset = I.det_offsets[1];
  w.z_offset = I.det_offsets[2];
  w.distance = I.dist_sdetr;
  w.h_step = I.cathode_gap;
  w.v_step = I.anode_gap;
  w.n_horiz = I.horiz_pixels;
  w.n_vert = I.vert_pixels;
  w.det_kind = I.ipsd;
}

void Set_TOF_Detector(const TOF_Detector& detector) { Current_TOF_Detector = detector; }

// With direction >= 0, col and row give the angles; otherwise gamma and nu give col and row.
// gamma_det is the detector's own angle, and x_det and z_det are measured from the window centre
// without the offsets.
void Detector_Pixel_Angles(int direction, float gamma_det, float& gamma, float& nu, float& x_det,
                           float& z_det, float& col, float& row, int& ierr) {
  ierr = 0;
  const Detector_Window& w = Current_Window;
  const float ch = Centre(w.n_horiz), cv = Centre(w.n_vert);
  if (direction >= 0) {
    Position p{};
    if (!Pixel_Position(w.det_kind, col, row, p)) return;
    Position_Angles(w.det_kind, p, gamma_det, gamma, nu);
    x_det = (ch - col) * w.h_step;
    z_det = p.z - w.z_offset;
    return;
  }
  const float delta = gamma - gamma_det;
  const float D = w.distance + w.y_offset;
  switch (w.det_kind) {
    case 2:
      x_det = Tand(delta) * D - w.x_offset;
      // D / cos(delta) is the horizontal distance to the point hit on the flat plate, and tan(nu)
      // times it is the height.
      z_det = Tand(nu) * D / Cosd(delta) - w.z_offset;
      row = cv + z_det / w.v_step;
      col = ch - x_det / w.h_step;
      break;
    case 3:
      x_det = static_cast<float>(delta / Degrees_Per_Radian) * D - w.x_offset;
      z_det = Tand(nu) * D - w.z_offset;
      col = ch - x_det / w.h_step;
      row = cv - z_det / w.v_step;
      break;
    case 1: {
      const float R = w.distance;
      const float td = Tand(delta);
      // Height over y for the ray: the horizontal distance is y * sqrt(1 + td^2), so z = k * y.
      const float k = Tand(nu) * std::sqrt(1.0f + td * td);
      // Solves z_offset + R sin(a) = k * (y_offset + R cos(a)) for a, giving a = atan(k) +
      // asin(...). Multiplied by R it is an arc length, which is what the division by v_step below
      // needs. Without offsets the asin term is 0.
      z_det = R * (std::atan(k) +
                   std::asin((k * w.y_offset - w.z_offset) / (R * std::sqrt(1.0f + k * k))));
      // Needs z_det from the line above, since y depends on where along the arc the ray lands.
      x_det = (w.y_offset + R * std::cos(z_det / R)) * td - w.x_offset;
      row = cv - z_det / w.v_step;
      col = ch - x_det / w.h_step;
      break;
    }
    default:
      break;
  }
  // col and row keep their computed values even when the point is rejected.
  if (!(Strictly_Inside(row, w.n_vert) && Strictly_Inside(col, w.n_horiz))) ierr = -1;
}

void Curved_Detector_Pixel_Angles(int direction, float& gamma, float& nu, float& col, float& row,
                                  int& ierr) {
  const Detector_Window& w = Current_Window;
  if (direction >= 0) {
    Position p{};
    Pixel_Position(1, col, row, p);
    // gamma enters as the detector angle and leaves as the pixel's angle. This works because
    // Position_Angles takes gamma_det by value.
    Position_Angles(1, p, gamma, gamma, nu);
    return;
  }
  // The column where x is 0, that is, where gamma equals the detector angle. With centre 4,
  // x_offset 4 and h_step 2 it is 6, and 4 + (4 - 6) * 2 = 0.
  col = Centre(w.n_horiz) + w.x_offset / w.h_step;
  if (!Strictly_Inside(col, w.n_horiz)) {
    ierr = -1;
    return;
  }
  // Correction to nu for the y and z offsets; the arc angle of the pixel is nu - beta, in radians.
  // It is 0 without offsets.
  const float beta = std::asin((w.z_offset * Cosd(nu) - w.y_offset * Sind(nu)) / w.distance);
  row = Centre(w.n_vert) -
        w.distance * (static_cast<float>(nu / Degrees_Per_Radian) - beta) / w.v_step;
  if (!Strictly_Inside(row, w.n_vert)) ierr = -1;
}

// Here col and row are signed and counted from the detector centre, not from a corner. nu comes
// before gamma in the argument list, unlike Detector_Pixel_Angles, and swapped floats would still
// compile.
void TOF_Detector_Pixel_Angles(int direction, float gamma_det, float& lambda, float& nu,
                               float& gamma, float& x_det, float& z_det, float& col, float& tof,
                               float& row, int& ierr) {
  const TOF_Detector& t = Current_TOF_Detector;
  const float D = t.distance + t.y_offset;
  const float hh = static_cast<float>(t.n_horiz / 2), hv = static_cast<float>(t.n_vert / 2);
  if (direction >= 0) {
    if (std::fabs(col) > hh || std::fabs(row) > hv) {
      ierr = -1;
      return;
    }
    x_det = col * t.width / static_cast<float>(t.n_horiz);
    z_det = row * t.height / static_cast<float>(t.n_vert);
    const float X = t.x_offset + x_det, Y = D, Z = t.z_offset + z_det;
    gamma = gamma_det + Atan2d(X, Y);
    nu = Atan2d(Z, std::sqrt(X * X + Y * Y));
    // Wavelength from time over total path, the flight path plus the distance from sample to
    // pixel. The last line of the function is this formula solved for tof.
    lambda = (tof + t.time_offset) * t.time_factor / (t.flight_path + std::sqrt(X * X + Y * Y + Z * Z));
    return;
  }
  const float delta = gamma - gamma_det;
  // At 90 degrees or more from the detector axis a ray never meets the plane in front, and the
  // tangent would give a false point behind it.
  if (std::fabs(delta) >= 90.0f) {
    ierr = -1;
    return;
  }
  const float td = Tand(delta);
  const float X = td * D;
  x_det = X - t.x_offset;
  col = x_det * static_cast<float>(t.n_horiz) / t.width;
  const float Z = std::sqrt(1.0f + td * td) * D * Tand(nu);
  z_det = Z - t.z_offset;
  row = z_det * static_cast<float>(t.n_vert) / t.height;
  if (std::fabs(col) > hh || std::fabs(row) > hv) {
    ierr = -1;
    return;
  }
  tof = (std::sqrt(X * X + D * D + Z * Z) + t.flight_path) * lambda / t.time_factor - t.time_offset;
}

// Starts from the numor's fixed angles and replaces those that the scan moves. Any other scan type
// keeps the fixed angles and does not check the frame number.
bool Frame_Setting(int frame, const ORBX_Raw_Data::SXTAL_Numor_Record& numor, float& gamma_det,
                   float& omega, float& chi, float& phi) {
  phi = numor.angles[0];
  chi = numor.angles[1];
  omega = numor.angles[2];
  gamma_det = numor.angles[3];
  const auto& fp = numor.frame_params;
  const std::string_view scan = ORBX_Kit::Trim_Right(numor.scan_type);
  // Rows that frame_params must have: a q-scan reads up to index 6, omega and phi scans index 3.
  const int needed = scan == "q-scan" ? 7 : (scan == "omega" || scan == "phi") ? 4 : 0;
  if (needed == 0) return true;
  if (frame < 1 || frame > fp.cols() || fp.rows() < needed) return false;
  // Frames count from 1, columns from 0.
  const int f = frame - 1;
  if (scan == "omega") {
    omega = fp(3, f);
  } else if (scan == "phi") {
    phi = fp(3, f);
  } else {
    gamma_det = fp(3, f);
    omega = fp(4, f);
    chi = fp(5, f);
    phi = fp(6, f);
  }
  return true;
}

void Scan_Positions(int row, int col, int frame, const ORBX_Raw_Data::SXTAL_Numor_Record& numor,
                    Vec3& z1) {
  float phi = 0.0f, chi = 0.0f, omega = 0.0f, gamma_det = 0.0f;
  Position p{};
  const int kind = Current_Window.det_kind;
  // The frame is checked first, then the pixel. A failure of either yields a zero vector, which is
  // the only sign of it that a caller gets.
  if (!Frame_Setting(frame, numor, gamma_det, omega, chi, phi) ||
      !Pixel_Position(kind, static_cast<float>(col), static_cast<float>(row), p)) {
    z1 = {0.0f, 0.0f, 0.0f};
    return;
  }
  float gamma = 0.0f, nu = 0.0f;
  Position_Angles(kind, p, gamma_det, gamma, nu);
  Z1_From_Lifting_Setting(ORBX_Raw_Data::Current_Orient.wave, chi, phi, gamma, omega, nu, z1);
}

}  // namespace ORBX_Four_Circle
