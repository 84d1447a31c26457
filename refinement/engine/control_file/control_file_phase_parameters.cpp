// The phase-parameter block of a phase: the loop over the patterns the
// phase contributes to, the scale (or scale-factor) lines, the profile
// width lines and the cell line with its check against a reflection file.
// Each value line is followed by the line of its codewords.  The blocks of
// the integrated-intensity kind (|Irf| 4 or Cry 4) put other quantities in
// the same slots as the powder kind.
#include <array>
#include <cmath>
#include <span>

#include "control_file_internal.h"
#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/data_model/phase_slot.h"
#include "engine/run/reading_errors.h"
#include "text_math/file_units.h"

namespace Control_File {

using namespace Data_Model;

namespace {

// Reads the value and codeword lines of one phase straight into the record it shares with each
// pattern, as slots of two parallel arrays, values and codes. The public entry walks the
// contributing patterns and calls the scale, width and cell readers in that order, then readers
// for the rest of the block. Each reader consumes lines from one shared stream, so the calls must
// follow the order of the lines in the file. A reader that returns false ends the whole phase. The
// two slot helpers serve lines whose targets are given by slot number.
constexpr int Most_Slots_On_A_Line = 12;

// Scale line and its codes (steps 1 to 4).
bool Read_Scale_Lines(Data_Model::Engine_Records& R, Pcr_Lines& lines, int phase, int pattern,
                      bool integrated) {
  Phase_Record& ph = Phase(R, phase);
  Phase_Pattern_Record& pp = Phase_Pattern(R, phase, pattern);
  Slots<float, MPAR>& v = pp.Phase_Values;
  Slots<float, MPAR>& c = pp.Phase_Codes;
  if (integrated) {
    // The integrated scale line has no strain-model field, so the model is set here instead of
    // keeping an earlier value.
    ph.Strain_Model = Strain_Model::None;
    // Only a phase without domains has a seventh field, the number of scale factors. With domains,
    // Num_ScaleFact keeps the value it had before this call.
    const bool read =
        ph.N_Domains != 0
            ? lines.Numbers("ffffff", v[Phase_Slot::Scale_Factor(1)],
                            v[Phase_Slot::Scale_Factor(2)], v[Phase_Slot::Scale_Factor(3)],
                            v[Phase_Slot::Scale_Factor(4)], v[Phase_Slot::Scale_Factor(5)],
                            v[Phase_Slot::Scale_Factor(6)])
            : lines.Numbers("ffffffi", v[Phase_Slot::Scale_Factor(1)],
                            v[Phase_Slot::Scale_Factor(2)], v[Phase_Slot::Scale_Factor(3)],
                            v[Phase_Slot::Scale_Factor(4)], v[Phase_Slot::Scale_Factor(5)],
                            v[Phase_Slot::Scale_Factor(6)], pp.Num_ScaleFact);
    // The short circuit matters: after a failed value line the codeword line is not consumed.
    if (!read ||
        !lines.Numbers("ffffff", c[Phase_Slot::Scale_Factor(1)], c[Phase_Slot::Scale_Factor(2)],
                       c[Phase_Slot::Scale_Factor(3)], c[Phase_Slot::Scale_Factor(4)],
                       c[Phase_Slot::Scale_Factor(5)], c[Phase_Slot::Scale_Factor(6)]))
      return false;
  } else {
    if (!lines.Numbers("ffffffi", v[Phase_Slot::Scale], v[Phase_Slot::Shape1], v[Phase_Slot::Bov], v[Phase_Slot::Str1], v[Phase_Slot::Str2], v[Phase_Slot::Str3], ph.Strain_Model))
      return false;
    // These profiles take no shape value from the line, so whatever was typed there is replaced by
    // zero after reading.
    if (pp.Npr < Profile::Triple_Pseudo_Voigt || pp.Npr == Profile::Tch_Pseudo_Voigt)
      v[Data_Model::Phase_Slot::Shape1] = 0.0f;
    // Keeps the shape strictly positive for this profile: a 0 or a negative number in the file
    // becomes 0.00001.
    if (pp.Npr == Profile::Pseudo_Voigt)
      v[Data_Model::Phase_Slot::Shape1] = std::max(v[Data_Model::Phase_Slot::Shape1], 1e-5f);
    if (!lines.Numbers("ffffff", c[Phase_Slot::Scale], c[Phase_Slot::Shape1], c[Phase_Slot::Bov], c[Phase_Slot::Str1], c[Phase_Slot::Str2], c[Phase_Slot::Str3])) return false;
    // Profiles below 4 have no shape or strain parameters of their own.
    if (pp.Npr < Profile::Triple_Pseudo_Voigt)
      for (int k = 17; k <= 20; ++k) c[k] = 0.0f;
  }
  // Further scale factors of a pattern of integrated intensities, or of the
  // domains of a phase, six on a line.
  const int n = pp.Num_ScaleFact;
  const int domains = ph.N_Domains;
  // The first line held six factors, so more lines exist only from the seventh on. With 14
  // factors, six came from that line, six go to slots 20 to 25, and the last two sit on the line
  // for slots 26 to 31, whose other four fields are read as well.
  if (n > 6 || (domains > 6 && std::abs(pp.Irf) == Reflection_Source::Integrated_Intensities)) {
    if (!Read_Slot_Run(lines, pp, 20, 6)) return false;
    // The tests are nested because the lines follow one another: a third extra pair, for factors
    // 19 to 24, can only come after the second. Its slots are listed one by one because they skip
    // 35.
    if (n > 12 || domains > 12) {
      if (!Read_Slot_Run(lines, pp, 26, 6)) return false;
      if ((n > 18 || domains > 18) && !Read_Slots(lines, pp, {32, 33, 34, 36, 37, 38}))
        return false;
    }
  }
  // Done after all scale lines are read, so the file still carries both fields. Clearing the code
  // together with the value keeps the shape from being refined away from zero.
  if (std::abs(ph.JBT) == Phase_Job::Profile_Matching_Scale &&
      Pattern(R, pattern).IXUNIT == X_Unit::Time_Of_Flight)
    v[Data_Model::Phase_Slot::Shape1] = c[Data_Model::Phase_Slot::Shape1] = 0.0f;
  return true;
}

// Profile-width line and its codes (steps 5 to 7).
bool Read_Width_Lines(Data_Model::Engine_Records& R, Pcr_Lines& lines, int phase, int pattern,
                      bool integrated) {
  Phase_Record& ph = Phase(R, phase);
  Phase_Pattern_Record& pp = Phase_Pattern(R, phase, pattern);
  Slots<float, MPAR>& v = pp.Phase_Values;
  Slots<float, MPAR>& c = pp.Phase_Codes;
  if (integrated) {
    ph.Size_Model = Size_Model::None;
    if (!lines.Numbers("fffffffi", v[Phase_Slot::Extinction(1)], v[Phase_Slot::Extinction(2)],
                       v[Phase_Slot::Extinction(3)], v[Phase_Slot::Extinction(4)],
                       v[Phase_Slot::Extinction(5)], v[Phase_Slot::Extinction(6)],
                       v[Phase_Slot::Extinction(7)], ph.Ext_Model) ||
        !lines.Numbers("fffffff", c[Phase_Slot::Extinction(1)], c[Phase_Slot::Extinction(2)],
                       c[Phase_Slot::Extinction(3)], c[Phase_Slot::Extinction(4)],
                       c[Phase_Slot::Extinction(5)], c[Phase_Slot::Extinction(6)],
                       c[Phase_Slot::Extinction(7)]))
      return false;
    // A codeword on the first extinction parameter asks for its refinement, which needs a model.
    // With a code of 11.0 and Ext_Model 0, the model becomes 1; a model given in the file is kept.
    if (std::fabs(c[Phase_Slot::Extinction(1)]) > 0.001f && ph.Ext_Model == 0) ph.Ext_Model = 1;
  } else {
    if (!lines.Numbers("fffffffi", v[Phase_Slot::U], v[Phase_Slot::V], v[Phase_Slot::W], v[Phase_Slot::X], v[Phase_Slot::Y], v[Phase_Slot::GauSiz], v[Phase_Slot::LorSiz], ph.Size_Model))
      return false;
    // Absolute values are summed so that widths of opposite sign do not cancel: 0.02 and -0.02
    // give 0.04, not 0. All-zero widths are accepted only when the pattern has a resolution
    // function.
    float width = 0.0f;
    for (int k : {3, 4, 5, 15, 16, 34, 51}) width += std::fabs(v[k]);
    if (width < 1e-6f && Pattern(R, pattern).IRESO == Resolution_Kind::None)
      return Fault({With_Number(" Zero half-width parameters for phase", phase, "i2") +
                        " and NO resolution-file provided! ",
                    " Please provide a resolution file (Res/=0) or give appropriate values for "
                    "U,V,W,X,Y .."});
    if (!lines.Numbers("fffffff", c[Phase_Slot::U], c[Phase_Slot::V], c[Phase_Slot::W], c[Phase_Slot::X], c[Phase_Slot::Y], c[Phase_Slot::GauSiz], c[Phase_Slot::LorSiz])) return false;
  }
  // The right side of a split profile, or the Lorentzian widths of time of
  // flight.
  if (std::abs(pp.Irf) != Reflection_Source::Integrated_Intensities &&
      (pp.Npr == Profile::Split_Pseudo_Voigt ||
       Pattern(R, pattern).IXUNIT == X_Unit::Time_Of_Flight))
    return Read_Slot_Run(lines, pp, 46, 5);
  // Reached when the extra line pair for slots 46 to 50 does not apply; those slots are left as
  // they were.
  return true;
}

// A phase whose reflections come from a file made for another cell takes
// the cell of the file's "CELL:" line when the two differ by more than 4
// in all.
bool Check_Cell_Against_File(Data_Model::Engine_Records& R, int phase, int pattern) {
  Phase_Pattern_Record& pp = Phase_Pattern(R, phase, pattern);
  const std::string name(Trim_Right(pp.Phase_Reflection_File));
  if (std::abs(Phase(R, phase).JBT) != Phase_Job::Profile_Matching_Intensities || name.empty())
    return true;
  // A unit below 1 means that none is free, and the test comes first so that no open is tried with
  // it.
  const int unit = File_Units::Free_Unit();
  if (unit < 1 ||
      File_Units::Open(unit, name, {File_Units::Status::Old, File_Units::Action::Read}) != 0)
    return Fault({" => Error opening the file " + name + " when checking cell parameters"});
  std::string first, second;
  const bool read =
      File_Units::Read_Line(unit, first) == 0 && File_Units::Read_Line(unit, second) == 0;
  // Closed before any result is judged, so every return below leaves the unit released.
  File_Units::Close(unit);
  // The cell is looked for on the second line only. A file that is too short or has no such mark
  // is no error: the cell of the control file stands.
  const std::size_t at = second.find("CELL:");
  if (!read || at == std::string::npos) return true;
  std::array<float, 6> cell{};
  // Skips the five characters of the mark. An unreadable or non-finite cell is ignored in the same
  // way, so it can never overwrite the values already read.
  if (Format_IO::Read_List(std::string_view(second).substr(at + 5), std::span<float>(cell)) != 0 ||
      First_Non_Finite(cell) != 0)
    return true;
  // Lengths and angles go into one sum. Three lengths off by 0.5 and three angles off by 1.0 give
  // 4.5, and the file's cell is taken; a sum of exactly 4 keeps the present one.
  float deviation = 0.0f;
  for (int k = 0; k < 6; ++k)
    deviation += std::fabs(pp.Phase_Values[Data_Model::Phase_Slot::Cell(k + 1)] - cell[k]);
  // All six values are replaced together, so the cell is never a mixture of the two sources.
  if (deviation > 4.0f)
    for (int k = 0; k < 6; ++k)
      pp.Phase_Values[Data_Model::Phase_Slot::Cell(k + 1)] = cell[static_cast<std::size_t>(k)];
  return true;
}

// Cell line and its codes (steps 8 to 10).
bool Read_Cell_Lines(Data_Model::Engine_Records& R, Pcr_Lines& lines, int phase, int pattern,
                     bool integrated) {
  Phase_Pattern_Record& pp = Phase_Pattern(R, phase, pattern);
  Slots<float, MPAR>& v = pp.Phase_Values;
  Slots<float, MPAR>& c = pp.Phase_Codes;
  if (!lines.Numbers("ffffff", v[Phase_Slot::Cell_a], v[Phase_Slot::Cell_b], v[Phase_Slot::Cell_c], v[Phase_Slot::Cell_alpha], v[Phase_Slot::Cell_beta], v[Phase_Slot::Cell_gamma])) return false;
  // Must be fetched before the codeword line is read, since it refers to the line of the latest
  // numeric read.
  const std::string& line = lines.Last_Numbers_Line();
  // The text kept starts with the '#' itself. Only pattern 1 sets it, so the cell lines of later
  // patterns do not overwrite the phase's note.
  if (const std::size_t at = line.find('#'); at != std::string::npos && pattern == 1)
    Phase(R, phase).Cell_Info =
        Cut_Field(std::string_view(line).substr(at), Phase_Record::Cell_Info_Width);
  // Needs the cell values just read, and may change them; the codewords read next then apply to
  // whichever cell was kept.
  if (!Check_Cell_Against_File(R, phase, pattern)) return false;
  // Read for the integrated kind too, although the codes are then cleared, because the line is
  // present in the file and the next reader must start after it.
  if (!lines.Numbers("ffffff", c[Phase_Slot::Cell_a], c[Phase_Slot::Cell_b], c[Phase_Slot::Cell_c], c[Phase_Slot::Cell_alpha], c[Phase_Slot::Cell_beta], c[Phase_Slot::Cell_gamma])) return false;
  // The cell is not refined on integrated intensities.
  if (integrated)
    for (int k = 6; k <= 11; ++k) c[k] = 0.0f;
  return true;
}

}  // namespace

// Either test is enough: the pattern's own Irf, with either sign, or the run-wide ICRYG, which
// makes every pattern of every phase integrated.
bool Integrated_Kind(Data_Model::Engine_Records& R, int phase, int pattern) {
  return std::abs(Phase_Pattern(R, phase, pattern).Irf) ==
             Reflection_Source::Integrated_Intensities ||
         Global(R).ICRYG == Run_Kind::Integrated_Intensities;
}

// Reads one value line and one codeword line into slots given in any order, gaps allowed. Both
// lines go to local arrays first, so a failure on either leaves the record unchanged.
bool Read_Slots(Pcr_Lines& lines, Phase_Pattern_Record& pp, std::initializer_list<int> slots) {
  std::array<float, Most_Slots_On_A_Line> values{}, codes{};
  const std::size_t n = std::min<std::size_t>(slots.size(), Most_Slots_On_A_Line);
  const std::string types(n, 'f');
  std::span<float> v(values.data(), n), c(codes.data(), n);
  if (!lines.Numbers(types, v) || !lines.Numbers(types, c)) return false;
  std::size_t k = 0;
  for (int s : slots) {
    // A list longer than the twelve places of the arrays is cut there; without this stop the loop
    // would read past their end.
    if (k == n) break;
    pp.Phase_Values[s] = values[k];
    pp.Phase_Codes[s] = codes[k];
    ++k;
  }
  return true;
}

// The same for consecutive slots: first 46 and count 5 fill 46 to 50. The count is clamped to 0 to
// 12, but the caller must see that the last slot lies within MPAR.
bool Read_Slot_Run(Pcr_Lines& lines, Phase_Pattern_Record& pp, int first, int count) {
  std::array<float, Most_Slots_On_A_Line> values{}, codes{};
  const std::size_t n = static_cast<std::size_t>(std::clamp(count, 0, Most_Slots_On_A_Line));
  const std::string types(n, 'f');
  std::span<float> v(values.data(), n), c(codes.data(), n);
  if (!lines.Numbers(types, v) || !lines.Numbers(types, c)) return false;
  for (std::size_t k = 0; k < n; ++k) {
    pp.Phase_Values[first + static_cast<int>(k)] = values[k];
    pp.Phase_Codes[first + static_cast<int>(k)] = codes[k];
  }
  return true;
}

void Read_Phase_Parameters(Data_Model::Engine_Records& R, Pcr_Lines& lines, int phase) {
  for (int d = 1; d <= Limits().NPAT; ++d) {
    // A pattern the phase does not contribute to has no lines in the block, so nothing may be read
    // for it.
    if (Phase_Pattern(R, phase, d).Phase_Contributes == 0) continue;
    const bool integrated = Integrated_Kind(R, phase, d);
    // The chain stops at the first reader that fails. The function returns nothing, so the caller
    // cannot tell from the call itself that the phase is incomplete.
    if (!Read_Scale_Lines(R, lines, phase, d, integrated) ||
        !Read_Width_Lines(R, lines, phase, d, integrated) ||
        !Read_Cell_Lines(R, lines, phase, d, integrated) ||
        !Read_Orientation_And_Shifts(R, lines, phase, d) ||
        !Read_Size_And_Strain(R, lines, phase, d) || !Read_Pattern_Block_End(R, lines, phase, d))
      return;
  }
  // Read once per phase, after the blocks of all patterns, and also when no pattern contributes;
  // an early return above skips it.
  Read_Propagation_Vectors(R, lines, phase);
}

}  // namespace Control_File
