// The inputs a run leaves for other structure programs, all of phase 1:
// the SHELX instruction file (".ins"), the template of the suite's Fourier
// program (".inp"), and the Superflip (".spf") and EDMA ("edma.input")
// keyword files.  Each file is built whole and replaces the older one only
// once complete; a file that cannot be written stops the run naming it.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/final_output/final_output.h"
#include "engine/run/front_end_state.h"
#include "engine/run/run_fault.h"
#include "final_output_internal.h"
#include "symmetry/orbx_cell.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"

namespace Final_Output {

using namespace Internal;

namespace {

// Turns the refined state of phase 1 and one pattern into text input for other crystallographic
// programs. Write_Structure_Program_Inputs picks the writers from the absolute value of the
// pattern's JFOU, and each writer collects its lines in a vector that it passes to
// Write_Whole_File as its last step. The small helpers above the writers supply the pieces several
// files share, so that title, cell, symmetry operators, composition and reflection file name agree
// between them. The Superflip and EDMA files belong together: the second names as its input the
// density file that the first asks for.
constexpr float Eight_Pi2 = 78.95683f;

// The run title without the "COMM" of a multi-pattern control file.
std::string Title(Data_Model::Engine_Records& R) {
  const std::string& t = Data_Model::Global(R).Title;
  return Trim(t.rfind("COMM", 0) == 0 ? std::string_view(t).substr(4) : std::string_view(t));
}

// The reflection file the other programs read: the control-file code with
// the pattern suffix in runs of several patterns.
std::string Fou_File_Name(int pattern) {
  // The Fourier template and the Superflip file both take the name from here, so they point at the
  // same reflections. With code "abc", pattern 2 gives "abc.fou" in a run of one pattern and
  // "abc_2.fou" otherwise.
  const std::string code = Trim(Run_Services::Front_End().pcr_code);
  return Data_Model::Limits().NPAT == 1 ? code + ".fou"
                                        : code + "_" + std::to_string(pattern) + ".fou";
}

std::string Cell_Fields(Data_Model::Engine_Records& R, int pattern) {
  const Data_Model::Phase_Pattern_Record& pp = Data_Model::Phase_Pattern(R, 1, pattern);
  std::string s;
  // Three lengths, then three angles, from slots 1 to 6, in 60 columns. No separator is added: the
  // blanks come from the field width, so a length of 5 is written as four blanks and "5.0000".
  for (int k = 1; k <= 6; ++k) s += Format_IO::Write("(f10.4)", pp.Cell_Constants[k]);
  return s;
}

int Lattice_Points(const Data_Model::Phase_Record& ph) {
  // A group without a lattice letter counts as primitive, which also keeps the index 0 from
  // reading an empty string.
  switch (ph.Phase_SpaceGroup.Lattice_Letter.empty() ? 'P' : ph.Phase_SpaceGroup.Lattice_Letter[0]) {
    case 'A': case 'B': case 'C': case 'I': return 2;
    // The R lattice has three points in the hexagonal cell but one in its own rhombohedral cell,
    // so the letter alone does not decide.
    case 'R': return ph.Phase_SpaceGroup.Hexagonal_Axes ? 3 : 1;
    case 'F': return 4;
    default: return 1;
  }
}

// The scattering types of phase 1's atoms in the order they first appear,
// with the atoms per cell of each (Cen x L x Nsym x Occ summed).
struct Cell_Content {
  std::vector<int> types;  // species entries
  // Runs parallel to types: entry k counts the atoms of species types[k], so both must grow
  // together.
  std::vector<float> counts;
};
Cell_Content Content_Of(Data_Model::Engine_Records& R, int pattern) {
  const Data_Model::Phase_Record& ph = Data_Model::Phase(R, 1);
  const float per_atom = static_cast<float>(ph.Cen) * static_cast<float>(Lattice_Points(ph)) *
                         static_cast<float>(ph.Nsym);
  Cell_Content c;
  for (int a = 1; a <= ph.Nat; ++a) {
    const Data_Model::Atom_Param_Record& at = Data_Model::Atom(R, a);
    // The sign of the species index is dropped, so that entries 3 and -3 are summed as one type.
    const int t = std::abs(at.Atom_Species_Index(1, pattern));
    auto it = std::find(c.types.begin(), c.types.end(), t);
    if (it == c.types.end()) {
      c.types.push_back(t);
      c.counts.push_back(0.0f);
      // push_back may move the vector's storage and makes the old end iterator invalid, so it must
      // be set again before the position is taken from it.
      it = c.types.end() - 1;
    }
    c.counts[static_cast<std::size_t>(it - c.types.begin())] += per_atom * at.Atom_Values[5];
  }
  return c;
}
// A count of atoms per cell: the nearest whole number (3.9999 is 4).
int Whole_Count(float v) { return static_cast<int>(std::lround(v)); }

std::string Species_Symbol(Data_Model::Engine_Records& R, int pattern, int t) {
  // The label table is read only for entries 1 to N_SPE; any other index is shown as "?" in the
  // file.
  if (t < 1 || t > Data_Model::N_SPE) return "?";
  return Pad(Data_Model::Pattern(R, pattern).Species.Label[t].View(), 4).substr(0, 4);
}

// The operators of phase 1, every comma turned into two blanks, each in 48
// columns.
std::vector<std::string> Symmetry_Block(Data_Model::Engine_Records& R) {
  const auto& g = Data_Model::Phase(R, 1).Phase_SpaceGroup;
  std::vector<std::string> l{"symmetry"};
  // Runs over the general multiplicity, not Nsym as the SYMM lines of SHELX do, and stops early if
  // fewer operator texts are stored.
  for (int k = 0; k < g.Multiplicity && k < static_cast<int>(g.Operator_Texts.size()); ++k) {
    // For example "-x,y+1/2,-z" becomes "-x  y+1/2  -z"; a longer text is cut at 48 columns before
    // the padding.
    std::string op = Left(g.Operator_Texts[static_cast<std::size_t>(k)]), s;
    for (char ch : op) s += ch == ',' ? std::string("  ") : std::string(1, ch);
    l.push_back(Pad(s.substr(0, std::min<std::size_t>(s.size(), 48)), 48));
  }
  l.push_back("endsymmetry");
  return l;
}

// "composition   Fe4  O6" (every type is led by two blanks, the first one
// too), or the comment of a phase without atoms.
std::string Composition_Line(Data_Model::Engine_Records& R, int pattern) {
  const Cell_Content c = Content_Of(R, pattern);
  std::string text;
  for (std::size_t k = 0; k < c.types.size(); ++k) {
    std::string sym = Trim(Species_Symbol(R, pattern, c.types[k]));
    // Labels may be stored in capitals: "FE" becomes "Fe", and a count of 3.9999 makes it "Fe4".
    // The cast to unsigned char is needed because toupper and tolower are undefined for negative
    // char values.
    for (std::size_t i = 0; i < sym.size(); ++i)
      sym[i] = static_cast<char>(i == 0 ? std::toupper(static_cast<unsigned char>(sym[i]))
                                        : std::tolower(static_cast<unsigned char>(sym[i])));
    text = Trim(text) + "  " + sym + std::to_string(Whole_Count(c.counts[k]));
  }
  return text.empty() ? "#composition C62 H46 N14 (cell content !)" : "composition " + text;
}

}  // namespace

void Write_Shelx_Ins_File(Data_Model::Engine_Records& R, int pattern) {
  const Data_Model::Phase_Record& ph = Data_Model::Phase(R, 1);
  const Data_Model::Pattern_Record& pr = Data_Model::Pattern(R, pattern);
  const Data_Model::Phase_Pattern_Record& pp = Data_Model::Phase_Pattern(R, 1, pattern);
  std::vector<std::string> o;
  o.push_back("TITL " + Title(R));
  // Integrated intensities, whether set for this phase and pattern or for the whole run, use the
  // wavelength of the phase and pattern record; otherwise the first wavelength of the pattern
  // applies.
  const float lambda =
      std::abs(pp.Irf) == Data_Model::Reflection_Source::Integrated_Intensities ||
              Data_Model::Global(R).ICRYG == Data_Model::Run_Kind::Integrated_Intensities
          ? pp.Lambda
          : pr.Lambda1;
  o.push_back("CELL " + Format_IO::Write("(f8.4)", lambda) + Cell_Fields(R, pattern));
  // Z is fixed at 1, which fits the UNIT line below, where the contents of the whole cell are
  // counted. The deviations are constants, 0.001 for lengths and 0 for angles, and not results of
  // the refinement.
  o.push_back(Format_IO::Write("(a,i4,6f10.4)", "ZERR ", 1, 0.001f, 0.001f, 0.001f, 0.0f, 0.0f, 0.0f));
  const std::string letters = "PIRFABC";
  const std::string& letter = ph.Phase_SpaceGroup.Lattice_Letter;
  const std::size_t k = letter.empty() ? std::string::npos : letters.find(letter[0]);
  const int code = k == std::string::npos ? 1 : static_cast<int>(k) + 1;
  o.push_back(Format_IO::Write("(a,i3)", "LATT ",
                               ph.Cen == Data_Model::Centrosymmetry::Acentric ? -code : code));
  const auto& ops = ph.Phase_SpaceGroup.Operator_Texts;
  // Starts at the second operator, since SHELX takes the identity as given. Centring and inversion
  // come from LATT, so only the Nsym operators are listed.
  for (int s = 2; s <= ph.Nsym && s <= static_cast<int>(ops.size()); ++s)
    o.push_back("SYMM " + Pad(ops[static_cast<std::size_t>(s - 1)], 50));
  const Cell_Content c = Content_Of(R, pattern);
  std::string sfac = "SFAC", unit = "UNIT ";
  // SFAC and UNIT are filled in one loop because SHELX matches the two by position.
  for (std::size_t t = 0; t < c.types.size(); ++t) {
    sfac = Trim(sfac) + "  " + Species_Symbol(R, pattern, c.types[t]);
    unit += Format_IO::Write("(i4)", Whole_Count(c.counts[t]));
  }
  o.push_back(Trim(sfac));
  o.push_back(unit);
  // These lines are the same for every job. FVAR, the overall scale, has to stand before the
  // atoms.
  for (const char* l : {"OMIT  ", "L.S.  3 ", "WGHT  0.000 ", "FMAP  2  -3  28  60  0 ",
                        "GRID -2  -2  -2   2   2   2", "FVAR  1.0"})
    o.emplace_back(l);
  // Site occupations on the scale of the first atom; a first atom without
  // occupancy leaves the occupancies as they are.
  const int M = std::max(1, ph.Phase_SpaceGroup.Multiplicity);
  // The factor brings the first atom to its site multiplicity over M and keeps the ratios of the
  // others to it. With M 8, site multiplicity 4 and occupancy 0.25, f is 4 / (8 x 0.25) = 2, and
  // the atom gets 0.5 = 4/8. A first atom whose site multiplicity is not positive also leaves f at
  // 1.
  float f = 1.0f;
  if (ph.Nat >= 1) {
    const Data_Model::Atom_Param_Record& first = Data_Model::Atom(R, 1);
    const float denominator = static_cast<float>(M) * first.Atom_Values[5];
    if (denominator != 0.0f && first.Site_Multiplicity > 0)
      f = static_cast<float>(first.Site_Multiplicity) / denominator;
  }
  // The metrics are needed to turn beta into U; the cell is the same for all atoms, so they are
  // built once before the loop.
  ORBX_Cell::Cell_Type cell;
  ORBX_Cell::Build_Cell_Metrics({pp.Cell_Constants[1], pp.Cell_Constants[2], pp.Cell_Constants[3]},
                                {pp.Cell_Constants[4], pp.Cell_Constants[5], pp.Cell_Constants[6]},
                                cell, "A");
  for (int a = 1; a <= ph.Nat; ++a) {
    const Data_Model::Atom_Param_Record& at = Data_Model::Atom(R, a);
    const std::string label = Pad(at.Atom_Label, 6).substr(0, 6);
    const int index = at.Atom_Species_Index(1, pattern);
    // SHELX reads a value with 10 added as held fixed: 10.5 means an occupancy of 0.5 that is not
    // refined.
    const float occ = 10.0f + at.Atom_Values[5] * f;
    // In a rigid-body phase even an atom marked anisotropic takes the isotropic branch.
    if (at.N_t == Data_Model::Atom_Kind::Anisotropic &&
        std::abs(ph.JBT) != Data_Model::Phase_Job::Rigid_Body) {
      ORBX_Cell::Aniso6 beta{};
      for (int j = 0; j < 6; ++j) beta[static_cast<std::size_t>(j)] = at.Atom_Values[13 + j];
      const ORBX_Cell::Aniso6 u = ORBX_Cell::Aniso_Beta_to_U(beta, cell);
      // SHELX reads 80 columns of a line: the six values of the first line
      // take 11 columns each, so that the continuation mark stays inside.
      o.push_back(Format_IO::Write("(a,1x,i2,1x,6f11.5,a)", label, index, at.Atom_Values[1],
                                   at.Atom_Values[2], at.Atom_Values[3], occ, u[0], u[1], " = "));
      // SHELX expects U11 U22 U33 U23 U13 U12, while u holds the mixed terms the other way round,
      // hence 5, 4, 3. The line before ends at column 79 (6+1+2+1+66+3), and the leading blanks
      // mark this one as its continuation.
      o.push_back(Format_IO::Write("(a,4f12.5)", std::string(10, ' '), u[2], u[5], u[4], u[3]));
    } else {
      // SHELX wants U, and U is B / (8 pi^2): a B of 0.5 is written as 0.00633.
      o.push_back(Format_IO::Write("(a,1x,i2,1x,5f12.5)", label, index, at.Atom_Values[1],
                                   at.Atom_Values[2], at.Atom_Values[3], occ,
                                   at.Atom_Values[4] / Eight_Pi2));
    }
  }
  // HKLF ends the instructions that SHELX reads: it follows the atoms.
  o.emplace_back("HKLF 3");
  o.emplace_back("END  ");
  Internal::Write_Whole_File(Trim(Run_Services::Front_End().pcr_code) + ".ins", o);
}

void Write_Fourier_Template(Data_Model::Engine_Records& R, int pattern) {
  const Data_Model::Phase_Record& ph = Data_Model::Phase(R, 1);
  const int fou = std::abs(Data_Model::Pattern(R, pattern).JFOU);
  std::vector<std::string> o{"  ! Template file to be used with the program FOURIER",
                             "  ! Title of the job", "Titl  " + Title(R), "", "",
                             "  ! Cell parameters", "Cell  " + Cell_Fields(R, pattern), "", ""};
  if (ph.Nat > 0) {
    const int M = std::max(1, ph.Phase_SpaceGroup.Multiplicity);
    std::vector<float> c;
    for (int a = 1; a <= ph.Nat; ++a) {
      const Data_Model::Atom_Param_Record& at = Data_Model::Atom(R, a);
      // The share of the general positions that the site takes. Dividing by it gives the occupancy
      // of the site itself: 0.25 on a site of multiplicity 4 with M 8 gives 0.25 / 0.5 = 0.5. The
      // lower limit of 1 keeps the divisor above zero.
      const float share = static_cast<float>(std::max(1, at.Site_Multiplicity)) / static_cast<float>(M);
      c.push_back(at.Atom_Values[5] / share);
    }
    // The first site is taken as fully occupied and sets the scale of all the others.
    float s = c[0];
    if (ph.Nat >= 2) {
      const auto& a1 = Data_Model::Atom(R, 1).Atom_Values;
      const auto& a2 = Data_Model::Atom(R, 2).Atom_Values;
      // Two leading atoms at the same coordinates share one site, so their sum is the full
      // occupancy: 0.6 and 0.2 are written as 0.75 and 0.25. Coordinates are compared as they
      // stand, so 0 and 1 are not the same place, and later pairs are not looked at.
      if (std::abs(a1[1] - a2[1]) + std::abs(a1[2] - a2[2]) + std::abs(a1[3] - a2[3]) < 0.001f)
        s = c[0] + c[1];
    }
    // A first site without occupancy leaves the occupancies unscaled.
    if (s == 0.0f) s = 1.0f;
    o.emplace_back("  ! Atoms in the asymmetric unit ");
    for (int a = 1; a <= ph.Nat; ++a) {
      const Data_Model::Atom_Param_Record& at = Data_Model::Atom(R, a);
      o.push_back(Format_IO::Write("(a,a,4f10.5)", "Atom  ", Pad(at.Atom_Label, 6).substr(0, 6),
                                   at.Atom_Values[1], at.Atom_Values[2], at.Atom_Values[3],
                                   c[static_cast<std::size_t>(a - 1)] / s));
    }
  }
  // A profile-matching phase asks for the Patterson synthesis, which needs no phases of the
  // reflections; any other job asks for the map from observed amplitudes.
  o.insert(o.end(),
           {"", "  ! Space group symbol", "Spgr " + Pad(ph.SG_Symbol, 20), "", "",
            "  ! Type of Fourier synthesis ",
            std::abs(ph.JBT) == Data_Model::Phase_Job::Profile_Matching_Scale ||
                    std::abs(ph.JBT) == Data_Model::Phase_Job::Profile_Matching_Intensities
                ? "Fourier Patt FOSQ"
                : "Fourier Fobs ",
            "", "  ! Name of the Fourier-reflection file", "File  fou " + Fou_File_Name(pattern),
            "", "", "  ! Format of the Fourier-reflection file"});
  // The Form line tells the reader the order of the columns in the reflection file, so it has to
  // change together with the layout of that file. Other values of JFOU leave the heading without a
  // Form line.
  if (fou == Data_Model::Fourier_Output::Fourier)
    o.insert(o.end(), {"Form    h k l   A  B  fo ", ""});
  if (fou == Data_Model::Fourier_Output::Density_Maps)
    o.insert(o.end(), {"Form    h k l fo fc phase", ""});
  // The peak search asks for at least five peaks: 3 atoms give 5, 12 atoms give 12.
  o.insert(o.end(), {"  ! List distances", "List   dist  0.6  2.6", "",
                     "  ! Standard output binary file", "File   bin", "", "  ! Peak search ",
                     Format_IO::Write("(a,i3)", "Scan ", std::max(ph.Nat, 5)), "", "",
                     "  ! End of file", "End "});
  Internal::Write_Whole_File(Trim(Run_Services::Front_End().pcr_code) + ".inp", o);
}

void Write_Superflip_Input(Data_Model::Engine_Records& R, int pattern) {
  // The name superflip.xplor is repeated as inputfile in the EDMA file; a change here has to be
  // made there too.
  std::vector<std::string> o{"# Superflip input file from Kestrano", "", "title " + Title(R),
                             "perform CF", "terminal yes", "# keywords describing the file output",
                             "", "outputfile superflip.xplor", "outputformat xplor", "",
                             "# keywords describing crystallographic data", "", "dimension 3",
                             "realdimension 3", "voxel  AUTO", "cell " + Cell_Fields(R, pattern), "",
                             "# Space group  " + Trim(Data_Model::Phase(R, 1).Phase_SpaceGroup.HM_Symbol),
                             ""};
  const auto symmetry = Symmetry_Block(R);
  o.insert(o.end(), symmetry.begin(), symmetry.end());
  // The reflections are not copied in: fbegin gives the name of the reflection file, which
  // Superflip must find when it runs.
  o.insert(o.end(), {"", "# keywords influencing the algorithm", "", "derivesymmetry yes",
                     "searchsymmetry average", "delta AUTO", "weakratio   0.00", "biso        2.500",
                     "randomseed  AUTO", "maxcycles 10000", "normalize no", Composition_Line(R, pattern),
                     "polish yes", "coverage yes", "convergencemode normal       0.80",
                     "expandedlog no", "bestdensities 1", "repeatmode  1", "",
                     "# Reflection list, as intensities (F**2)", "", "dataformat shelx",
                     "fbegin  " + Fou_File_Name(pattern), "endf"});
  Internal::Write_Whole_File(Trim(Run_Services::Front_End().pcr_code) + ".spf", o);
}

void Write_Edma_Input(Data_Model::Engine_Records& R, int pattern) {
  std::vector<std::string> o{"# EDMA input file from Kestrano", "", "title " + Title(R),
                             "# keywords describing the file output", "", "inputfile superflip.xplor",
                             "outputbase superflip", "export edma.ins", "centerofcharge yes",
                             Composition_Line(R, pattern), "numberofatoms composition",
                             "plimit 1.5 sigma", "", "# keywords describing crystallographic data",
                             "cell " + Cell_Fields(R, pattern), "",
                             "# Space group  " + Trim(Data_Model::Phase(R, 1).Phase_SpaceGroup.HM_Symbol),
                             ""};
  // The same operators as in the Superflip file, so that the density is read with the symmetry it
  // was made with.
  const auto symmetry = Symmetry_Block(R);
  o.insert(o.end(), symmetry.begin(), symmetry.end());
  // This name does not contain the control-file code, so a later run in the same directory
  // replaces the file.
  Internal::Write_Whole_File("edma.input", o);
}

void Write_Structure_Program_Inputs(Data_Model::Engine_Records& R, int pattern) {
  // Each writer reads phase 1, so a run without phases must leave before any of them is called.
  if (Data_Model::Global(R).NPHASE < 1) return;
  // Only the size of JFOU selects the files; its sign plays no part here.
  const int fou = std::abs(Data_Model::Pattern(R, pattern).JFOU);
  // This test stands apart from the chain below, so the Shelx code is also compared with the
  // Fourier limit and gets the template as well if it is not below it.
  if (fou == Data_Model::Fourier_Output::Shelx) Write_Shelx_Ins_File(R, pattern);
  // Charge flipping has to be tested before the open range that follows, so that it gets its own
  // two files and no Fourier template.
  if (fou == Data_Model::Fourier_Output::Charge_Flipping) {
    Write_Superflip_Input(R, pattern);
    Write_Edma_Input(R, pattern);
  } else if (fou >= Data_Model::Fourier_Output::Fourier) {
    Write_Fourier_Template(R, pattern);
  }
}

}  // namespace Final_Output
