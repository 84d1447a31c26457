// The binary atom-list block of the map files: a 32-bit count, then 339
// little-endian bytes per atom in the field order of the atom record (the
// mark excepted).  Logicals are written with all bits set and read by their
// lowest bit.
#include <algorithm>
#include <bit>
#include <cstring>

#include "orbx_atoms_internal.h"
#include "text_math/file_units.h"

namespace ORBX_Atoms {

namespace {

// Refuses counts that no map file of the suite can hold instead of trying
// to allocate them: a damaged count must not exhaust the memory.
constexpr std::int64_t Max_Binary_Atoms = 1 << 22;

class Byte_Writer {
 public:
  std::vector<std::byte> bytes;
  void put_u32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::byte>((v >> (8 * i)) & 0xFFu));
  }
  void put(std::int32_t v) { put_u32(static_cast<std::uint32_t>(v)); }
  void put(float v) { put_u32(std::bit_cast<std::uint32_t>(v)); }
  void put(bool v) { put_u32(v ? 0xFFFFFFFFu : 0u); }
  void put(std::string_view text, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) {
      bytes.push_back(static_cast<std::byte>(i < text.size() ? text[i] : ' '));
    }
  }
  template <class T, std::size_t N>
  void put(const std::array<T, N>& a) {
    for (const T& v : a) put(v);
  }
};

// Reads fields from a source of bytes; each read reports its own success.
template <class Source>
class Byte_Reader {
 public:
  explicit Byte_Reader(Source& s) : source_(s) {}
  bool get_u32(std::uint32_t& v) {
    std::array<std::byte, 4> b{};
    if (!source_(b)) return false;
    v = 0;
    for (int i = 0; i < 4; ++i) v |= std::to_integer<std::uint32_t>(b[i]) << (8 * i);
    return true;
  }
  bool get(std::int32_t& v) {
    std::uint32_t u = 0;
    if (!get_u32(u)) return false;
    v = static_cast<std::int32_t>(u);
    return true;
  }
  bool get(float& v) {
    std::uint32_t u = 0;
    if (!get_u32(u)) return false;
    v = std::bit_cast<float>(u);
    return true;
  }
  bool get(bool& v) {
    std::uint32_t u = 0;
    if (!get_u32(u)) return false;
    v = (u & 1u) != 0;
    return true;
  }
  bool get(std::string& text, std::size_t width) {
    std::vector<std::byte> b(width);
    if (!source_(b)) return false;
    text.assign(reinterpret_cast<const char*>(b.data()), width);
    text = std::string(Internal::Trim_Right(text));
    return true;
  }
  template <class T, std::size_t N>
  bool get(std::array<T, N>& a) {
    for (T& v : a) {
      if (!get(v)) return false;
    }
    return true;
  }

 private:
  Source& source_;
};

// The fields of the block in their order, each handed to f with the width
// of a text field: the one statement of the layout for writing and reading.
template <class Atom, class F>
bool Visit_Fields(Atom& a, F&& f) {
  return f(a.label, Label_Width) && f(a.chem_symbol, Chem_Symbol_Width) &&
         f(a.scatt_symbol, Scatt_Symbol_Width) && f(a.active) && f(a.int_tag) && f(a.mult) &&
         f(a.x) && f(a.x_sigma) && f(a.x_mult) && f(a.x_code) && f(a.occ) && f(a.occ_sigma) &&
         f(a.occ_mult) && f(a.occ_code) && f(a.biso) && f(a.biso_sigma) && f(a.biso_mult) &&
         f(a.biso_code) && f(a.u_type, U_Type_Width) && f(a.thermal_type, Thermal_Type_Width) &&
         f(a.u) && f(a.u_sigma) && f(a.u_equiv) && f(a.u_mult) && f(a.u_code) && f(a.charge) &&
         f(a.moment) && f(a.indices) && f(a.n_vars) && f(a.vars) && f(a.info, Info_Width);
}

void Encode_Atom(Byte_Writer& w, const Atom_Record& a) {
  Visit_Fields(a, [&](const auto& field, auto... width) {
    w.put(field, width...);
    return true;
  });
}

template <class Source>
bool Decode_Atom(Byte_Reader<Source>& r, Atom_Record& a) {
  return Visit_Fields(a, [&](auto& field, auto... width) { return r.get(field, width...); });
}

// The list grows as its atoms arrive, so that a damaged count claims no more
// memory than the bytes that follow it hold: a 35-byte block declaring four
// million atoms took 1.8 GB when the list was allocated from the count.
// room is what the source can hold, when known (else a first reservation).
template <class Source>
void Decode_List(Byte_Reader<Source>& r, Atom_Array& atoms, bool& ok, std::size_t room) {
  ok = true;
  std::int32_t count = 0;
  if (!r.get(count)) {
    ok = false;
    return;
  }
  atoms.natoms = count;
  if (count == 0) return;
  if (count < 0 || count > Max_Binary_Atoms) {
    atoms.natoms = 0;
    ok = false;
    return;
  }
  Free_Atom_List(atoms);
  atoms.atom.reserve(std::min(static_cast<std::size_t>(count), room));
  for (std::int32_t i = 0; i < count; ++i) {
    if (!Decode_Atom(r, atoms.atom.emplace_back())) {
      atoms.natoms = i + 1;
      ok = false;
      return;
    }
  }
}

// The count and then each atom, handed to put one piece at a time.
template <class Put>
void Encode_List(const Atom_Array& atoms, Put put) {
  Byte_Writer count;
  count.put(static_cast<std::int32_t>(atoms.natoms));
  put(count.bytes);
  const int n = std::min<int>(atoms.natoms, static_cast<int>(atoms.atom.size()));
  for (int i = 0; i < n; ++i) {
    Byte_Writer w;
    Encode_Atom(w, atoms.atom[i]);
    put(w.bytes);
  }
}

}  // namespace

std::vector<std::byte> Encode_Atom_List(const Atom_Array& atoms) {
  std::vector<std::byte> bytes;
  Encode_List(atoms, [&](const std::vector<std::byte>& b) {
    bytes.insert(bytes.end(), b.begin(), b.end());
  });
  return bytes;
}

void Decode_Atom_List(std::span<const std::byte> bytes, Atom_Array& atoms, bool& ok,
                      std::size_t* used) {
  std::size_t at = 0;
  auto source = [&](std::span<std::byte> out) {
    if (bytes.size() - at < out.size()) return false;
    std::memcpy(out.data(), bytes.data() + at, out.size());
    at += out.size();
    return true;
  };
  Byte_Reader<decltype(source)> r(source);
  // The atoms that the bytes after the count can hold, and one begun.
  const std::size_t room = bytes.size() < 4 ? 0 : (bytes.size() - 4) / Atom_Binary_Size + 1;
  Decode_List(r, atoms, ok, room);
  if (used) *used = at;
}

void Write_Atom_List_Binary(const Atom_Array& atoms, int unit) {
  // one transfer for the count and one per atom
  Encode_List(atoms, [unit](const std::vector<std::byte>& b) { File_Units::Write_Bytes(unit, b); });
}

void Read_Atom_List_Binary(Atom_Array& atoms, int unit, bool& ok) {
  auto source = [unit](std::span<std::byte> out) { return File_Units::Read_Bytes(unit, out) == 0; };
  Byte_Reader<decltype(source)> r(source);
  constexpr std::size_t First_Reservation = 1024;  // a unit does not tell its size
  Decode_List(r, atoms, ok, First_Reservation);
}

}  // namespace ORBX_Atoms
