// The scene files of the structure viewer: the structure of a phase (its
// symmetry, cell, display box, view and background, the atoms of the
// asymmetric unit with their display texts and the BOND, CONN and POLY
// lines of the control file) and, for a magnetic phase, the magnetic
// section with the Fourier components of every site's moment.
//
// The texts the user typed in the phase name, the cell line and the atom
// lines reach the viewer: view keywords and BKG from the name, a compound
// name and a BOX line from the cell line, display items from the atoms
// (colour names become their red, green, blue and opacity values).
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/basis_functions.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/magdom_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/final_output/final_output.h"
#include "engine/results/vector_conversions.h"
#include "engine/run/front_end_state.h"
#include "final_output_internal.h"
#include "symmetry/orbx_space_groups.h"
#include "text_math/file_units.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_text.h"

namespace Final_Output {

namespace {

using Detail::Put;
constexpr std::size_t Work_Width = 132;
constexpr int First_Scene_Unit = 130;

struct Colour {
  const char* name;
  float r, g, b;
};
constexpr std::array<Colour, 19> Scene_Colour_Table{{
    {"BLACK", 0.00f, 0.00f, 0.00f},    {"WHITE", 1.00f, 1.00f, 1.00f},
    {"YELLOW", 1.00f, 1.00f, 0.00f},   {"RED", 1.00f, 0.00f, 0.00f},
    {"GREEN", 0.00f, 1.00f, 0.00f},    {"BLUE", 0.00f, 0.00f, 1.00f},
    {"GREY", 0.50f, 0.50f, 0.50f},     {"VIOLET", 0.90f, 0.50f, 0.90f},
    {"CYAN", 0.00f, 1.00f, 1.00f},     {"BROWN", 0.54f, 0.27f, 0.07f},
    {"DARKGREEN", 0.00f, 0.39f, 0.00f}, {"SEAGREEN", 0.18f, 0.54f, 0.34f},
    {"ORANGE", 1.00f, 0.64f, 0.00f},   {"SALMON", 0.97f, 0.50f, 0.44f},
    {"PINK", 1.00f, 0.75f, 0.79f},     {"DEEPPINK", 1.00f, 0.08f, 0.57f},
    {"MAGENTA", 1.00f, 0.00f, 1.00f},  {"PURPLE", 0.63f, 0.12f, 0.94f},
    {"GOLD", 1.00f, 0.84f, 0.00f},
}};

std::string Trimmed(std::string_view s) { return std::string(ORBX_Kit::Trim_Right(s)); }
std::string Upper(std::string_view s) { return ORBX_Text::Upper_Case_Copy(s); }
// Texts are blank-padded to their width: a name sought with its blanks
// then also matches at the end of a shorter text.
std::string Padded(std::string_view s, std::size_t width = Work_Width) {
  return ORBX_Kit::Padded_To_Width(s, width);
}
std::string From(std::string_view s, std::size_t at) {
  return at < s.size() ? std::string(s.substr(at)) : std::string();
}
// s[from, to) (empty when to <= from).
std::string Between(std::string_view s, std::size_t from, std::size_t to) {
  if (to <= from || from >= s.size()) return {};
  return std::string(s.substr(from, std::min(to, s.size()) - from));
}

std::string Colour_Values(const Colour& c) {
  return Format_IO::Write_Records("(4f5.2)", c.r, c.g, c.b, 1.0f).front();
}
// The first table name (from GOLD down to BLACK, each with its blanks to
// nine characters) found in `search`, or nullptr.
const Colour* Find_Colour(std::string_view search, std::size_t& at) {
  const std::string padded = Padded(search, std::max(search.size(), Work_Width) + 9);
  for (std::size_t r = Scene_Colour_Table.size(); r-- > 0;) {
    const std::string name = Padded(Scene_Colour_Table[r].name, 9);
    if (const std::size_t n = padded.find(name); n != std::string::npos && n < search.size()) {
      at = n;
      return &Scene_Colour_Table[r];
    }
  }
  return nullptr;
}
// A display text that names COLOR: the colour name and all after it
// become the four values.
void Colour_Display_Text(std::string& text) {
  const std::string up = Upper(text);
  if (up.find("COLOR") == std::string::npos) return;
  std::size_t at = 0;
  if (const Colour* c = Find_Colour(up, at)) text = text.substr(0, at) + Colour_Values(*c);
}
void Colour_Background_Text(std::string& text) {
  std::size_t at = 0;
  if (const Colour* c = Find_Colour(text, at)) text = Colour_Values(*c);
}

// The text of an atom after its "#", up to its first structural keyword
// (POLY only where `poly` says so).
std::string Display_Text(std::string_view info, bool poly) {
  const std::string up = Upper(info);
  const std::size_t hash = up.find('#');
  const std::size_t from = hash == std::string::npos ? 0 : hash + 1;
  for (const char* key : {"BOND", "CONN", "POLY"}) {
    if (std::string_view(key) == "POLY" && !poly) break;
    if (const std::size_t n = up.find(key); n != std::string::npos) return Between(info, from, n);
  }
  return From(info, from);
}

// The element of a magnetic form-factor code: MFE3 gives FE, MV3 gives V.
std::string Element_Of_Code(std::string_view species) {
  const std::string s = Padded(species, 4);
  std::string e = s.substr(1, 2);
  if (std::string_view("1234567890").find(e[1]) != std::string_view::npos) e.resize(1);
  return e;
}

struct Phase_Texts {
  std::string view, background;
};
Phase_Texts View_And_Background(const std::string& name) {
  const std::string cut(ORBX_Kit::Cut_To_Width(name, Work_Width));
  const std::string work = Upper(cut);
  Phase_Texts t;
  for (const char* key : {"ROTAX", "VIEW", "SVIEW", "ROTXYZ"})
    if (const std::size_t n = work.find(key); n != std::string::npos) t.view = From(cut, n);
  if (ORBX_Kit::Trim(t.view).empty()) {
    if (const std::size_t n = work.find("BKG"); n != std::string::npos) t.background = From(work, n + 3);
  } else if (const std::size_t n = t.view.find("BKG"); n != std::string::npos) {
    t.background = From(t.view, n + 3);
    t.view.resize(n);
  }
  return t;
}

std::string Position_Fields(const Data_Model::Atom_Param_Record& a) {
  return Format_IO::Write_Records("(3f9.5)", a.Atom_Values[1], a.Atom_Values[2], a.Atom_Values[3])
      .front();
}
std::string Vector_Fields(const std::array<float, 3>& v) {
  return Format_IO::Write_Records("(3f9.5)", v[0], v[1], v[2]).front();
}

void Write_Symmetry(int unit, const Data_Model::Phase_Record& ph, int mode) {
  if (mode == -10 && (ph.Isy == Data_Model::Symmetry_Input::Generator_Operators ||
                      ph.Isy == Data_Model::Symmetry_Input::Shubnikov)) {
    for (const std::string& line : ph.Sym_Lines) {
      if (Upper(line).find("MSYM") != std::string::npos) continue;
      Put(unit, "GENR " + std::string(ORBX_Kit::Trim(From(line, 4))));
    }
    if (ph.Cen == Data_Model::Centrosymmetry::Centric) Put(unit, "GENR -x,-y,-z");
    const char centring = ph.SG_Symbol.empty() ? ' ' : ph.SG_Symbol.front();
    switch (centring) {
      case 'A': Put(unit, "GENR x,y+1/2,z+1/2"); break;
      case 'B': Put(unit, "GENR x+1/2,y,z+1/2"); break;
      case 'C': Put(unit, "GENR x+1/2,y+1/2,z"); break;
      case 'I': Put(unit, "GENR x+1/2,y+1/2,z+1/2"); break;
      case 'R':
        Put(unit, "GENR x+2/3,y+1/3,z+1/3");
        Put(unit, "GENR x+1/3 ,y+2/3,z+2/3");
        break;
      case 'F':
        Put(unit, "GENR x+1/2,y+1/2,z");
        Put(unit, "GENR x+1/2,y,z+1/2");
        break;
      default: break;
    }
    return;
  }
  Put(unit, "SPACEG " + Padded(ph.SG_Symbol, Data_Model::Phase_Record::SG_Symbol_Width));
}

void Write_Cell_And_Box(int unit, const Data_Model::Phase_Record& ph) {
  const std::string& info = ph.Cell_Info;
  const std::string up = Upper(info);
  const std::size_t box = up.find("BOX"), hash = up.find('#');
  const std::size_t from = hash == std::string::npos ? 0 : hash + 1;
  std::string tail;
  if (box == std::string::npos)
    tail = hash == std::string::npos ? " DISPLAY MULTIPLE" : Trimmed(From(info, from));
  else
    tail = Between(info, from, box);
  const auto& c = ph.Phase_Cell;
  Put(unit, Format_IO::Write_Records("('CELL ',3f12.6,3f9.4,'  ')", c.lengths[0], c.lengths[1],
                                     c.lengths[2], c.angles[0], c.angles[1], c.angles[2])
                    .front() +
                tail);
  Put(unit, box == std::string::npos ? std::string("BOX   -0.15  1.15   -0.15  1.15    -0.15  1.15 ")
                                     : From(info, box));
}

// ---- the magnetic section --------------------------------------------------

using Vec3 = std::array<float, 3>;

// crystal(V): the components along the cell axes of a Cartesian vector.
Vec3 Crystal(const Data_Model::Phase_Record& ph, const Vec3& v) {
  Vec3 r{};
  for (std::size_t i = 0; i < 3; ++i) {
    double s = 0.0;
    for (std::size_t j = 0; j < 3; ++j) s += ph.Phase_Cell.Orth_Cr_cel[i][j] * v[j];
    r[i] = static_cast<float>(ph.Phase_Cell.lengths[i] * s);
  }
  return r;
}
Vec3 Scaled(float s, const Vec3& v) { return {s * v[0], s * v[1], s * v[2]}; }

struct Section_State {
  std::string envelope;
};

// The display text of a magnetic atom (the envelope text kept across
// atoms until another atom gives a new one).
std::string Magnetic_Texts(const Data_Model::Atom_Param_Record& a, bool poly, Section_State& s) {
  const std::string& info = a.Atom_Comment;
  if (const std::size_t e = Upper(info).find("ENVELOP"); e != std::string::npos) {
    s.envelope = From(info, e);
    return {};
  }
  std::string text = Display_Text(info, poly);
  Colour_Display_Text(text);
  return text;
}

void Put_Matom(int unit, std::string_view label, std::size_t width, const std::string& species,
               const std::string& position, const Section_State& s) {
  Put(unit, Trimmed("MATOM " + Padded(label, width) + "  " + Padded(species, 4) + "  " + position +
                    "  SCALE 1.0 GROUP " + s.envelope));
}
void Put_Skp(int unit, int k, int mag, const Vec3& re, const Vec3& im, float phase,
             const std::string* display) {
  std::string line = Format_IO::Write_Records("('SKP',9x,2i3)", k, mag).front() + Vector_Fields(re) +
                     "  " + Vector_Fields(im) + "  " +
                     Format_IO::Write_Records("(f9.5)", phase).front();
  if (display != nullptr) line += "  " + Trimmed(*display);
  Put(unit, line);
}

Vec3 Euler_Column(float phi, float theta, float chi, int column) {
  const double d = std::acos(-1.0) / 180.0;
  const double cp = std::cos(phi * d), sp = std::sin(phi * d), ct = std::cos(theta * d),
               st = std::sin(theta * d), cc = std::cos(chi * d), sc = std::sin(chi * d);
  if (column == 1)
    return {static_cast<float>(cp * ct * cc - sp * sc), static_cast<float>(sp * ct * cc + cp * sc),
            static_cast<float>(-st * cc)};
  return {static_cast<float>(-cp * ct * sc - sp * cc), static_cast<float>(cp * cc - sp * ct * sc),
          static_cast<float>(st * sc)};
}

Results::Matrix3 Float_Matrix(const Data_Model::Phase_Record& ph) {
  Results::Matrix3 m{};
  for (std::size_t r = 0; r < 3; ++r)
    for (std::size_t c = 0; c < 3; ++c) m[r][c] = static_cast<float>(ph.Phase_Cell.Orth_Cr_cel[r][c]);
  return m;
}

void Write_Components(Data_Model::Engine_Records& R, int unit, const Data_Model::Phase_Record& ph,
                      int offset, int mode, Section_State& s) {
  const bool poly = mode >= 1 || (mode < -1 && mode != -10);
  const int spherical_job = mode == -10 ? -10 : -1;
  const Vec3 lengths{static_cast<float>(ph.Phase_Cell.lengths[0]),
                     static_cast<float>(ph.Phase_Cell.lengths[1]),
                     static_cast<float>(ph.Phase_Cell.lengths[2])};
  for (int i = offset + 1; i <= offset + ph.Nat; ++i) {
    const Data_Model::Atom_Param_Record& a = Data_Model::Atom(R, i);
    if (mode == -10 && !Data_Model::Moment_Kind(a.N_t)) continue;
    const std::string display = Magnetic_Texts(a, poly, s);
    const auto& v = a.Atom_Values;
    Vec3 re{v[6], v[7], v[8]}, im{v[9], v[10], v[11]};
    if (ph.Hel == Data_Model::Helix_Kind::Real_Space) {
      re = Crystal(ph, Scaled(v[6], Euler_Column(v[9], v[10], v[8], 1)));
      im = Crystal(ph, Scaled(v[7], Euler_Column(v[9], v[10], v[8], 2)));
    } else if (ph.JBT == spherical_job) {
      re = Results::Spherical_To_Crystal(v[6], v[7], v[8], Float_Matrix(ph), lengths);
      im = Results::Spherical_To_Crystal(v[9], v[10], v[11], Float_Matrix(ph), lengths);
    }
    bool shared = false;
    for (int j = offset + 1; j < i && !shared; ++j) {
      const auto& w = Data_Model::Atom(R, j).Atom_Values;
      shared = std::fabs(w[1] - v[1]) + std::fabs(w[2] - v[2]) + std::fabs(w[3] - v[3]) < 0.001f;
    }
    if (!shared) Put_Matom(unit, a.Atom_Label, 6, Element_Of_Code(a.Typ), Position_Fields(a), s);
    Put_Skp(unit, a.Vek == 0 ? 1 : std::abs(a.Vek), a.Mag, re, im, v[12], &display);
  }
}

// The coefficients C1..C9 of an atom of a basis-function phase: C1..C6 on
// the moment slots, C7..C9 in the places of beta11..beta33.
std::array<float, Data_Model::Atom_Basis_Coefficients> Basis_Coefficients(
    const Data_Model::Atom_Param_Record& a) {
  const auto& v = a.Atom_Values;
  return {v[6], v[7], v[8], v[9], v[10], v[11], v[13], v[14], v[15]};
}

// The moment sum_b c_b B_b of representation `rep` at operator j, with c_b
// real, or i c_b when the phase marks function b imaginary.
void Basis_Moment(Data_Model::Engine_Records& R, const Data_Model::Phase_Record& ph, int rep, int j,
                  const std::array<float, Data_Model::Atom_Basis_Coefficients>& c, Vec3& re,
                  Vec3& im) {
  const Data_Model::Basis_Functions& basis = Data_Model::Basis(R);
  re = {};
  im = {};
  if (rep < 1 || rep > Data_Model::NIREPS || j < 1 || j > Data_Model::N_EQ) return;
  const int functions = std::clamp(ph.N_Bas, 0, Data_Model::Atom_Basis_Coefficients);
  for (int b = 1; b <= functions; ++b) {
    const bool imaginary = ph.Coef_Imag_Flags[b] == 1;
    const float cb = c[static_cast<std::size_t>(b - 1)];
    for (int q = 1; q <= 3; ++q) {
      const float br = basis.BASR(q, b, rep, j), bi = basis.BASI(q, b, rep, j);
      re[static_cast<std::size_t>(q - 1)] += imaginary ? -cb * bi : cb * br;
      im[static_cast<std::size_t>(q - 1)] += imaginary ? cb * br : cb * bi;
    }
  }
}

// The representations of the phases before phase p.
int Representations_Before(Data_Model::Engine_Records& R, int p) {
  int before = 0;
  for (int q = 1; q < p; ++q) before += std::abs(Data_Model::Phase(R, q).MagMat);
  return before;
}

// The sites of a phase given by basis functions: every image of each
// magnetic atom under the phase's operators, with the moment the atom's
// coefficients give the basis functions of its representation there.
void Write_Basis_Functions(Data_Model::Engine_Records& R, int unit, int p, int offset, int mode,
                           Section_State& s) {
  const Data_Model::Phase_Record& ph = Data_Model::Phase(R, p);
  const bool poly = mode >= 1 || mode == -10;
  const int before = Representations_Before(R, p);
  const auto& ops = ph.Phase_SpaceGroup.Operators;
  const int nsym = std::min<int>(ph.Nsym, static_cast<int>(ops.size()));
  for (int i = offset + 1; i <= offset + ph.Nat; ++i) {
    const Data_Model::Atom_Param_Record& a = Data_Model::Atom(R, i);
    if (a.N_t == Data_Model::Atom_Kind::Isotropic || a.N_t == Data_Model::Atom_Kind::Anisotropic)
      continue;
    const std::string display = Magnetic_Texts(a, poly, s);
    const auto& v = a.Atom_Values;
    const auto c = Basis_Coefficients(a);
    const int rep = before + a.Mag;
    for (int j = 1; j <= nsym; ++j) {
      const auto& op = ops[static_cast<std::size_t>(j - 1)];
      const ORBX_Space_Groups::Real_Vector3 r =
          ORBX_Space_Groups::Apply_Symmetry_Op(op, {v[1], v[2], v[3]});
      Vec3 re{}, im{};
      Basis_Moment(R, ph, rep, j, c, re, im);
      const std::string label =
          std::string(ORBX_Kit::Cut_To_Width(
              Trimmed(ORBX_Kit::Trim_Left(a.Atom_Label)) + "_" + std::to_string(j), 10));
      Put_Matom(unit, label, 10, Element_Of_Code(a.Typ),
                Format_IO::Write_Records("(3f9.5)", static_cast<float>(r[0]),
                                         static_cast<float>(r[1]), static_cast<float>(r[2]))
                    .front(),
                s);
      Put_Skp(unit, a.Vek == 0 ? 1 : std::abs(a.Vek), 1, re, im, v[12], &display);
    }
  }
}

// The sites of a cone phase: the rotating part of each moment in the plane
// normal to the cone axis of the first atom, and, when the phase's
// intensities are calculated (Irf 0), the axial part on the null vector.
void Write_Cone(Data_Model::Engine_Records& R, int unit, const Data_Model::Phase_Record& ph,
                int offset, int mode, bool axial, Section_State& s) {
  const double d = std::acos(-1.0) / 180.0;
  Vec3 e1{}, e2{}, e3{};
  for (int i = offset + 1; i <= offset + ph.Nat; ++i) {
    const Data_Model::Atom_Param_Record& a = Data_Model::Atom(R, i);
    const std::string display = Magnetic_Texts(a, mode >= 1, s);
    const auto& v = a.Atom_Values;
    if (i == offset + 1) {
      const double cp = std::cos(v[9] * d), sp = std::sin(v[9] * d), ct = std::cos(v[10] * d),
                   st = std::sin(v[10] * d);
      e1 = {static_cast<float>(cp * ct), static_cast<float>(sp * ct), static_cast<float>(-st)};
      e2 = {static_cast<float>(-sp), static_cast<float>(cp), 0.0f};
      e3 = {static_cast<float>(cp * st), static_cast<float>(sp * st), static_cast<float>(ct)};
    }
    const float m = v[6];
    const float sin_psi = static_cast<float>(std::sin(v[7] * d));
    const float cos_psi = static_cast<float>(std::cos(v[7] * d));
    const Vec3 re = Crystal(ph, Scaled(m * sin_psi, e1)), im = Crystal(ph, Scaled(m * sin_psi, e2));
    const float phase = ph.Kvec_Values(1, 1) * v[1] + ph.Kvec_Values(1, 2) * v[2] +
                        ph.Kvec_Values(1, 3) * v[3] + v[8] + v[12];
    Put_Matom(unit, a.Atom_Label, 6, Element_Of_Code(a.Typ), Position_Fields(a), s);
    if (axial) {
      Put_Skp(unit, 1, 1, Crystal(ph, Scaled(m * cos_psi, e3)), {}, 0.0f, &display);
      Put_Skp(unit, 2, 1, re, im, phase, nullptr);
    } else {
      Put_Skp(unit, 1, 1, re, im, phase, &display);
    }
  }
}

// The transformation of a moment by rotation R with time reversal tau:
// s R with s = tau for a proper rotation and -tau for an improper one, as
// "u,v,w" text.
std::string Moment_Operator_Text(const ORBX_Space_Groups::Int_Matrix3& R, int tau) {
  const int det = R[0][0] * (R[1][1] * R[2][2] - R[1][2] * R[2][1]) -
                  R[0][1] * (R[1][0] * R[2][2] - R[1][2] * R[2][0]) +
                  R[0][2] * (R[1][0] * R[2][1] - R[1][1] * R[2][0]);
  const int sign = det >= 0 ? tau : -tau;
  ORBX_Space_Groups::Int_Matrix3 m = R;
  for (auto& row : m)
    for (int& x : row) x *= sign;
  std::string text = ORBX_Space_Groups::Operator_To_Text(m, {0.0, 0.0, 0.0});
  for (char& ch : text) ch = ch == 'x' ? 'u' : ch == 'y' ? 'v' : ch == 'z' ? 'w' : ch;
  return text;
}

// The operators of a nuclear and magnetic phase with their time reversal:
// the reduced set, and its products with the inversion when the group is
// centric at the origin.
void Write_Time_Reversal_Symmetry(int unit, const Data_Model::Phase_Record& ph) {
  const auto& g = ph.Phase_SpaceGroup;
  const int n = std::min<int>(g.Reduced_Count, Data_Model::N_EQ);
  const bool centric = g.Centrosymmetry_Code == 2;
  for (int block = 0; block < (centric ? 2 : 1); ++block)
    for (int j = 1; j <= n; ++j) {
      const std::size_t at = static_cast<std::size_t>(block * n + j - 1);
      if (at >= g.Operators.size() || at >= g.Operator_Texts.size()) return;
      const int tau = block == 0 ? ph.Time_Reversal[j] : ph.Time_Reversal[n + 1] * ph.Time_Reversal[j];
      Put(unit, "SYMM " + Padded(g.Operator_Texts[at], ORBX_Space_Groups::SpaceGroup_Record::Operator_Text_Width));
      Put(unit, "MSYM " + Trimmed(Moment_Operator_Text(g.Operators[at].Rotation, tau)) + ",0.0");
    }
}

void Write_Magnetic_Section(Data_Model::Engine_Records& R, int unit, int p, int offset, int mode) {
  const Data_Model::Phase_Record& ph = Data_Model::Phase(R, p);
  Put(unit, " ");
  Put(unit, "{");
  Put(unit, "LATTICE " + std::string(1, ph.SG_Symbol.empty() ? ' ' : ph.SG_Symbol.front()));
  const std::string null_k = "K     0.00000   0.00000   0.00000";
  auto k_line = [&](int j) {
    Put(unit, Format_IO::Write_Records("('K  ',3f10.5)", ph.Kvec_Values(j, 1), ph.Kvec_Values(j, 2),
                                       ph.Kvec_Values(j, 3))
                  .front());
  };
  const bool cone = std::abs(ph.JBT) == Data_Model::Phase_Job::Magnetic_Spherical;
  const bool axial =
      cone && Data_Model::Phase_Pattern(R, p, 1).Irf == Data_Model::Reflection_Source::Generated;
  if (cone) {
    if (axial) Put(unit, null_k);
    k_line(1);
  } else if (ph.Nvk == 0) {
    Put(unit, null_k);
  } else {
    const int n = ORBX_Kit::Trim(ph.Nvk_Pair_Flag) == "Y" ? ph.Nvk / 2 : ph.Nvk;
    for (int j = 1; j <= n; ++j) k_line(j);
  }
  if (!cone && !ph.Sym_Lines.empty() && ph.Isy != Data_Model::Symmetry_Input::Basis_Functions) {
    for (const std::string& line : ph.Sym_Lines) Put(unit, Trimmed(ORBX_Kit::Trim_Left(line)));
  } else if (!cone && mode == -10 && ph.Time_Reversal[1] == 1) {
    Write_Time_Reversal_Symmetry(unit, ph);
  } else {
    Put(unit, "SYMM  x,y,z");
    Put(unit, "MSYM  u,v,w,0.0");
  }
  Section_State s;
  if (cone)
    Write_Cone(R, unit, ph, offset, mode, axial, s);
  else if (ph.Isy == Data_Model::Symmetry_Input::Basis_Functions)
    Write_Basis_Functions(R, unit, p, offset, mode, s);
  else
    Write_Components(R, unit, ph, offset, mode, s);
  Put(unit, "}");
}

// The search text of a magnetic phase's partner: "magph" and p over seven
// characters.
std::string Partner_Text(int p) { return Padded("magph" + std::to_string(p), 7); }

using Int33 = Data_Model::Table<int, 3, 3>;
Vec3 Times(const Int33& r, const Vec3& v) {
  Vec3 o{};
  for (int i = 1; i <= 3; ++i)
    o[static_cast<std::size_t>(i - 1)] = r(i, 1) * v[0] + r(i, 2) * v[1] + r(i, 3) * v[2];
  return o;
}

// The scene of domain d of a magnetic phase: the phase's magnetic
// structure with the domain's rotation applied to every moment, and to
// the positions (with its translation) for a set given with MAGDOMT.
std::vector<std::string> Domain_Scene(Data_Model::Engine_Records& R, int p,
                                      const Data_Model::MagDom_Record& set, int d) {
  const Data_Model::Phase_Record& ph = Data_Model::Phase(R, p);
  const Int33& rotation = set.Rotation[d];
  const Data_Model::Real3& t = set.Translation[d];
  const auto place = [&](const Vec3& x) {
    if (!set.Time_Reversal) return x;
    Vec3 y = Times(rotation, x);
    for (int i = 1; i <= 3; ++i) y[static_cast<std::size_t>(i - 1)] += t[i];
    return y;
  };
  std::vector<std::string> o;
  o.push_back(Format_IO::Write("(a,i2)", "!   FILE for Vistrelle: Magnetic Domain #", d));
  o.push_back("!Title: " + Padded(ph.Phase_Title, Data_Model::Phase_Record::Title_Width));
  o.push_back("SPACEG " + Padded(ph.SG_Symbol, Data_Model::Phase_Record::SG_Symbol_Width));
  {
    // The text as its 80 columns: a tail or a box line that runs to its end
    // keeps the blanks up to column 80.
    const std::string info = Padded(ph.Cell_Info, Data_Model::Phase_Record::Cell_Info_Width);
    const std::string up = Upper(info);
    const std::size_t box = up.find("BOX"), hash = up.find('#');
    const std::size_t from = hash == std::string::npos ? 0 : hash + 1;
    std::string tail = box != std::string::npos ? Between(info, from, box)
                       : hash != std::string::npos ? From(info, from)
                                                   : " DISPLAY MULTIPLE";
    const auto& c = ph.Phase_Cell;
    o.push_back(Format_IO::Write("(a,3f12.6,3f9.4,2x,a)", "CELL ", c.lengths[0], c.lengths[1],
                                 c.lengths[2], c.angles[0], c.angles[1], c.angles[2], tail));
    o.push_back(box == std::string::npos ? std::string("BOX   -0.15  1.15   -0.15  1.15    -0.15  1.15 ")
                                         : From(info, box));
  }
  o.emplace_back(" ");
  o.emplace_back("{");
  o.push_back("LATTICE " + std::string(1, ph.SG_Symbol.empty() ? ' ' : ph.SG_Symbol.front()));
  if (ph.Nvk == 0) {
    o.emplace_back("K     0.00000   0.00000   0.00000");
  } else {
    const int n = ORBX_Kit::Trim(ph.Nvk_Pair_Flag) == "Y" ? ph.Nvk / 2 : ph.Nvk;
    for (int j = 1; j <= n; ++j)
      o.push_back(Format_IO::Write("('K  ',3f10.5)", ph.Kvec_Values(j, 1), ph.Kvec_Values(j, 2),
                                   ph.Kvec_Values(j, 3)));
  }
  if (ph.Isy == Data_Model::Symmetry_Input::Basis_Functions || ph.Sym_Lines.empty()) {
    o.emplace_back("SYMM  x,y,z");
    o.emplace_back("MSYM  u,v,w,0.0");
  } else {
    for (const std::string& line : ph.Sym_Lines) o.push_back(Trimmed(ORBX_Kit::Trim_Left(line)));
  }
  const int offset = Data_Model::Phase_Atom_Offset(R, p);
  Section_State s;
  // A site's line names the atom in six columns, an operator's image of it
  // (label, "_" and the operator) in ten, as the phase's own scene does.
  // Only the envelope is trimmed: without one the line ends "GROUP ", where
  // the phase's own scene trims the whole line.
  const auto matom = [&](const std::string& label, std::size_t width, const std::string& species,
                         const Vec3& x) {
    o.push_back("MATOM " + Padded(label, width) + "  " + Padded(species, 4) + "  " +
                Vector_Fields(x) + "  SCALE 1.0 GROUP " + Trimmed(s.envelope));
  };
  const auto skp = [&](int k, int mag, const Vec3& m, const Vec3& n, float phase,
                       const std::string& text) {
    o.push_back(Format_IO::Write("(a,2i3)", "SKP         ", k, mag) + Vector_Fields(m) + "  " +
                Vector_Fields(n) + "  " + Format_IO::Write("(f9.5)", phase) + "  " + Trimmed(text));
  };
  for (int i = offset + 1; i <= offset + ph.Nat; ++i) {
    const Data_Model::Atom_Param_Record& a = Data_Model::Atom(R, i);
    const auto& v = a.Atom_Values;
    if (ph.Isy == Data_Model::Symmetry_Input::Basis_Functions &&
        (a.N_t == Data_Model::Atom_Kind::Isotropic || a.N_t == Data_Model::Atom_Kind::Anisotropic))
      continue;
    const std::string text = Magnetic_Texts(a, false, s);
    const Vec3 x = place({v[1], v[2], v[3]});
    const int k = a.Vek == 0 ? 1 : std::abs(a.Vek);
    if (ph.Isy == Data_Model::Symmetry_Input::Basis_Functions) {
      const auto& ops = ph.Phase_SpaceGroup.Operators;
      const int nsym = std::min<int>(ph.Nsym, static_cast<int>(ops.size()));
      const auto c = Basis_Coefficients(a);
      for (int j = 1; j <= nsym; ++j) {
        const auto& op = ops[static_cast<std::size_t>(j - 1)];
        const auto y = ORBX_Space_Groups::Apply_Symmetry_Op(op, {x[0], x[1], x[2]});
        Vec3 m{}, n{};
        Basis_Moment(R, ph, Representations_Before(R, p) + a.Mag, j, c, m, n);
        matom(std::string(ORBX_Kit::Cut_To_Width(
                  Trimmed(ORBX_Kit::Trim_Left(a.Atom_Label)) + "_" + std::to_string(j), 10)),
              10, Element_Of_Code(a.Typ),
              {static_cast<float>(y[0]), static_cast<float>(y[1]), static_cast<float>(y[2])});
        skp(k, 1, Times(rotation, m), Times(rotation, n), v[12], text);
      }
      continue;
    }
    Vec3 m{v[6], v[7], v[8]}, n{v[9], v[10], v[11]};
    if (ph.Hel == Data_Model::Helix_Kind::Real_Space) {
      m = Crystal(ph, Scaled(v[6], Euler_Column(v[9], v[10], v[8], 1)));
      n = Crystal(ph, Scaled(v[7], Euler_Column(v[9], v[10], v[8], 2)));
    } else if (ph.JBT == -Data_Model::Phase_Job::Magnetic) {
      const Vec3 lengths{static_cast<float>(ph.Phase_Cell.lengths[0]),
                         static_cast<float>(ph.Phase_Cell.lengths[1]),
                         static_cast<float>(ph.Phase_Cell.lengths[2])};
      m = Results::Spherical_To_Crystal(v[6], v[7], v[8], Float_Matrix(ph), lengths);
      n = Results::Spherical_To_Crystal(v[9], v[10], v[11], Float_Matrix(ph), lengths);
    }
    matom(a.Atom_Label, 6, Element_Of_Code(a.Typ), x);
    skp(k, a.Mag, Times(rotation, m), Times(rotation, n), v[12], text);
  }
  o.emplace_back("}");
  return o;
}

}  // namespace

void Write_Magnetic_Domain_Files(Data_Model::Engine_Records& R, int phase) {
  const Data_Model::Phase_Record& ph = Data_Model::Phase(R, phase);
  const int index = ph.MagDom_Index;
  if (index < 1 || index > Data_Model::Max_MagDom_Records) return;
  const Data_Model::MagDom_Record& set = Data_Model::MagDom_Records(R)[index];
  if (set.Twin) return;
  const std::string code = Trimmed(Run_Services::Front_End().pcr_code);
  for (int d = 1; d <= std::min(set.Domain_Count, Data_Model::Max_Domains); ++d)
    Internal::Write_Whole_File(
        code + "_ph" + std::to_string(phase) + "_dom" + std::to_string(d) + ".vtl",
        Domain_Scene(R, phase, set, d));
}

std::string Internal::Scene_Display_Text(const std::string& info) {
  std::string display = Display_Text(info, true);
  Colour_Display_Text(display);
  return display;
}
std::vector<std::string> Internal::Scene_Structure_Lines(const std::string& info) {
  std::vector<std::string> lines;
  if (ORBX_Kit::Trim(info).empty()) return lines;
  const std::string up = Upper(info);
  for (const char* key : {"BOND", "CONN", "POLY"})
    if (const std::size_t n = up.find(key); n != std::string::npos) lines.push_back(From(info, n));
  return lines;
}

void Write_Vistrelle_File(Data_Model::Engine_Records& R, int phase, int atom_offset, int unit,
                          int mode) {
  const Data_Model::Phase_Record& ph = Data_Model::Phase(R, phase);
  const Phase_Texts t = View_And_Background(ph.Phase_Title);
  if (mode != 0 && mode != -1 && mode != -10) {
    Write_Magnetic_Section(R, unit, phase, atom_offset, mode);
    return;
  }
  Put(unit, "!   FILE for Vistrelle: generated automatically by Kestrano ");
  Put(unit, "!Title: " + (mode == -10 ? Trimmed(ph.Phase_Title) : ph.Phase_Title));
  Write_Symmetry(unit, ph, mode);
  Write_Cell_And_Box(unit, ph);
  if (!ORBX_Kit::Trim(t.view).empty()) Put(unit, Trimmed(ORBX_Kit::Trim_Left(t.view)));
  if (!ORBX_Kit::Trim(t.background).empty()) {
    // The text trimmed, or a colour's four values each in five columns.
    std::string bkg(ORBX_Kit::Trim(t.background));
    Colour_Background_Text(bkg);
    Put(unit, "BKG " + Trimmed(bkg));
  }
  if (mode != -1) {
    for (int i = atom_offset + 1; i <= atom_offset + ph.Nat; ++i) {
      const Data_Model::Atom_Param_Record& a = Data_Model::Atom(R, i);
      const std::string display = Internal::Scene_Display_Text(a.Atom_Comment);
      const std::string species =
          mode == -10 && Data_Model::Moment_Kind(a.N_t) ? Element_Of_Code(a.Typ) : a.Typ;
      Put(unit, "ATOM " + Padded(a.Atom_Label, 6) + "  " + Padded(species, 4) + "  " +
                    Position_Fields(a) + "  " + Trimmed(display));
    }
    for (int i = atom_offset + 1; i <= atom_offset + ph.Nat; ++i)
      for (const std::string& line :
           Internal::Scene_Structure_Lines(Data_Model::Atom(R, i).Atom_Comment))
        Put(unit, line);
  }
  if (mode == -1 || mode == -10) Write_Magnetic_Section(R, unit, phase, atom_offset, mode);
}

void Write_Vistrelle_File(int phase, int atom_offset, int unit, int mode) {
  Write_Vistrelle_File(Data_Model::Records(), phase, atom_offset, unit, mode);
}

void Write_Scene_Files(Data_Model::Engine_Records& R, int phase_count, bool at_once) {
  const std::string& code = Run_Services::Front_End().pcr_code;
  auto open = [&](int k) {
    const int unit = First_Scene_Unit + k;
    const std::string name = code + std::to_string(k) + ".vtl";
    // Under a temporary name, so that the older scene stays until the run's
    // outputs replace theirs together (and stays when the run fails); a
    // cycle's scene replaces it when written, for the viewer that follows it.
    if (File_Units::Open_Replacing(unit, name,
                                   {.status = File_Units::Status::Replace,
                                    .action = File_Units::Action::Write,
                                    .outside_set = at_once}) == 0)
      return unit;
    // The scene is a view of the results, not a result: a name the
    // directory cannot take (a code at the length limit) leaves the other
    // outputs of the run, with the reason in the listing.
    File_Units::Write_Line(Run_Services::Run_File_Unit(2), " => No scene file for phase " +
                                                               std::to_string(k) + ": " + name +
                                                               " cannot be written " +
                                                               File_Units::Last_Error());
    return -1;
  };
  for (int k = 1; k <= phase_count; ++k) {
    const Data_Model::Phase_Record& ph = Data_Model::Phase(R, k);
    const int jbt = std::abs(ph.JBT);
    if (ph.Jvi == 1 || ph.Jvi == 2) continue;
    if (jbt == Data_Model::Phase_Job::Profile_Matching_Scale ||
        jbt == Data_Model::Phase_Job::Profile_Matching_Intensities)
      continue;
    const int offset = Data_Model::Phase_Atom_Offset(R, k);
    if (jbt == Data_Model::Phase_Job::Magnetic || jbt == Data_Model::Phase_Job::Magnetic_Spherical) {
      // The partner's file must be open: a partner that got no scene file
      // of its own leaves the section in the magnetic phase's own file.
      const std::string text = Partner_Text(k);
      int partner = 0;
      for (int m = 1; m < k && partner == 0; ++m)
        if (Padded(Data_Model::Phase(R, m).Phase_Title, Data_Model::Phase_Record::Title_Width)
                .find(text) != std::string::npos)
          partner = m;
      if (partner != 0 && File_Units::Is_Connected(First_Scene_Unit + partner)) {
        Write_Vistrelle_File(R, k, offset, First_Scene_Unit + partner, partner);
        continue;
      }
      if (const int unit = open(k); unit > 0) Write_Vistrelle_File(R, k, offset, unit, -1);
      continue;
    }
    if (const int unit = open(k); unit > 0)
      Write_Vistrelle_File(R, k, offset, unit,
                           jbt == Data_Model::Phase_Job::Nuclear_Magnetic ? -10 : 0);
  }
  for (int k = 1; k <= phase_count; ++k) Detail::Close_Checked(First_Scene_Unit + k);
}

}  // namespace Final_Output
