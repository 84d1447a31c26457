// The atom-cluster file of GHarmesk's iso-surface view, for a map of two
// atoms in P 63.
#include "fourier/gharmesk/isosurface.h"
#include "fuzz_support.h"
#include "symmetry/orbx_space_groups.h"

// Reads the input's lines as a cluster file into a copy of a session that is built once, with its
// cell, space group and two atoms, then checks the links that come out. Each call works on its own
// copy of that base.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static GHarmesk::GHarmesk_Session base = [] {
    GHarmesk::GHarmesk_Session s;
    ORBX_Cell::Build_Cell_Metrics({6, 6, 7}, {90, 90, 120}, s.Input.Cell, "A");
    ORBX_Space_Groups::Set_SpaceGroup("P 63", s.Input.SpG);
    ORBX_Atoms::Allocate_Atom_List(2, s.Input.Atoms);
    s.Input.Atoms.atom[1].x = {0.3f, 0.1f, 0.2f};
    return s;
  }();
  std::vector<std::string> lines;
  for (std::string_view l : Fuzz_Support::Lines(Fuzz_Support::As_Text(data, size))) lines.emplace_back(l);
  GHarmesk::GHarmesk_Session s = base;
  std::vector<std::string> warnings;
  GHarmesk::Read_Cluster_Lines(lines, "c.enl", s, warnings);
  // Neighbours count from 1, so with three links 1 to 3 pass, while 0 or 4 traps.
  for (const auto& e : s.Iso.Cluster_Links)
    for (int k : e.Neighbours)
      if (k < 1 || k > static_cast<int>(s.Iso.Cluster_Links.size())) __builtin_trap();
  return 0;
}
