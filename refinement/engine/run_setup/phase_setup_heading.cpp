// The heading of a phase and its lines in each pattern (model lines,
// magnetic domains, the profile-matching check), then its data heading,
// counts and symmetry (also into the symmetry file).
#include <cstdlib>
#include <string>

#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/magdom_record.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/run/run_messages.h"
#include "engine/run_services/run_observer.h"
#include "engine/run_setup/phase_setup.h"
#include "phase_setup_internal.h"
#include "reflections_patterns/orbx_peak_shapes.h"
#include "symmetry/orbx_space_groups.h"
#include "text_math/kit_text.h"

namespace Run_Setup {

using namespace Data_Model;
using namespace Internal;

namespace {

// Width to which the radiation line is padded with blanks before it is written. The name width
// below equals the A70 field of the phase heading, so the two have to change together.
constexpr std::size_t Line_Buffer_Width = 80;
constexpr std::size_t Phase_Name_Width = 70;

// A text followed by the phase number (I2) on the listing and the summary.
void Both(std::string_view text, int phase, std::string_view format = "(A,I2)") {
  // Trailing blanks of the text are dropped before the number is added, so callers may end their
  // text with or without a blank. With I2, phase 1 comes out as "phase: 1" and phase 12 as
  // "phase:12".
  Put(Listing_Unit, format, std::string(ORBX_Kit::Trim_Right(text)), phase);
  Put(Summary_Unit, format, std::string(ORBX_Kit::Trim_Right(text)), phase);
}

// Lists the magnetic domains of a phase. It is called once for each contributing pattern, so the
// same blocks appear again under every such pattern, while the domain file is opened only for a
// pattern whose JLKH is 10.
void Write_Domains(Data_Model::Engine_Records& R, int phase, int pattern) {
  const Phase_Record& ph = Phase(R, phase);
  // The index is used without a check, so the caller has to make sure it isn't 0, the value that
  // stands for a phase without domains.
  const MagDom_Record& d = MagDom_Records(R)[ph.MagDom_Index];
  Both(" => Magnetic Domains read for phase:", phase);
  if (d.Chirality) Put(Listing_Unit, "(A)", "    Chirality domains are included for this phase");
  Write_Domain_Blocks(Listing_Unit, d, false);
  if (Pattern(R, pattern).JLKH == 10) Open_Domain_File(R, phase);
}

// Writes the lines for the kind of model. The tests are mostly separate ifs and not one chain, so
// a phase can collect several headings, for example a layer line followed by a rigid-body line.
// The listing gets the full text and the summary a line with the phase number. Besides writing, it
// may change the phase record (Str).
void Model_Lines(Data_Model::Engine_Records& R, int phase, int pattern) {
  Phase_Record& ph = Phase(R, phase);
  const Phase_Pattern_Record& pp = Phase_Pattern(R, phase, pattern);
  const int jbt = ph.JBT, a = std::abs(jbt);
  // Both signs of the integrated-intensity code count here, while the inner test for partial
  // structure factors compares the signed value.
  if (std::abs(pp.Irf) == Reflection_Source::Integrated_Intensities) {
    // Str belongs to the phase and not to the pattern, so a single contributing pattern with
    // integrated intensities clears it for the phase as a whole.
    ph.Str = 0;
    Both(" => Integrated intensities or Flipping Ratios as observations for phase: ", phase);
    if (pp.Irf == Reflection_Source::Integrated_Partial_Sf)
      for (int unit : {Listing_Unit, Summary_Unit})
        Put(unit, "(A)", "    Partial Structure Factors, Fp=A+iB, read from file");
  }
  if (jbt == Phase_Job::Crystal_Structure) {
    Put(Listing_Unit, "(A)", " => Crystal Structure Refinement");
    Put(Summary_Unit, "(A,I2)", " => Crystal Structure Refinement for phase:", phase);
  }
  // The range test also protects the two substr calls, since position Layer_Axis - 1 must lie
  // inside a three-letter string. Layer_Axis = 2 picks "b" and "y", giving "along b:
  // y-coordinates".
  if (ph.Layer_Axis >= 1 && ph.Layer_Axis <= 3) {
    const std::string axis = std::string("abc").substr(ph.Layer_Axis - 1, 1);
    const std::string coordinate = std::string("xyz").substr(ph.Layer_Axis - 1, 1);
    const std::string text = " => Layered structure along " + axis + ": " + coordinate +
                             "-coordinates in Angstroms trasformed to fractional ";
    Put(Listing_Unit, "(A)", text);
    // The shared text ends with a blank, so "for phase:" can be joined to it directly.
    Put(Summary_Unit, "(A,I2)", text + "for phase:", phase);
  }
  // The absolute value lets JBT = 4 and JBT = -4 take the same heading; the same holds for 6 and 5
  // below.
  if (a == 4) {
    Put(Listing_Unit, "(A)", " => Structural model: Rigid-Body refinement");
    Put(Summary_Unit, "(A,I2)", " => Rigid-Body refinement for phase:", phase);
    Write_Rigid_Body_Heading(phase);
  }
  if (a == 6) {
    Put(Listing_Unit, "(A)",
        " => Structural model: Structure refinement in terms of amplitudes of symmetry modes");
    Put(Summary_Unit, "(A,I2)",
        " => Structure refinement in terms of amplitudes of symmetry modes for phase:", phase);
  }
  // The sign matters for this kind: the positive code gives the plain magnetic heading, and the
  // negated one just below gives the spherical heading.
  if (jbt == Phase_Job::Magnetic) {
    Put(Listing_Unit, "(A)", " => Magnetic Structure Refinement");
    Put(Summary_Unit, "(A,I2)", " => Magnetic Structure Refinement for phase:", phase);
  }
  if (jbt == -Phase_Job::Magnetic) {
    Put(Listing_Unit, "(A)", " => Magnetic Structure Refinement (Spherical)");
    Put(Summary_Unit, "(A,I2)", " => Magnetic Structure Refinement (Spherical) for phase:", phase);
  }
  // The size of JBT chooses the kind and its sign the description of the moments. JBT = -15 writes
  // the modulated line first and then the spherical text; JBT = 10 writes only the text without
  // "(Spherical)".
  if (a == 10 || a == 15) {
    if (a == 15) Put(Listing_Unit, "(A)", " => Modulated structure description");
    const std::string text =
        jbt < 0 ? " => Crystal+Magnetic(Spherical) Structure or Magnetic Form-Factor Refinement"
                : " => Crystal+Magnetic Structure or Magnetic Form-Factor Refinement";
    Put(Listing_Unit, "(A)", text);
    Put(Summary_Unit, "(A,I2)", text + " for phase:", phase);
  }
  // The helix kind is tested independently of JBT, so these notes follow whichever model heading
  // was written above. The long explanation goes to the listing, and the summary keeps one line.
  if (ph.Hel == Helix_Kind::Fourier_Orthogonal) {
    Put(Listing_Unit, "(A)", " => Fourier coefficients: S=1/2 (m1 u+ i m2 v), with u.v=0");
    Put(Listing_Unit, "(A)", "    ( -> M3(imag) or Phi(imag) is calculated to satisfy u.v=0 )");
    Put(Summary_Unit, "(A,I2)", " => Fourier coefficients: S=1/2 (m1 u+ i m2 v), with u.v=0",
        phase);
  } else if (ph.Hel == Helix_Kind::Real_Space) {
    for (std::string_view l :
         {" => Multi Helical structure described in real space",
          "    Parameters/atom: Mr, Mi, Chi, Phi, Theta, Phase (Chi & Phase should not be refined "
          "simultaneously)",
          "    Fourier coefficients: Sk=1/2 (Mr u + i Mi v) exp{-2pii Phase}",
          "    The angles Chi,Phi,Theta correspond to the orientation of the orthonormal frame "
          "(u,v,w)",
          "    The moment amplitudes Mr and Mi should be equal for a circular enveloppe helix"})
      Put(Listing_Unit, "(A)", l);
    Put(Summary_Unit, "(A,I2)",
        " => Multi Helical structure described in real space: Mr, Mi, Chi, Phi, Theta, Phase ",
        phase);
  }
  if (a == 5) {
    Put(Listing_Unit, "(A)", " => Magnetic model provided by user");
    Put(Summary_Unit, "(A,I2)", " => Magnetic model provided by user for phase:", phase);
    Write_Conical_Magnetic_Notes(phase);
  }
}

// Profile matching (not for integrated-intensity patterns): the lines of
// the kind and the check that a variable-scale phase reads its intensities.
void Profile_Matching_Lines(Data_Model::Engine_Records& R, int phase, int pattern) {
  // Runs only for patterns whose Int_Flag is not set, because the caller leaves such patterns
  // before this call. The check on Irf at the end is therefore never applied to them.
  const Phase_Record& ph = Phase(R, phase);
  const int jbt = ph.JBT;
  if (std::abs(jbt) == Phase_Job::Profile_Matching_Scale) {
    Put(Listing_Unit, "(A)", " => Profile Matching (fixed scale)");
    Put(Summary_Unit, "(A,I2)", " => Profile Matching (fixed scale) for phase:", phase);
    // The flag is global: one fixed-scale phase in one pattern sets it to 0 for the whole run, and
    // nothing in this function sets it back.
    Global(R).Cycle_Scale_Flag = 0;
  }
  if (std::abs(jbt) == Phase_Job::Profile_Matching_Intensities) {
    Put(Listing_Unit, "(A)", " => Profile Matching (variable scale)");
    Put(Summary_Unit, "(A,I2)", " => Profile Matching (variable scale) for phase:", phase);
  }
  // The sign of JBT tells what the numbers of an input list with irf=2 mean: integrated
  // intensities when positive, squared structure factors when negative.
  if (jbt == Phase_Job::Profile_Matching_Scale || jbt == Phase_Job::Profile_Matching_Intensities)
    Put(Listing_Unit, "(A)", " => Input data if irf=2: Integrated Intensities");
  if (jbt == -Phase_Job::Profile_Matching_Scale || jbt == -Phase_Job::Profile_Matching_Intensities)
    Put(Listing_Unit, "(A)", " => Input data if irf=2: F(H)^2");
  // Either sign of JBT is accepted, but Irf must match the list code exactly, sign included. The
  // phase number and the rule go to the screen before the stop, so that the user can see which
  // phase caused it.
  if (std::abs(jbt) == Phase_Job::Profile_Matching_Intensities &&
      Phase_Pattern(R, phase, pattern).Irf != Reflection_Source::List_Intensities) {
    Run_Services::Observer().Screen_Values("  Illegal JBT and IRF for phase:", phase, 0.0f, 1);
    Run_Services::Observer().Screen("  If ABS(JBT)=3 then IRF must be = 2");
    Run_Services::Fatal_Stop(" Illegal JBT and IRF ");
  }
}

}  // namespace

// Names the radiation of a phase in a pattern, chosen by Jtyp, on the listing and the summary. A
// code outside 0, 1, -1 and 4 writes nothing at all, not even a blank line.
void Write_Radiation_Line(Data_Model::Engine_Records& R, int phase, int pattern) {
  std::string_view radiation;
  switch (Phase_Pattern(R, phase, pattern).Jtyp) {
    case 0:
      radiation = "    X-ray diffraction data";
      break;
    case 1:
      radiation = "    Neutron diffraction data";
      break;
    case -1:
      radiation = "    Neutron T.O.F. diffraction data";
      break;
    case 4:
      radiation = "    Electron diffraction data";
      break;
    default:
      return;
  }
  for (int unit : {Listing_Unit, Summary_Unit})
    Put(unit, "(A)", ORBX_Kit::Padded_To_Width(radiation, Line_Buffer_Width));
}

// This form without a record argument works on the shared records of Data_Model::Records(), as do
// the other short overloads of this namespace.
void Write_Radiation_Line(int phase, int pattern) {
  Write_Radiation_Line(Data_Model::Records(), phase, pattern);
}

// Writes the title block and output notes once, then goes through the contributing patterns in
// order. Each pattern gets its model lines first and its profile lines after them.
void Phase_Heading_Lines(Data_Model::Engine_Records& R, int phase) {
  const Phase_Record& ph = Phase(R, phase);
  const std::string rule = " " + std::string(80, '-');
  Put(Listing_Unit, "(A)", rule);
  // The slash in the format puts the title on a line of its own. The title is padded to the full
  // 70 characters because an A70 field would push a shorter text to the right.
  Put(Listing_Unit, "(A,I2,/,A,A70)", " => Phase  No.", phase, "      ",
      ORBX_Kit::Padded_To_Width(ph.Phase_Title, Phase_Name_Width));
  Put(Listing_Unit, "(A)", rule);
  // Jvi is looked at only when More is not 0. A Jvi without a case here leaves the note empty, and
  // then neither unit gets a line.
  if (ph.More != 0) {
    std::string_view note;
    if (ph.Jvi == 1) note = " => Schakal File (*.sch) is output for phase:";
    if (ph.Jvi == 2) note = " => STRUPLO File (*.sch) is output for phase:";
    if (ph.Jvi == 11 || ph.Jvi == 12)
      note = " => Clusters of overlapped reflections is output for phase:";
    if (!note.empty()) {
      Put(Listing_Unit, "(A,I2)", note, phase);
      Put(Summary_Unit, "(A,I3)", note, phase);
    }
  }
  for (int p = 1; p <= Pattern_Count(R); ++p) {
    if (!Contributes(R, phase, p)) continue;
    const Phase_Pattern_Record& pp = Phase_Pattern(R, phase, p);
    for (int unit : {Listing_Unit, Summary_Unit}) Put(unit, "(A,I3)", " =>-------> Pattern#", p);
    // The radiation is repeated only where the phase departs from the job type of its pattern.
    if (pp.Jtyp != Pattern(R, p).JOBTYP) {
      Both(" => Different job for phase: ", phase);
      Write_Radiation_Line(R, phase, p);
    }
    Model_Lines(R, phase, p);
    if (ph.Mag_Mark == 1)
      Put(Listing_Unit, "(A)", " => Time reversal operations used to describe magnetic symmetry");
    if (ph.MagDom_Index != 0) Write_Domains(R, phase, p);
    // Has to stay behind the model and domain lines, which integrated-intensity patterns need too.
    // It skips the profile matching, profile function and preferred orientation lines for them.
    if (Pattern(R, p).Int_Flag) continue;
    Profile_Matching_Lines(R, phase, p);
    if (pp.Irf == Reflection_Source::List_Partial_Sf)
      Put(Listing_Unit, "(A)", " => Reflection list & partial structure factors read from file");
    // Reports a profile function only when it differs from that of the pattern, and only when
    // neither the reflection source nor the run as a whole is of the integrated-intensity kind.
    if (pp.Npr != Pattern(R, p).NPROF &&
        std::abs(pp.Irf) != Reflection_Source::Integrated_Intensities &&
        Global(R).ICRYG != Run_Kind::Integrated_Intensities) {
      for (int unit : {Listing_Unit, Summary_Unit})
        Put(unit, "(A,I4,A,I2)", " => The ", pp.Npr,
            "th profile function was selected for phase no. ", phase);
      // These two profile functions need the quadrature tables. The flag keeps tables that are
      // already prepared from being set up again.
      if ((pp.Npr == Profile::Tch_Pseudo_Voigt || pp.Npr == Profile::Asymmetric_Pseudo_Voigt) &&
          !ORBX_Peak_Shapes::Quadrature_Ready)
        ORBX_Peak_Shapes::Init_Profile_Quadrature();
    }
    // Only the first preferred orientation axis, column 1, is listed, with its three components.
    Put(Listing_Unit, "(A,3F8.4)", " => Preferred orientation vector: ", pp.PO_Axis_Hkl(1, 1),
        pp.PO_Axis_Hkl(2, 1), pp.PO_Axis_Hkl(3, 1));
  }
}

void Phase_Heading_Lines(int phase) { Phase_Heading_Lines(Data_Model::Records(), phase); }

// Writes the counts and symmetry of a phase on the listing, and repeats the symmetry on the
// symmetry unit when JSY is 1.
void Phase_Symmetry_And_Counts(Data_Model::Engine_Records& R, int phase) {
  const Phase_Record& ph = Phase(R, phase);
  Put(Listing_Unit, "(/,A,I2)", " =>-------> Data for PHASE:", phase);
  // For either sign of the two magnetic codes, the moment constraints take the place of the angle
  // constraints in the third count.
  if (std::abs(ph.JBT) == Phase_Job::Magnetic ||
      std::abs(ph.JBT) == Phase_Job::Magnetic_Spherical) {
    Put(Listing_Unit, "(A,I4)", " => Number of atoms: ", ph.Nat);
    Put(Listing_Unit, "(A,I4)", " => Number   of   distance    constraints: ", ph.Dis);
    Put(Listing_Unit, "(A,I4)", " => Number of magnetic moment constraints: ", ph.Mom);
  } else {
    Put(Listing_Unit, "(A,I4)", " => Number of atoms: ", ph.Nat);
    Put(Listing_Unit, "(A,I4)", " => Number of distance  constraints: ", ph.Dis);
    Put(Listing_Unit, "(A,I4)", " => Number of angle     constraints: ", ph.Ang);
  }
  Write_Phase_Symmetry(R, phase, Listing_Unit);
  ORBX_Space_Groups::Write_SpaceGroup_Info(Phase(R, phase).Phase_SpaceGroup, Listing_Unit);
  // With a JSY other than 1 nothing may be written on the symmetry unit, so everything that uses
  // it has to stay below this return.
  if (Global(R).JSY != 1) return;
  Put(Symmetry_Unit, "(/,A,/,A,I2,/,A,/)", "            --------------------------------",
      "            SYMMETRY INFORMATION ON PHASE:", phase,
      "            --------------------------------");
  Write_Phase_Symmetry(R, phase, Symmetry_Unit);
  ORBX_Space_Groups::Write_SpaceGroup_Info(Phase(R, phase).Phase_SpaceGroup, Symmetry_Unit, true);
  // This heading is the last thing written here on the symmetry unit, so whatever goes to that
  // unit next appears beneath it. The call should therefore stay at the end.
  Put(Symmetry_Unit, "(/,A,/,A,I2,/,A,/)",
      "       -------------------------------------------------",
      "       INFORMATION ON SITE SYMMETRY OF ATOMS IN PHASE:", phase,
      "       -------------------------------------------------");
}

void Phase_Symmetry_And_Counts(int phase) {
  Phase_Symmetry_And_Counts(Data_Model::Records(), phase);
}

}  // namespace Run_Setup
