// Job information of a CFL file: title, patterns with their ranges in
// sin(theta)/lambda, Q and d, phase names and command lines.
#include <cmath>
#include <optional>

#include "orbx_structure_input_internal.h"
#include "text_math/format_io.h"
#include "text_math/kit_math.h"
#include "text_math/orbx_numerics.h"
#include "text_math/orbx_text.h"

namespace ORBX_Structure_Input {

using namespace Internal;

// Assigning a default-built record drops whatever vectors and counts an earlier file left in job,
// so one object can serve for file after file.
void Reset_Job_Info(Job_Info& job) { job = Job_Info{}; }

namespace {

using ORBX_Kit::Four_Pi;

// Q is 4 pi times sin(theta)/lambda, so both ends are scaled and keep their order: 0.5 becomes
// about 6.283.
Range Times_4Pi(const Range& stl) {
  return {static_cast<float>(Four_Pi * stl[0]), static_cast<float>(Four_Pi * stl[1])};
}

// d of a time of flight t: the root of c2 d^2 + c1 d - t = 0.
float Tof_To_D(float t, float c1, float c2) {
  // Without a quadratic term the equation is linear, and the formula below would divide by zero.
  // With t = 5000 and c1 = 1000 the result is d = 5.
  if (std::fabs(c2) <= 1.0e-20f) return t / c1;
  const float root = std::sqrt(c1 * c1 + 4.0f * c2 * t);
  float d = (root - c1) / (2.0f * c2);
  // The root tried first is the one that tends to t / c1 as c2 shrinks: t = 1010, c1 = 1000, c2 =
  // 10 gives (1020 - 1000) / 20 = 1. The other root is taken only when that one is zero or
  // negative.
  if (d <= 0.0f) d = -(root + c1) / (2.0f * c2);
  return d;
}

// The meaning of f depends on kind, and each branch fills only the vectors that belong to its
// kind. The vectors must already have more than k entries. A kind that matches no branch keeps its
// name and the zero ranges set by the caller.
void Fill_Pattern(Job_Info& job, std::size_t k, const std::string& kind, const float f[5]) {
  job.pattern_kind[k] = kind;
  if (kind == "XRAY_2THE" || kind == "NEUT_2THE" || kind == "XRAY_SXTA" || kind == "NEUT_SXTA") {
    // Missing numbers arrive as zeros. Without a second wavelength, l2 repeats l1 and the ratio is
    // 0, which leaves a single wavelength.
    const float l1 = f[0] <= 1.0e-6f ? 1.5405f : f[0];
    const float l2 = f[1] <= 1.0e-6f ? l1 : f[1];
    const float ratio = f[1] <= 1.0e-6f ? 0.0f : f[2];
    const float t_low = f[3];
    // An upper limit that does not exceed the lower one is taken as 120 degrees, so limits of 10
    // and 0 give 10 to 120.
    const float t_high = f[3] >= f[4] ? 120.0f : f[4];
    job.wavelengths[k] = {l1, l2};
    job.wavelength_ratio[k] = ratio;
    job.range_2theta[k] = {t_low, t_high};
    // The high end of the range is reached with the second wavelength.
    const float s_low = ORBX_Numerics::Sine_Degrees_sp(t_low / 2.0f) / l1;
    const float s_high = ORBX_Numerics::Sine_Degrees_sp(t_high / 2.0f) / l2;
    job.range_stl[k] = {s_low, s_high};
    job.range_q[k] = Times_4Pi(job.range_stl[k]);
    // As d = 0.5 / s, the ends change places: the high angle gives the smallest d. For 120 degrees
    // at 1.5405, s is about 0.562 and d about 0.889.
    job.range_d[k] = {0.5f / s_high, 0.5f / s_low};
  } else if (kind == "NEUT_TOF") {
    const float c1 = f[0] <= 1.0e-6f ? 1000.0f : f[0];
    const float c2 = f[1];
    const float t_low = f[2];
    // An upper time not above the lower one becomes twice the lower one's size: 3000 and 0 give
    // 3000 to 6000.
    const float t_high = f[2] >= f[3] ? 2.0f * std::fabs(f[2]) : f[3];
    job.dtt1[k] = c1;
    job.dtt2[k] = c2;
    job.range_tof[k] = {t_low, t_high};
    const float d_low = Tof_To_D(t_low, c1, c2);
    const float d_high = Tof_To_D(t_high, c1, c2);
    job.range_d[k] = {d_low, d_high};
    // The reciprocal turns the order round, so the largest d supplies the low end.
    job.range_stl[k] = {0.5f / d_high, 0.5f / d_low};
    job.range_q[k] = Times_4Pi(job.range_stl[k]);
  } else if (kind == "XRAY_ENER") {
    const float c = f[0] <= 1.0e-6f ? 12.4f : f[0];
    job.dtt1[k] = c;
    job.dtt2[k] = 0.0f;
    job.range_energy[k] = {f[2], f[3]};
    // The stored energies stay as read. The replacements serve only the derived ranges, where a
    // zero limit would be a divisor.
    const float e_low = f[2] <= 1.0e-5f ? 0.01f : f[2];
    const float e_high = f[3] <= 1.0e-5f ? 2.0f : f[3];
    // Here d = c / E, so the high energy gives the small d: c = 12.4 and E = 2 give d = 6.2.
    job.range_d[k] = {c / e_high, c / e_low};
    job.range_stl[k] = {0.5f * e_low / c, 0.5f * e_high / c};
    job.range_q[k] = Times_4Pi(job.range_stl[k]);
  }
}

}  // namespace

// Works in two passes: the first notes the line numbers of the repeated keywords, the second reads
// them once the vectors have their sizes. Line numbers are 1-based and last is limited to the
// lines present.
void Cfl_Get_Job_Info(Lines lines, int first, int last, Job_Info& job) {
  Reset_Job_Info(job);
  ORBX_Text::Reset_Format_Reader(first);
  job.title = " General Job: Orbelix";
  job.pattern_count = 1;
  std::vector<int> phase_lines, command_lines, pattern_lines;
  last = std::min<int>(last, static_cast<int>(lines.size()));
  auto prepared = [&](int i) { return Cut(Upper(Trim_Left(Line(lines, i))), Job_Title_Width); };
  for (int i = std::max(first, 1); i <= last; ++i) {
    const std::string l = prepared(i);
    if (l.rfind("TITLE", 0) == 0) {
      // The text starts after "TITLE " and comes from the upper-cased copy of the line, so the
      // title is stored in capitals.
      job.title = Columns(l, 7, Job_Title_Width);
    } else if (l.rfind("NPATT", 0) == 0) {
      // The count of PATT_ lines replaces it below, so a value that no int
      // holds is only an unreadable count, not a reason to refuse the file.
      const std::vector<float> v = Numbers(Columns(l, 7, Job_Title_Width), 2);
      const std::optional<int> n = v.empty() ? 1 : ORBX_Numerics::Truncated_Int(v[0]);
      job.pattern_count = n.value_or(1);
    } else if (l.rfind("PHASE_", 0) == 0) {
      phase_lines.push_back(i);
    } else if (l.rfind("CMDL", 0) == 0) {
      command_lines.push_back(i);
    } else if (l.rfind("PATT_", 0) == 0) {
      pattern_lines.push_back(i);
    }
  }
  // At least one phase and one pattern exist, so entry 0 is there for the defaults further down.
  job.phase_count = std::max<int>(1, static_cast<int>(phase_lines.size()));
  job.command_count = static_cast<int>(command_lines.size());
  job.pattern_count = std::max<int>(1, static_cast<int>(pattern_lines.size()));
  const std::size_t np = static_cast<std::size_t>(job.pattern_count);
  job.pattern_kind.assign(np, std::string());
  // Every range gets an entry per pattern whatever its kind, so Fill_Pattern can index any of them
  // and the ones it leaves alone read as zero.
  for (auto* v : {&job.range_stl, &job.range_q, &job.range_d, &job.range_2theta, &job.range_energy,
                  &job.range_tof, &job.wavelengths}) {
    v->assign(np, Range{});
  }
  job.wavelength_ratio.assign(np, 0.0f);
  job.dtt1.assign(np, 0.0f);
  job.dtt2.assign(np, 0.0f);
  job.phase_name.assign(static_cast<std::size_t>(job.phase_count), std::string());
  job.command_line.assign(command_lines.size(), std::string());
  if (pattern_lines.empty()) {
    const float f[5] = {1.5405f, 0.0f, 0.0f, 0.0f, 120.0f};
    Fill_Pattern(job, 0, "XRAY_2THE", f);
  } else {
    for (std::size_t k = 0; k < pattern_lines.size(); ++k) {
      // Column 8 is where the kind starts in a line such as "PATT_1 XRAY_2THE".
      std::string text = Columns(prepared(pattern_lines[k]), 8, Job_Title_Width);
      std::string format;
      ORBX_Text::FindFMT(0, text, "9fffff", format);
      if (ORBX_Text::Format_Error_Code != 0) return;  // the reader's messages say why
      std::string kind;
      float f[5] = {};
      // Leaving here keeps this pattern and those after it blank, and the phase names and command
      // lines as well, since they are filled last.
      if (Format_IO::Read(text, format, kind, f[0], f[1], f[2], f[3], f[4]) > 0) return;
      Fill_Pattern(job, k, Cut(kind, 9), f);
    }
  }
  if (phase_lines.empty()) {
    job.phase_name[0] = job.title;
  } else {
    for (std::size_t k = 0; k < phase_lines.size(); ++k) {
      // Taken from the line itself, not from the upper-cased copy, so that names keep their letter
      // case.
      job.phase_name[k] = Columns(Trim_Left(Line(lines, phase_lines[k])), 8, 120);
    }
  }
  for (std::size_t k = 0; k < command_lines.size(); ++k) {
    job.command_line[k] = Columns(Trim_Left(Line(lines, command_lines[k])), 8, 120);
  }
}

}  // namespace ORBX_Structure_Input
