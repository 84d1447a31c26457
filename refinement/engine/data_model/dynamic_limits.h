// Dynamic_Limits: the four limits that size the engine's dynamic arrays,
// and the number of patterns of the run, and the reader of the dimension
// file that sets the limits.
//
// The dimension file "kestrano.dim" (the working directory's copy, else the
// installation directory's) has four lines in this fixed order, for
// example
//
//   MaxPOINT  = 50000     ! Maximum number of data points per pattern
//   MaxREFLX  = 20000     ! Maximum number of reflections per pattern
//   MaxPARAM  =   500     ! Maximum number of refinable parameters
//   MaxOVERL  =  2024     ! Maximum number of overlapping reflections
//
// The line's position alone decides the limit it sets; its value is the
// text strictly between the first "=" and the first "!" of the line's first
// 80 characters (from the start of the line when there is no "="), read as
// one integer in free format.  A missing file gives the defaults silently;
// an unreadable value (no "!", "!" before "=", not an integer, outside the
// 32-bit range) or a missing line gives two warning lines and that limit's
// default.  Lines after the fourth are for other readers (the windowed
// program's "shorten").
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Data_Model {

inline constexpr int Default_MaxPOINT = 70000;
inline constexpr int Default_MaxREFLT = 20000;
inline constexpr int Default_MaxPARAM = 500;
inline constexpr int Default_MaxOVERL = 2024;

struct Dynamic_Limits {
  int NPAT = 1;  // patterns of the run (set by the control-file reader and the callers
                 // of the pattern operations)
  int MaxPOINT = Default_MaxPOINT;  // points (and integrated intensities) per pattern
  int MaxREFLT = Default_MaxREFLT;  // reflections per pattern (key MaxREFLX)
  int MaxPARAM = Default_MaxPARAM;  // refinable parameters
  int MaxOVERL = Default_MaxOVERL;  // reflections contributing to one point
  bool operator==(const Dynamic_Limits&) const = default;
};

// The process's limits.
Dynamic_Limits& Limits();

// Sets MaxPOINT, MaxREFLT, MaxPARAM and MaxOVERL of Limits() from the
// dimension file (its first four lines; any line after them is for other
// readers), or the defaults when there is none.  Warnings go through
// the message services.  Limits whose arrays the machine cannot hold
// (Dimension_Beyond_Memory against Usable_Memory) stop the program, before
// anything is allocated, with lines naming the key, its value and the
// bytes.
void Read_Dim_File();

// The threads a run asks for: KESTRANO_THREADS when it holds a positive
// number, else the cores the process may run on (Process_Cores).
int Requested_Threads();
// The processors the process may run on (a CPU set or an affinity mask
// leaves fewer than the machine has), at least 1, read once.
int Process_Cores();

// When the arrays of the limits need more than `memory` bytes, the limit
// with the largest share of them: its key as the file writes it, its value,
// and the bytes of the arrays that grow with it (those of two limits, as
// the normal matrix's, count for each).  nullopt when the arrays fit (or
// memory is 0: unknown).
struct Dimension_Refusal {
  std::string_view key;
  long long value = 0;
  double bytes = 0.0;
};
std::optional<Dimension_Refusal> Dimension_Beyond_Memory(const Dynamic_Limits& limits,
                                                         long long memory);

// The dimension file to read: "kestrano.dim" when the working directory has
// one, else "kestrano.dim" in the directory named by KESTRANO (the separator
// of Front_End().os_variant appended when missing); empty when neither
// exists.
std::string Locate_Dim_File();

// Reads the four limits from the named file into `limits` (NPAT untouched),
// with the warnings of an unreadable file or value.
void Read_Dimension_File(std::string_view file_name, Dynamic_Limits& limits);

// The windowed program's window size: the value after the first "=" of the
// first line that contains "shorten", read in free format; nullopt when the
// file cannot be read, has no such line or no number there.
std::optional<float> Read_Shorten(std::string_view file_name);

}  // namespace Data_Model
