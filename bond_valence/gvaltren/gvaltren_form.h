// GValtren's form data: the structure and the bond-valence instructions of
// its dialog, the CFL lines written from them and the reading of a file's
// lines back into them.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace GValtren {

inline constexpr int Max_Atoms = 450000;
inline constexpr int Max_Bv_Parameters = 15;  // the lines Valtren reads

struct Bvs_Form_Data {
  std::string file_code;  // the input's name without directory and extension
  std::string path_code;  // the same with its directory
  std::string work_dir;
  std::string title, space_group;
  std::string cell_text, map_text;
  std::string dmax_text = "  3.200  0.000";
  std::string tol_text = "   20.00";
  bool distances = false, restraints = false, map = false;
  std::vector<std::string> atoms;   // atom texts (130 characters each)
  std::vector<std::string> bvpar;   // parameter texts (80 characters each)
  bool bvpar_given = false;
  bool read_failed = false;  // the outcome of the last form read
};

// Everything blank, no atoms or parameters, the default dmax and tolerance.
void Clear_Form_Data(Bvs_Form_Data& f);

// The lines of "<code>.cfl" written from the form.
std::vector<std::string> Valtren_Cfl_Lines(const Bvs_Form_Data& f);

// A file's lines read into the form as GValtren reads them: keywords in
// column 1 compared on four characters; at most `atom_count` atom texts
// (the structure reader's count) and as many parameter texts as BVPA lines.
void Read_Form_Lines(std::span<const std::string> lines, int atom_count, Bvs_Form_Data& f);

// The codes of a chosen file name: the path code up to its last "." (the
// whole name without one), the file code after the path code's last "/".
void Codes_From_Name(std::string_view name, Bvs_Form_Data& f);

}  // namespace GValtren
