// The listing of the agreement factors of a powder pattern: all points
// outside the excluded regions, then the points with Bragg contributions.
#include <cmath>
#include <string>

#include "engine/data_model/calculation_records.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/profiles/profiles.h"
#include "engine/results/agreement.h"
#include "engine/run/run_messages.h"
#include "engine/run_services/run_files.h"
#include "engine/run_services/run_observer.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"

namespace Agreement {

namespace {

using Data_Model::Agreement_Sums;

// What differs between the two blocks of a pattern, so that one routine can lay out both. The sums
// are read through s, and stored is the writable way into the same record, used for the one value
// that the listing itself works out.
struct Block {
  const char* title;
  const Agreement_Sums* s;
  Agreement_Sums* stored;
  int points;
  bool screen;
  const char* tag_r;  // the tags of the parameter-analysis lines
  const char* tag_c;
  const char* tag_d;
  const char* sigma_format;
};

// Writes one block from sums formed beforehand. The two flags gate the listing and the summary
// separately, while the screen lines depend on b.screen alone and so appear even with both flags
// off.
void Write_Block(const Data_Model::Global_Control& g, int pattern, const Block& b,
                 bool write_listing, bool write_summary, int cycle, std::string_view kind,
                 bool first) {
  const int listing = Profiles::Listing_Unit(), summary = Run_Services::Summary_Unit();
  const auto L = [&](const std::string& line) {
    if (write_listing) File_Units::Write_Line(listing, line);
  };
  const auto U = [&](const std::string& line) {
    if (write_summary) File_Units::Write_Line(summary, line);
  };
  const Agreement_Sums& s = *b.s;
  const std::string title = Format_IO::Write("(a,i3)", b.title, pattern);
  L("");
  L(title);
  L("");
  // Formatted apart from the call that writes it, because the screen gets the same text as the
  // listing.
  const std::string r_line =
      Format_IO::Write("(a,2g10.3,a,g10.3,a,f8.4,a,i3)", " => R-Factors: ", s.Rp, s.Rwp,
                       " Chi2:", s.Chi2, " DW-Stat.:", s.Durbin_Watson, "   Patt#:", pattern);
  // The blanks in this layout put Rexp about under Rwp and the expected Durbin-Watson value about
  // under the observed one, so a changed width in either line calls for a change in the other.
  const std::string e_line =
      Format_IO::Write("(a,g10.3,26x,f8.4)", " => Expected :          ", s.Rexp, s.DW_Expected);
  L(r_line);
  L(e_line);
  L(Format_IO::Write("(a,g10.3,a,g11.4)", " => Deviance :", s.Deviance,
                     "     Dev*: ", s.Deviance_Chi2));
  // Divides by the plain number of points, not by N-P+C: a residual of 1.625 over 4 points gives
  // 0.64. A block without points shows 0.
  const float gof = b.points > 0 ? std::sqrt(s.Residual / static_cast<float>(b.points)) : 0.0f;
  L(Format_IO::Write("(a,g9.2,a)", " => GoF-index:", gof, "     Sqrt(Residual/N)"));
  if (b.screen) {
    Run_Services::Observer().Screen(r_line);
    Run_Services::Observer().Screen(e_line);
  }
  U("");
  U(title);
  U("");
  // The cycle stands once per pattern, in the first block.
  if (first) U(Format_IO::Write("(a,i3,a,i3)", "  => Cycle:", cycle, " => MaxCycle:", g.NCY));
  // Each pattern is charged an equal share of NREF_Count, in integer division: 7 over 2 patterns
  // takes off 3. The lower bound of 1 keeps a zero NPAT from dividing by zero.
  const int npc = b.points - g.NREF_Count / std::max(1, Data_Model::Limits().NPAT);
  const std::string npc_line = Format_IO::Write("(a,i5)", " => N-P+C: ", npc);
  L(npc_line);
  U(npc_line);
  L("");
  L(" =>    SumYdif       SumYobs      SumYcal      SumwYobsSQ     Residual    Condition");
  L(Format_IO::Write("(1x,6g14.4)", s.Sum_Ydif, s.Sum_Yobs, s.Sum_Ycal, s.Sum_wYobs2, s.Residual,
                     g.Condition_Number));
  L("");
  // Stored whatever the flags say, so the pattern's record holds Rexp_c after a silent call too.
  // With N_P = 3 and a net sum of 85.75 it is 18.70; a net sum of zero gives 0.
  b.stored->Rexp_c =
      s.Sum_wYnet2 > 0.0f ? 100.0f * std::sqrt(static_cast<float>(s.N_P) / s.Sum_wYnet2) : 0.0f;
  const float rexp_c = b.stored->Rexp_c;
  // The net sum cancels in this ratio: 13.77 over 18.70, squared, is 0.542, which is the residual
  // 1.625 over N_P = 3. A zero Rexp_c gives 0 instead of a division by zero.
  const float chi2_c = rexp_c > 0.0f ? (s.Rwp_c / rexp_c) * (s.Rwp_c / rexp_c) : 0.0f;
  L("");
  L(Format_IO::Write("(a,3g10.3,g11.4)", " => Conventional Rietveld Rp,Rwp,Re and Chi2: ", s.Rp_c,
                     s.Rwp_c, rexp_c, chi2_c));
  L(" => (Values obtained using Ynet, but true sigma(y))");
  L(Format_IO::Write("(a,2g14.4)", " =>  SumYnet, Sum(w Ynet**2): ", s.Sum_Ynet, s.Sum_wYnet2));
  L("");
  if (b.screen) {
    Run_Services::Observer().Screen_Values(" Conventional Rietveld R-factors for Pattern:", pattern,
                                           0.0f, 1);
    Run_Services::Observer().Screen(
        Format_IO::Write("(a,g10.3,a,g10.3,a,f8.2,a,g10.3)", " => Rp:", s.Rp_c, " Rwp:", s.Rwp_c,
                         " Rexp:", rexp_c, "                        Chi2:", chi2_c));
  }
  // Everything below needs the summary flag, including the parameter-analysis lines and the
  // listing's N-sigma line.
  if (!write_summary) return;
  // One layout for both sets of factors keeps their columns aligned in the summary.
  const std::string four = "(a,g10.3,a,g10.3,a,f8.2,a,g10.3)";
  U(Format_IO::Write("(a,i3)",
                     " =>  R-factors (not corrected for background) for Pattern:", pattern));
  U(Format_IO::Write(four, " => Rp:", s.Rp, " Rwp:", s.Rwp, " Rexp:", s.Rexp, " Chi2:", s.Chi2) +
    "  " + std::string(kind) + " refinement");
  U(Format_IO::Write("(a,i3)", " => Conventional Rietveld R-factors for Pattern:", pattern));
  U(Format_IO::Write(four, " => Rp:", s.Rp_c, " Rwp:", s.Rwp_c, " Rexp:", rexp_c,
                     " Chi2:", chi2_c));
  U(Format_IO::Write("(a,g10.3,a,g11.4)", " => Deviance: ", s.Deviance,
                     "     Dev*  : ", s.Deviance_Chi2));
  U(Format_IO::Write("(a,f9.4,a,f10.4)", " => DW-Stat.: ", s.Durbin_Watson,
                     "     DW-exp: ", s.DW_Expected));
  // The tags tell the blocks apart in this file, and only the tag_c line carries N-P+C.
  if (Data_Model::Rpa_File(g.JCIL)) {
    const int rpa = Run_Services::Run_File_Unit(4);
    File_Units::Write_Line(rpa,
                           Format_IO::Write("(a,4g11.4)", b.tag_r, s.Rp, s.Rwp, s.Rexp, s.Chi2));
    File_Units::Write_Line(
        rpa, Format_IO::Write("(a,4g11.4,i8)", b.tag_c, s.Rp_c, s.Rwp_c, rexp_c, chi2_c, npc));
    File_Units::Write_Line(rpa, Format_IO::Write("(a,4g11.4)", b.tag_d, s.Deviance, s.Deviance_Chi2,
                                                 s.Durbin_Watson, s.DW_Expected));
  }
  // The layout comes from the block because the field widths differ, 8 columns for all points and
  // 12 for the Bragg points.
  const std::string sigma_line =
      Format_IO::Write(b.sigma_format, " => N-sigma of the GoF: ", s.N_Sigma);
  L(sigma_line);
  U(sigma_line);
}

}  // namespace

// Expects the pattern's residual sums and statistics to be formed already, in that order. The
// records are not const because each block stores its Rexp_c.
void Reliability_Factors(Data_Model::Engine_Records& R, int pattern, bool write_listing,
                         bool write_summary, int cycle, std::string_view kind) {
  const Data_Model::Global_Control& g = Data_Model::Global(R);
  Data_Model::Pattern_Record& pr = Data_Model::Pattern(R, pattern);
  Data_Model::Pattern_Agreement& ag = pr.Agreement;
  Write_Block(g, pattern,
              {" ==> RELIABILITY FACTORS WITH ALL NON-EXCLUDED POINTS FOR PATTERN:", &ag.All,
               &ag.All, pr.Npts_Used, true, "RFAR ", "RFAC ", "DEVA ", "(a,f8.3)"},
              write_listing, write_summary, cycle, kind, true);
  // Neither screen lines nor the cycle line here, as the first block has given them.
  Write_Block(g, pattern,
              {" ==> RELIABILITY FACTORS FOR POINTS WITH BRAGG CONTRIBUTIONS FOR PATTERN:",
               &ag.Bragg, &ag.Bragg, pr.Npts_Bragg, false, "RFBR ", "RFBC ", "DEVB ", "(a,f12.3)"},
              write_listing, write_summary, cycle, kind, false);
}

}  // namespace Agreement
