// Profiles: the peak shapes, widths, broadening and shifts of the cycles,
// the background, the ordering of the reflections that reach each point,
// and the calculated value, derivatives and normal-equation terms of one
// point of a constant-wavelength pattern.
//
//   Profile_Value ... Pv_To_Voigt_Widths   peak shapes and TCH relations
//   STRAIN, Size_Broadening, Peak_Shift    hkl-dependent broadening and shift
//   Peak_Parameters                        one reflection of a cycle
//   Order_Contributing_Reflections         KR of every point
//   Tabulate_Background, Background_At_Point, Fourier_Filter_Driver,
//   Write_Phase_Contributions              the background and the .sub files
//   Profile_Sum                            one point of a cycle
//
// Conventions
// - Single precision, angles in degrees unless a comment says radians.
// - Patterns, phases, reflections, points and refined-parameter numbers
//   count from 1.  Refined quantities' derivatives are written to DERIV at
//   the slot's refined-parameter number, times the multiplier of its code
//   (Phase_Codes, GLB_Code, Atom_Codes after decoding), as the shift of the
//   parameter is applied.
// - The working state of a cycle (the profile work record, the first and
//   last reflection of the current point, the interval of an interpolated
//   background, the negative-width flags) lives in a Cycle_State that the
//   cycle loop owns and passes down.
// - The numerical routines take the records they read as a const
//   Data_Model::Pattern_Calculation (records in), and write only what they
//   return, their Cycle_State and the arrays that record passes them (the
//   pattern's columns, the derivative vector, the normal equations): two
//   patterns may be computed at once, each with its own state and outputs.
//   The forms that take pattern numbers (Phase_Metric, Background_At_Point)
//   are for the set-up, the outputs and the front ends, which reach the
//   records through their accessor.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/data_model/calculation_records.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/pattern_calculation.h"
#include "engine/reflection_terms/reflection_terms.h"
#include "engine/structure_factors/structure_factors.h"

namespace Profiles {

using Data_Model::Pattern_Calculation;
using Data_Model::Real33;

// ---- peak shapes -------------------------------------------------------------------

// The profile of the current reflection at the current point, filled by the
// caller and read by Profile_Value, which writes the derivative outputs.
struct Profile_Work {
  int phase = 1;
  bool asym_on = false;
  int asym_mode = 0;   // passed to the asymmetric pseudo-Voigt (its sum form)
  // The reflection's axial divergence gives the plain pseudo-Voigt (profiles
  // 7 and 12, set by the peak parameters of the point stage).
  bool asym_collapsed = false;
  float delta = 0.0f;  // 2theta_i - 2theta_k
  float fwhm = 0.0f;   // H (the left width of profile 11)
  float fwhm_right = 0.0f;
  float dlog_factor = 0.0f;                       // F = -(1/f) df/dx of the unit shape f at x
  float weight_plus = 0.0f, weight_minus = 0.0f;  // w1, w2 of the triple pseudo-Voigt
  float offset = 0.0f;                            // B, its side-peak distance
  float asym_sl = 0.0f, asym_dl = 0.0f;
  float x_point = 0.0f, x_peak = 0.0f;
  // Derivatives of the asymmetric pseudo-Voigt (profiles 7, 12): by the
  // peak position, H, eta, S_L and D_L.
  float d_pos = 0.0f, d_fwhm = 0.0f, d_eta = 0.0f, d_sl = 0.0f, d_dl = 0.0f;
  std::array<float, 6> tof{};  // time-of-flight shape parameters, passed on unchanged
  // The shape of the reflection's phase at the point: eta (or the Pearson
  // VII exponent m), the right eta of profile 11, the Pearson VII constants.
  Data_Model::Profile_Shape_State shape{};
};

// Omega of profile `nprof` (0..13) at x = (delta/H)^2 of pattern c.p,
// with the shape of work.shape; sets work.dlog_factor (0 for profiles 7,
// 12, 9, 10, 13).  A profile number outside 0..13 stops the program.
float Profile_Value(const Pattern_Calculation& c, int nprof, float x, Profile_Work& work,
                    float x_point);

// The derivative of the triple pseudo-Voigt by eta (1), w1 (2), w2 (3) or B
// (4); any other selector returns `result` unchanged.
float Triple_Pv_Derivative(int selector, const Profile_Work& work, float result);
// Fa = 2z exp(-z^2), Fb = Fa (4z^2 - 3).
void Asymmetry_Functions(float z, float& fa, float& fb);
// The Pearson VII constants of a shape from m = ETA_SHAPE; m < 0.6 stops
// the program.
void Pearson_Vii_Constants(Data_Model::Profile_Shape_State& shape);
// TCH total width and mixing.
void Tch_Eta(float hg, float hl, float& h, float& eta);
void Tch_Fwhm(float hg, float hl, float h, float& dh_dhg, float& dh_dhl, float& deta_dhg,
              float& deta_dhl);
// Mode 0: h, q = hl/h and eta; mode 1: the two width derivatives for h;
// mode 2: d eta/dq at q.
void Tch_Width_Terms(int mode, float hg, float hl, float& h, float& q, float* eta, float* dh_dhg,
                     float* dh_dhl, float* deta_dq);
float Pv_Value(float eta, float x);
float Pv_Slope(float eta, float x);
float Pv_Eta_Derivative(float x);
float Pv_Unit_Eta_Derivative(float x);
void Pv_To_Voigt_Widths(float h, float eta, float& hg, float& hl);

// ---- broadening and shifts ---------------------------------------------------------

// The reciprocal metric of a phase in a pattern (upper triangle: M11 = A,
// M22 = B, M33 = C, M23 = D, M13 = E, M12 = F).
Real33 Phase_Metric(const Pattern_Calculation& c, int phase);
Real33 Phase_Metric(int phase, int pattern);
using Model_Derivatives = std::array<float, 21>;

// Strain variance V_s of reflection `reflection` (real indices with the
// propagation vector), S2 = 1/d^2; derivatives by the strain slots.
void STRAIN(const Pattern_Calculation& c, int reflection, float h, float k, float l, int phase,
            float& vs, float s2, const Real33& metric, Model_Derivatives* d);
// Lorentzian size term Y_s; w the wavelength component.
void Size_Broadening(const Pattern_Calculation& c, int reflection, int w, float h, float k, float l,
                     int phase, float& ys, float s2, const Real33& metric, Model_Derivatives* d);
// hkl-dependent shift of the peak position; x the caller's abscissa term.
void Peak_Shift(const Pattern_Calculation& c, int reflection, int w, float h, float k, float l,
                int phase, float x, float& shift, float s2, const Real33& metric,
                Model_Derivatives* d);

// ---- reflections of a pattern --------------------------------------------------------

// The packed reflection code of IREFS, as the reflection set-up packs it.
using Reflection_Terms::Decode_Reflection;
using Reflection_Terms::Encode_Reflection;
using Reflection_Terms::Reflection_Code;
// A pattern of the run that the cycles compute: within NPAT and flagged in
// use (every pattern of a file of the single-pattern layout).  These two on
// the records R, without R on the process's.
bool Pattern_In_Use(Data_Model::Engine_Records& R, int pattern);
bool Pattern_In_Use(int pattern);
// Reflections of a pattern (the sum of its phases' counts).
int Pattern_Reflection_Count(Data_Model::Engine_Records& R, int pattern);
int Pattern_Reflection_Count(int pattern);

// One reflection's profile at one point: what the point stage, the Bragg
// R-factors and the contribution files share.
struct Reflection_Point {
  int phase = 0;
  float H = 0.0f;    // REFS(k, 1): the FWHM (the left width of profile 11)
  float HR = 0.0f;   // the right width of profile 11
  float Hs = 0.0f;   // the width of the point's side
  float N11 = 0.0f;  // the sum of the two half-areas of profile 11
  float two_theta = 0.0f, x_peak = 0.0f, delta = 0.0f, x = 0.0f;
  float A = 1.0f;  // asymmetry factor 1 - Sa (1e-4 when not positive)
  float fa = 0.0f, fb = 0.0f, dSa_dz = 0.0f;
  bool clamped = false;  // A was replaced by 1e-4
};

// What the profile of reflection k of pattern c.p is at every point: the
// work record of its shape, position and widths, and the point record's
// fields that do not depend on the point.  `valid` is false for a
// reflection of no phase.
struct Reflection_Constants {
  bool valid = false;
  bool split = false;  // profile 11: the right width on the right side
  Profile_Work work;
  Reflection_Point point;
  float tan_t = 0.0f, tan_2t = 0.0f;
  float window2 = 0.0f;                   // WDT^2
  std::array<float, 4> asy{};             // the phase's four asymmetry parameters
};

// The points of a chunk of the point stage (Normal_Block::Rows), and of
// the blocks its tables are laid out by (points 1..256 the first).
// A vector of the point stage's tables: new elements are left unwritten
// (default-initialised), since the stage's threads write every one of them
// anyway.  Zeroing fresh tables of a long pattern first, on the calling
// thread, took as long as a whole cycle's table pass on eight threads (and
// took the first touch of every page away from the threads).
template <class T>
struct Table_Allocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = Table_Allocator<U>;
  };
  Table_Allocator() = default;
  template <class U>
  Table_Allocator(const Table_Allocator<U>&) noexcept {}
  template <class U>
  void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};
template <class T>
using Point_Table = std::vector<T, Table_Allocator<T>>;

// Sizes a table whose every element is written anew after each sizing (the
// profile values of a point stage): a table that must grow past what it
// holds takes a fresh buffer, with an eighth to spare (the counts creep
// up from cycle to cycle as the widths refine), and keeps nothing of the
// old one.  Growing as a vector does copied the old values on the calling
// thread, and touched the new pages there first: a few milliseconds of a
// long pattern's first cycles on one thread while the others waited.
template <class Table>
void Resize_Rewritten(Table& table, std::size_t size) {
  if (size > table.capacity()) {
    table = Table(table.get_allocator());  // the old buffer freed before the new is taken
    table.reserve(size + size / 8);
  }
  table.resize(size);
}

inline constexpr std::size_t Normal_Block_Rows = 256;
inline std::size_t Point_Block(int i) {
  return static_cast<std::size_t>(i - 1) / Normal_Block_Rows;
}

// The profile of every reflection at every point of one pattern's last
// point stage, as the point sums used it: the profile value times the
// asymmetry factor of reflection k at point i is value[Index(i) + k -
// first[i]] for first[i] <= k <= last[i] (0 beyond the reflection's
// window); points the stage did not compute have no reflections.  The
// values go point after point; a point's offset counts from the first
// value of its block of points, so that each block is laid out apart.  The
// observed shares of the agreement factors read them here.
struct Point_Profiles {
  int pattern = 0;  // 0: none stored
  Point_Table<std::uint32_t> offset;  // by point, 1..NPTS (4 bytes: the stage reads it at every point)
  Point_Table<int> first, last;
  std::vector<std::size_t> block_value;  // by block of points: the index of its first value
  Point_Table<float> value;
  std::size_t Index(int i) const {
    return block_value[Point_Block(i)] + offset[static_cast<std::size_t>(i)];
  }
  // The value of reflection k at point i, and whether the stage computed it.
  bool Value(int i, int k, float& phi) const {
    const std::size_t s = static_cast<std::size_t>(i);
    if (s >= first.size() || first[s] == 0 || k < first[s] || k > last[s]) return false;
    phi = value[Index(i) + static_cast<std::size_t>(k - first[s])];
    return true;
  }
};

// The cycle's working state that the profile routines share.
struct Cycle_State {
  Profile_Work work;
  // First and last contributing reflection of the current point, per pattern.
  Data_Model::Slots<int, Data_Model::Pattern_Slots> first{}, last{};
  // The interval of an interpolated background reached by the previous
  // point, and that point's number, per pattern.
  Data_Model::Slots<int, Data_Model::Pattern_Slots> background_interval{};
  Data_Model::Slots<int, Data_Model::Pattern_Slots> previous_point{};
  // Negative-width flags of the pattern being computed (-1 when raised).
  int negative_gauss = 0, negative_lorentz = 0;
  Structure_Factors::Sf_Workspace sf;
  // What each refined parameter moves in the profile of a reflection of
  // each phase, for the pattern `groups_pattern` (built at its first point).
  int groups_pattern = 0;
  std::vector<std::vector<unsigned char>> groups;  // [phase][parameter number]
  // The refined terms 1..11 of a polynomial background of that pattern, in
  // order: the term, its parameter number and multiplier.
  struct Background_Term {
    int term, number;
    float multiplier;
  };
  std::vector<Background_Term> polynomial_terms;
  std::vector<int> nonzero;                        // scratch of the normal-equation update
  std::vector<float> weighted;
  // The derivative coefficients of each reflection that are not zero, with
  // their parameter numbers: the point stage reads them here, contiguous.
  // A term acts through the group of its number (`groups`) unless it names
  // its own: a parameter that moves both a satellite's intensity and its
  // position (a refined propagation vector) has a term of each.
  static constexpr unsigned char Group_Of_Number = 0xFF;
  struct Stored_Term {
    int number;
    float value;
    unsigned char group = Group_Of_Number;
    unsigned char Group(const std::vector<unsigned char>& of_number) const {
      return group != Group_Of_Number ? group : of_number[static_cast<std::size_t>(number)];
    }
  };
  std::vector<std::vector<Stored_Term>> stored_terms;
  // tan(theta), tan(2theta) and the strain width sqrt|V_s| of profile 7 of
  // each reflection, as Peak_Parameters left them for the point stage; with profile 7 the derivatives of the total width and of the mixing by
  // the Gaussian and Lorentzian widths (Tch_Fwhm), the same at every point.
  struct Stored_Angles {
    float tan_t = 0.0f, tan_2t = 0.0f, strain_width = 0.0f;
    float dh_dhg = 0.0f, dh_dhl = 0.0f, deta_dhg = 0.0f, deta_dhl = 0.0f;
  };
  // Both by reflection: stored_terms[k - 1], stored_angles[k - 1], and the
  // profile constants of reflection k, all written by Peak_Parameters.
  std::vector<Stored_Angles> stored_angles;
  std::vector<Reflection_Constants> constants;
  // The reflections of a pattern in an optimised calculation mode (1, 5,
  // 10..18: profiles 5, 7 and 12 alone), laid out for the point sums of
  // those modes by Point_Stage after the peak parameters: what each
  // reflection's profile needs at a point, and its stored terms with the
  // group each parameter acts through, one flat list.
  struct Fast_Term {
    int number;
    float value;
    unsigned char group;
  };
  struct Fast_Reflection {
    int phase = 0, nprof = 0;
    bool asym_on = false, asym_smooth = false, asym_sum = false;
    float x_peak = 0, H = 0, window2 = 0, eta = 0, sl = 0, dl = 0, tan_t = 0, tan_2t = 0;
    std::array<float, 4> asy{};
    float refs3 = 0, scale = 0, ff = 0, corr = 0, P33 = 0, HG = 0;
    Stored_Angles angles{};
    std::uint32_t term_begin = 0, term_end = 0;
  };
  struct Fast_Point_Table {
    int pattern = 0;  // 0: the pattern takes the general point sums
    // The pattern whose reflections' records the peak parameters of the
    // optimised modes wrote in this stage (0: none; the table is laid out
    // from the general constants).
    int peaks_pattern = 0;
    std::vector<Fast_Reflection> reflections;  // [k - 1]
    std::vector<Fast_Term> terms;
    // Bit g: some term acts through group g (the point sums work out no
    // factor that no term reads).
    std::uint64_t groups_used = ~std::uint64_t{0};
  };
  Fast_Point_Table fast;
  // The reflections of a pattern of the general point sums, laid out by
  // Point_Stage after the peak parameters: each reflection's stored terms
  // with the group each parameter acts through (those of a group that does
  // not enter the profile left out), and the constants of its intensity.
  struct General_Reflection {
    std::uint32_t term_begin = 0, term_end = 0;
    float refs3 = 0, HG = 0;
    float largest = 0;   // the largest |value| of its terms
    double ff_corr = 0;  // FF CORR, exact in a double
  };
  struct General_Point_Table {
    int pattern = 0;  // 0: none (Point_Value walks the stored terms)
    std::vector<General_Reflection> reflections;  // [k - 1]
    std::vector<Fast_Term> terms;
  };
  General_Point_Table general;
  // By pattern: what Point_Stage computed last.
  std::vector<Point_Profiles> profiles;
  // Point_Stage's tables of each pattern, kept from call to call: a cycle
  // does not allocate tables of the points anew, and a block of points
  // whose KR is that of the last call keeps its tables.  By block of
  // points: what it counted (its points that the stage computes and their
  // profile values, the last reflection they reach, its points outside the
  // excluded regions and of those the ones with reflections), the points
  // the stage computes (those of block b in order from Normal_Block_Rows
  // b) and their number in the blocks before (the total last).
  struct Stage_Block {
    std::size_t points = 0, values = 0;
    int last = 0;
    int used = 0, bragg = 0;
  };
  struct Stage_Table {
    bool valid = false;
    int maxreflt = 0;
    bool background_tabulated = false;
    Point_Table<Data_Model::KR_Code>
        kr;  // KR of points 1..NPTS (from [0]) the tables were made from
    std::vector<Stage_Block> blocks;
    Point_Table<int> points;
    std::vector<std::size_t> points_before;
  };
  std::vector<Stage_Table> stage_tables;  // by pattern
  // The normal-equation sums of the point stage's chunks.
  struct Chunk_Sums {
    std::vector<float> matrix, vector;
  };
  std::vector<Chunk_Sums> chunk_sums;
  // Of the pattern of the last Point_Stage: its points outside the
  // excluded regions, and those of them that reflections reach.
  int points_used = 0, points_bragg = 0;
  const Point_Profiles* Profiles_Of(int pattern) const {
    const std::size_t p = static_cast<std::size_t>(pattern);
    return p < profiles.size() && profiles[p].pattern == pattern ? &profiles[p] : nullptr;
  }
};

// The number of threads of the point stage: KESTRANO_THREADS when it holds
// a positive number, else the dimension file's Threads line, else the
// machine's processors.
int Point_Stage_Threads();

// body(from, to) for the items [from, to) of each fixed chunk of the point
// stage's size, on the point stage's threads, in no particular order: for
// work whose every item is written apart from the others (the adding of
// what the items give stays with the caller, in item order).
// Items of much work each (the reflections of a pattern) go in chunks of
// `chunk` items; each thread takes at least `per_thread` chunks (a short
// loop does not pay the start of more threads than its chunks can use: of
// the points, in chunks of Normal_Block_Rows, some sixteen thousand a
// thread, so that a pattern of some tens of thousands of points stays on
// the calling thread).
void For_Each_Chunk(std::size_t items,
                    const std::function<void(std::size_t from, std::size_t to)>& body,
                    std::size_t chunk = Normal_Block_Rows, std::size_t per_thread = 64);

// For_Each_Chunk over the points of a pattern, each thread first taking
// the chunks of a range of its own, the same from pass to pass (the
// points' columns stay in the caches of the thread that last had them),
// the threads' ranges in turn after.
void For_Each_Point_Chunk(std::size_t items,
                          const std::function<void(std::size_t from, std::size_t to)>& body,
                          std::size_t chunk = Normal_Block_Rows, std::size_t per_thread = 64);

// For_Each_Point_Chunk of light work (a few operations an item): on the
// threads only when there are enough chunks to pay for their start, else
// every chunk in order on this thread.
void For_Each_Light_Chunk(std::size_t items,
                          const std::function<void(std::size_t from, std::size_t to)>& body);

// Fills KR of every point of `pattern`, with the listings its flags ask
// for; stops on excessive overlap, on no reflections and on the invalid
// uses of the asymmetry and preferred-orientation parameters.
void Order_Contributing_Reflections(const Pattern_Calculation& c, int points);
void Order_Contributing_Reflections(int pattern, int points);

// Position, widths, intensity and derivative coefficients of reflection i.
void Peak_Parameters(const Pattern_Calculation& c, int i, Cycle_State& state);

// ---- background ------------------------------------------------------------------------

// BK of every point of a pattern whose background is tabulated.
void Tabulate_Background(const Pattern_Calculation& c);
float Background_At_Point(const Pattern_Calculation& c, int i);
float Background_At_Point(int i, int pattern);
// Background_At_Point of the points of one pattern, read point after
// point: the table itself (BK) unless the background comes from a file.
class Point_Background {
 public:
  explicit Point_Background(const Pattern_Calculation& c);
  float operator()(int i) const {
    return table_ ? table_[static_cast<std::size_t>(i - first_)] : Background_At_Point(c_, i);
  }

 private:
  const Pattern_Calculation& c_;
  const float* table_ = nullptr;  // BK(i) = table_[i - first_]
  int first_ = 1;
};
// Adds twice the Fourier-filtered residual to BK; `n` is passed on.
void Fourier_Filter_Driver(const Pattern_Calculation& c, int n);
void Fourier_Filter_Driver(int pattern, int n);
// The phase's contribution at every point, written to its ".sub" file;
// unless the pattern asks for the bare contribution, background[i - 1] is
// added at point i. The form with pattern numbers adds Background_At_Point.
void Write_Phase_Contributions(const Pattern_Calculation& c, int phase,
                               std::span<const float> background);
void Write_Phase_Contributions(int pattern, int phase);

// ---- what the agreement factors share with the point stage ------------------------------

// The run's listing (the unit of run-file kind 2).
int Listing_Unit();

// The point index of x: with a constant step int((x - Thmin)/Step + 1.5),
// else the bisection index in TXV of the pattern (of records R, or of the
// process's records).
int Point_Index(Data_Model::Engine_Records& R, int pattern, float x);
int Point_Index(int pattern, float x);
int Point_Index(const Pattern_Calculation& c, float x);
// The x values of a pattern (TXV, points 1..NPTS).
std::span<const float> Pattern_X(int pattern);

// What the pattern adds to the peak position REFS(k, 2) of a reflection of
// spacing d and profile nprof in a time-of-flight or energy pattern: the
// zero and the d^2 term of time of flight with the instrument's (nothing for
// the two-regime profile 10, whose REFS(2) is whole), the zero and the 1/d^2
// term of energy.
float Dispersive_Position_Offset(const Data_Model::Pattern_Record& pr, int nprof, float d);

// Sets the work record and the phase's shape (eta, Pearson VII exponent
// and constants, the triple pseudo-Voigt's side peaks) for reflection k of
// pattern p at x_point, with the reflection's tan(theta) and tan(2theta);
// false when the point lies beyond the window (x > WDT^2).
bool Reflection_Profile_At(const Pattern_Calculation& c, int k, float x_point, float tan_t,
                           float tan_2t, Profile_Work& work, Reflection_Point& r);

Reflection_Constants Reflection_Constants_Of(const Pattern_Calculation& c, int k, float tan_t,
                                             float tan_2t);
// Reflection_Profile_At from the reflection's constants: the same work
// record and point record.
bool Profile_At_Point(const Reflection_Constants& rc, float x_point, Profile_Work& work,
                      Reflection_Point& r);

// ---- one point -------------------------------------------------------------------------

// The point stage of one pattern in a cycle: every point outside the
// excluded regions in order, the peak parameters of each reflection worked
// out before the first point it reaches, then Profile_Sum at every point
// with reflections (and, with a tabulated background, at every point; the
// stage tabulates that background first, as Tabulate_Background does).
// `visit` (when given) is called after each of these points with its
// number and whether reflections reach it.
void Point_Stage(const Pattern_Calculation& c, Cycle_State& state,
                 const std::function<void(int point, bool with_reflections)>& visit = {});

// YC, DERIV and the point's normal-equation terms; b may be advanced.  The
// derivatives of the contributing reflections are those Peak_Parameters
// stored with the same state.
void Profile_Sum(const Pattern_Calculation& c, int& b, float x_b, Cycle_State& state);

// The normal-equation terms of a block of observations, summed apart from
// the equations they go to: each observation's weighted derivatives become
// a row of the block, and the block's rows are added by one rank-k update
// of the optimised BLAS (ssyrk, and sgemv for the right-hand side) when it
// is full and when it is added.
// The same observations in the same order give the same bits.
class Normal_Block {
 public:
  static constexpr int Rows = static_cast<int>(Normal_Block_Rows);
  // For derivatives d(1..n) held in d[0..n-1].
  explicit Normal_Block(int n);
  // One observation: RJAC(i, l) += d_i d_l w (i <= l) and VX(i) += r d_i w.
  void Add(std::span<const float> d, float r, float w);
  // The block's sums added to vx[0..n-1] and to the upper triangle of the
  // matrix rjac (RJAC(i, l) = rjac[(l - 1) ld + i - 1]); the block is then
  // empty.
  void Add_To(std::span<float> vx, std::span<float> rjac, int ld);
  // The block's sums exchanged with `matrix` (n x n) and `vector` (n), which
  // come in with zeros (or empty) and leave with the sums of the block's
  // observations; the block is then empty.  Add_Sums adds such sums as
  // Add_To does and leaves zeros.
  void Take_Sums(std::vector<float>& matrix, std::vector<float>& vector);
  static void Add_Sums(std::vector<float>& matrix, std::vector<float>& vector,
                       std::span<float> vx, std::span<float> rjac, int ld);

 private:
  void Flush();
  std::size_t n_;
  int m_ = 0;                 // rows held
  std::vector<float> rows_;   // Rows x n: sqrt(w) d of each observation of positive weight
  std::vector<float> matrix_; // n x n, leading dimension n
  std::vector<float> vector_; // n
  std::vector<float> residuals_;  // Rows: r sqrt(w) of each row
};

// One observation's terms of the normal equations c.rjac and c.vx: RJAC(i,
// l) += d_i d_l w over the upper triangle (i <= l) and VX(i) += r d_i w,
// for the derivatives d(1..N) held in d[0..N-1]; the two vectors are
// scratch.
void Add_Normal_Equation_Terms(const Pattern_Calculation& c, std::span<const float> d, float r,
                               float w, std::vector<int>& nonzero, std::vector<float>& weighted);

}  // namespace Profiles
