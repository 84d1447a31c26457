// The fixed texts of the conditions listing: size and strain models,
// hkl-dependent shift models, the rigid-body heading and the notes on the
// conical magnetic model.
#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/data_model/engine_codes.h"
#include "engine/run_setup/phase_setup.h"
#include "phase_setup_internal.h"

namespace Run_Setup {

using namespace Internal;

namespace {

namespace Size_Model = Data_Model::Size_Model;
namespace Strain_Model = Data_Model::Strain_Model;

using Text_Block = std::initializer_list<std::string_view>;

// One write whose lines are the texts of the block (format (A,/,A,...)),
// with a blank line after them when `blank_after` (a format ending in a
// slash).
void Block(Text_Block lines, bool blank_after = false) {
  // Each text goes out as its own write, so the order in the braces is the order in the listing.
  // An empty entry would still give a line, and an empty block gives only the trailing blank line,
  // if asked for.
  for (std::string_view l : lines) File_Units::Write_Line(Listing_Unit, l);
  if (blank_after) File_Units::Write_Line(Listing_Unit, "");
}

// The reference lines the descriptions cite in place of the published
// formulations.
constexpr std::string_view Harmonics_Reference =
    "    Ref.: anisotropic size broadening by symmetrised harmonics (see the manual)";
// Both references are views of string literals, which live as long as the program, so the blocks
// below can hold them without copying.
constexpr std::string_view LaNi5_Reference =
    "    Ref.: strain model of hexagonal intermetallics (see the manual)";

}  // namespace

// Models with a wording of their own return from inside the switch. All others leave it and reach
// the test for hkl conditions at the end. A model that meets neither prints nothing, so the
// caller's heading then stands alone.
void Write_Size_Model_Text(int model) {
  switch (model) {
    // Returning the void call prints the block and ends the function in one statement, so no case
    // can run into the next or reach the condition text below. The six terms are Y00 plus the five
    // harmonics of order 2, the number the coefficient table in Write_Size_Block prints for a
    // triclinic lattice.
    case Size_Model::Harmonics_Triclinic:
      return Block({" => Triclinic Anisotropic Broadening using Spherical Harmonics up",
                    "    to 2-th order (only lorentzian comp.) ",
                    "    Ylm s up to 2th order:  Y00, Y20, Y21+, Y21-, Y22+, Y22- ",
                    Harmonics_Reference});
    // There are eight terms here, so the coefficient table prints them as a row of six followed by
    // a row of two.
    case Size_Model::Harmonics_Tetragonal:
      return Block({" => Tetragonal Anisotropic Broadening using Spherical Harmonics up",
                    "    to 6-th order (only lorentzian comp.) ",
                    "    Ylm's up to 6th order:  Y00, Y20, Y40, Y44+, Y44-, Y60, Y64+, Y64-",
                    "    Y44-=0 & Y64=0 for Laue class 4/mmm (SPG:89-142)      ",
                    "    No restrictions for Laue class 4/m  (SPG:75-88)", Harmonics_Reference});
    case Size_Model::Harmonics_Trigonal_Low:
      return Block(
          {" => Trigonal Anisotropic Broadening using Spherical Harmonics up to 4-th order",
           "    (Laue class -3, SPG: 143-148, hexagonal setting, only lorentzian comp.) ",
           "    Ylm's up to 4th order:  Y00, Y20, Y40, Y43-, Y43+  ", Harmonics_Reference});
    case Size_Model::Harmonics_Hexagonal:
      return Block({" => Hexagonal Anisotropic Broadening using Spherical Harmonics up",
                    "    to 6-th order (only lorentzian comp.) ",
                    "    Ylm's up to 6th order:  Y00, Y20, Y40, Y60, Y66+, Y66- ",
                    "    Y66- =0 for Laue class 6/mmm (SPG:177-194)      ",
                    "    No restrictions for Laue class 6/m  (SPG:168-176)", Harmonics_Reference});
    case Size_Model::Harmonics_Orthorhombic:
      return Block({" => Orthorhombic Anisotropic Broadening using Spherical Harmonics up",
                    "    to 4-th order (Laue class: mmm, SPG:16-74, only lorentzian comp.)",
                    "    Ylm's up to 4th order: Y00,Y20,Y22+,Y40,Y42+,Y44+ ", Harmonics_Reference});
    // The five cubic terms appear in the same order as the columns of the cubic row in
    // Write_Size_Block. Keep the two in step, because the reader matches coefficients to terms by
    // position.
    case Size_Model::Harmonics_Cubic:
      return Block({" => Cubic Anisotropic Broadening using Cubic Harmonics up",
                    "    to 8-th order (only lorentzian comp.) ",
                    "    Klm's up to 8th order:  K00, K41, K61, K62, K81 ",
                    "    K62 =0 for Laue class m -3 m (SPG:207-230)      ",
                    "    No restrictions for Laue class m -3  (SPG:195-206)", Harmonics_Reference});
    case Size_Model::Harmonics_Trigonal_High:
      return Block(
          {" => Trigonal Anisotropic Broadening using Spherical Harmonics up",
           "    to 6-th order (Laue class: -3 m, hexagonal setting, only lorentzian comp.) ",
           "    Ylm's up to 6th order:  Y00,Y20,Y40,Y43-,Y60,Y63-,Y66+ ", Harmonics_Reference});
    // Nine terms, with Y40 last: the coefficient table splits them into six and three and keeps
    // this order, which does not run by rising order of the harmonics.
    case Size_Model::Harmonics_Monoclinic:
      return Block({" => Lorentzian broadening for Monoclinic with b-axis up to",
                    "    4th-order (Laue class: 2/m, only lorentzian comp.)",
                    "    Ylm's: Y00,Y22+,Y22-,Y20,Y44+,Y44-,Y42+,Y42-,Y40", Harmonics_Reference});
    // From here to the 00l case each text names the subset of reflections that is broadened. The
    // function only states the rule and tests no reflection.
    case Size_Model::Only_Odd_L_Not_Even_Hk:
      return Block(
          {" => Only (HKL) with h=2n+1 or k=2m+1 and l=2n+1 are broadened by size effects"});
    // Both parities must hold: (2 1 0) is broadened, while (1 1 0) and (2 2 0) are not.
    case Size_Model::Only_Even_H_Odd_K:
      return Block({" => Only (HKL) with h=2n, k=2n+1 are broadened by size effects"});
    case Size_Model::Only_Odd_H:
      return Block({" => Only (HKL) with h=2n+1 are broadened by size effects"});
    // By this rule (1 0 0) is broadened and (1 1 0) is not.
    case Size_Model::Only_H_Not_K:
      return Block({" => Only (HKL) with H<>K are broadened by size effects"});
    // Two tests are combined: (1 0 1) has k=0 and h+l=2 and is broadened, (1 0 2) fails on the sum
    // and (1 1 1) on k.
    case Size_Model::Only_h0l_Even_Sum:
      return Block({" => Only (H0L) wiht H+L=2n are broadened by size effects"});
    case Size_Model::Only_Odd_H_Odd_K:
      return Block({" => Only h=2n+1,k=2m+1 are broadened by size effects"});
    case Size_Model::Only_Satellites:
      return Block({" => Only satellites are broadened by size effects"});
    case Size_Model::Only_0kl:
      return Block({" => Only 0KL reflections are broadened by size"});
    case Size_Model::Only_h0l:
      return Block({" => Only H0L reflections are broadened by size"});
    case Size_Model::Only_hk0:
      return Block({" => Only HK0 reflections are broadened by size"});
    case Size_Model::Only_h00:
      return Block({" => Only H00 reflections are broadened by size"});
    case Size_Model::Only_0k0:
      return Block({" => Only 0K0 reflections are broadened by size"});
    case Size_Model::Only_00l:
      return Block({" => Only 00L reflections are broadened by size"});
    // With the cosine the width is Y+e for [hkl] along the axis (Phi=0) and falls to Y at right
    // angles to it. The axis [uvw] itself is printed by Write_Size_Block after this text.
    case Size_Model::Platelet:
      return Block({" => Platelet-like size effect: Lorentzian FWHM",
                    "    modeled as HL*cos(theta)=Y + e cos(Phi), Y is the isotropic part",
                    "    e is the anisotropic component and Phi=[hkl]^[uvw]"});
    // The sine reverses the platelet case: the width is Y along the axis and Y+e at right angles
    // to it.
    case Size_Model::Needle:
      return Block({" => Needle-like size effect: Lorentzian FWHM",
                    "    modeled as HL*cos(theta)=Y + e sin(Phi), Y is the isotropic part",
                    "    e is the anisotropic component AND phi=[hkl]^[uvw]"});
    // Here the text names the reflections that stay sharp, the reverse of the cases above: (1 1 1)
    // and (2 0 0) have indices of one parity and are unaffected, (1 0 0) and (1 1 0) are
    // broadened.
    case Size_Model::Mixed_Parity:
      return Block(
          {" => Only (HKL) of the same parity are free from broadening effects "
           "(Cu3Au-Antiphase Domains) "});
    // This must break and not return, or the condition text below would never be printed.
    default:
      break;
  }
  // Only the general form is explained here. Write_Size_Block then lists the actual conditions for
  // models -9 to -2. As an example, n1=1, n2=n3=0, n4=2 and n5=1 read H = 2n + 1, which selects
  // the reflections with odd h.
  if (Data_Model::Size_Conditions(model))
    Block({" =>  Broadening of Bragg reflections according to the expressions: ",
           "     HL(size) =  SZ * (0.360/pi^2)*Lambda/CosTheta   (TwoTheta space)",
           "     HL(size) =  SZ * (2.0/pi) d^5* Dtt1 *1.E-03     (T.O.F.   space)",
           "     HL(size) =  SZ * 0.5* Dtt1/d        *1.E-03     (Energy   space)",
           "     SZ is the refined parameter for reflections with hkl satisfying the ",
           "     conditions given below, of the form: n1.H+n2.K+n3.L = n4. n + n5",
           "     The presence of this type of broadening is typical of antiphase domains "},
          true);
}

// Each known model prints its formula and a closing blank line, so the caller can go straight on
// with the strain axis or the shift model.
void Write_Strain_Model_Text(int model) {
  // The factor 180/pi turns radians into degrees and sqrt(8 Ln2), about 2.355, turns a standard
  // deviation into a full width at half maximum. Together with 1.E-03 this gives P of about 0.135
  // tan(theta), so strains are entered in thousandths. The variants differ in indentation to line
  // up under different formulas.
  constexpr std::string_view P = "               P = 180/pi*sqrt(8 Ln2) 1.E-03 tan(theta)";
  constexpr std::string_view P4 = "    P = 180/pi*sqrt(8 Ln2) 1.E-03 tan(theta)";
  constexpr std::string_view FW = " FW^2= Var(SQ)(P/SQ)^2 {P=180/pi*sqrt(8Ln2) 1.E-03 tan(theta)}";
  switch (model) {
    // The width vanishes for H=K. For (2 0 0), SQ is 4/(a*a), so the quotient is 1 and the width
    // is 2.0*P*e.
    case Strain_Model::Tetragonal_Orthorhombic:
      return Block({" => Orth. strain in a tetragonal lattice ",
                    "    Gaussian FWHM=2.0*P*e*ABS(H*H-K*K)/(a*a)/SQ", P},
                   true);
    case Strain_Model::Along_A:
      return Block({" => Strain along a-axis ", "    Gaussian FWHM=2.0*P*e*H*H/(a*a)/SQ",
                    "         P = 180/pi*sqrt(8 Ln2) 1.E-03 tan(theta)"},
                   true);
    // Reflections with K=-H have H+K=0 and get no width from this strain.
    case Strain_Model::Along_110:
      return Block({" => Strain along [110] in a monoclinic P112/m lattice ",
                    "    Gaussian FWHM=P*e*{(H+K)/(a*cos(gam/2))}^2/(2.SQ)", P},
                   true);
    // The two directions add as squares, since widths of independent Gaussians combine that way.
    // For (1 1 0) D2 is zero and only e1 counts; for (1 -1 0) only e2 does.
    case Strain_Model::Along_110_And_1m10:
      return Block({" => Strain along [1,1,0] and [1,-1,0] in a P112/m lattice ",
                    "    Gaussian FWHM^2= D1^2 + D2^2,  where:",
                    "      D1=P*e1*{(H+K)/(a*cos(gam/2))}^2/(2.SQ)",
                    "      D2=P*e2*{(H-K)/(b*sin(gam/2))}^2/(2.SQ)",
                    "      P = 180/pi*sqrt(8 Ln2) 1.E-03 tan(theta)"},
                   true);
    // The correlation joins the two spreads. With corr(ab)=-1 the braces become the square of
    // sx.(h/a)**2 - sy.(k/b)**2, so the width vanishes for reflections where both terms are equal.
    case Strain_Model::Along_A_B:
      return Block({" => Strain along a and/or b in an orthorrombic lattice ",
                    "    Gaussian FWHM^2= 4.P^2.{sx**2.(h/a)**4 + sy**2.(k/b)**4 +",
                    "       +2.corr(ab).sx.sy.(h/a)**2.(k/b)**2}/SQ.SQ ,  where:",
                    "    the refined parameters are: sx,sy and corr(ab)", P4},
                   true);
    case Strain_Model::Along_A_B_C:
      return Block({" => Strain along a, b and c in an orthorrombic lattice ",
                    "    with corr(a,b) = corr(a,c) = -1 and corr(b,c)=0",
                    "    Gaussian FWHM^2= 4.P^2.{sx**2.(h/a)**4 + sy**2.(k/b)**4 +",
                    "       +sz**2.(l/c)**4}/SQ.SQ ,  where:",
                    "    the refined parameters are: sx,sy and sz", P4},
                   true);
    // The full width P.E applies to [hkl] along the strain axis, half of it at Phi=60 degrees and
    // none at 90. The caller prints the axis after this block.
    case Strain_Model::Uniaxial:
      return Block(
          {" => Uniaxial strain along a direction [S1,S2,S3] ", "    Gaussian FWHM= P.E.cos(Phi)",
           "    where E is the refined parameter and Phi=[hkl]^[S1,S2,S3]", P4},
          true);
    // Var(SQ) is the error propagation of SQ in A and C, whose derivatives are m^2 and l^2. For (0
    // 0 l) only Scc contributes; for (1 1 0) m^2 is 3 and only Saa does. The last line turns the
    // variance into a width.
    case Strain_Model::Hexagonal_Spreads:
      return Block({" => Strain adapted for hexagonal lattices   ",
                    "    3 strain parameters corresponding to: ",
                    "    Saa=Sigma(A), Scc=Sigma(C) and Cac=Correl(A,C)",
                    "  ->    SQ = A (h^2+k^2+hk) + C l^2 = A m^2 + C l^2",
                    "  -> Var(SQ)= Saa^2 m^4 + Scc^2 l^4 + 2 Saa Scc Cac m^2 l^2 ", FW},
                   true);
    // The four terms are summed before the root, so the parameters act on the squared width. For
    // (0 0 2) S(2) is 16/4 = 4 times Par(2), while S(3) and S(4) are zero.
    case Strain_Model::LaNi5:
      return Block({" => Strain adapted for compounds LaNi5-like. Formula by:  ", LaNi5_Reference,
                    "    Four param.: Gaussian FWHM=Sqrt(Sumj[S(j)]) tan(theta)",
                    "    -> S(1) =                                   x   Par(1)",
                    "    -> S(2) =  l^4             /(h^2+k^2+l^2)   x   Par(2)",
                    "    -> S(3) = (h^2 k^2+k^2 l^2)/(h^2+k^2+l^2)   x   Par(3)",
                    "    -> S(4) =  h^2 k^2         /(h^2+k^2+l^2)   x   Par(4)"},
                   true);
    // The six parameters are three spreads and three correlations. Each correlation drops out when
    // one of its two indices is zero, so (h 0 0) depends on Saa alone.
    case Strain_Model::Orthogonal_Spreads:
      return Block(
          {" => Strain adapted for Orthogonal lattices   ",
           "    6 strain parameters corresponding to :",
           "    Saa=Sigma(A), Sbb, Scc, Cab, Cac and Cbc=Correl(B,C) ",
           "  ->     SQ = A h^2+ B k^2 + C l^2 ",
           "  -> Var(SQ)= Saa^2 h^4 + Sbb^2 k^4 + Scc^2 l^4 + ",
           "              2 Saa Sbb Cab h^2 k^2 +", "              2 Saa Scc Cac h^2 l^2 +",
           "              2 Sbb Scc Cbc k^2 l^2 ", FW},
          true);
    // The 2-fold axis along c leaves hk as the only cross term of SQ, hence one more spread, Sdd,
    // and its correlation with C. Four spreads and four correlations make the eight parameters.
    case Strain_Model::Monoclinic_Spreads:
      return Block(
          {" => Strain in Monoclinic lattices (001-> 2-fold axis)",
           "    8 strain parameters corresponding to :",
           "    Saa=Sigma(A), Sbb, Scc, Sdd, Cab, Cac, Cbc, Ccd=Corr(C,D)",
           "  ->     SQ = A h^2+ B k^2 + C l^2  + D hk ",
           "  -> Var(SQ)= Saa^2 h^4 + Sbb^2 k^4 + Scc^2 l^4 + (Sdd hk)^2+",
           "              2 Saa Sbb Cab h^2 k^2 +", "              2 Saa Scc Cac h^2 l^2 +",
           "              2 Sbb Scc Cbc k^2 l^2 ", "              2 Scc Sdd Ccd h k l^2 ", FW},
          true);
    default:
      return;
  }
}

// The ranges tested below do not overlap, so their order is free. The sign matters: 2 means
// coefficients read for each reflection, while -2 means two hkl conditions. Unlike the size and
// strain texts, an unknown model is reported in the listing.
void Write_Shift_Model_Text(int model) {
  if (model == 2)
    return Block({" =>  Shift of Bragg reflections of the form (Ishif= 2): ",
                  "        Shv = coeff(hkl) * Shift1 * tan(theta)  ",
                  "     Where coeff(hkl) is a user-given coefficient for each",
                  "     reflection read in CODFILn.hkl"},
                 true);
  // The sign selects the function: for [hkl] along the axis, model 1 gives the full Shift1 and
  // model -1 gives zero.
  if (model == 1 || model == -1)
    return Block({" => Uniaxial shifts along a direction [S1,S2,S3] ",
                  "     Shift of Bragg reflections of the form: ",
                  "             Shv = Shift1 * cos(Phi)    (Ishif= 1)",
                  "          or Shv = Shift1 * sin(Phi)    (Ishif=-1)",
                  "     Where Phi is the angle: between [hkl] and [S1,S2,S3]"},
                 true);
  // The magnitude of the model is the number of conditions, which Write_Strain_And_Shift lists
  // over the same range. In two-theta space, a shift of 1 at d=2 and tan(theta)=0.5 moves the line
  // by 2.0*4*0.5*0.01 = 0.04.
  if (model >= -10 && model <= -2)
    return Block(
        {" =>  Shifts of Bragg reflections according to the expressions: ",
         "        Shv =  Shift(i) * 2.0*d^2*tan(theta)*1.E-02   (TwoTheta space)",
         "        Shv = -Shift(i) * d^3* Dtt1         *1.E-02   (T.O.F.   space)",
         "        Shv =  Shift(i) * 0.5* Dtt1/d       *1.E-02   (Energy   space)",
         "     Shift(i) is the refined parameter for reflections with hkl satisfying the ",
         "     conditions given below, of the form: n1.H+n2.K+n3.L = n4. n + n5",
         "     The presence of this type of shifts is typical of stacking and twin faults "},
        true);
  // The count of 21 comes from the monomials in h, k and l: six of degree 2 and fifteen of degree
  // 4.
  if (model == -102 || (model >= 101 && model <= 114))
    return Block(
        {" =>  Shifts of Bragg reflections according to the expressions: ",
         "        Shv =  Shift * 2.0*d^2*tan(theta)*1.E-02   (TwoTheta space)",
         "        Shv = -Shift * d^3* Dtt1         *1.E-02   (T.O.F.   space)",
         "        Shv =  Shift * 0.5* Dtt1/d       *1.E-02   (Energy   space)",
         "     Shift is calculated according to a general expression of the form:",
         "     Shift = SUM(H+K+L=2){ D2_HKL h^H k^K l^L } + SUM(H+K+L=4){ D4_HKL h^H k^K l^L}",
         "     The refined parameters are the coefficients of the quadratic, D2_HKL,",
         "     and quartic, D4_HKL, forms. A maximum of 21 (6+15) parameters are refinable "},
        true);
  // Values such as 3 or -11 end here. The message goes to the listing and control returns normally
  // to the caller.
  Put(Listing_Unit, "(A,I3)", " ==> Sorry, no shift model available! ", model);
}

// The heading takes two writes: the first leaves blank lines and names the phase, the second
// prints the fixed texts.
void Write_Rigid_Body_Heading(int phase) {
  Put(Listing_Unit, "(/,/,A,I2)", " ==>  Rigid Body constraints for phase ", phase);
  // The format holds four A fields for the four texts, and its last slash leaves a blank line. A
  // text added here needs a field of its own.
  Put(Listing_Unit, "(A,/,5X,A,/,A,/,A,/)",
      "==>   General Rigid-Body-constraints/TLS Subroutine for Rietveld Refinements   <==",
      "Rigid bodies and TLS: the Kestrano rigid-body module",
      "                 See Kestrano Manual for more informations",
      "                 =========================================");
}

// This only writes notes about how the atom parameters are read for a conical structure; it checks
// and changes none of them.
void Write_Conical_Magnetic_Notes(int phase) {
  Put(Listing_Unit, "(A,I3)", " ==> Comments on Magnetic Refinement of phase:", phase);
  // The entries of one blank separate the paragraphs of the notes.
  Block({"    Magnetic structure factor calculated for a conical",
         "    structure following the reference:", " ",
         "    Phys. Rev. 126(2), 556, 1962 (theory of conical spiral magnetic structures)", " ",
         "  -> P6 is the magnetic moment of the atom (in Bohr magnetons)",
         "  -> P7 is the half-angle cone of the atom (degrees)",
         "  -> P8 is the magnetic phase of the atom ",
         "  -> P9    of the first atom correspond to Phi",
         "  -> P10   of the first atom correspond to Theta",
         "  (Phi,Theta) are the spherical angles(degrees) of the cone axis", " ",
         "   It is recommended to generate the reflections using L-1 as ",
         "   Space group symbol and use for conical structures the value",
         "   IRF=0 (Generates satellites+ fundamentals). For a pure helix",
         "   IFR=-1 (only satellites are generated)",
         "   L=P,A,B,C,F,I,R is the lattice type -> Primitive or Centered)"});
  // One line of blanks and then an empty line set the notes off from what follows.
  Put(Listing_Unit, "(A,/)", "   ");
}

}  // namespace Run_Setup
