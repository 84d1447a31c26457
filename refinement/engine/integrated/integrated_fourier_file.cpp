// The Fourier reflection file of the integrated-intensity patterns: the
// phase line and the entries of each group of reflections in the layout of
// the pattern's Fou option.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/reflection_terms/reflection_terms.h"
#include "engine/run_services/run_files.h"
#include "sxtal_intensities_internal.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"

namespace Sxtal_Intensities::Internal {

namespace {

constexpr float Degrees = 57.29578f;
constexpr int Fourier_Kind = 7;

struct Entry {
  int h = 0, k = 0, l = 0;
  float A = 0, B = 0, fc = 0, fo = 0, phi = 0, sigma = 0, stl = 0;
};

void Write_Entry(int unit, int fou, const Entry& e) {
  switch (std::abs(fou)) {
    case Data_Model::Fourier_Output::Cambridge:
      File_Units::Write(unit, "(3i5,4f10.4)", e.h, e.k, e.l, e.fc, e.phi, e.fo, e.sigma);
      break;
    case Data_Model::Fourier_Output::Shelx:
      File_Units::Write(unit, "(3i4,2f8.2)", e.h, e.k, e.l, e.fo, e.sigma);
      break;
    case Data_Model::Fourier_Output::Fourier:
      File_Units::Write(unit, "(3i4,3f10.4,f8.5)", e.h, e.k, e.l, e.A, e.B, e.fo, e.stl);
      break;
    case Data_Model::Fourier_Output::Density_Maps:
      File_Units::Write(unit, "(3i4,3f12.4)", e.h, e.k, e.l, e.fo, e.fc, e.phi);
      break;
    case Data_Model::Fourier_Output::Merged:
      File_Units::Write(unit, "(3i4,5f14.6)", e.h, e.k, e.l, e.fc, e.phi, e.fo, e.sigma, e.stl);
      break;
    default:
      break;
  }
}

Entry Reflection_Entry(int slot, int p) {
  const Data_Model::Dynamic_Arrays& A = Data_Model::Arrays();
  const Reflection_Terms::Reflection_Code c = Reflection_Terms::Decode_Reflection(A.IREFS(slot, p));
  Entry e;
  e.h = c.h, e.k = c.k, e.l = c.l;
  e.A = A.ASFA(slot, p), e.B = A.BSFA(slot, p);
  e.phi = Degrees * A.FHASEN(slot, p);
  e.stl = A.REFS(slot, 4, p);
  return e;
}

}  // namespace

Fourier_File::Fourier_File(Data_Model::Engine_Records& R, int pattern, int phase) : p_(pattern) {
  fou_ = Data_Model::Pattern(R, pattern).JFOU;
  if (fou_ == Data_Model::Fourier_Output::None) return;
  unit_ = Run_Services::Run_File_Unit(Fourier_Kind);
  if (!File_Units::Is_Connected(unit_)) {
    fou_ = Data_Model::Fourier_Output::None;
    return;
  }
  if (std::abs(fou_) < Data_Model::Fourier_Output::Fourier)
    File_Units::Write(unit_, "(a,i3,1x,a)", " Phase no.: ", phase,
                      Data_Model::Padded_To_Width(Data_Model::Phase(R, phase).Phase_Title, 30));
  // The entries are those of runs of integrated intensities: the
  // integrated-intensity pattern of a refinement of patterns keeps the
  // phase line alone.
  if (Data_Model::Global(R).ICRYG == Data_Model::Run_Kind::Pattern_Refinement)
    fou_ = Data_Model::Fourier_Output::None;
}

void Fourier_File::Member(int slot, float scale) {
  if (fou_ != Data_Model::Fourier_Output::None) members_.push_back({slot, scale});
}

void Fourier_File::Observed(int slot, float scale, float fo, float sigma, float G, bool flipping) {
  if (fou_ == Data_Model::Fourier_Output::None) return;
  const Data_Model::Dynamic_Arrays& A = Data_Model::Arrays();
  if (flipping) {
    Entry e = Reflection_Entry(slot, p_);
    e.fc = e.fo = std::sqrt(e.A * e.A + e.B * e.B);
    if (std::abs(fou_) == Data_Model::Fourier_Output::Merged) e.sigma = 0.000001f;
    Write_Entry(unit_, fou_, e);
    members_.clear();
    return;
  }
  const float rho = G > 0.0f ? std::sqrt(std::max(fo, 0.0f) / G) : 1.0f;
  // The deviation of each modulus |Fo| = rho |Fc| from that of rho: rho
  // sigma/(2 Fo) |Fc|, that is sigma/(2 sqrt(Fo scale y)) for a reflection
  // alone.  A zero observation takes the modulus of an intensity of one
  // sigma, |Fc| sqrt(sigma/G), not a deviation of 0.
  const float relative = fo > 0.0f ? rho * sigma / (2.0f * fo)
                         : G > 0.0f ? std::sqrt(std::max(sigma, 0.0f) / G)
                                    : 0.0f;
  members_.push_back({slot, scale});
  for (const auto& member : members_) {
    const int j = member.first;
    if (A.ICOD(j, p_) == 0) continue;
    Entry e = Reflection_Entry(j, p_);
    const float f = std::sqrt(std::max(A.FF(j, p_), 0.0f));
    e.fc = f;
    e.fo = rho * f;
    e.sigma = std::max(0.001f * std::abs(e.fo), relative * f);
    Write_Entry(unit_, fou_, e);
  }
  members_.clear();
}

}  // namespace Sxtal_Intensities::Internal
