// Read_Int_Intensities: the integrated-intensity file of a phase, with the
// correction terms of each kind of data.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/data_model/phase_slot.h"
#include "engine/data_model/reflection_records.h"
#include "engine/reflection_terms/reflection_terms.h"
#include "engine/reflections/reflection_lists.h"
#include "engine/run/run_messages.h"
#include "engine/run_services/listing_records.h"
#include "engine/run_services/run_files.h"
#include "engine/run_services/run_observer.h"
#include "engine/setup_base/resolution_file.h"
#include "engine_reflection_lists_internal.h"
#include "reflections_patterns/orbx_hkl.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/kit_math.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_text.h"

namespace Reflection_Lists {

namespace {

using namespace Data_Model;
using Internal::Stop_Request;
using Run_Services::Listing;

constexpr int Int_Unit_Kind = 6;
constexpr std::size_t Title_Width = 120;
constexpr std::size_t Format_Line_Width = 60;
constexpr std::size_t Extra_Info_Column = 200;
constexpr int Max_Domain = 24;
constexpr float Rad = ORBX_Kit::Degrees_To_Radians_sp;

const char* const Tof_Extinction_Models[] = {"No correction", "Shelx-like Isotropic",
                                             "Becker-Coppens Gaussian", "Becker-Coppens Lorentzian",
                                             "Shelx-like Anisotropic"};

struct Header {
  float Lambda = 0.0f;
  int Itypdata = 0, iPow = 0;
  float polarp = 0.0f, polarm = 0.0f;
  int UB_mat = 0, ext_kind = 0, nuclear = 0;
};

// One data record as the format gives it.
struct Record {
  int h = 0, k = 0, l = 0, m = 0;
  float F = 0.0f, sigma = 0.0f;
  int c = 0;
  std::array<float, 6> x{};
  std::string rest;  // the text after the columns of the format
};

// The real fields of a format: each F descriptor counts its repeat factor,
// the integer between the preceding comma (or parenthesis) and the letter,
// 1 when there is none or it does not read.
int Real_Fields(std::string_view format) {
  int n = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != 'f' && format[i] != 'F') continue;
    const std::size_t open = format.find_last_of(",(", i == 0 ? 0 : i - 1);
    const std::string_view factor = open == std::string_view::npos
                                        ? format.substr(0, i)
                                        : format.substr(open + 1, i - open - 1);
    int r = 1;
    if (!factor.empty() && Format_IO::Read_List(factor, r) != 0) r = 1;
    n += r > 0 ? r : 1;
  }
  return n;
}

class Int_Reader {
 public:
  Int_Reader(Data_Model::Engine_Records& R, int pattern, int phase)
      : R_(R),
        p_(pattern),
        n_(phase),
        pat_(Pattern(R_, pattern)),
        ph_(Phase(R_, phase)),
        pp_(Phase_Pattern(R_, phase, pattern)),
        A_(Arrays()) {}

  Stop_Request Read() {
    Int_Statistics_Reset();
    Run_Services::Run_Files().open_error = 0;
    Run_Services::Open_Run_File(R_, Int_Unit_Kind, p_, n_);
    if (Run_Services::Run_Files().open_error != 0) return Run_Services::Run_Files().open_message;
    unit_ = Run_Services::Run_File_Unit(Int_Unit_Kind);
    name_ = File_Units::Unit_File_Name(unit_);
    Stop_Request stop = Read_Open_File();
    File_Units::Close(unit_);
    return stop;
  }

 private:
  void Int_Statistics_Reset() { pp_.Int_Stats = {}; }

  std::string Line_Fault(std::string_view what) const {
    return " => Error reading the integrated-intensity file " + name_ + ", line " +
           std::to_string(ORBX_Text::Format_Line_Number) + ": " + std::string(what);
  }

  // The next line of numbers by the format-guided line reader.
  template <class... A>
  bool Numbers(std::string_view fields, A&... items) {
    std::string line, format;
    ORBX_Text::FindFMT(unit_, line, fields, format);
    line_ = line;
    if (ORBX_Text::Format_Error_Code != 0) return false;
    return Format_IO::Read(line, format, items...) == 0;
  }

  Stop_Request Read_Open_File() {
    std::string title;
    if (File_Units::Read_Line(unit_, title) != 0) title.clear();
    title = std::string(ORBX_Kit::Cut_Field(title, Title_Width));
    // Free text up to the format line.
    std::string text;
    int lines = 1;
    for (;;) {
      if (File_Units::Read_Line(unit_, text) != 0)
        return std::string("Error reading the format item in the integrated intensity file");
      ++lines;
      const std::string_view t = ORBX_Kit::Cut_Field(ORBX_Kit::Trim_Left(text), Format_Line_Width);
      if (t.size() >= 2 && t.front() == '(' && t.back() == ')') {
        format_ = std::string(t);
        break;
      }
    }
    ORBX_Text::Reset_Format_Reader(2);
    Header& h = header_;
    if (!Numbers("fiiffiii", h.Lambda, h.Itypdata, h.iPow, h.polarp, h.polarm, h.UB_mat, h.ext_kind,
                 h.nuclear))
      return Line_Fault("the header record does not read");
    const bool ub_lines = h.UB_mat == 1 || h.ext_kind < 0;
    if (h.ext_kind < 0 || h.ext_kind > 4) h.ext_kind = 0;
    pp_.Lambda = h.Lambda;
    Global(R_).Polarp = h.polarp, Global(R_).Polarm = h.polarm, Global(R_).Nuclear_Flag = h.nuclear;

    const Listing out;
    if (h.Itypdata == Intensity_Data::Flipping_Ratios) {
      h.iPow = 0;
      out.Line(" => Header of the Flipping Ratios file:");
    } else {
      out.Line(" => Header of the Integrated Intensity file:");
    }
    out.Line(" -> Title: " + title);
    out.Line(" -> Format of data: " + format_);
    const int jtyp = pp_.Jtyp;
    if (jtyp == Data_Model::Job_Type::Neutron_Tof && h.iPow == -2) {
      out.List({" -> T.O.F. Powder data, Sin(Theta_BANK) : ", h.Lambda});
    } else if (jtyp == Data_Model::Job_Type::Neutron_Tof) {
      out.Line(" -> T.O.F. Single Xtal data ");
      const int model = std::clamp(ph_.Ext_Model, 0, 4);
      out.Line(std::string(" -> Extinction correction of type: ") + Tof_Extinction_Models[model]);
    } else if (jtyp == Data_Model::Job_Type::Electron) {
      out.Out("(a,f10.5)",
              " -> Electron diffraction single crystal data, wavelength (Angstr.): ", h.Lambda);
    } else {
      out.Out("(a,f8.4)", " -> Wavelength (Angstr.): ", h.Lambda);
      if (h.iPow == 2) out.Out("(a,f8.4)", " -> Absorption ( muR   ): ", h.polarp);
    }

    // Peak clusters of powders.  The X-ray powder line is read for X-ray
    // data of Jtyp 0; for Jtyp 2 the pattern's monochromator and
    // polarisation values stand in for it.
    powder_ = {pat_.Cthm, pat_.Rpolarz, h.polarp};
    if (std::abs(h.iPow) > 1) {
      h.Itypdata = 0;
      if (jtyp == Data_Model::Job_Type::Xray) {
        float C = 0.0f, K = 0.0f, mu = h.polarp;
        if (!Numbers("fff", C, K, mu)) return Line_Fault("the X-ray powder line does not read");
        // A line of two values leaves muR at polarp (the reader gives the
        // field it does not find as 0).
        if (Resolution_File::Count_Items(line_) < 3) mu = h.polarp;
        powder_ = {C, K, mu};
        out.Line(" -> X-ray Powder data:");
        out.Out("(a,f8.4)", "                     cos2(2theta_monok)=", C);
        out.Out("(a,f8.4)", "                  Polarization constant=", K);
        out.Out("(a,f8.4)", "             Absorption correction(muR)=", mu);
      } else if (jtyp == Data_Model::Job_Type::Neutron_Tof) {
        pat_.GLB_Value[Data_Model::Global_Slot::Lambda] = h.Lambda;
        pat_.Bank_Angle = 2.0f * std::sin(0.5f * pat_.Bank_Angle * Rad);
      }
    }
    pp_.itypd = h.Itypdata;
    pp_.ipow = h.iPow;

    if (ub_lines) {
      Real33& ub = ph_.UB_matrix[1];
      for (int row = 1; row <= 3; ++row)
        if (!Numbers("fff", ub(row, 1), ub(row, 2), ub(row, 3)))
          return Line_Fault("a line of the UB matrix does not read");
      ph_.UB_mat = true;
      ub_ = true;
    }

    Type_Of_Data(out);
    if (Stop_Request stop = Check_Format(); stop) return stop;
    if (ub_) {
      const Real33& ub = ph_.UB_matrix[1];
      out.Out("(a,3f9.5)", " -> Orientation Matrix (UB): ", ub(1, 1), ub(1, 2), ub(1, 3));
      for (int row = 2; row <= 3; ++row) out.Out("(29x,3f9.5)", ub(row, 1), ub(row, 2), ub(row, 3));
    }
    if (Stop_Request stop = Read_Vectors(); stop) return stop;
    const float dmin = pp_.dlim;
    if (dmin > 0.001f)
      out.Out("(a,f7.4,a)", " => Only reflections with d > dmin: ", dmin,
              " Angstroms are considered");
    return Read_Records(out);
  }

  void Type_Of_Data(const Listing& out) {
    Header& h = header_;
    std::string type;
    if (h.Itypdata == Intensity_Data::F_Squared)
      type = h.iPow == 1 ? " F2 and Sig(F2) have been input (from powder or twinned crystal)"
                         : " F2 and Sig(F2) have been input";
    else if (h.Itypdata == Intensity_Data::F)
      type = " F and Sig(F) have been converted to F2, Sig(F2)";
    else if (h.Itypdata == Intensity_Data::Flipping_Ratios) {
      type = " Flipping Ratios  R= I+/I- have been input";
      if (std::abs(h.polarp) < 1e-5f) h.polarp = Global(R_).Polarp = 1.0f;
      if (std::abs(h.polarm) < 1e-5f) h.polarm = Global(R_).Polarm = 1.0f;
    }
    if (h.iPow == 2) type = " Powder integrated intensities of peak-clusters (C.W.)";
    if (h.iPow == -2) type = " Powder F^2 of peak-clusters (T.O.F.)";
    out.Line(" -> Type of data: " + type);
    if (h.Itypdata == Intensity_Data::Flipping_Ratios) {
      out.Out("(a,f8.4)", "   Polarization degree of beam +: ", h.polarp);
      out.Out("(a,f8.4)", "   Polarization degree of beam -: ", h.polarm);
      if (h.nuclear != 0)
        out.Line("   Nuclear structure factors read from input flipping-ratios file ");
    }
  }

  Stop_Request Check_Format() {
    const Header& h = header_;
    const int required =
        h.Itypdata == Intensity_Data::Flipping_Ratios ? (h.nuclear == 0 ? 7 : 8) : 5;
    const int have = Real_Fields(format_);
    if (have < required) {
      const int missing = required - have;
      format_ = format_.substr(0, format_.size() - 1) + "," + std::to_string(missing) + "f8.0)";
      const std::string expected =
          h.Itypdata == Intensity_Data::Flipping_Ratios ? (h.nuclear == 0 ? "5" : "6") : "3";
      Run_Services::Observer().Screen(
          h.Itypdata == Intensity_Data::Flipping_Ratios
              ? " WARNING: For flipping ratio data the program expect to read " + expected +
                    " final real numbers"
              : " WARNING: For integrated intensity data the program expect to read " + expected +
                    " final real numbers");
      Run_Services::Observer().Screen(" WARNING: The format has been changed accordingly to: " +
                                      format_);
    }
    reals_ = std::max(have, required);
    parsed_ = Format_IO::Parse(format_);
    if (!parsed_)
      return std::string("Error reading the format item in the integrated intensity file");
    ORBX_Text::NumCol_from_NumFmt(format_, columns_);
    return std::nullopt;
  }

  Stop_Request Read_Vectors() {
    nvk_ = ph_.Nvk;
    if (nvk_ <= 0) return std::nullopt;
    int count = 0;
    if (!Numbers("i", count) || count != nvk_) return std::string(" Wrong number of k-vectors!! ");
    for (int v = 1; v <= nvk_; ++v) {
      int index = 0;
      float k[3] = {};
      if (!Numbers("ifff", index, k[0], k[1], k[2])) {
        // The line read as kx ky kz, numbered by its place.
        std::string line = line_, format;
        if (line.empty()) return std::string(" Error reading the k-vectors!! ");
        ORBX_Text::FindFMT(0, line, "fff", format);
        if (ORBX_Text::Format_Error_Code != 0 ||
            Format_IO::Read(line, format, k[0], k[1], k[2]) != 0)
          return std::string(" Error reading the k-vectors!! ");
        index = v;
      }
      const int own = std::clamp(index, 1, N_EQ);
      bool differs = false;
      for (int c = 0; c < 3; ++c)
        differs = differs || std::abs(k[c] - ph_.Kvec_Values(own, c + 1)) >= 1e-4f;
      if (differs)
        Run_Services::Observer().Screen_Values(
            " Difference between read and supplied K-vectors: ", index, 0.0f, 1);
    }
    return std::nullopt;
  }

  bool Read_Record(const std::string& line, Record& r) {
    Format_IO::detail::Item_List<Format_IO::In_Item> items;
    const auto add = [&](auto& x) { Format_IO::detail::add_in(items, x); };
    add(r.h), add(r.k), add(r.l);
    if (nvk_ > 0) add(r.m);
    add(r.F), add(r.sigma), add(r.c);
    const Header& h = header_;
    int xs = 3;
    if (nvk_ == 0 && h.Itypdata == Intensity_Data::Flipping_Ratios) xs = h.nuclear == 0 ? 5 : 6;
    if (pp_.Jtyp == Data_Model::Job_Type::Neutron_Tof &&
        !(nvk_ == 0 && h.Itypdata == Intensity_Data::Flipping_Ratios))
      xs = 4;
    // A format may give fewer final reals than a time-of-flight record
    // holds (its check asks for five in all): the values it lacks stay 0
    // instead of being taken from the next line.
    xs = std::min(xs, reals_ - 2);
    for (int i = 0; i < xs; ++i) add(r.x[static_cast<std::size_t>(i)]);
    std::string_view rec[1] = {line};
    if (Format_IO::Read_Records(rec, parsed_, items.span()) != 0) return false;
    if (columns_ >= 0 && static_cast<std::size_t>(columns_) < line.size())
      r.rest = line.substr(static_cast<std::size_t>(columns_),
                           Extra_Info_Column - std::min<std::size_t>(columns_, Extra_Info_Column));
    return true;
  }

  bool Magnetic() const { return ph_.Mag_Mark == 1 || ph_.MagMat > 0; }

  Stop_Request Read_Records(const Listing& out) {
    const Header& h = header_;
    const int max_reflt = Limits().MaxREFLT, max_point = Limits().MaxPOINT;
    const int earlier = Internal::Earlier_Intensities(R_, p_, n_);
    const int earlier_refl = Internal::Earlier_Reflections(R_, p_, n_);
    int running = earlier;
    const float n_sigma = pp_.RMub;
    const bool half_lambda = pp_.Phase_Values[Phase_Slot::Lambda_Half] > 1e-4f ||
                             pp_.Phase_Numbers[Phase_Slot::Lambda_Half] != 0;
    const auto& group = ph_.Phase_SpaceGroup;
    const bool absence_counts =
        ph_.JBT == Phase_Job::Crystal_Structure || ph_.JBT == Phase_Job::Nuclear_Magnetic;
    Intensity_Statistics& st = pp_.Int_Stats;
    std::string line;
    int line_number = ORBX_Text::Format_Line_Number;
    while (File_Units::Read_Line(unit_, line) == 0) {
      ++line_number;
      if (!line.empty() && (line[0] == '!' || line[0] == '#')) continue;
      Record r;
      if (!Read_Record(line, r)) break;
      if (r.h == 0 && r.k == 0 && r.l == 0 && r.m == 0) break;
      if (!Reflection_Terms::Codable_Indices(r.h, r.k, r.l))
        return " Reflection " + std::to_string(r.h) + " " + std::to_string(r.k) + " " +
               std::to_string(r.l) + " of the integrated intensity file: indices lie within " +
               std::to_string(Reflection_Terms::Min_Coded_Index) + ".." +
               std::to_string(Reflection_Terms::Max_Coded_Index) + " ";
      const auto H = Internal::Scattering_Vector(R_, n_, 1, {r.h, r.k, r.l}, r.m);
      const float s = ORBX_Hkl::Hkl_Length_Real(H, ph_.Phase_Cell);
      if (0.5f / s < pp_.dlim) continue;
      // Room before each entry: the entries come down from the top of the
      // reflection arrays, and the flag of the lambda/2 harmonic goes to
      // the same row of the point array IWW.
      ++running;
      const int i = max_reflt - running + 1;
      if (i < 1 || i > max_point || running + earlier_refl > max_reflt ||
          earlier_refl + max_point + running - max_reflt < pat_.NPTS)
        return Too_Many(out);
      // A scale or domain code beyond the tables of the calculation.
      if (r.c > Max_Domain)
        return " => Error reading the integrated-intensity file " + name_ + ", line " +
               std::to_string(line_number) + ": the scale or domain code " + std::to_string(r.c) +
               " lies beyond 0.." + std::to_string(Max_Domain);
      if (r.c < 0) r.c = 0;

      A_.IREFS(i, p_) = Reflection_Terms::Encode_Reflection({n_, 1, r.h, r.k, r.l});
      A_.FOBS(i, p_) = r.F;
      A_.IHKL(i, p_) = r.m;
      A_.extraSXinfo(i, p_).Set(r.rest);
      const ORBX_Hkl::Int3 hkl{r.h, r.k, r.l};
      int code = r.c;
      if (nvk_ == 0) {
        const bool absent = ORBX_Hkl::Hkl_Absent(hkl, group);
        if (absent &&
            (ph_.JBT == Phase_Job::Crystal_Structure || ph_.JBT == Phase_Job::Nuclear_Magnetic ||
             ph_.JBT == Phase_Job::Rigid_Body)) {
          if (Magnetic()) {
            code = -r.c;
          } else {
            out.Out("(a,3i4,a,i2,a)", " -> Reflection: (", r.h, r.k, r.l, ")  of domain ", r.c,
                    " is forbidden (excluded)");
            code = 0;
          }
        }
        const ORBX_Hkl::Int3 twice{2 * r.h, 2 * r.k, 2 * r.l};
        const bool harmonic_absent = absence_counts && ORBX_Hkl::Hkl_Absent(twice, group);
        A_.IWW(i, p_) = half_lambda && !harmonic_absent ? r.c : 0;
      }
      A_.ICOD(i, p_) = code;
      if (r.sigma < 1e-8f) r.sigma = nvk_ == 0 ? 2.0f : 0.001f;
      A_.SIGM(i, p_) = r.sigma;

      if (code != 0) {
        if (h.Itypdata == Intensity_Data::Flipping_Ratios) {
          const float d = std::abs(r.F - 1.0f);
          if (d >= n_sigma * r.sigma) {
            st.SumFlip += r.F;
            st.SumFlipW += (r.F / r.sigma) * (r.F / r.sigma);
            st.SumF2 += d;
            st.SumF2w += (d / r.sigma) * (d / r.sigma);
            st.Sum_Variance += r.sigma * r.sigma;
            ++st.Nobserv;
          }
        } else if (r.F >= n_sigma * r.sigma) {
          Add_Observation(st, r.m, r.F, r.sigma, r.sigma * r.sigma);
        }
      }
      A_.REFS(i, 4, p_) = s;
      if (pp_.Irf == Reflection_Source::Integrated_Partial_Sf) {
        A_.ASFA(i, p_) = r.x[0];
        A_.BSFA(i, p_) = r.x[1];
      }
      if (pat_.Range_From_Data) {
        pat_.Thmin = std::min(pat_.Thmin, s);
        pat_.Thmax = std::max(pat_.Thmax, s);
      }
      if (Stop_Request stop = Corrections(out, i, r, hkl, H, s); stop) return stop;
    }
    st.NREF_INT = running - earlier;
    count_ = st.NREF_INT;
    if (running == 0) {
      Run_Services::Observer().Screen(
          " No reflection read: Probably the format given in the INT file is wrong");
      Run_Services::Observer().Screen(" The used format is: " + format_);
      Run_Services::Observer().Screen(
          " Remember that, even if not given, the program expect to read four real numbers "
          "after  F^2  & Sigma(F^2)");
      Run_Services::Observer().Screen(
          " In the case of flipping ratio data, the program expect to read five/six real numbers "
          "after  F^2  & Sigma(F^2)");
      return std::string(" Zero reflections!! ");
    }
    Finish_Statistics(max_reflt, running);
    List_Statistics(out);
    return std::nullopt;
  }

  static void Add_Observation(Intensity_Statistics& st, int m, float F, float sigma, float w) {
    const float f2w = F * F / w;
    st.SumF2 += F;
    st.SumF2w += f2w;
    st.Sum_Variance += sigma * sigma;
    ++st.Nobserv;
    if (m == 0) {
      st.SumF2_Fund += F, st.SumF2w_Fund += f2w, ++st.Nobserv_Fund;
    } else {
      st.SumF2_Sat += F, st.SumF2w_Sat += f2w, ++st.Nobserv_Sat;
    }
  }

  Stop_Request Too_Many(const Listing& out) {
    const int max_reflt = Limits().MaxREFLT;
    out.Out("(a,i4)", " -> Too many reflections!!! More than :", max_reflt);
    Run_Services::Observer().Screen_Values(" Too many reflections, more than :", max_reflt, 0.0f,
                                           1);
    return std::string(" Too many reflections ");
  }

  // The correction terms of each kind of data for entry i.
  Stop_Request Corrections(const Listing& out, int i, const Record& r, const ORBX_Hkl::Int3& hkl,
                           const std::array<float, 3>& H, float s) {
    const Header& h = header_;
    const float V = ph_.Phase_Cell.volume;
    const auto refs = [&](int row) -> float& { return A_.REFS(i, row, p_); };
    const auto& x = r.x;
    if (std::abs(h.iPow) < 2) {
      if (h.Itypdata == Intensity_Data::Flipping_Ratios && nvk_ == 0) {
        const int first = h.UB_mat == 0 ? 1 : 0;  // x1 is the angle term without UB
        if (h.UB_mat == 0) A_.GAM(i, p_) = x[0];
        if (h.nuclear == 0) {
          refs(1) = x[first], refs(2) = x[first + 1], refs(3) = x[first + 2];
        } else {
          refs(5) = x[first], refs(6) = x[first + 1];
          refs(1) = x[first + 2], refs(2) = x[first + 3], refs(3) = x[first + 4];
        }
        if (h.UB_mat != 0) {
          const Real33& ub = ph_.UB_matrix[1];
          float v[3] = {};
          for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b)
              v[a] += ub(a + 1, b + 1) * static_cast<float>(hkl[static_cast<std::size_t>(b)]);
          const float norm = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
          A_.GAM(i, p_) = norm > 0.0f ? 1.0f - v[2] * v[2] / norm : 0.0f;
        }
      } else if (pp_.Jtyp == Data_Model::Job_Type::Neutron_Tof) {
        const float lambda = x[0], two_theta = x[1];
        refs(5) = lambda, refs(6) = x[2];
        const float st = std::sin(0.5f * two_theta * Rad);
        refs(1) = x[3] * 1000.0f * lambda * lambda * lambda * lambda / (V * V * st * st);
        const float c2 = std::cos(two_theta * Rad);
        if (ph_.Ext_Model == 2) {
          refs(2) = Reflection_Terms::BC_Gauss_A(c2), refs(3) = Reflection_Terms::BC_Gauss_B(c2);
        } else if (ph_.Ext_Model == 3) {
          refs(2) = Reflection_Terms::BC_Lorentz_A(c2);
          refs(3) = Reflection_Terms::BC_Lorentz_B(c2);
        }
      } else {
        refs(1) = x[0], refs(2) = x[1], refs(3) = x[2];
      }
      if (nvk_ == 0 && h.ext_kind != 0 && pp_.Jtyp != Data_Model::Job_Type::Neutron_Tof) {
        const float sin_t = s * h.Lambda;
        const float two_theta = 2.0f * std::asin(std::min(1.0f, sin_t));
        const float sin_2t = std::sin(two_theta);
        // |cos 2theta|, so that the coefficients never see a negative value.
        const float c2 = std::sqrt(std::abs(1.0f - sin_2t * sin_2t));
        refs(1) = 2.0f * 1000.0f * h.Lambda * h.Lambda * h.Lambda / (sin_2t * V * V);
        if (h.ext_kind == 1) {
          refs(2) = Reflection_Terms::BC_Gauss_A(c2), refs(3) = Reflection_Terms::BC_Gauss_B(c2);
        } else if (h.ext_kind == 2) {
          refs(2) = Reflection_Terms::BC_Lorentz_A(c2);
          refs(3) = Reflection_Terms::BC_Lorentz_B(c2);
        }
      }
      return std::nullopt;
    }
    if (h.iPow == 2) {
      if (nvk_ == 0) {
        A_.MLT(i, p_) = ORBX_Hkl::Hkl_Multiplicity(hkl, ph_.Phase_SpaceGroup, true);
      } else {
        A_.MLT(i, p_) = r.c;
        A_.ICOD(i, p_) = 1;
      }
      const float sin2 = h.Lambda * h.Lambda * s * s;
      if (sin2 > 1.0f) {
        const std::string text =
            " Error in the list of reflections (sin^2(Theta) > 1, Check unit cell!)  Reflection:" +
            Format_IO::Write("(3f6.2)", H);
        out.Line(" -> " + text);
        Run_Services::Observer().Screen(text);
        return std::string(" Error in the list of reflections ");
      }
      const float cos_t = std::sqrt(1.0f - sin2);
      refs(2) = static_cast<float>(A_.MLT(i, p_)) *
                Reflection_Terms::Powder_Lp_Absorption(pp_.Jtyp, powder_[0], powder_[1], powder_[2],
                                                       sin2, cos_t);
      // The intensity calculation takes a cluster's correction from row 1
      // (1 for time of flight): j LP belongs there too, or every cluster
      // would calculate as 0.
      refs(1) = refs(2);
    } else if (h.iPow == -2) {
      refs(1) = 1.0f;
      if (nvk_ > 0) {
        A_.MLT(i, p_) = r.c;
        A_.ICOD(i, p_) = 1;
      }
    }
    return std::nullopt;
  }

  void Finish_Statistics(int max_reflt, int running) {
    const Header& h = header_;
    Intensity_Statistics& st = pp_.Int_Stats;
    const int first = max_reflt - running + 1, last = max_reflt - (running - count_);
    const float n_sigma = pp_.RMub;
    if (h.Itypdata == Intensity_Data::F) {
      // The sums gathered are sums of F; the F^2 sums are built again from
      // F^2 = F*F and sigma(F^2) = 2 F sigma(F) over the observations.
      st.SumF = st.SumF2, st.SumF_Fund = st.SumF2_Fund, st.SumF_Sat = st.SumF2_Sat;
      st.SumF2 = st.SumF2_Fund = st.SumF2_Sat = 0.0f;
      st.SumF2w = st.SumF2w_Fund = st.SumF2w_Sat = 0.0f;
      st.Sum_Variance = 0.0f;
      st.Nobserv = st.Nobserv_Fund = st.Nobserv_Sat = 0;
      const float factor =
          pp_.RMuc > 0.9f && pp_.Chi2_Integrated > 0.1f ? pp_.Chi2_Integrated : 1.0f;
      for (int i = first; i <= last; ++i) {
        const float F = A_.FOBS(i, p_);
        if (F < 0.0f) continue;
        const float F2 = F * F, s2 = 2.0f * F * A_.SIGM(i, p_);
        A_.FOBS(i, p_) = F2;
        A_.SIGM(i, p_) = s2;
        if (F2 < n_sigma * s2 || A_.ICOD(i, p_) == 0) continue;
        const float w =
            Pattern(R_, p_).IWGT == Weight_Scheme::Maximum_Likelihood ? 1.0f : s2 * s2 * factor;
        Add_Observation(st, A_.IHKL(i, p_), F2, s2, w);
      }
    } else if (h.Itypdata == Intensity_Data::Flipping_Ratios) {
      st.SumF = st.SumF2;
    } else {
      for (int i = first; i <= last; ++i) {
        const float F2 = A_.FOBS(i, p_);
        if (F2 < n_sigma * A_.SIGM(i, p_) || A_.ICOD(i, p_) == 0 || F2 < 0.0f) continue;
        const float F = std::sqrt(F2);
        st.SumF += F;
        (A_.IHKL(i, p_) == 0 ? st.SumF_Fund : st.SumF_Sat) += F;
      }
    }
    // No observation above the threshold leaves the mean variance at 0.
    st.Mean_Variance = st.Nobserv > 0 ? st.Sum_Variance / static_cast<float>(st.Nobserv) : 0.0f;
    if (Pattern(R_, p_).IWGT == Weight_Scheme::Maximum_Likelihood && st.Mean_Variance > 0.0f) {
      st.SumF2w /= st.Mean_Variance;
      st.SumF2w_Fund /= st.Mean_Variance;
      st.SumF2w_Sat /= st.Mean_Variance;
    }
  }

  void List_Statistics(const Listing& out) const {
    const Intensity_Statistics& st = pp_.Int_Stats;
    out.Out("(a,f4.1,a)", " -> Reflections included only when F2>", pp_.RMub, "* sF2");
    out.Out("(a,i6,a,i10)", " -> Nobserv (I>n*sigma): ", st.Nobserv,
            " -> Total Number of reflections: ", count_);
    out.Out("(a,f12.1,a,f12.1,a,f12.1)", " -> SumF:", st.SumF, " SumF2:", st.SumF2,
            " SumF2w:", st.SumF2w);
    out.Line(" => Weighting Scheme:");
    const int iwgt = Pattern(R_, p_).IWGT;
    if (iwgt == 1) {
      out.Line(" => Normalized Unit(equal) weight for all reflections: w=1.0/MeanVariance");
      out.List({"    Mean Variance for unit Weighting:", st.Mean_Variance});
    } else if (iwgt == 2) {
      out.Line(" => Modified weight: w(H)=1.0/(Variance(GobsH)+0.01*GcalH)");
    } else {
      out.Line(" => Conventional weight: w(H)=1.0/Variance(GobsH)");
    }
  }

  Data_Model::Engine_Records& R_;
  int p_, n_;
  Pattern_Record& pat_;
  Phase_Record& ph_;
  Phase_Pattern_Record& pp_;
  Dynamic_Arrays& A_;
  int unit_ = 0;
  std::string name_;
  std::string format_;
  Format_IO::Format_Handle parsed_;
  int columns_ = 0;
  int reals_ = 0;
  int nvk_ = 0;
  int count_ = 0;
  bool ub_ = false;
  std::string line_;
  Header header_;
  std::array<float, 3> powder_{};  // C, K, muR of the X-ray powder line
};

}  // namespace

std::optional<std::string> Read_Int_Intensities_Checked(Data_Model::Engine_Records& R, int pattern,
                                                        int phase) {
  return Int_Reader(R, pattern, phase).Read();
}

std::optional<std::string> Read_Int_Intensities_Checked(int pattern, int phase) {
  return Read_Int_Intensities_Checked(Data_Model::Records(), pattern, phase);
}

void Read_Int_Intensities(Data_Model::Engine_Records& R, int pattern, int phase) {
  Internal::Stop_If(Read_Int_Intensities_Checked(R, pattern, phase));
}

void Read_Int_Intensities(int pattern, int phase) {
  Read_Int_Intensities(Data_Model::Records(), pattern, phase);
}

}  // namespace Reflection_Lists
