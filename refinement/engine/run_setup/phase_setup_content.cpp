// The cell content of a phase: the occupation scale, the element and mass
// of each atom, ATZ, the chemical content, the normalised site
// occupations and the density.
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/phase_record.h"
#include "engine/run_setup/phase_setup.h"
#include "phase_setup_internal.h"
#include "scattering_tables/orbx_element_data.h"
#include "text_math/kit_text.h"

namespace Run_Setup {

using namespace Data_Model;
using namespace Internal;

namespace {

// Avogadro's number times 1e-24 (cm3 per A3): g/cm3 = 1.66058 W / V.
constexpr float Density_Factor = 1.66058f;
// The single-precision number just below 1.
constexpr double Below_One = 0.99999988;
constexpr std::size_t Groups_Per_Content_Line = 10;
// Compared with the sum of the three absolute coordinate differences, not with a distance in the
// cell: 0.0004 in each coordinate adds up to 0.0012 and counts as two sites.
constexpr float Same_Site_Distance = 0.001f;

// Lower-case letters fail this test, so the text has to go through Upper first.
bool Is_Letter(char c) { return c >= 'A' && c <= 'Z'; }

std::string Upper(std::string_view s) {
  std::string u(s);
  for (char& c : u)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return u;
}

}  // namespace

// The element symbol comes from the scattering type, or for a form-factor atom from its label. It
// ends as two upper-case characters, the second blank unless it is a letter: \"o1\" becomes \"O1\"
// and then \"O \". The padding makes sure that symbol[1] exists for a one-letter name.
Element_Mass Internal::Element_And_Mass_Factor(const Atom_Param_Record& a) {
  Element_Mass e;
  std::string source = a.Typ;
  if (a.N_t == Atom_Kind::Moment) {
    // A moment type has one leading character before the element, which is dropped. The empty test
    // is needed because substr(1) throws on an empty string.
    source = a.Typ.empty() ? std::string() : a.Typ.substr(1);
  } else if (a.N_t == Atom_Kind::Form_Factor) {
    source = a.Atom_Label;
    e.factor = ORBX_Kit::Trim(a.Typ) == "MULT" ? 1.0f : a.Atom_Values[20];
  }
  std::string symbol = ORBX_Kit::Padded_To_Width(Upper(ORBX_Kit::Trim_Left(source)), 2);
  if (!Is_Letter(symbol[1])) symbol[1] = ' ';
  e.symbol = symbol;
  return e;
}

// Reads the records without changing them and expects the occupations as given. Once
// Write_Cell_Content has normalised them, a new call finds a scale of about 1.
Cell_Content Compute_Cell_Content(Data_Model::Engine_Records& R, int phase) {
  const Phase_Record& ph = Phase(R, phase);
  Cell_Content c;
  const int first = Atom_Number(R, phase, 1);
  if (ph.Nat >= 1) {
    const Atom_Param_Record& a1 = Atom(R, first);
    c.scale = a1.Occupation_Number;
    if (ph.Nat >= 2) {
      const Atom_Param_Record& a2 = Atom(R, first + 1);
      float d = 0.0f;
      for (int i = 1; i <= 3; ++i) d += std::fabs(a1.Atom_Values[i] - a2.Atom_Values[i]);
      // Two atoms sharing the first site fill it together: occupations 0.25 and 0.25 give a scale
      // of 0.5, and each atom then counts as half a site.
      if (d < Same_Site_Distance) c.scale = a1.Occupation_Number + a2.Occupation_Number;
    }
    double sum = 0.0;
    for (int i = 0; i < ph.Nat; ++i) sum += Atom(R, first + i).Occupation_Number;
    c.mean_occupation = sum / ph.Nat;
  }
  for (int i = 0; i < ph.Nat; ++i) {
    const Atom_Param_Record& a = Atom(R, first + i);
    const Element_Mass e = Element_And_Mass_Factor(a);
    // The text divides by the scale whatever it is; a first site given
    // empty would make every occupation infinite, so it is kept as it is.
    const float n = c.scale != 0.0f ? a.Occupation_Number / c.scale : a.Occupation_Number;
    // With scale 0.5, multiplicity 4 and occupation 0.25, an atom adds 4 * 0.5 = 2 atomic masses.
    c.cell_mass += static_cast<float>(a.Site_Multiplicity) * n *
                   (ORBX_Element_Data::Atomic_Weight_Of(e.symbol) * e.factor);
  }
  // The cell mass was already divided by the scale once, so the square leaves one factor of it:
  // scale 0.5 and mass 100 give 25.
  c.atz = c.scale * c.scale * c.cell_mass;
  const float v = ph.Phase_Cell.volume;
  // A cell without a positive volume gets density 0 instead of a division by zero.
  c.density = v > 0.0f ? Density_Factor * c.cell_mass / v : 0.0f;
  return c;
}

Cell_Content Compute_Cell_Content(int phase) {
  return Compute_Cell_Content(Data_Model::Records(), phase);
}

void Internal::Write_Cell_Content(Data_Model::Engine_Records& R, int phase) {
  Phase_Record& ph = Phase(R, phase);
  // The content has to be computed before the loop below divides the occupations in place, since
  // the scale comes from the given ones.
  const Cell_Content c = Compute_Cell_Content(R, phase);
  Put(Listing_Unit, "(/,A,/,A,/,A)",
      " => IT IS ASSUMED THAT THE FIRST GIVEN SITE IS FULLY OCCUPIED ",
      "    OR THE FIRST AND SECOND ATOMS ARE IN THE SAME SITE WITH TOTAL FULL OCCUPATION",
      "  (If this is not the case, change the order of atoms to obtain correct values for the "
      "content of the unit cell)");
  if (ph.Nat >= 1) {
    // The mean is that of the occupations as given. A value from Below_One up to just under 1
    // prints neither message.
    if (c.mean_occupation < Below_One)
      Put(Listing_Unit, "(A)", "    The phase contains sites partially occupied");
    else if (c.mean_occupation >= 1.0)
      Put(Listing_Unit, "(A,F8.4)",
          "    The given occupation factors have been obtained mutiplying m/M by ", c.scale);
  }
  // Kept so that a given occupation can be had back as normalised occupation times scale. A second
  // call would overwrite it with about 1.
  ph.Occupation_Scale = c.scale;
  const int first = Atom_Number(R, phase, 1);
  for (int i = 0; i < ph.Nat; ++i) {
    Atom_Param_Record& a = Atom(R, first + i);
    const Element_Mass e = Element_And_Mass_Factor(a);
    if (c.scale != 0.0f) a.Occupation_Number /= c.scale;
    const float mass = ORBX_Element_Data::Atomic_Weight_Of(e.symbol) * e.factor;
    Put(Listing_Unit, "(5A,F10.4)",
        "      -> Atom: ", ORBX_Kit::Padded_To_Width(a.Typ, Atom_Param_Record::Typ_Width),
        ",  Chemical element: ", e.symbol, "  Atomic Mass: ", mass);
  }
  // An ATZ below 2 counts as not given and is replaced by the computed one; from 2 upwards the
  // input value stays and the computed one is only shown beside it.
  if (ph.ATZ >= 2.0f) {
    Put(Listing_Unit, "(A,F14.2,A,F14.2)", " => The given value of ATZ is", ph.ATZ,
        " the program has calculated: ", c.atz);
    Put(Listing_Unit, "(A)",
        "    The value of ATZ given in the input PCR file will be used for quantitative analysis");
  } else {
    ph.ATZ = c.atz;
    Put(Listing_Unit, "(A,F10.2)", " => The suggested value of ATZ is", ph.ATZ);
    Put(Listing_Unit, "(A)",
        "    This value will be used for quantitative analysis and ouput to the PCR/NEW file");
  }
  // Writes ten atoms to a line. A full line goes out when the next atom starts a new one, and the
  // last line after the loop: with 12 atoms, ten are written at i = 10 and two at the end.
  const auto groups = [&](std::string_view heading, std::string_view lead, auto value, auto name,
                          std::string_view joint) {
    Put(Listing_Unit, "(A)", heading);
    std::string line;
    for (int i = 0; i < ph.Nat; ++i) {
      if (i % Groups_Per_Content_Line == 0) {
        if (i > 0) File_Units::Write_Line(Listing_Unit, line);
        line = "     ";
      }
      const Atom_Param_Record& a = Atom(R, first + i);
      line += std::string(lead) + Format_IO::Write("(F8.4)", value(a)) + " " + name(a) +
              std::string(i + 1 < ph.Nat ? joint : "   ");
    }
    if (ph.Nat > 0) File_Units::Write_Line(Listing_Unit, line);
  };
  groups(
      " => The chemical content of the unit cell is: ", "",
      [](const Atom_Param_Record& a) {
        // The occupation is already normalised at this point, so multiplicity 4 and occupation 0.5
        // give 2 atoms in the cell.
        return static_cast<float>(a.Site_Multiplicity) * a.Occupation_Number;
      },
      [](const Atom_Param_Record& a) {
        return ORBX_Kit::Padded_To_Width(a.Typ, Atom_Param_Record::Typ_Width);
      },
      " + ");
  groups(
      " => The normalized site occupation numbers in % are: ", "     ",
      [](const Atom_Param_Record& a) { return 100.0f * a.Occupation_Number; },
      [](const Atom_Param_Record& a) {
        return ORBX_Kit::Padded_To_Width(a.Atom_Label, Atom_Param_Record::Label_Width);
      },
      " : ");
  Put(Listing_Unit, "(A,F8.3,A)", " => The density (volumic mass) of the compound is: ", c.density,
      " g/cm3");
  Put(Summary_Unit, "(A,I2,A,F8.3,A)", " => The density (volumic mass) of phase", phase,
      " is: ", c.density, " g/cm3");
}

}  // namespace Run_Setup
