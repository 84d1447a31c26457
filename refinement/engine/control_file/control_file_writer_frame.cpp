// The frame of the control-file writer: the layout decision, the values
// rendered on copies before the first line, the order of the blocks, the
// head of every phase block with its command block, and the choice of the
// file written at the end of a run.
#include <algorithm>
#include <cmath>
#include <vector>

#include "control_file_writer_internal.h"
#include "engine/control_file/control_file.h"
#include "engine/control_file/control_file_writer.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/magdom_record.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/run/front_end_state.h"
#include "engine/run/run_messages.h"
#include "engine/run_services/run_observer.h"
#include "engine/setup_base/codewords.h"
#include "symmetry/orbx_space_groups.h"
#include "text_math/orbx_text.h"

namespace Control_File {

namespace Writer {

namespace {

const std::string Separator = "!" + std::string(79, '-');

void Prepare(Context& c) {
  const Global_Control& g = c.g();
  c.npatt = std::clamp(g.NPATT, 0, Pattern_Slots);
  // A title that does not begin with "COMM" turns a file read in the
  // single-pattern layout into the multi-pattern layout.
  c.single = c.npatt == 1 && g.Single_Pattern_Layout && g.Title.substr(0, 4) == "COMM";
  for (int p = 1; p <= Pattern_Slots; ++p)
    c.nbckgd[p] = c.pat(p).NBCKGD_Sign < 0 ? -std::abs(c.pat(p).NBCKGD) : c.pat(p).NBCKGD;
  const int nphase = std::clamp(g.NPHASE, 0, NPHT);
  bool unnumbered = false;
  for (int p = 1; p <= Pattern_Slots; ++p)
    for (int i = 1; i <= NPHT; ++i) {
      const Phase_Pattern_Record& pp = c.pp(i, p);
      int irf = pp.Irf;
      if (!c.single && i <= nphase && p <= c.npatt && pp.Phase_Contributes != 0 &&
          std::abs(c.ph(i).JBT) == Phase_Job::Profile_Matching_Scale)
        irf = 2;
      c.irf[p][i] = irf;
    }
  // Automatic numbering is written off when a phase of Jbt 2 takes no
  // reflections (Irf 0) in some pattern; no parameter is then refined.
  for (int i = 1; i <= nphase; ++i)
    for (int p = 1; p <= c.npatt; ++p)
      if (c.ph(i).JBT == Phase_Job::Profile_Matching_Scale &&
          c.pp(i, p).Irf == Reflection_Source::Generated)
        unnumbered = true;
  c.aut = g.Aut && !unnumbered ? 1 : 0;
  c.nref = g.Aut && unnumbered ? 0 : g.NREF_Count;
  c.limit_in_degrees.assign(static_cast<std::size_t>(std::max(g.NRELL, 0)) + 1, false);
}

// The command block; the magnetic-domain lines get the current populations
// after their first colon.
void Write_Commands(Context& c, int phase) {
  const Phase_Record& ph = c.ph(phase);
  const int count = std::clamp(ph.Phase_Command_Count, 0, Max_Phase_Commands);
  if (count == 0) return;
  c.Line("COMMANDS");
  const MagDom_Record* set = ph.MagDom_Index >= 1 && ph.MagDom_Index <= Max_MagDom_Records
                                 ? &c.r.MagDom[ph.MagDom_Index]
                                 : nullptr;
  const int domains = set ? std::clamp(set->Domain_Count, 0, Max_Domains) : 0;
  int domain = 0;
  // The reader takes two populations per line from the first operator with
  // a chirality phase on: the lines before it keep one.
  bool chirality = false;
  for (int k = 1; k <= count; ++k) {
    std::string line(Trim_Right(ph.Phase_Commands[k]));
    const std::size_t colon = line.find(':');
    const std::string upper = ORBX_Text::Upper_Case_Copy(line);
    const std::size_t at = upper.find("MAGDOM");
    if (set && at != std::string::npos && colon != std::string::npos) {
      ++domain;
      if (set->Chirality && upper.compare(at, 7, "MAGDOMT") != 0 && at + 6 < colon) {
        ORBX_Space_Groups::Int_Matrix3 rotation{};
        float phase_value = 0.0f;
        ORBX_Space_Groups::Read_SymOp_Text(std::string_view(upper).substr(at + 6, colon - at - 6),
                                           rotation, phase_value);
        chirality = chirality || phase_value > 0.001f;
      }
      const std::string word = set->Twin ? "TWIN" : "    ";
      line.resize(colon + 1);
      if (domain <= domains) {
        // The last population is the complement of the others: not refined.
        const auto code = [&](int d, int comp) {
          const bool last = d == domains && comp == (set->Chirality ? 2 : 1);
          return last ? 0.0f : set->Population_Code(d, comp);
        };
        line += chirality ? Format_IO::Write("(2F10.5,2F8.2,4X,A)", set->Population(domain, 1),
                                             set->Population(domain, 2), code(domain, 1),
                                             code(domain, 2), word)
                          : Format_IO::Write("(F10.5,F8.2,4X,A)", set->Population(domain, 1),
                                             code(domain, 1), word);
      }
      line = std::string(Trim_Right(line));
    }
    c.Line(line);
  }
  c.Line("END COMMANDS");
}

}  // namespace

const Global_Control& Context::g() const { return r.Global; }
const Pattern_Record& Context::pat(int p) const { return r.Patterns[p]; }
const Phase_Record& Context::ph(int i) const { return r.Phases[i]; }
const Phase_Pattern_Record& Context::pp(int i, int p) const { return r.Phase_Patterns[p][i]; }
const Atom_Param_Record& Context::atom(int n) const { return r.Atoms[n]; }

void Write_Phase(Context& c, int phase) {
  c.Line(Separator);
  for (int p = 1; p <= c.npatt; ++p)
    if (c.pat(p).Pattern_Used != 0 && c.pp(phase, p).Phase_Contributes != 0)
      c.Put("(A,I3,A,I3,A,F8.2)", "!  Data for PHASE number: ", phase,
            "  ==> Current R_Bragg for Pattern#", p, ": ", c.pp(phase, p).R_Bragg);
  c.Line(Separator);
  c.Line(Trim_Right(c.ph(phase).Phase_Title));
  c.Line("!");
  Write_Commands(c, phase);
  Write_Phase_Header(c, phase);
  Write_Phase_Symmetry(c, phase);
  Write_Atoms(c, phase);
  Write_Cell_Transformation(c, phase);
  for (int p = 1; p <= c.npatt; ++p)
    if (c.pp(phase, p).Phase_Contributes != 0) {
      Write_Pattern_Block(c, phase, p);
      Write_Shift_Lines(c, phase, p);
      Write_Size_Strain(c, phase, p);
      Write_Pattern_Block_End(c, phase, p);
    }
  Write_Phase_End(c, phase);
}

}  // namespace Writer

std::string Render_Pcr_File(Data_Model::Engine_Records& R) {
  using namespace Writer;
  // Decoded code cells hold multipliers: the file gets codewords, and the
  // records get their decoded cells back afterwards (only those change).
  const Run_Setup::Decoded_Codes decoded = Run_Setup::Keep_Decoded_Codes(R);
  Run_Setup::Make_Codewords(R);
  // The limits lines show the cell limits of the run set-up; the arrays get
  // their own back afterwards.
  Dynamic_Arrays& a = Arrays();
  std::vector<float> low, high;
  if (a.VLIM1.Allocated() && a.VLIM2.Allocated()) {
    low.assign(a.VLIM1.All().begin(), a.VLIM1.All().end());
    high.assign(a.VLIM2.All().begin(), a.VLIM2.All().end());
    if (R.Global.NRELL != 0) Apply_Cell_Limits(R);
  }
  std::string text;
  {
    Context c(R, a);
    Prepare(c);
    Write_Head(c);
    Write_Instrument_Blocks(c);
    Write_Pattern_Blocks(c);
    for (int i = 1; i <= std::clamp(c.g().NPHASE, 0, NPHT); ++i) Write_Phase(c, i);
    Write_Closing_Blocks(c);
    text = std::move(c.out);
  }
  if (!low.empty()) {
    std::copy(low.begin(), low.end(), a.VLIM1.All().begin());
    std::copy(high.begin(), high.end(), a.VLIM2.All().begin());
  }
  Run_Setup::Restore_Decoded_Codes(R, decoded);
  return text;
}

std::string Render_Pcr_File() { return Render_Pcr_File(Data_Model::Records()); }

bool Keep_Control_File(const Data_Model::Engine_Records& R, float final_chi2) {
  using namespace Data_Model;
  const Global_Control& g = R.Global;
  if (std::abs(g.ICRYG) >= Run_Kind::Monte_Carlo || g.NXT == 2 ||
      Run_Services::Front_End().sequential_mode == 1)
    return false;
  for (int p = 1; p <= std::clamp(g.NPATT, 0, Pattern_Slots); ++p) {
    const int job = R.Patterns[p].JOBTYP;
    if (R.Patterns[p].Pattern_Used != 0 && job != Job_Type::Neutron_Tof && job != Job_Type::Xray &&
        job != Job_Type::Neutron && job != Job_Type::Electron)
      return false;
  }
  // The reference is the chi-squared read from the file's head comment, or
  // the first cycle's when the file has no such comment or its value is
  // next to nothing: a file written by hand (or by another program) is then
  // judged by the run's own start.
  const bool from_file =
      g.Previous_Chi2 >= 1e-4f && g.Previous_Chi2 != Global_Control::Chi2_Not_Read;
  const float reference = from_file ? g.Previous_Chi2 : g.Chi2_Initial;
  return !(1.2f * reference > final_chi2);
}

bool Keep_Control_File(float final_chi2) {
  return Keep_Control_File(Data_Model::Records(), final_chi2);
}

bool Write_Pcr_File_At_Run_End(Data_Model::Engine_Records& R) {
  using namespace Data_Model;
  Global_Control& g = R.Global;
  if (g.NXT == 0) return true;
  if (Keep_Control_File(R, g.Chi2_Final)) {
    g.NXT = 2;
    Run_Services::Observer().Screen(" W A R N I N G! ");
    Run_Services::Observer().Screen(
        " Current parameters not saved to the current PCR file: final(Chi2) > 1.2*initial(Chi2) ");
    Run_Services::Observer().Screen(" Current parameters are saved in a file of extension NEW ");
  }
  return Write_Pcr_File(R);
}

bool Write_Pcr_File_At_Run_End() { return Write_Pcr_File_At_Run_End(Data_Model::Records()); }

}  // namespace Control_File
