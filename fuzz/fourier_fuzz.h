// What the Fourier program's fuzz targets share: a working directory of
// their own, and the stages of a run up to a given one on the control file
// abc.inp there (its listing abc.fout there too).
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "fourier/fourier/fourier_job.h"
#include "fuzz_support.h"

namespace Fourier_Fuzz {

using Fuzz_Support::Enter_Directory;

inline void Write_Input(const char* name, const std::uint8_t* data, std::size_t size) {
  std::ofstream f(name, std::ios::binary);
  f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

enum class Up_To { Control_File, Reflections, Density_File };

// A run of abc.inp through the stages up to `last`, each only while the
// run has not failed; the files are closed at the end.
inline Fourier_Run::Fourier_Job Run(Up_To last) {
  Fourier_Run::Fourier_Job job;
  Fourier_Run::Init_Fourier_Job(job);
  Fourier_Run::Read_Fourier_Command_Line(job, {"abc.inp"});
  Fourier_Run::Open_Fourier_Files(job);
  if (!job.Run_Error) Fourier_Run::Read_Fourier_Inp(job);
  if (!job.Run_Error && last != Up_To::Control_File) Fourier_Run::Read_Fourier_Reflections(job);
  if (!job.Run_Error && last == Up_To::Density_File) Fourier_Run::Read_Mem_Density(job);
  Fourier_Run::Close_Fourier_Files(job);
  return job;
}

}  // namespace Fourier_Fuzz
