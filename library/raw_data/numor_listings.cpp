// Listings of powder numors and of the QN5 value tables.
#include <algorithm>
#include <cmath>
#include <string>

#include "orbx_raw_data_internal.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"

namespace ORBX_Raw_Data {

namespace {

// Prints numor records as labelled text to a numbered output unit, standard output when the caller
// gives none. The public writers build a Listing around that unit and pass it to shared helpers
// for the heading, texts, angles, temperatures and sizes, so the order of the calls is the order
// of the lines printed. Single-crystal and powder records share the templated helpers, which rely
// on equal field names in both. The records are only read, and the table loops check the sizes
// held before reading a cell.
constexpr int Standard_Output = 6;
const std::string Dash_Line = " " + std::string(75, '-');

// Binds the unit once so that the helpers need not pass it on. Real and Integer give their numbers
// fixed widths of 14 and 6 columns, which keeps values aligned after labels of equal length.
struct Listing {
  int unit;
  void Line(std::string_view text) const { File_Units::Write_Line(unit, text); }
  template <class... A>
  void Format(std::string_view format, const A&... a) const {
    Line(Format_IO::Write(format, a...));
  }
  void Real(std::string_view label, float v, std::string_view tail = {}) const {
    Line(std::string(label) + Format_IO::Write("(f14.3)", v) + std::string(tail));
  }
  void Integer(std::string_view label, int v) const {
    Line(std::string(label) + Format_IO::Write("(i6)", v));
  }
};

// Removes blanks on the right only; leading blanks stay in the output.
std::string Trimmed(std::string_view s) { return std::string(ORBX_Kit::Trim_Right(s)); }

// Works for a record type that has numor and instrument.
template <class Record>
void Heading(const Listing& out, std::string_view what, const Record& num) {
  out.Line(Dash_Line);
  out.Line(std::string(" ---  ") + std::string(what) + " about the NUMOR: " +
           Format_IO::Write("(i6)", num.numor) + " of instrument " + Trimmed(num.instrument));
  out.Line(Dash_Line);
  out.Line(" ");
}

// The header, title, instrument and scan type: trimmed, or full width.
template <class Record>
void Texts(const Listing& out, const Record& num, bool full) {
  const auto text = [&](const std::string& t, std::size_t width) {
    // Full width keeps the trailing blanks, so a line's length then does not depend on its text.
    return full ? ORBX_Kit::Padded_To_Width(t, width) : Trimmed(t);
  };
  out.Line("         HEADER: " + text(num.header, Numor_Header_Width));
  out.Line("          TITLE: " + text(num.title, Numor_Title_Width));
  out.Line("      INTRUMENT: " + text(num.instrument, Numor_Instrument_Width));
  out.Line("      SCAN_TYPE: " + text(num.scan_type, Numor_Scan_Type_Width));
}

void Angles(const Listing& out, const std::array<float, 5>& angles, std::string_view unit = {}) {
  // The labels follow the order of the angles array: phi, chi, omega, gamma, psi. A change of
  // order in one must be made in the other.
  const char* const labels[] = {"      ANGLE_PHI: ", "      ANGLE_CHI: ", "    ANGLE_OMEGA: ",
                                "    ANGLE_GAMMA: ", "      ANGLE_PSI: "};
  for (std::size_t k = 0; k < 5; ++k) out.Real(labels[k], angles[k], unit);
}

// The angle codes and sizes, then the title of the frame table.
template <class Record>
void Sizes_And_Profile_Title(const Listing& out, const Record& num) {
  // Ends with the title of the table, so the caller must print the frame rows directly afterwards.
  out.Integer("  Calc. angl. type: ", num.calc_angle_type);
  out.Integer("  Principal  angle: ", num.principal_angle);
  out.Integer("  Number of frames: ", num.n_frames);
  out.Integer("  Number of angles: ", num.n_angles);
  out.Integer("  Number of pixels: ", num.n_pixels);
  out.Line(" ");
  out.Line("  Profile with all counts in detector: ");
}

template <class Record>
void Temperatures(const Listing& out, const Record& num) {
  // The first three environment entries are temperatures; callers that need entries 3 and 4, the
  // voltmeter and the magnetic field, print them themselves.
  out.Real("    Temp-SETPNT: ", num.environment[0], " Kelvin");
  out.Real("    Temp-REGUL.: ", num.environment[1], " Kelvin");
  out.Real("    Temp-SAMPLE: ", num.environment[2], " Kelvin");
}

template <class V>
void Named_Values(const Listing& out, const Numor_Table<V>& table, std::string_view format,
                  float scale = 1.0f) {
  // Names and values are paired by index up to the shorter list, and an entry with a blank name is
  // skipped together with its value.
  for (std::size_t i = 0; i < table.names.size() && i < table.values.size(); ++i) {
    if (ORBX_Kit::Is_Blank(table.names[i])) continue;
    const std::string head = Trimmed(table.names[i]) + ": ";
    // The format must suit V: an integer edit for int, a real one otherwise. Integer values ignore
    // scale.
    if constexpr (std::is_same_v<V, int>)
      out.Line(head + Format_IO::Write(format, table.values[i]));
    else
      out.Line(head + Format_IO::Write(format, table.values[i] * scale));
  }
}

// The unit after an angle: a blank and the instrument's four characters.
std::string Angle_Unit() {
  return " " + ORBX_Kit::Padded_To_Width(Current_Instrm.angl_units, 4);
}

// The unit after a scan value: reciprocal lattice units for a phi scan.
std::string Scan_Unit(const SXTAL_Numor_Record& num) {
  // The comparison is exact after trimming: "phi" padded with blanks matches, "PHI" gets the angle
  // unit.
  return Trimmed(num.scan_type) == "phi" ? std::string(" r.l.u.") : Angle_Unit();
}

void Hkl(const Listing& out, std::string_view label, const std::array<float, 3>& v) {
  out.Line(std::string(label) + Format_IO::Write("(3f8.3)", v[0], v[1], v[2]));
}

void Scan_Lines(const Listing& out, const SXTAL_Numor_Record& num) {
  const std::string u = Scan_Unit(num);
  out.Real("     SCAN_START: ", num.scan[0], u);
  out.Real("     SCAN_STEP : ", num.scan[1], u);
  out.Real("     SCAN_WIDTH: ", num.scan[2], u);
}

void Environment_And_UB(const Listing& out, const SXTAL_Numor_Record& num) {
  Temperatures(out, num);
  out.Real("      VOLTMETER: ", num.environment[3]);
  out.Real(" Magnetic Field: ", num.environment[4]);
  out.Line(" ");
  out.Line("       ORIENTATION MATRIX  UB");
  out.Line(" " + std::string(38, '-'));
  out.Line(" ");
  // One line per row of the matrix, in the order stored.
  for (const auto& row : num.ub) out.Format("(2x,3f12.7)", row[0], row[1], row[2]);
  out.Line(" ");
}

// A count rounded to the nearest integer, halves away from zero, as I8.
std::string Rounded_Count(double v) {
  const double r = std::round(v);
  // Eight columns hold at most 99999999. Written as a negated test, it also catches NaN, which
  // fails every ordered comparison, and it keeps such values away from the cast to int.
  if (!(std::abs(r) <= 99999999.0)) return std::string(8, '*');
  return Format_IO::Write("(i8)", static_cast<int>(r));
}

}  // namespace

void Write_SXTAL_Numor_Info(const SXTAL_Numor_Record& num, std::optional<int> unit) {
  const Listing out{unit.value_or(Standard_Output)};
  Heading(out, "Information", num);
  Texts(out, num, false);
  Hkl(out, "      HKL(Min.): ", num.hkl_min);
  Hkl(out, "      HKL(Max.): ", num.hkl_max);
  Scan_Lines(out, num);
  Environment_And_UB(out, num);
}

void Write_SXTAL_Numor_Full_Info(const SXTAL_Numor_Record& num, std::optional<int> unit) {
  const Listing out{unit.value_or(Standard_Output)};
  Heading(out, "Information", num);
  Texts(out, num, true);
  out.Line("  COUPLING_FACT: " + Format_IO::Write("(f8.3)", num.coupling_factor));
  Hkl(out, "      HKL(Min.): ", num.hkl_min);
  Hkl(out, "      HKL(Max.): ", num.hkl_max);
  Hkl(out, "      DELTA-hkl: ", num.delta_hkl);
  const std::string u = Angle_Unit();
  Angles(out, num.angles, u);
  Scan_Lines(out, num);
  out.Real("         PRESET: ", num.preset);
  Environment_And_UB(out, num);
  Sizes_And_Profile_Title(out, num);
  // One line per frame the record holds (a header-only reading holds none,
  // a frame selection one column per frame read); a second angle that the
  // numor lacks prints as a blank field.
  const auto& fp = num.frame_params;
  // The smallest of the three sizes bounds the loop, so neither table is read past its columns; a
  // negative frame count becomes 0.
  const int held = std::min({std::max(num.n_frames, 0), fp.cols(), num.counts.cols()});
  const auto param = [&](int row, int i) {
    return row < fp.rows() ? Format_IO::Write("(f12.2)", fp(row, i)) : std::string(12, ' ');
  };
  for (int i = 0; i < held; ++i) {
    // Summed in double because a float no longer holds every whole number above 16777216.
    double total = 0.0;
    for (int k = 0; k < num.counts.rows(); ++k) total += num.counts(k, i);
    // Rows 0, 1, 3 and 4 take 12 columns each; row 2 is printed after them as a count, followed by
    // the total, 8 columns each. Blank fields for missing rows keep the line at 64 columns.
    out.Line(param(0, i) + param(1, i) + param(3, i) + param(4, i) +
             (fp.rows() > 2 ? Rounded_Count(fp(2, i)) : std::string(8, ' ')) +
             Rounded_Count(total));
  }
  // With 50 frames announced and 20 columns held, this reports 30.
  if (held < num.n_frames)
    out.Line("  Frames not held in the record: " +
             Format_IO::Write("(i6)", num.n_frames - held));
}

void Write_Powder_Numor_Header(const Powder_Numor_Record& num, std::optional<int> unit) {
  const Listing out{unit.value_or(Standard_Output)};
  Heading(out, "Header Information", num);
  Texts(out, num, false);
  out.Real("     SCAN_START: ", num.scan[0]);
  out.Real("     SCAN_STEP : ", num.scan[1]);
  out.Real("      MONITOR: ", num.monitor);
  out.Real("    TIME(seg): ", num.time);
  Temperatures(out, num);
  out.Real(" Magnetic Field: ", num.environment[4]);
  out.Line(" ");
}

void Write_Powder_Numor_Info(const Powder_Numor_Record& num, std::optional<int> unit) {
  const Listing out{unit.value_or(Standard_Output)};
  Heading(out, "Information", num);
  Texts(out, num, true);
  Angles(out, num.angles);
  out.Real("     SCAN_START: ", num.scan[0]);
  out.Real("     SCAN_STEP : ", num.scan[1]);
  out.Real("     SCAN_WIDTH: ", num.scan[2]);
  out.Real("      MONITOR: ", num.monitor);
  out.Real("    TIME(min): ", num.time);
  Temperatures(out, num);
  out.Real("      VOLTMETER: ", num.environment[3]);
  out.Real(" Magnetic Field: ", num.environment[4]);
  out.Line(" ");
  Sizes_And_Profile_Title(out, num);
  // Ten cells a line: the natural logarithm of each count truncated to an
  // integer; a count that is not positive (or a cell the record lacks)
  // prints as asterisks.
  for (int f = 0; f < num.n_frames; ++f) {
    std::string line;
    for (int c = 0; c < num.n_pixels; ++c) {
      const bool held = c < num.counts.rows() && f < num.counts.cols();
      const float v = held ? num.counts(c, f) : 0.0f;
      // The test comes before the logarithm, which has no finite value at zero and none below it.
      // A count of 1000 has the logarithm 6.907 and prints as 6; a count of 1 prints as 0.
      if (v > 0.0f)
        line += Format_IO::Write("(i8)", static_cast<int>(std::trunc(std::log(v))));
      else
        line += "********";
      // The second condition flushes a short last line: 25 pixels give lines of 10, 10 and 5
      // cells. Each frame therefore starts on a new line, and a multiple of ten adds no empty one.
      if ((c + 1) % 10 == 0 || c + 1 == num.n_pixels) {
        out.Line(line);
        line.clear();
      }
    }
  }
}

void Write_Numor_Parameter_Lists(const QN5_Numor_Tables& tables, std::optional<int> unit) {
  const Listing out{unit.value_or(Standard_Output)};
  out.Line("#### Numor Information ####");
  // The edit i6.6 keeps leading zeros, so numor 12345 prints as 012345.
  out.Format("(a,i6.6)", "Numor: ", tables.numor);
  // The t50 edit puts the second label at column 50, whatever the length of a short instrument
  // name.
  out.Format("(a,a,t50,a,a)", "Instrument: ", Trimmed(tables.instrument), "Date: ",
             Trimmed(tables.header_b));
  out.Line("Experimental Name: " + Trimmed(tables.header_a));
  out.Line(" ");
  out.Line("#---- Sample Information ----#");
  const auto& items = tables.header_items;
  for (std::size_t i = 0; i < items.names.size() && i < items.values.size(); ++i)
    out.Line(Trimmed(items.names[i]) + ": " + Trimmed(items.values[i]));
  out.Line(" ");
  const std::string instrument = Trimmed(tables.instrument);
  // The names are compared in capitals and exactly; for an instrument other than QN5 and QB3 the
  // listing ends after the sample information.
  if (instrument == "QN5") {
    // Pointers avoid copying the tables, and the order of this array is the order of the sections
    // printed.
    const std::pair<const char*, const Numor_Table<float>*> sections[] = {
        {"#---- Diffractometer Optics and Reactor Parameters ----#", &tables.block_f1},
        {"#---- Monochromator Motor Parameters ----#", &tables.block_f2},
        {"#---- Diffractometer Motor Parameters ----#", &tables.block_f3},
        {"#---- Detector and DAS Parameters ----#", &tables.block_f4},
        {"#---- Data Acquisition Parameters ----#", &tables.block_f5},
        {"#---- Sample Status ----#", &tables.block_f6}};
    for (const auto& [heading, table] : sections) {
      out.Line(heading);
      Named_Values(out, *table, "(g15.8)");
      out.Line(" ");
    }
    out.Line("#---- Counts Information ----#");
    // The name list may be empty, and its first entry is read only when it exists; the line then
    // starts with the colon.
    const std::string name = tables.block_j1.names.empty() ? std::string() : Trimmed(tables.block_j1.names[0]);
    out.Line(name + ": " + Format_IO::Write("(i8)", tables.block_j1.n));
    out.Line(" ");
  } else if (instrument == "QB3") {
    out.Line("#---- Data Acquisition Flags ----#");
    Named_Values(out, tables.spare_1, "(i6)");
    out.Line(" ");
    out.Line("#---- Data Acquisition Parameters ----#");
    Named_Values(out, tables.block_f5, "(g15.4)");
    out.Line(" ");
    out.Line("#---- Counts Information ----#");
    // Entries 1 to 3 of the counts table as far as it has them: the count,
    // the time in minutes (from thousandths of a second), the monitor.
    const auto& j1 = tables.block_j1;
    const float scales[] = {1.0f, 1.0f / 60000.0f, 0.001f};
    for (std::size_t k = 0; k < 3 && k < j1.names.size() && k < j1.values.size(); ++k) {
      // The time is divided directly because 1/60000 is rounded in float and a product with it can
      // differ in the last digit. An entry of 90000 gives 1.5 minutes, and a monitor entry of 2500
      // gives 2.5.
      const float v = k == 1 ? static_cast<float>(j1.values[k]) / 60000.0f
                             : static_cast<float>(j1.values[k]) * scales[k];
      out.Line(Trimmed(j1.names[k]) + ": " + Format_IO::Write("(g15.4)", v));
    }
    out.Line(" ");
  }
}

}  // namespace ORBX_Raw_Data
