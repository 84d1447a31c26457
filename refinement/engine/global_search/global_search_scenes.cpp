// The current structure of a search as a scene for the structure viewer.
#include <algorithm>
#include <cmath>
#include <vector>
#include <array>
#include <cctype>
#include <string>
#include <string_view>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/calculation_records.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/final_output/final_output.h"
#include "engine/results/vector_conversions.h"
#include "global_search_internal.h"
#include "symmetry/orbx_space_groups.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_text.h"

namespace Global_Search {

namespace {

struct Scene_Colour {
  const char* name;  // blank-padded to 9 characters where it is looked for
  float r, g, b;
};
// The order matters, because Scene_Part searches from the end and takes the first name it finds.
// DARKGREEN and SEAGREEN must stand after GREEN, and DEEPPINK after PINK, or the shorter name
// would match inside the longer one. A new entry that ends in an existing name belongs behind it.
constexpr std::array<Scene_Colour, 19> Scene_Colour_Table = {{
    {"BLACK", 0, 0, 0},         {"WHITE", 1, 1, 1},          {"YELLOW", 1, 1, 0},
    {"RED", 1, 0, 0},           {"GREEN", 0, 1, 0},          {"BLUE", 0, 0, 1},
    {"GREY", 0.5f, 0.5f, 0.5f}, {"VIOLET", 0.9f, 0.5f, 0.9f}, {"CYAN", 0, 1, 1},
    {"BROWN", 0.54f, 0.27f, 0.07f}, {"DARKGREEN", 0, 0.39f, 0}, {"SEAGREEN", 0.18f, 0.54f, 0.34f},
    {"ORANGE", 1, 0.64f, 0},    {"SALMON", 0.97f, 0.5f, 0.44f}, {"PINK", 1, 0.75f, 0.79f},
    {"DEEPPINK", 1, 0.08f, 0.57f}, {"MAGENTA", 1, 0, 1},      {"PURPLE", 0.63f, 0.12f, 0.94f},
    {"GOLD", 1, 0.84f, 0},
}};
// The length of the longest name, DARKGREEN. Shorter names match only when followed by blanks up
// to this width, so "REDDISH" is not taken for RED.
constexpr std::size_t Colour_Name_Width = 9;

std::string Upper(std::string s) {
  // The cast to unsigned char is needed because toupper is undefined for negative values other
  // than EOF, which a plain char may hold.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The scene part of an atom's comment: after its first "#", before the
// first of BOND, CONN or POLY (in that order of preference), its colour
// name turned into r g b 1.0.
std::string Scene_Part(const std::string& comment) {
  // Without a "#" the whole comment is taken.
  const std::size_t hash = comment.find('#');
  std::string part = hash == std::string::npos ? comment : comment.substr(hash + 1);
  const std::string upper = Upper(part);
  // The order of the words decides, not their place in the text: in "RED POLY a BOND b" the cut
  // falls at BOND and POLY stays in the part.
  for (const char* word : {"BOND", "CONN", "POLY"})
    if (const std::size_t at = upper.find(word); at != std::string::npos) {
      part = part.substr(0, at);
      break;
    }
  // Looked for in the text as a fixed field, blank-padded.
  const std::string field = Upper(ORBX_Kit::Padded_To_Width(part, Data_Model::Atom_Param_Record::Comment_Width + 10));
  // The colour name is replaced only when the word COLOR is present too; otherwise the part goes
  // out as it was typed.
  if (field.find("COLOR") == std::string::npos) return part;
  for (int k = 18; k >= 0; --k) {
    const Scene_Colour& c = Scene_Colour_Table[static_cast<std::size_t>(k)];
    const std::size_t at = field.find(ORBX_Kit::Padded_To_Width(c.name, Colour_Name_Width));
    if (at == std::string::npos) continue;
    // Upper case and padding on the right shift no character, so a position in the field is also
    // one in the part. The name and all that follows it give way to the numbers: " color RED"
    // becomes " color " followed by " 1.00 0.00 0.00 1.00".
    return part.substr(0, std::min(at, part.size())) + Format_IO::Write("(4F5.2)", c.r, c.g, c.b, 1.0f);
  }
  // COLOR without a name from the table, for instance with its numbers already given, passes
  // unchanged.
  return part;
}

std::string Value_Text(float v) {
  std::string t;
  ORBX_Text::Value_Sigma_Text(v, 0.0f, t);
  return t;
}

// One flag for the whole program, shared by all phases: it is true until the first
// Write_Orbit_List call ends and is not set again.
bool& First_Frame() {
  static bool first = true;
  return first;
}

}  // namespace

// Writes the heading, cell and box, then one line for each atom, and last the connectivity lines
// from the atom comments. A phase without atoms writes nothing, not even the heading.
void Sa_Scene_Current(const Data_Model::Pattern_Calculation& c, int phase, int atom_offset, int unit) {
  const Data_Model::Phase_Record& ph = c.phases[phase];
  if (ph.Nat <= 0) return;
  const Data_Model::Phase_Pattern_Record& pp = c.phase_patterns[phase];
  File_Units::Write_Line(unit, "!Title: Current Structure output by Simulated Annealing");
  File_Units::Write_Line(unit, ORBX_Kit::Padded_To_Width(
                                   "SPACEG " + ORBX_Kit::Padded_To_Width(ph.SG_Symbol, Data_Model::Phase_Record::SG_Symbol_Width),
                                   80));
  File_Units::Write_Line(unit, ORBX_Kit::Padded_To_Width(
                                   Format_IO::Write("(A,3F12.5,3F12.3)", "CELL ", pp.Cell_Constants[1],
                                                    pp.Cell_Constants[2], pp.Cell_Constants[3],
                                                    pp.Cell_Constants[4], pp.Cell_Constants[5],
                                                    pp.Cell_Constants[6]),
                                   80));
  File_Units::Write_Line(unit, "box -0.29 1.29  -0.31 1.31 -0.25 1.25");
  // Positions displaced by symmetry modes are those of the cycle's table.
  const Data_Model::Mode_Phase_State& modes = c.objects.Mode_Phases[phase];
  // Both conditions are needed: the job must be one of symmetry modes, of either sign, and the
  // table must have been filled. Otherwise the atoms' own coordinates are drawn.
  const bool displaced = std::abs(ph.JBT) == Data_Model::Phase_Job::Symmetry_Modes && modes.Done;
  for (int j = 1; j <= ph.Nat; ++j) {
    const Data_Model::Atom_Param_Record& a = c.atoms[atom_offset + j];
    std::string line = "Atom " + ORBX_Kit::Padded_To_Width(a.Atom_Label, 6) + " " +
                       ORBX_Kit::Padded_To_Width(a.Typ, 4);
    // The line is padded to 16, 28 and 40 characters before the three coordinates, so that they
    // start in fixed columns although Value_Text returns texts of varying length.
    for (int k = 0; k < 3; ++k) {
      const std::size_t i = static_cast<std::size_t>(j - 1);
      // The table counts atoms and components from 0, the atom record its values from 1. An atom
      // beyond the end of the table falls back on its own coordinates.
      const float x = displaced && i < modes.Position.size() ? modes.Position[i][static_cast<std::size_t>(k)]
                                                             : a.Atom_Values[k + 1];
      line = ORBX_Kit::Padded_To_Width(line, 16 + 12 * static_cast<std::size_t>(k)) + Value_Text(x);
    }
    File_Units::Write_Line(unit, std::string(ORBX_Kit::Trim_Right(line)) + "  " +
                                     std::string(ORBX_Kit::Trim_Right(Scene_Part(a.Atom_Comment))));
  }
  // A second pass, so that the connectivity lines stand behind the last atom line. The search is
  // made in the upper-case copy but the original text is written, which keeps the case of labels.
  for (int j = 1; j <= ph.Nat; ++j) {
    const std::string& comment = c.atoms[atom_offset + j].Atom_Comment;
    if (ORBX_Kit::Is_Blank(comment)) continue;
    const std::string upper = Upper(comment);
    for (const char* word : {"BOND", "CONN", "POLY"})
      if (const std::size_t at = upper.find(word); at != std::string::npos)
        File_Units::Write_Line(unit, std::string(ORBX_Kit::Trim_Right(comment.substr(at))));
  }
}

// Lists the symmetry-equivalent positions of every atom of the phase, one to a line, behind a line
// of blanks that separates one list from the next.
void Write_Orbit_List(Data_Model::Engine_Records& R, int phase, int atom_offset, int unit) {
  const Data_Model::Phase_Record& ph = Data_Model::Phase(R, phase);
  File_Units::Write_Line(unit, "   ");
  std::vector<ORBX_Space_Groups::Real_Vector3> orbit;
  for (int n = atom_offset + 1; n <= atom_offset + ph.Nat; ++n) {
    const Data_Model::Atom_Param_Record& a = Data_Model::Atom(R, n);
    // Later lists carry 16 blanks in place of type and label, which keeps their lines the same
    // width as those of the first.
    const std::string label =
        First_Frame() ? ORBX_Kit::Padded_To_Width(ORBX_Kit::Padded_To_Width(a.Typ, 4) + "  " + a.Atom_Label, 16)
                      : std::string(16, ' ');
    int count = 0;
    ORBX_Space_Groups::Point_Orbit({a.Atom_Values[1], a.Atom_Values[2], a.Atom_Values[3]},
                                   ph.Phase_SpaceGroup, count, orbit);
    for (int k = 0; k < count && k < 192; ++k) {
      const auto& x = orbit[static_cast<std::size_t>(k)];
      File_Units::Write(unit, "(3F14.8,10X,A)", static_cast<float>(x[0]), static_cast<float>(x[1]),
                        static_cast<float>(x[2]), label);
    }
  }
  // Cleared only after the loop, so that all atoms of the first list are labelled, not just the
  // first one.
  First_Frame() = false;
}

namespace {

// The phases whose operator lines the program has written.
std::array<bool, Data_Model::NPHT + 1>& Frame_Headers() {
  // Indexed by phase number from 1, so element 0 stays unused. The marks last as long as the
  // program, and the operator lines of a phase are therefore written once.
  static std::array<bool, Data_Model::NPHT + 1> written{};
  return written;
}

// x brought into [0, 1) component by component, the whole translations
// taken out counted in n.
std::array<double, 3> Into_Cell(std::array<double, 3> x, std::array<double, 3>& n) {
  // On return the old x equals the new x plus n: -0.25 becomes 0.75 with n = -1, and 1.5 becomes
  // 0.5 with n = 1. The upper limit lies just below 1 so that a coordinate short of 1 by rounding
  // lands beside 0, where it compares equal to an image at 0. The result can thus be negative by
  // up to about 0.00001.
  for (std::size_t i = 0; i < 3; ++i) {
    n[i] = 0.0;
    while (x[i] < 0.0) x[i] += 1.0, n[i] -= 1.0;
    while (x[i] >= 0.99999) x[i] -= 1.0, n[i] += 1.0;
  }
  return x;
}

}  // namespace

// Appends one frame: the operator lines the first time a phase is written, then for each moment
// atom its distinct images in the cell with their Fourier components and phase.
void Sa_Magnetic_Frame(Data_Model::Engine_Records& R, int phase, int atom_offset, int unit) {
  namespace Job = Data_Model::Phase_Job;
  const Data_Model::Phase_Record& ph = Data_Model::Phase(R, phase);
  const std::vector<Final_Output::Magnetic_Operator> ops = Final_Output::Magnetic_Operators(ph);
  const int count = static_cast<int>(ops.size());
  const int jbt = ph.JBT;
  const auto& group = ph.Phase_SpaceGroup;
  // The range test protects the array of marks; it must come before the lookup.
  if (phase >= 1 && phase <= Data_Model::NPHT && !Frame_Headers()[static_cast<std::size_t>(phase)]) {
    const int nsym = std::clamp(ph.Nsym, 0, static_cast<int>(group.Operators.size()));
    File_Units::Write(unit, "(A,2I3)", "MULT ", count, nsym);
    for (int i = 0; i < nsym; ++i) {
      const std::string text = static_cast<std::size_t>(i) < group.Operator_Texts.size()
                                   ? group.Operator_Texts[static_cast<std::size_t>(i)]
                                   : std::string();
      File_Units::Write_Line(unit, "SYMM " + ORBX_Kit::Padded_To_Width(text, 50));
    }
    Frame_Headers()[static_cast<std::size_t>(phase)] = true;
  }
  File_Units::Write(unit, "(A,I3)", "   ", count);
  const Data_Model::Phase_Pattern_Record& pp = Data_Model::Phase_Pattern(R, phase, 1);
  const Results::Vector3 lengths{pp.Cell_Constants[1], pp.Cell_Constants[2], pp.Cell_Constants[3]};
  // Copied element by element into the matrix type that the conversion functions take.
  Results::Matrix3 orth{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      orth[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = ph.Phase_Cell.Orth_Cr_cel[i][j];
  // These negative job codes mean that the moments are stored as magnitude and angles and must be
  // converted before the operators are applied.
  const bool spherical = jbt == -Job::Magnetic || jbt == -Job::Nuclear_Magnetic ||
                         jbt == -Job::Displacement_Modes;
  const bool cone = std::abs(jbt) == Job::Magnetic_Spherical;
  const bool pairs = ORBX_Kit::Trim(ph.Nvk_Pair_Flag) == "Y";
  // Gives a zero vector when the phase has no propagation vectors or the number is out of range,
  // so that the phase terms built from it vanish.
  const auto k_of = [&](int n) {
    std::array<double, 3> k{};
    if (ph.Nvk == 0 || n < 1 || n > Data_Model::N_EQ) return k;
    for (int q = 0; q < 3; ++q) k[static_cast<std::size_t>(q)] = ph.Kvec_Values(n, q + 1);
    return k;
  };
  const Data_Model::Atom_Param_Record& first = Data_Model::Atom(R, atom_offset + 1);
  for (int g = atom_offset + 1; g <= atom_offset + ph.Nat; ++g) {
    const Data_Model::Atom_Param_Record& a = Data_Model::Atom(R, g);
    if (a.N_t != Data_Model::Atom_Kind::Moment) continue;
    const auto& v = a.Atom_Values;
    std::array<double, 3> n{};
    std::array<double, 3> x{v[1], v[2], v[3]};
    int vk = a.Vek;
    // A negative number names the partner of a vector. With pairs flagged and Nvk = 4, -1 becomes
    // 1 + 2 = 3; without pairs it becomes 2. Zero counts as the first vector.
    if (vk < 0) vk = pairs ? std::abs(vk) + std::abs(ph.Nvk) / 2 : std::abs(vk) + 1;
    if (vk == 0) vk = 1;
    const std::array<double, 3> k = k_of(vk);
    Results::Vector3 re{v[6], v[7], v[8]}, im{v[9], v[10], v[11]};
    float atom_phase = v[12];
    if (!cone) {
      x = Into_Cell(x, n);
      // Moving the atom back into the cell by n must be made good in the phase, counted in turns.
      // With k = (0.5, 0, 0), x = 1.25 is stored as 0.25 and adds 0.5. It has to use the n just
      // set by Into_Cell.
      atom_phase += static_cast<float>(k[0] * n[0] + k[1] * n[1] + k[2] * n[2]);
      if (spherical) {
        re = Results::Spherical_To_Crystal(v[6], v[7], v[8], orth, lengths);
        im = Results::Spherical_To_Crystal(v[9], v[10], v[11], orth, lengths);
      }
    } else {
      // The cone axis is shared: its angles come from the first atom of the phase, and only the
      // magnitude is the atom's own. There is no imaginary part, and the atom is not moved into
      // the cell beforehand.
      re = Results::Angles_To_Vector(v[6], first.Atom_Values[9], first.Atom_Values[10],
                                     pp.Cell_Constants[6]);
      im = {};
    }
    const std::string label = ORBX_Kit::Padded_To_Width(a.Atom_Label, 6).substr(0, 6);
    const std::string type = ORBX_Kit::Padded_To_Width(a.Typ, 4).substr(0, 4);
    std::vector<std::array<double, 3>> kept;
    for (std::size_t i = 0; i < ops.size(); ++i) {
      const Final_Output::Magnetic_Operator& op = ops[i];
      std::array<double, 3> y{};
      for (std::size_t r = 0; r < 3; ++r)
        y[r] = op.rotation[r][0] * x[0] + op.rotation[r][1] * x[1] + op.rotation[r][2] * x[2] +
               op.translation[r];
      std::array<double, 3> shift{};
      y = Into_Cell(y, shift);
      // An atom on a symmetry element is mapped onto itself by several operators; only the first
      // operator reaching a position writes it. The comparison works because both positions have
      // been brought into the cell.
      const bool seen = std::any_of(kept.begin(), kept.end(), [&](const std::array<double, 3>& p) {
        return std::abs(p[0] - y[0]) + std::abs(p[1] - y[1]) + std::abs(p[2] - y[2]) < 3e-4;
      });
      if (i > 0 && seen) continue;
      kept.push_back(y);
      // The translations removed from the image enter the phase in the same way as those removed
      // from the atom itself.
      float phi = (ph.Nvk == 0 ? 0.0f : static_cast<float>(k[0] * shift[0] + k[1] * shift[1] + k[2] * shift[2])) +
                  atom_phase;
      Results::Vector3 r_part = re, i_part = im;
      if (!cone) {
        // Mag counts from 1 and picks one of the operator's magnetic matrices. Its code is a
        // signed catalogue number: -5 applies entry 5 and reverses the result. Mag below 1, a set
        // the operator lacks and a code of 0 all lead to entry 1 with a plus sign.
        const std::size_t set = a.Mag >= 1 ? static_cast<std::size_t>(a.Mag - 1) : 0;
        const int code = a.Mag >= 1 && set < op.codes.size() ? op.codes[set] : 1;
        const int sign = code < 0 ? -1 : 1;
        const auto M = ORBX_Space_Groups::Rotation_Catalogue_Entry(code == 0 ? 1 : std::abs(code));
        for (std::size_t r = 0; r < 3; ++r) {
          r_part[r] = static_cast<float>(sign * (M[r][0] * re[0] + M[r][1] * re[1] + M[r][2] * re[2]));
          i_part[r] = static_cast<float>(sign * (M[r][0] * im[0] + M[r][1] * im[1] + M[r][2] * im[2]));
        }
        // The phase of the magnetic matrix is added to the atom's, under the same number Mag.
        if (a.Mag >= 1 && set < op.phases.size()) phi += op.phases[set];
      }
      const std::vector<float> fourier{r_part[0], r_part[1], r_part[2], i_part[0], i_part[1], i_part[2]};
      // Outside the cone case an atom whose vector number is 2 or more in size writes only its
      // Sk_j line, without a position of its own.
      if (cone || std::abs(a.Vek) < 2)
        File_Units::Write(unit, "(A,A,TR1,3F12.5,TR5,A)", "ATOM ", label, static_cast<float>(y[0]),
                          static_cast<float>(y[1]), static_cast<float>(y[2]), type);
      File_Units::Write(unit, "(A,TR5,6F12.5,F9.5)", "Sk_j ", fourier, phi);
    }
  }
}

}  // namespace Global_Search
