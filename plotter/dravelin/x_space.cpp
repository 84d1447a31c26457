// The x-space rules and the conversions of one profile between the spaces.
#include "x_space.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "text_math/kit_text.h"

namespace Dravelin {

namespace {

// Used for q = 2 pi / d = 2 pi s, the relation between the three reciprocal conversions below.
constexpr double Two_Pi = 6.283185307179586;
constexpr double Deg_To_Rad = 0.017453292519943295;
constexpr double Rad_To_Deg = 57.29577951308232;
// One-byte Latin-1 codes, not UTF-8 sequences, so the axis titles built from them must go to
// something that reads a one-byte character set.
constexpr const char* Micro = "\xB5";
constexpr const char* Angstrom = "\xC5";

// The result owns its text, so it stays valid after the caller's view is gone.
std::string Trimmed(std::string_view s) { return std::string(ORBX_Kit::Trim_Right(s)); }

// The match against these names is exact, case included; each also needs its own row in
// Axis_Titles_Of.
constexpr const char* General[] = {"Lambda", "Energy", "Temperature", "Frequency", "Time",
                                   "Distance"};

// The "----" of a still unset space is not among these, so Merge_Rule has to deal with it before
// asking here.
bool Known_Space(std::string_view s) {
  for (const char* k : {"2theta", "TOF", "mono", "d-space", "q-space", "s-space"})
    if (s == k) return true;
  return Is_General_Abscissa(s);
}

// The carriage return splits the message into two lines: the present situation first, then the
// reason for refusing.
Merge_Outcome Refuse(const std::string& first, const std::string& second) {
  return {Merge_Action::Refuse, first + "\r" + second};
}

// x, y limits of the points (the largest float and its negative when empty).
void Recompute_Limits(Diffraction_Pattern& p) {
  // With no points the limits stay inverted (Xmin above Xmax), which is how an empty profile can
  // be told from a real range.
  const float big = std::numeric_limits<float>::max();
  p.Xmin = p.Ymin = big;
  p.Xmax = p.Ymax = -big;
  // Npts may be negative or larger than the array, so the smaller count rules. X and Y are bounded
  // separately because their lengths may differ.
  const int n = std::min<int>(std::max(p.Npts, 0), static_cast<int>(p.X.size()));
  for (int i = 0; i < n; ++i) {
    // The running limit is the first argument on purpose: a comparison with NaN is false, and
    // std::min and std::max then return the first argument, so a NaN point is passed over.
    p.Xmin = std::min(p.Xmin, p.X[i]);
    p.Xmax = std::max(p.Xmax, p.X[i]);
  }
  const int ny = std::min<int>(std::max(p.Npts, 0), static_cast<int>(p.Y.size()));
  for (int i = 0; i < ny; ++i) {
    p.Ymin = std::min(p.Ymin, p.Y[i]);
    p.Ymax = std::max(p.Ymax, p.Y[i]);
  }
}

// Takes a 0-based index but reports it from 1. The report comes before the shift and may be an
// empty function, in which case the region goes silently.
void Delete_Region(Profile_Companion& c, int j, const Region_Report& report) {
  char number[16];
  std::snprintf(number, sizeof number, "%3d", j + 1);
  if (report)
    report(std::string("The excluded region No. ") + number + " of\r" + Trimmed(c.File_Name) +
           " contains an invalid value.\rThis excluded region will be deleted");
  // Closes the gap by moving later regions down one place: with three regions and j = 1, the third
  // lands in slot 1 and the count becomes 2. The old last slot keeps its stale values beyond
  // N_Excl.
  for (int k = j; k + 1 < c.N_Excl; ++k) {
    c.Excl_Low[k] = c.Excl_Low[k + 1];
    c.Excl_High[k] = c.Excl_High[k + 1];
  }
  --c.N_Excl;
}

// The common closing steps: limits, reflection positions (those `keep`
// refuses are dropped), excluded regions (deleted when an end is not
// positive and `strict`; the ends swap for a decreasing function).
template <class F>
void Close_Conversion(Diffraction_Pattern& p, Profile_Companion& c, F f, bool decreasing,
                      bool strict, const Region_Report& report, bool drop_non_positive = false) {
  // The points must already be in the new space here, while reflections and regions must still be
  // in the old one, since f is applied to them below. Calling this twice would convert them twice.
  Recompute_Limits(p);
  const int nr = std::min<int>(c.N_Refl, static_cast<int>(c.Refl_Pos.size()));
  int kept = 0;
  for (int j = 0; j < nr; ++j) {
    // Written as a negated comparison so that a NaN position is dropped along with zero and
    // negative ones.
    if (drop_non_positive && !(c.Refl_Pos[j] > 0.0f)) continue;
    // The parallel lists may be shorter than Refl_Pos, hence the size test. Since kept never
    // exceeds j, the compaction in place does not overwrite an entry still to be read.
    const auto move = [&](auto& v) {
      if (j < static_cast<int>(v.size())) v[kept] = v[j];
    };
    move(c.Refl_Pos);
    move(c.Refl_Code);
    move(c.Refl_Kvec);
    move(c.Refl_Phase);
    move(c.Refl_Label);
    // Converted after the move, at its new place, so a position goes through f once.
    c.Refl_Pos[kept] = f(c.Refl_Pos[kept]);
    ++kept;
  }
  // Positions -2, 0 and 30 with dropping on leave kept = 1, and all five lists are cut to that
  // length so that they stay in step.
  if (kept != nr) {
    const auto cut = [&](auto& v) {
      if (static_cast<int>(v.size()) > kept) v.resize(kept);
    };
    cut(c.Refl_Pos);
    cut(c.Refl_Code);
    cut(c.Refl_Kvec);
    cut(c.Refl_Phase);
    cut(c.Refl_Label);
    c.N_Refl = kept;
  }
  // Goes downwards because Delete_Region shifts the later regions into slot j: those are already
  // converted, and none is skipped. The numbers reported are also still the ones from before any
  // deletion.
  for (int j = std::min(c.N_Excl, Max_Excluded_Regions) - 1; j >= 0; --j) {
    const float lo = c.Excl_Low[j], hi = c.Excl_High[j];
    // The test is on the values of the old space, before f could divide by zero or give a
    // meaningless position.
    if (strict && (lo <= 0.0f || hi <= 0.0f)) {
      Delete_Region(c, j, report);
      continue;
    }
    // For a decreasing f the old upper end gives the new lower one: 10 to 20 degrees at lambda
    // 1.54 becomes d = 4.43 to 8.84.
    c.Excl_Low[j] = f(decreasing ? hi : lo);
    c.Excl_High[j] = f(decreasing ? lo : hi);
  }
}

// Changes X alone. The caller reverses the points if f decreases, then passes the same f to
// Close_Conversion.
template <class F>
void Map_Points(Diffraction_Pattern& p, F f) {
  const int n = std::min<int>(std::max(p.Npts, 0), static_cast<int>(p.X.size()));
  for (int i = 0; i < n; ++i) p.X[i] = f(p.X[i]);
}

// Bragg's law, d = lambda / (2 sin theta), with half the given angle as theta: 60 degrees at
// lambda 1.54 gives 1.54. A zero angle divides by zero, so callers keep non-positive angles away.
float Two_Theta_D(float two_theta, float lambda) {
  return static_cast<float>(lambda / (2.0 * std::sin(two_theta * 0.5 * Deg_To_Rad)));
}

float D_Two_Theta(float d, float lambda) {
  const double u = lambda / (2.0 * static_cast<double>(d));
  // A d below lambda / 2 has no Bragg angle, as the sine would exceed 1. It is pinned to theta =
  // 90, so d = 0.5 at lambda 1.54 (u = 1.54) gives 180 degrees instead of NaN.
  const double a = std::abs(u) > 1.0 ? (u > 0 ? 90.0 : -90.0) : std::asin(u) * Rad_To_Deg;
  return static_cast<float>(2.0 * a);
}

}  // namespace

bool Is_General_Abscissa(std::string_view v) {
  v = ORBX_Kit::Trim_Right(v);
  return std::find(std::begin(General), std::end(General), v) != std::end(General);
}

// These are the variables a file may come in. The d, q and s spaces are not among them, because
// they are reached by conversion.
bool Is_Scattering_Variable(std::string_view v) {
  v = ORBX_Kit::Trim_Right(v);
  return v == "2theta" || v == "TOF" || v == "mono" || Is_General_Abscissa(v);
}

// Decides from the space of the plot and the variable of the new file, changing neither. The order
// of the tests matters: unset space, unknown space, unknown variable, then the pairs.
Merge_Outcome Merge_Rule(std::string_view xspace_in, std::string_view var_in) {
  const std::string x = Trimmed(xspace_in), v = Trimmed(var_in);
  const std::string unknown = "Unknown scattering variable: " + v;
  if (x == "----") {
    if (Is_Scattering_Variable(v)) return {Merge_Action::Set_First, "noerror"};
    return {Merge_Action::Refuse, unknown};
  }
  if (!Known_Space(x)) return {Merge_Action::Refuse, "Dravelin in unknown X-space "};
  if (!Is_Scattering_Variable(v)) return {Merge_Action::Refuse, unknown};
  const bool general = Is_General_Abscissa(v);
  const char* merge_spaces = "It is not possible to merge different x-spaces";
  const char* merge_vars = "It is not possible to merge different scattering variables";
  const char* not_permitted = "conversion of xspace is not permitted";
  const Merge_Outcome accept{Merge_Action::Accept, "noerror"};
  if (x == "2theta") {
    if (v == "2theta") return accept;
    if (v == "TOF") return Refuse("Present space: 2theta, file in TOF,", std::string(merge_vars) + " ");
    if (v == "mono") return Refuse("Present Space: 2theta, file type Integrated Intensity,", not_permitted);
    return Refuse("Present Space: 2theta, file type: General Abcisa,", merge_spaces);
  }
  if (x == "TOF") {
    if (v == "TOF") return accept;
    if (v == "2theta") return Refuse("Present space: TOF, file in 2theta,", merge_vars);
    if (v == "mono") return Refuse("Present space: TOF, file type Integrated Intensity,", not_permitted);
    return Refuse("Present Space: TOF, file type: General Abcisa,", merge_spaces);
  }
  if (x == "mono") {
    if (v == "2theta") return Refuse("Present space: Integrated Intensity, file in 2theta,", not_permitted);
    if (v == "TOF") return Refuse("Present space: Integrated Intensity, file in TOF,", not_permitted);
    // Unlike the other spaces, an equal variable is refused here, since one such profile fills the
    // plot.
    if (v == "mono")
      return Refuse("Present space: Integrated Intensity, file type Integrated Intensity,",
                    "only one profile of type Integrated Intensity can be plotted at same time");
    return Refuse("Present Space: Integrated Intensity, file type: General Abcisa,", merge_spaces);
  }
  // Files in 2theta or TOF are still welcome in these spaces, but must be converted first; the
  // message is left empty for them.
  if (x == "d-space" || x == "q-space" || x == "s-space") {
    if (v == "2theta") return {Merge_Action::Convert_2Theta, {}};
    if (v == "TOF") return {Merge_Action::Convert_Tof, {}};
    if (general) {
      const char* name = x == "d-space" ? "d-spacing" : x == "q-space" ? "q-space" : "s-space";
      return Refuse(std::string("Present Space: ") + name + ", file type: General Abcisa,",
                    merge_spaces);
    }
    if (x == "d-space")
      return Refuse("Present space: d-spacing, file type Integrated Intensity,",
                    "only a single Integrated Intensity type is allowed at the same time");
    if (x == "q-space")
      return Refuse("Present Space: q-space, file type Integrated Intensity ,",
                    "only one profile of type Integrated Intensity is allowed at same time");
    return Refuse("Present Space: s-space, file type Integrated Intensity,",
                  "only one Integrated Intensity pattern is allowed at the same time");
  }
  // A general abscissa.
  if (v == x) return accept;
  if (v == "2theta") return Refuse("Present space: " + x + ", file in 2Theta,", merge_spaces);
  if (v == "TOF") return Refuse("Present space: " + x + ", file in TOF,", merge_spaces);
  if (v == "mono")
    return Refuse("Present Space: " + x + ", file type Integrated Intensity ", merge_spaces);
  return Refuse("Present Space: " + x + ", file type General Abcisa ", merge_spaces);
}

Axis_Titles_Row Axis_Titles_Of(std::string_view space_in, bool marker) {
  const std::string s = Trimmed(space_in);
  Axis_Titles_Row r;
  // Only this helper sets known, so a space that matches no row below returns the row as it was
  // constructed.
  const auto set = [&](std::string x, std::string y, std::vector<int> check, std::vector<int> enable) {
    r.known = true;
    r.x_title = ORBX_Kit::Padded_To_Width(x, 30);
    r.y_title = ORBX_Kit::Padded_To_Width(y, 30);
    r.checked = std::move(check);
    r.enabled = std::move(enable);
  };
  const char* intensity = "Intensity (arb. units)";
  if (s == "2theta") set("2theta (deg)", intensity, {40042}, {40087, 40017, 40089, 40081});
  else if (s == "TOF") set(std::string("TOF (") + Micro + "sec)", intensity, {40043}, {40088, 40017, 40089, 40081});
  else if (s == "mono") set("sin(theta)/lambda", "Fcalc. - Fobs.", {}, {});
  else if (s == "d-space") set(std::string("d-spacing (") + Angstrom + ")", intensity, {40017}, {40017, 40089, 40081});
  else if (s == "q-space") set(std::string("Q (") + Angstrom + "-1)", intensity, {40089}, {40017, 40089, 40081});
  else if (s == "s-space") set(std::string("s (") + Angstrom + "-1)", intensity, {40081}, {40017, 40089, 40081});
  else if (s == "Lambda") set("Lambda", "F(Lambda)", {}, {});
  else if (s == "Energy") set("Energy", "F(Energy).", {}, {});
  else if (s == "Frequency") set("Frequency", "F(Frequency)", {}, {});
  else if (s == "Temperature") set("Temperature", "F(Temperature)", {}, {});
  else if (s == "Time") set("Time", "F(time)", {}, {});
  else if (s == "Distance") set("Distance(R) (Angstroms)", marker ? "G(R) x 1000" : "G(R)", {}, {});
  return r;
}

// Needed after a decreasing conversion to make x ascend again. Every per-point array turns with X,
// or the counts would belong to the wrong positions.
void Reverse_Profile_Points(Diffraction_Pattern& p) {
  const std::size_t n = static_cast<std::size_t>(std::max(p.Npts, 0));
  const auto flip = [n](auto& v) {
    // An array shorter than the point count, such as an unused empty one, is left alone; entries
    // beyond Npts stay in place.
    if (v.size() >= n) std::reverse(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(n));
  };
  flip(p.X);
  flip(p.Y);
  flip(p.Sigma);
  flip(p.Bgr);
  flip(p.Ycalc);
  flip(p.Istat);
  flip(p.Ncount);
}

void Convert_2Theta_To_D(Diffraction_Pattern& p, Profile_Companion& c, const Region_Report& report) {
  const float lambda = p.Lambda1;
  const int n = std::min<int>(std::max(p.Npts, 0), static_cast<int>(p.X.size()));
  // Points at a non-positive angle take the d of the point after them;
  // those after the last positive angle take its d.
  int last_positive = -1;
  // Must be found before the loop below, which overwrites the angles with d values.
  for (int i = n - 1; i >= 0 && last_positive < 0; --i)
    if (p.X[i] > 0.0f) last_positive = i;
  bool have = false;
  float after = 0.0f;
  // Runs backwards so that the d of the following point is at hand. Angles -1, 0, 30, 60 at lambda
  // 1.54 become 2.98, 2.98, 2.98, 1.54, and the reversal then makes them ascend.
  for (int i = n - 1; i >= 0; --i) {
    if (p.X[i] > 0.0f) {
      after = p.X[i] = Two_Theta_D(p.X[i], lambda);
      have = true;
    } else if (have) {
      p.X[i] = after;
    }
  }
  if (last_positive >= 0)
    for (int i = last_positive + 1; i < n; ++i) p.X[i] = p.X[last_positive];
  Reverse_Profile_Points(p);
  // Reflections at non-positive angles are dropped and such excluded regions deleted, because
  // unlike points they have no neighbour to borrow a d from.
  Close_Conversion(p, c, [lambda](float x) { return Two_Theta_D(x, lambda); }, true, true, report,
                   true);
}

// Points with d below lambda / 2 are not removed but all end at 180 degrees. The wavelength must
// be the one used on the way to d, or the angles do not come back.
void Convert_D_To_2Theta(Diffraction_Pattern& p, Profile_Companion& c, const Region_Report& report) {
  const float lambda = p.Lambda1;
  const auto f = [lambda](float d) { return D_Two_Theta(d, lambda); };
  Map_Points(p, f);
  Reverse_Profile_Points(p);
  Close_Conversion(p, c, f, true, false, report);
}

// Inverts t = dtt1 d + dtt2 d^2, the formula of Convert_D_To_Tof; a change to one needs the same
// change in the other.
float Tof_To_D(float t, float dtt1, float dtt2) {
  // Without the linear term d is a plain square root, which needs both values positive; otherwise
  // 0 stands for no result.
  if (dtt1 == 0.0f) return dtt2 > 0.0f && t > 0.0f ? std::sqrt(t / dtt2) : 0.0f;
  if (std::abs(dtt2) <= 1e-6f) return t / dtt1;
  // The root of a u^2 + u - t = 0 (u = dtt1 d, a = dtt2/dtt1^2) that goes
  // to t as a goes to 0, in the form without cancellation: the quadratic
  // term counts however small a is beside 1/t.
  const double a = static_cast<double>(dtt2) / dtt1 / dtt1;
  const double disc = 1.0 + 4.0 * a * t;
  if (disc < 0.0) return t / dtt1;  // no real root: the linear term alone
  // With dtt1 = 1000, dtt2 = 10 and t = 2040: a = 1e-5, disc = 1.0816, its root 1.04, so 4080 /
  // 2.04 / 1000 gives d = 2.
  return static_cast<float>(2.0 * t / (1.0 + std::sqrt(disc)) / dtt1);
}

void Convert_Tof_To_D(Diffraction_Pattern& p, Profile_Companion& c, const Region_Report& report) {
  // For time-of-flight profiles Lambda1 and Lambda2 hold the two coefficients, not wavelengths.
  const float dtt1 = p.Lambda1, dtt2 = p.Lambda2;
  const auto f = [dtt1, dtt2](float t) { return Tof_To_D(t, dtt1, dtt2); };
  Map_Points(p, f);
  // With a positive dtt1 and a small quadratic term d grows with t, so there is no reversal and
  // region ends are not swapped.
  Close_Conversion(p, c, f, false, true, report);
}

void Convert_D_To_Tof(Diffraction_Pattern& p, Profile_Companion& c, const Region_Report& report) {
  const float dtt1 = p.Lambda1, dtt2 = p.Lambda2;
  // The check of the example above: d = 2 gives 2 * (20 + 1000) = 2040.
  const auto f = [dtt1, dtt2](float d) { return d * (dtt2 * d + dtt1); };
  Map_Points(p, f);
  Close_Conversion(p, c, f, false, false, report);
}

void Convert_D_To_S(Diffraction_Pattern& p, Profile_Companion& c, const Region_Report& report) {
  // The reciprocal is its own inverse, and it decreases, hence the reversal and the swapped region
  // ends.
  const auto f = [](float x) { return 1.0f / x; };
  Map_Points(p, f);
  Reverse_Profile_Points(p);
  Close_Conversion(p, c, f, true, false, report);
}

void Convert_D_To_Q(Diffraction_Pattern& p, Profile_Companion& c, const Region_Report& report) {
  const auto f = [](float x) { return static_cast<float>(Two_Pi / x); };
  Map_Points(p, f);
  Reverse_Profile_Points(p);
  Close_Conversion(p, c, f, true, false, report);
}

void Convert_S_To_Q(Diffraction_Pattern& p, Profile_Companion& c, const Region_Report& report) {
  // A constant positive factor keeps the order, so neither points nor region ends are turned.
  const auto f = [](float x) { return static_cast<float>(Two_Pi * x); };
  Map_Points(p, f);
  Close_Conversion(p, c, f, false, false, report);
}

void Convert_Q_To_S(Diffraction_Pattern& p, Profile_Companion& c, const Region_Report& report) {
  const auto f = [](float x) { return static_cast<float>(x / Two_Pi); };
  Map_Points(p, f);
  Close_Conversion(p, c, f, false, false, report);
}

// Only plans: the caller runs the chain, in order, on the profiles. d-space is the hub through
// which the chains pass, except between q and s.
Conversion_Plan Plan_Conversion(std::string_view target_in, std::string_view xspace_in, bool mixed) {
  const std::string t = Trimmed(target_in), x = Trimmed(xspace_in);
  Conversion_Plan plan;
  if (t == x) {
    plan.message = "Same xspace...";
    return plan;
  }
  // The mixed flag blocks just the way back to a measured variable; the d, q and s targets do not
  // look at it.
  if ((t == "2theta" || t == "TOF") && mixed) {
    plan.message = Mixed_Message;
    return plan;
  }
  const bool target_known =
      t == "2theta" || t == "TOF" || t == "d-space" || t == "q-space" || t == "s-space";
  if (!target_known) {
    plan.message = "Unknown Xspace target";
    return plan;
  }
  if (x == "mono") {
    plan.message = t == "s-space" ? "Conversion not posible" : "Conversion not possible";
    return plan;
  }
  using C = std::vector<Profile_Conversion>;
  // The check code is 1 when the chain starts from 2theta, 2 when it starts from TOF, and 0
  // otherwise.
  const auto ok = [&](int check, C chain) {
    plan.ok = true;
    plan.check = check;
    plan.chain = std::move(chain);
    return plan;
  };
  if (t == "2theta" || t == "TOF") {
    const Profile_Conversion back = t == "2theta" ? Convert_D_To_2Theta : Convert_D_To_Tof;
    if (x == "d-space") return ok(0, {back});
    if (x == "q-space") return ok(0, {Convert_Q_To_D, back});
    if (x == "s-space") return ok(0, {Convert_S_To_D, back});
    // Equal names were answered at the top, so x is the opposite measured variable here and there
    // is no chain for it.
    if (x == "TOF" || x == "2theta") {
      plan.message = x == "TOF" ? "Fault in Dravelin: Impossible to convert TOF -> 2theta"
                                : "Fault in Dravelin: Impossible to convert 2theta -> TOF";
      return plan;
    }
  } else {
    // Empty for d-space, where the first step already arrives. From 2theta to q-space the chain is
    // Convert_2Theta_To_D, then Convert_D_To_Q.
    const C to_target = t == "d-space" ? C{} : t == "q-space" ? C{Convert_D_To_Q} : C{Convert_D_To_S};
    const auto from = [&](int check, Profile_Conversion first) {
      C chain{first};
      chain.insert(chain.end(), to_target.begin(), to_target.end());
      return ok(check, chain);
    };
    if (x == "2theta") return from(1, Convert_2Theta_To_D);
    if (x == "TOF") return from(2, Convert_Tof_To_D);
    if (x == "d-space") return ok(0, to_target);
    // The target cannot be q-space here, so anything but d-space means s-space, reached by a
    // factor without passing through d.
    if (x == "q-space") return ok(0, {t == "d-space" ? Convert_Q_To_D : Convert_Q_To_S});
    if (x == "s-space") return ok(0, {t == "d-space" ? Convert_S_To_D : Convert_S_To_Q});
  }
  // Reached by a general abscissa such as Energy, by "----" and by names not known at all.
  plan.message = std::string(t == "q-space" ? "Dravelin in unknown xspace  : "
                                            : "Dravelin in unknown xspace : ") + x;
  return plan;
}

// A NaN fails this comparison too, so it counts as invalid.
bool Wavelength_Valid(const Diffraction_Pattern& p) { return p.Lambda1 > 0.0f; }
// Reads the same field as the wavelength test because dtt1 is kept in Lambda1.
bool Dtt_Valid(const Diffraction_Pattern& p) { return p.Lambda1 > 0.0f; }

// On success the message is left as it was, so callers must go by ierr.
void Check_Profile_Wavelength(const Diffraction_Pattern& p, std::string_view file, int& ierr,
                              std::string& message) {
  if (Wavelength_Valid(p)) {
    ierr = 0;
    return;
  }
  ierr = -1;
  message = "lambda<=0 - Value incorrect for " + ORBX_Kit::Cut_Text(Trimmed(file), 250) +
            "\rOperation cancelled.";
}

void Check_Profile_Dtt(const Diffraction_Pattern& p, std::string_view file, int& ierr,
                       std::string& message) {
  if (Dtt_Valid(p)) {
    ierr = 0;
    return;
  }
  ierr = -1;
  // The wording separates a zero coefficient, often simply not given, from a negative one; both
  // cancel the operation.
  message = std::string(p.Lambda1 == 0.0f ? "vtt1 = 0" : "vtt1 < 0") + " - Value incorrect for " +
            ORBX_Kit::Cut_Text(Trimmed(file), 250) + "\rOperation cancelled.";
}

}  // namespace Dravelin
