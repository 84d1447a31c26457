// Helpers shared by the sources of the Fourier program.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "fourier_job.h"
#include "fourier_map_file.h"

namespace Fourier_Run {

using Fourier_Map_File::Cut_Word;
// True when the whole word reads as a number.
bool Reads_As_Number(std::string_view word);
// The name with the extension appended when its file part has no ".".
std::string File_Name_With_Extension(std::string_view name, std::string_view extension);
// The numbers of a text as GETNUM reads them (at most 15).
struct Line_Numbers {
  std::array<float, 15> v{};
  std::array<int, 15> iv{};
  int n = 0;
};
Line_Numbers Numbers_Of(std::string_view text);
// Appends an atom of an atoms file (label, x y z; occupancy 0).
void Append_File_Atom(Fourier_Job& job, std::string_view label, const std::array<float, 15>& v);
// A stage's failure: the message to the listing and the run marked failed.
void Stage_Error(Fourier_Job& job, std::string_view text);
// The same, followed by the line "At line <line> of the file <file>".
void Stage_Error_At(Fourier_Job& job, std::string_view text, std::string_view file, int line);

}  // namespace Fourier_Run
