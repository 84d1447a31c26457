// Whole refinement runs, by stage: the set-up of the records, the
// least-squares cycles and the final outputs (agreement factors, weight
// fractions, the profile file, the parameter list).
//
//   Run/demo        the bundled simulated example (NaCl, Cu K-alpha 1 and 2,
//                   5001 points, 14 parameters) to convergence
//   Run/two_phase   NaCl and MgO over 20 000 points (2theta 10 - 109.995 by
//                   0.005 degrees), 16 parameters, exactly 10 cycles; the
//                   observed counts are Poisson deviates of the pattern
//                   calculated at the generating values of the two-phase
//                   example
//   Run/two_phase_whole/points:P/threads:T   the same example over P
//                   points (2theta 10 - 110 degrees), exactly 10 cycles,
//                   set-up, cycles and final outputs (the profile file
//                   among them) on T threads (KESTRANO_THREADS): the
//                   ratio of the threads:1 time to the threads:T time is
//                   the whole run's speed-up.  Five interleaved runs
//                   on 8 pinned cores of a machine at load 43-47 on 15
//                   cores (medians; threads got far less than a core
//                   each): 1455 / 1118 / 865 / 870 ms on 1 / 2 / 4 / 8
//                   threads (1.23x, 1.67x, 1.64x), against 1294 / 1275 /
//                   1346 / 1234 ms before the profile file and the final
//                   agreement went on the threads (1.03x, 1.02x, 1.07x).
//                   At load 11-14 (Threads_Ceiling 4.7x at 8 threads),
//                   five interleaved runs of each, medians: 1069 / 658 /
//                   440 / 406 ms (1.62x, 2.43x, 2.63x), the final outputs
//                   245 ms on 1 thread and 87 ms on 8, against 1027 / 689
//                   / 462 / 509 ms (final outputs 312 and 161 ms) before
//                   the observed shares went in pieces of their windows,
//                   the profile file's chunks into texts of their own
//                   written while later ones are made, and formatted
//                   fields appended in place; the cycles (293 ms of the
//                   406 on 8 threads) are what is left of the difference
//                   to the ceiling.  At load 5-6, pinned to 7 cores
//                   (Threads_Ceiling 5.4x at 8 threads), five
//                   interleaved runs of each, medians: 1174 / 657 / 445 /
//                   289 ms (1.79x, 2.64x, 4.06x), the cycles 873 ms on 1
//                   thread and 182 on 8 (Cycles/points:500000: 826 and
//                   173 ms), against 1245 / 723 / 453 / 354 ms (3.52x),
//                   cycles 901 and 251 ms (Cycles: 748 and 243 ms),
//                   before the observed shares of the Bragg factors of
//                   each cycle went on the threads for a long pattern of
//                   few reflections (a thread for every 64 reflections
//                   kept its few tens on one); the final outputs (some
//                   75 ms on 8 threads) and the set-up (20-30 ms, on one
//                   thread) are most of what is left.  Seven
//                   interleaved runs of each at load 3-5 (Threads_Ceiling
//                   5.2x), the background added to a long pattern's
//                   points without checked reads in the final outputs
//                   too: 883 / 257 ms on 1 / 8 threads (3.44x; cycles
//                   667 and 173 ms, Cycles 665 and 184 ms), against 969
//                   / 313 ms (3.10x; cycles 707 and 219, Cycles 691 and
//                   234 ms) before both.  The console program on the
//                   files of bench/whole_run_threads_same.sh (the reading
//                   of the data file included), eleven interleaved runs
//                   of each on 7 pinned cores at load 4-6
//                   (Threads_Ceiling 5.2x), medians: 1015 / 294 ms on 1 /
//                   8 threads (3.45x) with the counts parsed in batches
//                   on the threads and the set-up's background on them
//                   too, against 1073 / 314 ms (3.42x) before.  The
//                   outputs of such a run are the same on every number
//                   of threads: bench/whole_run_threads_same.sh
// Each iteration is a whole run; the counters setup_s, cycles_s and
// final_s give the wall time of each stage (mean per run), cycles the
// cycles of the last run.
//
// The cycles alone, by the number of points and of threads:
//   Cycles/points:P/threads:T   the two-phase example over P points (2theta
//                   10 - 110 degrees), exactly 10 cycles, the point stage
//                   on T threads (KESTRANO_THREADS); the counter
//                   ns_point_cycle is the cycles' wall time per point and
//                   cycle (the set-up is outside the time)
//   Threads_Ceiling/threads:T   the same threads on arithmetic alone: the
//                   speed-up the machine gives at T threads at the time
//                   of the run (see Run_Threads_Ceiling)
//   Gapped_Ceiling/points:P/threads:T/gap_us:G   Threads_Ceiling's passes
//                   of P points, each after G microseconds of the calling
//                   thread alone (see Run_Gapped_Ceiling)
//   Stream_Ceiling/threads:T    the same threads streaming columns of 2^22
//                   points: the speed-up the memory leaves such passes
//                   (see Run_Stream_Ceiling)
//
// The point stage of one cycle in the general and an optimised mode:
//   Point_Stage/two_phase/mode:M/threads:T   see Run_Point_Stage
//
// The same runs from their files, as the console program makes them:
//   Run/KestranoC_demo   the program itself on the bundled example (one
//                        process per run: start, reading, set-up, cycles,
//                        outputs, end)
//   Run/demo_files       Run_Refinement on the bundled example, in process
//   Run/two_phase_files  Run_Refinement on bench/data/nacl_mgo_20000.pcr and
//                        .dat (tools/refinement_examples/
//                        make_two_phase_bench_example.py), 10 cycles
// with the counters read_setup_s (reading of the control and data files
// and the set-up), cycles_s and final_s.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/final_output/final_output.h"
#include "engine/least_squares/least_squares.h"
#include "engine/profiles/profiles.h"
#include "reflections_patterns/orbx_peak_shapes.h"
#include "engine/run/front_end_state.h"
#include "engine/run_driver/run_driver.h"
#include "engine/run_services/message_sink.h"
#include "engine/tests/support/calculation_fixture.h"
#include "engine/tests/support/engine_test_support.h"
#include "engine/tests/support/simulated_examples.h"
#include "os/os.h"

namespace {

using Clock = std::chrono::steady_clock;
using Data_Model::Arrays;

double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

std::string Example(const char* name) {
  return std::string(ORBX_SOURCE_DIR) + "/refinement/engine/final_output/tests/data/" + name;
}

// The two-phase example on `points` points from 10 degrees by `step`:
// counts drawn about the pattern calculated at the generating values.
Engine_Test::Simulated_Pattern Two_Phase(int points, float step) {
  Engine_Test::Simulated_Pattern s =
      Engine_Test::Read_Simulated_Pattern(Example("simulated_nacl_mgo.txt"));
  s.x.clear();
  s.y.assign(static_cast<std::size_t>(points), 1.0f);
  Engine_Test::Build_Simulated_Example(s, 2, step);
  // Back to the generating values, then the calculated pattern.
  for (int ph = 1; ph <= 2; ++ph) {
    auto& v = Data_Model::Phase_Pattern(ph, 1).Phase_Values;
    const std::string k = std::to_string(ph);
    v[1] = static_cast<float>(s.values.at("scale" + k));
    const float a = static_cast<float>(s.values.at("a" + k));
    v[6] = v[7] = v[8] = 1.0f / (a * a);
    for (const auto& [slot, key] : {std::pair{3, "U"}, {4, "V"}, {5, "W"}, {15, "X"}, {16, "Y"}})
      v[slot] = static_cast<float>(s.values.at(key));
  }
  Data_Model::Pattern_Record& pr = Data_Model::Pattern(1);
  pr.GLB_Value[1] = static_cast<float>(s.values.at("zero"));
  pr.GLB_Value[14] = static_cast<float>(s.values.at("bck0"));
  pr.GLB_Value[15] = static_cast<float>(s.values.at("bck1"));
  pr.GLB_Value[16] = static_cast<float>(s.values.at("bck2"));
  Data_Model::Global().NCY = 1;
  Profiles::Order_Contributing_Reflections(1, pr.NPTS);
  const Data_Model::Pattern_Calculation calc = Data_Model::Run_Pattern_Calculation(1);
  Profiles::Tabulate_Background(calc);
  Profiles::Cycle_State state;
  Profiles::Point_Stage(calc, state);
  std::mt19937 rng(20261219);
  for (int i = 1; i <= pr.NPTS; ++i) {
    const double mean = Arrays().YC(i, 1) + Profiles::Background_At_Point(i, 1);
    s.y[static_cast<std::size_t>(i - 1)] =
        static_cast<float>(std::poisson_distribution<int>(std::max(mean, 1e-3))(rng));
  }
  return s;
}

// The run's files go to a directory of its own, removed afterwards.
class Run_Directory {
 public:
  Run_Directory()
      : previous_(std::filesystem::current_path()),
        path_(std::filesystem::temp_directory_path() /
              ("orbx_bench_run_" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path_);
    std::filesystem::current_path(path_);
  }
  ~Run_Directory() {
    std::filesystem::current_path(previous_);
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  Run_Directory(const Run_Directory&) = delete;
  Run_Directory& operator=(const Run_Directory&) = delete;

 private:
  std::filesystem::path previous_, path_;
};

// The mean wall time of each stage per run, and the cycles of the last run
// (counted in its messages).
void Stage_Counters(benchmark::State& st, const char* setup_name, double setup, double lsq,
                    double final) {
  const double runs = static_cast<double>(st.iterations());
  st.counters[setup_name] = setup / runs;
  st.counters["cycles_s"] = lsq / runs;
  st.counters["final_s"] = final / runs;
  int ran = 0;
  for (const std::string& l : Run_Services::Message_Sink::Lines())
    if (l.find(">>> CYCLE:") != std::string::npos) ++ran;
  st.counters["cycles"] = ran;
}

void Run(benchmark::State& st, const Engine_Test::Simulated_Pattern& s, int nphase, float step,
         int cycles) {
  Run_Services::Message_Sink::Set_Echo(false);
  Run_Directory directory;
  double setup = 0, lsq = 0, final = 0;
  for (auto _ : st) {
    Run_Services::Message_Sink::Clear();
    const auto t0 = Clock::now();
    Engine_Test::Build_Simulated_Example(s, nphase, step);
    if (cycles > 0) {
      Data_Model::Global().NCY = cycles;
      Data_Model::Global().Eps = 1e-9f;  // no convergence before the last cycle
    }
    Engine_Test::Unit_Capture listing(7), summary(8);
    const auto t1 = Clock::now();
    int abnormal = 0, n = Data_Model::Global().NREF_Count;
    Least_Squares::Lsq_Cycles(abnormal, n);
    const auto t2 = Clock::now();
    Final_Output::Final_Output(Data_Model::Records(), Data_Model::NPHT);
    const auto t3 = Clock::now();
    setup += Seconds(t0, t1);
    lsq += Seconds(t1, t2);
    final += Seconds(t2, t3);
    st.SetIterationTime(Seconds(t0, t3));
  }
  Stage_Counters(st, "setup_s", setup, lsq, final);
}

void Run_Demo(benchmark::State& st) {
  static const Engine_Test::Simulated_Pattern s =
      Engine_Test::Read_Simulated_Pattern(Example("simulated_nacl_noisy.txt"));
  Run(st, s, 1, 0.02f, 0);
}

void Run_Two_Phase(benchmark::State& st) {
  static const Engine_Test::Simulated_Pattern s = Two_Phase(20000, 0.005f);
  Run(st, s, 2, 0.005f, 10);
}

// The two-phase example over P points as a whole run on T threads.
void Run_Whole(benchmark::State& st) {
  const int points = static_cast<int>(st.range(0));
  const float step = 100.0f / static_cast<float>(points);
  const Engine_Test::Simulated_Pattern s = Two_Phase(points, step);
  const Engine_Test::Env_Setting count{"KESTRANO_THREADS", std::to_string(st.range(1))};
  Run(st, s, 2, step, 10);
}

void Run_Cycles(benchmark::State& st) {
  const int points = static_cast<int>(st.range(0));
  const std::string threads = std::to_string(st.range(1));
  const float step = 100.0f / static_cast<float>(points);
  const Engine_Test::Simulated_Pattern s = Two_Phase(points, step);
  Run_Services::Message_Sink::Set_Echo(false);
  Run_Directory directory;
  const Engine_Test::Env_Setting count{"KESTRANO_THREADS", threads};
  constexpr int Cycles = 10;
  double total = 0;
  for (auto _ : st) {
    Run_Services::Message_Sink::Clear();
    Engine_Test::Build_Simulated_Example(s, 2, step);
    Data_Model::Global().NCY = Cycles;
    Data_Model::Global().Eps = 1e-9f;  // no convergence before the last cycle
    Engine_Test::Unit_Capture listing(7), summary(8);
    int abnormal = 0, n = Data_Model::Global().NREF_Count;
    const auto t0 = Clock::now();
    Least_Squares::Lsq_Cycles(abnormal, n);
    const double t = Seconds(t0, Clock::now());
    total += t;
    st.SetIterationTime(t);
  }
  st.counters["ns_point_cycle"] =
      1e9 * total / static_cast<double>(st.iterations()) / (static_cast<double>(points) * Cycles);
}

// Each iteration one pass of `body` over the points in chunks on the point
// stage's threads after `before` (outside the time), the pass's wall time
// the iteration's; the counter ns_point is the wall time per point.
template <class Before, class Body>
void Timed_Chunked_Passes(benchmark::State& st, std::size_t points, std::size_t chunk,
                          const Before& before, const Body& body) {
  double total = 0;
  for (auto _ : st) {
    before();
    const auto t0 = Clock::now();
    Profiles::For_Each_Chunk(points, body, chunk);
    const double t = Seconds(t0, Clock::now());
    total += t;
    st.SetIterationTime(t);
  }
  st.counters["ns_point"] =
      1e9 * total / static_cast<double>(st.iterations()) / static_cast<double>(points);
}

// The passes of the ceilings below over `points` points, each after `gap`
// of work of the calling thread alone (outside the time).
void Ceiling_Passes(benchmark::State& st, std::size_t points, std::chrono::microseconds gap) {
  constexpr std::size_t Chunk = 256;
  // One result a chunk, on a cache line of its own.
  struct alignas(64) Chunk_Result {
    float sum = 0.0f;
  };
  std::vector<Chunk_Result> results((points + Chunk - 1) / Chunk);
  const auto alone = [gap] {
    if (gap.count() == 0) return;
    const auto until = Clock::now() + gap;
    float x = 1.0f;
    while (Clock::now() < until)
      for (int k = 0; k < 64; ++k) x = x * 0.999f + 1e-3f;
    benchmark::DoNotOptimize(x);
  };
  Timed_Chunked_Passes(st, points, Chunk, alone, [&](std::size_t from, std::size_t to) {
    float sum = 0.0f;
    for (std::size_t i = from; i < to; ++i) {
      const float x = 20.0f + 1e-5f * static_cast<float>(i);
      float d_pos = 0, d_fwhm = 0, d_eta = 0, omega = 0;
      ORBX_Peak_Shapes::Profile_Pseudo_Voigt(x, x - 0.05f, 0.4f, 0.1f, d_pos, d_fwhm, d_eta, omega);
      sum += omega + d_pos + d_fwhm + d_eta;
    }
    results[from / Chunk].sum = sum;
  });
  double check = 0;
  for (const Chunk_Result& r : results) check += r.sum;
  benchmark::DoNotOptimize(check);
}

// What this machine gives on T threads at the time of the run, beside the
// cycles: the point stage's threads (For_Each_Chunk, chunks of 256) on
// arithmetic alone, the pseudo-Voigt value and derivatives of 2^22 points
// held in registers, with no memory traffic and no ordered adding.  The
// ratio of its threads:1 and threads:8 times is the speed-up the cycles
// could reach at best on the same cores.
void Run_Threads_Ceiling(benchmark::State& st) {
  const Engine_Test::Env_Setting count{"KESTRANO_THREADS", std::to_string(st.range(0))};
  Ceiling_Passes(st, std::size_t{1} << 22, std::chrono::microseconds{0});
}

// Threads_Ceiling's passes shaped as a run's parallel stages are: P points
// a pass, each pass after G microseconds in which the calling thread works
// alone (the serial steps between a cycle's stages, in which the helpers
// have nothing to do and sleep).  On a virtual machine a processor that
// has slept is woken through the host: the ratio of its threads:1 and
// threads:8 times, against Threads_Ceiling's, is what the helpers' sleep
// between stages costs a run made of such stages.
void Run_Gapped_Ceiling(benchmark::State& st) {
  const Engine_Test::Env_Setting count{"KESTRANO_THREADS", std::to_string(st.range(1))};
  Ceiling_Passes(st, static_cast<std::size_t>(st.range(0)), std::chrono::microseconds{st.range(2)});
}

// The same threads on work that streams its columns: a pass over 2^22
// points reading three columns and writing a fourth (64 MiB, twice the
// last-level cache), as the cycles' passes over a long pattern's columns
// do.  Where the threads share the memory's bandwidth, its threads:1 /
// threads:8 ratio is below Threads_Ceiling's: it bounds what the passes of
// the cycles that stream their columns can reach.
void Run_Stream_Ceiling(benchmark::State& st) {
  const Engine_Test::Env_Setting count{"KESTRANO_THREADS", std::to_string(st.range(0))};
  constexpr std::size_t Points = std::size_t{1} << 22, Chunk = 256;
  std::vector<float> y(Points), variance(Points), background(Points), residual(Points);
  // Written first on the threads that read them (as the run's columns are).
  Profiles::For_Each_Chunk(
      Points,
      [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
          y[i] = 100.0f + static_cast<float>(i % 977);
          variance[i] = y[i];
          background[i] = 50.0f;
          residual[i] = 0.0f;
        }
      },
      Chunk);
  Timed_Chunked_Passes(st, Points, Chunk, [] {}, [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) residual[i] = (y[i] - background[i]) / variance[i];
  });
  benchmark::DoNotOptimize(residual.data());
}

// The point stage of one cycle of the two-phase example over 20 000 points
// (the peak parameters of every reflection, the point sums and the normal
// equations of 13 parameters) in the general calculation mode (0) and in
// the optimised mode M its phases take (15, PV_XRAYS: every phase of
// profile 7; 5, CM_XRAYS: nuclear X-ray phases of profile 5, 7 or 12), on
// T threads, the two one after the other in every iteration (a loaded
// machine slows both alike): the counters general_ms and fast_ms are
// their median times, ratio the median of the iterations' general/fast
// ratios, and yc_general, yc_fast the sums of the calculated patterns
// (equal).
void Run_Point_Stage(benchmark::State& st) {
  const int mode = static_cast<int>(st.range(0));
  const std::string threads = std::to_string(st.range(1));
  static const Engine_Test::Simulated_Pattern s = Two_Phase(20000, 0.005f);
  Run_Services::Message_Sink::Set_Echo(false);
  const Engine_Test::Env_Setting count{"KESTRANO_THREADS", threads};
  Engine_Test::Build_Simulated_Example(s, 2, 0.005f);
  Engine_Test::Unit_Capture listing(7), summary(8);
  Data_Model::Pattern_Record& pr = Data_Model::Pattern(1);
  Profiles::Order_Contributing_Reflections(1, pr.NPTS);
  const Data_Model::Pattern_Calculation calc = Data_Model::Run_Pattern_Calculation(1);
  Profiles::Tabulate_Background(calc);
  // Each mode's state kept from cycle to cycle, as the cycle loop keeps it.
  Profiles::Cycle_State general, fast;
  const auto stage = [&](int calc_mode, Profiles::Cycle_State& state, double& yc) {
    pr.Calc_Mode = calc_mode;
    const auto t0 = Clock::now();
    Profiles::Point_Stage(calc, state);
    const double t = Seconds(t0, Clock::now());
    yc = 0;
    for (int i = 1; i <= pr.NPTS; ++i) yc += Arrays().YC(i, 1);
    return t;
  };
  std::vector<double> tg, tf, ratio;
  double yc_general = 0, yc_fast = 0;
  for (auto _ : st) {
    const double a = stage(Data_Model::Calculation_Mode::General, general, yc_general);
    const double b = stage(mode, fast, yc_fast);
    tg.push_back(a), tf.push_back(b), ratio.push_back(a / b);
    st.SetIterationTime(a + b);
  }
  const auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
  };
  st.counters["general_ms"] = 1e3 * median(tg);
  st.counters["fast_ms"] = 1e3 * median(tf);
  st.counters["ratio"] = median(ratio);
  st.counters["yc_general"] = yc_general;
  st.counters["yc_fast"] = yc_fast;
}

// The starting files of a run copied into the run directory under `code`.
void Copy_Start(const std::string& directory, const std::string& code) {
  for (const char* ext : {".pcr", ".dat"})
    std::filesystem::copy_file(directory + "/" + code + ext, code + ext,
                               std::filesystem::copy_options::overwrite_existing);
}

void Run_From_Files(benchmark::State& st, const std::string& directory, const std::string& code) {
  Run_Services::Message_Sink::Set_Echo(false);
  Run_Directory run_directory;
  Clock::time_point t0, t1, t2, t3;
  Run_Driver::Run_Driver_Hooks().Stage_Done = [&](Run_Driver::Run_Stage stage) {
    const auto now = Clock::now();
    if (stage == Run_Driver::Run_Stage::Set_Up) t1 = now;
    if (stage == Run_Driver::Run_Stage::Cycles) t2 = now;
    if (stage == Run_Driver::Run_Stage::Final_Outputs) t3 = now;
  };
  double setup = 0, lsq = 0, final = 0;
  for (auto _ : st) {
    Copy_Start(directory, code);  // each run starts from the same control file
    Run_Services::Message_Sink::Clear();
    Run_Services::Front_End().pcr_code = code;
    Run_Services::Front_End().data_name[1] = code;
    Run_Services::Front_End().data_ext[1] = ".dat";
    t0 = Clock::now();
    Run_Driver::Run_Refinement();
    setup += Seconds(t0, t1);
    lsq += Seconds(t1, t2);
    final += Seconds(t2, t3);
    st.SetIterationTime(Seconds(t0, t3));
  }
  Run_Driver::Run_Driver_Hooks().Stage_Done = nullptr;
  Stage_Counters(st, "read_setup_s", setup, lsq, final);
}

const std::string Demo_Directory =
    std::string(ORBX_SOURCE_DIR) + "/refinement/console/examples/nacl";

void Run_Demo_Files(benchmark::State& st) { Run_From_Files(st, Demo_Directory, "nacl"); }

void Run_Two_Phase_Files(benchmark::State& st) {
  Run_From_Files(st, std::string(ORBX_SOURCE_DIR) + "/bench/data", "nacl_mgo_20000");
}

void Run_KestranoC_Demo(benchmark::State& st) {
  Run_Directory run_directory;
  int status = 0;
  for (auto _ : st) {
    Copy_Start(Demo_Directory, "nacl");
    const auto t0 = Clock::now();
    status = OS::Run_Program({KESTRANOC, "nacl", "nacl", "run"}, true);
    st.SetIterationTime(Seconds(t0, Clock::now()));
  }
  if (status != 0) st.SkipWithError("KestranoC did not end normally");
}

}  // namespace

BENCHMARK(Run_KestranoC_Demo)
    ->Name("Run/KestranoC_demo")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Run_Demo_Files)->Name("Run/demo_files")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Run_Two_Phase_Files)
    ->Name("Run/two_phase_files")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Run_Whole)
    ->Name("Run/two_phase_whole")
    ->ArgNames({"points", "threads"})
    ->Args({500000, 1})
    ->Args({500000, 2})
    ->Args({500000, 4})
    ->Args({500000, 8})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Run_Cycles)
    ->Name("Cycles")
    ->ArgNames({"points", "threads"})
    ->Args({20000, 1})
    ->Args({20000, 8})
    ->Args({100000, 1})
    ->Args({500000, 1})
    ->Args({500000, 8})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Run_Threads_Ceiling)
    ->Name("Threads_Ceiling")
    ->ArgNames({"threads"})
    ->Arg(1)
    ->Arg(8)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Run_Gapped_Ceiling)
    ->Name("Gapped_Ceiling")
    ->ArgNames({"points", "threads", "gap_us"})
    ->ArgsProduct({{1 << 22, 1 << 19}, {1, 8}, {300}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Run_Stream_Ceiling)
    ->Name("Stream_Ceiling")
    ->ArgNames({"threads"})
    ->Arg(1)
    ->Arg(8)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Run_Point_Stage)
    ->Name("Point_Stage/two_phase")
    ->ArgNames({"mode", "threads"})
    ->Args({Data_Model::Calculation_Mode::Pseudo_Voigt_Offset + Data_Model::Calculation_Mode::Xrays, 1})
    ->Args({Data_Model::Calculation_Mode::Pseudo_Voigt_Offset + Data_Model::Calculation_Mode::Xrays, 4})
    ->Args({Data_Model::Calculation_Mode::Xrays, 1})
    ->Args({Data_Model::Calculation_Mode::Xrays, 4})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Run_Demo)->Name("Run/demo")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Run_Two_Phase)->Name("Run/two_phase")->UseManualTime()->Unit(benchmark::kMillisecond);
