// Sequential series of the console program: one run per numbered data
// file with one starting control file, the series given on the argument
// line ("code data first last ynnnn [n] [numfile] [-temp file]") or, when
// the line is blank, asked on the terminal.  Every line of the runs goes
// to the log "<code>.log"; the terminal shows one chi-squared line per
// processed file and the final count.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Console_Front_End {

// The values of a series.
struct Series {
  std::string pcr_code;
  std::string data_root;
  std::string data_ext = ".dat";  // with its point
  int first_number = 0, last_number = 0;
  bool save_prf = false, save_hkl = false, save_mic = false, save_dis = false, save_calc = false;
  bool wait_at_end = true;
  int numfile = 0;
  std::string temperature_file;
};

// The series of an argument line; nullopt when the line is malformed (no
// blank after the code or the data code, or numbers that cannot be read).
std::optional<Series> Parse_Series_Line(std::string_view line);

// The format that writes a text and n with as many digits as n has, and
// that width: "(a,i1)" for 1 to 9 ... "(a,i8)" up to 99999999, "(a,i9)"
// for larger numbers and for n <= 0.
std::string Select_Int_Format_Seq(int n, int* width = nullptr);

// The data name of file n of a series: data_root and n, written with its
// own digits (width 0) or right-aligned with leading zeros in `width`.
std::string Series_File_Name(std::string_view data_root, int n, int width);

// The width of the numbers of a series whose smallest number is m: 0 when
// the plain name exists, else the first width from 8 down to the digits of
// m + 1 whose zero-padded name exists; nullopt when none does.
std::optional<int> Series_Number_Width(std::string_view data_root, std::string_view data_ext,
                                       int m);

void Sequential_Run_Console(std::string_view line);

}  // namespace Console_Front_End
