// What the sources of the symmetry set-up share: the automatic-constraint
// requests of the phase being treated, read from its title and its
// COMMANDS block, and the steps that apply them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/data_model/record_declarations.h"

namespace Run_Setup::Symmetry_Detail {

inline constexpr int Max_Labels = 48;
inline constexpr std::size_t Label_Width = 6;
inline constexpr int Max_Fixed_Types = 10;
inline constexpr std::size_t Fixed_Type_Width = 4;
inline constexpr int Max_Same_Words = 20;
inline constexpr std::size_t Same_Word_Width = 12;

// Labels named after one key of VARY or FIX commands (at most 48).
struct Label_List {
  std::vector<std::string> labels;
  void Add(std::string_view label);
  bool Has(std::string_view label) const;
};

struct Label_Lists {
  Label_List xyz, x, y, z, b;
};

struct Constraint_Commands {
  bool vary_xyz = false;
  float xyz_multiplier = 1.0f;
  bool vary_b = false;
  float b_multiplier = 1.0f;  // only listed
  bool vary_cell = false;
  bool fix_xyz = false;
  bool fix_b = false;
  bool fix_cell = false;
  Label_Lists vary, fix;
  std::vector<std::string> fixed_types;  // FIX_ words: atoms of these types are fixed
  std::vector<std::string> same_words;   // SAME: pairs of a type and its B
  std::vector<int> same_numbers;         // the parameter number of each pair
};

// The "DLIM n_pat dlim" pair after every DLIM of a text, into the phase's
// dlim of pattern n_pat.
void Apply_Dlim_Pairs(Data_Model::Engine_Records& R, int phase, std::string_view text);
// The SAME pair (0-based) whose type word, cut to four characters, is the
// atom's type: the first such pair of the words, -1 when none is.
int Same_Pair_Of(const std::vector<std::string>& same_words, std::string_view typ);
// The VARY and FIX words of the phase title.
void Read_Title_Requests(Data_Model::Engine_Records& R, int phase, Constraint_Commands& c);
// The VARY, FIX, FIX_, SAME and DLIM commands of the phase; the SAME pairs
// take the numbers after maximum_lcode, which grows by their count.
void Read_Constraint_Commands(Data_Model::Engine_Records& R, int phase, Constraint_Commands& c,
                              int& maximum_lcode);

}  // namespace Run_Setup::Symmetry_Detail
