// The integral, zonal and serial reflection conditions of a group, found
// by testing: a condition holds when every reflection of its zone that it
// forbids is systematically absent.
#include <algorithm>
#include <functional>
#include <string>

#include "orbx_hkl.h"
#include "orbx_hkl_internal.h"

namespace ORBX_Hkl {

namespace {

// The conditions of the International Tables (Vol. A, section 2.2.13), in
// the wording and numbering of the listings; rows 1-6 integral, 7-39
// zonal, 40-58 serial.
constexpr std::array<std::string_view, Condition_Count> Condition_Table = {
    "(h k l)    h+k=2n : xy0 centred face (C)",
    "(h k l)    k+l=2n : 0yz centred face (A)",
    "(h k l)    h+l=2n : x0z centred face (B)",
    "(h k l)  h+k+l=2n : body centred (I)",
    "(h k l)  h,k,l same parity: all-face centred (F)",
    "(h k l) -h+k+l=3n : rhombohedrally centred (R)",
    "(  0  k  l)     k=2n : (100) glide plane with b/2 translation (b)",
    "(  0  k  l)     l=2n : (100) glide plane with c/2 translation (c)",
    "(  0  k  l)   k+l=2n : (100) glide plane with b/2 + c/2 translations (n)",
    "(  0  k  l)   k+l=4n : (100) glide plane with b/4 +- c/4 translations (d)",
    "(  h  0  l)     h=2n : (010) glide plane with a/2 translation (a)",
    "(  h  0  l)     l=2n : (010) glide plane with c/2 translation (c)",
    "(  h  0  l)   l+h=2n : (010) glide plane with c/2 + a/2 translations (n)",
    "(  h  0  l)   l+h=4n : (010) glide plane with c/4 +- a/4 translations (d)",
    "(  h  k  0)     h=2n : (001) glide plane with a/2 translation (a)",
    "(  h  k  0)     k=2n : (001) glide plane with b/2 translation (b)",
    "(  h  k  0)   h+k=2n : (001) glide plane with a/2 + b/2 translations (n)",
    "(  h  k  0)   h+k=4n : (001) glide plane with a/4 +- b/4 translations (d)",
    "(  h  -h   0 l) l=2n : (11-20) glide plane with c/2 translation (c)",
    "(  0   k  -k l) l=2n : (-2110) glide plane with c/2 translation (c)",
    "( -h   0   h l) l=2n : (1-210) glide plane with c/2 translation (c)",
    "(  h   h -2h l) l=2n : (1-100) glide plane with c/2 translation (c)",
    "(-2h   h   h l) l=2n : (01-10) glide plane with c/2 translation (c)",
    "(  h -2h   h l) l=2n : (-1010) glide plane with c/2 translation (c)",
    "(  h  h  l)     l=2n : (1-10) glide plane with c/2 translation (c,n)",
    "(  h  k  k)     h=2n : (01-1) glide plane with a/2 translation (a,n)",
    "(  h  k  h)     k=2n : (-101) glide plane with b/2 translation (b,n)",
    "(  h  h  l)     l=2n : (1-10) glide plane with c/2 translation (c,n)",
    "(  h  h  l)  2h+l=4n : (1-10) glide plane with a/4 +- b/4 +- c/4 translation (d)",
    "(  h -h  l)     l=2n : (110)  glide plane with c/2 translation (c,n)",
    "(  h -h  l)  2h+l=4n : (110)  glide plane with a/4 +- b/4 +- c/4 translation (d)",
    "(  h  k  k)     h=2n : (01-1) glide plane with a/2 translation (a,n)",
    "(  h  k  k)  2k+h=4n : (01-1) glide plane with +-a/4 + b/4 +- c/4 translation(d)",
    "(  h  k -k)     h=2n : (011)  glide plane with a/2 translation (a,n)",
    "(  h  k -k)  2k+h=4n : (011)  glide plane with +-a/4 + b/4 +- c/4 translation(d)",
    "(  h  k  h)     k=2n : (-101) glide plane with b/2 translation (b,n)",
    "(  h  k  h)  2h+k=4n : (-101) glide plane with +-a/4 +- b/4 + c/4 translation(d)",
    "( -h  k  h)     k=2n : (101)  glide plane with b/2 translation (b,n)",
    "( -h  k  h)  2h+k=4n : (101)  glide plane with +-a/4 +- b/4 + c/4 translation(d)",
    "(h 0 0)      h=2n : screw axis // [100] with  a/2 translation (21)",
    "(h 0 0)      h=2n : screw axis // [100] with 2a/4 translation (42)",
    "(h 0 0)      h=4n : screw axis // [100] with  a/4 translation (41)",
    "(h 0 0)      h=4n : screw axis // [100] with 3a/4 translation (43)",
    "(0 k 0)      k=2n : screw axis // [010] with  b/2 translation (21)",
    "(0 k 0)      k=2n : screw axis // [010] with 2b/4 translation (42)",
    "(0 k 0)      k=4n : screw axis // [010] with  b/4 translation (41)",
    "(0 k 0)      k=4n : screw axis // [010] with 3b/4 translation (43)",
    "(0 0 l)      l=2n : screw axis // [00l] with  c/2 translation (21)",
    "(0 0 l)      l=2n : screw axis // [00l] with 2c/4 translation (42)",
    "(0 0 l)      l=4n : screw axis // [00l] with  c/4 translation (41)",
    "(0 0 l)      l=4n : screw axis // [00l] with 3c/4 translation (43)",
    "(0 0 0 l)    l=2n : screw axis // [00l] axis with 3c/6 translation (63)",
    "(0 0 0 l)    l=3n : screw axis // [00l] axis with  c/3 translation (31)",
    "(0 0 0 l)    l=3n : screw axis // [00l] axis with 2c/3 translation (32)",
    "(0 0 0 l)    l=3n : screw axis // [00l] axis with 2c/6 translation (62)",
    "(0 0 0 l)    l=3n : screw axis // [00l] axis with 4c/6 translation (64)",
    "(0 0 0 l)    l=6n : screw axis // [00l] axis with  c/6 translation (61)",
    "(0 0 0 l)    l=6n : screw axis // [00l] axis with 5c/6 translation (65)",
};

std::array<std::string, Condition_Count> Texts;
bool Texts_Filled = false;

constexpr int Free_Index = 6;  // free indices of a zone run over -6..6

// A zone: the reflection of the free indices (i, j) or (i, j, k).
using Zone2 = std::function<Int3(int, int)>;
using Forbidden = std::function<bool(const Int3&)>;

bool odd(int n) { return n % 2 != 0; }
bool not_multiple(int n, int m) { return n % m != 0; }

// Every forbidden reflection of the zone is absent (and there is one).
bool holds_2(const SpaceGroup_Record& group, const Zone2& zone, const Forbidden& forbidden) {
  int tested = 0, absent = 0;
  for (int i = -Free_Index; i <= Free_Index; ++i)
    for (int j = -Free_Index; j <= Free_Index; ++j) {
      const Int3 h = zone(i, j);
      if (!forbidden(h)) continue;
      ++tested;
      if (Hkl_Absent(h, group)) ++absent;
    }
  return tested == absent;
}

bool holds_3(const SpaceGroup_Record& group, const Forbidden& forbidden) {
  int tested = 0, absent = 0;
  for (int h = -Free_Index; h <= Free_Index; ++h)
    for (int k = -Free_Index; k <= Free_Index; ++k)
      for (int l = -Free_Index; l <= Free_Index; ++l) {
        const Int3 r{h, k, l};
        if (!forbidden(r)) continue;
        ++tested;
        if (Hkl_Absent(r, group)) ++absent;
      }
  return tested == absent;
}

bool holds_1(const SpaceGroup_Record& group, int axis, const std::function<bool(int)>& forbidden) {
  int tested = 0, absent = 0;
  for (int n = -Free_Index; n <= Free_Index; ++n) {
    Int3 h{0, 0, 0};
    h[axis] = n;
    if (!forbidden(n)) continue;
    ++tested;
    if (Hkl_Absent(h, group)) ++absent;
  }
  return tested == absent;
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

struct Systems {
  bool monoclinic, orthorhombic, tetragonal, cubic, hexagonal_family, six_over_m;
};

Systems systems_of(const SpaceGroup_Record& group) {
  const std::string_view system = trimmed(group.Crystal_System);
  return {system == "Monoclinic",
          system == "Orthorhombic",
          system == "Tetragonal",
          system.substr(0, 5) == "Cubic",
          !group.Lattice_Symbol.empty() && group.Lattice_Symbol[0] == 'h',
          std::string_view(group.Laue_Class).substr(0, 3) == "6/m"};
}

// Zones of the zonal rows.
Int3 zone_0kl(int i, int j) { return {0, i, j}; }
Int3 zone_h0l(int i, int j) { return {i, 0, j}; }
Int3 zone_hk0(int i, int j) { return {i, j, 0}; }
Int3 zone_hhl(int i, int j) { return {i, i, j}; }
Int3 zone_h_mh_l(int i, int j) { return {i, -i, j}; }
Int3 zone_hkk(int i, int j) { return {i, j, j}; }
Int3 zone_hk_mk(int i, int j) { return {i, j, -j}; }
Int3 zone_hkh(int i, int j) { return {i, j, i}; }
Int3 zone_mh_kh(int i, int j) { return {-i, j, i}; }

}  // namespace

void Fill_Condition_Texts() {
  if (Texts_Filled) return;
  for (int i = 0; i < Condition_Count; ++i) {
    std::string t(Condition_Table[static_cast<std::size_t>(i)]);
    t.resize(Condition_Text_Length, ' ');
    Texts[static_cast<std::size_t>(i)] = t;
  }
  Texts_Filled = true;
}

const std::array<std::string, Condition_Count>& Condition_Texts() {
  Fill_Condition_Texts();
  return Texts;
}

std::vector<int> Detail::Integral_Rows(const SpaceGroup_Record& group) {
  const Forbidden tests[6] = {
      [](const Int3& h) { return odd(h[0] + h[1]); },
      [](const Int3& h) { return odd(h[1] + h[2]); },
      [](const Int3& h) { return odd(h[0] + h[2]); },
      [](const Int3& h) { return odd(h[0] + h[1] + h[2]); },
      [](const Int3& h) { return !(odd(h[0]) == odd(h[1]) && odd(h[1]) == odd(h[2])); },
      [](const Int3& h) { return not_multiple(-h[0] + h[1] + h[2], 3); }};
  std::vector<int> rows;
  for (int i = 0; i < 6; ++i)
    if (holds_3(group, tests[i])) rows.push_back(i + 1);
  return rows;
}

std::vector<int> Detail::Zonal_Rows(const SpaceGroup_Record& group) {
  const Systems s = systems_of(group);
  const bool motc = s.monoclinic || s.orthorhombic || s.tetragonal || s.cubic;
  const bool oc = s.orthorhombic || s.cubic;
  const bool tc = s.tetragonal || s.cubic;
  auto l_odd = [](const Int3& h) { return odd(h[2]); };
  auto h_odd = [](const Int3& h) { return odd(h[0]); };
  auto k_odd = [](const Int3& h) { return odd(h[1]); };
  struct Row {
    int number;
    bool tested;
    Zone2 zone;
    Forbidden forbidden;
  };
  const Row rows[] = {
      {7, motc, zone_0kl, k_odd},
      {8, motc, zone_0kl, l_odd},
      {9, motc, zone_0kl, [](const Int3& h) { return odd(h[1] + h[2]); }},
      {10, oc, zone_0kl, [](const Int3& h) { return not_multiple(h[1] + h[2], 4); }},
      {11, motc, zone_h0l, h_odd},
      {12, motc, zone_h0l, l_odd},
      {13, motc, zone_h0l, [](const Int3& h) { return odd(h[0] + h[2]); }},
      {14, oc, zone_h0l, [](const Int3& h) { return not_multiple(h[0] + h[2], 4); }},
      {15, motc, zone_hk0, h_odd},
      {16, motc, zone_hk0, k_odd},
      {17, motc, zone_hk0, [](const Int3& h) { return odd(h[0] + h[1]); }},
      {18, oc, zone_hk0, [](const Int3& h) { return not_multiple(h[0] + h[1], 4); }},
      {19, s.hexagonal_family, zone_h_mh_l, l_odd},
      {20, s.hexagonal_family, zone_0kl, l_odd},
      {21, s.hexagonal_family, zone_h0l, l_odd},
      {22, s.hexagonal_family, zone_hhl, l_odd},
      {23, s.hexagonal_family,
       [](int i, int j) {
         return Int3{-2 * i, i, j};
       },
       l_odd},
      {24, s.hexagonal_family,
       [](int i, int j) {
         return Int3{i, -2 * i, j};
       },
       l_odd},
      {25, true, zone_hhl, l_odd},
      {26, true, zone_hkk, h_odd},
      {27, true, zone_hkh, k_odd},
      {28, tc, zone_hhl, l_odd},
      {29, tc, zone_hhl, [](const Int3& h) { return not_multiple(2 * h[0] + h[2], 4); }},
      {30, tc, zone_h_mh_l, l_odd},
      {31, tc, zone_h_mh_l, [](const Int3& h) { return not_multiple(2 * h[0] + h[2], 4); }},
      {32, s.cubic, zone_hkk, h_odd},
      {33, s.cubic, zone_hkk, [](const Int3& h) { return not_multiple(h[0] + 2 * h[1], 4); }},
      {34, s.cubic, zone_hk_mk, h_odd},
      {35, s.cubic, zone_hk_mk, [](const Int3& h) { return not_multiple(h[0] + 2 * h[1], 4); }},
      {36, s.cubic, zone_hkh, k_odd},
      {37, s.cubic, zone_hkh, [](const Int3& h) { return not_multiple(2 * h[0] + h[1], 4); }},
      {38, s.cubic, zone_mh_kh, k_odd},
      {39, s.cubic, zone_mh_kh, [](const Int3& h) { return not_multiple(2 * h[2] + h[1], 4); }}};
  std::vector<int> held;
  for (const Row& r : rows)
    if (r.tested && holds_2(group, r.zone, r.forbidden)) held.push_back(r.number);
  return held;
}

std::vector<int> Detail::Serial_Rows(const SpaceGroup_Record& group) {
  const Systems s = systems_of(group);
  const bool motc = s.monoclinic || s.orthorhombic || s.tetragonal || s.cubic;
  const bool moc = s.monoclinic || s.orthorhombic || s.cubic;
  const bool tc = s.tetragonal || s.cubic;
  auto odd_n = [](int n) { return odd(n); };
  auto not4 = [](int n) { return not_multiple(n, 4); };
  auto not3 = [](int n) { return not_multiple(n, 3); };
  auto not6 = [](int n) { return not_multiple(n, 6); };
  struct Row {
    std::vector<int> numbers;  // printed together
    bool tested;
    int axis;
    std::function<bool(int)> forbidden;
  };
  const Row rows[] = {{{40}, motc, 0, odd_n},
                      {{41}, s.cubic, 0, odd_n},
                      {{42, 43}, s.cubic, 0, not4},
                      {{44}, motc, 1, odd_n},
                      {{45}, s.cubic, 1, odd_n},
                      {{46, 47}, s.cubic, 1, not4},
                      {{48}, moc, 2, odd_n},
                      {{49}, tc, 2, odd_n},
                      {{50, 51}, tc, 2, not4},
                      {{52}, s.hexagonal_family, 2, odd_n},
                      {{53, 54}, s.hexagonal_family, 2, not3},
                      {{55, 56}, s.hexagonal_family && s.six_over_m, 2, not3},
                      {{57, 58}, s.hexagonal_family && s.six_over_m, 2, not6}};
  std::vector<int> held;
  for (const Row& r : rows)
    if (r.tested && holds_1(group, r.axis, r.forbidden))
      held.insert(held.end(), r.numbers.begin(), r.numbers.end());
  std::sort(held.begin(), held.end());
  return held;
}

bool Write_Integral_Conditions(const SpaceGroup_Record& group, std::optional<int> unit) {
  Fill_Condition_Texts();
  const std::vector<int> rows = Detail::Integral_Rows(group);
  if (unit) Detail::Write_Lines(Detail::Block_Lines(Detail::Block::Integral, rows), *unit);
  return !rows.empty();
}

void Write_Zonal_Conditions(const SpaceGroup_Record& group, std::optional<int> unit) {
  Fill_Condition_Texts();
  const std::vector<int> rows = Detail::Zonal_Rows(group);
  if (unit) Detail::Write_Lines(Detail::Block_Lines(Detail::Block::Zonal, rows), *unit);
}

void Write_Serial_Conditions(const SpaceGroup_Record& group, std::optional<int> unit) {
  Fill_Condition_Texts();
  const std::vector<int> rows = Detail::Serial_Rows(group);
  if (unit) Detail::Write_Lines(Detail::Block_Lines(Detail::Block::Serial, rows), *unit);
}

void Write_Reflection_Conditions(const SpaceGroup_Record& group, std::optional<int> unit) {
  Fill_Condition_Texts();
  Write_Integral_Conditions(group, unit);
  Write_Zonal_Conditions(group, unit);
  Write_Serial_Conditions(group, unit);
}

// The text wrote the blocks to a scratch file in the working directory
// and read them back; the lines are built here in memory instead.
void Search_Extinctions(const SpaceGroup_Record& group, int& count, std::span<std::string> lines) {
  for (std::string& l : lines) l.clear();
  count = 0;
  Fill_Condition_Texts();
  using Detail::Block;
  const std::vector<std::string> blocks[] = {
      Detail::Block_Lines(Block::Integral, Detail::Integral_Rows(group)),
      Detail::Block_Lines(Block::Zonal, Detail::Zonal_Rows(group)),
      Detail::Block_Lines(Block::Serial, Detail::Serial_Rows(group))};
  for (const auto& block : blocks) {
    for (const std::string& line : block) {
      if (static_cast<std::size_t>(count) == lines.size()) {
        Detail::Set_Error(" Search_Extinctions: more condition lines than the array holds");
        return;
      }
      lines[static_cast<std::size_t>(count++)] = std::string(trimmed(line));
    }
  }
}

}  // namespace ORBX_Hkl
