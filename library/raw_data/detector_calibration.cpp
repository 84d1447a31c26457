// Detector calibration files of the QA7, QC9, QF and QN5 instruments.
#include <algorithm>
#include <array>
#include <string>

#include "orbx_raw_data_internal.h"
#include "text_math/file_units.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_text.h"

namespace ORBX_Raw_Data {

namespace {

using Internal::Fail;

constexpr int Most_Numbers = 6;  // numbers a QC9 or QF line holds at most
// Text past column 512 is dropped in Load, so numbers out there never reach a count check. QN5
// reads its lines itself and does not apply this width.
constexpr std::size_t Calibration_Line_Width = 512;

// Sizes and starting state that Shape gives the tables before a reader stores numbers. The tables
// are indexed (cell, detector), so num_cells is the first dimension and num_det the second.
struct Calibration_Shape {
  const char* name;
  int num_det;
  int num_cells;
  // Starting state of the cells. QC9 starts with all cells off because its zones section switches
  // them on; the others start on and lose only the cells Finish turns off.
  bool active;
};
constexpr Calibration_Shape QA7_Shape{"QA7", 25, 1, true};
constexpr Calibration_Shape QC9_Shape{"QC9", 128, 128, false};
constexpr Calibration_Shape QF_Shape{"QF", 9, 64, true};
constexpr Calibration_Shape QN5_Shape{"QN5", 1600, 1, true};

// The record as a new one, its tables keeping their storage for the
// reading.
void Start(Detector_Calibration& cal) {
  cal.name_inst.clear();
  cal.num_det = 0;
  cal.num_cells = 0;
  cal.det_pos.clear();
  cal.effic.Assign(0, 0);
  cal.active.Assign(0, 0);
  Reset_Error_Numor();
  // Only Finish sets this back to true, so a reader that returns early leaves it false.
  Calibration_Read = false;
}

// Efficiencies start at 1.0 and positions at 0.0, so a QF cell with no line in the file keeps a
// neutral factor. Readers call this once the file has given at least one line; before that the
// record stays empty.
void Shape(Detector_Calibration& cal, const Calibration_Shape& s) {
  cal.name_inst = s.name;
  cal.num_det = s.num_det;
  cal.num_cells = s.num_cells;
  cal.det_pos.assign(static_cast<std::size_t>(s.num_det), 0.0f);
  cal.effic.Assign(s.num_cells, s.num_det, 1.0f);
  cal.active.Assign(s.num_cells, s.num_det, s.active);
}

// Empties the tables but leaves name_inst, num_det and num_cells set, so after a failed QC9 or QF
// read the counts no longer give the table sizes. QA7 and QN5 do not call it and keep what they
// had stored.
void Release(Detector_Calibration& cal) {
  cal.det_pos.clear();
  cal.effic.Assign(0, 0);
  cal.active.Assign(0, 0);
}

std::string Problem(const char* code) {
  return std::string(" Problems reading Calibration File for ") + code + " Instrument";
}

// The lines of the file, each cut to 512 characters; false (with the
// file's failure) when it has none.  The file is read once, up to the
// first line that cannot be read (the lines a count of the file's lines
// would count).
bool Load(std::string_view file_name, const char* code, std::vector<std::string>& lines) {
  lines.clear();
  const std::string_view name = ORBX_Kit::Trim_Right(file_name);
  // A missing file becomes unit -1, so a missing file and an empty one both end in the
  // lines.empty() test below.
  const int unit = File_Units::File_Exists(name) ? File_Units::Open_For_Reading(name) : -1;
  if (unit > 0) {
    std::string line;
    while (File_Units::Read_Line(unit, line) == 0)
      lines.push_back(ORBX_Kit::Cut_Text(line, Calibration_Line_Width));
    File_Units::Close(unit);
  }
  if (lines.empty()) {
    Fail(Problem(code));
    return false;
  }
  return true;
}

// The numbers of a line as GETNUM reads them (those before the first word
// that is not a number); a line of more than `most` numbers counts as most
// + 1, which no section accepts.
struct Numbers {
  std::array<float, 64> real{};
  std::array<int, 64> integer{};
  int count = 0;
};
Numbers Read_Numbers(std::string_view line, int most) {
  Numbers n;
  ORBX_Text::GETNUM(line, n.real, n.integer, n.count);
  // A word that is not a number just ends the list here. The flag is cleared so that it does not
  // reach a later GETNUM caller; the callers judge a line by its count alone.
  ORBX_Text::Text_Error_Flag = false;
  // With most = 6, a line of 9 numbers reports 7, which fails both the exact counts and the upper
  // limits tested by the readers.
  if (n.count > most) n.count = most + 1;
  return n;
}

// 0-based index of the first line containing `word`, -1 when none.
long First_Line_With(const std::vector<std::string>& lines, std::string_view word) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].find(word) != std::string::npos) return static_cast<long>(i);
  return -1;
}

// Last step of a successful read, since it needs the final efficiencies. A negative efficiency
// such as -1.0 marks a cell as unused, while 0.0 leaves it as it was; no cell is switched on here.
void Finish(Detector_Calibration& cal) {
  for (int d = 0; d < cal.num_det; ++d)
    for (int c = 0; c < cal.num_cells; ++c)
      if (cal.effic(c, d) < 0.0f) cal.active(c, d) = false;
  Calibration_Read = true;
}

// Left-adjusted and cut to 80 characters: blank and "#" lines are skipped.
bool QF_Skipped(std::string_view line) {
  const std::string_view t = ORBX_Kit::Cut_To_Width(ORBX_Kit::Trim_Left(line), 80);
  // The blank test must come first, because front() on an empty view is undefined.
  return ORBX_Kit::Is_Blank(t) || t.front() == '#';
}

}  // namespace

void Read_Calibration_File(std::string_view file_name, std::string_view instrument,
                           Detector_Calibration& cal) {
  cal = Detector_Calibration{};
  Reset_Error_Numor();
  // Case and trailing blanks do not matter, so "qf  " selects QF. Leading blanks are kept and
  // would prevent a match.
  const std::string code = ORBX_Text::Upper_Case_Copy(ORBX_Kit::Trim_Right(instrument));
  if (code == "QA7") return Read_Calibration_QA7(file_name, cal);
  if (code == "QC9") return Read_Calibration_QC9(file_name, cal);
  if (code == "QF") return Read_Calibration_QF(file_name, cal);
  if (code == "QN5") return Read_Calibration_QN5(file_name, cal);
  // The message quotes the name as the caller wrote it, not the upper-case copy; the record stays
  // a default one.
  Fail(std::string(" Problems reading Calibration File for ") +
       std::string(ORBX_Kit::Trim_Right(instrument)) + " Instrument");
}

// The layout goes by line position: the first line is not looked at, the second holds 25 positions
// and the third 25 efficiencies. If the third is bad, the positions already copied remain in the
// record.
void Read_Calibration_QA7(std::string_view file_name, Detector_Calibration& cal) {
  Start(cal);
  std::vector<std::string> lines;
  if (!Load(file_name, "QA7", lines)) return;
  Shape(cal, QA7_Shape);
  constexpr int n = 25;
  // A missing line is replaced by an empty string, so a short file fails the count test instead of
  // indexing past the end. The temporary lives until the call returns, and Numbers keeps no view
  // of it.
  const Numbers pos = Read_Numbers(lines.size() > 1 ? lines[1] : std::string(), n);
  if (pos.count != n) return Fail(" Problems reading Positions of Detectors for QA7 Instrument");
  std::copy_n(pos.real.begin(), n, cal.det_pos.begin());
  const Numbers eff = Read_Numbers(lines.size() > 2 ? lines[2] : std::string(), n);
  if (eff.count != n)
    return Fail(" Problems reading Efficiency values for Detectors of QA7 Instrument");
  for (int k = 0; k < n; ++k) cal.effic(0, k) = eff.real[static_cast<std::size_t>(k)];
  Finish(cal);
}

void Read_Calibration_QC9(std::string_view file_name, Detector_Calibration& cal) {
  Start(cal);
  std::vector<std::string> lines;
  if (!Load(file_name, "QC9", lines)) return;
  Shape(cal, QC9_Shape);
  constexpr int tubes = 128, cells = 128;
  // Common exit for errors once the tables have their shape: reports, then empties them so that no
  // half-read values remain.
  const auto fail = [&](const char* message) {
    Fail(message);
    Release(cal);
  };
  // Angles: at most six a line, 128 in all.
  const char* angles_message = " Problems reading Angles positions for Detectors in QC9 Instrument";
  const long a = First_Line_With(lines, "angles");
  if (a < 0) return fail(angles_message);
  int n_pos = 0;
  for (std::size_t i = static_cast<std::size_t>(a) + 1; i < lines.size() && n_pos < tubes; ++i) {
    const Numbers v = Read_Numbers(lines[i], Most_Numbers);
    // A blank line counts 0 and fails. So does overshooting: after 126 angles a line of 6 would
    // make 132, past the 128 places in det_pos.
    if (v.count < 1 || v.count > Most_Numbers || n_pos + v.count > tubes) return fail(angles_message);
    for (int k = 0; k < v.count; ++k) cal.det_pos[static_cast<std::size_t>(n_pos++)] = v.real[static_cast<std::size_t>(k)];
  }
  // A list that stops short of 128 fails, but a heading on the last line of the file is accepted
  // and the positions stay 0.0.
  if (n_pos != tubes && static_cast<std::size_t>(a) + 1 < lines.size()) return fail(angles_message);
  // Zones: one line a pair of tubes; the even tube counts its cells from
  // the other end (129..256 standing for 128..1).
  const char* zones_message = " Problems reading active zones for Detectors in QC9 Instrument";
  const long z = First_Line_With(lines, "zones");
  if (z < 0) return fail(" Problems reading Zones values for Detectors in QC9 Instrument");
  int tube = 1;
  // tube is the odd member of the pair and runs 1, 3, ..., 127, which makes 64 lines. If the file
  // ends sooner, the remaining pairs stay inactive.
  for (std::size_t i = static_cast<std::size_t>(z) + 1; i < lines.size() && tube < tubes; ++i, tube += 2) {
    const Numbers v = Read_Numbers(lines[i], Most_Numbers);
    if (v.count != 4) return fail(zones_message);
    const int ca = v.integer[0], cb = v.integer[1], cc = v.integer[2], cd = v.integer[3];
    // These outer limits keep both loops inside the table. A reversed pair such as 10 5 passes and
    // switches on nothing.
    if (ca < 1 || cb > cells || cc < cells + 1 || cd > 2 * cells) return fail(zones_message);
    for (int c = ca; c <= cb; ++c) cal.active(c - 1, tube - 1) = true;
    // Cell = 257 - number: the range 140 to 200 becomes cells 57 to 117. The index tube, without
    // the -1, is the 0-based place of the even tube.
    for (int c = 2 * cells + 1 - cd; c <= 2 * cells + 1 - cc; ++c) cal.active(c - 1, tube) = true;
  }
  // Efficiencies: lines of six, the last line of a tube holds two.
  const char* effic_message = " Problems reading Efficiencies values for Detectors in QC9 Instrument";
  const long e = First_Line_With(lines, "efficiencies");
  if (e < 0) return fail(effic_message);
  std::array<float, cells> buffer;
  buffer.fill(1.0f);
  int n_buffer = 0;
  tube = 1;
  for (std::size_t i = static_cast<std::size_t>(e) + 1; i < lines.size() && tube <= tubes; ++i) {
    const Numbers v = Read_Numbers(lines[i], Most_Numbers);
    // A full tube is 21 lines of six and one of two, 126 + 2 = 128. The line of two closes the
    // tube however many came before it, and places not reached keep the 1.0 of the fill.
    if ((v.count != 2 && v.count != 6) || n_buffer + v.count > cells) return fail(effic_message);
    for (int k = 0; k < v.count; ++k) buffer[static_cast<std::size_t>(n_buffer++)] = v.real[static_cast<std::size_t>(k)];
    if (v.count == 2) {
      const bool odd = tube % 2 == 1;
      for (int c = 1; c <= cells; ++c)
        cal.effic(c - 1, tube - 1) = buffer[static_cast<std::size_t>(odd ? c - 1 : cells - c)];
      buffer.fill(1.0f);
      n_buffer = 0;
      ++tube;
    }
  }
  Finish(cal);
}

// Sections are found by heading, with blank and "#" lines allowed between the data. The
// efficiencies run to the end of the file, so that section has to come last: a later heading would
// fail its count test.
void Read_Calibration_QF(std::string_view file_name, Detector_Calibration& cal) {
  Start(cal);
  std::vector<std::string> lines;
  if (!Load(file_name, "QF", lines)) return;
  Shape(cal, QF_Shape);
  const auto fail = [&](const char* message) {
    Fail(message);
    Release(cal);
  };
  const char* angles_message = " Problems reading Angles positions for Detectors in QF Instrument";
  const long a = First_Line_With(lines, "angles");
  if (a < 0) return fail(angles_message);
  int n_pos = 0;
  for (std::size_t i = static_cast<std::size_t>(a) + 1; i < lines.size() && n_pos < cal.num_det; ++i) {
    if (QF_Skipped(lines[i])) continue;
    const Numbers v = Read_Numbers(ORBX_Kit::Cut_To_Width(ORBX_Kit::Trim_Left(lines[i]), 80), Most_Numbers);
    if (v.count != 2) return fail(angles_message);
    // Positions are stored in line order; the first number on the line is checked for presence but
    // not used.
    cal.det_pos[static_cast<std::size_t>(n_pos++)] = v.real[1];
  }
  const char* effic_message = " Problems reading Efficiencies values for Detectors in QF Instrument";
  const long e = First_Line_With(lines, "effic");
  if (e < 0) return fail(effic_message);
  for (std::size_t i = static_cast<std::size_t>(e) + 1; i < lines.size(); ++i) {
    if (QF_Skipped(lines[i])) continue;
    const Numbers v = Read_Numbers(ORBX_Kit::Cut_To_Width(ORBX_Kit::Trim_Left(lines[i]), 80), Most_Numbers);
    if (v.count != 3) return fail(effic_message);
    const int bank = v.integer[0], cell = v.integer[1];
    // The numbers index the table directly, so they are checked first. A line "3 10 0.95" sets
    // effic(9, 2), and a repeated cell keeps its last value.
    if (bank < 1 || bank > cal.num_det || cell < 1 || cell > cal.num_cells) return fail(effic_message);
    cal.effic(cell - 1, bank - 1) = v.real[2];
  }
  Finish(cal);
}

// Reads straight from the unit instead of through Load. The first line must exist but its text is
// ignored; then come 1600 positions followed by 1600 efficiencies, with line breaks of no
// importance.
void Read_Calibration_QN5(std::string_view file_name, Detector_Calibration& cal) {
  Start(cal);
  const int unit = File_Units::Open_For_Reading(file_name);
  if (unit < 0) return Fail(Problem("QN5"));
  std::string line;
  if (File_Units::Read_Line(unit, line) != 0) {
    File_Units::Close(unit);
    return Fail(Problem("QN5"));
  }
  Shape(cal, QN5_Shape);
  // The values in free format, over as many lines as they take.
  const int n = QN5_Shape.num_det;
  std::vector<float> values;
  values.reserve(2 * static_cast<std::size_t>(n));
  bool bad = false;
  // The size and the bad flag are tested before Read_Line, so no further line is taken once 3200
  // values are in or a bad word was met.
  while (static_cast<int>(values.size()) < 2 * n && !bad && File_Units::Read_Line(unit, line) == 0) {
    std::array<float, 64> real{};
    std::array<int, 64> integer{};
    for (std::string_view rest(line); !ORBX_Kit::Is_Blank(rest);) {
      // GETNUM reads a line of at most 64 numbers at a time.
      std::size_t cut = 0;
      int words = 0;
      // Moves cut past up to 64 words, so a line of 100 values is handled as 64 and then 36. On a
      // rest that is not blank cut advances by at least one character, which lets the outer loop
      // end.
      while (cut < rest.size() && words < 64) {
        while (cut < rest.size() && (rest[cut] == ' ' || rest[cut] == ',' || rest[cut] == '\t')) ++cut;
        if (cut >= rest.size()) break;
        while (cut < rest.size() && rest[cut] != ' ' && rest[cut] != ',' && rest[cut] != '\t') ++cut;
        ++words;
      }
      std::string chunk(rest.substr(0, cut));
      for (char& c : chunk)
        if (c == ',' || c == '\t') c = ' ';
      int count = 0;
      ORBX_Text::GETNUM(chunk, real, integer, count);
      // The flag is saved before it is cleared, because the numbers ahead of the bad word are
      // still kept before reading stops.
      const bool chunk_bad = ORBX_Text::Text_Error_Flag;
      ORBX_Text::Text_Error_Flag = false;
      for (int k = 0; k < count && static_cast<int>(values.size()) < 2 * n; ++k)
        values.push_back(real[static_cast<std::size_t>(k)]);
      if (chunk_bad) {
        bad = true;
        break;
      }
      rest.remove_prefix(cut);
    }
  }
  File_Units::Close(unit);
  const int got = static_cast<int>(values.size());
  for (int k = 0; k < std::min(got, n); ++k) cal.det_pos[static_cast<std::size_t>(k)] = values[static_cast<std::size_t>(k)];
  if (got < n) return Fail(" Problem reading cell positions of QN5 detector");
  // Value 1600 belongs to detector 0. A short list is stored as far as it goes before the failure
  // below, the other efficiencies staying 1.0.
  for (int k = n; k < got; ++k) cal.effic(0, k - n) = values[static_cast<std::size_t>(k)];
  if (got < 2 * n) return Fail(" Problem reading efficiencies of QN5 detector");
  Finish(cal);
}

}  // namespace ORBX_Raw_Data
