// The conditions of an integrated-intensity pattern (Uni 10): its intensity
// files, the sin(theta)/lambda range, the incident spectrum (with the
// reading of a fixed histogram), the absorption and the detector
// efficiency.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/pattern_record.h"
#include "engine/run_setup/run_conditions.h"
#include "reflections_patterns/orbx_data_lines.h"
#include "run_conditions_internal.h"

namespace Run_Setup {

using namespace Internal;
using Data_Model::Pattern_Record;

namespace {

// This is the preferred unit only: Read_Histogram passes it through Own_Unit, so the file may be
// opened on another number.
constexpr int Histogram_Unit = 12;
constexpr std::size_t Histogram_Line_Width = 256;

// The caller must trim leading blanks first, since the marks are compared at position 0. A text
// shorter than a mark compares unequal, and an empty line is not skipped.
bool Skipped_Line(std::string_view text) {
  return text.substr(0, 1) == "!" || text.substr(0, 2) == "XY" || text.substr(0, 3) == "TIT";
}

// The table holds `rows` points of every pattern; a later pattern or run
// with more lines than the table has makes it again, larger, keeping what
// the patterns before it have stored.
void Size_Histogram(long long rows, Setup_Context& context) {
  // The table is reused only when this context has already sized it and both extents suffice. A
  // table found allocated while the flag is still false is made again without keeping its
  // contents.
  auto& h = Spectra().Histogram;
  const long long columns = Patterns();
  if (context.histogram_sized && h.Allocated() && h.Extent(1) >= rows && h.Extent(2) >= columns)
    return;
  Data_Model::Dynamic_Array<float> kept;
  if (context.histogram_sized && h.Allocated()) {
    // The row count never shrinks: a table of 100 rows and 2 columns asked for 60 rows and 3
    // columns becomes 100 by 3. This also lets the copy back run over all the kept rows without a
    // bound check.
    rows = std::max(rows, h.Extent(1));
    if (!Data_Model::Allocate(kept, {h.Extent(1), h.Extent(2)}))
      Data_Model::Report_Allocation_Failure("Histogram", Data_Model::Arrays().Array_Memory_Counter);
    for (long long j = 1; j <= h.Extent(2); ++j)
      for (long long i = 1; i <= h.Extent(1); ++i) kept(i, j) = h(i, j);
  }
  // The old storage goes before the new is allocated, so from here the earlier patterns'
  // wavelengths exist only in the temporary copy.
  Data_Model::Release(h);
  if (!Data_Model::Allocate(h, {std::max(rows, 0LL), columns}))
    Data_Model::Report_Allocation_Failure("Histogram", Data_Model::Arrays().Array_Memory_Counter);
  if (kept.Allocated()) {
    // The number of patterns may have dropped since the table was made, so only the columns both
    // tables have are copied.
    for (long long j = 1; j <= std::min(kept.Extent(2), columns); ++j)
      for (long long i = 1; i <= kept.Extent(1); ++i) h(i, j) = kept(i, j);
    Data_Model::Release(kept);
  }
  context.histogram_sized = true;
}

// The fixed histogram of pattern p: wavelengths into the table, fluxes
// into the pattern's BK column.
void Read_Histogram(Data_Model::Engine_Records& R, int p, Setup_Context& context) {
  Pattern_Record& r = Data_Model::Pattern(R, p);
  const std::string name(ORBX_Kit::Trim(r.Histogram_File));
  const int unit = Own_Unit(Histogram_Unit);
  // Cleared before the open, so a file that cannot be opened leaves a count of zero and not that
  // of an earlier reading.
  r.N_Histogram = 0;
  if (File_Units::Open(unit, name,
                       {.status = File_Units::Status::Old, .action = File_Units::Action::Read}) !=
      0) {
    Out_Line(" => WARNING: the histogram file could not be opened: " + name);
    // Asking for zero rows still gives the table a column per pattern, and rows already stored for
    // other patterns stay.
    Size_Histogram(0, context);
    r.Lambda_min = r.Lambda_max = r.Lambda_norm = 0.0f;
    return;
  }
  ORBX_Data_Lines::Line_Source lines(unit, Histogram_Line_Width);
  // The file is gone through twice: this pass gives the row count for sizing the table, and after
  // the rewind the second pass stores the points.
  const int n = lines.Load();
  lines.Rewind();
  Size_Histogram(n, context);
  auto& table = Spectra().Histogram;
  auto bk = Data_Model::Arrays().BK.Column(p);
  // A point goes to the same row of two arrays of independent length, so the shorter one sets the
  // limit: 500 table rows and 400 BK entries leave room for 400.
  const int room =
      static_cast<int>(std::min<long long>(table.Extent(1), static_cast<long long>(bk.size())));
  int m = 0;
  std::string line;
  while (lines.Next(line) == 0) {
    const std::string_view text = ORBX_Kit::Trim_Left(line);
    if (Skipped_Line(text)) continue;
    // Tested before the count goes up, so a file with exactly as many points as there is room
    // gives no warning; one more unskipped line does.
    if (m == room) {
      Out("(a,i8,a)", " => WARNING: the histogram keeps its first", room, " points");
      break;
    }
    ++m;
    float lambda = 0.0f, flux = 0.0f;
    // Both numbers are tried first. A line with a wavelength alone fails that read and is taken by
    // the second one, which leaves its BK entry as it was.
    if (Format_IO::Read_List(text, lambda, flux) == 0) {
      table(m, p) = lambda;
      // The table counts points from 1 and the BK span from 0, so point 1 goes to element 0.
      bk[static_cast<std::size_t>(m - 1)] = flux;
    } else if (Format_IO::Read_List(text, lambda) == 0) {
      table(m, p) = lambda;
    }
  }
  File_Units::Close(unit);
  r.N_Histogram = m;
  if (m > 0) {
    // The range comes from the first and last points, with no search, so it relies on the file
    // listing wavelengths in ascending order. From 0.8 to 2.4 the midpoint below is 1.6.
    r.Lambda_min = table(1, p);
    r.Lambda_max = table(m, p);
  } else {
    r.Lambda_min = r.Lambda_max = 0.0f;
  }
  r.Lambda_norm = (r.Lambda_min + r.Lambda_max) / 2.0f;
}

// Besides listing, this sets the pattern's wavelength range for kinds 2 and above; kind 1 prints
// the range already in the record. A negative kind writes nothing.
void Write_Spectrum(Data_Model::Engine_Records& R, Pattern_Record& r, int p,
                    Setup_Context& context) {
  const int kind = r.Inc_Spect;
  if (kind == 0) {
    Out("(/,a)",
        " => Incident spectrum assumed to be constant and equal to 1.0 for all wavelegths");
  } else if (kind == 1) {
    Out("(/,a)", " => Modelling of incident spectrum with exponential of Chebychev polynomials");
    Out_Line("           Lambda_min          Lambda_max         Lambda_norm  (in angstroms)");
    Out("(3f20.5)", r.Lambda_min, r.Lambda_max, r.Lambda_norm);
    Out_Line(" -> Chebychev coefficients and refinement codes:  ");
    // Ten blocks of six, starting at 41, 47 and so on to 95, cover global parameters 41 to 100.
    for (int first = 41; first <= 95; first += 6) Six_Coefficients(R, "(6f12.5)", p, first);
  } else if (kind == 2) {
    // Must come before the output below, which prints the point count and range that this call
    // sets.
    Read_Histogram(R, p, context);
    Out("(/,a)", " => Modelling of incident spectrum with FIXED Histogram");
    Out_Line("    The histogram is stored in file: " +
             std::string(ORBX_Kit::Trim(r.Histogram_File)));
    Out("(a,i5,a,f10.5,a,f10.5,a)", "    It contains ", r.N_Histogram,
        " points between Lambda_min =", r.Lambda_min, " and lambda_max =", r.Lambda_max,
        " angstroms");
  } else if (kind >= 3) {
    // From 3 up the kind is itself the number of points: a value of 8 lists 8 pairs. The cap keeps
    // the indices within the table, and the upper wavelength is then that of the last point
    // listed.
    const int n = std::min(kind, Data_Model::Max_Histogram_Points);
    Out("(/,a)", "=> Histogram coefficients for interpolating the incident spectrum ");
    Out_Line("    Wavelength       Flux             Code ");
    for (int k = 1; k <= n; ++k)
      Out("(2f15.5,f15.2)", r.Bkg_Position[k], r.GLB_Value[Data_Model::Global_Slot::Flux(k)],
          r.GLB_Code[Data_Model::Global_Slot::Flux(k)]);
    r.Lambda_min = r.Bkg_Position[1];
    r.Lambda_max = r.Bkg_Position[n];
    r.Lambda_norm = (r.Lambda_min + r.Lambda_max) / 2.0f;
  }
}

// An absorption model without a case here is passed over silently.
void Write_Absorption(Data_Model::Engine_Records& R, const Pattern_Record& r, int p) {
  switch (r.Abs_Model) {
    case Data_Model::Absorption_Model::None:
      Out("(/,a)", " => No absorption correction (Transmission factor A=1)");
      break;
    case Data_Model::Absorption_Model::Exponential_Chebyshev: {
      Out_Line("!");
      Out_Line(" => Coefficients for modelling the absorption correction");
      Out_Line(" -> A, B, C, D coefficients (exponential) and codes");
      const auto& v = r.GLB_Value;
      const auto& c = r.GLB_Code;
      Out("(4f12.5)", v[Data_Model::Global_Slot::Absorption(1)],
          v[Data_Model::Global_Slot::Absorption(2)], v[Data_Model::Global_Slot::Absorption(3)],
          v[Data_Model::Global_Slot::Absorption(4)]);
      Out("(4f12.2)", c[Data_Model::Global_Slot::Absorption(1)],
          c[Data_Model::Global_Slot::Absorption(2)], c[Data_Model::Global_Slot::Absorption(3)],
          c[Data_Model::Global_Slot::Absorption(4)]);
      Out_Line(" -> Absorption Chebychev coefficients for horizontal variable ");
      // The horizontal variable takes parameters 17 to 28 and the vertical one 29 to 40, ending
      // just before the spectrum's block at 41.
      Six_Coefficients(R, "(6f12.5)", p, 17);
      Six_Coefficients(R, "(6f12.5)", p, 23);
      Out_Line(" -> Absorption Chebychev coefficients for vertical variable ");
      Six_Coefficients(R, "(6f12.5)", p, 29);
      Six_Coefficients(R, "(6f12.5)", p, 35);
      Out_Line(" ");
      break;
    }
    case Data_Model::Absorption_Model::Pseudo_Spherical:
      Out("(/,a)", " =>  Absorption Coefficients for pseudo-spherical correction ");
      // Parameters 13 to 18 overlap the horizontal Chebychev block at 17 and 18, so the meaning of
      // those two slots depends on Abs_Model.
      Six_Coefficients(R, "(6f12.5)", p, 13);
      break;
    default:
      break;
  }
}

// The twelve coefficients are parameters 1 to 12, in two blocks of six. Any other efficiency model
// writes nothing.
void Write_Efficiency(Data_Model::Engine_Records& R, const Pattern_Record& r, int p) {
  if (r.Det_Eff == Data_Model::Efficiency_Model::None) {
    Out("(/,a)", " => No Efficiency correction (just use 1/cos(Nu))");
  } else if (r.Det_Eff == Data_Model::Efficiency_Model::Twelve_Coefficients) {
    Out("(/,a)", " => Detector Efficiency correction coefficients and codes");
    if (r.JOBTYP == Data_Model::Job_Type::Xray ||
        r.JOBTYP == Data_Model::Job_Type::Xray_Calculation)
      Out_Line(" -> The First coefficient is the synchrotron polarisation: rho ");
    Six_Coefficients(R, "(6f12.5)", p, 1);
    Six_Coefficients(R, "(6f12.5)", p, 7);
  }
}

}  // namespace

void Write_Integrated_Conditions(Data_Model::Engine_Records& R, int p, Setup_Context& context) {
  Pattern_Record& r = Data_Model::Pattern(R, p);
  Out("(/,a,i4)", " => Number of Integrated intensity files to be read: ", r.Laue_Sets);
  // Bounded by the stored names as well as the stated count: with 5 sets and 3 names, three files
  // are listed though the heading says 5.
  for (int k = 1; k <= static_cast<int>(r.Intensity_Files.size()) && k <= r.Laue_Sets; ++k)
    Out("(a,i4,a,a)", "      -> File #", k, ":",
        std::string(ORBX_Kit::Trim(r.Intensity_Files[static_cast<std::size_t>(k - 1)])));
  Out("(/,a,2f9.5,a)",
      " => Calculated intensities to be generated in the sinTheta/Lambda range: ", r.Thmin, r.Thmax,
      " reciprocal angstroms");
  Out("(a,f9.5,a)", " => The width for indexing is Delta(sinTheta/Lambda): ", r.Delta_Stl,
      " reciprocal angstroms");
  // This call may read the histogram file and change the record; the two after it take the record
  // as const and only list it.
  Write_Spectrum(R, r, p, context);
  Write_Absorption(R, r, p);
  Write_Efficiency(R, r, p);
}

void Write_Integrated_Conditions(int p, Setup_Context& context) {
  Write_Integrated_Conditions(Data_Model::Records(), p, context);
}

}  // namespace Run_Setup
