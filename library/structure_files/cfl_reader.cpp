// Structures from CFL keyword files.
//
// Keywords are recognised as the first word of a line (letters in any
// case): a TITLE that holds the word "cell", or an info text that names a
// keyword, is never taken for that keyword's line.  ATOM lines may be
// indented like the anisotropic lines that follow them, and an ATOM line
// that cannot be read is reported even when later atoms read well: a
// structure that silently lost an atom would be refined wrongly.
#include <algorithm>
#include <cctype>
#include <cmath>

#include "orbx_structure_input_internal.h"
#include "symmetry/orbx_cell_checks.h"
#include "text_math/orbx_text.h"

namespace ORBX_Structure_Input {

using namespace Internal;
namespace SG = ORBX_Space_Groups;

namespace {

constexpr std::size_t Atom_Numbers_Width = 128;
// More than the seven numbers that Cfl_Get_Atom uses; further ones are read and ignored.
constexpr int Max_Atom_Numbers = 10;

// Compares just the first four characters after any indent, in either letter case. The counting of
// atoms and both atom loops use this one test, so they agree on which lines are atoms.
bool Is_Atom_Line(std::string_view line) { return Upper(Trim_Left(line).substr(0, 4)) == "ATOM"; }

// The kind of an anisotropic line, or empty.
std::string Aniso_Kind(std::string_view line) {
  // The lower-case names returned are the ones stored in u_type, and four characters are enough to
  // tell them apart.
  const std::string head = Upper(Trim_Left(line).substr(0, 4));
  if (head == "U_IJ") return "u_ij";
  if (head == "B_IJ") return "b_ij";
  if (head == "BETA") return "beta";
  return std::string();
}

// Block starts: entry k (1-based) is the line of the k-th "phase_" line;
// entry 1 is line 1 without them, the others the last line.
std::vector<int> Phase_Table(Lines lines, int line_count, bool& overflow) {
  std::vector<int> table(Max_Phase_Blocks + 1, line_count);
  table[0] = 1;
  int k = 0;
  overflow = false;
  for (int i = 1; i <= line_count; ++i) {
    if (Lower(Trim_Left(Line(lines, i)).substr(0, 6)) != "phase_") continue;
    // Tested before storing, so the last entry of the table stays free as the end of the last
    // permitted block.
    if (k == Max_Phase_Blocks) {
      overflow = true;
      break;
    }
    table[static_cast<std::size_t>(k++)] = i;
  }
  return table;
}

// Operator text of a gen or symm line: from column skip + 1 of the
// left-adjusted line, lower-cased, left-adjusted, cut to 40.
std::string Operator_Text(std::string_view line, std::size_t skip) {
  const std::string_view t = Trim_Left(line);
  // A line with nothing behind its keyword gives an empty text; the test also keeps substr within
  // the line. "SYMM X,Y,-Z" with skip 5 gives "x,y,-z".
  if (t.size() <= skip) return std::string();
  return Cut(Trim_Left(Lower(t.substr(skip))), Generator_Text_Width);
}

// The numbers of the atom line between the type word and the "#" info.
std::string Atom_Numbers_Text(std::string rest) {
  // Cutting at the "#" keeps digits in the info text from being read as further atom parameters.
  const std::size_t hash = rest.find('#');
  if (hash != std::string::npos) rest.resize(hash);
  return Cut(Trim_Right(rest), Atom_Numbers_Width);
}

// Charge written into the type word: Fe3+, O2-, Fe+3.
float Charge_From_Type(std::string_view t) {
  auto digit = [&](std::size_t pos, float& q) {  // pos 1-based
    if (pos < 1 || pos > t.size() || !std::isdigit(static_cast<unsigned char>(t[pos - 1]))) {
      return false;
    }
    q = static_cast<float>(t[pos - 1] - '0');
    return true;
  };
  // The first sign found decides, with "+" looked for before "-". Its 1-based position p tells
  // where the digit may stand: O-2 has p = 2 and the digit at 3, O2- has p = 3 and the digit at 2,
  // Fe+3 has p = 3 and the digit at 4, Fe3+ has p = 4 and the digit at 3.
  for (char sign : {'+', '-'}) {
    const std::size_t at = t.find(sign);
    if (at == std::string_view::npos) continue;
    const std::size_t p = at + 1;
    float q = 0.0f;
    bool ok = false;
    if (p == 2) ok = digit(3, q);
    if (p == 3) ok = digit(2, q) || digit(4, q);
    if (p == 4) ok = digit(3, q);
    // A sign without a digit in the expected place gives no charge, so Na+ yields 0 and not 1.
    if (!ok) return 0.0f;
    return sign == '+' ? q : -q;
  }
  return 0.0f;
}

// Outcome of one pass over the atom lines: how many atoms were stored, and the first failure with
// its line, kept here because reading the next atom resets the shared error state.
struct Atom_Reading {
  int stored = 0;
  int first_failure_line = 0;
  std::string first_failure;
};

// Steps shared by the structure reader and Cfl_Get_Atoms: every ATOM line
// of the range with its anisotropic line.
Atom_Reading Read_Atom_Lines(Lines lines, int first, int last, Atom_Array& atoms) {
  Atom_Reading r;
  for (int i = first; i <= last; ++i) {
    if (!Is_Atom_Line(Line(lines, i))) continue;
    std::string text(Trim_Left(Line(lines, i)));
    Atom_Record atom;
    Cfl_Get_Atom(text, atom);
    // Only the line straight after the atom is examined, and it may lie beyond last as long as the
    // file has it, so the final atom of a range keeps its anisotropic line.
    if (!Structure_Input_Error && i < static_cast<int>(lines.size())) {
      const std::string kind = Aniso_Kind(Line(lines, i + 1));
      if (!kind.empty()) {
        Cfl_Get_Aniso(Trim_Left(Line(lines, i + 1)), atom, kind);
        // The failure belongs to the anisotropic line, so that line is reported and not the ATOM
        // line above it.
        if (Structure_Input_Error) Structure_Input_Line = i + 1;
      }
    } else if (Structure_Input_Error) {
      Structure_Input_Line = i;
    }
    if (Structure_Input_Error) {
      // Only the first failure is kept, but the loop goes on and the readable atoms after it are
      // still stored.
      if (r.first_failure.empty()) {
        r.first_failure = Structure_Input_Message;
        r.first_failure_line = Structure_Input_Line;
      }
      continue;
    }
    // Grows the list only once the entries allocated by the caller are used up. Failed atoms take
    // no entry, so the stored ones stay contiguous.
    if (static_cast<int>(atoms.atom.size()) <= r.stored) atoms.atom.resize(r.stored + 1);
    atoms.atom[static_cast<std::size_t>(r.stored++)] = std::move(atom);
  }
  atoms.natoms = r.stored;
  // Raised again after the loop because each Cfl_Get_Atom call begins with Clear(), which would
  // otherwise let a later good atom hide the failure.
  if (!r.first_failure.empty()) Fail(r.first_failure, r.first_failure_line);
  return r;
}

}  // namespace

// Reads one phase in a fixed order: job data, cell, space group, atoms. The atoms come last
// because multiplicities need the group and the anisotropic conversion needs the cell. A failure
// ends the reading at that step, with the error left in the Structure_Input variables.
void Cfl_Get_Structure(Lines lines, int line_count, Cell_Type& cell, SpaceGroup_Record& group,
                       Atom_Array& atoms, std::optional<std::string_view> frame_choice,
                       std::optional<int> phase_number, Job_Info* job) {
  if (job) Reset_Job_Info(*job);
  // Done before the first possible failure, so a caller does not find an earlier structure's group
  // or atoms after an error.
  Reset_Outputs(group, atoms);
  line_count = Clamped_Count(line_count, lines);
  bool overflow = false;
  const std::vector<int> table = Phase_Table(lines, line_count, overflow);
  if (overflow) {
    Fail(" Too many phase_ blocks in this file (at most 20)");
    return;
  }
  // Numbers outside 1 to the permitted maximum are moved to the nearest limit. A permitted number
  // beyond the blocks found selects just the last line, as the table shows.
  const int p = std::clamp(phase_number.value_or(1), 1, Max_Phase_Blocks);
  const int first = table[static_cast<std::size_t>(p - 1)];
  const int last = table[static_cast<std::size_t>(p)];
  int n_atoms = 0;  // atoms of this phase, not of the whole file
  for (int i = first; i <= last; ++i) n_atoms += Is_Atom_Line(Line(lines, i)) ? 1 : 0;
  if (n_atoms > 0) Allocate_Atom_List(n_atoms, atoms);
  // The job keywords describe the whole file (its patterns, the names of all
  // its phases): read within one phase block, the first phase would count
  // the next phase_ line and the last would miss the title.
  if (job) {
    // Cfl_Get_Job_Info does not reset the error state itself, so the test after it would otherwise
    // see an error from an earlier call.
    Clear();
    Cfl_Get_Job_Info(lines, 1, line_count, *job);
    if (Structure_Input_Error) return;
  }
  Cfl_Get_Cell(lines, first, last, cell, frame_choice);
  if (Structure_Input_Error) return;
  Clear();
  std::string text;
  // An empty text also raises the space-group error. That error is left standing until generator
  // or symmetry lines are found to replace it.
  Cfl_Get_Spacegroup_Text(lines, first, last, text);
  if (!text.empty()) {
    SG::Set_SpaceGroup(text, group);
  } else {
    std::vector<std::string> gen, symm;
    for (int i = first; i <= last; ++i) {
      const std::string head = Lower(Trim_Left(Line(lines, i)).substr(0, 4));
      if (head.rfind("gen", 0) == 0) gen.push_back(Operator_Text(Line(lines, i), 4));
      if (head == "symm") symm.push_back(Operator_Text(Line(lines, i), 5));
    }
    // When both kinds are present the gen lines win and the symm lines are ignored.
    std::vector<std::string>& texts = gen.empty() ? symm : gen;
    if (texts.empty()) return;  // the space-group error stands
    if (static_cast<int>(texts.size()) > Max_Generator_Texts) {
      Fail(" Too many gen or symm lines in this phase (at most 192)");
      return;
    }
    // Operator lines take the place of the missing symbol, so the error raised for it has to go
    // before the group is built.
    Clear();
    SG::Set_SpaceGroup(" ", group, std::span<const std::string>(texts),
                       static_cast<int>(texts.size()), gen.empty() ? "fix" : "gen");
  }
  // A phase without atoms is not an error: its cell and group are already filled in.
  if (n_atoms == 0) return;
  Read_Atom_Lines(lines, first, last, atoms);
  if (Structure_Input_Error) return;
  // The lower bound of 1 keeps the division below valid for a group whose multiplicity is 0.
  const float m = static_cast<float>(std::max(group.Multiplicity, 1));
  for (int k = 0; k < atoms.natoms; ++k) {
    Atom_Record& a = atoms.atom[static_cast<std::size_t>(k)];
    a.mult = SG::Site_Multiplicity(a.x, group);
    // An occupancy below 1.0e-5 is replaced by the share of the general position: a site of
    // multiplicity 4 in a group of 8 gets 0.5. This needs the multiplicity set on the line above.
    if (a.occ < 1.0e-5f) a.occ = static_cast<float>(a.mult) / m;
    if (a.thermal_type == "aniso") {
      To_Beta(a, cell);
    }
  }
}

void Cfl_Get_Cell(Lines lines, int first, int last, Cell_Type& cell,
                  std::optional<std::string_view> frame_choice) {
  Clear();
  const Keyword_Line k = Find_Line_Keyword(lines, first, last, "cell");
  const Values_Sigmas v = Numbers_With_Sigmas(k.rest, 6);
  // The count is tested before the values are indexed. Six numbers that cannot form a cell are
  // refused with the same message as missing ones.
  if (k.line == 0 || v.values.size() != 6 ||
      !ORBX_Cell_Checks::Cell_Parameters_Possible({v.values[0], v.values[1], v.values[2]},
                                           {v.values[3], v.values[4], v.values[5]})) {
    Fail(" Bad Cell Parameters...", k.line);
    return;
  }
  ORBX_Cell::Build_Cell_Metrics(
      {v.values[0], v.values[1], v.values[2]}, {v.values[3], v.values[4], v.values[5]}, cell,
      frame_choice.value_or("A"), Vec3{v.sigmas[0], v.sigmas[1], v.sigmas[2]},
      Vec3{v.sigmas[3], v.sigmas[4], v.sigmas[5]});
}

// Consumes text: the keyword, label and type are cut off its front, which is why callers pass a
// copy of the line. The numbers are positional: x, y, z, then optional B, occupancy, moment and
// charge, so an occupancy can only be given after a B value.
void Cfl_Get_Atom(std::string& text, Atom_Record& atom) {
  Clear();
  atom = Atom_Record{};
  // The info is taken first, while the text is still whole.
  const std::size_t hash = text.find('#');
  if (hash != std::string::npos) {
    atom.info = Cut(Trim(std::string_view(text).substr(hash + 1)), ORBX_Atoms::Info_Width);
  }
  std::string word;
  ORBX_Text::Cut_First_Word(text, nullptr, &word);
  if (Upper(word.substr(0, 4)) != "ATOM") {
    Fail(" Error reading the ATOM keyword");
    return;
  }
  ORBX_Text::Cut_First_Word(text, nullptr, &word);
  atom.label = Cut(word, Cfl_Label_Width);
  std::string type;
  ORBX_Text::Cut_First_Word(text, nullptr, &type);
  type = Cut(type, Cfl_Type_Width);
  if (!type.empty()) {
    // The symbol is one capital and, unless the second character is a digit or sign, one small
    // letter: FE3+ gives Fe, O2- gives O. The scattering symbol below keeps the type as it was
    // written.
    atom.chem_symbol =
        std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(type[0]))));
    if (type.size() > 1 &&
        std::string_view("0123456789+-").find(type[1]) == std::string_view::npos) {
      atom.chem_symbol += static_cast<char>(std::tolower(static_cast<unsigned char>(type[1])));
    }
  }
  atom.scatt_symbol = Cut(type, ORBX_Atoms::Scatt_Symbol_Width);
  const Values_Sigmas v = Numbers_With_Sigmas(Atom_Numbers_Text(text), Max_Atom_Numbers);
  const std::size_t n = v.values.size();
  const std::string label20 = Padded(atom.label, ORBX_Atoms::Label_Width);
  if (n < 1) {
    Fail("Error reading parameters of atom:" + label20);
    return;
  }
  if (n < 3) {
    Fail("Error reading Coordinates of atom:" + label20);
    return;
  }
  for (int i = 0; i < 3; ++i) {
    atom.x[i] = v.values[i];
    atom.x_sigma[i] = v.sigmas[i];
  }
  if (n >= 4) {
    atom.biso = v.values[3];
    atom.biso_sigma = v.sigmas[3];
  }
  if (n >= 5) {
    atom.occ = v.values[4];
    atom.occ_sigma = v.sigmas[4];
  }
  if (n >= 6) atom.moment = v.values[5];
  if (n >= 7) atom.charge = v.values[6];
  // The charge column has priority; the type word is consulted only when the charge is still
  // practically zero.
  if (std::fabs(atom.charge) < 1.0e-5f) atom.charge = Charge_From_Type(type);
}

// The type is recorded before the numbers are read, but thermal_type becomes "aniso" only after
// exactly six values were found, so a bad line does not mark the atom as anisotropic.
void Cfl_Get_Aniso(std::string_view text, Atom_Record& atom, std::string_view kind) {
  Clear();
  atom.u_type = std::string(kind);
  std::string copy(text);
  ORBX_Text::Cut_First_Word(copy);
  const Values_Sigmas v = Numbers_With_Sigmas(copy, 7);
  if (v.values.size() != 6) {
    Fail("  Error reading the anisotropic thermal parameters of atom:" +
         Padded(atom.label, ORBX_Atoms::Label_Width));
    return;
  }
  std::copy(v.values.begin(), v.values.end(), atom.u.begin());
  std::copy(v.sigmas.begin(), v.sigmas.end(), atom.u_sigma.begin());
  atom.thermal_type = "aniso";
}

// Gives the atoms as written: multiplicities, default occupancies and the conversion to beta are
// added only by Cfl_Get_Structure, which has the cell and the group.
void Cfl_Get_Atoms(Lines lines, int first, int last, Atom_Array& atoms) {
  Read_Atom_Lines(lines, first, std::min<int>(last, static_cast<int>(lines.size())), atoms);
}

// Collects positions and labels only and ignores anisotropic lines. Unreadable atoms take no place
// in the list.
void Cfl_Get_Atom_Points(Lines lines, int first, int last, Atom_Point_List& points) {
  int k = 0;
  last = std::min<int>(last, static_cast<int>(lines.size()));
  for (int i = first; i <= last; ++i) {
    if (!Is_Atom_Line(Line(lines, i))) continue;
    std::string text(Trim_Left(Line(lines, i)));
    Atom_Record atom;
    Cfl_Get_Atom(text, atom);
    if (Structure_Input_Error) continue;
    ++k;
    // The three vectors grow together and never shrink here, so npoints, not their size, tells how
    // many entries belong to this call.
    if (static_cast<int>(points.point_xyz.size()) < k) {
      points.point_xyz.resize(k);
      points.point_tag.resize(k);
      points.point_name.resize(k);
    }
    points.point_xyz[k - 1] = atom.x;
    points.point_tag[k - 1] = 0;
    points.point_name[k - 1] = Cut(atom.label, 12);
  }
  points.npoints = k;
}

// Returns the plain numbers, without the deviations, plausibility test or metrics of Cfl_Get_Cell.
// On failure values keeps what it held.
void Cfl_Read_Cell_Numbers(Lines lines, int first, int last, std::array<float, 6>& values) {
  Clear();
  const Keyword_Line k = Find_Line_Keyword(lines, first, last, "cell");
  const std::vector<float> v = Numbers(k.rest, 7);
  if (k.line == 0 || v.size() != 6) {
    Fail(" Bad Cell Parameters...", k.line);
    return;
  }
  std::copy(v.begin(), v.end(), values.begin());
}

// A missing line is no error. No number gives 1.54056 for both wavelengths, one number sets both
// with ratio 0, two numbers imply a ratio of 0.5, and a third sets the ratio itself.
void Cfl_Get_Wavelengths(Lines lines, int first, int last, float& lambda1, float& lambda2,
                         float& ratio) {
  Clear();
  const std::vector<float> v = Numbers(Find_Line_Keyword(lines, first, last, "wave").rest, 3);
  lambda1 = lambda2 = 1.54056f;
  ratio = 0.0f;
  if (v.size() == 1) lambda1 = lambda2 = v[0];
  if (v.size() >= 2) {
    lambda1 = v[0];
    lambda2 = v[1];
    ratio = v.size() == 3 ? v[2] : 0.5f;
  }
}

// A single number is the upper limit, so "rngsl 0.7" means 0 to 0.7; without numbers the range is
// 0 to 1.
void Cfl_Get_Stl_Range(Lines lines, int first, int last, float& stl_min, float& stl_max) {
  Clear();
  const std::vector<float> v = Numbers(Find_Line_Keyword(lines, first, last, "rngsl").rest, 2);
  stl_min = 0.0f;
  stl_max = 1.0f;
  if (v.size() == 1) stl_max = v[0];
  if (v.size() == 2) {
    stl_min = v[0];
    stl_max = v[1];
  }
}

// Falls back to the "spaceg" keyword when the first one gives no text, for a subgroup too.
// Cfl_Get_Structure relies on the text being empty whenever this fails.
void Cfl_Get_Spacegroup_Text(Lines lines, int first, int last, std::string& text, bool sub_group) {
  Clear();
  text = Cut(Find_Line_Keyword(lines, first, last, sub_group ? "subg" : "spgr").rest,
             Space_Group_Text_Width);
  if (text.empty()) {
    text = Cut(Find_Line_Keyword(lines, first, last, "spaceg").rest, Space_Group_Text_Width);
  }
  text = std::string(Trim_Right(text));
  if (text.empty()) Fail(" Problems reading the Space Group symbol/number");
}

// Accepts two notations: twelve plain numbers, the matrix row by row and then the origin, or a
// symbolic text handed to Parse_Setting_Text. The numbers are tried first, and anything but a
// clean twelve goes on to the text form.
void Cfl_Get_Setting_Change(Lines lines, int first, int last, Mat3& matrix, Vec3& origin) {
  Clear();
  const Keyword_Line k = Find_Line_Keyword(lines, first, last, "trans", '#');
  std::vector<float> v(13);
  std::vector<int> iv(13);
  int n = 0;
  ORBX_Text::GETNUM(k.rest, v, iv, n);
  if (n == 12 && !ORBX_Text::Text_Error_Flag) {
    for (int i = 0; i < 3; ++i) {
      // Row by row: the fourth number, v[3], goes to matrix[1][0].
      for (int j = 0; j < 3; ++j) matrix[i][j] = v[3 * i + j];
    }
    origin = {v[9], v[10], v[11]};
    return;
  }
  const std::string rest = Cut(k.rest, 80);
  if (Trim(rest).empty()) {
    Fail(" Bad matrix/origin setting...", k.line);
    return;
  }
  ORBX_Text::Parse_Setting_Text(rest, matrix, origin);
  if (ORBX_Text::Text_Error_Flag) {
    Fail(" Bad matrix/origin setting in string: " + std::string(Trim_Right(rest)) + " -> " +
             std::string(Trim_Right(ORBX_Text::Text_Error_Message)),
         k.line);
  }
}

// Counterpart of Cfl_Read_Cell_Numbers for one line already at hand. It checks the keyword itself,
// and values is written only after exactly six numbers were read.
void Read_Cell_Line(std::string_view text, std::array<float, 6>& values) {
  Clear();
  std::string copy(text);
  std::string word;
  ORBX_Text::Cut_First_Word(copy, nullptr, &word);
  if (Upper(word.substr(0, 4)) != "CELL") {
    Fail(" Error reading the CELL keyword");
    return;
  }
  const std::vector<float> v = Numbers(copy, 7);
  if (v.size() != 6) {
    Fail(" Error reading the Cell Parameters");
    return;
  }
  std::copy(v.begin(), v.end(), values.begin());
}

}  // namespace ORBX_Structure_Input
