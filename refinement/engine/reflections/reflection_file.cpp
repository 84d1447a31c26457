// Read_Reflection_File: the reflections of a powder phase from its
// reflection file.
#include <cmath>
#include <vector>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/data_model/phase_slot.h"
#include "engine/profiles/profiles.h"
#include "engine/reflection_terms/reflection_terms.h"
#include "engine/reflections/reflection_lists.h"
#include "engine/run/run_messages.h"
#include "engine/run_services/listing_records.h"
#include "engine/run_services/run_files.h"
#include "engine/run_services/run_observer.h"
#include "engine_reflection_lists_internal.h"
#include "reflections_patterns/orbx_data_lines.h"
#include "reflections_patterns/orbx_hkl.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_numerics.h"

namespace Reflection_Lists {

namespace X_Unit = Data_Model::X_Unit;

namespace {

using namespace Data_Model;
namespace Slot = Phase_Slot;
using Internal::Half_Degree;
using Internal::Max_Bragg_Angle;
using Internal::Stop_Request;
using Run_Services::Listing;

// Fills the reflection arrays of one phase in one pattern from a list file. The reader first
// derives the accepted range and the entry context, then opens the file, checks its header and
// passes each record to Set_Reflection_Entry, once per wavelength component. Afterwards it adjusts
// intensities by job type and list kind, stores the count and orders the entries. Errors travel up
// as an optional message, which the unchecked entry points give to Stop_If. The context shared by
// all steps holds the running entry number, so the range must be set before any record is read.
constexpr int Reflection_Unit = 15;
constexpr int Reflection_Kind = 6;
constexpr std::size_t Header_Width = 132;

// smax is compared with sin(theta)/lambda before an entry is tried; x_low and x_high are in the
// unit of the pattern and become the limits that Set_Reflection_Entry tests.
struct Range {
  float smax = 0.0f, x_low = 0.0f, x_high = 0.0f;
};

// An unknown unit returns zeros, and the record loop then skips each vector of non-zero length.
Range Range_Of(Data_Model::Engine_Records& R, int p, int phase) {
  const Pattern_Record& pat = Pattern(R, p);
  const Phase_Pattern_Record& pp = Phase_Pattern(R, phase, p);
  const auto& v = pp.Phase_Values;
  const float dmin = pp.dlim, dtt1 = pat.Dtt1_Eff;
  Range r;
  switch (pat.IXUNIT) {
    case X_Unit::Two_Theta: {
      // Half_Degree takes a 2theta in degrees to a theta in radians.
      const float theta = pat.Thmax * Half_Degree, t = std::tan(theta);
      // Width at the upper limit of the data; the absolute value keeps the root real if the
      // polynomial is negative there.
      const float H = std::sqrt(std::abs(v[Slot::U] * t * t + v[Slot::V] * t + v[Slot::W]));
      // Peaks centred just beyond the data can still reach into it, so the limit is raised by Wdt
      // widths, at most 10 degrees. Matching with scale takes no such margin.
      const float e = std::abs(Phase(R, phase).JBT) == Phase_Job::Profile_Matching_Scale
                          ? 0.0f
                          : std::min(10.0f, pat.Wdt * H);
      // Thmax 120 with a margin of 2 gives a theta of 61 degrees and x_high 122, unless the
      // largest Bragg angle is lower.
      const float limit = std::min(theta + e * Half_Degree, Max_Bragg_Angle);
      r.smax = std::sin(limit) / pat.Lambda1;
      r.x_high = limit / Half_Degree;
      r.x_low = pat.Thmin;
      // s is 1/(2d), so a limit of d = 1 caps smax at 0.5. A dmin of 0.001 or less counts as not
      // set.
      if (dmin > 0.001f && 0.5f / dmin <= r.smax) r.smax = 0.5f / dmin;
      // At the same angle a shorter second wavelength reaches a larger s; without this its
      // reflections near the limit would be skipped before their position is computed.
      if (pat.Lambda2 > 0.0f && pat.Lambda2 < pat.Lambda1) r.smax *= pat.Lambda1 / pat.Lambda2;
      break;
    }
    case X_Unit::Time_Of_Flight: {
      const float d0 = pat.Thmin / dtt1;
      // The shortest d at the start of the data is lowered by a margin for peaks centred below it.
      // The floor of 0.1 keeps d1 positive and smax at 5 or less.
      float d1 = d0 - Internal::Tof_D_Margin(d0);
      d1 = std::max(d1, 0.1f);
      // The user's limit can only raise d1, which lowers smax.
      if (dmin > 0.001f && dmin >= d1) d1 = dmin;
      r.smax = 0.5f / d1;
      r.x_low = dtt1 * d1, r.x_high = pat.Thmax;
      break;
    }
    case X_Unit::Energy: {
      // Both ends are widened by the peak range at that energy, the lower one not below 0.
      r.x_low = std::max(pat.Thmin - Internal::Energy_Peak_Range(R, p, phase, pat.Thmin), 0.0f);
      r.x_high = pat.Thmax + Internal::Energy_Peak_Range(R, p, phase, pat.Thmax);
      // Energy is Dtt1 / d, so s = 1/(2d) is E / (2 Dtt1).
      r.smax = 0.5f * r.x_high / dtt1;
      break;
    }
    case X_Unit::Q:
    case X_Unit::Inverse_D:
      // Q is 2 pi / d and s is 1/(2d): a Q of 6.283 means d = 1 and s = 0.5.
      r.smax = pat.IXUNIT == X_Unit::Q ? pat.Thmax / 12.566371f : 0.5f * pat.Thmax;
      r.x_low = pat.Thmin, r.x_high = pat.Thmax;
      break;
    default:
      break;
  }
  return r;
}

// One reflection record as its IRF gives it (IRF -2 and -3 as 2 and 3).
struct File_Record {
  // m is the number of the propagation vector and stays 0 for a phase without any; M is the
  // multiplicity.
  int h = 0, k = 0, l = 0, m = 0, M = 0;
  float value = 0.0f;  // phi (IRF 1 with Sol 1) or F (IRF 2)
  float A = 0.0f, B = 0.0f;
};

// Serves one phase, one pattern and one call of Read: Open_Range adds to ctx_.sp_ref_offset
// without resetting it, so a second call on the same object would count the special reflections
// twice.
class Hkl_Reader {
 public:
  Hkl_Reader(Data_Model::Engine_Records& R, int pattern, int max_reflections, int phase)
      : R_(R),
        p_(pattern),
        max_(max_reflections),
        n_(phase),
        pat_(Pattern(R_, pattern)),
        ph_(Phase(R_, phase)),
        pp_(Phase_Pattern(R_, phase, pattern)) {}

  // Returns nothing on success or the message of the first step that failed.
  Stop_Request Read() {
    const Listing out;
    const Range range = Open_Range(out);
    if (Stop_Request stop = Open(out); stop) return stop;
    // The line source can be made only now, since Open decides which unit is read.
    lines_.emplace(unit_, Header_Width);
    Stop_Request stop = Header();
    if (!stop) stop = Records(range, out);
    // Closed before the result is looked at, so a fault in the header or a record also releases
    // the unit.
    File_Units::Close(unit_);
    if (stop) return stop;
    out.Out("(a,i5,a,i3,a,i6)", " => The Number of Reflections read for phase ", n_,
            " and pattern# ", p_, " is: ", pp_.Reflection_Counts);
    // Comes after Records has stored the number of reflections of this phase.
    Reflection_Terms::Order_Reflections(R_, p_, max_, n_);
    return std::nullopt;
  }

 private:
  Range Open_Range(const Listing& out) {
    // The volume of the phase's current cell and the mean step of the data
    // give the density of reflections.
    const auto& c = pp_.Cell_Constants;
    // Cell constants count from 1: lengths in 1 to 3, angles in degrees in 4 to 6.
    const float ca = ORBX_Numerics::Cosine_Degrees_sp(c[4]),
                cb = ORBX_Numerics::Cosine_Degrees_sp(c[5]),
                cg = ORBX_Numerics::Cosine_Degrees_sp(c[6]);
    // General volume of a cell with any angles. With three right angles the root is 1, so lengths
    // 4, 5, 6 give 120.
    const float volume =
        c[1] * c[2] * c[3] * std::sqrt(1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg);
    // The stored step is used only when there are fewer than two points. Otherwise the mean
    // spacing counts: 1001 points from 10 to 110 give 0.1.
    float step = pat_.Step;
    if (pat_.NPTS >= 2)
      step =
          (Arrays().TXV(pat_.NPTS, p_) - Arrays().TXV(1, p_)) / static_cast<float>(pat_.NPTS - 1);
    const float l3 = pat_.Lambda1 * pat_.Lambda1 * pat_.Lambda1;
    // The part of the density that is the same for all reflections; Set_Reflection_Entry
    // multiplies it by the angle or d term of each one.
    ctx_.rho = pat_.IXUNIT == X_Unit::Two_Theta ? volume * 0.8772982f * step / l3
                                                : volume * 12.566371f * step / pat_.Dtt1_Eff;
    Range r = Range_Of(R_, p_, n_);
    const float dmin = pp_.dlim;
    if (dmin > 0.001f) {
      out.Out("(a,f14.6,a)", " => Reading of reflections limited by user to d > ", dmin,
              " Angtroms");
      if (pat_.IXUNIT == X_Unit::Two_Theta) {
        // Bragg's law at the smallest d: lambda 1.54 and d 1 give 2 arcsin(0.77), about 100.7
        // degrees.
        r.x_high = std::min(r.x_high,
                            2.0f * ORBX_Numerics::Arcsin_Degrees_sp(pat_.Lambda1 / (2.0f * dmin)));
        out.Out("(a,f14.6,a)", "                                2Theta(max) = ", r.x_high,
                " degrees ");
      } else if (pat_.IXUNIT == X_Unit::Time_Of_Flight) {
        // A short d means a short time of flight, so the limit raises the lower end here, while
        // for angles and energies it lowers the upper end.
        r.x_low = std::max(r.x_low, dmin * pat_.Dtt1_Eff);
        out.Out("(a,f14.6,a)", "                                T.O.F.(min) = ", r.x_low,
                " micro-seconds ");
      } else if (pat_.IXUNIT == X_Unit::Energy) {
        r.x_high = std::min(r.x_high, pat_.Dtt1_Eff / dmin);
        out.Out("(a,f14.6,a)", "                                Energy(max) = ", r.x_high, " KeV ");
      }
    }
    ctx_.pattern = p_, ctx_.phase = n_;
    // Numbering goes on after the entries of earlier phases. first_ keeps the start, so that the
    // count of this phase can be taken at the end.
    ctx_.n = first_ = Internal::Earlier_Reflections(R_, p_, n_);
    ctx_.xmin = r.x_low, ctx_.xmax = r.x_high;
    // Makes Set_Reflection_Entry test the range even with propagation vectors, leave out the
    // vector factor and skip its own starting intensities.
    ctx_.from_file = true;
    ctx_.atom_offset = Phase_Atom_Offset(R_, n_);
    // Special reflections of earlier phases in this pattern, so that the parameter numbers of this
    // phase follow theirs.
    for (int i = 1; i < n_; ++i) ctx_.sp_ref_offset += Phase_Pattern(R_, i, p_).Nsp_Ref;
    out.Empty();
    out.Line(" => Given Laue symmetry " +
             ORBX_Kit::Padded_To_Width(ph_.Phase_SpaceGroup.Laue_Class, 5) +
             " Indices are read from file");
    return r;
  }

  // Without a file name in the phase record, the run's own file for this pattern and phase is
  // used; otherwise the named file, which must exist, is opened for reading only. Both paths leave
  // unit_ and name_ set, which Read and Fault rely on.
  Stop_Request Open(const Listing& out) {
    const std::string name(ORBX_Kit::Trim_Right(pp_.Phase_Reflection_File));
    if (name.empty()) {
      // Reset first, because the same field is read after the call to see whether the opening
      // failed.
      Run_Services::Run_Files().open_error = 0;
      Run_Services::Open_Run_File(R_, Reflection_Kind, p_, n_);
      if (Run_Services::Run_Files().open_error != 0) return Run_Services::Run_Files().open_message;
      unit_ = Run_Services::Run_File_Unit(Reflection_Kind);
      name_ = File_Units::Unit_File_Name(unit_);
      return std::nullopt;
    }
    unit_ = Reflection_Unit;
    if (File_Units::Open(unit_, name,
                         {.status = File_Units::Status::Old, .action = File_Units::Action::Read}) !=
        0)
      return " => Error opening the file " + name;
    name_ = name;
    out.Line(" => Reflections file name: " + name);
    return std::nullopt;
  }

  bool Line(std::string& text) { return lines_->Next(text) == 0; }

  // Expected order: a title, an optional line starting with '!', the header, then for phases with
  // propagation vectors their count and values. It leaves the source at the first record.
  Stop_Request Header() {
    std::string title, header;
    Line(title);
    if (!Line(header)) header.clear();
    // Only one such line is passed over; a second would be taken as the header.
    if (!header.empty() && header[0] == '!' && !Line(header)) header.clear();
    if (const std::size_t at = header.find("ATZ:"); at != std::string::npos) {
      float atz = ph_.ATZ;
      // Reading starts four characters on, behind the label. The phase keeps its present ATZ if no
      // number follows.
      if (ORBX_Data_Lines::Read_Number(std::string_view(header).substr(at + 4), atz)) ph_.ATZ = atz;
    }
    const int irf = std::abs(pp_.Irf);
    // Such lists carry an extra line: one is passed before the vectors, if there are any, and one
    // before the records.
    const bool nuclear_list =
        irf == Reflection_Source::List && std::abs(ph_.JBT) == Phase_Job::Magnetic;
    nvk_ = ph_.Nvk;
    std::string skip;
    if (nvk_ > 0) {
      std::string count_line;
      int count = -1;
      // The count stands in columns 32 to 34. A missing line, an unreadable number or a count
      // different from the phase's all stop the reading, since the vector numbers in the records
      // refer to this list.
      if (!Line(count_line) || Format_IO::Read(count_line, "(31x,i3)", count) != 0 ||
          count != nvk_) {
        Run_Services::Observer().Screen(" => Header: " + header);
        return std::string(" Wrong number of k-vectors!! ");
      }
      if (nuclear_list) Line(skip);
      for (int i = 1; i <= nvk_; ++i) {
        int index = 0;
        float k[3] = {};
        if (lines_->Read_Free_Values(index, k[0], k[1], k[2]) != 0) return Fault("a k-vector");
        for (int c = 0; c < 3; ++c) {
          // A difference of 1e-4 or more gives one warning per vector and reading goes on. The
          // phase's own vectors stay in use; the values read serve only this check.
          if (std::abs(k[c] - ph_.Kvec_Values(i, c + 1)) >= 1e-4f) {
            Run_Services::Observer().Screen_Values(
                " Warning! difference between read and supplied K-vectors:", index, 0.0f, 1);
            break;
          }
        }
      }
    }
    if (nuclear_list) Line(skip);
    return std::nullopt;
  }

  // Uses the line source, so it may be called only after Read has created it.
  std::string Fault(std::string_view what) const {
    return " => Error reading the reflection file " + name_ + " at line " +
           std::to_string(lines_->Line()) + ": " + std::string(what);
  }

  // Builds the field list in file order: h, k, l, the vector number if the phase has vectors, the
  // multiplicity, then the values of this list kind. With vectors and a list of intensities a
  // record is h k l m M value. Fields not asked for keep their zeros.
  int Read_Record(File_Record& r) {
    Format_IO::detail::Item_List<Format_IO::In_Item> items;
    const auto add = [&](auto& x) { Format_IO::detail::add_in(items, x); };
    add(r.h), add(r.k), add(r.l);
    if (nvk_ > 0) add(r.m);
    add(r.M);
    const int irf = std::abs(pp_.Irf);
    if (irf == Reflection_Source::List && ph_.Sol == 1) add(r.value);
    if (irf == Reflection_Source::List_Intensities) add(r.value);
    if (irf == Reflection_Source::List_Partial_Sf) add(r.A), add(r.B);
    return lines_->Read_Free(items.span());
  }

  Stop_Request Records(const Range& range, const Listing& out) {
    const int irf = std::abs(pp_.Irf);
    const int jbt = ph_.JBT;
    const bool matching = std::abs(jbt) == Phase_Job::Profile_Matching_Scale ||
                          std::abs(jbt) == Phase_Job::Profile_Matching_Intensities;
    // A second wavelength near zero or equal to the first adds no component; 1.5406 and 1.5444
    // give two.
    const int components =
        std::abs(pat_.Lambda2) < 0.001f || std::abs(pat_.Lambda2 - pat_.Lambda1) < 1e-6f ? 1 : 2;
    Dynamic_Arrays& A = Arrays();
    const auto& v = pp_.Phase_Values;
    for (;;) {
      // Made anew for each record, so no value of the previous one can remain.
      File_Record r;
      const int status = Read_Record(r);
      // Status -1 ends the list normally; any other non-zero status stops with the line number.
      if (status == -1) break;
      if (status != 0) return Fault("the record does not read as numbers");
      // Checked before the indices are passed on to be encoded.
      for (int x : {r.h, r.k, r.l})
        if (x < -128 || x > 127) return Fault("an index beyond -128..127");
      // Includes the propagation vector m, so s is the length of the satellite and not of its
      // parent reflection.
      const auto H = Internal::Scattering_Vector(R_, n_, 1, {r.h, r.k, r.l}, r.m);
      const float s = ORBX_Hkl::Hkl_Length_Real(H, ph_.Phase_Cell);
      // Skips the record and does not end the loop, so the file need not be sorted.
      if (s > range.smax) continue;
      // Leaves room for both components of a record: with a maximum of 1000, a record is still
      // taken at 998 entries and refused at 999.
      if (ctx_.n > max_ - 2) {
        out.Out("(1x,i4,a)", max_, "  Too many reflections");
        Run_Services::Observer().Screen_Values(" Too many reflections", max_, 0.0f, 1);
        Run_Services::Observer().Screen_Values(" For pattern number: ", p_, 0.0f, 1);
        return std::string(" Too many reflections ");
      }
      for (int c = 1; c <= components; ++c) {
        Entry_Candidate e{.H = H, .h = {r.h, r.k, r.l}, .sign = 1, .v = r.m, .mult = r.M};
        e.component = c;
        e.s = s;
        // Each component is tested on its own, so one may be kept and the other dropped. ctx_.n
        // names a new entry only after a true result.
        if (!Set_Reflection_Entry(R_, e, ctx_)) continue;
        const int i = ctx_.n;
        const float factor = ctx_.factor;
        // The second component is weighted by its intensity ratio.
        const float wj = c == 2 ? pat_.Ratio[2] : 1.0f;
        const float M = static_cast<float>(r.M);
        // Outside profile matching the value from the file goes into the factor row, replacing
        // what Set_Reflection_Entry stored there.
        if (!matching && irf == Reflection_Source::List_Intensities)
          A.REFS(i, 3, p_) = r.value * factor;
        if (matching) {
          // A negative job type means the file gives F, so its square is stored.
          if (jbt == -Phase_Job::Profile_Matching_Intensities ||
              (jbt == -Phase_Job::Profile_Matching_Scale &&
               irf == Reflection_Source::List_Intensities))
            A.FF(i, p_) = r.value * r.value;
          // Must come before CORR is read below.
          Correct_Orientation(i, c, H, s);
        }
        if (irf == Reflection_Source::List_Partial_Sf) {
          A.ASFA(i, p_) = r.A;
          A.BSFA(i, p_) = r.B;
        }
        if (ph_.Sol == 1 && irf == Reflection_Source::List) A.FHASEN(i, p_) = r.value;
        const float corr = A.CORR(i, p_);
        // A positive job type means the file gives an intensity, which is reduced to F^2: value
        // 1200 with M = 6, factor 2 and correction 1 gives 100. With a zero divisor FF is left as
        // it was.
        if (jbt == Phase_Job::Profile_Matching_Intensities && M * factor * corr != 0.0f)
          A.FF(i, p_) = r.value * wj / (M * factor * corr);
        // As above, but here the phase scale is also taken out.
        if (jbt == Phase_Job::Profile_Matching_Scale &&
            irf == Reflection_Source::List_Intensities &&
            M * factor * v[Slot::Scale] * corr != 0.0f)
          A.FF(i, p_) = r.value * wj / (M * factor * v[Slot::Scale] * corr);
        // A plain list has no intensities, so the start is estimated from the height of the data
        // above background times the width, shared by the density of reflections.
        if (std::abs(jbt) == Phase_Job::Profile_Matching_Scale && irf == Reflection_Source::List) {
          const int point = Internal::Point_Index(R_, p_, ctx_.x);
          const float height = point > 0 ? std::abs(A.Y(point, p_) - A.BK(point, p_)) : 0.0f;
          const float ff =
              std::max(0.001f, height * A.REFS(i, 1, p_) / std::max(1.0f, ctx_.rho_x)) * wj;
          const float d = M * factor * v[Slot::Scale];
          A.FF(i, p_) = d != 0.0f ? ff / d : ff;
        }
      }
    }
    // Counts entries and not records: a record with two accepted components adds two.
    pp_.Reflection_Counts = ctx_.n - first_;
    return std::nullopt;
  }

  // Calls the preferred-orientation function of the pattern's unit for entry i. Q and 1/d data get
  // no call. For angle data sin(theta) is the root of REFS row 4, so the entry must already be
  // set.
  void Correct_Orientation(int i, int w, const std::array<float, 3>& H, float s) {
    const Data_Model::Pattern_Calculation calc = Data_Model::Run_Pattern_Calculation(R_, p_);
    const Real33 metric = Profiles::Phase_Metric(calc, n_);
    const float inv_d2 = 4.0f * s * s;
    // Needed as an argument only; the value is dropped on return.
    float intensity = 1.0f;
    if (pat_.IXUNIT == X_Unit::Time_Of_Flight)
      Reflection_Terms::Pref_Orient_Tof(calc, i, n_, inv_d2, s * s, H[0], H[1], H[2], metric,
                                        intensity, false);
    else if (pat_.IXUNIT == X_Unit::Energy)
      Reflection_Terms::Pref_Orient_Energy(calc, i, n_, inv_d2, s * s, H[0], H[1], H[2], metric,
                                           intensity, false);
    else if (pat_.IXUNIT == X_Unit::Two_Theta)
      Reflection_Terms::Pref_Orient_Cw(calc, w, i, n_, inv_d2, s * s, H[0], H[1], H[2], metric,
                                       std::sqrt(std::max(0.0f, Arrays().REFS(i, 4, p_))),
                                       intensity, false);
  }

  Data_Model::Engine_Records& R_;
  int p_, max_, n_;
  Pattern_Record& pat_;
  Phase_Record& ph_;
  Phase_Pattern_Record& pp_;
  // Holds the fixed unit unless Open takes the run's own file.
  int unit_ = Reflection_Unit;
  std::string name_;
  int nvk_ = 0;
  int first_ = 0;
  Entry_Context ctx_;
  // Empty until Open has succeeded, because its constructor needs the unit.
  std::optional<ORBX_Data_Lines::Line_Source> lines_;
};

}  // namespace

// Returns the message to the caller instead of passing it to Stop_If; an empty result means the
// entries are stored and ordered.
std::optional<std::string> Read_Reflection_File_Checked(Data_Model::Engine_Records& R, int pattern,
                                                        int max_reflections, int phase) {
  return Hkl_Reader(R, pattern, max_reflections, phase).Read();
}

std::optional<std::string> Read_Reflection_File_Checked(int pattern, int max_reflections,
                                                        int phase) {
  return Read_Reflection_File_Checked(Data_Model::Records(), pattern, max_reflections, phase);
}

void Read_Reflection_File(Data_Model::Engine_Records& R, int pattern, int max_reflections,
                          int phase) {
  // Passes on the empty result of a success as well, so the decision to stop lies in Stop_If.
  Internal::Stop_If(Read_Reflection_File_Checked(R, pattern, max_reflections, phase));
}

void Read_Reflection_File(int pattern, int max_reflections, int phase) {
  Read_Reflection_File(Data_Model::Records(), pattern, max_reflections, phase);
}

}  // namespace Reflection_Lists
