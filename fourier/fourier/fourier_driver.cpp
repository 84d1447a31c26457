// The driver of the Fourier program: start-up values, command line, the
// banners, the sequence of stages and the end of a run.
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "fourier_job.h"
#include "text_math/file_units.h"
#include "text_math/run_outputs.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_files_dates.h"
#include "valence_harmonics/orbx_viewer_files.h"

namespace Fourier_Run {

namespace {

const std::string Star_Line = " !" + std::string(75, '*') + "!";

std::string Box_Line(std::string_view inside) {
  return " !****  " + ORBX_Kit::Padded_To_Width(ORBX_Kit::Cut_To_Width(inside, 63), 63) +
         "  ****!";
}

std::string Date_Line() {
  const ORBX_Files_Dates::Clock_Reading now = ORBX_Files_Dates::Read_Clock();
  std::string field = Format_IO::Write("('Date: ',i2.2,'/',i2.2,'/',i4.4)", now.day, now.month,
                                       now.year);
  field = ORBX_Kit::Padded_To_Width(field, 49) +
          Format_IO::Write("('Time: ',i2.2,':',i2.2,':',i2.2)", now.hour, now.minute, now.second);
  return Box_Line(field);
}

float Cpu_Seconds() { return static_cast<float>(std::clock()) / static_cast<float>(CLOCKS_PER_SEC); }

// The position of the last "." of the file part of a name (npos when none).
std::size_t Extension_Dot(std::string_view name) {
  const std::size_t slash = name.find_last_of('/');
  const std::size_t dot = name.find_last_of('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
    return std::string_view::npos;
  return dot;
}

// The prompt on the console without ending the line, then one line of
// standard input (blank at its end).
std::string Ask(std::string_view prompt) {
  File_Units::Flush(Console_Unit);
  std::fwrite(prompt.data(), 1, prompt.size(), stdout);
  std::fflush(stdout);
  std::string line;
  if (File_Units::Read_Line(File_Units::Stdin_Unit, line) != 0) line.clear();
  return std::string(ORBX_Kit::Trim(line));
}

void Write(int unit, std::string_view line) { File_Units::Write_Line(unit, line); }

}  // namespace

void Error_Message(std::string_view text, int unit) {
  Write(unit, " => Message Error: " + std::string(ORBX_Kit::Trim_Right(text)));
}

void Message_Line(std::string_view text, int unit) { Write(unit, " => " + std::string(text)); }

void Init_Fourier_Job(Fourier_Job& job) {
  job = Fourier_Job{};
  ORBX_Atoms::Free_Atom_List(job.Atoms);
  ORBX_Atoms::Allocate_Atom_List(Max_Atoms, job.Atoms);
  job.Atoms.natoms = 0;
}

void Read_Fourier_Command_Line(Fourier_Job& job, const std::vector<std::string>& args) {
  job.Run_Error = false;
  std::string out;
  if (args.empty()) {
    Write_Fourier_Banner(job);
    job.Inp_Name = Ask(" Input Data File (.inp): ");
    if (job.Inp_Name.empty()) {
      job.Run_Error = true;
      return;
    }
    out = Ask(" Output Data File (.out): ");
    if (out.empty()) {
      job.Run_Error = true;
      return;
    }
  } else if (args.size() <= 2) {
    job.Inp_Name = std::string(ORBX_Kit::Trim(args[0]));
    if (args.size() == 2) out = std::string(ORBX_Kit::Trim(args[1]));
    if (job.Inp_Name.empty()) {
      Error_Message("The name of the control file is blank", Console_Unit);
      job.Run_Error = true;
      return;
    }
  } else {
    Error_Message("Wrong arguments in command line", Console_Unit);
    job.Run_Error = true;
    return;
  }
  // The code is the name without the extension of its file part.
  const std::size_t dot = Extension_Dot(job.Inp_Name);
  if (dot != std::string::npos) {
    job.Code = job.Inp_Name.substr(0, dot);
  } else {
    job.Code = job.Inp_Name;
    job.Inp_Name += ".inp";
  }
  job.Pdb_Code = job.Code;
  if (out.empty())
    job.Out_Name = job.Code + ".fout";
  else if (Extension_Dot(out) == std::string::npos)
    job.Out_Name = out + ".fout";
  else
    job.Out_Name = out;
  job.Pks_Name = job.Code + ".pks";
  job.Bin_Name = job.Code + ".bin";
  job.Fou_Name = job.Code + ".fou";
}

void Write_Fourier_Banner(const Fourier_Job& job, std::optional<int> unit) {
  const int u = unit.value_or(Console_Unit);
  Write(u, Star_Line);
  Write(u, " !****  FOURIER MAPS CALCULATION PROGRAM " +
               ORBX_Kit::Padded_To_Width(ORBX_Kit::Cut_To_Width(job.Version_Text, 32), 32) +
               "****!");
  Write(u, Box_Line("           Kestrano crystallography suite developers"));
  Write(u, Box_Line(""));
  Write(u, Date_Line());
  Write(u, Star_Line);
  Write(u, " ");
}

void Write_End_Banner(const Fourier_Job& job, std::optional<int> unit) {
  const int u = unit.value_or(Console_Unit);
  if (job.Run_Error) Write_Fourier_Banner(job, u);
  Write(u, " ");
  Write(u, Format_IO::Write("(7x,'Cpu Time: ',f8.2,' secs')", job.Cpu_End - job.Cpu_Start));
  Write(u, " ");
  Write(u, job.Run_Error ? "       Fourier Program finished in Error"
                         : "       Fourier Program finished OK");
  Write(u, " ");
  Write(u, Star_Line);
  Write(u, Box_Line(job.Short_Title));
  Write(u, Date_Line());
  Write(u, " !****" + std::string(67, ' ') + "****!");
  Write(u, Star_Line);
}

void Free_Fourier_Arrays(Fourier_Job& job) {
  job.Rho = ORBX_Density_Grids::Map_Values{};
  job.Peaks.clear();
  job.Peaks.shrink_to_fit();
}

void Close_Fourier_Files(const Fourier_Job& job) {
  for (int unit : {Inp_Unit, Fou_Unit, Atm_Unit, Pks_Unit, Bin_Unit, Mem_Unit, Out_Unit})
    if (File_Units::Is_Connected(unit)) File_Units::Close(unit);
}

int Fourier_Main(const std::vector<std::string>& args) {
  Fourier_Job job;
  Init_Fourier_Job(job);
  Read_Fourier_Command_Line(job, args);
  job.Cpu_Start = Cpu_Seconds();
  const bool started = !job.Run_Error;
  // The listing, peaks, map and viewer files of a run replace the older
  // ones together; a run that fails keeps the listing that says why and
  // the viewer files of the map it made.
  if (started) File_Units::Begin_Replacement_Set();
  if (started) {
    Open_Fourier_Files(job);
    if (!job.Run_Error) Read_Fourier_Inp(job);
    if (!job.Run_Error) Read_Fourier_Reflections(job);
    if (!job.Run_Error) {
      if (job.Use_Mem)
        Read_Mem_Density(job);
      else
        Fourier_Synthesis(job);
    }
    if (!job.Run_Error && job.Got_Scan == 1) Find_Map_Peaks(job);
    if (!job.Run_Error) Write_Fourier_Listing(job, Out_Unit);
    if (!job.Run_Error && job.Got_Bin == 1) Write_Map_Binary(job);
  }
  // The viewer files only of a map that was made, under a name.
  std::vector<std::string> kept = {job.Out_Name};
  if (!job.Rho.values.empty() && !ORBX_Kit::Is_Blank(job.Code)) {
    kept.push_back(std::string(ORBX_Kit::Trim_Right(job.Code)) + ".vts");
    kept.push_back(std::string(ORBX_Kit::Trim_Right(job.Pdb_Code)) + ".pdb");
    ORBX_Viewer_Files::Write_Vtk_Grid(job.Rho.values, job.Rho.nx, job.Rho.ny, job.Rho.nz, job.Cell,
                                      job.Map_Lim[0], job.Map_Lim[1], job.Map_Lim[2],
                                      job.Map_Lim[3], job.Map_Lim[4], job.Map_Lim[5], job.Code);
    ORBX_Viewer_Files::Write_Pdb_File(job.Cell, job.SpG, job.Atoms, job.Pdb_Code);
  }
  Free_Fourier_Arrays(job);
  job.Cpu_End = Cpu_Seconds();
  const bool listed = File_Units::Is_Connected(Out_Unit);
  if (listed)
    Write_End_Banner(job, Out_Unit);
  else if (started)
    Write_End_Banner(job, Console_Unit);
  Close_Fourier_Files(job);
  const int written = job.Run_Error ? Run_Outputs::Commit_Keeping(kept) : Run_Outputs::Commit();
  // The terminal is the listing's otherwise; a run that failed points the
  // user, on the error stream, at the listing that says why, once it is
  // written.  A listing that could not be written has been named with the
  // reason by the commit.
  if (listed && job.Run_Error && written == 0)
    File_Units::Write_Line(File_Units::Stderr_Unit, " => Fourier Program finished in Error on " +
                                                        job.Inp_Name + ": see " + job.Out_Name);
  return job.Run_Error || written != 0 ? 1 : 0;
}

}  // namespace Fourier_Run
