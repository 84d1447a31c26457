// The automatic-constraint requests of a phase: the words VARY and FIX of
// its title line and the DLIM, VARY, FIX, FIX_ and SAME lines of its
// COMMANDS block.  Keywords are matched as written ("xyz", "b", "cell", the
// label keys "xyz_", "x_", "y_", " z_", "b_").
#include <array>

#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/run/run_messages.h"
#include "engine/run_services/run_observer.h"
#include "symmetry_setup_internal.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_text.h"

namespace Run_Setup::Symmetry_Detail {

using namespace Data_Model;

namespace {

constexpr std::size_t npos = std::string_view::npos;

// The text from the second character after a keyword at `at` of `length`.
std::string_view After(std::string_view text, std::size_t at, std::size_t length) {
  const std::size_t from = at + length + 1;
  return from < text.size() ? text.substr(from) : std::string_view{};
}

// A multiplier read in free format after a keyword; 1 when none reads.
float Multiplier_After(std::string_view text, std::size_t at, std::size_t length) {
  float m = 0.0f;
  return Format_IO::Read_List(After(text, at, length), m) == 0 ? m : 1.0f;
}

// Every label after each occurrence of the keys: the characters after the
// key, at most six, cut at the first blank.
void Add_Labels(std::string_view text, Label_Lists& lists) {
  const std::pair<std::string_view, Label_List*> keys[] = {{"xyz_", &lists.xyz},
                                                           {"x_", &lists.x},
                                                           {"y_", &lists.y},
                                                           {" z_", &lists.z},
                                                           {"b_", &lists.b}};
  for (const auto& [key, list] : keys)
    for (std::size_t at = text.find(key); at != npos; at = text.find(key, at + 1)) {
      std::string_view label = text.substr(at + key.size());
      label = label.substr(0, std::min(label.find(' '), Label_Width));
      list->Add(label);
    }
}

// "xyz" and the first "b" count when the character after them is not "_"
// (those are label keys).
bool Word_Without_Label(std::string_view text, std::string_view word, std::size_t& at) {
  at = text.find(word);
  return at != npos && (at + word.size() >= text.size() || text[at + word.size()] != '_');
}

std::vector<std::string> Words_Of(std::string_view text, std::size_t from, int max_words,
                                  std::size_t width) {
  std::vector<std::string> words(static_cast<std::size_t>(max_words));
  int n = 0;
  ORBX_Text::Split_Words_Quoted(from < text.size() ? text.substr(from) : std::string_view{}, words,
                                n);
  words.resize(static_cast<std::size_t>(n));
  for (std::string& w : words) w = std::string(ORBX_Kit::Cut_To_Width(w, width));
  return words;
}

}  // namespace

int Same_Pair_Of(const std::vector<std::string>& same_words, std::string_view typ) {
  for (std::size_t k = 0; k + 1 < same_words.size(); k += 2)
    if (ORBX_Kit::Trim_Right(ORBX_Kit::Cut_To_Width(same_words[k], 4)) == ORBX_Kit::Trim_Right(typ))
      return static_cast<int>(k / 2);
  return -1;
}

void Label_List::Add(std::string_view label) {
  if (static_cast<int>(labels.size()) < Max_Labels) labels.emplace_back(label);
}

bool Label_List::Has(std::string_view label) const {
  const std::string_view l = ORBX_Kit::Trim_Right(label);
  for (const std::string& s : labels)
    if (ORBX_Kit::Trim_Right(s) == l) return true;
  return false;
}

void Apply_Dlim_Pairs(Data_Model::Engine_Records& R, int phase, std::string_view text) {
  for (std::size_t at = text.find("DLIM"); at != npos; at = text.find("DLIM", at + 4)) {
    int n_pat = 0;
    float dlim = 0.0f;
    const int ios = Format_IO::Read_List(After(text, at, 4), n_pat, dlim);
    Run_Services::Observer().Screen(
        Format_IO::Write("(a,i3,f8.3)", " Values of n_pat and dlim: ", n_pat, dlim));
    // A pattern outside the run has no dlim to set.
    if (ios != 0 || n_pat < 1 || n_pat > Limits().NPAT) {
      Run_Services::Observer().Screen(" => W A R N I N G: Dlim not applied!");
      continue;
    }
    Phase_Pattern(R, phase, n_pat).dlim = dlim;
  }
}

void Read_Title_Requests(Data_Model::Engine_Records& R, int phase, Constraint_Commands& c) {
  const std::string_view title = Phase(R, phase).Phase_Title;
  const std::size_t v = title.find("VARY"), f = title.find("FIX");
  std::string_view vary, fix;
  if (v != npos) vary = f == npos ? title.substr(v) : f > v ? title.substr(v, f - v) : "";
  if (f != npos) fix = title.substr(f);
  if (std::size_t at = vary.find("xyz"); at != npos) {
    c.vary_xyz = true;
    c.xyz_multiplier = Multiplier_After(vary, at, 3);
  }
  if (std::size_t at = vary.find('b'); at != npos) {
    c.vary_b = true;
    c.b_multiplier = Multiplier_After(vary, at, 1);
  }
  if (vary.find("cell") != npos) c.vary_cell = true;
  if (fix.find("xyz") != npos) c.fix_xyz = true;
  if (fix.find('b') != npos) c.fix_b = true;
  if (fix.find("cell") != npos) c.fix_cell = true;
}

void Read_Constraint_Commands(Data_Model::Engine_Records& R, int phase, Constraint_Commands& c,
                              int& maximum_lcode) {
  Phase_Record& ph = Phase(R, phase);
  c.vary = c.fix = Label_Lists{};
  c.fixed_types.clear();
  c.same_words.clear();
  c.same_numbers.clear();
  for (int l = 1; l <= std::min(ph.Phase_Command_Count, Max_Phase_Commands); ++l) {
    const std::string w(ORBX_Kit::Cut_To_Width(ORBX_Kit::Trim_Left(ph.Phase_Commands[l]),
                                               Phase_Record::Command_Width));
    const std::string_view head = ORBX_Kit::Cut_To_Width(w, 4);
    std::size_t at = 0;
    if (head == "DLIM") {
      Apply_Dlim_Pairs(R, phase, w);
    } else if (head == "VARY") {
      if (Word_Without_Label(w, "xyz", at)) {
        c.vary_xyz = true;
        c.xyz_multiplier = Multiplier_After(w, at, 3);
      }
      if (Word_Without_Label(w, "b", at)) {
        c.vary_b = true;
        c.b_multiplier = Multiplier_After(w, at, 1);
      }
      if (w.find("cell") != npos) c.vary_cell = true;
      Add_Labels(w, c.vary);
    } else if (head == "FIX_") {
      c.fixed_types = Words_Of(w, 7, Max_Fixed_Types, Fixed_Type_Width);
    } else if (head == "SAME") {
      c.same_words = Words_Of(w, 9, Max_Same_Words, Same_Word_Width);
      // The minus signs that ask for a B value are consumed: the value is set
      // in the first run after it was typed.
      std::string& stored = ph.Phase_Commands[l];
      for (char& ch : stored)
        if (ch == '-') ch = ' ';
      // Each pair takes the next number, whatever its atoms' codes hold: a
      // SAME line read again ties its pairs anew.
      const int pairs = static_cast<int>(c.same_words.size()) / 2;
      c.same_numbers.clear();
      for (int k = 1; k <= pairs; ++k) c.same_numbers.push_back(maximum_lcode + k);
      maximum_lcode += pairs;
    } else if (w.compare(0, 4, "FIX ") == 0) {
      if (Word_Without_Label(w, "xyz", at)) c.fix_xyz = true;
      if (Word_Without_Label(w, "b", at)) c.fix_b = true;
      if (w.find("cell") != npos) c.fix_cell = true;
      Add_Labels(w, c.fix);
    }
  }
}

}  // namespace Run_Setup::Symmetry_Detail
