// Names of the global parameters of a pattern.
#include <array>

#include "engine/data_model/engine_codes.h"
#include "engine/data_model/pattern_record.h"
#include "parameter_names_internal.h"
#include "text_math/format_io.h"

namespace Control_File {

using namespace Data_Model;
using namespace Name_Detail;

namespace {

// Builds the name of a global pattern parameter from its slot number, the pattern's unit and the
// pattern number. Pattern_Parameter_Names sends patterns of integrated intensities to Laue_Name,
// which has its own slot map; otherwise slots 1 to 13 take a base from the table and the later
// ones are background coefficients. Written_Name then holds the result to the permitted width.
struct Pattern_Base {
  std::string_view cw, other;
};
constexpr std::array<Pattern_Base, 13> Pattern_Bases = {{
    {"Zero", "Zero"},
    {"SyCos", "Dtt1"},
    {"SySin", "Dtt2"},
    {"Ztherm", "Ztherm"},
    {"Dtt1t", "Dtt1t"},
    {"Dtt2t", "Dtt2t"},
    {"Xcross", "Xcross"},
    {"Wcross", "Wcross"},
    {"Lambda", "TOF_2Theta"},
    {"P0_mabs", "P0_mabs"},
    {"Cp_mabs", "Cp_mabs"},
    {"Tau_mabs", "Tau_mabs"},
    {"Lambda_rat", "Lambda_rat"},
}};

std::string Laue_Name(int slot, int pattern) {
  std::string_view base;
  int n = 0;
  if (slot >= 1 && slot <= 11) {
    base = "Laue_DEff_";
    n = slot;
  } else if (slot >= 13 && slot <= 40) {
    base = "Laue_Abs_";
    n = slot - 12;
  } else if (slot >= 41 && slot <= NGL) {
    base = "Laue_flux_";
    n = slot - 40;
  } else {
    // Slot 12 (the last detector coefficient, which nothing refines) and
    // slots outside the pattern have no name.
    return {};
  }
  // Here n is at least 1, so the format is always filled in. Slot 45 of pattern 3 gives n = 5 and
  // "Laue_flux_5_pat3".
  std::string format;
  Pair_Suffix_Format(n, pattern, format);
  return Written_Name(Format_IO::Write(format, base, n, "_pat", pattern));
}

}  // namespace

std::string Pattern_Parameter_Names(Data_Model::Engine_Records& R, int slot, int pattern) {
  if (pattern < 1 || pattern > Pattern_Slots) return {};
  const std::string format = "(a," + std::string(One_Or_Two(pattern)) + ")";
  const int ixunit = Pattern(R, pattern).IXUNIT;
  // This must precede the tests below, which would read the same slot numbers as zero shifts and
  // background terms.
  if (ixunit == X_Unit::Integrated_Intensities) return Laue_Name(slot, pattern);
  if (slot <= 0) return Written_Name(Format_IO::Write(format, "GLB_unknown_pat", pattern));
  if (slot <= 13) {
    const Pattern_Base& b = Pattern_Bases[static_cast<std::size_t>(slot - 1)];
    return Written_Name(Format_IO::Write(
        format, std::string(ixunit == X_Unit::Two_Theta ? b.cw : b.other) + "_pat", pattern));
  }
  if (slot > NGL) return {};
  // Background terms count from 0: slot 14 is "Bck_0", and slot 26 of pattern 2 is "Bck_12_pat2".
  const int n = slot - 14;  // background coefficient
  const std::string_view width = n <= 9 ? "i1" : n <= 99 ? "i2" : "i3";
  return Written_Name(
      Format_IO::Write("(a," + std::string(width) + ",a," + std::string(One_Or_Two(pattern)) + ")",
                       "Bck_", n, "_pat", pattern));
}

}  // namespace Control_File
