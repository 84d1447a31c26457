// The block " ==> CONDITIONS OF THIS RUN FOR PATTERN No.:" of each pattern:
// job, geometry, scattering variable, title and counts, preferred
// orientation, weighting, background and default profile function.
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/run_setup/run_conditions.h"
#include "reflections_patterns/orbx_peak_shapes.h"
#include "run_conditions_internal.h"

namespace Run_Setup {

using namespace Internal;
using Data_Model::Pattern_Record;

namespace {

using Lines = std::vector<std::string_view>;

// Describes one pattern in the listing, and on the way sets state that later steps use.
// Write_Pattern_Conditions leads: it writes the job lines, then for a pattern refinement the
// geometry, variable, title, counts, orientation and weighting, and for profile data also the
// background and profile function. Along this path Xray_Flag is set, IPL may be changed to ask for
// a background file, and the quadrature tables of the peak shapes may be prepared. Leaving out a
// listing call can therefore change the run itself.
constexpr std::size_t Job_Line_Width = 132;

void Job_Line(std::string_view text) {
  Both_Lines(ORBX_Kit::Padded_To_Width(text, Job_Line_Width));
}

void Out_Lines(const Lines& lines) {
  for (std::string_view l : lines) Out_Line(l);
}

// The wording follows the run kind and Int_Flag, but the X-ray case also sets Xray_Flag, which
// decides later whether a geometry line appears. It must therefore run before the geometry part of
// Write_Pattern_Conditions.
void Write_Job_Lines(Data_Model::Engine_Records& R, int p) {
  Pattern_Record& r = Data_Model::Pattern(R, p);
  const int cry = Data_Model::Global(R).ICRYG;
  // Any run kind other than 0 counts as integrated data here, whatever the pattern's own flag
  // says.
  const bool integrated = cry != 0 || r.Int_Flag;
  switch (r.JOBTYP) {
    case Data_Model::Job_Type::Xray:
      Job_Line(integrated
                   ? " => Refinement/Calculation of X-ray integrated intensity data (Laue or "
                     "Monochromatic)"
                   : " => Global Refinement of X-ray powder diffraction data");
      if (r.IXUNIT == Data_Model::X_Unit::Energy) Job_Line(" => Energy Dispersive X-ray data");
      r.Xray_Flag = 1;
      break;
    case Data_Model::Job_Type::Neutron:
    case Data_Model::Job_Type::Neutron_Tof:
      Job_Line(integrated ? " => Refinement/Calculation of Neutron integrated intensity(Laue or "
                            "monochromatic) data or Flipping Ratios"
                          : " => Global Refinement of neutron powder data ");
      // Both neutron job types share the line above; time of flight only adds this second one.
      if (r.JOBTYP == Data_Model::Job_Type::Neutron_Tof)
        Job_Line(" => Neutron Time-Of-Flight data");
      break;
    case Data_Model::Job_Type::Electron:
    case Data_Model::Job_Type::Electron_Calculation:
      Job_Line(cry != 0 ? " => Refinement/Calculation of Electron Diffraction integrated intensity "
                          "data"
                        : " => Global Refinement of Electron diffraction data ");
      if (r.JOBTYP == Data_Model::Job_Type::Electron_Calculation)
        Job_Line(" => Calculation of Electron Diffraction structure factors");
      break;
    // Xray_Calculation and Neutron_Calculation have no case here; Write_Pattern_Conditions
    // announces them itself.
    default:
      break;
  }
}

// Each scheme has two texts, one for profile points and one for integrated reflections, chosen by
// Int_Flag. This only describes the weights and computes none.
void Write_Weighting(const Pattern_Record& r, int p) {
  const bool profile = !r.Int_Flag;
  const auto& w = Data_Model::Arrays().WGHT(p).Coefficients;
  switch (r.IWGT) {
    case Data_Model::Weight_Scheme::Maximum_Likelihood:
      Out_Line(
          profile ? " => Maximum Likelihood weighting scheme ( w=1/(calculated variance) )"
                  : " => Same weights for all reflections will be applied, using average variance");
      return;
    case Data_Model::Weight_Scheme::Unit:
      Out_Line(profile ? " => Unit weights will be applied"
                       : " => Modified weights: w(H)=1.0/(Variance(GobsH)+0.2*(GobsH+2GcalH)/3)");
      return;
    case Data_Model::Weight_Scheme::User_Coefficients:
      if (profile) {
        Out_Lines({" => SHELX-like weights: w = 1 / [ variance(yobs) + (a*P)^2 + b*P + d ]",
                   "    with P = f*max(0,yobs)+(1-f)*ycal", "",
                   "    User=gigen weighting coefficients:   a        b        d        f"});
        // The coefficients sit in slots 1 to 6 as a, b, c, d, e, f for both kinds of data. The
        // profile formula has no sin(theta)/lambda terms, so c (slot 3) and e (slot 5) are left
        // out and slots 1, 2, 4 and 6 are printed.
        Out("(a,4f9.4)", "    WGHT                            ", w[1], w[2], w[4], w[6]);
      } else {
        Out_Lines(
            {" => SHELX-like weights: w = q / [ variance(Fo^2) + (a*P)^2 + b*P + d + "
             "e*sin(theta)/Lambda ]",
             "    with P = f*max(0,Fo^2)+(1-f)*Fc^2",
             "    q=exp[c*(sin(theta)/lambda)^2] if c is positive",
             "    q=1-exp[c*(sin(theta)/lambda)^2] if c is negative", "",
             "    User=gigen weighting coefficients:   a        b        c        d        e"
             "        f"});
        // Reflections use all six slots, in the order of the letters in the heading.
        Out("(a,6f9.4)", "    WGHT                            ", w[1], w[2], w[3], w[4], w[5],
            w[6]);
      }
      return;
    // Every scheme code without a case of its own is listed as conventional weighting, without a
    // warning.
    default:
      Out_Line(" => Conventional weights: w=1.0/Variance(yobs)");
  }
}

// The background code is sorted by range first: 25 means linear interpolation between 25 points,
// -12 means cubic splines between 12. What is left, -5 to 1, names a method.
void Write_Background_Kind(Data_Model::Engine_Records& R, Pattern_Record& r, int p) {
  const int nba = Nba(R, p);
  if (nba >= 2) {
    Out("(a,i4,a)", " => Background linearly interpolated between the ", nba, " points given");
    return;
  }
  // Splines start at six points, since -1 to -5 are taken by the methods in the table below.
  if (nba <= -6) {
    Out("(a,i4,a)", " => Background interpolated by cubic splines between the ", -nba,
        " points given");
    return;
  }
  static const std::map<int, std::string_view> kinds = {
      {0, " => Background refined by polynomial function"},
      {1, " => Background read from file"},
      {-1, " => Background refined by Debye-like and Polynomial functions"},
      {-2, " => Background adjusted by Fourier filtering "},
      {-3, " => Background adjusted by 12-terms polynomial function "},
      {-4, " => Background adjusted by 12/18-terms cosine Fourier series "},
      {-5, " => Background adjusted by 24-terms Chebychev polynomials "}};
  // The two returns above leave only -5 to 1, and the table has an entry for each of these seven
  // values, so at() finds its key. Moving either range limit or dropping an entry would make it
  // throw.
  Out_Line(kinds.at(nba));
  // A Fourier-filtered background is written to the ".bac" file at the end.
  if (nba == -2) r.IPL = 2;
}

// Kept apart because two profile functions print it: the T-C-H pseudo-Voigt, when not time of
// flight, and the asymmetric pseudo-Voigt. The views point to string literals, which last as long
// as the program.
const Lines Axial_Divergence_Lines = {
    "    This function is convoluted with asymmetry due to axial ",
    "    divergence as formulated by: ",
    "    B. van Laar and W.B. Yelon, J. Appl. Cryst. 17, 47-54 (1984)",
    "    and using the method of:",
    "    L.W. Finger, D.E. Cox and A.P. Jephcoat, J. Appl. Cryst. 27, 892-900 (1994)",
    "    The profile routine is adapted from the routine PROFVAL published in:",
    "    L.W. Finger, D.E. Cox and A.P. Jephcoat, J. Appl. Cryst. 27, 892-900 (1994)"};

// Shared by the plain and the asymmetric pseudo-Voigt; the latter adds the axial divergence lines
// after it.
const Lines Pseudo_Voigt_Variable = {
    " => Pseudo-Voigt function (ETA variable)",
    "                 X-parameter correspond to: ETA=ETA0+X*2theta",
    "                       pV(x)= ETA*L(x)+(1-ETA)*G(x)"};

// Lists the formula of the default profile function, then makes sure the quadrature exists for the
// functions that need it. A number without a case prints no formula.
void Write_Profile_Function(const Pattern_Record& r) {
  switch (r.NPROF) {
    case Data_Model::Profile::Triple_Pseudo_Voigt:
      Out_Lines({" => Tripled pseudo-Voigt function (ETA unique)",
                 "      p4(x) = X*pV(x-D) + (1-X-Y)*pV(x) + Y*pV(x+D) ",
                 "          D = Shp1*tan(theta)      ", "      pV(x) = ETA*L(x)+(1-ETA)*G(x)"});
      break;
    case Data_Model::Profile::Pseudo_Voigt:
      Out_Lines(Pseudo_Voigt_Variable);
      break;
    case Data_Model::Profile::Pearson_Vii:
      Out_Lines({" => Normalized Pearson VII (m exponent variable)",
                 "                 X and Y parameters correspond to:",
                 "                m=m0+100*X/2theta+10000*Y/2theta**2 "});
      break;
    case Data_Model::Profile::Tch_Pseudo_Voigt:
      // The same profile number stands for two functions, told apart by the scattering variable;
      // axial divergence is mentioned only for the one that is not time of flight.
      if (r.IXUNIT == Data_Model::X_Unit::Time_Of_Flight) {
        Out_Lines({" => T-C-H Pseudo-Voigt function for Time-of-flight",
                   "    This function is supposedly appropriate for pulse-shaping TOF machines "});
      } else {
        Out_Line(" => T-C-H Pseudo-Voigt function ");
        Out_Lines(Axial_Divergence_Lines);
      }
      break;
    case Data_Model::Profile::Numerical:
      Out_Line(" => Numerical profile provided by user in file GLOBAL.SHP");
      break;
    // Both numbers print the same formula. The crossover variant differs in
    // Write_Instrument_Constants, which lists its additional thermal constants.
    case Data_Model::Profile::Tof_Btb_Gauss:
    case Data_Model::Profile::Tof_Btb_Gauss_Crossover:
      Out_Lines({" => T.O.F Profile Function #1 ",
                 "    Decay double Exponential convoluted with pseudo-Voigt:",
                 "    Omega(DT) = (1-eta)N {Exp(u).Erfc(y)+ Exp(v).Erfc(z)} +  ",
                 "                2N eta/pi{-Im[Exp(p)E1(p)]-Im[Exp(q)E1(q)]}  "});
      break;
    case Data_Model::Profile::Split_Pseudo_Voigt:
      Out_Lines({" => Split pseudo-Voigt function ",
                 "    For x<=0 eta and FWHM (H) are different than for x>0",
                 "     x<=0    pV(x)= {ETAl*L(x,Hl)+(1-ETAl)*G(x,Hl)}/(N/4)",
                 "     x>0     pV(x)= {ETAr*L(x,Hr)+(1-ETAr)*G(x,Hr)}/(N/4)",
                 "   L(x,H)=1/{1+4*(x/H)^2};  G(x,H)= exp{-4Ln2*(x/H)^2}",
                 "   N ={Hl*((pi-a)*ETAl+a)+Hr*((pi-a)*ETAr+a)}; a=sqrt(pi/Ln2)"});
      break;
    case Data_Model::Profile::Asymmetric_Pseudo_Voigt:
      Out_Lines(Pseudo_Voigt_Variable);
      Out_Lines(Axial_Divergence_Lines);
      break;
    case Data_Model::Profile::Tof_Btb_Pseudo_Voigt:
      Out_Lines({" => T.O.F Profile Function #3 ",
                 "    Ikeda-Carpenter function convoluted with pseudo-Voigt:",
                 "    Omega(DT) =  (1+delta(t)*R) <*> TCH-Pseudo-Voigt  "});
      break;
    default:
      break;
  }
  // This is preparation, not listing: the quadrature is shared by all patterns and is skipped once
  // it is ready. The test ignores the scattering variable, so a time-of-flight T-C-H pattern
  // triggers it as well.
  if ((r.NPROF == Data_Model::Profile::Tch_Pseudo_Voigt ||
       r.NPROF == Data_Model::Profile::Asymmetric_Pseudo_Voigt) &&
      !ORBX_Peak_Shapes::Quadrature_Ready)
    ORBX_Peak_Shapes::Init_Profile_Quadrature();
}

}  // namespace

// Writes the block in stages and leaves early twice: after the job and correction lines when the
// run is no pattern refinement, and after the weighting when the pattern holds integrated
// intensities. Anything added below one of these returns is not reached in those cases.
void Write_Pattern_Conditions(Data_Model::Engine_Records& R, int p) {
  Pattern_Record& r = Data_Model::Pattern(R, p);
  const Data_Model::Global_Control& g = Data_Model::Global(R);
  Both("(/,a,i3,/)", " ==> CONDITIONS OF THIS RUN FOR PATTERN No.:", p);
  Write_Job_Lines(R, p);
  if (r.ICORR != 0) Both_Lines(" => Intensities corrections in file *.cor");
  if (g.ICRYG != Data_Model::Run_Kind::Pattern_Refinement) return;
  // The flag has to be set before the geometry test below, because Write_Job_Lines sets it only
  // for Xray and not for this job type.
  if (r.JOBTYP == Data_Model::Job_Type::Xray_Calculation) {
    r.Xray_Flag = 1;
    Out_Line(" => Pattern calculation, X-ray");
  }
  if (r.Xray_Flag == 1) {
    // The table is built once and reused for all patterns. Geometry is listed for X-rays only, and
    // a code that is not in it prints nothing.
    static const std::map<int, std::string_view> geometry = {
        {0, "    Bragg-Brentano(X-rays) or Debye-Scherrer geometry(Neutrons)"},
        {-1, "    Lorentz-Polarisation not applied: profile LP-corrected"},
        {1, "    Flat plate with PSD"},
        {2, "    Transmission Geometry (Flat Sample)"},
        {-2, "    Debye-Scherrer Geometry (X-rays)"},
        {3, "    Synchrotron Debye-Scherrer Geometry"}};
    if (const auto it = geometry.find(r.ILOR); it != geometry.end()) Both_Lines(it->second);
  }
  static const std::map<int, std::string_view> variables = {
      {1, " => Abcisa variable is T.O.F. in microsecs"},
      {2, " => Abcisa variable is Energy in Kev"},
      {3, " => Abcisa variable is Q in recipr. Angstr"},
      {4, " => Abcisa variable is S in recipr. Angstr"}};
  // Codes outside 1 to 4 are passed over in silence, unlike the background kinds, where every code
  // must be found.
  if (const auto it = variables.find(r.IXUNIT); it != variables.end()) Both_Lines(it->second);
  if (std::abs(r.JOBTYP) == Data_Model::Job_Type::Neutron_Calculation)
    Out_Line(" => Pattern calculation, Neutrons");
  // The size of the code is tested, so a large negative job type is refused as well. The job and
  // geometry lines are already written by then and show which pattern was at fault.
  if (std::abs(r.JOBTYP) > Data_Model::Job_Type::Electron) Stop(" Invalid JOBTYP ");
  Out("(a,a,/)", " => Title:", Listed_Title(R));
  Out("(a,i4,/,a,i4,/,a,i4)", " => Number of phases: ", g.NPHASE,
      " => Number of excluded regions: ", r.NEXCRG,
      " => Number of scattering factors supplied: ", r.NSCAT);
  static const std::map<int, std::string_view> orientation = {
      {1, " => March-Dollase model for preferred orientation"},
      {2, " => Multi-axial March-Dollase model for preferred orientation"},
      {3, " => Multi-axial March-Dollase-Wright model for preferred orientation"}};
  if (const auto it = orientation.find(r.NORI); it != orientation.end()) Out_Line(it->second);
  Write_Weighting(r, p);
  // Past this point only profile data goes on, so for integrated intensities neither the
  // background kind is looked at nor IPL changed.
  if (r.Int_Flag) return;
  Out_Line(" => Asymmetry correction as in J.Appl.Cryst. 26,128(1993)");
  // Takes the record as writable because a Fourier-filtered background switches its IPL to 2.
  Write_Background_Kind(R, r, p);
  Both("(a,i4,a)", " => The ", r.NPROF, "th default profile function was selected");
  Write_Profile_Function(r);
}

void Write_Pattern_Conditions(int p) { Write_Pattern_Conditions(Data_Model::Records(), p); }

}  // namespace Run_Setup
