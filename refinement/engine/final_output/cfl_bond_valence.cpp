// The final structure of a phase as a CFL file with the instructions of
// the bond-valence program, read back by the library's structure reader,
// and the distance, restraint and bond-valence calculation of the library
// run on it inside this program: the ".dis" listing, the restraints file,
// the geometry CIF file and the bond-valence summary.  No outside program
// is started.
#include <array>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "structure_files/orbx_structure_input.h"
#include "bond_valence_sums/orbx_bond_valence.h"
#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/final_output/final_output.h"
#include "engine/run/front_end_state.h"
#include "engine/run/run_messages.h"
#include "engine/run_services/run_files.h"
#include "engine/run_services/run_observer.h"
#include "final_output_internal.h"
#include "geometry_maps/orbx_geometry.h"
#include "symmetry/orbx_cell.h"
#include "symmetry/orbx_space_groups.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/orbx_numerics.h"
#include "text_math/orbx_text.h"

namespace Final_Output {

using namespace Internal;

namespace {

// The library's comparison tolerance at 0.001 for the life of the guard,
// back to its default on every way out (a stop on an error included).
struct Comparison_Tolerance_Guard {
  Comparison_Tolerance_Guard() { ORBX_Numerics::Set_Comparison_Tolerance(0.001f); }
  // The reset goes to the library default and not to the value found on entry, so a guard nested
  // inside another would end the outer one's setting early.
  ~Comparison_Tolerance_Guard() { ORBX_Numerics::Reset_Comparison_Tolerance(); }
  // A copy would run the destructor a second time and reset the tolerance while the first guard is
  // still alive.
  Comparison_Tolerance_Guard(const Comparison_Tolerance_Guard&) = delete;
  Comparison_Tolerance_Guard& operator=(const Comparison_Tolerance_Guard&) = delete;
};

std::string Vs(float value, float sigma) {
  std::string t;
  ORBX_Text::Value_Sigma_Text(value, sigma, t, 80);
  return Trim(t);
}
// Number 0 means that no parameter stands behind the value, so its sigma is zero and the array is
// not read.
float Sigma_Of(int number) { return number != 0 ? Data_Model::Arrays().SVALX(number) : 0.0f; }

// The ion name of an atom for the bond-valence sums: its cation or anion of
// the phase's list, or its species when the list has no entry for it.
std::string Ion_Name(const Data_Model::Phase_Record& ph, const Data_Model::Atom_Param_Record& at) {
  // Species numbers count the cations first and then the anions: with two cations, species 3 is
  // anion 1. A number past the lists or past the array limit falls through to the atom's own
  // species name.
  const int spc = at.Spc;
  if (Trim(ph.BVS_Flag) == "BVS" && spc >= 1) {
    if (spc <= ph.N_cations && spc <= Data_Model::Max_Bond_Valence_Ions)
      return ph.Cation_Names[spc];
    const int anion = spc - ph.N_cations;
    if (anion >= 1 && anion <= ph.N_anions && anion <= Data_Model::Max_Bond_Valence_Ions)
      return ph.Anion_Names[anion];
  }
  return at.Typ;
}

}  // namespace

// Builds one atom line with fixed columns. Keyword, label, blank, ion name and two blanks fill 5 +
// 6 + 1 + 4 + 2 = 18 characters, and the five values then start at columns 18, 32, 46, 60 and 74,
// counted from zero.
std::string Internal::Cfl_Atom_Line(const Data_Model::Phase_Record& ph,
                                    const Data_Model::Atom_Param_Record& at,
                                    const std::array<float, 5>& values,
                                    const std::array<float, 5>& sigmas) {
  std::string l = "Atom " + Pad(at.Atom_Label, 6).substr(0, 6) + " " +
                  Pad(Ion_Name(ph, at), 4).substr(0, 4) + "  ";
  for (std::size_t k = 0; k < 5; ++k) {
    const std::size_t column = 18 + 14 * k;
    // Padding and then cutting to the column makes each value start at its place whatever the
    // length of the one before; a text longer than 14 characters loses its end.
    l = Pad(l, column).substr(0, column) + Vs(values[k], sigmas[k]);
  }
  return l;
}

namespace {

// Returns the lines of the CFL file without writing them. Cell, space group, atoms and
// instructions follow in that order, and an unknown space group ends the list early.
std::vector<std::string> Cfl_Lines(Data_Model::Engine_Records& R, int phase, int pattern) {
  const Data_Model::Phase_Record& ph = Data_Model::Phase(R, phase);
  std::vector<std::string> o{"!", Trim("Title  CFL-file generated from Kestrano for phase: " + ph.Phase_Title), "!"};
  std::array<float, 6> cell{}, sigma{};
  Phase_Cell_Of(R, phase, pattern, cell, sigma);
  std::string c = " ";
  for (std::size_t k = 0; k < 6; ++k) c = Trim(c) + " " + Vs(cell[k], sigma[k]);
  o.push_back("Cell  " + Trim(c));
  o.emplace_back("!");
  const std::string hm = Trim(ph.Phase_SpaceGroup.HM_Symbol);
  if (hm.find("unknown") != std::string::npos) {
    o.emplace_back(" Space group unknown! Calculation impossible!");
    // The caller recognises the unknown group by the opening words of this last line, so the two
    // texts must be changed together.
    o.emplace_back(" In a future release the user-given symmetry operators will be used");
    return o;
  }
  o.push_back("SpGR  " + hm);
  o.emplace_back("!");
  if (ph.Nat > 0) {
    o.emplace_back("!  Atom-strings in the order: Label, Species, x, y, z, Biso, Occ [,2*Spin, charge]");
    // Atoms of all phases share one list counted from 1: with offset 10 and three atoms, this
    // phase owns 11 to 13.
    const int offset = Data_Model::Phase_Atom_Offset(R, phase);
    for (int a = offset + 1; a <= offset + ph.Nat; ++a) {
      const Data_Model::Atom_Param_Record& at = Data_Model::Atom(R, a);
      std::array<float, 5> v{}, s{};
      for (std::size_t k = 0; k < 5; ++k) {
        // The record's arrays count from 1 and the local ones from 0, hence the shift.
        v[k] = at.Atom_Values[static_cast<int>(k) + 1];
        s[k] = Sigma_Of(at.Atom_Numbers[static_cast<int>(k) + 1]);
      }
      o.push_back(Trim(Cfl_Atom_Line(ph, at, v, s)));
    }
    o.emplace_back("!");
  }
  o.emplace_back("!   Valtren instructions ");
  // These two instructions depend on the output choice, while the DMAX and TOL lines are written
  // in either case.
  if (ph.Jdi == Data_Model::Coordinate_Output::Bond_Valence_Restraints) {
    o.emplace_back("DISTANCE ");
    o.emplace_back("RESTRAINTS ");
  }
  o.push_back(Format_IO::Write("(a,2f8.4)", "DMAX ", ph.Max_dst, ph.Max_Angle));
  o.push_back(Format_IO::Write("(a,f8.4)", "TOL  ", ph.Tolerance));
  return o;
}

// Puts the error into the run's listing when that unit is connected and does nothing otherwise.
void Listing_Error(const std::string& message) {
  const int lst = Run_Services::Run_File_Unit(2);
  if (!File_Units::Is_Connected(lst)) return;
  File_Units::Write_Line(lst, "");
  File_Units::Write_Line(lst, " => " + Trim(message));
  File_Units::Write_Line(lst, " => PROGRAM VALTREN finished in error!");
  File_Units::Write_Line(lst, "");
}

}  // namespace

// Works through the CFL file: writes it, reads it back, and calculates from what was read, so the
// results rest on the values as printed there. Errors before the .dis file is open go to the run's
// listing, later ones into the .dis file itself.
void Cfl_Bond_Valence(Data_Model::Engine_Records& R, int phase) {
  const Comparison_Tolerance_Guard tolerance;
  const Data_Model::Phase_Record& ph = Data_Model::Phase(R, phase);
  const std::string code = Trim(Run_Services::Front_End().pcr_code) + "_" + std::to_string(phase);
  const std::string restraints = "ORBX_Restraints_" + std::to_string(phase) + ".tpcr";
  // The first pattern in use supplies the cell; when none is in use, pattern 1 stays.
  int pattern = 1;
  for (int p = 1; p <= Data_Model::Limits().NPAT; ++p)
    if (Data_Model::Pattern(R, p).Pattern_Used != 0) {
      pattern = p;
      break;
    }
  // For a symmetry-mode phase, with either sign of the job code, no CFL file is written here, so
  // the read below needs one of that name to exist already.
  if (std::abs(ph.JBT) != Data_Model::Phase_Job::Symmetry_Modes) {
    const std::vector<std::string> cfl = Cfl_Lines(R, phase, pattern);
    Write_Whole_File(code + ".cfl", cfl);
    // The CFL file with its two messages stays on disk, but no .dis file is opened.
    if (cfl.back().rfind(" In a future release", 0) == 0) return;
  }

  // The file read back as the bond-valence program would read it.
  ORBX_Cell::Cell_Type cell;
  ORBX_Space_Groups::SpaceGroup_Record group;
  ORBX_Atoms::Atom_Array atoms;
  ORBX_Structure_Input::Text_Line_List lines;
  // The reader reports failure through this shared flag, so one left from an earlier phase must be
  // cleared first.
  ORBX_Structure_Input::Structure_Input_Error = false;
  ORBX_Structure_Input::Read_Structure_File(code + ".cfl", cell, group, atoms, "CFL", std::nullopt,
                                            nullptr, &lines);
  if (ORBX_Structure_Input::Structure_Input_Error) {
    Run_Services::Observer().Screen(Trim(ORBX_Structure_Input::Structure_Input_Message));
    Listing_Error(ORBX_Structure_Input::Structure_Input_Message);
    return;
  }

  const int dis = File_Units::Free_Unit();
  if (File_Units::Open_Replacing(dis, code + ".dis") != 0) {
    const int lst = Run_Services::Run_File_Unit(2);
    if (File_Units::Is_Connected(lst)) {
      File_Units::Write_Line(lst, " => Error opening the file: " + code + ".dis," +
                                      " probably there are two instances of the program running simultaneuously");
      File_Units::Write_Line(lst, " => No calculation of distances/angles/BVS have been performed ");
    }
    return;
  }
  const bool geometry_cif = Data_Model::Global(R).JCIL == Data_Model::Parameter_Output::Cif;
  int cif = 0;
  if (geometry_cif) {
    cif = File_Units::Free_Unit();
    // Failing to open the CIF does not stop the calculation: unit 0 stands for no CIF, and each
    // later use tests for it.
    if (File_Units::Open_Replacing(cif, code + "_dis.cif") != 0) cif = 0;
  }
  // The geometry loops need a data block to be a CIF that a reader takes;
  // its name is the file's, without directory and blanks.  A phase whose
  // distances are not listed leaves the file empty.
  if (cif != 0 && ph.Jdi == Data_Model::Coordinate_Output::Bond_Valence_Restraints) {
    // A code of "run/my sample_1" gives the block name "my_sample_1"; a blank inside would end the
    // name in a CIF.
    std::string block = std::filesystem::path(code).filename().string();
    for (char& c : block)
      if (std::isspace(static_cast<unsigned char>(c))) c = '_';
    File_Units::Write_Line(cif, "data_" + block);
  }
  const auto w = [dis](const std::string& l) { File_Units::Write_Line(dis, l); };
  w("");
  w("");
  const std::string eq(30, '='), stars(71, '*');
  w(std::string(22, ' ') + eq);
  w(std::string(22, ' ') + "====== PROGRAM VALTREN ======");
  w(std::string(22, ' ') + eq);
  w("    " + stars);
  w("    * Distances, angles and Bond-Valence Sums from  *.cfl or *.cif files  *");
  w("    " + stars);
  w("");
  w(std::string(12, ' ') + "(Kestrano developers, version February 2010, bound to the refinement program)");
  w("");
  w("");
  w(" => Content of the Kestrano generated CFL file: ");
  w("");
  // Both the reader's count and the size of the list bound the loop, and each line is cut at 132
  // characters.
  for (int i = 0; i < lines.nlines && i < static_cast<int>(lines.line.size()); ++i)
    w(std::string(9, ' ') + Trim(lines.line[static_cast<std::size_t>(i)].substr(0, 132)));
  w("");
  // A negative file number counts as 0, so the printed number starts at 1. The temperature is that
  // of pattern 1, whichever pattern gave the cell.
  w(Format_IO::Write("(a,i9,f10.3)", " => PARVAL (Numfile/Temperature): ",
                     std::max(0, Run_Services::Front_End().Numfile) + 1,
                     Data_Model::Pattern(R, 1).TSAMP));
  w("");
  ORBX_Cell::Write_Cell_Metrics(cell, dis);
  ORBX_Space_Groups::Write_SpaceGroup_Info(group, dis, true);
  ORBX_Atoms::Write_Atom_List_Info(atoms, std::nullopt, dis);

  const bool bvs = Trim(ph.BVS_Flag) == "BVS";
  ORBX_Bond_Valence::Bvs_Atom_List species;
  // Every way out from here on must call this, or the units stay open and the species list stays
  // allocated.
  const auto finish = [&] {
    File_Units::Close(dis);
    if (cif != 0) File_Units::Close(cif);
    ORBX_Bond_Valence::Deallocate_Bvs_Atom_List(species);
  };
  if (bvs) {
    ORBX_Bond_Valence::Reset_Error_Bvs();
    ORBX_Bond_Valence::Allocate_Bvs_Atom_List(atoms.natoms, species);
    for (int i = 0; i < atoms.natoms; ++i)
      species.Atom[static_cast<std::size_t>(i)] = atoms.atom[static_cast<std::size_t>(i)];
    // Charges are set before the table, and the table is skipped when they fail. Either failure
    // ends the run for this phase before any distances are calculated.
    ORBX_Bond_Valence::Set_Species_Charges(species, group.Multiplicity, ph.Tolerance);
    if (!ORBX_Bond_Valence::Err_Bvs) ORBX_Bond_Valence::Set_Bond_Valence_Table(species);
    if (ORBX_Bond_Valence::Err_Bvs) {
      w(Trim(ORBX_Bond_Valence::Err_Bvs_Mess));
      w("");
      w(" => PROGRAM VALTREN finished in error!");
      finish();
      return;
    }
  }
  if (ph.Jdi == Data_Model::Coordinate_Output::Bond_Valence_Restraints) {
    // The unit is asked for after the .dis and CIF files are open, so that it differs from theirs.
    const int cons = File_Units::Free_Unit();
    ORBX_Geometry::Write_Restraints_File(ph.Max_dst, ph.Max_Angle, cell, group, atoms, dis, cons,
                                         cif != 0 ? std::optional<int>(cif) : std::nullopt,
                                         restraints);
  } else {
    // Without the listing choice the call gets the same limits and structure but no units and no
    // file name.
    ORBX_Geometry::Write_Restraints_File(ph.Max_dst, ph.Max_Angle, cell, group, atoms);
  }
  // A geometry error is reported in the .dis file and on the screen but does not return, so the
  // valence sums below are still attempted.
  if (ORBX_Geometry::Err_Geom) {
    w("");
    w(ORBX_Geometry::Err_Geom_Mess);
    Run_Services::Observer().Screen(ORBX_Geometry::Err_Geom_Mess);
  }
  if (bvs) {
    // Uses the species list whose charges and table were set above; its output follows the
    // distances in the same .dis file. An error here is only noted, and the closing step still
    // runs.
    ORBX_Bond_Valence::Calc_BVS(species, dis, {.File_Code = code});
    if (ORBX_Bond_Valence::Err_Bvs) {
      w("");
      w(ORBX_Bond_Valence::Err_Bvs_Mess);
    }
  }
  finish();
}

}  // namespace Final_Output
