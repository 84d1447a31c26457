// The magnetic domains of a phase: their blocks in the listing and the
// magnetic-domain reflection file of the first cycle.
#include <string>

#include "engine/data_model/magdom_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/run/front_end_state.h"
#include "engine/run_services/run_files.h"
#include "engine/run_setup/phase_setup.h"
#include "phase_setup_internal.h"
#include "text_math/kit_text.h"

namespace Run_Setup {

using namespace Data_Model;
using namespace Internal;

namespace {

constexpr std::string_view Domain_Rule =
    "  =====================================================================================";
// The labels start after 31 blanks and take 10 characters each, so ten fit whole; what goes beyond
// is cut off.
constexpr std::size_t Label_Buffer_Width = 132;

}  // namespace

// Writes a heading and three matrix rows per domain to the given unit. Indices start at 1, and the
// second loop condition stops at Max_Domains even when the count is larger.
void Internal::Write_Domain_Blocks(int unit, const MagDom_Record& d, bool translations) {
  for (int k = 1; k <= d.Domain_Count && k <= Max_Domains; ++k) {
    // With chirality a domain has two populations and two codes, one per chirality; otherwise just
    // the first of each is printed.
    if (d.Chirality)
      Put(unit, "(A,I2,A,2F12.4,A,2F12.4)", "      Matrix of Magnetic Domain #:", k,
          " -> Populations: ", d.Population(k, 1), d.Population(k, 2),
          "  Codes:", d.Population_Code(k, 1), d.Population_Code(k, 2));
    else
      Put(unit, "(A,I2,A,F12.4,A,F12.4)", "      Matrix of Magnetic Domain #:", k,
          " -> Population: ", d.Population(k, 1), "  Code:", d.Population_Code(k, 1));
    for (int i = 1; i <= 3; ++i) {
      const auto& r = d.Rotation[k];
      // Component i of the translation stands at the end of matrix row i, so the block reads as a
      // rotation with its translation column.
      if (translations)
        Put(unit, "(20X,3I4,F8.4)", r(i, 1), r(i, 2), r(i, 3), d.Translation[k][i]);
      else
        Put(unit, "(20X,3I4)", r(i, 1), r(i, 2), r(i, 3));
    }
  }
}

// The file "<code>_mdom.hkl" with the domains of the phase, its column
// title and the line of its column labels.
void Internal::Open_Domain_File(Data_Model::Engine_Records& R, int phase) {
  // The phase must already own a domain set, because its MagDom_Index is used directly as the
  // index of the record.
  const Phase_Record& ph = Phase(R, phase);
  const MagDom_Record& d = MagDom_Records(R)[ph.MagDom_Index];
  const std::string name =
      std::string(ORBX_Kit::Trim_Right(Run_Services::Front_End().pcr_code)) + "_mdom.hkl";
  // The unit has to be open before the first Put below, and it is still open on return so that the
  // reflection lines can follow the column labels.
  Run_Services::Open_Run_Output(Domain_Unit, name, {.action = File_Units::Action::Readwrite});
  Put(Domain_Unit, "(A,I2)",
      " => Contributions to the square of Magnetic interaction vector of Magnetic Domains for "
      "phase:",
      phase);
  Put(Domain_Unit, "(A)", " => Calculations displayed only for the first cycle");
  std::string title =
      "  = h      k      l      F2mag                  F2-for each domain                    =";
  if (d.Chirality) {
    Put(Domain_Unit, "(A)", "  => Chirality domains are included for this phase");
    title =
        "  = h      k      l      F2mag      F2-for each domain + F2-for each chirality domain =";
  }
  // The MAGDOMT form gives each domain a translation.
  Write_Domain_Blocks(Domain_Unit, d, d.Time_Reversal);
  Put(Domain_Unit, "(A)", "   ");
  Put(Domain_Unit, "(A)", Domain_Rule);
  Put(Domain_Unit, "(A)", std::string(ORBX_Kit::Trim_Right(title)));
  Put(Domain_Unit, "(A)", Domain_Rule);
  std::string labels(31, ' ');
  for (int k = 1; k <= d.Domain_Count && k <= Max_Domains; ++k)
    labels += Format_IO::Write("(A,I2)", "      D:", k);
  // The chirality labels come after the whole run of domain labels, not in pairs: two domains give
  // D: 1, D: 2, Ch: 1, Ch: 2.
  if (d.Chirality)
    for (int k = 1; k <= d.Domain_Count && k <= Max_Domains; ++k)
      labels += Format_IO::Write("(A,I2)", "     Ch:", k);
  Put(Domain_Unit, "(A)",
      std::string(ORBX_Kit::Trim_Right(ORBX_Kit::Cut_Text(labels, Label_Buffer_Width))));
}

}  // namespace Run_Setup
