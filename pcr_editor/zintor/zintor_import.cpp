// The structure importers: a SHELX, CIF or keyword structure file turned
// into a new model of one pattern and one phase (its cell, space group,
// atoms and title), read through the library's structure readers.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "structure_files/orbx_structure_input.h"
#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/data_model/phase_slot.h"
#include "engine/run/front_end_state.h"
#include "os/os.h"
#include "symmetry/orbx_cell.h"
#include "symmetry/orbx_space_groups.h"
#include "text_math/file_units.h"
#include "text_math/orbx_messages.h"
#include "text_math/orbx_text.h"
#include "window_kit/window_kit.h"
#include "zintor/zintor.h"

namespace Zintor {

namespace {

namespace dm = Data_Model;
namespace si = ORBX_Structure_Input;
namespace sg = ORBX_Space_Groups;
namespace msg = ORBX_Messages;
namespace wk = Window_Kit;

// Turns a mean-square displacement U into B, as B = 8π²U: a U of 0.05 becomes a B of about 3.95.
constexpr float Eight_Pi2 = 78.956825f;
constexpr std::string_view Selector_Title = "Kestrano Editor Files";

// The carriage return goes with the blanks and tabs, so a line ended by CR LF leaves none behind
// in a symbol or file name.
std::string Trimmed_Right(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.pop_back();
  return text;
}

std::string Trimmed(std::string text) {
  text = Trimmed_Right(std::move(text));
  const std::size_t first = text.find_first_not_of(" \t");
  // Text of blanks and tabs alone gives npos here, which must not reach substr: it would throw.
  return first == std::string::npos ? std::string() : text.substr(first);
}

// The common start once the lines are read: a model of one pattern and
// one phase, numbering its codes itself.
void Start_New_Model() {
  // One_Phase_Model puts the model back to its defaults, so the settings below have to follow it.
  One_Phase_Model();
  dm::Global(Document()).Aut = true;
  // Nat is 0 until the atoms are stored, so an import that stops before that leaves a phase
  // without atoms.
  dm::Phase(Document(), 1).Nat = 0;
  Editor_State& e = Editor();
  e.saved = false;
  e.read_failed = false;
  e.file_replaced = false;
  e.baseline.clear();
  // The typed digits belong to the values of the file read before; if kept, they could be written
  // in place of the new model's own.
  e.typed_lines.clear();
}

// What every good import ends with: the file-dependent entries usable.
void Finish_Import() {
  Set_File_Menu_State(true);
  Set_Main_Buttons_State(true);
}

void Set_Title(const std::string& text) {
  // The five characters of "COMM " count in the 150, so at most 145 characters of the text are
  // kept.
  dm::Global(Document()).Title = ("COMM " + text).substr(0, 150);
}

// The cell lives in two places, the cell constants and the phase's value slots, and both are
// written together so that they agree. The records count from 1 and the array from 0: k = 4 takes
// cell[3], the first angle.
void Set_Cell(const std::array<float, 6>& cell) {
  dm::Phase_Pattern_Record& pp = dm::Phase_Pattern(Document(), 1, 1);
  for (int k = 1; k <= 6; ++k) {
    pp.Cell_Constants[k] = cell[static_cast<std::size_t>(k - 1)];
    pp.Phase_Values[dm::Phase_Slot::Cell(k)] = cell[static_cast<std::size_t>(k - 1)];
  }
}

// Takes the three lengths, then the three angles. The metrics are needed to turn U into beta in
// Store_Atoms, and by the SHELX atom reader.
ORBX_Cell::Cell_Type Cell_Metrics(const std::array<float, 6>& c) {
  ORBX_Cell::Cell_Type cell;
  ORBX_Cell::Build_Cell_Metrics({c[0], c[1], c[2]}, {c[3], c[4], c[5]}, cell);
  return cell;
}

// The phase's atoms from the reader's list: refused, with a message, when
// the atom table cannot hold them.
bool Fits_Atom_Table(int count) {
  // A count equal to NATS still fits. The importers ask this before Start_New_Model, so a refused
  // structure leaves the current model's records alone.
  if (count <= dm::NATS) return true;
  msg::Show_Error_Box("The structure has " + std::to_string(count) +
                      " atoms: the control file holds at most " + std::to_string(dm::NATS));
  return false;
}

bool Fits_Operator_List(int count) {
  // The SHELX importer passes the operators of the file plus those its lattice adds, so the limit
  // holds for the whole list given to the space group builder.
  if (count <= si::Max_Generator_Texts) return true;
  msg::Show_Error_Box("The structure file lists " + std::to_string(count) +
                      " symmetry operators: at most " +
                      std::to_string(si::Max_Generator_Texts) + " are read");
  return false;
}

// Which symbol of a read atom becomes Typ: SHELX atoms use the chemical symbol, CIF atoms the
// scattering symbol without its charge.
enum class Type_Source { Chemical, Scattering };

// Copies the reader's atoms into the phase's atom records. Passing a group selects the CIF
// conventions (B as read, occupancy scaled by site multiplicity); a null group selects the SHELX
// ones (B from U, occupancy as read). The caller must have checked the count with Fits_Atom_Table.
void Store_Atoms(const si::Atom_Array& atoms, const ORBX_Cell::Cell_Type& cell, Type_Source source,
                 const sg::SpaceGroup_Record* group) {
  const int n = atoms.natoms;
  dm::Phase(Document(), 1).Nat = n;
  // The floor of 1 keeps the division below defined when the group has no multiplicity.
  const float general = group ? static_cast<float>(std::max(group->Multiplicity, 1)) : 1.0f;
  for (int i = 1; i <= n; ++i) {
    const si::Atom_Record& r = atoms.atom[static_cast<std::size_t>(i - 1)];
    dm::Atom_Param_Record& a = dm::Atom(Document(), i);
    // The record may still hold an atom of the previous model, so it is cleared before it is
    // filled in part.
    a = dm::Atom_Param_Record{};
    a.Atom_Label = r.label.substr(0, 6);
    if (source == Type_Source::Chemical) {
      a.Typ = r.chem_symbol.substr(0, 2);
    } else {
      std::string t = r.scatt_symbol.substr(0, 4);
      // Digits and signs become blanks that Trimmed then removes: "Fe3+" turns into "Fe  " and is
      // stored as "Fe".
      for (char& c : t)
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-') c = ' ';
      a.Typ = Trimmed(t);
    }
    for (int k = 0; k < 3; ++k) a.Atom_Values[k + 1] = r.x[static_cast<std::size_t>(k)];
    const bool aniso = r.thermal_type == "aniso";
    if (group) {
      // Occupancy over the cell: the orbit's positions in the general ones.
      const sg::Real_Vector3 x{r.x[0], r.x[1], r.x[2]};
      const float m = static_cast<float>(sg::Site_Multiplicity(x, *group));
      // A fully occupied site of multiplicity 4 in a group of general multiplicity 8 is stored as
      // 4 * 1 / 8 = 0.5.
      a.Atom_Values[5] = m * r.occ / general;
      a.Atom_Values[4] = aniso ? 0.0f : r.biso;
    } else {
      a.Atom_Values[5] = r.occ;
      const float b = Eight_Pi2 * r.u_equiv;
      // A negative U is no usable displacement, so B falls back to 1.0.
      a.Atom_Values[4] = b < 0.0f ? 1.0f : b;
    }
    a.N_t = aniso ? 2 : 0;
    if (aniso) {
      // Beta is computed from U, so values given as b_ij take a first step back to U; other types
      // are taken as U already. The six betas go to slots 13 to 18.
      const ORBX_Cell::Aniso6 u =
          r.u_type == "b_ij" ? ORBX_Cell::Aniso_B_to_U(r.u) : r.u;
      const ORBX_Cell::Aniso6 beta = ORBX_Cell::Aniso_U_to_Beta(u, cell);
      for (int k = 0; k < 6; ++k) a.Atom_Values[13 + k] = beta[static_cast<std::size_t>(k)];
    }
  }
}

// The input file of the code for SHELX ("<code>.ins", else "<code>.res")
// or CIF; blank, with the message and the code blanked, when none exists.
std::string Input_File(std::initializer_list<const char*> extensions) {
  // The extensions are tried in the order given, and the first file that exists wins.
  for (const char* ext : extensions)
    if (File_Units::File_Exists(Code() + ext)) return Code() + ext;
  msg::Show_Error_Box("The required input file wasn't found");
  Code().clear();
  return {};
}

// The lines of an input file; empty, with the message, when it has none.
std::vector<std::string> Input_Lines(const std::string& name, std::size_t width) {
  std::vector<std::string> lines = Read_File_Lines(name, width);
  if (lines.empty()) msg::Show_Error_Box("No lines could be read");
  return lines;
}

// The space group of a list of operator texts (generator mode).
void Group_Of_Operators(const std::vector<std::string>& ops, sg::SpaceGroup_Record& group) {
  // The empty symbol with "gen" makes the operators the only source of the group, so they must
  // already include the centring and inversion ones.
  sg::Set_SpaceGroup("", group, std::span<const std::string>(ops), static_cast<int>(ops.size()),
                     "gen");
}

void Select_Structure_File(std::string_view filter, const std::string& start,
                           void (*import)(), bool keyword) {
  Editor_State& e = Editor();
  const std::optional<std::string> chosen =
      wk::Select_File(wk::File_Mode::Open, filter, Selector_Title, Trimmed(start).substr(0, 250));
  // A cancelled choice leaves the code, the directory and the model as they were.
  if (!chosen) return;
  e.last_directory = Up_To_Last_Separator(*chosen).substr(0, 80);
  // Code loses its extension because the SHELX and CIF importers add their own to it. The keyword
  // importer accepts any extension and so gets the full name; its import pointer is null and must
  // not be called.
  Code() = Up_To_Last_Dot(Trimmed(*chosen));
  if (keyword)
    Import_Keyword_Structure(*chosen);
  else
    import();
  // Runs after a failed import too, since the code has changed by then.
  Show_Status_Text();
}

}  // namespace

void One_Phase_Model() {
  // The dimensions are read before the arrays are allocated, and only once: later models reuse the
  // same arrays.
  if (!dm::Arrays().Arrays_Allocated) {
    dm::Read_Dim_File();
    dm::Allocate_Arrays();
  }
  // The counts below are set after the defaults, so that the reset cannot undo them.
  Reset_Pcr_Defaults();
  dm::Global_Control& g = dm::Global(Document());
  g.Single_Pattern_Layout = true;
  Run_Services::Front_End().data_name.fill("");
  g.NPATT = 1;
  g.NPHASE = 1;
  g.NXT = 1;
  dm::Phase_Pattern(Document(), 1, 1).Phase_Contributes = 1;
}

// Expands the SHELX LATT number into operators. The sign tells whether there is a centre of
// symmetry (positive adds the inversion), the size tells the centring: 4 gives the inversion and
// three face translations, -7 gives the C translation alone, and 1 gives the inversion only.
std::vector<std::string> Shelx_Lattice_Operators(int latt) {
  std::vector<std::string> ops;
  if (latt > 0) ops.push_back("-X,-Y,-Z");
  switch (std::abs(latt)) {
    case 2: ops.push_back("X+1/2,Y+1/2,Z+1/2"); break;
    case 3:
      ops.push_back("X+2/3,Y+1/3,Z+1/3");
      ops.push_back("X+1/3,Y+2/3,Z+2/3");
      break;
    case 4:
      ops.push_back("X,Y+1/2,Z+1/2");
      ops.push_back("X+1/2,Y,Z+1/2");
      ops.push_back("X+1/2,Y+1/2,Z");
      break;
    case 5: ops.push_back("X,Y+1/2,Z+1/2"); break;
    case 6: ops.push_back("X+1/2,Y,Z+1/2"); break;
    case 7: ops.push_back("X+1/2,Y+1/2,Z"); break;
    default: break;
  }
  return ops;
}

void Import_Shelx_Structure() {
  if (Code().empty()) return;
  const std::string name = Input_File({".ins", ".res"});
  if (name.empty()) return;
  const std::vector<std::string> lines = Input_Lines(name, 80);
  if (lines.empty()) return;
  const si::Lines all(lines);
  const int n = static_cast<int>(lines.size());
  // The operators are counted before the model is touched.
  int start = 1, nsymm = 0, latt = 1;
  std::vector<std::string> symm;
  si::Shx_Get_Symm(all, start, n, nsymm, symm);
  start = 1;
  si::Shx_Get_Latt(all, start, n, latt);
  // The list is cut to the counted operators before the lattice ones are added, so these follow
  // directly.
  symm.resize(static_cast<std::size_t>(std::max(nsymm, 0)));
  for (const std::string& op : Shelx_Lattice_Operators(latt)) symm.push_back(op);
  if (!Fits_Operator_List(static_cast<int>(symm.size()))) return;
  std::string title;
  start = 1;
  si::Shx_Get_Title(all, start, n, title);
  std::array<float, 6> cell_values{};
  float wavelength = 0.0f;
  start = 1;
  si::Shx_Get_Cell(all, start, n, cell_values, nullptr, &wavelength);
  const ORBX_Cell::Cell_Type cell = Cell_Metrics(cell_values);
  int nsfac = 0, nfvar = 0;
  std::vector<std::string> elements;
  std::vector<float> fvar;
  start = 1;
  si::Shx_Get_Sfac_Unit(all, start, n, nsfac, elements);
  start = 1;
  si::Shx_Get_Fvar(all, start, n, nfvar, fvar);
  // Padded with zeros to at least Max_Free_Variables, so the atom reader gets a full table even
  // when the file lists few.
  fvar.resize(std::max<std::size_t>(fvar.size(), si::Max_Free_Variables), 0.0f);
  si::Atom_Array atoms;
  start = 1;
  si::Shx_Get_Atoms(all, start, n, nfvar, fvar, elements, cell, atoms);
  if (!Fits_Atom_Table(atoms.natoms)) return;

  // Everything that can refuse the file comes before this line; from here on the old model is
  // gone.
  Start_New_Model();
  title = title.substr(0, 150);
  dm::Phase(Document(), 1).Phase_Title = title.substr(0, dm::Phase_Record::Title_Width);
  Set_Title(title);
  dm::Pattern_Record& p = dm::Pattern(Document(), 1);
  // The file gives a single wavelength, which fills both entries.
  p.Lambda1 = wavelength;
  p.Lambda2 = wavelength;
  p.Ratio[2] = 1.0f;
  Set_Cell(cell_values);
  sg::SpaceGroup_Record group;
  Group_Of_Operators(symm, group);
  dm::Phase(Document(), 1).SG_Symbol = Trimmed(group.HM_Symbol).substr(0, 20);
  Store_Atoms(atoms, cell, Type_Source::Chemical, nullptr);
  Finish_Import();
}

void Import_Cif_Structure() {
  if (Code().empty()) return;
  const std::string name = Input_File({".cif"});
  if (name.empty()) return;
  const std::vector<std::string> lines = Input_Lines(name, 132);
  if (lines.empty()) return;
  const si::Lines all(lines);
  const int n = static_cast<int>(lines.size());
  std::string hm, hall;
  int start = 1;
  si::Cif_Get_HM(all, start, n, hm);
  start = 1;
  si::Cif_Get_Hall(all, start, n, hall);
  std::vector<std::string> ops;
  // The operator list is read only when the file has neither symbol; the same order of preference,
  // Hermann-Mauguin, Hall, operators, is followed when the group is built below.
  if (Trimmed(hm).empty() && Trimmed(hall).empty()) {
    int count = 0;
    start = 1;
    si::Cif_Get_Symops(all, start, n, count, ops);
    ops.resize(static_cast<std::size_t>(std::max(count, 0)));
    if (!Fits_Operator_List(count)) return;
  }
  si::Atom_Array atoms;
  start = 1;
  si::Cif_Get_Atoms(all, start, n, atoms);
  if (!Fits_Atom_Table(atoms.natoms)) return;
  std::string title;
  start = 1;
  si::Cif_Get_Title(all, start, n, title);
  std::array<float, 6> cell_values{};
  start = 1;
  si::Cif_Get_Cell(all, start, n, cell_values);

  Start_New_Model();
  title = title.substr(0, 150);
  dm::Phase(Document(), 1).Phase_Title = title.substr(0, dm::Phase_Record::Title_Width);
  Set_Title(title);
  Set_Cell(cell_values);
  const ORBX_Cell::Cell_Type cell = Cell_Metrics(cell_values);
  sg::SpaceGroup_Record group;
  if (!Trimmed(hm).empty())
    sg::Set_SpaceGroup(Trimmed(hm), group);
  else if (!Trimmed(hall).empty())
    sg::Set_SpaceGroup(Trimmed(hall), group);
  else
    Group_Of_Operators(ops, group);
  dm::Phase(Document(), 1).SG_Symbol = Trimmed(group.HM_Symbol).substr(0, 20);
  // The group must be complete by now, since the occupancies are scaled with its multiplicities.
  Store_Atoms(atoms, cell, Type_Source::Scattering, &group);
  Finish_Import();
}

void Import_Keyword_Structure(const std::string& file_name) {
  const std::vector<std::string> lines = Input_Lines(file_name, 80);
  if (lines.empty()) return;
  const Keyword_Structure k = Read_Keyword_Structure(lines);
  if (!Fits_Atom_Table(static_cast<int>(k.atoms.size()))) return;
  Start_New_Model();
  Set_Title(k.title);
  // Set_Cell needs exactly six numbers, so any other count ends the import before the cell and
  // atoms are stored.
  if (k.cell.size() != 6) {
    msg::Show_Error_Box("Cannot read Cell parameters!");
    return;
  }
  Set_Cell({k.cell[0], k.cell[1], k.cell[2], k.cell[3], k.cell[4], k.cell[5]});
  dm::Phase(Document(), 1).SG_Symbol = k.space_group;
  int atoms = 0;
  for (const Keyword_Structure::Atom& r : k.atoms) {
    // The counter is raised before use because the atom records count from 1; after the loop it
    // equals the number of atoms.
    dm::Atom_Param_Record& a = dm::Atom(Document(), ++atoms);
    a = dm::Atom_Param_Record{};
    a.Atom_Label = r.label;
    a.Typ = r.type;
    for (int c = 0; c < 3; ++c) a.Atom_Values[c + 1] = r.x[static_cast<std::size_t>(c)];
    a.Atom_Values[4] = r.biso;
    a.Atom_Values[5] = r.occ;
  }
  dm::Phase(Document(), 1).Nat = atoms;
  Finish_Import();
}

void Select_Cif_File() {
  const Editor_State& e = Editor();
  Select_Structure_File("Crystallographic Input File|*.cif|",
                        e.last_directory + e.separator + "*.cif", Import_Cif_Structure, false);
}

void Select_Shelx_File() {
  const Editor_State& e = Editor();
  Select_Structure_File("SHELX Input File|*.ins;*.res|",
                        e.last_directory.empty() ? "" : e.last_directory + e.separator,
                        Import_Shelx_Structure, false);
}

void Select_Keyword_File() {
  const Editor_State& e = Editor();
  Select_Structure_File("Ascii Input File|*.*|", e.last_directory + e.separator + "*.*", nullptr,
                        true);
}

}  // namespace Zintor
