// From a parameter name back to the quantity it names.
#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/data_model/phase_slot.h"
#include "parameter_names_internal.h"
#include "text_math/format_io.h"
#include "text_math/orbx_text.h"

namespace Control_File {

using namespace Data_Model;

// The tables as the decoder searches them.  The text of a row is compared
// with a name's base in upper case.
const Name_Slot Pattern_Name_Table[] = {
    {"Zero", 1},        {"SyCos", 2},      {"Dtt1", 2},     {"SySin", 3},    {"Dtt2", 3},
    {"Ztherm", 4},      {"Dtt1t", 5},      {"Dtt2t", 6},    {"Xcross", 7},   {"Wcross", 8},
    {"Lambda", 9},      {"TOF_2Theta", 9}, {"P0_mabs", 10}, {"Cp_mabs", 11}, {"Tau_mabs", 12},
    {"Lambda_rat", 13}, {"Bck_", 14},
};

// The last three rows name slots of phases with Jbt 5 (the magnetic phase
// and the cone-axis angles), which the naming gives and which would
// otherwise not decode.
const Name_Slot Atom_Name_Table[] = {
    {"X_", 1},      {"Y_", 2},      {"Z_", 3},      {"Biso_", 4},   {"Occ_", 5},    {"C1_", 6},
    {"Rx_", 6},     {"Rmom_", 6},   {"Mr_", 6},     {"C2_", 7},     {"Ry_", 7},     {"RPhi_", 7},
    {"ThRGB_", 7},  {"Mi_", 7},     {"C3_", 8},     {"Rz_", 8},     {"RThet_", 8},  {"PhRGB_", 8},
    {"HChi_", 8},   {"C4_", 9},     {"Ix_", 9},     {"Imon_", 9},   {"Dm_In_", 9},  {"HPhi_", 9},
    {"C5_", 10},    {"Iy_", 10},    {"IPhi_", 10},  {"TheIn_", 10}, {"HThet_", 10}, {"C6_", 11},
    {"Iz_", 11},    {"IThet_", 11}, {"PhiIn_", 11}, {"Mphas_", 12}, {"X_RGB_", 12}, {"C7_", 13},
    {"bet11_", 13}, {"Y_RGB_", 13}, {"C8_", 14},    {"bet22_", 14}, {"Z_RGB_", 14}, {"C9_", 15},
    {"bet33_", 15}, {"ChRGB_", 15}, {"bet12_", 16}, {"bet13_", 17}, {"bet23_", 18}, {"FF", 19},
    {"PhCon_", 9},  {"ThCon_", 10}, {"Mphas_", 8},
};

// Turns a parameter name back into the kind, slot, atom, vector, phase and pattern it stands for.
// Decode_Parameter_Name cuts the "_ph" and "_pat" suffixes off, and which of them are present
// decides which collector sees the remaining base. The collectors gather the readings that fit,
// from tables such as this one and from the control data; Choose then names each reading with the
// naming routines and takes the one that gives the input back. When none does, the first reading
// wins, so the order of rows and of the searches matters.
const Name_Slot Phase_Name_Table[] = {
    {"Scale1", 1},    {"Scale", 1},     {"Scale2", 2},    {"Bover", 2},     {"Scale3", 3},
    {"Sig-2", 3},     {"U-left", 3},    {"U-cagl", 3},    {"Scale4", 4},    {"Sig-1", 4},
    {"V-left", 4},    {"V-cagl", 4},    {"Scale5", 5},    {"Sig-0", 5},     {"W-left", 5},
    {"W-cagl", 5},    {"Cell_A", 6},    {"Cell_B", 7},    {"Cell_C", 8},    {"Cell_D", 9},
    {"Cell_E", 10},   {"Cell_F", 11},   {"Scale6", 12},   {"Or1", 12},      {"Ext1", 13},
    {"Or2", 13},      {"Ext2", 14},     {"Alpha0", 14},   {"Asym1", 14},    {"Ext3", 15},
    {"XTOF", 15},     {"X-left", 15},   {"X-tan", 15},    {"Ext4", 16},     {"YTOF", 16},
    {"Y-left", 16},   {"Y-cos", 16},    {"Ext5", 17},     {"ExtTOF", 17},   {"EtaPV", 17},
    {"MPears", 17},   {"Ext6", 18},     {"Strain1", 18},  {"Ext7", 19},     {"Strain2", 19},
    {"Strain3", 20},  {"Strain4", 21},  {"Strain5", 22},  {"Strain6", 23},  {"Strain7", 24},
    {"Strain8", 25},  {"Strain9", 26},  {"Strain10", 27}, {"Strain11", 28}, {"Strain12", 29},
    {"Strain13", 30}, {"Strain14", 31}, {"Strain15", 32}, {"LorStr", 33},   {"Z1", 34},
    {"G-Size", 34},   {"Beta0", 35},    {"Asym2", 35},    {"Alpha1", 36},   {"Asym3", 36},
    {"Beta1", 37},    {"Asym4", 37},    {"Shift1", 38},   {"Shift2", 39},   {"Shift3", 40},
    {"TOF_Abs1", 41}, {"SL_asym", 41},  {"Shp1", 41},     {"TOF_Abs2", 42}, {"DL_asym", 42},
    {"Shp2", 42},     {"U-Lam2", 43},   {"V-Lam2", 44},   {"W-Lam2", 45},   {"Gam-2", 46},
    {"U-Rght", 46},   {"Gam-1", 47},    {"V-Rght", 47},   {"Gam-0", 48},    {"W-Rght", 48},
    {"LStr", 49},     {"EtaRght0", 49}, {"LSiz", 50},     {"X-Rght", 50},   {"Z0", 51},
    {"L-Size", 51},   {"Size1", 51},    {"Size2", 52},    {"Size3", 53},    {"Size4", 54},
    {"Size5", 55},    {"Size6", 56},    {"Size7", 57},    {"Size8", 58},    {"Size9", 59},
    {"Alph0t", 60},   {"Beta0t", 61},   {"Alph1t", 62},   {"Beta1t", 63},   {"D2_Shf", 64},
    {"D4_Shf", 70},   {"Shf", 64},      {"PO_MDol_", 85}, {"PO_Frac_", 86}, {"phZero", 95},
    {"phSyCos", 96},  {"phSySin", 97},  {"DHG2_ref", 98}, {"DHLo_ref", 99}, {"Shft_ref", 100},
    {"Scale7", 20},   {"Scale8", 21},   {"Scale9", 22},   {"Scale10", 23},  {"Scale11", 24},
    {"Scale12", 25},  {"Scale13", 26},  {"Scale14", 27},  {"Scale15", 28},  {"Scale16", 29},
    {"Scale17", 30},  {"Scale18", 31},  {"Scale19", 32},  {"Scale20", 33},  {"Scale21", 34},
    {"Scale22", 36},  {"Scale23", 37},  {"Scale24", 38},
};

namespace {

std::string Upper(std::string_view s) { return ORBX_Text::Upper_Case_Copy(s); }

// The first argument must already be in upper case; only the table text is converted here.
bool Starts_With_Upper(std::string_view upper_text, std::string_view row) {
  return upper_text.starts_with(Upper(row));
}

// A whole number: digits with an optional sign.  The status of the read:
// 0, Status_End for an empty text, Status_Bad_Value for anything else.
int Read_Whole_Number(std::string_view text, int& n) {
  // Set first, so that a failed read leaves 0 and not the number of an earlier call.
  n = 0;
  if (text.empty()) return Format_IO::Status_End;
  std::size_t k = text[0] == '+' || text[0] == '-' ? 1 : 0;
  // At most nine digits are taken, so the largest value is 999999999, which a 32-bit int holds; a
  // sign alone is refused.
  if (k == text.size() || text.size() - k > 9) return Format_IO::Status_Bad_Value;
  // The cast matters because isdigit is undefined for negative char values other than EOF, which
  // characters beyond ASCII can have.
  for (std::size_t j = k; j < text.size(); ++j)
    if (!std::isdigit(static_cast<unsigned char>(text[j]))) return Format_IO::Status_Bad_Value;
  n = std::stoi(std::string(text));
  return 0;
}

// Phase slots of the numbered families that the naming writes with the
// number appended: base, first slot, step, largest number.
struct Numbered_Family {
  std::string_view base;
  // Number n has slot first_slot + step * (n - 1), for n from 1 to count.
  int first_slot, step, count;
};
// The ranges overlap on purpose of the layout: "Shf" 1-21 covers slots 64-84, which "D2_Shf"
// (64-69) and "D4_Shf" (70-84) share. The two "PO_" families alternate, hence step 2: "PO_MDol_2"
// is slot 87 and "PO_Frac_2" slot 88.
constexpr Numbered_Family Phase_Families[] = {
    {"Shf", 64, 1, 21},     {"D2_Shf", 64, 1, 6},   {"D4_Shf", 70, 1, 15},
    {"PO_MDol_", 85, 2, 5}, {"PO_Frac_", 86, 2, 5},
};
// The domain fractions of a phase on integrated intensities, by number.
int Domain_Fraction_Slot(int n) {
  // A result of 0 means that there is no such fraction; Max_Scale_Factors itself is already out of
  // range.
  return n >= 1 && n < Data_Model::Phase_Slot::Max_Scale_Factors
             ? Data_Model::Phase_Slot::Domain_Fraction(n)
             : 0;
}
constexpr Name_Slot Phase_Extra_Rows[] = {{"Chir_frac", 39}, {"x-Lamb1_2", 35}};
// The position in this list is the offset within a reflection's group of five slots, so the order
// must not change. The texts are in upper case because they are compared with the upper-case base
// directly.
constexpr std::string_view Reflection_Keywords[] = {"DHG2_REF", "DHLO_REF", "SHFT_REF", "DUS1_REF",
                                                    "DYG2_REF"};

struct Candidate {
  int slot = 0;
  int atom = 0;
};

// The candidate whose quantity the naming names `name` (case ignored), else
// the first one.
template <class Name_Of>
std::optional<Candidate> Choose(const std::vector<Candidate>& candidates, std::string_view name,
                                Name_Of&& name_of) {
  if (candidates.empty()) return std::nullopt;
  const std::string wanted = Upper(name);
  // In a phase with Jbt Magnetic_Spherical, "Mphas_" fits slots 12 and 8, in table order. The
  // naming gives slot 12 "X_RGB_" there and slot 8 "Mphas_" (without basis functions or a
  // real-space helix), so slot 8 is taken although it comes second.
  for (const Candidate& c : candidates)
    if (Upper(name_of(c)) == wanted) return c;
  // Reached for a table text that the naming does not use for this phase or pattern, such as "C1_"
  // in a phase without basis functions.
  return candidates.front();
}

int Phases(Data_Model::Engine_Records& R) { return std::clamp(Global(R).NPHASE, 0, NPHT); }
int Patterns() { return std::clamp(Limits().NPAT, 0, Pattern_Slots); }

void Atom_Candidates(Data_Model::Engine_Records& R, std::string_view base, int phase,
                     std::vector<Candidate>& out) {
  const std::string upper = Upper(base);
  // The atoms of the phases share one list counted from 1: an offset of 4 and Nat = 3 give atoms 5
  // to 7. A negative Nat counts as 0 and leaves the range empty.
  const int first = Phase_Atom_Offset(R, phase) + 1;
  const int last = std::min(first - 1 + std::max(Phase(R, phase).Nat, 0), NATS);
  // The search goes on after a hit, since one prefix can begin another: "X_RGB_Fe" reads as "X_"
  // with label "RGB_Fe" and as "X_RGB_" with label "Fe". The labels present in the phase decide.
  for (const Name_Slot& row : Atom_Name_Table) {
    if (!Starts_With_Upper(upper, row.text)) continue;
    // Cut from the base as given, not from its upper-case copy, because labels are compared with
    // case kept.
    std::string_view label = base.substr(row.text.size());
    int slot = row.slot;
    if (row.slot == 19) {  // "FF" n "_" label
      // The first underscore ends the number, so the label may hold more of them: "FF12_Ni" gives
      // n = 12, slot 30 and label "Ni".
      const std::size_t u = label.find('_');
      int n = 0;
      if (u == std::string_view::npos || Read_Whole_Number(label.substr(0, u), n) != 0 || n < 1 ||
          18 + n > NAT_P)
        continue;
      slot = 18 + n;
      label = label.substr(u + 1);
    }
    // Atoms with equal labels all become candidates and have the same name, so the first in the
    // list wins. An empty label matches no atom, not even one whose own label is blank.
    for (int a = first; a <= last; ++a)
      if (Trim_Right(Atom(R, a).Atom_Label) == label && !label.empty()) out.push_back({slot, a});
  }
}

void Pattern_Candidates(std::string_view base, std::vector<Candidate>& out) {
  const std::string upper = Upper(base);
  int n = 0;
  for (const Name_Slot& row : Pattern_Name_Table) {
    // Slot 14 marks the numbered background row, whose count starts at 0: "Bck_0" is slot 14 and
    // "Bck_5" slot 19. "Bck_" without a number does not match.
    if (row.slot != 14) {
      if (upper == Upper(row.text)) out.push_back({row.slot});
    } else if (Starts_With_Upper(upper, row.text) &&
               Read_Whole_Number(std::string_view(upper).substr(row.text.size()), n) == 0 &&
               n >= 0 && 14 + n <= NGL) {
      out.push_back({14 + n});
    }
  }
  struct Laue_Family {
    std::string_view base;
    int offset, count;
  };
  // Number n has slot offset + n: "LAUE_DEFF_" takes 1-11, "LAUE_ABS_" 13-40 and "LAUE_FLUX_"
  // 41-300. These numbers also serve the ordinary pattern parameters, so a slot alone does not
  // tell which name applies.
  constexpr Laue_Family Laue[] = {
      {"LAUE_DEFF_", 0, 11}, {"LAUE_ABS_", 12, 28}, {"LAUE_FLUX_", 40, 260}};
  for (const Laue_Family& f : Laue)
    if (upper.starts_with(f.base) &&
        Read_Whole_Number(std::string_view(upper).substr(f.base.size()), n) == 0 && n >= 1 &&
        n <= f.count)
      out.push_back({f.offset + n});
}

void Phase_Candidates(Data_Model::Engine_Records& R, std::string_view base, int phase, int pattern,
                      std::vector<Candidate>& out) {
  const std::string upper = Upper(base);
  int n = 0;
  for (const Name_Slot& row : Phase_Name_Table)
    if (upper == Upper(row.text)) out.push_back({row.slot});
  // Here the base carries a number: "Shf3" is slot 66, while plain "Shf" was matched as a whole by
  // the table above.
  for (const Numbered_Family& f : Phase_Families)
    if (Starts_With_Upper(upper, f.base) &&
        Read_Whole_Number(std::string_view(upper).substr(f.base.size()), n) == 0 && n >= 1 &&
        n <= f.count)
      out.push_back({f.first_slot + f.step * (n - 1)});
  // The read must come before the slot lookup, which uses the n it sets; 5 is the length of
  // "Dom_x".
  if (Starts_With_Upper(upper, "Dom_x") &&
      Read_Whole_Number(std::string_view(upper).substr(5), n) == 0 && Domain_Fraction_Slot(n) > 0)
    out.push_back({Domain_Fraction_Slot(n)});
  for (const Name_Slot& row : Phase_Extra_Rows)
    if (upper == Upper(row.text)) out.push_back({row.slot});
  const Phase_Record& ph = Phase(R, phase);
  // Further parameter j has slot 97 + j, so the clamp keeps these slots within MPAR.
  const int furth = std::clamp(ph.Furth, 0, MPAR - 97);
  for (int j = 1; j <= furth; ++j)
    if (!Trim_Right(ph.Amplitude_Name[j]).empty() &&
        upper == Upper(Trim_Right(ph.Amplitude_Name[j])))
      out.push_back({97 + j});
  if (Phase_Pattern(R, phase, pattern).Nsp_Ref > 0)
    for (int r = 0; r < 5; ++r) {
      const std::string_view key = Reflection_Keywords[r];
      if (!upper.starts_with(key) ||
          Read_Whole_Number(std::string_view(upper).substr(key.size()), n) != 0 || n < 1)
        continue;
      // Reflection n owns five consecutive slots after the phase's own parameters: "DHG2_ref1" is
      // Phase_Param_Count + 1 and "DUS1_ref2" (r = 3) is Phase_Param_Count + 9.
      const int slot = ph.Phase_Param_Count + 5 * n - 4 + r;
      if (slot <= MPAR) out.push_back({slot});
    }
}

}  // namespace

void Decode_Parameter_Name(Data_Model::Engine_Records& R, std::string_view name,
                           Parameter_Reference& reference, int& error) {
  // Both results are set before the first test, so each early return reports an unrecognised name
  // with an empty reference unless it sets another error.
  reference = {};
  error = 1;
  const std::string_view t = ORBX_Kit::Trim(name);
  // Searching from the right leaves an earlier "_ph" inside a label alone. In "Cell_A_ph2_pat1"
  // the marks are at 10 and 6, so the phase text is the one character at 9. Without "_pat" the
  // whole text is searched for "_ph".
  const std::size_t p_pos = t.rfind("_pat");
  const std::size_t h_pos = t.substr(0, p_pos).rfind("_ph");
  int phase = 0, pattern = 0;
  int status = 0;
  // The numbers of the suffix; a number that cannot be read ends the
  // decoding with the status of its read.
  if (p_pos != std::string_view::npos) status = Read_Whole_Number(t.substr(p_pos + 4), pattern);
  if (status == 0 && h_pos != std::string_view::npos)
    status = Read_Whole_Number(
        t.substr(h_pos + 3,
                 p_pos == std::string_view::npos ? std::string_view::npos : p_pos - h_pos - 3),
        phase);
  if (status != 0) {
    error = status;
    return;
  }
  const bool has_pattern = p_pos != std::string_view::npos;
  const bool has_phase = h_pos != std::string_view::npos;
  // This must precede the collectors, which index the records by phase and pattern. A name with
  // neither suffix ends here too.
  if ((has_pattern && (pattern < 1 || pattern > Patterns())) ||
      (has_phase && (phase < 1 || phase > Phases(R))) || (!has_pattern && !has_phase))
    return;
  const std::string_view base = t.substr(0, has_phase ? h_pos : p_pos);
  std::vector<Candidate> candidates;
  Parameter_Reference r;
  if (has_phase && has_pattern) {
    Phase_Candidates(R, base, phase, pattern, candidates);
    const auto c = Choose(candidates, t, [&](const Candidate& x) {
      return Phase_Parameter_Names(R, phase, x.slot, pattern);
    });
    if (!c) return;
    r = {3, c->slot, 0, 0, phase, pattern};
  } else if (has_pattern) {
    Pattern_Candidates(base, candidates);
    const auto c = Choose(candidates, t, [&](const Candidate& x) {
      return Pattern_Parameter_Names(R, x.slot, pattern);
    });
    if (!c) return;
    r = {1, c->slot, 0, 0, 0, pattern};
  } else if (base.starts_with("Kx_") || base.starts_with("Ky_") || base.starts_with("Kz_")) {
    int vector = 0;
    if (Read_Whole_Number(base.substr(3), vector) != 0 || vector < 1 ||
        vector > std::clamp(Phase(R, phase).Nvk, 0, N_EQ))
      return;
    // The letters x, y and z follow one another, giving components 1 to 3: "Kz_2_ph10" becomes
    // kind 4, slot 3, vector 2, phase 10.
    r = {4, base[1] - 'x' + 1, 0, vector, phase, 0};
  } else {
    Atom_Candidates(R, base, phase, candidates);
    const auto c = Choose(candidates, t, [&](const Candidate& x) {
      return Atom_Parameter_Names(R, x.atom, x.slot, phase);
    });
    if (!c) return;
    r = {2, c->slot, c->atom, 0, phase, 0};
  }
  // The caller's reference is filled only here, once a reading has been settled.
  reference = r;
  error = 0;
}

}  // namespace Control_File
