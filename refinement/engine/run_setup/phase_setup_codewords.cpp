// The codewords of the profile parameters of a phase in a pattern, as
// reals (a codeword 11 prints as 11.000), and of the phase's further
// parameter groups.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/data_model/phase_slot.h"
#include "text_math/kit_text.h"
#include "engine/run_setup/phase_setup.h"
#include "phase_setup_internal.h"

namespace Run_Setup {

using namespace Data_Model;
using namespace Internal;

namespace {

// Further parameter i sits in slot 97 + i. The loops count i from 1, so the first one is in slot
// 98.
constexpr int Further_Slot_Base = 97;

// The 5-character Laue names of the S_HKL strain by |Strain-Model| 1..14.
constexpr std::array<std::string_view, 14> Strain_Laue_Names = {
    " -1  ", " 2/m ", " mmm ", " 4/m ", "4/mmm", " -3 R", "-3m R",
    " -3  ", " -3m1", " -31m", " 6/m ", "6/mmm", " m3  ", " m3m "};

// A heading and the inclusive range of slots printed under it. The number of labels must equal
// last - first + 1, because the caller builds its number format from the range and not from the
// text.
struct Label_Line {
  std::string_view labels;
  int first, last;  // slots
};

// The label lines of the S_HKL strain parameters by Strain-Model.
std::vector<Label_Line> Strain_Label_Lines(int model) {
  // The first five labels are the same for the triclinic and the plain monoclinic case. The other
  // cases space their columns differently or hold other terms, so they spell out their own line.
  constexpr std::string_view five_a =
      "    S_400         S_040         S_004         S_220         S_202";
  switch (model) {
    case Laue_Class::Triclinic:
      return {{five_a, 18, 22},
              {"    S_022         S_211         S_121         S_112         S_310", 23, 27},
              {"    S_301         S_130         S_103         S_013         S_031", 28, 32}};
    case Laue_Class::Monoclinic:
      return {{five_a, 18, 22},
              {"        S_022         S_121         S_301         S_103", 23, 26}};
    case Strain_Model::Monoclinic_C:
      return {{"        S_400         S_040         S_004         S_220         S_202", 18, 22},
              {"        S_022         S_112         S_310         S_130", 23, 26}};
    // These six labels stand 13 columns apart instead of 14, which matches the separate F13.6
    // format the caller picks for a six-slot line.
    case Laue_Class::Orthorhombic:
      return {{"       S_400        S_040        S_004        S_220        S_202        S_022", 18,
               23}};
    case Laue_Class::Tetragonal_Low:
    case Laue_Class::Tetragonal_High:
      return {{"        S_400         S_004         S_220         S_202", 18, 21}};
    case Laue_Class::Rhombohedral_Low:
    case Laue_Class::Rhombohedral_High:
      return {{"        S_400         S_004         S_112         S_211", 18, 21}};
    case Laue_Class::Trigonal_Low:
    case Laue_Class::Trigonal_3m1:
    case Laue_Class::Trigonal_31m:
    case Laue_Class::Hexagonal_Low:
    case Laue_Class::Hexagonal_High:
      return {{"        S_400         S_004         S_112", 18, 20}};
    case Laue_Class::Cubic_Low:
    case Laue_Class::Cubic_High:
      return {{"        S_400         S_220", 18, 19}};
    default:
      return {};
  }
}

// The same code slots are listed under different names for time-of-flight and for the other x
// units; slots 3 to 5, for instance, are U,V,W in one and Sig-2, Sig-1, Sig-0 in the other. The
// lines after that choice depend on the second-wavelength flag and the profile number, not on the
// unit.
void Write_Profile_Listing(Data_Model::Engine_Records& R, int phase, int pattern) {
  const Phase_Record& ph = Phase(R, phase);
  const Phase_Pattern_Record& pp = Phase_Pattern(R, phase, pattern);
  const auto& c = pp.Phase_Codes;
  Put(Listing_Unit, "(/,A,I3)", " ==> CODEWORDS FOR PROFILE PARAMETERS of PATTERN#", pattern);
  if (Pattern(R, pattern).IXUNIT != X_Unit::Time_Of_Flight) {
    // Slots 18 to 20 are strain parameters here only under the Models microstructure. For the
    // other kinds three zeros are printed instead, and Write_Phase_Extras lists the slots under
    // its own headings, except for Quadratic_Size.
    const std::vector<float> strain =
        ph.Str != Microstructure::Models ? std::vector<float>(3, 0.0f) : Slot_Range(c, 18, 20);
    // The arguments fill the format's number fields strictly in order: 25 fields for 25 values. A
    // slot range added or moved must be matched in the format text, or the later codewords appear
    // under the wrong label.
    Put(Listing_Unit,
        "(/,' => Overall scale factor: ',F8.3,/,' => ETA (p-Voigt) OR M (Pearson VII): ',F8.3,/,"
        "' => Overall temperature factor: ',F8.3,/,' => Halfwidth U,V,W: ',3F8.3,/,"
        "' => X and Y parameters: ',2F8.3,/,' => Direct cell parameters: ',6F8.3,/,"
        "' => Preferred orientation parameters: ',2F8.3,/,"
        "' => Asymmetry parameters     : ',4F8.3,/,' => Strain parameters        : ',3F8.3,/,"
        "' => Size   parameters        : ',2F8.3)",
        c[Phase_Slot::Scale], c[Phase_Slot::Shape1], c[Phase_Slot::Bov], Slot_Range(c, 3, 5),
        Slot_Range(c, 15, 16), Slot_Range(c, 6, 11), Slot_Range(c, 12, 13), c[Phase_Slot::Asy1],
        Slot_Range(c, 35, 37), strain, c[Phase_Slot::GauSiz], c[Phase_Slot::LorSiz]);
  } else {
    // Here 30 fields take 30 values. Slots 46 to 50 carry the Lorentzian widths, strain and size,
    // the same slots that the split pseudo-Voigt profile below lists as right-hand halfwidth and
    // shape parameters.
    Put(Listing_Unit,
        "(/,' => Codeword - Overall scale factor: ',G13.6,/,"
        "' => Codeword  - T.O.F. Extinction parameter: ',F8.4,/,"
        "' => Codeword  - Overall temperature factor: ',F12.5,/,"
        "' => Codewords - T.O.F. Gaussian variances Sig-2, Sig-1, Sig-0: ',3F12.5,/,"
        "' => Codewords - T.O.F. <Unused> Xt,Yt parameters: ',2F12.4,/,"
        "' => Codewords - T.O.F. Gaussian and <unused> Size parameters Z1,Z0  : ',2F12.5,/,"
        "' => Codewords - T.O.F. Lorentzian FWHM Gam-2, Gam-1, Gam-0: ',3F12.5,/,"
        "' => Codewords - T.O.F. Lorentzian strain and size parameters (LStr,LSiz): ',2F12.5,/,"
        "' => Codewords - Direct cell parameters: ',6F9.4,/,"
        "' => Codewords - Preferred orientation parameters: ',2F8.4,/,"
        "' => Codewords - T.O.F. Peak shape parameter alpha0,beta0,alpha1,beta1/kappa: ',4F12.5,"
        "/,' => Codewords - Strain parameters s2,s1,s0: ',3F12.5,/)",
        c[Phase_Slot::Scale], c[Phase_Slot::Shape1], c[Phase_Slot::Bov], Slot_Range(c, 3, 5),
        Slot_Range(c, 15, 16), c[Phase_Slot::GauSiz], c[Phase_Slot::LorSiz], Slot_Range(c, 46, 48),
        Slot_Range(c, 49, 50), Slot_Range(c, 6, 11), Slot_Range(c, 12, 13), c[Phase_Slot::Asy1],
        Slot_Range(c, 35, 37), Slot_Range(c, 18, 20));
    if (pp.Npr == Profile::Tof_Btb_Gauss_Crossover)
      Put(Listing_Unit, "(A,4F10.4)",
          " => Codewords - Thermal alpha0t,beta0t,alpha1t,beta1t (Sorbeline formulation): ",
          Slot_Range(c, 60, 63));
  }
  if (Pattern(R, pattern).Lambda2_UVW == 1)
    Put(Listing_Unit, "(A,3F8.3)", " => CU2,CV2,CW2 for lambda(2) :", Slot_Range(c, 43, 45));
  // Slots 41 and 42 change meaning with the profile: left and right CPar for the split
  // pseudo-Voigt, further shape parameters for the triple one.
  if (pp.Npr == Profile::Split_Pseudo_Voigt) {
    Put(Listing_Unit, "(A,3F8.3)",
        " => Split pV right halfwidth parameters CUr,CVr,CWr: ", Slot_Range(c, 46, 48));
    Put(Listing_Unit, "(A,2F8.3)",
        " => Split pV right CEtaR0 and CXr parameters: ", Slot_Range(c, 49, 50));
    Put(Listing_Unit, "(A,2F8.3)",
        " => Left and right CPar (FWHM~Par/TanT):", Slot_Range(c, 41, 42));
  } else if (pp.Npr == Profile::Triple_Pseudo_Voigt) {
    Put(Listing_Unit, "(A,2F8.3)", " => Further shape parameters :", Slot_Range(c, 41, 42));
  }
}

// Without domains the scale slots are listed as plain scale factors. With domains the first
// remains the scale and the following ones are the domain fractions, which Write_Domain_Fractions
// prints.
void Write_Intensity_Listing(Data_Model::Engine_Records& R, int phase, int pattern) {
  const Phase_Record& ph = Phase(R, phase);
  const Phase_Pattern_Record& pp = Phase_Pattern(R, phase, pattern);
  const auto& c = pp.Phase_Codes;
  const int n = ph.N_Domains;
  if (n == 0) {
    Put(Listing_Unit, "(/,A,I2)", " ==> CODEWORDS FOR Scale and Extinction PARAMETERS for Pattern ",
        pattern);
    Put(Listing_Unit, "(/,A,6F8.3)", " => Scale factors ( 1: 6): ", Scale_Factors(c, 1, 6));
    const char* labels[] = {" => Scale factors ( 7:12): ", " => Scale factors (13:18): ",
                            " => Scale factors (19:24): "};
    // A further group is printed whole as soon as one of its factors is in use. With Num_ScaleFact
    // = 8, g = 1 passes (8 > 6) and prints factors 7 to 12, while g = 2 fails (8 > 12).
    for (int g = 1; g <= 3; ++g)
      if (pp.Num_ScaleFact > 6 * g)
        Put(Listing_Unit, "(/,A,6F8.3)", labels[g - 1], Scale_Factors(c, 6 * g + 1, 6 * g + 6));
  } else {
    Put(Listing_Unit, "(/,A)",
        " ==> CODEWORDS FOR Scale, Domain Fractons and Extinction PARAMETERS:");
    Put(Listing_Unit, "(/,A,F8.3)", " => Scale factor : ", c[Phase_Slot::Scale]);
    Write_Domain_Fractions(c, n);
  }
  // For integrated intensities slots 13 to 19 are extinction parameters; the profile listing reads
  // the same slots as preferred orientation, X and Y, and strain.
  Put(Listing_Unit, "(/,A,7F8.3,/)", " => Extinction parameters: ", Slot_Range(c, 13, 19));
}

// Besides listing values with their codes, this can change the stored values: symmetry mode
// amplitudes are forced into their allowed interval here.
void Write_Phase_Extras(Data_Model::Engine_Records& R, int phase, int pattern) {
  Phase_Record& ph = Phase(R, phase);
  Phase_Pattern_Record& pp = Phase_Pattern(R, phase, pattern);
  const auto& v = pp.Phase_Values;
  const auto& c = pp.Phase_Codes;
  if (Strain_Further_Terms(ph.Strain_Model))
    Put(Listing_Unit, "(A,/,5G14.5,/,5G14.5)",
        " => Additional strain parameters and codes: ", Slot_Range(v, 21, 25),
        Slot_Range(c, 21, 25));
  // The absolute value lets both signs of the job code through. Each line pairs a value with its
  // codeword under the name with the same index i.
  if (ph.Furth != 0 && std::abs(ph.JBT) == Phase_Job::Rigid_Body) {
    Put(Listing_Unit, "(/,/,A,/,/)", " => TLS parameters : ");
    for (int i = 1; i <= ph.Furth; ++i)
      Put(Listing_Unit, "(2X,A,F12.4,F12.4)",
          ORBX_Kit::Padded_To_Width(ph.Amplitude_Name[i], Phase_Record::Amplitude_Name_Width),
          v[Further_Slot_Base + i],
          c[Further_Slot_Base + i]);
  }
  if (ph.Furth != 0 && std::abs(ph.JBT) == Phase_Job::Symmetry_Modes) {
    if (ph.Max_Amplitude_Flag != 0) {
      const float a = ph.Max_Amplitude;
      Put(Listing_Unit, "(A,2F8.4,A)", " => Amplitudes of symmetry modes limited to interval: (",
          -a, a, " )");
      for (int i = 1; i <= ph.Furth; ++i) {
        float& x = pp.Phase_Values[Further_Slot_Base + i];
        // The inner max applies the lower bound and the outer min the upper one. With a = 0.5, a
        // stored -0.8 becomes -0.5 and 0.3 stays. x is a reference, so the clamped amplitude is
        // what later code reads for this phase and pattern.
        x = std::min(a, std::max(-a, x));
      }
    } else {
      Put(Listing_Unit, "(A)", " => Amplitudes of symmetry modes not constrained ");
    }
  }
  if (ph.Str != Microstructure::Models && ph.Str != Microstructure::Quadratic_Size) {
    if (ph.Strain_Model == Strain_Model::None) {
      Put(Listing_Unit, "(/,/,A,/,/)", " => Generalized Strain parameters and codes");
      Put(Listing_Unit, "(5G14.6,/,5F14.6)", Slot_Range(v, 18, 22), Slot_Range(c, 18, 22));
      Put(Listing_Unit, "(5G14.6,/,5F14.6)", Slot_Range(v, 23, 27), Slot_Range(c, 23, 27));
    } else {
      // The sign of the model plays no part in the name: both 2 and -2 take entry 1, \" 2/m \".
      // Outside the range five blanks keep the width of the heading.
      const int a = std::abs(ph.Strain_Model);
      const std::string name = a >= Laue_Class::Triclinic && a <= Laue_Class::Last
                                   ? std::string(Strain_Laue_Names[static_cast<std::size_t>(a - 1)])
                                   : std::string(5, ' ');
      Put(Listing_Unit, "(/,/,A,A)",
          " => Generalized S_HKL Strain parameters and codes for Laue Class ", name);
      for (const Label_Line& l : Strain_Label_Lines(ph.Strain_Model)) {
        const int n = l.last - l.first + 1;
        Put(Listing_Unit, "(A)", l.labels);
        const std::string f = std::to_string(n);
        // The first row holds the values and the second the codes, with n numbers in each. For
        // slots 18 to 21, n is 4 and the format becomes (4F14.6,/,4F14.6), so the columns stay
        // under their labels.
        Put(Listing_Unit, n == 6 ? "(6F13.6,/,6F13.6)" : "(" + f + "F14.6,/," + f + "F14.6)",
            Slot_Range(v, l.first, l.last), Slot_Range(c, l.first, l.last));
      }
    }
  }
  if (ph.Str >= 2) {
    Put(Listing_Unit, "(/,/,A,/,/)", " => Generalized Size parameters and codes");
    Put(Listing_Unit, "(6G14.6,/,6F14.6)", Slot_Range(v, 51, 56), Slot_Range(c, 51, 56));
  }
  // The profile test is an ordering of profile numbers, so it takes in the Tch_Pseudo_Voigt number
  // and those above it. Renumbering the profiles would change which phases get this line.
  if (ph.Strain_Model != Strain_Model::None && pp.Npr >= Profile::Tch_Pseudo_Voigt) {
    Put(Listing_Unit, "(A)", " =>  Lorentzian strain coeff.+ code ");
    Put(Listing_Unit, "(2F14.6)", v[Phase_Slot::Lorentz_Strain], c[Phase_Slot::Lorentz_Strain]);
  }
}

}  // namespace

// Either the phase's own reflection source or the kind of run is enough to select the
// integrated-intensity listing. A phase that does not contribute to the pattern returns at once,
// so its mode amplitudes are not clamped either.
void Write_Profile_Codewords(Data_Model::Engine_Records& R, int phase, int pattern) {
  const Phase_Pattern_Record& pp = Phase_Pattern(R, phase, pattern);
  if (pp.Phase_Contributes == 0) return;
  if (std::abs(pp.Irf) == Reflection_Source::Integrated_Intensities ||
      Global(R).ICRYG == Run_Kind::Integrated_Intensities)
    Write_Intensity_Listing(R, phase, pattern);
  else
    Write_Profile_Listing(R, phase, pattern);
  Write_Phase_Extras(R, phase, pattern);
}

void Write_Profile_Codewords(int phase, int pattern) {
  Write_Profile_Codewords(Data_Model::Records(), phase, pattern);
}

}  // namespace Run_Setup
