// What the structure-factor tests share: the structures of the reference
// file (tests/data/sf_library_reference.txt, made by
// tools/structure_factors/make_library_sf_reference.py) as the library's
// records, and small builders of atoms, groups and reflection lists.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <complex>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "atoms_files/orbx_atoms.h"
#include "reflections_patterns/orbx_hkl.h"
#include "symmetry/orbx_space_groups.h"

namespace SF_Test {

// ORBX_TEST_DATA_DIR must be defined by the build as a string literal naming the directory that
// contains tests/data.
inline std::string Data_Path(const std::string& name) {
  return std::string(ORBX_TEST_DATA_DIR) + "/tests/data/" + name;
}

// The kinds of reference structure factors, in the file's column order.
enum Kind { Xray_Anomalous, Xray, Xray_Gemmi, Neutron, Electron_Gemmi, Electron_Numpy, Kinds };

struct Reference_Reflection {
  ORBX_Hkl::Int3 h{};
  float s = 0.0f;
  // Indexed by Kind. Kinds stands last and so gives the size; a new kind goes before it and needs
  // one more pair of numbers on each refl line.
  std::array<std::complex<double>, Kinds> f{};
};

struct Reference_Phase {
  std::string name, symbol;
  ORBX_Atoms::Atom_Array atoms;
  std::vector<Reference_Reflection> reflections;
};

struct Atom_Spec {
  std::string symbol;
  ORBX_Atoms::Vec3 x{};
  float biso = 0.0f;
  float occ = 1.0f;
  std::array<float, 6> beta{};  // anisotropic when any is not 0
};

inline ORBX_Atoms::Atom_Array Atoms_Of(const std::vector<Atom_Spec>& specs) {
  ORBX_Atoms::Atom_Array list;
  ORBX_Atoms::Allocate_Atom_List(static_cast<int>(specs.size()), list);
  for (std::size_t j = 0; j < specs.size(); ++j) {
    ORBX_Atoms::Atom_Record& a = list.atom[j];
    // The number is the position in the list, counted from 1, so two atoms of one element get
    // different labels: O1 and O2.
    a.label = specs[j].symbol + std::to_string(j + 1);
    a.chem_symbol = specs[j].symbol.substr(0, 2);
    a.scatt_symbol = specs[j].symbol;
    a.x = specs[j].x;
    a.biso = specs[j].biso;
    a.occ = specs[j].occ;
    a.u = specs[j].beta;
    // A single nonzero beta makes the atom anisotropic. Its Biso is kept, so both factors apply if
    // both are given.
    if (std::any_of(a.u.begin(), a.u.end(), [](float v) { return v != 0.0f; })) {
      a.thermal_type = "aniso";
      a.u_type = "beta";
    }
  }
  return list;
}

inline ORBX_Space_Groups::SpaceGroup_Record Group_Of(const std::string& symbol) {
  ORBX_Space_Groups::SpaceGroup_Record g;
  ORBX_Space_Groups::Set_SpaceGroup(symbol, g);
  // A failed expectation marks the test as failed but does not stop it, so the record is still
  // returned.
  EXPECT_FALSE(ORBX_Space_Groups::Symmetry_Error) << symbol << ": " << ORBX_Space_Groups::Symmetry_Error_Message;
  return g;
}

inline ORBX_Hkl::Reflection_Array Reflections_Of(const std::vector<Reference_Reflection>& refs) {
  ORBX_Hkl::Reflection_Array list;
  ORBX_Hkl::Init_Reflection_List(list, static_cast<int>(refs.size()));
  for (std::size_t i = 0; i < refs.size(); ++i) {
    list.Ref[i].H = refs[i].h;
    list.Ref[i].S = refs[i].s;
    list.Ref[i].Mult = 1;
  }
  return list;
}

inline std::vector<Reference_Phase> Read_Reference() {
  std::vector<Reference_Phase> phases;
  std::ifstream in(Data_Path("sf_library_reference.txt"));
  EXPECT_TRUE(in.good()) << "missing sf_library_reference.txt";
  std::vector<Atom_Spec> specs;
  // Atoms are gathered in specs and become a list only when their phase ends. On the first phase
  // line there is nothing to close yet.
  const auto close = [&] {
    if (!phases.empty()) phases.back().atoms = Atoms_Of(specs);
    specs.clear();
  };
  for (std::string line; std::getline(in, line);) {
    std::istringstream w(line);
    std::string tag;
    w >> tag;
    if (tag == "phase") {
      close();
      Reference_Phase p;
      w >> p.name >> p.symbol;
      // Extraction stops at blanks, so the file writes symbols with underscores: P_21/c becomes P
      // 21/c.
      std::replace(p.symbol.begin(), p.symbol.end(), '_', ' ');
      phases.push_back(std::move(p));
    } else if (tag == "atom") {
      Atom_Spec a;
      std::string label;
      w >> label >> a.symbol >> a.x[0] >> a.x[1] >> a.x[2] >> a.biso >> a.occ;
      // Betas missing at the end of the line stay zero, which leaves the atom isotropic.
      for (float& b : a.beta) w >> b;
      specs.push_back(a);
    } else if (tag == "refl") {
      Reference_Reflection r;
      w >> r.h[0] >> r.h[1] >> r.h[2] >> r.s;
      for (auto& f : r.f) {
        double re = 0, im = 0;
        w >> re >> im;
        f = {re, im};
      }
      // Needs an earlier phase line, as back() is undefined on an empty vector.
      phases.back().reflections.push_back(r);
    }
  }
  // The last phase has no phase line after it, so its atoms are stored here.
  close();
  return phases;
}

}  // namespace SF_Test
