// The job record's defaults and the CFL job file.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "calculators/grenalt/grenalt_job.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_numerics.h"

namespace Grenalt_Job {
namespace {

// Turns a named CIF or CFL file into a filled Job_State and turns a Job_State back into CFL text.
// Reading settles the file name and extension first, then lets the structure reader fill cell,
// group and atoms, and for a CFL file goes on to the instruction lines that reader leaves in
// s.lines. An instruction that is absent leaves its field as it was, so defaults have to be in
// place before a read. Writing builds the whole file in memory and touches the disk last. The
// sin(Theta)/lambda limit is derived from Thmax and lambda, and is computed again after either may
// have changed.
std::string Trim(std::string_view s) { return std::string(ORBX_Kit::Trim(s)); }

std::string Right_Trim(std::string_view s) { return std::string(ORBX_Kit::Trim_Right(s)); }

// Columns first..last (1-based) of a line, as far as it reaches.
std::string Columns(const std::string& line, std::size_t first, std::size_t last = 100000) {
  // A line that ends before the first column gives an empty string; without this test substr would
  // throw once first - 1 passes the end.
  if (line.size() < first) return {};
  return line.substr(first - 1, last - first + 1);
}

// The key is the first seven characters in upper case, with tabs as blanks and trailing blanks
// cut. A shorter keyword therefore matches only when blanks fill the seven: "Title  SrTiO3" gives
// "TITLE", but "Title SrTiO3" gives "TITLE S".
std::string Key_Of(const std::string& line) {
  std::string up = line;
  for (char& c : up) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::replace(up.begin(), up.end(), '\t', ' ');
  up = Trim(up);
  return Right_Trim(up.substr(0, std::min<std::size_t>(7, up.size())));
}

// All or nothing: the numbers go to a local copy first, and the targets are set only when the read
// succeeded and each number is finite. Callers pass one to four targets, the sizes the switch can
// serve.
bool Read_Reals(const std::string& text, std::vector<float*> values) {
  std::vector<float> v(values.size());
  int ios = 0;
  switch (values.size()) {
    case 1: ios = Format_IO::Read_List(text, v[0]); break;
    case 2: ios = Format_IO::Read_List(text, v[0], v[1]); break;
    case 3: ios = Format_IO::Read_List(text, v[0], v[1], v[2]); break;
    default: ios = Format_IO::Read_List(text, v[0], v[1], v[2], v[3]); break;
  }
  if (ios != 0) return false;
  for (std::size_t i = 0; i < v.size(); ++i)
    if (!std::isfinite(v[i])) return false;
  for (std::size_t i = 0; i < v.size(); ++i) *values[i] = v[i];
  return true;
}

std::string Lower_Extension(const std::string& name) {
  const auto dot = name.rfind('.');
  // Takes at most three characters after the last dot. The caller has already found a dot; without
  // one, npos + 1 wraps to 0 and the start of the name would be returned.
  std::string ext = name.substr(dot + 1, 3);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

}  // namespace

void Derive_Max_Sintl(Job_State& s) {
  // Half of Thmax plus a margin of 10 degrees, so that peaks centred a little past the end of the
  // range can still add their tails. The cap keeps Theta at 90 degrees or less. With Thmax = 140
  // and lambda = 1.56, Theta is 75 and the limit is 0.9659 / 1.56 = 0.619.
  const float theta = std::min(0.5f * (s.job.Thmax + 10.0f), 90.0f);
  s.max_sintl = ORBX_Numerics::Sine_Degrees_sp(theta) / s.job.lambda;
}

void Reset_Job_Defaults(Job_State& s) {
  s.job_file.clear();
  s.code.clear();
  s.data_file.clear();
  s.work_dir.clear();
  // The reciprocal cell volume belongs to the structure, which this reset leaves alone, so it is
  // carried over the fresh Pattern_Job.
  const float rv = s.job.Rcell_Volume;
  s.job = Pattern_Job{};
  s.job.Rcell_Volume = rv;
  s.background = 20.0f;
  Derive_Max_Sintl(s);
}

// Returns -1 when no file is named, 1 with a message on failure and 0 on success.
int Read_Pattern_Job(Job_State& s, std::string& message) {
  message.clear();
  if (Trim(s.job_file).empty()) return -1;
  std::string name = Right_Trim(s.job_file);
  bool cif = false;
  const auto slash = name.find_last_of("/\\");
  const auto dot = name.rfind('.');
  // A dot counts as the start of an extension only after the last slash: "run.1/job" has none, and
  // is tried with ".cif" and then ".cfl", so the CIF file wins when both exist.
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
    const std::string ext = Lower_Extension(name);
    if (ext != "cif" && ext != "cfl") {
      message = "Extention file unknown!";
      return 1;
    }
    cif = ext == "cif";
  } else if (File_Units::File_Exists(name + ".cif")) {
    name += ".cif";
    cif = true;
  } else if (File_Units::File_Exists(name + ".cfl")) {
    name += ".cfl";
  } else {
    message = "Extention file unknown!";
    return 1;
  }
  s.job_file = name;
  if (!File_Units::File_Exists(name)) {
    message = "The job file " + name + " was not found";
    return 1;
  }

  // Lines of an earlier CFL job must go here, since a CIF read passes no line buffer that could
  // replace them.
  s.lines = {};
  return Read_Job_Structure(s, name, cif, message);
}

int Read_Job_Structure(Job_State& s, const std::string& name, bool cif, std::string& message) {
  message.clear();
  // The error flags are shared state outside the job, so both are cleared before the read that
  // they are tested after.
  ORBX_Structure_Input::Reset_Error_Structure_Input();
  ORBX_Space_Groups::Reset_Symmetry_Error();
  ORBX_Structure_Input::Read_Structure_File(name, s.cell, s.group, s.atoms, cif ? "CIF" : "CFL",
                                            std::nullopt, nullptr, cif ? nullptr : &s.lines);
  if (ORBX_Structure_Input::Structure_Input_Error) {
    // The reader's message as it is: its own text is held to its length
    // already, and the file it names is whole.
    message = Trim(ORBX_Structure_Input::Structure_Input_Message);
    return 1;
  }
  if (ORBX_Space_Groups::Symmetry_Error) {
    message = Trim(ORBX_Space_Groups::Symmetry_Error_Message.substr(0, 150)) + " (" + name + ")";
    return 1;
  }
  if (!cif) {
    Pattern_Job& j = s.job;
    for (int i = 0; i < s.lines.nlines && i < static_cast<int>(s.lines.line.size()); ++i) {
      // The values stand in the columns after the keyword, counted from its
      // first letter: an indented keyword line reads as one in column 1.
      const std::string line(ORBX_Kit::Trim_Left(s.lines.line[i]));
      const std::string key = Key_Of(line);
      // Only the start is compared, because the seven characters may take in part of the label, as
      // in "ATOM SR". Instructions after the first atom line are not looked at.
      if (key.rfind("ATOM", 0) == 0) break;
      if (key == "TITLE") {
        j.title = Trim(Columns(line, 6)).substr(0, Title_Width);
      } else if (key == "SUPCEL") {
        int n1 = 0, n2 = 0, n3 = 0;
        std::string yn;
        const std::string text = Columns(line, 7, 80);
        // The sizes are read into locals, so a line such as "0 2 2 Y" changes nothing. The flag is
        // only ever raised: an "N" leaves all_atoms as it stands.
        if (Format_IO::Read_List(text, n1, n2, n3, yn) == 0 && !yn.empty() && n1 > 0 && n2 > 0 &&
            n3 > 0) {
          s.supercell_size = {n1, n2, n3};
          s.supercell = true;
          if (yn[0] == 'Y' || yn[0] == 'y') s.all_atoms = true;
        }
      } else if (key == "UVWX") {
        // One bad value sends all four back to their defaults, including those that were readable.
        if (!Read_Reals(Columns(line, 7, 80), {&j.U, &j.V, &j.W, &j.X})) {
          j.U = 0.02f, j.V = -0.02f, j.W = 0.12f, j.X = 0.0015f;
        }
      } else if (key == "REFLIST") {
        s.reflection_list = true;
      } else if (key == "RANDOMB") {
        if (!Read_Reals(Columns(line, 8, 80), {&s.random_box})) s.random_box = 0.5f;
      } else if (key == "LAMBDA") {
        if (!Read_Reals(Columns(line, 7, 80), {&j.lambda})) j.lambda = 1.56f;
      } else if (key == "BACKGD") {
        if (!Read_Reals(Columns(line, 7, 80), {&s.background})) s.background = 20.0f;
      } else if (key == "JOBTYPE") {
        const std::string v = Trim(Columns(line, 8));
        j.job_type = (!v.empty() && (v[0] == 'N' || v[0] == 'n')) ? 1 : 0;
      } else if (key == "PATTERN") {
        // The step stands between the two limits, as in "Pattern 1.0 0.05 140.0", and
        // Write_Pattern_Job keeps the same order.
        if (!Read_Reals(Columns(line, 8, 80), {&j.Thmin, &j.Step, &j.Thmax})) {
          j.Thmin = 1.0f, j.Step = 0.05f, j.Thmax = 140.0f;
        }
      } else if (key == "SIZE_LG") {
        if (!Read_Reals(Columns(line, 8, 80), {&j.Lorentzian_Size, &j.Gaussian_Size})) {
          j.Lorentzian_Size = 4900.0f, j.Gaussian_Size = 4900.0f;
        }
      } else if (key == "POWFILE") {
        const std::string v = Trim(Columns(line, 8)).substr(0, Data_File_Width);
        // An empty name falls back on one built from the job's code.
        s.data_file = v.empty() ? Trim(s.code) + "_grenalt.dat" : v;
      }
    }
  }
  Derive_Max_Sintl(s);
  return 0;
}

bool Write_Pattern_Job(const Job_State& s, std::string_view file_name, std::string& message) {
  const Pattern_Job& j = s.job;
  std::vector<std::string> out;
  // Two blanks after the keyword, so that the title is read back; the
  // title without its trailing blanks.
  out.push_back("Title  " + Right_Trim(j.title));
  out.push_back("Cell " + Format_IO::Write("(3f10.4,3f10.2)", s.cell.lengths, s.cell.angles));
  out.push_back("Spgr " + Trim(s.group.HM_Symbol));
  out.push_back(j.job_type == 1 ? "Jobtype   Neutrons" : "Jobtype   X-rays");
  out.push_back("Lambda " + Format_IO::Write("(f12.5)", j.lambda));
  out.push_back("UVWX " + Format_IO::Write("(4f15.5)", j.U, j.V, j.W, j.X));
  // Enough decimals for steps such as 0.025 and 0.0125.
  out.push_back("Pattern " + Format_IO::Write("(3f12.5)", j.Thmin, j.Step, j.Thmax));
  out.push_back("Backgd " + Format_IO::Write("(f12.3)", s.background));
  out.push_back("Size_LG " + Format_IO::Write("(2f10.2)", j.Lorentzian_Size, j.Gaussian_Size));
  if (!Trim(s.data_file).empty()) out.push_back("Powfile " + Trim(s.data_file));
  if (s.reflection_list) out.push_back("Reflist ");
  if (s.supercell) {
    out.push_back("SupCel " + Format_IO::Write("(3i4)", s.supercell_size) +
                  (s.all_atoms ? "    Y" : "    N"));
    out.push_back("RandomB " + Format_IO::Write("(f12.3)", s.random_box));
  }
  for (int i = 0; i < s.atoms.natoms; ++i) {
    const auto& a = s.atoms.atom[i];
    // The symbol is right-justified in four columns, "Sr" becoming two blanks and "Sr", so the
    // numbers start at a fixed place.
    std::string sym = Trim(a.chem_symbol).substr(0, 4);
    sym = std::string(4 - sym.size(), ' ') + sym;
    // A8 of the label's field: its first eight characters, left-adjusted.
    out.push_back("Atom " + ORBX_Kit::Padded_To_Width(a.label, 8) + sym +
                  Format_IO::Write("(3f14.4,2f12.4)", a.x, a.biso, a.occ));
  }
  // A number too wide for its columns is written as asterisks, which
  // would not read back: such a job is not written.
  for (const std::string& line : out) {
    const std::string key = line.substr(0, line.find(' '));
    // The numbers of an atom line follow its label and symbol.
    const std::size_t numbers = key == "Atom" ? 17 : key.size();
    if (key == "Title" || key == "Spgr" || key == "Powfile" || line.find('*', numbers) == std::string::npos)
      continue;
    message = "The job file " + Right_Trim(file_name) + " was not written: a value of its " + key +
              " line does not fit the columns of the file";
    return false;
  }
  if (!File_Units::Write_Replacing(Right_Trim(file_name), out)) {
    message = "The job file " + Right_Trim(file_name) + " could not be written";
    return false;
  }
  return true;
}

bool Write_Pattern_Template(Job_State& s, std::string_view file_name, std::string& message) {
  std::string path = Right_Trim(file_name);
  const auto slash = path.find_last_of("/\\");
  s.job_file = slash == std::string::npos ? path : path.substr(slash + 1);
  // The code ends at the first dot, not the last: "srtio3.v2.cfl" gives "srtio3" and the data file
  // "srtio3_grenalt.dat".
  const auto dot = s.job_file.find('.');
  s.code = dot == std::string::npos ? std::string() : s.job_file.substr(0, dot);
  s.data_file = Trim(s.code) + "_grenalt.dat";
  const Pattern_Job& j = s.job;
  // The structure is fixed, while the wavelength, widths, range, background and sizes come from
  // the current job. The occupancies 1, 1 and 3 follow the formula SrTiO3.
  const std::vector<std::string> out = {
      "Title  Powder diffraction pattern calculation for SrTiO3",
      "Cell     3.900   3.900  3.900   90.0  90.0  90.0",
      "Spgr  P m -3 m",
      "Jobtype   neutrons",
      "Lambda " + Format_IO::Write("(f12.5)", j.lambda),
      "UVWX " + Format_IO::Write("(4f15.5)", j.U, j.V, j.W, j.X),
      "Pattern " + Format_IO::Write("(3f12.5)", j.Thmin, j.Step, j.Thmax),
      "Backgd " + Format_IO::Write("(f12.3)", s.background),
      "Size_LG " + Format_IO::Write("(2f10.2)", j.Lorentzian_Size, j.Gaussian_Size),
      "POWfile " + Trim(s.data_file),
      "Atom   Sr   Sr   0.5000  0.5000  0.5000  0.4400   1.000",
      "Atom   Ti   Ti   0.0000  0.0000  0.0000  0.3400   1.000",
      "Atom   O    O    0.5000  0.0000  0.0000  0.5300   3.000",
  };
  if (!File_Units::Write_Replacing(path, out)) {
    message = "The template " + path + " could not be written";
    return false;
  }
  // Until here job_file held only the last part of the path, from which the code was cut; now it
  // names the file just written.
  s.job_file = path;
  return true;
}

}  // namespace Grenalt_Job
