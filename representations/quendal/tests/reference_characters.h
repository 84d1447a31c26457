// The characters of the irreps of G_k that an independent construction
// gives (numpy, on gemmi's operators:
// tools/representations/little_group_characters.py), and the match of a
// set of characters with them.
#pragma once

#include <array>
#include <complex>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "representations/quendal/little_group.h"

namespace Quendal_Test {

using Cx = std::complex<double>;

struct Reference_Case {
  std::string symbol;
  Quendal::Real_Vector3 k{};
  std::vector<Quendal::Int_Matrix3> rot;
  std::vector<std::array<double, 3>> tr;
  std::vector<std::vector<Cx>> chars;
};

// The "OPS n" line and the n operators that follow it (nine rotation
// entries and three translations each) into the case; n.
inline int Read_Operators(std::istream& f, Reference_Case& c) {
  std::string word;
  int n = 0;
  f >> word >> n;
  for (int i = 0; i < n; ++i) {
    Quendal::Int_Matrix3 r{};
    std::array<double, 3> t{};
    for (auto& row : r)
      for (int& x : row) f >> x;
    for (double& x : t) f >> x;
    c.rot.push_back(r);
    c.tr.push_back(t);
  }
  return n;
}

inline std::vector<Reference_Case> Reference_Cases() {
  std::ifstream f(std::string(ORBX_TEST_DATA_DIR) + "/tests/data/little_group_characters.txt");
  std::vector<Reference_Case> cases;
  std::string line;
  while (std::getline(f, line)) {
    if (line.rfind("CASE ", 0) != 0) continue;
    Reference_Case c;
    const auto bar = line.find('|');
    c.symbol = line.substr(5, bar - 5);
    std::istringstream ks(line.substr(bar + 1));
    ks >> c.k[0] >> c.k[1] >> c.k[2];
    std::string word;
    int m = 0;
    const int n = Read_Operators(f, c);
    f >> word >> m;
    for (int j = 0; j < m; ++j) {
      std::vector<Cx> chi(static_cast<std::size_t>(n));
      for (Cx& z : chi) {
        double re = 0, im = 0;
        f >> re >> im;
        z = Cx(re, im);
      }
      c.chars.push_back(chi);
    }
    cases.push_back(c);
  }
  return cases;
}

// Which reference irrep each set of characters chars[j][i] of the
// operators (rot[i], tr[i]) is (irrep_of[j]), once each reference operator
// is moved onto the given one by its lattice translation; false, with `why`
// naming the first irrep or operator that has no match, when they are not
// the reference's in some order.
inline bool Match_Characters(const Reference_Case& ref, const std::vector<Quendal::Int_Matrix3>& rot,
                             const std::vector<Quendal::Real_Vector3>& tr,
                             const std::vector<std::vector<Cx>>& chars, double tolerance,
                             std::vector<std::size_t>& irrep_of, std::string& why) {
  const std::size_t n = rot.size();
  std::vector<Cx> shift(n);
  std::vector<std::size_t> match(n, ref.rot.size());
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t q = 0; q < ref.rot.size(); ++q)
      if (ref.rot[q] == rot[i]) match[i] = q;
    if (match[i] == ref.rot.size()) {
      why = "operator " + std::to_string(i + 1) + " is not in the reference's G_k";
      return false;
    }
    double kl = 0;
    for (std::size_t a = 0; a < 3; ++a) kl += ref.k[a] * (tr[i][a] - ref.tr[match[i]][a]);
    shift[i] = std::polar(1.0, 2.0 * M_PI * kl);
  }
  if (chars.size() != ref.chars.size()) {
    why =
        std::to_string(chars.size()) + " irreps, the reference " + std::to_string(ref.chars.size());
    return false;
  }
  std::vector<bool> used(ref.chars.size(), false);
  irrep_of.assign(chars.size(), ref.chars.size());
  for (std::size_t j = 0; j < chars.size(); ++j) {
    for (std::size_t r = 0; r < ref.chars.size() && irrep_of[j] == ref.chars.size(); ++r) {
      if (used[r]) continue;
      bool same = chars[j].size() == n;
      for (std::size_t i = 0; i < n && same; ++i)
        same = std::abs(chars[j][i] - ref.chars[r][match[i]] * shift[i]) < tolerance;
      if (same) {
        used[r] = true;
        irrep_of[j] = r;
      }
    }
    if (irrep_of[j] == ref.chars.size()) {
      why = "irrep " + std::to_string(j + 1) + " has no match among the reference characters";
      return false;
    }
  }
  return true;
}

inline bool Same_Characters(const Reference_Case& ref, const std::vector<Quendal::Int_Matrix3>& rot,
                            const std::vector<Quendal::Real_Vector3>& tr,
                            const std::vector<std::vector<Cx>>& chars, double tolerance,
                            std::string& why) {
  std::vector<std::size_t> irrep_of;
  return Match_Characters(ref, rot, tr, chars, tolerance, irrep_of, why);
}

}  // namespace Quendal_Test
