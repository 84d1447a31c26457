// The form data of GValtren: the CFL lines written from them and the
// reading of a file's lines back into them.
#include "bond_valence/gvaltren/gvaltren_form.h"

#include <algorithm>

#include "text_math/format_io.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_text.h"

namespace GValtren {

using ORBX_Kit::Trim;
using ORBX_Kit::Trim_Left;
using ORBX_Kit::Trim_Right;

namespace {

// Text of a line from column `column` (from 1) on, left-adjusted and cut.
std::string From_Column(std::string_view line, std::size_t column, std::size_t width) {
  if (line.size() < column) return {};
  return std::string(Trim_Right(ORBX_Kit::Cut_To_Width(Trim_Left(line.substr(column - 1)), width)));
}

}  // namespace

void Clear_Form_Data(Bvs_Form_Data& f) { f = Bvs_Form_Data{}; }

void Codes_From_Name(std::string_view name, Bvs_Form_Data& f) {
  const std::string n(Trim(name));
  const std::size_t dot = n.rfind('.');
  const std::size_t slash = n.rfind('/');
  f.path_code = dot == std::string::npos || (slash != std::string::npos && dot < slash) ? n : n.substr(0, dot);
  const std::size_t s = f.path_code.rfind('/');
  f.file_code = s == std::string::npos ? f.path_code : f.path_code.substr(s + 1);
}

std::vector<std::string> Valtren_Cfl_Lines(const Bvs_Form_Data& f) {
  std::vector<std::string> l;
  l.push_back("Title " + std::string(Trim(f.title)));
  l.emplace_back("!   Unit cell parameters:  a, b, c, Alpha, Beta, Gamma");
  l.push_back("Cell  " + std::string(Trim(f.cell_text)));
  l.emplace_back("!     Space Group");
  l.push_back("Spgr  " + std::string(Trim(f.space_group)));
  if (!f.atoms.empty()) {
    l.emplace_back("!  Atom-strings in the order: Label, Species, x, y, z, Biso, Occ [,2*Spin, charge]");
    for (const std::string& a : f.atoms) l.push_back("Atom " + std::string(Trim(a)));
  }
  l.emplace_back("!   Valtren instructions ");
  if (f.distances) l.emplace_back("DISTANCE ");
  if (f.restraints) l.emplace_back("RESTRAINTS ");
  if (f.map) l.push_back("MAP " + std::string(Trim(f.map_text)));
  if (f.bvpar_given)
    for (const std::string& p : f.bvpar) l.push_back("BVPARM " + std::string(Trim(p)));
  // The two texts as the form holds them (their leading blanks kept).
  l.push_back("DMAX " + std::string(Trim_Right(f.dmax_text)));
  l.push_back("TOL  " + std::string(Trim_Right(f.tol_text)));
  return l;
}

void Read_Form_Lines(std::span<const std::string> lines, int atom_count, Bvs_Form_Data& f) {
  f.atoms.clear();
  f.bvpar.clear();
  int bvpa = 0;
  for (const std::string& line : lines)
    if (ORBX_Text::Upper_Case_Copy(std::string(ORBX_Kit::Cut_To_Width(line, 4))) == "BVPA") ++bvpa;
  f.bvpar_given = bvpa > 0;
  for (const std::string& raw : lines) {
    const std::string line(ORBX_Kit::Cut_To_Width(raw, 140));
    const std::string up = ORBX_Text::Upper_Case_Copy(line);
    const std::string key = up.substr(0, std::min<std::size_t>(4, up.size()));
    if (key == "TITL") {
      f.title = From_Column(line, 6, 80);
    } else if (key == "CELL") {
      f.cell_text = From_Column(up, 5, 130);
    } else if (key == "SPGR") {
      f.space_group = From_Column(line, 6, 80);
    } else if (key == "ATOM") {
      if (static_cast<int>(f.atoms.size()) < atom_count) f.atoms.push_back(From_Column(line, 5, 130));
    } else if (key == "BVPA") {
      const std::size_t blank = up.find(' ');
      if (static_cast<int>(f.bvpar.size()) < Max_Bv_Parameters)
        f.bvpar.push_back(blank == std::string::npos ? std::string() : From_Column(up, blank + 1, 80));
    } else if (key == "DMAX") {
      float dmax = 3.2f, dangl = 0.0f;
      if (Format_IO::Read_List(line.size() > 4 ? line.substr(4) : std::string(), dmax, dangl) != 0) {
        dmax = 3.2f;
        dangl = 0.0f;
      }
      // A second value that fills its six columns gets a blank before it,
      // so that the line written back still reads as two numbers.
      std::string angles = Format_IO::Write("(F6.3)", dangl);
      if (angles.front() != ' ') angles.insert(0, " ");
      f.dmax_text = Format_IO::Write("(F6.3)", dmax) + angles;
    } else if (key == "TOL ") {
      float tol = 20.0f;
      if (Format_IO::Read_List(line.substr(3), tol) != 0) tol = 20.0f;
      f.tol_text = Format_IO::Write("(F8.3)", tol);
    } else if (key == "DIST") {
      f.distances = true;
    } else if (key == "REST") {
      f.restraints = true;
    } else if (key == "MAP ") {
      f.map = true;
      f.map_text = From_Column(line, 5, 130);
    }
  }
  // The reader's count of atoms, even when fewer atom lines were found.
  f.atoms.resize(static_cast<std::size_t>(std::max(atom_count, 0)));
}

}  // namespace GValtren
