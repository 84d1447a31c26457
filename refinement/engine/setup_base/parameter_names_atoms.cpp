// Names of atom parameters, propagation-vector components and
// magnetic-domain populations.
#include <array>
#include <cstdlib>
#include <optional>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/phase_record.h"
#include "parameter_names_internal.h"
#include "text_math/format_io.h"

namespace Control_File {

using namespace Data_Model;
using namespace Name_Detail;

namespace {

// Prefixes of atom slots 1-18 by the kind of the phase, tested in this
// order; an empty text makes no test.
enum Column { Isy_Modes, Helix, Moments, Spherical, Cone, Otherwise, Columns };

// Builds the names of atom parameters, propagation-vector components and domain populations from a
// prefix, a label or number, and a "_ph" phase suffix. For atom slots 1-18 this table gives the
// prefix: the slot picks the row and the kind of phase the column, so one slot can go by several
// names. Slots from 19 on are named by form-factor number instead. The name decoder calls the atom
// routine back to choose between readings, so a prefix changed here must also change in
// Atom_Name_Table.
constexpr std::array<std::array<std::string_view, Columns>, 18> Atom_Prefixes = {{
    {"", "", "", "", "", "X_"},
    {"", "", "", "", "", "Y_"},
    {"", "", "", "", "", "Z_"},
    {"", "", "", "", "", "Biso_"},
    {"", "", "", "", "", "Occ_"},
    {"C1_", "Mr_", "Rx_", "", "", "Rmom_"},
    {"C2_", "Mi_", "Ry_", "RPhi_", "RPhi_", "ThRGB_"},
    {"C3_", "HChi_", "Rz_", "RThet_", "Mphas_", "PhRGB_"},
    {"C4_", "HPhi_", "Ix_", "Imon_", "PhCon_", "Dm_In_"},
    {"C5_", "HThet_", "Iy_", "IPhi_", "ThCon_", "TheIn_"},
    {"C6_", "", "Iz_", "IThet_", "", "PhiIn_"},
    {"", "", "", "", "", ""},  // slot 12: by |Jbt| alone
    {"C7_", "", "", "", "", "bet11_"},
    {"C8_", "", "", "", "", "bet22_"},
    {"C9_", "", "", "", "", "bet33_"},
    {"", "", "", "", "", "bet12_"},
    {"", "", "", "", "", "bet13_"},
    {"", "", "", "", "", "bet23_"},
}};

// Rigid bodies write their frame angles where other phases have betas.
constexpr std::array<std::string_view, 3> Rigid_Body_Prefixes = {"Y_RGB_", "Z_RGB_", "ChRGB_"};

// The slot must be 1-18, since slot - 1 indexes the table; Atom_Parameter_Names sends higher slots
// another way.
std::string_view Atom_Prefix(int slot, const Phase_Record& ph) {
  const int jbt = ph.JBT;
  if (slot == 12)
    return std::abs(jbt) == Phase_Job::Magnetic || std::abs(jbt) == Phase_Job::Nuclear_Magnetic
               ? "Mphas_"
               : "X_RGB_";
  const auto& row = Atom_Prefixes[static_cast<std::size_t>(slot - 1)];
  // The flags stand in the order of Column, and several can hold at once. In a real-space helix
  // with Jbt Magnetic, slot 11 finds the Helix text empty and goes on to Moments, giving "Iz_".
  const bool holds[Columns - 1] = {
      ph.Isy == Symmetry_Input::Basis_Functions, ph.Hel == Helix_Kind::Real_Space,
      jbt == Phase_Job::Magnetic || jbt == Phase_Job::Nuclear_Magnetic,
      jbt == -Phase_Job::Magnetic || jbt == -Phase_Job::Nuclear_Magnetic,
      jbt == Phase_Job::Magnetic_Spherical};
  for (int c = 0; c < Otherwise; ++c)
    if (holds[c] && !row[static_cast<std::size_t>(c)].empty())
      return row[static_cast<std::size_t>(c)];
  // Reached when no tested column gave a text, so symmetry modes keep "C7_" to "C9_" even in a
  // rigid-body phase.
  if (slot >= 13 && slot <= 15 && std::abs(jbt) == Phase_Job::Rigid_Body)
    return Rigid_Body_Prefixes[static_cast<std::size_t>(slot - 13)];
  return row[Otherwise];
}

std::string Phase_Suffix(int phase) {
  return Format_IO::Write(std::string("(a,") + std::string(One_Or_Two(phase)) + ")", "_ph", phase);
}

}  // namespace

std::string Atom_Parameter_Names(Data_Model::Engine_Records& R, int atom, int slot, int phase) {
  // The indices are tested before the records are read; a quantity out of range has the empty
  // name.
  if (slot < 1 || slot > NAT_P || phase < 1 || phase > NPHT || atom < 1 || atom > NATS) return {};
  const std::string label(Trim_Right(Atom(R, atom).Atom_Label));
  if (slot <= 18)
    return Written_Name(std::string(Atom_Prefix(slot, Phase(R, phase))) + label +
                        Phase_Suffix(phase));
  // Slot 30 gives n = 12, hence "FF12_Ni_ph3" for label Ni in phase 3.
  const int n = slot - 18;  // form-factor parameter
  const std::string head =
      Format_IO::Write(std::string("(a,") + std::string(One_Or_Two(n)) + ")", "FF", n);
  return Written_Name(head + "_" + label + Phase_Suffix(phase));
}

std::string Kvector_Parameter_Names(int phase, int vector, int component) {
  static constexpr std::array<std::string_view, 3> Prefix = {"Kx_", "Ky_", "Kz_"};
  if (component < 1 || component > 3) return {};
  // Vector 2 of phase 10 gives "(a,i1,a,i2)"; the vector and phase are not checked against the
  // records here.
  const std::string format =
      "(a," + std::string(One_Or_Two(vector)) + ",a," + std::string(One_Or_Two(phase)) + ")";
  return Written_Name(Format_IO::Write(format, Prefix[static_cast<std::size_t>(component - 1)],
                                       vector, "_ph", phase));
}

std::string Magdom_Parameter_Names(int phase, int component, int domain) {
  if (component < 1 || component > 2) return {};
  const std::string format =
      "(a," + std::string(One_Or_Two(domain)) + ",a," + std::string(One_Or_Two(phase)) + ")";
  // The chirality prefix has 14 characters: with "_ph" and two one-digit numbers the name takes
  // 19, with two two-digit numbers 21, one over the width.
  return Written_Name(Format_IO::Write(format, component == 1 ? "Pop_MagD_" : "Pop_Chir_MagD_",
                                       domain, "_ph", phase));
}

}  // namespace Control_File
