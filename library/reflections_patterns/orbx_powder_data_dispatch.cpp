// One pattern from a file of any format: the reader is chosen by the mode
// word (and, for "PANALYTICAL", by the extension); the descriptive texts of
// the pattern follow from the row of the mode.
#include <string>

#include "orbx_powder_data_internal.h"
#include "os/os.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/orbx_text.h"

namespace ORBX_Powder_Data {

namespace {

constexpr std::size_t Mode_Width = 12;
constexpr std::size_t Extension_Width = 6;
constexpr float Largest_Angle = 180.0f;  // a larger last x is a time of flight

struct Texts {
  const char* kind;
  const char* scat_var;
  const char* legend_x;
};
constexpr Texts Neutrons_Cw{"neutrons_cw", "2theta", "2theta(degrees)"};
constexpr Texts Xrays_Cw{"xrays_cw", "2theta", "2theta(degrees)"};
constexpr Texts Constant_Wavelength{"constant_wavelength", "2theta", "2theta(degrees)"};
constexpr Texts Neutrons_Tof{"neutrons_tof", "TOF", "TOF(micro-seconds)"};
constexpr const char* Intensity_Legend = "Intensity (arb. units)";

using Reader = void (*)(int, Diffraction_Pattern&);

struct Row {
  std::initializer_list<std::string_view> words;
  Reader reader;
  int number;
  const Texts* texts;  // null: the XYSigma row (kind "unknown", texts kept)
  bool constant_step;
};

void gsas(int unit, Diffraction_Pattern& p) { Read_Pattern_Gsas(unit, p); }

const Row Rows[] = {
    {{"QB3", "QN5"}, Read_Pattern_Psd_Format, 3, &Neutrons_Cw, true},
    {{"NLS"}, Read_Pattern_Nls, 4, &Xrays_Cw, true},
    {{"HB6"}, Read_Pattern_Instrument, 5, &Neutrons_Cw, true},
    {{"QA7", "QC9", "7KX", "HC8"}, Read_Pattern_QA7_Format, 6, &Neutrons_Cw, true},
    {{"QA7OLD", "QC9OLD", "OLDQA7", "OLDQC9"}, Read_Pattern_Old_QA7_Format, 1, &Neutrons_Cw, true},
    {{"DMC", "HRPT"}, Read_Pattern_Three_Line_Header, 8, &Neutrons_Cw, true},
    {{"SOCABIM"}, Read_Pattern_Uxd, 9, &Xrays_Cw, true},
    {{"XYSIGMA"}, Read_Pattern_XYSigma, 10, nullptr, false},
    {{"GSAS"}, gsas, 12, &Constant_Wavelength, false},
    {{"TIMEVARIABLE"}, Read_Pattern_Time_Variable, 11, &Xrays_Cw, false},
};

void set_texts(Diffraction_Pattern& p, const Texts& t) {
  p.Kind = t.kind;
  p.Scat_Var = t.scat_var;
  p.Legend_X = t.legend_x;
  p.Legend_Y = Intensity_Legend;
}

void set_label(Diffraction_Pattern& p, int number, std::string_view mode) {
  Detail::Set_Field(p.Instrument, Format_IO::Write("(i3,a)", number, "  - ") + std::string(mode),
                    Instrument_Width);
}

float last_x(const Diffraction_Pattern& p) {
  return p.Npts > 0 && static_cast<std::size_t>(p.Npts) <= p.X.size() ? p.X[p.Npts - 1] : 0.0f;
}

// The reader of a diffractometer scan file by its extension.
Reader by_extension(std::string_view file_name) {
  const std::string ext =
      Detail::Field(ORBX_Text::Upper_Case_Copy(OS::Extension_Part(file_name)), Extension_Width);
  if (ext == ".CSV") return Read_Pattern_Csv;
  if (ext == ".UDF") return Read_Pattern_Udf;
  if (ext == ".JCP") return Read_Pattern_Jcamp;
  if (ext == ".XRDML") return Read_Pattern_Xrdml;
  return nullptr;
}

}  // namespace

void Read_Pattern_File(std::string_view file_name, Diffraction_Pattern& p,
                       std::optional<std::string_view> mode) {
  Reset_Error_Pattern();
  const std::string name = Detail::Field(file_name, std::string::npos);
  const auto unit = Detail::Open_For_Reading(name, " Error opening the file: ");
  if (!unit) return;
  Detail::Set_File_Names(p, name);

  std::string word =
      mode ? Detail::Field(ORBX_Text::Upper_Case_Copy(*mode), Mode_Width) : std::string("DEFAULT");
  const std::string_view as_passed = mode ? *mode : std::string_view();
  std::optional<std::string> tof_tag;
  if (word.compare(0, 7, "GSASTOF") == 0) {
    // The 8th character selects the bank; later ones are ignored.
    tof_tag = word.size() >= 8 ? "TOF" + word.substr(7, 1) : std::string("TOF ");
    word = "GSASTOF";
  }

  bool free_format = true;
  if (word == "GSASTOF") {
    Read_Pattern_Gsas(*unit, p, *tof_tag);
    set_label(p, 12, as_passed);
    set_texts(p, Neutrons_Tof);
    free_format = false;
  } else if (word == "PANALYTICAL") {
    const Reader reader = by_extension(name);
    set_label(p, 13, as_passed);
    set_texts(p, Xrays_Cw);
    if (reader) reader(*unit, p);
    free_format = false;
  } else {
    for (const Row& row : Rows) {
      bool match = false;
      for (std::string_view w : row.words) match = match || w == word;
      if (!match) continue;
      // Row 13 of the table comes after GSASTOF and PANALYTICAL; the rows
      // before them cannot match either word, so the order holds.
      row.reader(*unit, p);
      set_label(p, row.number, as_passed);
      if (row.texts) {
        set_texts(p, *row.texts);
      } else {
        p.Kind = "unknown";
        if (p.Scat_Var.empty()) p.Scat_Var = last_x(p) > Largest_Angle ? "TOF" : "2theta";
      }
      if (row.constant_step) p.Constant_Step = true;
      free_format = false;
      break;
    }
  }
  if (free_format) {
    Read_Pattern_Free(*unit, p);
    if (!Pattern_Error) {
      p.Kind = "unknown";
      p.Instrument = "  0  - Free format";
      p.Constant_Step = true;
      if (p.Legend_Y.empty()) p.Legend_Y = Intensity_Legend;
      if (p.Legend_X.empty()) {
        const bool tof = last_x(p) > Largest_Angle;
        p.Scat_Var = tof ? "TOF" : "2theta";
        p.Legend_X = tof ? "TOF(micro-seconds)" : "2theta(degrees)";
      } else if (p.Scat_Var.empty()) {
        p.Scat_Var = "2theta";
      }
    }
  }
  if (File_Units::Close(*unit) != 0) Detail::Fail(" Problems closing the data file: " + name);
}

}  // namespace ORBX_Powder_Data
