// Names of phase parameters: the base by slot and by the settings of the
// phase in the pattern, and the suffix "_ph<phase>_pat<pattern>".
#include <array>
#include <cstdlib>

#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "parameter_names_internal.h"
#include "text_math/format_io.h"
#include "text_math/orbx_text.h"

namespace Control_File {

using namespace Data_Model;
using namespace Name_Detail;

namespace {

// Bases of slots 1-63 of a powder phase: constant wavelength, time of
// flight, other units.  Slots 3-5, 15-17, 41 and 42 depend on the profile
// function as well and are chosen below.
struct Powder_Base {
  // An empty text means that the slot has no name in those units; the caller then returns an empty
  // name.
  std::string_view cw, tof, other;
};
constexpr std::array<Powder_Base, 63> Powder_Bases = {{
    {"Scale", "Scale", "Scale"},
    {"Bover", "Bover", "Bover"},
    {"U-Cagl", "Sig-2", ""},
    {"V-Cagl", "Sig-1", ""},
    {"W-Cagl", "Sig-0", ""},
    {"Cell_A", "Cell_A", "Cell_A"},
    {"Cell_B", "Cell_B", "Cell_B"},
    {"Cell_C", "Cell_C", "Cell_C"},
    {"Cell_D", "Cell_D", "Cell_D"},
    {"Cell_E", "Cell_E", "Cell_E"},
    {"Cell_F", "Cell_F", "Cell_F"},
    {"Or1", "Or1", "Or1"},
    {"Or2", "Or2", "Or2"},
    {"Asym1", "Alpha0", "Asym1"},
    {"X-tan", "XTOF", ""},
    {"Y-cos", "YTOF", ""},
    {"", "ExtTOF", ""},
    {"Strain1", "Strain1", "Strain1"},
    {"Strain2", "Strain2", "Strain2"},
    {"Strain3", "Strain3", "Strain3"},
    {"Strain4", "Strain4", "Strain4"},
    {"Strain5", "Strain5", "Strain5"},
    {"Strain6", "Strain6", "Strain6"},
    {"Strain7", "Strain7", "Strain7"},
    {"Strain8", "Strain8", "Strain8"},
    {"Strain9", "Strain9", "Strain9"},
    {"Strain10", "Strain10", "Strain10"},
    {"Strain11", "Strain11", "Strain11"},
    {"Strain12", "Strain12", "Strain12"},
    {"Strain13", "Strain13", "Strain13"},
    {"Strain14", "Strain14", "Strain14"},
    {"Strain15", "Strain15", "Strain15"},
    {"LorStr", "LorStr", "LorStr"},
    {"G-Size", "Z1", "G-Size"},
    {"Asym2", "Beta0", "Asym2"},
    {"Asym3", "Alpha1", "Asym3"},
    {"Asym4", "Beta1", "Asym4"},
    {"Shift1", "Shift1", "Shift1"},
    {"Shift2", "Shift2", "Shift2"},
    {"Shift3", "Shift3", "Shift3"},
    {"Shp1", "TOF_Abs1", "Shp1"},
    {"Shp2", "TOF_Abs2", "Shp2"},
    {"U-Lam2", "U-Lam2", "U-Lam2"},
    {"V-Lam2", "V-Lam2", "V-Lam2"},
    {"W-Lam2", "W-Lam2", "W-Lam2"},
    {"U-Rght", "Gam-2", "U-Rght"},
    {"V-Rght", "Gam-1", "V-Rght"},
    {"W-Rght", "Gam-0", "W-Rght"},
    {"EtaRght0", "LStr", "EtaRght0"},
    {"X-Rght", "LSiz", "X-Rght"},
    {"L-Size", "Z0", "L-Size"},
    {"Size2", "Size2", "Size2"},
    {"Size3", "Size3", "Size3"},
    {"Size4", "Size4", "Size4"},
    {"Size5", "Size5", "Size5"},
    {"Size6", "Size6", "Size6"},
    {"Size7", "Size7", "Size7"},
    {"Size8", "Size8", "Size8"},
    {"Size9", "Size9", "Size9"},
    {"Alph0t", "Alph0t", "Alph0t"},
    {"Beta0t", "Beta0t", "Beta0t"},
    {"Alph1t", "Alph1t", "Alph1t"},
    {"Beta1t", "Beta1t", "Beta1t"},
}};

// Needs a slot from 1 to 63, since the table is indexed with slot - 1 unchecked. Choices that
// depend on the profile function come first, and the table answers for the rest.
std::string Powder_Base_Of(int slot, int ixunit, int npr) {
  if (ixunit == X_Unit::Two_Theta) {
    switch (slot) {
      case 3:
        return npr == Profile::Split_Pseudo_Voigt ? "U-left" : "U-Cagl";
      case 4:
        return npr == Profile::Split_Pseudo_Voigt ? "V-left" : "V-Cagl";
      case 5:
        return npr == Profile::Split_Pseudo_Voigt ? "W-left" : "W-Cagl";
      case 15:
        return npr == Profile::Split_Pseudo_Voigt ? "X-left" : "X-tan";
      case 16:
        return npr == Profile::Split_Pseudo_Voigt ? "Y-left" : "Y-cos";
      case 17:
        return npr == Profile::Pseudo_Voigt || npr == Profile::Asymmetric_Pseudo_Voigt ? "EtaPV"
               : npr == Profile::Pearson_Vii                                      ? "MPears"
                                                                                  : "";
      default:
        break;
    }
  }
  // Applies to every unit except time of flight, where the two slots keep the absorption names of
  // the table. It therefore stands outside the two-theta switch.
  if ((slot == 41 || slot == 42) && ixunit != X_Unit::Time_Of_Flight &&
      (npr == Profile::Tch_Pseudo_Voigt || npr == Profile::Asymmetric_Pseudo_Voigt))
    return slot == 41 ? "SL_asym" : "DL_asym";
  const Powder_Base& b = Powder_Bases[static_cast<std::size_t>(slot - 1)];
  return std::string(ixunit == X_Unit::Two_Theta        ? b.cw
                     : ixunit == X_Unit::Time_Of_Flight ? b.tof
                                                        : b.other);
}

// Slots 1-40 of a phase on integrated intensities (empty: named as a
// powder slot).  Scale factors, or one scale and domain fractions.
std::string Integrated_Base_Of(int slot, bool domains) {
  // Joins base and number without padding, so there are no blanks to squeeze out later.
  const auto numbered = [](std::string_view base, int n) {
    return std::string(base) + std::to_string(n);
  };
  // With domains, slot 1 holds the only scale and the fractions begin at slot 2, so a fraction's
  // number is one less than that of the scale it replaces: slot 20 is "Dom_x6" or "Scale7". The
  // sequence is not contiguous in slots; it goes 1-5, 12, 20-34 and 36-38, so each stretch
  // subtracts its own offset.
  if (slot == 1) return domains ? "Scale" : "Scale1";
  if (slot >= 2 && slot <= 5)
    return domains ? numbered("Dom_x", slot - 1) : numbered("Scale", slot);
  if (slot == 12) return domains ? "Dom_x5" : "Scale6";
  if (slot >= 13 && slot <= 19) return numbered("Ext", slot - 12);
  if (slot >= 20 && slot <= 32)
    return domains ? numbered("Dom_x", slot - 14) : numbered("Scale", slot - 13);
  if (slot == 33) return domains ? "Dom_x19" : "Scale20";
  if (slot == 34) return domains ? "Dom_x20" : "Scale21";
  if (slot == 35) return "x-Lamb1_2";
  if (slot >= 36 && slot <= 38)
    return domains ? numbered("Dom_x", slot - 15) : numbered("Scale", slot - 14);
  if (slot == 39) return "Chir_frac";
  return {};
}

}  // namespace

// Tests the slot ranges in ascending order, so each branch relies on the earlier ones having
// returned. The fixed ranges end at 97; beyond that the phase's own parameter count separates
// further parameters from those of single reflections. An empty result means the slot has no name.
std::string Phase_Parameter_Names(Data_Model::Engine_Records& R, int phase, int slot, int pattern) {
  if (phase < 1 || phase > NPHT || pattern < 1 || pattern > Pattern_Slots) return {};
  // The i3 fields pad small numbers with blanks, which are squeezed out again: phase 1 in pattern
  // 2 gives "_ph1_pat2".
  const std::string suffix =
      ORBX_Text::Squeeze_Blanks(Format_IO::Write("(a,i3,a,i3)", "_ph", phase, "_pat", pattern));
  const std::string trimmed_suffix(Trim_Right(suffix));
  const Phase_Record& ph = Phase(R, phase);
  const Phase_Pattern_Record& pp = Phase_Pattern(R, phase, pattern);
  const int ixunit = Pattern(R, pattern).IXUNIT;

  // Phase 1 in pattern 2 gives exactly 20 characters and is kept whole. Phase 12 gives 21, so the
  // text is cut to "PAR_unknown_ph12" and the overflow marker follows.
  if (slot <= 0) return Written_Name("PAR_unknown" + trimmed_suffix);
  if (slot <= 63) {
    std::string base;
    // Tested ahead of the integrated-intensity branch, which would otherwise call this slot
    // "x-Lamb1_2".
    if (slot == 35 && ixunit == X_Unit::Time_Of_Flight)
      base = "Beta0";
    else if (pp.Irf == Reflection_Source::Integrated_Intensities && slot <= 40 &&
             !(slot >= 6 && slot <= 11))
      base = Integrated_Base_Of(slot, ph.N_Domains != 0);
    else
      base = Powder_Base_Of(slot, ixunit, pp.Npr);
    // Without this test a slot that has no base would be listed as a bare suffix.
    return base.empty() ? std::string() : Written_Name(base + trimmed_suffix);
  }
  if (slot <= 84) {
    std::string base;
    // The size of ModS, whatever its sign, selects the scheme. Below 100 the 21 slots 64 to 84 are
    // Shf1 to Shf21; otherwise the first six are D2_Shf1 to D2_Shf6 and the rest D4_Shf1 to
    // D4_Shf15.
    if (std::abs(ph.ModS) < 100)
      base = Format_IO::Write("(a,i3)", "Shf", slot - 63);
    else if (slot <= 69)
      base = Format_IO::Write("(a,i1)", "D2_Shf", slot - 63);
    else
      base = Format_IO::Write("(a,i3)", "D4_Shf", slot - 69);
    // The base may still hold blanks from its i3 field, so the whole name is squeezed: "Shf  7"
    // becomes "Shf7".
    return Written_Name(std::string(Trim_Right(ORBX_Text::Squeeze_Blanks(base + trimmed_suffix))));
  }
  if (slot <= 94) {
    const bool odd = slot % 2 == 1;
    // Slots 85 to 94 form five pairs, odd slot first: 85 and 86 both give 1, 93 and 94 both give
    // 5.
    const int n = odd ? (slot - 83) / 2 : (slot - 84) / 2;
    return Written_Name((odd ? "PO_MDol_" : "PO_Frac_") + std::to_string(n) + trimmed_suffix);
  }
  if (slot <= 97) {
    static constexpr std::array<std::string_view, 3> Own = {"phZero", "phSyCos", "phSySin"};
    return Joined_Name(std::string(Own[static_cast<std::size_t>(slot - 95)]) + trimmed_suffix);
  }
  // Further parameters begin at slot 98 and take their base from the phase's Amplitude_Name, entry
  // slot - 97. The bound on n keeps the read inside the names, and past it only the suffix
  // remains.
  if (ph.Furth > 0 && slot <= ph.Phase_Param_Count) {
    const int n = slot - 97;
    const std::string further =
        n <= MPAR ? std::string(Trim_Right(ph.Amplitude_Name[n])) : std::string();
    return Joined_Name(further + trimmed_suffix);
  }
  // Reflection parameters are counted from the end of the phase's own parameters, so k starts at
  // 1.
  const int k = slot - ph.Phase_Param_Count;
  if (pp.Nsp_Ref <= 0 || k <= 0) return {};
  static constexpr std::array<std::string_view, 5> Reflection_Bases = {
      "DYG2_ref", "DHG2_ref", "DHLo_ref", "Shft_ref", "DUS1_ref"};
  // Each reflection owns five consecutive slots. The remainder is 0 for the fifth, which is why
  // its base stands first in the array: k = 5 gives "DYG2_ref1", k = 6 "DHG2_ref2" and k = 7
  // "DHLo_ref2".
  const int group = (k - 1) / 5 + 1;
  return Written_Name(std::string(Reflection_Bases[static_cast<std::size_t>(k % 5)]) +
                      std::to_string(group) + trimmed_suffix);
}

}  // namespace Control_File
