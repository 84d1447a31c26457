// Observed_Data: the refinement engine's readers of observed powder
// patterns.
//
// Read_Pattern_Data(p) reads the observed profile of pattern p from its
// data file into the pattern's record (NPTS, Thmin, Step, Thmax, TSAMP,
// NUMOR, ConstantStep, Cnorm, YMAX) and its columns of the point arrays
// (TXV, Y, VAR, IWW, YC), in the format that the pattern's INSTR selects:
//
//   0        free format                    8        DMC files
//   1, 2, 3  counter files (QA7/QC9, QB3)    9        Socabim UXD
//   4, -4    synchrotron scans               10       X, Y, sigma
//   5        general two-axis format         11, -11  variable counting time
//   6        QA7/QC9 summed files            12       GSAS
//   7        QF/QN5 files                    13       PANalytical and Xcelerator
//                                            14, -14  multi-bank time of flight
//
// and then runs the common tail of every format: the data file is closed,
// or kept open when the next pattern reads on in the same file; ISTEP > 1
// keeps every ISTEP-th point; YMAX; YC cleared; one extrapolated x after
// the last point.  Headings are echoed on the run's listing, "DATT " lines
// go to the ".rpa" file when JCIL > 0.
//
// Every error of a data file stops the run with the run's fault: the
// detail lines for the screen, then the fixed text of the stop box.  A
// line naming the data file and its line at fault comes first among the
// detail lines, where a line is at fault.  The fixed texts are below.
// Read_Pattern_Data_Checked does the same reading and returns the stop
// instead of stopping (the data file is then closed), for callers that
// must go on: the fuzz targets and the tests.
//
// Variances are stored as the formats give them: some formats keep a
// variance of zero or less for a count of zero or less (the free format,
// the general two-axis format without deviations).  Such values stay as
// read; the tail lists how many points have them, and the least-squares
// weighting takes its variance through Least_Squares_Variance, which never
// gives a weight of zero, a negative one or an infinite one.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data_model/record_declarations.h"
#include "engine/run/run_fault.h"

namespace Observed_Data {

// ---- the fixed texts of the stop box ------------------------------------------

inline constexpr std::string_view Instr_Error_Text =
    " Error on Intensity file, check your instr parameter! ";
inline constexpr std::string_view Invalid_Instr_Text = " Invalid INSTR parameter ";
inline constexpr std::string_view End_Of_File_Text = " End of file *.DAT ";
inline constexpr std::string_view Too_Many_Points_Text = " Too many points ";
inline constexpr std::string_view Program_Interrupted_Text = " Program interrupted";
inline constexpr std::string_view Zero_Time_Text = " Zero time in *.DAT ";
inline constexpr std::string_view Uxd_Error_Text =
    " Error on Socabim UXD Intensity file, check your instr parameter! ";

// ---- the reader's state, kept from one pattern to the next ----------------------

struct Reader_State {
  static constexpr std::size_t Line_Width = 132;
  // 0: the data file is closed; -1: it stays open for the next pattern,
  // positioned after the data just read.
  int DataFileOpen = 0;
  // The data-set or bank number that the "DATT " lines carry.
  int DataSetNumber = 0;
  // Lines of the open data file read so far (reset when a file is opened),
  // so that a pattern that reads on in a shared file names its lines as
  // the file numbers them.
  int Line_Count = 0;
  // Multipliers of the X-Y-sigma and multi-bank formats ("INTER" line,
  // "fac_y" keyword).
  float fac_x = 1.0f;
  float fac_y = 1.0f;
  // RALF binning of the multi-bank file being read, from the bank line of
  // its first bank; each new file starts without it (one file with RALF
  // binning does not turn every later file of the run into RALF data).
  bool RalfMode = false;
  // The replacement value for empty counts (the general two-axis format
  // sets it to its normalisation ratio).
  float Constant_One = 1.0f;
};

// The process's state (it lives as long as the program: a sequential
// series of runs keeps it).
Reader_State& Reader();

// ---- reading ---------------------------------------------------------------------

// What stops the run after a failed reading: the lines shown first, in
// order, and the text of the stop box; the run's one fault.
using Data_Stop = Run_Services::Run_Fault;

// Reads pattern p (1 <= p <= NPAT) of records R from its data file; on an
// error of the file raises its Data_Stop.  The forms without R read into
// the process's records (Data_Model::Records()).
void Read_Pattern_Data(Data_Model::Engine_Records& R, int p);
void Read_Pattern_Data(int p);
// The same reading; returns the stop instead of stopping.
std::optional<Data_Stop> Read_Pattern_Data_Checked(Data_Model::Engine_Records& R, int p);
std::optional<Data_Stop> Read_Pattern_Data_Checked(int p);

// The readers of the formats that have their own (INSTR 9, 12 and 13): each
// reads pattern p from the open data unit, as the dispatch of
// Read_Pattern_Data calls them, and stops the program on its errors.
void Read_Uxd_Data(int p);
void Read_Gsas_Data(int p);
void Read_Jcp_Data(int p);
void Read_Udf_Data(int p);
void Read_Csv_Data(int p);
void Read_Xrdml_Data(int p);

// The number of blank-separated words of a line as the UXD reader counts
// them: 1, plus one for every non-blank character that follows a blank
// after the line's leading blanks (a blank line counts 1).
int Count_Line_Words(std::string_view line);

// ---- weights ---------------------------------------------------------------------

// The variance that a least-squares weight 1/v is taken from: the stored
// variance when it is positive and finite; otherwise its magnitude, but at
// least the variance of one count (Cnorm, or 1 when Cnorm is not positive).
float Least_Squares_Variance(float variance, float cnorm);

}  // namespace Observed_Data
