// Test support of the symmetry area: the reader of the reference data.
#include "symmetry/tests/support/group_reference.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace Symmetry_Test_Support {

namespace {

// Loads three text files of reference data found under ORBX_TEST_DATA_DIR. An accessor fills a
// function-local static on its first call and hands out a const reference, so later calls cost no
// reading. A file that cannot be opened records a test failure and gives an empty container. In
// the group tables the order of lines matters: an H line selects the group, and the S line must
// come before the C line, which combines the operators with the centring vectors.
std::string Data_Path(const std::string& name) {
  return std::string(ORBX_TEST_DATA_DIR) + "/tests/data/" + name;
}

}  // namespace

const Group_Tables_Reference& Group_Tables_Reference_Data() {
  static const Group_Tables_Reference ref = [] {
    Group_Tables_Reference r;
    std::ifstream in(Data_Path("group_tables_reference.txt"));
    EXPECT_TRUE(in.good()) << "reference data missing";
    std::string line;
    Reference_Group* current = nullptr;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream ls(line.substr(2));
      if (line[0] == 'H') {
        Reference_Group g;
        ls >> g.number >> g.order >> g.centrings;
        // The Hall symbol holds blanks, so it is cut from the line after the bar and not read with
        // >>, which would stop at the first blank.
        const std::string hall = line.substr(line.find("| ") + 2);
        // The pointer stays valid while more groups are added, since a std::map does not move its
        // elements.
        current = &(r.groups[hall] = g);
      } else if (line[0] == 'S') {
        std::string t;
        while (ls >> t) current->sym_ops.push_back(Reduced(Op_Of(t)));
      } else if (line[0] == 'C') {
        std::string t;
        while (ls >> t) {
          std::array<int, 3> c{};
          std::sscanf(t.c_str(), "%d,%d,%d", &c[0], &c[1], &c[2]);
          current->centres.push_back(c);
        }
        // One operation for each pair of operator and centring vector: 4 operators and 2 vectors
        // give 8 entries, if none coincide modulo the lattice.
        for (const Op& s : current->sym_ops)
          for (const auto& c : current->centres) {
            Op o = s;
            for (int i = 0; i < 3; ++i) o.t[i] += c[i];
            current->all.insert(Reduced(o));
          }
      } else if (line[0] == 'W') {
        int pos = 0;
        ls >> pos;
        std::vector<int> sizes;
        std::string tok;
        while (ls >> tok && tok != "|") sizes.push_back(std::stoi(tok));
        r.wyckoff[pos] = sizes;
      } else if (line[0] == 'Z') {
        int n = 0;
        std::string s;
        ls >> n >> s;
        r.schoenflies[n] = s;
      }
    }
    return r;
  }();
  return ref;
}

const std::map<std::string, Reference_Classes>& Space_Group_Reference_Data() {
  static const std::map<std::string, Reference_Classes> ref = [] {
    std::map<std::string, Reference_Classes> r;
    std::ifstream in(Data_Path("space_group_reference.txt"));
    EXPECT_TRUE(in.good()) << "reference data missing";
    for (std::string line; std::getline(in, line);) {
      if (line.empty() || line[0] == '#') continue;
      std::vector<std::string> f(1);
      // The comma expression gives both branches the type std::string&, as the conditional
      // operator needs.
      for (char c : line) c == ';' ? f.emplace_back() : (f.back() += c, f.back());
      EXPECT_EQ(f.size(), 5u) << line;
      // EXPECT_EQ does not stop the loop, so this keeps the indices up to f[4] within bounds.
      if (f.size() != 5) continue;
      Reference_Classes& x = r[f[0]];
      x.centro = std::stoi(f[1]);
      x.pg = f[2];
      x.laue = f[3];
      x.system = f[4];
    }
    return r;
  }();
  return ref;
}

const std::vector<Symbol_Form>& Symbol_Form_Reference_Data() {
  static const std::vector<Symbol_Form> ref = [] {
    std::vector<Symbol_Form> r;
    std::ifstream in(Data_Path("space_group_symbol_forms.txt"));
    EXPECT_TRUE(in.good()) << "reference data missing";
    for (std::string line; std::getline(in, line);) {
      if (line.empty() || line[0] == '#') continue;
      // "F <row> | <form> | <gemmi> | <cctbx>"; forms and Hall symbols hold
      // blanks, never " | ".
      std::vector<std::string> f;
      // Starts at 2 to pass the tag letter and its blank; the step of 3 below is the length of " |
      // ".
      for (std::size_t a = 2;;) {
        const std::size_t b = line.find(" | ", a);
        f.push_back(line.substr(a, b == std::string::npos ? std::string::npos : b - a));
        if (b == std::string::npos) break;
        a = b + 3;
      }
      EXPECT_EQ(f.size(), 4u) << line;
      if (f.size() != 4) continue;
      r.push_back({std::stoi(f[0]), f[1], f[2], f[3]});
    }
    return r;
  }();
  return ref;
}

}  // namespace Symmetry_Test_Support
