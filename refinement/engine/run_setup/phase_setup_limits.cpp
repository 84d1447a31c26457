// After the phase loop: the parameter limits (with the converted cell
// limits), the settings of a global optimisation, and the names and
// starting values of the varied parameters.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/run/reading_errors.h"
#include "engine/run/run_messages.h"
#include "engine/run_services/run_observer.h"
#include "engine/run_setup/phase_setup.h"
#include "engine/setup_base/codewords.h"
#include "engine/setup_base/parameter_names.h"
#include "phase_setup_internal.h"
#include "text_math/kit_text.h"

namespace Run_Setup {

using namespace Data_Model;
using namespace Internal;

namespace {

constexpr int Cell_Parameters = 6;
// Cell parameter j = 1..6 sits in slot First_Cell_Slot - 1 + j of Phase_Numbers, which gives slots
// 6 to 11. Cell_Constants, in contrast, is indexed by j itself.
constexpr int First_Cell_Slot = 6;
constexpr std::size_t Name_Width = 20;
constexpr std::size_t Justified_Width = 8;

}  // namespace

// Decodes the codewords and then looks at the error code. A positive code gives a warning on the
// screen and false; the run isn't stopped here, so the caller has to act on the result.
bool Codes_Decoded_Again(Data_Model::Engine_Records& R) {
  Decode_Codewords(R);
  if (Run_Services::Error_Code() <= 0) return true;
  Run_Services::Observer().Screen(" => W A R N I N G : error after modifying codes! ");
  return false;
}

bool Codes_Decoded_Again() { return Codes_Decoded_Again(Data_Model::Records()); }

// Lists the limits as they were read, converts those of the cell parameters, and lists the
// converted ones again. The call on atom codes comes before the early return, so it takes place
// even without limits.
void Parameter_Limits_Listing(Data_Model::Engine_Records& R) {
  Phase_Has_Atom_Codes(R);
  const int limits = Global(R).NRELL;
  if (limits == 0) return;
  Dynamic_Arrays& a = Arrays();
  Put(Listing_Unit, "(/,A,/)", " => The following parameter limits have been read:");
  // Two kinds of index are in use. ILI(i) gives the parameter number, which addresses VLIM1 and
  // VLIM2, while DVX and JPOUT go by the position i in the list. If the third limit belongs to
  // parameter 12, its range is in VLIM1(12) and VLIM2(12) but its step in DVX(3).
  for (int i = 1; i <= limits; ++i)
    Put(Listing_Unit, "(A,I4,A,2F10.4,A,F10.4,I5)", "  -> Parameter no.: ", a.ILI(i),
        " Limits: ", a.VLIM1(a.ILI(i)), a.VLIM2(a.ILI(i)),
        " Step for SA & BoundaryCond: ", a.DVX(i), a.JPOUT(i));
  bool found = false;
  // The conversion must follow the first listing, because both listings read VLIM1 and VLIM2 and
  // the first is meant to show the values as read.
  Convert_Cell_Limits(R, found);
  if (!found) return;
  // Searches the cell slots of each phase in each pattern for the limited parameter numbers. A
  // number shared by several cell slots, phases or patterns is printed once for each match.
  for (int p = 1; p <= Pattern_Count(R); ++p)
    for (int k = 1; k <= Global(R).NPHASE; ++k)
      for (int i = 1; i <= limits; ++i)
        for (int j = 1; j <= Cell_Parameters; ++j)
          if (Phase_Pattern(R, k, p).Phase_Numbers[First_Cell_Slot - 1 + j] == a.ILI(i))
            Put(Listing_Unit, "(A,I4,A,2F12.5)",
                "  -> Modified internal limit for cell parameter no.: ", a.ILI(i),
                " Limits: ", a.VLIM1(a.ILI(i)), a.VLIM2(a.ILI(i)));
}

void Parameter_Limits_Listing() { Parameter_Limits_Listing(Data_Model::Records()); }

// Writes the settings of a Monte Carlo or a simulated annealing run; for other kinds of run it
// writes nothing. The same Nconfg is reported as random configurations in the first case and as
// cycles per temperature in the second.
void Global_Optimisation_Settings(Data_Model::Engine_Records& R) {
  const Global_Control& g = Global(R);
  if (g.ICRYG == Run_Kind::Monte_Carlo) {
    Put(Listing_Unit, "(/,A,I7,A,I4,A)", "  => A number of ", g.Nconfg,
        " random configurations will be tested on ", g.Num_Ref, " observations");
    Put(Listing_Unit, "(A,I3,A)", "     The best ", g.Nsolu, " solutions will be printed");
    if (g.Nscalef != 0)
      Put(Listing_Unit, "(A)", "     The scale factor will be calculated automatically");
    return;
  }
  if (g.ICRYG != Run_Kind::Simulated_Annealing) return;
  Put(Listing_Unit, "(/,A,/)", "  => SIMULATED ANNELING PARAMETERS    ");
  Put(Listing_Unit, "(A,F8.3)", "  => The Initial temperature for SA is    :", g.T_ini);
  Put(Listing_Unit, "(A,F8.3)", "  => The annealing parameter        is    :", g.Anneal);
  Put(Listing_Unit, "(A,F8.3)", "  => The minimun accepted conf.(%)  is    :", g.Accept);
  Put(Listing_Unit, "(A,I8)", "  => The maximum number of temperatures is:", g.NumTemps);
  Put(Listing_Unit, "(A)",
      g.InitConf == 0 ? "  => The initial configuration is selected at random"
                      : "  => The initial configuration is read from PCR file");
  Put(Listing_Unit, "(A,I7,A,I4,A)", "  => A number of ", g.Nconfg,
      " cycles/temperature will be performed on ", g.Num_Ref, " observations");
  Put(Listing_Unit, "(A,I7,A)", "  => A number of ", g.NumThCyc,
      " thermalization cycles will be performed before taking averages");
  Put(Listing_Unit, "(A,I3,A)", "     The best ", g.Nsolu, " solutions will be printed");
  if (g.ISwap != 0)
    Put(Listing_Unit, "(A)", "  => Swaping of coordinates are allowed in this SAn run");
  // Keeps the count between 0 and the size limit of the switch list, so the loop can't read past
  // it. A negative count becomes 0 and the line is left out.
  const int n = std::min(std::max(g.Var_Real_Imag, 0), Max_Switch_Coefficients);
  if (n != 0) {
    // The number of integers is known only at run time, so the items are collected first. The text
    // must go in first because the format starts with A.
    Items items;
    items.Text(" => Coefficients allowed to switch Real/Imaginary:");
    for (int i = 1; i <= n; ++i) items.Integer(g.RealImag_Switch_List[i]);
    items.Put(Listing_Unit, "(A,12I8)");
  }
  Put(Listing_Unit, "(A)",
      g.Nscalef != 0 ? "     The scale factor will be calculated automatically"
                     : "     The scale factor is fixed (or in the parameter set)");
  Put(Listing_Unit, "(A)",
      g.NAlgor == 0 ? "     The Corana Algorithm is selected (variable steps)"
                    : "     The steps in parameter space are fixed by user");
}

void Global_Optimisation_Settings() { Global_Optimisation_Settings(Data_Model::Records()); }

// A name without its phase suffix "_ph1" (the run of a global search names
// the parameters of its one phase without it): what comes before the
// suffix, its first eight characters right-justified.
std::string Internal::Name_Without_Phase_Suffix(std::string_view name) {
  // A name without the suffix is returned as it came, with no justification.
  const std::size_t m = name.find("_ph1");
  if (m == std::string_view::npos) return std::string(name);
  // Padding comes first because the later substr at position 8 needs a string of at least that
  // length. "Scale_ph1" is cut to "Scale" and padded to 20; its head of 5 letters gets 3 blanks in
  // front, and the 12 characters from position 8 on follow unchanged.
  std::string cut = ORBX_Kit::Padded_To_Width(name.substr(0, m), Name_Width);
  const std::string head(ORBX_Kit::Trim_Right(cut.substr(0, Justified_Width)));
  return std::string(Justified_Width - head.size(), ' ') + head + cut.substr(Justified_Width);
}

// Names the varied parameters, refreshes the values of the cell parameters and lists both. The
// order matters, as the listing loop reads NAMPAR and VALX after they have been updated. With no
// varied parameters only the blank line and the closing message remain.
void Varied_Parameters_Listing(Data_Model::Engine_Records& R) {
  Global_Control& g = Global(R);
  Dynamic_Arrays& a = Arrays();
  const int n = g.NREF_Count;
  if (n > 0) {
    Control_File::Write_Parameter_Names(R, n);
    if (g.ICRYG != Run_Kind::Pattern_Refinement)
      for (int i = 1; i <= n; ++i)
        a.NAMPAR(i).Set(
            Name_Without_Phase_Suffix(ORBX_Kit::Padded_To_Width(a.NAMPAR(i).View(), Name_Width)));
    const std::string dashes(62, '-');
    Put(Listing_Unit, "(/,5X,A)", dashes);
    Put(Listing_Unit, "(5X,A)", " SYMBOLIC NAMES AND INITIAL VALUES OF PARAMETERS TO BE VARIED:");
    Put(Listing_Unit, "(5X,A,/)", dashes);
    for (int p = 1; p <= Pattern_Count(R); ++p)
      for (int k = 1; k <= g.NPHASE; ++k) {
        const Phase_Pattern_Record& pp = Phase_Pattern(R, k, p);
        const bool hexagonal = Data_Model::Hexagonal_Axes(Phase(R, k).Laue);
        for (int j = 1; j <= Cell_Parameters; ++j) {
          // With hexagonal axes only a and c are independent: b equals a and the angles are fixed.
          // So just j = 1 and j = 3 are copied.
          if (hexagonal && j != 1 && j != 3) continue;
          const int number = pp.Phase_Numbers[First_Cell_Slot - 1 + j];
          // Number 0 means the cell parameter isn't varied. When phases or patterns share a
          // number, the last one visited supplies the value that is listed.
          if (number != 0) a.VALX(number) = pp.Cell_Constants[j];
        }
      }
    for (int i = 1; i <= n; ++i) {
      const std::string name(a.NAMPAR(i).View());
      const std::string justified(ORBX_Kit::Trim_Right(name));
      // Right-justifies the name in 20 columns: 5 letters get 15 blanks in front. Trailing blanks
      // are trimmed first, since a padded name would otherwise count as full, and std::min stops
      // the unsigned subtraction from wrapping round for a name longer than 20.
      Put(Listing_Unit, "(5X,A,I4,A,A,G18.8)", " ->  Parameter number ", i, "   -> Symbolic Name: ",
          std::string(Name_Width - std::min(Name_Width, justified.size()), ' ') + justified,
          a.VALX(i));
    }
  }
  Put(Listing_Unit, "(A)", "  ");
  Run_Services::Observer().Screen(" => End of preliminary calculations !");
}

void Varied_Parameters_Listing() { Varied_Parameters_Listing(Data_Model::Records()); }

}  // namespace Run_Setup
