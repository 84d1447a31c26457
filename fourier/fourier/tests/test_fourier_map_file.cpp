// The binary map file: Fourier's map decoded by Python's struct module
// beside our readers, every header value written and read back, and files
// cut inside each block.
#include <cmath>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "fourier/fourier/fourier_map_file.h"
#include "fourier/fourier/tests/fourier_test_support.h"
#include "os/os.h"
#include "text_math/file_units.h"

namespace {

using namespace Fourier_Test;

// The lines of map_layout.py for a file, by their first word (offsets by block).
struct Layout {
  // Byte position from the start of the file, keyed by the block name the script prints: "offset
  // version 80" becomes offsets["version"] = 80.
  std::map<std::string, long> offsets;
  // The rest of a line after its first word. A word that comes twice keeps its last line.
  std::map<std::string, std::string> items;
  // The lines that follow an "atoms" or "peaks" count, kept whole and not entered in items.
  std::vector<std::string> atom_lines, peak_lines;
};

// Runs the script on the file, with its output in layout.txt of dir, and sorts the lines by their
// first word. A failed script is only recorded here, as a function that returns a value cannot use
// ASSERT; the callers' at() then throws on the missing word.
Layout Decode(const fs::path& file, const fs::path& dir) {
  const fs::path out = dir / "layout.txt";
  EXPECT_EQ(OS::Run_Program_To_File({"/usr/bin/python3",
                                     (fs::path(ORBX_TEST_DATA_DIR) / "tests" / "map_layout.py").string(),
                                     file.string()},
                                    out.string()),
            0);
  Layout l;
  std::vector<std::string>* list = nullptr;
  int left = 0;
  for (const std::string& line : Lines(Read_File(out))) {
    std::istringstream w(line);
    std::string tag;
    w >> tag;
    // Counted lines come before any look at the tag, because an atom's label stands first in them
    // and must not be taken for a keyword. The list pointer is set whenever left is above zero,
    // since both are set together below.
    if (left > 0) {
      list->push_back(line);
      --left;
      continue;
    }
    if (tag == "offset") {
      std::string block;
      long at = 0;
      w >> block >> at;
      l.offsets[block] = at;
      continue;
    }
    // The extra one skips the blank after the word, so "version 04.06" gives "04.06"; a line of
    // the word alone gives an empty text.
    l.items[tag] = line.size() > tag.size() ? line.substr(tag.size() + 1) : "";
    if (tag == "atoms" || tag == "peaks") {
      list = tag == "atoms" ? &l.atom_lines : &l.peak_lines;
      // A count of zero leaves left at zero, and the next line is read as a keyword again.
      left = std::stoi(l.items[tag]);
    }
  }
  return l;
}

// The tests lean on these numbers: two atoms and Scan 2 for the two peaks, and a 64-point grid
// that holds each point of the 32-point reference grid.
const std::string NaCl_Map_Control =
    " Title NaCl map\n Cell 5.6402 5.6402 5.6402 90 90 90\n Spgr F m -3 m\n"
    " Atom Na1 0 0 0\n Atom Cl1 0.5 0.5 0.5\n Fourier fcalc\n Grid 64 64 64\n F000 112\n"
    " File fou nacl.fou\n Form h k l fo fc ph a b\n File bin\n Scan 2\n End\n";

// Makes the map in dir and returns its path. The directory must not hold nacl.fou yet, as
// copy_file throws on an existing target. A failed run is recorded but does not stop the caller.
fs::path NaCl_Map(const fs::path& dir) {
  fs::copy_file(Data_Dir() / "nacl.fou", dir / "nacl.fou");
  Write_File(dir / "nacl.inp", NaCl_Map_Control);
  EXPECT_EQ(Run_Fourier(dir, {"nacl"}), 0) << Read_File(dir / "nacl.fout");
  return dir / "nacl.bin";
}

TEST(Binary_Map, FouriersFileDecodedByStructAndByTheReaders) {
  const fs::path dir = Scratch_Dir();
  const fs::path bin = NaCl_Map(dir);
  const Layout l = Decode(bin, dir);
  EXPECT_EQ(l.offsets.at("title"), 0);
  EXPECT_EQ(l.offsets.at("version"), 80);
  EXPECT_EQ(l.offsets.at("cell"), 85);
  EXPECT_EQ(l.offsets.at("group"), 382);
  // 4 bytes ahead of the list and 339 for each of the two atoms, 682 in all; the peaks block has
  // the same shape.
  EXPECT_EQ(l.offsets.at("files") - l.offsets.at("atoms"), 4 + 2 * 339);
  // 64 x 64 x 64 values of 4 bytes: 262144 x 4 = 1048576, so nothing stands between the values and
  // the peaks.
  EXPECT_EQ(l.offsets.at("peaks") - l.offsets.at("density"), 1048576);
  EXPECT_EQ(l.items.at("version"), "04.06");
  // The control file writes "NaCl map"; the title comes back in lower case.
  EXPECT_EQ(l.items.at("title"), "nacl map");
  EXPECT_EQ(l.items.at("group"), "225 F m -3 m|192");
  EXPECT_EQ(l.items.at("grid"), "64 64 64");
  // Fatal, because the loop over the peaks below indexes both lines.
  ASSERT_EQ(l.peak_lines.size(), 2u);
  EXPECT_EQ(std::stol(l.items.at("size")), l.offsets.at("peaks") + 4 + 2 * 339);

  Fourier_Map_File::Binary_Map map;
  std::string message;
  ASSERT_TRUE(Fourier_Map_File::Read_Map_Binary(bin.string(), map, message)) << message;
  EXPECT_EQ(map.Header.Title, "nacl map");
  EXPECT_EQ(map.Header.Grid, (std::array<int, 3>{64, 64, 64}));
  // The first 256 bytes of the density: rho(1, 1, 1..64).
  std::istringstream column(l.items.at("column"));
  for (int k = 1; k <= 64; ++k) {
    float v = 0;
    column >> v;
    // The script's value has been through decimal text, so the comparison allows the few
    // last-place units of EXPECT_FLOAT_EQ.
    EXPECT_FLOAT_EQ(map.Rho(1, 1, k), v) << k;
  }
  std::istringstream stats(l.items.at("stats"));
  float lo, hi, mean, sigma;
  stats >> lo >> hi >> mean >> sigma;
  EXPECT_FLOAT_EQ(map.Header.Rho_Min, lo);
  EXPECT_FLOAT_EQ(map.Header.Rho_Max, hi);
  EXPECT_FLOAT_EQ(map.Header.Rho_Mean, mean);
  EXPECT_FLOAT_EQ(map.Header.Rho_Sigma, sigma);
  // The peak list: the two atoms, each claimed by a peak.
  ASSERT_EQ(map.Peaks.natoms, 2);
  for (int p = 0; p < 2; ++p) {
    std::istringstream w(l.peak_lines[static_cast<std::size_t>(p)]);
    std::string label, symbol;
    w >> label >> symbol;
    EXPECT_EQ(map.Peaks.atom[static_cast<std::size_t>(p)].label, label);
    // The symbol field holds the claiming peak's number.
    std::string mine = map.Peaks.atom[static_cast<std::size_t>(p)].chem_symbol;
    // The field is padded on the left, while reading the script's line with >> dropped its blanks.
    // In a field of blanks find_first_not_of gives npos, erase empties the text, and the
    // comparison fails without throwing.
    mine.erase(0, mine.find_first_not_of(' '));
    EXPECT_EQ(mine, symbol);
    // Either peak may claim either atom, so the number is held to the two possible ones and not to
    // an order.
    EXPECT_TRUE(symbol == "1" || symbol == "2");
  }
  EXPECT_TRUE(map.Peaks.atom[0].label == "Na1" || map.Peaks.atom[0].label == "Cl1");
  // The values at the reference points of the 32-point grid (every second
  // point of this one): numpy's sum of the same coefficients.
  std::istringstream ref(Read_File(Data_Dir() / "nacl.ref"));
  std::string line;
  bool in_fcal = false;
  double range = 0;
  int checked = 0;
  while (std::getline(ref, line)) {
    // A "kind" line opens the points of one synthesis. Its first two numbers are the minimum and
    // maximum, whose difference scales the tolerance below.
    if (line.rfind("kind", 0) == 0) {
      std::istringstream w(line);
      std::string tag, kind;
      double a, b;
      w >> tag >> kind >> a >> b;
      in_fcal = kind == "fcal";
      range = b - a;
      continue;
    }
    if (!in_fcal) continue;
    std::istringstream w(line);
    int i, j, k;
    double v;
    w >> i >> j >> k >> v;
    // Both grids count from 1, so point i of 32 lies at (i - 1) / 32 and is point 2i - 1 of 64.
    // For i = 17 that is point 33: 16 / 32 = 32 / 64 = 0.5.
    EXPECT_NEAR(map.Rho(2 * i - 1, 2 * j - 1, 2 * k - 1), v, 1e-4 * range);
    ++checked;
  }
  // Without this count a reference file with no "fcal" points would let the loop pass with nothing
  // compared.
  EXPECT_EQ(checked, 64);
}

// The group block of the map written by a run: the texts that the group's
// symbol never sets (a Hall symbol of no tabulated setting gives no H-M
// symbol and no setting note, an H-M symbol of none no Hall symbol) are NUL
// bytes; a setting note that is blank is blanks.
TEST(Binary_Map, GroupTextsTheSymbolNeverSetsAreNulBytes) {
  struct Case {
    const char* spgr;
    std::size_t offset, width;  // in the group block
    char fill;
  } cases[] = {
      {"P 2 (1 0 0)", 4, 20, '\0'},     // H-M symbol
      {"P 2 (1 0 0)", 62, 5, '\0'},     // setting note
      {"P 2/m 2/m 2/m", 24, 16, '\0'},  // Hall symbol
      {"P 2/m 2/m 2/m", 62, 5, '\0'},
      {"P m m m", 62, 5, ' '},  // a blank note
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.spgr) + " at " + std::to_string(c.offset));
    // The case's index in the array, which needs c to be a reference. Each case gets its own
    // directory, so that copy_file meets no earlier nacl.fou.
    const fs::path dir = Scratch_Dir() / std::to_string(&c - cases);
    fs::create_directories(dir);
    fs::copy_file(Data_Dir() / "nacl.fou", dir / "nacl.fou");
    Write_File(dir / "nacl.inp",
               " Title group texts\n Cell 5.6402 5.6402 5.6402 90 90 90\n Spgr " +
                   std::string(c.spgr) +
                   "\n Atom Na1 0 0 0\n Fourier fcalc\n Grid 8 8 8\n F000 112\n"
                   " File fou nacl.fou\n Form h k l fo fc ph a b\n File bin\n End\n");
    ASSERT_EQ(Run_Fourier(dir, {"nacl"}), 0) << Read_File(dir / "nacl.fout");
    const std::string bytes = Read_File(dir / "nacl.bin");
    // The offset that the script's layout gives for the group block in the test above.
    const std::size_t group = 382;
    // substr throws when its start lies beyond the end, so a short file is stopped here first.
    ASSERT_GE(bytes.size(), group + c.offset + c.width);
    // The expected text is built by length, since a literal of NUL bytes would end at the first
    // one.
    EXPECT_EQ(bytes.substr(group + c.offset, c.width), std::string(c.width, c.fill));
  }
}

TEST(Binary_Map, AFileCutInsideABlockGivesThatBlocksMessage) {
  const fs::path dir = Scratch_Dir();
  const fs::path bin = NaCl_Map(dir);
  const Layout l = Decode(bin, dir);
  const std::string bytes = Read_File(bin);
  struct Cut {
    long at;
    const char* message;
  };
  // The first three cuts fall in the title (0 to 79), the version (80 to 84) and the cell (85 to
  // 381). The later ones are counted from the offsets of this very file. The cut 60 bytes past the
  // start of the grid block fails the read too, but with an empty message.
  const std::vector<Cut> cuts = {
      {40, "Error reading the binary file...(Title)"},
      {83, "Version of Fourier-GHarmesk NOT FOUND in the binary file"},
      {200, "Error reading the binary file...(Cell...)"},
      {l.offsets.at("group") + 300, "Error reading the binary file...(Symmetry...)"},
      {l.offsets.at("atoms") + 200, "Error reading the binary file...(Number of Atoms ...)"},
      {l.offsets.at("files") + 400, "Error reading the binary file...(Files...)"},
      {l.offsets.at("variables") + 10, "Error reading the binary file...(Variables...)"},
      {l.offsets.at("grid") + 20, "Error reading the binary file...(Grid size of FFT...)"},
      {l.offsets.at("grid") + 60, ""},
      {l.offsets.at("density") + 5000, "Error reading the binary file...(Density Map...)"},
      {l.offsets.at("peaks") + 100, "Error reading the binary file...( Peaks data...)"}};
  for (const Cut& c : cuts) {
    Write_File(dir / "cut.bin", bytes.substr(0, static_cast<std::size_t>(c.at)));
    Fourier_Map_File::Binary_Map map;
    // Preset so that the case with an empty message shows that the reader cleared the text itself.
    std::string message = "unset";
    EXPECT_FALSE(Fourier_Map_File::Read_Map_Binary((dir / "cut.bin").string(), map, message)) << c.at;
    EXPECT_EQ(message, c.message) << c.at;
  }
  Fourier_Map_File::Binary_Map map;
  std::string message;
  EXPECT_FALSE(Fourier_Map_File::Read_Map_Binary((dir / "none.bin").string(), map, message));
  EXPECT_EQ(message, "Error opening the binary file");
}

// Writes a header and a density straight through the map writer, without a run of the program.
// Neighbouring values of one type differ, so that two fields swapped on the way would show.
TEST(Binary_Map, EveryHeaderValueComesBack) {
  const fs::path dir = Scratch_Dir();
  Fourier_Map_File::Map_Header h;
  h.Title = "a title";
  h.Version = "99.01";  // another tag reads the same
  ORBX_Cell::Build_Cell_Metrics({7.5f, 9.2f, 8.1f}, {90.0f, 104.6f, 90.0f}, h.Cell);
  ORBX_Space_Groups::Set_SpaceGroup("P 1 21/c 1", h.SpG);
  ORBX_Atoms::Allocate_Atom_List(1, h.Atoms);
  h.Atoms.atom[0].label = "C1";
  h.Atoms.atom[0].x = {0.1f, 0.2f, 0.3f};
  h.Input_File = "in.inp";
  h.Bin_File = "map.bin";
  // The blanks show that a file name is not cut at its first one.
  h.Refl_File = "data with blank.fou";
  h.Atoms_File = "atoms.atm";
  h.Refl_Columns = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  h.List_Code = 3;
  h.Distances = {1.1f, 2.7f, 3.3f};
  h.F000 = 123.5f;
  h.Scale = 0.75f;
  h.Fourier_Kind = 5;
  h.S_Min = 0.05f;
  h.S_Max = 0.6f;
  h.Sigma_Cut = 2.5f;
  h.Peak_Count = 0;
  // Three different sizes, so that exchanged axes cannot go unnoticed.
  h.Grid = {2, 3, 4};
  // These statistics are deliberately not those of the density below, which runs from -3 to 8.5:
  // the header's numbers must come back as given, not computed again.
  h.Rho_Min = -1.5f;
  h.Rho_Max = 9.25f;
  h.Map_Lim = {0, 1, 0, 1, 0, 1};
  h.Map_Step = {0.5f, 1.0f / 3, 0.25f};
  h.Rho_Mean = 0.125f;
  h.Rho_Sigma = 2.0f;
  ORBX_Density_Grids::Map_Values rho(2, 3, 4);
  // The 24 values go up by 0.5 in the order they are stored in memory, so each value tells its own
  // place.
  for (std::size_t i = 0; i < rho.values.size(); ++i) rho.values[i] = static_cast<float>(i) * 0.5f - 3;
  const fs::path file = dir / "map.bin";
  ASSERT_EQ(File_Units::Write_Replacing(
                file.string(), [&](int unit) { return Fourier_Map_File::Write_Map_File(unit, h, rho, nullptr); },
                File_Units::Form::Unformatted),
            File_Units::Replace_Status::Replaced);
  Fourier_Map_File::Binary_Map map;
  std::string message;
  ASSERT_TRUE(Fourier_Map_File::Read_Map_Binary(file.string(), map, message)) << message;
  const Fourier_Map_File::Map_Header& g = map.Header;
  EXPECT_EQ(g.Title, h.Title);
  EXPECT_EQ(g.Version, h.Version);
  EXPECT_EQ(g.Cell.Cr_Orth_cel, h.Cell.Cr_Orth_cel);
  // The four general positions of P 1 21/c 1: identity, screw axis, inversion and glide.
  EXPECT_EQ(g.SpG.Multiplicity, 4);
  EXPECT_EQ(g.Atoms.natoms, 1);
  EXPECT_EQ(g.Atoms.atom[0].x, h.Atoms.atom[0].x);
  EXPECT_EQ(g.Input_File, h.Input_File);
  EXPECT_EQ(g.Bin_File, h.Bin_File);
  EXPECT_EQ(g.Refl_File, h.Refl_File);
  EXPECT_EQ(g.Atoms_File, h.Atoms_File);
  EXPECT_EQ(g.Refl_Columns, h.Refl_Columns);
  EXPECT_EQ(g.List_Code, h.List_Code);
  EXPECT_EQ(g.Distances, h.Distances);
  EXPECT_EQ(g.F000, h.F000);
  EXPECT_EQ(g.Scale, h.Scale);
  EXPECT_EQ(g.Fourier_Kind, h.Fourier_Kind);
  EXPECT_EQ(g.S_Min, h.S_Min);
  EXPECT_EQ(g.S_Max, h.S_Max);
  EXPECT_EQ(g.Sigma_Cut, h.Sigma_Cut);
  EXPECT_EQ(g.Peak_Count, 0);
  EXPECT_EQ(g.Grid, h.Grid);
  EXPECT_EQ(g.Rho_Min, h.Rho_Min);
  EXPECT_EQ(g.Rho_Max, h.Rho_Max);
  EXPECT_EQ(g.Map_Lim, h.Map_Lim);
  EXPECT_EQ(g.Map_Step, h.Map_Step);
  EXPECT_EQ(g.Rho_Mean, h.Rho_Mean);
  EXPECT_EQ(g.Rho_Sigma, h.Rho_Sigma);
  // A writer and a reader that shared the same wrong order would still agree here; the script's
  // column at the end settles the order on the file.
  EXPECT_EQ(map.Rho.values, rho.values);
  EXPECT_EQ(map.Peaks.natoms, 0);
  // The file ends after the density: nothing follows without peaks.
  const Layout l = Decode(file, dir);
  EXPECT_EQ(std::stol(l.items.at("size")), l.offsets.at("peaks"));
  // In memory the first index runs fastest, so a step in k passes 2 x 3 = 6 values: places 0, 6,
  // 12 and 18 hold -3, 0, 3 and 6.
  EXPECT_EQ(l.items.at("column"), "-3 0 3 6");  // rho(1, 1, 1..4): k fastest on the file
}

}  // namespace
