// Weight fractions of the phases of a pattern (Hill and Howard, J. Appl.
// Cryst. 20 (1987) 467: w = S Z M V, here with ZM in ATZ and the
// Brindley micro-absorption coefficient) and the agreement blocks that
// list them.
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/data_model/phase_slot.h"
#include "engine/final_output/final_output.h"
#include "engine/run_services/run_files.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"

namespace Final_Output {

namespace {

// Weight_Fractions and Write_Agreement_Blocks both use this, so a phase left out of the weights is
// also the one printed without a fraction.
bool Magnetic(int jbt) {
  return std::abs(jbt) == Data_Model::Phase_Job::Magnetic ||
         std::abs(jbt) == Data_Model::Phase_Job::Magnetic_Spherical;
}

}  // namespace

// Gives each phase 100 w / W with w = S V ATZ / Brindley, and its standard deviation. The
// reflection count r includes the magnetic phases, as it is added before they are skipped.
Fractions Weight_Fractions(Data_Model::Engine_Records& R, int p, int& r) {
  Fractions f;
  const int nphase = Data_Model::Global(R).NPHASE;
  Data_Model::Slots<double, Data_Model::NPHT> w{}, v{};
  r = 0;
  double W = 0.0, Q = 0.0;
  for (int k = 1; k <= nphase; ++k) {
    Data_Model::Phase_Pattern_Record& pp = Data_Model::Phase_Pattern(R, k, p);
    const int jbt = Data_Model::Phase(R, k).JBT;
    r += pp.Reflection_Counts;
    if (Magnetic(jbt)) continue;
    // A coefficient that is missing or near zero becomes 1, which keeps the division below finite.
    // It is changed in the record itself, so the agreement blocks print the 1 too.
    if (pp.Brind < 1.0e-4f) pp.Brind = 1.0f;
    const int a = std::abs(jbt);
    // Phases of other jobs, or ones that do not contribute, keep a weight of zero and so get a
    // fraction of zero.
    if (pp.Phase_Contributes == 1 && (jbt == Data_Model::Phase_Job::Crystal_Structure || a == 3 ||
                                      a == 4 || a == 6 || a == 10)) {
      const double S = pp.Phase_Values[Data_Model::Phase_Slot::Scale], V = pp.Cell_Volume;
      w[k] = S * V * Data_Model::Phase(R, k).ATZ / pp.Brind;
      // This is the relative variance of the weight, from scale and volume alone; a zero scale or
      // volume adds nothing instead of dividing by zero.
      v[k] = (S != 0.0 ? pp.Scale_Variance / (S * S) : 0.0) +
             (V != 0.0 ? pp.Cell_Volume_Variance / (V * V) : 0.0);
    }
    W += w[k];
    Q += w[k] * w[k] * v[k];
  }
  // With no weight at all, the divisor 1 makes every fraction 0 instead of 0/0.
  if (W < 1.0e-11) W = 1.0;
  for (int k = 1; k <= nphase; ++k) {
    f.fraction[k] = static_cast<float>(100.0 * w[k] / W);
    // The relative variances of the weight and of the total add. For weights 3 and 1 with v 0.01
    // and 0.04, Q is 0.13 and W is 4, so the first phase has 75 with a deviation of 75 x sqrt(0.01
    // + 0.13/16) = 10.1.
    f.sigma[k] = static_cast<float>(f.fraction[k] * std::sqrt(std::abs(v[k] + Q / (W * W))));
  }
  return f;
}

// Needs the fractions of the same pattern, so Weight_Fractions runs first. The blocks go to two
// units alike, and the short BRAG lines to a third if JCIL asks for them and that unit is
// connected.
void Write_Agreement_Blocks(Data_Model::Engine_Records& R, int p, const Fractions& f,
                            const Data_Model::Slots<float, Data_Model::NPHT>& r_bragg,
                            const Data_Model::Slots<float, Data_Model::NPHT>& r_f) {
  const int units[2] = {Run_Services::Run_File_Unit(2), Run_Services::Summary_Unit()};
  const int rpa = Run_Services::Run_File_Unit(4);
  const bool rpa_lines =
      Data_Model::Rpa_File(Data_Model::Global(R).JCIL) && File_Units::Is_Connected(rpa);
  const std::string dashes = "     " + std::string(53, '-');
  for (const int u : units) {
    File_Units::Write_Line(u, "");
    File_Units::Write_Line(u, dashes);
    File_Units::Write_Line(
        u,
        Format_IO::Write("(a,i3)", "     BRAGG R-Factors and weight fractions for Pattern #", p));
    File_Units::Write_Line(u, dashes);
  }
  for (int k = 1; k <= Data_Model::Global(R).NPHASE; ++k) {
    const Data_Model::Phase_Pattern_Record& pp = Data_Model::Phase_Pattern(R, k, p);
    const Data_Model::Phase_Record& ph = Data_Model::Phase(R, k);
    // Phases refined on integrated intensities get neither a block nor a BRAG line.
    if (std::abs(pp.Irf) == Data_Model::Reflection_Source::Integrated_Intensities) continue;
    const std::string name = std::string(ORBX_Kit::Trim_Right(ph.Phase_Title));
    std::vector<std::string> lines;
    if (Magnetic(ph.JBT)) {
      lines = Format_IO::Write_Records("(/,' => Phase:',i3,5x,a,/,' => Magnetic R-factor: ',e10.3)",
                                       k, name, r_bragg[k]);
    } else {
      // The slashes in the format start new records, the first giving an empty line before the
      // block. The volume's deviation is the square root of the stored variance.
      lines = Format_IO::Write_Records(
          "(/,' => Phase:',i3,5x,a,/,' => Bragg R-factor: ',e10.3,'   Vol:',f9.3,'(',f6.3,')  "
          "Fract(%): ',f7.2,'(',f5.2,')',/,' => Rf-factor=',e10.3,'         ATZ:',f16.3,'   "
          "Brindley: ',f7.4)",
          k, name, r_bragg[k], pp.Cell_Volume, std::sqrt(std::abs(pp.Cell_Volume_Variance)),
          f.fraction[k], f.sigma[k], r_f[k], ph.ATZ, pp.Brind);
    }
    for (const int u : units)
      for (const std::string& l : lines) File_Units::Write_Line(u, l);
    if (rpa_lines)
      File_Units::Write_Line(
          rpa, Format_IO::Write("('BRAG',i1,2f9.3,4f12.3)", k, r_bragg[k], r_f[k], pp.Cell_Volume,
                                f.fraction[k], ph.ATZ, pp.Brind));
  }
}

}  // namespace Final_Output
