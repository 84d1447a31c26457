// Diffractometer angles of reflections: bisecting, fixed-elevation,
// normal-beam and Laue settings, and conversions between geometries.
#include <cmath>

#include "orbx_four_circle_internal.h"
#include "orbx_raw_data.h"

namespace ORBX_Four_Circle {

using namespace Internal;

namespace {

// Adds or takes off one turn at most, so the result lies within -180 to 180 only for inputs from
// -540 to 540. 270 gives -90, and both limits stay as they are.
float Single_Step_180(float x) {
  if (x > 180.0f) x -= 360.0f;
  if (x < -180.0f) x += 360.0f;
  return x;
}

float Horizontal_Length(const Vec3& z) { return std::sqrt(z[0] * z[0] + z[1] * z[1]); }

}  // namespace

// Takes off as many whole turns as needed: for 725, trunc(905 / 360) = 2 and the result is 5.
// Unlike Single_Step_180 it turns 180 into -180.
float Angle_Truncated_180(float x) {
  return x - 360.0f * std::trunc((x + 180.0f * Sign_Of(x)) / 360.0f);
}

void Bisecting_Angles_From_Z1(float lambda, const Vec3& z1, float& two_theta, float& omega,
                              float& chi, float& phi, int& ierr) {
  const float q = Norm(z1);
  // Bragg's law with |z1| = 1/d gives sin(theta). For lambda = 1 and |z1| = 1 it is 0.5, so theta
  // is 30 and two_theta 60. Above 1 the reflection cannot be reached at this wavelength.
  const float s = 0.5f * lambda * q;
  if (q <= 1.0e-4f || std::fabs(s) > 1.0f) {
    ierr = q <= 1.0e-4f ? 1 : 2;
    two_theta = omega = chi = phi = 0.0f;
    return;
  }
  ierr = 0;
  const float theta = Asind(s);
  two_theta = 2.0f * theta;
  omega = theta;
  Chi_Phi_From_Vector(z1, chi, phi);
}

void Angles_From_HKL(const Vec3& h, float& two_theta, float& omega, float& chi, float& phi,
                     int& ierr, std::optional<float> lambda, const Mat3* UB,
                     std::optional<int> mode) {
  float wave, tt_min = 0.0f, tt_max = 180.0f, chi_max;
  Mat3 ub;
  int m;
  // The arguments count only when all three are given; a wavelength or matrix passed without the
  // others is ignored in favour of the current instrument and orientation. A mode passed alone
  // still replaces geom_code.
  if (lambda && UB && mode) {
    wave = *lambda;
    ub = *UB;
    m = *mode;
    chi_max = m == 2 ? 200.0f : 170.0f;
  } else {
    const auto& instrument = ORBX_Raw_Data::Current_Instrm;
    wave = ORBX_Raw_Data::Current_Orient.wave;
    ub = ORBX_Raw_Data::Current_Orient.UB;
    tt_min = instrument.ang_limits[0][0];
    tt_max = instrument.ang_limits[0][1];
    chi_max = instrument.ang_limits[2][1];
    m = mode.value_or(instrument.geom_code);
  }
  const Vec3 z = Apply(ub, h);
  const float s = 0.5f * wave * Norm(z);
  // This return leaves the angles as the caller had them, whereas the limit test further down
  // returns with two_theta and omega already set. Both report ierr 1, so the angles are to be used
  // only when ierr is 0.
  if (std::fabs(s) > 1.0f) {
    ierr = 1;
    return;
  }
  ierr = 0;
  const float theta = Asind(s);
  two_theta = 2.0f * theta;
  omega = theta;
  if (two_theta < tt_min || two_theta > tt_max) {
    ierr = 1;
    return;
  }
  const float rho = Horizontal_Length(z);
  switch (m) {
    case 1:
    case 2:
      phi = Atan2d(z[1], z[0]);
      chi = Atan2d(z[2], rho);
      if (m == 2) {
        // Second setting of the same direction: half a turn in phi reverses the horizontal part,
        // and 180 - chi reverses it back. chi 30, phi 40 becomes chi 150, phi 220, which is then
        // folded to -140.
        phi += 180.0f;
        chi = 180.0f - chi;
      }
      phi = Single_Step_180(phi);
      chi = Single_Step_180(chi);
      // When chi may go past 180, the folded value is moved back into the allowed range. With
      // chi_max = 200 the bound is -160, so -170 becomes 190 while -150 stays.
      if (chi_max > 180.0f && chi >= -180.0f && chi < chi_max - 360.0f) chi += 360.0f;
      break;
    case 3:
      chi = -90.0f;
      phi = -Atan2d(z[0], z[1]);
      // The elevation of z1 adds to omega: with chi = -90 and this phi, z1
      // lies horizontal at azimuth 90 + elevation before the omega turn.
      omega = theta + 90.0f + Atan2d(z[2], rho);
      break;
    case 4:
      chi = 90.0f;
      phi = Atan2d(z[0], -z[1]);
      omega = theta + Atan2d(-rho, z[2]);
      break;
    default:
      break;
  }
}

// The detector elevation nu is given, and gamma follows from cos(two_theta) = cos(gamma) cos(nu).
// chi is then the elevation of z1 corrected by that of the scattering vector in the laboratory.
void Fixed_Nu_Angles_From_Z1(float lambda, const Vec3& z1, float nu, float& chi, float& phi,
                             float& gamma, float& omega, int& ierr) {
  float chi_z = 0.0f;
  Chi_Phi_From_Vector(z1, chi_z, phi);
  const auto fail = [&](int code) {
    ierr = code;
    chi = phi = gamma = omega = 0.0f;
  };
  const float q = Norm(z1);
  const float s = 0.5f * lambda * q;
  if (q <= 1.0e-4f) return fail(1);
  if (std::fabs(s) > 1.0f) return fail(2);
  ierr = 0;
  const float theta = Asind(s);
  // With nu at 90 or -90 the division by Cosd(nu) is impossible. The diffracted beam is then
  // vertical, which needs two_theta = 90, hence the narrow window around theta = 45.
  if (std::fabs(Cosd(nu)) <= 1.0e-4f) {
    if (theta > 44.99f && theta < 45.01f) {
      chi = Angle_Truncated_180(chi_z - Sign_Of(nu) * 45.0f);
      gamma = 90.0f;
      omega = 90.0f;
      return;
    }
    return fail(-1);
  }
  const float c = Cosd(2.0f * theta) / Cosd(nu);
  // Fails when nu is larger than two_theta allows: two_theta 20 with nu 30 gives 0.940 / 0.866 =
  // 1.085.
  if (std::fabs(c) > 1.0f) return fail(-2);
  gamma = Acosd(c);
  Vec3 hl;
  Lab_Scattering_Vector(lambda, gamma, nu, hl);
  omega = Atan2d(-hl[1], hl[0]);
  // The scattering vector has length 2 sin(theta) / lambda, so the argument is the sine of its
  // elevation.
  chi = Angle_Truncated_180(chi_z - Asind(lambda * hl[2] / (2.0f * Sind(theta))));
}

void Normal_Beam_Angles_From_Z4(float lambda, const Vec3& z4, float& gamma, float& omega,
                                float& nu, int& ierr) {
  gamma = omega = nu = 0.0f;
  const float q = Norm(z4);
  const float s = 0.5f * lambda * q;
  if (q <= 1.0e-4f) {
    ierr = 1;
    return;
  }
  if (std::fabs(s) > 1.0f) {
    ierr = 2;
    return;
  }
  ierr = 0;
  const float theta = Asind(s);
  const float rho = Horizontal_Length(z4);
  // A vector along the omega axis does not move when omega turns, so it cannot be brought to
  // reflect.
  if (rho <= 1.0e-10f) {
    ierr = -1;
    return;
  }
  const float st = Sind(theta);
  // Component needed along the beam, divided by the horizontal length available. With lambda = 1,
  // |z4| = 1 and rho = 0.4 it is 0.5 / 0.4 = 1.25, too close to the axis to reflect.
  const float qq = 2.0f * st * st / (lambda * rho);
  if (qq > 1.0f) {
    ierr = -2;
    return;
  }
  float w = -Asind(qq) - Atan2d(z4[1], -z4[0]);
  const float cw = Cosd(w), sw = Sind(w);
  const float x_l = cw * z4[0] + sw * z4[1];
  const float y_l = -sw * z4[0] + cw * z4[1];
  // The arcsine leaves two possible omegas. This turn reverses the sign of x_l and keeps y_l,
  // which moves to the solution on the other side.
  if (x_l <= 0.0f) w -= 2.0f * Atan2d(-x_l, -y_l);
  omega = Angle_Truncated_180(w);
  nu = Asind(lambda * z4[2]);
  gamma = Acosd(Cosd(2.0f * theta) / Cosd(nu));
}

void Normal_Beam_Angles_From_Z1(float lambda, const Vec3& z1, float chi, float phi, float& gamma,
                                float& omega, float& nu, int& ierr) {
  Vec3 z4;
  Rotate_Z_Then_Y(z1, chi, phi, z4);
  Normal_Beam_Angles_From_Z4(lambda, z4, gamma, omega, nu, ierr);
}

// angles receives gamma, omega, nu and theta and must have room for four. branch is also an
// output, 0 coming back as 1; -1 reverses the signs of gamma and theta. On an error the angles
// stay zero.
void Normal_Beam_Angles_From_HKL(float lambda, const Mat3& UB, const Vec3& h, int& branch,
                                 std::span<float> angles, int& ierr, const Vec3* offsets,
                                 std::optional<int> nu_sign) {
  for (float& a : angles) a = 0.0f;
  const float m = static_cast<float>(nu_sign.value_or(1));
  if (branch == 0) branch = 1;
  const float b = static_cast<float>(branch);
  const Vec3 z = Apply(UB, h);
  const float q = Norm(z);
  const float s = 0.5f * lambda * q;
  if (q < 1.0e-6f) {
    ierr = 4;
    return;
  }
  if (std::fabs(s) > 1.0f) {
    ierr = 1;
    return;
  }
  ierr = 0;
  const float theta = Asind(s);
  const float t = m * lambda * z[2];
  const float rho2 = z[0] * z[0] + z[1] * z[1];
  if (std::fabs(t) > 1.0f || rho2 < 1.0e-5f) {
    ierr = 2;
    return;
  }
  const float cn = std::sqrt(1.0f - t * t);
  // Cosine rule in the horizontal plane for a triangle with sides 1, cn and lambda * rho. With nu
  // = 0 and lambda * rho = 1 it gives 0.5, so gamma is 60.
  const float c = (1.0f - lambda * lambda * rho2 + cn * cn) / (2.0f * cn);
  if (std::fabs(c) > 1.0f) {
    ierr = 3;
    return;
  }
  const float A = b * b * cn * std::sqrt(1.0f - c * c);
  const float B = 1.0f - cn * c;
  angles[0] = b * Acosd(c);
  angles[1] = Atan2d(b * (z[1] * A + z[0] * B), z[0] * A - z[1] * B);
  angles[2] = Asind(t);
  angles[3] = b * theta;
  if (offsets)
    for (int i = 0; i < 3; ++i) angles[i] += (*offsets)[i];
}

// Finds the wavelength at which a fixed crystal reflects z, for a beam along +y; z must point
// against the beam. z = (0.5, -0.5, 0) gives t = 1, q2 = 0.5, lambda = 2, nu = 0 and gamma = 90.
void Laue_Angles_From_Vector(const Vec3& z, float& lambda, float& gamma, float& nu, int& ierr) {
  const float t = -2.0f * z[1];
  const float q2 = Dot(z, z);
  if (t <= 0.0f || !(q2 > 0.0f)) {
    lambda = gamma = nu = 0.0f;
    ierr = 1;
    return;
  }
  lambda = t / q2;
  const float s = lambda * z[2];
  if (std::fabs(s) > 1.0f) {
    gamma = nu = 0.0f;
    ierr = 1;
    return;
  }
  // The diffracted beam is vertical, so gamma has no meaning and cn below would be a zero divisor.
  if (std::fabs(s) == 1.0f) {
    nu = 90.0f * Sign_Of(s);
    gamma = 0.0f;
    return;
  }
  nu = Asind(s);
  const float cn = std::sqrt(1.0f - s * s);
  const float a = lambda * z[0] / cn;
  if (std::fabs(a) > 1.0f) {
    gamma = nu = 0.0f;
    ierr = 1;
    return;
  }
  const float bb = (lambda * z[1] + 1.0f) / cn;
  gamma = Atan2d(a, bb);
}

// setting holds two-theta, omega, chi and phi; its omega is not read, being taken as half of
// two-theta. Two-theta 60 and chi 30 give nu 30, gamma 54.7 and omega = phi + 35.3. nb is
// meaningful only when ierr is 0.
void Bisecting_To_Normal_Beam(const std::array<float, 4>& setting, std::array<float, 3>& nb,
                              int& ierr) {
  ierr = 0;
  const float theta = 0.5f * setting[0];
  const float st = Sind(theta);
  nb[2] = 2.0f * st * Sind(setting[2]);
  if (std::fabs(nb[2]) > 1.0f) {
    ierr = 1;
    return;
  }
  // A negative two-theta reverses the sign of the product above, so nu takes its sign from chi.
  nb[2] = Sign_Of(setting[2]) * std::fabs(Asind(nb[2]));
  const float nu = nb[2];
  nb[0] = Cosd(setting[0]) / Cosd(nu);
  if (std::fabs(nb[0]) > 1.0f) {
    ierr = 2;
    return;
  }
  const float s2t = Sign_Of(setting[0]);
  nb[0] = s2t * Acosd(nb[0]);
  const float sn = Sind(nu);
  const float d = 2.0f * st * st / std::sqrt(4.0f * st * st - sn * sn);
  if (std::fabs(d) > 1.0f) {
    ierr = 3;
    return;
  }
  nb[1] = setting[3] - s2t * (Acosd(d) - 90.0f);
}

// Inverse of Bisecting_To_Normal_Beam: gamma 54.7 and nu 30 give back two-theta 60 and chi 30.
// gamma and nu must not both be zero, since sw is a divisor.
void Normal_Beam_To_Bisecting(const std::array<float, 3>& nb, std::array<float, 4>& setting) {
  const float sg = Sign_Of(nb[0]);
  setting[0] = sg * Acosd(Cosd(nb[0]) * Cosd(nb[2]));
  setting[1] = 0.5f * setting[0];
  const float sw = Sind(setting[1]);
  const float sn = Sind(nb[2]);
  setting[2] = Sign_Of(nb[2]) * std::fabs(Asind(sn / (2.0f * sw)));
  setting[3] = nb[1] + sg * (Acosd(2.0f * sw * sw / std::sqrt(4.0f * sw * sw - sn * sn)) - 90.0f);
}

}  // namespace ORBX_Four_Circle
