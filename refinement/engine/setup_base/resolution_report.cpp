// Resolution_Report: the listing block of a pattern's resolution data.
#include <string>
#include <string_view>

#include "engine/data_model/engine_codes.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/reflection_records.h"
#include "engine/run_services/listing_records.h"
#include "engine/setup_base/resolution_file.h"

namespace Resolution_File {

namespace {

using Data_Model::Resolution_Record;

using Run_Services::Listing;

// Writes the listing block of a pattern's instrumental resolution, choosing the layout from the
// resolution kind and the pattern's unit. Resolution_Report prints the common heading and hands
// over to the table, time-of-flight or analytic writer; Energy_Header serves both the table and
// the analytic one. The work is not purely output: on the time-of-flight path, Tof_Tables sets to
// zero the coefficients that a look-up table replaces, in the pattern's own record.
void Energy_Header(const Listing& out, const Resolution_Record& r, bool table_kind) {
  out.Line(" => The resolution function is for Energy Dispersive mode");
  // One text and one real per record: the text after a value starts a
  // record of its own in the table kinds, and shares it otherwise.
  const std::string_view f = table_kind ? "(a,f10.5)" : "(a,f10.5,a)";
  out.Out(f, " =>    Zero-inst: ", r.Zero_i, " |");
  out.Out(f, " =>    StE1-inst: ", r.Dtt1_i,
          table_kind ? "  > En(k)= Zero-inst + StE1-inst * S + StE2-inst * S^2"
                     : "  > En = Zero-inst + StE1_inst * S + StE2_inst * S^2");
  out.Out(f, " =>    StE2-inst: ", r.Dtt2_i, " |");
}

// Serves the width tables against 2theta or energy. The energy calibration is printed first when
// the pattern is in energy, because the table itself has the same form in both units.
void Table_Kinds(const Listing& out, const Data_Model::Pattern_Record& pat) {
  const Resolution_Record& r = pat.Resolution;
  if (pat.IXUNIT == Data_Model::X_Unit::Energy) Energy_Header(out, r, true);
  out.Empty();
  if (pat.IRESO == Data_Model::Resolution_Kind::Width_Asymmetry_Table) {
    out.Line("   2-Theta/Energy    Gaussian-HW   Lorentzian-HW      S_L(ins)    D_L(ins)");
    out.Empty();
    // The look-up arrays are read from 1 to Lut_Count; a count of zero leaves the heading without
    // rows.
    for (int i = 1; i <= r.Lut_Count; ++i)
      out.Out("(f12.4,'  ',4('  ',f12.6))", r.Lut_X[i], r.Lut_Gauss[i], r.Lut_Lorentz[i],
              r.Lut_SL[i], r.Lut_DL[i]);
  } else {
    out.Line("   2-Theta/Energy    Gaussian-HW   Lorentzian-HW");
    out.Empty();
    for (int i = 1; i <= r.Lut_Count; ++i)
      out.Out("(f12.4,'    ',f12.6,'   ',f12.6)", r.Lut_X[i], r.Lut_Gauss[i], r.Lut_Lorentz[i]);
  }
  out.Line(" ");
}

// A two-column table of the time-of-flight kind against d, and the
// coefficients that it replaces.
template <class Column>
void D_Spacing_Table(const Listing& out, const Resolution_Record& r, std::string_view what,
                     std::string_view header, const Column& y1, const Column& y2,
                     std::string_view zeroed, std::string_view names) {
  out.Empty();
  out.Line("      Variation of " + std::string(what) + " parameters with d-spacing:");
  out.Line(header);
  for (int i = 1; i <= r.Lut_Count; ++i) out.Out("(f19.5,2('  ',f14.6))", r.Lut_X[i], y1[i], y2[i]);
  out.Line(" ");
  // The function only reports the zeroing. The caller must have cleared the coefficients named in
  // `zeroed` before calling, or the listing would be untrue.
  out.Line("  The instrumental coefficients: " + std::string(zeroed) + " have been put to zero! ");
  out.Line("  The calculation of the instrumental " + std::string(names) +
           " are done by interpolating the above  values for each reflection");
}

// The table step of kind 5: the coefficients that a table replaces become 0.
void Tof_Tables(const Listing& out, Resolution_Record& r) {
  // The case of both tables has to be tested first, since either single test below would also
  // accept it and would clear and print only half of the data.
  if (r.AlfBet_Table && r.SigGam_Table) {
    // Writes through the reference into the pattern's record, so the change outlasts the report.
    // Leaving out the call would leave the coefficients at their earlier values alongside the
    // table.
    r.Sig2_i = r.Sig1_i = r.Sig0_i = r.Gamma2_i = r.Gamma1_i = r.Gamma0_i = 0.0f;
    r.Alpha0_i = r.Beta0_i = r.Alpha1_i = r.Beta1_i = 0.0f;
    out.Empty();
    out.Line("      Variation of sigma, gamma, alpha, beta and shift parameters with d-spacing:");
    out.Line(
        "          d-spacing           Sigma          Gamma           Alpha           Beta       "
        "Shift(us)");
    // Only this combined layout prints the shift column; the two-column tables have no place for
    // it.
    for (int i = 1; i <= r.Lut_Count; ++i)
      out.Out("(f19.5,5('  ',f14.6))", r.Lut_X[i], r.Lut_Gauss[i], r.Lut_Lorentz[i], r.Lut_Alpha[i],
              r.Lut_Beta[i], r.Lut_Shift[i]);
    out.Line(" ");
    out.Line(
        "  The instrumental coefficients: sig_i,gamma_i, alpha_i and beta_i have been put to "
        "zero! ");
    out.Line(
        "  The calculation of the instrumental parameters are done by interpolating the above  "
        "values for each reflection");
  } else if (r.AlfBet_Table) {
    // Only the decay coefficients are cleared here. Sigma and gamma have no table in this case and
    // keep their values.
    r.Alpha0_i = r.Beta0_i = r.Alpha1_i = r.Beta1_i = 0.0f;
    D_Spacing_Table(out, r, "alpha and beta decay",
                    "          d-spacing          Alpha            Beta", r.Lut_Alpha, r.Lut_Beta,
                    "Alfa0_i, Beta0_i, Alfa1_i & Beta1_i", "Alpha and Beta");
  } else if (r.SigGam_Table) {
    r.Sig2_i = r.Sig1_i = r.Sig0_i = r.Gamma2_i = r.Gamma1_i = r.Gamma0_i = 0.0f;
    D_Spacing_Table(out, r, "Sigma and Gamma FWHM",
                    "          d-spacing          Sigma            Gamma", r.Lut_Gauss,
                    r.Lut_Lorentz, "sig_i and gamma_i", "Sigma and Gamma");
  } else {
    // Without a table nothing is cleared, and the coefficients are listed as they stand. The slash
    // in the format ends the record and leaves a blank line after the values.
    out.Empty();
    out.Line("      Alpha0_i       Beta0_i       Alpha1_i      Beta1_i");
    out.Out("(4f14.5,/)", r.Alpha0_i, r.Beta0_i, r.Alpha1_i, r.Beta1_i);
  }
}

// Takes the pattern as non-const because Tof_Tables may clear coefficients in its resolution
// record. The two shift kinds have separate layouts, and the range line at the end does not depend
// on either.
void Tof_Kinds(const Listing& out, Data_Model::Pattern_Record& pat) {
  Resolution_Record& r = pat.Resolution;
  const auto block = [&](std::string_view header) {
    out.Empty();
    out.Line(header);
  };
  // The Gaussian and Lorentzian width coefficients, the same in both layouts.
  const auto widths = [&] {
    block("        Sig2_i        Sig1_i        Sig0_i");
    out.Out("(3f14.5)", r.Sig2_i, r.Sig1_i, r.Sig0_i);
    block("      Gamma2_i      Gamma1_i      Gamma0_i");
    out.Out("(3f14.5)", r.Gamma2_i, r.Gamma1_i, r.Gamma0_i);
  };
  if (pat.IRESO == Data_Model::Resolution_Kind::Tof_Shifts) {
    block("        Dtt1_i       Dtt2_i     TwoThetaBank      Zero_i");
    out.Out("(4f14.5)", r.Dtt1_i, r.Dtt2_i, r.TwoThetaBank, r.Zero_i);
    // The widths are printed before Tof_Tables runs, so the listing shows the values held before
    // any clearing. In the reverse order, a sigma and gamma table would make these lines print
    // zeros.
    widths();
    // With this profile the table step is skipped altogether: no table is printed and no
    // coefficient is cleared.
    if (pat.NPROF != Data_Model::Profile::Tch_Pseudo_Voigt) {
      if (pat.NPROF == Data_Model::Profile::Tof_Btb_Pseudo_Voigt)
        block("      Alpha0_i       Beta0_i       Alpha1_i      Kappa_i");
      Tof_Tables(out, r);
    }
  } else if (pat.IRESO == Data_Model::Resolution_Kind::Tof_Shifts_Linear) {
    block("        Dtt1_i  TwoThetaBank");
    out.Out("(2f14.5)", r.Dtt1_i, r.TwoThetaBank);
    block("       Dtt1t_i       Dtt2t_i      xcross_i      wcross_i");
    out.Out("(4f14.5)", r.Dtt1t_i, r.Dtt2t_i, r.xcross_i, r.wcross_i);
    widths();
    block("      Alpha0_i       Beta0_i       Alpha1_i      Beta1_i");
    out.Out("(4f14.5,/)", r.Alpha0_i, r.Beta0_i, r.Alpha1_i, r.Beta1_i);
    block("     Alpha0t_i      Beta0t_i     Alpha1t_i      Beta1t_i");
    out.Out("(4f14.5,/)", r.Alpha0t_i, r.Beta0t_i, r.Alpha1t_i, r.Beta1t_i);
  }
  // Printed only when the flag says that the resolution file set the range.
  if (r.Range_From_Irf) {
    out.Empty();
    out.Out("(a,f12.2,a,f12.2,a)", "  => Time of flight limited to the range: [", r.Tof_min, " , ",
            r.Tof_max, "] microseconds");
  }
}

// Lists the coefficients of the width formulas, for two-theta and energy patterns. It only reads
// the record, unlike the time-of-flight writer.
void Analytic_Kinds(const Listing& out, const Data_Model::Pattern_Record& pat) {
  const Resolution_Record& r = pat.Resolution;
  if (pat.IXUNIT == Data_Model::X_Unit::Energy) {
    Energy_Header(out, r, false);
    out.Line("    The U,V,W parameters correspond to HG^2 = U * En^2 + V * En + W");
    out.Line("    The X,Y,Z parameters correspond to HL = X * En + Y  (Z is not used)");
    if (pat.NPROF == Data_Model::Profile::Tch_Pseudo_Voigt)
      out.Line("    Strains affect U and Sizes affect W in energy space");
  }
  out.Empty();
  // In this kind the stored X_inst is printed under the heading "Eta-inst" and Y_inst under
  // "X-inst", and Z_inst is not listed. The field names therefore do not match the column titles.
  if (pat.IRESO == Data_Model::Resolution_Kind::Pseudo_Voigt) {
    out.Line("   U-inst    V-inst     W-inst     Eta-inst    X-inst   ");
    out.Out("(5f11.5/5f11.5/)", r.U_inst[1], r.V_inst[1], r.W_inst[1], r.X_inst[1], r.Y_inst[1],
            r.U_inst[2], r.V_inst[2], r.W_inst[2], r.X_inst[2], r.Y_inst[2]);
  } else {
    out.Line("     U-inst     V-inst     W-inst     X-inst     Y-inst     Z-inst");
    // The slash in the middle starts a second row, so index 1 (the first wavelength) and index 2
    // (the second) appear one under the other.
    out.Out("(6f11.5/6f11.5/)", r.U_inst[1], r.V_inst[1], r.W_inst[1], r.X_inst[1], r.Y_inst[1],
            r.Z_inst[1], r.U_inst[2], r.V_inst[2], r.W_inst[2], r.X_inst[2], r.Y_inst[2],
            r.Z_inst[2]);
  }
}

}  // namespace

// Expects the pattern's resolution data to have been read already, since it prints what the record
// holds. Calling it is also what clears the coefficients replaced by time-of-flight tables.
void Resolution_Report(Data_Model::Engine_Records& R, int p) {
  Data_Model::Pattern_Record& pat = Data_Model::Pattern(R, p);
  const Listing out;
  out.Line(" => Instrumental Resolution read from file: " +
           std::string(ORBX_Kit::Trim_Right(pat.irf_name)));
  out.Line(" => Title of data: " + std::string(ORBX_Kit::Trim_Right(pat.Resolution.Irf_Title)));
  out.Empty();
  out.Out("(a,i4,a,i4)", " => The resolution function is IRESOL:", pat.IRESO,
          " for profile function #", pat.NPROF);
  out.Line("    Input resolution parameters:");
  // The resolution kind is tested before the unit, so that a width table in two-theta or energy
  // does not reach the analytic writer, which would print formula coefficients instead of the
  // points. A pattern that matches none of the tests gets the heading alone.
  if (pat.IRESO == Data_Model::Resolution_Kind::Width_Table ||
      pat.IRESO == Data_Model::Resolution_Kind::Width_Asymmetry_Table)
    Table_Kinds(out, pat);
  else if (pat.IXUNIT == Data_Model::X_Unit::Time_Of_Flight)
    Tof_Kinds(out, pat);
  else if (pat.IXUNIT == Data_Model::X_Unit::Two_Theta || pat.IXUNIT == Data_Model::X_Unit::Energy)
    Analytic_Kinds(out, pat);
}

}  // namespace Resolution_File
