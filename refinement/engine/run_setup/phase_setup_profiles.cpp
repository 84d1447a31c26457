// The profile parameters of a phase in each pattern it contributes to:
// cell volume, the block of values by kind of data, their codewords, the
// size, strain and shift models, the Laue class of the cell, the cell
// metrics and local axes (once per phase) and the working matrices.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/data_model/atom_block_records.h"
#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/data_model/phase_slot.h"
#include "engine/reflection_terms/reflection_terms.h"
#include "engine/run/run_fault.h"
#include "engine/run/run_messages.h"
#include "engine/run_services/run_observer.h"
#include "engine/run_setup/phase_setup.h"
#include "phase_setup_internal.h"
#include "symmetry/orbx_cell.h"
#include "text_math/format_io.h"
#include "text_math/kit_matrix.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_numerics.h"

namespace Run_Setup {

using namespace Data_Model;
using namespace Internal;

namespace {

// A codeword smaller in magnitude than this counts as zero, that is, as a parameter already fixed.
constexpr float Fixed_Code = 1.0e-7f;
constexpr int Size_Condition_Base = 50;   // the size parameter of condition i: slot 50 + i
constexpr int Shift_Condition_Base = 63;  // the shift parameter of condition i: slot 63 + i
constexpr int Shift1_Slot = 38;
constexpr int Lambda_Half_Slot = 35;
// This is the same slot as that of size condition 1 (50 + 1). The two uses do not collide, because
// conditions belong to models -9 to -2 and harmonic coefficients to models of magnitude 15 to 22.
constexpr int First_Size_Coefficient = 51;

// The cell constants are indexed from 1: three edges, then three angles in degrees. They are
// copied into a plain list to fill the six cell fields of the listing formats.
std::vector<float> Cell_Of(const Phase_Pattern_Record& pp) {
  return {pp.Cell_Constants[1], pp.Cell_Constants[2], pp.Cell_Constants[3],
          pp.Cell_Constants[4], pp.Cell_Constants[5], pp.Cell_Constants[6]};
}

// This is the general triclinic formula, which covers every lattice. With a=b=4, c=6 and angles
// 90, 90, 120 the root is sqrt(1 - 0.25) = 0.866 and the volume about 83.1. The angles must form a
// real cell, or the root would be taken of a negative number.
float Cell_Volume(const Phase_Pattern_Record& pp) {
  const auto& c = pp.Cell_Constants;
  const float ca = ORBX_Numerics::Cosine_Degrees_sp(c[4]);
  const float cb = ORBX_Numerics::Cosine_Degrees_sp(c[5]);
  const float cg = ORBX_Numerics::Cosine_Degrees_sp(c[6]);
  return c[1] * c[2] * c[3] * std::sqrt(1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg);
}

// The block for integrated intensities replaces the profile parameters. Without domains it lists
// the scale factors in groups of six; with domains it lists one scale factor and the domain
// fractions.
void Write_Scale_Block(Data_Model::Engine_Records& R, int phase, int pattern) {
  const Phase_Record& ph = Phase(R, phase);
  const Phase_Pattern_Record& pp = Phase_Pattern(R, phase, pattern);
  const auto& v = pp.Phase_Values;
  const int n = ph.N_Domains;
  if (n == 0) {
    // The first six are printed whatever the number in use.
    Put(Listing_Unit, "(/,A,6G14.6)", " => Scale factors ( 1: 6) : ", Scale_Factors(v, 1, 6));
    const char* labels[] = {" => Scale factors ( 7:12) :", " => Scale factors (13:18) :",
                            " => Scale factors (19:24) :"};
    // A further group is printed whole as soon as one of its factors is in use. With Num_ScaleFact
    // = 13, the groups 7:12 and 13:18 appear and 19:24 does not. The three labels cover at most 24
    // factors.
    for (int g = 1; g <= 3; ++g)
      if (pp.Num_ScaleFact > 6 * g)
        Put(Listing_Unit, "(/,A,6G14.6)", labels[g - 1], Scale_Factors(v, 6 * g + 1, 6 * g + 6));
  } else {
    Put(Listing_Unit, "(/,A)", " ==> Scale and Domain Fractions:");
    Put(Listing_Unit, "(/,A,F8.3)", " => Scale factor : ", v[Phase_Slot::Scale]);
    Write_Domain_Fractions(v, n);
  }
  // Slots 13 to 19 are seven values, matching 7F14.4. The meaning of a slot depends on the kind of
  // data: slot 35 is Lambda/2 here but an asymmetry parameter in the constant-wavelength block.
  Put(Listing_Unit, "(/,A,7F14.4,/,A,6F14.4,/,A,F14.4,/)",
      " => Extinction  parameters: ", Slot_Range(v, 13, 19),
      " => Direct cell parameters: ", Cell_Of(pp),
      " => Lambda/2    parameters: ", v[Lambda_Half_Slot]);
}

// One format serves the whole block, so the arguments must follow it in order and number. The four
// asymmetry values come from two places, Asy1 and slots 35 to 37, and together fill a single
// 4F12.5.
void Write_Constant_Wavelength_Block(const Phase_Pattern_Record& pp) {
  const auto& v = pp.Phase_Values;
  Put(Listing_Unit,
      "(/,A,E14.6,/,A,F8.4,/,A,F12.5,/,A,3F12.5,/,A,2F12.4,/,A,6F9.4,/,A,2F8.4,/,A,4F12.5,/,A,"
      "3F12.5,/,A,2F12.5)",
      " => Overall scale factor: ", v[Phase_Slot::Scale],
      " => ETA (p-Voigt) OR M (Pearson VII): ", v[Phase_Slot::Shape1],
      " => Overall temperature factor: ", v[Phase_Slot::Bov],
      " => Halfwidth U,V,W: ", Slot_Range(v, 3, 5),
      " => X and Y parameters: ", Slot_Range(v, 15, 16),
      " => Direct cell parameters: ", Cell_Of(pp),
      " => Preferred orientation parameters: ", Slot_Range(v, 12, 13),
      " => Asymmetry parameters     : ", v[Phase_Slot::Asy1], Slot_Range(v, 35, 37),
      " => Strain parameters        : ", Slot_Range(v, 18, 20),
      " => Size   parameters        : ", v[Phase_Slot::GauSiz], v[Phase_Slot::LorSiz]);
}

// The same slots as in the constant-wavelength block carry other quantities here: slots 3 to 5
// hold the Gaussian variances instead of U, V, W, and Shape1 holds the extinction. The labels sit
// inside the format, so a change in the order of values must be made in both.
void Write_Time_Of_Flight_Block(const Phase_Pattern_Record& pp) {
  const auto& v = pp.Phase_Values;
  Put(Listing_Unit,
      "(/,' => Overall scale factor: ',G14.6,/,' => T.O.F. Extinction parameter: ',F8.4,/,"
      "' => Overall temperature factor: ',F12.5,/,"
      "' => T.O.F. Gaussian variances Sig-2, Sig-1, Sig-0: ',3F12.5,/,"
      "' => T.O.F. <Unused> Xt,Yt parameters: ',2F12.4,/,"
      "' => T.O.F. Gaussian and <unused> Size parameters Z1,Z0  : ',2F12.5,/,"
      "' => T.O.F. Lorentzian FWHM Gam-2, Gam-1, Gam-0: ',3F12.5,/,"
      "' => T.O.F. Lorentzian strain and size parameters (LStr,LSiz): ',2F12.5,/,"
      "' => Direct cell parameters: ',6F9.4,/,' => Preferred orientation parameters: ',2F8.4,/,"
      "' => T.O.F. Peak shape parameter alpha0,beta0,alpha1,beta1/kappa: ',4F12.5,/,"
      "' => Strain parameters s2,s1,s0: ',3F12.5,/)",
      v[Phase_Slot::Scale], v[Phase_Slot::Shape1], v[Phase_Slot::Bov], Slot_Range(v, 3, 5),
      Slot_Range(v, 15, 16), v[Phase_Slot::GauSiz], v[Phase_Slot::LorSiz], Slot_Range(v, 46, 48),
      Slot_Range(v, 49, 50), Cell_Of(pp), Slot_Range(v, 12, 13), v[Phase_Slot::Asy1],
      Slot_Range(v, 35, 37), Slot_Range(v, 18, 20));
  // Only the crossover profile uses a second, thermal set of exponential constants, kept in slots
  // 60 to 63.
  if (pp.Npr == Profile::Tof_Btb_Gauss_Crossover)
    Put(Listing_Unit, "(A,4F10.4)",
        " => Thermal alpha0t,beta0t,alpha1t,beta1t (Sorbeline formulation): ",
        Slot_Range(v, 60, 63));
}

// The record is passed as changeable because negative X and Y values are replaced here. The rest
// of the function only writes what the profile function and orientation model add to the main
// block.
void Write_Additional_Lines(Data_Model::Engine_Records& R, int pattern, Phase_Pattern_Record& pp) {
  auto& v = pp.Phase_Values;
  const Pattern_Record& pat = Pattern(R, pattern);
  if (pat.Lambda2_UVW == 1)
    Put(Listing_Unit, "(A,3F10.5)", " => U2,V2,W2 for lambda(2) :", Slot_Range(v, 43, 45));
  // The split profile keeps its right-hand side in slots of its own, 46 to 50. Slots 46 to 50 hold
  // Lorentzian terms in the time-of-flight block, so their labels depend on the profile function.
  if (pp.Npr == Profile::Split_Pseudo_Voigt) {
    Put(Listing_Unit, "(A,3F10.5)",
        " => Split pV right halfwidth parameters Ur,Vr,Wr: ", Slot_Range(v, 46, 48));
    Put(Listing_Unit, "(A,2F10.5)",
        " => Split pV right EtaR0 and Xr parameters: ", Slot_Range(v, 49, 50));
    Put(Listing_Unit, "(A,2F10.5)",
        " => Left and right Par (FWHM ~ Par/tanT):", Slot_Range(v, 41, 42));
  } else if (pp.Npr == Profile::Triple_Pseudo_Voigt) {
    Put(Listing_Unit, "(A,2F10.5)", " => Further shape parameters :", Slot_Range(v, 41, 42));
  } else if (pp.Npr == Profile::Asymmetric_Pseudo_Voigt ||
             (pp.Npr == Profile::Tch_Pseudo_Voigt && pat.IXUNIT == X_Unit::Two_Theta)) {
    Put(Listing_Unit, "(A,2F10.5)",
        " => Further shape parameters (S_L and D_L):", Slot_Range(v, 41, 42));
    Put(Listing_Unit, "(A,/,A)", "    S_L is source width/detector distance",
        "    D_L is detector width/detector distance");
  }
  // Only values below zero are replaced; a zero stays as it is. The main block has already been
  // written by then, so it shows the values as read, while the record goes on with 0.001.
  if (pp.Npr == Profile::Tch_Pseudo_Voigt && (v[Phase_Slot::X] < 0.0f || v[Phase_Slot::Y] < 0.0f)) {
    Run_Services::Observer().Screen(" Input X and/or Y parameters negative!");
    Run_Services::Observer().Screen("                (value fixed at 0.001)");
    for (int s : {15, 16})
      if (v[s] < 0.0f) v[s] = 0.001f;
  }
  // Both multi-axial models share this table, with one line per axis holding its hkl, its
  // parameter, its fraction and their codewords.
  if (pat.NORI == Orientation_Model::Multi_Axial_March_Dollase ||
      pat.NORI == Orientation_Model::Multi_Axial_Wright) {
    Put(Listing_Unit, "(A)",
        " =>  March-Dollase multi-axial model for preferred orientation (naxes, NOrstp)");
    Put(Listing_Unit, "(I6,I6)", pp.naxes, pp.N_Int_steps);
    Put(Listing_Unit, "(A)", "!    Pref-hkl           MD-r   Code(MD-r)    Fraction  Code(Fract.)");
    for (int j = 1; j <= pp.naxes; ++j) {
      // Parameter and fraction alternate in the slots: axis 1 uses 85 and 86, axis 2 uses 87 and
      // 88.
      const int r = 83 + 2 * j, f = 84 + 2 * j;
      Put(Listing_Unit, "(3F6.2,2(F12.4,F9.3))", pp.PO_Axis_Hkl(1, j), pp.PO_Axis_Hkl(2, j),
          pp.PO_Axis_Hkl(3, j), v[r], pp.Phase_Codes[r], v[f], pp.Phase_Codes[f]);
    }
  }
}

// The size model and its coefficients (Str <= 1).
void Write_Size_Block(Data_Model::Engine_Records& R, int phase, int pattern) {
  const Phase_Record& ph = Phase(R, phase);
  const Phase_Pattern_Record& pp = Phase_Pattern(R, phase, pattern);
  const int m = ph.Size_Model;
  // Model 0 prints nothing at all, since none of the tests below matches it either.
  if (m != 0) {
    Put(Listing_Unit, "(A,I2,A,/)", " => The ", m, "th model for size is used");
    Write_Size_Model_Text(m);
  }
  // The sign tells platelet from needle, but both need the axis that the text refers to as [uvw].
  if (std::abs(m) == 1)
    Put(Listing_Unit, "(A,3F8.4,/)", " => Platelet(1) or Needle(-1) axis: ", ph.Size_Axis[1],
        ph.Size_Axis[2], ph.Size_Axis[3]);
  // The magnitude of the model is the number of conditions: model -3 lists three, with their
  // parameters in slots 51 to 53. The cap in the loop keeps the index within the stored
  // conditions.
  if (m > -10 && m < -1) {
    Put(Listing_Unit, "(A)",
        " => Size-Broadening hkl-conditions and corresponding size parameter (p=1000/D): ");
    for (int i = 1; i <= -m && i <= Max_Size_Conditions; ++i) {
      const int s = Size_Condition_Base + i;
      Put(Listing_Unit, "(3X,5(F6.2,A),A,F12.5,A,F10.3,A,3I3)", ph.Size_Cond_Values(1, i), " H + ",
          ph.Size_Cond_Values(2, i), " K + ", ph.Size_Cond_Values(3, i),
          " L = ", ph.Size_Cond_Values(4, i), " n +/- ", ph.Size_Cond_Values(5, i), " ; ",
          "   Size-param:", pp.Phase_Values[s], "  Code: ", pp.Phase_Codes[s],
          "  Additional condition:", ph.Size_Cond_Hkl(1, i), ph.Size_Cond_Hkl(2, i),
          ph.Size_Cond_Hkl(3, i));
    }
  }
  // A row describes one harmonic model: two heading lines, the column titles and the count of
  // coefficients. The second pair of titles and count is for models with more than six or seven
  // terms, whose coefficients need another row.
  struct Harmonics {
    int model;
    std::string_view first, second, columns, more_columns;
    int n, more;
  };
  constexpr std::string_view sph = " => Coefficients of Spherical Harmonics for anisotropic size ";
  // The counts must agree with the titles beside them, as they set both the slots read and the
  // format. The order of the rows is free, because they are found by model number.
  static const Harmonics table[] = {
      {22, sph, "    broadening for a triclinic lattice ",
       "    Y00        Y20         Y21+       Y21-        Y22+      Y22-", "", 6, 0},
      {20, sph, "    broadening for a trigonal lattice (hexagonal setting)",
       "    Y00        Y20         Y40        Y43+        Y43- ", "", 5, 0},
      {19, sph, "    broadening for a hexagonal lattice ",
       "    Y00        Y20         Y40        Y60         Y66+      Y66-", "", 6, 0},
      {18, sph, "    broadening for an orthorhombic lattice ",
       "    Y00        Y20         Y22+       Y40         Y42+      Y44+", "", 6, 0},
      {17, " => Coefficients of Cubic Harmonics for anisotropic size ",
       "    broadening for a cubic lattice",
       "    K00        K41         K61        K62         K81 ", "", 5, 0},
      {16, sph, "    broadening for a trigonal lattice (hexagonal setting)",
       "    Y00        Y20         Y40        Y43-        Y60       Y63       Y66+", "", 7, 0},
      {15, sph, "    broadening for a monoclinic lattice (b-unique)",
       "    Y00        Y22+        Y22-       Y20         Y44+      Y44-",
       "    Y42+       Y42-        Y40", 6, 3},
      {21, sph, "    broadening for a tetragonal lattice ",
       "    Y00        Y20         Y40        Y44+        Y44-      Y60", "    Y64+       Y64-", 6,
       2}};
  for (const Harmonics& h : table) {
    // The sign of the model is ignored here. The model numbers in the table are all different, so
    // at most one row is printed.
    if (h.model != std::abs(m)) continue;
    Put(Listing_Unit, "(A,/,A,/,A)", h.first, h.second, h.columns);
    const auto& v = pp.Phase_Values;
    const auto& c = pp.Phase_Codes;
    const int f = First_Size_Coefficient;
    // The repeat count goes into the format as text: n = 6 gives (6F11.6) for the values and
    // (6F11.4) for the codewords, which are printed beneath them.
    const std::string n = std::to_string(h.n);
    Put(Listing_Unit, "(" + n + "F11.6)", Slot_Range(v, f, f + h.n - 1));
    Put(Listing_Unit, "(" + n + "F11.4)", Slot_Range(c, f, f + h.n - 1));
    // The second row continues in the next free slots. For the monoclinic model the first six
    // coefficients are in 51 to 56 and the other three in 57 to 59.
    if (h.more > 0) {
      const std::string k = std::to_string(h.more);
      Put(Listing_Unit, "(A)", h.more_columns);
      Put(Listing_Unit, "(" + k + "F11.6)", Slot_Range(v, f + h.n, f + h.n + h.more - 1));
      Put(Listing_Unit, "(" + k + "F11.4)", Slot_Range(c, f + h.n, f + h.n + h.more - 1));
    }
  }
}

// The strain model (Str 0) and the hkl-dependent shift model.
void Write_Strain_And_Shift(Data_Model::Engine_Records& R, int phase, int pattern) {
  // The phase is taken as changeable because the count of null shift conditions is set below.
  Phase_Record& ph = Phase(R, phase);
  const Phase_Pattern_Record& pp = Phase_Pattern(R, phase, pattern);
  // Both tests are needed: the strain model number is used only when Str selects the models, and
  // even then it may be none.
  if (ph.Str == Microstructure::Models && ph.Strain_Model != Strain_Model::None) {
    Put(Listing_Unit, "(A,I2,A,/)", " => The ", ph.Strain_Model, "th model for strain is used");
    Write_Strain_Model_Text(ph.Strain_Model);
    if (ph.Strain_Model == Strain_Model::Uniaxial)
      Put(Listing_Unit, "(A,3F8.4,/)", " => Microstrain axis: ", ph.Strain_Axis[1],
          ph.Strain_Axis[2], ph.Strain_Axis[3]);
  }
  const int s = ph.ModS;
  // Without a shift model the function ends here, and the count of null conditions keeps its
  // earlier value.
  if (s == 0) return;
  Put(Listing_Unit, "(/,A,I2,A,/)", " => The ", s, "th model for hkl-dependent Shift is used");
  Write_Shift_Model_Text(s);
  // Slots 38 to 40 are listed for every shift model. Models with conditions have their own
  // parameters from slot 64 on, listed further down.
  Put(Listing_Unit, "(/,A,3F10.5)",
      " => Shift parameters: ", Slot_Range(pp.Phase_Values, Shift1_Slot, Shift1_Slot + 2));
  Put(Listing_Unit, "(A,3F10.5,/)",
      "              Codes : ", Slot_Range(pp.Phase_Codes, Shift1_Slot, Shift1_Slot + 2));
  if (std::abs(s) == 1)
    Put(Listing_Unit, "(A,3F8.4,/)", " => Shift-cos(1) or Shift-sin(-1) axis: ", ph.Shift_Axis[1],
        ph.Shift_Axis[2], ph.Shift_Axis[3]);
  // The limits match the conditions text in Write_Shift_Model_Text. Model -3 lists three
  // conditions, with slots 64 to 66.
  if (s >= -10 && s <= -2) {
    Put(Listing_Unit, "(A)", " => Shift conditions and shift parameters");
    // The function runs for each pattern the phase contributes to, while the count belongs to the
    // phase. Without this reset it would grow with every pattern.
    ph.Shift_Null_Conditions = 0;
    for (int i = 1; i <= -s && i <= Max_Shift_Conditions; ++i) {
      // A condition with zero factors for H, K and L puts no restriction on the indices; these are
      // counted whatever their last two numbers are.
      if (ph.Shift_Cond(1, i) == 0 && ph.Shift_Cond(2, i) == 0 && ph.Shift_Cond(3, i) == 0)
        ++ph.Shift_Null_Conditions;
      const int slot = Shift_Condition_Base + i;
      Put(Listing_Unit, "(3X,5(I3,A),A,F12.5,A,F10.3)", ph.Shift_Cond(1, i), "H + ",
          ph.Shift_Cond(2, i), "K + ", ph.Shift_Cond(3, i), "L = ", ph.Shift_Cond(4, i), "n +/- ",
          ph.Shift_Cond(5, i), " ; ", "   Shift-param:", pp.Phase_Values[slot],
          "  Code: ", pp.Phase_Codes[slot]);
    }
  }
}

// The rotation to the local axes of each multipolar atom of the phase.
void Write_Local_Axes(Data_Model::Engine_Records& R, int phase) {
  // The matrix is worked out for each atom, stored in its multipole record and then listed.
  const Phase_Record& ph = Phase(R, phase);
  for (int i = 1; i <= ph.Nat; ++i) {
    const int n = Atom_Number(R, phase, i);
    const Atom_Param_Record& a = Atom(R, n);
    // The type is trimmed, so padding does not affect the comparison. MPOL is not among the types
    // handled here, although its form factors are listed elsewhere.
    const std::string code(ORBX_Kit::Trim(a.Typ));
    if (code != "MULT" && code != "DIPO" && code != "QUAD" && code != "HXAP" && code != "DISP")
      continue;
    Atom_Block_Records& blocks = Atom_Blocks(R);
    // Spc is the atom's place in the multipole records, counted from 1. An atom without a valid
    // place is passed over, which protects the access that follows.
    if (a.Spc < 1 || a.Spc > blocks.Multipole_Count) continue;
    Multipole_Record& m = blocks.Multipole[a.Spc];
    Matrix3 r{};
    // Mode -1 builds the axes from the atoms named in the frame text. Any other mode turns about
    // the given axis by the angle with its sign reversed, using the cell of the phase.
    if (m.Frame_Mode == -1) {
      Local_Axes_From_Atoms(R, Phase_Atom_Offset(R, phase), phase,
                            ORBX_Kit::Cut_Text(m.Frame_Text, Multipole_Record::Frame_Text_Width),
                            r);
    } else {
      r = ORBX_Cell::Rotation_Matrix_About_Axis({m.Axis[1], m.Axis[2], m.Axis[3]}, -m.Angle,
                                                ph.Phase_Cell);
    }
    // The computed matrix counts from 0 and the stored one from 1, hence the shift of both
    // indices.
    for (int row = 1; row <= 3; ++row)
      for (int col = 1; col <= 3; ++col)
        m.Frame_Matrix(row, col) =
            r[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(col - 1)];
    Put(Listing_Unit, "(/,A,A,A,A)", " => Rotation matrix to local cartesian axis for atom: ",
        ORBX_Kit::Padded_To_Width(a.Atom_Label, Atom_Param_Record::Label_Width), "  ",
        ORBX_Kit::Padded_To_Width(a.Typ, Atom_Param_Record::Typ_Width));
    // Storage order, the first index fastest: column after column.
    std::vector<float> elements;
    // With three numbers to a line, each printed line is a column of the matrix and not a row.
    for (int col = 0; col < 3; ++col)
      for (int row = 0; row < 3; ++row)
        elements.push_back(r[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)]);
    Put(Listing_Unit, "(3F12.4)", elements);
  }
}

}  // namespace

// The time-of-flight absorption of a cylinder works on one coefficient set
// at the bank's Bragg angle.  The bank's place among the global parameters
// holds 2 sin(theta) once the pattern is read, so half of it is the sine
// the coefficient set is a function of (the degrees of the angle itself
// would put the fitted expressions far outside their range).
void Internal::Cylinder_Absorption(Data_Model::Engine_Records& R, int phase, int pattern) {
  const Pattern_Record& pat = Pattern(R, pattern);
  const int npr = Phase_Pattern(R, phase, pattern).Npr;
  // All three conditions must hold: a suitable profile function, time-of-flight data and one of
  // the two cylinder corrections. Otherwise nothing is computed. For a bank at two-theta 90 the
  // stored value is 1.414 and the sine passed on is 0.707.
  if ((npr == Profile::Triple_Pseudo_Voigt || npr > Profile::Tch_Pseudo_Voigt) &&
      pat.IXUNIT == X_Unit::Time_Of_Flight &&
      (pat.Iabscor == Absorption_Correction::Cylinder_Hewat ||
       pat.Iabscor == Absorption_Correction::Cylinder_Lobanov))
    Reflection_Terms::Cylinder_Absorption_Coeffs(
        R, 0.5f * pat.GLB_Value[Data_Model::Global_Slot::Lambda]);
}

// This stops a combination of data kind, profile function and job type for which no formulas
// exist, naming the choices that work. Patterns the phase does not contribute to are not checked.
void Refuse_Phase_Without_Laws(Data_Model::Engine_Records& R, int phase, int k) {
  if (!Contributes(R, phase, k)) return;
  const Pattern_Record& pat = Pattern(R, k);
  const Phase_Pattern_Record& pp = Phase_Pattern(R, phase, k);
  const int npr = pp.Npr, jbt = Phase(R, phase).JBT;
  // Integrated intensities involve no peak profile, so the profile number is not tested for them.
  if (std::abs(pp.Irf) == Reflection_Source::Integrated_Intensities) return;
  // The fault carries two detailed lines, what was refused and what to use instead, plus a short
  // summary. The phase number is captured, so the calls below give only what differs.
  const auto refuse = [&](const char* what, int value, const char* data, const char* laws) {
    Run_Services::Raise_Fault(
        {{Format_IO::Write("(a,i3,a,a,i4,a,a)", " => Phase", phase, ":", what, value,
                           " has no laws for ", data),
          std::string(" => Use ") + laws},
         Format_IO::Write("(a,a,a,i3)", " =>", what, " not available for phase", phase)});
  };
  // For time-of-flight data the accepted profile functions are listed one by one, so a newly added
  // one is refused until it is named here and in the message.
  if (pat.IXUNIT == X_Unit::Time_Of_Flight) {
    if (npr != Profile::Tch_Pseudo_Voigt && npr != Profile::Tof_Btb_Gauss &&
        npr != Profile::Tof_Btb_Gauss_Crossover && npr != Profile::Tof_Btb_Pseudo_Voigt)
      refuse(" profile function", npr, "time-of-flight data", "Npr = 7, 9, 10 or 13");
    // A job type and its negative are treated alike; the message still shows the value as given.
    const int a = std::abs(jbt);
    if (a != 0 && a != 1 && a != 2 && a != 3 && a != 4 && a != 5 && a != 6 && a != 10)
      refuse(" job type", jbt, "time-of-flight data", "Jbt = 0, 1, 2, 3, 4, 5, 6 or 10");
  } else if (pat.IXUNIT == X_Unit::Two_Theta || pat.IXUNIT == X_Unit::Q ||
             pat.IXUNIT == X_Unit::Inverse_D) {
    // The back-to-back exponentials take their decay constants from the
    // time-of-flight laws alone: on an angle pattern every peak would be
    // zero and the first cycle singular.
    if (npr == Profile::Tof_Btb_Gauss || npr == Profile::Tof_Btb_Gauss_Crossover ||
        npr == Profile::Tof_Btb_Pseudo_Voigt)
      refuse(" profile function", npr, "constant-wavelength data", "Npr = 0 to 8, 11 or 12");
  } else if (pat.IXUNIT == X_Unit::Energy) {
    // The range runs from 0 to the Tch_Pseudo_Voigt number, with one gap for the triple
    // pseudo-Voigt. Negative numbers are refused too.
    if (npr < 0 || npr > Profile::Tch_Pseudo_Voigt || npr == Profile::Triple_Pseudo_Voigt)
      refuse(" profile function", npr, "energy-dispersive data", "Npr = 0, 1, 2, 3, 5, 6 or 7");
    const int a = std::abs(jbt);
    if (a != 0 && a != 2 && a != 3 && a != 4)
      refuse(" job type", jbt, "energy-dispersive data", "Jbt = 0, 2, 3 or 4");
  }
}

// This is the pass over one phase in one pattern. Values are corrected first where needed, then
// listed, and the matrices are copied last. A phase that does not contribute to the pattern is
// left untouched.
void Phase_Pattern_Profiles(Data_Model::Engine_Records& R, int phase, int k) {
  Phase_Record& ph = Phase(R, phase);
  if (!Contributes(R, phase, k)) return;
  Phase_Pattern_Record& pp = Phase_Pattern(R, phase, k);
  const Pattern_Record& pat = Pattern(R, k);
  const bool intensities = std::abs(pp.Irf) == Reflection_Source::Integrated_Intensities ||
                           Global(R).ICRYG == Run_Kind::Integrated_Intensities;
  if (pp.Irf == Reflection_Source::Integrated_Intensities ||
      Global(R).ICRYG == Run_Kind::Integrated_Intensities)
    Put(Listing_Unit, "(/,A,I3)",
        " =>-------> SCALE FACTORS, EXTINCTION AND CELL PARAMETERS FOR PATTERN:", k);
  else
    Put(Listing_Unit, "(/,A,I3)", " =>-------> PROFILE PARAMETERS FOR PATTERN:", k);
  // The volume comes from the cell constants of this pattern, so it is set separately for each
  // pattern.
  pp.Cell_Volume = Cell_Volume(pp);
  Cylinder_Absorption(R, phase, k);
  // In this job type the scale factor is held fixed. A codeword of 11.0, for example, is set to
  // zero and the user is told; a codeword that is already zero passes without a message.
  if (std::abs(ph.JBT) == Phase_Job::Profile_Matching_Scale &&
      std::fabs(pp.Phase_Codes[Data_Model::Phase_Slot::Scale]) >= Fixed_Code) {
    Run_Services::Observer().Screen_Values(" Scale factor fixed for phase:", phase, 0.0f, 1);
    pp.Phase_Codes[Data_Model::Phase_Slot::Scale] = 0.0f;
  }
  if (intensities) {
    Write_Scale_Block(R, phase, k);
  } else {
    // In the March-Dollase model a parameter of 1 means no preferred orientation. When it is to be
    // refined, it starts from 0.999 instead. This comes before the block is written, so the
    // listing shows the changed value. A fixed parameter keeps its 1.
    if (pat.NORI == Orientation_Model::March_Dollase &&
        std::fabs(pp.Phase_Codes[Data_Model::Phase_Slot::Pref1]) >= 0.2f &&
        std::fabs(pp.Phase_Values[Data_Model::Phase_Slot::Pref1] - 1.0f) < 1.0e-5f)
      pp.Phase_Values[Data_Model::Phase_Slot::Pref1] = 0.999f;
    if (pat.IXUNIT == X_Unit::Time_Of_Flight)
      Write_Time_Of_Flight_Block(pp);
    else
      Write_Constant_Wavelength_Block(pp);
    Write_Additional_Lines(R, k, pp);
  }
  // The codewords follow the corrections above, so a scale codeword that was cleared is already
  // zero here.
  Write_Profile_Codewords(R, phase, k);
  if (ph.Str <= 1) Write_Size_Block(R, phase, k);
  Write_Strain_And_Shift(R, phase, k);
  Put(Listing_Unit, "(/,A,A)", " => Cell constraints according to Laue symmetry: ",
      ORBX_Kit::Padded_To_Width(ph.Phase_SpaceGroup.Laue_Class,
                                ORBX_Space_Groups::SpaceGroup_Record::Laue_Class_Width));
  // The cell metrics and the local axes once per phase, at the first
  // pattern it contributes to.
  int first = 0;
  // The search stops at the first contributing pattern. If a phase contributes to patterns 2 and
  // 3, the metrics and axes are written in the call for 2 and skipped for 3. It always finds one,
  // since pattern k itself contributes.
  for (int p = 1; p <= Pattern_Count(R) && first == 0; ++p)
    if (Contributes(R, phase, p)) first = p;
  if (k == first) {
    ORBX_Cell::Write_Cell_Metrics(ph.Phase_Cell, Listing_Unit);
    if (ph.Nat != 0) Write_Local_Axes(R, phase);
  }
  const auto& c = ph.Phase_Cell;
  // The copy stands outside the test for the first pattern, but it reads only the phase's cell, so
  // it does not depend on the pattern.
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      const auto r = static_cast<std::size_t>(i - 1), s = static_cast<std::size_t>(j - 1);
      ph.Work_Cr_Orth(i, j) = c.Cr_Orth_cel[r][s];
      ph.Work_Orth_Cr(i, j) = c.Orth_Cr_cel[r][s];
      // The swapped indices store the transpose: element (1,2) here is element (2,1) of
      // Work_Orth_Cr.
      ph.Work_Orth_Cr_T(i, j) = c.Orth_Cr_cel[s][r];
    }
}

// This form is for callers that hold no records of their own; it works on the shared set returned
// by Records().
void Phase_Pattern_Profiles(int phase, int k) {
  Phase_Pattern_Profiles(Data_Model::Records(), phase, k);
}

}  // namespace Run_Setup
