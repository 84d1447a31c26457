// Form factors of the special sites of a phase: refinable anomalous
// scatterers, spherical shells and spheres, and the oriented bodies
// (coaxial cylinders, boxes, spheroids) set up once per cycle.
//
// The sphere and spheroid amplitudes are evaluated in double precision and
// by their series below x = 0.01: the single-precision differences sin x -
// x cos x and x cos x - 3 sin x + 2x lose every digit as x goes to 0.
#include <algorithm>
#include <cmath>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/calculation_records.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/run/run_messages.h"
#include "engine/run_services/run_observer.h"
#include "structure_factors_internal.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/kit_math.h"
#include "text_math/orbx_numerics.h"

namespace Structure_Factors {

namespace {

using Data_Model::Atom;

using ORBX_Kit::Pi;
constexpr float Four_Pi = ORBX_Kit::Four_Pi_sp;

// 3 (sin x - x cos x) / x^3 and its derivative.
void Sphere_Amplitude(double x, double& phi, double& dphi) {
  // The series meets the limits phi = 1 and dphi = 0 at x = 0, where the closed form would be 0/0.
  // The first term dropped from phi, x^6/15120, is below 1e-16 at x = 0.01, so nothing is lost in
  // double precision by stopping at x^4.
  if (std::abs(x) < 0.01) {
    const double x2 = x * x;
    phi = 1.0 - x2 / 10.0 + x2 * x2 / 280.0;
    dphi = -x / 5.0 + x2 * x / 70.0;
    return;
  }
  const double s = std::sin(x), c = std::cos(x);
  phi = 3.0 * (s - x * c) / (x * x * x);
  // The derivative of sin x - x cos x is x sin x, so the quotient rule over x^3 reduces to this
  // form over x^4.
  dphi = 3.0 * (x * x * s - 3.0 * (s - x * c)) / (x * x * x * x);
}

// 60 (x cos x - 3 sin x + 2x) / x^5 and its derivative.
void Hollow_Sphere_Amplitude(double x, double& phi, double& dphi) {
  if (std::abs(x) < 0.01) {
    const double x2 = x * x;
    phi = 1.0 - x2 / 21.0 + x2 * x2 / 1008.0;
    dphi = -2.0 * x / 21.0 + x2 * x / 252.0;
    return;
  }
  const double s = std::sin(x), c = std::cos(x);
  const double H = 60.0 * (x * c - 3.0 * s + 2.0 * x);
  // dH is dH/dx: the cosines of x cos x and -3 sin x combine to -2 cos x. The quotient rule then
  // gives dH/x^5 - 5H/x^6, written below with one common division by x^5.
  const double dH = 60.0 * (2.0 - 2.0 * c - x * s);
  const double x5 = x * x * x * x * x;
  phi = H / x5;
  dphi = (dH - 5.0 * H / x) / x5;
}

// Object_Phase_Sf multiplies a slot's derivative by this same code, so a slot with a zero code
// would add nothing and its derivative can stay at the zero the caller's array was filled with.
bool Codeword_Set(const Data_Model::Atom_Param_Record& a, int slot) {
  return a.Atom_Codes[slot] != 0.0f;
}

// Keeps no record of having run; Set_Up_Object guards it with Banner_Written so that the heading
// comes out before the first body only.
void Write_Banner() {
  List_Line("");
  List_Line(std::string(33, ' ') + "Form factor option");
  List_Line("");
  List_Line(std::string(15, ' ') +
            Format_IO::Write("(a70)", "Form factors of shaped objects: shells, spheres, bodies"));
  List_Line(std::string(15, ' ') + std::string(52, '='));
  List_Line("");
}

void Write_Object_Lines(const std::string& kind, const Data_Model::Atom_Param_Record& a,
                        const Data_Model::Object_Entry& o) {
  List_Line("");
  List_Line(Format_IO::Write(
      "(a,a6,4x,3f8.5)", " ==> ",
      Data_Model::Padded_To_Width(a.Atom_Label, Data_Model::Atom_Param_Record::Label_Width),
      a.Atom_Values[1], a.Atom_Values[2], a.Atom_Values[3]));
  // The angles are printed as stored, in radians, since the same values go straight into cos and
  // sin. Th. is Beta, Phi is Alpha and Chi is Gamma.
  const std::string angles = Format_IO::Write("(a,f6.3,a,f6.3,a,f6.3)", "         Th.=", o.Beta,
                                              "   Phi=", o.Alpha, "   Chi=", o.Gamma);
  const std::string weights =
      Format_IO::Write("(a,f8.3,a,f8.3)", "         D.Sh1=", o.W[1], "   D.sh2=", o.W[2]);
  // The last branch takes every kind but PARA and CYLI and prints the spheroid layout;
  // Set_Up_Object calls this for those two and ELLI alone. A new kind needs its own branch here as
  // well as in the caller's test.
  if (kind == "PARA") {
    List_Line(Format_IO::Write("(a,f6.3,a,f6.3,a,f6.3)", "         XL1=", o.Dim[1],
                               "   YL1=", o.Dim[2], "   ZL1=", o.Dim[3]));
    List_Line(Format_IO::Write("(a,f6.3,a,f6.3,a,f6.3)", "         XL2=", o.Dim[4],
                               "   YL2=", o.Dim[5], "   ZL2=", o.Dim[6]));
    List_Line(angles);
    List_Line(weights);
  } else if (kind == "CYLI") {
    List_Line(Format_IO::Write("(a,f7.3,a,f7.3,a,f7.3)", "         Rint.=", o.Dim[1],
                               "   Rext.=", o.Dim[2], "   Height=", o.Dim[3]));
    List_Line(angles);
    List_Line(weights);
  } else {
    List_Line(Format_IO::Write("(a,f6.3,a,f6.3,a,f6.3,a,f7.3)", "       R1=", o.Dim[1],
                               "   R2=", o.Dim[2], "   R3=", o.Dim[3], "   Exc.=", o.E));
    List_Line(Format_IO::Write("(a,f6.3,a,f6.3,a,f6.3)", "       Th.=", o.Beta, "   Phi=", o.Alpha,
                               "   Chi=", o.Gamma));
    List_Line(Format_IO::Write("(a,f8.3,a,f8.3,a,f8.3)", "       D.sh1.=", o.W[1],
                               "   D.sh2=", o.W[2], "   D.sh3=", o.W[3]));
  }
}

// The entry of an oriented body, set up once per cycle.
Data_Model::Object_Entry& Set_Up_Object(const Data_Model::Pattern_Calculation& calc,
                                        const std::string& kind, int a) {
  Data_Model::Object_Table_Record& table = calc.objects;
  const int cycle = calc.global.Current_Cycle;
  // Entries are valid for one cycle. The first call that sees a new cycle number clears every
  // Set_Up mark, so each body is read again from the atom parameters after they have been shifted.
  if (cycle != table.Set_Up_Cycle) {
    for (Data_Model::Object_Entry& e : table.Entry) e.Set_Up = 0;
    table.Set_Up_Cycle = cycle;
  }
  // The table is indexed by the atom number itself, not by a running count of bodies, so the bound
  // is tested on a and before the entry is touched.
  if (a > Data_Model::Max_Objects) {
    if (!table.Banner_Written) {
      Write_Banner();
      table.Banner_Written = true;
    }
    Run_Services::Observer().Screen(Format_IO::Write(
        "(a,i3)", " => Number of objects greater than the maximum:", Data_Model::Max_Objects));
    Run_Services::Fatal_Stop(" Too many form factors ");
  }
  Data_Model::Object_Entry& o = table.Entry[a];
  // Later reflections and operators of the same cycle reuse the entry. A parameter changed in
  // mid-cycle is therefore not seen here until Current_Cycle changes.
  if (o.Set_Up == 1) return o;
  if (!table.Banner_Written) {
    Write_Banner();
    table.Banner_Written = true;
  }
  const auto& v = calc.atoms[a].Atom_Values;
  o.Alpha = v[26];
  o.Beta = v[27];
  o.Gamma = v[28];
  // M = R^T, R = Rz(alpha) Ry(beta) Rz(gamma).
  const double ca = std::cos(o.Alpha), sa = std::sin(o.Alpha);
  const double cb = std::cos(o.Beta), sb = std::sin(o.Beta);
  const double cg = std::cos(o.Gamma), sg = std::sin(o.Gamma);
  const double R[3][3] = {{ca * cb * cg - sa * sg, -ca * cb * sg - sa * cg, ca * sb},
                          {sa * cb * cg + ca * sg, -sa * cb * sg + ca * cg, sa * sb},
                          {-sb * cg, sb * sg, cb}};
  // The indices are swapped to store the transpose, which takes crystal Cartesian components into
  // the body frame. Row 3 of M is the body axis. With Beta = pi/2 and the other angles 0 it is (1,
  // 0, 0), so q = (1, 0, 0) becomes u = (0, 0, 1) and lies along the axis.
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) o.M(i, j) = static_cast<float>(R[j - 1][i - 1]);
  o.Dim[1] = v[19];
  o.Dim[2] = v[20];
  if (kind == "CYLI") {
    o.Dim[3] = v[21];
    o.W[1] = v[29];
    o.W[2] = v[30];
  } else if (kind == "PARA") {
    // Dim[3] to Dim[6] come from slots 21 to 24: the first box takes 19 to 21, the second 22 to
    // 24. For ELLI slot 22 holds the axial ratio instead, so the meaning of a slot depends on the
    // kind and must agree with Slot_Of in Object_Form_Factor.
    for (int k = 3; k <= 6; ++k) o.Dim[k] = v[18 + k];
    o.W[1] = v[29];
    o.W[2] = v[30];
  } else if (kind == "ELLI") {
    o.Dim[3] = v[21];
    o.E = v[22];
    for (int k = 1; k <= 3; ++k) o.W[k] = v[28 + k];
  }
  // Because the mark is cleared with each new cycle, the lines below list each body once per cycle
  // with its current parameters.
  o.Set_Up = 1;
  if (kind == "CYLI" || kind == "PARA" || kind == "ELLI")
    Write_Object_Lines(kind, calc.atoms[a], o);
  return o;
}

}  // namespace

// Each edge contributes 2 sin(qx a)/qx, the integral of the phase factor from -a to a, so a, b and
// c are half-edges. The product is 8 sin sin sin/(qx qy qz), and as qx qy qz = P/2 this is the 16
// N/P computed below. The derivatives are zeroed first because several paths leave some of them
// unset.
void Box_Form_Factor(float& F, float Q, float a, float b, float c, float theta, float phi,
                     float& da, float& db, float& dc, float& dtheta, float& dphi,
                     bool derivatives) {
  da = db = dc = dtheta = dphi = 0.0f;
  const double st = std::sin(theta), ct = std::cos(theta);
  const double sp = std::sin(phi), cp = std::cos(phi), s2p = std::sin(2.0 * phi);
  const double Q3 = static_cast<double>(Q) * Q * Q;
  const double P = Q3 * st * st * ct * s2p;
  if (std::abs(a) < 1e-8f || std::abs(b) < 1e-8f || std::abs(c) < 1e-8f || std::abs(P) < 1e-8) {
    F = 1.0f;
    return;
  }
  const double qx = Q * st * cp, qy = Q * st * sp, qz = Q * ct;
  const double sa = std::sin(qx * a), sb = std::sin(qy * b), sc = std::sin(qz * c);
  const double ca_ = std::cos(qx * a), cb_ = std::cos(qy * b), cc_ = std::cos(qz * c);
  const double N = sa * sb * sc;
  F = static_cast<float>(16.0 * N / P);
  if (!derivatives) return;
  da = static_cast<float>(16.0 * qx * ca_ * sb * sc / P);
  db = static_cast<float>(16.0 * qy * sa * cb_ * sc / P);
  dc = static_cast<float>(16.0 * qz * sa * sb * cc_ / P);
  // theta enters the three sine arguments through qx, qy and qz and the denominator through P,
  // hence the quotient rule with separate dN and dP. The qz term has a minus sign because cos
  // theta falls as theta grows.
  const double dN_dt = a * Q * ct * cp * ca_ * sb * sc + b * Q * ct * sp * sa * cb_ * sc -
                       c * Q * st * sa * sb * cc_;
  const double dP_dt = Q3 * s2p * (2.0 * st * ct * ct - st * st * st);
  // This product is P times a further sin theta cos theta, so the angular derivative is dropped
  // closer to the axis and the equator than F itself, before the division by P squared blows up.
  if (std::abs(Q3 * st * st * st * ct * ct * s2p) > 1e-8)
    dtheta = static_cast<float>(16.0 * (dN_dt * P - N * dP_dt) / (P * P));
  const double dN_dp = -a * Q * st * sp * ca_ * sb * sc + b * Q * st * cp * sa * cb_ * sc;
  const double dP_dp = 2.0 * Q3 * st * st * ct * std::cos(2.0 * phi);
  if (std::abs(Q3 * ct * st * st * s2p * s2p) > 1e-8)
    dphi = static_cast<float>(16.0 * (dN_dp * P - N * dP_dp) / (P * P));
}

// dF has a fixed layout for all kinds: 0 to 2 are alpha, beta and gamma, 3 to 8 the dimensions, 9
// to 11 the weights. ELLI puts its axial ratio in 6. Each branch also leaves dtheta and dphi, the
// derivatives by the direction of q in the body frame, for the common orientation step at the end.
// For an unknown kind F keeps the value the caller put in.
void Object_Shape_Amplitude(std::string_view kind, const Shape_Parameters& s, float Q,
                            float theta_q, float phi_q, bool derivatives, const Real3& q, float& F,
                            Shape_Derivatives& dF) {
  dF.fill(0.0f);
  float dtheta = 0.0f, dphi = 0.0f;
  const double st = std::sin(theta_q), ct = std::cos(theta_q);
  if (kind == "ELLI") {
    const double e = s.e;
    // A spheroid with semi-axes R, R and eR scatters like a sphere of radius R root. With R = 10
    // and e = 2 that radius is 20 for q along the axis (theta_q = 0) and 10 across it. The factor
    // 4.18879 e R^3 is its volume, 4 pi/3 times 2000 here.
    const double root = std::sqrt(st * st + e * e * ct * ct);
    double sum = 0.0, dsum_e = 0.0, dsum_t = 0.0;
    for (int i = 0; i < 3; ++i) {
      const double R = s.dim[static_cast<std::size_t>(i)], w = s.w[static_cast<std::size_t>(i)];
      const double x = Q * R * root;
      double phi = 1.0, dphi_dx = 0.0;
      if (std::abs(x) > 1e-8) Sphere_Amplitude(x, phi, dphi_dx);
      const double R3 = R * R * R;
      sum += w * R3 * phi;
      if (!derivatives || std::abs(x) <= 1e-8) {
        if (derivatives)
          dF[9 + static_cast<std::size_t>(i)] = static_cast<float>(4.18879 * e * R3 * phi);
        continue;
      }
      const double dx_dR = Q * root;
      const double dx_de = root > 0.0 ? Q * R * e * ct * ct / root : 0.0;
      // The factor 1 - e^2 makes this vanish for e = 1: a sphere does not depend on the direction
      // of q.
      const double dx_dt = root > 0.0 ? Q * R * st * ct * (1.0 - e * e) / root : 0.0;
      dF[3 + static_cast<std::size_t>(i)] =
          static_cast<float>(4.18879 * e * w * (3.0 * R * R * phi + R3 * dphi_dx * dx_dR));
      dsum_e += w * R3 * dphi_dx * dx_de;
      dsum_t += w * R3 * dphi_dx * dx_dt;
      dF[9 + static_cast<std::size_t>(i)] = static_cast<float>(4.18879 * e * R3 * phi);
    }
    F = static_cast<float>(4.18879 * e * sum);
    if (derivatives) {
      // e counts twice, as the factor of the volume and inside root, which gives the two terms.
      dF[6] = static_cast<float>(4.18879 * (sum + e * dsum_e));
      dtheta = static_cast<float>(4.18879 * e * dsum_t);
    }
  } else if (kind == "CYLI") {
    const double K = std::abs(Q) <= 1e-8f ? 0.0 : 4.0 * Pi / (static_cast<double>(Q) * Q);
    const double s2t = std::sin(2.0 * theta_q);
    const double H = s.dim[2];
    const double arg = Q * H * ct;
    const double L = std::abs(s2t) <= 1e-8 ? 0.0 : std::sin(arg) / s2t;
    double x[2], j1[2];
    double sum = 0.0;
    for (int i = 0; i < 2; ++i) {
      x[i] = Q * s.dim[static_cast<std::size_t>(i)] * st;
      // The Bessel values and their arguments are kept for both radii because the derivative loop
      // needs them again.
      j1[i] = ORBX_Numerics::Bessel_J1_sp(static_cast<float>(x[i]));
      sum += s.w[static_cast<std::size_t>(i)] * s.dim[static_cast<std::size_t>(i)] * j1[i];
    }
    F = static_cast<float>(K * L * sum);
    if (derivatives && std::abs(Q) > 1e-8f && std::abs(s2t) > 1e-8 && std::abs(x[0]) > 1e-8 &&
        std::abs(x[1]) > 1e-8) {
      double dsum_t = 0.0;
      for (int i = 0; i < 2; ++i) {
        const double R = s.dim[static_cast<std::size_t>(i)], w = s.w[static_cast<std::size_t>(i)];
        // J1'(x) = J0(x) - J1(x)/x divides by x, which is why the test above asks for both
        // arguments to be nonzero. The radius derivative then follows from R J1(Q R sin theta) by
        // the product rule.
        const double dj1 = ORBX_Numerics::Bessel_J0_sp(static_cast<float>(x[i])) - j1[i] / x[i];
        dF[3 + static_cast<std::size_t>(i)] =
            static_cast<float>(K * L * w * (j1[i] + R * dj1 * Q * st));
        dsum_t += w * R * dj1 * Q * R * ct;
        dF[9 + static_cast<std::size_t>(i)] = static_cast<float>(K * L * R * j1[i]);
      }
      dF[5] = static_cast<float>(K * std::cos(arg) * Q * ct / s2t * sum);
      const double dL_dt =
          (std::cos(arg) * (-Q * H * st) * s2t - std::sin(arg) * 2.0 * std::cos(2.0 * theta_q)) /
          (s2t * s2t);
      dtheta = static_cast<float>(K * (dL_dt * sum + L * dsum_t));
    }
  } else if (kind == "PARA") {
    float F1, F2, d1[5], d2[5];
    // The amplitude is linear in the two weights, so F1 and F2 are themselves the weight
    // derivatives, and every other derivative is that of one box times its weight.
    Box_Form_Factor(F1, Q, s.dim[0], s.dim[1], s.dim[2], theta_q, phi_q, d1[0], d1[1], d1[2], d1[3],
                    d1[4], derivatives);
    Box_Form_Factor(F2, Q, s.dim[3], s.dim[4], s.dim[5], theta_q, phi_q, d2[0], d2[1], d2[2], d2[3],
                    d2[4], derivatives);
    F = s.w[0] * F1 + s.w[1] * F2;
    if (derivatives) {
      for (int k = 0; k < 3; ++k) {
        dF[3 + static_cast<std::size_t>(k)] = s.w[0] * d1[k];
        dF[6 + static_cast<std::size_t>(k)] = s.w[1] * d2[k];
      }
      dtheta = s.w[0] * d1[3] + s.w[1] * d2[3];
      dphi = s.w[0] * d1[4] + s.w[1] * d2[4];
      dF[9] = F1;
      dF[10] = F2;
    }
  }
  if (!derivatives) return;
  // Orientation: gamma turns the body about its own axis (phi_q = phi_v -
  // gamma); alpha and beta move the body-frame direction of q, u = R^T q.
  dF[2] = -dphi;
  const double ca = std::cos(s.alpha), sa = std::sin(s.alpha);
  const double cb = std::cos(s.beta), sb = std::sin(s.beta);
  // w is q after undoing alpha, v is w after undoing beta, and u3 is the component along the body
  // axis. Gamma leaves u3 alone and only shifts the azimuth, so it is not needed here.
  const double w1 = ca * q[0] + sa * q[1], w2 = -sa * q[0] + ca * q[1];
  const double u3 = sb * w1 + cb * q[2];
  const double v1 = cb * w1 - sb * q[2], v2 = w2;
  // r is sin^2 theta_q, as u3/Q is its cosine; this relies on Q being the length of q. At Q = 0 it
  // is set to 0 so that the test below skips the division.
  const double r = 1.0 - (Q > 0 ? (u3 / Q) * (u3 / Q) : 1.0);
  double dth_da = 0.0, dth_db = 0.0, dph_da = 0.0, dph_db = 0.0;
  if (r > 1e-8) {
    dth_da = -(sb * w2) / (Q * std::sqrt(r));
    dth_db = -(cb * w1 - sb * q[2]) / (Q * std::sqrt(r));
  }
  // For q along the body axis the azimuth is undefined and rho goes to 0; its derivatives then
  // stay 0. Otherwise they are those of atan2(v2, v1), and v2 does not depend on beta.
  const double rho = v1 * v1 + v2 * v2;
  if (rho > 1e-8) {
    const double dv1_da = cb * w2, dv2_da = -w1;
    const double dv1_db = -sb * w1 - cb * q[2];
    dph_da = (v1 * dv2_da - v2 * dv1_da) / rho;
    dph_db = (-v2 * dv1_db) / rho;
  }
  dF[0] = static_cast<float>(dtheta * dth_da + dphi * dph_da);
  dF[1] = static_cast<float>(dtheta * dth_db + dphi * dph_db);
}

void Special_Site_Form_Factor(const Data_Model::Pattern_Calculation& c, int phase, int species,
                              int atom, float s2, const Real3& h, float& f_re, float& f_im,
                              Site_Derivatives* d_re, Site_Derivatives* d_im) {
  // Every type but SASH goes on to Object_Form_Factor, including codes it does not know. Those end
  // with amplitude 1 but still pass through Set_Up_Object and its table limit.
  if (Field4(c.atoms[atom].Typ) == "SASH")
    Harmonic_Shape_Form_Factor(c, phase, species, atom, s2, h, f_re, f_im, d_re, d_im);
  else
    Object_Form_Factor(c, phase, species, atom, s2, h, f_re, f_im, d_re, d_im);
}

void Object_Form_Factor(const Data_Model::Pattern_Calculation& calc, int phase, int species,
                        int atom, float s2, const Real3& h, float& f_re, float& f_im,
                        Site_Derivatives* d_re, Site_Derivatives* d_im) {
  // Phase_Sf hands in the same arrays for each atom and operator, and most kinds fill only a few
  // slots, so old values must be cleared before any return.
  if (d_re) d_re->fill(0.0f);
  if (d_im) d_im->fill(0.0f);
  const Data_Model::Atom_Param_Record& a = calc.atoms[atom];
  const auto& v = a.Atom_Values;
  const Data_Model::Species_Table_Record& sp = calc.pattern.Species;
  // Special sites carry a negative species index; its absolute value is the column of the species
  // table.
  const int n = std::abs(species);
  // s2 is (sin theta/lambda)^2, so Q is the length of the scattering vector: s2 = 0.01 gives 4 pi
  // x 0.1 = 1.2566.
  const float Q = Four_Pi * std::sqrt(s2);
  const std::string kind = Field4(a.Typ);
  const Data_Model::Global_Control& g = calc.global;
  const bool any = Atom_Derivatives_Wanted(calc, phase);
  const bool wanted = any && d_re != nullptr;
  // Slots are numbered from 1 and the arrays from 0; Phase_Sf reads slot k back at index k - 1.
  const auto put = [&](Site_Derivatives* d, int slot, double value) {
    (*d)[static_cast<std::size_t>(slot - 1)] = static_cast<float>(value);
  };
  // Four Gaussians and a constant: the odd coefficients 1, 3, 5, 7 are heights, the even ones 2,
  // 4, 6, 8 exponents, and 9 is the constant.
  const auto f_xray = [&] {
    float f = 0.0f;
    for (int k = 0; k < 4; ++k)
      f += sp.Coefficients(2 * k + 1, n) * std::exp(-sp.Coefficients(2 * k + 2, n) * s2);
    return f + sp.Coefficients(9, n);
  };

  if (kind == "SPHS") {
    float f = f_xray() + sp.Real_Part[n];
    f_im = sp.Imag_Part[n];
    // The conversion for electrons takes the whole real part, so Real_Part must already be in f.
    if (Data_Model::Electron_Job(calc.phase_patterns[phase].Jtyp)) f = Mott_Bethe(sp, n, f, s2);
    const double R = v[19], N = v[20], x = static_cast<double>(Q) * R;
    // A shell of zero radius is its N atoms at the centre.
    const double j0 = std::abs(x) > 1e-12 ? std::sin(x) / x : 1.0;
    f_re = static_cast<float>(N * f * j0);
    if (wanted) {
      // From F = N f sin(QR)/(QR) it follows that dF/dR = (N f cos x - F)/R. At R = 0 the
      // amplitude is flat and the derivative is 0.
      if (Codeword_Set(a, 19))
        put(d_re, 19, std::abs(R) > 1e-12 ? (N * f * std::cos(x) - f_re) / R : 0.0);
      if (Codeword_Set(a, 20)) put(d_re, 20, f * j0);
    }
    return;
  }
  // Slots 19 and 20 are added directly to the real and the imaginary part, so their derivatives
  // are exactly 1. This is the one kind here that writes into d_im.
  if (kind == "ANOM") {
    f_re = f_xray() + v[19];
    f_im = v[20];
    if (any && d_re && Codeword_Set(a, 19)) put(d_re, 19, 1.0);
    if (any && d_im && Codeword_Set(a, 20)) put(d_im, 20, 1.0);
    return;
  }
  if (kind == "MPOL" || kind == "DIPO" || kind == "QUAD" || kind == "HXAP" || kind == "OCTU" ||
      kind == "DISP" || kind == "MULT") {
    f_re = 1.0f;
    f_im = 0.0f;
    return;
  }
  f_im = 0.0f;
  if (kind == "SPHE") {
    const double R = v[19], N = v[20], x = static_cast<double>(Q) * R;
    // A model number no int holds is no model (the amplitude stays 1).
    const int model = ORBX_Numerics::Truncated_Int(v[21]).value_or(0);
    double phi = 1.0, dphi = 0.0;
    if (model == 1)
      Sphere_Amplitude(x, phi, dphi);
    else if (model == 2)
      Hollow_Sphere_Amplitude(x, phi, dphi);
    // Without a known model the number N in slot 20 is ignored too, and the derivatives stay 0.
    if (model != 1 && model != 2) {
      f_re = 1.0f;
      return;
    }
    f_re = static_cast<float>(N * phi);
    if (d_re) {
      if (Codeword_Set(a, 20)) put(d_re, 20, phi);
      if (Codeword_Set(a, 19)) put(d_re, 19, N * Q * dphi);  // (N/R) x dPhi/dx
    }
    return;
  }

  // Oriented bodies and every other code.
  f_re = 1.0f;
  Data_Model::Object_Entry& o = Set_Up_Object(calc, kind, atom);
  const Data_Model::Phase_Cell_Record& cell = calc.phases[phase].Phase_Cell;
  Real3 q{};
  // The transposed cell matrix turns the indices h into Cartesian components. h already carries
  // the symmetry operator's rotation, so each operator sees the body from its own direction.
  for (int i = 0; i < 3; ++i)
    q[static_cast<std::size_t>(i)] =
        6.2831853f * (cell.Orth_Cr_cel[0][i] * h[0] + cell.Orth_Cr_cel[1][i] * h[1] +
                      cell.Orth_Cr_cel[2][i] * h[2]);
  Real3 u{};
  for (int i = 1; i <= 3; ++i)
    u[static_cast<std::size_t>(i - 1)] = o.M(i, 1) * q[0] + o.M(i, 2) * q[1] + o.M(i, 3) * q[2];
  const float norm = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
  // Rounding can leave the ratio slightly beyond 1, where acos would return NaN; hence the clamp.
  const float theta_q =
      Q > 1e-8f && norm > 0.0f ? std::acos(std::clamp(u[2] / norm, -1.0f, 1.0f)) : 0.0f;
  float phi_q;
  // atan covers only the half plane u[0] > 0, so pi is added on the other side. For u = (-1, 1) it
  // gives -0.785 + 3.142 = 2.356, or 135 degrees. The result runs from -pi/2 to 3 pi/2, which
  // suits the sines and cosines that use it.
  if (std::abs(u[0]) > 1e-8f)
    phi_q = std::atan(u[1] / u[0]) + (u[0] < 0.0f ? 3.1415927f : 0.0f);
  else
    phi_q = u[1] > 0.0f ? 1.5707964f : -1.5707964f;
  Shape_Parameters s;
  s.alpha = o.Alpha;
  s.beta = o.Beta;
  s.gamma = o.Gamma;
  for (int k = 0; k < 6; ++k) s.dim[static_cast<std::size_t>(k)] = o.Dim[k + 1];
  s.e = o.E;
  for (int k = 0; k < 3; ++k) s.w[static_cast<std::size_t>(k)] = o.W[k + 1];
  // This decides whether the derivative formulas are evaluated, while wanted decides whether they
  // are stored.
  const bool switch_on = g.NREF_Count != 0 && Data_Model::Least_Squares_Run(g.ICRYG);
  Shape_Derivatives dF{};
  float F = f_re;
  Object_Shape_Amplitude(kind, s, Q, theta_q, phi_q, switch_on, q, F, dF);
  f_re = F;
  if (!wanted) return;
  // Entry k of dF belongs to atom slot Slot_Of[k]; dF[6], for example, goes to slot 22, the axial
  // ratio of an ELLI or the first edge of the second box of a PARA. All twelve are stored without
  // looking at the codes, as Collect_Terms later picks out the refined slots.
  constexpr int Slot_Of[12] = {26, 27, 28, 19, 20, 21, 22, 23, 24, 29, 30, 31};
  for (int k = 0; k < 12; ++k) put(d_re, Slot_Of[k], dF[static_cast<std::size_t>(k)]);
}

}  // namespace Structure_Factors
