// What the sources of Numbrel share: number fields of file names and the
// little-endian byte streams of its binary files.
#pragma once

#include <cmath>
#include <cstdint>
#include <ctime>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "console_tools/numbrel/numbrel.h"

namespace Numbrel::Internal {

// Nearest integer, halves away from zero (and bounded, so that a value
// outside the integers gives the bound, never undefined behaviour).
inline long Nearest(double x) {
  if (!(x == x)) return 0;
  if (x >= 9.0e18) return 9'000'000'000'000'000'000L;
  if (x <= -9.0e18) return -9'000'000'000'000'000'000L;
  return std::lround(x);
}

// n in `digits` digits with leading zeros; asterisks when it does not fit
// (negative numbers included).
std::string Zero_Padded(long n, int digits);

// A byte stream of 32-bit little-endian values.
struct Byte_Stream {
  std::string bytes;
  void Int32(std::int32_t v);
  void Float32(float v);
  void Text(std::string_view s, std::size_t width);
};

// The file `file_name` replaced by the bytes.
bool Write_Bytes_Replacing(std::string_view file_name, const std::string& bytes);

}  // namespace Numbrel::Internal

namespace Numbrel {

inline double Seconds_Since(std::clock_t start) {
  return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
}

enum class Line_Status { Go_On, Stop_Done, Stop_Fault };

// The run state of one option line.
struct Line_Run {
  std::clock_t Line_Start = 0;
  int Numor_Min = 0;
  int Numor_Max = 0;
  int Numors_Read = 0;
  std::vector<ORBX_Raw_Data::Powder_Numor_Record> Powder;
  std::vector<ORBX_Raw_Data::SXTAL_Numor_Record> Sxtal;
};

// What lasts for the whole process: the header listing, the list file of
// output names and the QC9 cell tables.
struct Process_State {
  std::string Listing_Name;
  std::vector<std::string> Listing;
  std::string Name_List_File;
  std::vector<std::string> Names;
  bool Name_List_Open = false;
  bool Write_Failed = false;
  // The numors that exist but could not be read (or unpacked): passed
  // over by their line, and told at the end of the run, which fails.
  std::vector<long> Skipped_Numors;
  QC9_Tables QC9;

  // A line of the header listing, also shown on the terminal.
  void Info_Line(const std::string& line, std::ostream& T);
  // The list file <code>.buf, created (replacing an old one) by a line of
  // six groups or more; every output name of the process goes on into it.
  void Open_Name_List(const Numbrel_Options& opt);
  void Add_Name(const std::string& name);
};

Line_Status Retrieve_Numors(const Numbrel_Options& opt, Line_Run& run, Process_State& p, std::ostream& T);
Line_Status Group_And_Write(const Numbrel_Options& opt, Line_Run& run, Process_State& p, std::istream& In,
                            std::ostream& T);

}  // namespace Numbrel
