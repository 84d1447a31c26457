// The binary atom-list block of the map files: a 32-bit count, then 339
// little-endian bytes per atom in the field order of the atom record (the
// mark excepted).  Logicals are written with all bits set and read by their
// lowest bit.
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

void Encode_Atom(Byte_Writer& w, const Atom_Record& a) {
  w.put(a.label, Label_Width);
  w.put(a.chem_symbol, Chem_Symbol_Width);
  w.put(a.scatt_symbol, Scatt_Symbol_Width);
  w.put(a.active);
  w.put(a.int_tag);
  w.put(a.mult);
  w.put(a.x);
  w.put(a.x_sigma);
  w.put(a.x_mult);
  w.put(a.x_code);
  w.put(a.occ);
  w.put(a.occ_sigma);
  w.put(a.occ_mult);
  w.put(a.occ_code);
  w.put(a.biso);
  w.put(a.biso_sigma);
  w.put(a.biso_mult);
  w.put(a.biso_code);
  w.put(a.u_type, U_Type_Width);
  w.put(a.thermal_type, Thermal_Type_Width);
  w.put(a.u);
  w.put(a.u_sigma);
  w.put(a.u_equiv);
  w.put(a.u_mult);
  w.put(a.u_code);
  w.put(a.charge);
  w.put(a.moment);
  w.put(a.indices);
  w.put(a.n_vars);
  w.put(a.vars);
  w.put(a.info, Info_Width);
}

template <class Source>
bool Decode_Atom(Byte_Reader<Source>& r, Atom_Record& a) {
  return r.get(a.label, Label_Width) && r.get(a.chem_symbol, Chem_Symbol_Width) &&
         r.get(a.scatt_symbol, Scatt_Symbol_Width) && r.get(a.active) && r.get(a.int_tag) &&
         r.get(a.mult) && r.get(a.x) && r.get(a.x_sigma) && r.get(a.x_mult) && r.get(a.x_code) &&
         r.get(a.occ) && r.get(a.occ_sigma) && r.get(a.occ_mult) && r.get(a.occ_code) &&
         r.get(a.biso) && r.get(a.biso_sigma) && r.get(a.biso_mult) && r.get(a.biso_code) &&
         r.get(a.u_type, U_Type_Width) && r.get(a.thermal_type, Thermal_Type_Width) && r.get(a.u) &&
         r.get(a.u_sigma) && r.get(a.u_equiv) && r.get(a.u_mult) && r.get(a.u_code) &&
         r.get(a.charge) && r.get(a.moment) && r.get(a.indices) && r.get(a.n_vars) &&
         r.get(a.vars) && r.get(a.info, Info_Width);
}

template <class Source>
void Decode_List(Byte_Reader<Source>& r, Atom_Array& atoms, bool& ok) {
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
  Allocate_Atom_List(count, atoms);
  if (atoms.natoms == 0) {
    ok = false;
    return;
  }
  for (Atom_Record& a : atoms.atom) {
    if (!Decode_Atom(r, a)) {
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
  Decode_List(r, atoms, ok);
  if (used) *used = at;
}

void Write_Atom_List_Binary(const Atom_Array& atoms, int unit) {
  // one transfer for the count and one per atom
  Encode_List(atoms, [unit](const std::vector<std::byte>& b) { File_Units::Write_Bytes(unit, b); });
}

void Read_Atom_List_Binary(Atom_Array& atoms, int unit, bool& ok) {
  auto source = [unit](std::span<std::byte> out) { return File_Units::Read_Bytes(unit, out) == 0; };
  Byte_Reader<decltype(source)> r(source);
  Decode_List(r, atoms, ok);
}

}  // namespace ORBX_Atoms
