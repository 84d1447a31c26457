// The reader of scene files and CFL structure files.
#include "vtl_reader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>
#include <optional>

#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"
#include "text_math/kit_text_bytes.h"
#include "text_math/orbx_text.h"

namespace Vtl_Reader {

namespace {

using Scene_Lists::Colour;
using Scene_Lists::Vec3;
using Vtl_Scene::Scene;

constexpr std::size_t Operator_Text_Width = 80;
constexpr std::size_t Symbol_Width = 80;
constexpr float Degrees = std::numbers::pi_v<float> / 180.0f;

struct Word {
  std::string upper;
  std::size_t begin = 0, end = 0;  // in the line
};

// One line cut into blank-separated words; a word that opens with a double
// quote runs to the closing quote.
struct Line {
  std::string text;
  std::vector<Word> words;
  explicit Line(std::string_view t) : text(t) {
    // Tabs are blanks, within the texts of a line too (a group symbol, a
    // label).
    std::replace(text.begin(), text.end(), '\t', ' ');
    std::size_t i = 0;
    while (i < text.size()) {
      while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
      if (i >= text.size()) break;
      const std::size_t b = i;
      if (text[i] == '"') {
        const std::size_t q = text.find('"', i + 1);
        i = q == std::string::npos ? text.size() : q + 1;
      } else {
        while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
      }
      words.push_back({ORBX_Text::Upper_Case_Copy(text.substr(b, i - b)), b, i});
    }
  }
  std::string_view key() const { return words.empty() ? std::string_view() : words[0].upper; }
  // The text after word n, as read.
  std::string_view after(std::size_t n) const {
    return n < words.size() ? std::string_view(text).substr(words[n].end) : std::string_view();
  }
  std::string word(std::size_t n) const {
    if (n >= words.size()) return {};
    std::string w = text.substr(words[n].begin, words[n].end - words[n].begin);
    if (w.size() >= 2 && w.front() == '"' && w.back() == '"') w = w.substr(1, w.size() - 2);
    return w;
  }
};

// Blanks every "(" ... ")" stretch: values written with their standard
// deviation read as plain numbers.  A ")" before the first "(" ends the work.
std::string Remove_Bracketed_Text(std::string t) {
  for (;;) {
    const std::size_t open = t.find('('), close = t.find(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return t;
    std::fill(t.begin() + open, t.begin() + close + 1, ' ');
  }
}

// n reals read in free format from a text; nullopt when one is missing or
// not a number.
std::optional<std::vector<float>> Reals(std::string_view text, std::size_t n) {
  std::vector<float> v(n, std::nanf(""));
  if (n == 0) return v;
  const std::string t = Remove_Bracketed_Text(std::string(text));
  if (Format_IO::Read_List(t, std::span<float>(v)) != 0) return std::nullopt;
  for (float x : v)
    if (!std::isfinite(x)) return std::nullopt;
  return v;
}

// Keywords whose words after the keyword are texts of the keyword itself,
// and the number of fields the other keywords take before their modifiers.
std::size_t Own_Fields(std::string_view key) {
  if (key == "ATOM" || key == "MATOM") return 5;
  if (key == "BOND" || key == "CONN") return 4;
  if (key == "POLY") return 1;
  if (key == "CELL" || key == "BOX") return 6;
  if (key == "SKP") return 9;
  if (key == "SPACEG" || key == "SPGR" || key == "GENR" || key == "SYMM" || key == "MSYM" ||
      key == "LATTICE" || key == "TITLE")
    return std::string::npos;
  return 0;
}

// Magnetic atoms wait for the whole file too: their operators, lattice,
// propagation vectors and (for moments in modulus and angles) the cell may
// come after them.
struct Pending_Magnetic_Atom {
  std::string label, species;
  Vec3 position{};
  std::vector<Vtl_Scene::Moment_Input> sets;
  std::vector<std::array<Vec3, 2>> given;  // per set: the real and imaginary triples as read
  float scale = 1.0f;
  bool sum_sets = false;
  bool envelope = false;
  Vtl_Scene::Envelope_Options options;
  float radius = 1.0f;
  int line = 0;  // of the MATOM line
};

// The bond and polyhedron lines wait for the whole file: their atoms, cell
// and group may come after them.
struct Pending_Bond {
  bool conn = false;
  std::string name1, name2;
  float dmin = 0, dmax = 0, radius = 1.0f;
  bool hidden = false;
  std::optional<Colour> colour;
};

// An ATOM line, or the ordinary atom a MATOM line gives a file without
// ATOM lines: made once the file's group and MOLECULE are known.
struct Pending_Atom {
  std::string label, species;
  Vec3 position{};
  float radius = 1.0f;
  bool hidden = false;
  std::optional<Colour> colour;
};

struct Pending_Poly {
  std::string label;
  bool hidden = false;
  std::optional<Colour> colour;
  bool edge = false;
  Vec3 edge_colour{0, 0, 0};
  float edge_width = 1.0f;
};

class Reader {
 public:
  Reader(std::string_view name, Scene& scene, bool set_view)
      : name_(name), s_(scene), set_view_(set_view) {}

  Read_Result Run(std::string_view text);

 private:
  std::string Where(int line = 0) const {
    return name_ + ", line " + std::to_string(line ? line : line_number_) + ": ";
  }
  void Note(const std::string& what, int line = 0) { result_.Notes.push_back(Where(line) + what); }
  bool Refuse(const std::string& what) {
    result_.Ok = false;
    result_.Message = Where() + what + "; the file is not read";
    return false;
  }

  // Modifier word `w` among the line's free words.
  std::optional<std::size_t> Modifier(const Line& l, std::string_view w) const {
    const std::size_t own = Own_Fields(l.key());
    if (own == std::string::npos) return std::nullopt;
    for (std::size_t i = 1 + own; i < l.words.size(); ++i)
      if (l.words[i].upper == w) return i;
    if (l.words.size() == 1 && l.key() == w) return 0;
    return std::nullopt;
  }
  bool Has(const Line& l, std::string_view w) const { return Modifier(l, w).has_value(); }
  std::optional<std::vector<float>> Modifier_Values(const Line& l, std::string_view w,
                                                    std::size_t n) {
    const auto i = Modifier(l, w);
    if (!i) return std::nullopt;
    auto v = Reals(l.after(*i), n);
    if (!v) Note("the values after " + std::string(w) + " cannot be read");
    return v;
  }

  bool Handle(const Line& l);
  void Orientation(const Line& l);
  bool Magnetic_Line(const Line& l);
  bool Moment_Line(const Line& l);
  void Finish_Magnetic_Atom();
  void End_Magnetic_Block();
  void Table_Line(const Line& l);
  void Atom(const Line& l, bool magnetic);
  void Take_Extent(const Vec3& p);
  bool Build_Atoms_And_Magnetic_Data();
  void Build_Magnetic_Atoms();
  void Build_Bonds_And_Polyhedra();

  std::string name_;
  Scene& s_;
  bool set_view_;
  Read_Result result_;
  int line_number_ = 0;

  Colour colour_{0, 0, 0, 0};
  float radius_ = 1.0f;
  bool hidden_ = false;
  bool group_flag_ = false;
  float moment_scale_ = 1.0f;
  bool in_block_ = false;
  bool spherical_ = false;
  bool table_form_ = false;
  bool table_header_ = false;  // the line names the columns of a table
  bool genr_open_ = true;
  bool centro_ = false;
  int centro_line_ = 0;
  bool table_rows_ = false;  // rows of an operator table were read in this block
  int atom_count_ = 0;
  int lines_seen_ = 0;         // lines with words, comments left out
  bool keyword_seen_ = false;  // one of them starts with a scene keyword
  Vtl_Scene::Magnetic_Symmetry_Data mag_;  // of the block being read
  bool block_has_matom_ = false;
  // The magnetic data the scene takes: those of the block of the file's
  // first MATOM line (of the first block when no block has one).
  struct Magnetic_Block {
    Vtl_Scene::Magnetic_Symmetry_Data data;
    bool centro = false;
    int centro_line = 0;
  };
  std::optional<Magnetic_Block> file_magnetic_;
  bool file_magnetic_has_matom_ = false;
  std::optional<std::vector<std::string>> table_group_;  // the operators of the last table
  std::vector<std::string> generators_;
  bool genr_run_ = false;
  std::optional<Pending_Magnetic_Atom> pending_;
  std::vector<Pending_Magnetic_Atom> magnetic_atoms_;
  std::vector<Pending_Atom> atoms_, matom_atoms_;
  bool has_space_group_line_ = false;
  Vec3 extent_min_{2, 2, 2}, extent_max_{-2, -2, -2};
  std::vector<Pending_Bond> bonds_;
  std::vector<Pending_Poly> polys_;
};

void Reader::Take_Extent(const Vec3& p) {
  for (int i = 0; i < 3; ++i) {
    extent_min_[i] = std::min(extent_min_[i], p[i]);
    extent_max_[i] = std::max(extent_max_[i], p[i]);
  }
}

bool Reader::Build_Atoms_And_Magnetic_Data() {
  // A file without ATOM lines takes the group of its operator table (over a
  // SPACEG or GENR line) and its magnetic atoms as its atoms.
  if (atom_count_ == 0 && table_group_)
    Vtl_Scene::Scene_Set_SpaceGroup(s_, "P", &*table_group_, true);
  for (const Pending_Atom& a : atom_count_ > 0 ? atoms_ : matom_atoms_) {
    Take_Extent(a.position);
    Vtl_Scene::Atom_List_Append(s_, a.label, a.species, a.position, a.radius, a.hidden, a.colour);
  }
  // A centred magnetic lattice: every operator gets its (-R, -t) partner
  // with the same moment operators.
  if (!file_magnetic_) {
    Vtl_Scene::Set_Magnetic_Symmetry(s_, {});
    return true;
  }
  Vtl_Scene::Magnetic_Symmetry_Data& mag = file_magnetic_->data;
  if (file_magnetic_->centro) {
    const std::size_t n = mag.Symm_Texts.size();
    if (2 * n > static_cast<std::size_t>(Vtl_Scene::Max_Symmetry_Operators)) {
      line_number_ = file_magnetic_->centro_line;
      return Refuse("more than " + std::to_string(Vtl_Scene::Max_Symmetry_Operators) +
                    " symmetry operators");
    }
    for (std::size_t i = 0; i < n; ++i) {
      ORBX_Space_Groups::Int_Matrix3 R{};
      ORBX_Space_Groups::Real_Vector3 t{};
      ORBX_Space_Groups::Parse_Operator_Text(mag.Symm_Texts[i], R, t, false);
      for (auto& row : R)
        for (int& e : row) e = -e;
      for (float& e : t) e = -e;
      mag.Symm_Texts.push_back(ORBX_Space_Groups::Operator_To_Text(R, t));
      mag.Msym_Texts.push_back(mag.Msym_Texts[i]);
    }
    ORBX_Space_Groups::Reset_Symmetry_Error();
  }
  Vtl_Scene::Set_Magnetic_Symmetry(s_, mag);
  return true;
}

void Reader::Build_Magnetic_Atoms() {
  // Moments given by modulus, azimuth and polar angle become components
  // along the axes of the cell the file ends with (Cartesian without one).
  // Only an atom's first SKP line is given so; the lines after it hold
  // components as they stand.
  auto along_axes = [&](const Vec3& m3, std::size_t set) {
    if (!spherical_ || set > 0) return m3;
    const float phi = m3[1] * Degrees, theta = m3[2] * Degrees;
    const Vec3 c{m3[0] * std::sin(theta) * std::cos(phi), m3[0] * std::sin(theta) * std::sin(phi),
                 m3[0] * std::cos(theta)};
    if (!s_.Cell) return c;
    const auto& u = s_.Cell->Unit_Orth;  // upper triangular
    Vec3 f{};
    f[2] = c[2] / u[2][2];
    f[1] = (c[1] - u[1][2] * f[2]) / u[1][1];
    f[0] = c[0] - u[0][1] * f[1] - u[0][2] * f[2];
    return f;
  };
  for (Pending_Magnetic_Atom& m : magnetic_atoms_) {
    for (std::size_t j = 0; j < m.sets.size(); ++j) {
      const Vec3 re = along_axes(m.given[j][0], j), im = along_axes(m.given[j][1], j);
      for (int i = 0; i < 3; ++i) m.sets[j].Sk[i] = {re[i], im[i]};
    }
    if (!Vtl_Scene::Add_Magnetic_Atom(s_, m.label, m.species, m.position, m.sets, m.scale, false,
                                      m.sum_sets, m.envelope, m.options, m.radius))
      Note("the moment sets of " + std::string(ORBX_Kit::Trim(m.label)) +
               " name a k vector or an operator set that not every operator of the file has",
           m.line);
  }
}

void Reader::Build_Bonds_And_Polyhedra() {
  // The definitions in file order (one with a name no atom carries is
  // dropped), then the polyhedra from all of them.
  for (const Pending_Bond& b : bonds_) {
    if (b.conn)
      Vtl_Scene::Add_Conn_Definition(s_, b.name1, b.name2, b.dmin, b.dmax, b.radius, b.hidden,
                                     b.colour);
    else
      Vtl_Scene::Add_Bond_Definition(s_, b.name1, b.name2, b.dmin, b.dmax, b.radius, b.hidden,
                                     b.colour);
  }
  for (const Pending_Poly& p : polys_)
    Vtl_Scene::Poly_List_Append(s_, p.label, p.hidden, p.colour, p.edge, p.edge_colour,
                                p.edge_width);
}

void Reader::Orientation(const Line& l) {
  const std::string_view k = l.key();
  Vtl_Scene::Quaternion& view = s_.View.View;
  if (k == "VIEW") {
    if (auto v = Reals(l.after(0), 3)) {
      const Vec3 d{(*v)[0], (*v)[1], (*v)[2]};
      const float n = Scene_Lists::Vector_Norm(d);
      if (n > 1e-5f) {
        const float a = std::acos(std::clamp(d[2] / n, -1.0f, 1.0f)) / Degrees;
        const Vec3 axis{-d[1] / n, d[0] / n, 0};
        if (Scene_Lists::Vector_Norm(axis) > 1e-5f)
          view = Vtl_Scene::Axis_Angle_To_Quaternion(a, axis);
      }
    } else {
      Note("the VIEW direction cannot be read");
    }
  } else if (k == "ROTXYZ") {
    if (auto v = Reals(l.after(0), 3)) {
      const auto qx = Vtl_Scene::Axis_Angle_To_Quaternion((*v)[0], {1, 0, 0});
      const auto qy = Vtl_Scene::Axis_Angle_To_Quaternion((*v)[1], {0, 1, 0});
      const auto qz = Vtl_Scene::Axis_Angle_To_Quaternion((*v)[2], {0, 0, 1});
      view = Vtl_Scene::Quaternion_Multiply(Vtl_Scene::Quaternion_Multiply(qz, qy), qx);
    } else {
      Note("the ROTXYZ angles cannot be read");
    }
  } else if (k == "ROTAX") {
    if (auto v = Reals(l.after(0), 4))
      view = Vtl_Scene::Axis_Angle_To_Quaternion((*v)[0], {(*v)[1], (*v)[2], (*v)[3]});
    else
      Note("the ROTAX angle and axis cannot be read");
  } else if (k == "SPHER" || k == "SVIEW") {
    // The direction by its polar angle theta from z and its azimuth phi.
    if (auto v = Reals(l.after(0), 2)) {
      const float theta = (*v)[0] * Degrees, phi = (*v)[1] * Degrees;
      const Vec3 axis{-std::sin(phi) * std::sin(theta), std::cos(phi) * std::sin(theta), 0};
      if (Scene_Lists::Vector_Norm(axis) > 1e-5f)
        view = Vtl_Scene::Axis_Angle_To_Quaternion((*v)[0], axis);
    } else {
      Note("the " + std::string(k) + " angles cannot be read");
    }
  }
}

void Reader::Atom(const Line& l, bool magnetic) {
  const std::string label = l.word(1), species = l.word(2);
  auto x = Reals(Remove_Bracketed_Text(l.word(3) + " " + l.word(4) + " " + l.word(5)), 3);
  if (label.empty() || species.empty() || !x) {
    Note(std::string(magnetic ? "MATOM" : "ATOM") + " needs a label, a species and x, y, z");
    return;
  }
  const Vec3 p{(*x)[0], (*x)[1], (*x)[2]};
  const std::string sp = ORBX_Kit::Padded_To_Width(species, Scene_Lists::Species_Width);
  const float r = Has(l, "RADIUS") ? radius_ : Scene_Lists::Default_Atom_Radius(sp);
  const auto colour = Has(l, "COLOR") ? std::optional<Colour>(colour_) : std::nullopt;
  if (!magnetic) {
    ++atom_count_;
    atoms_.push_back({label, sp, p, r, hidden_, colour});
    return;
  }
  matom_atoms_.push_back({label, sp, p, r, hidden_, colour});
  Pending_Magnetic_Atom m;
  m.label = label;
  m.species = sp;
  m.position = p;
  m.scale = moment_scale_;
  m.sum_sets = group_flag_;
  m.envelope = Has(l, "ENVELOP") || Has(l, "ENVELOPCOL");
  m.options.Edge = Has(l, "EDGE") || Has(l, "EDGECOL");
  if (auto c = Modifier_Values(l, "EDGECOL", 3)) m.options.Edge_Colour = Colour{(*c)[0], (*c)[1], (*c)[2], 1.0f};
  if (auto c = Modifier_Values(l, "ENVELOPCOL", 4))
    m.options.Envelope_Colour = Colour{(*c)[0], (*c)[1], (*c)[2], (*c)[3]};
  m.radius = r;
  m.line = line_number_;
  if (!Has(l, "COLOR")) colour_ = Scene_Lists::Default_Atom_Colour(sp);
  pending_ = std::move(m);
}

bool Reader::Moment_Line(const Line& l) {
  if (!pending_) return true;
  if (pending_->sets.size() >= static_cast<std::size_t>(Vtl_Scene::Max_Moment_Sets))
    return Refuse("more than " + std::to_string(Vtl_Scene::Max_Moment_Sets) +
                  " moment sets of one magnetic atom");
  auto v = Reals(l.after(0), 9);
  if (!v) {
    Note("SKP needs two indices and seven values");
    return true;
  }
  Vtl_Scene::Moment_Input m;
  m.K_Index = static_cast<int>(std::lround((*v)[0]));
  m.Msym_Set = static_cast<int>(std::lround((*v)[1]));
  pending_->given.push_back({Vec3{(*v)[2], (*v)[3], (*v)[4]}, Vec3{(*v)[5], (*v)[6], (*v)[7]}});
  m.Phase = (*v)[8];
  m.Colour_ = colour_;
  pending_->sets.push_back(m);
  return true;
}

void Reader::Finish_Magnetic_Atom() {
  if (!pending_) return;
  Pending_Magnetic_Atom m = std::move(*pending_);
  pending_.reset();
  group_flag_ = false;
  moment_scale_ = 1.0f;
  if (!m.sets.empty()) magnetic_atoms_.push_back(std::move(m));
}

void Reader::End_Magnetic_Block() {
  // Each block has its own propagation vectors and operators: the counts
  // start again after it.  The lattice letter and centre carry over.
  if (!file_magnetic_ || (block_has_matom_ && !file_magnetic_has_matom_)) {
    file_magnetic_ = Magnetic_Block{mag_, centro_, centro_line_};
    file_magnetic_has_matom_ = block_has_matom_;
  }
  if (table_rows_) table_group_ = mag_.Symm_Texts;
  mag_.K_Vectors.clear();
  mag_.Symm_Texts.clear();
  mag_.Msym_Texts.clear();
  block_has_matom_ = false;
  table_rows_ = false;
}

void Reader::Table_Line(const Line& l) {
  // "<n> <operator> <moment operator>": the moment operator as u,v,w or as
  // mx,my,mz; any other third word has its operator derived from the
  // rotation by the axial-vector rule, times the sign of a fourth word.
  const std::string lower = ORBX_Text::Lower_Case_Copy(l.text);
  const Line t(lower);
  std::string symm = t.word(1), third = t.word(2);
  std::string msym;
  if (third.find('u') != std::string::npos) {
    msym = third + ",0.0";
  } else if (third.find("mx") != std::string::npos) {
    for (char c : third) {
      if (c == 'm' || c == 'M' || c == ' ') continue;
      msym += c == 'x' ? 'u' : c == 'y' ? 'v' : c == 'z' ? 'w' : c;
    }
    msym += ",0.0";
  } else {
    ORBX_Space_Groups::Int_Matrix3 R{};
    ORBX_Space_Groups::Real_Vector3 tr{};
    ORBX_Space_Groups::Parse_Operator_Text(symm, R, tr, false);
    const int det = R[0][0] * (R[1][1] * R[2][2] - R[1][2] * R[2][1]) -
                    R[0][1] * (R[1][0] * R[2][2] - R[1][2] * R[2][0]) +
                    R[0][2] * (R[1][0] * R[2][1] - R[1][1] * R[2][0]);
    const int sign = third.find('-') == 0 ? -1 : 1;
    for (auto& row : R)
      for (int& e : row) e *= sign * det;
    std::string text = ORBX_Space_Groups::Operator_To_Text(R, {0, 0, 0});
    for (char& c : text) c = c == 'x' ? 'u' : c == 'y' ? 'v' : c == 'z' ? 'w' : c;
    msym = text + ",0.0";
    ORBX_Space_Groups::Reset_Symmetry_Error();
  }
  mag_.Symm_Texts.push_back(ORBX_Kit::Cut_Text(symm, Operator_Text_Width));
  mag_.Msym_Texts.push_back({ORBX_Kit::Cut_Text(msym, Operator_Text_Width)});
}

bool Reader::Magnetic_Line(const Line& l) {
  const std::string_view k = l.key();
  if (k == "LATTICE") {
    const std::string sym(ORBX_Kit::Trim(l.after(0)));
    if (!sym.empty()) {
      mag_.Lattice_Given = true;
      if (sym[0] == '-' && sym.size() > 1) {
        mag_.Lattice_Symbol = static_cast<char>(std::toupper(static_cast<unsigned char>(sym[1])));
        centro_ = true;
        centro_line_ = line_number_;
      } else {
        mag_.Lattice_Symbol = static_cast<char>(std::toupper(static_cast<unsigned char>(sym[0])));
      }
    }
  } else if (k == "MAGCENT") {
    centro_ = true;
    centro_line_ = line_number_;
  } else if (k == "K" || k == "KVECT") {
    if (mag_.K_Vectors.size() >= static_cast<std::size_t>(Vtl_Scene::Max_K_Vectors))
      return Refuse("more than " + std::to_string(Vtl_Scene::Max_K_Vectors) +
                    " propagation vectors");
    if (auto v = Reals(l.after(0), 3))
      mag_.K_Vectors.push_back({(*v)[0], (*v)[1], (*v)[2]});
    else
      Note("the propagation vector cannot be read");
  } else if (k == "SYMM") {
    if (mag_.Symm_Texts.size() >= static_cast<std::size_t>(Vtl_Scene::Max_Symmetry_Operators))
      return Refuse("more than " + std::to_string(Vtl_Scene::Max_Symmetry_Operators) +
                    " symmetry operators");
    mag_.Symm_Texts.push_back(
        ORBX_Kit::Cut_Text(ORBX_Kit::Trim(l.after(0)), Operator_Text_Width));
    mag_.Msym_Texts.emplace_back();
  } else if (k == "MSYM") {
    if (mag_.Msym_Texts.empty()) {
      Note("MSYM without its SYMM line");
    } else if (mag_.Msym_Texts.back().size() >=
               static_cast<std::size_t>(Vtl_Scene::Max_Moment_Operator_Sets)) {
      return Refuse("more than " + std::to_string(Vtl_Scene::Max_Moment_Operator_Sets) +
                    " moment-operator sets");
    } else {
      mag_.Msym_Texts.back().push_back(
          ORBX_Kit::Cut_Text(ORBX_Kit::Trim(l.after(0)), Operator_Text_Width));
    }
  } else if (k == "MATOM") {
    block_has_matom_ = true;
    Atom(l, true);
  } else if (k == "SKP") {
    return Moment_Line(l);
  } else if (table_form_ && l.words.size() >= 3) {
    // A row: a number, an operator and a moment operator (or a sign).
    const std::string op = ORBX_Text::Lower_Case_Copy(l.word(1));
    const bool row = op.find_first_of("xyz") != std::string::npos &&
                     op.find(',') != std::string::npos;
    if (!row && !table_header_) table_form_ = false;
    if (row) {
      if (mag_.Symm_Texts.size() >= static_cast<std::size_t>(Vtl_Scene::Max_Symmetry_Operators))
        return Refuse("more than " + std::to_string(Vtl_Scene::Max_Symmetry_Operators) +
                      " symmetry operators");
      Table_Line(l);
      table_rows_ = true;
    }
  }
  return true;
}

// The words a scene or structure file's lines start with: a text holding
// none of them is no scene (a letter or a table chosen by mistake).
bool Scene_Keyword(std::string_view k) {
  static constexpr std::string_view Keys[] = {
      "SPACEG", "SPGR", "GENR", "MAG_STRUCTURE", "END_MAG_STRUCTURE", "BKG", "BOX", "CELL",
      "ATOM", "MATOM", "BOND", "CONN", "POLY", "VIEW", "SVIEW", "ROTXYZ", "ROTAX", "SPHER",
      "MOLECULE", "ARROW_DISP", "SPHERICAL", "LATTICE", "MAGCENT", "K", "KVECT", "SYMM",
      "MSYM", "SKP", "TITLE"};
  return std::find(std::begin(Keys), std::end(Keys), k) != std::end(Keys);
}

bool Reader::Handle(const Line& l) {
  const std::string_view k = l.key();
  if (Scene_Keyword(k) || l.text.front() == '{' || l.text.front() == '}') keyword_seen_ = true;
  // A magnetic atom's moment lines end at the first other line.
  if (pending_ && k != "SKP") Finish_Magnetic_Atom();
  const bool block_at_start = in_block_;

  if (Has(l, "MOLECULE")) s_.Molecule_Mode = true;
  const std::string upper = ORBX_Text::Upper_Case_Copy(l.text);
  table_header_ =
      upper.find("U,V,W") != std::string::npos || upper.find("MX,MY,MZ") != std::string::npos;
  if (table_header_) table_form_ = true;
  if (Has(l, "ARROW_DISP")) s_.Arrow_Offset = 0.0f;
  if (Has(l, "SPHERICAL")) spherical_ = true;
  if (Has(l, "GROUP")) group_flag_ = true;
  hidden_ = Has(l, "NODISPLAY");
  if (auto c = Modifier_Values(l, "COLOR", 4)) colour_ = {(*c)[0], (*c)[1], (*c)[2], (*c)[3]};
  if (auto r = Modifier_Values(l, "RADIUS", 1)) radius_ = (*r)[0];
  if (block_at_start)
    if (auto sc = Modifier_Values(l, "SCALE", 1)) moment_scale_ = (*sc)[0];

  if (set_view_) Orientation(l);

  if (k == "SPACEG" || k == "SPGR") {
    const std::string sym(ORBX_Kit::Trim(ORBX_Kit::Cut_To_Width(l.after(0), Symbol_Width)));
    if (!Vtl_Scene::Scene_Set_SpaceGroup(s_, sym))
      Note("the space group \"" + sym + "\" cannot be built; P 1 is used");
    has_space_group_line_ = true;
    return true;
  }
  if (k == "GENR") {
    if (!genr_open_) return true;
    if (generators_.size() >= static_cast<std::size_t>(Vtl_Scene::Max_Generators))
      return Refuse("more than " + std::to_string(Vtl_Scene::Max_Generators) + " generators");
    generators_.push_back(ORBX_Kit::Cut_Text(ORBX_Kit::Trim(l.after(0)), Operator_Text_Width));
    genr_run_ = true;
    return true;
  }
  if (genr_run_) {
    // The first run of GENR lines has ended.
    genr_run_ = false;
    genr_open_ = false;
    if (!Vtl_Scene::Scene_Set_SpaceGroup(s_, "  ", &generators_, false))
      Note("the generators do not build a group; P 1 is used");
  }

  if (k == "MAG_STRUCTURE" || (!l.text.empty() && l.text.front() == '{')) {
    in_block_ = true;
    return true;
  }
  if (k == "END_MAG_STRUCTURE" || (!l.text.empty() && l.text.front() == '}')) {
    if (in_block_) End_Magnetic_Block();
    in_block_ = false;
    table_form_ = false;
    return true;
  }
  if (k == "BKG") {
    if (auto c = Reals(l.after(0), 4)) s_.View.Background_Colour = {(*c)[0], (*c)[1], (*c)[2], (*c)[3]};
  } else if (k == "BOX") {
    if (auto b = Reals(l.after(0), 6)) {
      Vtl_Scene::Scene_Set_Box(s_, {(*b)[0], (*b)[1], (*b)[2], (*b)[3], (*b)[4], (*b)[5]});
    } else {
      Note("the BOX limits cannot be read; the default box is used");
      Vtl_Scene::Init_Box_Defaults(s_);
    }
  } else if (k == "CELL") {
    auto c = Reals(l.after(0), 6);
    if (c) {
      Vtl_Scene::Scene_Set_Cell(s_, {(*c)[0], (*c)[1], (*c)[2]}, {(*c)[3], (*c)[4], (*c)[5]});
    }
    if (!c || !s_.Cell) {
      Note("the CELL values cannot be read; a 10 A cubic cell is used");
      Vtl_Scene::Scene_Set_Cell(s_, {10, 10, 10}, {90, 90, 90});
    }
    if (Has(l, "COLOR")) s_.Cell->Line_Colour = colour_;
    s_.Cell->Hidden = hidden_;
    s_.Cell->Multiple = Has(l, "MULTIPLE");
  } else if (k == "ATOM" || (k == "MATOM" && !in_block_)) {
    // Outside a magnetic block a MATOM line is an ATOM line; inside one,
    // ATOM lines are passed over.
    if (!in_block_) Atom(l, false);
  } else if (k == "BOND" || k == "CONN") {
    auto d = Reals(l.word(3) + " " + l.word(4), 2);
    if (l.words.size() < 5 || !d) {
      Note(std::string(k) + " needs two names and two distances");
      return true;
    }
    const float r = Has(l, "RADIUS") ? radius_ : 1.0f;
    const auto colour = Has(l, "COLOR") ? std::optional<Colour>(colour_) : std::nullopt;
    if (k == "CONN") s_.Max_Bond_Distance = std::max(s_.Max_Bond_Distance, (*d)[1]);
    bonds_.push_back({k == "CONN", l.word(1), l.word(2), (*d)[0], (*d)[1], r, hidden_, colour});
  } else if (k == "POLY") {
    if (l.words.size() >= 2) {
      Pending_Poly p;
      p.label = l.word(1);
      p.hidden = hidden_;
      if (Has(l, "COLOR")) p.colour = colour_;
      p.edge = Has(l, "EDGE") || Has(l, "EDGECOL");
      if (auto c = Modifier_Values(l, "EDGECOL", 3)) p.edge_colour = {(*c)[0], (*c)[1], (*c)[2]};
      p.edge_width = Has(l, "RADIUS") ? radius_ : 1.0f;
      polys_.push_back(std::move(p));
    }
  } else if (in_block_) {
    return Magnetic_Line(l);
  }
  return true;
}

Read_Result Reader::Run(std::string_view text) {
  result_.Ok = true;
  // A picture or a map chosen by mistake, or an empty file (a program that
  // has not written it yet), is no scene: refused whole, so that the scene
  // on show stays.
  if (const auto fault = ORBX_Kit::Text_Fault_Of(ORBX_Kit::Split_At(text, '\n'), "a scene file")) {
    result_.Ok = false;
    result_.Message = fault->Named(name_) + "; the file is not read";
    return result_;
  }
  std::size_t at = 0;
  while (at < text.size() && result_.Ok) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view raw = text.substr(at, end - at);
    at = end + 1;
    ++line_number_;
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    raw = ORBX_Kit::Cut_To_Width(raw, Line_Width);
    const std::string_view body = ORBX_Kit::Trim_Left(raw, ORBX_Kit::Spaces_And_Tabs);
    if (!body.empty() && (body.front() == '!' || body.front() == '#')) continue;
    const Line l(body);
    if (l.words.empty()) continue;
    ++lines_seen_;
    if (!Handle(l)) return result_;
  }
  if (lines_seen_ > 0 && !keyword_seen_) {
    line_number_ = 1;
    Refuse("no line starts with a keyword of a scene (CELL, SPACEG, ATOM, BOND, ...)");
    return result_;
  }
  if (pending_) Finish_Magnetic_Atom();
  if (in_block_) End_Magnetic_Block();
  if (genr_run_ && !Vtl_Scene::Scene_Set_SpaceGroup(s_, "  ", &generators_, false))
    Note("the generators do not build a group; P 1 is used");
  // Everything that depends on the group, the cell or the magnetic data is
  // built from the whole file, wherever its lines stand.
  if (!Build_Atoms_And_Magnetic_Data()) return result_;
  Build_Magnetic_Atoms();
  if (s_.Molecule_Mode)
    Vtl_Scene::Scene_Set_Box(s_, {extent_min_[0], extent_max_[0], extent_min_[1], extent_max_[1],
                                  extent_min_[2], extent_max_[2]});
  Build_Bonds_And_Polyhedra();
  return result_;
}

}  // namespace

Read_Result Read_Vtl_Text(std::string_view text, std::string_view name, Scene& scene,
                          bool set_view) {
  Scene next;
  next.View = scene.View;
  next.Shapes = scene.Shapes;
  if (set_view) next.View.View = {1, 0, 0, 0};
  Vtl_Scene::Set_Default_Group_P1(next);
  Reader reader(name, next, set_view);
  Read_Result r = reader.Run(text);
  if (!r.Ok) return r;
  next.View.Rotation = Vtl_Scene::Quaternion_To_Matrix(next.View.View);
  next.Group_Changed = next.Box_Changed = next.Cell_Changed = true;
  scene = std::move(next);
  return r;
}

Read_Result Read_Vtl_File(const std::string& path, Scene& scene, bool set_view) {
  const int unit = File_Units::Open_For_Reading(path);
  if (unit < 0) {
    Read_Result r;
    r.Message = "The file " + path + " cannot be opened";
    return r;
  }
  std::string text, line;
  while (File_Units::Read_Line(unit, line) == 0) {
    text += line;
    text += '\n';
  }
  File_Units::Close(unit);
  return Read_Vtl_Text(text, path, scene, set_view);
}

}  // namespace Vtl_Reader
