// The work of one option line: the candidate numors found, unpacked and
// read; their groups; each group summed by its instrument's method and
// written as one pattern file.
#include <algorithm>
#include <cfloat>
#include <cstring>
#include <filesystem>
#include <span>

#include <unistd.h>

#include "numbrel_internal.h"
#include "os/os.h"
#include "raw_data/orbx_four_circle.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_text.h"

namespace Numbrel {

using ORBX_Kit::Trim_Right;
using namespace ORBX_Raw_Data;

namespace Internal {

std::string Zero_Padded(long n, int digits) {
  std::string s = std::to_string(n);
  if (n < 0 || static_cast<int>(s.size()) > digits) return std::string(static_cast<std::size_t>(digits), '*');
  return std::string(static_cast<std::size_t>(digits) - s.size(), '0') + s;
}

void Byte_Stream::Int32(std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<char>((u >> (8 * k)) & 0xFFu));
}

void Byte_Stream::Float32(float v) {
  std::uint32_t u = 0;
  std::memcpy(&u, &v, 4);
  Int32(static_cast<std::int32_t>(u));
}

void Byte_Stream::Text(std::string_view s, std::size_t width) {
  std::string t(ORBX_Kit::Cut_To_Width(s, width));
  t.resize(width, ' ');
  bytes += t;
}

bool Write_Bytes_Replacing(std::string_view file_name, const std::string& bytes) {
  const auto write = [&](int unit) {
    return File_Units::Write_Bytes(
               unit, std::span<const std::byte>(reinterpret_cast<const std::byte*>(bytes.data()), bytes.size())) == 0;
  };
  return File_Units::Write_Replacing(file_name, write, File_Units::Form::Unformatted) ==
         File_Units::Replace_Status::Replaced;
}

}  // namespace Internal

using Internal::Zero_Padded;

Numor_Grouping Group_Numors(const Numbrel_Options& opt, std::span<const float> temperatures) {
  Numor_Grouping g;
  const int n = static_cast<int>(temperatures.size());
  g.Numor_Group.assign(temperatures.size(), 0);
  if (!opt.Add_Numors) {
    for (int i = 0; i < n; ++i) g.Numor_Group[static_cast<std::size_t>(i)] = i + 1;
    g.Group_Count = n;
  } else if (opt.Add_Block >= 1) {
    for (int i = 0; i < n; ++i) g.Numor_Group[static_cast<std::size_t>(i)] = i / opt.Add_Block + 1;
    g.Group_Count = n / opt.Add_Block;
  } else if (opt.Temp_Window > 0.0f) {
    float t_min = FLT_MAX, t_max = -FLT_MAX;
    for (float t : temperatures) {
      t_min = std::min(t_min, t);
      t_max = std::max(t_max, t);
    }
    const float dt = opt.Temp_Window;
    // Equal temperatures are one group even where the rounding of
    // t_max + dt - t_min goes past dt.
    if (n > 0 && (std::abs(t_max + dt - t_min) <= dt || t_max == t_min)) {
      std::fill(g.Numor_Group.begin(), g.Numor_Group.end(), 1);
      g.Group_Count = 1;
    } else if (t_max + dt > t_min + dt) {
      float c = t_min;
      int group = 1;
      // A window centre that no longer moves (dt lost against a large
      // temperature) ends the windows rather than looping.
      while (t_max + dt > c + dt) {
        bool any = false;
        for (int i = 0; i < n; ++i)
          if (std::abs(temperatures[static_cast<std::size_t>(i)] - c) < dt) {
            g.Numor_Group[static_cast<std::size_t>(i)] = group;
            any = true;
          }
        if (any) ++group;
        const float next = c + 2.0f * dt;
        if (!(next > c)) break;
        c = next;
      }
      g.Group_Count = group - 1;
    }
  } else {
    // One sum even of no numor: its instrument's method then says what
    // becomes of it (the library's message of an empty list, or that the
    // instrument has none).
    std::fill(g.Numor_Group.begin(), g.Numor_Group.end(), 1);
    g.Group_Count = 1;
  }
  return g;
}

std::string Output_File_Name(const Numbrel_Options& opt, int group, int numor, float set_point) {
  std::string name = std::string(Trim_Right(opt.Code)) + "_";
  if (opt.Label_Temperature)
    name += Zero_Padded(Internal::Nearest(set_point), 4);
  else if (opt.Add_Numors)
    name += Zero_Padded(group, 6);
  else
    name += Zero_Padded(numor, 6);
  if (opt.Detector >= 1) name += "_Det_" + Zero_Padded(opt.Detector, 3);
  if (opt.Format_Given && (opt.Out_Format == 0 || opt.Out_Format == 2))
    name += ".dat";
  else if (!opt.Format_Given || opt.Out_Format == 1)
    name += ".xys";
  return std::string(ORBX_Kit::Cut_To_Width(name, 80));
}

bool Write_QC9_Cell_Table(std::string_view file_name, const Detector_Calibration& cal) {
  Internal::Byte_Stream s;
  s.Int32(QC9_Cells);
  s.Int32(QC9_Tubes);
  for (int d = 0; d < QC9_Tubes; ++d)
    for (int c = 0; c < QC9_Cells; ++c) {
      const bool inside = c < cal.effic.rows() && d < cal.effic.cols() && c < cal.active.rows() && d < cal.active.cols();
      const bool on = inside && cal.active(c, d);
      s.Int32(on ? static_cast<std::int32_t>(std::clamp<long>(Internal::Nearest(1000.0 * cal.effic(c, d)), INT32_MIN, INT32_MAX)) : 0);
    }
  return Internal::Write_Bytes_Replacing(file_name, s.bytes);
}

namespace {

std::string Upper(std::string_view s) { return ORBX_Text::Upper_Case_Copy(std::string(ORBX_Kit::Trim(s))); }

std::string Padded(std::string_view s, std::size_t width) {
  std::string t(ORBX_Kit::Cut_To_Width(s, width));
  t.resize(width, ' ');
  return t;
}

// `numor` is the number of the numor asked for when its read failed, so
// that the line names it whatever the file held.
std::string Powder_Info_Line(const Powder_Numor_Record& r, long numor, bool read) {
  std::string l = Format_IO::Write("(I8,2X,A,2X,A)", numor, Padded(r.title, Numor_Title_Width),
                                   Padded(r.header, Numor_Header_Width));
  if (read)
    l += Format_IO::Write("(F8.2,F12.1,3F8.2,F12.5)", r.time, r.monitor, r.environment[0], r.environment[1],
                          r.environment[2], r.wavelength);
  return l;
}

std::string SXTAL_Info_Line(const SXTAL_Numor_Record& r, long numor) {
  return Format_IO::Write("(I8,2X,A,2X,A,3F8.2,2X,3F8.2,2X,3F8.2,2X,F12.5)", numor,
                          Padded(r.title, Numor_Title_Width), Padded(r.header, Numor_Header_Width),
                          r.hkl_min, r.hkl_max, r.environment[0], r.environment[1],
                          r.environment[2], r.wavelength);
}

// The library's message about a numor, with the file it came from unless
// it names it already.
std::string Naming_File(std::string_view message, const std::string& file) {
  std::string m(Trim_Right(message));
  if (m.find(file) == std::string::npos) m += " (file " + file + ")";
  return m;
}

}  // namespace

Line_Status Retrieve_Numors(const Numbrel_Options& opt, Line_Run& run, Process_State& p, std::ostream& T) {
  const int step = opt.Numor_Step;
  if (step < 1) {
    Error_Line(T, " The step between numors must be at least 1");
    return Line_Status::Stop_Fault;
  }
  const long candidates = (static_cast<long>(run.Numor_Max) - run.Numor_Min + step) / step;
  if (candidates < 1 || candidates > 1'000'000) {
    Error_Line(T, " The numors asked for (" + std::to_string(candidates) + ") cannot be listed");
    return Line_Status::Stop_Fault;
  }
  const std::string code = Upper(opt.Instrument);
  Reset_Error_Numor();
  if (opt.Powder)
    Allocate_Powder_Numors(static_cast<int>(candidates), 0, 0, 0, run.Powder);
  else
    Allocate_SXTAL_Numors(static_cast<int>(candidates), 0, 0, 0, run.Sxtal);
  if (Numor_Error) {
    Error_Line(T, Numor_Error_Message);
    if (opt.Info_Only) p.Listing.push_back(" => Message Error: " + std::string(Trim_Right(Numor_Error_Message)));
    return Line_Status::Stop_Fault;
  }
  run.Numors_Read = 0;
  const bool in_working_dir = std::string(Trim_Right(opt.Data_Dir)) == "./";
  for (long i = 0; i < candidates; ++i) {
    const long t = run.Numor_Min + i * step;
    bool requested = false;
    for (int b = 0; b < opt.Numor_Blocks; ++b)
      requested = requested || (t >= opt.Numor_Range[static_cast<std::size_t>(b)][0] &&
                                t <= opt.Numor_Range[static_cast<std::size_t>(b)][1]);
    if (!requested) continue;
    // Skipping: the multiples of the value given are passed over.
    if (opt.Skip_Multiples && opt.Skip_Value > 0 && t % opt.Skip_Value == 0) continue;
    const std::size_t k = static_cast<std::size_t>(run.Numors_Read);
    std::string path = opt.Data_Dir + Zero_Padded(t, 6);
    std::string unpacked;
    if (!File_Units::File_Exists(path)) {
      const std::string z = path + ".Z";
      if (!File_Units::File_Exists(z)) {
        Error_Line(T, "The Numor " + path + " doesn't exist");
        // A numor asked for and not there is left out as one that does not
        // read is: the run says so at its end and fails.
        p.Skipped_Numors.push_back(t);
        continue;
      }
      // The copy is unpacked by the library: beside it when the data are
      // in the working directory (it stays), else as a temporary file of
      // our own, removed once read.  Nothing of the user's is overwritten.
      unpacked = in_working_dir ? path : OS::New_Temporary_File("numbrel_" + Zero_Padded(t, 6) + "_");
      if (unpacked.empty()) {
        Error_Line(T, "The Numor " + z + " cannot be unpacked: no temporary file can be made in " +
                          OS::Temporary_Directory());
        p.Skipped_Numors.push_back(t);
        continue;
      }
      Reset_Error_Numor();
      if (!Unpack_Numor_File(z, unpacked)) {
        if (!in_working_dir) {
          std::error_code ec;
          std::filesystem::remove(unpacked, ec);
        }
        Error_Line(T, Naming_File(Numor_Error_Message, z));
        p.Skipped_Numors.push_back(t);
        continue;
      }
      path = unpacked;
    }
    const std::string shown = unpacked.empty() ? path : opt.Data_Dir + Zero_Padded(t, 6) + ".Z";
    // The record is cleared first: the entry of a numor that did not read
    // is read into again, and a listing line shows nothing of an earlier
    // numor.
    bool failed = false;
    if (opt.Powder) {
      Powder_Numor_Record& r = run.Powder[k];
      Init_Powder_Numor(r);
      Read_Powder_Numor(path, code, r, opt.Info_Only ? std::optional<bool>(true) : std::nullopt);
      failed = Numor_Error;
      if (opt.Info_Only) p.Info_Line(Powder_Info_Line(r, failed ? t : r.numor, !failed), T);
    } else {
      SXTAL_Numor_Record& r = run.Sxtal[k];
      Init_SXTAL_Numor(r);
      Read_SXTAL_Numor(path, code, r, opt.Info_Only ? std::optional<bool>(true) : std::nullopt);
      failed = Numor_Error;
      // A single-crystal numor has no short line: one that did not read
      // shows what its reader got of it before it stopped.
      if (opt.Info_Only) p.Info_Line(SXTAL_Info_Line(r, failed ? t : r.numor), T);
    }
    if (!unpacked.empty() && !in_working_dir) {
      std::error_code ec;
      std::filesystem::remove(unpacked, ec);
    }
    if (failed) {
      Error_Line(T, Naming_File(Numor_Error_Message, shown));
      p.Skipped_Numors.push_back(t);
      continue;
    }
    ++run.Numors_Read;
  }
  return Line_Status::Go_On;
}

Line_Status Group_And_Write(const Numbrel_Options& opt, Line_Run& run, Process_State& p,
                            std::istream& In, std::ostream& T) {
  const int n = run.Numors_Read;
  std::vector<float> temps(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
    temps[static_cast<std::size_t>(i)] = opt.Powder ? run.Powder[static_cast<std::size_t>(i)].environment[2]
                                                    : run.Sxtal[static_cast<std::size_t>(i)].environment[2];
  const Numor_Grouping g = Group_Numors(opt, temps);
  if (std::find(g.Numor_Group.begin(), g.Numor_Group.end(), 0) != g.Numor_Group.end() && opt.Add_Numors &&
      opt.Add_Block < 1 && opt.Temp_Window > 0.0f) {
    Error_Line(T, "Some Numors weren't selected to be added in a particular range");
    for (int i = 0; i < n; ++i) {
      const int numor = opt.Powder ? run.Powder[static_cast<std::size_t>(i)].numor : run.Sxtal[static_cast<std::size_t>(i)].numor;
      T << "Numor: " << Zero_Padded(numor, 6) << "  Interval: "
        << Format_IO::Write("(I5)", g.Numor_Group[static_cast<std::size_t>(i)]) << "\n";
    }
    return Line_Status::Stop_Fault;
  }
  T << " => CPU-time for copying-reading data: "
    << Format_IO::Write("(F8.2)", Seconds_Since(run.Line_Start)) << " seconds\n";

  const std::string code = Upper(opt.Instrument);
  // The list of output names comes before the first group of any
  // instrument: six groups of single-crystal numors, which give the HKL
  // volume and no pattern file, leave it empty.
  if (g.Group_Count >= 6) p.Open_Name_List(opt);
  if (code == "QH" || code == "QJ2" || code == "QM8") {
    if (n < 1) {
      Error_Line(T, " No numor was read: there is no HKL volume to build");
      return Line_Status::Stop_Fault;
    }
    T << " => Now we have to construct I(qh,qk,ql)\n";
    const SXTAL_Numor_Record& first = run.Sxtal[0];
    const float wave = opt.UB_From_File && opt.UB_Wave_Given ? opt.UB_Wave : first.wavelength;
    const Matrix3 ub = opt.UB_From_File ? opt.UB_Matrix : first.ub;
    Reset_Error_Numor();
    Set_UB_Setting_Matrices(wave, ub);
    if (Numor_Error || !Current_Orient.orient_set) {
      Error_Line(T, Numor_Error ? Numor_Error_Message : std::string(" Singular UB or Setting Matrix"));
      return Line_Status::Stop_Fault;
    }
    if (code == "QM8")
      ORBX_Four_Circle::Set_Detector_Window(760.0f, 2.5f, 1.56f, 640, 256, 3);
    else
      ORBX_Four_Circle::Set_Detector_Window(488.0f, 2.0f, 2.0f, 32, 32, 2);
    if (!Build_Hkl_Volume(std::span<const SXTAL_Numor_Record>(run.Sxtal.data(), static_cast<std::size_t>(n)), n, In, T))
      return Line_Status::Stop_Fault;
    return Line_Status::Go_On;
  }

  std::vector<bool> active(static_cast<std::size_t>(n));
  for (int grp = 1; grp <= g.Group_Count; ++grp) {
    int first = -1;
    for (int i = 0; i < n; ++i) {
      active[static_cast<std::size_t>(i)] = g.Numor_Group[static_cast<std::size_t>(i)] == grp;
      if (first < 0 && active[static_cast<std::size_t>(i)]) first = i;
    }
    // A group of no numor (a sum of none read) is named after an empty
    // record; its sum fails with the library's message.
    const Powder_Numor_Record none{};
    const Powder_Numor_Record& head =
        first < 0 ? none : run.Powder[static_cast<std::size_t>(first)];
    const std::string out = Output_File_Name(opt, grp, head.numor, head.environment[0]);
    Detector_Calibration cal;
    bool cal_read = false;
    const auto read_calibration = [&](std::string_view instrument) {
      if (ORBX_Kit::Trim(opt.Calib_File).empty()) return;
      Reset_Error_Numor();
      Calibration_Read = false;
      Read_Calibration_File(opt.Calib_File, instrument, cal);
      if (Numor_Error || !Calibration_Read) {
        Error_Line(T, Numor_Error_Message);
        return;
      }
      cal_read = true;
      T << " => Calibration file: " << Trim_Right(opt.Calib_File) << "\n";
    };
    const std::optional<float> monitor =
        opt.Norm_Monitor > 0.01f ? std::optional<float>(opt.Norm_Monitor) : std::nullopt;
    ORBX_Powder_Data::Diffraction_Pattern sum;
    const std::span<const Powder_Numor_Record> list(run.Powder.data(), static_cast<std::size_t>(n));
    if (code == "QB3" || code == "QN5" || code == "QA7" || code == "QF") {
      read_calibration(code);
      Reset_Error_Numor();
      Add_Powder_Numors(list, n, active, sum, monitor,
                        code == "QF" && opt.Detector >= 1 ? std::optional<int>(opt.Detector) : std::nullopt,
                        cal_read ? &cal : nullptr);
    } else if (code == "QC9") {
      read_calibration("QC9");
      if (cal_read && !Write_QC9_Cell_Table("calib_qc9.bin", cal))
        Error_Line(T, " The cell table calib_qc9.bin could not be written: " + File_Units::Last_Error());
      Reset_Error_Numor();
      Vertical_Integration(list, n, active, opt.Excluded_Detectors, sum, p.QC9, T, monitor,
                           opt.Vertical_Percent, cal_read ? &cal : nullptr);
    } else {
      T << " => Not yet implemented\n";
      return Line_Status::Go_On;
    }
    if (Numor_Error) {
      Error_Line(T, Numor_Error_Message);
      continue;
    }
    T << " => Writing file: " << Trim_Right(out) << "\n";
    p.Add_Name(out);
    ORBX_Powder_Data::Reset_Error_Pattern();
    if (opt.Out_Format == 0)
      ORBX_Powder_Data::Write_Pattern_Free(out, sum);
    else if (opt.Out_Format == 1)
      ORBX_Powder_Data::Write_Pattern_XYSigma(out, sum);
    else if (opt.Out_Format == 2)
      ORBX_Powder_Data::Write_Pattern_Instrument(out, sum);
    if (ORBX_Powder_Data::Pattern_Error) {
      Error_Line(T, ORBX_Powder_Data::Pattern_Error_Report());
      p.Write_Failed = true;
    }
  }
  return Line_Status::Go_On;
}

}  // namespace Numbrel
