// Valtren's driver: the file code, the structure, the instructions, and the
// calculations in their fixed order, with the listing frame and messages.
#include "valtren_main.h"

#include <sstream>
#include <string>
#include <vector>

#include "structure_files/orbx_structure_input.h"
#include "bond_valence_sums/orbx_bond_valence.h"
#include "geometry_maps/orbx_geometry.h"
#include "symmetry/orbx_space_groups.h"
#include "text_math/file_units.h"
#include "text_math/run_outputs.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_numerics.h"
#include "text_math/orbx_text.h"
#include "valtren_input.h"
#include "valtren_listing.h"

namespace Valtren {

namespace {

namespace BV = ORBX_Bond_Valence;
using File_Units::Stdout_Unit;

void Term(std::string_view s) { File_Units::Write_Line(Stdout_Unit, s); }

std::string Trimmed(std::string_view s) { return std::string(ORBX_Kit::Trim(s)); }

void Banner(int unit, bool listing) {
  auto out = [unit](std::string_view s) { File_Units::Write_Line(unit, s); };
  out("");
  out("");
  out("                      ==============================");
  out("                      ====== PROGRAM VALTREN ======");
  out("                      ==============================");
  out("    ***********************************************************************");
  out("    * Distances, angles and Bond-Valence Sums from  *.cfl or *.cif files  *");
  out("    ***********************************************************************");
  out("");
  out(std::string(listing ? 19 : 20, ' ') + "( Kestrano bond-valence tools, version: February 2010 )");
  out("");
  out(" ");
}

// The pair of lines of a run that ends on an error of the bond-valence
// module, on the terminal and in the listing.
// `where`, when not empty, is a line of its own after the message.
void Bvs_Failure(int listing, std::string_view what, std::string_view where = {}) {
  const std::string m = "    " + std::string(what) + Trimmed(BV::Err_Bvs_Mess);
  Term("");
  Term(m);
  if (!where.empty()) Term(where);
  Term(" => PROGRAM VALTREN finished in error!");
  Term("");
  File_Units::Write_Line(listing, "");
  File_Units::Write_Line(listing, m);
  if (!where.empty()) File_Units::Write_Line(listing, where);
  File_Units::Write_Line(listing, " => PROGRAM VALTREN finished in error!");
}

// " => At line N of FILE: TEXT" for a line of the input file.
std::string Line_Place(const std::string& file, int line, std::string_view text) {
  return " => At line " + std::to_string(line) + " of " + file + ": " + Trimmed(text);
}

// The line of the input file that gives the space group (its keyword, or
// its CIF item), as " => At line N of FILE: TEXT"; empty when none does.
std::string Group_Line(const ORBX_Structure_Input::Text_Line_List& lines, const std::string& file,
                       bool cif) {
  for (std::size_t i = 0; i < lines.line.size(); ++i) {
    const std::string text = ORBX_Text::Upper_Case_Copy(Trimmed(lines.line[i]));
    const bool names_group = cif ? text.rfind("_SPACE_GROUP_NAME_", 0) == 0 ||
                                       text.rfind("_SYMMETRY_SPACE_GROUP_NAME_", 0) == 0
                                 : text.rfind("SPGR", 0) == 0 || text.rfind("SPACEG", 0) == 0;
    if (names_group) return Line_Place(file, static_cast<int>(i) + 1, lines.line[i]);
  }
  return {};
}

// The BVPAR line that the pair set-up refused: the first line whose
// prefix of the pair lines gives the very error again; empty when the
// error is not one of a line.
std::string Refused_Pair_Line(const BV::Bvs_Atom_List& list, const Valtren_Options& o,
                              const std::string& file, const std::vector<std::string>& file_lines) {
  const std::string message = BV::Err_Bvs_Mess;
  std::string where;
  for (std::size_t k = 1; k <= o.Bv_Lines.size() && where.empty(); ++k) {
    BV::Reset_Error_Bvs();
    BV::Set_Bond_Valence_Pairs(list, static_cast<int>(k), o.Bv_Lines);
    if (BV::Err_Bvs && BV::Err_Bvs_Mess == message) {
      const int line = o.Bv_Line_Numbers[k - 1];
      where = Line_Place(file, line, file_lines[static_cast<std::size_t>(line - 1)]);
    }
  }
  BV::Err_Bvs = true;
  BV::Err_Bvs_Mess = message;
  return where;
}

// The Atom line of the first atom of the species that the table lacks
// ("... not found on the internal list: Q-2"); empty when the error names
// no species of the list.
std::string Unlisted_Species_Line(const BV::Bvs_Atom_List& list, const std::string& file,
                                  const std::vector<std::string>& file_lines) {
  const std::string message = Trimmed(BV::Err_Bvs_Mess);
  const std::string tag = "not found on the internal list: ";
  const std::size_t at = message.find(tag);
  if (at == std::string::npos) return {};
  const std::string species = Trimmed(message.substr(at + tag.size()));
  int number = 0;
  for (std::size_t j = 0; j < list.Species.size() && number == 0; ++j)
    if (Trimmed(list.Species[j]) == species) number = static_cast<int>(j) + 1;
  for (const auto& atom : list.Atom) {
    if (number == 0 || atom.indices[0] != number) continue;
    const std::string label = ORBX_Text::Upper_Case_Copy(Trimmed(atom.label));
    for (std::size_t i = 0; i < file_lines.size(); ++i) {
      std::istringstream words(ORBX_Text::Upper_Case_Copy(file_lines[i]));
      std::string keyword, name;
      if (words >> keyword >> name && keyword == "ATOM" && name == label)
        return Line_Place(file, static_cast<int>(i) + 1, file_lines[i]);
    }
    break;
  }
  return {};
}

}  // namespace

int Valtren_Main(int argc, char** argv) {
  Banner(Stdout_Unit, false);
  ORBX_Numerics::Set_Comparison_Tolerance(0.001f);

  std::string code;
  if (argc > 1) {
    code = argv[1];
  } else {
    Term(" => Code of the file xx.cfl(cif) (give xx): ");
    std::string answer;
    if (File_Units::Read_Line(File_Units::Stdin_Unit, answer) != 0) {
      // No answer at all: the run did not get the file it was to read.
      Term(" => End of the input before the code of the file was given");
      Term(" => PROGRAM VALTREN finished in error!");
      return 1;
    }
    code = answer;
  }
  code = Trimmed(code);
  if (code.size() > 256) code.resize(256);
  if (code.empty()) return 0;

  ORBX_Cell::Cell_Type cell;
  ORBX_Space_Groups::SpaceGroup_Record group;
  ORBX_Atoms::Atom_Array atoms;
  ORBX_Structure_Input::Text_Line_List lines;
  bool cif = false;
  ORBX_Structure_Input::Reset_Error_Structure_Input();
  ORBX_Space_Groups::Reset_Symmetry_Error();
  if (File_Units::File_Exists(code + ".cfl")) {
    ORBX_Structure_Input::Read_Structure_File(code + ".cfl", cell, group, atoms, "CFL", std::nullopt,
                                              nullptr, &lines);
  } else if (File_Units::File_Exists(code + ".cif")) {
    cif = true;
    ORBX_Structure_Input::Read_Structure_File(code + ".cif", cell, group, atoms, "CIF", std::nullopt,
                                              nullptr, &lines);
  } else {
    Term(" File: " + code + ".cfl (or .cif) does'nt exist!");
    return 1;
  }
  // A space group the symmetry module cannot build leaves an empty group:
  // no distance or sum made with it would mean anything.
  const bool no_group = !ORBX_Structure_Input::Structure_Input_Error && group.Multiplicity < 1;
  if (ORBX_Structure_Input::Structure_Input_Error || no_group) {
    Term(no_group ? " => The space group of " + code + (cif ? ".cif" : ".cfl") +
                        " cannot be built" +
                        (ORBX_Space_Groups::Symmetry_Error
                             ? ": " + Trimmed(ORBX_Space_Groups::Symmetry_Error_Message)
                             : std::string())
                  : Trimmed(ORBX_Structure_Input::Structure_Input_Message));
    if (no_group) {
      const std::string where = Group_Line(lines, code + (cif ? ".cif" : ".cfl"), cif);
      if (!where.empty()) Term(where);
    }
    Term("");
    Term(" => PROGRAM VALTREN finished in error!");
    return 1;
  }

  // The listing, the summary, the restraints and the map of a run replace
  // the older files together; a run that fails keeps only its listing,
  // which says why.
  const std::string listing_name = code + ".bvs";
  File_Units::Begin_Replacement_Set();
  const int lst = File_Units::Free_Unit();
  File_Units::Open_Options replace;
  replace.status = File_Units::Status::Replace;
  replace.action = File_Units::Action::Write;
  if (lst < 0 || File_Units::Open_Replacing(lst, listing_name, replace) != 0) {
    Term(" => The listing " + listing_name + " cannot be written: " + File_Units::Last_Error());
    Term(" => PROGRAM VALTREN finished in error!");
    Run_Outputs::Commit_Keeping({});
    return 1;
  }
  auto out = [lst](std::string_view s) { File_Units::Write_Line(lst, s); };
  auto finish = [&](int status) {
    File_Units::Close(lst);
    const int written = status == 0 ? Run_Outputs::Commit()
                                    : Run_Outputs::Commit_Keeping(
                                          std::span<const std::string>(&listing_name, 1));
    if (written != 0) {
      Term(" => PROGRAM VALTREN finished in error!");
      status = 1;
    } else if (status == 0) {
      Term("");
      Term(" => Normal End of: PROGRAM VALTREN ");
      Term(" => Results in File: " + listing_name);
    }
    File_Units::Flush(Stdout_Unit);
    return status;
  };
  Banner(lst, true);
  out(" ");
  out("");

  Valtren_Options o;
  if (cif) {
    out(" => Data obtained from CIF file: " + code + ".cif");
    out("");
    const int u = File_Units::Free_Unit();
    if (u > 0 && File_Units::Open_Replacing(u, "CFL_file.cfl", replace) == 0) {
      File_Units::Write_Line(u, "Title  CFL-file generated from CIF file: " + code + ".cif");
      ORBX_Structure_Input::Write_CFL(u, cell, group, atoms);
      File_Units::Close(u);
      Term(" => A CFL-file has been generated from CIF -> CFL_file.cfl");
      Term("    This file may be used to add instructions for VALTREN");
    } else {
      Term(" => CFL_file.cfl cannot be written: " + File_Units::Last_Error());
    }
  } else {
    out(" => Content of the input file: ");
    out("");
    for (int i = 0; i < lines.nlines && i < static_cast<int>(lines.line.size()); ++i) {
      std::string l = lines.line[i];
      l.resize(ORBX_Structure_Input::Text_Line_Width, ' ');
      out("          " + l);
    }
  }
  out(" ");
  out("");
  ORBX_Cell::Write_Cell_Metrics(cell, lst);
  ORBX_Space_Groups::Write_SpaceGroup_Info(group, Stdout_Unit);
  ORBX_Atoms::Write_Atom_List_Info(atoms, std::nullopt, lst);

  bool charges = true;
  for (int i = 0; i < atoms.natoms; ++i)
    if (std::abs(atoms.atom[i].charge) <= 0.001f) {
      charges = false;
      break;
    }

  if (cif) {
    o.Distances = true;
  } else {
    Read_Valtren_Instructions(
        std::span<const std::string>(lines.line.data(),
                                     std::min<std::size_t>(lines.line.size(), lines.nlines)),
        o);
    if (o.Bv_Lines_Ignored > 0) {
      const std::string m = Format_IO::Write("(a,i3,a,i2,a)", " => Warning: ", o.Bv_Lines_Ignored,
                                             " BVPAR line(s) beyond the first ", Max_Bv_Lines,
                                             " are not used");
      Term(m);
      out(m);
    }
    // Distances the run cannot list are refused before any work is done.
    if (o.Dmax_Line > 0 && !(std::abs(o.dmax) <= Max_Dmax && std::abs(o.dangl) <= Max_Dmax)) {
      const std::string m = Format_IO::Write(
          "(a,f4.1,a)", " => DMAX gives a distance beyond ", Max_Dmax, " angstrom: no distance is listed");
      const std::string where = Line_Place(code + ".cfl", o.Dmax_Line,
                                           lines.line[static_cast<std::size_t>(o.Dmax_Line - 1)]);
      for (const std::string& l : {m, where, std::string(" => PROGRAM VALTREN finished in error!")}) {
        Term(l);
        out(l);
      }
      return finish(1);
    }
    // A map the run cannot make is refused before any work is done.
    const bool no_points = o.map.na < 1 || o.map.nb < 1 || o.map.nc < 1;
    if (o.Map && (no_points || static_cast<double>(o.map.na) * o.map.nb * o.map.nc >
                                   static_cast<double>(Max_Map_Points))) {
      const std::string m =
          no_points ? std::string(" => MAP needs at least one division along a, b and c: no map is made")
                    : Format_IO::Write("(a,i0,a)", " => A MAP of more than ", Max_Map_Points,
                                       " grid points cannot be made");
      const std::string where = Line_Place(code + ".cfl", o.map.Line,
                                           lines.line[static_cast<std::size_t>(o.map.Line - 1)]);
      for (const std::string& l : {m, where, std::string(" => PROGRAM VALTREN finished in error!")}) {
        Term(l);
        out(l);
      }
      return finish(1);
    }
    for (const int line : o.Unread_Lines) {
      const std::string m = " => Warning: the values of a DMAX, TOL or MAP line do not read: its defaults are used";
      const std::string where =
          Line_Place(code + ".cfl", line, lines.line[static_cast<std::size_t>(line - 1)]);
      Term(m);
      Term(where);
      out(m);
      out(where);
    }
  }

  if (o.Restraints)
    ORBX_Geometry::Write_Restraints_File(o.dmax, o.dangl, cell, group, atoms, lst,
                                         File_Units::Free_Unit(lst + 1));
  else if (o.Distances)
    ORBX_Geometry::Write_Restraints_File(o.dmax, o.dangl, cell, group, atoms, lst);
  else
    ORBX_Geometry::Write_Restraints_File(o.dmax, o.dangl, cell, group, atoms);
  if (ORBX_Geometry::Err_Geom) {
    const std::string m = Trimmed(ORBX_Geometry::Err_Geom_Mess);
    out("");
    out(m);
    Term("");
    Term(m);
    return finish(1);
  }

  Bond_Distributions(atoms, o.dmax, lst);

  BV::Bvs_Atom_List list;
  bool built = false;
  std::string map_line;  // the MAP line of a map that was refused
  auto build = [&]() {
    BV::Reset_Error_Bvs();
    BV::Allocate_Bvs_Atom_List(atoms.natoms, list);
    for (int i = 0; i < atoms.natoms; ++i) list.Atom[i] = atoms.atom[i];
    BV::Set_Species_Charges(list, group.Multiplicity, o.tolerance);
    built = true;
    return !BV::Err_Bvs;
  };
  auto end = [&](int status) {
    BV::Deallocate_Bvs_Atom_List(list);
    return finish(status);
  };
  if (o.Distortion) {
    if (!build()) {
      Bvs_Failure(lst, "Species on list: ");
      return end(1);
    }
    Polyhedra_Distortion(list, group, cell, lst);
  }
  if (!charges) {
    out("");
    out(" => Bond-Valence calculations imposible: ionic charges must be provided!");
  } else {
    if (!built && !build()) {
      Bvs_Failure(lst, "Species on list: ");
      return end(1);
    }
    BV::Reset_Error_Bvs();
    const int n_pairs = static_cast<int>(o.Bv_Lines.size());
    if (o.Bvpar)
      BV::Set_Bond_Valence_Table(list, n_pairs, o.Bv_Lines);
    else
      BV::Set_Bond_Valence_Table(list);
    // The user's pair lines hold for the pairs they name, also where the
    // internal table has parameters of its own; a line that cannot be
    // applied ends the run before any sum is made with other parameters.
    if (!BV::Err_Bvs && o.Bvpar) BV::Set_Bond_Valence_Pairs(list, n_pairs, o.Bv_Lines);
    if (BV::Err_Bvs) {
      std::string where =
          o.Bvpar ? Refused_Pair_Line(list, o, code + ".cfl", lines.line) : std::string();
      if (where.empty()) where = Unlisted_Species_Line(list, code + ".cfl", lines.line);
      Bvs_Failure(lst, "Setting Table: ", where);
      return end(1);
    }
    BV::Calc_BVS_Options options{.File_Code = code};
    if (o.Bvpar) options.N_Pairs = n_pairs;
    BV::Calc_BVS(list, lst, options);
    if (!BV::Err_Bvs && o.Map) {
      BV::Calc_Bvs_Map(list, group, cell, code, o.map.na, o.map.nb, o.map.nc, o.map.species,
                       o.map.drmax);
      // The map is made from its line alone: a map refused names that line.
      if (BV::Err_Bvs)
        map_line = Line_Place(code + ".cfl", o.map.Line,
                              lines.line[static_cast<std::size_t>(o.map.Line - 1)]);
    }
  }
  // A sum or map that could not be made: the files written so far stand,
  // and the run ends in error, saying what it did not do.
  const bool incomplete = BV::Err_Bvs;
  if (incomplete) {
    const std::string m = Trimmed(BV::Err_Bvs_Mess);
    out("");
    out(m);
    Term("");
    Term(m);
    if (!map_line.empty()) {
      out(map_line);
      Term(map_line);
    }
  }
  // The summary goes to the terminal from the file itself.
  if (!cif && charges) {
    const int u = File_Units::Open_For_Reading(code + "_sum.bvs");
    if (u > 0) {
      std::string l;
      while (File_Units::Read_Line(u, l) == 0) Term(l);
      File_Units::Close(u);
    }
  }
  if (incomplete) {
    out(" => PROGRAM VALTREN finished in error!");
    File_Units::Close(lst);
    if (Run_Outputs::Commit() == 0) Term(" => Results in File: " + listing_name);
    Term(" => PROGRAM VALTREN finished in error!");
    BV::Deallocate_Bvs_Atom_List(list);
    return 1;
  }
  out("");
  out(" => Normal End of: PROGRAM VALTREN ");
  return end(0);
}

}  // namespace Valtren
