// The instrument block of every pattern (wavelength line, time-of-flight or
// energy line, or the block of a Laue or single-crystal pattern with its
// spectrum, absorption and detector lines), the pattern's VARY and FIX
// lines, and the cycles and range lines.
#include <algorithm>
#include <cmath>
#include <vector>

#include "control_file_writer_internal.h"

#include "engine/data_model/engine_codes.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"

namespace Control_File::Writer {

namespace {

// The separating "!" belongs to the VARY line; a FIX line alone is written without one. The Laue
// block does not use this helper, since it also closes its FIX line with a "!".
void Write_Vary_Fix(Context& c, int p) {
  const Pattern_Record& r = c.pat(p);
  if (r.Vary_Flag) {
    c.Line("!");
    c.Line(Trim_Right(r.Vary_Line));
  }
  if (r.Fix_Flag) c.Line(Trim_Right(r.Fix_Line));
}

void Write_Wavelength_Block(Context& c, int p) {
  const Pattern_Record& r = c.pat(p);
  // The reader keeps the signs apart: a negative ratio asks for widths of
  // the second wavelength, a negative muR for Lobanov's cylinder correction.
  const float ratio = r.Lambda2_UVW == 1 ? -std::fabs(r.Ratio[2]) : r.Ratio[2];
  // Taking the absolute value first makes the written sign depend on the flag alone: with the
  // Lobanov correction a stored muR of 0.5 or -0.5 is written as -0.5, never turned positive by a
  // second negation.
  const float mur =
      r.Iabscor == Absorption_Correction::Cylinder_Lobanov ? -std::fabs(r.muR) : r.muR;
  c.Put("(A,A,I2)", "! Lambda1  Lambda2    Ratio",
        "    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR -> Patt#", p);
  c.Put("(2F9.6,F9.5,F9.3,3F8.4,F8.2,1X,F9.4,F8.4)", r.Lambda1, r.Lambda2, ratio, r.Bkpos, r.Wdt,
        r.Cthm, mur, r.AsyLim, r.Rpolarz, r.muR_2nd);
  Write_Vary_Fix(c, p);
  c.Line("!");
}

// Serves both time-of-flight and energy patterns. Iabscor has a field of its own here, whereas the
// wavelength block conveys the Lobanov choice through the sign of muR.
void Write_Flight_Block(Context& c, int p) {
  const Pattern_Record& r = c.pat(p);
  c.Put("(A,I3)", "!  Bkpos        Wdt    Iabscor for Pattern#", p);
  c.Put("(F12.3,F8.2,I6)", r.Bkpos, r.Wdt, r.Iabscor);
  Write_Vary_Fix(c, p);
}

// Values of consecutive global slots, six to a line.
void Slot_Lines(Context& c, int p, int first, int lines) {
  const auto& v = c.pat(p).GLB_Value;
  for (int l = 0; l < lines; ++l) {
    // Line l starts at slot first + 6 * l, so first 41 with 10 lines covers slots 41 to 100. The
    // caller must keep first + 6 * lines - 1 within GLB_Value.
    const int s = first + 6 * l;
    c.Put("(6F12.5)", v[s], v[s + 1], v[s + 2], v[s + 3], v[s + 4], v[s + 5]);
  }
}

// The parts follow in a fixed order: the set line, the intensity files, VARY and FIX, then
// spectrum, absorption and detector. The three model codes on the set line announce which of the
// later parts are present.
void Write_Laue_Block(Context& c, int p) {
  const Pattern_Record& r = c.pat(p);
  const auto& v = r.GLB_Value;
  const auto& code = r.GLB_Code;
  // Just the heading text depends on this test; the line of values below has the same layout in
  // both cases.
  if (r.Inc_Spect == Spectrum_Model::None && r.Abs_Model == Absorption_Model::None &&
      r.Det_Eff == Efficiency_Model::None) {
    c.Line("!   Information about Monochromatic multiphasic single crystals");
    c.Line(
        "! SXtal_Sets  Inc_Spect. Abs_Model  Det_Eff  SinTheta/L(min)   SinTheta/L(max)    "
        "Delta(SinT/Lamb)");
  } else {
    c.Line("!   Information about Laue patterns");
    c.Line(
        "! Laue_Sets   Inc_Spect. Abs_Model  Det_Eff  SinTheta/L(min)   SinTheta/L(max)    "
        "Delta(SinT/Lamb)");
  }
  c.Put("(4I10,3F17.5)", r.Laue_Sets, r.Inc_Spect, r.Abs_Model, r.Det_Eff, r.Thmin, r.Thmax,
        r.Delta_Stl);
  c.Line("!   List of Intensity files:");
  for (const std::string& name : r.Intensity_Files) c.Line("     " + std::string(Trim_Right(name)));
  if (r.Vary_Flag) {
    c.Line("!");
    c.Line(Trim_Right(r.Vary_Line));
  }
  if (r.Fix_Flag) {
    c.Line(Trim_Right(r.Fix_Line));
    c.Line("!");
  }
  // The two named models must be tested before the general branch, because that branch takes
  // Inc_Spect itself as the number of histogram points.
  if (r.Inc_Spect == Spectrum_Model::Chebyshev) {
    c.Line("!");
    c.Line("! Chebychev coefficients for modelling the incident spectrum (up to 60 values) ");
    c.Line("! Codes are hidden, for refining use: VARY flux_n (max: VARY flux_60)");
    c.Line("!   Lambda_min     Lambda_max    Lambda_norm");
    c.Put("(3F15.5)", r.Lambda_min, r.Lambda_max, r.Lambda_norm);
    c.Line("!");
    // Ten lines of six give the 60 coefficients that the heading promises, from slots 41 to 100.
    // Their refinement codes are not written.
    Slot_Lines(c, p, 41, 10);
  } else if (r.Inc_Spect == Spectrum_Model::Histogram_File) {
    c.Line("! The incident spectrum is fixed and stored in the file below");
    c.Line("W_HISTOGRAM  " + std::string(Trim_Right(r.Histogram_File)));
    c.Line("!");
  } else if (r.Inc_Spect != Spectrum_Model::None) {
    c.Line("!");
    c.Line("! Histogram coefficients for interpolating the incident spectrum ");
    c.Line("!    Wavelength         Flux             Code");
    // The clamp gives no lines for a negative Inc_Spect and stops at Max_Histogram_Points. Each
    // line joins the wavelength from Bkg_Position with the flux and code held under one and the
    // same global slot.
    for (int k = 1; k <= std::clamp(r.Inc_Spect, 0, Max_Histogram_Points); ++k)
      c.Put("(2F15.5,F15.2)", r.Bkg_Position[k], v[Data_Model::Global_Slot::Flux(k)],
            code[Data_Model::Global_Slot::Flux(k)]);
  }
  if (r.Abs_Model == Absorption_Model::Exponential_Chebyshev) {
    c.Line("!");
    c.Line("! Coefficients for modelling the absorption correction");
    c.Line("! A, B, C, D coefficients (exponential) and codes");
    c.Put("(4F12.5)", v[Data_Model::Global_Slot::Absorption(1)],
          v[Data_Model::Global_Slot::Absorption(2)], v[Data_Model::Global_Slot::Absorption(3)],
          v[Data_Model::Global_Slot::Absorption(4)]);
    // The codes use the same slots as the values in the line above, so both lines must list them
    // in the same order.
    c.Put("(4F12.2)", code[Data_Model::Global_Slot::Absorption(1)],
          code[Data_Model::Global_Slot::Absorption(2)],
          code[Data_Model::Global_Slot::Absorption(3)],
          code[Data_Model::Global_Slot::Absorption(4)]);
    c.Line("! Absorption Chebychev coefficients for horizontal variable ");
    c.Line("! Codes are hidden, for refining use: VARY abs_n (max: VARY abs_12)");
    // Two lines of six write slots 17 to 28 for the horizontal variable; the vertical one follows
    // in slots 29 to 40, directly before the first Chebyshev spectrum slot, 41.
    Slot_Lines(c, p, 17, 2);
    c.Line("! Absorption Chebychev coefficients for vertical variable ");
    Slot_Lines(c, p, 29, 2);
    c.Line("!");
  } else if (r.Abs_Model == Absorption_Model::Pseudo_Spherical) {
    c.Line("!");
    c.Line("! Absorption Coefficients for pseudo-spherical correction ");
    c.Put("(6F12.5)", v[Data_Model::Global_Slot::Absorption(1)],
          v[Data_Model::Global_Slot::Absorption(2)], v[Data_Model::Global_Slot::Absorption(3)],
          v[Data_Model::Global_Slot::Absorption(4)], v[Data_Model::Global_Slot::Absorption(5)],
          v[Data_Model::Global_Slot::Absorption(6)]);
    // This model has six coefficients with six codes, against four of each for the exponential
    // model, and no Chebyshev lines after them.
    c.Put(
        "(6F12.2)", code[Data_Model::Global_Slot::Absorption(1)],
        code[Data_Model::Global_Slot::Absorption(2)], code[Data_Model::Global_Slot::Absorption(3)],
        code[Data_Model::Global_Slot::Absorption(4)], code[Data_Model::Global_Slot::Absorption(5)],
        code[Data_Model::Global_Slot::Absorption(6)]);
  }
  if (r.Det_Eff == Efficiency_Model::Twelve_Coefficients) {
    c.Line("!");
    c.Line("! Detector Efficiency correction coefficients ... (codes hidden, use VARY eff_n)");
    // The remark on the first coefficient is for X-ray jobs alone; the twelve values from slots 1
    // to 12 are written the same way for other jobs.
    if (r.JOBTYP == Job_Type::Xray || r.JOBTYP == Job_Type::Xray_Calculation)
      c.Line("! The First coefficient is the synchrotron polarisation: rho ");
    Slot_Lines(c, p, 1, 2);
  }
}

// In the single layout the cycle controls and the pattern's range share one line. With several
// patterns the controls are written once, followed by a range line for each pattern that has one.
void Write_Cycles(Context& c) {
  const Global_Control& g = c.g();
  constexpr std::string_view Cycles = "!NCY  Eps  R_at  R_an  R_pr  R_gl";
  if (c.single) {
    const Pattern_Record& r = c.pat(1);
    switch (r.IXUNIT) {
      case X_Unit::Two_Theta:
        c.Put("(A,A)", Cycles, "     Thmin       Step       Thmax    PSD    Sent0");
        c.Put("(I3,1X,5(F5.2,1X),f11.4,f11.6,f11.4,2F8.3)", g.NCY, g.Eps, g.R_at, g.R_an, g.R_pr,
              g.R_gl, r.Thmin, r.Step, r.Thmax, r.PSD, r.Sent0);
        break;
      case X_Unit::Time_Of_Flight:
        c.Put("(A,A)", Cycles, "    TOF-min      <Step>       TOF-max ");
        // Flight times need more room than angles: 100000.0000 takes 11 characters, which would
        // fill an F11.4 field whole but leaves a blank in F12.4. A value that fills its field can
        // run into the one before it.
        c.Put("(I3,1X,5(F5.2,1X),3f12.4)", g.NCY, g.Eps, g.R_at, g.R_an, g.R_pr, g.R_gl, r.Thmin,
              r.Step, r.Thmax);
        break;
      case X_Unit::Energy:
        c.Put("(A,A)", Cycles, "      Emin       <Step>       Emax    ");
        c.Put("(I3,1X,5(F5.2,1X),f11.4,f11.6,f11.4)", g.NCY, g.Eps, g.R_at, g.R_an, g.R_pr, g.R_gl,
              r.Thmin, r.Step, r.Thmax);
        break;
      // No range is written here, since the Laue block has already given Thmin and Thmax of such a
      // pattern as its SinTheta/L limits.
      case X_Unit::Integrated_Intensities:
        c.Line(Cycles);
        c.Put("(I3,1X,5(F5.2,1X),3f12.4)", g.NCY, g.Eps, g.R_at, g.R_an, g.R_pr, g.R_gl);
        break;
      default:
        break;
    }
  } else {
    c.Line(Cycles);
    c.Put("(I3,1X,5(F5.2,1X))", g.NCY, g.Eps, g.R_at, g.R_an, g.R_pr, g.R_gl);
    for (int p = 1; p <= c.npatt; ++p) {
      const Pattern_Record& r = c.pat(p);
      // Patterns with Int_Flag set have no range line. One of integrated intensities without the
      // flag gets none either, as it matches none of the three units below.
      if (r.Int_Flag) continue;
      if (r.IXUNIT == X_Unit::Time_Of_Flight) {
        c.Put("(A,I2)", "!    TOF-min      <Step>       TOF-max  -> Patt#:", p);
        c.Put("(3F12.4)", r.Thmin, r.Step, r.Thmax);
      } else if (r.IXUNIT == X_Unit::Two_Theta) {
        // The range lines carry the pattern number in their comment, because skipped patterns make
        // the position in the list differ from the number.
        c.Put("(A,I2)", "!     Thmin       Step       Thmax    PSD    Sent0  -> Patt#:", p);
        c.Put("(F11.4,F11.6,F11.4,2F8.3)", r.Thmin, r.Step, r.Thmax, r.PSD, r.Sent0);
      } else if (r.IXUNIT == X_Unit::Energy) {
        c.Put("(A,I2)", "!      Emin      <Step>       Emax    -> Patt#:", p);
        c.Put("(F11.4,F11.6,F11.4,2F8.3)", r.Thmin, r.Step, r.Thmax);
      }
    }
  }
  c.Line("!");
}

}  // namespace

// Writes at most one block per pattern, chosen by its unit, then the cycles once for the whole
// file.
void Write_Instrument_Blocks(Context& c) {
  const int cry = c.g().ICRYG;
  for (int p = 1; p <= c.npatt; ++p) {
    const Pattern_Record& r = c.pat(p);
    if (r.Int_Flag && r.IXUNIT != X_Unit::Integrated_Intensities) continue;
    // This test comes before the one on ICRYG, so integrated-intensity patterns still get their
    // block when ICRYG is not zero, while the others are passed over.
    if (r.IXUNIT == X_Unit::Integrated_Intensities)
      Write_Laue_Block(c, p);
    else if (cry != 0)
      continue;
    else if (r.IXUNIT == X_Unit::Time_Of_Flight || r.IXUNIT == X_Unit::Energy)
      Write_Flight_Block(c, p);
    else
      Write_Wavelength_Block(c, p);
  }
  // Has to follow the loop, as the cycles and ranges come after the instrument lines of all
  // patterns; it also writes the "!" that closes this part of the file.
  Write_Cycles(c);
}

}  // namespace Control_File::Writer
