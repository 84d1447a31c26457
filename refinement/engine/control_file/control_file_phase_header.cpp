// The head of a phase block: name line, COMMANDS block, header line, the
// More line and the per-pattern lines, and the values derived from them by
// pattern and run kind.
#include <algorithm>
#include <cmath>

#include "control_file_internal.h"
#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"

namespace Control_File {

using namespace Data_Model;

namespace {

// Refuses a run that would have to compute intensities without atoms. All three conditions must
// hold: matching with a scale, generated reflections, and a job type from Xray_Calculation
// upwards. The layout flag changes only the wording of the message.
bool Atoms_Check(Data_Model::Engine_Records& R, int phase, int pattern, bool single_layout) {
  const Phase_Record& ph = Phase(R, phase);
  if (!(std::abs(ph.JBT) == Phase_Job::Profile_Matching_Scale &&
        Phase_Pattern(R, phase, pattern).Irf == Reflection_Source::Generated &&
        Pattern(R, pattern).JOBTYP >= Job_Type::Xray_Calculation))
    return true;
  const std::string first =
      single_layout
          ? With_Number(
                "  ERROR: You are trying to perform a calculation of intensities without atoms for "
                "phase ",
                phase, "i2")
          : "  ERROR: You are trying to perform a calculation of intensities without atoms for "
            "phase " +
                Format_IO::Write("(i2,a,i2)", phase, " and pattern #", pattern);
  return Fault({first,
                "  Introduce atoms or, if you have experimental data, just do a Profile Matching "
                "refinement!!! "});
}

bool Read_Name(Data_Model::Engine_Records& R, Pcr_Lines& lines, int phase) {
  std::string text;
  // Lines that begin with "!" are passed over, but an empty line ends the search and becomes an
  // empty title.
  do {
    if (!lines.Line(text, Phase_Record::Title_Width))
      return Fault({With_Number(" Error reading the phase name in PCR file. Phase: ", phase)});
  } while (!Adjusted(text).empty() && Adjusted(text)[0] == '!');
  Phase(R, phase).Phase_Title = Trim_Right(text);
  return true;
}

// The twin domains of a phase: the fractions of all but the last take the
// 23 further scale slots, and the last one's is their complement; more
// have no slot for their fractions.
constexpr int Max_Twin_Domains = 24;
bool Twin_Domains_Fit(Data_Model::Engine_Records& R, int phase) {
  const int n = Phase(R, phase).N_Domains;
  if (n >= 0 && n <= Max_Twin_Domains) return true;
  return Fault_At_Line(Format_IO::Write("(a,i3,a,i0,a,i0)", " N_Domains of phase", phase, ": ", n,
                                        " lies beyond 0..", Max_Twin_Domains));
}

// Reads one of two layouts. The single one puts the phase and pattern values together on the
// header and More lines. The other has a header, an optional More line, a line of flags, and two
// lines for each pattern to which the phase contributes.
bool Read_Header_Lines(Data_Model::Engine_Records& R, Pcr_Lines& lines, int phase) {
  Phase_Record& ph = Phase(R, phase);
  const int npat = Limits().NPAT;
  // One pattern alone is not enough: a run with a single pattern may still be written in the
  // layout for several.
  const bool single = npat == 1 && Global(R).Single_Pattern_Layout;
  if (single) {
    Phase_Pattern_Record& pp = Phase_Pattern(R, phase, 1);
    if (!lines.Numbers("iiifffiiiiifiii", ph.Nat, ph.Dis, ph.Mom, pp.PO_Axis_Hkl(1, 1),
                       pp.PO_Axis_Hkl(2, 1), pp.PO_Axis_Hkl(3, 1), ph.JBT, pp.Irf, ph.Isy, ph.Str,
                       ph.Furth, ph.ATZ, ph.Nvk, pp.Npr, ph.More))
      return false;
    pp.Jtyp = Pattern(R, 1).JOBTYP;
    if (!Atoms_Check(R, phase, 1, true)) return false;
    if (ph.More != 0) {
      if (!lines.Numbers("iiiiiiffffiiii", ph.Jvi, ph.Jdi, ph.Hel, ph.Sol, ph.Mom_More, ph.Ter,
                         pp.Brind, pp.RMua, pp.RMub, pp.RMuc, pp.Jtyp, pp.Nsp_Ref, pp.Ph_Shift,
                         ph.N_Domains))
        return false;
      if (!Twin_Domains_Fit(R, phase)) return false;
      if (ph.N_Domains != 0) Global(R).Domains_Present = true;
      // The job type read from the More line only fills its column, and that of the pattern takes
      // its place again.
      pp.Jtyp = Pattern(R, 1).JOBTYP;
    }
    // This layout has no line of flags, so the contribution is set here.
    pp.Phase_Contributes = 1;
    return true;
  }
  if (!lines.Numbers("iiiiiiifii", ph.Nat, ph.Dis, ph.Mom, ph.JBT, ph.Isy, ph.Str, ph.Furth, ph.ATZ,
                     ph.Nvk, ph.More))
    return false;
  if (ph.More != 0) {
    if (!lines.Numbers("iiiiiii", ph.Jvi, ph.Jdi, ph.Hel, ph.Sol, ph.Mom_More, ph.Ter,
                       ph.N_Domains))
      return false;
    if (!Twin_Domains_Fit(R, phase)) return false;
    if (ph.N_Domains != 0) Global(R).Domains_Present = true;
  }
  int flags[Pattern_Slots + 2] = {};
  // The line is read with room for Pattern_Slots + 2 flags, of which the first npat are used.
  if (!lines.Numbers(std::string(Pattern_Slots + 2, 'i'), flags)) return false;
  for (int i = 1; i <= npat; ++i) Phase_Pattern(R, phase, i).Phase_Contributes = flags[i - 1];
  for (int i = 1; i <= npat; ++i) {
    Phase_Pattern_Record& pp = Phase_Pattern(R, phase, i);
    // A pattern with flag 0 has no lines in the file: flags 1 0 1 are followed by the lines of
    // patterns 1 and 3 only.
    if (pp.Phase_Contributes == 0) continue;
    if (!lines.Numbers("iiiii", pp.Irf, pp.Npr, pp.Jtyp, pp.Nsp_Ref, pp.Ph_Shift)) return false;
    // The check needs the Irf just read, so it cannot move above that line.
    if (!Atoms_Check(R, phase, i, false)) return false;
    pp.Jtyp = Pattern(R, i).JOBTYP;
    if (!lines.Numbers("fffffff", pp.PO_Axis_Hkl(1, 1), pp.PO_Axis_Hkl(2, 1), pp.PO_Axis_Hkl(3, 1),
                       pp.Brind, pp.RMua, pp.RMub, pp.RMuc))
      return false;
  }
  return true;
}

// The counts of the header that size the tables the phase blocks fill.
bool Check_Header_Counts(Data_Model::Engine_Records& R, int phase) {
  const Phase_Record& ph = Phase(R, phase);
  const auto outside = [&](std::string_view what, int value, int low, int high) {
    return Fault_At_Line(
        With_Number(" " + std::string(what) + " of phase", phase, "i3") +
        Format_IO::Write("(a,i7,a,i0,a,i0)", ":", value, "  outside ", low, "..", high));
  };
  // The atoms of all phases share one table of NATS places, so the room for this phase is what the
  // earlier ones have left.
  const int atoms_before = Phase_Atom_Offset(R, phase);
  if (ph.Nat < 0 || ph.Nat > NATS - atoms_before)
    return outside("Number of atoms (Nat)", ph.Nat, 0, NATS - atoms_before);
  // A negative count of soft constraints reads no line, as 0 does.
  if (ph.Dis > NCONST) return outside("Number of distance constraints (Dis)", ph.Dis, 0, NCONST);
  if (ph.Ang > NCONST) return outside("Number of angle constraints", ph.Ang, 0, NCONST);
  if (ph.Mom > NCONST) return outside("Number of moment constraints", ph.Mom, 0, NCONST);
  // A negative Nvk asks for the opposite of every vector as well: twice
  // as many fill the table.
  if (ph.Nvk < -N_EQ / 2 || ph.Nvk > N_EQ)
    return outside("Number of propagation vectors (Nvk)", ph.Nvk, -N_EQ / 2, N_EQ);
  if (ph.Furth < 0 || ph.Furth > MPAR - 97)
    return outside("Number of further parameters (Furth)", ph.Furth, 0, MPAR - 97);
  return true;
}

// "VARY xyz" and "FIX xyz" in the name of a phase of symmetry modes.
void Fix_Mode_Coordinates(Phase_Record& ph) {
  std::string& name = ph.Phase_Title;
  // Blanks of equal length keep the other columns in place, and since they remove the match the
  // loop comes to an end.
  for (std::size_t at = name.find("VARY xyz"); at != std::string::npos; at = name.find("VARY xyz"))
    name.replace(at, 8, 8, ' ');
  if (name.find("FIX xyz") == std::string::npos) {
    std::string trimmed(Trim_Right(name));
    // A name of up to 30 characters is padded to 31 before the keyword, a longer one gets a single
    // blank: 12 characters become 31, 40 become 41. The cut to Title_Width comes last.
    const std::size_t column = trimmed.size() <= 30 ? 31 : trimmed.size() + 1;
    trimmed.resize(column, ' ');
    trimmed += "FIX xyz";
    name = trimmed.substr(0, Phase_Record::Title_Width);
  }
  name = Trim_Right(name);
}

// Searches the command lines that Read_Phase_Commands has already stored, and gives the named file
// to the chosen pattern of this phase.
bool Read_Reflection_File_Commands(Data_Model::Engine_Records& R, int phase) {
  Phase_Record& ph = Phase(R, phase);
  for (int h = 1; h <= ph.Phase_Command_Count; ++h) {
    const std::string command(Trim_Left(ph.Phase_Commands[h]));
    // Only the comparison uses capitals. The file name is later taken from the command as written,
    // so its case is kept.
    if (ORBX_Text::Upper_Case_Copy(command).compare(0, 8, "FILE_HKL") != 0) continue;
    // The pattern number follows the keyword; the file name is the last
    // word of the command.
    int pattern = 1;
    const std::string_view rest = std::string_view(command).substr(8);
    // "FILE_HKL 2 data.hkl" gives pattern 2. In "FILE_HKL data.hkl" no number can be read, and the
    // pattern is set to 1 again in case the attempt changed it.
    if (Format_IO::Read_List(rest, pattern) != 0) pattern = 1;
    const std::size_t last_blank = command.find_last_of(' ');
    const std::string name = command.substr(last_blank == std::string::npos ? 0 : last_blank + 1);
    if (pattern < 1 || pattern > Limits().NPAT)
      return Fault({With_Number(" FILE_HKL command for a pattern outside the run. Phase: ", phase),
                    " " + command});
    Phase_Pattern(R, phase, pattern).Phase_Reflection_File = name;
  }
  return true;
}

// Fills in defaults and settles conflicts between phase, pattern and run kind. It goes over every
// pattern, including those to which the phase does not contribute. The order of the tests matters,
// since later ones see the Irf that earlier ones have changed.
void Derive_Pattern_Values(Data_Model::Engine_Records& R, int phase) {
  Global_Control& g = Global(R);
  Phase_Record& ph = Phase(R, phase);
  for (int i = 1; i <= Limits().NPAT; ++i) {
    Phase_Pattern_Record& pp = Phase_Pattern(R, phase, i);
    Pattern_Record& r = Pattern(R, i);
    if (r.Int_Flag) pp.Irf = 4;
    if (std::abs(pp.Irf) == Reflection_Source::Integrated_Intensities ||
        g.ICRYG == Run_Kind::Integrated_Intensities)
      g.Integrated_Intensities = 1;
    if (std::abs(ph.JBT) == Phase_Job::Magnetic &&
        pp.Irf == Reflection_Source::Integrated_Partial_Sf)
      pp.Irf = 4;
    // Any run kind other than these two, such as Monte Carlo or simulated annealing, works with
    // reflection source 4.
    if (pp.Irf != Reflection_Source::Integrated_Intensities &&
        g.ICRYG != Run_Kind::Pattern_Refinement && g.ICRYG != Run_Kind::Integrated_Intensities)
      pp.Irf = 4;
    // An axis given as 0 0 0 has no direction and becomes 0 0 1.
    if (std::fabs(pp.PO_Axis_Hkl(1, 1)) + std::fabs(pp.PO_Axis_Hkl(2, 1)) +
            std::fabs(pp.PO_Axis_Hkl(3, 1)) <
        0.01f)
      pp.PO_Axis_Hkl(3, 1) = 1.0f;
    // Must stand before the next block, which may set Sol to 0.
    if (ph.Sol == 1 && pp.Irf == Reflection_Source::List) r.JFOU = Fourier_Output::None;
    if (pp.Irf == Reflection_Source::Integrated_Intensities ||
        g.ICRYG == Run_Kind::Integrated_Intensities) {
      // Sol belongs to the phase, not to the pattern, so clearing it for one pattern holds for the
      // patterns after it too.
      ph.Sol = 0;
      if (pp.Irf == Reflection_Source::Integrated_Intensities && pp.RMua < 1e-5f) pp.RMua = 1.0f;
    }
    // A zero or negative factor becomes 1, so a column left at 0 does not remove the contribution.
    if (pp.Brind < 1e-15f) pp.Brind = 1.0f;
    // A phase without a profile function or job of its own (0) takes the
    // pattern's.
    if (pp.Npr == Profile::Gaussian) pp.Npr = r.NPROF;
    if (pp.Jtyp == Job_Type::Xray && ph.More == 0) pp.Jtyp = r.JOBTYP;
  }
}

}  // namespace

// Reads name, commands and header lines, then adjusts, checks and derives values before the space
// group is read. The atom count goes back to Read_Phases through nat.
bool Read_Phase_Header(Data_Model::Engine_Records& R, Pcr_Lines& lines, int phase, int& nat) {
  if (!Read_Name(R, lines, phase) || !Read_Phase_Commands(R, lines, phase) ||
      !Read_Header_Lines(R, lines, phase))
    return false;
  Phase_Record& ph = Phase(R, phase);
  // The title is read before JBT is known, so its keywords can be changed only now.
  if (std::abs(ph.JBT) == Phase_Job::Symmetry_Modes) Fix_Mode_Coordinates(ph);
  if (ph.Isy == Symmetry_Input::Basis_Functions && ph.JBT == -Phase_Job::Magnetic) ph.JBT = 1;
  if (std::abs(ph.JBT) != Phase_Job::Magnetic &&
      std::abs(ph.JBT) != Phase_Job::Magnetic_Spherical) {
    // The third count of the header means angle constraints unless the phase is magnetic. It is
    // moved before the counts are checked, so that a fault names the right kind.
    ph.Ang = ph.Mom;
    ph.Mom = 0;
  }
  // Nvk must still have its sign here, because a negative count has a limit only half as large.
  if (!Check_Header_Counts(R, phase)) return false;
  if (std::abs(ph.JBT) == Phase_Job::Profile_Matching_Intensities &&
      !Read_Reflection_File_Commands(R, phase))
    return false;
  nat = ph.Nat;
  Derive_Pattern_Values(R, phase);
  if (ph.Dis != 0 || ph.Ang != 0 || ph.Mom != 0) Global(R).Soft_Constraints_Present = true;
  // The sign is kept as a letter before it is removed: Nvk -2 becomes "Y" and 2.
  ph.Nvk_Pair_Flag = ph.Nvk < 0 ? "Y" : "N";
  ph.Nvk = std::abs(ph.Nvk);
  return Read_Phase_Space_Group(R, lines, phase);
}

}  // namespace Control_File
