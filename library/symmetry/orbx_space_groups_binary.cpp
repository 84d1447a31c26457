// ORBX_Space_Groups: the binary space-group block of map files and the
// copy of a non-conventional group.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "orbx_space_groups_internal.h"
#include "text_math/file_units.h"

namespace ORBX_Space_Groups {

using namespace Internal;

// ===========================================================================
// Binary space-group block
// ===========================================================================

namespace {

// Little-endian items of the block.
void Put_I32(std::vector<std::byte>& b, int v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int k = 0; k < 4; ++k) b.push_back(static_cast<std::byte>((u >> (8 * k)) & 0xFFu));
}
// The bits of a single-precision real as an unsigned integer, and back
// (through the object representation, in the byte order of the host).
bool Host_Little_Endian() {
  const std::uint32_t one = 1;
  return *reinterpret_cast<const unsigned char*>(&one) == 1;
}
std::uint32_t Bits_Of(float v) {
  const auto* p = reinterpret_cast<const unsigned char*>(&v);
  std::uint32_t u = 0;
  for (int k = 0; k < 4; ++k) {
    const int byte = Host_Little_Endian() ? k : 3 - k;
    u |= static_cast<std::uint32_t>(p[byte]) << (8 * k);
  }
  return u;
}
float Real_Of(std::uint32_t u) {
  float v = 0.0f;
  auto* p = reinterpret_cast<unsigned char*>(&v);
  for (int k = 0; k < 4; ++k)
    p[Host_Little_Endian() ? k : 3 - k] = static_cast<unsigned char>((u >> (8 * k)) & 0xFFu);
  return v;
}
void Put_F32(std::vector<std::byte>& b, float v) { Put_I32(b, static_cast<int>(Bits_Of(v))); }
// A text field of the given width, blank-padded or cut; a field never set
// is written as NUL bytes, as the record holds it.  An empty text was never
// set unless `set` says it was given a value (blank, as the setting note of
// P n m a).
void Put_Text(std::vector<std::byte>& b, std::string_view s, std::size_t width, bool set = false) {
  const char pad = s.empty() && !set ? '\0' : ' ';
  for (std::size_t k = 0; k < width; ++k)
    b.push_back(static_cast<std::byte>(k < s.size() ? s[k] : pad));
}

// Reader of the block: every item fails once one read has failed.
struct Block_Reader {
  int unit;
  bool ok = true;
  bool Bytes(std::span<std::byte> b) {
    if (ok && File_Units::Read_Bytes(unit, b) != 0) ok = false;
    return ok;
  }
  int I32() {
    std::array<std::byte, 4> b{};
    if (!Bytes(b)) return 0;
    std::uint32_t u = 0;
    for (int k = 0; k < 4; ++k)
      u |= static_cast<std::uint32_t>(b[static_cast<std::size_t>(k)]) << (8 * k);
    return static_cast<int>(u);
  }
  float F32() { return Real_Of(static_cast<std::uint32_t>(I32())); }
  // A text field: trailing blanks and NUL bytes dropped.  `Set` tells
  // whether it holds anything but NUL bytes, which a field never set is.
  std::string Text(std::size_t width, bool* Set = nullptr) {
    if (Set) *Set = false;
    std::vector<std::byte> b(width);
    if (!Bytes(b)) return {};
    std::string s(width, ' ');
    for (std::size_t k = 0; k < width; ++k) s[k] = static_cast<char>(b[k]);
    if (Set) *Set = s.find_first_not_of('\0') != std::string::npos;
    return std::string(Trim_Right(s, ORBX_Kit::Spaces_And_Nuls));
  }
  // Text f of the head into the record, noted as set unless it is NUL bytes.
  template <class Record>
  void Text(Record& g, Group_Text f, std::size_t width) {
    bool set = false;
    Text_Field(g, f) = Text(width, &set);
    if (set) g.Texts_Set.Note(f);
  }
};

// Largest counts a record holds: 192 centring vectors, 24 x 2 x 192
// operators.
constexpr int Max_Binary_Operators = Max_Reduced_Operators * 2 * Max_Centring_Vectors;

}  // namespace

void Write_SpaceGroup_Binary(const SpaceGroup_Record& SpG, int Lun) {
  std::vector<std::byte> b;
  const int n = std::max(SpG.Centring_Count, 0);
  const int m = std::max(SpG.Multiplicity, 0);
  auto put_text = [&](Group_Text f, std::size_t width) {
    Put_Text(b, Text_Field(SpG, f), width, Text_Was_Set(SpG, f));
  };
  Put_I32(b, SpG.Group_Number);
  put_text(Group_Text::HM_Symbol, SpG.HM_Symbol_Width);
  put_text(Group_Text::Hall_Symbol, SpG.Hall_Symbol_Width);
  put_text(Group_Text::Crystal_System, SpG.Crystal_System_Width);
  put_text(Group_Text::Laue_Class, SpG.Laue_Class_Width);
  put_text(Group_Text::Point_Group, SpG.Point_Group_Width);
  put_text(Group_Text::Setting_Choice, SpG.Setting_Choice_Width);
  put_text(Group_Text::Setting_Type, SpG.Setting_Type_Width);
  Put_I32(b, SpG.Hexagonal_Axes ? -1 : 0);
  put_text(Group_Text::Lattice_Letter, SpG.Lattice_Letter_Width);
  put_text(Group_Text::Lattice_Symbol, SpG.Lattice_Symbol_Width);
  Put_I32(b, SpG.Centring_Count);
  // Exactly N vectors, so that the block can be read back.
  for (int k = 0; k < n; ++k) {
    const Real_Vector3 v = k < static_cast<int>(SpG.Centring_Vectors.size())
                               ? SpG.Centring_Vectors[static_cast<std::size_t>(k)]
                               : Real_Vector3{};
    for (float x : v) Put_F32(b, x);
  }
  put_text(Group_Text::Centring_Text, SpG.Centring_Text_Width);
  put_text(Group_Text::Centrosymmetry_Text, SpG.Centrosymmetry_Text_Width);
  Put_I32(b, SpG.Centrosymmetry_Code);
  for (float x : SpG.Inversion_Centre) Put_F32(b, x);
  Put_I32(b, SpG.Reduced_Count);
  Put_I32(b, SpG.Multiplicity);
  Put_I32(b, SpG.Generator_Count);
  for (int i = 0; i < m; ++i) {
    const Symmetry_Operator op = i < static_cast<int>(SpG.Operators.size())
                                     ? SpG.Operators[static_cast<std::size_t>(i)]
                                     : Symmetry_Operator{};
    for (std::size_t j = 0; j < 3; ++j)
      for (std::size_t r = 0; r < 3; ++r) Put_I32(b, op.Rotation[r][j]);
    for (float x : op.Translation) Put_F32(b, x);
    Put_Text(b,
             i < static_cast<int>(SpG.Operator_Texts.size())
                 ? SpG.Operator_Texts[static_cast<std::size_t>(i)]
                 : "",
             SpG.Operator_Text_Width);
  }
  for (const Real_Vector3& limit : SpG.Asym_Unit)
    for (float x : limit) Put_F32(b, x);
  const int k = std::clamp(SpG.Special_Positions.Orbit_Count, 0, Max_Wyckoff_Orbits);
  Put_I32(b, k);
  for (int o = 0; o < k; ++o) {
    const Wyckoff_Orbit& orbit = SpG.Special_Positions.Orbits[static_cast<std::size_t>(o)];
    const int p = std::clamp(orbit.Position_Count, 0, Max_Orbit_Positions);
    Put_I32(b, p);
    Put_Text(b, orbit.Reference_Text, orbit.Reference_Text_Width, orbit.Reference_Text_Set);
    for (int q = 0; q < p; ++q)
      Put_Text(b, orbit.Positions[static_cast<std::size_t>(q)], orbit.Position_Width);
  }
  File_Units::Write_Bytes(Lun, b);
}

void Read_SpaceGroup_Binary(SpaceGroup_Record& SpG, int Lun, bool& OK) {
  Reset_SpaceGroup_Record(SpG);
  Block_Reader r{Lun};
  OK = true;
  SpG.Group_Number = r.I32();
  r.Text(SpG, Group_Text::HM_Symbol, SpG.HM_Symbol_Width);
  r.Text(SpG, Group_Text::Hall_Symbol, SpG.Hall_Symbol_Width);
  r.Text(SpG, Group_Text::Crystal_System, SpG.Crystal_System_Width);
  r.Text(SpG, Group_Text::Laue_Class, SpG.Laue_Class_Width);
  r.Text(SpG, Group_Text::Point_Group, SpG.Point_Group_Width);
  r.Text(SpG, Group_Text::Setting_Choice, SpG.Setting_Choice_Width);
  r.Text(SpG, Group_Text::Setting_Type, SpG.Setting_Type_Width);
  SpG.Hexagonal_Axes = r.I32() != 0;
  r.Text(SpG, Group_Text::Lattice_Letter, SpG.Lattice_Letter_Width);
  r.Text(SpG, Group_Text::Lattice_Symbol, SpG.Lattice_Symbol_Width);
  SpG.Centring_Count = r.I32();
  // Counts below zero or beyond what a record holds mark a damaged block
  // (a negative count would reach the listing and the setting changes,
  // which take one from it or divide by it).
  if (!r.ok || SpG.Centring_Count < 0 || SpG.Centring_Count > Max_Centring_Vectors) {
    OK = false;
    return;
  }
  SpG.Centring_Vectors.assign(static_cast<std::size_t>(SpG.Centring_Count), Real_Vector3{});
  for (Real_Vector3& v : SpG.Centring_Vectors)
    for (float& x : v) x = r.F32();
  r.Text(SpG, Group_Text::Centring_Text, SpG.Centring_Text_Width);
  r.Text(SpG, Group_Text::Centrosymmetry_Text, SpG.Centrosymmetry_Text_Width);
  SpG.Centrosymmetry_Code = r.I32();
  for (float& x : SpG.Inversion_Centre) x = r.F32();
  SpG.Reduced_Count = r.I32();
  SpG.Multiplicity = r.I32();
  SpG.Generator_Count = r.I32();
  if (!r.ok || SpG.Multiplicity < 0 || SpG.Multiplicity > Max_Binary_Operators) {
    OK = false;
    return;
  }
  const std::size_t m = static_cast<std::size_t>(SpG.Multiplicity);
  SpG.Operators.assign(m, Symmetry_Operator{});
  SpG.Operator_Texts.assign(m, std::string());
  for (std::size_t i = 0; i < m && r.ok; ++i) {
    for (std::size_t j = 0; j < 3; ++j)
      for (std::size_t q = 0; q < 3; ++q) SpG.Operators[i].Rotation[q][j] = r.I32();
    for (float& x : SpG.Operators[i].Translation) x = r.F32();
    SpG.Operator_Texts[i] = r.Text(SpG.Operator_Text_Width);
  }
  for (Real_Vector3& limit : SpG.Asym_Unit)
    for (float& x : limit) x = r.F32();
  const int k = r.I32();
  if (!r.ok || k < 0 || k > Max_Wyckoff_Orbits) {
    OK = false;
    return;
  }
  SpG.Special_Positions.Orbit_Count = k;
  for (int o = 0; o < SpG.Special_Positions.Orbit_Count; ++o) {
    Wyckoff_Orbit& orbit = SpG.Special_Positions.Orbits[static_cast<std::size_t>(o)];
    const int p = r.I32();
    if (!r.ok || p < 0 || p > Max_Orbit_Positions) {
      OK = false;
      return;
    }
    orbit.Position_Count = p;
    orbit.Reference_Text = r.Text(orbit.Reference_Text_Width, &orbit.Reference_Text_Set);
    for (int q = 0; q < orbit.Position_Count; ++q)
      orbit.Positions[static_cast<std::size_t>(q)] = r.Text(orbit.Position_Width);
    if (!r.ok) break;
  }
  OK = r.ok;
}

void Copy_NonConv_SpaceGroup(const NonConv_SpaceGroup_Record& SpgN, SpaceGroup_Record& Spg) {
  Reset_SpaceGroup_Record(Spg);
  Reset_Symmetry_Error();
  const int m =
      std::max(0, std::min<int>(SpgN.Multiplicity, static_cast<int>(SpgN.Operators.size())));
  // Each element within 0.005 of an integer, whatever its magnitude: an
  // element such as 1.5 is no rotation element and is not rounded into one.
  for (int i = 0; i < m; ++i)
    for (const auto& row : SpgN.Operators[static_cast<std::size_t>(i)].Rotation)
      for (float x : row) {
        const float a = 100.0f * std::fabs(x - std::trunc(x));
        if (a > 0.5f && a < 99.5f) {
          Set_Symmetry_Error("No copy was possible for SpgN to Spg ");
          return;
        }
      }
  Spg.Group_Number = SpgN.Group_Number;
  // Every text as the source holds it: the setting change never writes the
  // setting note, which stays unset in the copy.
  for (std::size_t f = 0; f < Group_Text_Count; ++f)
    Copy_Text(SpgN, Spg, static_cast<Group_Text>(f));
  Spg.Centring_Count = SpgN.Centring_Count;
  Spg.Centring_Vectors = SpgN.Centring_Vectors;
  Spg.Centring_Vectors.resize(static_cast<std::size_t>(std::max(SpgN.Centring_Count, 0)));
  Spg.Centrosymmetry_Code = SpgN.Centrosymmetry_Code;
  Spg.Inversion_Centre = SpgN.Inversion_Centre;
  Spg.Reduced_Count = SpgN.Reduced_Count;
  Spg.Multiplicity = SpgN.Multiplicity;
  Spg.Generator_Count = SpgN.Generator_Count;
  Spg.Operator_Texts = SpgN.Operator_Texts;
  Spg.Operator_Texts.resize(static_cast<std::size_t>(std::max(SpgN.Multiplicity, 0)));
  Spg.Operators.assign(static_cast<std::size_t>(std::max(SpgN.Multiplicity, 0)),
                       Symmetry_Operator{});
  for (int i = 0; i < m; ++i) {
    const Real_Symmetry_Operator& s = SpgN.Operators[static_cast<std::size_t>(i)];
    Symmetry_Operator& o = Spg.Operators[static_cast<std::size_t>(i)];
    for (std::size_t r = 0; r < 3; ++r)
      for (std::size_t c = 0; c < 3; ++c) o.Rotation[r][c] = Nint(s.Rotation[r][c]);
    o.Translation = s.Translation;
  }
}

}  // namespace ORBX_Space_Groups
