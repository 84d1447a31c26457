// The listing of a run and the binary map file it ends with.
#include <string>

#include "fourier_job.h"
#include "fourier_map_file.h"
#include "geometry_maps/orbx_geometry.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"

namespace Fourier_Run {

namespace {

// Prints the text listing of a run section by section and fills the header of its binary map from
// the same job state. The listing routine first sets the short title that its headings repeat,
// then prints the files, cell, space group and transform sections, and after these just the
// sections that the job's marks and counts ask for. Both outputs merge atoms with peaks through
// Found_Peaks, each into an array of its own. A binary map that was not put in place sets
// Run_Error, whereas the listing reports no failure to its caller.
void Write(int unit, std::string_view line) { File_Units::Write_Line(unit, line); }

// Short_Title must be set before the first call, which Write_Fourier_Listing sees to. The version
// text is cut or filled to 32 characters, so that line keeps one length.
void Heading(const Fourier_Job& job, int u, std::string_view title) {
  Write(u, " !----");
  Write(u, " !----  FOURIER  PROGRAM " +
               ORBX_Kit::Padded_To_Width(ORBX_Kit::Cut_To_Width(job.Version_Text, 32), 32));
  Write(u, " !----     " + std::string(title));
  Write(u, " !----  " + std::string(ORBX_Kit::Trim_Right(job.Short_Title)));
  Write(u, " !----");
  Write(u, " ");
}

void File_Line(int u, std::string_view label, const std::string& name, bool check) {
  // An empty name prints no line. With check set, a name whose file is not on disk is passed over
  // too; output files are listed without that test.
  if (name.empty() || (check && !File_Units::File_Exists(name))) return;
  Write(u, "       " + std::string(label) + std::string(ORBX_Kit::Trim_Right(name)));
}

}  // namespace

// Prints what earlier stages left in the job, so the synthesis and its statistics must be done by
// then; just the grid steps are worked out here.
void Write_FFT_Info(const Fourier_Job& job, std::optional<int> unit) {
  const int u = unit.value_or(Console_Unit);
  File_Units::Write(u, "(7x,'Type: ',a)", std::string(Synthesis_Name(job.Synthesis_Type)));
  Write(u, " ");
  const auto [nx, ny, nz] = job.Grid;
  // The step as a fraction of the cell edge: 64 points give 1/64, printed as 0.016. An extent of
  // zero gives 0 instead of a division by zero.
  auto inv = [](int n) { return n > 0 ? 1.0f / static_cast<float>(n) : 0.0f; };
  File_Units::Write(u, "(7x,'Grid Dimensions:    Nx = ',i4,t40,'Dx = ',f6.3)", nx, inv(nx));
  File_Units::Write(u, "(t28,'Ny = ',i4,t40,'Dy = ',f6.3)", ny, inv(ny));
  File_Units::Write(u, "(t28,'Nz = ',i4,t40,'Dz = ',f6.3)", nz, inv(nz));
  Write(u, " ");
  File_Units::Write(u, "(7x,'Reflections used: ',i8)", job.Refl_Used);
  Write(u, " ");
  // These lines end in five blanks.
  constexpr auto Kept = Format_IO::Record_Tail::Blanks;
  File_Units::Write(u, Kept, "(t28,'H max = ',i4,5x,'H min = ',i4,5x)", job.Hkl_Max[0],
                    job.Hkl_Min[0]);
  File_Units::Write(u, Kept, "(t28,'K max = ',i4,5x,'K min = ',i4,5x)", job.Hkl_Max[1],
                    job.Hkl_Min[1]);
  File_Units::Write(u, Kept, "(t28,'L max = ',i4,5x,'L min = ',i4,5x)", job.Hkl_Max[2],
                    job.Hkl_Min[2]);
  Write(u, " ");
  File_Units::Write(u, "(7x,'F000 = ',f10.3,t38,'Scale = ',f10.3)", job.F000, job.Scale);
  Write(u, " ");
  File_Units::Write(u, "(7x,'Density Max: ',f12.3,t38,'Density Min: ',f12.3)", job.Rho_Max,
                    job.Rho_Min);
  File_Units::Write(u, "(7x,'Average Den: ',f12.3,t38,'  Sigma Den: ',f12.3)", job.Rho_Mean,
                    job.Rho_Sigma);
}

// Takes the job as non-const because the short title is stored in it for the headings.
void Write_Fourier_Listing(Fourier_Job& job, std::optional<int> unit) {
  const int u = unit.value_or(Console_Unit);
  const std::string title(ORBX_Kit::Trim_Right(job.Title));
  // A title of 72 characters or fewer stays whole. From 73 on it becomes its first 72 and three
  // dots, so the result never passes 75.
  const std::size_t n = std::min<std::size_t>(75, title.size());
  job.Short_Title = title.substr(0, n);
  if (n > 72) job.Short_Title = job.Short_Title.substr(0, 72) + "...";

  Heading(job, u, "Files Information");
  File_Line(u, "  Input Data:  ", job.Inp_Name, true);
  // The listing is being written (under a temporary name until it is whole).
  File_Line(u, " Output Data:  ", job.Out_Name, false);
  File_Line(u, " HKL- F Data:  ", job.Fou_Name, true);
  File_Line(u, "   Atom Data:  ", job.Atm_Name, true);
  // These two names depend on the marks of the control file and are printed whether or not the
  // files exist yet.
  if (job.Got_Bin == 1) File_Line(u, " Binary Data:  ", job.Bin_Name, false);
  if (job.Got_Scan == 1) File_Line(u, "  Peaks Data:  ", job.Pks_Name, false);
  Write(u, " ");

  Heading(job, u, "Cell parameters Information");
  ORBX_Cell::Write_Cell_Metrics(job.Cell, u);
  Write(u, " ");
  Heading(job, u, "Space Group Information");
  ORBX_Space_Groups::Write_SpaceGroup_Info(job.SpG, u);
  Write(u, " ");
  Heading(job, u, "FFT Information");
  Write_FFT_Info(job, u);
  Write(u, " ");
  if (job.Atoms.natoms > 0) {
    Heading(job, u, "Atoms Information");
    ORBX_Atoms::Write_Atom_List_Info(job.Atoms, 0, u);
    Write(u, " ");
  }
  if (job.Peaks_Found > 0) {
    Heading(job, u, "Scan Peaks Information");
    Write_Peaks_List(job, u);
    Write(u, " ");
  }
  // List_Mode 1 asks for the atoms of the whole cell, 2 for the distances further down, and 3 for
  // both. The expanded atoms go to a local array, which keeps them out of the job's list.
  if ((job.List_Mode == 1 || job.List_Mode == 3) && job.Atoms.natoms > 0) {
    Heading(job, u, "Atoms List in the Unit Cell");
    ORBX_Atoms::Atom_Array cell_atoms;
    ORBX_Atoms::Expand_Atoms_Numbered(job.SpG, job.Atoms, cell_atoms, true);
    ORBX_Atoms::Write_Atom_List_Info(cell_atoms, 0, u);
    Write(u, " ");
  }
  if (job.Use_Sflist) {
    Heading(job, u, "Structure factors list in the reflections file");
    Write(u, "");
    Write(u, "  LIST OF HKL AND STRUCTURE FACTORS READ FROM " +
                 std::string(ORBX_Kit::Trim_Right(job.Fou_Name)));
    Write(u, "  " + std::string(69, '=') + " ");
    Write(u, "");
    Write(u, "        H   K   L     Obs-SFactor   Calc-SFactor      Phase    2sinTheta/Lambda");
    // Lists each row of the table, with no test of whether the synthesis used it.
    for (const Fourier_Reflection& r : job.Refl)
      File_Units::Write(u, "(5x,3i4,3x,2f14.5,f14.3,f16.5)", r.Hkl[0], r.Hkl[1], r.Hkl[2], r.Fo,
                        r.Fc, r.Phase, r.S);
    Write(u, "");
    Write(u, "");
    Write(u, "");
  }
  if (job.List_Mode == 2 || job.List_Mode == 3) {
    Heading(job, u, "List of Distance/Angles (Atoms - Peaks)");
    // Merged even when no peak was found, because the distance list needs the atoms in any case;
    // the binary map merges only from one peak upwards.
    ORBX_Atoms::Atom_Array merged;
    const auto peaks = Found_Peaks(job);
    ORBX_Atoms::Merge_Atoms_With_Peaks(job.Cell, job.Atoms, peaks, job.SpG, merged);
    Write(u, " ");
    Write(u, "   In the following list <Chem> corresponds to the number of the peak that ");
    Write(u, "   is close to a given atom, or to ** when no atom is close to the found peak");
    ORBX_Atoms::Write_Atom_List_Info(merged, 0, u);
    Write(u, " ");
    ORBX_Geometry::Write_Distances_Around(job.Dist_Max, job.Angle_Dist, job.Cell, job.SpG, merged,
                                          u);
    // The geometry module reports through shared variables, so they are read straight after the
    // call. An error here ends as a warning in the listing and leaves Run_Error as it was.
    if (ORBX_Geometry::Err_Geom) {
      Write(u, "");
      // The message in its whole field of 150 characters.
      Write(u, ORBX_Kit::Padded_To_Width(ORBX_Geometry::Err_Geom_Mess,
                                         ORBX_Geometry::Err_Geom_Mess_Length));
      Write(u, " WARNING: Further distance calculations suppressed! ");
    }
    Write(u, " ");
  }
}

// Belongs after the synthesis and the peak search, whose density, statistics and peak count it
// copies.
void Write_Map_Binary(Fourier_Job& job) {
  Fourier_Map_File::Map_Header h;
  h.Title = job.Title;
  h.Version = std::string(Release);
  h.Cell = job.Cell;
  h.SpG = job.SpG;
  h.Atoms = job.Atoms;
  h.Input_File = job.Inp_Name;
  h.Bin_File = job.Bin_Name;
  h.Refl_File = job.Fou_Name;
  h.Atoms_File = job.Atm_Name;
  h.Refl_Columns = job.Refl_Columns;
  h.List_Code = job.List_Mode;
  h.Distances = {job.Dist_Min, job.Dist_Max, job.Angle_Dist};
  h.F000 = job.F000;
  h.Scale = job.Scale;
  h.Fourier_Kind = job.Synthesis_Type;
  h.S_Min = job.S_Min;
  h.S_Max = job.S_Max;
  h.Sigma_Cut = job.Sigma_Cut;
  // This count tells the reader whether an atom list follows the density, so it has to agree with
  // the test that passes the merged list below.
  h.Peak_Count = job.Peaks_Found;
  h.Grid = job.Grid;
  h.Rho_Min = job.Rho_Min;
  h.Rho_Max = job.Rho_Max;
  h.Map_Lim = job.Map_Lim;
  h.Map_Step = job.Map_Step;
  h.Rho_Mean = job.Rho_Mean;
  h.Rho_Sigma = job.Rho_Sigma;
  ORBX_Atoms::Atom_Array merged;
  if (job.Peaks_Found >= 1)
    ORBX_Atoms::Merge_Atoms_With_Peaks(job.Cell, job.Atoms, Found_Peaks(job), job.SpG, merged);
  // The map replaces an older one only when it is complete.
  if (File_Units::Is_Connected(Bin_Unit)) File_Units::Close(Bin_Unit);
  const auto status = File_Units::Write_Replacing(
      Bin_Unit, job.Bin_Name,
      [&](int unit) {
        return Fourier_Map_File::Write_Map_File(unit, h, job.Rho,
                                                job.Peaks_Found >= 1 ? &merged : nullptr);
      },
      File_Units::Form::Unformatted);
  // Any outcome but Replaced counts as a failed run, and the one message serves for all of them.
  if (status != File_Units::Replace_Status::Replaced) {
    Error_Message("Opening the Binary File: " + job.Bin_Name, Out_Unit);
    job.Run_Error = true;
  }
}

}  // namespace Fourier_Run
