// The representation-analysis driver: the input echo, the group, G_k and
// its irreps (computed or read), their listing and the group of k.
#include <cmath>
#include <vector>

#include "quendal_analysis.h"
#include "quendal_analysis_internal.h"
#include "symmetry/orbx_group_tables.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/orbx_numerics.h"

namespace Quendal {

namespace {

void W(const std::string& s) { File_Units::Write_Line(Listing_Unit, s); }

// Called before the lines are parsed, so the listing of a run that fails on its first keyword
// still has its heading.
void Banner() {
  W("");
  W("");
  W("   " + std::string(53, '+'));
  W("   +++ PROGRAM:Quendal (Version 4.10, November 2012)+++");
  W("   +++   Representation analysis of the Kestrano suite+++");
  W("   " + std::string(53, '+'));
  W("");
  W("  The calculation of the IRREPS of the little group is based in ");
  W("  the construction of the small representations along a chain of normal subgroups");
  W("  (extension and induction, after J. Zak), with the Orbelix library");
  W("  Program version 4.10");
  W("");
}

}  // namespace

// Reads exactly n_lines lines, a count the caller made beforehand, so any non-zero status within
// that count is an error. Input_Unit is closed on both ways out and the caller need not close it
// again.
bool Quendal_Analysis(int n_lines, const std::string& input_name, Analysis_Data& data,
                      std::string& message) {
  std::vector<std::string> lines;
  std::string l;
  for (int i = 0; i < n_lines; ++i) {
    const int ios = File_Units::Read_Line(Input_Unit, l);
    if (ios != 0) {
      File_Units::Close(Input_Unit);
      message = " => Error reading line " + std::to_string(i + 1) + " of file " + input_name;
      return false;
    }
    // A longer line is cut here without a message; what stands beyond Smb_Line_Length never
    // reaches the parser.
    lines.push_back(l.substr(0, std::min(l.size(), Smb_Line_Length)));
  }
  File_Units::Close(Input_Unit);
  return Quendal_Analysis_Of_Lines(lines, input_name, data, message);
}

// Works through the parsed items in file order, each KVEC using the group and irreps block known
// by then, and builds the sites afterwards. Listing_Unit must already be open. A false return
// leaves in `message` lines parted by '\n', which Quendal_Main prints one by one on the terminal
// and in the listing.
bool Quendal_Analysis_Of_Lines(const std::vector<std::string>& lines, const std::string& input_name,
                               Analysis_Data& data, std::string& message) {
  Banner();
  // `in` must stay alive and unchanged to the end of the function: `sites`, `spgr_item` and
  // `gen_item` point into its items.
  const Smb_Input in = Read_Smb_Lines(lines, input_name);
  data.Polar_Vectors = 1;
  data.Keep_In_Cell = false;
  ORBX_Numerics::Set_Comparison_Tolerance(Driver_Tolerance);
  // Index of the latest irreps block passed so far, -1 while there is none. With blocks 0 and 1
  // and a KVEC between them, that KVEC takes block 0.
  int block = -1;
  // A propagation vector before the file's irreps block takes that block;
  // the sites are made once the whole file is read, with the group of k and
  // the BASIR options the file ends with, wherever their lines stand.
  int first_block = -1;
  for (const Smb_Item& it : in.Items)
    if (it.Keyword == Smb_Keyword::Irreps_Block && first_block < 0) first_block = it.Block;
  std::vector<const Smb_Item*> sites;
  // The lines that gave the space group, for a group that cannot be built.
  const Smb_Item* spgr_item = nullptr;
  const Smb_Item* gen_item = nullptr;
  for (const Smb_Item& it : in.Items) {
    switch (it.Keyword) {
      case Smb_Keyword::Title:
        data.Title = it.Text;
        W(" => Title:" + Trimmed(it.Text));
        break;
      case Smb_Keyword::Spgr: {
        data.Spg_Symbol = it.Text;
        spgr_item = &it;
        W(" => Symbol of the space group: " + Trimmed(it.Text));
        data.Spg_Given = true;
        // A GEN list read earlier is dropped here. The flag comes back below only if the symbol
        // has standard generators, and the KVEC case relies on this to tell a standard symbol from
        // another.
        data.Gen_Given = false;
        std::string gens;
        ORBX_Group_Tables::Lookup_Standard_Generators(it.Text, gens);
        // A failed lookup is no error: the run goes on and the group is later built from the
        // symbol itself.
        if (!ORBX_Group_Tables::Group_Tables_Error && !Trimmed(gens).empty()) {
          data.Gen_Text = gens;
          W(" => The given space group " + Trimmed(it.Text) + " is standard, IT generators will be used ");
          W(" => List of space group generators: " + Trimmed(gens));
          data.Gen_Given = true;
        }
        break;
      }
      case Smb_Keyword::Gen:
        data.Gen_Text = it.Text;
        gen_item = &it;
        W(" => List of space group generators: " + Trimmed(it.Text));
        data.Gen_Given = true;
        break;
      case Smb_Keyword::Irreps_Block:
        data.Irreps_From_File = true;
        data.Full_Group_Irreps = in.Blocks[static_cast<std::size_t>(it.Block)].Full_Group;
        block = it.Block;
        break;
      case Smb_Keyword::Kvec: {
        data.Kvec = it.Kvec;
        data.Kvec_Label = it.Kvec_Label;
        File_Units::Write(Listing_Unit, "(a,3f8.4)", " => Propagation vector: ", data.Kvec[0], data.Kvec[1],
                          data.Kvec[2]);
        W(" => BZ-point labelled as " + Label2(data.Kvec_Label));
        // Items are handled in file order, so SPGR or GEN must stand before KVEC. Item lines count
        // from 0, hence the + 1 in the messages.
        if (!data.Gen_Given && !data.Spg_Given) {
          message = " => No information on space group is given, please provide SPGR/GEN before KVEC !\n"
                    " => (KVEC at line " + std::to_string(it.Line + 1) + " of file " + input_name + ")";
          return false;
        }
        // The group is made by one rule on both paths: the standard
        // generators of a standard symbol, the symbol itself otherwise, the
        // generator list when only GEN was given.
        Group_Source source;
        if (data.Spg_Given && data.Gen_Given) {
          source.Text = data.Spg_Symbol;
          source.Itc_Symbol = data.Spg_Symbol;
        } else if (data.Spg_Given) {
          source.Text = data.Spg_Symbol;
        } else {
          source.Text = data.Gen_Text;
          source.Generators_As_Text = true;
        }
        // Only a KVEC with no block before it looks ahead. Once `block` is set, a later KVEC does
        // not come back here, even if the block was set aside.
        if (block < 0 && first_block >= 0) {
          data.Irreps_From_File = true;
          data.Full_Group_Irreps = in.Blocks[static_cast<std::size_t>(first_block)].Full_Group;
          block = first_block;
        }
        Little_Group_State& lg = data.Little_Group;
        std::string why;
        bool ok = true;
        // A group that cannot be built is the fault of the line that gave
        // it, not of the propagation vector that asked for it.
        ORBX_Space_Groups::SpaceGroup_Record group;
        // Built ahead of the irreps for two uses: a bad group is reported against its own line,
        // and the operators of a block can be checked against it. The irreps routines below
        // receive `source`, not this record.
        if (!Build_Working_Group(source, group, why)) {
          const Smb_Item* given = source.Generators_As_Text ? gen_item : spgr_item;
          const char* keyword = source.Generators_As_Text ? "GEN" : "SPGR";
          message = " => " + why;
          if (given)
            message += std::string("\n => (") + keyword + " at line " + std::to_string(given->Line + 1) +
                       " of file " + input_name + ")";
          return false;
        }
        if (data.Irreps_From_File) {
          // The irreps of the file belong to its operators: a block whose
          // operators are not those of the group given (another setting or
          // origin of it) is set aside and the irreps are calculated.
          const Smb_Irreps_Block& b = in.Blocks[static_cast<std::size_t>(block)];
          {
            // The index of an operator of the block that the group lacks; a negative value means
            // the block can be used.
            const int outside = Operator_Outside_Group(b.Store, group);
            if (outside >= 0) {
              const std::string line =
                  " => Warning! The operator " +
                  Trimmed(ORBX_Space_Groups::Operator_To_Text(
                      b.Store.Gk_Rotation[static_cast<std::size_t>(outside)],
                      b.Store.Gk_Translation[static_cast<std::size_t>(outside)])) +
                  " of the irreps block at line " + std::to_string(b.Line + 1) + " of file " +
                  input_name + " is not an operator of the space group given";
              W(line);
              W("    (the block is in another setting): the block is not used");
              File_Units::Write_Line(File_Units::Stdout_Unit, line);
              // Clearing both flags sends control to the calculated branch below, so a block in
              // another setting costs a warning and not the run.
              data.Irreps_From_File = false;
              data.Full_Group_Irreps = false;
            }
          }
          why.clear();
        }
        if (data.Irreps_From_File) {
          if (data.Full_Group_Irreps) {
            W(" => The full representations of the space group are read from the input file ");
            W("    Normally they have been read from the Physically Irreducible Representations database: PIR_data.txt");
            W("    (data base of physically irreducible representations of the space groups)");
          } else {
            W(" => The representations of Gk are read from the input file ");
          }
          const Smb_Irreps_Block& b = in.Blocks[static_cast<std::size_t>(block)];
          // A copy, because `in` ends with this function while `data` goes on to the site
          // calculations.
          lg.Store = b.Store;
          ok = List_Read_Irreps(Listing_Unit, data.Kvec, data.Kvec_Label, source, data.Full_Group_Irreps,
                                in.Lines, b.Line, lg, why);
        } else {
          W(" => The representations of Gk will be calculated ");
          ok = Little_Group_Generators(Listing_Unit, data.Kvec, 0, data.Kvec_Label, source, 0, lg, why);
        }
        // Reached by both the read and the calculated irreps; a failure in either, or in the
        // listing here, is reported against the KVEC line.
        if (ok) {
          data.Lattice_Letter = lg.Working_Space_Group.Lattice_Letter;
          ok = List_Gk_Irreps(Listing_Unit, data.Kvec, lg.Store, why);
        }
        if (!ok) {
          message = " => " + why + "\n => (KVEC at line " + std::to_string(it.Line + 1) + " of file " +
                    input_name + ")";
          return false;
        }
        W("");
        W("");
        W(" => Alternative evaluation of the propagation vector group. ");
        W("    The ordering of the symmetry operators may be different ");
        W("    than the sequence numbering given above                 ");
        W("    --------------------------------------------------------");
        ORBX_Propagation_Vectors::Calc_Kvector_Group(data.Kvec, lg.Working_Space_Group, data.Kvector_Group);
        ORBX_Propagation_Vectors::Write_Kvector_Group(data.Kvector_Group, Listing_Unit);
        data.K_Equiv_Minus_K = data.Kvector_Group.K_Equiv_Minus_K;
        // Set only after every step for this vector has succeeded; Quendal_Main omits the
        // calculation when it is still false.
        data.Kvec_Given = true;
        break;
      }
      case Smb_Keyword::Basir:
        // The options of several BASIR lines add up: one line can switch an option on, but a later
        // line without it does not switch it back.
        if (it.Axial) data.Polar_Vectors = 0;
        if (it.Keep_In_Cell) data.Keep_In_Cell = true;
        data.Basir_Given = true;
        break;
      case Smb_Keyword::Atom:
      case Smb_Keyword::Subl:
        sites.push_back(&it);
        break;
    }
  }
  // Sites are added in file order. An ATOM line gives one position, from which its site is made; a
  // SUBL line hands over all its atoms and is the only kind that can stop the run here.
  for (const Smb_Item* it : sites) {
    if (it->Keyword == Smb_Keyword::Atom)
      Add_Atom_Site(data, it->Atom.Name, it->Atom.Positions[0]);
    else if (!Add_Sublattice_Site(data, it->Atom, message)) {
      message +=
          "\n => (SUBL at line " + std::to_string(it->Line + 1) + " of file " + input_name + ")";
      return false;
    }
  }
  // A parsing fault is reported only now, so the listing already shows the items that were read,
  // and a fault met while handling those items is reported in its place.
  if (!in.Ok) {
    message = in.Message;
    return false;
  }
  List_Sites(data);
  return true;
}

}  // namespace Quendal
