// The parameter block of a pattern: zero shift and instrument constants,
// the time-of-flight profile constants, microabsorption, additional
// background profiles and the background coefficients, with the VARY and
// FIX keywords applied to their codes.
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "control_file_internal.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/reflection_records.h"
#include "text_math/orbx_numerics.h"

namespace Control_File {

using namespace Data_Model;

namespace {

// keV times angstrom: E d sin(theta) of an energy-dispersive pattern.
constexpr float Energy_Wavelength = 12.398419f;

// One line of six values and one of their six codes, into slots first..first+5.
bool Six_Values_And_Codes(Pcr_Lines& lines, Pattern_Record& r, int first) {
  Slots<float, NGL>& v = r.GLB_Value;
  Slots<float, NGL>& c = r.GLB_Code;
  const int s = first;
  // The values must be read before the codes, and a failed first line leaves the second unread.
  // With first 14 the slots are 14 to 19.
  return lines.Numbers("ffffff", v[s], v[s + 1], v[s + 2], v[s + 3], v[s + 4], v[s + 5]) &&
         lines.Numbers("ffffff", c[s], c[s + 1], c[s + 2], c[s + 3], c[s + 4], c[s + 5]);
}

// An optional pair of lines: present when the next physical line begins
// with a number.  A "!" comment or the name of the phase that follows is
// left for the next reading (the second optional pair of the Chebyshev
// kind read the phase's name as its numbers after a single comment line).
bool Optional_Pair(Pcr_Lines& lines, Pattern_Record& r, int first) {
  std::string text;
  if (!lines.Line(text)) return true;  // the next reading meets the end
  // Put back before the test, so that both outcomes leave the line unread: either the pair is read
  // from it or the next reading finds it.
  lines.Put_Back();
  const std::size_t at = text.find_first_not_of(" \t");
  // A sign or a point also opens a number, so "-0.5" starts a pair while a phase name leaves the
  // slots untouched. A blank line goes on to the reading.
  if (at != std::string::npos &&
      std::string_view("0123456789+-.").find(text[at]) == std::string_view::npos)
    return true;
  return Six_Values_And_Codes(lines, r, first);
}

// Brings the bank slot to 2 sin(theta) whatever form the file used, keeps the angle in degrees in
// Bank_Angle, and reads two more lines for one profile function only.
bool Read_Time_Of_Flight_Constants(Data_Model::Engine_Records& R, Pcr_Lines& lines, int p) {
  Pattern_Record& r = Pattern(R, p);
  Slots<float, NGL>& v = r.GLB_Value;
  const Resolution_Record& irf = r.Resolution;
  Set_Effective_Constants(r);
  // For these resolution kinds the bank angle of the resolution record replaces the one given in
  // the pattern block.
  if (r.IRESO == Resolution_Kind::Tan_Theta || r.IRESO == Resolution_Kind::Tof_Shifts ||
      r.IRESO == Resolution_Kind::Tof_Shifts_Linear)
    v[Global_Slot::Two_Theta_Bank] = irf.TwoThetaBank;
  // The place of the bank holds 2theta in degrees or, below 2, 2 sin(theta).
  const float x = v[Global_Slot::Two_Theta_Bank];
  // 2 sin(theta) cannot exceed 2, so a larger number must be degrees: 90 gives Bank_Angle 90 and
  // slot value 1.414. A value of 1.0 stays in the slot and gives Bank_Angle 60.
  if (x > 2.0f) {
    r.Bank_Angle = x;
    v[Global_Slot::Two_Theta_Bank] = 2.0f * ORBX_Numerics::Sine_Degrees_sp(x / 2.0f);
  } else {
    r.Bank_Angle = 2.0f * ORBX_Numerics::Arcsin_Degrees_sp(x / 2.0f);
  }
  // The bank angle is kept fixed, whatever code was read for its slot.
  r.GLB_Code[Global_Slot::Two_Theta_Bank] = 0.0f;
  // Without a given constant, energy times d follows from the angle: a slot value of 1.414 gives
  // 12.398419 / 1.414, about 8.77. The lower bound of 0.001 keeps the division away from zero.
  // Both the slot and the effective value are set, so that they agree.
  if (r.IXUNIT == X_Unit::Energy && r.IRESO == Resolution_Kind::None && r.Dtt1_Eff <= 1e-6f &&
      v[Global_Slot::Two_Theta_Bank] >= 0.001f)
    r.Dtt1_Eff = v[Global_Slot::Dtt1] = Energy_Wavelength / v[Global_Slot::Two_Theta_Bank];
  if (r.NPROF != Profile::Tof_Btb_Gauss_Crossover) return true;
  Slots<float, NGL>& c = r.GLB_Code;
  if (!lines.Numbers("fffff", v[Global_Slot::Zero_Thermal], v[Global_Slot::Dtt1t], v[Global_Slot::Dtt2t], v[Global_Slot::Cross_Over], v[Global_Slot::Cross_Width]) ||
      !lines.Numbers("fffff", c[Global_Slot::Zero_Thermal], c[Global_Slot::Dtt1t], c[Global_Slot::Dtt2t], c[Global_Slot::Cross_Over], c[Global_Slot::Cross_Width]))
    return false;
  // The keywords come after the codes line, whose numbers would otherwise overwrite what they set.
  Vary_Fix_Slots(R, p, {"Zt"}, 4, 4);
  Vary_Fix_Slots(R, p, {"dtt1t"}, 5, 5);
  Vary_Fix_Slots(R, p, {"dtt2t"}, 6, 6);
  Vary_Fix_Slots(R, p, {"xcross"}, 7, 7);
  Vary_Fix_Slots(R, p, {"width"}, 8, 8);
  // Repeated because the constants read since the first call have changed the slots.
  Set_Effective_Constants(r);
  return true;
}

// Reads the number of profiles with their coefficients, then the codes, then an optional list of
// names. Both number lines go into local arrays first, and only the places in use reach the slots.
bool Read_Background_Profiles(Data_Model::Engine_Records& R, Pcr_Lines& lines, int p) {
  Pattern_Record& r = Pattern(R, p);
  Slots<float, NGL>& v = r.GLB_Value;
  Slots<float, NGL>& c = r.GLB_Code;
  int n = 0;
  float coefficient[Max_Bkg_Profiles] = {};
  float code[Max_Bkg_Profiles] = {};
  if (!lines.Numbers("iffffffffff", n, coefficient)) return false;
  if (n > Max_Bkg_Profiles)
    return Fault({With_Number(" Too many profiles contributing to background of pattern# ", p)});
  // A negative number counts as none, but the line of codes is still read.
  r.N_Bkg_Profiles = std::max(n, 0);
  if (!lines.Numbers("ffffffffff", code)) return false;
  for (int k = 1; k <= r.N_Bkg_Profiles; ++k) {
    v[Data_Model::Global_Slot::Bkg_Profile(k)] = coefficient[k - 1];
    c[Data_Model::Global_Slot::Bkg_Profile(k)] = code[k - 1];
  }
  // Three profiles give slots 291 to 293. With none the range ends at 290, before its start, and
  // is empty.
  Vary_Fix_Slots(R, p, {"add_back"}, 291, 290 + r.N_Bkg_Profiles);
  std::string text;
  if (!lines.Line(text)) return true;  // the next reading meets the end
  // The word "Codes", in this spelling, marks a heading that is used up here, and the names stand
  // on the line after it. Any other line belongs to the next block and goes back.
  if (text.find("Codes") == std::string::npos) {
    lines.Put_Back();
    return true;
  }
  std::string codes[Max_Bkg_Profiles];
  if (!lines.Numbers("9999999999", codes)) return false;
  for (int k = 1; k <= r.N_Bkg_Profiles; ++k) r.Bkg_Profile_Codes[k] = codes[k - 1];
  return true;
}

bool Read_Background_Coefficients(Data_Model::Engine_Records& R, Pcr_Lines& lines, int p) {
  Pattern_Record& r = Pattern(R, p);
  Slots<float, NGL>& v = r.GLB_Value;
  Slots<float, NGL>& c = r.GLB_Code;
  // Joins size and sign into the signed background kind, which decides how many lines follow.
  // Kinds that break out of the switch go on to the "back_n" keywords, while those that return
  // skip them.
  const int nba = r.NBCKGD * r.NBCKGD_Sign;
  switch (nba) {
    case 0:
      if (!Six_Values_And_Codes(lines, r, 14)) return false;
      break;
    case 1:
      v[Global_Slot::Background(1)] = 1.0f;
      for (int s = Global_Slot::Background(2); s <= Global_Slot::Background(4); ++s) v[s] = 0.0f;
      for (int s = Global_Slot::Background(1); s <= Global_Slot::Background(4); ++s) c[s] = 0.0f;
      if (!lines.Numbers("ffff", v[Global_Slot::Background(1)], v[Global_Slot::Background(2)], v[Global_Slot::Background(3)], v[Global_Slot::Background(4)]) ||
          !lines.Numbers("ffff", c[Global_Slot::Background(1)], c[Global_Slot::Background(2)], c[Global_Slot::Background(3)], c[Global_Slot::Background(4)]))
        return false;
      // A first coefficient of zero, or a negative one, becomes 1.
      if (v[Global_Slot::Background(1)] < 1e-10f) v[Global_Slot::Background(1)] = 1.0f;
      return true;
    case -1:
      if (!Six_Values_And_Codes(lines, r, 14) || !Six_Values_And_Codes(lines, r, 26) ||
          !Six_Values_And_Codes(lines, r, 32))
        return false;
      // Zero, negative or tiny values in these six slots become 1. This kind fills 14 to 19 and 26
      // to 37, and leaves 20 to 25 alone.
      for (int s = 32; s <= 37; ++s)
        if (v[s] < 1e-5f) v[s] = 1.0f;
      break;
    case -2:
      return lines.Numbers("f", r.Fourier_Window);
    case -3:
    case -4:
    case -5:
      if (!Six_Values_And_Codes(lines, r, 14) || !Six_Values_And_Codes(lines, r, 20)) return false;
      // Kinds -4 and -5 may continue with slots 26 to 31, and -5 also with 32 to 37, so a full set
      // for -5 runs from 14 to 37.
      if (nba <= -4 && !Optional_Pair(lines, r, 26)) return false;
      if (nba == -5 && !Optional_Pair(lines, r, 32)) return false;
      break;
    default:  // background points, read with the instrument lines
      return true;
  }
  // "back_n" frees or fixes the first n coefficients.
  constexpr int Last_Coefficient = NGL - 13;
  const auto n = [&](bool vary) {
    const Pattern_Record& q = Pattern(R, p);
    if (vary ? !q.Vary_Flag : !q.Fix_Flag) return 0;
    const auto k = Keyword_Number(vary ? q.Vary_Line : q.Fix_Line, "back_");
    // A missing or non-positive number gives 0 and so an empty loop below. The cap keeps 13 + n
    // within the NGL slots.
    return k && *k > 0 ? std::min(*k, Last_Coefficient) : 0;
  };
  // VARY leaves codes already given as they are, and FIX comes second and wins: "back_6" to vary
  // with "back_2" to fix frees 14 to 19, then fixes 14 and 15.
  for (int s = 14; s <= 13 + n(true); ++s)
    if (std::fabs(c[s]) < 0.001f) c[s] = 1.0f;
  for (int s = 14; s <= 13 + n(false); ++s) c[s] = 0.0f;
  return true;
}

}  // namespace

// The first line ends with MORE, which decides whether the microabsorption line and the background
// profiles follow. The background coefficients always come last.
bool Read_Pattern_Parameters(Data_Model::Engine_Records& R, Pcr_Lines& lines, int p) {
  Pattern_Record& r = Pattern(R, p);
  Slots<float, NGL>& v = r.GLB_Value;
  Slots<float, NGL>& c = r.GLB_Code;
  if (!lines.Numbers("ffffffffi", v[Global_Slot::Zero], c[Global_Slot::Zero], v[Global_Slot::SyCos], c[Global_Slot::SyCos], v[Global_Slot::SySin], c[Global_Slot::SySin], v[Global_Slot::Lambda], c[Global_Slot::Lambda], r.MORE))
    return false;
  Vary_Fix_Slots(R, p, {"zero"}, 1, 1);
  // One slot serves two meanings, so either keyword acts on it.
  Vary_Fix_Slots(R, p, {"sycos", "dtt1"}, 2, 2);
  Vary_Fix_Slots(R, p, {"sysin", "dtt2"}, 3, 3);
  if ((r.IXUNIT == X_Unit::Time_Of_Flight || r.IXUNIT == X_Unit::Energy) &&
      !Read_Time_Of_Flight_Constants(R, lines, p))
    return false;
  if (More_Microabsorption(r.MORE)) {
    if (!lines.Numbers("ffffff", v[Global_Slot::P0], c[Global_Slot::P0], v[Global_Slot::Cp], c[Global_Slot::Cp], v[Global_Slot::Tau], c[Global_Slot::Tau])) return false;
    Vary_Fix_Slots(R, p, {"P0"}, 10, 10);
    Vary_Fix_Slots(R, p, {"Cp"}, 11, 11);
    Vary_Fix_Slots(R, p, {"Tau"}, 12, 12);
    // Applied after the three single keywords, so that it fixes all three codes whatever they did.
    if (Fix_Has(R, p, "Microabs"))
      for (int s = 10; s <= 12; ++s) c[s] = 0.0f;
  }
  // Cleared even if no profiles follow, so that names from an earlier reading do not remain.
  for (std::string& code : r.Bkg_Profile_Codes) code.clear();
  if (More_Background_Profiles(r.MORE) && !Read_Background_Profiles(R, lines, p)) return false;
  return Read_Background_Coefficients(R, lines, p);
}

}  // namespace Control_File
