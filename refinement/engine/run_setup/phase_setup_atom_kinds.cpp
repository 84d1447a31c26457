// The atom lines of the phase kinds with layouts of their own: combined
// crystal and magnetic phases (|Jbt| 10) with their sub-blocks, modulated
// phases (|Jbt| 15), rigid bodies (|Jbt| 4, whose angles become radians)
// and the symmetry modes of a phase (|Jbt| 6).
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/data_model/atom_block_records.h"
#include "engine/data_model/atom_label_digits.h"
#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/data_model/phase_slot.h"
#include "engine/run/run_messages.h"
#include "engine/run_services/run_observer.h"
#include "engine/run_setup/phase_setup.h"
#include "phase_setup_internal.h"
#include "symmetry/orbx_space_groups.h"
#include "text_math/kit_math.h"
#include "text_math/kit_text.h"

namespace Run_Setup {

using namespace Data_Model;
using namespace Internal;
namespace sg = ORBX_Space_Groups;

namespace {

using ORBX_Kit::Degrees_To_Radians;

// Writes the atom part of the listing for the phase kinds with their own layouts, with one entry
// point per layout: combined or modulated atoms, rigid bodies, and symmetry modes. The atom
// writers go through the atoms of the phase, call Set_Site on each before its line is printed, and
// print values and codewords from the same slot numbers of Atom_Values and Atom_Codes. Rigid
// bodies are also changed here: their angles, and the annealing limits and steps that belong to
// them, become radians after the atom has been printed. Labels and types are padded to a fixed
// width to keep the columns aligned.
std::string Label(const Atom_Param_Record& a) {
  return ORBX_Kit::Padded_To_Width(a.Atom_Label, Atom_Param_Record::Label_Width);
}
std::string Type(const Atom_Param_Record& a) {
  return ORBX_Kit::Padded_To_Width(a.Typ, Atom_Param_Record::Typ_Width);
}

// The density model of a multipolar or orbital atom and its local axes.
void Write_Density_Model(Data_Model::Engine_Records& R, const Atom_Param_Record& a) {
  const std::string code(ORBX_Kit::Trim(a.Typ));
  const Atom_Block_Records& blocks = Atom_Blocks(R);
  // Spc counts from 1 into the multipole records. When it points outside them, the defaults of
  // `none` are printed instead of reading beyond the table: with a count of 2, an Spc of 3 has no
  // record.
  const bool has_record = a.Spc >= 1 && a.Spc <= blocks.Multipole_Count;
  const Multipole_Record none{};
  const Multipole_Record& m = has_record ? blocks.Multipole[a.Spc] : none;
  // Writes each text as a line of its own.
  const auto lines = [](std::initializer_list<std::string_view> texts) {
    for (std::string_view t : texts) Put(Listing_Unit, "(2X,A)", t);
  };
  // The trimmed type code selects the coefficient list and says how many exponents are printed:
  // six for MULT, two for DISP and one for the others.
  if (code == "MULT") {
    lines({" Scattering density approximated by multipolar development ",
           " List of 32 coefficients read:",
           "     A(00+), Zed(s1), B(00+), Zed(s2), A(11+), A(11-), A(10+)",
           "     Zed(1),  A(22+), A(22-),  A(21+), A(21-), A(20+), Zed(2)",
           "     A(33+),  A(33-), A(32+),  A(32-), A(31+), A(31-), A(30-)",
           "     Zed(3),  A(44+), A(44-),  A(43+), A(43-), A(42+), A(42-)",
           "     A(41+),  A(41-), A(40+),  Zed(4)"});
    Put(Listing_Unit, "(2X,A,6I3)",
        " Exponents of Slater Functions (ns1,ns2,n1,n2,n3,n4):", m.Exponents[1], m.Exponents[2],
        m.Exponents[3], m.Exponents[4], m.Exponents[5], m.Exponents[6]);
  } else if (code == "DIPO") {
    lines({" Scattering density from a p-orbital (l=1) ", " List of 6+1 coefficients read:",
           "     Occ, A(11+), A(11-), Phi(11-), A(10+), Phi(10+), Zeff"});
    Put(Listing_Unit, "(2X,A,I3)", " Radial Model (n):", m.Exponents[1]);
  } else if (code == "QUAD") {
    lines({" Scattering density from a d-orbital (l=2) ", " List of 10+1 coefficients read:",
           "          Occ, A(22+),   A(22-), Phi(22-), A(21+), Phi(21+), A(21-)",
           "     Phi(21-), A(20+), Phi(20+), Zeff"});
    Put(Listing_Unit, "(2X,A,I3)", " Radial Model (n):", m.Exponents[1]);
  } else if (code == "HXAP") {
    lines({" Scattering density from a f-orbital (l=3) ", " List of 14+1 coefficients read:",
           "     Occ,      A(33+),   A(33-), Phi(33-),   A(32+), Phi(32+),   A(32-)",
           "     Phi(32-), A(31+), Phi(31+),   A(31-), Phi(31-),   A(30+), Phi(30+)", "     Zeff"});
    Put(Listing_Unit, "(2X,A,I3)", " Radial Model (n):", m.Exponents[1]);
  } else if (code == "DISP") {
    lines({" Scattering density from a hybrid sp-orbital ", " List of 8+1 coefficients read:",
           "          Occ,  A(11+),   A(11-), Phi(11-),   A(10+), Phi(10+),   A(00+)",
           "     Phi(00+), Zeff(p),  Zeff(s)"});
    Put(Listing_Unit, "(2X,A,2I3)", " Radial Model (np, ns):", m.Exponents[1], m.Exponents[2]);
  } else {
    // Any other code has no density model, so the local axes are left out as well.
    return;
  }
  // With mode -1 the axes come from atom labels, so the stored text is shown; otherwise the
  // rotation is given by its angle and axis.
  if (m.Frame_Mode == -1) {
    Put(Listing_Unit, "(2X,A)", " Local cartesian axes obtained from the following info: ");
    Put(Listing_Unit, "(2X,A)",
        " -> V1 V2  Atoms 1->4 : " + std::string(ORBX_Kit::Trim_Right(m.Frame_Text)));
  } else {
    Put(Listing_Unit, "(2X,A)", " Rotation to local cartesian axes: ");
    Put(Listing_Unit, "(15X,A,F8.4,A,3F8.4)", " -> Angle: ", m.Angle, "    -> Axis: ", m.Axis[1],
        m.Axis[2], m.Axis[3]);
  }
}

// The sub-blocks of an atom of a |Jbt| 10 phase by its Icod.
void Write_Combined_Sub_Blocks(Data_Model::Engine_Records& R, const Atom_Param_Record& a) {
  // N_t holds the Icod of a combined phase and selects the blocks: 1 magnetic, 2 betas, 3 both, 4
  // form factor, 5 betas and form factor. Modulated phases read the same field in another way, so
  // they do not come here.
  const int icod = a.N_t;
  if (icod == 1 || icod == 3) {
    // The magnetic parameters occupy slots 6 to 12, the betas 13 to 18, and the form-factor values
    // start at 19.
    Put(Listing_Unit, "(16X,A,7F10.5)", "Mag Par ", Slot_Range(a.Atom_Values, 6, 12));
    Put(Listing_Unit, "(17X,A,7F10.2)", "Codes: ", Slot_Range(a.Atom_Codes, 6, 12));
  }
  if (icod == 2 || icod == 3 || icod == 5) {
    Put(Listing_Unit, "(17X,A,6F10.5)", "Betas: ", Slot_Range(a.Atom_Values, 13, 18));
    Put(Listing_Unit, "(17X,A,6F10.2)", "Codes: ", Slot_Range(a.Atom_Codes, 13, 18));
  }
  if (icod != 4 && icod != 5) return;
  const std::string code(ORBX_Kit::Trim(a.Typ));
  // Form-factor values are listed seven to a line. Five groups for MULT cover slots 19 to 53 (the
  // last, g = 4, is 47 to 53); two groups for the other types cover 19 to 32.
  const int groups = code == "MULT" ? 5 : 2;
  for (int g = 0; g < groups; ++g) {
    Put(Listing_Unit, "(17X,A,7F10.5)",
        "Formf: ", Slot_Range(a.Atom_Values, 19 + 7 * g, 25 + 7 * g));
    Put(Listing_Unit, "(17X,A,7F10.5)",
        "Codes: ", Slot_Range(a.Atom_Codes, 19 + 7 * g, 25 + 7 * g));
  }
  // A SASH atom is described by its harmonics set and has no density model, hence the return. If
  // Spc names no set, nothing more is written for the atom.
  if (code == "SASH") {
    const Atom_Block_Records& blocks = Atom_Blocks(R);
    if (a.Spc >= 1 && a.Spc <= blocks.SASH_Count)
      Write_Harmonics_Set(blocks.SASH[a.Spc], "(2X,A,A,A,I3)", "(2X,A)", "(15X,3F10.4)");
    return;
  }
  Write_Density_Model(R, a);
}

}  // namespace

bool Internal::Rigid_Body_Flag(std::string_view label) {
  return Data_Model::Read_Flag_Digit(label);
}

void Internal::Write_Combined_Atoms(Data_Model::Engine_Records& R, int phase) {
  const Phase_Record& ph = Phase(R, phase);
  // The routine serves two layouts. A modulated phase lists the number of its displacement lines
  // (Nki) where a combined phase lists Spc.
  const bool modulated = std::abs(ph.JBT) == Phase_Job::Displacement_Modes;
  for (int i = 1; i <= ph.Nat; ++i) {
    Atom_Param_Record& a = Atom(R, Atom_Number(R, phase, i));
    // Comes before the atom line, which prints the site multiplicity.
    Set_Site(R, phase, a);
    if (!modulated && Global(R).JSY == 1) Write_Site_Information(R, phase, a);
    if (modulated)
      Put(Listing_Unit, "(1X,A,1X,A,3X,I4,2X,I2,1X,5F10.5,2I4,I5)", Label(a), Type(a), a.Mag, a.Vek,
          Slot_Range(a.Atom_Values, 1, 5), a.N_t, a.Nki, a.Site_Multiplicity);
    else
      Put(Listing_Unit, "(1X,A,1X,A,3X,I4,2X,I2,1X,5F10.5,I8,2I5)", Label(a), Type(a), a.Mag, a.Vek,
          Slot_Range(a.Atom_Values, 1, 5), a.N_t, a.Spc, a.Site_Multiplicity);
    Put(Listing_Unit, "(17X,A,5F10.2)", "Codes: ", Slot_Range(a.Atom_Codes, 1, 5));
    // Combined atoms are finished here, so the switch and the displacement lines below see
    // modulated atoms only.
    if (!modulated) {
      Write_Combined_Sub_Blocks(R, a);
      continue;
    }
    // In a modulated phase N_t is a single kind, so at most one block is written; betas and
    // magnetic parameters are never listed together as they are for Icod 3.
    switch (a.N_t) {
      case Atom_Kind::Isotropic:
        break;
      case Atom_Kind::Anisotropic:
        Put(Listing_Unit, "(17X,A,6F10.5)", "Betas: ", Slot_Range(a.Atom_Values, 13, 18));
        Put(Listing_Unit, "(17X,A,6F10.2)", "Codes: ", Slot_Range(a.Atom_Codes, 13, 18));
        break;
      case Atom_Kind::Form_Factor:
        Put(Listing_Unit, "(17X,A,7F10.5)", "Formf: ", Slot_Range(a.Atom_Values, 19, 25));
        Put(Listing_Unit, "(17X,A,7F10.5)", "Codes: ", Slot_Range(a.Atom_Codes, 19, 25));
        Put(Listing_Unit, "(17X,A,7F10.5)", "Formf: ", Slot_Range(a.Atom_Values, 26, 32));
        Put(Listing_Unit, "(17X,A,7F10.5)", "Codes: ", Slot_Range(a.Atom_Codes, 26, 32));
        break;
      // Every kind not named above is listed with the magnetic parameters.
      default:
        Put(Listing_Unit, "(16X,A,7F10.5)", "Mag Par ", Slot_Range(a.Atom_Values, 6, 12));
        Put(Listing_Unit, "(17X,A,7F10.2)", "Codes: ", Slot_Range(a.Atom_Codes, 6, 12));
    }
    // Line s takes seven slots from 7s + 12: s = 1 gives 19 to 25 and s = 2 gives 26 to 32. These
    // are also the slots of the form-factor values above. The second bound keeps the index within
    // the stored lines when Nki is larger.
    for (int s = 1; s <= a.Nki && s <= Max_K_Lines; ++s) {
      Put(Listing_Unit, "(17X,A,7F10.5,2I4)",
          "depla: ", Slot_Range(a.Atom_Values, 7 * s + 12, 7 * s + 18), a.K_Line_Mag[s],
          a.K_Line_Vek[s]);
      Put(Listing_Unit, "(17X,A,7F10.2)",
          "Codes: ", Slot_Range(a.Atom_Codes, 7 * s + 12, 7 * s + 18));
    }
  }
}

void Internal::Write_Rigid_Body_Atoms(Data_Model::Engine_Records& R, int phase) {
  const Phase_Record& ph = Phase(R, phase);
  Put(Listing_Unit, "(/,A,/,/,A,/,A,/,A,/,A,/,/,A,/,A,/)", " => Initial parameters ==>",
      " => The meaning of the following list of 15 (Pi,i=1,15) atomic parameters",
      "    is:=> x,y,z,Biso,occ, P6:indicator for RGB, Theta_RGB, Phi_RGB",
      "    (r/xc/rho),(theta/yc/phi),(phi/zc/zeta), Xo_RGB,Yo_RGB,Zo_RGB, Chi_RGB, P16:indicator   "
      "OR",
      "     dist,       Bond-Angle,  Torsion-angle, Xo_RGB,Yo_RGB,Zo_RGB, Chi_RGB, CONNECTIVITY",
      " Atom    Ntyp                  P1        P2        P3        P4        P5        P6        "
      "P7        P8     Spc   Mult ",
      "                               P9       P10       P11       P12       P13       P14       "
      "P15       P16");
  Dynamic_Arrays& arrays = Arrays();
  for (int i = 1; i <= ph.Nat; ++i) {
    Atom_Param_Record& a = Atom(R, Atom_Number(R, phase, i));
    Set_Site(R, phase, a);
    const auto& v = a.Atom_Values;
    // With Vek 0 all values are printed alike. Otherwise P7, P8, P10, P11, P15 and P16 get three
    // decimals, which suits angles in degrees.
    if (a.Vek == 0) {
      Put(Listing_Unit, "(1X,A,1X,A,12X,8F10.5,2I5)", Label(a), Type(a),
          Slot_Range(a.Atom_Values, 1, 8), a.Spc, a.Site_Multiplicity);
      Put(Listing_Unit, "(17X,A,8F10.2)", "Codes: ", Slot_Range(a.Atom_Codes, 1, 8));
      Put(Listing_Unit, "(17X,A,8F10.5)", " P9--> ", Slot_Range(a.Atom_Values, 9, 16));
    } else {
      Put(Listing_Unit, "(1X,A,1X,A,12X,6F10.5,2F10.3,2I5)", Label(a), Type(a),
          Slot_Range(a.Atom_Values, 1, 8), a.Spc, a.Site_Multiplicity);
      Put(Listing_Unit, "(17X,A,8F10.2)", "Codes: ", Slot_Range(a.Atom_Codes, 1, 8));
      Put(Listing_Unit, "(17X,A,F10.5,2F10.3,3F10.5,2F10.3)", " P9--> ", v[9], v[10], v[11], v[12],
          v[13], v[14], v[15], v[16]);
    }
    // Stops at slot 15: P16 is an indicator and its codeword is not listed.
    Put(Listing_Unit, "(17X,A,7F10.2)", "Codes: ", Slot_Range(a.Atom_Codes, 9, 15));
    // Only a positive Vek leads to the conversion. An atom with a negative one is printed in the
    // rigid-body layout but keeps its angles as they are.
    if (a.Vek <= 0) continue;
    // Once, however often the set-up runs: the writers turn the angles
    // back into degrees by the same mark.
    Data_Model::Rigid_Angles_To_Radians(a);
    // Runs again for each rigid-body atom, over all entries and not just those of this atom; the
    // VL_Ch marks keep a later pass from converting an entry twice.
    for (int k = 1; k <= Global(R).NRELL; ++k) {
      // The reader keeps the names and the limits by parameter number, the
      // steps by entry: an entry is known by its parameter's name.
      const int n = arrays.ILI(k);
      // An entry whose number lies outside the table of names cannot be identified and is passed
      // over.
      if (n < 1 || n > arrays.NAMPAR.Size()) continue;
      const std::string_view name = arrays.NAMPAR(n).View();
      // Matches names that begin with "PhiIn", or that have "hRGB" from the second character on,
      // such as "ThRGB" or "PhRGB". The length is tested first because substr(1, 4) throws on an
      // empty name.
      const bool angular =
          name.substr(0, 5) == "PhiIn" || (name.size() >= 5 && name.substr(1, 4) == "hRGB");
      // Limits and steps are converted for simulated annealing only, and once per entry.
      if (!angular || Global(R).ICRYG != Run_Kind::Simulated_Annealing || arrays.VL_Ch(k)) continue;
      // Marked before the search below, which looks only at entries before k and so does not meet
      // this mark.
      arrays.VL_Ch(k) = true;
      // Two entries of one parameter share its limits: in radians once.
      bool limits_in_radians = false;
      // If entries 2 and 5 both stand for parameter 7, entry 2 converts the limits of 7 and its
      // own step. Entry 5 then finds entry 2 marked and converts its step alone; a second factor
      // on the limits would make them far too small.
      for (int j = 1; j < k && !limits_in_radians; ++j)
        limits_in_radians = arrays.ILI(j) == n && arrays.VL_Ch(j);
      if (!limits_in_radians) {
        // A limit of 180 degrees becomes 3.1416.
        arrays.VLIM1(n) = static_cast<float>(arrays.VLIM1(n) * Degrees_To_Radians);
        arrays.VLIM2(n) = static_cast<float>(arrays.VLIM2(n) * Degrees_To_Radians);
      }
      // The step belongs to the entry k and not to the parameter n, so it is converted even when
      // the limits already were.
      arrays.DVX(k) = static_cast<float>(arrays.DVX(k) * Degrees_To_Radians);
      Put(Listing_Unit, "(15X,A)", "WARNING! (Angular parameters changed internally to radians: ");
      // Printed after the conversion, so the three numbers are in radians.
      Put(Listing_Unit, "(15X,A,3F10.4)",
          "Limits and step for Simulated Annealing: " + std::string(name), arrays.VLIM1(n),
          arrays.VLIM2(n), arrays.DVX(k));
    }
  }
}

void Internal::Write_Symmetry_Modes(Data_Model::Engine_Records& R, int phase) {
  const Phase_Record& ph = Phase(R, phase);
  Put(Listing_Unit, "(/,A)", " ==>  Polarisation Vectors of Symmetry Modes for each atom ");
  Put(Listing_Unit, "(A,I4,/)", "      Number of vector modes: ", ph.N_vector_modes);
  Put(Listing_Unit, "(A)",
      " NumMode    Atom_Label    Mode_label              Vx        Vy        Vz       Coeff");
  // Shared by the table and the warnings; the warnings leave out the coefficient column.
  const auto mode_line = [](const Mode_Vector_Record& m, bool coefficient) {
    const std::string atm = ORBX_Kit::Padded_To_Width(m.Atm, Mode_Vector_Record::Atm_Width);
    const std::string irrep = ORBX_Kit::Padded_To_Width(m.Irrep, Mode_Vector_Record::Irrep_Width);
    if (coefficient)
      Put(Listing_Unit, "(I8,8X,A,8X,A,2X,3F10.6,F12.6)", m.Nm, atm, irrep, m.Vx, m.Vy, m.Vz,
          m.Coeff);
    else
      Put(Listing_Unit, "(I8,8X,A,8X,A,2X,3F10.6)", m.Nm, atm, irrep, m.Vx, m.Vy, m.Vz);
  };
  for (const Mode_Vector_Record& m : ph.Mode_Vectors) mode_line(m, true);
  // A second pass, after the complete table, reports each vector whose atom label matches no atom
  // of the phase. It only warns and leaves the records unchanged. Both labels are padded to the
  // same width before they are compared, so trailing blanks make no difference.
  for (const Mode_Vector_Record& m : ph.Mode_Vectors) {
    bool known = false;
    for (int i = 1; i <= ph.Nat && !known; ++i)
      known = ORBX_Kit::Padded_To_Width(Atom(R, Atom_Number(R, phase, i)).Atom_Label,
                                        Atom_Param_Record::Label_Width) ==
              ORBX_Kit::Padded_To_Width(m.Atm, Atom_Param_Record::Label_Width);
    if (known) continue;
    const std::string label = ORBX_Kit::Padded_To_Width(m.Atm, Mode_Vector_Record::Atm_Width);
    Put(Listing_Unit, "(/,A)",
        "  W A R N I N G! The following polarisation vector contribution not applied ");
    mode_line(m, false);
    Put(Listing_Unit, "(A)", "  The atom label " + label + " is not in the asymmetric unit! ");
    // Repeated on the screen, so that the user sees it without opening the listing.
    Run_Services::Observer().Screen("  W A R N I N G! The atom label " + label +
                                    " is not in the asymmetric unit! ");
  }
  Put(Listing_Unit, "(/,A)", " ==>   Amplitudes of Symmetry Modes  ");
  Put(Listing_Unit, "(A,I4,/)", "       Number of independent modes: ", ph.Num_Amplitudes);
  Put(Listing_Unit, "(A)", "   Amplitude_Name         Amplitude_value      Refinement_code     ");
  // The amplitudes are further parameters of the run's first pattern (the
  // reader keeps them there), whichever patterns the phase contributes to.
  const Phase_Pattern_Record& pp = Phase_Pattern(R, phase, 1);
  // Amplitude j has its value and its codeword in the same slot, Further(j). With no amplitudes
  // only the heading is written.
  for (int j = 1; j <= ph.Num_Amplitudes; ++j)
    Put(Listing_Unit, "(6X,A,3X,F14.6,10X,F10.4)",
        ORBX_Kit::Padded_To_Width(ph.Amplitude_Name[j], Phase_Record::Amplitude_Name_Width),
        pp.Phase_Values[Data_Model::Phase_Slot::Further(j)],
        pp.Phase_Codes[Data_Model::Phase_Slot::Further(j)]);
}

}  // namespace Run_Setup
