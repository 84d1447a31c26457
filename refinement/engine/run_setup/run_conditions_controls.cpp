// Instrument and refinement controls: the data-format, wavelength,
// monochromator and absorption lines of each pattern, the number of cycles,
// relaxation factors and convergence limit, the low-angle scale line, the
// background points and excluded regions, the supplied scattering factors
// (with the electron-diffraction and interpolation-table lines), the
// resolution reports and the number of refined parameters.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>

#include "engine/data_model/calculation_records.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/run_services/run_observer.h"
#include "engine/run_setup/run_conditions.h"
#include "engine/structure_factors/structure_factors.h"
#include "run_conditions_internal.h"
#include "scattering_tables/orbx_element_data.h"
#include "text_math/orbx_text.h"

namespace Run_Setup {

using namespace Internal;
using Data_Model::Pattern;
using Data_Model::Pattern_Record;
using Data_Model::Scat_Entry_Record;

namespace {

// Codes without an entry here are reported as invalid by Write_Data_Format. The views point to
// string literals, so they stay valid for the whole run.
const std::map<int, std::string_view> Format_Lines = {
    {1, " => Data in QA7,QC9 format for pattern:"},
    {2, " => Data in QB3 format (step 0.2 in 2theta) for pattern:"},
    {3, " => Data in QB3,QN5 format for pattern:"},
    {4, " => Data in BNBL(Synchrotron) format for pattern:"},
    {5, " => Data in GENERAL FORMAT for TWO AXIS instrument for pattern:"},
    {6, " => Data in QA7,QC9 format as prepared by QA7(QC9)SUM for pattern:"},
    {7, " => Data in QF,QN5L format for pattern:"},
    {8, " => Data in DMC format at Wurenlingen for pattern:"},
    {9, " => UXD data from Socabim Eva-2 Software for pattern:"},
    {10, " => X-Y type of data: 2theta/TOF/E(Kev) Intens sigma for pattern:"},
    {11, " => Variable time data collection (format as LHPM) for pattern:"},
    {12, " => Data read from GSAS file for pattern:"}};

// The free format is tested before the table, so its code needs no entry there. An unknown code
// gives one line through Sum and nothing more: the set-up goes on.
void Write_Data_Format(const Pattern_Record& r, int p) {
  if (r.INSTR == Data_Model::Data_Format::Free_Format) {
    Both("(/,a,i3)", " => Data supplied in free format for pattern:", p);
  } else if (const auto it = Format_Lines.find(r.INSTR); it != Format_Lines.end()) {
    Both("(/,a,i3)", it->second, p);
  } else {
    Sum("(/,a,i3)", " => Invalid instr parameter for pattern:", p);
  }
}

// Called only for patterns whose IXUNIT is not above Two_Theta; the others get a single absorption
// line instead.
void Write_Wavelength_Block(const Pattern_Record& r) {
  Both("(a,2f8.5)", " => Wavelengths: ", r.Lambda1, r.Lambda2);
  Out("(a,f8.4)", " => Alpha2/Alpha1 ratio: ", r.Ratio[2]);
  if (r.Lambda2_UVW == 1) Out_Line(" => Different U,V,W parameters for Lambda(2) will be read");
  if (r.INSTR == Data_Model::Data_Format::Synchrotron_Scan)
    Both("(a,f8.4,/,a,f8.4)", " => Cos(Monochromator angle)= ", r.Cthm,
         " => Polarization= ", r.Rpolarz);
  else
    Both("(a,f8.4)", " => Cos(Monochromator angle)= ", r.Cthm);
  Out("(a,f8.3,a)", " => Asymmetry correction for angles lower than ", r.AsyLim, " degrees");
  Both("(a,2f8.4)", " => Absorption correction (AC), muR-eff = ", r.muR, r.muR_2nd);
  // A muR of 1e-6 or less counts as no absorption, and the geometry is then not named. The second
  // value, muR_2nd, plays no part in this test.
  if (r.muR > 1e-6f) {
    if (r.Iabscor == Data_Model::Absorption_Correction::Transmission)
      Both_Lines(" => AC : Transmission geometry (STOE)");
    if (r.Iabscor == Data_Model::Absorption_Correction::Cylinder_Hewat)
      Both_Lines(" => AC : Cylinder Debye-Scherrer (Hewat formula)");
    if (r.Iabscor == Data_Model::Absorption_Correction::Cylinder_Lobanov)
      Both_Lines(" => AC : Cylinder Debye-Scherrer (Lobanov & alte da Veiga formula)");
  }
}

// The line needs all the conditions together: no integrated intensities, a positive Sent0, one of
// the three listed geometries and Xray_Flag 1. It only reports; nothing in the record changes.
void Write_Low_Angle_Line(const Pattern_Record& r) {
  if (!r.Int_Flag && r.Sent0 > 0.0f &&
      (r.ILOR == Data_Model::Lorentz_Geometry::Bragg_Brentano ||
       r.ILOR == Data_Model::Lorentz_Geometry::Synchrotron ||
       r.ILOR == Data_Model::Lorentz_Geometry::No_Correction) &&
      r.Xray_Flag == 1)
    Out("(a,f8.2)",
        " => Low angle scale factor multiplied by sin(theta)/sin(t0), where t0=", r.Sent0);
}

// Heights of interpolation points inside excluded regions are not refined.
// Only the interpolation kinds have points: the analytic kinds keep their
// coefficients in the same slots, which a region must not fix.
void Write_Background_Points(Data_Model::Engine_Records& R, Pattern_Record& r, int p) {
  // Two forms of the kind are used below: nba carries the sign, which tells interpolation from the
  // analytic series, while NBCKGD gives the number of points.
  const int nba = Nba(R, p);
  // The cap keeps the loops inside the point tables, whatever number the control file gave.
  const int n = std::min(r.NBCKGD, Data_Model::IBACP);
  // Linear interpolation with 2 to 5 points is not listed here, but its points can still be fixed
  // by the regions below. The third column shows the codes as they stand before any region sets
  // one to zero.
  if (r.NBCKGD >= 6) {
    Out_Line(" => Background ==> ");
    Out_Line("    Position   Intensity");
    for (int k = 1; k <= n; ++k)
      Out("(3f12.2)", r.Bkg_Position[k], r.GLB_Value[Data_Model::Global_Slot::Bkg_Point(k)],
          r.GLB_Code[Data_Model::Global_Slot::Bkg_Point(k)]);
    Out_Line(" ");
  }
  if (r.NEXCRG <= 0) return;
  const int regions = std::min(r.NEXCRG, Data_Model::IEXCL);
  // These ranges match the linear (2 or more) and spline (-6 or less) branches of
  // Compute_Background; a change to the kinds there has to be made here too.
  const bool has_points = nba >= 2 || nba <= -6;
  for (int e = 1; e <= regions; ++e) {
    if (!r.Bkg_Refined || n < 1 || !has_points) continue;
    for (int k = 1; k <= n; ++k) {
      const float x = r.Bkg_Position[k];
      // Both ends belong to the region: with a region from 20 to 30, points at 20.0 and at 30.0
      // are fixed as well. A point lying in two overlapping regions is reported once for each.
      if (x >= r.Excl_Low[e] && x <= r.Excl_High[e]) {
        // A zero code takes the height out of the refinement; its value stays and still shapes the
        // interpolated background.
        r.GLB_Code[Data_Model::Global_Slot::Bkg_Point(k)] = 0.0f;
        Out("(a,f12.2,a,f12.2)", " => Background height fixed to",
            r.GLB_Value[Data_Model::Global_Slot::Bkg_Point(k)],
            " at point (in excluded region): ", x);
      }
    }
  }
  Out("(/,a,i3)", " => Excluded regions for Pattern#", p);
  Out_Line("    From     to");
  for (int e = 1; e <= regions; ++e) Out("(2f12.4)", r.Excl_Low[e], r.Excl_High[e]);
}

// The coefficients of entry j of pattern i from the X-ray form-factor
// table, by its label.
void Xray_Scattering_Lookup(Data_Model::Engine_Records& R, int j, int i) {
  // A reference, not a copy: the upper-case name and the coefficients stay in the pattern's
  // record, where the listing and Enter_Additional_Species read them afterwards.
  Scat_Entry_Record& e = Pattern(R, i).Scat_Entry[j];
  e.Name = ORBX_Text::Upper_Case_Copy(e.Name);
  const int row = ORBX_Element_Data::Xray_Formfactor_Row_Of(e.Name);
  // Rows count from 1, and 0 means that the label is not in the table.
  if (row == 0) {
    const std::string line = " => Scattering coefficients not found for: " + e.Name;
    Out_Line(line);
    Run_Services::Observer().Screen(line);
    // Control must not come back from here: with row 0 the index row - 1 below would wrap round to
    // a huge value.
    Stop(" Some scattering coefficients NOT FOUND");
  }
  const auto& t = ORBX_Element_Data::Xray_Formfactor_Table[static_cast<std::size_t>(row - 1)];
  // Coefficients counts from 1 and the table from 0: A goes to 1..4, B to 5..8 and C to 9. For k =
  // 2, A[2] lands in 3 and B[2] in 7.
  for (int k = 0; k < 4; ++k) {
    e.Coefficients[1 + k] = t.A[static_cast<std::size_t>(k)];
    e.Coefficients[5 + k] = t.B[static_cast<std::size_t>(k)];
  }
  e.Coefficients[9] = t.C;
}

void Write_Interpolation_Tables(const Pattern_Record& r, int n) {
  Out("(/,a,/)", "     *(Tables for Linear Interpolation)*");
  for (int j = 1; j <= n; ++j) {
    const Scat_Entry_Record& e = r.Scat_Entry[j];
    Out("(' => For ',a,' Dfp=',f10.6,' Dfpp=',f10.6,/,' =>  R*=1000/d       F(R*)   ',/)",
        ORBX_Kit::Padded_To_Width(e.Name, Scat_Entry_Record::Name_Width), e.Values[1], e.Values[2]);
    // The count is held to the table size before it is used as a loop limit; an entry with no
    // points gets its heading only.
    const int points = std::clamp(e.Point_Count, 0, Data_Model::Max_Scat_Table_Points);
    for (int k = 1; k <= points; ++k) Out("(4x,f10.5,4x,f10.5)", e.Table_X[k], e.Table_Y[k]);
    Out_Line(" ");
  }
}

void Write_Scattering_Factors(Data_Model::Engine_Records& R, int p) {
  Pattern_Record& r = Pattern(R, p);
  // The size of NSCAT is the number of entries; its sign, tested further down, says whether they
  // are interpolation tables (negative) or coefficients.
  const int n = std::min(std::abs(r.NSCAT), Data_Model::N_SPE);
  const int job = std::abs(r.JOBTYP);
  for (int j = 1; j <= n; ++j) {
    Scat_Entry_Record& e = r.Scat_Entry[j];
    // Labels of kind 0 become lower case unless the job is a neutron one, whereas the lookup below
    // turns those of kind 2 into upper case. The species table later receives them in this form.
    if (job != Data_Model::Job_Type::Neutron && job != Data_Model::Job_Type::Neutron_Calculation &&
        e.Kind == 0)
      e.Name = ORBX_Text::Lower_Case_Copy(e.Name);
    if (e.Kind == 2) Xray_Scattering_Lookup(R, j, p);
  }
  int kinds = 0;
  // A sum other than zero means that some entry has a kind of its own, which is enough to list
  // form factors even for a neutron pattern.
  for (int j = 1; j <= n; ++j) kinds += r.Scat_Entry[j].Kind;
  const auto label = [](const Scat_Entry_Record& e) {
    return ORBX_Kit::Padded_To_Width(e.Name, Scat_Entry_Record::Name_Width);
  };
  if (r.JOBTYP == Data_Model::Job_Type::Xray ||
      r.JOBTYP == Data_Model::Job_Type::Xray_Calculation || kinds != 0 ||
      job == Data_Model::Job_Type::Electron) {
    Out_Line(" => Scattering factors ==>");
    // Tables are listed and the routine ends here, so the electron step below, which clears the
    // Values, is not reached for them.
    if (r.NSCAT < 0) {
      Write_Interpolation_Tables(r, n);
      return;
    }
    if (job == Data_Model::Job_Type::Electron) {
      Out_Line(
          " => Electron diffraction, scattering factors calculated using the Mott formula "
          "fe=(Z-fx(s))/s^2");
      Out_Line(
          "    The coefficients below correspond to the calculation of fx(s)= "
          "Sum{a(i)exp(-b(i)*s^2)}+c  ");
      // Clearing the two dispersion terms changes the record itself: the lines below print zeros,
      // and Enter_Additional_Species then copies zeros into the species.
      for (int j = 1; j <= n; ++j) r.Scat_Entry[j].Values = {};
    }
    for (int j = 1; j <= n; ++j) {
      const Scat_Entry_Record& e = r.Scat_Entry[j];
      Out("(a,a,a,f10.6,a,f10.6)", " -> For ", label(e), " Dfp=", e.Values[1],
          " Dfpp=", e.Values[2]);
      std::array<float, Data_Model::Scat_Coefficients> c{};
      for (int k = 1; k <= Data_Model::Scat_Coefficients; ++k) c[k - 1] = e.Coefficients[k];
      Out("(a,9f10.6)", "    Coefficients: ", c);
    }
    return;
  }
  Out_Line(" => Scattering lengths (real & imaginary parts) ==>");
  for (int j = 1; j <= n; ++j) {
    Scat_Entry_Record& e = r.Scat_Entry[j];
    Out("(a,a,1x,2f10.6)", "    For ", label(e), e.Values[1], e.Values[2]);
    // Reached only when the kinds sum to zero. The entry is described by its two lengths alone, so
    // coefficients left in the record are cleared before the species table copies them.
    e.Coefficients = {};
  }
}

// The supplied scattering factors, as the listing leaves them, become the
// first species of the pattern: an atom whose type is one of their labels
// takes their terms, coefficients or interpolation table, not the internal
// tables'.
void Enter_Additional_Species(Data_Model::Engine_Records& R, int p) {
  Pattern_Record& r = Pattern(R, p);
  Data_Model::Species_Table_Record& sp = r.Species;
  const int n = std::min(std::abs(r.NSCAT), Data_Model::N_SPE);
  for (int j = 1; j <= n; ++j) {
    const Scat_Entry_Record& e = r.Scat_Entry[j];
    sp.Label[j].Set(e.Name);
    sp.Real_Part[j] = e.Values[1];
    sp.Imag_Part[j] = e.Values[2];
    sp.Type_Code[j] = e.Kind;
    // The whole column is cleared first, because a table or the set of coefficients may fill only
    // its front and older values would remain behind it.
    for (int k = 1; k <= Data_Model::N_FORM; ++k) sp.Coefficients(k, j) = 0.0f;
    sp.Table_Points[j] = 0;
    // Kind 2 is tested before the sign of NSCAT, so such an entry takes the X-ray coefficients
    // even when the others are interpolation tables.
    if (e.Kind == 2) {
      // f(0) and Z with the coefficients: the Mott formula needs Z.
      Structure_Factors::Xray_Scattering_Lookup(R, j, p);
    } else if (r.NSCAT < 0) {
      const int points = std::clamp(e.Point_Count, 0, Data_Model::Max_Scat_Table_Points);
      // Table_Points tells the two uses of the Coefficients column apart: above 0 it holds that
      // many ordinates, at 0 it holds form-factor coefficients. With 3 points, rows 1 to 3 hold
      // Table_Y and the abscissae stand in Table_Abscissa.
      sp.Table_Points[j] = points;
      for (int k = 1; k <= points; ++k) {
        sp.Table_Abscissa(k, j) = e.Table_X[k];
        sp.Coefficients(k, j) = e.Table_Y[k];
      }
    } else {
      for (int k = 1; k <= Data_Model::Scat_Coefficients; ++k)
        sp.Coefficients(k, j) = e.Coefficients[k];
    }
  }
}

void Write_Relaxation_Factors(const Data_Model::Global_Control& g) {
  Out("(a,a,f5.2)", " => Relaxation factors ==>", "    for coordinates: ", g.R_at);
  Out("(a,f5.2)", " => for anisotropic temperature factors: ", g.R_an);
  // Profile and lattice factors are listed only for a pattern refinement; other run kinds end
  // here.
  if (g.ICRYG != Data_Model::Run_Kind::Pattern_Refinement) return;
  Out("(a,f5.2)", " => for halfwidth/strain/size parameters: ", g.R_pr);
  Out("(a,f5.2)", " => for lattice constants and propagation vectors: ", g.R_gl);
}

}  // namespace

void Write_Instrument_Controls(Data_Model::Engine_Records& R) {
  Data_Model::Global_Control& g = Data_Model::Global(R);
  if (g.ICRYG == Data_Model::Run_Kind::Pattern_Refinement) {
    for (int p = 1; p <= Patterns(); ++p) {
      Pattern_Record& r = Pattern(R, p);
      if (r.Int_Flag) continue;
      Write_Data_Format(r, p);
      // With a single phase the merged list is switched off in the record itself, before the test
      // below, so later readers of LST3 see 0 too.
      if (g.NPHASE == 1) r.LST3 = 0;
      if (r.LST3 != 0) Out_Line(" => Print merged reflection list");
      if (r.LST2 == Data_Model::Cycle_Output::Corrected_Points)
        Out_Line(" => Print corrected data");
      if (r.LST2 == Data_Model::Cycle_Output::Plot) Out_Line(" => Plot pattern at each cycle");
      if (r.IANALY == 1) Sum_Line(" => Analysis of refinement at the end");
      if (r.IXUNIT > Data_Model::X_Unit::Two_Theta)
        Both("(a,i2)", " => Absorption correction type:", r.Iabscor);
      else
        Write_Wavelength_Block(r);
      Both("(a,f8.2)", " => Base of peaks: 2.0*HW*", r.Wdt);
    }
  }
  // NCY belongs to the whole run: one calculation pattern is enough to cut it for all. With 20
  // cycles asked for and two patterns, one of them a calculation, NCY becomes 1. This has to come
  // before the number of cycles is listed.
  for (int p = 1; p <= Patterns(); ++p) {
    const int job = std::abs(Pattern(R, p).JOBTYP);
    if (job == Data_Model::Job_Type::Xray_Calculation ||
        job == Data_Model::Job_Type::Neutron_Calculation || job > 4 ||
        g.ICRYG >= Data_Model::Run_Kind::Monte_Carlo)
      g.NCY = 1;
  }
  Out("(/,a,i4)", " => Number of cycles: ", g.NCY);
  Write_Relaxation_Factors(g);
  if (g.ICRYG < Data_Model::Run_Kind::Monte_Carlo)
    Out("(a,f6.1)", " => EPS-value for convergence: ", g.Eps);
  for (int p = 1; p <= Patterns(); ++p) Write_Low_Angle_Line(Pattern(R, p));
  if (g.ICRYG == Data_Model::Run_Kind::Pattern_Refinement)
    for (int p = 1; p <= Patterns(); ++p)
      if (!Pattern(R, p).Int_Flag) Write_Background_Points(R, Pattern(R, p), p);
  for (int p = 1; p <= Patterns(); ++p)
    if (Pattern(R, p).NSCAT != 0) {
      // The order matters: this call looks up coefficients, changes the case of labels and clears
      // unused terms, and the next one copies the entries as they then stand.
      Write_Scattering_Factors(R, p);
      Enter_Additional_Species(R, p);
    }
  Internal::Write_Resolution_Reports(R);
  Out("(a,i5)", " => Number of Least-Squares parameters varied: ", g.NREF_Count);
}

void Write_Instrument_Controls() { Write_Instrument_Controls(Data_Model::Records()); }


}  // namespace Run_Setup
