// The structure CIF of a run (a submission-form template with the refined
// structure of every phase filled in) and the powder-pattern CIF of a
// pattern (its profile points and reflections).  Each file is built whole
// and written under a temporary name that replaces the older file only
// once complete; a file that cannot be written stops the run naming it.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "structure_files/orbx_structure_input.h"
#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/data_model/phase_slot.h"
#include "engine/final_output/final_output.h"
#include "engine/profiles/profiles.h"
#include "engine/results/agreement.h"
#include "engine/run/front_end_state.h"
#include "engine/run/run_fault.h"
#include "engine/run_services/run_files.h"
#include "engine/run_services/run_observer.h"
#include "final_output_internal.h"
#include "symmetry/orbx_cell.h"
#include "symmetry/orbx_space_groups.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/orbx_text.h"
#include "text_math/read_back_guard.h"

namespace Final_Output {

namespace {

using Data_Model::Arrays;
using namespace Internal;

// Atom_Sites divides an isotropic B by this factor to get U, since B = 8 pi^2 U. A B of 0.7896,
// for example, becomes a U of 0.0100, and its deviation is scaled the same way.
constexpr double Eight_Pi2 = 78.95683520871486;


// The value with its deviation on its last digits, trimmed of trailing
// blanks (a non-negative value keeps its leading blank).
std::string Vs(float value, float sigma, std::size_t length = 30) {
  // The text begins with a blank for a non-negative value, so callers that set it in a fixed
  // column pass the result through Left, while Atom_Sites joins it to the row with single blanks.
  // The length argument is handed on to Value_Sigma_Text.
  std::string t;
  ORBX_Text::Value_Sigma_Text(value, sigma, t, length);
  return Trim(t);
}

const std::string Separator = "#" + std::string(77, '=');

// The file under construction, held in memory as one string per record. Nothing reaches the disk
// until l is handed to one of the writers at the end, and the size of l also serves as the mark by
// which End_Loop tells whether a loop has received rows.
struct Cif_Lines {
  std::vector<std::string> l;
  // An empty string is stored as one blank, so that no record has zero length; Blank gives the
  // same record.
  void operator()(std::string_view s) { l.emplace_back(s.empty() ? std::string(" ") : std::string(s)); }
  void Blank() { l.emplace_back(" "); }
  // The data name, blanks up to column c - 1 and "?" in column c (one
  // blank at least).
  void Item(std::string_view name, std::size_t c) {
    std::string s(name);
    // With c = 38 a name of 13 characters is padded to 37 and its "?" falls in column 38. A name
    // of 37 characters or more fails the test and gets a single blank instead, so name and value
    // stay two separate words even though the column is lost.
    s = s.size() + 1 < c ? Pad(s, c - 1) : s + " ";
    l.push_back(s + "?");
  }
  void Items(std::initializer_list<std::string_view> names, std::size_t c) {
    for (auto n : names) Item(n, c);
  }
  // A loop whose header ends at `header_end` and that received no row gets
  // one row of "?" (a loop without values is no CIF).
  void End_Loop(std::size_t header_end, int items, std::string_view indent = " ") {
    // The caller must take header_end after its last header line and before its first row; a row,
    // or even a blank record, added in between changes the size and suppresses the "?" row. The
    // items argument must equal the number of data names in the header, because CIF assigns loop
    // values to names by counting them.
    if (l.size() != header_end) return;
    std::string row(indent);
    for (int i = 0; i < items; ++i) row += i ? "   ?" : "?";
    l.push_back(row);
  }
  // A CIF text field opens and closes with a semicolon in the first column of a line, which is why
  // middle and end go in without indentation. The name may carry a trailing comment, as the
  // contact address does.
  void Text(std::string_view name, std::string_view middle = "; ?", std::string_view end = ";") {
    l.emplace_back(name);
    l.emplace_back(middle);
    l.emplace_back(end);
  }
};


// Both kinds of file end with these four records. They begin with "#", so a CIF reader passes over
// them as comments although the last one holds quotes and a semicolon.
const std::string Char_Set_Test[4] = {
    "# The following lines are used to test the character set of files sent by     ",
    "# network email or other means. They are not part of the CIF data set.        ",
    "# abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789              ",
    "# !@#$%^&*()_+{}:\"~<>?|\\-=[];'`,./ "};

// Chooses between the two layouts of a structure CIF: powder items when the run refines a pattern
// and Int_Flag is not set for it, single-crystal items in the other cases. Write_Structure_Cif
// asks once and hands the answer down, so the sections of a file agree on it.
bool Powder_Kind(Data_Model::Engine_Records& R, int pattern) {
  return Data_Model::Global(R).ICRYG == Data_Model::Run_Kind::Pattern_Refinement &&
         !Data_Model::Pattern(R, pattern).Int_Flag;
}

// Writes the block data_global, which stands once at the head of the file before the blocks of the
// phases. Apart from the title, nothing here depends on the run: the rest is fixed template text
// with "?" for the user to fill in.
void Header_And_Global_Block(Data_Model::Engine_Records& R, Cif_Lines& o) {
  const std::string hashes(78, '#');
  o(hashes);
  o("###      Kestrano-generated CIF output file  (version: May 2011)           ###");
  o("###      Template of CIF submission form for structure report              ###");
  o(hashes);
  o.Blank();
  o("# This file has been generated using Kestrano taking one example of ");
  o("# structure report provided by Acta Cryst. It is given as a 'template' with ");
  o("# filled structural items. Many other items are left unfilled and it is the  ");
  o("# responsibility of the user to properly fill or suppress them. In principle ");
  o("# all question marks '?' should be replaced by the appropriate text or ");
  o("# numerical value depending on the kind of CIF item. ");
  o("# See the document: cif_core.dic (URL: https://www.iucr.org/resources/cif) for details. ");
  o.Blank();
  o("# Please notify any error or suggestion to: ");
  // A neutral contact: the maintainers of the local installation.
  o("#           the maintainers of this Kestrano installation");
  o("# Improvements will be progressively added as needed.");
  o.Blank();
  o(Separator);
  o(" data_global");
  o(Separator);
  o.Blank();
  o("# PROCESSING SUMMARY (IUCr Office Use Only)");
  o.Blank();
  o.Item("_journal_data_validation_number", 38);
  o.Blank();
  o.Items({"_journal_date_recd_electronic", "_journal_date_to_coeditor", "_journal_date_from_coeditor",
           "_journal_date_accepted", "_journal_date_printers_first", "_journal_date_printers_final",
           "_journal_date_proofs_out", "_journal_date_proofs_in", "_journal_coeditor_name",
           "_journal_coeditor_code"},
          38);
  o.Text("_journal_coeditor_notes");
  o.Item("_journal_techeditor_code", 38);
  o.Text("_journal_techeditor_notes");
  o.Items({"_journal_coden_ASTM", "_journal_name_full", "_journal_year", "_journal_volume",
           "_journal_issue", "_journal_page_first", "_journal_page_last", "_journal_paper_category",
           "_journal_suppl_publ_number", "_journal_suppl_publ_pages"},
          38);
  o.Blank();
  o(Separator);
  o.Blank();
  o("# 1. SUBMISSION DETAILS");
  o.Blank();
  o("_publ_contact_author_name            ?  # Name of author for correspondence");
  o.Text("_publ_contact_author_address            # Address of author for correspondence");
  o.Items({"_publ_contact_author_email", "_publ_contact_author_fax", "_publ_contact_author_phone"}, 38);
  o.Blank();
  o.Text("_publ_contact_letter");
  o.Blank();
  o.Items({"_publ_requested_journal", "_publ_requested_coeditor_name"}, 38);
  o("_publ_requested_category             ?   # Acta C: one of CI/CM/CO/FI/FM/FO");
  o.Blank();
  o.Blank();
  o("# Definition of non standard CIF items (Reliability indices used in KESTRANO) ");
  o.Blank();
  o("loop_ ");
  o("_publ_manuscript_incl_extra_item");
  o("_publ_manuscript_incl_extra_info");
  o("_publ_manuscript_incl_extra_defn");
  // These two lines are CIF comments and do not count as loop values. The rows that follow hold
  // three values for the three names above, and they define the non-standard items that
  // Profile_Factor_Lines writes later, so a name changed in one place must be changed in the
  // other.
  o("#      Name                               Explanation                 Standard?");
  o("#     ------                              -----------                 ---------");
  o(" '_pd_proc_ls_prof_cR_factor'    'Prof. R-factor CORRECTED for background'   no");
  o(" '_pd_proc_ls_prof_cwR_factor'   'wProf.R-factor CORRECTED for background'   no");
  o(" '_pd_proc_ls_prof_cwR_expected' 'wProf.Expected CORRECTED for background'   no");
  o(" '_pd_proc_ls_prof_chi2'         'Chi-square for all considered points'      no");
  o(" '_pd_proc_ls_prof_echi2'        'Chi-2 for points with Bragg contribution'  no");
  o(Separator);
  o.Blank();
  o("# 3. TITLE AND AUTHOR LIST");
  o.Blank();
  const std::string& title = Data_Model::Global(R).Title;
  // A run of one pattern whose title does not begin with COMM shows its title whole; otherwise the
  // first four characters are dropped, so that "COMM Quartz" shows Quartz. The size test is needed
  // because substr(4) throws on a title shorter than four characters; such a title gives an empty
  // text here.
  const bool comm = title.rfind("COMM", 0) == 0;
  const std::string shown = Data_Model::Limits().NPAT == 1 && !comm
                                ? Trim(title)
                                : Trim(title.size() > 4 ? std::string_view(title).substr(4)
                                                        : std::string_view());
  o("_publ_section_title");
  o("; '" + shown + "'");
  o(";");
  o("_publ_section_title_footnote");
  o(";");
  o(";");
  o.Blank();
  o("# The loop structure below should contain the names and addresses of all ");
  o("# authors, in the required order of publication. Repeat as necessary.");
  o.Blank();
  o("loop_");
  o("    _publ_author_name");
  o("    _publ_author_footnote");
  o("    _publ_author_address");
  o("?                                   #<--'Last name, first name' ");
  // The loop has three names. The "?" line above fills the author's name, and these two text
  // fields fill the footnote and the address, which completes one row.
  for (int i = 0; i < 2; ++i) {
    o("; ?");
    o(";");
  }
  o.Blank();
  o(Separator);
  o.Blank();
  o("# 4. TEXT");
  o.Blank();
  o.Text("_publ_section_synopsis", ";  ?");
  o.Text("_publ_section_abstract", "; ?", ";          ");
  o.Text("_publ_section_comment");
  o("_publ_section_exptl_prep      # Details of the preparation of the sample(s)");
  o("                              # should be given here. ");
  o("; ?");
  o(";");
  for (auto n : {"_publ_section_exptl_refinement", "_publ_section_references",
                 "_publ_section_figure_captions", "_publ_section_acknowledgements"})
    o.Text(n);
  o.Blank();
  o(Separator);
  o.Blank();
  o(Separator);
  o("# If more than one structure is reported, the remaining sections should be ");
  o("# completed per structure. For each data set, replace the '?' in the");
  o("# data_? line below by a unique identifier.");
}

// Lists the scattering data of the species used by the atoms of a phase. The marks belong to the
// file and not to the phase: a species is written in the block of the first phase that uses it and
// skipped later, so a phase that brings no new species ends with the "?" row of End_Loop. Phase 0
// has no atoms and gets that row too.
void Species_Loop(Data_Model::Engine_Records& R, Cif_Lines& o, int phase, int pattern, int offset,
                  std::array<bool, 17>& marks) {
  const Data_Model::Pattern_Record& pr = Data_Model::Pattern(R, pattern);
  // The radiation is taken from the phase's own record in this pattern, and from the pattern
  // itself when the block stands for no phase. Electrons share the column layout of X-rays, so the
  // header, the rows and the count given to End_Loop all hang on the same flag.
  const int jtyp = phase > 0 ? Data_Model::Phase_Pattern(R, phase, pattern).Jtyp : pr.JOBTYP;
  const bool xrays = Data_Model::Xray_Job(jtyp) || jtyp == Data_Model::Job_Type::Electron;
  o("loop_");
  o("    _atom_type_symbol               ");
  if (xrays) {
    for (const char* n : {"a1", "b1", "a2", "b2", "a3", "b3", "a4", "b4"})
      o(std::string("    _atom_type_scat_Cromer_Mann_") + n + " ");
    o("    _atom_type_scat_Cromer_Mann_c ");
    o("    _atom_type_scat_dispersion_real ");
    o("    _atom_type_scat_dispersion_imag ");
  } else {
    o("    _atom_type_scat_length_neutron      ");
  }
  o("    _atom_type_scat_source          ");
  const std::size_t header_end = o.l.size();
  const int nat = phase > 0 ? Data_Model::Phase(R, phase).Nat : 0;
  // Atoms of the phases lie one after another in a single 1-based sequence; offset is the number
  // of atoms before this phase. With an offset of 5 and 3 atoms, records 6 to 8 are read.
  for (int a = offset + 1; a <= offset + nat; ++a) {
    const int m = Data_Model::Atom(R, a).Atom_Species_Index(1, pattern);
    // The range test comes before the look-up because marks has 17 places, of which 1 to 16 are
    // used. An atom whose index falls outside that range contributes no row.
    if (m < 1 || m > 16 || marks[static_cast<std::size_t>(m)]) continue;
    marks[static_cast<std::size_t>(m)] = true;
    const std::string sym = Pad(pr.Species.Label[m].View(), 4).substr(0, 4);
    if (xrays) {
      // One X-ray row spreads over three records: the symbol with six coefficients, then three
      // coefficients with the two dispersion terms, then the source. That makes 7 + 5 + 1 = 13
      // values, matching the 13 names of the header; CIF lets a loop row run over several lines.
      std::vector<float> c;
      for (int k = 1; k <= 9; ++k) c.push_back(pr.Species.Coefficients(k, m));
      o(Format_IO::Write("(a,6f10.5)", sym, c[0], c[1], c[2], c[3], c[4], c[5]));
      o(Format_IO::Write("(a,5f10.5)", "    ", c[6], c[7], c[8], pr.Species.Real_Part[m],
                         pr.Species.Imag_Part[m]));
      o(" International_Tables_for_Crystallography_Vol.C(1991)_Tables_6.1.1.4_and_6.1.1.5");
    } else {
      o(Format_IO::Write("(a,f10.5,a)", sym, pr.Species.Real_Part[m],
                         " Neutron_News_Vol.3_No.3_(1992)_p26-37"));
    }
  }
  // The counts follow the header: symbol, nine coefficients, two dispersion terms and source make
  // 13; symbol, scattering length and source make 3.
  o.End_Loop(header_end, xrays ? 13 : 3);
}

// The direct cell of the phase in the pattern with its deviations, from
// the refined metric when any cell parameter is refined.
}  // namespace

void Internal::Phase_Cell_Of(Data_Model::Engine_Records& R, int phase, int pattern,
                             std::array<float, 6>& cell, std::array<float, 6>& sigma) {
  // The stored constants are copied and the deviations set to zero before anything can return, so
  // both outputs are complete on every path. Cell_Constants counts from 1 and the output arrays
  // from 0.
  const Data_Model::Phase_Pattern_Record& pp = Data_Model::Phase_Pattern(R, phase, pattern);
  bool refined = false;
  for (int k = 1; k <= 6; ++k) {
    cell[static_cast<std::size_t>(k - 1)] = pp.Cell_Constants[k];
    sigma[static_cast<std::size_t>(k - 1)] = 0.0f;
    refined = refined || pp.Phase_Numbers[Data_Model::Phase_Slot::Cell(k)] != 0;
  }
  // Without a refined cell parameter, or with no refined parameter in the run, there is nothing to
  // derive a deviation from and the zeros stand.
  if (!refined || Data_Model::Global(R).NREF_Count < 1) return;
  Agreement::Matrix6 m{};
  Agreement::Cell6 c{};
  Agreement::Direct_Cell_And_Sigmas(R, pattern, m, c, phase);
  // The diagonal of m is taken as the deviation as it stands, without a square root. A parameter
  // whose number is 0 keeps a deviation of 0 even when others of the same cell are refined. The
  // cell itself stays as copied above; c is not read.
  for (std::size_t i = 0; i < 6; ++i)
    if (pp.Phase_Numbers[Data_Model::Phase_Slot::Cell(static_cast<int>(i) + 1)] != 0)
      sigma[i] = m[i][i];
}

namespace {

// The crystal system of a group; a group given by its operators names
// none, and gets the system of their rotations.  "?" when even they name
// none (a CIF value is never empty).
std::string Crystal_System_Of(const ORBX_Space_Groups::SpaceGroup_Record& g) {
  if (const std::string named = Trim(g.Crystal_System); !named.empty()) return named;
  std::vector<ORBX_Space_Groups::Int_Matrix3> rotations;
  for (const auto& op : g.Operators) rotations.push_back(op.Rotation);
  // The library's error state is the phase's, not this writer's.
  const bool error = ORBX_Space_Groups::Symmetry_Error;
  const std::string message = ORBX_Space_Groups::Symmetry_Error_Message;
  // The value 0 stands for "no system found" and survives if the library call sets nothing, which
  // leads to the "?" below.
  int system = 0;
  char family = ' ';
  ORBX_Space_Groups::Crystal_System_From_Rotations(static_cast<int>(rotations.size()), rotations,
                                                   system, family);
  // Put back directly after the call, before the result is judged, so that neither outcome leaves
  // the library's flag or message changed for code that looks at them later.
  ORBX_Space_Groups::Symmetry_Error = error;
  ORBX_Space_Groups::Symmetry_Error_Message = message;
  // Systems are numbered from 1 and the table of names from 0, hence system - 1. The upper test
  // keeps a number beyond the table from being used as an index.
  return system >= 1 && system <= static_cast<int>(ORBX_Space_Groups::Crystal_System_Names.size())
             ? std::string(
                   ORBX_Space_Groups::Crystal_System_Names[static_cast<std::size_t>(system - 1)])
             : std::string("?");
}

// A symbol in quotes; the "unknown" of a group given by its operators (and
// a blank one) as CIF's unknown value, so that readers take the operators'
// loop instead of looking the word up as a symbol.
std::string Known_Symbol(const std::string& symbol) {
  // The comparison ignores case. A symbol needs its quotes because it usually contains blanks, as
  // in 'P 21/c', while the "?" goes out bare: in quotes it would be a piece of text and not CIF's
  // unknown value.
  const std::string t = Trim(symbol);
  return t.empty() || ORBX_Text::Upper_Case_Copy(t) == "UNKNOWN" ? std::string("?") : "'" + t + "'";
}

// Every operator of a phase's group, in the texts of the group record: the
// operators of the record, then those that the phase's centre (Cen 2) and
// the lattice of its symbol add to them.  A phase given by its operators
// (Isy not 0) types the reduced set only, the structure factors completing
// it so; a group from a symbol has them all already and keeps its list.
std::vector<std::string> Group_Operator_Texts(const Data_Model::Phase_Record& ph) {
  const auto& g = ph.Phase_SpaceGroup;
  std::vector<std::string> texts;
  std::vector<ORBX_Space_Groups::Symmetry_Operator> ops;
  // The smaller of the two counts is used, so a Multiplicity larger than the list of texts does
  // not lead past its end.
  const int n = std::min(g.Multiplicity, static_cast<int>(g.Operator_Texts.size()));
  for (int i = 0; i < n; ++i) {
    texts.push_back(Left(g.Operator_Texts[static_cast<std::size_t>(i)]));
    if (i < static_cast<int>(g.Operators.size()))
      ops.push_back(g.Operators[static_cast<std::size_t>(i)]);
  }
  // The list is extended only for a group given by its operators, and only when each text taken
  // has its operator beside it; with fewer operators than texts the products below would be
  // incomplete, so the texts are returned as they stand.
  if (ph.Isy == Data_Model::Symmetry_Input::Symbol || static_cast<int>(ops.size()) != n)
    return texts;
  // Two operators are the same when their rotations are equal and their translations differ by
  // whole cells. Translations of 0.99999 and 0 differ from the nearest integer by 0.00001, which
  // is within the tolerance of 0.0001, so they count as one.
  const auto same = [](const ORBX_Space_Groups::Symmetry_Operator& a,
                       const ORBX_Space_Groups::Symmetry_Operator& b) {
    if (a.Rotation != b.Rotation) return false;
    for (std::size_t i = 0; i < 3; ++i) {
      const float d = a.Translation[i] - b.Translation[i];
      if (std::abs(d - std::round(d)) > 1e-4f) return false;
    }
    return true;
  };
  // Appends an operator and its text unless an equal one is already there. This lets a user type
  // operators that the centre or the lattice would also generate without getting them twice in the
  // CIF, and it keeps ops and texts in step. The operator is taken by value because its
  // translation is changed.
  const auto add = [&](ORBX_Space_Groups::Symmetry_Operator op) {
    // Brings the translation into one cell: -0.5 becomes 0.5 and 1.0 becomes 0. The small addition
    // makes a value just under 1, such as 0.999995, fall to about 0 instead of staying near 1.
    for (float& t : op.Translation) t -= std::floor(t + 1e-5f);
    for (const auto& known : ops)
      if (same(known, op)) return;
    ops.push_back(op);
    texts.push_back(Left(ORBX_Space_Groups::Operator_To_Text(op)));
  };
  // The count is fixed before the loop because add makes ops grow while the loop runs; reading
  // ops.size() in the condition would also invert the operators just added.
  const std::size_t reduced = ops.size();
  if (ph.Cen == Data_Model::Centrosymmetry::Centric)
    for (std::size_t i = 0; i < reduced; ++i) {
      // A copy and not a reference, since add may reallocate ops. The centre is at the origin, so
      // the product negates both rotation and translation: x,y,z+1/2 gives -x,-y,-z-1/2, which add
      // brings to -x,-y,-z+1/2.
      ORBX_Space_Groups::Symmetry_Operator op = ops[i];
      for (auto& row : op.Rotation)
        for (int& x : row) x = -x;
      for (float& t : op.Translation) t = -t;
      add(op);
    }
  // Taken after the centre has been applied, so that the lattice translations reach the inverted
  // operators as well. Two typed operators with a centre give four, and with an F lattice, which
  // has three centring vectors, 4 + 3 x 4 = 16, provided none of them coincide.
  const std::size_t centric = ops.size();
  for (const auto& c : Symbol_Centring(ph.SG_Symbol))
    for (std::size_t i = 0; i < centric; ++i) {
      ORBX_Space_Groups::Symmetry_Operator op = ops[i];
      for (std::size_t k = 0; k < 3; ++k) op.Translation[k] += c[k];
      add(op);
    }
  return texts;
}

// Writes symmetry and cell of a phase in one of three forms. Phase 0 gets an empty symmetry
// template and no cell lines; a phase with cell_pattern 0 gets its symmetry and a "?" for each
// cell item; otherwise the cell is written with its deviations. The operators loop comes from
// Group_Operator_Texts, which completes a typed reduced set.
void Crystal_Data(Data_Model::Engine_Records& R, Cif_Lines& o, int phase, int cell_pattern) {
  if (phase == 0) {
    o("_symmetry_cell_setting                ?");
    o("_symmetry_space_group_name_H-M       '?'");
    o("_symmetry_space_group_name_Hall      '?'");
    o.Blank();
    o("loop_");
    o("    _symmetry_equiv_pos_as_xyz   #<--must include 'x,y,z'");
    o(" ?");
    o.Blank();
    return;
  }
  const Data_Model::Phase_Record& ph = Data_Model::Phase(R, phase);
  const auto& g = ph.Phase_SpaceGroup;
  o("_symmetry_cell_setting                " + Crystal_System_Of(g));
  o("_symmetry_space_group_name_H-M       " + Known_Symbol(g.HM_Symbol));
  o("_symmetry_space_group_name_Hall      " + Known_Symbol(g.Hall_Symbol));
  o.Blank();
  o("loop_");
  o("    _symmetry_equiv_pos_as_xyz   #<--must include 'x,y,z'");
  for (const std::string& text : Group_Operator_Texts(ph)) o("'" + text + "'");
  o.Blank();
  const char* names[6] = {"_cell_length_a", "_cell_length_b", "_cell_length_c",
                          "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"};
  // Returning here keeps a phase that takes part in no pattern from showing cell constants that
  // were not given. The names stay in the file with "?", so the template remains complete.
  if (cell_pattern == 0) {
    for (const char* name : names) o(Pad(name, 37) + "?");
    o(Pad("_cell_volume", 37) + "?");
    o(Pad("_cell_formula_units_Z", 37) + "?");
    o(Pad("_cell_measurement_temperature", 37) + "?");
    return;
  }
  Agreement::Cell6 cell{}, sigma{};
  Phase_Cell_Of(R, phase, cell_pattern, cell, sigma);
  // A range test, so it relies on the trigonal and hexagonal Laue classes being numbered without
  // another class between them.
  const bool hexagonal = ph.Laue >= Data_Model::Laue_Class::Trigonal_Low &&
                         ph.Laue <= Data_Model::Laue_Class::Hexagonal_High;
  // In a trigonal or hexagonal phase b is tied to a, so it repeats the value and deviation of a,
  // and the angles are shown without a deviation because symmetry holds them. The c length, k = 2,
  // goes through the last branch like the parameters of other systems.
  for (std::size_t k = 0; k < 6; ++k) {
    std::string t;
    if (hexagonal && k == 1)
      t = Vs(cell[0], sigma[0]);
    else if (hexagonal && k >= 3)
      t = Vs(cell[k], 0.0f);
    else
      t = Vs(cell[k], sigma[k]);
    o(Pad(names[k], 37) + Left(t));
  }
  // cell_pattern 0: a phase in no pattern, whose cell no line gives.
  const Data_Model::Phase_Pattern_Record& pp =
      Data_Model::Phase_Pattern(R, phase, std::max(cell_pattern, 1));
  // The record holds a variance, so its root is shown: 0.04 gives a deviation of 0.2. The lower
  // bound of 0 keeps a slightly negative variance from turning into a NaN in the file.
  o(Pad("_cell_volume", 37) +
    Left(Vs(pp.Cell_Volume, std::sqrt(std::max(0.0f, pp.Cell_Volume_Variance)), 132)));
  o(Pad("_cell_formula_units_Z", 37) + "?");
  o(Pad("_cell_measurement_temperature", 37) + "?");
}

// The order of the tests matters. Synchrotron data are X-ray data too and must be caught before
// the general X-ray branch; the time-of-flight test is reached only after X-rays and electrons
// have been ruled out, and what remains is written as a constant-wavelength neutron experiment.
void Radiation_Lines(Data_Model::Engine_Records& R, Cif_Lines& o, int phase, int pattern) {
  const Data_Model::Pattern_Record& pr = Data_Model::Pattern(R, pattern);
  const int jtyp = phase > 0 ? Data_Model::Phase_Pattern(R, phase, pattern).Jtyp : pr.JOBTYP;
  // Built once and written by the synchrotron, electron and reactor branches. The laboratory X-ray
  // and time-of-flight branches leave it out; a time-of-flight pattern has no single wavelength to
  // give.
  const std::string wave = "_diffrn_radiation_wavelength      " + Format_IO::Write("(f12.5)", pr.Lambda1);
  if (Data_Model::Xray_Job(jtyp) && pr.ILOR == Data_Model::Lorentz_Geometry::Synchrotron) {
    o("_diffrn_source          'Synchrotron' ");
    o("_diffrn_radiation_type  '?'  # Put here the name of the beam-line and site ");
    o(wave);
  } else if (Data_Model::Xray_Job(jtyp)) {
    o("_diffrn_source              ? # Put here: 'rotating-anode X-ray tube' or similar ");
    o("_diffrn_radiation_type     'X-ray' ");
    o("_diffrn_source_target       ? # Put here the chemical symbol of the anode");
  } else if (jtyp == Data_Model::Job_Type::Electron) {
    o("_diffrn_source                   'Electron Microscope' ");
    o("_diffrn_radiation_type           'Electrons' ");
    o(wave);
    o("_diffrn_source_type  ?  # Put here the type of electron microscope and site");
  } else if (pr.IXUNIT == Data_Model::X_Unit::Time_Of_Flight) {
    o("_diffrn_source           'spallation source'");
    o("_diffrn_source_target     ?  # Put here the type of target ");
    o("_diffrn_radiation_type   'TOF Neutron Diffraction' ");
    o("_diffrn_source_type       ?  # Put here the diffractometer and site ");
  } else {
    o("_diffrn_source           'nuclear reactor' ");
    o("_diffrn_radiation_type   'Constant Wavelength Neutron Diffraction' ");
    o(wave);
    o("_diffrn_source_type      ?  # Put here the diffractometer and site");
  }
}

void Specimen_Lines(Cif_Lines& o) {
  // The 42 blanks put the "#" of a continued comment in column 43, under the comment it continues.
  const std::string cont(42, ' ');
  o("# The next three fields give the specimen dimensions in mm.  The equatorial");
  o("# plane contains the incident and diffracted beam.");
  o.Blank();
  o("_pd_spec_size_axial               ?       # perpendicular to ");
  o(cont + "# equatorial plane");
  o("_pd_spec_size_equat               ?       # parallel to ");
  o(cont + "# scattering vector");
  o(cont + "# in transmission");
  o("_pd_spec_size_thick               ?       # parallel to ");
  o(cont + "# scattering vector");
  o(cont + "# in reflection");
  o.Blank();
  o("# The next five fields are character fields that describe the specimen.");
  o.Blank();
  o("_pd_spec_mounting                         # This field should be");
  o(cont + "# used to give details of the ");
  o(cont + "# container.");
  o("; ?");
  o(";");
  o("_pd_spec_mount_mode               ?       # options are 'reflection'");
  o(cont + "# or 'transmission'");
  o("_pd_spec_shape                    ?       # options are 'cylinder' ");
  o(cont + "# 'flat_sheet' or 'irregular'");
  o.Item("_pd_char_particle_morphology", 35);
  o("_pd_char_colour                   ?       # use ICDD colour descriptions");
  o.Blank();
  o("# The following three fields describe the preparation of the specimen.");
  o("# The cooling rate is in K/min.  The pressure at which the sample was ");
  o("# prepared is in kPa.  The temperature of preparation is in K.        ");
  o.Blank();
  o.Items({"_pd_prep_cool_rate", "_pd_prep_pressure", "_pd_prep_temperature"}, 35);
}

// Writes the measurement items of one of the two layouts. The powder branch fills in points and
// range from the pattern and returns; the single-crystal branch is template text with "?" values
// throughout.
void Measured_Data(Data_Model::Engine_Records& R, Cif_Lines& o, int pattern, bool powder) {
  const Data_Model::Pattern_Record& pr = Data_Model::Pattern(R, pattern);
  if (powder) {
    o("_pd_meas_scan_method      ?   # options are 'step', 'cont',");
    o("                              # 'tof', 'fixed' or");
    o("                              # 'disp' (= dispersive)");
    o.Text("_pd_meas_special_details", ";  ?");
    o.Blank();
    o("#  The following four items give details of the measured (not processed)");
    o("#  powder pattern.  Angles are in degrees.");
    o.Blank();
    o(Pad("_pd_meas_number_of_points", 34) + Left(Format_IO::Write("(i6)", pr.NPTS)));
    if (pr.IXUNIT == Data_Model::X_Unit::Two_Theta) {
      // The range here is the measured one, as the pattern holds it. Refinement_Items gives the
      // same limits again less the zero shift, under the names for processed data.
      o(Pad("_pd_meas_2theta_range_min", 34) + Left(Format_IO::Write("(f12.5)", pr.Thmin)));
      o(Pad("_pd_meas_2theta_range_max", 34) + Left(Format_IO::Write("(f12.5)", pr.Thmax)));
      o(Pad("_pd_meas_2theta_range_inc", 34) + Left(Format_IO::Write("(f12.6)", pr.Step)));
    } else {
      // The angle items would claim microseconds or keV as degrees: the
      // range of a time-of-flight or energy pattern stands as a comment.
      o("# Measured range (min, max, increment) in the pattern's unit:");
      o("#" + Format_IO::Write("(3f14.6)", pr.Thmin, pr.Thmax, pr.Step));
    }
    if (pr.IXUNIT == Data_Model::X_Unit::Time_Of_Flight) {
      o.Blank();
      o("# The following three items are used for time-of-flight measurements only.");
      o.Blank();
      o(Pad("_pd_instr_dist_src/spec", 34) + "?");
      o(Pad("_pd_instr_dist_spec/detc", 34) + "?");
      // Time-of-flight detectors stand at a fixed angle, so the bank angle is the value that can
      // be filled in; the two flight distances are left to the user.
      o(Pad("_pd_meas_2theta_fixed", 34) + Left(Format_IO::Write("(f10.4)", pr.Bank_Angle)));
    }
    return;
  }
  o.Blank();
  o.Items({"_diffrn_reflns_number", "_diffrn_reflns_av_R_equivalents", "_diffrn_reflns_av_sigmaI/netI",
           "_diffrn_reflns_theta_min", "_diffrn_reflns_theta_max"},
          38);
  o("_diffrn_reflns_theta_full            ?   # Not in version 2.0.1");
  o("_diffrn_measured_fraction_theta_max  ?   # Not in version 2.0.1");
  o("_diffrn_measured_fraction_theta_full ?   # Not in version 2.0.1");
  o.Items({"_diffrn_reflns_limit_h_min", "_diffrn_reflns_limit_h_max", "_diffrn_reflns_limit_k_min",
           "_diffrn_reflns_limit_k_max", "_diffrn_reflns_limit_l_min", "_diffrn_reflns_limit_l_max",
           "_diffrn_reflns_reduction_process"},
          38);
  o.Blank();
  o.Items({"_diffrn_standards_number", "_diffrn_standards_interval_count",
           "_diffrn_standards_interval_time", "_diffrn_standards_decay_%"},
          38);
  // One row of three "?" for the three index names, written directly because this loop receives no
  // data.
  o("loop_");
  o("    _diffrn_standard_refln_index_h");
  o("    _diffrn_standard_refln_index_k");
  o("    _diffrn_standard_refln_index_l");
  o("?   ?   ?");
}

// The profile agreement factors of a pattern, uncorrected and corrected
// for the background, and its two chi-squared values.
void Profile_Factor_Lines(Cif_Lines& o, const Data_Model::Pattern_Record& pr) {
  // Both files get these lines, the structure CIF through Refinement_Items and the powder CIF from
  // Write_Powder_Cif, so a change here shows in both. The R-factors and the first chi-squared come
  // from Agreement.All; the last value comes from Agreement.Bragg.
  const auto& ag = pr.Agreement.All;
  // The label carries its own trailing blanks, and the number follows it directly in a field of
  // 12. A label without a blank at its end could run into a wide number and spoil the item.
  struct Factor {
    const char* label;
    float value;
  };
  const auto group = [&](std::initializer_list<const char*> comments,
                         std::initializer_list<Factor> factors) {
    for (const char* c : comments) o(c);
    o.Blank();
    for (const Factor& x : factors) o(x.label + Format_IO::Write("(f12.4)", x.value));
  };
  const char* summed = "#  The sum is extended to all non-excluded points.";
  group({"#  The following profile R-factors are NOT CORRECTED for background", summed,
         "#  These are the current CIF standard"},
        {{"_pd_proc_ls_prof_R_factor          ", ag.Rp},
         {"_pd_proc_ls_prof_wR_factor         ", ag.Rwp},
         {"_pd_proc_ls_prof_wR_expected       ", ag.Rexp}});
  o.Blank();
  group({"#  The following profile R-factors are CORRECTED for background", summed,
         "#  These items are not in the current CIF standard, but are defined above"},
        {{"_pd_proc_ls_prof_cR_factor          ", ag.Rp_c},
         {"_pd_proc_ls_prof_cwR_factor         ", ag.Rwp_c},
         {"_pd_proc_ls_prof_cwR_expected       ", ag.Rexp_c}});
  o.Blank();
  group({"#  The following items are not in the CIF standard, but are defined above"},
        {{"_pd_proc_ls_prof_chi2           ", ag.Chi2},
         {"_pd_proc_ls_prof_echi2          ", pr.Agreement.Bragg.Chi2}});
}

void Refinement_Items(Data_Model::Engine_Records& R, Cif_Lines& o, int phase, int pattern,
                      bool powder) {
  // The single-crystal layout is left wholly to the user: no result of the run is filled in here,
  // and the function ends before it touches the pattern record.
  if (!powder) {
    o.Blank();
    o.Item("_reflns_number_total", 38);
    o("_reflns_number_gt                    ?  # Not in version 2.0.1");
    o("_reflns_threshold_expression         ?  # Not in version 2.0.1");
    o.Blank();
    o.Items({"_refine_ls_structure_factor_coef", "_refine_ls_matrix_type", "_refine_ls_R_I_factor",
             "_refine_ls_R_Fsqd_factor", "_refine_ls_R_factor_all"},
            38);
    o("_refine_ls_R_factor_gt               ?   # Not in version 2.0.1");
    o.Item("_refine_ls_wR_factor_all", 38);
    o("_refine_ls_wR_factor_ref             ?   # Not in version 2.0.1");
    o.Item("_refine_ls_goodness_of_fit_all", 38);
    o("_refine_ls_goodness_of_fit_ref       ?   # Not in version 2.0.1");
    o.Items({"_refine_ls_restrained_S_all", "_refine_ls_restrained_S_obs", "_refine_ls_number_reflns",
             "_refine_ls_number_parameters", "_refine_ls_number_restraints",
             "_refine_ls_number_constraints", "_refine_ls_hydrogen_treatment",
             "_refine_ls_weighting_scheme", "_refine_ls_weighting_details"},
            38);
    o("_refine_ls_shift/su_max              ?   # Not in version 2.0.1");
    o("_refine_ls_shift/su_mean             ?   # Not in version 2.0.1");
    o.Items({"_refine_diff_density_max", "_refine_diff_density_min", "_refine_ls_extinction_method",
             "_refine_ls_extinction_coef", "_refine_ls_abs_structure_details",
             "_refine_ls_abs_structure_Flack", "_refine_ls_abs_structure_Rogers"},
            38);
    return;
  }
  const Data_Model::Pattern_Record& pr = Data_Model::Pattern(R, pattern);
  const auto f = [](float v) { return Format_IO::Write("(f12.4)", v); };
  o.Blank();
  o("# Use the next field to give any special details about the fitting of the");
  o("# powder pattern.");
  o.Blank();
  o.Text("_pd_proc_ls_special_details");
  o.Blank();
  o("# The next three items are given as text.");
  o.Blank();
  o.Items({"_pd_proc_ls_profile_function", "_pd_proc_ls_background_function"}, 35);
  o.Text("_pd_proc_ls_pref_orient_corr");
  o.Blank();
  Profile_Factor_Lines(o, pr);
  o.Blank();
  o("#  Items related to LS refinement");
  o.Blank();
  // These zeros are what a block without a phase shows; the phase records are read only for phase
  // 1 and up, as phase 0 has none.
  int refl = 0, restraints = 0;
  float r_bragg = 0.0f;
  if (phase > 0) {
    const Data_Model::Phase_Pattern_Record& pp = Data_Model::Phase_Pattern(R, phase, pattern);
    refl = pp.Reflection_Counts;
    r_bragg = pp.R_Bragg;
    restraints = Data_Model::Phase(R, phase).Dis + Data_Model::Phase(R, phase).Ang;
  }
  o("_refine_ls_R_I_factor           " + f(r_bragg));
  o("_refine_ls_number_reflns          " + Format_IO::Write("(i12)", refl));
  // The number of parameters is that of the whole run, while reflections, R_Bragg and restraints
  // above belong to the phase. In a run of several phases the same parameter count therefore
  // appears in each powder block.
  o("_refine_ls_number_parameters      " +
    Format_IO::Write("(i12)", Data_Model::Global(R).NREF_Count));
  o("_refine_ls_number_restraints      " + Format_IO::Write("(i12)", restraints));
  if (pr.IXUNIT == Data_Model::X_Unit::Two_Theta) {
    const float zero = pr.GLB_Value[Data_Model::Global_Slot::Zero];
    o.Blank();
    o("# The following four items apply to angular dispersive measurements.");
    o("# 2theta minimum, maximum and increment (in degrees) are for the ");
    o("# intensities used in the refinement.");
    o.Blank();
    // The zero shift is taken off to give the corrected angle: a measured 10.00 with a zero of
    // 0.05 becomes 9.95. The increment needs no correction because the shift is the same at both
    // ends of a step.
    o("_pd_proc_2theta_range_min          " + f(pr.Thmin - zero));
    o("_pd_proc_2theta_range_max          " + f(pr.Thmax - zero));
    o("_pd_proc_2theta_range_inc          " + Format_IO::Write("(f12.6)", pr.Step));
    o("_pd_proc_wavelength                " + Format_IO::Write("(f12.6)", pr.Lambda1));
  }
  o.Blank();
  o("_pd_block_diffractogram_id        ?  # The id used for the block containing");
  o("                                     # the powder pattern profile (section 11)");
  o.Blank();
  o("# Give appropriate details in the next two text fields.");
  o.Blank();
  o.Items({"_pd_proc_info_excluded_regions", "_pd_proc_info_data_reduction"}, 35);
}

// A parameter number of 0 means the value is not refined, so it has no deviation; the test also
// keeps 0 from being used as an index into SVALX.
float Sigma_Of(int number) { return number != 0 ? Arrays().SVALX(number) : 0.0f; }

// The six U of an atom's betas and their deviations.
void Atom_U(const Data_Model::Atom_Param_Record& at, const ORBX_Cell::Cell_Type& cell,
            ORBX_Cell::Aniso6& u, ORBX_Cell::Aniso6& su) {
  // The six tensor components sit in places 13 to 18 of the atom's values, with their parameter
  // numbers in the same places. The conversion multiplies each component by a factor that depends
  // on the cell alone, which is why the same function serves for the deviations.
  ORBX_Cell::Aniso6 beta{}, sbeta{};
  for (int k = 0; k < 6; ++k) {
    beta[static_cast<std::size_t>(k)] = at.Atom_Values[13 + k];
    sbeta[static_cast<std::size_t>(k)] = Sigma_Of(at.Atom_Numbers[13 + k]);
  }
  u = ORBX_Cell::Aniso_Beta_to_U(beta, cell);
  su = ORBX_Cell::Aniso_Beta_to_U(sbeta, cell);
}

// Writes the two atom loops of a phase. The first pass over the atoms writes position,
// displacement and occupancy and notes which atoms are anisotropic; the second loop then lists the
// six U of those atoms. The loops therefore agree on the order of the atoms and on which ones are
// anisotropic.
void Atom_Sites(Data_Model::Engine_Records& R, Cif_Lines& o, int phase, int cell_pattern,
                int offset) {
  o.Blank();
  o(Separator);
  o.Blank();
  o("# 9. ATOMIC COORDINATES AND DISPLACEMENT PARAMETERS");
  o.Blank();
  for (const char* n : {"loop_", "    _atom_site_label", "    _atom_site_fract_x", "    _atom_site_fract_y",
                        "    _atom_site_fract_z", "    _atom_site_U_iso_or_equiv",
                        "    _atom_site_occupancy", "    _atom_site_adp_type              # Not in version 2.0.1",
                        "    _atom_site_type_symbol"})
    o(n);
  const std::size_t sites_end = o.l.size();
  if (phase == 0) {
    o.End_Loop(sites_end, 8);
    return;
  }
  const Data_Model::Phase_Record& ph = Data_Model::Phase(R, phase);
  // cell_pattern 0: a phase in no pattern, whose cell no line gives.
  const Data_Model::Phase_Pattern_Record& pp =
      Data_Model::Phase_Pattern(R, phase, std::max(cell_pattern, 1));
  ORBX_Cell::Cell_Type cell;
  ORBX_Cell::Build_Cell_Metrics({pp.Cell_Constants[1], pp.Cell_Constants[2], pp.Cell_Constants[3]},
                                {pp.Cell_Constants[4], pp.Cell_Constants[5], pp.Cell_Constants[6]},
                                cell, "A");
  // At least 1, because the site multiplicity is divided by it below.
  const int M = std::max(1, ph.Phase_SpaceGroup.Multiplicity);
  // Joins two pieces with one blank, whatever padding the row had. The values of a row are told
  // apart by blanks alone, so the columns need not line up.
  const auto piece = [](std::string& row, const std::string& v) { row = Trim(row) + " " + Trim(v); };
  std::vector<int> aniso;
  for (int a = offset + 1; a <= offset + ph.Nat; ++a) {
    const Data_Model::Atom_Param_Record& at = Data_Model::Atom(R, a);
    std::string row = " " + Pad(at.Atom_Label, 6);
    // The occupancy on the site's scale; a phase without a normalisation
    // factor shows the chemical occupancy itself.
    const float f = static_cast<float>(at.Site_Multiplicity) / static_cast<float>(M);
    // A norm of 0 serves as the sign not to divide. It is set when the site multiplicity is 0, so
    // that a site fraction of 0 does not become a divisor; the stored occupancy is then shown
    // unchanged.
    float norm = ph.Occupation_Scale != 0.0f ? ph.Occupation_Scale : 1.0f;
    if (f == 0.0f) norm = 0.0f;
    // The stored occupancy contains the site fraction, which is divided out. For a site
    // multiplicity of 4 in a group of 8, f is 0.5, and a stored 0.5 with a scale of 1 is shown as
    // 1.0. The deviation goes through the same division so that both stay on one scale.
    const float occ = norm != 0.0f ? at.Atom_Values[5] / f / norm : at.Atom_Values[5];
    const float socc = norm != 0.0f ? Sigma_Of(at.Atom_Numbers[5]) / f / norm : Sigma_Of(at.Atom_Numbers[5]);
    std::array<double, 3> mode_sd{};
    // In a phase refined by symmetry modes the parameters are the mode amplitudes and not the
    // coordinates, so the deviations of x, y and z are derived from the numbers of those
    // amplitudes. The coordinates' own parameter numbers are not consulted in that case.
    if (ph.JBT == Data_Model::Phase_Job::Symmetry_Modes) {
      std::vector<int> numbers;
      for (const auto& amplitude : ph.Mode_Amplitudes) numbers.push_back(amplitude.Number);
      mode_sd = Mode_Position_Deviations(ph, at.Atom_Label, numbers);
    }
    for (int c = 1; c <= 3; ++c) {
      const float s = ph.JBT == Data_Model::Phase_Job::Symmetry_Modes
                          ? static_cast<float>(mode_sd[static_cast<std::size_t>(c - 1)])
                          : Sigma_Of(at.Atom_Numbers[c]);
      piece(row, Vs(at.Atom_Values[c], s));
    }
    // The full stop is CIF's mark for an item that does not apply; it stays for the displacement
    // kinds that neither branch below recognises, whose U is written as "?".
    std::string kind = ".";
    if (at.N_t == Data_Model::Atom_Kind::Isotropic) {
      kind = "Uiso";
      const int q = at.Atom_Numbers[4];
      // A refined B is read from the parameter list by its number, a fixed one from the atom
      // record.
      const float b = q != 0 ? Arrays().VALX(q) : at.Atom_Values[4];
      piece(row, Vs(static_cast<float>(b / Eight_Pi2), static_cast<float>(Sigma_Of(q) / Eight_Pi2)));
    } else if (at.N_t == Data_Model::Atom_Kind::Anisotropic ||
               at.N_t == Data_Model::Atom_Kind::Moment_Anisotropic) {
      kind = "Uani";
      // A phase in no pattern has no cell to turn its betas into U.
      if (cell_pattern == 0) {
        piece(row, " ?");
      } else {
        ORBX_Cell::Aniso6 u{}, su{};
        Atom_U(at, cell, u, su);
        piece(row, Vs((u[0] + u[1] + u[2]) / 3.0f, (su[0] + su[1] + su[2]) / 3.0f));
      }
      // Noted even when the phase has no cell to convert with, so the atom still gets its row in
      // the second loop, with "?" for the six values.
      aniso.push_back(a);
    } else {
      // Further displacement kinds carry no isotropic value here.
      piece(row, " ?");
    }
    piece(row, Vs(occ, socc));
    // The cut comes before the last two columns are added, so a long row cannot lose its
    // displacement kind and type symbol.
    if (row.size() > 132) row.resize(132);
    // The symbol is brought to exactly four characters, as Species_Loop does with the species
    // labels, so that long names are shortened alike in both loops.
    o(Trim(row) + " " + kind + " " + Pad(at.Typ, 4).substr(0, 4));
  }
  o.End_Loop(sites_end, 8);
  // The loop appears when the phase asks for anisotropic displacements or an atom uses them. If
  // the mode is set and no atom qualifies, End_Loop supplies the row.
  if (ph.Aniso_Mode != 0 || !aniso.empty()) {
    o.Blank();
    o("loop_");
    for (const char* n : {"    _atom_site_aniso_label ", "    _atom_site_aniso_U_11  ",
                          "    _atom_site_aniso_U_22  ", "    _atom_site_aniso_U_33  ",
                          "    _atom_site_aniso_U_12  ", "    _atom_site_aniso_U_13  ",
                          "    _atom_site_aniso_U_23  ", "    _atom_site_aniso_type_symbol"})
      o(n);
    const std::size_t aniso_end = o.l.size();
    for (int a : aniso) {
      const Data_Model::Atom_Param_Record& at = Data_Model::Atom(R, a);
      ORBX_Cell::Aniso6 u{}, su{};
      // Also called when cell_pattern is 0, where the result is not used: the row below writes "?"
      // in its place.
      Atom_U(at, cell, u, su);
      std::string row = " " + Trim(at.Atom_Label);
      for (std::size_t k = 0; k < 6; ++k)
        row += " " + (cell_pattern == 0 ? std::string("?") : Trim(Vs(u[k], su[k])));
      o(row + "  " + Pad(at.Typ, 4).substr(0, 4));
    }
    o.End_Loop(aniso_end, 8);
  }
}

// Closes the block of a phase with the geometry section. It takes no data from the run; distances
// and angles are left as loops of one "?" row for the user.
void Geometry_And_End(Cif_Lines& o) {
  o.Blank();
  o("# Note: if the displacement parameters were refined anisotropically");
  o("# the U matrices should be given as for single-crystal studies.");
  o.Blank();
  o(Separator);
  o.Blank();
  o("# 10. DISTANCES AND ANGLES / MOLECULAR GEOMETRY ");
  o.Blank();
  o.Item("_geom_special_details", 38);
  o.Blank();
  // Header and row are built in the same pass, one "?" for each name, so a name can be added to a
  // list without a separate count to keep up. The width must exceed the longest indented name for
  // the padding to have effect.
  const auto loop = [&](std::initializer_list<const char*> names, const std::string& indent,
                        std::size_t width) {
    o("loop_");
    std::string row = indent;
    for (const char* n : names) {
      // The row is still as long as the indent for the first name, which is how the first "?" is
      // written without leading blanks; the ones after it are set off by three.
      o(Pad(indent + n, width));
      row += (row.size() > indent.size() ? "   ?" : "?");
    }
    o(row);
    o.Blank();
  };
  loop({"_geom_bond_atom_site_label_1", "_geom_bond_atom_site_label_2", "_geom_bond_site_symmetry_1",
        "_geom_bond_site_symmetry_2", "_geom_bond_distance", "_geom_bond_publ_flag"},
       "    ", 34);
  loop({"_geom_contact_atom_site_label_1", "_geom_contact_atom_site_label_2",
        "_geom_contact_distance", "_geom_contact_site_symmetry_1", "_geom_contact_site_symmetry_2",
        "_geom_contact_publ_flag"},
       "    ", 36);
  loop({"_geom_angle_atom_site_label_1", "_geom_angle_atom_site_label_2",
        "_geom_angle_atom_site_label_3", "_geom_angle_site_symmetry_1", "_geom_angle_site_symmetry_2",
        "_geom_angle_site_symmetry_3", "_geom_angle", "_geom_angle_publ_flag"},
       "", 30);
  loop({"_geom_torsion_atom_site_label_1", "_geom_torsion_atom_site_label_2",
        "_geom_torsion_atom_site_label_3", "_geom_torsion_atom_site_label_4",
        "_geom_torsion_site_symmetry_1", "_geom_torsion_site_symmetry_2",
        "_geom_torsion_site_symmetry_3", "_geom_torsion_site_symmetry_4", "_geom_torsion",
        "_geom_torsion_publ_flag"},
       "", 32);
  loop({"_geom_hbond_atom_site_label_D", "_geom_hbond_atom_site_label_H",
        "_geom_hbond_atom_site_label_A", "_geom_hbond_site_symmetry_D", "_geom_hbond_site_symmetry_H",
        "_geom_hbond_site_symmetry_A", "_geom_hbond_distance_DH", "_geom_hbond_distance_HA",
        "_geom_hbond_distance_DA", "_geom_hbond_angle_DHA", "_geom_hbond_publ_flag"},
       "", 30);
  o(Separator);
  o.Blank();
  o(Separator);
  o("# Additional structures (last six sections and associated data_? identifiers) ");
  o("# may be added at this point.                                                 ");
  o(Separator);
}

bool Takes_Part(Data_Model::Engine_Records& R, int phase, int pattern) {
  return Data_Model::Phase_Pattern(R, phase, pattern).Phase_Contributes != 0;
}

// The pattern whose cell a phase's block in the file of `pattern` shows:
// that pattern when the phase takes part in it, else the first pattern it
// takes part in.  A phase outside a pattern has no cell there (its cell
// lines for the pattern are never read), and a cell of 0 is none that a CIF
// can hold.  0 for a phase in no pattern, whose cell no line gives.
int Cell_Pattern_Of(Data_Model::Engine_Records& R, int phase, int pattern) {
  // The test on phase 0 comes first so that no phase record is asked for it. For a phase that
  // contributes to pattern 3 alone, the file of pattern 1 shows the cell of pattern 3; with
  // several candidates the lowest number wins.
  if (phase == 0 || Takes_Part(R, phase, pattern)) return pattern;
  for (int p = 1; p <= Data_Model::Limits().NPAT; ++p)
    if (Takes_Part(R, phase, p)) return p;
  return 0;
}

// Writes sections 5 to 10 of one phase. Two pattern numbers are in use and must not be exchanged:
// scattering data, radiation, measurement and refinement results belong to the pattern of the
// file, while cell and atoms use cell_pattern, which may be another pattern or 0.
void Phase_Block(Data_Model::Engine_Records& R, Cif_Lines& o, int phase, int pattern, bool powder,
                 int offset, std::array<bool, 17>& marks) {
  const int cell_pattern = Cell_Pattern_Of(R, phase, pattern);
  o.Blank();
  // Opens the data block; what follows belongs to this phase until the next data_ line.
  o("data_" + Cif_Block_Name(R, phase));
  o.Blank();
  o(Separator);
  o.Blank();
  o("# 5. CHEMICAL DATA");
  o.Blank();
  o.Text("_chemical_name_systematic");
  o.Items({"_chemical_name_common", "_chemical_formula_moiety", "_chemical_formula_structural",
           "_chemical_formula_analytical", "_chemical_formula_iupac", "_chemical_formula_sum",
           "_chemical_formula_weight", "_chemical_melting_point"},
          35);
  o("_chemical_compound_source         ?       # for minerals and ");
  o("                                          # natural products");
  o.Blank();
  Species_Loop(R, o, phase, pattern, offset, marks);
  o.Blank();
  o(Separator);
  o.Blank();
  o(powder ? "# 6. POWDER SPECIMEN AND CRYSTAL DATA" : "# 6. CRYSTAL DATA");
  o.Blank();
  Crystal_Data(R, o, phase, cell_pattern);
  o.Text("_cell_special_details");
  if (!powder) {
    o.Items({"_cell_measurement_reflns_used", "_cell_measurement_theta_min",
             "_cell_measurement_theta_max"},
            38);
    o.Blank();
    o.Items({"_exptl_crystal_description", "_exptl_crystal_colour", "_exptl_crystal_size_max",
             "_exptl_crystal_size_mid", "_exptl_crystal_size_min", "_exptl_crystal_size_rad",
             "_exptl_crystal_density_diffrn", "_exptl_crystal_density_meas",
             "_exptl_crystal_density_method", "_exptl_crystal_F_000"},
            38);
  } else {
    Specimen_Lines(o);
  }
  o.Blank();
  o("# The next four fields are normally only needed for transmission experiments.");
  o.Blank();
  o.Items({"_exptl_absorpt_coefficient_mu", "_exptl_absorpt_correction_type",
           "_exptl_absorpt_process_details", "_exptl_absorpt_correction_T_min",
           "_exptl_absorpt_correction_T_max"},
          38);
  o.Blank();
  o(Separator);
  o.Blank();
  o("# 7. EXPERIMENTAL DATA");
  o.Blank();
  o.Text("_exptl_special_details");
  if (powder) {
    o.Blank();
    o("# The following item is used to identify the equipment used to record ");
    o("# the powder pattern when the diffractogram was measured at a laboratory ");
    o("# other than the authors' home institution, e.g. when neutron or synchrotron");
    o("# radiation is used.");
    o.Blank();
    o.Text("_pd_instr_location");
    o("_pd_calibration_special_details           # description of the method used");
    o("                                          # to calibrate the instrument");
    o("; ?");
    o(";");
  }
  o.Blank();
  o.Item("_diffrn_ambient_temperature", 38);
  Radiation_Lines(R, o, phase, pattern);
  o.Blank();
  o.Items({"_diffrn_radiation_monochromator", "_diffrn_measurement_device_type",
           "_diffrn_measurement_method"},
          38);
  o("_diffrn_detector_area_resol_mean     ? # Not in version 2.0.1");
  o.Item("_diffrn_detector", 38);
  o("_diffrn_detector_type                ? # make or model of detector");
  Measured_Data(R, o, pattern, powder);
  o.Blank();
  o(Separator);
  o.Blank();
  o("# 8. REFINEMENT DATA");
  o.Blank();
  o.Text("_refine_special_details");
  Refinement_Items(R, o, phase, pattern, powder);
  o.Blank();
  o("# The following items are used to identify the programs used.");
  o.Blank();
  o.Item("_computing_data_collection", 38);
  // The powder layout leaves these two items out here; the powder CIF has its own line for the
  // data reduction.
  if (!powder) {
    o.Item("_computing_cell_refinement", 38);
    o("_computing_data_reduction            'STOVALEN (ORBX-v.1)'");
  }
  o.Item("_computing_structure_solution", 38);
  o("_computing_structure_refinement      KESTRANO");
  o.Items({"_computing_molecular_graphics", "_computing_publication_material"}, 38);
  Atom_Sites(R, o, phase, cell_pattern, offset);
  Geometry_And_End(o);
}

}  // namespace

// Assembles a structure CIF from the global block, one block for each phase and the character
// test, then passes the lines on to be written and read back. The marks are created here so that
// the species listed for one phase are known to the next.
void Write_Structure_Cif(Data_Model::Engine_Records& R, const std::string& file_name,
                         int phase_count, int pattern) {
  Cif_Lines o;
  Header_And_Global_Block(R, o);
  const bool powder = Powder_Kind(R, pattern);
  std::array<bool, 17> marks{};
  // Without phases the file still gets one complete block, for phase 0, as a template. The
  // read-back then has no phase to check and runs over nothing.
  if (phase_count < 1) {
    Phase_Block(R, o, 0, pattern, powder, 0, marks);
  } else {
    for (int k = 1; k <= phase_count; ++k)
      Phase_Block(R, o, k, pattern, powder, Data_Model::Phase_Atom_Offset(R, k), marks);
  }
  o.Blank();
  for (const std::string& s : Char_Set_Test) o(s);
  Write_Read_Back_Cif(R, file_name, o.l, phase_count);
}

namespace {

// The d-spacing of a time-of-flight point: the root of
// t = Zero + Dtt1 d + Dtt2 d^2 (the linear relation when Dtt2 is 0).
float Tof_D_Spacing(float t, float zero, float dtt1, float dtt2) {
  // The difference is taken in double precision. For Dtt1 = 5000, Dtt2 = -2 and no zero shift, a
  // time of 9992 gives a discriminant of 24920064 with root 4992, and d = 2 x 9992 / (5000 + 4992)
  // = 2.
  const double x = static_cast<double>(t) - zero;
  // The linear case has its own line, and with Dtt1 also 0 there is no relation to invert, so 0 is
  // returned in place of a division by zero.
  if (dtt2 == 0.0f) return dtt1 != 0.0f ? static_cast<float>(x / dtt1) : 0.0f;
  const double disc = static_cast<double>(dtt1) * dtt1 + 4.0 * dtt2 * x;
  // No real d gives this time. The value returned is the turning point of the parabola, where the
  // two roots meet, so the profile loop gets a number and not a NaN.
  if (disc < 0.0) return static_cast<float>(-dtt1 / (2.0 * dtt2));
  // The root that tends to x / Dtt1 as Dtt2 goes to 0, without cancellation.
  return static_cast<float>(2.0 * x / (dtt1 + std::sqrt(disc)));
}

}  // namespace

// Writes one data block with the instrument template, the agreement factors, the profile points
// and the reflections of a pattern. The two loops are filled from the shared arrays, so they show
// what those hold at the time of the call; nothing is computed again except the change of the
// abscissa and the count of reflections.
void Write_Powder_Cif(Data_Model::Engine_Records& R, const std::string& file_name, int pattern) {
  const Data_Model::Pattern_Record& pr = Data_Model::Pattern(R, pattern);
  const Data_Model::Dynamic_Arrays& A = Arrays();
  Cif_Lines o;
  // The data file's name serves as block code and block id. When it is blank, the block is called
  // data_profile and the id is left as "?", since a bare data_ would have no code.
  const std::string code = pattern > 0 ? Trim(Run_Services::Front_End().data_name[pattern]) : std::string();
  const std::string line46 = "#" + std::string(46, '=');
  o.Blank();
  o(line46);
  o("# Powder diffraction pattern number " + Format_IO::Write("(i3)", pattern));
  o(line46);
  o.Blank();
  o(code.empty() ? "data_profile" : "data_" + code);
  o.Blank();
  o(code.empty() ? "_pd_block_id      ?" : "_pd_block_id    " + code);
  o(Pad("#" + std::string(78, '='), 92));
  o(Pad("# 9. INSTRUMENT CHARACTERIZATION", 92));
  // The blank records of the template are as long as its other records.
  const auto blank = [&] { o(std::string(92, ' ')); };
  blank();
  const auto text = [&](std::string_view name, std::string_view middle = "; ?") {
    o(Pad(name, 92));
    o(Pad(middle, 92));
    o(Pad(";", 92));
  };
  // Works like Cif_Lines::Item, with an optional comment starting in comment_col and the record
  // filled to 92 characters. The comment column must lie beyond the "?", otherwise the comment
  // follows it with no blank between.
  const auto value = [&](std::string_view name, std::size_t c, std::string_view comment = {},
                         std::size_t comment_col = 35) {
    std::string s = name.size() + 1 < c ? Pad(name, c - 1) : std::string(name) + " ";
    s += "?";
    if (!comment.empty()) s = Pad(s, comment_col - 1) + std::string(comment);
    o(Pad(s, 92));
  };
  // Continues a comment on a line of its own, with its "#" in column col.
  const auto more = [&](std::string_view comment, std::size_t col) {
    o(Pad(std::string(col - 1, ' ') + std::string(comment), 92));
  };
  text("_exptl_special_details");
  blank();
  o(Pad("# if regions of the data are excluded, the reason(s) are supplied here:", 92));
  text("_pd_proc_info_excluded_regions");
  blank();
  o(Pad("# The following item is used to identify the equipment used to record", 92));
  o(Pad("# the powder pattern when the diffractogram was measured at a laboratory", 92));
  o(Pad("# other than the authors' home institution, e.g. when neutron or synchrotron", 92));
  o(Pad("# radiation is used.", 92));
  blank();
  text("_pd_instr_location");
  o(Pad(Pad("_pd_calibration_special_details", 42) + "# description of the method used", 92));
  more("# to calibrate the instrument", 43);
  o(Pad("; ?", 92));
  o(Pad(";", 92));
  blank();
  for (auto n : {"_diffrn_ambient_temperature", "_diffrn_source", "_diffrn_source_target",
                 "_diffrn_source_type", "_diffrn_measurement_device_type", "_diffrn_detector"})
    value(n, 32);
  value("_diffrn_detector_type", 32, "# make or model of detector");
  blank();
  value("_pd_meas_scan_method", 32, "# options are 'step', 'cont',");
  more("# 'tof', 'fixed' or", 35);
  more("# 'disp' (= dispersive)", 35);
  text("_pd_meas_special_details", ";  ?");
  blank();
  o(Pad("# The following two items identify the program(s) used (if appropriate).", 92));
  value("_computing_data_collection", 35);
  value("_computing_data_reduction", 35);
  blank();
  o(Pad("# Describe any processing performed on the data, prior to refinement.", 92));
  o(Pad("# For example: a manual Lp correction or a precomputed absorption correction", 92));
  value("_pd_proc_info_data_reduction", 35);
  blank();
  o(Pad("# The following item is used for angular dispersive measurements only.", 92));
  blank();
  value("_diffrn_radiation_monochromator", 35);
  blank();
  o(Pad("# The following items are used to define the size of the instrument.", 92));
  o(Pad("# Not all distances are appropriate for all instrument types.", 92));
  blank();
  for (auto n : {"_pd_instr_dist_src/mono", "_pd_instr_dist_mono/spec", "_pd_instr_dist_src/spec",
                 "_pd_instr_dist_spec/anal", "_pd_instr_dist_anal/detc", "_pd_instr_dist_spec/detc"})
    value(n, 35);
  blank();
  o(Pad("# 10. Specimen size and mounting information", 92));
  blank();
  o(Pad("# The next three fields give the specimen dimensions in mm.  The equatorial", 92));
  o(Pad("# plane contains the incident and diffracted beam.", 92));
  blank();
  // A specimen item with its comment of several lines, then a blank record.
  const auto specimen = [&](std::string_view name, std::initializer_list<std::string_view> comment,
                            bool text_field) {
    // The first piece of the comment shares the line of the name, so the list must not be empty;
    // the remaining pieces follow through more, in the same column 43.
    auto c = comment.begin();
    if (text_field)
      o(Pad(Pad(name, 42) + std::string(*c), 92));
    else
      value(name, 35, *c, 43);
    for (++c; c != comment.end(); ++c) more(*c, 43);
    // A text field takes its value between semicolons after the comment lines. An ordinary item
    // has had its "?" from value already and must not get a second one.
    if (text_field) {
      o(Pad("; ?", 92));
      o(Pad(";", 92));
    }
    blank();
  };
  specimen("_pd_spec_size_axial", {"# perpendicular to", "# equatorial plane"}, false);
  specimen("_pd_spec_size_equat", {"# parallel to", "# scattering vector", "# in transmission"}, false);
  specimen("_pd_spec_size_thick", {"# parallel to", "# scattering vector", "# in reflection"}, false);
  specimen("_pd_spec_mounting",
           {"# This field should be", "# used to give details of the", "# container."}, true);
  specimen("_pd_spec_mount_mode", {"# options are 'reflection'", "# or 'transmission'"}, false);
  specimen("_pd_spec_shape", {"# options are 'cylinder'", "# 'flat_sheet' or 'irregular'"}, false);

  o("     ");
  const int job = pr.JOBTYP;
  if (Data_Model::Xray_Job(job)) o("_diffrn_radiation_probe                x-rays ");
  if (Data_Model::Neutron_Job(job)) o("_diffrn_radiation_probe                neutrons ");
  if (Data_Model::Electron_Job(job)) o("_diffrn_radiation_probe                electrons ");
  // The wavelength is given for angular patterns only; the abscissa of the others is a time or an
  // energy.
  if (pr.IXUNIT == Data_Model::X_Unit::Two_Theta)
    o(Format_IO::Write("(a,f10.4)", "_diffrn_radiation_wavelength        ", pr.Lambda1));
  o("     ");
  Profile_Factor_Lines(o, pr);
  o("  ");
  o(Pad("_pd_proc_ls_background_function   ", 34));
  o(";   Kestrano Background function number  ");
  o(Pad(";", 79));
  o(std::string(79, ' '));
  o(Pad("_exptl_absorpt_process_details", 79));
  o(";   Kestrano Absorption/surface roughness correction    ");
  o(Pad(" No correction is applied ?.", 79));
  o(Pad(";", 79));
  o(std::string(79, ' '));
  o(Pad("_pd_proc_ls_profile_function", 79));
  o(Pad(";", 79));
  o(Pad(";", 79));
  o(Pad("_pd_proc_ls_peak_cutoff 0.00500", 79));
  o("_pd_calc_method  \"   Rietveld Refinement\" ");
  o(std::string(79, ' '));
  o("#---- raw/calc data loop -----   ");
  // The zero shift is taken off the processed range, off each abscissa in the point loop and off
  // the limits that select the reflections, so the three sections stay on one scale.
  const float zero = pr.GLB_Value[Data_Model::Global_Slot::Zero];
  const auto r6 = [&](std::string_view name, float v) {
    o(Pad(name, 26) + Format_IO::Write("(f14.6)", v));
  };
  if (pr.IXUNIT == Data_Model::X_Unit::Two_Theta) {
    r6("_pd_meas_2theta_range_min ", pr.Thmin);
    r6("_pd_meas_2theta_range_max ", pr.Thmax);
    r6("_pd_meas_2theta_range_inc ", pr.Step);
    r6("_pd_proc_2theta_range_min ", pr.Thmin - zero);
    r6("_pd_proc_2theta_range_max ", pr.Thmax - zero);
    r6("_pd_proc_2theta_range_inc ", pr.Step);
  } else {
    // The measured range of a time-of-flight or energy pattern, as comments.
    o("# Measured range (min, max, increment) in the pattern's unit:");
    o("#" + Format_IO::Write("(3f14.6)", pr.Thmin, pr.Thmax, pr.Step));
  }
  o.Blank();
  o("loop_");
  o("_pd_proc_point_id");
  // The heading and the formula in the point loop are chosen by the same unit test in two places;
  // a change to one needs the same change in the other, or the numbers stand under the wrong name.
  o(pr.IXUNIT == Data_Model::X_Unit::Two_Theta        ? "_pd_proc_2theta_corrected   "
    : pr.IXUNIT == Data_Model::X_Unit::Time_Of_Flight ? "_pd_proc_d_spacing "
                                                      : "_pd_proc_energy_incident  ");
  o("_pd_proc_intensity_total");
  o("_pd_calc_intensity_total");
  o("_pd_proc_intensity_bkg_calc");
  o.Blank();
  const float dtt1 = pr.GLB_Value[Data_Model::Global_Slot::Dtt1];
  const float dtt2 = pr.GLB_Value[Data_Model::Global_Slot::Dtt2];
  int rows = 0;
  for (int i = 1; i <= pr.NPTS; ++i) {
    const float x = A.TXV(i, pattern);
    // Points in an excluded region are left out, yet the others keep their own index as id. If
    // points 3 to 5 are excluded, the ids run 1, 2, 6 and so on, which lets a row be traced to the
    // data.
    if (Data_Model::In_Excluded_Region(pr, x)) continue;
    std::string row = Format_IO::Write("(i6)", i);
    // Angles are written less the zero shift, times as d-spacings, and energies less the zero
    // shift and times 1000, which turns 12.5 keV into 12500 eV.
    if (pr.IXUNIT == Data_Model::X_Unit::Two_Theta)
      row += "   " + Format_IO::Write("(f8.4)", x - zero) + "   ";
    else if (pr.IXUNIT == Data_Model::X_Unit::Time_Of_Flight)
      row += "   " + Format_IO::Write("(f8.4)", Tof_D_Spacing(x, zero, dtt1, dtt2)) + "   ";
    else
      row += Format_IO::Write("(f15.4)", (x - zero) * 1000.0f) + " ";
    // The observed intensity carries its deviation in brackets, the root of the variance, with
    // negative variances taken as 0. The calculated intensity and the background follow in fixed
    // fields, which completes the five values of the row.
    row += Trim(Vs(A.Y(i, pattern), std::sqrt(std::max(0.0f, A.VAR(i, pattern))))) + " " +
           Format_IO::Write("(2f18.4)", A.YC(i, pattern), A.BK(i, pattern));
    o(row.size() > 132 ? row.substr(0, 132) : row);
    ++rows;
  }
  // A pattern without points keeps a complete loop: one row of "?".
  if (rows == 0) o("?   ?   ?   ?   ?");
  // Stands after the loop because the number is known only then. It counts the rows written and
  // not the measured points, so it can be smaller than NPTS.
  o(Format_IO::Write("(a,i7)", "_pd_proc_number_of_points", rows));
  o.Blank();
  o(Pad("loop_", 31));
  for (auto n : {"_refln_index_h", "_refln_index_k", "_refln_index_l", "_refln_mult",
                 "_pd_refln_phase_id", "_refln_observed_status", "_refln_F_squared_meas",
                 "_refln_F_squared_calc", "_refln_phase_calc", "_refln_d_spacing"})
    o(Pad(std::string("      ") + n, 31));
  const std::size_t refl_end = o.l.size();
  const int nref = Profiles::Pattern_Reflection_Count(R, pattern);
  for (int r = 1; r <= nref; ++r) {
    // One packed code holds the indices and the phase of a reflection; the other arrays are read
    // with the same running number r.
    const Profiles::Reflection_Code c = Profiles::Decode_Reflection(A.IREFS(r, pattern));
    const float pos = A.REFS(r, 2, pattern);
    // Reflections whose position lies outside the refined range or in an excluded region have no
    // profile points in the loop above and are passed over. The limits are shifted by the zero to
    // match the reflection's position.
    if (Data_Model::In_Excluded_Region(pr, pos) || pos < pr.Thmin - zero || pos > pr.Thmax - zero)
      continue;
    // From radians to degrees, the unit CIF expects for a phase angle.
    const float phase_angle = A.FHASEN(r, pattern) * 57.29578f;
    const int q = c.phase;
    const int v = A.IHKL(r, pattern);
    std::string row;
    // The phase number is checked before it is used to fetch a record, so the order of the
    // conditions counts. With propagation vectors and a non-zero v, the vector is added to the
    // indices: h = 1 with a component of 0.5 is written 1.50. Other reflections keep whole
    // indices.
    if (q >= 1 && q <= Data_Model::NPHT && Data_Model::Phase(R, q).Nvk != 0 && v != 0) {
      const auto& kv = Data_Model::Phase(R, q).Kvec_Values;
      row = Format_IO::Write("(3f7.2)", c.h + kv(v, 1), c.k + kv(v, 2), c.l + kv(v, 3));
    } else {
      row = Format_IO::Write("(3i4)", c.h, c.k, c.l);
    }
    // Seven values follow the three indices and make up the ten names of the header. The status
    // "o" is a fixed text, the same for each row.
    row += Format_IO::Write("(2i3,2x,a,2x,2f14.4,f8.2,f10.5)", A.MLT(r, pattern), q, "o",
                            A.FOBS(r, pattern), A.FF(r, pattern), phase_angle,
                            A.REFS(r, 4, pattern));
    o(row);
  }
  o.End_Loop(refl_end, 10);
  o.Blank();
  for (const std::string& s : Char_Set_Test) o(s);
  // Unlike the structure CIF, this file is not read back; it is written whole, and a failure stops
  // the run.
  Write_Whole_File(file_name, o.l);
}

}  // namespace Final_Output

namespace Final_Output {

// Gives the translations that a lattice letter adds to the identity; the zero vector is not in the
// list. Group_Operator_Texts applies them on top of the operators it already has. The two R
// vectors are those of the obverse setting on hexagonal axes.
std::vector<std::array<float, 3>> Internal::Symbol_Centring(std::string_view symbol) {
  const std::string s = Left(symbol);
  // An empty symbol is treated as P, which avoids reading the front of an empty string. P,
  // lower-case letters and other characters reach the default and add nothing.
  switch (s.empty() ? 'P' : s.front()) {
    case 'A':
      return {{0, 0.5f, 0.5f}};
    case 'B':
      return {{0.5f, 0, 0.5f}};
    case 'C':
      return {{0.5f, 0.5f, 0}};
    case 'I':
      return {{0.5f, 0.5f, 0.5f}};
    case 'R':
      return {{2.0f / 3, 1.0f / 3, 1.0f / 3}, {1.0f / 3, 2.0f / 3, 2.0f / 3}};
    case 'F':
      return {{0.5f, 0.5f, 0}, {0.5f, 0, 0.5f}, {0, 0.5f, 0.5f}};
    default:
      return {};
  }
}

// A block code ends at the first blank, so blanks inside the title become underscores: "Quartz
// low" gives Quartz_low. The title is cut to 30 characters first, and the trailing padding is
// trimmed before the replacement, as it would otherwise turn into underscores. A blank title gives
// phase_2 for phase 2, and phase 0 gives phase_0.
std::string Internal::Cif_Block_Name(Data_Model::Engine_Records& R, int phase) {
  const std::string name = phase > 0 ? Data_Model::Phase(R, phase).Phase_Title : std::string();
  std::string code = Trim(Pad(name, 30).substr(0, 30));
  std::replace(code.begin(), code.end(), ' ', '_');
  return code.empty() ? "phase_" + std::to_string(phase) : code;
}

namespace {

// The structure CIF as the library's CIF reader reads it: the data block
// of every phase with atoms and a cell gives that cell, a group and as
// many atoms as the phase has.  Nothing when it reads whole.
std::optional<Read_Back_Guard::Refusal> Structure_Cif_Read_Back(Data_Model::Engine_Records& R,
                                                                std::string_view text,
                                                                int phase_count) {
  namespace si = ORBX_Structure_Input;
  // Split once and used for all phases; the reader is called anew for each one with the phase's
  // number.
  const std::vector<std::string> lines = Read_Back_Guard::Lines_Of(text);
  // The reader's error state is the library's; the run's is kept apart.
  const bool error = si::Structure_Input_Error;
  const std::string message = si::Structure_Input_Message;
  const int at_line = si::Structure_Input_Line;
  std::optional<Read_Back_Guard::Refusal> refusal;
  // Stops at the first refusal, so the report names the earliest phase that does not read back.
  for (int k = 1; k <= phase_count && !refusal; ++k) {
    // Pattern 1 is merely a starting point here: Cell_Pattern_Of returns 0 if and only if the
    // phase takes part in no pattern. Such a phase has "?" for its cell, and one without atoms has
    // a "?" row, so neither can be expected to read as a structure.
    if (Data_Model::Phase(R, k).Nat <= 0 || Cell_Pattern_Of(R, k, 1) == 0) continue;
    ORBX_Cell::Cell_Type cell;
    ORBX_Space_Groups::SpaceGroup_Record group;
    ORBX_Atoms::Atom_Array atoms;
    // Cleared for each phase, so that an error set before this call, by the run or by an earlier
    // reading, is not taken for a failure of this block.
    si::Structure_Input_Error = false;
    si::Structure_Input_Line = 0;
    si::Cif_Get_Structure(lines, static_cast<int>(lines.size()), cell, group, atoms, std::nullopt,
                          k);
    if (si::Structure_Input_Error)
      refusal = Read_Back_Guard::Refusal{si::Structure_Input_Line,
                                         std::string(ORBX_Kit::Trim(si::Structure_Input_Message))};
    else if (atoms.natoms != Data_Model::Phase(R, k).Nat)
      refusal = Read_Back_Guard::Refusal{0, "the block of phase " + std::to_string(k) + " reads " +
                                                std::to_string(atoms.natoms) + " atoms of " +
                                                std::to_string(Data_Model::Phase(R, k).Nat)};
  }
  // Restored after the loop whatever the outcome; the refusal has already copied the message it
  // needs.
  si::Structure_Input_Error = error;
  si::Structure_Input_Message = message;
  si::Structure_Input_Line = at_line;
  return refusal;
}

}  // namespace

void Internal::Write_Read_Back_Cif(Data_Model::Engine_Records& R, const std::string& name,
                                   const std::vector<std::string>& lines, int phase_count) {
  std::string text;
  // Lines are joined with a newline after each, the last one included; the read-back splits this
  // same text again.
  for (const std::string& l : lines) text += l + "\n";
  // Set aside under its own name: "<code>.new" is the control file's.
  const Read_Back_Guard::Result r = Read_Back_Guard::Write_Read_Back(
      name, name + ".new", text,
      [&R, phase_count](std::string_view t) { return Structure_Cif_Read_Back(R, t, phase_count); });
  // The outcomes fall into three groups. A file that could not be opened or written stops the run;
  // a file that replaced the older one ends the matter; what is left is a file that was written
  // but refused on reading, which is kept aside while the run goes on.
  if (r.outcome == Read_Back_Guard::Outcome::Not_Opened ||
      r.outcome == Read_Back_Guard::Outcome::Not_Written)
    Run_Services::Fatal_Stop(" => Error writing the file: " + r.file + " (" +
                             File_Units::Last_Error() + ")");
  if (r.outcome == Read_Back_Guard::Outcome::Replaced) return;
  // Records the name of the file kept aside for the run's later use, then reports the refusal to
  // the listing, if that unit is connected, and to the screen in either case.
  Run_Services::Run_Files().set_aside.push_back(r.file);
  const int listing = Run_Services::Run_File_Unit(2);
  for (const std::string& line : r.Report(name)) {
    if (File_Units::Is_Connected(listing)) File_Units::Write_Line(listing, line);
    Run_Services::Observer().Screen(line);
  }
}

// The plain way to write a file, without a check of its contents; on failure the message carries
// the name and the last error of the file units.
void Internal::Write_Whole_File(const std::string& name, const std::vector<std::string>& lines) {
  if (!File_Units::Write_Replacing(name, lines))
    Run_Services::Fatal_Stop(" => Error writing the file: " + name + " (" +
                             File_Units::Last_Error() + ")");
}

// Decides which files a run leaves. A run that refines no pattern writes one structure CIF under
// its code; one pattern adds a powder CIF; with several patterns each has a structure CIF numbered
// by pattern, so that a run called abc with two patterns leaves abc_1.cif and abc_2.cif.
void Write_Cif_Files(Data_Model::Engine_Records& R, int phase_count) {
  using Internal::Trim;
  const std::string code = Trim(Run_Services::Front_End().pcr_code);
  const int npat = Data_Model::Limits().NPAT;
  // Patterns read from one data file (the banks of a time-of-flight run)
  // get one powder CIF each: the pattern number keeps them apart.
  const auto profile_name = [](int p) { return Run_Services::Data_File_Name(p, "_prof.cif"); };
  if (Data_Model::Global(R).ICRYG != Data_Model::Run_Kind::Pattern_Refinement) {
    Write_Structure_Cif(R, code + ".cif", phase_count, 1);
  } else if (npat == 1) {
    Write_Structure_Cif(R, code + ".cif", phase_count, 1);
    Write_Powder_Cif(R, profile_name(1), 1);
  } else {
    for (int p = 1; p <= npat; ++p) {
      // Patterns with Int_Flag set get no powder CIF, but still get their structure CIF below,
      // which Powder_Kind then lays out with the single-crystal items.
      if (!Data_Model::Pattern(R, p).Int_Flag) Write_Powder_Cif(R, profile_name(p), p);
      Write_Structure_Cif(R, code + "_" + std::to_string(p) + ".cif", phase_count, p);
    }
  }
}

}  // namespace Final_Output
