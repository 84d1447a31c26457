// The reflection input of the Fourier program: required values, the atoms
// file, the reflection table, the limits and the FFT grid.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "fourier_job.h"
#include "fourier_program_internal.h"
#include "reflections_patterns/orbx_hkl.h"
#include "text_math/file_units.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_text.h"

namespace Fourier_Run {

namespace {

void Fail(Fourier_Job& job, std::string_view text) { Stage_Error(job, text); }

void Read_Atoms_File(Fourier_Job& job) {
  job.Atoms.natoms = 0;
  std::string line;
  for (int line_number = 1;; ++line_number) {
    const int ios = File_Units::Read_Line(Atm_Unit, line);
    if (ios < 0) break;
    const auto fail = [&](std::string_view text) { Stage_Error_At(job, text, job.Atm_Name, line_number); };
    if (ios > 0) {
      fail("Reading the Atom File...");
      return;
    }
    ORBX_Kit::Tabs_To_Blanks(line);
    const auto [word, rest] = Cut_Word(line);
    const std::string label = word.substr(0, 10);
    if (Reads_As_Number(label)) {
      fail("Name of the atom not found");
      return;
    }
    const Line_Numbers r = Numbers_Of(rest);
    if (r.n < 3) {
      fail("In coordinates of the atom");
      return;
    }
    // A name in quotes with nothing between them names no atom (a blank
    // line has already been told as wanting its coordinates).
    if (ORBX_Kit::Is_Blank(label)) {
      fail("Name of the atom not found");
      return;
    }
    if (job.Atoms.natoms < Max_Atoms)
      Append_File_Atom(job, label, r.v);
    else
      Message_Line("You have exceeded the maximum number of atoms", Out_Unit);
  }
  File_Units::Close(Atm_Unit);
  job.Got_Atoms = 1;
}

float Column(const std::array<float, 15>& v, int col) {
  return col >= 1 && col <= 15 ? v[static_cast<std::size_t>(col - 1)] : 0.0f;
}

int Int_Column(const std::array<int, 15>& v, int col) {
  return col >= 1 && col <= 15 ? v[static_cast<std::size_t>(col - 1)] : 0;
}

// Reads the table; false on a reading error (rows read before it stay).
void Read_Table(Fourier_Job& job) {
  const auto& c = job.Refl_Columns;
  job.N_Refl = 0;
  job.Refl.clear();
  job.Refl.reserve(4096);
  int seen = 0, short_lines = 0, line_number = 0;
  std::string line;
  for (;;) {
    const int ios = File_Units::Read_Line(Fou_Unit, line);
    if (ios < 0) break;
    ++line_number;
    if (ios > 0) {
      Stage_Error_At(job, "In the Reflections File", job.Fou_Name, line_number);
      break;
    }
    ORBX_Kit::Tabs_To_Blanks(line);
    if (!line.empty() && (line[0] == '!' || line[0] == '#')) continue;
    // Blank lines carry nothing: they are neither rows nor short lines.
    if (ORBX_Kit::Is_Blank(line, ORBX_Kit::Spaces_And_Tabs)) continue;
    ++seen;
    if (seen >= 6 && line.find("Phase") != std::string::npos) break;
    const Line_Numbers numbers = Numbers_Of(line);
    const auto& v = numbers.v;
    const auto& iv = numbers.iv;
    if (numbers.n < 5) {
      if (++short_lines > 3) {
        Fail(job, "In the Reflections File... (" + job.Fou_Name + ", line " +
                      std::to_string(line_number) + ")");
        break;
      }
      continue;
    }
    Fourier_Reflection r;
    r.Hkl = {Int_Column(iv, c[Col_H]), Int_Column(iv, c[Col_K]), Int_Column(iv, c[Col_L])};
    if (r.Hkl[0] == 0 && r.Hkl[1] == 0 && r.Hkl[2] == 0) break;
    // An index beyond the largest grid could never be mapped (and would
    // overflow the images of the index under the operators).
    if (std::abs(static_cast<long long>(r.Hkl[0])) > Max_Grid ||
        std::abs(static_cast<long long>(r.Hkl[1])) > Max_Grid ||
        std::abs(static_cast<long long>(r.Hkl[2])) > Max_Grid) {
      Fail(job, "In the Reflections File " + job.Fou_Name + ", line " + std::to_string(line_number) +
                    ": an index beyond " + std::to_string(Max_Grid));
      break;
    }
    r.Fo = Column(v, c[Col_Fo]);
    r.Fc = Column(v, c[Col_Fc]);
    r.Sigma = Column(v, c[Col_Sigma]);
    r.Phase = Column(v, c[Col_Phase]);
    r.A = Column(v, c[Col_A]);
    r.B = Column(v, c[Col_B]);
    if (c[Col_Fc] == 0 && (r.A != 0.0f || r.B != 0.0f)) r.Fc = std::sqrt(r.A * r.A + r.B * r.B);
    if (c[Col_Phase] == 0 && std::fabs(r.A) > 0.0f)
      r.Phase = static_cast<float>(std::atan2(static_cast<double>(r.B), static_cast<double>(r.A)) *
                                   (180.0 / 3.14159265358979323846));
    if (job.Use_Msf) {
      r.Phase = r.Fo < 0.0f ? 180.0f : 0.0f;
      r.Fo = std::fabs(r.Fo);
      r.Fc = r.Fo;
    }
    if (job.N_Refl >= Max_Reflections) {
      Message_Line("You have more than " + std::to_string(Max_Reflections) + " reflections",
                   Out_Unit);
      break;
    }
    r.S = ORBX_Hkl::Hkl_Length_Int(r.Hkl, job.Cell);
    r.Mult = ORBX_Hkl::Hkl_Multiplicity(r.Hkl, job.SpG, false);
    r.Weight = 1.0f;
    r.Phase = std::fmod(r.Phase + 3600.0f, 360.0f);
    // A phase below -3600 degrees is still below 0 here.
    if (r.Phase < 0.0f) {
      r.Phase += 360.0f;
      if (r.Phase >= 360.0f) r.Phase = 0.0f;
    }
    job.Refl.push_back(r);
    ++job.N_Refl;
  }
  File_Units::Close(Fou_Unit);
}

// The smallest power of two not below n and not below 8 (n above 2^20 as it is).
int Power_Of_Two_Grid(int n) {
  if (n > Max_Grid) return n;
  int p = 8;
  while (p < n) p *= 2;
  return p;
}

}  // namespace

void Read_Fourier_Reflections(Fourier_Job& job) {
  job.Run_Error = false;
  if (job.Got_Cell == 0) {
    Fail(job, "You must provide cell parameters");
    return;
  }
  if (job.Got_Spgr == 0) {
    Fail(job, "You must provide the symbol of the Space Group");
    return;
  }
  if (job.Files_Given == 2 || job.Files_Given == 3) {
    Read_Atoms_File(job);
    if (job.Run_Error) return;
  }
  for (int i = 0; i < job.Atoms.natoms; ++i) {
    ORBX_Atoms::Atom_Record& a = job.Atoms.atom[static_cast<std::size_t>(i)];
    a.mult = ORBX_Space_Groups::Site_Multiplicity(a.x, job.SpG);
    a.occ = ORBX_Space_Groups::Site_Occupancy_Factor(a.x, job.SpG);
  }
  if (job.Got_Four == 0) {
    Fail(job, "You need give the type of Fourier synthesis");
    return;
  }
  if (job.Use_Mem) return;
  if (job.Files_Given == 0 || job.Files_Given == 2) {
    Fail(job, "You must provide a Reflections File");
    return;
  }
  if (job.Got_Form == 0) job.Refl_Columns = {1, 2, 3, 4, 5, 0, 6, 0, 0};
  if (job.Refl_Columns[Col_H] == 0 || job.Refl_Columns[Col_K] == 0 ||
      job.Refl_Columns[Col_L] == 0) {
    File_Units::Close(Fou_Unit);
    Fail(job, "No defined HKL-index");
    return;
  }
  Read_Table(job);
  // A file of comments only, or one whose line ends are lone carriage
  // returns (read as one line), holds no reflection: no map of it.
  if (!job.Run_Error && job.N_Refl == 0) {
    Fail(job, "No reflection read from the Reflections File " + job.Fou_Name);
    return;
  }
  // Ranges of the rows held.
  job.Hkl_Min = {0, 0, 0};
  job.Hkl_Max = {0, 0, 0};
  float s_low = 0.0f, s_high = 0.0f;
  for (int i = 0; i < job.N_Refl; ++i) {
    const Fourier_Reflection& r = job.Refl[static_cast<std::size_t>(i)];
    for (int d = 0; d < 3; ++d) {
      job.Hkl_Min[d] = i == 0 ? r.Hkl[d] : std::min(job.Hkl_Min[d], r.Hkl[d]);
      job.Hkl_Max[d] = i == 0 ? r.Hkl[d] : std::max(job.Hkl_Max[d], r.Hkl[d]);
    }
    s_low = i == 0 ? r.S : std::min(s_low, r.S);
    s_high = i == 0 ? r.S : std::max(s_high, r.S);
  }
  if (job.N_Refl > 0) {
    // A limit that no "refl" line gave is that of the data.
    job.S_Min = job.S_Min_Given ? std::max(job.S_Min, s_low) : s_low;
    job.S_Max = job.S_Max_Given ? std::min(job.S_Max, s_high) : s_high;
  }
  // The grid: a point every 0.25 A, more when the indices need it.
  std::array<int, 3> automatic{};
  bool too_small = false;
  for (int d = 0; d < 3; ++d) {
    const int m = std::max(std::abs(job.Hkl_Min[d]), job.Hkl_Max[d]);
    const int n_cell = static_cast<int>(job.Cell.lengths[d] / 0.25f + 0.5f);
    automatic[d] = n_cell > 2 * m ? n_cell : 2 * m + 1;
    if (job.Got_Grid == 1 && 2 * m >= job.Grid[d]) too_small = true;
  }
  if (job.Got_Grid == 0) {
    job.Grid = automatic;
  } else if (too_small) {
    Message_Line("Modifying your Grid dimensions: Grid > 2 H max", Out_Unit);
    job.Grid = automatic;
  }
  for (int d = 0; d < 3; ++d) {
    job.Grid[d] = Power_Of_Two_Grid(job.Grid[d]);
    if (job.Grid[d] > Max_Grid) {
      Fail(job, "The grid needs more than 1048576 points along an axis: " +
                    std::to_string(job.Grid[d]));
      return;
    }
  }
}

}  // namespace Fourier_Run
