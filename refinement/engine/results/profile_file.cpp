// The profile file in its three layouts.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/profiles/profiles.h"
#include "engine/results/pattern_files.h"
#include "engine/run_services/run_files.h"
#include "engine_pattern_files_internal.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/kit_math.h"
#include "text_math/kit_text.h"

namespace Pattern_Files {

namespace {

using Data_Model::Arrays;
constexpr char Tab[] = "\t";
// Slots of a phase's own zero and position shifts in a pattern.
constexpr int Zero_Ph_Slot = 95, SyCos_Ph_Slot = 96, SySin_Ph_Slot = 97;

int Unit() { return Run_Services::Run_File_Unit(11); }
// The lines go to the unit of run-file kind 11, or, while a caller writes
// another file in one of these layouts, to its list (set for that call only).
std::vector<std::string>* Line_Sink = nullptr;
void Line(const std::string& text) {
  if (Line_Sink != nullptr) Line_Sink->push_back(text);
  else File_Units::Write_Line(Unit(), text);
}

// Blocks of lines each ended by '\n', in one write.
void Lines(std::span<const std::string_view> blocks) {
  if (Line_Sink == nullptr) {
    File_Units::Write_Lines(Unit(), blocks);
    return;
  }
  for (const std::string_view block : blocks)
    for (std::size_t from = 0, end; from < block.size(); from = end + 1) {
      end = block.find('\n', from);
      Line_Sink->emplace_back(block.substr(from, end - from));
    }
}

// The lines of items [0, n) by line(text, i), made in fixed chunks on the
// point stage's threads and written in their order: the same bytes for
// every number of threads.  Each chunk is made in a text of its own (the
// threads share no cache line while they append), and the calling thread
// writes the finished chunks at the front between its own, so that the
// writing overlaps the making and a written chunk's text is freed soon.
// The finished chunks go in one write once they hold Write_Bytes (or at
// the end): the system takes a long write into the file's pages in larger
// pieces, at about two thirds of the cost of a write for each chunk.
template <class Make>
void Chunked_Lines(int n, const Make& line) {
  constexpr std::size_t Chunk = 2048, Write_Bytes = std::size_t{1} << 20;
  const std::size_t items = static_cast<std::size_t>(std::max(n, 0));
  const std::size_t chunks = (items + Chunk - 1) / Chunk;
  std::vector<std::string> blocks(chunks);
  const std::unique_ptr<std::atomic<bool>[]> done(new std::atomic<bool>[chunks]);
  for (std::size_t k = 0; k < chunks; ++k) done[k].store(false, std::memory_order_relaxed);
  std::size_t written = 0, ready = 0, ready_bytes = 0;
  std::vector<std::string_view> batch;
  const auto write_done = [&](bool last) {
    for (; ready < chunks && done[ready].load(std::memory_order_acquire); ++ready)
      ready_bytes += blocks[ready].size();
    if (ready == written || (!last && ready_bytes < Write_Bytes)) return;
    batch.assign(blocks.begin() + static_cast<std::ptrdiff_t>(written),
                 blocks.begin() + static_cast<std::ptrdiff_t>(ready));
    Lines(batch);
    for (; written < ready; ++written) std::string().swap(blocks[written]);
    ready_bytes = 0;
  };
  const std::thread::id caller = std::this_thread::get_id();
  Profiles::For_Each_Chunk(
      items,
      [&](std::size_t from, std::size_t to) {
        std::string text;
        text.reserve((to - from) * 64);
        for (std::size_t i = from; i < to; ++i) {
          line(text, static_cast<int>(i) + 1);
          text += '\n';
        }
        blocks[from / Chunk] = std::move(text);
        done[from / Chunk].store(true, std::memory_order_release);
        if (std::this_thread::get_id() == caller) write_done(false);
      },
      Chunk, 2);
  write_done(true);
}

// The control file's title (a leading "COMM" dropped) and the cell and
// space group of phase 1.
std::string Title_Line(Data_Model::Engine_Records& R) {
  std::string title = Data_Model::Global(R).Title;
  if (title.rfind("COMM", 0) == 0) title.erase(0, 4);
  const Data_Model::Phase_Record& ph = Data_Model::Phase(R, 1);
  const auto& c = ph.Phase_Cell;
  std::string symbol = ph.SG_Symbol;
  symbol.resize(Data_Model::Phase_Record::SG_Symbol_Width, ' ');
  const std::string cell =
      Format_IO::Write("(a,3f10.5,3f10.4,a)", "  CELL: ", c.lengths[0], c.lengths[1], c.lengths[2],
                       c.angles[0], c.angles[1], c.angles[2], "   SPGR: " + symbol);
  return std::string(ORBX_Kit::Trim_Right(title)) + "  " + std::string(ORBX_Kit::Trim_Right(cell));
}

// Zero and the two position terms of the header line: Zero, SyCos, SySin
// for 2theta, else Zero, Dtt1, Dtt2 (the resolution file's zero is part
// of the pattern's refined zero here).
std::array<float, 3> Header_Terms(const Data_Model::Pattern_Record& pr) {
  return {pr.GLB_Value[Data_Model::Global_Slot::Zero], pr.GLB_Value[Data_Model::Global_Slot::SyCos],
          pr.GLB_Value[Data_Model::Global_Slot::SySin]};
}

struct Counts {
  std::vector<int> nref, nvk;
};
Counts Phase_Counts(Data_Model::Engine_Records& R, int p) {
  Counts c;
  for (int i = 1; i <= Data_Model::Global(R).NPHASE; ++i) {
    c.nref.push_back(Data_Model::Phase_Pattern(R, i, p).Reflection_Counts);
    c.nvk.push_back(Data_Model::Phase(R, i).Nvk);
  }
  return c;
}

// The phase-count line(s): eight phases on the first line when there are
// more than eight.
void Count_Lines(const Counts& c, const char* width, bool with_excluded, int nexcrg) {
  const std::size_t n = c.nref.size();
  const std::string fmt = std::string("(17") + width + ")";
  const auto line = [&](std::size_t from, std::size_t to, bool last) {
    std::vector<int> v(c.nref.begin() + from, c.nref.begin() + to);
    v.insert(v.end(), c.nvk.begin() + from, c.nvk.begin() + to);
    if (last && with_excluded) v.push_back(nexcrg);
    for (const std::string& r : Format_IO::Write_Records(fmt, v)) Line(r);
  };
  if (n <= 8) {
    line(0, n, true);
  } else {
    line(0, 8, false);
    line(8, n, true);
  }
}

void Vector_Lines(Data_Model::Engine_Records& R) {
  for (int i = 1; i <= Data_Model::Global(R).NPHASE; ++i) {
    Data_Model::Phase_Record& ph = Data_Model::Phase(R, i);
    for (int n = 1; n <= std::min(ph.Nvk, Data_Model::N_EQ); ++n)
      Line(Format_IO::Write("(3f10.5)", ph.Kvec_Values(n, 1), ph.Kvec_Values(n, 2),
                            ph.Kvec_Values(n, 3)));
  }
}

}  // namespace

float Internal::Shown_Position(Data_Model::Engine_Records& R, int p, int j, bool with_energy_zero) {
  const Data_Model::Pattern_Record& pr = Data_Model::Pattern(R, p);
  const float x = Arrays().REFS(j, 2, p), d = Arrays().REFS(j, 4, p);
  const int phase = Profiles::Decode_Reflection(Arrays().IREFS(j, p)).phase;
  if (pr.IXUNIT == Data_Model::X_Unit::Two_Theta) {
    const auto& v = Data_Model::Phase_Pattern(R, phase, p).Phase_Values;
    const float rad = x / ORBX_Kit::Radians_To_Degrees_sp;
    const float f = pr.Job_Ilo_Flag ? std::cos(rad) : std::cos(0.5f * rad);
    return x + pr.GLB_Value[Data_Model::Global_Slot::Zero] + v[Zero_Ph_Slot] +
           (pr.GLB_Value[Data_Model::Global_Slot::SyCos] + v[SyCos_Ph_Slot]) * f +
           (pr.GLB_Value[Data_Model::Global_Slot::SySin] + v[SySin_Ph_Slot]) * std::sin(rad);
  }
  if (pr.IXUNIT == Data_Model::X_Unit::Time_Of_Flight)
    return x +
           Profiles::Dispersive_Position_Offset(pr, Data_Model::Phase_Pattern(R, phase, p).Npr, d);
  if (pr.IXUNIT == Data_Model::X_Unit::Energy)
    return x + (with_energy_zero ? pr.GLB_Value[Data_Model::Global_Slot::Zero] : 0.0f) +
           pr.GLB_Value[Data_Model::Global_Slot::Dtt2] / (d * d);
  return x;
}

float Prf_Scale(float ymax) {
  // Exact powers of ten, so that a scaled maximum of 2.5e5 is 2.5e5.
  int k = 0;
  while (k < 30 && static_cast<double>(ymax) * std::pow(10.0, -k) >= 1.0e6) ++k;
  return static_cast<float>(std::pow(10.0, -k));
}

int Intensity_Decimals(float ymax) {
  if (ymax < 100.0f) return 4;
  if (ymax < 1000.0f) return 3;
  if (ymax < 1.0e4f) return 2;
  if (ymax < 1.0e5f) return 1;
  return 0;
}

void Write_Prf_File(Data_Model::Engine_Records& R, int p, int n_reflections, int n_vectors,
                    float bg_min, float ymax) {
  Data_Model::Pattern_Record& pr = Data_Model::Pattern(R, p);
  if (pr.PL_PRF != Data_Model::Profile_File::Tabbed &&
      pr.PL_PRF != Data_Model::Profile_File::Tabbed_Reflections)
    return;
  const int npts = pr.NPTS;
  if (n_reflections > npts && pr.PL_PRF == Data_Model::Profile_File::Tabbed_Reflections)
    pr.PL_PRF = Data_Model::Profile_File::Tabbed;
  const bool minus = pr.PL_PRF == Data_Model::Profile_File::Tabbed_Reflections;
  const Data_Model::Dynamic_Arrays& A = Arrays();
  const float b = Prf_Scale(ymax), top = ymax * b;
  const int d = Intensity_Decimals(top);
  const int tick = static_cast<int>(top / 16.0f);
  const std::string f8 = "f8." + std::to_string(d);
  const std::string profile_fmt = "(f12.4,4(a," + f8 + "))";
  const std::string long_fmt = "(f12.4,4(a," + f8 + "),a,f12.4,a,i8,a,3i3,a,2i3)";

  Line(Title_Line(R));
  const auto t = Header_Terms(pr);
  Line(Format_IO::Write("(i3,i7,5f12.5,i5)", Data_Model::Global(R).NPHASE, npts, pr.Lambda1,
                        pr.Lambda2, t[0], t[1], t[2], pr.IXUNIT));
  Count_Lines(Phase_Counts(R, p), minus ? "i5" : "i6", true, pr.NEXCRG);
  if (n_vectors != 0) Vector_Lines(R);
  for (int r = 1; r <= std::min(pr.NEXCRG, Data_Model::IEXCL); ++r)
    Line(Format_IO::Write("(2f14.5)", pr.Excl_Low[r], pr.Excl_High[r]));
  if (pr.IXUNIT >= 0 && pr.IXUNIT <= Data_Model::X_Unit::Energy) {
    static constexpr const char* first[] = {" 2Theta", " T.O.F.", " Energy"};
    std::string heading = first[pr.IXUNIT];
    for (const char* h : {"Yobs", "Ycal", "Yobs-Ycal", "Backg"}) heading += Tab + std::string(h);
    if (minus) heading += std::string(Tab) + "Bragg";
    for (const char* h : {"Posr", "(hkl)", "K"}) heading += Tab + std::string(h);
    Line(heading);
  }
  const auto reflection = [&](int j, float& pos, int& tk, Profiles::Reflection_Code& c, int& s) {
    c = Profiles::Decode_Reflection(A.IREFS(j, p));
    s = c.wavelength;
    pos = Internal::Shown_Position(R, p, j, minus);
    tk = -(c.phase - 1) * tick;
  };
  const int n_long = minus ? std::min(npts, n_reflections) : 0;
  const Format_IO::Format_Handle profile_line = Format_IO::Parse(profile_fmt),
                                 long_line = Format_IO::Parse(long_fmt),
                                 reflection_line = Format_IO::Parse("(f12.4,9a,i8,a,3i3,a,2i3)");
  const Data_Model::Pattern_Calculation calc = Data_Model::Run_Pattern_Calculation(R, p);
  Chunked_Lines(npts, [&](std::string& text, int i) {
    const float x = A.TXV(i, p);
    const float diff = Data_Model::In_Excluded_Region(pr, x) ? 0.0f : b * (A.Y(i, p) - A.YC(i, p));
    const float D = diff - top / 4.0f;
    const float B = b * Profiles::Background_At_Point(calc, i) - b * bg_min / 4.0f;
    if (i <= n_long) {
      float pos;
      int tk, s;
      Profiles::Reflection_Code c;
      reflection(i, pos, tk, c, s);
      Format_IO::Append(text, long_line, x, Tab, b * A.Y(i, p), Tab, b * A.YC(i, p), Tab, D, Tab,
                        B, Tab, pos, Tab, tk, "\t(", c.h, c.k, c.l, ")\t", A.IHKL(i, p), s);
    } else {
      Format_IO::Append(text, profile_line, x, Tab, b * A.Y(i, p), Tab, b * A.YC(i, p), Tab, D,
                        Tab, B);
    }
  });
  if (minus) return;
  const std::string gap(8, ' ');
  Chunked_Lines(n_reflections, [&](std::string& text, int j) {
    float pos;
    int tk, s;
    Profiles::Reflection_Code c;
    reflection(j, pos, tk, c, s);
    Format_IO::Append(text, reflection_line, pos, Tab, gap, Tab, gap, Tab, gap, Tab, gap, Tab, tk,
                      "\t(", c.h, c.k, c.l, ")\t", A.IHKL(j, p), s);
  });
}

namespace {

// Layout 1 with the given title line, curves and decimals of the curves.
void Prf_3111(Data_Model::Engine_Records& R, int p, int n_vectors, int n_reflections, float zero,
              const std::string& title, const std::vector<float>& y, const std::vector<float>& yc,
              int decimals) {
  const Data_Model::Pattern_Record& pr = Data_Model::Pattern(R, p);
  const Data_Model::Dynamic_Arrays& A = Arrays();
  const int npts = pr.NPTS;
  Line(title);
  Line(Format_IO::Write("(a,f9.4)", "3111   1.0000", zero));
  Line(Format_IO::Write("(2f8.3,f8.5,2i8)", pr.Thmax, pr.Thmin, pr.Step, 8, pr.IXUNIT));
  const auto t = Header_Terms(pr);
  Line(Format_IO::Write("(i3,i7,5f10.5)", Data_Model::Global(R).NPHASE, npts, pr.Lambda1,
                        pr.Lambda2, t[0], t[1], t[2]));
  Count_Lines(Phase_Counts(R, p), "i5", false, 0);
  const std::string f7 = "(8(f7." + std::to_string(decimals) + ",1x))";
  std::vector<float> refs;
  std::vector<int> codes, ihkl;
  for (int j = 1; j <= n_reflections; ++j) {
    codes.push_back(A.IREFS(j, p));
    refs.push_back(A.REFS(j, 2, p));
    ihkl.push_back(A.IHKL(j, p));
  }
  const auto records = [](const std::string& fmt, const auto& v) {
    for (const std::string& r : Format_IO::Write_Records(fmt, v)) Line(r);
  };
  records(f7, y);
  records(f7, yc);
  records("(8i10)", codes);
  records("(10f8.3)", refs);
  Line(Format_IO::Write("(i8)", pr.NEXCRG));
  for (int r = 1; r <= std::min(pr.NEXCRG, Data_Model::IEXCL); ++r)
    Line(Format_IO::Write("(2f8.2)", pr.Excl_Low[r], pr.Excl_High[r]));
  if (n_vectors != 0) {
    Vector_Lines(R);
    records("(24i3)", ihkl);
  }
}

}  // namespace

void Write_Prf_File_3111(Data_Model::Engine_Records& R, int p, int n_vectors, int n_reflections,
                         float zero, float ymax) {
  const Data_Model::Dynamic_Arrays& A = Arrays();
  std::vector<float> y, yc;
  for (int i = 1; i <= Data_Model::Pattern(R, p).NPTS; ++i) {
    y.push_back(A.Y(i, p));
    yc.push_back(A.YC(i, p));
  }
  Prf_3111(R, p, n_vectors, n_reflections, zero, Title_Line(R), y, yc, Intensity_Decimals(ymax));
}

std::vector<std::string> Prf_3111_Lines(Data_Model::Engine_Records& R, int p, int n_vectors,
                                        int n_reflections, float zero,
                                        const Prf_3111_Curves& curves) {
  std::vector<std::string> lines;
  Line_Sink = &lines;
  Prf_3111(R, p, n_vectors, n_reflections, zero, curves.title, curves.first, curves.second, 3);
  Line_Sink = nullptr;
  return lines;
}

}  // namespace Pattern_Files
