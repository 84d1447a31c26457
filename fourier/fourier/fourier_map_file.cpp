// The binary map file: writer and readers.
#include "fourier_map_file.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <vector>

#include "text_math/file_units.h"
#include "text_math/kit_text.h"

namespace Fourier_Map_File {

// Stores a density map with its header as one run of bytes and reads it back. Header, density and,
// from one peak upwards, an atom list follow each other with no marks between the fields, so
// writer and readers must agree on order, widths and types. Read_Map_Binary opens the file and
// calls the readers in turn; each goes on where the last one stopped, and the later steps depend
// on the grid and peak count found in the header. Numbers are stored as they lie in memory, hence
// the check on byte order.
static_assert(std::endian::native == std::endian::little, "the map file is little-endian");

namespace {

// A byte buffer that the header's items are appended to.
struct Bytes {
  // Holds what has not been written yet; flush empties it, so one object serves several blocks.
  std::vector<std::byte> b;
  // Gives a field of exactly width bytes: "ab" in a width of 5 is stored with three blanks behind
  // it. Read_Text strips them again, so trailing blanks of the text itself do not survive.
  void text(std::string_view s, std::size_t width) {
    const std::string t = ORBX_Kit::Padded_To_Width(ORBX_Kit::Cut_To_Width(s, width), width);
    for (char c : t) b.push_back(static_cast<std::byte>(c));
  }
  // Copies the bytes of v as they are, so T must be a plain number type. Adding items one by one
  // keeps the padding of a struct out of the file.
  template <class T>
  void value(T v) {
    std::byte raw[sizeof(T)];
    std::memcpy(raw, &v, sizeof(T));
    b.insert(b.end(), raw, raw + sizeof(T));
  }
  template <class T, std::size_t N>
  void values(const std::array<T, N>& v) {
    for (const T& x : v) value(x);
  }
  // Needed before any other routine writes to the unit, or the bytes held here would land behind
  // that routine's. The buffer is emptied even when the write fails.
  bool flush(int unit) {
    const bool ok = File_Units::Write_Bytes(unit, b) == 0;
    b.clear();
    return ok;
  }
};

// Reads through a buffer of its own, so the target keeps its old value when the read fails.
bool Read_Raw(int unit, void* to, std::size_t n) {
  std::vector<std::byte> raw(n);
  if (File_Units::Read_Bytes(unit, raw) != 0) return false;
  std::memcpy(to, raw.data(), n);
  return true;
}

template <class T>
bool Read_Value(int unit, T& v) {
  return Read_Raw(unit, &v, sizeof(T));
}

// Takes the whole array in one read; its elements lie side by side, which matches the item by item
// output of Bytes::values.
template <class T, std::size_t N>
bool Read_Values(int unit, std::array<T, N>& v) {
  return Read_Raw(unit, v.data(), sizeof(T) * N);
}

bool Read_Text(int unit, std::size_t width, std::string& s) {
  std::string raw(width, ' ');
  if (!Read_Raw(unit, raw.data(), width)) return false;
  s = std::string(ORBX_Kit::Trim_Right(raw, ORBX_Kit::Spaces_And_Nuls));
  return true;
}

// Returns false so that a reader can set its message and leave in one statement.
bool Fail(std::string& message, std::string_view text) {
  message = text;
  return false;
}

}  // namespace

bool Write_Map_File(int unit, const Map_Header& h, const ORBX_Density_Grids::Map_Values& Rho,
                    const ORBX_Atoms::Atom_Array* peaks) {
  const auto [nx, ny, nz] = h.Grid;
  // Tested before the first byte goes out. Rho may be larger than the grid; then only indices 1 to
  // nx, ny and nz are written.
  if (nx < 1 || ny < 1 || nz < 1 || Rho.nx < nx || Rho.ny < ny || Rho.nz < nz) return false;
  Bytes out;
  out.text(h.Title, Title_Width);
  out.text(h.Version, Version_Width);
  // The cell, space group and atom routines write to the unit directly, so title and version must
  // be out before them.
  if (!out.flush(unit)) return false;
  ORBX_Cell::Write_Cell_Binary(h.Cell, unit);
  ORBX_Space_Groups::Write_SpaceGroup_Binary(h.SpG, unit);
  ORBX_Atoms::Write_Atom_List_Binary(h.Atoms, unit);
  out.text(h.Input_File, Name_Width);
  out.text(h.Bin_File, Name_Width);
  out.text(h.Refl_File, Name_Width);
  out.text(h.Atoms_File, Name_Width);
  out.values(h.Refl_Columns);
  out.value(h.List_Code);
  out.values(h.Distances);
  out.value(h.F000);
  out.value(h.Scale);
  out.value(h.Fourier_Kind);
  out.value(h.S_Min);
  out.value(h.S_Max);
  out.value(h.Sigma_Cut);
  out.value(h.Peak_Count);
  out.values(h.Grid);
  out.value(h.Rho_Min);
  out.value(h.Rho_Max);
  out.values(h.Map_Lim);
  out.values(h.Map_Step);
  out.value(h.Rho_Mean);
  out.value(h.Rho_Sigma);
  if (!out.flush(unit)) return false;
  // The density, k fastest: one column of nz values per (i, j).
  std::vector<float> plane(static_cast<std::size_t>(ny) * static_cast<std::size_t>(nz));
  // One write per i keeps the buffer at ny nz values. With ny = 2 and nz = 3, Rho(i, 2, 2) lands
  // at plane[4].
  for (int i = 1; i <= nx; ++i) {
    std::size_t p = 0;
    for (int j = 1; j <= ny; ++j)
      for (int k = 1; k <= nz; ++k) plane[p++] = Rho(i, j, k);
    if (File_Units::Write_Bytes(unit, std::as_bytes(std::span<const float>(plane))) != 0)
      return false;
  }
  // The reader goes by Peak_Count alone, so a caller with a count of 1 or more must pass the list
  // as well.
  if (h.Peak_Count >= 1 && peaks) ORBX_Atoms::Write_Atom_List_Binary(*peaks, unit);
  // Lets a failure that shows up only when buffered output is flushed still turn the result to
  // false.
  return File_Units::Flush(unit) == 0;
}

// Expects the unit at the start of the file and leaves it at the first density value. After a
// failure h holds the fields read up to that point.
bool Read_Map_Header(int unit, Map_Header& h, std::string& message) {
  message.clear();
  if (!Read_Text(unit, Title_Width, h.Title))
    return Fail(message, "Error reading the binary file...(Title)");
  if (!Read_Text(unit, Version_Width, h.Version))
    return Fail(message, "Version of Fourier-GHarmesk NOT FOUND in the binary file");
  bool ok = true;
  ORBX_Cell::Read_Cell_Binary(h.Cell, unit, ok);
  if (!ok) return Fail(message, "Error reading the binary file...(Cell...)");
  ORBX_Space_Groups::Read_SpaceGroup_Binary(h.SpG, unit, ok);
  if (!ok) return Fail(message, "Error reading the binary file...(Symmetry...)");
  ORBX_Atoms::Read_Atom_List_Binary(h.Atoms, unit, ok);
  if (!ok) return Fail(message, "Error reading the binary file...(Number of Atoms ...)");
  // The || chain runs from left to right and stops at the first failure, so its order is the order
  // of the fields in the file and must follow Write_Map_File.
  if (!Read_Text(unit, Name_Width, h.Input_File) || !Read_Text(unit, Name_Width, h.Bin_File) ||
      !Read_Text(unit, Name_Width, h.Refl_File) || !Read_Text(unit, Name_Width, h.Atoms_File) ||
      !Read_Values(unit, h.Refl_Columns) || !Read_Value(unit, h.List_Code) ||
      !Read_Values(unit, h.Distances))
    return Fail(message, "Error reading the binary file...(Files...)");
  if (!Read_Value(unit, h.F000) || !Read_Value(unit, h.Scale) || !Read_Value(unit, h.Fourier_Kind) ||
      !Read_Value(unit, h.S_Min) || !Read_Value(unit, h.S_Max) || !Read_Value(unit, h.Sigma_Cut) ||
      !Read_Value(unit, h.Peak_Count))
    return Fail(message, "Error reading the binary file...(Variables...)");
  if (!Read_Values(unit, h.Grid) || !Read_Value(unit, h.Rho_Min) || !Read_Value(unit, h.Rho_Max) ||
      !Read_Values(unit, h.Map_Lim) || !Read_Values(unit, h.Map_Step))
    return Fail(message, "Error reading the binary file...(Grid size of FFT...)");
  if (!Read_Value(unit, h.Rho_Mean) || !Read_Value(unit, h.Rho_Sigma)) return Fail(message, "");
  return true;
}

bool Read_Map_Density(int unit, const Map_Header& h, ORBX_Density_Grids::Map_Values& Rho,
                      std::string& message) {
  message.clear();
  const auto [nx, ny, nz] = h.Grid;
  const char* text = "Error reading the binary file...(Density Map...)";
  // At most 2^30 points, or 4 GiB of floats. The product nx ny is tested first, which keeps the
  // triple product within 64 bits: it is then at most 2^30 times an int. Extents of 65536 by 65536
  // give 2^32 and are refused at once.
  constexpr std::uint64_t Most_Points = std::uint64_t{1} << 30;
  if (nx < 1 || ny < 1 || nz < 1 ||
      static_cast<std::uint64_t>(nx) * static_cast<std::uint64_t>(ny) > Most_Points ||
      static_cast<std::uint64_t>(nx) * static_cast<std::uint64_t>(ny) *
              static_cast<std::uint64_t>(nz) >
          Most_Points)
    return Fail(message, text);
  // A block larger than the whole file cannot be read: refused before the
  // map is allocated for it.
  std::error_code ec;
  // A grid of 128 x 128 x 128 needs 8388608 bytes, for example. When the size cannot be found the
  // test is skipped, and a short file then fails in the reads below.
  const auto file_size = std::filesystem::file_size(File_Units::Unit_File_Name(unit), ec);
  if (!ec && static_cast<std::uint64_t>(nx) * static_cast<std::uint64_t>(ny) *
                     static_cast<std::uint64_t>(nz) * sizeof(float) >
                 file_size)
    return Fail(message, text);
  // Rho is replaced only once the extents have passed; a read that fails later leaves it partly
  // filled.
  Rho = ORBX_Density_Grids::Map_Values(nx, ny, nz);
  std::vector<float> plane(static_cast<std::size_t>(ny) * static_cast<std::size_t>(nz));
  for (int i = 1; i <= nx; ++i) {
    if (!Read_Raw(unit, plane.data(), plane.size() * sizeof(float))) return Fail(message, text);
    std::size_t p = 0;
    // The same index order as in Write_Map_File, k fastest; both loops have to change together.
    for (int j = 1; j <= ny; ++j)
      for (int k = 1; k <= nz; ++k) Rho(i, j, k) = plane[p++];
  }
  return true;
}

// The unit must stand right behind the density, so the density is read first.
bool Read_Map_Peaks(int unit, ORBX_Atoms::Atom_Array& peaks, std::string& message) {
  message.clear();
  bool ok = true;
  ORBX_Atoms::Read_Atom_List_Binary(peaks, unit, ok);
  if (!ok) return Fail(message, "Error reading the binary file...( Peaks data...)");
  return true;
}

bool Read_Map_Binary(std::string_view file_name, Binary_Map& map, std::string& message) {
  // The search starts above the units 21 to 27 that a run uses for its own files.
  const int unit = File_Units::Free_Unit(30, 499);
  File_Units::Open_Options o;
  o.status = File_Units::Status::Old;
  o.action = File_Units::Action::Read;
  o.form = File_Units::Form::Unformatted;
  o.access = File_Units::Access::Stream;
  if (unit < 0 || File_Units::Open(unit, ORBX_Kit::Trim(file_name), o) != 0) {
    message = "Error opening the binary file";
    return false;
  }
  // The density is tried only after a good header, since its extents come from there; the message
  // is that of the stage that failed.
  bool ok = Read_Map_Header(unit, map.Header, message) &&
            Read_Map_Density(unit, map.Header, map.Rho, message);
  // Without peaks in the file map.Peaks is left as the caller had it.
  if (ok && map.Header.Peak_Count >= 1) ok = Read_Map_Peaks(unit, map.Peaks, message);
  File_Units::Close(unit);
  return ok;
}

// Splits off the first word and returns it with the rest; empty text gives two empty strings.
// Double quotes let a word contain blanks: "my map.bin" 2 gives my map.bin, and a rest whose
// leading blank the next call trims.
std::pair<std::string, std::string> Cut_Word(std::string_view text) {
  text = ORBX_Kit::Trim_Left(text);
  if (text.empty()) return {};
  if (text[0] == '"') {
    const std::size_t close = text.find('"', 1);
    if (close != std::string_view::npos)
      return {std::string(text.substr(1, close - 1)), std::string(text.substr(close + 1))};
  }
  // Also reached when a quote is never closed; the quote then stays part of the word, which ends
  // at the first blank.
  const std::size_t blank = text.find(' ');
  if (blank == std::string_view::npos) return {std::string(text), {}};
  return {std::string(text.substr(0, blank)), std::string(text.substr(blank + 1))};
}


}  // namespace Fourier_Map_File
