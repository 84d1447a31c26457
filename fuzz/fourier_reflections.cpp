// The Fourier program's reflection file, read with the default columns,
// with user coefficients and as magnetic structure factors, after a fixed
// control file; the table, the limits and the grid are then checked.
//
// The control files are read once per process (their stage is the same
// for every input and has a target of its own): each input is read into
// the job as its control file left it, with the reflection file open on
// its unit as the control file's "File fou" line opens it and the listing
// open on /dev/null; what the reflection stage writes in the job is set
// back first.  A new job for each input (800 atom records made), its
// control file read again and its listing written took nine tenths of an
// input's time, and a copy of the prepared job most of the rest.  The
// corpus replay reads every input into a whole copy of the prepared job
// too, which must give the same reading.
#include <cstdlib>
#include <fstream>
#include <vector>

#include "fourier_fuzz.h"

namespace {

const char* const Controls[] = {
    " Cell 7.5 9.2 8.1 90 104.6 90\n Spgr P 1 21/c 1\n Fourier fobs\n File fou\n",
    " Cell 5 5 5 90 90 90\n Spgr F m -3 m\n Fourier aabb\n File fou\n Form h k l fo a b\n",
    (" Cell 9.4 9.4 6.9 90 90 120\n Spgr P 63/m\n Fourier fobs msf\n File fou\n Grid 16 16 16\n"
     " Refl sran 0.1 0.6\n")};
constexpr std::size_t Ways = std::size(Controls);
const std::size_t Way_Numbers[Ways] = {0, 1, 2};

// The jobs as the control files leave them, read in the process's own
// directory on an empty reflection file.
const std::vector<Fourier_Run::Fourier_Job>& Prepared_Jobs() {
  static const std::vector<Fourier_Run::Fourier_Job> jobs = [] {
    Fourier_Fuzz::Enter_Directory("fourier_reflections");
    std::ofstream("abc.fou").flush();
    std::vector<Fourier_Run::Fourier_Job> j;
    for (const char* control : Controls) {
      std::ofstream("abc.inp") << control;
      j.push_back(Fourier_Fuzz::Run(Fourier_Fuzz::Up_To::Control_File));
      if (j.back().Run_Error) std::abort();
    }
    File_Units::Open(Fourier_Run::Out_Unit, "/dev/null",
                     {File_Units::Status::Old, File_Units::Action::Write});
    return j;
  }();
  return jobs;
}

// What Read_Fourier_Reflections writes in a job (with no atoms and no
// atom file, as here), set back to the prepared job's.
void Set_Back(Fourier_Run::Fourier_Job& job, const Fourier_Run::Fourier_Job& prepared) {
  job.Run_Error = prepared.Run_Error;
  job.Refl_Columns = prepared.Refl_Columns;
  job.N_Refl = prepared.N_Refl;
  job.Refl.clear();
  job.Hkl_Min = prepared.Hkl_Min;
  job.Hkl_Max = prepared.Hkl_Max;
  job.S_Min = prepared.S_Min;
  job.S_Max = prepared.S_Max;
  job.Grid = prepared.Grid;
}

void Read(Fourier_Run::Fourier_Job& job) {
  if (File_Units::Open(Fourier_Run::Fou_Unit, job.Fou_Name,
                       {File_Units::Status::Old, File_Units::Action::Read}) != 0)
    std::abort();
  Fourier_Run::Read_Fourier_Reflections(job);
  if (File_Units::Is_Connected(Fourier_Run::Fou_Unit)) File_Units::Close(Fourier_Run::Fou_Unit);
}

void Check(const Fourier_Run::Fourier_Job& job) {
  if (job.N_Refl != static_cast<int>(job.Refl.size()) || job.N_Refl > Fourier_Run::Max_Reflections)
    std::abort();
  for (const auto& r : job.Refl)
    if (!(r.Phase >= 0.0f && r.Phase < 360.0f) && r.Phase == r.Phase) std::abort();
  if (!job.Run_Error)
    for (int g : job.Grid)
      if (g < 8 || g > Fourier_Run::Max_Grid || (g & (g - 1)) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<Fourier_Run::Fourier_Job>& prepared = Prepared_Jobs();
  static std::vector<Fourier_Run::Fourier_Job> work = prepared;
  Fourier_Fuzz::Write_Input("abc.fou", data, size);
  Fuzz_Support::For_Ways(size, Way_Numbers, [&](std::size_t way) {
    Fourier_Run::Fourier_Job& job = work[way];
    Set_Back(job, prepared[way]);
    Read(job);
    Check(job);
    if (&Orbx_Fuzz_Replay_Every_Way != nullptr) {
      Fourier_Run::Fourier_Job whole = prepared[way];
      Read(whole);
      if (whole.Run_Error != job.Run_Error || whole.N_Refl != job.N_Refl || whole.Grid != job.Grid ||
          whole.S_Min != job.S_Min || whole.S_Max != job.S_Max || whole.Hkl_Min != job.Hkl_Min ||
          whole.Hkl_Max != job.Hkl_Max || whole.Refl_Columns != job.Refl_Columns)
        std::abort();
    }
  });
  return 0;
}
