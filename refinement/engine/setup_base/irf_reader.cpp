// Read_Resolution_File: the three layouts of the instrumental resolution
// file.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <tuple>

#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_slot.h"
#include "engine/data_model/reflection_records.h"
#include "engine/run/run_messages.h"
#include "engine/run_services/listing_records.h"
#include "engine/run_services/run_files.h"
#include "engine/setup_base/resolution_file.h"
#include "engine_resolution_file_internal.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_text.h"

namespace Resolution_File {

namespace Internal {

// The one state shared by all calls: unit, name, line source and the kept-open flag outlive a
// call, so that the next pattern can go on reading the same file where this one stopped.
Irf_State& State() {
  static Irf_State state;
  return state;
}

}  // namespace Internal

namespace {

using Data_Model::Pattern_Record;
using Data_Model::Resolution_Record;
using Internal::Irf_Line_Width;
using Internal::State;

// Patterns numbered above this are refused before their record is touched or a file is opened.
constexpr int Max_Irf_Patterns = 80;
constexpr std::size_t Word_Width = 6;
constexpr std::size_t Run_Message_Width = 512;

// What stops the reading of a block: nothing (the block ended), a fault
// that ends the run (the run's error flag and message), or a stop box.
struct Outcome {
  // Ends up in Run_Files().open_message with open_error at -1. With both members empty, the block
  // was read to its end.
  std::optional<std::string> run_error;
  // Is written to the listing and returned to the caller. It does not set open_error.
  std::optional<std::string> stop_box;
};

// A case-sensitive prefix test: a line shorter than the key simply fails, and a longer word with
// the same beginning matches. Callers must therefore test a longer key before a shorter one that
// begins it, and pass the line left-adjusted, as Next gives it.
bool Keyword(std::string_view line, std::string_view key) {
  return line.substr(0, key.size()) == key;
}

bool Comment(std::string_view line) {
  return !line.empty() && (line.front() == '!' || line.front() == '#');
}

// The values of a keyword line, read in free format from `text`; the items
// change only when all of them are read.
template <class... T>
bool Values(std::string_view text, T&... items) {
  // The read goes into copies that start at the items' present values. A failure halfway thus
  // leaves the record as it was, and an item that a successful read does not assign keeps its
  // earlier value.
  std::tuple<T...> read{items...};
  const int ios = std::apply([&](auto&... r) { return Format_IO::Read_List(text, r...); }, read);
  if (ios != 0) return false;
  std::tie(items...) = read;
  return true;
}

// The first word of `text` (list-directed), at most six characters.
bool Word(std::string_view text, std::string& word) {
  std::string w;
  if (Format_IO::Read_List(text, w) != 0 || w.empty()) return false;
  word = w.substr(0, Word_Width);
  return true;
}

// The word's first characters equal `key` in upper or in lower case.
bool Word_Is(std::string_view word, std::string_view upper) {
  if (word.size() < upper.size()) return false;
  // Only the two pure spellings match: "SYNC" and "sync" do, "Sync" does not. The rest of the word
  // is free, so "BRAGG" matches "BRAG".
  const std::string_view head = word.substr(0, upper.size());
  return head == upper || head == ORBX_Text::Lower_Case_Copy(upper);
}

// One pattern's reading of the open file.
class Block_Reader {
 public:
  // Holds references into the records, so the reader must not outlive them. It also needs
  // State().lines to be set, which Open_File does.
  Block_Reader(Data_Model::Engine_Records& records, int pattern)
      : R(records), p_(pattern), pat_(Data_Model::Pattern(R, pattern)), res_(pat_.Resolution) {}

  // The resolution kind decides first: the two table kinds take layout A whatever the abscissa
  // unit. Only for the other kinds does the unit choose between B and C (time of flight).
  Outcome Read() {
    if (pat_.IRESO == Data_Model::Resolution_Kind::Width_Table ||
        pat_.IRESO == Data_Model::Resolution_Kind::Width_Asymmetry_Table)
      return Layout_A();
    if (pat_.IXUNIT != Data_Model::X_Unit::Time_Of_Flight) return Layout_B();
    return Layout_C();
  }

 private:
  ORBX_Data_Lines::Line_Source& Lines() { return *State().lines; }

  // The next line, left-adjusted; false at the end of the file.
  bool Next(std::string& line) {
    std::string raw;
    if (Lines().Next(raw) != 0) return false;
    line = std::string(ORBX_Kit::Trim_Left(raw));
    return true;
  }

  // Takes the file name and line number from State(), so it has to be called while the file is
  // still open; Close_File clears both.
  Outcome Fault(std::string_view what) const {
    const int line = State().lines->Line();
    std::string text = "Error reading the Instrumental Resolution File " +
                       std::string(ORBX_Kit::Trim_Right(State().name)) + ", line " +
                       std::to_string(line) + ": " + std::string(what);
    return {.run_error = std::string(Data_Model::Cut_Field(text, Run_Message_Width)),
            .stop_box = std::nullopt};
  }
  Outcome Fault_At_End(std::string_view what) const {
    std::string text = "Error reading the Instrumental Resolution File " +
                       std::string(ORBX_Kit::Trim_Right(State().name)) +
                       ": end of file after line " + std::to_string(State().lines->Line()) + ", " +
                       std::string(what);
    return {.run_error = std::string(Data_Model::Cut_Field(text, Run_Message_Width)),
            .stop_box = std::nullopt};
  }

  // WAVE and S2ENRG are common to layouts A and B.
  bool Wave_Line(std::string_view line) {
    // The result says whether the line was a WAVE line, not whether its values were read. A WAVE
    // line with unreadable values is consumed, changes nothing and leaves Wave_From_Irf false.
    if (!Keyword(line, "WAVE")) return false;
    float l1 = pat_.Lambda1, l2 = pat_.Lambda2, ratio = pat_.Ratio[2];
    if (Values(line.substr(4), l1, l2, ratio)) {
      pat_.Lambda1 = l1;
      pat_.Lambda2 = l2;
      // The first wavelength is the reference with weight 1; the third value of the line is the
      // weight of the second relative to it.
      pat_.Ratio[1] = 1.0f;
      pat_.Ratio[2] = ratio;
      res_.Wave_From_Irf = true;
      res_.Wave_Line = State().lines->Line();
    }
    return true;
  }
  bool S2enrg_Line(std::string_view line) {
    // As with Wave_Line, true means that the line is consumed, even when its three values do not
    // read and the fields stay as they were.
    if (!Keyword(line, "S2ENRG")) return false;
    Values(line.substr(6), res_.Dtt1_i, res_.Dtt2_i, res_.Zero_i);
    return true;
  }

  // A count of table points: 1..400.
  std::optional<Outcome> Bad_Count(int n) const {
    // An empty result means that the count is good. The check comes before any buffer is sized by
    // n or any Lut_ array is indexed with it.
    if (n >= 1 && n <= Data_Model::Max_Lut_Points) return std::nullopt;
    return Fault("the number of points " + std::to_string(n) + " is outside 1.." +
                 std::to_string(Data_Model::Max_Lut_Points));
  }

  // Header lines are passed until the first line that is none of them, which must hold the number
  // of points. The table follows in free format, with three values a point (x, Gauss, Lorentz) or
  // five (also SL and DL).
  Outcome Layout_A() {
    const bool five = pat_.IRESO == Data_Model::Resolution_Kind::Width_Asymmetry_Table;
    std::string line;
    for (;;) {
      if (!Next(line)) return Fault_At_End("the number of points of the table is missing");
      // A blank line is no comment: it stands for the count line.
      if (Comment(line) || Wave_Line(line)) continue;
      // S2ENRG is a header line of the three-column table only; in the five-column layout such a
      // line is taken for the count line.
      if (!five && S2enrg_Line(line)) continue;
      break;
    }
    int n = 0;
    if (!Values(line, n)) return Fault("the number of points of the table cannot be read");
    if (auto bad = Bad_Count(n)) return *bad;
    const std::size_t per = five ? 5 : 3;
    // The whole table is read here first, and the record is written only after the last value has
    // come in. A table that breaks off therefore leaves the earlier Lut_ arrays and Lut_Count in
    // place.
    std::vector<float> v(static_cast<std::size_t>(n) * per);
    const auto items = ORBX_Data_Lines::Items_Of(std::span<float>(v));
    std::size_t done = 0;
    const int ios = Lines().Read_Free(items, &done);
    // End of file has a message of its own, which counts whole points: with three columns and 17
    // values read, 17 / 3 gives 5 points.
    if (ios == -1)
      return Fault_At_End("the table ends after " + std::to_string(done / per) + " of " +
                          std::to_string(n) + " points");
    if (ios != 0) return Fault("a value of the table cannot be read");
    res_.Lut_Count = n;
    for (int i = 1; i <= n; ++i) {
      // The buffer counts from 0 and the Lut_ arrays from 1: with three columns, point 2 takes
      // v[3] to v[5].
      const float* q = &v[static_cast<std::size_t>(i - 1) * per];
      res_.Lut_X[i] = q[0];
      res_.Lut_Gauss[i] = q[1];
      res_.Lut_Lorentz[i] = q[2];
      if (five) {
        res_.Lut_SL[i] = q[3];
        res_.Lut_DL[i] = q[4];
      }
    }
    return {};
  }

  // An unreadable word leaves JOBTYP alone. A pattern already set to a calculation type keeps it
  // when the file says just "XRAY" or "NEUT"; only "XRC" and "NEUC" switch to calculation by
  // themselves.
  void Jobt_Xray_Neutron(std::string_view text) {
    std::string word;
    if (!Word(text, word)) return;
    // Both tests of each kind, shorter first, so that "XRC" ends with 2.
    if (Word_Is(word, "XR") && pat_.JOBTYP != Data_Model::Job_Type::Xray_Calculation)
      pat_.JOBTYP = 0;
    // Must follow the "XR" test, which "XRC" passes too: from JOBTYP 1, "XRC" gives 0 there and 2
    // here. In the reverse order the result would hang on the guard of the "XR" test.
    if (Word_Is(word, "XRC")) pat_.JOBTYP = 2;
    if (Word_Is(word, "NEUC")) pat_.JOBTYP = 3;
    if (Word_Is(word, "NEUT") && pat_.JOBTYP != Data_Model::Job_Type::Neutron_Calculation)
      pat_.JOBTYP = 1;
  }

  // The value after the first occurrence of the word (lower case first)
  // on the GEOM line.
  static bool Value_After(std::string_view line, std::string_view upper, float& value) {
    // The search covers the whole line, and the number must follow the word directly: in "GEOM
    // SYNC 0.95" the text read is " 0.95". If nothing can be read there, the value keeps its
    // setting.
    std::size_t at = line.find(ORBX_Text::Lower_Case_Copy(upper));
    if (at == std::string_view::npos) at = line.find(upper);
    if (at == std::string_view::npos) return false;
    return Values(line.substr(at + upper.size()), value);
  }

  void Geom(std::string_view line) {
    std::string word;
    if (!Word(line.substr(4), word)) return;
    res_.Geom_From_Irf = true;
    if (Word_Is(word, "BRAG")) {
      pat_.ILOR = 0;
    } else if (Word_Is(word, "DEBY")) {
      pat_.ILOR = -2;
    } else if (Word_Is(word, "SYNC")) {
      pat_.ILOR = 3;
      // The flag is raised only when a number was really read, so a bare "GEOM SYNC" sets ILOR but
      // does not claim Rpolarz.
      if (Value_After(line, "SYNC", pat_.Rpolarz)) res_.Rpolarz_From_Irf = true;
    } else if (Word_Is(word, "PSD")) {
      pat_.ILOR = 1;
      Value_After(line, "PSD", pat_.PSD);
    } else if (Word_Is(word, "TRMB")) {
      pat_.ILOR = 2;
    } else if (Word_Is(word, "TRMF")) {
      pat_.ILOR = 4;
      // This geometry keeps its value in the same field as the PSD geometry, and as there the
      // number may be left out.
      Value_After(line, "TRMF", pat_.PSD);
    }
  }

  void Prof(std::string_view text) {
    int npr = 0;
    float s1 = 0.0f, s2 = 0.0f, s3 = 0.0f;
    // All four numbers are needed; with fewer, not even NPROF changes.
    if (!Values(text, npr, s1, s2, s3)) return;
    pat_.NPROF = npr;
    // For this profile the three shape values must be present on the line but are not stored in
    // the phases.
    if (npr == Data_Model::Profile::Tch_Pseudo_Voigt) return;
    // The values go to every phase in use, but only to its record for this pattern. The second
    // limit keeps the index within the phase slots.
    for (int i = 1; i <= Data_Model::Global(R).NPHASE && i <= Data_Model::NPHT; ++i) {
      auto& values = Data_Model::Phase_Pattern(R, i, p_).Phase_Values;
      values[Data_Model::Phase_Slot::Shape1] = s1;
      values[Data_Model::Phase_Slot::X] = s2;
      values[Data_Model::Phase_Slot::Y] = s3;
    }
  }

  // The resolution-parameter line: U V W X Y Z (kind -1: U V W Eta X).
  bool Parameters(std::string_view line, int component) {
    std::array<float, 6> t{};
    // In this kind the fourth and fifth numbers, Eta and X, land in X_inst and Y_inst, and Z_inst
    // is not written. Code that reads these fields has to look at IRESO to know what they hold.
    const bool five = pat_.IRESO == Data_Model::Resolution_Kind::Pseudo_Voigt;
    const bool ok = five ? Values(line, t[0], t[1], t[2], t[3], t[4])
                         : Values(line, t[0], t[1], t[2], t[3], t[4], t[5]);
    // Nothing is stored from a line that does not read whole, so a component never ends up with a
    // mixture of two lines.
    if (!ok) return false;
    res_.U_inst[component] = t[0];
    res_.V_inst[component] = t[1];
    res_.W_inst[component] = t[2];
    res_.X_inst[component] = t[3];
    res_.Y_inst[component] = t[4];
    if (!five) res_.Z_inst[component] = t[5];
    return true;
  }

  // Keyword lines may come in any order. The first line that matches no keyword is taken as the
  // resolution parameters and ends the block, so a misspelt keyword leads to a fault here, whereas
  // layout C passes over it. A file that ends before that line gives no fault.
  Outcome Layout_B() {
    std::string line;
    while (Next(line)) {
      // A blank line is no comment: it stands for the parameter line.
      if (Comment(line)) continue;
      if (Keyword(line, "JOBT")) {
        Jobt_Xray_Neutron(line.substr(4));
      } else if (Wave_Line(line)) {
      } else if (Keyword(line, "THRG") || Keyword(line, "ENRG")) {
        // The order on the line is minimum, step, maximum. All three are needed before the range
        // changes and is marked as coming from this file.
        float a = pat_.Thmin, b = pat_.Step, c = pat_.Thmax;
        if (Values(line.substr(4), a, b, c)) {
          pat_.Thmin = a, pat_.Step = b, pat_.Thmax = c;
          res_.Range_From_Irf = true;
        }
      } else if (S2enrg_Line(line)) {
      } else if (Keyword(line, "TWOTH")) {
        Values(line.substr(5), res_.TwoThetaBank);
      } else if (Keyword(line, "CTHM")) {
        if (Values(line.substr(4), pat_.Cthm)) res_.Cthm_From_Irf = true;
      } else if (Keyword(line, "RKK")) {
        if (Values(line.substr(3), pat_.Rpolarz)) res_.Rpolarz_From_Irf = true;
      } else if (Keyword(line, "GEOM")) {
        Geom(line);
      } else if (Keyword(line, "PROF")) {
        Prof(line.substr(4));
      } else if (Keyword(line, "ASYM")) {
        float sl = 0.0f, dl = 0.0f;
        if (Values(line.substr(4), sl, dl)) {
          // The single SL and DL pair is kept as a table of one point, in slot 1 with Lut_Count 1.
          res_.Lut_SL[1] = sl;
          res_.Lut_DL[1] = dl;
          res_.Lut_Count = 1;
          res_.Asym_From_Irf = true;
        }
      } else {
        if (!Parameters(line, 1)) return Fault("the resolution parameters cannot be read");
        // The second wavelength's line, or a copy of the first; the line
        // read is consumed either way.
        std::string second;
        // The end of the file and a line that is no parameter line are treated alike. Parameters
        // stores nothing when it fails, so component 2 is then filled from component 1 alone.
        if (!Next(second) || !Parameters(second, 2)) {
          res_.U_inst[2] = res_.U_inst[1];
          res_.V_inst[2] = res_.V_inst[1];
          res_.W_inst[2] = res_.W_inst[1];
          res_.X_inst[2] = res_.X_inst[1];
          res_.Y_inst[2] = res_.Y_inst[1];
          res_.Z_inst[2] = res_.Z_inst[1];
        }
        return {};
      }
    }
    return {};
  }

  void Debug_Line(std::string_view text) const {
    if (const int unit = Data_Model::Global(R).Debug_Pcr_Listing; unit > 0)
      File_Units::Write_Line(unit, ORBX_Kit::Trim_Right(text));
  }

  // LIST_SIG_GAM_ALF_BET[_SHIFT]: one point a line.  A list whose count
  // does not read is passed over; its rows then match no keyword and are
  // ignored like any other such line.  The look-up file that a refinement
  // without a resolution file writes ("NPOINTS" in the place of the count)
  // thus reads as a block without tables until its count is filled in.
  Outcome Point_Lines(std::string_view line, std::size_t key_length, bool shift) {
    int n = 0;
    if (!Values(line.substr(std::min(key_length, line.size())), n)) return {};
    if (auto bad = Bad_Count(n)) return *bad;
    Debug_Line(line);
    // The points wait here until all n are read, so a fault at a later line leaves the tables as
    // they were. The elements start at zero.
    std::vector<std::array<float, 6>> points(static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i) {
      std::string text;
      // Each of the next n lines is taken as a point; comments and blank lines are not skipped
      // inside a list. Running out of lines gives a stop box, while a line that does not read is a
      // run error.
      if (!Next(text)) {
        const std::string box =
            shift ? " => Error reading the LOOKUP table with items: d-spacing, sigma^2, gamma, "
                    "alpha, beta & Shift"
                  : " => Error reading the LOOKUP table with items: d-spacing, sigma^2, gamma, "
                    "alpha & beta";
        return {.run_error = std::nullopt, .stop_box = box};
      }
      auto& q = points[static_cast<std::size_t>(i - 1)];
      const bool ok = shift ? Values(text, q[0], q[1], q[2], q[3], q[4], q[5])
                            : Values(text, q[0], q[1], q[2], q[3], q[4]);
      if (!ok) return Fault("a point of the look-up table cannot be read");
      // Tested here as well as in Debug_Line, so that no text is formatted for each point when
      // there is no debug listing.
      if (Data_Model::Global(R).Debug_Pcr_Listing > 0)
        Debug_Line(Format_IO::Write("(i8,2x,a)", i, ORBX_Kit::Trim_Right(text)));
    }
    res_.Lut_Count = n;
    for (int i = 1; i <= n; ++i) {
      const auto& q = points[static_cast<std::size_t>(i - 1)];
      res_.Lut_X[i] = q[0];
      res_.Lut_Gauss[i] = q[1];
      res_.Lut_Lorentz[i] = q[2];
      res_.Lut_Alpha[i] = q[3];
      res_.Lut_Beta[i] = q[4];
      // Without a shift column the slots are set to zero, so shifts of an earlier table do not
      // remain beside the new abscissae.
      res_.Lut_Shift[i] = shift ? q[5] : 0.0f;
    }
    // One list fills the width and the shape tables together, so both flags go up; Shift_Table
    // follows only when the column was there.
    res_.SigGam_Table = true;
    res_.AlfBet_Table = true;
    if (shift) res_.Shift_Table = true;
    return {};
  }

  // LISTALFBET, LIST_SHIFT, LISTSIGGAM: n points of `per` values in free
  // format.  A list that does not read whole changes nothing (the tables
  // of a block share their abscissae).
  enum class List { Alf_Bet, Shift, Sig_Gam };
  Outcome Free_List(std::string_view line, List kind) {
    int n = 0;
    // The three keywords that lead here are all ten characters long, so the count starts at the
    // same place for each.
    if (!Values(line.substr(10), n)) return {};
    if (auto bad = Bad_Count(n)) return *bad;
    const std::size_t per = kind == List::Shift ? 2 : 3;
    std::vector<float> v(static_cast<std::size_t>(n) * per);
    // Unlike the table of layout A, an incomplete list here is no fault: the block reading goes on
    // after it, with no table or flag changed. Only a count out of range stops the run.
    if (Lines().Read_Free(ORBX_Data_Lines::Items_Of(std::span<float>(v))) != 0) return {};
    res_.Lut_Count = n;
    for (int i = 1; i <= n; ++i) {
      const float* q = &v[static_cast<std::size_t>(i - 1) * per];
      // Every list rewrites the shared abscissae and Lut_Count, so the lists of one block have to
      // use the same points: after two lists, the x values in place are those of the second.
      res_.Lut_X[i] = q[0];
      switch (kind) {
        case List::Alf_Bet:
          res_.Lut_Alpha[i] = q[1], res_.Lut_Beta[i] = q[2];
          break;
        case List::Shift:
          res_.Lut_Shift[i] = q[1];
          break;
        case List::Sig_Gam:
          res_.Lut_Gauss[i] = q[1], res_.Lut_Lorentz[i] = q[2];
          break;
      }
    }
    (kind == List::Alf_Bet ? res_.AlfBet_Table
     : kind == List::Shift ? res_.Shift_Table
                           : res_.SigGam_Table) = true;
    return {};
  }

  void Jobt_Tof(std::string_view text) {
    std::string word;
    if (!Word(text, word)) return;
    // Works like the test for X-rays and neutrons: "TOF" keeps a calculation type already set, and
    // "TOFC", which passes this test too, ends at -3.
    if (Word_Is(word, "TOF") && pat_.JOBTYP != Data_Model::Job_Type::Neutron_Tof_Calculation)
      pat_.JOBTYP = -1;
    if (Word_Is(word, "TOFC")) pat_.JOBTYP = -3;
  }

  // Reads up to END or the end of the file. A line that matches no keyword is ignored, and so is a
  // keyword line whose values do not read, apart from the faults that the list readers return.
  Outcome Layout_C() {
    const int kind = pat_.IRESO;
    std::string line;
    while (Next(line)) {
      // Leaves the file just behind this line, which is where the next pattern's block begins when
      // the file is kept open.
      if (Keyword(line, "END")) break;
      if (Comment(line) || ORBX_Kit::Is_Blank(line)) continue;
      if (Keyword(line, "JOBT")) {
        Jobt_Tof(line.substr(4));
      } else if (Keyword(line, "NPROF") || Keyword(line, "PROF")) {
        // One offset serves both keywords: with PROF it also skips the character after the word.
        // The minimum keeps a line of just "PROF", four characters long, from being cut beyond its
        // end.
        Values(line.substr(std::min<std::size_t>(5, line.size())), pat_.NPROF);
      } else if (Keyword(line, "ZD2TOF")) {
        float z = res_.Zero_i, d1 = res_.Dtt1_i, d2 = res_.Dtt2_i;
        // The zero comes first on this line, while on D2TOF it comes last. The linear kind reads
        // two numbers and sets the quadratic term to 0; for other kinds the line has no effect.
        if (kind == Data_Model::Resolution_Kind::Tof_Shifts && Values(line.substr(6), z, d1, d2))
          res_.Zero_i = z, res_.Dtt1_i = d1, res_.Dtt2_i = d2;
        else if (kind == Data_Model::Resolution_Kind::Tof_Shifts_Linear &&
                 Values(line.substr(6), z, d1))
          res_.Zero_i = z, res_.Dtt1_i = d1, res_.Dtt2_i = 0.0f;
      } else if (Keyword(line, "D2TOF")) {
        const std::string_view rest = std::string_view(line).substr(5);
        float d1 = res_.Dtt1_i, d2 = res_.Dtt2_i, z = res_.Zero_i;
        if (kind == Data_Model::Resolution_Kind::Tof_Shifts) {
          // The zero is optional: "D2TOF 7000 2.5 1" has three items and sets all three fields,
          // "D2TOF 7000 2.5" leaves Zero_i as it was.
          if (Count_Items(rest) == 3 ? Values(rest, d1, d2, z) : Values(rest, d1, d2))
            res_.Dtt1_i = d1, res_.Dtt2_i = d2, res_.Zero_i = z;
        } else if (kind == Data_Model::Resolution_Kind::Tof_Shifts_Linear && Values(rest, d1)) {
          pat_.NPROF = 10;
          res_.Dtt1_i = d1;
        }
      } else if (Keyword(line, "TOFRG")) {
        float a = 0.0f, b = 0.0f, c = 0.0f;
        if (Values(line.substr(5), a, b, c)) {
          pat_.Thmin = a, pat_.Step = b, pat_.Thmax = c;
          // The limits are kept twice, in the pattern's range and in the resolution record.
          res_.Tof_min = a, res_.Tof_max = c;
          res_.Range_From_Irf = true;
        }
      } else if (Keyword(line, "D2TOT")) {
        Values(line.substr(5), res_.Dtt1t_i, res_.Dtt2t_i, res_.xcross_i, res_.wcross_i);
      } else if (Keyword(line, "ZD2TOT")) {
        Values(line.substr(6), res_.Zerot_i, res_.Dtt1t_i, res_.Dtt2t_i, res_.xcross_i,
               res_.wcross_i);
      } else if (Keyword(line, "TWOTH")) {
        Values(line.substr(5), res_.TwoThetaBank);
      } else if (Keyword(line, "SIGMA")) {
        // The coefficients stand from the highest index down to 0; the ALFBE line below instead
        // pairs alpha and beta, index 0 before index 1.
        Values(line.substr(5), res_.Sig2_i, res_.Sig1_i, res_.Sig0_i);
      } else if (Keyword(line, "GAMMA")) {
        Values(line.substr(5), res_.Gamma2_i, res_.Gamma1_i, res_.Gamma0_i);
      } else if (Keyword(line, "ALFBE")) {
        Values(line.substr(5), res_.Alpha0_i, res_.Beta0_i, res_.Alpha1_i, res_.Beta1_i);
      } else if (Keyword(line, "ALFBT")) {
        Values(line.substr(5), res_.Alpha0t_i, res_.Beta0t_i, res_.Alpha1t_i, res_.Beta1t_i);
      } else if (Keyword(line, "LIST_SIG_GAM_ALF_BET_SHIFT")) {
        // Has to be tested before the key without _SHIFT, which is a prefix of it. The other way
        // round, the five-column reader would take this line and look for its count in "_SHIFT".
        if (Outcome o = Point_Lines(line, 26, true); o.run_error || o.stop_box) return o;
      } else if (Keyword(line, "LIST_SIG_GAM_ALF_BET")) {
        if (Outcome o = Point_Lines(line, 20, false); o.run_error || o.stop_box) return o;
      } else if (Keyword(line, "LISTALFBET")) {
        // Free_List never returns a stop box, so the run error is the only thing to test here and
        // for the two lists below.
        if (Outcome o = Free_List(line, List::Alf_Bet); o.run_error) return o;
      } else if (Keyword(line, "LIST_SHIFT")) {
        if (Outcome o = Free_List(line, List::Shift); o.run_error) return o;
      } else if (Keyword(line, "LISTSIGGAM")) {
        if (Outcome o = Free_List(line, List::Sig_Gam); o.run_error) return o;
      }
    }
    return {};
  }

  Data_Model::Engine_Records& R;
  int p_;
  Pattern_Record& pat_;
  Resolution_Record& res_;
};

// May be called with no file open. The unit is closed before the state is replaced, since its
// number is lost with the old state.
void Close_File() {
  auto& s = State();
  if (s.unit > 0 && File_Units::Is_Connected(s.unit)) File_Units::Close(s.unit);
  s = Internal::Irf_State{};
}

// Drops any file still held before opening the pattern's own. On failure the reason stays in
// Run_Files().open_error and the state stays empty.
bool Open_File(Data_Model::Engine_Records& R, int p) {
  auto& s = State();
  Close_File();
  Run_Services::Open_Run_File(R, 13, p, 0);
  if (Run_Services::Run_Files().open_error != 0) return false;
  s.unit = Run_Services::Run_File_Unit(13);
  s.name = std::string(ORBX_Kit::Trim_Right(Data_Model::Pattern(R, p).irf_name));
  s.lines.emplace(s.unit, Irf_Line_Width);
  // The first line of the file is its title and is taken off here, once per opening, so the block
  // readers never see it. An empty file gives a blank title, not a failure.
  std::string title;
  if (s.lines->Next(title) != 0) title.clear();
  Data_Model::Pattern(R, p).Resolution.Irf_Title = std::string(
      Data_Model::Cut_Field(ORBX_Kit::Trim_Left(title), Resolution_Record::Title_Width));
  return true;
}

// Run before each block, so that a flag speaks only of the block just read. The values and tables
// themselves are not cleared.
void Clear_Flags(Resolution_Record& r) {
  r.Wave_From_Irf = r.Range_From_Irf = r.Rpolarz_From_Irf = r.Geom_From_Irf = false;
  r.Wave_Line = 0;
  r.Cthm_From_Irf = r.Asym_From_Irf = false;
  r.SigGam_Table = r.AlfBet_Table = r.Shift_Table = false;
}

}  // namespace

int Count_Items(std::string_view text, char separator) {
  const std::string_view t = ORBX_Kit::Trim_Left(text);
  const std::size_t trimmed = ORBX_Kit::Trim_Right(t).size();
  if (trimmed == 0) return 0;
  // Left-adjusted in its own length: the positions run to the smaller of
  // the trimmed length and the text length minus 1.
  const std::size_t last = std::min(trimmed, text.size() - 1);
  int n = 1;
  // Counts the places where an item starts after a separator, so a run of separators counts once:
  // with a blank as separator, "7.5 3  2" gives 3.
  for (std::size_t i = 0; i + 1 < t.size() && i < last; ++i)
    if (t[i] == separator && t[i + 1] != separator) ++n;
  return n;
}

void Close_Resolution_File() { Close_File(); }

// An empty result does not mean success: too many patterns, a failed opening and a run error are
// reported through Run_Files().open_error, and only a stop box is returned. Patterns sharing a
// file must be read in ascending order, as each takes the block after the previous one.
std::optional<std::string> Read_Resolution_File_Checked(Data_Model::Engine_Records& R, int p) {
  Run_Services::Run_File_State& run = Run_Services::Run_Files();
  if (p > Max_Irf_Patterns) {
    run.open_error = -1;
    run.open_message =
        Format_IO::Write("(a,i3,a)", "The external instrumental function can be given only for ",
                         Max_Irf_Patterns, " patterns!");
    return std::nullopt;
  }
  Pattern_Record& pat = Data_Model::Pattern(R, p);
  auto& s = State();
  // A file kept open for this pattern is the one it names; another name
  // (a pattern in between that read none) closes it and opens its own.
  const bool continuing =
      s.Irf_Kept_Open && s.lines && s.name == ORBX_Kit::Trim_Right(pat.irf_name);
  if (!continuing && !Open_File(R, p)) return std::nullopt;
  Clear_Flags(pat.Resolution);
  const Outcome outcome = Block_Reader(R, p).Read();

  const int npatt = Data_Model::Global(R).NPATT;
  // The file stays open only after a clean reading and when the very next pattern names the same
  // file. The slot limit is tested before the record of p + 1 is looked at.
  const bool keep = !outcome.run_error && !outcome.stop_box && npatt >= 2 && p < npatt &&
                    p < Data_Model::Pattern_Slots &&
                    Data_Model::Pattern(R, p + 1).irf_name == pat.irf_name;
  if (keep) {
    s.Irf_Kept_Open = true;
  } else {
    Close_File();
  }
  // Applies to both signs of JOBTYP, so to time of flight too, and comes after the reading: a CTHM
  // value from the file is overridden for neutrons.
  if (std::abs(pat.JOBTYP) == Data_Model::Job_Type::Neutron ||
      std::abs(pat.JOBTYP) == Data_Model::Job_Type::Neutron_Calculation)
    pat.Cthm = 0.0f;
  if (outcome.run_error) {
    run.open_error = -1;
    run.open_message = *outcome.run_error;
  }
  if (outcome.stop_box) {
    Run_Services::Listing().Line(*outcome.stop_box);
    return outcome.stop_box;
  }
  return std::nullopt;
}

void Read_Resolution_File(Data_Model::Engine_Records& R, int p) {
  // Turns a stop box into the end of the run; other errors are left in Run_Files() for the caller
  // to test.
  if (const auto box = Read_Resolution_File_Checked(R, p)) Run_Services::Fatal_Stop(*box);
}

// On the process's records.
void Read_Resolution_File(int pattern) { Read_Resolution_File(Data_Model::Records(), pattern); }
std::optional<std::string> Read_Resolution_File_Checked(int pattern) {
  return Read_Resolution_File_Checked(Data_Model::Records(), pattern);
}
void Resolution_Report(int pattern) { Resolution_Report(Data_Model::Records(), pattern); }

}  // namespace Resolution_File
